// Window classes, window creation and destruction, window data, titles, and
// the start and end of SDL's video side.
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/codepage/CodePage.h"
#include "platform/user/User_Internal.h"

namespace {

// Keeps the tables of window classes and windows and ties each top-level window to an SDL window.
// CreateWindowExW looks up a class, starts SDL if needed, enters the new window in the table and
// only then sends the creation messages; DestroyWindow runs the same road backwards. Child windows
// share the table and handle numbering but have no SDL window of their own. Handles are looked up
// afresh after window procedures have run, because a procedure may destroy any window.
struct UserClass {
  WNDCLASSEXW wc;
  std::u16string name;
  ATOM atom;
};

// Held just for lookups and changes of g_windows, and released before window procedures or
// callbacks run.
std::recursive_mutex g_tableLock;
// Owns the windows. A pointer from User_FindWindow is good only until DestroyWindow removes the
// entry, so it must not be kept across calls that may destroy the window.
std::map<std::uintptr_t, std::unique_ptr<UserWindow>> g_windows;
std::vector<UserClass> g_classes;
std::uintptr_t g_nextWindow = 1;
UserSDLWindowGoneHook g_windowGoneHook = nullptr;
ATOM g_nextAtom = 0xC000;
bool g_sdlStarted = false;

// Folds only the letters a to z: "Edit" matches "EDIT", while accented letters must match exactly.
bool SameClassName(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The name may be an atom packed into the pointer, so that is tested before it is read as text.
// The result points into g_classes and goes stale when a class is added or removed.
UserClass* FindClass(LPCWSTR name) {
  if (!name) return nullptr;
  for (auto& c : g_classes) {
    if (IS_INTRESOURCE(name) ? c.atom == static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name))
                             : SameClassName(c.name, name))
      return &c;
  }
  return nullptr;
}

