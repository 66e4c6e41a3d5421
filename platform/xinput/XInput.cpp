// XInput over SDL2 game controllers.
#include "platform/xinput/XInput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <mutex>

#include "platform/module/Module.h"

namespace {

// What one user index holds between calls. The instance id stays with a controller while it is
// attached, whereas SDL's device indices shift when others come and go, so the id shows whether
// the slot still holds the right controller.
struct UserSlot {
  SDL_GameController* controller = nullptr;
  SDL_JoystickID id = -1;
  XINPUT_GAMEPAD last{};
  // Moves on only when a read differs from `last`.
  DWORD packet = 0;
};

// The lock covers every other field, including the open controllers, because the XInput entries
// may be called from different threads.
struct XInputState {
  std::mutex lock;
  bool started = false;
  bool enabled = true;
  UserSlot slots[XUSER_MAX_COUNT];
};

// A local static is built on first use, and the language makes that first use thread-safe, so the
// entries work at any time without a set-up call.
XInputState& State() {
  static XInputState state;
  return state;
}

// Called with the lock held. The hint goes before the subsystems are started so that it is in
// force from the beginning.
void StartOnce(XInputState& s) {
  if (s.started) return;
  // Controllers are brought up to date when read, not by every pump.
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  s.started = true;
}

// The SDL device index of the n-th game controller, or -1.
int ControllerDeviceIndex(DWORD userIndex) {
  DWORD seen = 0;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    // Counts game controllers only: with a plain joystick at device 0 and pads at 1 and 2, user 0
    // gets device 1 and user 1 gets device 2.
    if (seen++ == userIndex) return i;
  }
  return -1;
}

// The open controller of the user index, opened or re-opened when the device
// at that position changed; null when none is attached there.
SDL_GameController* SlotController(XInputState& s, DWORD userIndex) {
  StartOnce(s);
  // With automatic updates turned off, this call is what refreshes buttons, axes and attachment;
  // without it the reads below would repeat old values.
  SDL_GameControllerUpdate();
  UserSlot& slot = s.slots[userIndex];
  const int device = ControllerDeviceIndex(userIndex);
  const SDL_JoystickID id = device >= 0 ? SDL_JoystickGetDeviceInstanceID(device) : -1;
  // Positions close up when a controller leaves. With pads A and B, losing A makes B the first:
  // slot 0 closes A and opens B, and slot 1 closes B at its own next call. SDL counts opens, so
  // that close leaves slot 0's handle working.
  if (slot.controller != nullptr && (slot.id != id || !SDL_GameControllerGetAttached(slot.controller))) {
    SDL_GameControllerClose(slot.controller);
    // Also clears the last state and the packet number, so a new controller starts counting from
    // 0.
    slot = UserSlot{};
  }
  if (slot.controller == nullptr && device >= 0) {
    slot.controller = SDL_GameControllerOpen(device);
    // A failed open leaves the slot empty with id -1, and the next call tries again.
    slot.id = slot.controller != nullptr ? id : -1;
  }
  return slot.controller;
}

// SDL's vertical axes grow downwards and XInput's upwards. Negating -32768 would give 32768, which
// a SHORT cannot hold, so it becomes 32767.
SHORT InvertAxis(Sint16 v) { return static_cast<SHORT>(v == -32768 ? 32767 : -v); }

// Maps 0..32767 onto 0..255, rounding down: 16384 * 255 / 32767 gives 127. The product is at most
// 8355585 and fits an int.
BYTE TriggerValue(Sint16 v) { return static_cast<BYTE>(std::clamp<int>(v, 0, 32767) * 255 / 32767); }

XINPUT_GAMEPAD ReadGamepad(SDL_GameController* c) {
  struct ButtonMap {
    SDL_GameControllerButton sdl;
    WORD bit;
  };
  // Pairs each SDL button with its XInput bit; an SDL button without a row here is not reported.
  static constexpr ButtonMap kButtons[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
      {SDL_CONTROLLER_BUTTON_START, XINPUT_GAMEPAD_START},
      {SDL_CONTROLLER_BUTTON_BACK, XINPUT_GAMEPAD_BACK},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, XINPUT_GAMEPAD_LEFT_THUMB},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, XINPUT_GAMEPAD_RIGHT_THUMB},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
      {SDL_CONTROLLER_BUTTON_A, XINPUT_GAMEPAD_A},
      {SDL_CONTROLLER_BUTTON_B, XINPUT_GAMEPAD_B},
      {SDL_CONTROLLER_BUTTON_X, XINPUT_GAMEPAD_X},
      {SDL_CONTROLLER_BUTTON_Y, XINPUT_GAMEPAD_Y},
  };
  XINPUT_GAMEPAD pad{};
  for (const ButtonMap& b : kButtons)
    if (SDL_GameControllerGetButton(c, b.sdl)) pad.wButtons |= b.bit;
  pad.bLeftTrigger = TriggerValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
  pad.bRightTrigger = TriggerValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  pad.sThumbLX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
  pad.sThumbLY = InvertAxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
  pad.sThumbRX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
  pad.sThumbRY = InvertAxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
  return pad;
}

