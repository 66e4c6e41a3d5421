// The main window's state, settings, creation and destruction, and the
// window-size and style processing.
#include "Source/Library/Main/Windows/VrWindow.h"

#include "platform/gdi/GDI.h"
#include "platform/user/User.h"
#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrLog.h"

namespace ViRer {

namespace {

constexpr const WCHAR* kMainWindowClass = u"ViRerMainWindow";

struct StylePreset {
  DWORD style;
  DWORD exStyle;
};

constexpr DWORD kFixed = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr StylePreset kStylePresets[WINDOW_STYLE_PRESET_COUNT] = {
    {kFixed | WS_MINIMIZEBOX, 0},                   // 0 caption, system menu, minimise box
    {WS_POPUP | WS_BORDER, 0},                      // 1 thin border only
    {WS_POPUP, 0},                                  // 2 no frame at all
    {kFixed | WS_MINIMIZEBOX, WS_EX_CLIENTEDGE},    // 3 as 0 with a sunken client edge
    {kFixed, 0},                                    // 4 caption and system menu
    {kFixed, WS_EX_TOOLWINDOW},                     // 5 tool window
    {WS_OVERLAPPED | WS_CAPTION, 0},                // 6 caption only
    {WS_OVERLAPPEDWINDOW, 0},                       // 7 sizable, minimise and maximise boxes
    {kFixed | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0},  // 8 fixed size with both boxes
    {kFixed | WS_THICKFRAME, 0},                    // 9 sizable without boxes
    {WS_POPUP | WS_THICKFRAME, 0},                  // 10 sizing frame, no caption
    {WS_POPUP, WS_EX_TOPMOST},                      // 11 no frame, topmost
};

WindowSystemState InitialState() {
  WindowSystemState s{};
  s.WindowModeFlag = 1;
  s.WindowScaleRateX = 1.0;
  s.WindowScaleRateY = 1.0;
  s.ResizeOptionB = 1;
  return s;
}

// The style of the current mode.
void CurrentStyle(DWORD* style, DWORD* exStyle) {
  const WindowSystemState& s = g_WindowSystemState;
  if (!s.WindowModeFlag) {
    *style = WS_POPUP;
    *exStyle = 0;
  } else {
    GetWindowStylePreset(s.WindowStyleNumber, style, exStyle);
    if (s.ResizeOptionA && (*style & WS_CAPTION) == WS_CAPTION) *style |= WS_THICKFRAME | WS_MAXIMIZEBOX;
  }
  // The screen of a window with a transparent colour or per-pixel alpha is
  // shown through the layered window in either mode.
  if (s.TransColorWindowFlag || s.PerPixelAlphaWindowFlag) *exStyle |= WS_EX_LAYERED;
}

// A memory context holding a top-down 32-bit ARGB section with the screen's
// pixels; false when the section cannot be made or the pixels not converted.
struct LayeredPicture {
  HDC dc = nullptr;
  HBITMAP section = nullptr;
  ~LayeredPicture() {
    if (dc) DeleteDC(dc);
    if (section) DeleteObject(section);
  }
};

bool MakeLayeredPicture(const BASEIMAGE& screen, LayeredPicture* picture) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = screen.width;
  info.bmiHeader.biHeight = -screen.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  picture->dc = CreateCompatibleDC(nullptr);
  picture->section = CreateDIBSection(picture->dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!picture->dc || !picture->section || !bits) return false;
  SelectObject(picture->dc, picture->section);
  COLOR_FORMAT argb;
  MakeARGB8ColorFormat(&argb);
  const RECT whole{0, 0, screen.width, screen.height};
  return ConvertImagePixels(static_cast<BYTE*>(bits), screen.width * 4, &argb, screen.pixels, screen.pitch,
                            &screen.format, nullptr, 0, nullptr, 0, 0, &whole, 0, 0, 0, 0, 0) == 0;
}

void ScreenSize(int* width, int* height) {
  *width = DEFAULT_SCREEN_WIDTH;
  *height = DEFAULT_SCREEN_HEIGHT;
  if (g_WindowServiceHooks.GetGraphicsScreenSize) g_WindowServiceHooks.GetGraphicsScreenSize(width, height);
}

// A full-screen window covers the display the screen is shown on, which
// the present scales the screen into.
RECT FullScreenWindowRect() {
  RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (g_WindowServiceHooks.GetFullScreenWindowRect) g_WindowServiceHooks.GetFullScreenWindowRect(&r);
  return r;
}

// Where the window's top-left corner goes: a pending position, else in
// full screen the display's corner, else `current`.
POINT WantedWindowCorner(POINT current) {
  WindowSystemState& s = g_WindowSystemState;
  if (s.PositionPendingFlag) {
    s.PositionPendingFlag = 0;
    return POINT{s.PendingPositionX, s.PendingPositionY};
  }
  if (s.WindowModeFlag) return current;
  const RECT display = FullScreenWindowRect();
  return POINT{display.left, display.top};
}

// The client size the current mode, scale and settings ask for.
void WantedClientSize(int* width, int* height) {
  const WindowSystemState& s = g_WindowSystemState;
  ScreenSize(width, height);
  if (!s.WindowModeFlag) {
    const RECT display = FullScreenWindowRect();
    *width = int(display.right - display.left);
    *height = int(display.bottom - display.top);
  } else {
    if (s.ClientSizeSetFlag) {
      *width = s.ClientSizeWidth;
      *height = s.ClientSizeHeight;
    } else {
      *width = static_cast<int>(*width * s.WindowScaleRateX);
      *height = static_cast<int>(*height * s.WindowScaleRateY);
    }
  }
  if (*width < 1) *width = 1;
  if (*height < 1) *height = 1;
  if (s.ToolbarFlag) *height += s.ToolbarHeight;
}

void RefreshWindowRects() {
  WindowSystemState& s = g_WindowSystemState;
  if (!s.MainWindow) return;
  GetWindowRect(s.MainWindow, &s.WindowRect);
  s.MinimizedFlag = IsIconic(s.MainWindow) ? 1 : 0;
  s.MaximizedFlag = IsZoomed(s.MainWindow) ? 1 : 0;
  if (!s.MinimizedFlag) GetClientRect(s.MainWindow, &s.ClientRect);
  if (s.MaximizedFlag) s.MaximizedClientRect = s.ClientRect;
}

int RegisterMainWindowClass() {
  WindowSystemState& s = g_WindowSystemState;
  if (s.ClassRegistered) return 0;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WindowProcedure;
  wc.hIcon = LoadIconW(
      nullptr, s.IconResourceNumber > 0 ? MAKEINTRESOURCEW(static_cast<WORD>(s.IconResourceNumber)) : IDI_APPLICATION);
  wc.hIconSm = wc.hIcon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kMainWindowClass;
  if (!RegisterClassExW(&wc)) return -1;
  s.ClassRegistered = 1;
  return 0;
}

}  // namespace

