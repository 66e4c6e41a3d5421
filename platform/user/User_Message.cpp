// The message queue, sending and dispatching, the default window procedure,
// and the turning of SDL events into window messages.
#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/user/User_Internal.h"

namespace {

// Bits of a key message's lParam: bit 29 says Alt was held, bit 30 that the key was down before
// this message, bit 31 that it is being released.
constexpr LPARAM kAltBit = LPARAM{1} << 29;
constexpr LPARAM kPreviousBit = LPARAM{1} << 30;
constexpr LPARAM kReleaseBit = LPARAM{1} << 31;

// Guards g_queue and the two quit values. It is not recursive, so code that holds it must not call
// User_PostWithTime or another function here that locks it.
std::mutex g_queueLock;
std::deque<MSG> g_queue;
// The quit request is a flag and not a queue entry, so TakeQueued hands it out only when no queued
// message matches. A second PostQuitMessage before that merely replaces the exit code.
bool g_quitPending = false;
int g_quitCode = 0;
// Set when a full PeekMessageW finds a queued message, even if it leaves it there. A WM_PAINT made
// on the spot and a peek for WM_QUIT alone do not change it.
DWORD g_lastMessageTime = 0;
// Screen position of the last mouse motion or button event. It is stamped on new messages and
// stands in as the position of wheel events.
POINT g_lastCursor{0, 0};
// SDL button mask, updated before MouseKeyFlags reads it: a button-down message includes its own
// button, a button-up message does not.
Uint32 g_buttons = 0;

// Text typed since the last key-down was translated: WM_CHAR units.
HWND g_textWindow = nullptr;
// SDL reports text apart from the key that typed it. It waits here so that its character messages
// can be queued once that key-down is translated.
std::u16string g_pendingText;

// Called in the order they were added.
std::vector<std::pair<UserSDLEventObserver, void*>> g_observers;

// A window of -1 selects only messages without a window, null selects messages of any window, and
// a range of 0 to 0 selects every message number.
bool Matches(const MSG& m, HWND window, UINT lo, UINT hi) {
  if (window == reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1))) {
    if (m.hwnd) return false;
  } else if (window && m.hwnd != window) {
    return false;
  }
  return (lo == 0 && hi == 0) || (m.message >= lo && m.message <= hi);
}

// An id of zero or of no known window falls back to the focus window, so the result can still be
// null.
HWND EventWindow(Uint32 windowId) {
  HWND w = windowId ? User_GetWindowFromSDLId(windowId) : nullptr;
  return w ? w : GetFocus();
}

// Buttons come from the translated events, but Shift and Ctrl are read from SDL as they stand now.
WPARAM MouseKeyFlags() {
  WPARAM f = 0;
  if (g_buttons & SDL_BUTTON_LMASK) f |= MK_LBUTTON;
  if (g_buttons & SDL_BUTTON_RMASK) f |= MK_RBUTTON;
  if (g_buttons & SDL_BUTTON_MMASK) f |= MK_MBUTTON;
  SDL_Keymod mod = SDL_GetModState();
  if (mod & KMOD_SHIFT) f |= MK_SHIFT;
  if (mod & KMOD_CTRL) f |= MK_CONTROL;
  return f;
}

// Turns client coordinates into screen coordinates. For an unknown window the origin counts as 0,
// 0.
void NoteCursor(HWND window, int x, int y) {
  UserWindow* w = User_FindWindow(window);
  int ox = 0, oy = 0;
  if (w) User_GetClientOrigin(w, &ox, &oy);
  g_lastCursor = POINT{ox + x, oy + y};
}

