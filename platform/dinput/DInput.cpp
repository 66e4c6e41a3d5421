// DirectInput objects over SDL2: the keyboard from SDL's keyboard state, the
// mouse from SDL's button state and an event watch that gathers motion and
// wheel, and one device per SDL joystick.
#include "platform/dinput/DInput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/dinput/DInput_Events.h"
#include "platform/module/Module.h"

// Devices compare these by address, and dwDataSize is the exact buffer size that GetDeviceState
// demands.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 256};
const DIDATAFORMAT c_dfDIMouse2 = {sizeof(DIDATAFORMAT), sizeof(DIMOUSESTATE2)};
const DIDATAFORMAT c_dfDIJoystick = {sizeof(DIDATAFORMAT), sizeof(DIJOYSTATE)};

const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysMouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const IID IID_IDirectInput8W = {0xBF798031, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const IID IID_IDirectInput7W = {0x9A4CB685, 0x236D, 0x11D3, {0x8E, 0x9D, 0x00, 0xC0, 0x4F, 0x68, 0x44, 0xAE}};

namespace {

// Instance GUIDs of joysticks carry the SDL instance id in Data1.
constexpr std::uint16_t kJoystickGuidTag = 0x4A53;

// Data3 and Data4 stay zero, and IsJoystickInstanceGuid relies on that. CreateDevice casts Data1
// back to the SDL id, so the three must change together.
GUID JoystickInstanceGuid(SDL_JoystickID id) {
  GUID g{};
  g.Data1 = static_cast<std::uint32_t>(id);
  g.Data2 = kJoystickGuidTag;
  return g;
}

bool IsJoystickInstanceGuid(const GUID& g) {
  if (g.Data2 != kJoystickGuidTag || g.Data3 != 0) return false;
  for (BYTE b : g.Data4)
    if (b != 0) return false;
  return true;
}

// Counts references and answers IUnknown for one interface.
template <class Interface>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = static_cast<Interface*>(this);
    // The pointer handed out is a reference of its own, which the caller must release.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is kept in a local because refs_ is gone once the object has deleted itself.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  // Virtual so that the delete in Release runs the derived destructor, which is where a joystick
  // is closed.
  virtual ~ComObject() = default;

 private:
  // Starts at one for the creator, so the create functions hand out a new object without calling
  // AddRef.
  std::atomic<ULONG> refs_{1};
};

// Shared behaviour of the three device kinds: data format and acquisition.
class DeviceBase : public ComObject<IDirectInputDevice8W> {
 public:
  explicit DeviceBase(const DIDATAFORMAT* format) : format_(format) {}
  HRESULT STDMETHODCALLTYPE GetCapabilities(DIDEVCAPS* caps) override {
    if (caps == nullptr) return DIERR_INVALIDPARAM;
    caps->dwFlags = 1;  // attached
    return DI_OK;
  }
  HRESULT STDMETHODCALLTYPE SetDataFormat(const DIDATAFORMAT* format) override {
    // Only the device's own format object passes; a copy with equal fields is refused.
    if (format != format_) return DIERR_INVALIDPARAM;
    formatSet_ = true;
    return DI_OK;
  }
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND, DWORD) override { return DI_OK; }
  HRESULT STDMETHODCALLTYPE SetProperty(DIPROPERTY, const DIPROPHEADER*) override { return DIERR_UNSUPPORTED; }
  HRESULT STDMETHODCALLTYPE Acquire() override {
    // The order is SetDataFormat, Acquire, then GetDeviceState. Unacquire keeps the format, so
    // Acquire alone is enough afterwards.
    if (!formatSet_) return DIERR_INVALIDPARAM;
    acquired_ = true;
    return DI_OK;
  }
  HRESULT STDMETHODCALLTYPE Unacquire() override {
    acquired_ = false;
    return DI_OK;
  }
  HRESULT STDMETHODCALLTYPE Poll() override { return acquired_ ? DI_OK : DIERR_NOTACQUIRED; }
  HRESULT STDMETHODCALLTYPE GetDeviceState(DWORD size, LPVOID data) override {
    // Arguments are checked before acquisition, so a wrong size gives DIERR_INVALIDPARAM even on a
    // device that is not acquired.
    if (data == nullptr || size != format_->dwDataSize) return DIERR_INVALIDPARAM;
    if (!acquired_) return DIERR_NOTACQUIRED;
    return ReadState(data);
  }

 protected:
  // Called only from GetDeviceState once the device is acquired; data is then non-null and stated
  // to be exactly the format's size.
  virtual HRESULT ReadState(void* data) = 0;

 private:
  const DIDATAFORMAT* format_;
  bool formatSet_ = false;
  bool acquired_ = false;
};

