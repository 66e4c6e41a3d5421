// The end of the Direct3D 9 back end over a table of displays: a display
// mode of ours is put back to the desktop's when the device ends, and the
// display list lives through every rebuild until the graphics module ends.
#include <gtest/gtest.h>

#include <vector>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Device.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/d3d9/D3D9.h"
#include "platform/user/User.h"
#include "platform/user/UserDisplayTable.h"
#include "tests/fixtures/D3D9GraphicsStart.h"
#include "tests/fixtures/DisplayTableFixture.h"
#include "tests/fixtures/LogCapture.h"

namespace {

using namespace ViRer;

const UserDisplayMode kDesktop{1920, 1080, 32, 60};
const UserDisplayMode kFullScreen{640, 480, 32, 60};

// The library on a Direct3D 9 device with one display of the table.
class VrGraphicsD3D9TerminateTest : public D3D9GraphicsStartTest {
 protected:
  void SetUp() override {
    FreeDisplayList();
    table_.displays.push_back(MakeTableDisplay(RECT{0, 0, 1920, 1080}, true, {kFullScreen, kDesktop}));
    User_SetDisplayTable(&table_);
    D3D9GraphicsStartTest::SetUp();
    StartQuietly();
    ASSERT_EQ(1, GetDisplayCount());
  }
  void TearDown() override {
    D3D9GraphicsStartTest::TearDown();
    EXPECT_EQ(0, D3D9_LiveObjectCount());
    User_SetDisplayTable(nullptr);
    g_WindowSystemState.DisplayModeChanged = 0;
  }
  void StartQuietly() {
    CaptureLibraryLog([this] { Start(); });
  }
  // The monitor put into the 640 x 480 mode, as a full-screen start does.
  void ChangeToFullScreenMode() {
    SetScreenSizeValues(640, 480);
    g_GraphicsScreen.ColorBits = 32;
    g_GraphicsScreen.RequestedFullScreenResolutionMode = 2;
    CaptureLibraryLog([] { ASSERT_EQ(0, ChangeFullScreenDisplayMode()); });
    ASSERT_EQ(1, g_WindowSystemState.DisplayModeChanged);
    ASSERT_EQ((std::vector<UserDisplayMode>{kFullScreen}), table_.changes);
  }
  UserDisplayTable table_;
};

// The device's end puts the desktop mode back only when a mode of ours is in
// force; the display list ends with the graphics module.
TEST_F(VrGraphicsD3D9TerminateTest, TheEndPutsTheDesktopModeBackOnlyAfterAChange) {
  for (const bool changed : {false, true}) {
    table_.changes.clear();
    if (changed) ChangeToFullScreenMode();
    TerminateGraphicsSystem();
    EXPECT_EQ(0, g_WindowSystemState.DisplayModeChanged) << changed;
    const std::vector<UserDisplayMode> expected =
        changed ? std::vector<UserDisplayMode>{kFullScreen, kDesktop} : std::vector<UserDisplayMode>{};
    EXPECT_EQ(expected, table_.changes) << changed;
    EXPECT_EQ(kDesktop, table_.displays[0].current) << changed;
    EXPECT_EQ(nullptr, g_DisplayList.Displays) << changed;
    EXPECT_EQ(0, D3D9_LiveObjectCount()) << changed;
    Window_DestroyMainWindow();
    EXPECT_EQ(expected, table_.changes) << "the window's end finds nothing more to put back";
    Graphics_ResetSettings();
    ChangeWindowMode(1);
    ASSERT_EQ(0, SelectDirect3DVersion(1));
    ASSERT_EQ(0, Window_CreateMainWindow());
    StartQuietly();
  }
}

// A lost device is released and made again, the display list with it kept;
// the release inside the rebuild already puts the desktop mode back, so the
// end of the module has nothing more to restore.
TEST_F(VrGraphicsD3D9TerminateTest, ALostDeviceRestoreKeepsTheDisplayList) {
  const DISPLAY_INFO* displays = g_DisplayList.Displays;
  ASSERT_NE(nullptr, displays);
  const int enumerations = table_.monitorEnumerations;
  ChangeToFullScreenMode();
  D3D9_LoseDeviceOnce();
  CaptureLibraryLog([] { EXPECT_EQ(1, Graphics_Dispatch_CheckDeviceLost()); });
  ASSERT_NE(nullptr, GD3D9.Device);
  EXPECT_EQ(displays, g_DisplayList.Displays);
  EXPECT_EQ(enumerations, table_.monitorEnumerations) << "the list is not built again";
  EXPECT_EQ(2, GetDisplayModeCount(0));
  EXPECT_EQ(0, g_WindowSystemState.DisplayModeChanged);
  EXPECT_EQ((std::vector<UserDisplayMode>{kFullScreen, kDesktop}), table_.changes);
  ASSERT_EQ(0, ResetGraphicsDevice());
  EXPECT_EQ(displays, g_DisplayList.Displays) << "a plain restore keeps it too";
  EXPECT_EQ(enumerations, table_.monitorEnumerations);
  TerminateGraphicsSystem();
  EXPECT_EQ(nullptr, g_DisplayList.Displays);
  EXPECT_EQ((std::vector<UserDisplayMode>{kFullScreen, kDesktop}), table_.changes);
}

}  // namespace
