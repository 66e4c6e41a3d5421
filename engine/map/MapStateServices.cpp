// The least forms of the map renderer: it draws nothing and keeps no sprites.
// They are weak, so the renderer's own definitions take their place.
#include "engine/map/MapStateServices.h"

#define MAP_LEAST_FORM __attribute__((weak))

int32_t CharacterGraphicsChanged = 0;

MAP_LEAST_FORM CharacterSprite* MapState::EventSprite(int32_t) { return nullptr; }
MAP_LEAST_FORM void UpdatePanoramaScroll(ScrollLayerState&) {}
MAP_LEAST_FORM void UpdateFogScroll(ScrollLayerState&) {}
MAP_LEAST_FORM void MapRendererRefreshTileset(MapRenderer& renderer) { ++renderer.Generation; }
MAP_LEAST_FORM void CheckTilesetImages(MapRenderer&) {}
MAP_LEAST_FORM void DrawTileLayers(MapRenderer&, int, int) {}
MAP_LEAST_FORM void DrawOverlayCharChips(CharacterSprite&) {}
