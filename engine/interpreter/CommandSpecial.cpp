// Command 10001: operations that have no command of their own.  Every name
// stays inside the game folder; a copy or a screenshot is written to a
// temporary file and renamed over its destination, so that a failure leaves
// the old file as it was.
#include "engine/interpreter/CommandSpecial.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "Source/Library/Main/VrFont.h"
#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrSound.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/FileUtil.h"
#include "engine/base/GameIni.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/base/TextUtil.h"
#include "engine/data/NetServices.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/map/MapState.h"
#include "engine/presentation/TextCodes.h"
#include "platform/gdi/FontResource.h"
#include "platform/kernel/Kernel.h"
#include "platform/shell32/Shell32.h"
#include "platform/user/User.h"

namespace {

enum SubCode : int32_t {
  SPECIAL_RESTART = 14,
  SPECIAL_CREATE_FOLDER = 16,
  SPECIAL_SCREENSHOT = 17,
  SPECIAL_COPY_FILE = 18,
  SPECIAL_CHIP_IMAGE = 20,
};

constexpr int kJpegQuality = 95;

void NoDebugWindow() {}

void EndLibrary() {
  ViRer::DeleteAllGraphHandles(0);
  ViRer::DeleteAllSoundHandles(0);
  ViRer::DeleteAllFontHandles();
  ViRer::LibraryEnd();
}

std::string ModulePath() {
  char path[MAX_PATH * 4] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  return length < sizeof path ? path : "";
}

void ExitProcessNow(int code) { std::exit(code); }

// ---------------------------------------------------------------- restart

// The running download is ended first: the exit would otherwise end its
// worker thread while it can still be joined.  Only a test's exit step
// returns.
void Restart() {
  if (DebugWindowShown) RestartSteps.CloseDebugWindow();
  AbortNetRequest();
  RestartSteps.EndLibrary();
  WriteGameIni(0, CurrentFrameSkipMode);
  if (!ExeFolder.empty()) SetCurrentDirectoryA(ExeFolder.c_str());
  for (const std::u16string& name : AddedFontList) RestartSteps.RemoveFont(name.c_str(), FR_PRIVATE, nullptr);
  ShellExecuteW(nullptr, nullptr, Utf8ToWide(RestartSteps.ProgramPath()), Utf8ToWide(CommandLine), u"",
                SW_SHOWNORMAL);
  RestartSteps.Exit(0);
}

// ---------------------------------------------------------------- names inside the game folder

void ReportOutsideFolder(const std::string& name) {
  ReportInterpreterError(
      CatalogueText(u"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"), name,
      FormatErrorLocation());
}

// A file a command may write: inside the game folder, not one the game runs
// from; otherwise the refusal is reported.
bool IsWritableName(const std::string& name) {
  if (IsSafeRelativePath(name, 1) && IsInsideGameFolder(name) && !IsProtectedGameFile(name)) return true;
  ReportOutsideFolder(name);
  return false;
}

// A regular file (a named pipe or a device would block a copy).
bool IsRegularFile(const std::string& name) {
  const HANDLE file = CreateFileW(Utf8ToWide(name), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// The temporary file beside a destination, with no file or link left there.
std::u16string FreshTemporary(const std::string& destination) {
  const std::u16string temporary = std::u16string(Utf8ToWide(destination)) + u".tmp";
  DeleteFileW(temporary.c_str());
  return temporary;
}

// Renames the written temporary file over the destination; removes it when
// it was not written or cannot be renamed.
void PutInPlace(const std::u16string& temporary, const std::string& destination, bool written) {
  if (written &&
      MoveFileExW(temporary.c_str(), Utf8ToWide(destination), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return;
  DeleteFileW(temporary.c_str());
}

// ---------------------------------------------------------------- folder, screenshot, copy

void CreateFolder(const std::string& name) {
  if (!IsWritableName(name)) return;
  CreateDirectoryW(Utf8ToWide(name), nullptr);
}

void SaveScreenshot(const std::string& name) {
  if (!IsWritableName(name)) return;
  const std::u16string temporary = FreshTemporary(name);
  const bool written = ViRer::SaveDrawTargetAsJpeg(0, 0, ScreenWidth, ScreenHeight, WideToUtf8(temporary),
                                                   kJpegQuality, 1) == 0;
  PutInPlace(temporary, name, written);
}

void CopyGameFile(const std::string& parameter) {
  const size_t split = parameter.find(">>");
  if (split == std::string::npos) {
    ReportInterpreterError("[Copy Error] Not found \">>\"", FormatErrorLocation(), "");
    return;
  }
  const std::string source = parameter.substr(0, split), destination = parameter.substr(split + 2);
  if (!IsSafeRelativePath(source, 1) || !IsReadInsideGameFolder(source)) {
    ReportOutsideFolder(source);
    return;
  }
  if (!IsWritableName(destination) || !IsRegularFile(source)) return;
  const std::u16string temporary = FreshTemporary(destination);
  PutInPlace(temporary, destination, CopyFileW(Utf8ToWide(source), temporary.c_str(), TRUE) != FALSE);
}

// ---------------------------------------------------------------- chip images

int32_t LeadingInteger(const std::string& field) {
  const long long n = std::strtoll(field.c_str(), nullptr, 10);
  return static_cast<int32_t>(n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : n);
}

// The text up to the first separator; rest becomes what follows it, or
// whole (or empty) when there is none.
std::string TakeField(std::string& rest, char separator, bool keepWhole) {
  const size_t at = rest.find(separator);
  std::string field = rest.substr(0, at);
  if (at != std::string::npos)
    rest.erase(0, at + 1);
  else if (!keepWhole)
    rest.clear();
  return field;
}

void ResetChipImages() { ScreenState.ChipImageTable = ChipImageList{}; }

void ResizeChipImages(ChipImageList& table, size_t size) {
  table.Files.resize(size);
  table.OffsetX.resize(size);
  table.OffsetY.resize(size);
  table.FrameCounts.resize(size);
  table.FrameTimes.resize(size);
}

// "name=>chip,X,Y/frames,time" sets the image of a chip.
void SetChipImage(const std::string& parameter) {
  if (parameter == "RESET") {
    ResetChipImages();
    return;
  }
  const size_t arrow = parameter.find("=>");
  if (arrow == std::string::npos) {
    ReportInterpreterError("[MapSetting Error] Not found \"=>\"", FormatErrorLocation(), "");
    return;
  }
  const std::string name = parameter.substr(0, arrow);
  std::string rest = parameter.substr(arrow + 2);
  int32_t fields[5];
  fields[0] = LeadingInteger(TakeField(rest, ',', true));
  fields[1] = LeadingInteger(TakeField(rest, ',', true));
  fields[2] = LeadingInteger(TakeField(rest, '/', false));
  fields[3] = LeadingInteger(TakeField(rest, ',', false));
  fields[4] = LeadingInteger(TakeField(rest, ',', false));
  const int32_t chip = fields[0];
  if (chip <= 0 || chip > CHIP_IMAGE_CHIP_MAX || !IsSafeRelativePath(name, 1)) return;
  ChipImageList& table = ScreenState.ChipImageTable;
  const size_t entry = static_cast<size_t>(chip) + 1;
  if (entry >= table.Files.size()) ResizeChipImages(table, entry + 1);
  table.Files[entry] = name;
  table.OffsetX[entry] = fields[1];
  table.OffsetY[entry] = fields[2];
  table.FrameCounts[entry] = std::max(fields[3], 1);
  table.FrameTimes[entry] = std::max(fields[4], 1);
  CurrentMap.MapChanged = 1;
}

std::string ExpandedParameter(const EventInterpreter& interp, const std::string& text) {
  return ExpandTextControlCodes(text, interp.mapEvent, interp.commonEvent, interp.ownerMap, true);
}

}  // namespace

RestartStepTable RestartSteps = {&NoDebugWindow, &EndLibrary, &RemoveFontResourceExW, &ModulePath, &ExitProcessNow};

CommandResult CommandSpecial(EventInterpreter& interp) {
  const EventCommand& command = *interp.currentCommand;
  const std::string text = command.Texts.empty() ? "" : command.Texts[0];
  switch (command.Argument(1)) {
    case SPECIAL_RESTART: Restart(); break;
    case SPECIAL_CREATE_FOLDER: CreateFolder(text); break;
    case SPECIAL_SCREENSHOT: SaveScreenshot(ExpandedParameter(interp, text)); break;
    case SPECIAL_COPY_FILE: CopyGameFile(ExpandedParameter(interp, text)); break;
    case SPECIAL_CHIP_IMAGE: SetChipImage(ExpandedParameter(interp, text)); break;
    default: break;  // 19 and the codes without a meaning change nothing
  }
  return COMMAND_DONE;
}

void InstallRestartSteps(void (*closeDebugWindow)(), std::string (*programPath)()) {
  RestartSteps.CloseDebugWindow = closeDebugWindow;
  RestartSteps.ProgramPath = programPath;
}
