// The savers: file layouts checked byte by byte where the layout is fixed,
// every saved file read back by ImageMagick, refusals and short writes.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "Source/Library/Main/VrBaseImage_Save.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLib_Codecs.h"
#include "tests/fixtures/ImageFixtures.h"
#include "tests/fixtures/LogCapture.h"

using namespace ViRer;

namespace {

// Small images are painted, saved into a temporary folder and then judged by the bytes of the
// resulting file. Header fields are read at fixed offsets with LE32, and ExpectReadBack compares
// the decoded file with the image still in memory. The SaveTest fixture initialises the image
// module once before its first test and gives each test its own folder object. Tests free the
// images they made themselves. Wide turns each byte of a path into one UTF-16 unit, which is right
// for ASCII paths only.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// There is no bounds check, so the vector must hold at least four bytes from this offset.
uint32_t LE32(const std::vector<uint8_t>& b, size_t at) { return ReadLE32(b.data() + at); }

// An image of the format filled with a pattern of (x, y) colours.
void MakePattern(BASEIMAGE* image, int width, int height, int (*maker)(int, int, BASEIMAGE*)) {
  ASSERT_EQ(maker(width, height, image), 0);
  for (int y = 0; y < height; ++y) {
    // Red depends on x, green on y and blue on both, so swapped channels, mirrored rows or
    // exchanged axes change the result.
    for (int x = 0; x < width; ++x) SetBaseImagePixel(image, x, y, x * 40 + 10, y * 50 + 5, (x + y) * 20, 100 + x * 30);
  }
}

class SaveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeBaseImageModule(); }
  // ImageMagick's reading of a saved file against the image itself.
  void ExpectReadBack(BASEIMAGE* image, const std::string& path, int tolerance, const std::string& what) {
    // Without ImageMagick this check passes silently, and only the byte checks in the tests
    // themselves remain.
    if (!HaveImageMagick()) return;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(ImageMagickDecodeRGBA(path, image->width, image->height, &rgba)) << what;
    EXPECT_EQ(CountPixelMismatches(image, rgba, tolerance, what), 0) << what;
  }
  PngTempDir dir{"vrsave"};
};

TEST_F(SaveTest, BmpRowsArePaddedToFourBytesBottomRowFirst) {
  BASEIMAGE image;
  MakePattern(&image, 3, 2, MakeRGB8BaseImage);
  const std::string path = dir.Path("rgb.bmp");
  ASSERT_EQ(SaveBaseImageAsBmp(Wide(path).c_str(), &image), 0);
  const std::vector<uint8_t> b = ReadImageFile(path);
  // Three pixels of three bytes are 9 bytes, padded to 12 per row. The 54 bytes in front are the
  // 14-byte file header and the 40-byte information header.
  ASSERT_EQ(b.size(), 54u + 12 * 2);
  // Offset 2 holds the size of the whole file, offset 10 the start of the pixels and offset 28 the
  // bits per pixel.
  EXPECT_EQ(LE32(b, 2), 54u + 12 * 2);
  EXPECT_EQ(LE32(b, 10), 54u);
  EXPECT_EQ(b[28], 24);
  // The bottom row first: pixel (0, 1) is blue 20, green 55, red 10.
  EXPECT_EQ(b[54], 20);
  EXPECT_EQ(b[55], 55);
  EXPECT_EQ(b[56], 10);
  EXPECT_EQ(b[54 + 9] | b[54 + 10] | b[54 + 11], 0);
  ExpectReadBack(&image, path, 0, "rgb bmp");
  FreeBaseImage(&image);
}

TEST_F(SaveTest, EightBitBmpCarriesThePalette) {
  BASEIMAGE image;
  ASSERT_EQ(MakePAL8BaseImage(5, 3, &image, 0), 0);
  // Rows are reached through the pitch, which need not equal the width of 5. The indices run from
  // 0 to 238 in steps of 17, so they draw on nearly the whole palette.
  for (int i = 0; i < 15; ++i) image.pixels[(i / 5) * image.pitch + i % 5] = static_cast<BYTE>(i * 17);
  const std::string path = dir.Path("pal.bmp");
  ASSERT_EQ(SaveBaseImageAsBmp(Wide(path).c_str(), &image), 0);
  const std::vector<uint8_t> b = ReadImageFile(path);
  // The palette adds 256 entries of four bytes to the 54 header bytes, and each row of five
  // indices is padded to 8.
  ASSERT_EQ(b.size(), 1078u + 8 * 3);
  EXPECT_EQ(LE32(b, 10), 1078u);
  EXPECT_EQ(b[28], 8);
  ExpectReadBack(&image, path, 0, "palette bmp");
  FreeBaseImage(&image);
}

