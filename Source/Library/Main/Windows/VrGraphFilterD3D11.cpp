// The shader path of the graph filters on Direct3D 11: the pass set-up,
// the choice of each pass's source and destination with the cache of work
// textures, the final copy, the filter shaders by file name and the
// drawing of one pass.
#include <iterator>

#include "Source/Library/Main/Windows/VrGraphFilterD3D11.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Source/Library/Main/VrArchive_.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"

namespace ViRer {

// The index is slot + 2 x height exponent + 36 x width exponent + 648 x float flag. That leaves
// room for two slots, exponents 0 to 17 on each axis and two formats: 2 x 18 x 18 x 2 = 1296. The
// array size and the index in Filter_D3D11_GetWorkTexture have to change together.
int g_D3D11WorkTextureCache[FILTER_WORK_TEXTURE_NUM];

namespace {

// The filter shaders by table entry; null where no shader of this back end
// sits.
const char* const kShaderFileNames[FILTER_ENTRY_VIDEO_RANGE_YUV + 2] = {
    "Gauss_08Pixel_PS.pso",
    "Gauss_16Pixel_PS.pso",
    "Gauss_32Pixel_PS.pso",
    "BrightClipLess.pso",
    "BrightClipLess_PMA.pso",
    "BrightClipFillLess.pso",
    "BrightClipFillLess_PMA.pso",
    "BrightClipGreater.pso",
    "BrightClipGreater_PMA.pso",
    "BrightClipFillGreater.pso",
    "BrightClipFillGreater_PMA.pso",
    "BrightnessScale.pso",
    "BrightnessScale_PMA.pso",
    "DownScaleX2.pso",
    "DownScaleX4.pso",
    "DownScaleX8.pso",
    "Hsb_HSB_BASE.pso",
    "Hsb_HSB_BASE_PMA.pso",
    "Hsb_HSB_HLOCK.pso",
    "Hsb_HSB_HLOCK_PMA.pso",
    nullptr,
    nullptr,
    "Mono.pso",
    "Invert.pso",
    "Invert_PMA.pso",
    "Level.pso",
    "Level_PMA.pso",
    nullptr,
    nullptr,
    "TwoColor.pso",
    "TwoColor_PMA.pso",
    "GradientMap.pso",
    "GradientMap_PMA.pso",
    "GradientMapRev.pso",
    "GradientMapRev_PMA.pso",
    "Replacement.pso",
    "Replacement_PMA.pso",
    "PremultipliedAlpha.pso",
    "InterpolatedAlpha.pso",
    "Y2uv2ToRgb.pso",
    "Y2uv1ToRgb.pso",
    "Y2uv2ToRgb_RRA.pso",
    "Y2uv1ToRgb_RRA.pso",
    "Bicubic.pso",
    "Lanczos3.pso",
    "SSAO.pso",
    "SSAO_Blur.pso",
    "SSAO_MIX.pso",
    nullptr,
    "FloatColorScale.pso",
    "Y2uv1ToRgb_Video.pso",
    "Y2uv1ToRgb_RRA_Video.pso",
};

// The texture and view of a graph's first texture part and where that part
// lies in its texture.
struct FilterTexture {
  ID3D11Texture2D* texture = nullptr;
  ID3D11ShaderResourceView* view = nullptr;
  // May be null even when GraphTexture succeeds, because only the texture is checked there;
  // Filter_D3D11_DrawPass refuses a destination without it.
  ID3D11RenderTargetView* target = nullptr;
  ID3D11Texture2D* depth = nullptr;
  // Stays null for a shadow map, whose depth texture is handed on without a view.
  ID3D11ShaderResourceView* depthView = nullptr;
  RECT part{0, 0, 0, 0};
};

// Resolves a handle as a graph first and as a shadow map second. Only draw entry 0 of a graph is
// looked at, so a source cut into several parts has to go through AssembleSource before a pass can
// read all of it.
bool GraphTexture(int handle, FilterTexture* out) {
  const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0);
  if (graph) {
    // A graph record without a usable first part fails here and is not tried as a shadow map.
    if (!graph->Source || graph->DrawEntryCount <= 0 || !graph->DrawEntries[0].Texture) return false;
    const GRAPH_TEXTURE_DRAW_ENTRY& entry = graph->DrawEntries[0];
    const auto* texture = static_cast<const D3D11_IMAGE_TEXTURE*>(entry.Texture->BackEnd);
    if (!texture) return false;
    *out = {
        texture->Texture,         texture->View,
        texture->TargetView,      texture->DepthTexture,
        texture->DepthShaderView, RECT{entry.SrcX, entry.SrcY, entry.SrcX + entry.Width, entry.SrcY + entry.Height}};
    return out->texture != nullptr;
  }
  const SHADOWMAP_HANDLE_RECORD* map = GetShadowMapRecord(handle, 0);
  if (!map) return false;
  *out = {static_cast<ID3D11Texture2D*>(map->Texture),
          static_cast<ID3D11ShaderResourceView*>(map->View),
          static_cast<ID3D11RenderTargetView*>(map->TargetView),
          static_cast<ID3D11Texture2D*>(map->DepthTexture),
          nullptr,
          RECT{0, 0, map->Width, map->Height}};
  return out->texture != nullptr;
}

// Picks the substitute back buffer when it has a render target view, otherwise the back buffer of
// the main output window. The view and part stay empty, so the result serves as a destination
// only.
bool ScreenTarget(FilterTexture* out) {
  if (GD3D11.SubBackBufferRTV) {
    // The multisampled texture stands in when there is no plain one; the render target view is the
    // same in both cases.
    out->texture = GD3D11.SubBackBufferTexture ? GD3D11.SubBackBufferTexture : GD3D11.SubBackBufferMSTexture;
    out->target = GD3D11.SubBackBufferRTV;
  } else {
    const D3D11_OUTPUT_WINDOW& window = GD3D11.OutputWindows[GD3D11.MainOutputWindowIndex];
    out->texture = window.BackBuffer;
    out->target = window.BackBufferRTV;
  }
  return out->texture && out->target;
}

bool ValidSource(int handle) { return GetGraphRecord(handle, 0) || GetShadowMapRecord(handle, 0); }
bool ValidDestination(int handle) { return handle == DRAW_TARGET_BACK || ValidSource(handle); }

// Selects the format half of the work texture cache: a graph answers by its channel format, a
// shadow map counts as float, and a handle that is neither, such as the screen, gives 0.
int FloatFlagOf(int handle) {
  if (const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0))
    return graph->Source && graph->Source->Format.FloatChannels ? 1 : 0;
  return GetShadowMapRecord(handle, 0) ? 1 : 0;
}

