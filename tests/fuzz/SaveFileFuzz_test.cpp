// Runs the save-file fuzz target over saves built by the save system and
// mutated, with texts marked UTF-8 and in a code page.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/data/Database.h"
#include "engine/data/SaveSystem.h"

#define LLVMFuzzerTestOneInput FuzzSaveFileInput
#include "tests/fuzz/SaveFile_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

using Bytes = std::vector<uint8_t>;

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

// Every cut of the seed, every single bit flipped, every byte set to the
// extremes of a count's bytes.
void RunMutations(const Bytes& seed) {
  for (size_t cut = 0; cut <= seed.size(); ++cut) FuzzSaveFileInput(seed.data(), cut);
  for (size_t at = 0; at < seed.size(); ++at) {
    Bytes mutated = seed;
    for (int bit = 0; bit < 8; ++bit) {
      mutated[at] = static_cast<uint8_t>(seed[at] ^ (1u << bit));
      FuzzSaveFileInput(mutated.data(), mutated.size());
    }
    for (uint8_t value : {0x00, 0x7F, 0x80, 0xFF}) {
      mutated[at] = value;
      FuzzSaveFileInput(mutated.data(), mutated.size());
    }
  }
}

}  // namespace

TEST(SaveFileFuzz, MutatedSavesAreReadWithinTheirBytes) {
  RunMutations(SeedSave(true));
  RunMutations(SeedSave(false));
}
