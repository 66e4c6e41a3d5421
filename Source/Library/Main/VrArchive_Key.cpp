// Key scrambling of archive members.  A key text gives a 64-bit seed (FNV-1a
// of its bytes); each member's key mixes the seed with the FNV-1a hash of its
// folded path; the key stream is SplitMix64 of (key + block index), eight
// bytes per block, so that any byte range can be unscrambled on its own.
#include <cstring>

#include "Source/Library/Main/VrArchive_.h"

namespace ViRer {

namespace {

constexpr ULONGLONG kFnvOffset = 0xcbf29ce484222325ull;
constexpr ULONGLONG kFnvPrime = 0x100000001b3ull;
constexpr ULONGLONG kGolden = 0x9e3779b97f4a7c15ull;
constexpr ULONGLONG kCheckSalt = 0x6b65792d63686b21ull;
constexpr ULONGLONG kTableSalt = 0x7461626c652d6b79ull;

ULONGLONG Mix64(ULONGLONG z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

ULONGLONG StreamBlock(ULONGLONG key, ULONGLONG block) { return Mix64(key + block * kGolden); }

}  // namespace

ULONGLONG VRA_KeySeedFromText(const char* keyText) {
  if (keyText == nullptr || keyText[0] == '\0') keyText = VRA_DEFAULT_KEY_TEXT;
  ULONGLONG h = kFnvOffset;
  for (const char* p = keyText; *p != '\0'; ++p) {
    h = (h ^ static_cast<BYTE>(*p)) * kFnvPrime;
  }
  return h;
}

DWORD VRA_KeyCheck(ULONGLONG seed) { return static_cast<DWORD>(Mix64(seed ^ kCheckSalt)); }

ULONGLONG VRA_MemberKey(ULONGLONG seed, const char* name, size_t length) {
  ULONGLONG h = kFnvOffset;
  for (size_t i = 0; i < length; ++i) {
    h = (h ^ static_cast<BYTE>(VRA_FoldChar(name[i]))) * kFnvPrime;
  }
  return Mix64(seed ^ h);
}

ULONGLONG VRA_TableKey(ULONGLONG seed) { return Mix64(seed ^ kTableSalt); }

void VRA_ScrambleBytes(ULONGLONG key, ULONGLONG offset, void* data, size_t length) {
  BYTE* p = static_cast<BYTE*>(data);
  ULONGLONG block = offset >> 3;
  size_t lane = static_cast<size_t>(offset & 7);
  // The partial block at the start.
  while (length > 0 && lane != 0) {
    *p++ ^= static_cast<BYTE>(StreamBlock(key, block) >> (lane * 8));
    --length;
    if (++lane == 8) {
      lane = 0;
      ++block;
    }
  }
  // Whole blocks (the stream is little-endian within a block).
  for (; length >= 8; length -= 8, p += 8, ++block) {
    ULONGLONG word;
    std::memcpy(&word, p, 8);
    word ^= StreamBlock(key, block);
    std::memcpy(p, &word, 8);
  }
  const ULONGLONG last = StreamBlock(key, block);
  for (size_t i = 0; i < length; ++i) p[i] ^= static_cast<BYTE>(last >> (i * 8));
}

}  // namespace ViRer
