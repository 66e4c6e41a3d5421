// Memory images: sizes and pitches of every colour type, views sharing
// pixels, fills, conversion from decoded images, the product tables and the
// blend-graph ramp, each against the arithmetic it is defined by.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Source/Library/Main/VrMemImg.h"
#include "Source/Library/Main/VrMemory.h"

using namespace ViRer;

namespace {

// The first four fields are arguments of MemImg_Initialize and the last four the values expected
// on the record it fills; an exponent of -1 means that no shift can stand in for the pitch.
struct SizeCase {
  int width, colorType, palette, alpha;
  int pitch, exponent, bytesPerPixel, alphaFlag;
};

TEST(VrMemImg, PitchExponentAndPixelSizeByColourType) {
  const SizeCase cases[] = {
      {100, 0, 0, 0, 208, -1, 2, 0},                              // rounded up to 16 bytes, not a power of two
      {64, 0, 0, 0, 128, 7, 2, 0},   {4, 0, 0, 0, 16, -1, 2, 0},  // the exponent compares the unrounded row
      {10, 0, 0, 1, 48, -1, 4, 1},                                // 16-bit colour with an alpha byte
      {10, 1, 0, 0, 48, -1, 4, 0},   {16, 1, 0, 1, 64, 6, 4, 1},
      {10, 1, 1, 1, 16, 4, 1, 0},  // a palette never has alpha
      {10, 2, 1, 1, 16, 4, 1, 0},  // one-byte values: no palette, no alpha
      {8, 3, 0, 1, 16, 4, 2, 0},
  };
  for (const SizeCase& c : cases) {
    // The trace names the failing row of the table, since every case runs through the same
    // assertions.
    SCOPED_TRACE(testing::Message() << c.width << " type " << c.colorType << " pal " << c.palette);
    MEMIMG image{};
    ASSERT_EQ(MemImg_Initialize(&image, c.width, 10, -1, 0, c.colorType, c.palette, c.alpha, 0, nullptr), 0);
    EXPECT_EQ(image.base->pitch, c.pitch);
    // The expected exponents follow one rule: take the smallest power of two not below the
    // unrounded row and keep its exponent only if it equals the pitch. A 10-byte row gives 16,
    // which is the pitch, so 4; an 8-byte row gives 8 against a pitch of 16, so -1, although 16 is
    // itself a power of two.
    EXPECT_EQ(image.base->pitchExponent, c.exponent);
    EXPECT_EQ(image.base->colorFormat->bytesPerPixel, c.bytesPerPixel);
    EXPECT_EQ(image.base->alphaFlag, c.alphaFlag);
    EXPECT_EQ(MemImg_IsValid(&image), 1);
    MemImg_Terminate(&image);
    EXPECT_EQ(MemImg_IsValid(&image), 0);
  }
}

TEST(VrMemImg, CreateTakesTheDefaultColourType) {
  // The default is state of the library and outlives this test, so the other tests here pass their
  // colour type explicitly. The -1 given to MemImg_Create below is what selects it.
  MemImg_SetDefaultColorType(1);
  MEMIMG image{};
  ASSERT_EQ(MemImg_Create(&image, 5, 3, -1), 0);
  EXPECT_EQ(image.base->colorType, 1);
  EXPECT_EQ(image.base->pitch, 32);  // 4 x 5 rounded up to 16
  MemImg_Terminate(&image);
}

TEST(VrMemImg, InitializeRefusesWhatItCannotHoldAndLeavesNothingAllocated) {
  // The count of live blocks is the baseline for both comparisons below: a refused call that kept
  // a partial allocation would raise it.
  const int blocks = GetTrackedMemoryAllocNum();
  MEMIMG image{};
  // 70000 x 4 x 70000 is 19,600,000,000 bytes, which does not fit 32 bits, so the size has to be
  // judged in a wider type before anything is allocated.
  EXPECT_EQ(MemImg_Initialize(&image, 70000, 70000, -1, 0, 1, 0, 0, 0, nullptr), -1);  // over 2 GiB
  EXPECT_EQ(MemImg_Initialize(&image, 10, 10, 8, 0, 1, 0, 0, 0, nullptr), -1);         // pitch under a row
  EXPECT_EQ(MemImg_Initialize(&image, 10, 10, -1, 0, 7, 0, 0, 0, nullptr), -1);        // no such type
  EXPECT_EQ(image.base, nullptr);
  EXPECT_EQ(GetTrackedMemoryAllocNum(), blocks);
  ASSERT_EQ(MemImg_Create(&image, 2, 2, 1), 0);
  // The refusal must also leave the existing image alone: had the call replaced its base, the
  // first block would be lost and the last count would be off.
  EXPECT_EQ(MemImg_Initialize(&image, 2, 2, -1, 0, 1, 0, 0, 0, nullptr), -1);  // already initialised
  MemImg_Terminate(&image);
  EXPECT_EQ(GetTrackedMemoryAllocNum(), blocks);
}

TEST(VrMemImg, ViewsSharePixelsUntilTheLastIsTerminated) {
  const int blocks = GetTrackedMemoryAllocNum();
  MEMIMG image{}, view{}, outside{};
  ASSERT_EQ(MemImg_Create(&image, 8, 4, 1), 0);
  MemImg_Clear(&image, nullptr, 0x11223344);
  MemImg_Derive(&view, &image, 3, 1, 5, 3);  // reaches the right and bottom edges exactly
  ASSERT_EQ(MemImg_IsValid(&view), 1);
  // The view owns no pixels; its pointer is moved one whole pitch down and 3 pixels of 4 bytes to
  // the right within the parent's block.
  EXPECT_EQ(view.pixels, image.pixels + image.base->pitch + 3 * 4);
  EXPECT_EQ(image.base->referenceCount, 2);
  // 4 + 5 = 9 exceeds the width of 8. The view stays invalid and holds no reference, so it needs
  // no MemImg_Terminate.
  MemImg_Derive(&outside, &image, 4, 1, 5, 3);  // one pixel too wide
  EXPECT_EQ(MemImg_IsValid(&outside), 0);
  // The parent goes first on purpose: this may only drop the count from 2 to 1, and the pixels
  // have to live until the view gives up the last reference.
  MemImg_Terminate(&image);
  uint32_t pixel = 0;
  std::memcpy(&pixel, view.pixels, 4);
  EXPECT_EQ(pixel, 0x11223344u);  // still alive through the view
  MemImg_Terminate(&view);
  // After the first call the view no longer refers to the shared record, so a repeated call must
  // not lower the count or free again.
  MemImg_Terminate(&view);  // a second time does nothing
  EXPECT_EQ(GetTrackedMemoryAllocNum(), blocks);
}

TEST(VrMemImg, ClearFillsOnlyTheClippedRectangleInThePixelSize) {
  for (int type : {0, 1, 2}) {
    MEMIMG image{};
    ASSERT_EQ(MemImg_Create(&image, 6, 4, type), 0);
    MemImg_Clear(&image, nullptr, 0);
    // Against a 6 x 4 image this leaves columns 4 and 5 of rows 2 and 3, so writing past the right
    // or bottom edge would be a failure of clipping.
    const RECT partly = {4, 2, 9, 9};
    MemImg_Clear(&image, &partly, 0xA1B2C3D4);
    // Left equals right, and the top lies below the last row, so nothing may be written.
    const RECT empty = {5, 5, 5, 9};
    MemImg_Clear(&image, &empty, 0xFFFFFFFF);
    const int bpp = image.base->colorFormat->bytesPerPixel;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        // Only the low bytes are copied in for the narrow types, so the rest must start at zero
        // for the comparison to hold.
        uint32_t v = 0;
        std::memcpy(&v, image.pixels + y * image.base->pitch + x * bpp, bpp);
        // The fill value is cut to the pixel size: 0xC3D4 for two bytes, 0xD4 for one. Four bytes
        // are handled apart because shifting a 32-bit value by 32 is undefined.
        const uint32_t want = (x >= 4 && y >= 2) ? (0xA1B2C3D4u & (bpp == 4 ? 0xFFFFFFFFu : (1u << (bpp * 8)) - 1)) : 0;
        EXPECT_EQ(v, want) << "type " << type << " at " << x << "," << y;
      }
    MemImg_Terminate(&image);
  }
}

