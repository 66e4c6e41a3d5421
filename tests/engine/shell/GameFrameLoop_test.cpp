#include "engine/shell/GameFrameLoop.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/ScreenStateRecord.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/map/MapStateServices.h"
#include "engine/shell/GameScene.h"
#include "engine/base/InputPoll.h"
#include "engine/base/Random.h"
#include "engine/base/EngineGlobals.h"

namespace {

// A clock that moves only when the pacing waits or pumps, or a frame works.
int64_t g_NowUs = 0;
constexpr int64_t kPumpCostUs = 40;
int FakeNowMs() { return static_cast<int>(g_NowUs / 1000); }
int64_t FakeNowUs() { return g_NowUs; }
int FakeWait(int ms) {
  g_NowUs += int64_t{ms} * 1000;
  return 0;
}
int FakePump() {
  g_NowUs += kPumpCostUs;
  return 0;
}

class FramePacingTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = FramePacingClock;
    FramePacingClock = {FakeNowMs, FakeNowUs, FakeWait, FakePump, nullptr};
    g_NowUs = 1000000;
    pacing_ = FramePacing{};
    FramePacingEnter(pacing_, 1);
    FramePacingStartFrame(pacing_, 1.0f);
  }
  void TearDown() override { FramePacingClock = saved_; }

  // One pass: the wait, the frame start, then `workUs` of frame work.
  void Pass(int fps, int64_t workUs) {
    FramePacingWait(pacing_, fps, carry_);
    decisions_.push_back(pacing_.DrawDecision);
    starts_.push_back(g_NowUs);
    FramePacingStartFrame(pacing_, 1.0f);
    g_NowUs += workUs;
  }

  PacingClock saved_{};
  FramePacing pacing_;
  int32_t carry_ = 0;
  std::vector<int> decisions_;
  std::vector<int64_t> starts_;
};

TEST_F(FramePacingTest, TargetsByDivisor) {
  const int cases[][3] = {{1, 17, 50}, {2, 33, 100}, {3, 50, 149}};
  for (const auto& c : cases) {
    EXPECT_EQ(NormalFrameTarget(c[0]), c[1]);
    EXPECT_EQ(ThreeFrameLimit(c[0]), c[2]);
  }
}

TEST_F(FramePacingTest, SlowBranchNeverLeavesTwoFramesUndrawn) {
  for (int i = 0; i < 60; ++i) Pass(30, 40000);  // every frame 40 ms of work
  int undrawn = 0;
  for (std::size_t i = 1; i < decisions_.size(); ++i) {
    undrawn += decisions_[i] == 0;
    EXPECT_FALSE(decisions_[i] == 0 && decisions_[i - 1] == 0) << "pass " << i;
  }
  EXPECT_GT(undrawn, 20);
}

TEST_F(FramePacingTest, SlowBranchLateFramesSkipOneThenDraw) {
  // The first pass after entry leaves the lateness at -17 ms (its decision
  // was 0), which absorbs the first late frame.
  Pass(30, 1000);
  Pass(30, 30000);
  Pass(30, 30000);
  Pass(30, 30000);
  Pass(30, 1000);
  Pass(30, 1000);
  EXPECT_EQ(decisions_, (std::vector<int>{1, 1, 1, 0, 1, 1}));
}

TEST_F(FramePacingTest, SlowBranchOnTimeKeepsThreeFramesAtTheLimit) {
  for (int i = 0; i < 12; ++i) Pass(30, 2000);
  for (std::size_t i = 6; i + 3 < starts_.size(); ++i) {
    const int64_t threeFrames = starts_[i + 3] - starts_[i];
    EXPECT_GE(threeFrames, 50000) << i;
    EXPECT_LT(threeFrames, 52000) << i;
  }
  for (int d : decisions_) EXPECT_EQ(d, 1);
}

TEST_F(FramePacingTest, FullSpeedFramesLastJustOver16650Microseconds) {
  for (int i = 0; i < 10; ++i) Pass(60, 3000);
  for (std::size_t i = 1; i < starts_.size(); ++i) {
    const int64_t frame = starts_[i] - starts_[i - 1];
    EXPECT_GT(frame, FULL_SPEED_FRAME_US) << i;
    EXPECT_LE(frame, FULL_SPEED_FRAME_US + kPumpCostUs) << i;
  }
}

// A sleep that wakes a set time late, with the time left of the frame when
// it was asked for and the pumps after it.
int64_t g_SleepLateUs = 0;
std::vector<int64_t> g_SleepsLeftUs;
int64_t g_FrameStartUs = 0;
int g_PumpsSinceSleep = 0;
void FakeSleepUs(int64_t us) {
  g_SleepsLeftUs.push_back(FULL_SPEED_FRAME_US - (g_NowUs - g_FrameStartUs));
  g_NowUs += us + g_SleepLateUs;
  g_PumpsSinceSleep = 0;
}
int CountedPump() {
  ++g_PumpsSinceSleep;
  return FakePump();
}

