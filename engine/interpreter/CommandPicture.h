// The picture command: shows, moves and erases pictures over number ranges,
// or drops their delayed commands.
#pragma once

#include "engine/interpreter/CommandResult.h"

CommandResult CommandPicture(EventInterpreter& interp);
