/*
 * Drives the game scene one pass at a time: it waits out the previous frame, shows its picture,
 * polls input, updates the game and decides whether to go on. The waits leave a draw decision in
 * FramePacing, which GameFrameUpdate reads later in the pass. The rate measured by
 * UpdateFrameCounters feeds back into FramePacingWait and picks the waiting branch of the next
 * pass. GameFrameLoopEnter must run before the first pass, because it fills the targets and the
 * duration history.
 */
#include "engine/shell/GameFrameLoop.h"

#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrInputWin.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/InputPoll.h"
#include "engine/presentation/MidiLibrary.h"
#include "engine/base/Random.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/presentation/SoundManager.h"

namespace {

constexpr int kFrameHistory = 4;
constexpr int kReplayFastTarget = 5;
constexpr int kReplayFastestTarget = 1;
constexpr int kBucketMs = 500;
constexpr int kSecondMs = 1000;

// Start times (microseconds) of the four latest frames, newest first, for
// the test-play overlay.
int64_t g_FrameStartHistory[kFrameHistory] = {};

// buckets holds the two latest closed counts and count the bucket being filled, so 30 + 30 frames
// read as 60 per second.
struct FrameCounterState {
  bool started = false;
  int count = 0;
  int buckets[2] = {0, 0};
  int bucketIndex = 0;
  int bucketStart = 0;
  int secondStart = 0;
  int intoSecond = 0;
};
FrameCounterState g_Counters;

void ShiftDurations(FramePacing& p, int32_t newest) {
  p.LastDurations[2] = p.LastDurations[1];
  p.LastDurations[1] = p.LastDurations[0];
  p.LastDurations[0] = newest;
}

// Pumps until more than 16650 µs have passed since the frame's start,
// sleeping after a pump to just past the end, so that the pump on waking is
// the last: a sleeping thread is woken on time where a spinning one loses
// its slice, and costs nothing while it waits.
void WaitForFrameEnd(const FramePacing& p) {
  const PacingClock& clock = FramePacingClock;
  const int64_t start = static_cast<int64_t>(p.FrameStartUs);
  while (clock.Pump() == 0) {
    const int64_t left = FULL_SPEED_FRAME_US - (clock.NowUs() - start);
    if (left < 0) return;
    // The extra microsecond puts the wake past the limit: 10000 µs into the frame, left is 6650,
    // the sleep 6651, and the next check sees -1 and returns. Without SleepUs the loop spins on
    // the pump.
    if (clock.SleepUs) clock.SleepUs(left + 1);
  }
}

void WaitFullSpeed(FramePacing& p, int32_t& waitCarry) {
  const PacingClock& clock = FramePacingClock;
  ShiftDurations(p, clock.NowMs() - p.FrameStartMs);
  p.Lateness = 0;
  // With no carry, a 10 ms frame waits 6 ms here and a 20 ms frame none; WaitForFrameEnd then
  // covers the rest in microseconds.
  const int32_t wait = waitCarry - p.LastDurations[0] + 16;
  clock.WaitMs(wait > 0 ? wait : 0);
  WaitForFrameEnd(p);
  waitCarry = 0;
  if (p.DrawAccumulator >= 1.0f) p.DrawDecision = 1;
}

// Used below full speed. Lateness adds up the milliseconds by which frames overran Target, and
// while it is positive a frame goes undrawn to catch up. The carry is extra waiting still owed,
// which lateness uses up first.
void WaitSlow(FramePacing& p, int32_t& waitCarry) {
  const PacingClock& clock = FramePacingClock;
  const int now = clock.NowMs();
  const uint8_t previousDecision = p.DrawDecision;
  const int32_t late = now - p.Target - p.FrameStartMs;
  p.Lateness += late > 0 ? late : 0;
  // After a skipped frame the sum starts again from that frame alone, and may become negative.
  if (previousDecision == 0) p.Lateness = late;
  ShiftDurations(p, now - p.FrameStartMs);
  if (p.Lateness > 0) {
    ++p.SkipCounter;
    p.DrawDecision = 0;
    // A second late frame in a row is drawn and clears the debt, so a slow machine still shows
    // every other frame.
    if (p.SkipCounter > 1) {
      p.DrawDecision = 1;
      p.SkipCounter = 0;
      p.Lateness = 0;
    }
    if (waitCarry >= 1) {
      // A carry of 10 against a lateness of 4 waits 6 ms; a carry of 3 against 10 waits nothing
      // and leaves a lateness of 7.
      if (waitCarry >= p.Lateness) {
        waitCarry -= p.Lateness;
        p.Lateness = 0;
        clock.WaitMs(waitCarry);
        waitCarry = 0;
      } else {
        p.Lateness -= waitCarry;
        waitCarry = 0;
      }
    }
    return;
  }
  // Fills the last three frames up to their common limit: at divisor 1, 17 + 17 + 10 = 44 of 50
  // waits 6 ms. After a skipped frame this wait is left out.
  if (previousDecision == 1) {
    const int32_t sum = p.LastDurations[0] + p.LastDurations[1] + p.LastDurations[2];
    const int32_t wait = p.ThreeFrameLimit - sum > 0 ? p.ThreeFrameLimit - sum : 0;
    clock.WaitMs(wait);
    p.LastDurations[0] += wait;
    waitCarry -= wait;
  }
  p.DrawDecision = 1;
  p.SkipCounter = 0;
  if (waitCarry >= 1) {
    clock.WaitMs(waitCarry);
    waitCarry = 0;
  }
}

void EndReplayIfAsked(FramePacing& p) {
  // Target is set afresh each pass, so fast replay lasts only while the button is held. WaitSlow
  // is the branch that reads it.
  p.Target = p.NormalTarget;
  if (!ReplayPlaying) return;
  if (InputState.Button[BUTTON_DECIDE])
    p.Target = InputState.Button[BUTTON_SUB] ? kReplayFastestTarget : kReplayFastTarget;
  if (InputState.Button[BUTTON_CANCEL]) ReplayEnded = 1;
}

void RecordFrameStart(int64_t now) {
  for (int i = kFrameHistory - 1; i > 0; --i) g_FrameStartHistory[i] = g_FrameStartHistory[i - 1];
  g_FrameStartHistory[0] = now;
}

void CloseSceneWindows() {
  ClearMessageWindow();
  ClearChoiceWindow();
}

void StopSceneSounds() {
  CloseSceneWindows();
  StopMidiPlayback();
  StopSoundEffects(0);
  ReleaseIdleSounds(1);
}

bool EnterFrameLoop(GameScene& scene) {
  FramePacing& p = scene.Pacing;
  p.DrawAccumulator = 0.0f;
  p.FrameStartMs = FramePacingClock.NowMs();
  GameSceneReset(scene);
  FramePacingEnter(p, FrameDivisor);
  ViRer::PumpWindowMessages();
  InputState.PovCentred = 1;
  ViRer::PumpWindowMessages();
  ViRer::JoypadDirectInputState pad{};
  ViRer::GetJoypadDirectInputState(1, &pad);
  if (pad.POV[0] != -1) InputState.PovCentred = 0;
  return ViRer::PumpWindowMessages() == 0;
}

}  // namespace