class KeyboardDevice final : public DeviceBase {
 public:
  KeyboardDevice() : DeviceBase(&c_dfDIKeyboard) {}

 protected:
  // The read brings SDL's keyboard state up to date, as a joystick's read
  // does, so that a wait inside a window procedure, where the message pump
  // does not run again, still sees the keys.
  HRESULT ReadState(void* data) override {
    if (SDL_WasInit(SDL_INIT_EVENTS)) SDL_PumpEvents();
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    DInput_FillKeyboardState(state, count, DInputEvents_IsJapaneseLayout(), static_cast<BYTE*>(data));
    return DI_OK;
  }
};

class MouseDevice final : public DeviceBase {
 public:
  // Takes and drops the motion gathered before the device existed, so that it does not appear in
  // the first read.
  MouseDevice() : DeviceBase(&c_dfDIMouse2) { DInputEvents_TakeMouseMotion(); }

 protected:
  HRESULT ReadState(void* data) override {
    DIMOUSESTATE2 state{};
    // Motion is what has gathered since it was last taken, while the buttons below are their state
    // at this moment.
    const DInputMouseMotion motion = DInputEvents_TakeMouseMotion();
    state.lX = motion.dx;
    state.lY = motion.dy;
    state.lZ = motion.wheel;
    const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    // SDL numbers the middle button before the right one, whereas rgbButtons holds left, right,
    // middle; the table reorders them. Entries 5 to 7 stay zero.
    const int sdlButton[5] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2};
    for (int i = 0; i < 5; ++i) state.rgbButtons[i] = (buttons & SDL_BUTTON(sdlButton[i])) ? 0x80 : 0;
    std::memcpy(data, &state, sizeof state);
    return DI_OK;
  }
};

constexpr int kAxisCount = 8;  // X, Y, Z, Rx, Ry, Rz, two sliders

class JoystickDevice final : public DeviceBase {
 public:
  // Takes over the open joystick. The device holds its own count on SDL's joystick subsystem, so
  // it keeps working after the DirectInput object is released.
  explicit JoystickDevice(SDL_Joystick* joystick) : DeviceBase(&c_dfDIJoystick), joystick_(joystick) {
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
  }
  ~JoystickDevice() override {
    // The joystick is closed first, because giving up the last count shuts the subsystem down.
    SDL_JoystickClose(joystick_);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }

  HRESULT STDMETHODCALLTYPE GetCapabilities(DIDEVCAPS* caps) override {
    if (caps == nullptr) return DIERR_INVALIDPARAM;
    caps->dwFlags = SDL_JoystickGetAttached(joystick_) ? 1 : 0;
    caps->dwDevType = DI8DEVTYPE_JOYSTICK;
    // The counts are capped at what DIJOYSTATE can hold: a stick with 40 buttons reports 32, and
    // ReadState fills no more than those.
    caps->dwAxes = static_cast<DWORD>(std::min(SDL_JoystickNumAxes(joystick_), kAxisCount));
    caps->dwButtons = static_cast<DWORD>(std::min(SDL_JoystickNumButtons(joystick_), 32));
    caps->dwPOVs = static_cast<DWORD>(std::min(SDL_JoystickNumHats(joystick_), 4));
    return DI_OK;
  }

  HRESULT STDMETHODCALLTYPE SetProperty(DIPROPERTY property, const DIPROPHEADER* header) override {
    if (header == nullptr) return DIERR_INVALIDPARAM;
    // An axis is named by its byte offset in DIJOYSTATE, whose fields are four bytes each:
    // DIJOFS_RZ is 20, so axis 5. With DIPH_DEVICE the loop below covers all eight axes.
    const int first = header->dwHow == DIPH_DEVICE ? 0 : static_cast<int>(header->dwObj / 4);
    const int last = header->dwHow == DIPH_DEVICE ? kAxisCount - 1 : first;
    if (header->dwHow != DIPH_DEVICE &&
        (header->dwHow != DIPH_BYOFFSET || header->dwObj % 4 != 0 || first >= kAxisCount))
      return DIERR_INVALIDPARAM;
    for (int axis = first; axis <= last; ++axis) {
      // The header is only the start of a larger structure; dwSize must cover that structure
      // before the cast reads past the header.
      if (property == DIPROP_RANGE && header->dwSize >= sizeof(DIPROPRANGE)) {
        const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
        // Each axis gets the same values and the same checks, so a bad call fails on the first
        // axis, before any setting has changed.
        if (range->lMin >= range->lMax) return DIERR_INVALIDPARAM;
        axes_[axis].lMin = range->lMin;
        axes_[axis].lMax = range->lMax;
      } else if (property == DIPROP_DEADZONE && header->dwSize >= sizeof(DIPROPDWORD)) {
        axes_[axis].deadZone = std::min<DWORD>(reinterpret_cast<const DIPROPDWORD*>(header)->dwData, 10000);
      } else {
        return DIERR_INVALIDPARAM;
      }
    }
    return DI_OK;
  }

