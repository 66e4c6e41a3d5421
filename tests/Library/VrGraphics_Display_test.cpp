// The display list over a table of displays in place of SDL's, its readers,
// the full-screen display-mode choice and the software renderer's change of
// the monitor's display mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrGraphics_Soft.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/user/User.h"
#include "platform/user/UserDisplayTable.h"
#include "tests/fixtures/DisplayTableFixture.h"
#include "tests/fixtures/LogCapture.h"

using namespace ViRer;

namespace ViRer {
// Stands in ViRer, beside DISPLAY_MODE, so that argument-dependent lookup finds it from inside
// gtest's EXPECT_EQ and std::vector's comparison. In the unnamed namespace below, those templates
// would not see it.
bool operator==(const DISPLAY_MODE& a, const DISPLAY_MODE& b) {
  return a.Width == b.Width && a.Height == b.Height && a.ColorBits == b.ColorBits && a.RefreshRate == b.RefreshRate;
}
}  // namespace ViRer

namespace {

// Holds a table of two monitors: index 0 is the secondary one on the right, index 1 the primary
// one at the origin. A test that needs other displays edits table_ first and then calls Install().
class DisplayTableTest : public ::testing::Test {
 protected:
  // Drops any display list left from before, so that the first reader after Install() builds it
  // from this table. Several tests rely on that and never call EnumerateDisplays themselves. The
  // table is not installed here, which leaves each test room to change it.
  void SetUp() override {
    Graphics_ResetSettings();
    FreeDisplayList();
    EnsureSystemFunctionTable();
    table_.displays.push_back(MakeTableDisplay(RECT{1920, 0, 3200, 1024}, false,
                                          {{1280, 1024, 32, 60}, {640, 480, 8, 60}, {1280, 1024, 32, 60}}));
    // The two 1280x960 entries differ in depth and refresh rate, so both count as modes of their
    // own; the 4-bit entry is there to be dropped.
    table_.displays.push_back(MakeTableDisplay(RECT{0, 0, 1920, 1080}, true,
                                          {{640, 480, 32, 60},
                                           {1280, 960, 32, 60},
                                           {1280, 960, 16, 75},
                                           {1920, 1080, 32, 60},
                                           {1920, 1080, 4, 60}}));
  }
  void TearDown() override {
    FreeDisplayList();
    // The table is a member of the fixture and was handed over by address, so the pointer has to
    // be withdrawn before the fixture is destroyed.
    User_SetDisplayTable(nullptr);
    // Tests that change the display mode without creating a window leave this flag at 1.
    g_WindowSystemState.DisplayModeChanged = 0;
    Graphics_ResetSettings();
  }
  void Install() { User_SetDisplayTable(&table_); }
  UserDisplayTable table_;
};

// Reads the modes through the public readers, in list order. A display outside the list has a
// count of -1, so the loop does not run and the result is empty.
std::vector<DISPLAY_MODE> ModesOf(int display) {
  std::vector<DISPLAY_MODE> modes;
  for (int i = 0; i < GetDisplayModeCount(display); ++i) {
    DISPLAY_MODE m{};
    modes.push_back(*GetDisplayModeEntry(&m, i, display));
  }
  return modes;
}

TEST_F(DisplayTableTest, TwoMonitorsWithThePrimarySecondAreListedAndLogged) {
  Install();
  int result = -1;
  const std::u16string log = CaptureLibraryLog([&] { result = EnumerateDisplays(); });
  ASSERT_EQ(0, result);
  EXPECT_EQ(2, GetDisplayCount());
  EXPECT_EQ(1, g_DisplayList.PrimaryIndex);
  EXPECT_EQ(0, g_DisplayList.Displays[0].Primary);
  EXPECT_EQ(1, g_DisplayList.Displays[1].Primary);
  EXPECT_EQ(1920, g_DisplayList.Displays[0].DesktopRect.left);
  // Device names count from 1 while list indices count from 0, so entry 1 is DISPLAY2.
  EXPECT_EQ(std::u16string(u"\\\\.\\DISPLAY2"), std::u16string(g_DisplayList.Displays[1].DeviceName));
  for (const char16_t* line : {u"ディスプレイ情報のセットアップ開始", u"モニターの数：2  ディスプレイデバイスの数：2",
                               u"No.0  モニター名：\\\\.\\DISPLAY1　1280x1024　32bit　60Hz  96x96dpi",
                               u"No.1  モニター名：\\\\.\\DISPLAY2　1920x1080　32bit　60Hz  96x96dpi",
                               u"ディスプレイ情報のセットアップ完了"})
    EXPECT_NE(std::u16string::npos, log.find(line)) << std::string(log.begin(), log.end());
}

// The same mode twice is listed once; 8-bit and 4-bit modes never appear.
TEST_F(DisplayTableTest, ModeListsDropRepeatsAndFewBits) {
  Install();
  EXPECT_EQ((std::vector<DISPLAY_MODE>{{1280, 1024, 32, 60}}), ModesOf(0));
  // Four of the five table entries remain, in the table's order. A 16-bit mode is kept.
  EXPECT_EQ((std::vector<DISPLAY_MODE>{{640, 480, 32, 60}, {1280, 960, 32, 60}, {1280, 960, 16, 75}, {1920, 1080, 32, 60}}),
            ModesOf(1));
}

TEST_F(DisplayTableTest, IndicesOutsideTheListGiveMinusOnes) {
  Install();
  // Display 0 keeps one mode once its repeat and its 8-bit mode are gone, so mode 1 is already one
  // past the end; display 1 keeps four, so mode 4 is.
  const int cases[][2] = {{0, 2}, {0, -1}, {1, 0}, {4, 1}, {-1, 1}};  // mode, display
  for (const auto& c : cases) {
    // Starts from values other than -1, so an entry left unwritten fails the comparison.
    DISPLAY_MODE m{1, 2, 3, 4};
    EXPECT_EQ(&m, GetDisplayModeEntry(&m, c[0], c[1]));
    EXPECT_EQ((DISPLAY_MODE{-1, -1, -1, -1}), m) << c[0] << " " << c[1];
  }
  EXPECT_EQ(-1, GetDisplayModeCount(2));
  EXPECT_EQ(-1, SelectDisplayIndex(2));
  EXPECT_EQ(0, SelectDisplayIndex(1));
  EXPECT_EQ(1, g_GraphicsScreen.DisplayIndex);
}

TEST_F(DisplayTableTest, ZeroDesktopResolutionTakesTheDeviceSize) {
  table_.displays[0].desktopHorzRes = 0;
  // Only the width is zero, yet the height of 2048 is given up with it: both sides come from the
  // device size, 1280x1024.
  table_.displays[0].desktopVertRes = 2048;
  Install();
  ASSERT_EQ(2, GetDisplayCount());
  EXPECT_EQ(1280, g_DisplayList.Displays[0].DesktopWidth);
  EXPECT_EQ(1024, g_DisplayList.Displays[0].DesktopHeight);
}

// The second pass fills only the entries the first pass counted.
TEST_F(DisplayTableTest, MonitorAddedBetweenThePassesIsLeftOut) {
  // The hook runs before a monitor enumeration and gets its call number; call 1 is the second
  // pass, when the entries have already been counted as two. The new display goes to the end of
  // the table, so indices 0 and 1 keep their monitors.
  table_.beforeMonitorEnumeration = [this](int call) {
    if (call == 1) table_.displays.push_back(MakeTableDisplay(RECT{3200, 0, 4000, 600}, false, {{800, 600, 32, 60}}));
  };
  Install();
  ASSERT_EQ(0, EnumerateDisplays());
  EXPECT_EQ(2, g_DisplayList.Count);
  EXPECT_EQ(2, g_DisplayList.Allocated);
  EXPECT_EQ(1, g_DisplayList.PrimaryIndex);
}

// The cursor's display is chosen for index -1.
TEST_F(DisplayTableTest, CursorPicksTheDisplay) {
  Install();
  POINT cursor{};
  GetCursorPos(&cursor);
  // The cursor is the real one of the machine running the test, so the expected index is worked
  // out from where it happens to be.
  const int expected = cursor.x >= 1920 && cursor.x < 3200 && cursor.y < 1024 ? 0
                       : cursor.x >= 0 && cursor.x < 1920 && cursor.y >= 0 && cursor.y < 1080 ? 1
                                                                                             : -1;
  // With the cursor on neither table display, the selection fails and no index is compared.
  EXPECT_EQ(expected < 0 ? -1 : 0, SelectDisplayIndex(-1));
  if (expected >= 0) EXPECT_EQ(expected, g_GraphicsScreen.DisplayIndex);
}

// The first five fields are the settings put in before the choice; chosen and effectiveMode are
// the display mode and the FullScreenResolutionMode expected after it.
struct SelectCase {
  int width, height, bits, refresh, wantedMode;
  DISPLAY_MODE chosen;
  int effectiveMode;
};

class SelectFullScreenDisplayModeTest : public DisplayTableTest, public ::testing::WithParamInterface<SelectCase> {};

// On the primary display (1920 x 1080, 32 bits, 60 Hz).
TEST_P(SelectFullScreenDisplayModeTest, ChoosesFromTheDisplayInUse) {
  const SelectCase& c = GetParam();
  Install();
  // No display is selected, so the settings left by SetUp lead to the primary one.
  SetScreenSizeValues(c.width, c.height);
  g_GraphicsScreen.ColorBits = c.bits;
  g_GraphicsScreen.RefreshRate = c.refresh;
  g_GraphicsScreen.RequestedFullScreenResolutionMode = c.wantedMode;
  ASSERT_EQ(0, SelectFullScreenDisplayMode());
  const GRAPHICS_SCREEN_SETTINGS& s = g_GraphicsScreen;
  EXPECT_EQ(c.chosen, (DISPLAY_MODE{s.DisplayModeWidth, s.DisplayModeHeight, s.DisplayModeColorBits,
                                    s.DisplayModeRefreshRate}));
  EXPECT_EQ(c.effectiveMode, s.FullScreenResolutionMode);
}

// Mode 2 looks for a display mode that is a whole multiple of the screen size. For 640x480 at 16
// bits and 75 Hz, 1280x960 fits at twice the size, and the effective mode becomes 3 because the
// picture must be scaled. For 800x600 none of the widths 640, 1280 and 1920 is a multiple, so the
// desktop mode is used and the effective mode is 1. A screen of 2000x1200 exceeds the 1920x1080
// desktop, so mode 1 turns into 3 and takes the largest mode there is.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectFullScreenDisplayModeTest,
    ::testing::Values(SelectCase{640, 480, 32, 0, 0, {1920, 1080, 32, 60}, 0},    // desktop mode
                      SelectCase{640, 480, 32, 0, 1, {1920, 1080, 32, 60}, 1},    // desktop large enough
                      SelectCase{2000, 1200, 32, 0, 1, {1920, 1080, 32, 60}, 3},  // too small: largest
                      SelectCase{640, 480, 32, 60, 2, {640, 480, 32, 60}, 2},     // 1x keeps mode 2
                      SelectCase{640, 480, 32, 75, 2, {640, 480, 32, 60}, 3},     // refresh unmatched
                      SelectCase{640, 480, 16, 75, 2, {1280, 960, 16, 75}, 3},    // 2x with bits and refresh
                      SelectCase{800, 600, 32, 0, 2, {1920, 1080, 32, 60}, 1},    // no multiple at all
                      SelectCase{640, 480, 0, 0, 3, {1920, 1080, 32, 60}, 3},     // depth 0 is 16; a larger 32-bit mode wins
                      SelectCase{1280, 960, 16, 0, 2, {1280, 960, 16, 75}, 2},    // 1x of the bits
                      SelectCase{0, 0, 32, 0, 3, {1920, 1080, 32, 60}, 3}));

