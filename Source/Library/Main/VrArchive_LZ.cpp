// The library's LZ format: a 9-byte header (u32 unpacked size, u32 packed
// size including the header, u8 escape byte), then literals and matches.
// Every byte other than the escape byte is a literal.  The escape byte starts
// a token: "escape 0" is the escape byte itself; "escape n" (n 1..254) a match
// of n + 3 bytes; "escape 255 varint" a match of 258 + varint bytes.  A match
// is followed by its distance less one as a varint (7 bits per byte, low bits
// first, high bit set on every byte but the last, at most five bytes).
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Source/Library/Main/VrArchive_.h"

namespace ViRer {

namespace {

DWORD ReadU32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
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

// Room kept from both ends in the fast loop: a token's header (at most
// 2 + 5 + 5 bytes) is read there without checking each byte, and literal and
// match copies may write whole 16-byte blocks past their last byte (the
// bytes past it are overwritten later).
constexpr size_t kInputSlack = 16;
constexpr size_t kOutputSlack = 32;

inline void Copy16(BYTE* to, const BYTE* from) { std::memcpy(to, from, 16); }

// The offset of the first escape byte among the 16 at p, or 16.
inline int FindEscape16(const BYTE* p, BYTE escape) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(escape))));
  return mask ? __builtin_ctz(static_cast<unsigned>(mask)) : 16;
#else
  for (int i = 0; i < 16; ++i) {
    if (p[i] == escape) return i;
  }
  return 16;
#endif
}

inline ULONGLONG Load8(const BYTE* p) {
  ULONGLONG v;
  std::memcpy(&v, p, 8);
  return v;
}

// A varint read where the input has eight bytes of room, without a branch
// on its length; false when its fifth byte still has the continuation bit.
inline bool ReadVarintUnchecked(const BYTE*& in, ULONGLONG* value) {
  ULONGLONG w = Load8(in);
  const ULONGLONG stops = ~w & 0x0000008080808080ull;
  if (stops == 0) return false;
  const int bytes = (__builtin_ctzll(stops) >> 3) + 1;
  w &= ~0ull >> (64 - 8 * bytes);
  *value = (w & 0x7F) | ((w >> 1) & (0x7Full << 7)) | ((w >> 2) & (0x7Full << 14)) | ((w >> 3) & (0x7Full << 21)) |
           ((w >> 4) & (0x7Full << 28));
  in += bytes;
  return true;
}

// A match that may overlap its own output, with room for 16 bytes past its
// end.  Distances below 16 are widened to a whole number of periods of at
// least 16, so that every block copy reads bytes already written.
inline void CopyMatchWide(BYTE* out, ULONGLONG distance, ULONGLONG length) {
  const BYTE* from = out - distance;
  if (distance >= 16) {
    for (ULONGLONG done = 0; done < length; done += 16) Copy16(out + done, from + done);
    return;
  }
  const ULONGLONG period = distance * ((16 + distance - 1) / distance);
  const ULONGLONG head = length < period ? length : period;
  for (ULONGLONG i = 0; i < head; ++i) out[i] = from[i];
  for (ULONGLONG done = head; done < length; done += 16) Copy16(out + done, out + done - period);
}

// The token loop while both ends are far away: no token can run past
// either end without the checks below seeing it.  Stops near an end, with
// in and out at a token boundary; false for a damaged token.
bool DecodeFast(const BYTE*& inRef, const BYTE* inEnd, BYTE escape, BYTE*& outRef, BYTE* outStart, BYTE* outEnd) {
  if (static_cast<size_t>(inEnd - inRef) <= kInputSlack || static_cast<size_t>(outEnd - outRef) <= kOutputSlack) {
    return true;
  }
  const BYTE* in = inRef;
  BYTE* out = outRef;
  const BYTE* const inSafe = inEnd - kInputSlack;
  BYTE* const outSafe = outEnd - kOutputSlack;
  bool ok = true;
  while (in < inSafe && out < outSafe) {
    if (*in != escape) {
      // Literals, sixteen at a time up to the next escape byte.
      Copy16(out, in);
      const int n = FindEscape16(in, escape);
      in += n;
      out += n;
      continue;
    }
    const BYTE code = in[1];
    in += 2;
    if (code == 0) {
      *out++ = escape;
      continue;
    }
    ULONGLONG length = static_cast<ULONGLONG>(code) + 3, distance = 0;
    if (code == 255) {
      ULONGLONG extra = 0;
      if (!ReadVarintUnchecked(in, &extra)) {
        ok = false;
        break;
      }
      length = 258 + extra;
    }
    if (!ReadVarintUnchecked(in, &distance) || distance >= static_cast<ULONGLONG>(out - outStart) ||
        length > static_cast<ULONGLONG>(outEnd - out)) {
      ok = false;
      break;
    }
    distance += 1;
    if (length + 16 <= static_cast<ULONGLONG>(outEnd - out)) {
      CopyMatchWide(out, distance, length);
    } else {
      CopyMatch(out, distance, length);
    }
    out += length;
  }
  inRef = in;
  outRef = out;
  return ok;
}

