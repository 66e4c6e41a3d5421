// The library log's text side: conversion, formatting, line ends and the
// indentation of nested steps.
#include "Source/Library/Main/VrLog.h"

#include <string>

#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/Windows/VrLogWin.h"

namespace ViRer {

namespace {

// Turns log texts of several encodings into UTF-16 and passes them to the file layer. The public
// writers convert or format first, then meet in WriteLogUnits, which under the log lock writes to
// the open file, holds the text for a coming start, or drops it. Indent depth, line-start flag and
// held text are shared by all threads, so they are touched only between LogWin_Lock and
// LogWin_Unlock.
int g_LogTabCount = 0;
bool g_LogAtLineStart = true;

// What is written while a log that is asked for is not open yet, up to a
// bound; written when it opens.
constexpr std::size_t kHeldUnitsMax = 64 * 1024;
bool g_HoldingEarlyLines = false;
// Already in file form, with tabs and CR LF in place.
std::u16string g_HeldUnits;

// Under the log lock: the text as the file takes it, every line that begins
// indented, each line end as CR LF and the text's own CRs dropped.
std::u16string LogFileUnits(const char16_t* text, std::size_t count) {
  std::u16string out;
  out.reserve(count + 16);
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t unit = text[i];
    if (unit == u'\r') continue;
    // Tabs wait for a line's first unit, so blank lines get none: at depth 2, "a\n\nb" becomes two
    // tabs, a, CR LF, CR LF, two tabs, b.
    if (g_LogAtLineStart && unit != u'\n') {
      out.append(static_cast<std::size_t>(g_LogTabCount), u'\t');
      g_LogAtLineStart = false;
    }
    if (unit == u'\n') {
      out += u"\r\n";
      g_LogAtLineStart = true;
    } else {
      out += unit;
    }
  }
  return out;
}

// A text that would pass the bound is dropped whole and returns 0. The bound is checked against
// the incoming count, before tabs and CRs are added.
int WriteLogUnits(const char16_t* text, std::size_t count) {
  LogWin_Lock();
  int result = 0;
  if (LogWin_IsOpen()) {
    const std::u16string units = LogFileUnits(text, count);
    result = LogWin_Write(units.data(), units.size());
  } else if (g_HoldingEarlyLines && g_HeldUnits.size() + count <= kHeldUnitsMax) {
    g_HeldUnits += LogFileUnits(text, count);
  }
  LogWin_Unlock();
  return result;
}

// The log is open, or one is asked for and keeps what comes before it.
bool LogTakesText() {
  // Merely spares callers the conversion when nothing would be kept; WriteLogUnits decides again
  // under its own lock.
  LogWin_Lock();
  const bool takes = LogWin_IsOpen() || g_HoldingEarlyLines;
  LogWin_Unlock();
  return takes;
}

int WriteLogLine(std::u16string text) {
  if (text.empty() || text.back() != u'\n') text += u'\n';
  return WriteLogUnits(text.data(), text.size());
}

std::u16string NarrowToUTF16(const char* text, int sourceCode) {
  // The first call only measures, in bytes; half of that plus one gives the units, so 6 bytes make
  // room for 4. The text is then cut at its terminator.
  const int needed = ConvertCharCodeString(text, -1, sourceCode, nullptr, 0, VR_CHARCODE_UTF16LE);
  if (needed <= 0) return std::u16string();
  std::u16string out(static_cast<std::size_t>(needed) / 2 + 1, u'\0');
  ConvertCharCodeString(text, -1, sourceCode, out.data(), out.size() * 2, VR_CHARCODE_UTF16LE);
  out.resize(std::char_traits<char16_t>::length(out.c_str()));
  return out;
}

std::u16string FormatUTF16(int formatCode, const char16_t* format, std::size_t maxUnits, va_list arguments) {
  SetupDefaultCharCodeFormat();
  std::u16string out(maxUnits, u'\0');
  const int written = CharCode_VFormat(formatCode, 0, GetNarrowCharCodeFormat(), GetWideCharCodeFormat(), out.data(),
                                       maxUnits, format, arguments);
  // A failed format gives an empty text, which WriteLogLine turns into a bare line end.
  out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return out;
}

}  // namespace

int LibraryLog_Start(const WCHAR* path) {
  LogWin_Lock();
  const int result = LogWin_Open(path != nullptr ? path : u"Log.txt");
  if (result != 0) LogWin_Close();
  g_LogTabCount = 0;
  g_LogAtLineStart = true;
  // Written directly, since another pass through LogFileUnits would indent these lines twice. When
  // the open fails, the held text is discarded too.
  if (result == 0 && !g_HeldUnits.empty()) LogWin_Write(g_HeldUnits.data(), g_HeldUnits.size());
  g_HeldUnits.clear();
  g_HoldingEarlyLines = false;
  LogWin_Unlock();
  return result;
}

