// Moving characters from cell to cell: passability, steps with the sliding
// of blocked diagonals, composite moves, turns, the jump and moves by pixels.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameSettings.h"
#include "engine/base/TextUtil.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/map/MapUnits.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/Random.h"

namespace {

// The setting is compared with this number in NewerAwayMoves; from 220 up, and with eight move
// directions, steps and turns away from the player may be diagonal.
constexpr int16_t kVersionAwayDiagonals = 220;

// Cells are half tiles, so a map 20 tiles wide has 40 columns. The floor of 1 keeps the remainders
// taken with it from dividing by zero on an empty map.
int32_t Columns() { return std::max(2 * CurrentMap.GetWidth(), 1); }
int32_t Rows() { return std::max(2 * CurrentMap.GetHeight(), 1); }
int MoveDirections() { return CurrentGameSettings.SettingBytes[2]; }
bool NewerAwayMoves() { return CurrentGameSettings.Short(15) >= kVersionAwayDiagonals; }
bool HasNoGraphic(const Game_Character& c) { return c.graphicName.empty() && c.tileGraphic == -1; }

// The keypad direction of a horizontal and a vertical part (either 0).
int32_t Combine(int32_t horizontal, int32_t vertical) {
  const int sx = DirectionDx(horizontal), sy = DirectionDy(vertical);
  return KeypadDirection(sx, sy);
}

// d, d - span or d + span, whichever is smallest in size (the earlier on a
// tie), on a looping axis.
int64_t NearestDifference(int64_t d, int64_t span, bool loop) {
  // With a span of 40 and d = 38 the candidates are 38, -2 and 78, so -2 wins: two cells the other
  // way round the map.
  if (!loop) return d;
  int64_t best = d;
  for (int64_t other : {d - span, d + span})
    if (std::llabs(other) < std::llabs(best)) best = other;
  return best;
}

// Strictly more: 7 against 2 passes and 6 against 2 does not. Against 0, any value but 0 passes.
bool MoreThanThreeTimes(int64_t a, int64_t b) { return std::llabs(a) > 3 * std::llabs(b); }

// The character a move toward names, or none.
const Game_Character* NamedCharacter(int32_t a) {
  // Followers are numbered downward from CHARACTER_FIRST_MEMBER, and a slot beyond the current
  // follower count names nobody. The remaining negative numbers give none too, so just the others
  // are looked up as event ids.
  if (a == CHARACTER_PLAYER) return &Player;
  if (a <= CHARACTER_FIRST_MEMBER && a > CHARACTER_FIRST_MEMBER - PLAYER_FOLLOWER_COUNT) {
    const int member = CHARACTER_FIRST_MEMBER - a;
    return member < Player.FollowerCount() ? &Player.party[member] : nullptr;
  }
  if (a < 0) return nullptr;
  for (const Game_Event& event : CurrentMap.Events)
    if (event.mapEvent.Id == a) return &event;
  return nullptr;
}

// A character's cell as a target: one cell further along an axis where it
// stands a quarter tile or more past its cell.
void TargetCell(const Game_Character& c, int64_t& x, int64_t& y) {
  // A cell is half a tile, so a quarter tile is half a cell and this rounds to the nearer cell.
  // With a ChipSize of 16, an offset of 4 to 7 pixels counts as the next cell.
  const int32_t quarter = ChipSize / 4;
  x = int64_t{c.cellX} + (c.pixelOffsetX >= quarter ? 1 : 0);
  y = int64_t{c.cellY} + (c.pixelOffsetY >= quarter ? 1 : 0);
}

}  // namespace

