#include "engine/shell/MapDrawOrder.h"

#include <algorithm>

#include "engine/base/LibraryCalls.h"
#include "engine/data/GameSettings.h"
#include "engine/map/CharacterSprite.h"
#include "engine/map/MapRenderer.h"
#include "engine/map/ScrollLayer.h"
#include "engine/presentation/MaskScreen.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/presentation/ScreenEffects.h"
#include "engine/base/EngineGlobals.h"
#include "engine/shell/FrameSteps.h"
#include "engine/shell/GameScene.h"

namespace {

int32_t Tile() { return std::max(ChipSize, 1); }
int32_t RowUnit(const GameScene& scene) { return std::max(scene.DrawOrder.RowUnit, 1); }
int32_t RowsPerChip(const GameScene& scene) { return std::max(Tile() / RowUnit(scene), 1); }
int32_t VisibleHeight() { return ScreenHeight / std::max(DisplayScale, 1); }

// The draw order follows the map view's zoom: on while the view is zoomed,
// with its percentage taken as at least 1.
struct ViewZoom {
  bool On;
  int32_t Percent;
};
ViewZoom CurrentViewZoom() {
  const int32_t zoom = CurrentMap.ViewEffect[VIEW_CURRENT_ZOOM];
  return {zoom != 100, std::max(zoom, 1)};
}

// Map rows (of tiles) that cover the visible height at the zoom, with a
// margin that grows as the view zooms out.
int64_t ZoomedRows(int32_t visible, int32_t zoom, int32_t margin) {
  return int64_t{visible} * 100 / zoom / Tile() + margin / zoom;
}

// The rows before row 0 and the rows drawn of the zoom and scroll modes;
// the first-row offset is kept at one tile or more above row 0 there.
void ApplyViewModes(SpriteDrawOrder& order, int32_t unit, int32_t& rowsDrawn) {
  const ViewZoom zoom = CurrentViewZoom();
  const int64_t zoomed = ZoomedRows(VisibleHeight(), zoom.Percent, 200);
  int64_t base = 0, rows = rowsDrawn;
  if (zoom.On) {
    if (order.FirstRowOffset >= 0) order.FirstRowOffset = -1;
    base = std::max<int64_t>(0, -(int64_t{order.FirstRowOffset} * Tile() / unit));
    rows = std::max(rows, zoomed);
  }
  if (ScreenState.ScrollMode == 1) {
    if (order.FirstRowOffset > -1) order.FirstRowOffset = -1;
    base = -(int64_t{order.FirstRowOffset} * Tile() / unit);
    rows = zoomed;
  }
  order.Base = int32_t(std::min<int64_t>(base, INT32_MAX / 4));
  rowsDrawn = int32_t(std::min<int64_t>(rows, INT32_MAX / 4));
}

// The scene's event sprites follow the event list (a transfer or a loaded
// save rebuilds it).
void MatchEventSprites(GameScene& scene) {
  const size_t count = size_t(std::max(CurrentMap.EventCount(), 0));
  if (scene.EventSprites.size() == count) return;
  scene.EventSprites.clear();
  for (size_t i = 0; i < count; ++i) scene.EventSprites.emplace_back(int32_t(i));
}

struct OrderBuild {
  GameScene& Scene;
  int32_t Cycle;  // rows per cycle D
  int32_t RowsDrawn;
  void Enter(int list, int32_t code, const Game_Character& c, bool always, bool clamped) {
    const int32_t unit = RowUnit(Scene);
    const int32_t z = c.ScreenZ();
    const int32_t row = (clamped ? std::max(0, z / unit) : z / unit) % Cycle;
    const int32_t slot = row + Scene.DrawOrder.Base;
    if (!always && (slot < 0 || row > (c.cellHeight / Tile() + RowsDrawn) * RowsPerChip(Scene))) return;
    auto& rows = Scene.DrawOrder.Lists[list];
    if (rows.empty()) return;
    rows[size_t(std::clamp<int32_t>(slot, 0, int32_t(rows.size()) - 1))].push_back(code);
  }
};

// The upper tile row that goes with finished row i of the normal list; -1
// none.
int32_t UpperTileRow(const GameScene& scene, int32_t i, int32_t y) {
  const int32_t unit = RowUnit(scene), p = RowsPerChip(scene), tile = Tile(), base = scene.DrawOrder.Base;
  int32_t r;
  if (y >= 0 && y < unit)
    r = (i - base) / p - 1 + (y - unit) / tile;
  else if (i < base)
    r = (i - base) / p + y / tile - 1;
  else
    r = (i - base) / p + (y - unit) / tile;
  // A row above the map repeats from its bottom on a looping map; on any
  // other map there is none (drawing the last row there would draw it
  // before the characters it covers).
  const int32_t height = CurrentMap.GetHeight();
  if (r < 0 && (!CurrentMap.LoopY || height <= 0)) return -1;
  if (r < 0) r += ((-r + height - 1) / height) * height;
  return r;
}

void SetBrightness(const int32_t* rgb) { LibraryCalls.SetDrawBrightnessRGB(rgb[0], rgb[1], rgb[2]); }

void UpdateSprite(GameScene& scene, int32_t code) {
  if (code >= 0) {
    if (size_t(code) < scene.EventSprites.size()) scene.EventSprites[size_t(code)].Update();
    return;
  }
  if (code == SPRITE_CODE_PLAYER) {
    scene.PlayerSprite.Update();
    return;
  }
  const int32_t slot = SPRITE_CODE_FIRST_PARTY - code;
  if (slot >= 0 && size_t(slot) < scene.PartySprites.size()) scene.PartySprites[size_t(slot)].Update();
}

}  // namespace

