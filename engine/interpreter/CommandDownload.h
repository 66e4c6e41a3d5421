// The download command (260).
#pragma once

#include "engine/interpreter/CommandResult.h"

CommandResult CommandDownload(EventInterpreter& interp);
