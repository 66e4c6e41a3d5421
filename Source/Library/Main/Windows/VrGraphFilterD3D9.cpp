// The shader path of the graph filters on Direct3D 9: the filter shaders by
// file name from the back end's filter archive and the work textures.
#include "Source/Library/Main/Windows/VrGraphFilterD3D9.h"

#include "Source/Library/Main/Windows/VrGraphicsD3D9_StateCache.h"

namespace ViRer {

int g_D3D9WorkTextureCache[FILTER_D3D9_WORK_TEXTURE_NUM];

namespace {

// The filter shaders by table entry; null where no shader of this back end
// sits (SSAO and the float colour scale have none).
const char* const kShaderFileNames[50] = {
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
};

}  // namespace

int Filter_D3D9_LoadShader(const char* fileName, int kind) {
  return Filter_LoadArchiveShader(&GD3D9.Shader.FilterArchive, fileName, kind);
}

int Filter_D3D9_FetchShader(int entry) {
  return Filter_FetchTableShader(entry, entry >= 0 && entry < 50 ? kShaderFileNames[entry] : nullptr,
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