TEST_F(DisplayTableTest, ScaleRectangleComesFromTheChosenDisplay) {
  Install();
  ASSERT_EQ(0, SelectDisplayIndex(0));
  SetScreenSizeValues(640, 480);
  for (int mode : {0, 1, 3}) {
    g_GraphicsScreen.RequestedFullScreenResolutionMode = mode;
    SelectFullScreenDisplayMode();
    ASSERT_EQ(0, ComputeFullScreenScaleRect());
    const RECT& r = g_GraphicsScreen.FullScreenScaleRect;
    // Display 0 is 1280x1024. The scale is the smaller of 1280/640 = 2 and 1024/480 = 2.13, giving
    // 1280x960, and the 64 rows left over are split into 32 above and 32 below. The rectangle is
    // relative to the monitor: left is 0, not 1920.
    EXPECT_EQ((std::vector<LONG>{0, 32, 1280, 992}), (std::vector<LONG>{r.left, r.top, r.right, r.bottom})) << mode;
  }
  ASSERT_EQ(0, SelectDisplayIndex(1));
  g_GraphicsScreen.RequestedFullScreenResolutionMode = 1;
  SelectFullScreenDisplayMode();
  ASSERT_EQ(0, ComputeFullScreenScaleRect());
  const RECT& r = g_GraphicsScreen.FullScreenScaleRect;
  // Here the height limits: 1080/480 = 2.25 makes the width 1440, leaving (1920 - 1440) / 2 = 240
  // on either side.
  EXPECT_EQ((std::vector<LONG>{240, 0, 1680, 1080}), (std::vector<LONG>{r.left, r.top, r.right, r.bottom}));
  // Sets the effective mode directly, not the requested one, since that is the field the
  // calculation goes by. Mode 2 has no scale rectangle.
  g_GraphicsScreen.FullScreenResolutionMode = 2;
  EXPECT_EQ(-1, ComputeFullScreenScaleRect());
}

