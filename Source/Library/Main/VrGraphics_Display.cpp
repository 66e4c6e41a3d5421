// The list of the machine's displays: their desktop rectangles, sizes,
// colour depths, refresh rates, DPI and display modes; its readers; and the
// change of the monitor's display mode that software rendering makes for
// full screen.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrGraphics_Soft.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/gdi/GDI.h"
#include "platform/kernel/Kernel.h"
#include "platform/user/User.h"

namespace ViRer {

// Holds the one table of displays, built when a reader first needs it and kept until it is freed
// or enumerated again. On newer systems the same monitor callback runs twice, first to count and
// then to fill; an old system gets a single entry read from the screen. Mode lists are attached
// afterwards by matching device names. Readers go through EnsureDisplayList, and the display
// pointers they hand out point into this table, so a rebuild makes them stale. The full-screen
// mode change works from the screen settings and not from this list directly.
DISPLAY_LIST g_DisplayList;

namespace {

// These codes only go to the log beside the message; the caller of the mode change sees -1 for
// either failure.
inline constexpr int DISPLAY_COLOR_ERROR = 0x1030001;
inline constexpr int DISPLAY_CHANGE_ERROR = 0x1030002;

// Systems before NT 5 cannot enumerate monitors.
bool SystemEnumeratesMonitors() {
  OSVERSIONINFOA version{};
  // The call uses this size to recognise the structure and fails without it. A failed query is
  // treated as an old system.
  version.dwOSVersionInfoSize = sizeof(version);
  if (!GetVersionExA(&version)) return false;
  // Both parts are needed: Windows 98 reports platform 1, NT 4 reports platform 2 with major
  // version 4, and Windows 2000 is the first to pass with 2 and 5.
  return version.dwPlatformId >= 2 && version.dwMajorVersion >= 5;
}

// Asks for index 0, 1, 2 and so on until the system refuses; the refused index is the count.
// Devices without a monitor are included, so this can exceed the number of monitors.
int CountDisplayDevices() {
  int count = 0;
  for (;; ++count) {
    DISPLAY_DEVICEW device{};
    device.cb = sizeof(device);
    if (!EnumDisplayDevicesW(nullptr, DWORD(count), &device, 0)) return count;
  }
}

// The size, depth and rate a device context of the display reads.
void ReadDeviceCaps(HDC dc, DISPLAY_INFO* d) {
  d->Width = GetDeviceCaps(dc, HORZRES);
  d->Height = GetDeviceCaps(dc, VERTRES);
  // The two sizes can differ under display scaling: for a program unaware of DPI on a 1920-wide
  // monitor at 150%, HORZRES gives 1280 and DESKTOPHORZRES 1920.
  d->DesktopWidth = GetDeviceCaps(dc, DESKTOPHORZRES);
  d->DesktopHeight = GetDeviceCaps(dc, DESKTOPVERTRES);
  // If either desktop measure is missing, both are replaced, so width and height come from the
  // same source.
  if (d->DesktopWidth < 1 || d->DesktopHeight < 1) d->DesktopWidth = d->Width, d->DesktopHeight = d->Height;
  // Depth is planes times bits per plane, for example 1 x 32 = 32.
  d->ColorBits = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL);
  d->RefreshRate = GetDeviceCaps(dc, VREFRESH);
}

void CopyDeviceName(DISPLAY_INFO* d, const WCHAR* name) {
  // One element is kept back for the terminator, so a longer name is cut and still ends in zero.
  const std::size_t limit = sizeof(d->DeviceName) / sizeof(WCHAR) - 1;
  std::size_t n = 0;
  while (n < limit && name[n]) ++n;
  std::memcpy(d->DeviceName, name, n * sizeof(WCHAR));
  d->DeviceName[n] = 0;
}

void LogDisplay(int number, const DISPLAY_INFO& d, bool withDpi) {
  if (withDpi)
    WriteLogFmtUTF16LE(u"No.%d  モニター名：%s　%dx%d　%dbit　%dHz  %dx%ddpi", number, d.DeviceName, d.DesktopWidth,
                       d.DesktopHeight, d.ColorBits, d.RefreshRate, d.DpiX, d.DpiY);
  else
    WriteLogFmtUTF16LE(u"No.%d  モニター名：%s　%dx%d　%dbit　%dHz", number, d.DeviceName, d.DesktopWidth,
                       d.DesktopHeight, d.ColorBits, d.RefreshRate);
}

// An old system's one display, read from the screen's device context.
void FillScreenDisplay(DISPLAY_INFO* d) {
  // A context from GetDC goes back through ReleaseDC, unlike the one the monitor callback creates,
  // which needs DeleteDC.
  const HDC dc = GetDC(nullptr);
  ReadDeviceCaps(dc, d);
  // Replaces the desktop size just read, so that it agrees with the rectangle set below.
  d->DesktopWidth = d->Width;
  d->DesktopHeight = d->Height;
  ReleaseDC(nullptr, dc);
  d->Primary = 1;
  d->DesktopRect = RECT{0, 0, d->Width, d->Height};
  CopyDeviceName(d, u"DISPLAY");
  g_DisplayList.PrimaryIndex = 0;
  LogDisplay(0, *d, false);
}

// Compares the text of the names, case included. Null means that the device has no entry in the
// list, which is normal for an adapter with no monitor on the desktop.
DISPLAY_INFO* FindDisplayOfDevice(const WCHAR* deviceName) {
  for (int i = 0; i < g_DisplayList.Count; ++i)
    if (std::u16string_view(g_DisplayList.Displays[i].DeviceName) == std::u16string_view(deviceName))
      return &g_DisplayList.Displays[i];
  return nullptr;
}

// Looks only through the modes stored so far, so ModeCount has to be raised with each one added. A
// mode is a duplicate only if all four values match.
bool ListsMode(const DISPLAY_INFO& d, const DISPLAY_MODE& m) {
  for (int i = 0; i < d.ModeCount; ++i) {
    const DISPLAY_MODE& o = d.Modes[i];
    if (o.Width == m.Width && o.Height == m.Height && o.ColorBits == m.ColorBits && o.RefreshRate == m.RefreshRate)
      return true;
  }
  return false;
}

// The modes of 16 bits or more of a device (none on an old system), each
// once, in the system's order; 0 or -1 without memory.
int BuildModeList(DISPLAY_INFO* d, const WCHAR* deviceName) {
  int count = 0;
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  // This pass counts duplicates too, which makes the count an upper limit for the array.
  for (DWORD n = 0; EnumDisplaySettingsW(deviceName, n, &mode); ++n)
    if (mode.dmBitsPerPel >= 16) ++count;
  d->ModeCount = 0;
  // Asks for at least one element, so a null result means lack of memory and not an empty list.
  // FreeDisplayList frees the array.
  d->Modes = static_cast<DISPLAY_MODE*>(std::calloc(count > 0 ? std::size_t(count) : 1, sizeof(DISPLAY_MODE)));
  if (!d->Modes) return -1;
  // The bound on ModeCount keeps the writes inside the array should the system report more modes
  // now than in the first pass.
  for (DWORD n = 0; d->ModeCount < count && EnumDisplaySettingsW(deviceName, n, &mode); ++n) {
    const DISPLAY_MODE m{int(mode.dmPelsWidth), int(mode.dmPelsHeight), int(mode.dmBitsPerPel),
                         int(mode.dmDisplayFrequency)};
    // If 1920x1080 in 32 bits at 60 Hz is reported twice, the second is dropped, while the same
    // size at 75 Hz is kept.
    if (m.ColorBits >= 16 && !ListsMode(*d, m)) d->Modes[d->ModeCount++] = m;
  }
  return 0;
}

int BuildModeLists(bool newSystem, int deviceCount) {
  // With a null name the system reports the modes of the current display, which is the only entry
  // here.
  if (!newSystem) return BuildModeList(&g_DisplayList.Displays[0], nullptr);
  for (int i = 0; i < deviceCount; ++i) {
    DISPLAY_DEVICEW device{};
    device.cb = sizeof(device);
    if (!EnumDisplayDevicesW(nullptr, DWORD(i), &device, 0)) continue;
    DISPLAY_INFO* d = FindDisplayOfDevice(device.DeviceName);
    // Devices without an entry are passed over; only a failed allocation stops the loop.
    if (d && BuildModeList(d, device.DeviceName) != 0) return -1;
  }
  return 0;
}

bool EnsureDisplayList() { return g_DisplayList.Displays || (EnumerateDisplays() == 0 && g_DisplayList.Displays); }

}  // namespace

