// Monitors, display devices, display modes and their change, and system
// metrics over SDL's displays or a table a test puts in their place.  A
// monitor handle is the display index plus one.
#include <string>

#include "platform/user/UserDisplayTable.h"
#include "platform/user/User_Internal.h"

namespace {

// Null means SDL's displays. The table is not owned here and must stay alive until another table
// or null is set.
UserDisplayTable* g_table = nullptr;

// Starts SDL when needed. A failed start or an SDL error counts as no displays.
int DisplayCount() {
  if (g_table) return static_cast<int>(g_table->displays.size());
  if (!User_EnsureSDL()) return 0;
  int n = SDL_GetNumVideoDisplays();
  return n > 0 ? n : 0;
}

// Undoes MonitorOf and checks the range: handle 2 is display 1, while a null handle gives -1. The
// offset of one is what keeps display 0 from having a null handle.
int DisplayOf(HMONITOR monitor) {
  auto index = static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(monitor)) - 1;
  return index >= 0 && index < DisplayCount() ? static_cast<int>(index) : -1;
}

HMONITOR MonitorOf(int display) { return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(display + 1)); }

RECT DisplayRect(int display, bool usable) {
  if (g_table) return usable ? g_table->displays[display].work : g_table->displays[display].bounds;
  SDL_Rect r{0, 0, 0, 0};
  // If SDL cannot give the usable area, the full bounds take its place. Right and bottom lie just
  // outside the display: x 1920 with width 1280 gives a right edge of 3200.
  if ((usable ? SDL_GetDisplayUsableBounds(display, &r) : SDL_GetDisplayBounds(display, &r)) != 0)
    SDL_GetDisplayBounds(display, &r);
  return RECT{r.x, r.y, r.x + r.w, r.y + r.h};
}

// SDL's first display is the primary one.
bool IsPrimary(int display) { return g_table ? g_table->displays[display].primary : display == 0; }

// Also gives 0 when no display is marked primary or none exists, so callers make sure first that
// there is a display.
int PrimaryDisplay() {
  for (int i = 0; i < DisplayCount(); ++i)
    if (IsPrimary(i)) return i;
  return 0;
}

// Horizontal plus vertical distance, zero only inside the rectangle. Right and bottom are outside,
// hence the + 1: for a display from 0 to 1920, x 1919 gives 0, x 1920 gives 1 and x -10 gives 10.
LONG DistanceTo(const RECT& r, POINT p) {
  LONG dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
  LONG dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
  return dx + dy;
}

// Names count from one, so display 0 is "\\.\DISPLAY1".
std::u16string DeviceName(int display) { return u"\\\\.\\DISPLAY" + User_ToUtf16(std::to_string(display + 1).c_str()); }

// The display a device name gives ("\\.\DISPLAYn"), the primary when none.
int DisplayOfName(LPCWSTR device) {
  // With no display at all even a null name gives -1.
  if (!device) return DisplayCount() > 0 ? PrimaryDisplay() : -1;
  for (int i = 0; i < DisplayCount(); ++i)
    if (DeviceName(i) == device) return i;
  return -1;
}

// Formats of three or four bytes a pixel are reported as 32 bits, so SDL's 24-bit colour depths
// match a request for 32. Smaller formats keep their own depth, such as 16 for RGB565.
int BitsOf(Uint32 format) {
  int bytes = SDL_BYTESPERPIXEL(format);
  return bytes >= 3 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(format));
}

UserDisplayMode ModeOf(const SDL_DisplayMode& m) {
  // SDL gives a refresh rate of 0 when it does not know it; 60 is reported then.
  return UserDisplayMode{m.w, m.h, BitsOf(m.format), m.refresh_rate > 0 ? m.refresh_rate : 60};
}

int ModeCount(int display) {
  if (g_table) return static_cast<int>(g_table->displays[display].modes.size());
  const int n = SDL_GetNumDisplayModes(display);
  return n > 0 ? n : 0;
}

