// Display devices, display device contexts, monitor DPI and the change of
// the display mode, over SDL's displays and over a table put in their place.
#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/GDI.h"
#include "platform/user/User.h"
#include "platform/user/UserDisplayTable.h"

namespace {

UserDisplayTable TwoDisplays() {
  UserDisplayTable table;
  table.displays.push_back(UserDisplay{RECT{0, 0, 800, 600}, RECT{0, 0, 800, 560}, false, 800, 600, 0, 0, 120, 144,
                                       UserDisplayMode{800, 600, 16, 75}, {{800, 600, 16, 75}, {640, 480, 32, 60}}});
  table.displays.push_back(UserDisplay{RECT{800, 0, 2720, 1080}, RECT{800, 0, 2720, 1040}, true, 1920, 1080, 3840,
                                       2160, 96, 96, UserDisplayMode{1920, 1080, 32, 60},
                                       {{1920, 1080, 32, 60}, {1280, 720, 32, 60}, {1280, 720, 32, 50}}});
  return table;
}

class UserDisplaysTest : public ::testing::Test {
 protected:
  void TearDown() override {
    User_SetDisplayTable(nullptr);
    User_Shutdown();
  }
};

TEST_F(UserDisplaysTest, SdlDisplaysHaveDevicesContextsAndDpi) {
  DISPLAY_DEVICEW device{};
  device.cb = sizeof(device);
  ASSERT_TRUE(EnumDisplayDevicesW(nullptr, 0, &device, 0));
  EXPECT_EQ(std::u16string(u"\\\\.\\DISPLAY1"), std::u16string(device.DeviceName));
  EXPECT_EQ(DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE, device.StateFlags);
  EXPECT_FALSE(EnumDisplayDevicesW(nullptr, DWORD(GetSystemMetrics(SM_CMONITORS)), &device, 0));
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  ASSERT_TRUE(EnumDisplaySettingsW(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode));
  HDC dc = CreateDCW(nullptr, device.DeviceName, nullptr, nullptr);
  ASSERT_NE(nullptr, dc);
  EXPECT_EQ(int(mode.dmPelsWidth), GetDeviceCaps(dc, HORZRES));
  EXPECT_EQ(int(mode.dmPelsHeight), GetDeviceCaps(dc, VERTRES));
  EXPECT_EQ(int(mode.dmBitsPerPel), GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES));
  EXPECT_EQ(int(mode.dmDisplayFrequency), GetDeviceCaps(dc, VREFRESH));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), GetDeviceCaps(dc, DESKTOPHORZRES));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(nullptr, CreateDCW(nullptr, u"\\\\.\\DISPLAY99", nullptr, nullptr));
  UINT x = 0, y = 0;
  EXPECT_EQ(S_OK, GetDpiForMonitor(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), MDT_EFFECTIVE_DPI, &x, &y));
  EXPECT_GT(x, 0u);
  EXPECT_GT(y, 0u);
  EXPECT_EQ(DISP_CHANGE_SUCCESSFUL, ChangeDisplaySettingsA(nullptr, 0));
}

TEST_F(UserDisplaysTest, TableTakesThePlaceOfSdl) {
  UserDisplayTable table = TwoDisplays();
  User_SetDisplayTable(&table);
  EXPECT_EQ(2, GetSystemMetrics(SM_CMONITORS));
  EXPECT_EQ(1920, GetSystemMetrics(SM_CXSCREEN));  // the primary display's
  const DWORD flags[] = {DISPLAY_DEVICE_ATTACHED_TO_DESKTOP,
                         DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE};
  for (DWORD i = 0; i < 2; ++i) {
    DISPLAY_DEVICEW device{};
    device.cb = sizeof(device);
    ASSERT_TRUE(EnumDisplayDevicesW(nullptr, i, &device, 0));
    EXPECT_EQ(flags[i], device.StateFlags);
  }
  MONITORINFOEXW info{};
  info.cbSize = sizeof(info);
  HMONITOR first = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL);
  ASSERT_TRUE(GetMonitorInfoW(first, reinterpret_cast<MONITORINFO*>(&info)));
  EXPECT_EQ(0u, info.dwFlags);
  EXPECT_EQ(560, info.rcWork.bottom);
  HDC dc = CreateDCW(nullptr, info.szDevice, nullptr, nullptr);
  const int caps[][2] = {{HORZRES, 800}, {VERTRES, 600}, {DESKTOPHORZRES, 0}, {DESKTOPVERTRES, 0},
                         {BITSPIXEL, 16}, {PLANES, 1},    {VREFRESH, 75}};
  for (const auto& c : caps) EXPECT_EQ(c[1], GetDeviceCaps(dc, c[0])) << c[0];
  DeleteDC(dc);
  UINT x = 0, y = 0;
  ASSERT_EQ(S_OK, GetDpiForMonitor(first, MDT_EFFECTIVE_DPI, &x, &y));
  EXPECT_EQ(120u, x);
  EXPECT_EQ(144u, y);
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  ASSERT_TRUE(EnumDisplaySettingsW(nullptr, 2, &mode));
  EXPECT_EQ(50u, mode.dmDisplayFrequency);
  EXPECT_FALSE(EnumDisplaySettingsW(nullptr, 3, &mode));
}

// Without a main window the primary display changes; only offered modes
// are taken, the frequency counting when it is named.
TEST_F(UserDisplaysTest, ChangeTakesOfferedModesAndPutsTheDesktopBack) {
  UserDisplayTable table = TwoDisplays();
  User_SetDisplayTable(&table);
  DEVMODEA mode{};
  mode.dmSize = sizeof(mode);
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY;
  mode.dmPelsWidth = 1280;
  mode.dmPelsHeight = 720;
  mode.dmBitsPerPel = 32;
  mode.dmDisplayFrequency = 75;
  EXPECT_EQ(DISP_CHANGE_BADMODE, ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN));
  mode.dmDisplayFrequency = 50;
  EXPECT_EQ(DISP_CHANGE_SUCCESSFUL, ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN));
  mode.dmFields &= ~DM_DISPLAYFREQUENCY;
  mode.dmBitsPerPel = 16;
  EXPECT_EQ(DISP_CHANGE_BADMODE, ChangeDisplaySettingsA(&mode, 0));
  DEVMODEW current{};
  current.dmSize = sizeof(current);
  ASSERT_TRUE(EnumDisplaySettingsW(u"\\\\.\\DISPLAY2", ENUM_CURRENT_SETTINGS, &current));
  EXPECT_EQ(1280u, current.dmPelsWidth);
  EXPECT_EQ(50u, current.dmDisplayFrequency);
  EXPECT_EQ(DISP_CHANGE_SUCCESSFUL, ChangeDisplaySettingsA(nullptr, 0));
  ASSERT_TRUE(EnumDisplaySettingsW(u"\\\\.\\DISPLAY2", ENUM_CURRENT_SETTINGS, &current));
  EXPECT_EQ(1920u, current.dmPelsWidth);
  ASSERT_EQ(2u, table.changes.size());
  EXPECT_EQ(50, table.changes[0].refresh);
  EXPECT_EQ(1920, table.changes[1].width);
}

}  // namespace
