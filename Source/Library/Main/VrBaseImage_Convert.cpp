// ConvertImagePixels: the cascade of whole-rectangle cases, the per-pair
// loops of common format pairs and the general per-pixel rule.
//
// The pair loops are written for the compiler to vectorise, which it does at
// its higher optimisation level only.
#pragma GCC optimize("O3")
#include <cstring>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

namespace {

// ---------------------------------------------------------------- pixel words
inline DWORD Load(const BYTE* p, int bits) {
  // Words are built low byte first, with the bits above the pixel left 0. The 24-bit case reads
  // exactly three bytes, so the last pixel of a row never touches memory past it; memcpy makes an
  // unaligned 32-bit read legal.
  switch (bits) {
    case 16: return p[0] | (p[1] << 8);
    case 24: return p[0] | (p[1] << 8) | (p[2] << 16);
    case 32: {
      DWORD v;
      std::memcpy(&v, p, 4);
      return v;
    }
    default: return p[0];
  }
}

// Counterpart of Load. Bits above the pixel size are dropped, which lets the 32-bit to 24-bit pair
// loops pass their word through with the alpha byte still in it.
inline void Store(BYTE* p, int bits, DWORD v) {
  switch (bits) {
    case 16:
      p[0] = static_cast<BYTE>(v);
      p[1] = static_cast<BYTE>(v >> 8);
      break;
    case 24:
      p[0] = static_cast<BYTE>(v);
      p[1] = static_cast<BYTE>(v >> 8);
      p[2] = static_cast<BYTE>(v >> 16);
      break;
    case 32: std::memcpy(p, &v, 4); break;
    default: p[0] = static_cast<BYTE>(v); break;
  }
}

// Gives a palette entry as a word with blue in the low byte, then green, red and the fourth byte
// on top, the same order as an ARGB8 pixel.
inline DWORD PaletteWord(const COLOR_FORMAT* f, BYTE index) {
  const BYTE* e = f->palette[index];
  return e[0] | (e[1] << 8) | (e[2] << 16) | (static_cast<DWORD>(e[3]) << 24);
}

bool IsChannelFormat(const COLOR_FORMAT* f) { return f->channelCount != 0 && f->channelBits != 0; }
bool Is16Channels(const COLOR_FORMAT* f) { return f->channelBits == 16 && !f->isFloat; }
// Wide pixels do not fit the 32-bit word that the rest of the code works on, so they go through
// ReadWide and StoreWide. Formats with 8-bit integer channels are not wide.
bool IsWide(const COLOR_FORMAT* f) { return f->isFloat || Is16Channels(f); }

// The rectangle and the three buffers of one call.
struct Job {
  BYTE* dst;
  int dstPitch;
  const COLOR_FORMAT* df;
  const BYTE* src;
  int srcPitch;
  const COLOR_FORMAT* sf;
  const BYTE* alpha;
  int alphaPitch;
  const COLOR_FORMAT* af;
  int dstX, dstY, left, top, width, height;
  int useTrans;
  DWORD transColor;
  int alphaOnly, redIsAlpha, matchPalette;
  int useAlphaImage;

