// JPEG decoding against ImageMagick's decoding of grey, RGB and CMYK files it
// wrote; cut-off and foreign streams.
#include <gtest/gtest.h>

#include <cstring>

#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLib_Codecs.h"
#include "tests/fixtures/ImageFixtures.h"

using namespace ViRer;

namespace {

class JpegDecodeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeBaseImageModule(); }
  void SetUp() override {
    // Skipping in the set-up keeps the bodies of this suite from running without their base
    // picture. The refusal test at the end does not use this fixture and so runs without
    // ImageMagick.
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    ASSERT_TRUE(ImageMagickConvert("-seed 9 -size 45x29 plasma:fractal -depth 8", base));
  }
  std::string Make(const std::string& name, const std::string& arguments) {
    const std::string path = dir.Path(name + ".jpg");
    // An ASSERT cannot be used in a function that returns a value, so a failed conversion is
    // recorded and the caller goes on with the path.
    EXPECT_TRUE(ImageMagickConvert("'" + base + "' " + arguments, path));
    return path;
  }
  PngTempDir dir{"vrjpeg"};
  // Needs dir to be constructed already, so it must stay declared after it.
  std::string base = dir.Path("base.png");
};

TEST_F(JpegDecodeTest, GreyRgbAndCmykMatchImageMagick) {
  struct Case {
    const char* name;
    const char* arguments;
    int bitDepth;
    int tolerance;
  } cases[] = {
      {"grey", "-colorspace Gray -quality 90", 8, 1},
      {"rgb", "-quality 90 -sampling-factor 2x2", 24, 1},
      {"rgb 4:4:4 progressive", "-quality 80 -sampling-factor 1x1 -interlace JPEG", 24, 1},
      {"cmyk", "-colorspace CMYK -quality 95", 24, 3},
  };
  for (const Case& c : cases) {
    const std::string path = Make(c.name, c.arguments);
    BASEIMAGE image;
    ASSERT_EQ(DecodeImageBytes(LoadJpegImage, ReadImageFile(path), &image), 0) << c.name;
    EXPECT_EQ(image.format.bitDepth, c.bitDepth) << c.name;
    // Rows are packed without padding: 45 pixels at 24 bits give 135 bytes, not 136 as rounding to
    // 4 would. CMYK files also arrive as 24 bits.
    EXPECT_EQ(image.pitch, image.width * c.bitDepth / 8) << c.name;
    FreeTrackedMemory(image.pixels);
    ExpectDecodesLikeImageMagick(LoadJpegImage, path, c.tolerance, c.name);
  }
}

TEST_F(JpegDecodeTest, CutOffStreamDecodesToTheFullSize) {
  std::vector<uint8_t> bytes = ReadImageFile(Make("whole", "-quality 90"));
  // Half of the file is gone, yet the decode must succeed and report the full 45x29 size.
  bytes.resize(bytes.size() / 2);
  BASEIMAGE image;
  ASSERT_EQ(DecodeImageBytes(LoadJpegImage, bytes, &image), 0);
  EXPECT_EQ(image.width, 45);
  EXPECT_EQ(image.height, 29);
  FreeTrackedMemory(image.pixels);
}

// Memory-stream reads that never give more than 100 bytes at a time.
size_t DribbleRead(void* buffer, size_t itemSize, size_t itemCount, DWORD_PTR handle) {
  // Limits the number of items, and passes on the count really read. A decoder that assumed it got
  // all it asked for would use stale bytes from its buffer.
  return GetMemStreamFunctions().Read(buffer, itemSize, itemCount < 100 ? itemCount : 100, handle);
}

TEST_F(JpegDecodeTest, ShortReadsAreTakenAtTheirRealCount) {
  const std::vector<uint8_t> bytes = ReadImageFile(Make("dribble", "-quality 85"));
  BASEIMAGE whole, dribbled;
  ASSERT_EQ(DecodeImageBytes(LoadJpegImage, bytes, &whole), 0);
  IMAGE_STREAM_FUNCTIONS stream{GetMemStreamFunctions(), OpenMemStream(bytes.data(), bytes.size())};
  // Just the read function is replaced; opening and closing stay those of the memory stream. The
  // bytes vector has to live until Close.
  stream.functions.Read = DribbleRead;
  std::memset(&dribbled, 0, sizeof(dribbled));
  ASSERT_EQ(LoadJpegImage(&stream, &dribbled, 0), 0);
  stream.functions.Close(stream.handle);
  // The comparison below uses the pitch of the first image for both buffers, so the two must agree
  // first.
  ASSERT_EQ(dribbled.pitch, whole.pitch);
  EXPECT_EQ(std::memcmp(dribbled.pixels, whole.pixels, static_cast<size_t>(whole.pitch) * whole.height), 0);
  FreeTrackedMemory(whole.pixels);
  FreeTrackedMemory(dribbled.pixels);
}

TEST_F(JpegDecodeTest, InfoOnlyGivesTheSizeWithoutFormatOrPixels) {
  BASEIMAGE image;
  ASSERT_EQ(DecodeImageBytes(LoadJpegImage, ReadImageFile(Make("info", "")), &image, 1), 0);
  EXPECT_EQ(image.width, 45);
  EXPECT_EQ(image.height, 29);
  // Pitch and bit depth stay 0 here, unlike the BMP loader, which fills in the format even when
  // asked for information alone.
  EXPECT_EQ(image.pitch, 0);
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_EQ(image.format.bitDepth, 0);
}

TEST(JpegStreamTest, ForeignFirstByteMarkerOnlyAndGarbageAreRefused) {
  BASEIMAGE image;
  EXPECT_EQ(DecodeImageBytes(LoadJpegImage, {0x89, 'P', 'N', 'G'}, &image), -1);
  EXPECT_EQ(DecodeImageBytes(LoadJpegImage, {0xFF}, &image), -1);
  // Starts like a JPEG, but the frame header that follows gives its length as 0, although the
  // length field counts its own 2 bytes.
  EXPECT_EQ(DecodeImageBytes(LoadJpegImage, {0xFF, 0xD8, 0xFF, 0xC0, 0, 0, 1, 2, 3}, &image), -1);
}

}  // namespace
