// Window placement, show state, activation and focus, and painting.
#include "platform/user/User_Internal.h"

namespace {

// Written only by User_SetActive and User_ForgetWindowFocus; null while no window is active.
HWND g_active = nullptr;
// Kept apart from g_active because the focus may lie in a child control of the active window, or
// nowhere.
HWND g_focus = nullptr;

// WM_ACTIVATE carries the state in the low word of wParam and the minimized flag in the high word.
// The other window involved is not passed on, as lParam stays 0.
void SendActivation(HWND window, WORD state, bool minimized) {
  SendMessageW(window, WM_ACTIVATE, MAKEWPARAM(state, minimized ? 1 : 0), 0);
}

// The frame's thickness on each side for a client rectangle of zero size.
RECT FrameOf(const UserWindow* w) {
  // Growing an empty rectangle leaves left and top negative: a plain WS_BORDER window gives {-1,
  // -1, 1, 1}. Callers therefore subtract frame.left to get from the outer edge to the client
  // edge.
  RECT r{0, 0, 0, 0};
  AdjustWindowRectEx(&r, w->style, FALSE, w->exStyle);
  return r;
}

void ShowSDL(UserWindow* w, bool visible) {
  // WM_SHOWWINDOW goes out only on a real change. The flag is set before the message, so a handler
  // that asks for the same state again stops here.
  if (w->visible == visible) return;
  w->visible = visible;
  if (w->sdl) visible ? SDL_ShowWindow(w->sdl) : SDL_HideWindow(w->sdl);
  SendMessageW(w->handle, WM_SHOWWINDOW, visible ? 1 : 0, 0);
  if (visible) w->needsPaint = true;
}

}  // namespace

void User_GetClientSize(const UserWindow* w, int* width, int* height) {
  *width = *height = 0;
  // A window without an SDL window keeps the 0 by 0 set above.
  if (w->sdl) SDL_GetWindowSize(w->sdl, width, height);
}

void User_GetClientOrigin(const UserWindow* w, int* x, int* y) {
  *x = *y = 0;
  if (w->sdl) SDL_GetWindowPosition(w->sdl, x, y);
}

// Sends WM_SIZE when the client size differs from the last one reported. Callers pass force when
// the show state changed, since the kind in wParam then matters even if the size is equal.
void User_ReportSize(HWND window, bool force) {
  UserWindow* w = User_FindWindow(window);
  if (!w) return;
  int cw = 0, ch = 0;
  if (!w->minimized) User_GetClientSize(w, &cw, &ch);
  if (!force && cw == w->reportedW && ch == w->reportedH) return;
  // Recorded before the message is sent, so that a handler that leads back here with the same size
  // does not recurse.
  w->reportedW = cw;
  w->reportedH = ch;
  WPARAM kind = w->minimized ? SIZE_MINIMIZED : w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
  SendMessageW(window, WM_SIZE, kind, MAKELPARAM(cw, ch));
}

void User_ReportMove(HWND window) {
  UserWindow* w = User_FindWindow(window);
  // A minimized window reports no move and keeps its last reported position, so coming back to the
  // same place sends nothing.
  if (!w || w->minimized) return;
  int x, y;
  User_GetClientOrigin(w, &x, &y);
  if (x == w->reportedX && y == w->reportedY) return;
  w->reportedX = x;
  w->reportedY = y;
  SendMessageW(window, WM_MOVE, 0, MAKELPARAM(x, y));
}

// Moves activation and sends the messages in order. With A active and focused, activating B sends
// WM_ACTIVATE and WM_KILLFOCUS to A, then WM_ACTIVATE and WM_SETFOCUS to B. WM_ACTIVATEAPP goes
// out only when changing between no active window and one.
void User_SetActive(HWND window, bool active) {
  UserWindow* w = User_FindWindow(window);
  if (!w) return;
  if (active) {
    // Activating the active window again must not pull the focus out of one of its controls.
    if (g_active == window) return;
    HWND previous = g_active;
    g_active = window;
    if (previous) {
      SendActivation(previous, WA_INACTIVE, false);
      if (g_focus == previous) SendMessageW(previous, WM_KILLFOCUS, 0, 0);
    } else {
      SendMessageW(window, WM_ACTIVATEAPP, TRUE, 0);
    }
    // The handlers just run may have destroyed the window, after which w must not be read.
    if (!IsWindow(window)) return;
    SendActivation(window, WA_ACTIVE, w->minimized);
    g_focus = window;
    SendMessageW(window, WM_SETFOCUS, 0, 0);
  } else {
    // A late deactivation of a window that has already lost its place to another leaves the new
    // active window alone.
    if (g_active != window) return;
    g_active = nullptr;
    SendActivation(window, WA_INACTIVE, w->minimized);
    SendMessageW(window, WM_ACTIVATEAPP, FALSE, 0);
    if (g_focus == window) {
      g_focus = nullptr;
      SendMessageW(window, WM_KILLFOCUS, 0, 0);
    }
  }
}

