// Character codes: the current codes and the per-character services.
#include "Source/Library/Main/VrChar.h"

#include "platform/codepage/CodePage.h"

namespace ViRer {

CharCodeSystemState CharCodeSystem = {0, VR_CHARCODE_SHIFTJIS, VR_CHARCODE_UTF16LE};

namespace {

enum class Form { Unknown, Legacy, Utf8, Utf16, Utf32 };

// How the library handles one code, and the system page behind it.
struct CodeInfo {
  Form form;
  UINT page;
  int unit;
  bool bigEndian;
};

// Folds the alternative numbers of a code into one entry, so the rest works only with form and
// page. The first five legacy codes are themselves the page numbers passed to the system.
CodeInfo LookUpCode(int code) {
  switch (code) {
    case VR_CHARCODE_SHIFTJIS:
    case VR_CHARCODE_GBK:
    case VR_CHARCODE_UHC:
    case VR_CHARCODE_BIG5:
    case VR_CHARCODE_WINDOWS1252: return {Form::Legacy, static_cast<UINT>(code), 1, false};
    case VR_CHARCODE_ISO8859_15:
    case 28605: return {Form::Legacy, 28605, 1, false};
    case VR_CHARCODE_ASCII:
    case 20127: return {Form::Legacy, 20127, 1, false};
    case VR_CHARCODE_UTF8: return {Form::Utf8, 65001, 1, false};
    case VR_CHARCODE_UTF16LE: return {Form::Utf16, 1200, 2, false};
    case VR_CHARCODE_UTF16BE: return {Form::Utf16, 1201, 2, true};
    case VR_CHARCODE_UTF32LE:
    case 12000: return {Form::Utf32, 12000, 4, false};
    case VR_CHARCODE_UTF32BE:
    case 12001: return {Form::Utf32, 12001, 4, true};
    default: return {Form::Unknown, 0, -1, false};
  }
}

// Excludes the surrogate range D800 to DFFF, which has meaning only in UTF-16 pairs, and
// everything past 10FFFF.
bool IsUnicodeScalar(DWORD u) { return u < 0x110000 && (u < 0xD800 || u >= 0xE000); }

// Assembles the unit byte by byte, so p needs no alignment and the machine's byte order does not
// matter. Big-endian 30 42 takes p[1] as the low byte and p[0] as the high one, giving 0x3042.
DWORD ReadUnit(const BYTE* p, const CodeInfo& info) {
  DWORD v = 0;
  for (int i = 0; i < info.unit; ++i) v |= static_cast<DWORD>(p[info.bigEndian ? info.unit - 1 - i : i]) << (8 * i);
  return v;
}

// UTF-16 units of a scalar; the unit count.
int ToUtf16(DWORD u, WCHAR units[2]) {
  if (u < 0x10000) {
    units[0] = static_cast<WCHAR>(u);
    return 1;
  }
  units[0] = static_cast<WCHAR>(0xD800 + ((u - 0x10000) >> 10));
  units[1] = static_cast<WCHAR>(0xDC00 + ((u - 0x10000) & 0x3FF));
  return 2;
}

// Reverses ToUtf16 without checking: with count 2 the units must be a high and then a low
// surrogate.
DWORD FromUtf16(const WCHAR* units, int count) {
  if (count == 2) return 0x10000 + ((static_cast<DWORD>(units[0]) - 0xD800) << 10) + (units[1] - 0xDC00);
  return units[0];
}

// Bytes of the character at p as the code's structure gives them, reading
// no more than `left` bytes; validity is decided by the system page.
std::size_t CharExtent(const CodeInfo& info, const BYTE* p, std::size_t left) {
  switch (info.form) {
    case Form::Legacy:
      // No trail byte of these pages lies below 0x40, so a lead byte before
      // a terminator, a control or a digit stands alone.
      return left >= 2 && p[1] >= 0x40 && IsDBCSLeadByteEx(info.page, p[0]) ? 2 : 1;
    case Form::Utf8: {
      // Bytes 80 to C1 and F5 upwards cannot start a sequence and count as one byte each.
      std::size_t need = p[0] < 0xC2 ? 1 : p[0] < 0xE0 ? 2 : p[0] < 0xF0 ? 3 : p[0] < 0xF5 ? 4 : 1;
      // Stops at the first byte that is not a continuation, so a broken sequence swallows neither
      // the next character nor the terminator: E3 81 41 gives 2, and 41 is read next. The length
      // is tested before the byte is touched.
      for (std::size_t i = 1; i < need; ++i)
        if (i >= left || (p[i] & 0xC0) != 0x80) return i;
      return need;
    }
    case Form::Utf16: {
      DWORD u = ReadUnit(p, info);
      // Only a high surrogate followed by a low one takes 4 bytes; a lone surrogate is 2 bytes and
      // is left for DecodeUnicode to judge.
      if (u >= 0xD800 && u < 0xDC00 && left >= 4) {
        DWORD next = ReadUnit(p + 2, info);
        if (next >= 0xDC00 && next < 0xE000) return 4;
      }
      return 2;
    }
    default: return 4;
  }
}

// The scalar of the bytes of one character of a Unicode code.
DWORD DecodeUnicode(const CodeInfo& info, const BYTE* p, std::size_t bytes) {
  WCHAR units[2];
  // The strict flag makes malformed bytes fail instead of turning into a replacement character,
  // and the failure becomes VR_CHARCODE_INVALID_CHAR below.
  int n = MultiByteToWideChar(info.page, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(p),
                              static_cast<int>(bytes), units, 2);
  if (n == 1 || n == 2) return FromUtf16(units, n);
  return VR_CHARCODE_INVALID_CHAR;
}

// The bytes of a legacy character value, big-endian; the byte count, or 0
// when the value cannot be one character.
int LegacyBytes(DWORD value, const CodeInfo& info, BYTE bytes[2]) {
  if (value < 0x100) {
    bytes[0] = static_cast<BYTE>(value);
    return 1;
  }
  if (value > 0xFFFF || !IsDBCSLeadByteEx(info.page, static_cast<BYTE>(value >> 8))) return 0;
  bytes[0] = static_cast<BYTE>(value >> 8);
  bytes[1] = static_cast<BYTE>(value);
  return 2;
}

bool IsSpace(DWORD c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// Sets only the wide code, so a narrow code chosen earlier survives. The functions below that read
// or change the state call it first.
int SetupDefaultCharCodeFormat() {
  if (CharCodeSystem.InitializeFlag == 0) {
    CharCodeSystem.WideCharCodeFormat = VR_CHARCODE_UTF16LE;
    CharCodeSystem.InitializeFlag = 1;
  }
  return 0;
}

int SelectNarrowCharCode(int charCodeFormat) {
  // Narrow text is held in char strings, so only codes with one-byte units pass; UTF-16 gives 2,
  // UTF-32 gives 4 and an unknown code -1.
  if (CharCode_GetUnitSize(charCodeFormat) != 1) return -1;
  SetupDefaultCharCodeFormat();
  CharCodeSystem.NarrowCharCodeFormat = charCodeFormat;
  return 0;
}

int GetNarrowCharCodeFormat() {
  SetupDefaultCharCodeFormat();
  return CharCodeSystem.NarrowCharCodeFormat;
}

int GetWideCharCodeFormat() {
  SetupDefaultCharCodeFormat();
  return CharCodeSystem.WideCharCodeFormat;
}

int GetFontCharSet() {
  switch (GetNarrowCharCodeFormat()) {
    case VR_CHARCODE_SHIFTJIS: return 1;
    case VR_CHARCODE_UHC: return 2;
    case VR_CHARCODE_BIG5: return 3;
    case VR_CHARCODE_GBK: return 4;
    case VR_CHARCODE_WINDOWS1252: return 5;
    case VR_CHARCODE_ISO8859_15:
    case 28605: return 6;
    case VR_CHARCODE_UTF8: return 7;
    default: return 0;
  }
}

int CharCode_GetUnitSize(int charCodeFormat) { return LookUpCode(charCodeFormat).unit; }

// Counts units, not characters: a two-byte Shift-JIS character adds 2. The whole unit must be zero
// to end the text, so the 41 00 of a UTF-16 letter does not. The text must be terminated, as there
// is no limit.
int CharCode_StrLen(int charCodeFormat, const void* text) {
  CodeInfo info = LookUpCode(charCodeFormat);
  if (!text || info.form == Form::Unknown) return -1;
  const BYTE* p = static_cast<const BYTE*>(text);
  int n = 0;
  while (ReadUnit(p + static_cast<std::size_t>(n) * info.unit, info) != 0) ++n;
  return n;
}

int CharStrLen(const char* text) { return CharCode_StrLen(GetNarrowCharCodeFormat(), text); }

// A value of 0 has two meanings told apart by bytesUsed: the unit size at a terminator, 0 when
// nothing could be read. Malformed input returns VR_CHARCODE_INVALID_CHAR with a count above 0, so
// a caller can step past it.
DWORD CharCode_GetCharBounded(const void* text, std::size_t bytesLeft, int charCodeFormat, int* bytesUsed) {
  CodeInfo info = LookUpCode(charCodeFormat);
  int used = 0;
  DWORD value = 0;
  const BYTE* p = static_cast<const BYTE*>(text);
  if (!p || info.form == Form::Unknown || bytesLeft < static_cast<std::size_t>(info.unit)) {
    // Nothing readable, or a partial unit at the end: reads as the end.
  } else if (ReadUnit(p, info) == 0) {
    used = info.unit;
  } else {
    std::size_t bytes = CharExtent(info, p, bytesLeft);
    used = static_cast<int>(bytes);
    if (info.form != Form::Legacy) {
      value = DecodeUnicode(info, p, bytes);
    } else if (bytes == 2) {
      // Not yet checked against the page: an unassigned pair still returns its value, and
      // CharCode_CharToUnicode is what rejects it.
      value = static_cast<DWORD>(p[0]) << 8 | p[1];
    } else {
      // CharExtent gives a lead byte length 1 when no trail byte can follow, so here it is an
      // incomplete character.
      value = IsDBCSLeadByteEx(info.page, p[0]) ? VR_CHARCODE_INVALID_CHAR : p[0];
    }
  }
  if (bytesUsed) *bytesUsed = used;
  return value;
}

DWORD CharCode_GetChar(const void* text, int charCodeFormat, int* bytesUsed) {
  // The largest size_t stands for no limit, so the text must end with a terminator.
  return CharCode_GetCharBounded(text, static_cast<std::size_t>(-1), charCodeFormat, bytesUsed);
}

// Returns the byte count, or 0 when the value has no encoding or does not fit, in which case the
// buffer is untouched. A null buffer asks for the size alone. No terminator is added.
int CharCode_PutChar(DWORD charValue, int charCodeFormat, void* buffer, std::size_t bufferSize) {
  CodeInfo info = LookUpCode(charCodeFormat);
  // Four bytes hold the longest result: a four-byte UTF-8 sequence, a surrogate pair or one UTF-32
  // unit.
  BYTE bytes[4];
  int n = 0;
  if (info.form == Form::Legacy) {
    n = LegacyBytes(charValue, info, bytes);
  } else if (info.form != Form::Unknown && IsUnicodeScalar(charValue)) {
    WCHAR units[2];
    int count = ToUtf16(charValue, units);
    n = WideCharToMultiByte(info.page, 0, units, count, reinterpret_cast<char*>(bytes), 4, nullptr, nullptr);
  }
  if (n <= 0) return 0;
  if (!buffer) return n;
  if (static_cast<std::size_t>(n) > bufferSize) return 0;
  for (int i = 0; i < n; ++i) static_cast<BYTE*>(buffer)[i] = bytes[i];
  return n;
}

int CharCode_GetCharBytes(int charCodeFormat, const void* text) {
  if (!text || LookUpCode(charCodeFormat).form == Form::Unknown) return -1;
  int used = 0;
  DWORD value = CharCode_GetChar(text, charCodeFormat, &used);
  if (value == 0) return 0;
  // Catches both malformed Unicode and legacy byte pairs that the page does not assign, which
  // CharCode_GetChar lets through.
  if (CharCode_CharToUnicode(value, charCodeFormat) == VR_CHARCODE_INVALID_CHAR) return -1;
  return used;
}

DWORD CharCode_CharToUnicode(DWORD charValue, int charCodeFormat) {
  CodeInfo info = LookUpCode(charCodeFormat);
  if (info.form == Form::Unknown) return VR_CHARCODE_INVALID_CHAR;
  if (info.form != Form::Legacy) return IsUnicodeScalar(charValue) ? charValue : VR_CHARCODE_INVALID_CHAR;
  BYTE bytes[2];
  int n = LegacyBytes(charValue, info, bytes);
  if (n == 0) return VR_CHARCODE_INVALID_CHAR;
  WCHAR units[2];
  int count = MultiByteToWideChar(info.page, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes), n, units, 2);
  // Two units count only as a surrogate pair; a page may also map one character to two separate
  // code points, which a single scalar cannot hold.
  if (count == 1 || (count == 2 && units[0] >= 0xD800 && units[0] < 0xDC00)) return FromUtf16(units, count);
  return VR_CHARCODE_INVALID_CHAR;
}

DWORD CharCode_UnicodeToChar(DWORD unicode, int charCodeFormat) {
  CodeInfo info = LookUpCode(charCodeFormat);
  if (info.form == Form::Unknown || !IsUnicodeScalar(unicode)) return VR_CHARCODE_INVALID_CHAR;
  if (info.form != Form::Legacy) return unicode;
  WCHAR units[2];
  int count = ToUtf16(unicode, units);
  char bytes[4];
  BOOL usedDefault = FALSE;
  int n = WideCharToMultiByte(info.page, 0, units, count, bytes, 4, nullptr, &usedDefault);
  // usedDefault means the page lacks the character and a substitute was written, so the bytes must
  // not be taken as the answer.
  if (usedDefault || n < 1 || n > 2) return VR_CHARCODE_INVALID_CHAR;
  // The casts to BYTE stop a signed char from spreading its sign bit: 82 A0 must become 0x82A0.
  return n == 1 ? static_cast<BYTE>(bytes[0])
                : static_cast<DWORD>(static_cast<BYTE>(bytes[0])) << 8 | static_cast<BYTE>(bytes[1]);
}

DWORD CharCode_ConvertChar(DWORD charValue, int fromCode, int toCode) {
  DWORD unicode = charValue == VR_CHARCODE_INVALID_CHAR ? charValue : CharCode_CharToUnicode(charValue, fromCode);
  // Within one code a valid character keeps its own bytes, even where the
  // code has several forms of it.
  if (fromCode == toCode && unicode != VR_CHARCODE_INVALID_CHAR) return charValue;
  // An invalid source character becomes U+FFFD in the Unicode codes; where the target cannot hold
  // the character the result is '?', so VR_CHARCODE_INVALID_CHAR is not returned.
  DWORD result = CharCode_UnicodeToChar(unicode == VR_CHARCODE_INVALID_CHAR ? 0xFFFD : unicode, toCode);
  return result == VR_CHARCODE_INVALID_CHAR ? '?' : result;
}

// count is in characters, and order follows the raw code values, not a language's sorting. Null
// sorts before any text. Both pointers move by their own byte counts.
int CharCode_StrNCmp(int charCodeFormat, const void* a, const void* b, int count) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  const BYTE* pa = static_cast<const BYTE*>(a);
  const BYTE* pb = static_cast<const BYTE*>(b);
  for (int i = 0; i < count; ++i) {
    int usedA = 0, usedB = 0;
    DWORD ca = CharCode_GetChar(pa, charCodeFormat, &usedA);
    DWORD cb = CharCode_GetChar(pb, charCodeFormat, &usedB);
    if (ca != cb) return ca < cb ? -1 : 1;
    // The values are equal here, so a zero means both texts ended together; without this test the
    // loop would read past the terminators.
    if (ca == 0 || usedA == 0) return 0;
    pa += usedA;
    pb += usedB;
  }
  return 0;
}

// Skips leading white space, takes one optional sign and stops at the first character that is not
// a digit, so "-12x" gives -12 and text without digits gives 0. The pointer never moves past the
// terminator, because 0 fails each test that advances it.
LONGLONG CharCode_StrToInt64(int charCodeFormat, const void* text) {
  if (!text) return 0;
  const BYTE* p = static_cast<const BYTE*>(text);
  int used = 0;
  DWORD c = CharCode_GetChar(p, charCodeFormat, &used);
  while (IsSpace(c)) c = CharCode_GetChar(p += used, charCodeFormat, &used);
  bool negative = c == '-';
  if (c == '-' || c == '+') c = CharCode_GetChar(p += used, charCodeFormat, &used);
  // Unsigned arithmetic: an overlong number wraps instead of overflowing.
  ULONGLONG value = 0;
  while (c >= '0' && c <= '9') {
    value = value * 10 + (c - '0');
    c = CharCode_GetChar(p += used, charCodeFormat, &used);
  }
  return static_cast<LONGLONG>(negative ? 0 - value : value);
}

int CharStrCmp(const char* a, const char* b) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  // Compared as unsigned bytes, so bytes from 0x80 up sort after ASCII even where char is signed.
  const BYTE* pa = reinterpret_cast<const BYTE*>(a);
  const BYTE* pb = reinterpret_cast<const BYTE*>(b);
  while (*pa != 0 && *pa == *pb) ++pa, ++pb;
  return *pa == *pb ? 0 : (*pa < *pb ? -1 : 1);
}

