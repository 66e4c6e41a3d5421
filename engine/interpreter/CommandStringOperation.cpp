// Event command 122: a text operation on a source text (a literal, a string
// variable or a line the player types) and the target's text, stored into the
// target.  The file, folder and query operations have a file of their own.
#include <algorithm>
#include <cstdlib>

#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrFont.h"
#include "Source/Library/Main/VrInputString.h"
#include "engine/data/GameSettings.h"
#include "engine/base/TextUtil.h"
#include "engine/interpreter/CommandStringOperation_Internal.h"
#include "engine/interpreter/CommandText.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/presentation/FontHandleCache.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/base/EngineGlobals.h"
#include "engine/presentation/TextCodes.h"

namespace {

constexpr int32_t kIndirectTarget = 0x10;
constexpr int32_t kEntryMayCancel = 0x1000;
constexpr int32_t kEntryStartsWithTarget = 0x2000;
constexpr int32_t kOperationMask = 0x40F00;

enum Operation : int32_t {
  OP_APPEND = 0x100,
  OP_COPY_FIRST_LINE = 0x200,
  OP_CUT_FIRST_LINE = 0x300,
  OP_CUT_FIRST_CHARACTER = 0x400,
  OP_READ_FILE = 0x500,
  OP_WRITE_FILE = 0x600,
  OP_LIST_FOLDER = 0x700,
  OP_REMOVE_ALL = 0x800,
  OP_REPLACE_ALL = 0x900,
  OP_BEFORE_FIRST = 0xA00,
  OP_AFTER_FIRST = 0xB00,
  OP_FILE_AS_BASE64 = 0xE00,
  OP_APPEND_TOO = 0xF00,
  OP_STRIP_CODES = 0x40000,
  OP_CUT_LAST_CHARACTER = 0x40100,
};

const char kNotFound[] = "<<NotFound>>";

bool ReadsTarget(int32_t op) {
  return op == OP_APPEND || op == OP_WRITE_FILE || op == OP_REMOVE_ALL || op == OP_REPLACE_ALL ||
         op == OP_BEFORE_FIRST || op == OP_AFTER_FIRST || op == OP_APPEND_TOO;
}

// Bytes of the character at the start of text: an internal code spans its
// length byte plus one; -1 for bytes that are no UTF-8 character.
int CharacterLength(std::string_view text) {
  if (text.empty()) return 0;
  if (text[0] == '\x01') return text.size() > 1 ? static_cast<uint8_t>(text[1]) + 1 : 1;
  return ViRer::CharCode_GetCharBytes(65001, text.data());
}

// The variable that keeps the rest of a cut source: kind 1 the variable of
// argument 3, kind 2 the one it names.
struct CutSource {
  int32_t Kind, Argument;
};

void WriteBack(EventInterpreter& interp, const CutSource& source, bool namedByNumber, const std::string& rest) {
  if (source.Kind == 1) EventInterpreterSetString(interp, source.Argument, rest);
  if (source.Kind != 2) return;
  const int32_t id = namedByNumber ? EventInterpreterGetValue(interp, source.Argument) : source.Argument;
  EventInterpreterSetString(interp, id, rest);
}

// The variable a kind-2 cut of a character writes to is named by number when
// argument 3 holds no text.
bool CharacterCutNamedByNumber(EventInterpreter& interp, const CutSource& source) {
  return source.Kind == 2 && EventInterpreterGetString(interp, source.Argument) == ERROR_TEXT;
}

std::string FirstLine(std::string& source, std::string& rest) {
  source = ReplaceAll(source, "\r", "");
  const int lineFeed = FindInControlText(source, "\n", 0);
  if (lineFeed < 0) {
    rest.clear();
    return source;
  }
  rest = source.substr(lineFeed + 1);
  return source.substr(0, lineFeed);
}

std::string CutFirstCharacter(const std::string& source, std::string& rest) {
  int length = CharacterLength(source);
  if (length < 0) {
    ReportInterpreterError(
        CatalogueText(
            u"【文字列操作】処理に失敗しました。ファイル読み込み時の文字コードが違う可能性があります(内部処理はUTF-8)"),
        source, FormatErrorLocation());
    length = 1;  // a byte that is no character goes alone
  }
  const size_t cut = std::min(source.size(), static_cast<size_t>(std::max(length, source.empty() ? 0 : 1)));
  rest = source.substr(cut);
  return source.substr(0, cut);
}

std::string CutLastCharacter(const std::string& source, std::string& rest) {
  size_t last = 0;
  for (size_t at = 0; at < source.size();) {
    last = at;
    at += static_cast<size_t>(std::max(CharacterLength(std::string_view(source).substr(at)), 1));
  }
  rest = source.substr(0, last);
  return source.substr(last);
}

std::string RemoveAll(std::string base, const std::string& search) {
  if (search.empty()) return base;
  for (int at = FindInControlText(base, search, 0); at >= 0; at = FindInControlText(base, search, 0)) {
    base.erase(static_cast<size_t>(at), search.size());
  }
  return base;
}

std::string ReplaceEvery(std::string base, const std::string& search, const std::string& replacement) {
  if (search.empty()) return base;
  for (int at = FindInControlText(base, search, 0); at >= 0;
       at = FindInControlText(base, search, at + static_cast<int>(replacement.size()))) {
    base.replace(static_cast<size_t>(at), search.size(), replacement);
  }
  return base;
}

// The part of base before (or after) the first occurrence of search.
std::string AroundFirst(const std::string& base, std::string search, bool after) {
  search = ReplaceAll(search, "\r", "");
  const int at = FindInControlText(base, search, 0);
  if (at < 0) return kNotFound;
  return after ? base.substr(static_cast<size_t>(at) + search.size()) : base.substr(0, static_cast<size_t>(at));
}

std::string SourceText(EventInterpreter& interp, const EventCommand& command, int32_t kind) {
  const int32_t argument = command.Argument(3);
  switch (kind) {
    case 0: return ExpandTextForEvent(interp, command.Texts.empty() ? "" : command.Texts[0]);
    case 1: return EventInterpreterGetString(interp, argument);
    case 2:
      return EventInterpreterGetString(
          interp, IsNumericVariableId(argument) ? EventInterpreterGetValue(interp, argument) : argument);
    default: return {};
  }
}

// The source after the operation: what base + it stores.  Base and source may
// change (the operations that replace the whole result clear the base).
// False when the operation refused and nothing is stored.
bool RunOperation(EventInterpreter& interp, const EventCommand& command, int32_t op, const CutSource& cut,
                  std::string& base, std::string& source) {
  std::string rest;
  switch (op) {
    case OP_COPY_FIRST_LINE: source = FirstLine(source, rest); break;
    case OP_CUT_FIRST_LINE:
      source = FirstLine(source, rest);
      WriteBack(interp, cut, IsNumericVariableId(cut.Argument), rest);
      break;
    case OP_CUT_FIRST_CHARACTER:
      source = CutFirstCharacter(source, rest);
      WriteBack(interp, cut, CharacterCutNamedByNumber(interp, cut), rest);
      break;
    case OP_CUT_LAST_CHARACTER:
      source = CutLastCharacter(source, rest);
      WriteBack(interp, cut, CharacterCutNamedByNumber(interp, cut), rest);
      break;
    case OP_READ_FILE: return ReadFileOrQuery(interp, command, source);
    case OP_LIST_FOLDER: return ListFolder(source);
    case OP_FILE_AS_BASE64: return ReadFileAsBase64(source);
    case OP_REMOVE_ALL:
      base = RemoveAll(base, source);
      source.clear();
      break;
    case OP_REPLACE_ALL:
      base = ReplaceEvery(
          base, source,
          ExpandTextForEvent(interp, command.Texts.size() > 1 ? command.Texts[1] : ""));
      source.clear();
      break;
    case OP_BEFORE_FIRST:
    case OP_AFTER_FIRST:
      source = AroundFirst(base, source, op == OP_AFTER_FIRST);
      base.clear();
      break;
    case OP_STRIP_CODES: source = StripTextControlBlocks(source); break;
    default:  // set and append: the source as it is
      break;
  }
  return true;
}

void Store(EventInterpreter& interp, int32_t target, const std::string& base, const std::string& source) {
  const std::string text = base + ExpandTextForEvent(interp, source);
  if (IsNumericVariableId(target)) {
    EventInterpreterSetValue(interp, target, static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)));
  } else {
    EventInterpreterSetString(interp, target, text);
  }
}