// A refresh rate the display does not offer is dropped: the change is made
// at the mode's own rate and the setting becomes 0.
TEST_F(DisplayTableTest, RefusedFrequencyIsRetriedWithout) {
  Install();
  SetScreenSizeValues(640, 480);
  g_GraphicsScreen.ColorBits = 32;
  g_GraphicsScreen.RefreshRate = 75;
  g_GraphicsScreen.RequestedFullScreenResolutionMode = 2;
  // Cleared first, so that the 10 found below can come only from the display-mode change.
  g_SoftwareScreen.BorderClearCount = 0;
  int result = -1;
  const std::u16string log = CaptureLibraryLog([&] { result = ChangeFullScreenDisplayMode(); });
  EXPECT_EQ(0, result);
  EXPECT_EQ(0, g_GraphicsScreen.RefreshRate);
  ASSERT_EQ(1u, table_.changes.size());
  EXPECT_EQ(640, table_.changes[0].width);
  EXPECT_EQ(60, table_.changes[0].refresh);
  EXPECT_EQ(1, g_WindowSystemState.DisplayModeChanged);
  EXPECT_EQ(10, g_SoftwareScreen.BorderClearCount);
  for (const char16_t* line : {u"画面モードの変更処理を開始します 640 x 480  32 bit ", u"画面解像度を変更します... ",
                               u"成功しました"})
    EXPECT_NE(std::u16string::npos, log.find(line));
  g_SoftwareScreen.BorderClearCount = 0;
}

