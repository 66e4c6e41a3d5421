// A cross-fade on the device: its middle frame, read back, is the mean of
// the screen it fades from and the new frame.
#include <gtest/gtest.h>

#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/ScreenPixels.h"

#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/ScreenCommands.h"
#include "engine/presentation/ScreenTransition.h"
#include "engine/base/EngineGlobals.h"

namespace {

class ScreenTransitionDeviceTest : public GraphicsDeviceTest {};

void FillScreen(int r, int g, int b) {
  ViRer::SetDrawBlending(0, 255);
  ViRer::SetDrawBrightnessRGB(255, 255, 255);
  ViRer::DrawRectangle(0, 0, ScreenWidth, ScreenHeight, ViRer::MakeScreenColor(r, g, b), 1);
}

TEST_F(ScreenTransitionDeviceTest, MiddleOfACrossFadeIsTheMeanOfBothPictures) {
  ViRer::GetEffectiveScreenSize(&ScreenWidth, &ScreenHeight);
  DisplayScale = 1;
  FrameDivisor = 1;
  SystemRuntimeConstruct(SystemRuntime);
  CreateScreenBuffers();
  ASSERT_GE(SystemRuntime.OldScreen, 0);
  ViRer::SetDrawTarget(-2);
  FillScreen(200, 40, 10);
  SystemRuntime.TransitionParameter = 4;
  EventInterpreter interp;
  EventCommand command;
  command.Arguments = {162};
  interp.currentCommand = &command;
  ASSERT_EQ(CaptureTransitionScreen(interp), COMMAND_DONE);
  // The frame's countdown, then the new picture with the old one over it.
  SystemRuntime.TransitionCount -= 1;
  SystemRuntime.FadeCount = SystemRuntime.TransitionCount - 1;
  ASSERT_EQ(SystemRuntime.FadeCount, 2);
  FillScreen(20, 140, 250);
  DrawScreenTransition(SystemRuntime);
  const std::vector<int> pixel = ReadScreenPixel(ScreenWidth / 2, ScreenHeight / 2);
  ASSERT_EQ(pixel.size(), 3u);
  EXPECT_NEAR(pixel[0], (200 + 20) / 2, 1);
  EXPECT_NEAR(pixel[1], (40 + 140) / 2, 1);
  EXPECT_NEAR(pixel[2], (10 + 250) / 2, 1);
  SystemRuntimeConstruct(SystemRuntime);
}

}  // namespace
