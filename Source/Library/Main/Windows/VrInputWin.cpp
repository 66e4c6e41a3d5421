// The input module: start and end, keyboard, mouse and touch.  Pads are in
// VrInputWin_Pad.cpp.
#include "Source/Library/Main/Windows/VrInputWin.h"

#include <cmath>

#include "Source/Library/Main/Windows/VrInputWin_Internal.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/Windows/VrSystemWin_Steps.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/module/Module.h"
#include "platform/user/User.h"

namespace ViRer {

namespace {

// These defaults are set once, when the global is constructed. InputSystem_Initialize leaves them
// alone, so dead zones and the cursor setting survive a stop and restart of the module.
InputSystemState InitialInputState() {
  InputSystemState state{};
  for (double& zone : state.PadDeadZone) zone = PAD_DEFAULT_DEAD_ZONE;
  state.MouseCursorVisible = 1;
  return state;
}

// Tried in this order; the first that loads and has the entry point is used.
constexpr const char16_t* kXInputModules[] = {u"xinput1_4.dll", u"xinput1_3.dll", u"xinput9_1_0.dll"};

template <class F>
F FindProc(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

HWND InputWindow() { return GetLibraryMainWindow(); }

using DirectInputCreateFunc = HRESULT(WINAPI*)(HINSTANCE, DWORD, REFIID, void**, void*);

// DirectInput 8, else DirectInput 7.
void StartDirectInput() {
  struct Version {
    const char16_t* module;
    const char* entry;
    DWORD version;
    const IID* iid;
  };
  const Version versions[] = {{u"dinput8.dll", "DirectInput8Create", DIRECTINPUT_VERSION_8, &IID_IDirectInput8W},
                              {u"dinput.dll", "DirectInputCreateEx", DIRECTINPUT_VERSION_7, &IID_IDirectInput7W}};
  for (const Version& v : versions) {
    HMODULE module = LoadLibraryW(v.module);
    if (module == nullptr) continue;
    auto create = FindProc<DirectInputCreateFunc>(module, v.entry);
    void* object = nullptr;
    if (create != nullptr && SUCCEEDED(create(nullptr, v.version, *v.iid, &object, nullptr))) {
      // The module handle is kept with the object because the library's code must stay loaded as
      // long as the object exists.
      InputSystem.DirectInputModule = module;
      InputSystem.DirectInput = static_cast<IDirectInput8W*>(object);
      return;
    }
    // Reached when the entry point is missing or creation fails; the library is let go before the
    // next version is tried.
    FreeLibrary(module);
  }
  WriteLogUTF16LE(u"Input: DirectInput is not available\n");
}

IDirectInputDevice8W* OpenSystemDevice(REFGUID guid, const DIDATAFORMAT* format) {
  IDirectInputDevice8W* device = nullptr;
  if (InputSystem.DirectInput == nullptr || FAILED(InputSystem.DirectInput->CreateDevice(guid, &device, nullptr)))
    return nullptr;
  // DirectInput refuses to acquire a device that has no data format, so this comes before Acquire.
  if (FAILED(device->SetDataFormat(format))) {
    device->Release();
    return nullptr;
  }
  // Foreground access means the device is lost whenever the window goes to the background. The
  // Acquire below may fail for that reason, and its result is not needed, since ReadDevice
  // acquires again.
  device->SetCooperativeLevel(InputWindow(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  device->Acquire();
  return device;
}

// The three XInput libraries in turn.
void StartXInput() {
  for (const char16_t* name : kXInputModules) {
    HMODULE module = LoadLibraryW(name);
    if (module == nullptr) continue;
    auto getState = FindProc<XInputGetStateFunc>(module, "XInputGetState");
    if (getState != nullptr) {
      InputSystem.XInputModule = module;
      InputSystem.XInputGetState = getState;
      return;
    }
    FreeLibrary(module);
  }
}

// Takes the pointer by reference to null it, and accepts null, so InputSystem_Terminate can pass
// devices that never opened.
void ReleaseDevice(IDirectInputDevice8W*& device) {
  if (device == nullptr) return;
  device->Unacquire();
  device->Release();
  device = nullptr;
}

void FreeModule(HMODULE& module) {
  if (module != nullptr) FreeLibrary(module);
  module = nullptr;
}

// A device state read, acquiring the device again when it was lost.
bool ReadDevice(IDirectInputDevice8W* device, DWORD size, void* data) {
  if (device == nullptr) return false;
  if (SUCCEEDED(device->GetDeviceState(size, data))) return true;
  // One retry only: while the window is in the background Acquire fails and the read reports
  // false.
  return SUCCEEDED(device->Acquire()) && SUCCEEDED(device->GetDeviceState(size, data));
}

// The mouse state; its wheel movement is added to the unreported units.
bool ReadMouse(DIMOUSESTATE2* state) {
  if (!ReadDevice(InputSystem.Mouse, sizeof *state, state)) return false;
  // The mouse's axes are relative, so lZ is the movement since the last read and each read uses it
  // up. GetMouseButtonBits must therefore read through here too, or wheel turns seen during a
  // button check would be lost.
  InputSystem.MouseWheelUnits += state->lZ;
  return true;
}

void InputScaleRate(double* x, double* y) {
  *x = 1.0;
  *y = 1.0;
  GetWindowScaleRate(x, y);
  // Written as a negated comparison so that NaN is replaced as well as zero and negative rates;
  // ClientToMousePosition divides by these values.
  if (!(*x > 0.0)) *x = 1.0;
  if (!(*y > 0.0)) *y = 1.0;
}

void ApplyCursorVisible(bool visible) {
  // The display count decides; bring it to just shown or just hidden.
  for (int guard = 0; guard < 256; ++guard) {
    // ShowCursor changes a counter and returns its new value. Hiding from a count of 2 gives 1, 0,
    // -1 and stops at the third call; the guard ends the loop if the count never gets there.
    if (visible ? ShowCursor(TRUE) >= 0 : ShowCursor(FALSE) < 0) break;
  }
}

// The window's wait for any key.
int IsAnyKeyDown() {
  char keys[256];
  // A keyboard that cannot be read counts as no key down.
  if (ReadAllKeyStates(keys) != 0) return 0;
  for (char key : keys)
    if (key != 0) return 1;
  return 0;
}

}  // namespace

InputSystemState InputSystem = InitialInputState();

int InputSystem_Initialize() {
  if (InputSystem.InitializeFlag != 0) return 0;
  StartDirectInput();
  InputSystem.Keyboard = OpenSystemDevice(GUID_SysKeyboard, &c_dfDIKeyboard);
  InputSystem.Mouse = OpenSystemDevice(GUID_SysMouse, &c_dfDIMouse2);
  StartXInput();
  InputSystem.InitializeFlag = 1;
  Input_SetupPads();
  InputSystem.MouseWheelUnits = 0;
  g_WindowServiceHooks.IsAnyKeyDown = IsAnyKeyDown;
  return 0;
}

int InputSystem_Terminate() {
  if (InputSystem.InitializeFlag == 0) return 0;
  // Unhooked first, so that the window's wait cannot call into a module being taken down.
  g_WindowServiceHooks.IsAnyKeyDown = nullptr;
  Input_ReleasePads();
  ReleaseDevice(InputSystem.Keyboard);
  ReleaseDevice(InputSystem.Mouse);
  // The object goes after the devices made from it and before its library is freed, because its
  // methods are code inside that library.
  if (InputSystem.DirectInput != nullptr) InputSystem.DirectInput->Release();
  InputSystem.DirectInput = nullptr;
  FreeModule(InputSystem.DirectInputModule);
  // Points into the XInput library, so it is cleared before the library is unloaded.
  InputSystem.XInputGetState = nullptr;
  FreeModule(InputSystem.XInputModule);
  InputSystem.InitializeFlag = 0;
  return 0;
}

int ReadAllKeyStates(char* table) {
  if (table == nullptr) return -1;
  // Zeroed because the table is filled from it even when the module is not started or there is no
  // keyboard; the caller then gets all zeros along with -1.
  BYTE keys[256] = {};
  const bool read = InputSystem.InitializeFlag != 0 && ReadDevice(InputSystem.Keyboard, sizeof keys, keys);
  for (int i = 0; i < 256; ++i) table[i] = (keys[i] & 0x80) ? 1 : 0;
  return read ? 0 : -1;
}

int ReadAllKeyStates(unsigned char* table) { return ReadAllKeyStates(reinterpret_cast<char*>(table)); }

int GetMouseButtonBits() {
  DIMOUSESTATE2 state;
  if (InputSystem.InitializeFlag == 0 || !ReadMouse(&state)) return 0;
  // Ordered by DirectInput button index: 0 left, 1 right, 2 middle, then the two extra buttons.
  static constexpr int kBits[] = {MOUSE_INPUT_LEFT, MOUSE_INPUT_RIGHT, MOUSE_INPUT_MIDDLE, MOUSE_INPUT_4,
                                  MOUSE_INPUT_5};
  int bits = 0;
  for (int i = 0; i < 5; ++i)
    if (state.rgbButtons[i] & 0x80) bits |= kBits[i];
  return bits;
}

int GetMouseWheelDelta(int clearFlag) {
  DIMOUSESTATE2 state;
  // A failed read is ignored: notches gathered by earlier reads are still reported.
  if (InputSystem.InitializeFlag != 0) ReadMouse(&state);
  // Division cuts toward zero and the remainder is kept when clearing: 300 units report 2 notches
  // and leave 60, and -300 report -2 and leave -60. Partial turns of a fine wheel thus add up.
  const int notches = InputSystem.MouseWheelUnits / 120;
  if (clearFlag != 0) InputSystem.MouseWheelUnits -= notches * 120;
  return notches;
}

// Rounds down instead of cutting toward zero, so points left of or above the client area stay
// negative: client x -1 at rate 2 gives -0.5 and becomes -1, not 0.
void ClientToMousePosition(POINT client, double rateX, double rateY, int* x, int* y) {
  *x = static_cast<int>(std::floor(client.x / rateX));
  *y = static_cast<int>(std::floor(client.y / rateY));
}

POINT MousePositionToClient(int x, int y, double rateX, double rateY, const RECT& client) {
  const double cx = std::floor(x * rateX);
  const double cy = std::floor(y * rateY);
  // The last pixel inside is right - 1: with a client 640 wide and rate 2, x 400 becomes 800 and
  // is held to 639. An empty client area yields its left edge. Clamping is done in double, before
  // the cast, so huge inputs cannot overflow LONG.
  const double right = client.right > client.left ? client.right - 1.0 : client.left;
  const double bottom = client.bottom > client.top ? client.bottom - 1.0 : client.top;
  POINT p;
  p.x = static_cast<LONG>(cx < client.left ? client.left : (cx > right ? right : cx));
  p.y = static_cast<LONG>(cy < client.top ? client.top : (cy > bottom ? bottom : cy));
  return p;
}

int GetMousePosition(int* x, int* y) {
  POINT p{};
  const bool read = GetCursorPos(&p) && ScreenToClient(InputWindow(), &p);
  // On failure the outputs are still written, from client position 0, 0, and -1 is returned.
  if (!read) p = POINT{};
  double rateX, rateY;
  InputScaleRate(&rateX, &rateY);
  int mx = 0, my = 0;
  ClientToMousePosition(p, rateX, rateY, &mx, &my);
  if (x != nullptr) *x = mx;
  if (y != nullptr) *y = my;
  return read ? 0 : -1;
}

int SetMousePosition(int x, int y) {
  RECT client{};
  if (!GetClientRect(InputWindow(), &client)) return -1;
  double rateX, rateY;
  InputScaleRate(&rateX, &rateY);
  POINT p = MousePositionToClient(x, y, rateX, rateY, client);
  if (!ClientToScreen(InputWindow(), &p) || !SetCursorPos(p.x, p.y)) return -1;
  return 0;
}

int SetMouseCursorVisible(int flag) {
  // A negative flag skips the store, so the setting already held is applied again.
  if (flag >= 0) InputSystem.MouseCursorVisible = flag != 0;
  ApplyCursorVisible(InputSystem.MouseCursorVisible != 0);
  return 0;
}

int GetMouseCursorVisible() { return InputSystem.MouseCursorVisible; }

int GetTouchPointCount() { return DInput_GetTouchPointCount(); }

int GetTouchPoint(int index, int* x, int* y, int* id, int* device, int* time) {
  DInputTouchPoint point;
  if (!DInput_GetTouchPoint(index, &point)) return -1;
  double rateX, rateY;
  InputScaleRate(&rateX, &rateY);
  int tx = 0, ty = 0;
  ClientToMousePosition(POINT{point.x, point.y}, rateX, rateY, &tx, &ty);
  if (x != nullptr) *x = tx;
  if (y != nullptr) *y = ty;
  if (id != nullptr) *id = static_cast<int>(point.id);
  if (device != nullptr) *device = static_cast<int>(point.device);
  if (time != nullptr) *time = static_cast<int>(point.time);
  return 0;
}

}  // namespace ViRer
