// Fixture games show movie pictures (from a data archive, or from plain
// files in software mode): the frames read back from the screen carry the
// frame numbers the movie's clock names, a picture's value 22 is
// the movie's length, and in software mode a movie that cannot be opened
// leaves the other pictures drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>

#include "engine/base/ErrorReportHook.h"
#include "engine/presentation/Pictures.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrMovieWin.h"
#include "tests/fixtures/PlayedGame.h"
#include "tests/fixtures/PngFixtures.h"
#include "tests/fixtures/TheoraMovies.h"

namespace {

constexpr int kDecideKey = 44;  // SDL_SCANCODE_SPACE

// Common event 0, once at the start: picture 1 shows the broken movie at
// (300, 0), picture 2 the block at (200, 0), picture 3 the movie at (0, 0).
const char* const kShowMovie = R"(
common 0 "show"
condition 0x21 2000000 0
cmd 0 121 2000000 1 0 0
cmd 0 150 0 1 0 1 1 1 255 300 0 100 0 0 0x646464 "Movies/broken.ogv"
cmd 0 150 0 2 0 1 1 1 255 200 0 100 0 0 0x646464 "Pictures/Block.png"
cmd 0 150 0 3 0 1 1 1 255 0 0 100 0 0 0x646464 "Movies/clip.ogv"
cmd 0 0
map "MapData/A.mps" "A"
size 40 30 0
fill 0 0
)";

// The frame shown at the movie picture's place: green = 1.164 (Y - 16).
int ShownFrame(const ScreenImage& screen) {
  auto luma = [&](int x) { return int(std::lround(screen.At(x, 24)[1] / 1.164 + 16)); };
  return FrameFromLuma(luma(16), luma(48));
}

void PlayMovieGame(bool software, bool brokenFilePresent = true) {
  PlayedGame game;
  std::string error;
  TheoraMovieSpec spec;
  spec.frames = 300;  // ten seconds: the runs end long before
  spec.soundSeconds = 10;
  std::vector<ArchiveMember> files = {{"Pictures/Block.png", SolidPng(32, 24, 250, 40, 20)},
                                      {"Movies/clip.ogv", MakeTheoraMovie(spec)}};
  if (brokenFilePresent) files.push_back({"Movies/broken.ogv", std::vector<uint8_t>(300, 'x')});
  GameFixtureOptions options;
  options.Packed = !software;  // the movie read from the data archive
  ASSERT_TRUE(game.Compile(PlayedGameBase({"MapData/A.mps"}, 0, 2, 3) + kShowMovie, options, &error, files))
      << error;
  if (software) std::ofstream(game.Folder() / "Game.ini") << "SoftModeFlag=1\r\n";
  ASSERT_TRUE(game.Start());
  // The broken movie's report waits for the decide key: held, it goes on.
  game.Press(kDecideKey);
  ASSERT_TRUE(game.StepUntil(10, [] { return FindPicture(3) != nullptr; }));
  game.Release(kDecideKey);
  EXPECT_EQ(LastRuntimeError.Count, 1);
  // The movie's sound came from the same file (or archive member).
  const ViRer::GRAPH_HANDLE_RECORD* graph = ViRer::GetGraphRecord(FindPicture(3)->graphHandle, 0);
  ASSERT_NE(graph, nullptr);
  const ViRer::MOVIE_HANDLE_DATA* movie = ViRer::GetMovieRecord(graph->Source->MovieHandle);
  ASSERT_NE(movie, nullptr);
  EXPECT_NE(movie->SoundHandle, -1);
  EXPECT_NEAR(double(movie->SoundLengthMs), 10000.0, 50.0);
  int previous = -1;
  for (int steps : {20, 40}) {
    ASSERT_TRUE(game.Step(steps));
    Picture* picture = FindPicture(3);
    ASSERT_NE(picture, nullptr);
    const ScreenImage screen = game.ReadScreen();
    ASSERT_FALSE(screen.Empty());
    const int shown = ShownFrame(screen);
    // The update polled the movie's time; the draw after it may be a frame
    // on, and the window of software mode shows the present before, from a
    // decoding thread that a loaded machine can keep a frame or two behind.
    const int polled = int(std::lround(picture->movieTime * 30 / 1000.0));
    EXPECT_GE(shown, polled - (software ? 3 : 0)) << "after " << steps;
    EXPECT_LE(shown, polled + 1) << "after " << steps;
    EXPECT_GT(shown, previous);
    previous = shown;
    EXPECT_EQ(screen.At(210, 10), (std::vector<int>{250, 40, 20}));
    EXPECT_EQ(GetPictureValue(*picture, 22), 300 * 33333 / 1000);
  }
  game.Stop();
}

TEST(MovieGame, AnArchivedMoviePicturePlaysBesideABrokenOne) { PlayMovieGame(false); }

TEST(MovieGame, InSoftwareModeABrokenMovieLeavesTheOtherPicturesDrawn) { PlayMovieGame(true); }

TEST(MovieGame, InSoftwareModeAMissingMovieLeavesTheOtherPicturesDrawn) { PlayMovieGame(true, false); }

}  // namespace
