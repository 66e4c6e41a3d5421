// The window system over SDL: SDL events reach the window procedure as the
// messages and parameters a Windows program expects; queue, timers, message
// boxes, placement, clipboard and monitors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/GDI.h"
#include "platform/user/User.h"
#include "platform/user/UserSDL.h"
#include "tests/fixtures/ScreenPixels.h"

namespace {

// Messages land here in the order the window procedure gets them, whether sent directly or
// dispatched from the queue. SetUp empties the list again once the window is shown, so a test
// counts only what it caused itself.
std::vector<MSG> g_seen;

// Records before forwarding, so a message that DefWindowProcW sends in turn comes after its cause
// in the list. Time and cursor point are stored as zero and cannot be checked.
LRESULT CALLBACK RecordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  g_seen.push_back(MSG{w, m, wp, lp, 0, {0, 0}});
  return DefWindowProcW(w, m, wp, lp);
}

class UserTest : public ::testing::Test {
 protected:
  // The order matters: the window is shown, the queue drained, and only then the list emptied.
  // Without the Pump, messages left over from creation would be counted by the first test that
  // pumps.
  void SetUp() override {
    g_seen.clear();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = u"TestWindow";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    window = CreateWindowExW(0, u"TestWindow", u"test", WS_OVERLAPPEDWINDOW, 10, 20, 400, 300, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    Pump();
    g_seen.clear();
  }
  void TearDown() override { User_Shutdown(); }

  // SDL events name their window by this number, so it can be asked for only while the window
  // still exists.
  Uint32 Id() const { return SDL_GetWindowID(User_GetSDLWindow(window)); }

  // Drains the queue without waiting and dispatches as a usual message loop does. It stops at
  // WM_QUIT, leaving anything behind it unread.
  static void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) break;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }

  // Fills only type, window, state, scancode and modifiers. The repeat flag and the keysym's
  // symbol stay zero, so what the tests expect must follow from the scancode, the modifiers and
  // the earlier events.
  void PushKey(Uint32 type, SDL_Scancode code, Uint16 mod) const {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = Id();
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }

  void PushWindowEvent(Uint8 event) const {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = Id();
    e.window.event = event;
    SDL_PushEvent(&e);
  }

  // Returns copies in order of arrival, so the result stays valid when g_seen is cleared or grows.
  static std::vector<MSG> Seen(UINT message) {
    std::vector<MSG> out;
    for (const MSG& m : g_seen)
      if (m.message == message) out.push_back(m);
    return out;
  }

  HWND window = nullptr;
};

// One key press and the message expected for it. In lParam the low word is the repeat count, bits
// 16 to 23 the scan code, bit 24 the extended-key flag and bit 29 the Alt flag.
struct KeyCase {
  SDL_Scancode code;
  Uint16 mod;
  UINT message;
  WPARAM vk;
  LPARAM lParam;
};

