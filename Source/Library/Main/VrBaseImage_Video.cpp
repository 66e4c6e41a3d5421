// YUV to XRGB32 (full-range BT.601, 15 fraction bits) and YUV to planes.
#include "Source/Library/Main/VrBaseImage_Video.h"

#include <algorithm>
#include <cstring>

namespace ViRer {

namespace {

// The three terms of one chroma sample.
struct ChromaTerms {
  int blue, green, red;
};

// Chroma is centred on 128, so u = v = 128 gives three zero terms and a grey pixel. The factors
// are 1.772, 0.344, 0.714 and 1.402 times 32768. Computed once per chroma sample and reused for
// each pixel that shares it.
inline ChromaTerms Terms(int u, int v) {
  u -= 128, v -= 128;
  return {58064 * u, -11272 * u - 23396 * v, 45940 * v};
}

// Clamps before the shift, so only values from 0 to 255 * 32768 are shifted. With y = 50 and v =
// 255 the red term is 45940 * 127 = 5834380, the sum 7472780, and the result 228; with y = 100 the
// sum passes the limit and gives 255.
inline BYTE Channel(int y, int term) {
  const int value = y * 32768 + term;
  return value < 0 ? 0 : value > 255 * 32768 ? 255 : static_cast<BYTE>(value >> 15);
}

// Byte order in memory is blue, green, red, then a filler byte of 255.
inline void Pixel(BYTE* out, int y, const ChromaTerms& t) {
  out[0] = Channel(y, t.blue), out[1] = Channel(y, t.green), out[2] = Channel(y, t.red), out[3] = 255;
}

// The offset is signed and pointer-sized, so a large image does not overflow int and a negative
// pitch steps backwards.
inline BYTE* Row(BASEIMAGE* image, int y) { return image->pixels + static_cast<ptrdiff_t>(y) * image->pitch; }

// Packed layouts: positions of Y0, U, Y1, V in each 4-byte group.
struct PackedOrder {
  int y0, u, y1, v;
};
// Read by position: in kUYVY the group starts with U, so y0 is 1 and u is 0. kYVYU differs from
// kYUY2 only in u and v being swapped.
constexpr PackedOrder kYUY2{0, 1, 2, 3}, kUYVY{1, 0, 3, 2}, kYVYU{0, 3, 2, 1};

// Source rows are width * 2 bytes with no padding, while destination rows follow the image's
// pitch. Each 4-byte group makes two pixels, 8 bytes, with one chroma pair.
int PackedToXRGB32(const BYTE* src, int width, int height, BASEIMAGE* dst, PackedOrder o) {
  for (int y = 0; y < height; ++y) {
    const BYTE* s = src + static_cast<size_t>(y) * width * 2;
    BYTE* d = Row(dst, y);
    for (int x = 0; x < width / 2; ++x, s += 4, d += 8) {
      const ChromaTerms t = Terms(s[o.u], s[o.v]);
      Pixel(d, s[o.y0], t);
      Pixel(d + 4, s[o.y1], t);
    }
  }
  return 0;
}

// Chroma keeps its full vertical resolution: uvPlane receives height rows of width bytes, twice
// what QuarterToPlanes writes, so the caller's buffer must hold width * height bytes there.
int PackedToPlanes(const BYTE* src, int width, int height, BYTE* yPlane, BYTE* uvPlane, PackedOrder o) {
  for (int y = 0; y < height; ++y) {
    const BYTE* s = src + static_cast<size_t>(y) * width * 2;
    BYTE* py = yPlane + static_cast<size_t>(y) * width;
    BYTE* puv = uvPlane + static_cast<size_t>(y) * width;
    for (int x = 0; x < width / 2; ++x, s += 4) {
      py[2 * x] = s[o.y0], py[2 * x + 1] = s[o.y1];
      puv[2 * x] = s[o.u], puv[2 * x + 1] = s[o.v];
    }
  }
  return 0;
}

// 2 x 2 layouts: where the chroma of row pair r, column pair x lies.
struct QuarterChroma {
  const BYTE* u;
  const BYTE* v;
  size_t rowStep;  // per row pair
  int step;        // per column pair
};

QuarterChroma NV12Chroma(const BYTE* src, int width, int height) {
  const BYTE* uv = src + static_cast<size_t>(width) * height;
  return {uv, uv + 1, static_cast<size_t>(width), 2};
}

// V comes first after the luma, then U. For 640 x 480 the luma takes 307200 bytes, V starts at
// 307200 and U at 384000, with rows of 320 bytes.
QuarterChroma YV12Chroma(const BYTE* src, int width, int height) {
  const size_t area = static_cast<size_t>(width) * height;
  return {src + area + area / 4, src + area, static_cast<size_t>(width / 2), 1};
}

// Works on two luma rows at once, because one chroma pair colours a 2 x 2 block: two pixels in d0
// and the two below them in d1.
int QuarterToXRGB32(const BYTE* src, int width, int height, BASEIMAGE* dst, QuarterChroma c) {
  for (int r = 0; r < height / 2; ++r) {
    const BYTE* y0 = src + static_cast<size_t>(2 * r) * width;
    const BYTE* y1 = y0 + width;
    BYTE* d0 = Row(dst, 2 * r);
    BYTE* d1 = Row(dst, 2 * r + 1);
    for (int x = 0; x < width / 2; ++x) {
      const size_t at = c.rowStep * r + static_cast<size_t>(c.step) * x;
      const ChromaTerms t = Terms(c.u[at], c.v[at]);
      Pixel(d0 + 8 * x, y0[2 * x], t), Pixel(d0 + 8 * x + 4, y0[2 * x + 1], t);
      Pixel(d1 + 8 * x, y1[2 * x], t), Pixel(d1 + 8 * x + 4, y1[2 * x + 1], t);
    }
  }
  return 0;
}

// Writes height / 2 chroma rows, each width bytes apart, always with U first whichever order the
// source has. Luma is copied two rows per pass, leaving out an odd last column.
int QuarterToPlanes(const BYTE* src, int width, int height, BYTE* yPlane, BYTE* uvPlane, QuarterChroma c) {
  for (int r = 0; r < height / 2; ++r) {
    for (int half = 0; half < 2; ++half) {
      const size_t row = static_cast<size_t>(2 * r + half) * width;
      std::memcpy(yPlane + row, src + row, static_cast<size_t>(width / 2) * 2);
    }
    BYTE* puv = uvPlane + static_cast<size_t>(r) * width;
    for (int x = 0; x < width / 2; ++x) {
      const size_t at = c.rowStep * r + static_cast<size_t>(c.step) * x;
      puv[2 * x] = c.u[at], puv[2 * x + 1] = c.v[at];
    }
  }
  return 0;
}

// The 2 x 2 path: each block shares one chroma pair, through the tables.
inline BYTE TableChannel(int value) {
  value >>= 14;
  return BYTE(value < 0 ? 0 : value > 255 ? 255 : value);
}

void ConvertQuarterChroma(const YUV_PLANES& s, BASEIMAGE* image, int width, int height) {
  for (int r = 0; r < height / 2; ++r) {
    const BYTE* uv = s.UVPlane + size_t(r) * s.UVPitch;
    for (int half = 0; half < 2; ++half) {
      const int y = 2 * r + half;
      const BYTE* luma = s.YPlane + size_t(y) * s.YPitch;
      BYTE* out = image->pixels + size_t(y) * image->pitch;
      for (int x = 0; x < width; ++x, out += 4) {
        // Rounds x down to the U byte of its pair: x = 5 reads bytes 4 and 5. This also works when
        // the width was cut to an odd number by a narrower image.
        const int u = uv[(x / 2) * 2], v = uv[(x / 2) * 2 + 1];
        // Table 4 is indexed by luma, 3 and 1 by U for blue and green, 2 and 0 by V for green and
        // red.
        const int l = YUV_TABLES[4][luma[x]];
        out[0] = TableChannel(l + YUV_TABLES[3][u]);
        out[1] = TableChannel(l + YUV_TABLES[1][u] + YUV_TABLES[2][v]);
        out[2] = TableChannel(l + YUV_TABLES[0][v]);
        out[3] = 255;
      }
    }
  }
}

inline BYTE FloatChannel(float value) {
  const int i = int(value);
  return BYTE(i < 0 ? 0 : i > 255 ? 255 : i);
}

// Any other chroma size: the chroma sample at (x / 2, y / 2), the formula in
// single precision.
void ConvertPerPixel(const YUV_PLANES& s, BASEIMAGE* image, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const BYTE* luma = s.YPlane + size_t(y) * s.YPitch;
    const int cy = std::min(y / 2, s.UVHeight - 1);
    const BYTE* uv = s.UVPlane + size_t(cy) * s.UVPitch;
    BYTE* out = image->pixels + size_t(y) * image->pitch;
    for (int x = 0; x < width; ++x, out += 4) {
      // Keeps the last pixels inside the chroma row when it was rounded down: 5 luma columns over
      // 2 chroma pairs give x / 2 = 2 for the last, which is held at 1.
      const int cx = std::min(x / 2, s.UVWidth - 1);
      const float l = 1.164f * float(luma[x] - 16);
      const float u = float(uv[2 * cx] - 128), v = float(uv[2 * cx + 1] - 128);
      out[2] = FloatChannel(l + 1.596f * v);
      out[1] = FloatChannel(l - 0.391f * u - 0.813f * v);
      out[0] = FloatChannel(l + 2.018f * u);
      out[3] = 255;
    }
  }
}

// Into the part of the image the frame covers.
}  // namespace

