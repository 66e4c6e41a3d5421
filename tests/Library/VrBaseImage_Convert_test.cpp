// ConvertImagePixels against a slow model of the general per-pixel rule,
// written here from the formulas, on random pixels of every format pair the
// fast loops must not change; the pairs whose loops differ against their
// stated values; and the whole-rectangle cases of the cascade.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"

using namespace ViRer;

namespace {

// Each test here builds COLOR_FORMAT descriptions and small pixel buffers, runs ConvertImagePixels
// on them and compares the stored destination values. For the broad comparison, AllFormats
// supplies the pairs, DiffersFromGeneralRule filters out those with values of their own, and
// ExpectModelResults converts random pixels and asks ModelPixel what each one should have become.
// The filtered pairs are pinned by a table of input and expected values instead. The remaining
// tests set up one special case each by hand, such as keys, palettes, an alpha image or float
// channels. Pixels are handled as little-endian stored values through LoadValue and StoreValue, so
// one comparison serves every pixel size.
struct NamedFormat {
  const char* name;
  COLOR_FORMAT format;
};

// The masks come in red, green, blue, alpha order, and an alpha mask of 0 means the format has no
// alpha. The channel count, channel width and float arguments that later tests pass to
// MakeColorFormat keep their defaults here.
COLOR_FORMAT Masks(int depth, DWORD r, DWORD g, DWORD b, DWORD a) {
  COLOR_FORMAT f;
  MakeColorFormat(&f, depth, r, g, b, a);
  return f;
}

COLOR_FORMAT RandomPalette(int alpha, uint32_t seed) {
  COLOR_FORMAT f;
  MakePAL8ColorFormat(&f, alpha);
  // A fixed seed gives the same palette on every run, so a failing index can be reproduced. Alpha
  // bytes are drawn from the same sequence, so asking for alpha also changes the colours that
  // follow.
  std::mt19937 rng(seed);
  for (auto& e : f.palette) {
    // Palette entries are stored blue, green, red, alpha; ModelPixel relies on this order when it
    // joins an entry into one value.
    for (int i = 0; i < 3; ++i) e[i] = static_cast<BYTE>(rng());
    if (alpha) e[3] = static_cast<BYTE>(rng());
  }
  // One entry exactly the transparent colour used below.
  f.palette[7][0] = 0x33, f.palette[7][1] = 0x22, f.palette[7][2] = 0x11;
  return f;
}

std::vector<NamedFormat> AllFormats() {
  // The names are keys: DiffersFromGeneralRule and the table of listed pairs look formats up by
  // these exact strings. A renamed format would no longer be recognised as an exception and would
  // be held to the general rule.
  return {{"ARGB8", Masks(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)},
          {"XRGB8", Masks(32, 0xFF0000, 0xFF00, 0xFF, 0)},
          {"ABGR8", Masks(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000)},
          {"XBGR8", Masks(32, 0xFF, 0xFF00, 0xFF0000, 0)},
          {"RGB8", Masks(24, 0xFF0000, 0xFF00, 0xFF, 0)},
          {"BGR8", Masks(24, 0xFF, 0xFF00, 0xFF0000, 0)},
          {"R5G6B5", Masks(16, 0xF800, 0x7E0, 0x1F, 0)},
          {"X1R5G5B5", Masks(16, 0x7C00, 0x3E0, 0x1F, 0)},
          {"A1R5G5B5", Masks(16, 0x7C00, 0x3E0, 0x1F, 0x8000)},
          {"R5G5B5X1", Masks(16, 0xF800, 0x7C0, 0x3E, 0)},
          {"A4R4G4B4", Masks(16, 0xF00, 0xF0, 0xF, 0xF000)},
          {"A2R10G10B10", Masks(32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000)},
          {"PAL8", RandomPalette(0, 5)},
          {"PAL8A", RandomPalette(1, 6)}};
}

// ---------------------------------------------------------------- the model
DWORD Field(DWORD v, DWORD mask) {
  // A zero mask has to leave here, because the loop below looks for a set bit and would never find
  // one. With mask 0x7E0 the shift ends at 5, so the value 0x07E0 gives 63.
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  return (v & mask) >> shift;
}
int Width(DWORD mask) {
  int n = 0;
  // Counts the set bits, so 0x7E0 gives 6 and an absent channel gives 0.
  for (; mask; mask >>= 1) n += mask & 1;
  return n;
}
int Shift(DWORD mask) {
  int s = 0;
  while (mask && !((mask >> s) & 1)) ++s;
  // An absent channel shifts by 0, which lets callers use the result without testing the mask
  // first.
  return mask ? s : 0;
}

DWORD ModelConvert(DWORD d, int sw, int dw, DWORD srcMax) {
  if (sw == dw) return d;
  // Narrowing drops the low bits without rounding: 8 to 5 bits turns 0xFF into 31.
  if (sw > dw) return d >> (sw - dw);
  // A source channel that does not exist has a maximum of 0; returning here keeps the division
  // below from dividing by zero.
  if (srcMax == 0) return 0;
  const int up = dw - sw;
  // The value is shifted up and the new low bits are filled in proportion to it, so that full
  // scale stays full scale. From 5 to 8 bits, 31 gives 248 + 7 * 31 / 31 = 255, 16 gives 128 + 112
  // / 31 = 131, and 1 gives 8 + 0 = 8.
  return (d << up) + ((1u << up) - 1) * d / srcMax;
}

// The general rule for mask-described formats, no alpha image and no flags
// other than the transparent colour.  src is the stored value (an index for
// palette sources); the result is the stored destination value.
DWORD ModelPixel(const COLOR_FORMAT& s, const COLOR_FORMAT& d, DWORD src, bool trans, DWORD transColor) {
  const bool palette = s.bitDepth == 8;
  // A palette entry is joined into one 32-bit value with blue lowest, after which the format's
  // masks are applied to it just as to a directly stored pixel.
  const DWORD v = palette ? (s.palette[src][0] | (s.palette[src][1] << 8) | (s.palette[src][2] << 16) |
                             (DWORD{s.palette[src][3]} << 24))
                          : src;
  const bool dstAlpha = d.alphaMask != 0, srcAlpha = s.alphaMask != 0;
  // The key counts only when the destination can hold alpha and the source brings none; a source
  // with its own alpha keeps it and ignores the key.
  trans = trans && dstAlpha && !srcAlpha;
  // Only the red and green widths decide whether values are rescaled. When they agree, alpha is
  // not rescaled either, even if its width differs: ARGB8 to a format with four alpha bits moves
  // the alpha value over as it is.
  const bool convert = Width(s.redMask) != Width(d.redMask) || Width(s.greenMask) != Width(d.greenMask);
  const DWORD masksS[3] = {s.redMask, s.greenMask, s.blueMask}, masksD[3] = {d.redMask, d.greenMask, d.blueMask};
  DWORD c[3];
  for (int i = 0; i < 3; ++i) c[i] = Field(v, masksS[i]);
  // Full is the opaque value in the destination's own scale: 1 for a one-bit alpha field, 15 for
  // four bits, 255 for eight.
  const DWORD full = dstAlpha ? Field(d.alphaMask, d.alphaMask) : 0;
  DWORD a;
  if (trans) {
    // The key colour is packed into the source format first, so it is compared at the precision
    // the source pixels have. For a palette source the packed value is an index, and the colour of
    // that entry becomes the key.
    const DWORD k = PackColorForFormat(&s, (transColor >> 16) & 0xFF, (transColor >> 8) & 0xFF, transColor & 0xFF, 255);
    DWORD key[3];
    for (int i = 0; i < 3; ++i) {
      // The index 2 - i turns the red, green, blue order of this loop into the blue-first order of
      // the palette bytes.
      key[i] = palette ? s.palette[k][2 - i] : Field(k, masksS[i]);
    }
    // The comparison is made field by field, so bits of the source pixel that belong to no colour
    // channel cannot keep it from matching.
    a = c[0] == key[0] && c[1] == key[1] && c[2] == key[2] ? 0 : full;
  } else if (!srcAlpha) {
    a = full;
  } else if (!dstAlpha) {
    a = 0;
  } else {
    a = Field(v, s.alphaMask);
    if (convert) a = ModelConvert(a, Width(s.alphaMask), Width(d.alphaMask), Field(s.alphaMask, s.alphaMask));
  }
  DWORD out = dstAlpha ? a << Shift(d.alphaMask) : 0;
  for (int i = 0; i < 3; ++i) {
    const DWORD x =
        convert ? ModelConvert(c[i], Width(masksS[i]), Width(masksD[i]), Field(masksS[i], masksS[i])) : c[i];
    out |= x << Shift(masksD[i]);
  }
  // Bits that no channel uses come out set, which is why an XRGB8 result has 0xFF in its top byte.
  // 24-bit formats are left out of this.
  if (d.bitDepth != 24) out |= d.unusedMask;
  // The result is cut to the stored pixel size so that it can be compared directly with what
  // LoadValue reads.
  return d.bitDepth == 24 ? out & 0xFFFFFF : d.bitDepth == 16 ? out & 0xFFFF : out;
}

// ---------------------------------------------------------------- helpers
DWORD LoadValue(const BYTE* p, int bytes) {
  DWORD v = 0;
  // Bytes are joined lowest first, which also covers three-byte pixels. Each one is widened to
  // DWORD before the shift, so a high fourth byte does not land in the sign bit of an int.
  for (int i = 0; i < bytes; ++i) v |= DWORD{p[i]} << (8 * i);
  return v;
}
void StoreValue(BYTE* p, int bytes, DWORD v) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

bool SameLayout(const COLOR_FORMAT& a, const COLOR_FORMAT& b) {
  // Alpha masks are not compared, so XRGB8 and ARGB8 count as the same layout; the caller looks at
  // alpha itself.
  return a.bitDepth == b.bitDepth && a.redMask == b.redMask && a.greenMask == b.greenMask && a.blueMask == b.blueMask;
}

// Pairs whose dedicated loops give other values than the general rule.
bool DiffersFromGeneralRule(const std::string& s, const std::string& d, bool trans) {
  static const std::vector<std::pair<std::string, std::string>> plain = {
      {"PAL8", "X1R5G5B5"},  {"PAL8A", "X1R5G5B5"}, {"RGB8", "X1R5G5B5"},   {"XRGB8", "X1R5G5B5"},
      {"XBGR8", "X1R5G5B5"}, {"ARGB8", "XRGB8"},    {"R5G6B5", "X1R5G5B5"}, {"R5G6B5", "RGB8"},
      {"R5G6B5", "XRGB8"},   {"R5G6B5", "ABGR8"},   {"X1R5G5B5", "R5G6B5"}, {"X1R5G5B5", "ARGB8"},
      {"X1R5G5B5", "ABGR8"}, {"A1R5G5B5", "ABGR8"}, {"R5G5B5X1", "R5G6B5"}, {"R5G5B5X1", "ARGB8"},
      {"R5G5B5X1", "ABGR8"}};
  static const std::vector<std::pair<std::string, std::string>> keyed = {
      {"PAL8", "A1R5G5B5"}, {"PAL8", "ARGB8"},     {"PAL8", "ABGR8"},    {"R5G6B5", "ARGB8"},
      {"R5G6B5", "ABGR8"},  {"X1R5G5B5", "ARGB8"}, {"X1R5G5B5", "ABGR8"}};
  // Just one list applies, chosen by whether the key really takes effect. R5G6B5 to ARGB8 is in
  // the keyed list only, so without a key it must follow the general rule, while R5G6B5 to ABGR8
  // is in both.
  for (const auto& p : trans ? keyed : plain) {
    if (p.first == s && p.second == d) return true;
  }
  return false;
}

// Converts a width x height block at an offset and compares every pixel
// with the model; the destination pixels around the rectangle stay.
void ExpectModelResults(const NamedFormat& s, const NamedFormat& d, bool trans, std::mt19937& rng) {
  // Thirteen pixels make one group of eight plus five left over, so both a grouped loop and its
  // remainder run. The source and destination offsets differ, so mixing them up would shift the
  // result.
  constexpr int kWidth = 13, kHeight = 3, kLeft = 2, kTop = 1, kDstX = 3, kDstY = 2;
  constexpr DWORD kTrans = 0x112233;
  const int sb = s.format.bytesPerPixel, db = d.format.bytesPerPixel;
  // Both pitches come out odd for every pixel size, for example 16 * 4 + 3 = 67 for a 32-bit
  // source. Rows therefore start at unaligned addresses, and code that took the pitch to be width
  // times pixel size would fail.
  const int srcPitch = (kLeft + kWidth + 1) * sb + 3, dstPitch = (kDstX + kWidth + 2) * db + 1;
  std::vector<BYTE> src(static_cast<size_t>(srcPitch) * (kTop + kHeight + 1));
  // The fill value marks bytes that were never written, and the spare row below the rectangle
  // catches a loop that runs too far.
  std::vector<BYTE> dst(static_cast<size_t>(dstPitch) * (kDstY + kHeight + 1), 0xA5);
  for (auto& b : src) b = static_cast<BYTE>(rng());
  // Some pixels hold the key colour exactly.
  const DWORD keyValue = PackColorForFormat(&s.format, 0x11, 0x22, 0x33, 255);
  // Random pixels would rarely equal the key, so pixels 0, 4, 8 and 12 of the middle row are set
  // to it; the last of them falls in the remainder after the group of eight.
  for (int x = 0; x < kWidth; x += 4) StoreValue(&src[(kTop + 1) * srcPitch + (kLeft + x) * sb], sb, keyValue);
  const std::vector<BYTE> before = dst;
  const RECT rect = {kLeft, kTop, kLeft + kWidth, kTop + kHeight};
  // A fatal assertion in a helper leaves only the helper, so the calling test goes on to the next
  // pair and one bad pair does not hide the others.
  ASSERT_EQ(ConvertImagePixels(dst.data(), dstPitch, &d.format, src.data(), srcPitch, &s.format, nullptr, 0, nullptr,
                               kDstX, kDstY, &rect, trans, kTrans, 0, 0, 0),
            0);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const DWORD in = LoadValue(&src[(kTop + y) * srcPitch + (kLeft + x) * sb], sb);
      const DWORD expected = ModelPixel(s.format, d.format, in, trans, kTrans);
      const DWORD got = LoadValue(&dst[(kDstY + y) * dstPitch + (kDstX + x) * db], db);
      ASSERT_EQ(got, expected) << s.name << " -> " << d.name << (trans ? " keyed" : "") << " at " << x << "," << y
                               << " from " << std::hex << in;
    }
  }
  // Bytes outside the rectangle are untouched.
  for (int y = 0; y < kDstY + kHeight + 1; ++y) {
    for (int x = 0; x < dstPitch; ++x) {
      // The border is measured in bytes rather than pixels, so a write that spills over by part of
      // a pixel is noticed too.
      const bool inside = y >= kDstY && y < kDstY + kHeight && x >= kDstX * db && x < (kDstX + kWidth) * db;
      if (!inside) {
        ASSERT_EQ(dst[y * dstPitch + x], before[y * dstPitch + x]) << s.name << " -> " << d.name;
      }
    }
  }
}

