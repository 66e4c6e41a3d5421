// The media library's main window: its state, creation and destruction, the
// window procedure, the message pump with its per-frame services, waits,
// and the settings of mode, size, position and style.
#pragma once

#include "platform/base/WinTypes.h"
#include "Source/Library/Main/Windows/VrWindow_Hooks.h"

namespace ViRer {

using WindowProcHook = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

inline constexpr int WINDOW_STYLE_PRESET_COUNT = 12;
inline constexpr int WINDOW_TITLE_MAX = 256;
inline constexpr int DEFAULT_SCREEN_WIDTH = 640;
inline constexpr int DEFAULT_SCREEN_HEIGHT = 480;

struct WindowSystemState {
  HWND MainWindow;
  HWND DrawWindow;  // null: the main window
  int ClassRegistered;
  int MainWindowDestroying;  // 1 from WM_DESTROY of the main window
  int QuitRequestFlag;       // 1 once the quit message arrived
  int DisplayModeChanged;    // 1 while the monitor is in a full-screen mode of ours
  int PumpRunning;           // re-entry guard of the pump
  int MainWindowActive;
  int AlwaysRunFlag;
  int WindowModeFlag;      // 1 window mode, 0 full screen
  int ScreenModeChanging;  // 1 during a switch of window mode
  double WindowScaleRateX;
  double WindowScaleRateY;
  RECT WindowRect;  // the main window in desktop coordinates
  RECT ClientRect;  // its client rectangle (origin 0, 0)
  int MinimizedFlag;
  int MaximizedFlag;
  RECT MaximizedClientRect;
  int NotFollowWindowSize;  // 1: the picture keeps its size when the window is resized
  int ClientSizeSetFlag;    // 1: ClientSizeWidth/Height replace the scaled screen size
  int ClientSizeWidth;
  int ClientSizeHeight;
  int ToolbarFlag;
  int ToolbarHeight;
  int TransColorWindowFlag;
  int PerPixelAlphaWindowFlag;
  COLORREF TransColor;
  int IconResourceNumber;
  int ResizeOptionA;  // 1: the user may resize the window
  int ResizeOptionB;  // 1: the picture follows the window's size
  WindowProcHook ProcHook;
  HWND PumpDialog;
  int WindowStyleNumber;
  int PositionPendingFlag;
  int PendingPositionX;
  int PendingPositionY;
  int InternalResize;  // 1 while the window code itself resizes the window
  WCHAR Title[WINDOW_TITLE_MAX];
  BYTE KeyDown[256];  // keys seen down in key messages
};

extern WindowSystemState g_WindowSystemState;

// Start and end (run by the library's start and end steps).
int Window_CreateMainWindow();
void Window_DestroyMainWindow();
// Puts the desktop's display mode back when a full-screen mode of ours is
// in force, and clears the mark.
void RestoreDesktopDisplayMode();

// The main window's procedure.
LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Pump and waits.
int PumpWindowMessages();
int PumpWindowMessagesBody();
int GetQuitRequestFlag();
int WaitWhileWindowInactive();
int WaitMilliSeconds(int milliSeconds);
// The clock, pump and sleeps the waits run on: the library's own, or a
// test's or a measurement's in their place.
struct WindowWaitSteps {
  LONGLONG (*NowMicroSeconds)();
  int (*Pump)();                                // PumpWindowMessages
  void (*SleepMilliSeconds)(DWORD milliSeconds);  // 0 yields
  void (*SleepMicroSeconds)(LONGLONG microSeconds);
};
extern WindowWaitSteps g_WindowWaitSteps;
int WaitAnyKey();

// Settings made before start (and, where said, later).
int SetWindowIconResource(int resourceNumber);
int SetWindowResizeOptions(int a, int b);
int SetWindowProcHook(WindowProcHook hook);
int SetDialogForMessagePump(HWND dialog);
int SetAlwaysRunFlag(int flag);
int GetAlwaysRunFlag();

// Window.
HWND GetLibraryMainWindow();
HWND GetDrawWindowHandle();
int SetMainWindowTitle(const char* utf8Title);
int ChangeWindowMode(int windowMode);
int IsWindowModeActive();
int IsMainWindowActive();
int GetWindowScaleRate(double* x, double* y);
int SetWindowScaleRate(double x, double y);
int GetMainWindowPosition(int* left, int* top);
int SetMainWindowPosition(int x, int y);
int SetWindowStyleNumber(int number);
int ApplyWindowStyle(int resize);
int GetToolbarClientHeight();
// The screen (a BASEIMAGE) as the picture of the layered main window: its
// transparent colour, or with per-pixel alpha its pixels of alpha 0, cut
// out.  The window is layered when one of the two flags is set before it is
// made.  0, or -1 without an image or window, or when the window is not
// layered.
int UpdateTransColorWindow(const void* image);

// The style of preset n (0 to 11) for window mode.
void GetWindowStylePreset(int number, DWORD* style, DWORD* exStyle);
// Sizes and places the window for the current mode, scale and position.
int UpdateMainWindowSize();
// A WM_SIZE of the main window: records the show state and rectangles and,
// when the user resized the window and the picture follows its size, takes
// the new magnification from the client size.
void OnMainWindowSized(WPARAM kind, int clientWidth, int clientHeight);
// Activation of the main window: the graphics and sound steps on a change.
void ProcessWindowActivation(int active);

}  // namespace ViRer
