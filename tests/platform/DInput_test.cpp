/*
 * Checks a DirectInput 8 implementation that takes its input from SDL2. Plain tests call the
 * conversion functions directly and compare with codes and values written out by hand. The device
 * tests share a fixture that starts SDL and creates the DirectInput object; they feed in virtual
 * joystick state, pushed SDL events or a signal and read the result back through the COM
 * interfaces or the touch functions. A device must get a data format and then be acquired before
 * it can be read.
 */
#include "platform/dinput/DInput.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <csignal>

#include <set>

namespace {

// One expected row: `us` is the code wanted when the second argument of DInput_KeyCodeFromScancode
// is false, `jp` when it is true. The two differ for a few keys; SDL_SCANCODE_EQUALS gives 0x0D in
// one and 0x90 in the other.
struct KeyCase {
  SDL_Scancode scancode;
  BYTE us;
  BYTE jp;
};

// Every key the table maps, with the codes written out as numbers.
const KeyCase kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, 0x01},
    {SDL_SCANCODE_1, 0x02, 0x02},
    {SDL_SCANCODE_2, 0x03, 0x03},
    {SDL_SCANCODE_3, 0x04, 0x04},
    {SDL_SCANCODE_4, 0x05, 0x05},
    {SDL_SCANCODE_5, 0x06, 0x06},
    {SDL_SCANCODE_6, 0x07, 0x07},
    {SDL_SCANCODE_7, 0x08, 0x08},
    {SDL_SCANCODE_8, 0x09, 0x09},
    {SDL_SCANCODE_9, 0x0A, 0x0A},
    {SDL_SCANCODE_0, 0x0B, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D, 0x90},
    {SDL_SCANCODE_BACKSPACE, 0x0E, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F, 0x0F},
    {SDL_SCANCODE_Q, 0x10, 0x10},
    {SDL_SCANCODE_W, 0x11, 0x11},
    {SDL_SCANCODE_E, 0x12, 0x12},
    {SDL_SCANCODE_R, 0x13, 0x13},
    {SDL_SCANCODE_T, 0x14, 0x14},
    {SDL_SCANCODE_Y, 0x15, 0x15},
    {SDL_SCANCODE_U, 0x16, 0x16},
    {SDL_SCANCODE_I, 0x17, 0x17},
    {SDL_SCANCODE_O, 0x18, 0x18},
    {SDL_SCANCODE_P, 0x19, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, 0x91},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, 0x1A},
    {SDL_SCANCODE_RETURN, 0x1C, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D, 0x1D},
    {SDL_SCANCODE_A, 0x1E, 0x1E},
    {SDL_SCANCODE_S, 0x1F, 0x1F},
    {SDL_SCANCODE_D, 0x20, 0x20},
    {SDL_SCANCODE_F, 0x21, 0x21},
    {SDL_SCANCODE_G, 0x22, 0x22},
    {SDL_SCANCODE_H, 0x23, 0x23},
    {SDL_SCANCODE_J, 0x24, 0x24},
    {SDL_SCANCODE_K, 0x25, 0x25},
    {SDL_SCANCODE_L, 0x26, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28, 0x92},
    {SDL_SCANCODE_GRAVE, 0x29, 0x94},
    {SDL_SCANCODE_LSHIFT, 0x2A, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B, 0x1B},
    {SDL_SCANCODE_NONUSHASH, 0x2B, 0x1B},
    {SDL_SCANCODE_Z, 0x2C, 0x2C},
    {SDL_SCANCODE_X, 0x2D, 0x2D},
    {SDL_SCANCODE_C, 0x2E, 0x2E},
    {SDL_SCANCODE_V, 0x2F, 0x2F},
    {SDL_SCANCODE_B, 0x30, 0x30},
    {SDL_SCANCODE_N, 0x31, 0x31},
    {SDL_SCANCODE_M, 0x32, 0x32},
    {SDL_SCANCODE_COMMA, 0x33, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34, 0x34},
    {SDL_SCANCODE_SLASH, 0x35, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, 0x37},
    {SDL_SCANCODE_LALT, 0x38, 0x38},
    {SDL_SCANCODE_SPACE, 0x39, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, 0x3A},
    {SDL_SCANCODE_F1, 0x3B, 0x3B},
    {SDL_SCANCODE_F2, 0x3C, 0x3C},
    {SDL_SCANCODE_F3, 0x3D, 0x3D},
    {SDL_SCANCODE_F4, 0x3E, 0x3E},
    {SDL_SCANCODE_F5, 0x3F, 0x3F},
    {SDL_SCANCODE_F6, 0x40, 0x40},
    {SDL_SCANCODE_F7, 0x41, 0x41},
    {SDL_SCANCODE_F8, 0x42, 0x42},
    {SDL_SCANCODE_F9, 0x43, 0x43},
    {SDL_SCANCODE_F10, 0x44, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, 0x46},
    {SDL_SCANCODE_KP_7, 0x47, 0x47},
    {SDL_SCANCODE_KP_8, 0x48, 0x48},
    {SDL_SCANCODE_KP_9, 0x49, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50, 0x50},
    {SDL_SCANCODE_KP_3, 0x51, 0x51},
    {SDL_SCANCODE_KP_0, 0x52, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, 0x56},
    {SDL_SCANCODE_F11, 0x57, 0x57},
    {SDL_SCANCODE_F12, 0x58, 0x58},
    {SDL_SCANCODE_F13, 0x64, 0x64},
    {SDL_SCANCODE_F14, 0x65, 0x65},
    {SDL_SCANCODE_F15, 0x66, 0x66},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70, 0x70},
    {SDL_SCANCODE_LANG3, 0x70, 0x70},
    {SDL_SCANCODE_LANG4, 0x70, 0x70},
    {SDL_SCANCODE_INTERNATIONAL1, 0x73, 0x73},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79, 0x79},
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B, 0x7B},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D, 0x7D},
    {SDL_SCANCODE_LANG5, 0x94, 0x94},
    {SDL_SCANCODE_KP_EQUALS, 0x8D, 0x8D},
    {SDL_SCANCODE_STOP, 0x95, 0x95},
    {SDL_SCANCODE_AUDIOPREV, 0x90, 0x90},
    {SDL_SCANCODE_AUDIONEXT, 0x99, 0x99},
    {SDL_SCANCODE_KP_ENTER, 0x9C, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D, 0x9D},
    {SDL_SCANCODE_MUTE, 0xA0, 0xA0},
    {SDL_SCANCODE_AUDIOMUTE, 0xA0, 0xA0},
    {SDL_SCANCODE_CALCULATOR, 0xA1, 0xA1},
    {SDL_SCANCODE_AUDIOPLAY, 0xA2, 0xA2},
    {SDL_SCANCODE_AUDIOSTOP, 0xA4, 0xA4},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE, 0xAE},
    {SDL_SCANCODE_VOLUMEUP, 0xB0, 0xB0},
    {SDL_SCANCODE_AC_HOME, 0xB2, 0xB2},
    {SDL_SCANCODE_KP_COMMA, 0xB3, 0xB3},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7, 0xC7},
    {SDL_SCANCODE_UP, 0xC8, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD, 0xCD},
    {SDL_SCANCODE_END, 0xCF, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD, 0xDD},
    {SDL_SCANCODE_POWER, 0xDE, 0xDE},
    {SDL_SCANCODE_SLEEP, 0xDF, 0xDF},
};