TEST(ConvertImagePixels, EveryPairOutsideTheListedOnesFollowsTheGeneralRule) {
  // One generator runs through all pairs, so each pair gets different pixels. Adding or skipping a
  // format changes the data of the pairs after it.
  std::mt19937 rng(42);
  const auto formats = AllFormats();
  for (const auto& s : formats) {
    for (const auto& d : formats) {
      if (d.format.bitDepth == 8) continue;  // palette destinations have rules of their own
      for (bool trans : {false, true}) {
        // This must agree with the key condition in ModelPixel, since it decides which list of
        // exceptions is consulted.
        const bool keyApplies = trans && d.format.alphaMask && !s.format.alphaMask;
        if (DiffersFromGeneralRule(s.name, d.name, keyApplies)) continue;
        // Identical layouts are copied, keyed identical colour layouts masked.
        if (SameLayout(s.format, d.format) && (keyApplies || s.format.alphaMask == d.format.alphaMask)) continue;
        // The caller's flag is passed on even where the key has no effect, which checks that such
        // pairs really ignore it.
        ExpectModelResults(s, d, trans, rng);
      }
    }
  }
}

// ---------------------------------------------------------------- listed pairs
struct PairCase {
  const char* src;
  const char* dst;
  DWORD in;
  bool trans;
  // The key is given as 0xRRGGBB whatever the source format; the source value itself is in stored
  // form.
  DWORD transColor;
  DWORD expected;
};

