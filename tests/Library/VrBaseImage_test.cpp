// Colour formats, image makers, pixel access, whole-image operations, DXT
// decoding and the loading driver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrMemImg.h"
#include "Source/Library/Main/VrMemory.h"
#include "tests/fixtures/PngFixtures.h"

using namespace ViRer;

namespace {

// Builds the module's lookup tables once for the suite. LoadingTest inherits this, so the call may
// run again in the same process; a repeated initialisation returns -1, and the result is ignored
// here for that reason.
class BaseImageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeBaseImageModule(); }
};

// ---------------------------------------------------------------- formats
TEST(ColorFormat, MaskDescriptionDerivesShiftsWidthsAndUnusedBits) {
  COLOR_FORMAT f;
  // The unused mask is what the four channel masks leave over within the bit depth: 32 bits minus
  // 0xFFFFFF leaves 0xFF000000, which starts at bit 24 and is 8 bits wide.
  MakeColorFormat(&f, 32, 0xFF0000, 0xFF00, 0xFF, 0);
  EXPECT_EQ(f.unusedMask, 0xFF000000u);
  EXPECT_EQ(f.unusedShift, 24);
  EXPECT_EQ(f.unusedWidth, 8);
  EXPECT_EQ(f.redShift, 16);
  EXPECT_EQ(f.redWidth, 8);
  // These three masks cover all 16 bits, 0xF800 + 0x7E0 + 0x1F = 0xFFFF, so no unused bits remain.
  // Green has the extra bit and starts above the five blue ones.
  MakeColorFormat(&f, 16, 0xF800, 0x7E0, 0x1F, 0);
  EXPECT_EQ(f.unusedMask, 0u);
  EXPECT_EQ(f.redWidth, 5);
  EXPECT_EQ(f.greenWidth, 6);
  EXPECT_EQ(f.blueWidth, 5);
  EXPECT_EQ(f.greenShift, 5);
}

TEST(ColorFormat, PaletteBuildersFillTheirPalettes) {
  COLOR_FORMAT f;
  MakePAL8ColorFormat(&f, 0);
  // Palette entries are stored blue, green, red, alpha, so subscript 2 is red. Index 0x0A shifted
  // right by 3 is 1, and 1 * 255 / 7 truncates to 36.
  EXPECT_EQ(f.palette[0xFF][2], 255);  // red (i & 7) * 255 / 7
  EXPECT_EQ(f.palette[0x0A][1], 36);   // green ((i >> 3) & 7) * 255 / 7
  EXPECT_EQ(f.palette[0xC0][0], 255);  // blue ((i >> 6) & 3) * 85
  EXPECT_EQ(f.palette[5][3], 0);
  EXPECT_EQ(f.highestPaletteIndex, 255);
  // The second argument chooses between a palette with alpha 0 and one with opaque entries; only
  // the opaque one is checked for an alpha mask.
  MakePAL8ColorFormat(&f, 1);
  EXPECT_EQ(f.palette[5][3], 255);
  EXPECT_EQ(f.alphaMask, 0xFF000000u);
  MakeGrayColorFormat(&f);
  EXPECT_EQ(f.palette[77][0], 77);
  EXPECT_EQ(f.palette[77][2], 77);
}

TEST(ColorFormat, PackAndUnpack) {
  COLOR_FORMAT xrgb, r565, x555, pal;
  MakeXRGB8ColorFormat(&xrgb);
  MakeR5G6B5ColorFormat(&r565);
  MakeX1R5G5B5ColorFormat(&x555);
  // The alpha argument 99 is dropped because this format has no alpha channel. The unused bits are
  // packed as ones, which gives the 0xFF on top here and bit 15 in the X1R5G5B5 case, where black
  // becomes 0x8000.
  EXPECT_EQ(PackColorForFormat(&xrgb, 1, 2, 3, 99), 0xFF010203u);
  EXPECT_EQ(PackColorForFormat(&r565, 255, 255, 255, 0), 0xFFFFu);
  EXPECT_EQ(PackColorForFormat(&x555, 0, 0, 0, 0), 0x8000u);
  MakePaletteColorFormat(&pal);
  // Zeroing leaves entries 4 and 9 as the only ones that are not black. Red 190 is 10 away from
  // them and 190 away from black, so the nearest-colour search has exactly two equal candidates.
  std::memset(pal.palette, 0, sizeof(pal.palette));
  pal.palette[4][2] = pal.palette[9][2] = 200;
  EXPECT_EQ(PackColorForFormat(&pal, 190, 0, 0, 0), 4u);  // the lower of two equal entries
  // Alpha starts at 7 so that the later check for 0 proves the value was written, although the
  // format has no alpha channel.
  int r, g, b, a = 7;
  UnpackPixelColor(&r565, 0xFFFF, &r, &g, &b, &a);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 255);
  EXPECT_EQ(b, 255);
  EXPECT_EQ(a, 0);
  // 0x0410 holds green 32 of 63 and blue 16 of 31, which scale with truncation to 129 and 131. A
  // null pointer is accepted for a channel the caller does not want.
  UnpackPixelColor(&r565, 0x0410, &r, &g, &b, nullptr);
  EXPECT_EQ(g, 32 * 255 / 63);
  EXPECT_EQ(b, 16 * 255 / 31);
}

