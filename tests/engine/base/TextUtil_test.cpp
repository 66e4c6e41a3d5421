#include "engine/base/TextUtil.h"

#include <gtest/gtest.h>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/ErrorReportHook.h"

#include <string>

namespace {

TEST(TextUtilTest, CountTextColumns) {
  struct Case {
    std::string text;
    int columns;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"\xEF\xBD\xB1\xEF\xBE\x9F", 2},  // half-width katakana U+FF71, U+FF9F
      {"\xEF\xBD\xA0", 2},              // U+FF60 is full width
      {"\xE3\x81\x82"
       "a",
       3},                      // hiragana, then a letter
      {"\xF0\x9F\x98\x80", 2},  // four-byte character
      {"\xE3\x81", 2},          // cut-off sequence: one column per byte
  };
  for (const Case& c : cases) EXPECT_EQ(CountTextColumns(c.text), c.columns) << c.text;
}

TEST(TextUtilTest, IsValidUtf8) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain", true},
      {"\xE6\x97\xA5", true},
      {"\xF4\x8F\xBF\xBF", true},
      {"\xC0\x80", false},          // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xE6\x97", false},          // cut off
      {"\x80", false},
      {"\xF8\x88\x80\x80\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

TEST(TextUtilTest, FindInControlTextStepsOverBlocks) {
  // Block 1, 3, 'a', 'b' holds an 'a' that short searches must not see.
  const std::string text = std::string(
                               "x\x01\x03"
                               "ab",
                               5) +
                           "ab";
  struct Case {
    std::string search;
    int start;
    int found;
  };
  const Case cases[] = {
      {"a", 0, 5}, {"ab", 0, 5}, {"b", 6, 6}, {"b", 7, -1}, {"", 0, -1}, {"x", 0, 0}, {"a", -1, -1}, {"a", 99, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindInControlText(text, c.search, c.start), c.found) << c.search << " " << c.start;
  // Four bytes or more search the plain bytes.
  EXPECT_EQ(FindInControlText(text,
                              std::string("\x03"
                                          "aba",
                                          4),
                              0),
            2);
  // A block whose length runs past the end stops the search there.
  EXPECT_EQ(FindInControlText(std::string("\x01\x7F"
                                          "a",
                                          3),
                              "a", 0),
            -1);
}

TEST(TextUtilTest, StripTextControlBlocks) {
  EXPECT_EQ(StripTextControlBlocks(std::string("a\x01\x02\x01"
                                               "b\x01",
                                               6)),
            "ab");
  EXPECT_EQ(StripTextControlBlocks("plain"), "plain");
}

TEST(TextUtilTest, UrlEncode) {
  EXPECT_EQ(UrlEncode("Az09&*-.=_"), "Az09&*-.=_");
  EXPECT_EQ(UrlEncode("a b/c?~"), "a+b%2Fc%3F%7E");
  EXPECT_EQ(UrlEncode("\xE3\x81\x82"), "%E3%81%82");
  EXPECT_EQ(UrlEncode(std::string("\0", 1)), "%00");
}

TEST(TextUtilTest, Base64Encode) {
  struct Case {
    std::string bytes, text;
  };
  const Case cases[] = {{"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
                        {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xFF\xFE", "//4="}};
  for (const Case& c : cases) EXPECT_EQ(Base64Encode(c.bytes.data(), c.bytes.size()), c.text);
}

TEST(TextUtilTest, ConvertChipNumber) {
  struct Case {
    int32_t editor, map;
  };
  const Case cases[] = {{0, 0}, {7, 7}, {8, 32}, {100, 124}, {-11, 8}, {-34, 31}};
  for (const Case& c : cases) EXPECT_EQ(ConvertChipNumber(c.editor), c.map) << c.editor;
  for (int32_t bad : {-1, -10, -35, INT32_MAX}) EXPECT_EQ(ConvertChipNumber(bad), bad);
  // The refusal is the player's error box with the number in its detail line.
  UiLanguage = 0;
  ConvertChipNumber(-5);
  EXPECT_EQ(LastDataMessageBox.Text1,
            "チップ番号変換に失敗しました、開発者に連絡してください\n変換しようとしたチップ番号 [-5]");
  EXPECT_EQ(LastDataMessageBox.Text2, "エラー");
  UiLanguage = 1;
}

TEST(TextUtilTest, ReplaceAll) {
  EXPECT_EQ(ReplaceAll("aXbXXc", "X", "--"), "a--b----c");
  EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(ReplaceAll("abc", "", "z"), "abc");
}

TEST(TextUtilTest, CodePageRoundTripKeepsBlocks) {
  // "あ" in code page 932 is 82 A0.
  EXPECT_STREQ(Utf8ToCodePage("\xE3\x81\x82", "jpn_jpn.932"), "\x82\xA0");
  EXPECT_STREQ(CodePageToUtf8("\x82\xA0", "jpn_jpn.932"), "\xE3\x81\x82");
  // A block whose bytes are not valid in the code page passes unchanged.
  std::string text = std::string("\x82\xA0\x01\x03\x82\xFF", 6) + "\x82\xA0";
  EXPECT_EQ(std::string(CodePageToUtf8KeepBlocks(text, "jpn_jpn.932")),
            std::string("\xE3\x81\x82\x01\x03\x82\xFF\xE3\x81\x82", 10));
  EXPECT_STREQ(CodePageToUtf8("\xE9", "DEU_DEU.1252"), "\xC3\xA9");
  EXPECT_STREQ(WideToCodePage("ENU_USA.1252", u"\u00E9"), "\xE9");
  EXPECT_EQ(std::u16string(Utf8ToWide("\xE3\x81\x82z")), u"\u3042z");
  EXPECT_STREQ(WideToUtf8(u"\u3042"), "\xE3\x81\x82");
}

// Bytes outside UTF-8 (a folder named in Shift-JIS or CP437) travel as
// lone surrogates U+DC80..U+DCFF, one per byte, and come back unchanged.
TEST(TextUtilTest, PathBytesOutsideUtf8SurviveTheWideRoundTrip) {
  const struct {
    std::string bytes;
    std::u16string wide;
  } cases[] = {
      {"\xE9\xFF", u"\xDCE9\xDCFF"},
      {"g/\x83\x51\x81\x5B\x83\x80/x", u"g/\xDC83Q\xDC81[\xDC83\xDC80/x"},
      {"\xE3\x81\x82\xE3\x81", u"\u3042\xDCE3\xDC81"},          // a sequence cut short
      {"\xF0\x9F\x98\x80\xC0\xAF", u"\U0001F600\xDCC0\xDCAF"},  // a pair, then an overlong form
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},                  // an encoded surrogate
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::u16string(Utf8ToWide(c.bytes)), c.wide);
    EXPECT_EQ(std::string(WideToUtf8(c.wide)), c.bytes);
  }
  EXPECT_STREQ(WideToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");  // other lone surrogates stay replaced
}

TEST(TextUtilTest, IntToTextRingKeepsNineResults) {
  const char* first = IntToText(INT32_MIN);
  for (int i = 1; i < 10; ++i) IntToText(i);
  EXPECT_STREQ(first, "-2147483648");
  IntToText(0);
  EXPECT_STRNE(first, "-2147483648");
}

}  // namespace
