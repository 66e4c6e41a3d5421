// The draw-offset calibration of the Direct3D 9 back end at the start of the
// graphics module: the stand-in draws the test circle where the offset of
// -0.5 expects it, so both offsets stay -0.5, and the test area is the
// background again afterwards.
#include <gtest/gtest.h>

#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Device.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "Source/Library/Main/Windows/VrWindow_Hooks.h"
#include "platform/d3d9/D3D9.h"

using namespace ViRer;

namespace {

class VrGraphicsD3D9CalibrateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Graphics_ResetSettings();
    g_WindowServiceHooks = WindowServiceHooks{};
    ChangeWindowMode(1);
    SetWindowScaleRate(1.0, 1.0);
    ASSERT_EQ(0, SelectDirect3DVersion(1));
    SetScreenModeParams(64, 48, 32, 60);
    ASSERT_EQ(0, Window_CreateMainWindow());
  }
  void TearDown() override {
    TerminateGraphicsSystem();
    Window_DestroyMainWindow();
    D3D9_ResetTestHooks();
    Graphics_ResetSettings();
  }
};

TEST_F(VrGraphicsD3D9CalibrateTest, TheStandInKeepsMinusAHalfOnBothAxes) {
  for (bool fixed : {false, true}) {
    if (fixed) D3D9_SetCapabilities(D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 1), true);
    GD3D9.DrawOffsetX = GD3D9.DrawOffsetY = 1.0f;
    ASSERT_EQ(0, InitializeGraphicsSystem());
    ASSERT_EQ(GRAPHICS_DEVICE_D3D9, g_GraphicsSystem.DeviceKind);
    EXPECT_EQ(-0.5f, GD3D9.DrawOffsetX) << fixed;
    EXPECT_EQ(-0.5f, GD3D9.DrawOffsetY) << fixed;
    EXPECT_EQ(0, GD3D9.DrawOffsetFlag);
    SetDrawTarget(DRAW_TARGET_BACK);
    const int background = GetDrawTargetPixel(40, 40);
    for (int y = 5; y < 28; y += 3)
      for (int x = 5; x < 28; x += 3) EXPECT_EQ(background, GetDrawTargetPixel(x, y)) << x << "," << y;
    TerminateGraphicsSystem();
  }
}

}  // namespace
