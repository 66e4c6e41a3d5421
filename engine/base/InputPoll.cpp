/*
 * Samples keyboard, pad and mouse once per call of PollInput and turns them into directions, game
 * buttons, mouse buttons and function keys, each with a held state and, for buttons and keys, a
 * newly-pressed one. The raw pad and key tables are read first, because the later steps work on
 * the record's tables rather than on the devices. Recording or playback of a replay then decides
 * what the game sees, and requests that forced input for the frame are dropped at the end. The
 * remaining functions assign keys and pad buttons to the three configurable buttons and scan
 * InputState for a pressed code.
 */
#include "engine/base/LibraryCalls.h"
#include "engine/base/InputPoll.h"

#include <cstring>

#include "Source/Library/Main/Windows/VrInputWin.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/DirectionRepeat.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/Random.h"

namespace {

// Switches every key and every input kind on; a zero in either table masks that input when it is
// polled.
InputStateRecord MakeResetInputState() {
  InputStateRecord s;
  std::memset(s.KeyEnabled, 1, sizeof s.KeyEnabled);
  std::memset(s.KindEnabled, 1, sizeof s.KindEnabled);
  return s;
}

}  // namespace

InputStateRecord InputState = MakeResetInputState();

namespace {

// DirectInput key codes.
enum : int {
  KEY_ESCAPE = 1,
  KEY_BACK = 14,
  KEY_RETURN = 28,
  KEY_LCONTROL = 29,
  KEY_LSHIFT = 42,
  KEY_RSHIFT = 54,
  KEY_LMENU = 56,
  KEY_SPACE = 57,
  KEY_CAPITAL = 58,
  KEY_F1 = 59,
  KEY_SCROLL = 70,
  KEY_NUMPAD8 = 72,
  KEY_NUMPAD4 = 75,
  KEY_NUMPAD6 = 77,
  KEY_NUMPAD2 = 80,
  KEY_NUMPAD0 = 82,
  KEY_F11 = 87,
  KEY_F12 = 88,
  KEY_KANA = 112,
  KEY_NUMPADENTER = 156,
  KEY_RCONTROL = 157,
  KEY_SYSRQ = 183,
  KEY_RMENU = 184,
  KEY_PAUSE = 197,
  KEY_UP = 200,
  KEY_LEFT = 203,
  KEY_RIGHT = 205,
  KEY_DOWN = 208,
  KEY_INSERT = 210,
  KEY_LWIN = 219,
  KEY_RWIN = 220,
};

// These are the bits of buttons 11 and 12 (16 << 10 and 16 << 11), so a pulled trigger is found by
// the scans like an ordinary pad button.
constexpr int kPadFourthButtonBit = 16384;
constexpr int kPadRightTriggerBit = 32768;
constexpr int kTriggerThreshold = 10;
constexpr int kAnalogThreshold = 50;
// Button n, counted from 1, has the bit 16 << (n - 1); the fifteen buttons run from 16 to 262144.
constexpr int kPadFirstButtonBit = 16;
constexpr int kPadButtonCount = 15;

bool g_FirstPoll = true;
// Pad bits of the poll before, kept outside the record; GetPressedPadCode needs them to tell a new
// press from a held button.
int32_t g_PrevPadButtons = 0;

bool KeyDown(const InputStateRecord& s, int key) { return s.Keys[key] != 0; }
bool AnyKeyDown(const InputStateRecord& s, std::initializer_list<int> keys) {
  for (int key : keys)
    if (s.Keys[key]) return true;
  return false;
}

// Held now and not in the previous frame, of the current key table.
bool KeyPressed(const InputStateRecord& s, int key) { return s.Keys[key] && !s.PrevKeys[key]; }

// Codes from 301 up shift the first button's bit, so 303 gives 16 << 2 = 64. The three special
// codes bypass the shift, and two of them share a bit with a lower code: 318 gives 1024 as 307
// does, 319 gives 8192 as 310 does. Callers check the range first, since a code below 301 would
// shift by a negative count.
int32_t PadCodeToBit(int32_t code) {
  switch (code) {
    case 318: return 1024;
    case 319: return 8192;
    case 320: return 4194304;
    default: return kPadFirstButtonBit << (code - 301);
  }
}

void ReadPad(InputStateRecord& s, bool active) {
  ViRer::JoypadDirectInputState pad{};
  if (!active || !s.KindEnabled[KIND_PAD]) {
    s.PadButtons = 0;
    s.PadPov = -1;
    return;
  }
  s.PadButtons = ViRer::GetPadButtonBits(1);
  ViRer::PadExtendedState extended{};
  if (ViRer::GetPadExtendedState(1, &extended) == 0) {
    // Triggers are analogue; a pull of 10 or more is merged into the button bits.
    if (extended.LeftTrigger >= kTriggerThreshold) s.PadButtons |= kPadFourthButtonBit;
    if (extended.RightTrigger >= kTriggerThreshold) s.PadButtons |= kPadRightTriggerBit;
  }
  ViRer::GetJoypadDirectInputState(1, &pad);
  s.PadPov = pad.POV[0];
  // The POV must have been seen centred once before ResolveDirections trusts it; otherwise a pad
  // that reports 0 from the start would hold "up".
  if (s.PadPov == -1) s.PovCentred = 1;
}

// Must run once per poll: it moves the current key table to PrevKeys, and every newly-pressed test
// compares the two. While the window is inactive Keys stays zero, so held keys read as released,
// and a key still down on return counts as a new press. KeysAlways is filled either way and is not
// masked by KeyEnabled.
void ReadKeys(InputStateRecord& s, bool active) {
  std::memcpy(s.PrevKeys, s.Keys, sizeof s.Keys);
  std::memset(s.Keys, 0, sizeof s.Keys);
  ViRer::ReadAllKeyStates(s.KeysAlways);
  if (!active) {
    for (int32_t& value : s.Analog) value = 0;
    s.Trigger[0] = s.Trigger[1] = -1;
    return;
  }
  ViRer::ReadAllKeyStates(s.Keys);
  for (int i = 0; i < 256; ++i) s.Keys[i] &= s.KeyEnabled[i];
  ViRer::JoypadDirectInputState pad{};
  ViRer::GetJoypadDirectInputState(1, &pad);
  const int axes[5] = {pad.X, pad.Y, pad.Z, pad.Rx, pad.Ry};
  for (int i = 0; i < 5; ++i) s.Analog[i] = axes[i];
  ViRer::PadExtendedState extended{};
  const bool hasTriggers = ViRer::GetPadExtendedState(1, &extended) == 0;
  // -1 marks a pad without trigger data, as distinct from a trigger at rest.
  s.Trigger[0] = hasTriggers ? extended.LeftTrigger : -1;
  s.Trigger[1] = hasTriggers ? extended.RightTrigger : -1;
}

void ReadPov(InputStateRecord& s, bool active) {
  if (!active || !s.KindEnabled[KIND_PAD]) {
    s.FramePov = s.ResolvedPov = s.PrevResolvedPov = -1;
    return;
  }
  s.FramePov = s.PadPov;
  // The result is fed back as the next call's previous direction, which is what makes a held
  // diagonal alternate.
  const int32_t resolved = ResolvePovDirection(s.FramePov, s.PrevResolvedPov);
  s.ResolvedPov = s.PrevResolvedPov = resolved;
}

// Index d means up, down, left, right in all the tables here. A forced direction counts even when
// the window is inactive or the direction kind is off. The POV is tested apart from that kind, but
// ReadPov has already set it to -1 when the pad may not be used.
void ResolveDirections(InputStateRecord& s, bool active) {
  static constexpr int kArrows[4] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT};
  static constexpr int kNumpad[4] = {KEY_NUMPAD8, KEY_NUMPAD2, KEY_NUMPAD4, KEY_NUMPAD6};
  const bool analog = ScreenState.AnalogInputOption != 0;
  const bool analogPast[4] = {s.Analog[1] <= -kAnalogThreshold, s.Analog[1] >= kAnalogThreshold,
                              s.Analog[0] <= -kAnalogThreshold, s.Analog[0] >= kAnalogThreshold};
  const bool pov = s.PovCentred && ScreenState.PovInputOption;
  for (int d = 0; d < 4; ++d) {
    bool on = s.ForcedDirection[d] != 0;
    if (!on && active && s.KindEnabled[KIND_DIRECTION])
      on = KeyDown(s, kArrows[d]) || KeyDown(s, kNumpad[d]) || (analog && analogPast[d]);
    if (pov && PovInDirection(s.FramePov, d)) on = true;
    s.Direction[d] = on;
  }
}

