// The file side of the library log: one open UTF-16LE file and the log's
// own lock.
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"

namespace ViRer {

// Creates the file anew and writes the byte-order mark; 0 or -1.
int LogWin_Open(const WCHAR* path);
void LogWin_Close();
int LogWin_IsOpen();
// Appends the units as UTF-16LE; 0, or -1 when the file cannot be written.
int LogWin_Write(const char16_t* units, std::size_t count);

void LogWin_Lock();
void LogWin_Unlock();

}  // namespace ViRer
