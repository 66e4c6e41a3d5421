/*
 * Runs the Win32-style kernel calls on Linux: threads, locks, events, timers, files, paths and
 * system queries. Thread procedures receive their state through the LPVOID parameter and answer
 * through the exit code or that state, which usually sits on the test's stack, so a test has to
 * wait for its threads before it returns. File tests work in a temporary folder made by the
 * KernelFiles fixture and check the outcome on disk with the standard library, independently of
 * the calls under test. Timer slack, the current folder and environment variables belong to the
 * thread or process, so tests that change them put them back.
 */
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ------------------------------------------------------------ threads

DWORD WINAPI SetFlag(LPVOID parameter) {
  // The flag belongs to the starting test and has to outlive this thread.
  static_cast<std::atomic<int>*>(parameter)->store(1);
  return 42;
}

// A thread created suspended has a suspend count of 1 and does not run until a resume brings that
// to 0.
TEST(KernelThread, CreatedSuspendedWaitsForResume) {
  std::atomic<int> ran{0};
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, &SetFlag, &ran, CREATE_SUSPENDED, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  // The 50 ms give a thread that wrongly started the time to show itself in `ran`.
  EXPECT_EQ(WaitForSingleObject(thread, 50), WAIT_TIMEOUT);
  EXPECT_EQ(ran.load(), 0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);

  // ResumeThread returns the count from before the call, so 1 means this call set the thread
  // going.
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(ran.load(), 1);
  EXPECT_EQ(ResumeThread(thread), 0u);  // it is not suspended any more
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_TRUE(CloseHandle(thread));
  // A second close of the same handle must be noticed and reported, not acted on.
  EXPECT_FALSE(CloseHandle(thread));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Shared between the test and a thread that suspends itself. `previous` is not atomic, so the test
// reads it only after the thread has ended; 99 is a start value that the test would reject.
struct SelfSuspend {
  std::atomic<int> before{0};
  std::atomic<int> after{0};
  DWORD previous = 99;
};

DWORD WINAPI SuspendSelf(LPVOID parameter) {
  auto* state = static_cast<SelfSuspend*>(parameter);
  state->before = 1;
  // This call returns only once another thread has resumed this one, with the suspend count from
  // before it, which is 0.
  state->previous = SuspendThread(GetCurrentThread());
  state->after = 1;
  return 0;
}

// The library's threads suspend themselves as they start and run once resumed.
TEST(KernelThread, SelfSuspendedThreadRunsOnResume) {
  SelfSuspend state;
  HANDLE thread = CreateThread(nullptr, 0, &SuspendSelf, &state, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  while (!state.before) Sleep(1);
  // Until the thread is suspended, a resume finds it running (0).
  DWORD previous;
  // `before` is set just ahead of the suspension, so a resume can come too early. Such a resume
  // returns 0 and must not be saved up, or the thread would later run straight through. The loop
  // repeats until a resume finds the count at 1.
  while ((previous = ResumeThread(thread)) == 0) {
    // Only this loop resumes the thread, so after a result of 0 it cannot have passed its
    // suspension.
    EXPECT_EQ(state.after.load(), 0);
    Sleep(1);
  }
  EXPECT_EQ(previous, 1u);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(state.after.load(), 1);
  EXPECT_EQ(state.previous, 0u);
  CloseHandle(thread);
}

DWORD WINAPI WaitForEvent(LPVOID parameter) {
  // The exit code carries the wait result out of the thread: 7 for a signal, 8 for anything else.
  return WaitForSingleObject(static_cast<HANDLE>(parameter), INFINITE) == WAIT_OBJECT_0 ? 7 : 8;
}

TEST(KernelThread, SuspendingAnotherThreadIsRefused) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, &WaitForEvent, event, 0, nullptr);
  // A thread can suspend only itself; for another thread the call returns -1 and leaves it
  // running.
  EXPECT_EQ(SuspendThread(thread), static_cast<DWORD>(-1));
  SetEvent(event);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  // Code 7 shows that the refused call did not disturb the thread's wait.
  EXPECT_EQ(code, 7u);
  CloseHandle(thread);
  CloseHandle(event);
}

// ExitThread does not return, so the function needs no return value of its own.
DWORD WINAPI ExitEarly(LPVOID) { ExitThread(5); }

TEST(KernelThread, ExitThreadSetsTheCodeAndSignals) {
  HANDLE thread = CreateThread(nullptr, 0, &ExitEarly, nullptr, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 5u);
  CloseHandle(thread);
}

// The thread is held suspended, so its handle stays that of a live thread while the priority is
// read and changed.
TEST(KernelThread, PriorityIsKept) {
  std::atomic<int> ran{0};
  HANDLE thread = CreateThread(nullptr, 0, &SetFlag, &ran, CREATE_SUSPENDED, nullptr);
  EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
  EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST));
  EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_HIGHEST);
  // A value that is not an accepted priority is refused.
  EXPECT_FALSE(SetThreadPriority(thread, 7));
  EXPECT_EQ(GetThreadPriority(nullptr), THREAD_PRIORITY_ERROR_RETURN);
  // The thread has to run and end before the test returns, because it writes to the local `ran`.
  ResumeThread(thread);
  WaitForSingleObject(thread, 5000);
  CloseHandle(thread);
}

// ------------------------------------------------------------ critical sections

struct Shared {
  CRITICAL_SECTION section;
  long counter = 0;  // guarded by section only
};

