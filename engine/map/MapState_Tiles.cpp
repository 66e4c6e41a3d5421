// The tile lookup and the passability, counter and tag queries.
#include "engine/map/MapState.h"

#include <algorithm>

#include "engine/data/GameSettings.h"
#include "engine/map/MapUnits.h"

namespace {

constexpr int32_t kAutotileBase = 100000;
constexpr int32_t kPlainTileOffset = 32;
constexpr int kTopLayer = MAP_LAYER_COUNT - 1;

// Diagonals and unknown directions give 0, so in MoveColumnBlocks they meet none of the
// single-side checks.
int32_t DirectionBit(int32_t direction) {
  switch (direction) {
    case 2: return TILE_BLOCK_DOWN;
    case 4: return TILE_BLOCK_LEFT;
    case 6: return TILE_BLOCK_RIGHT;
    case 8: return TILE_BLOCK_UP;
    default: return 0;
  }
}

// The quarter of the tile that half-tile cell (x, y) lies in.
int32_t QuarterBit(int32_t x, int32_t y) {
  // Cell (5, 8) is right and upper and gives 0x4. Parity still holds beyond a looping edge because
  // the wrap length is even: -1 is odd like 2W - 1.
  const bool right = (x & 1) != 0, lower = (y & 1) != 0;
  if (right) return lower ? TILE_BLOCK_DOWN : TILE_BLOCK_RIGHT;
  return lower ? TILE_BLOCK_LEFT : TILE_BLOCK_UP;
}

}  // namespace

// Coordinates wrap whether or not the map loops, so the passability queries must test the edges
// before they ask.
int32_t MapState::TileAt(int32_t x, int32_t y, int layer) const {
  const int64_t w = GetWidth(), h = GetHeight();
  if (w < 1 || h < 1 || layer < 0 || layer > kTopLayer) return -1;
  const int64_t column = WrapIndex(x, 2 * w) / 2, row = WrapIndex(y, 2 * h) / 2;
  // A layer may be smaller than the map's size: no tile there.
  const MapLayer& tiles = Data.Layers[layer];
  if (static_cast<uint64_t>(column) >= tiles.size()) return -1;
  const std::vector<int32_t>& columnTiles = tiles[static_cast<size_t>(column)];
  if (static_cast<uint64_t>(row) >= columnTiles.size()) return -1;
  const int32_t value = columnTiles[static_cast<size_t>(row)];
  // A stored 1600000 gives index 15 and a plain 7 gives 39. Values 100000 to 199999 give index 0,
  // which StackTile takes as empty, while a plain 0 gives 32 and counts as a tile.
  if (value >= kAutotileBase) return value / kAutotileBase - 1;
  return value < 0 ? -1 : value + kPlainTileOffset;
}

bool MapState::FlagOf(int32_t index, int32_t& flag) const {
  if (index < 0 || static_cast<size_t>(index) >= TileFlags.size()) return false;
  flag = TileFlags[static_cast<size_t>(index)];
  return true;
}

// A -1 is not empty: it ends the search, and FlagOf then refuses it, so a missing tile blocks
// instead of showing the layer beneath. Callers go on below the layer left in `layer`.
int32_t MapState::StackTile(int32_t x, int32_t y, int& layer) const {
  for (;; --layer) {
    const int32_t index = TileAt(x, y, layer);
    if (index != 0 || layer == 0) return index;
  }
}

bool MapState::IsCellPassable(int32_t x, int32_t y) const {
  const int64_t w = GetWidth(), h = GetHeight();
  if (!LoopX && (x < 0 || x > 2 * w - 1)) return false;
  if (!LoopY && (y < 0 || y > 2 * h - 1)) return false;
  for (int layer = kTopLayer;; --layer) {
    int32_t flag = 0;
    if (!FlagOf(StackTile(x, y, layer), flag)) return false;
    if ((flag & TILE_BLOCK_ALL) == TILE_BLOCK_ALL) return false;
    // A tile that defers hands the answer to the next layer down, and its own quarter bits are not
    // asked. Single-side bits of a whole-tile flag do not matter for standing here; only all four
    // together block.
    const bool below = (flag & TILE_SEE_THROUGH) || (!(flag & TILE_QUARTER_MODE) && (flag & TILE_CELL_BELOW));
    if (!below) return !(flag & TILE_QUARTER_MODE) || !(flag & QuarterBit(x, y));
    if (layer == 0) return true;
  }
}