// Works in two passes: listed keys must give their codes, and scancodes not listed must give 0, so
// a key added to the mapping fails here until it has a row in kKeys. Codes may repeat, as 0x2B
// does for BACKSLASH and NONUSHASH, so the set holds scancodes.
TEST(DInputKeyTable, EveryMappedKeyGivesItsCodeAndNoOtherKeyHasOne) {
  std::set<int> listed;
  for (const KeyCase& k : kKeys) {
    listed.insert(k.scancode);
    EXPECT_EQ(DInput_KeyCodeFromScancode(k.scancode, false), k.us) << SDL_GetScancodeName(k.scancode);
    EXPECT_EQ(DInput_KeyCodeFromScancode(k.scancode, true), k.jp) << SDL_GetScancodeName(k.scancode);
  }
  // Both ends lie outside SDL's scancodes, which run from 0 to SDL_NUM_SCANCODES - 1, so the
  // function must answer 0 for -1 and for the count itself instead of indexing with them.
  for (int sc = -1; sc <= SDL_NUM_SCANCODES; ++sc) {
    if (listed.count(sc) != 0) continue;
    EXPECT_EQ(DInput_KeyCodeFromScancode(sc, false), 0) << sc;
    EXPECT_EQ(DInput_KeyCodeFromScancode(sc, true), 0) << sc;
  }
}