// Both Enter keys give virtual key 0x0D and scan code 0x1C; only bit 24 tells them apart:
// 0x001C0001 against 0x011C0001. Alt+X is 0x2D in the scan code bits plus bit 29, hence
// 0x202D0001. F10 is a system key even without Alt, so its message changes but bit 29 stays clear.
TEST_F(UserTest, KeyDownBecomesVirtualKeyWithScanCodeBits) {
  const KeyCase cases[] = {
      {SDL_SCANCODE_A, KMOD_NONE, WM_KEYDOWN, 0x41, 0x001E0001},
      {SDL_SCANCODE_Z, KMOD_NONE, WM_KEYDOWN, 0x5A, 0x002C0001},
      {SDL_SCANCODE_RETURN, KMOD_NONE, WM_KEYDOWN, 0x0D, 0x001C0001},
      {SDL_SCANCODE_KP_ENTER, KMOD_NONE, WM_KEYDOWN, 0x0D, 0x011C0001},
      {SDL_SCANCODE_LEFT, KMOD_NONE, WM_KEYDOWN, 0x25, 0x014B0001},
      {SDL_SCANCODE_RCTRL, KMOD_NONE, WM_KEYDOWN, 0x11, 0x011D0001},
      {SDL_SCANCODE_RSHIFT, KMOD_NONE, WM_KEYDOWN, 0x10, 0x00360001},
      {SDL_SCANCODE_ESCAPE, KMOD_NONE, WM_KEYDOWN, 0x1B, 0x00010001},
      {SDL_SCANCODE_F12, KMOD_NONE, WM_KEYDOWN, 0x7B, 0x00580001},
      {SDL_SCANCODE_F10, KMOD_NONE, WM_SYSKEYDOWN, 0x79, 0x00440001},
      {SDL_SCANCODE_X, KMOD_LALT, WM_SYSKEYDOWN, 0x58, 0x202D0001},
  };
  for (const KeyCase& c : cases) {
    g_seen.clear();
    PushKey(SDL_KEYDOWN, c.code, c.mod);
    Pump();
    auto seen = Seen(c.message);
    ASSERT_EQ(seen.size(), 1u) << SDL_GetScancodeName(c.code);
    EXPECT_EQ(seen[0].wParam, c.vk) << SDL_GetScancodeName(c.code);
    EXPECT_EQ(seen[0].lParam, c.lParam) << SDL_GetScancodeName(c.code);
    // The release leaves no key held when the next case starts; its own messages go with the clear
    // at the top of the loop.
    PushKey(SDL_KEYUP, c.code, c.mod);
    Pump();
  }
}

// SDL's own pump runs at most once a millisecond; what is queued already
// is read at once, so an event pushed just after a read comes with the next.
TEST_F(UserTest, EventPushedJustAfterAReadComesWithTheNextRead) {
  const struct {
    SDL_Scancode code;
    WPARAM vk;
  } keys[3] = {{SDL_SCANCODE_A, 'A'}, {SDL_SCANCODE_B, 'B'}, {SDL_SCANCODE_C, 'C'}};
  MSG m;
  // Empties the queue without dispatching. The last, failing read is the one that the first pushed
  // event directly follows.
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  for (const auto& [code, vk] : keys) {
    PushKey(SDL_KEYDOWN, code, KMOD_NONE);
    // A single read must find the event, with no retry. The range lets other kinds of message stay
    // queued without disturbing the check.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) << SDL_GetScancodeName(code);
    EXPECT_EQ(m.wParam, vk);
    PushKey(SDL_KEYUP, code, KMOD_NONE);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_KEYUP, WM_KEYUP, PM_REMOVE)) << SDL_GetScancodeName(code);
  }
}

// Space has scan code 0x39, so the first press is 0x00390001. The second finds the key down and
// adds bit 30: 0x40390001. The release has bits 30 and 31 set: 0xC0390001.
TEST_F(UserTest, HeldKeySetsPreviousStateAndReleaseSetsTransition) {
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE, KMOD_NONE);
  // The repeat flag of this event is zero like the first one's, so the previous-state bit has to
  // come from the key being down already.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE, KMOD_NONE);
  PushKey(SDL_KEYUP, SDL_SCANCODE_SPACE, KMOD_NONE);
  Pump();
  auto downs = Seen(WM_KEYDOWN);
  auto ups = Seen(WM_KEYUP);
  ASSERT_EQ(downs.size(), 2u);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(downs[0].lParam, 0x00390001);
  EXPECT_EQ(downs[1].lParam, 0x40390001);
  // LPARAM is as wide as a pointer and signed, so the cast compares the low 32 bits whichever way
  // bit 31 was extended.
  EXPECT_EQ(static_cast<std::uint32_t>(ups[0].lParam), 0xC0390001u);
  EXPECT_EQ(ups[0].wParam, static_cast<WPARAM>(VK_SPACE));
}

