// Event commands 101 and 102 hand messages and choices to the windows and
// make the event wait; 104 and 105 ask the windows to close; 106 writes the
// debug text (or shows a message box, or watches pictures and variables) and
// 107 clears it.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/data/GameSettings.h"
#include "engine/base/TextUtil.h"
#include "engine/interpreter/CommandText.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/presentation/TextCodes.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/GameIni.h"
#include "platform/user/User.h"

// Messages and choices travel from events to the windows through SystemRuntime, which holds the
// texts, the close requests and the interpreter that waits. A message directly followed by a
// choice command takes that command along, so both are shown together. The close commands only
// raise a request flag. Debug text is sorted by its prefix into picture watches, value watches and
// plain lines, and lines are added only while the debug window is shown. The watch lists are kept
// sorted and free of duplicates.
std::vector<int32_t> PictureWatchList;

namespace {

constexpr int kChoiceSlots = 10;
constexpr int kFirstChoiceSlotValue = 40;  // string system values 40 to 49

// A reference is returned, so the fallback is a static string that outlives the call.
const std::string& FirstText(const EventCommand& command) {
  static const std::string none;
  return command.Texts.empty() ? none : command.Texts[0];
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The message's plain text on the clipboard as UTF-16.
void CopyToClipboard(const std::string& text) {
  const std::string plain = StripTextControlBlocks(text);
  // The clipboard is left untouched when only control codes remain or when it cannot be opened.
  if (plain.empty() || !OpenClipboard(nullptr)) return;
  EmptyClipboard();
  const std::u16string wide = Utf8ToWide(plain);
  // UTF-16 needs at most one unit per UTF-8 byte, so four bytes for each byte plus four always
  // hold the text and its end mark. A three-byte kana gets 16 bytes and needs 4.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, plain.size() * 4 + 4);
  if (block != nullptr) {
    if (void* bytes = GlobalLock(block)) {
      std::memcpy(bytes, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
      GlobalUnlock(block);
      // Once the clipboard accepts the block, the system owns it and it must not be freed here;
      // only a refused block is released.
      if (SetClipboardData(CF_UNICODETEXT, block) == nullptr) GlobalFree(block);
    } else {
      GlobalFree(block);
    }
  }
  CloseClipboard();
}

// An ordered set of numbers: added once, removed wholly.
void Watch(std::vector<int32_t>& list, int32_t n, bool on) {
  // The binary search relies on the list being sorted, and inserting at the found place keeps it
  // so: adding 5 to 3, 7 gives 3, 5, 7.
  const auto at = std::lower_bound(list.begin(), list.end(), n);
  const bool present = at != list.end() && *at == n;
  if (on && !present) list.insert(at, n);
  if (!on && present) list.erase(at);
}

void AppendDebugLine(const std::string& line) {
  if (DebugWindowShown == 1)
    DebugText += std::string(Utf8ToCodePage(line, CurrentGameSettings.TextEncodingLocale)) + "\r\n";
}

// "ON=" or "OFF=" after a watch prefix: the mode, and the rest without it.
bool WatchMode(std::string& rest) {
  // The prefix is removed from the caller's string. Without either prefix the answer is false, so
  // a bare number ends a watch.
  if (StartsWith(rest, "ON=")) {
    rest.erase(0, 3);
    return true;
  }
  if (StartsWith(rest, "OFF=")) rest.erase(0, 4);
  return false;
}

int32_t ExpandedNumber(EventInterpreter& interp, const std::string& text) {
  // Reading stops at the first character that is not part of a number, and text without a leading
  // number gives 0.
  return static_cast<int32_t>(
      std::strtol(ExpandTextForEvent(interp, text).c_str(), nullptr, 10));
}

void WatchPicture(EventInterpreter& interp, std::string rest) {
  const bool on = WatchMode(rest);
  const int32_t n = ExpandedNumber(interp, rest);
  // The list changes even while the debug window is hidden; only the line announcing it is then
  // dropped.
  Watch(PictureWatchList, n, on);
  AppendDebugLine(on ? CatalogueFormat(u"# 開始 ﾋﾟｸﾁｬ番号監視 %d", n) : CatalogueFormat(u"# 終了 ﾋﾟｸﾁｬ番号監視 %d", n));
  DebugTextChanged = 1;
}

void WatchValue(EventInterpreter& interp, std::string rest) {
  const bool on = WatchMode(rest);
  int32_t id = ExpandedNumber(interp, rest);
  if (id >= 1600000 && id <= 1699999) {
    // Relative self variables are made absolute, so the watch stays on this event's variable
    // whichever event runs later. In common event 7, 1600012 becomes 15000712.
    id = static_cast<int32_t>(15000000 + int64_t{interp.commonEvent} * 100 + id % 100);
  } else if (id >= 1100000 && id <= 1199999) {
    // Without a map event there is no self variable to point at, so the error is reported and the
    // list stays unchanged.
    if (interp.mapEvent == -1) {
      ReportInterpreterError(
          CatalogueFormat(u"マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => %d", id),
          FormatErrorLocation(), "");
      return;
    }
    // For map event 4, 1100003 becomes 1000043.
    id = static_cast<int32_t>(1000000 + int64_t{interp.mapEvent} * 10 + id % 10);
  } else if (id >= 9190000 && id <= 9199999) {
    id = static_cast<int32_t>(9100000 + int64_t{interp.mapEvent} * 10 + id % 10);
  }
  Watch(ValueWatchList, id, on);
  AppendDebugLine(on ? CatalogueFormat(u"# 開始 変数監視=> %d", id) : CatalogueFormat(u"# 停止 変数監視=> %d", id));
  DebugTextChanged = 1;
}

void WriteDebugText(EventInterpreter& interp, const std::string& text) {
  if (DebugWindowShown != 1) return;
  std::string line = ReplaceAll(ExpandTextForEvent(interp, text), "\n", "\r\n");
  line = StripTextControlBlocks(line);
  DebugText += Utf8ToCodePage(line, CurrentGameSettings.TextEncodingLocale);
  DebugText += Utf8ToCodePage(" " + DebugLocationSuffix(), CurrentGameSettings.TextEncodingLocale);
  DebugText += "\r\n";
  DebugTextChanged = 1;
}

}  // namespace

bool CommandShowChoices(EventInterpreter& interp, const EventCommand& command) {
  SystemRuntimeState& window = SystemRuntime;
  const int32_t c = command.Argument(1);
  window.ChoiceCloseRequest = 0;
  window.ChoiceCount = c & 15;
  // All ten slots are emptied first, so a shorter list of choices does not leave texts of an
  // earlier one behind.
  for (int i = 0; i < kChoiceSlots; ++i) SetStringSystemValue(kFirstChoiceSlotValue + i, "");
  window.ChoiceText.clear();
  bool allEmpty = true;
  const size_t texts = std::min<size_t>(command.Texts.size(), kChoiceSlots);
  for (size_t i = 0; i < texts; ++i) {
    const std::string t = ExpandTextForEvent(interp, command.Texts[i]);
    if (!t.empty()) allEmpty = false;
    window.ChoiceText += t + "\n";
    SetStringSystemValue(kFirstChoiceSlotValue + static_cast<int>(i), t);
  }
  interp.messageWait = 1;
  // With an argument of 0x123 there are 3 choices, the cancel value is 2 - 2 = 0 and the options
  // are 1.
  window.ChoiceCancelValue = ((c >> 4) & 15) - 2;
  window.ChoiceOptions = (c >> 8) & 15;
  // The indent later indexes the interpreter's branch table, so it is clamped to the table's
  // range.
  window.ChoiceBranchIndent = std::clamp<int32_t>(command.Indent, 0, BRANCH_TABLE_SIZE - 1);
  window.ChoiceWaiter = &interp;
  if (!allEmpty) return true;
  // No choice to show: the cancel case is taken at once.
  window.ChoiceCloseRequest = 1;
  window.MessageCloseRequest = 0;
  window.ChoiceText.clear();
  // Adding 2 undoes the subtraction above, so the branch table receives the cancel field as it
  // stood in the argument.
  interp.branchTable[window.ChoiceBranchIndent] = window.ChoiceCancelValue + 2;
  // No window will answer, so the wait set earlier is lifted again.
  interp.messageWait = 0;
  return false;
}

CommandResult CommandShowMessage(EventInterpreter& interp) {
  SystemRuntimeState& window = SystemRuntime;
  // While a message or choice is still up, the command waits and has changed nothing yet, so it
  // can be run again from the start.
  if (!window.MessageText.empty() || !window.ChoiceText.empty()) return COMMAND_WAIT;
  const std::string prefix = GetStringSystemValue(26), suffix = GetStringSystemValue(27);
  const std::string text =
      ExpandTextControlCodes(FirstText(*interp.currentCommand), interp.mapEvent, interp.commonEvent, interp.ownerMap,
                             false, true, &prefix, &suffix, true);
  interp.messageWait = 1;
  window.MessageLinkKind = 1;
  window.MessageWaiter = &interp;
  // An empty MessageText means that no message is shown, so an empty message is stored as one
  // space. The string system value below still gets the real, empty text.
  window.MessageText = text.empty() ? " " : text;
  SetStringSystemValue(25, text);
  if (MainText_to_ClipBoard >= 1 && ClipBoard_Use >= 1) CopyToClipboard(text);
  window.MessageCloseRequest = 0;
  const std::vector<EventCommand>& commands = *interp.commands;
  const size_t next = static_cast<size_t>(interp.pc) + 1;
  if (next < commands.size() && commands[next].Code() == 102) {
    // The interpreter moves onto the choice command because it is carried out here; otherwise it
    // would run a second time.
    interp.pc += 1;
    window.ChoicesWithMessage = 1;
    window.ChoiceCommand = commands[next];
    // When every choice is empty the cancel case has been taken, so the message stands alone and
    // the flag is withdrawn.
    if (!CommandShowChoices(interp, window.ChoiceCommand)) window.ChoicesWithMessage = 0;
  }
  return COMMAND_DONE;
}

// Choices with nothing to show have taken their cancel case already: the
// event goes on at once.
CommandResult CommandShowChoiceWindow(EventInterpreter& interp) {
  // The command is copied, so the window still has its choices after the interpreter has moved on.
  SystemRuntime.ChoiceCommand = *interp.currentCommand;
  return CommandShowChoices(interp, SystemRuntime.ChoiceCommand) ? COMMAND_DONE : COMMAND_CONTINUE;
}

bool MessageOrChoiceShown() { return !SystemRuntime.MessageText.empty() || !SystemRuntime.ChoiceText.empty(); }

CommandResult CommandCloseChoice(EventInterpreter&) {
  SystemRuntime.ChoiceCloseRequest = 1;
  return COMMAND_CONTINUE;
}

CommandResult CommandCloseMessage(EventInterpreter&) {
  SystemRuntime.MessageCloseRequest = 1;
  return COMMAND_CONTINUE;
}

CommandResult CommandDebugText(EventInterpreter& interp) {
  // Prefixes are matched before the text is expanded, so one produced by a variable or control
  // code is not recognised.
  const std::string& t = FirstText(*interp.currentCommand);
  if (StartsWith(t, "PictureWatch:")) {
    WatchPicture(interp, t.substr(13));
  } else if (StartsWith(t, "ValWatch:")) {
    WatchValue(interp, t.substr(9));
  } else {
    if (StartsWith(t, "MessageBox:")) {
      const std::string text = ExpandTextForEvent(interp, t.substr(11));
      // The box halts the game until it is closed. The text then goes on to the debug text as
      // well, with its prefix.
      MessageBoxW(nullptr, Utf8ToWide(text), u"Message", MB_OK);
    }
    WriteDebugText(interp, t);
  }
  return COMMAND_CONTINUE;
}

CommandResult CommandClearDebugText(EventInterpreter&) {
  if (DebugWindowShown == 1) {
    DebugText.clear();
    DebugTextChanged = 1;
  }
  return COMMAND_CONTINUE;
}
