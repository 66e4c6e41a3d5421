// The dispatch layer: the settings that choose the device kind, the
// dispatchers without a device, and the image operations on Direct3D 11.
#include <gtest/gtest.h>

#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "VrGraphics.h"
#include "VrGraphics_ShellServices.h"

using namespace ViRer;

namespace {

struct DeviceChoice {
  int software, d3d11NotAllowed, exNotAllowed;
  bool operator==(const DeviceChoice&) const = default;
};
std::ostream& operator<<(std::ostream& out, const DeviceChoice& c) {
  return out << c.software << "," << c.d3d11NotAllowed << "," << c.exNotAllowed;
}
DeviceChoice CurrentChoice() {
  return {g_GraphicsSystem.SoftwareWanted, g_GraphicsSystem.Direct3D11NotAllowed,
          g_GraphicsSystem.Direct3D9ExNotAllowed};
}

TEST(VrGraphicsDispatchSettings, SelectDirect3DVersionSetsTheChoiceBeforeStart) {
  const struct {
    int version;
    DeviceChoice expected;
  } cases[] = {{0, {1, 1, 0}}, {1, {0, 1, 1}}, {2, {0, 1, 0}}, {3, {0, 0, 0}}};
  for (const auto& c : cases) {
    Graphics_ResetSettings();
    g_GraphicsSystem.SoftwareWanted = 1;  // what version 1 to 3 must undo
    g_GraphicsSystem.Direct3D11NotAllowed = 1;
    EXPECT_EQ(0, SelectDirect3DVersion(c.version)) << c.version;
    EXPECT_EQ(c.expected, CurrentChoice()) << c.version;
  }
  Graphics_ResetSettings();
  const DeviceChoice before = CurrentChoice();
  EXPECT_EQ(-1, SelectDirect3DVersion(4));
  EXPECT_EQ(-1, SelectDirect3DVersion(-1));
  EXPECT_EQ(before, CurrentChoice());
}

TEST(VrGraphicsDispatchSettings, SettingsAreRefusedOnceStarted) {
  Graphics_ResetSettings();
  g_GraphicsSystem.Started = 1;
  const DeviceChoice before = CurrentChoice();
  EXPECT_EQ(-1, SelectDirect3DVersion(0));
  EXPECT_EQ(-1, AllowDirect3D11(0));
  EXPECT_EQ(-1, AllowDirect3D9Ex(0));
  EXPECT_EQ(before, CurrentChoice());
  EXPECT_EQ(0, SetAllowGDIDrawing(1));  // at any time
  EXPECT_EQ(1, IsGDIDrawingAllowed());
  Graphics_ResetSettings();
  EXPECT_EQ(0, IsGDIDrawingAllowed());
}

TEST(VrGraphicsDispatchSettings, WithoutADeviceTheDispatchersDoNothing) {
  Graphics_ResetSettings();
  g_GraphicsSystem.DeviceKind = GRAPHICS_DEVICE_NONE;
  EXPECT_EQ(0, Graphics_Dispatch_FillImage(nullptr, 1, 2, 3, 4));
  EXPECT_EQ(0, Graphics_Dispatch_GetPixelColor(0, 0));
  EXPECT_EQ(0, Graphics_Dispatch_SetMaxAnisotropy(8));
  EXPECT_EQ(0, Graphics_Dispatch_ApplyShadowMaps());
  EXPECT_EQ(0, Graphics_Dispatch_ApplyShadowMapParams());
  EXPECT_EQ(0, Graphics_Dispatch_ReleaseShader(nullptr));
  EXPECT_EQ(0, Graphics_Dispatch_ReleaseShadowMap(nullptr));
  EXPECT_EQ(0, Graphics_Dispatch_ReleaseConstantBuffer(nullptr));
  EXPECT_EQ(0, Graphics_Dispatch_IsDeviceReady());
  EXPECT_EQ(nullptr, GetDirectDraw7Object());
  Graphics_ResetSettings();
}

class VrGraphicsDispatchTest : public GraphicsDeviceTest {};

TEST_F(VrGraphicsDispatchTest, FillImageClearsADrawableGraphAndRefusesAPlainOne) {
  const int drawable = CreateRenderTargetGraph(8, 8, 0);
  const int plain = CreateBlankImageGraph(8, 8, 0);
  ASSERT_NE(-1, drawable);
  ASSERT_NE(-1, plain);
  EXPECT_EQ(2, Graphics_Dispatch_FillImage(GetGraphRecord(plain, 0), 10, 20, 30, 255));
  ASSERT_EQ(0, Graphics_Dispatch_FillImage(GetGraphRecord(drawable, 0), 10, 200, 30, 255));
  ASSERT_EQ(0, SetDrawTarget(drawable));
  EXPECT_EQ(int(0xFF0AC81Eu), Graphics_Dispatch_GetPixelColor(3, 5));
  EXPECT_EQ(-1, Graphics_Dispatch_GetPixelColor(8, 0));
}

TEST_F(VrGraphicsDispatchTest, TheAdditiveColourIsAddedToDrawnPixelsAndClamped) {
  ASSERT_EQ(0, SetDrawAdditiveColor(30, 60, 200));
  ASSERT_EQ(0, DrawRectangle(0, 0, 16, 16, MakeScreenColor(100, 50, 120), 1));
  EXPECT_EQ(int(0xFF826EFFu), Graphics_Dispatch_GetPixelColor(4, 4));
  ASSERT_EQ(0, SetDrawAdditiveColor(0, 0, 0));
  ASSERT_EQ(0, DrawRectangle(0, 0, 16, 16, MakeScreenColor(100, 50, 120), 1));
  EXPECT_EQ(int(0xFF643278u), Graphics_Dispatch_GetPixelColor(4, 4));
}

}  // namespace
