// Rows of the blend kernel, several pixels at a time with SSE2 (the x86-64
// baseline).  The source pixels of a stretch of row are prepared one by one
// through the kernel (their tests and table reads) and staged as a colour
// word, a weight and a mask each; or, for direct-colour 32-bit sources
// without a blend graph, four at a time in registers.  The staged pixels are
// then blended 128 bits at a time: four 32-bit or eight 16-bit pixels.  The
// arithmetic is the per-pixel kernel's, bit for bit.  Variants not covered
// and builds without SSE2 run the per-pixel loops.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Source/Library/Main/VrMemImg_Blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ViRer {
namespace memimg {

// Forces the per-pixel loops everywhere (tests hold both paths to the model).
void SetPortableLoops(bool portable);
bool PortableLoops();

// The blends towards a value (modes 0, 1, 10 and 11) whose weight fits 16
// bits: one weight (8-bit shift) or one weight times p (16-bit shift).
template <class K>
constexpr bool kBlendsTowards = (K::kMode == kCopy || K::kMode == kAlpha || K::kMode == kInvAlpha ||
                                 K::kMode == kWeightMul) &&
                                (K::kShift == 8 || K::kShift == 16);
// Of 32-bit pixels: copies, those blends, multiplies by at most one weight,
// and every add and subtract (whose amounts are staged per source pixel).
template <class K>
constexpr bool kRowBlendable32 = K::Format::kBytes == 4 &&
                                 (kBlendsTowards<K> || (K::kMode == kCopy && K::kShift == 0) ||
                                  (K::kMode == kMul && K::kShift <= 8) || K::kMode == kAdd || K::kMode == kSub);
// Of 16-bit pixels: copies, the blends towards a value (except the weighted
// multiply by alpha alone with its finer green), multiplies by at most one
// weight, and every add and subtract.
template <class K>
constexpr bool kRowBlendable16 = K::Format::kBytes == 2 &&
                                 ((K::kMode == kCopy && K::kShift == 0) || kBlendsTowards<K> ||
                                  (K::kMode == kMul && K::kShift <= 8) || K::kMode == kAdd || K::kMode == kSub) &&
                                 !(K::kMode == kWeightMul && K::kUsesAlpha && !K::kGraph && !K::kBright);
template <class K>
constexpr bool kRowBlendable = kRowBlendable32<K> || kRowBlendable16<K>;

#if defined(__SSE2__)

template <class K>
struct RowBlend {
  static constexpr bool kAvailable = kRowBlendable<K>;
  static constexpr int kStage = 64;
  // A copy without bright takes the source's fourth byte; every other pixel
  // keeps the destination's.  The staged masks say which bytes of the
  // destination stay: its fourth byte, or the whole pixel where nothing is
  // drawn.
  static constexpr bool kMayTakeTop = K::kMode == kCopy && !K::kBright;
  static constexpr uint32_t kTop = 0xFF000000u;

  // Direct-colour sources without a blend graph are prepared four at a time
  // too; the others pixel by pixel through the kernel.
  static constexpr bool kAddsOrSubtracts = K::kMode == kAdd || K::kMode == kSub;
  static constexpr bool kStageInRegisters = K::Format::kBytes == 4 && !K::kPalette && !K::kGraph && !kAddsOrSubtracts;
  // Pixels per 128 bits, and a staged pixel.
  static constexpr int kGroup = 16 / K::Format::kBytes;
  using Word = std::conditional_t<K::Format::kBytes == 4, uint32_t, uint16_t>;
  struct Staged {
    Word colour, keep;  // the colour (or amount); the destination bits that stay
    uint16_t weight;
    uint16_t table;  // 16-bit pixels without a weight: all ones where the signed product table applies
  };

  // Blends the row's pixels; answers how many it drew (the rest are left
  // to the per-pixel loop).
  static int Run(const BlendSetup& b, const BYTE* src, const BYTE* graph, BYTE* dst, int width) {
    if constexpr (kStageInRegisters) {
      const int whole = width & ~3;
      const Constants c = MakeConstants(b);
      for (int i = 0; i < whole; i += 4) {
        __m128i colour, weights, keep;
        Stage4(c, src + i * K::kSourceBytes, colour, weights, keep);
        if (!LeavesAll4(weights, keep)) Blend4(colour, weights, keep, dst + i * 4);
      }
      return whole;
    } else {
      StagedRow row(b, dst);
      for (int i = 0; i < width; ++i) {
        row.Source(src + i * K::kSourceBytes, K::kGraph ? graph + i : nullptr);
        row.Column();
      }
      row.Flush();
      return width;
    }
  }

