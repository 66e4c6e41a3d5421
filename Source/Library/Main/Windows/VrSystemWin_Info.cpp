// The system's description in the log, and the logical processor count.
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"

namespace ViRer {

namespace {

// Reads the processor count, Windows version and memory state, logs them and keeps the count in
// g_LibraryState. The count read is at least 1, so 0 or less there means "not read yet":
// GetLogicalProcessorCount then reads it itself, while WriteSystemInfoToLog reads it afresh on
// each call.
int ReadLogicalProcessorCount() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

}  // namespace

int GetLogicalProcessorCount() {
  if (g_LibraryState.logicalProcessorCount <= 0) g_LibraryState.logicalProcessorCount = ReadLogicalProcessorCount();
  return g_LibraryState.logicalProcessorCount;
}

int WriteSystemInfoToLog() {
  g_LibraryState.logicalProcessorCount = ReadLogicalProcessorCount();
  OSVERSIONINFOW version{};
  // Windows tells the structure's variant by this size and the call fails without it; dwLength
  // below does the same for GlobalMemoryStatusEx.
  version.dwOSVersionInfoSize = sizeof(version);
  if (GetVersionExW(&version))
    WriteLogFmtUTF16LE(u"OS : Windows %d.%d ( Build %d )", static_cast<int>(version.dwMajorVersion),
                       static_cast<int>(version.dwMinorVersion), static_cast<int>(version.dwBuildNumber));
  WriteLogFmtUTF16LE(u"Logical processors : %d", g_LibraryState.logicalProcessorCount);
  MEMORYSTATUSEX memory{};
  memory.dwLength = sizeof(memory);
  if (GlobalMemoryStatusEx(&memory))
    WriteLogFmtUTF16LE(u"Physical memory : %d MB ( free %d MB )", static_cast<int>(memory.ullTotalPhys / (1024 * 1024)),
                       static_cast<int>(memory.ullAvailPhys / (1024 * 1024)));
  return 0;
}

}  // namespace ViRer
