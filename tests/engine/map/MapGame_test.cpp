// Fixture games played through the frame loop: the player walks by the
// keyboard onto an event that transfers it to another map and saves there,
// and a fresh run loads the save back; a parallel map event that loads a
// save keeps running safely while the loaded map is set up under it.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/interpreter/VariableStore.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/ErrorReportHook.h"
#include "tests/fixtures/PlayedGame.h"

namespace {

namespace fs = std::filesystem;

// Map 0 has a door event at (5, 3) that the player, starting at (2, 3),
// meets by walking right; it transfers the player to (4, 5) of map 1 and
// saves to slot 1 there.  Common event 0 starts once by itself (while v0
// is 0) and loads slot 1, which a first run does not have yet.
const char* const kWalkAndSave = R"(
common 0 "load"
condition 0x21 2000000 0
cmd 0 121 2000000 1 0 0
cmd 0 220 1 1
cmd 0 0
map "MapData/A.mps" "A"
size 12 10 0
fill 0 0
event 0 "door" 5 3
page -1 ""
look 2 1 255 0 3
cmd 0 130 -1 4 5 1
cmd 0 220 0 1
cmd 0 0
map "MapData/B.mps" "B"
size 10 10 0
fill 0 0
)";

std::string WalkAndSaveGame() { return PlayedGameBase({"MapData/A.mps", "MapData/B.mps"}, 0, 2, 3) + kWalkAndSave; }

TEST(MapGame, WalksOntoATransferSavesAndAFreshRunLoadsBack) {
  PlayedGame game;
  std::string error;
  ASSERT_TRUE(game.Compile(WalkAndSaveGame(), GameFixtureOptions{}, &error)) << error;
  ASSERT_TRUE(game.Start());
  ASSERT_TRUE(game.Step(3));
  EXPECT_EQ(CurrentMap.MapNumber, 0);
  EXPECT_EQ(Player.cellX, 4);  // half tiles
  EXPECT_EQ(Player.cellY, 6);

  game.Press(SDL_SCANCODE_RIGHT);
  int walked = 0;
  ASSERT_TRUE(game.StepUntil(240, [&] {
    if (CurrentMap.MapNumber == 0) walked = std::max(walked, Player.cellX);
    return CurrentMap.MapNumber == 1;
  }));
  game.Release(SDL_SCANCODE_RIGHT);
  EXPECT_GE(walked, 8);  // it walked up to the door
  const fs::path save = game.Folder() / "Save" / "SaveData01.sav";
  ASSERT_TRUE(game.StepUntil(30, [&] { return fs::exists(save); }));
  ASSERT_TRUE(game.Step(5));
  EXPECT_EQ(CurrentMap.MapNumber, 1);
  EXPECT_EQ(Player.cellX, 8);
  EXPECT_EQ(Player.cellY, 10);
  EXPECT_EQ(Player.direction, 6);
  game.Stop();

  // A fresh run of the same game: the start event finds the save.
  ASSERT_TRUE(game.Start());
  ASSERT_TRUE(game.StepUntil(30, [] { return CurrentMap.MapNumber == 1; }));
  ASSERT_TRUE(game.Step(3));
  EXPECT_EQ(CurrentMap.MapNumber, 1);
  EXPECT_EQ(CurrentMap.GetWidth(), 10);
  EXPECT_EQ(Player.cellX, 8);
  EXPECT_EQ(Player.cellY, 10);
  EXPECT_EQ(Player.direction, 6);
  EXPECT_EQ(GetVariableById(Variables, 2000000), 1);
  // The loaded game goes on: the player walks again.
  game.Press(SDL_SCANCODE_LEFT);
  EXPECT_TRUE(game.StepUntil(60, [] { return Player.cellX < 8; }));
  game.Release(SDL_SCANCODE_LEFT);
  EXPECT_EQ(LastRuntimeError.Count, 0) << LastRuntimeError.Text1;
}

// The start event saves slot 1 once; the map's parallel event waits two
// frames and loads it, which sets its own map up anew while it runs; the
// line after the load never runs.
const char* const kParallelLoad = R"(
common 0 "save"
condition 0x21 2000000 0
cmd 0 121 2000000 1 0 0
cmd 0 220 0 1
cmd 0 0
map "MapData/A.mps" "A"
size 12 10 0
fill 0 0
event 0 "loader" 8 8
page -1 ""
look 2 1 255 0 2
cmd 0 180 2
cmd 0 220 1 1
cmd 0 121 2000003 1 0 0
cmd 0 0
)";

TEST(MapGame, AParallelEventThatLoadsASaveSurvivesTheLoadedMap) {
  PlayedGame game;
  std::string error;
  ASSERT_TRUE(game.Compile(PlayedGameBase({"MapData/A.mps"}, 0, 2, 3) + kParallelLoad, GameFixtureOptions{}, &error))
      << error;
  ASSERT_TRUE(game.Start());
  ASSERT_TRUE(game.StepUntil(10, [&] { return fs::exists(game.Folder() / "Save" / "SaveData01.sav"); }));
  const uint32_t generation = CurrentMap.EventGeneration;
  ASSERT_TRUE(game.Step(30));
  EXPECT_GE(CurrentMap.EventGeneration - generation, 5u);  // a load every few frames
  EXPECT_EQ(CurrentMap.MapNumber, 0);
  ASSERT_EQ(CurrentMap.Events.size(), 1u);
  EXPECT_EQ(CurrentMap.Events[0].triggerKind, 2);
  EXPECT_EQ(GetVariableById(Variables, 2000003), 0);
  EXPECT_EQ(Player.cellX, 4);
  EXPECT_EQ(Player.cellY, 6);
  EXPECT_EQ(LastRuntimeError.Count, 0) << LastRuntimeError.Text1;
}

}  // namespace
