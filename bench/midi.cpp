// The MIDI stand-in rendering 60 s of a generated 16-channel song offline:
// render time over the audio time rendered (`vs_real_time`).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "tools/MidiFiles.h"
#include "platform/midi/Midi.h"

// The song is loaded once, then each iteration restarts it and pulls a minute of sound block by
// block. The counter divides the time spent by the audio made, so 0.02 means 1.2 s of work for 60
// s of music.
static void BM_MidiRenderSixtySeconds(benchmark::State& state) {
  if (GGS4OpenDevice(-1, nullptr) != 0) {
    state.SkipWithError("no General MIDI sound font");
    return;
  }
  const std::vector<std::uint8_t> song = SmfBusySong(60);
  GGS4AddListFromMemory(song.data(), static_cast<int>(song.size()), 1, 1);
  constexpr std::uint32_t kBlock = MIDI_STANDIN_RATE / 100;  // 10 ms
  // 6000 blocks of 10 ms make the 60 s that the song was generated for; change one and the other
  // must follow.
  constexpr int kBlocks = 6000;
  std::vector<float> out(kBlock * 2);
  double rendered = 0.0, audio = 0.0;
  for (auto _ : state) {
    GGS4Play(0, 1, 0, 0, 0);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlocks; ++i) {
      // The clear lies inside the timed span, so its cost counts as rendering.
      std::fill(out.begin(), out.end(), 0.0f);
      Midi_MixInto(out.data(), kBlock);
      benchmark::DoNotOptimize(out.data());
    }
    rendered += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    audio += kBlocks * 0.01;
  }
  state.counters["vs_real_time"] = rendered / audio;
  Midi_Close();
}
BENCHMARK(BM_MidiRenderSixtySeconds)->Iterations(2)->Unit(benchmark::kMillisecond);
