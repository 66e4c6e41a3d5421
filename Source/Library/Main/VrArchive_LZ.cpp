// The library's LZ format: a 9-byte header (u32 unpacked size, u32 packed
// size including the header, u8 escape byte), then literals and matches.
// Every byte other than the escape byte is a literal.  The escape byte starts
// a token: "escape 0" is the escape byte itself; "escape n" (n 1..254) a match
// of n + 3 bytes; "escape 255 varint" a match of 258 + varint bytes.  A match
// is followed by its distance less one as a varint (7 bits per byte, low bits
// first, high bit set on every byte but the last, at most five bytes).
#include <cstring>

#include "VrArchive_.h"

namespace ViRer {

namespace {

DWORD ReadU32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
         (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

// Reads a varint at *in (not past end); false when it is cut or too long.
bool ReadVarint(const BYTE*& in, const BYTE* end, ULONGLONG* value) {
  ULONGLONG v = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (in >= end) return false;
    const BYTE b = *in++;
    v |= static_cast<ULONGLONG>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) {
      *value = v;
      return true;
    }
  }
  return false;
}

// Copies a match that may overlap its own output.
void CopyMatch(BYTE* out, ULONGLONG distance, ULONGLONG length) {
  const BYTE* from = out - distance;
  if (distance >= length) {
    std::memcpy(out, from, length);
    return;
  }
  if (distance == 1) {
    std::memset(out, *from, length);
    return;
  }
  // Grow the repeated pattern: each copy doubles what can be copied at once.
  ULONGLONG done = 0;
  ULONGLONG span = distance;
  while (done < length) {
    const ULONGLONG n = (length - done < span) ? length - done : span;
    std::memcpy(out + done, from, n);
    done += n;
    span = done + distance;
  }
}

constexpr ULONGLONG kOnes = 0x0101010101010101ull;
constexpr ULONGLONG kHighs = 0x8080808080808080ull;
// Room that the word-wise copies may write or read beyond a token.
constexpr size_t kSlack = 16;

ULONGLONG Load8(const BYTE* p) {
  ULONGLONG v;
  std::memcpy(&v, p, 8);
  return v;
}

// Copies literals word by word while far from both ends; stops before the
// next escape byte or near an end.
void CopyLiteralsFast(const BYTE*& in, const BYTE* inSafe, BYTE*& out, const BYTE* outSafe,
                      ULONGLONG escapes) {
  while (in < inSafe && out < outSafe) {
    const ULONGLONG word = Load8(in);
    const ULONGLONG x = word ^ escapes;
    const ULONGLONG found = (x - kOnes) & ~x & kHighs;
    if (found != 0) {
      const int n = __builtin_ctzll(found) >> 3;
      std::memcpy(out, in, 8);  // the bytes past n are overwritten later
      in += n;
      out += n;
      return;
    }
    std::memcpy(out, &word, 8);
    in += 8;
    out += 8;
  }
}

// Unpacks the token stream [in, inEnd) into exactly outSize bytes.
bool DecodeBody(const BYTE* in, const BYTE* inEnd, BYTE escape, BYTE* out, ULONGLONG outSize) {
  BYTE* const outStart = out;
  BYTE* const outEnd = out + outSize;
  const BYTE* const inSafe = inEnd - (static_cast<size_t>(inEnd - in) < kSlack ? static_cast<size_t>(inEnd - in) : kSlack);
  const BYTE* const outSafe = outEnd - (outSize < kSlack ? outSize : kSlack);
  const ULONGLONG escapes = kOnes * escape;
  while (in < inEnd) {
    CopyLiteralsFast(in, inSafe, out, outSafe, escapes);
    if (in >= inEnd) break;
    if (*in != escape) {
      // A run of literals up to the next escape byte.
      const size_t available = static_cast<size_t>(inEnd - in);
      const BYTE* stop = static_cast<const BYTE*>(std::memchr(in, escape, available < 64 ? available : 64));
      const size_t run = stop ? static_cast<size_t>(stop - in) : (available < 64 ? available : 64);
      if (run > static_cast<size_t>(outEnd - out)) return false;
      std::memcpy(out, in, run);
      out += run;
      in += run;
      continue;
    }
    ++in;  // the escape byte
    if (in >= inEnd) return false;
    const BYTE code = *in++;
    if (code == 0) {
      if (out >= outEnd) return false;
      *out++ = escape;
      continue;
    }
    ULONGLONG length = static_cast<ULONGLONG>(code) + 3;
    if (code == 255) {
      ULONGLONG extra = 0;
      if (!ReadVarint(in, inEnd, &extra)) return false;
      length = 258 + extra;
    }
    ULONGLONG distance = 0;
    if (!ReadVarint(in, inEnd, &distance)) return false;
    distance += 1;
    if (distance > static_cast<ULONGLONG>(out - outStart)) return false;
    if (length > static_cast<ULONGLONG>(outEnd - out)) return false;
    if (distance >= 8 && length <= 32 && out < outSafe &&
        static_cast<ULONGLONG>(outSafe - out) > length + 8) {
      // Short match, far enough back: whole words (up to 7 bytes too many,
      // overwritten later).
      const BYTE* from = out - distance;
      for (ULONGLONG done = 0; done < length; done += 8) std::memcpy(out + done, from + done, 8);
    } else {
      CopyMatch(out, distance, length);
    }
    out += length;
  }
  return out == outEnd;
}

}  // namespace

LONGLONG VRA_LZDecodeBounded(const void* packed, ULONGLONG sourceSize, void* output,
                             ULONGLONG outputCapacity) {
  if (packed == nullptr || sourceSize < VRA_LZ_HEADER_SIZE) return -1;
  const BYTE* src = static_cast<const BYTE*>(packed);
  const ULONGLONG unpackedSize = ReadU32(src);
  const ULONGLONG packedSize = ReadU32(src + 4);
  if (packedSize < VRA_LZ_HEADER_SIZE || packedSize > sourceSize) return -1;
  if (output == nullptr) return static_cast<LONGLONG>(unpackedSize);
  if (unpackedSize > outputCapacity) return -1;
  if (!DecodeBody(src + VRA_LZ_HEADER_SIZE, src + packedSize, src[8],
                  static_cast<BYTE*>(output), unpackedSize)) {
    return -1;
  }
  return static_cast<LONGLONG>(unpackedSize);
}

int VRA_LZDecode(const void* packed, void* output) {
  if (packed == nullptr) return -1;
  const BYTE* src = static_cast<const BYTE*>(packed);
  const ULONGLONG unpackedSize = ReadU32(src);
  if (unpackedSize > 0x7FFFFFFFu) return -1;
  const LONGLONG result =
      VRA_LZDecodeBounded(packed, ReadU32(src + 4), output, unpackedSize);
  return static_cast<int>(result);
}

}  // namespace ViRer
