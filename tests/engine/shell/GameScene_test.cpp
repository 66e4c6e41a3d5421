#include "engine/shell/GameScene.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "engine/data/CommonEvent.h"
#include "engine/data/DataServices.h"
#include "engine/data/GameDataLoader.h"
#include "engine/map/MapCommands.h"
#include "engine/map/MapState.h"
#include "engine/presentation/TextCodes.h"
#include "engine/map/MapStateServices.h"
#include "engine/base/EngineGlobals.h"
#include "engine/shell/GameFrameLoop.h"
#include "engine/base/GameIni.h"
#include "engine/base/InputPoll.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/presentation/SoundManager.h"
#include "tools/GameFixture.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/ReportCapture.h"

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

// The bundled sample game, compiled into a scratch folder that is the game
// folder of the test, with its databases loaded as start-up loads them.
class SampleGameTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    std::ifstream in(std::filesystem::path(RUNTIME_SOURCE_DIR) / "sample/game.txt");
    std::stringstream text;
    text << in.rdbuf();
    dir_ = std::filesystem::temp_directory_path() / ("gamescene_sample_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::string error;
    ASSERT_TRUE(CompileGameFixture(text.str(), (dir_ / "Data").string() + "/", GameFixtureOptions{}, &error)) << error;
    // The game reads its data from the game folder, as a player starts it.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    ExeFolder = dir_.string() + "/";
    DataFolder = "Data/";
    AbsoluteDataFolder = ExeFolder + DataFolder;
    StartupKeyText.clear();
    ASSERT_TRUE(LoadAllDatabases(0, AbsoluteDataFolder, StartupKeyText));
    // What start-up takes from the basic settings: 16-pixel chips, 640 x 480.
    ChipSize = 16;
    ScreenWidth = 640;
    ScreenHeight = 480;
    DisplayScale = 1;
  }
  void TearDown() override {
    SoftModeFlag = 0;
    ChipSize = 32;
    if (!previous_.empty()) std::filesystem::current_path(previous_);
    CurrentMap = MapState{};
    Player = Game_Player{};
    SystemRuntime.Scene = 0;
    std::filesystem::remove_all(dir_);
    ExeFolder.clear();
    AbsoluteDataFolder.clear();
    GraphicsDeviceTest::TearDown();
  }
  // Frames of the scene; the decide key held for one of them.
  static void Frames(GameScene& scene, int n) {
    for (int i = 0; i < n; ++i) GameFrameUpdate(scene);
  }
  static void Decide(GameScene& scene) {
    InputState.GameButtonPressed[BUTTON_DECIDE] = 1;
    Frames(scene, 1);
    InputState.GameButtonPressed[BUTTON_DECIDE] = 0;
  }
  // A new game of the scene up to the greeting, closed with the decide key;
  // then the player, below the villager and facing up, talks to him.
  static void TalkToTheVillager(GameScene& scene) {
    GameSceneSetUp(scene);
    SystemRuntime.Scene = 0;
    StartNewGame(scene);
    Frames(scene, 122);
    Decide(scene);
    Frames(scene, 10);
    ClampCharacterIntoMap(Player, 10, 8, 0);
    Player.direction = 8;
    Decide(scene);
    Frames(scene, 120);
  }
  std::filesystem::path dir_, previous_;
};

// The bundled sample game starts on its village map, on the path south of
// the crossing, on a cell the player can stand on.
TEST_F(SampleGameTest, ANewGameStartsOnTheVillagePath) {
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
}