void LibraryLog_HoldEarlyLines(int hold) {
  LogWin_Lock();
  g_HoldingEarlyLines = hold != 0;
  if (!g_HoldingEarlyLines) g_HeldUnits.clear();
  LogWin_Unlock();
}

int LibraryLog_End() {
  LogWin_Lock();
  LogWin_Close();
  LogWin_Unlock();
  return 0;
}

int IsLibraryLogActive() {
  LogWin_Lock();
  const int open = LogWin_IsOpen();
  LogWin_Unlock();
  return open;
}

int WriteLogUTF16LE(const char16_t* text) {
  if (text == nullptr) return -1;
  return WriteLogUnits(text, std::char_traits<char16_t>::length(text));
}

int WriteLogW(const WCHAR* text) { return WriteLogUTF16LE(text); }

int WriteLogA(const char* text) {
  if (text == nullptr) return -1;
  if (!LogTakesText()) return 0;
  const std::u16string wide = NarrowToUTF16(text, VR_CHARCODE_SHIFTJIS);
  return WriteLogUnits(wide.data(), wide.size());
}

int WriteLogVFmtUTF16LE(const char16_t* format, va_list arguments) {
  if (format == nullptr) return -1;
  if (!LogTakesText()) return 0;
  return WriteLogLine(FormatUTF16(VR_CHARCODE_UTF16LE, format, LOG_FORMAT_UTF16LE_MAX, arguments));
}

int WriteLogFmtUTF16LE(const char16_t* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int result = WriteLogVFmtUTF16LE(format, arguments);
  va_end(arguments);
  return result;
}

int WriteLogFmtW(const WCHAR* format, ...) {
  if (format == nullptr) return -1;
  if (!LogTakesText()) return 0;
  va_list arguments;
  va_start(arguments, format);
  // Needed before the next line, whose GetWideCharCodeFormat() argument is evaluated before
  // FormatUTF16 runs its own setup.
  SetupDefaultCharCodeFormat();
  std::u16string text = FormatUTF16(GetWideCharCodeFormat(), format, LOG_FORMAT_W_MAX, arguments);
  va_end(arguments);
  return WriteLogLine(std::move(text));
}

int WriteLogFmtA(const char* format, ...) {
  if (format == nullptr) return -1;
  if (!LogTakesText()) return 0;
  SetupDefaultCharCodeFormat();
  std::string text(LOG_FORMAT_A_MAX, '\0');
  va_list arguments;
  va_start(arguments, format);
  const int written = CharCode_VFormat(VR_CHARCODE_SHIFTJIS, 0, GetNarrowCharCodeFormat(), GetWideCharCodeFormat(),
                                       text.data(), text.size(), format, arguments);
  va_end(arguments);
  text.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return WriteLogLine(NarrowToUTF16(text.c_str(), VR_CHARCODE_SHIFTJIS));
}

int WriteLogWithErrorCodeUTF16LE(int errorCode, const char16_t* text) {
  if (text == nullptr) return -1;
  // Trailing line ends come off so that the code lands on the same line as the text.
  std::u16string line(text);
  while (!line.empty() && (line.back() == u'\n' || line.back() == u'\r')) line.pop_back();
  line += u" ErrorCode:0x";
  // Unsigned, so the shifts bring in zeros for negative codes. Eight digits always come out: 5
  // gives 00000005 and -1 gives FFFFFFFF.
  const DWORD code = static_cast<DWORD>(errorCode);
  for (int shift = 28; shift >= 0; shift -= 4) line += u"0123456789ABCDEF"[(code >> shift) & 0xF];
  return WriteLogLine(std::move(line));
}

int IncLogTabCount() {
  LogWin_Lock();
  const int count = ++g_LogTabCount;
  LogWin_Unlock();
  return count;
}

int DecLogTabCount() {
  LogWin_Lock();
  // Stopping at 0 matters: LogFileUnits casts the depth to size_t, where a negative value would
  // ask for a huge run of tabs.
  if (g_LogTabCount > 0) --g_LogTabCount;
  const int count = g_LogTabCount;
  LogWin_Unlock();
  return count;
}

int GetLogTabCount() {
  LogWin_Lock();
  const int count = g_LogTabCount;
  LogWin_Unlock();
  return count;
}

int DrawLogOverlay() { return 0; }
int IsLogOverlayEnabled() { return 0; }
int LogOverlay_Start() { return 0; }
int LogOverlay_End() { return 0; }

}  // namespace ViRer