TEST(ColorFormat, HalfFloats) {
  // Values that convert exactly in both directions. 0x7BFF is the largest finite half, 65504.
  struct Case {
    WORD half;
    float value;
  } cases[] = {{0x3C00, 1.0f}, {0xBC00, -1.0f}, {0x0000, 0.0f}, {0x3800, 0.5f}, {0x7BFF, 65504.0f}};
  for (const Case& c : cases) {
    EXPECT_EQ(HalfToFloat(c.half), c.value) << std::hex << c.half;
    EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;
  }
  // A half could hold this value as a subnormal, since those reach down to about 6e-8, but the
  // conversion flushes it to zero instead.
  EXPECT_EQ(FloatToHalf(1.0e-6f), 0);
  // Negative zero stays negative zero, both ways.
  EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
  // Negative zero compares equal to 0.0f, so this check alone would not notice a lost sign; the
  // signbit test before it does.
  EXPECT_EQ(HalfToFloat(0x8000), 0.0f);
  EXPECT_EQ(FloatToHalf(-0.0f), 0x8000);
  // Too large for a half: infinity.
  EXPECT_EQ(FloatToHalf(1.0e6f), 0x7C00);
  // The sign survives overflow: anything this far beyond 65504 in magnitude becomes the infinity
  // of its own sign.
  EXPECT_EQ(FloatToHalf(-70000.0f), 0xFC00);
  EXPECT_EQ(FloatToHalf(INFINITY), 0x7C00);
  EXPECT_EQ(FloatToHalf(1.00097656f), 0x3C01);  // mantissa truncated, not rounded
}

TEST(BaseImage, MakersRoundPitchAndEveryPresetRoundTripsPixels) {
  // The three makers share one signature, so they run through the same checks. pitch5 is the
  // expected row size for width 5, rounded up to a multiple of 4: 5 * 4 = 20 already fits, while 5
  // * 3 = 15 becomes 16.
  struct Maker {
    const char* name;
    int (*make)(int, int, BASEIMAGE*);
    int pitch5;
  } makers[] = {{"ARGB8", MakeARGB8BaseImage, 20}, {"XRGB8", MakeXRGB8BaseImage, 20}, {"RGB8", MakeRGB8BaseImage, 16}};
  for (const Maker& m : makers) {
    BASEIMAGE image;
    ASSERT_EQ(m.make(5, 3, &image), 0);
    EXPECT_EQ(image.pitch, m.pitch5) << m.name;
    for (int y = 0; y < 3; ++y) {
      // Each channel depends on the position in its own way, so swapped coordinates or channels
      // would show up. The pixel at (4, 2) must read back as 4 * 40 = 160, 2 * 70 = 140 and 4 + 2
      // = 6.
      for (int x = 0; x < 5; ++x) SetBaseImagePixel(&image, x, y, x * 40, y * 70, x + y, 200);
    }
    int r, g, b, a;
    ASSERT_EQ(GetBaseImagePixel(&image, 4, 2, &r, &g, &b, &a), 0);
    EXPECT_EQ(r, 160);
    EXPECT_EQ(g, 140);
    EXPECT_EQ(b, 6);
    // Valid coordinates run from 0 to width - 1 and height - 1; x equal to the width is refused
    // just like a negative y.
    EXPECT_EQ(GetBaseImagePixel(&image, 5, 0, &r, &g, &b, &a), -1);
    EXPECT_EQ(GetBaseImagePixel(&image, 0, -1, &r, &g, &b, &a), -1);
    FreeBaseImage(&image);
  }
  BASEIMAGE pal, xrgb3, rgb3, f32;
  MakePAL8BaseImage(5, 1, &pal, 0);
  // Five palette bytes round up to 8. For width 3, four-byte pixels need exactly 12 bytes and
  // three-byte pixels need 9, which also rounds up to 12.
  EXPECT_EQ(pal.pitch, 8);
  MakeXRGB8BaseImage(3, 1, &xrgb3);
  EXPECT_EQ(xrgb3.pitch, 12);
  MakeRGB8BaseImage(3, 1, &rgb3);
  EXPECT_EQ(rgb3.pitch, 12);
  ASSERT_EQ(MakeARGBF32BaseImage(2, 2, &f32), 0);
  // Four channels of four bytes each. The pixel calls still take and return values from 0 to 255,
  // whatever the storage format.
  EXPECT_EQ(f32.format.bytesPerPixel, 16);
  SetBaseImagePixel(&f32, 1, 1, 255, 51, 0, 128);
  int r, g, b, a;
  GetBaseImagePixel(&f32, 1, 1, &r, &g, &b, &a);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 51);
  EXPECT_EQ(a, 128);
  for (BASEIMAGE* i : {&pal, &xrgb3, &rgb3, &f32}) FreeBaseImage(i);
  // Freeing also clears the pixel pointer, so a freed image no longer refers to its old memory.
  EXPECT_EQ(pal.pixels, nullptr);
}

TEST(BaseImage, PixelARGBKeepsNarrowChannelsAtTheTopOfTheirByte) {
  BASEIMAGE image;
  COLOR_FORMAT r565;
  MakeR5G6B5ColorFormat(&r565);
  MakeBaseImageOfColorFormat(1, 1, &r565, &image);
  image.pixels[0] = 0xFF;
  image.pixels[1] = 0xFF;
  // Full channels come back shifted to the top of the byte, not scaled to 255: 31 << 3 is 0xF8 and
  // 63 << 2 is 0xFC. UnpackPixelColor does scale, so the two readers differ for the same pixel.
  // Alpha reads as 0 because the format has none.
  EXPECT_EQ(GetBaseImagePixelARGB(&image, 0, 0), 0x00F8FCF8u);
  FreeBaseImage(&image);
}