TEST(VrMemImg, PaletteImagesTakeTheirEntriesFromTheDecodedImage) {
  BASEIMAGE source{};
  MakePaletteColorFormat(&source.format);
  for (int i = 0; i < 256; ++i) {
    source.format.palette[i][0] = static_cast<BYTE>(i);        // blue
    source.format.palette[i][1] = static_cast<BYTE>(255 - i);  // green
    // The product passes 255 from i = 37 on and the cast keeps its low byte: i = 100 gives 700,
    // stored as 188. The masked r below repeats this.
    source.format.palette[i][2] = static_cast<BYTE>(i * 7);    // red
  }
  std::vector<BYTE> indices = {0, 3, 9, 2};
  source.width = 4;
  source.height = 1;
  source.pitch = 4;
  source.pixels = indices.data();
  for (int type : {0, 1}) {
    MEMIMG image{};
    ASSERT_EQ(MemImg_Initialize(&image, 4, 1, -1, 0, type, 1, 0, 0, nullptr), 0);
    ASSERT_EQ(MemImg_BltFromBaseImage(&source, nullptr, &image, 0, 0, 4, 1, 0, 0, 0), 0);
    EXPECT_EQ(std::memcmp(image.pixels, indices.data(), 4), 0);
    // The count is the greatest index found in the pixels plus one, here 9 + 1, yet the loop below
    // expects all 256 entries to be converted.
    EXPECT_EQ(image.base->paletteEntryCount, 10);
    for (int i = 0; i < 256; ++i) {
      const uint32_t b = i, g = 255 - i, r = (i * 7) & 0xFF;
      uint32_t entry = 0;
      if (type == 0) {
        std::memcpy(&entry, image.base->palette + i * 2, 2);
        // Entries of a 16-bit image are packed 5-6-5: for i = 100, red 188 becomes 23, green 155
        // becomes 38 and blue 100 becomes 12.
        ASSERT_EQ(entry, (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)) << i;
      } else {
        std::memcpy(&entry, image.base->palette + i * 4, 4);
        ASSERT_EQ(entry, r << 16 | g << 8 | b) << i;
      }
    }
    // Both palettes must agree right after the conversion, over 256 entries of 2 or 4 bytes.
    EXPECT_EQ(std::memcmp(image.base->palette, image.base->paletteCopy, type == 0 ? 512 : 1024), 0);
    MemImg_Terminate(&image);
  }
}

