// DirectInput 7/8 stand-in: the keyboard, the mouse and game controllers as
// COM-style devices over SDL2's keyboard state, mouse state and joysticks.
//
// What the stand-in serves:
//  - DirectInput8Create (version 0x0800) and DirectInputCreateEx (0x0700)
//    both give an IDirectInput8W; the two versions share one object.
//  - CreateDevice with GUID_SysKeyboard, GUID_SysMouse or the instance GUID
//    of an enumerated game controller.
//  - The predefined data formats c_dfDIKeyboard (256 bytes, 0x80 = down),
//    c_dfDIMouse2 (DIMOUSESTATE2) and c_dfDIJoystick (DIJOYSTATE).
//  - Joystick properties DIPROP_RANGE and DIPROP_DEADZONE (per axis or for
//    the whole device).
// The touch points of the window and the SDL-to-DirectInput key code table
// are declared at the end; they have no DirectInput counterpart but belong to
// the same input layer.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/dxcommon/Unknown.h"

inline constexpr DWORD DIRECTINPUT_VERSION_7 = 0x0700;
inline constexpr DWORD DIRECTINPUT_VERSION_8 = 0x0800;

inline constexpr HRESULT DI_OK = S_OK;
inline constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr HRESULT DIERR_NOTINITIALIZED = static_cast<HRESULT>(0x80070015u);
inline constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
inline constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
inline constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT DIERR_UNSUPPORTED = E_NOTIMPL;

// Cooperative levels.
inline constexpr DWORD DISCL_EXCLUSIVE = 0x01;
inline constexpr DWORD DISCL_NONEXCLUSIVE = 0x02;
inline constexpr DWORD DISCL_FOREGROUND = 0x04;
inline constexpr DWORD DISCL_BACKGROUND = 0x08;

// Device enumeration.
inline constexpr DWORD DI8DEVCLASS_ALL = 0;
inline constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;
inline constexpr DWORD DIEDFL_ATTACHEDONLY = 0x01;
inline constexpr DWORD DI8DEVTYPE_JOYSTICK = 0x14;
inline constexpr DWORD DI8DEVTYPE_GAMEPAD = 0x15;
inline constexpr BOOL DIENUM_STOP = 0;
inline constexpr BOOL DIENUM_CONTINUE = 1;

struct DIDEVICEINSTANCEW {
  DWORD dwSize;
  GUID guidInstance;
  GUID guidProduct;
  // Low byte DI8DEVTYPE_GAMEPAD for a controller that the XInput stand-in
  // also serves, DI8DEVTYPE_JOYSTICK for any other.
  DWORD dwDevType;
  WCHAR tszInstanceName[260];
  WCHAR tszProductName[260];
};
using LPCDIDEVICEINSTANCEW = const DIDEVICEINSTANCEW*;
using LPDIENUMDEVICESCALLBACKW = BOOL (*)(LPCDIDEVICEINSTANCEW, LPVOID);

struct DIDEVCAPS {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwDevType;
  DWORD dwAxes;
  DWORD dwButtons;
  DWORD dwPOVs;
};

// Data formats: only the predefined ones, recognised by address.
struct DIDATAFORMAT {
  DWORD dwSize;
  DWORD dwDataSize;
};
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse2;
extern const DIDATAFORMAT c_dfDIJoystick;

struct DIMOUSESTATE2 {
  LONG lX;
  LONG lY;
  LONG lZ;  // wheel, 120 per notch, away from the user positive
  BYTE rgbButtons[8];
};

struct DIJOYSTATE {
  LONG lX;
  LONG lY;
  LONG lZ;
  LONG lRx;
  LONG lRy;
  LONG lRz;
  LONG rglSlider[2];
  DWORD rgdwPOV[4];  // hundredths of a degree clockwise from up; 0xFFFFFFFF centred
  BYTE rgbButtons[32];
};

// Properties.
struct DIPROPHEADER {
  DWORD dwSize;
  DWORD dwHeaderSize;
  DWORD dwObj;  // DIJOFS_* offset of one axis, or 0 with DIPH_DEVICE
  DWORD dwHow;
};
struct DIPROPRANGE {
  DIPROPHEADER diph;
  LONG lMin;
  LONG lMax;
};
struct DIPROPDWORD {
  DIPROPHEADER diph;
  DWORD dwData;
};
inline constexpr DWORD DIPH_DEVICE = 0;
inline constexpr DWORD DIPH_BYOFFSET = 1;
enum class DIPROPERTY : int { Range = 4, DeadZone = 5 };
inline constexpr DIPROPERTY DIPROP_RANGE = DIPROPERTY::Range;
inline constexpr DIPROPERTY DIPROP_DEADZONE = DIPROPERTY::DeadZone;  // 0..10000
inline constexpr DWORD DIJOFS_X = 0;
inline constexpr DWORD DIJOFS_Y = 4;
inline constexpr DWORD DIJOFS_Z = 8;
inline constexpr DWORD DIJOFS_RX = 12;
inline constexpr DWORD DIJOFS_RY = 16;
inline constexpr DWORD DIJOFS_RZ = 20;
inline constexpr DWORD DIJOFS_SLIDER0 = 24;
inline constexpr DWORD DIJOFS_SLIDER1 = 28;

extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;
extern const IID IID_IDirectInput8W;
extern const IID IID_IDirectInput7W;

struct IDirectInputDevice8W : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetCapabilities(DIDEVCAPS* caps) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDataFormat(const DIDATAFORMAT* format) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND window, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetProperty(DIPROPERTY property, const DIPROPHEADER* header) = 0;
  virtual HRESULT STDMETHODCALLTYPE Acquire() = 0;
  virtual HRESULT STDMETHODCALLTYPE Unacquire() = 0;
  virtual HRESULT STDMETHODCALLTYPE Poll() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD size, LPVOID data) = 0;

 protected:
  ~IDirectInputDevice8W() = default;
};
using IDirectInputDevice7W = IDirectInputDevice8W;

struct IDirectInput8W : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateDevice(REFGUID guid, IDirectInputDevice8W** out, void* outer) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumDevices(DWORD devClass, LPDIENUMDEVICESCALLBACKW callback, LPVOID context,
                                                DWORD flags) = 0;

 protected:
  ~IDirectInput8W() = default;
};
using IDirectInput7W = IDirectInput8W;

// The entry points of "dinput8.dll" and "dinput.dll".
HRESULT WINAPI DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, void** out, void* outer);
HRESULT WINAPI DirectInputCreateEx(HINSTANCE instance, DWORD version, REFIID iid, void** out, void* outer);

// Axis scaling of a joystick device: an SDL axis value (-32768..32767) to the
// range [lMin, lMax] with the dead zone (0..10000) around the centre reading
// as the centre and the rest stretched over the whole half range.
LONG DInput_ScaleAxis(int raw, LONG lMin, LONG lMax, DWORD deadZone);

// POV angle of an SDL hat mask (1 up, 2 right, 4 down, 8 left).
DWORD DInput_PovFromHat(unsigned hat);