TEST(BaseImage, DataSizeOfPlainAndBlockChains) {
  // Kind 0 is plain pixels, kind 1 uses 8-byte blocks and kind 5 uses 16-byte blocks. Sizes round
  // up to whole 4 x 4 blocks at each level, so 6 x 6 takes 2 * 2 blocks. A mip or face count of 0
  // still counts as one level or one face. In the last plain case the top level uses the given
  // pitch, 24 * 5, and the smaller ones derive theirs from the halved width: 3 * 4 * 2 and 1 * 4 *
  // 1.
  struct Case {
    int kind, width, height, pitch, mips, faces, expected;
  } cases[] = {
      {1, 16, 16, 0, 5, 0, 128 + 32 + 8 + 8 + 8},
      {5, 16, 16, 0, 5, 0, 256 + 64 + 16 + 16 + 16},       // 16-byte blocks stay 16 at the small levels
      {1, 12, 6, 0, 3, 0, 3 * 2 * 8 + 2 * 1 * 8 + 1 * 8},  // 12x6, 6x3, 3x1
      {1, 6, 6, 0, 0, 6, 6 * 2 * 2 * 8},
      {0, 5, 3, 20, 0, 0, 60},
      {0, 6, 5, 24, 3, 0, 24 * 5 + 3 * 4 * 2 + 1 * 4 * 1},
  };
  for (const Case& c : cases) {
    // No pixels are allocated; the size comes from the header fields alone.
    BASEIMAGE image = {};
    image.format.kind = static_cast<BYTE>(c.kind);
    image.format.bytesPerPixel = 4;
    image.width = c.width, image.height = c.height, image.pitch = c.pitch;
    image.mipCount = c.mips, image.cubeFaceCount = c.faces;
    EXPECT_EQ(ComputeBaseImageDataSize(&image), c.expected) << c.kind << " " << c.width << "x" << c.height;
  }
  BASEIMAGE unknown = {};
  unknown.format.kind = 8;
  EXPECT_EQ(ComputeBaseImageDataSize(&unknown), -1);
  // Roughly 2^29 blocks in each direction at 8 bytes come to about 2^61 bytes, far beyond an int.
  // The result has to be -1 and not a wrapped number.
  BASEIMAGE huge = {};
  huge.width = huge.height = 0x7FFFFFF0;
  huge.format.kind = 1;
  EXPECT_EQ(ComputeBaseImageDataSize(&huge), -1);
}

TEST(BaseImage, HighestUsedPaletteIndex) {
  BASEIMAGE image;
  MakePAL8BaseImage(3, 2, &image, 0);
  // Padding is cleared together with the pixels so that the starting state is fully known.
  std::memset(image.pixels, 0, static_cast<size_t>(image.pitch) * 2);
  EXPECT_EQ(FindHighestUsedPaletteIndex(&image), 0);
  // This is the last pixel of the last row, so the search has to reach the final corner and has to
  // step by the pitch, which is 4 here, not by the width of 3.
  image.pixels[image.pitch + 2] = 99;
  EXPECT_EQ(FindHighestUsedPaletteIndex(&image), 99);
  image.pixels[3] = 200;  // padding bytes are not pixels
  EXPECT_EQ(FindHighestUsedPaletteIndex(&image), 99);
  FreeBaseImage(&image);
  MakeARGB8BaseImage(1, 1, &image);
  // An image without a palette has no index to report and gives -1, which cannot be confused with
  // index 0.
  EXPECT_EQ(FindHighestUsedPaletteIndex(&image), -1);
  FreeBaseImage(&image);
}

TEST(BaseImage, ScreenColours) {
  // The screen format is global state read by MakeScreenColor and SplitScreenColor. It must be set
  // before each conversion, and the test leaves it at {1, 32} when it ends.
  g_BaseImageScreen = {1, 32};
  EXPECT_EQ(MakeScreenColor(1, 2, 3), 0xFF010203u);
  g_BaseImageScreen = {0, 16};
  // With 16 bits the layout is 5-6-5: red 31 << 11 is 0xF800 and blue 31 is 0x1F, together 0xF81F.
  // Splitting needs the same screen setting to get 255, 0, 255 back.
  EXPECT_EQ(MakeScreenColor(255, 0, 255), 0xF81Fu);
  int r, g, b;
  SplitScreenColor(0xF81F, &r, &g, &b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 255);
  g_BaseImageScreen = {0, 32};
  EXPECT_EQ(MakeScreenColor(1, 2, 3), 0xFF010203u);  // the unused byte comes out set
  g_BaseImageScreen = {1, 32};
  EXPECT_EQ(MemImg_GetColorData(1, 0, 0)->unusedMask, 0xFF000000u);
  EXPECT_EQ(MemImg_GetColorData(0, 0, 0)->greenMask, 0x7E0u);
}

// ---------------------------------------------------------------- operations
BASEIMAGE MakeFilled(int w, int h, DWORD argb) {
  // The struct is returned by value but its pixels stay on the heap, so the caller has to release
  // the result with FreeBaseImage.
  BASEIMAGE image;
  MakeARGB8BaseImage(w, h, &image);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) std::memcpy(image.pixels + y * image.pitch + 4 * x, &argb, 4);
  }
  return image;
}

// Reads the raw stored pixel without going through the library's own pixel reader. It copies four
// bytes because three-byte pixels may be unaligned, then masks off the extra byte. Coordinates are
// not checked against the image size, which the block test relies on to look at texels beyond the
// width.
DWORD At(const BASEIMAGE& image, int x, int y) {
  DWORD v;
  std::memcpy(&v, image.pixels + y * image.pitch + x * image.format.bytesPerPixel, 4);
  return image.format.bytesPerPixel == 3 ? v & 0xFFFFFF : v;
}

