// Graphs fed by a Theora movie on the Direct3D 11 device and in software
// mode: the movie queries and controls of a graph, the frame the clock
// names read back from the graph (drawn from the Y and UV graphs by the
// Y/UV filter at shader level 200 and above, else converted by the
// decoder; video range either way), and the Y and UV graphs at shader level
// 200 and above.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphFilter_Internal.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrUseCLibOgg.h"
#include "Source/Library/Main/Windows/VrMovieWin.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "Source/Library/Main/Windows/VrWindow_Hooks.h"
#include "tests/fixtures/MovieGraphics.h"
#include "tests/fixtures/PngFixtures.h"
#include "tests/fixtures/TheoraMovies.h"

using namespace ViRer;

namespace {

// The parameter picks software mode (true) or the Direct3D 11 device (false). SetUp keeps the
// movie only as bytes, so each test loads and releases its own graph between Start and Stop and
// moves MovieGraphics::Clock by hand; no test waits for real time.
class MovieGraphTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    MovieGraphics::Start(GetParam(), 5000000);
    TheoraMovieRecipe recipe;
    // At 33333 microseconds a frame, 40 frames last about 1333 ms, which leaves room for the seek
    // to 1200 ms.
    recipe.frames = 40;
    bytes_ = MakeTheoraMovie(recipe);
  }
  void TearDown() override { MovieGraphics::Stop(); }
  // Reads the frame number back out of the graph's own pixels, so a test sees what is shown and
  // not what the movie reports. Gives -1 when the readback fails.
  int ShownFrame(int graph) {
    BASEIMAGE image{};
    if (ReadGraphRegionToBaseImage(graph, &image, nullptr) != 0) return -1;
    // FrameFromXrgb takes rows of four-byte pixels, so the readback is copied channel by channel
    // into such an image, whatever its own pixel layout.
    BASEIMAGE xrgb{};
    MakeXRGB8BaseImage(image.width, image.height, &xrgb);
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        int r, g, b, a;
        GetBaseImagePixel(&image, x, y, &r, &g, &b, &a);
        // Rows are stepped by pitch, not by width * 4, since a row may carry padding. The bytes
        // lie in the order blue, green, red, filler.
        BYTE* p = xrgb.pixels + size_t(y) * xrgb.pitch + size_t(x) * 4;
        p[0] = BYTE(b), p[1] = BYTE(g), p[2] = BYTE(r), p[3] = 255;
      }
    const int frame = FrameFromXrgb(xrgb.pixels, xrgb.pitch, xrgb.width, xrgb.height);
    FreeBaseImage(&xrgb);
    FreeBaseImage(&image);
    return frame;
  }
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

TEST_P(MovieGraphTest, AGraphShowsTheFrameItsMoviesClockNames) {
  const int graph = CreateGraphFromMemoryImage(bytes_.data(), int(bytes_.size()), nullptr, 0, 1, 0);
  ASSERT_NE(graph, -1);
  int w = 0, h = 0;
  GetGraphHandleSize(graph, &w, &h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  EXPECT_EQ(GetGraphMovieTotalFrames(graph), 40);
  EXPECT_EQ(GetGraphMovieFrameTime(graph), 33333);
  EXPECT_EQ(GetGraphMovieState(graph), 0);
  EXPECT_EQ(PlayGraphMovie(graph, 1, 0), 0);
  EXPECT_EQ(GetGraphMovieState(graph), 1);
  // The clock counts microseconds: 500000 on is 500 ms, and 500000 / 33333 gives frame 15.
  MovieGraphics::Clock += 500000;
  EXPECT_EQ(TellGraphMovie(graph), 500);
  EXPECT_EQ(GetGraphMovieTime64(graph), 500000);
  // No draw comes between the clock's move and this readback, so the frame must come up to date
  // without one.
  EXPECT_EQ(ShownFrame(graph), 15);
  // 1200 ms at 33333 microseconds a frame is frame 36.
  EXPECT_EQ(SeekGraphMovie(graph, 1200), 0);
  EXPECT_EQ(PauseGraphMovie(graph, 0), 0);
  EXPECT_EQ(GetGraphMovieState(graph), 0);
  // The pause must hold against this step: a movie still running would stand at 1700 ms, past its
  // end, and not at frame 36.
  MovieGraphics::Clock += 500000;
  DrawGraphAt(0, 0, graph, 0);
  EXPECT_EQ(ShownFrame(graph), 36);
  EXPECT_EQ(SetGraphMovieVolume(5000, graph), 0);
  EXPECT_EQ(SetGraphMoviePlaySpeed(graph, 2.0), 0);
  ReleaseGraphHandle(graph);
  // The graph owns its movie, so releasing the graph must leave no movie handle behind.
  EXPECT_EQ(HandleTypeManagerTable[MOVIE_HANDLE_TYPE].Num, 0);
}

// Both graphs are looked up straight after loading, before any play or draw, so they must exist
// from the load on.
TEST_P(MovieGraphTest, YAndUVGraphsAreMadeOnlyAtShaderLevel200) {
  const int graph = CreateGraphFromMemoryImage(bytes_.data(), int(bytes_.size()), nullptr, 0, 1, 0);
  ASSERT_NE(graph, -1);
  const MOVIE_HANDLE_DATA* movie = GetMovieRecord(GetGraphRecord(graph, 0)->Source->MovieHandle);
  ASSERT_NE(movie, nullptr);
  const int y = OggTheora_GetYGraph(movie->Theora), uv = OggTheora_GetUVGraph(movie->Theora);
  if (GetShaderModelLevel() < 200) {
    EXPECT_EQ(y, -1);
    EXPECT_EQ(uv, -1);
  } else {
    int w = 0, h = 0;
    ASSERT_EQ(GetGraphHandleSize(y, &w, &h), 0);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    ASSERT_EQ(GetGraphHandleSize(uv, &w, &h), 0);
    // One chroma sample serves two pixels each way, so 64x48 luma comes with 32x24 chroma.
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 24);
  }
  // The Y and UV graphs are not released here, as they belong to the movie's decoder.
  ReleaseGraphHandle(graph);
}

