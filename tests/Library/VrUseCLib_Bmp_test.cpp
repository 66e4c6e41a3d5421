// BMP decoding against ImageMagick's decoding of files it wrote, and hand-made
// files for the layouts and damaged data no tool writes.
#include <gtest/gtest.h>

#include <cstring>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLib_Codecs.h"
#include "tests/fixtures/ImageFixtures.h"
#include "tests/fixtures/TrackedPeak.h"

using namespace ViRer;

namespace {

// Appends the low byte first, as BMP stores its fields. A negative height arrives cast to
// unsigned, so -2 is written as FE FF FF FF, which is how a top-down file marks itself.
void Put32(std::vector<uint8_t>* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Just the low 16 bits of v reach the file; anything above them is dropped.
void Put16(std::vector<uint8_t>* b, uint32_t v) {
  b->push_back(static_cast<uint8_t>(v));
  b->push_back(static_cast<uint8_t>(v >> 8));
}

// A BMP with a 40-byte header; extras (palette or masks) behind it.
std::vector<uint8_t> BuildBmp(int32_t width, int32_t height, int bitCount, uint32_t compression,
                              const std::vector<uint32_t>& extras, const std::vector<uint8_t>& pixels,
                              uint32_t colorsUsed = 0) {
  std::vector<uint8_t> b = {'B', 'M'};
  // The pixel data starts after the 14-byte file header, the 40-byte info header and 4 bytes for
  // each extra. Two palette entries give 54 + 8 = 62. The value is computed from extras, so it
  // agrees with the bytes appended below.
  const uint32_t offset = 54 + static_cast<uint32_t>(extras.size()) * 4;
  Put32(&b, offset + static_cast<uint32_t>(pixels.size()));
  Put32(&b, 0);
  Put32(&b, offset);
  // Width, height and bit count are written as given, with no check, because the refusal tests
  // need headers that make no sense. The order of these writes is the layout of the file and must
  // not change.
  Put32(&b, 40), Put32(&b, static_cast<uint32_t>(width)), Put32(&b, static_cast<uint32_t>(height));
  Put16(&b, 1), Put16(&b, static_cast<uint32_t>(bitCount));
  Put32(&b, compression), Put32(&b, static_cast<uint32_t>(pixels.size()));
  Put32(&b, 0), Put32(&b, 0), Put32(&b, colorsUsed), Put32(&b, 0);
  for (uint32_t e : extras) Put32(&b, e);
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// The multiplication puts the same value into all three colour bytes: entry 5 becomes 0x050505.
// With up to 256 entries no byte carries into the next.
std::vector<uint32_t> GreyPalette(int entries) {
  std::vector<uint32_t> p;
  for (int i = 0; i < entries; ++i) p.push_back(static_cast<uint32_t>(i * 0x010101));
  return p;
}

class BmpDecodeTest : public ::testing::Test {
 protected:
  // Runs once before the first test of this suite, so each decode below finds the image module
  // initialised.
  static void SetUpTestSuite() { InitializeBaseImageModule(); }
  PngTempDir dir{"vrbmp"};
};

struct MagickBmp {
  const char* name;
  const char* arguments;
  // Despite its name, this text is placed after the arguments in the command. Where it is empty,
  // ImageMagick chooses the header version itself.
  const char* prefix;
  // Largest difference accepted by the comparison. Layouts with palettes or 8-bit channels must
  // match exactly; those with 4 to 6 bits a channel get 8, about one step of a 5-bit channel,
  // since widening to 8 bits can be rounded in more than one way.
  int tolerance;
};

TEST_F(BmpDecodeTest, MatchesImageMagickForEveryLayoutItWrites) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  const MagickBmp cases[] = {
      {"1-bit", "-type Bilevel", "-define bmp:format=bmp3", 0},
      {"4-bit", "-colors 12 -type Palette", "-define bmp:format=bmp3", 0},
      {"8-bit", "-colors 200 -type Palette", "-define bmp:format=bmp3", 0},
      {"8-bit few colours", "-colors 5 -type Palette", "-define bmp:format=bmp3", 0},
      {"RLE8", "-colors 60 -type Palette -compress RLE", "-define bmp:format=bmp3", 0},
      {"24-bit", "-type TrueColor", "-define bmp:format=bmp3", 0},
      {"32-bit bit fields", "-alpha set -channel A -fx 'i/w' +channel", "", 0},
      {"RGB565", "-define bmp:subtype=RGB565", "", 8},
      {"RGB555", "-define bmp:subtype=RGB555", "", 8},
      {"ARGB4444 through GDI", "-define bmp:subtype=ARGB4444", "", 8},
  };
  const std::string base = dir.Path("base.png");
  // The fixed seed gives the same picture on each run. A width of 19 leaves padding at the end of
  // the uncompressed 1-, 4-, 8- and 24-bit rows: at 24 bits, 57 bytes are padded to 60, so a
  // decoder that forgets the padding skews the picture.
  ASSERT_TRUE(ImageMagickConvert("-seed 5 -size 19x11 plasma:fractal -depth 8", base));
  for (const MagickBmp& c : cases) {
    const std::string path = dir.Path(std::string(c.name) + ".bmp");
    ASSERT_TRUE(ImageMagickConvert("'" + base + "' " + c.arguments + " " + c.prefix, path)) << c.name;
    ExpectDecodesLikeImageMagick(LoadBmpImage, path, c.tolerance, c.name);
  }
}

TEST_F(BmpDecodeTest, TopDownKeepsTheFileRowsAndBottomUpIsReversed) {
  const std::vector<uint8_t> rows = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};  // 2x2, 24 bits
  BASEIMAGE up, down;
  ASSERT_EQ(DecodeImageBytes(LoadBmpImage, BuildBmp(2, 2, 24, 0, {}, rows), &up), 0);
  ASSERT_EQ(DecodeImageBytes(LoadBmpImage, BuildBmp(2, -2, 24, 0, {}, rows), &down), 0);
  EXPECT_EQ(up.pitch, 8);
  EXPECT_EQ(up.pixels[0], 7);  // the last file row comes first
  EXPECT_EQ(down.pixels[0], 1);
  // Pixel (1, 1) of the top-down image is the second pixel of the second file row, stored as 10,
  // 11, 12 in the order blue, green, red, hence 0x0C0B0A. The mask leaves out alpha, which 24-bit
  // data does not store.
  EXPECT_EQ(GetBaseImagePixelARGB(&down, 1, 1) & 0xFFFFFF, 0x0C0B0Au);
  FreeTrackedMemory(up.pixels);
  FreeTrackedMemory(down.pixels);
}

TEST_F(BmpDecodeTest, OneBitWidthTenGivesPitchTwelveAndIndexBytes) {
  const std::vector<uint8_t> rows = {0xA0, 0x40, 0, 0};  // 1010 0000 01..
  BASEIMAGE image;
  ASSERT_EQ(DecodeImageBytes(LoadBmpImage, BuildBmp(10, 1, 1, 0, {0x000000, 0xFFFFFF}, rows), &image), 0);
  // Decoding widens each 1-bit pixel to a byte, and 10 bytes are rounded up to a multiple of 4.
  // The comparison below covers the 10 pixels and leaves the 2 padding bytes unchecked.
  EXPECT_EQ(image.pitch, 12);
  const uint8_t expected[10] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(std::memcmp(image.pixels, expected, 10), 0);
  EXPECT_EQ(image.format.highestPaletteIndex, 1);
  FreeTrackedMemory(image.pixels);
}

TEST_F(BmpDecodeTest, ThirtyTwoBitsKeepStoredAlpha) {
  const std::vector<uint8_t> rows = {10, 20, 30, 0, 40, 50, 60, 0};
  BASEIMAGE image;
  ASSERT_EQ(DecodeImageBytes(LoadBmpImage, BuildBmp(2, -1, 32, 0, {}, rows), &image), 0);
  EXPECT_TRUE(IsARGB8ColorFormat(&image.format));
  // The second pixel is stored as 40, 50, 60, 0, so blue is 0x28, green 0x32 and red 0x3C. Alpha
  // must stay 0; a decoder that filled it in as opaque would give 0xFF3C3228.
  EXPECT_EQ(GetBaseImagePixelARGB(&image, 1, 0), 0x003C3228u);
  FreeTrackedMemory(image.pixels);
}

TEST_F(BmpDecodeTest, RleEndOfImageLeavesTheRestZeroAndOverlongRunsStopAtTheRowEnd) {
  // 4x3 bottom-up RLE8: a run of 200 on the bottom line, a delta far away,
  // then the end of the image.
  const std::vector<uint8_t> rle = {200, 7, 0, 0, 0, 2, 250, 250, 3, 9, 0, 1};
  BASEIMAGE image;
  // Compression 1 selects RLE8. The delta moves 250 pixels right and 250 lines up, so the run of
  // three nines after it lies outside the 4x3 image and must write nothing.
  ASSERT_EQ(DecodeImageBytes(LoadBmpImage, BuildBmp(4, 3, 8, 1, GreyPalette(256), rle), &image), 0);
  // Stops the test on another pitch, because the 12-byte comparison below assumes three rows of 4
  // bytes.
  ASSERT_EQ(image.pitch, 4);
  const uint8_t expected[12] = {0, 0, 0, 0, 0, 0, 0, 0, 7, 7, 7, 7};
  EXPECT_EQ(std::memcmp(image.pixels, expected, 12), 0);
  FreeTrackedMemory(image.pixels);
}

TEST_F(BmpDecodeTest, Rle4RunsAlternateNibblesAndLiteralsPadToEvenBytes) {
  // 6x1: run of 3 of 0x12 (1 2 1), literal of 3 nibbles 0x34 0x50 (3 4 5)
  // padded to 2 bytes, end of line, end of image.
  const std::vector<uint8_t> rle = {3, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 1};
  BASEIMAGE image;
  ASSERT_EQ(DecodeImageBytes(LoadBmpImage, BuildBmp(6, 1, 4, 2, GreyPalette(16), rle), &image), 0);
  const uint8_t expected[6] = {1, 2, 1, 3, 4, 5};
  EXPECT_EQ(std::memcmp(image.pixels, expected, 6), 0);
  // The 4-bit indices are stored as bytes, and the format reports 255 here, not 15 as the 16-entry
  // palette might suggest. The 1-bit case above reports 1.
  EXPECT_EQ(image.format.highestPaletteIndex, 255);
  FreeTrackedMemory(image.pixels);
}

TEST_F(BmpDecodeTest, PaletteHonoursColoursUsed) {
  // Two palette entries declared; the pixel data follows them directly.
  BASEIMAGE image;
  ASSERT_EQ(DecodeImageBytes(LoadBmpImage, BuildBmp(1, 1, 8, 0, {0x112233, 0x445566}, {1, 0, 0, 0}, 2), &image), 0);
  EXPECT_EQ(PixelRGB(&image, 0, 0), 0x445566u);
  // Entry 2 was not declared and must be zero. Had the decoder read on past the two entries, it
  // would have taken the first pixel byte, 1, as this value.
  EXPECT_EQ(image.format.palette[2][0], 0);
  FreeTrackedMemory(image.pixels);
}

TEST_F(BmpDecodeTest, RefusesShortPixelDataAndBadHeaders) {
  BASEIMAGE image;
  // A 4x4 image at 24 bits needs 4 rows of 12 bytes, 48 in all, so 47 is the largest size that
  // must be refused.
  EXPECT_EQ(DecodeImageBytes(LoadBmpImage, BuildBmp(4, 4, 24, 0, {}, std::vector<uint8_t>(47)), &image), -1);
  EXPECT_EQ(DecodeImageBytes(LoadBmpImage, BuildBmp(4, 4, 0, 0, {}, std::vector<uint8_t>(64)), &image), -1);
  // A row of 0x7FFFFFFF pixels at 3 bytes each does not fit in 32 bits. A size that wrapped round
  // could look small enough for the 64 bytes supplied.
  EXPECT_EQ(DecodeImageBytes(LoadBmpImage, BuildBmp(0x7FFFFFFF, 4, 24, 0, {}, std::vector<uint8_t>(64)), &image), -1);
  std::vector<uint8_t> bad = BuildBmp(2, 2, 24, 0, {}, std::vector<uint8_t>(16));
  bad[0] = 'X';
  EXPECT_EQ(DecodeImageBytes(LoadBmpImage, bad, &image), -1);
}

TEST_F(BmpDecodeTest, BitFieldsOutsideTheKnownSetsGoThroughGdiAsRgb8) {
  // 4-4-4 masks at 16 bits: pixel 0x0F80 is red 15, green 8, blue 0.
  BASEIMAGE image;
  ASSERT_EQ(DecodeImageBytes(LoadBmpImage, BuildBmp(1, 1, 16, 3, {0xF00, 0xF0, 0xF}, {0x80, 0x0F, 0, 0}), &image), 0);
  EXPECT_EQ(image.format.bitDepth, 24);
  // Each 4-bit value is spread over the full 8-bit range: 15 becomes 0xFF and 8 becomes 0x88,
  // which is 8 * 17.
  EXPECT_EQ(GetBaseImagePixelARGB(&image, 0, 0) & 0xFFFFFF, 0xFF8800u);
  FreeTrackedMemory(image.pixels);
}

TEST_F(BmpDecodeTest, SixteenBitFiveFiveFiveHasTheTopBitAsItsUnusedRun) {
  // Plain 16 bits and the 5-5-5 bit fields, the pixel kept as stored.
  struct Case {
    uint32_t compression;
    std::vector<uint32_t> masks;
  };
  // The first case carries no masks, so 5-5-5 has to come from the decoder's default for 16 bits.
  // The second states the same masks in the file, and both must give the same format.
  const Case cases[] = {{0, {}}, {3, {0x7C00, 0x3E0, 0x1F}}};
  for (const Case& c : cases) {
    BASEIMAGE image;
    ASSERT_EQ(DecodeImageBytes(LoadBmpImage, BuildBmp(1, 1, 16, c.compression, c.masks, {0x1F, 0xFC, 0, 0}), &image), 0)
        << c.compression;
    const COLOR_FORMAT& f = image.format;
    EXPECT_EQ(f.bitDepth, 16);
    EXPECT_EQ(f.redMask, 0x7C00u);
    EXPECT_EQ(f.greenMask, 0x3E0u);
    EXPECT_EQ(f.blueMask, 0x1Fu);
    EXPECT_EQ(f.unusedMask, 0x8000u);
    EXPECT_EQ(f.unusedShift, 15) << c.compression;
    EXPECT_EQ(f.unusedWidth, 1) << c.compression;
    // The stored bytes 0x1F, 0xFC form 0xFC1F: top bit set, red 31, green 0, blue 31. The top bit
    // belongs to no colour and must still survive.
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(image.pixels)[0], 0xFC1F);
    FreeTrackedMemory(image.pixels);
  }
}