// Grows a client rectangle to the outer window rectangle. WS_BORDER with WS_EX_CLIENTEDGE gives a
// border of 1 + 2 = 3, so {0, 0, 100, 50} becomes {-3, -3, 103, 53}.
BOOL WINAPI AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) return FALSE;
  int border = 0;
  // The order decides, because styles overlap: WS_CAPTION contains the WS_DLGFRAME bit, so a
  // captioned window gets the fixed frame unless it is also sizable.
  if (style & WS_THICKFRAME)
    border = kUserSizingFrame;
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    border = kUserFixedFrame;
  else if (style & WS_BORDER)
    border = 1;
  if (exStyle & WS_EX_CLIENTEDGE) border += 2;
  int top = border;
  // WS_CAPTION is two bits, so both must be compared; a plain test would give a caption to a
  // window with only WS_BORDER.
  if ((style & WS_CAPTION) == WS_CAPTION) top += kUserCaption;
  if (menu) top += kUserMenu;
  rect->left -= border;
  rect->right += border;
  rect->top -= top;
  rect->bottom += border;
  return TRUE;
}

BOOL WINAPI AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL WINAPI GetClientRect(HWND window, RECT* rect) {
  if (!rect) return FALSE;
  // The desktop is answered from the screen metrics, ahead of the window lookup.
  if (window == GetDesktopWindow()) {
    *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
  }
  UserWindow* w = User_FindWindow(window);
  if (!w) return FALSE;
  int cw, ch;
  User_GetClientSize(w, &cw, &ch);
  if (w->minimized) cw = ch = 0;
  *rect = RECT{0, 0, cw, ch};
  return TRUE;
}

BOOL WINAPI GetWindowRect(HWND window, RECT* rect) {
  if (!rect) return FALSE;
  if (window == GetDesktopWindow()) return GetClientRect(window, rect);
  UserWindow* w = User_FindWindow(window);
  if (!w) return FALSE;
  int x, y, cw, ch;
  // The SDL position is that of the client area, so the frame is added around it. SetWindowPos
  // takes the same frame off again, which lets a rectangle read here be passed back unchanged.
  User_GetClientOrigin(w, &x, &y);
  User_GetClientSize(w, &cw, &ch);
  *rect = RECT{x, y, x + cw, y + ch};
  return AdjustWindowRectEx(rect, w->style, FALSE, w->exStyle);
}

BOOL WINAPI SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  UserWindow* w = User_FindWindow(window);
  if (!w) return FALSE;
  RECT frame = FrameOf(w);
  // Only the two topmost values have an effect; any other insertAfter is ignored.
  if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
    w->exStyle = insertAfter == HWND_TOPMOST ? (w->exStyle | WS_EX_TOPMOST) : (w->exStyle & ~WS_EX_TOPMOST);
    if (w->sdl) SDL_SetWindowAlwaysOnTop(w->sdl, insertAfter == HWND_TOPMOST ? SDL_TRUE : SDL_FALSE);
  }
  if (w->sdl && !(flags & SWP_NOSIZE)) {
    // cx and cy are outer sizes. With a 1 pixel border, 640 becomes 638, while a width of 1 would
    // become -1 and is raised to 1, as SDL takes only positive sizes.
    int cw = cx - (frame.right - frame.left), ch = cy - (frame.bottom - frame.top);
    SDL_SetWindowSize(w->sdl, cw < 1 ? 1 : cw, ch < 1 ? 1 : ch);
  }
  if (w->sdl && !(flags & SWP_NOMOVE)) SDL_SetWindowPosition(w->sdl, x - frame.left, y - frame.top);
  if (flags & SWP_SHOWWINDOW) ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
  // Both reports look the handle up anew, since handlers run by ShowWindow may have destroyed the
  // window, and they stay silent if nothing changed.
  User_ReportMove(window);
  User_ReportSize(window);
  return TRUE;
}

BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The result is the visibility before the call, not success; a window that was hidden and is now
// shown gives FALSE.
BOOL WINAPI ShowWindow(HWND window, int command) {
  UserWindow* w = User_FindWindow(window);
  if (!w) return FALSE;
  BOOL wasVisible = w->visible ? TRUE : FALSE;
  switch (command) {
    case SW_HIDE:
      ShowSDL(w, false);
      User_SetActive(window, false);
      return wasVisible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      ShowSDL(w, true);
      if (w->sdl) SDL_MinimizeWindow(w->sdl);
      // The flags must be set before User_ReportSize, which reads them to choose the kind and to
      // report 0 by 0 for a minimized window.
      w->minimized = true;
      w->maximized = false;
      User_ReportSize(window, true);
      User_SetActive(window, false);
      return wasVisible;
    case SW_MAXIMIZE:
      ShowSDL(w, true);
      if (w->sdl) SDL_MaximizeWindow(w->sdl);
      w->minimized = false;
      w->maximized = true;
      User_ReportSize(window, true);
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      ShowSDL(w, true);
      // Only a minimized or maximized window is restored. The move is reported too because moves
      // are held back while minimized.
      if (w->minimized || w->maximized) {
        if (w->sdl) SDL_RestoreWindow(w->sdl);
        w->minimized = w->maximized = false;
        User_ReportSize(window, true);
        User_ReportMove(window);
      }
      break;
    case SW_SHOWNA:
    // Returning here skips the activation after the switch.
    case SW_SHOWNOACTIVATE: ShowSDL(w, true); return wasVisible;
    // SW_SHOW lands here: it shows and activates but leaves a minimized or maximized state as it
    // is.
    default: ShowSDL(w, true); break;
  }
  User_SetActive(window, true);
  return wasVisible;
}

