// Command 242: a rectangle of one tile layer filled with one chip, and the
// connection codes of the autotiles in and around it recomputed.
#include <algorithm>

#include "engine/data/GameSettings.h"
#include "engine/base/TextUtil.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/map/MapCommands.h"
#include "engine/map/MapState.h"

namespace {

constexpr int32_t kAutotileBlock = 100000;
constexpr int32_t kJoinedAround = 4444;
constexpr int32_t kPlainChipOffset = 32;
constexpr int16_t kEditorWithoutShift = 230;

// The cell's value, or none outside the layer as it is held.
bool CellAt(const MapLayer& layer, int64_t x, int64_t y, int32_t& value) {
  if (x < 0 || y < 0 || static_cast<uint64_t>(x) >= layer.size()) return false;
  const std::vector<int32_t>& column = layer[static_cast<size_t>(x)];
  if (static_cast<uint64_t>(y) >= column.size()) return false;
  value = column[static_cast<size_t>(y)];
  return true;
}

// The chip of operand 6: an editor number when written in the command.
int32_t ChipOf(EventInterpreter& interp, int32_t operand) {
  if (operand < 1000000) return ConvertChipNumber(operand);
  const int32_t value = EventInterpreterGetValue(interp, operand);
  const bool unshifted = CurrentGameSettings.EditorVersion >= kEditorWithoutShift && CurrentGameSettings.Utf8Flag == 1;
  return value >= 16 && !unshifted ? value + 16 : value;
}

}  // namespace

int32_t ComputeTileConnectionCode(const bool joined[9]) {
  // Per quarter: the vertical, horizontal and diagonal neighbour.
  static constexpr int kQuarters[4][3] = {{1, 3, 0}, {1, 5, 2}, {7, 3, 6}, {7, 5, 8}};
  int32_t code = 0;
  for (const auto& q : kQuarters) {
    const bool v = joined[q[0]], h = joined[q[1]], d = joined[q[2]];
    const int digit = !v && !h ? 0 : v && !h ? 1 : !v && h ? 2 : d ? 4 : 3;
    code = code * 10 + digit;
  }
  return code;
}

CommandResult CommandSetMapTile(EventInterpreter& interp) {
  const EventCommand& command = (*interp.commands)[static_cast<size_t>(interp.pc)];
  const auto value = [&](size_t k) { return int64_t{EventInterpreterGetValue(interp, command.Argument(k))}; };
  const int64_t layerNumber = value(1), x0 = value(2), y0 = value(3);
  int64_t w = value(4), h = value(5);
  const int64_t chip = ChipOf(interp, command.Argument(6));
  MapState& map = CurrentMap;
  const int64_t mapW = map.GetWidth(), mapH = map.GetHeight();
  if (layerNumber < 1 || layerNumber > MAP_LAYER_COUNT || chip < 0 ||
      static_cast<uint64_t>(chip) >= map.TileFlags.size() || x0 < 0 || x0 >= mapW || y0 < 0 || y0 >= mapH)
    return COMMAND_DONE;
  w = std::min(w, mapW - x0);
  h = std::min(h, mapH - y0);
  MapLayer& layer = map.Data.Layers[layerNumber - 1];
  const int32_t stored = chip >= kPlainChipOffset ? static_cast<int32_t>(chip - kPlainChipOffset)
                                                  : static_cast<int32_t>((chip + 1) * kAutotileBlock + kJoinedAround);
  int32_t cell = 0;
  for (int64_t x = x0; x < x0 + w; ++x)
    for (int64_t y = y0; y < y0 + h; ++y)
      if (CellAt(layer, x, y, cell)) layer[static_cast<size_t>(x)][static_cast<size_t>(y)] = stored;
  for (int64_t x = std::max<int64_t>(x0 - 1, 0); x < std::min(mapW, x0 + w + 1); ++x) {
    for (int64_t y = std::max<int64_t>(y0 - 1, 0); y < std::min(mapH, y0 + h + 1); ++y) {
      if (x > x0 && x < x0 + w - 1 && y > y0 && y < y0 + h - 1) continue;
      if (!CellAt(layer, x, y, cell) || cell / kAutotileBlock < 2) continue;
      const int32_t block = cell / kAutotileBlock;
      bool joined[9] = {};
      for (int k = 0; k < 9; ++k) {
        int32_t other = 0;
        const int64_t nx = x + k % 3 - 1, ny = y + k / 3 - 1;
        const bool outside = nx < 0 || ny < 0 || nx >= mapW || ny >= mapH;
        joined[k] = outside || (CellAt(layer, nx, ny, other) && other / kAutotileBlock == block);
      }
      layer[static_cast<size_t>(x)][static_cast<size_t>(y)] =
          block * kAutotileBlock + ComputeTileConnectionCode(joined);
    }
  }
  // The renderer reads the layers afresh every frame (its chip-list skip table
  // too), so a changed tile needs no refresh of the tileset's tables.
  return COMMAND_DONE;
}