// Tests one row of the character for a step from (x, y): map edges first, then tiles, then events,
// then the player. IsPassable calls it a second time for the upper row of a tall character.
bool Game_Character::PassableFrom(int32_t x, int32_t y, int32_t dir) const {
  const int64_t s = stepSize, w2 = Columns(), h2 = Rows();
  int64_t tx = x + DirectionDx(dir) * s, ty = y + DirectionDy(dir) * s;
  // For a tall character taking half-tile steps, the allowed rows shift up by one, to -1..h2-2.
  // Without this, the second call from IsPassable, made with y - 1, would fail for a character
  // standing in row 0.
  const int64_t e = s == 1 && tallCollision ? 1 : 0;
  // A character covers its cell and the one to the right, so the last usable column is w2 - 2: on
  // 40 columns, 38.
  if (!CurrentMap.LoopX && (tx < 0 || tx >= w2 - 1)) return false;
  if (!CurrentMap.LoopY && (ty + e < 0 || ty + e >= h2)) return false;
  if (CurrentMap.LoopX) tx = WrapIndex(tx, w2);
  if (CurrentMap.LoopY) ty = WrapIndex(ty, h2);
  // Comes after the edge tests, so even a character that passes through everything stays on a map
  // that does not loop.
  if (passThrough) return true;
  // Both sides must agree: the start cell lets the character out in dir, and the target cell lets
  // it in from the opposite side. 10 - dir is the opposite on the keypad, as 4 and 6 or 7 and 3.
  if (!CurrentMap.IsMovePassable(x, y, dir, stepSize) ||
      !CurrentMap.IsMovePassable(static_cast<int32_t>(tx), static_cast<int32_t>(ty), 10 - dir, stepSize))
    return false;
  const bool party = isPlayer || isPartyMember;
  for (const Game_Event& event : CurrentMap.Events) {
    if (event.characterId == characterId || event.passThrough) continue;
    const int64_t ey = WrapIndex(event.cellY, h2), ex = WrapIndex(event.cellX, w2);
    // A tall event also fills the row above its cell, so it blocks when it stands one row below
    // the target.
    const bool row = ey == ty || (event.tallCollision && ey == WrapIndex(ty + 1, h2));
    // Both characters are two cells wide, so they overlap when their columns differ by at most
    // one: for tx = 10, events in columns 9, 10 and 11 block.
    const bool column = ex == WrapIndex(tx - 1, w2) || ex == tx || ex == WrapIndex(tx + 1, w2);
    // The player and the party walk through events that have no graphic; other characters are
    // stopped by them.
    if (row && column && !(party && HasNoGraphic(event))) return false;
  }
  if (this != &Player && !isPlayer) {
    const int64_t py = Player.cellY, px = Player.cellX;
    const bool row = py == ty || (Player.tallCollision && WrapIndex(py - 1, h2) == ty);
    const bool column = px == WrapIndex(tx + 1, w2) || px == WrapIndex(tx, w2) || px == WrapIndex(tx - 1, w2);
    // A character without a graphic is not stopped by the player.
    if (row && column && !Player.passThrough && !HasNoGraphic(*this)) return false;
  }
  return true;
}

// A tall character moving by half tiles fills rows y and y - 1, and both must be free. With a
// larger step the one test of row y is enough.
bool Game_Character::IsPassable(int32_t x, int32_t y, int32_t dir) const {
  if (!PassableFrom(x, y, dir)) return false;
  return !(stepSize == 1 && tallCollision) || PassableFrom(x, ClampToInt32(int64_t{y} - 1), dir);
}

// Events that let others through or show no graphic do not count. An event covers its own column
// and the next, so it holds x when it stands at x or at x - 1.
bool IsCellFreeOfEvents(int32_t x, int32_t y) {
  const int64_t w2 = Columns(), h2 = Rows();
  for (const Game_Event& event : CurrentMap.Events) {
    if (event.passThrough || HasNoGraphic(event)) continue;
    const int64_t ex = WrapIndex(event.cellX, w2), ey = WrapIndex(event.cellY, h2);
    const bool column = ex == WrapIndex(int64_t{x} - 1, w2) || ex == x;
    const bool row = ey == WrapIndex(y, h2) || (event.tallCollision && ey == int64_t{y} - 1);
    if (column && row) return false;
  }
  return true;
}

// Takes whole tiles, unlike IsCellFreeOfEvents, which takes half-tile cells; an event in cell 7 is
// in tile 3. Pass-through events and those without a graphic count here, and erased ones do not.
bool IsEventAtCell(int32_t x, int32_t y) {
  const int64_t w = CurrentMap.GetWidth(), h = CurrentMap.GetHeight();
  const int64_t cx = WrapIndex(x, w), cy = WrapIndex(y, h);
  for (const Game_Event& event : CurrentMap.Events)
    if (!event.erased && WrapIndex(event.cellX / 2, w) == cx && WrapIndex(event.cellY / 2, h) == cy) return true;
  return false;
}

