// The vocabulary of text control codes, tokenising, the upgrade of old
// two-byte internal codes, and turning internal codes back into text.
#include "engine/presentation/TextCodes.h"

#include <cstring>

#include "Source/Library/Main/VrChar.h"

namespace {

constexpr int kUtf8CodePage = 65001;

// Every code a backslash (or "<") may start.  Value codes have no kind.
const TextCodeInfo kTextCodes[] = {
    {.Name = "v[", .Token = 10, .MissingBracket = u"エラー：\\v[の「]」が見つかりません"},
    {.Name = "v1[", .Token = 11, .MissingBracket = u"エラー：\\v?の「]」が見つかりません"},
    {.Name = "v2[", .Token = 12, .MissingBracket = u"エラー：\\v?の「]」が見つかりません"},
    {.Name = "v3[", .Token = 13, .MissingBracket = u"エラー：\\v?の「]」が見つかりません"},
    {.Name = "v4[", .Token = 14, .MissingBracket = u"エラー：\\v?の「]」が見つかりません"},
    {.Name = "v5[", .Token = 15, .MissingBracket = u"エラー：\\v?の「]」が見つかりません"},
    {.Name = "v6[", .Token = 16, .MissingBracket = u"エラー：\\v?の「]」が見つかりません"},
    {.Name = "v7[", .Token = 17, .MissingBracket = u"エラー：\\v?の「]」が見つかりません"},
    {.Name = "v8[", .Token = 18, .MissingBracket = u"エラー：\\v?の「]」が見つかりません"},
    {.Name = "v9[", .Token = 19, .MissingBracket = u"エラー：\\v?の「]」が見つかりません"},
    {.Name = "s[", .Token = 20, .MissingBracket = u"エラー：\\sの「]」が見つかりません"},
    {.Name = "self[", .Token = 30, .MissingBracket = u"エラー：\\selfの「]」が見つかりません"},
    {.Name = "cself[", .Token = 31, .MissingBracket = u"エラー：\\cselfの「]」が見つかりません"},
    {.Name = "sys[", .Token = 40, .MissingBracket = u"エラー：\\sysの「]」が見つかりません"},
    {.Name = "sysS[", .Token = 41, .MissingBracket = u"エラー：\\sysSの「]」が見つかりません"},
    {.Name = "udb[", .Token = 50},
    {.Name = "cdb[", .Token = 51},
    {.Name = "sdb[", .Token = 52},
    {.Name = "c[",
     .Token = 101,
     .Kind = 2,
     .ValueBytes = 3,
     .Closing = true,
     .Rule = VALUE_COLOR,
     .MissingBracket = u"エラー：\\cの「]」が見つかりません"},
    {.Name = "font[",
     .Token = 102,
     .Kind = 17,
     .ValueBytes = 1,
     .Closing = true,
     .Rule = VALUE_FONT,
     .ByteBase = 14,
     .MissingBracket = u"エラー：\\fontの「]」が見つかりません"},
    {.Name = "f[",
     .Token = 103,
     .Kind = 3,
     .ValueBytes = 2,
     .Closing = true,
     .Rule = VALUE_CLAMP,
     .Low = 2,
     .High = 999,
     .MissingBracket = u"エラー：\\fの「]」が見つかりません"},
    // The upper bound of "\m[" is the screen width, filled in when read.
    {.Name = "m[",
     .Token = 104,
     .Kind = 4,
     .ValueBytes = 2,
     .Closing = true,
     .Rule = VALUE_CLAMP,
     .Low = 1,
     .High = -1,
     .MissingBracket = u"エラー：\\mの「]」が見つかりません"},
    {.Name = "E", .Token = 105, .Kind = 5},
    {.Name = "N", .Token = 106, .Kind = 6},
    {.Name = "-[",
     .Token = 107,
     .Kind = 7,
     .ValueBytes = 1,
     .Rule = VALUE_SHIFT,
     .ByteBase = 120,
     .MissingBracket = u"エラー：\\-の「]」が見つかりません"},
    {.Name = "r[", .Token = 108, .Kind = 9, .Rule = VALUE_NAME_ONLY},
    {.Name = ">", .Token = 112, .Kind = 32},
    {.Name = "<", .Token = 113, .Kind = 11},
    {.Name = "sp[",
     .Token = 114,
     .Kind = 12,
     .ValueBytes = 3,
     .Closing = true,
     .Rule = VALUE_SPEED,
     .MissingBracket = u"エラー：\\spの「]」が見つかりません"},
    {.Name = ".", .Token = 116, .Kind = 14},
    {.Name = "!", .Token = 117, .Kind = 15},
    {.Name = "^", .Token = 120, .Kind = 16},
    {.Name = "space[",
     .Token = 122,
     .Kind = 18,
     .ValueBytes = 2,
     .Rule = VALUE_CLAMP,
     .Offset = 1000,
     .Low = 0,
     .High = 2000,
     .MissingBracket = u"エラー：\\spaceの「]」が見つかりません"},
    {.Name = "<L>", .Token = 123, .Kind = 19},
    {.Name = "<C>", .Token = 124, .Kind = 20},
    {.Name = "<R>", .Token = 125, .Kind = 21},
    {.Name = "i[",
     .Token = 126,
     .Kind = 22,
     .ValueBytes = 3,
     .Rule = VALUE_CLAMP,
     .Low = 0,
     .High = 9999,
     .MissingBracket = u"エラー：\\iの「]」が見つかりません"},
    {.Name = "img[", .Token = 127, .Kind = 23, .Rule = VALUE_NAME_ONLY},
    {.Name = "mx[",
     .Token = 130,
     .Kind = 24,
     .ValueBytes = 2,
     .Closing = true,
     .Rule = VALUE_CLAMP,
     .Offset = 5000,
     .Low = 0,
     .High = 10000,
     .MissingBracket = u"エラー：\\mxの「]」が見つかりません"},
    {.Name = "my[",
     .Token = 131,
     .Kind = 25,
     .ValueBytes = 2,
     .Closing = true,
     .Rule = VALUE_CLAMP,
     .Offset = 5000,
     .Low = 0,
     .High = 10000,
     .MissingBracket = u"エラー：\\myの「]」が見つかりません"},
    {.Name = "A+", .Token = 132, .Kind = 26},
    {.Name = "A-", .Token = 133, .Kind = 27},
    {.Name = "ax[",
     .Token = 135,
     .Kind = 29,
     .ValueBytes = 2,
     .Closing = true,
     .Rule = VALUE_CLAMP,
     .Offset = 5000,
     .Low = 0,
     .High = 10000,
     .MissingBracket = u"エラー：\\axの「]」が見つかりません"},
    {.Name = "ay[",
     .Token = 136,
     .Kind = 30,
     .ValueBytes = 2,
     .Closing = true,
     .Rule = VALUE_CLAMP,
     .Offset = 5000,
     .Low = 0,
     .High = 10000,
     .MissingBracket = u"エラー：\\ayの「]」が見つかりません"},
    {.Name = "iS[",
     .Token = 137,
     .Kind = 31,
     .ValueBytes = 3,
     .Rule = VALUE_CLAMP,
     .Low = 0,
     .High = 9999,
     .MissingBracket = u"エラー：\\iの「]」が見つかりません"},
    {.Name = "cE[",
     .Token = 141,
     .Kind = 33,
     .ValueBytes = 3,
     .Rule = VALUE_CLAMP,
     .Offset = 1,
     .Low = 0,
     .High = 10000,
     .MissingBracket = u"エラー：\\cE[の「]」が見つかりません"},
    {.Name = "imgS[", .Token = 142, .Kind = 34, .Rule = VALUE_NAME_ONLY},
    {.Name = "wE[",
     .Token = 143,
     .Kind = 35,
     .ValueBytes = 2,
     .Closing = true,
     .Rule = VALUE_CLAMP,
     .Low = 1,
     .High = 5,
     .MissingBracket = u"エラー：\\wE[の「]」が見つかりません"},
    {.Name = "cS[",
     .Token = 144,
     .Kind = 36,
     .ValueBytes = 3,
     .Rule = VALUE_CLAMP,
     .Offset = 1,
     .Low = 0,
     .High = 10000,
     .MissingBracket = u"エラー：\\cS[の「]」が見つかりません"},
    {.Name = "isize[",
     .Token = 145,
     .Kind = 37,
     .ValueBytes = 3,
     .Rule = VALUE_CLAMP,
     .Low = 0,
     .High = 999,
     .MissingBracket = u"エラー：\\isize[の「]」が見つかりません"},
    {.Name = "bx[",
     .Token = 146,
     .Kind = 38,
     .ValueBytes = 2,
     .Closing = true,
     .Rule = VALUE_CLAMP,
     .Offset = 5000,
     .Low = 0,
     .High = 10000,
     .MissingBracket = u"エラー：\\bx[の「]」が見つかりません"},
    {.Name = "f+[",
     .Token = 147,
     .Kind = 39,
     .ValueBytes = 2,
     .Closing = true,
     .Rule = VALUE_CLAMP,
     .Offset = 5000,
     .Low = 0,
     .High = 10000,
     .MissingBracket = u"エラー：\\f+[の「]」が見つかりません"},
    {.Name = "sh+", .Token = 148, .Kind = 40},
    {.Name = "sh-", .Token = 149, .Kind = 41},
    {.Name = "pic[", .Token = 150, .MissingBracket = u"エラー：\\pic[の「]」が見つかりません"},
};

// The characters after a backslash that may start a code name.
constexpr const char* kCodeStarts = "!-.<>AEN^abcfimprsuvw";

// These marks are written without a backslash, so the tokenizer finds them at their "<" and
// MatchCodeName passes over them.
bool IsAlignmentMark(const TextCodeInfo& code) { return code.Token >= 123 && code.Token <= 125; }

// With valuesOnly, tokens outside the range are left off the list, but the scan steps over the
// text in the same way.
bool Reported(int32_t token, bool valuesOnly) {
  return !valuesOnly || (token >= TOKEN_VARIABLE && token <= TOKEN_SYSTEM_DB);
}

// The code whose name follows the backslash at i, or none.  "\v[" needs one
// character after its "[".
const TextCodeInfo* MatchCodeName(const std::string& text, size_t i) {
  // Apart from the skipped alignment marks, no name is the beginning of another, so the table's
  // order does not decide the match. Case matters: "sys[" and "sysS[" are two codes.
  for (const TextCodeInfo& code : kTextCodes) {
    if (IsAlignmentMark(code)) continue;
    const size_t length = std::strlen(code.Name);
    const bool variable = code.Token == TOKEN_VARIABLE;
    // For "\v[" the extra character makes the look at the one after the bracket below stay inside
    // the text. A text ending in "\v[" therefore matches nothing.
    if (i + 1 + length + (variable ? 1 : 0) > text.size()) continue;
    if (text.compare(i + 1, length, code.Name) != 0) continue;
    // "\v[[" is no code: the character after "\v" must be a digit or the "[".
    if (variable && text[i + 1 + length] == '[') return nullptr;
    return &code;
  }
  return nullptr;
}

// Bytes of the UTF-8 character at i, at least 1.
size_t CharacterBytes(const std::string& text, size_t i) {
  // A result of 0 or less also counts as one byte, so the scan moves on even at a byte the library
  // does not take as a character.
  const int bytes = ViRer::CharCode_GetCharBytes(kUtf8CodePage, text.c_str() + i);
  return bytes > 1 ? static_cast<size_t>(bytes) : 1;
}

// Old kinds (byte 1 followed by the kind, no length byte) and their current
// length and kind bytes.
struct OldCodeForm {
  // Length counts itself and all bytes after it, as in EncodeTextCode, but not the leading mark.
  uint8_t OldKind, Length, Kind;
};
// Each length equals what EncodeTextCode writes for the new kind. Old kind 31 is the one that
// changes: it becomes kind 1, the escaped backslash, as 31 now belongs to "\iS[".
constexpr OldCodeForm kOldForms[] = {
    {1, 2, 1},   {2, 6, 2},   {17, 4, 17}, {3, 5, 3},   {4, 5, 4},   {5, 2, 5},   {6, 2, 6},
    {7, 3, 7},   {9, 2, 9},   {32, 2, 32}, {11, 2, 11}, {12, 6, 12}, {14, 2, 14}, {15, 2, 15},
    {16, 2, 16}, {18, 4, 18}, {19, 2, 19}, {20, 2, 20}, {21, 2, 21}, {22, 5, 22}, {23, 2, 23},
    {24, 5, 24}, {25, 5, 25}, {26, 2, 26}, {27, 2, 27}, {29, 5, 29}, {30, 5, 30}, {31, 2, 1},
};

// The printable forms of the three-byte internal codes.
struct PrintableForm {
  // The third byte of the code, after the mark and the length 2.
  uint8_t Kind;
  const char* Text;
};
// Covers the escaped backslash and each code of kTextCodes that has a kind but no value bytes. A
// new code of that sort needs a row here, or RestoreTextControlCodes leaves its bytes in the text.
// Name-only codes such as "\r[" store just the opening, so the rest of the bracket is still plain
// text and needs no restoring.
constexpr PrintableForm kPrintableForms[] = {
    {1, "\\"},    {5, "\\E"},   {6, "\\N"},  {9, "\\r["},     {11, "\\<"},   {14, "\\."},
    {15, "\\!"},  {16, "\\^"},  {19, "<L>"}, {20, "<C>"},     {21, "<R>"},   {23, "\\img["},
    {26, "\\A+"}, {27, "\\A-"}, {32, "\\>"}, {34, "\\imgS["}, {40, "\\sh+"}, {41, "\\sh-"},
};
// The six-byte codes that restoring removes.
constexpr uint8_t kRemovedKinds[] = {3, 22, 24, 25, 29, 30, 31, 33, 35, 36};

// A null result doubles as the test in RestoreTextControlCodes for whether a kind can be shown.
const char* PrintableOf(uint8_t kind) {
  for (const PrintableForm& form : kPrintableForms)
    if (form.Kind == kind) return form.Text;
  return nullptr;
}

bool Removed(uint8_t kind) {
  for (uint8_t k : kRemovedKinds)
    if (k == kind) return true;
  return false;
}

// The first position of 1, length, k from the start whose k passes `accept`.
template <typename Accept>
size_t FindCode(const std::string& text, uint8_t length, Accept accept) {
  // Stops once fewer than two bytes follow the mark, as the kind could not be read. The search
  // goes on one byte at a time and not by code length, so a closing mark is also tried as a start.
  for (size_t p = text.find(TEXT_CODE_MARK); p != std::string::npos && p + 2 < text.size();
       p = text.find(TEXT_CODE_MARK, p + 1)) {
    if (static_cast<uint8_t>(text[p + 1]) == length && accept(static_cast<uint8_t>(text[p + 2]))) return p;
  }
  return std::string::npos;
}

// Every `from` in the text replaced by `to`, scanning on from each
// replacement (neither replacement can start a match before itself).
std::string ReplaceEach(std::string text, const std::string& from, const std::string& to) {
  // `from` must not be empty, since an empty string is found at every position and the loop would
  // not end.
  for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size())) {
    text.replace(p, from.size(), to);
  }
  return text;
}

}  // namespace

