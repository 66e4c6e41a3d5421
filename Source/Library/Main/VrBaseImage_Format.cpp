// Colour formats, image makers and single-pixel access.
#include <climits>
#include <cstring>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrMemImg.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

// Describes pixel layouts, allocates images for them and converts single pixels between stored
// bits and 0..255 components. An image maker sets the format first, because AllocateImage derives
// pitch and buffer size from it. GetBaseImagePixel and SetBaseImagePixel first turn a compressed
// image into ARGB8 in place, then convert through masks, the palette or float channels. The state
// here decides whether MakeScreenColor and SplitScreenColor use fixed ARGB or a layout from
// MemImg_GetColorData, so a screen code must be split under the same state it was made with.
BASEIMAGE_SCREEN_STATE g_BaseImageScreen = {1, 32};

namespace {

constexpr const char* kSourceFile = "VrBaseImage_Format.cpp";

// Finds the lowest run of set bits: 0x7E0 gives shift 5 and width 6. Bits above a gap are not
// counted, so channel masks must be contiguous.
void MaskToShiftWidth(DWORD mask, BYTE* shift, BYTE* width) {
  *shift = 0;
  *width = 0;
  // Without this exit the loop below would never meet a set bit and never end.
  if (mask == 0) return;
  while (!(mask & 1)) {
    mask >>= 1;
    ++*shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++*width;
  }
}

// Shifting a 32-bit value by 32 is undefined in C++, hence the separate case for full width.
DWORD LowBits(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

// Widths, shifts and masks of a 32-bit layout with 8-bit channels.
void SetMasks(COLOR_FORMAT* f, int bytes, DWORD r, DWORD g, DWORD b, DWORD a, DWORD unused) {
  // Works for other pixel sizes and channel widths too, as the widths come from the masks. The
  // palette entries, unusedShift and unusedWidth are left as they were; a caller that needs them
  // sets them afterwards.
  f->kind = 0;
  f->channelCount = 0;
  f->channelBits = 0;
  f->isFloat = 0;
  f->bytesPerPixel = static_cast<BYTE>(bytes);
  f->bitDepth = static_cast<BYTE>(bytes * 8);
  f->redMask = r;
  f->greenMask = g;
  f->blueMask = b;
  f->alphaMask = a;
  f->unusedMask = unused;
  MaskToShiftWidth(r, &f->redShift, &f->redWidth);
  MaskToShiftWidth(g, &f->greenShift, &f->greenWidth);
  MaskToShiftWidth(b, &f->blueShift, &f->blueWidth);
  MaskToShiftWidth(a, &f->alphaShift, &f->alphaWidth);
  f->highestPaletteIndex = 0;
}

void SetUnusedRun(COLOR_FORMAT* f) { MaskToShiftWidth(f->unusedMask, &f->unusedShift, &f->unusedWidth); }

void SetPal8(COLOR_FORMAT* f, int alpha) {
  // The masks describe a four-byte palette entry (blue, green, red, alpha), not the one-byte index
  // stored in the pixel. Code handling pixels must therefore test bytesPerPixel before using them.
  SetMasks(f, 1, 0xFF0000, 0xFF00, 0xFF, alpha ? 0xFF000000u : 0, alpha ? 0 : 0xFF000000u);
  // Must follow SetMasks, which resets this field to 0.
  f->highestPaletteIndex = 255;
}

// 64-bit pitch of a row of width pixels, rounded up to 4 bytes.
LONGLONG RowPitch(int width, int bytesPerPixel) { return (static_cast<LONGLONG>(width) * bytesPerPixel + 3) / 4 * 4; }

// Expects image->format to be filled in. The old pixels pointer is overwritten without being
// freed, so an image that still owns a buffer must be released first. On failure pixels is null
// and the result is -1.
int AllocateImage(int width, int height, BASEIMAGE* image) {
  image->width = width;
  image->height = height;
  image->mipCount = 0;
  image->cubeFaceCount = 0;
  image->pixels = nullptr;
  // Computed in 64 bits so that a huge width is caught instead of wrapping. Five pixels of 3 bytes
  // take 15 bytes and get a pitch of 16.
  const LONGLONG pitch = RowPitch(width, image->format.bytesPerPixel);
  image->pitch = pitch > INT_MAX ? 0 : static_cast<int>(pitch);
  if (width < 0 || height < 0 || pitch > INT_MAX) return -1;
  const LONGLONG bytes = pitch * height;
  image->pixels = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(bytes), kSourceFile, __LINE__));
  return image->pixels ? 0 : -1;
}