void ClampCharacterIntoMap(Game_Character& c, int32_t x, int32_t y, int32_t half) {
  ClampCharacterIntoMap(c, x, y, half, CurrentMap);
}

void ClampCharacterIntoMap(Game_Character& c, int32_t x, int32_t y, int32_t half, const MapState& map) {
  // half is 0 when x and y are whole tiles and 1 when they are half-tile cells, so u is the number
  // of units in a tile.
  const int64_t w = map.GetWidth(), h = map.GetHeight(), u = half + 1;
  int64_t cx = x, cy = y;
  // Just positions beyond the right or lower edge are reported and pulled in. On a map 20 tiles
  // wide, tile 25 becomes tile 19, which ends as cell 38. Negative positions pass this test and
  // are wrapped below.
  if (cx / u >= w || cy / u >= h) {
    ReportRuntimeError(
        FormatText(GetMessageTextUtf8(u"エラー：キャラクター%dをマップ外[X%d Y%d](Map%d)に場所移動させようとしました"),
                   c.characterId, x, y, map.MapNumber),
        FormatText(GetMessageTextUtf8(u"強制的にマップ内におさめます、このマップ最大位置は[%d,%d]です"),
                   static_cast<int32_t>(w - 1), static_cast<int32_t>(h - 1)),
        "");
    // Tiles go to the last tile; half tiles to the last whole-tile cell.
    cx = std::min(cx, half ? 2 * w - 2 : w - 1);
    cy = std::min(cy, half ? 2 * h - 2 : h - 1);
  }
  // Tiles are doubled into cells and cells are kept as they are: tile 5 and half-tile cell 10 both
  // end in cell 10.
  const int64_t scale = 2 - half;
  c.cellX = static_cast<int32_t>(WrapIndex(cx * scale, 2 * std::max<int64_t>(w, 1)));
  c.cellY = static_cast<int32_t>(WrapIndex(cy * scale, 2 * std::max<int64_t>(h, 1)));
  c.pixelOffsetX = c.pixelOffsetY = 0;
  c.directionBeforeEvent = 0;
  // The precise position is set to the target after the cell and offsets are final, so the
  // character stands there at once, by the same comparison StepToward uses, and does not glide
  // over from its old place.
  c.preciseX = c.TargetX();
  c.preciseY = c.TargetY();
}

void Game_Character::RecordPlayerStep(int32_t dir) {
  if (this == &Player) Player.RecordStep(dir);
}

void Game_Character::Face(int32_t dir) {
  // A fixed direction leaves stopCounter alone as well, so callers that need it reset even then do
  // so themselves.
  if (directionFix) return;
  direction = static_cast<int16_t>(dir);
  stopCounter = 0;
}

// Offsets reach right and down from the cell, so after a step that way a leftover offset would
// push the character into the next cell. If that cell is blocked, the offset is dropped; steps
// left and up need no such test.
void Game_Character::DropOffsetsAfter(int32_t dir) {
  if (DirectionDy(dir) > 0 && pixelOffsetY >= 1 && !IsPassable(cellX, cellY, 2)) pixelOffsetY = 0;
  if (DirectionDx(dir) > 0 && pixelOffsetX >= 1 && !IsPassable(cellX, cellY, 6)) pixelOffsetX = 0;
}

bool Game_Character::StraightStep(int32_t dir, bool turnFirst) {
  // With turnFirst the character turns even if the step then fails; without it, a blocked
  // character keeps its facing.
  if (turnFirst) Face(dir);
  if (!IsPassable(cellX, cellY, dir)) {
    // A blocked step left or up still closes the gap: clearing the offset brings the character
    // flush with its cell, against the obstacle.
    if (dir == 4) pixelOffsetX = 0;
    if (dir == 8) pixelOffsetY = 0;
    return false;
  }
  if (!directionFix) direction = static_cast<int16_t>(dir);
  cellX = ClampToInt32(int64_t{cellX} + DirectionDx(dir) * int64_t{stepSize});
  cellY = ClampToInt32(int64_t{cellY} + DirectionDy(dir) * int64_t{stepSize});
  stopCounter = 0;
  RecordPlayerStep(dir);
  // DiagonalStep reads this to alternate between the two axes while it slides.
  lastStepDirection = dir;
  DropOffsetsAfter(dir);
  return true;
}

