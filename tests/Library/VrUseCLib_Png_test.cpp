// Both PNG decoders against ImageMagick's own decoding of files it wrote, and
// damaged or unusual files assembled chunk by chunk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLib.h"
#include "tools/ArchiveWriter.h"
#include "tests/fixtures/PngFixtures.h"
#include "tests/fixtures/TrackedPeak.h"

using namespace ViRer;

namespace {

using Decoder = int (*)(IMAGE_STREAM_FUNCTIONS*, BASEIMAGE*, int);

// Runs one decoder over a memory block; the image is left for the caller.
int DecodeWith(Decoder decoder, const PngBytes& png, BASEIMAGE* image, int infoOnly = 0) {
  // The stream reads straight from `png`, which has to stay alive until the Close below. The
  // handle is closed here for accepted and refused files alike.
  IMAGE_STREAM_FUNCTIONS stream{GetMemStreamFunctions(), OpenMemStream(png.data(), png.size())};
  // Zeroing first gives a refused image a defined state: the tests below expect `pixels` to be
  // null after a failure and pass some refused images to FreeBaseImage.
  std::memset(image, 0, sizeof(*image));
  const int result = decoder(&stream, image, infoOnly);
  stream.functions.Close(stream.handle);
  return result;
}

// A pixel as 0xAARRGGBB through the format's own reading.
DWORD PixelARGB(BASEIMAGE* image, int x, int y) {
  // Formats without alpha get 0 in the top byte, not 255, so an opaque pixel of 1, 2, 3 reads as
  // 0x00010203 here.
  int r = 0, g = 0, b = 0, a = 0;
  EXPECT_EQ(GetBaseImagePixel(image, x, y, &r, &g, &b, &a), 0);
  return PackARGB(r, g, b, image->format.alphaWidth ? a : 0);
}

// Every pixel of the image against R, G, B, A bytes; alpha only when the
// format has alpha (the reference is then opaque everywhere else).
void ExpectPixels(BASEIMAGE* image, const std::vector<uint8_t>& rgba, const std::string& what) {
  // Both alphas are replaced by 255 further down when the format has none, so they compare equal
  // and only the colours count.
  const bool hasAlpha = image->format.alphaWidth != 0;
  int mismatches = 0;
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      int r, g, b, a;
      // A failed ASSERT leaves only this helper, not the test that called it, so the caller still
      // goes on to free the image.
      ASSERT_EQ(GetBaseImagePixel(image, x, y, &r, &g, &b, &a), 0);
      // The reference is packed by rows without padding. In a 13-pixel-wide image the pixel at x =
      // 2, y = 1 starts at byte (1 * 13 + 2) * 4 = 60.
      const uint8_t* e = &rgba[(static_cast<size_t>(y) * image->width + x) * 4];
      const int ea = hasAlpha ? e[3] : 255, ga = hasAlpha ? a : 255;
      // The counter goes up only for a pixel that differs, since `&&` stops early otherwise. All
      // differing pixels are counted, but only the first three are printed.
      if ((r != e[0] || g != e[1] || b != e[2] || ga != ea) && mismatches++ < 3) {
        ADD_FAILURE() << what << " at " << x << "," << y << ": " << r << " " << g << " " << b << " " << ga
                      << " expected " << int{e[0]} << " " << int{e[1]} << " " << int{e[2]} << " " << ea;
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << what;
}

// The fields after `base16` state the header the written file must have. The test asserts them
// before decoding, so a case cannot quietly turn into another colour type or depth than its name
// says.
struct MagickCase {
  const char* name;
  const char* arguments;  // applied to the 8-bit or 16-bit plasma base
  bool base16;
  int bitDepth, colorType, interlace;
  bool trns;
};

// The names also serve as file names and the arguments are written for a shell, hence the inner
// quotes. Cases with interlace 1 are the ones the own decoder is expected to refuse.
const MagickCase kMagickCases[] = {
    {"grey1", "-colorspace Gray -threshold 50% -define png:color-type=0 -define png:bit-depth=1", false, 1, 0, 0,
     false},
    {"grey2", "-colorspace Gray -posterize 4 -define png:color-type=0 -define png:bit-depth=2", false, 2, 0, 0, false},
    {"grey4", "-colorspace Gray -posterize 16 -define png:color-type=0 -define png:bit-depth=4", false, 4, 0, 0, false},
    {"grey8", "-colorspace Gray -define png:color-type=0 -define png:bit-depth=8", false, 8, 0, 0, false},
    {"grey16", "-colorspace Gray -define png:color-type=0 -define png:bit-depth=16", true, 16, 0, 0, false},
    {"grey8 key",
     "-colorspace Gray -fill 'gray(50%)' -draw 'point 1,1' -transparent 'gray(50%)' "
     "-define png:color-type=0 -define png:bit-depth=8",
     false, 8, 0, 0, true},
    {"rgb8", "-define png:color-type=2 -define png:bit-depth=8", false, 8, 2, 0, false},
    {"rgb16", "-define png:color-type=2 -define png:bit-depth=16", true, 16, 2, 0, false},
    {"rgb8 key", "-fill red -draw 'point 2,3' -transparent red -define png:color-type=2", false, 8, 2, 0, true},
    {"rgb16 key", "-fill red -draw 'point 2,3' -transparent red -define png:color-type=2 -define png:bit-depth=16",
     true, 16, 2, 0, true},
    {"palette4", "-colors 4 -type Palette", false, 4, 3, 0, false},
    {"palette2", "-colors 3 -type Palette -define png:bit-depth=2", false, 2, 3, 0, false},
    {"palette8", "-colors 200 -define png:color-type=3 -define png:bit-depth=8", false, 8, 3, 0, false},
    {"palette8 trns", "-colors 16 -alpha set -channel A -fx 'i<3?0:1' +channel", false, 8, 3, 0, true},
    {"grey alpha8",
     "-colorspace Gray -alpha set -channel A -fx 'i/w' +channel -define png:color-type=4 "
     "-define png:bit-depth=8",
     false, 8, 4, 0, false},
    {"grey alpha16",
     "-colorspace Gray -alpha set -channel A -fx 'i/w' +channel -define png:color-type=4 "
     "-define png:bit-depth=16",
     true, 16, 4, 0, false},
    {"rgba8", "-alpha set -channel A -fx 'j/h' +channel -define png:color-type=6 -define png:bit-depth=8", false, 8, 6,
     0, false},
    {"rgba16", "-alpha set -channel A -fx 'j/h' +channel -define png:color-type=6 -define png:bit-depth=16", true, 16,
     6, 0, false},
    {"rgb16 interlaced", "-interlace PNG -define png:color-type=2 -define png:bit-depth=16", true, 16, 2, 1, false},
    {"grey2 interlaced",
     "-colorspace Gray -posterize 4 -interlace PNG -define png:color-type=0 -define png:bit-depth=2", false, 2, 0, 1,
     false},
    {"palette interlaced", "-colors 16 -type Palette -interlace PNG", false, 8, 3, 1, false},
    {"rgba8 interlaced", "-alpha set -channel A -fx 'j/h' +channel -interlace PNG -define png:color-type=6", false, 8,
     6, 1, false},
    {"rgb8 key interlaced", "-fill red -draw 'point 2,3' -transparent red -interlace PNG -define png:color-type=2",
     false, 8, 2, 1, true},
};

class PngDecodeTest : public ::testing::Test {
 protected:
  // The format tables are set up once for the whole suite, before the first test decodes anything.
  static void SetUpTestSuite() { InitializeBaseImageModule(); }
  PngTempDir dir{"vrpng"};
};

// Each file goes three ways: through the own decoder, through libpng and through the general
// loader. All accepted results are held against the same reference pixels, so the two decoders are
// also checked against each other.
TEST_F(PngDecodeTest, BothDecodersMatchImageMagickForEveryColourTypeAndDepth) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  // Odd sides leave partly filled bytes at low depths: 13 pixels of 1 bit take two bytes, with
  // three bits unused. They also leave some interlace passes with fewer columns or rows than
  // others.
  constexpr int kWidth = 13, kHeight = 7;
  const std::string base8 = dir.Path("base8.png"), base16 = dir.Path("base16.png");
  // The fixed seed makes the plasma repeatable. The two bases differ in depth so that the 16-bit
  // cases start from real 16-bit samples rather than widened 8-bit ones.
  ASSERT_TRUE(ImageMagickConvert("-seed 3 -size 13x7 plasma:fractal -depth 8", base8));
  ASSERT_TRUE(ImageMagickConvert("-seed 3 -size 13x7 plasma:fractal -depth 16", base16));
  for (const MagickCase& c : kMagickCases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Path(std::string(c.name) + ".png");
    // The base path is quoted for the shell, and the case's arguments follow it as they stand.
    ASSERT_TRUE(ImageMagickConvert("'" + (c.base16 ? base16 : base8) + "' " + c.arguments, path));
    const PngBytes png = ReadPngFile(path);
    PngHeaderInfo header;
    ASSERT_TRUE(ReadPngHeaderInfo(png, &header));
    // These four checks guard the test itself: if ImageMagick chose another encoding for the
    // options, the case would no longer cover what it claims.
    ASSERT_EQ(header.BitDepth, c.bitDepth);
    ASSERT_EQ(header.ColorType, c.colorType);
    ASSERT_EQ(header.Interlace, c.interlace);
    ASSERT_EQ(header.HasTrns, c.trns);
    std::vector<uint8_t> reference;
    ASSERT_TRUE(ImageMagickDecodeRGBA(path, kWidth, kHeight, &reference));

    BASEIMAGE own, lib;
    const int ownResult = DecodeWith(LoadPngImage, png, &own);
    // Interlaced files are the one kind here that the own decoder turns down; libpng below has to
    // take them all.
    EXPECT_EQ(ownResult, c.interlace ? -1 : 0);
    if (ownResult == 0) ExpectPixels(&own, reference, std::string(c.name) + " own");
    ASSERT_EQ(DecodeWith(LoadPngImageByLibpng, png, &lib), 0);
    ExpectPixels(&lib, reference, std::string(c.name) + " libpng");
    // This also runs for the refused interlaced cases, which is possible because DecodeWith zeroed
    // the image first.
    FreeBaseImage(&own);
    FreeBaseImage(&lib);

    // The loader takes the file through whichever decoder accepts it.
    BASEIMAGE loaded = {};
    // Copying byte by byte into 16-bit units gives a correct path only while the path is plain
    // ASCII.
    const std::u16string wide(path.begin(), path.end());
    ASSERT_EQ(LoadImageAsBaseImageOrDIB(wide.c_str(), nullptr, 0, 0, 0, 0, 0, &loaded, nullptr, nullptr), 0);
    ExpectPixels(&loaded, reference, std::string(c.name) + " loader");
    FreeBaseImage(&loaded);
  }
}

// PNG filters work byte by byte, looking back one whole pixel: 8 bytes at depth 16 and 4 at depth
// 8. High bytes are therefore predicted from high bytes alone, and the same filtered values must
// give the same picture once the low bytes are dropped.
TEST_F(PngDecodeTest, SixteenBitRgbaGivesItsHighByteReduction) {
  PngBytes raw16, raw8;
  for (int y = 0; y < 3; ++y) {
    raw16.push_back(static_cast<uint8_t>(y + 1));  // Sub, Up, Average
    raw8.push_back(static_cast<uint8_t>(y + 1));
    for (int i = 0; i < 5 * 4; ++i) {
      // For y = 0 and i = 1 the high byte is 37 and the low one 211. The low bytes are mostly
      // non-zero, so rounding or mixing them into the result would show up.
      const uint8_t high = static_cast<uint8_t>(i * 37 + y * 91), low = static_cast<uint8_t>(i * 11 + 200);
      // PNG stores 16-bit samples with the high byte first.
      raw16.push_back(high);
      raw16.push_back(low);
      raw8.push_back(high);
    }
  }
  BASEIMAGE a, b;
  ASSERT_EQ(DecodeWith(LoadPngImage, BuildPng(5, 3, 16, 6, raw16), &a), 0);
  ASSERT_EQ(DecodeWith(LoadPngImage, BuildPng(5, 3, 8, 6, raw8), &b), 0);
  // The comparison takes both images as 3 rows of 5 * 4 = 20 bytes with no padding between them.
  EXPECT_EQ(std::memcmp(a.pixels, b.pixels, 5 * 4 * 3), 0);
  FreeBaseImage(&a);
  FreeBaseImage(&b);
}

// Tall images whose rows cross the own decoder's inflate stripes, their
// data split into small IDAT chunks: the same pixels as libpng gives.
TEST_F(PngDecodeTest, TallImagesInSmallIdatChunksMatchLibpng) {
  // `bitsPerPixel` describes the rows in the file, not the decoded image. The set has 8-bit colour
  // with and without alpha, 1-bit grey and 16-bit grey with alpha.
  struct Case {
    uint32_t width, height;
    int depth, colorType, bitsPerPixel;
  } cases[] = {{3001, 40, 8, 2, 24}, {999, 90, 8, 6, 32}, {8000, 150, 1, 0, 1}, {700, 300, 16, 4, 32}};
  uint32_t state = 7;
  for (const Case& c : cases) {
    // Rounded up to whole bytes: 3001 pixels of 24 bits give 9003 bytes, and 8000 pixels of 1 bit
    // give 1000. The filter byte is not included.
    const size_t rowBytes = (static_cast<size_t>(c.width) * c.bitsPerPixel + 7) / 8;
    PngBytes raw;
    for (uint32_t y = 0; y < c.height; ++y) {
      // The rows cycle through all five PNG filter types, 0 to 4, so filters that need the row
      // above also meet the stripe borders.
      raw.push_back(static_cast<uint8_t>(y % 5));
      for (size_t i = 0; i < rowBytes; ++i) {
        // A fixed starting state makes the noise the same on each run. Noise hardly compresses, so
        // the first case's 40 * 9004 = 360,160 raw bytes end up in about 360 chunks.
        state = state * 1664525u + 1013904223u;
        raw.push_back(static_cast<uint8_t>(state >> 24));
      }
    }
    const PngBytes z = ZlibCompress(raw);
    PngBytes png = PngSignature();
    AppendPngChunk(&png, "IHDR", PngIhdrData(c.width, c.height, c.depth, c.colorType));
    // The cuts fall at arbitrary places in the zlib stream, so the decoder has to carry its
    // inflate state from chunk to chunk. The last chunk holds just what is left.
    for (size_t at = 0; at < z.size(); at += 997) {
      AppendPngChunk(&png, "IDAT", PngBytes(z.begin() + at, z.begin() + std::min(z.size(), at + 997)));
    }
    AppendPngChunk(&png, "IEND", {});
    BASEIMAGE own, lib;
    ASSERT_EQ(DecodeWith(LoadPngImage, png, &own), 0) << c.width;
    ASSERT_EQ(DecodeWith(LoadPngImageByLibpng, png, &lib), 0) << c.width;
    // The pitches must agree before the bytes are compared, because the length below is taken from
    // one image and applied to both.
    ASSERT_EQ(own.pitch, lib.pitch);
    EXPECT_EQ(std::memcmp(own.pixels, lib.pixels, static_cast<size_t>(own.pitch) * own.height), 0) << c.width;
    FreeBaseImage(&own);
    FreeBaseImage(&lib);
  }
}

TEST_F(PngDecodeTest, OneBitGreyWithKeyOneGivesTransparentWhite) {
  // The data is filter byte 0 and then the bits 1, 0, 1 with five unused bits. The tRNS key is a
  // two-byte value, here sample 1, so the first and third pixels match it.
  const PngBytes png = BuildPng(3, 1, 1, 0, {0, 0b10100000}, {{"tRNS", {0, 1}}});
  for (Decoder decoder : {Decoder{LoadPngImage}, Decoder{LoadPngImageByLibpng}}) {
    BASEIMAGE image;
    ASSERT_EQ(DecodeWith(decoder, png, &image), 0);
    // The key has to be compared with the sample as stored, which is 1, and not with the 255 it
    // becomes as a colour. The matching pixel keeps its white and loses only its alpha.
    EXPECT_EQ(PixelARGB(&image, 0, 0), 0x00FFFFFFu);
    EXPECT_EQ(PixelARGB(&image, 1, 0), 0xFF000000u);
    EXPECT_EQ(PixelARGB(&image, 2, 0), 0x00FFFFFFu);
    FreeBaseImage(&image);
  }
}

TEST_F(PngDecodeTest, PaletteAlphaFromShortTrnsAndNoneWithoutIt) {
  // Three palette entries of three bytes each. The tRNS below has a single byte, so entry 0 gets
  // alpha 7 and the entries it does not reach must become opaque.
  const PngBytes plte = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  const PngBytes rows = {0, 0, 1, 2};
  BASEIMAGE keyed, plain;
  ASSERT_EQ(DecodeWith(LoadPngImage, BuildPng(3, 1, 8, 3, rows, {{"PLTE", plte}, {"tRNS", {7}}}), &keyed), 0);
  EXPECT_EQ(keyed.format.alphaWidth, 8);
  // This is the last valid index, not the number of entries: 9 bytes make 3 entries, so it is 2.
  EXPECT_EQ(keyed.format.highestPaletteIndex, 2);
  EXPECT_EQ(PixelARGB(&keyed, 0, 0), 0x070A141Eu);
  // Entry 2 is 70, 80, 90, or 0x46, 0x50, 0x5A, with the alpha 255 that a short tRNS leaves to it.
  EXPECT_EQ(PixelARGB(&keyed, 2, 0), 0xFF46505Au);
  ASSERT_EQ(DecodeWith(LoadPngImage, BuildPng(3, 1, 8, 3, rows, {{"PLTE", plte}}), &plain), 0);
  EXPECT_EQ(plain.format.alphaWidth, 0);
  // Without a tRNS chunk the fourth byte of an entry stays 0, which does not mean transparent,
  // because the format then has no alpha.
  EXPECT_EQ(plain.format.palette[1][3], 0);
  FreeBaseImage(&keyed);
  FreeBaseImage(&plain);
}

TEST_F(PngDecodeTest, InfoOnlyGivesSizeAndFormatWithoutPixels) {
  // Each row is one filter byte and 6 * 3 = 18 sample bytes, which makes 19, for four rows.
  const PngBytes png = BuildPng(6, 4, 8, 2, PngBytes(4 * 19, 0));
  for (Decoder decoder : {Decoder{LoadPngImage}, Decoder{LoadPngImageByLibpng}}) {
    BASEIMAGE image;
    ASSERT_EQ(DecodeWith(decoder, png, &image, 1), 0);
    EXPECT_EQ(image.width, 6);
    EXPECT_EQ(image.height, 4);
    // The pitch is given even though no pixels are: 6 pixels of 3 bytes, without padding.
    EXPECT_EQ(image.pitch, 18);
    EXPECT_EQ(image.format.bitDepth, 24);
    // No memory was handed out, so this test has nothing to free.
    EXPECT_EQ(image.pixels, nullptr);
  }
}

TEST_F(PngDecodeTest, ZlibStreamEndingInAnEarlyIdatIgnoresLaterOnes) {
  PngBytes png = PngSignature();
  AppendPngChunk(&png, "IHDR", PngIhdrData(2, 1, 8, 0));
  // The stream is complete in this chunk: filter byte 0 and the two samples 5 and 6.
  AppendPngChunk(&png, "IDAT", ZlibCompress({0, 5, 6}));
  // These bytes do not continue the finished stream. A decoder that went on feeding IDAT data to
  // inflate would fail on them.
  AppendPngChunk(&png, "IDAT", {1, 2, 3, 4});
  AppendPngChunk(&png, "IEND", {});
  BASEIMAGE image;
  ASSERT_EQ(DecodeWith(LoadPngImage, png, &image), 0);
  EXPECT_EQ(image.pixels[0], 5);
  EXPECT_EQ(image.pixels[1], 6);
  FreeBaseImage(&image);
}

// Damaged files: the own decoder refuses each (so libpng gets its turn), and
// the loader as a whole refuses without reading past the data.
TEST_F(PngDecodeTest, DamagedFilesAreRefused) {
  const PngBytes rows = {0, 1, 2, 3, 0, 4, 5, 6};  // 3 x 2 grey
  const PngBytes good = BuildPng(3, 2, 8, 0, rows);
  PngBytes badLength = good;
  // The sum is the signature (8), the IHDR length and type (8), its data (13) and its checksum
  // (4), so 33 is where the IDAT length begins. Its fourth byte is the lowest, which makes the
  // length 240 in a file much shorter than that.
  badLength[8 + 8 + 13 + 4 + 3] = 0xF0;  // IDAT length far past the end
  PngBytes shortIdat = PngSignature();
  AppendPngChunk(&shortIdat, "IHDR", PngIhdrData(3, 2, 8, 0));
  const PngBytes z = ZlibCompress(rows);
  // Half of the zlib stream in a chunk that is itself well formed, so the fault shows only when
  // inflate runs out of input.
  AppendPngChunk(&shortIdat, "IDAT", PngBytes(z.begin(), z.begin() + z.size() / 2));
  AppendPngChunk(&shortIdat, "IEND", {});
  PngBytes shortIhdr = PngSignature();
  // Five bytes of header where PNG requires thirteen.
  AppendPngChunk(&shortIhdr, "IHDR", {0, 0, 0, 3, 0});
  AppendPngChunk(&shortIhdr, "IDAT", z);
  AppendPngChunk(&shortIhdr, "IEND", {});
  PngBytes noIend = good;
  // An IEND chunk has no data, so it is 12 bytes: length, type and checksum.
  noIend.resize(noIend.size() - 12);
  // A 3 x 2 grey image needs 2 * (1 + 3) = 8 raw bytes, so the case with 12 has too many and the
  // one with 5 too few. `libpngTakesIt` marks the file that the loader still opens after the own
  // decoder has refused it.
  struct Case {
    const char* what;
    PngBytes png;
    bool libpngTakesIt = false;
  } cases[] = {
      {"chunk length past the end", badLength},
      {"short IDAT", shortIdat},
      {"1000-byte PLTE", BuildPng(3, 2, 8, 3, rows, {{"PLTE", PngBytes(1000, 7)}})},
      {"short IHDR", shortIhdr},
      {"filter type 7", BuildPng(3, 2, 8, 0, {0, 1, 2, 3, 7, 4, 5, 6})},
      {"filter type 9 at depth 2", BuildPng(4, 1, 2, 0, {9, 0x1B})},
      {"more data than rows", BuildPng(3, 2, 8, 0, PngBytes(12, 0)), true},
      {"fewer data than rows", BuildPng(3, 2, 8, 0, PngBytes(5, 0))},
      {"palette without PLTE", BuildPng(3, 2, 8, 3, rows)},
      {"colour type 5", BuildPng(3, 2, 8, 5, rows)},
      {"no IEND", noIend},
      {"huge size from a tiny file", BuildPng(60000, 60000, 8, 6, rows)},
  };
  BASEIMAGE image;
  // The undamaged file must decode first; otherwise the refusals below could come from the base
  // file and not from the damage.
  ASSERT_EQ(DecodeWith(LoadPngImage, good, &image), 0);
  FreeBaseImage(&image);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecodeWith(LoadPngImage, c.png, &image), -1);
    // A refusal has to leave no pixel block behind, since a caller that got -1 has no reason to
    // free anything.
    EXPECT_EQ(image.pixels, nullptr);
    const int loaded =
        LoadImageAsBaseImageOrDIB(nullptr, c.png.data(), c.png.size(), 1, 0, 0, 0, &image, nullptr, nullptr);
    // The loader's answer follows libpng here: surplus image data is accepted, and the other cases
    // fail in both decoders.
    EXPECT_EQ(loaded, c.libpngTakesIt ? 0 : -1);
    if (loaded == 0) FreeBaseImage(&image);
  }
}

