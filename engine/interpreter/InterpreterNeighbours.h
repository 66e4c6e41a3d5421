// What a command handler answers, and what the interpreter uses of the text
// system, the text input and the sound.  Entries start with a neutral
// default (texts unchanged, input confirmed) or the module's own function;
// the start-up's list of services (InstallEngineServices) sets the rest.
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
  // Text control codes of a text, expanded in the event's context.
  std::string (*ExpandTextControlCodes)(EventInterpreter& interp, const std::string& text);
  // The internal codes of an expanded text turned back into printable codes.
  std::string (*RestoreTextControlCodes)(const std::string& text);
  // The text input of the media library: 0 editing, 1 confirmed, 2 cancelled.
  int (*TextInputState)(int32_t handle);
  std::string (*TextInputTake)(int32_t handle);
  void (*TextInputDelete)(int32_t handle);
  // The sound and text services the system values and the variable store's
  // save part call: by default the presentation's own functions.
  // A new volume, or with `master` a new master volume, of kind 0 or 1.
  void (*ChangeSoundVolume)(int kind, int32_t percent, bool master);
  void (*SetSoundSpeed)(int kind, int32_t percent);
  std::string (*UpgradeEncodedTextCodes)(const std::string& text);
};
extern InterpreterNeighbourTable InterpreterNeighbours;
