// Fuzz target: the map file reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/data/GameDataLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  MapData map;
  ParseMap(bytes, map, "key");
  return 0;
}