const TextCodeInfo* FindTextCode(int32_t token) {
  // The pointer leads into the constant table, so it stays valid and needs no release. ExpandToken
  // leaves the text as it is when the result is null.
  for (const TextCodeInfo& code : kTextCodes)
    if (code.Token == token) return &code;
  return nullptr;
}

bool IsValueTextCode(int32_t token) {
  // The picture text code lies apart from the other value codes and is added by hand. ExpandToken
  // uses this answer to choose between inserting a value and writing an internal code.
  return (token >= TOKEN_VARIABLE && token <= TOKEN_SYSTEM_DB) || token == TOKEN_PICTURE_TEXT;
}

// Fills two parallel lists with tokens and their byte offsets in rising order, which ExpandToken's
// caller relies on when it works from the back. The lists are appended to and not cleared, so they
// should come in empty.
void TokenizeTextControlCodes(const std::string& text, std::vector<int32_t>& tokens, std::vector<int32_t>& positions,
                              bool valuesOnly) {
  auto report = [&](int32_t token, size_t at) {
    if (!Reported(token, valuesOnly)) return;
    tokens.push_back(token);
    positions.push_back(static_cast<int32_t>(at));
  };
  const size_t size = text.size();
  for (size_t i = 0; i < size; ++i) {
    const char c = text[i];
    if (c == TEXT_CODE_MARK) {
      // Jumps to the last byte of an internal code, because its value bytes can look like text.
      // "\mx[0]" stores 5000 as 78 x 64 + 8, giving the bytes 92 and 22, and 92 is a backslash. A
      // mark at the very end adds nothing.
      i += i + 1 < size ? static_cast<uint8_t>(text[i + 1]) : 0;
    } else if (c == '\r') {
      report(TOKEN_CARRIAGE_RETURN, i);
    } else if (c == '<') {
      // Only the exact three characters count; something like "<b>" stays ordinary text.
      if (i + 2 < size && text[i + 2] == '>') {
        if (text[i + 1] == 'L') report(123, i);
        if (text[i + 1] == 'C') report(124, i);
        if (text[i + 1] == 'R') report(125, i);
      }
    } else if (c == '\\') {
      // A backslash at the end of the text gives '\0' and is reported as a lone one. The '\0' must
      // be ruled out before strchr, which would find the terminator of kCodeStarts.
      const char next = i + 1 < size ? text[i + 1] : '\0';
      if (next == '\\') {
        report(TOKEN_ESCAPED_BACKSLASH, i);
        // Skips the second backslash so it cannot start a code: "\\v[1]" is an escaped backslash
        // followed by the plain text "v[1]".
        ++i;
      } else if (next != '\0' && std::strchr(kCodeStarts, next) != nullptr) {
        // The scan goes on right after the backslash, so a code inside the brackets gets its own
        // token: "\v[\v[1]]" reports offsets 0 and 3. A starting letter without a matching name,
        // as in "\cat", reports nothing.
        if (const TextCodeInfo* code = MatchCodeName(text, i)) report(code->Token, i);
      } else {
        report(TOKEN_LONE_BACKSLASH, i);
      }
    } else {
      i += CharacterBytes(text, i) - 1;
    }
  }
}

