// The graph filter driver: the three entry points, the checking and
// clipping of the rectangle, the decoding of the variable parameters, the
// pass loop, and the reset of the shader path's handle table.
#include "Source/Library/Main/VrGraphFilter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Source/Library/Main/VrGraphFilter_Internal.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrHandle.h"

namespace ViRer {

// Runs one image operation over a rectangle of a graph or shadow map and writes the result to a
// graph, a shadow map or the screen. The public calls measure and package their arguments;
// RunGraphFilter then clips the rectangle, decodes the variable parameters into one struct, fills
// one job and asks the dispatch layer how many passes to run. Each pass's destination becomes the
// next pass's source, so the job's handles alternate between the caller's graphs and those of the
// pass. The handle table starts zeroed and is emptied by ResetFilterShaderHandles.
int FilterShaderHandleTable[FILTER_SHADER_HANDLE_NUM];

namespace {

// Size of a graph or shadow map; -1 for anything else.
int FilterEndPointSize(int handle, int* width, int* height) {
  // The handle is tried as a graph first, then as a shadow map. Width and height stay unwritten
  // when both lookups fail, so callers must check the result before using them.
  if (const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0)) {
    *width = graph->Width, *height = graph->Height;
    return 0;
  }
  if (const SHADOWMAP_HANDLE_RECORD* map = GetShadowMapRecord(handle, 0)) {
    *width = map->Width, *height = map->Height;
    return 0;
  }
  return -1;
}

// The screen has no record to measure, so its code is accepted before the lookup; the size found
// for other handles is thrown away.
bool ValidPassDestination(int handle) {
  int w = 0, h = 0;
  return handle == DRAW_TARGET_BACK || FilterEndPointSize(handle, &w, &h) == 0;
}

// Every int gives a usable divisor, rounded up between steps and capped at 8: 0 gives 2, 3 gives
// 4, 5 and 100 give 8. The clipping divides by it, so it must never be zero.
int DownScaleDivisor(int value) { return value <= 2 ? 2 : value <= 4 ? 4 : 8; }

// A screen colour code and an alpha 0..255 as four floats 0..1.
void ColorAsFloats(int code, int alpha, float* out) {
  int r = 0, g = 0, b = 0;
  SplitScreenColor(DWORD(code), &r, &g, &b);
  out[0] = float(r) / 255.0f, out[1] = float(g) / 255.0f, out[2] = float(b) / 255.0f;
  out[3] = float(alpha) / 255.0f;
}

// Maps 255 to 100 and 51 to 20. Negative values keep their sign and nothing is clamped here.
float Scaled100Of255(int value) { return float(value) * 100.0f / 255.0f; }

// Alpha lands in the top byte and blue in the lowest, so (255, 128, 0, 255) packs to 0xFFFF8000.
// Values beyond a byte wrap instead of saturating: 256 becomes 0.
DWORD PackLowBytes(int r, int g, int b, int a) {
  return (DWORD(a & 0xff) << 24) | (DWORD(r & 0xff) << 16) | (DWORD(g & 0xff) << 8) | DWORD(b & 0xff);
}

// The base operation of an id (ids 21 to 28 run that of id - 18).
int BaseFilterType(int type) { return type >= FILTER_PMA_BRIGHT_CLIP ? type - 18 : type; }

// A va_list carries no types, so the reads must match the caller's arguments in order, count and
// type. Ids 21 to 28 take the same arguments as their base ids.
void DecodeFilterParams(int type, va_list args, GRAPH_FILTER_PARAMS* p) {
  // Parameters that the chosen filter does not read, such as the fill colour of a clip without
  // fill, get a defined zero.
  std::memset(p, 0, sizeof(*p));
  switch (BaseFilterType(type)) {
    case FILTER_MONO:
      p->MonoCb = Scaled100Of255(std::clamp(va_arg(args, int), -255, 255));
      p->MonoCr = Scaled100Of255(std::clamp(va_arg(args, int), -255, 255));
      break;
    case FILTER_GAUSS:
      p->GaussPixelWidth = va_arg(args, int);
      // Strength arrives in hundredths, so 150 becomes 1.5; the level filter's gamma uses the same
      // scale.
      p->GaussStrength = float(va_arg(args, int)) / 100.0f;
      break;
    case FILTER_DOWN_SCALE: break;  // read by the clipping
    case FILTER_BRIGHT_CLIP: {
      p->BrightClipCompare = va_arg(args, int);
      p->BrightClipThreshold = float(va_arg(args, int));
      p->BrightClipFill = va_arg(args, int);
      // The colour and alpha arguments are read only for a non-zero fill, so callers may omit them
      // otherwise.
      if (p->BrightClipFill != 0) {
        // Read in its own statement because C++ does not fix the evaluation order of call
        // arguments; two va_arg reads inside one call could swap colour and alpha. The two-colour
        // case does the same.
        const int code = va_arg(args, int);
        ColorAsFloats(code, va_arg(args, int), p->BrightClipFillColor);
      }
      break;
    }
    case FILTER_BRIGHTNESS_SCALE:
      p->BrightnessScaleMin = va_arg(args, int);
      p->BrightnessScaleMax = va_arg(args, int);
      break;
    case FILTER_HSB:
      p->HsbHueType = va_arg(args, int);
      p->HsbHue = float(va_arg(args, int));
      p->HsbSaturation = Scaled100Of255(va_arg(args, int));
      p->HsbBrightness = Scaled100Of255(va_arg(args, int));
      break;
    case FILTER_LEVEL:
      p->LevelMin = float(va_arg(args, int));
      p->LevelMax = float(va_arg(args, int));
      p->LevelGamma = float(va_arg(args, int)) / 100.0f;
      p->LevelOutMin = float(va_arg(args, int));
      p->LevelOutMax = float(va_arg(args, int));
      break;
    case FILTER_TWO_COLOR: {
      p->TwoColorThreshold = float(va_arg(args, int));
      const int dark = va_arg(args, int);
      ColorAsFloats(dark, va_arg(args, int), p->TwoColorDark);
      const int bright = va_arg(args, int);
      ColorAsFloats(bright, va_arg(args, int), p->TwoColorBright);
      break;
    }
    case FILTER_GRADIENT_MAP:
      p->GradientMapGraph = va_arg(args, int);
      p->GradientMapReverse = va_arg(args, int);
      break;
    case FILTER_REPLACEMENT: {
      int v[8];
      // The first four values are red, green, blue and alpha of the target, the last four those of
      // the replacement.
      for (int& value : v) value = va_arg(args, int);
      p->ReplacementTarget = PackLowBytes(v[0], v[1], v[2], v[3]);
      p->ReplacementColor = PackLowBytes(v[4], v[5], v[6], v[7]);
      break;
    }
    case FILTER_Y2UV2_TO_RGB:
    // These ids take no second graph. The marker must be set explicitly because the cleared struct
    // holds 0, and all four Y/UV ids end in the same ApplyYuvToRgbFilter call.
    case FILTER_Y2UV2_TO_RGB_RRA: p->YuvUVGraph = -1; break;
    case FILTER_Y2UV1_TO_RGB:
    case FILTER_Y2UV1_TO_RGB_RRA: p->YuvUVGraph = va_arg(args, int); break;
    case FILTER_BICUBIC:
    case FILTER_LANCZOS3:
      p->ResizeParam[0] = va_arg(args, int);
      p->ResizeParam[1] = va_arg(args, int);
      break;
    case FILTER_SSAO:
      p->SsaoGraph = va_arg(args, int);
      // A float passed through an ellipsis is promoted to double, so it must be read as double and
      // then narrowed.
      for (float& value : p->SsaoParam) value = float(va_arg(args, double));
      p->SsaoColor = va_arg(args, int);
      p->SsaoBlend = float(va_arg(args, double));
      p->SsaoColorGraph = p->SsaoGraph;
      break;
    case FILTER_FLOAT_COLOR_SCALE:
      for (float& value : p->FloatColorScale) value = float(va_arg(args, double));
      break;
    default: break;
  }
}

// The UV graph of filters 14 and 16 must be as wide as the source, half or
// a quarter of it, and likewise high.
bool UVGraphFits(int uvGraph, int sourceWidth, int sourceHeight) {
  int w = 0, h = 0;
  if (GetGraphHandleSize(uvGraph, &w, &h) != 0) return false;
  // Each axis is tested on its own, so full width with half height passes. The halves round down:
  // for a size of 101, only 101, 50 and 25 fit.
  const auto fits = [](int uv, int size) { return uv == size || uv == size / 2 || uv == size / 4; };
  return fits(w, sourceWidth) && fits(h, sourceHeight);
}

int RunFilterOperation(GRAPH_FILTER_JOB* job, GRAPH_FILTER_PARAMS* p) {
  // Only ids 21 to 28 set this flag, and their base ids 3 to 10 are exactly the operations that
  // accept it.
  const int pma = job->FilterType >= FILTER_PMA_BRIGHT_CLIP ? 1 : 0;
  switch (BaseFilterType(job->FilterType)) {
    case FILTER_MONO: return ApplyMonoFilter(job, p->MonoCb, p->MonoCr);
    case FILTER_GAUSS: return ApplyGaussFilter(job, p->GaussPixelWidth, p->GaussStrength);
    // The divisor comes from the job because it was already read for the clipping.
    case FILTER_DOWN_SCALE: return ApplyDownScaleFilter(job, job->ScaleDivisor);
    case FILTER_BRIGHT_CLIP:
      return ApplyBrightClipFilter(job, p->BrightClipCompare, p->BrightClipThreshold, p->BrightClipFill,
                                   p->BrightClipFillColor, pma);
    case FILTER_BRIGHTNESS_SCALE:
      return ApplyBrightnessScaleFilter(job, p->BrightnessScaleMin, p->BrightnessScaleMax, pma);
    case FILTER_HSB: return ApplyHsbFilter(job, p->HsbHueType, p->HsbHue, p->HsbSaturation, p->HsbBrightness, pma);
    case FILTER_INVERT: return ApplyInvertFilter(job, pma);
    case FILTER_LEVEL:
      return ApplyLevelFilter(job, p->LevelMin, p->LevelMax, p->LevelGamma, p->LevelOutMin, p->LevelOutMax, pma);
    case FILTER_TWO_COLOR:
      return ApplyTwoColorFilter(job, p->TwoColorThreshold, p->TwoColorDark, p->TwoColorBright, pma);
    case FILTER_GRADIENT_MAP: return ApplyGradientMapFilter(job, p->GradientMapGraph, p->GradientMapReverse, pma);
    case FILTER_REPLACEMENT: return ApplyReplacementFilter(job, p->ReplacementTarget, p->ReplacementColor, pma);
    case FILTER_PREMULTIPLIED_ALPHA: return ApplyPremultiplyAlphaFilter(job);
    case FILTER_INTERPOLATED_ALPHA: return ApplyInterpolateAlphaFilter(job);
    case FILTER_Y2UV2_TO_RGB:
    case FILTER_Y2UV1_TO_RGB:
    case FILTER_Y2UV2_TO_RGB_RRA:
    case FILTER_Y2UV1_TO_RGB_RRA: return ApplyYuvToRgbFilter(job, p->YuvUVGraph);
    case FILTER_BICUBIC: return ApplyBicubicFilter(job, p->ResizeParam[0], p->ResizeParam[1]);
    case FILTER_LANCZOS3: return ApplyLanczos3Filter(job, p->ResizeParam[0], p->ResizeParam[1]);
    case FILTER_SSAO:
      return ApplySsaoFilter(job, p->SsaoGraph, p->SsaoParam, p->SsaoColor, p->SsaoBlend, p->SsaoColorGraph);
    case FILTER_FLOAT_COLOR_SCALE: return ApplyFloatColorScaleFilter(job, p->FloatColorScale);
    default: return -1;
  }
}

// The clipped rectangle and destination position; false when nothing is
// left.  All arithmetic in 64 bits, so that no offset overflows.
struct FilterRect {
  // x2 and y2 are exclusive. dx, dy is the destination position and bx, by the blend graph
  // position, both of which move with the source's top left corner.
  int64_t x1, y1, x2, y2, dx, dy, bx, by;
};

bool ClipFilterRect(FilterRect* r, int sw, int sh, int dw, int dh, int divisor) {
  // Cutting the left edge moves the other positions by the same amount: x1 = -10 with dx = 4 gives
  // x1 = 0 and dx = 14. x1 must be zeroed last, since the two steps before it still read it.
  if (r->x1 < 0) r->dx -= r->x1, r->bx -= r->x1, r->x1 = 0;
  if (r->y1 < 0) r->dy -= r->y1, r->by -= r->y1, r->y1 = 0;
  // Runs after the source cut, which may already have brought dx up to zero or more. A remaining
  // dx of -8 raises x1 and bx by 8.
  if (r->dx < 0) r->x1 -= r->dx, r->bx -= r->dx, r->dx = 0;
  if (r->dy < 0) r->y1 -= r->dy, r->by -= r->dy, r->dy = 0;
  if (r->x2 <= r->x1 || r->y2 <= r->y1) return false;
  r->x2 = std::min<int64_t>(r->x2, sw);
  r->y2 = std::min<int64_t>(r->y2, sh);
  if (r->x1 >= sw || r->y1 >= sh || r->x2 <= 0 || r->y2 <= 0 || r->dx >= dw || r->dy >= dh) return false;
  int64_t w = r->x2 - r->x1, h = r->y2 - r->y1;
  if (w <= 0 || h <= 0) return false;
  // Destination room is counted in scaled pixels and converted back to source pixels. With divisor
  // 4, w = 400, dx = 50 and dw = 100, the output would end at 150, so w becomes 50 x 4 = 200.
  if (w / divisor + r->dx > dw) w = (dw - r->dx) * divisor, r->x2 = r->x1 + w;
  if (h / divisor + r->dy > dh) h = (dh - r->dy) * divisor, r->y2 = r->y1 + h;
  return w > 0 && h > 0;
}

}  // namespace