void ReadMouse(InputStateRecord& s, bool active) {
  const bool mouse = s.KindEnabled[KIND_MOUSE] != 0;
  int x = s.MouseX, y = s.MouseY;
  if (mouse) ViRer::GetMousePosition(&x, &y);
  if (s.MouseOverrideX != INPUT_MOUSE_NO_OVERRIDE) x = s.MouseOverrideX;
  if (s.MouseOverrideY != INPUT_MOUSE_NO_OVERRIDE) y = s.MouseOverrideY;
  const bool inside = x >= 0 && x <= ScreenWidth && y >= 0 && y <= ScreenHeight;

  static constexpr int kBits[3] = {ViRer::MOUSE_INPUT_LEFT, ViRer::MOUSE_INPUT_RIGHT, ViRer::MOUSE_INPUT_MIDDLE};
  const int bits = active && mouse ? ViRer::GetMouseButtonBits() : 0;
  for (int b = 0; b < 3; ++b) {
    const uint8_t before = s.MouseButton[b];
    bool on = s.ForcedMouseButton[b] != 0;
    // A press has to begin inside the screen, but once held it lasts while the pointer is dragged
    // outside. This needs the position before it is clamped below.
    if (!on && (bits & kBits[b])) on = inside || before;
    s.MouseButton[b] = on;
    s.MouseButtonPressed[b] = on && !before;
  }

  const int wheel = active && mouse ? ViRer::GetMouseWheelDelta(1) : 0;
  if (s.MouseOverrideWheel != INPUT_MOUSE_NO_OVERRIDE)
    s.MouseWheel = s.MouseOverrideWheel;
  else
    s.MouseWheel = s.WasActive[0] && s.WasActive[1] ? wheel : 0;
  s.WasActive[1] = s.WasActive[0];
  s.WasActive[0] = active;

  // With the game's cursor hidden, the system cursor still appears while the window is inactive or
  // the pointer is above the client area. At y = -1 nothing changes, which leaves a gap between
  // showing and hiding.
  if (ScreenState.CursorVisible == 0) {
    if (!active)
      LibraryCalls.SetMouseCursorVisible(1);
    else if (y < -1 && ViRer::GetMouseCursorVisible() == 0)
      LibraryCalls.SetMouseCursorVisible(1);
    else if (y >= 0 && ViRer::GetMouseCursorVisible() != 0)
      LibraryCalls.SetMouseCursorVisible(0);
  }

  x = x < 0 ? 0 : (x > ScreenWidth ? ScreenWidth : x);
  y = y < 0 ? 0 : (y > ScreenHeight ? ScreenHeight : y);
  // Positions are stored in unscaled game units: at scale 2, x = 101 becomes 50. The movement is
  // the difference of these scaled values.
  if (DisplayScale >= 2) {
    x /= DisplayScale;
    y /= DisplayScale;
  }
  s.MouseX = x;
  s.MouseY = y;
  s.MouseMoveX = x - s.PrevMouseX;
  s.MouseMoveY = y - s.PrevMouseY;
  s.PrevMouseX = x;
  s.PrevMouseY = y;
}

