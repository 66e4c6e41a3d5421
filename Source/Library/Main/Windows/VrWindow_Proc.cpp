// The main window's procedure and its activation processing.
#include "Source/Library/Main/Windows/VrWindow.h"

#include "platform/user/User.h"

namespace ViRer {

namespace {

// Both ranges are inclusive: key, character and system-key messages, then mouse messages up to the
// vertical wheel. X buttons and the horizontal wheel lie above it and don't match.
bool IsInputMessage(UINT message) {
  return (message >= WM_KEYDOWN && message <= WM_SYSCHAR) || (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL);
}

// Keeps the table that AnyKeyDown reads when no IsAnyKeyDown hook is set. Character and mouse
// messages pass through without changing it.
void NoteKey(UINT message, WPARAM wParam) {
  if (wParam >= 256) return;
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) g_WindowSystemState.KeyDown[wParam] = 1;
  if (message == WM_KEYUP || message == WM_SYSKEYUP) g_WindowSystemState.KeyDown[wParam] = 0;
}

void PauseSounds(int pause) {
  WindowHook_Call(g_WindowServiceHooks.PauseAllSoundHandles, pause);
  WindowHook_Call(g_WindowServiceHooks.PauseAllSoftSoundPlayers, pause);
  WindowHook_Call(pause ? g_WindowServiceHooks.PauseAllMovies : g_WindowServiceHooks.ResumeAllMovies);
}

}  // namespace

// One switch of focus can bring both WM_ACTIVATEAPP and WM_ACTIVATE, so an unchanged state returns
// early. The new state is stored before the hooks run, so a repeated message sent from inside them
// does nothing. In full screen, losing focus leaves the full-screen state before the device
// objects are released.
void ProcessWindowActivation(int active) {
  WindowSystemState& s = g_WindowSystemState;
  active = active ? 1 : 0;
  if (s.MainWindowActive == active) return;
  s.MainWindowActive = active;
  if (active) {
    if (!s.WindowModeFlag) WindowHook_Call(g_WindowServiceHooks.SetD3D11FullscreenState, 1);
    WindowHook_Call(g_WindowServiceHooks.CheckDeviceLost);
    if (!s.AlwaysRunFlag) PauseSounds(0);
  } else {
    if (!s.AlwaysRunFlag) PauseSounds(1);
    if (!s.WindowModeFlag) {
      WindowHook_Call(g_WindowServiceHooks.SetD3D11FullscreenState, 0);
      WindowHook_Call(g_WindowServiceHooks.ReleaseDeviceObjects);
    }
  }
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowSystemState& s = g_WindowSystemState;
  // The hook sees each message first, but its result is dropped, so it can't stop the handling
  // below.
  if (s.ProcHook) s.ProcHook(window, message, wParam, lParam);
  bool isMain = window == s.MainWindow || s.MainWindow == nullptr;
  if (IsInputMessage(message)) {
    NoteKey(message, wParam);
    if (g_WindowServiceHooks.OnInputMessage) g_WindowServiceHooks.OnInputMessage(message, wParam, lParam);
  }
  switch (message) {
    case MM_MCINOTIFY:
      if (g_WindowServiceHooks.OnMidiMciNotify) g_WindowServiceHooks.OnMidiMciNotify(wParam, lParam);
      return 0;
    case WM_ACTIVATEAPP:
      if (isMain) ProcessWindowActivation(wParam != 0);
      break;
    case WM_ACTIVATE:
      // The high word is nonzero for a minimized window: WA_ACTIVE with high word 1 still counts
      // as inactive.
      if (isMain) ProcessWindowActivation(LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0);
      break;
    case WM_SIZE:
      if (isMain) OnMainWindowSized(wParam, LOWORD(static_cast<WPARAM>(lParam)), HIWORD(static_cast<WPARAM>(lParam)));
      break;
    case WM_MOVE:
      // An iconic window reports a parking position off the desktop, so WindowRect keeps the last
      // real one.
      if (isMain && s.MainWindow && !IsIconic(window)) GetWindowRect(window, &s.WindowRect);
      break;
    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE: WindowHook_Call(g_WindowServiceHooks.SetGDIDialogMode, 1); break;
    case WM_EXITMENULOOP:
    case WM_EXITSIZEMOVE: WindowHook_Call(g_WindowServiceHooks.SetGDIDialogMode, 0); break;
    case WM_SYSCOMMAND:
      // The system uses the low four bits itself: 0xF102 masks to 0xF100, SC_KEYMENU.
      switch (wParam & 0xFFF0) {
        case SC_KEYMENU: return 0;  // no menu bar to enter
        case SC_SCREENSAVE:
        case SC_MONITORPOWER:
          if (s.MainWindowActive) return 0;
          break;
        default: break;
      }
      break;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty paint pair validates the update region; without it WM_PAINT would keep coming.
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_DESTROY:
      if (window == s.MainWindow) {
        // Setting the quit flag here makes pumps and waits report the end even before WM_QUIT is
        // fetched.
        s.MainWindowDestroying = 1;
        s.QuitRequestFlag = 1;
        ProcessWindowActivation(0);
        PostQuitMessage(0);
      }
      return 0;
    case WM_NCDESTROY:
      // The handle stays set until this last message, so the WM_DESTROY steps still recognize the
      // main window.
      if (window == s.MainWindow) s.MainWindow = nullptr;
      break;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace ViRer
