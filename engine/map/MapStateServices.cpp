// The least forms of the map and characters: an empty map, a player that
// stands still and a renderer that draws nothing.
#include "engine/map/MapStateServices.h"

#include "engine/interpreter/InterpreterServices.h"

MapState CurrentMap;
Game_Player Player;

void MapState::UpdateScroll() { FrameStepCounter = 0; }
void MapState::Setup(int32_t mapNumber) {
  MapNumber = mapNumber;
  EventCount = 0;
  MapChanged = 1;
}

void UpdatePlayerMovement(Game_Player&, int, int) {}
void UpdatePanoramaScroll(ScrollLayerState&) {}
void UpdateFogScroll(ScrollLayerState&) {}
void MapRendererRefreshTileset(MapRenderer& renderer) { ++renderer.Generation; }
void DrawTileLayers(MapRenderer&, int, int) {}
