// TIFF decoding against ImageMagick's decoding of little- and big-endian
// files it wrote, strips, alpha, tiles and foreign byte-order marks.
#include <gtest/gtest.h>

#include <cstring>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLib_Codecs.h"
#include "tests/fixtures/ImageFixtures.h"

using namespace ViRer;

namespace {

// A little-endian 2x2 8-bit grey TIFF in one strip; RowsPerStrip is written
// only when rowsPerStrip is not negative.
std::vector<uint8_t> GreyTiff(int rowsPerStrip) {
  // Tag numbers must ascend in a TIFF directory. They give a 2x2 picture of 8 bits, uncompressed,
  // with 0 as black, one sample per pixel and a strip of 4 bytes. The 0 for tag 273, the strip
  // offset, is replaced by dataAt when the entries are written.
  std::vector<std::pair<uint16_t, uint32_t>> tags = {{256, 2}, {257, 2}, {258, 8}, {259, 1},
                                                     {262, 1}, {273, 0}, {277, 1}, {279, 4}};
  // Index 7 is the place of tag 279, so 278 goes in between 277 and 279 and the order is kept.
  if (rowsPerStrip >= 0) tags.insert(tags.begin() + 7, {278, static_cast<uint32_t>(rowsPerStrip)});
  std::vector<uint8_t> t = {'I', 'I', 42, 0, 8, 0, 0, 0};
  // The pixels follow the 8-byte header, the 2-byte count, 12 bytes per entry and the 4-byte link
  // to a next directory: offset 110 with eight tags, 122 with nine.
  const uint32_t dataAt = static_cast<uint32_t>(8 + 2 + tags.size() * 12 + 4);
  auto put = [&t](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) t.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put(static_cast<uint32_t>(tags.size()), 2);
  for (const auto& [tag, value] : tags) {
    const bool isLong = tag == 273 || tag == 279 || tag == 278;
    // Field type 4 is a 32-bit value and 3 a 16-bit one. In a little-endian file a 16-bit value
    // sits in the first two bytes of the four-byte slot, so writing it as 32 bits gives the right
    // bytes for both.
    put(tag, 2), put(isLong ? 4 : 3, 2), put(1, 4), put(tag == 273 ? dataAt : value, 4);
  }
  put(0, 4);
  t.insert(t.end(), {10, 20, 30, 40});
  return t;
}

TEST(TiffStripTest, RowsPerStripMissingOrBeyondTheHeightIsOneStrip) {
  // A zero count ends in one strip or in libtiff's refusal, never in a loop.
  BASEIMAGE zero;
  if (DecodeImageBytes(LoadTiffImage, GreyTiff(0), &zero) == 0) FreeTrackedMemory(zero.pixels);
  // -1 leaves the tag out, 2 is exactly the height, and 7 claims more rows than exist. All three
  // must read the same single strip.
  for (int rows : {-1, 2, 7}) {
    BASEIMAGE image;
    ASSERT_EQ(DecodeImageBytes(LoadTiffImage, GreyTiff(rows), &image), 0) << rows;
    // Grey 10 is 0x0A and is copied into all three colours with opaque alpha; the last pixel's 40
    // is 0x28.
    EXPECT_EQ(GetBaseImagePixelARGB(&image, 0, 0), 0xFF0A0A0Au) << rows;
    EXPECT_EQ(GetBaseImagePixelARGB(&image, 1, 1), 0xFF282828u) << rows;
    FreeTrackedMemory(image.pixels);
  }
}

class TiffDecodeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeBaseImageModule(); }
  // A skip here also skips the test body, so the tests below can use the base picture without
  // asking for ImageMagick again.
  void SetUp() override {
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    ASSERT_TRUE(ImageMagickConvert("-seed 6 -size 21x13 plasma:fractal -depth 8", base));
  }
  // Returns the path even if the conversion fails: an ASSERT can't be used in a function that
  // returns a value, so the failure is only recorded. The name also fixes the file name, which
  // some tests use to open the file again.
  std::string Make(const std::string& name, const std::string& arguments) {
    const std::string path = dir.Path(name + ".tif");
    EXPECT_TRUE(ImageMagickConvert("'" + base + "' " + arguments, path));
    return path;
  }
  PngTempDir dir{"vrtiff"};
  // Must stay declared after dir, since members are initialised in order of declaration and this
  // one calls dir.
  std::string base = dir.Path("base.png");
};