  // A row of destination pixels drawn left to right: the source pixel of
  // each is staged once however many destination pixels show it, and the
  // staged pixels are blended a block at a time.
  class StagedRow {
   public:
    StagedRow(const BlendSetup& b, BYTE* dst) : b_(b), dst_(dst), p_(_mm_set1_epi16(static_cast<int16_t>(b.p))) {}
    // The source pixel the next destination pixels show.
    void Source(const BYTE* src, const BYTE* graph) { Stage(b_, src, graph, pixel_); }
    // One more destination pixel showing it.
    void Column() {
      colours_[count_] = pixel_.colour;
      keeps_[count_] = pixel_.keep;
      weights_[count_] = pixel_.weight;
      tables_[count_] = pixel_.table;
      if (++count_ == kStage) Flush();
    }
    void Flush() {
      constexpr int kBytes = K::Format::kBytes;
      int i = 0;
      for (; i + kGroup <= count_; i += kGroup) BlendGroupAt(i, dst_ + i * kBytes);
      if (i < count_) {
        // The last pixels through a copy of the destination, the group
        // filled up with pixels that draw nothing.
        const size_t rest = static_cast<size_t>(count_ - i) * kBytes;
        for (int j = count_; j < i + kGroup; ++j) {
          colours_[j] = 0;
          keeps_[j] = static_cast<Word>(~Word{0});
          weights_[j] = tables_[j] = 0;
        }
        alignas(16) BYTE group[16] = {};
        std::memcpy(group, dst_ + i * kBytes, rest);
        BlendGroupAt(i, group);
        std::memcpy(dst_ + i * kBytes, group, rest);
      }
      dst_ += count_ * kBytes;
      count_ = 0;
    }

