// Fuzz target: the basic-settings reader, over a whole "Game.dat".
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/data/GameDataLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  GameSettings settings;
  ParseGameSettings(bytes, settings, "key");
  return 0;
}