 protected:
  // The read brings SDL's joystick up to date, so a poll has nothing more
  // to do than the base's.
  HRESULT ReadState(void* data) override {
    // Automatic updates are turned off by DirectInputObject, so without this call the values would
    // be stale. It comes before the attached check so that a removal is noticed.
    SDL_JoystickUpdate();
    // The caller's buffer is left untouched in this case.
    if (!SDL_JoystickGetAttached(joystick_)) return DIERR_INPUTLOST;
    DIJOYSTATE state{};
    LONG* axisField[kAxisCount] = {&state.lX,  &state.lY,  &state.lZ,           &state.lRx,
                                   &state.lRy, &state.lRz, &state.rglSlider[0], &state.rglSlider[1]};
    const int axes = SDL_JoystickNumAxes(joystick_);
    for (int i = 0; i < kAxisCount; ++i) {
      // An axis the stick lacks reads as centred, not as the low end: 32768 with the default range
      // of 0 to 65535.
      const int raw = i < axes ? SDL_JoystickGetAxis(joystick_, i) : 0;
      *axisField[i] = DInput_ScaleAxis(raw, axes_[i].lMin, axes_[i].lMax, axes_[i].deadZone);
    }
    const int hats = SDL_JoystickNumHats(joystick_);
    // A hat the stick lacks must read as centred, since 0 would mean up.
    for (int i = 0; i < 4; ++i)
      state.rgdwPOV[i] = i < hats ? DInput_PovFromHat(SDL_JoystickGetHat(joystick_, i)) : 0xFFFFFFFFu;
    const int buttons = std::min(SDL_JoystickNumButtons(joystick_), 32);
    for (int i = 0; i < buttons; ++i) state.rgbButtons[i] = SDL_JoystickGetButton(joystick_, i) ? 0x80 : 0;
    std::memcpy(data, &state, sizeof state);
    return DI_OK;
  }

 private:
  struct AxisSetting {
    LONG lMin = 0;
    LONG lMax = 65535;
    DWORD deadZone = 0;
  };
  SDL_Joystick* joystick_;
  AxisSetting axes_[kAxisCount];
};

void FillInstance(int deviceIndex, DIDEVICEINSTANCEW* out) {
  *out = DIDEVICEINSTANCEW{};
  out->dwSize = sizeof *out;
  // The instance id stays with a joystick while it is attached, whereas the device index can shift
  // when another one comes or goes.
  out->guidInstance = JoystickInstanceGuid(SDL_JoystickGetDeviceInstanceID(deviceIndex));
  const SDL_JoystickGUID product = SDL_JoystickGetDeviceGUID(deviceIndex);
  static_assert(sizeof product.data == sizeof(GUID));
  std::memcpy(&out->guidProduct, product.data, sizeof product.data);
  out->dwDevType = SDL_IsGameController(deviceIndex) ? DI8DEVTYPE_GAMEPAD : DI8DEVTYPE_JOYSTICK;
  DInputEvents_Utf8ToWide(SDL_JoystickNameForIndex(deviceIndex), out->tszProductName, 260);
  // Both names are the same text; the copy relies on the two arrays having equal size.
  std::memcpy(out->tszInstanceName, out->tszProductName, sizeof out->tszInstanceName);
}

// Looks the index up afresh at each call. Null means the joystick has gone or could not be opened,
// and CreateDevice answers DIERR_DEVICENOTREG for both. SDL counts opens, so two devices on one
// joystick can each close it.
SDL_Joystick* OpenJoystickByInstance(SDL_JoystickID id) {
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) return SDL_JoystickOpen(i);
  return nullptr;
}