TEST(DInputKeyTable, KeyboardStateMarksDownKeysOnly) {
  Uint8 sdl[SDL_NUM_SCANCODES] = {};
  sdl[SDL_SCANCODE_A] = 1;
  sdl[SDL_SCANCODE_EQUALS] = 1;
  sdl[SDL_SCANCODE_F24] = 1;  // no code: ignored
  // Not initialised here, so the counts below depend on the fill writing 0 for the keys that are
  // up as well as 0x80 for those that are down, over the full 256 bytes.
  BYTE us[256], jp[256];
  DInput_FillKeyboardState(sdl, SDL_NUM_SCANCODES, false, us);
  DInput_FillKeyboardState(sdl, SDL_NUM_SCANCODES, true, jp);
  int usDown = 0, jpDown = 0;
  for (int i = 0; i < 256; ++i) {
    usDown += us[i] != 0;
    jpDown += jp[i] != 0;
  }
  EXPECT_EQ(usDown, 2);
  EXPECT_EQ(us[DIK_A], 0x80);
  EXPECT_EQ(us[DIK_EQUALS], 0x80);
  EXPECT_EQ(jpDown, 2);
  EXPECT_EQ(jp[DIK_CIRCUMFLEX], 0x80);
  // A short state array is read only as far as it goes.
  DInput_FillKeyboardState(sdl, SDL_SCANCODE_A, false, us);
  // SDL_SCANCODE_A is 4, so a length of 4 covers indexes 0 to 3 and leaves A out. The buffer still
  // held 0x80 for A from the first fill, so a 0 also shows that a fill clears old state.
  EXPECT_EQ(us[DIK_A], 0);
}

// The zone is in ten-thousandths of the half range, and the travel outside it is stretched over
// the full output. 16384 of 32767 is 0.50002; less 0.15 and over 0.85 that is 0.4118, which times
// 1000 rounds to 412. With zone 0 the same input gives 500. At 10000 even full travel counts as
// dead and gives the centre.
TEST(DInputAxis, ScalesToRangeWithDeadZone) {
  struct Case {
    int raw;
    LONG lMin, lMax;
    DWORD zone;
    LONG want;
  } cases[] = {
      {0, -1000, 1000, 1500, 0},          {32767, -1000, 1000, 1500, 1000},
      {-32768, -1000, 1000, 1500, -1000}, {4915, -1000, 1000, 1500, 0},  // just past 15 %: stretched from 0
      {4900, -1000, 1000, 1500, 0},                                      // inside the zone
      {16384, -1000, 1000, 1500, 412},                                   // (0.50002 - 0.15) / 0.85
      {-16384, -1000, 1000, 1500, -412},  {16384, -1000, 1000, 0, 500},
      {32767, -1000, 1000, 10000, 0},  // all dead
      {32767, 0, 65535, 0, 65535},        {-32768, 0, 65535, 0, 0},
      {99999, -100, 100, 0, 100},  // clamped to the SDL range
  };
  for (const Case& c : cases)
    EXPECT_EQ(DInput_ScaleAxis(c.raw, c.lMin, c.lMax, c.zone), c.want) << c.raw << " zone " << c.zone;
}

