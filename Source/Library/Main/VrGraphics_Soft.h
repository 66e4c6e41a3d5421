// Software rendering (no device) behind the dispatch layer: the screen
// images, the present that copies the screen into the window, and the
// repaint timer of drawing straight to the front screen.
#pragma once

#include "platform/base/WinTypes.h"
#include "VrBaseImage.h"

namespace ViRer {

// The four screen-sized images of software rendering: the screen, the
// auxiliary image and two work images (the second with alpha).  Their rows
// are a whole number of 8 (16-bit) or 4 (32-bit) pixels apart.
struct SOFTWARE_SCREEN_IMAGES {
  BASEIMAGE Screen;
  BASEIMAGE Auxiliary;
  BASEIMAGE Work[2];
  int ScreenMade;
  int BorderClearCount;  // full-screen presents left that paint the display black first
};
extern SOFTWARE_SCREEN_IMAGES g_SoftwareScreen;

inline constexpr UINT_PTR FRONT_SCREEN_REPAINT_TIMER = 0x7FFF;
inline constexpr UINT FRONT_SCREEN_REPAINT_PERIOD = 32;
inline constexpr int SOFTWARE_BORDER_CLEAR_PRESENTS = 10;

void CALLBACK FrontScreenRepaintTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
int CreateSoftwareScreenImages();
int ReleaseSoftwareScreenImages();

}  // namespace ViRer
