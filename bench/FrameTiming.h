// Timing helpers of the drawing benchmarks: elapsed seconds, the median of
// the samples, and a wait until the device has drawn the frame.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

#include "VrGraphics.h"
#include "VrGraphicsD3D11_Draw.h"
#include "VrGraphicsD3D11_Images.h"

inline double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

inline void WaitForFrame() {
  ViRer::Graphics_D3D11_FlushVertex(0, 0);
  ViRer::BASEIMAGE back{};
  const RECT one{0, 0, 1, 1};
  if (ViRer::Graphics_D3D11_ReadTargetPixels(-1, &one, &back) == 0) ViRer::FreeBaseImage(&back);
}
