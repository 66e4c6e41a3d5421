// Following move routes: a character's forced route, given by an event
// command, advances one command at a time.
#pragma once

struct Game_Character;

// Advances the character's forced route (routeActive set).
void ExecuteForcedMoveRoute(Game_Character& character);
// Advances an event's own route (move type 1).
void ExecuteEventMoveRoute(Game_Character& character);
