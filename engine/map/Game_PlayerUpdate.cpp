// The player's part of each frame: keys, the party on its trail, the scroll
// that follows it, and the three ways in which it starts map events.
#include <algorithm>

#include "engine/data/GameSettings.h"
#include "engine/interpreter/CommandText.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/map/Game_Event.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/map/MapUnits.h"
#include "engine/map/MoveRouteRun.h"
#include "engine/presentation/ScreenTransition.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/InputPoll.h"

namespace {

constexpr int kPlayerShadowValue = 36;
constexpr int kFollowSpacingValue = 37;
constexpr int kAnchorXValue = 131, kAnchorYValue = 132;
constexpr size_t kSyncedHistory = 100;

// The pressed direction as a keypad digit (5 none): Direction holds up,
// down, left and right.
int32_t EightWayDirection() {
  // Opposite keys cancel out: left with right gives 0. Down and left together make digit 1.
  const uint8_t* d = InputState.Direction;
  const int dx = (d[3] ? 1 : 0) - (d[2] ? 1 : 0), dy = (d[1] ? 1 : 0) - (d[0] ? 1 : 0);
  return KeypadDirection(dx, dy);
}

// The four-way direction: the vertical part of a diagonal wins.
int32_t FourWayDirection() {
  const int32_t d = EightWayDirection();
  if (DirectionDy(d) != 0) return DirectionDy(d) > 0 ? 2 : 8;
  return d;
}

// The pressed direction less the parts the player may not use: a diagonal
// with one part withheld becomes its other part.
int32_t AllowedDirection(int32_t d) {
  const uint8_t* allowed = InputState.PlayerUseEnabled;
  const int dx = DirectionDx(d), dy = DirectionDy(d);
  // With PLAYER_USE_UP off, 9 becomes 6 and 8 becomes 5, which the caller takes as no step.
  const bool h = dx != 0 && allowed[dx > 0 ? PLAYER_USE_RIGHT : PLAYER_USE_LEFT];
  const bool v = dy != 0 && allowed[dy > 0 ? PLAYER_USE_DOWN : PLAYER_USE_UP];
  return KeypadDirection(h ? dx : 0, v ? dy : 0);
}

// The keys move the player only while nothing else holds it.
bool KeysMoveThePlayer(const Game_Player& player) {
  return !player.moving && MainInterpreterIdle() && !player.routeActive &&
         !MessageOrChoiceShown() && !TransitionHoldsEvents();
}

// The event's trigger area.
struct Area {
  int64_t ex, ey, xr, yr, tall;
};
Area AreaOf(const Game_Event& event) {
  return {event.cellX, event.cellY, event.TriggerWidth(), event.TriggerHeight(), event.tallCollision ? 1 : 0};
}

void Start(Game_Event& event) {
  if (!event.commands.empty() && !event.Erasing()) event.startFlag = 1;
}

int32_t ScreenPixels(int screen) { return screen / std::max(DisplayScale, 1); }

// A scroll axis follows a move of d quarter pixels.
void FollowAxis(int32_t& scroll, int64_t d, bool loop, int64_t mapPixels, int64_t screenPixels) {
  // Scroll and d are in quarter pixels, the map and screen sizes in whole ones. On a map of 640
  // pixels with a screen of 320, a forward move stops at 1280; on a map smaller than the screen it
  // ends at 0. On a looping axis only a backward move is wrapped here.
  const int64_t span = mapPixels * 4;
  int64_t moved = int64_t{scroll} + d;
  if (d > 0) {
    if (!loop) moved = std::clamp<int64_t>(moved, 0, std::max<int64_t>((mapPixels - screenPixels) * 4, 0));
  } else if (!loop) {
    moved = std::max<int64_t>(moved, 0);
  } else if (span > 0) {
    moved = WrapIndex(moved, span);
  }
  scroll = ClampToInt32(moved);
}

// On a looping axis a cell that glided off the map comes back by whole map
// sizes; the player's precise position and the scroll move with it.
void BringIntoMap(Game_Character& c, bool horizontal, bool moveScroll) {
  const bool loop = horizontal ? CurrentMap.LoopX : CurrentMap.LoopY;
  const int64_t cells = 2 * int64_t{horizontal ? CurrentMap.GetWidth() : CurrentMap.GetHeight()};
  int32_t& cell = horizontal ? c.cellX : c.cellY;
  int32_t& precise = horizontal ? c.preciseX : c.preciseY;
  if (!loop || cells < 1 || (cell >= 0 && cell < cells)) return;
  // The shift waits for the end of the glide. Cell, precise position and, for the player, the
  // scroll then change by whole maps, which leaves the picture as it was: with 40 cells and a
  // ChipSize of 16, cell 40 becomes 0 and the rest drops by 1280.
  if (precise != (horizontal ? c.TargetX() : c.TargetY())) return;
  const int64_t wrapped = WrapIndex(cell, cells);
  const int64_t shift = (wrapped - cell) * ChipSize * 2;
  cell = static_cast<int32_t>(wrapped);
  precise = ClampToInt32(precise + shift);
  if (moveScroll) {
    int32_t& scroll = horizontal ? CurrentMap.ScrollX : CurrentMap.ScrollY;
    scroll = ClampToInt32(scroll + shift);
  }
}

}  // namespace

