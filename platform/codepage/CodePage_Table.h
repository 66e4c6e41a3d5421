// Byte tables of the legacy code pages, built once from the host's iconv.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <vector>

namespace codepage {

inline constexpr char32_t kNoChar = 0xFFFFFFFFu;
inline constexpr std::uint16_t kNoBytes = 0xFFFFu;

// One single- or double-byte code page.  Double-byte codes are stored as
// lead * 256 + trail.
struct ByteTable {
  char32_t single[256];             // kNoChar: not a character on its own
  bool lead[256];                   // starts a double-byte character
  bool trail[256];                  // second byte of at least one character
  std::vector<char32_t> pairs;      // 65536 entries, kNoChar when unmapped
  std::vector<std::uint16_t> back;  // Unicode BMP -> bytes, kNoBytes when none
};

// The table of a legacy code page, or null when the page is not one of them
// (or the host cannot convert it).
const ByteTable* FindByteTable(UINT codePage);

}  // namespace codepage