bool Game_Character::DiagonalStep(int32_t dir, bool turnFirst) {
  const int32_t v = DirectionDy(dir) > 0 ? 2 : 8, h = DirectionDx(dir) > 0 ? 6 : 4;
  // A character with four facings turns to the horizontal part if it was facing exactly the other
  // way, and to the vertical part otherwise. For direction 9, one facing 4 turns to 6, while one
  // facing 2 or 6 turns to 8. This is worked out before Face changes the direction.
  const int32_t facing = eightDirGraphic ? dir : (direction == 10 - h ? h : v);
  if (turnFirst) Face(facing);
  const int64_t dx = DirectionDx(dir) * int64_t{stepSize}, dy = DirectionDy(dir) * int64_t{stepSize};
  const bool verticalFree = IsPassable(cellX, cellY, v), horizontalFree = IsPassable(cellX, cellY, h);
  // Both ways round the corner must be free, vertical then horizontal and horizontal then
  // vertical, so a diagonal step does not cut across a blocked corner.
  const bool open = verticalFree && IsPassable(cellX, ClampToInt32(cellY + dy), h) && horizontalFree &&
                    IsPassable(ClampToInt32(cellX + dx), cellY, v);
  int32_t moved = dir;
  if (!open) {
    if (!diagonalSlide && !pathSlide) return false;
    // A blocked diagonal slides along one axis, vertical first unless the last step was already
    // that way. With direction 3 and both axes free, repeated calls give 2, 6, 2 and so on, which
    // keeps the overall course diagonal.
    if (lastStepDirection != v && verticalFree)
      moved = v;
    else if (horizontalFree)
      moved = h;
    else if (verticalFree)
      moved = v;
    else
      return false;
  }
  lastStepDirection = moved;
  // The facing stays that of the wanted diagonal even when the character slid along one axis.
  Face(facing);
  if (moved != h) cellY = ClampToInt32(cellY + dy);
  if (moved != v) cellX = ClampToInt32(cellX + dx);
  stopCounter = 0;
  RecordPlayerStep(moved);
  // A slide lines the character up with its cell across the direction of travel, removing an
  // offset that would still reach toward the blocked side.
  if (moved == v) pixelOffsetX = 0;
  if (moved == h) pixelOffsetY = 0;
  DropOffsetsAfter(moved);
  return true;
}

bool Game_Character::StepDown(bool turnFirst) { return StraightStep(2, turnFirst); }
bool Game_Character::StepLeft(bool turnFirst) { return StraightStep(4, turnFirst); }
bool Game_Character::StepRight(bool turnFirst) { return StraightStep(6, turnFirst); }
bool Game_Character::StepUp(bool turnFirst) { return StraightStep(8, turnFirst); }
bool Game_Character::StepDownLeft(bool turnFirst) { return DiagonalStep(1, turnFirst); }
bool Game_Character::StepDownRight(bool turnFirst) { return DiagonalStep(3, turnFirst); }
bool Game_Character::StepUpLeft(bool turnFirst) { return DiagonalStep(7, turnFirst); }
bool Game_Character::StepUpRight(bool turnFirst) { return DiagonalStep(9, turnFirst); }

bool Game_Character::StepInDirection(int32_t dir, bool turnFirst) {
  switch (dir) {
    case 2:
    case 4:
    case 6:
    case 8: return StraightStep(dir, turnFirst);
    case 1:
    case 3:
    case 7:
    case 9: return DiagonalStep(dir, turnFirst);
    // Direction 0 or 5 is no step; it counts as a failed one.
    default: return false;
  }
}

namespace {
bool PlainStep(Game_Character& c, int32_t dir, bool turnFirst) { return c.StepInDirection(dir, turnFirst); }
}  // namespace

void Game_Character::MoveRandom() { MoveRandomBy(&PlainStep); }

