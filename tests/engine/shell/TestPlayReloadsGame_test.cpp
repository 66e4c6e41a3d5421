// F11 in test play: the game's files are edited while it runs (the test
// compiles a second version of the game over the first) and the reload
// takes the new common events and map events, keeping the scroll position
// and what the running game holds in the changeable database.  And the
// screen reloads after a change of screen mode and a device reset: the same
// graphs live and the frame draws as before.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/GameIni.h"
#include "engine/data/CommonEvent.h"
#include "engine/data/Database.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/map/MapState.h"
#include "engine/presentation/Pictures.h"
#include "engine/presentation/TestPlayReloads.h"
#include "tests/fixtures/PlayedGame.h"
#include "tests/fixtures/PngFixtures.h"

namespace {

// Version `v` of the game: common event 0 starts by itself while v0 is
// `v - 1`, sets v0 to `v` and v1 to 10 x `v`; map event 0's command names
// `v` as its operand; the changeable database's one cell holds 100 x `v`.
std::string GameVersion(int v, bool withCommonEvent = true) {
  std::string text = PlayedGameBase({"MapData/A.mps"}, 0, 2, 3);
  text += "database changeable\ntype \"state\"\nfield \"value\" number\nentry \"a\" " + std::to_string(100 * v) + "\n";
  if (withCommonEvent)
    text += "common 0 \"start\"\ncondition 0x21 2000000 " + std::to_string(v - 1) + "\ncmd 0 121 2000000 " +
            std::to_string(v) + " 0 0\ncmd 0 121 2000001 " + std::to_string(10 * v) + " 0 0\ncmd 0 0\n";
  text += "map \"MapData/A.mps\" \"A\"\nsize 12 10 0\nfill 0 0\nevent 0 \"sign\" 5 3\npage -1 \"\"\n"
          "look 2 1 255 0 0\ncmd 0 121 2000002 " +
          std::to_string(v) + " 0 0\ncmd 0 0\n";
  return text;
}

int32_t Var(int32_t id) { return GetVariableById(Variables, id); }

class TestPlayReloadsGame : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(game_.Compile(GameVersion(1), GameFixtureOptions{}, &error)) << error;
    ASSERT_TRUE(game_.Start());
    TestPlay = 1;
    ASSERT_TRUE(game_.StepUntil(30, [] { return Var(2000001) == 10; }));
  }
  void TearDown() override {
    TestPlay = 0;
    game_.Stop();
  }
  PlayedGame game_;
};

TEST_F(TestPlayReloadsGame, F11TakesTheEditedEventsAndKeepsTheRunningGamesData) {
  int32_t* cell = GetDatabaseIntPtr(ChangeableDatabase, 0, 0, 0);
  ASSERT_NE(cell, nullptr);
  *cell = 555;
  CurrentMap.ScrollX = 12, CurrentMap.ScrollY = 20;
  std::string error;
  ASSERT_TRUE(game_.Compile(GameVersion(2), GameFixtureOptions{}, &error)) << error;
  ASSERT_TRUE(game_.Tap(SDL_SCANCODE_F11));
  ASSERT_TRUE(game_.StepUntil(30, [] { return Var(2000001) == 20; }));
  EXPECT_EQ(Var(2000000), 2);
  ASSERT_FALSE(CurrentMap.Events.empty());
  ASSERT_FALSE(CurrentMap.Events[0].commands.empty());
  EXPECT_EQ(CurrentMap.Events[0].commands[0].Arguments.at(2), 2);
  EXPECT_EQ(*GetDatabaseIntPtr(ChangeableDatabase, 0, 0, 0), 555);
  EXPECT_EQ(CurrentMap.ScrollX, 12);
  EXPECT_EQ(CurrentMap.ScrollY, 20);
  EXPECT_EQ(WindowModeFlag, 1);
}

TEST_F(TestPlayReloadsGame, AnEmptyCommonEventFileLeavesEventNumberZero) {
  std::string error;
  ASSERT_TRUE(game_.Compile(GameVersion(2, false), GameFixtureOptions{}, &error)) << error;
  ASSERT_TRUE(game_.Tap(SDL_SCANCODE_F11));
  ASSERT_TRUE(game_.Step(2));
  ASSERT_EQ(CommonEvents.size(), 1u);
  EXPECT_EQ(CommonEvents[0].Number, 0);
}

TEST_F(TestPlayReloadsGame, ShiftF11SwitchesTheScreenInsteadOfReloading) {
  std::string error;
  ASSERT_TRUE(game_.Compile(GameVersion(2), GameFixtureOptions{}, &error)) << error;
  WindowMaximizedFlag = 0;
  game_.Press(SDL_SCANCODE_LSHIFT);
  ASSERT_TRUE(game_.Tap(SDL_SCANCODE_F11));
  game_.Release(SDL_SCANCODE_LSHIFT);
  ASSERT_TRUE(game_.Step(5));
  EXPECT_EQ(WindowMaximizedFlag, 1);
  EXPECT_EQ(Var(2000001), 10);
  EXPECT_EQ(CurrentMap.Events.at(0).commands.at(0).Arguments.at(2), 1);
}

// Common event 0, once at the start, shows picture 1 (Pictures/Block.png)
// at (40, 60); the player's sheet is a graphic loaded from its file.
const char* const kShowPicture = R"(
common 0 "show"
condition 0x21 2000000 0
cmd 0 121 2000000 1 0 0
cmd 0 150 0 1 0 1 1 1 255 40 60 100 0 0 0x646464 "Pictures/Block.png"
cmd 0 0
map "MapData/A.mps" "A"
size 40 30 0
fill 0 0
)";

int LiveGraphs() { return ViRer::HandleTypeManagerTable[ViRer::GRAPH_HANDLE_TYPE].Num; }

TEST(ScreenReloads, AfterAModeChangeAndADeviceResetTheSameGraphsDrawTheSameFrame) {
  PlayedGame game;
  std::string error;
  ASSERT_TRUE(game.Compile(PlayedGameBase({"MapData/A.mps"}, 0, 2, 3) + kShowPicture, GameFixtureOptions{}, &error,
                           {{"Pictures/Block.png", SolidPng(32, 24, 250, 40, 20)}}))
      << error;
  ASSERT_TRUE(game.Start());
  ASSERT_TRUE(game.StepUntil(10, [] { return FindPicture(1) != nullptr; }));
  ASSERT_TRUE(game.Step(3));
  const ScreenImage before = game.ReadScreen();
  const int graphs = LiveGraphs();
  ASSERT_FALSE(before.Empty());

  ViRer::ChangeWindowMode(0);
  ViRer::ChangeWindowMode(1);
  ViRer::SetDrawTarget(-2);
  ReloadScreenResources();
  EXPECT_EQ(LiveGraphs(), graphs);
  ViRer::ResetGraphicsDevice();
  EXPECT_EQ(LiveGraphs(), graphs);
  ASSERT_TRUE(game.Step(3));
  const ScreenImage after = game.ReadScreen();
  EXPECT_EQ(after.Width, before.Width);
  EXPECT_EQ(after.Height, before.Height);
  EXPECT_TRUE(after.Rgb == before.Rgb);
  EXPECT_EQ(LiveGraphs(), graphs);
  game.Stop();
}

}  // namespace