class DirectInputObject final : public ComObject<IDirectInput8W> {
 public:
  DirectInputObject() {
    // Joysticks are brought up to date when read, enumerated or asked
    // for device changes, not by every pump.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    // Runs after the hint, so the subsystems start with it in place. SDL counts these starts, and
    // the destructor must give back the same set.
    SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    DInputEvents_Start();
  }
  ~DirectInputObject() override { SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER); }

  HRESULT STDMETHODCALLTYPE CreateDevice(REFGUID guid, IDirectInputDevice8W** out, void*) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (guid == GUID_SysKeyboard) {
      *out = new KeyboardDevice;
    } else if (guid == GUID_SysMouse) {
      *out = new MouseDevice;
    } else if (IsJoystickInstanceGuid(guid)) {
      SDL_Joystick* joystick = OpenJoystickByInstance(static_cast<SDL_JoystickID>(guid.Data1));
      // The output is already null here, so a failed call leaves the caller no stale pointer.
      if (joystick == nullptr) return DIERR_DEVICENOTREG;
      *out = new JoystickDevice(joystick);
    } else {
      return DIERR_DEVICENOTREG;
    }
    return DI_OK;
  }

  HRESULT STDMETHODCALLTYPE EnumDevices(DWORD devClass, LPDIENUMDEVICESCALLBACKW callback, LPVOID context,
                                        DWORD) override {
    if (callback == nullptr) return DIERR_INVALIDPARAM;
    // Another class is not an error: the call succeeds without a callback. Even DI8DEVCLASS_ALL
    // lists only joysticks; the keyboard and the mouse are reached by their fixed GUIDs.
    if (devClass != DI8DEVCLASS_GAMECTRL && devClass != DI8DEVCLASS_ALL) return DI_OK;
    SDL_JoystickUpdate();  // devices attached since the last update
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      // Lives on the stack and is filled again in each round, so a callback must copy whatever it
      // wants to keep.
      DIDEVICEINSTANCEW instance;
      FillInstance(i, &instance);
      if (callback(&instance, context) == DIENUM_STOP) break;
    }
    return DI_OK;
  }
};

HRESULT CreateDirectInput(DWORD version, void** out, DWORD wantedVersion) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // The version is a minimum, not an exact match: 0x0800 also passes where 0x0700 is wanted.
  if (version < wantedVersion) return DIERR_INVALIDPARAM;
  *out = static_cast<IDirectInput8W*>(new DirectInputObject);
  return DI_OK;
}

}  // namespace

HRESULT WINAPI DirectInput8Create(HINSTANCE, DWORD version, REFIID iid, void** out, void*) {
  if (!(iid == IID_IDirectInput8W)) return E_NOINTERFACE;
  return CreateDirectInput(version, out, DIRECTINPUT_VERSION_8);
}

HRESULT WINAPI DirectInputCreateEx(HINSTANCE, DWORD version, REFIID iid, void** out, void*) {
  if (!(iid == IID_IDirectInput7W)) return E_NOINTERFACE;
  return CreateDirectInput(version, out, DIRECTINPUT_VERSION_7);
}

LONG DInput_ScaleAxis(int raw, LONG lMin, LONG lMax, DWORD deadZone) {
  // Worked in double, so that the sum and the difference of extreme limits cannot overflow LONG.
  const double centre = (static_cast<double>(lMin) + lMax) / 2.0;
  const double half = (static_cast<double>(lMax) - lMin) / 2.0;
  const int clamped = std::clamp(raw, -32768, 32767);
  // The negative side has one more step than the positive, so each side has its own divisor and
  // full deflection gives exactly -1 or 1, hence lMin or lMax.
  const double unit = clamped < 0 ? clamped / 32768.0 : clamped / 32767.0;
  const double zone = std::min<DWORD>(deadZone, 10000) / 10000.0;
  const double magnitude = std::fabs(unit);
  // With a dead zone of 10000 every reading ends here, which also keeps the division below from
  // dividing by zero.
  if (magnitude <= zone) return static_cast<LONG>(std::lround(centre));
  // Measures from the edge of the dead zone, so the output does not jump there. With range -1000
  // to 1000 and dead zone 2000, raw -16384 is -0.5; (0.5 - 0.2) / 0.8 is 0.375, giving -375.
  const double stretched = (magnitude - zone) / (1.0 - zone);
  return static_cast<LONG>(std::lround(centre + (unit < 0 ? -stretched : stretched) * half));
}

DWORD DInput_PovFromHat(unsigned hat) {
  // Up and right together are mask 3 and give 4500. No direction, or opposite ones such as up with
  // down, falls to the default and reads as centred.
  switch (hat & 0x0F) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 0xFFFFFFFFu;
  }
}

namespace {
// Each row pairs a module and function name with its address, cast to the common FARPROC type; a
// caller must cast it back to the function's real signature before calling.
const PlatformModuleExport kExports[] = {
    {"dinput8.dll", "DirectInput8Create", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&DirectInput8Create))},
    {"dinput.dll", "DirectInputCreateEx",
     reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&DirectInputCreateEx))},
};
}  // namespace

const PlatformModuleExport* DInput_ModuleExports(std::size_t* count) {
  *count = sizeof kExports / sizeof kExports[0];
  return kExports;
}