void TranslateKey(const SDL_KeyboardEvent& e) {
  HWND window = EventWindow(e.windowID);
  UserKeyCode code = User_KeyCodeFromScancode(e.keysym.scancode);
  if (!window || code.virtualKey == 0) return;
  bool down = e.type == SDL_KEYDOWN;
  bool altHeld = (e.keysym.mod & KMOD_ALT) != 0;
  bool isAlt = code.virtualKey == VK_MENU;
  // Repeat count 1 in the low word, the scan code from bit 16, the extended flag in bit 24. Scan
  // code 0x1E, not extended, gives 0x001E0001 when first pressed and 0xC01E0001 when released.
  LPARAM lp = 1 | (LPARAM{code.scanCode} << 16) | (code.extended ? LPARAM{1} << 24 : 0);
  // The release of Alt itself never carries the Alt bit, even if SDL's modifiers still show Alt.
  if (altHeld && !(isAlt && !down)) lp |= kAltBit;
  // Alt and F10 make system messages even when pressed alone.
  bool system = altHeld || isAlt || code.virtualKey == VK_F10;
  if (down) {
    // Must be asked before User_SetKeyDown below, or every press would look like a repeat.
    if (e.repeat || User_IsKeyDown(code.virtualKey)) lp |= kPreviousBit;
  } else {
    lp |= kPreviousBit | kReleaseBit;
  }
  User_SetKeyDown(code.virtualKey, down);
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  User_PostWithTime(window, message, code.virtualKey, lp);
}

void TranslateButton(const SDL_MouseButtonEvent& e) {
  HWND window = EventWindow(e.windowID);
  bool down = e.type == SDL_MOUSEBUTTONDOWN;
  UINT message;
  switch (e.button) {
    case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    default: return;
  }
  Uint32 mask = SDL_BUTTON(e.button);
  // Done before the window check, so that a release with no window to receive it does not leave
  // the button marked as held.
  g_buttons = down ? (g_buttons | mask) : (g_buttons & ~mask);
  if (!window) return;
  NoteCursor(window, e.x, e.y);
  User_PostWithTime(window, message, MouseKeyFlags(), MAKELPARAM(e.x, e.y));
}

void TranslateWheel(const SDL_MouseWheelEvent& e) {
  HWND window = EventWindow(e.windowID);
  if (!window || e.y == 0) return;
  // One notch is WHEEL_DELTA (120), so a y of 2 gives 240. Flipped scrolling is turned back, and
  // purely horizontal scrolling has already returned above.
  int delta = e.y * WHEEL_DELTA;
  if (e.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
  User_PostWithTime(window, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(MouseKeyFlags()), delta),
                    MAKELPARAM(g_lastCursor.x, g_lastCursor.y));
}

void TranslateWindowEvent(const SDL_WindowEvent& e) {
  // No fallback to the focus window here: a size or close event must not reach a different window.
  HWND window = User_GetWindowFromSDLId(e.windowID);
  UserWindow* w = User_FindWindow(window);
  if (!w) return;
  switch (e.event) {
    // Only a mark. PeekMessageW makes the WM_PAINT once no queued message matches.
    case SDL_WINDOWEVENT_EXPOSED: w->needsPaint = true; break;
    case SDL_WINDOWEVENT_MOVED: User_ReportMove(window); break;
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: User_ReportSize(window); break;
    case SDL_WINDOWEVENT_MINIMIZED:
      // A state that is already recorded is not reported again. Otherwise the flags change before
      // the report, so that a procedure called from it sees the new state, and the report is
      // forced because the client size may be the same. After the report only the handle is used,
      // since a procedure may have destroyed the window and with it w.
      if (w->minimized) break;
      w->minimized = true;
      w->maximized = false;
      User_ReportSize(window, true);
      User_SetActive(window, false);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      if (w->maximized) break;
      w->maximized = true;
      w->minimized = false;
      User_ReportSize(window, true);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (!w->minimized && !w->maximized) break;
      w->minimized = w->maximized = false;
      User_ReportSize(window, true);
      User_ReportMove(window);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: User_SetActive(window, true); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: User_SetActive(window, false); break;
    // Takes the same path as a system menu command: DefWindowProcW turns SC_CLOSE into WM_CLOSE
    // and that into DestroyWindow, and the window's procedure can step in at either message.
    case SDL_WINDOWEVENT_CLOSE: SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    default: break;
  }
}

