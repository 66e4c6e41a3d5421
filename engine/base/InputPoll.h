// The frame's polled input: keyboard, mouse and pad read once per frame into
// InputState, the game buttons derived from them, the key configuration and
// the codes and display names by which events name keys and pad buttons.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/ScreenStateRecord.h"

inline constexpr int INPUT_KEY_CODE_BASE = 100;  // keyboard code = key + 100
inline constexpr int INPUT_PAD_CODE_BASE = 300;  // pad code = button + 300
inline constexpr int INPUT_MOUSE_NO_OVERRIDE = -1000;

// Indexes of the four game buttons.
enum { BUTTON_DECIDE = 0, BUTTON_CANCEL = 1, BUTTON_SUB = 2, BUTTON_FOURTH = 3 };
// Indexes of the four directions.
enum { DIR_UP = 0, DIR_DOWN = 1, DIR_LEFT = 2, DIR_RIGHT = 3 };
// Enable flags per input kind.
enum { KIND_DECIDE = 0, KIND_CANCEL = 1, KIND_SUB = 2, KIND_DIRECTION = 3, KIND_MOUSE = 4, KIND_PAD = 5 };
inline constexpr int INPUT_KIND_COUNT = 6;
// Indexes of the player-use flags.
enum {
  PLAYER_USE_DECIDE = 0,
  PLAYER_USE_CANCEL,
  PLAYER_USE_SUB,
  PLAYER_USE_UP,
  PLAYER_USE_DOWN,
  PLAYER_USE_LEFT,
  PLAYER_USE_RIGHT,
  PLAYER_USE_COUNT
};

struct InputStateRecord {
  uint8_t MouseButton[3] = {};  // left, right, middle
  uint8_t MouseButtonPressed[3] = {};
  uint8_t Direction[4] = {};
  uint8_t Ctrl = 0, Shift = 0, CtrlPressed = 0, ShiftPressed = 0, Alt = 0;

  int32_t MouseWheel = 0;
  int32_t MouseMoveX = 0, MouseMoveY = 0;
  int32_t MouseX = 0, MouseY = 0;
  int32_t PrevMouseX = 0, PrevMouseY = 0;

  uint8_t Button[4] = {};         // held
  uint8_t ButtonPressed[4] = {};  // newly pressed
  uint8_t GameButton[4] = {};     // what the game sees (input or replay)
  uint8_t GameButtonPressed[4] = {};

  uint8_t FunctionKey[13] = {};  // F1..F12 by number (F2..F12 used)
  uint8_t FunctionKeyPressed[13] = {};
  uint8_t F10Released = 0;
  uint8_t ScreenshotKey[3] = {};  // Print Screen, Scroll Lock, Pause
  uint8_t ScreenshotKeyPressed[3] = {};

  uint8_t Keys[256] = {};        // cleared while the window is inactive
  uint8_t KeysAlways[256] = {};  // read whatever the activity
  uint8_t PrevKeys[256] = {};
  uint8_t KeyEnabled[256] = {};

  uint8_t ForcedMouseButton[3] = {};
  uint8_t ForcedDirection[4] = {};
  uint8_t ForcedButton[3] = {};
  int32_t MouseOverrideX = INPUT_MOUSE_NO_OVERRIDE;
  int32_t MouseOverrideY = INPUT_MOUSE_NO_OVERRIDE;
  int32_t MouseOverrideWheel = INPUT_MOUSE_NO_OVERRIDE;
  uint8_t ForcedKeys[256] = {};  // keys pressed by events for the next poll
  uint8_t SimulatedInput = 0;    // an event pressed something for the next poll
  // The buttons (decide, cancel, sub, up, down, left, right) the player's own
  // movement and the decide-key start of events may use.
  uint8_t PlayerUseEnabled[PLAYER_USE_COUNT] = {1, 1, 1, 1, 1, 1, 1};

  uint8_t Enter = 0, EnterPressed = 0, Escape = 0, EscapePressed = 0, WinKey = 0, WinKeyPressed = 0;

  uint8_t KindEnabled[INPUT_KIND_COUNT] = {};

  int32_t PadButtons = 0;
  int32_t PadPov = -1;  // the pad state's POV
  uint8_t PovCentred = 1;
  int32_t FramePov = -1;
  int32_t ResolvedPov = -1;
  int32_t PrevResolvedPov = -1;
  int32_t Analog[5] = {};  // x, y and three further axes
  int32_t Trigger[2] = {-1, -1};

  uint8_t WasActive[2] = {};  // the window's activity at the two previous polls
};

extern InputStateRecord InputState;

void PollInput(InputStateRecord& state);
void ResetInputGlobals();

// The frame's input byte: bits 0..3 up, down, left, right; 4..7 decide,
// cancel, sub, fourth.
uint8_t InputByteOfFrame(const InputStateRecord& state);

// The diagonal alternation of the POV: the resolved direction for a POV,
// given the previous one; a POV that is no direction leaves it unchanged.
int32_t ResolvePovDirection(int32_t pov, int32_t previous);
// Whether the POV (compared unsigned) lies in the direction's range.
bool PovInDirection(int32_t pov, int direction);

// The configuration of decide (0), cancel (1) or sub (2).  record null: the
// global screen state.
void ApplyKeyConfig(int32_t code, int button, int keyboard, ScreenStateRecord* record);
int32_t GetConfiguredPadCode(int button, int keyboard, const ScreenStateRecord* record);
void GetInputCodeName(std::string& text, int button, int keyboard);
// The display name of a DirectInput key code (UTF-8).
std::string GetKeyName(int keyCode);

int32_t GetPressedKeyCode(int reset, int edge, int32_t& last, int32_t wanted);
int32_t GetPressedPadCode(int reset, int edge, int32_t& last, int32_t wanted);
