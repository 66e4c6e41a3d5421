#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dsound/DSound.h"
#include "platform/wasapi/Wasapi.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrSoundWin.h"
#include "tests/fixtures/LogCapture.h"
#include "tests/fixtures/SoundFiles.h"

using namespace ViRer;

namespace {

double ToneEnergy(const std::vector<float>& mono, int rate, double hz) {
  double re = 0, im = 0;
  for (size_t i = 0; i < mono.size(); ++i) {
    const double a = 2 * M_PI * hz * static_cast<double>(i) / rate;
    re += mono[i] * std::cos(a);
    im += mono[i] * std::sin(a);
  }
  return re * re + im * im;
}

}  // namespace

// The whole path heard: a one-second 440 Hz tone through the mixer, the
// WASAPI stand-in and SDL's disk driver, which writes what it plays.
TEST(SoundOutputHeard, ToneReachesTheDiskDriverAtItsPitchAndLength) {
  ScratchFolder dir;
  const std::string raw = dir.Path("heard.raw"), wav = dir.Path("tone.wav");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  ASSERT_TRUE(RunTool("sox -n -r 48000 -c 1 -b 16 '" + wav + "' synth 1 sine 440 gain -6"));
  const Bytes image = ReadFileBytes(wav);
  ASSERT_EQ(StartSoundSystem(), 0);
  ASSERT_TRUE(SoundSysData.Output.MixFloat);
  const int rate = static_cast<int>(SoundSysData.Output.MixFormat.nSamplesPerSec);
  const int channels = SoundSysData.Output.MixFormat.nChannels;
  const int h = LoadSoundHandleFromMemImage(image.data(), static_cast<int>(image.size()), 1, -1);
  ASSERT_NE(h, -1);
  ASSERT_EQ(PlaySoundHandle(h, DX_PLAYTYPE_BACK, 1), 0);
  for (int i = 0; i < 3000 && IsSoundHandlePlaying(h) == 1; ++i) Thread_Sleep(10);
  Thread_Sleep(300);
  EndSoundSystem();
  unsetenv("SDL_DISKAUDIOFILE");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const Bytes heard = ReadFileBytes(raw);
  ASSERT_GT(heard.size(), 48000u * 4);
  std::vector<float> mono(heard.size() / 4 / channels);
  for (size_t i = 0; i < mono.size(); ++i) std::memcpy(&mono[i], &heard[i * 4 * channels], 4);
  size_t first = mono.size(), last = 0;
  for (size_t i = 0; i < mono.size(); ++i)
    if (std::fabs(mono[i]) > 0.02f) {
      first = std::min(first, i);
      last = i;
    }
  ASSERT_LT(first, last);
  // A loaded machine can starve the driver for a block, which it fills with
  // silence: such runs of exact zeros inside the tone are not part of it.
  size_t starved = 0, zeros = 0;
  for (size_t i = first; i <= last; ++i) {
    zeros = mono[i] == 0.0f ? zeros + 1 : 0;
    if (zeros == 64)
      starved += 64;
    else if (zeros > 64)
      ++starved;
  }
  const double length = static_cast<double>(last - first + 1 - starved);
  EXPECT_NEAR(length, rate, rate / 440.0);  // within one period
  const std::vector<float> tone(mono.begin() + first, mono.begin() + last);
  const double at440 = ToneEnergy(tone, rate, 440), at220 = ToneEnergy(tone, rate, 220),
               at880 = ToneEnergy(tone, rate, 880);
  EXPECT_GT(at440, 100 * at220);
  EXPECT_GT(at440, 100 * at880);
}

namespace {

// The module started without an endpoint, so that DirectSound takes over,
// with the driver faults given; the log of the start and end.
std::u16string StartOnDirectSound(const DirectSoundFaults& faults, int* silentPlays) {
  return CaptureLibraryLog([&] {
    MMDevice_SetNoDevice(1);
    DirectSound_SetFaults(faults);
    SetSoundProcessorCountForTest(1);
    ASSERT_EQ(StartSoundSystem(), 0);
    MMDevice_SetNoDevice(0);
    DirectSound_SetFaults({0, 0, 0});
    auto* silent = static_cast<IDirectSoundBuffer*>(SoundSysData.Output.SilentBuffer);
    DWORD status = 0;
    *silentPlays =
        silent != nullptr && SUCCEEDED(silent->GetStatus(&status)) && status == (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_EQ(IsSoundOutputStarted(), 1);
    EXPECT_EQ(SoundSysData.Output.SelfMixing.load(), 0);
    EXPECT_EQ(EndSoundSystem(), 0);
    EXPECT_EQ(SoundSysData.Output.SilentBuffer, nullptr);
    SetSoundProcessorCountForTest(0);
  });
}

bool Has(const std::u16string& log, const char16_t* text) { return log.find(text) != std::u16string::npos; }

template <size_t N>
void ExpectInOrder(const std::u16string& log, const char16_t* const (&lines)[N]) {
  size_t at = 0;
  for (const char16_t* line : lines) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::u16string::npos) << std::string(line, line + std::char_traits<char16_t>::length(line));
    at = found;
  }
}

}  // namespace

