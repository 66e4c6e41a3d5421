// The text renderer beside plain string drawing.
// vs_plain_strings: a 4-line, 120-character message drawn by RenderText each
// frame, against the same four lines drawn with one DrawStringToFontHandle
// each.  Both alternate in one loop; the ratio is taken of the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "Source/Library/Main/VrChar.h"
#include "bench/FrameTiming.h"
#include "Source/Library/Main/VrFont.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/presentation/FontHandleCache.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/presentation/TextRenderer.h"

namespace {

// One sample covers this many draws of the whole message, on both sides alike, so a sample is the
// time of 20 draws and not of one.
constexpr int kFramesPerSample = 20;

void Message(benchmark::State& state) {
  ViRer::Graphics_ResetSettings();
  ViRer::ChangeWindowMode(1);
  if (ViRer::Window_CreateMainWindow() != 0 || ViRer::InitializeGraphicsSystem() != 0) {
    state.SkipWithError("no graphics device");
    return;
  }
  ViRer::SelectNarrowCharCode(65001);
  ScreenState.SystemValues.Values[8] = 16;
  ScreenState.SystemValues.Values[125] = 5;
  const int font = ViRer::CreateFontToHandle("Arial", 16, 5, 34, 1, 0, 0, -1);
  // Every entry of every table gets the same handle, so whichever of them the renderer looks up,
  // it draws with the font that the plain strings use.
  for (auto& table : FontHandleCache.HandleTables) table.assign(200, font);
  const std::vector<std::string> lines = {"The quick brown fox jumps over", "the lazy dog while the message",
                                          "window types out every letter", "of its four lines of text now."};
  TextRenderer renderer;
  TextRendererConstruct(renderer);
  renderer.PaletteStale = 0;
  // A single white entry, the same colour as the 0xFFFFFF of the plain strings.
  renderer.Palette = {0xFFFFFF};
  renderer.ShowAtOnce = 1;
  for (const std::string& line : lines) renderer.Text += line + "\n";
  // Drops the last line break, so the text has four lines and no empty fifth one.
  renderer.Text.pop_back();
  // An untimed first call, with false where the timed calls pass true, keeps whatever it does out
  // of the samples.
  RenderText(renderer, false, 0.0, 1.0, 1.0);
  std::vector<double> text, plain;
  for (auto _ : state) {
    ViRer::Graphics_D3D11_ClearDrawTargets();
    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < kFramesPerSample; ++f) RenderText(renderer, true, 0.0, 1.0, 1.0);
    // Waiting once per sample, not once per draw, spreads the cost of the wait over 20 draws.
    WaitForFrame();
    text.push_back(Seconds(start));
    ViRer::Graphics_D3D11_ClearDrawTargets();
    start = std::chrono::steady_clock::now();
    // The plain lines are placed 20 pixels apart, at y = 0, 20, 40 and 60.
    for (int f = 0; f < kFramesPerSample; ++f)
      for (size_t i = 0; i < lines.size(); ++i)
        ViRer::DrawStringToFontHandle(0, static_cast<int>(i) * 20, lines[i].c_str(), 0xFFFFFF, font, 0, 0);
    WaitForFrame();
    plain.push_back(Seconds(start));
  }
  EndPlainStringsBench(state, text, plain);
}
BENCHMARK(Message)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
