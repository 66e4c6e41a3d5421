// Timing helpers of the drawing benchmarks: the sprite benchmarks' elapsed
// seconds and median, and a wait until the device has drawn the frame.
#pragma once

#include "bench/SpriteFrames.h"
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
