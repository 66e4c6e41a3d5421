// Writes Source/Library/Main/VrFont_FallbackData.cpp: the built-in font data
// image of the fallback default font and its 8 x 16 glyph picture (a
// one-bit BMP, LZ-packed, as the library's Base64 text).  The glyphs are
// drawn once from a monospaced face with FreeType; run it again only to
// change them:
//   g++ -std=c++20 -I. tools/make_fallback_font.cpp tools/LzPacker.cpp \
//     tools/Base64Writer.cpp $(pkg-config --cflags --libs freetype2) -o make_fallback_font
//   ./make_fallback_font /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf >
//   Source/Library/Main/VrFont_FallbackData.cpp
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/Base64Writer.h"
#include "tools/LzPacker.h"

namespace {

// The picture is a grid of 16 x 16 cells, one per character code: the low four bits pick the
// column, the high four the row. The baseline counts down from a cell's top.
constexpr int kCellWidth = 8, kCellHeight = 16, kBaseline = 12;
constexpr int kPictureWidth = 128, kPictureHeight = 256, kRowBytes = kPictureWidth / 8;

void Put16(std::vector<uint8_t>& out, unsigned v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); }
void Put32(std::vector<uint8_t>& out, unsigned v) { Put16(out, v & 0xFFFF), Put16(out, v >> 16); }

// Returns an empty vector if FreeType or the font cannot be opened, which main turns into exit
// code 1.
std::vector<uint8_t> GlyphPicture(const char* fontPath) {
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) || FT_New_Face(library, fontPath, 0, &face)) return {};
  FT_Set_Pixel_Sizes(face, 0, 13);
  std::vector<uint8_t> rows(size_t(kRowBytes) * kPictureHeight, 0);  // top-down, 1 = white
  for (int c = 0x21; c < 0x7F; ++c) {
    // A glyph that fails to load leaves its cell blank, like the codes outside 0x21 to 0x7E.
    if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) continue;
    const FT_Bitmap& b = face->glyph->bitmap;
    // For A, 0x41, the cell starts at x 8, y 64, so its baseline lies at y 76. bitmap_top counts
    // upward from there and is subtracted.
    const int left = (c % 16) * kCellWidth + face->glyph->bitmap_left,
              top = (c / 16) * kCellHeight + kBaseline - face->glyph->bitmap_top;
    for (unsigned y = 0; y < b.rows; ++y)
      for (unsigned x = 0; x < b.width; ++x) {
        const int px = left + int(x), py = top + int(y);
        // Drops pixels that reach beyond the cell, which would otherwise show up in a neighbouring
        // character.
        if (px < (c % 16) * kCellWidth || px >= (c % 16 + 1) * kCellWidth || py < (c / 16) * kCellHeight ||
            py >= (c / 16 + 1) * kCellHeight)
          continue;
        // Both bitmaps keep the leftmost pixel in the highest bit of a byte.
        if (b.buffer[y * unsigned(b.pitch) + x / 8] >> (7 - x % 8) & 1)
          rows[size_t(py) * kRowBytes + size_t(px / 8)] |= uint8_t(0x80 >> (px % 8));
      }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  std::vector<uint8_t> bmp;
  // The pixels start after 14 bytes of file header, 40 of info header and two 4-byte colours: 62.
  // With 4096 bytes of pixels the file has 4158.
  const unsigned bits = 62, size = bits + unsigned(rows.size());
  bmp.push_back('B'), bmp.push_back('M');
  Put32(bmp, size), Put32(bmp, 0), Put32(bmp, bits);
  Put32(bmp, 40), Put32(bmp, kPictureWidth), Put32(bmp, kPictureHeight), Put16(bmp, 1), Put16(bmp, 1);
  Put32(bmp, 0), Put32(bmp, unsigned(rows.size())), Put32(bmp, 2835), Put32(bmp, 2835), Put32(bmp, 2), Put32(bmp, 2);
  for (uint8_t v : {255, 0, 255, 0, 255, 255, 255, 0}) bmp.push_back(v);  // magenta, white (blue, green, red)
  // A BMP with positive height stores the bottom row first, so the rows are written in reverse.
  for (int y = kPictureHeight - 1; y >= 0; --y)
    bmp.insert(bmp.end(), rows.begin() + y * kRowBytes, rows.begin() + (y + 1) * kRowBytes);
  return bmp;
}

// The font data image: metrics of a 16-pixel font, no glyphs.
std::vector<uint8_t> FontImage() {
  // Offsets here are those of the whole image less its 24-byte header, which stays unpacked in
  // front.
  std::vector<uint8_t> body(412 - 24, 0);
  const char16_t face[] = u"ＭＳ ゴシック";
  for (int i = 0; face[i]; ++i) body[size_t(2 * i)] = uint8_t(face[i]), body[size_t(2 * i + 1)] = uint8_t(face[i] >> 8);
  std::vector<uint8_t> metrics;
  Put16(metrics, 0), Put16(metrics, 16), Put16(metrics, 18), Put16(metrics, 0);
  metrics.push_back(0), metrics.push_back(0);
  Put16(metrics, 40), Put16(metrics, 1), Put16(metrics, 0xFFFF), Put16(metrics, 15);
  // The 18 bytes of metrics must stay inside the 388-byte body; they start at 256.
  std::copy(metrics.begin(), metrics.end(), body.begin() + (280 - 24));
  const std::vector<uint8_t> packed = LzPack(body);
  std::vector<uint8_t> image = {'F', 'N', 'T', 'F'};
  // These fields and the four letters make up the 24 bytes counted in the size, which covers the
  // packed data and not its unpacked length.
  Put16(image, 1), Put16(image, 0), Put32(image, unsigned(24 + packed.size())), Put32(image, 0), Put32(image, 0),
      Put32(image, 0);
  image.insert(image.end(), packed.begin(), packed.end());
  return image;
}

}  // namespace

// Both failures return before anything is printed, so stdout gets either the full source or
// nothing.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::vector<uint8_t> picture = GlyphPicture(argv[1]);
  if (picture.empty()) return 1;
  const std::vector<uint8_t> packed = LzPack(picture);
  const std::string text = EncodeBase64Text(packed.data(), packed.size());
  const std::vector<uint8_t> image = FontImage();
  std::printf("// The built-in fallback font, written by tools/make_fallback_font.cpp.\n");
  std::printf("#include \"VrFont_FallbackData.h\"\n\nnamespace ViRer {\n\n");
  std::printf("const unsigned char kFallbackFontImage[] = {");
  for (size_t i = 0; i < image.size(); ++i) std::printf("%s%u,", i % 16 ? " " : "\n    ", image[i]);
  std::printf(
      "\n};\nconst unsigned kFallbackFontImageSize = sizeof kFallbackFontImage;\n\nconst char kFallbackGlyphText[] =");
  // The compiler joins adjacent literals, so the pieces of 96 characters form one string.
  for (size_t i = 0; i < text.size(); i += 96) std::printf("\n    \"%s\"", text.substr(i, 96).c_str());
  std::printf(";\n\n}  // namespace ViRer\n");
  return 0;
}