// Decides whether a read counts as a change, so a field added to XINPUT_GAMEPAD has to be compared
// here too.
bool SameGamepad(const XINPUT_GAMEPAD& a, const XINPUT_GAMEPAD& b) {
  return a.wButtons == b.wButtons && a.bLeftTrigger == b.bLeftTrigger && a.bRightTrigger == b.bRightTrigger &&
         a.sThumbLX == b.sThumbLX && a.sThumbLY == b.sThumbLY && a.sThumbRX == b.sThumbRX && a.sThumbRY == b.sThumbRY;
}

// Checks the arguments, takes the lock and runs `use` on the user's
// controller when one is attached there.
template <class Use>
DWORD WithController(DWORD userIndex, const void* out, Use use) {
  // The index is checked before it reaches the slots array, and bad arguments return without
  // starting SDL.
  if (userIndex >= XUSER_MAX_COUNT || out == nullptr) return ERROR_INVALID_PARAMETER;
  XInputState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  SDL_GameController* c = SlotController(s, userIndex);
  if (c == nullptr) return ERROR_DEVICE_NOT_CONNECTED;
  // Runs while the lock is held. The mutex is not recursive, so `use` must not call an XInput
  // entry.
  use(s, s.slots[userIndex], c);
  return ERROR_SUCCESS;
}

}  // namespace

DWORD WINAPI XInputGetState(DWORD userIndex, XINPUT_STATE* state) {
  return WithController(userIndex, state, [state](XInputState& s, UserSlot& slot, SDL_GameController* c) {
    // While disabled the pad reads as neutral, as XInputEnable(FALSE) asks.
    const XINPUT_GAMEPAD pad = s.enabled ? ReadGamepad(c) : XINPUT_GAMEPAD{};
    // Comparing the reported pad, not the raw one, means that disabling input while a button is
    // held also counts as a change. A caller that sees the same packet number twice can skip the
    // state.
    if (!SameGamepad(pad, slot.last)) {
      slot.last = pad;
      ++slot.packet;
    }
    state->dwPacketNumber = slot.packet;
    state->Gamepad = pad;
  });
}

DWORD WINAPI XInputSetState(DWORD userIndex, XINPUT_VIBRATION* vibration) {
  return WithController(userIndex, vibration, [vibration](XInputState& s, UserSlot&, SDL_GameController* c) {
    // While disabled the request is dropped but the call still succeeds. The left motor is the
    // low-frequency one, which is SDL's first argument.
    if (s.enabled) SDL_GameControllerRumble(c, vibration->wLeftMotorSpeed, vibration->wRightMotorSpeed, 0);
  });
}

// The answer is the same for every attached controller and the flags argument is ignored; an empty
// position still reports that no device is connected.
DWORD WINAPI XInputGetCapabilities(DWORD userIndex, DWORD, XINPUT_CAPABILITIES* capabilities) {
  return WithController(userIndex, capabilities, [capabilities](XInputState&, UserSlot&, SDL_GameController*) {
    *capabilities = XINPUT_CAPABILITIES{};
    capabilities->Type = XINPUT_DEVTYPE_GAMEPAD;
    capabilities->SubType = XINPUT_DEVSUBTYPE_GAMEPAD;
    // 0xF3FF is the union of the button bits that ReadGamepad can set: 0x03FF for pad, start,
    // back, sticks and shoulders, and 0xF000 for A, B, X and Y.
    capabilities->Gamepad = XINPUT_GAMEPAD{0xF3FF, 255, 255, -64, -64, -64, -64};
    capabilities->Vibration = XINPUT_VIBRATION{0xFFFF, 0xFFFF};
  });
}

void WINAPI XInputEnable(BOOL enable) {
  XInputState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Takes effect at the next read or vibration call; no controller is touched here.
  s.enabled = enable != FALSE;
}

namespace {

// Through the generic function type, which every function pointer converts
// to without a warning.
template <class F>
FARPROC Proc(F f) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

// One use makes four table rows for a module name. The last row has no comma after it, so the
// table supplies that comma.
#define XINPUT_MODULE_ENTRIES(module)                                                                   \
  {module, "XInputGetState", Proc(&XInputGetState)}, {module, "XInputSetState", Proc(&XInputSetState)}, \
      {module, "XInputGetCapabilities", Proc(&XInputGetCapabilities)}, {                                \
    module, "XInputEnable", Proc(&XInputEnable)                                                         \
  }

// The three module names lead to the same functions and so share one state.
const PlatformModuleExport kExports[] = {
    XINPUT_MODULE_ENTRIES("xinput1_4.dll"),
    XINPUT_MODULE_ENTRIES("xinput1_3.dll"),
    XINPUT_MODULE_ENTRIES("xinput9_1_0.dll"),
};

}  // namespace

const PlatformModuleExport* XInput_ModuleExports(std::size_t* count) {
  *count = sizeof kExports / sizeof kExports[0];
  // The table has static storage: the pointer stays valid and the caller does not free it.
  return kExports;
}
