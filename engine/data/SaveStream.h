// The buffer that every part of the game state writes into when a game is
// saved and reads from when it is loaded.
//
// Writing runs twice over the same writers: the measuring pass only advances
// the position, so that its end position is the exact size of the save; the
// writing pass then stores the bytes into a buffer of that size. Reading takes
// the values back at the position. Every read and every write of the writing
// pass is checked against the size first: one that would pass it sets the
// overrun flag and moves nothing. Numbers are little-endian, unaligned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

// Format number of the saves this runtime writes; a larger one is refused.
inline constexpr int16_t SAVE_FORMAT_NUMBER = 138;

struct SaveStream {
  std::vector<uint8_t> buffer;
  size_t position = 0;
  // Readers and the writing pass stop here; at most buffer.size().
  size_t size = 0;
  bool measuring = false;
  // Byte width of the last value written or read.
  int32_t lastItemSize = 0;
  // Set by a read or a write that would have passed `size`.
  bool overrun = false;
  // Format number of the save being read (written saves carry SAVE_FORMAT_NUMBER).
  int16_t formatNumber = SAVE_FORMAT_NUMBER;
  // The texts of the save being read are UTF-8 (header byte 6 is "U").
  bool utf8 = true;

  // Starts the measuring pass at position 0.
  void BeginMeasure();
  // Starts the writing pass over a zeroed buffer of `bytes` bytes.
  void BeginWrite(size_t bytes);
  // Starts reading the given bytes from position 0.
  void BeginRead(std::vector<uint8_t> bytes);

  // Bytes left before `size`.
  size_t Remaining() const;
  // True when `bytes` more fit before `size`; otherwise sets the overrun flag.
  bool Fits(size_t bytes);

  void WriteBytes(const void* data, size_t bytes);
  void WriteInt8(int8_t value);
  void WriteUInt8(uint8_t value);
  void WriteInt16(int16_t value);
  void WriteUInt16(uint16_t value);
  void WriteInt32(int32_t value);
  void WriteUInt32(uint32_t value);
  // Texts: the byte length plus one (counting the terminating zero) as int32
  // or int16, then the bytes and the zero. Text16 cuts the length to 16 bits
  // and copies exactly that many bytes.
  void WriteText32(const std::string& text);
  void WriteText16(const std::string& text);

  // Each read is false, with the overrun flag set and the value unchanged,
  // when the value does not fit before `size`.
  bool ReadBytes(void* data, size_t bytes);
  bool ReadInt8(int8_t& value);
  bool ReadUInt8(uint8_t& value);
  bool ReadInt16(int16_t& value);
  bool ReadUInt16(uint16_t& value);
  bool ReadInt32(int32_t& value);
  bool ReadUInt32(uint32_t& value);
  // A count of items that take at least itemBytes each: refused, with the
  // overrun flag, when negative or when the bytes left cannot hold it, so
  // that nothing is sized by a damaged count.
  bool ReadCount(int32_t& count, size_t itemBytes);
  // The value at the position without consuming it.
  bool PeekInt32(int32_t& value);
  // The text up to its first zero byte. Text32 refuses a negative length as
  // an overrun; Text16 takes its length as unsigned. Conversion from a code
  // page is the reader's.
  bool ReadText32(std::string& text);
  bool ReadText16(std::string& text);
  // A text32 in UTF-8: converted from the game's code page (control blocks
  // kept) when the save's texts are not UTF-8.
  bool ReadTextUtf8(std::string& text);
};

// The bytes `write` (called with a SaveStream&) gives: a measuring pass, then
// a writing pass into a buffer of the measured size. A writer that answers
// with a bool and refuses in the measuring pass gives no bytes.
template <typename Writer>
std::vector<uint8_t> EncodeSavePart(Writer write) {
  SaveStream stream;
  stream.BeginMeasure();
  if constexpr (std::is_void_v<std::invoke_result_t<Writer&, SaveStream&>>)
    write(stream);
  else if (!write(stream))
    return {};
  stream.BeginWrite(stream.position);
  write(stream);
  return stream.buffer;
}
