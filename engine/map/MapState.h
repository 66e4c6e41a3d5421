// The current map while the game runs: the map file's data, its tileset and
// the tables that decide passability and tags, the live map events, the
// parallel common events, the loop flags, the scroll, the shake and the map
// view effect.
//
// Positions are in half tiles: a map W tiles wide has half-tile columns 0 to
// 2W - 1; a character at (x, y) covers x..x+1, y..y+1 and stands on row y+1.
// Scroll positions and distances are in quarter pixels.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/interpreter/CommonEventTrigger.h"
#include "engine/data/MapData.h"
#include "engine/data/TileSet.h"
#include "engine/map/Game_Event.h"

struct SaveStream;

// Tile flag bits (per tile index).
inline constexpr int32_t TILE_BLOCK_DOWN = 0x1;   // quarter mode: lower right
inline constexpr int32_t TILE_BLOCK_LEFT = 0x2;   // quarter mode: lower left
inline constexpr int32_t TILE_BLOCK_RIGHT = 0x4;  // quarter mode: upper right
inline constexpr int32_t TILE_BLOCK_UP = 0x8;     // quarter mode: upper left
inline constexpr int32_t TILE_BLOCK_ALL = 0xF;
inline constexpr int32_t TILE_CELL_BELOW = 0x10;  // the cell test asks the tile beneath
inline constexpr int32_t TILE_QUARTER_MODE = 0x20;
inline constexpr int32_t TILE_COUNTER = 0x80;
inline constexpr int32_t TILE_SEE_THROUGH = 0x200;

inline constexpr int32_t MAP_ANIMATION_PERIOD = 2400000;

// The ten shake words.
enum MapShakeWord : int {
  SHAKE_POWER_X = 0,
  SHAKE_SPEED_X,
  SHAKE_POWER_Y,
  SHAKE_SPEED_Y,
  SHAKE_DURATION_X,
  SHAKE_DURATION_Y,
  SHAKE_OFFSET_X,
  SHAKE_OFFSET_Y,
  SHAKE_DIRECTION_X,
  SHAKE_DIRECTION_Y,
  SHAKE_WORD_COUNT
};
// The eleven view-effect words (zoom in per cent, 100 none).
enum MapViewWord : int {
  VIEW_TARGET_X = 0,
  VIEW_START_X,
  VIEW_TARGET_Y,
  VIEW_START_Y,
  VIEW_TARGET_ZOOM,
  VIEW_START_ZOOM,
  VIEW_DURATION,
  VIEW_FRAMES_LEFT,
  VIEW_CURRENT_X,
  VIEW_CURRENT_Y,
  VIEW_CURRENT_ZOOM,
  VIEW_WORD_COUNT
};

struct MapState {
  TileSet Tileset;
  MapData Data;
  int32_t MapNumber = -1;  // -1 before the first map
  int32_t ScrollX = 0;     // quarter pixels
  int32_t ScrollY = 0;
  int32_t ScrollDirectionX = 0;  // 4 or 6
  int32_t ScrollDirectionY = 0;  // 8 or 2
  int32_t ScrollDistanceX = 0;
  int32_t ScrollDistanceY = 0;
  int32_t ScrollStepX = 4;
  int32_t ScrollStepY = 4;
  std::string TileSetFileNames[TILESET_IMAGE_COUNT];
  std::vector<uint8_t> TileTags;      // by tile index
  std::vector<int32_t> TileFlags;     // by tile index; commands change entries
  std::vector<int32_t> TileSetFlags;  // the flags as set-up left them
  std::vector<Game_Event> Events;     // in map file order
  // The events a set-up replaced during this frame: an interpreter of one
  // of them may still be running.  Dropped at the next frame.
  std::vector<Game_Event> RetiredEvents;
  uint32_t EventGeneration = 0;  // counts the set-ups
  std::vector<ParallelCommonEventSlot> ParallelCommonEvents;
  int32_t AnimationCounter = 0;
  uint8_t LoopX = 0;  // the map wraps horizontally
  uint8_t LoopY = 0;
  int32_t ShakeOffsetX = 0;  // pixels
  int32_t ShakeOffsetY = 0;
  int32_t Shake[SHAKE_WORD_COUNT] = {};
  std::vector<int32_t> Reserved;
  int32_t ViewEffect[VIEW_WORD_COUNT] = {};
  std::map<std::string, int32_t> EventNameIndex;

