// The built-in data of the fallback default font (VrFont_FallbackData.cpp).
#pragma once

namespace ViRer {

// A font data image of a 16-pixel font without glyphs.
extern const unsigned char kFallbackFontImage[];
extern const unsigned kFallbackFontImageSize;
// The 8 x 16 glyphs of the codes 0 to 127 as a one-bit BMP of 128 x 256
// pixels (magenta 0, white 1), LZ-packed, as the library's Base64 text.
extern const char kFallbackGlyphText[];

}  // namespace ViRer
