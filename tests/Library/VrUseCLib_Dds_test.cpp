// DDS decoding against ImageMagick's decoding of files it wrote (DXT1/3/5,
// plain, mip maps) and hand-made headers for cubes, level sizes and refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLib_Codecs.h"
#include "tests/fixtures/ImageFixtures.h"

using namespace ViRer;

namespace {

// The defaults describe a 4x4 picture of 32 bits with no alpha mask, which needs 64 bytes of data.
// A test changes just the fields it is about, so a new default here would affect all of them.
struct DdsSpec {
  uint32_t width = 4, height = 4, flags = 0x1007, pitch = 0, mips = 0;
  uint32_t pfFlags = 0x40, fourCC = 0, bits = 32, masks[4] = {0xFF0000, 0xFF00, 0xFF, 0};
  uint32_t caps = 0x1000, caps2 = 0, headerSize = 124;
};

// Reads the first four characters as a little-endian number, so "DXT3" becomes 0x33545844. The
// string must have at least four characters.
uint32_t Code(const char* s) { return ReadLE32(reinterpret_cast<const BYTE*>(s)); }

std::vector<uint8_t> BuildDds(const DdsSpec& s, size_t dataBytes, const std::vector<uint8_t>& extra = {}) {
  // The data follows a 4-byte signature, a 124-byte header and the optional extra bytes. The
  // buffer starts as zeros, so header fields not set below read as 0.
  std::vector<uint8_t> f(128 + extra.size() + dataBytes, 0);
  // Copies v in the byte order of the host, which matches the file on a little-endian machine.
  auto put = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
  std::memcpy(f.data(), "DDS ", 4);
  put(4, s.headerSize), put(8, s.flags), put(12, s.height), put(16, s.width), put(20, s.pitch), put(28, s.mips);
  put(76, 32), put(80, s.pfFlags), put(84, s.fourCC), put(88, s.bits);
  for (int i = 0; i < 4; ++i) put(92 + 4 * i, s.masks[i]);
  put(108, s.caps), put(112, s.caps2);
  std::copy(extra.begin(), extra.end(), f.begin() + 128);
  // Fills the data with a pattern that lets a test recognise a position: byte 64 holds 448 modulo
  // 256, which is 192.
  for (size_t i = 0; i < dataBytes; ++i) f[128 + extra.size() + i] = static_cast<uint8_t>(i * 7);
  return f;
}

class DdsDecodeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeBaseImageModule(); }
  PngTempDir dir{"vrdds"};
};

TEST_F(DdsDecodeTest, MatchesImageMagickForBlocksAndPlainData) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  const std::string base = dir.Path("base.png");
  ASSERT_TRUE(
      ImageMagickConvert("-seed 2 -size 20x12 plasma:fractal -depth 8 -alpha set -channel A -fx 'i/w' +channel", base));
  struct Case {
    const char* name;
    const char* arguments;
    int kind;
    int tolerance;
  } cases[] = {
      {"dxt1", "-alpha off -define dds:compression=dxt1 -define dds:mipmaps=0", 1, 4},
      {"dxt5", "-define dds:compression=dxt5 -define dds:mipmaps=0", 5, 4},
      {"plain", "-define dds:compression=none -define dds:mipmaps=0", 0, 0},
      {"dxt5 mip maps", "-define dds:compression=dxt5 -define dds:mipmaps=4", 5, 4},
  };
  for (const Case& c : cases) {
    const std::string path = dir.Path(std::string(c.name) + ".dds");
    ASSERT_TRUE(ImageMagickConvert("'" + base + "' " + c.arguments, path)) << c.name;
    BASEIMAGE image;
    ASSERT_EQ(DecodeImageBytes(LoadDdsImage, ReadImageFile(path), &image), 0) << c.name;
    // Checked before the decompression below, while the block formats are still in their stored
    // form. The plain case expects kind 0 and goes through the same decompression call, which must
    // accept it.
    EXPECT_EQ(image.format.kind, c.kind) << c.name;
    ASSERT_EQ(DecodeCompressedBaseImage(&image, 1), 0) << c.name;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(ImageMagickDecodeRGBA(path, 20, 12, &rgba)) << c.name;
    EXPECT_EQ(CountPixelMismatches(&image, rgba, c.tolerance, c.name), 0) << c.name;
    FreeTrackedMemory(image.pixels);
  }
}