int FilterShadersUsable() { return g_GraphicsSystem.ShadersUsable == 1 ? 1 : 0; }

// Blits a zero-filled temporary image over the rectangle and frees it whether or not the blit
// succeeds. The handle comes from job->SourceHandle, which the caller must point at the right
// graph first.
int ClearFilterSourceRect(const GRAPH_FILTER_JOB* job) {
  const int w = job->SrcX2 - job->SrcX1, h = job->SrcY2 - job->SrcY1;
  BASEIMAGE clear{};
  if (MakeARGB8BaseImage(w, h, &clear) != 0) return -1;
  FillBaseImage(&clear, 0, 0, 0, 0);
  const RECT whole{0, 0, w, h};
  const int result =
      BltBaseImageToGraphImage(&whole, job->SrcX1, job->SrcY1, job->SourceHandle, &clear, nullptr, 0, 0, 0, nullptr);
  FreeBaseImage(&clear);
  return result;
}

int RunGraphFilter(int blendFlag, int srcGraph, int blendGraph, int dstGraph, int blendRatio, int filterType, int x1,
                   int y1, int x2, int y2, int blendX, int blendY, int extra0, int extra1, int extra2, int extra3,
                   int dstX, int dstY, int videoRange, va_list args) {
  int sw = 0, sh = 0, dw = 0, dh = 0;
  if (FilterEndPointSize(srcGraph, &sw, &sh) != 0) return -1;
  // Null when the source is a shadow map, hence the test before its movie is looked up.
  GRAPH_HANDLE_RECORD* source = GetGraphRecord(srcGraph, 0);
  // A graph fed by a movie is brought up to date before its pixels are read.
  if (source && source->Source && source->Source->MovieHandle != -1) UpdateMovieFrame(source->Source->MovieHandle, 0);
  if (dstGraph == DRAW_TARGET_BACK) {
    GetEffectiveScreenSize(&dw, &dh);
  } else if (FilterEndPointSize(dstGraph, &dw, &dh) != 0) {
    return -1;
  }
  const int drawTarget = g_DrawState.Targets[0].Target;
  GRAPH_HANDLE_RECORD* drawTargetRecord = IsGraphRenderTarget(drawTarget) ? GetGraphRecord(drawTarget, 0) : nullptr;
  // A rectangle that is empty as given is an error, whereas one that only clips to nothing returns
  // 0 further down.
  if (x2 <= x1 || y2 <= y1 || filterType < 0 || filterType >= FILTER_TYPE_NUM) return -1;

  GRAPH_FILTER_PARAMS params;
  va_list copy;
  // The clipping needs the down-scale divisor before the parameters are decoded. Reading it from a
  // copy leaves args at the first parameter.
  va_copy(copy, args);
  const int divisor = filterType == FILTER_DOWN_SCALE ? DownScaleDivisor(va_arg(copy, int)) : 1;
  va_end(copy);
  FilterRect r{x1, y1, x2, y2, dstX, dstY, blendX, blendY};
  if (!ClipFilterRect(&r, sw, sh, dw, dh, divisor)) return 0;
  DecodeFilterParams(filterType, args, &params);
  // The UV graph is compared with the whole source size, not with the clipped rectangle.
  const int base = BaseFilterType(filterType);
  if ((base == FILTER_Y2UV1_TO_RGB || base == FILTER_Y2UV1_TO_RGB_RRA) && !UVGraphFits(params.YuvUVGraph, sw, sh))
    return -1;

  GRAPH_FILTER_JOB job;
  // Everything not assigned below stays zero, including SecondSetting, the work images and
  // PassCount, which BeginPasses has to fill in for the loop to run.
  std::memset(&job, 0, sizeof(job));
  job.FirstSetting = 1;
  job.BlendFlag = blendFlag;
  job.FilterType = filterType;
  job.SourceHandle = srcGraph;
  job.BlendGraphHandle = blendGraph;
  job.DestHandle = dstGraph;
  job.InPlaceDownScale = filterType == FILTER_DOWN_SCALE ? 1 : 0;
  job.BlendRatio = float(blendRatio);
  job.SrcX1 = int(r.x1), job.SrcY1 = int(r.y1), job.SrcX2 = int(r.x2), job.SrcY2 = int(r.y2);
  job.ScaleDivisor = divisor;
  job.BlendX = int(r.bx), job.BlendY = int(r.by);
  job.Extra[0] = extra0, job.Extra[1] = extra1, job.Extra[2] = extra2, job.Extra[3] = extra3;
  job.DestX = int(r.dx), job.DestY = int(r.dy);
  job.SourceGraph = source;
  job.DestGraph = GetGraphRecord(dstGraph, 0);
  job.BlendGraph = GetGraphRecord(blendGraph, 0);
  job.DrawTarget = drawTargetRecord;
  job.VideoRange = videoRange;

  Filter_Dispatch_BeginPasses(&job, &params);
  const bool shaders = FilterShadersUsable() != 0;
  int current = srcGraph, passDestination = dstGraph, lastResult = 0;
  bool stopped = false;
  for (int pass = 0; pass < job.PassCount; ++pass) {
    job.PassIndex = pass;
    // The back ends plan a pass from the caller's own graphs, so the handles left by the previous
    // pass are put back before the targets are chosen.
    job.SourceHandle = srcGraph;
    job.DestHandle = dstGraph;
    if (Filter_Dispatch_PassTargets(&job, &current, &passDestination) < 0 || !ValidPassDestination(passDestination)) {
      stopped = true;
      break;
    }
    job.SourceHandle = current;
    job.DestHandle = passDestination;
    lastResult = RunFilterOperation(&job, &params);
    // An in-place down-scale leaves unscaled pixels around the smaller result unless the source
    // rectangle is cleared. It happens once, after the first pass, and is skipped when an axis
    // scales to nothing, such as a width of 3 with divisor 4.
    if (shaders && filterType == FILTER_DOWN_SCALE && srcGraph == dstGraph && pass == 0 &&
        (job.SrcX2 - job.SrcX1) / divisor > 0 && (job.SrcY2 - job.SrcY1) / divisor > 0) {
      job.SourceHandle = srcGraph;
      ClearFilterSourceRect(&job);
    }
    current = passDestination;
  }
  // Also reached after a stopped loop, so whatever BeginPasses set up is always closed.
  Filter_Dispatch_EndPasses();
  // Finish works with the caller's graphs again and learns through passDestination where the last
  // output went.
  job.SourceHandle = srcGraph;
  job.DestHandle = dstGraph;
  Filter_Dispatch_Finish(&job, passDestination, lastResult);
  return stopped ? -1 : 0;
}

