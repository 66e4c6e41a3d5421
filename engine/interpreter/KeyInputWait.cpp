// The key-input wait: once per frame while command 123 waits, the frame's
// input turned into one number by the command's input kind, stored when it
// is not 0.
#include <cmath>
#include <initializer_list>

#include "Source/Library/Main/Windows/VrInputWin.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/InputPoll.h"
#include "engine/base/DirectionRepeat.h"

namespace {

// With several directions held the first test wins: up and right together give 8.
int32_t FourWayCode(const InputStateRecord& in) {
  if (in.Direction[DIR_UP]) return 8;
  if (in.Direction[DIR_DOWN]) return 2;
  if (in.Direction[DIR_LEFT]) return 4;
  if (in.Direction[DIR_RIGHT]) return 6;
  return 0;
}

// Opposite directions cancel out. Up and right give 5 + 1 + 3 = 9; the middle 5 is reported as 0,
// no input.
int32_t EightWayCode(const InputStateRecord& in) {
  const int dx = (in.Direction[DIR_RIGHT] ? 1 : 0) - (in.Direction[DIR_LEFT] ? 1 : 0);
  const int dy = (in.Direction[DIR_UP] ? 1 : 0) - (in.Direction[DIR_DOWN] ? 1 : 0);
  return dx == 0 && dy == 0 ? 0 : 5 + dx + 3 * dy;
}

bool AnyPressOrRepeat(std::initializer_list<int> directions) {
  for (int d : directions)
    if (DirectionPressedOrRepeated(d)) return true;
  return false;
}

constexpr std::initializer_list<int> kAllDirections = {DIR_UP, DIR_DOWN, DIR_LEFT, DIR_RIGHT};

// The index d must be 0 to 3, as it picks both the held state and the code. While waiting, a new
// press of d counts even with the gate closed; with it open, a press or repeat of another
// direction also lets the held d through.
int32_t OneDirection(int d, bool waiting, bool gate) {
  static const int32_t kCodes[4] = {8, 2, 4, 6};
  if (!InputState.Direction[d]) return 0;
  if (!waiting) return kCodes[d];
  return DirectionNewlyPressed(d) || (gate && AnyPressOrRepeat(kAllDirections)) ? kCodes[d] : 0;
}

int32_t VerticalCode(const InputStateRecord& in) { return in.Direction[DIR_UP] ? 8 : in.Direction[DIR_DOWN] ? 2 : 0; }
int32_t HorizontalCode(const InputStateRecord& in) {
  return in.Direction[DIR_LEFT] ? 4 : in.Direction[DIR_RIGHT] ? 6 : 0;
}

// The held code of a sub-kind, or while waiting only in a frame where one
// of its directions is newly pressed or repeats.
int32_t DirectionCode(int sub, bool waiting, bool gate) {
  const InputStateRecord& in = InputState;
  // Single directions go before the gate test because OneDirection applies the gate only to
  // repeats, not to a new press.
  if (sub >= 3 && sub <= 6) return OneDirection(sub - 3, waiting, gate);
  if (waiting && !gate) return 0;
  switch (sub) {
    case 1: return !waiting || AnyPressOrRepeat(kAllDirections) ? FourWayCode(in) : 0;
    case 2: return !waiting || AnyPressOrRepeat(kAllDirections) ? EightWayCode(in) : 0;
    case 7: return !waiting || AnyPressOrRepeat({DIR_UP, DIR_DOWN}) ? VerticalCode(in) : 0;
    case 8: return !waiting || AnyPressOrRepeat({DIR_LEFT, DIR_RIGHT}) ? HorizontalCode(in) : 0;
    default: return 0;
  }
}

// One code per frame, in the order decide 10, cancel 11, sub 12, then directions. A waiting
// command takes buttons pressed in this frame, one that does not wait takes held buttons.
int32_t GameButtons(EventInterpreter& interp, int flags, int sub) {
  const InputStateRecord& in = InputState;
  const bool waiting = interp.keyWait != 0;
  const int32_t decideRepeat = GetSystemValue(59), cancelRepeat = GetSystemValue(60);
  const auto button = [&](int b) { return waiting ? in.GameButtonPressed[b] != 0 : in.GameButton[b] != 0; };
  if ((flags & 0x10) && (button(BUTTON_DECIDE) || (waiting && decideRepeat == 1 && (in.PadButtons & 1)))) return 10;
  if ((flags & 0x20) && (button(BUTTON_CANCEL) || (waiting && cancelRepeat == 1 && (in.PadButtons & 2)))) return 11;
  if ((flags & 0x40) && button(BUTTON_SUB)) return 12;
  // While waiting, a held decide or cancel button closes the gate if bit 0 of its system value is
  // set, which holds back the direction codes. Without a wait the gate has no effect.
  bool gate = true;
  if ((decideRepeat & 1) && in.GameButton[BUTTON_DECIDE]) gate = false;
  if ((cancelRepeat & 1) && in.GameButton[BUTTON_CANCEL]) gate = false;
  return DirectionCode(sub, waiting, gate);
}

// Only the buttons of sub-kind 0 depend on the wait; position and wheel are the current values in
// both cases.
int32_t Mouse(EventInterpreter& interp, int flags, int sub) {
  const InputStateRecord& in = InputState;
  const uint8_t* buttons = interp.keyWait ? in.MouseButtonPressed : in.MouseButton;
  switch (sub) {
    case 0:
      if ((flags & 0x10) && buttons[0]) return 20;
      if ((flags & 0x20) && buttons[1]) return 21;
      if ((flags & 0x40) && buttons[2]) return 22;
      return 0;
    case 1: return in.MouseX;
    case 2: return in.MouseY;
    case 3: return in.MouseWheel;
    default: return 0;
  }
}

// Tenths of a degree: positive x gives 0, positive y 900, negative x 1800, negative y 2700. The
// early return keeps a centred stick from coming out as 2700.
int32_t StickDirection(int32_t x, int32_t y) {
  if (x == 0 && y == 0) return 0;
  const double turn = std::atan2(static_cast<double>(x), static_cast<double>(-y)) / -M_PI * 1800.0;
  return ((2700 - static_cast<int32_t>(std::trunc(turn))) % 3600 + 3600) % 3600;
}

int32_t Analog(int sub) {
  const int32_t* a = InputState.Analog;
  const int32_t x = sub <= 4 ? a[0] : a[2], y = sub <= 4 ? a[1] : a[3];
  switch (sub) {
    case 1:
    case 5: return y;
    case 2:
    case 6: return x;
    case 3:
    case 7: return StickDirection(x, y);
    case 4:
    // Squaring in double avoids integer overflow, and the length is cut to a whole number: 600 and
    // 800 give 1000.
    case 8: return static_cast<int32_t>(std::sqrt(double{1.0} * x * x + double{1.0} * y * y));
    case 9:
    // Scales 255 to 1000; a trigger value of 128 gives 501.
    case 10: return InputState.Trigger[sub - 9] * 1000 / 255;
    case 11: return a[4];
    default: return 0;
  }
}

int32_t Pov(int sub) {
  const int32_t pov = InputState.PadPov;
  if (InputState.PovCentred || pov < 0) return 0;
  // The angle is in hundredths of a degree, clockwise from up. Both ends of each range are
  // included, so a diagonal belongs to two directions: 4500 is up and right.
  const bool up = pov <= 4500 || pov >= 31500, down = pov >= 13500 && pov <= 22500;
  const bool left = pov >= 22500 && pov <= 31500, right = pov >= 4500 && pov <= 13500;
  switch (sub) {
    case 1: return pov == 0 ? 8 : pov == 9000 ? 6 : pov == 18000 ? 2 : pov == 27000 ? 4 : 0;
    case 2: {
      static const int32_t kEight[8] = {8, 9, 6, 3, 2, 1, 4, 7};
      // Only exact multiples of 4500 count, such as 13500 / 4500 = 3 for code 3; the limit of
      // 36000 keeps the index inside the table.
      return pov % 4500 == 0 && pov < 36000 ? kEight[pov / 4500] : 0;
    }
    case 3: return up ? 8 : 0;
    case 4: return down ? 2 : 0;
    case 5: return left ? 4 : 0;
    case 6: return right ? 6 : 0;
    case 7: return down ? 2 : up ? 8 : 0;
    case 8: return left ? 4 : right ? 6 : 0;
    default: return 0;
  }
}

int32_t ClampTo(int32_t value, int32_t high) { return value < 0 ? 0 : value > high ? high : value; }

// Touch point n in screen pixels; -1 for a point beyond the count or unread.
int32_t Touch(int32_t n, int sub) {
  if (n < 0 || n >= ViRer::GetTouchPointCount()) return -1;
  int x = 0, y = 0, id = 0;
  if (ViRer::GetTouchPoint(n, &x, &y, &id, nullptr, nullptr) != 0) return -1;
  const int scale = DisplayScale > 0 ? DisplayScale : 1;
  switch (sub) {
    case 1: return ClampTo(x / scale, ScreenWidth / scale);
    case 2: return ClampTo(y / scale, ScreenHeight / scale);
    // INT32_MIN has no positive counterpart in 32 bits, so it is replaced before the sign is
    // turned.
    case 3: return id == INT32_MIN ? INT32_MAX : (id < 0 ? -id : id);
    default: return -1;
  }
}

}  // namespace