// SDL_QUIT comes from SIGINT and SIGTERM (and after the last window closed):
// each remaining window is closed as its close button would close it.
void CloseAllWindows() {
  // The handles are collected first because closing a window changes the table being walked.
  std::vector<HWND> windows;
  User_ForEachWindow(
      [](UserWindow* w, void* context) { static_cast<std::vector<HWND>*>(context)->push_back(w->handle); }, &windows);
  // Looked up again each time, as closing one window may have destroyed a later one in the list.
  for (HWND window : windows)
    if (User_FindWindow(window)) SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void TranslateEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: CloseAllWindows(); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(e.key); break;
    case SDL_TEXTINPUT:
      g_textWindow = EventWindow(e.text.windowID);
      g_pendingText += User_ToUtf16(e.text.text);
      break;
    case SDL_MOUSEMOTION: {
      HWND window = EventWindow(e.motion.windowID);
      if (!window) break;
      NoteCursor(window, e.motion.x, e.motion.y);
      // Sent at once and not queued, so the procedure chooses the cursor during translation,
      // before it receives the move itself.
      SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
      User_PostWithTime(window, WM_MOUSEMOVE, MouseKeyFlags(), MAKELPARAM(e.motion.x, e.motion.y));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TranslateButton(e.button); break;
    case SDL_MOUSEWHEEL: TranslateWheel(e.wheel); break;
    case SDL_WINDOWEVENT: TranslateWindowEvent(e.window); break;
    default: break;
  }
}

// SDL's own pump (the video driver's events, the joystick and device
// checks, two system calls at the least) costs microseconds, and a wait
// pumps every millisecond: it runs at most once in two milliseconds, an
// eighth of a frame, and every read takes what is queued already (pushed
// events at once).
constexpr auto kSDLPumpInterval = std::chrono::milliseconds(2);
std::chrono::steady_clock::time_point g_lastSDLPump;
// While false, the next read pumps whatever g_lastSDLPump holds. User_ResetQueue sets it back to
// false.
bool g_sdlPumped = false;

void PumpSDLAtMostEveryInterval() {
  const auto now = std::chrono::steady_clock::now();
  if (g_sdlPumped && now - g_lastSDLPump < kSDLPumpInterval) return;
  g_sdlPumped = true;
  g_lastSDLPump = now;
  SDL_PumpEvents();
}

// Takes from SDL's queue without pumping, which keeps the pump interval in the hands of the
// callers.
bool TakeSDLEvent(SDL_Event* e) {
  while (SDL_PeepEvents(e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
#if SDL_VERSION_ATLEAST(2, 24, 0)
    if (e->type == SDL_POLLSENTINEL) continue;  // left by a plain SDL_PollEvent loop
#endif
    return true;
  }
  return false;
}

void HandleSDLEvent(const SDL_Event& e) {
  // A copy, so that an observer may add or remove observers while it runs. One removed during the
  // loop still sees this event.
  auto observers = g_observers;
  for (auto& [fn, context] : observers) fn(&e, context);
  TranslateEvent(e);
}

// A termination signal taken since the last read becomes SDL's quit event.
void QueueTerminationAsQuit() {
  if (!User_TakeTerminationRequest()) return;
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  // Pushed through SDL's queue and not handled directly, so that observers see it like any other
  // event.
  SDL_PushEvent(&quit);
}

// Reads every waiting SDL event into the queue.
void FeedFromSDL() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  QueueTerminationAsQuit();
  PumpSDLAtMostEveryInterval();
  SDL_Event e;
  while (TakeSDLEvent(&e)) HandleSDLEvent(e);
}

bool IsQuitRequest(const SDL_Event& e) {
  return e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
}

// SDL_FilterEvents drops an event for which this returns 0 and keeps one for which it returns 1.
// It only collects: handling an event runs window procedures, which has to wait until the filter
// is done.
int SDLCALL TakeQuitRequest(void* taken, SDL_Event* e) {
  if (!IsQuitRequest(*e)) return 1;
  static_cast<std::vector<SDL_Event>*>(taken)->push_back(*e);
  return 0;
}

// A peek for the quit message alone (a wait inside a window procedure) takes
// from SDL only what asks the program to end, a quit event (SIGINT, SIGTERM)
// or a window's close button, and leaves every other event for the next
// full read.
void FeedQuitRequestsFromSDL() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  QueueTerminationAsQuit();
  PumpSDLAtMostEveryInterval();
  std::vector<SDL_Event> taken;
  SDL_FilterEvents(TakeQuitRequest, &taken);
  for (const SDL_Event& e : taken) HandleSDLEvent(e);
}