// Assembles the value byte by byte, lowest first, so p needs no alignment and a 3-byte pixel at
// the end of a buffer is not read past.
DWORD ReadPixelValue(const BYTE* p, int bytes) {
  switch (bytes) {
    case 1: return p[0];
    case 2: return p[0] | (p[1] << 8);
    case 3: return p[0] | (p[1] << 8) | (p[2] << 16);
    case 4: return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
    default: return 0;
  }
}

void WritePixelValue(BYTE* p, int bytes, DWORD v) {
  for (int i = 0; i < bytes && i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// A component 0..255 cut to the channel's width (kept whole and moved up
// for channels wider than 8 bits) at the channel's place.
DWORD PlaceChannel(int c, int width, int shift) {
  // Only the low 8 bits of c count, so 256 acts as 0. For a 5-bit channel at shift 11, 200 becomes
  // 25 and then 0xC800.
  if (width <= 0) return 0;
  const DWORD v = static_cast<DWORD>(c & 0xFF);
  return (width <= 8 ? v >> (8 - width) : v << (width - 8)) << shift;
}

// Stretches the channel's full range to 0..255, so a 5-bit 31 gives 255 and 16 gives 131. The
// width test avoids dividing by zero.
int ScaleTo8(DWORD value, int width) { return width == 0 ? 0 : static_cast<int>(value * 255u / LowBits(width)); }

// The unsigned casts let one comparison reject both ends: -1 becomes a huge number and fails like
// any x past the width.
int PixelInside(const BASEIMAGE* image, int x, int y) {
  return static_cast<unsigned>(x) < static_cast<unsigned>(image->width) &&
         static_cast<unsigned>(y) < static_cast<unsigned>(image->height);
}

}  // namespace

int MakeColorFormat(COLOR_FORMAT* format, int bitDepth, DWORD redMask, DWORD greenMask, DWORD blueMask, DWORD alphaMask,
                    int channelCount, int channelBits, int isFloat) {
  std::memset(format, 0, sizeof(*format));
  // Channel formats ignore the bit depth and masks, which stay 0 from the memset. Four channels of
  // 32 bits give 16 bytes per pixel.
  if (channelCount != 0 && channelBits != 0) {
    format->channelCount = static_cast<BYTE>(channelCount);
    format->channelBits = static_cast<BYTE>(channelBits);
    format->isFloat = static_cast<BYTE>(isFloat);
    format->bytesPerPixel = static_cast<BYTE>(channelCount * channelBits / 8);
    return 0;
  }
  SetMasks(format, bitDepth / 8, redMask, greenMask, blueMask, alphaMask,
           LowBits(bitDepth) & ~(redMask | greenMask | blueMask | alphaMask));
  format->bitDepth = static_cast<BYTE>(bitDepth);
  SetUnusedRun(format);
  return 0;
}

// A preset layout; withRun also sets unusedShift and unusedWidth.
static int ApplyPreset(COLOR_FORMAT* f, int bytes, DWORD r, DWORD g, DWORD b, DWORD a, DWORD unused, bool withRun) {
  SetMasks(f, bytes, r, g, b, a, unused);
  // Without the run, unusedShift and unusedWidth keep what the struct held before, so two formats
  // from one preset may differ in those fields.
  if (withRun) SetUnusedRun(f);
  return 0;
}

int MakeARGB8ColorFormat(COLOR_FORMAT* f) { return ApplyPreset(f, 4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0, true); }
int MakeABGR8ColorFormat(COLOR_FORMAT* f) { return ApplyPreset(f, 4, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, 0, true); }
int MakeXRGB8ColorFormat(COLOR_FORMAT* f) { return ApplyPreset(f, 4, 0xFF0000, 0xFF00, 0xFF, 0, 0xFF000000, true); }
int MakeFullColorFormat(COLOR_FORMAT* f) { return ApplyPreset(f, 3, 0xFF0000, 0xFF00, 0xFF, 0, 0, false); }
// Red sits in the lowest byte, so it comes first in memory; MakeFullColorFormat puts blue first.
int MakeBGR8ColorFormat(COLOR_FORMAT* f) { return ApplyPreset(f, 3, 0xFF, 0xFF00, 0xFF0000, 0, 0, true); }
int MakeR5G6B5ColorFormat(COLOR_FORMAT* f) { return ApplyPreset(f, 2, 0xF800, 0x7E0, 0x1F, 0, 0, false); }
int MakeX1R5G5B5ColorFormat(COLOR_FORMAT* f) { return ApplyPreset(f, 2, 0x7C00, 0x3E0, 0x1F, 0, 0x8000, false); }

int MakePaletteColorFormat(COLOR_FORMAT* f) {
  // The palette entries are not touched; the caller has to supply them.
  SetPal8(f, 0);
  return 0;
}

int MakeGrayColorFormat(COLOR_FORMAT* f) {
  SetPal8(f, 0);
  for (int i = 0; i < 256; ++i) {
    f->palette[i][0] = f->palette[i][1] = f->palette[i][2] = static_cast<BYTE>(i);
    f->palette[i][3] = 0;
  }
  return 0;
}

int MakePAL8ColorFormat(COLOR_FORMAT* f, int alphaFlag) {
  SetPal8(f, alphaFlag);
  for (int i = 0; i < 256; ++i) {
    // The index serves as a small colour code: three low bits red, three middle bits green, two
    // top bits blue. Index 74 (binary 01 001 010) yields red 72, green 36, blue 85.
    f->palette[i][2] = static_cast<BYTE>((i & 7) * 255 / 7);
    f->palette[i][1] = static_cast<BYTE>(((i >> 3) & 7) * 255 / 7);
    f->palette[i][0] = static_cast<BYTE>(((i >> 6) & 3) * 85);
    f->palette[i][3] = alphaFlag ? 255 : 0;
  }
  return 0;
}

// Uses the stored widths as a shortcut, so they must match the masks. Widths 5, 5 and 5 at depth
// 16 leave one bit over, and with the 0x7C00, 0x3E0 and 0x1F masks the result is 0x8000.
int ComputeUnusedBitMask(COLOR_FORMAT* f) {
  if (f->redWidth + f->greenWidth + f->blueWidth + f->alphaWidth == f->bitDepth) {
    f->unusedMask = 0;
  } else {
    f->unusedMask =
        (f->bitDepth == 0 ? 0 : LowBits(f->bitDepth)) & ~(f->redMask | f->greenMask | f->blueMask | f->alphaMask);
  }
  return 0;
}

// A palette format with alpha carries these same masks; the depth and byte tests tell the two
// apart.
int IsARGB8ColorFormat(const COLOR_FORMAT* f) {
  return f->kind == 0 && f->bitDepth == 32 && f->bytesPerPixel == 4 && !f->isFloat && f->unusedMask == 0 &&
         f->alphaMask == 0xFF000000 && f->redMask == 0xFF0000 && f->greenMask == 0xFF00 && f->blueMask == 0xFF;
}

int MakeARGB8BaseImage(int width, int height, BASEIMAGE* image) {
  MakeARGB8ColorFormat(&image->format);
  return AllocateImage(width, height, image);
}

int MakeXRGB8BaseImage(int width, int height, BASEIMAGE* image) {
  MakeXRGB8ColorFormat(&image->format);
  return AllocateImage(width, height, image);
}

int MakeRGB8BaseImage(int width, int height, BASEIMAGE* image) {
  MakeFullColorFormat(&image->format);
  return AllocateImage(width, height, image);
}

int MakeARGBF32BaseImage(int width, int height, BASEIMAGE* image) {
  MakeColorFormat(&image->format, 0, 0, 0, 0, 0, 4, 32, 1);
  return AllocateImage(width, height, image);
}

int MakePAL8BaseImage(int width, int height, BASEIMAGE* image, int alphaFlag) {
  MakePAL8ColorFormat(&image->format, alphaFlag);
  return AllocateImage(width, height, image);
}

int MakeBaseImageOfColorFormat(int width, int height, const COLOR_FORMAT* format, BASEIMAGE* image) {
  // The format has to be in place before the allocation, which reads bytesPerPixel from the image.
  image->format = *format;
  return AllocateImage(width, height, image);
}

int FreeBaseImage(BASEIMAGE* image) {
  FreeTrackedMemory(image->pixels);
  // Clearing the whole struct drops the stale pointer, and the format with it, so the image needs
  // a new format before reuse.
  std::memset(image, 0, sizeof(*image));
  return 0;
}

int ComputeBaseImageDataSize(const BASEIMAGE* image) {
  const COLOR_FORMAT& f = image->format;
  if (f.kind > 7) return -1;
  // A mipCount of 0 or 1 both mean the top level alone.
  const int levels = image->mipCount < 2 ? 1 : image->mipCount;
  LONGLONG total = 0;
  for (int i = 0; i < levels && i < 32; ++i) {
    const LONGLONG w = (image->width >> i) > 0 ? (image->width >> i) : 1;
    const LONGLONG h = (image->height >> i) > 0 ? (image->height >> i) : 1;
    if (f.kind != 0) {
      // Partial blocks count as whole ones. Kind 1 at 8 by 8 with four levels takes 32 + 8 + 8 + 8
      // = 56 bytes.
      total += ((w + 3) / 4) * ((h + 3) / 4) * (f.kind == 1 ? 8 : 16);
    } else {
      // Only the top level uses the padded pitch; smaller levels are counted as tightly packed
      // rows.
      total += (i == 0 ? static_cast<LONGLONG>(image->pitch) : w * f.bytesPerPixel) * (i == 0 ? image->height : h);
    }
  }
  if (image->cubeFaceCount != 0) total *= 6;
  return total > INT_MAX || total < 0 ? -1 : static_cast<int>(total);
}

// Scans width pixels per row, leaving out the pitch padding. An empty image gives 0, the same as
// one that uses only index 0; -1 means the image is not an 8-bit palette one.
int FindHighestUsedPaletteIndex(const BASEIMAGE* image) {
  if (image->format.kind != 0 || image->format.bytesPerPixel != 1) return -1;
  int highest = 0;
  for (int y = 0; y < image->height; ++y) {
    const BYTE* row = image->pixels + static_cast<ptrdiff_t>(y) * image->pitch;
    for (int x = 0; x < image->width; ++x) {
      if (row[x] > highest) {
        highest = row[x];
        if (highest == 255) return 255;
      }
    }
  }
  return highest;
}

DWORD PackColorForFormat(const COLOR_FORMAT* f, int r, int g, int b, int a) {
  if (f->channelCount != 0 && f->channelBits == 8) {
    const DWORD c[4] = {static_cast<DWORD>(r & 0xFF), static_cast<DWORD>(g & 0xFF), static_cast<DWORD>(b & 0xFF),
                        static_cast<DWORD>(a & 0xFF)};
    DWORD v = 0;
    // Red goes to the lowest byte, then green, blue and alpha, as far as the format has channels.
    for (int i = 0; i < f->channelCount && i < 4; ++i) v |= c[i] << (8 * i);
    return v;
  }
  if (f->bytesPerPixel == 1) {
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < 256; ++i) {
      const int db = f->palette[i][0] - b, dg = f->palette[i][1] - g, dr = f->palette[i][2] - r;
      const int distance = db * db + dg * dg + dr * dr;
      // The strict comparison keeps the lowest index when several entries are equally near. Alpha
      // plays no part in the distance.
      if (distance < bestDistance) {
        bestDistance = distance;
        best = i;
      }
    }
    return static_cast<DWORD>(best);
  }
  // Unused bits are written as ones: pure red in X1R5G5B5 is 0x7C00 plus 0x8000, so 0xFC00. Adding
  // works like OR as long as the masks do not overlap.
  DWORD v = PlaceChannel(r, f->redWidth, f->redShift) + PlaceChannel(g, f->greenWidth, f->greenShift) +
            PlaceChannel(b, f->blueWidth, f->blueShift) + f->unusedMask;
  if (f->alphaWidth > 0) v += PlaceChannel(a, f->alphaWidth, f->alphaShift);
  return v;
}

