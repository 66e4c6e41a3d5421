/*
 * Checks the building blocks under text expansion: finding codes in a text, encoding a value as an
 * internal code, and turning internal codes back into printable text or out of an older layout. An
 * internal code is a mark byte 1, a length byte, a kind byte and then the value digits, some kinds
 * closing with another 1. The length counts itself and all that follows the mark, so {1, 2, 5} is
 * complete in three bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/presentation/TextCodes.h"

namespace {

using Tokens = std::vector<std::pair<int32_t, int32_t>>;  // token, position

// Joins the two parallel output lists, where position k belongs to token k, so that one comparison
// checks both.
Tokens Tokenize(const std::string& text, bool valuesOnly) {
  std::vector<int32_t> tokens, positions;
  TokenizeTextControlCodes(text, tokens, positions, valuesOnly);
  EXPECT_EQ(tokens.size(), positions.size());
  Tokens out;
  for (size_t k = 0; k < tokens.size(); ++k) out.emplace_back(tokens[k], positions[k]);
  return out;
}

std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (int b : bytes) text += static_cast<char>(b);
  return text;
}

struct TokenCase {
  std::string Text;
  bool ValuesOnly;
  Tokens Expected;
};

TEST(TextCodes, TokenizesCodesAtTheirPositions) {
  // Positions are byte offsets of the code's first character. Nested codes are listed from the
  // outside in, an escaped backslash hides the name after it, and longer names win over their
  // beginnings: \font is 102, not \f. An unclosed \c[ still gives its token, while \v[ at the end
  // of the text gives none.
  const TokenCase cases[] = {
      {"", false, {}},
      {"\\\\v[1]", false, {{1, 0}}},
      {"\\\\v[1]", true, {}},
      {"ab\\", false, {{2, 2}}},
      {"\\q", false, {{2, 0}}},
      {"\\v[", false, {}},
      {"\\c[", false, {{101, 0}}},
      {"\\v[\\v[2]]", false, {{10, 0}, {10, 3}}},
      {"\\v[\\v[2]]", true, {{10, 0}, {10, 3}}},
      {"\\v0[1]\\v[[1]", false, {}},
      {"\\v3[1]", false, {{13, 0}}},
      {"<L><C><R>", false, {{123, 0}, {124, 3}, {125, 6}}},
      {"<L><C><R>", true, {}},
      {"<X>", false, {}},
      {"\\pic[3]", false, {{150, 0}}},
      {"\\pic[3]", true, {}},
      {"\\c[2]\\v[1]", true, {{10, 5}}},
      {"a\r\nb", false, {{100, 1}}},
      {"\\sx", false, {}},  // starts a name but completes none
      {"\\self[1]\\sysS[2]\\sdb[1]", false, {{30, 0}, {41, 8}, {52, 16}}},
      {"\\E\\N\\>\\<\\.\\!\\^", false, {{105, 0}, {106, 2}, {112, 4}, {113, 6}, {116, 8}, {117, 10}, {120, 12}}},
      {"\\imgS[a]\\img[b]\\isize[3]\\iS[1]\\i[2]", false, {{142, 0}, {127, 8}, {145, 15}, {137, 24}, {126, 30}}},
      {"\\f+[1]\\font[1]\\f[1]\\sh+\\sh-\\sp[1]\\space[1]",
       false,
       {{147, 0}, {102, 6}, {103, 14}, {148, 19}, {149, 23}, {114, 27}, {122, 33}}},
      // A multi-byte character is stepped over whole.
      {"\xE3\x81\x82\\E", false, {{105, 3}}},
      // Internal codes are skipped by their length byte; "\img[" has length 2.
      {Bytes({1, 2, 23}) + "\\v[1]", false, {{10, 3}}},
      {Bytes({1, 6, 2, 14, 14, 16, 1}) + "\\E", false, {{105, 7}}},
  };
  for (const TokenCase& c : cases) EXPECT_EQ(Tokenize(c.Text, c.ValuesOnly), c.Expected) << c.Text;
}

TEST(TextCodes, UpgradesOldTwoByteCodes) {
  // The old layout has no length byte, so upgrading inserts one: {1, 2, 20, 30, 40, 1} gains a 6.
  // The closing 1 has to be consumed with its code, or it would be taken for the mark of the next
  // one.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {Bytes({1, 2, 20, 30, 40, 1}), Bytes({1, 6, 2, 20, 30, 40, 1})},
      {Bytes({1, 31}) + "x", Bytes({1, 2, 1}) + "x"},
      {Bytes({1, 1, 1, 5}), Bytes({1, 2, 1, 1, 2, 5})},
      {Bytes({1, 3, 15, 16, 1, 1, 17, 16, 1}), Bytes({1, 5, 3, 15, 16, 1, 1, 4, 17, 16, 1})},
      {Bytes({'a', 1}), Bytes({'a', 1})},          // a mark at the end
      {Bytes({1, 99, 'a'}), Bytes({1, 99, 'a'})},  // no old kind
  };
  for (const auto& [old, current] : cases) EXPECT_EQ(UpgradeEncodedTextCodes(old), current);
}

TEST(TextCodes, RestoresPrintableCodesAndDropsValueCodes) {
  // The kind decides the outcome: some become their printable name, some vanish, and kinds 2 and 4
  // stay as bytes. An escaped backslash comes back as one backslash, not two. The last case
  // announces five bytes after the mark but has three, and is dropped up to the end of the text.
  const std::pair<std::string, std::string> cases[] = {
      {Bytes({1, 2, 5}), "\\E"},
      {Bytes({1, 5, 3, 20, 50, 1}), ""},
      {Bytes({1, 6, 2, 14, 14, 16, 1}), Bytes({1, 6, 2, 14, 14, 16, 1})},
      {"a" + Bytes({1, 2, 1}) + "b" + Bytes({1, 2, 19}) + Bytes({1, 5, 22, 14, 14, 15}) + "c", "a\\b<L>c"},
      {Bytes({1, 2, 23}) + "pic.png]", "\\img[pic.png]"},
      {Bytes({1, 2, 99}) + Bytes({1, 2, 34}), Bytes({1, 2, 99}) + "\\imgS["},  // unknown kind stays
      {Bytes({1, 5, 4, 14, 14, 1}), Bytes({1, 5, 4, 14, 14, 1})},
      {Bytes({1, 5, 24, 14}), ""},  // cut off at the end
  };
  for (const auto& [internal, printable] : cases) EXPECT_EQ(RestoreTextControlCodes(internal), printable);
}

TEST(TextCodes, DecodesEscapedBackslashes) {
  // Only the internal code is turned into a backslash; backslashes already in the text are left
  // alone, so a typed pair stays a pair.
  EXPECT_EQ(DecodeEscapedBackslashes("a" + Bytes({1, 2, 1}) + "b\\c"), "a\\b\\c");
  EXPECT_EQ(DecodeEscapedBackslashes("\\\\"), "\\\\");
  EXPECT_EQ(DecodeEscapedBackslashes(Bytes({1, 2, 1, 1, 2, 1})), "\\\\");
}

TEST(TextCodes, EncodesValuesInTheirWidths) {
  // Digits are base 64, highest first, with 14 added, so no digit byte can equal the mark 1, a
  // zero byte or a line break. Code 107 adds 120 instead, which stores -100 as 20. Code 122 writes
  // 2000 as 31 * 64 + 16 without a closing mark, and code 127 ignores the value.
  EXPECT_EQ(EncodeTextCode(*FindTextCode(101), 9999), Bytes({1, 6, 2, 2 + 14, 28 + 14, 15 + 14, 1}));
  EXPECT_EQ(EncodeTextCode(*FindTextCode(103), 20), Bytes({1, 5, 3, 14, 34, 1}));
  EXPECT_EQ(EncodeTextCode(*FindTextCode(122), 2000), Bytes({1, 4, 18, 31 + 14, 16 + 14}));
  EXPECT_EQ(EncodeTextCode(*FindTextCode(126), 65535), Bytes({1, 5, 22, 15 + 14, 63 + 14, 63 + 14}));
  EXPECT_EQ(EncodeTextCode(*FindTextCode(107), -100), Bytes({1, 3, 7, 20}));
  EXPECT_EQ(EncodeTextCode(*FindTextCode(102), 7), Bytes({1, 4, 17, 21, 1}));
  EXPECT_EQ(EncodeTextCode(*FindTextCode(127), 0), Bytes({1, 2, 23}));
}

}  // namespace
