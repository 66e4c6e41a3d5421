/*
 * Converts text between code pages and UTF-16 one character at a time, with a 32-bit code point as
 * the meeting point. ResolvePage turns a page number into a form and, for legacy pages, a byte
 * table; a decoder reads one code point and its length, an encoder turns it into target units, and
 * a Sink counts and stores them. Decoders mark bad input rather than fail, and the two public
 * conversions choose between an error and a substitute. Apart from the last error and the tables
 * behind FindByteTable, no state outlives a call.
 */
#include "platform/codepage/CodePage.h"

#include "platform/codepage/CodePage_Table.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace {

using codepage::ByteTable;
using codepage::kNoBytes;
using codepage::kNoChar;

constexpr UINT kSystemCodePage = 932;
constexpr char32_t kReplacement = 0xFFFD;

enum class Form { Table, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

// A resolved code page. The table is set just for Form::Table and stays null for the Unicode
// forms, so check the form before using it.
struct Page {
  UINT number = 0;
  Form form = Form::Table;
  const ByteTable* table = nullptr;
};

// Maps the three system aliases first, so page.number holds the real number (0 becomes 932) and
// TableReplacement can compare it. Returns false when no table exists for the number.
bool ResolvePage(UINT codePage, Page& page) {
  if (codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP) codePage = kSystemCodePage;
  page.number = codePage;
  switch (codePage) {
    case 65001: page.form = Form::Utf8; return true;
    case 1200: page.form = Form::Utf16LE; return true;
    case 1201: page.form = Form::Utf16BE; return true;
    case 12000: page.form = Form::Utf32LE; return true;
    case 12001: page.form = Form::Utf32BE; return true;
    default:
      page.form = Form::Table;
      page.table = codepage::FindByteTable(codePage);
      return page.table != nullptr;
  }
}

// Width in bytes of the terminator that TerminatedBytes looks for; double-byte legacy pages still
// end in a single zero byte.
int UnitSize(const Page& page) {
  switch (page.form) {
    case Form::Utf16LE:
    case Form::Utf16BE: return 2;
    case Form::Utf32LE:
    case Form::Utf32BE: return 4;
    default: return 1;
  }
}

// Sets the last error and returns 0, so a conversion can report failure in one return statement.
int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// One character read from the source: its code, the source units it spans
// and whether it was well formed.
struct Decoded {
  char32_t code;
  size_t length;
  bool valid;
};

bool IsHighSurrogate(char32_t u) { return u >= 0xD800 && u < 0xDC00; }
bool IsLowSurrogate(char32_t u) { return u >= 0xDC00 && u < 0xE000; }
bool IsSurrogate(char32_t u) { return u >= 0xD800 && u < 0xE000; }

// UTF-16 from units; `next` is read only when `available` is 2.
Decoded DecodeUtf16(char32_t first, size_t available, char32_t next) {
  if (!IsSurrogate(first)) return {first, 1, true};
  // A high surrogate needs a low one after it: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
  // 0x1F600. An unpaired one is invalid and spans one unit, so the next unit is read afresh.
  if (IsHighSurrogate(first) && available >= 2 && IsLowSurrogate(next))
    return {0x10000 + ((first - 0xD800) << 10) + (next - 0xDC00), 2, true};
  return {first, 1, false};
}

// UTF-8 without overlong forms, surrogates or values past U+10FFFF; an
// invalid sequence spans its longest valid beginning (at least one byte).
Decoded DecodeUtf8(const BYTE* p, size_t n) {
  BYTE b = p[0];
  if (b < 0x80) return {b, 1, true};
  size_t need;
  char32_t code, low = 0x80, high = 0xBF;
  // C0 and C1 are left out because they could only start overlong forms of ASCII.
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
    code = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    code = b & 0x0F;
    // The narrowed range applies to the second byte alone: after E0 it bars overlong forms, after
    // ED the surrogates, and further down F0 and F4 bar overlong forms and values past U+10FFFF.
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    code = b & 0x07;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return {b, 1, false};
  }
  for (size_t i = 1; i <= need; ++i) {
    // The offending byte is not consumed: in F0 9F 41 the invalid part is two bytes long and 41 is
    // then read as 'A'. Testing i against n first keeps the read inside the source.
    if (i >= n || p[i] < low || p[i] > high) return {kReplacement, i, false};
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    code = (code << 6) | (p[i] & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {code, need + 1, true};
}

// Assembles the value from its lowest byte up; for big-endian input the lowest byte is the last
// one.
char32_t ReadUnit(const BYTE* p, int size, bool bigEndian) {
  char32_t v = 0;
  for (int i = 0; i < size; ++i) v |= static_cast<char32_t>(p[bigEndian ? size - 1 - i : i]) << (8 * i);
  return v;
}

Decoded DecodeTable(const ByteTable& t, const BYTE* p, size_t n) {
  BYTE b = p[0];
  // The lead test comes first, so a byte marked as a lead is never taken as a character by itself.
  if (!t.lead[b]) return {t.single[b], 1, t.single[b] != kNoChar};
  if (n >= 2) {
    char32_t code = t.pairs[b * 256 + p[1]];
    if (code != kNoChar) return {code, 2, true};
    // An unmapped pair swallows its second byte only when that byte can be
    // a trail byte at all, so that a terminator or plain ASCII survives.
    if (t.trail[p[1]]) return {kNoChar, 2, false};
  }
  // A lead byte at the end of the input, or before a byte that can't be a trail, counts alone, and
  // the next byte is decoded by itself.
  return {kNoChar, 1, false};
}

Decoded DecodeBytes(const Page& page, const BYTE* p, size_t n) {
  switch (page.form) {
    case Form::Utf8: return DecodeUtf8(p, n);
    case Form::Utf16LE:
    case Form::Utf16BE: {
      bool big = page.form == Form::Utf16BE;
      // A leftover odd byte is consumed whole, so the caller's loop still moves forward and ends.
      if (n < 2) return {kReplacement, n, false};
      Decoded d = DecodeUtf16(ReadUnit(p, 2, big), n / 2, n >= 4 ? ReadUnit(p + 2, 2, big) : 0);
      // DecodeUtf16 counts 16-bit units, while the caller advances in bytes.
      d.length *= 2;
      return d;
    }
    case Form::Utf32LE:
    case Form::Utf32BE: {
      if (n < 4) return {kReplacement, n, false};
      char32_t v = ReadUnit(p, 4, page.form == Form::Utf32BE);
      // Surrogate values and anything past U+10FFFF are not characters, even in a complete
      // four-byte unit.
      return {v, 4, v < 0x110000 && !IsSurrogate(v)};
    }
    default: return DecodeTable(*page.table, p, n);
  }
}

// The character that stands for invalid input read from a legacy page.
char32_t TableReplacement(const Page& page) { return page.number == 932 ? 0x30FB : '?'; }

void WriteUnit(char32_t v, int size, bool bigEndian, BYTE* out) {
  for (int i = 0; i < size; ++i) out[bigEndian ? size - 1 - i : i] = static_cast<BYTE>(v >> (8 * i));
}

int EncodeUtf8(char32_t c, BYTE* out) {
  if (c < 0x80) {
    out[0] = static_cast<BYTE>(c);
    return 1;
  }
  // Sizes change at 0x800 and 0x10000. The tail is filled from the last byte back, six bits at a
  // time: 0x20AC gives AC, then 82, and the remaining 2 joins E0 as E2.
  int n = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  // Indexed by the sequence length; entries 0 and 1 are placeholders, as one-byte forms have
  // already returned.
  static constexpr BYTE kLeadMark[5] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (int i = n - 1; i > 0; --i) {
    out[i] = static_cast<BYTE>(0x80 | (c & 0x3F));
    c >>= 6;
  }
  out[0] = static_cast<BYTE>(kLeadMark[n] | c);
  return n;
}

// Writes c as UTF-16 units; returns the unit count (1 or 2).
int EncodeUtf16(char32_t c, char32_t units[2]) {
  if (c < 0x10000) {
    units[0] = c;
    return 1;
  }
  // Inverse of DecodeUtf16: 0x1F600 leaves 0xF600, whose upper bits 0x3D and lower bits 0x200 give
  // D83D DE00.
  c -= 0x10000;
  units[0] = 0xD800 + (c >> 10);
  units[1] = 0xDC00 + (c & 0x3FF);
  return 2;
}

// The bytes of c in the page (at most 4), or 0 when the page has no form of it.
int EncodeBytes(const Page& page, char32_t c, BYTE* out) {
  switch (page.form) {
    case Form::Utf8: return EncodeUtf8(c, out);
    case Form::Utf16LE:
    case Form::Utf16BE: {
      char32_t units[2];
      int n = EncodeUtf16(c, units);
      for (int i = 0; i < n; ++i) WriteUnit(units[i], 2, page.form == Form::Utf16BE, out + 2 * i);
      return 2 * n;
    }
    case Form::Utf32LE:
    case Form::Utf32BE: WriteUnit(c, 4, page.form == Form::Utf32BE, out); return 4;
    default: {
      // The range check must come first, because back has 65536 entries and covers the BMP alone.
      if (c >= 0x10000 || page.table->back[c] == kNoBytes) return 0;
      std::uint16_t v = page.table->back[c];
      // Values below 0x100 are single bytes; larger ones hold the lead byte in the upper half, so
      // 0x82A0 is written as 82 A0.
      if (v < 0x100) {
        out[0] = static_cast<BYTE>(v);
        return 1;
      }
      out[0] = static_cast<BYTE>(v >> 8);
      out[1] = static_cast<BYTE>(v);
      return 2;
    }
  }
}

// Destination of a conversion: counts every unit and stores whole characters
// while they fit.  A capacity of 0 only counts.
template <class Unit>
class Sink {
 public:
  Sink(Unit* dst, int capacity) : dst_(capacity > 0 ? dst : nullptr), capacity_(capacity) {}
  template <class Source>
  void Put(const Source* units, int n) {
    // A character is stored whole or not at all. The count grows even when it doesn't fit, so no
    // later, shorter character can slip in after the gap.
    if (dst_ && count_ + n <= capacity_)
      for (int i = 0; i < n; ++i) dst_[count_ + i] = static_cast<Unit>(units[i]);
    count_ += n;
  }
  // The result of the conversion: the size, or 0 with the error set.
  int Finish() const {
    // With capacity 0 nothing limits the count, so a size that the int result can't hold has to
    // fail here.
    if (count_ > INT_MAX) return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (capacity_ > 0 && count_ > capacity_) return Fail(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<int>(count_);
  }

 private:
  Unit* dst_;
  long long capacity_;
  // Wider than int, so that adding up a long text doesn't overflow before Finish checks it.
  long long count_ = 0;
};

template <class In, class Out>
bool ValidBuffers(const In* src, int srcLength, const Out* dst, int dstSize) {
  // An empty source is an error, and -1 is the one negative length accepted. A null destination is
  // allowed when its size is 0.
  if (!src || srcLength == 0 || srcLength < -1 || dstSize < 0) return false;
  return dstSize == 0 || dst != nullptr;
}

// Bytes of a terminated multibyte text, terminator unit included.
size_t TerminatedBytes(const BYTE* p, int unit) {
  // Steps by whole units, so zero bytes inside a wider character don't end the text: 41 00 00 00
  // in UTF-16LE gives 4.
  size_t n = 0;
  for (;;) {
    bool zero = true;
    for (int i = 0; i < unit; ++i) zero = zero && p[n + i] == 0;
    n += unit;
    if (zero) return n;
  }
}

size_t TerminatedUnits(const WCHAR* p) {
  size_t n = 0;
  while (p[n] != 0) ++n;
  return n + 1;
}

// The bytes written for a character the page cannot hold.
struct DefaultBytes {
  BYTE bytes[2];
  int count;
};

// A null or empty default means '?'. The second byte is taken just when the first is a lead byte
// of this page, so any further text in the string is ignored.
DefaultBytes MakeDefaultBytes(const Page& page, LPCSTR defaultChar) {
  if (!defaultChar || defaultChar[0] == 0) return {{'?', 0}, 1};
  BYTE first = static_cast<BYTE>(defaultChar[0]);
  if (page.form == Form::Table && page.table->lead[first] && defaultChar[1] != 0)
    return {{first, static_cast<BYTE>(defaultChar[1])}, 2};
  return {{first, 0}, 1};
}

}  // namespace

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar) {
  Page page;
  if (!ResolvePage(CodePage, page)) return Fail(ERROR_INVALID_PARAMETER);
  if (dwFlags & ~(MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS))
    return Fail(ERROR_INVALID_FLAGS);
  if (!ValidBuffers(lpMultiByteStr, cbMultiByte, lpWideCharStr, cchWideChar)) return Fail(ERROR_INVALID_PARAMETER);
  const BYTE* src = reinterpret_cast<const BYTE*>(lpMultiByteStr);
  // With -1 the terminator is counted in n, so it is converted and included in the returned size.
  size_t n = cbMultiByte == -1 ? TerminatedBytes(src, UnitSize(page)) : static_cast<size_t>(cbMultiByte);
  Sink<WCHAR> out(lpWideCharStr, cchWideChar);
  for (size_t pos = 0; pos < n;) {
    Decoded d = DecodeBytes(page, src + pos, n - pos);
    if (!d.valid) {
      if (dwFlags & MB_ERR_INVALID_CHARS) return Fail(ERROR_NO_UNICODE_TRANSLATION);
      // The decoder's code is discarded here: legacy pages get their own substitute, Unicode pages
      // U+FFFD.
      d.code = page.form == Form::Table ? TableReplacement(page) : kReplacement;
    }
    char32_t units[2];
    // The order in which the arguments are evaluated doesn't matter: the first is just the array's
    // address, and Put reads the units after EncodeUtf16 has filled them.
    out.Put(units, EncodeUtf16(d.code, units));
    pos += d.length;
  }
  return out.Finish();
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, BOOL* lpUsedDefaultChar) {
  Page page;
  if (!ResolvePage(CodePage, page)) return Fail(ERROR_INVALID_PARAMETER);
  if (dwFlags &
      ~(WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_ERR_INVALID_CHARS | WC_NO_BEST_FIT_CHARS))
    return Fail(ERROR_INVALID_FLAGS);
  bool unicodePage = page.form != Form::Table;
  // The Unicode pages can hold every character, so they take no default.
  if (unicodePage && (lpDefaultChar || lpUsedDefaultChar)) return Fail(ERROR_INVALID_PARAMETER);
  if (!ValidBuffers(lpWideCharStr, cchWideChar, lpMultiByteStr, cbMultiByte)) return Fail(ERROR_INVALID_PARAMETER);
  size_t n = cchWideChar == -1 ? TerminatedUnits(lpWideCharStr) : static_cast<size_t>(cchWideChar);
  DefaultBytes fallback = MakeDefaultBytes(page, lpDefaultChar);
  Sink<char> out(lpMultiByteStr, cbMultiByte);
  BOOL usedDefault = FALSE;
  for (size_t pos = 0; pos < n;) {
    // The following unit is read only if it lies within n, so a high surrogate at the end never
    // reads past the source.
    Decoded d = DecodeUtf16(lpWideCharStr[pos], n - pos, n - pos >= 2 ? lpWideCharStr[pos + 1] : 0);
    pos += d.length;
    // On a legacy page an unpaired surrogate skips this branch and gets the default bytes below;
    // here it becomes U+FFFD, or an error on request.
    if (!d.valid && unicodePage) {
      if (dwFlags & WC_ERR_INVALID_CHARS) return Fail(ERROR_NO_UNICODE_TRANSLATION);
      d = {kReplacement, d.length, true};
    }
    BYTE bytes[4];
    int count = d.valid ? EncodeBytes(page, d.code, bytes) : 0;
    if (count == 0) {
      out.Put(fallback.bytes, fallback.count);
      usedDefault = TRUE;
    } else {
      out.Put(bytes, count);
    }
  }
  // Written before Finish, so the caller gets the flag for a size query and for a destination that
  // is too small as well.
  if (lpUsedDefaultChar) *lpUsedDefaultChar = usedDefault;
  return out.Finish();
}

UINT WINAPI GetACP() { return kSystemCodePage; }

UINT WINAPI GetOEMCP() { return kSystemCodePage; }

BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar) {
  Page page;
  if (!ResolvePage(CodePage, page)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Unicode pages have no lead bytes; the form test also keeps the null table from being read.
  return page.form == Form::Table && page.table->lead[TestChar] ? TRUE : FALSE;
}

BOOL WINAPI IsValidCodePage(UINT CodePage) {
  Page page;
  // The aliases must be refused before ResolvePage, which would turn them into 932 and accept
  // them.
  if (CodePage == CP_ACP || CodePage == CP_OEMCP || CodePage == CP_THREAD_ACP) return FALSE;
  // For a legacy page this asks FindByteTable, so the first query may build the whole table.
  return ResolvePage(CodePage, page) ? TRUE : FALSE;
}
