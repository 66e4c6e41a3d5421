// Runs the font-data fuzz target over images from the test writer with
// truncations, bit flips and overwritten bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/fixtures/FontDataWriter.h"

// Feeds the target one intact image for each mix of format, version and packing, then damaged
// copies of it. Only the intact image's result is checked; a damaged one passes by not crashing.
extern "C" int FuzzFontDataInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Next(uint32_t& state) {
  // Unsigned wrap-around is intended. The low bits of such a generator repeat quickly, so the
  // result drops eight of them.
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

FontDataSpec Seed(int format, int version, bool packed) {
  FontDataSpec layout;
  layout.version = version, layout.format = format, layout.maxWidth = 12, layout.height = 14;
  const int bits = format == 0 ? 1 : format == 1 ? 4 : 8;
  for (uint32_t code : {uint32_t('A'), uint32_t('B'), uint32_t(0x3042), uint32_t(0x20B9F)}) {
    FontDataGlyphSpec g;
    g.code = code, g.width = 9, g.height = 11, g.advance = 10, g.xOffset = -1, g.topOffset = 2;
    // Row bytes rounded up: 9 pixels take 2 bytes at 1 bit, 5 at 4 bits and 9 at 8 bits.
    g.pitch = (9u * bits + 7) / 8;
    g.bitmap.assign(size_t(g.pitch) * g.height, uint8_t(0xA5 ^ code));
    g.packed = packed;
    layout.glyphs.push_back(g);
  }
  // The second pair names 'C', which has no glyph.
  layout.kerning = {{'A', 'B', -2}, {'B', 'C', 1}};
  return layout;
}

}  // namespace

TEST(FontDataFuzz, MutatedImagesAreRefusedOrDrawnSafely) {
  // A fixed start makes every run try the same mutations.
  uint32_t state = 11;
  for (int format = 0; format < 3; ++format)
    for (int version = 0; version < 2; ++version)
      for (bool packed : {false, true}) {
        const Bytes seed = WriteFontData(Seed(format, version, packed));
        ASSERT_EQ(FuzzFontDataInput(seed.data(), seed.size()), 0);
        // At most 48 cuts, beginning with an empty image.
        for (size_t cut = 0; cut < seed.size(); cut += 1 + seed.size() / 48) FuzzFontDataInput(seed.data(), cut);
        for (int i = 0; i < 150; ++i) {
          Bytes m = seed;
          for (int e = 0, edits = 1 + int(Next(state) % 4); e < edits; ++e) {
            const size_t at = Next(state) % m.size();
            switch (Next(state) % 3) {
              case 0: m[at] ^= uint8_t(1u << (Next(state) % 8)); break;
              case 1: m[at] = 0xFF; break;
              default: m[at] = uint8_t(Next(state)); break;
            }
          }
          FuzzFontDataInput(m.data(), m.size());
        }
      }
}
