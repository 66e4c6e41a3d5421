// Command 281: the map view scrolls by a distance or back to the player, or
// is locked against following the player.
#include <algorithm>

#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/map/MapCommands.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/map/MapUnits.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/base/EngineGlobals.h"

namespace {

constexpr int kAnchorXValue = 131, kAnchorYValue = 132;

// The scroll that centres the player on one axis.  The limit is the map less
// the view, as the transfer centres it (not a fixed 20 by 15 tiles).
int64_t CentredOn(int64_t cell, int64_t view, int64_t anchor, int64_t tiles, bool loop) {
  const int64_t chip = ChipSize;
  const int64_t target = ((cell + 1) * chip - view - 2 * anchor) * 2;
  return loop ? target : std::clamp<int64_t>(target, 0, std::max<int64_t>((tiles * chip - view) * 4, 0));
}

}  // namespace

CommandResult CommandScrollScreen(EventInterpreter& interp) {
  const EventCommand& command = (*interp.commands)[static_cast<size_t>(interp.pc)];
  const int32_t word = command.Argument(1);
  const int32_t speed = (word >> 4) & 0xF;
  const uint8_t wait = (word & 0x100) ? 1 : 0;
  switch (word & 0xF) {
    case 0: {
      const int64_t chip = ChipSize, d = (word & 0x200) ? std::max<int64_t>(chip, 1) : 1;
      const int64_t dx = int64_t{EventInterpreterGetValue(interp, command.Argument(2))} * 2 * chip / d * 2;
      const int64_t dy = int64_t{EventInterpreterGetValue(interp, command.Argument(3))} * 2 * chip / d * 2;
      CurrentMap.StartScroll(ClampToInt32(dx), ClampToInt32(dy), speed);
      interp.scrollWait = wait;
      break;
    }
    case 1: {
      const int scale = std::max(DisplayScale, 1);
      const int64_t x = CentredOn(Player.cellX, ScreenWidth / scale, GetSystemValue(kAnchorXValue),
                                  CurrentMap.GetWidth(), CurrentMap.LoopX);
      const int64_t y = CentredOn(Player.cellY, ScreenHeight / scale, GetSystemValue(kAnchorYValue),
                                  CurrentMap.GetHeight(), CurrentMap.LoopY);
      CurrentMap.StartScroll(ClampToInt32(x - CurrentMap.ScrollX), ClampToInt32(y - CurrentMap.ScrollY), speed);
      interp.scrollWait = wait;
      break;
    }
    case 2: ScreenState.ScrollLock = 1; break;
    case 3: ScreenState.ScrollLock = 0; break;
    default: break;
  }
  return COMMAND_DONE;
}