void Game_Character::MoveRandomBy(StepForm step) {
  // The straight directions come first, so a count of 4 draws from them alone. Any count other
  // than 4 or 8 means no random movement.
  static constexpr int32_t kOrder[8] = {2, 4, 6, 8, 1, 3, 7, 9};
  const int count = MoveDirections();
  if (count != 8 && count != 4) return;
  // The cast to unsigned comes before the remainder, so the index cannot be negative.
  const uint32_t r = static_cast<uint32_t>(RandomNext(0, 0)) % static_cast<uint32_t>(count);
  step(*this, kOrder[r], false);
}

// The step toward (or away from) a target that lies (dx, dy) cells from
// the character the other way: dx > 0 means the target is to the left.
void Game_Character::StepToward(StepForm step, int64_t dx, int64_t dy, bool away) {
  // The test flips with away: for dx = 3 the target is to the left, so h is 4 going toward it and
  // 6 going away.
  const int32_t h = (dx > 0) != away ? 4 : 6, v = (dy > 0) != away ? 8 : 2;
  const int count = MoveDirections();
  if (!away && count == 8) {
    // Lets DiagonalStep slide along an obstacle even when the character has no diagonalSlide of
    // its own. This method does not clear it again.
    pathSlide = 1;
    step(*this, Combine(dx != 0 ? h : 0, dy != 0 ? v : 0), true);
    return;
  }
  if (away && count == 8 && NewerAwayMoves()) {
    pathSlide = 1;
    // Going away, the step is diagonal while neither distance is more than three times the other:
    // (6, 2) goes diagonally, (7, 2) just horizontally.
    if (dx != 0 && dy != 0 && !MoreThanThreeTimes(dx, dy) && !MoreThanThreeTimes(dy, dx))
      step(*this, Combine(h, v), true);
    else
      step(*this, std::llabs(dx) > std::llabs(dy) || dy == 0 ? h : v, true);
    return;
  }
  // Moving toward needs a count of 4 or 8, while moving away goes on with single-axis steps for
  // any count.
  if (!away && count != 4) return;
  int64_t ax = std::llabs(dx), ay = std::llabs(dy);
  // Equal distances are settled by chance: one of the two copies grows by 1 and its axis goes
  // first. dx and dy themselves stay as they were for the test below.
  if (ax == ay) (static_cast<uint32_t>(RandomNext(0, 0)) % 2 == 1 ? ay : ax) += 1;
  const bool horizontalFirst = ax > ay;
  step(*this, horizontalFirst ? h : v, true);
  // The second axis is tried if the character still stands at its target position after the first
  // step, and if there is a distance to cover on that axis.
  const bool stillStanding = preciseX == TargetX() && preciseY == TargetY();
  if (stillStanding && (horizontalFirst ? dy != 0 : dx != 0)) step(*this, horizontalFirst ? v : h, true);
}

namespace {
void Differences(const Game_Character& c, int64_t tx, int64_t ty, int64_t& dx, int64_t& dy) {
  // Character minus target, so a positive value means the target is to the left or above. On a
  // looping map of 40 columns, from column 1 to column 39 gives -38, shortened to 2: two cells to
  // the left.
  dx = NearestDifference(int64_t{c.cellX} - tx, Columns(), CurrentMap.LoopX);
  dy = NearestDifference(int64_t{c.cellY} - ty, Rows(), CurrentMap.LoopY);
}
}  // namespace

void Game_Character::MoveTowardCell(StepForm step, int64_t tx, int64_t ty) {
  int64_t dx = 0, dy = 0;
  Differences(*this, tx, ty, dx, dy);
  if (dx == 0 && dy == 0) return;
  StepToward(step, dx, dy, false);
}

void Game_Character::MoveTowardPlayer() { MoveTowardPlayerBy(&PlainStep); }

// Takes the player's cell without its pixel offset, whereas MoveToward rounds a named character
// with TargetCell.
void Game_Character::MoveTowardPlayerBy(StepForm step) { MoveTowardCell(step, Player.cellX, Player.cellY); }

void Game_Character::MoveToward(bool byCharacter, int32_t a, int32_t b) {
  // a and b are tiles here and are doubled into cells. When byCharacter is set, a is a character
  // number instead and b is not used; an unknown character means no move.
  int64_t tx = 2 * int64_t{a}, ty = 2 * int64_t{b};
  if (byCharacter) {
    const Game_Character* target = NamedCharacter(a);
    if (target == nullptr) return;
    TargetCell(*target, tx, ty);
  }
  MoveTowardCell(&PlainStep, tx, ty);
}

