// 10000 pictures of one 32 x 32 graph in band 0, updated and drawn each
// frame, beside the same 10000 DrawGraphStretched calls made directly; the
// two kinds of frame alternate on one renderer and the ratio is taken of
// their median times.  Also one show of the range 1..10000 beside a show of
// 1..5000, whose ratio stays near 2 while the show is linear in the range.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/SpriteFrames.h"
#include "bench/SpriteGraph.h"
#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/EngineGlobals.h"

namespace {

// Times two comparisons on the picture list. Pictures fills the list with pictures at rest and
// alternates updated and drawn frames with direct draws at the same positions, ending both kinds
// with FinishFrame. ShowRange calls TimeShow for the full and the half range and compares the
// medians. Both benchmarks work on the global GamePictures, so the list is emptied before it is
// filled and again at the end.
constexpr int kPictures = 10000, kSize = 32, kWidth = 640, kHeight = 480;

void FinishFrame() {
  // The flush sends out the gathered vertices first; reading a pixel back then makes the processor
  // wait until the frame is drawn. Without the read the time would cover little more than queueing
  // the work.
  ViRer::Graphics_D3D11_FlushVertex(0, 0);
  ViRer::BASEIMAGE back{};
  const RECT one{0, 0, 1, 1};
  if (ViRer::Graphics_D3D11_ReadTargetPixels(-1, &one, &back) == 0) ViRer::FreeBaseImage(&back);
}

void FillPictures(int sprite, const std::vector<bench::Position>& at) {
  ClearPictureList(GamePictures, false);
  for (int i = 0; i < kPictures; ++i) {
    Picture p;
    p.number = i;
    p.graphHandle = sprite;
    p.divisionHandles = {sprite};
    p.width = p.height = p.startWidth = p.startHeight = kSize;
    p.targetOpacity = p.startOpacity = 255;
    // Start and target are equal and moveFramesLeft is -1, so the pictures stand still and keep
    // matching the positions of the direct draws.
    p.targetX = p.startX = at[static_cast<size_t>(i)].x;
    p.targetY = p.startY = at[static_cast<size_t>(i)].y;
    p.moveFramesLeft = -1;
    p.vacant = false;
    GamePictures.pictures.push_back(std::move(p));
  }
  // The pictures were pushed straight into the vector, so the index has to be built again before
  // the list is used.
  RebuildPictureIndex(GamePictures);
}

void Pictures(benchmark::State& state) {
  ViRer::Graphics_ResetSettings();
  ViRer::ChangeWindowMode(1);
  if (ViRer::Window_CreateMainWindow() != 0 || ViRer::InitializeGraphicsSystem() != 0) {
    state.SkipWithError("no graphics device");
    return;
  }
  // Scale and divisor of 1 keep the picture coordinates equal to the pixels used by the direct
  // draws.
  ScreenWidth = kWidth, ScreenHeight = kHeight, DisplayScale = 1, FrameDivisor = 1;
  const int sprite = bench::MakeSpriteGraph(kSize);
  const std::vector<bench::Position> at = bench::SpritePositions(kPictures, kSize, kWidth, kHeight);
  FillPictures(sprite, at);
  std::vector<double> pictureFrames, plainFrames;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    ViRer::Graphics_D3D11_ClearDrawTargets();
    UpdatePictures();
    DrawPictureLayer(0);
    FinishFrame();
    pictureFrames.push_back(bench::Seconds(start));
    start = std::chrono::steady_clock::now();
    ViRer::Graphics_D3D11_ClearDrawTargets();
    // Blend mode and opacity are set again in each direct frame, since the picture drawing before
    // it may have left other values.
    ViRer::SetDrawBlending(1, 255);
    for (const bench::Position& p : at) ViRer::DrawGraphStretched(p.x, p.y, p.x + kSize, p.y + kSize, sprite, 1);
    FinishFrame();
    plainFrames.push_back(bench::Seconds(start));
  }
  const double picture = bench::Median(pictureFrames), plain = bench::Median(plainFrames);
  state.counters["ms_per_frame"] = picture * 1000.0;
  state.counters["vs_plain_draws"] = plain > 0 ? picture / plain : 0;
  ClearPictureList(GamePictures, false);
  ViRer::TerminateGraphicsSystem();
  ViRer::Window_DestroyMainWindow();
}
BENCHMARK(Pictures)->Unit(benchmark::kMillisecond)->MinTime(2.0);

double TimeShow(int32_t last) {
  // Clearing happens before the clock starts, so each show begins with an empty list and the
  // removal of the old pictures is not timed.
  ClearPictureList(GamePictures, false);
  PictureCommandValues v;
  v.source = "a.png";
  v.delay = 1;  // the pictures are made and queued; no file is read
  const auto start = std::chrono::steady_clock::now();
  ShowFilePicture(1, last, v);
  return bench::Seconds(start);
}

void ShowRange(benchmark::State& state) {
  std::vector<double> full, half;
  for (auto _ : state) {
    full.push_back(TimeShow(kPictures));
    half.push_back(TimeShow(kPictures / 2));
  }
  ClearPictureList(GamePictures, false);
  const double f = bench::Median(full), h = bench::Median(half);
  state.counters["show_range_ms"] = f * 1000.0;
  // Twice the pictures in linear time gives about 2; a show that searched the whole list for every
  // picture would come near 4.
  state.counters["vs_half_range"] = h > 0 ? f / h : 0;
}
BENCHMARK(ShowRange)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
