// The input module's pads: XInput pads first, then DirectInput controllers.
#include <cstring>
#include <iterator>

#include "Source/Library/Main/Windows/VrInputWin_Internal.h"

namespace ViRer {

namespace {

// The fields are the size of the whole property structure, the size of this header, the object and
// how it is addressed. DIPH_DEVICE with object 0 applies the property to the entire device.
DIPROPHEADER DevicePropertyHeader(DWORD size) { return DIPROPHEADER{size, sizeof(DIPROPHEADER), 0, DIPH_DEVICE}; }

// DirectInput counts dead zones from 0 to 10000, so 0.35 becomes 3500. Adding 0.5 rounds to
// nearest, as the product may fall just below the whole number.
DWORD DeadZoneUnits(double zone) { return static_cast<DWORD>(zone * 10000.0 + 0.5); }

void ApplyDeadZone(IDirectInputDevice8W* device, double zone) {
  DIPROPDWORD property{DevicePropertyHeader(sizeof(DIPROPDWORD)), DeadZoneUnits(zone)};
  device->SetProperty(DIPROP_DEADZONE, &property.diph);
}

void AddXInputPads() {
  if (InputSystem.XInputGetState == nullptr) return;
  for (DWORD user = 0; user < XUSER_MAX_COUNT && InputSystem.PadNum < MAX_PAD_NUM; ++user) {
    XINPUT_STATE state;
    // Any answer but success, such as an empty user slot, is passed over, so pad numbers have no
    // gaps even when user indexes do.
    if (InputSystem.XInputGetState(user, &state) != ERROR_SUCCESS) continue;
    InputSystem.Pads[InputSystem.PadNum++] = InputPadData{INPUT_PAD_XINPUT, user, nullptr};
  }
}

BOOL AddDirectInputPad(LPCDIDEVICEINSTANCEW instance, LPVOID) {
  if (InputSystem.PadNum >= MAX_PAD_NUM) return DIENUM_STOP;
  // A controller that XInput serves is already in the list.
  if (InputSystem.XInputGetState != nullptr && (instance->dwDevType & 0xFF) == DI8DEVTYPE_GAMEPAD)
    return DIENUM_CONTINUE;
  IDirectInputDevice8W* device = nullptr;
  if (FAILED(InputSystem.DirectInput->CreateDevice(instance->guidInstance, &device, nullptr))) return DIENUM_CONTINUE;
  DIPROPRANGE range{DevicePropertyHeader(sizeof(DIPROPRANGE)), -PAD_AXIS_RANGE, PAD_AXIS_RANGE};
  // With the range set on the device, StateFromDirectInput can copy the axes without scaling. A
  // device that refuses either setting is dropped and the enumeration goes on.
  if (FAILED(device->SetDataFormat(&c_dfDIJoystick)) || FAILED(device->SetProperty(DIPROP_RANGE, &range.diph))) {
    device->Release();
    return DIENUM_CONTINUE;
  }
  // PadNum is the index this pad is about to get. Dead zones belong to places in the list, not to
  // controllers, so a controller that moves when the list is rebuilt takes the zone of its new
  // place.
  ApplyDeadZone(device, InputSystem.PadDeadZone[InputSystem.PadNum]);
  device->Acquire();
  InputSystem.Pads[InputSystem.PadNum++] = InputPadData{INPUT_PAD_DIRECTINPUT, 0, device};
  return DIENUM_CONTINUE;
}

// The pad of a pad number, after bringing the list up to date; null when
// there is none.
const InputPadData* FindPad(int pad) {
  if (InputSystem.InitializeFlag == 0 || pad < 1 || pad > MAX_PAD_NUM) return nullptr;
  // A changed count rebuilds the whole list, which may renumber pads. Pointers returned earlier
  // point into Pads and must not be kept across another call.
  if (DInput_GetDeviceChangeCount() != InputSystem.DeviceChangeCount) {
    Input_ReleasePads();
    Input_SetupPads();
  }
  return pad <= InputSystem.PadNum ? &InputSystem.Pads[pad - 1] : nullptr;
}

bool ReadXInput(const InputPadData& pad, XINPUT_STATE* state) {
  return InputSystem.XInputGetState(pad.XInputUser, state) == ERROR_SUCCESS;
}

int XInputAxis(int raw, double zone) {
  return DInput_ScaleAxis(raw, -PAD_AXIS_RANGE, PAD_AXIS_RANGE, DeadZoneUnits(zone));
}
// XInput's y axes point up; the state record's point down.
int XInputAxisDown(int raw, double zone) { return XInputAxis(-1 - raw, zone); }

void CentredState(JoypadDirectInputState* out) {
  std::memset(out, 0, sizeof *out);
  // A POV of 0 means up, so zeroed memory alone would read as the hat being pressed.
  for (int& pov : out->POV) pov = -1;
}

void StateFromXInput(const XINPUT_GAMEPAD& g, double zone, JoypadDirectInputState* out) {
  CentredState(out);
  out->X = XInputAxis(g.sThumbLX, zone);
  // XInputAxisDown flips with -1 - raw, which maps -32768 to 32767 and 32767 to -32768; plain
  // negation of -32768 would leave the 16-bit range.
  out->Y = XInputAxisDown(g.sThumbLY, zone);
  out->Rx = XInputAxis(g.sThumbRX, zone);
  out->Ry = XInputAxisDown(g.sThumbRY, zone);
  // One bit per direction, so up with right gives 3. The result goes in POV[0], which lets
  // GetPadButtonBits treat the d-pad like a DirectInput hat.
  unsigned hat = 0;
  if (g.wButtons & XINPUT_GAMEPAD_DPAD_UP) hat |= 1;
  if (g.wButtons & XINPUT_GAMEPAD_DPAD_RIGHT) hat |= 2;
  if (g.wButtons & XINPUT_GAMEPAD_DPAD_DOWN) hat |= 4;
  if (g.wButtons & XINPUT_GAMEPAD_DPAD_LEFT) hat |= 8;
  out->POV[0] = static_cast<int>(DInput_PovFromHat(hat));
  // The position here fixes the button number: A is button 1, and START, at index 7, becomes
  // PAD_INPUT_BUTTON1 << 7, or 0x0800.
  static constexpr WORD kButtonOrder[] = {
      XINPUT_GAMEPAD_A,
      XINPUT_GAMEPAD_B,
      XINPUT_GAMEPAD_X,
      XINPUT_GAMEPAD_Y,
      XINPUT_GAMEPAD_LEFT_SHOULDER,
      XINPUT_GAMEPAD_RIGHT_SHOULDER,
      XINPUT_GAMEPAD_BACK,
      XINPUT_GAMEPAD_START,
      XINPUT_GAMEPAD_LEFT_THUMB,
      XINPUT_GAMEPAD_RIGHT_THUMB,
  };
  for (std::size_t i = 0; i < std::size(kButtonOrder); ++i) out->Buttons[i] = (g.wButtons & kButtonOrder[i]) ? 128 : 0;
}

bool StateFromDirectInput(IDirectInputDevice8W* device, JoypadDirectInputState* out) {
  DIJOYSTATE state;
  // A failed poll usually means the device was lost; the read goes on if it can be acquired again.
  if (FAILED(device->Poll()) && FAILED(device->Acquire())) return false;
  if (FAILED(device->GetDeviceState(sizeof state, &state))) return false;
  out->X = state.lX;
  out->Y = state.lY;
  out->Z = state.lZ;
  out->Rx = state.lRx;
  out->Ry = state.lRy;
  out->Rz = state.lRz;
  out->Slider[0] = state.rglSlider[0];
  out->Slider[1] = state.rglSlider[1];
  // Only the low word is tested for centred, because some drivers report 65535 and others the full
  // 32-bit -1.
  for (int i = 0; i < 4; ++i)
    out->POV[i] = (state.rgdwPOV[i] & 0xFFFF) == 0xFFFF ? -1 : static_cast<int>(state.rgdwPOV[i]);
  std::memcpy(out->Buttons, state.rgbButtons, sizeof out->Buttons);
  return true;
}

bool ReadPadState(int pad, JoypadDirectInputState* out) {
  // Done before anything can fail, so a missing pad leaves a centred state instead of garbage.
  CentredState(out);
  const InputPadData* data = FindPad(pad);
  if (data == nullptr) return false;
  if (data->Kind == INPUT_PAD_XINPUT) {
    XINPUT_STATE state;
    if (!ReadXInput(*data, &state)) return false;
    StateFromXInput(state.Gamepad, InputSystem.PadDeadZone[pad - 1], out);
    return true;
  }
  return StateFromDirectInput(data->Device, out);
}

// Direction bits of a POV: each direction takes its quarter, bounds
// included, so a diagonal sets two.
int PovDirectionBits(int pov) {
  if (pov < 0) return 0;
  // 9000 sets right alone, while 4500 satisfies both the up and the right test and sets two bits.
  const unsigned angle = static_cast<unsigned>(pov) % 36000;
  int bits = 0;
  if (angle <= 4500 || angle >= 31500) bits |= PAD_INPUT_UP;
  if (angle >= 4500 && angle <= 13500) bits |= PAD_INPUT_RIGHT;
  if (angle >= 13500 && angle <= 22500) bits |= PAD_INPUT_DOWN;
  if (angle >= 22500 && angle <= 31500) bits |= PAD_INPUT_LEFT;
  return bits;
}

}  // namespace

void Input_SetupPads() {
  // Forgets the entries without releasing their devices, so Input_ReleasePads must have run first
  // if the list held any.
  InputSystem.PadNum = 0;
  // Read before the search, so a controller attached meanwhile makes the counts differ and the
  // next FindPad builds the list again.
  InputSystem.DeviceChangeCount = DInput_GetDeviceChangeCount();
  AddXInputPads();
  if (InputSystem.DirectInput != nullptr)
    InputSystem.DirectInput->EnumDevices(DI8DEVCLASS_GAMECTRL, AddDirectInputPad, nullptr, DIEDFL_ATTACHEDONLY);
}

void Input_ReleasePads() {
  for (int i = 0; i < InputSystem.PadNum; ++i) {
    // XInput entries carry a null device and have nothing to release.
    if (InputSystem.Pads[i].Device != nullptr) {
      InputSystem.Pads[i].Device->Unacquire();
      InputSystem.Pads[i].Device->Release();
    }
    InputSystem.Pads[i] = InputPadData{};
  }
  InputSystem.PadNum = 0;
}

int GetJoypadNum() {
  FindPad(1);  // brings the list up to date
  return InputSystem.PadNum;
}

int GetJoypadDirectInputState(int pad, JoypadDirectInputState* state) {
  if (state == nullptr) return -1;
  return ReadPadState(pad, state) ? 0 : -1;
}

int GetPadButtonBits(int pad) {
  JoypadDirectInputState state;
  if (!ReadPadState(pad, &state)) return 0;
  // The stick counts as a direction beyond half its travel: 501 sets a bit, 500 does not. The bits
  // are combined with those of the POV, so either control works.
  constexpr int kHalf = PAD_AXIS_RANGE / 2;
  int bits = PovDirectionBits(state.POV[0]);
  if (state.X < -kHalf) bits |= PAD_INPUT_LEFT;
  if (state.X > kHalf) bits |= PAD_INPUT_RIGHT;
  if (state.Y < -kHalf) bits |= PAD_INPUT_UP;
  if (state.Y > kHalf) bits |= PAD_INPUT_DOWN;
  // Stops at 27 because PAD_INPUT_BUTTON1 << 26 is bit 30; one more would reach the sign bit.
  // Buttons 28 to 32 appear only in the full state.
  for (int i = 0; i < PAD_BUTTON_BIT_NUM; ++i)
    if (state.Buttons[i] & 0x80) bits |= PAD_INPUT_BUTTON1 << i;
  return bits;
}

int GetPadExtendedState(int pad, PadExtendedState* out) {
  if (out == nullptr) return -1;
  const InputPadData* data = FindPad(pad);
  XINPUT_STATE state;
  // The order matters: the kind is checked before ReadXInput, since a DirectInput pad has no user
  // index of its own.
  if (data == nullptr || data->Kind != INPUT_PAD_XINPUT || !ReadXInput(*data, &state)) return -1;
  const XINPUT_GAMEPAD& g = state.Gamepad;
  for (int i = 0; i < 16; ++i) out->Buttons[i] = (g.wButtons >> i) & 1;
  out->LeftTrigger = g.bLeftTrigger;
  out->RightTrigger = g.bRightTrigger;
  out->ThumbLX = g.sThumbLX;
  out->ThumbLY = g.sThumbLY;
  out->ThumbRX = g.sThumbRX;
  out->ThumbRY = g.sThumbRY;
  return 0;
}

int SetPadDeadZone(int pad, double zone) {
  if (pad < 1 || pad > MAX_PAD_NUM) return -1;
  const double clamped = zone < 0.0 ? 0.0 : (zone > 1.0 ? 1.0 : zone);
  // Stored before FindPad, which may rebuild the list and set up the device from this value.
  // XInput pads pick it up at their next read, and a number with no pad attached keeps it for one
  // that comes later, still returning 0.
  InputSystem.PadDeadZone[pad - 1] = clamped;
  const InputPadData* data = FindPad(pad);
  if (data != nullptr && data->Device != nullptr) ApplyDeadZone(data->Device, clamped);
  return 0;
}

}  // namespace ViRer
