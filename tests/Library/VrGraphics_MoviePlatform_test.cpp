// Graphs fed by movies of the platform paths (an MP4 made by the ffmpeg
// program, read by Media Foundation or, with its entries missing, by
// DirectShow) and by Ogg Theora movies (made by libtheora's encoder) on the
// Direct3D 11 device and in software mode.  At shader level 200 and above a
// frame reaches the graph as Y and UV graphs through the Y/UV filter, below
// it as RGB pixels: both show the frame the movie names, each in the
// colours of its own conversion, checked against references written from
// the formulas over the frame's planes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cmath>
#include <thread>
#include <tuple>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphFilter_Internal.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrUseCLibOgg.h"
#include "Source/Library/Main/Windows/VrMovieWin.h"
#include "Source/Library/Main/Windows/VrUseCStrmBaseFilter.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "platform/kernel/KernelUtf8.h"
#include "platform/module/Module.h"
#include "tests/fixtures/MovieFiles.h"
#include "tests/fixtures/MovieGraphics.h"
#include "tests/fixtures/TheoraMovies.h"

using namespace ViRer;

namespace {

int Clamp(double value) { return int(std::clamp(value, 0.0, 255.0)); }

// Blue, green and red of one pixel from its luma and chroma.
struct Rgb {
  int b, g, r;
};
// The Y/UV filter's conversion of a game's call and of the platform decoders'
// frames: full range.
Rgb FullRange(int y, int u, int v) {
  u -= 128, v -= 128;
  return {Clamp(y + 1.772 * u), Clamp(y - 0.344 * u - 0.714 * v), Clamp(y + 1.402 * v)};
}
// The library's own RGB conversion: video range.
Rgb VideoRange(int y, int u, int v) {
  const double l = 1.164 * (y - 16);
  u -= 128, v -= 128;
  return {Clamp(l + 2.018 * u), Clamp(l - 0.391 * u - 0.813 * v), Clamp(l + 1.596 * v)};
}

struct Planes {
  const BYTE* y;
  const BYTE* uv;
  int yPitch, uvPitch;
};

// The MP4 in a colour whose U and V differ, so that a swap shows.
MovieRecipe ColouredMp4() {
  MovieRecipe recipe = kMp4Movie;
  recipe.cb = 100;
  recipe.cr = 170;
  return recipe;
}

// Software mode (true or false) and Media Foundation (true) or DirectShow.
using Setting = std::tuple<bool, bool>;

class PlatformMovieGraphTest : public ::testing::TestWithParam<Setting> {
 protected:
  bool Software() const { return std::get<0>(GetParam()); }
  bool MediaFoundation() const { return std::get<1>(GetParam()); }
  void SetUp() override {
    path_ = MakeFfmpegMovie(scratch_, ColouredMp4());
    ASSERT_FALSE(path_.empty()) << "the ffmpeg program (with libx264 and the AAC encoder) is needed";
    if (!MediaFoundation()) PlatformModule_SetMissing("mfplat.dll", nullptr, true);
    LoadSystemFunctionTable();
    MovieGraphics::Start(Software(), 1000000);
  }
  void TearDown() override {
    MovieGraphics::Stop();
    ReleaseSystemFunctionTable();
    PlatformModule_SetMissing("mfplat.dll", nullptr, false);
  }
  int Load() {
    const std::u16string file = Kernel_ToUtf16(path_);
    return LoadGraphFromFileW(reinterpret_cast<const WCHAR*>(file.c_str()), 1);
  }
  // Plays the movie to about frame 15: Media Foundation by the test's
  // clock, DirectShow by its graph's clock, paused there.
  static void PlayToTheMiddle(int graph) {
    ASSERT_EQ(PlayGraphMovie(graph, 1, 0), 0);
    MovieGraphics::Clock += 1500000;
    const auto start = std::chrono::steady_clock::now();
    while (TellGraphMovie(graph) < 1500 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
      DrawGraphAt(0, 0, graph, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(PauseGraphMovie(graph, 0), 0);
    DrawGraphAt(0, 0, graph, 0);
  }
  // The planes of the frame the movie holds, where it keeps them.
  static bool FramePlanes(const MOVIE_HANDLE_DATA* m, Planes* planes) {
    if (m->Decoder == MOVIE_DECODER_MEDIA_FOUNDATION) {
      *planes = {m->Mf.YBuffer, m->Mf.UVBuffer, m->Mf.YPitch, m->Mf.UVPitch};
      return true;
    }
    const D_CMovieRender* r = m->DShow.Renderer;
    if (r == nullptr || r->YPlane == nullptr) return false;
    *planes = {r->YPlane, r->UVPlane, r->YPitch, r->UVPitch};
    return true;
  }
  ScratchFolder scratch_;
  std::string path_;
};

std::string SettingName(const ::testing::TestParamInfo<Setting>& info) {
  return std::string(std::get<0>(info.param) ? "Software" : "Direct3D11") +
         (std::get<1>(info.param) ? "MediaFoundation" : "DirectShow");
}

}  // namespace

TEST_P(PlatformMovieGraphTest, TheGraphShowsTheNamedFrameInTheColoursOfItsPath) {
  const int graph = Load();
  ASSERT_NE(graph, -1);
  const MOVIE_HANDLE_DATA* m = GetMovieRecord(GetGraphRecord(graph, 0)->Source->MovieHandle);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->Decoder, MediaFoundation() ? MOVIE_DECODER_MEDIA_FOUNDATION : MOVIE_DECODER_DIRECTSHOW);
  PlayToTheMiddle(graph);
  const bool yuv = GetShaderModelLevel() >= 200;
  EXPECT_EQ(yuv, !Software());
  EXPECT_EQ(m->YuvFrame, yuv ? 1 : 0);
  if (yuv) {
    int w = 0, h = 0;
    ASSERT_EQ(GetGraphHandleSize(m->YGraph, &w, &h), 0);
    EXPECT_EQ(w, kMp4Movie.width);
    EXPECT_EQ(h, kMp4Movie.height);
    ASSERT_EQ(GetGraphHandleSize(m->UVGraph, &w, &h), 0);
    EXPECT_EQ(w, kMp4Movie.width / 2);
    EXPECT_EQ(h, kMp4Movie.height / 2);
  } else {
    EXPECT_EQ(m->YGraph, -1);
    EXPECT_EQ(m->UVGraph, -1);
  }
  // The frame the movie stands at, as its time tells.
  const int frame = int(std::lround(TellGraphMovie(graph) * kMp4Movie.rate / 1000.0));
  if (MediaFoundation()) EXPECT_EQ(frame, 15);
  BASEIMAGE shown{};
  ASSERT_EQ(ReadGraphRegionToBaseImage(graph, &shown, nullptr), 0);
  // The movie renderer converts at full range, as the Y/UV filter does.
  const bool fullRange = yuv || !MediaFoundation();
  const auto convert = fullRange ? &FullRange : &VideoRange;
  const MovieRecipe recipe = ColouredMp4();
  int r = 0, g = 0, b = 0, a = 0;
  GetBaseImagePixel(&shown, kMp4Movie.width / 2, kMp4Movie.height / 2, &r, &g, &b, &a);
  // The painted colour of the frame the time names (the graph of
  // DirectShow may have shown one more or less when it paused).
  int nearest = -1, nearestError = 1 << 30;
  for (int f = frame - 1; f <= frame + 1; ++f) {
    const Rgb painted = convert(16 + 6 * f, recipe.cb, recipe.cr);
    const int error = std::max({std::abs(r - painted.r), std::abs(g - painted.g), std::abs(b - painted.b)});
    if (error < nearestError) nearest = f, nearestError = error;
  }
  EXPECT_LE(nearestError, 4) << r << " " << g << " " << b;
  if (MediaFoundation()) EXPECT_EQ(nearest, frame);
  // Every pixel against the conversion of its path over the frame's planes.
  Planes p{};
  if (FramePlanes(m, &p)) {
    int worst = 0;
    for (int y = 0; y < shown.height; ++y)
      for (int x = 0; x < shown.width; ++x) {
        const BYTE* c = p.uv + size_t(y / 2) * p.uvPitch + size_t(x / 2) * 2;
        const int luma = p.y[size_t(y) * p.yPitch + x];
        const Rgb want = convert(luma, c[0], c[1]);
        GetBaseImagePixel(&shown, x, y, &r, &g, &b, &a);
        worst = std::max({worst, std::abs(r - want.r), std::abs(g - want.g), std::abs(b - want.b)});
      }
    EXPECT_LE(worst, 2);
  }
  FreeBaseImage(&shown);
  ReleaseGraphHandle(graph);
  EXPECT_EQ(HandleTypeManagerTable[MOVIE_HANDLE_TYPE].Num, 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, PlatformMovieGraphTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()), SettingName);

namespace {

// The largest difference of any channel over the picture between the shown
// image and the conversion of a decoded frame's planes (U and V swapped
// when asked), and the mean difference.
struct FrameError {
  int worst;
  double mean;
};
FrameError ErrorAgainst(BASEIMAGE& shown, const DecodedTheoraFrame& f, Rgb (*convert)(int, int, int),
                        bool swapped = false) {
  FrameError e{0, 0};
  const int cx = f.yWidth / f.cWidth, cy = f.yHeight / f.cHeight;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) {
      const size_t c = size_t(y / cy) * f.cWidth + size_t(x / cx);
      const int u = swapped ? f.cr[c] : f.cb[c], v = swapped ? f.cb[c] : f.cr[c];
      const Rgb want = convert(f.y[size_t(y) * f.yWidth + x], u, v);
      int r = 0, g = 0, b = 0, a = 0;
      GetBaseImagePixel(&shown, x, y, &r, &g, &b, &a);
      const int error = std::max({std::abs(r - want.r), std::abs(g - want.g), std::abs(b - want.b)});
      e.worst = std::max(e.worst, error);
      e.mean += error;
    }
  e.mean /= double(shown.width) * shown.height;
  return e;
}

// A Theora movie in a colour pattern (its luma moving on by one a frame,
// U and V apart), loaded from a file; software mode as the parameter.
class TheoraMovieGraphTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    TheoraMovieRecipe recipe;
    recipe.colourPattern = true;
    bytes_ = MakeTheoraMovie(recipe);
    frames_ = DecodeTheoraFrames(bytes_);
    ASSERT_EQ(int(frames_.size()), recipe.frames);
    path_ = scratch_.Path("pattern.ogv");
    WriteFileBytes(path_, bytes_);
    MovieGraphics::Start(GetParam(), 1000000);
  }
  void TearDown() override { MovieGraphics::Stop(); }
  int Load() {
    const std::u16string file = Kernel_ToUtf16(path_);
    return LoadGraphFromFileW(reinterpret_cast<const WCHAR*>(file.c_str()), 1);
  }
  ScratchFolder scratch_;
  std::string path_;
  std::vector<std::uint8_t> bytes_;
  std::vector<DecodedTheoraFrame> frames_;
};

}  // namespace