// Reads the counter under two levels of the lock and writes it back under one. If the inner leave
// released the lock, another thread could add in between and its increments would be lost.
DWORD WINAPI AddUnderNestedLock(LPVOID parameter) {
  auto* shared = static_cast<Shared*>(parameter);
  for (int i = 0; i < 20000; ++i) {
    EnterCriticalSection(&shared->section);
    EnterCriticalSection(&shared->section);
    const long value = shared->counter;
    LeaveCriticalSection(&shared->section);
    shared->counter = value + 1;
    LeaveCriticalSection(&shared->section);
  }
  return 0;
}

TEST(KernelCriticalSection, ReentrantAndExclusiveUnderContention) {
  Shared shared;
  InitializeCriticalSection(&shared.section);
  std::vector<HANDLE> threads;
  for (int i = 0; i < 4; ++i) threads.push_back(CreateThread(nullptr, 0, &AddUnderNestedLock, &shared, 0, nullptr));
  // The threads must have finished before the section is deleted, as they use it and the local
  // struct around it.
  EXPECT_EQ(WaitForMultipleObjects(4, threads.data(), TRUE, 30000), WAIT_OBJECT_0);
  // Four threads of 20000 rounds each; any lost update makes the sum smaller.
  EXPECT_EQ(shared.counter, 80000);
  for (HANDLE thread : threads) CloseHandle(thread);
  DeleteCriticalSection(&shared.section);
}

// Exit code 1 means the lock was free. It is released at once, so the probe leaves the lock as it
// found it.
DWORD WINAPI TryEnterElsewhere(LPVOID parameter) {
  auto* section = static_cast<CRITICAL_SECTION*>(parameter);
  if (!TryEnterCriticalSection(section)) return 0;
  LeaveCriticalSection(section);
  return 1;
}

// The probe needs a thread of its own, because the owner of a reentrant lock could always enter it
// again.
DWORD TryFromAnotherThread(CRITICAL_SECTION* section) {
  HANDLE thread = CreateThread(nullptr, 0, &TryEnterElsewhere, section, 0, nullptr);
  WaitForSingleObject(thread, 5000);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  return code;
}

TEST(KernelCriticalSection, HeldUntilTheLastLeave) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  // One enter and one successful try make two levels, and each needs its own leave.
  EXPECT_EQ(section.RecursionCount, 2);
  EXPECT_EQ(section.OwningThread, GetCurrentThreadId());
  LeaveCriticalSection(&section);
  // One level is still held, so another thread is kept out.
  EXPECT_EQ(TryFromAnotherThread(&section), 0u);
  LeaveCriticalSection(&section);
  // The last leave clears the owner, and 0 stands for no owner.
  EXPECT_EQ(section.OwningThread, 0u);
  EXPECT_EQ(TryFromAnotherThread(&section), 1u);
  LeaveCriticalSection(&section);  // not held: ignored, the lock stays sound
  EXPECT_EQ(TryFromAnotherThread(&section), 1u);
  DeleteCriticalSection(&section);
}

// ------------------------------------------------------------ events and waits

TEST(KernelEvent, AutoAndManualReset) {
  // `first` and `second` are the results of two waits in a row without a timeout, which is where
  // the two kinds of event differ.
  struct Case {
    BOOL manual;
    BOOL initial;
    DWORD first;
    DWORD second;
  };
  const Case cases[] = {
      {FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},  // one wait takes the signal
      {TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},  // stays signaled
  };
  for (const Case& c : cases) {
    HANDLE event = CreateEventW(nullptr, c.manual, c.initial, nullptr);
    // A failure prints the two flags as digits: 10 is a manual-reset event that starts unsignaled.
    EXPECT_EQ(WaitForSingleObject(event, 0), c.first) << c.manual << c.initial;
    EXPECT_EQ(WaitForSingleObject(event, 0), c.second) << c.manual << c.initial;
    // Whatever the earlier waits left, after a reset and a set the first wait behaves the same for
    // both kinds.
    ResetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    SetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    CloseHandle(event);
  }
}

TEST(KernelEvent, TimeoutTakesItsTime) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  const DWORD start = timeGetTime();
  EXPECT_EQ(WaitForSingleObject(event, 60), WAIT_TIMEOUT);
  // One millisecond is allowed for the clock's granularity. The unsigned difference stays right
  // when the clock wraps: 0x2C - 0xFFFFFFF0 is 60.
  EXPECT_GE(timeGetTime() - start, 59u);
  CloseHandle(event);
}

DWORD WINAPI SignalLater(LPVOID parameter) {
  // The delay makes it likely that the main thread is already blocked when the signal comes.
  Sleep(30);
  SetEvent(static_cast<HANDLE>(parameter));
  return 0;
}

TEST(KernelEvent, WakesAWaiterOnAnotherThread) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE thread = CreateThread(nullptr, 0, &SignalLater, event, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 5000), WAIT_OBJECT_0);
  WaitForSingleObject(thread, 5000);
  CloseHandle(thread);
  CloseHandle(event);
}

TEST(KernelWait, AnyAndAll) {
  // The first event starts unsignaled, the other two signaled.
  HANDLE events[3] = {CreateEventW(nullptr, FALSE, FALSE, nullptr), CreateEventW(nullptr, FALSE, TRUE, nullptr),
                      CreateEventW(nullptr, FALSE, TRUE, nullptr)};
  // Waiting for all of them takes nothing while one is not signaled.
  EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 10), WAIT_TIMEOUT);
  // Proves that the failed wait for all took nothing: both signals are still there. They are taken
  // one per call, lowest index first, and the result is WAIT_OBJECT_0 plus that index.
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);
  for (HANDLE e : events) SetEvent(e);
  // A successful wait for all takes every signal at once, so the next wait finds none.
  EXPECT_EQ(WaitForMultipleObjects(3, events, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);
  for (HANDLE e : events) CloseHandle(e);
}

