// Expansion of a text's control codes: value codes become their current
// values, layout codes their internal codes.  Tokens are handled from the last
// to the first, so a replacement never moves a token still to come and a code
// inside another code's brackets is replaced before the outer code reads it.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/data/Database.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/presentation/Pictures.h"
#include "engine/presentation/TextCodes.h"
#include "engine/base/EngineGlobals.h"

namespace {

// The running event a text belongs to.
struct ExpansionContext {
  int32_t MapEvent, CommonEvent, MapNumber;
  bool SecondPass = false;  // a database cell or entry name was inserted
};

// The decimal integer at the start of text[from..] as the C library reads
// it, held to the 32-bit range.
int32_t ReadArgument(const std::string& text, size_t from) {
  if (from >= text.size()) return 0;
  const long long value = std::strtoll(text.c_str() + from, nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

std::string Decimal(int64_t value) { return std::to_string(value); }

// A variable ID formed of a code's argument; out of the ID range it is
// reported and reads as "<<ERROR>>".
bool IdInRange(int64_t id) {
  if (id >= INT32_MIN && id <= INT32_MAX) return true;
  ReportInterpreterError(ERROR_TEXT, FormatErrorLocation(), Decimal(id));
  return false;
}

std::string NumberOf(int64_t id) {
  return IdInRange(id) ? Decimal(GetVariableById(Variables, static_cast<int32_t>(id))) : ERROR_TEXT;
}

std::string StringOf(int64_t id) {
  return IdInRange(id) ? GetStringVariableById(Variables, static_cast<int32_t>(id)) : ERROR_TEXT;
}

// A database cell: its text when it holds one, else its number.
std::string CellOf(int64_t id) {
  if (!IdInRange(id)) return ERROR_TEXT;
  const int32_t cell = static_cast<int32_t>(id);
  if (!IsNumericVariableId(cell)) {
    std::string text = GetStringVariableById(Variables, cell);
    if (text != ERROR_TEXT) return text;
  }
  return Decimal(GetVariableById(Variables, cell));
}

// The value a value code stands for.
std::string ValueOfCode(int32_t token, int32_t n, ExpansionContext& context) {
  switch (token) {
    case TOKEN_STRING_VARIABLE: return StringOf(3000000LL + n);
    case TOKEN_SELF:
      Variables.CallerMapNumber = context.MapNumber;
      return NumberOf(1000000LL + int64_t{context.MapEvent} * 10 + n);
    case TOKEN_COMMON_SELF: {
      const int64_t id = 15000000LL + int64_t{context.CommonEvent} * 100 + n;
      return n >= 5 && n <= 9 ? StringOf(id) : NumberOf(id);
    }
    case TOKEN_SYSTEM_VALUE: return NumberOf(9000000LL + n);
    case TOKEN_SYSTEM_STRING: return StringOf(9900000LL + n);
    case TOKEN_PICTURE_TEXT: return GetPictureFileName(n);
    default:  // "\v[" and the spare sets "\v1[" to "\v9["
      return NumberOf(2000000LL + int64_t{token - TOKEN_VARIABLE} * 100000 + n);
  }
}

// The value a layout code with an argument writes, after its reports.
int32_t LayoutValue(const TextCodeInfo& code, int32_t n) {
  switch (code.Rule) {
    case VALUE_COLOR:
      if (n > 9999) {
        ReportInterpreterError(CatalogueText(u"エラー：\\cの[]内は9999以下までしか受け付けません"),
                               CatalogueFormat(u"指定色 > %d", n), FormatErrorLocation());
      }
      return std::clamp(n, 0, 9999);
    case VALUE_FONT:
      if (n < 0 || n > 3)
        ReportInterpreterError(CatalogueText(u"エラー：\\fontの[ ]内の値が0～3の範囲を超えています"), "", "");
      // One byte above the value bytes' floor holds at most 241.
      return std::clamp(n, 0, 255 - code.ByteBase);
    case VALUE_SHIFT:
      if (TestPlay && (n < -100 || n > 100)) {
        ReportInterpreterError(CatalogueText(u"エラー：\\-の数値が-100～100の範囲を超えています"), Decimal(n),
                               FormatErrorLocation());
      }
      return std::clamp(n, -100, 100);
    case VALUE_SPEED: return n > 60000 ? 60000 : n <= 0 ? 65535 : n;
    default: {
      const int64_t high = code.High < 0 ? ScreenWidth : code.High;
      return static_cast<int32_t>(
          std::clamp<int64_t>(int64_t{n} + code.Offset, code.Low, std::max<int64_t>(high, code.Low)));
    }
  }
}

const Database& DatabaseOfToken(int32_t token) {
  if (token == TOKEN_USER_DB) return UserDatabase;
  if (token == TOKEN_CHANGEABLE_DB) return ChangeableDatabase;
  return SystemDatabase;
}

int64_t DatabaseBase(int32_t token) {
  if (token == TOKEN_USER_DB) return 1000;
  if (token == TOKEN_CHANGEABLE_DB) return 1100;
  return 1300;
}

// "\udb[t]", "\udb[t:e]" or "\udb[t:e:f]" at pos.
void ExpandDatabaseCode(std::string& text, int32_t token, size_t pos, ExpansionContext& context) {
  const size_t close = text.find(']', pos);
  if (close == std::string::npos) {
    ReportAtLocation(CatalogueText(u"エラー：\\?dbの「]」が見つかりません"));
    return;
  }
  const size_t first = pos + 5;
  const size_t c1 = first < close ? text.find(':', first) : std::string::npos;
  const size_t c2 = c1 < close ? text.find(':', c1 + 1) : std::string::npos;
  std::string value;
  if (c1 >= close) {
    value = GetDatabaseTypeName(DatabaseOfToken(token), ReadArgument(text, first));
  } else if (c2 >= close) {
    value = GetDatabaseEntryName(DatabaseOfToken(token), ReadArgument(text, first), ReadArgument(text, c1 + 1), 0);
    context.SecondPass = true;
  } else {
    const int64_t id = (DatabaseBase(token) + ReadArgument(text, first)) * 1000000 +
                       int64_t{ReadArgument(text, c1 + 1)} * 100 + ReadArgument(text, c2 + 1);
    value = CellOf(id);
    context.SecondPass = true;
  }
  text.replace(pos, close - pos + 1, value);
}

// The range a bracketed code at pos takes: through its "]", or only the
// backslash and the name's first letter when the "]" is missing (reported).
size_t BracketedLength(const std::string& text, const TextCodeInfo& code, size_t pos) {
  const size_t close = text.find(']', pos);
  if (close != std::string::npos) return close - pos + 1;
  ReportAtLocation(CatalogueText(code.MissingBracket));
  return 2;
}

void ExpandToken(std::string& text, int32_t token, size_t pos, ExpansionContext& context) {
  if (token == TOKEN_ESCAPED_BACKSLASH || token == TOKEN_LONE_BACKSLASH) {
    text.replace(pos, token == TOKEN_ESCAPED_BACKSLASH ? 2 : 1, std::string{TEXT_CODE_MARK, 2, TEXT_CODE_MARK});
    return;
  }
  if (token == TOKEN_CARRIAGE_RETURN) {
    text.erase(pos, 1);
    return;
  }
  if (token >= TOKEN_USER_DB && token <= TOKEN_SYSTEM_DB) {
    ExpandDatabaseCode(text, token, pos, context);
    return;
  }
  const TextCodeInfo* code = FindTextCode(token);
  if (code == nullptr) return;
  const size_t nameLength = std::strlen(code->Name) + (code->Token >= 123 && code->Token <= 125 ? 0 : 1);
  if (!IsValueTextCode(token) && (code->Rule == VALUE_NONE || code->Rule == VALUE_NAME_ONLY)) {
    text.replace(pos, nameLength, EncodeTextCode(*code, 0));
    return;
  }
  const int32_t n = ReadArgument(text, pos + nameLength);
  const size_t length = BracketedLength(text, *code, pos);
  text.replace(pos, length,
               IsValueTextCode(token) ? ValueOfCode(token, n, context) : EncodeTextCode(*code, LayoutValue(*code, n)));
}

void ExpansionPass(std::string& text, bool valuesOnly, ExpansionContext& context) {
  std::vector<int32_t> tokens, positions;
  TokenizeTextControlCodes(text, tokens, positions, valuesOnly);
  for (size_t k = tokens.size(); k-- > 0;) ExpandToken(text, tokens[k], static_cast<size_t>(positions[k]), context);
}

// A first line "@" + number stores the number as system value 0 and is
// taken off the text; without a line feed the text becomes empty.
void TakeMessageNumberLine(std::string& text) {
  if (text.empty() || text[0] != '@') return;
  const size_t lineFeed = text.find('\n');
  if (lineFeed == std::string::npos) {
    text.clear();
    return;
  }
  int32_t number = 0;
  if (lineFeed - 1 > 9) {
    ReportInterpreterError(CatalogueText(u"＠後に数字だけでなく、文字が入っている可能性があります"), "", "");
  } else {
    number = ReadArgument(text.substr(0, lineFeed), 1);
  }
  SetVariableById(Variables, 9000000, number);
  text.erase(0, lineFeed + 1);
}

}  // namespace

std::string ExpandTextControlCodes(std::string text, int32_t mapEvent, int32_t commonEvent, int32_t mapNumber,
                                   bool valuesOnly, bool wrap, const std::string* prefix, const std::string* suffix,
                                   bool messageMode) {
  if (messageMode) TakeMessageNumberLine(text);
  if (wrap) text = (prefix ? *prefix : std::string()) + text + (suffix ? *suffix : std::string());
  ExpansionContext context{mapEvent, commonEvent, mapNumber};
  ExpansionPass(text, valuesOnly, context);
  if (context.SecondPass) {
    context.SecondPass = false;
    ExpansionPass(text, valuesOnly, context);
  }
  return text;
}