TEST(ConvertImagePixels, ListedPairsGiveTheirStatedValues) {
  // Expected values show where the loops part from the general rule. X1R5G5B5 to ARGB8 only
  // shifts, so 31 becomes 31 << 3 = 0xF8 instead of 0xFF. Green 17 widened to six bits is 35 from
  // X1R5G5B5 but a plain doubling, 34, from R5G5B5X1, where 31 also gives 62 and not 63. ARGB8 to
  // XRGB8 keeps the source's top byte, and R5G6B5 to XRGB8 leaves it 0, where the general rule
  // would set it. A keyed pixel keeps its colour and loses only its alpha.
  const PairCase cases[] = {
      {"X1R5G5B5", "ARGB8", 0x7FFF, false, 0, 0xFFF8F8F8},
      {"X1R5G5B5", "XRGB8", 0x7FFF, false, 0, 0xFFFFFFFF},  // general rule
      {"X1R5G5B5", "XRGB8", 0x4210, false, 0, 0xFF838383},
      {"X1R5G5B5", "XRGB8", 0x0001, false, 0, 0xFF000008},
      {"R5G6B5", "RGB8", 0xFFFF, false, 0, 0xF8FCF8},
      {"R5G6B5", "XRGB8", 0xFFFF, false, 0, 0x00F8FCF8},
      {"R5G6B5", "ARGB8", 0xFFFF, false, 0, 0xFFFFFFFF},  // general rule
      {"R5G6B5", "ARGB8", 0xFFFF, true, 0x00FF00, 0xFFF8FCF8},
      {"R5G6B5", "ARGB8", 0x07E0, true, 0x00FF00, 0x0000FC00},
      {"R5G6B5", "ABGR8", 0xF800, false, 0, 0xFF0000F8},
      {"X1R5G5B5", "R5G6B5", 17 << 5, false, 0, 35 << 5},
      {"R5G5B5X1", "R5G6B5", 17 << 6, false, 0, 34 << 5},
      {"R5G5B5X1", "R5G6B5", 31 << 6, false, 0, 62 << 5},
      {"R5G6B5", "X1R5G5B5", 0xFFFF, false, 0, 0x7FFF},
      {"ARGB8", "XRGB8", 0x80123456, false, 0, 0x80123456},
      {"RGB8", "X1R5G5B5", 0xFFFFFF, false, 0, 0x7FFF},
      {"XRGB8", "X1R5G5B5", 0xFFFFFFFF, false, 0, 0x7FFF},
      {"XBGR8", "X1R5G5B5", 0x0000F8, false, 0, 0x7C00},
      {"R5G6B5", "A1R5G5B5", 0xFFFF, false, 0, 0xFFFF},  // general rule
      {"A1R5G5B5", "ABGR8", 0x7C00, false, 0, 0x000000F8},
      {"A1R5G5B5", "ABGR8", 0x801F, false, 0, 0xFFF80000},
      {"X1R5G5B5", "ABGR8", 0xFC00, true, 0xF80000, 0x000000F8},  // top bit ignored
      {"R5G6B5", "A4R4G4B4", 0xFFFF, false, 0, 0xFFFF},
      {"ARGB8", "A1R5G5B5", 0x80000000, false, 0, 0x8000},
      {"ARGB8", "A1R5G5B5", 0x7F000000, false, 0, 0x0000},
      {"ARGB8", "ALPHA4", 0xA5123456, false, 0, 0xF5123456},
  };
  auto formats = AllFormats();
  formats.push_back({"ALPHA4", Masks(32, 0xFF0000, 0xFF00, 0xFF, 0x0F000000)});
  auto find = [&](const char* name) {
    for (const auto& f : formats) {
      if (std::string(f.name) == name) return f.format;
    }
    // An unknown name is recorded as a failure without leaving the lambda; a fatal assertion
    // cannot be used in a function that returns a value.
    ADD_FAILURE() << name;
    return COLOR_FORMAT{};
  };
  for (const PairCase& c : cases) {
    const COLOR_FORMAT s = find(c.src), d = find(c.dst);
    // Nine pixels: a full group of eight and one more, all the same value.
    BYTE src[9 * 4], dst[9 * 4];
    for (int i = 0; i < 9; ++i) StoreValue(src + i * s.bytesPerPixel, s.bytesPerPixel, c.in);
    const RECT rect = {0, 0, 9, 1};
    ASSERT_EQ(
        ConvertImagePixels(dst, 36, &d, src, 36, &s, nullptr, 0, nullptr, 0, 0, &rect, c.trans, c.transColor, 0, 0, 0),
        0);
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(LoadValue(dst + i * d.bytesPerPixel, d.bytesPerPixel), c.expected)
          << c.src << " -> " << c.dst << " pixel " << i << " of " << std::hex << c.in;
    }
  }
}

