// Save, load and replay (220), reading a variable of a save (221) and
// writing one (222).
#include "engine/base/FileUtil.h"
#include "engine/data/SaveSystem.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/ScreenCommands.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/SystemRuntimeState.h"

namespace {

constexpr int32_t kMovementBlockValue = 13;
const char* const kDefaultSaveText = "Save/SaveData";
const std::string kNoString = "<<ERROR>>";

int32_t Argument(const EventInterpreter& interp, size_t i) {
  const std::vector<int32_t>& a = interp.currentCommand->Arguments;
  return i < a.size() ? a[i] : 0;
}

// The file a command names: a slot, or (slot 0) a whole file name.
struct SaveFile {
  int32_t slot = 0;
  std::string text;
};

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

SaveFile FileOfText(std::string text) {
  ReplaceAll(text, std::string("\x01\x02\x01", 3), "\\");
  ReplaceAll(text, "\\\\", "\\");
  return {0, text};
}

SaveFile FileOfOperand(EventInterpreter& interp, bool namesString) {
  const int32_t operand = Argument(interp, 2);
  if (namesString) return FileOfText(EventInterpreterGetString(interp, operand));
  return {EventInterpreterGetValue(interp, operand), kDefaultSaveText};
}

// The variable inside the save: argument 3, or its value with bit 0 of
// argument 4.
int32_t VariableInSave(EventInterpreter& interp) {
  const int32_t x = Argument(interp, 3);
  const bool byValue = interp.currentCommand->Arguments.size() >= 5 && (Argument(interp, 4) & 1);
  return byValue ? EventInterpreterGetValue(interp, x) : x;
}

// A file text that could leave the game folder is reported; nothing else
// happens then.
bool IsAllowed(const SaveFile& file) {
  if (IsSafeRelativePath(file.text, 1)) return true;
  ReportInterpreterError(
      CatalogueText(u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"), file.text,
      FormatErrorLocation());
  return false;
}

void LoadIntoGame(EventInterpreter& interp, const SaveFile& file) {
  if (file.slot < 0 || !LoadGame(file.slot, true, false, file.text)) return;
  CaptureTransitionScreen(interp);
  GameLoadedFlag = 1;
  // The next frame's reset branch takes the loaded game up (windows, sprites,
  // sounds, the main interpreter) and clears both flags; without it the
  // interpreters would stay stopped for good.
  SystemRuntime.ResetPending = 1;
  ScreenState.SystemValues.Values[kMovementBlockValue] = 0;
}

void StartReplay(const SaveFile& file) {
  if (file.slot < 0 || !LoadGame(file.slot, false, true, file.text)) return;
  GameLoadedFlag = 1;
}

}  // namespace

CommandResult CommandSaveLoad(EventInterpreter& interp) {
  const SaveFile file = FileOfOperand(interp, EventInterpreterGetString(interp, Argument(interp, 2)) != kNoString);
  if (!IsAllowed(file)) return COMMAND_DONE;
  switch (Argument(interp, 1)) {
    case 0: SaveGame(file.slot, true, file.text); break;
    case 1: LoadIntoGame(interp, file); break;
    case 2: StartReplay(file); break;
    default: break;
  }
  return COMMAND_DONE;
}

namespace {

// The file and the variable inside the save that commands 221 and 222 name;
// false (after the report) when the file may not be touched.
bool SaveVariableOperands(EventInterpreter& interp, SaveFile& file, int32_t& x) {
  file = FileOfOperand(interp, !IsNumericVariableId(Argument(interp, 2)));
  x = VariableInSave(interp);
  return IsAllowed(file);
}

}  // namespace

CommandResult CommandReadSaveData(EventInterpreter& interp) {
  SaveFile file;
  int32_t x = 0;
  if (!SaveVariableOperands(interp, file, x)) return COMMAND_DONE;
  const int32_t target = Argument(interp, 1);
  if (IsNumericVariableId(target))
    EventInterpreterSetValue(interp, target, GetSaveFileVariable(file.slot, x, file.text));
  else
    EventInterpreterSetString(interp, target, GetSaveFileStringVariable(file.slot, x, file.text));
  return COMMAND_DONE;
}

CommandResult CommandSaveDataVariable(EventInterpreter& interp) {
  SaveFile file;
  int32_t x = 0;
  if (!SaveVariableOperands(interp, file, x)) return COMMAND_DONE;
  const int32_t source = Argument(interp, 1);
  if (IsNumericVariableId(source))
    SetSaveFileVariable(file.slot, x, EventInterpreterGetValue(interp, source), file.text);
  else
    SetSaveFileStringVariable(file.slot, x, EventInterpreterGetString(interp, source), file.text);
  return COMMAND_DONE;
}
