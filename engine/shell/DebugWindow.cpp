/*
 * Shows the tail of the debug text in a dialog beside the main window and follows whether the main
 * window is maximised. Opening stores both window handles, places the dialog and sets
 * DebugWindowShown; updates then copy the text into the dialog's view while that flag is 1. The
 * close box and CloseDebugWindow both clear the flag and destroy the dialog. DebugDialog keeps its
 * old value after that, so the flag or IsWindow has to be asked before the handle is used.
 */
#include "engine/shell/DebugWindow.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/TextUtil.h"
#include "engine/data/GameSettings.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/presentation/TextCodes.h"
#include "engine/shell/MainRoutine.h"
#include "engine/shell/TestPlayReloads.h"
#include "platform/user/User.h"

namespace {

// Windows uses the low four bits of a WM_SYSCOMMAND parameter itself, so they are cleared before
// comparing: 0xF032 counts as SC_MAXIMIZE, 0xF030.
constexpr WPARAM kSystemCommandMask = 0xFFF0;
constexpr WORD kDebugDialogTemplate = 103;
constexpr int kTextViewId = 1001;
constexpr int kSaveButtonId = 1005;
constexpr std::size_t kShownBytes = 2000;
constexpr int kGapRightOfMain = 2;
constexpr int kMonitorMargin = 200;
// The view's horizontal position in pixels over the width of one character.
constexpr int kPixelsPerColumn = 6;
constexpr LPARAM kLinesToTheEnd = 65535;

HWND DebugDialog = nullptr;
HWND DebugMainWindow = nullptr;

// DebugText holds the game's locale encoding when one is set; with an empty locale it is UTF-8
// already.
std::u16string WideOfLocaleText(const std::string& text) {
  const std::string& locale = CurrentGameSettings.TextEncodingLocale;
  const std::string utf8 = locale.empty() ? text : std::string(CodePageToUtf8(text, locale));
  return Utf8ToWide(utf8);
}

}  // namespace

LRESULT EngineWindowHook(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_SYSCOMMAND) {
    if ((wParam & kSystemCommandMask) == SC_RESTORE)
      WindowMaximizedFlag = 0;
    else if ((wParam & kSystemCommandMask) == SC_MAXIMIZE)
      WindowMaximizedFlag = 1;
  } else if (message == WM_SIZE) {
    // The window system here reports a maximise or restore made by the
    // user only as the kind of the new size.
    if (wParam == SIZE_RESTORED)
      WindowMaximizedFlag = 0;
    else if (wParam == SIZE_MAXIMIZED)
      WindowMaximizedFlag = 1;
  }
  return 0;
}

// The tail is cut before the zero byte is searched, so a zero in older text hides nothing: of 2500
// bytes the first 500 are dropped unseen.
std::string ShownDebugText(const std::string& text) {
  std::string shown = text.size() > kShownBytes ? text.substr(text.size() - kShownBytes) : text;
  const std::size_t zero = shown.find('\0');
  if (zero != std::string::npos) shown.resize(zero);
  return DecodeEscapedBackslashes(shown);
}

// With the monitor's right edge at 1920, a main window ending at 800 gives 802, and one ending at
// 1900 gives 1720 instead of 1902.
int DebugWindowLeft(const RECT& mainWindow, int monitorRight) {
  return std::min(static_cast<int>(mainWindow.right) + kGapRightOfMain, monitorRight - kMonitorMargin);
}

int DebugWindowMonitorRight(HWND mainWindow) {
  if (StartMonitorRect.right > StartMonitorRect.left) return static_cast<int>(StartMonitorRect.right);
  MONITORINFO info{};
  // GetMonitorInfoW needs the size filled in before the call.
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromWindow(mainWindow, MONITOR_DEFAULTTONEAREST), &info)) return 0;
  return static_cast<int>(info.rcMonitor.right);
}

void OpenDebugWindow(HINSTANCE instance) {
  DebugMainWindow = ViRer::GetLibraryMainWindow();
  DebugDialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(kDebugDialogTemplate), DebugMainWindow,
                                   &DebugWindowDialogProc, 0);
  ViRer::SetDialogForMessagePump(DebugDialog);
  RECT main{0, 0, 0, 0};
  GetWindowRect(DebugMainWindow, &main);
  // The two zero sizes are ignored because of SWP_NOSIZE; the dialog keeps the size of its
  // template.
  SetWindowPos(DebugDialog, nullptr, DebugWindowLeft(main, DebugWindowMonitorRight(DebugMainWindow)),
               static_cast<int>(main.top), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(DebugDialog, SW_SHOW);
  SetFocus(DebugMainWindow);
  DebugText.clear();
  DebugTextChanged = 1;
  DebugWindowShown = 1;
}

void CloseDebugWindow() {
  // Cleared first, so that UpdateDebugWindow leaves the dialog alone from here on.
  DebugWindowShown = 0;
  DestroyWindow(DebugDialog);
}

HWND DebugWindowHandle() { return IsWindow(DebugDialog) ? DebugDialog : nullptr; }

void UpdateDebugWindow() {
  if (DebugDialog != nullptr && DebugWindowShown == 1) {
    HWND view = GetDlgItem(DebugDialog, kTextViewId);
    // Read before the text is replaced, because WM_SETTEXT puts the view back to its start. A
    // position of 60 pixels becomes 10 columns in the scroll message below.
    const int horizontal = GetScrollPos(view, SB_HORZ);
    // Redrawing stays off until the view is scrolled again, which hides the jump to the start.
    SendMessageW(view, WM_SETREDRAW, FALSE, 0);
    const std::u16string text = WideOfLocaleText(ShownDebugText(DebugText));
    SendMessageW(view, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(view, EM_LINESCROLL, static_cast<WPARAM>(horizontal / kPixelsPerColumn), kLinesToTheEnd);
    SendMessageW(view, WM_SETREDRAW, TRUE, 0);
  }
  DebugTextChanged = 0;
}

INT_PTR CALLBACK DebugWindowDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_CLOSE) {
    DebugWindowShown = 0;
    // The dialog is modeless, so it ends with DestroyWindow and not with EndDialog.
    DestroyWindow(dialog);
  } else if (message == WM_COMMAND && LOWORD(wParam) == kSaveButtonId) {
    // The game keeps running while the desktop opens the saved file.
    ViRer::SetAlwaysRunFlag(1);
    SaveDebugLog();
    ViRer::SetAlwaysRunFlag(CurrentGameSettings.SettingBytes[19]);
    SetFocus(dialog);
    SetFocus(DebugMainWindow);
  }
  return 0;
}

void OpenDebugWindowsOfCommandLine(HINSTANCE instance, const char* commandLine, int windowModeFlag) {
  const std::vector<std::string> tokens = SplitCommandLine(commandLine ? commandLine : "");
  // The scan also ends at the first empty token, whatever follows it.
  const std::size_t limit = std::min<std::size_t>(tokens.size(), COMMAND_LINE_SCAN_POSITIONS);
  for (std::size_t i = 0; i < limit && !tokens[i].empty(); ++i)
    if (tokens[i] == "Use_Debug_Window" && windowModeFlag != 0) OpenDebugWindow(instance);
}
