/*
 * Drives the library's system layer through its public calls: the lock, threads, critical
 * sections, clocks, the start and end sequence, and the processor count. Tests that need threads
 * create them, let them report into a record on the test's stack, and read that record once they
 * have ended. The sequence tests swap the functions in the global step table for recorders, so
 * LibraryInit and LibraryEnd walk their usual path while most steps only note their name. These
 * tests share the step table, the recorder and the library state, so the fixture puts the table
 * back after each one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "Source/Library/Main/Windows/VrSystemWin_Steps.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "platform/module/Module.h"

using namespace ViRer;

namespace {

// ---------------------------------------------------------------- the lock

struct LockRun {
  // A plain vector is enough because waiters append only while they hold the lock under test, and
  // the test reads it while holding that lock or after the threads ended.
  std::vector<int> order;
  std::atomic<int> reentered{0};
};

struct LockWaiterArgs {
  LockRun* run;
  int index;
};

// The second entry is made by a thread that already owns the lock, so it must not block. Two
// leaves balance the two entries; with one missing, the next waiter would never get its turn.
void LockWaiterBody(LibThread*, void* argument) {
  auto* args = static_cast<LockWaiterArgs*>(argument);
  LibraryLock_Enter();
  args->run->order.push_back(args->index);
  LibraryLock_Enter();
  if (LibraryLock_GetOwner() == GetCurrentThreadId()) ++args->run->reentered;
  LibraryLock_Leave();
  LibraryLock_Leave();
}

// Gives up after 5000 sleeps of 1 ms and reports nothing, so the caller has to check the waiter
// count itself.
void WaitForWaiters(int count) {
  for (int i = 0; i < 5000 && LibraryLock_GetWaiterCount() < count; ++i) Thread_Sleep(1);
}

TEST(LibraryLock, WaitersGetTheLockInTheOrderTheyCame) {
  constexpr int kThreads = 8;
  LockRun run;
  LockWaiterArgs args[kThreads];
  LibThread threads[kThreads];
  // Two levels are taken so that the first leave further down can be shown not to hand the lock
  // over.
  LibraryLock_Enter();
  LibraryLock_Enter();
  for (int i = 0; i < kThreads; ++i) {
    args[i] = {&run, i};
    ASSERT_EQ(Thread_Create(&threads[i], LockWaiterBody, &args[i]), 0);
    Thread_Resume(&threads[i]);
    // The next thread is started only once this one is queued. That fixes the arrival order as 0,
    // 1, 2 and so on; threads resumed together could queue in any order.
    WaitForWaiters(i + 1);
    ASSERT_EQ(LibraryLock_GetWaiterCount(), i + 1);
  }
  EXPECT_EQ(LibraryLock_Leave(), 0);
  // Gives the waiters time to run, should the lock have been released too early.
  Thread_Sleep(20);
  EXPECT_TRUE(run.order.empty()) << "the owner still holds one level";
  EXPECT_EQ(LibraryLock_GetOwner(), GetCurrentThreadId());
  EXPECT_EQ(LibraryLock_Leave(), 0);
  for (auto& thread : threads) {
    EXPECT_EQ(Thread_WaitEnd(&thread, 5000), 0);
    Thread_Close(&thread);
  }
  std::vector<int> expected(kThreads);
  for (int i = 0; i < kThreads; ++i) expected[i] = i;
  EXPECT_EQ(run.order, expected);
  EXPECT_EQ(run.reentered.load(), kThreads);
  // Owner 0 stands for a free lock, reached once the last waiter has left both of its levels.
  EXPECT_EQ(LibraryLock_GetOwner(), 0u);
}

void LeaveFromOtherThread(LibThread*, void* argument) { *static_cast<int*>(argument) = LibraryLock_Leave(); }

TEST(LibraryLock, OnlyTheOwnerCanLeave) {
  // With no owner at all the call is refused just as it is for a foreign thread.
  EXPECT_EQ(LibraryLock_Leave(), -1);
  LibraryLock_Enter();
  int result = 0;
  LibThread thread;
  ASSERT_EQ(Thread_Create(&thread, LeaveFromOtherThread, &result), 0);
  Thread_Resume(&thread);
  Thread_WaitEnd(&thread, 5000);
  Thread_Close(&thread);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(LibraryLock_GetOwner(), GetCurrentThreadId());
  EXPECT_EQ(LibraryLock_Leave(), 0);
}

// ---------------------------------------------------------------- threads

struct ThreadProbe {
  std::atomic<int> runs{0};
  // Written before the thread ends and read after Thread_WaitEnd, so it needs no atomic.
  LibThread* seenRecord = nullptr;
};

void ProbeBody(LibThread* thread, void* argument) {
  auto* probe = static_cast<ThreadProbe*>(argument);
  probe->seenRecord = thread;
  ++probe->runs;
}

TEST(Thread, StartsSuspendedAndRunsOnceAfterResume) {
  ThreadProbe probe;
  LibThread thread;
  ASSERT_EQ(Thread_Create(&thread, ProbeBody, &probe), 0);
  EXPECT_EQ(Thread_IsValid(&thread), 1);
  // A thread that did not start suspended would have raised the run count within this pause.
  Thread_Sleep(30);
  EXPECT_EQ(probe.runs.load(), 0);
  // The result is the suspend count before the call: 1 for a thread still suspended, 0 once it has
  // run, and -1 when the record is closed.
  EXPECT_EQ(Thread_Resume(&thread), 1);
  EXPECT_EQ(Thread_WaitEnd(&thread, 5000), 0);
  EXPECT_EQ(Thread_Resume(&thread), 0);
  EXPECT_EQ(probe.runs.load(), 1);
  EXPECT_EQ(probe.seenRecord, &thread);
  Thread_Close(&thread);
  EXPECT_EQ(Thread_IsValid(&thread), 0);
  EXPECT_EQ(Thread_Resume(&thread), -1);
}

TEST(Thread, PriorityIsSetOnTheThread) {
  ThreadProbe probe;
  LibThread thread;
  ASSERT_EQ(Thread_Create(&thread, ProbeBody, &probe), 0);
  EXPECT_EQ(Thread_SetPriority(&thread, THREAD_PRIORITY_TIME_CRITICAL), 0);
  EXPECT_EQ(Thread_GetPriority(&thread), THREAD_PRIORITY_TIME_CRITICAL);
  Thread_Resume(&thread);
  Thread_WaitEnd(&thread, 5000);
  Thread_Close(&thread);
  EXPECT_EQ(Thread_SetPriority(&thread, 0), -1);
}

// ---------------------------------------------------------------- critical sections

TEST(LibCriticalSection, RecordsPlaceOfLastEntryWithinItsBound) {
  // A name is kept up to 511 characters: 511 stays whole, while 512 and 900 are both cut to 511.
  const struct {
    std::size_t length;
    std::size_t kept;
  } cases[] = {{0, 0}, {10, 10}, {511, 511}, {512, 511}, {900, 511}};
  for (const auto& c : cases) {
    LibCriticalSection section;
    ASSERT_EQ(LibCriticalSection_Create(&section), 0);
    const std::string file(c.length, 'f');
    ASSERT_EQ(LibCriticalSection_Enter(&section, file.c_str(), 42), 0);
    ASSERT_EQ(LibCriticalSection_Enter(&section, file.c_str(), 43), 0) << "re-entrant";
    EXPECT_EQ(std::strlen(section.fileName), c.kept);
    EXPECT_EQ(section.lineNumber, 43);
    EXPECT_EQ(section.threadId, GetCurrentThreadId());
    LibCriticalSection_Leave(&section);
    LibCriticalSection_Leave(&section);
    EXPECT_EQ(LibCriticalSection_Destroy(&section), 0);
  }
}

// ---------------------------------------------------------------- time

TEST(Time, MilliSecondsAreMaskedAndMissingTimerGivesMinusOne) {
  // Releasing the table drops functions already looked up, so the next call looks them up anew.
  // Without it, the missing mark set below could go unnoticed, and so could its removal.
  ReleaseSystemFunctionTable();
  const int now = GetTimeMilliSeconds();
  // Valid times are never negative, which leaves -1 free to mean that the timer function is
  // missing.
  EXPECT_GE(now, 0);
  PlatformModule_SetMissing("winmm.dll", "timeGetTime", true);
  ReleaseSystemFunctionTable();
  EXPECT_EQ(GetTimeMilliSeconds(), -1);
  PlatformModule_ResetMissing();
  ReleaseSystemFunctionTable();
  EXPECT_GE(GetTimeMilliSeconds(), now);
}

TEST(Time, CounterConversions) {
  const LONGLONG frequency = GetSysPerformanceFrequency();
  ASSERT_GT(frequency, 0);
  EXPECT_EQ(MilliSecondsToPerfCount(1000), frequency);
  EXPECT_EQ(MilliSecondsToPerfCount(0), 0);
  EXPECT_EQ(PerfCountToMicroSeconds(frequency), 1000000);
  EXPECT_EQ(PerfCountToNanoSeconds(frequency), 1000000000);
  // Three seconds are 3,000,000,000 ns, more than the 2,147,483,647 an int holds, so the result
  // stops at INT_MAX instead of wrapping.
  EXPECT_EQ(PerfCountToNanoSeconds(frequency * 3), INT_MAX) << "beyond the int range";
  // Multiplying before dividing would fail here: at 10,000,000 counts a second, a year is about
  // 3.15e14 counts, and times 1,000,000 that passes the 64-bit limit of about 9.2e18.
  EXPECT_EQ(PerfCountToMicroSeconds(frequency * 86400LL * 365), 86400LL * 365 * 1000000)
      << "a year of counts does not overflow";
  const LONGLONG before = GetTimeMicroSeconds();
  Thread_Sleep(20);
  const LONGLONG elapsed = GetTimeMicroSeconds() - before;
  // The lower bound leaves 5 ms for timer granularity, and the wide upper bound keeps a busy
  // machine from failing the test.
  EXPECT_GE(elapsed, 15000);
  EXPECT_LT(elapsed, 2000000);
}

// Short sleeps, one after another on one thread's timer and at once on
// several threads: each lasts at least its span, and a span of 0 returns.
TEST(Time, MicroSecondSleepsLastTheirSpanOnEveryThread) {
  // Stores how far each sleep overran its span: 1620 microseconds measured for a span of 1500
  // gives 120. A negative value means the sleep returned early.
  auto sleepAll = [](std::vector<LONGLONG>* shortest) {
    for (LONGLONG span : {0LL, 200LL, 1500LL, 200LL, 50LL}) {
      const LONGLONG before = GetTimeMicroSeconds();
      Thread_SleepMicroSeconds(span);
      shortest->push_back(GetTimeMicroSeconds() - before - span);
    }
  };
  // One vector per thread, with index 0 for the main thread, so the threads write without a lock
  // and the joins come before the reads.
  std::vector<LONGLONG> slack[4];
  sleepAll(&slack[0]);
  std::vector<std::thread> others;
  for (int i = 1; i < 4; ++i) others.emplace_back(sleepAll, &slack[i]);
  for (std::thread& t : others) t.join();
  for (const auto& thread : slack) {
    ASSERT_EQ(5u, thread.size());
    for (LONGLONG s : thread) EXPECT_GE(s, 0);
  }
  sleepAll(&slack[0]);  // the main thread's timer again, after the others ended
  for (LONGLONG s : slack[0]) EXPECT_GE(s, 0);
}

// ---------------------------------------------------------------- start and end

constexpr int kMaxSteps = 40;

// Records every step; the steps named in `real` also run their own start
// and end.
struct StepRecorder {
  // Holds "+name" for a start and "-name" for an end, in call order.
  std::vector<std::string> events;
  // Index of the step whose start reports failure; -1 matches no step.
  int failAt = -1;
  // StartedMark runs for real by default, as the tests read IsLibraryStarted after a start.
  std::vector<std::string> real = {"StartedMark"};
  // The table rows as they were before the recorders replaced their functions; real steps are
  // called through these.
  std::vector<LibraryStep> saved;
  bool IsReal(int i) const { return std::find(real.begin(), real.end(), g_LibraryStartSteps[i].name) != real.end(); }
};
// Global because the step functions take no argument and so have no other way to reach the
// recorder.
StepRecorder g_Recorder;

// Each table row needs its own function, and the template index tells it which row it serves. The
// event is noted before the failure check, so a failing step still shows its "+". A real step
// without a start function counts as a success.
template <int I>
int RecordStart() {
  g_Recorder.events.push_back(std::string("+") + g_LibraryStartSteps[I].name);
  if (I == g_Recorder.failAt) return -1;
  return g_Recorder.IsReal(I) && g_Recorder.saved[I].start ? g_Recorder.saved[I].start() : 0;
}
template <int I>
int RecordEnd() {
  g_Recorder.events.push_back(std::string("-") + g_LibraryStartSteps[I].name);
  return g_Recorder.IsReal(I) && g_Recorder.saved[I].end ? g_Recorder.saved[I].end() : 0;
}
// Copies the rows first, then overwrites the start and end of each. The index pack is fixed at
// compile time while the row count is read at run time, so surplus indexes do nothing: with 30
// rows, 30 to 39 are skipped. Names stay untouched, since the recorders look them up.
template <std::size_t... I>
void InstallRecorders(std::index_sequence<I...>, std::vector<LibraryStep>& saved) {
  saved.assign(g_LibraryStartSteps, g_LibraryStartSteps + g_LibraryStartStepCount);
  ((I < g_LibraryStartStepCount
        ? (void)(g_LibraryStartSteps[I].start = RecordStart<I>, g_LibraryStartSteps[I].end = RecordEnd<I>)
        : (void)0),
   ...);
}

class LibraryStart : public ::testing::Test {
 protected:
  void SetUp() override {
    // A longer table would leave its last rows without recorders, and their real steps would run.
    ASSERT_LE(g_LibraryStartStepCount, static_cast<std::size_t>(kMaxSteps));
    InstallRecorders(std::make_index_sequence<kMaxSteps>(), saved_);
    // The reset also empties the saved rows, so they are handed over afterwards.
    g_Recorder = StepRecorder{};
    g_Recorder.saved = saved_;
  }
  void TearDown() override {
    // Ends the library while the recorders are still installed. With the table restored first,
    // real end functions would run for steps that were only recorded.
    LibraryEnd();
    std::copy(saved_.begin(), saved_.end(), g_LibraryStartSteps);
  }
  // Gives the first match or -1. Since -1 is smaller than any real position, callers check for
  // presence before comparing order.
  static int IndexOf(const std::vector<std::string>& events, const std::string& event) {
    auto it = std::find(events.begin(), events.end(), event);
    return it == events.end() ? -1 : static_cast<int>(it - events.begin());
  }
  static int StepIndex(const char* name) {
    for (std::size_t i = 0; i < g_LibraryStartStepCount; ++i)
      if (std::strcmp(g_LibraryStartSteps[i].name, name) == 0) return static_cast<int>(i);
    return -1;
  }
  std::vector<LibraryStep> saved_;
};

TEST_F(LibraryStart, RunsEveryStepInOrderThenEndsThemInEndOrder) {
  ASSERT_EQ(LibraryInit(), 0);
  EXPECT_EQ(IsLibraryStarted(), 1);
  std::vector<std::string> expectedStart;
  for (std::size_t i = 0; i < g_LibraryStartStepCount; ++i)
    expectedStart.push_back(std::string("+") + g_LibraryStartSteps[i].name);
  EXPECT_EQ(g_Recorder.events, expectedStart);

  g_Recorder.events.clear();
  EXPECT_EQ(LibraryInit(), 0) << "a second start does nothing";
  EXPECT_TRUE(g_Recorder.events.empty());

  LibraryEnd();
  EXPECT_EQ(IsLibraryStarted(), 0);
  std::vector<std::string> expectedEnd;
  for (std::size_t i = 0; i < g_LibraryEndOrderCount; ++i)
    expectedEnd.push_back(std::string("-") + g_LibraryEndOrder[i]);
  EXPECT_EQ(g_Recorder.events, expectedEnd);
  // Together with the comparison above, this catches a step added to the start table but left out
  // of the end order.
  EXPECT_EQ(g_LibraryEndOrderCount, g_LibraryStartStepCount) << "every step has its end place";
}

TEST_F(LibraryStart, ModuleOrderOfTheSequences) {
  ASSERT_EQ(LibraryInit(), 0);
  LibraryEnd();
  const auto& e = g_Recorder.events;
  const std::pair<const char*, const char*> before[] = {
      {"+SystemFunctionTable", "+LogFile"},
      {"+LogFile", "+SystemInfo"},
      {"+SystemInfo", "+Sound"},
      {"+SoundConvert", "+Sound"},
      {"+MainWindow", "+Graphics"},
      {"+Graphics", "+KeyInput"},
      {"+KeyInput", "+StartedMark"},
      {"+StartedMark", "+LogOverlay"},
      {"+LogOverlay", "+Model"},
      {"+Model", "+Live2D"},
      {"-Live2D", "-Sound"},
      {"-Sound", "-Model"},
      {"-Sound", "-SoundConvert"},
      {"-Model", "-Graphics"},
      {"-Graphics", "-MainWindow"},
      {"-MainWindow", "-LogFile"},
  };
  for (const auto& [first, second] : before) {
    // Without these two checks a missing first event would yield -1 and pass as the earlier one.
    ASSERT_GE(IndexOf(e, first), 0) << first;
    ASSERT_GE(IndexOf(e, second), 0) << second;
    EXPECT_LT(IndexOf(e, first), IndexOf(e, second)) << first << " before " << second;
  }
}

TEST_F(LibraryStart, FailingStepEndsWhatStartedAndReturnsMinusOne) {
  g_Recorder.failAt = StepIndex("Graphics");
  ASSERT_GE(g_Recorder.failAt, 0);
  EXPECT_EQ(LibraryInit(), -1);
  EXPECT_EQ(IsLibraryStarted(), 0);
  const auto& e = g_Recorder.events;
  const int failed = IndexOf(e, "+Graphics");
  ASSERT_GE(failed, 0);
  // Splits the events around the failure: for +A, +B, +Graphics, -B, -A the failed index is 2,
  // giving two started and two ended.
  std::vector<std::string> started(e.begin(), e.begin() + failed);
  std::vector<std::string> ended(e.begin() + failed + 1, e.end());
  EXPECT_EQ(IndexOf(ended, "-Graphics"), -1) << "the failed step is not ended here";
  EXPECT_EQ(IndexOf(e, "+Model"), -1) << "nothing runs after the failure";
  ASSERT_EQ(ended.size(), started.size());
  for (const auto& s : started) EXPECT_GE(IndexOf(ended, "-" + s.substr(1)), 0) << s;
  // The expected ends follow the library's end order, filtered to the steps that had started,
  // which need not be the reverse of the start order.
  std::vector<std::string> expectedEnd;
  for (std::size_t i = 0; i < g_LibraryEndOrderCount; ++i) {
    const std::string name = g_LibraryEndOrder[i];
    if (IndexOf(started, "+" + name) >= 0) expectedEnd.push_back("-" + name);
  }
  EXPECT_EQ(ended, expectedEnd);

  g_Recorder.failAt = -1;
  EXPECT_EQ(LibraryInit(), 0) << "a later start runs again";
}

// A screen size no back end makes fails the start before the window or
// the device is made for it; one within the limits starts.
TEST_F(LibraryStart, AScreenNoBackEndMakesFailsTheStartBeforeTheWindow) {
  g_Recorder.real.push_back("ScreenSize");
  const GRAPHICS_SCREEN_SETTINGS saved = g_GraphicsScreen;
  // The limit is 16384 a side: one more in either width or height is refused, and 16384 by 16384
  // still starts.
  struct Case {
    int width, height, result;
  } cases[] = {{32767, 32767, -1}, {16385, 8, -1}, {8, 16385, -1}, {16384, 16384, 0}, {640, 480, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    g_Recorder.events.clear();
    // Setting the size succeeds even for sizes that are too large; the refusal comes from
    // LibraryInit.
    ASSERT_EQ(SetScreenModeParams(c.width, c.height, 32, 60), 0);
    EXPECT_EQ(LibraryInit(), c.result);
    EXPECT_EQ(IndexOf(g_Recorder.events, "+MainWindow") >= 0, c.result == 0);
    // Needed between cases, because a start on an already started library does nothing and would
    // return 0.
    LibraryEnd();
  }
  g_GraphicsScreen = saved;
}

// Unlike Graphics, a failing Live2D step does not stop the start, and its end function is still
// called later.
TEST_F(LibraryStart, IgnoredStepFailureKeepsTheStartGoing) {
  g_Recorder.failAt = StepIndex("Live2D");
  EXPECT_EQ(LibraryInit(), 0);
  LibraryEnd();
  EXPECT_GE(IndexOf(g_Recorder.events, "-Live2D"), 0);
}

TEST_F(LibraryStart, EndWithoutStartEndsNothing) {
  EXPECT_EQ(LibraryEnd(), 0);
  EXPECT_TRUE(g_Recorder.events.empty());
}

TEST_F(LibraryStart, SettingsBeforeStartOnly) {
  EXPECT_EQ(EnableDirectInput(1), 0);
  EXPECT_EQ(GetDirectInputSetting(), 1);
  ASSERT_EQ(LibraryInit(), 0);
  // Once started, the setters refuse with -1 and the earlier value stays in force.
  EXPECT_EQ(EnableDirectInput(0), -1);
  EXPECT_EQ(SetLibraryLogEnabled(1), -1);
  EXPECT_EQ(GetDirectInputSetting(), 1);
  EXPECT_EQ(g_LibraryState.mainThreadId, GetCurrentThreadId());
}

// The real log step with every other step recorded: the log file exists
// only when it was enabled before the start.
class LibraryLogStart : public LibraryStart {
 protected:
  void SetUp() override {
    // The base set-up comes first because it replaces the recorder, which would drop the LogFile
    // entry added next.
    LibraryStart::SetUp();
    g_Recorder.real.push_back("LogFile");
    // The process id keeps test processes running side by side out of each other's folder.
    folder_ = std::filesystem::temp_directory_path() / ("vrsys_log_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    // The library has to end first, as the log setting is refused while it is started. The working
    // directory is then moved back before the folder is removed.
    LibraryStart::TearDown();
    SetLibraryLogEnabled(0);
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_, previous_;
};

TEST_F(LibraryLogStart, OffUnlessEnabledBeforeStart) {
  SetLibraryLogEnabled(0);
  ASSERT_EQ(LibraryInit(), 0);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "Log.txt"));
  LibraryEnd();

  SetLibraryLogEnabled(1);
  ASSERT_EQ(LibraryInit(), 0);
  LibraryEnd();
  std::ifstream file(folder_ / "Log.txt", std::ios::binary);
  ASSERT_TRUE(file.good());
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 2u);
  // FF FE is the byte order mark of little-endian UTF-16, so the log begins as a UTF-16 text file.
  EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
}

// ---------------------------------------------------------------- system information

TEST(SystemInfo, RecordsTheLogicalProcessorCount) {
  // Cleared so that a count left by an earlier start cannot satisfy the check.
  g_LibraryState.logicalProcessorCount = 0;
  EXPECT_EQ(WriteSystemInfoToLog(), 0);
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  EXPECT_EQ(g_LibraryState.logicalProcessorCount, static_cast<int>(info.dwNumberOfProcessors));
  EXPECT_EQ(GetLogicalProcessorCount(), static_cast<int>(info.dwNumberOfProcessors));
}

}  // namespace
