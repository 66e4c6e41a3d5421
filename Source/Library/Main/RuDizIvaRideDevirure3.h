// The transform blit of the software renderer: a whole memory image drawn
// onto a free quadrangle of the destination as two textured triangles.
#pragma once

#include "Source/Library/Main/VrMemImg.h"

namespace ViRer {

// Points 1 to 4 (x, y pairs) receive the source's top-left, top-right,
// bottom-left and bottom-right corners.  Draws nothing when the
// quadrangle's box (widened by 2 to the left and top, 4 to the right and
// bottom) misses the draw area.  Returns 0.
int MemImg_DrawTransform(MEMIMG* destination, const MEMIMG* source, const POINT points[4], int transparency,
                         const MEMIMG* blendGraph);

}  // namespace ViRer
