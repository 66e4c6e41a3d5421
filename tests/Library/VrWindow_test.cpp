// The library's main window: client size from screen size and scale, the
// pump's end after the window closes, activation pausing the sound, the
// engine's hook, style presets, position and the waits.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <vector>

#include "platform/gdi/GDI.h"
#include "platform/user/User.h"
#include "platform/user/UserSDL.h"
#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "tests/fixtures/ScreenPixels.h"

using namespace ViRer;

namespace {

std::vector<int> g_soundPauses;
int g_moviePauses = 0;
int g_movieResumes = 0;
int g_midiNotices = 0;
std::vector<UINT> g_hooked;
int g_nestedPump = 99;

int ScreenSize320(int* w, int* h) {
  *w = 320;
  *h = 240;
  return 0;
}
int RecordPause(int pause) {
  g_soundPauses.push_back(pause);
  return 0;
}
int CountMoviePause() { return ++g_moviePauses; }
int CountMovieResume() { return ++g_movieResumes; }
int CountMidi(WPARAM, LPARAM) { return ++g_midiNotices; }

LRESULT EngineHook(HWND, UINT message, WPARAM, LPARAM) {
  g_hooked.push_back(message);
  if (message == WM_APP) g_nestedPump = PumpWindowMessagesBody();  // re-entry: returns at once
  return 123;
}

class VrWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_soundPauses.clear();
    g_moviePauses = g_movieResumes = g_midiNotices = 0;
    g_hooked.clear();
    g_WindowServiceHooks = WindowServiceHooks{};
    g_WindowServiceHooks.GetGraphicsScreenSize = ScreenSize320;
    g_WindowServiceHooks.PauseAllSoundHandles = RecordPause;
    g_WindowServiceHooks.PauseAllSoftSoundPlayers = RecordPause;
    g_WindowServiceHooks.PauseAllMovies = CountMoviePause;
    g_WindowServiceHooks.ResumeAllMovies = CountMovieResume;
    g_WindowServiceHooks.OnMidiMciNotify = CountMidi;
    ChangeWindowMode(1);
    SetWindowScaleRate(1.0, 1.0);
    SetWindowStyleNumber(7);
    SetAlwaysRunFlag(0);
    SetWindowProcHook(nullptr);
    ASSERT_EQ(Window_CreateMainWindow(), 0);
    PumpWindowMessages();
    g_soundPauses.clear();
    g_moviePauses = g_movieResumes = 0;
  }
  void TearDown() override {
    Window_DestroyMainWindow();
    g_WindowServiceHooks = WindowServiceHooks{};
    User_Shutdown();
  }

  static RECT Client() {
    RECT r{};
    GetClientRect(GetLibraryMainWindow(), &r);
    return r;
  }

  static void PushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(User_GetSDLWindow(GetLibraryMainWindow()));
    e.window.event = event;
    SDL_PushEvent(&e);
  }
};

TEST_F(VrWindowTest, ClientSizeIsScreenSizeTimesScaleRate) {
  struct Case {
    double x, y;
    LONG w, h;
  };
  const Case cases[] = {
      {2.0, -1.0, 640, 480},  // y of 0 or less takes x
      {1.5, 3.0, 480, 720},
      {2.001, -1.0, 640, 480},  // the size drops the fraction
      {-1.0, -1.0, 320, 240},   // x of 0 or less is 1.0
  };
  for (const Case& c : cases) {
    SetWindowScaleRate(c.x, c.y);
    RECT r = Client();
    EXPECT_EQ(r.right, c.w) << c.x << " " << c.y;
    EXPECT_EQ(r.bottom, c.h) << c.x << " " << c.y;
    EXPECT_EQ(g_WindowSystemState.ClientRect.right, c.w);
  }
  double x = 0, y = 0;
  SetWindowScaleRate(2.0, -1.0);
  GetWindowScaleRate(&x, &y);
  EXPECT_EQ(x, 2.0);
  EXPECT_EQ(y, 2.0);
  ChangeWindowMode(0);  // full screen: the window covers the display, rate 1
  GetWindowScaleRate(&x, &y);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(Client().right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(Client().bottom, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(IsWindowModeActive(), 0);
}

TEST_F(VrWindowTest, PumpReturnsMinusOneOnceTheMainWindowIsClosed) {
  EXPECT_EQ(PumpWindowMessages(), 0);
  EXPECT_EQ(GetQuitRequestFlag(), 0);
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  EXPECT_EQ(PumpWindowMessages(), -1);
  EXPECT_EQ(GetQuitRequestFlag(), 1);
  EXPECT_EQ(GetLibraryMainWindow(), nullptr);
  EXPECT_EQ(PumpWindowMessages(), -1);
  EXPECT_EQ(WaitMilliSeconds(50), -1);
  EXPECT_EQ(WaitAnyKey(), -1);
}

// A wait inside a dialog's command handler, where the pump already runs:
// it pumps with short sleeps and, on the third pass, has the program told
// to end; the passes it took until the pump reported the end (-1 when it
// never did).
std::function<void()> g_endRequest;
int g_passesUntilEnd = 0;

INT_PTR CALLBACK WaitingDialogProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND || LOWORD(wParam) != 1005) return 0;
  g_passesUntilEnd = -1;
  for (int pass = 1; pass <= 200; ++pass) {
    if (pass == 3) g_endRequest();
    if (PumpWindowMessages() != 0) {
      g_passesUntilEnd = pass;
      break;
    }
    SDL_Delay(3);
  }
  return 0;
}

