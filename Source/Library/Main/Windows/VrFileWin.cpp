/*
 * Wraps plain system files for the layer above: positioned reads, write-only files, temporary
 * files, deletion and the current folder. A read goes straight to the system or, when the file was
 * opened with a thread, through the single request slot in WinReadFile: the caller fills the slot,
 * signals RequestEvent and sleeps until DoneEvent. With one slot and one file position per file,
 * reads of the same file must not overlap. Closing ends the thread before any handle it uses is
 * closed.
 */
#include "Source/Library/Main/Windows/VrFileWin.h"

#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "platform/kernel/Kernel.h"

namespace ViRer {

// A read request handed to the file-access thread.
struct WinReadRequest {
  LONGLONG Offset;
  void* Buffer;
  size_t Length;
  size_t Done;
};

struct WinReadFile {
  HANDLE File;
  LONGLONG Size;
  LONGLONG FilePosition;  // where the system's file pointer stands
  // The file-access thread (unused when Thread.handle is null).
  LibThread Thread;
  // Both events reset themselves when a wait succeeds, so each signal releases one wait: one
  // request, one answer.
  HANDLE RequestEvent;
  HANDLE DoneEvent;
  WinReadRequest Request;
  // Set by the reading caller, cleared by the thread; stays 0 for a file without a thread.
  volatile LONG Busy;
  volatile LONG Quit;
};

namespace {

// Seeks only when the offset differs from FilePosition, so consecutive reads need no seek. Returns
// fewer bytes than asked at the end of the file or on an error, and the two look alike to the
// caller.
size_t ReadDirect(WinReadFile* file, LONGLONG offset, void* buffer, size_t length) {
  if (offset != file->FilePosition) {
    LARGE_INTEGER to;
    to.QuadPart = offset;
    if (!SetFilePointerEx(file->File, to, nullptr, FILE_BEGIN)) return 0;
    file->FilePosition = offset;
  }
  size_t done = 0;
  while (done < length) {
    // ReadFile counts in a DWORD, so long reads go in pieces of at most 1 GiB: 2.5 GiB becomes 1,
    // 1 and 0.5.
    const size_t chunk = length - done > 0x40000000u ? 0x40000000u : length - done;
    DWORD read = 0;
    if (!ReadFile(file->File, static_cast<BYTE*>(buffer) + done, static_cast<DWORD>(chunk), &read, nullptr) ||
        read == 0) {
      break;
    }
    done += read;
  }
  file->FilePosition += static_cast<LONGLONG>(done);
  return done;
}

void AccessThreadMain(LibThread*, void* argument) {
  WinReadFile* file = static_cast<WinReadFile*>(argument);
  for (;;) {
    WaitForSingleObject(file->RequestEvent, INFINITE);
    // Quit is tested before the request is touched, because StopAccessThread wakes the thread
    // through the same event.
    if (file->Quit) break;
    WinReadRequest& r = file->Request;
    r.Done = ReadDirect(file, r.Offset, r.Buffer, r.Length);
    // Busy falls before DoneEvent is set, so it is already 0 when the waiting reader continues.
    InterlockedExchange(&file->Busy, 0);
    SetEvent(file->DoneEvent);
  }
}

// On false, events already made stay in the record; WinReadFile_Close releases them.
bool StartAccessThread(WinReadFile* file) {
  file->RequestEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  file->DoneEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (file->RequestEvent == nullptr || file->DoneEvent == nullptr) return false;
  if (Thread_Create(&file->Thread, AccessThreadMain, file) != 0) return false;
  Thread_Resume(&file->Thread);
  return true;
}

void StopAccessThread(WinReadFile* file) {
  if (Thread_IsValid(&file->Thread)) {
    // Quit must be set before the signal, or the thread would wake, take the old request for a new
    // one and wait again.
    InterlockedExchange(&file->Quit, 1);
    SetEvent(file->RequestEvent);
    Thread_WaitEnd(&file->Thread, INFINITE);
    Thread_Close(&file->Thread);
  }
  if (file->RequestEvent != nullptr) CloseHandle(file->RequestEvent);
  if (file->DoneEvent != nullptr) CloseHandle(file->DoneEvent);
}

// A narrow path as UTF-16 in a buffer of FILE_PATH_MAX units; false when it
// does not convert.
bool WidePath(const char* path, WCHAR* wide) { return FilePathToWide(path, wide, FILE_PATH_MAX) >= 0; }

}  // namespace

WinReadFile* WinReadFile_Open(const WCHAR* path, int useAccessThread) {
  if (path == nullptr) return nullptr;
  HANDLE handle =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size;
  // Folders are refused. A failed attribute query returns all bits set, so it ends here too.
  if ((GetFileAttributesW(path) & FILE_ATTRIBUTE_DIRECTORY) || !GetFileSizeEx(handle, &size)) {
    CloseHandle(handle);
    return nullptr;
  }
  // The zeroed record matters: FilePosition 0 matches a freshly opened handle, and null event
  // handles let Close work after a thread start that got only part of the way.
  WinReadFile* file = static_cast<WinReadFile*>(AllocTrackedMemoryZero(sizeof(WinReadFile), "VrFileWin", __LINE__));
  if (file == nullptr) {
    CloseHandle(handle);
    return nullptr;
  }
  file->File = handle;
  file->Size = size.QuadPart;
  if (useAccessThread && !StartAccessThread(file)) {
    WinReadFile_Close(file);
    return nullptr;
  }
  return file;
}

LONGLONG WinReadFile_GetSize(const WinReadFile* file) { return file != nullptr ? file->Size : -1; }

// Blocks until the data is there, with or without the thread, so buffer need only live for the
// call.
size_t WinReadFile_ReadAt(WinReadFile* file, LONGLONG offset, void* buffer, size_t length) {
  if (file == nullptr || offset < 0 || length == 0) return 0;
  if (!Thread_IsValid(&file->Thread)) return ReadDirect(file, offset, buffer, length);
  file->Request = WinReadRequest{offset, buffer, length, 0};
  InterlockedExchange(&file->Busy, 1);
  SetEvent(file->RequestEvent);
  WaitForSingleObject(file->DoneEvent, INFINITE);
  return file->Request.Done;
}

// As WinReadFile_ReadAt blocks its caller, a 1 can be seen only from another thread.
int WinReadFile_IsBusy(const WinReadFile* file) { return file != nullptr && file->Busy ? 1 : 0; }

void WinReadFile_Close(WinReadFile* file) {
  if (file == nullptr) return;
  StopAccessThread(file);
  CloseHandle(file->File);
  FreeTrackedMemory(file);
}

int WinFile_Exists(const WCHAR* path) {
  const DWORD attributes = path != nullptr ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 2 : 1;
}

HANDLE WriteOnlyFileOpen(const WCHAR* path) {
  if (path == nullptr) return nullptr;
  DeleteFileW(path);
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

HANDLE WriteOnlyFileOpen(const char* path) {
  WCHAR wide[FILE_PATH_MAX];
  return WidePath(path, wide) ? WriteOnlyFileOpen(wide) : nullptr;
}

int WriteOnlyFileWrite(HANDLE file, const void* data, DWORD size, DWORD* written) {
  DWORD done = 0;
  const BOOL ok = file != nullptr && WriteFile(file, data, size, &done, nullptr);
  if (written != nullptr) *written = done;
  return ok ? 0 : -1;
}

int WriteOnlyFileClose(HANDLE file) {
  if (file == nullptr) return -1;
  return CloseHandle(file) ? 0 : -1;
}

HANDLE CreateTempFile(WCHAR* pathBuffer, size_t bufferBytes, const WCHAR* extension) {
  if (pathBuffer == nullptr || bufferBytes < sizeof(WCHAR)) return nullptr;
  WCHAR folder[FILE_PATH_MAX];
  if (GetTempPathW(FILE_PATH_MAX, folder) == 0) return nullptr;
  const size_t units = bufferBytes / sizeof(WCHAR);
  // "tmp" and a number that names no existing file yet, then the extension.
  for (DWORD attempt = 0; attempt < 100000; ++attempt) {
    WCHAR name[FILE_PATH_MAX];
    size_t n = 0;
    for (const WCHAR* p = folder; *p != 0 && n + 1 < FILE_PATH_MAX; ++p) name[n++] = *p;
    if (n > 0 && name[n - 1] != u'/' && name[n - 1] != u'\\') name[n++] = u'/';
    // Stays below 0xFFFFF and so fits the five hexadecimal digits written below: 0x1A2B3 gives
    // "tmp1A2B3".
    const DWORD number = (GetTickCount() * 7919u + GetCurrentProcessId() * 131u + attempt) % 0xFFFFFu;
    const char16_t digits[] = u"0123456789ABCDEF";
    for (const WCHAR* p = u"tmp"; *p != 0; ++p) name[n++] = *p;
    for (int shift = 16; shift >= 0; shift -= 4) name[n++] = digits[(number >> shift) & 15];
    if (extension != nullptr && extension[0] != 0) {
      if (extension[0] != u'.') name[n++] = u'.';
      for (const WCHAR* p = extension; *p != 0 && n + 1 < FILE_PATH_MAX; ++p) name[n++] = *p;
    }
    name[n] = 0;
    // Tested before the file is created, so a buffer that is too small leaves no stray file
    // behind.
    if (n + 1 > units) return nullptr;
    // CREATE_NEW fails on an existing name, which makes test and creation one step; only that
    // failure leads to another number.
    HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS) continue;
      return nullptr;
    }
    MemCopy(pathBuffer, name, (n + 1) * sizeof(WCHAR));
    return file;
  }
  return nullptr;
}

int DeleteFileByName(const WCHAR* path) {
  if (path == nullptr) return -1;
  // A folder is left alone and also gives 0.
  if (WinFile_Exists(path) != 1) return 0;
  return DeleteFileW(path) ? 0 : -1;
}

int DeleteFileByName(const char* path) {
  WCHAR wide[FILE_PATH_MAX];
  return WidePath(path, wide) ? DeleteFileByName(wide) : -1;
}

int WinFile_ChDir(const WCHAR* path) { return path != nullptr && SetCurrentDirectoryW(path) ? 0 : -1; }

int WinFile_GetDir(WCHAR* buffer, size_t bufferUnits) {
  if (buffer == nullptr || bufferUnits == 0) return -1;
  const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(bufferUnits), buffer);
  // When the buffer is too small the system returns the size it needs, hence a count of
  // bufferUnits or more is a failure.
  return (n == 0 || n >= bufferUnits) ? -1 : 0;
}

}  // namespace ViRer