// Every texture part of the source graph drawn 1:1 into the work texture
// at its place in the graph.
int AssembleSource(const GRAPH_HANDLE_RECORD* graph, int work) {
  FilterTexture into;
  if (!GraphTexture(work, &into)) return -1;
  for (int i = 0; i < graph->DrawEntryCount; ++i) {
    const GRAPH_TEXTURE_DRAW_ENTRY& entry = graph->DrawEntries[i];
    const auto* texture = entry.Texture ? static_cast<const D3D11_IMAGE_TEXTURE*>(entry.Texture->BackEnd) : nullptr;
    // A part without a back-end texture is skipped without failing the assembly; its area of the
    // work texture keeps what it held.
    if (!texture) continue;
    // Both rectangles have the part's own width and height, so nothing is scaled. A part at SrcX 0
    // with width 256 and DestX 256 lands on columns 256 to 511.
    const RECT from{entry.SrcX, entry.SrcY, entry.SrcX + entry.Width, entry.SrcY + entry.Height};
    const RECT to{entry.DestX, entry.DestY, entry.DestX + entry.Width, entry.DestY + entry.Height};
    Graphics_D3D11_TransferRect(texture->Texture, texture->View, &from, into.texture, into.target, &to, 0, 0, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  }
  return 0;
}

}  // namespace

int Filter_D3D11_TextureSize(int handle, int* width, int* height) { return GetGraphTextureSize(handle, width, height); }

// Sizes are reduced to exponents, so all requests of one size class, format and slot share one
// texture, and its contents last only until the next such request draws into it. Width exponent 9,
// height exponent 8, float, slot 1 gives 1 + 16 + 324 + 648 = 989.
int Filter_D3D11_GetWorkTexture(int floatFlag, int width, int height, int slot) {
  const int we = Filter_SizeExponent(width), he = Filter_SizeExponent(height);
  // Exponents beyond the cache's 0..17 have no entry.
  if (we > 17 || he > 17) return -1;
  // The entry is passed by address so that the helper can work on the cached handle in place.
  return Filter_CachedWorkTexture(&g_D3D11WorkTextureCache[slot + 2 * he + 36 * we + 648 * (floatFlag ? 1 : 0)], we, he,
                                  floatFlag, 0);
}