TEST_F(BaseImageTest, BlitClipsBothImages) {
  BASEIMAGE src = MakeFilled(4, 4, 0), dst = MakeFilled(5, 3, 0xDEADBEEF);
  for (int y = 0; y < 4; ++y) {
    // Each source pixel carries its own coordinates in red and green, so a destination pixel tells
    // where it was copied from.
    for (int x = 0; x < 4; ++x) SetBaseImagePixel(&src, x, y, x, y, 0, 255);
  }
  // Source rectangle from column -1 (one column cut), landing at x 3: only
  // columns 0 and 1 of the source fit.
  ASSERT_EQ(BlitBaseImage(-1, 1, 4, 2, 2, 0, &src, &dst), 0);
  // Cutting a column off the left of the source moves the landing point right by one, so column 2
  // stays untouched. Destination (3, 0) then holds source (0, 1), and (4, 1) holds source (1, 2).
  EXPECT_EQ(At(dst, 2, 0), 0xDEADBEEFu);
  EXPECT_EQ(At(dst, 3, 0), 0xFF000100u);
  EXPECT_EQ(At(dst, 4, 1), 0xFF010200u);
  EXPECT_EQ(At(dst, 3, 2), 0xDEADBEEFu);
  // Copying the struct copies only the pointer, so before still refers to the live pixels of dst.
  // The vector holds the real snapshot to compare with.
  const BASEIMAGE before = dst;
  std::vector<BYTE> bytes(dst.pixels, dst.pixels + dst.pitch * 3);
  EXPECT_EQ(BlitBaseImage(0, 0, 4, 4, 5, 0, &src, &dst), 0);  // vanishes after clipping
  EXPECT_EQ(std::memcmp(bytes.data(), before.pixels, bytes.size()), 0);
  FreeBaseImage(&src);
  FreeBaseImage(&dst);
}

TEST_F(BaseImageTest, ClearAndFillRectanglesAreCutToTheImage) {
  BASEIMAGE image = MakeFilled(8, 2, 0x11111111);
  // Columns -5 to 4 are asked for and 0 to 4 remain, so column 5 keeps its old value.
  EXPECT_EQ(ClearBaseImageRect(&image, -5, 0, 10, 1), 0);
  EXPECT_EQ(At(image, 4, 0), 0u);
  EXPECT_EQ(At(image, 5, 0), 0x11111111u);
  EXPECT_EQ(At(image, 0, 1), 0x11111111u);
  // A rectangle wholly outside the image is an error here, unlike in BlitBaseImage, which returns
  // 0 when nothing is left after clipping. An empty rectangle is refused by the fill as well.
  EXPECT_EQ(ClearBaseImageRect(&image, 8, 0, 1, 1), -1);
  EXPECT_EQ(FillBaseImageRect(&image, 0, 0, 0, 1, 1, 2, 3, 4), -1);
  // The 10 x 10 rectangle is cut to columns 6 and 7 of row 1.
  EXPECT_EQ(FillBaseImageRect(&image, 6, 1, 10, 10, 1, 2, 3, 4), 0);
  EXPECT_EQ(At(image, 7, 1), 0x04010203u);
  EXPECT_EQ(At(image, 5, 1), 0x11111111u);
  FreeBaseImage(&image);
  BASEIMAGE rgb;
  MakeRGB8BaseImage(3, 1, &rgb);
  // Three pixels use bytes 0 to 8 of a 12-byte row, so byte 9 is the first padding byte. A fill
  // that wrote four bytes per pixel would overwrite it.
  rgb.pixels[9] = 0x77;  // padding after the row
  FillBaseImage(&rgb, 9, 8, 7, 0);
  EXPECT_EQ(At(rgb, 2, 0), 0x090807u);
  EXPECT_EQ(rgb.pixels[9], 0x77);
  FreeBaseImage(&rgb);
}

TEST_F(BaseImageTest, CirclesOfRadiusZeroAndOne) {
  // A radius of 0 plots just the centre whether filled or not. At radius 1 the outline is the four
  // direct neighbours, and filling adds the centre; the diagonal corners stay clear in both cases.
  struct Case {
    int radius, filled;
    std::vector<std::pair<int, int>> set;
  } cases[] = {
      {0, 0, {{2, 2}}},
      {0, 1, {{2, 2}}},
      {1, 0, {{1, 2}, {3, 2}, {2, 1}, {2, 3}}},
      {1, 1, {{2, 2}, {1, 2}, {3, 2}, {2, 1}, {2, 3}}},
  };
  for (const Case& c : cases) {
    BASEIMAGE image = MakeFilled(5, 5, 0);
    ASSERT_EQ(DrawCircleOnBaseImage(&image, 2, 2, c.radius, 255, 255, 255, 255, c.filled), 0);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 5; ++x) {
        // The expectation is worked out for the whole 5 x 5 image, so a stray pixel fails the test
        // just as a missing one does.
        bool expected = false;
        for (auto [sx, sy] : c.set) expected |= sx == x && sy == y;
        EXPECT_EQ(At(image, x, y) != 0, expected) << c.radius << " " << c.filled << " at " << x << "," << y;
      }
    }
    FreeBaseImage(&image);
  }
}

TEST_F(BaseImageTest, FilledCircleOnRgbOutsideCentreWritesOnlyItsVisiblePart) {
  BASEIMAGE image;
  MakeRGB8BaseImage(6, 6, &image);
  // The pixel count further down treats non-zero as drawn, so the image has to start out black.
  std::memset(image.pixels, 0, static_cast<size_t>(image.pitch) * 6);
  // With the centre at x = -1 and radius 3, the middle row reaches x = 2 and shows three pixels.
  // The row above the image is cut off, and the lowest row of the circle, y = 5, shows only x = 0.
  ASSERT_EQ(DrawCircleOnBaseImage(&image, -1, 2, 3, 1, 2, 3, 255, 1), 0);
  EXPECT_EQ(At(image, 2, 2), 0x010203u);  // all three bytes
  EXPECT_EQ(At(image, 0, 5), 0x010203u);
  EXPECT_EQ(At(image, 3, 2), 0u);
  int filled = 0;
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) filled += At(image, x, y) != 0;
  }
  // Visible spans of rows 0..5: 2, 3, 3, 3, 2, 1 pixels.
  EXPECT_EQ(filled, 14);
  FreeBaseImage(&image);
}

