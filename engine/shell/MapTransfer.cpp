/*
 * Moves the player to the pending target: the map is set up only if it differs from the current
 * one, then the player is placed, the view centred and the party brought along. Scroll values are
 * quarter pixels, kept within the map on an axis that does not loop. Setup has to come before
 * placement and scrolling, because both work from the size of the new map.
 */
#include "engine/shell/MapTransfer.h"

#include <algorithm>

#include "engine/data/DataServices.h"
#include "engine/data/GraphicList.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/base/EngineGlobals.h"
#include "engine/shell/GameScene.h"
#include "engine/presentation/SoundManager.h"

namespace {

constexpr int kAnchorXValue = 131, kAnchorYValue = 132;

// The scroll that centres the view on half-tile position at, within the map
// unless it loops.
int32_t CentredScroll(int64_t at, int64_t view, int64_t anchor, int64_t tiles, bool loop) {
  const int64_t chip = ChipSize;
  // In quarter pixels: chip 32, at 20, view 320 and anchor 0 give 42 * 32 - 640 = 704, which is
  // 176 pixels.
  int64_t scroll = (2 * at + 2) * chip - 2 * (view + 2 * anchor);
  if (!loop) scroll = std::clamp<int64_t>(scroll, 0, std::max<int64_t>((tiles * chip - view) * 4, 0));
  return static_cast<int32_t>(std::clamp<int64_t>(scroll, INT32_MIN, INT32_MAX));
}

}  // namespace

void PerformMapTransfer(GameScene& scene) {
  MapState& map = CurrentMap;
  if (map.MapNumber == -1 && !map.PendingTransfer) {
    map.TransferMap = StartPosition.Map;
    map.TransferX = StartPosition.X;
    map.TransferY = StartPosition.Y;
  }
  map.PendingTransfer = 0;
  bool changed = false;
  if (map.MapNumber != map.TransferMap) {
    ReleaseIdleSounds(0);
    map.Setup(map.TransferMap);
    // With the scene at -1 the player and scroll stay as they were, though the request is already
    // cleared.
    if (SystemRuntime.Scene == -1) return;
    changed = true;
    map.PlayMapSound();
  }
  ClampCharacterIntoMap(Player, map.TransferX, map.TransferY, 1);
  const int scale = std::max(DisplayScale, 1);
  map.ScrollX =
      CentredScroll(map.TransferX, ScreenWidth / scale, GetSystemValue(kAnchorXValue), map.GetWidth(), map.LoopX);
  map.ScrollY =
      CentredScroll(map.TransferY, ScreenHeight / scale, GetSystemValue(kAnchorYValue), map.GetHeight(), map.LoopY);
  if (Player.walkAnimation || Player.stepAnimation) Player.pattern = Player.standingPattern;
  Player.animTimer = 0.0;
  Player.directionBeforeEvent = 0;
  Player.appliedShadow = -1;
  map.UpdateScroll();
  if (changed) {
    DeleteGraphicList(LoadedGraphicList);
    GameSceneReset(scene);
  }
  Player.SyncPartyPosition();
}
