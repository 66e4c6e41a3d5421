// The handlers of the text commands: messages, choices, the debug text,
// string operations and the key input commands.
#pragma once

#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/InterpreterNeighbours.h"

CommandResult CommandStringOperation(EventInterpreter& interp);
CommandResult CommandWaitKeyInput(EventInterpreter& interp);
CommandResult CommandKeyInput(EventInterpreter& interp);
CommandResult CommandInputControl(EventInterpreter& interp);