int32_t NormalFrameTarget(int divisor) { return static_cast<int32_t>(16.6 * divisor + 0.5); }
// Rounding once over three frames gives 50 at divisor 1, where three rounded targets of 17 would
// give 51.
int32_t ThreeFrameLimit(int divisor) { return static_cast<int32_t>(16.6 * divisor * 3 + 0.5); }

void FramePacingEnter(FramePacing& p, int divisor) {
  p.NormalTarget = NormalFrameTarget(divisor);
  p.ThreeFrameLimit = ThreeFrameLimit(divisor);
  p.Target = p.NormalTarget;
  // A history of zeros would make the first three-frame wait far too long.
  for (int32_t& duration : p.LastDurations) duration = p.NormalTarget;
  p.Lateness = 0;
  p.SkipCounter = 0;
}

void FramePacingWait(FramePacing& p, int framesPerSecond, int32_t& waitCarry) {
  if (framesPerSecond >= FULL_SPEED_FPS)
    WaitFullSpeed(p, waitCarry);
  else
    WaitSlow(p, waitCarry);
}

void FramePacingStartFrame(FramePacing& p, float drawRate) {
  p.DrawAccumulator += drawRate;
  p.FrameStartMs = FramePacingClock.NowMs();
  p.FrameStartUs = static_cast<uint64_t>(FramePacingClock.NowUs());
}

int UpdateFrameCounters(int countFrame) {
  FrameCounterState& c = g_Counters;
  const int now = FramePacingClock.NowMs();
  if (!c.started) {
    c.started = true;
    c.bucketStart = c.secondStart = now;
  }
  if (countFrame) {
    ++c.count;
    if (now - c.bucketStart >= kBucketMs) {
      c.buckets[c.bucketIndex] = c.count;
      c.bucketIndex ^= 1;
      c.count = 0;
      c.bucketStart = now;
    }
  }
  if (now - c.secondStart >= kSecondMs) {
    // Only whole seconds are moved on: after 2300 ms, 2 are added and 300 ms stay for the next
    // count, so no time is lost.
    const int seconds = (now - c.secondStart) / kSecondMs;
    ScreenState.WholeSeconds += seconds;
    c.secondStart += seconds * kSecondMs;
  }
  c.intoSecond = now - c.secondStart;
  FramesPerSecond = c.buckets[0] + c.buckets[1];
  return FramesPerSecond;
}

bool GameFrameLoopEnter(GameScene& scene) { return EnterFrameLoop(scene); }

bool GameFrameLoopPass(GameScene& scene) {
  FramePacing& p = scene.Pacing;
  FramePacingWait(p, FramesPerSecond, SystemRuntime.WaitCarry);
  FramePacingStartFrame(p, ScreenState.DrawRate);
  // Drawn was set by the previous pass's update; flipping straight after the wait shows pictures
  // at even intervals.
  if (p.Drawn) ViRer::FlipDrawScreen();
  PollInput(InputState);
  if (ReplayPlaying && ReplayEnded) {
    ReplayPlaying = ReplayEnded = 0;
    // Scene 0 makes RunSceneLoop start a new game.
    SystemRuntime.Scene = 0;
    CloseSceneWindows();
    return false;
  }
  RecordFrameStart(FramePacingClock.NowUs());
  GameFrameUpdate(scene);
  if (SystemRuntime.Scene == -1) return false;
  HandleSystemKeys();
  UpdateFrameCounters(1);
  if (SystemRuntime.Scene != 1) {
    StopSceneSounds();
    return false;
  }
  EndReplayIfAsked(p);
  return FramePacingClock.Pump() == 0;
}

void GameFrameLoop(GameScene& scene) {
  if (!GameFrameLoopEnter(scene)) return;
  while (GameFrameLoopPass(scene)) {
  }
}