TEST(ConvertImagePixels, PaletteKeyNeedsAnExactEntryOnShortcutsButTheNearestOneOtherwise) {
  COLOR_FORMAT pal = RandomPalette(0, 9), argb, a4 = Masks(16, 0xF00, 0xF0, 0xF, 0xF000);
  MakeARGB8ColorFormat(&argb);
  pal.palette[3][0] = 0, pal.palette[3][1] = 0, pal.palette[3][2] = 0xFE;  // near pure red, not equal
  for (int i = 0; i < 256; ++i) {
    // Random entries close to pure red are moved away, so that entry 3 has no rival as the nearest
    // match for the key.
    if (i != 3 && pal.palette[i][2] > 0xD0 && pal.palette[i][1] < 0x30 && pal.palette[i][0] < 0x30)
      pal.palette[i][2] = 0x40;
  }
  const BYTE src[2] = {3, 4};
  const RECT rect = {0, 0, 2, 1};
  DWORD out[2];
  ConvertImagePixels(reinterpret_cast<BYTE*>(out), 8, &argb, src, 2, &pal, nullptr, 0, nullptr, 0, 0, &rect, 1,
                     0xFF0000, 0, 0, 0);
  EXPECT_EQ(out[0] >> 24, 0xFFu);  // no exact entry: nothing transparent
  WORD out16[2];
  ConvertImagePixels(reinterpret_cast<BYTE*>(out16), 4, &a4, src, 2, &pal, nullptr, 0, nullptr, 0, 0, &rect, 1,
                     0xFF0000, 0, 0, 0);
  // The same palette and key now make index 3 transparent, because the nearest entry, 0xFE0000,
  // supplies the key colour; index 4 stays opaque.
  EXPECT_EQ(out16[0] >> 12, 0);  // general rule: the nearest entry's colour is the key
  EXPECT_EQ(out16[1] >> 12, 0xF);
  // With red raised from 0xFE to 0xFF the entry equals the key, so the ARGB8 loop now clears its
  // alpha and keeps its colour.
  pal.palette[3][2] = 0xFF;
  ConvertImagePixels(reinterpret_cast<BYTE*>(out), 8, &argb, src, 2, &pal, nullptr, 0, nullptr, 0, 0, &rect, 1,
                     0xFF0000, 0, 0, 0);
  EXPECT_EQ(out[0], 0x00FF0000u);
}

