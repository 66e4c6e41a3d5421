// The raw "BGRA" and "DBIM" formats: wide channels, short data, the optional
// parts of DBIM and its declared sizes checked against the data.
#include <gtest/gtest.h>

#include <cstring>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLib_Codecs.h"
#include "tests/fixtures/ImageFixtures.h"

using namespace ViRer;

namespace {

// Writes the lowest byte first, so 3 becomes 3, 0, 0, 0.
void Put32(std::vector<uint8_t>* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Builds a 16-byte header of tag, channel bits, width and height, with the pixels right behind.
// Nothing is checked, so tests can pass sizes that do not match the data.
std::vector<uint8_t> Bgra(uint32_t bits, uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> b = {'B', 'G', 'R', 'A'};
  Put32(&b, bits), Put32(&b, width), Put32(&b, height);
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// A DBIM of the format's bytes 0-4 (and its mask part when given), the
// pixel data right behind.
std::vector<uint8_t> Dbim(int width, int height, int pitch, const std::vector<uint8_t>& format,
                          const std::vector<uint8_t>& pixels, uint32_t declaredSize = 0xFFFFFFFF) {
  std::vector<uint8_t> b = {'D', 'B', 'I', 'M'};
  Put32(&b, static_cast<uint32_t>(width)), Put32(&b, static_cast<uint32_t>(height)),
      Put32(&b, static_cast<uint32_t>(pitch));
  Put32(&b, 0), Put32(&b, 0);
  // Nine 32-bit fields come before the format, counting the tag, so the pixel data starts at 36
  // plus the format's length.
  Put32(&b, static_cast<uint32_t>(36 + format.size()));
  // 0xFFFFFFFF stands for the real number of pixel bytes; any other value is written as given, to
  // let a test state a false size.
  Put32(&b, declaredSize == 0xFFFFFFFF ? static_cast<uint32_t>(pixels.size()) : declaredSize), Put32(&b, 0);
  b.insert(b.end(), format.begin(), format.end());
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

TEST(RawFormatsTest, BgraWideChannelsKeepTheirHighBytes) {
  BASEIMAGE image;
  ASSERT_EQ(
      DecodeImageBytes(LoadBgraImage, Bgra(0x10101010, 1, 1, {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0xFF, 0xFF}), &image),
      0);
  // Each channel is a 16-bit value with its low byte first: 0x34, 0x12 is 0x1234, of which 0x12 is
  // kept.
  const uint8_t expected[4] = {0x12, 0x56, 0x9A, 0xFF};
  EXPECT_EQ(std::memcmp(image.pixels, expected, 4), 0);
  EXPECT_TRUE(IsARGB8ColorFormat(&image.format));
  FreeTrackedMemory(image.pixels);
}

TEST(RawFormatsTest, BgraRefusesShortDataOtherBitsAndHugeSizes) {
  BASEIMAGE image;
  // Four pixels of 4 bytes need 16 bytes, and one is missing.
  EXPECT_EQ(DecodeImageBytes(LoadBgraImage, Bgra(0x08080808, 2, 2, std::vector<uint8_t>(15)), &image), -1);
  EXPECT_EQ(DecodeImageBytes(LoadBgraImage, Bgra(0x08080800, 1, 1, std::vector<uint8_t>(4)), &image), -1);
  // A row of 0x40000000 pixels takes 2^32 bytes, which is 0 in 32-bit arithmetic. A size computed
  // that way would seem to fit the 16 bytes given.
  EXPECT_EQ(DecodeImageBytes(LoadBgraImage, Bgra(0x08080808, 0x40000000, 4, std::vector<uint8_t>(16)), &image), -1);
  // Asking only for the format succeeds without any pixel data, and the pitch is 3 * 4 = 12.
  ASSERT_EQ(DecodeImageBytes(LoadBgraImage, Bgra(0x08080808, 3, 2, {}), &image, 1), 0);
  EXPECT_EQ(image.pitch, 12);
  EXPECT_EQ(image.pixels, nullptr);
}

TEST(RawFormatsTest, DbimBlockImageHasNoMaskPart) {
  BASEIMAGE image;
  // DXT5 8x4: two blocks.
  ASSERT_EQ(DecodeImageBytes(LoadDbimImage, Dbim(8, 4, 0, {5, 0, 0, 0, 4}, std::vector<uint8_t>(32, 0x11)), &image), 0);
  EXPECT_EQ(image.format.kind, 5);
  EXPECT_EQ(image.format.bitDepth, 0);
  // The format part stops after five bytes for a block image, so the mask fields must stay zero
  // and not be filled from the pixel data behind it.
  EXPECT_EQ(image.format.redMask, 0u);
  // The last byte of two 16-byte blocks, which shows that the data was copied to its end.
  EXPECT_EQ(image.pixels[31], 0x11);
  FreeTrackedMemory(image.pixels);
}

TEST(RawFormatsTest, DbimPaletteImageCarriesCountAndEntries) {
  std::vector<uint8_t> format = {0, 0, 0, 0, 1, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The kind and the fields up to the masks take 5 bytes and the mask part 31. The palette count
  // has to start right after those 36.
  format.resize(5 + 31, 0);
  Put32(&format, 3);
  // All 256 entries are present although the highest index is 3. Entry 200 is checked below to
  // show that the whole table is read, not just the part in use.
  for (int i = 0; i < 256; ++i) format.insert(format.end(), {static_cast<uint8_t>(i), 2, 3, 4});
  BASEIMAGE image;
  ASSERT_EQ(DecodeImageBytes(LoadDbimImage, Dbim(4, 2, 4, format, std::vector<uint8_t>(8, 7)), &image), 0);
  EXPECT_EQ(image.format.bitDepth, 8);
  EXPECT_EQ(image.format.highestPaletteIndex, 3);
  EXPECT_EQ(image.format.palette[200][0], 200);
  FreeTrackedMemory(image.pixels);
}

TEST(RawFormatsTest, DbimDeclaredSizesMustFitTheData) {
  std::vector<uint8_t> argb = {0, 0, 0, 0, 4, 32, 0, 0, 8, 8, 8, 8, 16, 8, 0, 24};
  argb.resize(5 + 31, 0);
  BASEIMAGE image;
  // Pitch shorter than a row, rows beyond the data, data size beyond the file.
  EXPECT_EQ(DecodeImageBytes(LoadDbimImage, Dbim(4, 2, 8, argb, std::vector<uint8_t>(32)), &image), -1);
  // Two rows of 16 bytes need 32, one more than there is.
  EXPECT_EQ(DecodeImageBytes(LoadDbimImage, Dbim(4, 2, 16, argb, std::vector<uint8_t>(31)), &image), -1);
  // The pixels suffice for the image, but the header declares 1000 bytes where 32 follow.
  EXPECT_EQ(DecodeImageBytes(LoadDbimImage, Dbim(4, 2, 16, argb, std::vector<uint8_t>(32), 1000), &image), -1);
  // The same header with matching sizes is accepted, so the refusals above come from the sizes
  // alone.
  ASSERT_EQ(DecodeImageBytes(LoadDbimImage, Dbim(4, 2, 16, argb, std::vector<uint8_t>(32)), &image), 0);
  FreeTrackedMemory(image.pixels);
  // With only the format wanted, the 32 declared bytes may be absent.
  ASSERT_EQ(DecodeImageBytes(LoadDbimImage, Dbim(4, 2, 16, argb, {}, 32), &image, 1), 0);
  EXPECT_EQ(image.width, 4);
  EXPECT_EQ(image.pixels, nullptr);
}

}  // namespace
