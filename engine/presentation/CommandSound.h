// Event command 140, the sound command, and the places the sound manager
// takes in the handler table and the save hooks.
#pragma once

#include "engine/interpreter/InterpreterNeighbours.h"

CommandResult CommandSound(EventInterpreter& interp);
// Sets the handler of command 140 and the sound's step before a save is
// read into the game (the start-up's list of services).
void InstallSoundServices();