// Serves both passes of EnumerateDisplays and tells them apart by whether the table exists yet. It
// returns TRUE throughout, since FALSE would end the system's enumeration early.
BOOL CALLBACK MonitorEnumerationCallback(HMONITOR monitor, HDC, RECT*, LPARAM) {
  EnsureSystemFunctionTable();
  DISPLAY_LIST& list = g_DisplayList;
  if (!list.Displays) {
    ++list.Count;
    return TRUE;
  }
  // A monitor that appeared since the count has no entry.
  if (list.Count >= list.Allocated) return TRUE;
  // Count is the index of the entry being filled and is raised only at the end, so PrimaryIndex
  // and the log line use the right number.
  DISPLAY_INFO& d = list.Displays[list.Count];
  MONITORINFOEXW info{};
  // The size of the extended structure is what makes the system fill in szDevice as well, and the
  // device context and mode lists depend on that name.
  info.cbSize = sizeof(info);
  WinAPI_GetMonitorInfoW(monitor, reinterpret_cast<MONITORINFO*>(&info));
  d.Primary = int(info.dwFlags & MONITORINFOF_PRIMARY);
  if (d.Primary) list.PrimaryIndex = list.Count;
  d.DesktopRect = info.rcMonitor;
  CopyDeviceName(&d, info.szDevice);
  const HDC dc = CreateDCW(nullptr, d.DeviceName, nullptr, nullptr);
  ReadDeviceCaps(dc, &d);
  DeleteDC(dc);
  d.Monitor = monitor;
  UINT dpiX = 0, dpiY = 0;
  // The function is looked up at run time because older systems lack it. Without it, or when it
  // fails, the DPI fields keep the zeros of the fresh table.
  const bool dpi = g_WinAPI.GetDpiForMonitorFunc != nullptr;
  if (dpi && g_WinAPI.GetDpiForMonitorFunc(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY) >= 0)
    d.DpiX = int(dpiX), d.DpiY = int(dpiY);
  LogDisplay(list.Count, d, dpi);
  ++list.Count;
  return TRUE;
}