// Source and destination are the same graph, filtered over its full size at position 0, 0, with no
// blend graph.
int ApplyGraphFilter(int graph, int filterType, ...) {
  int w = 0, h = 0;
  if (GetGraphHandleSize(graph, &w, &h) != 0) return -1;
  va_list args;
  va_start(args, filterType);
  const int result = RunGraphFilter(0, graph, -1, graph, 0, filterType, 0, 0, w, h, 0, 0, 0, 0, 0, 0, 0, 0, 0, args);
  va_end(args);
  return result;
}

namespace {

// The whole source graph through the filter into the destination.
int FilterWholeGraph(int srcGraph, int dstGraph, int filterType, int videoRange, va_list args) {
  int w = 0, h = 0;
  if (GetGraphHandleSize(srcGraph, &w, &h) != 0) return -1;
  return RunGraphFilter(0, srcGraph, -1, dstGraph, 0, filterType, 0, 0, w, h, 0, 0, 0, 0, 0, 0, 0, 0, videoRange, args);
}

// Exists to turn an ordinary argument into a va_list, which only a function with an ellipsis can
// do.
int FilterWholeGraphAtVideoRange(int srcGraph, int dstGraph, int filterType, ...) {
  va_list args;
  va_start(args, filterType);
  const int result = FilterWholeGraph(srcGraph, dstGraph, filterType, 1, args);
  va_end(args);
  return result;
}

}  // namespace

