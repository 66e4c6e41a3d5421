// The commands of the screen: colour and flash (151), the transition setting,
// preparation and capture (160 to 162), the map freeze (177, 178), and the
// save, load and save-file variable commands (220 to 222).
#pragma once

#include "engine/interpreter/CommandResult.h"


CommandResult CommandScreenColor(EventInterpreter& interp);
CommandResult CommandTransitionSetting(EventInterpreter& interp);
CommandResult CommandPrepareTransition(EventInterpreter& interp);
// Captures the screen (unless command 161 did) and starts the transition;
// waits while one runs.  The load command calls it too.
CommandResult CaptureTransitionScreen(EventInterpreter& interp);
CommandResult CommandFreezeMap(EventInterpreter& interp);
CommandResult CommandUnfreezeMap(EventInterpreter& interp);
CommandResult CommandSaveLoad(EventInterpreter& interp);
CommandResult CommandReadSaveData(EventInterpreter& interp);
CommandResult CommandSaveDataVariable(EventInterpreter& interp);

// The channel value of a colour word (100 neutral) as a tone offset:
// 0 gives -255, 200 gives 255.
int32_t ToneOfChannel(int64_t channel);
