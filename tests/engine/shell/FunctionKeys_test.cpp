// The runtime's own keys: the cycles of F5 and F8, the mouse clip of F9, the
// reset of F12 and the screenshot, whose PNG is compared with the frame read
// back from the device (decoded by ImageMagick, not by this runtime).
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/PngFixtures.h"
#include "tests/fixtures/ScreenPixels.h"

#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "engine/data/GameSettings.h"
#include "engine/shell/DebugWindow.h"
#include "engine/base/EngineGlobals.h"
#include "engine/shell/FunctionKeys.h"
#include "engine/shell/GameFrameLoop.h"
#include "engine/base/GameIni.h"
#include "engine/base/InputPoll.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/shell/PictureInspector.h"
#include "engine/shell/VariableInspector.h"

namespace {

namespace fs = std::filesystem;

// Replaces the wait for a key after a screenshot, which would otherwise hold the test up.
int NoWait() { return 0; }

// Runs the key handler on a real graphics device with the input, settings and runtime state set
// afresh, inside an empty folder of its own so that a screenshot can be found by listing it.
class FunctionKeysTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    ViRer::GetEffectiveScreenSize(&ScreenWidth, &ScreenHeight);
    DisplayScale = 1;
    ChipSize = 16;
    CurrentGameSettings = GameSettings{};
    // Has to follow the reset of the settings. Byte 24 is what lets F8 work, as the cycle test
    // shows by clearing it.
    for (int i = 22; i <= 27; ++i) CurrentGameSettings.SettingBytes[i] = 1;
    InputState = InputStateRecord{};
    InputState.WasActive[0] = 1;
    TestPlay = 0;
    TestPlayOverlayMode = -10;
    ScreenShotFlag = 1;
    F12_Reset = 1;
    F12ResetFlag = 0;
    ScreenshotNoticeWait = &NoWait;
    SystemRuntime = SystemRuntimeState{};
    SystemRuntime.Scene = 1;
    previous_ = fs::current_path();
    // The process number keeps test runs that overlap in time out of one another's folder.
    folder_ = fs::temp_directory_path() / ("function_keys_" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::current_path(folder_);
  }
  void TearDown() override {
    ScreenshotNoticeWait = &ViRer::WaitAnyKey;
    // The current folder is left before it is deleted.
    fs::current_path(previous_);
    fs::remove_all(folder_);
    GraphicsDeviceTest::TearDown();
  }
  // Raises the key for one call of the handler and lowers it again, so two presses count as two
  // separate strokes and not as a key held down.
  void Press(int key) {
    InputState.FunctionKeyPressed[key] = 1;
    HandleSystemKeys();
    InputState.FunctionKeyPressed[key] = 0;
  }
  fs::path previous_, folder_;
};

TEST(ScreenshotFileName, FollowsTheLocalTime) {
  EXPECT_EQ(ScreenshotFileName(2024, 1, 5, 9, 3, 7), "ScreenShot_2024_0105_09_03_07.png");
}

TEST_F(FunctionKeysTest, FrameSkipAndOverlayCycle) {
  CurrentFrameSkipMode = 0;
  for (int expected : {1, 2, 0}) {
    Press(5);
    EXPECT_EQ(CurrentFrameSkipMode, expected);
    EXPECT_EQ(FrameSkip, expected);
  }
  // The overlay starts at -10 and the first press makes it -1; from then on it alternates between
  // 0 and 1 and does not come back to -1.
  for (int expected : {-1, 0, 1, 0}) {
    Press(8);
    EXPECT_EQ(TestPlayOverlayMode, expected);
  }
  CurrentGameSettings.SettingBytes[24] = 0;
  Press(8);
  // With byte 24 cleared the press is ignored: the mode stays at the 0 the loop ended on, where it
  // would have gone to 1.
  EXPECT_EQ(TestPlayOverlayMode, 0);
}

TEST_F(FunctionKeysTest, MouseClipTogglesOnlyWhenTheGameAllowsIt) {
  Press(9);
  EXPECT_EQ(SystemRuntime.MouseClipOption, 1);
  // The clip is marked as in force by hand and the overlay put at 0, so the next press shows both
  // effects of switching off: the option drops to 0 and the overlay returns to -10.
  SystemRuntime.MouseClipped = 1;
  TestPlayOverlayMode = 0;
  Press(9);
  EXPECT_EQ(SystemRuntime.MouseClipOption, 0);
  EXPECT_EQ(TestPlayOverlayMode, -10);
  Press(9);
  EXPECT_EQ(SystemRuntime.MouseClipOption, 1);
}

TEST_F(FunctionKeysTest, ResetStartsANewGameUnlessGameIniTurnsItOff) {
  // With the setting at 0 the key must leave both the scene and the reset flag untouched; the same
  // press with 1 changes them together.
  F12_Reset = 0;
  Press(12);
  EXPECT_EQ(SystemRuntime.Scene, 1);
  EXPECT_EQ(F12ResetFlag, 0);
  F12_Reset = 1;
  Press(12);
  EXPECT_EQ(SystemRuntime.Scene, 0);
  EXPECT_EQ(SystemRuntime.ResetPending, 1);
  EXPECT_EQ(F12ResetFlag, 1);
}

// Returns the horizontal rate alone; both rates are fetched because the call fills two outputs.
double Scale() {
  double x = 0, y = 0;
  ViRer::GetWindowScaleRate(&x, &y);
  return x;
}

