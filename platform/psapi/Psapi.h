// The process status interface: the memory counters of a process, of which
// the working set is filled (from "/proc/self/statm", for the own process).
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"

struct PROCESS_MEMORY_COUNTERS {
  DWORD cb;
  SIZE_T WorkingSetSize;  // bytes of the process resident in memory
};

// Fills the counters of the current process (the pseudo handle of
// GetCurrentProcess); FALSE for another process, a size below the record's,
// or when the counters cannot be read.
BOOL WINAPI GetProcessMemoryInfo(HANDLE process, PROCESS_MEMORY_COUNTERS* counters, DWORD cb);