TEST_F(BaseImageTest, FlipsAndViews) {
  BASEIMAGE image;
  MakeRGB8BaseImage(3, 2, &image);
  // Pixels are numbered 0 to 5 row by row and the number is encoded in the colour. The horizontal
  // flip gives 2 1 0 over 5 4 3, and the vertical flip then puts 5 at the top left.
  for (int i = 0; i < 6; ++i) SetBaseImagePixel(&image, i % 3, i / 3, i, i * 2, i * 3, 0);
  ASSERT_EQ(FlipBaseImageHorizontal(&image), 0);
  EXPECT_EQ(At(image, 0, 0), PackColorForFormat(&image.format, 2, 4, 6, 0));
  EXPECT_EQ(At(image, 1, 1), PackColorForFormat(&image.format, 4, 8, 12, 0));
  ASSERT_EQ(FlipBaseImageVertical(&image), 0);
  EXPECT_EQ(At(image, 0, 0), PackColorForFormat(&image.format, 5, 10, 15, 0));
  BASEIMAGE view;
  // The rectangle is given as left, top, right, bottom with the last two exclusive, so 1 to 3 is a
  // width of 2. The view keeps the pitch of the parent so that its rows still line up, and it is
  // not freed separately.
  ASSERT_EQ(MakeSubBaseImageView(&image, 1, 1, 3, 2, &view), 0);
  EXPECT_EQ(view.width, 2);
  EXPECT_EQ(view.pitch, image.pitch);
  EXPECT_EQ(At(view, 0, 0), At(image, 1, 1));
  // Equal left and right edges make an empty view, and a right edge of 4 lies outside the width of
  // 3. Both are refused instead of being clipped.
  EXPECT_EQ(MakeSubBaseImageView(&image, 1, 0, 1, 2, &view), -1);
  EXPECT_EQ(MakeSubBaseImageView(&image, 0, 0, 4, 2, &view), -1);
  // This copy shares the pixels of image, so it must not be freed as well.
  BASEIMAGE empty = image;
  empty.width = 0;
  EXPECT_EQ(FlipBaseImageHorizontal(&empty), -1);
  BASEIMAGE row;
  MakeARGB8BaseImage(2, 1, &row);
  std::memset(row.pixels, 9, 8);
  // Flipping a single row has nothing to swap, yet counts as success and leaves the pixels as they
  // were.
  EXPECT_EQ(FlipBaseImageVertical(&row), 0);
  EXPECT_EQ(At(row, 1, 0), 0x09090909u);
  FreeBaseImage(&row);
  FreeBaseImage(&image);
}

TEST_F(BaseImageTest, PremultiplyConvertsToARGB8First) {
  BASEIMAGE image = MakeFilled(1, 1, 0x80FF4020);
  // Each colour is multiplied by alpha 128 and divided by 255: 255 gives 128, 64 gives 32 and 32
  // gives 16, while alpha keeps its value.
  ASSERT_EQ(ConvertToPremultipliedAlpha(&image), 0);
  EXPECT_EQ(At(image, 0, 0), 0x80802010u);
  FreeBaseImage(&image);
  COLOR_FORMAT a4 = {};
  MakeColorFormat(&a4, 16, 0xF00, 0xF0, 0xF, 0xF000);
  BASEIMAGE narrow;
  MakeBaseImageOfColorFormat(1, 1, &a4, &narrow);
  narrow.pixels[0] = 0xF0, narrow.pixels[1] = 0x8F;  // alpha 8, red 15, green 15
  ASSERT_EQ(ConvertToPremultipliedAlpha(&narrow), 0);
  // The conversion replaces the format and pixels of the image passed in, so a caller must not go
  // on using the old 16-bit layout or pitch.
  EXPECT_TRUE(IsARGB8ColorFormat(&narrow.format));
  EXPECT_EQ(At(narrow, 0, 0), 0x88888800u);  // alpha and colour widened to 136 and 255, then 255 * 136 / 255
  FreeBaseImage(&narrow);
}

TEST_F(BaseImageTest, HalvingForMipmaps) {
  COLOR_FORMAT argb;
  MakeARGB8ColorFormat(&argb);
  const DWORD src[4] = {0x10203040, 0x30405060, 0x50607080, 0xF0F0F0F3};
  DWORD dst[2] = {};
  // The four alpha bytes 0x10, 0x30, 0x50 and 0xF0 add up to 0x180, a quarter of which is 0x60.
  // The lowest channel adds up to 0x213 and truncates to 0x84.
  EXPECT_EQ(HalveImageForMipmap(&argb, reinterpret_cast<BYTE*>(dst), 8, reinterpret_cast<const BYTE*>(src), 8, 0, 0, 0,
                                0, 2, 2),
            0);
  EXPECT_EQ(dst[0], 0x606C7884u);  // per channel sum >> 2
  // The same four values are now read as one row of four, so only horizontal neighbours are
  // averaged: 0x10 and 0x30 give 0x20, and 0x80 with 0xF3 truncates to 0xB9.
  EXPECT_EQ(HalveImageForMipmap(&argb, reinterpret_cast<BYTE*>(dst), 8, reinterpret_cast<const BYTE*>(src), 16, 0, 0, 0,
                                0, 4, 1),
            0);
  EXPECT_EQ(dst[0], 0x20304050u);
  EXPECT_EQ(dst[1], 0xA0A8B0B9u);
  // A 1 x 1 area has no neighbours to average, so the source pixel at (1, 1) is copied unchanged.
  EXPECT_EQ(HalveImageForMipmap(&argb, reinterpret_cast<BYTE*>(dst), 8, reinterpret_cast<const BYTE*>(src), 8, 0, 0, 1,
                                1, 1, 1),
            0);
  EXPECT_EQ(dst[0], 0xF0F0F0F3u);
  // A side longer than one pixel has to be even; width 3 is refused. The last call shows that an
  // even size is not enough either when the format does not suit.
  EXPECT_EQ(HalveImageForMipmap(&argb, reinterpret_cast<BYTE*>(dst), 8, reinterpret_cast<const BYTE*>(src), 8, 0, 0, 0,
                                0, 3, 2),
            -1);
  COLOR_FORMAT rgb;
  MakeFullColorFormat(&rgb);
  EXPECT_EQ(HalveImageForMipmap(&rgb, reinterpret_cast<BYTE*>(dst), 8, reinterpret_cast<const BYTE*>(src), 8, 0, 0, 0,
                                0, 2, 2),
            -1);
}