TEST_F(TiffDecodeTest, MatchesImageMagickAndBothByteOrdersAgree) {
  // With 13 rows, 4 rows per strip give three full strips and a last one of a single row, 5 give
  // strips of 5, 5 and 3, and 100 puts the whole picture in one.
  const std::pair<const char*, const char*> cases[] = {
      {"little", "-define tiff:endian=lsb -define tiff:rows-per-strip=4"},
      {"big", "-define tiff:endian=msb -define tiff:rows-per-strip=4"},
      {"one strip", "-define tiff:rows-per-strip=100"},
      {"lzw", "-compress LZW -define tiff:rows-per-strip=5"},
      {"grey", "-colorspace Gray"},
  };
  for (const auto& [name, arguments] : cases)
    ExpectDecodesLikeImageMagick(LoadTiffImage, Make(name, arguments), 0, name);
  // Opens the files the loop above left behind, so these names must match the case names "little"
  // and "big".
  const std::vector<uint8_t> little = ReadImageFile(dir.Path("little.tif")), big = ReadImageFile(dir.Path("big.tif"));
  ASSERT_EQ(little[0], 'I');
  ASSERT_EQ(big[0], 'M');
  BASEIMAGE a, b;
  ASSERT_EQ(DecodeImageBytes(LoadTiffImage, little, &a), 0);
  ASSERT_EQ(DecodeImageBytes(LoadTiffImage, big, &b), 0);
  EXPECT_EQ(std::memcmp(a.pixels, b.pixels, static_cast<size_t>(a.pitch) * a.height), 0);
  EXPECT_TRUE(IsARGB8ColorFormat(&a.format));
  FreeTrackedMemory(a.pixels);
  FreeTrackedMemory(b.pixels);
}

TEST_F(TiffDecodeTest, AlphaIsKeptAndTheStripReaderPremultipliesTheColours) {
  const std::string path = Make("alpha", "-alpha set -channel A -fx 'i/w' +channel -compress LZW");
  BASEIMAGE image;
  ASSERT_EQ(DecodeImageBytes(LoadTiffImage, ReadImageFile(path), &image), 0);
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(ImageMagickDecodeRGBA(path, image.width, image.height, &rgba));
  for (size_t i = 0; i < rgba.size() / 4; ++i) {
    const uint8_t* e = &rgba[i * 4];
    const uint8_t* p = image.pixels + i * 4;
    ASSERT_EQ(p[3], e[3]) << i;
    // The decoded bytes lie in the order blue, green, red, alpha, so 2 - c finds the colour that
    // ImageMagick lists as c. Each colour is scaled by alpha: 200 at alpha 128 gives 100.4, so 100
    // or 101 passes. Stepping by i * 4 relies on rows without padding.
    for (int c = 0; c < 3; ++c) ASSERT_NEAR(p[2 - c], e[c] * e[3] / 255.0, 1.0) << i;
  }
  FreeTrackedMemory(image.pixels);
}

TEST_F(TiffDecodeTest, TiledFilesAndForeignMarksAreRefused) {
  BASEIMAGE image;
  EXPECT_EQ(DecodeImageBytes(LoadTiffImage, ReadImageFile(Make("tiled", "-define tiff:tile-geometry=16x16")), &image),
            -1);
  std::vector<uint8_t> bytes = ReadImageFile(dir.Path("tiled.tif"));
  // Turns the mark "II" into "IM", which names neither byte order. The next call passes a single
  // byte, too short to hold a mark at all.
  bytes[1] = 'M';
  EXPECT_EQ(DecodeImageBytes(LoadTiffImage, bytes, &image), -1);
  EXPECT_EQ(DecodeImageBytes(LoadTiffImage, {'I'}, &image), -1);
}

TEST_F(TiffDecodeTest, InfoOnlyAndCutOffFiles) {
  std::vector<uint8_t> bytes = ReadImageFile(Make("info", "-compress None"));
  BASEIMAGE image;
  // The final 1 asks for the sizes only: width and height are filled in, pixels stays null and
  // there is nothing to free.
  ASSERT_EQ(DecodeImageBytes(LoadTiffImage, bytes, &image, 1), 0);
  EXPECT_EQ(image.width, 21);
  EXPECT_EQ(image.height, 13);
  EXPECT_EQ(image.pixels, nullptr);
  bytes.resize(bytes.size() / 2);
  // Half a file may either decode in part or be refused, and the test accepts both. It checks that
  // the call returns, and frees the pixels only on success because only then were any handed over.
  const int result = DecodeImageBytes(LoadTiffImage, bytes, &image);
  if (result == 0) FreeTrackedMemory(image.pixels);
}

}  // namespace
