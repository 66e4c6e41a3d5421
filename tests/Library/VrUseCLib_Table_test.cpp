// Every supported format through the loader table from memory and from a
// file: each file lands in its own decoder (the headerless TGA tried late),
// and the codec module's service routines.
#include <gtest/gtest.h>

#include <cstring>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLib_Codecs.h"
#include "tests/fixtures/ImageFixtures.h"

using namespace ViRer;

namespace {

// Writes one 12x10 picture in each listed format and loads it three ways: through the table from
// memory, straight through the decoder named in the row, and through the table from disk. Both
// table results are compared with ImageMagick's own reading of the same file.
TEST(CodecTableTest, EveryFormatLoadsThroughTheTableLikeImageMagickDecodesIt) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  InitializeBaseImageModule();
  PngTempDir dir("vrtable");
  const std::string base = dir.Path("base.png");
  ASSERT_TRUE(ImageMagickConvert("-seed 1 -size 12x10 plasma:fractal -depth 8", base));
  const struct {
    const char* name;
    const char* arguments;
    ImageDecoder decoder;  // the one that must take the file
    // JPEG loses a little even at quality 100, so its row allows 3; the other rows are lossless
    // and must match exactly.
    int tolerance;
  } cases[] = {{"a.bmp", "", LoadBmpImage, 0},
               {"a.jpg", "-quality 100", LoadJpegImage, 3},
               {"a.png", "", LoadPngImage, 0},
               {"a.tga", "-orient TopLeft", LoadTgaImage, 0},
               {"a.dds", "-define dds:compression=none", LoadDdsImage, 0},
               {"a.tif", "", LoadTiffImage, 0}};
  for (const auto& c : cases) {
    const std::string path = dir.Path(c.name);
    ASSERT_TRUE(ImageMagickConvert("'" + base + "' " + c.arguments, path)) << c.name;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(ImageMagickDecodeRGBA(path, 12, 10, &rgba)) << c.name;
    const std::vector<uint8_t> bytes = ReadImageFile(path);
    BASEIMAGE image;
    // A null name with a pointer and size selects loading from memory; the call below passes a
    // name and no bytes instead.
    ASSERT_EQ(LoadImageAsBaseImageOrDIB(nullptr, bytes.data(), bytes.size(), 1, 0, 0, 0, &image, nullptr, nullptr), 0)
        << c.name;
    BASEIMAGE direct;
    ASSERT_EQ(DecodeImageBytes(c.decoder, bytes, &direct), 0) << c.name;
    // Which decoder the table chose can't be asked, so an identical colour format stands in for
    // it. The pixels themselves are checked against ImageMagick further down.
    EXPECT_EQ(std::memcmp(&image.format, &direct.format, sizeof(COLOR_FORMAT)), 0) << c.name;
    FreeTrackedMemory(direct.pixels);
    EXPECT_EQ(CountPixelMismatches(&image, rgba, c.tolerance, c.name), 0) << c.name;
    FreeTrackedMemory(image.pixels);
    // Widening char by char gives valid UTF-16 for ASCII paths only.
    const std::u16string wide(path.begin(), path.end());
    ASSERT_EQ(LoadImageAsBaseImageOrDIB(wide.c_str(), nullptr, 0, 0, 0, 0, 0, &image, nullptr, nullptr), 0) << c.name;
    EXPECT_EQ(CountPixelMismatches(&image, rgba, c.tolerance, c.name), 0) << c.name;
    FreeTrackedMemory(image.pixels);
  }
}

TEST(CodecServiceTest, RemainderOf64BitValuesAndGuidComparison) {
  const ULONGLONG big = 0xFEDCBA9876543210ULL;
  EXPECT_EQ(Remainder64(&big, 10), static_cast<DWORD>(big % 10));
  // The largest 32-bit divisor. Since 2^32 leaves 1, the halves add up: 0xFEDCBA98 + 0x76543210 =
  // 0x17530ECA8, folded once more to 0x7530ECA9.
  EXPECT_EQ(Remainder64(&big, 0xFFFFFFFFu), static_cast<DWORD>(big % 0xFFFFFFFFu));
  GUID a{0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
  GUID b = a;
  EXPECT_EQ(GuidsDiffer(a, b), 0);
  // Only the last byte changes, so a comparison that stops short of all 16 bytes would still call
  // them equal.
  b.Data4[7] = 9;
  EXPECT_EQ(GuidsDiffer(a, b), 1);
}

}  // namespace
