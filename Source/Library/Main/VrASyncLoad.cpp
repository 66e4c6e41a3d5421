/*
 * Runs load jobs synchronously and passes calls from loader threads to the main thread. A job's
 * arguments are packed into the block behind its record and read back by its body, and the outcome
 * is kept in a ring of job records that outlives the freed job. In the other direction, a loader
 * thread queues a pointer to its request and sleeps until the main thread, in
 * ASyncLoad_ServeMainThreadRequests, has run it and cleared that thread's waiting mark. Queue,
 * marks and records share one mutex, which is not held while a job body or a request runs.
 */
#include "Source/Library/Main/VrASyncLoad.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"

namespace ViRer {

namespace {

constexpr auto kServeBudget = std::chrono::milliseconds(2);
constexpr int kItemAlign = 8;

// Used stays 0 until the job's body has returned, so it is also 0 for a job still running. A
// Result below 0 means failure.
struct JobRecord {
  int Used;
  int Result;
};

// Guarded by Lock: the request queue, the waiting marks of the loader
// slots, the job results and counters.
struct ASyncLoadState {
  std::mutex Lock;
  std::condition_variable RequestServed;
  std::deque<MainThreadRequest*> Requests;
  bool Waiting[ASYNCLOAD_THREAD_NUM] = {};
  JobRecord Jobs[ASYNCLOAD_JOB_NUM] = {};
  int NextJobIndex = 0;
  int PendingJobCount = 0;
  int FlagSetting = 0;
};

ASyncLoadState& State() {
  static ASyncLoadState state;
  return state;
}

thread_local int t_LoaderSlot = -1;

// Rounds up to a multiple of 8: 13 gives 20 / 8 * 8 = 16, and 16 stays 16. Put and Get both
// advance through it, which keeps their offsets in step.
int Align(int address) { return (address + kItemAlign - 1) / kItemAlign * kItemAlign; }

// Copies size bytes into the block at *address (when there is a block) and
// advances the address past the item.
void PutBytes(BYTE* data, int* address, const void* source, int size) {
  if (data != nullptr && size > 0) std::memcpy(data + *address, source, static_cast<size_t>(size));
  *address = Align(*address + size);
}

void GetBytes(BYTE* data, int* address, void* destination, int size) {
  if (size > 0) std::memcpy(destination, data + *address, static_cast<size_t>(size));
  *address = Align(*address + size);
}

int RecordJobStart() {
  ASyncLoadState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  const int index = s.NextJobIndex;
  // The records form a ring: after index 4095 comes 0, so a job's result is readable only until
  // its slot is reused 4096 jobs later.
  s.NextJobIndex = (index + 1) % ASYNCLOAD_JOB_NUM;
  s.Jobs[index] = JobRecord{0, -1};
  s.PendingJobCount += 1;
  return index;
}

void RecordJobEnd(int index, int result) {
  ASyncLoadState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  s.Jobs[index] = JobRecord{1, result};
  s.PendingJobCount -= 1;
}

// The oldest queued request when the budget allows another one, else null.
MainThreadRequest* TakeRequest(std::chrono::steady_clock::time_point start, int served) {
  ASyncLoadState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  if (s.Requests.empty()) return nullptr;
  // The first request skips the time check, so each serving call makes progress. The budget is
  // tested only between requests; a slow one can run past it.
  if (served > 0 && std::chrono::steady_clock::now() - start >= kServeBudget) return nullptr;
  MainThreadRequest* request = s.Requests.front();
  s.Requests.pop_front();
  return request;
}

void ReleaseRequester(MainThreadRequest* request) {
  ASyncLoadState& s = State();
  {
    std::lock_guard<std::mutex> guard(s.Lock);
    // Once this mark is cleared and the lock released, the requester may return and its record may
    // be gone. The request must not be touched after this block.
    s.Waiting[request->ThreadSlot] = false;
  }
  s.RequestServed.notify_all();
}

}  // namespace

int InitializeASyncLoad() {
  ASyncLoadState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  s.Requests.clear();
  for (bool& waiting : s.Waiting) waiting = false;
  for (JobRecord& job : s.Jobs) job = JobRecord{0, -1};
  s.NextJobIndex = 0;
  s.PendingJobCount = 0;
  return 0;
}

int TerminateASyncLoad() { return InitializeASyncLoad(); }

int GetASyncLoadFlag() { return 0; }

int SetASyncLoadFlag(int flag) {
  ASyncLoadState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  s.FlagSetting = flag != 0 ? 1 : 0;
  return 0;
}

int GetASyncLoadFlagSetting() {
  ASyncLoadState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  return s.FlagSetting;
}

void ASyncLoad_PutInt(BYTE* data, int* address, int value) { PutBytes(data, address, &value, sizeof(value)); }

void ASyncLoad_PutString(BYTE* data, int* address, const WCHAR* text) {
  int units = 0;
  // The count includes the terminator, so an empty text is stored as 1 and a null text as 0. That
  // is how ASyncLoad_GetString tells them apart.
  if (text != nullptr)
    while (text[units++] != 0) {
    }
  ASyncLoad_PutInt(data, address, units);
  PutBytes(data, address, text, units * static_cast<int>(sizeof(WCHAR)));
}

void ASyncLoad_PutStruct(BYTE* data, int* address, const void* source, int size) {
  PutBytes(data, address, source, size);
}

int ASyncLoad_GetInt(BYTE* data, int* address) {
  int value = 0;
  GetBytes(data, address, &value, sizeof(value));
  return value;
}

WCHAR* ASyncLoad_GetString(BYTE* data, int* address) {
  const int units = ASyncLoad_GetInt(data, address);
  if (units == 0) return nullptr;
  auto* text = reinterpret_cast<WCHAR*>(data + *address);
  *address = Align(*address + units * static_cast<int>(sizeof(WCHAR)));
  return text;
}

void ASyncLoad_GetStruct(BYTE* data, int* address, void* destination, int size) {
  GetBytes(data, address, destination, size);
}

ASyncLoadData* ASyncLoad_AllocJob(int dataSize) {
  if (dataSize < 0) return nullptr;
  auto* job = static_cast<ASyncLoadData*>(
      AllocTrackedMemoryZero(sizeof(ASyncLoadData) + static_cast<size_t>(dataSize), "VrASyncLoad", __LINE__));
  if (job == nullptr) return nullptr;
  job->JobIndex = -1;
  job->DataSize = dataSize;
  // The arguments start right behind the record in the same allocation, so freeing the job frees
  // them too, along with any text pointer ASyncLoad_GetString returned.
  job->Data = reinterpret_cast<BYTE*>(job + 1);
  return job;
}

int ASyncLoad_AddJob(ASyncLoadData* job) {
  if (job == nullptr || job->ProcessFunction == nullptr) {
    FreeTrackedMemory(job);
    return -1;
  }
  job->JobIndex = RecordJobStart();
  // Kept in a local because the record is freed before the index is returned.
  const int index = job->JobIndex;
  const int result = job->ProcessFunction(job);
  RecordJobEnd(index, result);
  FreeTrackedMemory(job);
  return index;
}

int ASyncLoad_GetPendingJobCount() {
  ASyncLoadState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  return s.PendingJobCount;
}

int WaitASyncLoadJobOnMainThread(int jobIndex) {
  if (jobIndex < 0 || jobIndex >= ASYNCLOAD_JOB_NUM) return -1;
  ASyncLoadState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  const JobRecord& job = s.Jobs[jobIndex];
  // Does not block: a job whose body is still running has Used 0 and reports -1.
  return job.Used != 0 && job.Result >= 0 ? 0 : -1;
}

int ASyncLoad_IsMainThread() {
  const DWORD mainThread = g_LibraryState.mainThreadId;
  return mainThread == 0 || mainThread == Thread_GetCurrentId() ? 1 : 0;
}

int ASyncLoad_SetupLoaderThread(int slot) {
  if (slot < -1 || slot >= ASYNCLOAD_THREAD_NUM) return -1;
  // Slots must not be shared by threads that make requests at the same time, since each slot has a
  // single waiting mark.
  t_LoaderSlot = slot;
  return 0;
}

int ASyncLoad_RequestMainThreadCall(MainThreadRequest* request) {
  const int slot = t_LoaderSlot;
  if (slot < 0) {
    WriteLogUTF16LE(u"非同期読み込みスレッド以外からメインスレッドへの処理依頼が行われました\n");
    return -1;
  }
  ASyncLoadState& s = State();
  std::unique_lock<std::mutex> guard(s.Lock);
  if (s.Requests.size() >= static_cast<size_t>(ASYNCLOAD_MAIN_THREAD_REQUEST_MAX)) {
    guard.unlock();
    WriteLogUTF16LE(u"非同期読み込みスレッドからメインスレッドへの処理依頼数が許容量を越えました終了します\n");
    return -1;
  }
  request->ThreadSlot = slot;
  request->Result = 0;
  // Mark and queue entry are set under one lock, so the main thread cannot serve the request
  // before the mark stands.
  s.Waiting[slot] = true;
  s.Requests.push_back(request);
  // The wait gives up the lock while sleeping. All loader threads share this condition variable,
  // so each rechecks its own mark on waking. Only the pointer is queued; the caller's record stays
  // valid because this call does not return before the request is served.
  s.RequestServed.wait(guard, [&s, slot] { return !s.Waiting[slot]; });
  return static_cast<int>(request->Result);
}

int ASyncLoad_ServeMainThreadRequests() {
  const auto start = std::chrono::steady_clock::now();
  int served = 0;
  while (MainThreadRequest* request = TakeRequest(start, served)) {
    // Runs without the lock, so the function may itself use this module's state. The result has to
    // be stored before ReleaseRequester wakes the thread that reads it.
    request->Result = request->Function(request);
    ReleaseRequester(request);
    served += 1;
  }
  return served;
}

int ASyncLoad_GetMainThreadRequestCount() {
  ASyncLoadState& s = State();
  std::lock_guard<std::mutex> guard(s.Lock);
  return static_cast<int>(s.Requests.size());
}

}  // namespace ViRer
