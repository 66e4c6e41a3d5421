// The transform blit of the software renderer: a whole memory image drawn
// onto a free quadrangle of the destination as two textured triangles; and
// the rotated blit: a memory image scaled along its own axes, turned and
// centred on a destination pixel.
#pragma once

#include <vector>

#include "Source/Library/Main/VrMemImg.h"

namespace ViRer {

// Points 1 to 4 (x, y pairs) receive the source's top-left, top-right,
// bottom-left and bottom-right corners.  Draws nothing when the
// quadrangle's box (widened by 2 to the left and top, 4 to the right and
// bottom) misses the draw area.  Returns 0.
int MemImg_DrawTransform(MEMIMG* destination, const MEMIMG* source, const POINT points[4], int transparency,
                         const MEMIMG* blendGraph);

// Draws the source scaled by scaleX and scaleY along its own axes (a
// negative factor mirrors that axis), turned by angle radians (clockwise on
// screen) and with its centre pixel (width / 2, height / 2) on (x, y), in
// the draw state's blend mode, parameter and bright colour, clipped to the
// draw area.  turnX and turnY mirror the source left-right and top-bottom
// (such draws go through MemImg_DrawTransform).  Transparency and the blend
// graph as for MemImg_Draw.  A scale of 0, a non-finite angle or scale, or
// a draw whose coordinates leave 62 bits draws nothing.  Returns 0.
int MemImg_DrawRotated(MEMIMG* destination, const MEMIMG* source, int x, int y, float angle, float scaleX,
                       float scaleY, int transparency, int turnX, int turnY, const MEMIMG* blendGraph);

// The rotated blit's row tables: entry r is the address of row r of the
// last source (and blend graph) whose pixels a rotated draw reached.  They
// grow to the tallest image drawn and are never shrunk.
extern std::vector<const BYTE*> MemImgRotSrcRowTable;
extern std::vector<const BYTE*> MemImgRotBlendRowTable;

}  // namespace ViRer