// Any output pointer may be null. Narrow channels are stretched to 0..255, so red in 0xF800 of a
// 5-6-5 format reads as 255.
int UnpackPixelColor(const COLOR_FORMAT* f, DWORD value, int* r, int* g, int* b, int* a) {
  const bool plain8 = f->redWidth == 8 && f->greenWidth == 8 && f->blueWidth == 8;
  auto channel = [&](DWORD mask, int shift, int width) -> int {
    const DWORD raw = (value & mask) >> shift;
    return width == 8 ? static_cast<int>(raw) : ScaleTo8(raw, width);
  };
  if (r)
    *r = plain8 ? static_cast<int>((value & f->redMask) >> f->redShift) : channel(f->redMask, f->redShift, f->redWidth);
  if (g)
    *g = plain8 ? static_cast<int>((value & f->greenMask) >> f->greenShift)
                : channel(f->greenMask, f->greenShift, f->greenWidth);
  if (b)
    *b = plain8 ? static_cast<int>((value & f->blueMask) >> f->blueShift)
                : channel(f->blueMask, f->blueShift, f->blueWidth);
  // A format without alpha reports 0.
  if (a) *a = f->alphaWidth == 0 ? 0 : channel(f->alphaMask, f->alphaShift, f->alphaWidth);
  return 0;
}