TEST_F(DdsDecodeTest, HandMadeDxt3MatchesImageMagick) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  DdsSpec s;
  s.width = 8, s.height = 4, s.pfFlags = 4, s.fourCC = Code("DXT3");
  std::vector<uint8_t> file = BuildDds(s, 32);
  // Each 16-byte block holds 4-bit alphas, two 16-bit colours and 2-bit indices. The first block's
  // alphas run from 0 to 15. In the second, the first colour (0x07E0) is smaller than the second
  // (0xFFFF), which in DXT1 would switch to three colours but in DXT3 must not.
  const uint8_t blocks[32] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x00, 0xF8, 0x1F,
                              0x00, 0xE4, 0x1B, 0x4E, 0xB1, 0xFF, 0xFF, 0x00, 0x00, 0xF0, 0x0F,
                              0x0F, 0xF0, 0xE0, 0x07, 0xFF, 0xFF, 0x00, 0x55, 0xAA, 0xFF};
  std::memcpy(file.data() + 128, blocks, 32);
  const std::string path = dir.Path("dxt3.dds");
  WriteImageFile(path, file);
  BASEIMAGE image;
  ASSERT_EQ(DecodeImageBytes(LoadDdsImage, file, &image), 0);
  EXPECT_EQ(image.format.kind, 3);
  ASSERT_EQ(DecodeCompressedBaseImage(&image, 1), 0);
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(ImageMagickDecodeRGBA(path, 8, 4, &rgba));
  EXPECT_EQ(CountPixelMismatches(&image, rgba, 4, "dxt3"), 0);
  FreeTrackedMemory(image.pixels);
}

TEST_F(DdsDecodeTest, BlockLevelSizesFollowTheRealLevelSizes) {
  // DXT1 9x9 with three levels: 3x3 + 1x1 + 1x1 blocks (11 of 8 bytes),
  // where sizes first rounded to 4 would ask for 14.
  DdsSpec s;
  s.width = s.height = 9, s.flags = 0x21007, s.mips = 3, s.pfFlags = 4, s.fourCC = Code("DXT1"), s.caps = 0x401008;
  BASEIMAGE image;
  ASSERT_EQ(DecodeImageBytes(LoadDdsImage, BuildDds(s, 88), &image), 0);
  EXPECT_EQ(image.mipCount, 3);
  EXPECT_EQ(image.pitch, 0);
  // A DXT1 block packs 16 pixels into 8 bytes, which is 4 bits a pixel. Rows of blocks have no
  // pixel pitch, hence the 0 above.
  EXPECT_EQ(image.format.bitDepth, 4);
  FreeTrackedMemory(image.pixels);
  // One byte less than the 11 blocks is refused outright, whereas the plain chain in the next test
  // is shortened to its whole levels.
  EXPECT_EQ(DecodeImageBytes(LoadDdsImage, BuildDds(s, 87), &image), -1);
  // 5x3: 2x1 blocks.
  s.width = 5, s.height = 3, s.mips = 0, s.flags = 0x1007;
  ASSERT_EQ(DecodeImageBytes(LoadDdsImage, BuildDds(s, 16), &image), 0);
  FreeTrackedMemory(image.pixels);
  EXPECT_EQ(DecodeImageBytes(LoadDdsImage, BuildDds(s, 15), &image), -1);
}

TEST_F(DdsDecodeTest, MipCountNeedsBothCapsBitsAndAPlainChainCutShortKeepsWholeLevels) {
  DdsSpec s;
  s.flags = 0x21007, s.mips = 3, s.pfFlags = 4, s.fourCC = Code("DXT5");
  BASEIMAGE image;
  // The header asks for three levels, but caps keeps its default without the mip map bits. The
  // count is therefore 0, and the 16 bytes of a single DXT5 block are enough.
  ASSERT_EQ(DecodeImageBytes(LoadDdsImage, BuildDds(s, 16), &image), 0);
  EXPECT_EQ(image.mipCount, 0);
  FreeTrackedMemory(image.pixels);
  // XRGB 4x4 with three levels (64 + 16 + 4 bytes), cut in the third.
  DdsSpec p;
  p.flags = 0x21007, p.mips = 3, p.caps = 0x401008;
  // The first two levels end at byte 80, so 82 bytes hold half of the 4-byte third level, which is
  // then left out.
  ASSERT_EQ(DecodeImageBytes(LoadDdsImage, BuildDds(p, 82), &image), 0);
  EXPECT_EQ(image.mipCount, 2);
  // The first byte of the second level, showing that it follows the 64 bytes of the first with no
  // gap.
  EXPECT_EQ(image.pixels[64], static_cast<uint8_t>(64 * 7));
  FreeTrackedMemory(image.pixels);
}

