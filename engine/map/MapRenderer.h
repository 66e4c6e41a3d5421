// The map renderer: the three tile layers of the current map with their
// animated autotiles, drawn in three passes that the shell interleaves with
// the characters (0 below them, 1 one map row among them, 2 above them).  It
// keeps the tileset's images in the loaded-graphics list, checks their sizes
// and answers the variable command's questions about autotile parts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MapState;

inline constexpr int AUTOTILE_COUNT = 31;  // autotile numbers 1 to 31
inline constexpr int32_t AUTOTILE_VALUE_UNIT = 100000;
inline constexpr int32_t PLAIN_TILE_INDEX_BASE = 32;  // tile index of plain tile 0
inline constexpr int32_t AUTOTILE_FRAME_TICKS = 20;   // animation counter steps per frame

// A cell or quarter W x H waiting to be drawn with its top left at (X, Y), in
// the map's unscaled pixels.
struct MapRendererPiece {
  int32_t X, Y, W, H, Handle;
};

// A chip of the chip-list mode, loaded from the screen state's chip-image
// table: its loaded-graphics entry (frame f at position f + 1), animation
// and offset, and its size code, frame width x 10000 + frame height.
struct MapChip {
  int32_t Entry = -1;
  int32_t Frames = 1, Duration = 1;
  int32_t OffsetX = 0, OffsetY = 0;
  int32_t FrameWidth = 0, FrameHeight = 0;
  int32_t SizeCode = 0;
};

inline constexpr int32_t CHIP_LIST_SPAN_LIMIT = 150;  // visible columns and rows at most

// The lower tiles of pass 0 at zoom 100, drawn into a screen-sized graph
// with alpha and composed with one draw.  The key holds everything those
// pixels depend on (origin, screen and tile size, visible range, the images'
// handles, autotile frames, draw classes and the visible cells' values); it
// is built and compared every frame, and any difference redraws the graph.
struct MapLayerCache {
  int32_t Target = -1;  // the graph, -1 none
  std::vector<int32_t> Key, NextKey;
  std::vector<int32_t> CellCache;  // the cell cache pass 0 left behind
  int64_t Redraws = 0, Hits = 0;
};  // visible columns and rows at most

struct MapRenderer {
  MapState* Layers = nullptr;  // the map whose tile layers are drawn
  std::string BaseImageName;
  std::string AutotileNames[AUTOTILE_COUNT];
  int32_t BaseImageEntry = -1;  // loaded-graphics list entries, -1 none
  int32_t AutotileEntries[AUTOTILE_COUNT] = {};
  int32_t AutotileFrames[AUTOTILE_COUNT] = {};
  std::vector<uint8_t> DrawClasses;  // by tile index: 0 below, 1 among, 2 above the characters
  uint8_t AutotilePresent[AUTOTILE_COUNT] = {};
  int32_t AnimationFrame = 0;
  // Per visible cell, the highest layer drawn this frame (-1 none); sized
  // from the visible range.
  std::vector<int32_t> CellCache;
  int32_t OriginX = 0, OriginY = 0;  // pixel position of the map at the screen's top left
  // The visible range: relative rows -1 .. VisibleRows - 1, columns likewise.
  int32_t VisibleRows = 0, VisibleColumns = 0;
  uint8_t NegativeTileReported = 0;
  // A pass gathers its pieces by layer and by image (0 the base image, n
  // autotile n) and draws them group by group, each layer's groups starting
  // with the image the layer below ended with: pieces of one layer never
  // overlap (each lies in its own cell, scaled and zoomed alike), so the
  // pixels are those of the cell-by-cell order while consecutive draws share
  // their texture.
  std::vector<MapRendererPiece> PendingPieces[3][AUTOTILE_COUNT + 1];
  // The chip-list mode: chips by chip number (tile index + 1), the visible
  // range of relative rows and columns, its cell cache, and per visible
  // cell the relative column of the next cell in its row with a chip value.
  std::vector<MapChip> Chips;
  int32_t ChipFirstRow = 0, ChipFirstColumn = 0, ChipRows = 0, ChipColumns = 0;
  std::vector<int32_t> ChipCellCache;
  std::vector<int32_t> ChipSkip;
  MapLayerCache LowerTiles;
};

// Draw classes of the flag words.
inline constexpr int32_t TILE_DRAW_ABOVE = 0x10;
inline constexpr int32_t TILE_DRAW_AMONG = 0x100;

// Loads an image of the game data folder (LoadGraphicFile, name relative to
// the data folder) and answers its loaded-graphics list entry, or -1; a name
// that could leave the game folder (IsSafeRelativePath) loads nothing.
int32_t LoadMapGraphic(const std::string& name, int32_t a, int32_t b, int32_t bySize);

// The handles an entry of the loaded-graphics list holds (0 for no entry),
// and the handle at position n (the whole image at 0, cell n at n), or -1.
int64_t LoadedGraphicCount(int32_t entry);
int32_t LoadedGraphicHandle(int32_t entry, int64_t position);

// The renderer of the game scene, whose autotile parts the variable
// operation plus reads; none while no scene is set up.
extern const MapRenderer* SceneMapRenderer;

// Starts the renderer on a map; a cache graph it held is released.
void MapRendererInit(MapRenderer& renderer, MapState& map);
void MapRendererRefreshTileset(MapRenderer& renderer);
void CheckTilesetImages(MapRenderer& renderer);
// Pass 0, 1 or 2; the row is the absolute map row of pass 1.
void DrawTileLayers(MapRenderer& renderer, int pass, int row);
// The variable command's questions about the autotile part at half-tile
// (x, y) of a layer; kinds 0 to 5, any other kind answers itself.
int32_t MapRendererGetTilePart(const MapRenderer& renderer, int kind, int32_t a, int32_t x, int32_t y, int layer,
                               bool perQuarter);

// The half-tile cell number (from 1) of a quarter of autotile part kind k at
// animation frame a, for an image of F frames; quarter 0 upper-left, 1
// upper-right, 2 lower-left, 3 lower-right.
int32_t AutotileQuarterCell(int quarter, int32_t a, int32_t k, int32_t frames);
// The part kind of a quarter in an autotile value (its digit).
int32_t AutotileQuarterKind(int32_t value, int quarter);
