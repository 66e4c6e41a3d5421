// Fuzz target: the reader of common-event import files.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/data/GameDataLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  std::vector<CommonEvent> events;
  ParseCommonEventImport(bytes, events);
  return 0;
}
