// How every floor reports problems to the player: the runtime error report
// of the running game (its body is the shell's report panel,
// engine/shell/ErrorReport.cpp) and the message boxes of the loaders, shown
// through the window system.  Both keep the last report for inspection.
#pragma once

#include <cstdint>
#include <string>

void ReportRuntimeError(const std::string& text1, const std::string& text2, const std::string& text3);
// A message box of a loader (UTF-8 texts).
void ShowDataMessageBox(const std::string& text, const std::string& title);

// Raised by database reads past the stored data; the run loop reports it
// after the command and sets it back to 0.
extern int32_t DbReadErrorCount;

struct DataReportRecord {
  std::string Text1, Text2, Text3;
  int Count = 0;
};
// The last reports, for tests.
extern DataReportRecord LastRuntimeError;
extern DataReportRecord LastDataMessageBox;  // Text1 the text, Text2 the title
void ClearDataReports();