// Mode number n of the display, or ENUM_CURRENT_SETTINGS / ENUM_REGISTRY_SETTINGS.
bool ModeAt(int display, DWORD n, UserDisplayMode* mode) {
  // The two ENUM_ values are tested before the index because they are not mode numbers but special
  // values at the top of the DWORD range. The mode is written only on success, and a false result
  // for an ordinary number ends an enumeration.
  if (g_table) {
    if (n == ENUM_CURRENT_SETTINGS)
      *mode = g_table->displays[display].current;
    else if (n == ENUM_REGISTRY_SETTINGS)
      *mode = g_table->desktopModes[display];
    else if (n < static_cast<DWORD>(ModeCount(display)))
      *mode = g_table->displays[display].modes[n];
    else
      return false;
    return true;
  }
  SDL_DisplayMode m{};
  int result;
  if (n == ENUM_CURRENT_SETTINGS)
    result = SDL_GetCurrentDisplayMode(display, &m);
  else if (n == ENUM_REGISTRY_SETTINGS)
    result = SDL_GetDesktopDisplayMode(display, &m);
  else if (n < static_cast<DWORD>(ModeCount(display)))
    result = SDL_GetDisplayMode(display, static_cast<int>(n), &m);
  else
    return false;
  if (result != 0) return false;
  *mode = ModeOf(m);
  return true;
}

// The first top-level window with an SDL window, or null.
SDL_Window* MainWindow(HWND* handle) {
  struct Found {
    SDL_Window* sdl = nullptr;
    HWND handle = nullptr;
  } found;
  User_ForEachWindow(
      [](UserWindow* w, void* context) {
        auto* f = static_cast<Found*>(context);
        // The first match of the walk stays. Controls are passed over, as they have a parent and
        // no SDL window.
        if (!f->sdl && w->sdl && !w->parent) f->sdl = w->sdl, f->handle = w->handle;
      },
      &found);
  if (handle) *handle = found.handle;
  return found.sdl;
}

}  // namespace

void User_SetDisplayTable(UserDisplayTable* table) {
  g_table = table;
  if (!table) return;
  // The modes current at this moment become the desktop modes that ChangeDisplaySettingsA
  // restores. ModeAt indexes this list by display, so a table that gains displays later has to be
  // set again.
  table->desktopModes.clear();
  for (const UserDisplay& d : table->displays) table->desktopModes.push_back(d.current);
}

bool User_GetDisplayCaps(LPCWSTR deviceName, UserDisplayCaps* caps) {
  // A null name is refused here, although DisplayOfName would take it as the primary display.
  const int display = deviceName ? DisplayOfName(deviceName) : -1;
  if (display < 0 || !caps) return false;
  UserDisplayMode current{};
  if (!ModeAt(display, ENUM_CURRENT_SETTINGS, &current)) return false;
  if (g_table) {
    const UserDisplay& d = g_table->displays[display];
    *caps = UserDisplayCaps{d.horzRes, d.vertRes, d.desktopHorzRes, d.desktopVertRes, current.bits, 1, current.refresh};
    return true;
  }
  // The first pair of sizes comes from the current mode and the second from the display's bounds
  // on the desktop; the two can differ.
  const RECT r = DisplayRect(display, false);
  *caps = UserDisplayCaps{current.width, current.height, int(r.right - r.left), int(r.bottom - r.top), current.bits, 1,
                          current.refresh};
  return true;
}

BOOL WINAPI EnumDisplayMonitors(HDC, const RECT* clip, MONITORENUMPROC proc, LPARAM data) {
  if (!proc) return FALSE;
  // The hook gets the number of enumerations before this one, 0 the first time. It runs before any
  // display is read, so changes it makes to the table show in this enumeration.
  if (g_table && g_table->beforeMonitorEnumeration) g_table->beforeMonitorEnumeration(g_table->monitorEnumerations);
  if (g_table) ++g_table->monitorEnumerations;
  for (int i = 0; i < DisplayCount(); ++i) {
    RECT r = DisplayRect(i, false);
    // A clip that merely touches an edge does not count as overlapping.
    if (clip && (clip->right <= r.left || clip->left >= r.right || clip->bottom <= r.top || clip->top >= r.bottom))
      continue;
    // A callback that returns false ends the walk, but the result is still TRUE.
    if (!proc(MonitorOf(i), nullptr, &r, data)) break;
  }
  return TRUE;
}

HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags) {
  int best = -1;
  LONG bestDistance = 0;
  for (int i = 0; i < DisplayCount(); ++i) {
    LONG d = DistanceTo(DisplayRect(i, false), point);
    // A display that contains the point wins at once, whatever the flags. If several do, the
    // lowest index is taken.
    if (d == 0) return MonitorOf(i);
    // The strict comparison gives a tie to the lower index.
    if (best < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  if (best < 0 || flags == MONITOR_DEFAULTTONULL) return nullptr;
  return MonitorOf(flags == MONITOR_DEFAULTTONEAREST ? best : PrimaryDisplay());
}

HMONITOR WINAPI MonitorFromRect(const RECT* rect, DWORD flags) {
  if (!rect) return nullptr;
  // The centre alone decides. A rectangle from 1800 to 2200 has its centre at 2000 and so belongs
  // to a display that starts at 1920, not to the one that ends there.
  return MonitorFromPoint(POINT{(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2}, flags);
}

HMONITOR WINAPI MonitorFromWindow(HWND window, DWORD flags) {
  RECT r;
  // Without a window rectangle there is no nearest display to find, so the primary one serves for
  // either of the other flags.
  if (!GetWindowRect(window, &r))
    return flags == MONITOR_DEFAULTTONULL || DisplayCount() == 0 ? nullptr : MonitorOf(PrimaryDisplay());
  return MonitorFromRect(&r, flags);
}

BOOL WINAPI GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
  int display = DisplayOf(monitor);
  // The caller must set cbSize first: it tells whether the plain structure or the one with a
  // device name was passed.
  if (display < 0 || !info || info->cbSize < sizeof(MONITORINFO)) return FALSE;
  info->rcMonitor = DisplayRect(display, false);
  info->rcWork = DisplayRect(display, true);
  info->dwFlags = IsPrimary(display) ? MONITORINFOF_PRIMARY : 0;
  if (info->cbSize >= sizeof(MONITORINFOEXW)) {
    auto* ex = reinterpret_cast<MONITORINFOEXW*>(info);
    std::u16string name = DeviceName(display);
    // copy adds no terminator, so the next line writes one, at the last element at the latest.
    name.copy(ex->szDevice, CCHDEVICENAME - 1);
    ex->szDevice[name.size() < CCHDEVICENAME ? name.size() : CCHDEVICENAME - 1] = 0;
  }
  return TRUE;
}

BOOL WINAPI GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info) {
  if (!info) return FALSE;
  // The wide version does the work in a local structure. The caller's is written only after that
  // succeeds, and its cbSize is left as it was.
  MONITORINFOEXW wide{};
  wide.cbSize = sizeof(wide);
  if (info->cbSize < sizeof(MONITORINFO) || !GetMonitorInfoW(monitor, reinterpret_cast<MONITORINFO*>(&wide)))
    return FALSE;
  info->rcMonitor = wide.rcMonitor;
  info->rcWork = wide.rcWork;
  info->dwFlags = wide.dwFlags;
  if (info->cbSize >= sizeof(MONITORINFOEXA)) {
    auto* ex = reinterpret_cast<MONITORINFOEXA*>(info);
    std::string name = User_ToUtf8(wide.szDevice);
    name.copy(ex->szDevice, CCHDEVICENAME - 1);
    ex->szDevice[name.size() < CCHDEVICENAME ? name.size() : CCHDEVICENAME - 1] = 0;
  }
  return TRUE;
}

BOOL WINAPI EnumDisplaySettingsW(LPCWSTR device, DWORD modeNumber, DEVMODEW* mode) {
  int display = DisplayOfName(device);
  UserDisplayMode m{};
  if (!mode || display < 0 || display >= DisplayCount() || !ModeAt(display, modeNumber, &m)) return FALSE;
  // The caller's size survives the clearing of the structure; a size of zero becomes the full
  // size.
  WORD size = mode->dmSize;
  *mode = DEVMODEW{};
  mode->dmSize = size ? size : static_cast<WORD>(sizeof(DEVMODEW));
  std::u16string name = DeviceName(display);
  // At most 31 units, so the cleared structure keeps a zero at the end of the name.
  name.copy(mode->dmDeviceName, 31);
  mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  mode->dmBitsPerPel = static_cast<DWORD>(m.bits);
  mode->dmPelsWidth = static_cast<DWORD>(m.width);
  mode->dmPelsHeight = static_cast<DWORD>(m.height);
  mode->dmDisplayFrequency = static_cast<DWORD>(m.refresh);
  return TRUE;
}

BOOL WINAPI EnumDisplayDevicesW(LPCWSTR device, DWORD index, DISPLAY_DEVICEW* info, DWORD) {
  // Only the displays themselves are listed. A device name, which would ask for the monitors
  // attached to it, gets FALSE, as does the first index past the last display.
  if (device || !info || index >= static_cast<DWORD>(DisplayCount())) return FALSE;
  const int display = static_cast<int>(index);
  const DWORD size = info->cb;
  *info = DISPLAY_DEVICEW{};
  info->cb = size;
  DeviceName(display).copy(info->DeviceName, 31);
  const char* sdlName = g_table ? nullptr : SDL_GetDisplayName(display);
  // A table has no SDL name to ask for, so its displays get the same text as one SDL cannot name.
  // The limit of 127 leaves the terminating zero in place.
  User_ToUtf16(sdlName ? sdlName : "Display").copy(info->DeviceString, 127);
  info->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | (IsPrimary(display) ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0);
  return TRUE;
}

HRESULT WINAPI GetDpiForMonitor(HMONITOR monitor, int type, UINT* dpiX, UINT* dpiY) {
  const int display = DisplayOf(monitor);
  if (display < 0 || type != MDT_EFFECTIVE_DPI || !dpiX || !dpiY) return E_INVALIDARG;
  // 96 is the Windows default and is also used when SDL does not know the DPI. Adding 0.5 below
  // rounds to the nearest whole number, so 91.8 becomes 92.
  float h = 96.0f, v = 96.0f;
  if (g_table) {
    h = static_cast<float>(g_table->displays[display].dpiX);
    v = static_cast<float>(g_table->displays[display].dpiY);
  } else if (SDL_GetDisplayDPI(display, nullptr, &h, &v) != 0) {
    h = v = 96.0f;
  }
  *dpiX = static_cast<UINT>(h + 0.5f);
  *dpiY = static_cast<UINT>(v + 0.5f);
  return S_OK;
}

namespace {

// Width and height must match. Depth and refresh rate count only when their bits are set in
// dmFields, so a request for 640 by 480 alone accepts any depth and rate.
bool ModeMatches(const UserDisplayMode& m, const DEVMODEA& wanted) {
  return m.width == static_cast<int>(wanted.dmPelsWidth) && m.height == static_cast<int>(wanted.dmPelsHeight) &&
         (!(wanted.dmFields & DM_BITSPERPEL) || m.bits == static_cast<int>(wanted.dmBitsPerPel)) &&
         (!(wanted.dmFields & DM_DISPLAYFREQUENCY) || m.refresh == static_cast<int>(wanted.dmDisplayFrequency));
}

// The main window's display, else the primary one.
int DisplayToChange(SDL_Window* window, HWND handle) {
  // Table displays are unknown to SDL, so the window is placed among them by its rectangle.
  if (g_table) return handle ? DisplayOf(MonitorFromWindow(handle, MONITOR_DEFAULTTOPRIMARY)) : PrimaryDisplay();
  const int index = window ? SDL_GetWindowDisplayIndex(window) : -1;
  return index >= 0 ? index : PrimaryDisplay();
}

}  // namespace

LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
  // The flags matter only when a mode is given; a null mode restores the desktop mode whatever
  // they are.
  if (mode && flags != 0 && flags != CDS_FULLSCREEN) return DISP_CHANGE_FAILED;
  if (mode && !(mode->dmFields & DM_PELSWIDTH && mode->dmFields & DM_PELSHEIGHT)) return DISP_CHANGE_BADMODE;
  if (DisplayCount() == 0) return DISP_CHANGE_FAILED;
  HWND handle = nullptr;
  // SDL ties a display mode to a window, so the change goes through the main window.
  SDL_Window* window = MainWindow(&handle);
  const int display = DisplayToChange(window, handle);
  if (display < 0) return DISP_CHANGE_FAILED;
  if (!mode) {
    if (g_table) {
      g_table->displays[display].current = g_table->desktopModes[display];
      // The table records each change, restores included, in the order they happened.
      g_table->changes.push_back(g_table->desktopModes[display]);
    } else if (window) {
      // Null makes SDL forget the mode set for the window and go by its size and the desktop's
      // format again.
      SDL_SetWindowDisplayMode(window, nullptr);
    }
    return DISP_CHANGE_SUCCESSFUL;
  }
  // The first match in the display's mode order wins. If nothing matches, nothing changes and the
  // answer is DISP_CHANGE_BADMODE.
  for (int n = 0; n < ModeCount(display); ++n) {
    UserDisplayMode m{};
    if (!ModeAt(display, static_cast<DWORD>(n), &m) || !ModeMatches(m, *mode)) continue;
    if (g_table) {
      g_table->displays[display].current = m;
      g_table->changes.push_back(m);
      return DISP_CHANGE_SUCCESSFUL;
    }
    SDL_DisplayMode sdlMode{};
    // Read from SDL once more because UserDisplayMode does not keep the exact pixel format that
    // SDL needs.
    if (SDL_GetDisplayMode(display, n, &sdlMode) != 0) return DISP_CHANGE_FAILED;
    // SDL uses this mode only while the window is in real fullscreen. With no window the call
    // reports success and sets nothing.
    if (window && SDL_SetWindowDisplayMode(window, &sdlMode) != 0) return DISP_CHANGE_FAILED;
    return DISP_CHANGE_SUCCESSFUL;
  }
  return DISP_CHANGE_BADMODE;
}