int ApplyGraphFilterToGraph(int srcGraph, int dstGraph, int filterType, ...) {
  va_list args;
  va_start(args, filterType);
  const int result = FilterWholeGraph(srcGraph, dstGraph, filterType, 0, args);
  va_end(args);
  return result;
}

// The Y/UV filter reads a single int, so uvGraph is passed as its one variable parameter.
int ApplyMovieYuvFilterToGraph(int yGraph, int uvGraph, int dstGraph) {
  return FilterWholeGraphAtVideoRange(yGraph, dstGraph, FILTER_Y2UV1_TO_RGB, uvGraph);
}

// The rectangle goes on unmeasured, so parts outside either end are trimmed by the clipping, and
// the source may also be a shadow map.
int ApplyGraphFilterRectToGraph(int srcGraph, int dstGraph, int x1, int y1, int x2, int y2, int dstX, int dstY,
                                int filterType, ...) {
  va_list args;
  va_start(args, filterType);
  const int result =
      RunGraphFilter(0, srcGraph, -1, dstGraph, 0, filterType, x1, y1, x2, y2, 0, 0, 0, 0, 0, 0, dstX, dstY, 0, args);
  va_end(args);
  return result;
}

int ResetFilterShaderHandles() {
  // Live shaders and the gamma graph are released first: forgetting them
  // would leak them, and deleting one later would clear the entry of its
  // successor through the handle's user data.
  for (int i = 0; i < FILTER_SHADER_HANDLE_NUM; ++i) {
    const int handle = FilterShaderHandleTable[i];
    // The gamma value entry holds float bits, not a handle: 1.0 is stored as 0x3F800000, a
    // positive int that could be mistaken for one. The other test skips both never-filled entries
    // (0) and reset ones (-1).
    if (i == FILTER_HANDLE_LEVEL_GAMMA_VALUE || handle <= 0) continue;
    const int type = GetHandleType(handle);
    // A stored handle may have been deleted since, so it is freed only if its type fits and its
    // record still exists.
    if ((type == SHADER_HANDLE_TYPE || type == GRAPH_HANDLE_TYPE) && GetHandleRecordOfType(handle, type))
      FreeHandle(handle);
  }
  for (int& entry : FilterShaderHandleTable) entry = -1;
  return 0;
}

}  // namespace ViRer
