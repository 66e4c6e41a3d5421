// The clock the frame pacing and the event run loop read.
#pragma once

#include <cstdint>

// The clock, wait and message pump the pacing runs on (the library's by
// default; a test gives its own).
struct PacingClock {
  int (*NowMs)();
  int64_t (*NowUs)();
  int (*WaitMs)(int milliSeconds);
  int (*Pump)();  // not 0 when the window closes or the library ends
  // Sleeps a span in microseconds; a clock without one only pumps while the
  // frame's end comes near.
  void (*SleepUs)(int64_t microSeconds);
};
extern PacingClock FramePacingClock;
