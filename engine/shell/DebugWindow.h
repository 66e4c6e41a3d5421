// The debug text window beside the main window, and the hook on the main
// window's procedure that follows its maximised state.  The window itself
// is not built yet: opening it does nothing and closing it only marks it
// closed.
#pragma once

#include "platform/base/WinTypes.h"

// 1 while the main window is maximised (read by the window-size keys).

// Called by the library's main window procedure for every message before
// its own handling; 0.  A system command to maximise or restore, or a size
// report of a maximised or restored window, sets the flag.
LRESULT EngineWindowHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void OpenDebugWindow(HINSTANCE instance);
void CloseDebugWindow();
// Start-up: the window opens for each "Use_Debug_Window" among the first
// scanned tokens of the command line, in window mode only.
void OpenDebugWindowsOfCommandLine(HINSTANCE instance, const char* commandLine, int windowModeFlag);