// Needs no active flag, because ReadKeys has emptied the key table of an inactive window. The left
// and right keys are tested separately for a press, so pressing the right Ctrl while the left is
// held gives CtrlPressed again.
void ReadModifiers(InputStateRecord& s) {
  s.Ctrl = AnyKeyDown(s, {KEY_LCONTROL, KEY_RCONTROL});
  s.Shift = AnyKeyDown(s, {KEY_LSHIFT, KEY_RSHIFT});
  s.CtrlPressed = KeyPressed(s, KEY_LCONTROL) || KeyPressed(s, KEY_RCONTROL);
  s.ShiftPressed = KeyPressed(s, KEY_LSHIFT) || KeyPressed(s, KEY_RSHIFT);
  s.Alt = AnyKeyDown(s, {KEY_LMENU, KEY_RMENU});
  static constexpr int kShotKeys[3] = {KEY_SYSRQ, KEY_SCROLL, KEY_PAUSE};
  for (int i = 0; i < 3; ++i) {
    s.ScreenshotKey[i] = KeyDown(s, kShotKeys[i]);
    s.ScreenshotKeyPressed[i] = KeyPressed(s, kShotKeys[i]);
  }
  s.Enter = KeyDown(s, KEY_RETURN);
  s.EnterPressed = KeyPressed(s, KEY_RETURN);
  s.Escape = KeyDown(s, KEY_ESCAPE);
  s.EscapePressed = KeyPressed(s, KEY_ESCAPE);
  s.WinKey = AnyKeyDown(s, {KEY_LWIN, KEY_RWIN});
  s.WinKeyPressed = KeyPressed(s, KEY_LWIN) || KeyPressed(s, KEY_RWIN);
}

