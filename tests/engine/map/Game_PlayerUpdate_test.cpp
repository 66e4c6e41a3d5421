/*
 * Drives the player's per-frame update on a small test map and checks steps, scrolling, followers,
 * event starts and withheld buttons. The tests write state straight into globals such as Player,
 * CurrentMap and InputState, run a counted number of updates and read the globals back. Positions
 * count half cells and precise positions quarter pixels, so at the speed set here one step takes
 * eight updates. The cell changes in the first of them, and the precise position catches up over
 * the rest.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/data/GameSettings.h"
#include "engine/interpreter/CommandText.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/map/Game_Event.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/InputPoll.h"
#include "tests/fixtures/MapTestWorld.h"

namespace {

enum { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };

class PlayerTest : public testing::Test {
 protected:
  // Tests that loop over a table call this again for each row, so it has to rebuild the world and
  // reset the keys without a TearDown in between.
  void SetUp() override {
    world_.reset();
    world_.emplace(40, 30);
    CurrentGameSettings.Shorts.assign(16, 8);  // 8 quarter pixels a frame
    ScreenState.SystemValues.Values[37] = 2;
    ScreenState.SystemValues.Values[129] = ScreenState.SystemValues.Values[130] = 100;
    VariableStoreInit(Variables);
    MainInterpreter.commands = nullptr;
    // Tile value 1 has its flags at index 32 + 1 = 33, so a 1 written into a layer becomes a
    // counter.
    CurrentMap.TileFlags[33] = 0x80;  // a counter
    Place(20, 20);
    InputState = InputStateRecord{};
  }
  void TearDown() override {
    // These values live in a global that outlives world_, so they are zeroed here to keep them out
    // of later tests.
    ScreenState.SystemValues.Values[37] = ScreenState.SystemValues.Values[129] = ScreenState.SystemValues.Values[130] =
        0;
    SystemRuntime.MessageText.clear();
    InputState = InputStateRecord{};
    world_.reset();
  }

  static void Place(int32_t x, int32_t y) {
    Player.cellX = x;
    Player.cellY = y;
    // A precise position equal to the target means that no step is under way, so the next update
    // can start one at once.
    Player.preciseX = Player.TargetX();
    Player.preciseY = Player.TargetY();
  }
  // Keys stay held until the next call, which replaces the whole set; an empty list lets go of all
  // four.
  static void Press(std::initializer_list<int> directions) {
    for (uint8_t& d : InputState.Direction) d = 0;
    for (int d : directions) InputState.Direction[d] = 1;
  }
  // Frames until the player stands again.
  static void Frames(int n) {
    // Runs exactly n updates whether or not a step ends; 64 quarter pixels at 8 a frame need n =
    // 8.
    for (int i = 0; i < n; ++i) UpdatePlayerMovement(Player, 1, 1);
  }
  // The reference points into CurrentMap.Events, so it goes stale when a later call makes the
  // vector reallocate.
  static Game_Event& AddEvent(int32_t x, int32_t y, uint8_t trigger, const char* graphic) {
    MapEvent event;
    event.Id = static_cast<int32_t>(CurrentMap.Events.size());
    EventPage page;
    page.TriggerKind = trigger;
    page.GraphicName = graphic;
    page.ExtraBytes = {0, 0, 0};
    page.Commands.resize(1);
    event.Pages = {page};
    Game_Event& added = CurrentMap.Events.emplace_back(0, event);
    added.cellX = x;
    added.cellY = y;
    return added;
  }
  std::optional<MapTestWorld> world_;
};

TEST_F(PlayerTest, KeysStepAndTheScrollFollows) {
  Press({kDown, kRight});
  UpdatePlayerMovement(Player, 1, 1);
  EXPECT_EQ(Player.cellX, 21);
  EXPECT_EQ(Player.cellY, 21);
  EXPECT_EQ(Player.direction, 2);  // no diagonal graphics: the vertical part
  const int32_t scroll = CurrentMap.ScrollY;
  Frames(7);
  EXPECT_EQ(Player.preciseY, Player.TargetY());
  EXPECT_GT(CurrentMap.ScrollY, scroll);  // below the middle: the map follows
  Press({});
  Frames(1);
  EXPECT_EQ(Player.cellY, 21);
}

TEST_F(PlayerTest, NothingMovesThePlayerWhileAMessageOrAnEventRuns) {
  Press({kLeft});
  SystemRuntime.MessageText = "shown";
  Frames(1);
  EXPECT_EQ(Player.cellX, 20);
  SystemRuntime.MessageText.clear();
  std::vector<EventCommand> running(1);
  MainInterpreter.commands = &running;
  Frames(1);
  EXPECT_EQ(Player.cellX, 20);
  // Cleared before the local list goes out of scope, since the interpreter holds only a pointer to
  // it.
  MainInterpreter.commands = nullptr;
  Frames(1);
  EXPECT_EQ(Player.cellX, 19);
}

TEST_F(PlayerTest, MembersFollowOnTheTrailOrMirror) {
  for (Game_Character& member : Player.party) member.SetGraphicName("m.png");
  Player.SyncPartyPosition();
  EXPECT_EQ(Player.stepHistory.size(), 100u);
  Press({kRight});
  Frames(1);
  EXPECT_EQ(Player.party[0].cellX, 20);  // two steps of spacing: it waits
  // 1 + 7 frames end the first step and two more runs of 8 make it three, from 20 to 23; the
  // member stays two steps behind, at 21.
  Frames(7);
  Frames(8);
  Frames(8);
  EXPECT_EQ(Player.cellX, 23);
  EXPECT_EQ(Player.party[0].cellX, 21);  // the step recorded two steps before
  EXPECT_EQ(Player.stepHistory.size(), 100u);
  Player.partyMirror = 1;
  Press({kDown});
  Frames(1);
  for (const Game_Character& member : Player.party) EXPECT_EQ(member.direction, 2);
  EXPECT_EQ(Player.party[4].cellY, 21);
}

TEST_F(PlayerTest, TriggerKindsAndTheCounter) {
  struct Case {
    const char* name;
    uint8_t trigger;
    int32_t dx, dy;
    bool confirm;
    bool started;
  } cases[] = {
      {"kind 4 one half cell beside", 4, 1, 0, false, true},
      {"kind 3 one half cell beside", 3, 1, 0, false, false},
      {"kind 3 under the player", 3, 0, 0, false, true},
      {"kind 0 under the player, confirmed", 0, 0, 0, true, true},
      {"kind 0 under the player, no key", 0, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SetUp();
    Game_Event& event = AddEvent(20 + c.dx, 20 + c.dy, c.trigger, "");
    InputState.GameButtonPressed[0] = c.confirm;
    // The player was placed here and did not walk, so the flag is raised by hand to count as
    // having just entered the cell.
    Player.cellChangedFlag = 1;
    Frames(1);
    EXPECT_EQ(event.startFlag, c.started ? 1 : 0) << c.name;
  }
  // Facing a counter, the event two half cells beyond starts.
  SetUp();
  CurrentMap.Data.Layers[0][10][9] = 1;  // counter tile at cells 20..21, 18..19
  Game_Event& clerk = AddEvent(20, 17, 0, "clerk.png");
  clerk.passThrough = 0;
  // Direction 8 is up: from y 20 the counter fills 19 and 18, and the clerk stands behind it at
  // 17.
  Player.direction = 8;
  InputState.GameButtonPressed[0] = 1;
  Frames(1);
  EXPECT_EQ(clerk.startFlag, 1);
}

TEST_F(PlayerTest, AWithheldPermissionStopsOnlyItsOwnAction) {
  // The input-control command withholds buttons from the player's own use
  // (bit 8); a confirm event lies under the player; keys held for one frame.
  constexpr int32_t kDecide = 1, kCancel = 2, kSub = 4, kDownBit = 0x10, kLeftBit = 0x20, kRightBit = 0x40,
                    kUpBit = 0x80;
  struct Case {
    const char* name;
    int32_t withheld;  // button bits of the command
    std::vector<int> keys;
    int directions;  // basic-settings move directions
    bool confirm;
    int32_t dx, dy;
    bool started;
  } cases[] = {
      {"all allowed, down-right", 0, {kDown, kRight}, 8, false, 1, 1, false},
      {"down withheld, down-right", kDownBit, {kDown, kRight}, 8, false, 1, 0, false},
      {"right withheld, down-right", kRightBit, {kDown, kRight}, 8, false, 0, 1, false},
      {"both withheld, down-right", kDownBit | kRightBit, {kDown, kRight}, 8, false, 0, 0, false},
      {"up withheld, up", kUpBit, {kUp}, 8, false, 0, 0, false},
      {"up withheld, left", kUpBit, {kLeft}, 8, false, -1, 0, false},
      {"left withheld, left", kLeftBit, {kLeft}, 4, false, 0, 0, false},
      {"down withheld, four ways, down-right", kDownBit, {kDown, kRight}, 4, false, 0, 0, false},
      {"all allowed, confirm", 0, {}, 8, true, 0, 0, true},
      {"decide withheld, confirm", kDecide, {}, 8, true, 0, 0, false},
      {"decide withheld, right", kDecide, {kRight}, 8, false, 1, 0, false},
      {"cancel and sub withheld, confirm", kCancel | kSub, {}, 8, true, 0, 0, true},
  };
  for (const Case& c : cases) {
    SetUp();
    // With eight ways a withheld direction drops out and the other held key still moves the
    // player. With four ways down wins over right first, so withholding down leaves no step at
    // all.
    CurrentGameSettings.SettingBytes[2] = static_cast<uint8_t>(c.directions);
    Game_Event& event = AddEvent(20, 20, 0, "");
    EventCommand control;
    control.Arguments = {126, c.withheld | 0x100};
    EventInterpreter interp;
    interp.currentCommand = &control;
    CommandInputControl(interp);
    // The keys are written after the command has run and without the input poll, so a row passes
    // only if the player's update itself honours the withheld bits.
    for (int d : c.keys) InputState.Direction[d] = 1;
    InputState.GameButtonPressed[0] = c.confirm;
    Frames(1);
    EXPECT_EQ(Player.cellX - 20, c.dx) << c.name;
    EXPECT_EQ(Player.cellY - 20, c.dy) << c.name;
    EXPECT_EQ(event.startFlag, c.started ? 1 : 0) << c.name;
    // The input poll still reads the withheld directions.
    if (c.withheld & 0xF0) {
      EXPECT_EQ(InputState.KindEnabled[KIND_DIRECTION], 1) << c.name;
    }
  }
}

}  // namespace
