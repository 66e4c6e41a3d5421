// Movies that are not Ogg Theora: an MP4 (H.264 and AAC) and an AVI made by
// the ffmpeg program, through Media Foundation and, with its entries
// missing, through DirectShow.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrSound.h"
#include "Source/Library/Main/Windows/VrMovieWin.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "platform/dshow/DShow.h"
#include "platform/kernel/KernelUtf8.h"
#include "platform/module/Module.h"
#include "tests/fixtures/HeldSoundOutput.h"
#include "tests/fixtures/MovieFiles.h"
#include "tests/fixtures/TrackedPeak.h"
#include "tools/ArchiveWriter.h"

using namespace ViRer;

namespace {

LONGLONG g_Clock = 0;
LONGLONG TestClock() { return g_Clock; }

// The painted number of the frame an XRGB8 image shows, read above the
// white band.  Neutral chroma: the library's own conversion gives green =
// 1.164 (Y - 16), the movie renderer's full-range one green = Y.
int ShownFrame(const BASEIMAGE* image, bool fullRange = false) {
  const BYTE green = image->pixels[size_t(image->height / 2) * image->pitch + size_t(image->width / 2) * 4 + 1];
  return PaintedFrameNumber(fullRange ? green : int(std::lround(green / 1.164 + 16)));
}

// The movie module over the system function table (Media Foundation's
// entries marked missing when asked), the test's clock and the movie file.
class MovieModule {
 protected:
  void Start(bool mediaFoundation) {
    if (!mediaFoundation) PlatformModule_SetMissing("mfplat.dll", nullptr, true);
    LoadSystemFunctionTable();
    InitializeBaseImageModule();
    ASSERT_EQ(InitializeMovieHandleManage(), 0);
    g_Clock = 1000000;
    SetMovieClock(TestClock);
  }
  void Stop() {
    SetMovieClock(nullptr);
    TerminateMovieHandleManage();
    ReleaseSystemFunctionTable();
    PlatformModule_SetMissing("mfplat.dll", nullptr, false);
  }
  int Open(const MovieRecipe& recipe) {
    path_ = MakeFfmpegMovie(scratch_, recipe);
    if (path_.empty()) return -1;
    const std::u16string file = Kernel_ToUtf16(path_);
    int w = 0, h = 0;
    return OpenMovie(-1, nullptr, reinterpret_cast<const WCHAR*>(file.c_str()), nullptr, 0, &w, &h, 0, 0, nullptr);
  }
  // The movie as "Movies/<name>" of a data archive "Data.zark".
  int OpenArchived(const MovieRecipe& recipe) {
    const std::string made = MakeFfmpegMovie(scratch_, recipe);
    if (made.empty()) return -1;
    SetUseArchiveFlag(1);
    SetArchiveFileExtension("zark");
    SetArchiveKeyText("");
    const std::string name = std::string("Movies/") + recipe.name;
    if (!WriteBytesToFile(scratch_.Path("Data.zark"), BuildArchive({{name, ReadFileBytes(made), false}}, {})))
      return -1;
    std::remove(made.c_str());
    const std::u16string file = Kernel_ToUtf16(scratch_.Path("Data/" + name));
    int w = 0, h = 0;
    return OpenMovie(-1, nullptr, reinterpret_cast<const WCHAR*>(file.c_str()), nullptr, 0, &w, &h, 0, 0, nullptr);
  }
  // A movie from an archive plays from a temporary copy of the same
  // extension, deleted with the movie.
  static void ExpectTemporaryCopyGoesWithIt(int movie, const char* extension) {
    const MOVIE_HANDLE_DATA* m = GetMovieRecord(movie);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->TempFileFlag, 1);
    const std::string copy = Kernel_ToUtf8(m->PlatformPath);
    EXPECT_EQ(copy.substr(copy.size() - std::strlen(extension)), extension);
    EXPECT_TRUE(std::ifstream(copy).good()) << copy;
    ReleaseHandleOfAnyType(movie);
    EXPECT_FALSE(std::ifstream(copy).good()) << copy;
    SetUseArchiveFlag(0);
  }
  // The decoder, size, frame count and frame time an open movie has.
  static void ExpectOpenedAs(int movie, int decoder, const MovieRecipe& recipe) {
    const MOVIE_HANDLE_DATA* m = GetMovieRecord(movie);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Decoder, decoder);
    EXPECT_EQ(m->Width, recipe.width);
    EXPECT_EQ(m->Height, recipe.height);
    EXPECT_EQ(GetMovieFrameCount(movie), recipe.frames);
    EXPECT_EQ(GetMovieFrameTime(movie), 1000000 / recipe.rate);
  }
  int ShownAfter(int movie, LONGLONG microSeconds) {
    g_Clock += microSeconds;
    UpdateMovieFrame(movie, 0);
    return ShownFrame(GetMovieRecord(movie)->CurrentImage);
  }
  ScratchFolder scratch_;
  std::string path_;
};

