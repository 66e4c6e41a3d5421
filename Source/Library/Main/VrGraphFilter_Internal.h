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
  int VideoRange;  // the Y/UV conversion expands limited-range levels (movie frames)
};

// The shader table's entries of the movie frames' video-range Y/UV
// conversion: plain, then with the alpha packed into the right half.
inline constexpr int FILTER_ENTRY_VIDEO_RANGE_YUV = 50;

// ---- the driver
// videoRange: the job's Y/UV conversion takes limited-range levels.
int RunGraphFilter(int blendFlag, int srcGraph, int blendGraph, int dstGraph, int blendRatio, int filterType, int x1,
                   int y1, int x2, int y2, int blendX, int blendY, int extra0, int extra1, int extra2, int extra3,
                   int dstX, int dstY, int videoRange, va_list args);

// The path switch of every filter operation: 1 when the shader path runs
// (the device's shaders are usable).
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

// ---- the Direct3D 9 bodies (Windows/VrGraphFilterD3D9*.cpp); SSAO and the
// float colour scale have none
int Filter_D3D9_BeginPasses(GRAPH_FILTER_JOB* job, const GRAPH_FILTER_PARAMS* params);
int Filter_D3D9_PassTargets(GRAPH_FILTER_JOB* job, int* source, int* destination);
int Filter_D3D9_EndPasses();
int Filter_D3D9_Finish(GRAPH_FILTER_JOB* job, int lastDestination, int lastResult);
int Filter_D3D9_Mono(GRAPH_FILTER_JOB* job, float cb, float cr);
int Filter_D3D9_Gauss(GRAPH_FILTER_JOB* job, int pixelWidth, float strength, const float* weights);
int Filter_D3D9_DownScale(GRAPH_FILTER_JOB* job, int divisor);
int Filter_D3D9_BrightClip(GRAPH_FILTER_JOB* job, int compare, float clip, int fill, const float* fillColor,
                           int premultiplied);
int Filter_D3D9_BrightnessScale(GRAPH_FILTER_JOB* job, int lower, int upper, int premultiplied);
int Filter_D3D9_Hsb(GRAPH_FILTER_JOB* job, int hueType, float hue, float saturation, float brightness,
                    int premultiplied);
int Filter_D3D9_Invert(GRAPH_FILTER_JOB* job, int premultiplied);
int Filter_D3D9_Level(GRAPH_FILTER_JOB* job, float minimum, float maximum, float gamma, float outMinimum,
                      float outMaximum, int premultiplied);
int Filter_D3D9_TwoColor(GRAPH_FILTER_JOB* job, float threshold, const float* dark, const float* bright,
                         int premultiplied);
int Filter_D3D9_GradientMap(GRAPH_FILTER_JOB* job, int mapGraph, int reverse, int premultiplied);
int Filter_D3D9_Replacement(GRAPH_FILTER_JOB* job, DWORD target, DWORD replacement, int premultiplied);
int Filter_D3D9_PremultiplyAlpha(GRAPH_FILTER_JOB* job);
int Filter_D3D9_InterpolateAlpha(GRAPH_FILTER_JOB* job);
int Filter_D3D9_YuvToRgb(GRAPH_FILTER_JOB* job, int uvGraph);
int Filter_D3D9_Bicubic(GRAPH_FILTER_JOB* job, int width, int height);
int Filter_D3D9_Lanczos3(GRAPH_FILTER_JOB* job, int width, int height);

// Observers of the shader path, for the tests: each pass's chosen source
// and destination, each final copy, and the float4 registers a Direct3D 9
// body sends for its pass.
struct FILTER_PASS_OBSERVERS {
  void (*Pass)(const GRAPH_FILTER_JOB* job, int source, int destination);
  void (*FinalCopy)(const GRAPH_FILTER_JOB* job, int from);
  void (*Constants)(const GRAPH_FILTER_JOB* job, const float* registers, int count);
};
extern FILTER_PASS_OBSERVERS g_FilterPassObservers;