// The largest tracked request made while the cap is on, and their count.
size_t g_LargestRequest = 0, g_Requests = 0;
// Called for each tracked request while it is installed. It answers true up to 256 << 20 =
// 268,435,456 bytes and false above that.
bool RecordRequest(size_t size) {
  g_LargestRequest = size > g_LargestRequest ? size : g_LargestRequest;
  ++g_Requests;
  return size <= (size_t{256} << 20);
}

// 353 bytes: a header, then a tEXt chunk that claims 7,000,000 bytes and is
// cut after 320 (the file kept as a fuzzing regression input,
// tests/fuzz/corpus/ImageDecode/text-chunk-claims-7mb-353-bytes.png).
PngBytes ChunkClaimingMegabytes() {
  PngBytes png = PngSignature();
  AppendPngChunk(&png, "IHDR", PngIhdrData(16, 16, 8, 6));
  // The length is stored with the highest byte first: 0x006ACFC0 is 7,000,000.
  for (const uint8_t b : {0x00, 0x6A, 0xCF, 0xC0}) png.push_back(b);  // 7000000
  for (const char c : std::string("tEXtComment")) png.push_back(static_cast<uint8_t>(c));
  // A zero byte ends the keyword of a tEXt chunk, and the text comes after it.
  png.push_back(0);
  // The signature and IHDR take 33 bytes and the start of this chunk 16, so 304 letters fill the
  // file up to 353. No checksum and no IEND follow.
  png.resize(353, 'A');
  return png;
}

