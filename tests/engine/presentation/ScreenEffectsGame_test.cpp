// Fixture games whose start event changes the screen's tone, flashes it, or
// moves the player to another map with a transition; the frames read back
// at set frames after the command are the frames the Parts' formulas give:
// the tone's linear change with the brightness and additive passes, the
// flash's fading box, and the old screen's cross-fade over the new map.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/base/ErrorReportHook.h"
#include "engine/map/MapState.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/base/EngineGlobals.h"
#include "tests/fixtures/PlayedGame.h"
#include "tests/fixtures/GoldenPictures.h"
#include "tests/fixtures/MapPictureModel.h"

namespace {

constexpr int kW = 640, kH = 480;
// Map A is all plain tile 10 of the model, map B all tile 5.
constexpr int kTileA = 10, kTileB = 5;
const Rgba kColourA = MapModelBaseTexel(kTileA, 0, 0), kColourB = MapModelBaseTexel(kTileB, 0, 0);

using Tone = std::array<int, 3>;

// The screen colour command's channel: 100 is neutral, 0 gives -255 and 200
// gives 255.
int ChannelTone(int channel) { return (channel - 100) * 255 / 100; }

// The tone j frames after the frame of a change from 0 to `target` over n
// frames: the start on that frame, then linearly on to the target.
int ToneAfter(int target, int n, int j) { return j >= n ? target : target + (0 - target) * (n - j) / n; }

// A map colour under the tone: darkened by the brightness pass when any
// component is 0 or below, lightened by the additive box when any is above.
Rgba Toned(Rgba colour, const Tone& tone) {
  const bool low = std::any_of(tone.begin(), tone.end(), [](int t) { return t <= 0; });
  const bool high = std::any_of(tone.begin(), tone.end(), [](int t) { return t > 0; });
  for (size_t i = 0; i < 3; ++i) {
    if (low) colour[i] = static_cast<int>(std::lround(colour[i] * (255 + std::min(tone[i], 0)) / 255.0));
    if (high) colour[i] = std::min(255, colour[i] + std::clamp(tone[i], 0, 255));
  }
  return colour;
}

// `over` drawn on `under` with the alpha parameter a (0 to 255).
Rgba Blended(Rgba under, const Rgba& over, int a) {
  for (size_t i = 0; i < 3; ++i) under[i] = static_cast<int>(std::lround(under[i] + (over[i] - under[i]) * a / 255.0));
  return under;
}

// Two maps of the model's tileset and the start event, which waits ten
// frames and then runs `command`.
std::string EffectGame(const std::string& command) {
  std::string text = PlayedGameBase({"MapData/A.mps", "MapData/B.mps"}, 0, 2, 3) + MapModelTileSetLines("model");
  text += "common 0 \"effect\"\ncondition 0x21 2000000 0\ncmd 0 121 2000000 1 0 0\ncmd 0 180 10\n" + command +
          "\ncmd 0 0\n";
  text += "map \"MapData/A.mps\" \"A\"\nsize 40 30 1\nfill 0 " + std::to_string(kTileA) + "\n";
  text += "map \"MapData/B.mps\" \"B\"\nsize 40 30 1\nfill 0 " + std::to_string(kTileB) + "\n";
  return text;
}

class ScreenEffectsGame : public ::testing::Test {
 protected:
  void Play(const std::string& command) {
    std::string error;
    ASSERT_TRUE(game_.Compile(EffectGame(command), GameFixtureOptions{}, &error, MapModelGameFiles())) << error;
    ASSERT_TRUE(game_.Start());
  }
  // Steps on to frame j after the frame of the command, and expects the
  // whole screen in one colour.
  void ExpectFrame(int j, const Rgba& colour, const std::string& name) {
    ASSERT_GE(j, frame_);
    ASSERT_TRUE(game_.Step(j - frame_));
    frame_ = j;
    ExpectPicture(
        ReadScreenPicture(kW, kH), kW, kH, [&](int, int) { return colour; }, "ScreenEffects_failures",
        name + "_" + std::to_string(j));
  }
  void TearDown() override { EXPECT_EQ(LastRuntimeError.Count, 0) << LastRuntimeError.Text1; }

  PlayedGame game_;
  int frame_ = 0;
};

// Red 60, green 130, blue 100 over 30 frames: a tone of (-102, 76, 0).
TEST_F(ScreenEffectsGame, AToneChangesLinearlyOverItsFrames) {
  constexpr int kRed = 60, kGreen = 130, kBlue = 100, kDuration = 29, kFrames = kDuration + 1;
  Play("cmd 0 151 " + std::to_string(kRed | kGreen << 8 | kBlue << 16) + " " + std::to_string(kDuration));
  ASSERT_TRUE(game_.StepUntil(60, [] { return ScreenState.ToneFramesTotal == kFrames; }));
  const Tone target = {ChannelTone(kRed), ChannelTone(kGreen), ChannelTone(kBlue)};
  EXPECT_EQ(target, (Tone{-102, 76, 0}));
  for (int j : {0, 1, 10, 20, 29, 30, 31, 40}) {
    const Tone tone = {ToneAfter(target[0], kFrames, j), ToneAfter(target[1], kFrames, j),
                       ToneAfter(target[2], kFrames, j)};
    ExpectFrame(j, Toned(kColourA, tone), "tone");
    EXPECT_EQ((Tone{ScreenState.Tone[0], ScreenState.Tone[1], ScreenState.Tone[2]}), tone) << j;
  }
}

// Red 200, green 100, blue 0 flashed for 20 frames: a yellow box (its red
// of 510 drawn as 255) whose alpha falls by 255 / 20 a frame.
TEST_F(ScreenEffectsGame, AFlashFadesOutOverItsFrames) {
  constexpr int kDuration = 19, kFrames = kDuration + 1;
  Play("cmd 0 151 " + std::to_string(1 << 24 | 200 | 100 << 8 | 0 << 16) + " " + std::to_string(kDuration));
  ASSERT_TRUE(game_.StepUntil(60, [] { return ScreenState.FlashDuration == kFrames; }));
  const Rgba flash = {255, 255, 0, 255};
  for (int j : {0, 1, 7, 15, 18, 19, 25}) {
    const int left = kFrames - 1 - j;
    ExpectFrame(j, left > 0 ? Blended(kColourA, flash, left * 255 / kFrames) : kColourA, "flash");
  }
}

// A transfer to map B with a transition: the screen of map A, captured by
// the command, fades out over map B in the default 20 frames; the frame of
// the command already draws the fade's first step, (n - 2) x 255 / n.
TEST_F(ScreenEffectsGame, ATransferWithATransitionCrossFadesToTheNewMap) {
  constexpr int kFrames = 20;
  Play("cmd 0 130 -1 2 3 1 16");
  ASSERT_TRUE(game_.StepUntil(60, [] { return SystemRuntime.TransitionRunning && CurrentMap.MapNumber == 1; }));
  EXPECT_EQ(SystemRuntime.TransitionFramesTotal, kFrames);
  for (int j : {0, 1, 6, 12, 17, 18, 19, 20, 24}) {
    const int level = kFrames - 2 - j;
    ExpectFrame(j, level > 0 ? Blended(kColourB, kColourA, level * 255 / kFrames) : kColourB, "transition");
  }
  EXPECT_EQ(SystemRuntime.TransitionRunning, 0);
}

}  // namespace