// The scroll moves only once the player is past the anchor point in the direction of travel. fromX
// and fromY are the precise position before the move.
void FollowPlayerScroll(int32_t fromX, int32_t fromY, int32_t dx, int32_t dy) {
  if (ScreenState.ScrollLock || (dx == 0 && dy == 0)) return;
  const int64_t tile = ChipSize, ax = GetSystemValue(kAnchorXValue), ay = GetSystemValue(kAnchorYValue);
  const int64_t sw = ScreenPixels(ScreenWidth), sh = ScreenPixels(ScreenHeight);
  const int64_t mapW = int64_t{CurrentMap.GetWidth()} * tile, mapH = int64_t{CurrentMap.GetHeight()} * tile;
  int64_t px = int64_t{fromX} / 4 - CurrentMap.ScrollX / 4, py = int64_t{fromY} / 4 - CurrentMap.ScrollY / 4;
  if (CurrentMap.LoopX && px < 0) px = WrapIndex(px, std::max<int64_t>(mapW, 1));
  if (CurrentMap.LoopY && py < 0) py = WrapIndex(py, std::max<int64_t>(mapH, 1));
  // Both sides are scaled up so that the half of an odd size is not lost. With a screen of 320, a
  // tile of 16 and an anchor of 0, the horizontal scroll follows a move right once px is above
  // 152.
  if (dy > 0 && 4 * py > 2 * (2 * ay + sh - tile)) FollowAxis(CurrentMap.ScrollY, dy, CurrentMap.LoopY, mapH, sh);
  if (dx < 0 && 4 * px < 2 * (sw + 2 * ax - tile)) FollowAxis(CurrentMap.ScrollX, dx, CurrentMap.LoopX, mapW, sw);
  if (dx > 0 && 4 * px > 2 * (2 * ax + sw - tile)) FollowAxis(CurrentMap.ScrollX, dx, CurrentMap.LoopX, mapW, sw);
  if (dy < 0 && 4 * py < 2 * (sh + 2 * ay - tile)) FollowAxis(CurrentMap.ScrollY, dy, CurrentMap.LoopY, mapH, sh);
}

void Game_Player::SyncPartyPosition() {
  for (Game_Character& member : party) {
    member.cellX = cellX;
    member.cellY = cellY;
    member.preciseX = preciseX;
    member.preciseY = preciseY;
    member.pixelOffsetX = pixelOffsetX;
    member.pixelOffsetY = pixelOffsetY;
  }
  // A 0 is no step, so the members stand still until real steps have travelled back to their place
  // in the list. UpdateFollowers drops one entry for each frame with a step, so the list keeps
  // about this length, which limits how far back a member can look.
  stepHistory.assign(kSyncedHistory, 0);
  trailX.clear();
  trailY.clear();
}

bool TriggerEventsAtPlayer(const uint8_t kinds[5]) {
  if (!MainInterpreterIdle()) return false;
  const int64_t px = Player.cellX, py = Player.cellY, pt = Player.tallCollision ? 1 : 0;
  bool found = false;
  // Every event that overlaps the player is asked to start, not just the first.
  for (Game_Event& event : CurrentMap.Events) {
    const int32_t kind = event.triggerKind;
    if (kind < 0 || kind > 4 || !kinds[kind] || event.jumpCounter >= 1) continue;
    const Area a = AreaOf(event);
    // A tall body also takes up the row above its cell. With no trigger height, a tall player on
    // row 8 meets a plain event on rows 7 and 8, and a tall event on row 9 as well.
    const bool rows = a.ey >= py - a.yr - pt && a.ey <= py + a.yr + a.tall;
    const int64_t reach = kind == EVENT_TRIGGER_EVENT_TOUCH ? 1 : 0;
    const bool columns = a.ex >= px - a.xr - reach && a.ex <= px + a.xr + reach;
    if (!rows || !columns) continue;
    found = true;
    Start(event);
  }
  return found;
}