// Sets the second of two events after a while.
DWORD WINAPI SetSecondLater(LPVOID parameter) {
  Sleep(20);
  // The parameter is the start of the test's array, which must stay alive until this thread has
  // ended.
  SetEvent(static_cast<HANDLE*>(parameter)[1]);
  return 0;
}

// `result` starts as WAIT_FAILED, so a thread that never stored its own result cannot pass for one
// that was woken.
struct WaitOnEvent {
  HANDLE event;
  std::atomic<DWORD> result{WAIT_FAILED};
};
DWORD WINAPI WaitLong(LPVOID parameter) {
  auto* wait = static_cast<WaitOnEvent*>(parameter);
  wait->result = WaitForSingleObject(wait->event, 5000);
  return 0;
}

TEST(KernelWait, ASignalReachesEveryWaitOnItsObject) {
  // A wait on several objects hears of a change of any one of them.
  HANDLE events[2] = {CreateEventW(nullptr, FALSE, FALSE, nullptr), CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  HANDLE setter = CreateThread(nullptr, 0, &SetSecondLater, events, 0, nullptr);
  // The signal is on the second handle, so the wait must be registered with both objects and
  // report index 1.
  EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 5000), WAIT_OBJECT_0 + 1);
  WaitForSingleObject(setter, 5000);
  CloseHandle(setter);
  // A manual-reset event wakes each of the threads waiting on it.
  HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  WaitOnEvent waits[2] = {{manual}, {manual}};
  HANDLE waiters[2] = {CreateThread(nullptr, 0, &WaitLong, &waits[0], 0, nullptr),
                       CreateThread(nullptr, 0, &WaitLong, &waits[1], 0, nullptr)};
  // Gives both threads time to block. If one is late the result is the same, since the manual
  // event stays set.
  Sleep(20);
  SetEvent(events[0]);  // another object's change wakes neither
  SetEvent(manual);
  // Waiting for the thread handles ensures that both results are stored before they are read.
  EXPECT_EQ(WaitForMultipleObjects(2, waiters, TRUE, 5000), WAIT_OBJECT_0);
  for (const WaitOnEvent& w : waits) EXPECT_EQ(w.result.load(), WAIT_OBJECT_0);
  for (HANDLE h : {waiters[0], waiters[1], manual, events[0], events[1]}) CloseHandle(h);
}

// The parameter carries the timer's creation flags in and this thread's timer slack, in
// nanoseconds, out. The slack belongs to the calling thread, so it has to be read here after the
// wait.
DWORD WINAPI WaitOnATimer(LPVOID parameter) {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, *static_cast<DWORD*>(parameter), TIMER_ALL_ACCESS);
  LARGE_INTEGER due;
  // A negative due time is relative, in units of 100 ns: 10000 of them are 1 ms.
  due.QuadPart = -1000 * 10;
  SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
  WaitForSingleObject(timer, INFINITE);
  CloseHandle(timer);
  *static_cast<DWORD*>(parameter) = static_cast<DWORD>(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0));
  return 0;
}

