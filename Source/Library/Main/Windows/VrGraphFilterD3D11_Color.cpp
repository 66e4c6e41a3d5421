// The per-pixel filters on Direct3D 11: one shader variant each, its
// constants as float4 registers c0, c1, c2 of the filter constants, one
// pass.  Each body answers 0 after the pass, whatever it drew.
#include "Source/Library/Main/Windows/VrGraphFilterD3D11.h"

namespace ViRer {

namespace {

int RunColorPass(GRAPH_FILTER_JOB* job, const FILTER_COLOR_PASS& pass) {
  return Filter_D3D11_RunColorPass(job, pass.Entry, pass.Constants, pass.Count, pass.Bilinear, pass.SecondGraph);
}

}  // namespace

int Filter_D3D11_Mono(GRAPH_FILTER_JOB* job, float cb, float cr) { return RunColorPass(job, Filter_MonoPass(cb, cr)); }

int Filter_D3D11_BrightClip(GRAPH_FILTER_JOB* job, int compare, float clip, int fill, const float* fillColor,
                            int premultiplied) {
  Filter_KeepDestinationUnderDiscards(job);
  return RunColorPass(job, Filter_BrightClipPass(compare, clip, fill, fillColor, premultiplied));
}

int Filter_D3D11_BrightnessScale(GRAPH_FILTER_JOB* job, int lower, int upper, int premultiplied) {
  return RunColorPass(job, Filter_BrightnessScalePass(lower, upper, premultiplied));
}

int Filter_D3D11_Hsb(GRAPH_FILTER_JOB* job, int hueType, float hue, float saturation, float brightness,
                     int premultiplied) {
  return RunColorPass(job, Filter_HsbPass(hueType == 1 ? 1 : 0, hue, saturation, brightness, premultiplied));
}

int Filter_D3D11_Invert(GRAPH_FILTER_JOB* job, int premultiplied) {
  return Filter_D3D11_RunColorPass(job, 23 + premultiplied, nullptr, 0, 0, -1);
}

int Filter_D3D11_Level(GRAPH_FILTER_JOB* job, float minimum, float maximum, float, float outMinimum, float outMaximum,
                       int premultiplied) {
  return RunColorPass(job, Filter_LevelPass(minimum, maximum, outMinimum, outMaximum, premultiplied));
}

int Filter_D3D11_TwoColor(GRAPH_FILTER_JOB* job, float threshold, const float* dark, const float* bright,
                          int premultiplied) {
  return RunColorPass(job, Filter_TwoColorPass(threshold, dark, bright, premultiplied));
}

int Filter_D3D11_GradientMap(GRAPH_FILTER_JOB* job, int mapGraph, int reverse, int premultiplied) {
  FILTER_COLOR_PASS pass;
  if (!Filter_GradientMapPass(mapGraph, reverse, premultiplied, &pass)) return -1;
  return RunColorPass(job, pass);
}

int Filter_D3D11_Replacement(GRAPH_FILTER_JOB* job, DWORD target, DWORD replacement, int premultiplied) {
  return RunColorPass(job, Filter_ReplacementPass(target, replacement, premultiplied));
}

int Filter_D3D11_PremultiplyAlpha(GRAPH_FILTER_JOB* job) {
  return Filter_D3D11_RunColorPass(job, 37, nullptr, 0, 0, -1);
}

int Filter_D3D11_InterpolateAlpha(GRAPH_FILTER_JOB* job) {
  return Filter_D3D11_RunColorPass(job, 38, nullptr, 0, 0, -1);
}

// Entry 39 + (UV graph given) + 2 x (packed).  With a UV graph, c0 as on
// Direct3D 9 and c1, c2 the sizes and the rectangle's corner for the
// shader's integer sampling rule; without one (the luma-only shaders) c0 =
// (0, 0, half the source's used texture width, 0) for the packed form, and
// nothing for the plain one.
int Filter_D3D11_YuvToRgb(GRAPH_FILTER_JOB* job, int uvGraph) {
  const bool packed = job->FilterType == FILTER_Y2UV2_TO_RGB_RRA || job->FilterType == FILTER_Y2UV1_TO_RGB_RRA;
  int sw = 0, sh = 0, stw = 1, sth = 1, uw = 0, uh = 0, utw = 1, uth = 1;
  // The caller's source graph: a pass may read a work copy of it.
  if (!job->SourceGraph) return -1;
  sw = job->SourceGraph->Width, sh = job->SourceGraph->Height;
  if (uvGraph >= 0 && GetGraphHandleSize(uvGraph, &uw, &uh) != 0) return -1;
  if (packed && (job->SrcX1 != 0 || job->SrcY1 != 0 || job->SrcX2 != sw / 2 || job->SrcY2 != sh)) return -1;
  GetGraphTextureSize(job->SourceHandle, &stw, &sth);
  const float su = float(sw) / float(stw);
  // Movie frames (limited range) have their own pair of entries.
  const int entry = job->VideoRange && uvGraph >= 0 ? FILTER_ENTRY_VIDEO_RANGE_YUV + (packed ? 1 : 0)
                                                    : 39 + (uvGraph >= 0 ? 1 : 0) + 2 * (packed ? 1 : 0);
  if (uvGraph < 0) {
    const float c[4] = {0.0f, 0.0f, 0.5f * su, 0.0f};
    return Filter_D3D11_RunColorPass(job, entry, c, packed ? 4 : 0, 0, -1);
  }
  GetGraphTextureSize(uvGraph, &utw, &uth);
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
  return Filter_D3D11_RunColorPass(job, entry, c, 12, 0, uvGraph);
}

int Filter_D3D11_FloatColorScale(GRAPH_FILTER_JOB* job, const float* first, const float* second) {
  float c[8];
  for (int i = 0; i < 4; ++i) c[i] = first[i], c[4 + i] = second[i];
  return Filter_D3D11_RunColorPass(job, 49, c, 8, 0, -1);
}

}  // namespace ViRer