void Game_Character::MoveAwayFromPlayer() {
  int64_t dx = 0, dy = 0;
  Differences(*this, Player.cellX, Player.cellY, dx, dy);
  if (dx == 0 && dy == 0) return;
  StepToward(&PlainStep, dx, dy, true);
}

void Game_Character::StepBackward() {
  static constexpr int32_t kBack[10] = {0, 9, 8, 7, 6, 0, 4, 3, 2, 1};
  if (direction < 1 || direction > 9 || kBack[direction] == 0) return;
  const uint8_t fixed = directionFix;
  // The direction is fixed for the length of the step so that the character walks backward without
  // turning, then gets its old value back.
  directionFix = 1;
  StepInDirection(kBack[direction], false);
  directionFix = fixed;
}

// Clockwise: the four-way table runs 2, 4, 8, 6 and the eight-way one 2, 1, 4, 7, 8, 9, 6, 3. A
// zero entry means no turn, so a diagonal direction stays as it is when the graphic has four
// facings.
void Game_Character::TurnRight() {
  static constexpr int16_t kFour[10] = {0, 0, 4, 0, 8, 0, 2, 0, 6, 0};
  static constexpr int16_t kEight[10] = {0, 4, 1, 2, 7, 0, 3, 8, 9, 6};
  if (directionFix || direction < 1 || direction > 9) return;
  const int16_t next = (eightDirGraphic ? kEight : kFour)[direction];
  if (next != 0) Face(next);
}

void Game_Character::TurnLeft() {
  static constexpr int16_t kFour[10] = {0, 0, 6, 0, 2, 0, 8, 0, 4, 0};
  static constexpr int16_t kEight[10] = {0, 2, 3, 6, 1, 0, 9, 4, 7, 8};
  if (directionFix || direction < 1 || direction > 9) return;
  const int16_t next = (eightDirGraphic ? kEight : kFour)[direction];
  if (next != 0) Face(next);
}

namespace {
// The differences to the player for the turns: a quarter tile past its cell
// counts one cell further, unless the way round a looping map is shorter.
void TurnDifferences(const Game_Character& c, int64_t& dx, int64_t& dy) {
  const int32_t quarter = ChipSize / 4;
  // A shorter way round is returned at once, without the correction k. Otherwise a character in
  // column 6 and a player in column 5 who is a quarter tile or more past it give 6 - 5 - 1 = 0,
  // level with each other.
  const auto axis = [](int64_t d, int64_t k, int64_t span, bool loop) {
    if (loop) {
      for (int64_t other : {d + span, d - span})
        if (std::llabs(other) < std::llabs(d)) return other;
    }
    return d - k;
  };
  dx = axis(int64_t{c.cellX} - Player.cellX, Player.pixelOffsetX >= quarter ? 1 : 0, Columns(), CurrentMap.LoopX);
  dy = axis(int64_t{c.cellY} - Player.cellY, Player.pixelOffsetY >= quarter ? 1 : 0, Rows(), CurrentMap.LoopY);
}
}  // namespace

void Game_Character::TurnTowardPlayer() {
  int64_t dx = 0, dy = 0;
  TurnDifferences(*this, dx, dy);
  if (dx == 0 && dy == 0) return;
  const int32_t h = dx <= 0 ? 6 : 4, v = dy > 0 ? 8 : 2;
  // A clearly longer axis decides the facing alone. For dx = 6 and dy = 2 neither is more than
  // three times the other, so an eight-way character faces 7, up and to the left.
  if (dx == 0 || dy == 0 || MoreThanThreeTimes(dx, dy) || MoreThanThreeTimes(dy, dx)) {
    Face(std::llabs(dy) >= std::llabs(dx) ? v : h);
  } else if (eightDirGraphic) {
    Face(Combine(h, v));
  } else {
    Face(direction == 10 - h ? h : v);
  }
}