TEST_F(DdsDecodeTest, CubeNeedsAllSixFaces) {
  DdsSpec s;
  // Sets the cube bit 0x200 and all six face bits, 0x400 to 0x8000. With 64 bytes a face the data
  // comes to 384 bytes.
  s.caps2 = 0xFE00;
  BASEIMAGE image;
  ASSERT_EQ(DecodeImageBytes(LoadDdsImage, BuildDds(s, 6 * 64), &image), 0);
  EXPECT_EQ(image.cubeFaceCount, 6);
  FreeTrackedMemory(image.pixels);
  // Two face bits out of six do not make a cube: the file is read as one flat picture, for which
  // 64 bytes suffice.
  s.caps2 = 0x200 | 0x400 | 0x800;
  ASSERT_EQ(DecodeImageBytes(LoadDdsImage, BuildDds(s, 64), &image), 0);
  EXPECT_EQ(image.cubeFaceCount, 0);
  FreeTrackedMemory(image.pixels);
}

TEST_F(DdsDecodeTest, FormatNumbersAndDx10) {
  DdsSpec s;
  // Here the code field holds a plain number instead of four characters. Number 113 has to give
  // four 16-bit float channels, so the 16 pixels take 8 bytes each.
  s.pfFlags = 4, s.fourCC = 113;
  BASEIMAGE image;
  ASSERT_EQ(DecodeImageBytes(LoadDdsImage, BuildDds(s, 16 * 8), &image), 0);
  EXPECT_EQ(image.format.channelCount, 4);
  EXPECT_EQ(image.format.channelBits, 16);
  EXPECT_EQ(image.format.isFloat, 1);
  EXPECT_EQ(image.format.bytesPerPixel, 8);
  FreeTrackedMemory(image.pixels);
  s.fourCC = Code("DX10");
  // With the code "DX10", a 20-byte extension stands between header and data, and its first field
  // is the format number. Number 98 is accepted as kind 6, while 71 is refused although the same
  // amount of data is present.
  std::vector<uint8_t> ext(20, 0);
  ext[0] = 98;
  ASSERT_EQ(DecodeImageBytes(LoadDdsImage, BuildDds(s, 16, ext), &image), 0);
  EXPECT_EQ(image.format.kind, 6);
  FreeTrackedMemory(image.pixels);
  ext[0] = 71;
  EXPECT_EQ(DecodeImageBytes(LoadDdsImage, BuildDds(s, 16, ext), &image), -1);
}

TEST_F(DdsDecodeTest, RefusesOtherHeaderSizesAndPitchesShorterThanARow) {
  DdsSpec s;
  BASEIMAGE image;
  s.headerSize = 200;
  // The 400 data bytes are far more than the 64 this picture needs, so the refusal cannot come
  // from missing data.
  EXPECT_EQ(DecodeImageBytes(LoadDdsImage, BuildDds(s, 400), &image), -1);
  s.headerSize = 100;
  EXPECT_EQ(DecodeImageBytes(LoadDdsImage, BuildDds(s, 400), &image), -1);
  // The changed flags make the pitch field count. A row of 4 pixels takes 16 bytes, so a pitch of
  // 8 would make rows overlap.
  s.headerSize = 124, s.flags = 0x100F, s.pitch = 8;
  EXPECT_EQ(DecodeImageBytes(LoadDdsImage, BuildDds(s, 400), &image), -1);
  // Going back to the default flags takes the short pitch out of play, so this refusal is down to
  // the width: 0x7FFFFFFF pixels of 4 bytes exceed 32 bits.
  s.flags = 0x1007, s.width = 0x7FFFFFFF;
  EXPECT_EQ(DecodeImageBytes(LoadDdsImage, BuildDds(s, 400), &image), -1);
}

}  // namespace