TEST_F(SaveTest, XrgbAndAbgrGiveTheSameBmp) {
  BASEIMAGE xrgb, abgr;
  MakePattern(&xrgb, 4, 3, MakeXRGB8BaseImage);
  ASSERT_EQ(MakeARGB8BaseImage(4, 3, &abgr), 0);
  // The format is exchanged before any pixel is set, so the colours below are stored in the new
  // channel order; both formats use 32 bits, so the buffer still fits.
  MakeABGR8ColorFormat(&abgr.format);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) SetBaseImagePixel(&abgr, x, y, x * 40 + 10, y * 50 + 5, (x + y) * 20, 100 + x * 30);
  }
  ASSERT_EQ(SaveBaseImageAsBmp(Wide(dir.Path("x.bmp")).c_str(), &xrgb), 0);
  ASSERT_EQ(SaveBaseImageAsBmp(Wide(dir.Path("a.bmp")).c_str(), &abgr), 0);
  // Equal files show that neither the channel order in memory nor the alpha that only one image
  // has reaches the BMP.
  EXPECT_EQ(ReadImageFile(dir.Path("x.bmp")), ReadImageFile(dir.Path("a.bmp")));
  FreeBaseImage(&xrgb);
  FreeBaseImage(&abgr);
}

TEST_F(SaveTest, FloatImagesAreRefusedByBmpWithoutAFile) {
  BASEIMAGE image;
  ASSERT_EQ(MakeARGBF32BaseImage(2, 2, &image), 0);
  const std::string path = dir.Path("float.bmp");
  EXPECT_EQ(SaveBaseImageAsBmp(Wide(path).c_str(), &image), -1);
  EXPECT_FALSE(std::filesystem::exists(path));
  FreeBaseImage(&image);
}

TEST_F(SaveTest, DdsHeaderLevelsAndPadding) {
  // The levels are passed as one array, largest first.
  BASEIMAGE levels[2];
  MakePattern(&levels[0], 2, 2, MakeXRGB8BaseImage);
  MakePattern(&levels[1], 1, 1, MakeXRGB8BaseImage);
  const std::string path = dir.Path("mips.dds");
  ASSERT_EQ(SaveBaseImageAsDds(Wide(path).c_str(), levels, 0, 2), 0);
  const std::vector<uint8_t> b = ReadImageFile(path);
  // Magic and header take 128 bytes, and the 2 x 2 level 16. The single pixel of the second level
  // is followed by four bytes of padding, checked to be zero below.
  ASSERT_EQ(b.size(), 128u + 16 + 8);
  EXPECT_EQ(LE32(b, 8), 0x2100Fu);
  EXPECT_EQ(LE32(b, 28), 2u);
  // This flag word is 0x40 without alpha; the ARGB test below expects 0x41.
  EXPECT_EQ(LE32(b, 80), 0x40u);
  EXPECT_EQ(LE32(b, 88), 32u);
  EXPECT_EQ(LE32(b, 108), 0x401008u);
  EXPECT_EQ(LE32(b, 128 + 16 + 4), 0u);
  // The decoder reads the chain back.
  BASEIMAGE back;
  ASSERT_EQ(DecodeImageBytes(LoadDdsImage, b, &back), 0);
  EXPECT_EQ(back.mipCount, 2);
  EXPECT_EQ(std::memcmp(back.pixels, levels[0].pixels, 16), 0);
  // The decoder's result is released through its pixel pointer, while images from the makers go
  // through FreeBaseImage.
  FreeTrackedMemory(back.pixels);
  FreeBaseImage(&levels[0]);
  FreeBaseImage(&levels[1]);
}

TEST_F(SaveTest, PlainDdsIsReadBackByImageMagick) {
  BASEIMAGE image;
  MakePattern(&image, 5, 4, MakeARGB8BaseImage);
  const std::string path = dir.Path("argb.dds");
  ASSERT_EQ(SaveBaseImageAsDds(Wide(path).c_str(), &image, 0, 0), 0);
  EXPECT_EQ(LE32(ReadImageFile(path), 80), 0x41u);
  ExpectReadBack(&image, path, 0, "argb dds");
  FreeBaseImage(&image);
}