// Its system database names the window images, which the fixture compiler
// draws: the scene loads the wait cursor, the skin and the choice cursor
// with their frames, nothing is reported at start, and the villager's talk
// shows its message with the choices and answers the first.
TEST_F(SampleGameTest, TheWindowImagesLoadAndNothingIsReportedAtStart) {
  ReportInterpreterError = &RecordReport;
  ClearDataReports();
  GameScene scene;
  GameSceneSetUp(scene);
  SystemRuntime.Scene = 0;
  StartNewGame(scene);
  const MessageWindowRecord& message = scene.MessageWindow;
  EXPECT_EQ(message.CursorLoaded, 1);
  EXPECT_EQ(message.CursorFrames, WAIT_CURSOR_FRAMES);
  EXPECT_EQ(message.CursorWidth, 16);
  EXPECT_EQ(message.CursorHeight, 16 * WAIT_CURSOR_FRAMES);
  const ChoiceWindowRecord& choice = scene.ChoiceWindow;
  EXPECT_EQ(choice.SkinLoaded, 1);
  EXPECT_EQ(choice.SkinParts.size(), 10u);
  EXPECT_EQ(choice.SkinCellWidth, 16);
  EXPECT_EQ(choice.SkinCellHeight, 16);
  EXPECT_EQ(choice.CursorLoaded, 1);
  EXPECT_EQ(choice.CursorFrames, CHOICE_CURSOR_FRAMES);
  EXPECT_EQ(choice.CursorParts.size(), 1u + 9u * CHOICE_CURSOR_FRAMES);
  EXPECT_EQ(choice.CursorCellWidth, 8);
  EXPECT_EQ(choice.CursorCellHeight, 8);
  EXPECT_EQ(LastRuntimeError.Count, 0) << LastRuntimeError.Text1 << " " << LastRuntimeError.Text2;
  EXPECT_EQ(LastDataMessageBox.Count, 0) << LastDataMessageBox.Text1;

  // The player talks to the villager with the decide key: the greeting
  // types out, its two choices show in the skinned window, and deciding on
  // the first gives its reply.
  auto frames = [&](int n) { Frames(scene, n); };
  auto decide = [&] { Decide(scene); };
  frames(2);
  EXPECT_EQ(CurrentMap.MapNumber, 0);
  // The start greets first; the decide key closes the greeting.
  frames(120);
  EXPECT_EQ(message.Active, 1);
  EXPECT_NE(SystemRuntime.MessageText.find("ようこそ"), std::string::npos) << SystemRuntime.MessageText;
  decide();
  frames(10);
  EXPECT_EQ(message.Active, 0);
  ClampCharacterIntoMap(Player, 10, 8, 0);  // below the villager, facing up
  Player.direction = 8;
  decide();
  frames(120);
  EXPECT_EQ(message.Active, 1);
  EXPECT_NE(SystemRuntime.MessageText.find("はじまりの村"), std::string::npos);
  EXPECT_EQ(choice.Active, 1);
  EXPECT_EQ(choice.SkinAlpha, 255);
  decide();
  frames(30);
  EXPECT_NE(SystemRuntime.MessageText.find("村長の家"), std::string::npos) << SystemRuntime.MessageText;
  EXPECT_EQ(LastRuntimeError.Count, 0) << LastRuntimeError.Text1 << " " << LastRuntimeError.Text2;
  EXPECT_EQ(LastDataMessageBox.Count, 0) << LastDataMessageBox.Text1;
  GameSceneDestroy(scene);
}

// The frame of the villager's message with its choices, drawn by the
// software renderer and by Direct3D 11: map, windows, cursors and text show
// alike.  The text is the anti-aliased 8 x 8 type: the cross-back-end
// suite's tolerance for it, from the two caches' alpha steps.
TEST_F(SampleGameTest, InSoftwareModeTheVillagersTalkShowsAsOnDirect3D11) {
  auto play = [&](bool software) {
    if (software) {
      ViRer::TerminateGraphicsSystem();
      ViRer::AllowDirect3D11(0);
      ViRer::SetHardwareRenderingWanted(0);
      EXPECT_EQ(0, ViRer::InitializeGraphicsSystem());
      EXPECT_EQ(0, ViRer::g_GraphicsSystem.HardwareActive);
      SoftModeFlag = 1;  // as "Game.ini" asks for it
    }
    ViRer::SetDrawTarget(ViRer::DRAW_TARGET_BACK);
    CurrentMap = MapState{};
    Player = Game_Player{};
    GameScene scene;
    TalkToTheVillager(scene);
    EXPECT_EQ(scene.ChoiceWindow.Active, 1);
    scene.Pacing.DrawDecision = 1;
    GameFrameUpdate(scene);
    std::vector<int> picture;
    const RECT whole{0, 0, 640, 480};
    ViRer::BASEIMAGE locked{};
    if (ViRer::LockDrawTargetToBaseImage(&whole, &locked, -1, 0, 0, 0, 0) == 0) {
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
          int r = 0, g = 0, b = 0, a = 0;
          ViRer::GetBaseImagePixel(&locked, x, y, &r, &g, &b, &a);
          picture.push_back(r << 16 | g << 8 | b);
        }
      ViRer::UnlockDrawTargetBaseImage();
    }
    GameSceneDestroy(scene);
    return picture;
  };
  const std::vector<int> hard = play(false), soft = play(true);
  ASSERT_EQ(hard.size(), 640u * 480u);
  ASSERT_EQ(soft.size(), hard.size());
  constexpr int kAlphaTolerance = 24 + 1;
  int bad = 0, worst = 0, first = -1;
  for (size_t i = 0; i < hard.size(); ++i) {
    int distance = 0;
    for (int shift : {0, 8, 16})
      distance = std::max(distance, std::abs((hard[i] >> shift & 255) - (soft[i] >> shift & 255)));
    if (distance > kAlphaTolerance && bad++ == 0) first = int(i);
    worst = std::max(worst, distance);
  }
  EXPECT_EQ(bad, 0) << "by up to " << worst << ", first at " << first % 640 << "," << first / 640;
  ViRer::SetHardwareRenderingWanted(1);
  ViRer::AllowDirect3D11(1);
}

}  // namespace