void BuildSpriteDrawOrder(GameScene& scene) {
  MatchEventSprites(scene);
  SpriteDrawOrder& order = scene.DrawOrder;
  const int32_t tile = Tile(), p = RowsPerChip(scene), height = std::max(CurrentMap.GetHeight(), 0);
  const int32_t visible = VisibleHeight() / tile;
  int32_t rowsDrawn = visible + 2;
  int32_t cycle = p * (height + 1);
  if (visible >= height) cycle += 2 * p;
  order.CursorList = order.CursorRow = order.CursorIndex = 0;
  ApplyViewModes(order, RowUnit(scene), rowsDrawn);
  OrderBuild build{scene, std::max(cycle, 1), rowsDrawn};
  for (auto& list : order.Lists) list.assign(size_t(order.Base) + size_t(build.Cycle) + 1, {});
  order.RowsDrawn = rowsDrawn;
  order.RowLimit = rowsDrawn + 1;
  const int32_t events = std::min<int32_t>(CurrentMap.EventCount(), int32_t(scene.EventSprites.size()));
  for (int32_t i = 0; i < events; ++i)
    if (!CurrentMap.Events[size_t(i)].drawAbove) build.Enter(1, i, CurrentMap.Events[size_t(i)], false, false);
  const int list = Player.drawAbove ? 2 : 1;
  for (int32_t slot = PLAYER_FOLLOWER_COUNT - 1; slot >= 0; --slot)
    build.Enter(list, SPRITE_CODE_FIRST_PARTY - slot, Player.party[slot], false, true);
  // The player is always entered, on row 0 at the least.
  build.Enter(list, SPRITE_CODE_PLAYER, Player, true, true);
  for (int32_t i = 0; i < events; ++i)
    if (CurrentMap.Events[size_t(i)].drawAbove) build.Enter(2, i, CurrentMap.Events[size_t(i)], false, false);
}

int32_t NextSpriteDrawCode(GameScene& scene, int32_t y) {
  SpriteDrawOrder& order = scene.DrawOrder;
  const int32_t tile = Tile(), unit = RowUnit(scene), p = RowsPerChip(scene);
  const ViewZoom zoom = CurrentViewZoom();
  int64_t screenRows = VisibleHeight() / tile + 30;
  if (zoom.On) screenRows = std::max(screenRows, ZoomedRows(VisibleHeight(), zoom.Percent, 3000));
  const int32_t limit = int32_t(std::min<int64_t>(screenRows * tile / unit, INT32_MAX));
  const int32_t phase = (p - (y / unit) % p) % p;
  while (order.CursorList < 3) {
    const auto& rows = order.Lists[order.CursorList];
    const int32_t end = std::min<int32_t>(int32_t(rows.size()), limit);
    const int32_t i = order.CursorRow;
    if (i >= end) {
      ++order.CursorList;
      order.CursorRow = order.CursorIndex = 0;
      continue;
    }
    const auto& row = rows[size_t(i)];
    if (size_t(order.CursorIndex) < row.size()) return row[size_t(order.CursorIndex++)];
    order.CursorRow = i + 1;
    order.CursorIndex = 0;
    if (order.CursorList == 1 && i + 1 <= end && ((i % p) + p) % p == phase) {
      const int32_t r = UpperTileRow(scene, i, y);
      if (r >= 0) return DRAW_CODE_TILE_ROW - r;
    }
  }
  return DRAW_CODE_END;
}

int32_t DrawOrderReferenceRow() {
  const int64_t span = int64_t{CurrentMap.GetHeight()} * Tile();
  if (span <= 0) return 0;
  int64_t y = (CurrentMap.ScrollY / 4) % span;
  if (ScreenState.ScrollMode == 1) {
    const int64_t top = (int64_t{CurrentMap.GetHeight()} - VisibleHeight() / Tile()) * Tile();
    while (y > top && y > 0) y -= span;
  } else if (y < 0) {
    y += span;
  }
  return int32_t(y);
}

void DrawMapLayers(GameScene& scene) {
  MapRenderer& renderer = scene.Renderer;
  int32_t brightness[3] = {255, 255, 255};
  FrameSteps.ApplyScreenTone(ScreenState, false, false, brightness);
  SetBrightness(brightness);
  DrawPanorama(scene.Panorama);
  FrameSteps.DrawPictureLayer(PICTURE_BAND_UNDER_MAP);
  if (MaskScreen.layerCreated == 1) LibraryCalls.SetMaskLayerActive(0);
  SetBrightness(brightness);
  // The map's smooth sampling draws the lower tiles with the smoothest mode
  // and the characters with the tiles among and above them bilinear.
  const bool smooth = MapSamplingMode == 1;
  if (smooth) LibraryCalls.SetDrawSamplingMode(2);
  renderer.OriginX = CurrentMap.ScrollX / 4;
  renderer.OriginY = CurrentMap.ScrollY / 4;
  DrawTileLayers(renderer, 0, -1);
  LibraryCalls.SetDrawSamplingMode(CurrentGameSettings.SettingBytes[18]);
  FrameSteps.DrawPictureLayer(PICTURE_BAND_ABOVE_LOWER_TILES);
  LibraryCalls.SetDrawSamplingMode(smooth ? 1 : 0);
  SetBrightness(brightness);
  BuildSpriteDrawOrder(scene);
  const int32_t y = DrawOrderReferenceRow();
  for (;;) {
    SetBrightness(brightness);
    const int32_t code = NextSpriteDrawCode(scene, y);
    if (code == DRAW_CODE_END) break;
    if (code <= DRAW_CODE_TILE_ROW)
      DrawTileLayers(renderer, 1, DRAW_CODE_TILE_ROW - code);
    else
      UpdateSprite(scene, code);
  }
  DrawTileLayers(renderer, 2, -1);
  DrawFog(scene.Fog);
}
