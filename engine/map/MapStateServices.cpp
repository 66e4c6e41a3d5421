// The least forms of the characters and the renderer: a player that stands
// still, events that keep their place and a renderer that draws nothing.  They are weak, so the
// map module's own definitions take their place.
#include "engine/map/MapStateServices.h"

#include "engine/interpreter/InterpreterServices.h"

#define MAP_LEAST_FORM __attribute__((weak))

MapState CurrentMap;
int32_t CharacterGraphicsChanged = 0;
Game_Player Player;

MAP_LEAST_FORM CharacterSprite* MapState::EventSprite(int32_t) { return nullptr; }
MAP_LEAST_FORM EventInterpreter* MapState::EventInterpreterOf(int32_t) { return nullptr; }

MAP_LEAST_FORM void Game_Event::Refresh() {}
MAP_LEAST_FORM void Game_Event::Update() {}

MAP_LEAST_FORM void Game_Character::SetGraphicName(const std::string& name) { GraphicName = name; }
MAP_LEAST_FORM void Game_Character::ShiftByPixels(int32_t dx, int32_t dy) {
  PixelX += dx;
  PixelY += dy;
}
int Game_Player::FollowerCount() const {
  int count = 0;
  while (count < PLAYER_FOLLOWER_COUNT && !Followers[count].GraphicName.empty()) ++count;
  return count;
}

MAP_LEAST_FORM void UpdatePlayerMovement(Game_Player&, int, int) {}
MAP_LEAST_FORM void UpdatePanoramaScroll(ScrollLayerState&) {}
MAP_LEAST_FORM void UpdateFogScroll(ScrollLayerState&) {}
MAP_LEAST_FORM void MapRendererRefreshTileset(MapRenderer& renderer) { ++renderer.Generation; }
MAP_LEAST_FORM void CheckTilesetImages(MapRenderer&) {}
MAP_LEAST_FORM void DrawTileLayers(MapRenderer&, int, int) {}
MAP_LEAST_FORM void DrawOverlayCharChips(CharacterSprite&) {}
