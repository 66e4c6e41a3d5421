// The one buffer and read position over which the data-file loaders read
// their fields: little-endian numbers and texts (int32 length counting the
// terminating zero, then the bytes).  A read that does not fit in the bytes
// left fails, reads nothing and marks the cursor failed for good.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct DataReadCursor {
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  size_t Position = 0;
  bool Failed = false;
  // Texts are UTF-8; otherwise they are in the code page of Locale and are
  // converted to UTF-8 as they are read.
  bool Utf8 = true;
  std::string Locale;

  DataReadCursor() = default;
  DataReadCursor(const uint8_t* data, size_t size) : Data(data), Size(size) {}
  explicit DataReadCursor(const std::vector<uint8_t>& bytes) : Data(bytes.data()), Size(bytes.size()) {}

  size_t Remaining() const { return Size - Position; }
  bool AtEnd() const { return !Failed && Position == Size; }
  bool ReadBytes(void* out, size_t count);
  bool ReadByte(uint8_t& value);
  bool ReadInt8(int8_t& value);
  bool ReadInt16(int16_t& value);
  bool ReadInt32(int32_t& value);
  bool ReadText(std::string& text);
  // A count of elements that take at least minElementSize bytes each: fails
  // when negative or when that many cannot fit in the bytes left.
  bool ReadCount(int32_t& count, size_t minElementSize);
  bool Fail();
};