// Inserts the length byte that old codes lack and leaves their value bytes as they are. The source
// must be in the old form: in a current code the length byte would be taken for an old kind, a
// length of 2 for kind 2.
std::string UpgradeEncodedTextCodes(const std::string& source) {
  if (source.find(TEXT_CODE_MARK) == std::string::npos) return source;
  std::string text = source;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != TEXT_CODE_MARK || i + 1 >= text.size()) continue;
    for (const OldCodeForm& form : kOldForms) {
      if (static_cast<uint8_t>(text[i + 1]) != form.OldKind) continue;
      const char current[] = {TEXT_CODE_MARK, static_cast<char>(form.Length), static_cast<char>(form.Kind)};
      text.replace(i, 2, current, 3);
      // Moves to the last byte of the widened code. The old bytes mark, 17, v, mark become mark,
      // 4, 17, v, mark, and adding 4 lands on the closing mark, which is then not read as a new
      // start.
      i += form.Length;
      break;
    }
  }
  return text;
}

// Searches from the start again after each change. Every round takes out at least one mark and the
// inserted text contains none, so the loop ends.
std::string RestoreTextControlCodes(std::string text) {
  for (;;) {
    const size_t shown = FindCode(text, 2, [](uint8_t kind) { return PrintableOf(kind) != nullptr; });
    if (shown != std::string::npos) {
      // The search accepted only kinds with a printable form, so the pointer is not null here.
      text.replace(shown, 3, PrintableOf(static_cast<uint8_t>(text[shown + 2])));
      continue;
    }
    // Looked for once no printable code is left. A code whose length and kind fit neither table
    // stays in the text unchanged.
    const size_t removed = FindCode(text, 5, &Removed);
    if (removed == std::string::npos) return text;
    // Length 5 plus the mark in front makes six bytes; erase stops at the end of a text that is
    // cut short.
    text.erase(removed, 6);
  }
}

