// The bytes of a save file: building them from a snapshot and reading them
// back into a snapshot or the running game.
#include "engine/data/SaveSystem_Internal.h"

#include <cstring>
#include <utility>

#include "engine/data/SaveStream.h"

namespace {

constexpr char SAVE_MAGIC[4] = {'V', 'R', 'S', 'V'};
constexpr uint8_t SAVE_UTF8_MARK = 'U';

// The caller must ensure that at + 3 is inside the bytes. The last byte is widened to unsigned
// first, as shifting a promoted int by 24 could reach its sign bit. Bytes 10 01 00 00 (hex) give
// 0x110, that is 272.
uint32_t ReadUInt32At(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (uint32_t{bytes[at + 3]} << 24);
}

// Every part, each framed by its int32 byte size. In the writing pass the
// sizes come from the measuring pass.
void WriteParts(SaveStream& stream, const GameSnapshot& snapshot, int32_t* sizes) {
  const SaveHooks& hooks = GetSaveHooks();
  for (int part = 0; part < SAVE_PART_COUNT; ++part) {
    // The measuring pass writes zeros here; the field is four bytes wide either way, so the
    // measured positions still hold.
    stream.WriteInt32(sizes[part]);
    const size_t start = stream.position;
    hooks.parts[part].save(stream, snapshot);
    // Counted from behind the size field, so a frame's size leaves out its own four bytes.
    if (stream.measuring) sizes[part] = static_cast<int32_t>(stream.position - start);
  }
}

// The body after the fixed header: the game name, then the parts.
void WriteBody(SaveStream& stream, const GameSnapshot& snapshot, int32_t* sizes) {
  stream.WriteText32(GetSaveHooks().gameName());
  WriteParts(stream, snapshot, sizes);
}

// Reads one framed part; the part's reader sees the frame's end as the size.
SaveReadResult ReadPart(SaveStream& stream, int part, GameSnapshot* target) {
  int32_t partSize = 0;
  if (!stream.ReadInt32(partSize) || partSize < 0 || !stream.Fits(static_cast<size_t>(partSize))) {
    return SaveReadResult::Damaged;
  }
  if (part == SAVE_PART_CHANGEABLE_DATABASE && partSize == 0) return SaveReadResult::NoDatabase;
  const size_t fileSize = stream.size;
  const size_t partEnd = stream.position + static_cast<size_t>(partSize);
  // Narrowing the size makes a read past this frame overrun instead of taking bytes of the next
  // part.
  stream.size = partEnd;
  const bool read = GetSaveHooks().parts[part].load(stream, target);
  // Taken along with the reader's answer, so a refused read counts even when the reader returns
  // true.
  const bool overrun = stream.overrun;
  stream.size = fileSize;
  // Bytes the reader left unread are skipped, so the next part starts at its own size field.
  stream.position = partEnd;
  return read && !overrun ? SaveReadResult::Read : SaveReadResult::Damaged;
}

}  // namespace

uint32_t SaveChecksum(const uint8_t* data, size_t size) {
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

std::vector<uint8_t> BuildSaveFile(const GameSnapshot& snapshot) {
  int32_t sizes[SAVE_PART_COUNT] = {};
  SaveStream stream;
  stream.BeginMeasure();
  WriteBody(stream, snapshot, sizes);
  const size_t bodySize = stream.position;
  stream.BeginWrite(SAVE_HEADER_SIZE + bodySize);
  stream.WriteBytes(SAVE_MAGIC, sizeof(SAVE_MAGIC));
  stream.WriteInt16(SAVE_FORMAT_NUMBER);
  stream.WriteUInt8(SAVE_UTF8_MARK);
  stream.WriteUInt8(0);
  stream.WriteUInt32(static_cast<uint32_t>(bodySize));
  // Holds the place of the checksum, which can only be computed once the body is written.
  stream.WriteUInt32(0);
  WriteBody(stream, snapshot, sizes);
  std::vector<uint8_t> bytes = std::move(stream.buffer);
  const uint32_t checksum = SaveChecksum(bytes.data() + SAVE_HEADER_SIZE, bodySize);
  // Low byte first, as ReadUInt32At expects: 0x11223344 is stored as 44 33 22 11.
  for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<uint8_t>(checksum >> (8 * i));
  return bytes;
}

SaveReadResult CheckSaveHeader(SaveStream& stream, std::string& gameName) {
  const std::vector<uint8_t>& bytes = stream.buffer;
  if (bytes.size() < SAVE_HEADER_SIZE || std::memcmp(bytes.data(), SAVE_MAGIC, 4) != 0) {
    return SaveReadResult::Damaged;
  }
  stream.formatNumber = static_cast<int16_t>(bytes[4] | (bytes[5] << 8));
  stream.utf8 = bytes[6] == SAVE_UTF8_MARK;
  // Tested before size and checksum, so a newer save is reported as such and not as damaged.
  if (stream.formatNumber > SAVE_FORMAT_NUMBER) return SaveReadResult::NewerFormat;
  const uint32_t bodySize = ReadUInt32At(bytes, 8);
  // The size is compared first, which keeps the checksum from running past the buffer.
  if (bodySize != bytes.size() - SAVE_HEADER_SIZE ||
      ReadUInt32At(bytes, 12) != SaveChecksum(bytes.data() + SAVE_HEADER_SIZE, bodySize)) {
    return SaveReadResult::Damaged;
  }
  stream.position = SAVE_HEADER_SIZE;
  if (!stream.ReadText32(gameName)) return SaveReadResult::Damaged;
  return SaveReadResult::Read;
}

// Needs the position CheckSaveHeader leaves behind the game name. It stops at the first part that
// fails; parts before it have already gone to the target.
SaveReadResult ReadSaveParts(SaveStream& stream, GameSnapshot* target) {
  for (int part = 0; part < SAVE_PART_COUNT; ++part) {
    const SaveReadResult result = ReadPart(stream, part, target);
    if (result != SaveReadResult::Read) return result;
  }
  // Bytes left over after the last part also make the save damaged.
  return stream.position == stream.size ? SaveReadResult::Read : SaveReadResult::Damaged;
}