TEST(VrMemImg, BltConvertsBetweenColourTypes) {
  MEMIMG wide{}, narrow{};
  ASSERT_EQ(MemImg_Create(&wide, 3, 2, 1), 0);
  ASSERT_EQ(MemImg_Create(&narrow, 3, 2, 0), 0);
  MemImg_Clear(&wide, nullptr, 0x00FF8040);
  ASSERT_EQ(MemImg_Blt(&narrow, &wide, nullptr, 0, 0), 0);
  uint16_t word = 0;
  // One pitch down and 4 bytes in is the last pixel, column 2 of row 1, so the conversion has to
  // have reached the end of the image. The expected word is 0xFC08.
  std::memcpy(&word, narrow.pixels + narrow.base->pitch + 4, 2);
  EXPECT_EQ(word, (0xFF >> 3) << 11 | (0x80 >> 2) << 5 | (0x40 >> 3));
  MemImg_Terminate(&wide);
  MemImg_Terminate(&narrow);
}

TEST(VrMemImg, ColourFormatsOfEveryTypeAndFlag) {
  // With a palette, depth and bytes describe the index while the red mask still describes the
  // colour type. Type 0 with alpha keeps its colour in the low 16 bits and the alpha in the byte
  // above, hence 32 bits per pixel.
  struct FormatCase {
    int type, alpha, palette, depth, bytes;
    DWORD red, alphaMask;
  } cases[] = {
      {0, 0, 0, 16, 2, 0xF800, 0},     {0, 1, 0, 32, 4, 0xF800, 0x00FF0000},     {0, 0, 1, 8, 1, 0xF800, 0},
      {1, 0, 0, 32, 4, 0x00FF0000, 0}, {1, 1, 0, 32, 4, 0x00FF0000, 0xFF000000}, {1, 0, 1, 8, 1, 0x00FF0000, 0},
      {2, 1, 1, 8, 1, 0xFF, 0xFF},     {3, 0, 0, 16, 2, 0xFFFF, 0xFFFF},
  };
  for (const FormatCase& c : cases) {
    const COLOR_FORMAT* f = MemImg_GetColorData(c.type, c.alpha, c.palette);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->bitDepth, c.depth) << c.type << c.alpha << c.palette;
    EXPECT_EQ(f->bytesPerPixel, c.bytes) << c.type << c.alpha << c.palette;
    EXPECT_EQ(f->redMask, c.red) << c.type << c.alpha << c.palette;
    EXPECT_EQ(f->alphaMask, c.alphaMask) << c.type << c.alpha << c.palette;
    EXPECT_EQ(f, MemImg_GetColorData(c.type, c.alpha, c.palette));  // one record each
  }
  EXPECT_EQ(MemImg_GetColorData(4, 0, 0), nullptr);
}