// Angles are hundredths of a degree clockwise from up, so neighbouring directions are 4500 apart.
// 0xFFFFFFFF means no direction; it is wanted for a centred hat and also for UP with DOWN, a mix
// of bits that names no single direction.
TEST(DInputAxis, PovFromHat) {
  const std::pair<unsigned, DWORD> cases[] = {
      {SDL_HAT_CENTERED, 0xFFFFFFFFu}, {SDL_HAT_UP, 0},
      {SDL_HAT_RIGHTUP, 4500},         {SDL_HAT_RIGHT, 9000},
      {SDL_HAT_RIGHTDOWN, 13500},      {SDL_HAT_DOWN, 18000},
      {SDL_HAT_LEFTDOWN, 22500},       {SDL_HAT_LEFT, 27000},
      {SDL_HAT_LEFTUP, 31500},         {SDL_HAT_UP | SDL_HAT_DOWN, 0xFFFFFFFFu},
  };
  for (auto [hat, pov] : cases) EXPECT_EQ(DInput_PovFromHat(hat), pov) << hat;
}

// Enumeration callback; `context` must point to a vector of DIDEVICEINSTANCEW. The instance is
// copied so that it can be used after the enumeration, and DIENUM_CONTINUE keeps it going so that
// a second device shows up in the count.
BOOL CollectInstance(LPCDIDEVICEINSTANCEW instance, LPVOID context) {
  static_cast<std::vector<DIDEVICEINSTANCEW>*>(context)->push_back(*instance);
  return DIENUM_CONTINUE;
}

// Starts and stops SDL around each test, so virtual joysticks and queued events do not carry over
// from one to the next.
class DInputDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    ASSERT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8W, reinterpret_cast<void**>(&di_), nullptr), DI_OK);
  }
  void TearDown() override {
    // Null when SetUp stopped early, as gtest runs TearDown even then. The release comes before
    // SDL_Quit so that the object goes while SDL is still up.
    if (di_ != nullptr) di_->Release();
    SDL_Quit();
  }
  // Brings a new device to the readable state: format first, as Acquire fails without one. EXPECT
  // is used because the ASSERT macros cannot stand in a function that returns a value. The caller
  // owns the reference and must Release it; null means that the creation failed.
  IDirectInputDevice8W* Open(REFGUID guid, const DIDATAFORMAT* format) {
    IDirectInputDevice8W* device = nullptr;
    EXPECT_EQ(di_->CreateDevice(guid, &device, nullptr), DI_OK);
    if (device == nullptr) return nullptr;
    EXPECT_EQ(device->SetDataFormat(format), DI_OK);
    EXPECT_EQ(device->Acquire(), DI_OK);
    return device;
  }
  // The one attached game controller, opened as a joystick; its instance
  // in `instance`.
  IDirectInputDevice8W* OpenOnlyGameController(DIDEVICEINSTANCEW* instance = nullptr) {
    std::vector<DIDEVICEINSTANCEW> found;
    EXPECT_EQ(di_->EnumDevices(DI8DEVCLASS_GAMECTRL, CollectInstance, &found, DIEDFL_ATTACHEDONLY), DI_OK);
    if (found.size() != 1) {
      ADD_FAILURE() << found.size() << " game controllers attached";
      return nullptr;
    }
    if (instance) *instance = found[0];
    return Open(found[0].guidInstance, &c_dfDIJoystick);
  }
  // SDL's joystick of a virtual device, for setting its state.
  static SDL_Joystick* VirtualJoystick(int index) {
    // An open joystick is found by its instance ID, not by its device index, hence the two calls.
    // The lookup gives null for a device that is not open, and only then is it opened here.
    SDL_Joystick* js = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    return js != nullptr ? js : SDL_JoystickOpen(index);
  }
  IDirectInput8W* di_ = nullptr;
};

