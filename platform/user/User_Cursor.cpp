// The mouse cursor: display count, shape, clipping and position.
#include "platform/user/User_Internal.h"

namespace {

// Keeps the cursor's display count, handle, clip rectangle and fallback position in file-level
// variables, and passes changes on to SDL. Calls that arrive before SDL's video subsystem is up
// still update this state. Screen coordinates are the common currency: each window's client origin
// converts them to and from SDL's window-relative ones.
int g_showCount = 0;
HCURSOR g_cursor = nullptr;
SDL_Cursor* g_arrow = nullptr;
bool g_clipped = false;
RECT g_clip{0, 0, 0, 0};
POINT g_position{0, 0};  // where SetCursorPos put it when SDL cannot tell

// Cursor and icon handles name the system shape by its resource number.
HICON HandleOfResource(LPCWSTR name) {
  // The added bit lifts the value above the 16-bit resource range, so even number 0 gives a
  // non-null handle; 0x7F00 becomes 0x17F00.
  return reinterpret_cast<HICON>(reinterpret_cast<std::uintptr_t>(name) | 0x10000u);
}

struct ClipApply {
  const RECT* rect;
};

void ApplyClip(UserWindow* w, void* context) {
  const RECT* rect = static_cast<ClipApply*>(context)->rect;
  // Windows without an SDL window of their own have nothing to confine.
  if (!w->sdl) return;
  if (!rect) {
    SDL_SetWindowMouseRect(w->sdl, nullptr);
    return;
  }
  int x, y;
  User_GetClientOrigin(w, &x, &y);
  // SDL wants the rectangle relative to the window: left 100 and right 300 with the client origin
  // at 80 give x 20 and width 200.
  SDL_Rect r{rect->left - x, rect->top - y, rect->right - rect->left, rect->bottom - rect->top};
  SDL_SetWindowMouseRect(w->sdl, &r);
}

}  // namespace

int WINAPI ShowCursor(BOOL show) {
  // Calls nest: after two hides from 0 the count is -2, and two shows are needed to reach 0, where
  // the cursor is visible again.
  g_showCount += show ? 1 : -1;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(g_showCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return g_showCount;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  HCURSOR previous = g_cursor;
  g_cursor = cursor;
  if (cursor && SDL_WasInit(SDL_INIT_VIDEO)) {
    // The arrow stands for every non-null handle; it is created once and kept until
    // User_ResetCursor frees it.
    if (!g_arrow) g_arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (g_arrow) SDL_SetCursor(g_arrow);
  }
  return previous;
}

HCURSOR WINAPI GetCursor() { return g_cursor; }

HCURSOR WINAPI LoadCursorW(HINSTANCE, LPCWSTR name) { return IS_INTRESOURCE(name) ? HandleOfResource(name) : nullptr; }

HICON WINAPI LoadIconW(HINSTANCE, LPCWSTR name) { return IS_INTRESOURCE(name) ? HandleOfResource(name) : nullptr; }

BOOL WINAPI ClipCursor(const RECT* rect) {
  g_clipped = rect != nullptr;
  if (rect) g_clip = *rect;
  ClipApply apply{rect};
  User_ForEachWindow(ApplyClip, &apply);
  return TRUE;
}

BOOL WINAPI GetClipCursor(RECT* rect) {
  if (!rect) return FALSE;
  if (g_clipped)
    *rect = g_clip;
  else
    *rect = RECT{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                 GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                 GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  return TRUE;
}

BOOL WINAPI GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  *point = g_position;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    // With no focused window, or one that has no UserWindow, the stored position remains the
    // answer.
    SDL_Window* focus = SDL_GetMouseFocus();
    HWND window = focus ? User_GetWindowFromSDLId(SDL_GetWindowID(focus)) : nullptr;
    if (UserWindow* w = User_FindWindow(window)) {
      int x, y, ox, oy;
      SDL_GetMouseState(&x, &y);
      User_GetClientOrigin(w, &ox, &oy);
      *point = POINT{ox + x, oy + y};
    }
  }
  return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
  if (g_clipped) {
    // Right and bottom edges are exclusive: with a clip from 0 to 640, x 700 becomes 639.
    x = x < g_clip.left ? g_clip.left : x >= g_clip.right ? g_clip.right - 1 : x;
    y = y < g_clip.top ? g_clip.top : y >= g_clip.bottom ? g_clip.bottom - 1 : y;
  }
  g_position = POINT{x, y};
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_WarpMouseGlobal(x, y);
  return TRUE;
}

namespace {

// Moves the point by the window's client origin times `sign`.
BOOL ShiftByClientOrigin(HWND window, POINT* point, int sign) {
  UserWindow* w = User_FindWindow(window);
  if (!w || !point) return FALSE;
  int x, y;
  User_GetClientOrigin(w, &x, &y);
  point->x += sign * x;
  point->y += sign * y;
  return TRUE;
}

}  // namespace

BOOL WINAPI ScreenToClient(HWND window, POINT* point) { return ShiftByClientOrigin(window, point, -1); }
BOOL WINAPI ClientToScreen(HWND window, POINT* point) { return ShiftByClientOrigin(window, point, 1); }

void User_ResetCursor() {
  if (g_arrow) SDL_FreeCursor(g_arrow);
  g_arrow = nullptr;
  g_cursor = nullptr;
  g_showCount = 0;
  // g_clip may keep its old value, since it is read only while this flag is set.
  g_clipped = false;
  g_position = POINT{0, 0};
}