int Filter_D3D11_BeginPasses(GRAPH_FILTER_JOB* job, const GRAPH_FILTER_PARAMS*) {
  job->PassCount = 1;
  job->UseWorkImage = 0;
  // The first of several passes needs somewhere to leave its result for the next one, hence the
  // work image along with the higher count.
  if (job->FilterType == FILTER_GAUSS) job->PassCount = 2, job->UseWorkImage = 1;
  if (job->FilterType == FILTER_SSAO) job->PassCount = 3, job->UseWorkImage = 1;
  if (job->SrcX1 != job->DestX || job->SrcY1 != job->DestY) job->UseWorkImage = 1;
  // Has to come after the counts by type: without shaders the software path does the whole filter
  // in a single pass, even for the blur and the ambient occlusion.
  if (!FilterShadersUsable()) job->PassCount = 1;
  return 0;
}

// The source is both input and output: it arrives naming the pass's source and is replaced only
// when the plan asks for an assembled copy. The destination is written here, and may hold -1 after
// a failure.
int Filter_D3D11_PassTargets(GRAPH_FILTER_JOB* job, int* source, int* destination) {
  if (!ValidSource(job->SourceHandle) || !ValidDestination(job->DestHandle)) return -1;
  // The software path works on the destination itself.
  if (!FilterShadersUsable()) {
    *destination = job->DestHandle;
    return 0;
  }
  // Null when the source is a shadow map, so the plan may ask for a copy only when the source is a
  // graph; the size and the assembly below read this record unchecked.
  const GRAPH_HANDLE_RECORD* sourceGraph = GetGraphRecord(job->SourceHandle, 0);
  const FILTER_PASS_PLAN plan = Filter_PlanPass(job);
  *destination = job->DestHandle;
  // The output texture is sized before the source is replaced. With a copy planned the graph's
  // full size counts, because the assembled texture will be the one read; otherwise the size is
  // that of the texture the source already names.
  if (plan.Intermediate || plan.DestinationNeedsWork) {
    int w = 0, h = 0;
    if (plan.CopySource)
      w = sourceGraph->Width, h = sourceGraph->Height;
    else if (Filter_D3D11_TextureSize(*source, &w, &h) != 0)
      return -1;
    Filter_FitWorkTextureToOutput(job, plan, &w, &h);
    *destination = Filter_D3D11_GetWorkTexture(FloatFlagOf(job->DestHandle), w, h, plan.DestinationSlot);
    if (*destination < 0) return -1;
  }
  if (plan.CopySource) {
    // The copy takes its format from the source, while the output above takes it from the
    // destination. When format and size class agree, only different slots keep the pass from
    // reading the texture it is drawing into.
    const int work = Filter_D3D11_GetWorkTexture(FloatFlagOf(job->SourceHandle), sourceGraph->Width,
                                                 sourceGraph->Height, plan.CopySlot);
    if (work < 0 || AssembleSource(sourceGraph, work) != 0) return -1;
    *source = work;
  }
  // Called last, so the observer sees the handles the pass will really use; the software path
  // returns earlier and does not report.
  if (g_FilterPassObservers.Pass) g_FilterPassObservers.Pass(job, *source, *destination);
  return 0;
}

int Filter_D3D11_Finish(GRAPH_FILTER_JOB* job, int lastDestination, int lastResult) {
  // The software path has already written into the real destination, so there is no work texture
  // to copy from.
  if (!FilterShadersUsable()) return 0;
  return Filter_CopyLastPass(job, lastDestination, lastResult);
}

int Filter_D3D11_LoadShader(const char* fileName, int kind) {
  return Filter_LoadArchiveShader(&GD3D11.FilterArchive, fileName, kind);
}

