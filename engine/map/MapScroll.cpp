// The frame's advance of the map: scroll, shake, view effect, the events'
// updates and the animation counter.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/interpreter/EventInterpreter.h"
#include "engine/map/MapState.h"
#include "engine/map/MapUnits.h"
#include "engine/base/EngineGlobals.h"

namespace {

// This speed takes its own formula in BaseScrollSpeed; the values on either side of it follow
// powers of two.
constexpr int32_t kInstantSpeed = 8;

// Quarter pixels an axis moves per frame at the speed, before the share of
// the axis in the whole distance.
int64_t BaseScrollSpeed(int32_t speed, int64_t distance) {
  const int64_t tile = ChipSize;
  // The step grows with the distance, so a scroll along one axis alone covers it in a single
  // frame. The min keeps the product at 2000000000 or less, within int32_t.
  if (speed == kInstantSpeed) return 2 * tile * std::min<int64_t>(2000000000 / (2 * tile), distance);
  // Speed 4 gives 32 and speed 7 gives 256; above the instant speed the exponent is the speed
  // itself, so 9 gives 512.
  const double power = speed < kInstantSpeed ? std::pow(2.0, speed + 1) : std::pow(2.0, speed);
  return power >= 9.2e18 ? INT64_MAX : static_cast<int64_t>(power);
}

int32_t AxisStep(int64_t base, int64_t distance, double length) {
  // With base 32 and distances 300 and 400 the length is 500, and the axes step 19 and 25, so both
  // finish at about the same time.
  const double step = length > 0.0 ? static_cast<double>(base) * (static_cast<double>(distance) / length) : 0.0;
  const int64_t truncated = step >= 2147483647.0 ? INT32_MAX : static_cast<int64_t>(step);
  // At least 1, or a slow or very short axis would never use up its distance.
  return static_cast<int32_t>(std::max<int64_t>(truncated, 1));
}

// One axis of the scroll: forward adds (right or down), backward subtracts.
void ScrollAxis(int32_t& position, int32_t& distance, int32_t step, bool forward, bool loop, int32_t tiles,
                int32_t screenPixels) {
  if (distance <= 0) return;
  // The last step is cut to what remains: step 19 with 5 left moves 5.
  const int64_t m = std::clamp<int64_t>(step, -int64_t{distance}, distance);
  const int64_t span = int64_t{tiles} * ChipSize * 4;
  if (forward) {
    const int64_t moved = int64_t{position} + m;
    // A map smaller than the screen gets limit 0 and stays at its origin.
    const int64_t limit = std::max<int64_t>((int64_t{tiles} * ChipSize - screenPixels / DisplayScale) * 4, 0);
    position = ClampToInt32(loop ? moved : std::clamp<int64_t>(moved, 0, limit));
  } else if (!loop) {
    position = ClampToInt32(std::max<int64_t>(int64_t{position} - m, 0));
  } else if (span > 0) {
    // With span 2560, position 10 and a move of 30 this gives 2540. The second addition of span
    // lifts a negative remainder, and the test above keeps a map without tiles from dividing by
    // zero.
    position = ClampToInt32(((int64_t{position} + span - m) % span + span) % span);
  }
  // The full step is taken off even where the edge stopped the position, so a blocked scroll still
  // ends.
  distance = ClampToInt32(std::max<int64_t>(int64_t{distance} - step, 0));
}

void ShakeAxis(int32_t& power, int32_t speed, int32_t& duration, int32_t& offset, int32_t& direction) {
  // A shake whose duration has run out goes on until its offset is back at 0.
  if (duration <= 0 && offset == 0) return;
  // Three 32-bit factors times 64 can exceed 64 bits.
  const __int128 product = static_cast<__int128>(speed) * power * direction * 64;
  const __int128 divided = product / std::max(FrameDivisor, 1) / 10;
  const int64_t step = static_cast<int64_t>(std::clamp<__int128>(divided, INT32_MIN, INT32_MAX));
  const int64_t moved = int64_t{offset} + step;
  const bool sameSide = (offset > 0 && moved > 0) || (offset < 0 && moved < 0);
  // In the closing phase the offset moves on until it would reach or cross 0, then rests there:
  // offset 50 with step -80 becomes 0, not -30.
  offset = duration > 1 || sameSide ? ClampToInt32(moved) : 0;
  const int64_t swing = int64_t{power} * 128;
  if (offset > swing) direction = -1;
  if (offset < -swing) direction = 1;
  // A duration above 99999 is never counted down, so that shake keeps going until the value is
  // changed.
  if (duration >= 1 && duration <= 99999) --duration;
}

// Works back from the target, so no rounding error builds up and 0 frames left lands exactly on
// it: start 0, target 100, 3 of 10 frames left gives 70.
int32_t Glide(int32_t target, int32_t start, int32_t framesLeft, int32_t duration) {
  if (duration == 0) return target;
  const __int128 glide = static_cast<__int128>(int64_t{target} - start) * framesLeft / duration;
  return ClampToInt32(int64_t{target} - static_cast<int64_t>(glide));
}

}  // namespace

