// Fuzz target: the common-event file reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/data/GameDataLoader.h"

// Copies the input into a vector, parses it with a fixed key text and ignores the result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  std::vector<CommonEvent> events;
  ParseCommonEvents(bytes, events, "key");
  return 0;
}
