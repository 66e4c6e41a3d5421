// The per-pixel colour filters: mono, bright clip, invert, two colour,
// gradient map, replacement and the two alpha conversions.  Each clamps its
// arguments, then takes the shader path when it is usable, else computes in
// software on 8-bit channels.
#include <algorithm>
#include <cstring>

#include "Source/Library/Main/VrGraphFilter_Internal.h"

namespace ViRer {

namespace {

// The software versions prepare everything that is the same for every pixel first, as fixed-point
// offsets, limits or ready-made four-byte colours, and hand RunPixelFilter a lambda that reads
// source pixel s and writes destination pixel d. Pixels lie in memory as blue, green, red, alpha.
// Brightness from FilterBrightness carries 12 fraction bits, so limits compared with it are scaled
// by 4096. Where a filter takes premultiplied, ReadFilterColor and WriteFilterColor convert around
// the arithmetic, and colours prepared in advance are converted once beforehand.
constexpr int kCompareLess = 2, kCompareGreater = 5;

// Goes through memcpy because a BYTE pointer promises no DWORD alignment.
DWORD PixelWord(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, 4);
  return v;
}

void CopyPixel(const BYTE* s, BYTE* d) { std::memcpy(d, s, 4); }

}  // namespace

int ApplyMonoFilter(GRAPH_FILTER_JOB* job, float cbIn, float crIn) {
  // An argument of -100..100 maps to -0.5..0.5; anything beyond stops at those ends.
  const float cb = std::clamp(cbIn / 200.0f, -0.5f, 0.5f), cr = std::clamp(crIn / 200.0f, -0.5f, 0.5f);
  if (FilterShadersUsable()) return Filter_Dispatch_Mono(job, cb, cr);
  // The offsets share the 12 fraction bits of the brightness, so one shift after the sum finishes
  // a channel. With cr = 0.5 the red offset is about 178.8 x 4096: a grey of 100 reaches 278 and
  // ClampByte has to limit it.
  const int rOff = int(cr * 1.402f * 255.0f * 4096.0f);
  const int gOff = int((-0.34414f * cb - 0.71414f * cr) * 255.0f * 4096.0f);
  const int bOff = int(cb * 1.772f * 255.0f * 4096.0f);
  return RunPixelFilter(job, 1, [&](const BYTE* s, BYTE* d) {
    const int y = FilterBrightness(s[2], s[1], s[0]);
    d[0] = BYTE(ClampByte((y + bOff) >> 12));
    d[1] = BYTE(ClampByte((y + gOff) >> 12));
    d[2] = BYTE(ClampByte((y + rOff) >> 12));
    d[3] = s[3];
  });
}

int ApplyBrightClipFilter(GRAPH_FILTER_JOB* job, int compare, float threshold, int fill, const float* fillColor,
                          int premultiplied) {
  if (compare != kCompareLess && compare != kCompareGreater) return -1;
  // Only fill 1 insists on a colour; another nonzero fill without one writes four zero bytes in
  // software.
  if (fill == 1 && !fillColor) return -1;
  const float t = std::clamp(threshold / 255.0f, 0.0f, 1.0f);
  if (FilterShadersUsable()) return Filter_Dispatch_BrightClip(job, compare, t, fill, fillColor, premultiplied);
  const int limit = int(t * 255.0f * 4096.0f);
  BYTE fillBytes[4] = {};
  if (fill != 0 && fillColor) FilterColorBytes(fillColor, premultiplied, fillBytes);
  const bool greater = compare == kCompareGreater;
  return RunPixelFilter(job, 0, [&](const BYTE* s, BYTE* d) {
    const FilterColor c = ReadFilterColor(s, premultiplied);
    const int y = FilterBrightness(c.r, c.g, c.b);
    // Both comparisons are strict, so a pixel exactly at the limit is kept in either mode.
    const bool clipped = greater ? y > limit : y < limit;
    // A kept pixel is copied raw, which spares it the rounding of a premultiply round trip. A
    // clipped pixel with fill 0 leaves d unwritten, so the destination shows whatever it held
    // before.
    if (!clipped)
      CopyPixel(s, d);
    else if (fill != 0)
      CopyPixel(fillBytes, d);
  });
}

int ApplyInvertFilter(GRAPH_FILTER_JOB* job, int premultiplied) {
  if (FilterShadersUsable()) return Filter_Dispatch_Invert(job, premultiplied);
  return RunPixelFilter(job, 1, [&](const BYTE* s, BYTE* d) {
    const FilterColor c = ReadFilterColor(s, premultiplied);
    // Only the colour is inverted, 200 becoming 55; alpha passes through.
    WriteFilterColor(d, {255 - c.b, 255 - c.g, 255 - c.r, c.a}, premultiplied);
  });
}