  // The row offsets are signed, so a negative pitch walks a bottom-up buffer correctly. The column
  // offset counts whole bytes per pixel, which is why the 4-bit case works out its own destination
  // address.
  const BYTE* SrcRow(int y) const {
    return src + static_cast<ptrdiff_t>(top + y) * srcPitch + static_cast<ptrdiff_t>(left) * sf->bytesPerPixel;
  }
  BYTE* DstRow(int y) const {
    return dst + static_cast<ptrdiff_t>(dstY + y) * dstPitch + static_cast<ptrdiff_t>(dstX) * df->bytesPerPixel;
  }
  // The alpha image is read at the source rectangle's own left and top, so it has to cover the
  // same coordinates as the source image.
  const BYTE* AlphaRow(int y) const {
    return alpha + static_cast<ptrdiff_t>(top + y) * alphaPitch + static_cast<ptrdiff_t>(left) * af->bytesPerPixel;
  }
};

// The byte count comes from the source format, so callers must first make sure that both formats
// have the same pixel size. memmove allows a row to overlap its own destination.
void CopyRows(const Job& j) {
  const size_t bytes = static_cast<size_t>(j.width) * j.sf->bytesPerPixel;
  for (int y = 0; y < j.height; ++y) std::memmove(j.DstRow(y), j.SrcRow(y), bytes);
}

// ---------------------------------------------------------------- pair loops
// One kernel walks every row with pointer steps; each pair supplies the
// source and destination word types and its per-pixel operation.
template <int SrcBytes, int DstBytes, typename Op>
void RunPairLoop(const Job& j, Op op) {
  // The sizes are template constants, so the switches in Load and Store fold away and a plain loop
  // is left for the vectoriser. op gets the source pixel as a zero-extended word and returns the
  // destination word.
  for (int y = 0; y < j.height; ++y) {
    const BYTE* s = j.SrcRow(y);
    BYTE* d = j.DstRow(y);
    const BYTE* const end = s + static_cast<ptrdiff_t>(j.width) * SrcBytes;
    // Bytes 0..11 hold pixels 0-2, 3-5, 6-8 and 9-11. The second pixel thus takes its low byte
    // from the top of w0 and its other two from the bottom of w1. The loop runs only while 12
    // bytes remain, so it never reads past the row; the one to three pixels left over go through
    // the loop below.
    if constexpr (SrcBytes == 3) {
      // Four 3-byte pixels from three 32-bit words.
      for (; end - s >= 12; s += 12, d += 4 * DstBytes) {
        const DWORD w0 = Load(s, 32), w1 = Load(s + 4, 32), w2 = Load(s + 8, 32);
        Store(d, DstBytes * 8, op(w0 & 0xFFFFFF));
        Store(d + DstBytes, DstBytes * 8, op((w0 >> 24) | ((w1 & 0xFFFF) << 8)));
        Store(d + 2 * DstBytes, DstBytes * 8, op((w1 >> 16) | ((w2 & 0xFF) << 16)));
        Store(d + 3 * DstBytes, DstBytes * 8, op(w2 >> 8));
      }
    }
    for (; s != end; s += SrcBytes, d += DstBytes) Store(d, DstBytes * 8, op(Load(s, SrcBytes * 8)));
  }
}

enum Label {
  kOther,
  kARGB8,
  kXRGB8,
  kABGR8,
  kXBGR8,
  kRGB8,
  kR5G6B5,
  kX1R5G5B5,
  kA1R5G5B5,
  kR5G5B5X1,
  kA4R4G4B4,
  kPAL8,
  kCh1x8,
  kCh2x8
};

// Channel formats are sorted out first, by their channel fields and not their masks. All four
// masks must match an entry exactly; any other layout is kOther and ends up in the general rule.
Label LabelOf(const COLOR_FORMAT* f) {
  if (IsChannelFormat(f)) {
    if (f->channelBits == 8 && !f->isFloat && f->channelCount == 1) return kCh1x8;
    if (f->channelBits == 8 && !f->isFloat && f->channelCount == 2) return kCh2x8;
    return kOther;
  }
  struct Entry {
    Label label;
    int depth;
    DWORD r, g, b, a;
  };
  static const Entry table[] = {
      {kARGB8, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {kXRGB8, 32, 0xFF0000, 0xFF00, 0xFF, 0},
      {kABGR8, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000}, {kXBGR8, 32, 0xFF, 0xFF00, 0xFF0000, 0},
      {kRGB8, 24, 0xFF0000, 0xFF00, 0xFF, 0},           {kR5G6B5, 16, 0xF800, 0x7E0, 0x1F, 0},
      {kX1R5G5B5, 16, 0x7C00, 0x3E0, 0x1F, 0},          {kA1R5G5B5, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
      {kR5G5B5X1, 16, 0xF800, 0x7C0, 0x3E, 0},          {kA4R4G4B4, 16, 0xF00, 0xF0, 0xF, 0xF000}};
  // The masks are not looked at here, so kPAL8 says nothing about the channel order of the
  // palette; a caller that depends on the order has to test the masks itself.
  if (f->bitDepth == 8) return kPAL8;
  for (const Entry& e : table) {
    if (f->bitDepth == e.depth && f->redMask == e.r && f->greenMask == e.g && f->blueMask == e.b &&
        f->alphaMask == e.a) {
      return e.label;
    }
  }
  return kOther;
}

// 32-bit destination whose colour masks are those of ARGB8 or ABGR8.
bool Is32RgbOrBgr(const COLOR_FORMAT* f) {
  // The alpha mask is left out of the test, so layouts with and without alpha both pass. The loops
  // that rely on this write the same value to red and blue, so one loop serves both channel
  // orders.
  return !IsChannelFormat(f) && f->bitDepth == 32 && f->greenMask == 0xFF00 &&
         ((f->redMask == 0xFF0000 && f->blueMask == 0xFF) || (f->redMask == 0xFF && f->blueMask == 0xFF0000));
}

// Channels (8-bit r, g, b) placed as ARGB8 or ABGR8 with the given alpha.
inline DWORD Place32(bool bgr, DWORD r, DWORD g, DWORD b, DWORD a) {
  return bgr ? (a << 24) | (b << 16) | (g << 8) | r : (a << 24) | (r << 16) | (g << 8) | b;
}

// Truncates each 8-bit channel to its top five bits and leaves bit 15 clear: (255, 128, 8) becomes
// 31, 16, 1, packed as 0x7E01.
inline DWORD To555(DWORD r, DWORD g, DWORD b) { return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3); }

// Zero-fill widening of a 16-bit source into an ARGB8/ABGR8/XRGB8/RGB8 word.
struct Fields16 {
  // Shift and width of each colour field; the shift left by 8 - width in RunZeroFill needs widths
  // of at most 8.
  int rs, rw, gs, gw, bs, bw;
};
constexpr Fields16 k565 = {11, 5, 5, 6, 0, 5};
constexpr Fields16 k555 = {10, 5, 5, 5, 0, 5};
constexpr Fields16 k555x1 = {11, 5, 6, 5, 1, 5};

inline void Split16(DWORD v, const Fields16& f, DWORD& r, DWORD& g, DWORD& b) {
  r = (v >> f.rs) & ((1u << f.rw) - 1);
  g = (v >> f.gs) & ((1u << f.gw) - 1);
  b = (v >> f.bs) & ((1u << f.bw) - 1);
}

// opaque is the alpha of every pixel (0 for XRGB8); alphaBit, when not 0,
// takes it from the source's alpha bit; keyed gives alpha 0 to the key.
template <int DstBytes, Fields16 F>
void RunZeroFill(const Job& j, bool bgr, DWORD opaque, DWORD alphaBit, DWORD keyRGB, bool keyed) {
  // Zero fill only shifts the field up, so a 5-bit 31 becomes 248, where Widen would give 255.
  // Moving one of these pairs to the general rule would therefore change its output.
  RunPairLoop<2, DstBytes>(j, [=](DWORD v) {
    DWORD r, g, b;
    Split16(v, F, r, g, b);
    DWORD a = alphaBit == 0 ? opaque : ((v & alphaBit) ? 0xFF : 0);
    // The key is compared with the raw fields before they are widened, so keyRGB must come from
    // KeyFor16 with the same field layout. A keyed run overrides both opaque and alphaBit.
    if (keyed) a = ((r << 16) | (g << 8) | b) == keyRGB ? 0 : 0xFF;
    return Place32(bgr, r << (8 - F.rw), g << (8 - F.gw), b << (8 - F.bw), DstBytes == 4 ? a : 0);
  });
}

// The transparent colour truncated to a 16-bit source's widths, packed as
// r << 16 | g << 8 | b.
DWORD KeyFor16(DWORD trans, const Fields16& f) {
  // With the 5-6-5 fields 0xFF00FF becomes 0x1F001F, and so does 0xF800F8: all key colours that
  // differ only in the truncated low bits select the same source pixels.
  return ((((trans >> 16) & 0xFF) >> (8 - f.rw)) << 16) | ((((trans >> 8) & 0xFF) >> (8 - f.gw)) << 8) |
         ((trans & 0xFF) >> (8 - f.bw));
}

// 8-bit index rows through a 256-word lookup of the source palette.
template <int DstBytes>
void RunPaletteLookup(const Job& j, const DWORD lookup[256]) {
  RunPairLoop<1, DstBytes>(j, [&](DWORD v) { return lookup[v & 0xFF]; });
}

// With keyed, bit 15 is the alpha bit: set on every entry but those equal to the key. The whole
// palette word is compared, fourth byte included, so a 0x00RRGGBB key matches only entries whose
// fourth byte is 0.
void PaletteLookupX555(const Job& j, DWORD lookup[256], bool keyed) {
  for (int i = 0; i < 256; ++i) {
    const BYTE* e = j.sf->palette[i];
    lookup[i] = To555(e[2], e[1], e[0]);
    if (keyed && PaletteWord(j.sf, static_cast<BYTE>(i)) != j.transColor) lookup[i] |= 0x8000;
  }
}

// Pairs whose dedicated loops differ from the general rule, and fast loops
// for common pairs that give the general rule's results.  True when the pair
// was converted.
bool TryPairLoops(const Job& j) {
  // The loops know nothing of an alpha image, alphaOnly or redIsAlpha, so the caller must rule
  // those out first. Returning false has written nothing, and the general rule can still convert
  // the rectangle.
  const Label s = LabelOf(j.sf), d = LabelOf(j.df);
  const bool d32 = Is32RgbOrBgr(j.df);
  const bool dBgr = d == kABGR8 || d == kXBGR8;
  DWORD lookup[256];
  // Keyed pairs are settled before the switch because the loops below ignore the key. A pair
  // without a keyed loop must return false here, or its transparent pixels would come out opaque.
  if (j.useTrans) {
    if (s == kPAL8 && (d == kA1R5G5B5 || d == kARGB8 || d == kABGR8)) {
      if (d == kA1R5G5B5) {
        PaletteLookupX555(j, lookup, true);
        RunPaletteLookup<2>(j, lookup);
        return true;
      }
      // The key test and the packing are done once per palette entry instead of once per pixel.
      for (int i = 0; i < 256; ++i) {
        const BYTE* e = j.sf->palette[i];
        lookup[i] = Place32(dBgr, e[2], e[1], e[0], PaletteWord(j.sf, static_cast<BYTE>(i)) == j.transColor ? 0 : 0xFF);
      }
      RunPaletteLookup<4>(j, lookup);
      return true;
    }
    if ((s == kR5G6B5 || s == kX1R5G5B5) && (d == kARGB8 || d == kABGR8)) {
      if (s == kR5G6B5) {
        RunZeroFill<4, k565>(j, dBgr, 0xFF, 0, KeyFor16(j.transColor, k565), true);
      } else {
        RunZeroFill<4, k555>(j, dBgr, 0xFF, 0, KeyFor16(j.transColor, k555), true);
      }
      return true;
    }
    return false;
  }
  switch (s) {
    case kCh1x8:
      if (d == kCh1x8) return CopyRows(j), true;
      if (d == kCh2x8) return RunPairLoop<1, 2>(j, [](DWORD v) { return v * 0x101u; }), true;
      if (d32) return RunPairLoop<1, 4>(j, [](DWORD v) { return v * 0x01010101u; }), true;
      return false;
    case kCh2x8:
      if (d == kCh2x8) return CopyRows(j), true;
      // The two bytes are repeated: the first lands in blue and red, the second in green and
      // alpha. 0x8040 becomes 0x80408040.
      if (d32) return RunPairLoop<2, 4>(j, [](DWORD v) { return v | (v << 16); }), true;
      return false;
    case kPAL8:
      if (d == kX1R5G5B5) {
        PaletteLookupX555(j, lookup, false);
        RunPaletteLookup<2>(j, lookup);
        return true;
      }
      // The masks are tested because the palette word is used as the ARGB8 pixel without moving
      // any channel.
      if (d == kARGB8 && j.sf->redMask == 0xFF0000 && j.sf->greenMask == 0xFF00 && j.sf->blueMask == 0xFF) {
        // As the general rule: the entry with its alpha, or opaque.
        for (int i = 0; i < 256; ++i) {
          const DWORD e = PaletteWord(j.sf, static_cast<BYTE>(i));
          lookup[i] = (e & 0xFFFFFF) | (j.sf->alphaWidth ? e & 0xFF000000u : 0xFF000000u);
        }
        RunPaletteLookup<4>(j, lookup);
        return true;
      }
      return false;
    case kRGB8:
      if (d == kX1R5G5B5)
        return RunPairLoop<3, 2>(j, [](DWORD v) { return To555(v >> 16, (v >> 8) & 0xFF, v & 0xFF); }), true;
      if (d == kARGB8 || d == kXRGB8) return RunPairLoop<3, 4>(j, [](DWORD v) { return v | 0xFF000000u; }), true;
      if (d == kR5G6B5) {
        // Red keeps its top five bits, green six and blue five, each moved straight to its place:
        // 0xFF8040 gives 0xF800, 0x400 and 8, together 0xFC08.
        return RunPairLoop<3, 2>(j,
                                 [](DWORD v) { return ((v >> 8) & 0xF800) | ((v >> 5) & 0x7E0) | ((v & 0xFF) >> 3); }),
               true;
      }
      return false;
    case kXRGB8:
    case kXBGR8:
      if (d == kX1R5G5B5) {
        const bool bgr = s == kXBGR8;
        return RunPairLoop<4, 2>(j,
                                 [bgr](DWORD v) {
                                   return bgr ? To555(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF)
                                              : To555((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
                                 }),
               true;
      }
      if (s == kXRGB8 && d == kARGB8) return RunPairLoop<4, 4>(j, [](DWORD v) { return v | 0xFF000000u; }), true;
      if (s == kXRGB8 && d == kRGB8) return RunPairLoop<4, 3>(j, [](DWORD v) { return v; }), true;
      return false;
    case kARGB8:
    case kABGR8:
      if (s == kARGB8 && d == kXRGB8) return RunPairLoop<4, 4>(j, [](DWORD v) { return v; }), true;
      if ((s == kARGB8 && d == kABGR8) || (s == kABGR8 && d == kARGB8)) {
        // Alpha and green stay where they are while red and blue change places, so the same
        // operation serves both directions.
        return RunPairLoop<4, 4>(j,
                                 [](DWORD v) { return (v & 0xFF00FF00u) | ((v >> 16) & 0xFF) | ((v & 0xFF) << 16); }),
               true;
      }
      if (s == kARGB8 && d == kRGB8) return RunPairLoop<4, 3>(j, [](DWORD v) { return v; }), true;
      return false;
    case kR5G6B5:
      // One shift to the right moves red down to bits 14..10 and pushes the lowest bit of the
      // 6-bit green out of the mask.
      if (d == kX1R5G5B5)
        return RunPairLoop<2, 2>(j, [](DWORD v) { return ((v >> 1) & 0x7C00) | ((v >> 1) & 0x3E0) | (v & 0x1F); }),
               true;
      if (d == kRGB8) return RunZeroFill<3, k565>(j, false, 0, 0, 0, false), true;
      if (d == kXRGB8) return RunZeroFill<4, k565>(j, false, 0, 0, 0, false), true;
      if (d == kABGR8) return RunZeroFill<4, k565>(j, true, 0xFF, 0, 0, false), true;
      return false;
    case kX1R5G5B5:
    case kA1R5G5B5:
      if (s == kX1R5G5B5 && d == kR5G6B5) {
        return RunPairLoop<2, 2>(j,
                                 [](DWORD v) {
                                   // Green grows to six bits by adding its own low bit: 31 gives
                                   // 63, 16 gives 32 and 1 gives 3. Widen would give 2 for the
                                   // last, so this pair has a loop of its own.
                                   const DWORD g5 = (v >> 5) & 31;
                                   return ((v & 0x7C00) << 1) | ((g5 * 2 + (g5 & 1)) << 5) | (v & 0x1F);
                                 }),
               true;
      }
      if (s == kX1R5G5B5 && (d == kARGB8 || d == kABGR8)) return RunZeroFill<4, k555>(j, dBgr, 0xFF, 0, 0, false), true;
      if (s == kA1R5G5B5 && d == kABGR8) return RunZeroFill<4, k555>(j, true, 0xFF, 0x8000, 0, false), true;
      return false;
    case kR5G5B5X1:  // green6 = green5 << 1 lands where green5 was
      if (d == kR5G6B5)
        return RunPairLoop<2, 2>(j, [](DWORD v) { return (v & 0xF800) | (v & 0x7C0) | ((v >> 1) & 0x1F); }), true;
      if (d == kARGB8 || d == kABGR8) return RunZeroFill<4, k555x1>(j, dBgr, 0xFF, 0, 0, false), true;
      return false;
    default: return false;
  }
}

// ---------------------------------------------------------------- general rule
struct ChannelPlan {
  int d;         // source width - destination width
  DWORD srcMax;  // largest source value
  DWORD grow;    // (1 << -d) - 1 for a wider destination
};

// A narrower destination truncates. A wider one shifts up and fills the low bits in proportion to
// the value, so that full stays full: from 5 to 8 bits, 31 gives 248 + 7 = 255 and 16 gives 128 +
// 7 * 16 / 31 = 131. The test of srcMax prevents a division by zero for a channel that the source
// lacks.
inline DWORD Widen(DWORD x, const ChannelPlan& c) {
  if (c.d == 0) return x;
  if (c.d > 0) return c.d >= 32 ? 0 : x >> c.d;
  if (c.srcMax == 0) return 0;
  return (x << -c.d) + (c.grow * x) / c.srcMax;
}

// Without convert the difference is 0 and Widen returns its input unchanged, but srcMax is still
// filled in because the wide destination path scales by it.
ChannelPlan MakePlan(int srcWidth, int dstWidth, DWORD srcMax, bool convert) {
  ChannelPlan c;
  c.d = convert ? static_cast<signed char>(srcWidth - dstWidth) : 0;
  c.srcMax = srcMax;
  c.grow = c.d < 0 ? (c.d <= -32 ? 0xFFFFFFFFu : (1u << -c.d) - 1) : 0;
  return c;
}

// The 32-bit layout that float and 16-bit channel sources are read through.
COLOR_FORMAT VirtualLayout() {
  COLOR_FORMAT f;
  MakeColorFormat(&f, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
  return f;
}

// Clamps to 0..max and truncates, so 0.5 with max 255 gives 127. A NaN fails both comparisons and
// becomes 0.
inline DWORD FloatTo(float v, DWORD max) {
  if (v > 1.0f) return max;
  if (v > 0.0f) return static_cast<DWORD>(v * static_cast<float>(max));
  return 0;
}

// Reads one source pixel as 4 floats (float sources) or 4 16-bit values.
void ReadWide(const COLOR_FORMAT* f, const BYTE* p, float out[4], DWORD out16[4]) {
  // Only the array that suits the format is filled, out for floats and out16 for integers.
  // Channels that the source lacks read as full, so a one-channel image gets green, blue and alpha
  // at their maximum.
  for (int i = 0; i < 4; ++i) {
    if (f->isFloat) {
      float v = 1.0f;
      if (i < f->channelCount) {
        if (f->channelBits == 16) {
          WORD h;
          std::memcpy(&h, p + 2 * i, 2);
          v = HalfToFloat(h);
        } else {
          std::memcpy(&v, p + 4 * i, 4);
        }
      }
      out[i] = v;
    } else {
      WORD v = 0xFFFF;
      if (i < f->channelCount) std::memcpy(&v, p + 2 * i, 2);
      out16[i] = v;
    }
  }
}

// Writes only the channels that the format has and converts nothing but float to half, so the
// array that suits the destination must be filled beforehand.
void StoreWide(const COLOR_FORMAT* f, BYTE* p, const float vf[4], const DWORD v16[4]) {
  for (int i = 0; i < f->channelCount && i < 4; ++i) {
    if (f->isFloat && f->channelBits == 16) {
      const WORD h = FloatToHalf(vf[i]);
      std::memcpy(p + 2 * i, &h, 2);
    } else if (f->isFloat) {
      std::memcpy(p + 4 * i, &vf[i], 4);
    } else {
      const WORD w = static_cast<WORD>(v16[i]);
      std::memcpy(p + 2 * i, &w, 2);
    }
  }
}

// Each pixel is brought to a word in the layout sf, split into raw fields, given its alpha,
// widened and packed for the destination. Wide destinations leave that path early through
// StoreWide. The job is not const because its flags are switched off here for wide formats.
void GeneralRule(Job& j) {
  const COLOR_FORMAT virtualLayout = VirtualLayout();
  const COLOR_FORMAT* df = j.df;
  const bool srcWide = IsWide(j.sf), dstWide = IsWide(df);
  const COLOR_FORMAT* sf = srcWide ? &virtualLayout : j.sf;
  const COLOR_FORMAT* af = j.af;
  // Neither the transparent colour nor a separate alpha image takes part when either side is wide.
  if (srcWide || dstWide) {
    j.useTrans = 0;
    j.useAlphaImage = 0;
  }
  bool convert = sf->redWidth != df->redWidth || sf->greenWidth != df->greenWidth ||
                 (j.useAlphaImage && af->redWidth != df->alphaWidth);
  // For a wide destination the raw fields are scaled by their source maximum instead, so the plans
  // must not shift.
  if (dstWide) convert = false;
  const ChannelPlan pr = MakePlan(sf->redWidth, df->redWidth, sf->redMask >> sf->redShift, convert);
  const ChannelPlan pg = MakePlan(sf->greenWidth, df->greenWidth, sf->greenMask >> sf->greenShift, convert);
  const ChannelPlan pb = MakePlan(sf->blueWidth, df->blueWidth, sf->blueMask >> sf->blueShift, convert);
  const ChannelPlan pa = j.useAlphaImage
                             ? MakePlan(af->redWidth, df->alphaWidth, af->redMask >> af->redShift, convert)
                             : MakePlan(sf->alphaWidth, df->alphaWidth, sf->alphaMask >> sf->alphaShift, convert);
  DWORD kr = 0, kg = 0, kb = 0;
  // The key is packed into the source format and split again, so it loses the same low bits as the
  // pixels do and can be compared with their raw fields. For a palette source the packed value is
  // an index and the key is that entry's colour, so other indices of the same colour match too.
  if (j.useTrans) {
    const DWORD k =
        PackColorForFormat(sf, (j.transColor >> 16) & 0xFF, (j.transColor >> 8) & 0xFF, j.transColor & 0xFF, 255);
    if (sf->bitDepth == 8) {
      kr = sf->palette[k & 0xFF][2];
      kg = sf->palette[k & 0xFF][1];
      kb = sf->palette[k & 0xFF][0];
    } else {
      kr = (k & sf->redMask) >> sf->redShift;
      kg = (k & sf->greenMask) >> sf->greenShift;
      kb = (k & sf->blueMask) >> sf->blueShift;
    }
  }
  // A shift by 32 or more is undefined for a DWORD, hence the test.
  const DWORD dstFullAlpha = df->alphaShift < 32 ? df->alphaMask >> df->alphaShift : 0;
  const DWORD srcMaxes[4] = {pr.srcMax, pg.srcMax, pb.srcMax, sf->alphaMask >> sf->alphaShift};
  const DWORD masks[4] = {sf->redMask, sf->greenMask, sf->blueMask, sf->alphaMask};
  const int shifts[4] = {sf->redShift, sf->greenShift, sf->blueShift, sf->alphaShift};
  for (int y = 0; y < j.height; ++y) {
    const BYTE* s = j.SrcRow(y);
    BYTE* d = j.DstRow(y);
    const BYTE* a = j.useAlphaImage ? j.AlphaRow(y) : nullptr;
    for (int x = 0; x < j.width; ++x, s += j.sf->bytesPerPixel, d += df->bytesPerPixel) {
      DWORD v;
      float vf[4] = {};
      DWORD v16[4] = {};
      if (srcWide) {
        ReadWide(j.sf, s, vf, v16);
        if (dstWide) {
          // Values are converted only when one side is float and the other integer. Half and
          // 32-bit floats both pass through vf and need no step here.
          for (int i = 0; i < 4; ++i) {
            if (j.sf->isFloat && !df->isFloat) v16[i] = FloatTo(vf[i], 0xFFFF);
            if (!j.sf->isFloat && df->isFloat) vf[i] = static_cast<float>(v16[i] / 65535.0);
          }
          StoreWide(df, d, vf, v16);
          continue;
        }
        DWORD c[4];
        // Narrowed to 8 bits and packed as the virtual layout, a wide pixel goes through the code
        // below like any ARGB8 pixel.
        for (int i = 0; i < 4; ++i) c[i] = j.sf->isFloat ? FloatTo(vf[i], 255) : v16[i] >> 8;
        v = (c[3] << 24) | (c[0] << 16) | (c[1] << 8) | c[2];
      } else {
        v = sf->bitDepth == 8 ? PaletteWord(sf, s[0]) : Load(s, sf->bitDepth);
        if (dstWide) {
          for (int i = 0; i < 4; ++i) {
            const DWORD raw = (v & masks[i]) >> shifts[i];
            // A channel without a mask counts as full, which also keeps its maximum of 0 out of
            // the division. The integer product fits a DWORD for fields of up to 16 bits; a 5-bit
            // 16 gives 16 * 65535 / 31 = 33824.
            vf[i] = masks[i] == 0 ? 1.0f : static_cast<float>(raw) / static_cast<float>(srcMaxes[i]);
            v16[i] = masks[i] == 0 ? 0xFFFF : raw * 65535u / srcMaxes[i];
          }
          StoreWide(df, d, vf, v16);
          continue;
        }
      }
      DWORD r = (v & sf->redMask) >> sf->redShift;
      DWORD g = (v & sf->greenMask) >> sf->greenShift;
      DWORD b = (v & sf->blueMask) >> sf->blueShift;
      DWORD al;
      // The comparison needs the raw fields, so it has to come before the channels are widened.
      if (df->alphaWidth && j.useTrans) {
        al = (r == kr && g == kg && b == kb) ? 0 : dstFullAlpha;
      } else {
        // The alpha image comes first, then full alpha for a source that has none, then the
        // source's own alpha. The image's pointer moves only in this branch; that keeps it in step
        // because ConvertImagePixels switches the key off whenever it uses an alpha image.
        if (j.useAlphaImage) {
          const DWORD av = af->bitDepth == 8 ? PaletteWord(af, a[0]) : Load(a, af->bitDepth);
          a += af->bytesPerPixel;
          al = Widen((av & af->redMask) >> af->redShift, pa);
        } else if (sf->alphaWidth == 0) {
          al = dstFullAlpha;
        } else if (df->alphaMask == 0) {
          al = 0;
        } else {
          al = Widen((v & sf->alphaMask) >> sf->alphaShift, pa);
        }
        // Red has to be taken before alphaOnly clears the colour channels further down.
        if (j.redIsAlpha) al = r;
      }
      if (pr.srcMax) r = Widen(r, pr);
      if (pg.srcMax) g = Widen(g, pg);
      if (pb.srcMax) b = Widen(b, pb);
      if (j.alphaOnly) r = g = b = 0;
      DWORD out = (df->alphaWidth ? al << df->alphaShift : 0) | (b << df->blueShift) | (g << df->greenShift) |
                  (r << df->redShift);
      if (df->bitDepth == 16 || df->bitDepth == 32) out |= df->unusedMask;
      Store(d, df->bitDepth, out);
    }
  }
}

// ---------------------------------------------------------------- early cases
int ToFourBit(const Job& j) {
  // Two pixels share a byte, the first in the low half: indices 3 and 10 make 0xA3. Only an 8-bit
  // source and an even dstX are accepted, and the indices must be within 0..15 so that they do not
  // spill into their neighbour. With an odd width the last byte is written whole, its high half as
  // 0.
  if (j.sf->bitDepth != 8 || (j.dstX & 1)) return -1;
  for (int y = 0; y < j.height; ++y) {
    const BYTE* s = j.SrcRow(y);
    BYTE* d = j.dst + static_cast<ptrdiff_t>(j.dstY + y) * j.dstPitch + j.dstX / 2;
    int x = 0;
    for (; x + 1 < j.width; x += 2) *d++ = static_cast<BYTE>(s[x] + (s[x + 1] << 4));
    if (x < j.width) *d = s[x];
  }
  return 0;
}

// The map remembers the destination index found for each source index, -1 meaning not yet looked
// up, so PackColorForFormat runs at most 256 times however large the image is.
void MatchPalettes(const Job& j) {
  int map[256];
  for (int& m : map) m = -1;
  for (int y = 0; y < j.height; ++y) {
    const BYTE* s = j.SrcRow(y);
    BYTE* d = j.DstRow(y);
    for (int x = 0; x < j.width; ++x) {
      int& m = map[s[x]];
      if (m < 0) {
        const BYTE* e = j.sf->palette[s[x]];
        m = static_cast<int>(PackColorForFormat(j.df, e[2], e[1], e[0], 0));
      }
      d[x] = static_cast<BYTE>(m);
    }
  }
}

void ToPaletteFromRaw(const Job& j) {
  const COLOR_FORMAT* sf = j.sf;
  // Other source depths return with the destination untouched.
  if (sf->bitDepth != 16 && sf->bitDepth != 24 && sf->bitDepth != 32) return;
  for (int y = 0; y < j.height; ++y) {
    const BYTE* s = j.SrcRow(y);
    BYTE* d = j.DstRow(y);
    for (int x = 0; x < j.width; ++x, s += sf->bytesPerPixel) {
      const DWORD v = Load(s, sf->bitDepth);
      d[x] = static_cast<BYTE>(PackColorForFormat(j.df, static_cast<int>((v & sf->redMask) >> sf->redShift),
                                                  static_cast<int>((v & sf->greenMask) >> sf->greenShift),
                                                  static_cast<int>((v & sf->blueMask) >> sf->blueShift),
                                                  static_cast<int>((v & sf->alphaMask) >> sf->alphaShift)));
    }
  }
}

// The highest index met is returned and becomes the result of ConvertImagePixels.
int CopyIndices(const Job& j) {
  int highest = 0;
  for (int y = 0; y < j.height; ++y) {
    const BYTE* s = j.SrcRow(y);
    BYTE* d = j.DstRow(y);
    for (int x = 0; x < j.width; ++x) {
      d[x] = s[x];
      if (s[x] > highest) highest = s[x];
    }
  }
  return highest;
}

// Source and destination have the same colour fields, so only the alpha bits change: cleared where
// the colour equals the key, set everywhere else. The key is compared under the colour masks
// alone, so alpha already in the pixel has no effect.
void KeyOnSameLayout(const Job& j) {
  const COLOR_FORMAT* df = j.df;
  const DWORD key =
      PackColorForFormat(df, (j.transColor >> 16) & 0xFF, (j.transColor >> 8) & 0xFF, j.transColor & 0xFF, 255);
  const DWORD rgb = df->redMask | df->greenMask | df->blueMask;
  const int bits = df->bitDepth;
  for (int y = 0; y < j.height; ++y) {
    const BYTE* s = j.SrcRow(y);
    BYTE* d = j.DstRow(y);
    for (int x = 0; x < j.width; ++x, s += df->bytesPerPixel, d += df->bytesPerPixel) {
      const DWORD v = Load(s, bits);
      Store(d, bits, (v & rgb) == (key & rgb) ? v & ~df->alphaMask : v | df->alphaMask);
    }
  }
}

// Alpha is left out on purpose of the comparison; a caller that copies pixels unchanged must
// compare the alpha masks as well.
bool SameLayout(const COLOR_FORMAT* a, const COLOR_FORMAT* b) {
  return a->bitDepth == b->bitDepth && a->redMask == b->redMask && a->greenMask == b->greenMask &&
         a->blueMask == b->blueMask;
}

}  // namespace

// Returns -1 for an empty rectangle or a refused 4-bit conversion, the highest index for a plain
// index copy and otherwise 0, so a positive result is no error. Nothing is clipped: the caller
// must keep the rectangle inside every buffer. The cases are tried in order, and later ones rely
// on what earlier ones have taken out.
int ConvertImagePixels(BYTE* dstPixels, int dstPitch, const COLOR_FORMAT* dstFormat, const BYTE* srcPixels,
                       int srcPitch, const COLOR_FORMAT* srcFormat, const BYTE* alphaPixels, int alphaPitch,
                       const COLOR_FORMAT* alphaFormat, int dstX, int dstY, const RECT* srcRect, int useTransColor,
                       DWORD transColor, int alphaOnly, int redIsAlpha, int matchPalette) {
  // An all-zero format takes the place of a null alphaFormat, so that the format pointer in the
  // job can be followed without a test.
  static const COLOR_FORMAT kNoFormat = {};
  Job j{dstPixels,
        dstPitch,
        dstFormat,
        srcPixels,
        srcPitch,
        srcFormat,
        alphaPixels,
        alphaPitch,
        alphaFormat ? alphaFormat : &kNoFormat,
        dstX,
        dstY,
        srcRect->left,
        srcRect->top,
        srcRect->right - srcRect->left,
        srcRect->bottom - srcRect->top,
        useTransColor,
        transColor,
        alphaOnly,
        redIsAlpha,
        matchPalette,
        0};
  if (j.width == 0 || j.height == 0) return -1;
  const COLOR_FORMAT* sf = srcFormat;
  const COLOR_FORMAT* df = dstFormat;
  // Real alpha outranks the transparent colour, and the source's own alpha outranks the alpha
  // image. The key therefore works only when the destination has alpha and nothing else supplies
  // it.
  const bool hasAlphaSource = df->alphaWidth && (alphaPixels || sf->alphaWidth);
  j.useAlphaImage = df->alphaWidth && alphaPixels && !sf->alphaWidth;
  if (hasAlphaSource || !df->alphaWidth || redIsAlpha) j.useTrans = 0;
  const bool plainFlags = !alphaOnly && !redIsAlpha;

  if (IsWide(sf) || IsWide(df)) {
    if (plainFlags && !j.useTrans && !j.useAlphaImage && sf->isFloat == df->isFloat &&
        sf->channelBits == df->channelBits && sf->channelCount == df->channelCount &&
        sf->bytesPerPixel == df->bytesPerPixel) {
      CopyRows(j);
      return 0;
    }
    GeneralRule(j);
    return 0;
  }
  if (df->bitDepth == 4) return ToFourBit(j);
  // This must come before the plain index copy, which would keep indices that mean other colours
  // in the destination palette. The 1024 bytes are 256 entries of four.
  if (matchPalette && sf->bitDepth == 8 && df->bitDepth == 8 && MemCompare(sf->palette, df->palette, 1024) != 0) {
    MatchPalettes(j);
    return 0;
  }
  if (df->bitDepth == 8 && sf->bitDepth != 8 && !redIsAlpha) {
    ToPaletteFromRaw(j);
    return 0;
  }
  // The source is 8-bit here, since other depths without redIsAlpha were converted just above.
  if (df->bitDepth == 8 && plainFlags) return CopyIndices(j);
  if (!j.useTrans && !j.useAlphaImage && plainFlags && !IsChannelFormat(sf) && !IsChannelFormat(df) &&
      SameLayout(sf, df) && sf->alphaMask == df->alphaMask) {
    CopyRows(j);
    return 0;
  }
  // The layouts may differ in their alpha mask, as with XRGB8 to ARGB8. With the key in use the
  // source has no alpha of its own to preserve.
  if (df->alphaWidth && j.useTrans && plainFlags && SameLayout(sf, df)) {
    KeyOnSameLayout(j);
    return 0;
  }
  if (!alphaPixels && plainFlags && TryPairLoops(j)) return 0;
  GeneralRule(j);
  return 0;
}

}  // namespace ViRer