TEST_F(BmpDecodeTest, InfoOnlyGivesSizeAndFormatWithoutPixels) {
  BASEIMAGE image;
  // The final argument 1 asks for information alone. The height -5 must be reported as 5, and as
  // no pixels are produced there is nothing to free.
  ASSERT_EQ(DecodeImageBytes(LoadBmpImage, BuildBmp(3, -5, 24, 0, {}, std::vector<uint8_t>(60)), &image, 1), 0);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 5);
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_EQ(image.format.bitDepth, 24);
}

}  // namespace

// The pixel data is read where the memory stream holds it: a stored
// layout costs the decoded image alone, bottom-up or top-down, not a copy
// of the file's data beside it.
TEST_F(BmpDecodeTest, StoredPixelsAreDecodedWithNoCopyOfTheFileData) {
  const int side = 512;
  std::vector<uint8_t> rows(size_t(side) * side * 4);
  for (size_t i = 0; i < rows.size(); i += 4) {
    const size_t fileRow = i / (size_t(side) * 4);
    // Blue holds the low 8 bits of the file row, so rows 0 and 256 look alike, but the first row
    // (0) and the last (511, giving 255) can be told apart. These are the two rows checked below.
    rows[i] = static_cast<uint8_t>(fileRow), rows[i + 1] = 7, rows[i + 2] = 9, rows[i + 3] = 255;
  }
  for (const int height : {side, -side}) {
    SCOPED_TRACE(height > 0 ? "bottom-up" : "top-down");
    const std::vector<uint8_t> file = BuildBmp(side, height, 32, 0, {}, rows);
    BASEIMAGE image{};
    {
      // The inner scope limits the measurement to the decode; the input file is built before it
      // starts.
      TrackedPeak peak;
      ASSERT_EQ(DecodeImageBytes(LoadBmpImage, file, &image), 0);
      // The image takes 512 * 512 * 4 = 1,048,576 bytes, and 65,536 more are allowed for small
      // buffers. A tracked copy of the pixel data beside it would bring the peak to about twice
      // the image size and fail.
      EXPECT_LE(peak.Bytes(), LONGLONG{side} * side * 4 + (64 << 10));
    }
    // The first file row is the bottom row of a bottom-up file.
    EXPECT_EQ(PixelRGB(&image, 0, height > 0 ? side - 1 : 0), 0x090700u);
    EXPECT_EQ(PixelRGB(&image, 3, height > 0 ? 0 : side - 1), 0x0907FFu);
    FreeTrackedMemory(image.pixels);
  }
}

