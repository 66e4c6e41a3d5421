// TGA decoding against ImageMagick's decoding of files it wrote, and
// hand-made headers for orientation, colour maps, footers and refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLib_Codecs.h"
#include "tests/fixtures/ImageFixtures.h"

using namespace ViRer;

namespace {

// An 18-byte header and the given body.
std::vector<uint8_t> BuildTga(int type, int width, int height, int depth, int descriptor,
                              const std::vector<uint8_t>& body, int mapType = 0, int mapFirst = 0, int mapLength = 0,
                              int mapBits = 0, int xOrigin = 0) {
  // Two-byte fields are stored low byte first. The leading 0 is the length of the ID field, so the
  // body starts right at byte 18: first the colour map, if there is one, then the pixels. Only the
  // low byte of xOrigin is written, and the y origin is always 0.
  std::vector<uint8_t> t = {0,
                            static_cast<uint8_t>(mapType),
                            static_cast<uint8_t>(type),
                            static_cast<uint8_t>(mapFirst),
                            static_cast<uint8_t>(mapFirst >> 8),
                            static_cast<uint8_t>(mapLength),
                            static_cast<uint8_t>(mapLength >> 8),
                            static_cast<uint8_t>(mapBits),
                            static_cast<uint8_t>(xOrigin),
                            0,
                            0,
                            0,
                            static_cast<uint8_t>(width),
                            static_cast<uint8_t>(width >> 8),
                            static_cast<uint8_t>(height),
                            static_cast<uint8_t>(height >> 8),
                            static_cast<uint8_t>(depth),
                            static_cast<uint8_t>(descriptor)};
  t.insert(t.end(), body.begin(), body.end());
  return t;
}

std::vector<uint8_t> Footer() {
  std::vector<uint8_t> f(8, 0);
  const char sig[] = "TRUEVISION-XFILE.";
  // The 17 characters and their terminating zero make 18 bytes; with the 8 zero bytes of offsets
  // before them the footer is 26 bytes long.
  f.insert(f.end(), sig, sig + 18);
  return f;
}

// The base image module is set up once for the suite, while each test gets a temporary folder of
// its own.
class TgaDecodeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeBaseImageModule(); }
  PngTempDir dir{"vrtga"};
};

TEST_F(TgaDecodeTest, MatchesImageMagickForPlainRleMappedAndAlpha) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  const std::string base = dir.Path("base.png");
  // At 23 pixels a 24-bit row takes 69 bytes, not a multiple of four, so a decoder that expected
  // padded rows in the file would drift and fail here.
  ASSERT_TRUE(ImageMagickConvert("-seed 4 -size 23x17 plasma:fractal -depth 8", base));
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "-type TrueColor"},
      {"rle", "-type TrueColor -compress RLE"},
      {"alpha", "-alpha set -channel A -fx 'i/w' +channel"},
      {"alpha rle", "-alpha set -channel A -fx 'j/h' +channel -compress RLE"},
      {"colour map", "-colors 40 -type Palette"},
      {"colour map rle", "-colors 40 -type Palette -compress RLE"},
  };
  for (const auto& [name, arguments] : cases) {
    const std::string path = dir.Path(std::string(name) + ".tga");
    // This tool's writer stores the rows top first whatever origin its
    // descriptor names unless told the top-left origin.
    ASSERT_TRUE(ImageMagickConvert("'" + base + "' " + arguments + " -orient TopLeft", path)) << name;
    ExpectDecodesLikeImageMagick(LoadTgaImage, path, 0, name);
  }
}

TEST_F(TgaDecodeTest, BottomUpRightToLeftIsTurnedHalfRound) {
  const std::vector<uint8_t> px = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};  // 2x2, file order
  BASEIMAGE image;
  // Descriptor 0x10 has bit 4 set (right to left) and bit 5 clear (bottom to top), so the first
  // pixel in the file belongs at the bottom right. File order 1, 2, 3, 4 therefore becomes 4, 3 in
  // the top row and 2, 1 in the bottom one. Comparing 12 bytes in one go also requires rows of 6
  // bytes without padding.
  ASSERT_EQ(DecodeImageBytes(LoadTgaImage, BuildTga(2, 2, 2, 24, 0x10, px), &image), 0);
  const uint8_t expected[12] = {4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1};
  EXPECT_EQ(std::memcmp(image.pixels, expected, 12), 0);
  FreeTrackedMemory(image.pixels);
}

TEST_F(TgaDecodeTest, MapEntriesLandAtTheirFirstIndexAndOthersAreBlack) {
  std::vector<uint8_t> body;
  for (int i = 0; i < 10; ++i) body.insert(body.end(), {static_cast<uint8_t>(i), 0x80, 0x40});
  body.insert(body.end(), {5, 14, 4, 15});  // 2x2 indices
  BASEIMAGE image;
  // The map has 10 entries from index 5 on, so it covers indices 5 to 14. Index 5 takes the first
  // entry (blue 0, green 0x80, red 0x40) and index 14 the tenth (blue 9). Indices 4 and 15 lie
  // just outside on either side and come out black instead of failing the file.
  ASSERT_EQ(DecodeImageBytes(LoadTgaImage, BuildTga(1, 2, 2, 8, 0x20, body, 1, 5, 10, 24), &image), 0);
  EXPECT_EQ(PixelRGB(&image, 0, 0), 0x408000u);
  EXPECT_EQ(PixelRGB(&image, 1, 0), 0x408009u);
  EXPECT_EQ(PixelRGB(&image, 0, 1), 0u);
  EXPECT_EQ(PixelRGB(&image, 1, 1), 0u);
  FreeTrackedMemory(image.pixels);
}

