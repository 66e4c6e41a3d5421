// What the software renderer's own files share beyond its operations of the
// seam (VrGraphics_BackEnd.h): the screen images, the memory images of the
// graphs, and the repaint timer of drawing straight to the front screen.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/base/WinTypes.h"
#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrMemImg.h"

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
  MEMIMG* BlendGraphImage;
  MEMIMG MaskWork;  // the mask's work image while the mask layer exists  // the selected blend graph's memory image, or
                    // null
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

struct GRAPH_IMAGE_SOURCE;
struct GRAPH_HANDLE_RECORD;

// The memory image of a new image source, of the colour type its
// description gives (one byte per pixel for blend graphs): 0 or -1 logged.
int Graphics_Soft_CreateImageSource(GRAPH_IMAGE_SOURCE* source);
int Graphics_Soft_ReleaseImageSource(GRAPH_IMAGE_SOURCE* source);
// The graph's view of its rectangle of the source's memory image.
int Graphics_Soft_BuildGraphView(GRAPH_HANDLE_RECORD* graph);
int Graphics_Soft_ReleaseGraphView(GRAPH_HANDLE_RECORD* graph);
// The memory image of a target: the screen for a negative value, else the
// graph's view; null when there is none.
MEMIMG* Graphics_Soft_TargetImage(int target);

// A base-image description of a memory image's pixels (not a copy: the
// pixels stay the memory image's); -1 for an image that is not valid.
int DescribeMemImgAsBaseImage(const MEMIMG* image, BASEIMAGE* out);
// The raw value of a colour (0..255 each) in the memory image's format,
// unused bits set as the image converter leaves them.
uint32_t MemImg_ColorValue(const MEMIMG* image, int red, int green, int blue, int alpha);

// The pixel a float coordinate lies in (rounded down), held to the range
// the memory-image triangles take.
inline int32_t PixelOfCoordinate(float c) {
  return int32_t(std::clamp(std::floor(double(c)), -1073741824.0, 1073741823.0));
}

}  // namespace ViRer
