// Fuzz target: a save file read into a snapshot by the default part readers.
// The header's body size and check value are made to fit the input first, so
// that mutated bodies reach the part readers instead of stopping at the check.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/SaveStream.h"
#include "engine/data/SaveSystem_Internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() >= SAVE_HEADER_SIZE) {
    const uint32_t body = static_cast<uint32_t>(bytes.size() - SAVE_HEADER_SIZE);
    const uint32_t check = SaveChecksum(bytes.data() + SAVE_HEADER_SIZE, body);
    for (int i = 0; i < 4; ++i) {
      bytes[8 + i] = static_cast<uint8_t>(body >> (8 * i));
      bytes[12 + i] = static_cast<uint8_t>(check >> (8 * i));
    }
  }
  SaveStream stream;
  stream.BeginRead(std::move(bytes));
  std::string gameName;
  if (CheckSaveHeader(stream, gameName) != SaveReadResult::Read) return 0;
  GameSnapshot snapshot;
  ReadSaveParts(stream, &snapshot);
  return 0;
}
