// Memory images of the software renderer: the colour formats of its screen
// and images.
#pragma once

#include "VrBaseImage.h"

namespace ViRer {

// The software renderer's format for a colour type (0 R5G6B5, 1 XRGB8), with
// an 8-bit alpha (alphaFlag) or as an 8-bit palette of that colour
// (paletteFlag); built on first use, never freed.
const COLOR_FORMAT* MemImg_GetColorData(int colorType, int alphaFlag, int paletteFlag);
// The colour type new memory images get (0 for 16-bit, 1 for 32-bit screens).
int MemImg_SetDefaultColorType(int colorType);
int MemImg_GetDefaultColorType();

}  // namespace ViRer
