// The library-wide lock: re-entrant for its owner; other threads queue in
// the order they came and each waits on an event of its own, which the
// leaving owner sets after handing the lock to the first in the queue.
#include "Source/Library/Main/Windows/VrSystemWin.h"

namespace ViRer {

namespace {

struct LockWaiter {
  DWORD threadId;
  HANDLE event;
};

struct LibraryLockData {
  CRITICAL_SECTION guard;
  DWORD owner = 0;
  int depth = 0;
  LockWaiter queue[LIBRARY_LOCK_MAX_WAITERS];
  int head = 0;
  int count = 0;
  LibraryLockData() { InitializeCriticalSection(&guard); }
};

LibraryLockData& LockData() {
  static LibraryLockData data;
  return data;
}

// The calling thread's own wait event, made on its first wait.
struct ThreadWaitEvent {
  HANDLE event = nullptr;
  ~ThreadWaitEvent() {
    if (event != nullptr) CloseHandle(event);
  }
  HANDLE Get() {
    if (event == nullptr) event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return event;
  }
};
thread_local ThreadWaitEvent t_WaitEvent;

// Under the guard: takes the lock when free or owned, else queues the
// caller.  1 when the caller owns the lock, 0 when queued, -1 when it can
// only try again later (the queue is full, or the caller has no event).
int TryTakeOrQueue(LibraryLockData& lock, DWORD self, HANDLE event) {
  if (lock.owner == 0 || lock.owner == self) {
    lock.owner = self;
    ++lock.depth;
    return 1;
  }
  if (lock.count == LIBRARY_LOCK_MAX_WAITERS || event == nullptr) return -1;
  lock.queue[(lock.head + lock.count) % LIBRARY_LOCK_MAX_WAITERS] = {self, event};
  ++lock.count;
  return 0;
}

template <typename T>
T ReadUnderGuard(T LibraryLockData::*field) {
  LibraryLockData& lock = LockData();
  EnterCriticalSection(&lock.guard);
  const T value = lock.*field;
  LeaveCriticalSection(&lock.guard);
  return value;
}

}  // namespace

void LibraryLock_Enter() {
  LibraryLockData& lock = LockData();
  const DWORD self = GetCurrentThreadId();
  for (;;) {
    HANDLE event = t_WaitEvent.Get();
    EnterCriticalSection(&lock.guard);
    const int result = TryTakeOrQueue(lock, self, event);
    LeaveCriticalSection(&lock.guard);
    if (result == 1) return;
    if (result == 0) {
      WaitForSingleObject(event, INFINITE);
      return;
    }
    Sleep(1);
  }
}

int LibraryLock_Leave() {
  LibraryLockData& lock = LockData();
  EnterCriticalSection(&lock.guard);
  if (lock.owner != GetCurrentThreadId() || lock.depth <= 0) {
    LeaveCriticalSection(&lock.guard);
    return -1;
  }
  if (--lock.depth == 0) {
    lock.owner = 0;
    if (lock.count > 0) {
      const LockWaiter next = lock.queue[lock.head];
      lock.head = (lock.head + 1) % LIBRARY_LOCK_MAX_WAITERS;
      --lock.count;
      lock.owner = next.threadId;
      lock.depth = 1;
      SetEvent(next.event);
    }
  }
  LeaveCriticalSection(&lock.guard);
  return 0;
}

DWORD LibraryLock_GetOwner() { return ReadUnderGuard(&LibraryLockData::owner); }

int LibraryLock_GetWaiterCount() { return ReadUnderGuard(&LibraryLockData::count); }

void LibraryLock_Release() {
  LibraryLockData& lock = LockData();
  EnterCriticalSection(&lock.guard);
  if (lock.owner == 0) {
    lock.head = 0;
    lock.count = 0;
  }
  LeaveCriticalSection(&lock.guard);
}

}  // namespace ViRer
