// The move of the player to the pending transfer target (the start position
// on the first frame of a game).
#pragma once

struct GameScene;

// Sets the target map up when it differs from the current one, places the
// player and its party, and centres the view on the player within the map.
void PerformMapTransfer(GameScene& scene);
