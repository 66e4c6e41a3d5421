// Asynchronous loading.  Loads never run asynchronously here: a job added
// with ASyncLoad_AddJob runs at once on the calling thread.  What stays is
// the job argument packing, the job results that handles wait on, and the
// queue through which a loader thread hands work to the main thread.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

namespace ViRer {

inline constexpr int ASYNCLOAD_THREAD_NUM = 33;
inline constexpr int ASYNCLOAD_MAIN_THREAD_REQUEST_MAX = 32768;
inline constexpr int ASYNCLOAD_JOB_NUM = 4096;
inline constexpr int MAIN_THREAD_REQUEST_DATA_NUM = 16;

// The record a loader thread hands to the main thread.
struct MainThreadRequest {
  int (*Function)(MainThreadRequest* request);       // word 0, run on the main thread
  std::intptr_t ThreadSlot;                          // word 1, set by the queue
  std::intptr_t Result;                              // word 2, set by the main thread
  std::intptr_t Data[MAIN_THREAD_REQUEST_DATA_NUM];  // the arguments
};

// A job: its body and the packed arguments that follow the record.
struct ASyncLoadData {
  int (*ProcessFunction)(ASyncLoadData* job);
  int JobIndex;
  int DataSize;
  BYTE* Data;  // DataSize bytes
};

// The module's start and end in the library's start and end sequences.
int InitializeASyncLoad();
int TerminateASyncLoad();

// 1 when new loads are to run asynchronously: always 0 here.
int GetASyncLoadFlag();
// Stored only; loads still run synchronously.
int SetASyncLoadFlag(int flag);
int GetASyncLoadFlagSetting();

// Argument packing.  A first pass with a null data block only advances
// *address, giving the block size for ASyncLoad_AllocJob; the filling pass
// writes the values; the job body reads them back in the same order.
void ASyncLoad_PutInt(BYTE* data, int* address, int value);
void ASyncLoad_PutString(BYTE* data, int* address, const WCHAR* text);
void ASyncLoad_PutStruct(BYTE* data, int* address, const void* source, int size);
int ASyncLoad_GetInt(BYTE* data, int* address);
// Points into the block (null for a null text that was put).
WCHAR* ASyncLoad_GetString(BYTE* data, int* address);
void ASyncLoad_GetStruct(BYTE* data, int* address, void* destination, int size);

// A job record with room for dataSize bytes of arguments, or null.
ASyncLoadData* ASyncLoad_AllocJob(int dataSize);
// Runs the job at once and frees it: its job index (whose result
// WaitASyncLoadJobOnMainThread reports), or -1 when it cannot be recorded.
int ASyncLoad_AddJob(ASyncLoadData* job);
// Jobs queued or running.
int ASyncLoad_GetPendingJobCount();
// 0 when the job finished with a result of 0 or more, -1 when it failed or
// the index names no job.
int WaitASyncLoadJobOnMainThread(int jobIndex);

// 1 on the thread that started the library (or any thread before that).
int ASyncLoad_IsMainThread();
// Marks the calling thread as loader thread `slot` (0-32); -1 undoes it.
int ASyncLoad_SetupLoaderThread(int slot);

// On a loader thread: queues the request for the main thread and waits
// until the main thread has run it; the request's result.  -1 from any
// other thread or when the queue is full.
int ASyncLoad_RequestMainThreadCall(MainThreadRequest* request);
// On the main thread: runs queued requests in order for at most 2 ms; the
// number run.
int ASyncLoad_ServeMainThreadRequests();
// Requests waiting in the queue.
int ASyncLoad_GetMainThreadRequestCount();

}  // namespace ViRer
