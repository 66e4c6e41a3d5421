// The Direct3D 9 mask composition: a masked draw goes into the mask screen
// and comes back onto the draw target only where the layer's byte is 0, with
// the mask-blend shader and, at shader model 1.1, through the texture
// stages and the alpha test.
#include <gtest/gtest.h>

#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrMask.h"
#include "tests/fixtures/D3D9GraphicsStart.h"

using namespace ViRer;

namespace {

using VrGraphicsD3D9MaskTest = D3D9GraphicsStartTest;

TEST_F(VrGraphicsD3D9MaskTest, MaskedDrawsShowOnlyWhereTheLayerIsZero) {
  for (bool fixed : {false, true}) {
    if (fixed) D3D9_SetCapabilities(D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 1), true);
    Start();
    EXPECT_EQ(fixed ? 0 : 1, g_GraphicsSystem.ShadersUsable);
    SetDrawTarget(DRAW_TARGET_BACK);
    DrawFilledBox(0, 0, kWidth, kHeight, 0x204060);
    ASSERT_EQ(0, CreateMaskLayer());
    ASSERT_EQ(0, FillMaskLayer(1));  // nothing shows
    DrawFilledBox(10, 10, 30, 30, 0xE0C010);
    EXPECT_EQ(0xFF204060, unsigned(GetDrawTargetPixel(20, 20))) << fixed;
    ASSERT_EQ(0, FillMaskLayer(0));  // everything shows
    DrawFilledBox(10, 10, 30, 30, 0xE0C010);
    EXPECT_EQ(0xFFE0C010, unsigned(GetDrawTargetPixel(20, 20))) << fixed;
    EXPECT_EQ(0xFF204060, unsigned(GetDrawTargetPixel(40, 20))) << fixed;  // outside the draw
    ASSERT_EQ(0, DeleteMaskLayer());
    TerminateGraphicsSystem();
  }
}

}  // namespace
