// XInput stand-in: up to four pads over SDL2 game controllers.  User index n
// is the n-th attached joystick that SDL knows as a game controller, in SDL
// device order.  The same entries serve "xinput1_4.dll", "xinput1_3.dll"
// and "xinput9_1_0.dll".
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"
#include "platform/kernel/Kernel.h"

inline constexpr DWORD XUSER_MAX_COUNT = 4;
inline constexpr DWORD ERROR_DEVICE_NOT_CONNECTED = 1167;

inline constexpr WORD XINPUT_GAMEPAD_DPAD_UP = 0x0001;
inline constexpr WORD XINPUT_GAMEPAD_DPAD_DOWN = 0x0002;
inline constexpr WORD XINPUT_GAMEPAD_DPAD_LEFT = 0x0004;
inline constexpr WORD XINPUT_GAMEPAD_DPAD_RIGHT = 0x0008;
inline constexpr WORD XINPUT_GAMEPAD_START = 0x0010;
inline constexpr WORD XINPUT_GAMEPAD_BACK = 0x0020;
inline constexpr WORD XINPUT_GAMEPAD_LEFT_THUMB = 0x0040;
inline constexpr WORD XINPUT_GAMEPAD_RIGHT_THUMB = 0x0080;
inline constexpr WORD XINPUT_GAMEPAD_LEFT_SHOULDER = 0x0100;
inline constexpr WORD XINPUT_GAMEPAD_RIGHT_SHOULDER = 0x0200;
inline constexpr WORD XINPUT_GAMEPAD_A = 0x1000;
inline constexpr WORD XINPUT_GAMEPAD_B = 0x2000;
inline constexpr WORD XINPUT_GAMEPAD_X = 0x4000;
inline constexpr WORD XINPUT_GAMEPAD_Y = 0x8000;

inline constexpr BYTE XINPUT_DEVTYPE_GAMEPAD = 0x01;
inline constexpr BYTE XINPUT_DEVSUBTYPE_GAMEPAD = 0x01;
inline constexpr DWORD XINPUT_FLAG_GAMEPAD = 0x01;

struct XINPUT_GAMEPAD {
  WORD wButtons;
  BYTE bLeftTrigger;   // 0..255
  BYTE bRightTrigger;  // 0..255
  SHORT sThumbLX;      // -32768..32767, right positive
  SHORT sThumbLY;      // up positive
  SHORT sThumbRX;
  SHORT sThumbRY;
};

struct XINPUT_STATE {
  DWORD dwPacketNumber;  // changes whenever the state changes
  XINPUT_GAMEPAD Gamepad;
};

struct XINPUT_VIBRATION {
  WORD wLeftMotorSpeed;
  WORD wRightMotorSpeed;
};

struct XINPUT_CAPABILITIES {
  BYTE Type;
  BYTE SubType;
  WORD Flags;
  XINPUT_GAMEPAD Gamepad;
  XINPUT_VIBRATION Vibration;
};

DWORD WINAPI XInputGetState(DWORD userIndex, XINPUT_STATE* state);
DWORD WINAPI XInputSetState(DWORD userIndex, XINPUT_VIBRATION* vibration);
DWORD WINAPI XInputGetCapabilities(DWORD userIndex, DWORD flags, XINPUT_CAPABILITIES* capabilities);
void WINAPI XInputEnable(BOOL enable);

// Entry points of the three module names, for the module registry.
struct PlatformModuleExport;
const PlatformModuleExport* XInput_ModuleExports(std::size_t* count);
