// Monitors, display modes and system metrics over SDL's displays.  A
// monitor handle is the display index plus one.
#include <string>

#include "platform/user/User_Internal.h"

namespace {

int DisplayCount() {
  if (!User_EnsureSDL()) return 0;
  int n = SDL_GetNumVideoDisplays();
  return n > 0 ? n : 0;
}

int DisplayOf(HMONITOR monitor) {
  auto index = static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(monitor)) - 1;
  return index >= 0 && index < DisplayCount() ? static_cast<int>(index) : -1;
}

HMONITOR MonitorOf(int display) { return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(display + 1)); }

RECT DisplayRect(int display, bool usable) {
  SDL_Rect r{0, 0, 0, 0};
  if ((usable ? SDL_GetDisplayUsableBounds(display, &r) : SDL_GetDisplayBounds(display, &r)) != 0)
    SDL_GetDisplayBounds(display, &r);
  return RECT{r.x, r.y, r.x + r.w, r.y + r.h};
}

LONG DistanceTo(const RECT& r, POINT p) {
  LONG dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
  LONG dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
  return dx + dy;
}

std::u16string DeviceName(int display) { return u"\\\\.\\DISPLAY" + User_ToUtf16(std::to_string(display + 1).c_str()); }

// The display a device name gives ("\\.\DISPLAYn"), the primary when none.
int DisplayOfName(LPCWSTR device) {
  if (!device) return 0;
  for (int i = 0; i < DisplayCount(); ++i)
    if (DeviceName(i) == device) return i;
  return -1;
}

DWORD BitsOf(Uint32 format) {
  int bytes = SDL_BYTESPERPIXEL(format);
  return bytes >= 3 ? 32 : static_cast<DWORD>(SDL_BITSPERPIXEL(format));
}

}  // namespace

BOOL WINAPI EnumDisplayMonitors(HDC, const RECT* clip, MONITORENUMPROC proc, LPARAM data) {
  if (!proc) return FALSE;
  for (int i = 0; i < DisplayCount(); ++i) {
    RECT r = DisplayRect(i, false);
    if (clip && (clip->right <= r.left || clip->left >= r.right || clip->bottom <= r.top || clip->top >= r.bottom))
      continue;
    if (!proc(MonitorOf(i), nullptr, &r, data)) break;
  }
  return TRUE;
}

HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags) {
  int best = -1;
  LONG bestDistance = 0;
  for (int i = 0; i < DisplayCount(); ++i) {
    LONG d = DistanceTo(DisplayRect(i, false), point);
    if (d == 0) return MonitorOf(i);
    if (best < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  if (best < 0 || flags == MONITOR_DEFAULTTONULL) return nullptr;
  return MonitorOf(flags == MONITOR_DEFAULTTONEAREST ? best : 0);
}

HMONITOR WINAPI MonitorFromRect(const RECT* rect, DWORD flags) {
  if (!rect) return nullptr;
  return MonitorFromPoint(POINT{(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2}, flags);
}

HMONITOR WINAPI MonitorFromWindow(HWND window, DWORD flags) {
  RECT r;
  if (!GetWindowRect(window, &r)) return flags == MONITOR_DEFAULTTONULL || DisplayCount() == 0 ? nullptr : MonitorOf(0);
  return MonitorFromRect(&r, flags);
}

BOOL WINAPI GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
  int display = DisplayOf(monitor);
  if (display < 0 || !info || info->cbSize < sizeof(MONITORINFO)) return FALSE;
  info->rcMonitor = DisplayRect(display, false);
  info->rcWork = DisplayRect(display, true);
  info->dwFlags = display == 0 ? MONITORINFOF_PRIMARY : 0;
  if (info->cbSize >= sizeof(MONITORINFOEXW)) {
    auto* ex = reinterpret_cast<MONITORINFOEXW*>(info);
    std::u16string name = DeviceName(display);
    name.copy(ex->szDevice, CCHDEVICENAME - 1);
    ex->szDevice[name.size() < CCHDEVICENAME ? name.size() : CCHDEVICENAME - 1] = 0;
  }
  return TRUE;
}

BOOL WINAPI GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info) {
  if (!info) return FALSE;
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
  if (!mode || display < 0 || display >= DisplayCount()) return FALSE;
  SDL_DisplayMode m{};
  int result;
  if (modeNumber == ENUM_CURRENT_SETTINGS)
    result = SDL_GetCurrentDisplayMode(display, &m);
  else if (modeNumber == ENUM_REGISTRY_SETTINGS)
    result = SDL_GetDesktopDisplayMode(display, &m);
  else if (modeNumber < static_cast<DWORD>(SDL_GetNumDisplayModes(display)))
    result = SDL_GetDisplayMode(display, static_cast<int>(modeNumber), &m);
  else
    return FALSE;
  if (result != 0) return FALSE;
  WORD size = mode->dmSize;
  *mode = DEVMODEW{};
  mode->dmSize = size ? size : static_cast<WORD>(sizeof(DEVMODEW));
  std::u16string name = DeviceName(display);
  name.copy(mode->dmDeviceName, 31);
  mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  mode->dmBitsPerPel = BitsOf(m.format);
  mode->dmPelsWidth = static_cast<DWORD>(m.w);
  mode->dmPelsHeight = static_cast<DWORD>(m.h);
  mode->dmDisplayFrequency = m.refresh_rate > 0 ? static_cast<DWORD>(m.refresh_rate) : 60;
  return TRUE;
}

int WINAPI GetSystemMetrics(int index) {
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
  if (DisplayCount() == 0) return 0;
  RECT full = DisplayRect(0, false), work = DisplayRect(0, true);
  switch (index) {
    case SM_CXSCREEN: return full.right - full.left;
    case SM_CYSCREEN: return full.bottom - full.top;
    case SM_CXFULLSCREEN: return work.right - work.left;
    case SM_CYFULLSCREEN: return work.bottom - work.top - kUserCaption;
    case SM_CXMAXIMIZED: return work.right - work.left + 2 * kUserSizingFrame;
    case SM_CYMAXIMIZED: return work.bottom - work.top + 2 * kUserSizingFrame;
    default: break;
  }
  RECT all = full;
  for (int i = 1; i < DisplayCount(); ++i) {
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
