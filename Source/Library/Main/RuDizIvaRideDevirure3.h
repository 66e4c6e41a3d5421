// The software renderer's transform blit (a whole memory image drawn onto a
// free quadrangle of the destination as two textured triangles), its
// flat-colour shapes (fill box, lines, circles and ovals) and its rotated
// blit (a memory image scaled along its own axes, turned and centred on a
// destination pixel).
#pragma once

#include <cstdint>
#include <vector>

#include "Source/Library/Main/VrMemImg.h"

namespace ViRer {

// Points 1 to 4 (x, y pairs) receive the source's top-left, top-right,
// bottom-left and bottom-right corners.  Draws nothing when the
// quadrangle's box (widened by 2 to the left and top, 4 to the right and
// bottom) misses the draw area.  Returns 0.
int MemImg_DrawTransform(MEMIMG* destination, const MEMIMG* source, const POINT points[4], int transparency,
                         const MEMIMG* blendGraph);

// ---- Flat-colour shapes -------------------------------------------------------
// Each writes one colour, given in the destination's pixel format, under the
// draw state's blend mode, parameter and bright colour, clipped to the draw
// area (which must lie inside the destination).  Palette and alpha-channel
// destinations, and colour types other than 16 and 32 bits, draw nothing.

// The largest radius a circle or oval accepts: its square fits 32 bits.
inline constexpr int32_t MEMIMG_SHAPE_RADIUS_LIMIT = 46340;

// rect: x1, y1, x2, y2 (corners in either order, the second exclusive), or
// null for the whole image.
void MemImg_DrawFillBox(MEMIMG* destination, const int32_t* rect, uint32_t colour);

// From (x1, y1) up to, but not including, (x2, y2).
void MemImg_DrawLine(MEMIMG* destination, int x1, int y1, int x2, int y2, uint32_t colour);
struct LINE_RECORD {
  int32_t x1, y1, x2, y2;
  uint32_t colour;
  int32_t spare;  // not read by the line list
};
void MemImg_DrawLineList(MEMIMG* destination, const LINE_RECORD* records, int count);

// rightEdge and bottomEdge (0 or 1) pull the right half one column left and
// the lower half one row up.  A filled circle blends each pixel once.
void MemImg_DrawCircle(MEMIMG* destination, int cx, int cy, int radius, uint32_t colour, int fill, int rightEdge,
                       int bottomEdge);
// The insets are subtracted whole from the right-hand columns and the lower
// rows.  With equal radii the oval is the circle's pixels.
void MemImg_DrawOval(MEMIMG* destination, int x, int y, int radiusX, int radiusY, uint32_t colour, int fill,
                     int rightInset, int bottomInset);

// The oval's walk over one quarter, shared by every back end: m runs along
// the longer radius a from a down to 0 (and one past), n along the shorter
// radius b from 0 up to b.  A circle's decision values steer it; an
// accumulator lets n advance only at about b^2 / a^2 of its tries.
struct OVAL_WALK {
  int64_t a, b;
  int64_t m, n;
  int64_t P, Q;  // the decision values
  int64_t A, K;  // the accumulator and its threshold a * a / b
};
inline constexpr int OVAL_WALK_MOVED = 1, OVAL_WALK_GREW = 2;
// a >= b > 0.
void OvalWalk_Start(OVAL_WALK* walk, int64_t a, int64_t b);
// One step (tries of n that neither advance it nor end the run of tries
// are taken together): OVAL_WALK_MOVED when m or n changed, with
// OVAL_WALK_GREW when n did.
int OvalWalk_Step(OVAL_WALK* walk);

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
