// The system values a running game computes, read in a played fixture game:
// the message window shown (12), the player moving between cells (35), the
// drawn frames per second (32), software rendering (85), the main window
// active (111), and the call trace of the running event (string value 55)
// while a parallel common event waits two calls deep.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/base/EngineGlobals.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/map/MapState.h"
#include "engine/shell/GameScene.h"
#include "engine/shell/TestPlayOverlay.h"
#include "tests/fixtures/PlayedGame.h"

namespace {

// Once at the start: a message; when it has closed, v1 := 1, and common
// event 1 runs in parallel while v1 is 1: it calls 2, which calls 3, which
// waits.
const char* const kEvents = R"(
common 0 "talk"
condition 0x21 2000000 0
cmd 0 121 2000000 1 0 0
cmd 0 101 "Hello"
cmd 0 121 2000001 1 0 0
cmd 0 0
common 1 "first"
condition 0x23 2000001 1
cmd 0 210 500002 0
cmd 0 0
common 2 "second"
condition 0x00 2000000 0
cmd 0 121 2000002 2 0 0
cmd 0 210 500003 0
cmd 0 0
common 3 "third"
condition 0x00 2000000 0
cmd 0 180 100000
cmd 0 0
map "MapData/A.mps" "A"
size 40 30 0
fill 0 0
)";

struct Reading {
  const char* state;
  int k;
  int32_t expected;
};

void ExpectReadings(std::initializer_list<Reading> readings) {
  for (const Reading& r : readings) EXPECT_EQ(r.expected, GetSystemValue(r.k)) << r.state << ": value " << r.k;
}

bool StartGame(PlayedGame& game, bool software) {
  std::string error;
  if (!game.Compile(PlayedGameBase({"MapData/A.mps"}, 0, 4, 4) + kEvents, GameFixtureOptions{}, &error)) {
    ADD_FAILURE() << error;
    return false;
  }
  if (software) std::ofstream(game.Folder() / "Game.ini") << "SoftModeFlag=1\r\n";
  return game.Start();
}

TEST(SystemValuesGame, ValuesOfTheRunningGame) {
  PlayedGame game;
  ASSERT_TRUE(StartGame(game, false));
  MessageWindowRecord& message = game.Scene().MessageWindow;
  ASSERT_TRUE(game.StepUntil(120, [&] { return message.Active && message.CursorVisible; }));
  ExpectReadings({{"message shown", 12, 1}, {"message shown", 35, 0}, {"on Direct3D 11", 85, 0}});

  ViRer::g_WindowSystemState.MainWindowActive = 0;
  ExpectReadings({{"window inactive", 111, 0}});
  ViRer::g_WindowSystemState.MainWindowActive = 1;
  ExpectReadings({{"window active", 111, 1}});

  ASSERT_TRUE(game.Tap(SDL_SCANCODE_RETURN));
  ASSERT_TRUE(game.StepUntil(60, [] { return GetVariableById(Variables, 2000002) == 2; }));
  ASSERT_TRUE(game.Step(2));
  ExpectReadings({{"message closed", 12, 0}});
  // The frames of the last full second, as the overlay counted them.
  ASSERT_TRUE(game.Step(70));
  ASSERT_GT(TestPlayOverlay.DrawnFps, 0);
  ExpectReadings({{"a second drawn", 32, TestPlayOverlay.DrawnFps}});

  // Two calls deep: the trace runs down from the parallel event.
  ASSERT_EQ(CurrentMap.ParallelCommonEvents.size(), 1u);
  ASSERT_EQ(CurrentMap.ParallelCommonEvents[0].Running.size(), 1u);
  EventInterpreter* const saved = CurrentInterpreter;
  EventInterpreter* const first = CurrentMap.ParallelCommonEvents[0].Running[0].get();
  ASSERT_EQ(first->children.size(), 1u);
  ASSERT_EQ(first->children[0].children.size(), 1u);
  EventInterpreter& waiting = first->children[0].children[0];
  // Callers name the line of their call; the waiting event its own line.
  CurrentInterpreter = &waiting;
  EXPECT_EQ("Common1 line0 -> \r\nCommon2 line1 -> \r\nCommon3 line" + std::to_string(waiting.pc),
            GetStringSystemValue(55));
  CurrentInterpreter = saved;

  game.Press(SDL_SCANCODE_RIGHT);
  ASSERT_TRUE(game.StepUntil(30, [] { return GetSystemValue(35) == 1; }));
  game.Release(SDL_SCANCODE_RIGHT);
  ASSERT_TRUE(game.StepUntil(60, [] { return GetSystemValue(35) == 0; }));
  EXPECT_NE(Player.cellX, 4 * 2);  // it went on to another cell
  game.Stop();
}

TEST(SystemValuesGame, SoftwareRenderingIsNamed) {
  PlayedGame game;
  ASSERT_TRUE(StartGame(game, true));
  ASSERT_TRUE(game.Step(2));
  ExpectReadings({{"software mode", 85, 1}});
  game.Stop();
}

}  // namespace