TEST(ConvertImagePixels, ChannelFormatsOfEightBitsUseTheirLoops) {
  COLOR_FORMAT one, two, argb;
  // With all masks zero the format is described by its channels instead: one channel of 8 bits,
  // not float.
  MakeColorFormat(&one, 0, 0, 0, 0, 0, 1, 8, 0);
  MakeColorFormat(&two, 0, 0, 0, 0, 0, 2, 8, 0);
  MakeARGB8ColorFormat(&argb);
  BYTE src[10];
  for (int i = 0; i < 10; ++i) src[i] = static_cast<BYTE>(0x10 + i);
  const RECT rect = {0, 0, 10, 1};
  BYTE out[40];
  ASSERT_EQ(ConvertImagePixels(out, 20, &two, src, 10, &one, nullptr, 0, nullptr, 0, 0, &rect, 0, 0, 0, 0, 0), 0);
  // The single channel is repeated in both destination bytes; multiplying by 0x101 builds that
  // pair, 0x10 giving 0x1010.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[2 * i] | (out[2 * i + 1] << 8), (0x10 + i) * 0x101);
  ASSERT_EQ(ConvertImagePixels(out, 40, &argb, src, 10, &one, nullptr, 0, nullptr, 0, 0, &rect, 0, 0, 0, 0, 0), 0);
  // The last of the ten pixels lies past the first group of eight and has 0x19 in all four
  // channels, alpha included.
  EXPECT_EQ(LoadValue(out + 36, 4), 0x19191919u);
  const RECT pairs = {0, 0, 5, 1};
  ASSERT_EQ(ConvertImagePixels(out, 20, &argb, src, 10, &two, nullptr, 0, nullptr, 0, 0, &pairs, 0, 0, 0, 0, 0), 0);
  // Pixel 4 is the byte pair 0x18, 0x19, written twice: the first channel goes to blue and red,
  // the second to green and alpha.
  EXPECT_EQ(LoadValue(out + 16, 4), 0x19181918u);
}

