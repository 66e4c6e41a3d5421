#include "engine/base/ErrorReportHook.h"

#include "platform/user/User.h"

int32_t DbReadErrorCount = 0;
DataReportRecord LastRuntimeError;
DataReportRecord LastDataMessageBox;

// ReportRuntimeError itself is the shell's (engine/shell/ErrorReport.cpp); it
// keeps LastRuntimeError too.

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