WindowSystemState g_WindowSystemState = InitialState();
WindowServiceHooks g_WindowServiceHooks{};

void GetWindowStylePreset(int number, DWORD* style, DWORD* exStyle) {
  if (number < 0 || number >= WINDOW_STYLE_PRESET_COUNT) number = 0;
  *style = kStylePresets[number].style;
  *exStyle = kStylePresets[number].exStyle;
}

// ---------------------------------------------------------------- start and end

int Window_CreateMainWindow() {
  WindowSystemState& s = g_WindowSystemState;
  if (s.MainWindow) return 0;
  if (RegisterMainWindowClass() != 0) {
    WriteLogUTF16LE(u"ウインドウクラスの登録に失敗しました\n");
    return -1;
  }
  s.QuitRequestFlag = 0;
  s.MainWindowDestroying = 0;
  s.MainWindowActive = 0;
  DWORD style, exStyle;
  CurrentStyle(&style, &exStyle);
  int cw, ch;
  WantedClientSize(&cw, &ch);
  RECT r{0, 0, cw, ch};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  int w = r.right - r.left, h = r.bottom - r.top;
  const POINT corner =
      WantedWindowCorner(POINT{(GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2});
  const int x = int(corner.x), y = int(corner.y);
  s.InternalResize = 1;
  s.MainWindow =
      CreateWindowExW(exStyle, kMainWindowClass, s.Title, style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
  if (!s.MainWindow) {
    s.InternalResize = 0;
    WriteLogUTF16LE(u"メインウインドウの作成に失敗しました\n");
    return -1;
  }
  ShowWindow(s.MainWindow, SW_SHOW);
  UpdateWindow(s.MainWindow);
  s.InternalResize = 0;
  RefreshWindowRects();
  return 0;
}

void RestoreDesktopDisplayMode() {
  WindowSystemState& s = g_WindowSystemState;
  if (!s.DisplayModeChanged) return;
  s.DisplayModeChanged = 0;
  ChangeDisplaySettingsA(nullptr, 0);
}

void Window_DestroyMainWindow() {
  WindowSystemState& s = g_WindowSystemState;
  RestoreDesktopDisplayMode();
  if (s.MainWindow) {
    s.MainWindowDestroying = 1;
    DestroyWindow(s.MainWindow);
    s.MainWindow = nullptr;
  }
  s.QuitRequestFlag = 1;
  s.MainWindowActive = 0;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  if (s.ClassRegistered) {
    UnregisterClassW(kMainWindowClass, nullptr);
    s.ClassRegistered = 0;
  }
}

// ---------------------------------------------------------------- settings

int SetWindowIconResource(int resourceNumber) {
  g_WindowSystemState.IconResourceNumber = resourceNumber;
  return 0;
}

int SetWindowResizeOptions(int a, int b) {
  WindowSystemState& s = g_WindowSystemState;
  if (s.ResizeOptionA == a && s.ResizeOptionB == b) return 0;
  s.ResizeOptionA = a;
  s.ResizeOptionB = b;
  s.NotFollowWindowSize = b ? 0 : 1;
  if (s.MainWindow) ApplyWindowStyle(1);
  return 0;
}

int SetWindowProcHook(WindowProcHook hook) {
  g_WindowSystemState.ProcHook = hook;
  return 0;
}

int SetDialogForMessagePump(HWND dialog) {
  g_WindowSystemState.PumpDialog = dialog;
  return 0;
}

int SetAlwaysRunFlag(int flag) {
  g_WindowSystemState.AlwaysRunFlag = flag ? 1 : 0;
  return 0;
}

int GetAlwaysRunFlag() { return g_WindowSystemState.AlwaysRunFlag; }

// ---------------------------------------------------------------- window

HWND GetLibraryMainWindow() { return g_WindowSystemState.MainWindow; }

HWND GetDrawWindowHandle() {
  return g_WindowSystemState.DrawWindow ? g_WindowSystemState.DrawWindow : g_WindowSystemState.MainWindow;
}

int SetMainWindowTitle(const char* utf8Title) {
  WindowSystemState& s = g_WindowSystemState;
  if (!utf8Title) return -1;
  if (ConvertCharCodeString(utf8Title, -1, VR_CHARCODE_UTF8, s.Title, sizeof(s.Title), VR_CHARCODE_UTF16LE) < 0)
    return -1;
  s.Title[WINDOW_TITLE_MAX - 1] = 0;
  if (s.MainWindow) SetWindowTextW(s.MainWindow, s.Title);
  return 0;
}

int ChangeWindowMode(int windowMode) {
  WindowSystemState& s = g_WindowSystemState;
  windowMode = windowMode ? 1 : 0;
  if (s.WindowModeFlag == windowMode) return 0;
  s.WindowModeFlag = windowMode;
  if (!s.MainWindow) return 0;
  s.ScreenModeChanging = 1;
  ApplyWindowStyle(1);
  WindowHook_Call(g_WindowServiceHooks.RebuildScreen);
  s.ScreenModeChanging = 0;
  return 0;
}

int IsWindowModeActive() { return g_WindowSystemState.WindowModeFlag; }
int IsMainWindowActive() { return g_WindowSystemState.MainWindowActive; }

int GetWindowScaleRate(double* x, double* y) {
  const WindowSystemState& s = g_WindowSystemState;
  if (x) *x = s.WindowModeFlag ? s.WindowScaleRateX : 1.0;
  if (y) *y = s.WindowModeFlag ? s.WindowScaleRateY : 1.0;
  return 0;
}

int SetWindowScaleRate(double x, double y) {
  WindowSystemState& s = g_WindowSystemState;
  if (x <= 0.0) x = 1.0;
  if (y <= 0.0) y = x;
  if (x == s.WindowScaleRateX && y == s.WindowScaleRateY) return 0;
  s.WindowScaleRateX = x;
  s.WindowScaleRateY = y;
  if (s.MainWindow && s.WindowModeFlag) UpdateMainWindowSize();
  return 0;
}

int GetMainWindowPosition(int* left, int* top) {
  WindowSystemState& s = g_WindowSystemState;
  RefreshWindowRects();
  if (left) *left = s.WindowRect.left;
  if (top) *top = s.WindowRect.top;
  return 0;
}

int SetMainWindowPosition(int x, int y) {
  WindowSystemState& s = g_WindowSystemState;
  s.PendingPositionX = x;
  s.PendingPositionY = y;
  s.PositionPendingFlag = 1;
  if (s.MainWindow) UpdateMainWindowSize();
  return 0;
}

int SetWindowStyleNumber(int number) {
  WindowSystemState& s = g_WindowSystemState;
  if (number < 0 || number >= WINDOW_STYLE_PRESET_COUNT) return -1;
  s.WindowStyleNumber = number;
  if (s.MainWindow && s.WindowModeFlag) ApplyWindowStyle(1);
  return 0;
}

int ApplyWindowStyle(int resize) {
  WindowSystemState& s = g_WindowSystemState;
  if (!s.MainWindow) return -1;
  DWORD style, exStyle;
  CurrentStyle(&style, &exStyle);
  if (IsWindowVisible(s.MainWindow)) style |= WS_VISIBLE;
  SetWindowLongPtrW(s.MainWindow, GWL_STYLE, static_cast<LONG_PTR>(style));
  SetWindowLongPtrW(s.MainWindow, GWL_EXSTYLE, static_cast<LONG_PTR>(exStyle));
  SetWindowPos(s.MainWindow, (exStyle & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if (resize) return UpdateMainWindowSize();
  RefreshWindowRects();
  return 0;
}

int UpdateMainWindowSize() {
  WindowSystemState& s = g_WindowSystemState;
  if (!s.MainWindow) return -1;
  RefreshWindowRects();
  const POINT corner = WantedWindowCorner(POINT{s.WindowRect.left, s.WindowRect.top});
  const int x = int(corner.x), y = int(corner.y);
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  int cw, ch;
  WantedClientSize(&cw, &ch);
  RECT r{0, 0, cw, ch};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(s.MainWindow, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(s.MainWindow, GWL_EXSTYLE)));
  if (s.MaximizedFlag || s.MinimizedFlag) flags |= SWP_NOSIZE;  // a maximised window keeps its size
  s.InternalResize = 1;
  SetWindowPos(s.MainWindow, nullptr, x, y, r.right - r.left, r.bottom - r.top, flags);
  s.InternalResize = 0;
  RefreshWindowRects();
  return 0;
}

void OnMainWindowSized(WPARAM kind, int clientWidth, int clientHeight) {
  WindowSystemState& s = g_WindowSystemState;
  s.MinimizedFlag = kind == SIZE_MINIMIZED ? 1 : 0;
  s.MaximizedFlag = kind == SIZE_MAXIMIZED ? 1 : 0;
  if (s.MinimizedFlag) return;
  s.ClientRect = RECT{0, 0, clientWidth, clientHeight};
  if (s.MaximizedFlag) s.MaximizedClientRect = s.ClientRect;
  // The window changed: the graphics back end repaints what lies around
  // the picture for its next presents.
  WindowHook_Call(g_WindowServiceHooks.NoteWindowChange);
  if (s.InternalResize || kind != SIZE_RESTORED || !s.WindowModeFlag || s.NotFollowWindowSize || s.ClientSizeSetFlag)
    return;
  int cw, ch, sw, sh;
  WantedClientSize(&cw, &ch);
  if (cw == clientWidth && ch == clientHeight) return;
  ScreenSize(&sw, &sh);
  int pictureHeight = clientHeight - (s.ToolbarFlag ? s.ToolbarHeight : 0);
  if (sw <= 0 || sh <= 0 || clientWidth <= 0 || pictureHeight <= 0) return;
  s.WindowScaleRateX = static_cast<double>(clientWidth) / sw;
  s.WindowScaleRateY = static_cast<double>(pictureHeight) / sh;
}

int GetToolbarClientHeight() {
  const WindowSystemState& s = g_WindowSystemState;
  return s.ToolbarFlag ? s.ToolbarHeight : 0;
}

int UpdateTransColorWindow(const void* image) {
  const WindowSystemState& s = g_WindowSystemState;
  const auto* screen = static_cast<const BASEIMAGE*>(image);
  if (!screen || !s.MainWindow || !screen->pixels || screen->width <= 0 || screen->height <= 0) return -1;
  LayeredPicture picture;
  if (!MakeLayeredPicture(*screen, &picture)) return -1;
  SIZE size{screen->width, screen->height};
  POINT origin{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const DWORD flags = s.TransColorWindowFlag ? ULW_COLORKEY : ULW_ALPHA;
  return UpdateLayeredWindow(s.MainWindow, nullptr, nullptr, &size, picture.dc, &origin, s.TransColor, &blend, flags)
             ? 0
             : -1;
}

}  // namespace ViRer
