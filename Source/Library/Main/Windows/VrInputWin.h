// The input module: keyboard, mouse, pads and touch through the DirectInput,
// XInput and window-system layers of the platform.
//
// Pads are numbered from 1: first the XInput pads (user indexes 0 to 3 that
// are connected), then the DirectInput game controllers that XInput does not
// serve.  The list is built when the module starts and again whenever a
// controller is attached or removed.  Axes read -1000 to 1000 (right and
// down positive) after the pad's dead zone.
#pragma once

#include "platform/base/WinTypes.h"

namespace ViRer {

inline constexpr int MAX_PAD_NUM = 16;
inline constexpr int PAD_AXIS_RANGE = 1000;
inline constexpr double PAD_DEFAULT_DEAD_ZONE = 0.35;

// Direction and button bits of GetPadButtonBits.
inline constexpr int PAD_INPUT_DOWN = 0x0001;
inline constexpr int PAD_INPUT_LEFT = 0x0002;
inline constexpr int PAD_INPUT_RIGHT = 0x0004;
inline constexpr int PAD_INPUT_UP = 0x0008;
inline constexpr int PAD_INPUT_BUTTON1 = 0x0010;  // button n: PAD_INPUT_BUTTON1 << (n - 1)
inline constexpr int PAD_BUTTON_BIT_NUM = 27;     // buttons 1 to 27 (the bits stay positive)

// Mouse button bits of GetMouseButtonBits.
inline constexpr int MOUSE_INPUT_LEFT = 0x0001;
inline constexpr int MOUSE_INPUT_RIGHT = 0x0002;
inline constexpr int MOUSE_INPUT_MIDDLE = 0x0004;
inline constexpr int MOUSE_INPUT_4 = 0x0008;
inline constexpr int MOUSE_INPUT_5 = 0x0010;

// A pad's full state.
struct JoypadDirectInputState {
  int X, Y, Z;
  int Rx, Ry, Rz;
  int Slider[2];
  int POV[4];                 // hundredths of a degree clockwise from up; -1 centred
  unsigned char Buttons[32];  // 128 while pressed
};

// The extended state of a pad with triggers (an XInput pad).
struct PadExtendedState {
  unsigned char Buttons[16];  // by bit of the XInput button word: d-pad up, down, left, right, start, back, ...
  unsigned char LeftTrigger;  // 0..255
  unsigned char RightTrigger;
  short ThumbLX, ThumbLY;  // -32768..32767, up positive
  short ThumbRX, ThumbRY;
};

int InputSystem_Initialize();
int InputSystem_Terminate();

// Keyboard: 256 entries by DirectInput key code, 1 while down.  0, or -1
// (all entries 0) when the keyboard cannot be read.
int ReadAllKeyStates(char* table);
int ReadAllKeyStates(unsigned char* table);

// Pads (pad number from 1).  0 for a pad that is not there.
int GetPadButtonBits(int pad);
// -1 for a pad without triggers or not there.
int GetPadExtendedState(int pad, PadExtendedState* state);
// -1 (and a centred state) for a pad that is not there.
int GetJoypadDirectInputState(int pad, JoypadDirectInputState* state);
// The dead zone 0.0 to 1.0 (clamped) of the pad's axes; -1 for a pad number
// outside 1 to MAX_PAD_NUM.
int SetPadDeadZone(int pad, double zone);
// Number of pads now attached.
int GetJoypadNum();

// Mouse.
int GetMouseButtonBits();
// Notches turned since the previous call that cleared (away from the player
// positive); clearFlag 0 only looks.
int GetMouseWheelDelta(int clearFlag = 1);
// The position in the window's screen pixels (client pixels divided by the
// window magnification).  0 or -1.
int GetMousePosition(int* x, int* y);
// Multiplied by the window magnification, clamped to the client area, and
// the system cursor moved there.  0 or -1.
int SetMousePosition(int x, int y);
// 1 shows, 0 hides the cursor and stores the setting; -1 applies it again.
int SetMouseCursorVisible(int flag);
int GetMouseCursorVisible();

// Touch points in the same pixels as the mouse.
int GetTouchPointCount();
// Any output may be null.  0, or -1 when index is not below the count.
int GetTouchPoint(int index, int* x, int* y, int* id, int* device, int* time);

// Conversions between client pixels and the window's screen pixels.
void ClientToMousePosition(POINT client, double rateX, double rateY, int* x, int* y);
POINT MousePositionToClient(int x, int y, double rateX, double rateY, const RECT& client);

}  // namespace ViRer