// F11 maximises a window and brings a maximised one back to 1x; in test play
// only Shift + F11 does (F11 alone reloads the data there).
TEST_F(FunctionKeysTest, FullScreenKeyMaximisesAndRestoresTheWindow) {
  WindowModeFlag = 1;
  WindowMaximizedFlag = 0;
  Press(11);
  EXPECT_EQ(WindowMaximizedFlag, 1);
  Press(11);
  EXPECT_EQ(WindowMaximizedFlag, 0);
  EXPECT_DOUBLE_EQ(Scale(), 1.0);
  TestPlay = 1;
  // Without Shift the window stays as it is, which tells this press apart from the first one.
  Press(11);
  EXPECT_EQ(WindowMaximizedFlag, 0);
  InputState.Shift = 1;
  Press(11);
  EXPECT_EQ(WindowMaximizedFlag, 1);
  InputState.Shift = 0;
  // F4 on a maximised window returns to 1x.
  Press(4);
  EXPECT_EQ(WindowMaximizedFlag, 0);
  EXPECT_DOUBLE_EQ(Scale(), 1.0);
  EXPECT_EQ(WindowModeFlag, 1);
}

TEST_F(FunctionKeysTest, ScreenshotWritesTheFrameAsPng) {
  // The picture has to be decoded by an independent program, so the test is skipped where that is
  // not installed.
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const int w = ScreenWidth, h = ScreenHeight;
  ViRer::SetDrawTarget(-2);
  ViRer::SetDrawBlending(0, 255);
  ViRer::DrawRectangle(0, 0, w, h, ViRer::MakeScreenColor(20, 40, 60), 1);
  ViRer::DrawRectangle(w / 4, h / 4, w / 2, h / 2, ViRer::MakeScreenColor(250, 128, 3), 1);
  ViRer::DrawRectangle(w / 2, 0, w, h / 8, ViRer::MakeScreenColor(0, 255, 100), 1);
  std::vector<std::vector<int>> frame;
  // The points take opposite corners of the middle rectangle and of the strip at the top right,
  // plus two corners of the background, so a shifted, flipped or cropped picture would show.
  const int points[][2] = {{0, 0},     {w / 4, h / 4},     {w / 2 - 1, h / 2 - 1},
                           {w - 1, 0}, {w / 2, h / 8 - 1}, {w - 1, h - 1}};
  // The pixels are read before the key is handled, so they are what was drawn and not what the
  // handler left on the screen.
  for (const auto& p : points) frame.push_back(ReadScreenPixel(p[0], p[1]));
  InputState.ScreenshotKey[1] = 1;  // Scroll Lock held
  HandleSystemKeys();
  std::vector<fs::path> shots;
  // SetUp emptied the folder, so the one entry has to be the new screenshot.
  for (const auto& entry : fs::directory_iterator(".")) shots.push_back(entry.path());
  ASSERT_EQ(shots.size(), 1u);
  // The rest of the name depends on the clock, so the prefix alone is compared.
  EXPECT_EQ(shots[0].filename().string().rfind("ScreenShot_", 0), 0u);
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(ImageMagickDecodeRGBA(shots[0].string(), w, h, &rgba));
  for (size_t i = 0; i < frame.size(); ++i) {
    // Four bytes per pixel, row after row: with a width of 640 the pixel at x 2, y 1 starts at
    // (640 + 2) * 4 = 2568.
    const size_t at = (static_cast<size_t>(points[i][1]) * w + points[i][0]) * 4;
    EXPECT_EQ((std::vector<int>{rgba[at], rgba[at + 1], rgba[at + 2]}), frame[i])
        << points[i][0] << "," << points[i][1];
  }
  EXPECT_EQ(TestPlayOverlayMode, -10);
}

}  // namespace

namespace {

int g_InspectorFlips = 0;

TEST_F(FunctionKeysTest, F9OpensTheVariableInspectorInTestPlayWithoutTheMouseClip) {
  const InspectorWaitSteps saved = InspectorSteps;
  InspectorSteps.Pump = [] { return 1; };  // the window closes at the first wait
  // Counts the frames the inspector shows; the pump above ends its wait after the first.
  InspectorSteps.Flip = [] { return ++g_InspectorFlips; };
  Press(9);
  EXPECT_EQ(g_InspectorFlips, 0);
  TestPlay = 1;
  Press(9);
  EXPECT_EQ(g_InspectorFlips, 1);
  // The 1 comes from the first press, made outside test play, which switched the clip on. The
  // second press opened the inspector and left the option alone, otherwise it would be 0 again.
  EXPECT_EQ(SystemRuntime.MouseClipOption, 1);
  InspectorSteps = saved;
  TestPlay = 0;
}

// The picture inspector only in test play; a window closed while it waits
// ends the game.
TEST_F(FunctionKeysTest, F7OpensThePictureInspectorInTestPlay) {
  const InspectorWaitSteps saved = InspectorSteps;
  // The counter outlives a test, so counting starts from 0 here.
  g_InspectorFlips = 0;
  InspectorSteps.Pump = [] { return 1; };
  InspectorSteps.Flip = [] { return ++g_InspectorFlips; };
  Press(7);
  EXPECT_EQ(g_InspectorFlips, 0);
  EXPECT_EQ(SystemRuntime.Scene, 1);
  TestPlay = 1;
  Press(7);
  EXPECT_EQ(g_InspectorFlips, 1);
  // Scene -1 is how the closed window ends the game; outside test play the same key left the scene
  // at 1.
  EXPECT_EQ(SystemRuntime.Scene, -1);
  InspectorSteps = saved;
  TestPlay = 0;
}

}  // namespace
