// Commands 230 and 231 (routes keep running while the player is held), 240
// (a tile's flags), 241 (the map takes another tileset) and 280 (screen
// shake).
#include <algorithm>

#include "engine/data/GameSettings.h"
#include "engine/base/TextUtil.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/map/MapCommands.h"
#include "engine/map/MapState.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/base/EngineGlobals.h"

namespace {

// Event commands change the state of the current map and screen in place and finish at once. The
// map keeps two sets of tile flags: TileFlags is the working set that single-tile edits go to, and
// TileSetFlags is the set a restore copies back. Changing the tileset refills both, so earlier
// edits are lost. Screen shake stores its values per axis in the map's Shake array.
constexpr int32_t kRestoreFlags = -1000000;

const EventCommand& Current(EventInterpreter& interp) { return (*interp.commands)[static_cast<size_t>(interp.pc)]; }

// The first four parameters are positions in the Shake array, not values, which lets one routine
// serve both axes.
void StartShake(int power, int speed, int duration, int direction, int32_t powerValue, int32_t speedValue,
                int32_t frames) {
  int32_t* shake = CurrentMap.Shake;
  shake[power] = powerValue;
  shake[speed] = speedValue;
  shake[duration] = frames;
  shake[direction] = 1;
}

}  // namespace

CommandResult CommandRouteDuringBlock(EventInterpreter&) {
  ScreenState.KeepMoving = 1;
  return COMMAND_DONE;
}

CommandResult CommandRouteDuringBlockOff(EventInterpreter&) {
  ScreenState.KeepMoving = 0;
  return COMMAND_DONE;
}

CommandResult CommandTileSetting(EventInterpreter& interp) {
  const EventCommand& command = Current(interp);
  const int32_t operand = command.Argument(1);
  MapState& map = CurrentMap;
  map.MapChanged = 1;
  if (operand == kRestoreFlags) {
    map.TileFlags = map.TileSetFlags;
    return COMMAND_DONE;
  }
  int64_t chip = EventInterpreterGetValue(interp, operand);
  // A plain operand is converted as a chip number; one from 1000000 up has been evaluated, and its
  // value moves up by 16 from 16 on unless the data is in the newer UTF-8 form. So a variable
  // holding 20 means chip 36, while 15 stays 15.
  if (operand < 1000000) {
    chip = ConvertChipNumber(operand);
  } else {
    const bool unshifted = CurrentGameSettings.EditorVersion >= 230 && CurrentGameSettings.Utf8Flag == 1;
    if (chip >= 16 && !unshifted) chip += 16;
  }
  if (map.AutotileOffsetMode()) ++chip;
  // A chip outside the table is ignored; the sign is tested before the cast, which would turn a
  // negative number into a huge index.
  if (chip >= 0 && static_cast<uint64_t>(chip) < map.TileFlags.size())
    map.TileFlags[static_cast<size_t>(chip)] = command.Argument(2);
  return COMMAND_DONE;
}

CommandResult CommandTileSetChange(EventInterpreter& interp) {
  const int32_t t = EventInterpreterGetValue(interp, Current(interp).Argument(1));
  // An unknown tileset number leaves the map as it is.
  if (t < 0 || static_cast<size_t>(t) >= TileSets.Sets.size()) return COMMAND_DONE;
  MapState& map = CurrentMap;
  map.Tileset.Assign(TileSets.Sets[static_cast<size_t>(t)]);
  for (int i = 0; i < TILESET_IMAGE_COUNT; ++i) map.TileSetFileNames[i] = map.Tileset.ImageNames[i];
  map.TileFlags = map.Tileset.Flags;
  map.TileSetFlags = map.TileFlags;
  map.TileTags = map.Tileset.Tags;
  map.MapChanged = 1;
  EventRefreshRequest = 1;
  return COMMAND_DONE;
}

CommandResult CommandScreenShake(EventInterpreter& interp) {
  const EventCommand& command = Current(interp);
  const int32_t f = command.Argument(1);
  // Power and speed are given as exponents: 0x153 is kind 1 with a = 3 and b = 5, a vertical shake
  // of power 8 and speed 32.
  const int a = f & 0xF, b = (f >> 4) & 0xF, kind = (f >> 8) & 0xF;
  // The extra frame is added in 64 bits and the sum capped, so the largest frame count does not
  // wrap to a negative one.
  const int64_t frames = int64_t{EventInterpreterGetValue(interp, command.Argument(2))} + 1;
  const int32_t duration = static_cast<int32_t>(std::min<int64_t>(frames, INT32_MAX));
  if (kind == 0)
    StartShake(SHAKE_POWER_X, SHAKE_SPEED_X, SHAKE_DURATION_X, SHAKE_DIRECTION_X, 1 << a, 1 << b, duration);
  if (kind == 1)
    StartShake(SHAKE_POWER_Y, SHAKE_SPEED_Y, SHAKE_DURATION_Y, SHAKE_DIRECTION_Y, 1 << a, 1 << b, duration);
  // Only the durations are zeroed; power and speed keep their last values.
  if (kind == 2) CurrentMap.Shake[SHAKE_DURATION_X] = CurrentMap.Shake[SHAKE_DURATION_Y] = 0;
  return COMMAND_DONE;
}
