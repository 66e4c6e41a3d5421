// The flat-colour shapes' colour preparation and rule binding, their row
// spans, and the fill box.
#include "Source/Library/Main/RuDizIvaRideDevirure3_Shapes.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Source/Library/Main/VrMemImg_BlendRows.h"
#include "Source/Library/Main/VrMemImg_Internal.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {
namespace memimg {

namespace {

using Flat32 = Format32;
using Flat16 = Format16;

#if defined(__SSE2__)
// The 32-bit alpha rule four pixels at a time: each channel
// d + floor((c - d) x p / 256), as the high half of (c - d) x 128 times
// 2p; the top byte stays.  Returns the pixels left over.
int64_t AlphaRun32(const FlatPaint& paint, BYTE* d, int64_t count) {
  uint32_t colour;
  std::memcpy(&colour, paint.word, 4);
  const __m128i zero = _mm_setzero_si128();
  const __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), zero);
  // (c - d) x 128 is at most 255 x 128 = 32640 and fits a signed 16-bit lane. With d = 100, c =
  // 200 and p = 128 the high half is 12800 x 256 / 65536 = 50, giving 150.
  const __m128i p2 = _mm_set1_epi16(int16_t(paint.setup.p * 2));
  const __m128i top = _mm_set1_epi32(int(0xFF000000u));
  const auto blend = [&](__m128i d16) {
    return _mm_add_epi16(d16, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(c, d16), 7), p2));
  };
  int64_t i = 0;
  for (; i + 4 <= count; i += 4, d += 16) {
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i mixed = _mm_packus_epi16(blend(_mm_unpacklo_epi8(px, zero)), blend(_mm_unpackhi_epi8(px, zero)));
    const __m128i out = _mm_or_si128(_mm_andnot_si128(top, mixed), _mm_and_si128(top, px));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
  }
  return count - i;
}
#endif

// The rule of one mode and format over a run of pixels.
template <class K>
void RunFlat(const FlatPaint& paint, BYTE* d, int64_t count) {
  constexpr int kBytes = K::Format::kBytes;
  if constexpr (K::kMode == kCopy) {
    for (int64_t i = 0; i < count; ++i, d += kBytes) std::memcpy(d, paint.word, kBytes);
    return;
  } else {
#if defined(__SSE2__)
    if constexpr (K::kMode == kAlpha && kBytes == 4) {
      if (!PortableLoops()) {
        const int64_t rest = AlphaRun32(paint, d, count);
        // AlphaRun32 advanced only its own copy of d, so the pointer is moved here; the 0 to 3
        // pixels left go on to the code below.
        d += (count - rest) * kBytes;
        count = rest;
      }
    }
#endif
    if constexpr (RowBlend<K>::kAvailable) {
      if (count > 1 && !PortableLoops()) {
        typename RowBlend<K>::StagedRow staged(paint.setup, d);
        // The source is the one prepared word, so it is set once and reused for each column.
        staged.Source(paint.word, nullptr);
        for (int64_t i = 0; i < count; ++i) staged.Column();
        staged.Flush();
        return;
      }
    }
    // Takes single pixels, such as those from Point, and whole runs of the blending modes while
    // PortableLoops() is true.
    for (int64_t i = 0; i < count; ++i, d += kBytes) K::Apply(paint.setup, paint.pixel, d);
  }
}

template <class F, int Mode>
void Bind(FlatPaint& paint) {
  using K = PixelKernel<F, false, Mode, false, false, false, false>;
  // Prepare is given the setup and the word, so both must be filled in before a mode is bound.
  K::Prepare(paint.setup, paint.word, nullptr, paint.pixel);
  paint.run = &RunFlat<K>;
}

// Turns the runtime mode into a template argument by comparing it with each listed value. A mode
// outside the list binds nothing and leaves paint.run as it was.
template <class F, int... Mode>
void BindMode(int mode, FlatPaint& paint, std::integer_sequence<int, Mode...>) {
  ((mode == Mode ? Bind<F, Mode>(paint) : void()), ...);
}

}  // namespace

uint32_t TintFlatColour(uint32_t colour, int colorType, uint32_t bright) {
  // White has to skip the scaling, because 255 x 255 / 256 gives 254 and would darken the colour.
  // The top byte of bright is ignored.
  if ((bright & 0xFFFFFFu) == 0xFFFFFFu) return colour;
  const uint32_t bR = (bright >> 16) & 0xFF, bG = (bright >> 8) & 0xFF, bB = bright & 0xFF;
  if (colorType == 1) {
    const uint32_t r = (((colour >> 16) & 0xFF) * bR) >> 8, g = (((colour >> 8) & 0xFF) * bG) >> 8,
                   b = ((colour & 0xFF) * bB) >> 8;
    return (colour & 0xFF000000u) | r << 16 | g << 8 | b;
  }
  // The channels are 5, 6 and 5 bits wide: red 31 under a bright red of 128 becomes 31 x 128 / 256
  // = 15.
  const uint32_t r = (((colour >> 11) & 0x1F) * bR) >> 8, g = (((colour >> 5) & 0x3F) * bG) >> 8,
                 b = ((colour & 0x1F) * bB) >> 8;
  return r << 11 | g << 5 | b;
}

