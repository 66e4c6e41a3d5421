// The debug text shared by the error report, the value watch and the debug
// window, and the interpreter's error report.
#include "engine/interpreter/InterpreterServices.h"

#include "engine/interpreter/InterpreterReports.h"

InterpreterReportFunction ReportInterpreterError = &ReportRuntimeError;

std::string DebugText;
uint8_t DebugTextChanged = 0;
int32_t DebugWindowShown = 0;
