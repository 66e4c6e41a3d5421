/*
 * Checks conversion between character codes, reading and writing of single characters, the narrow
 * and wide string helpers and a printf-like formatter. Texts are kept as raw bytes in the order
 * each code stores them, so results can be compared exactly, terminator included. Many output
 * buffers are filled with X first, which makes writes beyond the expected end visible. The
 * formatter is reached through Format, and ExpectLikeSnprintf compares it with the C library. The
 * selected narrow code is shared state, so the test that changes it puts 932 back at the end.
 */
#include "Source/Library/Main/VrChar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

using namespace ViRer;

namespace {

using Bytes = std::string;

// One text written out in each code that holds it.
struct Sample {
  // 65001 is UTF-8, 1200 and 1201 are UTF-16 with the low and the high byte first, and 32766 and
  // 32767 are the same for UTF-32. The three-digit codes are East Asian double-byte sets.
  int code;
  Bytes bytes;  // without terminator
};

// A group may list only codes that can hold the whole text, because each entry is converted to
// each other one and must match byte for byte. Entries containing zero bytes need an explicit
// length, or the string would end at the first zero.
const std::vector<std::vector<Sample>> kSameText = {
    {
        // 日本語
        {932, "\x93\xFA\x96\x7B\x8C\xEA"},
        {65001, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
        {1200, "\xE5\x65\x2C\x67\x9E\x8A"},
        {1201, "\x65\xE5\x67\x2C\x8A\x9E"},
        {32766, Bytes("\xE5\x65\0\0\x2C\x67\0\0\x9E\x8A\0\0", 12)},
        {32767, Bytes("\0\0\x65\xE5\0\0\x67\x2C\0\0\x8A\x9E", 12)},
    },
    {
        // 中文
        {936, "\xD6\xD0\xCE\xC4"},
        {950, "\xA4\xA4\xA4\xE5"},
        {65001, "\xE4\xB8\xAD\xE6\x96\x87"},
        {1200, "\x2D\x4E\x87\x65"},
        {32767, Bytes("\0\0\x4E\x2D\0\0\x65\x87", 8)},
    },
    {
        // 한국어
        {949, "\xC7\xD1\xB1\xB9\xBE\xEE"},
        {65001, "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4"},
        {1201, "\xD5\x5C\xAD\x6D\xC5\xB4"},
    },
    {
        // €é
        {1252, "\x80\xE9"},
        {32764, "\xA4\xE9"},
        {65001, "\xE2\x82\xAC\xC3\xA9"},
        {1200, Bytes("\xAC\x20\xE9\x00", 4)},
        {32766, Bytes("\xAC\x20\0\0\xE9\0\0\0", 8)},
    },
    {
        // 😀 beyond the 16-bit plane
        {65001, "\xF0\x9F\x98\x80"},
        {1200, Bytes("\x3D\xD8\x00\xDE", 4)},
        {1201, Bytes("\xD8\x3D\xDE\x00", 4)},
        {32766, Bytes("\x00\xF6\x01\x00", 4)},
        {32767, Bytes("\x00\x01\xF6\x00", 4)},
    },
};

// The terminator is one unit of the code, so one, two or four zero bytes.
Bytes Terminated(const Sample& s) { return s.bytes + Bytes(static_cast<size_t>(CharCode_GetUnitSize(s.code)), '\0'); }

TEST(VrChar, ConvertsEveryPairOfCodesHoldingTheText) {
  for (const auto& group : kSameText) {
    for (const Sample& from : group) {
      for (const Sample& to : group) {
        SCOPED_TRACE(testing::Message() << from.code << " -> " << to.code);
        Bytes src = Terminated(from), want = Terminated(to);
        // Without a destination the call only measures, and the size includes the terminator:
        // three characters in UTF-16 need 6 + 2 = 8 bytes. A length of -1 means the source is
        // terminated.
        EXPECT_EQ(ConvertCharCodeString(src.data(), -1, from.code, nullptr, 0, to.code), static_cast<int>(want.size()));
        Bytes out(want.size() + 4, 'X');
        EXPECT_EQ(ConvertCharCodeString(src.data(), from.code, out.data(), out.size(), to.code),
                  static_cast<int>(want.size()));
        EXPECT_EQ(out.substr(0, want.size()), want);
        EXPECT_EQ(out.substr(want.size()), "XXXX");
      }
    }
  }
}

TEST(VrChar, ConversionStopsAtWholeCharactersWithinTheDestination) {
  const char sjis[] = "\x93\xFA\x96\x7B\x8C\xEA";
  // 日本語 in UTF-16 needs 8 bytes; one short keeps two characters.
  Bytes out(10, 'X');
  // With 7 bytes, two characters and the terminator take 6; a third would need 8. The cut text is
  // still terminated and the return value is the number of bytes actually written.
  EXPECT_EQ(ConvertCharCodeString(sjis, -1, 932, out.data(), 7, 1200), 6);
  EXPECT_EQ(out, Bytes("\xE5\x65\x2C\x67\0\0XXXX", 10));
  out.assign(10, 'X');
  EXPECT_EQ(ConvertCharCodeString(sjis, -1, 932, out.data(), 4, 65001), 4);
  EXPECT_EQ(out, Bytes("\xE6\x97\xA5\0XXXXXX", 10));
  // No room even for the terminator: nothing is written.
  out.assign(4, 'X');
  EXPECT_EQ(ConvertCharCodeString(sjis, -1, 932, out.data(), 1, 1200), 0);
  EXPECT_EQ(out, "XXXX");
  EXPECT_EQ(ConvertCharCodeString(nullptr, -1, 932, out.data(), 4, 1200), -1);
  EXPECT_EQ(ConvertCharCodeString(sjis, -1, 12345, out.data(), 4, 1200), -1);
}

struct OddConversion {
  Bytes src;
  // Counts units of the source code, not bytes: 3 in UTF-16 covers six bytes. With -1 the text
  // runs to its terminator.
  int length;
  int from, to;
  Bytes want;  // with terminator
};

TEST(VrChar, ConversionOfInvalidUnmappableAndCountedSources) {
  // Unreadable input becomes U+FFFD, or a question mark where the target cannot hold that
  // character. A broken sequence uses up only its own bytes, so the letter or space after it
  // survives. Readable characters with no form in the target also become a question mark.
  const OddConversion cases[] = {
      {Bytes("a\0b\0c\0d\0\0\0", 10), 3, 1200, 65001, Bytes("abc\0", 4)},
      {"\x93\xFA\x96", 3, 932, 65001, Bytes("\xE6\x97\xA5\xEF\xBF\xBD\0", 7)},  // lone lead at the end
      {"\x93\xFA\x96", 3, 932, 1252, Bytes("??\0", 3)},
      {"\x81 A", -1, 932, 65001, Bytes("\xEF\xBF\xBD A\0", 6)},  // lead before a space
      {"\xE6\x97"
       "A",
       -1, 65001, 1200,
       Bytes("\xFD\xFF"
             "A\0\0\0",
             6)},  // bad continuation
      {Bytes("\x00\xD8"
             "A\0\0\0",
             6),
       -1, 1200, 65001,
       Bytes("\xEF\xBF\xBD"
             "A\0",
             5)},  // unpaired surrogate
      {"\xC3\xA9"
       "A",
       -1, 65001, 932, Bytes("?A\0", 3)},  // é has no Shift-JIS form
      {"\x80"
       "A",
       -1, 32765, 65001,
       Bytes("\xEF\xBF\xBD"
             "A\0",
             5)},  // not ASCII
      {"Az", -1, 32765, 1200, Bytes("A\0z\0\0\0", 6)},
  };
  for (const OddConversion& c : cases) {
    SCOPED_TRACE(c.src);
    Bytes out(16, 'X');
    EXPECT_EQ(ConvertCharCodeString(c.src.data(), c.length, c.from, out.data(), out.size(), c.to),
              static_cast<int>(c.want.size()));
    EXPECT_EQ(out.substr(0, c.want.size()), c.want);
  }
}

struct CharBytesCase {
  int code;
  Bytes text;
  // The byte length of the first character, 0 at the end of the text, or -1 for a malformed or cut
  // one.
  int want;
};

TEST(VrChar, GetCharBytes) {
  const CharBytesCase cases[] = {
      {65001, "A", 1},
      {65001, "\xC3\xA9", 2},
      {65001, "\xE6\x97\xA5", 3},
      {65001, "\xF0\x9F\x98\x80", 4},
      {65001, "\x80", -1},
      {65001, "\xE6\x97", -1},      // cut by the terminator
      {65001, "\xC0\x80", -1},      // overlong
      {65001, "\xED\xA0\x80", -1},  // surrogate
      {65001, "", 0},
      {932, "\x93\xFA", 2},
      {932, "\x93", -1},  // lead byte before the terminator
      {932, "\x81 ", -1},
      {932, "\xB1", 1},
      {932, "\xA0", -1},
      {936, "\xD6\xD0", 2},
      {950, "\xA4\xA4", 2},
      {949, "\x8C\x63", 2},
      {1252, "\x80", 1},
      {32765, "\x80", -1},
      {1200, Bytes("A\0\0\0", 4), 2},
      {1200, Bytes("\x3D\xD8\x00\xDE\0\0", 6), 4},
      {1200,
       Bytes("\x3D\xD8"
             "A\0\0\0",
             6),
       -1},
      {32766, Bytes("\x00\xF6\x01\x00\0\0\0\0", 8), 4},
      {32766, Bytes("\x00\x00\x11\x00\0\0\0\0", 8), -1},
  };
  for (const CharBytesCase& c : cases) {
    // Four zero bytes terminate the text in any of these codes, including the four-byte ones.
    Bytes text = c.text + Bytes(4, '\0');
    EXPECT_EQ(CharCode_GetCharBytes(c.code, text.data()), c.want) << c.code << " " << c.text;
  }
}

TEST(VrChar, GetCharAndPutCharAreInverse) {
  struct Case {
    int code;
    Bytes bytes;
    // Double-byte characters are packed with the lead byte on top, as in 0x93FA. In the Unicode
    // codes the value is the code point, even when it is stored as a surrogate pair.
    DWORD value;
  };
  const Case cases[] = {
      {932, "\x93\xFA", 0x93FA},       {932, "\xB1", 0xB1},
      {65001, "\xE6\x97\xA5", 0x65E5}, {1200, Bytes("\x3D\xD8\x00\xDE", 4), 0x1F600},
      {1201, "\x65\xE5", 0x65E5},      {32767, Bytes("\0\x01\xF6\0", 4), 0x1F600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Bytes text = c.bytes + Bytes(4, '\0');
    int used = 0;
    EXPECT_EQ(CharCode_GetChar(text.data(), c.code, &used), c.value);
    EXPECT_EQ(used, static_cast<int>(c.bytes.size()));
    char out[8] = {};
    EXPECT_EQ(CharCode_PutChar(c.value, c.code, out, sizeof out), static_cast<int>(c.bytes.size()));
    EXPECT_EQ(Bytes(out, c.bytes.size()), c.bytes);
    // One byte short: nothing written.
    char small[8] = "XXXXXXX";
    EXPECT_EQ(CharCode_PutChar(c.value, c.code, small, c.bytes.size() - 1), 0);
    EXPECT_EQ(Bytes(small), "XXXXXXX");
  }
  int used = 0;
  EXPECT_EQ(CharCode_GetChar("", 65001, &used), 0u);
  // A lone surrogate and a value above 0x10FFFF are not characters, so they have no encoding to
  // write.
  EXPECT_EQ(CharCode_PutChar(0xD800, 65001, nullptr, 0), 0);
  EXPECT_EQ(CharCode_PutChar(0x110000, 1200, nullptr, 0), 0);
  EXPECT_EQ(CharCode_CharToUnicode(0x93FA, 932), 0x65E5u);
  EXPECT_EQ(CharCode_UnicodeToChar(0x65E5, 932), 0x93FAu);
  EXPECT_EQ(CharCode_UnicodeToChar(0xE9, 932), VR_CHARCODE_INVALID_CHAR);
}

TEST(VrChar, LengthsAndUnitSizes) {
  // Length is counted in units, not characters: the same two characters are 2 units in UTF-16 and
  // 6 in UTF-8.
  EXPECT_EQ(CharCode_StrLen(1200, u"日本"), 2);
  EXPECT_EQ(CharCode_StrLen(65001, "日本"), 6);
  EXPECT_EQ(CharCode_StrLen(32766, U"ab"), 2);
  EXPECT_EQ(CharCode_StrLen(932, nullptr), -1);
  const int units[][2] = {{932, 1},   {936, 1},  {949, 1},  {950, 1},   {1252, 1},  {65001, 1}, {32764, 1},
                          {32765, 1}, {1200, 2}, {1201, 2}, {32766, 4}, {32767, 4}, {12345, -1}};
  for (const auto& u : units) EXPECT_EQ(CharCode_GetUnitSize(u[0]), u[1]) << u[0];
}

TEST(VrChar, CompareAndParse) {
  // The limit counts characters, not bytes. The first two are equal, and only the third makes the
  // next comparison differ.
  EXPECT_EQ(CharCode_StrNCmp(65001, "日本語", "日本人", 2), 0);
  EXPECT_LT(CharCode_StrNCmp(65001, "日本人", "日本語", 3), 0);  // U+4EBA < U+8A9E
  EXPECT_GT(CharCode_StrNCmp(1200, u"abd", u"abc", 5), 0);
  EXPECT_EQ(CharCode_StrNCmp(1200, u"ab", u"ab", 5), 0);
  EXPECT_LT(CharCode_StrNCmp(932, "ab", "abc", 5), 0);
  EXPECT_LT(CharStrCmp("a", "\xE6"), 0);  // unsigned bytes
  EXPECT_EQ(CharStrCmp("LOOP", "LOOP"), 0);

  struct Case {
    const char* text;
    LONGLONG want;
  };
  // Parsing skips leading white space, takes a sign and stops at the first character that is not a
  // digit. The smallest value has a magnitude one above LLONG_MAX, so it cannot be built as a
  // positive number and then negated.
  const Case cases[] = {{"  -123abc", -123},
                        {"+42", 42},
                        {"\t\n7", 7},
                        {"x5", 0},
                        {"", 0},
                        {"9223372036854775807", LLONG_MAX},
                        {"-9223372036854775808", LLONG_MIN}};
  for (const Case& c : cases) EXPECT_EQ(CharCode_StrToInt64(32765, c.text), c.want) << c.text;
  EXPECT_EQ(CharCode_StrToInt64(1200, u" 99 "), 99);
  EXPECT_EQ(CharCode_StrToInt64(32766, U"-5"), -5);
  EXPECT_EQ(CharCode_StrToInt64(32765, nullptr), 0);
}

TEST(VrChar, CurrentCodesAndFontCharSet) {
  SetupDefaultCharCodeFormat();
  EXPECT_EQ(CharCodeSystem.WideCharCodeFormat, 1200);
  EXPECT_EQ(GetNarrowCharCodeFormat(), 932);
  const int sets[][2] = {{932, 1}, {949, 2}, {950, 3}, {936, 4}, {1252, 5}, {32764, 6}, {65001, 7}, {32765, 0}};
  for (const auto& s : sets) {
    ASSERT_EQ(SelectNarrowCharCode(s[0]), 0);
    EXPECT_EQ(GetFontCharSet(), s[1]) << s[0];
  }
  EXPECT_EQ(CharStrLen("日本"), 6);  // UTF-8 was selected last but one; ASCII counts bytes too
  // A code with two-byte units cannot serve as the narrow code, and unknown numbers are refused
  // too. A failed call keeps the earlier selection, which is still 32765.
  EXPECT_EQ(SelectNarrowCharCode(1200), -1);
  EXPECT_EQ(SelectNarrowCharCode(4242), -1);
  EXPECT_EQ(GetNarrowCharCodeFormat(), 32765);
  SelectNarrowCharCode(932);
}

TEST(VrChar, WideStringHelpers) {
  EXPECT_EQ(WideStrLen(u"日本語"), 3);
  EXPECT_EQ(WideStrCmp(u"abc", u"abc"), 0);
  EXPECT_LT(WideStrCmp(u"ab", u"abc"), 0);
  EXPECT_GT(WideStrCmp(u"\xFF01", u"a"), 0);

  WCHAR dest[5] = {u'X', u'X', u'X', u'X', u'X'};
  // The size is in bytes: three units hold two characters and the terminator. When the text is too
  // long the part that fits is still copied and terminated, and -1 reports the cut.
  EXPECT_EQ(WideStrCpyS(dest, 3 * sizeof(WCHAR), u"ab"), 0);
  EXPECT_EQ(std::u16string(dest, 4), std::u16string(u"ab\0X", 4));
  EXPECT_EQ(WideStrCpyS(dest, 3 * sizeof(WCHAR), u"abc"), -1);
  EXPECT_EQ(std::u16string(dest, 4), std::u16string(u"ab\0X", 4));
  // A pair is never cut in half.
  EXPECT_EQ(WideStrCpyS(dest, 3 * sizeof(WCHAR), u"a\U0001F600"), -1);
  EXPECT_EQ(std::u16string(dest, 2), std::u16string(u"a\0", 2));
  EXPECT_EQ(WideStrCpyS(dest, 1, u"a"), -1);  // less than one unit of room
  // With no room for a terminator nothing is written, so the text from the previous call is still
  // there.
  EXPECT_EQ(dest[0], u'a');
}

// Turns the variable arguments into the list CharCode_VFormat expects. The first code is that of
// the format text and the output; 932 and 1200 are passed as the narrow and wide codes, so %ls
// takes UTF-16 whatever the output code is.
int Format(int code, void* buffer, size_t size, const void* format, ...) {
  va_list args;
  va_start(args, format);
  int n = CharCode_VFormat(code, 0, 932, 1200, buffer, size, format, args);
  va_end(args);
  return n;
}

// Uses the C library as the reference for both the text and the returned length. The longest
// result, 1e300 printed with %f, is a little over 300 characters and fits into 512.
template <class... A>
void ExpectLikeSnprintf(const char* format, A... args) {
  char want[512], got[512];
  int n = std::snprintf(want, sizeof want, format, args...);
  std::memset(got, 'X', sizeof got);
  EXPECT_EQ(Format(65001, got, sizeof got, format, args...), n) << format;
  EXPECT_STREQ(got, want) << format;
}

TEST(VrChar, FormatMatchesTheCLibrary) {
  for (const char* f :
       {"%d",   "%i",  "%5d|", "%-5d|", "%05d", "%+d", "% d",  "%.3d", "%8.3d", "%-+8.3d|", "%x",  "%X",
        "%08x", "%#x", "%#o",  "%o",    "%u",   "%hd", "%hhd", "%hu",  "%.0d",  "%#.0o",    "%*d", "%%%d%%"}) {
    // 70000 does not fit into a short or a char, so %hd and %hhd have to cut it down, to 4464 and
    // 112. The magnitude of INT_MIN does not fit into an int, and 0 with precision 0 prints no
    // digits at all.
    for (int v : {0, 7, -42, 65, 70000, INT_MAX, INT_MIN}) {
      // The star takes its width from an extra int argument that comes before the value.
      if (std::string(f) == "%*d")
        ExpectLikeSnprintf(f, 6, v);
      else
        ExpectLikeSnprintf(f, v);
    }
  }
  for (const char* f : {"%lld", "%llu", "%llx", "%020lld", "%+lld", "%.25llX"})
    for (long long v : {0LL, -1LL, LLONG_MIN, LLONG_MAX, 1234567890123LL}) ExpectLikeSnprintf(f, v);
  // The values include negative zero, which keeps its sign, and both infinities, which are not
  // padded with zeros even under %010.3f.
  for (const char* f : {"%f", "%.1f", "%.3f", "%e", "%g", "%10.2f|", "%-10.2f|", "%+.2e", "%010.3f", "% f", "%G",
                        "%#.0f", "%.0e", "%E"})
    for (double v : {0.0, -0.0, 1.5, -2.25, 3.14159265358979, 1e-5, 6.02e23, 1e300, 1.0 / 0.0, -1.0 / 0.0})
      ExpectLikeSnprintf(f, v);
  for (const char* f : {"%s", "[%10s]", "[%-10s]", "%.2s", "%.0s|", "%5.1s|"})
    for (const char* v : {"", "abc", "hello world"}) ExpectLikeSnprintf(f, v);
  ExpectLikeSnprintf("%s=%d (%5.1f%%) %c", "key", 12, 99.44, 'z');
}

TEST(VrChar, FormatInOtherCodes) {
  char16_t w[32];
  EXPECT_EQ(Format(1200, w, 32, u"%s=%04d", u"名前", 7), 7);
  EXPECT_EQ(std::u16string(w), u"名前=0007");
  // Width counts units of the output code.
  EXPECT_EQ(Format(1200, w, 32, u"[%4s]", u"日本"), 6);
  EXPECT_EQ(std::u16string(w), u"[  日本]");
  // A wide argument in a Shift-JIS format, and a Shift-JIS character.
  char s[32];
  // %c takes a packed double-byte value and writes both bytes, so the length is 4 + 2.
  EXPECT_EQ(Format(932, s, sizeof s, "%ls%c", u"日本", 0x8CEA), 6);
  EXPECT_EQ(Bytes(s), "\x93\xFA\x96\x7B\x8C\xEA");
  // Precision never splits a character.
  EXPECT_EQ(Format(932, s, sizeof s, "%.3s|", "\x93\xFA\x96\x7B"), 3);
  EXPECT_EQ(Bytes(s), "\x93\xFA|");
  char32_t u[16];
  EXPECT_EQ(Format(32766, u, 16, U"%d%ls", -5, u"\U0001F600"), 3);
  EXPECT_EQ(std::u32string(u), U"-5\U0001F600");
  EXPECT_EQ(Format(65001, s, sizeof s, "%p", reinterpret_cast<void*>(0xABCDEF)), 16);
  EXPECT_EQ(Bytes(s), "0000000000ABCDEF");
  EXPECT_EQ(Format(65001, s, sizeof s, "%s", static_cast<const char*>(nullptr)), 6);
  EXPECT_EQ(Bytes(s), "(null)");
}

TEST(VrChar, FormatCutsAtTheBufferEnd) {
  char s[8];
  std::memset(s, 'X', sizeof s);
  // Unlike snprintf, the return value is the number of units written, 3, not the length the full
  // text would have had.
  EXPECT_EQ(Format(65001, s, 4, "abcdef%d", 12345), 3);
  EXPECT_EQ(Bytes(s, 5), Bytes("abc\0X", 5));
  // A two-byte character that does not fit is left out whole.
  std::memset(s, 'X', sizeof s);
  EXPECT_EQ(Format(932, s, 3, "a%s", "\x93\xFA"), 1);
  EXPECT_EQ(Bytes(s, 4), Bytes("a\0XX", 4));
  char16_t w[4] = {u'X', u'X', u'X', u'X'};
  // For wide output the size counts units, not bytes. The letter, the surrogate pair and the
  // terminator need 4 units, so with 3 the whole pair is dropped.
  EXPECT_EQ(Format(1200, w, 3, u"%s", u"a\U0001F600"), 1);
  EXPECT_EQ(std::u16string(w, 4), std::u16string(u"a\0XX", 4));
  // Huge widths and precisions only fill what fits.
  EXPECT_EQ(Format(65001, s, sizeof s, "%1000000d", 1), 7);
  EXPECT_EQ(Format(65001, s, sizeof s, "%.100000f", 1.0), 7);
  EXPECT_EQ(Bytes(s), "1.00000");
  // A buffer of size 0 cannot even hold the terminator, which is reported as an error.
  EXPECT_EQ(Format(65001, s, 0, "x"), -1);
  // Text in an unknown code reads as empty rather than running on.
  EXPECT_EQ(CharCode_StrNCmp(4242, "a", "b", 1), 0);
  // Starting at 7 shows that the count is set to 0 even when the code is unknown.
  int used = 7;
  EXPECT_EQ(CharCode_GetChar("abc", 4242, &used), 0u);
  EXPECT_EQ(used, 0);
}

}  // namespace