TEST(DirectSoundOutput, StartLogsDevicesAndCapabilitiesAndPlaysSilence) {
  int silentPlays = 0;
  const std::u16string log = StartOnDirectSound({0, 0, 0}, &silentPlays);
  EXPECT_EQ(silentPlays, 1);
  const char16_t* lines[] = {
      u"IMMDevice の取得に失敗しました",
      u"DirectSound インターフェースの取得を行います....  成功",
      u"DirectSound デバイスを列挙します",
      u"Module Name :                   Description : Primary Sound Driver",
      u"Module Name :        sdlaudio   Description : SDL audio device",
      u"最大サンプリングレート:200.00KHz 最小サンプリングレート:0.10KHz",
      u"総サウンドメモリ領域:0.00KB 空きサウンドメモリ領域:0.00KB",
      u"  Primary    16bit = OK  8bit = OK",
      u"  Secondary  MONO = OK   STEREO = OK",
      u"DirectSound の初期化は正常に終了しました",
      u"DirectSound の終了処理は正常に終了しました",
  };
  ExpectInOrder(log, lines);
  EXPECT_FALSE(Has(log, u"無音バッファ"));
}

// The silent buffer and the primary format are optional: refusals are
// logged and the output starts all the same.
TEST(DirectSoundOutput, RefusedSilentBufferOrFormatStillStarts) {
  struct Case {
    DirectSoundFaults faults;
    int silentPlays;
    const char16_t* logged;
  } cases[] = {
      {{1, 0, 0}, 1, nullptr},  // the second, plainer request is granted
      {{2, 0, 0}, 0, u"無音バッファの作成に失敗しました"},
      {{0, 1, 0}, 0, u"無音バッファのロックに失敗しました"},
      {{0, 0, 1}, 1, u"DirectSoundのプライマリサウンドバッファのフォーマット設定に失敗しました"},
  };
  for (const Case& c : cases) {
    int silentPlays = -1;
    const std::u16string log = StartOnDirectSound(c.faults, &silentPlays);
    EXPECT_EQ(silentPlays, c.silentPlays);
    if (c.logged) {
      EXPECT_TRUE(Has(log, c.logged));
    }
    EXPECT_TRUE(Has(log, u"DirectSound の初期化は正常に終了しました"));
  }
}

// A device that wants its buffer aligned to its period: the client is made
// again with the latency of the 448 frames it reports at 48000 Hz.
TEST(WasapiOutput, UnalignedBufferIsRetriedWithTheDevicesLatency) {
  AudioClient_SetAlignedFrames(448);
  const std::u16string log = CaptureLibraryLog([] {
    SetSoundProcessorCountForTest(1);
    ASSERT_EQ(StartSoundSystem(), 0);
    EXPECT_EQ(SoundSysData.Output.SelfMixing.load(), 1);
    EXPECT_EQ(SoundSysData.Output.MixFormat.nSamplesPerSec, 48000u);
    EXPECT_EQ(EndSoundSystem(), 0);
    SetSoundProcessorCountForTest(0);
  });
  AudioClient_SetAlignedFrames(0);
  const char16_t* lines[] = {
      u"デフォルト遅延時間 : 10.000 ms",
      u"遅延時間           : 10.000 ms",
      u"データ形式         : 浮動小数点型",
      u"AUDCLNT_E_BUFFER_SIZE_NOT_ALIGNED エラーで失敗しました、遅延時間を調整します",
      u"オーディオクライアントのバッファサンプル数 : 448 sample",
      u"調整後の遅延時間   : 9333.3 μs ( 9.333 ms )",
      u"動作モード         : 共有モード",
      u"WASAPI の初期化は正常に終了しました",
  };
  ExpectInOrder(log, lines);
  EXPECT_FALSE(Has(log, u"DirectSound"));
}

// The output that started is recorded as its kind: WASAPI with an endpoint,
// DirectSound (holding its interface) without; the end clears it.
TEST(SoundOutputKind, TheStartedOutputIsRecordedAndTheEndClearsIt) {
  struct Case {
    int noDevice;
    SOUND_OUTPUT_KIND kind;
    bool holdsInterface;
  } cases[] = {
      {0, SOUND_OUTPUT_WASAPI, false},
      {1, SOUND_OUTPUT_DIRECTSOUND, true},
  };
  for (const Case& c : cases) {
    CaptureLibraryLog([&] {
      MMDevice_SetNoDevice(c.noDevice);
      SetSoundProcessorCountForTest(1);
      ASSERT_EQ(StartSoundSystem(), 0);
      MMDevice_SetNoDevice(0);
      EXPECT_EQ(SoundSysData.Output.OutputKind, c.kind);
      EXPECT_EQ(SoundSysData.Output.OutputObject != nullptr, c.holdsInterface);
      EXPECT_EQ(IsSoundOutputStarted(), 1);
      EXPECT_EQ(StartSoundOutput(), -1);  // one output at a time
      EXPECT_EQ(EndSoundSystem(), 0);
      EXPECT_EQ(SoundSysData.Output.OutputKind, SOUND_OUTPUT_NONE);
      EXPECT_EQ(IsSoundOutputStarted(), 0);
      SetSoundProcessorCountForTest(0);
    });
  }
}