// libpng's own requests go through the tracked memory, where the test's cap
// sees them; a chunk that claims more than the file can describe is refused
// before libpng allocates it.
TEST_F(PngDecodeTest, LibpngAsksTheTrackedMemoryAndNeverMoreThanTheFileCanDescribe) {
  const PngBytes claim = ChunkClaimingMegabytes();
  ASSERT_EQ(claim.size(), 353u);
  // ImageMagick is required here, so without it this test fails, where the colour type test above
  // is skipped.
  ASSERT_TRUE(HaveImageMagick());
  const std::string interlaced = dir.Path("interlaced.png");
  ASSERT_TRUE(ImageMagickConvert("-size 40x30 plasma:fractal -interlace PNG", interlaced));
  const PngBytes valid = ReadPngFile(interlaced);
  struct Case {
    const char* what;
    PngBytes png;
    int result;
  } cases[] = {{"a chunk claiming 7 MB", claim, -1}, {"a valid interlaced file", valid, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both figures start again for each case, so the limits below are checked for that file alone.
    g_LargestRequest = g_Requests = 0;
    // The hook is on only while the decoder runs. It is global, so leaving it installed would
    // count the requests of later cases and tests as well.
    SetTrackedMemoryRequestHook(RecordRequest);
    BASEIMAGE image;
    const int result = DecodeWith(LoadPngImageByLibpng, c.png, &image);
    SetTrackedMemoryRequestHook(nullptr);
    EXPECT_EQ(result, c.result);
    if (result == 0) FreeBaseImage(&image);
    EXPECT_GT(g_Requests, 2u);  // libpng's structures, not only the pixels
    // The limit grows with the file, since deflate can expand its input only so far, but never
    // goes below 64 KiB, which leaves room for libpng's fixed structures. For the 353-byte file a
    // request for the claimed 7,000,000 bytes must not appear.
    EXPECT_LE(g_LargestRequest, std::max<size_t>(c.png.size() * IMAGE_INFLATE_RATIO_MAX, 64u << 10));
  }
}

TEST_F(PngDecodeTest, PngInsideADataArchiveLoadsByItsPath) {
  const PngBytes png = BuildPng(2, 1, 8, 2, {0, 1, 2, 3, 4, 5, 6});
  // The archive settings are global to the file layer, so they have to be made before the load,
  // and the TerminateFileSystem at the end closes what the load opened.
  SetUseArchiveFlag(1);
  SetArchiveFileExtension("zark");
  SetArchiveKeyText("");
  // Only Data.zark is written to disk. The path used below goes through a folder Data that does
  // not exist, so the file layer has to find Picture/a.png inside the archive of that name.
  ASSERT_TRUE(WriteBytesToFile(dir.Path("Data.zark"), BuildArchive({{"Picture/a.png", png, false}}, {})));
  const std::string path = dir.Path("Data/Picture/a.png");
  const std::u16string wide(path.begin(), path.end());
  BASEIMAGE image = {};
  ASSERT_EQ(LoadImageAsBaseImageOrDIB(wide.c_str(), nullptr, 0, 0, 0, 0, 0, &image, nullptr, nullptr), 0);
  // The file has no alpha, so the top byte reads as 0.
  EXPECT_EQ(PixelARGB(&image, 0, 0), 0x00010203u);
  EXPECT_EQ(PixelARGB(&image, 1, 0), 0x00040506u);
  FreeBaseImage(&image);
  TerminateFileSystem();
}

// A packed member is held once: the image is decoded from the bytes the
// file layer unpacked, not from a second copy of them.
TEST_F(PngDecodeTest, APackedMemberIsDecodedWhereItWasUnpacked) {
  PngBytes png = PngSignature();
  AppendPngChunk(&png, "IHDR", PngIhdrData(2, 1, 8, 2));
  // Four megabytes of zeros make the unpacked file large while the image stays at two pixels.
  // Memory use during the load is then almost entirely copies of the file.
  AppendPngChunk(&png, "prVt", PngBytes(4 << 20, 0));  // a private chunk a decoder skips
  AppendPngChunk(&png, "IDAT", ZlibCompress({0, 1, 2, 3, 4, 5, 6}));
  AppendPngChunk(&png, "IEND", {});
  SetUseArchiveFlag(1);
  SetArchiveFileExtension("zark");
  SetArchiveKeyText("");
  ArchiveWriterOptions packed;
  // The member must really be stored compressed, or nothing would be unpacked and the peak would
  // prove nothing.
  packed.ForceCompress = true;
  ASSERT_TRUE(WriteBytesToFile(dir.Path("Data.zark"), BuildArchive({{"Picture/a.png", png, false}}, packed)));
  const std::string path = dir.Path("Data/Picture/a.png");
  const std::u16string wide(path.begin(), path.end());
  BASEIMAGE image = {};
  {
    TrackedPeak peak;
    ASSERT_EQ(LoadImageAsBaseImageOrDIB(wide.c_str(), nullptr, 0, 0, 0, 0, 0, &image, nullptr, nullptr), 0);
    // The unpacked file is a little over 4 MiB and the limit one and a half times that, about 6
    // MiB. One copy fits, while a second one would bring the total above 8 MiB.
    EXPECT_LT(peak.Bytes(), static_cast<LONGLONG>(png.size()) * 3 / 2);
  }
  EXPECT_EQ(PixelARGB(&image, 1, 0), 0x00040506u);
  FreeBaseImage(&image);
  TerminateFileSystem();
}

}  // namespace

