// Input Method Manager stand-in over SDL2's text input.  The desktop's own
// input method composes (and shows its own candidate list); the stand-in
// reports what SDL tells of it:
//  - SDL_TEXTEDITING becomes the composition string, read with
//    ImmGetCompositionStringW (GCS_COMPSTR, GCS_CURSORPOS);
//  - SDL_TEXTINPUT becomes typed characters, queued as WM_CHAR messages in
//    UTF-16 units (a composed result arrives this way too);
//  - the editing keys become WM_CHAR (Backspace 8, Enter 13, Escape 27) or
//    WM_KEYDOWN (arrows, Home, End, Delete) messages in the same queue.
// The queue is read with ImmReadInputMessage, the stand-in's own call that
// takes the place of the window procedure's character messages.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/user/User.h"

PLATFORM_DECLARE_HANDLE(HIMC);

inline constexpr DWORD GCS_COMPSTR = 0x0008;
inline constexpr DWORD GCS_CURSORPOS = 0x0080;
inline constexpr DWORD GCS_RESULTSTR = 0x0800;

inline constexpr DWORD NI_COMPOSITIONSTR = 0x0015;
inline constexpr DWORD CPS_COMPLETE = 0x0001;
inline constexpr DWORD CPS_CANCEL = 0x0004;

inline constexpr LONG IMM_ERROR_GENERAL = -2;

struct COMPOSITIONFORM {
  DWORD dwStyle;
  POINT ptCurrentPos;
  RECT rcArea;
};

// The input context of a window (one for the whole program); starts
// watching SDL's text events.
HIMC WINAPI ImmGetContext(HWND window);
BOOL WINAPI ImmReleaseContext(HWND window, HIMC context);
// Null detaches the input method from the window: SDL text input stops;
// a context starts it again.  Gives the previous context.
HIMC WINAPI ImmAssociateContext(HWND window, HIMC context);
// A closed input method drops composition (typed characters still arrive).
BOOL WINAPI ImmSetOpenStatus(HIMC context, BOOL open);
BOOL WINAPI ImmGetOpenStatus(HIMC context);
// GCS_COMPSTR: the composition in bytes of UTF-16 (the byte count when
// `buffer` is null or `bytes` is 0); GCS_CURSORPOS: the cursor position in
// UTF-16 units; GCS_RESULTSTR: always empty (results come as WM_CHAR).
// IMM_ERROR_GENERAL for an unknown index or context.
LONG WINAPI ImmGetCompositionStringW(HIMC context, DWORD index, LPVOID buffer, DWORD bytes);
// CPS_CANCEL and CPS_COMPLETE of NI_COMPOSITIONSTR clear the composition
// shown here and hand the cancel to SDL.
BOOL WINAPI ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD value);
// Places the desktop's candidate window near the given client position.
BOOL WINAPI ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form);
// The desktop draws its own candidate list: there is none to read.
DWORD WINAPI ImmGetCandidateListW(HIMC context, DWORD index, LPVOID list, DWORD bytes);

// The oldest queued input message; FALSE when the queue is empty.
BOOL ImmReadInputMessage(UINT* message, WPARAM* wParam);
// Drops the queued messages and the composition.
void ImmClearInput();