// Media Foundation: the sound is a sound handle on the held output.
class MediaFoundationMovie : public HeldSoundOutputTest,
                             public ::testing::WithParamInterface<MovieRecipe>,
                             protected MovieModule {
 protected:
  void SetUp() override {
    HeldSoundOutputTest::SetUp();
    Start(true);
  }
  void TearDown() override {
    Stop();
    HeldSoundOutputTest::TearDown();
  }
  int Open() { return MovieModule::Open(GetParam()); }
};

// DirectShow: the graph plays the sound through its own audio renderer.
class DirectShowMovie : public ::testing::TestWithParam<MovieRecipe>, protected MovieModule {
 protected:
  void SetUp() override { Start(false); }
  void TearDown() override { Stop(); }
  int Open() { return MovieModule::Open(GetParam()); }
};

std::string SpecName(const ::testing::TestParamInfo<MovieRecipe>& info) {
  const std::string name = info.param.name;
  return name.substr(name.find('.') + 1);
}

}  // namespace

TEST_P(MediaFoundationMovie, FramesFollowTheClockAndTheMovieEndsWithItsSound) {
  const MovieRecipe& recipe = GetParam();
  const LONGLONG memoryBefore = GetTrackedMemoryTotalSize();
  const int movie = Open();
  ASSERT_NE(movie, -1);
  ExpectOpenedAs(movie, MOVIE_DECODER_MEDIA_FOUNDATION, recipe);
  MOVIE_HANDLE_DATA* m = GetMovieRecord(movie);
  ASSERT_NE(m->SoundHandle, -1);
  // The sound handle takes the length of the sound track (2 s), not of
  // the longer pictures (3 s).
  ASSERT_LT(recipe.soundSeconds * 1000, m->LengthMs);
  EXPECT_NEAR(double(m->SoundLengthMs), recipe.soundSeconds * 1000, 50);
  EXPECT_EQ(m->SoundLonger, 0);
  EXPECT_EQ(m->LengthMs, recipe.frames * 1000 / recipe.rate);
  EXPECT_EQ(ShownFrame(m->CurrentImage), 0);
  EXPECT_EQ(ShownAfter(movie, 300000), 0);  // halted: the clock does not move it

  StartMoviePlayback(movie, DX_PLAYTYPE_BACK, 0);
  EXPECT_EQ(IsSoundHandlePlaying(m->SoundHandle), 1);
  struct Step {
    LONGLONG advance;
    int shown;
  };
  // 10 frames a second; a lead of exactly two frames goes one step.
  for (const Step s :
       {Step{300000, 3}, Step{1200000, 15}, Step{200000, 16}, Step{100000, 17}, Step{400000, 22}, Step{1000000, 29}}) {
    EXPECT_EQ(ShownAfter(movie, s.advance), s.shown) << g_Clock;
  }
  EXPECT_EQ(GetMoviePlayTime(movie), 29 * 1000 / recipe.rate);
  // At its last frame the movie plays on while its sound does.
  EXPECT_EQ(GetMoviePlayState(movie), 1);
  StopSoundHandle(m->SoundHandle);
  ShownAfter(movie, 10000);
  EXPECT_EQ(GetMoviePlayState(movie), 0);
  EXPECT_EQ(m->Halted, 1);
  // Deleted, the movie leaves none of its memory behind.
  ReleaseHandleOfAnyType(movie);
  EXPECT_EQ(GetTrackedMemoryTotalSize(), memoryBefore);
}