// The frame's end is slept to once, to just past it, and the pump on waking
// ends the wait: the frame lasts the sleep's lateness and a pump beyond
// 16650 µs.  Frame work of whole milliseconds and at most 600 µs leaves
// some of the frame after the coarse wait and its first pump, whatever the
// frame's start.
TEST_F(FramePacingTest, FullSpeedSleepsToJustPastTheFrameEndAndPumpsOnWaking) {
  FramePacingClock.SleepUs = FakeSleepUs;
  FramePacingClock.Pump = CountedPump;
  for (int64_t lateUs : {0, 100, 300}) {
    g_SleepLateUs = lateUs;
    for (int64_t workUs : {3000, 3400, 3600, 2100, 2600}) {
      SCOPED_TRACE(testing::Message() << "late " << lateUs << " work " << workUs);
      g_SleepsLeftUs.clear();
      g_FrameStartUs = static_cast<int64_t>(pacing_.FrameStartUs);
      g_NowUs += workUs;
      FramePacingWait(pacing_, 60, carry_);
      const int64_t frame = g_NowUs - g_FrameStartUs;
      EXPECT_GT(frame, FULL_SPEED_FRAME_US);
      EXPECT_LE(frame, FULL_SPEED_FRAME_US + 1 + lateUs + kPumpCostUs);
      ASSERT_EQ(1u, g_SleepsLeftUs.size());
      EXPECT_GE(g_SleepsLeftUs[0], 0);
      EXPECT_EQ(1, g_PumpsSinceSleep);
      FramePacingStartFrame(pacing_, 1.0f);
    }
  }
}

TEST_F(FramePacingTest, FullSpeedDrawsOnceTheAccumulatorReachesOne) {
  // Frame-skip mode 2 at full speed: the decision rises at the fifth pass
  // and is never set back (the mode thins out drawing only in the slow branch).
  pacing_.DrawDecision = 0;
  pacing_.DrawAccumulator = 0.0f;
  std::vector<int> seen;
  for (int i = 0; i < 6; ++i) {
    FramePacingWait(pacing_, 60, carry_);
    seen.push_back(pacing_.DrawDecision);
    FramePacingStartFrame(pacing_, 0.25f);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, 0, 1, 1}));
}

TEST_F(FramePacingTest, FullSpeedUsesAndClearsTheWaitCarry) {
  carry_ = 5;
  const int64_t before = g_NowUs;
  FramePacingWait(pacing_, 60, carry_);
  EXPECT_EQ(carry_, 0);
  // 5 + 16 ms of coarse wait, beyond the 16650 µs of the spin.
  EXPECT_GE(g_NowUs - before, 21000);
}

TEST_F(FramePacingTest, FrameCountersGiveFramesPerSecond) {
  for (int frame = 0; frame < 121; ++frame) {
    UpdateFrameCounters(1);
    g_NowUs += 16667;
  }
  EXPECT_GE(FramesPerSecond, 59);
  EXPECT_LE(FramesPerSecond, 61);
  for (int frame = 0; frame < 61; ++frame) {  // one second at 30 frames per second
    UpdateFrameCounters(1);
    g_NowUs += 33333;
  }
  EXPECT_GE(FramesPerSecond, 29);
  EXPECT_LE(FramesPerSecond, 31);
}

}  // namespace

namespace {

// A replay ended by the cancel button: the frame it was held in is updated,
// and the next pass sets scene 0 and returns before another update.
TEST_F(FramePacingTest, AReplayThatEndsSetsSceneZeroBeforeTheNextUpdate) {
  ReplayRecorder.Codes = {REPLAY_SEED_ENTRY, 5};
  ReplayRecorder.Values = {99, 0};
  ReplayRecorder.Cursor = 0;
  ReplayPlaying = 1;
  ReplayEnded = 0;
  SystemRuntime.Scene = 1;
  ScreenState.FrameCounter = 0;
  InputState.ForcedButton[BUTTON_CANCEL] = 1;
  CurrentMap.MapNumber = 1;  // on a map already: the frame makes no transfer
  GameScene scene;
  GameFrameLoop(scene);
  CurrentMap.MapNumber = -1;
  EXPECT_EQ(SystemRuntime.Scene, 0);
  EXPECT_EQ(ScreenState.FrameCounter, 1);
  EXPECT_EQ(ReplayPlaying, 0);
  EXPECT_EQ(ReplayEnded, 0);
  EXPECT_EQ(ReplayRecorder.PlayedFrames, 1);
  SystemRuntime.Scene = 1;
}

// A replay that runs out reports it once and waits for the player, whose
// keys the report's input poll reads (here a forced decide button): the poll
// does not ask the exhausted replay again.
TEST_F(FramePacingTest, AReplayThatRunsOutReportsOnceAndWaitsForThePlayer) {
  ReplayRecorder.Codes = {REPLAY_SEED_ENTRY};
  ReplayRecorder.Values = {99};
  ReplayRecorder.Cursor = 0;
  ReplayPlaying = 1;
  ReplayEnded = 0;
  SystemRuntime.Scene = 1;
  InputState.Button[BUTTON_DECIDE] = 0;
  InputState.ForcedButton[BUTTON_DECIDE] = 1;
  const int reports = LastRuntimeError.Count;
  uint8_t bits[8];
  ReplayNextInput(bits);
  EXPECT_EQ(LastRuntimeError.Count, reports + 1);
  EXPECT_EQ(ReplayEnded, 1);
  EXPECT_EQ(ReplayPlaying, 1);
  ReplayPlaying = ReplayEnded = 0;
}

}  // namespace