// One SDL event with eight UTF-8 bytes becomes four WM_CHAR messages: one for a, one for U+3042
// and two for U+1F600, which needs the surrogate pair 0xD83D 0xDE00.
TEST_F(UserTest, TextInputArrivesAsUtf16CharsAfterTheKeyDown) {
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  t.text.windowID = Id();
  SDL_strlcpy(t.text.text, "a\xE3\x81\x82\xF0\x9F\x98\x80", sizeof(t.text.text));  // a, あ, U+1F600
  SDL_PushEvent(&t);
  Pump();
  std::vector<UINT> order;
  std::u16string chars;
  for (const MSG& m : g_seen) {
    if (m.message == WM_KEYDOWN || m.message == WM_CHAR) order.push_back(m.message);
    if (m.message == WM_CHAR) chars += static_cast<char16_t>(m.wParam);
  }
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), WM_KEYDOWN);
  // Also shows that TranslateMessage in Pump adds no character of its own for the key press; a
  // second a would break the comparison.
  EXPECT_EQ(chars, u"a\u3042\U0001F600");
}

// RecordingProc handles nothing itself, so the whole way from the key press to the destroyed
// window runs through DefWindowProcW.
TEST_F(UserTest, AltF4ClosesAndDestroysTheWindow) {
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT);
  Pump();
  EXPECT_EQ(Seen(WM_CLOSE).size(), 1u);
  EXPECT_EQ(Seen(WM_DESTROY).size(), 1u);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(UserTest, MouseEventsCarryClientPositionButtonsAndWheelDelta) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = Id();
  e.motion.x = 33;
  e.motion.y = 44;
  SDL_PushEvent(&e);
  // The members of SDL_Event share storage, so it is cleared before another kind is filled in;
  // otherwise motion fields would show through as button fields.
  e = SDL_Event{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = Id();
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 5;
  e.button.y = 6;
  SDL_PushEvent(&e);
  // Window and position stay from the left press; only the button changes. The left button is
  // still down here, which the wParam checks below depend on.
  e.button.button = SDL_BUTTON_RIGHT;
  SDL_PushEvent(&e);
  e.type = SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = Id();
  e.wheel.y = -2;
  SDL_PushEvent(&e);
  Pump();

  auto cursor = Seen(WM_SETCURSOR);
  // Only the move asks for a cursor: the three button events and the wheel add no WM_SETCURSOR.
  ASSERT_EQ(cursor.size(), 1u);
  EXPECT_EQ(cursor[0].lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  auto moves = Seen(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 33);
  EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 44);
  auto ldown = Seen(WM_LBUTTONDOWN), rdown = Seen(WM_RBUTTONDOWN), lup = Seen(WM_LBUTTONUP);
  ASSERT_EQ(ldown.size(), 1u);
  ASSERT_EQ(rdown.size(), 1u);
  ASSERT_EQ(lup.size(), 1u);
  EXPECT_EQ(ldown[0].lParam, MAKELPARAM(5, 6));
  // With MK_LBUTTON 1 and MK_RBUTTON 2, the masks run 1 after the left press, 3 after the right
  // press and 2 after the left release. Each message must show the buttons as of its own event,
  // although all events were queued before the first was read.
  EXPECT_EQ(ldown[0].wParam, MK_LBUTTON);
  EXPECT_EQ(rdown[0].wParam, MK_LBUTTON | MK_RBUTTON);
  EXPECT_EQ(lup[0].wParam, MK_RBUTTON);  // the released button is no longer held
  auto wheel = Seen(WM_MOUSEWHEEL);
  ASSERT_EQ(wheel.size(), 1u);
  // SDL counts wheel notches and Windows counts 120 to a notch, so -2 arrives as -240.
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -2 * WHEEL_DELTA);
}

// The shown window is already active, so the loss has to come first to make a change. Three events
// then give two activations, one off and one on.
TEST_F(UserTest, FocusChangesBecomeActivationMessages) {
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);  // no change: no second activation
  Pump();
  auto app = Seen(WM_ACTIVATEAPP);
  ASSERT_EQ(app.size(), 2u);
  EXPECT_EQ(app[0].wParam, static_cast<WPARAM>(FALSE));
  EXPECT_EQ(app[1].wParam, static_cast<WPARAM>(TRUE));
  auto act = Seen(WM_ACTIVATE);
  ASSERT_EQ(act.size(), 2u);
  // Only the low word holds the activation kind; the high word of WM_ACTIVATE tells whether the
  // window is minimized.
  EXPECT_EQ(LOWORD(act[0].wParam), WA_INACTIVE);
  EXPECT_EQ(LOWORD(act[1].wParam), WA_ACTIVE);
  EXPECT_EQ(GetActiveWindow(), window);
}

