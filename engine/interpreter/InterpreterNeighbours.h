// What a command handler answers, and what the interpreter uses of the text
// system and the text input.  Entries start with a neutral default (texts
// unchanged, input confirmed); the start-up's list of services
// (InstallEngineServices) sets the real ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/EventCommand.h"

struct EventInterpreter;
struct Game_Character;

// What a command handler answers the dispatcher.
enum CommandResult : int {
  COMMAND_WAIT = 0,      // not done: the command runs again next frame
  COMMAND_DONE = 1,      // done: the run loop advances and looks at the waits
  COMMAND_CONTINUE = 2,  // the next command runs at once
};
using CommandHandler = CommandResult (*)(EventInterpreter& interp);

struct InterpreterNeighbourTable {
  // The text input of the media library: 0 editing, 1 confirmed, 2 cancelled.
  int (*TextInputState)(int32_t handle);
  std::string (*TextInputTake)(int32_t handle);
  void (*TextInputDelete)(int32_t handle);
};
extern InterpreterNeighbourTable InterpreterNeighbours;