// A pass runs into a work texture that the next pass reads: with work
// images, when the pass index and the pass count have the same parity.
inline bool FilterIntermediatePass(const GRAPH_FILTER_JOB* job) {
  return job->UseWorkImage == 1 && (job->PassIndex & 1) == (job->PassCount & 1);
}

// The plan of one pass on the shader path, shared by the back ends (the
// job holds the application's own source and destination): whether the
// pass is intermediate, whether the destination needs a work texture,
// whether the source is first assembled in one, and the slots of both.
struct FILTER_PASS_PLAN {
  bool Intermediate;
  bool DestinationNeedsWork;
  bool CopySource;
  int DestinationSlot, CopySlot;
};
FILTER_PASS_PLAN Filter_PlanPass(const GRAPH_FILTER_JOB* job);
// Grows the size of a pass's work texture (w, h: the source's) so that a
// last pass's output, drawn at the destination position, fits in it.
void Filter_FitWorkTextureToOutput(const GRAPH_FILTER_JOB* job, const FILTER_PASS_PLAN& plan, int* w, int* h);
// The final copy of the shader path: the last pass's output rectangle into
// the destination, unless the last filter call failed or the last pass
// wrote the destination itself.
int Filter_CopyLastPass(GRAPH_FILTER_JOB* job, int lastDestination, int lastResult);

// What a per-pixel filter sends its shader on either back end: the table
// entry, `Count` floats of float4 registers from c0, the second texture
// (-1 for none) and whether it samples bilinearly.
struct FILTER_COLOR_PASS {
  int Entry;
  float Constants[12];
  int Count;
  int SecondGraph;
  int Bilinear;
};
FILTER_COLOR_PASS Filter_MonoPass(float cb, float cr);
FILTER_COLOR_PASS Filter_BrightClipPass(int compare, float clip, int fill, const float* fillColor, int premultiplied);
// Before a bright clip without fill: a work texture standing in for the
// destination gets the destination's pixels, which clipped pixels keep.
void Filter_KeepDestinationUnderDiscards(const GRAPH_FILTER_JOB* job);
FILTER_COLOR_PASS Filter_BrightnessScalePass(int lower, int upper, int premultiplied);
// variant: 0 the whole or first pass, 1 the hue-locked or second pass, 2
// the hue-locked pass of a back end with two passes.
FILTER_COLOR_PASS Filter_HsbPass(int variant, float hue, float saturation, float brightness, int premultiplied);
FILTER_COLOR_PASS Filter_LevelPass(float minimum, float maximum, float outMinimum, float outMaximum, int premultiplied);
FILTER_COLOR_PASS Filter_TwoColorPass(float threshold, const float* dark, const float* bright, int premultiplied);
// false when the map is no graph.
bool Filter_GradientMapPass(int mapGraph, int reverse, int premultiplied, FILTER_COLOR_PASS* pass);
FILTER_COLOR_PASS Filter_ReplacementPass(DWORD target, DWORD replacement, int premultiplied);
// The size of the texture holding the pass source; false without one.
bool Filter_PassSourceTextureSize(const GRAPH_FILTER_JOB* job, float* tw, float* th);
// The Gauss tap offsets in texels: 0, then 2i - 0.5.
float Filter_GaussOffset(int i);
// The down-scale taps in texels as (x, y) pairs: 1, 4 or 16 of them.
int Filter_DownScaleTaps(int divisor, float* taps);
// The resizes' texture-coordinate offsets in texels, as (x, y) pairs:
// eight for bicubic, six for Lanczos-3.
extern const float kFilterBicubicOffsets[16];
extern const float kFilterLanczos3Offsets[12];
// The four caller vertices of a resize (21 floats each): corners of the
// W x H output moved by `shift`, rhw 1, the whole source texture (tw x th)
// with each pair moved by its offset.
void Filter_ResizeVertices(int width, int height, float shift, float tw, float th, const float* offsets, int pairCount,
                           float* vertices);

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