// Unpacks tokens of [in, inEnd) into [out, outEnd) token by token with
// every byte checked.  With `cut` it stops once the output is full, a
// literal run or match that crosses its end cut there; without, a token
// that passes the end is damage.  false for damaged data.
bool DecodeTokens(const BYTE* in, const BYTE* inEnd, BYTE escape, BYTE*& out, BYTE* outStart, BYTE* outEnd,
                  bool cut) {
  while (in < inEnd && !(cut && out == outEnd)) {
    if (*in != escape) {
      // A run of literals up to the next escape byte.
      const size_t available = static_cast<size_t>(inEnd - in);
      const BYTE* stop = static_cast<const BYTE*>(std::memchr(in, escape, available));
      size_t run = stop ? static_cast<size_t>(stop - in) : available;
      if (cut) run = std::min(run, static_cast<size_t>(outEnd - out));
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
    if (cut) length = std::min(length, static_cast<ULONGLONG>(outEnd - out));
    if (length > static_cast<ULONGLONG>(outEnd - out)) return false;
    CopyMatch(out, distance, length);
    out += length;
  }
  return true;
}

// Unpacks the token stream [in, inEnd) into exactly outSize bytes: the fast
// loop while both ends are far, then token by token.
bool DecodeBody(const BYTE* in, const BYTE* inEnd, BYTE escape, BYTE* out, ULONGLONG outSize) {
  BYTE* const outStart = out;
  BYTE* const outEnd = out + outSize;
  if (!DecodeFast(in, inEnd, escape, out, outStart, outEnd)) return false;
  return DecodeTokens(in, inEnd, escape, out, outStart, outEnd, false) && out == outEnd;
}

// Walks the token stream [in, inEnd) as DecodeBody does, writing nothing:
// true when it is whole and makes exactly outSize bytes.
bool CheckBody(const BYTE* in, const BYTE* inEnd, BYTE escape, ULONGLONG outSize) {
  ULONGLONG made = 0;
  while (in < inEnd) {
    if (*in != escape) {
      const BYTE* stop = static_cast<const BYTE*>(std::memchr(in, escape, static_cast<size_t>(inEnd - in)));
      const BYTE* runEnd = stop ? stop : inEnd;
      made += static_cast<ULONGLONG>(runEnd - in);
      in = runEnd;
      if (made > outSize) return false;
      continue;
    }
    if (++in >= inEnd) return false;
    const BYTE code = *in++;
    ULONGLONG length = code == 0 ? 1 : static_cast<ULONGLONG>(code) + 3, extra = 0, distance = 0;
    if (code == 255) {
      if (!ReadVarint(in, inEnd, &extra)) return false;
      length = 258 + extra;
    }
    if (code != 0 && (!ReadVarint(in, inEnd, &distance) || distance >= made)) return false;
    if (length > outSize - made) return false;
    made += length;
  }
  return made == outSize;
}

}  // namespace

LONGLONG VRA_LZDecodeBounded(const void* packed, ULONGLONG sourceSize, void* output, ULONGLONG outputCapacity) {
  if (packed == nullptr || sourceSize < VRA_LZ_HEADER_SIZE) return -1;
  const BYTE* src = static_cast<const BYTE*>(packed);
  const ULONGLONG unpackedSize = ReadU32(src);
  const ULONGLONG packedSize = ReadU32(src + 4);
  if (packedSize < VRA_LZ_HEADER_SIZE || packedSize > sourceSize) return -1;
  if (output == nullptr) return static_cast<LONGLONG>(unpackedSize);
  if (unpackedSize > outputCapacity) return -1;
  if (!DecodeBody(src + VRA_LZ_HEADER_SIZE, src + packedSize, src[8], static_cast<BYTE*>(output), unpackedSize)) {
    return -1;
  }
  return static_cast<LONGLONG>(unpackedSize);
}

LONGLONG VRA_LZDecodeHead(const void* packed, ULONGLONG sourceSize, void* output, ULONGLONG headBytes) {
  if (packed == nullptr || output == nullptr || sourceSize < VRA_LZ_HEADER_SIZE) return -1;
  const BYTE* src = static_cast<const BYTE*>(packed);
  const ULONGLONG packedSize = ReadU32(src + 4);
  if (packedSize < VRA_LZ_HEADER_SIZE || packedSize > sourceSize) return -1;
  BYTE* const start = static_cast<BYTE*>(output);
  BYTE* const end = start + std::min<ULONGLONG>(ReadU32(src), headBytes);
  BYTE* out = start;
  if (!DecodeTokens(src + VRA_LZ_HEADER_SIZE, src + packedSize, src[8], out, start, end, true) || out != end) return -1;
  return static_cast<LONGLONG>(end - start);
}

int VRA_LZCheck(const void* packed, ULONGLONG sourceSize) {
  if (packed == nullptr || sourceSize < VRA_LZ_HEADER_SIZE) return -1;
  const BYTE* src = static_cast<const BYTE*>(packed);
  const ULONGLONG packedSize = ReadU32(src + 4);
  if (packedSize < VRA_LZ_HEADER_SIZE || packedSize > sourceSize) return -1;
  return CheckBody(src + VRA_LZ_HEADER_SIZE, src + packedSize, src[8], ReadU32(src)) ? 0 : -1;
}

int VRA_LZDecode(const void* packed, void* output) {
  if (packed == nullptr) return -1;
  const BYTE* src = static_cast<const BYTE*>(packed);
  const ULONGLONG unpackedSize = ReadU32(src);
  if (unpackedSize > 0x7FFFFFFFu) return -1;
  const LONGLONG result = VRA_LZDecodeBounded(packed, ReadU32(src + 4), output, unpackedSize);
  return static_cast<int>(result);
}

}  // namespace ViRer
