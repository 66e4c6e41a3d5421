// What the flat-colour shapes share: the colour prepared once a call, the
// pixel rule of the call's blend mode bound to a run of pixels, and the
// clipped spans and points the round shapes are drawn from.
#pragma once

#include <cstdint>

#include "Source/Library/Main/RuDizIvaRideDevirure3.h"
#include "Source/Library/Main/VrMemImg_Blend.h"

namespace ViRer {
namespace memimg {

// A call's colour and rule: Run applies the rule to count pixels from d,
// left to right.
struct FlatPaint {
  BlendSetup setup;
  PreparedPixel pixel;
  BYTE word[4];  // the prepared colour in the destination's format
  BYTE* pixels;
  int64_t pitch;
  int bytes;  // per pixel
  RECT area;
  void (*run)(const FlatPaint& paint, BYTE* d, int64_t count);

  BYTE* At(int64_t x, int64_t y) const { return pixels + y * pitch + x * bytes; }
  void Point(int64_t x, int64_t y) const {
    if (x >= area.left && x < area.right && y >= area.top && y < area.bottom) run(*this, At(x, y), 1);
  }
};

// The colour tinted by the bright colour at each channel's width,
// c x b / 256; unchanged while the bright colour is white.
uint32_t TintFlatColour(uint32_t colour, int colorType, uint32_t bright);

// Sets up the paint for the destination, or false when the call draws
// nothing (palette or alpha destination, other colour types, a mode or
// parameter that leaves every pixel as it is).
bool PrepareFlatPaint(MEMIMG* destination, uint32_t colour, FlatPaint& paint);

// The spans of a filled round shape: one flag per row of 0 .. bottom - 1,
// so that the first span reaching a row wins and every pixel blends once.
struct RowSpans {
  const FlatPaint& paint;
  BYTE* flags;
  // Right included.
  void Span(int64_t row, int64_t left, int64_t right) const;
};

// The tracked row flags of a filled shape (null when the draw area has no
// rows or memory runs out).
BYTE* AllocRowFlags(int line);

// Whether the box (right and bottom included) meets the draw area.
bool BoxMeetsDrawArea(int64_t left, int64_t top, int64_t right, int64_t bottom);

}  // namespace memimg
}  // namespace ViRer
