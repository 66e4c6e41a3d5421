// The shader path of the graph filters on Direct3D 9: the pass set-up, the
// choice of each pass's source and destination with the cache of work
// textures, the final copy, and the filter shaders by file name from the
// back end's filter archive.
#include <iterator>

#include "Source/Library/Main/Windows/VrGraphFilterD3D9.h"

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_DispatchShape.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Device.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_StateCache.h"

namespace ViRer {

int g_D3D9WorkTextureCache[FILTER_D3D9_WORK_TEXTURE_NUM];

namespace {

// The filter shaders by table entry; null where no shader of this back end
// sits (SSAO and the float colour scale have none).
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
    "Hsb_RGB_TO_HSB.pso",
    "Hsb_RGB_TO_HSB_PMA.pso",
    "Hsb_HSB_TO_RGB.pso",
    "Hsb_HSB_TO_RGB_PMA.pso",
    "Hsb_HSB_HLOCK.pso",
    "Hsb_HSB_HLOCK_PMA.pso",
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
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Y2uv1ToRgb_Video.pso",
    "Y2uv1ToRgb_RRA_Video.pso",
};

// Passes by filter type: two for the Gaussian blur and the two HSB types
// (converted into hue, saturation and brightness, then back), one for
// every other.
constexpr BYTE kPassCounts[FILTER_TYPE_NUM] = {1, 2, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                               1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1};

// The float flag and channel depth of a pass end point: format kinds 17 to
// 19 hold 16-bit and 20 to 22 32-bit floats; a shadow map holds 16-bit
// floats; the screen holds bytes.
struct EndPointFormat {
  int FloatFlag, ChannelBits;
};
EndPointFormat FormatOf(int handle) {
  if (const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0)) {
    if (!graph->Source) return {0, 8};
    const int kind = graph->Source->FormatIndex;
    if (kind >= 17 && kind <= 19) return {1, 16};
    if (kind >= 20 && kind <= 22) return {1, 32};
    return {graph->Source->Format.FloatChannels ? 1 : 0, graph->Source->Format.ChannelBits};
  }
  if (GetShadowMapRecord(handle, 0)) return {1, 16};
  return {0, 8};
}

int WorkTextureOf(int handle, int width, int height, int slot) {
  const EndPointFormat format = FormatOf(handle);
  return Filter_D3D9_GetWorkTexture(format.FloatFlag, format.ChannelBits, width, height, slot);
}

// Every texture tile of the source graph drawn 1:1 into the work texture
// at its place in the graph, under the filter draw state (copy blending).
int AssembleSource(GRAPH_HANDLE_RECORD* graph, int work) {
  IDirect3DSurface9* into = Filter_D3D9_TargetSurface(work);
  if (!into) return -1;
  Graphics_D3D9_State_SetRenderTarget(into, 0);
  for (int i = 0; i < graph->DrawEntryCount; ++i) {
    const GRAPH_TEXTURE_DRAW_ENTRY& tile = graph->DrawEntries[i];
    if (!tile.Texture || tile.Texture->TextureWidth <= 0 || tile.Texture->TextureHeight <= 0) continue;
    const float tw = float(tile.Texture->TextureWidth), th = float(tile.Texture->TextureHeight);
    const float x1 = float(tile.DestX) - 0.5f, y1 = float(tile.DestY) - 0.5f;
    const float x2 = x1 + float(tile.Width), y2 = y1 + float(tile.Height);
    const float u1 = float(tile.SrcX) / tw, v1 = float(tile.SrcY) / th;
    const float u2 = float(tile.SrcX + tile.Width) / tw, v2 = float(tile.SrcY + tile.Height) / th;
    const COLOR_U8 white{255, 255, 255, 255};
    VERTEX2D strip[4] = {{x1, y1, 0.0f, 1.0f, white, u1, v1},
                         {x2, y1, 0.0f, 1.0f, white, u2, v1},
                         {x1, y2, 0.0f, 1.0f, white, u1, v2},
                         {x2, y2, 0.0f, 1.0f, white, u2, v2}};
    Graphics_D3D9_DrawFilterVertices(strip, 4, D3DPT_TRIANGLESTRIP, graph, 1, 0, 0, 0, 0, i, 0);
  }
  return 0;
}

}  // namespace

GRAPHICS_D3D9_TEXTURE* Filter_D3D9_GraphTexture(const GRAPH_HANDLE_RECORD* graph) {
  if (!graph || !graph->Source || graph->Source->TextureCount < 1) return nullptr;
  return static_cast<GRAPHICS_D3D9_TEXTURE*>(graph->Source->Textures[0].BackEnd);
}