   private:
    static __m128i Load(const void* at) { return _mm_load_si128(static_cast<const __m128i*>(at)); }
    void BlendGroupAt(int i, BYTE* dst) {
      if constexpr (kGroup == 4) {
        const __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weights_ + i));
        Blend4(Load(colours_ + i), _mm_unpacklo_epi16(w, w), Load(keeps_ + i), dst);
      } else {
        Blend8(Load(colours_ + i), Load(weights_ + i), Load(tables_ + i), Load(keeps_ + i), p_, dst);
      }
    }
    const BlendSetup& b_;
    BYTE* dst_;
    __m128i p_;
    int count_ = 0;
    Staged pixel_{};
    alignas(16) Word colours_[kStage + kGroup];
    alignas(16) Word keeps_[kStage + kGroup];
    alignas(16) uint16_t weights_[kStage + kGroup];
    alignas(16) uint16_t tables_[kStage + kGroup];
  };

  // One source pixel as the colour it blends towards and its weight (for
  // the add and subtract, the amount, which writes the whole word); a
  // pixel not drawn keeps the destination.
  static void Stage(const BlendSetup& b, const BYTE* src, const BYTE* graph, Staged& out) {
    PreparedPixel pixel;
    K::Prepare(b, src, graph, pixel);
    out.weight = out.table = 0;
    if (pixel.skip) {
      out.colour = 0;
      out.keep = static_cast<Word>(~Word{0});
      return;
    }
    if constexpr (kAddsOrSubtracts) {
      int32_t q[3];
      for (int i = 0; i < 3; ++i) q[i] = K::Amount(b, pixel, i);
      out.colour = static_cast<Word>(K::Format::Amount(q));
      out.keep = 0;
      return;
    }
    out.weight = static_cast<uint16_t>(pixel.v);
    if constexpr (K::Format::kBytes == 4) {
      out.colour = (pixel.word & kTop) | static_cast<uint32_t>(pixel.s[2]) << 16 |
                   static_cast<uint32_t>(pixel.s[1]) << 8 | static_cast<uint32_t>(pixel.s[0]);
      out.keep = kMayTakeTop && pixel.copy ? 0u : kTop;
    } else {
      out.colour = static_cast<Word>(K::Format::Join(0, pixel.s));
      out.keep = 0;
      out.table = K::kTimesP && pixel.n == 0 ? 0xFFFFu : 0;
    }
  }

  // What the four-pixel preparation reads of the draw state.
  struct Constants {
    __m128i p;            // p in the low half of each 32-bit lane
    __m128i transparent;  // the transparent colour in each lane
    __m128i bright;       // the bright colour's blue, green, red (and 0) in 16-bit lanes
  };
  static Constants MakeConstants(const BlendSetup& b) {
    // The product rows hold floor(b x 255 / 255) = b at 255.
    const int16_t blue = static_cast<int16_t>(b.brightRow[0][255]), green = static_cast<int16_t>(b.brightRow[1][255]),
                  red = static_cast<int16_t>(b.brightRow[2][255]);
    return {_mm_set1_epi32(b.p), _mm_set1_epi32(static_cast<int>(b.transparentColor)),
            _mm_setr_epi16(blue, green, red, 0, blue, green, red, 0)};
  }

  // Four direct-colour source pixels prepared as Prepare does one: the
  // colour (inverted, brightened), the weights as 16-bit pairs per pixel,
  // and the bytes of the destination that stay.
  static void Stage4(const Constants& c, const BYTE* src, __m128i& colour, __m128i& weights, __m128i& keep) {
    const __m128i top = _mm_set1_epi32(static_cast<int>(kTop));
    const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    colour = raw;
    if constexpr (K::kMode == kInvAlpha) colour = _mm_xor_si128(colour, _mm_set1_epi32(0x00FFFFFF));
    if constexpr (K::kBright) colour = Brighten(c, colour);
    // A copy without weights takes the whole source word.
    keep = kMayTakeTop && K::kWeights == 0 ? _mm_setzero_si128() : top;
    __m128i w;  // per pixel, below 2^16
    if constexpr (K::kUsesAlpha) {
      w = _mm_srli_epi32(raw, 24);
      if constexpr (K::kTrans) {
        // Alpha 255 carries no weight (256); alpha 0 is not drawn.
        const __m128i absent = _mm_cmpeq_epi32(w, _mm_set1_epi32(255));
        if constexpr (!K::kTimesP) keep = _mm_or_si128(keep, _mm_cmpeq_epi32(w, _mm_setzero_si128()));
        w = _mm_sub_epi32(w, absent);
        if constexpr (kMayTakeTop) keep = _mm_andnot_si128(absent, keep);
      }
    } else {
      w = _mm_set1_epi32(1);
      if constexpr (K::kTrans) {
        const __m128i transparent = _mm_cmpeq_epi32(raw, c.transparent);
        w = _mm_andnot_si128(transparent, w);
        keep = _mm_or_si128(keep, transparent);
      }
    }
    // Both factors fit 16 bits and so does their product.
    if constexpr (K::kTimesP) w = _mm_mullo_epi16(w, c.p);
    weights = _mm_or_si128(w, _mm_slli_epi32(w, 16));
  }

  // Whether four staged pixels leave the destination as it is: each keeps
  // all of it (transparent, or alpha 0 where the weight is not times p),
  // or, blending towards a value, weighs 0 and keeps the fourth byte, for
  // floor((d x 2^k + (x - d) x 0) / 2^k) is d.
  static bool LeavesAll4(__m128i weights, __m128i keep) {
    __m128i unchanged = _mm_cmpeq_epi32(keep, _mm_set1_epi32(-1));
    if constexpr (kBlendsTowards<K>) {
      const __m128i top = _mm_set1_epi32(static_cast<int>(kTop));
      const __m128i keepsTop = _mm_cmpeq_epi32(_mm_and_si128(keep, top), top);
      const __m128i weightless = _mm_cmpeq_epi32(weights, _mm_setzero_si128());
      unchanged = _mm_or_si128(unchanged, _mm_and_si128(weightless, keepsTop));
    }
    return _mm_movemask_epi8(unchanged) == 0xFFFF;
  }

  // Each channel scaled by the bright colour's: floor(c x b / 255), which
  // is (x + 1 + (x >> 8)) >> 8 for x = c x b.
  static __m128i Brighten(const Constants& c, __m128i colour) {
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
    auto scale = [&](__m128i channels) {
      const __m128i x = _mm_mullo_epi16(channels, c.bright);
      return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
    };
    const __m128i top = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i scaled =
        _mm_packus_epi16(scale(_mm_unpacklo_epi8(colour, zero)), scale(_mm_unpackhi_epi8(colour, zero)));
    return _mm_or_si128(_mm_andnot_si128(top, scaled), _mm_and_si128(colour, top));
  }

  // Four destination pixels under their staged colours; `weights` holds
  // each pixel's weight twice, as 16-bit lanes.  The fourth byte comes
  // from the colour unless the mask keeps the destination's.
  static void Blend4(__m128i s, __m128i weights, __m128i keep, BYTE* dst) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    __m128i result = s;
    if constexpr (kAddsOrSubtracts) {
      result = Packed32(d, s);
    } else if constexpr (K::kMode != kCopy || K::kWeights != 0) {
      const __m128i zero = _mm_setzero_si128();
      const __m128i low =
          Channels(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi32(weights, weights));
      const __m128i high =
          Channels(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi32(weights, weights));
      const __m128i top = _mm_set1_epi32(static_cast<int>(kTop));
      result = _mm_or_si128(_mm_andnot_si128(top, _mm_packus_epi16(low, high)), _mm_and_si128(s, top));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                     _mm_or_si128(_mm_and_si128(d, keep), _mm_andnot_si128(keep, result)));
  }

  // The packed saturating add or subtract of a format (MemImgPackedAdd32
  // and the three others) on 32-bit lanes: the channels' upper bits, the
  // carry and guard bits, and the distance from a carry to its channel's
  // lowest bit.
  template <uint32_t Upper, uint32_t Carries, uint32_t Guards, int Shift>
  static __m128i Packed(__m128i d, __m128i s) {
    const __m128i upper = _mm_set1_epi32(static_cast<int>(Upper)), carries = _mm_set1_epi32(static_cast<int>(Carries));
    if constexpr (K::kMode == kAdd) {
      const __m128i t = _mm_add_epi32(_mm_and_si128(d, upper), _mm_and_si128(s, upper));
      const __m128i c = _mm_and_si128(t, carries);
      const __m128i saturated = _mm_sub_epi32(c, _mm_srli_epi32(c, Shift));
      return _mm_or_si128(_mm_or_si128(saturated, _mm_and_si128(_mm_or_si128(d, s), _mm_set1_epi32(Guards))), t);
    } else {
      const __m128i u = _mm_sub_epi32(_mm_or_si128(d, carries), _mm_and_si128(s, upper));
      const __m128i c = _mm_and_si128(u, carries);
      return _mm_and_si128(_mm_sub_epi32(c, _mm_srli_epi32(c, Shift)), u);
    }
  }
  // Four 32-bit pixels.
  static __m128i Packed32(__m128i d, __m128i s) {
    if constexpr (K::kMode == kAdd)
      return Packed<0x00FEFEFFu, 0x01010100u, 0x00010100u, 8>(d, s);
    else
      return Packed<0xFEFEFEFFu, 0x01010100u, 0, 8>(d, s);
  }
  // Eight 16-bit pixels, through 32-bit lanes and back.
  static __m128i Packed16(__m128i d, __m128i s) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low =
        Packed<0xF7DEF7DFu, 0x08210820u, 0x0820u, 5>(_mm_unpacklo_epi16(d, zero), _mm_unpacklo_epi16(s, zero));
    const __m128i high =
        Packed<0xF7DEF7DFu, 0x08210820u, 0x0820u, 5>(_mm_unpackhi_epi16(d, zero), _mm_unpackhi_epi16(s, zero));
    // The low 16 bits of each lane, packed through the signed range.
    const __m128i word = _mm_set1_epi32(0xFFFF), bias = _mm_set1_epi32(0x8000);
    const __m128i packed =
        _mm_packs_epi32(_mm_sub_epi32(_mm_and_si128(low, word), bias), _mm_sub_epi32(_mm_and_si128(high, word), bias));
    return _mm_xor_si128(packed, _mm_set1_epi16(static_cast<int16_t>(0x8000)));
  }

  // Eight 16-bit destination pixels under their staged colours, field by
  // field.
  static void Blend8(__m128i s, __m128i weights, __m128i table, __m128i keep, __m128i p, BYTE* dst) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    __m128i result = s;
    if constexpr (kAddsOrSubtracts) {
      result = Packed16(d, s);
    } else if constexpr (K::kMode != kCopy || K::kWeights != 0) {
      result = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(Field<11, 5>(d, s, weights, table, p), 11),
                                         _mm_slli_epi16(Field<5, 6>(d, s, weights, table, p), 5)),
                            Field<0, 5>(d, s, weights, table, p));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                     _mm_or_si128(_mm_and_si128(d, keep), _mm_andnot_si128(keep, result)));
  }

  // One field of eight 16-bit pixels: bits `At` on, `Bits` wide.
  template <int At, int Bits>
  static __m128i Field(__m128i dWord, __m128i sWord, __m128i v, __m128i table, __m128i p) {
    const __m128i mask = _mm_set1_epi16((1 << Bits) - 1);
    const __m128i d = _mm_and_si128(_mm_srli_epi16(dWord, At), mask);
    __m128i x = _mm_and_si128(_mm_srli_epi16(sWord, At), mask);
    if constexpr (K::kMode == kMul) {
      // (s x d x v) >> (Bits + k); with a weight (k = 8) the high half of
      // the unsigned product of s x d x 2^(8 - Bits) and v.
      const __m128i product = _mm_mullo_epi16(x, d);
      if constexpr (K::kShift == 0)
        return _mm_srli_epi16(product, Bits);
      else
        return _mm_mulhi_epu16(_mm_slli_epi16(product, 8 - Bits), v);
    }
    if constexpr (K::kMode == kWeightMul) x = _mm_srli_epi16(_mm_mullo_epi16(x, d), Bits);
    __m128i r = Towards(d, x, v);
    if constexpr (K::kTimesP)
      r = _mm_or_si128(_mm_and_si128(table, SignedProduct(d, x, p)), _mm_andnot_si128(table, r));
    return _mm_and_si128(r, mask);
  }

  // d + S[p][x - d]: (x - d) x p / 255 truncated toward 0, from its
  // magnitude u (at most 63 x 255) as (u + 1 + (u >> 8)) >> 8.
  static __m128i SignedProduct(__m128i d, __m128i x, __m128i p) {
    const __m128i y = _mm_mullo_epi16(_mm_sub_epi16(x, d), p);
    const __m128i sign = _mm_srai_epi16(y, 15);
    const __m128i u = _mm_sub_epi16(_mm_xor_si128(y, sign), sign);
    const __m128i q = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(u, _mm_set1_epi16(1)), _mm_srli_epi16(u, 8)), 8);
    return _mm_add_epi16(d, _mm_sub_epi16(_mm_xor_si128(q, sign), sign));
  }

  // The channels of one mode in 16-bit lanes.
  static __m128i Channels(__m128i d, __m128i s, __m128i v) {
    if constexpr (K::kMode == kMul) {
      // (s x d x v) >> (8 + k); with a weight (k = 8) the high half of
      // the unsigned product of s x d and v.
      const __m128i product = _mm_mullo_epi16(s, d);
      if constexpr (K::kShift == 0)
        return _mm_srli_epi16(product, 8);
      else
        return _mm_mulhi_epu16(product, v);
    } else if constexpr (K::kMode == kWeightMul) {
      return Towards(d, _mm_srli_epi16(_mm_mullo_epi16(s, d), 8), v);
    } else {
      return Towards(d, s, v);
    }
  }

  // d blended towards x by v: floor((d x 2^k + (x - d) x v) / 2^k).
  static __m128i Towards(__m128i d, __m128i x, __m128i v) {
    if constexpr (K::kShift == 8) {
      // v is at most 256: d (256 - v) + x v stays below 2^16.
      const __m128i keep = _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(256), v));
      return _mm_srli_epi16(_mm_add_epi16(keep, _mm_mullo_epi16(x, v)), 8);
    } else {
      // The high half of the signed product (x - d) v; v is unsigned, so
      // where its top bit is set the signed multiply took v - 2^16 and the
      // high half lacks one (x - d).
      const __m128i diff = _mm_sub_epi16(x, d);
      const __m128i high = _mm_mulhi_epi16(diff, v);
      const __m128i fix = _mm_and_si128(diff, _mm_srai_epi16(v, 15));
      return _mm_add_epi16(d, _mm_add_epi16(high, fix));
    }
  }
};

#else

template <class K>
struct RowBlend {
  static constexpr bool kAvailable = false;
  static int Run(const BlendSetup&, const BYTE*, const BYTE*, BYTE*, int) { return 0; }
  struct StagedRow {
    StagedRow(const BlendSetup&, BYTE*) {}
    void Source(const BYTE*, const BYTE*) {}
    void Column() {}
    void Flush() {}
  };
};

#endif

}  // namespace memimg
}  // namespace ViRer