// SDL's share of a style: a frame (caption or sizing border), resizing, topmost.
void ApplyStyleToSDL(UserWindow* w) {
  if (!w->sdl) return;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so either bit alone also counts as a frame.
  bool framed = (w->style & (WS_CAPTION | WS_THICKFRAME)) != 0;
  SDL_SetWindowBordered(w->sdl, framed ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowResizable(w->sdl, (w->style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowAlwaysOnTop(w->sdl, (w->exStyle & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
}

SDL_Window* MakeSDLWindow(const std::string& title, int x, int y, int w, int h, DWORD style, DWORD exStyle) {
  // Created hidden, so the window procedure handles its creation messages before anything appears;
  // ShowWindow comes later.
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (!(style & (WS_CAPTION | WS_THICKFRAME))) flags |= SDL_WINDOW_BORDERLESS;
  if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  if (exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  // A layered window is shaped where the video driver can shape windows;
  // SDL places a shaped window when its first shape is set.
  if (exStyle & WS_EX_LAYERED) {
    SDL_Window* shaped = SDL_CreateShapedWindow(title.c_str(), static_cast<unsigned>(x), static_cast<unsigned>(y),
                                                static_cast<unsigned>(w), static_cast<unsigned>(h),
                                                flags | SDL_WINDOW_OPENGL);
    if (shaped) return shaped;
  }
  SDL_Window* sdl = SDL_CreateWindow(title.c_str(), x, y, w, h, flags | SDL_WINDOW_OPENGL);
  // Where the driver cannot give a window fit for OpenGL, a plain one still serves for surface
  // drawing.
  if (!sdl) sdl = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
  return sdl;
}

void DestroyAllWindows() {
  // Handles are copied first because destroying a window changes the map and may take other
  // windows with it. A handle that died meanwhile just makes DestroyWindow return FALSE.
  std::vector<HWND> handles;
  {
    std::lock_guard<std::recursive_mutex> lock(g_tableLock);
    for (auto& [key, w] : g_windows) handles.push_back(w->handle);
  }
  for (HWND h : handles) DestroyWindow(h);
}

}  // namespace

// ---------------------------------------------------------------- SDL

bool User_EnsureSDL() {
  if (g_sdlStarted) return true;
  // Must come before SDL_InitSubSystem: it does nothing once SDL's events are up, and its hint has
  // to be set before SDL installs handlers.
  User_TakeTerminationSignals();
  // A window's surface (a dialog's, the software screen's) is the video
  // driver's own framebuffer: SDL's other way, a renderer of its own on the
  // window, would make its GL context current behind the graphics device's.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  g_sdlStarted = true;
  return true;
}

void User_Shutdown() {
  // Windows go first, while the queue and SDL still work, as their procedures receive WM_DESTROY
  // and their SDL windows need the video side. SDL itself ends last.
  DestroyAllWindows();
  g_classes.clear();
  User_ResetQueue();
  User_ResetTimers();
  User_ResetClipboard();
  User_ResetCursor();
  User_ResetKeys();
  if (g_sdlStarted) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    g_sdlStarted = false;
  }
}

// ---------------------------------------------------------------- text

std::string User_ToUtf8(const WCHAR* text, std::size_t length) {
  std::string out;
  // The conversion takes an int length, so anything longer than 0x7FFFFFFF units gives an empty
  // string.
  if (!text || length == 0 || length > 0x7FFFFFFF) return out;
  int n = static_cast<int>(length);
  int bytes = WideCharToMultiByte(CP_UTF8, 0, text, n, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return out;
  out.resize(static_cast<std::size_t>(bytes));
  WideCharToMultiByte(CP_UTF8, 0, text, n, out.data(), bytes, nullptr, nullptr);
  return out;
}

std::string User_ToUtf8(const WCHAR* text) {
  return User_ToUtf8(text, text ? std::char_traits<char16_t>::length(text) : 0);
}

std::u16string User_ToUtf16(const char* text) {
  std::u16string out;
  if (!text) return out;
  // With length -1 the count includes the terminator: "abc" gives 4 units, cut to 3 below. A count
  // of 1 is empty text and 0 a failure, and both return an empty string.
  int units = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (units <= 1) return out;
  out.resize(static_cast<std::size_t>(units));
  MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), units);
  out.pop_back();  // the terminator
  return out;
}

// ---------------------------------------------------------------- table

UserWindow* User_FindWindow(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(g_tableLock);
  auto it = g_windows.find(reinterpret_cast<std::uintptr_t>(window));
  return it == g_windows.end() ? nullptr : it->second.get();
}

void User_ForEachWindow(void (*fn)(UserWindow* w, void* context), void* context) {
  std::vector<HWND> handles;
  {
    std::lock_guard<std::recursive_mutex> lock(g_tableLock);
    for (auto& [key, w] : g_windows) handles.push_back(w->handle);
  }
  // Each handle is looked up again just before its call, since fn may have destroyed windows later
  // in the list.
  for (HWND h : handles)
    if (UserWindow* w = User_FindWindow(h)) fn(w, context);
}

SDL_Window* User_GetSDLWindow(HWND window) {
  UserWindow* w = User_FindWindow(window);
  return w ? w->sdl : nullptr;
}

HWND User_GetWindowFromSDLId(Uint32 windowId) {
  std::lock_guard<std::recursive_mutex> lock(g_tableLock);
  for (auto& [key, w] : g_windows)
    if (w->sdlId == windowId) return w->handle;
  return nullptr;
}

// ---------------------------------------------------------------- classes

ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
  if (FindClass(wc->lpszClassName)) return 0;
  UserClass c{*wc, IS_INTRESOURCE(wc->lpszClassName) ? u"" : std::u16string(wc->lpszClassName), g_nextAtom++};
  // The caller's name need not outlive this call. The text is kept in the class's own string, and
  // GetClassInfoExW hands back the name it was asked with.
  c.wc.lpszClassName = nullptr;
  g_classes.push_back(c);
  return c.atom;
}

BOOL WINAPI UnregisterClassW(LPCWSTR className, HINSTANCE) {
  UserClass* c = FindClass(className);
  if (!c) return FALSE;
  // Existing windows carry on, as they hold their own copies of the procedure and class name.
  g_classes.erase(g_classes.begin() + (c - g_classes.data()));
  return TRUE;
}

BOOL WINAPI GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* wc) {
  UserClass* c = FindClass(className);
  if (!c || !wc) return FALSE;
  *wc = c->wc;
  wc->lpszClassName = className;
  return TRUE;
}

// ---------------------------------------------------------------- windows

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  UserClass* c = FindClass(className);
  if (!c || !User_EnsureSDL()) return nullptr;

  // Adjusting an empty rectangle yields the frame's margins, left and top being negative. With 8
  // on each side, a width of 300 leaves a client area of 300 - 16 = 284, and x = 100 puts the
  // client area at 108, which is the position SDL expects.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, style, menu != nullptr, exStyle);
  // CW_USEDEFAULT in width decides for the height too, as it does in x for y.
  int clientW = width == CW_USEDEFAULT ? 640 : width - (frame.right - frame.left);
  int clientH = width == CW_USEDEFAULT ? 480 : height - (frame.bottom - frame.top);
  if (clientW < 1) clientW = 1;
  if (clientH < 1) clientH = 1;
  int sx = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x - frame.left;
  int sy = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y - frame.top;

  auto w = std::make_unique<UserWindow>();
  w->title = windowName ? windowName : u"";
  w->sdl = MakeSDLWindow(User_ToUtf8(w->title.c_str()), sx, sy, clientW, clientH, style, exStyle);
  if (!w->sdl) return nullptr;
  w->sdlId = SDL_GetWindowID(w->sdl);
  w->proc = c->wc.lpfnWndProc;
  w->instance = instance;
  // Visible, minimized and maximized live in flags of their own; GetWindowLongPtrW adds these bits
  // back when the style is read.
  w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  w->exStyle = exStyle;
  w->className = c->name;
  HWND handle;
  {
    std::lock_guard<std::recursive_mutex> lock(g_tableLock);
    // The shift leaves the low four bits clear: handles run 0x10, 0x20 and so on, never null and
    // never the desktop's 0x8.
    handle = reinterpret_cast<HWND>(g_nextWindow++ << 4);
    w->handle = handle;
    g_windows[reinterpret_cast<std::uintptr_t>(handle)] = std::move(w);
  }

  // Lives on the stack, so a procedure may use the pointer only while handling the two creation
  // messages.
  CREATESTRUCTW cs{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                   windowName, className, exStyle};
  LPARAM csParam = reinterpret_cast<LPARAM>(&cs);
  // A procedure refuses the window by answering WM_NCCREATE with 0 or WM_CREATE with -1. It is
  // then destroyed in the usual way, with the destroy messages sent.
  if (!SendMessageW(handle, WM_NCCREATE, 0, csParam) || SendMessageW(handle, WM_CREATE, 0, csParam) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  // The procedure may have destroyed its own window while being created; the same is checked again
  // after ShowWindow.
  if (!IsWindow(handle)) return nullptr;
  User_ReportSize(handle);
  User_ReportMove(handle);
  if (style & WS_VISIBLE)
    ShowWindow(handle, (style & WS_MAXIMIZE) ? SW_MAXIMIZE : (style & WS_MINIMIZE) ? SW_MINIMIZE : SW_SHOW);
  return IsWindow(handle) ? handle : nullptr;
}

// Sends no creation messages and makes no SDL window. The parent must already exist, and
// WS_VISIBLE becomes the visible flag.
HWND User_CreateChildWindow(HWND parent, WNDPROC proc, LONG_PTR id, DWORD style) {
  if (!User_FindWindow(parent) || !proc) return nullptr;
  auto w = std::make_unique<UserWindow>();
  w->proc = proc;
  w->id = id;
  w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  w->visible = (style & WS_VISIBLE) != 0;
  w->parent = parent;
  std::lock_guard<std::recursive_mutex> lock(g_tableLock);
  HWND handle = reinterpret_cast<HWND>(g_nextWindow++ << 4);
  w->handle = handle;
  g_windows[reinterpret_cast<std::uintptr_t>(handle)] = std::move(w);
  return handle;
}

BOOL WINAPI DestroyWindow(HWND window) {
  UserWindow* w = User_FindWindow(window);
  if (!w) return FALSE;
  if (w->parent) User_ControlDestroyed(window);
  if (GetActiveWindow() == window) User_SetActive(window, false);
  // The window is still in the table here, so its procedure can use the handle. Timers and waiting
  // messages are cleared afterwards, which also catches those the procedure added.
  SendMessageW(window, WM_DESTROY, 0, 0);
  SendMessageW(window, WM_NCDESTROY, 0, 0);
  User_KillWindowTimers(window);
  User_RemoveWindowMessages(window);
  std::unique_ptr<UserWindow> gone;
  {
    std::lock_guard<std::recursive_mutex> lock(g_tableLock);
    auto it = g_windows.find(reinterpret_cast<std::uintptr_t>(window));
    if (it == g_windows.end()) return TRUE;  // a procedure destroyed it meanwhile
    // Taking ownership keeps the object alive after its entry is gone, so the rest of the teardown
    // runs without the lock while lookups already fail.
    gone = std::move(it->second);
    g_windows.erase(it);
  }
  User_ForgetWindowFocus(window);
  if (gone->sdl) {
    // The hook runs while the SDL window still exists, so its user can let go of what hangs on it.
    if (g_windowGoneHook) g_windowGoneHook(gone->sdl);
    SDL_DestroyWindow(gone->sdl);
  }
  return TRUE;
}

void User_SetSDLWindowGoneHook(UserSDLWindowGoneHook hook) { g_windowGoneHook = hook; }

BOOL WINAPI IsWindow(HWND window) { return window == GetDesktopWindow() || User_FindWindow(window) != nullptr; }

HWND WINAPI GetDesktopWindow() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x8)); }

LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(window, message, wParam, lParam) : 0;
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND window, int index) {
  UserWindow* w = User_FindWindow(window);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_ID: return w->id;
    case GWLP_USERDATA: return w->userData;
    case GWL_STYLE:
      return static_cast<LONG_PTR>(w->style | (w->visible ? WS_VISIBLE : 0) | (w->minimized ? WS_MINIMIZE : 0) |
                                   (w->maximized ? WS_MAXIMIZE : 0));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    default: return 0;
  }
}

// Returns the earlier value, or 0 for an unknown window or index; 0 can also be a genuine old
// value. Style changes reach SDL at once, but the visible, minimized and maximized bits are
// dropped, so a window is not shown or hidden this way.
LONG_PTR WINAPI SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  UserWindow* w = User_FindWindow(window);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtrW(window, index);
  switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_ID: w->id = value; break;
    case GWLP_USERDATA: w->userData = value; break;
    case GWL_STYLE:
      w->style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
      ApplyStyleToSDL(w);
      break;
    case GWL_EXSTYLE:
      w->exStyle = static_cast<DWORD>(value);
      ApplyStyleToSDL(w);
      break;
    default: return 0;
  }
  return old;
}

LONG WINAPI GetWindowLongW(HWND window, int index) { return static_cast<LONG>(GetWindowLongPtrW(window, index)); }

