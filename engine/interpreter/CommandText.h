// The handlers of the text commands: messages, choices, the debug text,
// string operations and the key input commands.
#pragma once

#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/CommandResult.h"

CommandResult CommandStringOperation(EventInterpreter& interp);
CommandResult CommandWaitKeyInput(EventInterpreter& interp);
CommandResult CommandKeyInput(EventInterpreter& interp);
CommandResult CommandInputControl(EventInterpreter& interp);

// The message and choice hand-over; the choices' false is "nothing shown".
CommandResult CommandShowMessage(EventInterpreter& interp);
bool CommandShowChoices(EventInterpreter& interp, const EventCommand& command);
CommandResult CommandShowChoiceWindow(EventInterpreter& interp);
CommandResult CommandCloseChoice(EventInterpreter& interp);
CommandResult CommandCloseMessage(EventInterpreter& interp);
CommandResult CommandDebugText(EventInterpreter& interp);
CommandResult CommandClearDebugText(EventInterpreter& interp);
bool MessageOrChoiceShown();