// Key codes -----------------------------------------------------------------
enum : BYTE {
  DIK_ESCAPE = 0x01,
  DIK_1 = 0x02,
  DIK_2 = 0x03,
  DIK_3 = 0x04,
  DIK_4 = 0x05,
  DIK_5 = 0x06,
  DIK_6 = 0x07,
  DIK_7 = 0x08,
  DIK_8 = 0x09,
  DIK_9 = 0x0A,
  DIK_0 = 0x0B,
  DIK_MINUS = 0x0C,
  DIK_EQUALS = 0x0D,
  DIK_BACK = 0x0E,
  DIK_TAB = 0x0F,
  DIK_Q = 0x10,
  DIK_W = 0x11,
  DIK_E = 0x12,
  DIK_R = 0x13,
  DIK_T = 0x14,
  DIK_Y = 0x15,
  DIK_U = 0x16,
  DIK_I = 0x17,
  DIK_O = 0x18,
  DIK_P = 0x19,
  DIK_LBRACKET = 0x1A,
  DIK_RBRACKET = 0x1B,
  DIK_RETURN = 0x1C,
  DIK_LCONTROL = 0x1D,
  DIK_A = 0x1E,
  DIK_S = 0x1F,
  DIK_D = 0x20,
  DIK_F = 0x21,
  DIK_G = 0x22,
  DIK_H = 0x23,
  DIK_J = 0x24,
  DIK_K = 0x25,
  DIK_L = 0x26,
  DIK_SEMICOLON = 0x27,
  DIK_APOSTROPHE = 0x28,
  DIK_GRAVE = 0x29,
  DIK_LSHIFT = 0x2A,
  DIK_BACKSLASH = 0x2B,
  DIK_Z = 0x2C,
  DIK_X = 0x2D,
  DIK_C = 0x2E,
  DIK_V = 0x2F,
  DIK_B = 0x30,
  DIK_N = 0x31,
  DIK_M = 0x32,
  DIK_COMMA = 0x33,
  DIK_PERIOD = 0x34,
  DIK_SLASH = 0x35,
  DIK_RSHIFT = 0x36,
  DIK_MULTIPLY = 0x37,
  DIK_LMENU = 0x38,
  DIK_SPACE = 0x39,
  DIK_CAPITAL = 0x3A,
  DIK_F1 = 0x3B,
  DIK_F2 = 0x3C,
  DIK_F3 = 0x3D,
  DIK_F4 = 0x3E,
  DIK_F5 = 0x3F,
  DIK_F6 = 0x40,
  DIK_F7 = 0x41,
  DIK_F8 = 0x42,
  DIK_F9 = 0x43,
  DIK_F10 = 0x44,
  DIK_NUMLOCK = 0x45,
  DIK_SCROLL = 0x46,
  DIK_NUMPAD7 = 0x47,
  DIK_NUMPAD8 = 0x48,
  DIK_NUMPAD9 = 0x49,
  DIK_SUBTRACT = 0x4A,
  DIK_NUMPAD4 = 0x4B,
  DIK_NUMPAD5 = 0x4C,
  DIK_NUMPAD6 = 0x4D,
  DIK_ADD = 0x4E,
  DIK_NUMPAD1 = 0x4F,
  DIK_NUMPAD2 = 0x50,
  DIK_NUMPAD3 = 0x51,
  DIK_NUMPAD0 = 0x52,
  DIK_DECIMAL = 0x53,
  DIK_OEM_102 = 0x56,
  DIK_F11 = 0x57,
  DIK_F12 = 0x58,
  DIK_F13 = 0x64,
  DIK_F14 = 0x65,
  DIK_F15 = 0x66,
  DIK_KANA = 0x70,
  DIK_ABNT_C1 = 0x73,
  DIK_CONVERT = 0x79,
  DIK_NOCONVERT = 0x7B,
  DIK_YEN = 0x7D,
  DIK_ABNT_C2 = 0x7E,
  DIK_NUMPADEQUALS = 0x8D,
  DIK_CIRCUMFLEX = 0x90,
  DIK_AT = 0x91,
  DIK_COLON = 0x92,
  DIK_UNDERLINE = 0x93,
  DIK_KANJI = 0x94,
  DIK_STOP = 0x95,
  DIK_NEXTTRACK = 0x99,
  DIK_NUMPADENTER = 0x9C,
  DIK_RCONTROL = 0x9D,
  DIK_MUTE = 0xA0,
  DIK_CALCULATOR = 0xA1,
  DIK_PLAYPAUSE = 0xA2,
  DIK_MEDIASTOP = 0xA4,
  DIK_VOLUMEDOWN = 0xAE,
  DIK_VOLUMEUP = 0xB0,
  DIK_WEBHOME = 0xB2,
  DIK_NUMPADCOMMA = 0xB3,
  DIK_DIVIDE = 0xB5,
  DIK_SYSRQ = 0xB7,
  DIK_RMENU = 0xB8,
  DIK_PAUSE = 0xC5,
  DIK_HOME = 0xC7,
  DIK_UP = 0xC8,
  DIK_PRIOR = 0xC9,
  DIK_LEFT = 0xCB,
  DIK_RIGHT = 0xCD,
  DIK_END = 0xCF,
  DIK_DOWN = 0xD0,
  DIK_NEXT = 0xD1,
  DIK_INSERT = 0xD2,
  DIK_DELETE = 0xD3,
  DIK_LWIN = 0xDB,
  DIK_RWIN = 0xDC,
  DIK_APPS = 0xDD,
  DIK_POWER = 0xDE,
  DIK_SLEEP = 0xDF,
  DIK_PREVTRACK = 0x90,
};

// The key code of an SDL scancode (0 when the key has none).  The keys whose
// legend differs between the US and the Japanese layout (= ^, [ @, ] [, ' :,
// \ ], the half/full-width key) take the Japanese codes when `japanese` is set.
BYTE DInput_KeyCodeFromScancode(int scancode, bool japanese);

// Fills a 256-entry table by key code (0x80 = down) from an SDL keyboard
// state array of `count` entries indexed by scancode.
void DInput_FillKeyboardState(const std::uint8_t* sdlState, int count, bool japanese, BYTE out[256]);

// Counts the game controllers attached and removed since the process began
// (changes whenever the list that EnumDevices gives may have changed).
DWORD DInput_GetDeviceChangeCount();

// Touch points -----------------------------------------------------------------
// The fingers currently on the main window, in client pixels, oldest first.
struct DInputTouchPoint {
  int x;
  int y;
  LONGLONG id;
  LONGLONG device;
  DWORD time;  // SDL milliseconds of the latest change
};
int DInput_GetTouchPointCount();
bool DInput_GetTouchPoint(int index, DInputTouchPoint* out);

// Entry points of "dinput8.dll" and "dinput.dll", for the module registry.
struct PlatformModuleExport;
const PlatformModuleExport* DInput_ModuleExports(std::size_t* count);