LONG WINAPI SetWindowLongW(HWND window, int index, LONG value) {
  // Styles are bit sets, so they widen without a sign: WS_POPUP stays 0x80000000. Other values
  // keep their sign, so an id of -1 remains -1.
  LONG_PTR v = (index == GWL_STYLE || index == GWL_EXSTYLE) ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                                                            : static_cast<LONG_PTR>(value);
  return static_cast<LONG>(SetWindowLongPtrW(window, index, v));
}

BOOL WINAPI SetWindowTextW(HWND window, LPCWSTR text) {
  UserWindow* w = User_FindWindow(window);
  if (!w) return FALSE;
  w->title = text ? text : u"";
  if (w->sdl) SDL_SetWindowTitle(w->sdl, User_ToUtf8(w->title.c_str()).c_str());
  return TRUE;
}

int WINAPI GetWindowTextW(HWND window, LPWSTR buffer, int size) {
  UserWindow* w = User_FindWindow(window);
  if (!buffer || size <= 0) return 0;
  // Emptied before the window is checked, so the caller has a valid string even for an unknown
  // window.
  buffer[0] = 0;
  if (!w) return 0;
  int n = static_cast<int>(w->title.size());
  // Leaves room for the terminator: "Hello" with size 4 gives "Hel" and returns 3.
  if (n > size - 1) n = size - 1;
  w->title.copy(buffer, static_cast<std::size_t>(n));
  buffer[n] = 0;
  return n;
}

// Counts UTF-16 units without the terminator, so a buffer for GetWindowTextW needs one more.
int WINAPI GetWindowTextLengthW(HWND window) {
  UserWindow* w = User_FindWindow(window);
  return w ? static_cast<int>(w->title.size()) : 0;
}
