// The points where the window code calls modules that sit above it
// (graphics, sound, movies, MIDI, input).  Each is a function pointer, null
// until its module sets it at start; a null hook does nothing and reports 0.
#pragma once

#include "platform/base/WinTypes.h"

namespace ViRer {

struct WindowServiceHooks {
  int (*CheckDeviceLost)();                // Graphics_Dispatch_CheckDeviceLost
  int (*ReleaseDeviceObjects)();           // Graphics_Dispatch_ReleaseDeviceObjects
  int (*SetGDIDialogMode)(int on);         // Graphics_Dispatch_SetGDIDialogMode
  int (*TrimSystemMemoryPools)();          // Graphics_Dispatch_TrimSystemMemoryPools
  int (*NoteWindowChange)();               // Graphics_Dispatch_NoteWindowChange
  int (*SetD3D11FullscreenState)(int on);  // Graphics_D3D11_SetFullscreenState
  int (*PauseAllSoundHandles)(int pause);
  int (*PauseAllSoftSoundPlayers)(int pause);
  int (*PauseAllMovies)();
  int (*ResumeAllMovies)();
  int (*OnMidiMciNotify)(WPARAM wParam, LPARAM lParam);
  int (*SoundFrameServices)();  // the sound services of each pump pass
  // The graphics screen size that the window's client size is made from.
  int (*GetGraphicsScreenSize)(int* width, int* height);
  // The desktop rectangle a full-screen window covers: the display the
  // screen is shown on, at the display mode full screen gives it.
  int (*GetFullScreenWindowRect)(RECT* rect);
  // The screen is rebuilt after a switch between window mode and full screen.
  int (*RebuildScreen)();
  // 1 while any key is down (the input module's key state).
  int (*IsAnyKeyDown)();
  // Keyboard, character and mouse messages of the main window.
  void (*OnInputMessage)(UINT message, WPARAM wParam, LPARAM lParam);
};

extern WindowServiceHooks g_WindowServiceHooks;

inline int WindowHook_Call(int (*hook)()) { return hook ? hook() : 0; }
inline int WindowHook_Call(int (*hook)(int), int value) { return hook ? hook(value) : 0; }

}  // namespace ViRer
