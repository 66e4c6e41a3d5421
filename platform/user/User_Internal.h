// Shared state of the window-system files: the window table, the queue's
// feed and text helpers.  Not for use outside platform/user.
#pragma once

#include <SDL2/SDL.h>

#include <string>

#include "platform/user/User.h"
#include "platform/user/UserSDL.h"

// Our own frame sizes.
inline constexpr int kUserCaption = 23;
inline constexpr int kUserSizingFrame = 4;
inline constexpr int kUserFixedFrame = 3;
inline constexpr int kUserMenu = 20;

struct UserWindow {
  HWND handle = nullptr;
  SDL_Window* sdl = nullptr;
  Uint32 sdlId = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::u16string className;
  std::u16string title;
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  bool needsPaint = false;
  HWND parent = nullptr;  // a control's dialog; controls have no SDL window
  // The last client size and origin reported by WM_SIZE and WM_MOVE, so
  // that SDL's later notice of the same change is not reported twice.
  int reportedW = -1, reportedH = -1;
  int reportedX = 0x7FFFFFFF, reportedY = 0x7FFFFFFF;
};

// The live window of a handle, or null.  The pointer stays valid until the
// window is destroyed, so callers look it up again after calling a procedure.
UserWindow* User_FindWindow(HWND window);
void User_ForEachWindow(void (*fn)(UserWindow* w, void* context), void* context);

std::string User_ToUtf8(const WCHAR* text, std::size_t length);
std::string User_ToUtf8(const WCHAR* text);
std::u16string User_ToUtf16(const char* text);

// Client size and origin (screen coordinates) of a window.
void User_GetClientSize(const UserWindow* w, int* width, int* height);
void User_GetClientOrigin(const UserWindow* w, int* x, int* y);
// WM_SIZE / WM_MOVE when the client size or origin differ from the last report.
void User_ReportSize(HWND window, bool force = false);
void User_ReportMove(HWND window);
// Activation messages to the window (and WM_ACTIVATEAPP) when it changes.
void User_SetActive(HWND window, bool active);
// Drops a destroyed window from the active and focus slots.
void User_ForgetWindowFocus(HWND window);

// Queue feed (User_Message.cpp) and sources (User_Timer.cpp, User_KeyTable.cpp).
void User_PostWithTime(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void User_RemoveWindowMessages(HWND window);
bool User_HasTimerMessage(HWND window, UINT_PTR id);
void User_RemoveTimerMessage(HWND window, UINT_PTR id);
void User_ResetQueue();
// Posts WM_TIMER for every due timer that has none waiting.
void User_PostDueTimers();
// Milliseconds until the next timer is due (capped by the given limit).
Uint32 User_MillisecondsToNextTimer(Uint32 limit);
void User_KillWindowTimers(HWND window);
void User_ResetTimers();
void User_ResetClipboard();
void User_ResetCursor();

// Takes SIGINT and SIGTERM from SDL before SDL's events first start (see
// User_Signals.cpp); and the request a signal left, cleared once taken.
void User_TakeTerminationSignals();
bool User_TakeTerminationRequest();

struct UserKeyCode {
  BYTE virtualKey;
  BYTE scanCode;
  bool extended;
};
// The Windows virtual-key code and PC scan code of an SDL scancode (zeros
// for keys the table does not know).
UserKeyCode User_KeyCodeFromScancode(SDL_Scancode scancode);
// Keyboard state by virtual key as seen in key messages.
void User_SetKeyDown(int virtualKey, bool down);
bool User_IsKeyDown(int virtualKey);
void User_ResetKeys();

// A child window without an SDL window of its own (a dialog's control),
// drawn by its parent and destroyed with it.
HWND User_CreateChildWindow(HWND parent, WNDPROC proc, LONG_PTR id, DWORD style);
// The dialog code forgets a control's state.
void User_ControlDestroyed(HWND window);
