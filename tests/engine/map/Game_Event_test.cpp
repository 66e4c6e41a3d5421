/*
 * Builds map events from pages at tile (2, 2) of a small test world and checks which page is
 * active, how an event comes to start and how its commands reach an interpreter. Update or a
 * blocked step raises startFlag; TakeMapEventStart or the running main interpreter then takes the
 * event's commands. The variable store, the player, the main interpreter and the current map are
 * globals shared by all of this, and the fixture sets up those the tests rely on. Events live by
 * value in CurrentMap.Events, so references to them end when that list is cleared.
 */
#include "engine/map/Game_Event.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/base/Random.h"
#include "engine/data/GameSettings.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/map/MapEventNeighbours.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/base/EngineGlobals.h"
#include "tests/fixtures/MapTestWorld.h"

namespace {

// Id of the first variable in Sets[0]; adding n to it names Sets[0][n].
constexpr int32_t kVariable = 2000000;

EventPage Page(int16_t direction, uint8_t trigger, const char* graphic, bool withCommands) {
  EventPage page;
  page.Direction = static_cast<uint8_t>(direction);
  page.TriggerKind = trigger;
  page.GraphicName = graphic;
  page.ExtraBytes = {0, 0, 0};
  // Two default commands are enough for a page to count as having something to run; a page without
  // commands does not start.
  if (withCommands) page.Commands.resize(2);
  return page;
}

class EventTest : public testing::Test {
 protected:
  void SetUp() override {
    world_.reset();
    world_.emplace(20, 15);
    VariableStoreInit(Variables);
    Variables.Sets = {std::vector<int32_t>(10, 0)};
    // Cell (30, 30) is well away from the events at cell (4, 4), so no touch start happens until a
    // test moves the player.
    Player.cellX = Player.cellY = 30;
    // Drops any command list left from an earlier test; one test starts this interpreter with the
    // address of a local vector.
    MainInterpreter.commands = nullptr;
  }
  void TearDown() override {
    VariableStoreInit(Variables);
    world_.reset();
  }

