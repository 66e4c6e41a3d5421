// The header every data file of a game starts with, and the scrambling of
// the bytes after it.
//
// 12 bytes: a four-letter kind tag, uint16 format version, the scramble mode
// (0 plain, 1 scrambled with the seed, 2 scrambled with the seed and the key
// text), the text mark ('U' for UTF-8 texts, 0 for texts in the game's code
// page) and a uint32 seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

inline constexpr size_t DATA_FILE_HEADER_SIZE = 12;
inline constexpr uint16_t DATA_FILE_VERSION = 1;
inline constexpr uint8_t DATA_FILE_PLAIN = 0;
inline constexpr uint8_t DATA_FILE_SCRAMBLED = 1;
inline constexpr uint8_t DATA_FILE_KEYED = 2;
inline constexpr uint8_t DATA_FILE_UTF8_MARK = 'U';

// Kind tags.
inline constexpr char DATA_TAG_SETTINGS[] = "GSET";
inline constexpr char DATA_TAG_COMMON_EVENTS[] = "CEVT";
inline constexpr char DATA_TAG_DATABASE_PROJECT[] = "DBPJ";
inline constexpr char DATA_TAG_DATABASE_DATA[] = "DBDT";
inline constexpr char DATA_TAG_TILESETS[] = "TSET";
inline constexpr char DATA_TAG_MAP[] = "MAPD";

struct DataFileHeader {
  char Tag[4] = {};
  uint16_t Version = DATA_FILE_VERSION;
  uint8_t Scramble = DATA_FILE_PLAIN;
  uint8_t TextMark = DATA_FILE_UTF8_MARK;
  uint32_t Seed = 0;
};

// False when the bytes are too short for a header.
bool ParseDataFileHeader(const std::vector<uint8_t>& bytes, DataFileHeader& header);
void WriteDataFileHeader(const DataFileHeader& header, std::vector<uint8_t>& out);
// XORs the key stream of seed and key text over the bytes; applying it twice
// restores them.
void ApplyDataKeyStream(uint8_t* bytes, size_t count, uint32_t seed, std::string_view keyText);
// Checks the header against the expected tag and version and restores a
// scrambled body in place (the header then says plain).  False, leaving the
// bytes as they are, when the header is not one of that kind.
bool UnscrambleDataFile(std::vector<uint8_t>& bytes, const char* tag, std::string_view keyText);
