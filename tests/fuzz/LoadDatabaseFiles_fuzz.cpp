// Fuzz target: the database reader.  The input is a uint32 length, the project
// file of that length (cut to what is there) and the data file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/data/GameDataLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t length = size < 4 ? 0 : data[0] | (data[1] << 8) | (data[2] << 16) | (uint32_t{data[3]} << 24);
  size_t rest = size < 4 ? 0 : size - 4;
  size_t split = length < rest ? length : rest;
  const uint8_t* start = size < 4 ? data : data + 4;
  std::vector<uint8_t> project(start, start + split);
  std::vector<uint8_t> file(start + split, start + rest);
  Database db;
  ParseDatabase(project, file, db, "key");
  return 0;
}
