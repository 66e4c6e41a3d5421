#include "engine/shell/GameScene.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/data/CommonEvent.h"
#include "engine/data/DataServices.h"
#include "engine/data/GameDataLoader.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/shell/EngineGlobals.h"
#include "engine/shell/GameFrameLoop.h"
#include "engine/shell/GameIni.h"
#include "fixtures/GameFixture.h"

namespace {

std::string Description() {
  std::string text =
      "game\nutf8 1\neditor 231\nscreen 640 480\nbyte 0 16\nbyte 7 3\nbyte 8 1\nbyte 9 1\n"
      "database system\n"
      "type \"maps\"\nfield \"file\" text\n"
      "type \"music\"\nfield \"file\" text\n";
  for (int i = 0; i < 25; ++i) text += "entry \"m" + std::to_string(i) + "\" \"\"\n";
  text += "type \"sound\"\nfield \"file\" text\n";
  text += "type \"effects\"\nfield \"file\" text\n";
  for (int i = 0; i < 3; ++i) text += "entry \"e" + std::to_string(i) + "\" \"\"\n";
  for (int t = 4; t < 7; ++t) text += "type \"t" + std::to_string(t) + "\"\nfield \"v\" number\n";
  text +=
      "type \"start\"\nfield \"map\" number\nfield \"x\" number\nfield \"y\" number\n"
      "entry \"here\" 1 3 4\n"
      "common 0 \"first\"\ncondition 0x01 0 0\ncmd 0 0\n"
      "common 1 \"second\"\ncondition 0x02 0 0\ncmd 0 0\n";
  return text;
}

class GameSceneTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("gamescene_test_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::string error;
    ASSERT_TRUE(CompileGameFixture(Description(), (dir_ / "Data").string() + "/", GameFixtureOptions{}, &error))
        << error;
    ExeFolder = dir_.string() + "/";
    DataFolder = "Data/";
    AbsoluteDataFolder = ExeFolder + DataFolder;
    StartupKeyText.clear();
    // Start-up loads the databases before the first pass.
    ASSERT_TRUE(LoadAllDatabases(0, AbsoluteDataFolder, StartupKeyText));
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    ExeFolder.clear();
    AbsoluteDataFolder.clear();
  }
  std::filesystem::path dir_;
  GameScene scene_;
};

TEST_F(GameSceneTest, NewGamePassRebuildsTheGameRecords) {
  FrameSkip = 1;
  SystemRuntime.Scene = 0;
  LoadedGraphicList = {7, 8};  // the graphs of the game before
  StartNewGame(scene_);
  EXPECT_TRUE(LoadedGraphicList.empty());
  EXPECT_EQ(SystemRuntime.Scene, 1);
  EXPECT_EQ(CurrentMap.MapNumber, -1);
  EXPECT_EQ(StartPosition.Map, 1);
  EXPECT_EQ(StartPosition.X, 6);
  EXPECT_EQ(StartPosition.Y, 8);
  // 25 music entries: the last ten (15 to 24) are reserved; no sound
  // entries: -11; three effects: -7.
  EXPECT_EQ(SoundManager.FirstReservedSlot[0], 15);
  EXPECT_EQ(SoundManager.FirstReservedSlot[1], -11);
  EXPECT_EQ(SoundManager.FirstReservedSlot[2], -7);
  EXPECT_EQ(CurrentFrameSkipMode, 1);
  EXPECT_EQ(ScreenState.DrawRate, 0.5f);
  EXPECT_EQ(Player.tallCollision, 1);
  EXPECT_EQ(Player.stepSize, 2);
  EXPECT_EQ(Player.standingPattern, 1);
  EXPECT_EQ(Player.animBasePattern, 1);
  EXPECT_EQ(CommonEventNameMap.at("second"), 1);
  EXPECT_EQ(CommonEventNameMap.at("first"), 0);
}

TEST_F(GameSceneTest, FrameSkipModeIsClamped) {
  const std::pair<int, float> cases[] = {{-3, 1.0f}, {0, 1.0f}, {2, 0.25f}, {7, 0.25f}};
  for (const auto& [mode, rate] : cases) {
    FrameSkip = mode;
    StartNewGame(scene_);
    EXPECT_EQ(ScreenState.DrawRate, rate) << mode;
  }
  FrameSkip = 0;
}

TEST(GameSceneRowUnitTest, RowUnitByChipSize) {
  const std::pair<int, int> cases[] = {{16, 2}, {32, 4}, {40, 5}, {48, 4}};
  for (const auto& [chip, unit] : cases) EXPECT_EQ(RowUnitOfChipSize(chip), unit) << chip;
}

// The bundled sample game starts on its village map, on the path south of
// the crossing, on a cell the player can stand on.
TEST(SampleGameStartTest, ANewGameStartsOnTheVillagePath) {
  std::ifstream in(std::filesystem::path(RUNTIME_SOURCE_DIR) / "sample/game.txt");
  std::stringstream text;
  text << in.rdbuf();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("gamescene_sample_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::string error;
  ASSERT_TRUE(CompileGameFixture(text.str(), (dir / "Data").string() + "/", GameFixtureOptions{}, &error)) << error;
  ExeFolder = dir.string() + "/";
  DataFolder = "Data/";
  AbsoluteDataFolder = ExeFolder + DataFolder;
  StartupKeyText.clear();
  ASSERT_TRUE(LoadAllDatabases(0, AbsoluteDataFolder, StartupKeyText));
  GameScene scene;
  SystemRuntime.Scene = 0;
  StartNewGame(scene);
  EXPECT_EQ(StartPosition.Map, 0);
  EXPECT_EQ(StartPosition.X, 18);
  EXPECT_EQ(StartPosition.Y, 20);
  CurrentMap.Setup(StartPosition.Map);
  EXPECT_EQ(SystemRuntime.Scene, 1);
  EXPECT_EQ(CurrentMap.Data.Info.Name, "はじまりの村");
  for (int32_t direction : {2, 4, 6, 8})
    EXPECT_TRUE(CurrentMap.IsMovePassable(StartPosition.X, StartPosition.Y, direction, Player.stepSize)) << direction;
  CurrentMap = MapState{};
  Player = Game_Player{};
  SystemRuntime.Scene = 0;
  std::filesystem::remove_all(dir);
  ExeFolder.clear();
  AbsoluteDataFolder.clear();
}

}  // namespace
