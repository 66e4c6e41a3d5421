/*
 * Runs the sound module on its XAudio2 output and compares the result with known samples, log
 * lines and FAudio's own calculations. The fixture's Start forces that output and returns the log,
 * and TearDown undoes the global switches. The listening tests set Capture as the sink before
 * Start, play a sound, then end the module before reading g_Captured, which they clear themselves.
 * The placement, reverb, gain and frequency tests read no audio: they take the voices out of the
 * sound's first buffer and ask them for their settings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/module/Module.h"
#include "platform/wasapi/Wasapi.h"
#include "platform/xaudio2/XAudio2.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "tests/fixtures/LogCapture.h"
#include "tools/WaveFiles.h"

// FAudio's own calculation and conversion, to check against; its speaker
// names follow the stand-in's.
#include <F3DAudio.h>
#include <FAudioFX.h>

using namespace ViRer;

namespace {

// What the mastering voice produced, as the stand-in hands it on.
struct Captured {
  // Held by Capture while it appends and by a test while it polls, clears or reads. It is not
  // recursive, so a test must release it before taking it again.
  std::mutex lock;
  // Interleaved: frame i of channel k is at i * channels + k. It grows across runs until a test
  // clears it.
  std::vector<float> frames;
  // Zero until the first capture, so a reader must check it before dividing by it.
  UINT32 channels = 0;
};
Captured g_Captured;

// The count is in frames, not floats: 441 frames of 2 channels append 882 values.
void Capture(const float* frames, UINT32 count, UINT32 channels, UINT32) {
  std::lock_guard<std::mutex> guard(g_Captured.lock);
  g_Captured.channels = channels;
  g_Captured.frames.insert(g_Captured.frames.end(), frames, frames + static_cast<size_t>(count) * channels);
}

// The module started with the XAudio2 flag set where WASAPI cannot start,
// with the given modules missing.
class XAudio2OutputTest : public ::testing::Test {
 protected:
  // A failed ASSERT leaves a test body early, so the cleanup is here rather than at the end of
  // each test. The flag is checked because a test may already have ended the module.
  void TearDown() override {
    if (SoundSysData.InitializeFlag) EndSoundSystem();
    XAudio2_SetCaptureSink(nullptr);
    PlatformModule_ResetMissing();
    SoundSysData.Output.XAudio2Flag = 0;
    SetSoundProcessorCountForTest(0);
  }

  // The ASSERT returns from the lambda only, so a failed start still hands back its log and the
  // test goes on. This is why the callers check XAudio2InUse themselves before using any voice.
  static std::u16string Start(std::initializer_list<const char*> missing) {
    return CaptureLibraryLog([&] {
      for (const char* module : missing) PlatformModule_SetMissing(module, nullptr, true);
      MMDevice_SetNoDevice(1);
      SetSoundProcessorCountForTest(1);
      SoundSysData.Output.XAudio2Flag = 1;
      ASSERT_EQ(StartSoundSystem(), 0);
      MMDevice_SetNoDevice(0);
    });
  }

  static std::u16string End() {
    return CaptureLibraryLog([] { EXPECT_EQ(EndSoundSystem(), 0); });
  }

  // A mono 16-bit sound at the output's rate, loaded with the 3D flag or
  // without.
  static int LoadSound(const std::vector<std::int16_t>& samples, int is3D) {
    // With the rate equal to the output's there is nothing to resample, and captured frames can be
    // compared with the samples one to one.
    const Bytes wave = WaveFile({WaveChunk("fmt ", WaveFmtBody(1, 1, 44100, 16)), WaveChunk("data", PcmBytes16(samples))});
    SOUND_LOAD_PARAMS p;
    InitSoundLoadParams(&p);
    p.Is3DSound = is3D;
    return LoadSoundMemImageWithParams(&p, 1, -1, wave.data(), static_cast<int>(wave.size()), 1, -1, 0, 0);
  }
};

bool Has(const std::u16string& log, const char16_t* text) { return log.find(text) != std::u16string::npos; }

// Each search begins at the previous match, not after it, so two expected lines may be found in
// the same stretch of the log, but none may be found earlier.
void ExpectInOrder(const std::u16string& log, const std::vector<const char16_t*>& lines) {
  size_t at = 0;
  for (const char16_t* line : lines) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::u16string::npos) << std::string(line, line + std::char_traits<char16_t>::length(line));
    at = found;
  }
}

// 441 Hz at 44100 Hz gives a period of 100 samples. The added 3 makes the first sample 3 instead
// of 0, so a scan for the first non-zero frame stops exactly at sample 0.
std::vector<std::int16_t> Tone(int frames) {
  std::vector<std::int16_t> samples(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
    samples[static_cast<size_t>(i)] = static_cast<std::int16_t>(12000.0 * std::sin(2 * M_PI * 441.0 * i / 44100.0) + 3);
  return samples;
}

}  // namespace

// Both ways to the engine play a known mono WAVE: the mastering voice gives
// each sample on both sides, as the data hold it, and the log tells the way.
TEST_F(XAudio2OutputTest, PlaysAKnownWaveOnEitherEngineAndLogsTheStart) {
  // The missing list picks the engine: with nothing missing version 2.8 is used, and without
  // XAudio2_8.dll the start goes on to the COM engine, 2.7.
  const struct Row {
    const char* name;
    std::initializer_list<const char*> missing;
    int version;
    std::vector<const char16_t*> lines;
  } rows[] = {
      {"2.8",
       {},
       8,
       {u"XAudio2 の初期化を行います", u"XAudio2_8.dll を使用します",
        u"XAudio2 インターフェースの取得と初期化を行います....  成功 Ver2.8", u"XAudio2 の初期化は正常に終了しました"}},
      {"COM",
       {"XAudio2_8.dll"},
       7,
       {u"XAudio2 の初期化を行います", u"XAudio2 インターフェースの取得を行います....  成功 Ver2.7",
        u"引き続きインターフェースの初期化処理...  成功", u"X3DAudio.DLL の読み込み中... 成功", u"Device Name : ",
        u"チャンネル数:", u"サンプリングレート:", u"XAudio2 の初期化は正常に終了しました"}},
  };
  const std::vector<std::int16_t> samples = Tone(11025);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    {
      // Drops what the previous row or an earlier test captured, since the scan for the first
      // sound starts at frame 0.
      std::lock_guard<std::mutex> guard(g_Captured.lock);
      g_Captured.frames.clear();
    }
    XAudio2_SetCaptureSink(Capture);
    const std::u16string log = Start(row.missing);
    ExpectInOrder(log, row.lines);
    EXPECT_FALSE(Has(log, u"DirectSound"));
    ASSERT_EQ(SoundSysData.Output.XAudio2InUse, 1);
    EXPECT_EQ(SoundSysData.Output.XAudio2.Version, row.version);
    EXPECT_EQ(IsSoundOutputStarted(), 1);
    const int h = LoadSound(samples, 0);
    ASSERT_NE(h, -1);
    ASSERT_EQ(PlaySoundHandle(h, DX_PLAYTYPE_BACK, 1), 0);
    // The sound lasts 0.25 s and the wait is bounded at about 10 s. The check after the loop tells
    // a finished sound from a timeout.
    for (int i = 0; i < 1000 && IsSoundHandlePlaying(h) == 1; ++i) Thread_Sleep(10);
    EXPECT_EQ(IsSoundHandlePlaying(h), 0);
    EXPECT_FALSE(Has(End(), u"DirectSound"));
    XAudio2_SetCaptureSink(nullptr);
    // Taken only after the module has ended, and released at the end of this pass, before the next
    // row locks it again to clear the frames.
    std::lock_guard<std::mutex> guard(g_Captured.lock);
    const UINT32 c = g_Captured.channels;
    ASSERT_GE(c, 2u);
    const std::vector<float>& f = g_Captured.frames;
    size_t first = 0;
    while (first < f.size() / c && f[first * c] == 0.0f) ++first;
    // The voice stops in the pass that finds the end, so the heard sound may
    // lose its last piece; all before it is the data.
    const size_t heard = f.size() / c - first;
    // The last tenth is left out of the comparison: of 11025 samples the first 9922 must be there
    // and match.
    ASSERT_GE(heard, samples.size() * 9 / 10);
    for (size_t i = 0; i < samples.size() * 9 / 10; ++i) {
      // Full scale is 32768, so a sample of 12000 is expected as about 0.366. The tolerance of
      // 1e-4 is a little over three 16-bit steps.
      const float expected = samples[i] / 32768.0f;
      ASSERT_NEAR(f[(first + i) * c], expected, 1e-4f) << i;
      ASSERT_NEAR(f[(first + i) * c + 1], expected, 1e-4f) << i;
    }
  }
}

// A COM engine that cannot be had, or one without X3DAudio, gives XAudio2
// up: DirectSound follows.
TEST_F(XAudio2OutputTest, WithoutTheComEngineOrX3DAudioDirectSoundFollows) {
  const struct {
    const char* name;
    std::initializer_list<const char*> missing;
    bool refuseEngine;
    std::vector<const char16_t*> lines;
  } rows[] = {
      {"no engine",
       {"XAudio2_8.dll"},
       true,
       {u"XAudio2 インターフェースの取得を行います....  ", u"XAudio2インターフェースの取得に失敗しました",
        u"DirectSound の初期化を行います", u"DirectSound の初期化は正常に終了しました"}},
      {"no X3DAudio",
       {"XAudio2_8.dll", "X3DAudio1_7.dll"},
       false,
       {u"XAudio2 インターフェースの取得を行います....  成功 Ver2.7", u"X3DAudio.DLL の読み込み中... ",
        u"失敗、X3DAudio、XAudio2は使用しません", u"DirectSound の初期化を行います",
        u"DirectSound の初期化は正常に終了しました"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Set on both rows, to false on the second, and reset right after the start so that the
    // refusal covers the start alone.
    PlatformCOM_SetInterfaceRefused(IID_IXAudio2_7, row.refuseEngine);
    const std::u16string log = Start(row.missing);
    PlatformCOM_ResetRefusedInterfaces();
    ExpectInOrder(log, row.lines);
    EXPECT_EQ(SoundSysData.Output.XAudio2InUse, 0);
    // The start itself clears the request flag when it gives XAudio2 up; Start had set it to 1.
    EXPECT_EQ(SoundSysData.Output.XAudio2Flag, 0);
    EXPECT_EQ(SoundSysData.Output.XAudio2.Engine7, nullptr);
    BYTE record[56];
    EXPECT_EQ(GetReverbPresetParams(record, 0), -1);
    EndSoundSystem();
    // The missing modules add up from call to call, so they are reset for the next row to fail
    // only for its own reason.
    PlatformModule_ResetMissing();
  }
}

// A looping buffer wraps inside a pass and keeps the voice fed: what is
// heard repeats the data without a gap.
TEST_F(XAudio2OutputTest, LoopingBufferRepeatsWithoutAGap) {
  const std::vector<std::int16_t> samples = Tone(1000);
  {
    std::lock_guard<std::mutex> guard(g_Captured.lock);
    g_Captured.frames.clear();
  }
  XAudio2_SetCaptureSink(Capture);
  Start({});
  ASSERT_EQ(SoundSysData.Output.XAudio2InUse, 1);
  const int h = LoadSound(samples, 0);
  ASSERT_NE(h, -1);
  ASSERT_EQ(PlaySoundHandle(h, DX_PLAYTYPE_LOOP, 1), 0);
  // Five rounds of the 1000 samples, enough to cross the loop point four times.
  const size_t wanted = samples.size() * 5;
  for (int i = 0; i < 1000; ++i) {
    {
      std::lock_guard<std::mutex> guard(g_Captured.lock);
      // Leading silence counts as captured frames but not as wanted ones, so the wait asks for
      // 4410 more: over 9410 frames in all. The lock's block closes before the sleep, which lets
      // Capture go on.
      if (g_Captured.channels && g_Captured.frames.size() / g_Captured.channels > wanted + 4410) break;
    }
    Thread_Sleep(10);
  }
  EXPECT_EQ(IsSoundHandlePlaying(h), 1);
  // Ended before the lock is taken below; holding it across the end could leave Capture waiting
  // for it.
  EndSoundSystem();
  XAudio2_SetCaptureSink(nullptr);
  std::lock_guard<std::mutex> guard(g_Captured.lock);
  const UINT32 c = g_Captured.channels;
  ASSERT_GE(c, 2u);
  const std::vector<float>& f = g_Captured.frames;
  size_t first = 0;
  while (first < f.size() / c && f[first * c] == 0.0f) ++first;
  ASSERT_GE(f.size() / c - first, wanted);
  // The index wraps with the data: frame 1000 must be sample 0 again, so a gap or a lost sample at
  // the loop point shifts everything after it and fails.
  for (size_t i = 0; i < wanted; ++i) ASSERT_NEAR(f[(first + i) * c], samples[i % samples.size()] / 32768.0f, 1e-4f) << i;
}

// The presets in the form of the version in use, against FAudio's own
// conversion of the published values; the 2.7 form leaves the late-field
// flag's bytes alone.
TEST_F(XAudio2OutputTest, ReverbPresetsComeInTheFormOfTheVersionInUse) {
  BYTE record[56];
  EXPECT_EQ(GetReverbPresetParams(record, 0), -1) << "no XAudio2 yet";
  const FAudioFXReverbI3DL2Parameters forest = FAUDIOFX_I3DL2_PRESET_FOREST, byDefault = FAUDIOFX_I3DL2_PRESET_DEFAULT,
                                      plate = FAUDIOFX_I3DL2_PRESET_PLATE;
  const struct {
    // Index 29 is the last one accepted; 30 is refused below.
    int index;
    const FAudioFXReverbI3DL2Parameters* preset;
  } presets[] = {{0, &forest}, {1, &byDefault}, {29, &plate}};
  const struct {
    std::initializer_list<const char*> missing;
    size_t bytes;
  } forms[] = {{{}, 56}, {{"XAudio2_8.dll"}, 52}};
  for (const auto& form : forms) {
    SCOPED_TRACE(form.bytes);
    Start(form.missing);
    ASSERT_EQ(SoundSysData.Output.XAudio2InUse, 1);
    for (const auto& p : presets) {
      FAudioFXReverbParameters expected;
      FAudioFXReverbI3DL2Parameters in = *p.preset;
      ReverbConvertI3DL2ToNative(&in, &expected);
      // A filler that is not zero tells bytes written as 0 from bytes never written, which is the
      // difference between the two forms in the last four.
      std::memset(record, 0xAB, sizeof(record));
      ASSERT_EQ(GetReverbPresetParams(record, p.index), 0);
      EXPECT_EQ(std::memcmp(record, &expected, 52), 0) << p.index;
      const BYTE tail[4] = {0, 0, 0, 0}, untouched[4] = {0xAB, 0xAB, 0xAB, 0xAB};
      EXPECT_EQ(std::memcmp(record + 52, form.bytes == 56 ? tail : untouched, 4), 0) << p.index;
    }
    // A null record with a valid index is answered with success, while an index out of range gives
    // -1.
    EXPECT_EQ(GetReverbPresetParams(nullptr, 0), 0);
    EXPECT_EQ(GetReverbPresetParams(record, 30), -1);
    EndSoundSystem();
  }
}

// A 3D buffer's voice gets what F3DAudio calculates for the same listener
// and emitter: the matrix to the mastering voice, the reverb level to the
// submix voice, both low-pass filters and the Doppler ratio.
TEST_F(XAudio2OutputTest, PlacementFollowsTheX3DAudioCalculation) {
  Start({});
  ASSERT_EQ(SoundSysData.Output.XAudio2InUse, 1);
  const int h = LoadSound(Tone(4410), 1);
  ASSERT_NE(h, -1);
  SOUNDBUFFER* b = &GetSoundRecord(h)->Buffer[0];
  auto* voice = static_cast<IXAudio2SourceVoice*>(b->PlatformObject);
  auto* submix = static_cast<IXAudio2Voice*>(b->ReverbSubmixVoice);
  ASSERT_NE(voice, nullptr);
  ASSERT_NE(submix, nullptr);
  IXAudio2Voice* master = SoundSysData.Output.XAudio2.MasteringVoice;
  const UINT32 mask = SoundSysData.Output.XAudio2.ChannelMask;
  // The matrices below have one source channel, so entry i is the gain to speaker i, and their 16
  // entries bound the speaker count.
  const UINT32 speakers = static_cast<UINT32>(SoundSysData.SpeakerChannels);
  ASSERT_GE(speakers, 1u);

  F3DAUDIO_HANDLE instance;
  F3DAudioInitialize8(mask, 343.5f, instance);
  F3DAUDIO_CONE listenerCone = {2.6179940f, 5.7595868f, 1.0f, 0.75f, 0.0f, 0.25f, 0.708f, 1.0f};
  F3DAUDIO_LISTENER listener = {{0, 0, 1}, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}, &listenerCone};
  F3DAUDIO_CONE emitterCone = {0, 0, 0, 1, 0, 1, 0, 1};
  // Distances on the curves are fractions of the emitter's scaler, 14. For the emitter 5 ahead
  // that is 0.357: the volume curve gives 1 - 0.357 = 0.643 and the reverb curve 0.5 + 0.357 /
  // 0.75 * 0.5 = 0.738.
  F3DAUDIO_DISTANCE_CURVE_POINT volumePoints[] = {{0, 1}, {1, 0}}, lfePoints[] = {{0, 1}, {0.25f, 0}, {1, 0}},
                                reverbPoints[] = {{0, 0.5f}, {0.75f, 1}, {1, 0}};
  F3DAUDIO_DISTANCE_CURVE volumeCurve = {volumePoints, 2}, lfeCurve = {lfePoints, 3}, reverbCurve = {reverbPoints, 3};
  float azimuth = 0.0f;
  // These must be the flags the library itself calculates with, or the compared values drift
  // apart. The second part is added only when the output's channel mask has bit 0x8.
  const UINT32 flags = 0x3D | ((mask & 0x8) ? 0x20000u : 0u);

  const struct {
    const char* name;
    float position[3];
    float velocity[3];
  } cases[] = {
      {"ahead", {0, 0, 5}, {0, 0, 0}},  {"behind", {0, 0, -5}, {0, 0, 0}}, {"left", {-4, 0, 1}, {0, 0, 0}},
      {"right", {4, 0, 1}, {0, 0, 0}}, {"moving", {3, 0, 4}, {0, 0, -30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(SetSoundBuffer3DPosition(b, c.position), 0);
    ASSERT_EQ(SetSoundBuffer3DVelocity(b, c.velocity), 0);
    // Position and velocity are both set before this one update, and the voice is read only after
    // it.
    ASSERT_EQ(UpdateSoundBuffer3D(b, 1), 0);

    F3DAUDIO_EMITTER emitter = {&emitterCone,
                                {0, 0, 1},
                                {0, 1, 0},
                                {c.position[0], c.position[1], c.position[2]},
                                {c.velocity[0], c.velocity[1], c.velocity[2]},
                                2.0f,
                                0.7853982f,
                                1,
                                0.1f,
                                &azimuth,
                                &volumeCurve,
                                &lfeCurve,
                                nullptr,
                                nullptr,
                                &reverbCurve,
                                14.0f,
                                1.0f};
    float matrix[16] = {};
    F3DAUDIO_DSP_SETTINGS dsp = {matrix, nullptr, 1, speakers};
    F3DAudioCalculate(instance, &listener, &emitter, flags, &dsp);
    // In the moving case the emitter at (3, 0, 4) nears the listener at 30 * 4 / 5 = 24 units per
    // second. With 343.5 as the speed of sound the ratio is about 343.5 / 319.5 = 1.075.
    if (c.velocity[2] != 0.0f) EXPECT_GT(dsp.DopplerFactor, 1.01f) << "coming closer, it sounds higher";

    float got[16] = {};
    voice->GetOutputMatrix(master, 1, speakers, got);
    for (UINT32 i = 0; i < speakers; ++i) EXPECT_FLOAT_EQ(got[i], matrix[i]) << i;
    // Starts at a value no reverb level has, so a call that fills in nothing fails the comparison.
    float reverb = -1.0f;
    voice->GetOutputMatrix(submix, 1, 1, &reverb);
    EXPECT_FLOAT_EQ(reverb, dsp.ReverbLevel);
    float ratio = 0.0f;
    voice->GetFrequencyRatio(&ratio);
    EXPECT_FLOAT_EQ(ratio, dsp.DopplerFactor);
    XAUDIO2_FILTER_PARAMETERS direct{}, toSubmix{};
    voice->GetOutputFilterParameters(master, &direct);
    voice->GetOutputFilterParameters(submix, &toSubmix);
    EXPECT_EQ(direct.Type, LowPassFilter);
    // Turns a low-pass coefficient into XAudio2's filter frequency: 1 gives 2 * sin(30°) = 1, and
    // 0.75 gives 2 * sin(22.5°), about 0.765.
    EXPECT_FLOAT_EQ(direct.Frequency, 2.0f * std::sin(F3DAUDIO_PI / 6.0f * dsp.LPFDirectCoefficient));
    EXPECT_FLOAT_EQ(direct.OneOverQ, 1.0f);
    EXPECT_FLOAT_EQ(toSubmix.Frequency, 2.0f * std::sin(F3DAUDIO_PI / 6.0f * dsp.LPFReverbCoefficient));
  }
  // The sides differ: the left emitter is louder on the left speaker.
  const float left[3] = {-4, 0, 1}, zero[3] = {0, 0, 0};
  // The last case left the buffer moving, so the velocity is cleared along with the new place.
  SetSoundBuffer3DVelocity(b, zero);
  SetSoundBuffer3DPosition(b, left);
  UpdateSoundBuffer3D(b, 1);
  float got[16] = {};
  voice->GetOutputMatrix(master, 1, speakers, got);
  if (speakers >= 2) EXPECT_GT(got[0], got[1]);
}

namespace {

// Stands in for the system's millisecond count, so the test sets the time instead of waiting for
// it.
int g_Now = 0;
DWORD WINAPI DrivenClock() { return static_cast<DWORD>(g_Now); }

}  // namespace

// The reverb of a stopped 3D sound rings for 3000 ms and is switched off
// then, across the wrap of the 31-bit millisecond count too.
TEST_F(XAudio2OutputTest, ReverbIsSwitchedOffAfter3000MillisecondsIdle) {
  Start({});
  ASSERT_EQ(SoundSysData.Output.XAudio2InUse, 1);
  const int h = LoadSound(Tone(4410), 1);
  ASSERT_NE(h, -1);
  SOUNDBUFFER* b = &GetSoundRecord(h)->Buffer[0];
  auto* submix = static_cast<IXAudio2Voice*>(b->ReverbSubmixVoice);
  ASSERT_NE(submix, nullptr);
  EnsureSystemFunctionTable();
  // The function table is global: the clock is put back at the end, or later tests would run on
  // g_Now.
  const auto savedClock = g_WinAPI.timeGetTimeFunc;
  g_WinAPI.timeGetTimeFunc = DrivenClock;
  const struct {
    // The limit is reached at exactly 3000: from 1000, 3999 is 2999 ms and still on, 4000 is off.
    // Across the wrap, the 255 ms up to 0x7FFFFFFF are added to the new count: 255 + 2744 = 2999,
    // 255 + 2745 = 3000.
    int stopped, now;
    bool on;
  } cases[] = {
      {1000, 3999, true},
      {1000, 4000, false},
      {0x7FFFFF00, 2744, true},  // 2999 ms after, across the wrap
      {0x7FFFFF00, 2745, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now);
    // Each play must find or make the effect enabled; the third row proves that it comes back
    // after the second switched it off.
    ASSERT_EQ(PlaySoundBuffer(b, 1), 0);
    BOOL enabled = FALSE;
    submix->GetEffectState(0, &enabled);
    EXPECT_TRUE(enabled);
    g_Now = c.stopped - 500;
    EXPECT_EQ(ProcessSoundBufferReverbIdle(b), 0) << "playing";
    ASSERT_EQ(StopSoundBuffer(b, 0), 0);
    // The idle time runs from the first idle check after the stop, not from the stop itself. The
    // clock still stood 500 ms earlier at the stop, and counting from there would switch the
    // reverb off too soon in the rows that expect it on.
    g_Now = c.stopped;
    EXPECT_EQ(ProcessSoundBufferReverbIdle(b), 0);
    EXPECT_EQ(b->ReverbState, 2);
    g_Now = c.now;
    // The answer is 0 while the reverb is kept and -1 once it is off, with the state going from 2
    // to 0.
    EXPECT_EQ(ProcessSoundBufferReverbIdle(b), c.on ? 0 : -1);
    submix->GetEffectState(0, &enabled);
    EXPECT_EQ(enabled != 0, c.on);
    EXPECT_EQ(b->ReverbState, c.on ? 2 : 0);
    if (c.on) StopSoundBuffer(b, 1);
  }
  g_WinAPI.timeGetTimeFunc = savedClock;
}

// Channel gains: the volume of each channel, a mono buffer's on both sides
// of its stereo voice, the pan lowering the far side.
TEST_F(XAudio2OutputTest, VolumeAndPanBecomeChannelGains) {
  Start({});
  ASSERT_EQ(SoundSysData.Output.XAudio2InUse, 1);
  const int h = LoadSound(Tone(441), 0);
  ASSERT_NE(h, -1);
  SOUNDBUFFER* b = &GetSoundRecord(h)->Buffer[0];
  ASSERT_EQ(b->VoiceChannels, 2);
  auto* voice = static_cast<IXAudio2SourceVoice*>(b->PlatformObject);
  // Volume and pan are in hundredths of a decibel, so a gain is 10^(value / 2000): -2000 gives
  // 0.1. A positive pan lowers the left side, a negative one the right, on top of the volume:
  // -1000 with pan 1000 leaves 0.316 * 0.316 = 0.1 on the left.
  const struct {
    int volume, pan;
    float left, right;
  } cases[] = {
      {0, 0, 1.0f, 1.0f},
      {-2000, 0, 0.1f, 0.1f},
      {0, -2000, 1.0f, 0.1f},
      {0, 4000, 0.01f, 1.0f},
      {-1000, 1000, 0.31622777f * 0.31622777f, 0.31622777f},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(SetSoundBufferVolumeAll(b, c.volume), 0);
    ASSERT_EQ(SetSoundBufferPan(b, c.pan), 0);
    float g[2] = {};
    voice->GetChannelVolumes(2, g);
    EXPECT_NEAR(g[0], c.left, 1e-6) << c.volume << " " << c.pan;
    EXPECT_NEAR(g[1], c.right, 1e-6) << c.volume << " " << c.pan;
  }
}

// A frequency becomes the voice's ratio to the data's rate; 0 restores it.
TEST_F(XAudio2OutputTest, FrequencyBecomesTheVoiceRatio) {
  Start({});
  ASSERT_EQ(SoundSysData.Output.XAudio2InUse, 1);
  const int h = LoadSound(Tone(441), 0);
  ASSERT_NE(h, -1);
  SOUNDBUFFER* b = &GetSoundRecord(h)->Buffer[0];
  auto* voice = static_cast<IXAudio2SourceVoice*>(b->PlatformObject);
  // The ratio is the frequency over the data's 44100: 33075 gives 0.75. The 0 follows 88200, so it
  // has a ratio of 2 to bring back to 1.
  const struct {
    int frequency;
    float ratio;
  } cases[] = {{22050, 0.5f}, {88200, 2.0f}, {0, 1.0f}, {33075, 0.75f}};
  for (const auto& c : cases) {
    ASSERT_EQ(SetSoundBufferFrequency(b, c.frequency), 0);
    float ratio = 0.0f;
    voice->GetFrequencyRatio(&ratio);
    EXPECT_FLOAT_EQ(ratio, c.ratio) << c.frequency;
  }
}
