#include "engine/map/MoveRouteRun.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameSettings.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/map/MapUnits.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/Random.h"
#include "tests/fixtures/MapTestWorld.h"

namespace {

MoveRoute Route(std::vector<MoveCommand> commands, uint8_t flags = 0) {
  MoveRoute route;
  route.Commands = std::move(commands);
  route.Options[5] = flags;
  return route;
}

MoveCommand Code(uint8_t code, std::vector<int32_t> args = {}) { return {code, std::move(args), ""}; }

class RouteTest : public testing::Test {
 protected:
  void SetUp() override {
    world_.reset();
    world_.emplace(20, 15);
    CurrentMap.TileFlags[33] = 0xF;
    Player.cellX = Player.cellY = 30;
    VariableStoreInit(Variables);
    ClearDataReports();
    EventRefreshRequest = 0;
  }
  void TearDown() override {
    EventRefreshRequest = 0;
    world_.reset();
  }

  static Game_Character At(int32_t x, int32_t y) { return MapTestWorld::At(x, y); }
  // An event without a page standing on cell (x, y), for its own routes.
  static Game_Event EventAt(int32_t x, int32_t y) {
    Game_Event event;
    static_cast<Game_Character&>(event) = MapTestWorld::At(x, y);
    return event;
  }
  std::optional<MapTestWorld> world_;
};

TEST_F(RouteTest, ATurnEndsTheCallAndTheStepStartsInTheNext) {
  Game_Event c = EventAt(10, 10);
  c.route = Route({Code(9), Code(29, {5}), Code(1)});
  ExecuteEventMoveRoute(c);
  EXPECT_EQ(c.direction, 4);
  EXPECT_EQ(c.cellX, 10);
  EXPECT_EQ(c.routeIndex, 1);
  ExecuteEventMoveRoute(c);
  EXPECT_EQ(c.moveSpeed, 5);
  EXPECT_EQ(c.cellX, 9);
  EXPECT_EQ(c.routeIndex, 3);
}

TEST_F(RouteTest, OptionsOnlyTakeEffectAndEndInOneCall) {
  Game_Character c = At(10, 10);
  c.stopCounter = 50;
  CommandSetMoveRoute(c, Route({Code(32), Code(35), Code(36)}));
  EXPECT_EQ(c.stepAnimation, 1);
  EXPECT_EQ(c.walkAnimation, 0);
  EXPECT_EQ(c.directionFix, 1);
  EXPECT_EQ(c.routeActive, 0);  // the forced route is over
  EXPECT_EQ(c.stopCounter, 0);
}

TEST_F(RouteTest, ABlockedStepWaitsUnlessItMaySkip) {
  CurrentMap.Data.Layers[0][4][5] = 1;  // a wall left of cell (10, 10)
  Game_Event c = EventAt(10, 10);
  c.route = Route({Code(1)}, 0x01);
  for (int i = 0; i < 3; ++i) ExecuteEventMoveRoute(c);
  EXPECT_EQ(c.routeIndex, 0);
  c.route = Route({Code(1), Code(8)}, 0x03);
  std::vector<int> indexes;
  for (int i = 0; i < 4; ++i) {
    ExecuteEventMoveRoute(c);
    indexes.push_back(c.routeIndex);
  }
  // Passed over, the turn, the end starting again, passed over again.
  EXPECT_EQ(indexes, (std::vector<int>{1, 2, 0, 1}));
}

TEST_F(RouteTest, AWaitOfThirtyAtDivisorTwoLastsFifteenFrames) {
  FrameDivisor = 2;
  Game_Character c = At(10, 10);
  CommandSetMoveRoute(c, Route({Code(47, {30}), Code(8)}));
  EXPECT_EQ(c.routeWait, 30);
  int frames = 0;
  while (c.routeActive && frames < 100) {
    c.Update();
    ++frames;
  }
  EXPECT_EQ(frames, 17);  // fifteen frames of waiting, the turn, the end
}

TEST_F(RouteTest, AForcedRouteResumesThePageRouteWhereItWas) {
  Game_Character c = At(10, 10);
  c.route = Route({Code(8), Code(9), Code(10), Code(11), Code(8)});
  c.routeIndex = 3;
  CommandSetMoveRoute(c, Route({Code(2)}));
  EXPECT_EQ(c.cellX, 11);
  for (int frame = 0; frame < 100 && c.routeActive; ++frame) c.Update();
  EXPECT_EQ(c.routeIndex, 3);
  EXPECT_EQ(c.route.Commands.size(), 5u);
  EXPECT_TRUE(c.savedRoute.Commands.empty());
}

TEST_F(RouteTest, SelfVariablesAreTheEventsOwnAndRefusedForThePlayer) {
  Variables.MapSelf.assign(1, std::vector<std::vector<int32_t>>(13, std::vector<int32_t>(10, 0)));
  Game_Event c = EventAt(10, 10);
  c.route = Route({Code(28, {1100005, 7})});
  ExecuteEventMoveRoute(c);
  EXPECT_EQ(GetVariableById(Variables, 1000125), 7);
  EXPECT_EQ(EventRefreshRequest, 1);  // asked, not done at once
  EXPECT_EQ(LastRuntimeError.Count, 0);
  Player.cellX = Player.cellY = 10;
  Player.preciseX = Player.TargetX();
  Player.preciseY = Player.TargetY();
  CommandSetMoveRoute(Player, Route({Code(28, {1100005, 9})}));
  EXPECT_EQ(LastRuntimeError.Count, 1);
  EXPECT_EQ(GetVariableById(Variables, 1000125), 7);
}

TEST_F(RouteTest, TheInstantRouteSwitchStopsForcedRoutesWaitingForMoves) {
  // Three steps left from column 10; a forced route is given and run once
  // more, an event's own route is run twice.
  const struct {
    int32_t instant;
    bool forced;
    int32_t column;
  } cases[] = {{0, true, 9}, {1, true, 7}, {0, false, 9}, {1, false, 9}};
  const MoveRoute steps = Route({Code(1), Code(1), Code(1)});
  for (const auto& row : cases) {
    ScreenState.SystemValues.Values[50] = row.instant;
    Game_Event c = EventAt(10, 10);
    if (row.forced) {
      CommandSetMoveRoute(c, steps);
      ExecuteForcedMoveRoute(c);
    } else {
      c.route = steps;
      ExecuteEventMoveRoute(c);
      ExecuteEventMoveRoute(c);
    }
    EXPECT_EQ(c.cellX, row.column) << "instant " << row.instant << " forced " << row.forced;
  }
  ScreenState.SystemValues.Values[50] = 0;
}

TEST_F(RouteTest, OpacityIsClamped) {
  Game_Event c = EventAt(10, 10);
  c.route = Route({Code(45, {300})});
  ExecuteEventMoveRoute(c);
  EXPECT_EQ(c.opacity, 255);
  c.route = Route({Code(45, {-5})});
  c.routeIndex = 0;
  ExecuteEventMoveRoute(c);
  EXPECT_EQ(c.opacity, 0);
}

// An event-touch event (with a graphic, so it starts by bumping into the
// player) whose step is blocked: the event steps of its own route make the
// touch test, the plain steps of a forced route and the plain moves do not.
TEST_F(RouteTest, ABlockedEventTouchEventStartsOnlyByTheEventSteps) {
  static constexpr int32_t kStepOf[8] = {2, 4, 6, 8, 1, 3, 7, 9};
  constexpr int32_t kSeed = 4711;
  RandomNext(2, kSeed);
  const int32_t randomDir = kStepOf[static_cast<uint32_t>(RandomNext(0, 0)) % 8];  // what the random step takes
  const auto ahead = [](int32_t dir) {
    return std::pair<int32_t, int32_t>{10 + DirectionDx(dir), 10 + DirectionDy(dir)};
  };
  struct Row {
    uint8_t code;
    std::vector<int32_t> args;
    int32_t eventX, facing;
    std::pair<int32_t, int32_t> player;
    bool eventForm;  // the event's own route takes the event step
  };
  std::vector<Row> rows;
  for (uint8_t code = 0; code <= 7; ++code) rows.push_back({code, {}, 10, 2, ahead(kStepOf[code]), true});
  rows.push_back({16, {}, 10, 2, ahead(randomDir), true});  // the random step
  rows.push_back({17, {}, 10, 2, {11, 10}, true});          // toward the player
  rows.push_back({18, {}, 38, 2, {37, 10}, false});         // away, into the map's edge
  rows.push_back({19, {}, 10, 6, {11, 10}, true});          // forward
  rows.push_back({20, {}, 10, 2, {10, 9}, false});          // backward
  rows.push_back({53, {CHARACTER_PLAYER}, 10, 2, {11, 10}, false});
  rows.push_back({54, {6, 5}, 10, 2, {11, 10}, false});  // toward tile (6, 5), cell (12, 10)
  MainInterpreter.commands = nullptr;
  for (const Row& row : rows)
    for (bool forced : {false, true}) {
      CurrentMap.Events.clear();
      MapEvent record;
      record.Id = 3;
      record.Pages.resize(1);
      EventPage& page = record.Pages[0];
      page.TriggerKind = EVENT_TRIGGER_EVENT_TOUCH;
      page.GraphicName = "s.png";
      page.Commands.resize(1);
      page.ExtraBytes = {0, 1, 0};  // one half cell wider each side, no height
      Game_Event& event = CurrentMap.Events.emplace_back(0, record);
      ClampCharacterIntoMap(event, row.eventX, 10, 1);
      event.direction = static_cast<int16_t>(row.facing);
      Player.cellX = row.player.first;
      Player.cellY = row.player.second;
      const MoveRoute route = Route({Code(row.code, row.args)});
      RandomNext(2, kSeed);
      if (forced) {
        CommandSetMoveRoute(event, route);
      } else {
        event.route = route;
        ExecuteEventMoveRoute(event);
      }
      const bool started = event.startFlag != 0;
      EXPECT_EQ(started, row.eventForm && !forced) << "code " << int{row.code} << (forced ? " forced" : " own");
      EXPECT_TRUE(event.cellX == row.eventX && event.cellY == 10) << "code " << int{row.code} << ": not blocked";
    }
}

// A character named by the route counts one cell further where it stands a
// quarter tile or more past its cell, the player too; the move toward the
// player goes to its bare cell.
TEST_F(RouteTest, TowardANamedCharacterCountsItsPixelOffsets) {
  const struct {
    int32_t fromX, fromY, offsetX, offsetY;
  } cases[] = {{10, 14, 8, 0}, {10, 14, 7, 0}, {14, 10, 0, 8}, {14, 10, 0, 7}, {14, 14, 8, 8}};
  Player.cellX = Player.cellY = 10;
  for (const auto& c : cases) {
    Player.pixelOffsetX = c.offsetX;
    Player.pixelOffsetY = c.offsetY;
    // The reference: the target cell, then one step of 8 directions toward it.
    const auto stepToward = [&](int32_t tx, int32_t ty) {
      const auto sign = [](int32_t d) { return d > 0 ? 1 : d < 0 ? -1 : 0; };
      return std::pair<int32_t, int32_t>{c.fromX + sign(tx - c.fromX), c.fromY + sign(ty - c.fromY)};
    };
    const int32_t quarter = ChipSize / 4;
    const auto named = stepToward(10 + (c.offsetX >= quarter), 10 + (c.offsetY >= quarter));
    const auto bare = stepToward(10, 10);
    Game_Character byRoute = At(c.fromX, c.fromY);
    CommandSetMoveRoute(byRoute, Route({Code(53, {CHARACTER_PLAYER})}));
    EXPECT_EQ((std::pair{byRoute.cellX, byRoute.cellY}), named) << c.offsetX << " " << c.offsetY;
    Game_Character towardPlayer = At(c.fromX, c.fromY);
    towardPlayer.MoveTowardPlayer();
    EXPECT_EQ((std::pair{towardPlayer.cellX, towardPlayer.cellY}), bare) << c.offsetX << " " << c.offsetY;
  }
}

}  // namespace
