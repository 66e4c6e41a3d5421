// The debug text window beside the main window, and the hook on the main
// window's procedure that follows its maximised state.
#pragma once

#include <string>

#include "platform/base/WinTypes.h"

// Called by the library's main window procedure for every message before
// its own handling; 0.  A system command to maximise or restore, or a size
// report of a maximised or restored window, sets WindowMaximizedFlag.
LRESULT EngineWindowHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Creates the dialog beside the main window, shows it and gives the focus
// back to the main window; the debug text starts empty.  Callers check
// DebugWindowShown first.
void OpenDebugWindow(HINSTANCE instance);
// Marks the window closed and destroys it.
void CloseDebugWindow();
// Shows the end of the debug text, scrolled to its last line with the
// horizontal position kept, while the window is open; clears the text's
// changed flag in any case.
void UpdateDebugWindow();
// The dialog's procedure: the close box closes the window, the save button
// saves the debug log; 0 for every message, so the default handling follows.
INT_PTR CALLBACK DebugWindowDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The open dialog, or null.
HWND DebugWindowHandle();

// What the window shows of a debug text: its last 2000 bytes up to the
// first zero byte among them, the escaped backslashes decoded.
std::string ShownDebugText(const std::string& text);
// The window's left edge beside a main window whose screen rectangle is
// given, kept 200 pixels inside the right edge of the monitor.
int DebugWindowLeft(const RECT& mainWindow, int monitorRight);
// The right edge that bounds the window: the start monitor's, or, when none
// was recorded (a display number was configured), that of the monitor
// holding the main window.
int DebugWindowMonitorRight(HWND mainWindow);

// Start-up: the window opens for each "Use_Debug_Window" among the first
// scanned tokens of the command line, in window mode only.
void OpenDebugWindowsOfCommandLine(HINSTANCE instance, const char* commandLine, int windowModeFlag);
