/*
 * Turns the polled directions into counts of held frames and derives new presses and repeats from
 * them. UpdateDirectionHold has to run in a frame before the two queries, which only read the
 * shared counts.
 */
#include "engine/base/DirectionRepeat.h"

#include "engine/base/EngineGlobals.h"
#include "engine/base/InputPoll.h"
#include "engine/base/ScreenStateRecord.h"

namespace {

struct DirectionHold {
  int32_t frame = -1;
  int32_t held[4] = {};  // frames held, this one included; 0 while up
};
DirectionHold Hold;

constexpr int32_t kFrameCounterModulus = 10000000;

int32_t RepeatFrames(int k) {
  const int32_t frames = ScreenState.SystemValues.Values[k] / (FrameDivisor > 0 ? FrameDivisor : 1);
  return frames > 1 ? frames : 1;
}

bool ValidDirection(int d) { return d >= 0 && d < 4; }

}  // namespace

void UpdateDirectionHold() {
  const int32_t now = ScreenState.FrameCounter;
  if (Hold.frame == now) return;
  // After frames without a poll a held direction counts as held from
  // before: not a new press.
  const bool continuous = (Hold.frame + 1) % kFrameCounterModulus == now;
  // Starting at 2 after a gap keeps the count from ever being 1, the value that means a new press.
  for (int d = 0; d < 4; ++d) Hold.held[d] = !InputState.Direction[d] ? 0 : continuous ? Hold.held[d] + 1 : 2;
  Hold.frame = now;
}

bool DirectionNewlyPressed(int d) { return ValidDirection(d) && Hold.held[d] == 1; }

bool DirectionPressedOrRepeated(int d) {
  if (!ValidDirection(d)) return false;
  const int32_t h = Hold.held[d];
  if (h == 1) return true;
  const int32_t first = RepeatFrames(15), between = RepeatFrames(16);
  // With a first delay of 20 and a step of 5, repeats fall on counts 21, 26, 31. A released
  // direction has count 0 and fails the first test.
  return h - 1 >= first && (h - 1 - first) % between == 0;
}

void ResetDirectionHold() { Hold = DirectionHold{}; }
