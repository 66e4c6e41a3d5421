// The bundled sample game played as a newcomer plays it, heard through SDL's
// disk driver, which writes what the device plays: its start greets once,
// the village plays its tune through the MIDI player, and the villager's
// choice window sounds its cursor; its idle village frame takes a device
// draw per run of one tile sheet.  Started with "Old_DirectX_Use=1" it
// plays on a Direct3D 9 device, and the villager's greeting looks as it
// does on Direct3D 11.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrSound_Internal.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/base/LibraryCalls.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/presentation/SoundManager.h"
#include "engine/presentation/TextRenderer.h"
#include "engine/base/EngineGlobals.h"
#include "engine/shell/GameScene.h"
#include "engine/data/SystemRuntimeState.h"
#include "tests/fixtures/PlayedGame.h"
#include "tests/fixtures/SoundFiles.h"
#include "tests/fixtures/LibraryCallRecorder.h"
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3D9_Internal.h"
#include "platform/midi/Midi.h"

namespace {

constexpr const char* kWelcome = "ようこそ、サンプルゲームへ。";
constexpr double kCursorHz = 1200.0;  // the cursor sound of sample/game.txt
constexpr int kWindowsPerSecond = 20;

// What the text renderer drew in the last frame.
std::string g_Drawn;

int RecordingDrawString(int x, int y, const char* text, unsigned colour, int handle, unsigned edge) {
  g_Drawn += text;
  return LibraryFunctions().DrawString(x, y, text, colour, handle, edge);
}

std::string SampleDescription() {
  std::ifstream in(std::filesystem::path(RUNTIME_SOURCE_DIR) / "sample/game.txt");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One 50 ms window of the left channel: its mean square and the power of one
// frequency in it, as the share a pure tone of that frequency would have.
struct Window {
  double Level = 0, Share = 0;
};

std::vector<Window> Windows(const Bytes& heard, size_t from, size_t to, int rate, int channels, double hz) {
  const size_t frameBytes = 4 * static_cast<size_t>(channels), step = static_cast<size_t>(rate / kWindowsPerSecond);
  std::vector<Window> out;
  to = std::min(to, heard.size());
  for (size_t at = from / frameBytes; (at + step) * frameBytes <= to; at += step) {
    double sum = 0, re = 0, im = 0;
    for (size_t i = 0; i < step; ++i) {
      float v;
      std::memcpy(&v, &heard[(at + i) * frameBytes], 4);
      sum += double{v} * v;
      const double a = 2 * M_PI * hz * static_cast<double>(i) / rate;
      re += v * std::cos(a);
      im += v * std::sin(a);
    }
    const double level = sum / static_cast<double>(step);
    const double pure = level * static_cast<double>(step * step) / 2.0;
    out.push_back({level, level > 0 ? (re * re + im * im) / pure : 0.0});
  }
  return out;
}

// The frames of [from, to) less the blocks a starved driver filled with
// silence: a loaded machine can leave the device without data for a block,
// and the driver then writes runs of exact zeros that are no part of the tune.
Bytes WithoutStarvedBlocks(const Bytes& heard, size_t from, size_t to, int channels) {
  constexpr size_t kStarvedRun = 64;
  const size_t frameBytes = 4 * static_cast<size_t>(channels);
  to = std::min(to, heard.size());
  Bytes kept;
  size_t zeros = 0;
  for (size_t at = from - from % frameBytes; at + frameBytes <= to; at += frameBytes) {
    const bool silent =
        std::all_of(heard.begin() + static_cast<std::ptrdiff_t>(at),
                    heard.begin() + static_cast<std::ptrdiff_t>(at + frameBytes), [](auto byte) { return byte == 0; });
    zeros = silent ? zeros + 1 : 0;
    kept.insert(kept.end(), heard.begin() + static_cast<std::ptrdiff_t>(at),
                heard.begin() + static_cast<std::ptrdiff_t>(at + frameBytes));
    if (zeros == kStarvedRun)
      kept.resize(kept.size() - kStarvedRun * frameBytes);
    else if (zeros > kStarvedRun)
      kept.resize(kept.size() - frameBytes);
  }
  return kept;
}

class SampleGame : public ::testing::Test {
 protected:
  void SetUp() override {
    LibraryCalls.DrawString = &RecordingDrawString;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", heard_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SDL_DISKAUDIOFILE");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  // Frames played at the pace of the sound device, which plays in real
  // time; counts the frames whose text shows the whole welcome.
  bool Play(PlayedGame& game, int frames) {
    for (int i = 0; i < frames; ++i) {
      g_Drawn.clear();
      if (!game.Step()) return false;
      welcomeFrames_ += g_Drawn == kWelcome;
      SDL_Delay(16);
    }
    return true;
  }
  size_t HeardSoFar() const {
    std::error_code ignored;
    const auto size = std::filesystem::file_size(heard_, ignored);
    return ignored ? 0 : static_cast<size_t>(size);
  }

  ScratchFolder scratch_;
  std::string heard_ = scratch_.Path("heard.raw");
  LibraryCallRecorder calls_;
  int welcomeFrames_ = 0;
};

TEST_F(SampleGame, GreetsOnceAndTheVillageTuneAndTheChoiceCursorAreHeard) {
  std::size_t entries = 0;
  Midi_ModuleExports(&entries);
  if (entries == 0) GTEST_SKIP() << "no General MIDI sound font";
  PlayedGame game;
  std::string error;
  ASSERT_TRUE(game.Compile(SampleDescription(), GameFixtureOptions{}, &error)) << error;
  ASSERT_TRUE(game.Start());
  MessageWindowRecord& message = game.Scene().MessageWindow;
  ChoiceWindowRecord& choice = game.Scene().ChoiceWindow;
  const int rate = static_cast<int>(ViRer::SoundSysData.Output.MixFormat.nSamplesPerSec);
  const int channels = ViRer::SoundSysData.Output.MixFormat.nChannels;
  ASSERT_GT(rate, 0);

  // The greeting: shown by itself, waiting for the key, while the tune plays.
  ASSERT_TRUE(game.StepUntil(300, [&] { return message.Active && message.CursorVisible; }));
  EXPECT_NE(SystemRuntime.MessageText.find(kWelcome), std::string::npos) << SystemRuntime.MessageText;
  EXPECT_TRUE(SoundManager.CurrentIsMidi);
  ASSERT_TRUE(Play(game, 90));
  EXPECT_GE(welcomeFrames_, 80);
  // The start gave the choice window sound effects 0, 1 and 2.
  EXPECT_EQ(GetSystemValue(17), 0);
  EXPECT_EQ(GetSystemValue(18), 1);
  EXPECT_EQ(GetSystemValue(19), 2);
  ASSERT_TRUE(game.Tap(SDL_SCANCODE_RETURN));
  ASSERT_TRUE(game.StepUntil(30, [&] { return !message.Active; }));
  const int welcomeShown = welcomeFrames_;

  // The villager, talked to from below: the greeting with its two choices.
  ClampCharacterIntoMap(Player, 10, 8, 0);
  Player.direction = 8;
  ASSERT_TRUE(game.Tap(SDL_SCANCODE_RETURN));
  ASSERT_TRUE(game.StepUntil(60, [&] { return choice.Active != 0; }));
  ASSERT_TRUE(Play(game, 90));  // the greeting types out and the choice takes keys
  EXPECT_EQ(choice.SkinAlpha, 255);
  const size_t beforeCursor = HeardSoFar();
  ASSERT_TRUE(game.Tap(SDL_SCANCODE_DOWN));
  EXPECT_EQ(choice.Selected, 1);
  ASSERT_TRUE(Play(game, 40));
  const size_t afterCursor = HeardSoFar();
  ASSERT_TRUE(game.Tap(SDL_SCANCODE_RETURN));
  ASSERT_TRUE(Play(game, 120));
  EXPECT_EQ(welcomeFrames_, welcomeShown) << "the greeting shows once";
  EXPECT_NE(SystemRuntime.MessageText.find("またいつでも"), std::string::npos) << SystemRuntime.MessageText;
  EXPECT_EQ(LastRuntimeError.Count, 0) << LastRuntimeError.Text1 << " " << LastRuntimeError.Text2;
  game.Stop();

  // The tune: nearly every window before the cursor moved sounds, after the
  // first second; the cursor: its tone stands out of the tune after the key.
  const Bytes heard = ReadFileBytes(heard_);
  const size_t second = static_cast<size_t>(rate) * static_cast<size_t>(channels) * 4;
  const Bytes tuneHeard = WithoutStarvedBlocks(heard, second, beforeCursor, channels);
  const std::vector<Window> tune = Windows(tuneHeard, 0, tuneHeard.size(), rate, channels, kCursorHz);
  ASSERT_GT(tune.size(), 40u);
  int sounding = 0;
  double tuneShare = 0;
  for (const Window& w : tune) {
    sounding += w.Level > 1e-5;
    tuneShare = std::max(tuneShare, w.Share * w.Level);
  }
  EXPECT_GE(sounding, static_cast<int>(tune.size()) * 9 / 10)
      << "windows heard in " << heard.size() / 4 / channels << " frames";
  double cursorShare = 0;
  for (const Window& w : Windows(heard, beforeCursor, afterCursor, rate, channels, kCursorHz))
    cursorShare = std::max(cursorShare, w.Share * w.Level);
  EXPECT_GT(cursorShare, 10 * tuneShare) << "the cursor's tone over the tune's own";
}

// The village map's idle frame on Direct3D 11 counted in device draws: the
// tiles below the characters in one draw per run of one tile sheet (the
// water autotile, then the base sheet's two layers), the two characters, the
// roofs above them, the greeting's window and text, and the transfer to the
// window.
TEST(SampleGameFrame, TheVillageMapFrameTakesADrawPerTileSheet) {
  PlayedGame game;
  std::string error;
  ASSERT_TRUE(game.Compile(SampleDescription(), GameFixtureOptions{}, &error)) << error;
  ASSERT_TRUE(game.Start());
  ASSERT_TRUE(game.Step(120));
  ASSERT_EQ(ViRer::GRAPHICS_DEVICE_D3D11, ViRer::g_GraphicsSystem.DeviceKind);
  const int before = ViRer::g_GraphicsScreen.DrawCallCount;
  ASSERT_TRUE(game.Step(1));
  EXPECT_LE(ViRer::g_GraphicsScreen.DrawCallCount - before, 8);
  game.Stop();
}

// The greeting closed with the decide key, then the villager talked to from
// below until the window of his choices is up; false when a step failed.
bool ReachVillagersChoice(PlayedGame& game) {
  MessageWindowRecord& message = game.Scene().MessageWindow;
  ChoiceWindowRecord& choice = game.Scene().ChoiceWindow;
  bool reached = game.StepUntil(300, [&] { return message.Active && message.CursorVisible; }) &&
                 game.Tap(SDL_SCANCODE_RETURN) && game.StepUntil(30, [&] { return !message.Active; });
  ClampCharacterIntoMap(Player, 10, 8, 0);
  Player.direction = 8;
  return reached && game.Tap(SDL_SCANCODE_RETURN) && game.StepUntil(60, [&] { return choice.Active != 0; });
}

// The frame of the villager's greeting with its choices, on the device
// Game.ini asks for (with `lost`, after the device was lost and made again
// on the way); the device kind the run had.
ScreenImage VillagerGreeting(bool direct3D9, int* deviceKind, bool lost = false) {
  ScreenImage screen;
  PlayedGame game;
  std::string error;
  if (!game.Compile(SampleDescription(), GameFixtureOptions{}, &error)) return screen;
  if (direct3D9) std::ofstream(game.Folder() / "Game.ini") << "Old_DirectX_Use=1\r\n";
  if (!game.Start()) return screen;
  bool reached = ReachVillagersChoice(game);
  if (lost) {
    // Lost while the window was away: its coming back finds it so.
    D3D9_LoseDeviceOnce();
    ViRer::ProcessWindowActivation(0);
    ViRer::ProcessWindowActivation(1);
  }
  reached = reached && game.Step(90) && !D3D9_IsDeviceLossPending();  // the loss was seen and mended
  *deviceKind = ViRer::g_GraphicsSystem.HardwareActive ? ViRer::g_GraphicsSystem.DeviceKind : -1;
  if (reached) screen = game.ReadScreen();
  game.Stop();
  return screen;
}

// Two frames agree within 1 in every channel.
void ExpectWithinOne(const ScreenImage& expected, const ScreenImage& seen) {
  ASSERT_FALSE(expected.Empty());
  ASSERT_FALSE(seen.Empty());
  ASSERT_EQ(expected.Width, seen.Width);
  ASSERT_EQ(expected.Height, seen.Height);
  int differ = 0, worst = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < expected.Height; ++y)
    for (int x = 0; x < expected.Width; ++x) {
      const std::vector<int> a = expected.At(x, y), b = seen.At(x, y);
      int distance = 0;
      for (int c = 0; c < 3; ++c) distance = std::max(distance, std::abs(a[size_t(c)] - b[size_t(c)]));
      if (distance > 1 && differ++ == 0) firstX = x, firstY = y;
      worst = std::max(worst, distance);
    }
  EXPECT_EQ(0, differ) << "by up to " << worst << ", first at " << firstX << "," << firstY;
}

TEST(SampleGameOnDirect3D9, TheVillagersGreetingLooksAsOnDirect3D11) {
  int kind11 = 0, kind9 = 0, kindLost = 0;
  const ScreenImage direct3D11 = VillagerGreeting(false, &kind11);
  const ScreenImage direct3D9 = VillagerGreeting(true, &kind9);
  EXPECT_EQ(ViRer::GRAPHICS_DEVICE_D3D11, kind11);
  EXPECT_EQ(ViRer::GRAPHICS_DEVICE_D3D9, kind9) << "no software fallback";
  ExpectWithinOne(direct3D11, direct3D9);
  // A device lost while the greeting types out comes back with the map,
  // the windows and the glyphs.
  const ScreenImage afterLoss = VillagerGreeting(true, &kindLost, true);
  D3D9_ResetTestHooks();
  EXPECT_EQ(ViRer::GRAPHICS_DEVICE_D3D9, kindLost);
  ExpectWithinOne(direct3D11, afterLoss);
}

// Effects started while the down key is held (each plays its handle from the
// start), passed on to the library.
int g_EffectPlays = 0;
int CountingPlaySoundHandle(int handle, int playType, int topFlag) {
  g_EffectPlays += playType == SOUND_PLAY_BACK && topFlag == 1;
  return LibraryFunctions().PlaySoundHandle(handle, playType, topFlag);
}

// Down held in the villager's choice for 0.8 s: the cursor steps on the
// press, then at the key auto-repeat's pace (system values 15 and 16, 16
// frames to the first repeat and 5 between at 60 frames a second), and
// each step sounds the cursor once.
TEST(SampleGameChoice, HoldingDownStepsAndSoundsAtTheAutoRepeatPace) {
  PlayedGame game;
  std::string error;
  ASSERT_TRUE(game.Compile(SampleDescription(), GameFixtureOptions{}, &error)) << error;
  ASSERT_TRUE(game.Start());
  ASSERT_TRUE(ReachVillagersChoice(game));
  ChoiceWindowRecord& choice = game.Scene().ChoiceWindow;
  ASSERT_TRUE(game.StepUntil(120, [&] { return choice.SkinAlpha == 255 && SystemRuntime.ChoiceAnswer != -1; }));
  ASSERT_EQ(GetSystemValue(15), 16);
  ASSERT_EQ(GetSystemValue(16), 5);
  LibraryCalls.PlaySoundHandle = &CountingPlaySoundHandle;
  g_EffectPlays = 0;
  game.Press(SDL_SCANCODE_DOWN);
  int moves = 0;
  for (int frame = 0; frame < 48; ++frame) {
    const int before = choice.Selected;
    ASSERT_TRUE(game.Step());
    moves += choice.Selected != before;
  }
  game.Release(SDL_SCANCODE_DOWN);
  ASSERT_TRUE(game.Step());
  LibraryCalls.PlaySoundHandle = LibraryFunctions().PlaySoundHandle;
  // Held 47 or 48 frames: steps on frames 1, 17, 22, 27, 32, 37, 42 and 47.
  EXPECT_EQ(moves, 8);
  EXPECT_EQ(g_EffectPlays, moves);
  game.Stop();
}

}  // namespace