// One chroma pair serves four pixels in a row, and each row has its own width / 2 chroma bytes. At
// width 8, pixel 6 is g = 1, i = 2: luma s[6], chroma c[2] and c[3], output at byte 24.
int YuvNV11ToXRGB32(const BYTE* source, int width, int height, BASEIMAGE* destination) {
  const BYTE* uv = source + static_cast<size_t>(width) * height;
  for (int y = 0; y < height; ++y) {
    const BYTE* s = source + static_cast<size_t>(y) * width;
    const BYTE* c = uv + static_cast<size_t>(y) * (width / 2);
    BYTE* d = Row(destination, y);
    for (int g = 0; g < width / 4; ++g) {
      const ChromaTerms t = Terms(c[2 * g], c[2 * g + 1]);
      for (int i = 0; i < 4; ++i) Pixel(d + 16 * g + 4 * i, s[4 * g + i], t);
    }
  }
  return 0;
}

// Source chroma is already interleaved, so both planes are plain copies. At width 10 each row
// copies 8 luma and 4 chroma bytes, yet rows stay 10 and 5 bytes apart.
int YuvNV11ToPlanes(const BYTE* source, int width, int height, BYTE* yPlane, BYTE* uvPlane) {
  const BYTE* uv = source + static_cast<size_t>(width) * height;
  for (int y = 0; y < height; ++y) {
    const size_t row = static_cast<size_t>(y) * width, chromaRow = static_cast<size_t>(y) * (width / 2);
    std::memcpy(yPlane + row, source + row, static_cast<size_t>(width / 4) * 4);
    std::memcpy(uvPlane + chromaRow, uv + chromaRow, static_cast<size_t>(width / 4) * 2);
  }
  return 0;
}

