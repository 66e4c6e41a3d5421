// The event commands the map carries.
#pragma once

#include "engine/interpreter/CommandResult.h"

CommandResult CommandTransfer(EventInterpreter& interp);
CommandResult CommandScrollScreen(EventInterpreter& interp);
CommandResult CommandRouteDuringBlock(EventInterpreter& interp);
CommandResult CommandRouteDuringBlockOff(EventInterpreter& interp);
CommandResult CommandTileSetting(EventInterpreter& interp);
CommandResult CommandTileSetChange(EventInterpreter& interp);
CommandResult CommandScreenShake(EventInterpreter& interp);
CommandResult CommandSetMapTile(EventInterpreter& interp);
CommandResult CommandPartyOperation(EventInterpreter& interp);
CommandResult CommandEffect(EventInterpreter& interp);
// The connection code of an autotile cell from its nine neighbour flags in
// reading order (the centre unused): one digit per quarter, upper-left first.
int32_t ComputeTileConnectionCode(const bool joined[9]);