// Software rendering asked for: a depth the display lacks ends in 32 bits;
// otherwise the change fails once, logged once.
TEST_F(DisplayTableTest, DepthTheDisplayLacksFallsBackTo32BitsOnlyWhenSoftwareWasAsked) {
  // Leaves the primary display without any 16-bit mode.
  table_.displays[1].modes = {{1920, 1080, 32, 60}};
  Install();
  SetScreenSizeValues(640, 480);
  g_GraphicsScreen.ColorBits = 16;
  g_GraphicsScreen.RequestedFullScreenResolutionMode = 1;
  g_GraphicsSystem.SoftwareWanted = 0;
  const std::u16string log = CaptureLibraryLog([&] { EXPECT_EQ(-1, ChangeFullScreenDisplayMode()); });
  const std::u16string failure = u"画面モードの変更に失敗しました";
  const size_t first = log.find(failure);
  ASSERT_NE(std::u16string::npos, first);
  EXPECT_EQ(std::u16string::npos, log.find(failure, first + 1));
  EXPECT_EQ(0, g_WindowSystemState.DisplayModeChanged);
  g_GraphicsSystem.SoftwareWanted = 1;
  EXPECT_EQ(0, ChangeFullScreenDisplayMode());
  // One entry after two calls: the failed first attempt recorded no change.
  ASSERT_EQ(1u, table_.changes.size());
  EXPECT_EQ(32, table_.changes[0].bits);
  g_SoftwareScreen.BorderClearCount = 0;
}