int EnumerateDisplays() {
  EnsureSystemFunctionTable();
  // Must come before the first enumeration: a null table is what puts the callback into counting
  // mode.
  FreeDisplayList();
  DISPLAY_LIST& list = g_DisplayList;
  WriteLogUTF16LE(u"ディスプレイ情報のセットアップ開始\n");
  IncLogTabCount();
  const bool newSystem = SystemEnumeratesMonitors();
  int deviceCount = 0;
  if (newSystem) {
    list.Count = 0;
    EnumDisplayMonitors(nullptr, nullptr, MonitorEnumerationCallback, 0);
    deviceCount = CountDisplayDevices();
  } else {
    list.Count = 1;
  }
  WriteLogFmtUTF16LE(u"モニターの数：%d  ディスプレイデバイスの数：%d", list.Count, deviceCount);
  // Zeroed memory matters: an entry that never gets a mode list has a null Modes and a count of 0,
  // which both the readers and the release accept.
  list.Displays = static_cast<DISPLAY_INFO*>(std::calloc(list.Count > 0 ? std::size_t(list.Count) : 1, sizeof(DISPLAY_INFO)));
  if (!list.Displays) {
    list.Count = 0;
    WriteLogUTF16LE(u"[エラー]ディスプレイ情報保存用のメモリ確保に失敗しました\n");
    DecLogTabCount();
    return -1;
  }
  list.Allocated = list.Count;
  list.PrimaryIndex = 0;
  if (newSystem) {
    // The callback now uses Count as its write position. With 2 monitors counted, a third that
    // appears meanwhile is ignored, and if one has gone Count ends at 1 with Allocated still 2.
    list.Count = 0;
    EnumDisplayMonitors(nullptr, nullptr, MonitorEnumerationCallback, 0);
  } else {
    FillScreenDisplay(&list.Displays[0]);
  }
  if (BuildModeLists(newSystem, deviceCount) != 0) {
    DecLogTabCount();
    return -1;
  }
  DecLogTabCount();
  WriteLogUTF16LE(u"ディスプレイ情報のセットアップ完了\n");
  return 0;
}

