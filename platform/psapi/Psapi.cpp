/*
 * Answers the memory query for the calling process from the second number of Linux's statm, which
 * counts resident pages, and leaves the counters untouched on failure.
 */
#include "platform/psapi/Psapi.h"

#include <cstdio>

#include <unistd.h>

#include "platform/kernel/Kernel.h"

BOOL WINAPI GetProcessMemoryInfo(HANDLE process, PROCESS_MEMORY_COUNTERS* counters, DWORD cb) {
  if (counters == nullptr || cb < sizeof(PROCESS_MEMORY_COUNTERS) || process != GetCurrentProcess()) return FALSE;
  std::FILE* file = std::fopen("/proc/self/statm", "r");
  if (file == nullptr) return FALSE;
  unsigned long long size = 0, resident = 0;
  const bool read = std::fscanf(file, "%llu %llu", &size, &resident) == 2;
  std::fclose(file);
  if (!read) return FALSE;
  const long page = sysconf(_SC_PAGESIZE);
  counters->cb = sizeof(PROCESS_MEMORY_COUNTERS);
  // statm counts pages, not bytes: 2560 resident pages of 4096 bytes give 10485760.
  counters->WorkingSetSize = static_cast<SIZE_T>(resident * static_cast<unsigned long long>(page > 0 ? page : 4096));
  return TRUE;
}
