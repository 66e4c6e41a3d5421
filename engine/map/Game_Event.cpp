#include "engine/map/Game_Event.h"

Game_Event::Game_Event(int32_t mapId, const MapEvent& event) : MapId(mapId), Event(event) {
  X = event.X;
  Y = event.Y;
}
