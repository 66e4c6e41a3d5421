// Runs the save-file fuzz target over saves built by the save system and
// mutated: truncations, bit flips and bytes set to extremes, with texts marked
// UTF-8 and in a code page.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/data/Database.h"
#include "engine/data/SaveSystem.h"

#define LLVMFuzzerTestOneInput FuzzSaveFileInput
#include "fuzz/SaveFile_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Next(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

Bytes SeedSave(bool utf8) {
  GameSnapshot snapshot;
  snapshot.mapState.bytes = {1, 2, 3};
  snapshot.pictures.bytes = Bytes(40, 0x7F);
  DatabaseTypeData type;
  type.FieldCodes = {DATABASE_NUMBER_FIELD, DATABASE_TEXT_FIELD};
  type.Entries = {{{5}, {"\x82\xA0"}, {}}, {{-1, 2, 3}, {"", "abc"}, {}}};
  snapshot.changeableDatabase.Types = {type, {}};
  Bytes bytes = BuildSaveFile(snapshot);
  if (!utf8) bytes[6] = 0;
  return bytes;
}

void RunMutations(const Bytes& seed, uint32_t state) {
  FuzzSaveFileInput(seed.data(), seed.size());
  for (size_t cut = 0; cut < seed.size(); ++cut) FuzzSaveFileInput(seed.data(), cut);
  for (int i = 0; i < 3000; ++i) {
    Bytes m = seed;
    const int edits = 1 + Next(state) % 4;
    for (int e = 0; e < edits; ++e) {
      const size_t at = Next(state) % m.size();
      switch (Next(state) % 4) {
        case 0: m[at] ^= static_cast<uint8_t>(1u << (Next(state) % 8)); break;
        case 1: m[at] = 0xFF; break;
        case 2: m[at] = 0x80; break;
        default: m[at] = static_cast<uint8_t>(Next(state)); break;
      }
    }
    FuzzSaveFileInput(m.data(), m.size());
  }
}

}  // namespace

TEST(SaveFileFuzz, MutatedSavesAreReadWithinTheirBytes) {
  RunMutations(SeedSave(true), 1);
  RunMutations(SeedSave(false), 2);
  const uint8_t nothing = 0;
  FuzzSaveFileInput(&nothing, 0);
}
