// The DirectShow stand-in's audio renderer heard through the shared SDL
// device's mix: a movie made by ffmpeg plays its tone at its length and
// level, with the graph's volume and balance, holds it while paused, starts
// again at the new place after a seek, plays faster at a higher rate, and
// shares the mix with the MIDI synthesis.  The graph runs on a clock the
// test moves on; the test pulls the mix as the device would.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/dshow/DShowBase.h"
#include "platform/dshow/DShow_Filters.h"
#include "platform/dxcommon/ComObject.h"
#include "platform/kernel/KernelUtf8.h"
#include "platform/midi/Midi.h"
#include "platform/sdlaudio/SdlAudio.h"
#include "tests/fixtures/SoundFiles.h"
#include "tools/MidiFiles.h"

namespace {

constexpr int kRate = 48000;
constexpr int kStepFrames = kRate / 100;  // what one pull takes: 10 ms
constexpr REFERENCE_TIME kSecond = 10000000;
constexpr double kTone = 0.5;  // the fixture tone's amplitude

// The clock the graph is synchronised to. It stands still until Play calls Advance, so the timing
// does not depend on how fast the machine runs.
class TestClock final : public ComObject<IReferenceClock> {
 public:
  void* Query(REFIID iid) override {
    return iid == IID_IReferenceClock ? static_cast<IReferenceClock*>(this) : nullptr;
  }
  HRESULT STDMETHODCALLTYPE GetTime(REFERENCE_TIME* time) override {
    *time = now_;
    return S_OK;
  }
  void Advance(REFERENCE_TIME by) { now_ += by; }