// ---------------------------------------------------------------- blocks
// A DXT image of one block (or more) over the given bytes.
BASEIMAGE BlockImage(int kind, int w, int h, const std::vector<BYTE>& blocks) {
  // Only the kind, size and pixels are set, which is what decoding needs. The blocks are placed in
  // tracked memory because the tests release the image with FreeBaseImage.
  BASEIMAGE image = {};
  image.format.kind = static_cast<BYTE>(kind);
  image.width = w, image.height = h;
  image.pixels = static_cast<BYTE*>(AllocTrackedMemory(blocks.size(), __FILE__, __LINE__));
  std::memcpy(image.pixels, blocks.data(), blocks.size());
  return image;
}

TEST(BlockImages, Dxt1ThreeColourModeAndSize) {
  // 6 x 6: four blocks; colour 0 = colour 1 = 0x07E0 (green): three-colour
  // mode, index 3 transparent.
  std::vector<BYTE> blocks;
  for (int b = 0; b < 4; ++b) {
    const BYTE block[8] = {0xE0, 0x07, 0xE0, 0x07, 0xFF, 0x00, 0x00, 0x00};  // first row index 3
    blocks.insert(blocks.end(), block, block + 8);
  }
  BASEIMAGE image = BlockImage(1, 6, 6, blocks);
  ASSERT_EQ(DecodeCompressedBaseImage(&image, 1), 0);
  // Decoding writes whole blocks: 6 texels round up to 8, and 8 * 4 bytes give a pitch of 32,
  // while the reported width stays 6.
  EXPECT_EQ(image.pitch, 32);
  EXPECT_EQ(image.width, 6);
  EXPECT_TRUE(IsARGB8ColorFormat(&image.format));
  // A transparent texel keeps the green colour bits and only its alpha is 0.
  EXPECT_EQ(At(image, 0, 0), 0x0000FF00u);
  EXPECT_EQ(At(image, 5, 0), 0x0000FF00u);
  EXPECT_EQ(At(image, 0, 1), 0xFF00FF00u);
  // This texel lies outside the 6 x 6 image but inside the last block, which shows that the
  // padding texels are decoded too.
  EXPECT_EQ(At(image, 7, 7), 0xFF00FF00u);
  FreeBaseImage(&image);
}

