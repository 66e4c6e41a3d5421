// Fixture games show movie pictures (from a data archive, or from plain
// files in software mode), an Ogg Theora movie or an MP4 made by the ffmpeg
// program: the frames read back from the screen carry the frame numbers the
// movie's clock names, a picture's value 22 is the movie's length, and in
// software mode a movie that cannot be opened leaves the other pictures
// drawn.  The movies run on a clock the test moves by one frame a step, so
// that what the screen shows does not depend on how fast the machine runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>

#include "engine/base/ErrorReportHook.h"
#include "engine/presentation/Pictures.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrMovieWin.h"
#include "tests/fixtures/MovieFiles.h"
#include "tests/fixtures/PlayedGame.h"
#include "tests/fixtures/PngFixtures.h"
#include "tests/fixtures/TheoraMovies.h"

namespace {

constexpr int kDecideKey = 44;  // SDL_SCANCODE_SPACE

// The movie module's clock, in microseconds, moved by the test; the
// performance counter again when it ends.
struct SteppedMovieClock {
  static inline LONGLONG Now = 0;
  static LONGLONG Read() { return Now; }
  SteppedMovieClock() {
    Now = 1000000;
    ViRer::SetMovieClock(&Read);
  }
  ~SteppedMovieClock() { ViRer::SetMovieClock(nullptr); }
  SteppedMovieClock(const SteppedMovieClock&) = delete;
  SteppedMovieClock& operator=(const SteppedMovieClock&) = delete;
};

// Common event 0, once at the start: picture 1 shows the broken movie at
// (300, 0), picture 2 the block at (200, 0), picture 3 the movie at (0, 0).
std::string ShowMovie(const std::string& movie) {
  return R"(
common 0 "show"
condition 0x21 2000000 0
cmd 0 121 2000000 1 0 0
cmd 0 150 0 1 0 1 1 1 255 300 0 100 0 0 0x646464 "Movies/broken.ogv"
cmd 0 150 0 2 0 1 1 1 255 200 0 100 0 0 0x646464 "Pictures/Block.png"
cmd 0 150 0 3 0 1 1 1 255 0 0 100 0 0 0x646464 ")" +
         movie + R"("
cmd 0 0
map "MapData/A.mps" "A"
size 40 30 0
fill 0 0
)";
}

// The luma shown at the movie picture's place, on a row of the picture:
// a Theora frame is converted at video range (green = 1.164 (Y - 16))
// whether it goes through the Y/UV filter (shader level 200 and above) or
// through the decoder's own conversion; a platform decoder's frame goes
// through the Y/UV filter at full range (green = Y) at shader level 200 and
// above, below it through the library's own video-range conversion.
int ShownLuma(const ScreenImage& screen, int x, bool videoRange) {
  const int green = screen.At(x, 24)[1];
  return videoRange ? int(std::lround(green / 1.164 + 16)) : green;
}

// The movie a game shows: its archive member, its rate, frame count and
// sound length, and how the number of the frame on the screen is read.
struct GameMovie {
  std::string member;
  std::vector<uint8_t> bytes;
  int rate, frames;
  double soundSeconds;
  int (*shown)(const ScreenImage& screen);
  int paintedFrames;  // the frames whose numbers the picture can tell
};

// Ten seconds of Ogg Theora at 30 frames a second: the runs end long before.
GameMovie TheoraGameMovie() {
  TheoraMovieRecipe recipe;
  recipe.frames = 300;
  recipe.soundSeconds = 10;
  return {"Movies/clip.ogv",
          MakeTheoraMovie(recipe),
          30,
          300,
          10.0,
          [](const ScreenImage& s) { return FrameFromLuma(ShownLuma(s, 16, true), ShownLuma(s, 48, true)); },
          300};
}

