// The last-error value, critical sections, events and interlocked
// arithmetic.
#include "platform/kernel/Kernel_Internal.h"

namespace {

// Keeps one last-error value per thread and builds critical sections, events and interlocked
// arithmetic on the C++ and compiler primitives. A critical section owns a heap-allocated
// recursive mutex from InitializeCriticalSection until DeleteCriticalSection, with the owner and
// depth kept beside it. Events are kernel objects reached through handles, and their state changes
// under the shared wait lock.
thread_local DWORD t_lastError = ERROR_SUCCESS;

std::recursive_mutex* LockOf(LPCRITICAL_SECTION section) {
  return section ? static_cast<std::recursive_mutex*>(section->Impl) : nullptr;
}

// The owner is read by any thread (to refuse a leave by a non-owner), so
// it is read and written atomically; the count is the owner's alone.
DWORD OwnerOf(LPCRITICAL_SECTION section) { return __atomic_load_n(&section->OwningThread, __ATOMIC_RELAXED); }

// Relaxed order is enough: a thread only compares the owner with its own id, which no other thread
// stores, and the mutex orders everything else.
void SetOwner(LPCRITICAL_SECTION section, DWORD owner) {
  __atomic_store_n(&section->OwningThread, owner, __ATOMIC_RELAXED);
}

// Book-keeping once the calling thread holds the lock.
void NoteEntered(LPCRITICAL_SECTION section) {
  // Only the outermost entry records the owner; nested entries just raise the count.
  if (section->RecursionCount++ == 0) SetOwner(section, Kernel_ThreadId());
}

// Consume clears an auto-reset event, while a manual-reset event stays signaled until ResetEvent.
struct KernelEvent : KernelObject {
  KernelEvent() : KernelObject(KernelObjectKind::Event) {}
  bool Waitable() const override { return true; }
  bool Signaled() const override { return state; }
  void Consume() override {
    if (!manualReset) state = false;
  }
  bool manualReset = false;
  bool state = false;  // under the wait lock
};

BOOL SetEventState(HANDLE handle, bool state) {
  std::shared_ptr<KernelEvent> event = Kernel_Get<KernelEvent>(handle, KernelObjectKind::Event);
  if (!event) return FALSE;
  // The shared pointer obtained above keeps the event alive here even if its handle is closed
  // meanwhile.
  std::lock_guard<std::mutex> lock(Kernel_WaitLock());
  event->state = state;
  // Only a change to signaled can end a wait, so a reset is not announced.
  if (state) Kernel_AnnounceChange(*event);
  return TRUE;
}

}  // namespace

DWORD WINAPI GetLastError() { return t_lastError; }

void WINAPI SetLastError(DWORD error) { t_lastError = error; }

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) {
  section->Impl = new std::recursive_mutex;
  section->OwningThread = 0;
  section->RecursionCount = 0;
}

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD) {
  InitializeCriticalSection(section);
  return TRUE;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) {
  std::recursive_mutex* lock = LockOf(section);
  if (!lock) return;
  lock->lock();
  NoteEntered(section);
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  std::recursive_mutex* lock = LockOf(section);
  if (!lock || !lock->try_lock()) return FALSE;
  NoteEntered(section);
  return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) {
  std::recursive_mutex* lock = LockOf(section);
  // Leaving a section the caller does not hold would break the lock.
  if (!lock || OwnerOf(section) != Kernel_ThreadId() || section->RecursionCount <= 0) return;
  // The owner is cleared before the unlock. Afterwards another thread may already have stored its
  // id, which a late clear would wipe out.
  if (--section->RecursionCount == 0) SetOwner(section, 0);
  lock->unlock();
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) {
  // LockOf gives null for a null section and deleting null does nothing, so the check can follow.
  delete LockOf(section);
  if (!section) return;
  section->Impl = nullptr;
  section->OwningThread = 0;
  section->RecursionCount = 0;
}

// Events live in this process only; a name is accepted and not shared.
HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR) {
  auto event = std::make_shared<KernelEvent>();
  event->manualReset = manualReset != FALSE;
  event->state = initialState != FALSE;
  return Kernel_AddHandle(std::move(event));
}

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR) {
  return CreateEventW(attributes, manualReset, initialState, nullptr);
}

BOOL WINAPI SetEvent(HANDLE event) { return SetEventState(event, true); }

BOOL WINAPI ResetEvent(HANDLE event) { return SetEventState(event, false); }

LONG WINAPI InterlockedIncrement(volatile LONG* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }

LONG WINAPI InterlockedDecrement(volatile LONG* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }

LONG WINAPI InterlockedExchange(volatile LONG* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

LONG WINAPI InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand) {
  // On failure the builtin stores the value it found in comparand; on success the two were equal.
  // Either way comparand ends up as the old value: with target 5, comparand 4 returns 5 and
  // changes nothing, and comparand 5 returns 5 and stores the exchange.
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

LONG WINAPI InterlockedExchangeAdd(volatile LONG* target, LONG value) {
  // Returns the value before the addition, unlike InterlockedIncrement: adding 5 to 10 stores 15
  // and returns 10.
  return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