namespace {

// The first event of an allowed kind that meets the area around (fx, fy).
bool StartFirstMeeting(const uint8_t kinds[5], int64_t fx, int64_t fy, int64_t up, int64_t down, int64_t right,
                       bool solidOnly) {
  // The search ends at the first match in list order, even if Start leaves its flag alone. With
  // solidOnly, events that can be walked on are left out.
  for (Game_Event& event : CurrentMap.Events) {
    const int32_t kind = event.triggerKind;
    if (kind < 0 || kind > 4 || !kinds[kind] || event.jumpCounter > 0) continue;
    if (solidOnly && event.CanBeOverlapped()) continue;
    const Area a = AreaOf(event);
    const bool rows = a.ey >= fy - a.yr - up && a.ey <= fy + a.yr + down + a.tall;
    const bool columns = a.ex >= fx - a.xr - 1 && a.ex <= fx + a.xr + 1 + right;
    if (!rows || !columns) continue;
    Start(event);
    return true;
  }
  return false;
}

}  // namespace

bool TriggerEventInFront(const uint8_t kinds[5]) {
  if (!MainInterpreterIdle()) return false;
  const Game_Player& p = Player;
  const int32_t d = p.direction;
  int64_t fx = p.cellX + int64_t{DirectionDx(d)} * p.stepSize;
  // A tall player facing up looks two cells up whatever the stepSize, because the cell directly
  // above belongs to its own body.
  int64_t fy = DirectionDy(d) < 0 && p.tallCollision ? p.cellY - 2 : p.cellY + int64_t{DirectionDy(d)} * p.stepSize;
  // A player shifted right by some pixels has a nearer cell on its left: at cell 10 with stepSize
  // 1 and offset 3, the cell in front is 10, not 9.
  if (DirectionDx(d) < 0 && p.pixelOffsetX >= 1) fx += 1;
  if (DirectionDy(d) < 0 && p.pixelOffsetY >= 1) fy += 1;
  const int64_t w2 = 2 * int64_t{CurrentMap.GetWidth()}, h2 = 2 * int64_t{CurrentMap.GetHeight()};
  if (CurrentMap.LoopX) fx = fx >= w2 - 1 ? fx - (w2 - 1) : fx <= -1 ? fx + w2 : fx;
  if (CurrentMap.LoopY) fy = fy >= h2 - 1 ? fy - (h2 - 1) : fy <= -1 ? fy + h2 : fy;
  // These widen the search to the rest of the player's side: the upper row of a tall body, or the
  // next cell that a pixel offset reaches into.
  const int64_t up = (d == 4 || d == 5 || d == 6) && p.tallCollision ? 1 : 0;
  const int64_t down = (d == 4 || d == 6) && p.pixelOffsetY > 0 ? 1 : 0;
  const int64_t right = (d == 2 || d == 8) && p.pixelOffsetX > 0 ? 1 : 0;
  if (StartFirstMeeting(kinds, fx, fy, up, down, right, true)) return true;
  // Across a counter the event two half cells further answers.
  if (!CurrentMap.IsCounterAt(ClampToInt32(fx), ClampToInt32(fy))) return false;
  return StartFirstMeeting(kinds, fx + 2 * DirectionDx(d), fy + 2 * DirectionDy(d), 0, 0, 0, false);
}

bool TriggerEventsByTouch(int32_t x, int32_t y, int32_t dir) {
  if (!MainInterpreterIdle()) return false;
  const int64_t pt = Player.tallCollision ? 1 : 0;
  const int64_t down = (dir == 4 || dir == 6) && Player.pixelOffsetY > 0 ? 1 : 0;
  const int64_t right = (dir == 2 || dir == 8) && Player.pixelOffsetX > 0 ? 1 : 0;
  bool found = false;
  for (Game_Event& event : CurrentMap.Events) {
    if (event.triggerKind != EVENT_TRIGGER_PLAYER_TOUCH && event.triggerKind != EVENT_TRIGGER_EVENT_TOUCH) continue;
    // Events that can be walked on are left to TriggerEventsAtPlayer, once the player is on them.
    if (event.jumpCounter > 0 || event.CanBeOverlapped()) continue;
    const Area a = AreaOf(event);
    const bool rows = a.ey >= y - a.yr - pt && a.ey <= y + a.yr + down + a.tall;
    const bool columns = a.ex >= x - a.xr - 1 && a.ex <= x + a.xr + 1 + right;
    if (!rows || !columns) continue;
    found = true;
    Start(event);
  }
  return found;
}

