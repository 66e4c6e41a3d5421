/*
 * Sets up the one Player with its party and keeps its steps, newest first, for the members to
 * follow later.
 */
#include "engine/map/MapStateServices.h"

Game_Player Player;

Game_Player::Game_Player() {
  ApplyBasicSettings();
  graphicName.clear();
  isPlayer = 1;
  diagonalSlide = 1;
  appliedShadow = -1;
  route.Commands.clear();
  for (int i = 0; i < PLAYER_FOLLOWER_COUNT; ++i) {
    party[i].passThrough = 1;
    party[i].isPartyMember = 1;
    party[i].characterId = CHARACTER_FIRST_MEMBER - i;
  }
}

// The count ends at the first member without a graphic, so a gap after two members gives 2 whoever
// comes later.
int Game_Player::FollowerCount() const {
  int count = 0;
  while (count < PLAYER_FOLLOWER_COUNT && !party[count].graphicName.empty()) ++count;
  return count;
}

void Game_Player::RecordStep(int32_t dir) {
  if (partyMirror) {
    mirrorStep = dir;
  } else {
    stepHistory.insert(stepHistory.begin(), dir);
    // The members walk at most a few spacings behind: the oldest steps go.
    if (stepHistory.size() > PLAYER_STEP_HISTORY_LIMIT) stepHistory.resize(PLAYER_STEP_HISTORY_LIMIT);
  }
  steppedThisFrame = 1;
}
