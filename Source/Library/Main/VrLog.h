// The library log: a UTF-16LE text file ("Log.txt", with byte-order mark)
// written only while the log is started.  Every line begins with one tab
// per indentation level.  Texts given to the plain forms are written as
// they are; the formatted forms end their text with a line end.
#pragma once

#include <cstdarg>

#include "platform/base/WinTypes.h"

namespace ViRer {

inline constexpr int LOG_FORMAT_UTF16LE_MAX = 1024;  // units
inline constexpr int LOG_FORMAT_W_MAX = 2048;        // units
inline constexpr int LOG_FORMAT_A_MAX = 2048;        // bytes

// Opens a new log file at path (the current folder's "Log.txt" for null);
// 0, or -1 when it cannot be created.  Further writes go to it.
int LibraryLog_Start(const WCHAR* path = nullptr);
// Closes the log; later writes do nothing.  0.
int LibraryLog_End();
// 1: a log will be started, so what is written before is kept (up to 64 Ki
// units) and written first when it starts; 0 drops what was kept.
void LibraryLog_HoldEarlyLines(int hold);
// 1 while the log is started.
int IsLibraryLogActive();

// Append a text as it is (no line end added); 0, or -1 when the log cannot
// be written.  Nothing is written and 0 is returned while the log is off.
int WriteLogUTF16LE(const char16_t* text);
int WriteLogW(const WCHAR* text);
// A Shift-JIS (code page 932) text, converted.
int WriteLogA(const char* text);

// printf-style forms: the formatted text is cut at the limit above and
// ended with a line end unless it already ends with one.
int WriteLogFmtUTF16LE(const char16_t* format, ...);
int WriteLogFmtW(const WCHAR* format, ...);
int WriteLogFmtA(const char* format, ...);
int WriteLogVFmtUTF16LE(const char16_t* format, va_list arguments);

// The text followed by the error code in hexadecimal and a line end.
int WriteLogWithErrorCodeUTF16LE(int errorCode, const char16_t* text);

// One indentation level deeper or shallower (never below 0); the new level.
int IncLogTabCount();
int DecLogTabCount();
int GetLogTabCount();

// The on-screen log: not provided, always off.
int DrawLogOverlay();
int IsLogOverlayEnabled();
int LogOverlay_Start();
int LogOverlay_End();

}  // namespace ViRer