void PlayMovieGame(bool software, bool brokenFilePresent = true, const GameMovie& clip = TheoraGameMovie()) {
  SteppedMovieClock clock;
  PlayedGame game;
  std::string error;
  const int frameTime = 1000000 / clip.rate;
  std::vector<ArchiveMember> files = {{"Pictures/Block.png", SolidPng(32, 24, 250, 40, 20)}, {clip.member, clip.bytes}};
  if (brokenFilePresent) files.push_back({"Movies/broken.ogv", std::vector<uint8_t>(300, 'x')});
  GameFixtureOptions options;
  options.Packed = !software;  // the movie read from the data archive
  ASSERT_TRUE(game.Compile(PlayedGameBase({"MapData/A.mps"}, 0, 2, 3) + ShowMovie(clip.member), options, &error, files))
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
  EXPECT_NEAR(double(movie->SoundLengthMs), clip.soundSeconds * 1000, 50.0);
  // Each step moves the clock by a frame's time (rounded up, so that the
  // frame rule's floor lands on the next frame): the movie polled by the
  // update goes one frame on.  The draw after it sees the same clock; the
  // window of software mode shows the present before, one frame behind.
  const LONGLONG clipFrameTime = (1000000 + clip.rate - 1) / clip.rate;
  const int lag = software ? 1 : 0;
  const int first = int(std::lround(FindPicture(3)->movieTime * clip.rate / 1000.0));
  int stepped = 0, previous = -1;
  for (int steps : {20, 40}) {
    for (int i = 0; i < steps; ++i, ++stepped) {
      SteppedMovieClock::Now += clipFrameTime;
      ASSERT_TRUE(game.Step(1));
    }
    Picture* picture = FindPicture(3);
    ASSERT_NE(picture, nullptr);
    const ScreenImage screen = game.ReadScreen();
    ASSERT_FALSE(screen.Empty());
    const int polled = int(std::lround(picture->movieTime * clip.rate / 1000.0));
    EXPECT_EQ(polled, first + stepped) << "after " << stepped;
    // The frames whose numbers the picture can tell.
    if (polled < clip.paintedFrames) {
      const int shown = clip.shown(screen);
      EXPECT_EQ(shown, polled - lag) << "after " << stepped;
      EXPECT_GT(shown, previous);
      previous = shown;
    }
    EXPECT_EQ(screen.At(210, 10), (std::vector<int>{250, 40, 20}));
    EXPECT_EQ(GetPictureValue(*picture, 22), clip.frames * frameTime / 1000);
  }
  game.Stop();
}

TEST(MovieGame, AnArchivedMoviePicturePlaysBesideABrokenOne) { PlayMovieGame(false); }

// Ten seconds of H.264 and AAC at 30 frames a second, read by Media
// Foundation through a temporary copy of the archive member; empty bytes
// when the ffmpeg program fails.
GameMovie Mp4GameMovie(const ScratchFolder& scratch) {
  MovieRecipe recipe = kMp4Movie;
  recipe.name = "clip.mp4";
  recipe.rate = 30;
  recipe.frames = 300;
  recipe.soundSeconds = 10;
  const std::string path = MakeFfmpegMovie(scratch, recipe);
  return {"Movies/clip.mp4", path.empty() ? std::vector<uint8_t>{} : ReadFileBytes(path), recipe.rate, recipe.frames,
          recipe.soundSeconds,
          [](const ScreenImage& s) { return PaintedFrameNumber(ShownLuma(s, 32, ViRer::GetShaderModelLevel() < 200)); },
          // 16 + 6 n stays within white (235) for 37 frames; above it green
          // clips
          37};
}

TEST(MovieGame, AnArchivedMp4MoviePicturePlays) {
  ScratchFolder scratch;
  const GameMovie clip = Mp4GameMovie(scratch);
  ASSERT_FALSE(clip.bytes.empty()) << "the ffmpeg program (with libx264 and the AAC encoder) is needed";
  PlayMovieGame(false, true, clip);
}

TEST(MovieGame, InSoftwareModeABrokenMovieLeavesTheOtherPicturesDrawn) { PlayMovieGame(true); }

TEST(MovieGame, InSoftwareModeAMissingMovieLeavesTheOtherPicturesDrawn) { PlayMovieGame(true, false); }

// One process, a software-mode game and then a hardware-mode one: nothing
// the first leaves behind keeps the second from showing its movie.
TEST(MovieGame, AHardwareGameAfterASoftwareGameShowsItsMovie) {
  ScratchFolder scratch;
  const GameMovie clip = Mp4GameMovie(scratch);
  ASSERT_FALSE(clip.bytes.empty()) << "the ffmpeg program (with libx264 and the AAC encoder) is needed";
  PlayMovieGame(true);
  PlayMovieGame(false, true, clip);
}

}  // namespace
