// The screen blur on the device and in software, through the library call
// table's filter entry: the frame, read back, is the blurred picture the
// filter model gives.
#include <gtest/gtest.h>

#include <vector>

#include "Source/Library/Main/VrGraphFilter.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "engine/base/EngineGlobals.h"
#include "engine/presentation/ScreenEffects.h"
#include "engine/presentation/ScreenState.h"
#include "tests/fixtures/GraphFilterModel.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "Source/Library/Main/Windows/VrWindow_Hooks.h"

namespace {

// On the Direct3D 11 device (false) or the software renderer (true).
class ScreenEffectsDeviceTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ViRer::Graphics_ResetSettings();
    ViRer::g_WindowServiceHooks = ViRer::WindowServiceHooks{};
    ViRer::ChangeWindowMode(1);
    ViRer::SetWindowScaleRate(1.0, 1.0);
    if (GetParam()) {
      ViRer::AllowDirect3D11(0);
      ViRer::SetHardwareRenderingWanted(0);
      ViRer::SetScreenModeParams(640, 480, 32, 60);
    }
    ASSERT_EQ(0, ViRer::Window_CreateMainWindow());
    ASSERT_EQ(0, ViRer::InitializeGraphicsSystem());
    ASSERT_EQ(GetParam() ? 0 : 1, ViRer::g_GraphicsSystem.HardwareActive);
  }
  void TearDown() override {
    ViRer::TerminateGraphicsSystem();
    ViRer::Window_DestroyMainWindow();
    ViRer::Graphics_ResetSettings();
  }
};

TEST_P(ScreenEffectsDeviceTest, BlurredFrameIsTheModelsBlur) {
  ViRer::GetEffectiveScreenSize(&ScreenWidth, &ScreenHeight);
  FrameDivisor = 1;
  ScreenStateRecord state;
  ScreenStateConstruct(state);
  state.EffectState = 1;
  state.Filters[0].BlurEnd = 4;  // strength 400, pixel width 8
  // The frame put into the work screen: bars of 24 pixels.
  ApplyScreenEffectFilters(state, 0);
  ASSERT_GE(state.EffectWorkScreen, 0);
  filter_model::Image frame = filter_model::MakeImage(ScreenWidth, ScreenHeight);
  ViRer::BASEIMAGE bars{};
  ViRer::MakeXRGB8BaseImage(ScreenWidth, ScreenHeight, &bars);
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) {
      const int v = (x / 24) % 2 ? 230 : 20;
      ViRer::SetBaseImagePixel(&bars, x, y, v, 255 - v, v / 2, 255);
      frame.At(x, y) = {v / 2, 255 - v, v, 255};
    }
  const RECT whole{0, 0, ScreenWidth, ScreenHeight};
  ASSERT_EQ(0, ViRer::BltBaseImageToGraphImage(&whole, 0, 0, state.EffectWorkScreen, &bars, nullptr, 0, 0, 0, nullptr));
  ViRer::FreeBaseImage(&bars);
  ApplyScreenEffectFilters(state, 1);
  ApplyScreenEffectFilters(state, 2);
  // One row of the model (the bars are the same on every row).
  filter_model::Image row = filter_model::MakeImage(ScreenWidth, 1);
  for (int x = 0; x < ScreenWidth; ++x) row.At(x, 0) = frame.At(x, 0);
  const filter_model::Image expected = filter_model::Gauss(row, 8, 400);
  ViRer::BASEIMAGE screen{};
  const RECT line{0, ScreenHeight / 2, ScreenWidth, ScreenHeight / 2 + 1};
  ASSERT_EQ(0, ViRer::LockDrawTargetToBaseImage(&line, &screen, ViRer::DRAW_TARGET_BACK, 0, 0, 0, 0));
  std::vector<int> pixels;
  for (int x = 0; x < ScreenWidth; ++x) {
    int r = 0, g = 0, b = 0, a = 0;
    ViRer::GetBaseImagePixel(&screen, x, 0, &r, &g, &b, &a);
    pixels.insert(pixels.end(), {b, g, r});
  }
  ViRer::UnlockDrawTargetBaseImage();
  int wrong = 0;
  for (int x = 0; x < ScreenWidth; ++x)
    for (int c = 0; c < 3; ++c)
      if (pixels[size_t(3 * x + c)] != expected.At(x, 0)[c] && wrong++ < 4)
        ADD_FAILURE() << "x " << x << " channel " << c << ": " << pixels[size_t(3 * x + c)] << " expected "
                      << expected.At(x, 0)[c];
  // The edges are soft: between two bars the colour lies between theirs.
  EXPECT_GT(expected.At(24, 0)[2], 20);
  EXPECT_LT(expected.At(24, 0)[2], 230);
  ScreenStateConstruct(state);
}

INSTANTIATE_TEST_SUITE_P(Renderers, ScreenEffectsDeviceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Software" : "Direct3D11");
                         });

}  // namespace