// The close event arrives as the SC_CLOSE command; the default procedure turns that into WM_CLOSE,
// and that into destruction.
TEST_F(UserTest, CloseEventDestroysThroughTheDefaultProcedureAndQuitEndsGetMessage) {
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  Pump();
  auto sys = Seen(WM_SYSCOMMAND);
  ASSERT_EQ(sys.size(), 1u);
  EXPECT_EQ(sys[0].wParam, SC_CLOSE);
  EXPECT_EQ(Seen(WM_CLOSE).size(), 1u);
  EXPECT_FALSE(IsWindow(window));

  // A null window makes this a message to the thread, so it can be read after the test window is
  // gone.
  PostMessageW(nullptr, WM_APP, 7, 0);
  PostQuitMessage(3);
  MSG m;
  EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);  // posted messages come first
  EXPECT_EQ(m.message, WM_APP);
  // GetMessageW returns FALSE for WM_QUIT but still fills in the message, whose wParam is the exit
  // code given to PostQuitMessage.
  EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
}

// SIGINT and SIGTERM reach SDL as SDL_QUIT: the window closes as through its close button.
TEST_F(UserTest, QuitEventClosesTheWindowThroughItsCloseCommand) {
  // SDL_QUIT names no window, so the window system itself has to find the one to close.
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  Pump();
  auto sys = Seen(WM_SYSCOMMAND);
  ASSERT_EQ(sys.size(), 1u);
  EXPECT_EQ(sys[0].wParam, SC_CLOSE);
  EXPECT_FALSE(IsWindow(window));
}

// The first read skips message 1 by its range and leaves message 2 queued. The wider range then
// yields 1 and 2 in posting order, and the final failing read shows that both were removed.
TEST_F(UserTest, PeekWithoutRemoveLeavesTheMessageAndFiltersByRange) {
  PostMessageW(window, WM_USER + 1, 1, 0);
  PostMessageW(window, WM_USER + 2, 2, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 2u);
  ASSERT_TRUE(PeekMessageW(&m, window, WM_USER, WM_USER + 5, PM_REMOVE));
  EXPECT_EQ(m.wParam, 1u);
  ASSERT_TRUE(PeekMessageW(&m, window, WM_USER, WM_USER + 5, PM_REMOVE));
  EXPECT_EQ(m.wParam, 2u);
  EXPECT_FALSE(PeekMessageW(&m, window, WM_USER, WM_USER + 5, PM_REMOVE));
}

// Calls of CountTimer so far. It is global because the callback gets no pointer to the test; the
// test sets it to zero before starting its timers.
int g_timerCalls = 0;
void CALLBACK CountTimer(HWND, UINT, UINT_PTR, DWORD) { ++g_timerCalls; }

// Covers both kinds of timer. The window timer has no callback and reaches the window procedure as
// WM_TIMER with its id, 42. The thread timer has no window: it gets an id chosen by SetTimer, and
// DispatchMessageW calls its callback.
TEST_F(UserTest, TimersFireThroughTheQueueOnTheReadingThread) {
  g_timerCalls = 0;
  ASSERT_EQ(SetTimer(window, 42, 15, nullptr), 42u);
  UINT_PTR threadTimer = SetTimer(nullptr, 0, 15, CountTimer);
  ASSERT_NE(threadTimer, 0u);
  Uint64 start = SDL_GetTicks64();
  MSG m;
  // Runs until both timers have fired or two seconds are over. The limit is looked at only between
  // messages, as GetMessageW waits for the next one.
  while ((Seen(WM_TIMER).empty() || g_timerCalls == 0) && SDL_GetTicks64() - start < 2000) {
    GetMessageW(&m, nullptr, 0, 0);
    DispatchMessageW(&m);
  }
  auto timers = Seen(WM_TIMER);
  ASSERT_FALSE(timers.empty());
  EXPECT_EQ(timers[0].wParam, 42u);
  EXPECT_GT(g_timerCalls, 0);
  // The start time is read after both timers were set and counts whole milliseconds, so a 15 ms
  // timer may seem to have taken 14.
  EXPECT_GE(SDL_GetTicks64() - start, 14u);
  EXPECT_TRUE(KillTimer(window, 42));
  // The first KillTimer removed the timer, so a second one finds nothing and returns FALSE.
  EXPECT_FALSE(KillTimer(window, 42));
}

