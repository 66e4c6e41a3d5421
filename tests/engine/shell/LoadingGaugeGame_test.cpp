// A played fixture game reads its window's title back: the loading gauge
// of start-up and of each new game gives way to the game's own title.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/base/EngineGlobals.h"
#include "engine/shell/GameFrameLoop.h"
#include "engine/shell/GameScene.h"
#include "engine/shell/MainRoutine.h"
#include "tests/fixtures/PlayedGame.h"
#include "platform/user/UserSDL.h"

namespace {

// The title the player sees on the window itself.
std::string ShownTitle() {
  SDL_Window* window = User_GetSDLWindow(ViRer::GetLibraryMainWindow());
  return window ? SDL_GetWindowTitle(window) : "";
}

TEST(LoadingGaugeGame, TheGamePlaysUnderItsTitleAfterStartUpAndAfterANewGame) {
  PlayedGame game;
  std::string error;
  const std::string description = PlayedGameBase({"MapData/A.mps"}, 0, 2, 3) +
                                  "text 0 \"Quest\"\ntext 8 \" v2\"\n"
                                  "map \"MapData/A.mps\" \"A\"\nsize 12 10 0\nfill 0 0\n";
  ASSERT_TRUE(game.Compile(description, GameFixtureOptions{}, &error)) << error;
  ASSERT_TRUE(game.Start());
  const std::string title = LoadingGaugeTitle(-1);
  ASSERT_EQ(title.rfind("Quest v2 ", 0), 0u) << title;  // the game title and its addition lead
  EXPECT_NE(title, LoadingGaugeTitle(4));
  ASSERT_TRUE(game.Step(3));
  EXPECT_EQ(ShownTitle(), title);

  // A new game (as a reset starts one) goes through the gauge again and
  // ends under the title.
  SystemRuntime.Scene = 0;
  StartNewGame(game.Scene());
  ASSERT_TRUE(GameFrameLoopEnter(game.Scene()));
  ASSERT_TRUE(game.Step(3));
  EXPECT_EQ(ShownTitle(), title);
  game.Stop();
}

}  // namespace
