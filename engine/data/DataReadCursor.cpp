/*
 * Decodes fields from a buffer it does not own. Number reads go through ReadBytes, which checks
 * the room before it copies and advances; ReadText moves Position itself once ReadCount has
 * checked the length.
 */
#include "engine/data/DataReadCursor.h"

#include <cstring>

#include "engine/base/TextUtil.h"

bool DataReadCursor::Fail() {
  Failed = true;
  return false;
}

bool DataReadCursor::ReadBytes(void* out, size_t count) {
  if (Failed || count > Remaining()) return Fail();
  // An empty buffer may have a null Data, which memcpy must not get even for zero bytes.
  if (count) std::memcpy(out, Data + Position, count);
  Position += count;
  return true;
}

bool DataReadCursor::ReadByte(uint8_t& value) { return ReadBytes(&value, 1); }

bool DataReadCursor::ReadInt8(int8_t& value) {
  uint8_t byte = 0;
  if (!ReadByte(byte)) return false;
  value = static_cast<int8_t>(byte);
  return true;
}

bool DataReadCursor::ReadInt16(int16_t& value) {
  uint8_t bytes[2];
  if (!ReadBytes(bytes, 2)) return false;
  value = static_cast<int16_t>(bytes[0] | (bytes[1] << 8));
  return true;
}

bool DataReadCursor::ReadInt32(int32_t& value) {
  uint8_t bytes[4];
  if (!ReadBytes(bytes, 4)) return false;
  value = static_cast<int32_t>(uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
                               (uint32_t{bytes[3]} << 24));
  return true;
}

bool DataReadCursor::ReadText(std::string& text) {
  int32_t length = 0;
  if (!ReadCount(length, 1)) return false;
  // "ab" is stored with length 3. The zero required in the last byte keeps strlen inside the
  // buffer; an earlier zero cuts the text short, but Position still skips the full length.
  if (length < 1 || Data[Position + length - 1] != 0) return Fail();
  const char* start = reinterpret_cast<const char*>(Data + Position);
  std::string_view bytes(start, std::strlen(start));
  text = Utf8 ? std::string(bytes) : std::string(CodePageToUtf8(bytes, Locale));
  Position += static_cast<size_t>(length);
  return true;
}

bool DataReadCursor::ReadCount(int32_t& count, size_t minElementSize) {
  if (!ReadInt32(count)) return false;
  if (count < 0) return Fail();
  // The 64-bit product keeps a huge count from wrapping round to a small size.
  if (static_cast<uint64_t>(count) * minElementSize > Remaining()) return Fail();
  return true;
}