TEST_F(SaveTest, RefusedDdsFormatLeavesAnExistingFileAlone) {
  const std::string path = dir.Path("keep.dds");
  WriteImageFile(path, {1, 2, 3});
  BASEIMAGE image;
  ASSERT_EQ(MakeARGBF32BaseImage(1, 1, &image), 0);
  // Only the description changes to three channels, a count the saver does not accept for float;
  // the pixel buffer stays as it was made.
  image.format.channelCount = 3;
  int result = 0;
  const std::u16string log = CaptureLibraryLog([&] { result = SaveBaseImageAsDds(Wide(path).c_str(), &image, 0, 0); });
  EXPECT_EQ(result, -1);
  EXPECT_NE(log.find(u"ＤＤＳセーブエラー：非対応のfloat型チャンネル数です"), std::u16string::npos);
  // The three original bytes survive only if the format is rejected before the file is opened for
  // writing.
  EXPECT_EQ(ReadImageFile(path).size(), 3u);
  FreeBaseImage(&image);
}

TEST_F(SaveTest, PngColourTypeFollowsAlphaAndReadsBack) {
  for (int alpha = 0; alpha < 2; ++alpha) {
    BASEIMAGE image;
    MakePattern(&image, 7, 5, alpha ? MakeARGB8BaseImage : MakeXRGB8BaseImage);
    const std::string path = dir.Path(alpha ? "a.png" : "x.png");
    ASSERT_EQ(SaveBaseImageAsPng(Wide(path).c_str(), &image, 6), 0);
    PngHeaderInfo header;
    ASSERT_TRUE(ReadPngHeaderInfo(ReadPngFile(path), &header));
    // In PNG, colour type 6 is colour with alpha and 2 is colour without.
    EXPECT_EQ(header.ColorType, alpha ? 6 : 2);
    EXPECT_EQ(header.BitDepth, 8);
    ExpectReadBack(&image, path, 0, path);
    FreeBaseImage(&image);
  }
}

TEST_F(SaveTest, JpegFlagHasNoEffectAndTheFileReadsBack) {
  BASEIMAGE image;
  MakePattern(&image, 16, 8, MakeXRGB8BaseImage);
  // A single flat colour replaces the pattern, so the lossy compression stays within the tolerance
  // of 3 used below.
  FillBaseImage(&image, 90, 140, 200, 255);
  const std::string a = dir.Path("a.jpg"), b = dir.Path("b.jpg");
  ASSERT_EQ(SaveBaseImageAsJpeg(Wide(a).c_str(), &image, 95, 0), 0);
  ASSERT_EQ(SaveBaseImageAsJpeg(Wide(b).c_str(), &image, 95, 1), 0);
  // The two calls differ only in the last argument, so identical bytes show that it changes
  // nothing.
  EXPECT_EQ(ReadImageFile(a), ReadImageFile(b));
  ExpectReadBack(&image, a, 3, "jpeg");
  BASEIMAGE back;
  ASSERT_EQ(DecodeImageBytes(LoadJpegImage, ReadImageFile(a), &back), 0);
  EXPECT_EQ(back.width, 16);
  FreeTrackedMemory(back.pixels);
  FreeBaseImage(&image);
}

TEST_F(SaveTest, ShortWritesFailAndRemoveThePartialFile) {
  BASEIMAGE image;
  MakePattern(&image, 64, 64, MakeXRGB8BaseImage);
  const std::string paths[] = {dir.Path("s.bmp"), dir.Path("s.dds"), dir.Path("s.png"), dir.Path("s.jpg")};
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // Exceeding the file size limit raises SIGXFSZ, which ends the process by default. Ignoring it
  // makes the write fail with an error that the saver can report.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered, so it can be raised again without privileges. At 200 bytes
  // none of the four files fits.
  small.rlim_cur = 200;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // Results are gathered first and checked after the limit is lifted, because the limit holds for
  // the whole process and would also affect a test log written to a file.
  const int results[] = {SaveBaseImageAsBmp(Wide(paths[0]).c_str(), &image),
                         SaveBaseImageAsDds(Wide(paths[1]).c_str(), &image, 0, 0),
                         SaveBaseImageAsPng(Wide(paths[2]).c_str(), &image, 0),
                         SaveBaseImageAsJpeg(Wide(paths[3]).c_str(), &image, 100, 0)};
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(results[i], -1) << paths[i];
    EXPECT_FALSE(std::filesystem::exists(paths[i])) << paths[i];
  }
  // The limit is back to normal here, so this failure comes from the missing folder alone.
  EXPECT_EQ(SaveBaseImageAsBmp(Wide(dir.Path("no/such/folder.bmp")).c_str(), &image), -1);
  FreeBaseImage(&image);
}

}  // namespace