void Game_Character::TurnAwayFromPlayer() {
  int64_t dx = 0, dy = 0;
  TurnDifferences(*this, dx, dy);
  if (dx == 0 && dy == 0) return;
  const int32_t h = dx <= 0 ? 4 : 6, v = dy <= 0 ? 8 : 2;
  // Without the diagonal case the longer axis wins and a tie goes to the vertical one: with dx =
  // -2 and dy = 2 the player is up and to the right, and the character faces 2, down.
  const bool diagonal = MoveDirections() == 8 && NewerAwayMoves() && dx != 0 && dy != 0 &&
                        !MoreThanThreeTimes(dx, dy) && !MoreThanThreeTimes(dy, dx);
  if (!diagonal)
    Face(std::llabs(dy) >= std::llabs(dx) ? v : h);
  else if (eightDirGraphic)
    Face(Combine(h, v));
  else
    Face(direction == 10 - h ? h : v);
}

void Game_Character::FaceVector(int32_t dx, int32_t dy) {
  if (!eightDirGraphic || directionFix) return;
  static constexpr int16_t kFacing[9] = {8, 9, 6, 3, 2, 1, 4, 7, 8};
  // The angle runs clockwise from straight up, in tenths of a degree. Adding 225 before dividing
  // by 450 centres each facing on its sector: dx = 1, dy = 0 gives 900, then 1125 / 450 = 2, which
  // is direction 6. The last entry repeats 8 for angles just short of a full turn, and a zero
  // vector gives 8 too.
  const double a = std::atan2(static_cast<double>(dx), static_cast<double>(-int64_t{dy})) / 3.1415926535 * 1800.0;
  const int k = ((static_cast<int>(a + 3600.0)) % 3600 + 225) / 450;
  Face(kFacing[std::clamp(k, 0, 8)]);
}

void Game_Character::Jump(int32_t jx, int32_t jy) {
  int64_t dx = int64_t{jx} * stepSize, dy = int64_t{jy} * stepSize;
  // A jump round a looping map goes at most once round it.
  if (CurrentMap.LoopX) dx %= Columns();
  if (CurrentMap.LoopY) dy %= Rows();
  const int32_t tx = ClampToInt32(cellX + dx), ty = ClampToInt32(cellY + dy);
  if (dx != 0 || dy != 0) {
    if (!directionFix) {
      stopCounter = 0;
      // The longer axis sets the facing and a tie goes to the vertical one. This happens before
      // the landing test, so a blocked jump still turns the character.
      direction = static_cast<int16_t>(std::llabs(dx) > std::llabs(dy) ? (dx > 0 ? 6 : 4) : (dy > 0 ? 2 : 8));
    }
    // The landing cell is tested and the cells between are not, so a jump clears obstacles. A jump
    // on the spot skips the test.
    if (!IsPassable(tx, ty, 0)) return;
  }
  if (walkAnimation || stepAnimation) pattern = standingPattern;
  animTimer = 0.0;
  directionBeforeEvent = 0;
  cellX = tx;
  cellY = ty;
  const double distance = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  // Longer jumps and slower characters stay up longer: with dx = 3, dy = 4 and a moveSpeed of 4,
  // the distance is 5, half is (5 - 4 + 15) / 2 = 8 and the counter starts at 16. Doubling half
  // keeps the counter even, so jumpHalf is its exact middle.
  const int64_t half = (static_cast<int64_t>(std::min(distance, 1e9)) - moveSpeed + 15) / 2;
  jumpHalf = ClampToInt32(half);
  jumpCounter = ClampToInt32(2 * half);
  stopCounter = 0;
}