// The entry field's font: the message size, the first slot's face (or the
// default face) and the game's font type.
void SetEntryFont() {
  ViRer::SetDefaultFontSize(GetSystemValue(8) * DisplayScale);
  const std::string& first = FontHandleCache.Faces[0];
  ViRer::SetDefaultFontName((first.empty() ? FontHandleCache.DefaultFace : first).c_str(), -1);
  ViRer::SetDefaultFontThickness(ScreenState.SystemValues.Values[125]);
  ViRer::SetDefaultFontType(CurrentGameSettings.FontTypeSetting == 0 ? 2 : 0);
  ViRer::SetImeUseFlag(1);
}

int32_t EntryLength(EventInterpreter& interp, int32_t argument) {
  int64_t length = EventInterpreterGetValue(interp, argument);
  if (CurrentGameSettings.EditorVersion < 230 || CurrentGameSettings.TextEncodingMode == 0) {
    length = static_cast<int64_t>(static_cast<double>(length) * 1.5);
  }
  return static_cast<int32_t>(std::clamp<int64_t>(length, 4, 5000));
}

// Opens the text entry; the run loop stores what the player typed.
void StartTextEntry(EventInterpreter& interp, const EventCommand& command, int32_t flags, int32_t target,
                    const std::string& base) {
  TextInputOpen = 1;
  TextInputResult = 1;
  SetEntryFont();
  const bool mayCancel = (flags & kEntryMayCancel) != 0;
  interp.textInputHandle = ViRer::CreateKeyInputHandle(EntryLength(interp, command.Argument(3)), mayCancel ? 1 : 0);
  interp.textInputNoCancel = mayCancel ? 0 : 1;
  ViRer::ActivateKeyInputHandle(interp.textInputHandle);
  if (flags & kEntryStartsWithTarget) {
    const std::string start = ReplaceAll(EventInterpreterGetString(interp, target), "\x01\x02\x01", "\\");
    ViRer::SetKeyInputHandleText(start.c_str(), interp.textInputHandle);
  }
  interp.textInputTarget = target;
  interp.textInputText = base;
}

}  // namespace

CommandResult CommandStringOperation(EventInterpreter& interp) {
  const EventCommand& command = *interp.currentCommand;
  const int32_t flags = command.Argument(2);
  const int32_t target =
      (flags & kIndirectTarget) ? EventInterpreterGetValue(interp, command.Argument(1)) : command.Argument(1);
  const int32_t kind = flags & 15;
  const int32_t op = flags & kOperationMask;
  std::string base = ReadsTarget(op) ? EventInterpreterGetString(interp, target) : std::string();
  if (kind == 3) {
    if (TextInputOpen) return COMMAND_WAIT;
    StartTextEntry(interp, command, flags, target, base);
    Store(interp, target, "", "");
    return COMMAND_CONTINUE;
  }
  std::string source = SourceText(interp, command, kind);
  if (op == OP_WRITE_FILE) {
    WriteTextToFile(source, base);
    return COMMAND_CONTINUE;
  }
  if (RunOperation(interp, command, op, CutSource{kind, command.Argument(3)}, base, source))
    Store(interp, target, base, source);
  return COMMAND_CONTINUE;
}