// Tests one of the two columns under the character's feet; `first` marks the left one. True means
// blocked, also when a tile has no flag word. TILE_CELL_BELOW plays no part here, unlike in
// IsCellPassable.
bool MapState::MoveColumnBlocks(int32_t column, bool first, int32_t x, int32_t y, int32_t direction,
                                int32_t stepSize) const {
  const int32_t feet = y + 1, bit = DirectionBit(direction);
  const bool xOdd = (x & 1) != 0;
  for (int layer = kTopLayer;; --layer) {
    int32_t flag = 0;
    if (!FlagOf(StackTile(column, feet, layer), flag)) return true;
    if (flag & TILE_QUARTER_MODE) {
      if (stepSize == 2 ? (flag & TILE_BLOCK_ALL) != 0 : (flag & QuarterBit(column, feet)) != 0) return true;
    } else {
      // With x odd the character straddles two tiles: its left column is the right half of one,
      // its right column the left half of the next. These two checks hold for either step size.
      if (direction == 6 && first && (flag & TILE_BLOCK_RIGHT) && xOdd) return true;
      if (direction == 4 && !first && (flag & TILE_BLOCK_LEFT) && xOdd) return true;
      if (bit != 0 && (flag & bit)) {
        if (stepSize == 2) return true;
        if (stepSize == 1) {
          if ((direction == 6 || direction == 4) && first && !xOdd) return true;
          // A half step meets the side only at the tile's edge: y = 4 puts the feet on row 5, a
          // lower half, so the down bit counts; at y = 5 it does not.
          if (direction == 2 && (y & 1) == 0) return true;
          if (direction == 8 && (y & 1) != 0) return true;
        }
      }
      if ((flag & TILE_BLOCK_ALL) == TILE_BLOCK_ALL) return true;
    }
    if (!(flag & TILE_SEE_THROUGH) || layer == 0) return false;
  }
}

bool MapState::IsMovePassable(int32_t x, int32_t y, int32_t direction, int32_t stepSize) const {
  const int64_t w = GetWidth(), h = GetHeight();
  if (!LoopX && (x < 0 || x > 2 * w - 2)) return false;
  if (!LoopY && (int64_t{y} + 1 < 0 || int64_t{y} + 1 > 2 * h - 1)) return false;
  // The right column may lie across the seam: on a looping map 20 tiles wide, x = 39 gives 0.
  const int32_t next = static_cast<int32_t>(WrapIndex(int64_t{x} + 1, 2 * std::max<int64_t>(w, 1)));
  return !MoveColumnBlocks(x, true, x, y, direction, stepSize) &&
         !MoveColumnBlocks(next, false, x, y, direction, stepSize);
}

// Looks at three columns by two rows around (x, y), or at that cell alone when the setting is on.
// A counter on any layer counts, even beneath another tile.
bool MapState::IsCounterAt(int32_t x, int32_t y) const {
  if (MapNumber == -1) return false;
  const bool singleCell = CurrentGameSettings.SettingBytes[8] != 0;
  for (int layer = kTopLayer; layer >= 0; --layer) {
    for (int32_t dy = 0; dy <= 1; ++dy) {
      for (int32_t dx = -1; dx <= 1; ++dx) {
        if (singleCell && (dx != 0 || dy != 0)) continue;
        int32_t flag = 0;
        if (FlagOf(TileAt(x + dx, y + dy, layer), flag) && (flag & TILE_COUNTER)) return true;
      }
    }
  }
  return false;
}

int32_t MapState::GetTileTag(int32_t x, int32_t y) const {
  if (MapNumber == -1) return 0;
  const auto tagAt = [this](int32_t cx, int32_t cy, int layer) -> int32_t {
    const int32_t index = TileAt(cx, cy, layer);
    if (index < 0 || static_cast<size_t>(index) >= TileTags.size()) return 0;
    return TileTags[static_cast<size_t>(index)];
  };
  for (int layer = kTopLayer; layer >= 0; --layer) {
    // The larger tag of the two feet columns wins within a layer, and a lower layer is asked only
    // when both are 0: tags 0 and 3 on top give 3 whatever lies beneath.
    const int32_t tag = std::max(tagAt(x, y + 1, layer), tagAt(x + 1, y + 1, layer));
    if (tag != 0) return tag;
  }
  return 0;
}