int ApplyTwoColorFilter(GRAPH_FILTER_JOB* job, float threshold, const float* dark, const float* bright,
                        int premultiplied) {
  // The threshold is the caller's int: limited so that x 4096 stays an int.
  threshold = std::clamp(threshold, -1.0f, 256.0f);
  if (FilterShadersUsable()) return Filter_Dispatch_TwoColor(job, threshold, dark, bright, premultiplied);
  // The clamped ends give uniform results: -1 lies below every brightness, so all pixels turn
  // bright, and 256 lies above every brightness, so all turn dark.
  const int limit = int(threshold * 4096.0f);
  BYTE darkBytes[4], brightBytes[4];
  FilterColorBytes(dark, premultiplied, darkBytes);
  FilterColorBytes(bright, premultiplied, brightBytes);
  return RunPixelFilter(job, 1, [&](const BYTE* s, BYTE* d) {
    const FilterColor c = ReadFilterColor(s, premultiplied);
    CopyPixel(FilterBrightness(c.r, c.g, c.b) < limit ? darkBytes : brightBytes, d);
  });
}

int ApplyGradientMapFilter(GRAPH_FILTER_JOB* job, int mapGraph, int reverse, int premultiplied) {
  if (FilterShadersUsable()) return Filter_Dispatch_GradientMap(job, mapGraph, reverse, premultiplied);
  int mapWidth = 0, mapHeight = 0;
  if (GetGraphHandleSize(mapGraph, &mapWidth, &mapHeight) != 0) return -1;
  BASEIMAGE map{};
  if (ReadGraphRegionToBaseImage(mapGraph, &map, nullptr) != 0) return -1;
  BYTE palette[256][4];
  for (int i = 0; i < 256; ++i) {
    BYTE* entry = palette[reverse ? 255 - i : i];
    // Samples the map's top row at 256 evenly spaced columns, and the index stays below mapWidth:
    // with a width of 64, i = 255 reads column 63; with 1024, every fourth column is read.
    CopyPixel(map.pixels + 4 * ((i * mapWidth) >> 8), entry);
    // Converted in place once per entry, so the pixel loop only copies bytes.
    if (premultiplied) WriteFilterColor(entry, ReadFilterColor(entry, 0), 1);
  }
  // The palette holds its own copies, so the map can go before the pixels are run.
  FreeBaseImage(&map);
  return RunPixelFilter(job, 1, [&](const BYTE* s, BYTE* d) {
    const FilterColor c = ReadFilterColor(s, premultiplied);
    // Dropping the 12 fraction bits leaves the 0..255 palette index.
    CopyPixel(palette[FilterBrightness(c.r, c.g, c.b) >> 12], d);
  });
}

int ApplyReplacementFilter(GRAPH_FILTER_JOB* job, DWORD target, DWORD replacement, int premultiplied) {
  if (FilterShadersUsable()) return Filter_Dispatch_Replacement(job, target, replacement, premultiplied);
  const auto channel = [](DWORD v, int shift) { return int((v >> shift) & 0xff); };
  // Both colours are packed with blue in the low byte and alpha in the top one: 0xff0000ff is
  // opaque blue.
  const FilterColor wanted{channel(target, 0), channel(target, 8), channel(target, 16), channel(target, 24)};
  BYTE written[4];
  WriteFilterColor(
      written, {channel(replacement, 0), channel(replacement, 8), channel(replacement, 16), channel(replacement, 24)},
      premultiplied);
  return RunPixelFilter(job, 1, [&](const BYTE* s, BYTE* d) {
    bool match;
    if (!premultiplied) {
      // Alpha takes part in the match, so the same colour at another alpha is left alone.
      match = PixelWord(s) == target;
    } else {
      // The stored bytes are scaled by alpha here, so they are converted back before being
      // compared with the straight target.
      const FilterColor c = ReadFilterColor(s, 1);
      match = c.b == wanted.b && c.g == wanted.g && c.r == wanted.r && c.a == wanted.a;
    }
    CopyPixel(match ? written : s, d);
  });
}

int ApplyPremultiplyAlphaFilter(GRAPH_FILTER_JOB* job) {
  if (FilterShadersUsable()) return Filter_Dispatch_PremultiplyAlpha(job);
  return RunPixelFilter(job, 1, [](const BYTE* s, BYTE* d) {
    const int a = s[3];
    // The shift divides by 256: 200 at alpha 128 becomes 100, and 255 at alpha 255 becomes 254.
    for (int k = 0; k < 3; ++k) d[k] = BYTE((s[k] * a) >> 8);
    d[3] = BYTE(a);
  });
}

int ApplyInterpolateAlphaFilter(GRAPH_FILTER_JOB* job) {
  if (FilterShadersUsable()) return Filter_Dispatch_InterpolateAlpha(job);
  return RunPixelFilter(job, 1, [](const BYTE* s, BYTE* d) {
    const int a = s[3];
    // Zero alpha would divide by zero and gives black instead. The cap catches a channel larger
    // than its alpha: 200 at alpha 100 works out at 510 and is stored as 255.
    for (int k = 0; k < 3; ++k) d[k] = BYTE(a == 0 ? 0 : std::min(255, s[k] * 255 / a));
    d[3] = BYTE(a);
  });
}

}  // namespace ViRer
