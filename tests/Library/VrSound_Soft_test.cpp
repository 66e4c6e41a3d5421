/*
 * Checks the soft sound functions (sample conversion, resampling, time stretching and queued
 * players) against fixed numbers and against the models in soft_sound_model. The conversion tests
 * write samples straight into a record through Samples, run one function and compare what Copy
 * reads back. Resampling and stretching are held to equal values, not close ones, so a change of
 * rounding or of the order of arithmetic in the library shows here. The load test goes through a
 * real file made with sox. The player test moves time forward itself by calling the mixer, because
 * the fixture holds the output still.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/wasapi/Wasapi.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/VrSound_Soft.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"
#include "tests/fixtures/HeldSoundOutput.h"
#include "tests/fixtures/SoftSoundModels.h"
#include "tests/fixtures/SoundFiles.h"

using namespace ViRer;
using namespace soft_sound_model;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The module started on a held output (nothing mixes behind the test).
class SoftSoundTest : public HeldSoundOutputTest {
 protected:
  // The handle must be live: the pointer from the lookup is dereferenced at once, so a refused
  // (-1) or deleted handle must not be passed.
  static SOFTSOUND_HANDLE_DATA& Record(int handle) { return *GetSoftSoundRecord(handle); }
  // Points into the record's own data, so a write through it changes the sound itself. T has to
  // match the record's sample size: BYTE for 8 bits, std::int16_t for 16, float for 32.
  template <class T>
  static T* Samples(int handle) {
    return static_cast<T*>(Record(handle).Data);
  }
  // Takes SampleNum * nChannels interleaved values into a vector of its own, which keeps them when
  // the record is written again. Three stereo samples give six values.
  template <class T>
  static std::vector<T> Copy(int handle) {
    const SOFTSOUND_HANDLE_DATA& s = Record(handle);
    const T* p = static_cast<const T*>(s.Data);
    return std::vector<T>(p, p + s.SampleNum * s.Format.nChannels);
  }
};

// Energy of a tone at `frequency` (Goertzel), per sample.
double ToneEnergy(const std::vector<float>& x, double frequency, int rate) {
  // w is the angle the tone turns through per sample. The loop keeps just its last two states, so
  // one pass measures one frequency without a full transform.
  const double w = 2.0 * kPi * frequency / rate, coefficient = 2.0 * std::cos(w);
  double a = 0, b = 0;
  for (float v : x) {
    const double n = v + coefficient * a - b;
    b = a;
    a = n;
  }
  // Dividing by n twice takes the length out of the figure: a sine of amplitude A gives about A *
  // A / 4, so 0.5 gives about 0.0625 over 44100 and over 66150 samples alike. x must not be empty.
  const double n = static_cast<double>(x.size());
  return (a * a + b * b - coefficient * a * b) / (n * n);
}

// The frequency of the strongest zero-crossing rate of 16-bit mono samples.
double ZeroCrossingFrequency(const std::int16_t* x, size_t n, int rate) {
  // Two sign changes make one period, and zero counts as positive. For example, 300 changes in
  // 11025 samples at 22050 Hz are 150 periods in half a second: 300 Hz.
  int crossings = 0;
  for (size_t i = 1; i < n; ++i) crossings += (x[i - 1] < 0) != (x[i] < 0);
  return crossings / 2.0 / (static_cast<double>(n) / rate);
}

}  // namespace

// ------------------------------------------------------------------ tests
TEST_F(SoftSoundTest, IntegerAndFloatConversionsAndTheirLimits) {
  const int i8 = MakeSoftSoundData(1, 8, 22050, 3, 0), f = MakeSoftSoundData(1, 32, 22050, 3, 1);
  const int back8 = MakeSoftSoundData(1, 8, 22050, 3, 0);
  // The 8-bit conversion is centred on 127 and divides by 128: 255 gives 128 / 128 = 1, and 0
  // gives -127 / 128 = -0.9921875.
  Samples<BYTE>(i8)[0] = 127, Samples<BYTE>(i8)[1] = 255, Samples<BYTE>(i8)[2] = 0;
  ASSERT_EQ(ConvertSoftSoundIntToFloat(i8, f), 0);
  EXPECT_EQ(Copy<float>(f), (std::vector<float>{0.0f, 1.0f, -0.9921875f}));
  // On the way back 0.5 becomes 0.5 * 128 + 127 = 191, while -1.0 would come to -1 and is held at
  // 0.
  Samples<float>(f)[0] = 1.0f, Samples<float>(f)[1] = -1.0f, Samples<float>(f)[2] = 0.5f;
  ASSERT_EQ(ConvertSoftSoundFloatToInt(f, back8), 0);
  EXPECT_EQ(Copy<BYTE>(back8), (std::vector<BYTE>{255, 0, 191}));

  const int i16 = MakeSoftSoundData(1, 16, 22050, 3, 0);
  // 1.0 would be 32768, one more than 16 bits hold, so it is held at 32767. -1.0 fits exactly, and
  // -2.0 is held at the same lowest value.
  Samples<float>(f)[0] = 1.0f, Samples<float>(f)[1] = -1.0f, Samples<float>(f)[2] = -2.0f;
  ASSERT_EQ(ConvertSoftSoundFloatToInt(f, i16), 0);
  EXPECT_EQ(Copy<std::int16_t>(i16), (std::vector<std::int16_t>{32767, -32768, -32768}));
  ASSERT_EQ(ConvertSoftSoundIntToFloat(i16, f), 0);
  EXPECT_FLOAT_EQ(Copy<float>(f)[1], -1.0f);

  // Pairs of another count, channel count or direction are refused.
  const int longer = MakeSoftSoundData(1, 32, 22050, 4, 1), stereo = MakeSoftSoundData(2, 32, 22050, 3, 1);
  EXPECT_EQ(ConvertSoftSoundIntToFloat(i8, longer), -1);
  EXPECT_EQ(ConvertSoftSoundIntToFloat(i8, stereo), -1);
  EXPECT_EQ(ConvertSoftSoundIntToFloat(f, i8), -1);
  EXPECT_EQ(CopySoftSoundData(i8, i16), -1);
  // back8 still holds 255, 0, 191 from the conversion above, so equality with i8 can come only
  // from this copy.
  EXPECT_EQ(CopySoftSoundData(i8, back8), 0);
  EXPECT_EQ(Copy<BYTE>(back8), Copy<BYTE>(i8));
}

TEST_F(SoftSoundTest, HandlesFormatsAndRefusals) {
  const int h = MakeSoftSoundData(2, 16, 48000, 10, 0);
  ASSERT_NE(h, -1);
  int channels = 0, bits = 0, rate = 0, isFloat = -1;
  // The two calls leave out different results, which shows that a null pointer skips its value.
  // isFloat starts at -1, so a flag left unwritten would spoil the packed sum below.
  EXPECT_EQ(GetSoftSoundFormat(h, &channels, nullptr, &rate, &isFloat), 0);
  EXPECT_EQ(GetSoftSoundFormat(h, nullptr, &bits, nullptr, nullptr), 0);
  EXPECT_EQ(channels * 1000000 + bits * 1000 + rate / 1000 + isFloat * 100, 2000000 + 16000 + 48);
  EXPECT_EQ(GetSoftSoundSampleCount(h), 10);
  // A format taken from another soft sound.
  const int like = MakeSoftSound(0, 1, 8, 8000, 5, 0, h, 0);
  // The arguments ask for 8-bit mono at 8000 Hz, but the format of h wins: two channels of two
  // bytes make a block of 4.
  EXPECT_EQ(Record(like).Format.nBlockAlign, 4);
  // Six channels: the walks take one or two only.
  EXPECT_EQ(MakeSoftSoundData(6, 16, 48000, 10, 0), -1);
  EXPECT_EQ(DeleteSoftSoundHandle(h), 0);
  EXPECT_EQ(GetSoftSoundSampleCount(h), -1);
}

TEST_F(SoftSoundTest, ResampleMatchesTheFormulaBitForBit) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  // The cases cover lengthening, shortening, a ratio that doesn't come out even (257 to 1000) and
  // a source squeezed into just 3 samples. The fixed seed gives the same input on each run.
  struct Case { LONGLONG from, to; int channels; } cases[] = {{300, 450, 1}, {450, 300, 2}, {257, 1000, 1}, {1000, 3, 2}};
  for (const Case& c : cases) {
    const int a = MakeSoftSoundData(c.channels, 32, 44100, c.from, 1), b = MakeSoftSoundData(c.channels, 32, 44100, c.to, 1);
    std::vector<float> x(static_cast<size_t>(c.from * c.channels));
    for (float& v : x) v = value(random);
    std::memcpy(Samples<float>(a), x.data(), x.size() * sizeof(float));
    ASSERT_EQ(ResampleSoftSound(a, b), 0);
    const std::vector<float> expected = ModelResample(x, c.from, c.to, c.channels), got = Copy<float>(b);
    for (size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(got[i], expected[i]) << c.from << " to " << c.to << " at " << i;
  }
  const int same = MakeSoftSoundData(1, 32, 44100, 300, 1), other = MakeSoftSoundData(1, 32, 44100, 300, 1);
  EXPECT_EQ(ResampleSoftSound(same, other), -1);
  // The lengths 300 and 450 would be accepted, so it is the sample rate alone that is refused
  // here.
  const int otherRate = MakeSoftSoundData(1, 32, 22050, 450, 1);
  EXPECT_EQ(ResampleSoftSound(same, otherRate), -1);
}

TEST_F(SoftSoundTest, ResampledToneLowersByTheLengthRatio) {
  const int rate = 44100, n = 44100;
  // Half as many samples again at an unchanged rate: each period is spread over 1.5 times the
  // samples, so 1000 Hz is heard as 666.7 Hz.
  const int a = MakeSoftSoundData(1, 32, rate, n, 1), b = MakeSoftSoundData(1, 32, rate, n * 3 / 2, 1);
  for (int i = 0; i < n; ++i) Samples<float>(a)[i] = 0.5f * static_cast<float>(std::sin(2.0 * kPi * 1000.0 * i / rate));
  ASSERT_EQ(ResampleSoftSound(a, b), 0);
  const std::vector<float> y = Copy<float>(b);
  const double at667 = ToneEnergy(y, 1000.0 / 1.5, rate), at1000 = ToneEnergy(y, 1000.0, rate);
  const std::vector<float> x = Copy<float>(a);
  EXPECT_NEAR(at667 / ToneEnergy(x, 1000.0, rate), 1.0, 0.05);
  EXPECT_LT(at1000, at667 * 1e-3);
  // 16-bit data go through float copies.
  const int i16 = MakeSoftSoundData(1, 16, rate, n, 0), o16 = MakeSoftSoundData(1, 16, rate, n * 3 / 2, 0);
  ASSERT_EQ(ConvertSoftSoundFloatToInt(a, i16), 0);
  EXPECT_EQ(ResampleSoftSound(i16, o16), 0);
  // The 16-bit route rounds its input and its output, so it is compared with the float result
  // within 1.5 steps and not exactly.
  EXPECT_NEAR(Samples<std::int16_t>(o16)[1000], y[1000] * 32768.0f, 1.5);
}

TEST_F(SoftSoundTest, StretchAgreesWithTheBoundedModelInEveryLayout) {
  std::mt19937 random(11);
  const int rate = 8000;
  struct Case { LONGLONG from, to; } ratios[] = {{6000, 3000}, {3000, 6000}, {6000, 4000}, {4000, 6000}, {5000, 4990}, {200, 700}};
  // The argument only carries the sample type T. An ASSERT that fails inside leaves this lambda
  // alone, so the runs for the other formats still take place.
  auto run = [&](auto sample, int bits, int isFloat) {
    using T = decltype(sample);
    for (int channels = 1; channels <= 2; ++channels)
      for (const Case& c : ratios) {
        const int a = MakeSoftSoundData(channels, bits, rate, c.from, isFloat);
        const int b = MakeSoftSoundData(channels, bits, rate, c.to, isFloat);
        // A tone with noise, so that lags differ from step to step.
        T* x = Samples<T>(a);
        for (LONGLONG i = 0; i < c.from * channels; ++i) {
          // |v| stays within 0.8, so the scales below can't overflow: 8-bit samples lie between 32
          // and 224, 16-bit ones within 24000 of zero. Both channels share the tone but get
          // different noise.
          const double v = 0.6 * std::sin(2.0 * kPi * 310.0 * (i / channels) / rate) + 0.2 * (random() % 1000 / 500.0 - 1.0);
          if constexpr (sizeof(T) == 1) x[i] = T(128 + v * 120);
          else if constexpr (std::is_integral_v<T>) x[i] = T(v * 30000);
          else x[i] = T(v);
        }
        // The destination starts as a pattern of 0x55 bytes, so samples that the stretch fails to
        // write differ from the model.
        std::memset(Samples<T>(b), 0x55, static_cast<size_t>(c.to * channels * sizeof(T)));
        ASSERT_EQ(TimeStretchSoftSound(a, b), 0);
        std::vector<T> expected(static_cast<size_t>(c.to * channels));
        // The model runs on one channel at a time, stepping over the other, so a stereo stretch
        // must equal two separate mono ones.
        for (int ch = 0; ch < channels; ++ch)
          StretchModel<T>::Run(x + ch, c.from, expected.data() + ch, c.to, channels, rate);
        ASSERT_EQ(Copy<T>(b), expected) << bits << " bits, " << channels << " channels, " << c.from << " to " << c.to;
      }
  };
  run(BYTE(), 8, 0);
  run(std::int16_t(), 16, 0);
  run(float(), 32, 1);
}

TEST_F(SoftSoundTest, StretchEdgeCases) {
  // Halving and doubling: each step's copy length is exactly its lag.
  for (LONGLONG lag : {220, 500, 882}) {
    EXPECT_EQ(TimeStretchCopyLength(1024, lag), lag);
    EXPECT_EQ(TimeStretchCopyLength(256, lag), lag);
  }
  TimeStretchConstants c{};
  ASSERT_EQ(MakeTimeStretchConstants(44100, 100000, 50000, &c), 0);
  // Three fields are packed into one number, so a failure shows them together: 441, 220 and 882
  // samples are 10, 5 and 20 ms at 44100 Hz.
  EXPECT_EQ(c.Window * 1000000 + c.LagMin * 1000 + c.LagMax, 441LL * 1000000 + 220 * 1000 + 882);
  EXPECT_EQ(c.Ratio, 1024);
  // Rates under 200 Hz have no lag to cut at.
  EXPECT_EQ(MakeTimeStretchConstants(199, 1000, 500, &c), -1);

  // Silence is cut at the smallest lag and stays silence.
  const int quiet = MakeSoftSoundData(1, 8, 8000, 4000, 0), half = MakeSoftSoundData(1, 8, 8000, 2000, 0);
  std::memset(Samples<BYTE>(quiet), 128, 4000);
  ASSERT_EQ(TimeStretchSoftSound(quiet, half), 0);
  EXPECT_EQ(Copy<BYTE>(half), std::vector<BYTE>(2000, 128));

  // A source longer by less than 1/512: a plain copy, cut at the end (no
  // step would advance).
  const int a = MakeSoftSoundData(1, 16, 8000, 4003, 0), b = MakeSoftSoundData(1, 16, 8000, 4000, 0);
  for (int i = 0; i < 4003; ++i) Samples<std::int16_t>(a)[i] = static_cast<std::int16_t>(i);
  ASSERT_EQ(TimeStretchSoftSound(a, b), 0);
  EXPECT_EQ(Copy<std::int16_t>(b), std::vector<std::int16_t>(Samples<std::int16_t>(a), Samples<std::int16_t>(a) + 4000));

  struct Refusal { int channels, bits, rate; LONGLONG from, to; int isFloat; } refusals[] = {
      {1, 16, 8000, 500, 500, 0},   // equal lengths
      {1, 24, 8000, 500, 300, 0},   // 24-bit PCM
      {1, 16, 100, 500, 300, 0},    // below 200 Hz
      {1, 16, 8000, 500, 0, 0},     // an empty destination
  };
  for (const Refusal& r : refusals) {
    const int from = MakeSoftSoundData(r.channels, r.bits, r.rate, r.from, r.isFloat);
    const int to = MakeSoftSoundData(r.channels, r.bits, r.rate, r.to, r.isFloat);
    // Both records must exist, even the empty one, so that the -1 below comes from the stretch and
    // not from a bad handle.
    ASSERT_NE(from, -1);
    ASSERT_NE(to, -1);
    EXPECT_EQ(TimeStretchSoftSound(from, to), -1) << r.bits << " " << r.rate << " " << r.to;
  }
  const int stereo = MakeSoftSoundData(2, 16, 8000, 500, 0), mono = MakeSoftSoundData(1, 16, 8000, 300, 0);
  EXPECT_EQ(TimeStretchSoftSound(stereo, mono), -1);
}

// A sox tone loaded with a pitch or speed setting: the length and the tone
// the handle holds.
TEST_F(SoftSoundTest, LoadChangesPitchOrLength) {
  ScratchFolder scratch;
  const std::string path = scratch.Path("tone.wav");
  ASSERT_TRUE(RunTool("sox -n -r 22050 -b 16 -c 1 '" + path + "' synth 1.0 sine 300 vol 0.5"));
  std::u16string wide(path.begin(), path.end());
  struct Case { int pitch; float pitchRate; int stretch; float stretchRate; LONGLONG samples; double frequency; } cases[] = {
      {1, 3.0f, 0, 1.0f, 22050, 900}, {1, 5.0f, 0, 1.0f, 22050, 1500}, {0, 1.0f, 1, 0.5f, 11025, 300}};
  for (const Case& c : cases) {
    SOUND_LOAD_PARAMS p;
    InitSoundLoadParams(&p);
    p.PitchFlag = c.pitch, p.PitchRate = c.pitchRate, p.TimeStretchFlag = c.stretch, p.TimeStretchRate = c.stretchRate;
    const int handle = LoadSoundFileWithParams(&p, wide.c_str(), 1, -1, 0, 0);
    ASSERT_NE(handle, -1) << c.pitchRate;
    EXPECT_EQ(GetSoundHandleTotalSamples(handle), c.samples) << c.pitchRate;
    SOUND_HANDLE_DATA* s = GetSoundRecord(handle);
    ASSERT_EQ(s->Format.wBitsPerSample, 16);
    // The middle half, away from the stretch's edges.
    const auto* x = static_cast<const std::int16_t*>(s->Pcm);
    const std::vector<std::int16_t> mid(x + c.samples / 4, x + c.samples * 3 / 4);
    EXPECT_NEAR(ZeroCrossingFrequency(mid.data(), mid.size(), 22050), c.frequency, c.frequency * 0.03) << c.pitchRate;
  }
}

TEST_F(SoftSoundTest, PlayerWritesSilenceWhenDryAndMarksTheEnd) {
  const int h = MakeSoftSound(1, 1, 16, 22050, 0, 0, -1, 0);
  ASSERT_NE(h, -1);
  SOFTSOUND_HANDLE_DATA& p = Record(h);
  EXPECT_EQ(p.BufferBytes, 44100);
  // 44100 * 8 / 256 is 1378.125 bytes, cut to 1378, a multiple of the 2-byte block.
  EXPECT_EQ(p.Lead, 1378);  // 8/256 s in whole blocks
  ASSERT_EQ(PlaySoundBuffer(&p.Buffer, 1), 0);
  // PlaySoundBuffer starts only the buffer inside the record. The record's own Playing flag is a
  // separate field, set here by hand.
  p.Playing = 1;
  std::vector<std::int16_t> data(200, 1000);
  ASSERT_EQ(RingBuffer_Put(&p.Ring, data.data(), 400), 0);
  ASSERT_EQ(ProcessSoftSoundPlayers(), 0);
  EXPECT_EQ(p.WritePosition, 400);  // only what was queued
  EXPECT_EQ(p.EndMark, -1);
  ASSERT_EQ(ProcessSoftSoundPlayers(), 0);  // dry: silence, and the end is marked
  EXPECT_EQ(p.EndMark, 400);
  EXPECT_EQ(p.EndReached, 0);
  // The cursor passes the mark.
  std::vector<std::int16_t> out(2 * 400);
  // The buffer runs at half the output rate, so 400 frames take 200 samples, or 400 bytes, which
  // brings the cursor to the mark.
  ASSERT_EQ(MixPlayingSoundBuffers(out.data(), out.data() + 1, 4, 400), 0);
  ASSERT_EQ(ProcessSoftSoundPlayers(), 0);
  EXPECT_EQ(p.EndReached, 1);
  // New data clear the end once the cursor reaches the refill window.
  ASSERT_EQ(RingBuffer_Put(&p.Ring, data.data(), 400), 0);
  out.resize(2 * 1200);
  // Another 1200 frames move the cursor on by 1200 bytes, to byte 1600. The pass after that clears
  // both end fields.
  ASSERT_EQ(MixPlayingSoundBuffers(out.data(), out.data() + 1, 4, 1200), 0);
  ASSERT_EQ(ProcessSoftSoundPlayers(), 0);
  EXPECT_EQ(p.EndReached, 0);
  EXPECT_EQ(p.EndMark, -1);
  // Pausing stops a playing player and resuming starts it again.
  ASSERT_EQ(PauseAllSoftSoundPlayers(1), 0);
  EXPECT_EQ(IsSoundBufferPlaying(&p.Buffer), 0);
  ASSERT_EQ(PauseAllSoftSoundPlayers(0), 0);
  EXPECT_EQ(IsSoundBufferPlaying(&p.Buffer), 1);
  EXPECT_EQ(DeleteSoftSoundHandle(h), -1);  // not wave data
}