void FreeDisplayList() {
  DISPLAY_LIST& list = g_DisplayList;
  if (list.Displays)
    for (int i = 0; i < list.Allocated; ++i) std::free(list.Displays[i].Modes);
  std::free(list.Displays);
  // Clearing the whole record also nulls the table pointer, so the next reader builds the list
  // anew.
  list = DISPLAY_LIST{};
}

int GetDisplayCount() { return EnsureDisplayList() ? g_DisplayList.Count : -1; }

int GetDisplayModeCount(int display) {
  if (!EnsureDisplayList() || display < 0 || display >= g_DisplayList.Count) return -1;
  return g_DisplayList.Displays[display].ModeCount;
}

// Returns out in either case, so a bad display or mode number shows only in the four fields being
// -1. out must not be null.
DISPLAY_MODE* GetDisplayModeEntry(DISPLAY_MODE* out, int mode, int display) {
  if (!EnsureDisplayList() || display < 0 || display >= g_DisplayList.Count || mode < 0 ||
      mode >= g_DisplayList.Displays[display].ModeCount) {
    *out = DISPLAY_MODE{-1, -1, -1, -1};
    return out;
  }
  *out = g_DisplayList.Displays[display].Modes[mode];
  return out;
}

// Prefers the display chosen by index, then the one the main window is on, then the primary. Null
// is returned only if no list could be made or it is empty.
const DISPLAY_INFO* GetDisplayInUse() {
  if (!EnsureDisplayList() || g_DisplayList.Count == 0) return nullptr;
  const DISPLAY_LIST& list = g_DisplayList;
  const GRAPHICS_SCREEN_SETTINGS& screen = g_GraphicsScreen;
  if (screen.DisplayIndexChosen && screen.DisplayIndex >= 0 && screen.DisplayIndex < list.Count)
    return &list.Displays[screen.DisplayIndex];
  if (const HWND window = GetLibraryMainWindow()) {
    // Gives null for a window that lies on no monitor, which skips the search and leaves the
    // primary display.
    const HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONULL);
    for (int i = 0; monitor && i < list.Count; ++i)
      if (list.Displays[i].Monitor == monitor) return &list.Displays[i];
  }
  return &list.Displays[list.PrimaryIndex];
}

int SelectDisplayIndex(int index) {
  if (!EnsureDisplayList()) return -1;
  const DISPLAY_LIST& list = g_DisplayList;
  // -1 asks for the display under the mouse cursor; any other value is taken as an index and
  // checked below.
  if (index == -1) {
    POINT cursor{};
    GetCursorPos(&cursor);
    for (int i = 0; i < list.Count && index == -1; ++i) {
      const RECT& r = list.Displays[i].DesktopRect;
      // Right and bottom edges are excluded, so with displays at 0 to 1920 and 1920 to 3840 a
      // cursor at x 1920 belongs to the second alone.
      if (cursor.x >= r.left && cursor.x < r.right && cursor.y >= r.top && cursor.y < r.bottom) index = i;
    }
    if (index == -1) return -1;
  }
  // A refusal comes before either setting is written, so the earlier choice stays in force.
  if (index < 0 || index >= list.Count) return -1;
  g_GraphicsScreen.DisplayIndex = index;
  g_GraphicsScreen.DisplayIndexChosen = 1;
  return 0;
}

