// The graphics module's start shows the background colour at once: on every
// back end it clears and presents the screen six times, stamping the flip
// time after each present, before the first frame of the game.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "Source/Library/Main/Windows/VrWindow_Hooks.h"
#include "platform/d3d9/D3D9.h"
#include "platform/dxgi/DXGI.h"
#include "tests/fixtures/ScreenPixels.h"
#include "tests/fixtures/TargetPictures.h"

using namespace ViRer;

namespace {

constexpr int kWidth = 64, kHeight = 48;

// The software present's copies, counted through the system-function table.
WinAPITable g_realTable;
int g_softwareCopies = 0;

int WINAPI CountCopy(HDC dc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT start, UINT lines, const void* bits,
                     const BITMAPINFO* info, UINT usage) {
  ++g_softwareCopies;
  return g_realTable.SetDIBitsToDeviceFunc(dc, x, y, w, h, sx, sy, start, lines, bits, info, usage);
}
int WINAPI CountStretch(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                        const BITMAPINFO* info, UINT usage, DWORD rop) {
  ++g_softwareCopies;
  return g_realTable.StretchDIBitsFunc(dc, x, y, w, h, sx, sy, sw, sh, bits, info, usage, rop);
}

// A back end: how to ask for it before the start, the presents its
// stand-in has seen so far, and those its own device start makes.
struct BackEnd {
  const char* name;
  int deviceKind;
  std::function<void()> choose;
  std::function<int()> presents;
  int devicePresents;
};

std::vector<BackEnd> BackEnds() {
  return {
      {"Software", GRAPHICS_DEVICE_NONE,
       [] {
         ASSERT_EQ(0, SetHardwareRenderingWanted(0));
         EnsureSystemFunctionTable();
         g_realTable = g_WinAPI;
         g_WinAPI.SetDIBitsToDeviceFunc = &CountCopy;
         g_WinAPI.StretchDIBitsFunc = &CountStretch;
         g_softwareCopies = 0;
       },
       [] { return g_softwareCopies; }, 0},
      {"Direct3D9", GRAPHICS_DEVICE_D3D9,
       [] {
         ASSERT_EQ(0, SelectDirect3DVersion(1));
         D3D9_ClearPresentLog();
       },
       [] { return int(D3D9_PresentLog().size()); }, 3},  // the new device's three cleared frames
      {"Direct3D11", GRAPHICS_DEVICE_D3D11, [] {}, [] { return int(DXGI_PresentCount()); }, 0},
  };
}

class StartFramesTest : public ::testing::TestWithParam<BackEnd> {
 protected:
  void SetUp() override {
    ResetPictureDeviceSettings();
    ASSERT_EQ(0, SetScreenModeParams(kWidth, kHeight, 32, 60));
    ASSERT_EQ(0, Window_CreateMainWindow());
  }
  void TearDown() override {
    if (g_realTable.loaded) g_WinAPI = g_realTable;
    g_realTable = WinAPITable{};
    TerminateGraphicsSystem();
    Window_DestroyMainWindow();
    D3D9_ResetTestHooks();
    Graphics_ResetSettings();
  }
};

TEST_P(StartFramesTest, SixClearedFramesArePresentedAndTheFlipTimeStampedAfterEach) {
  const BackEnd& backEnd = GetParam();
  const int background[4] = {30, 90, 150, 0};
  std::copy(std::begin(background), std::end(background), g_GraphicsScreen.BackgroundColor);
  backEnd.choose();
  const int before = backEnd.presents();
  ASSERT_EQ(0, InitializeGraphicsSystem());
  ASSERT_EQ(backEnd.deviceKind, g_GraphicsSystem.DeviceKind);
  EXPECT_EQ(backEnd.devicePresents + 6, backEnd.presents() - before);
  // Both stamps come from the passes: the previous one too, which a single
  // stamp would leave at 0.
  EXPECT_GT(g_GraphicsSystem.PreviousFlipTime, 0);
  EXPECT_GE(g_GraphicsSystem.FlipTime, g_GraphicsSystem.PreviousFlipTime);
  EXPECT_EQ(0, g_GraphicsSystem.InFlip);
  // The software window shows the cleared screen before any flip.
  if (backEnd.deviceKind == GRAPHICS_DEVICE_NONE)
    EXPECT_EQ(std::vector<DWORD>(4, 0x1E5A96u), ColoursOf(ReadWindowPixels(GetDrawWindowHandle(), 2, 2)));
  // Each pass presented once, as a flip does.
  const LONGLONG stamped = g_GraphicsSystem.FlipTime;
  ASSERT_EQ(0, FlipDrawScreen());
  EXPECT_EQ(backEnd.devicePresents + 7, backEnd.presents() - before);
  EXPECT_EQ(stamped, g_GraphicsSystem.PreviousFlipTime);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, StartFramesTest, ::testing::ValuesIn(BackEnds()),
                         [](const ::testing::TestParamInfo<BackEnd>& info) { return std::string(info.param.name); });

}  // namespace
