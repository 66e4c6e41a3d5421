/*
 * Runs the move routes of characters, one command after another, for routes forced on a character
 * and for an event's own route. Both entries share RunRoute, which prepares the arguments, lets
 * RunCommand act on the character and uses the returned Kind to decide whether to advance and
 * whether to go on in the same call. The position lives in the character (routeIndex, routeWait),
 * so each call resumes where the last one stopped. A forced route replaces the current one, which
 * CommandSetMoveRoute puts aside and EndRoute brings back.
 */
#include "engine/map/MoveRouteRun.h"

#include <algorithm>

#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/Database.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameSettings.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/map/Game_Event.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/map/MapUnits.h"
#include "engine/interpreter/ErrorLocation.h"
#include "engine/base/Random.h"
#include "engine/presentation/SoundManager.h"

namespace {

// Both bits are read from the route's Options[5].
constexpr uint8_t kRepeat = 0x01;
constexpr uint8_t kSkip = 0x02;
constexpr int32_t kOwnSelfFirst = 1100000, kOwnSelfEnd = 1200000;
constexpr int32_t kOwnInfoFirst = 9190000, kOwnInfoEnd = 9200000;
constexpr int32_t kCommonSelfFirst = 1600000, kCommonSelfEnd = 1700000;
constexpr int kGraphicListType = 8;
constexpr int16_t kVersionPatternFollows = 306;
constexpr int kInstantRouteSwitch = 50;  // system value: forced routes do not wait for moves

bool InstantRoutes() { return GetSystemValue(kInstantRouteSwitch) != 0; }

// Move ends the run and may keep the index on the same command, Turn advances and ends the run,
// Option advances and lets the next command follow at once.
enum class Kind { Move, Turn, Option };

bool InRange(int32_t v, int32_t low, int32_t end) { return v >= low && v < end; }

// The event's own self variable and information ids, by its number.
int32_t RemapOwn(const Game_Character& c, int32_t v) {
  // The last digit picks the slot: for character 7, 1100003 becomes 1000073, and 9190005 becomes
  // 9100075 below. The product is taken in 64 bits so that a large number clamps instead of
  // overflowing.
  if (InRange(v, kOwnSelfFirst, kOwnSelfEnd)) return ClampToInt32(1000000 + int64_t{c.characterId} * 10 + v % 10);
  if (InRange(v, kOwnInfoFirst, kOwnInfoEnd)) return ClampToInt32(9100000 + int64_t{c.characterId} * 10 + v % 10);
  return v;
}

void ReportRefused(const char16_t* key) { ReportRuntimeError(GetMessageTextUtf8(key), FormatErrorLocation(), ""); }

// The arguments as the command reads them.
std::vector<int32_t> PreparedArguments(const Game_Character& c, const MoveCommand& command, bool forced) {
  // Works on a copy, so the stored route keeps its general ids and can run again or for another
  // character.
  std::vector<int32_t> args = command.Arguments;
  const bool party = c.isPlayer || c.isPartyMember;
  for (int32_t& v : args) {
    if (InRange(v, kOwnSelfFirst, kOwnSelfEnd)) {
      if (forced && party) {
        ReportRefused(u"[動作指定]主人公あるいは仲間に対してはセルフ変数を利用できません。");
        // The command is not dropped after the report; it still runs, with 0 in place of the
        // refused argument.
        v = 0;
      } else {
        v = RemapOwn(c, v);
      }
    } else if (forced && InRange(v, kOwnInfoFirst, kOwnInfoEnd)) {
      v = RemapOwn(c, v);
    } else if (InRange(v, kCommonSelfFirst, kCommonSelfEnd)) {
      ReportRefused(u"[動作指定]ではコモンセルフ変数を利用できません。");
      v = 0;
    }
  }
  return args;
}

int32_t Argument(const std::vector<int32_t>& args, size_t i) { return i < args.size() ? args[i] : 0; }

// Numbers below 1000000 stand for themselves; from there on they are variable ids and are looked
// up. So 5 is 5, while 1100003 on character 7 reads variable 1000073.
int32_t ValueOf(const Game_Character& c, int32_t v) {
  const int32_t id = RemapOwn(c, v);
  return id < 1000000 ? id : GetVariableById(Variables, id);
}

// Facing a diagonal: with diagonal graphics the diagonal itself, otherwise
// its horizontal part when facing the other way, else its vertical part.
int32_t DiagonalFacing(const Game_Character& c, int32_t diagonal) {
  if (c.eightDirGraphic) return diagonal;
  const int32_t h = diagonal == 1 || diagonal == 7 ? 4 : 6, v = diagonal <= 3 ? 2 : 8;
  // Facing 6 and asked for 1 (down-left), h is 4, the opposite side, so the result is 4. Facing 8
  // instead, the result is 2.
  return c.direction == 10 - h ? h : v;
}

void Turn(Game_Character& c, int32_t dir) {
  // A fixed direction also leaves stopCounter alone, yet the command still counts as a turn and
  // ends the run.
  if (c.directionFix) return;
  c.direction = static_cast<int16_t>(dir);
  c.stopCounter = 0;
}

void SetStandingPattern(Game_Character& c, int16_t p) {
  c.standingPattern = p;
  // From this setting value on, the pattern shown now changes too; below it only the standing
  // pattern is set.
  if (CurrentGameSettings.Short(15) >= kVersionPatternFollows) c.pattern = p;
}

// The moves whose form depends on the executor: a forced route takes the
// plain ones, an event's own route the event's steps and its own random,
// toward-player and forward moves.  Every other move is the plain one in
// both.
struct RouteMoves {
  void (*step)(Game_Character& c, int32_t dir, bool turnFirst);
  void (*random)(Game_Character& c);
  void (*towardPlayer)(Game_Character& c);
};

constexpr RouteMoves kPlainMoves{
    [](Game_Character& c, int32_t dir, bool turnFirst) { c.StepInDirection(dir, turnFirst); },
    [](Game_Character& c) { c.MoveRandom(); },
    [](Game_Character& c) { c.MoveTowardPlayer(); },
};

// Only ever given a character that is an event (ExecuteEventMoveRoute).
Game_Event& AsEvent(Game_Character& c) { return static_cast<Game_Event&>(c); }

constexpr RouteMoves kEventMoves{
    [](Game_Character& c, int32_t dir, bool turnFirst) { AsEvent(c).StepInDirection(dir, turnFirst); },
    [](Game_Character& c) { AsEvent(c).MoveRandom(); },
    [](Game_Character& c) { AsEvent(c).MoveTowardPlayer(); },
};

// Runs one command; the kind says how the executor goes on.
Kind RunCommand(Game_Character& c, const MoveCommand& command, const std::vector<int32_t>& args,
                const RouteMoves& moves) {
  static constexpr int32_t kStepOf[8] = {2, 4, 6, 8, 1, 3, 7, 9};
  const int code = command.Code;
  // The step runs before the comma, then Move is returned. Code 4 steps in direction 1, down-left.
  if (code <= 7) return moves.step(c, kStepOf[code], true), Kind::Move;
  switch (code) {
    case 8: Turn(c, 2); return Kind::Turn;
    case 9: Turn(c, 4); return Kind::Turn;
    case 10: Turn(c, 6); return Kind::Turn;
    case 11: Turn(c, 8); return Kind::Turn;
    case 12: Turn(c, DiagonalFacing(c, 1)); return Kind::Turn;
    case 13: Turn(c, DiagonalFacing(c, 3)); return Kind::Turn;
    case 14: Turn(c, DiagonalFacing(c, 7)); return Kind::Turn;
    case 15: Turn(c, DiagonalFacing(c, 9)); return Kind::Turn;
    case 16: moves.random(c); return Kind::Move;
    case 17: moves.towardPlayer(c); return Kind::Move;
    case 18: c.MoveAwayFromPlayer(); return Kind::Move;
    case 19:
      // Without a usable facing no step is made, but the result is still Move, so RunRoute stays
      // on this command unless the route skips failed moves.
      if (c.direction >= 1 && c.direction <= 9 && c.direction != 5) moves.step(c, c.direction, false);
      return Kind::Move;
    case 20: c.StepBackward(); return Kind::Move;
    case 21: c.Jump(ValueOf(c, Argument(args, 0)), ValueOf(c, Argument(args, 1))); return Kind::Move;
    case 22: c.TurnRight(); return Kind::Turn;
    case 23: c.TurnLeft(); return Kind::Turn;
    // The cast to unsigned keeps the remainder from being negative.
    case 24: (static_cast<uint32_t>(RandomNext(0, 0)) % 2 == 0) ? c.TurnRight() : c.TurnLeft(); return Kind::Turn;
    case 25: {
      static constexpr int32_t kStraight[4] = {8, 6, 4, 2};
      static constexpr int32_t kDiagonal[4] = {1, 3, 7, 9};
      const int count = CurrentGameSettings.SettingBytes[2];
      // Any other count turns nothing but still ends the run. With 8, a draw of 5 picks diagonal
      // 3, which DiagonalFacing may reduce to a straight direction.
      if (count != 8 && count != 4) return Kind::Turn;
      const uint32_t r = static_cast<uint32_t>(RandomNext(0, 0)) % static_cast<uint32_t>(count);
      Turn(c, r < 4 ? kStraight[r] : DiagonalFacing(c, kDiagonal[r - 4]));
      return Kind::Turn;
    }
    case 26: c.TurnTowardPlayer(); return Kind::Turn;
    case 27: c.TurnAwayFromPlayer(); return Kind::Turn;
    case 28:
    case 55: {
      const int32_t id = RemapOwn(c, Argument(args, 0));
      // The second argument is read as a variable id whatever its size, unlike in ValueOf. Code 28
      // stores the amount and 55 adds it to the old value, clamped: 2147483647 plus 1 stays
      // 2147483647.
      const int64_t amount = GetVariableById(Variables, Argument(args, 1));
      const int64_t base = code == 55 ? GetVariableById(Variables, id) : 0;
      SetVariableById(Variables, id, ClampToInt32(base + amount));
      // The pages are chosen again at the next chance, not now: an event's
      // interpreter may be running.
      EventRefreshRequest = 1;
      return Kind::Option;
    }
    case 29: c.moveSpeed = static_cast<int16_t>(Argument(args, 0)); return Kind::Option;
    case 30: c.moveFrequency = static_cast<int16_t>(Argument(args, 0)); return Kind::Option;
    case 31: c.animSpeed = static_cast<int16_t>(Argument(args, 0)); return Kind::Option;
    case 32:
    // In this and the following pairs the even code switches the option on and the odd one off.
    case 33: c.stepAnimation = code == 32; return Kind::Option;
    case 34:
    case 35: c.walkAnimation = code == 34; return Kind::Option;
    case 36:
    case 37: c.directionFix = code == 36; return Kind::Option;
    case 38:
    case 39: c.passThrough = code == 38; return Kind::Option;
    case 40:
    case 41: c.drawAbove = code == 40; return Kind::Option;
    case 44:
      c.SetGraphicName(GetDatabaseString(SystemDatabase, kGraphicListType, ValueOf(c, Argument(args, 0)), 0));
      return Kind::Option;
    case 45: c.opacity = static_cast<int16_t>(std::clamp(ValueOf(c, Argument(args, 0)), 0, 255)); return Kind::Option;
    case 46: PlayGameSound(2, ValueOf(c, Argument(args, 0)), 0, 0, -1); return Kind::Option;
    // The wait takes hold on the next pass of RunRoute's loop, after the index has moved on, so
    // the route resumes behind this command. Zero or less does not pause.
    case 47: c.routeWait = ValueOf(c, Argument(args, 0)); return Kind::Option;
    case 48: c.stepSize = 1; return Kind::Option;
    case 49: c.stepSize = 2; return Kind::Option;
    case 50:
    case 51:
    case 52: SetStandingPattern(c, static_cast<int16_t>(code - 50)); return Kind::Option;
    case 53: c.MoveToward(true, ValueOf(c, Argument(args, 0)), 0); return Kind::Move;
    case 54: c.MoveToward(false, ValueOf(c, Argument(args, 0)), ValueOf(c, Argument(args, 1))); return Kind::Move;
    case 56:
    // Codes 50 to 52 gave patterns 0 to 2; these two give 3 and 4.
    case 57: SetStandingPattern(c, static_cast<int16_t>(code - 53)); return Kind::Option;
    case 58: c.altitude = ValueOf(c, Argument(args, 0)); return Kind::Option;
    // Unknown codes do nothing and the route goes on.
    default: return Kind::Option;
  }
}

void EndRoute(Game_Character& c) {
  // A repeating route only rewinds; RunRoute returns afterwards, so a route made of options alone
  // cannot loop forever within one call. A forced route that repeats never gives way to the saved
  // one here.
  if (c.route.Options[5] & kRepeat) {
    c.routeIndex = 0;
    return;
  }
  if (c.routeActive) {
    c.routeActive = 0;
    c.route = c.savedRoute;
    c.routeIndex = c.savedRouteIndex;
    // An empty saved list is the sign that nothing is put aside, which CommandSetMoveRoute tests
    // before it saves.
    c.savedRoute.Commands.clear();
  }
  c.stopCounter = 0;
}

void RunRoute(Game_Character& c, bool forced, const RouteMoves& moves) {
  // Instant mode lifts only this wait for a forced route; a Move or Turn still ends each call.
  const bool waitsForMoves = !(forced && InstantRoutes());
  if (waitsForMoves && (c.jumpCounter > 0 || c.UpdateMovingFlag())) return;
  for (;;) {
    const size_t count = c.route.Commands.size();
    if (c.routeIndex < 0 || static_cast<size_t>(c.routeIndex) > count || c.routeWait > 0) return;
    if (static_cast<size_t>(c.routeIndex) == count) return EndRoute(c);
    // The copy stays valid even if running the command changes the route.
    const MoveCommand command = c.route.Commands[static_cast<size_t>(c.routeIndex)];
    const uint8_t flags = c.route.Options[5];
    const Kind kind = RunCommand(c, command, PreparedArguments(c, command, forced), moves);
    if (kind == Kind::Move) {
      // A move that did not start is tried again on the next call, so a blocked character waits at
      // this command, unless the skip bit lets the route pass it.
      if ((flags & kSkip) || c.UpdateMovingFlag() || c.jumpCounter > 0) ++c.routeIndex;
      return;
    }
    ++c.routeIndex;
    if (kind == Kind::Turn) return;
  }
}

}  // namespace

