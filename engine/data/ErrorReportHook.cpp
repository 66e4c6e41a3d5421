/*
 * Prints runtime errors to stderr and shows message boxes, keeping the latest texts of each kind
 * and a running count for other code to read.
 */
#include "engine/data/ErrorReportHook.h"

#include <cstdio>

#include "platform/user/User.h"

int32_t DbReadErrorCount = 0;
DataReportRecord LastRuntimeError;
DataReportRecord LastDataMessageBox;

void ReportRuntimeError(const std::string& text1, const std::string& text2,
                        const std::string& text3) {
  LastRuntimeError.Text1 = text1;
  LastRuntimeError.Text2 = text2;
  LastRuntimeError.Text3 = text3;
  ++LastRuntimeError.Count;
  std::fprintf(stderr, "%s\n%s\n%s\n--------------------\n", text1.c_str(), text2.c_str(),
               text3.c_str());
}

void ShowDataMessageBox(const std::string& text, const std::string& title) {
  // Recorded before MessageBoxA, which returns only once the box is closed.
  LastDataMessageBox.Text1 = text;
  LastDataMessageBox.Text2 = title;
  ++LastDataMessageBox.Count;
  MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_OK);
}

// DbReadErrorCount is not reset here.
void ClearDataReports() {
  LastRuntimeError = DataReportRecord{};
  LastDataMessageBox = DataReportRecord{};
}
