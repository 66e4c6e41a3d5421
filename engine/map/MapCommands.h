// The event commands the map carries, and their place in the interpreter's
// handler table.
#pragma once

#include "engine/interpreter/InterpreterNeighbours.h"

CommandResult CommandTransfer(EventInterpreter& interp);
CommandResult CommandScrollScreen(EventInterpreter& interp);
CommandResult CommandRouteDuringBlock(EventInterpreter& interp);
CommandResult CommandRouteDuringBlockOff(EventInterpreter& interp);
CommandResult CommandTileSetChange(EventInterpreter& interp);
CommandResult CommandScreenShake(EventInterpreter& interp);

// Puts the map's commands into the handler table (the shell's start, and
// tests that run them).
void InstallMapCommandHandlers();