bool PrepareFlatPaint(MEMIMG* destination, uint32_t colour, FlatPaint& paint) {
  if (!destination || !destination->base) return false;
  const MEMIMG_BASE* to = destination->base;
  if (to->paletteFlag || to->alphaFlag || (to->colorType != 0 && to->colorType != 1)) return false;
  const int mode = EffectiveMode();
  if (mode < 0) return false;
  // Clearing the paint makes run null, and the final return relies on that to tell whether a mode
  // was bound.
  paint = FlatPaint{};
  paint.setup = MakeSetup(nullptr);
  paint.pixels = destination->pixels;
  paint.pitch = to->pitch;
  paint.bytes = to->colorType == 1 ? 4 : 2;
  paint.area = g_MemImgDrawState.drawArea;
  const uint32_t word = TintFlatColour(to->colorType == 1 ? colour : colour & 0xFFFFu, to->colorType,
                                       g_MemImgDrawState.brightColor);
  constexpr auto kAll = std::integer_sequence<int, 0, 1, 2, 3, 4, 10, 11>();
  if (to->colorType == 1) {
    Flat32::Store(paint.word, word);
    BindMode<Flat32>(mode, paint, kAll);
  } else {
    Flat16::Store(paint.word, word);
    BindMode<Flat16>(mode, paint, kAll);
  }
  return paint.run != nullptr;
}

void RowSpans::Span(int64_t row, int64_t left, int64_t right) const {
  const RECT& area = paint.area;
  // The row is checked against the area before flags[row] is read, as the array ends at
  // area.bottom. A span that misses the area sideways leaves its row unclaimed.
  if (row < area.top || row >= area.bottom || right < area.left || left > area.right - 1 || flags[row]) return;
  flags[row] = 1;
  const int64_t from = std::max<int64_t>(left, area.left), to = std::min<int64_t>(right, area.right - 1);
  // An inset can put right before left: a span from 10 to 9 claims its row yet draws nothing.
  if (from <= to) paint.run(paint, paint.At(from, row), to - from + 1);
}

BYTE* AllocRowFlags(int line) {
  // Rows are counted from 0 and not from the area's top, so Span can index the flags by
  // destination row directly.
  const int32_t rows = g_MemImgDrawState.drawArea.bottom;
  if (rows <= 0) return nullptr;
  return static_cast<BYTE*>(AllocTrackedMemoryZero(size_t(rows), "RuDizIvaRideDevirure3", line));
}

bool BoxMeetsDrawArea(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  const RECT& area = g_MemImgDrawState.drawArea;
  // An empty area needs its own test: with left = right = 10, a box from 5 to 20 would pass the
  // overlap tests.
  return left < area.right && right >= area.left && top < area.bottom && bottom >= area.top &&
         area.left < area.right && area.top < area.bottom;
}

}  // namespace memimg

void MemImg_DrawFillBox(MEMIMG* destination, const int32_t* rect, uint32_t colour) {
  if (!destination || !destination->base) return;
  if (destination->base->paletteFlag || destination->base->alphaFlag) return;
  RECT box{0, 0, destination->width, destination->height};
  if (rect) box = {std::min(rect[0], rect[2]), std::min(rect[1], rect[3]), std::max(rect[0], rect[2]),
                   std::max(rect[1], rect[3])};
  // Each edge clamped into the draw area.
  const RECT& area = g_MemImgDrawState.drawArea;
  // The upper limit is raised to at least the lower one because std::clamp requires that order; a
  // reversed area then gives a box of no size.
  box.left = std::clamp(box.left, area.left, std::max(area.left, area.right));
  box.right = std::clamp(box.right, area.left, std::max(area.left, area.right));
  box.top = std::clamp(box.top, area.top, std::max(area.top, area.bottom));
  box.bottom = std::clamp(box.bottom, area.top, std::max(area.top, area.bottom));
  const int64_t w = int64_t{box.right} - box.left, h = int64_t{box.bottom} - box.top;
  if (w <= 0 || h <= 0) return;
  memimg::FlatPaint paint;
  if (!memimg::PrepareFlatPaint(destination, colour, paint)) return;
  paint.bytes = destination->base->colorFormat->bytesPerPixel;
  // The rows of a box never overlap, so each pixel blends once without row flags.
  for (int64_t y = box.top; y < box.bottom; ++y) paint.run(paint, paint.At(box.left, y), w);
}

}  // namespace ViRer
