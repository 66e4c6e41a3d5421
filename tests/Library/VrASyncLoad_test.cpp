/*
 * Exercises a job queue whose jobs run on the thread that adds them, and the channel through which
 * loader threads have functions run by the thread that serves them. Job tests measure their
 * arguments with a null block, fill an allocated block of that size and read it back in
 * UnpackBody, which leaves the values in g_Unpacked for the assertions. Request tests start
 * threads that take a loader slot and wait inside ASyncLoad_RequestMainThreadCall, so the test
 * thread must serve before it joins them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Source/Library/Main/VrASyncLoad.h"
#include "tests/fixtures/LogCapture.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"

using namespace ViRer;

namespace {

struct Point3 {
  short x;
  char tag;
  double z;
};

struct Unpacked {
  int first = 0;
  std::u16string text;
  bool nullText = false;
  Point3 point{};
  int last = 0;
  // Starts at -1 so that a body that never ran cannot pass for a real count.
  int pendingWhileRunning = -1;
};
Unpacked g_Unpacked;

// Packs (int, text, null text, struct, int); with a null block only measures.
int Pack(BYTE* data, int first, const WCHAR* text, const Point3& point, int last) {
  // Each put moves address on, with or without a block, so the returned address is the size to
  // allocate.
  int address = 0;
  ASyncLoad_PutInt(data, &address, first);
  ASyncLoad_PutString(data, &address, text);
  ASyncLoad_PutString(data, &address, nullptr);
  ASyncLoad_PutStruct(data, &address, &point, sizeof(point));
  ASyncLoad_PutInt(data, &address, last);
  return address;
}

// The gets must follow the order of the puts in Pack. The last integer is also the job's return
// value, so a negative one makes the job fail.
int UnpackBody(ASyncLoadData* job) {
  int address = 0;
  g_Unpacked.first = ASyncLoad_GetInt(job->Data, &address);
  g_Unpacked.text = ASyncLoad_GetString(job->Data, &address);
  g_Unpacked.nullText = ASyncLoad_GetString(job->Data, &address) == nullptr;
  ASyncLoad_GetStruct(job->Data, &address, &g_Unpacked.point, sizeof(Point3));
  g_Unpacked.last = ASyncLoad_GetInt(job->Data, &address);
  g_Unpacked.pendingWhileRunning = ASyncLoad_GetPendingJobCount();
  return g_Unpacked.last;
}

int AddPackedJob(int last) {
  const Point3 point{-7, 'q', 2.5};
  const int size = Pack(nullptr, 41, u"画像/a.png", point, last);
  ASyncLoadData* job = ASyncLoad_AllocJob(size);
  if (job == nullptr) return -2;
  // Filling must end at the measured size; a larger result would mean writes past the block.
  EXPECT_EQ(Pack(job->Data, 41, u"画像/a.png", point, last), size);
  job->ProcessFunction = UnpackBody;
  return ASyncLoad_AddJob(job);
}

std::atomic<DWORD> g_RanOnThread{0};
int RecordThreadAndSum(MainThreadRequest* request) {
  g_RanOnThread = Thread_GetCurrentId();
  return static_cast<int>(request->Data[0] + request->Data[1]);
}

int SlowRequest(MainThreadRequest* request) {
  // Longer than one serving pass allows, so a pass ends after a single request.
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  return static_cast<int>(request->Data[0]);
}

}  // namespace

TEST(VrASyncLoad, JobRunsAtOnceWithItsArgumentsInOrder) {
  const int allocations = GetTrackedMemoryAllocNum();
  const int index = AddPackedJob(17);
  ASSERT_GE(index, 0);
  EXPECT_EQ(g_Unpacked.first, 41);
  EXPECT_EQ(g_Unpacked.text, u"画像/a.png");
  EXPECT_TRUE(g_Unpacked.nullText);
  EXPECT_EQ(g_Unpacked.point.x, -7);
  EXPECT_EQ(g_Unpacked.point.tag, 'q');
  EXPECT_EQ(g_Unpacked.point.z, 2.5);
  EXPECT_EQ(g_Unpacked.last, 17);
  EXPECT_EQ(g_Unpacked.pendingWhileRunning, 1);
  EXPECT_EQ(ASyncLoad_GetPendingJobCount(), 0);
  EXPECT_EQ(GetTrackedMemoryAllocNum(), allocations);  // the job record is gone
  // The index still reports the outcome after the record has been freed.
  EXPECT_EQ(WaitASyncLoadJobOnMainThread(index), 0);
}

TEST(VrASyncLoad, FailedAndUnknownJobsWaitNegative) {
  const int failed = AddPackedJob(-3);
  ASSERT_GE(failed, 0);
  EXPECT_LT(WaitASyncLoadJobOnMainThread(failed), 0);
  EXPECT_LT(WaitASyncLoadJobOnMainThread(-1), 0);
  EXPECT_LT(WaitASyncLoadJobOnMainThread(ASYNCLOAD_JOB_NUM), 0);
  EXPECT_LT(WaitASyncLoadJobOnMainThread(failed + 1), 0);  // not added yet
  // No ProcessFunction is set on this job, which is why adding it gives -1.
  ASyncLoadData* bodiless = ASyncLoad_AllocJob(0);
  EXPECT_EQ(ASyncLoad_AddJob(bodiless), -1);
  EXPECT_EQ(ASyncLoad_AllocJob(-1), nullptr);
}

TEST(VrASyncLoad, LoadsNeverRunAsynchronously) {
  SetASyncLoadFlag(1);
  EXPECT_EQ(GetASyncLoadFlag(), 0);
  EXPECT_EQ(GetASyncLoadFlagSetting(), 1);
  SetASyncLoadFlag(0);
  EXPECT_EQ(GetASyncLoadFlagSetting(), 0);
}

TEST(VrASyncLoad, RequestFromAThreadThatIsNoLoaderIsRefused) {
  const std::u16string log = CaptureLibraryLog([] {
    MainThreadRequest request{};
    request.Function = RecordThreadAndSum;
    EXPECT_EQ(ASyncLoad_RequestMainThreadCall(&request), -1);
  });
  EXPECT_NE(log.find(u"非同期読み込みスレッド以外からメインスレッドへの処理依頼が行われました"), std::u16string::npos);
}

TEST(VrASyncLoad, LoaderRequestRunsOnTheServingThread) {
  MainThreadRequest request{};
  request.Function = RecordThreadAndSum;
  request.Data[0] = 40;
  request.Data[1] = 2;
  // -100 is neither the sum 42 nor the refusal -1, so the loop below ends on either outcome.
  std::atomic<int> result{-100};
  std::thread loader([&] {
    ASyncLoad_SetupLoaderThread(4);
    result = ASyncLoad_RequestMainThreadCall(&request);
  });
  // Joining before serving would hang: the loader waits for a result that only this thread
  // produces.
  while (result == -100) {
    ASyncLoad_ServeMainThreadRequests();
    std::this_thread::yield();
  }
  loader.join();
  EXPECT_EQ(result, 42);
  EXPECT_EQ(request.Result, 42);
  EXPECT_EQ(request.ThreadSlot, 4);
  EXPECT_EQ(g_RanOnThread, Thread_GetCurrentId());
}

TEST(VrASyncLoad, ServingStopsAfterItsBudgetInQueueOrder) {
  constexpr int kCount = 3;
  MainThreadRequest requests[kCount] = {};
  std::vector<std::thread> loaders;
  std::atomic<int> done{0};
  // The next thread starts only once the request count has reached i + 1, which fixes the queue
  // order as 0, 1, 2.
  for (int i = 0; i < kCount; ++i) {
    requests[i].Function = SlowRequest;
    requests[i].Data[0] = 10 + i;
    loaders.emplace_back([&, i] {
      ASyncLoad_SetupLoaderThread(i);
      ASyncLoad_RequestMainThreadCall(&requests[i]);
      done += 1;
    });
    while (ASyncLoad_GetMainThreadRequestCount() != i + 1) std::this_thread::yield();
  }
  // Each request takes 3 ms: the first pass stops after one.
  EXPECT_EQ(ASyncLoad_ServeMainThreadRequests(), 1);
  // Results start at 0 and become 10 + i, so a 0 marks a request not served yet.
  EXPECT_EQ(requests[0].Result, 10);
  EXPECT_EQ(requests[1].Result, 0);
  EXPECT_EQ(requests[2].Result, 0);
  EXPECT_EQ(ASyncLoad_ServeMainThreadRequests(), 1);
  EXPECT_EQ(requests[1].Result, 11);
  EXPECT_EQ(requests[2].Result, 0);
  EXPECT_EQ(ASyncLoad_ServeMainThreadRequests(), 1);
  EXPECT_EQ(requests[2].Result, 12);
  for (std::thread& t : loaders) t.join();
  EXPECT_EQ(done, kCount);
  EXPECT_EQ(ASyncLoad_ServeMainThreadRequests(), 0);
}

TEST(VrASyncLoad, MainThreadIsTheOneThatStartedTheLibrary) {
  // The id is shared library state, so it is put back at the end for the other tests.
  const DWORD saved = g_LibraryState.mainThreadId;
  int other = -1;
  g_LibraryState.mainThreadId = 0;  // not started: no loader thread exists yet
  std::thread([&other] { other = ASyncLoad_IsMainThread(); }).join();
  EXPECT_EQ(other, 1);
  g_LibraryState.mainThreadId = Thread_GetCurrentId();
  EXPECT_EQ(ASyncLoad_IsMainThread(), 1);
  std::thread([&other] { other = ASyncLoad_IsMainThread(); }).join();
  EXPECT_EQ(other, 0);
  g_LibraryState.mainThreadId = saved;
}

TEST(VrASyncLoad, LoaderSlotRange) {
  // Slots run from 0 to ASYNCLOAD_THREAD_NUM - 1; -1 is accepted as well, while -2 is not.
  EXPECT_EQ(ASyncLoad_SetupLoaderThread(ASYNCLOAD_THREAD_NUM), -1);
  EXPECT_EQ(ASyncLoad_SetupLoaderThread(-2), -1);
  EXPECT_EQ(ASyncLoad_SetupLoaderThread(-1), 0);
}
