// Threads over POSIX threads: created suspended or running, suspend counts,
// priorities kept as given, exit codes.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <climits>

#include "platform/kernel/Kernel_Internal.h"

namespace {

// Runs each created thread as a detached POSIX thread with a KernelThread record behind its
// handle. CreateThread fills in the record, adds the handle and starts ThreadMain, which takes the
// record as its own, waits out any suspension, runs the routine and stores the exit code.
// FinishGuard then marks the thread finished and announces it. Suspend counts, exit codes and the
// finished flag are guarded by the one wait lock.
std::atomic<DWORD> g_nextThreadId{0x100};

// The handle and the running thread share ownership of the record, so it outlives whichever goes
// first.
struct KernelThread : KernelObject {
  KernelThread() : KernelObject(KernelObjectKind::Thread) {}
  bool Waitable() const override { return true; }
  bool Signaled() const override { return finished; }
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID parameter = nullptr;
  DWORD id = 0;
  // Atomic because it is read and written without the wait lock. The value is only recorded and
  // not passed to the scheduler.
  std::atomic<int> priority{THREAD_PRIORITY_NORMAL};
  // Under the wait lock:
  DWORD suspendCount = 0;
  bool finished = false;
  DWORD exitCode = STILL_ACTIVE;
  // Where a suspended thread waits for its count to reach 0.
  std::condition_variable resumed;
};

// The calling thread's record: the one CreateThread made, or one made on
// first use for a thread started elsewhere.
thread_local std::shared_ptr<KernelThread> t_self;

const std::shared_ptr<KernelThread>& Self() {
  if (!t_self) {
    t_self = std::make_shared<KernelThread>();
    // Both ways of making a record draw on the same counter, so their ids do not clash.
    t_self->id = g_nextThreadId++;
  }
  return t_self;
}

// Waits, under the wait lock, until the thread's suspend count is 0.
void WaitWhileSuspended(KernelThread& thread, std::unique_lock<std::mutex>& lock) {
  // The wait releases the lock while it sleeps, which lets ResumeThread lower the count. The
  // condition is tested again after a spurious wake-up.
  thread.resumed.wait(lock, [&] { return thread.suspendCount == 0; });
}

// Marks the thread finished when its routine returns or it exits early.
struct FinishGuard {
  KernelThread& thread;
  ~FinishGuard() {
    std::lock_guard<std::mutex> lock(Kernel_WaitLock());
    thread.finished = true;
    Kernel_AnnounceChange(thread);
  }
};

void* ThreadMain(void* argument) {
  std::shared_ptr<KernelThread>* held = static_cast<std::shared_ptr<KernelThread>*>(argument);
  // The record moves into thread-local storage, which lasts until after the stack is gone, so the
  // reference below stays valid for FinishGuard.
  t_self = std::move(*held);
  delete held;
  KernelThread& thread = *t_self;
  {
    // This scope gives the lock back before the routine runs; otherwise the routine would block on
    // its first use of the wait lock.
    std::unique_lock<std::mutex> lock(Kernel_WaitLock());
    WaitWhileSuspended(thread, lock);
  }
  FinishGuard guard{thread};
  const DWORD code = thread.start(thread.parameter);
  // Declared after the guard, this lock is released before the guard's destructor takes the same
  // mutex; the reverse order would deadlock. The exit code is therefore also stored before the
  // thread counts as finished.
  std::lock_guard<std::mutex> lock(Kernel_WaitLock());
  thread.exitCode = code;
  return nullptr;
}

// The thread record of a handle, the pseudo handle included.
std::shared_ptr<KernelThread> ThreadOf(HANDLE handle) {
  // The pseudo handle is a fixed value and means whichever thread is calling, so it is handled
  // before the look-up.
  if (handle == GetCurrentThread()) return Self();
  return Kernel_Get<KernelThread>(handle, KernelObjectKind::Thread);
}

bool StartPosixThread(std::shared_ptr<KernelThread> thread, SIZE_T stackSize) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // Nothing joins these threads; their end is seen through the finished flag instead.
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  if (stackSize > 0) {
    // A size below the system's minimum would be refused, so it is raised to it. Size 0 keeps the
    // default.
    const SIZE_T least = static_cast<SIZE_T>(PTHREAD_STACK_MIN);
    pthread_attr_setstacksize(&attributes, stackSize < least ? least : stackSize);
  }
  // Carries a share of the record through the void pointer. ThreadMain deletes it once the thread
  // runs; if creation fails, it is deleted here.
  auto* held = new std::shared_ptr<KernelThread>(std::move(thread));
  pthread_t posixThread;
  const int result = pthread_create(&posixThread, &attributes, &ThreadMain, held);
  pthread_attr_destroy(&attributes);
  if (result != 0) {
    delete held;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  return true;
}

}  // namespace

