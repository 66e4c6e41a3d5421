// The library's image limit across the decoders: tiny files whose headers
// declare huge images are refused at once, before any large allocation, and
// files whose data does hold the image still decode.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLib.h"
#include "Source/Library/Main/VrUseCLib_Codecs.h"
#include "tests/fixtures/ImageFixtures.h"
#include "tests/fixtures/ThreadCpuTime.h"

using namespace ViRer;

namespace {

using Bytes = std::vector<uint8_t>;

// The allocation cap: tracked requests above 1 MiB are refused, and the
// largest request seen is kept.
constexpr size_t kCap = 1u << 20;
std::atomic<size_t> g_largest{0};

// Called with the size of each tracked request; returning false refuses it. The size is recorded
// before the answer, so a refused request still shows up in g_largest. When another thread changes
// the value first, the failed exchange reloads seen, and the loop ends once the stored maximum is
// at least size. A request of exactly 1 MiB passes.
bool CapRequests(size_t size) {
  size_t seen = g_largest.load();
  while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
  }
  return size <= kCap;
}

// Installs the cap for the length of one test. TearDown has to remove it, or later tests in the
// same program would have their large requests refused as well.
class CappedDecodeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeBaseImageModule(); }
  void SetUp() override {
    g_largest = 0;
    SetTrackedMemoryRequestHook(CapRequests);
  }
  void TearDown() override { SetTrackedMemoryRequestHook(nullptr); }
};

void Put16(Bytes* b, uint32_t v) {
  b->push_back(static_cast<uint8_t>(v));
  b->push_back(static_cast<uint8_t>(v >> 8));
}
// Put16 writes only the low 16 bits of what it gets, so v needs no masking: 0x12345678 is written
// as 78 56 34 12.
void Put32(Bytes* b, uint32_t v) {
  Put16(b, v);
  Put16(b, v >> 16);
}

// A mapLength above 0 also sets the header's map flag. The map entries aren't written separately:
// they are the first bytes of body, so four 24-bit entries use up 12 of them before any pixel
// data.
Bytes Tga(int type, int width, int height, int depth, const Bytes& body, int mapLength = 0, int mapBits = 0) {
  Bytes t = {0, static_cast<uint8_t>(mapLength ? 1 : 0), static_cast<uint8_t>(type), 0, 0};
  Put16(&t, static_cast<uint32_t>(mapLength));
  t.push_back(static_cast<uint8_t>(mapBits));
  Put16(&t, 0), Put16(&t, 0), Put16(&t, static_cast<uint32_t>(width)), Put16(&t, static_cast<uint32_t>(height));
  t.push_back(static_cast<uint8_t>(depth));
  t.push_back(0x20);  // top to bottom
  t.insert(t.end(), body.begin(), body.end());
  return t;
}

Bytes Bmp(int32_t width, int32_t height, int bitCount, uint32_t compression, const Bytes& pixels) {
  // A palette takes four bytes per colour, so 4 bits per pixel need 4 << 4 = 64 bytes and 8 bits
  // need 1024. The pixels start after it and the 14 + 40 = 54 bytes of headers. A negative height
  // keeps its two's complement form through the cast and means rows from top to bottom.
  const uint32_t paletteBytes = bitCount <= 8 ? (4u << bitCount) : 0;
  const uint32_t offset = 54 + paletteBytes;
  Bytes b = {'B', 'M'};
  Put32(&b, offset + static_cast<uint32_t>(pixels.size())), Put32(&b, 0), Put32(&b, offset);
  Put32(&b, 40), Put32(&b, static_cast<uint32_t>(width)), Put32(&b, static_cast<uint32_t>(height));
  Put16(&b, 1), Put16(&b, static_cast<uint32_t>(bitCount));
  Put32(&b, compression), Put32(&b, static_cast<uint32_t>(pixels.size()));
  for (int i = 0; i < 4; ++i) Put32(&b, 0);
  b.resize(b.size() + paletteBytes, 0x40);
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

Bytes Dds(uint32_t width, uint32_t height, const char* fourCC, uint32_t pfFlags, uint32_t bitCount, size_t dataBytes) {
  Bytes d = {'D', 'D', 'S', ' '};
  Put32(&d, 124), Put32(&d, 0x1007), Put32(&d, height), Put32(&d, width);
  // Pads the magic and the first 72 header bytes to offset 76, where the pixel format block
  // begins. That block is 32 bytes long and ends at 108; the second resize fills the header up to
  // its full 128 bytes.
  d.resize(4 + 72, 0);
  Put32(&d, 32), Put32(&d, pfFlags);
  // Copies four bytes whatever they are, so fourCC must point to at least four; a format without a
  // code passes four zeros.
  d.insert(d.end(), fourCC, fourCC + 4);
  Put32(&d, bitCount), Put32(&d, 0xFF0000), Put32(&d, 0xFF00), Put32(&d, 0xFF), Put32(&d, 0xFF000000);
  d.resize(4 + 124, 0);
  d.resize(d.size() + dataBytes, 0x11);
  return d;
}

// A 16-byte header followed by dataBytes of filler, which need not match the declared width and
// height.
Bytes Bgra(uint32_t width, uint32_t height, size_t dataBytes) {
  Bytes b = {'B', 'G', 'R', 'A'};
  Put32(&b, 0x08080808), Put32(&b, width), Put32(&b, height);
  b.resize(b.size() + dataBytes, 0x22);
  return b;
}

// A little-endian TIFF of 8-bit grey, one strip of the whole height, with
// dataBytes of strip data.
Bytes Tiff(uint32_t width, uint32_t height, uint32_t dataBytes) {
  Bytes t = {'I', 'I', 42, 0};
  Put32(&t, 8);
  // Header 8, count 2, eight entries of 12 and the 4-byte link: the strip starts at byte 110.
  const uint32_t dataAt = 8 + 2 + 8 * 12 + 4;
  const uint32_t entries[8][3] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},      {259, 3, 1},
                                  {262, 3, 1},     {273, 4, dataAt}, {278, 4, height}, {279, 4, dataBytes}};
  Put16(&t, 8);
  for (const auto& e : entries) Put16(&t, e[0]), Put16(&t, e[1]), Put32(&t, 1), Put32(&t, e[2]);
  Put32(&t, 0);
  t.resize(t.size() + dataBytes, 0x80);
  return t;
}