IDirect3DSurface9* Filter_D3D9_TargetSurface(int handle) {
  if (handle == DRAW_TARGET_BACK)
    return GD3D9.SubBackBufferSurface ? GD3D9.SubBackBufferSurface : GD3D9.BackBufferSurface;
  if (const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0)) {
    GRAPHICS_D3D9_TEXTURE* texture = Filter_D3D9_GraphTexture(graph);
    if (!texture) return nullptr;
    return texture->RenderSurface ? texture->RenderSurface : texture->Surfaces[0];
  }
  if (const SHADOWMAP_HANDLE_RECORD* map = GetShadowMapRecord(handle, 0))
    return static_cast<IDirect3DSurface9*>(map->TargetView);
  return nullptr;
}

bool Filter_D3D9_ValidSource(int handle) { return GetGraphRecord(handle, 0) || GetShadowMapRecord(handle, 0); }
bool Filter_D3D9_ValidDestination(int handle) { return handle == DRAW_TARGET_BACK || Filter_D3D9_ValidSource(handle); }

int Filter_D3D9_BeginPasses(GRAPH_FILTER_JOB* job, const GRAPH_FILTER_PARAMS* params) {
  const int type = job->FilterType;
  job->PassCount = type >= 0 && type < FILTER_TYPE_NUM ? kPassCounts[type] : 1;
  if ((type == FILTER_HSB || type == FILTER_PMA_HSB) && params->HsbHueType == 1) job->PassCount = 1;
  // A map that is the draw target is read with what was drawn into it.
  if (type == FILTER_GRADIENT_MAP && job->DrawTarget && params->GradientMapGraph == g_DrawState.Targets[0].Target) {
    Graphics_Dispatch_FlushVertices(0);
    Graphics_D3D9_EndScene();
    Graphics_D3D9_ResolveRenderSurface(Filter_D3D9_GraphTexture(job->DrawTarget), 0);
  }
  job->UseWorkImage = 1;
  if (!FilterShadersUsable()) job->PassCount = 1;
  Graphics_D3D9_BeginScene();
  return Filter_D3D9_PushDrawState(job->SecondSetting);
}

int Filter_D3D9_PassTargets(GRAPH_FILTER_JOB* job, int* source, int* destination) {
  if (!Filter_D3D9_ValidSource(job->SourceHandle) || !Filter_D3D9_ValidDestination(job->DestHandle)) return -1;
  *destination = job->DestHandle;
  // The software path works on the destination itself.
  if (!FilterShadersUsable()) return 0;
  GRAPH_HANDLE_RECORD* sourceGraph = GetGraphRecord(job->SourceHandle, 0);
  const FILTER_PASS_PLAN plan = Filter_PlanPass(job);
  if (plan.Intermediate || plan.DestinationNeedsWork) {
    int w = 0, h = 0;
    if (plan.CopySource)
      w = sourceGraph->Width, h = sourceGraph->Height;
    else if (GetGraphTextureSize(*source, &w, &h) != 0)
      return -1;
    Filter_FitWorkTextureToOutput(job, plan, &w, &h);
    *destination = WorkTextureOf(job->DestHandle, w, h, plan.DestinationSlot);
    if (*destination < 0) return -1;
  }
  if (plan.CopySource) {
    const int work = WorkTextureOf(job->SourceHandle, sourceGraph->Width, sourceGraph->Height, plan.CopySlot);
    if (work < 0 || AssembleSource(sourceGraph, work) != 0) return -1;
    *source = work;
  }
  if (g_FilterPassObservers.Pass) g_FilterPassObservers.Pass(job, *source, *destination);
  return 0;
}

int Filter_D3D9_EndPasses() { return Filter_D3D9_PopDrawState(); }

int Filter_D3D9_Finish(GRAPH_FILTER_JOB* job, int lastDestination, int lastResult) {
  if (!FilterShadersUsable()) return 0;
  // SSAO and the float colour scale draw nothing here: their pass's work
  // texture holds only what an earlier filter left, so nothing is copied.
  if (job->FilterType == FILTER_SSAO || job->FilterType == FILTER_FLOAT_COLOR_SCALE) return 0;
  return Filter_CopyLastPass(job, lastDestination, lastResult);
}

int Filter_D3D9_LoadShader(const char* fileName, int kind) {
  return Filter_LoadArchiveShader(&GD3D9.Shader.FilterArchive, fileName, kind);
}

int Filter_D3D9_FetchShader(int entry) {
  return Filter_FetchTableShader(
      entry, entry >= 0 && entry < int(std::size(kShaderFileNames)) ? kShaderFileNames[entry] : nullptr,
      Filter_D3D9_LoadShader);
}

int Filter_D3D9_GetWorkTexture(int floatFlag, int channelBits, int width, int height, int slot) {
  const int we = Filter_SizeExponent(width), he = Filter_SizeExponent(height);
  // Exponents beyond the cache's 0..17 have no entry.
  if (we > 17 || he > 17) return -1;
  const int wide = floatFlag && channelBits == 32 ? 1 : 0;
  return Filter_CachedWorkTexture(
      &g_D3D9WorkTextureCache[slot + 2 * he + 36 * we + 648 * wide + 1296 * (floatFlag ? 1 : 0)], we, he, floatFlag,
      channelBits);
}

}  // namespace ViRer