void UpdateFollowers() {
  Game_Player& p = Player;
  const bool follow = ScreenState.PartyFollow != 0;
  const int64_t spacing = GetSystemValue(kFollowSpacingValue);
  const bool trailMoved = p.pixelMovedThisFrame != 0;
  for (int i = 1; i <= PLAYER_FOLLOWER_COUNT; ++i) {
    Game_Character& m = p.party[i - 1];
    if (follow) m.moveSpeed = p.moveSpeed;
    const int32_t shadow = ScreenState.MemberShadows[i - 1];
    if (m.attributeBytes.empty()) m.attributeBytes.push_back(0);
    // A shadow of -1 takes the player's system value, a lower one becomes 255, and others are used
    // as they are.
    m.attributeBytes[0] = static_cast<uint8_t>(shadow == -1  ? GetSystemValue(kPlayerShadowValue)
                                               : shadow < -1 ? 255
                                                             : shadow);
    if (follow && p.steppedThisFrame) {
      // The newest step is at 0, so each member replays an older one: with a spacing of 2, member
      // 3 takes the step at index 6. A mirrored party takes the player's step at once.
      const size_t at = static_cast<size_t>(i * std::max<int64_t>(spacing, 1));
      const int32_t d = p.partyMirror ? p.mirrorStep : at < p.stepHistory.size() ? p.stepHistory[at] : 0;
      if (d >= 1 && d <= 9 && d != 5) m.StepInDirection(d, true);
    }
    if (follow && trailMoved) {
      // The pixel trail has one entry for each frame of movement and is read three times as far
      // back: spacing 2 puts member 1 at entry 6.
      const size_t at = p.partyMirror ? 0 : static_cast<size_t>(i * std::max<int64_t>(spacing * 3, 1));
      const size_t size = std::min(p.trailX.size(), p.trailY.size());
      if (p.partyMirror ? size >= 2 : at < size) {
        m.MoveByPixels(p.trailX[at], p.trailY[at]);
        m.FaceVector(p.trailX[at], p.trailY[at]);
      }
    }
    m.Update();
    BringIntoMap(m, true, false);
    BringIntoMap(m, false, false);
  }
  if (p.steppedThisFrame && !p.partyMirror && !p.stepHistory.empty()) p.stepHistory.pop_back();
  p.steppedThisFrame = 0;
  p.pixelMovedThisFrame = 0;
  // The trail stops growing at 18 entries for each unit of spacing, so at 36 with a spacing of 2.
  // Both lists shrink together to stay in pairs.
  if (trailMoved && !p.partyMirror && static_cast<int64_t>(p.trailX.size()) > spacing * 18) {
    p.trailX.pop_back();
    p.trailY.pop_back();
  }
}

