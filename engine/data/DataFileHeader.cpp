/*
 * Converts the header byte by byte in little-endian order, so the file layout depends on neither
 * struct padding nor the host's byte order. UnscrambleDataFile parses and checks the header first,
 * then runs the key stream over the body with the header's seed.
 */
#include "engine/data/DataFileHeader.h"

#include <cstring>

bool ParseDataFileHeader(const std::vector<uint8_t>& bytes, DataFileHeader& header) {
  if (bytes.size() < DATA_FILE_HEADER_SIZE) return false;
  std::memcpy(header.Tag, bytes.data(), 4);
  header.Version = static_cast<uint16_t>(bytes[4] | (bytes[5] << 8));
  header.Scramble = bytes[6];
  header.TextMark = bytes[7];
  header.Seed =
      uint32_t{bytes[8]} | (uint32_t{bytes[9]} << 8) | (uint32_t{bytes[10]} << 16) | (uint32_t{bytes[11]} << 24);
  return true;
}

void WriteDataFileHeader(const DataFileHeader& header, std::vector<uint8_t>& out) {
  out.insert(out.end(), header.Tag, header.Tag + 4);
  out.push_back(static_cast<uint8_t>(header.Version));
  out.push_back(static_cast<uint8_t>(header.Version >> 8));
  out.push_back(header.Scramble);
  out.push_back(header.TextMark);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(header.Seed >> shift));
}

void ApplyDataKeyStream(uint8_t* bytes, size_t count, uint32_t seed, std::string_view keyText) {
  uint32_t state = seed ^ 0x5A3C96E1u;
  // Order matters, so "AB" and "BA" give different streams; an empty text leaves the state to the
  // seed alone, which is how mode 1 works.
  for (unsigned char c : keyText) state = state * 31u + c;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    bytes[i] ^= static_cast<uint8_t>(state >> 16);
  }
}

bool UnscrambleDataFile(std::vector<uint8_t>& bytes, const char* tag, std::string_view keyText) {
  DataFileHeader header;
  if (!ParseDataFileHeader(bytes, header) || std::memcmp(header.Tag, tag, 4) != 0 ||
      header.Version != DATA_FILE_VERSION || header.Scramble > DATA_FILE_KEYED) {
    return false;
  }
  if (header.Scramble == DATA_FILE_PLAIN) return true;
  std::string_view key = header.Scramble == DATA_FILE_KEYED ? keyText : std::string_view();
  // The parse has already proved at least 12 bytes, so this subtraction cannot wrap.
  ApplyDataKeyStream(bytes.data() + DATA_FILE_HEADER_SIZE, bytes.size() - DATA_FILE_HEADER_SIZE, header.Seed, key);
  // Without this, a second call would XOR the body again and scramble it.
  bytes[6] = DATA_FILE_PLAIN;
  return true;
}