int GetBaseImagePixel(BASEIMAGE* image, int x, int y, int* r, int* g, int* b, int* a) {
  // Even a read can change the image: a compressed one is replaced by ARGB8 and its old buffer is
  // freed, so pointers into it go stale. This comes before the address is computed, since pitch
  // and bytesPerPixel change too.
  if (image->format.kind != 0 && DecodeCompressedBaseImage(image, 1) != 0) return -1;
  if (!PixelInside(image, x, y)) return -1;
  const COLOR_FORMAT& f = image->format;
  const BYTE* p =
      image->pixels + static_cast<ptrdiff_t>(y) * image->pitch + static_cast<ptrdiff_t>(x) * f.bytesPerPixel;
  if (f.isFloat) {
    if (f.channelBits != 16 && f.channelBits != 32) return -1;
    int* out[4] = {r, g, b, a};
    // Outputs beyond channelCount are left unset, so with three channels *a keeps its former
    // value.
    for (int i = 0; i < 4 && i < f.channelCount; ++i) {
      float v;
      if (f.channelBits == 16) {
        WORD h;
        std::memcpy(&h, p + 2 * i, 2);
        v = HalfToFloat(h);
      } else {
        std::memcpy(&v, p + 4 * i, 4);
      }
      // Fractions are cut off and the range is not clamped: 0.5 gives 127 and 2.0 gives 510.
      if (out[i]) *out[i] = static_cast<int>(v * 255.0f);
    }
    return 0;
  }
  if (f.bytesPerPixel == 1) {
    const BYTE* e = f.palette[p[0]];
    if (r) *r = e[2];
    if (g) *g = e[1];
    if (b) *b = e[0];
    if (a) *a = e[3];
    return 0;
  }
  if (f.bytesPerPixel < 2 || f.bytesPerPixel > 4) return -1;
  return UnpackPixelColor(&f, ReadPixelValue(p, f.bytesPerPixel), r, g, b, a);
}