// Each case gives the button set with its default button and the answer expected when nobody can
// press one. Title and text must both reach stderr, converted from UTF-16 to UTF-8.
TEST_F(UserTest, MessageBoxWithoutDisplayWritesToStderrAndGivesTheDefault) {
  struct BoxCase {
    UINT type;
    int answer;
  };
  const BoxCase cases[] = {
      {MB_OK | MB_ICONERROR, IDOK},
      {MB_YESNO, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
  };
  for (const BoxCase& c : cases) {
    testing::internal::CaptureStderr();
    int answer = MessageBoxW(window, u"本文 text", u"見出し", c.type);
    // Fetching the text also ends the capture, which must happen before the next case starts
    // another.
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, c.answer) << c.type;
    EXPECT_NE(err.find("見出し"), std::string::npos);
    EXPECT_NE(err.find("本文 text"), std::string::npos);
  }
}

// Widening an empty rectangle leaves just the frame's margins: left and top negative, right and
// bottom positive.
TEST_F(UserTest, WindowRectIsClientRectWidenedByTheFrame) {
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  EXPECT_EQ(frame.left, -GetSystemMetrics(SM_CXFRAME));
  EXPECT_EQ(frame.top, -GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION));
  RECT popup{0, 0, 0, 0};
  AdjustWindowRectEx(&popup, WS_POPUP, FALSE, 0);
  EXPECT_EQ(popup.right - popup.left, 0);

  // SetWindowPos takes the outer size, so the margins are added to the wanted client size. With
  // margins of 4 on each side, the width would be 640 + 4 - (-4) = 648.
  ASSERT_TRUE(SetWindowPos(window, nullptr, 50, 60, 640 + frame.right - frame.left, 480 + frame.bottom - frame.top,
                           SWP_NOZORDER));
  RECT client, outer;
  GetClientRect(window, &client);
  GetWindowRect(window, &outer);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  EXPECT_EQ(outer.left, 50);
  EXPECT_EQ(outer.top, 60);
  EXPECT_EQ(outer.right - outer.left, 640 + frame.right - frame.left);
  // Read without a Pump in between, so WM_SIZE must have been sent during SetWindowPos, and only
  // once for the resize.
  auto sizes = Seen(WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].lParam, MAKELPARAM(640, 480));
  POINT p{0, 0};
  ClientToScreen(window, &p);
  // frame.left is negative, so the client area starts to the right of the outer edge: with a
  // margin of 4, at 50 + 4 = 54.
  EXPECT_EQ(p.x, 50 - frame.left);
  ScreenToClient(window, &p);
  EXPECT_EQ(p.x, 0);
}

// No Pump runs here, so each ShowWindow must send its WM_SIZE before it returns. A minimized
// window reports size zero, and restoring from maximized leads back to the normal state.
TEST_F(UserTest, ShowStatesReportSizeKinds) {
  ShowWindow(window, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(window));
  ShowWindow(window, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(window));
  ShowWindow(window, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(window));
  auto sizes = Seen(WM_SIZE);
  ASSERT_EQ(sizes.size(), 3u);
  EXPECT_EQ(sizes[0].wParam, SIZE_MINIMIZED);
  EXPECT_EQ(sizes[0].lParam, 0);
  EXPECT_EQ(sizes[1].wParam, SIZE_MAXIMIZED);
  EXPECT_EQ(sizes[2].wParam, SIZE_RESTORED);
  EXPECT_NE(sizes[2].lParam, 0);
}