// Null gives 0 here, whereas CharStrLen gives -1. A surrogate pair counts as 2.
int WideStrLen(const WCHAR* text) {
  if (!text) return 0;
  int n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Orders by UTF-16 unit, so a character stored as a surrogate pair, starting at D800 to DBFF,
// sorts before one at FF5E.
int WideStrCmp(const WCHAR* a, const WCHAR* b) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b ? 0 : (*a < *b ? -1 : 1);
}

// destSize is in bytes: 16 bytes give room for 7 units and the terminator. With room for at least
// one unit, dest is terminated even when -1 is returned.
int WideStrCpyS(WCHAR* dest, std::size_t destSize, const WCHAR* source) {
  std::size_t room = destSize / sizeof(WCHAR);
  if (!dest || room == 0) return -1;
  if (!source) {
    dest[0] = 0;
    return -1;
  }
  std::size_t n = 0;
  while (n + 1 < room && source[n] != 0) {
    dest[n] = source[n];
    ++n;
  }
  // The loop ends at the terminator or when room runs out; a source unit still unread means the
  // second. With 6 bytes and the source 'A', D83D, DE00, the copy stops after D83D, which is then
  // dropped, leaving "A" and -1.
  bool cut = source[n] != 0;
  // A cut never leaves half of a surrogate pair behind.
  if (cut && n > 0 && dest[n - 1] >= 0xD800 && dest[n - 1] < 0xDC00) --n;
  dest[n] = 0;
  return cut ? -1 : 0;
}

}  // namespace ViRer