TEST_P(TheoraMovieGraphTest, TheGraphShowsTheNamedFrameInTheColoursOfItsPath) {
  const int graph = Load();
  ASSERT_NE(graph, -1);
  const MOVIE_HANDLE_DATA* m = GetMovieRecord(GetGraphRecord(graph, 0)->Source->MovieHandle);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->Decoder, MOVIE_DECODER_THEORA);
  ASSERT_EQ(PlayGraphMovie(graph, 1, 0), 0);
  MovieGraphics::Clock += 500000;
  ASSERT_EQ(PauseGraphMovie(graph, 0), 0);
  DrawGraphAt(0, 0, graph, 0);
  ASSERT_EQ(OggTheora_GetCurrentFrame(m->Theora), 15);
  const bool yuv = GetShaderModelLevel() >= 200;
  EXPECT_EQ(yuv, !GetParam());
  EXPECT_EQ(m->YuvFrame, yuv ? 1 : 0);
  // The Y and UV graphs are the decoder's; the record keeps none of its own.
  EXPECT_EQ(m->YGraph, -1);
  EXPECT_EQ(m->UVGraph, -1);
  int yGraph = -1, uvGraph = -1;
  EXPECT_EQ(GetMovieYuvGraphs(m, &yGraph, &uvGraph), yuv ? 1 : 0);
  // (Their sizes are checked by the Theora graph suite.)
  EXPECT_EQ(yGraph, OggTheora_GetYGraph(m->Theora));
  EXPECT_EQ(uvGraph, OggTheora_GetUVGraph(m->Theora));
  EXPECT_EQ(yGraph != -1 && uvGraph != -1, yuv);
  BASEIMAGE shown{};
  ASSERT_EQ(ReadGraphRegionToBaseImage(graph, &shown, nullptr), 0);
  ASSERT_EQ(shown.width, 64);
  ASSERT_EQ(shown.height, 48);
  // A Theora picture is limited range on either path: the Y/UV filter
  // expands it as the decoder's own conversion does.
  const auto convert = &VideoRange;
  // The frame shown is the one whose planes it matches best (the luma moves
  // on by one a frame), and it matches every pixel of them.
  int nearest = -1;
  double nearestMean = 1e9;
  for (int f = 0; f < int(frames_.size()); ++f) {
    const double mean = ErrorAgainst(shown, frames_[size_t(f)], convert).mean;
    if (mean < nearestMean) nearest = f, nearestMean = mean;
  }
  EXPECT_EQ(nearest, 15);
  EXPECT_LE(ErrorAgainst(shown, frames_[15], convert).worst, 2);
  // The other range, or U and V swapped, would not pass.
  EXPECT_GT(ErrorAgainst(shown, frames_[15], &FullRange).worst, 2);
  EXPECT_GT(ErrorAgainst(shown, frames_[15], convert, true).worst, 20);
  FreeBaseImage(&shown);
  ReleaseGraphHandle(graph);
  EXPECT_EQ(HandleTypeManagerTable[MOVIE_HANDLE_TYPE].Num, 0);
}

