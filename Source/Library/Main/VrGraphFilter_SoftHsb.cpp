// The lightness, hue and level filters: brightness scale and HSB over one
// integer hue-saturation-lightness model, and the level filter with its
// gamma curve (a table for software, a 256 x 1 graph for the shader path).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Source/Library/Main/VrGraphFilter_Internal.h"
#include "Source/Library/Main/VrHandle.h"

namespace ViRer {

LEVEL_GAMMA_TABLE LevelGammaTable = {-10000000.0f, {}};

namespace {

// The model's view of one pixel.
struct HslPixel {
  int mx, mn, l, s;
  int pure[3];  // R', G', B' of the pixel's hue
  int hue;      // 0..1535
};

HslPixel AnalysePixel(int r, int g, int b) {
  HslPixel p{};
  p.mx = std::max({r, g, b});
  p.mn = std::min({r, g, b});
  p.l = (p.mx + p.mn) >> 1;
  if (p.mx == p.mn) {
    p.pure[0] = 255;
    return p;
  }
  const int d = p.mx - p.mn;
  p.s = p.l <= 128 ? (d << 8) / (p.mn + p.mx) : (d << 8) / (512 - p.mn - p.mx);
  const int hR = ((p.mx - r) << 8) / d, hG = ((p.mx - g) << 8) / d, hB = ((p.mx - b) << 8) / d;
  if (r == p.mx) {
    p.pure[0] = 255;
    if (hB > hG)
      p.pure[1] = hB - hG;
    else
      p.pure[2] = hG - hB;
    p.hue = hB - hG;
  } else if (g == p.mx) {
    p.pure[1] = 255;
    if (hR > hB)
      p.pure[2] = hR - hB;
    else
      p.pure[0] = hB - hR;
    p.hue = hR - hB + 512;
  } else {
    p.pure[2] = 255;
    if (hG > hR)
      p.pure[0] = hG - hR;
    else
      p.pure[1] = hR - hG;
    p.hue = hG - hR + 1024;
  }
  if (p.hue < 0) p.hue += 1536;
  return p;
}

void PureColorOfHue(int h, int* out) {
  const int g = h & 255;
  const int table[6][3] = {{255, g, 0},       {255 - g, 255, 0}, {0, 255, g},
                           {0, 255 - g, 255}, {g, 0, 255},       {255, 0, 255 - g}};
  std::memcpy(out, table[std::clamp(h >> 8, 0, 5)], sizeof(table[0]));
}

// The pure colour desaturated by s (0..256) and re-lit by l (0..255),
// as B, G, R; each value's low 8 bits are stored.
FilterColor ShadeColor(const int* pure, int s, int l, int alpha) {
  int out[3];
  for (int k = 0; k < 3; ++k) {
    const int x = pure[k] + (((128 - pure[k]) * (256 - s)) >> 8);
    out[k] = l <= 128 ? (2 * l * x) >> 8 : x + (((255 - x) * (l - 128) * 2) >> 8);
  }
  return {out[2], out[1], out[0], alpha};
}

void RebuildGammaTable(float gamma) {
  if (std::fabs(LevelGammaTable.Gamma - gamma) <= 0.0001f) return;
  for (int i = 0; i < 256; ++i) LevelGammaTable.Values[i] = LevelGammaValue(i, gamma);
  LevelGammaTable.Gamma = gamma;
}

float GraphGamma() {
  float gamma;
  std::memcpy(&gamma, &FilterShaderHandleTable[FILTER_HANDLE_LEVEL_GAMMA_VALUE], sizeof(gamma));
  return gamma;
}

void SetGraphGamma(float gamma) {
  std::memcpy(&FilterShaderHandleTable[FILTER_HANDLE_LEVEL_GAMMA_VALUE], &gamma, sizeof(gamma));
}

// The shader path's gamma curve graph, made on first use and written again
// when the gamma changed; the old curve stays when no image can be made.
void UpdateLevelGammaGraph(float gamma) {
  int& handle = FilterShaderHandleTable[FILTER_HANDLE_LEVEL_GAMMA_GRAPH];
  if (handle < 0) {
    GRAPH_SETUP_PARAMS setup;
    InitGraphSetupParams(&setup, 32, 0, 0);
    handle = CreateBlankGraph(&setup, 256, 1, 0, 0, 0, 0, nullptr);
    if (handle < 0) return;
    SetHandleUserData(handle, &handle);
    SetGraphGamma(-10000000.0f);
  }
  if (std::fabs(GraphGamma() - gamma) <= 0.0001f) return;
  BASEIMAGE curve{};
  if (MakeXRGB8BaseImage(256, 1, &curve) != 0) return;
  for (int i = 0; i < 256; ++i) std::memset(curve.pixels + 4 * i, LevelGammaValue(i, gamma), 4);
  const RECT whole{0, 0, 256, 1};
  BltBaseImageToGraphImage(&whole, 0, 0, handle, &curve, nullptr, 0, 0, 0, nullptr);
  SetGraphGamma(gamma);
  FreeBaseImage(&curve);
}

}  // namespace

int LevelGammaValue(int i, float gamma) {
  const float v = std::pow(float(i) / 255.0f, 1.0f / gamma) * 255.0f;
  return v > 255.0f ? 255 : int(v);
}

int ApplyBrightnessScaleFilter(GRAPH_FILTER_JOB* job, int minimum, int maximum, int premultiplied) {
  const int lower = std::clamp(minimum, 0, 254);
  const int clampedUpper = std::clamp(maximum, 1, 255);
  const int upper = clampedUpper == lower ? lower + 1 : clampedUpper;
  if (FilterShadersUsable()) return Filter_Dispatch_BrightnessScale(job, lower, upper, premultiplied);
  const int scale = 1044480 / (upper - lower);
  return RunPixelFilter(job, 1, [&](const BYTE* s, BYTE* d) {
    const FilterColor c = ReadFilterColor(s, premultiplied);
    const HslPixel p = AnalysePixel(c.r, c.g, c.b);
    const int lightness = ClampByte(((p.l - lower) * scale) >> 12);
    WriteFilterColor(d, ShadeColor(p.pure, p.s, lightness, c.a), premultiplied);
  });
}

int ApplyHsbFilter(GRAPH_FILTER_JOB* job, int hueType, float hue, float saturation, float brightness,
                   int premultiplied) {
  float f = hue / 360.0f;
  f = hueType == 0 ? std::clamp(f, -0.5f, 0.5f) : std::clamp(f, 0.0f, 1.0f);
  const float sat = std::clamp(saturation / 100.0f, -1.0f, 1.0f);
  // Limited to -1..1 (what the shader saturates), so that x 256 stays
  // within the model's range.
  const float bri = std::clamp(brightness / 100.0f, -1.0f, 1.0f);
  if (FilterShadersUsable()) return Filter_Dispatch_Hsb(job, hueType, f * 6.0f, sat, bri, premultiplied);
  const int h = int(f * 6.0f * 256.0f);
  const int l = int(bri * 256.0f);
  const int m = int((sat > 0.0f ? sat * 5.0f : sat) * 256.0f) + 256;
  const bool lockHue = hueType == 1;
  return RunPixelFilter(job, 1, [&](const BYTE* s, BYTE* d) {
    FilterColor c = ReadFilterColor(s, premultiplied);
    for (int* x : {&c.b, &c.g, &c.r}) *x = l > 0 ? *x + (((255 - *x) * l) >> 8) : (*x * (l + 256)) >> 8;
    const HslPixel p = AnalysePixel(c.r, c.g, c.b);
    int hueOut;
    if (lockHue) {
      hueOut = h >= 1536 ? h - 1536 : h;
    } else {
      hueOut = p.hue + h;
      if (hueOut < 0) hueOut += 1536;
      if (hueOut >= 1536) hueOut -= 1536;
    }
    int pure[3];
    PureColorOfHue(hueOut, pure);
    WriteFilterColor(d, ShadeColor(pure, std::min(256, (m * p.s) >> 8), p.l, c.a), premultiplied);
  });
}

int ApplyLevelFilter(GRAPH_FILTER_JOB* job, float minimum, float maximum, float gamma, float outMinimum,
                     float outMaximum, int premultiplied) {
  const auto unit = [](float v) { return std::clamp(v / 255.0f, 0.0f, 1.0f); };
  const float lowIn = unit(minimum), highIn = unit(maximum), lowOut = unit(outMinimum), highOut = unit(outMaximum);
  gamma = std::max(0.001f, gamma);
  const float lo = std::min(highIn, lowIn), alo = std::min(highOut, lowOut);
  if (FilterShadersUsable()) {
    UpdateLevelGammaGraph(gamma);
    return Filter_Dispatch_Level(job, lo, highIn, gamma, alo, highOut, premultiplied);
  }
  RebuildGammaTable(gamma);
  const int loI = int(lo * 255.0f), range = int(highIn * 255.0f) - loI;
  const int aloI = int(alo * 255.0f), arange = int(highOut * 255.0f) - aloI;
  const int* table = LevelGammaTable.Values;
  // An empty input range is a step at its bound: at or below it the curve's
  // first value, above it its last.
  const auto curve = [&](int c) {
    if (range == 0) return table[c > loI ? 255 : 0];
    const int k = ((c - loI) << 8) / range;
    return k < 0 ? table[0] : k > 255 ? table[255] : table[k];
  };
  const auto level = [&](int c) { return (curve(c) * arange + (aloI << 8)) >> 8; };
  return RunPixelFilter(job, 1, [&](const BYTE* s, BYTE* d) {
    const FilterColor c = ReadFilterColor(s, premultiplied);
    WriteFilterColor(d, {level(c.b), level(c.g), level(c.r), c.a}, premultiplied);
  });
}

}  // namespace ViRer