 private:
  // Atomic because the graph may read the time from its own threads while the test moves it. It
  // starts at 100 s, so a clock value taken for a stream position would be far off.
  std::atomic<REFERENCE_TIME> now_{100 * kSecond};
};

// A movie of black 10 fps pictures and a mono sound at 44100 Hz given by an
// expression of ffmpeg's evaluated source (of `t`, in seconds).
std::string MakeMovie(const ScratchFolder& scratch, const std::string& name, const std::string& sound,
                      double seconds, const std::string& codec) {
  const std::string path = scratch.Path(name);
  const std::string d = std::to_string(seconds);
  const bool made = RunTool("ffmpeg -nostdin -v error -y -f lavfi -i \"color=c=black:s=64x48:r=10:d=" + d +
                            "\" -f lavfi -i \"aevalsrc='" + sound + "':s=44100:d=" + d + "\" -c:v mpeg4 " + codec +
                            " '" + path + "'");
  return made ? path : std::string();
}

std::string Sine(double amplitude, int frequency) {
  return std::to_string(amplitude) + "*sin(2*PI*" + std::to_string(frequency) + "*t)";
}

// The root mean square of one channel of interleaved stereo over frames.
double Rms(const std::vector<float>& out, int channel, std::size_t from, std::size_t to) {
  // The range is half-open, and an empty one gives 0 instead of dividing by zero. A sine of
  // amplitude A has a level of A / sqrt(2), so the 0.5 tone should read 0.3536.
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double{out[2 * i + channel]} * out[2 * i + channel];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// `last` is the index of a loud frame and not one past it; silence leaves both at 0 and so a
// length of 0.
struct Span {
  std::size_t first = 0, last = 0;
  double Seconds() const { return static_cast<double>(last - first) / kRate; }
};

// The first and last frame of the left channel louder than a threshold.
Span Loud(const std::vector<float>& out, double threshold) {
  // A sine passes through zero all the time, so a quiet frame does not end the span; only the
  // outermost loud frames count. A gap in the middle goes unseen here and is left to QuietWindows.
  Span s;
  bool any = false;
  for (std::size_t i = 0; i < out.size() / 2; ++i) {
    if (std::fabs(out[2 * i]) <= threshold) continue;
    if (!any) s.first = i;
    s.last = i;
    any = true;
  }
  return s;
}

// The 100 ms windows inside a span whose level falls below most of the
// tone's: gaps the queue ran dry in.
int QuietWindows(const std::vector<float>& out, const Span& s, double level) {
  // Starts 10 ms into the span and leaves out a last window that would reach its end. Level goes
  // with the root of the power: 0.9 squared is 0.81, so a window counts as quiet once more than
  // about 19 of its 100 ms are silent.
  int quiet = 0;
  for (std::size_t at = s.first + kRate / 100; at + kRate / 10 < s.last; at += kRate / 10)
    quiet += Rms(out, 0, at, at + kRate / 10) < 0.9 * level;
  return quiet;
}

// A test goes Open, Run, then Play, which moves the clock and pulls the mix by turns. The
// interfaces are raw references that Close gives back; the clock is released after the graph,
// which has it as its sync source. The scratch folder is a member, so it outlives TearDown and the
// graph that reads the movie in it.
class DShowSound : public ::testing::Test {
 protected:
  void TearDown() override {
    Close();
    clock_->Release();
  }
  void Close() {
    // The graph is stopped while its interfaces are still held. The pointers are null if Open
    // failed early or Close has already run, so calling Close again is harmless.
    if (control_ != nullptr) control_->Stop();
    Drop(audio_);
    Drop(seeking_);
    Drop(event_);
    Drop(control_);
    Drop(filter_);
    Drop(graph_);
  }
  template <class Interface>
  static void Drop(Interface*& object) {
    if (object != nullptr) object->Release();
    object = nullptr;
  }
  // An ASSERT in here leaves only this function, so callers must check HasFatalFailure before they
  // use the interfaces.
  void Open(const std::string& path) {
    ASSERT_FALSE(path.empty()) << "the ffmpeg program is needed";
    graph_ = static_cast<IGraphBuilder*>(static_cast<IUnknown*>(DShow_CreateFilterGraph()));
    const std::u16string file = Kernel_ToUtf16(path);
    // The pictures find no renderer: only the sound is rendered.
    ASSERT_EQ(graph_->RenderFile(reinterpret_cast<const WCHAR*>(file.c_str()), nullptr), VFW_S_PARTIAL_RENDER);
    ASSERT_EQ(graph_->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&filter_)), S_OK);
    ASSERT_EQ(graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_)), S_OK);
    ASSERT_EQ(graph_->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&event_)), S_OK);
    ASSERT_EQ(graph_->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking_)), S_OK);
    ASSERT_EQ(graph_->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio_)), S_OK);
    ASSERT_EQ(filter_->SetSyncSource(clock_), S_OK);
  }
  // Moves the clock on and pulls the device's mix in steps of 10 ms, each
  // once the renderer holds the step or has had the end of its stream.
  std::vector<float> Play(int ms) {
    // Collects ms / 10 blocks of 480 stereo frames, so Play(1400) returns 67200 frames. Blocks
    // pulled after the end of the sound are kept too, which lets a test check the silence there.
    std::vector<float> out;
    for (int step = 0; step < ms / 10; ++step) {
      clock_->Advance(kSecond / 100);
      // Real time, unlike the clock above: the queue fills while this thread sleeps. If one step
      // takes more than ten seconds the test fails and gets back what was gathered so far.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      bool ended = false;
      // The call must stand to the left of the &&, as it sets `ended`. At the end of the stream
      // fewer than 480 frames may remain, and without that check the loop would wait until the
      // deadline.
      while (DShow_AudioRendererQueuedFrames(&ended) < kStepFrames && !ended) {
        if (std::chrono::steady_clock::now() > deadline) {
          ADD_FAILURE() << "the renderer took no sound at step " << step;
          return out;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      // The sources add into the block, so it has to start at zero.
      std::vector<float> block(2 * kStepFrames, 0.0f);
      SdlAudio_MixSources(block.data(), kStepFrames, kRate);
      out.insert(out.end(), block.begin(), block.end());
    }
    return out;
  }
  // Positions are in units of 100 ns, so 1.5 s becomes 15000000. NoPositioning leaves the stop
  // position as it was.
  void Seek(double seconds) {
    LONGLONG to = static_cast<LONGLONG>(seconds * kSecond);
    ASSERT_EQ(seeking_->SetPositions(&to, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning), S_OK);
  }

  ScratchFolder scratch_;
  TestClock* clock_ = new TestClock;
  IGraphBuilder* graph_ = nullptr;
  IMediaFilter* filter_ = nullptr;
  IMediaControl* control_ = nullptr;
  IMediaEvent* event_ = nullptr;
  IMediaSeeking* seeking_ = nullptr;
  IBasicAudio* audio_ = nullptr;
};

// The wider tolerances go with aac, a lossy codec that works in blocks of 1024 samples, 23 ms at
// 44100 Hz; pcm_s16le stores the samples as they are.
struct ToneCase {
  const char* name;
  const char* codec;
  double lengthTolerance;  // seconds
  double levelTolerance;   // of the level
};

class DShowSoundTone : public DShowSound, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(DShowSoundTone, ComesOutWholeAtItsLengthAndLevelAndThenTheGraphCompletes) {
  const ToneCase& c = GetParam();
  Open(MakeMovie(scratch_, c.name, Sine(kTone, 440), 1.0, c.codec));
  if (HasFatalFailure()) return;
  ASSERT_EQ(control_->Run(), S_OK);
  long code = 0;
  EXPECT_EQ(event_->WaitForCompletion(0, &code), E_ABORT);
  const std::vector<float> out = Play(1400);
  const Span s = Loud(out, 0.2 * kTone);
  EXPECT_LT(s.first, static_cast<std::size_t>(kRate / 100));
  EXPECT_NEAR(s.Seconds(), 1.0, c.lengthTolerance);
  const double level = kTone / std::sqrt(2.0);
  for (int channel : {0, 1}) EXPECT_NEAR(Rms(out, channel, kRate / 10, kRate * 9 / 10), level, level * c.levelTolerance);
  EXPECT_EQ(QuietWindows(out, s, level), 0);
  EXPECT_LT(Rms(out, 0, s.last + kRate / 50, out.size() / 2), 0.01);
  // The clock has passed the sound's end: the graph completes.
  EXPECT_EQ(event_->WaitForCompletion(5000, &code), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
}

INSTANTIATE_TEST_SUITE_P(Movies, DShowSoundTone,
                         ::testing::Values(ToneCase{"movie.avi", "-c:a pcm_s16le", 0.005, 0.01},
                                           ToneCase{"movie.mp4", "-c:a aac -b:a 192k", 0.03, 0.05}),
                         [](const ::testing::TestParamInfo<ToneCase>& info) {
                           // gtest takes only letters, digits and underscores in a case name, so
                           // the first six characters go, dot included: "movie.avi" becomes "avi".
                           return std::string(info.param.name).substr(6);
                         });

TEST_F(DShowSound, VolumeAndBalanceScaleEachSideByTheirDecibels) {
  const std::string path = MakeMovie(scratch_, "movie.avi", Sine(kTone, 440), 1.0, "-c:a pcm_s16le");
  const struct {
    long volume, balance;
  } cases[] = {{0, 0}, {-600, 0}, {-2000, 0}, {0, -600}, {0, 600}, {-600, 10000}, {-10000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.volume) + " " + std::to_string(c.balance));
    Close();
    Open(path);
    if (HasFatalFailure()) return;
    ASSERT_EQ(audio_->put_Volume(c.volume), S_OK);
    ASSERT_EQ(audio_->put_Balance(c.balance), S_OK);
    ASSERT_EQ(control_->Run(), S_OK);
    const std::vector<float> out = Play(500);
    // A level in hundredths of a decibel: -600 is half the amplitude.
    const auto gain = [](long hundredths) { return hundredths <= -10000 ? 0.0 : std::pow(10.0, hundredths / 2000.0); };
    // Balance only cuts the far side: a positive value lowers the left and a negative one the
    // right. With volume -600 and balance 10000 the left is 0.501 * 0 = 0 and the right stays at
    // 0.501.
    const double left = gain(c.volume) * gain(-std::max(c.balance, 0L));
    const double right = gain(c.volume) * gain(std::min(c.balance, 0L));
    const double level = kTone / std::sqrt(2.0);
    EXPECT_NEAR(Rms(out, 0, kRate / 10, kRate * 4 / 10), level * left, level * 0.01);
    EXPECT_NEAR(Rms(out, 1, kRate / 10, kRate * 4 / 10), level * right, level * 0.01);
  }
  EXPECT_NEAR(std::pow(10.0, -600 / 2000.0), 0.5, 0.002);
  EXPECT_EQ(audio_->put_Volume(1), E_INVALIDARG);
  EXPECT_EQ(audio_->put_Balance(-10001), E_INVALIDARG);
}

TEST_F(DShowSound, PauseHoldsTheSoundAndRunGoesOnWhereItStood) {
  Open(MakeMovie(scratch_, "movie.avi", Sine(kTone, 440), 1.0, "-c:a pcm_s16le"));
  if (HasFatalFailure()) return;
  ASSERT_EQ(control_->Run(), S_OK);
  std::vector<float> heard = Play(400);
  ASSERT_EQ(control_->Pause(), S_OK);
  const long long held = DShow_AudioRendererQueuedFrames(nullptr);
  // The clock goes on by 300 ms while the graph is paused. If Run counted that as played, the
  // joined sound would come out 0.3 s short.
  const std::vector<float> paused = Play(300);
  EXPECT_EQ(Rms(paused, 0, 0, paused.size() / 2), 0.0);
  EXPECT_EQ(DShow_AudioRendererQueuedFrames(nullptr), held);
  ASSERT_EQ(control_->Run(), S_OK);
  const std::vector<float> rest = Play(900);
  heard.insert(heard.end(), rest.begin(), rest.end());
  // Both parts together are the tone once, without a gap.
  const Span s = Loud(heard, 0.2 * kTone);
  EXPECT_NEAR(s.Seconds(), 1.0, 0.005);
  EXPECT_EQ(QuietWindows(heard, s, kTone / std::sqrt(2.0)), 0);
}

TEST_F(DShowSound, ASeekStartsTheSoundAgainAtTheNewPlace) {
  // A second at each level: 0.2, 0.4, 0.6.
  Open(MakeMovie(scratch_, "movie.avi", "0.2*(1+floor(t))*sin(2*PI*440*t)", 3.0, "-c:a pcm_s16le"));
  if (HasFatalFailure()) return;
  ASSERT_EQ(control_->Run(), S_OK);
  // -1 stands for no seek, the start of the movie. The targets jump forwards and back, and 300 ms
  // from each stays inside one level: 1.5 s runs to 1.8 s at 0.2 * (1 + 1) = 0.4.
  const struct {
    double to, amplitude;
  } seeks[] = {{-1, 0.2}, {1.5, 0.4}, {0.25, 0.2}, {2.5, 0.6}, {1.1, 0.4}};
  for (const auto& s : seeks) {
    SCOPED_TRACE(s.to);
    if (s.to >= 0) Seek(s.to);
    const std::vector<float> out = Play(300);
    // From the first pull on, only the new place's level.
    EXPECT_NEAR(Rms(out, 0, kRate / 200, out.size() / 2), s.amplitude / std::sqrt(2.0), 0.01);
    // From 5 to 50 ms: sound still queued from the old place would show here, as after the jump
    // from 1.8 s back to 0.25 s, where the level would be 0.283 instead of 0.141.
    EXPECT_NEAR(Rms(out, 0, kRate / 200, kRate / 20), s.amplitude / std::sqrt(2.0), 0.01);
  }
}

// The frequency of the left channel by its rising zero crossings.
double Frequency(const std::vector<float>& out, std::size_t from, std::size_t to) {
  // One crossing more or less shifts the result by one over the window's length; for the 0.4 s
  // used below that is 2.5 Hz, within the limit of 5.
  int rising = 0;
  for (std::size_t i = from + 1; i < to; ++i) rising += out[2 * (i - 1)] < 0 && out[2 * i] >= 0;
  return rising * static_cast<double>(kRate) / static_cast<double>(to - from);
}

TEST_F(DShowSound, RateTwoPlaysTheToneAnOctaveHigherInHalfTheTime) {
  Open(MakeMovie(scratch_, "movie.avi", Sine(kTone, 440), 1.0, "-c:a pcm_s16le"));
  if (HasFatalFailure()) return;
  // The samples go by twice as fast with no pitch correction, so 440 Hz becomes 880 Hz and 1 s
  // becomes 0.5 s.
  ASSERT_EQ(seeking_->SetRate(2.0), S_OK);
  ASSERT_EQ(control_->Run(), S_OK);
  const std::vector<float> out = Play(800);
  const Span s = Loud(out, 0.2 * kTone);
  EXPECT_NEAR(s.Seconds(), 0.5, 0.005);
  EXPECT_NEAR(Frequency(out, kRate / 20, kRate * 9 / 20), 880.0, 5.0);
}

TEST_F(DShowSound, MidiAndMovieSoundShareTheMix) {
  if (GGS4OpenDevice(-1, nullptr) != 0) GTEST_SKIP() << "no General MIDI sound font";
  GGS4SetMasterVolume(0);
  const std::vector<std::uint8_t> song = SmfBusySong(4);
  ASSERT_EQ(GGS4AddListFromMemory(song.data(), static_cast<int>(song.size()), 1, 1), 0);
  ASSERT_EQ(GGS4Play(0, 1, 0, 0, 0), 0);
  Open(MakeMovie(scratch_, "movie.avi", Sine(kTone, 1000), 1.0, "-c:a pcm_s16le"));
  if (!HasFatalFailure()) {
    ASSERT_EQ(control_->Run(), S_OK);
    const std::vector<float> out = Play(500);
    GGS4PLAYERSTATUS status{};
    ASSERT_EQ(GGS4GetPlayerStatus(&status, sizeof status), 0);
    EXPECT_NEAR(status.Time, 500, 15);  // the synthesis went on with each pull
    // The movie's tone fitted out of the mix has its amplitude; what is
    // left over is the synthesis.
    const std::size_t from = kRate / 10, to = kRate * 4 / 10;
    // Fits a * sin + b * cos at 1000 Hz by projection. The window of 14400 frames holds exactly
    // 300 periods of 48 frames, so the two waves are orthogonal and 2 / N times each sum is its
    // coefficient. The length of (a, b) is the tone's amplitude whatever its phase.
    double a = 0, b = 0;
    for (std::size_t i = from; i < to; ++i) {
      const double w = 2 * M_PI * 1000.0 * static_cast<double>(i) / kRate;
      a += out[2 * i] * std::sin(w);
      b += out[2 * i] * std::cos(w);
    }
    a *= 2.0 / static_cast<double>(to - from);
    b *= 2.0 / static_cast<double>(to - from);
    EXPECT_NEAR(std::hypot(a, b), kTone, 0.03);
    double rest = 0;
    for (std::size_t i = from; i < to; ++i) {
      const double w = 2 * M_PI * 1000.0 * static_cast<double>(i) / kRate;
      const double r = out[2 * i] - a * std::sin(w) - b * std::cos(w);
      rest += r * r;
    }
    EXPECT_GT(std::sqrt(rest / static_cast<double>(to - from)), 1e-3);
  }
  Midi_Close();
}

// A source adds to what is there, over 2 * frames samples of stereo. The amounts 1 and 10 keep the
// sums apart: 11 means that both ran once, 12 would mean that this one ran twice.
void AddOne(float* interleaved, std::uint32_t frames, int) {
  for (std::uint32_t i = 0; i < 2 * frames; ++i) interleaved[i] += 1.0f;
}
void AddTen(float* interleaved, std::uint32_t frames, int) {
  for (std::uint32_t i = 0; i < 2 * frames; ++i) interleaved[i] += 10.0f;
}
void AddNothing(float*, std::uint32_t, int) {}
void AddNothingEither(float*, std::uint32_t, int) {}
void AddNothingAtAll(float*, std::uint32_t, int) {}

float MixedValue() {
  float block[4] = {0, 0, 0, 0};
  SdlAudio_MixSources(block, 2, kRate);
  EXPECT_EQ(block[0], block[3]);
  return block[0];
}

TEST(SdlAudioSources, EverySourceAddsIntoTheBlockOnceUpToTheListsSize) {
  // The list is shared by the whole process, so a source left in by another test would upset the
  // sums or the count of free places.
  ASSERT_EQ(MixedValue(), 0.0f);
  EXPECT_TRUE(SdlAudio_AddSource(&AddOne));
  EXPECT_TRUE(SdlAudio_AddSource(&AddTen));
  EXPECT_TRUE(SdlAudio_AddSource(&AddOne));  // already in: once
  EXPECT_EQ(MixedValue(), 11.0f);
  EXPECT_TRUE(SdlAudio_AddSource(&AddNothing));
  EXPECT_TRUE(SdlAudio_AddSource(&AddNothingEither));
  // The list holds four: AddOne, AddTen and two silent sources fill it, and a fifth is refused
  // until a removal frees a place.
  EXPECT_FALSE(SdlAudio_AddSource(&AddNothingAtAll));
  SdlAudio_RemoveSource(&AddOne);
  EXPECT_EQ(MixedValue(), 10.0f);
  EXPECT_TRUE(SdlAudio_AddSource(&AddNothingAtAll));
  for (SdlAudioSource s : {&AddTen, &AddNothing, &AddNothingEither, &AddNothingAtAll}) SdlAudio_RemoveSource(s);
  EXPECT_EQ(MixedValue(), 0.0f);
}

TEST(DShowAudioRenderer, TakesThePcmItCanPlayAndRefusesTheRest) {
  const auto format = [](WORD tag, WORD channels, DWORD rate, WORD bits) {
    WAVEFORMATEXTENSIBLE x{};
    x.Format = {tag, channels, rate, 0, static_cast<WORD>(channels * bits / 8), bits, 22};
    x.Format.nAvgBytesPerSec = rate * x.Format.nBlockAlign;
    x.SubFormat = KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
    return x;
  };
  WAVEFORMATEXTENSIBLE badAlign = format(WAVE_FORMAT_PCM, 2, 44100, 16);
  badAlign.Format.nBlockAlign = 3;
  const struct {
    const char* name;
    WAVEFORMATEXTENSIBLE format;
    // How many bytes of `format` are handed over. A WAVEFORMATEX takes 18, so 16 cuts it short,
    // and the extensible tag with only 18 lacks its subformat.
    ULONG size;
    bool accepted;
  } cases[] = {
      {"16-bit stereo", format(WAVE_FORMAT_PCM, 2, 44100, 16), sizeof(WAVEFORMATEX), true},
      {"8-bit mono", format(WAVE_FORMAT_PCM, 1, 8000, 8), sizeof(WAVEFORMATEX), true},
      {"32-bit six channels", format(WAVE_FORMAT_PCM, 6, 48000, 32), sizeof(WAVEFORMATEX), true},
      {"float", format(WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 32), sizeof(WAVEFORMATEX), true},
      {"extensible float", format(WAVE_FORMAT_EXTENSIBLE, 2, 48000, 32), sizeof(WAVEFORMATEXTENSIBLE), true},
      {"extensible cut short", format(WAVE_FORMAT_EXTENSIBLE, 2, 48000, 32), sizeof(WAVEFORMATEX), false},
      {"24-bit", format(WAVE_FORMAT_PCM, 2, 44100, 24), sizeof(WAVEFORMATEX), false},
      {"64-bit float", format(WAVE_FORMAT_IEEE_FLOAT, 2, 44100, 64), sizeof(WAVEFORMATEX), false},
      {"nine channels", format(WAVE_FORMAT_PCM, 9, 44100, 16), sizeof(WAVEFORMATEX), false},
      {"no rate", format(WAVE_FORMAT_PCM, 2, 0, 16), sizeof(WAVEFORMATEX), false},
      {"block not the channels' samples", badAlign, sizeof(WAVEFORMATEX), false},
      {"format block cut short", format(WAVE_FORMAT_PCM, 2, 44100, 16), 16, false},
  };
  IBaseFilter* renderer = DShow_CreateAudioRenderer();
  ASSERT_NE(renderer, nullptr);
  IPin* in = DShow_FindPin(renderer, PINDIR_INPUT, true);
  ASSERT_NE(in, nullptr);
  for (const auto& c : cases) {
    // The subtype is PCM in each case, the float ones too, so the answer has to come from the
    // format block.
    D_CMediaType type;
    type.SetType(MEDIATYPE_Audio);
    type.SetSubtype(MEDIASUBTYPE_PCM);
    type.SetFormatType(FORMAT_WaveFormatEx);
    ASSERT_TRUE(type.SetFormat(&c.format, c.size));
    EXPECT_EQ(in->QueryAccept(&type), c.accepted ? S_OK : S_FALSE) << c.name;
  }
  D_CMediaType video;
  video.SetType(MEDIATYPE_Video);
  EXPECT_EQ(in->QueryAccept(&video), S_FALSE);
  in->Release();
  renderer->Release();
}

}  // namespace
