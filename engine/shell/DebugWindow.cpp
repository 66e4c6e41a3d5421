#include "engine/shell/DebugWindow.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/EngineGlobals.h"
#include "engine/interpreter/InterpreterServices.h"
#include "engine/shell/MainRoutine.h"
#include "platform/user/User.h"

namespace {

constexpr WPARAM kSystemCommandMask = 0xFFF0;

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

void OpenDebugWindow(HINSTANCE) {}

void CloseDebugWindow() { DebugWindowShown = 0; }

void OpenDebugWindowsOfCommandLine(HINSTANCE instance, const char* commandLine, int windowModeFlag) {
  const std::vector<std::string> tokens = SplitCommandLine(commandLine ? commandLine : "");
  const std::size_t limit = std::min<std::size_t>(tokens.size(), COMMAND_LINE_SCAN_POSITIONS);
  for (std::size_t i = 0; i < limit && !tokens[i].empty(); ++i)
    if (tokens[i] == "Use_Debug_Window" && windowModeFlag != 0) OpenDebugWindow(instance);
}