// Serves both the first reading of the command and the later polls of its wait. Nothing is read or
// stored after a load, while the text input result is 1, or without a command list.
void EventInterpreterPollKeyInput(EventInterpreter& interp) {
  if (GameLoadedFlag || TextInputResult == 1 || !interp.commands) return;
  // During the wait pc already stands behind the command, so its operands are one entry back.
  const int32_t at = interp.keyWait ? interp.pc - 1 : interp.pc;
  if (at < 0 || at >= static_cast<int32_t>(interp.commands->size())) return;
  const EventCommand& command = (*interp.commands)[at];
  // Bits 0 to 3 are the sub-kind, bits 4 to 6 the accepted buttons, bits 8 to 11 the input kind.
  // 0x032 means kind 0, decide and cancel, eight directions.
  const int flags = command.Argument(2), sub = flags & 15, kind = (flags >> 8) & 15;
  UpdateDirectionHold();
  int32_t v = 0;
  switch (kind) {
    case 0: v = GameButtons(interp, flags, sub); break;
    case 1: v = GetPressedKeyCode(0, interp.keyWait, interp.lastKeyCode, interp.keyDevice); break;
    case 2: v = GetPressedPadCode(0, interp.keyWait, interp.lastPadCode, interp.keyDevice); break;
    case 3: v = Mouse(interp, flags, sub); break;
    case 4: v = Analog(sub); break;
    case 5: v = Pov(sub); break;
    case 6: v = Touch(EventInterpreterGetValue(interp, command.Argument(3)), sub); break;
    default: break;
  }
  if (interp.keyWait) {
    // Zero means no input yet, so the wait goes on. A missing touch point gives -1, which is not 0
    // and therefore ends the wait.
    if (v == 0) return;
    EventInterpreterSetValue(interp, command.Argument(1), v);
    interp.keyWait = 0;
    return;
  }
  // Without a wait the result is stored even when it is 0.
  EventInterpreterSetValue(interp, command.Argument(1), v);
}