// ---------------------------------------------------------------- the cascade
TEST(ConvertImagePixels, EmptyRectangleIsRefused) {
  COLOR_FORMAT f;
  MakeARGB8ColorFormat(&f);
  BYTE buffer[4] = {};
  // Left equals right, so the rectangle is one row high but has no width.
  const RECT rect = {1, 0, 1, 1};
  EXPECT_EQ(ConvertImagePixels(buffer, 4, &f, buffer, 4, &f, nullptr, 0, nullptr, 0, 0, &rect, 0, 0, 0, 0, 0), -1);
}

TEST(ConvertImagePixels, FourBitDestinationPacksPairsOfBytes) {
  COLOR_FORMAT pal, four;
  MakePaletteColorFormat(&pal);
  four = pal;
  // Only the depth differs from the source format, so the palettes are equal and the indices can
  // be packed unchanged.
  four.bitDepth = 4;
  const BYTE src[5] = {1, 2, 3, 15, 5};
  BYTE out[4] = {};
  const RECT rect = {0, 0, 5, 1};
  ASSERT_EQ(ConvertImagePixels(out, 4, &four, src, 5, &pal, nullptr, 0, nullptr, 0, 0, &rect, 0, 0, 0, 0, 0), 0);
  // The first pixel of a pair takes the low half of the byte: 1 and 2 give 0x21, 3 and 15 give
  // 0xF3. The odd fifth pixel sits alone in the low half of the third byte.
  EXPECT_EQ(out[0], 0x21);
  EXPECT_EQ(out[1], 0xF3);
  EXPECT_EQ(out[2], 0x05);
  // A destination x of 1 would begin in the middle of a byte, and the call is refused.
  EXPECT_EQ(ConvertImagePixels(out, 4, &four, src, 5, &pal, nullptr, 0, nullptr, 1, 0, &rect, 0, 0, 0, 0, 0), -1);
}