// The text is taken out before a window is looked for, so text with no window to receive it is
// dropped and does not turn up later. A null window means the one the text was typed in.
void FlushPendingText(HWND window, UINT message) {
  if (g_pendingText.empty()) return;
  std::u16string text;
  text.swap(g_pendingText);
  if (!window) window = g_textWindow;
  if (!window) return;
  for (char16_t unit : text) User_PostWithTime(window, message, unit, 1);
}

// While a key-down waits, PeekMessageW holds typed text back so that TranslateMessage can queue it
// for that key's window.
bool KeyDownQueued() {
  std::lock_guard<std::mutex> lock(g_queueLock);
  return std::any_of(g_queue.begin(), g_queue.end(),
                     [](const MSG& m) { return m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN; });
}

bool TakeQueued(MSG* msg, HWND window, UINT lo, UINT hi, bool remove) {
  std::lock_guard<std::mutex> lock(g_queueLock);
  auto it = std::find_if(g_queue.begin(), g_queue.end(), [&](const MSG& m) { return Matches(m, window, lo, hi); });
  if (it != g_queue.end()) {
    *msg = *it;
    if (remove) g_queue.erase(it);
    return true;
  }
  // Quit belongs to no window, so a peek for one particular window does not see it.
  if (g_quitPending && (window == nullptr || window == reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1))) &&
      ((lo == 0 && hi == 0) || (WM_QUIT >= lo && WM_QUIT <= hi))) {
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(g_quitCode), 0, SDL_GetTicks(), g_lastCursor};
    if (remove) g_quitPending = false;
    return true;
  }
  return false;
}

struct PaintSearch {
  HWND filter;
  HWND found;
};

// Keeps the first match of the walk. It does not clear needsPaint, so the same window is found
// again until it has been painted or validated.
void FindPaint(UserWindow* w, void* context) {
  auto* s = static_cast<PaintSearch*>(context);
  if (!s->found && w->needsPaint && w->visible && (!s->filter || s->filter == w->handle)) s->found = w->handle;
}

}  // namespace

void User_AddSDLEventObserver(UserSDLEventObserver observer, void* context) {
  // Keeps a pair from being registered twice. Adding it again moves it to the end of the order.
  User_RemoveSDLEventObserver(observer, context);
  g_observers.emplace_back(observer, context);
}

void User_RemoveSDLEventObserver(UserSDLEventObserver observer, void* context) {
  std::erase(g_observers, std::make_pair(observer, context));
}

// Does not check the window; PostMessageW does that for its callers. Posting does not wake a
// running WaitMessage.
void User_PostWithTime(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> lock(g_queueLock);
  g_queue.push_back(MSG{window, message, wParam, lParam, SDL_GetTicks(), g_lastCursor});
}

void User_RemoveWindowMessages(HWND window) {
  std::lock_guard<std::mutex> lock(g_queueLock);
  std::erase_if(g_queue, [window](const MSG& m) { return m.hwnd == window; });
  // Pending text for this window then has no target, and is dropped if no key-down claims it.
  if (g_textWindow == window) g_textWindow = nullptr;
}

bool User_HasTimerMessage(HWND window, UINT_PTR id) {
  std::lock_guard<std::mutex> lock(g_queueLock);
  return std::any_of(g_queue.begin(), g_queue.end(),
                     [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == window && m.wParam == id; });
}

void User_RemoveTimerMessage(HWND window, UINT_PTR id) {
  std::lock_guard<std::mutex> lock(g_queueLock);
  std::erase_if(g_queue, [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == window && m.wParam == id; });
}

void User_ResetQueue() {
  std::lock_guard<std::mutex> lock(g_queueLock);
  g_queue.clear();
  g_quitPending = false;
  g_pendingText.clear();
  g_textWindow = nullptr;
  g_buttons = 0;
  // Observers go too and must be added again after a reset. The last cursor position and message
  // time stay.
  g_observers.clear();
  g_sdlPumped = false;
}

