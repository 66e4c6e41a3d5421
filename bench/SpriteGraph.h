// The graph the sprite benchmarks draw: size x size texels of a gradient
// with varying alpha.
#pragma once

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics_Internal.h"

namespace bench {

inline int MakeSpriteGraph(int size) {
  ViRer::BASEIMAGE image{};
  ViRer::MakeARGB8BaseImage(size, size, &image);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) ViRer::SetBaseImagePixel(&image, x, y, x * 8, y * 8, 128, (x + y) * 4);
  const int graph = ViRer::MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  ViRer::FreeBaseImage(&image);
  return graph;
}

}  // namespace bench
