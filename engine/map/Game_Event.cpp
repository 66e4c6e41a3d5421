#include "engine/map/Game_Event.h"

Game_Event::Game_Event(int32_t mapId, const MapEvent& event) : MapId(mapId), Event(event) {
  characterId = event.Id;
  cellX = event.X;
  cellY = event.Y;
  preciseX = TargetX();
  preciseY = TargetY();
}
