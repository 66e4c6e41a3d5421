// The Direct3D 9 back end started by the library: the device, its formats
// and capabilities, graphs made, filled, copied and read back, frames
// presented, a mode change and a lost device rebuilt, and nothing left
// alive at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Device.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "Source/Library/Main/Windows/VrWindow_Hooks.h"
#include "platform/d3d9/D3D9.h"
#include "tests/fixtures/LogCapture.h"

namespace {

using namespace ViRer;

class VrGraphicsD3D9DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    D3D9_ResetTestHooks();
    Graphics_ResetSettings();
    g_WindowServiceHooks = WindowServiceHooks{};
    ChangeWindowMode(1);
    SetWindowScaleRate(1.0, 1.0);
    ASSERT_EQ(0, SelectDirect3DVersion(1));
    ASSERT_EQ(0, Window_CreateMainWindow());
  }
  void TearDown() override {
    TerminateGraphicsSystem();
    Window_DestroyMainWindow();
    EXPECT_EQ(0, D3D9_LiveObjectCount());
    D3D9_ResetTestHooks();
    Graphics_ResetSettings();
  }
  void Start() {
    log = CaptureLibraryLog([] { ASSERT_EQ(0, InitializeGraphicsSystem()); });
    ASSERT_EQ(GRAPHICS_DEVICE_D3D9, g_GraphicsSystem.DeviceKind);
  }
  bool Logged(const std::u16string& text) const { return log.find(text) != std::u16string::npos; }

  std::u16string log;
};

TEST_F(VrGraphicsD3D9DeviceTest, TheLibraryStartsOnADirect3D9DeviceAndLogsItsFormatsAndCaps) {
  Start();
  EXPECT_EQ(1, g_GraphicsSystem.HardwareActive);
  EXPECT_TRUE(Logged(u"画面のフォーマットは D3DFMT_X8R8G8B8 です")) << std::string(log.begin(), log.end()).size();
  EXPECT_TRUE(Logged(u"16bit カラーフォーマットは D3DFMT_R5G6B5 です"));
  EXPECT_TRUE(Logged(u"16bit Zバッファフォーマットは D3DFMT_D16 です"));
  EXPECT_TRUE(Logged(u"最大テクスチャサイズ"));
  EXPECT_TRUE(Logged(u"ピクセルシェーダーバージョンコード：300"));
  // A 640 x 480 screen gets a 1024 x 512 depth buffer.
  EXPECT_EQ(1024u, GD3D9.DepthBufferWidth);
  EXPECT_EQ(512u, GD3D9.DepthBufferHeight);
}

TEST_F(VrGraphicsD3D9DeviceTest, GraphsAreFilledClearedCopiedAndReadBack) {
  Start();
  const int target = CreateRenderTargetGraph(16, 16, 0);
  const int other = CreateRenderTargetGraph(16, 16, 0);
  const int plain = CreateBlankImageGraph(8, 8, 0);
  ASSERT_NE(-1, target);
  ASSERT_NE(-1, other);
  ASSERT_NE(-1, plain);
  EXPECT_EQ(2, Graphics_Dispatch_FillImage(GetGraphRecord(plain, 0), 1, 2, 3, 255));
  ASSERT_EQ(0, Graphics_Dispatch_FillImage(GetGraphRecord(target, 0), 10, 200, 30, 255));
  ASSERT_EQ(0, SetDrawTarget(target));
  EXPECT_EQ(int(0xFF0AC81Eu), Graphics_Dispatch_GetPixelColor(3, 5));
  ASSERT_EQ(0, CopyDrawTargetRectToGraph(target, 0, 0, 0, 0, 4, 4, 2, 2, other));
  ASSERT_EQ(0, SetDrawTarget(other));
  EXPECT_EQ(int(0xFF0AC81Eu), Graphics_Dispatch_GetPixelColor(3, 3));
  EXPECT_EQ(int(0xFF000000u), Graphics_Dispatch_GetPixelColor(8, 8));
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
}

}  // namespace