BOOL WINAPI PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  // This peek neither translates other input nor posts timers, so it can run inside a window
  // procedure without disturbing them.
  if (filterMin == WM_QUIT && filterMax == WM_QUIT) {
    FeedQuitRequestsFromSDL();
    return TakeQueued(msg, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
  }
  FeedFromSDL();
  User_PostDueTimers();
  // Text that no waiting key-down will claim becomes WM_CHAR for the window it was typed in.
  if (!KeyDownQueued()) FlushPendingText(nullptr, WM_CHAR);
  bool remove = (removeFlags & PM_REMOVE) != 0;
  if (TakeQueued(msg, window, filterMin, filterMax, remove)) {
    g_lastMessageTime = msg->time;
    return TRUE;
  }
  // WM_PAINT is never queued by this function: it is made when nothing else matches, so it comes
  // after queued messages and pending quit. It is offered again on each such peek while needsPaint
  // is set, whatever removeFlags says.
  if ((filterMin == 0 && filterMax == 0) || (WM_PAINT >= filterMin && WM_PAINT <= filterMax)) {
    PaintSearch search{window, nullptr};
    User_ForEachWindow(FindPaint, &search);
    if (search.found) {
      *msg = MSG{search.found, WM_PAINT, 0, 0, SDL_GetTicks(), g_lastCursor};
      return TRUE;
    }
  }
  return FALSE;
}

BOOL WINAPI GetMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
  // Neither TRUE nor FALSE, so a loop that tests only for nonzero goes on after this error.
  if (!msg) return -1;
  while (!PeekMessageW(msg, window, filterMin, filterMax, PM_REMOVE)) WaitMessage();
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI WaitMessage() {
  // Waits at least 1 and at most 5 milliseconds: a timer due in 3 gives 3, one due now gives 1.
  // The cap limits how long a message posted meanwhile goes unseen.
  Uint32 wait = User_MillisecondsToNextTimer(5);
  if (SDL_WasInit(SDL_INIT_EVENTS)) {
    // With a null event SDL leaves what arrives in its queue for the next read.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(wait < 1 ? 1 : wait));
  } else {
    SDL_Delay(wait < 1 ? 1 : wait);
  }
  return TRUE;
}

DWORD WINAPI GetMessageTime() { return g_lastMessageTime; }

BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  // The key's text event may have arrived only after the key-down was read, so SDL is read once
  // more before the text is flushed.
  FeedFromSDL();
  FlushPendingText(msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR);
  return TRUE;
}

LRESULT WINAPI DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  // A WM_TIMER with an lParam carries a callback, which runs in place of the window procedure.
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, SDL_GetTicks());
    return 0;
  }
  LRESULT result = SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  // A procedure that ignores WM_PAINT must not make it come back forever.
  if (msg->message == WM_PAINT) ValidateRect(msg->hwnd, nullptr);
  return result;
}

BOOL WINAPI PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window is allowed and queues a message that belongs to no window.
  if (window && !User_FindWindow(window)) return FALSE;
  User_PostWithTime(window, message, wParam, lParam);
  return TRUE;
}

// The thread id is ignored, as all messages go into the one queue.
BOOL WINAPI PostThreadMessageW(DWORD, UINT message, WPARAM wParam, LPARAM lParam) {
  User_PostWithTime(nullptr, message, wParam, lParam);
  return TRUE;
}

LRESULT WINAPI SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  UserWindow* w = User_FindWindow(window);
  // A direct call that bypasses the queue. An unknown window or one without a procedure answers 0,
  // and w is not touched after the call because the procedure may destroy the window.
  if (!w || !w->proc) return 0;
  return w->proc(window, message, wParam, lParam);
}

void WINAPI PostQuitMessage(int exitCode) {
  std::lock_guard<std::mutex> lock(g_queueLock);
  g_quitPending = true;
  g_quitCode = exitCode;
}

LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSCOMMAND:
      // Windows keeps the low four bits of the command for itself, so 0xF063 must still count as
      // SC_CLOSE (0xF060).
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageW(window, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & kAltBit)) SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSKEYUP:
      // Releasing Alt or F10 asks for the menu. If the procedure passes SC_KEYMENU back here,
      // nothing happens.
      if (wParam == VK_MENU || wParam == VK_F10) SendMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    // Nonzero tells the caller that the background needs no more erasing; nothing is drawn here.
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
      if (LOWORD(static_cast<WPARAM>(lParam)) != HTCLIENT) return FALSE;
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      return TRUE;
    case WM_SETTEXT: return SetWindowTextW(window, reinterpret_cast<LPCWSTR>(lParam));
    default: return 0;
  }
}
