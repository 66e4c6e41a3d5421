// Text control codes: the printable codes an author writes ("\c[2]", "\v[5]",
// "<C>" ...), the internal byte form that expansion turns layout codes into
// (byte 1, a length byte counting itself and what follows, a kind byte, value
// bytes and for some kinds a closing byte 1), and the routines between them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr char TEXT_CODE_MARK = 1;

// Token numbers of the codes that tokenising reports.
enum TextCodeToken : int32_t {
  TOKEN_ESCAPED_BACKSLASH = 1,
  TOKEN_LONE_BACKSLASH = 2,
  TOKEN_VARIABLE = 10,  // 11 to 19: the spare variable sets
  TOKEN_STRING_VARIABLE = 20,
  TOKEN_SELF = 30,
  TOKEN_COMMON_SELF = 31,
  TOKEN_SYSTEM_VALUE = 40,
  TOKEN_SYSTEM_STRING = 41,
  TOKEN_USER_DB = 50,
  TOKEN_CHANGEABLE_DB = 51,
  TOKEN_SYSTEM_DB = 52,
  TOKEN_CARRIAGE_RETURN = 100,
  TOKEN_PICTURE_TEXT = 150,
};

// How expansion writes a layout code's argument.
enum TextCodeValueRule : uint8_t {
  VALUE_NONE,       // no argument: the code's characters become its internal code
  VALUE_NAME_ONLY,  // only the code's name is replaced; its argument stays as text
  VALUE_CLAMP,      // argument + Offset clamped to Low..High
  VALUE_COLOR,      // clamped to 0..9999, reported above 9999
  VALUE_FONT,       // reported outside 0..3, clamped to what one byte holds
  VALUE_SHIFT,      // clamped to -100..100, reported in test play
  VALUE_SPEED,      // 60000 above it, 65535 for 0 or below
};

// One code of the vocabulary.  Name is what follows the backslash (or the
// whole mark for "<L>", "<C>", "<R>").
struct TextCodeInfo {
  const char* Name;
  int32_t Token;
  uint8_t Kind = 0;        // internal kind; 0 for value codes
  uint8_t ValueBytes = 0;  // 0 to 3
  bool Closing = false;    // a closing byte 1 follows the value
  TextCodeValueRule Rule = VALUE_NONE;
  int32_t Offset = 0, Low = 0, High = 0;
  int32_t ByteBase = 0;  // added to a one-byte value
  // The catalogue key reported when the code's "]" is missing.
  const char16_t* MissingBracket = nullptr;
};

// The code of a token number, or none.
const TextCodeInfo* FindTextCode(int32_t token);
// Value codes are the ones replaced by a value (tokens 10 to 52 and 150).
bool IsValueTextCode(int32_t token);

void TokenizeTextControlCodes(const std::string& text, std::vector<int32_t>& tokens, std::vector<int32_t>& positions,
                              bool valuesOnly);
std::string UpgradeEncodedTextCodes(const std::string& text);
std::string RestoreTextControlCodes(std::string text);
std::string DecodeEscapedBackslashes(std::string text);

// The internal code of a layout code with an encoded value (value bytes as the
// code's width gives them).
std::string EncodeTextCode(const TextCodeInfo& code, int32_t value);

// The text with its value codes replaced in the context of the running event
// and its layout codes in the internal form.
std::string ExpandTextControlCodes(std::string text, int32_t mapEvent, int32_t commonEvent, int32_t mapNumber,
                                   bool valuesOnly = false, bool wrap = false, const std::string* prefix = nullptr,
                                   const std::string* suffix = nullptr, bool messageMode = false);

// A command's text expanded in the context of the event that runs it.
struct EventInterpreter;
std::string ExpandTextForEvent(EventInterpreter& interp, const std::string& text);


// A text of an old save (format below 125) with its encoded codes in the
// current form.
std::string UpgradeEncodedTextCodes(const std::string& text);