void MapState::StartScroll(int32_t dx, int32_t dy, int32_t speed) {
  // A distance of 0 gets the backward direction, which has no effect because ScrollAxis returns at
  // once.
  ScrollDirectionX = dx > 0 ? 6 : 4;
  ScrollDirectionY = dy > 0 ? 2 : 8;
  // Widened first, since the absolute value of the lowest int32_t does not fit in 32 bits.
  const int64_t ax = std::llabs(int64_t{dx}), ay = std::llabs(int64_t{dy});
  ScrollDistanceX = ClampToInt32(ax);
  ScrollDistanceY = ClampToInt32(ay);
  const double length = std::sqrt(static_cast<double>(ax) * ax + static_cast<double>(ay) * ay);
  ScrollStepX = AxisStep(BaseScrollSpeed(speed, ax), ax, length);
  ScrollStepY = AxisStep(BaseScrollSpeed(speed, ay), ay, length);
}

void MapState::UpdateShake() {
  ShakeAxis(Shake[SHAKE_POWER_X], Shake[SHAKE_SPEED_X], Shake[SHAKE_DURATION_X], Shake[SHAKE_OFFSET_X],
            Shake[SHAKE_DIRECTION_X]);
  ShakeAxis(Shake[SHAKE_POWER_Y], Shake[SHAKE_SPEED_Y], Shake[SHAKE_DURATION_Y], Shake[SHAKE_OFFSET_Y],
            Shake[SHAKE_DIRECTION_Y]);
}

void MapState::UpdateScroll() {
  FrameStepCounter = 0;
  RetiredEvents.clear();  // the interpreters of the last frame have returned
  if (EventRefreshRequest) RefreshEvents();
  ScrollAxis(ScrollX, ScrollDistanceX, ScrollStepX, ScrollDirectionX == 6, LoopX, GetWidth(), ScreenWidth);
  ScrollAxis(ScrollY, ScrollDistanceY, ScrollStepY, ScrollDirectionY == 2, LoopY, GetHeight(), ScreenHeight);
  UpdateShake();
  // The offset is in 2048ths of a tile: 640 with 32-pixel tiles is 10 pixels.
  ShakeOffsetX = ClampToInt32(int64_t{ChipSize} * Shake[SHAKE_OFFSET_X] / 2048);
  ShakeOffsetY = ClampToInt32(int64_t{ChipSize} * Shake[SHAKE_OFFSET_Y] / 2048);
  int32_t* view = ViewEffect;
  if (view[VIEW_FRAMES_LEFT] > 0) {
    if (--view[VIEW_FRAMES_LEFT] <= 0) view[VIEW_START_ZOOM] = view[VIEW_TARGET_ZOOM];
    const int32_t left = view[VIEW_FRAMES_LEFT], duration = view[VIEW_DURATION];
    view[VIEW_CURRENT_X] = Glide(view[VIEW_TARGET_X], view[VIEW_START_X], left, duration);
    view[VIEW_CURRENT_Y] = Glide(view[VIEW_TARGET_Y], view[VIEW_START_Y], left, duration);
    view[VIEW_CURRENT_ZOOM] = Glide(view[VIEW_TARGET_ZOOM], view[VIEW_START_ZOOM], left, duration);
  } else {
    view[VIEW_CURRENT_X] = view[VIEW_TARGET_X];
    view[VIEW_CURRENT_Y] = view[VIEW_TARGET_Y];
    view[VIEW_CURRENT_ZOOM] = view[VIEW_TARGET_ZOOM];
  }
  // An event's interpreter may set a map up: the new events wait a frame.
  const uint32_t generation = EventGeneration;
  // The size is read again on each pass, and events are reached by index, because an update may
  // replace the list.
  for (size_t i = 0; i < Events.size() && EventGeneration == generation; ++i) Events[i].Update();
  AnimationCounter = (AnimationCounter + 1) % MAP_ANIMATION_PERIOD;
}