TEST_P(MediaFoundationMovie, SeeksClampFailAtTheLengthAndALoopWrapsWithItsSound) {
  const int movie = Open();
  ASSERT_NE(movie, -1);
  MOVIE_HANDLE_DATA* m = GetMovieRecord(movie);
  EXPECT_EQ(SeekMovie(movie, 1500), 0);
  EXPECT_EQ(ShownFrame(m->CurrentImage), 15);
  EXPECT_EQ(GetMoviePlayTime(movie), 1500);
  EXPECT_EQ(SeekMovie(movie, 3000), -1);
  EXPECT_EQ(ShownFrame(m->CurrentImage), 15);
  EXPECT_EQ(SeekMovie(movie, -40), 0);
  EXPECT_EQ(ShownFrame(m->CurrentImage), 0);

  StartMoviePlayback(movie, DX_PLAYTYPE_LOOP, 0);
  EXPECT_EQ(ShownAfter(movie, 2700000), 27);
  EXPECT_EQ(ShownAfter(movie, 400000), 1);  // 3.1 s: around to frame 1, the sound with it
  EXPECT_EQ(IsSoundHandlePlaying(m->SoundHandle), 1);
  EXPECT_NEAR(double(GetSoundHandlePlayPositionTime(m->SoundHandle)), 100, 30);
}

TEST_P(MediaFoundationMovie, SpeedScalesFramesAndSoundAndVolumeIsClamped) {
  const int movie = Open();
  ASSERT_NE(movie, -1);
  MOVIE_HANDLE_DATA* m = GetMovieRecord(movie);
  const int frequency = m->SoundFrequency;
  SetMoviePlaySpeed(movie, 2.0);
  EXPECT_EQ(GetSoundHandleFrequency(m->SoundHandle), 2 * frequency);
  StartMoviePlayback(movie, DX_PLAYTYPE_BACK, 0);
  EXPECT_EQ(ShownAfter(movie, 200000), 4);
  for (const int volume : {-5, 20000}) {
    SetMovieVolume(volume, movie);
    EXPECT_EQ(GetSoundHandleVolumeRaw(0, m->SoundHandle), std::clamp(volume, 0, 10000)) << volume;
  }
  // The window's deactivation parks the movie, its activation resumes it.
  PauseAllMovies();
  EXPECT_EQ(m->Halted, 1);
  EXPECT_EQ(ShownAfter(movie, 200000), 4);
  ResumeAllMovies();
  EXPECT_EQ(m->Halted, 0);
  EXPECT_EQ(ShownAfter(movie, 250000), 9);
}

TEST_P(MediaFoundationMovie, AnArchivedMovieReadsFromATemporaryCopy) {
  const int movie = OpenArchived(GetParam());
  ASSERT_NE(movie, -1);
  ExpectOpenedAs(movie, MOVIE_DECODER_MEDIA_FOUNDATION, GetParam());
  EXPECT_NE(GetMovieRecord(movie)->SoundHandle, -1);
  SeekMovie(movie, 1500);
  EXPECT_EQ(ShownFrame(GetMovieRecord(movie)->CurrentImage), 15);
  ExpectTemporaryCopyGoesWithIt(movie, GetParam().name + std::strlen("movie"));
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, MediaFoundationMovie, ::testing::Values(kMp4Movie, kAviMovie), SpecName);

