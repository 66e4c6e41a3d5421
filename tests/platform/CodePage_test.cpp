/*
 * Checks the Windows code-page calls against tables of byte strings and the UTF-16 text they stand
 * for. Two helpers convert in the usual two steps, a size query and then a buffer of just that
 * size, and expect both steps to give the same count. The table tests run known and invalid texts
 * through these helpers. The other tests call the functions directly, because there the
 * terminator, the buffer size, the default character or the error code is the point. Where an
 * error code is read after a failure, it is mostly cleared beforehand, since it outlives the call
 * that set it.
 */
#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::string;

// Converts with a size query first, as callers do.
std::u16string ToWide(UINT cp, const Bytes& in, DWORD flags = 0) {
  // A null destination of size 0 asks for the count alone. A failed conversion counts 0, so the
  // helper then gives back an empty string and skips the second call.
  int n = MultiByteToWideChar(cp, flags, in.data(), static_cast<int>(in.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  if (n > 0) {
    EXPECT_EQ(MultiByteToWideChar(cp, flags, in.data(), static_cast<int>(in.size()), out.data(), n), n);
  }
  return out;
}

// The flag for a used default character may stay null, and must for UTF-8, where passing it makes
// the call fail.
Bytes ToBytes(UINT cp, const std::u16string& in, BOOL* usedDefault = nullptr, DWORD flags = 0) {
  int n = WideCharToMultiByte(cp, flags, in.data(), static_cast<int>(in.size()), nullptr, 0, nullptr, usedDefault);
  Bytes out(static_cast<size_t>(n), '\0');
  if (n > 0) {
    EXPECT_EQ(
        WideCharToMultiByte(cp, flags, in.data(), static_cast<int>(in.size()), out.data(), n, nullptr, usedDefault), n);
  }
  return out;
}

// The bytes sit in a std::string, so forms holding zero bytes, such as those of the UTF-16 and
// UTF-32 pages, need their length spelled out in the table.
struct KnownText {
  UINT cp;
  Bytes bytes;
  std::u16string wide;
};

// Byte forms written out by hand from the code charts.
const KnownText kKnown[] = {
    {932, "\x93\xFA\x96\x7B\x8C\xEA", u"日本語"},
    {932, "\xB1\xDD", u"ｱﾝ"},                      // half-width katakana
    {932, "\x87\x40\x81\x60\x5C\x7E", u"①～\\~"},  // vendor row, wave dash form
    {932, "\xFA\x40\x81\xE0", u"ⅰ≒"},              // IBM row; the preferred form of ≒
    {936, "\xD6\xD0\xCE\xC4", u"中文"},
    {936, "\x81\x40", u"丂"},  // GBK beyond GB2312
    {949, "\xC7\xD1\xB1\xB9\xBE\xEE", u"한국어"},
    {949, "\x8C\x63", u"똠"},  // Unified Hangul extension
    {950, "\xA4\xA4\xA4\xE5", u"中文"},
    {1252, "\x80\xE9\x9F", u"€éŸ"},
    {28605, "\xA4\xBD\xE9", u"€œé"},
    {20127, "Az~", u"Az~"},
    {65001, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", u"日本語"},
    {65001, "\xF0\x9F\x98\x80", u"\U0001F600"},
    {1200, Bytes("\xE5\x65\x3D\xD8\x00\xDE", 6), u"日\U0001F600"},
    {1201, Bytes("\x65\xE5\xD8\x3D\xDE\x00", 6), u"日\U0001F600"},
    {12000, Bytes("\xE5\x65\x00\x00\x00\xF6\x01\x00", 8), u"日\U0001F600"},
    {12001, Bytes("\x00\x00\x65\xE5\x00\x01\xF6\x00", 8), u"日\U0001F600"},
};

TEST(CodePage, KnownTextsConvertBothWays) {
  for (const KnownText& k : kKnown) {
    SCOPED_TRACE(k.cp);
    // The strict flag turns any sequence taken as invalid into a failure, so a replaced character
    // cannot slip by here.
    EXPECT_EQ(ToWide(k.cp, k.bytes, MB_ERR_INVALID_CHARS), k.wide);
    // Starts as TRUE, so the check below passes only if the call itself clears it.
    BOOL used = TRUE;
    BOOL* usedArg =
        k.cp == 932 || k.cp == 936 || k.cp == 949 || k.cp == 950 || k.cp == 1252 || k.cp == 28605 || k.cp == 20127
            ? &used
            : nullptr;
    EXPECT_EQ(ToBytes(k.cp, k.wide, usedArg), k.bytes);
    if (usedArg) {
      EXPECT_FALSE(used);
    }
  }
}

// A length of -1 means a terminated source, and the terminator is converted and counted. The first
// case gives one unit for the two-byte character, one for the letter and one for the zero: 3.
TEST(CodePage, TerminatedSourceCountsTheTerminator) {
  WCHAR w[8];
  EXPECT_EQ(MultiByteToWideChar(932, 0,
                                "\x93\xFA"
                                "A",
                                -1, w, 8),
            3);
  EXPECT_EQ(std::u16string(w, 3), std::u16string(u"日A\0", 3));
  char b[8];
  // Three UTF-8 bytes and the zero make 4.
  EXPECT_EQ(WideCharToMultiByte(65001, 0, u"日", -1, b, 8, nullptr, nullptr), 4);
  EXPECT_EQ(Bytes(b, 4), Bytes("\xE6\x97\xA5\0", 4));
  // A UTF-16 source ends at a zero unit, not at a zero byte.
  const char utf16[] = {'A', 0, 0, 0x4E, 0, 0};
  // Read as little-endian pairs the bytes are 0x0041, 0x4E00 and 0x0000. A search for a single
  // zero byte would have stopped inside the first unit.
  EXPECT_EQ(MultiByteToWideChar(1200, 0, utf16, -1, w, 8), 3);
  EXPECT_EQ(std::u16string(w, 3), std::u16string(u"A一\0", 3));
}

struct InvalidInput {
  UINT cp;
  Bytes bytes;
  std::u16string lenient;  // the result without MB_ERR_INVALID_CHARS
};

const InvalidInput kInvalid[] = {
    {932, "A\x93", u"A・"},                                   // lone lead byte at the end
    {932, Bytes("\x93\0B", 3), std::u16string(u"・\0B", 3)},  // the zero after a lead survives
    {932, "\xA0", u"・"},                                     // not a character of the page
    {936, "\x81", u"?"},
    {65001,
     "\xE6\x97"
     "A",
     u"\uFFFD"
     "A"},                                                     // bad continuation
    {65001, "\xC0\x80", u"\uFFFD\uFFFD"},                      // overlong
    {65001, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
    {65001, "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
    {65001, "\xF0\x9F\x98", u"\uFFFD"},                        // cut short
    {1200,
     Bytes("\x00\xD8"
           "A\0",
           4),
     u"\uFFFD"
     "A"},  // unpaired high surrogate
    {12000, Bytes("\x00\x00\x11\x00", 4), u"\uFFFD"},
    {20127, "\x80", u"?"},
};

// Each input is tried twice: with the strict flag it must fail as a whole, and without it the bad
// parts are replaced and the rest is kept.
TEST(CodePage, InvalidInputFailsStrictlyAndIsReplacedOtherwise) {
  for (const InvalidInput& k : kInvalid) {
    SCOPED_TRACE(k.bytes);
    // Eight units are more than any row needs, so the strict call cannot fail for lack of room
    // instead.
    WCHAR w[8];
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(k.cp, MB_ERR_INVALID_CHARS, k.bytes.data(), static_cast<int>(k.bytes.size()), w, 8),
              0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    EXPECT_EQ(ToWide(k.cp, k.bytes), k.lenient);
  }
}

TEST(CodePage, UnpairedSurrogateAndUnmappableCharactersToMultibyte) {
  BOOL used = FALSE;
  EXPECT_EQ(ToBytes(932,
                    u"a\xD800"
                    "b",
                    &used),
            "a?b");
  EXPECT_TRUE(used);
  // One question mark stands for each character, not for each unit: the surrogate pair is two
  // units but gives a single mark.
  EXPECT_EQ(ToBytes(932, u"é\U0001F600", &used), "??");
  // UTF-8 can hold the replacement character U+FFFD, so its three bytes appear in place of a
  // question mark.
  EXPECT_EQ(ToBytes(65001, u"a\xDC00"), "a\xEF\xBF\xBD");
  char b[8];
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(65001, WC_ERR_INVALID_CHARS, u"a\xD800", 2, b, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  // A caller's default character, double-byte in this page.
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"é", 1, b, 8, "\x81\x45", &used), 2);
  EXPECT_EQ(Bytes(b, 2), "\x81\x45");
  // UTF-8 takes no default character.
  EXPECT_EQ(WideCharToMultiByte(65001, 0, u"a", 1, b, 8, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(CodePage, DestinationOneUnitShortWritesNothingPastIt) {
  const Bytes sjis = "\x93\xFA\x96\x7B";
  int need = MultiByteToWideChar(932, 0, sjis.data(), 4, nullptr, 0);
  ASSERT_EQ(need, 2);
  // Two units more than needed, all filled with a marker, so that a write past the stated size
  // shows up as a changed marker.
  std::vector<WCHAR> w(need + 2, 0x7777);
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(932, 0, sjis.data(), 4, w.data(), need - 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(w[need - 1], 0x7777);
  EXPECT_EQ(w[need], 0x7777);

  // A two-byte character that does not fit is not cut in half.
  std::vector<char> b(8, 'X');
  // The text needs 1 + 2 = 3 bytes. With room for 2, the letter fits and a lead byte would too,
  // but index 1 must keep its marker.
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"A日", 2, b.data(), 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(b[1], 'X');
  EXPECT_EQ(b[2], 'X');
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"A日", 2, b.data(), 3, nullptr, nullptr), 3);
  EXPECT_EQ(b[3], 'X');
}

TEST(CodePage, BadArgumentsFail) {
  WCHAR w[4];
  struct Case {
    UINT cp;
    DWORD flags;
    const char* src;
    int len;
    WCHAR* dst;
    int size;
    DWORD error;
  };
  // Each row breaks one rule: null source, zero length, a negative length other than -1, null
  // destination with a size, negative size, unknown page, unknown flag bit.
  const Case cases[] = {
      {932, 0, nullptr, 3, w, 4, ERROR_INVALID_PARAMETER}, {932, 0, "abc", 0, w, 4, ERROR_INVALID_PARAMETER},
      {932, 0, "abc", -2, w, 4, ERROR_INVALID_PARAMETER},  {932, 0, "abc", 3, nullptr, 4, ERROR_INVALID_PARAMETER},
      {932, 0, "abc", 3, w, -1, ERROR_INVALID_PARAMETER},  {12345, 0, "abc", 3, w, 4, ERROR_INVALID_PARAMETER},
      {932, 0x1000, "abc", 3, w, 4, ERROR_INVALID_FLAGS},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(c.cp, c.flags, c.src, c.len, c.dst, c.size), 0);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(CodePage, LeadBytesAndPages) {
  // In page 932 the lead bytes run from 0x81 to 0x9F and from 0xE0 to 0xFC. The values tested lie
  // at both outer ends and in the gap between.
  EXPECT_TRUE(IsDBCSLeadByteEx(932, 0x81));
  EXPECT_TRUE(IsDBCSLeadByteEx(932, 0xFC));
  EXPECT_FALSE(IsDBCSLeadByteEx(932, 0xA0));
  EXPECT_FALSE(IsDBCSLeadByteEx(932, 0xB1));  // half-width katakana stand alone
  EXPECT_FALSE(IsDBCSLeadByteEx(932, 'A'));
  EXPECT_TRUE(IsDBCSLeadByteEx(936, 0x81));
  EXPECT_TRUE(IsDBCSLeadByteEx(949, 0x81));
  EXPECT_FALSE(IsDBCSLeadByteEx(950, 0x80));
  EXPECT_TRUE(IsDBCSLeadByteEx(950, 0xA4));
  EXPECT_FALSE(IsDBCSLeadByteEx(1252, 0x81));
  EXPECT_FALSE(IsDBCSLeadByteEx(65001, 0xE6));
  // CP_ACP resolves to the active page, 932 here, where 0x93 is a lead byte. The validity check at
  // the end still refuses it, as it is an alias and not a page number.
  EXPECT_TRUE(IsDBCSLeadByteEx(CP_ACP, 0x93));
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_EQ(GetOEMCP(), 932u);
  for (UINT cp : {932u, 936u, 949u, 950u, 1252u, 28605u, 20127u, 65001u, 1200u, 1201u, 12000u, 12001u})
    EXPECT_TRUE(IsValidCodePage(cp)) << cp;
  EXPECT_FALSE(IsValidCodePage(12345));
  EXPECT_FALSE(IsValidCodePage(CP_ACP));
}

}  // namespace
