// The least forms of the characters and the renderer: a player that stands
// still, events that keep their place and a renderer that draws nothing.  They are weak, so the
// map module's own definitions take their place.
#include "engine/map/MapStateServices.h"

#include "engine/interpreter/InterpreterServices.h"
#include "engine/map/MoveRouteRun.h"

#define MAP_LEAST_FORM __attribute__((weak))

int32_t CharacterGraphicsChanged = 0;

MAP_LEAST_FORM EventInterpreter* MapState::EventInterpreterOf(int32_t) { return nullptr; }

MAP_LEAST_FORM void Game_Event::Refresh() {}
MAP_LEAST_FORM void Game_Event::Update() {}

MAP_LEAST_FORM void ExecuteForcedMoveRoute(Game_Character&) {}

MAP_LEAST_FORM void UpdatePlayerMovement(Game_Player&, int, int) {}
