// The whole path heard through SDL's disk driver: a fixture game's sound
// commands play an Ogg Vorbis tone that fades out, then MIDI music through the
// MIDI stand-in, whose synthesis the SDL device sums into what the mixer
// queues.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "engine/data/Database.h"
#include "engine/data/GameDataLoader.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/presentation/CommandSound.h"
#include "engine/data/GameSettings.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/presentation/SoundManager.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/GameIni.h"
#include "engine/presentation/MidiLibrary.h"
#include "tools/GameFixture.h"
#include "tools/MidiFiles.h"
#include "tests/fixtures/SoundFiles.h"
#include "platform/midi/Midi.h"

using namespace ViRer;

namespace {

struct Window {
  double level;      // mean square
  double toneShare;  // of the 440 Hz tone in it
};

// 50 ms windows of the left channel of the recording.
std::vector<Window> Windows(const Bytes& heard, int rate, int channels) {
  const std::size_t frames = heard.size() / 4 / channels, step = rate / 20;
  std::vector<Window> out;
  for (std::size_t at = 0; at + step <= frames; at += step) {
    double sum = 0, re = 0, im = 0;
    for (std::size_t i = 0; i < step; ++i) {
      float v;
      std::memcpy(&v, &heard[(at + i) * 4 * channels], 4);
      sum += double{v} * v;
      const double a = 2 * M_PI * 440.0 * static_cast<double>(i) / rate;
      re += v * std::cos(a);
      im += v * std::sin(a);
    }
    const double level = sum / step;
    // A pure tone of mean square m gives |DFT|^2 = m * step^2 / 2.
    out.push_back({level, level > 0 ? (re * re + im * im) / (level * step * step / 2.0) : 0.0});
  }
  return out;
}

void RunFrames(int frames) {
  for (int i = 0; i < frames; ++i) {
    UpdateSoundFades();
    Thread_Sleep(16);
  }
}

// A fixture game whose music list names the two files, then ten file slots.
std::string GameDescription() {
  std::string text =
      "game\nutf8 1\neditor 250\nscreen 640 480\nbyte 3 1\n"
      "database system\n"
      "type \"maps\"\nfield \"file\" text\n"
      "type \"music\"\nfield \"file\" text\nfield \"volume\" number\nfield \"tempo\" number\n"
      "field \"loop\" number\n"
      "entry \"tone\" \"BGM/tone.ogg\" 0 0 0\nentry \"song\" \"BGM/song.mid\" 0 0 0\n";
  for (int i = 0; i < 10; ++i) text += "entry \"slot\" \"\" 0 0 0\n";
  text += "type \"sound\"\nfield \"file\" text\ntype \"effects\"\nfield \"file\" text\n";
  return text;
}

// Runs event command 140 with the operands given.
void RunSoundCommand(std::vector<int32_t> operands) {
  EventCommand command;
  command.Arguments = std::move(operands);
  command.Arguments.insert(command.Arguments.begin(), 140);
  EventInterpreter interp;
  interp.currentCommand = &command;
  CommandSound(interp);
}

TEST(SoundPlaybackHeard, OggMusicFadesOutThenMidiMusicSounds) {
  std::size_t entries = 0;
  Midi_ModuleExports(&entries);
  if (entries == 0) GTEST_SKIP() << "no General MIDI sound font";
  ScratchFolder dir;
  const std::string raw = dir.Path("heard.raw");
  ASSERT_TRUE(RunTool("mkdir -p '" + dir.Path("Data/BGM") + "'"));
  ASSERT_TRUE(RunTool("sox -n -r 44100 -c 2 -b 16 '" + dir.Path("tone.wav") + "' synth 3 sine 440 gain -6"));
  ASSERT_TRUE(RunTool("oggenc -Q -o '" + dir.Path("Data/BGM/tone.ogg") + "' '" + dir.Path("tone.wav") + "'"));
  WriteFileBytes(dir.Path("Data/BGM/song.mid"), SmfBusySong(4));
  ExeFolder = dir.Dir() + "/";
  DataFolder = "Data/";
  AbsoluteDataFolder = ExeFolder + DataFolder;
  std::string error;
  ASSERT_TRUE(CompileGameFixture(GameDescription(), AbsoluteDataFolder, GameFixtureOptions{}, &error)) << error;
  ASSERT_TRUE(LoadAllDatabases(0, AbsoluteDataFolder, ""));
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  ASSERT_EQ(StartSoundSystem(), 0);
  const int rate = static_cast<int>(SoundSysData.Output.MixFormat.nSamplesPerSec);
  const int channels = SoundSysData.Output.MixFormat.nChannels;
  uint8_t settingBytes[32] = {};
  settingBytes[3] = 1;
  MidiAvailable = 1;
  StartMidiLibrary(ExeFolder, settingBytes);
  SEandBGM = 3;
  FrameDivisor = 1;
  CurrentGameSettings.EditorVersion = 250;
  ScreenState = ScreenStateRecord{};
  for (int k = 100; k <= 102; ++k) ScreenState.SystemValues.Values[k] = 100;
  SoundManager = SoundManagerRecord{};
  SoundManager.FirstReservedSlot[0] = GetDatabaseEntryCount(SystemDatabase, 1) - 10;
  SoundManagerResizeTables();
  InstallSoundServices();

  RunSoundCommand({0x000000, 0});  // music 0, the tone
  RunFrames(40);
  RunSoundCommand({0xFFFF00, 60});  // stopped with one second of fade-out
  RunFrames(75);
  RunSoundCommand({0x000100, 0});  // music 1, the MIDI song
  EXPECT_TRUE(SoundManager.CurrentIsMidi);
  RunFrames(50);
  RunSoundCommand({0xFFFF00, 0});
  RunFrames(4);
  EndSoundSystem();
  Midi_Close();
  for (FARPROC& entry : MidiLibraryFunctions) entry = nullptr;
  unsetenv("SDL_DISKAUDIOFILE");
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  const std::vector<Window> w = Windows(ReadFileBytes(raw), rate, channels);
  ASSERT_GT(w.size(), 40u);
  // The tone: loud windows that are all tone, then a fade to nothing.
  std::size_t toneEnd = 0;
  double toneLevel = 0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (w[i].level > 1e-3 && w[i].toneShare > 0.9) {
      toneEnd = i;
      toneLevel = std::max(toneLevel, w[i].level);
    }
  }
  ASSERT_GT(toneLevel, 0.01);
  std::size_t fadeStart = 0;
  while (fadeStart < toneEnd && w[fadeStart].level < toneLevel * 0.9) ++fadeStart;
  while (fadeStart < toneEnd && w[fadeStart].level > toneLevel * 0.9) ++fadeStart;
  ASSERT_GT(toneEnd, fadeStart + 8) << "the fade-out of the tone";
  int falls = 0, steps = 0;
  for (std::size_t i = fadeStart; i + 2 <= toneEnd; i += 2, ++steps) falls += w[i + 2].level < w[i].level;
  EXPECT_GE(falls, steps - 1) << "the level follows the fade";
  // The MIDI music: loud windows after the tone that are not the tone.
  int midiWindows = 0;
  for (std::size_t i = toneEnd + 1; i < w.size(); ++i) midiWindows += w[i].level > 1e-5 && w[i].toneShare < 0.5;
  EXPECT_GE(midiWindows, 10);
}

}  // namespace