BOOL WINAPI IsIconic(HWND window) {
  UserWindow* w = User_FindWindow(window);
  return w && w->minimized ? TRUE : FALSE;
}

BOOL WINAPI IsZoomed(HWND window) {
  UserWindow* w = User_FindWindow(window);
  return w && w->maximized ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND window) {
  UserWindow* w = User_FindWindow(window);
  return w && w->visible ? TRUE : FALSE;
}

BOOL WINAPI SetForegroundWindow(HWND window) {
  UserWindow* w = User_FindWindow(window);
  if (!w) return FALSE;
  if (w->sdl) SDL_RaiseWindow(w->sdl);
  User_SetActive(window, true);
  return TRUE;
}

HWND WINAPI GetForegroundWindow() { return g_active; }
HWND WINAPI GetActiveWindow() { return g_active; }

HWND WINAPI SetActiveWindow(HWND window) {
  HWND previous = g_active;
  // Unlike SetForegroundWindow this does not raise the SDL window. An unknown handle changes
  // nothing.
  if (User_FindWindow(window)) User_SetActive(window, true);
  return previous;
}

namespace {

// The top-level window a window belongs to: a control's dialog, else itself.
HWND TopLevelOf(HWND window) {
  for (UserWindow* w = User_FindWindow(window); w && w->parent; w = User_FindWindow(window)) window = w->parent;
  return window;
}

}  // namespace

HWND WINAPI SetFocus(HWND window) {
  // Read before the activation below, which may itself move the focus.
  HWND previous = g_focus;
  if (window && !User_FindWindow(window)) return nullptr;
  // The focus lies in the active window: a window of another top-level
  // window activates that one first, and it takes the keyboard of the
  // window system.
  if (HWND top = window ? TopLevelOf(window) : nullptr; top && top != g_active) {
    if (UserWindow* w = User_FindWindow(top); w && w->sdl) {
      SDL_RaiseWindow(w->sdl);
      SDL_SetWindowInputFocus(w->sdl);
    }
    User_SetActive(top, true);
  }
  // If window is the top-level window just activated, User_SetActive has already given it the
  // focus and sent the message.
  if (g_focus == window) return previous;
  g_focus = window;
  if (previous && User_FindWindow(previous)) SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  if (window) SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

HWND WINAPI GetFocus() { return g_focus; }

// Drops the handle without sending messages, so that GetFocus and GetActiveWindow no longer return
// it.
void User_ForgetWindowFocus(HWND window) {
  if (g_active == window) g_active = nullptr;
  if (g_focus == window) g_focus = nullptr;
}

// The rectangle is ignored: one flag stands for the whole client area, so several calls before a
// paint merge into one.
BOOL WINAPI InvalidateRect(HWND window, const RECT*, BOOL) {
  UserWindow* w = User_FindWindow(window);
  if (!w) return FALSE;
  w->needsPaint = true;
  return TRUE;
}

BOOL WINAPI ValidateRect(HWND window, const RECT*) {
  UserWindow* w = User_FindWindow(window);
  if (!w) return FALSE;
  w->needsPaint = false;
  return TRUE;
}

HDC WINAPI BeginPaint(HWND window, PAINTSTRUCT* paint) {
  UserWindow* w = User_FindWindow(window);
  if (!w || !paint) return nullptr;
  *paint = PAINTSTRUCT{};
  // A token device context: the stand-in paints through its renderer, not GDI.
  paint->hdc = reinterpret_cast<HDC>(static_cast<std::uintptr_t>(0x10));
  GetClientRect(window, &paint->rcPaint);
  // Clearing the flag here is what keeps UpdateWindow from sending WM_PAINT again for the same
  // change.
  w->needsPaint = false;
  return paint->hdc;
}

BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT*) { return TRUE; }

BOOL WINAPI UpdateWindow(HWND window) {
  UserWindow* w = User_FindWindow(window);
  if (!w) return FALSE;
  if (w->needsPaint) SendMessageW(window, WM_PAINT, 0, 0);
  return TRUE;
}
