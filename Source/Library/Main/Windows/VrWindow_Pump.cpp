// The message pump with its per-frame services, and the waits built on it.
#include "Source/Library/Main/Windows/VrWindow.h"

#include <algorithm>

#include "platform/user/User.h"
#include "Source/Library/Main/VrASyncLoad.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"

namespace ViRer {

namespace {

// The tail of a wait: the pump with 1 ms sleeps runs until this long before
// the deadline, one sleep then ends this long before it, and the rest is
// polled on the fine clock, yielding between reads.  A sleep here wakes
// about 0.1 ms late (rarely 0.3 ms) however long it sleeps, which the
// polled half millisecond absorbs; every pump step is a wake of the thread
// (about 10 µs of its time on a virtual machine), so the steps end early.
constexpr LONGLONG kPumpStepsEndMicroSeconds = 4000;
constexpr LONGLONG kTailSleepEndMicroSeconds = 500;

// What the tail's sleeps leave to the poll beyond the latest lateness seen:
// the short sleeps of a thread with a high-resolution timer wake within a
// few microseconds (rarely 15), so the poll is a few yields, and a wait
// that ends late by a sleep's jitter ends a few microseconds late.
constexpr LONGLONG kPollMarginMicroSeconds = 5;

LONGLONG LibraryNowMicroSeconds() { return GetTimeMicroSeconds(); }

// Sleeps in short steps while the end is further away than the latest
// lateness of a sleep (`lateUs`) and the margin, so that the poll is left a
// few tens of microseconds where the sleeps wake on time.
void SleepTowardsTheEnd(const WindowWaitSteps& steps, LONGLONG end, LONGLONG lateUs) {
  for (LONGLONG now = steps.NowMicroSeconds(); end - now > lateUs + kPollMarginMicroSeconds;
       now = steps.NowMicroSeconds()) {
    const LONGLONG wake = end - lateUs - kPollMarginMicroSeconds;
    steps.SleepMicroSeconds(wake - now);
    lateUs = std::max(lateUs, steps.NowMicroSeconds() - wake);
  }
}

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

// A pass inside a window procedure (the pump already runs) takes only the
// quit message, so that a wait there still ends when the window is closed
// or the program is told to end.
void TakeQuitMessage(WindowSystemState& s) {
  MSG msg;
  if (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) s.QuitRequestFlag = 1;
}

}  // namespace

int PumpWindowMessagesBody() {
  WindowSystemState& s = g_WindowSystemState;
  if (s.PumpRunning) {
    TakeQuitMessage(s);
    return s.QuitRequestFlag ? -1 : 0;
  }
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

WindowWaitSteps g_WindowWaitSteps = {LibraryNowMicroSeconds, PumpWindowMessages, Thread_Sleep,
                                     Thread_SleepMicroSeconds};

int WaitMilliSeconds(int milliSeconds) {
  const WindowWaitSteps& steps = g_WindowWaitSteps;
  const LONGLONG end = steps.NowMicroSeconds() + static_cast<LONGLONG>(milliSeconds) * 1000;
  while (steps.NowMicroSeconds() < end - kPumpStepsEndMicroSeconds) {
    if (steps.Pump() != 0) return -1;
    steps.SleepMilliSeconds(1);
  }
  const LONGLONG tailWake = end - kTailSleepEndMicroSeconds;
  const LONGLONG tailSleep = tailWake - steps.NowMicroSeconds();
  steps.SleepMicroSeconds(tailSleep);
  if (tailSleep > 0) SleepTowardsTheEnd(steps, end, std::max<LONGLONG>(0, steps.NowMicroSeconds() - tailWake));
  while (steps.NowMicroSeconds() < end) steps.SleepMilliSeconds(0);
  return 0;
}

int WaitAnyKey() {
  if (PumpWhileKeyState(1) != 0) return -1;
  return PumpWhileKeyState(0);
}

}  // namespace ViRer
