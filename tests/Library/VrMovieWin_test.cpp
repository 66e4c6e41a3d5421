/*
 * Opens Ogg Theora movies that a fixture builds in memory and checks the frame they show, their
 * sound handle and their play state. Time is a variable: each test moves it by exact microseconds,
 * updates the movie and reads the number of the shown frame back from the pixels, so the expected
 * frames follow from plain arithmetic. The sound sits on the held output of the base fixture,
 * where a test can place, stop and query it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrSound.h"
#include "Source/Library/Main/VrUseCLibOgg.h"
#include "Source/Library/Main/Windows/VrMovieWin.h"
#include "Source/Library/Main/Windows/VrWindow_Hooks.h"
#include "tests/fixtures/HeldSoundOutput.h"
#include "tests/fixtures/TheoraMovies.h"

using namespace ViRer;

namespace {

// In microseconds. It moves only when a test adds to it, so a slow machine cannot change which
// frame is due.
LONGLONG g_Clock = 0;
LONGLONG TestClock() { return g_Clock; }

// 30 frames at 30 frames a second unless the recipe says otherwise.
TheoraMovieRecipe Movie(int frames, double soundSeconds) {
  TheoraMovieRecipe recipe;
  recipe.frames = frames;
  recipe.soundSeconds = soundSeconds;
  return recipe;
}

// Brings up the sound output before the movie module and takes them down in reverse, as open
// movies own sound handles. The test clock is installed last and removed first.
class MovieTest : public HeldSoundOutputTest {
 protected:
  void SetUp() override {
    HeldSoundOutputTest::SetUp();
    InitializeBaseImageModule();
    ASSERT_EQ(InitializeMovieHandleManage(), 0);
    g_Clock = 1000000;
    SetMovieClock(TestClock);
  }
  void TearDown() override {
    SetMovieClock(nullptr);
    TerminateMovieHandleManage();
    HeldSoundOutputTest::TearDown();
  }
  int Open(const TheoraMovieRecipe& recipe, int noSound = 0) {
    // Kept in a member because OpenMovie gets a pointer into it and the buffer has to outlive this
    // call. The next Open replaces it.
    bytes_ = MakeTheoraMovie(recipe);
    int w = 0, h = 0;
    return OpenMovie(-1, nullptr, nullptr, bytes_.data(), int(bytes_.size()), &w, &h, 0, noSound, nullptr);
  }
  // Moves the clock, updates the movie and reads the frame it shows.
  int ShownAfter(int movie, LONGLONG microSeconds) {
    // The clock has to move before the update, which picks the frame from it. An advance of 0 just
    // shows where a seek has put the movie.
    g_Clock += microSeconds;
    UpdateMovieFrame(movie, 0);
    const BASEIMAGE* image = GetMovieRecord(movie)->CurrentImage;
    return FrameFromXrgb(image->pixels, image->pitch, image->width, image->height);
  }
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

TEST_F(MovieTest, OpenGivesAHaltedMovieOfTheStreamsLength) {
  const int movie = Open(Movie(30, 0.5));
  ASSERT_NE(movie, -1);
  MOVIE_HANDLE_DATA* m = GetMovieRecord(movie);
  EXPECT_EQ(m->Width, 64);
  EXPECT_EQ(m->Height, 48);
  EXPECT_EQ(m->LengthMs, 1000);
  EXPECT_EQ(GetMovieFrameCount(movie), 30);
  // 1000000 / 30 in microseconds, cut to a whole number.
  EXPECT_EQ(GetMovieFrameTime(movie), 33333);
  EXPECT_EQ(GetMoviePlayState(movie), 0);
  EXPECT_EQ(m->Halted, 1);
  EXPECT_NE(m->SoundHandle, -1);
  // The sound is 0.5 s against 1 s of pictures. The flag decides what a loop does with the sound.
  EXPECT_EQ(m->SoundLonger, 0);
  // A halted movie does not move with the clock.
  EXPECT_EQ(ShownAfter(movie, 500000), 0);
}

TEST_F(MovieTest, TheFrameFollowsTheClockAtTheSpeed) {
  struct Case {
    double speed;
    LONGLONG elapsed;
  };
  // At speed 1.5, 123457 us scale to 185185, which at 30 frames a second is 5.55, so frame 5 is
  // due. 34000 us lie just past one frame time and give frame 1. The largest result is frame 15,
  // so none of the cases reaches the end of the 40 frames.
  for (const Case c : {Case{1.0, 0}, Case{1.0, 34000}, Case{1.0, 500000}, Case{2.0, 200000}, Case{0.5, 600000},
                       Case{1.5, 123457}}) {
    const int movie = Open(Movie(40, 0), 1);
    ASSERT_NE(movie, -1);
    SetMoviePlaySpeed(movie, c.speed);
    StartMoviePlayback(movie, DX_PLAYTYPE_BACK, 0);
    // The frame from the scaled time and the 16.16 rate, as the clock rule says.
    const LONGLONG scaled = c.speed == 1.0 ? c.elapsed : c.elapsed * LONGLONG(c.speed * 65536) / 65536;
    const LONGLONG want = scaled * LONGLONG(30.0 * 65536) / (LONGLONG{65536} * 1000000);
    EXPECT_EQ(ShownAfter(movie, c.elapsed), want) << c.speed << " " << c.elapsed;
    // The play time is the start of the shown frame, not the clock: frame 5 gives 166 ms.
    EXPECT_EQ(GetMoviePlayTime(movie), int(want * 1000 / 30.0));
    ReleaseHandleOfAnyType(movie);
  }
}

TEST_F(MovieTest, ALoopWrapsAndRestartsAShorterSound) {
  const int movie = Open(Movie(30, 0.5));
  ASSERT_NE(movie, -1);
  const int sound = GetMovieRecord(movie)->SoundHandle;
  StartMoviePlayback(movie, DX_PLAYTYPE_LOOP, 0);
  EXPECT_EQ(ShownAfter(movie, 900000), 27);
  // Moves the sound away from its start, so that a restart at the wrap shows as a position near 0.
  SetSoundHandlePlayTime(300, sound);
  EXPECT_EQ(ShownAfter(movie, 200000), 3);  // 1.1 s: past the end, around
  EXPECT_EQ(IsSoundHandlePlaying(sound), 1);
  EXPECT_LT(GetSoundHandlePlayPositionTime(sound), 50);
}

TEST_F(MovieTest, ALongerSoundLoopsByItselfAndIsNotRestarted) {
  const int movie = Open(Movie(30, 2.0));
  ASSERT_NE(movie, -1);
  const int sound = GetMovieRecord(movie)->SoundHandle;
  EXPECT_EQ(GetMovieRecord(movie)->SoundLonger, 1);
  StartMoviePlayback(movie, DX_PLAYTYPE_LOOP, 0);
  ShownAfter(movie, 900000);
  // Had the wrap restarted the sound, its position would fall near 0 instead of staying at about
  // 900 ms.
  SetSoundHandlePlayTime(900, sound);
  EXPECT_EQ(ShownAfter(movie, 200000), 3);
  EXPECT_GE(GetSoundHandlePlayPositionTime(sound), 850);
}

TEST_F(MovieTest, AMovieEndsAtItsLastFrameOnceItsSoundHasFinished) {
  const int movie = Open(Movie(30, 2.0));
  ASSERT_NE(movie, -1);
  const int sound = GetMovieRecord(movie)->SoundHandle;
  StartMoviePlayback(movie, DX_PLAYTYPE_BACK, 0);
  // 1.5 s would be frame 45; without a loop the movie holds its last one, 29.
  EXPECT_EQ(ShownAfter(movie, 1500000), 29);
  EXPECT_EQ(ShownAfter(movie, 10000), 29);
  EXPECT_EQ(GetMoviePlayState(movie), 1);  // the sound still plays
  // Stands in for the sound running out. The movie notices at its next update, so the play state
  // is read after one more ShownAfter.
  StopSoundHandle(sound);
  ShownAfter(movie, 10000);
  EXPECT_EQ(GetMoviePlayState(movie), 0);
  EXPECT_EQ(GetMovieRecord(movie)->Halted, 1);
}

TEST_F(MovieTest, SeeksClampAndFailAtTheLength) {
  const int movie = Open(Movie(30, 0.5));
  ASSERT_NE(movie, -1);
  // The length itself is already out of range: valid times are 0 to 999 ms. A failed seek leaves
  // the shown frame as it was.
  EXPECT_EQ(SeekMovie(movie, 1000), -1);
  EXPECT_EQ(SeekMovie(movie, 5000), -1);
  EXPECT_EQ(ShownAfter(movie, 0), 0);
  EXPECT_EQ(SeekMovie(movie, 999), 0);
  EXPECT_EQ(ShownAfter(movie, 0), 29);
  // 510 ms is 15.3 frames, so frame 15 is shown and the play time reads that frame's start, 500
  // ms, rather than the time asked for.
  EXPECT_EQ(SeekMovie(movie, 510), 0);
  EXPECT_EQ(ShownAfter(movie, 0), 15);
  EXPECT_EQ(GetMoviePlayTime(movie), 500);
}

TEST_F(MovieTest, SpeedScalesTheSoundsFrequency) {
  const int movie = Open(Movie(10, 0.5));
  ASSERT_NE(movie, -1);
  const int sound = GetMovieRecord(movie)->SoundHandle;
  const int base = GetSoundHandleFrequency(sound);
  EXPECT_EQ(base, 22050);
  // The speed applies to the sound's own rate, not to the rate last set: 0.5 after 2.0 gives
  // 11025, not 22050.
  SetMoviePlaySpeed(movie, 2.0);
  EXPECT_EQ(GetSoundHandleFrequency(sound), 44100);
  SetMoviePlaySpeed(movie, 0.5);
  EXPECT_EQ(GetSoundHandleFrequency(sound), 11025);
}

TEST_F(MovieTest, VolumeIsClampedToItsScale) {
  const int movie = Open(Movie(10, 0.5));
  ASSERT_NE(movie, -1);
  const int sound = GetMovieRecord(movie)->SoundHandle;
  struct Case {
    int asked, stored;
  };
  for (const Case c : {Case{20000, 10000}, Case{-300, 0}, Case{7000, 7000}}) {
    // A volume outside 0 to 10000 is no error: the call still returns 0 and the nearest bound is
    // stored.
    EXPECT_EQ(SetMovieVolume(c.asked, movie), 0);
    EXPECT_EQ(GetSoundHandleVolumeRaw(0, sound), c.stored) << c.asked;
  }
}

TEST_F(MovieTest, WindowDeactivationParksPlayingMoviesAndActivationResumesThem) {
  const int playing = Open(Movie(30, 0), 1);
  const int paused = Open(Movie(30, 0), 1);
  ASSERT_NE(playing, -1);
  ASSERT_NE(paused, -1);
  StartMoviePlayback(playing, DX_PLAYTYPE_BACK, 0);
  EXPECT_EQ(ShownAfter(playing, 100000), 3);
  ASSERT_NE(g_WindowServiceHooks.PauseAllMovies, nullptr);
  g_WindowServiceHooks.PauseAllMovies();
  EXPECT_EQ(GetMovieRecord(playing)->Halted, 1);
  // A parked movie is halted yet still counts as playing, which tells it apart from one that was
  // never started.
  EXPECT_EQ(GetMoviePlayState(playing), 1);
  EXPECT_EQ(ShownAfter(playing, 500000), 3);
  g_WindowServiceHooks.ResumeAllMovies();
  EXPECT_EQ(GetMovieRecord(playing)->Halted, 0);
  EXPECT_EQ(GetMovieRecord(paused)->Halted, 1);  // never started: stays
  // 200000 us of running time in all make frame 6. The 500000 us spent parked are not caught up
  // on.
  EXPECT_EQ(ShownAfter(playing, 100000), 6);
}

TEST_F(MovieTest, AFileImageThatIsNotTheoraFails) {
  std::vector<std::uint8_t> junk(4096, 7);
  int w = -1, h = -1;
  EXPECT_EQ(OpenMovie(-1, nullptr, nullptr, junk.data(), int(junk.size()), &w, &h, 0, 0, nullptr), -1);
  // The failed open must also give back any handle it took on the way.
  EXPECT_EQ(HandleTypeManagerTable[MOVIE_HANDLE_TYPE].Num, 0);
}