TEST(ConvertImagePixels, EqualPalettesCopyIndicesAndReturnTheHighest) {
  COLOR_FORMAT pal = RandomPalette(0, 3), other = RandomPalette(0, 4);
  const BYTE src[4] = {9, 200, 3, 0};
  BYTE out[4];
  const RECT rect = {0, 0, 4, 1};
  // The last argument asks for the highest copied index as the return value, here 200, in place of
  // the usual 0.
  EXPECT_EQ(ConvertImagePixels(out, 4, &pal, src, 4, &pal, nullptr, 0, nullptr, 0, 0, &rect, 0, 0, 0, 0, 1), 200);
  EXPECT_EQ(std::memcmp(out, src, 4), 0);
  // Different palettes: each pixel takes the nearest destination entry.
  other.palette[77][0] = pal.palette[200][0], other.palette[77][1] = pal.palette[200][1];
  other.palette[77][2] = pal.palette[200][2];
  // Once pixels are matched to another palette the same argument yields 0. Source index 200 finds
  // its exact colour at entry 77.
  EXPECT_EQ(ConvertImagePixels(out, 4, &other, src, 4, &pal, nullptr, 0, nullptr, 0, 0, &rect, 0, 0, 0, 0, 1), 0);
  EXPECT_EQ(out[1], 77);
}

TEST(ConvertImagePixels, PaletteDestinationMatchesRawChannelValues) {
  COLOR_FORMAT grey, r565;
  MakeGrayColorFormat(&grey);
  MakeR5G6B5ColorFormat(&r565);
  // 0xFFFF is matched by its stored values 31, 63, 31, not by 255s: the
  // nearest grey is 42.
  const WORD src[2] = {0xFFFF, 0x0000};
  BYTE out[2];
  const RECT rect = {0, 0, 2, 1};
  ASSERT_EQ(ConvertImagePixels(out, 2, &grey, reinterpret_cast<const BYTE*>(src), 4, &r565, nullptr, 0, nullptr, 0, 0,
                               &rect, 0, 0, 0, 0, 0),
            0);
  // The grey closest to 31, 63 and 31 lies at their mean, 125 / 3, about 41.7, and so at the whole
  // value 42.
  EXPECT_EQ(out[0], 42);
  EXPECT_EQ(out[1], 0);
}

TEST(ConvertImagePixels, KeyOnIdenticalColourLayoutSetsOrClearsAlpha) {
  COLOR_FORMAT xrgb, argb;
  MakeXRGB8ColorFormat(&xrgb);
  MakeARGB8ColorFormat(&argb);
  // The first pixel has the key colour with 0x12 in its unused byte, and the second misses the key
  // by one step of blue. The unused byte must neither prevent the match nor reach the output.
  const DWORD src[3] = {0x12FF00FF, 0x00FF00FE, 0x00000000};
  DWORD out[3];
  const RECT rect = {0, 0, 3, 1};
  ASSERT_EQ(ConvertImagePixels(reinterpret_cast<BYTE*>(out), 12, &argb, reinterpret_cast<const BYTE*>(src), 12, &xrgb,
                               nullptr, 0, nullptr, 0, 0, &rect, 1, 0xFF00FF, 0, 0, 0),
            0);
  EXPECT_EQ(out[0], 0x00FF00FFu);
  EXPECT_EQ(out[1], 0xFFFF00FEu);
  EXPECT_EQ(out[2], 0xFF000000u);
  // Without a key the same pair gets opaque alpha; a source with alpha
  // ignores the key.
  ConvertImagePixels(reinterpret_cast<BYTE*>(out), 12, &argb, reinterpret_cast<const BYTE*>(src), 12, &xrgb, nullptr, 0,
                     nullptr, 0, 0, &rect, 0, 0, 0, 0, 0);
  EXPECT_EQ(out[0], 0xFFFF00FFu);
  ConvertImagePixels(reinterpret_cast<BYTE*>(out), 12, &argb, reinterpret_cast<const BYTE*>(src), 12, &argb, nullptr, 0,
                     nullptr, 0, 0, &rect, 1, 0xFF00FF, 0, 0, 0);
  EXPECT_EQ(out[0], 0x12FF00FFu);
}

TEST(ConvertImagePixels, RedAsAlphaAndAlphaOnly) {
  COLOR_FORMAT grey, argb;
  MakeGrayColorFormat(&grey);
  MakeARGB8ColorFormat(&argb);
  const BYTE src[2] = {0x40, 0xC8};
  DWORD out[2];
  const RECT rect = {0, 0, 2, 1};
  ConvertImagePixels(reinterpret_cast<BYTE*>(out), 8, &argb, src, 2, &grey, nullptr, 0, nullptr, 0, 0, &rect, 0, 0, 0,
                     1, 0);
  // Grey 0x40 fills the three colours, and its red is used as alpha as well.
  EXPECT_EQ(out[0], 0x40404040u);
  ConvertImagePixels(reinterpret_cast<BYTE*>(out), 8, &argb, src, 2, &grey, nullptr, 0, nullptr, 0, 0, &rect, 0, 0, 1,
                     1, 0);
  // With the alpha-only argument also set, the colours become 0 and just the alpha taken from red
  // remains.
  EXPECT_EQ(out[1], 0xC8000000u);
}