struct TinyFile {
  const char* what;
  ImageDecoder decoder;
  Bytes bytes;
};

}  // namespace

TEST_F(CappedDecodeTest, HeadersDeclaringMoreThanTheDataHoldsAreRefusedQuicklyAndSmall) {
  // Well-formed RLE4 that paints almost nothing: five jumps of 255 right and 255 down, three runs
  // of 255 pixels, an end of line and the end of the bitmap. Nothing in the packets is broken, so
  // the refusal has to come from comparing the declared size with the little data there is.
  const Bytes rle4 = {0,   2, 255, 255, 0,   2,   255,  255, 0,    2,   255,  255, 0, 2, 255,
                      255, 0, 2,   255, 255, 255, 0x12, 255, 0x34, 255, 0x56, 0,   0, 0, 1};
  const TinyFile files[] = {
      // 19 bytes: one byte of packets for 24832 x 24577 pixels of 32 bits.
      {"TGA run-length true colour", LoadTgaImage, Tga(10, 24832, 24577, 32, {0xFF})},
      {"TGA run-length colour-mapped", LoadTgaImage, Tga(9, 30000, 30000, 8, Bytes(40, 0xFF), 4, 24)},
      {"TGA stored true colour", LoadTgaImage, Tga(2, 20000, 20000, 24, Bytes(64, 1))},
      {"TGA stored colour-mapped", LoadTgaImage, Tga(1, 20000, 20000, 8, Bytes(64, 1), 2, 16)},
      // 148 bytes: 30 bytes of RLE4 for 65536 x 7629 pixels.
      {"BMP RLE4", LoadBmpImage, Bmp(65536, 7629, 4, 2, rle4)},
      {"BMP RLE8", LoadBmpImage, Bmp(30000, -30000, 8, 1, Bytes(36, 0))},
      {"BMP stored 24-bit", LoadBmpImage, Bmp(15000, 15000, 24, 0, Bytes(90, 0))},
      {"DDS DXT5", LoadDdsImage, Dds(16384, 16384, "DXT5", 0x4, 0, 100)},
      {"DDS 32-bit", LoadDdsImage, Dds(16384, 16384, "\0\0\0\0", 0x40, 32, 100)},
      {"BGRA", LoadBgraImage, Bgra(16384, 16384, 100)},
      {"TIFF", LoadTiffImage, Tiff(16000, 16000, 100)},
  };
  for (const TinyFile& f : files) {
    // Reset per file, so that the limit below measures this file's requests alone.
    g_largest = 0;
    BASEIMAGE image{};
    // CPU time of this thread is measured instead of elapsed time, so a busy machine can't make
    // the check fail.
    const double start = ThreadCpuSeconds();
    EXPECT_EQ(DecodeImageBytes(f.decoder, f.bytes, &image), -1) << f.what;
    EXPECT_LT(ThreadCpuSeconds() - start, 0.25) << f.what;
    // No tracked request may exceed the file's own size by more than 4096 bytes. Since the hook
    // records refused requests too, asking for the first file's pixels, 24832 * 24577 * 4 or about
    // 2.4 GB, would fail here even though the hook turned it down.
    EXPECT_LE(g_largest.load(), f.bytes.size() + 4096) << f.what;
    EXPECT_EQ(image.pixels, nullptr) << f.what;
    // The header alone is still read: sizes without pixels.
    EXPECT_EQ(DecodeImageBytes(f.decoder, f.bytes, &image, 1), 0) << f.what;
  }
}