TEST(KernelTimer, AWaitOnAHighResolutionTimerMakesTheThreadsWakesPrecise) {
  // Each in a thread of its own, which starts with this thread's slack.
  const int savedSlackNs = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
  // 50000 ns, far above the 1000 ns that the high-resolution case may end with.
  constexpr DWORD kStartSlackNs = 50000;
  prctl(PR_SET_TIMERSLACK, kStartSlackNs, 0, 0, 0);
  for (DWORD flags : {DWORD{0}, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION}) {
    SCOPED_TRACE(flags);
    // Starts as the flags and is overwritten by the thread with the slack it measured.
    DWORD value = flags;
    HANDLE thread = CreateThread(nullptr, 0, &WaitOnATimer, &value, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    CloseHandle(thread);
    // A plain timer leaves the slack alone; the high-resolution flag has to bring it down to a
    // microsecond or less.
    if (flags == 0)
      EXPECT_EQ(value, kStartSlackNs);
    else
      EXPECT_LE(value, 1000u);
  }
  prctl(PR_SET_TIMERSLACK, savedSlackNs, 0, 0, 0);
}

TEST(KernelWait, BadHandlesFail) {
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  // A made-up handle value beside a signaled event: one bad handle fails the whole wait, although
  // the other would satisfy it.
  HANDLE mixed[2] = {event, reinterpret_cast<HANDLE>(0x1234)};
  EXPECT_EQ(WaitForMultipleObjects(2, mixed, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // A wait on no handles is an error, not a wait that ends at once.
  EXPECT_EQ(WaitForMultipleObjects(0, mixed, FALSE, 0), WAIT_FAILED);
  CloseHandle(event);
  // Closing makes the value invalid for waiting and setting alike.
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
  EXPECT_FALSE(SetEvent(event));
}

// Increment and decrement return the new value, while the exchanging forms return the old one:
// adding 10 to 5 returns 5 and leaves 15, which the next exchange returns.
TEST(KernelInterlocked, ReturnsWhatCallersExpect) {
  volatile LONG value = 5;
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&value, 10), 5);
  EXPECT_EQ(InterlockedExchange(&value, 3), 15);
  // The new value comes before the expected one: 9 is stored only if the value is 4, and it is 3.
  EXPECT_EQ(InterlockedCompareExchange(&value, 9, 4), 3);  // no match: kept
  EXPECT_EQ(value, 3);
  EXPECT_EQ(InterlockedCompareExchange(&value, 9, 3), 3);
  EXPECT_EQ(value, 9);
}

TEST(KernelTime, ClocksAdvanceTogether) {
  LARGE_INTEGER frequency, before, after;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  ASSERT_GT(frequency.QuadPart, 0);
  QueryPerformanceCounter(&before);
  const DWORD tick = GetTickCount();
  Sleep(20);
  QueryPerformanceCounter(&after);
  // Multiplying before dividing keeps the milliseconds, which whole-number division would
  // otherwise drop.
  const LONGLONG elapsedMs = (after.QuadPart - before.QuadPart) * 1000 / frequency.QuadPart;
  EXPECT_GE(elapsedMs, 19);
  // The wide upper bound catches a frequency in the wrong unit and still tolerates a busy machine.
  EXPECT_LT(elapsedMs, 2000);
  EXPECT_GE(GetTickCount() - tick, 19u);
  EXPECT_EQ(timeBeginPeriod(1), 0u);
  EXPECT_EQ(timeEndPeriod(1), 0u);
}

TEST(KernelTimer, SignalsAtItsDueTimeOnce) {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(WaitForSingleObject(timer, 0), WAIT_TIMEOUT);  // never set
  LARGE_INTEGER due, before, after;
  due.QuadPart = -2500 * 10;  // 2.5 ms from now
  QueryPerformanceCounter(&before);
  // -25000 units of 100 ns are 2.5 ms, or 2500 steps of the counter.
  ASSERT_TRUE(SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE));
  EXPECT_EQ(WaitForSingleObject(timer, INFINITE), WAIT_OBJECT_0);
  QueryPerformanceCounter(&after);
  EXPECT_GE(after.QuadPart - before.QuadPart, 2500);  // the counter counts microseconds
  EXPECT_LT(after.QuadPart - before.QuadPart, 2000000);
  EXPECT_EQ(WaitForSingleObject(timer, 0), WAIT_TIMEOUT);  // an auto-reset timer is taken by the wait
  // A timer with a time limit: the limit ends a wait on a far due time.
  due.QuadPart = -10000000LL * 60;
  ASSERT_TRUE(SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE));
  // The due time is 60 seconds away, so only the 5 ms limit can end this wait.
  EXPECT_EQ(WaitForSingleObject(timer, 5), WAIT_TIMEOUT);
  EXPECT_TRUE(CancelWaitableTimer(timer));
  due.QuadPart = -1;
  EXPECT_FALSE(SetWaitableTimer(timer, &due, 10, nullptr, nullptr, FALSE));  // periodic: not offered
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  CloseHandle(timer);
}

