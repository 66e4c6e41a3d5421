// What a command handler answers the interpreter's dispatcher.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/EventCommand.h"

struct EventInterpreter;
struct Game_Character;

enum CommandResult : int {
  COMMAND_WAIT = 0,      // not done: the command runs again next frame
  COMMAND_DONE = 1,      // done: the run loop advances and looks at the waits
  COMMAND_CONTINUE = 2,  // the next command runs at once
};
using CommandHandler = CommandResult (*)(EventInterpreter& interp);
