// Timing helpers of the drawing benchmarks: the sprite benchmarks' elapsed
// seconds and median, and a wait until the device has drawn the frame.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/SpriteFrames.h"
#include "Source/Library/Main/VrFont.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"

using bench::Median;
using bench::Seconds;

inline void WaitForFrame() {
  ViRer::Graphics_D3D11_FlushVertex(0, 0);
  ViRer::BASEIMAGE back{};
  const RECT one{0, 0, 1, 1};
  if (ViRer::Graphics_D3D11_ReadTargetPixels(-1, &one, &back) == 0) ViRer::FreeBaseImage(&back);
}

// The text benchmarks' end: the ratio of the medians against plain strings,
// then the fonts, the device and the window go.
inline void EndPlainStringsBench(benchmark::State& state, const std::vector<double>& measured,
                                 const std::vector<double>& plain) {
  const double a = Median(measured), b = Median(plain);
  state.counters["vs_plain_strings"] = b > 0 ? a / b : 0;
  ViRer::DeleteAllFontHandles();
  ViRer::TerminateGraphicsSystem();
  ViRer::Window_DestroyMainWindow();
}
