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

// Unpacks the token stream [in, inEnd) into exactly outSize bytes.
bool DecodeBody(const BYTE* in, const BYTE* inEnd, BYTE escape, BYTE* out, ULONGLONG outSize) {
  BYTE* const outStart = out;
  BYTE* const outEnd = out + outSize;
  while (in < inEnd) {
    // A run of literals up to the next escape byte.
    const size_t available = static_cast<size_t>(inEnd - in);
    const BYTE* stop = static_cast<const BYTE*>(std::memchr(in, escape, available));
    const size_t run = stop ? static_cast<size_t>(stop - in) : available;
    if (run > static_cast<size_t>(outEnd - out)) return false;
    std::memcpy(out, in, run);
    out += run;
    in += run;
    if (in >= inEnd) break;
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
    CopyMatch(out, distance, length);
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
