#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "VrSound.h"
#include "VrSoundWin.h"
#include "fixtures/SoundFiles.h"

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
  for (int i = 0; i < 400 && IsSoundHandlePlaying(h) == 1; ++i) Thread_Sleep(10);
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
  const double length = static_cast<double>(last - first + 1);
  EXPECT_NEAR(length, rate, rate / 440.0);  // within one period
  const std::vector<float> tone(mono.begin() + first, mono.begin() + last);
  const double at440 = ToneEnergy(tone, rate, 440), at220 = ToneEnergy(tone, rate, 220),
               at880 = ToneEnergy(tone, rate, 880);
  EXPECT_GT(at440, 100 * at220);
  EXPECT_GT(at440, 100 * at880);
}
