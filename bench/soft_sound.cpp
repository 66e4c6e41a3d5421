// Soft sounds over 10 s of 44.1 kHz stereo float: the resampler to 1.5 times
// the length beside libsamplerate's medium-quality sinc converter, and the
// time stretch to 1.5 times beside the tests' plain bounded reference, each
// pair timed side by side in the same iterations.
#include <benchmark/benchmark.h>
#include <samplerate.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/wasapi/Wasapi.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "tests/fixtures/SoftSoundModels.h"

using namespace ViRer;

namespace {

// Times two soft sound operations that lengthen a generated stereo signal by half, each beside a
// reference working on the same input. SoftSoundScene starts the sound system, makes the source
// and the longer sound and fills the source; the benchmarks check Ready before they touch the
// data. The two sides run one after the other in every iteration and their medians are compared.
// The time stretch must also match its reference bit for bit.
constexpr int kRate = 44100;
constexpr LONGLONG kFrames = 10LL * kRate;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so the caller's order is kept. Five times give the third smallest, an even count
// gives the upper of the middle two, and an empty list gives 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// Music-like material: two tones and a little noise.
void FillSignal(float* x, LONGLONG frames) {
  unsigned noise = 1;
  for (LONGLONG i = 0; i < frames; ++i) {
    // A fixed seed and unsigned wrap-around make the same noise on every run.
    noise = noise * 1103515245u + 12345u;
    const double t = static_cast<double>(i) / kRate;
    // The noise lies between -0.05 and just under 0.05. With tones of 0.4 and 0.2 the left channel
    // stays within about 0.65, clear of full scale.
    const float n = static_cast<float>((noise >> 16) % 1000) / 10000.0f - 0.05f;
    x[2 * i] = static_cast<float>(0.4 * std::sin(2 * 3.14159265 * 220 * t) + 0.2 * std::sin(2 * 3.14159265 * 1330 * t)) + n;
    x[2 * i + 1] = static_cast<float>(0.4 * std::sin(2 * 3.14159265 * 330 * t)) - n;
  }
}

class SoftSoundScene {
 public:
  SoftSoundScene() {
    // The hold and the processor count are set before the sound system starts, and the destructor
    // undoes them after it has ended.
    AudioClient_SetHeld(1);
    SetSoundProcessorCountForTest(1);
    started_ = StartSoundSystem() == 0;
    source_ = MakeSoftSoundData(2, 32, kRate, kFrames, 1);
    longer_ = MakeSoftSoundData(2, 32, kRate, kFrames * 3 / 2, 1);
    if (source_ != -1) FillSignal(Data(source_), kFrames);
  }
  ~SoftSoundScene() {
    EndSoundSystem();
    SetSoundProcessorCountForTest(0);
    AudioClient_SetHeld(0);
  }
  // Data follows the handle without a check of its own, so this has to be true before it is
  // called.
  bool Ready() const { return started_ && source_ != -1 && longer_ != -1; }
  static float* Data(int handle) {
    return static_cast<float*>(
        reinterpret_cast<SOFTSOUND_HANDLE_DATA*>(GetHandleRecordOfType(handle, HANDLETYPE_SOFTSOUND))->Data);
  }
  int source_ = -1, longer_ = -1;

 private:
  bool started_ = false;
};

void Resample(benchmark::State& state) {
  SoftSoundScene scene;
  if (!scene.Ready()) {
    state.SkipWithError("no sound module");
    return;
  }
  // 441000 frames become 661500, and two channels make 1323000 floats. Multiplying before dividing
  // keeps the integer result exact.
  std::vector<float> theirs(static_cast<size_t>(kFrames * 3 / 2 * 2));
  std::vector<double> ourTimes, theirTimes;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    ResampleSoftSound(scene.source_, scene.longer_);
    ourTimes.push_back(Seconds(start));
    SRC_DATA data{};
    data.data_in = SoftSoundScene::Data(scene.source_);
    data.data_out = theirs.data();
    data.input_frames = kFrames;
    data.output_frames = kFrames * 3 / 2;
    data.src_ratio = 1.5;
    start = std::chrono::steady_clock::now();
    src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 2);
    theirTimes.push_back(Seconds(start));
    benchmark::DoNotOptimize(theirs.data());
  }
  state.counters["vs_libsamplerate"] = Median(ourTimes) / Median(theirTimes);
}

void TimeStretch(benchmark::State& state) {
  SoftSoundScene scene;
  if (!scene.Ready()) {
    state.SkipWithError("no sound module");
    return;
  }
  std::vector<float> reference(static_cast<size_t>(kFrames * 3 / 2 * 2));
  std::vector<double> ourTimes, theirTimes;
  const float* x = SoftSoundScene::Data(scene.source_);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    TimeStretchSoftSound(scene.source_, scene.longer_);
    ourTimes.push_back(Seconds(start));
    start = std::chrono::steady_clock::now();
    // The samples are interleaved, so each channel starts at its own offset c and moves on by a
    // step of 2.
    for (int c = 0; c < 2; ++c)
      soft_sound_model::StretchModel<float>::Run(x + c, kFrames, reference.data() + c, kFrames * 3 / 2, 2, kRate);
    theirTimes.push_back(Seconds(start));
    benchmark::DoNotOptimize(reference.data());
  }
  const float* ours = SoftSoundScene::Data(scene.longer_);
  // The bytes are compared, not the values, so even 0.0 and -0.0 would count as different. The
  // check covers the result of the last iteration and stays out of the timing.
  if (std::memcmp(ours, reference.data(), reference.size() * sizeof(float)) != 0)
    state.SkipWithError("the stretch differs from the reference");
  state.counters["vs_bounded_reference"] = Median(ourTimes) / Median(theirTimes);
}

}  // namespace

BENCHMARK(Resample)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(TimeStretch)->Unit(benchmark::kMillisecond)->Iterations(5);
