// Mixing 32 playing buffers (resampled, with gain) into 10 ms of 48 kHz
// stereo float, the WASAPI shared-mode format.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/wasapi/Wasapi.h"
#include "Source/Library/Main/VrSound_Internal.h"

using namespace ViRer;

// The mix rate is forced to 48000 before the 44100 Hz buffers are set up, so each of them needs
// resampling whatever rate the output device reported.
static void BM_Mix32Buffers(benchmark::State& state) {
  AudioClient_SetHeld(1);
  SetSoundProcessorCountForTest(1);
  if (StartSoundSystem() != 0) {
    state.SkipWithError("no sound output");
    return;
  }
  SoundSysData.Output.MixFormat.nSamplesPerSec = 48000;
  WAVEFORMATEX f{};
  f.wFormatTag = 1;
  f.nChannels = 2;
  f.nSamplesPerSec = 44100;
  f.wBitsPerSample = 16;
  f.nBlockAlign = 4;
  f.nAvgBytesPerSec = 44100 * 4;
  std::vector<SOUNDBUFFER> buffers(32);
  for (size_t i = 0; i < buffers.size(); ++i) {
    // 44100 * 4 bytes is one second of 16-bit stereo, which the fill loop below covers exactly
    // with 44100 * 2 shorts.
    SetupSoundBuffer(&buffers[i], 44100 * 4, &f, nullptr, 1, 0, 0);
    short* d = static_cast<short*>(buffers[i].Wave->Data);
    // The mask keeps samples within 0 to 16383, and the i * 101 offset gives each buffer different
    // data.
    for (int j = 0; j < 44100 * 2; ++j) d[j] = static_cast<short>((j * 37 + static_cast<int>(i) * 101) & 0x3FFF);
    SetSoundBufferVolumeAll(&buffers[i], -600);
    SetSoundBufferPan(&buffers[i], static_cast<int>(i) * 300 - 4800);
    PlaySoundBuffer(&buffers[i], 1);
  }
  const int frames = 480;
  std::vector<float> out(frames * 2);
  for (auto _ : state) {
    // Left and right interleave in one array, so each channel steps 8 bytes, two floats, per
    // frame.
    MixPlayingSoundBuffers(out.data(), out.data() + 1, 8, frames);
    benchmark::DoNotOptimize(out.data());
  }
  // The rate divides by the elapsed seconds and the inversion turns that over: 2000 iterations in
  // 0.5 s give 2 / 0.5 = 4, inverted 0.25 ms a block.
  state.counters["ms_per_10ms_block"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1000.0,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  for (SOUNDBUFFER& b : buffers) ReleaseSoundBuffer(&b);
  EndSoundSystem();
  AudioClient_SetHeld(0);
}
BENCHMARK(BM_Mix32Buffers);
