// The view-frustum box test over 1,000,000 random boxes, beside a plain
// loop doing the same eight-by-six plane tests in the same precision with
// the same early exit; the counter vs_plain_planes is the ratio of the two
// times (best of several runs each, measured side by side).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "bench/BestTime.h"

namespace {

using namespace ViRer;

constexpr int kBoxes = 1000000;

struct Box {
  VECTOR corners[8];
};

// A camera over a 640 x 480 draw area, and boxes scattered around the view
// so that some are inside, some straddle and some lie outside.
std::vector<Box> SetUpScene() {
  Graphics_ResetSettings();
  g_DrawState = GRAPHICS_DRAW_STATE{};
  g_DrawState.Targets[0].Target = DRAW_TARGET_BACK;
  SetScreenSizeValues(640, 480);
  g_DrawState.TargetWidth = 640;
  g_DrawState.TargetHeight = 480;
  ResetTransformDefaults();
  ApplyDrawArea(0, 0, 640, 480);
  RebuildProjection();
  const VECTOR_D eye{0, 100, -600}, at{0, 0, 0}, up{0, 1, 0};
  SetCameraLookAtD(&eye, &at, &up);
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> place(-1500.0f, 1500.0f), size(1.0f, 200.0f);
  std::vector<Box> boxes(kBoxes);
  for (Box& box : boxes) {
    const float x = place(random), y = place(random), z = place(random) + 1000.0f;
    const float w = size(random), h = size(random), d = size(random);
    for (int i = 0; i < 8; ++i)
      box.corners[i] = VECTOR{x + (i & 1 ? w : 0), y + (i & 2 ? h : 0), z + (i & 4 ? d : 0)};
  }
  return boxes;
}

int PlainPlanes(const VECTOR* corners, const PLANE_D* planes) {
  unsigned all = 0x3F;
  for (int i = 0; i < 8; ++i) {
    unsigned outside = 0;
    for (int k = 0; k < 6; ++k)
      if (planes[k].a * corners[i].x + planes[k].b * corners[i].y + planes[k].c * corners[i].z + planes[k].d < 0)
        outside |= 1u << k;
    if (outside == 0) return 0;
    all &= outside;
  }
  return all != 0;
}

void BM_BoxOutsideFrustum(benchmark::State& state) {
  const std::vector<Box> boxes = SetUpScene();
  PLANE_D planes[6];
  for (int k = 0; k < 6; ++k) planes[k] = g_DrawState.Transform.FrustumPlanes[k];
  int culledFront = 0, culledPlain = 0;
  auto front = [&] {
    culledFront = 0;
    for (const Box& box : boxes) culledFront += IsBoxOutsideFrustum(box.corners);
    benchmark::DoNotOptimize(culledFront);
  };
  auto plain = [&] {
    culledPlain = 0;
    for (const Box& box : boxes) culledPlain += PlainPlanes(box.corners, planes);
    benchmark::DoNotOptimize(culledPlain);
  };
  double ratio = 0;
  for (auto _ : state) ratio = bench::BestTime(front, 5) / bench::BestTime(plain, 5);
  if (culledFront != culledPlain) state.SkipWithError("the two loops disagree");
  state.counters["vs_plain_planes"] = ratio;
  state.counters["culled_share"] = double(culledFront) / kBoxes;
}
BENCHMARK(BM_BoxOutsideFrustum)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