TEST_F(VrWindowTest, AWaitInsideADialogsCommandHandlerEndsOnSigtermAndOnTheCloseButton) {
  struct sigaction current {};
  ASSERT_EQ(sigaction(SIGTERM, nullptr, &current), 0);
  ASSERT_NE(current.sa_handler, SIG_DFL) << "SDL takes SIGTERM as its quit event";
  const std::vector<std::pair<const char*, std::function<void()>>> requests = {
      {"SIGTERM", [] { raise(SIGTERM); }},
      {"the main window's close button", [] { PushWindowEvent(SDL_WINDOWEVENT_CLOSE); }},
  };
  for (const auto& [name, request] : requests) {
    SCOPED_TRACE(name);
    if (!GetLibraryMainWindow()) {
      ASSERT_EQ(Window_CreateMainWindow(), 0);
    }
    HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(103), GetLibraryMainWindow(), WaitingDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    SetDialogForMessagePump(dialog);
    g_endRequest = request;
    g_passesUntilEnd = 0;
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(1005, BN_CLICKED), 0);
    EXPECT_EQ(PumpWindowMessages(), -1);
    EXPECT_GE(g_passesUntilEnd, 3);
    EXPECT_EQ(GetQuitRequestFlag(), 1);
    EXPECT_EQ(GetLibraryMainWindow(), nullptr);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    SetDialogForMessagePump(nullptr);
  }
}

TEST_F(VrWindowTest, DeactivationPausesSoundAndMoviesAndActivationResumes) {
  ASSERT_EQ(IsMainWindowActive(), 1);  // shown windows start active
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  PumpWindowMessages();
  EXPECT_EQ(IsMainWindowActive(), 0);
  EXPECT_EQ(g_soundPauses, (std::vector<int>{1, 1}));
  EXPECT_EQ(g_moviePauses, 1);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  PumpWindowMessages();
  EXPECT_EQ(IsMainWindowActive(), 1);
  EXPECT_EQ(g_soundPauses, (std::vector<int>{1, 1, 0, 0}));
  EXPECT_EQ(g_movieResumes, 1);

  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  PumpWindowMessages();
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(WaitWhileWindowInactive(), 0);  // pumps until active again
  EXPECT_EQ(IsMainWindowActive(), 1);

  SetAlwaysRunFlag(1);  // keeps sounding while inactive
  g_soundPauses.clear();
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  PumpWindowMessages();
  EXPECT_EQ(IsMainWindowActive(), 0);
  EXPECT_TRUE(g_soundPauses.empty());
  EXPECT_EQ(WaitWhileWindowInactive(), 0);  // returns at once with always-run
}

TEST_F(VrWindowTest, EngineHookSeesEveryMessageFirstAndMciNoticesAreHandled) {
  SetWindowProcHook(EngineHook);
  PostMessageW(GetLibraryMainWindow(), WM_APP, 0, 0);
  PostMessageW(GetLibraryMainWindow(), MM_MCINOTIFY, 1, 0);
  EXPECT_EQ(PumpWindowMessages(), 0);
  ASSERT_EQ(g_hooked.size(), 2u);
  EXPECT_EQ(g_hooked[0], WM_APP);
  EXPECT_EQ(g_hooked[1], MM_MCINOTIFY);
  EXPECT_EQ(g_nestedPump, 0);
  EXPECT_EQ(g_midiNotices, 1);
}