TEST(VrMemImg, ProductTablesHoldTheScaledProducts) {
  MemImg_InitializeManage();
  for (int i = 0; i < 256; ++i)
    for (int j = 0; j < 256; ++j) ASSERT_EQ(MemImg_ProductRow(i)[j], (i * j) / 255);
  // Quotients are truncated toward zero, not rounded down: 128 x -1 / 255 gives 0 and 128 x -2 /
  // 255 gives -1. The row is indexed by k directly, negative values included.
  const struct {
    int i, k, want;
  } points[] = {{255, -255, -255}, {128, -1, 0}, {128, -2, -1}, {200, 100, 78},
                {255, 255, 255},   {0, -255, 0}, {1, 254, 0}};
  for (const auto& p : points) EXPECT_EQ(MemImg_SignedProductRow(p.i)[p.k], p.want) << p.i << " x " << p.k;
  EXPECT_EQ(MemImgSignedProductTable[77][0], 0);
}

TEST(VrMemImg, BlendGraphRampFromBorderAndRange) {
  MemImg_SetBlendGraphParam(0, 255);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(g_MemImgDrawState.blendGraphTable[i], 255);
  MemImg_SetBlendGraphParam(128, 0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(g_MemImgDrawState.blendGraphTable[i], i < 128 ? 0 : i == 128 ? 128 : 255);
  MemImg_SetBlendGraphParam(255, 255);
  // a is 510, so an entry is i - 254 held within 0 to 255: everything up to 254 gives 0 and only
  // the last entry gives 1.
  const int a = (255 * (65536 / 256 + 256)) / 256;
  for (int i = 0; i < 256; ++i)
    ASSERT_EQ(g_MemImgDrawState.blendGraphTable[i], std::max(0, std::min(255, i + 256 - a)));
  MemImg_SetBlendGraphParam(-40, 999);  // out-of-range settings are clamped, never divide by 0
  for (int i = 0; i < 256; ++i) ASSERT_EQ(g_MemImgDrawState.blendGraphTable[i], 255);
}

TEST(VrMemImg, DrawStateSettersClampTheParameterAndTheAreaClipsToTheDestination) {
  MemImg_SetDrawBlendMode(1, 300);
  EXPECT_EQ(g_MemImgDrawState.blendParam, 255);
  MemImg_SetDrawBlendMode(2, -5);
  EXPECT_EQ(g_MemImgDrawState.blendParam, 0);
  MEMIMG image{};
  ASSERT_EQ(MemImg_Create(&image, 20, 10, 1), 0);
  const RECT area = {-5, 3, 40, 8};
  MemImg_SetDrawArea(&area);
  // The area may reach beyond the image, and the clipping is done against the destination passed
  // in: -5 becomes 0 and 40 becomes the width 20, while 3 and 8 lie inside and stay.
  const RECT clipped = MemImg_ClipDrawArea(&image);
  EXPECT_EQ(clipped.left, 0);
  EXPECT_EQ(clipped.top, 3);
  EXPECT_EQ(clipped.right, 20);
  EXPECT_EQ(clipped.bottom, 8);
  MemImg_Terminate(&image);
}

}  // namespace
