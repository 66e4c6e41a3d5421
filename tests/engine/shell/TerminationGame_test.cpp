// A termination request (SIGTERM) that arrives while a frame is busy with a
// long run of commands: a loop of saves that never waits, which would take
// far longer than any player waits before its frame reached the step limit.
// The request ends the run between two commands and the game ends in order.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/data/SystemRuntimeState.h"
#include "engine/interpreter/EventInterpreter.h"
#include "tests/fixtures/PlayedGame.h"

namespace {

// At the start: v0 := 1, then save to slot 1 again and again.
const char* const kBusyLoop = R"(
common 0 "busy"
condition 0x21 2000000 0
cmd 0 121 2000000 1 0 0
cmd 0 170
cmd 1 220 0 1
cmd 1 121 2000001 1 1 0
cmd 0 498
cmd 0 0
map "MapData/A.mps" "A"
size 20 15 0
fill 0 0
)";

TEST(TerminationGame, SigtermEndsAFrameBusyWithCommandsAndTheGame) {
  PlayedGame game;
  std::string error;
  ASSERT_TRUE(game.Compile(PlayedGameBase({"MapData/A.mps"}, 0, 2, 3) + kBusyLoop, GameFixtureOptions{}, &error))
      << error;
  ASSERT_TRUE(game.Start());
  // The window system took the signal from SDL when it started SDL's events.
  if (!SDL_GetHintBoolean(SDL_HINT_NO_SIGNAL_HANDLERS, SDL_FALSE))
    GTEST_SKIP() << "SDL's events started before the window system's";
  const auto start = std::chrono::steady_clock::now();
  std::thread signaller([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(getpid(), SIGTERM);
  });
  const bool running = game.Step(5);
  signaller.join();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
  EXPECT_FALSE(running);
  EXPECT_EQ(SystemRuntime.Scene, -1);
  EXPECT_EQ(FrameStepCounter, FRAME_STEP_LIMIT);
  EXPECT_LT(seconds.count(), 120) << "the request waited for the frame to end";
  game.Stop();
}

}  // namespace
