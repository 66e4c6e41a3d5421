// Software rendering (no device) behind the dispatch layer: the screen
// images, the present that copies the screen into the window, and the
// repaint timer of drawing straight to the front screen.
#pragma once

#include "platform/base/WinTypes.h"
#include "VrBaseImage.h"
#include "VrMemImg.h"

namespace ViRer {

// The four screen-sized memory images of software rendering: the screen,
// the auxiliary image and two work images (the second with alpha), of the
// screen's colour type.  Their rows are 16 bytes apart, a whole number of 8
// (16-bit) or 4 (32-bit) pixels.  Software draws go into the draw image:
// the screen, a drawable graph's view or the mask work image.
struct SOFTWARE_SCREEN_IMAGES {
  MEMIMG Screen;
  MEMIMG Auxiliary;
  MEMIMG Work[2];
  MEMIMG* DrawImage;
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

// A base-image description of a memory image's pixels (not a copy: the
// pixels stay the memory image's); -1 for an image that is not valid.
int DescribeMemImgAsBaseImage(const MEMIMG* image, BASEIMAGE* out);
// The raw value of a colour (0..255 each) in the memory image's format.
uint32_t MemImg_ColorValue(const MEMIMG* image, int red, int green, int blue, int alpha);

}  // namespace ViRer
