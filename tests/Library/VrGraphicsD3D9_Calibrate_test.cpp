// The draw-offset calibration of the Direct3D 9 back end at the start of the
// graphics module: the stand-in draws the test circle where the offset of
// -0.5 expects it, so both offsets stay -0.5, and the test area is the
// background again afterwards.
#include <gtest/gtest.h>

#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "tests/fixtures/D3D9GraphicsStart.h"

using namespace ViRer;

namespace {

using VrGraphicsD3D9CalibrateTest = D3D9GraphicsStartTest;

TEST_F(VrGraphicsD3D9CalibrateTest, TheStandInKeepsMinusAHalfOnBothAxes) {
  for (bool fixed : {false, true}) {
    if (fixed) D3D9_SetCapabilities(D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 1), true);
    GD3D9.DrawOffsetX = GD3D9.DrawOffsetY = 1.0f;
    Start();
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