bool ConfiguredButtonDown(const InputStateRecord& s, int button) {
  // The range test keeps an unset or odd configured code from indexing outside the 256 keys.
  const int32_t key = ScreenState.KeyConfigKeyboard[button] - INPUT_KEY_CODE_BASE;
  return (key >= 0 && key < 256 && s.Keys[key]) || (s.PadButtons & ScreenState.KeyConfigPad[button]);
}

// The fixed keys work alongside the configured ones, so a player can always decide or cancel
// whatever the key configuration holds. The first three buttons use their own number as index into
// KindEnabled; the fourth comes from the pad alone and can be neither forced nor disabled by kind.
void ReadButtons(InputStateRecord& s, bool active) {
  const bool held[4] = {
      ConfiguredButtonDown(s, BUTTON_DECIDE) || AnyKeyDown(s, {KEY_RETURN, KEY_SPACE, KEY_NUMPADENTER}),
      ConfiguredButtonDown(s, BUTTON_CANCEL) || AnyKeyDown(s, {KEY_NUMPAD0, KEY_INSERT, KEY_ESCAPE, KEY_BACK}),
      ConfiguredButtonDown(s, BUTTON_SUB) || AnyKeyDown(s, {KEY_LSHIFT, KEY_RSHIFT}),
      active && (s.PadButtons & kPadFourthButtonBit) != 0};
  for (int b = 0; b < 4; ++b) {
    const uint8_t before = s.Button[b];
    const bool forced = b < 3 && s.ForcedButton[b];
    const bool enabled = b == BUTTON_FOURTH || s.KindEnabled[b];
    s.Button[b] = forced || (enabled && held[b]);
    s.ButtonPressed[b] = s.Button[b] && !before;
  }
}

// Without playback the frame is recorded and the live buttons become the game buttons. During
// playback the recorded bits overwrite Direction and GameButton, while Button keeps the live
// state. It runs after directions and buttons are resolved, so forced input is recorded too.
void ApplyReplay(InputStateRecord& s) {
  uint8_t before[4];
  std::memcpy(before, s.GameButton, sizeof before);
  if (!ReplayPlaying) {
    ReplayRecorderRecordInput(ReplayRecorder, InputByteOfFrame(s));
    std::memcpy(s.GameButton, s.Button, sizeof s.GameButton);
  } else {
    uint8_t bits[8];
    ReplayNextInput(bits);
    for (int i = 0; i < 4; ++i) {
      s.Direction[i] = bits[i];
      s.GameButton[i] = bits[4 + i];
    }
  }
  // Presses are derived from GameButton itself, so they are right for live and replayed frames
  // alike.
  for (int b = 0; b < 4; ++b) s.GameButtonPressed[b] = s.GameButton[b] && !before[b];
}

void ReadFunctionKeys(InputStateRecord& s, bool active) {
  const uint8_t wasF10 = s.FunctionKey[10];
  for (int n = 2; n <= 12; ++n) {
    // F1 to F10 have consecutive codes (F2 is 60, F10 is 68), but F11 and F12 lie apart at 87 and
    // 88.
    const int key = n <= 10 ? KEY_F1 + n - 1 : (n == 11 ? KEY_F11 : KEY_F12);
    s.FunctionKey[n] = active && KeyDown(s, key);
    s.FunctionKeyPressed[n] = active && KeyPressed(s, key);
  }
  // Losing the window while F10 is held is not reported as a release.
  s.F10Released = active && wasF10 && !s.FunctionKey[10];
}