TEST_F(UserTest, StyleAndUserDataRoundTrip) {
  // SetWindowLongPtrW returns the value it replaces, which is 0 in a new window.
  EXPECT_EQ(SetWindowLongPtrW(window, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), 1234);
  SetWindowLongPtrW(window, GWL_STYLE, static_cast<LONG_PTR>(WS_POPUP | WS_VISIBLE));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), WS_POPUP | WS_VISIBLE);
  RECT client, outer;
  GetClientRect(window, &client);
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.right - outer.left, client.right);  // a pop-up has no frame
  // SWP_NOMOVE and SWP_NOSIZE make the zeros count for nothing; only the place in the stacking
  // order changes, and the extended style has to show it.
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  WCHAR title[4];
  SetWindowTextW(window, u"タイトル名");
  // A buffer of four holds three characters and the terminator. The longer title is cut to fit,
  // and the returned count leaves the terminator out.
  EXPECT_EQ(GetWindowTextW(window, title, 4), 3);
  EXPECT_EQ(std::u16string(title), u"タイト");
}

TEST_F(UserTest, ClipboardCarriesUnicodeText) {
  const std::u16string text = u"クリップ board";
  // GHND gives zeroed memory with room for one more character, so the copy below needs no
  // terminator of its own.
  HGLOBAL block = GlobalAlloc(GHND, (text.size() + 1) * sizeof(WCHAR));
  auto* dst = static_cast<WCHAR*>(GlobalLock(block));
  text.copy(dst, text.size());
  GlobalUnlock(block);
  ASSERT_TRUE(OpenClipboard(window));
  EmptyClipboard();
  // On success the clipboard owns the block, so the test must not free it.
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
  CloseClipboard();

  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  ASSERT_TRUE(OpenClipboard(window));
  HANDLE got = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(GlobalLock(got))), text);
  GlobalUnlock(got);
  // A format nobody has set gives null even while the clipboard is open.
  EXPECT_EQ(GetClipboardData(12345), nullptr);
  CloseClipboard();
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);  // closed
}

// The data parameter carries the address of the caller's counter. Returning TRUE keeps the
// enumeration going to the next monitor.
BOOL CALLBACK CountMonitor(HMONITOR, HDC, RECT*, LPARAM data) {
  ++*reinterpret_cast<int*>(data);
  return TRUE;
}

TEST_F(UserTest, MonitorsAndDisplayModesDescribeThePrimaryDisplay) {
  int count = 0;
  EnumDisplayMonitors(nullptr, nullptr, CountMonitor, reinterpret_cast<LPARAM>(&count));
  EXPECT_EQ(count, GetSystemMetrics(SM_CMONITORS));
  ASSERT_GE(count, 1);
  HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
  MONITORINFOEXW info{};
  // The size of the extended structure: 40 bytes of MONITORINFO and 32 two-byte characters of
  // device name. It tells GetMonitorInfoW that there is room for the name.
  info.cbSize = 104;
  ASSERT_TRUE(GetMonitorInfoW(monitor, reinterpret_cast<MONITORINFO*>(&info)));
  // The prefix is 11 characters long; the display's number follows and is not compared.
  EXPECT_EQ(std::u16string(info.szDevice).substr(0, 11), u"\\\\.\\DISPLAY");
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  ASSERT_TRUE(EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode));
  EXPECT_EQ(static_cast<int>(mode.dmPelsWidth), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(static_cast<int>(mode.dmPelsHeight), GetSystemMetrics(SM_CYSCREEN));
  EXPECT_TRUE(mode.dmBitsPerPel == 16 || mode.dmBitsPerPel == 32);
  EXPECT_FALSE(EnumDisplaySettingsW(u"\\\\.\\DISPLAY99", ENUM_CURRENT_SETTINGS, &mode));
  // MONITOR_DEFAULTTONULL asks for no substitute, so a point far from every monitor gives null.
  EXPECT_EQ(MonitorFromPoint(POINT{-100000, -100000}, MONITOR_DEFAULTTONULL), nullptr);
}

// ShowCursor returns the new count, which starts at 0. Two hides and two shows balance, so the
// count ends where it began.
TEST_F(UserTest, ShowCursorKeepsADisplayCount) {
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
}

}  // namespace