void Game_Character::PixelMoveAxis(int32_t delta, bool horizontal) {
  // h is one cell in pixels. Each pixel of offset counts as 4 in the precise position, so every
  // change to offset or cell below must change precise by the matching amount.
  const int32_t h = std::max(ChipSize / 2, 1);
  int32_t& offset = horizontal ? pixelOffsetX : pixelOffsetY;
  int32_t& cell = horizontal ? cellX : cellY;
  int32_t& precise = horizontal ? preciseX : preciseY;
  const int32_t forward = horizontal ? 6 : 2, backward = horizontal ? 4 : 8, side = horizontal ? 2 : 6;
  const int32_t across = horizontal ? pixelOffsetY : pixelOffsetX;
  const auto blocked = [&](int32_t dir, int32_t step) {
    const int32_t sx = horizontal ? ClampToInt32(int64_t{cellX} + step) : cellX;
    const int32_t sy = horizontal ? cellY : ClampToInt32(int64_t{cellY} + step);
    // An offset across the movement means the character also overlaps the next row or column, so
    // that neighbour must be free too.
    return !IsPassable(cellX, cellY, dir) || (across >= 1 && !IsPassable(sx, sy, side));
  };
  // Once the first pass has chosen its way, a remainder of the other sign
  // settles within the offset in the same loop.
  int64_t d = delta;
  if (d > 0) {
    for (;;) {
      // Any offset reaches into the next cell, so even a one-pixel move needs it free. If it is
      // not, the character is pulled back to the start of its present cell.
      if (blocked(forward, 1)) {
        precise = ClampToInt32(int64_t{precise} - int64_t{offset} * 4);
        offset = 0;
        return;
      }
      if (offset + d < h) {
        offset = ClampToInt32(offset + d);
        precise = ClampToInt32(precise + d * 4);
        return;
      }
      // The offset is kept while the cell advances. With h = 8, offset 3 and d = 10, the cell goes
      // up by one, d falls to 2 and the next pass ends at offset 5.
      cell = ClampToInt32(int64_t{cell} + 1);
      pixelCellChanged = 1;
      precise = ClampToInt32(int64_t{precise} + int64_t{h} * 4);
      if (d == h) return;
      d -= h;
    }
  }
  while (d != 0) {
    if (blocked(backward, -1)) {
      // Blocked on the way back, the character can still use up its offset: offset 3 and d = -5
      // move it by -3, to the start of the cell.
      const int64_t m = std::max<int64_t>(d, -int64_t{offset});
      offset = ClampToInt32(offset + m);
      precise = ClampToInt32(precise + m * 4);
      return;
    }
    if (d + offset >= 0) {
      offset = ClampToInt32(offset + d);
      precise = ClampToInt32(precise + d * 4);
      return;
    }
    // With h = 8, offset 3 and d = -5, the cell goes down by one and d becomes 3, so the next pass
    // ends at offset 6: five pixels back in all.
    cell = ClampToInt32(int64_t{cell} - 1);
    pixelCellChanged = 1;
    precise = ClampToInt32(int64_t{precise} - int64_t{h} * 4);
    d += h;
  }
}

void Game_Character::MoveByPixels(int32_t dx, int32_t dy) {
  // These totals take the movement asked for, blocked or not; pixelDeltaX and pixelDeltaY below
  // take what was really covered.
  pixelMoveX = ClampToInt32(int64_t{pixelMoveX} + dx);
  pixelMoveY = ClampToInt32(int64_t{pixelMoveY} + dy);
  if (dx != 0 || dy != 0) pixelMoveActive = 1;
  const int32_t savedStep = stepSize;
  // Passability must be tested one cell at a time here, whatever the character's usual step; the
  // old size is put back before the scroll follows.
  stepSize = 1;
  // Beyond a whole map the move goes round a looping map or stops at the edge
  // of any other: one map of pixels is as far as it can go.
  const int64_t tile = ChipSize;
  const int64_t spanX = int64_t{CurrentMap.GetWidth()} * tile, spanY = int64_t{CurrentMap.GetHeight()} * tile;
  const auto reduce = [](int64_t d, int64_t span, bool loop) {
    if (span < 1) return d;
    return loop ? d % span : std::clamp<int64_t>(d, -span, span);
  };
  const int32_t startX = preciseX, startY = preciseY;
  // The horizontal part goes first and the vertical part starts from its result, so the sideways
  // overlap is tested at the new column.
  PixelMoveAxis(static_cast<int32_t>(reduce(dx, spanX, CurrentMap.LoopX)), true);
  PixelMoveAxis(static_cast<int32_t>(reduce(dy, spanY, CurrentMap.LoopY)), false);
  // The precise position counts 4 to a pixel, so the distance is divided back into pixels.
  pixelDeltaX = ClampToInt32(int64_t{pixelDeltaX} + (int64_t{preciseX} - startX) / 4);
  pixelDeltaY = ClampToInt32(int64_t{pixelDeltaY} + (int64_t{preciseY} - startY) / 4);
  stepSize = savedStep;
  if (this == &Player) FollowPlayerScroll(startX, startY, preciseX - startX, preciseY - startY);
}
