// Event command 140, the sound command, and the sound manager's place in the
// save hooks.
#pragma once

#include "engine/interpreter/CommandResult.h"

CommandResult CommandSound(EventInterpreter& interp);
// Sets the sound's step before a save is read into the game (the start-up's
// list of services).
void InstallSoundServices();