int WINAPI GetSystemMetrics(int index) {
  // Fixed sizes are answered first, so they need no display and do not start SDL.
  switch (index) {
    case SM_CYCAPTION: return kUserCaption;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return kUserFixedFrame;
    case SM_CXFRAME:
    case SM_CYFRAME: return kUserSizingFrame;
    case SM_CXPADDEDBORDER: return 0;
    case SM_CYMENU: return kUserMenu;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CMONITORS: return DisplayCount();
    default: break;
  }
  // The remaining metrics are measured on displays and are 0 when there are none.
  if (DisplayCount() == 0) return 0;
  const int primary = PrimaryDisplay();
  RECT full = DisplayRect(primary, false), work = DisplayRect(primary, true);
  switch (index) {
    case SM_CXSCREEN: return full.right - full.left;
    case SM_CYSCREEN: return full.bottom - full.top;
    case SM_CXFULLSCREEN: return work.right - work.left;
    // The client height of a maximized window: a work area 1040 high gives 1040 - 23 = 1017.
    case SM_CYFULLSCREEN: return work.bottom - work.top - kUserCaption;
    // A maximized window's sizing frame hangs over the work area on both sides: a width of 1920
    // gives 1920 + 2 * 4 = 1928.
    case SM_CXMAXIMIZED: return work.right - work.left + 2 * kUserSizingFrame;
    case SM_CYMAXIMIZED: return work.bottom - work.top + 2 * kUserSizingFrame;
    default: break;
  }
  // Grows from the primary display to the box around all displays. A primary from 0 to 1920 with a
  // neighbour from -1280 to 0 gives a left edge of -1280 and a width of 3200.
  RECT all = full;
  for (int i = 0; i < DisplayCount(); ++i) {
    RECT r = DisplayRect(i, false);
    if (r.left < all.left) all.left = r.left;
    if (r.top < all.top) all.top = r.top;
    if (r.right > all.right) all.right = r.right;
    if (r.bottom > all.bottom) all.bottom = r.bottom;
  }
  switch (index) {
    case SM_XVIRTUALSCREEN: return all.left;
    case SM_YVIRTUALSCREEN: return all.top;
    case SM_CXVIRTUALSCREEN: return all.right - all.left;
    case SM_CYVIRTUALSCREEN: return all.bottom - all.top;
    default: return 0;
  }
}