TEST(BlockImages, Dxt1FourColourEndpoints) {
  // colour 0 white > colour 1 black: entries 2 and 3 at thirds.
  BASEIMAGE image = BlockImage(1, 4, 4, {0xFF, 0xFF, 0x00, 0x00, 0xE4, 0, 0, 0});  // row 0 indices 0,1,2,3
  ASSERT_EQ(DecodeCompressedBaseImage(&image, 1), 0);
  EXPECT_EQ(At(image, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(At(image, 1, 0), 0xFF000000u);
  // Entry 2 is two thirds white, 255 * 2 / 3 = 170 or 0xAA, and entry 3 is one third, 85 or 0x55.
  EXPECT_EQ(At(image, 2, 0), 0xFFAAAAAAu);
  EXPECT_EQ(At(image, 3, 0), 0xFF555555u);
  FreeBaseImage(&image);
}

TEST(BlockImages, ExplicitAndInterpolatedAlpha) {
  const BYTE white[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  // Alpha bits are read from the lowest upwards. In DXT3 byte 0x8F gives texel 0 the nibble F and
  // texel 1 the nibble 8, widened by 17 to 255 and 136. In DXT5 byte 0x3A holds the 3-bit indices
  // 2 and 7; on the seven-step ramp these are 255 * 6 / 7 = 218 and 255 / 7 = 36.
  struct Case {
    const char* what;
    int kind;
    std::vector<BYTE> alphaBlock;
    int x, y;
    DWORD alpha;
  } cases[] = {
      // DXT3: nibble 0xF and 0x8 on row 0; rows 2 and 3 in the second word.
      {"nibble F", 3, {0x8F, 0, 0, 0, 0, 0, 0x01, 0}, 0, 0, 255},
      {"nibble 8", 3, {0x8F, 0, 0, 0, 0, 0, 0x01, 0}, 1, 0, 136},
      {"row 3", 3, {0x8F, 0, 0, 0, 0, 0, 0x01, 0}, 0, 3, 17},
      // DXT5 with a0 = 255 > a1 = 0: indices 2, 7, 0 for texels 0, 1, 2.
      {"a2", 5, {255, 0, 0x3A, 0, 0, 0, 0, 0}, 0, 0, 218},
      {"a7", 5, {255, 0, 0x3A, 0, 0, 0, 0, 0}, 1, 0, 36},
      {"a0", 5, {255, 0, 0x3A, 0, 0, 0, 0, 0}, 2, 0, 255},
      // a0 = 0 <= a1 = 255: index 6 is 0 and index 7 is 255.
      {"a6 of the five-step ramp", 5, {0, 255, 0xFE, 0, 0, 0, 0, 0}, 0, 0, 0},
      {"a7 of the five-step ramp", 5, {0, 255, 0xFE, 0, 0, 0, 0, 0}, 1, 0, 255},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> block = c.alphaBlock;
    // The alpha half comes first in a block and the colour half follows. White colours leave alpha
    // as the only thing that varies.
    block.insert(block.end(), white, white + 8);
    BASEIMAGE image = BlockImage(c.kind, 4, 4, block);
    ASSERT_EQ(DecodeCompressedBaseImage(&image, 1), 0);
    EXPECT_EQ(At(image, c.x, c.y), (c.alpha << 24) | 0xFFFFFF) << c.what;
    FreeBaseImage(&image);
  }
}

TEST(BlockImages, PremultipliedKindsAreStraightened) {
  // Colour 200/255 grey-ish: endpoint 0 = 0xCE59 (red 25 -> 205) with alpha 17.
  const BYTE colour[8] = {0x59, 0xCE, 0x59, 0xCE, 0, 0, 0, 0};
  std::vector<BYTE> dxt2 = {0x01, 0, 0, 0, 0, 0, 0, 0};  // texel 0 alpha 17, texel 1 alpha 0
  dxt2.insert(dxt2.end(), colour, colour + 8);
  std::vector<BYTE> dxt4 = {17, 0, 0, 0, 0, 0, 0, 0};  // a0 = 17, a1 = 0, index 0 everywhere
  dxt4.insert(dxt4.end(), colour, colour + 8);
  BASEIMAGE two = BlockImage(2, 4, 4, dxt2), four = BlockImage(4, 4, 4, dxt4);
  ASSERT_EQ(DecodeCompressedBaseImage(&two, 1), 0);
  ASSERT_EQ(DecodeCompressedBaseImage(&four, 1), 0);
  // Straightening divides by alpha: 205 * 255 / 17 is 3075, which is clamped to 255 per channel.
  // Alpha itself stays 17, or 0x11.
  EXPECT_EQ(At(two, 0, 0), 0x11FFFFFFu);
  EXPECT_EQ(At(two, 1, 0), 0u);  // alpha 0 clears the colour
  EXPECT_EQ(At(four, 0, 0), 0x11FFFFFFu);
  FreeBaseImage(&two);
  FreeBaseImage(&four);
}

TEST(BlockImages, Bc7StaysCompressed) {
  BASEIMAGE image = BlockImage(6, 4, 4, std::vector<BYTE>(16, 0));
  // Refusing must leave the image as it was, still marked as kind 6, so that the caller can still
  // use or free it. Single pixels cannot be read from a compressed image either.
  EXPECT_EQ(DecodeCompressedBaseImage(&image, 1), -1);
  EXPECT_EQ(image.format.kind, 6);
  int r;
  EXPECT_EQ(GetBaseImagePixel(&image, 0, 0, &r, &r, &r, &r), -1);
  FreeBaseImage(&image);
}

// ---------------------------------------------------------------- loading
TEST_F(BaseImageTest, AlphaImageNames) {
  // The suffix goes before the last dot of the file name only. A dot in a directory name does not
  // count, with either kind of slash, and a name without an extension gets the suffix at its end.
  struct Case {
    const char16_t* path;
    const char16_t* expected;
  } cases[] = {
      {u"pic.png", u"pic_a.png"},         {u"noext", u"noext_a"},
      {u"a/b.c/name", u"a/b.c/name_a"},   {u"a\\b.c\\name", u"a\\b.c\\name_a"},
      {u"d.x/p.q.png", u"d.x/p.q_a.png"},
  };
  for (const Case& c : cases) {
    WCHAR buffer[64];
    MakeAlphaImageFileName(c.path, buffer, sizeof(buffer));
    EXPECT_EQ(std::u16string(buffer), std::u16string(c.expected));
  }
  WCHAR small[4];
  // The size is given in bytes. Four units leave room for three characters and the terminator, so
  // the name is cut but still terminated.
  MakeAlphaImageFileName(u"abcdef.png", small, sizeof(small));
  EXPECT_EQ(std::u16string(small), u"abc");
}

TEST_F(BaseImageTest, ModuleTables) {
  EXPECT_EQ(CLAMP_TABLE[0], 0);
  // The clamp table is offset by 512 so that negative values can be looked up: subscript 0 stands
  // for -512 and gives 0, while 300 is limited to 255.
  EXPECT_EQ(CLAMP_TABLE[512 + 300], 255);
  EXPECT_EQ(CLAMP_TABLE[512 + 77], 77);
  EXPECT_EQ(MULTIPLY_TABLE[255][128], 128);
  EXPECT_EQ(MULTIPLY_TABLE[200][100], 78);
  // Dividing by alpha 0 is defined as 0. Otherwise the entry is colour * 255 / alpha, limited to
  // 255: 100 over 50 would be 510, and 50 over 100 truncates to 127.
  EXPECT_EQ(DIVIDE_TABLE[100][0], 0);
  EXPECT_EQ(DIVIDE_TABLE[100][50], 255);
  EXPECT_EQ(DIVIDE_TABLE[50][100], 127);
  EXPECT_EQ(YUV_TABLES[4][16], 0);
  EXPECT_EQ(YUV_TABLES[0][129], 26148);
  // The fixture has already initialised the module, so a second call reports -1.
  EXPECT_EQ(InitializeBaseImageModule(), -1);
}

class LoadingTest : public BaseImageTest {
 protected:
  BASEIMAGE_LOAD_PARAMS params;
  PngTempDir dir{"vrload"};
  // Parameters are reset before each test, so flags set by one test do not carry over to the next.
  void SetUp() override { InitBaseImageLoadParams(&params, 0); }
  // Widens byte by byte, which is correct only for ASCII paths.
  std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
};

TEST_F(LoadingTest, ColourKeyWithPremultiplyGivesTransparentBlack) {
  // 3 x 1 RGB: magenta, grey, magenta.
  const PngBytes png = BuildPng(3, 1, 8, 2, {0, 255, 0, 255, 9, 9, 9, 255, 0, 255});
  params.premultiplyAlpha = 1;
  params.useTransColor = 1;
  params.transColor = 0xFF00FF;
  BASEIMAGE image = {};
  ASSERT_EQ(LoadImageToBaseImageOrDIB(&params, nullptr, png.data(), png.size(), 1, 0, 0, 0, &image, nullptr, nullptr),
            0);
  EXPECT_TRUE(IsARGB8ColorFormat(&image.format));
  EXPECT_EQ(At(image, 0, 0), 0u);
  EXPECT_EQ(At(image, 1, 0), 0xFF090909u);
  EXPECT_EQ(At(image, 2, 0), 0u);
  FreeBaseImage(&image);
  // skipColorKey leaves the colours opaque; mirroring flips the row.
  ASSERT_EQ(LoadImageToBaseImageOrDIB(&params, nullptr, png.data(), png.size(), 1, 0, 1, 1, &image, nullptr, nullptr),
            0);
  // Without the colour key no alpha is needed, so the image stays 24 bits deep even though
  // premultiplying is switched on.
  EXPECT_EQ(image.format.bitDepth, 24);
  EXPECT_EQ(At(image, 0, 0), 0xFF00FFu);
  FreeBaseImage(&image);
}

TEST_F(LoadingTest, AlphaImagesArePremultiplied) {
  // Colour type 6 is RGBA. The pixel is the same as in the direct premultiply test and must give
  // the same result through the loader.
  const PngBytes png = BuildPng(1, 1, 8, 6, {0, 255, 64, 32, 128});
  params.premultiplyAlpha = 1;
  BASEIMAGE image = {};
  ASSERT_EQ(LoadImageToBaseImageOrDIB(&params, nullptr, png.data(), png.size(), 1, 0, 0, 0, &image, nullptr, nullptr),
            0);
  EXPECT_EQ(At(image, 0, 0), 0x80802010u);
  FreeBaseImage(&image);
}

TEST_F(LoadingTest, InfoOnlyRunsNoConversion) {
  // Two rows of one filter byte and four RGB pixels make 2 * 13 bytes.
  const PngBytes png = BuildPng(4, 2, 8, 2, PngBytes(2 * 13, 0));
  // This resets the whole parameter block, so the two conversion flags have to be set after it.
  // Only the size and format are filled in; with no pixels loaded there is nothing to convert or
  // free.
  InitBaseImageLoadParams(&params, 1);
  params.premultiplyAlpha = 1;
  params.useTransColor = 1;
  BASEIMAGE image = {};
  ASSERT_EQ(LoadImageToBaseImageOrDIB(&params, nullptr, png.data(), png.size(), 1, 0, 1, 0, &image, nullptr, nullptr),
            0);
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.format.bitDepth, 24);
  EXPECT_EQ(image.pixels, nullptr);
}

TEST_F(LoadingTest, MissingEmptyAndUnknownFilesAreRefusedWithoutLeaks) {
  // The number of live tracked blocks is taken before the failures and compared at the end, so a
  // refused load that kept a buffer would be noticed.
  const int blocks = GetTrackedMemoryAllocNum();
  BASEIMAGE image = {};
  std::fclose(std::fopen(dir.Path("empty.png").c_str(), "wb"));
  for (const std::string name : {"missing.png", "empty.png"}) {
    EXPECT_EQ(LoadImageToBaseImageOrDIB(&params, Wide(dir.Path(name)).c_str(), nullptr, 0, 0, 0, 0, 0, &image, nullptr,
                                        nullptr),
              -1)
        << name;
  }
  const BYTE junk[16] = {1, 2, 3};
  EXPECT_EQ(LoadImageToBaseImageOrDIB(&params, nullptr, junk, sizeof(junk), 1, 0, 0, 0, &image, nullptr, nullptr), -1);
  EXPECT_EQ(LoadImageToBaseImageOrDIB(&params, nullptr, nullptr, 5, 1, 0, 0, 0, &image, nullptr, nullptr), -1);
  EXPECT_EQ(GetTrackedMemoryAllocNum(), blocks);
}

TEST_F(LoadingTest, AlphaImageFromTheFileBesideOrFromMemory) {
  const PngBytes main = BuildPng(1, 1, 8, 2, {0, 1, 2, 3});
  // Colour type 0 is greyscale, so the single pixel is the byte 77.
  const PngBytes alpha = BuildPng(1, 1, 8, 0, {0, 77});
  std::FILE* f = std::fopen(dir.Path("pic.png").c_str(), "wb");
  std::fwrite(main.data(), 1, main.size(), f);
  std::fclose(f);
  BASEIMAGE image = {}, alphaImage = {};
  const std::u16string path = Wide(dir.Path("pic.png"));
  // A missing alpha file is not a failure: the result is 1, and the main image is loaded and has
  // to be freed. The value 0 means both images were loaded, and -1 that the main one could not be.
  EXPECT_EQ(LoadImageWithAlphaImage(&params, path.c_str(), nullptr, 0, 0, nullptr, 0, 0, &image, &alphaImage, 0, 0), 1);
  FreeBaseImage(&image);
  f = std::fopen(dir.Path("pic_a.png").c_str(), "wb");
  std::fwrite(alpha.data(), 1, alpha.size(), f);
  std::fclose(f);
  ASSERT_EQ(LoadImageWithAlphaImage(&params, path.c_str(), nullptr, 0, 0, nullptr, 0, 0, &image, &alphaImage, 0, 0), 0);
  EXPECT_EQ(alphaImage.pixels[0], 77);
  FreeBaseImage(&image);
  FreeBaseImage(&alphaImage);
  // Both images now come from memory, so no file name is needed to find the alpha image.
  ASSERT_EQ(LoadImageWithAlphaImage(&params, nullptr, main.data(), main.size(), 1, alpha.data(), alpha.size(), 1,
                                    &image, &alphaImage, 0, 0),
            0);
  EXPECT_EQ(alphaImage.pixels[0], 77);
  FreeBaseImage(&image);
  FreeBaseImage(&alphaImage);
  const BYTE junk[4] = {1, 2, 3, 4};
  EXPECT_EQ(LoadImageWithAlphaImage(&params, nullptr, junk, 4, 1, nullptr, 0, 1, &image, &alphaImage, 0, 0), -1);
}

}  // namespace
