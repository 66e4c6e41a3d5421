// What the shell uses of the current map, the characters and the map
// renderer: the player and the party, their frame phases and the triggers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/map/CharacterSprite.h"
#include "engine/map/Game_Character.h"
#include "engine/map/MapRenderer.h"
#include "engine/map/MapState.h"
#include "engine/map/ScrollLayer.h"

inline constexpr int PLAYER_FOLLOWER_COUNT = 5;
inline constexpr size_t PLAYER_STEP_HISTORY_LIMIT = 100000;

struct Game_Player : Game_Character {
  uint8_t cellChangedFlag = 0;  // the input phase of this frame changed the cell
  uint8_t partyMirror = 0;      // the members copy the player's moves side by side
  int32_t mirrorStep = 0;
  // A member without a graphic is absent.
  Game_Character party[PLAYER_FOLLOWER_COUNT];

  Game_Player();
  void Refresh() override { opacity = 255; }
  // The members present before the first absent one.
  int FollowerCount() const;
  // Records a step of the player for the members.
  void RecordStep(int32_t dir);
  // Puts every party member on the player.
  void SyncPartyPosition();
  // The player's part of a save: its character, then the party.
  void Save(SaveStream& stream) const;
  bool Load(SaveStream& stream);
};

// Set when a character's graphic file changes; the map renderer reloads the
// character sprites on its next frame and clears it.
extern int32_t CharacterGraphicsChanged;

extern Game_Player Player;

// The player's part of a frame: the input phase (keys, confirm) and the
// update phase (glide, party, scroll, touches).
void UpdatePlayerMovement(Game_Player& player, int input, int update);
void UpdateFollowers();
// The player's ways of starting events; kinds holds one byte per trigger
// kind 0 to 4, non-zero for the kinds that may start.
bool TriggerEventsAtPlayer(const uint8_t kinds[5]);
bool TriggerEventInFront(const uint8_t kinds[5]);
bool TriggerEventsByTouch(int32_t x, int32_t y, int32_t dir);
// The map scroll follows a move of the player by (dx, dy) quarter pixels
// from the precise position (fromX, fromY).
void FollowPlayerScroll(int32_t fromX, int32_t fromY, int32_t dx, int32_t dy);
