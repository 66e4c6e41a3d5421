// DIB exchange: DIB to image (shared or drawn through GDI), image to DIB,
// DIB sections of wanted formats, mirroring, and loading a file as a DIB.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Source/Library/Main/Windows/VrBaseImageWin_DIB.h"
#include "Source/Library/Main/VrMemory.h"
#include "tests/fixtures/ImageFixtures.h"
#include "platform/gdi/GDI.h"

using namespace ViRer;

namespace {

// A header block with room for 256 entries or masks.
struct DibBlock {
  // The header must come first with extra directly behind it, so that the cast in info() makes the
  // color table of BITMAPINFO fall on extra.
  BITMAPINFOHEADER header{};
  DWORD extra[256]{};
  const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

DibBlock MakeDib(int width, int height, int bitCount, DWORD compression = BI_RGB) {
  DibBlock b;
  b.header.biSize = 40;
  b.header.biWidth = width;
  // A positive height means the rows are stored bottom-up, a negative one top-down.
  b.header.biHeight = height;
  b.header.biPlanes = 1;
  b.header.biBitCount = static_cast<WORD>(bitCount);
  b.header.biCompression = compression;
  return b;
}

// The 24-bit pixels of a section, rows top-down.
std::vector<uint8_t> SectionRows(HBITMAP section, int* rowBytes) {
  BITMAP bm{};
  EXPECT_EQ(GetObjectA(section, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
  *rowBytes = bm.bmWidthBytes;
  const auto* p = static_cast<const uint8_t*>(bm.bmBits);
  // Copies the rows out so that the caller can delete the section and still read them. Rows are
  // padded to multiples of 4 bytes, which is why rowBytes is reported.
  return std::vector<uint8_t>(p, p + static_cast<size_t>(bm.bmWidthBytes) * bm.bmHeight);
}

class DibTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, as the image functions need the module set up.
  static void SetUpTestSuite() { InitializeBaseImageModule(); }
};

TEST_F(DibTest, TopDown24BitIsSharedAndBottomUpIsDrawnIntoANewBuffer) {
  // Two 3-byte pixels take 6 bytes, padded to 8 per row.
  std::vector<uint8_t> bits = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  DibBlock down = MakeDib(2, -2, 24), up = MakeDib(2, 2, 24);
  BASEIMAGE image;
  ASSERT_EQ(ConvDIBToBaseImage(down.info(), bits.data(), &image, 0), 0);
  // A result of 0 means the image borrows the caller's bits and must not free them. A result of 1
  // means a new buffer, which the caller frees.
  EXPECT_EQ(image.pixels, bits.data());
  EXPECT_EQ(image.pitch, 8);
  EXPECT_EQ(image.format.bitDepth, 24);
  ASSERT_EQ(ConvDIBToBaseImage(up.info(), bits.data(), &image, 0), 1);
  EXPECT_NE(image.pixels, bits.data());
  EXPECT_EQ(image.pixels[0], 7);  // the bottom row of the bits is the top row
  EXPECT_EQ(image.pixels[8], 1);
  FreeTrackedMemory(image.pixels);
  DibBlock top32 = MakeDib(2, -2, 32);
  EXPECT_EQ(ConvDIBToBaseImage(top32.info(), bits.data(), &image, 0), -1);
}

TEST_F(DibTest, PaletteAndRleDibsAreDrawnThroughTheirPalette) {
  DibBlock pal = MakeDib(3, 2, 8);
  pal.extra[0] = 0x00112233, pal.extra[1] = 0x00445566, pal.extra[2] = 0x00778899;
  // Three pixels are padded to 4 bytes per row. The top row is therefore 0, 1, 2 and the bottom
  // row 2, 1, 0.
  std::vector<uint8_t> bits = {2, 1, 0, 0, 0, 1, 2, 0};  // bottom row first
  BASEIMAGE image;
  ASSERT_EQ(ConvDIBToBaseImage(pal.info(), bits.data(), &image, 0), 1);
  EXPECT_EQ(PixelRGB(&image, 0, 0), 0x112233u);
  EXPECT_EQ(PixelRGB(&image, 2, 0), 0x778899u);
  EXPECT_EQ(PixelRGB(&image, 0, 1), 0x778899u);
  FreeTrackedMemory(image.pixels);
  // RLE8: its data is bounded by biSizeImage, so a run past it is not read.
  DibBlock rle = MakeDib(3, 1, 8, BI_RLE8);
  std::memcpy(rle.extra, pal.extra, 12);
  // Pairs of count and index: two pixels of index 1, one of index 2, then the end mark. A size of
  // 2 admits only the first pair, so the third pixel stays at index 0.
  const std::vector<uint8_t> data = {2, 1, 1, 2, 0, 1};
  rle.header.biSizeImage = 2;
  ASSERT_EQ(ConvDIBToBaseImage(rle.info(), const_cast<uint8_t*>(data.data()), &image, 0), 1);
  EXPECT_EQ(PixelRGB(&image, 1, 0), 0x445566u);
  EXPECT_EQ(PixelRGB(&image, 2, 0), 0x112233u);  // index 0
  FreeTrackedMemory(image.pixels);
}

TEST_F(DibTest, ImagesBecomeDibsThroughTheConverterOrShareTheirRows) {
  BASEIMAGE xrgb;
  ASSERT_EQ(MakeXRGB8BaseImage(3, 2, &xrgb), 0);
  FillBaseImage(&xrgb, 10, 20, 30, 255);
  DibBlock block;
  void* bits = nullptr;
  ASSERT_EQ(ConvBaseImageToDIB(&xrgb, reinterpret_cast<BITMAPINFO*>(&block), &bits, 0, 0), 1);
  EXPECT_EQ(block.header.biBitCount, 24);
  EXPECT_EQ(block.header.biHeight, -2);
  const uint8_t* p = static_cast<const uint8_t*>(bits);
  // A row is 9 bytes padded to 12, so p[12] starts the second row. Blue is stored first, which
  // gives 30, 20, 10.
  EXPECT_EQ(p[12], 30);
  EXPECT_EQ(p[13], 20);
  EXPECT_EQ(p[14], 10);
  FreeTrackedMemory(bits);
  BASEIMAGE rgb;
  ASSERT_EQ(MakeRGB8BaseImage(4, 2, &rgb), 0);
  // Four 3-byte pixels fill 12 bytes, a valid DIB row, so the rows can be shared. The bits then
  // belong to rgb and are released with it.
  rgb.pitch = 12;
  ASSERT_EQ(ConvBaseImageToDIB(&rgb, reinterpret_cast<BITMAPINFO*>(&block), &bits, 0, 0), 0);
  EXPECT_EQ(bits, rgb.pixels);
  FreeBaseImage(&xrgb);
  FreeBaseImage(&rgb);
}

TEST_F(DibTest, SectionOfAWanted32BitFormatFromA24BitDibIs24BitAndMirrors) {
  std::vector<uint8_t> bits = {1, 1, 1, 2, 2, 2, 255, 255, 255, 0, 0, 0};  // 3x1
  DibBlock dib = MakeDib(3, 1, 24);
  COLOR_FORMAT wanted;
  MakeXRGB8ColorFormat(&wanted);
  HBITMAP section = CreateDIBGraph(dib.info(), bits.data(), 1, &wanted);
  ASSERT_NE(section, nullptr);
  // The wanted format is also an output: it is rewritten to what the section really has.
  EXPECT_EQ(wanted.bitDepth, 24);
  EXPECT_EQ(wanted.bytesPerPixel, 3);
  int rowBytes = 0;
  const std::vector<uint8_t> rows = SectionRows(section, &rowBytes);
  EXPECT_EQ(rowBytes, 12);
  // Mirroring brings the white third pixel to the front and moves the first one, with value 1, to
  // bytes 6 to 8.
  EXPECT_EQ(rows[0], 255);
  EXPECT_EQ(rows[8], 1);
  DeleteObject(section);
  // A 16-bit wanted format gives a bit-field section.
  COLOR_FORMAT r565;
  MakeR5G6B5ColorFormat(&r565);
  section = CreateDIBGraph(dib.info(), bits.data(), 0, &r565);
  ASSERT_NE(section, nullptr);
  BITMAP bm{};
  GetObjectA(section, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmBitsPixel, 16);
  const auto* px = static_cast<const uint8_t*>(bm.bmBits);
  // This section is not mirrored, so the white pixel is the third, at bytes 4 and 5. The first
  // pixel's value 1 is too small for 5 or 6 bits and becomes 0.
  EXPECT_EQ(px[4] | px[5] << 8, 0xFFFF);
  EXPECT_EQ(px[0] | px[1] << 8, 0);
  DeleteObject(section);
}

TEST_F(DibTest, ImageFilesLoadAsDibSections) {
  // A 2x1 24-bit BMP, bottom-up.
  std::vector<uint8_t> bmp = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                              0,   0,   0,  2, 0, 0, 0, 1, 0, 0, 0,  1, 0, 24, 0};
  // The pixels start at 54, after a 14-byte file header and a 40-byte info header. The 8-byte row
  // brings the file to the 62 bytes it states.
  bmp.resize(54, 0);
  bmp.insert(bmp.end(), {10, 20, 30, 40, 50, 60, 0, 0});
  HBITMAP section = LoadImageAsDIB(nullptr, bmp.data(), bmp.size(), 1, 0, nullptr);
  ASSERT_NE(section, nullptr);
  int rowBytes = 0;
  const std::vector<uint8_t> rows = SectionRows(section, &rowBytes);
  // Byte 3 is the blue value of the second pixel.
  EXPECT_EQ(rows[3], 40);
  DeleteObject(section);
  // Ten bytes end inside the file header, so no section is made.
  EXPECT_EQ(LoadImageAsDIB(nullptr, bmp.data(), 10, 1, 0, nullptr), nullptr);
}

}  // namespace
