// Writing of the library log file through the system's file functions.
#include "Source/Library/Main/Windows/VrLogWin.h"

#include <vector>

#include "platform/kernel/Kernel.h"

namespace ViRer {

namespace {

HANDLE g_LogFile = nullptr;

CRITICAL_SECTION& LogSection() {
  struct Section {
    CRITICAL_SECTION section;
    Section() { InitializeCriticalSection(&section); }
  };
  static Section section;
  return section.section;
}

int WriteBytes(const BYTE* bytes, std::size_t size) {
  DWORD written = 0;
  if (!WriteFile(g_LogFile, bytes, static_cast<DWORD>(size), &written, nullptr) || written != size) return -1;
  return 0;
}

// A log file that is a symbolic link is replaced by a file of its own:
// opening it for writing would empty and fill whatever the link names.
void RemoveLinkInTheWay(const WCHAR* path) {
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
      !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    DeleteFileW(path);
}

}  // namespace

int LogWin_Open(const WCHAR* path) {
  LogWin_Close();
  RemoveLinkInTheWay(path);
  HANDLE file =
      CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return -1;
  g_LogFile = file;
  const BYTE mark[2] = {0xFF, 0xFE};
  return WriteBytes(mark, sizeof(mark));
}

void LogWin_Close() {
  if (g_LogFile == nullptr) return;
  CloseHandle(g_LogFile);
  g_LogFile = nullptr;
}

int LogWin_IsOpen() { return g_LogFile != nullptr ? 1 : 0; }

int LogWin_Write(const char16_t* units, std::size_t count) {
  if (g_LogFile == nullptr) return -1;
  std::vector<BYTE> bytes(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    bytes[i * 2] = static_cast<BYTE>(units[i] & 0xFF);
    bytes[i * 2 + 1] = static_cast<BYTE>(units[i] >> 8);
  }
  return WriteBytes(bytes.data(), bytes.size());
}

void LogWin_Lock() { EnterCriticalSection(&LogSection()); }
void LogWin_Unlock() { LeaveCriticalSection(&LogSection()); }

}  // namespace ViRer
