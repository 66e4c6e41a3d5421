// The message pump with its per-frame services, and the waits built on it.
#include "VrWindow.h"

#include "platform/user/User.h"
#include "VrASyncLoad.h"
#include "VrSystemWin.h"

namespace ViRer {

namespace {

constexpr LONGLONG kFinePollMicroSeconds = 4000;

int AnyKeyDown() {
  if (g_WindowServiceHooks.IsAnyKeyDown) return g_WindowServiceHooks.IsAnyKeyDown();
  for (BYTE down : g_WindowSystemState.KeyDown)
    if (down) return 1;
  return 0;
}

// Pumps with 1 ms sleeps while the key state equals `down`; -1 when the pump ends.
int PumpWhileKeyState(int down) {
  while (AnyKeyDown() == down) {
    if (PumpWindowMessages() != 0) return -1;
    Thread_Sleep(1);
  }
  return 0;
}

}  // namespace

int PumpWindowMessagesBody() {
  WindowSystemState& s = g_WindowSystemState;
  if (s.PumpRunning) return s.QuitRequestFlag ? -1 : 0;
  s.PumpRunning = 1;
  WindowHook_Call(g_WindowServiceHooks.TrimSystemMemoryPools);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      s.QuitRequestFlag = 1;
      break;
    }
    if (s.PumpDialog && IsWindow(s.PumpDialog) && IsDialogMessageW(s.PumpDialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  ASyncLoad_ServeMainThreadRequests();
  WindowHook_Call(g_WindowServiceHooks.SoundFrameServices);
  s.PumpRunning = 0;
  return s.QuitRequestFlag ? -1 : 0;
}

int PumpWindowMessages() {
  LibraryLock_Enter();
  int result = PumpWindowMessagesBody();
  LibraryLock_Leave();
  return result;
}

int GetQuitRequestFlag() { return g_WindowSystemState.QuitRequestFlag; }

int WaitWhileWindowInactive() {
  const WindowSystemState& s = g_WindowSystemState;
  while (s.MainWindow && !s.MainWindowActive && !s.AlwaysRunFlag && !s.QuitRequestFlag) {
    if (PumpWindowMessages() != 0) break;
    Thread_Sleep(1);
  }
  return 0;
}

int WaitMilliSeconds(int milliSeconds) {
  LONGLONG end = GetTimeMicroSeconds() + static_cast<LONGLONG>(milliSeconds) * 1000;
  while (GetTimeMicroSeconds() < end - kFinePollMicroSeconds) {
    if (PumpWindowMessages() != 0) return -1;
    Thread_Sleep(1);
  }
  while (GetTimeMicroSeconds() < end) {
  }
  return 0;
}

int WaitAnyKey() {
  if (PumpWhileKeyState(1) != 0) return -1;
  return PumpWhileKeyState(0);
}

}  // namespace ViRer
