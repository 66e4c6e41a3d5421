// The download command (260), set in the command table at start.
#pragma once

#include "engine/interpreter/InterpreterNeighbours.h"

CommandResult CommandDownload(EventInterpreter& interp);
void InstallDownloadCommand();