TEST_F(TgaDecodeTest, ColourMapOnATrueColourFileIsSkipped) {
  std::vector<uint8_t> body = {9, 9, 9, 9, 9, 9};  // two 24-bit map entries
  body.insert(body.end(), {10, 20, 30});
  BASEIMAGE image;
  // Type 2 doesn't use a map, yet the header declares two entries of three bytes. The decoder has
  // to step over those 6 bytes; otherwise the pixel would read 9, 9, 9 instead of blue 10, green
  // 20, red 30.
  ASSERT_EQ(DecodeImageBytes(LoadTgaImage, BuildTga(2, 1, 1, 24, 0x20, body, 1, 0, 2, 24), &image), 0);
  EXPECT_EQ(PixelRGB(&image, 0, 0), 0x1E140Au);
  FreeTrackedMemory(image.pixels);
}

TEST_F(TgaDecodeTest, RlePacketsStopAtTheImageEndAndTheFooterIsNotPixelData) {
  // One run packet of 128 pixels for a 3x1 image, then a footer whose bytes
  // would otherwise be read as a raw packet.
  std::vector<uint8_t> body = {0xFF, 1, 2, 3, 4};
  // In the packet byte 0xFF the high bit means a run and the low seven bits give 127 + 1 = 128
  // pixels, of which only 3 fit. Descriptor 0x28 means top to bottom with 8 alpha bits.
  std::vector<uint8_t> file = BuildTga(10, 3, 1, 32, 0x28, body);
  const std::vector<uint8_t> footer = Footer();
  file.insert(file.end(), footer.begin(), footer.end());
  BASEIMAGE image;
  ASSERT_EQ(DecodeImageBytes(LoadTgaImage, file, &image), 0);
  // The bytes 1, 2, 3, 4 are blue, green, red and alpha, which reads as 0x04030201 in ARGB order.
  for (int x = 0; x < 3; ++x) EXPECT_EQ(GetBaseImagePixelARGB(&image, x, 0), 0x04030201u);
  FreeTrackedMemory(image.pixels);
  // A raw packet longer than the data left is cut there.
  ASSERT_EQ(DecodeImageBytes(LoadTgaImage, BuildTga(10, 3, 1, 24, 0x20, {0x02, 1, 1, 1}), &image), 0);
  // Packet byte 0x02 promises three raw pixels, 9 bytes, but only 3 bytes follow. The one whole
  // pixel is kept and the last pixel stays black.
  EXPECT_EQ(PixelRGB(&image, 0, 0), 0x010101u);
  EXPECT_EQ(PixelRGB(&image, 2, 0), 0u);
  FreeTrackedMemory(image.pixels);
}

TEST_F(TgaDecodeTest, SixteenBitIgnoresTheTopBit) {
  BASEIMAGE image;
  // The two bytes form 0xFC1F: top bit set, red and blue full, green 0. The format must report no
  // alpha and red at 0x7C00, that is, five bits per colour.
  ASSERT_EQ(DecodeImageBytes(LoadTgaImage, BuildTga(2, 1, 1, 16, 0x20, {0x1F, 0xFC}), &image), 0);
  EXPECT_EQ(image.format.alphaWidth, 0);
  EXPECT_EQ(image.format.redMask, 0x7C00u);
  FreeTrackedMemory(image.pixels);
}

TEST_F(TgaDecodeTest, RefusedHeaders) {
  // These 12 bytes are exactly a stored 2x2 picture of 24 bits, so the 2x2 cases given px don't
  // fail for lack of data.
  const std::vector<uint8_t> px(3 * 4, 0);
  BASEIMAGE image;
  // Types 3 and 11, stored and run-length grey, are not taken.
  EXPECT_EQ(DecodeImageBytes(LoadTgaImage, BuildTga(3, 2, 2, 8, 0, px), &image), -1);
  EXPECT_EQ(DecodeImageBytes(LoadTgaImage, BuildTga(11, 2, 2, 8, 0, px), &image), -1);
  EXPECT_EQ(DecodeImageBytes(LoadTgaImage, BuildTga(2, 40000, 2, 24, 0, px), &image), -1);
  // Differs from an acceptable file only in its x origin of 1, which has to be 0.
  EXPECT_EQ(DecodeImageBytes(LoadTgaImage, BuildTga(2, 2, 2, 24, 0, px, 0, 0, 0, 0, 1), &image), -1);
  EXPECT_EQ(DecodeImageBytes(LoadTgaImage, BuildTga(2, 2, 2, 8, 0, px), &image), -1);
  // Stored pixels must be complete: 3 bytes for a 12-byte picture are refused, unlike a run-length
  // packet cut short, which decodes with black left over.
  EXPECT_EQ(DecodeImageBytes(LoadTgaImage, BuildTga(2, 2, 2, 24, 0, {1, 2, 3}), &image), -1);
  // A map running past entry 255.
  EXPECT_EQ(DecodeImageBytes(LoadTgaImage, BuildTga(1, 1, 1, 8, 0, std::vector<uint8_t>(800), 1, 250, 10, 24), &image),
            -1);
}

}  // namespace
