// Kernel objects behind handles, closing them, and waiting on them.
#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <vector>

#include "platform/kernel/Kernel_Internal.h"

namespace {

std::mutex g_handleLock;
std::unordered_map<HANDLE, std::shared_ptr<KernelObject>>& Handles() {
  static std::unordered_map<HANDLE, std::shared_ptr<KernelObject>> handles;
  return handles;
}

// The index of the signaled object that ends the wait (0 when all are
// required and all are signaled), consuming what the wait takes, or -1.
int TakeSignaled(const std::vector<std::shared_ptr<KernelObject>>& objects, bool all) {
  if (all) {
    for (const auto& object : objects)
      if (!object->Signaled()) return -1;
    for (const auto& object : objects) object->Consume();
    return 0;
  }
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->Signaled()) {
      objects[i]->Consume();
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The earlier of the caller's deadline and the first time at which a waited
// object signals itself.
bool WakeOfWait(const std::vector<std::shared_ptr<KernelObject>>& objects, bool bounded,
                std::chrono::steady_clock::time_point* at) {
  for (const auto& object : objects) {
    std::chrono::steady_clock::time_point wake;
    if (object->WakeTime(&wake) && (!bounded || wake < *at)) {
      *at = wake;
      bounded = true;
    }
  }
  return bounded;
}

// A thread's timed waits wake up to its timer slack late, 50 µs unless
// set; once it waits on a precise object its slack is made a microsecond.
constexpr unsigned long kPreciseTimerSlackNs = 1000;

void UsePreciseWakes(const std::vector<std::shared_ptr<KernelObject>>& objects) {
  thread_local bool precise = false;
  if (precise || std::none_of(objects.begin(), objects.end(), [](const auto& o) { return o->PreciseWake(); })) return;
  prctl(PR_SET_TIMERSLACK, kPreciseTimerSlackNs, 0, 0, 0);
  precise = true;
}

// Enters a wait's condition on each waited object for as long as it lives,
// under the wait lock.
class WaitEntry {
 public:
  explicit WaitEntry(const std::vector<std::shared_ptr<KernelObject>>& objects) : objects_(objects) {
    for (const auto& object : objects_) object->waiters.push_back(&changed);
  }
  ~WaitEntry() {
    for (const auto& object : objects_) std::erase(object->waiters, &changed);
  }
  WaitEntry(const WaitEntry&) = delete;
  WaitEntry& operator=(const WaitEntry&) = delete;
  std::condition_variable changed;

 private:
  const std::vector<std::shared_ptr<KernelObject>>& objects_;
};

}  // namespace

HANDLE Kernel_AddHandle(std::shared_ptr<KernelObject> object) {
  HANDLE handle = object.get();
  std::lock_guard<std::mutex> lock(g_handleLock);
  Handles()[handle] = std::move(object);
  return handle;
}

std::shared_ptr<KernelObject> Kernel_FindHandle(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_handleLock);
  auto it = Handles().find(handle);
  return it == Handles().end() ? nullptr : it->second;
}

bool Kernel_RemoveHandle(HANDLE handle, KernelObjectKind kind) {
  std::shared_ptr<KernelObject> object;  // released outside the lock
  {
    std::lock_guard<std::mutex> lock(g_handleLock);
    auto it = Handles().find(handle);
    if (it != Handles().end() && it->second->kind == kind) {
      object = std::move(it->second);
      Handles().erase(it);
    }
  }
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object != nullptr;
}

std::mutex& Kernel_WaitLock() {
  static std::mutex lock;
  return lock;
}

void Kernel_AnnounceChange(const KernelObject& object) {
  for (std::condition_variable* waiter : object.waiters) waiter->notify_one();
}

BOOL WINAPI CloseHandle(HANDLE object) {
  if (object == GetCurrentThread() || object == GetCurrentProcess()) return TRUE;
  std::shared_ptr<KernelObject> found = Kernel_FindHandle(object);
  if (!found) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return Kernel_RemoveHandle(object, found->kind) ? TRUE : FALSE;
}

DWORD WINAPI WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !objects) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<KernelObject>> waited;
  for (DWORD i = 0; i < count; ++i) {
    std::shared_ptr<KernelObject> object = Kernel_FindHandle(objects[i]);
    if (!object || !object->Waitable()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    waited.push_back(std::move(object));
  }
  UsePreciseWakes(waited);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  std::unique_lock<std::mutex> lock(Kernel_WaitLock());
  WaitEntry entry(waited);
  for (;;) {
    const int index = TakeSignaled(waited, waitAll != FALSE);
    if (index >= 0) return WAIT_OBJECT_0 + static_cast<DWORD>(index);
    if (milliseconds != INFINITE && std::chrono::steady_clock::now() >= deadline) return WAIT_TIMEOUT;
    std::chrono::steady_clock::time_point wake = deadline;
    if (WakeOfWait(waited, milliseconds != INFINITE, &wake))
      entry.changed.wait_until(lock, wake);
    else
      entry.changed.wait(lock);
  }
}

DWORD WINAPI WaitForSingleObject(HANDLE object, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &object, FALSE, milliseconds);
}
