// The map part of a frame: the panorama, the pictures under the map, the
// lower tile layers, then the characters sorted by their screen row with the
// upper tile rows interleaved, then the top tile layer and the fog.  The sort
// is a bucket sort by row kept in the scene's draw-order record.
#pragma once

#include <cstdint>

struct GameScene;

inline constexpr int32_t DRAW_CODE_END = -1;
inline constexpr int32_t DRAW_CODE_TILE_ROW = -1000;  // -1000 - r: upper tile row r
// Pictures of this layer number and lower are drawn under the map tiles.
inline constexpr int PICTURE_BAND_UNDER_MAP = -100000;
inline constexpr int PICTURE_BAND_ABOVE_LOWER_TILES = -1;

void DrawMapLayers(GameScene& scene);
// Fills the three lists with the sprite codes by row; resets the cursor.
void BuildSpriteDrawOrder(GameScene& scene);
// The next code to draw for the reference row value y (pixels).
int32_t NextSpriteDrawCode(GameScene& scene, int32_t y);
// The reference row value: the vertical map scroll in pixels within the map.
int32_t DrawOrderReferenceRow();
