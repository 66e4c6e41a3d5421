// Following move routes: an event's own route and the forced routes that
// event commands give any character, one command at a time.
#pragma once

#include "engine/data/MoveRoute.h"

struct Game_Character;
struct Game_Event;

// Advances the character's forced route (routeActive set), or the player's
// custom route.
void ExecuteForcedMoveRoute(Game_Character& character);
// Advances an event's own route (move type 1).
void ExecuteEventMoveRoute(Game_Event& event);
// Gives the character a forced route that replaces its own until it ends.
void CommandSetMoveRoute(Game_Character& character, const MoveRoute& route);
// Whether the character follows a forced route; whether any character does.
bool CharacterRunsRoute(Game_Character* character);
bool AnyRouteRunning();
// The neighbour-table form of CommandSetMoveRoute.
void ForceMoveRoute(Game_Character* character, const MoveRoute& route);
