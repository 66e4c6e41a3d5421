// A 60 s 44.1 kHz stereo MP3 (made by sox) converted whole by the sound
// converter's Audio Compression Manager kind, its DirectShow kind and its
// Media Foundation kind, each against libmpg123's own feed loop over the
// same bytes (mpg123_feed and mpg123_decode into one output).  The counters
// vs_mpg123_feed (the ACM kind), dshow_vs_mpg123_feed and mf_vs_mpg123_feed
// are ratios of times.
#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrSoundConvert.h"
#include "Source/Library/Main/Windows/VrSoundConvertWin.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "bench/BestTime.h"

using namespace ViRer;

namespace {

// Decodes one generated MP3 through three kinds of the sound converter and through libmpg123, and
// compares the times. The bytes are made on the first call and kept for the whole process, so
// every decoder reads the same input. ConvertWhole picks the kind through a skip mask, and
// DecodeWithFeedLoop is the common yardstick. Start loads the system functions before the
// converter is used.
const std::vector<unsigned char>& Mp3() {
  static const std::vector<unsigned char> bytes = [] {
    char folder[] = "/tmp/sound-decode-XXXXXX";
    std::vector<unsigned char> b;
    // If the folder can't be made or sox fails, the result is an empty vector, and that too is
    // kept for later calls.
    if (mkdtemp(folder) == nullptr) return b;
    const std::string path = std::string(folder) + "/long.mp3";
    const std::string command =
        "sox -n -r 44100 -c 2 -C 192 '" + path + "' synth 60 sine 200-3000 sine 500-900 vol 0.7 >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) {
      std::ifstream in(path, std::ios::binary);
      b.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The file goes first because a folder can be removed only when it is empty.
    std::remove(path.c_str());
    std::remove(folder);
    return b;
  }();
  return bytes;
}

// libmpg123's feed loop: the input in pieces, all output into one buffer.
size_t DecodeWithFeedLoop() {
  const std::vector<unsigned char>& in = Mp3();
  mpg123_handle* h = mpg123_new(nullptr, nullptr);
  mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  mpg123_open_feed(h);
  // Twelve times the input leaves room to spare: 60 s of 16-bit stereo is about 10.6 MB, while the
  // MP3 at 192 kbit/s is about 1.4 MB, a factor of about 7.4.
  std::vector<unsigned char> out(in.size() * 12);
  size_t have = 0;
  constexpr size_t kPiece = 16384;
  for (size_t at = 0; at < in.size(); at += kPiece) {
    size_t done = 0;
    int r =
        mpg123_decode(h, in.data() + at, std::min(kPiece, in.size() - at), out.data() + have, out.size() - have, &done);
    have += done;
    // One piece can hold several MPEG frames, and the first call may stop just to report the
    // format. Calls without new input fetch the rest until the decoder asks for more, fails or the
    // buffer is full.
    while (r != MPG123_NEED_MORE && r != MPG123_ERR && have < out.size()) {
      r = mpg123_decode(h, nullptr, 0, out.data() + have, out.size() - have, &done);
      have += done;
    }
  }
  mpg123_delete(h);
  return have;
}

LONGLONG ConvertWhole(int skipMask) {
  const std::vector<unsigned char>& in = Mp3();
  const DWORD_PTR stream = OpenMemStream(in.data(), in.size());
  const StreamAccessFunctions functions = GetMemStreamFunctions();
  SOUND_CONVERTER c{};
  LONGLONG bytes = 0;
  if (SoundConverter_Setup(&c, &functions, stream, skipMask, 2, 0) == 0) {
    WAVEFORMATEX format{};
    void* data = nullptr;
    // The converted data belongs to the caller and is freed at once, as only its length is
    // returned. That length stays 0 if the setup fails.
    if (SoundConverter_ConvertWhole(&c, &format, &data, &bytes) == 0) FreeTrackedMemory(data);
    SoundConverter_Terminate(&c);
  }
  // The stream is closed last because the converter reads through it until it is terminated.
  MemStream_Close(stream);
  return bytes;
}

// All skip bits are set except one, so a single kind is left to try and the converter can't fall
// back on another.
constexpr int kOnlyAcmMp3 = SOUND_CONVERTER_SKIP_ALL & ~SOUND_CONVERTER_SKIP_ACM_MP3;
constexpr int kOnlyMf = SOUND_CONVERTER_SKIP_ALL & ~SOUND_CONVERTER_SKIP_MEDIA_FOUNDATION;
constexpr int kOnlyDShow = SOUND_CONVERTER_SKIP_ALL & ~SOUND_CONVERTER_SKIP_DSHOW_MP3;

void Start() {
  // The static value makes the loading happen once, however many benchmarks call this, and the
  // system table is loaded before the ACM functions.
  static const bool started = [] {
    LoadSystemFunctionTable();
    return LoadAcmFunctions() == 0;
  }();
  (void)started;
}

using bench::BestTime;

void BM_AcmKind(benchmark::State& state) {
  Start();
  for (auto _ : state) benchmark::DoNotOptimize(ConvertWhole(kOnlyAcmMp3));
}
BENCHMARK(BM_AcmKind)->Unit(benchmark::kMillisecond);

void BM_DirectShowKind(benchmark::State& state) {
  Start();
  for (auto _ : state) benchmark::DoNotOptimize(ConvertWhole(kOnlyDShow));
}
BENCHMARK(BM_DirectShowKind)->Unit(benchmark::kMillisecond);

void BM_MediaFoundationKind(benchmark::State& state) {
  Start();
  for (auto _ : state) benchmark::DoNotOptimize(ConvertWhole(kOnlyMf));
}
BENCHMARK(BM_MediaFoundationKind)->Unit(benchmark::kMillisecond);

void BM_Mpg123FeedLoop(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DecodeWithFeedLoop());
}
BENCHMARK(BM_Mpg123FeedLoop)->Unit(benchmark::kMillisecond);

// The ratios, measured side by side in this one run.
void BM_Ratios(benchmark::State& state) {
  Start();
  for (auto _ : state) {
    // The feed loop is timed first because its result divides all three converter times.
    const double feed = BestTime([] { benchmark::DoNotOptimize(DecodeWithFeedLoop()); }, 5);
    state.counters["vs_mpg123_feed"] = BestTime([] { benchmark::DoNotOptimize(ConvertWhole(kOnlyAcmMp3)); }, 5) / feed;
    state.counters["dshow_vs_mpg123_feed"] =
        BestTime([] { benchmark::DoNotOptimize(ConvertWhole(kOnlyDShow)); }, 5) / feed;
    state.counters["mf_vs_mpg123_feed"] = BestTime([] { benchmark::DoNotOptimize(ConvertWhole(kOnlyMf)); }, 5) / feed;
  }
}
// One iteration is enough, as BestTime does the repeating inside it.
BENCHMARK(BM_Ratios)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