void UpdatePlayerMovement(Game_Player& p, int input, int update) {
  // Kept for the end of the update, where a glide that has finished counts as an arrival.
  const bool movingAtEntry = p.preciseX != p.TargetX() || p.preciseY != p.TargetY();
  const int32_t entryX = p.cellX, entryY = p.cellY;
  p.moving = movingAtEntry;
  if (input && KeysMoveThePlayer(p)) {
    const int count = CurrentGameSettings.SettingBytes[2];
    // A setting other than 4 or 8 gives 5, and the keys then move nobody.
    const int32_t d = AllowedDirection(count == 8 ? EightWayDirection() : count == 4 ? FourWayDirection() : 5);
    if (d != 5) {
      // The touch test comes before the step because it aims from the cell the player is about to
      // leave, and it runs whether or not the step succeeds.
      TriggerEventsByTouch(ClampToInt32(p.cellX + int64_t{DirectionDx(d)} * p.stepSize),
                           ClampToInt32(p.cellY + int64_t{DirectionDy(d)} * p.stepSize), 0);
      p.StepInDirection(d, !p.directionFix);
    }
  }
  if (update) {
    const int32_t shadow = GetSystemValue(kPlayerShadowValue);
    if (p.appliedShadow != shadow) {
      if (p.attributeBytes.empty()) p.attributeBytes.push_back(0);
      p.attributeBytes[0] = static_cast<uint8_t>(shadow);
    }
    if (p.cellX != entryX || p.cellY != entryY) p.cellChangedFlag = 1;
    const int32_t fromX = p.preciseX, fromY = p.preciseY;
    p.Update();
    if (p.pixelDeltaX != 0 || p.pixelDeltaY != 0) {
      p.trailX.insert(p.trailX.begin(), p.pixelDeltaX);
      p.trailY.insert(p.trailY.begin(), p.pixelDeltaY);
      p.pixelMovedThisFrame = 1;
    } else {
      p.pixelMovedThisFrame = 0;
    }
    // The members read the trail and flags just written. The scroll follows before BringIntoMap,
    // whose shift by a whole map would otherwise be taken for a move.
    UpdateFollowers();
    FollowPlayerScroll(fromX, fromY, ClampToInt32(int64_t{p.preciseX} - fromX),
                       ClampToInt32(int64_t{p.preciseY} - fromY));
    BringIntoMap(p, true, !ScreenState.ScrollLock);
    BringIntoMap(p, false, !ScreenState.ScrollLock);
    const bool autonomous = MainInterpreterIdle() || ScreenState.KeepMoving;
    if (autonomous && p.moveType == 1 && int64_t{p.moveFrequency} * p.moveFrequency * 20 < p.stopCounter)
      ExecuteForcedMoveRoute(p);
    if (p.routeActive) ExecuteForcedMoveRoute(p);
    if (p.pixelMoveX != 0 || p.pixelMoveY != 0) {
      // With a positive offset a move left still heads for the present cell: at cell 10 and offset
      // 3 the target is 10, and 9 without an offset.
      const int32_t tx = p.pixelMoveX > 0   ? p.cellX + 1
                         : p.pixelMoveX < 0 ? p.cellX - (p.pixelOffsetX < 1 ? 1 : 0)
                                            : p.cellX;
      const int32_t ty = p.pixelMoveY > 0   ? p.cellY + 1
                         : p.pixelMoveY < 0 ? p.cellY - (p.pixelOffsetY < 1 ? 1 : 0)
                                            : p.cellY;
      const int sx = (p.pixelMoveX > 0) - (p.pixelMoveX < 0), sy = (p.pixelMoveY > 0) - (p.pixelMoveY < 0);
      TriggerEventsByTouch(tx, ty, KeypadDirection(sx, sy));
      p.FaceVector(p.pixelMoveX, p.pixelMoveY);
    }
    const bool movingNow = p.preciseX != p.TargetX() || p.preciseY != p.TargetY();
    if (!movingNow || p.pixelCellChanged) {
      // On arrival both player touch and event touch events are asked to start. While the player
      // stays put only event touch is, so standing still does not start a player touch event
      // again.
      static constexpr uint8_t kArrival[5] = {0, 0, 0, 1, 1}, kStanding[5] = {0, 0, 0, 0, 1};
      if (movingAtEntry || p.cellChangedFlag || p.pixelCellChanged) {
        p.cellChangedFlag = 0;
        TriggerEventsAtPlayer(kArrival);
      } else {
        TriggerEventsAtPlayer(kStanding);
      }
    }
    p.pixelMoveActive = p.pixelCellChanged = 0;
    p.pixelMoveX = p.pixelMoveY = 0;
    p.pixelDeltaX = p.pixelDeltaY = 0;
  }
  if (input) {
    // The position may have changed in the update, so standing is worked out anew. The confirm key
    // works only at rest.
    const bool standing = p.preciseX == p.TargetX() && p.preciseY == p.TargetY();
    p.moving = !standing;
    if (standing && KeysMoveThePlayer(p) && InputState.PlayerUseEnabled[PLAYER_USE_DECIDE] &&
        InputState.GameButtonPressed[0]) {
      static constexpr uint8_t kConfirm[5] = {1, 0, 0, 0, 0};
      // Both calls run, so one press can reach events under the player and one in front.
      TriggerEventsAtPlayer(kConfirm);
      TriggerEventInFront(kConfirm);
    }
  }
}
