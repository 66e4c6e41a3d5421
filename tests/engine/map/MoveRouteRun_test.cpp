#include "engine/map/MoveRouteRun.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/data/ErrorReportHook.h"
#include "engine/data/GameSettings.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/presentation/PresentationServices.h"
#include "engine/shell/EngineGlobals.h"
#include "fixtures/MapTestWorld.h"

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
  std::optional<MapTestWorld> world_;
};

TEST_F(RouteTest, ATurnEndsTheCallAndTheStepStartsInTheNext) {
  Game_Character c = At(10, 10);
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
  Game_Character c = At(10, 10);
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
  Game_Character c = At(10, 10);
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
    Game_Character c = At(10, 10);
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
  Game_Character c = At(10, 10);
  c.route = Route({Code(45, {300})});
  ExecuteEventMoveRoute(c);
  EXPECT_EQ(c.opacity, 255);
  c.route = Route({Code(45, {-5})});
  c.routeIndex = 0;
  ExecuteEventMoveRoute(c);
  EXPECT_EQ(c.opacity, 0);
}

}  // namespace
