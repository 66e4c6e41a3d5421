// Runs each codec fuzz target over image files made by ImageMagick (and a
// few made by hand for layouts it does not write), mutated in their headers
// and bodies: bytes changed, fields set to extreme values, files cut short.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fixtures/ImageFixtures.h"

// Runs small hand-built images and files converted by ImageMagick through the decoder targets,
// first unchanged and then as random mutants. One generator state passes by reference through
// RunMutants and Mutate, so the order of the calls and their counts decide which mutants later
// seeds get. Results are ignored; a crash or a sanitizer report is the failure.
extern "C" int FuzzBmpDecodeInput(const uint8_t* data, size_t size);
extern "C" int FuzzJpegDecodeInput(const uint8_t* data, size_t size);
extern "C" int FuzzTgaDecodeInput(const uint8_t* data, size_t size);
extern "C" int FuzzDdsDecodeInput(const uint8_t* data, size_t size);
extern "C" int FuzzRawDecodeInput(const uint8_t* data, size_t size);
extern "C" int FuzzTiffDecodeInput(const uint8_t* data, size_t size);

namespace {

using Target = int (*)(const uint8_t*, size_t);
using Bytes = std::vector<uint8_t>;

// Xorshift generator. The state must start nonzero, because zero would stay zero for ever.
uint32_t Next(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

Bytes Mutate(const Bytes& seed, uint32_t& state) {
  Bytes m = seed;
  // Every branch below takes a remainder by the size, so an empty seed has to leave first.
  if (m.empty()) return m;
  const uint32_t kind = Next(state) % 4;
  const size_t headerSpan = m.size() < 160 ? m.size() : 160;
  if (kind == 0) {  // a few bytes changed, mostly in the header
    for (int i = 0; i < 3; ++i)
      m[Next(state) % (Next(state) % 2 ? headerSpan : m.size())] = static_cast<uint8_t>(Next(state));
  } else if (kind == 1 && m.size() >= 4) {  // a 32-bit field set to an extreme value
    static const uint32_t kValues[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x10000, 0xFFFF};
    // The size check keeps headerSpan at 4 or more, so the divisor is at least 1 and all four
    // bytes fit. With a span of 160 the last start is 156, which writes 156 to 159. A seed too
    // short for this falls through to the overwriting branch.
    const size_t at = Next(state) % (headerSpan - 3);
    const uint32_t v = kValues[Next(state) % 7];
    for (int i = 0; i < 4; ++i) m[at + i] = static_cast<uint8_t>(v >> (8 * i));
  } else if (kind == 2) {  // cut short
    // The new size is 0 to size - 1, so the result is always shorter than the seed.
    m.resize(Next(state) % m.size());
  } else {  // a run of bytes overwritten in the body
    const size_t at = Next(state) % m.size();
    for (size_t i = at; i < m.size() && i < at + 16; ++i) m[i] = static_cast<uint8_t>(Next(state));
  }
  return m;
}

// Appends the value in little-endian order: 40 becomes 28 00 00 00.
void Put32(Bytes* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Hand-made seeds: an RLE4 BMP, 8- and 16-bit BGRA files and a DBIM file.
Bytes Rle4Bmp() {
  // The pixel offset 118 is the 14-byte file header, the 40-byte info header and 16 palette
  // entries of 4 bytes. It must change if any of these do.
  Bytes b = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 118, 0, 0, 0};
  // The header size, then 9 by 3 pixels. 0x00040001 holds two 16-bit fields, 1 plane and 4 bits
  // per pixel; compression 2 is RLE4. The four zeros that follow complete the 40 bytes.
  Put32(&b, 40), Put32(&b, 9), Put32(&b, 3), Put32(&b, 0x00040001), Put32(&b, 2), Put32(&b, 12);
  for (int i = 0; i < 4; ++i) Put32(&b, 0);
  for (int i = 0; i < 16; ++i) Put32(&b, static_cast<uint32_t>(i * 0x101010));
  // A run of five pixels alternating 1 and 2, three literal pixels 3, 4, 5, and an end of line, so
  // the first row leaves its ninth pixel unset. Then a move by two columns and one row, a run of
  // four alternating A and B, and the end of the bitmap.
  const uint8_t rle[] = {5, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 2, 2, 1, 4, 0xAB, 0, 1};
  b.insert(b.end(), rle, rle + sizeof(rle));
  return b;
}

Bytes Bgra(uint32_t bits) {
  Bytes b = {'B', 'G', 'R', 'A'};
  Put32(&b, bits), Put32(&b, 3), Put32(&b, 2);
  // Six pixels of four channels take 4 bytes each at 8 bits per channel and 8 at 16, so 24 or 48
  // bytes follow.
  for (int i = 0; i < 6 * (bits == 0x10101010 ? 8 : 4); ++i) b.push_back(static_cast<uint8_t>(i * 13));
  return b;
}

Bytes Dbim() {
  Bytes b = {'D', 'B', 'I', 'M'};
  // 72 is where the body starts: 4 bytes of tag, 32 of these fields and 36 of format. 80 is the
  // number of body bytes appended below.
  Put32(&b, 4), Put32(&b, 4), Put32(&b, 16), Put32(&b, 2), Put32(&b, 0), Put32(&b, 72), Put32(&b, 80), Put32(&b, 0);
  // The entries not listed are zero, which fills the block to 36 bytes.
  const uint8_t format[36] = {0, 0, 0, 0, 4, 32, 0, 0, 8, 8, 8, 8, 16, 8, 0, 24};
  b.insert(b.end(), format, format + 36);
  for (int i = 0; i < 80; ++i) b.push_back(static_cast<uint8_t>(i));
  return b;
}

// The extension in name tells ImageMagick which format to write.
struct MagickSeed {
  Target target;
  const char* name;
  const char* arguments;
};

// IMAGE_FUZZ_SCALE multiplies the mutant counts for longer runs.
int Scale() {
  const char* scale = std::getenv("IMAGE_FUZZ_SCALE");
  // Text that is not a number, zero and negative values all count as 1; a value of 10 turns 400
  // mutants into 4000.
  return scale && std::atoi(scale) > 0 ? std::atoi(scale) : 1;
}

void RunMutants(Target target, const Bytes& seed, uint32_t& state, int count) {
  count *= Scale();
  target(seed.data(), seed.size());
  for (int i = 0; i < count; ++i) {
    // Each mutant starts from the intact seed, so damage does not pile up.
    const Bytes m = Mutate(seed, state);
    target(m.data(), m.size());
  }
}

TEST(ImageCodecsFuzz, DecodersSurviveMutatedFiles) {
  uint32_t state = 2024;
  RunMutants(FuzzBmpDecodeInput, Rle4Bmp(), state, 400);
  RunMutants(FuzzRawDecodeInput, Bgra(0x08080808), state, 300);
  RunMutants(FuzzRawDecodeInput, Bgra(0x10101010), state, 300);
  RunMutants(FuzzRawDecodeInput, Dbim(), state, 400);
  // The hand-made seeds have already run by now, so they are covered even where ImageMagick is
  // absent.
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  PngTempDir dir("vrcodecfuzz");
  const std::string base = dir.Path("base.png");
  // The fixed -seed makes the random plasma picture repeatable. A width of 17 and a height of 9
  // leave partial 4x4 blocks for the DXT seeds.
  ASSERT_TRUE(ImageMagickConvert("-seed 8 -size 17x9 plasma:fractal -depth 8", base));
  const MagickSeed seeds[] = {
      {FuzzBmpDecodeInput, "a.bmp", "-colors 16 -type Palette -define bmp:format=bmp3"},
      {FuzzBmpDecodeInput, "b.bmp", "-colors 50 -type Palette -compress RLE -define bmp:format=bmp3"},
      {FuzzBmpDecodeInput, "c.bmp", "-type Bilevel -define bmp:format=bmp3"},
      {FuzzBmpDecodeInput, "d.bmp", "-define bmp:subtype=RGB565"},
      {FuzzBmpDecodeInput, "e.bmp", "-define bmp:subtype=ARGB4444"},
      {FuzzBmpDecodeInput, "f.bmp", "-alpha set"},
      {FuzzTgaDecodeInput, "a.tga", "-compress RLE"},
      {FuzzTgaDecodeInput, "b.tga", "-colors 20 -type Palette -compress RLE"},
      {FuzzTgaDecodeInput, "c.tga", "-colors 20 -type Palette"},
      {FuzzTgaDecodeInput, "d.tga", "-alpha set"},
      {FuzzDdsDecodeInput, "a.dds", "-define dds:compression=dxt1 -define dds:mipmaps=3"},
      {FuzzDdsDecodeInput, "b.dds", "-define dds:compression=none -define dds:mipmaps=3"},
      {FuzzDdsDecodeInput, "c.dds", "-alpha set -define dds:compression=dxt5"},
      {FuzzJpegDecodeInput, "a.jpg", "-quality 80"},
      {FuzzJpegDecodeInput, "b.jpg", "-colorspace Gray -interlace JPEG"},
      {FuzzJpegDecodeInput, "c.jpg", "-colorspace CMYK"},
      {FuzzTiffDecodeInput, "a.tif", "-compress LZW -define tiff:rows-per-strip=3"},
      {FuzzTiffDecodeInput, "b.tif", "-alpha set -define tiff:endian=msb"},
  };
  for (const MagickSeed& s : seeds) {
    const std::string path = dir.Path(s.name);
    ASSERT_TRUE(ImageMagickConvert("'" + base + "' " + s.arguments, path)) << s.name;
    RunMutants(s.target, ReadImageFile(path), state, 250);
  }
}

}  // namespace
