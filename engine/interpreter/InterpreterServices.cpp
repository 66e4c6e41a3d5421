// The debug text shared by the error report, the value watch and the debug
// window, and the interpreter's neighbour table with its defaults.
#include "engine/interpreter/InterpreterServices.h"

#include "engine/interpreter/InterpreterNeighbours.h"
#include "engine/interpreter/InterpreterReports.h"

InterpreterReportFunction ReportInterpreterError = &ReportRuntimeError;

std::string DebugText;
uint8_t DebugTextChanged = 0;
int32_t DebugWindowShown = 0;

namespace {

void NothingFor(int32_t) {}
int InputConfirmed(int32_t) { return 1; }
std::string NoText(int32_t) { return {}; }

}  // namespace

InterpreterNeighbourTable InterpreterNeighbours = {
    .TextInputState = &InputConfirmed,
    .TextInputTake = &NoText,
    .TextInputDelete = &NothingFor,
};

