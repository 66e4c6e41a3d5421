// Clocks: milliseconds, the performance counter (microseconds), sleeping,
// waitable timers and the calendar time.
#include <sched.h>
#include <time.h>

#include <chrono>
#include <thread>

#include "platform/kernel/Kernel_Internal.h"

namespace {

// Provides clocks, sleeping and waitable timers. The tick counts and the performance counter all
// read the steady clock, so changing the system time does not move them, while the calendar
// functions read the real-time clock. A timer has no thread of its own: SetWaitableTimer stores a
// due time on the steady clock, and KernelTimer compares it with the present whenever it is asked.
constexpr LONGLONG kCounterFrequency = 1000000;

// Counts from the steady clock's own epoch, not from the start of the program, so only differences
// between readings are meaningful.
std::chrono::steady_clock::duration SinceStart() { return std::chrono::steady_clock::now().time_since_epoch(); }

void FillSystemTime(SYSTEMTIME* time, bool local) {
  if (!time) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm parts{};
  if (local)
    localtime_r(&now.tv_sec, &parts);
  else
    gmtime_r(&now.tv_sec, &parts);
  // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  time->wYear = static_cast<WORD>(parts.tm_year + 1900);
  time->wMonth = static_cast<WORD>(parts.tm_mon + 1);
  time->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
  time->wDay = static_cast<WORD>(parts.tm_mday);
  time->wHour = static_cast<WORD>(parts.tm_hour);
  time->wMinute = static_cast<WORD>(parts.tm_min);
  time->wSecond = static_cast<WORD>(parts.tm_sec);
  time->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

// 100-ns intervals between the FILETIME epoch (1601) and the POSIX one.
constexpr long long kFileTimeToPosix = 116444736000000000LL;

// Whether the timer is signaled is worked out from the time, not stored. Consume disarms an
// auto-reset timer, so one due time is used once; a manual-reset timer stays signaled until it is
// set again or canceled.
struct KernelTimer : KernelObject {
  KernelTimer() : KernelObject(KernelObjectKind::Timer) {}
  bool Waitable() const override { return true; }
  bool Signaled() const override { return set && std::chrono::steady_clock::now() >= due; }
  void Consume() override {
    if (!manualReset) set = false;
  }
  // Gives the moment at which a waiter has to look again; an unset timer has none.
  bool WakeTime(std::chrono::steady_clock::time_point* at) const override {
    if (!set) return false;
    *at = due;
    return true;
  }
  bool PreciseWake() const override { return highResolution; }
  bool manualReset = false;
  bool highResolution = false;
  bool set = false;  // under the wait lock, as is the due time
  std::chrono::steady_clock::time_point due;
};

// The steady-clock time of a due time in SetWaitableTimer's form.
std::chrono::steady_clock::time_point DueTimeOf(LONGLONG dueTime) {
  const auto now = std::chrono::steady_clock::now();
  using Ticks = std::chrono::duration<long long, std::ratio<1, 10000000>>;
  // Zero and negative values are relative: -10000 is 1 ms from now, and 0 is due at once.
  if (dueTime <= 0) return now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(Ticks(-dueTime));
  const auto posix = Ticks(dueTime - kFileTimeToPosix);
  // An absolute time becomes its distance from the present system time. For a time already past
  // this is negative, so the timer is signaled at once. Later changes to the system clock do not
  // move the due time.
  const auto fromNow = posix - std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
  return now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(fromNow);
}

}  // namespace

ULONGLONG WINAPI GetTickCount64() {
  return static_cast<ULONGLONG>(std::chrono::duration_cast<std::chrono::milliseconds>(SinceStart()).count());
}

// Keeps the low 32 bits, which wrap to 0 after about 49.7 days. Unsigned subtraction of two
// readings still gives the right interval across one wrap.
DWORD WINAPI GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

DWORD WINAPI timeGetTime() { return static_cast<DWORD>(GetTickCount64()); }

MMRESULT WINAPI timeBeginPeriod(UINT) { return TIMERR_NOERROR; }

MMRESULT WINAPI timeEndPeriod(UINT) { return TIMERR_NOERROR; }

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  // The unit must agree with kCounterFrequency: 2500 counts at 1000000 per second are 2.5 ms.
  count->QuadPart = std::chrono::duration_cast<std::chrono::microseconds>(SinceStart()).count();
  return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = kCounterFrequency;
  return TRUE;
}

void WINAPI Sleep(DWORD milliseconds) {
  // Zero gives up the processor without a timed sleep.
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  while (milliseconds == INFINITE) std::this_thread::sleep_for(std::chrono::hours(24));
  // Reached only with a finite time, since the loop above does not end for INFINITE.
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

HANDLE WINAPI CreateWaitableTimerExW(LPSECURITY_ATTRIBUTES, LPCWSTR, DWORD flags, DWORD) {
  auto timer = std::make_shared<KernelTimer>();
  timer->manualReset = (flags & CREATE_WAITABLE_TIMER_MANUAL_RESET) != 0;
  timer->highResolution = (flags & CREATE_WAITABLE_TIMER_HIGH_RESOLUTION) != 0;
  return Kernel_AddHandle(std::move(timer));
}

BOOL WINAPI SetWaitableTimer(HANDLE handle, const LARGE_INTEGER* dueTime, LONG period, PTIMERAPCROUTINE completion,
                             LPVOID, BOOL) {
  std::shared_ptr<KernelTimer> timer = Kernel_Get<KernelTimer>(handle, KernelObjectKind::Timer);
  if (!timer) return FALSE;
  // Periodic timers and completion routines are refused, so a caller does not wait for a repeat or
  // a call that will not come.
  if (!dueTime || period != 0 || completion) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(Kernel_WaitLock());
  timer->due = DueTimeOf(dueTime->QuadPart);
  timer->set = true;
  // Announced although the timer may not be due yet, since the time at which waiters must wake has
  // changed.
  Kernel_AnnounceChange(*timer);
  return TRUE;
}

BOOL WINAPI CancelWaitableTimer(HANDLE handle) {
  std::shared_ptr<KernelTimer> timer = Kernel_Get<KernelTimer>(handle, KernelObjectKind::Timer);
  if (!timer) return FALSE;
  std::lock_guard<std::mutex> lock(Kernel_WaitLock());
  // Disarming cannot end a wait, so it is not announced. The old due time remains but is ignored
  // while the timer is unset.
  timer->set = false;
  return TRUE;
}

void WINAPI GetLocalTime(SYSTEMTIME* time) { FillSystemTime(time, true); }

void WINAPI GetSystemTime(SYSTEMTIME* time) { FillSystemTime(time, false); }