  // An event at tile (2, 2) with the pages given.
  static Game_Event& Add(std::vector<EventPage> pages, int32_t id = 1) {
    MapEvent event;
    event.Id = id;
    event.X = event.Y = 2;
    event.Pages = std::move(pages);
    event.PageCount = static_cast<int32_t>(event.Pages.size());
    return CurrentMap.Events.emplace_back(0, event);
  }
  std::optional<MapTestWorld> world_;
};

TEST_F(EventTest, TheHighestHoldingPageIsActive) {
  EventPage second = Page(8, 0, "b.png", false);
  // The condition is variable == 0, which holds from the start, so the higher page wins over the
  // page without conditions.
  second.ConditionFlags[0] = 4;  // equal
  second.ConditionVariableIds[0] = kVariable;
  second.ConditionValues[0] = 0;
  Game_Event& event = Add({Page(2, 0, "a.png", false), second});
  EXPECT_EQ(event.cellX, 4);
  EXPECT_EQ(event.activePage, 1);
  EXPECT_EQ(event.graphicName, "b.png");
  EXPECT_EQ(event.direction, 8);
  event.direction = 4;  // turned by a command
  SetVariableById(Variables, kVariable, 1);
  event.Refresh();
  EXPECT_EQ(event.activePage, 0);
  EXPECT_EQ(event.direction, 2);  // the new page's own direction
  event.direction = 6;
  // The active page is now page 0 with direction 2. Giving page 1 the same direction makes the
  // next change one between equal page directions, which must not undo the turn to 6.
  event.mapEvent.Pages[1].Direction = 2;
  SetVariableById(Variables, kVariable, 0);
  event.Refresh();
  EXPECT_EQ(event.direction, 6);  // same page direction: the facing stays
}

TEST_F(EventTest, EraseWithNoFramesErasesAtTheNextUpdate) {
  Game_Event& event = Add({Page(2, 0, "a.png", true)});
  // Returns whether such an event exists. The event itself changes only at its next Update, even
  // with a fade of 0 frames.
  ASSERT_TRUE(EraseMapEvent(1, 0));
  EXPECT_FALSE(EraseMapEvent(7, 0));
  event.Update();
  EXPECT_EQ(event.erased, 1);
  EXPECT_EQ(event.activePage, -1);
  EXPECT_TRUE(event.graphicName.empty());
  event.Refresh();
  EXPECT_EQ(event.activePage, -1);  // no page until the event is rebuilt
}

TEST_F(EventTest, TouchStarts) {
  // Without a graphic the player starts it by standing on it.
  Game_Event& open = Add({Page(2, EVENT_TRIGGER_EVENT_TOUCH, "", true)}, 1);
  Player.cellX = 4;
  Player.cellY = 4;
  open.Update();
  EXPECT_EQ(open.startFlag, 1);
  // With a graphic, by bumping into the player.
  CurrentMap.Events.clear();
  Game_Event& solid = Add({Page(2, EVENT_TRIGGER_EVENT_TOUCH, "s.png", true)}, 2);
  solid.passThrough = 0;
  Player.cellX = 4;
  Player.cellY = 4;
  solid.Update();
  EXPECT_EQ(solid.startFlag, 0);
  // Two cells are one tile, so the player is now directly to the right. The step in direction 6 is
  // refused, and the refusal itself sets the start flag.
  Player.cellX = 6;
  EXPECT_FALSE(solid.StepInDirection(6, true));
  EXPECT_EQ(solid.startFlag, 1);
  // Kind 3 is the player's to start.
  CurrentMap.Events.clear();
  Game_Event& player = Add({Page(2, EVENT_TRIGGER_PLAYER_TOUCH, "", true)}, 3);
  Player.cellX = Player.cellY = 4;
  player.Update();
  EXPECT_EQ(player.startFlag, 0);
}

TEST_F(EventTest, AutomaticStartsTurnTowardThePlayerAndBack) {
  Add({Page(2, EVENT_TRIGGER_AUTO, "a.png", true)}, 5);
  Player.cellX = 10;
  Player.cellY = 4;
  std::vector<EventCommand> commands;
  // Returns the id of the event and fills the list with its page's commands. The player at cell
  // (10, 4) is to the right of (4, 4), so the event turns to 6 and remembers that it did.
  EXPECT_EQ(TakeMapEventStart(commands), 5);
  EXPECT_EQ(commands.size(), 2u);
  Game_Event& event = CurrentMap.Events[0];
  EXPECT_EQ(event.startFlag, 1);  // an automatic page asks again
  EXPECT_EQ(event.direction, 6);
  RestoreMapEventFacing(5);
  EXPECT_EQ(event.direction, 2);
  EXPECT_EQ(event.turnedForEvent, 0);
  // Page -1 means the commands of the active page, other numbers a page of the map data counted
  // from 0. A page past the end gives null, as does an unknown event id.
  EXPECT_EQ(MapEventPage(5, -1), &event.commands);
  EXPECT_EQ(MapEventPage(5, 0), &event.mapEvent.Pages[0].Commands);
  EXPECT_EQ(MapEventPage(5, 1), nullptr);
  EXPECT_EQ(MapEventCharacter(6), nullptr);
}

TEST_F(EventTest, TheReserveCommandStartsAMapEventWhosePageThenRuns) {
  std::vector<EventCommand> pageCommands(2);
  pageCommands[0].Arguments = {121, kVariable + 5, 1, 0, 1 << 8};  // v5 += 1
  pageCommands[1].Arguments = {0};
  // The variable counts how often the page ran, so runs shows both that a start happened and that
  // it happened once. Page -1 works like a valid number here; an erased event or a page without
  // commands gives 0.
  const struct {
    int32_t event, page;
    bool erased, commands;
    int32_t runs;
  } cases[] = {
      {3, 0, false, true, 1}, {3, -1, false, true, 1},  // a page below the count
      {3, 1, false, true, 0},                           // no second page
      {4, 0, false, true, 0},                           // no such event
      {3, 0, true, true, 0},  {3, 0, false, false, 0},
  };
  SystemRuntime.Scene = 1;
  for (const auto& row : cases) {
    CurrentMap.Events.clear();
    // The count has to begin at 0 for each case, because the store outlives the events.
    Variables.Sets[0][5] = 0;
    EventPage page = Page(2, 0, "a.png", false);
    if (row.commands) page.Commands = pageCommands;
    Game_Event& event = Add({page}, 3);
    if (row.erased) {
      // Sets the flag directly and lets Refresh take the page away, without waiting for an Update
      // as a normal erase does.
      event.erased = 1;
      event.Refresh();
    }
    std::vector<EventCommand> reserve(2);
    reserve[0].Arguments = {211, row.event, row.page};
    reserve[1].Arguments = {-1};
    EventInterpreterSetup(MainInterpreter, 1);
    EventInterpreterStart(MainInterpreter, -1, -1, &reserve);
    // The first list has to end before the reserved page can run, so a few frames are given. Those
    // left over also show that the page does not run again.
    for (int frame = 0; frame < 4; ++frame) {
      FrameStepCounter = 0;
      EventInterpreterRun(MainInterpreter);
    }
    EXPECT_EQ(Variables.Sets[0][5], row.runs) << "event " << row.event << " page " << row.page;
    EXPECT_EQ(event.startFlag, 0);
  }
  EventInterpreterSetup(MainInterpreter, 1);
  SystemRuntime.Scene = 0;
}

// The random source is seeded for each run: unseeded it starts from the
// clock, and a run whose few rolls all wait would move no step.
TEST_F(EventTest, RandomMovesWaitForTheirFrequency) {
  EventPage page = Page(2, 0, "a.png", false);
  page.Route.Options[0] = 2;  // random
  page.Route.Options[3] = 3;  // 3 x 3 x 20 = 180
  page.Route.Options[2] = 6;
  for (const int seed : {1, 4711, 20261229}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    CurrentMap.Events.clear();
    RandomNext(2, seed);
    Game_Event& event = Add({page});
    event.passThrough = 0;
    int moves = 0;
    // 720 frames hold 720 / 180 = 4 waits, which is the upper bound. A roll may also choose to
    // wait, so the lower bound is only 1.
    for (int frame = 0; frame < 720; ++frame) {
      const int32_t x = event.cellX, y = event.cellY;
      CurrentMap.UpdateScroll();
      // Compares cells and not precise positions, so a step that glides over many frames counts
      // once.
      if (event.cellX != x || event.cellY != y) ++moves;
    }
    EXPECT_GE(moves, 1);
    EXPECT_LE(moves, 4);
  }
}

TEST_F(EventTest, ASetUpDuringTheFrameKeepsTheOldEventsUntilTheNextFrame) {
  Add({Page(2, EVENT_TRIGGER_PARALLEL, "a.png", true)});
  ASSERT_EQ(CurrentMap.Events[0].parallelInterpreter.size(), 1u);
  // The interpreter belongs to its event. If a set-up destroyed the old events at once, it would
  // destroy the interpreter that is still running it. RetireEvents must therefore keep the same
  // object at the same address, which the comparison below checks.
  EventInterpreter* running = CurrentMap.Events[0].parallelInterpreter[0].get();
  CurrentMap.RetireEvents();  // as a set-up run by that interpreter does
  ASSERT_EQ(CurrentMap.RetiredEvents.size(), 1u);
  EXPECT_EQ(CurrentMap.RetiredEvents[0].parallelInterpreter[0].get(), running);
  // The next frame's update lets the retired events go. The pointer taken above no longer points
  // to anything after this line.
  CurrentMap.UpdateScroll();
  EXPECT_TRUE(CurrentMap.RetiredEvents.empty());
}

}  // namespace
