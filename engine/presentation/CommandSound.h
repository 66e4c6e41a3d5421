// Event command 140, the sound command, and its place in the handler table.
#pragma once

#include "engine/interpreter/InterpreterNeighbours.h"

CommandResult CommandSound(EventInterpreter& interp);
// Sets the handler of command 140 (the shell's start, and tests).
void InstallSoundCommands();
