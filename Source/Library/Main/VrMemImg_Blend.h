// The per-pixel blend operations of the software renderer: one kernel,
// instantiated for every pixel format, source kind, blend mode and option,
// that the blits of every geometry share.  A source pixel is prepared once
// (transparency, weights, inverted and brightened channels) and then applied
// to each destination pixel it covers.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Source/Library/Main/VrMemImg.h"

namespace ViRer {

// Saturating per-channel add and subtract of a whole pixel at once; the
// lowest bit of green and red guards the channel below (see the formats'
// documentation), so those bits do not follow a plain per-channel sum.
inline uint32_t MemImgPackedAdd32(uint32_t d, uint32_t s) {
  const uint32_t t = (d & 0x00FEFEFFu) + (s & 0x00FEFEFFu);
  const uint32_t c = t & 0x01010100u;
  return (c - (c >> 8)) | ((d | s) & 0x00010100u) | t;
}
inline uint32_t MemImgPackedAdd16(uint32_t d, uint32_t s) {
  const uint32_t t = (d & 0xF7DEF7DFu) + (s & 0xF7DEF7DFu);
  const uint32_t c = t & 0x08210820u;
  return ((c - (c >> 5)) | ((d | s) & 0x0820u) | t) & 0xFFFFu;
}
inline uint32_t MemImgPackedSub32(uint32_t d, uint32_t s) {
  const uint32_t u = (d | 0x01010100u) - (s & 0xFEFEFEFFu);
  const uint32_t c = u & 0x01010100u;
  return (c - (c >> 8)) & u;
}
inline uint32_t MemImgPackedSub16(uint32_t d, uint32_t s) {
  const uint32_t u = (d | 0x08210820u) - (s & 0xF7DEF7DFu);
  const uint32_t c = u & 0x08210820u;
  return ((c - (c >> 5)) & u) & 0xFFFFu;
}

namespace memimg {

enum BlendKernelMode : int { kCopy = 0, kAlpha = 1, kAdd = 2, kSub = 3, kMul = 4, kInvAlpha = 10, kWeightMul = 11 };

// What a call reads of the draw state, located once.
struct BlendSetup {
  int32_t p;
  const int32_t* pRow;          // product row of p
  const int32_t* pSignedRow;    // signed product row of p, at its zero entry
  const int32_t* brightRow[3];  // product rows of the bright colour's blue, green, red
  const BYTE* graphTable;
  const BYTE* palette;
  uint32_t transparentColor;
};

// A source pixel made ready: whether it is drawn, its weights and channels.
struct PreparedPixel {
  uint32_t word;   // the source word (palette entry) for whole-word copies
  int32_t s[3];    // blue, green, red after inversion and bright
  int32_t c[3];    // blue, green, red as read (for the add's alpha-first rule)
  int32_t a;       // source alpha when it weights
  int32_t n;       // number of weights in use
  int64_t w;       // their product
  int64_t v;       // the product with 256 for each weight that may apply but does not (and p where it
                   // weights), so that every pixel of a variant blends with one shift
  bool copy;       // no weight applies
  bool alphaOnly;  // the weights are exactly the alpha
  bool skip;
};

struct Format32 {
  static constexpr int kBytes = 4;
  static constexpr int kBits[3] = {8, 8, 8};
  static uint32_t Load(const BYTE* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  static void Store(BYTE* p, uint32_t v) { std::memcpy(p, &v, 4); }
  static void Split(uint32_t w, int32_t c[3]) {
    c[0] = w & 0xFF;
    c[1] = (w >> 8) & 0xFF;
    c[2] = (w >> 16) & 0xFF;
  }
  // The channels written over d, whose fourth byte stays.
  static uint32_t Join(uint32_t d, const int32_t c[3]) {
    return (d & 0xFF000000u) | (static_cast<uint32_t>(c[2] & 0xFF) << 16) | (static_cast<uint32_t>(c[1] & 0xFF) << 8) |
           static_cast<uint32_t>(c[0] & 0xFF);
  }
  static uint32_t Amount(const int32_t q[3]) { return Join(0, q) & 0x00FFFFFFu; }
  static int32_t Alpha(const BYTE* p) { return p[3]; }
  static uint32_t Add(uint32_t d, uint32_t s) { return MemImgPackedAdd32(d, s); }
  static uint32_t Sub(uint32_t d, uint32_t s) { return MemImgPackedSub32(d, s); }
};

struct Format16 {
  static constexpr int kBytes = 2;
  static constexpr int kBits[3] = {5, 6, 5};
  static uint32_t Load(const BYTE* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
  static void Store(BYTE* p, uint32_t v) {
    const uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
  }
  static void Split(uint32_t w, int32_t c[3]) {
    c[0] = w & 0x1F;
    c[1] = (w >> 5) & 0x3F;
    c[2] = (w >> 11) & 0x1F;
  }
  static uint32_t Join(uint32_t, const int32_t c[3]) {
    return (static_cast<uint32_t>(c[2] & 0x1F) << 11) | (static_cast<uint32_t>(c[1] & 0x3F) << 5) |
           static_cast<uint32_t>(c[0] & 0x1F);
  }
  static uint32_t Amount(const int32_t q[3]) {
    return (static_cast<uint32_t>(q[2]) << 11) + (static_cast<uint32_t>(q[1]) << 5) + static_cast<uint32_t>(q[0]);
  }
  // A 16-bit pixel with alpha: the colour word, then the alpha byte.
  static int32_t Alpha(const BYTE* p) { return p[2]; }
  static uint32_t Add(uint32_t d, uint32_t s) { return MemImgPackedAdd16(d, s); }
  static uint32_t Sub(uint32_t d, uint32_t s) { return MemImgPackedSub16(d, s); }
};

// One variant of the operation: pixel format, palette or direct source,
// blend mode and options, all fixed at compile time.
template <class F, bool Palette, int Mode, bool Graph, bool Bright, bool Alpha, bool Trans>
struct PixelKernel {
  using Format = F;
  static constexpr bool kGraph = Graph;
  static constexpr int kMode = Mode;
  static constexpr bool kBright = Bright;
  static constexpr bool kPalette = Palette;
  static constexpr bool kTrans = Trans;
  static constexpr int kSourceBytes = Palette ? 1 : (Alpha && F::kBytes == 2 ? 4 : F::kBytes);
  // An alpha channel weighs only under transparency; without it the image
  // is drawn opaque, its alpha byte read as part of the texel, as the
  // graph draws promise and the devices do.
  static constexpr bool kUsesAlpha = Alpha && !Palette && Trans;