namespace {

// The raw rows (filter byte 0, samples 0) of an 8-bit image with `channels`
// samples a pixel, in Adam7's seven passes when interlaced.
PngBytes ZeroRawRows(uint32_t width, uint32_t height, int channels, bool interlaced) {
  // The first column and row of a pass, then the steps between its columns and rows.
  struct Pass {
    uint32_t x, y, dx, dy;
  };
  const Pass whole[] = {{0, 0, 1, 1}};
  const Pass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  size_t bytes = 0;
  for (const Pass& p : interlaced ? std::vector<Pass>(std::begin(adam7), std::end(adam7))
                                  : std::vector<Pass>(std::begin(whole), std::end(whole))) {
    // Rounds up: at width 13 the second pass starts at column 4 in steps of 8, giving (13 - 4 + 7)
    // / 8 = 2 columns, 4 and 12. The test before it keeps the unsigned subtraction from wrapping
    // when the image is too narrow for the pass.
    const size_t columns = width > p.x ? (width - p.x + p.dx - 1) / p.dx : 0;
    const size_t rows = height > p.y ? (height - p.y + p.dy - 1) / p.dy : 0;
    // Each row carries one filter byte, but a pass without columns has no rows in the stream and
    // must add none. A 1 x 1 grey image therefore needs 2 bytes, all from the first pass.
    if (columns > 0) bytes += rows * (1 + columns * channels);
  }
  return PngBytes(bytes, 0);
}

// An 8-bit file of grey with a key (colour type 0) or of colour (2): its
// IDAT holds `idat` when given, else the zero rows it states, compressed.
PngBytes SizedPng(uint32_t width, uint32_t height, int colorType, int interlace, const PngBytes* idat = nullptr) {
  PngBytes png = PngSignature();
  AppendPngChunk(&png, "IHDR", PngIhdrData(width, height, 8, colorType, interlace));
  // The key is sample 5 and the rows hold only zeros, so no pixel turns transparent. The chunk is
  // there so that the file has a key which the decoder must provide for.
  if (colorType == 0) AppendPngChunk(&png, "tRNS", {0, 5});
  AppendPngChunk(&png, "IDAT",
                 idat ? *idat : ZlibCompress(ZeroRawRows(width, height, colorType == 2 ? 3 : 1, interlace != 0)));
  AppendPngChunk(&png, "IEND", {});
  return png;
}

}  // namespace