int YuvNV12ToXRGB32(const BYTE* s, int w, int h, BASEIMAGE* d) {
  return QuarterToXRGB32(s, w, h, d, NV12Chroma(s, w, h));
}
int YuvYV12ToXRGB32(const BYTE* s, int w, int h, BASEIMAGE* d) {
  return QuarterToXRGB32(s, w, h, d, YV12Chroma(s, w, h));
}
int YuvYUY2ToXRGB32(const BYTE* s, int w, int h, BASEIMAGE* d) { return PackedToXRGB32(s, w, h, d, kYUY2); }
int YuvUYVYToXRGB32(const BYTE* s, int w, int h, BASEIMAGE* d) { return PackedToXRGB32(s, w, h, d, kUYVY); }
int YuvYVYUToXRGB32(const BYTE* s, int w, int h, BASEIMAGE* d) { return PackedToXRGB32(s, w, h, d, kYVYU); }

int YuvNV12ToPlanes(const BYTE* s, int w, int h, BYTE* y, BYTE* uv) {
  return QuarterToPlanes(s, w, h, y, uv, NV12Chroma(s, w, h));
}
int YuvYV12ToPlanes(const BYTE* s, int w, int h, BYTE* y, BYTE* uv) {
  return QuarterToPlanes(s, w, h, y, uv, YV12Chroma(s, w, h));
}
int YuvYUY2ToPlanes(const BYTE* s, int w, int h, BYTE* y, BYTE* uv) { return PackedToPlanes(s, w, h, y, uv, kYUY2); }
int YuvUYVYToPlanes(const BYTE* s, int w, int h, BYTE* y, BYTE* uv) { return PackedToPlanes(s, w, h, y, uv, kUYVY); }
int YuvYVYUToPlanes(const BYTE* s, int w, int h, BYTE* y, BYTE* uv) { return PackedToPlanes(s, w, h, y, uv, kYVYU); }

int YuvPlanesToXRGB32(const YUV_PLANES* planes, BASEIMAGE* image) {
  const YUV_PLANES& s = *planes;
  const int width = std::min(s.YWidth, image->width), height = std::min(s.YHeight, image->height);
  // Needed before ConvertPerPixel, whose clamp to UVWidth - 1 and UVHeight - 1 would give index -1
  // without chroma.
  if (s.UVWidth <= 0 || s.UVHeight <= 0) return -1;
  // Multiplying rather than halving keeps odd sizes out of the table path: 5 luma columns with 2
  // chroma pairs compare 4 to 5 and go per pixel.
  if (s.UVWidth * 2 == s.YWidth && s.UVHeight * 2 == s.YHeight) {
    ConvertQuarterChroma(s, image, width, height);
  } else {
    ConvertPerPixel(s, image, width, height);
  }
  return 0;
}

}  // namespace ViRer