  // Weights a pixel of this variant may carry, and the shift of its blends.
  static constexpr int kWeights = (Graph ? 1 : 0) + (kUsesAlpha ? 1 : 0);
  static constexpr bool kTimesP = Mode == kAlpha || Mode == kInvAlpha || Mode == kWeightMul;
  static constexpr int kShift = 8 * kWeights + (kTimesP ? 8 : 0);
  // Products that fit 32 bits are computed in 32 bits.
  using Wide = std::conditional_t<(kShift > 16), int64_t, int32_t>;

  static void Prepare(const BlendSetup& b, const BYTE* src, const BYTE* graph, PreparedPixel& out) {
    uint32_t raw;
    if constexpr (Palette) {
      raw = *src;
      out.word = F::Load(b.palette + raw * F::kBytes);
    } else {
      raw = F::Load(src);
      if constexpr (F::kBytes == 4)
        out.word = raw;
      else
        out.word = raw & 0xFFFFu;
    }
    out.a = 0;
    out.n = 0;
    out.w = 1;
    out.v = 1;
    out.copy = true;
    out.alphaOnly = false;
    out.skip = false;
    if constexpr (kUsesAlpha) {
      const int32_t a = F::Alpha(src);
      // Under transparency alpha 255 carries no weight and alpha 0 is not
      // drawn; where the weight multiplies the blend, a weight of 0 leaves
      // the destination as it is, so no test is needed.
      const bool absent = Trans && a == 255;
      if constexpr (!kTimesP) {
        if (Trans && a == 0) {
          out.skip = true;
          return;
        }
      }
      out.a = absent ? 0 : a;
      out.n = absent ? 0 : 1;
      out.w = absent ? 1 : a;
      out.v = absent ? 256 : a;
      out.copy = absent;
      out.alphaOnly = !absent && !Graph;
    } else if constexpr (Trans) {
      if (raw == b.transparentColor) {
        out.skip = true;
        return;
      }
    }
    if constexpr (Graph) {
      const int32_t t = b.graphTable[*graph];
      ++out.n;
      out.w *= t;
      out.v *= t;
      out.copy = false;
    }
    if constexpr (kTimesP) out.v *= b.p;
    F::Split(out.word, out.c);
    _Pragma("GCC unroll 3") for (int i = 0; i < 3; ++i) {
      int32_t v = out.c[i];
      if constexpr (Mode == kInvAlpha) v = (F::kBytes == 4 ? 255 : (1 << F::kBits[i]) - 1) - v;
      if constexpr (Bright) v = b.brightRow[i][v];
      out.s[i] = v;
    }
  }

