/*
 * Keeps the latest report of each kind and passes runtime errors on to the error log and the
 * report panel. The panel and the game's state are reached through function pointers, so this code
 * does not depend on the shell.
 */
#include "engine/base/ErrorReportHook.h"

#include "engine/base/EngineGlobals.h"
#include "engine/base/FileUtil.h"
#include "platform/user/User.h"

int32_t DbReadErrorCount = 0;
DataReportRecord LastRuntimeError;
DataReportRecord LastDataMessageBox;

namespace {

bool Never() { return false; }
void Nothing() {}
bool Confirmed(const std::string&, const std::string&, const std::string&) { return true; }

void AppendErrorLog(const std::string& t1, const std::string& t2, const std::string& t3) {
  const std::string path = ExeFolder + ERROR_LOG_FILE_NAME;
  // Write failures are ignored here, so a log that cannot be written does not keep the report from
  // being shown.
  for (const std::string* line : {&t1, &t2, &t3}) WriteErrorLog(path, *line + "\r\n");
  WriteErrorLog(path, std::string(ERROR_LOG_SEPARATOR) + "\r\n");
}

}  // namespace

// With ReportsShown answering false, ReportRuntimeError returns before it uses the other entries.
ErrorReportNeighbourTable ErrorReportNeighbours = {
    .ReportsShown = &Never,
    .GameClosing = &Never,
    .QuitGame = &Nothing,
    .ShowReport = &Confirmed,
};

std::string CutExeFolder(std::string_view text, bool prefixOnly) {
  if (ExeFolder.empty()) return std::string(text);
  const std::size_t at = text.find(ExeFolder);
  if (at == std::string_view::npos || (prefixOnly && at != 0)) return std::string(text);
  // Whatever stands before the folder goes too: with "C:/Game/" as the folder, "Cannot read
  // C:/Game/Data/a.png" becomes "Data/a.png".
  return std::string(text.substr(at + ExeFolder.size()));
}

void ReportRuntimeError(const std::string& text1, const std::string& text2, const std::string& text3) {
  LastRuntimeError.Text1 = text1;
  LastRuntimeError.Text2 = text2;
  LastRuntimeError.Text3 = text3;
  ++LastRuntimeError.Count;
  // The record above is already updated, so a report that is not shown still counts.
  if (!ErrorReportNeighbours.ReportsShown()) return;
  const std::string t1 = CutExeFolder(text1, false);
  const std::string t2 = CutExeFolder(text2, true);
  const std::string t3 = CutExeFolder(text3, true);
  AppendErrorLog(t1, t2, t3);
  // A closing game skips the panel and quits directly; otherwise the answer of the panel decides.
  if (ErrorReportNeighbours.GameClosing() || !ErrorReportNeighbours.ShowReport(t1, t2, t3))
    ErrorReportNeighbours.QuitGame();
}

void ShowDataMessageBox(const std::string& text, const std::string& title) {
  LastDataMessageBox.Text1 = text;
  LastDataMessageBox.Text2 = title;
  ++LastDataMessageBox.Count;
  MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_OK);
}

void ClearDataReports() {
  LastRuntimeError = DataReportRecord{};
  LastDataMessageBox = DataReportRecord{};
}
