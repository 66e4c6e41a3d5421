// A map event on the current map: its character and its copy of the map
// file's event.
#pragma once

#include <cstdint>

#include "engine/data/MapData.h"
#include "engine/map/Game_Character.h"

struct Game_Event : Game_Character {
  int32_t MapId = -1;
  MapEvent Event;

  Game_Event() = default;
  // Stands at the event's position on map mapId.
  Game_Event(int32_t mapId, const MapEvent& event);

  void Refresh() override;
  // The event's part of a frame.
  void Update();
};