// The decoder's Y and UV graphs go with the movie and with nothing else:
// releasing the graph deletes them once, and another graph's movie makes
// its own.  (The first draw made whatever the filters keep for later.)
TEST_P(TheoraMovieGraphTest, TheDecodersGraphsGoWithItsMovie) {
  const int first = Load();
  ASSERT_NE(first, -1);
  const MOVIE_HANDLE_DATA* m = GetMovieRecord(GetGraphRecord(first, 0)->Source->MovieHandle);
  ASSERT_NE(m, nullptr);
  DrawGraphAt(0, 0, first, 0);
  const int yGraph = OggTheora_GetYGraph(m->Theora), uvGraph = OggTheora_GetUVGraph(m->Theora);
  const int before = HandleTypeManagerTable[GRAPH_HANDLE_TYPE].Num;
  ReleaseGraphHandle(first);
  EXPECT_EQ(HandleTypeManagerTable[MOVIE_HANDLE_TYPE].Num, 0);
  // The graph and, at shader level 200 and above, its movie's two images.
  EXPECT_EQ(HandleTypeManagerTable[GRAPH_HANDLE_TYPE].Num, before - (yGraph != -1 ? 3 : 1));
  int w = 0, h = 0;
  if (yGraph != -1) EXPECT_EQ(GetGraphHandleSize(yGraph, &w, &h), -1);
  if (uvGraph != -1) EXPECT_EQ(GetGraphHandleSize(uvGraph, &w, &h), -1);
  const int second = Load();
  ASSERT_NE(second, -1);
  ASSERT_EQ(PlayGraphMovie(second, 1, 0), 0);
  MovieGraphics::Clock += 200000;
  DrawGraphAt(0, 0, second, 0);
  const MOVIE_HANDLE_DATA* n = GetMovieRecord(GetGraphRecord(second, 0)->Source->MovieHandle);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(OggTheora_GetCurrentFrame(n->Theora), 6);
  ReleaseGraphHandle(second);
  EXPECT_EQ(HandleTypeManagerTable[GRAPH_HANDLE_TYPE].Num, before - (yGraph != -1 ? 3 : 1));
}

