// Runs the image-decoding fuzz target over PNG files of every colour type
// and depth whose chunks are damaged one at a time: data bytes changed and
// lengths cut, with the CRCs made right again so that libpng reads on.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/fixtures/PngFixtures.h"

extern "C" int FuzzImageDecodeInput(const uint8_t* data, size_t size);

namespace {

struct Chunk {
  std::string type;
  PngBytes data;
};

std::vector<Chunk> SplitChunks(const PngBytes& png) {
  std::vector<Chunk> chunks;
  for (size_t p = 8; p + 12 <= png.size();) {
    const uint32_t length = (uint32_t{png[p]} << 24) | (png[p + 1] << 16) | (png[p + 2] << 8) | png[p + 3];
    if (length > png.size() - p - 12) break;
    chunks.push_back({std::string(png.begin() + p + 4, png.begin() + p + 8),
                      PngBytes(png.begin() + p + 8, png.begin() + p + 8 + length)});
    p += 12 + length;
  }
  return chunks;
}

PngBytes JoinChunks(const std::vector<Chunk>& chunks) {
  PngBytes png = PngSignature();
  for (const Chunk& c : chunks) AppendPngChunk(&png, c.type.c_str(), c.data);
  return png;
}

uint32_t Next(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// Raw rows of a width x height image with bpp bytes per pixel (at least
// one), every filter type in turn.
PngBytes Rows(int width, int height, int bitsPerPixel, uint32_t seed) {
  PngBytes raw;
  const int rowBytes = (width * bitsPerPixel + 7) / 8;
  for (int y = 0; y < height; ++y) {
    raw.push_back(static_cast<uint8_t>(y % 5));
    for (int i = 0; i < rowBytes; ++i) raw.push_back(static_cast<uint8_t>(Next(seed)));
  }
  return raw;
}

std::vector<PngBytes> Seeds() {
  struct Kind {
    int depth, colorType, channels;
  } kinds[] = {{1, 0, 1}, {2, 0, 1}, {4, 0, 1}, {8, 0, 1},  {16, 0, 1}, {8, 2, 3}, {16, 2, 3},
               {4, 3, 1}, {8, 3, 1}, {8, 4, 2}, {16, 4, 2}, {8, 6, 4},  {16, 6, 4}};
  std::vector<PngBytes> seeds;
  uint32_t seed = 99;
  for (const Kind& k : kinds) {
    std::vector<std::pair<std::string, PngBytes>> extra;
    if (k.colorType == 3) extra.push_back({"PLTE", Rows(16, 1, 24, seed++)});
    if (k.colorType != 4 && k.colorType != 6) extra.push_back({"tRNS", {0, 1, 0, 2, 0, 3}});
    seeds.push_back(BuildPng(7, 5, k.depth, k.colorType, Rows(7, 5, k.depth * k.channels, seed++), extra));
  }
  return seeds;
}

TEST(ImageDecodeFuzz, DecodersSurviveDamagedChunks) {
  uint32_t state = 12345;
  for (const PngBytes& seed : Seeds()) {
    FuzzImageDecodeInput(seed.data(), seed.size());
    const std::vector<Chunk> chunks = SplitChunks(seed);
    for (int round = 0; round < 1000; ++round) {
      std::vector<Chunk> damaged = chunks;
      Chunk& c = damaged[Next(state) % damaged.size()];
      switch (Next(state) % 5) {
        case 0:  // a byte of the data changed
          if (!c.data.empty()) c.data[Next(state) % c.data.size()] ^= static_cast<uint8_t>(1 + Next(state) % 255);
          break;
        case 1:  // data cut short
          c.data.resize(c.data.empty() ? 0 : Next(state) % c.data.size());
          break;
        case 2:  // data grown
          c.data.resize(c.data.size() + 1 + Next(state) % 40, static_cast<uint8_t>(Next(state)));
          break;
        case 3:  // the chunk doubled
          damaged.insert(damaged.begin() + (Next(state) % damaged.size()), c);
          break;
        default: {  // IHDR fields set to extremes, or the rows read as interlaced
          static const uint8_t values[] = {0xFF, 0, 1};
          if (damaged[0].data.size() >= 13) damaged[0].data[Next(state) % 13] = values[Next(state) % 3];
          break;
        }
      }
      const PngBytes input = JoinChunks(damaged);
      FuzzImageDecodeInput(input.data(), input.size());
      // The whole file cut at a random place, without fixing anything.
      const size_t cut = Next(state) % input.size();
      FuzzImageDecodeInput(input.data(), cut);
    }
  }
}

}  // namespace
