#include "engine/data/SaveStream.h"

#include <cstring>
#include <utility>

#include "engine/base/TextUtil.h"
#include "engine/data/GameSettings.h"

namespace {

// Little-endian bytes of an unsigned value of `width` bytes.
void StoreLittleEndian(uint8_t* out, uint64_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t LoadLittleEndian(const uint8_t* in, size_t width) {
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= uint64_t{in[i]} << (8 * i);
  return value;
}

// Writes `width` bytes of value at the position (only advancing it when measuring).
void WriteNumber(SaveStream& stream, uint64_t value, size_t width) {
  uint8_t bytes[8];
  StoreLittleEndian(bytes, value, width);
  stream.WriteBytes(bytes, width);
}

bool ReadNumber(SaveStream& stream, uint64_t& value, size_t width) {
  uint8_t bytes[8];
  if (!stream.ReadBytes(bytes, width)) return false;
  value = LoadLittleEndian(bytes, width);
  return true;
}

template <typename T>
bool ReadTyped(SaveStream& stream, T& value) {
  uint64_t raw = 0;
  if (!ReadNumber(stream, raw, sizeof(T))) return false;
  value = static_cast<T>(raw);
  return true;
}

// The stored bytes of a text of `length` bytes, cut at the first zero byte.
bool ReadTextBytes(SaveStream& stream, size_t length, std::string& text) {
  if (!stream.Fits(length)) return false;
  if (length == 0) {
    text.clear();
    return true;
  }
  const char* start = reinterpret_cast<const char*>(stream.buffer.data() + stream.position);
  text.assign(start, strnlen(start, length));
  stream.position += length;
  return true;
}

}  // namespace

void SaveStream::BeginMeasure() {
  buffer.clear();
  position = 0;
  size = 0;
  measuring = true;
  overrun = false;
}

void SaveStream::BeginWrite(size_t bytes) {
  buffer.assign(bytes, 0);
  position = 0;
  size = bytes;
  measuring = false;
  overrun = false;
}

void SaveStream::BeginRead(std::vector<uint8_t> bytes) {
  buffer = std::move(bytes);
  position = 0;
  size = buffer.size();
  measuring = false;
  overrun = false;
}

size_t SaveStream::Remaining() const { return position < size ? size - position : 0; }

bool SaveStream::Fits(size_t bytes) {
  if (bytes <= Remaining()) return true;
  overrun = true;
  return false;
}

void SaveStream::WriteBytes(const void* data, size_t bytes) {
  lastItemSize = static_cast<int32_t>(bytes);
  if (measuring) {
    position += bytes;
    return;
  }
  if (!Fits(bytes)) return;
  if (bytes != 0) std::memcpy(buffer.data() + position, data, bytes);
  position += bytes;
}

void SaveStream::WriteInt8(int8_t value) { WriteNumber(*this, static_cast<uint8_t>(value), 1); }
void SaveStream::WriteUInt8(uint8_t value) { WriteNumber(*this, value, 1); }
void SaveStream::WriteInt16(int16_t value) { WriteNumber(*this, static_cast<uint16_t>(value), 2); }
void SaveStream::WriteUInt16(uint16_t value) { WriteNumber(*this, value, 2); }
void SaveStream::WriteInt32(int32_t value) { WriteNumber(*this, static_cast<uint32_t>(value), 4); }
void SaveStream::WriteUInt32(uint32_t value) { WriteNumber(*this, value, 4); }

void SaveStream::WriteText32(const std::string& text) {
  WriteInt32(static_cast<int32_t>(text.size() + 1));
  WriteBytes(text.c_str(), text.size() + 1);
}

void SaveStream::WriteText16(const std::string& text) {
  const uint16_t length = static_cast<uint16_t>(text.size() + 1);
  WriteUInt16(length);
  WriteBytes(text.c_str(), length);
}

bool SaveStream::ReadBytes(void* data, size_t bytes) {
  if (!Fits(bytes)) return false;
  if (bytes != 0) std::memcpy(data, buffer.data() + position, bytes);
  position += bytes;
  lastItemSize = static_cast<int32_t>(bytes);
  return true;
}

bool SaveStream::ReadInt8(int8_t& value) { return ReadTyped(*this, value); }
bool SaveStream::ReadUInt8(uint8_t& value) { return ReadTyped(*this, value); }
bool SaveStream::ReadInt16(int16_t& value) { return ReadTyped(*this, value); }
bool SaveStream::ReadUInt16(uint16_t& value) { return ReadTyped(*this, value); }
bool SaveStream::ReadInt32(int32_t& value) { return ReadTyped(*this, value); }
bool SaveStream::ReadUInt32(uint32_t& value) { return ReadTyped(*this, value); }

bool SaveStream::ReadCount(int32_t& count, size_t itemBytes) {
  const size_t start = position;
  int32_t value = 0;
  if (!ReadInt32(value)) return false;
  if (value < 0 || static_cast<uint64_t>(value) * itemBytes > Remaining()) {
    position = start;
    overrun = true;
    return false;
  }
  count = value;
  return true;
}

bool SaveStream::PeekInt32(int32_t& value) {
  const size_t start = position;
  if (!ReadInt32(value)) return false;
  position = start;
  return true;
}

bool SaveStream::ReadText32(std::string& text) {
  const size_t start = position;
  int32_t length = 0;
  if (!ReadInt32(length)) return false;
  if (length < 0) {
    position = start;
    overrun = true;
    return false;
  }
  if (ReadTextBytes(*this, static_cast<size_t>(length), text)) return true;
  position = start;
  return false;
}

bool SaveStream::ReadText16(std::string& text) {
  const size_t start = position;
  uint16_t length = 0;
  if (!ReadUInt16(length)) return false;
  if (ReadTextBytes(*this, length, text)) return true;
  position = start;
  return false;
}

bool SaveStream::ReadTextUtf8(std::string& text) {
  if (!ReadText32(text)) return false;
  if (!utf8) text = CodePageToUtf8KeepBlocks(text);
  return true;
}