// Tells two cases apart: a valid graph without a movie accepts play and pause with 0 and reports
// zero frames and time, while a handle that names no graph gives -1.
TEST_P(MovieGraphTest, AStillImageGraphHasNoMovie) {
  const PngBytes png = SolidPng(8, 8, 10, 20, 30);
  const int graph = CreateGraphFromMemoryImage(png.data(), int(png.size()), nullptr, 0, 1, 0);
  ASSERT_NE(graph, -1);
  EXPECT_EQ(PauseGraphMovie(graph, 0), 0);
  EXPECT_EQ(PlayGraphMovie(graph, 1, 0), 0);
  EXPECT_EQ(GetGraphMovieTotalFrames(graph), 0);
  EXPECT_EQ(GetGraphMovieFrameTime(graph), 0);
  EXPECT_EQ(TellGraphMovie(-5), -1);
  EXPECT_EQ(GetGraphMovieState(-5), -1);
  ReleaseGraphHandle(graph);
}

INSTANTIATE_TEST_SUITE_P(Devices, MovieGraphTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Software" : "Direct3D11"; });

namespace {

// The cast drops the fraction, so 254.9 becomes 254; a back end that rounds may differ by one from
// this alone.
int ClampChannel(double value) { return int(std::clamp(value, 0.0, 255.0)); }

// A frame of coloured gradients shown by a graph, read back on each of the
// three back ends, against the video-range conversion worked out here from
// the planes libtheora decodes: every back end within the conversion's
// rounding, the shader back ends through the Y and UV graphs.
TEST(MovieGraphColours, EveryBackEndShowsTheVideoRangeConversion) {
  TheoraMovieRecipe recipe;
  recipe.frames = 20;
  recipe.colourPattern = true;
  const std::vector<std::uint8_t> bytes = MakeTheoraMovie(recipe);
  const std::vector<DecodedTheoraFrame> decoded = DecodeTheoraFrames(bytes);
  ASSERT_EQ(decoded.size(), 20u);
  // Index 15 must stay in step with the clock's move of 500000 microseconds below.
  const DecodedTheoraFrame& planes = decoded[15];
  struct BackEnd {
    const char* name;
    bool software, direct3D9;
  } backEnds[] = {{"Direct3D 11", false, false}, {"Direct3D 9", false, true}, {"software", true, false}};
  for (const BackEnd& backEnd : backEnds) {
    SCOPED_TRACE(backEnd.name);
    // Each back end needs its own Start and Stop, and the graph has to be loaded anew, since it
    // lives on the device of its round.
    MovieGraphics::Start(backEnd.software, 5000000, backEnd.direct3D9);
    // Only software mode may stay under level 200; this shows that both devices will take the Y
    // and UV path.
    EXPECT_EQ(backEnd.software, GetShaderModelLevel() < 200);
    const int graph = CreateGraphFromMemoryImage(bytes.data(), int(bytes.size()), nullptr, 0, 1, 0);
    ASSERT_NE(graph, -1);
    ASSERT_EQ(PlayGraphMovie(graph, 1, 0), 0);
    MovieGraphics::Clock += 500000;  // frame 15
    ASSERT_EQ(TellGraphMovie(graph), 500);
    BASEIMAGE shown{};
    ASSERT_EQ(ReadGraphRegionToBaseImage(graph, &shown, nullptr), 0);
    int worst = 0;
    for (int y = 0; y < shown.height; ++y)
      for (int x = 0; x < shown.width; ++x) {
        // A chroma sample covers a 2x2 block: pixel (5, 3) reads column 2 of chroma row 1.
        const size_t c = size_t(y / 2) * size_t(planes.cWidth) + size_t(x / 2);
        // Video-range luma starts at 16: 16 gives 0, and 235 gives 1.164 * 219, about 254.9.
        const double l = 1.164 * (planes.y[size_t(y) * size_t(planes.yWidth) + size_t(x)] - 16);
        const double u = planes.cb[c] - 128.0, v = planes.cr[c] - 128.0;
        const int expected[3] = {ClampChannel(l + 1.596 * v), ClampChannel(l - 0.391 * u - 0.813 * v),
                                 ClampChannel(l + 2.018 * u)};
        int r = 0, g = 0, b = 0, a = 0;
        GetBaseImagePixel(&shown, x, y, &r, &g, &b, &a);
        const int got[3] = {r, g, b};
        for (int i = 0; i < 3; ++i) worst = std::max(worst, std::abs(got[i] - expected[i]));
      }
    // Checked once on the largest error of any channel, so a bad picture gives one failure and not
    // thousands.
    EXPECT_LE(worst, 2);
    FreeBaseImage(&shown);
    ReleaseGraphHandle(graph);
    MovieGraphics::Stop();
  }
}

}  // namespace
