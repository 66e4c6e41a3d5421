// Shell stand-in: ShellExecute starts a program file as a new process (its
// parameters split as a command line, no shell), and opens any other file
// with the desktop's viewer through "xdg-open" (the name as its one
// argument).  Neither is waited for.  A test can record the calls instead.
#pragma once

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

// What a call asked for: the program started and its arguments (after the
// program name), or the document opened.
struct ShellExecuteCall {
  bool Document = false;
  std::string File;  // UTF-8
  std::vector<std::string> Arguments;
  std::string Folder;  // working folder; "" the current one
};
// While set, calls are handed to the recorder and nothing is started; its
// answer is whether the call succeeds.
using ShellExecuteRecorder = bool (*)(const ShellExecuteCall& call);
void Shell32_SetExecuteRecorder(ShellExecuteRecorder recorder);

// Values above 32 mean success; 2 (file not found) or 31 (no association)
// otherwise.
HINSTANCE WINAPI ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder,
                               INT show);
HINSTANCE WINAPI ShellExecuteA(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, INT show);

// A command line split as the program's own start splits it: blanks
// separate, double quotes group, a backslash before a quote escapes it.
std::vector<std::string> Shell32_SplitCommandLine(const std::string& line);
