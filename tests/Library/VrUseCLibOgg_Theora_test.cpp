/*
 * Plays Theora movies generated in memory through the OggTheora functions and checks the pictures
 * that come out. OpenedMovie owns the movie's bytes, its stream and the decoder, and closes them
 * in the order they depend on each other. The generated pictures carry their frame number, which
 * ShownFrame reads back from the converted pixels, so a test compares what is really shown with
 * the position the decoder reports. Colour conversion is checked against separate formulas, and
 * memory limits through the tracked allocator's hook and peak.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLibOgg.h"
#include "tests/fixtures/TheoraMovies.h"
#include "tests/fixtures/TrackedPeak.h"

using namespace ViRer;

namespace {

// A decoder over a movie image held for the test's length.
struct OpenedMovie {
  // The parameter hides the member of the same name and has been moved from by the time the body
  // runs, so the body must say this->bytes. The decoder may end up null; tests of playable movies
  // assert on it first.
  explicit OpenedMovie(std::vector<std::uint8_t> bytes, int stock = 20) : bytes(std::move(bytes)) {
    InitializeBaseImageModule();  // the conversion tables
    functions = GetMemStreamFunctions();
    stream = OpenMemStream(this->bytes.data(), this->bytes.size());
    decoder = OggTheora_Open(&functions, stream, stock, 0, 0, nullptr);
  }
  // The decoder reads through the stream, so it is closed first. The stream is closed even when
  // the open was refused.
  ~OpenedMovie() {
    if (decoder) OggTheora_Close(decoder);
    MemStream_Close(stream);
  }
  int ShownFrame() {
    BASEIMAGE* image = OggTheora_GetBaseImage(decoder);
    return FrameFromXrgb(image->pixels, image->pitch, image->width, image->height);
  }
  std::vector<std::uint8_t> bytes;
  StreamAccessFunctions functions;
  DWORD_PTR stream = 0;
  THEORA_DECODE_DATA* decoder = nullptr;
};

TheoraMovieRecipe Frames(int frames, int keyframeInterval = 8) {
  TheoraMovieRecipe recipe;
  recipe.frames = frames;
  recipe.keyframeInterval = keyframeInterval;
  return recipe;
}

}  // namespace

TEST(OggTheora, OpenReadsRateLengthAndSize) {
  TheoraMovieRecipe recipe = Frames(12);
  recipe.width = 80, recipe.height = 32, recipe.fpsNumerator = 25, recipe.fpsDenominator = 2;
  OpenedMovie movie(MakeTheoraMovie(recipe));
  ASSERT_NE(movie.decoder, nullptr);
  THEORA_MOVIE_INFO info{};
  ASSERT_EQ(OggTheora_GetInfo(movie.decoder, &info), 0);
  // 25 / 2 = 12.5: the rate is a fraction and must not be cut to a whole number.
  EXPECT_DOUBLE_EQ(info.FramesPerSecond, 12.5);
  EXPECT_EQ(info.FrameCount, 12);
  EXPECT_EQ(info.Width, 80);
  EXPECT_EQ(info.Height, 32);
  EXPECT_EQ(OggTheora_GetCurrentFrame(movie.decoder), 0);
  // The first frame can be shown straight after opening, without a step forward.
  EXPECT_EQ(movie.ShownFrame(), 0);
}

TEST(OggTheora, EveryFrameIsShownInOrderAndTheEndWrapsToTheStart) {
  // More frames than the stock, several keyframes, and a wrap.
  OpenedMovie movie(MakeTheoraMovie(Frames(45, 10)), 6);
  ASSERT_NE(movie.decoder, nullptr);
  for (int n = 0; n < 45; ++n) {
    ASSERT_EQ(OggTheora_GetCurrentFrame(movie.decoder), n);
    ASSERT_EQ(movie.ShownFrame(), n) << "frame " << n;
    OggTheora_IncToFrame(movie.decoder, 1);
  }
  EXPECT_EQ(OggTheora_GetCurrentFrame(movie.decoder), 0);
  EXPECT_EQ(movie.ShownFrame(), 0);
  // From frame 0, 44 + 3 x 45 = 179 steps are three full turns and 44 more, so frame 44 is shown.
  OggTheora_IncToFrame(movie.decoder, 44 + 3 * 45);
  EXPECT_EQ(movie.ShownFrame(), 44);
  // Steps of zero or less do nothing: the position stays at 44 instead of going back.
  OggTheora_IncToFrame(movie.decoder, 0);
  OggTheora_IncToFrame(movie.decoder, -5);
  EXPECT_EQ(OggTheora_GetCurrentFrame(movie.decoder), 44);
}

TEST(OggTheora, SeeksLandOnTheFrameAndClampToTheEnds) {
  OpenedMovie movie(MakeTheoraMovie(Frames(40, 7)));
  ASSERT_NE(movie.decoder, nullptr);
  struct Case {
    int asked, shown;
  };
  // The decoder is kept across the cases, so they seek both forwards and backwards. 400 is held to
  // the last frame, 39, and -3 to frame 0. With a keyframe interval of 7, 14 is a multiple of it
  // and 15 is one past.
  for (const Case c : {Case{23, 23}, Case{5, 5}, Case{39, 39}, Case{400, 39}, Case{-3, 0}, Case{14, 14}, Case{15, 15}}) {
    OggTheora_SeekToFrame(movie.decoder, c.asked);
    EXPECT_EQ(OggTheora_GetCurrentFrame(movie.decoder), c.shown);
    EXPECT_EQ(movie.ShownFrame(), c.shown) << "asked " << c.asked;
  }
  // 30 frames a second: 1.01 s is frame 30, 0.99 s frame 29.
  OggTheora_SeekToTime(movie.decoder, 1010000);
  EXPECT_EQ(movie.ShownFrame(), 30);
  OggTheora_SeekToTime(movie.decoder, 990000);
  EXPECT_EQ(movie.ShownFrame(), 29);
}

TEST(OggTheora, RefusesWhatItCannotPlay) {
  const std::vector<std::uint8_t> good = MakeTheoraMovie(Frames(4));
  std::vector<std::uint8_t> notOgg = good;
  notOgg[0] = 'X';
  // 40 bytes end inside the first Ogg page, before the 42-byte identification header is complete.
  std::vector<std::uint8_t> truncated(good.begin(), good.begin() + 40);
  const std::vector<std::vector<std::uint8_t>> refused = {
      notOgg,
      truncated,
      WithTheoraRate(good, 0, 1),
      WithTheoraRate(good, 30, 0),
      MakeTheoraMovie(Frames(0)),  // headers only: no frame
      // 65535 macroblocks across: a frame wider than 65536 pixels
      WithTheoraHeaderField(good, 10, 0xFFFF, 2),
      {},
  };
  for (size_t i = 0; i < refused.size(); ++i) {
    OpenedMovie movie(refused[i]);
    EXPECT_EQ(movie.decoder, nullptr) << "case " << i;
  }
  // A rate below one frame a second is still valid; only a zero numerator or denominator is
  // refused above.
  OpenedMovie slow(WithTheoraRate(good, 1, 2));
  ASSERT_NE(slow.decoder, nullptr);
  THEORA_MOVIE_INFO info{};
  OggTheora_GetInfo(slow.decoder, &info);
  EXPECT_DOUBLE_EQ(info.FramesPerSecond, 0.5);
}

TEST(OggTheora, SoundPagesBesideTheVideoArePassedOver) {
  TheoraMovieRecipe recipe = Frames(20);
  recipe.soundSeconds = 0.5;
  OpenedMovie movie(MakeTheoraMovie(recipe));
  ASSERT_NE(movie.decoder, nullptr);
  THEORA_MOVIE_INFO info{};
  OggTheora_GetInfo(movie.decoder, &info);
  // The count covers video frames alone, though the sound's pages lie in the same stream.
  EXPECT_EQ(info.FrameCount, 20);
  OggTheora_SeekToFrame(movie.decoder, 17);
  EXPECT_EQ(movie.ShownFrame(), 17);
}

namespace {

// The reference conversions, from the formulas over libtheora's own planes.
int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Fixed point with 14 fraction bits: 19070 / 16384 is about 1.164. The results are stored blue,
// green, red. For y = 235 and u = v = 128, 219 x 19070 >> 14 gives 254 in all three.
void ReferenceTable(int y, int u, int v, int out[3]) {
  const int l = (y - 16) * 19070;
  out[0] = Clamp255((l + (u - 128) * 33062) >> 14);
  out[1] = Clamp255((l + (128 - u) * 6406 + (128 - v) * 13320) >> 14);
  out[2] = Clamp255((l + (v - 128) * 26148) >> 14);
}

// The same conversion in floating point, with results again in blue, green, red order. Converting
// to int cuts towards zero and the factors are rounded differently, so its results can differ
// slightly from the table's; each pixel format needs its own reference.
void ReferenceFormula(int y, int u, int v, int out[3]) {
  const float l = 1.164f * float(y - 16), fu = float(u - 128), fv = float(v - 128);
  out[2] = Clamp255(int(l + 1.596f * fv));
  out[1] = Clamp255(int(l - 0.391f * fu - 0.813f * fv));
  out[0] = Clamp255(int(l + 2.018f * fu));
}

void ExpectColours(int pixelFormat, void (*reference)(int, int, int, int*)) {
  TheoraMovieRecipe recipe = Frames(3);
  recipe.colourPattern = true;
  recipe.pixelFormat = pixelFormat;
  const std::vector<std::uint8_t> bytes = MakeTheoraMovie(recipe);
  // The same bytes are decoded a second time, apart from the decoder under test, to get the planes
  // the references work on.
  const std::vector<DecodedTheoraFrame> frames = DecodeTheoraFrames(bytes);
  ASSERT_EQ(frames.size(), 3u);
  OpenedMovie movie(bytes);
  ASSERT_NE(movie.decoder, nullptr);
  OggTheora_SeekToFrame(movie.decoder, 2);
  const BASEIMAGE* image = OggTheora_GetBaseImage(movie.decoder);
  const DecodedTheoraFrame& f = frames[2];
  // Differences are counted and checked once at the end, so a wrong conversion gives one failure
  // and not one for each pixel.
  int mismatches = 0;
  for (int y = 0; y < f.yHeight; ++y) {
    for (int x = 0; x < f.yWidth; ++x) {
      const int cx = x / 2, cy = pixelFormat == 3 ? y / 2 : y / 2;
      const size_t c = size_t(cy) * f.cWidth + cx;
      int want[3];
      reference(f.y[size_t(y) * f.yWidth + x], f.cb[c], f.cr[c], want);
      // Rows are pitch bytes apart and pixels four bytes, the fourth of which must be 255.
      const std::uint8_t* got = image->pixels + size_t(y) * image->pitch + size_t(x) * 4;
      if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2] || got[3] != 255) ++mismatches;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace

TEST(OggTheora, HalfSizeChromaConvertsThroughTheTables) { ExpectColours(0, ReferenceTable); }

TEST(OggTheora, FullSizeChromaConvertsByTheFormulaAtHalfCoordinates) { ExpectColours(3, ReferenceFormula); }

namespace {
// Atomic because the decoder also works on a thread of its own. Only requests of luma size count
// it down, and fetch_sub gives the value before the subtraction: from 2, two planes pass and the
// third is refused.
std::atomic<int> g_PlanesLeft{0};
// Lets the next g_PlanesLeft luma planes (64 x 48 bytes) through, then
// refuses them.
bool RefuseLumaPlanes(size_t size) { return size != 64 * 48 || g_PlanesLeft.fetch_sub(1) > 0; }
}  // namespace

TEST(OggTheora, AStockBufferThatCannotBeMadeEndsDecodingInOrder) {
  g_PlanesLeft = 2;
  // Set before the movie is opened, so that the decoder's first luma plane is already counted.
  SetTrackedMemoryRequestHook(RefuseLumaPlanes);
  {
    OpenedMovie movie(MakeTheoraMovie(Frames(10)));
    ASSERT_NE(movie.decoder, nullptr);
    EXPECT_EQ(movie.ShownFrame(), 0);
    OggTheora_IncToFrame(movie.decoder, 1);
    EXPECT_EQ(movie.ShownFrame(), 1);
    OggTheora_IncToFrame(movie.decoder, 1);
    EXPECT_EQ(OggTheora_SetupImage(movie.decoder, 1, 0, 0, nullptr), 0);  // not hung: the frame is not there
  }
  // The hook serves the whole process, so it must be gone before other tests run. The movie is
  // closed by then, at the end of the scope above.
  SetTrackedMemoryRequestHook(nullptr);
}

// A movie of large frames keeps a stock of no more bytes than the budget
// (the frame image's size, 64 MiB at least), however many frames were
// asked for: every frame still shows in turn.  2048 x 2048 frames are
// 6 MiB each in 4:2:0, so the asked stock of 20 would hold 120 MiB.
TEST(OggTheora, TheStockOfLargeFramesIsHeldToItsByteBudget) {
  TheoraMovieRecipe recipe = Frames(24, 8);
  recipe.width = recipe.height = 2048;
  const std::vector<std::uint8_t> bytes = MakeTheoraMovie(recipe);
  // The frame image takes 16 MiB. With the 64 MiB budget and 4 MiB to spare, the limit checked
  // below is 84 MiB, well under the 136 MiB that a full stock of 20 plus the image would need.
  const LONGLONG frameImage = 2048LL * 2048 * 4, budget = 64LL << 20;
  TrackedPeak peak;
  {
    OpenedMovie movie(bytes, 20);
    ASSERT_NE(movie.decoder, nullptr);
    for (int n = 0; n < 24; ++n) {
      ASSERT_EQ(movie.ShownFrame(), n) << "frame " << n;
      OggTheora_IncToFrame(movie.decoder, 1);
    }
  }
  // The peak is read after the movie is closed, so it covers opening, playing and closing.
  EXPECT_LE(peak.Bytes(), frameImage + budget + (4LL << 20));
}

// A movie of frames past the largest a movie plays (8192 x 4368, one row of
// blocks past 8192 x 4352) is refused at open, before its frame image or
// stock is made.
TEST(OggTheora, FramesPastTheLargestAreRefusedAtOpen) {
  TheoraMovieRecipe recipe = Frames(1, 1);
  recipe.width = 8192, recipe.height = 4368;
  const std::vector<std::uint8_t> bytes = MakeTheoraMovie(recipe);
  TrackedPeak peak;
  OpenedMovie movie(bytes);
  EXPECT_EQ(movie.decoder, nullptr);
  // The frame image alone would take 8192 x 4368 x 4 bytes, about 136 MiB, so a peak under 16 MiB
  // shows that it was never made.
  EXPECT_LT(peak.Bytes(), 16 << 20);
}