namespace {

// A memory context with a top-down 32-bit section of width x height whose
// pixels (0xAARRGGBB) are given row by row.
struct PictureContext {
  // Created before the constructor's body runs, which needs it for making and selecting the
  // section.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP section = nullptr;
  PictureContext(int width, int height, const std::vector<DWORD>& pixels, int bitCount = 32) {
    // The colour table directly follows the header, so an 8-bit section finds its 256 entries in
    // memory that belongs to this structure. They stay zero.
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colors[256];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    // A negative height makes the first row in memory the top one, so the pixel list can be copied
    // in reading order.
    info.header.biHeight = -height;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bitCount);
    info.header.biCompression = BI_RGB;
    void* bits = nullptr;
    section = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    // Rows of 32-bit pixels have no padding, so one flat copy fills the section. The list must not
    // hold more than width x height values; for other depths it is ignored.
    if (section && bitCount == 32) std::copy(pixels.begin(), pixels.end(), static_cast<DWORD*>(bits));
    SelectObject(dc, section);
  }
  ~PictureContext() {
    // The context goes first: GDI does not delete a bitmap that is still selected into one.
    DeleteDC(dc);
    DeleteObject(section);
  }
};

// Red and blue are equal, so the value reads the same as a COLORREF and as the low 24 bits of the
// 0xAARRGGBB pixels in kPicture.
constexpr COLORREF kKey = RGB(255, 0, 255);

// 4 x 2: the key colour in the first column, alpha 0 in the last.
const std::vector<DWORD> kPicture = {
    0xFFFF00FF, 0xFF102030, 0xFF405060, 0x00708090,  //
    0xFFFF00FF, 0xFFA0B0C0, 0xFFD0E0F0, 0x00010203,
};

// Needs the class that SetUp registers. The size of 64 x 48 differs from the pictures, so a client
// area of 4 x 2 can only come from UpdateLayeredWindow.
HWND MakeWindow(DWORD exStyle) {
  return CreateWindowExW(exStyle, u"TestWindow", u"layered", WS_POPUP, 10, 20, 64, 48, nullptr, nullptr, nullptr,
                         nullptr);
}

}  // namespace

// The picture becomes the window's: the window takes its size and shows its
// pixels; where SDL can shape windows the key colour or alpha 0 is cut out.
TEST_F(UserTest, LayeredWindowShowsThePictureAndIsShapedByKeyOrAlpha) {
  struct Case {
    DWORD flags;
    WindowShapeMode mode;
  } cases[] = {{ULW_COLORKEY, ShapeModeColorKey}, {ULW_ALPHA, ShapeModeBinarizeAlpha}};
  for (const Case& c : cases) {
    HWND layered = MakeWindow(WS_EX_LAYERED);
    ASSERT_NE(layered, nullptr);
    PictureContext picture(4, 2, kPicture);
    SIZE size{4, 2};
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(UpdateLayeredWindow(layered, nullptr, nullptr, &size, picture.dc, &origin, kKey, &blend, c.flags));
    RECT client{};
    GetClientRect(layered, &client);
    EXPECT_EQ(client.right, 4);
    EXPECT_EQ(client.bottom, 2);
    // The cut-out pixels are compared too: shaping changes what the window covers, not the colours
    // in its surface.
    EXPECT_EQ(ReadWindowPixels(layered, 4, 2), ColoursOf(kPicture));
    SDL_Window* sdl = User_GetSDLWindow(layered);
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string(driver) == "x11") {
      EXPECT_TRUE(SDL_IsShapedWindow(sdl));  // X has shaped windows
    }
    // Drivers without shaped windows skip the rest; there the window still has to take the
    // picture's size and pixels.
    if (SDL_IsShapedWindow(sdl)) {
      SDL_WindowShapeMode mode{};
      ASSERT_EQ(SDL_GetShapedWindowMode(sdl, &mode), 0);
      EXPECT_EQ(mode.mode, c.mode);
      if (c.mode == ShapeModeColorKey) {
        EXPECT_EQ(RGB(mode.parameters.colorKey.r, mode.parameters.colorKey.g, mode.parameters.colorKey.b), kKey);
      } else {
        // SDL keeps pixels whose alpha reaches the cutoff, so 1 cuts out alpha 0 alone.
        EXPECT_EQ(mode.parameters.binarizationCutoff, 1);
      }
    }
    DestroyWindow(layered);
  }
}