  // A flat colour (in the destination's format) tinted once through the
  // bright rows; the fourth byte stays.  The variant without options then
  // prepares it as a direct-colour pixel, so that mode 10 inverts the
  // tinted colour.
  static uint32_t FlatWord(const BlendSetup& b, uint32_t colour) {
    int32_t c[3];
    F::Split(colour, c);
    _Pragma("GCC unroll 3") for (int i = 0; i < 3; ++i) c[i] = b.brightRow[i][c[i]];
    return F::Join(colour, c);
  }

  // d blended towards x by the pixel's weight: floor((d x 2^k + (x - d) x v) / 2^k).
  static int32_t Towards(const PreparedPixel& s, int32_t d, int32_t x) {
    return d + static_cast<int32_t>((static_cast<Wide>(x - d) * static_cast<Wide>(s.v)) >> kShift);
  }

  // Mode 1's formulas (also 10 and 11): x is what d blends towards.  A
  // 16-bit pixel with no weight takes the signed table instead.
  static int32_t Weighted(const BlendSetup& b, const PreparedPixel& s, int32_t d, int32_t x) {
    if constexpr (F::kBytes == 2) {
      if constexpr (kWeights == 0) return d + b.pSignedRow[x - d];
      if (s.n == 0) return d + b.pSignedRow[x - d];
    }
    return Towards(s, d, x);
  }

  static void Apply(const BlendSetup& b, const PreparedPixel& s, BYTE* dst) {
    const uint32_t d = F::Load(dst);
    if constexpr (Mode == kAdd || Mode == kSub) {
      int32_t q[3];
      _Pragma("GCC unroll 3") for (int i = 0; i < 3; ++i) q[i] = Amount(b, s, i);
      const uint32_t amount = F::Amount(q);
      F::Store(dst, Mode == kAdd ? F::Add(d, amount) : F::Sub(d, amount));
      return;
    } else {
      int32_t dc[3];
      F::Split(d, dc);
      int32_t r[3];
      _Pragma("GCC unroll 3") for (int i = 0; i < 3; ++i) {
        if constexpr (Mode == kCopy) {
          r[i] = kWeights == 0 ? s.s[i] : Towards(s, dc[i], s.s[i]);
        } else if constexpr (Mode == kAlpha || Mode == kInvAlpha) {
          r[i] = Weighted(b, s, dc[i], s.s[i]);
        } else if constexpr (Mode == kMul) {
          r[i] = static_cast<int32_t>((static_cast<int64_t>(s.s[i]) * dc[i] * s.v) >> (F::kBits[i] + kShift));
        } else {  // weighted multiply
          const int32_t m = (s.s[i] * dc[i]) >> F::kBits[i];
          if (F::kBytes == 2 && i == 1 && s.alphaOnly && !Bright) {
            const int32_t m2 = (s.s[i] * dc[i]) >> 1;
            r[i] = static_cast<int32_t>(
                (static_cast<int64_t>(dc[i]) * (1 << 21) + static_cast<int64_t>(m2 - 32 * dc[i]) * s.a * b.p) >> 21);
          } else {
            r[i] = Weighted(b, s, dc[i], m);
          }
        }
      }
      uint32_t out = F::Join(d, r);
      // A copy without bright takes the source's fourth byte too.
      if constexpr (Mode == kCopy && !Bright && F::kBytes == 4)
        if (s.copy) out = s.word;
      F::Store(dst, out);
    }
  }

  // The add and subtract amount of one channel.
  static int32_t Amount(const BlendSetup& b, const PreparedPixel& s, int i) {
    if constexpr (F::kBytes == 4) {
      if (s.n == 0) return b.pRow[s.s[i]];
      return static_cast<int32_t>((static_cast<int64_t>(s.s[i]) * s.w * b.p) >> (8 * s.n + 8));
    } else {
      if (Bright && s.alphaOnly) return b.pRow[b.brightRow[i][(s.c[i] * s.a) >> 8]];
      return b.pRow[static_cast<int32_t>((s.s[i] * s.w) >> (8 * s.n))];
    }
  }
};

}  // namespace memimg
}  // namespace ViRer