void ExecuteForcedMoveRoute(Game_Character& character) { RunRoute(character, true, kPlainMoves); }
void ExecuteEventMoveRoute(Game_Event& event) { RunRoute(event, false, kEventMoves); }

void CommandSetMoveRoute(Game_Character& c, const MoveRoute& route) {
  // When a second forced route arrives during the first, the saved route is kept, so the character
  // returns to that one and not to the first forced route.
  if (c.savedRoute.Commands.empty()) {
    c.savedRoute = c.route;
    c.savedRouteIndex = c.routeIndex;
  }
  c.route = route;
  c.routeActive = 1;
  c.routeIndex = 0;
  c.directionBeforeEvent = 0;
  // A wait left from the old route would make RunRoute return before the first new command.
  c.routeWait = 0;
  ExecuteForcedMoveRoute(c);
  // The first call stops after a move or turn, so the second lets a route such as turn, then step,
  // do both at once.
  if (InstantRoutes()) ExecuteForcedMoveRoute(c);
}

// A null character is ignored.
void ForceMoveRoute(Game_Character* character, const MoveRoute& route) {
  if (character) CommandSetMoveRoute(*character, route);
}

bool CharacterRunsRoute(Game_Character* character) { return character && character->routeActive; }

// Asks for the mark that CommandSetMoveRoute sets, so an event following its own route does not
// count. A repeating forced route keeps the answer true, as EndRoute leaves its mark set.
bool AnyRouteRunning() {
  if (Player.routeActive) return true;
  for (const Game_Character& member : Player.party)
    if (member.routeActive) return true;
  for (const Game_Event& event : CurrentMap.Events)
    if (event.routeActive) return true;
  return false;
}