// An image is measured by the 32-bit image a graph is made of before it is
// decoded: one past the limit is refused with almost nothing allocated; one
// within it is decoded with at most one full-size copy beside the result.
TEST_F(PngDecodeTest, ImagesAreBoundedByTheirFinalSizeBeforeDecoding) {
  struct Case {
    const char* what;
    PngBytes png;
    LONGLONG finalBytes;  // 0: refused
  };
  // The sides are stated over 1.1 MB of data that is no image: what a
  // decoder allocates for them is allocated before the data is read.
  const PngBytes junk(1100000, 0x5A);
  // At 4 bytes a pixel the first file would need 4 GiB. The second comes to 16384 * 16385 * 4 =
  // 1,073,807,360 bytes, one row of 65,536 above 1 GiB.
  const Case cases[] = {
      {"grey interlaced with a key, 32768 square", SizedPng(32768, 32768, 0, 1, &junk), 0},
      {"colour, one row past 1 GiB", SizedPng(16384, 16385, 2, 0, &junk), 0},
      {"grey interlaced with a key", SizedPng(1024, 768, 0, 1), 1024 * 768 * 4},
      {"colour interlaced", SizedPng(1024, 768, 2, 1), 1024 * 768 * 4},
      {"colour", SizedPng(1024, 768, 2, 0), 1024 * 768 * 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PngBytes& png = c.png;
    // A new peak for each case, started after the file itself has been built, so that only the
    // loader's memory is measured.
    TrackedPeak peak;
    BASEIMAGE image{};
    const int result = LoadImageAsBaseImageOrDIB(nullptr, png.data(), png.size(), 1, 0, 0, 0, &image, nullptr, nullptr);
    if (c.finalBytes == 0) {
      EXPECT_EQ(result, -1);
      // The file alone is 1,100,000 bytes and the limit 1,048,576, so even one tracked copy of the
      // input would fail this.
      EXPECT_LT(peak.Bytes(), 1 << 20);
      continue;
    }
    ASSERT_EQ(result, 0);
    // The size is worked out at 4 bytes a pixel whatever format the result has, the same measure
    // as the limit.
    EXPECT_EQ(static_cast<LONGLONG>(image.width) * image.height * 4, c.finalBytes);
    // For 1024 x 768 this allows 2 * 3,145,728 + 1,048,576 = 7,340,032 bytes, with the last
    // megabyte left for the decoder's working memory.
    EXPECT_LE(peak.Bytes(), 2 * c.finalBytes + (1 << 20));
    FreeBaseImage(&image);
  }
}
