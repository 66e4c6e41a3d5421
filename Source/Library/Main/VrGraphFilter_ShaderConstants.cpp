// The constants of the filter shaders that both back ends send alike: the
// per-pixel filters' float4 registers c0, c1, c2, the taps of the
// neighbourhood filters and the resizes' caller vertices.
#include <cstring>

#include "Source/Library/Main/VrGraphFilter_Internal.h"
#include "Source/Library/Main/VrGraphics.h"

namespace ViRer {

namespace {

// The three weights add up to 1, so a grey pixel's weighted sum is its own value. The fourth place
// pads the set to one float4 register.
constexpr float kLuminance[4] = {0.299f, 0.587f, 0.114f, 0.0f};

// A packed 0xAARRGGBB colour as (R, G, B, A) / 255.
void UnitColor(DWORD color, float* out) {
  // The shifts take red from bits 16 to 23 and alpha from the top byte, which needs no mask
  // because DWORD is unsigned. 0xFF804000 becomes about (0.502, 0.251, 0, 1).
  out[0] = float((color >> 16) & 0xff) / 255.0f;
  out[1] = float((color >> 8) & 0xff) / 255.0f;
  out[2] = float(color & 0xff) / 255.0f;
  out[3] = float(color >> 24) / 255.0f;
}

// Starts a pass from all zeros, so a builder sets only what differs from that. Count is in floats,
// four to a register: 8 sends c0 and c1, 12 sends c2 as well. SecondGraph starts at -1, and only
// the level and gradient map passes replace it.
FILTER_COLOR_PASS Pass(int entry, int count) {
  FILTER_COLOR_PASS pass{};
  pass.Entry = entry;
  pass.Count = count;
  pass.SecondGraph = -1;
  return pass;
}

}  // namespace

// c1 holds the red, green and blue offsets that cb and cr add in the YCbCr to RGB conversion,
// worked out once here. With cb 0 and cr 0.1 they are about 0.140, -0.071 and 0; with both zero
// the result stays grey.
FILTER_COLOR_PASS Filter_MonoPass(float cb, float cr) {
  FILTER_COLOR_PASS pass = Pass(22, 8);
  const float c[8] = {kLuminance[0], kLuminance[1], kLuminance[2], 0.0f, 1.402f * cr, -0.34414f * cb - 0.71414f * cr,
                      1.772f * cb,   0.0f};
  std::memcpy(pass.Constants, c, sizeof(c));
  return pass;
}

// The entry is a sum of switches over 3 to 10: compare 5 with fill and premultiplied gives 3 + 1 +
// 2 + 4 = 10. premultiplied is added as it stands, so it must be 0 or 1, or another variant's
// entry is chosen.
FILTER_COLOR_PASS Filter_BrightClipPass(int compare, float clip, int fill, const float* fillColor, int premultiplied) {
  const bool filled = fill != 0 && fillColor;
  FILTER_COLOR_PASS pass =
      Pass(3 + premultiplied + 2 * (fill != 0 ? 1 : 0) + 4 * (compare == 5 ? 1 : 0), filled ? 12 : 8);
  const float c[8] = {clip, clip, clip, clip, kLuminance[0], kLuminance[1], kLuminance[2], 0.0f};
  std::memcpy(pass.Constants, c, sizeof(c));
  if (filled) std::memcpy(pass.Constants + 8, fillColor, 4 * sizeof(float));
  return pass;
}

void Filter_KeepDestinationUnderDiscards(const GRAPH_FILTER_JOB* job) {
  // Clipped pixels without fill keep the destination's: a work texture
  // standing in for the destination starts as a copy of it.
  const int destination = job->DestGraph ? job->DestGraph->Header.Handle : DRAW_TARGET_BACK;
  // When the job draws straight into the destination, the old pixels are already there and no copy
  // is needed.
  if (job->DestHandle == destination) return;
  // The size comes from the source rectangle, and the copy lands at the same DestX and DestY in
  // the work texture, so coordinates agree in both.
  const int w = job->SrcX2 - job->SrcX1, h = job->SrcY2 - job->SrcY1;
  CopyDrawTargetRectToGraph(destination, 0, 0, job->DestX, job->DestY, job->DestX + w, job->DestY + h, job->DestX,
                            job->DestY, job->DestHandle);
}

// The first constant is the lower bound, the second the reciprocal of the range, both on a 0 to 1
// scale. Bounds of 51 and 204 give 0.2 and 1.667, which stretch 0.2..0.8 to 0..1. upper must
// differ from lower.
FILTER_COLOR_PASS Filter_BrightnessScalePass(int lower, int upper, int premultiplied) {
  FILTER_COLOR_PASS pass = Pass(11 + premultiplied, 4);
  pass.Constants[0] = float(lower) / 255.0f;
  pass.Constants[1] = 255.0f / float(upper - lower);
  return pass;
}

// Each variant owns two neighbouring entries, plain and premultiplied. Only a positive saturation
// is multiplied by 5: 0.4 is sent as 2.0, while -0.4 goes out unchanged.
FILTER_COLOR_PASS Filter_HsbPass(int variant, float hue, float saturation, float brightness, int premultiplied) {
  FILTER_COLOR_PASS pass = Pass(16 + premultiplied + 2 * variant, 12);
  const float c[12] = {hue,        saturation > 0.0f ? saturation * 5.0f : saturation,
                       brightness, 0.0f,
                       0.5f,       0.5f,
                       0.5f,       0.5f,
                       1.0f,       1.0f,
                       1.0f,       1.0f};
  std::memcpy(pass.Constants, c, sizeof(c));
  return pass;
}

FILTER_COLOR_PASS Filter_LevelPass(float minimum, float maximum, float outMinimum, float outMaximum,
                                   int premultiplied) {
  FILTER_COLOR_PASS pass = Pass(25 + premultiplied, 8);
  // An empty input range sends -1 for its inverse width (the shader's
  // step at the bound); c1 carries the upper bound itself.
  const float inverse = maximum > minimum ? 1.0f / (maximum - minimum) : -1.0f;
  const float c[8] = {minimum, inverse, outMinimum, outMaximum, maximum, 0.0f, 0.0f, 0.0f};
  std::memcpy(pass.Constants, c, sizeof(c));
  // The handle is read from the table at this moment, so the gamma graph must be entered there
  // before the pass is built.
  pass.SecondGraph = FilterShaderHandleTable[FILTER_HANDLE_LEVEL_GAMMA_GRAPH];
  pass.Bilinear = 1;
  return pass;
}

// threshold is on the 0 to 255 scale and is divided here, while dark and bright must each point to
// four floats that are copied as they are.
FILTER_COLOR_PASS Filter_TwoColorPass(float threshold, const float* dark, const float* bright, int premultiplied) {
  FILTER_COLOR_PASS pass = Pass(29 + premultiplied, 12);
  const float c[4] = {kLuminance[0], kLuminance[1], kLuminance[2], threshold / 255.0f};
  std::memcpy(pass.Constants, c, sizeof(c));
  std::memcpy(pass.Constants + 4, dark, 4 * sizeof(float));
  std::memcpy(pass.Constants + 8, bright, 4 * sizeof(float));
  return pass;
}

bool Filter_GradientMapPass(int mapGraph, int reverse, int premultiplied, FILTER_COLOR_PASS* pass) {
  int mapWidth = 0, mapHeight = 0;
  // The size is fetched before anything is written, so a false return leaves *pass untouched.
  if (GetGraphHandleSize(mapGraph, &mapWidth, &mapHeight) != 0) return false;
  *pass = Pass(31 + premultiplied + 2 * (reverse != 0 ? 1 : 0), 8);
  // c1: the map's width, the shader's palette step.
  const float c[8] = {kLuminance[0], kLuminance[1], kLuminance[2], 0.0f, float(mapWidth), 0.0f, 0.0f, 0.0f};
  std::memcpy(pass->Constants, c, sizeof(c));
  pass->SecondGraph = mapGraph;
  return true;
}

FILTER_COLOR_PASS Filter_ReplacementPass(DWORD target, DWORD replacement, int premultiplied) {
  FILTER_COLOR_PASS pass = Pass(35 + premultiplied, 8);
  // c0 is the colour to look for and c1 the one to put in its place; swapping the two calls would
  // reverse the replacement.
  UnitColor(target, pass.Constants);
  UnitColor(replacement, pass.Constants + 4);
  return pass;
}

bool Filter_PassSourceTextureSize(const GRAPH_FILTER_JOB* job, float* tw, float* th) {
  int w = 0, h = 0;
  // Sizes of zero or less are refused because Filter_ResizeVertices divides by the texture size.
  // The outputs are written only on success.
  if (GetGraphTextureSize(job->SourceHandle, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  *tw = float(w), *th = float(h);
  return true;
}

// Gives 0, 1.5, 3.5, 5.5 and so on. Offset i lies midway between texels 2i-1 and 2i, the same pair
// that BlurSpan in the software blur averages under weight i.
float Filter_GaussOffset(int i) { return i == 0 ? 0.0f : float(2 * i) - 0.5f; }

int Filter_DownScaleTaps(int divisor, float* taps) {
  if (divisor == 2) {
    taps[0] = taps[1] = 0.0f;
    return 1;
  }
  // Divisor 4 makes 2 by 2 taps at -1 and 1; a larger one makes 4 by 4 at -3, -1, 1 and 3. taps
  // must therefore have room for 32 floats.
  const int half = divisor == 4 ? 1 : 2;
  int count = 0;
  for (int oy = -half; oy < half; ++oy)
    for (int ox = -half; ox < half; ++ox, ++count)
      taps[2 * count] = float(2 * ox + 1), taps[2 * count + 1] = float(2 * oy + 1);
  return count;
}

// Eight (x, y) pairs, in texels: the two left columns of a 4 by 4 grid.
const float kFilterBicubicOffsets[16] = {-1.5f, -1.5f, -1.5f, -0.5f, -1.5f, 0.5f, -1.5f, 1.5f,
                                         -0.5f, -1.5f, -0.5f, -0.5f, -0.5f, 0.5f, -0.5f, 1.5f};
// Six pairs: one column of six rows, half a texel left of the centre.
const float kFilterLanczos3Offsets[12] = {-0.5f, -2.5f, -0.5f, -1.5f, -0.5f, -0.5f,
                                          -0.5f, 0.5f,  -0.5f, 1.5f,  -0.5f, 2.5f};

void Filter_ResizeVertices(int width, int height, float shift, float tw, float th, const float* offsets, int pairCount,
                           float* vertices) {
  const float base[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  const float position[4][2] = {{0, 0}, {float(width), 0}, {0, float(height)}, {float(width), float(height)}};
  for (int i = 0; i < 4; ++i) {
    // A vertex is 21 floats, so vertices must hold 84. Texture coordinates start at index 5, which
    // leaves room for at most eight pairs.
    float* v = vertices + 21 * i;
    // Clearing first keeps unused pairs at zero: with the six Lanczos pairs, indices 17 to 20 are
    // never written.
    std::memset(v, 0, 21 * sizeof(float));
    v[0] = position[i][0] + shift, v[1] = position[i][1] + shift, v[3] = 1.0f;
    for (int k = 0; k < pairCount; ++k)
      v[5 + 2 * k] = base[i][0] + offsets[2 * k] / tw, v[6 + 2 * k] = base[i][1] + offsets[2 * k + 1] / th;
  }
}

}  // namespace ViRer
