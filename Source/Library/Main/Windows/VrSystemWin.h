// The media library's system core: start and end of the library, the
// settings made before start, the library-wide lock, time, threads and the
// library's critical sections.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/kernel/Kernel.h"

namespace ViRer {

// ---------------------------------------------------------------- state

struct LibraryState {
  int started;                // 1 between a successful start and the end
  int starting;               // 1 while LibraryInitBody runs
  int ending;                 // 1 while LibraryTerminate runs
  DWORD mainThreadId;         // the thread that started the library
  int logEnabledSetting;      // SetLibraryLogEnabled, read at start
  int directInputSetting;     // EnableDirectInput
  int logicalProcessorCount;  // recorded by WriteSystemInfoToLog
};
extern LibraryState g_LibraryState;

// ---------------------------------------------------------------- start and end

// Starts the library with every setting made before it, under the
// library-wide lock; 0, or -1 when a start step failed (what had started is
// ended again).  Does nothing and gives 0 when already started.
int LibraryInit();
// The start steps in their fixed order (no lock); 0 or -1.
int LibraryInitBody();
// Ends every started module in the fixed end order (no lock); 0.
int LibraryTerminate();
// Ends the library under its lock and frees the lock; 0.
int LibraryEnd();
// 1 between a successful start and the end.
int IsLibraryStarted();

// ---------------------------------------------------------------- settings before start

// 1 turns the library log file on at the next start.  0, or -1 once started.
int SetLibraryLogEnabled(int flag);
// 1 lets the input module use DirectInput.  0, or -1 once started.
int EnableDirectInput(int flag);
int GetDirectInputSetting();

// ---------------------------------------------------------------- the library-wide lock

// Re-entrant for the owning thread; other threads (up to 4096 at once) wait
// in the order they came, each on an event of its own.
void LibraryLock_Enter();
// 0, or -1 when the calling thread does not own the lock.
int LibraryLock_Leave();
// The current owner's thread id, 0 when free.
DWORD LibraryLock_GetOwner();
// The number of threads waiting for the lock.
int LibraryLock_GetWaiterCount();
// Frees the lock's events (the lock must be free); it is made again on use.
void LibraryLock_Release();

inline constexpr int LIBRARY_LOCK_MAX_WAITERS = 4096;

// ---------------------------------------------------------------- time

// The multimedia timer's milliseconds masked to 31 bits; -1 when the timer
// function is missing from the system-function table.
int GetTimeMilliSeconds();
// Microseconds from the performance counter (tick count x 1000 without one).
LONGLONG GetTimeMicroSeconds(int unused = 0);
// The raw performance-counter value (the tick count without a counter).
LONGLONG GetSysPerformanceCounterValue();
// Counter units per second (1000 without a counter).
LONGLONG GetSysPerformanceFrequency();
LONGLONG MilliSecondsToPerfCount(LONGLONG milliSeconds);
int PerfCountToNanoSeconds(LONGLONG count);
LONGLONG PerfCountToMicroSeconds(LONGLONG count);

// ---------------------------------------------------------------- threads

struct LibThread;
using LibThreadFunction = void (*)(LibThread* thread, void* argument);

struct LibThread {
  HANDLE handle;  // null when the record holds no thread
  DWORD id;
  LibThreadFunction function;
  void* argument;
};

// Starts a thread that waits, suspended, until Thread_Resume; it then runs
// function(thread, argument) and ends.  0, or -1 when it cannot be created.
int Thread_Create(LibThread* thread, LibThreadFunction function, void* argument);
// 1 when the thread had been suspended, 0 when it was running, -1 when the
// record holds no thread.
int Thread_Resume(LibThread* thread);
// 1 while the record holds a thread.
int Thread_IsValid(const LibThread* thread);
// Closes the thread handle and clears the record (the thread itself runs on).
void Thread_Close(LibThread* thread);
// Waits until the thread has ended (or the time passed); 0 when it ended,
// -1 otherwise.
int Thread_WaitEnd(LibThread* thread, DWORD milliSeconds);
// 1 while the thread still runs.
int Thread_IsRunning(const LibThread* thread);
// THREAD_PRIORITY_* value; 0 or -1.
int Thread_SetPriority(LibThread* thread, int priority);
int Thread_GetPriority(const LibThread* thread);
// Sleeps the calling thread; 0 yields.
void Thread_Sleep(DWORD milliSeconds);
// Sleeps the calling thread for a span in microseconds on a high-resolution
// timer; nothing for a span of 0 or less.
void Thread_SleepMicroSeconds(LONGLONG microSeconds);
DWORD Thread_GetCurrentId();

// ---------------------------------------------------------------- critical sections

inline constexpr int LIB_CRITICAL_SECTION_FILE_MAX = 511;

// A system critical section with the place and thread of its last entry.
struct LibCriticalSection {
  CRITICAL_SECTION section;
  char fileName[LIB_CRITICAL_SECTION_FILE_MAX + 1];
  int lineNumber;
  DWORD threadId;
};

int LibCriticalSection_Create(LibCriticalSection* section);
int LibCriticalSection_Destroy(LibCriticalSection* section);
// Re-entrant for the owner; records file (at most 511 characters), line and
// the entering thread.
int LibCriticalSection_Enter(LibCriticalSection* section, const char* fileName, int lineNumber);
int LibCriticalSection_Leave(LibCriticalSection* section);

// ---------------------------------------------------------------- system information

// Logs the system's description and records the number of logical
// processors in g_LibraryState; 0.
int WriteSystemInfoToLog();
// The recorded count (read from the system when not recorded yet).
int GetLogicalProcessorCount();

}  // namespace ViRer