TEST_F(DInputDevices, JoystickReadsScaledAxesPovAndButtons) {
  // Three axes, four buttons and one hat: fewer than DIJOYSTATE has room for, so fields without a
  // source can be checked too.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 3, 4, 1);
  ASSERT_GE(index, 0);
  DIDEVICEINSTANCEW instance{};
  IDirectInputDevice8W* pad = OpenOnlyGameController(&instance);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(instance.dwDevType & 0xFF, DI8DEVTYPE_JOYSTICK);
  DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, -1000, 1000};
  EXPECT_EQ(pad->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  // DIPH_BYOFFSET names one axis by its place in the data format, here Y. 5000 is 50 % of the half
  // range; X and Z keep the zone they had.
  DIPROPDWORD zone{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), DIJOFS_Y, DIPH_BYOFFSET}, 5000};
  EXPECT_EQ(pad->SetProperty(DIPROP_DEADZONE, &zone.diph), DI_OK);

  SDL_Joystick* js = VirtualJoystick(index);
  SDL_JoystickSetVirtualAxis(js, 0, 32767);
  SDL_JoystickSetVirtualAxis(js, 1, 16384);  // inside the 50 % zone of Y only
  SDL_JoystickSetVirtualAxis(js, 2, -32768);
  SDL_JoystickSetVirtualHat(js, 0, SDL_HAT_LEFTDOWN);
  SDL_JoystickSetVirtualButton(js, 2, 1);
  ASSERT_EQ(pad->Poll(), DI_OK);
  DIJOYSTATE state;
  ASSERT_EQ(pad->GetDeviceState(sizeof state, &state), DI_OK);
  EXPECT_EQ(state.lX, 1000);
  EXPECT_EQ(state.lY, 0);
  EXPECT_EQ(state.lZ, -1000);
  EXPECT_EQ(state.lRx, 0);  // missing axis reads centred
  EXPECT_EQ(state.rgdwPOV[0], 22500u);
  EXPECT_EQ(state.rgdwPOV[1], 0xFFFFFFFFu);
  EXPECT_EQ(state.rgbButtons[2], 0x80);
  EXPECT_EQ(state.rgbButtons[1], 0);
  EXPECT_EQ(pad->GetDeviceState(sizeof state - 1, &state), DIERR_INVALIDPARAM);

  // Once the device is gone a read must report the loss and not repeat the last state. The
  // interface still has to be released.
  SDL_JoystickDetachVirtual(index);
  SDL_JoystickUpdate();
  EXPECT_EQ(pad->GetDeviceState(sizeof state, &state), DIERR_INPUTLOST);
  pad->Release();
  SDL_JoystickClose(js);
}

// SDL's pump leaves joysticks alone: a read brings the device up to date
// whether or not the caller polled it.
TEST_F(DInputDevices, AJoystickReadWithoutAPollSeesItsCurrentState) {
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
  ASSERT_GE(index, 0);
  IDirectInputDevice8W* pad = OpenOnlyGameController();
  ASSERT_NE(pad, nullptr);
  SDL_Joystick* js = VirtualJoystick(index);
  DIJOYSTATE state;
  for (Uint8 pressed : {1, 0}) {
    SDL_JoystickSetVirtualButton(js, 3, pressed);
    SDL_PumpEvents();
    ASSERT_EQ(pad->GetDeviceState(sizeof state, &state), DI_OK);
    EXPECT_EQ(state.rgbButtons[3], pressed ? 0x80 : 0);
  }
  pad->Release();
  SDL_JoystickClose(js);
  SDL_JoystickDetachVirtual(index);
}

TEST_F(DInputDevices, GameControllersAreMarkedAsGamepads) {
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
  ASSERT_GE(index, 0);
  std::vector<DIDEVICEINSTANCEW> found;
  di_->EnumDevices(DI8DEVCLASS_GAMECTRL, CollectInstance, &found, DIEDFL_ATTACHEDONLY);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].dwDevType & 0xFF, DI8DEVTYPE_GAMEPAD);
  EXPECT_NE(found[0].tszProductName[0], 0);
  SDL_JoystickDetachVirtual(index);
}

// Walks the device through its states in order. The keyboard refuses a mouse format and is left
// without one, so Acquire fails; with the right format a read still fails until Acquire has
// succeeded.
TEST_F(DInputDevices, DeviceStateNeedsFormatAndAcquire) {
  IDirectInputDevice8W* keyboard = nullptr;
  ASSERT_EQ(di_->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
  BYTE keys[256];
  EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIMouse2), DIERR_INVALIDPARAM);
  EXPECT_EQ(keyboard->Acquire(), DIERR_INVALIDPARAM);
  EXPECT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
  EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);
  EXPECT_EQ(keyboard->Acquire(), DI_OK);
  EXPECT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
  keyboard->Release();
  IDirectInputDevice8W* unknown = nullptr;
  EXPECT_EQ(di_->CreateDevice(IID_IDirectInput8W, &unknown, nullptr), DIERR_DEVICENOTREG);
}

