// What the graph filter module's files share: the decoded parameters, the
// job of one filter application, the filter operations, the software frame
// and the platform operations of the shader path.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "Source/Library/Main/VrArchive_.h"
#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphFilter.h"
#include "Source/Library/Main/VrGraphics_Internal.h"

namespace ViRer {

struct GRAPH_FILTER_PARAMS {
  int GaussPixelWidth;
  float GaussStrength;
  int BrightClipCompare;
  float BrightClipThreshold;
  int BrightClipFill;
  float BrightClipFillColor[4];
  int BrightnessScaleMin, BrightnessScaleMax;
  int HsbHueType;
  float HsbHue, HsbSaturation, HsbBrightness;
  float MonoCb, MonoCr;
  float LevelMin, LevelMax, LevelGamma, LevelOutMin, LevelOutMax;
  float TwoColorThreshold;
  float TwoColorDark[4], TwoColorBright[4];
  int GradientMapGraph, GradientMapReverse;
  int YuvUVGraph;
  int ResizeParam[2];
  DWORD ReplacementTarget, ReplacementColor;
  int SsaoGraph;
  float SsaoParam[4];
  int SsaoColor;
  float SsaoBlend;
  int SsaoColorGraph;
  float FloatColorScale[8];
};

struct GRAPH_FILTER_JOB {
  int FirstSetting;   // always 1
  int SecondSetting;  // the output blend mode: always 0 (the output replaces)
  int BlendFlag;
  int FilterType;
  int SourceHandle;
  int BlendGraphHandle;
  int DestHandle;  // -2: the screen
  int InPlaceDownScale;
  float BlendRatio;
  int PassIndex;
  int SrcX1, SrcY1, SrcX2, SrcY2;
  int ScaleDivisor;
  int BlendX, BlendY;
  int Extra[4];
  int DestX, DestY;
  int PassCount;
  int UseWorkImage;
  int WorkWidth, WorkHeight;
  BASEIMAGE SourceImage, BlendImage, DestImage;
  GRAPH_HANDLE_RECORD* SourceGraph;
  GRAPH_HANDLE_RECORD* DestGraph;
  GRAPH_HANDLE_RECORD* BlendGraph;
  GRAPH_HANDLE_RECORD* DrawTarget;
};

// ---- the driver
int RunGraphFilter(int blendFlag, int srcGraph, int blendGraph, int dstGraph, int blendRatio, int filterType, int x1,
                   int y1, int x2, int y2, int blendX, int blendY, int extra0, int extra1, int extra2, int extra3,
                   int dstX, int dstY, va_list args);

// The path switch of every filter operation: 1 when the shader path runs.
// A Direct3D 9 device takes the software path.
int FilterShadersUsable();

// Fills the job's source rectangle of its source graph with transparent
// black (the in-place down-scale).
int ClearFilterSourceRect(const GRAPH_FILTER_JOB* job);

// ---- filter operations: 0, or -1 when refused or failed
int ApplyMonoFilter(GRAPH_FILTER_JOB* job, float cb, float cr);
int ApplyGaussFilter(GRAPH_FILTER_JOB* job, int pixelWidth, float strength);
int ApplyDownScaleFilter(GRAPH_FILTER_JOB* job, int divisor);
int ApplyBrightClipFilter(GRAPH_FILTER_JOB* job, int compare, float threshold, int fill, const float* fillColor,
                          int premultiplied);
int ApplyBrightnessScaleFilter(GRAPH_FILTER_JOB* job, int minimum, int maximum, int premultiplied);
int ApplyHsbFilter(GRAPH_FILTER_JOB* job, int hueType, float hue, float saturation, float brightness,
                   int premultiplied);
int ApplyInvertFilter(GRAPH_FILTER_JOB* job, int premultiplied);
int ApplyLevelFilter(GRAPH_FILTER_JOB* job, float minimum, float maximum, float gamma, float outMinimum,
                     float outMaximum, int premultiplied);
int ApplyTwoColorFilter(GRAPH_FILTER_JOB* job, float threshold, const float* dark, const float* bright,
                        int premultiplied);
int ApplyGradientMapFilter(GRAPH_FILTER_JOB* job, int mapGraph, int reverse, int premultiplied);
int ApplyReplacementFilter(GRAPH_FILTER_JOB* job, DWORD target, DWORD replacement, int premultiplied);
int ApplyPremultiplyAlphaFilter(GRAPH_FILTER_JOB* job);
int ApplyInterpolateAlphaFilter(GRAPH_FILTER_JOB* job);
int ApplyYuvToRgbFilter(GRAPH_FILTER_JOB* job, int uvGraph);
int ApplyBicubicFilter(GRAPH_FILTER_JOB* job, int width, int height);
int ApplyLanczos3Filter(GRAPH_FILTER_JOB* job, int width, int height);
int ApplySsaoFilter(GRAPH_FILTER_JOB* job, int depthGraph, const float* params, int color, float blend, int colorGraph);
int ApplyFloatColorScaleFilter(GRAPH_FILTER_JOB* job, const float* values);

// ---- the software frame
int ReadGraphRegionToBaseImage(int handle, BASEIMAGE* out, const RECT* rect);
int BeginSoftwareFilter(GRAPH_FILTER_JOB* job, int freshDestination, int width, int height, const RECT* rect);
int EndSoftwareFilter(GRAPH_FILTER_JOB* job);
// Frees the work images without writing anything back.
void AbandonSoftwareFilter(GRAPH_FILTER_JOB* job);

// Brightness of B, G, R in units of 1/4096 (white: 255 x 4094).
inline int FilterBrightness(int r, int g, int b) { return 1224 * r + 2404 * g + 466 * b; }
inline int Premultiply(int c, int a) { return MULTIPLY_TABLE[c][a]; }
inline int Unpremultiply(int c, int a) { return DIVIDE_TABLE[c][a]; }
inline int ClampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
// A colour of four floats 0..1 as a pixel's bytes (blue first), each
// channel clamp(trunc(value x 255)); with `premultiplied` the colours are
// multiplied by the colour's alpha.
void FilterColorBytes(const float* rgba, int premultiplied, BYTE* bgra);

// The colours of an ARGB8 pixel (blue first), through DIVIDE_TABLE with the
// pixel's alpha when `premultiplied` is set.
struct FilterColor {
  int b, g, r, a;
};
inline FilterColor ReadFilterColor(const BYTE* p, int premultiplied) {
  const int a = p[3];
  if (!premultiplied) return {p[0], p[1], p[2], a};
  return {Unpremultiply(p[0], a), Unpremultiply(p[1], a), Unpremultiply(p[2], a), a};
}
// Writes the colour's low bytes, through MULTIPLY_TABLE with its alpha when
// `premultiplied` is set.
inline void WriteFilterColor(BYTE* p, FilterColor c, int premultiplied) {
  const int b = c.b & 0xff, g = c.g & 0xff, r = c.r & 0xff, a = c.a & 0xff;
  p[0] = BYTE(premultiplied ? Premultiply(b, a) : b);
  p[1] = BYTE(premultiplied ? Premultiply(g, a) : g);
  p[2] = BYTE(premultiplied ? Premultiply(r, a) : r);
  p[3] = BYTE(a);
}

// The frame of a filter whose result for a pixel depends on that pixel
// alone: the kernel gets each source pixel and its destination pixel, row
// by row over the work size.
template <class Kernel>
int RunPixelFilter(GRAPH_FILTER_JOB* job, int freshDestination, Kernel kernel) {
  if (BeginSoftwareFilter(job, freshDestination, -1, -1, nullptr) != 0) return -1;
  for (int y = 0; y < job->WorkHeight; ++y) {
    const BYTE* s = job->SourceImage.pixels + ptrdiff_t(y) * job->SourceImage.pitch;
    BYTE* d = job->DestImage.pixels + ptrdiff_t(y) * job->DestImage.pitch;
    for (int x = 0; x < job->WorkWidth; ++x) kernel(s + 4 * x, d + 4 * x);
  }
  return EndSoftwareFilter(job);
}

// ---- shared state
struct GAUSS_WEIGHT_CACHE {
  float Strength;
  int PixelWidth;
  float Weights[16];
};
extern GAUSS_WEIGHT_CACHE GaussWeightCache;
// The effective pixel width (8, 16 or 32) and the cache brought up to date.
int UpdateGaussWeights(int pixelWidth, float strength);

struct LEVEL_GAMMA_TABLE {
  float Gamma;
  int Values[256];
};
extern LEVEL_GAMMA_TABLE LevelGammaTable;
// Entry i of the gamma curve: pow(i / 255, 1 / gamma) x 255, at most 255.
int LevelGammaValue(int i, float gamma);

// ---- platform operations: one switch on the device kind each
int Filter_Dispatch_BeginPasses(GRAPH_FILTER_JOB* job, const GRAPH_FILTER_PARAMS* params);
int Filter_Dispatch_PassTargets(GRAPH_FILTER_JOB* job, int* source, int* destination);
int Filter_Dispatch_EndPasses();
int Filter_Dispatch_Finish(GRAPH_FILTER_JOB* job, int lastDestination, int lastResult);
int Filter_Dispatch_Mono(GRAPH_FILTER_JOB* job, float cb, float cr);
int Filter_Dispatch_Gauss(GRAPH_FILTER_JOB* job, int pixelWidth, float strength, const float* weights);
int Filter_Dispatch_DownScale(GRAPH_FILTER_JOB* job, int divisor);
int Filter_Dispatch_BrightClip(GRAPH_FILTER_JOB* job, int compare, float clip, int fill, const float* fillColor,
                               int premultiplied);
int Filter_Dispatch_BrightnessScale(GRAPH_FILTER_JOB* job, int lower, int upper, int premultiplied);
int Filter_Dispatch_Hsb(GRAPH_FILTER_JOB* job, int hueType, float hue, float saturation, float brightness,
                        int premultiplied);
int Filter_Dispatch_Invert(GRAPH_FILTER_JOB* job, int premultiplied);
int Filter_Dispatch_Level(GRAPH_FILTER_JOB* job, float minimum, float maximum, float gamma, float outMinimum,
                          float outMaximum, int premultiplied);
int Filter_Dispatch_TwoColor(GRAPH_FILTER_JOB* job, float threshold, const float* dark, const float* bright,
                             int premultiplied);
int Filter_Dispatch_GradientMap(GRAPH_FILTER_JOB* job, int mapGraph, int reverse, int premultiplied);
int Filter_Dispatch_Replacement(GRAPH_FILTER_JOB* job, DWORD target, DWORD replacement, int premultiplied);
int Filter_Dispatch_PremultiplyAlpha(GRAPH_FILTER_JOB* job);
int Filter_Dispatch_InterpolateAlpha(GRAPH_FILTER_JOB* job);
int Filter_Dispatch_YuvToRgb(GRAPH_FILTER_JOB* job, int uvGraph);
int Filter_Dispatch_Bicubic(GRAPH_FILTER_JOB* job, int width, int height);
int Filter_Dispatch_Lanczos3(GRAPH_FILTER_JOB* job, int width, int height);
int Filter_Dispatch_Ssao(GRAPH_FILTER_JOB* job, int depthGraph, const float* params, int color, float blend,
                         int colorGraph);
int Filter_Dispatch_FloatColorScale(GRAPH_FILTER_JOB* job, const float* first, const float* second);

// ---- the Direct3D 11 bodies (Windows/VrGraphFilterD3D11*.cpp)
int Filter_D3D11_BeginPasses(GRAPH_FILTER_JOB* job, const GRAPH_FILTER_PARAMS* params);
int Filter_D3D11_PassTargets(GRAPH_FILTER_JOB* job, int* source, int* destination);
int Filter_D3D11_Finish(GRAPH_FILTER_JOB* job, int lastDestination, int lastResult);
int Filter_D3D11_Mono(GRAPH_FILTER_JOB* job, float cb, float cr);
int Filter_D3D11_Gauss(GRAPH_FILTER_JOB* job, int pixelWidth, float strength, const float* weights);
int Filter_D3D11_DownScale(GRAPH_FILTER_JOB* job, int divisor);
int Filter_D3D11_BrightClip(GRAPH_FILTER_JOB* job, int compare, float clip, int fill, const float* fillColor,
                            int premultiplied);
int Filter_D3D11_BrightnessScale(GRAPH_FILTER_JOB* job, int lower, int upper, int premultiplied);
int Filter_D3D11_Hsb(GRAPH_FILTER_JOB* job, int hueType, float hue, float saturation, float brightness,
                     int premultiplied);
int Filter_D3D11_Invert(GRAPH_FILTER_JOB* job, int premultiplied);
int Filter_D3D11_Level(GRAPH_FILTER_JOB* job, float minimum, float maximum, float gamma, float outMinimum,
                       float outMaximum, int premultiplied);
int Filter_D3D11_TwoColor(GRAPH_FILTER_JOB* job, float threshold, const float* dark, const float* bright,
                          int premultiplied);
int Filter_D3D11_GradientMap(GRAPH_FILTER_JOB* job, int mapGraph, int reverse, int premultiplied);
int Filter_D3D11_Replacement(GRAPH_FILTER_JOB* job, DWORD target, DWORD replacement, int premultiplied);
int Filter_D3D11_PremultiplyAlpha(GRAPH_FILTER_JOB* job);
int Filter_D3D11_InterpolateAlpha(GRAPH_FILTER_JOB* job);
int Filter_D3D11_YuvToRgb(GRAPH_FILTER_JOB* job, int uvGraph);
int Filter_D3D11_Bicubic(GRAPH_FILTER_JOB* job, int width, int height);
int Filter_D3D11_Lanczos3(GRAPH_FILTER_JOB* job, int width, int height);
int Filter_D3D11_Ssao(GRAPH_FILTER_JOB* job, int depthGraph, const float* params, int color, float blend,
                      int colorGraph);
int Filter_D3D11_FloatColorScale(GRAPH_FILTER_JOB* job, const float* first, const float* second);

// The filter shaders of the shader path, shared by the back ends: a shader
// handle made from the member of that name of a filter archive (-1 when the
// archive is closed or has no such member), and the shader of a handle-table
// entry, loaded by `load` from `fileName` on first use with the entry as the
// handle's user data; -1 with one log line when it cannot be had.
int Filter_LoadArchiveShader(VRA_Archive* archive, const char* fileName, int kind);
int Filter_FetchTableShader(int entry, const char* fileName, int (*load)(const char* fileName, int kind));

// The work textures of the shader path, shared by the back ends: the
// exponent of the smallest power of two at least `size` (0 for 0 and 1),
// and the drawable graph of a cache entry, 2^we x 2^he, made when the entry
// holds no live graph (the entry is the handle's user data, so deleting the
// graph empties it).  A float texture with `floatChannelBits` set gets four
// channels of that depth.  -1 with one log line when it cannot be made.
int Filter_SizeExponent(int size);
int Filter_CachedWorkTexture(int* entry, int we, int he, int floatFlag, int floatChannelBits);

}  // namespace ViRer
