// The cost the model draw batch adds to the Direct3D 11 state cache: a
// cached setter called with the value it holds and an empty batch, beside
// the same cache test written plainly here without the batch test.
#include <benchmark/benchmark.h>

#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "bench/BestTime.h"

namespace {

constexpr int kCalls = 10000000;

// The cache test of the fill-mode setter, and the store of a change.
__attribute__((noinline)) int PlainSetFillMode(int mode) {
  ViRer::D3D11_STATE_CACHE& cache = ViRer::GD3D11.State;
  if (!ViRer::GD3D11.Device) return -1;
  if (cache.RasterizerDesc.FillMode == mode && !cache.ForceRefresh) return 0;
  cache.RasterizerDesc.FillMode = mode;
  cache.RasterizerDirty = 1;
  cache.PrepareNeeded = 1;
  return 0;
}

void SetterWithoutFlush(benchmark::State& state) {
  ViRer::Graphics_ResetSettings();
  ViRer::ChangeWindowMode(1);
  ViRer::SetScreenModeParams(640, 480, 32, 60);
  if (ViRer::Window_CreateMainWindow() != 0 || ViRer::InitializeGraphicsSystem() != 0) {
    state.SkipWithError("no Direct3D 11 device");
    return;
  }
  const int mode = ViRer::GD3D11.State.RasterizerDesc.FillMode;
  double ratio = 0;
  for (auto _ : state) {
    const double setter = bench::BestTime(
        [mode] {
          for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(ViRer::Graphics_D3D11_State_SetFillMode(mode));
        },
        7);
    const double plain = bench::BestTime(
        [mode] {
          for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(PlainSetFillMode(mode));
        },
        7);
    ratio = setter / plain;
  }
  state.counters["vs_setter_without_flush"] = ratio;
  ViRer::TerminateGraphicsSystem();
  ViRer::Window_DestroyMainWindow();
}
BENCHMARK(SetterWithoutFlush)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