// Forced input lasts for one poll. This has to come last, after every step that reads the
// requests.
void ClearForced(InputStateRecord& s) {
  std::memset(s.ForcedMouseButton, 0, sizeof s.ForcedMouseButton);
  std::memset(s.ForcedDirection, 0, sizeof s.ForcedDirection);
  std::memset(s.ForcedButton, 0, sizeof s.ForcedButton);
  s.MouseOverrideX = s.MouseOverrideY = s.MouseOverrideWheel = INPUT_MOUSE_NO_OVERRIDE;
  std::memset(s.ForcedKeys, 0, sizeof s.ForcedKeys);
  s.SimulatedInput = 0;
}

void ReportKeyConfigRange(int keyboard) {
  ReportRuntimeError(GetMessageTextUtf8(keyboard ? u"ERROR:キー設定(キーボード)で範囲外(100～355外)の値を与えました"
                                                 : u"ERROR:キー設定(パッド)で範囲外(301～308外)の値を与えました"),
                     "", "");
}

bool IsSkippedByKeyScan(int key) {
  switch (key) {
    case KEY_ESCAPE:
    case KEY_BACK:
    case KEY_RETURN:
    case KEY_LSHIFT:
    case KEY_RSHIFT:
    case KEY_SPACE:
    case KEY_CAPITAL:
    case KEY_KANA: return true;
    default: return false;
  }
}

// The first candidate that is down decides; with reset or edge it counts
// only when it differs from last and was up in the previous frame.
template <typename WasDown>
int32_t PressedCode(int reset, int edge, int32_t& last, int32_t candidate, int32_t code, WasDown wasDown) {
  if (!reset && !edge) return code;
  if (candidate != last && !wasDown(candidate)) {
    last = reset ? candidate : 0;
    return code;
  }
  last = 0;
  return 0;
}

}  // namespace

// Directions fill bits 0 to 3 and buttons bits 4 to 7: Direction[0] with Button[0] gives 1 + 16 =
// 17.
uint8_t InputByteOfFrame(const InputStateRecord& s) {
  uint8_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint8_t>((s.Direction[i] ? 1 : 0) << i);
  for (int i = 0; i < 4; ++i) value |= static_cast<uint8_t>((s.Button[i] ? 1 : 0) << (4 + i));
  return value;
}

// Reduces a POV angle in hundredths of a degree to one of four directions. A held diagonal
// switches between its two neighbours on successive calls: 4500 gives 0, then 9000, then 0 again.
// Any other value, the centred -1 included, keeps the previous direction.
int32_t ResolvePovDirection(int32_t pov, int32_t previous) {
  switch (pov) {
    case 0:
    case 9000:
    case 18000:
    case 27000: return pov;
    case 4500: return previous == 0 ? 9000 : 0;
    case 13500: return previous == 18000 ? 9000 : 18000;
    case 22500: return previous == 18000 ? 27000 : 18000;
    case 31500: return previous == 0 ? 27000 : 0;
    default: return previous;
  }
}

// The ranges share their ends, so 4500 is both up and right. As unsigned, the centred -1 becomes a
// huge number that matches no direction.
bool PovInDirection(int32_t pov, int direction) {
  const uint32_t p = static_cast<uint32_t>(pov);
  switch (direction) {
    case DIR_UP: return p <= 4500 || (p >= 31500 && p <= 36000);
    case DIR_RIGHT: return p >= 4500 && p <= 13500;
    case DIR_DOWN: return p >= 13500 && p <= 22500;
    case DIR_LEFT: return p >= 22500 && p <= 31500;
    default: return false;
  }
}