// What UpdateLayeredWindow refuses: a window made without WS_EX_LAYERED, no
// size, a context without a section, a rectangle outside the section and a
// palette section.
TEST_F(UserTest, LayeredWindowRefusesPlainWindowsAndSourcesWithoutPixels) {
  HWND layered = MakeWindow(WS_EX_LAYERED), plain = MakeWindow(0);
  ASSERT_NE(layered, nullptr);
  ASSERT_NE(plain, nullptr);
  PictureContext picture(4, 2, kPicture), palette(4, 2, {}, 8);
  HDC empty = CreateCompatibleDC(nullptr);
  SIZE size{4, 2}, tooLarge{5, 2};
  POINT inside{0, 0}, shifted{1, 0};
  // Each case changes one argument of an otherwise valid call, so each refusal has a single cause.
  // Both the size of 5 and the start at x 1 would read up to column 5 of a section 4 wide.
  struct Case {
    HWND window;
    SIZE* size;
    HDC source;
    POINT* from;
  } cases[] = {
      {plain, &size, picture.dc, &inside},      {layered, nullptr, picture.dc, &inside},
      {layered, &size, empty, &inside},         {layered, &tooLarge, picture.dc, &inside},
      {layered, &size, picture.dc, &shifted},   {layered, &size, palette.dc, &inside},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(UpdateLayeredWindow(c.window, nullptr, nullptr, c.size, c.source, c.from, kKey, nullptr,
                                     ULW_COLORKEY));
  }
  DeleteDC(empty);
}

namespace {

// The debug text dialog as drawn into its window: the key hint's text ends
// inside its control, clear of the save button beside it (a text cut by
// its control runs into the control's edge).
TEST_F(UserTest, TheDebugDialogsKeyHintEndsBeforeTheSaveButton) {
  HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(103), window, nullptr, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  Pump();
  RECT client{};
  GetClientRect(dialog, &client);
  // The template is 132 by 295 dialog units; the hint lies at (0, 273), 94
  // by 17, the button from x 94.
  const int baseX = (client.right * 4 + 66) / 132, baseY = (client.bottom * 8 + 147) / 295;
  // The base units are worked back from the client size, with half the divisor added to round. A
  // client area of 264 x 590 gives (1056 + 66) / 132 = 8 and (4720 + 147) / 295 = 16.
  ASSERT_GT(baseX, 0);
  const int hintLeft = 0, buttonLeft = 94 * baseX / 4;
  // The two-pixel inset keeps the control's border rows out of the scan. With a base height of 16
  // the rows run from 548 up to, but not including, 578.
  const int top = 273 * baseY / 8 + 2, bottom = 290 * baseY / 8 - 2;
  SDL_Surface* surface = SDL_GetWindowSurface(User_GetSDLWindow(dialog));
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(SDL_LockSurface(surface), 0);
  int firstInk = -1, lastInk = -1;
  // Columns are the outer loop, so firstInk ends as the leftmost dark column and lastInk as the
  // rightmost.
  for (int x = hintLeft + 2; x < buttonLeft; ++x)
    for (int y = top; y < bottom; ++y) {
      Uint32 pixel = 0;
      std::memcpy(&pixel,
                  static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * surface->format->BytesPerPixel,
                  surface->format->BytesPerPixel);
      Uint8 r = 0, g = 0, b = 0;
      SDL_GetRGB(pixel, surface->format, &r, &g, &b);
      // Dark in all three channels counts as text; lighter background and edge pixels do not.
      if (r < 0x40 && g < 0x40 && b < 0x40) {
        if (firstInk < 0) firstInk = x;
        lastInk = x;
      }
    }
  SDL_UnlockSurface(surface);
  // Must be checked first: with no dark pixel lastInk stays -1 and the next check would pass on an
  // empty control.
  ASSERT_GE(firstInk, 0) << "no text in the hint";
  EXPECT_LT(lastInk, buttonLeft - 4) << "the hint's text runs to its edge at " << buttonLeft;
  DestroyWindow(dialog);
}

}  // namespace