TEST(ConvertImagePixels, AlphaImageGivesAlphaToASourceWithout) {
  COLOR_FORMAT rgb, argb, grey;
  MakeFullColorFormat(&rgb);
  MakeARGB8ColorFormat(&argb);
  MakeGrayColorFormat(&grey);
  const BYTE src[6] = {1, 2, 3, 4, 5, 6};
  const BYTE alpha[2] = {0x77, 0x00};
  DWORD out[2];
  const RECT rect = {0, 0, 2, 1};
  // The key is switched on with the exact colour of the first pixel, red 3, green 2, blue 1. Its
  // alpha still comes out as 0x77, so the alpha image takes precedence over the key.
  ConvertImagePixels(reinterpret_cast<BYTE*>(out), 8, &argb, src, 6, &rgb, alpha, 2, &grey, 0, 0, &rect, 1, 0x030201, 0,
                     0, 0);
  EXPECT_EQ(out[0], 0x77030201u);
  EXPECT_EQ(out[1], 0x00060504u);
}

TEST(ConvertImagePixels, FloatAndSixteenBitChannelSources) {
  COLOR_FORMAT f2, f4, c16, argb;
  MakeColorFormat(&f2, 0, 0, 0, 0, 0, 2, 32, 1);
  MakeColorFormat(&f4, 0, 0, 0, 0, 0, 4, 32, 1);
  MakeColorFormat(&c16, 0, 0, 0, 0, 0, 4, 16, 0);
  MakeARGB8ColorFormat(&argb);
  const float two[2] = {0.5f, 0.0f};
  DWORD out[2];
  const RECT one = {0, 0, 1, 1};
  ConvertImagePixels(reinterpret_cast<BYTE*>(out), 8, &argb, reinterpret_cast<const BYTE*>(two), 8, &f2, nullptr, 0,
                     nullptr, 0, 0, &one, 0, 0, 0, 0, 0);
  EXPECT_EQ(out[0], 0xFF7F00FFu);  // blue and alpha missing: 1.0
  // Out-of-range and invalid values are bounded: 0.999 * 255 = 254.7 is cut to 0xFE, and both -0.5
  // and NaN become 0.
  const float four[4] = {1.0f, 0.999f, -0.5f, std::nanf("")};
  ConvertImagePixels(reinterpret_cast<BYTE*>(out), 8, &argb, reinterpret_cast<const BYTE*>(four), 16, &f4, nullptr, 0,
                     nullptr, 0, 0, &one, 0, 0, 0, 0, 0);
  EXPECT_EQ(out[0], 0x00FFFE00u);
  WORD wide[4];
  ConvertImagePixels(reinterpret_cast<BYTE*>(wide), 8, &c16, reinterpret_cast<const BYTE*>(four), 16, &f4, nullptr, 0,
                     nullptr, 0, 0, &one, 0, 0, 0, 0, 0);
  EXPECT_EQ(wide[0], 65535);
  EXPECT_EQ(wide[3], 0);
  const WORD sixteen[4] = {0xFFFF, 0x00FF, 0x8000, 0x1234};
  ConvertImagePixels(reinterpret_cast<BYTE*>(out), 8, &argb, reinterpret_cast<const BYTE*>(sixteen), 8, &c16, nullptr,
                     0, nullptr, 0, 0, &one, 0, 0, 0, 0, 0);
  // Sixteen-bit channels keep their high byte, so 0x00FF becomes 0 and 0x8000 becomes 0x80. The
  // channels are stored red, green, blue, alpha.
  EXPECT_EQ(out[0], 0x12FF0080u);
  // A mask source into float channels: value over its maximum.
  float back[4];
  const WORD px = 0x001F;
  COLOR_FORMAT r565;
  MakeR5G6B5ColorFormat(&r565);
  ConvertImagePixels(reinterpret_cast<BYTE*>(back), 16, &f4, reinterpret_cast<const BYTE*>(&px), 2, &r565, nullptr, 0,
                     nullptr, 0, 0, &one, 0, 0, 0, 0, 0);
  // The pixel has only blue set, at 31 of 31, so blue is exactly 1.0 and red 0.0. The alpha that
  // R5G6B5 lacks is filled in as 1.0.
  EXPECT_EQ(back[0], 0.0f);
  EXPECT_EQ(back[2], 1.0f);
  EXPECT_EQ(back[3], 1.0f);
}

}  // namespace