int SetBaseImagePixel(BASEIMAGE* image, int x, int y, int r, int g, int b, int a) {
  // As with reading, the first write to a compressed image converts it for good, and that happens
  // even if the coordinates then prove to be outside.
  if (image->format.kind != 0 && DecodeCompressedBaseImage(image, 1) != 0) return -1;
  if (!PixelInside(image, x, y)) return -1;
  const COLOR_FORMAT& f = image->format;
  BYTE* p = image->pixels + static_cast<ptrdiff_t>(y) * image->pitch + static_cast<ptrdiff_t>(x) * f.bytesPerPixel;
  if (f.isFloat) {
    if (f.channelBits != 16 && f.channelBits != 32) return -1;
    const int c[4] = {r, g, b, a};
    for (int i = 0; i < 4 && i < f.channelCount; ++i) {
      // Components are not limited to 0..255 here, so 510 is stored as 2.0.
      const float v = static_cast<float>(c[i] / 255.0);
      if (f.channelBits == 16) {
        const WORD h = FloatToHalf(v);
        std::memcpy(p + 2 * i, &h, 2);
      } else {
        std::memcpy(p + 4 * i, &v, 4);
      }
    }
    return 0;
  }
  if (f.bytesPerPixel >= 1 && f.bytesPerPixel <= 4)
    WritePixelValue(p, f.bytesPerPixel, PackColorForFormat(&f, r, g, b, a));
  return 0;
}

// The caller must keep x and y inside the image, as no range test is made. Pixel sizes other than
// 2 to 4 bytes give 0.
DWORD GetBaseImagePixelARGB(const BASEIMAGE* image, int x, int y) {
  if (!image->pixels) return 0;
  const COLOR_FORMAT& f = image->format;
  const BYTE* p =
      image->pixels + static_cast<ptrdiff_t>(y) * image->pitch + static_cast<ptrdiff_t>(x) * f.bytesPerPixel;
  const DWORD v = f.bytesPerPixel >= 2 && f.bytesPerPixel <= 4 ? ReadPixelValue(p, f.bytesPerPixel) : 0;
  auto place = [&](DWORD mask, int shift, int width, int top) -> DWORD {
    if (width == 0) return 0;
    const DWORD raw = (v & mask) >> shift;
    // Narrow channels are moved to the top of their byte without stretching, so a 5-bit 31 becomes
    // 248, where UnpackPixelColor reports 255.
    return width <= 8 ? raw << (top - width) : (raw >> (width - 8)) << (top - 8);
  };
  DWORD out = place(f.blueMask, f.blueShift, f.blueWidth, 8) | place(f.greenMask, f.greenShift, f.greenWidth, 16) |
              place(f.redMask, f.redShift, f.redWidth, 24);
  if (f.alphaWidth) out |= place(f.alphaMask, f.alphaShift, f.alphaWidth, 32);
  return out;
}