DWORD Kernel_ThreadId() { return Self()->id; }

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                           DWORD flags, LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto thread = std::make_shared<KernelThread>();
  thread->start = start;
  thread->parameter = parameter;
  thread->id = g_nextThreadId++;
  // Set before the thread starts, so a suspended thread cannot slip past the wait in ThreadMain.
  thread->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
  HANDLE handle = Kernel_AddHandle(thread);
  if (!StartPosixThread(thread, stackSize)) {
    Kernel_RemoveHandle(handle, KernelObjectKind::Thread);
    // Set again after the handle is removed, so the caller sees the reason for the failure.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (threadId) *threadId = thread->id;
  return handle;
}

DWORD WINAPI ResumeThread(HANDLE handle) {
  std::shared_ptr<KernelThread> thread = ThreadOf(handle);
  if (!thread) return static_cast<DWORD>(-1);
  std::lock_guard<std::mutex> lock(Kernel_WaitLock());
  const DWORD previous = thread->suspendCount;
  // A count of 2 returns 2 and the thread stays suspended; a count of 1 returns 1 and wakes it; a
  // count of 0 is left alone.
  if (previous > 0 && --thread->suspendCount == 0) thread->resumed.notify_all();
  return previous;
}

DWORD WINAPI SuspendThread(HANDLE handle) {
  std::shared_ptr<KernelThread> thread = ThreadOf(handle);
  if (!thread) return static_cast<DWORD>(-1);
  // Suspension is a wait that the thread enters itself, so one thread cannot suspend another.
  if (thread != Self()) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return static_cast<DWORD>(-1);
  }
  std::unique_lock<std::mutex> lock(Kernel_WaitLock());
  // Raising the count and starting to wait happen under one lock, so no resume can be lost in
  // between. The call returns only after other threads have brought the count back to 0.
  const DWORD previous = thread->suspendCount++;
  WaitWhileSuspended(*thread, lock);
  return previous;
}

BOOL WINAPI SetThreadPriority(HANDLE handle, int priority) {
  std::shared_ptr<KernelThread> thread = ThreadOf(handle);
  if (!thread) return FALSE;
  const bool known = priority == THREAD_PRIORITY_IDLE || priority == THREAD_PRIORITY_TIME_CRITICAL ||
                     (priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST);
  if (!known) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  thread->priority = priority;
  return TRUE;
}

int WINAPI GetThreadPriority(HANDLE handle) {
  std::shared_ptr<KernelThread> thread = ThreadOf(handle);
  return thread ? thread->priority.load() : THREAD_PRIORITY_ERROR_RETURN;
}

DWORD WINAPI GetCurrentThreadId() { return Kernel_ThreadId(); }

HANDLE WINAPI GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2)); }

DWORD WINAPI GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

HANDLE WINAPI GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)); }

void WINAPI ExitThread(DWORD exitCode) {
  {
    // The scope must end before pthread_exit, because FinishGuard takes the same lock while the
    // stack unwinds.
    std::lock_guard<std::mutex> lock(Kernel_WaitLock());
    Self()->exitCode = exitCode;
  }
  // Unwinds the thread's stack; a thread of the stand-in is marked finished
  // on the way out.
  pthread_exit(nullptr);
}

BOOL WINAPI GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  std::shared_ptr<KernelThread> thread = ThreadOf(handle);
  if (!thread) return FALSE;
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A stored exit code is not shown until the finished flag is set, so both are read under the
  // lock.
  std::lock_guard<std::mutex> lock(Kernel_WaitLock());
  *exitCode = thread->finished ? thread->exitCode : STILL_ACTIVE;
  return TRUE;
}

DWORD WINAPI GetThreadId(HANDLE handle) {
  std::shared_ptr<KernelThread> thread = ThreadOf(handle);
  // The id is set before the handle exists and does not change, so no lock is needed.
  return thread ? thread->id : 0;
}
