// Time: the multimedia timer's milliseconds and the performance counter.
#include <climits>

#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"

namespace ViRer {

namespace {

// value x multiplier / divisor without overflowing the intermediate product
// for any counter value of a running system.
LONGLONG ScaleCount(LONGLONG value, LONGLONG multiplier, LONGLONG divisor) {
  return (value / divisor) * multiplier + (value % divisor) * multiplier / divisor;
}

}  // namespace

int GetTimeMilliSeconds() {
  EnsureSystemFunctionTable();
  if (g_WinAPI.timeGetTimeFunc == nullptr) return -1;
  return static_cast<int>(g_WinAPI.timeGetTimeFunc() & 0x7FFFFFFFu);
}

LONGLONG GetSysPerformanceFrequency() {
  LARGE_INTEGER frequency;
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return 1000;
  return frequency.QuadPart;
}

LONGLONG GetSysPerformanceCounterValue() {
  LARGE_INTEGER count;
  if (GetSysPerformanceFrequency() == 1000 || !QueryPerformanceCounter(&count))
    return static_cast<LONGLONG>(GetTickCount64());
  return count.QuadPart;
}

LONGLONG GetTimeMicroSeconds(int) {
  LARGE_INTEGER frequency, count;
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0 || !QueryPerformanceCounter(&count))
    return static_cast<LONGLONG>(GetTimeMilliSeconds()) * 1000;
  return ScaleCount(count.QuadPart, 1000000, frequency.QuadPart);
}

LONGLONG MilliSecondsToPerfCount(LONGLONG milliSeconds) {
  return ScaleCount(milliSeconds, GetSysPerformanceFrequency(), 1000);
}

LONGLONG PerfCountToMicroSeconds(LONGLONG count) { return ScaleCount(count, 1000000, GetSysPerformanceFrequency()); }

// A span beyond the int range is held at the range's end.
int PerfCountToNanoSeconds(LONGLONG count) {
  const LONGLONG frequency = GetSysPerformanceFrequency();
  const LONGLONG limit = ScaleCount(INT_MAX, frequency, 1000000000);
  if (count > limit) return INT_MAX;
  if (count < -limit) return -INT_MAX;
  return static_cast<int>(ScaleCount(count, 1000000000, frequency));
}

}  // namespace ViRer
