// How every floor reports problems to the player: the runtime error report
// of the running game and the message boxes of the loaders, shown through
// the window system.  Both keep the last report for inspection.  The report
// panel and what it asks of the running game are the shell's, reached
// through ErrorReportNeighbours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr const char* ERROR_LOG_FILE_NAME = "Game_ErrorLog.txt";
inline constexpr const char* ERROR_LOG_SEPARATOR = "--------------------";

// Keeps the report; while the game runs, appends it to the error log (the
// executable's folder cut off) and shows it until it is confirmed, or quits
// the game when it is closing or its window closes meanwhile.
void ReportRuntimeError(const std::string& text1, const std::string& text2, const std::string& text3);
// A message box of a loader (UTF-8 texts).
void ShowDataMessageBox(const std::string& text, const std::string& title);

// The text with the executable's folder cut off: through its first
// occurrence (anywhere: whole) or only as a prefix (prefixOnly).
std::string CutExeFolder(std::string_view text, bool prefixOnly);

// What the runtime error report uses of the floors above.  Until the
// start-up fills it, a report is only kept.
struct ErrorReportNeighbourTable {
  // Whether a report reaches the player now: not while the game resets and
  // not before its first scene.
  bool (*ReportsShown)();
  // Whether the game is closing already, so that the report quits at once.
  bool (*GameClosing)();
  // Ends the game's run.
  void (*QuitGame)();
  // Shows the report (texts already cut) and waits until it is confirmed;
  // false when the window is closing meanwhile.
  bool (*ShowReport)(const std::string& text1, const std::string& text2, const std::string& text3);
};
extern ErrorReportNeighbourTable ErrorReportNeighbours;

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
