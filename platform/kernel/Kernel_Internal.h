// Private parts of the kernel stand-in shared by its files: kernel objects
// behind handles, the wait lock, text and path helpers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/Kernel.h"
#include "platform/kernel/KernelUtf8.h"

enum class KernelObjectKind { Thread, Event, File, Find, Timer };

// A kernel object; a handle is its address.  Waitable objects answer
// Signaled and Consume under the wait lock.
struct KernelObject {
  explicit KernelObject(KernelObjectKind k) : kind(k) {}
  virtual ~KernelObject() = default;
  virtual bool Waitable() const { return false; }
  virtual bool Signaled() const { return false; }
  virtual void Consume() {}
  // A time at which the object becomes signaled by itself (a timer's due
  // time); false when nothing but another thread can signal it.
  virtual bool WakeTime(std::chrono::steady_clock::time_point*) const { return false; }
  // Whether a wait on it should wake within microseconds of its wake time
  // (a high-resolution timer).
  virtual bool PreciseWake() const { return false; }
  const KernelObjectKind kind;
  // The conditions of the waits on this object now, under the wait lock.
  std::vector<std::condition_variable*> waiters;
};

// Registers a new object and gives its handle.
HANDLE Kernel_AddHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle of the given kind, or null with
// ERROR_INVALID_HANDLE.  Pseudo handles are not objects.
std::shared_ptr<KernelObject> Kernel_FindHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> Kernel_Get(HANDLE handle, KernelObjectKind kind) {
  std::shared_ptr<KernelObject> object = Kernel_FindHandle(handle);
  if (!object || object->kind != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return std::static_pointer_cast<T>(object);
}
// Removes a handle of the given kind; false with ERROR_INVALID_HANDLE when
// it is not one.
bool Kernel_RemoveHandle(HANDLE handle, KernelObjectKind kind);

// Every change of a waitable state happens under this lock and is announced
// to the waits on that object alone.
std::mutex& Kernel_WaitLock();
void Kernel_AnnounceChange(const KernelObject& object);

// The calling thread's id (threads the stand-in did not start get one on
// first use).
DWORD Kernel_ThreadId();

// A caller's path in POSIX form: '\\' becomes '/', a drive prefix "X:" is
// dropped (so "C:\\a" names "/a").
std::string Kernel_PosixPath(std::string_view path);
// The POSIX path of a caller's path, each component that does not exist as
// written matched case-insensitively against its folder's entries; the
// unmatched rest is kept as written.
std::string Kernel_ResolvePath(std::string_view path);
// ASCII case-insensitive comparison.
bool Kernel_SameNameNoCase(std::string_view a, std::string_view b);
// '*' and '?' pattern match, ASCII case-insensitive; '?' is one character.
bool Kernel_MatchPattern(std::string_view pattern, std::string_view name);

// The Windows error of an errno value.
DWORD Kernel_ErrorOfErrno(int error);
// Sets the last error from errno and gives false.
BOOL Kernel_FailErrno();

// A FILETIME of POSIX seconds and nanoseconds.
FILETIME Kernel_FileTime(long long seconds, long nanoseconds);

// Copies text with its terminator into a caller's buffer of size
// characters: the length without the terminator, or the size needed (with
// the terminator) when it does not fit, writing nothing then.
template <class Char>
DWORD Kernel_CopyOut(std::basic_string_view<Char> text, Char* buffer, DWORD size) {
  if (text.size() + 1 > size || !buffer) return static_cast<DWORD>(text.size() + 1);
  text.copy(buffer, text.size());
  buffer[text.size()] = Char(0);
  return static_cast<DWORD>(text.size());
}

// What a folder entry or a path's target is.
struct KernelFileInfo {
  DWORD attributes;
  ULONGLONG size;
  FILETIME creation;
  FILETIME lastAccess;
  FILETIME lastWrite;
};
// The information of a POSIX path (its target when it is a link); false
// with ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND when it is missing.
bool Kernel_StatPath(const std::string& posixPath, KernelFileInfo* info);