// Positive due times are absolute, in 100 ns units since 1601. The value below is 146097 days,
// exactly 400 years, and so the start of 2001.
TEST(KernelTimer, ManualResetStaysSignaledAndAFileTimeIsAbsolute) {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_MANUAL_RESET, TIMER_ALL_ACCESS);
  // An absolute due time in the past (the FILETIME of 2001) is due at once.
  LARGE_INTEGER due;
  due.QuadPart = 126227808000000000LL;
  ASSERT_TRUE(SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE));
  EXPECT_EQ(WaitForSingleObject(timer, 1000), WAIT_OBJECT_0);
  // The wait before this one did not take the signal, as it would on an auto-reset timer.
  EXPECT_EQ(WaitForSingleObject(timer, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(CancelWaitableTimer(timer));
  // Cancelling is expected to withdraw the signal too, even though the timer had already gone off.
  EXPECT_EQ(WaitForSingleObject(timer, 0), WAIT_TIMEOUT);
  CloseHandle(timer);
  // The timer's handle is closed by now, so the call has nothing to act on.
  EXPECT_FALSE(CancelWaitableTimer(timer));
}

// ------------------------------------------------------------ files

class KernelFiles : public ::testing::Test {
 protected:
  // mkdtemp replaces the X characters in place and creates the folder, so the pattern must be
  // writable and is the folder's path afterwards.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kernel_test_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  // Builds a full path below the test folder, widening byte by byte, so only ASCII passes
  // unchanged. For other names tests append a wide literal to Wide(""), which ends in a slash.
  std::u16string Wide(const std::string& relative) const {
    std::u16string out;
    for (char c : root_ + "/" + relative) out += static_cast<char16_t>(c);
    return out;
  }
  // Creates the folders above the file as needed and replaces what an existing file held.
  void MakeFile(const std::string& relative, const std::string& bytes) const {
    fs::create_directories(fs::path(root_ + "/" + relative).parent_path());
    std::ofstream(root_ + "/" + relative, std::ios::binary) << bytes;
  }
  // Gives an empty string for a missing file too, so where that matters a test checks for
  // existence as well.
  std::string Bytes(const std::string& relative) const {
    std::ifstream in(root_ + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The first bytes of a file opened by its wide path, or "<not opened>".
  static std::string ReadFirstBytes(const std::u16string& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<not opened>";
    // Eight bytes suffice for the short contents used here; longer files are cut.
    char buffer[8];
    DWORD done = 0;
    ReadFile(file, buffer, sizeof buffer, &done, nullptr);
    CloseHandle(file);
    return std::string(buffer, done);
  }
  // Returns the names in the order the search delivers them, so callers can check the sorting as
  // well. No match gives an empty list.
  std::vector<std::string> Find(const std::string& pattern) const {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Wide(pattern).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    // The opening call has already delivered the first entry, hence the test at the end of the
    // loop.
    do {
      std::string name;
      // Drops the high byte of each unit, so for names outside ASCII only the number of results is
      // meaningful.
      for (const WCHAR* c = data.cFileName; *c; ++c) name += static_cast<char>(*c);
      names.push_back(name);
    } while (FindNextFileW(find, &data));
    // The search has to end because it ran out of files and not through another error.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    FindClose(find);
    return names;
  }

  std::string root_;
};

// Follows one file position through the calls. After the write it is 10; the seek to 3 and a read
// of 4 bytes leave it at 7.
TEST_F(KernelFiles, WriteSeekRead) {
  HANDLE file = CreateFileW(Wide("a.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file, "0123456789", 10, &done, nullptr));
  EXPECT_EQ(done, 10u);
  EXPECT_EQ(SetFilePointer(file, 3, nullptr, FILE_BEGIN), 3u);
  char buffer[16] = {};
  ASSERT_TRUE(ReadFile(file, buffer, 4, &done, nullptr));
  EXPECT_EQ(std::string(buffer, done), "3456");
  // Size 10 minus 2 is 8, and one step back from there is 7, where the next read starts.
  EXPECT_EQ(SetFilePointer(file, -2, nullptr, FILE_END), 8u);
  EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_CURRENT), 7u);
  // Reading past the end succeeds with what is there, then with nothing.
  ASSERT_TRUE(ReadFile(file, buffer, 16, &done, nullptr));
  EXPECT_EQ(std::string(buffer, done), "789");
  ASSERT_TRUE(ReadFile(file, buffer, 16, &done, nullptr));
  EXPECT_EQ(done, 0u);
  // A seek before the start fails and leaves the position alone.
  EXPECT_EQ(SetFilePointer(file, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  LARGE_INTEGER zero{}, position{};
  ASSERT_TRUE(SetFilePointerEx(file, zero, &position, FILE_CURRENT));
  // Still at the end, where the last read stopped: from 10, a step of -20 would have led to -10.
  EXPECT_EQ(position.QuadPart, 10);
  // Truncate at 4.
  LARGE_INTEGER four{};
  four.QuadPart = 4;
  ASSERT_TRUE(SetFilePointerEx(file, four, nullptr, FILE_BEGIN));
  // The file is cut at the current position, which is why the seek to 4 comes first.
  ASSERT_TRUE(SetEndOfFile(file));
  // Starts at 7 to show that the call really writes the high half of the size.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(file, &high), 4u);
  EXPECT_EQ(high, 0u);
  EXPECT_TRUE(FlushFileBuffers(file));
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(Bytes("a.bin"), "0123");
}

TEST_F(KernelFiles, LargeOffsetsUseTheHighPart) {
  HANDLE file = CreateFileW(Wide("big.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // Without the high part a position past 32 bits is refused.
  EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  // The high part is read and written: 1 * 2^32 + 2 going in, and the high half of the new
  // position coming out.
  LONG high = 1;  // 4 GiB + 2
  EXPECT_EQ(SetFilePointer(file, 2, &high, FILE_BEGIN), 2u);
  EXPECT_EQ(high, 1);
  // The end is set beyond everything written, so the file grows to that size without any data
  // being written.
  ASSERT_TRUE(SetEndOfFile(file));
  DWORD sizeHigh = 0;
  EXPECT_EQ(GetFileSize(file, &sizeHigh), 2u);
  EXPECT_EQ(sizeHigh, 1u);
  LARGE_INTEGER size{};
  ASSERT_TRUE(GetFileSizeEx(file, &size));
  EXPECT_EQ(size.QuadPart, (1LL << 32) + 2);
  // The end is at 4 GiB + 2, which does not fit the 32-bit result, and without a high pointer
  // there is nowhere to put the rest.
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  LARGE_INTEGER zero{}, position{};
  ASSERT_TRUE(SetFilePointerEx(file, zero, &position, FILE_CURRENT));
  // The refused call has not moved the position.
  EXPECT_EQ(position.QuadPart, (1LL << 32) + 2);
  CloseHandle(file);
}

TEST_F(KernelFiles, Dispositions) {
  // One row per disposition, without and with an existing file. `after` is the content expected at
  // the end, and null means that no file may exist.
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;
    const char* after;
  };
  const Case cases[] = {
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
  };
  for (const Case& c : cases) {
    // Every case starts without the file, whatever the one before it left.
    fs::remove(root_ + "/f.txt");
    if (c.exists) MakeFile("f.txt", "old");
    HANDLE file = CreateFileW(Wide("f.txt").c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              c.disposition, 0, nullptr);
    // Read right away, since later calls may change it. It counts on success too: CREATE_ALWAYS
    // and OPEN_ALWAYS report ERROR_ALREADY_EXISTS when the file was there, and other successes
    // have to leave ERROR_SUCCESS.
    const DWORD error = GetLastError();
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.disposition << c.exists;
    EXPECT_EQ(error, c.error) << c.disposition << c.exists;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    EXPECT_EQ(fs::exists(root_ + "/f.txt"), c.after != nullptr);
    if (c.after) {
      EXPECT_EQ(Bytes("f.txt"), c.after) << c.disposition << c.exists;
    }
  }
}

TEST_F(KernelFiles, FolderIsNotOpenedAsAFile) {
  fs::create_directory(root_ + "/dir");
  // Opening a folder takes FILE_FLAG_BACKUP_SEMANTICS; without it the error is access denied, not
  // a missing file.
  EXPECT_EQ(CreateFileW(Wide("dir").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(KernelFiles, ComponentsMatchWithoutCase) {
  MakeFile("Data/MapData/Map001.mps", "map");
  // Both separators work, and every component is looked up without regard to case on a file system
  // that does care.
  EXPECT_EQ(ReadFirstBytes(Wide("data\\MAPDATA\\map001.MPS")), "map");
  EXPECT_EQ(GetFileAttributesW(Wide("DATA/mapdata").c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesW(Wide("data/mapdata/map002.mps").c_str()), INVALID_FILE_ATTRIBUTES);
  // The folders exist and only the last name is missing. Where a folder on the way is missing, as
  // in the next case, the error is ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesW(Wide("nodir/x").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  // A new file goes into the existing folder; an existing one is replaced.
  HANDLE file = CreateFileW(Wide("DATA\\save01.sav").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  // The folder keeps its spelling on disk, "Data", and no second folder named "DATA" appears; the
  // new file takes the spelling it was given.
  EXPECT_TRUE(fs::exists(root_ + "/Data/save01.sav"));
  EXPECT_TRUE(DeleteFileW(Wide("data/MAPDATA/MAP001.mps").c_str()));
  EXPECT_FALSE(fs::exists(root_ + "/Data/MapData/Map001.mps"));
  EXPECT_FALSE(DeleteFileW(Wide("data/MAPDATA/MAP001.mps").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(KernelFiles, WidePathsAreUtf8OnDisk) {
  const std::u16string name = Wide("") + u"セーブ.dat";
  HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  // Three characters become nine bytes of UTF-8, three for each, ahead of the extension.
  EXPECT_TRUE(fs::exists(root_ + "/\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96.dat"));
  // '?' stands for one character, not one byte.
  EXPECT_EQ(Find("???.DAT").size(), 1u);
  EXPECT_EQ(Find("?.dat").size(), 0u);
}

TEST_F(KernelFiles, NamesRoundTripThroughUtf8) {
  const std::u16string pair = u"\U0001F600.txt";  // a surrogate pair
  // The hex escape ends at the 'x', which is not a hex digit, so the name is the lone surrogate
  // followed by x.txt.
  const std::u16string lone = u"\xD800x.txt";     // an unpaired surrogate
  for (const std::u16string& name : {pair, lone}) {
    HANDLE file = CreateFileW((Wide("") + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }
  EXPECT_TRUE(fs::exists(root_ + "/\xF0\x9F\x98\x80.txt"));
  // The unpaired surrogate has no UTF-8 form and is written as U+FFFD, the bytes EF BF BD.
  EXPECT_TRUE(fs::exists(root_ + "/\xEF\xBF\xBDx.txt"));
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((Wide("") + u"?.txt").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  // The pair counts as one character for '?', though it takes two UTF-16 units. The other name has
  // two characters before the dot and does not match.
  EXPECT_EQ(std::u16string(data.cFileName), pair);
  EXPECT_FALSE(FindNextFileW(find, &data));
  FindClose(find);
}

// A name that is not UTF-8 is found as lone surrogates, one per byte, and
// opens again by that name.
TEST_F(KernelFiles, NamesOutsideUtf8OpenAgainByTheirFoundName) {
  MakeFile("\xE9\xFF/g\x83\x51.dat", "bytes");
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(Wide("*").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  // The wildcard also returns the two dot entries, so these are passed over to reach the one real
  // folder.
  std::u16string folder = data.cFileName;
  while ((folder == u"." || folder == u"..") && FindNextFileW(find, &data)) folder = data.cFileName;
  FindClose(find);
  // Each such byte becomes 0xDC00 plus its value: E9 gives DCE9 and FF gives DCFF. Bytes that are
  // ASCII stay themselves, so in the file name 0x51 is a plain Q.
  EXPECT_EQ(folder, u"\xDCE9\xDCFF");
  EXPECT_EQ(ReadFirstBytes(Wide("") + folder + u"/g\xDC83Q.dat"), "bytes");
  const fs::path previous = fs::current_path();
  ASSERT_TRUE(SetCurrentDirectoryW((Wide("") + folder).c_str()));
  WCHAR current[1024];
  ASSERT_GT(GetCurrentDirectoryW(1024, current), 0u);
  // The folder's name is two units long, so the end of the current path must be exactly those two.
  EXPECT_EQ(std::u16string(current).substr(std::u16string(current).size() - 2), folder);
  // The process leaves the folder before TearDown deletes it.
  fs::current_path(previous);
}

// What is neither a regular file nor a folder asked for is refused at once:
// a named pipe without a writer does not block the opening.
TEST_F(KernelFiles, PipesAreRefusedWithoutWaitingAndFoldersOpenWhenAskedFor) {
  ASSERT_EQ(mkfifo((root_ + "/pipe").c_str(), 0600), 0);
  // Reading and writing are both tried, because a blocking open of a pipe waits for the other end
  // in either direction.
  for (DWORD access : {GENERIC_READ, GENERIC_WRITE}) {
    EXPECT_EQ(CreateFileW(Wide("pipe").c_str(), access, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  }
  fs::create_directories(root_ + "/real/inner");
  fs::create_directory_symlink(root_ + "/real", root_ + "/link");
  // The attribute marks the link itself, while opening a path through the link goes on to its
  // target.
  EXPECT_NE(GetFileAttributesW(Wide("link").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_EQ(GetFileAttributesW(Wide("real").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  HANDLE folder = CreateFileW(Wide("link/inner").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(folder, INVALID_HANDLE_VALUE);
  WCHAR real[1024];
  // The result has the link resolved, so it is compared with the canonical path of the real
  // folder.
  const DWORD length = GetFinalPathNameByHandleW(folder, real, 1024, 0);
  CloseHandle(folder);
  std::u16string expected;
  for (char c : fs::canonical(root_ + "/real/inner").string()) expected += static_cast<char16_t>(c);
  EXPECT_EQ(std::u16string(real, length), expected);
  // The flag permits opening a folder for reading, not for writing.
  EXPECT_EQ(
      CreateFileW(Wide("real").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr),
      INVALID_HANDLE_VALUE);
}

// Names are ordered without regard to case: A.PNG comes before ab.png because '.' sorts ahead of
// 'b', and README falls between c.txt and Sub. The pattern "*.*" also matches names without a dot.
TEST_F(KernelFiles, FindPatternsSortedByName) {
  for (const char* name : {"b.png", "A.PNG", "c.txt", "README", "ab.png"}) MakeFile(name, "x");
  fs::create_directory(root_ + "/Sub");
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"*.png", {"A.PNG", "ab.png", "b.png"}},
      {"?.png", {"A.PNG", "b.png"}},
      {"A*", {"A.PNG", "ab.png"}},
      {"*", {".", "..", "A.PNG", "ab.png", "b.png", "c.txt", "README", "Sub"}},
      {"*.*", {".", "..", "A.PNG", "ab.png", "b.png", "c.txt", "README", "Sub"}},
      {"readme", {"README"}},
      {"*.bmp", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Find(c.pattern), c.names) << c.pattern;

  WIN32_FIND_DATAW data;
  EXPECT_EQ(FindFirstFileW(Wide("*.bmp").c_str(), &data), INVALID_HANDLE_VALUE);
  // The folder exists but nothing in it matches; a missing folder gives ERROR_PATH_NOT_FOUND
  // instead.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFileW(Wide("none/*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  HANDLE find = FindFirstFileW(Wide("s*").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(find);

  WIN32_FIND_DATAA narrow;
  // The narrow variant, with backslashes and a step into a folder and back out. SUB must be found
  // as Sub for the path to work.
  find = FindFirstFileA((root_ + "\\SUB\\..\\c.*").c_str(), &narrow);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(narrow.cFileName, "c.txt");
  // MakeFile wrote the single byte "x".
  EXPECT_EQ(narrow.nFileSizeLow, 1u);
  EXPECT_EQ(narrow.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_FALSE(FindNextFileA(find, &narrow));
  EXPECT_TRUE(FindClose(find));
}

TEST_F(KernelFiles, FoldersMoveAndCopy) {
  EXPECT_TRUE(CreateDirectoryW(Wide("Save").c_str(), nullptr));
  // The disk itself would allow both spellings side by side, so the call has to notice the clash.
  EXPECT_FALSE(CreateDirectoryW(Wide("save").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Only the last component is created; the missing parent x is an error.
  EXPECT_FALSE(CreateDirectoryW(Wide("x/y").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  MakeFile("Save/one.txt", "1");
  EXPECT_FALSE(RemoveDirectoryW(Wide("SAVE").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  // The final TRUE forbids replacing, so the same target works once and is refused the second
  // time.
  EXPECT_TRUE(CopyFileW(Wide("save/ONE.txt").c_str(), Wide("save/two.txt").c_str(), TRUE));
  EXPECT_FALSE(CopyFileW(Wide("save/one.txt").c_str(), Wide("save/two.txt").c_str(), TRUE));
  EXPECT_EQ(Bytes("Save/two.txt"), "1");
  // A plain move does not replace an existing target, here found under another case. Since it
  // fails, one.txt is still there for the next move.
  EXPECT_FALSE(MoveFileW(Wide("save/one.txt").c_str(), Wide("save/TWO.txt").c_str()));
  EXPECT_TRUE(MoveFileW(Wide("save/one.txt").c_str(), Wide("save/three.txt").c_str()));
  EXPECT_EQ(Bytes("Save/three.txt"), "1");
  // Replacing moves take the target's name in one step.
  EXPECT_TRUE(MoveFileExW(Wide("save/three.txt").c_str(), Wide("save/TWO.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(Bytes("Save/two.txt"), "1");
  MakeFile("Save/three.txt", "3");
  EXPECT_TRUE(DeleteFileW(Wide("save/two.txt").c_str()));
  EXPECT_TRUE(DeleteFileW(Wide("save/three.txt").c_str()));
  EXPECT_TRUE(RemoveDirectoryW(Wide("save").c_str()));
  EXPECT_FALSE(fs::exists(root_ + "/Save"));
}

TEST_F(KernelFiles, CurrentFolderAndFullPaths) {
  WCHAR saved[4096];
  ASSERT_GT(GetCurrentDirectoryW(4096, saved), 0u);
  fs::create_directories(root_ + "/Game/Data");
  ASSERT_TRUE(SetCurrentDirectoryW(Wide("game").c_str()));
  WCHAR buffer[4096];
  const DWORD length = GetCurrentDirectoryW(4096, buffer);
  // The folder is reported as it is spelled on disk, not as it was passed in.
  EXPECT_EQ(std::u16string(buffer, length), Wide("Game"));
  // On success the length leaves out the terminating zero, but the size needed includes it.
  EXPECT_EQ(GetCurrentDirectoryW(3, buffer), length + 1);  // too small: the size needed

  // Full paths are worked out from the text, as /x and C:\Game need not exist. Relative names
  // start at the current folder, and dot components and doubled slashes are removed: /x/./y//z/..
  // becomes /x/y. A path that ends in a separator has no file part, and the pointer must then be
  // null.
  struct Case {
    const char16_t* path;
    std::u16string full;
    bool filePart;
  };
  const Case cases[] = {
      {u"Data/a.txt", Wide("Game/Data/a.txt"), true},
      {u"./Data/../b.txt", Wide("Game/b.txt"), true},
      {u"/x/./y//z/..", u"/x/y", true},
      {u"C:\\Game\\Data\\..\\c.dat", u"C:\\Game\\c.dat", true},
      {u"\\a\\b\\", u"\\a\\b\\", false},
  };
  for (const Case& c : cases) {
    LPWSTR filePart = nullptr;
    const DWORD n = GetFullPathNameW(c.path, 4096, buffer, &filePart);
    EXPECT_EQ(std::u16string(buffer, n), c.full);
    EXPECT_EQ(filePart != nullptr, c.filePart);
  }
  LPWSTR filePart = nullptr;
  GetFullPathNameW(u"/x/name.txt", 4096, buffer, &filePart);
  // The pointer leads into `buffer`, so it is valid only until the buffer is written again.
  EXPECT_EQ(std::u16string(filePart), u"name.txt");
  EXPECT_TRUE(SetCurrentDirectoryW(saved));
}

TEST(KernelPaths, ModuleFileNameIsTheExecutable) {
  char expected[4096];
  // readlink does not add a terminating zero, so the returned length is what bounds the text.
  const ssize_t n = readlink("/proc/self/exe", expected, sizeof expected);
  ASSERT_GT(n, 0);
  char narrow[4096];
  EXPECT_EQ(GetModuleFileNameA(nullptr, narrow, sizeof narrow), static_cast<DWORD>(n));
  EXPECT_EQ(std::string(narrow), std::string(expected, n));
  WCHAR wide[4096];
  EXPECT_EQ(GetModuleFileNameW(nullptr, wide, 4096), static_cast<DWORD>(n));
  // Too small: truncated, terminated, the size returned.
  WCHAR small[5];
  // Four characters and the zero fill the buffer. The result is the buffer size, 5, and the error
  // code tells truncation from success.
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(small), std::u16string(wide, 4));
}

TEST(KernelPaths, TempFolderEndsWithASeparator) {
  WCHAR buffer[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, buffer);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(buffer[n - 1], u'/');
  WCHAR name[MAX_PATH];
  // A unique number of 0 lets the call choose one and create the file, which is why the name
  // exists straight away and has to be deleted.
  const UINT unique = GetTempFileNameW(buffer, u"tmpfile", 0, name);
  ASSERT_NE(unique, 0u);
  EXPECT_NE(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(DeleteFileW(name));
  ULARGE_INTEGER free{}, total{}, totalFree{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(buffer, &free, &total, &totalFree));
  EXPECT_GT(total.QuadPart, 0u);
  EXPECT_LE(free.QuadPart, total.QuadPart);
}

// ------------------------------------------------------------ system

TEST(KernelSystem, MemoryAndProcessors) {
  MEMORYSTATUSEX status{};
  EXPECT_FALSE(GlobalMemoryStatusEx(&status));  // the length must be set
  status.dwLength = sizeof status;
  ASSERT_TRUE(GlobalMemoryStatusEx(&status));
  EXPECT_GT(status.ullTotalPhys, 0u);
  EXPECT_LE(status.ullAvailPhys, status.ullTotalPhys);
  EXPECT_LE(status.dwMemoryLoad, 100u);
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  // The count must be of the processors online, not those installed.
  EXPECT_EQ(info.dwNumberOfProcessors, static_cast<DWORD>(sysconf(_SC_NPROCESSORS_ONLN)));
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  // Five 4-byte fields and 128 characters make 20 + 128 = 148 bytes, the size callers pass in.
  EXPECT_EQ(sizeof version, 148u);
  ASSERT_TRUE(GetVersionExA(&version));
  EXPECT_EQ(version.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_GE(version.dwMajorVersion, 5u);
}

// Asks for the length with no buffer first, then fetches the name; both calls must report the same
// count. The zeroed buffer makes the result an empty string if the call fails.
std::u16string LanguageName() {
  WCHAR name[32] = {};
  const int needed = GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_SENGLANGUAGE, nullptr, 0);
  EXPECT_EQ(GetLocaleInfoW(GetSystemDefaultLCID(), LOCALE_SENGLANGUAGE, name, 32), needed);
  return name;
}

TEST(KernelSystem, LanguageFollowsTheEnvironment) {
  const char* saved[3];
  const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string copies[3];
  for (int i = 0; i < 3; ++i) {
    saved[i] = std::getenv(names[i]);
    // The text is copied because changing the environment can invalidate what getenv returned.
    // Afterwards `saved` only tells whether the variable was set.
    if (saved[i]) copies[i] = saved[i];
    unsetenv(names[i]);
  }
  setenv("LANG", "ja_JP.UTF-8", 1);
  EXPECT_EQ(LanguageName(), u"Japanese");
  setenv("LC_ALL", "C", 1);  // the first one set decides
  // LC_ALL is looked at before LANG, so "C" wins over the Japanese setting and counts as English.
  EXPECT_EQ(LanguageName(), u"English");
  unsetenv("LC_ALL");
  setenv("LANG", "en_US.UTF-8", 1);
  EXPECT_EQ(LanguageName(), u"English");
  WCHAR tiny[3];
  // "English" and its zero need eight units, so three are too few.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, tiny, 3), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // Variables that were not set before are removed again, not left empty.
  for (int i = 0; i < 3; ++i) {
    if (saved[i])
      setenv(names[i], copies[i].c_str(), 1);
    else
      unsetenv(names[i]);
  }
}

}  // namespace
