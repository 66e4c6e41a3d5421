// WaitMilliSeconds over a fake clock: the time it waits, how often it pumps,
// its early return when the pump reports the end, and the deadline kept when
// a sleep wakes late.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Source/Library/Main/Windows/VrWindow.h"

using namespace ViRer;

namespace {

// The fake clock moves only when the wait sleeps, yields or pumps.
struct FakeWaitClock {
  LONGLONG now = 0;
  LONGLONG sleepLateUs = 0;  // how late every sleep wakes
  LONGLONG tailLateUs = 0;   // and the tail's sleep besides
  int endAtPump = 0;         // the pump call (1-based) that reports the end; 0: never
  std::vector<LONGLONG> pumps;
  int yields = 0;
};
FakeWaitClock g_Clock;

constexpr LONGLONG kPumpCostUs = 30;
constexpr LONGLONG kYieldCostUs = 2;

LONGLONG FakeNow() { return g_Clock.now; }
int FakePump() {
  g_Clock.pumps.push_back(g_Clock.now);
  g_Clock.now += kPumpCostUs;
  return g_Clock.endAtPump != 0 && static_cast<int>(g_Clock.pumps.size()) >= g_Clock.endAtPump ? -1 : 0;
}
void FakeSleepMs(DWORD ms) {
  if (ms == 0) {
    ++g_Clock.yields;
    g_Clock.now += kYieldCostUs;
    return;
  }
  g_Clock.now += LONGLONG{ms} * 1000 + g_Clock.sleepLateUs;
}
void FakeSleepUs(LONGLONG us) {
  if (us > 0) g_Clock.now += us + g_Clock.sleepLateUs + g_Clock.tailLateUs;
}

class WaitMilliSecondsTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_WindowWaitSteps;
    g_WindowWaitSteps = {FakeNow, FakePump, FakeSleepMs, FakeSleepUs};
    g_Clock = FakeWaitClock{};
    g_Clock.now = 5000000;
  }
  void TearDown() override { g_WindowWaitSteps = saved_; }
  WindowWaitSteps saved_{};
};

struct WaitCase {
  int ms;
  LONGLONG lateUs;
  int pumps;  // the pump passes expected
};

TEST_F(WaitMilliSecondsTest, WaitsTheTimePumpingEveryMillisecond) {
  // Pump steps run while more than 4 ms remain; each costs a millisecond
  // and the sleep's lateness.
  const WaitCase cases[] = {{0, 0, 0},     {1, 0, 0},     {2, 0, 0},    {5, 0, 1},   {16, 0, 12},
                            {16, 100, 11}, {16, 300, 10}, {5, 300, 1}, {4, 300, 0}, {1, 300, 0}};
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ms << " ms, sleeps " << c.lateUs << " us late");
    g_Clock.pumps.clear();
    g_Clock.sleepLateUs = c.lateUs;
    const LONGLONG start = g_Clock.now;
    const LONGLONG deadline = start + LONGLONG{c.ms} * 1000;
    EXPECT_EQ(WaitMilliSeconds(c.ms), 0);
    EXPECT_GE(g_Clock.now, deadline);
    EXPECT_LE(g_Clock.now, deadline + kYieldCostUs);  // the poll ends it at the deadline
    EXPECT_EQ(static_cast<int>(g_Clock.pumps.size()), c.pumps);
    LONGLONG previous = start;
    for (LONGLONG at : g_Clock.pumps) {
      EXPECT_LE(at - previous, 1000 + c.lateUs + kPumpCostUs);
      previous = at;
    }
    // After the last pump: at most the last step, the sleep to 0.5 ms before
    // the deadline and the poll.
    EXPECT_LE(deadline - previous, 5000 + c.lateUs + kPumpCostUs);
  }
}

TEST_F(WaitMilliSecondsTest, ReturnsAtOnceWhenThePumpReportsTheEnd) {
  for (int endAt : {1, 3}) {
    SCOPED_TRACE(endAt);
    g_Clock.pumps.clear();
    g_Clock.endAtPump = endAt;
    const LONGLONG start = g_Clock.now;
    EXPECT_EQ(WaitMilliSeconds(16), -1);
    ASSERT_EQ(static_cast<int>(g_Clock.pumps.size()), endAt);
    EXPECT_EQ(g_Clock.now, g_Clock.pumps.back() + kPumpCostUs);  // no sleep after the end
    EXPECT_LT(g_Clock.now - start, 16000);
  }
}

TEST_F(WaitMilliSecondsTest, ASleepThatWakesPastTheDeadlineEndsTheWait) {
  // The pump steps end 3.64 ms before the deadline; the tail's sleep of
  // 3.14 ms wakes 1.2 ms late.
  g_Clock.tailLateUs = 1200;
  const LONGLONG deadline = g_Clock.now + 16000;
  EXPECT_EQ(WaitMilliSeconds(16), 0);
  EXPECT_EQ(g_Clock.yields, 0);  // nothing left to poll
  EXPECT_EQ(g_Clock.now, deadline + 700);
}

TEST_F(WaitMilliSecondsTest, TheTailSleepsInsteadOfPolling) {
  const LONGLONG start = g_Clock.now;
  g_Clock.sleepLateUs = 100;
  EXPECT_EQ(WaitMilliSeconds(16), 0);
  // The polled part is what the last sleep left of the final half millisecond.
  EXPECT_LE(g_Clock.yields * kYieldCostUs, 500);
  EXPECT_GE(g_Clock.now, start + 16000);
}

TEST_F(WaitMilliSecondsTest, SleepsThatWakeOnTimeLeaveTheLeastToThePoll) {
  struct Case {
    LONGLONG lateUs;
    LONGLONG mostPolledUs;
  };
  // The short sleeps stop 5 µs beyond the lateness seen; a sleep too late
  // for them leaves the half millisecond's rest to the poll.
  const Case cases[] = {{0, 5 + kYieldCostUs}, {20, 5 + kYieldCostUs}, {100, 5 + kYieldCostUs}, {300, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lateUs);
    g_Clock.yields = 0;
    g_Clock.sleepLateUs = c.lateUs;
    const LONGLONG deadline = g_Clock.now + 16000;
    EXPECT_EQ(WaitMilliSeconds(16), 0);
    EXPECT_GE(g_Clock.now, deadline);
    EXPECT_LE(g_Clock.now, deadline + kYieldCostUs);
    EXPECT_LE(g_Clock.yields * kYieldCostUs, c.mostPolledUs);
  }
}

}  // namespace
