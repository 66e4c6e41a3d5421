// What the interpreter uses of the windows, the text system and the sound,
// and the handlers of the commands that other modules carry.  Entries start
// with a neutral default (no window shown, texts unchanged, commands that
// continue) or the module's own function; the start-up's list of services
// (InstallEngineServices) sets the rest.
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
  bool (*MessageOrChoiceShown)();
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

// A handler that does nothing: the command counts as done and the next one
// runs at once.  Every handler starts as it.
CommandResult ContinueCommand(EventInterpreter& interp);

// The handlers of the commands other modules carry, by command.
struct CommandHandlerTable {
  CommandHandler ShowMessage = &ContinueCommand;
  CommandHandler ShowChoices = &ContinueCommand;
  CommandHandler DebugText = &ContinueCommand;
  CommandHandler ClearDebugText = &ContinueCommand;
  CommandHandler StringOperation = &ContinueCommand;
  CommandHandler WaitKeyInput = &ContinueCommand;
  CommandHandler KeyInput = &ContinueCommand;
  CommandHandler InputControl = &ContinueCommand;
  CommandHandler CloseChoice = &ContinueCommand;
  CommandHandler CloseMessage = &ContinueCommand;
};
extern CommandHandlerTable CommandHandlers;