TEST_F(VrWindowTest, StylePresetsSetTheFrame) {
  HWND w = GetLibraryMainWindow();
  ASSERT_EQ(SetWindowStyleNumber(2), 0);
  RECT outer, client;
  GetWindowRect(w, &outer);
  GetClientRect(w, &client);
  EXPECT_EQ(outer.right - outer.left, client.right);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE)) & WS_CAPTION, 0u);
  ASSERT_EQ(SetWindowStyleNumber(7), 0);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE)) & WS_THICKFRAME, WS_THICKFRAME);
  EXPECT_EQ(Client().right, 320);  // the frame changes, the client stays
  EXPECT_EQ(SetWindowStyleNumber(12), -1);
  EXPECT_EQ(SetWindowStyleNumber(-1), -1);
}

TEST_F(VrWindowTest, MainWindowPositionIsTheWindowsTopLeft) {
  SetMainWindowPosition(40, 30);
  int x = 0, y = 0;
  GetMainWindowPosition(&x, &y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 30);
  EXPECT_EQ(g_WindowSystemState.PositionPendingFlag, 0);
  SetWindowScaleRate(2.0, -1.0);  // resizing keeps the corner
  GetMainWindowPosition(&x, &y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 30);
}

TEST_F(VrWindowTest, TitleComesFromUtf8) {
  ASSERT_EQ(SetMainWindowTitle("ゲーム Title"), 0);
  WCHAR buffer[32];
  GetWindowTextW(GetLibraryMainWindow(), buffer, 32);
  EXPECT_EQ(std::u16string(buffer), u"ゲーム Title");
}

TEST_F(VrWindowTest, WaitMilliSecondsWaitsTheTimeAndWaitAnyKeyEndsOnAKey) {
  LONGLONG start = GetTimeMicroSeconds();
  EXPECT_EQ(WaitMilliSeconds(20), 0);
  LONGLONG spent = GetTimeMicroSeconds() - start;
  // On the real clock the wait takes its time and ends; a wait of 20 s (the
  // span taken for seconds) is far past any slowness.  VrWindow_Wait_test
  // pins its steps on a driven clock.
  EXPECT_GE(spent, 20000);
  EXPECT_LT(spent, 10000000);

  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = SDL_GetWindowID(User_GetSDLWindow(GetLibraryMainWindow()));
  e.key.keysym.scancode = SDL_SCANCODE_Z;
  SDL_PushEvent(&e);
  EXPECT_EQ(WaitAnyKey(), 0);
  EXPECT_EQ(g_WindowSystemState.KeyDown['Z'], 1);
}

TEST(VrWindowNoWindow, WaitWhileInactiveReturnsWithoutAMainWindow) {
  ASSERT_EQ(GetLibraryMainWindow(), nullptr);
  g_WindowSystemState.QuitRequestFlag = 0;
  g_WindowSystemState.AlwaysRunFlag = 0;
  EXPECT_EQ(WaitWhileWindowInactive(), 0);  // nothing could ever activate it
}

}  // namespace

// A main window made with a transparent colour is layered, and the screen
// handed to it becomes its picture; a plain window refuses it.
TEST_F(VrWindowTest, TransparentColourWindowTakesTheScreenAsItsPicture) {
  std::vector<DWORD> pixels = {0x00FF00FF, 0x00112233, 0x00445566,  //
                               0x00778899, 0x00FF00FF, 0x00AABBCC};
  BASEIMAGE screen{};
  MakeXRGB8ColorFormat(&screen.format);
  screen.width = 3;
  screen.height = 2;
  screen.pitch = 3 * 4;
  screen.pixels = reinterpret_cast<BYTE*>(pixels.data());
  EXPECT_EQ(UpdateTransColorWindow(&screen), -1);  // the window is not layered
  EXPECT_EQ(UpdateTransColorWindow(nullptr), -1);

  Window_DestroyMainWindow();
  g_WindowSystemState.TransColorWindowFlag = 1;
  g_WindowSystemState.TransColor = RGB(255, 0, 255);
  ASSERT_EQ(Window_CreateMainWindow(), 0);
  g_WindowSystemState.TransColorWindowFlag = 0;
  HWND window = GetLibraryMainWindow();
  EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
  ASSERT_EQ(UpdateTransColorWindow(&screen), 0);
  EXPECT_EQ(Client().right, 3);
  EXPECT_EQ(Client().bottom, 2);
  EXPECT_EQ(ReadWindowPixels(window, 3, 2), pixels);
}
