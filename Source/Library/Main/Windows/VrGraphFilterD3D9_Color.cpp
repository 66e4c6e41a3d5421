// The per-pixel filters on Direct3D 9: one shader variant each, its
// constants as pixel-shader registers c0, c1, c2 of group 1, one pass with
// nearest sampling (the level filter keeps the filter draw state's
// bilinear one).  Each body answers the draw routine's result.
#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrGraphFilterD3D9.h"

namespace ViRer {

namespace {

// A second texture is bound to shader texture 1 when the pass has one.
int RunColorPass(GRAPH_FILTER_JOB* job, const FILTER_COLOR_PASS& color) {
  if (!color.Bilinear) SetDrawSamplingMode(0);
  FILTER_D3D9_PASS pass{
      color.Entry, color.Constants, color.Count / 4, color.SecondGraph >= 0 ? 1 : 0, color.SecondGraph, 1, nullptr};
  return Filter_D3D9_RunPass(job, pass);
}

int RunPlainPass(GRAPH_FILTER_JOB* job, int entry) {
  SetDrawSamplingMode(0);
  return Filter_D3D9_RunPass(job, FILTER_D3D9_PASS{entry, nullptr, 0, 0, -1, 1, nullptr});
}

}  // namespace

int Filter_D3D9_Mono(GRAPH_FILTER_JOB* job, float cb, float cr) { return RunColorPass(job, Filter_MonoPass(cb, cr)); }

int Filter_D3D9_BrightClip(GRAPH_FILTER_JOB* job, int compare, float clip, int fill, const float* fillColor,
                           int premultiplied) {
  Filter_KeepDestinationUnderDiscards(job);
  return RunColorPass(job, Filter_BrightClipPass(compare, clip, fill, fillColor, premultiplied));
}

int Filter_D3D9_BrightnessScale(GRAPH_FILTER_JOB* job, int lower, int upper, int premultiplied) {
  return RunColorPass(job, Filter_BrightnessScalePass(lower, upper, premultiplied));
}

// Two passes through hue, saturation and brightness bytes, or one with the
// hue locked; both passes get the same constants.
int Filter_D3D9_Hsb(GRAPH_FILTER_JOB* job, int hueType, float hue, float saturation, float brightness,
                    int premultiplied) {
  const int variant = hueType == 1 ? 2 : job->PassIndex == 0 ? 0 : 1;
  return RunColorPass(job, Filter_HsbPass(variant, hue, saturation, brightness, premultiplied));
}

int Filter_D3D9_Invert(GRAPH_FILTER_JOB* job, int premultiplied) { return RunPlainPass(job, 23 + premultiplied); }

int Filter_D3D9_Level(GRAPH_FILTER_JOB* job, float minimum, float maximum, float, float outMinimum, float outMaximum,
                      int premultiplied) {
  return RunColorPass(job, Filter_LevelPass(minimum, maximum, outMinimum, outMaximum, premultiplied));
}

int Filter_D3D9_TwoColor(GRAPH_FILTER_JOB* job, float threshold, const float* dark, const float* bright,
                         int premultiplied) {
  return RunColorPass(job, Filter_TwoColorPass(threshold, dark, bright, premultiplied));
}

int Filter_D3D9_GradientMap(GRAPH_FILTER_JOB* job, int mapGraph, int reverse, int premultiplied) {
  FILTER_COLOR_PASS pass;
  if (!Filter_GradientMapPass(mapGraph, reverse, premultiplied, &pass)) return -1;
  return RunColorPass(job, pass);
}

int Filter_D3D9_Replacement(GRAPH_FILTER_JOB* job, DWORD target, DWORD replacement, int premultiplied) {
  return RunColorPass(job, Filter_ReplacementPass(target, replacement, premultiplied));
}

int Filter_D3D9_PremultiplyAlpha(GRAPH_FILTER_JOB* job) { return RunPlainPass(job, 37); }

int Filter_D3D9_InterpolateAlpha(GRAPH_FILTER_JOB* job) { return RunPlainPass(job, 38); }

// Entry 39 + (UV graph given) + 2 x (packed), and one register, c0: with
// a UV graph its texture coordinate scale from the source's and where the
// right halves (luma, then UV) start; without one (the luma-only shaders)
// only where the luma's right half starts, and nothing for the plain form.
// The UV argument is bound to shader texture 1 either way (-1 unbinds).
int Filter_D3D9_YuvToRgb(GRAPH_FILTER_JOB* job, int uvGraph) {
  const bool packed = job->FilterType == FILTER_Y2UV2_TO_RGB_RRA || job->FilterType == FILTER_Y2UV1_TO_RGB_RRA;
  // The caller's source graph: a pass may read a work copy of it.
  if (!job->SourceGraph) return -1;
  const int sw = job->SourceGraph->Width, sh = job->SourceGraph->Height;
  int uw = 0, uh = 0, stw = 1, sth = 1, utw = 1, uth = 1;
  if (uvGraph >= 0 && GetGraphHandleSize(uvGraph, &uw, &uh) != 0) return -1;
  if (packed && (job->SrcX1 != 0 || job->SrcY1 != 0 || job->SrcX2 != sw / 2 || job->SrcY2 != sh)) return -1;
  GetGraphTextureSize(job->SourceHandle, &stw, &sth);
  const float su = float(sw) / float(stw);
  float c[4] = {0.0f, 0.0f, 0.5f * su, 0.0f};
  if (uvGraph >= 0) {
    GetGraphTextureSize(uvGraph, &utw, &uth);
    const float uu = float(uw) / float(utw);
    c[0] = uu / su, c[1] = (float(uh) / float(uth)) / (float(sh) / float(sth)), c[3] = 0.5f * uu;
  }
  // Movie frames (limited range) have their own pair of entries.
  const int entry = job->VideoRange && uvGraph >= 0 ? FILTER_ENTRY_VIDEO_RANGE_YUV + (packed ? 1 : 0)
                                                    : 39 + (uvGraph >= 0 ? 1 : 0) + 2 * (packed ? 1 : 0);
  SetDrawSamplingMode(0);
  return Filter_D3D9_RunPass(job, FILTER_D3D9_PASS{entry, c, uvGraph >= 0 || packed ? 1 : 0, 1, uvGraph, 1, nullptr});
}

}  // namespace ViRer