TEST_F(CappedDecodeTest, DataThatHoldsTheImageStillDecodes) {
  // 512 x 512 from 2 x 512 run packets of 128 pixels (one BGRA value each),
  // and a 300 x 2 RLE8 bitmap of two runs per line: both at the most their
  // packing can describe.
  Bytes packets;
  // 2048 packets of 128 pixels are exactly 512 * 512. At four bytes each the pixels take 1 MiB,
  // just what the cap still lets through, so a larger picture here would be stopped by the hook.
  for (int i = 0; i < 2048; ++i) packets.insert(packets.end(), {0xFF, 1, 2, 3, 4});
  Bytes rle8;
  // Runs of 255 and 45 pixels fill the 300-pixel line, and 0, 0 ends it; the 0, 1 added after the
  // loop ends the bitmap.
  for (int line = 0; line < 2; ++line) rle8.insert(rle8.end(), {255, 7, 45, 7, 0, 0});
  rle8.insert(rle8.end(), {0, 1});
  const TinyFile files[] = {
      {"TGA run-length true colour", LoadTgaImage, Tga(10, 512, 512, 32, packets)},
      {"BMP RLE8", LoadBmpImage, Bmp(300, 2, 8, 1, rle8)},
      {"DDS DXT1", LoadDdsImage, Dds(8, 8, "DXT1", 0x4, 0, 32)},
      {"TIFF", LoadTiffImage, Tiff(30, 20, 600)},
  };
  for (const TinyFile& f : files) {
    BASEIMAGE image{};
    ASSERT_EQ(DecodeImageBytes(f.decoder, f.bytes, &image), 0) << f.what;
    EXPECT_NE(image.pixels, nullptr) << f.what;
    FreeTrackedMemory(image.pixels);
  }
}

TEST(ImageLimit, SidesAndBuffers) {
  EXPECT_TRUE(ImageSidesFit(1, IMAGE_DECODE_SIDE_MAX));
  EXPECT_FALSE(ImageSidesFit(0, 5));
  EXPECT_FALSE(ImageSidesFit(IMAGE_DECODE_SIDE_MAX + 1, 1));
  EXPECT_TRUE(ImageBufferFits(100, 100));
  // The second argument is an inclusive bound, so 100 of 100 fits and 101 doesn't. Zero bytes
  // never count as a fit, and the library's own maximum holds even when that bound is as large as
  // it can be.
  EXPECT_FALSE(ImageBufferFits(101, 100));
  EXPECT_FALSE(ImageBufferFits(0, 100));
  EXPECT_FALSE(ImageBufferFits(static_cast<ULONGLONG>(IMAGE_DECODE_BYTES_MAX) + 1, ~0ULL));
}

TEST_F(CappedDecodeTest, JpegDeclaringAHugeFrameIsRefusedBeforeDecoding) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  PngTempDir dir("vrjpeglimit");
  const std::string path = dir.Path("small.jpg");
  ASSERT_TRUE(ImageMagickConvert("-size 16x16 xc:gray50 -quality 90", path));
  Bytes jpeg = ReadImageFile(path);
  BASEIMAGE image{};
  // The untouched file must decode first, so that the later refusal can only come from the changed
  // size.
  ASSERT_EQ(DecodeImageBytes(LoadJpegImage, jpeg, &image), 0);
  FreeTrackedMemory(image.pixels);
  // The frame header (FF C0: length, precision, height, width) made to say
  // 18000 x 18000: some 970 MB of pixels from a few hundred bytes.
  size_t sof = 2;
  while (sof + 9 < jpeg.size() && !(jpeg[sof] == 0xFF && jpeg[sof + 1] == 0xC0)) ++sof;
  // The scan started at byte 2, behind the start-of-image marker. Height and width occupy bytes 5
  // to 8 after the marker's first byte, so nine bytes must be there before they are overwritten.
  ASSERT_LT(sof + 9, jpeg.size());
  // JPEG stores these fields high byte first: 18000 is 0x4650, so 0x46 and then 0x50 go into the
  // height and the width.
  for (size_t at : {sof + 5, sof + 7}) jpeg[at] = 18000 >> 8, jpeg[at + 1] = 18000 & 0xFF;
  g_largest = 0;
  // Drops the pointer to the pixels freed above before the structure is used again.
  image = BASEIMAGE{};
  const double start = ThreadCpuSeconds();
  EXPECT_EQ(DecodeImageBytes(LoadJpegImage, jpeg, &image), -1);
  EXPECT_LT(ThreadCpuSeconds() - start, 0.25);
  EXPECT_LE(g_largest.load(), jpeg.size() + 4096);
}