DWORD MakeScreenColor(int r, int g, int b) {
  if (g_BaseImageScreen.hardwareDrawing) {
    return 0xFF000000u | (static_cast<DWORD>(r & 0xFF) << 16) | (static_cast<DWORD>(g & 0xFF) << 8) | (b & 0xFF);
  }
  // Depth 16 selects one layout and every other depth shares the second.
  const COLOR_FORMAT* f = MemImg_GetColorData(g_BaseImageScreen.screenDepth == 16 ? 0 : 1, 0, 0);
  return PlaceChannel(r, f->redWidth, f->redShift) + PlaceChannel(g, f->greenWidth, f->greenShift) +
         PlaceChannel(b, f->blueWidth, f->blueShift) + f->unusedMask;
}

int SplitScreenColor(DWORD code, int* r, int* g, int* b) {
  if (g_BaseImageScreen.hardwareDrawing) {
    if (r) *r = (code >> 16) & 0xFF;
    if (g) *g = (code >> 8) & 0xFF;
    if (b) *b = code & 0xFF;
    return 0;
  }
  const COLOR_FORMAT* f = MemImg_GetColorData(g_BaseImageScreen.screenDepth == 16 ? 0 : 1, 0, 0);
  // Low bits lost in MakeScreenColor do not come back: with a 5-bit red, 200 is stored as 25 and
  // returns as 205.
  if (r) *r = ScaleTo8((code & f->redMask) >> f->redShift, f->redWidth);
  if (g) *g = ScaleTo8((code & f->greenMask) >> f->greenShift, f->greenWidth);
  if (b) *b = ScaleTo8((code & f->blueMask) >> f->blueShift, f->blueWidth);
  return 0;
}

float HalfToFloat(WORD half) {
  const DWORD sign = half >> 15;
  if ((half & 0x7FFF) == 0) {
    return sign ? -0.0f : 0.0f;
  }
  // Adding 112 moves the exponent from the half's bias of 15 to the float's 127. For 0x3C00, 15
  // becomes 127, which is 1.0.
  const DWORD bits = (sign << 31) | ((((half >> 10) & 31u) + 112u) << 23) | (static_cast<DWORD>(half & 0x3FF) << 13);
  float out;
  std::memcpy(&out, &bits, 4);
  return out;
}

WORD FloatToHalf(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, 4);
  const WORD sign = static_cast<WORD>((bits >> 31) << 15);
  // The exponent as the half would store it: 1.0 has 127, giving 15.
  const int e = static_cast<int>((bits >> 23) & 0xFF) - 112;
  // Too small for a half keeps only its sign; too large becomes infinity.
  if (e <= 0) return (bits & 0x7FFFFFFF) == 0 || e < 0 ? sign : static_cast<WORD>(sign | ((bits >> 13) & 0x3FF));
  if (e >= 31) {
    const bool nan = ((bits >> 23) & 0xFF) == 0xFF && (bits & 0x7FFFFF) != 0;
    return static_cast<WORD>(sign | 0x7C00 | (nan ? 0x200 : 0));
  }
  // Extra mantissa bits are cut, not rounded, so 65535.0 becomes 0x7BFF, which is 65504.
  return static_cast<WORD>(sign | (e << 10) | ((bits >> 13) & 0x3FF));
}

// Returns the caller's own record, so the result is valid only as long as that storage.
FLOAT4* MakeFloat4(FLOAT4* record, float r, float g, float b, float a) {
  record->x = r;
  record->y = g;
  record->z = b;
  record->w = a;
  return record;
}

DWORD PackARGB(int r, int g, int b, int a) {
  // Alpha needs no mask because the shift pushes its higher bits out; the cast keeps that shift
  // unsigned.
  return (static_cast<DWORD>(a) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

}  // namespace ViRer