  // What the shell and the renderer ask of the map.
  uint8_t PendingTransfer = 0;
  int32_t TransferMap = 0, TransferX = 0, TransferY = 0;  // X and Y in half cells
  int32_t TransferDirection = 2;                          // the player's facing when the transfer was asked
  uint8_t MapChanged = 0;
  int32_t ViewFirstRow = 0;     // the renderer's first drawn row in the map-view mode
  uint8_t ReloadMapData = 0;    // the saved game held no tiles: reload them from the map file
  uint8_t ScrollSetup = 0;      // set around the scroll update of a reset
  uint8_t PanoramaChanged = 0;  // the renderer loads the new image next frame
  uint8_t FogChanged = 0;

  MapState();

  // Clears the record (map id -1, scroll, view effect, shake, events,
  // parallel common events) and the refresh request.
  void Clear();
  // Enters map n: its file, tileset, tables, events, parallel common events
  // and loop flags.  A map file that cannot be loaded ends the game.
  void Setup(int32_t mapNumber);
  // The part of Setup that fills this record alone: the map file, the
  // tileset and its tables, the events, the scroll and the loop flags.
  // Nothing of the running game changes (the events read the variables to
  // choose their pages); false when the map file cannot be loaded, after the
  // loader's message boxes only when showBoxes is 1.
  bool SetupFromMapFile(int32_t mapNumber, int showBoxes);
  // One slot per common event whose start kind is parallel (2 or 3), each
  // checked once; the running ones are ended first.
  void BuildParallelCommonEvents();
  // Moves the events aside until the next frame (a set-up replaces them).
  void RetireEvents();
  // Replaces only the three tile layers with those of the map file.
  void LoadMapData(int32_t mapNumber);
  int32_t GetWidth() const { return Data.Info.Width; }
  int32_t GetHeight() const { return Data.Info.Height; }
  int32_t EventCount() const { return static_cast<int32_t>(Events.size()); }
  // The autotile offset mode: the map is drawn from the chip list, whose
  // numbers lie one above the tile indexes.  The screen state's map-view
  // word holds it (1), so it is saved and reset with the screen state.
  bool AutotileOffsetMode() const;

  // The tile index at half-tile cell (x, y) of layer 0..2, wrapped into the
  // map; -1 where the map holds no tile there.
  int32_t TileAt(int32_t x, int32_t y, int layer) const;
  bool IsCellPassable(int32_t x, int32_t y) const;
  // Step size 1 (half tiles) or 2 (whole tiles) adds the step checks.
  bool IsMovePassable(int32_t x, int32_t y, int32_t direction, int32_t stepSize) const;
  bool IsCounterAt(int32_t x, int32_t y) const;
  // The tag under the feet of a character at (x, y); 0 none.
  int32_t GetTileTag(int32_t x, int32_t y) const;
  void PlayMapSound();
  void RefreshEvents();

  // The map's part of a save, read in the stream's format.  Load with setUp
  // sets the saved map up again from its file first; without, the record
  // keeps only the saved events (the ones it held are read over).  False
  // when the part is damaged or ends early.
  void Save(SaveStream& stream) const;
  bool Load(SaveStream& stream, bool setUp);

  void StartScroll(int32_t dx, int32_t dy, int32_t speed);
  // The frame's step of the scroll, the shake, the view effect, the events
  // and the animation counter.
  void UpdateScroll();
  void UpdateShake();

  // The first interpreter of a map event, or none.
  struct EventInterpreter* EventInterpreterOf(int32_t index);

 private:
  // What Clear does to the record itself.
  void ResetRecord();
  // The flag word of a tile index; false beyond the table.
  bool FlagOf(int32_t index, int32_t& flag) const;
  // From layer `layer` down, the first non-empty tile (index 0 at layer 0
  // when all are empty); -1 blocks.  The layer found is left in `layer`.
  int32_t StackTile(int32_t x, int32_t y, int& layer) const;
  bool MoveColumnBlocks(int32_t column, bool first, int32_t x, int32_t y, int32_t direction, int32_t stepSize) const;
};

// The current map (one for the whole game).
extern MapState CurrentMap;

// Puts the map's and the player's parts into the save system's hooks (done
// at start).
void InstallMapSaveHooks();

// The map list's field count (system database type 0).
int32_t MapListFieldCount();
