// The SDL event watch of the input layer: mouse motion and wheel for the
// mouse device, and the fingers on the window for the touch points.
#include "platform/dinput/DInput_Events.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// A finger that finds all 32 places taken is dropped, but its next motion event adds it once
// another finger has lifted.
constexpr std::size_t kMaxTouchPoints = 32;

// SDL may run an event watch on whichever thread adds the event, so every access to these fields
// holds the lock.
struct EventState {
  std::mutex lock;
  DInputMouseMotion motion{};
  // Only ever counts up, so a caller sees a change by comparing with the count it got before.
  DWORD deviceChanges = 0;
  std::vector<DInputTouchPoint> touches;
};

EventState& State() {
  static EventState state;
  return state;
}

// Leaves 0 by 0 when neither the event's window nor a focused one exists; OnFinger then puts the
// touch at 0, 0.
void WindowClientSize(Uint32 windowId, int* w, int* h) {
  *w = 0;
  *h = 0;
  SDL_Window* window = SDL_GetWindowFromID(windowId);
  if (window == nullptr) window = SDL_GetKeyboardFocus();
  if (window != nullptr) SDL_GetWindowSize(window, w, h);
}

// The caller holds the lock. A finger is known by its id together with its device, as two devices
// may use the same id.
void OnFinger(const SDL_TouchFingerEvent& e, Uint32 type, EventState& s) {
  auto it = std::find_if(s.touches.begin(), s.touches.end(), [&](const DInputTouchPoint& p) {
    return p.id == static_cast<LONGLONG>(e.fingerId) && p.device == static_cast<LONGLONG>(e.touchId);
  });
  if (type == SDL_FINGERUP) {
    // Later touches move down one place, so an index does not stay with a finger, while id and
    // device do.
    if (it != s.touches.end()) s.touches.erase(it);
    return;
  }
  if (it == s.touches.end()) {
    if (s.touches.size() >= kMaxTouchPoints) return;
    s.touches.push_back(DInputTouchPoint{0, 0, static_cast<LONGLONG>(e.fingerId), static_cast<LONGLONG>(e.touchId), 0});
    // push_back may have moved the storage, which makes the old iterator invalid.
    it = s.touches.end() - 1;
  }
  int w = 0, h = 0;
  WindowClientSize(e.windowID, &w, &h);
  // SDL reports fingers as fractions of the window: 0.5 in a window 640 wide gives 320.
  it->x = static_cast<int>(std::clamp(e.x, 0.0f, 1.0f) * static_cast<float>(w));
  it->y = static_cast<int>(std::clamp(e.y, 0.0f, 1.0f) * static_cast<float>(h));
  it->time = e.timestamp;
}

int SDLCALL Watch(void*, SDL_Event* event) {
  EventState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  switch (event->type) {
    case SDL_MOUSEMOTION:
      s.motion.dx += event->motion.xrel;
      s.motion.dy += event->motion.yrel;
      break;
    case SDL_MOUSEWHEEL: {
      // A flipped wheel reports the opposite sign, so y = -2 becomes 2 notches and adds 240.
      const int notches = event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event->wheel.y : event->wheel.y;
      s.motion.wheel += notches * 120;
      break;
    }
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED: ++s.deviceChanges; break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: OnFinger(event->tfinger, event->type, s); break;
    default: break;
  }
  return 0;
}

}  // namespace

void DInputEvents_Start() {
  // Ending SDL's event loop drops every watch, so each start puts it back,
  // removing first so that it is never installed twice.
  SDL_DelEventWatch(Watch, nullptr);
  SDL_AddEventWatch(Watch, nullptr);
}

DInputMouseMotion DInputEvents_TakeMouseMotion() {
  EventState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Copy and reset share one lock, so motion arriving meanwhile is neither lost nor counted twice.
  const DInputMouseMotion taken = s.motion;
  s.motion = DInputMouseMotion{};
  return taken;
}

bool DInputEvents_IsJapaneseLayout() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  return SDL_GetKeyFromScancode(SDL_SCANCODE_LEFTBRACKET) == SDLK_AT;
}

void DInputEvents_Utf8ToWide(const char* text, WCHAR* out, std::size_t capacity) {
  if (capacity == 0) return;
  out[0] = 0;
  if (text == nullptr) return;
  // The extra byte converts the terminator too, which gives the loop below its zero unit to stop
  // at. If the conversion fails, out stays empty.
  char* wide = SDL_iconv_string("UTF-16LE", "UTF-8", text, SDL_strlen(text) + 1);
  if (wide == nullptr) return;
  std::size_t n = 0;
  // The last unit is kept for the terminator: with capacity 4, "ABCDE" becomes "ABC".
  for (; n + 1 < capacity; ++n) {
    // Joins the little-endian bytes by hand, whatever the host's byte order: 0x42, 0x30 gives
    // 0x3042.
    const WCHAR unit = static_cast<WCHAR>(static_cast<unsigned char>(wide[2 * n]) |
                                          (static_cast<unsigned char>(wide[2 * n + 1]) << 8));
    if (unit == 0) break;
    out[n] = unit;
  }
  out[n] = 0;
  SDL_free(wide);
}

DWORD DInput_GetDeviceChangeCount() {
  // The update reports devices added or removed since the last one.
  if (SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_JoystickUpdate();
  EventState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.deviceChanges;
}

int DInput_GetTouchPointCount() {
  EventState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return static_cast<int>(s.touches.size());
}

// A finger may lift between the count and this call, so callers must expect false. With a null out
// it only tells whether the index exists.
bool DInput_GetTouchPoint(int index, DInputTouchPoint* out) {
  EventState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  if (index < 0 || static_cast<std::size_t>(index) >= s.touches.size()) return false;
  if (out != nullptr) *out = s.touches[static_cast<std::size_t>(index)];
  return true;
}