// The keyboard's read brings SDL up to date itself, so that a wait where
// the message pump does not run still sees the keys: SDL's pump runs, which
// turns a pending SIGTERM into its quit event.
TEST_F(DInputDevices, AKeyboardReadRunsSDLsPump) {
  IDirectInputDevice8W* keyboard = Open(GUID_SysKeyboard, &c_dfDIKeyboard);
  ASSERT_NE(keyboard, nullptr);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  // SDL_Init has put in SDL's own handler for SIGTERM, which only notes the signal; without it
  // this call would end the process.
  raise(SIGTERM);
  // SDL_PeepEvents does not pump by itself, so the count goes from 0 to 1 only through the read
  // between the two calls.
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 0);
  BYTE keys[256];
  ASSERT_EQ(keyboard->GetDeviceState(sizeof keys, keys), DI_OK);
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 1);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  keyboard->Release();
}

// Movement adds up between reads, and a read takes the total. The flipped wheel event counts the
// other way, so 2 - 1 = 1 notch, times 120 gives 120; a second read with no new event gives 0.
TEST_F(DInputDevices, MouseGathersWheelAndMotionBetweenReads) {
  IDirectInputDevice8W* mouse = Open(GUID_SysMouse, &c_dfDIMouse2);
  ASSERT_NE(mouse, nullptr);
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = 2;
  SDL_PushEvent(&e);
  e.wheel.y = 1;
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  SDL_PushEvent(&e);
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.xrel = 5;
  m.motion.yrel = -3;
  SDL_PushEvent(&m);
  DIMOUSESTATE2 state;
  ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
  EXPECT_EQ(state.lZ, 120);
  EXPECT_EQ(state.lX, 5);
  EXPECT_EQ(state.lY, -3);
  ASSERT_EQ(mouse->GetDeviceState(sizeof state, &state), DI_OK);
  EXPECT_EQ(state.lZ, 0);
  mouse->Release();
}

// Finger positions are fractions of the window named by windowID: 0.5 of 640 is 320, and 0.25 of
// 480 is 120. An x of 2.0 is clamped to 1.0 and gives 640, the width itself and not 639.
TEST_F(DInputDevices, TouchPointsFollowFingersInClientPixels) {
  SDL_Window* window = SDL_CreateWindow("touch", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.touchId = 7;
  e.tfinger.fingerId = 3;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.25f;
  e.tfinger.windowID = SDL_GetWindowID(window);
  SDL_PushEvent(&e);
  e.tfinger.fingerId = 4;
  e.tfinger.x = 2.0f;  // outside: clamped to the edge
  SDL_PushEvent(&e);
  ASSERT_EQ(DInput_GetTouchPointCount(), 2);
  DInputTouchPoint p{};
  ASSERT_TRUE(DInput_GetTouchPoint(0, &p));
  EXPECT_EQ(p.x, 320);
  EXPECT_EQ(p.y, 120);
  EXPECT_EQ(p.id, 3);
  EXPECT_EQ(p.device, 7);
  ASSERT_TRUE(DInput_GetTouchPoint(1, &p));
  EXPECT_EQ(p.x, 640);
  EXPECT_FALSE(DInput_GetTouchPoint(2, &p));
  EXPECT_FALSE(DInput_GetTouchPoint(-1, &p));
  e.type = SDL_FINGERUP;
  e.tfinger.fingerId = 3;
  SDL_PushEvent(&e);
  // Points are packed: when finger 3 lifts, finger 4 moves from index 1 to index 0. A finger has
  // to be followed by its id, not by its index.
  ASSERT_EQ(DInput_GetTouchPointCount(), 1);
  ASSERT_TRUE(DInput_GetTouchPoint(0, &p));
  EXPECT_EQ(p.id, 4);
  e.tfinger.fingerId = 4;
  SDL_PushEvent(&e);
  EXPECT_EQ(DInput_GetTouchPointCount(), 0);
  SDL_DestroyWindow(window);
}

}  // namespace
