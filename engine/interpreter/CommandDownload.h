// The download command (260).
#pragma once

#include "engine/interpreter/InterpreterNeighbours.h"

CommandResult CommandDownload(EventInterpreter& interp);
