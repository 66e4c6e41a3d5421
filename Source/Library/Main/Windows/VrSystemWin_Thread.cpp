// Threads that start suspended, and the library's critical sections.
#include <cstring>
#include <new>

#include "Source/Library/Main/Windows/VrSystemWin.h"

namespace ViRer {

namespace {

// Wraps Windows threads, waitable timers and critical sections in records that the caller owns.
// Thread_Create passes function and argument through a heap block, which ThreadEntry copies and
// frees before it calls the function. The other calls that take a LibThread check it with
// Thread_IsValid first, so a null pointer or a closed record gives an error or no action.
// LibCriticalSection_Enter also notes where and by whom the section was last entered.
struct ThreadStart {
  LibThread* thread;
  LibThreadFunction function;
  void* argument;
};

DWORD WINAPI ThreadEntry(LPVOID parameter) {
  const ThreadStart start = *static_cast<ThreadStart*>(parameter);
  delete static_cast<ThreadStart*>(parameter);
  start.function(start.thread, start.argument);
  return 0;
}

}  // namespace

int Thread_Create(LibThread* thread, LibThreadFunction function, void* argument) {
  if (thread == nullptr || function == nullptr) return -1;
  *thread = LibThread{nullptr, 0, function, argument};
  ThreadStart* start = new (std::nothrow) ThreadStart{thread, function, argument};
  if (start == nullptr) return -1;
  DWORD id = 0;
  // Suspended, so that handle and id are in the record before the function can look at them. The
  // thread gets the record's address, so the record must stay in place as long as the function
  // uses it.
  HANDLE handle = CreateThread(nullptr, 0, ThreadEntry, start, CREATE_SUSPENDED, &id);
  if (handle == nullptr) {
    delete start;
    return -1;
  }
  thread->handle = handle;
  thread->id = id;
  return 0;
}

int Thread_Resume(LibThread* thread) {
  if (!Thread_IsValid(thread)) return -1;
  const DWORD previous = ResumeThread(thread->handle);
  // Tested first, because DWORD is unsigned and the failure value would pass as greater than 0.
  // Thread_Create leaves a suspend count of 1, so the first resume gives 1 and a second one 0.
  if (previous == static_cast<DWORD>(-1)) return -1;
  return previous > 0 ? 1 : 0;
}

int Thread_IsValid(const LibThread* thread) { return thread != nullptr && thread->handle != nullptr ? 1 : 0; }

void Thread_Close(LibThread* thread) {
  if (!Thread_IsValid(thread)) return;
  CloseHandle(thread->handle);
  *thread = LibThread{};
}

int Thread_WaitEnd(LibThread* thread, DWORD milliSeconds) {
  if (!Thread_IsValid(thread)) return -1;
  return WaitForSingleObject(thread->handle, milliSeconds) == WAIT_OBJECT_0 ? 0 : -1;
}

int Thread_IsRunning(const LibThread* thread) {
  if (!Thread_IsValid(thread)) return 0;
  DWORD code = 0;
  // ThreadEntry returns 0, so a thread that ran to its end is not mistaken for STILL_ACTIVE, which
  // is itself an ordinary exit code value.
  return GetExitCodeThread(thread->handle, &code) && code == STILL_ACTIVE ? 1 : 0;
}

int Thread_SetPriority(LibThread* thread, int priority) {
  if (!Thread_IsValid(thread)) return -1;
  return SetThreadPriority(thread->handle, priority) ? 0 : -1;
}

int Thread_GetPriority(const LibThread* thread) {
  // The same value GetThreadPriority gives on failure, so callers have one error value to test.
  if (!Thread_IsValid(thread)) return THREAD_PRIORITY_ERROR_RETURN;
  return GetThreadPriority(thread->handle);
}

void Thread_Sleep(DWORD milliSeconds) { Sleep(milliSeconds); }

namespace {

// Each thread's high-resolution timer for its short sleeps, made at its
// first one and closed when the thread ends.
struct SleepTimer {
  HANDLE handle = nullptr;
  ~SleepTimer() {
    if (handle) CloseHandle(handle);
  }
  HANDLE Get() {
    if (!handle)
      handle = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    return handle;
  }
};
thread_local SleepTimer t_SleepTimer;

}  // namespace

void Thread_SleepMicroSeconds(LONGLONG microSeconds) {
  if (microSeconds <= 0) return;
  HANDLE timer = t_SleepTimer.Get();
  if (!timer) return;
  LARGE_INTEGER due;
  // A span of 500 becomes -5000, half a millisecond from now; a positive value would mean an
  // absolute time.
  due.QuadPart = -microSeconds * 10;  // relative, in 100-ns units
  if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) WaitForSingleObject(timer, INFINITE);
}

DWORD Thread_GetCurrentId() { return GetCurrentThreadId(); }

int LibCriticalSection_Create(LibCriticalSection* section) {
  if (section == nullptr) return -1;
  InitializeCriticalSection(&section->section);
  section->fileName[0] = 0;
  section->lineNumber = 0;
  section->threadId = 0;
  return 0;
}

int LibCriticalSection_Destroy(LibCriticalSection* section) {
  if (section == nullptr) return -1;
  DeleteCriticalSection(&section->section);
  return 0;
}

int LibCriticalSection_Enter(LibCriticalSection* section, const char* fileName, int lineNumber) {
  if (section == nullptr) return -1;
  EnterCriticalSection(&section->section);
  // The fields are written after the entry, so only the owner changes them. A name of 600
  // characters is cut to 511 and its end mark goes to index 511, the array's last; a null name is
  // stored as empty text.
  std::size_t length = 0;
  if (fileName != nullptr)
    while (length < LIB_CRITICAL_SECTION_FILE_MAX && fileName[length] != 0) ++length;
  if (length > 0) std::memcpy(section->fileName, fileName, length);
  section->fileName[length] = 0;
  section->lineNumber = lineNumber;
  section->threadId = GetCurrentThreadId();
  return 0;
}

int LibCriticalSection_Leave(LibCriticalSection* section) {
  if (section == nullptr) return -1;
  LeaveCriticalSection(&section->section);
  return 0;
}

}  // namespace ViRer