void PollInput(InputStateRecord& s) {
  // Once playback has run out the record stays frozen, pending forced input included.
  if (ReplayPlaying && ReplayEnded) return;
  std::memset(s.Direction, 0, sizeof s.Direction);
  s.Ctrl = s.Shift = s.CtrlPressed = s.ShiftPressed = s.Alt = 0;
  s.Escape = s.EscapePressed = 0;
  const bool active = ViRer::IsMainWindowActive() != 0;
  // Has to be saved before ReadPad overwrites the buttons.
  g_PrevPadButtons = s.PadButtons;
  if (g_FirstPoll) {
    ViRer::SetPadDeadZone(1, 0.15);
    g_FirstPoll = false;
  }
  ReadPad(s, active);
  ReadKeys(s, active);
  ReadPov(s, active);
  ResolveDirections(s, active);
  ReadMouse(s, active);
  ReadModifiers(s);
  ReadButtons(s, active);
  ApplyReplay(s);
  ReadFunctionKeys(s, active);
  ClearForced(s);
}

void ResetInputGlobals() {
  InputState = MakeResetInputState();
  ResetDirectionHold();
}

// A null record means ScreenState. An out-of-range code is reported and changes nothing; a button
// outside 0 to 2 is ignored silently.
void ApplyKeyConfig(int32_t code, int button, int keyboard, ScreenStateRecord* record) {
  ScreenStateRecord& r = record ? *record : ScreenState;
  const bool inRange = keyboard ? code >= 100 && code <= 355 : code >= 301 && code <= 320;
  if (!inRange) {
    ReportKeyConfigRange(keyboard);
    return;
  }
  if (button < 0 || button > 2) return;
  int32_t* slots = keyboard ? r.KeyConfigKeyboard : r.KeyConfigPad;
  const int32_t value = keyboard ? code : PadCodeToBit(code);
  // A value already used by another button is swapped: with slots 130, 145, 142, giving 145 to
  // button 0 leaves 145, 130, 142. Distinct slots thus stay distinct.
  for (int other = 0; other < 3; ++other)
    if (other != button && slots[other] == value) slots[other] = slots[button];
  slots[button] = value;
}

// Turns the stored pad bit back into a code by trying the buttons in order. Codes that share a bit
// come back as the lower one: 318 is stored as 1024 = 16 << 6 and is found at n = 7. Returns 0
// when nothing matches.
int32_t GetConfiguredPadCode(int button, int keyboard, const ScreenStateRecord* record) {
  const ScreenStateRecord& r = record ? *record : ScreenState;
  if (button < 0 || button > 2) return 0;
  if (keyboard) return r.KeyConfigKeyboard[button];
  for (int n = 1; n <= kPadButtonCount; ++n)
    if (r.KeyConfigPad[button] == (kPadFirstButtonBit << (n - 1))) return INPUT_PAD_CODE_BASE + n;
  return 0;
}

int32_t GetPressedKeyCode(int reset, int edge, int32_t& last, int32_t wanted) {
  const InputStateRecord& s = InputState;
  if (reset) last = 0;
  // A request for one particular key reports its held state; edge has no effect on it.
  if (wanted >= 100 && wanted <= 355) return s.Keys[wanted - INPUT_KEY_CODE_BASE] ? wanted : 0;
  // The scan stops at 146, so the arrows (200 to 208) and other higher keys are found only through
  // wanted. The lowest key down decides alone: while it is held, a new press of a higher one goes
  // unreported.
  for (int key = 2; key <= 146; ++key) {
    if (IsSkippedByKeyScan(key) || !s.Keys[key]) continue;
    return PressedCode(reset, edge, last, key, key + INPUT_KEY_CODE_BASE, [&](int k) { return s.PrevKeys[k] != 0; });
  }
  last = 0;
  return 0;
}

int32_t GetPressedPadCode(int reset, int edge, int32_t& last, int32_t wanted) {
  const InputStateRecord& s = InputState;
  if (reset) last = 0;
  // 300 itself stands for no button and yields 0; it is kept away from PadCodeToBit, where it
  // would shift by -1.
  if (wanted >= 300 && wanted <= 320) return wanted > 300 && (s.PadButtons & PadCodeToBit(wanted)) ? wanted : 0;
  for (int n = 1; n <= kPadButtonCount; ++n) {
    const int32_t bit = kPadFirstButtonBit << (n - 1);
    if (!(s.PadButtons & bit)) continue;
    return PressedCode(reset, edge, last, n, INPUT_PAD_CODE_BASE + n,
                       [&](int k) { return (g_PrevPadButtons & (kPadFirstButtonBit << (k - 1))) != 0; });
  }
  last = 0;
  return 0;
}
