// Internal to the input module: its global record and the pad list's start
// and end, shared by VrInputWin.cpp and VrInputWin_Pad.cpp.
#pragma once

#include "Source/Library/Main/Windows/VrInputWin.h"
#include "platform/dinput/DInput.h"
#include "platform/xinput/XInput.h"

namespace ViRer {

enum InputPadKind { INPUT_PAD_NONE = 0, INPUT_PAD_XINPUT = 1, INPUT_PAD_DIRECTINPUT = 2 };

struct InputPadData {
  int Kind;
  DWORD XInputUser;
  IDirectInputDevice8W* Device;
};

using XInputGetStateFunc = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);

struct InputSystemState {
  int InitializeFlag;
  HMODULE DirectInputModule;
  IDirectInput8W* DirectInput;
  IDirectInputDevice8W* Keyboard;
  IDirectInputDevice8W* Mouse;
  HMODULE XInputModule;
  XInputGetStateFunc XInputGetState;
  InputPadData Pads[MAX_PAD_NUM];
  int PadNum;
  DWORD DeviceChangeCount;  // of the stand-in when the pad list was built
  double PadDeadZone[MAX_PAD_NUM];
  int MouseWheelUnits;     // wheel movement not yet reported, 120 per notch
  int MouseCursorVisible;  // the stored setting
};
extern InputSystemState InputSystem;

// Builds the pad list from what is attached now / releases it.
void Input_SetupPads();
void Input_ReleasePads();

}  // namespace ViRer
