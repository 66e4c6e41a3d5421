// The debug text window in a played test play, on each graphics back end:
// opened at start by the command line it leaves the picture as it is, the
// keyboard stays with the game (an arrow key walks the player, F3 closes the
// window), and its save button writes the window's text, shows the notice,
// which a key answers, and the game goes on.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/EngineGlobals.h"
#include "engine/base/LibraryCalls.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/interpreter/InterpreterServices.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/shell/DebugWindow.h"
#include "platform/shell32/Shell32.h"
#include "platform/user/User.h"
#include "tests/fixtures/PlayedGame.h"

namespace {

struct BackEnd {
  const char* name;
  const char* gameIni;
};

const std::vector<BackEnd> kBackEnds = {
    {"Direct3D 11", ""},
    {"Direct3D 9", "Old_DirectX_Use=1\r\n"},
    {"software", "SoftModeFlag=1\r\n"},
};

constexpr int kSaveButton = 1005;

bool StartField(PlayedGame& game, const BackEnd& backEnd, const std::string& commandLine) {
  std::string error;
  if (!game.Compile(PlayedOneMapGame(), GameFixtureOptions{}, &error)) {
    ADD_FAILURE() << error;
    return false;
  }
  std::ofstream(game.Folder() / "Game.ini") << backEnd.gameIni;
  return game.Start(commandLine);
}

// The first frame drawn with the map set up.
ScreenImage FirstMapFrame(const BackEnd& backEnd, const std::string& commandLine) {
  PlayedGame game;
  ScreenImage screen;
  if (StartField(game, backEnd, commandLine) && game.StepUntil(30, [] { return CurrentMap.MapNumber == 0; }))
    screen = game.ReadScreen();
  game.Stop();
  return screen;
}

class DebugWindowGame : public ::testing::TestWithParam<BackEnd> {
 protected:
  void TearDown() override {
    game_.Stop();
    TestPlay = 0;
    DebugWindowShown = 0;
    SystemRuntime.Scene = 1;
  }
  PlayedGame game_;
};

TEST_P(DebugWindowGame, OpenedAtStartTheFirstMapFrameIsTheOneWithoutIt) {
  const ScreenImage without = FirstMapFrame(GetParam(), "Test_Of_Main");
  const ScreenImage with = FirstMapFrame(GetParam(), "Test_Of_Main Use_Debug_Window");
  ASSERT_FALSE(without.Empty());
  ASSERT_FALSE(with.Empty());
  EXPECT_EQ(with.Width, without.Width);
  EXPECT_EQ(with.Height, without.Height);
  size_t differing = 0;
  for (size_t i = 0; i < with.Rgb.size() && i < without.Rgb.size(); ++i) differing += with.Rgb[i] != without.Rgb[i];
  EXPECT_EQ(differing, 0u) << "bytes that differ of " << with.Rgb.size();
}

TEST_P(DebugWindowGame, WithTheWindowOpenTheArrowKeysWalkAndF3ClosesIt) {
  ASSERT_TRUE(StartField(game_, GetParam(), "Test_Of_Main Use_Debug_Window"));
  ASSERT_TRUE(game_.StepUntil(30, [] { return CurrentMap.MapNumber == 0; }));
  ASSERT_EQ(DebugWindowShown, 1);
  const HWND dialog = DebugWindowHandle();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetActiveWindow(), ViRer::GetLibraryMainWindow());
  const int startX = Player.cellX;
  game_.Press(SDL_SCANCODE_RIGHT);
  EXPECT_TRUE(game_.StepUntil(60, [&] { return Player.cellX >= startX + 2; }));
  game_.Release(SDL_SCANCODE_RIGHT);
  ASSERT_TRUE(game_.Step(2));
  ASSERT_TRUE(game_.Tap(SDL_SCANCODE_F3));
  EXPECT_EQ(DebugWindowShown, 0);
  EXPECT_FALSE(IsWindow(dialog));
  // F3 opens it again, and the keyboard is still the game's.
  ASSERT_TRUE(game_.Tap(SDL_SCANCODE_F3));
  EXPECT_EQ(DebugWindowShown, 1);
  EXPECT_EQ(GetActiveWindow(), ViRer::GetLibraryMainWindow());
}

// The notice's wait: a few passes in, the decide key goes down, and up
// again once the notice ended.
int g_NoticeWaits = 0;
int PressDecideDuringTheNotice(int milliSeconds) {
  int count = 0;
  Uint8* keys = const_cast<Uint8*>(SDL_GetKeyboardState(&count));
  if (++g_NoticeWaits == 3 && SDL_SCANCODE_Z < count) keys[SDL_SCANCODE_Z] = 1;
  return ViRer::WaitMilliSeconds(milliSeconds > 0 ? 1 : 0);
}

std::vector<std::string> g_Opened;
bool RecordOpened(const ShellExecuteCall& call) {
  g_Opened.push_back(call.File);
  return true;
}

TEST_P(DebugWindowGame, TheSaveButtonWritesTheTextAndAKeyAnswersTheNotice) {
  ASSERT_TRUE(StartField(game_, GetParam(), "Test_Of_Main Use_Debug_Window"));
  ASSERT_TRUE(game_.StepUntil(30, [] { return CurrentMap.MapNumber == 0; }));
  ASSERT_EQ(DebugWindowShown, 1);
  DebugText += "first line\r\nsecond line\r\n";
  DebugTextChanged = 1;
  ASSERT_TRUE(game_.Step(1));

  g_NoticeWaits = 0;
  g_Opened.clear();
  Shell32_SetExecuteRecorder(RecordOpened);
  LibraryCalls.WaitMilliSeconds = &PressDecideDuringTheNotice;
  const HWND dialog = DebugWindowHandle();
  ASSERT_NE(dialog, nullptr);
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kSaveButton, BN_CLICKED), 0);
  const bool stepped = game_.Step(1);
  Shell32_SetExecuteRecorder(nullptr);
  game_.Release(SDL_SCANCODE_Z);
  ASSERT_TRUE(stepped);
  EXPECT_GE(g_NoticeWaits, 3);

  std::ifstream saved(game_.Folder() / "DebugLog.txt", std::ios::binary);
  std::stringstream text;
  text << saved.rdbuf();
  EXPECT_EQ(text.str(), "first line\nsecond line\n");
  EXPECT_EQ(g_Opened, std::vector<std::string>{"DebugLog.txt"});
  // The notice stands in the window's text after the saved lines, and the
  // game goes on: the player still walks.
  EXPECT_NE(DebugText.find("second line\r\n"), std::string::npos);
  EXPECT_GT(DebugText.size(), std::string("first line\r\nsecond line\r\n").size());
  LibraryCalls = LibraryFunctions();
  const int startX = Player.cellX;
  game_.Press(SDL_SCANCODE_RIGHT);
  EXPECT_TRUE(game_.StepUntil(60, [&] { return Player.cellX >= startX + 2; }));
  game_.Release(SDL_SCANCODE_RIGHT);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, DebugWindowGame, ::testing::ValuesIn(kBackEnds),
                         [](const ::testing::TestParamInfo<BackEnd>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace
