// The per-pixel filters on Direct3D 11: one shader variant each, its
// constants as float4 registers c0, c1, c2 of the filter constants, one
// pass.  Each body answers the draw routine's result.
#include "Source/Library/Main/Windows/VrGraphFilterD3D11.h"

namespace ViRer {

namespace {

constexpr float kLuminance[4] = {0.299f, 0.587f, 0.114f, 0.0f};

// A packed 0xAARRGGBB colour as (R, G, B, A) / 255.
void UnitColor(DWORD color, float* out) {
  out[0] = float((color >> 16) & 0xff) / 255.0f;
  out[1] = float((color >> 8) & 0xff) / 255.0f;
  out[2] = float(color & 0xff) / 255.0f;
  out[3] = float(color >> 24) / 255.0f;
}

}  // namespace

int Filter_D3D11_Mono(GRAPH_FILTER_JOB* job, float cb, float cr) {
  const float c[8] = {kLuminance[0], kLuminance[1], kLuminance[2], 0.0f, 1.402f * cr, -0.34414f * cb - 0.71414f * cr,
                      1.772f * cb,   0.0f};
  return Filter_D3D11_RunColorPass(job, 22, c, 8, 0, -1);
}

int Filter_D3D11_BrightClip(GRAPH_FILTER_JOB* job, int compare, float clip, int fill, const float* fillColor,
                            int premultiplied) {
  // Clipped pixels without fill keep the destination's: a work texture standing in
  // for the destination starts as a copy of it.
  const int destination = job->DestGraph ? job->DestGraph->Header.Handle : DRAW_TARGET_BACK;
  if (job->DestHandle != destination) {
    const int w = job->SrcX2 - job->SrcX1, h = job->SrcY2 - job->SrcY1;
    CopyDrawTargetRectToGraph(destination, 0, 0, job->DestX, job->DestY, job->DestX + w, job->DestY + h, job->DestX,
                              job->DestY, job->DestHandle);
  }
  const int entry = 3 + premultiplied + 2 * (fill != 0 ? 1 : 0) + 4 * (compare == 5 ? 1 : 0);
  float c[12] = {clip, clip, clip, clip, kLuminance[0], kLuminance[1], kLuminance[2], 0.0f};
  if (fill != 0 && fillColor)
    for (int i = 0; i < 4; ++i) c[8 + i] = fillColor[i];
  return Filter_D3D11_RunColorPass(job, entry, c, fill != 0 && fillColor ? 12 : 8, 0, -1);
}

int Filter_D3D11_BrightnessScale(GRAPH_FILTER_JOB* job, int lower, int upper, int premultiplied) {
  const float c[4] = {float(lower) / 255.0f, 255.0f / float(upper - lower), 0.0f, 0.0f};
  return Filter_D3D11_RunColorPass(job, 11 + premultiplied, c, 4, 0, -1);
}

int Filter_D3D11_Hsb(GRAPH_FILTER_JOB* job, int hueType, float hue, float saturation, float brightness,
                     int premultiplied) {
  const float c[12] = {hue,        saturation > 0.0f ? saturation * 5.0f : saturation,
                       brightness, 0.0f,
                       0.5f,       0.5f,
                       0.5f,       0.5f,
                       1.0f,       1.0f,
                       1.0f,       1.0f};
  return Filter_D3D11_RunColorPass(job, 16 + premultiplied + 2 * (hueType == 1 ? 1 : 0), c, 12, 0, -1);
}

int Filter_D3D11_Invert(GRAPH_FILTER_JOB* job, int premultiplied) {
  return Filter_D3D11_RunColorPass(job, 23 + premultiplied, nullptr, 0, 0, -1);
}

int Filter_D3D11_Level(GRAPH_FILTER_JOB* job, float minimum, float maximum, float, float outMinimum, float outMaximum,
                       int premultiplied) {
  // An empty input range sends -1 for its inverse width (the shader's
  // step at the bound); c1 carries the upper bound itself.
  const float inverse = maximum > minimum ? 1.0f / (maximum - minimum) : -1.0f;
  const float c[8] = {minimum, inverse, outMinimum, outMaximum, maximum, 0.0f, 0.0f, 0.0f};
  return Filter_D3D11_RunColorPass(job, 25 + premultiplied, c, 8, 1,
                                   FilterShaderHandleTable[FILTER_HANDLE_LEVEL_GAMMA_GRAPH]);
}

int Filter_D3D11_TwoColor(GRAPH_FILTER_JOB* job, float threshold, const float* dark, const float* bright,
                          int premultiplied) {
  float c[12] = {kLuminance[0], kLuminance[1], kLuminance[2], threshold / 255.0f};
  for (int i = 0; i < 4; ++i) c[4 + i] = dark[i], c[8 + i] = bright[i];
  return Filter_D3D11_RunColorPass(job, 29 + premultiplied, c, 12, 0, -1);
}

int Filter_D3D11_GradientMap(GRAPH_FILTER_JOB* job, int mapGraph, int reverse, int premultiplied) {
  int mapWidth = 0, mapHeight = 0;
  if (GetGraphHandleSize(mapGraph, &mapWidth, &mapHeight) != 0) return -1;
  // c1: the map's width, the shader's palette step.
  const float c[8] = {kLuminance[0], kLuminance[1], kLuminance[2], 0.0f, float(mapWidth), 0.0f, 0.0f, 0.0f};
  return Filter_D3D11_RunColorPass(job, 31 + premultiplied + 2 * (reverse != 0 ? 1 : 0), c, 8, 0, mapGraph);
}

int Filter_D3D11_Replacement(GRAPH_FILTER_JOB* job, DWORD target, DWORD replacement, int premultiplied) {
  float c[8];
  UnitColor(target, c);
  UnitColor(replacement, c + 4);
  return Filter_D3D11_RunColorPass(job, 35 + premultiplied, c, 8, 0, -1);
}

int Filter_D3D11_PremultiplyAlpha(GRAPH_FILTER_JOB* job) {
  return Filter_D3D11_RunColorPass(job, 37, nullptr, 0, 0, -1);
}

int Filter_D3D11_InterpolateAlpha(GRAPH_FILTER_JOB* job) {
  return Filter_D3D11_RunColorPass(job, 38, nullptr, 0, 0, -1);
}

int Filter_D3D11_YuvToRgb(GRAPH_FILTER_JOB* job, int uvGraph) {
  const bool packed = job->FilterType == FILTER_Y2UV2_TO_RGB_RRA || job->FilterType == FILTER_Y2UV1_TO_RGB_RRA;
  int sw = 0, sh = 0, stw = 1, sth = 1, uw = 0, uh = 0, utw = 1, uth = 1;
  // The caller's source graph: a pass may read a work copy of it.
  if (!job->SourceGraph) return -1;
  sw = job->SourceGraph->Width, sh = job->SourceGraph->Height;
  // Without a UV graph there is no chroma: as in software, nothing is drawn.
  if (uvGraph < 0 || GetGraphHandleSize(uvGraph, &uw, &uh) != 0) return -1;
  if (packed && (job->SrcX1 != 0 || job->SrcY1 != 0 || job->SrcX2 != sw / 2 || job->SrcY2 != sh)) return -1;
  GetGraphTextureSize(job->SourceHandle, &stw, &sth);
  GetGraphTextureSize(uvGraph, &utw, &uth);
  const float su = float(sw) / float(stw);
  // c1 and c2: the sizes and the rectangle's corner, for the shader's
  // integer sampling rule.
  const float c[12] = {(float(uw) / float(utw)) / su,
                       (float(uh) / float(uth)) / (float(sh) / float(sth)),
                       0.5f * su,
                       0.5f * float(uw) / float(utw),
                       float(sw),
                       float(sh),
                       float(uw),
                       float(uh),
                       float(job->SrcX1),
                       float(job->SrcY1),
                       0.0f,
                       0.0f};
  return Filter_D3D11_RunColorPass(job, 40 + 2 * (packed ? 1 : 0), c, 12, 0, uvGraph);
}

int Filter_D3D11_FloatColorScale(GRAPH_FILTER_JOB* job, const float* first, const float* second) {
  float c[8];
  for (int i = 0; i < 4; ++i) c[i] = first[i], c[4 + i] = second[i];
  return Filter_D3D11_RunColorPass(job, 49, c, 8, 0, -1);
}

}  // namespace ViRer
