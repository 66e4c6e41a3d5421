// What the rest of the engine uses of the event interpreter and the
// variables: the interpreter record and its globals, the variable store, the
// system values, the common-event prescan and the test-play debug text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/interpreter/CommonEventPrescan.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/interpreter/VariableStore.h"

// The test-play debug text (lines ended by CR LF) and its changed flag.
extern std::string DebugText;
extern uint8_t DebugTextChanged;
extern int32_t DebugWindowShown;
// The variable IDs whose writes the debug text logs.
extern std::vector<int32_t> ValueWatchList;
// The picture numbers whose changes the debug text logs.
extern std::vector<int32_t> PictureWatchList;
// " -->[MapEv<n>/ｺﾓﾝ<n>/<pc>行]" of the running event, for debug text lines.
std::string DebugLocationSuffix();

// Draws the text entry of an interpreter's string input, when one is open.
void DrawKeyInputField(EventInterpreter& interp);