// An entry outside the table is passed on with a null name, just like a gap in the table, so the
// helper meets one kind of missing shader. Filter_D3D11_LoadShader goes along as the loader for
// this back end's archive.
int Filter_D3D11_FetchShader(int entry) {
  return Filter_FetchTableShader(
      entry, entry >= 0 && entry < int(std::size(kShaderFileNames)) ? kShaderFileNames[entry] : nullptr,
      Filter_D3D11_LoadShader);
}

// Counts in floats, not registers: first = 48 starts at register c12. The device sees the values
// only after Filter_D3D11_UpdateConstants, so that call has to stand between this one and the
// draw.
void Filter_D3D11_SetConstants(int first, const float* values, int count) {
  for (int i = 0; i < count; ++i) D3D11_WriteConstantWord(CB_FILTER, first + i, values[i]);
}

void Filter_D3D11_UpdateConstants() {
  if (GD3D11.ConstantBuffers[CB_FILTER]) Graphics_D3D11_ConstantBuffer_Update(GD3D11.ConstantBuffers[CB_FILTER]);
}

// Draws the job's source rectangle into its destination with the given shader. It returns -1 when
// the shader, the source or a drawable destination is missing, and otherwise 0 without looking at
// the outcome of the transfer.
int Filter_D3D11_DrawPass(int pixelShader, GRAPH_FILTER_JOB* job, int bilinear, int divisor, int secondGraph,
                          int secondUsesDepth, const float* vertices, int thirdGraph, int thirdWraps) {
  FilterTexture from, to, second, third;
  const SHADER_HANDLE_RECORD* shader = GetShaderRecord(pixelShader, 0);
  if (!shader || !shader->Shader || !GraphTexture(job->SourceHandle, &from)) return -1;
  if (job->DestHandle == DRAW_TARGET_BACK ? !ScreenTarget(&to) : !GraphTexture(job->DestHandle, &to)) return -1;
  if (!to.target) return -1;
  const int w = job->SrcX2 - job->SrcX1, h = job->SrcY2 - job->SrcY1;
  const RECT source{job->SrcX1, job->SrcY1, job->SrcX2, job->SrcY2};
  // An intermediate pass writes where the next pass reads: at the source
  // rectangle's place.
  const int dx = FilterIntermediatePass(job) ? job->SrcX1 : job->DestX,
            dy = FilterIntermediatePass(job) ? job->SrcY1 : job->DestY;
  // The division drops the remainder: a source 101 wide with divisor 4 gives a target 25 wide.
  const RECT target{dx, dy, dx + (divisor > 1 ? w / divisor : w), dy + (divisor > 1 ? h / divisor : h)};
  // A negative handle means no second texture. One that cannot be resolved is left out too, and
  // the pass is still drawn.
  const bool hasSecond = secondGraph >= 0 && GraphTexture(secondGraph, &second);
  // Swaps only the texture and view; the part rectangle remains the one found for the colour
  // texture.
  if (hasSecond && secondUsesDepth) second.texture = second.depth, second.view = second.depthView;
  const bool hasThird = thirdGraph >= 0 && GraphTexture(thirdGraph, &third);
  Graphics_D3D11_TransferRect(from.texture, from.view, &source, to.texture, to.target, &target, bilinear,
                              job->SecondSetting == 1, nullptr, static_cast<ID3D11PixelShader*>(shader->Shader),
                              hasSecond ? second.texture : nullptr, hasSecond ? second.view : nullptr,
                              hasSecond ? &second.part : nullptr, vertices, hasThird ? third.texture : nullptr,
                              hasThird ? third.view : nullptr, BYTE(thirdWraps ? 1 : 0));
  return 0;
}

int Filter_D3D11_RunColorPass(GRAPH_FILTER_JOB* job, int entry, const float* constants, int count, int bilinear,
                              int secondGraph) {
  if (!GD3D11.Device) return -1;
  // Fetched before any constant is written, so a missing shader leaves the filter constants as
  // they were.
  const int shader = Filter_D3D11_FetchShader(entry);
  if (shader < 0) return -1;
  // Filters without constants pass a null pointer and a count of 0, and the earlier values stay in
  // place.
  if (count > 0) Filter_D3D11_SetConstants(0, constants, count);
  Filter_D3D11_UpdateConstants();
  Filter_D3D11_DrawPass(shader, job, bilinear, 1, secondGraph, 0, nullptr, -1, 0);
  return 0;
}

}  // namespace ViRer