// The chosen mode's depth must be 16 or 32 bits.
TEST_F(DisplayTableTest, ChosenDepthOtherThan16Or32IsRefused) {
  // Mode 1 takes over the desktop mode when the screen fits in it, so the 24 bits of the current
  // mode become the chosen depth.
  table_.displays[1].current.bits = 24;
  Install();
  SetScreenSizeValues(640, 480);
  g_GraphicsScreen.RequestedFullScreenResolutionMode = 1;
  int result = 0;
  const std::u16string log = CaptureLibraryLog([&] { result = ChangeFullScreenDisplayMode(); });
  EXPECT_EQ(-1, result);
  EXPECT_NE(std::u16string::npos, log.find(u"失敗しました"));
  EXPECT_NE(std::u16string::npos, log.find(u"ZOzovurが対応していない画面カラーモードが指定されました"));
  // The depth is checked before the monitor is touched.
  EXPECT_TRUE(table_.changes.empty());
}

// Software rendering in full screen puts the monitor into the chosen mode
// at the start; the desktop mode returns when the main window ends, and the
// display list ends with the graphics module.
TEST_F(DisplayTableTest, SoftwareFullScreenSwitchesTheMonitorUntilTheWindowEnds) {
  Install();
  SetScreenSizeValues(640, 480);
  g_GraphicsScreen.ColorBits = 32;
  g_GraphicsScreen.RequestedFullScreenResolutionMode = g_GraphicsScreen.FullScreenResolutionMode = 2;
  g_GraphicsSystem.SoftwareWanted = 1;
  // Full screen is set before the window is created and the graphics start, because the start is
  // what switches the monitor.
  ChangeWindowMode(0);
  ASSERT_EQ(0, Window_CreateMainWindow());
  ASSERT_EQ(0, InitializeGraphicsSystem());
  EXPECT_EQ(GRAPHICS_DEVICE_NONE, g_GraphicsSystem.DeviceKind);
  ASSERT_EQ(1u, table_.changes.size());
  EXPECT_EQ(640, table_.changes[0].width);
  EXPECT_EQ(480, table_.changes[0].height);
  EXPECT_EQ(32, table_.changes[0].bits);
  // The start's six cleared frames were the first presents that paint the
  // display black around the screen.
  EXPECT_EQ(SOFTWARE_BORDER_CLEAR_PRESENTS - 6, g_SoftwareScreen.BorderClearCount);
  TerminateGraphicsSystem();
  EXPECT_EQ(nullptr, g_DisplayList.Displays);
  Window_DestroyMainWindow();
  // The second change is the return to the desktop mode. It belongs to the end of the window, so
  // it comes after TerminateGraphicsSystem has already freed the display list.
  ASSERT_EQ(2u, table_.changes.size());
  EXPECT_EQ(1920, table_.changes[1].width);
  EXPECT_EQ(0, g_WindowSystemState.DisplayModeChanged);
  ChangeWindowMode(1);
  g_SoftwareScreen.BorderClearCount = 0;
}

TEST_F(DisplayTableTest, TheSystemReportsAnNtPlatformOfVersion5OrLater) {
  OSVERSIONINFOA version{};
  // GetVersionExA uses this size to tell which structure it was given and fails if it is not set.
  version.dwOSVersionInfoSize = sizeof(version);
  ASSERT_TRUE(GetVersionExA(&version));
  EXPECT_GE(version.dwPlatformId, 2u);
  EXPECT_GE(version.dwMajorVersion, 5u);
}

}  // namespace
