// Per-row spans of circles and ovals, the tracers that make them, and the
// growable work buffers of the graphics module.
#pragma once

#include <cstddef>

#include "Source/Library/Main/RuDizIvaRideDevirure3.h"
#include "platform/base/WinTypes.h"

namespace ViRer {

// ---- Work buffers ---------------------------------------------------------
inline constexpr int GRAPHICS_WORK_BUFFER_COUNT = 3;
// Makes work buffer `index` at least `size` bytes (a larger one is kept);
// -1 for an index above 2 or when the allocation fails.
int ReserveGraphicsWorkBuffer(int index, size_t size);
// The buffer's memory (null before its first reservation).
void* GetGraphicsWorkBuffer(int index);
void FreeGraphicsWorkBuffers();

// ---- Span records -----------------------------------------------------------
// One record per row of the draw area: record i describes row
// draw-area top + i.  The outer bounds are the leftmost and rightmost pixel
// of the row; the inner bounds, when set, are the pixels next to the hole
// of a ring (both included in the ring).
inline constexpr short SPAN_OUTER_LEFT = 1, SPAN_OUTER_RIGHT = 2, SPAN_INNER_LEFT = 4, SPAN_INNER_RIGHT = 8;
struct THICK_SPAN_RECORD {
  short OuterLeft, OuterRight, InnerLeft, InnerRight;
  short Flags;
};
static_assert(sizeof(THICK_SPAN_RECORD) == 10);

// Work buffer 1 as zeroed records for every row of the draw area; null
// when it cannot be reserved or the area is empty.
THICK_SPAN_RECORD* ReserveSpanRecords();

// The ring of a circle (or oval) outline `thickness` pixels wide.
int ComputeCircleThicknessSpans(int cx, int cy, int radius, int thickness, THICK_SPAN_RECORD* records);
// -1 when an inner or outer radius is not above 0.
int ComputeOvalThicknessSpans(int cx, int cy, int radiusX, int radiusY, int thickness, THICK_SPAN_RECORD* records);
// The rows of a filled circle or oval: each row from its leftmost to its
// rightmost outline pixel.
int ComputeCircleFillSpans(int cx, int cy, int radius, THICK_SPAN_RECORD* records);
int ComputeOvalFillSpans(int cx, int cy, int radiusX, int radiusY, THICK_SPAN_RECORD* records);

// Calls emit(y, left, right) (right included) for each segment of the rows
// that have spans: two segments across a ring's hole, else one.
template <class Emit>
void VisitSpanSegments(const THICK_SPAN_RECORD* records, int top, int rows, Emit&& emit) {
  for (int i = 0; i < rows; ++i) {
    const THICK_SPAN_RECORD& r = records[i];
    if (r.Flags == 0) continue;
    const bool hole = (r.Flags & (SPAN_INNER_LEFT | SPAN_INNER_RIGHT)) && r.InnerLeft < r.InnerRight;
    if (hole) {
      emit(top + i, int(r.OuterLeft), int(r.InnerLeft));
      emit(top + i, int(r.InnerRight), int(r.OuterRight));
    } else {
      emit(top + i, int(r.OuterLeft), int(r.OuterRight));
    }
  }
}

// ---- Tracers ---------------------------------------------------------------
// The integer midpoint circle: plot(x, y) once per step of the octant
// 0 <= x <= y; nothing for a negative radius.
template <class Plot>
void TraceMidpointCircle(int radius, Plot&& plot) {
  long long d = 3 - 2LL * radius;
  for (int x = 0, y = radius; x <= y; ++x) {
    plot(x, y);
    if (d < 0) {
      d += 4LL * x + 6;
    } else {
      d += 4LL * (x - y) + 10;
      --y;
    }
  }
}

// The oval walk of the software renderer, so that every back end draws the
// same ovals: plot(x, y) for each position of the quadrant x >= 0, y >= 0
// it visits, from the end of the longer radius to the end of the shorter;
// nothing when a radius is not above 0.
template <class Plot>
void TraceOvalQuadrant(int radiusX, int radiusY, Plot&& plot) {
  if (radiusX <= 0 || radiusY <= 0) return;
  const bool wide = radiusX >= radiusY;
  OVAL_WALK walk;
  OvalWalk_Start(&walk, wide ? radiusX : radiusY, wide ? radiusY : radiusX);
  const auto put = [&] { wide ? plot(int(walk.m), int(walk.n)) : plot(int(walk.n), int(walk.m)); };
  put();
  while (walk.m > 0)
    if (OvalWalk_Step(&walk) & OVAL_WALK_MOVED) put();
}

// The distinct pixels of the four (or eight) mirror images of (x, y)
// around (cx, cy): mirrors that fall on the same pixel come once.
template <class Plot>
void PlotQuadrantMirrors(int cx, int cy, int x, int y, Plot&& plot) {
  plot(cx + x, cy + y);
  if (x != 0) plot(cx - x, cy + y);
  if (y != 0) plot(cx + x, cy - y);
  if (x != 0 && y != 0) plot(cx - x, cy - y);
}
template <class Plot>
void PlotOctantMirrors(int cx, int cy, int x, int y, Plot&& plot) {
  PlotQuadrantMirrors(cx, cy, x, y, plot);
  if (x != y) PlotQuadrantMirrors(cx, cy, y, x, plot);
}

}  // namespace ViRer