// The same on the Direct3D 11 device alone, whose shader level makes Y and
// UV images.
class TheoraYuvGraphTest : public TheoraMovieGraphTest {};

// A Y image deleted under the decoder: the frame it held is drawn from the
// RGB image instead, and the next frame makes both images again.
TEST_P(TheoraYuvGraphTest, AYImageDeletedUnderTheDecoderFallsBackToRgbUntilTheNextFrame) {
  ASSERT_GE(GetShaderModelLevel(), 200);
  const int graph = Load();
  ASSERT_NE(graph, -1);
  const MOVIE_HANDLE_DATA* m = GetMovieRecord(GetGraphRecord(graph, 0)->Source->MovieHandle);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(PlayGraphMovie(graph, 1, 0), 0);
  MovieGraphics::Clock += 300000;
  DrawGraphAt(0, 0, graph, 0);
  ASSERT_EQ(OggTheora_GetCurrentFrame(m->Theora), 9);
  ASSERT_EQ(ReleaseGraphHandle(OggTheora_GetYGraph(m->Theora)), 0);
  EXPECT_EQ(OggTheora_GetYGraph(m->Theora), -1);
  DrawGraphAt(0, 0, graph, 0);
  EXPECT_EQ(m->YuvFrame, 0);
  BASEIMAGE shown{};
  ASSERT_EQ(ReadGraphRegionToBaseImage(graph, &shown, nullptr), 0);
  EXPECT_LE(ErrorAgainst(shown, frames_[9], &VideoRange).worst, 2);
  FreeBaseImage(&shown);
  MovieGraphics::Clock += 100000;
  DrawGraphAt(0, 0, graph, 0);
  ASSERT_EQ(OggTheora_GetCurrentFrame(m->Theora), 12);
  EXPECT_EQ(m->YuvFrame, 1);
  EXPECT_NE(OggTheora_GetYGraph(m->Theora), -1);
  ASSERT_EQ(ReadGraphRegionToBaseImage(graph, &shown, nullptr), 0);
  EXPECT_LE(ErrorAgainst(shown, frames_[12], &VideoRange).worst, 2);
  FreeBaseImage(&shown);
  ReleaseGraphHandle(graph);
  EXPECT_EQ(HandleTypeManagerTable[MOVIE_HANDLE_TYPE].Num, 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, TheoraMovieGraphTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Software" : "Direct3D11"; });
INSTANTIATE_TEST_SUITE_P(Direct3D11, TheoraYuvGraphTest, ::testing::Values(false));