// Plain and escaped backslashes both come out as one plain backslash, while other internal codes
// are not converted.
std::string DecodeEscapedBackslashes(std::string text) {
  const std::string escaped = {TEXT_CODE_MARK, 2, TEXT_CODE_MARK};
  return ReplaceEach(ReplaceEach(std::move(text), "\\", escaped), escaped, "\\");
}

// The length byte counts itself, the kind, the value bytes and the closing mark, so mark position
// plus length is the code's last byte. Values must already be limited to the code's range, as
// LayoutValue does, since nothing is checked here.
std::string EncodeTextCode(const TextCodeInfo& code, int32_t value) {
  std::string bytes = {TEXT_CODE_MARK, static_cast<char>(2 + code.ValueBytes + (code.Closing ? 1 : 0)),
                       static_cast<char>(code.Kind)};
  // ByteBase moves the range up to positive bytes: with 120, the shifts -100 to 100 become 20 to
  // 220.
  if (code.ValueBytes == 1) bytes += static_cast<char>(value + code.ByteBase);
  if (code.ValueBytes == 2) {
    // Base 64 digits, high one first, each raised by 14 so that no value byte can equal the mark,
    // a line feed or a zero. For "\f[20]" the digits 0 and 20 become 14 and 34. The high digit
    // must stay at 241 or below to fit its byte.
    bytes += static_cast<char>(value / 64 + 14);
    bytes += static_cast<char>(value % 64 + 14);
  }
  if (code.ValueBytes == 3) {
    // Three digits hold the larger values: 65535 splits into 15, 63 and 63 and is written as 29,
    // 77 and 77. Colour 130 splits into 0, 2 and 2, giving 14, 16 and 16.
    bytes += static_cast<char>((value >> 12) + 14);
    bytes += static_cast<char>(((value >> 6) & 63) + 14);
    bytes += static_cast<char>((value & 63) + 14);
  }
  if (code.Closing) bytes += TEXT_CODE_MARK;
  return bytes;
}
