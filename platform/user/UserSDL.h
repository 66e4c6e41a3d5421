// What other stand-in folders need of the window system's SDL side: the SDL
// window behind a window handle, and a look at every SDL event before it
// becomes messages (the input stand-in follows keys, pads and text there).
#pragma once

#include <SDL2/SDL.h>

#include "platform/base/WinTypes.h"

// Starts SDL's video and event subsystems on first use; false when they
// cannot start.
bool User_EnsureSDL();

// The SDL window of a window made by CreateWindowExW, or null.
SDL_Window* User_GetSDLWindow(HWND window);
// The same for a device that draws into the window with OpenGL: a window
// made without OpenGL is made again with it (a new SDL window, where the old
// one was and as it was); null when there is none or it cannot be made.
SDL_Window* User_GetGLWindow(HWND window);
// The window handle of an SDL window id, or null.
HWND User_GetWindowFromSDLId(Uint32 windowId);
// Sends WM_SIZE at once when the SDL window's size changed behind the
// window system's back (as Windows does when a swap chain takes a window
// into full screen), not at the next message pump.
void User_ReportSDLWindowSize(HWND window);

// Observers see each SDL event as the queue reads it, in registration
// order, before it is translated.  Registering the same pair twice keeps one.
using UserSDLEventObserver = void (*)(const SDL_Event* event, void* context);
void User_AddSDLEventObserver(UserSDLEventObserver observer, void* context);
void User_RemoveSDLEventObserver(UserSDLEventObserver observer, void* context);

// Called with an SDL window just before it is destroyed (one hook; null
// removes it), so that a renderer drawing into it can let it go first.
using UserSDLWindowGoneHook = void (*)(SDL_Window* window);
void User_SetSDLWindowGoneHook(UserSDLWindowGoneHook hook);
