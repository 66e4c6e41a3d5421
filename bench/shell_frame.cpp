// The shell's own work in one frame of a game with no events: the frame
// update and the input poll, outside the pacing wait, with the library
// started (its window, keyboard, mouse and pads) and software rendering.
#include <benchmark/benchmark.h>

#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "Source/Library/Main/Windows/VrWindow.h"

#include "engine/data/GameSettings.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/shell/GameFrameLoop.h"
#include "engine/shell/GameScene.h"
#include "engine/base/InputPoll.h"

namespace {

void ShellFrame(benchmark::State& state) {
  ViRer::AllowDirect3D11(0);
  if (ViRer::LibraryInit() != 0) {
    state.SkipWithError("the library did not start");
    return;
  }
  ViRer::SetAlwaysRunFlag(1);
  CurrentGameSettings.SetDefaults();
  CurrentGameSettings.EditorVersion = 300;
  ResetInputGlobals();
  SystemRuntime = SystemRuntimeState{};
  SystemRuntime.Scene = 1;
  static GameScene scene;
  GameSceneConstruct(scene);
  scene.Pacing.DrawDecision = 1;
  long long frames = 0;
  for (auto _ : state) {
    PollInput(InputState);
    GameFrameUpdate(scene);
    ++frames;
  }
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["shell_time_per_frame"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                         benchmark::Counter::OneK::kIs1000);
  ViRer::LibraryEnd();
}
BENCHMARK(ShellFrame);

}  // namespace