TEST_P(DirectShowMovie, PlaysEveryFrameInOrderToItsEndWithItsSound) {
  const MovieRecipe& recipe = GetParam();
  const long long soundBefore = DShow_AudioRendererBytes();
  const int movie = Open();
  ASSERT_NE(movie, -1);
  ExpectOpenedAs(movie, MOVIE_DECODER_DIRECTSHOW, recipe);
  MOVIE_HANDLE_DATA* m = GetMovieRecord(movie);
  std::vector<int> shown;
  SetMovieUpdateCallback(
      movie,
      [](MOVIE_HANDLE_DATA* r, void* user) {
        static_cast<std::vector<int>*>(user)->push_back(ShownFrame(r->CurrentImage, true));
      },
      &shown);
  SetMovieVolume(-3, movie);
  long volume = 1;
  ASSERT_EQ(m->DShow.Audio->get_Volume(&volume), S_OK);
  EXPECT_EQ(volume, -10000);
  SetMovieVolume(12000, movie);
  ASSERT_EQ(m->DShow.Audio->get_Volume(&volume), S_OK);
  EXPECT_EQ(volume, 0);

  StartMoviePlayback(movie, DX_PLAYTYPE_BACK, 0);
  const auto start = std::chrono::steady_clock::now();
  while (!m->Halted && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    UpdateMovieFrame(movie, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  EXPECT_EQ(GetMoviePlayState(movie), 0);
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_EQ(shown.back(), recipe.frames - 1);
  EXPECT_EQ(GetMoviePlayTime(movie), recipe.frames * 1000 / recipe.rate);
  // The graph played the sound: 16-bit mono of the tone's length (AAC
  // within a frame).
  const double frames = double(DShow_AudioRendererBytes() - soundBefore) / 2;
  EXPECT_NEAR(frames, recipe.soundSeconds * recipe.soundRate, 1024);

  // A seek puts the graph at the time.
  EXPECT_EQ(SeekMovie(movie, 500), 0);
  EXPECT_EQ(GetMoviePlayTime(movie), 500);
}

TEST_P(DirectShowMovie, AnArchivedMovieRendersFromATemporaryCopy) {
  const int movie = OpenArchived(GetParam());
  ASSERT_NE(movie, -1);
  ExpectOpenedAs(movie, MOVIE_DECODER_DIRECTSHOW, GetParam());
  ExpectTemporaryCopyGoesWithIt(movie, GetParam().name + std::strlen("movie"));
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, DirectShowMovie, ::testing::Values(kMp4Movie, kAviMovie), SpecName);

namespace {
class LargeFrameMovie : public HeldSoundOutputTest, protected MovieModule {};
}  // namespace

// A movie of larger frames than a movie plays (a 200 KB H.264 of 8192 x
// 8192) is refused on both paths before anything of its frame's size is
// allocated.
TEST_F(LargeFrameMovie, AMovieOfFramesPastTheLargestIsRefusedOnEveryPath) {
  const MovieRecipe large = {"large.mp4", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p", "", 8192, 8192, 10, 2,
                             0.0, 44100};
  const std::string made = MakeFfmpegMovie(scratch_, large);
  ASSERT_FALSE(made.empty());
  const std::u16string file = Kernel_ToUtf16(made);
  for (const bool mediaFoundation : {true, false}) {
    SCOPED_TRACE(mediaFoundation ? "Media Foundation" : "DirectShow");
    Start(mediaFoundation);
    {
      TrackedPeak peak;
      int w = 0, h = 0;
      EXPECT_EQ(OpenMovie(-1, nullptr, reinterpret_cast<const WCHAR*>(file.c_str()), nullptr, 0, &w, &h, 0, 0, nullptr),
                -1);
      EXPECT_LT(peak.Bytes(), 16 << 20);
    }
    Stop();
  }
}