namespace {

// A display mode of the screen's bits at the chosen size, with the
// refresh-rate setting as its frequency when one is set.
DEVMODEA FullScreenDevMode() {
  DEVMODEA mode{};
  mode.dmSize = sizeof(mode);
  // The system honours only the members flagged here, which is why the refresh rate gets its flag
  // only when it is not 0.
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmBitsPerPel = DWORD(g_GraphicsScreen.ColorBits);
  mode.dmPelsWidth = DWORD(g_GraphicsScreen.DisplayModeWidth);
  mode.dmPelsHeight = DWORD(g_GraphicsScreen.DisplayModeHeight);
  if (g_GraphicsScreen.RefreshRate != 0) {
    mode.dmFields |= DM_DISPLAYFREQUENCY;
    mode.dmDisplayFrequency = DWORD(g_GraphicsScreen.RefreshRate);
  }
  return mode;
}

// Refused with the frequency: again without it (the setting becomes 0),
// then, when software rendering was asked for, in 32 bits.
bool SwitchDisplayMode() {
  DEVMODEA mode = FullScreenDevMode();
  if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL) return true;
  // Removing the flag is what makes the system pick the rate itself. The setting is zeroed before
  // the retry, so it stays 0 even if the later attempts fail too.
  mode.dmFields &= ~DM_DISPLAYFREQUENCY;
  mode.dmDisplayFrequency = 0;
  g_GraphicsScreen.RefreshRate = 0;
  if (ChangeDisplaySettingsA(&mode, 0) == DISP_CHANGE_SUCCESSFUL) return true;
  if (!g_GraphicsSystem.SoftwareWanted) return false;
  mode.dmBitsPerPel = 32;
  return ChangeDisplaySettingsA(&mode, 0) == DISP_CHANGE_SUCCESSFUL;
}

}  // namespace

int ChangeFullScreenDisplayMode() {
  EnsureSystemFunctionTable();
  WriteLogFmtUTF16LE(u"画面モードの変更処理を開始します %u x %u  %u bit ", unsigned(g_GraphicsScreen.Width),
                     unsigned(g_GraphicsScreen.Height), unsigned(g_GraphicsScreen.ColorBits));
  IncLogTabCount();
  // Comes first because the DisplayMode values are read after it, both in the depth test below and
  // when the mode request is filled in.
  SelectFullScreenDisplayMode();
  const int bits = g_GraphicsScreen.DisplayModeColorBits;
  if (bits != 16 && bits != 32) {
    WriteLogUTF16LE(u"失敗しました\n");
    WriteLogWithErrorCodeUTF16LE(DISPLAY_COLOR_ERROR, u"ZOzovurが対応していない画面カラーモードが指定されました\n");
    DecLogTabCount();
    return -1;
  }
  WriteLogUTF16LE(u"画面解像度を変更します... ");
  if (!SwitchDisplayMode()) {
    WriteLogWithErrorCodeUTF16LE(DISPLAY_CHANGE_ERROR, u"画面モードの変更に失敗しました\n");
    DecLogTabCount();
    return -1;
  }
  // Reached only after a successful switch; a failed one leaves this flag and the border count as
  // they were.
  g_WindowSystemState.DisplayModeChanged = 1;
  WriteLogUTF16LE(u"成功しました\n");
  g_SoftwareScreen.BorderClearCount = SOFTWARE_BORDER_CLEAR_PRESENTS;
  DecLogTabCount();
  return 0;
}

}  // namespace ViRer
