// Circles and ovals: an octant (circle) or quarter (oval) walked with
// integer decision values and mirrored, as points for an outline and as
// row spans, each row drawn once, for a filled shape.
#include <algorithm>
#include <cstdlib>

#include "Source/Library/Main/RuDizIvaRideDevirure3_Shapes.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

namespace {

constexpr int kCircleFlagsLine = 1357, kOvalFlagsLine = 2022;

// The row flags of a filled call, released on every path.
struct FlagsHold {
  // Stays null for outlines, which draw points and no spans. The holder must outlive the RowSpans
  // that borrows this pointer.
  BYTE* flags = nullptr;
  ~FlagsHold() { FreeTrackedMemory(flags); }
};

}  // namespace

// With a = 10 and b = 5 the threshold K is 20 and each try adds 5, so every fourth try advances n.
// With a = b every try reaches K, which gives the circle.
void OvalWalk_Start(OVAL_WALK* w, int64_t a, int64_t b) {
  *w = OVAL_WALK{a, b, a, 0, 3 - 2 * a, 3 - 4 * a, 0, a * a / b};
}

int OvalWalk_Step(OVAL_WALK* w) {
  const auto tryShorter = [w] {
    w->A += w->b;
    if (w->A < w->K) return false;
    w->A -= w->K;
    ++w->n;
    return true;
  };
  if (w->P < 0) {
    // The tries before the one that advances n or ends the run change only
    // P, Q and A, by the same amounts each: they are made at once.
    const int64_t toGrow = (w->K - w->A + w->b - 1) / w->b, toEnd = (-w->P + 4 * w->n + 1) / (4 * w->n + 2);
    // The last try is left to the code below, since it may change n before P and Q are updated. At
    // the start of a = 10, b = 5, toGrow is 4 and toEnd is 9: 3 tries are made here, A becomes 15,
    // and the fourth makes n = 1.
    const int64_t bulk = std::min(toGrow, toEnd) - 1;
    if (bulk > 0) {
      w->A += bulk * w->b;
      w->P += bulk * (4 * w->n + 2);
      w->Q += bulk * 4 * w->n;
    }
    const bool grew = tryShorter();
    w->P += 4 * w->n + 2;
    w->Q += 4 * w->n;
    return grew ? OVAL_WALK_MOVED | OVAL_WALK_GREW : 0;
  }
  // P and Q below use the lowered m. It can reach -1, so callers test m before drawing with it.
  --w->m;
  if (w->Q >= 0) {
    w->P -= 4 * w->m;
    w->Q += 2 - 4 * w->m;
    return OVAL_WALK_MOVED;
  }
  const bool grew = tryShorter();
  w->P += 4 * (w->n - w->m) + 2;
  w->Q += 4 * (w->n - w->m) + 2;
  return grew ? OVAL_WALK_MOVED | OVAL_WALK_GREW : OVAL_WALK_MOVED;
}

void MemImg_DrawCircle(MEMIMG* destination, int cx, int cy, int radius, uint32_t colour, int fill, int rightEdge,
                       int bottomEdge) {
  if (!destination || radius < 0 || radius > MEMIMG_SHAPE_RADIUS_LIMIT) return;
  const int64_t x = cx, y = cy, r = radius;
  if (!memimg::BoxMeetsDrawArea(x - r - 1, y - r - 1, x + r, y + r)) return;
  const int64_t fA = rightEdge ? 1 : 0, fB = bottomEdge ? 1 : 0;
  FlagsHold hold;
  if (fill && !(hold.flags = memimg::AllocRowFlags(kCircleFlagsLine))) return;
  memimg::FlatPaint paint;
  if (!memimg::PrepareFlatPaint(destination, colour, paint)) return;
  const memimg::RowSpans rows{paint, hold.flags};
  int64_t d = 3 - 2 * r, Y = r;
  if (fill) {
    // With the lower half raised, the loop's first pass draws row y instead, as y + 1 - 1.
    if (!fB) rows.Span(y, x - r, x + r - fA);
    // d starts at 3 - 2r, so this holds only for radius 0 and 1, which also return before the
    // loop.
    if (d >= 0) rows.Span(y + r - fB, x, x - fA), rows.Span(y - r, x, x - fA);
  } else {
    if (!fB) paint.Point(x - r, y), paint.Point(x + r - fA, y);
    if (!fA) paint.Point(x, y + r - fB), paint.Point(x, y - r);
  }
  if (d >= 0) Y = r - 1, d += 6 - 4 * Y;
  else d += 6;
  if (Y < 1) return;
  for (int64_t X = 1; Y >= X; ++X) {
    if (fill) {
      rows.Span(y + X - fB, x - Y, x + Y - fA), rows.Span(y - X, x - Y, x + Y - fA);
      // Row Y waits until Y is about to shrink, when X is widest for it, because the first span on
      // a row wins. Radius 5 gives half widths 5, 5, 5, 4, 3, 2 for rows 0 to 5.
      if (d >= 0) rows.Span(y + Y - fB, x - X, x + X - fA), rows.Span(y - Y, x - X, x + X - fA);
    } else {
      paint.Point(x - Y, y + X - fB), paint.Point(x + Y - fA, y + X - fB);
      paint.Point(x - Y, y - X), paint.Point(x + Y - fA, y - X);
      paint.Point(x - X, y + Y - fB), paint.Point(x + X - fA, y + Y - fB);
      paint.Point(x - X, y - Y), paint.Point(x + X - fA, y - Y);
    }
    if (d >= 0) --Y, d -= 4 * Y;
    d += 4 * X + 6;
  }
}

void MemImg_DrawOval(MEMIMG* destination, int x, int y, int radiusX, int radiusY, uint32_t colour, int fill,
                     int rightInset, int bottomInset) {
  if (!destination || radiusX == 0 || radiusY == 0) return;
  // Widened before abs, so that the most negative int32 has a defined result for the limit test to
  // refuse.
  const int64_t rx = std::abs(int64_t{radiusX}), ry = std::abs(int64_t{radiusY});
  if (rx > MEMIMG_SHAPE_RADIUS_LIMIT || ry > MEMIMG_SHAPE_RADIUS_LIMIT) return;
  const int64_t fA = rightInset, fB = bottomInset, cx = x, cy = y;
  const int64_t reachA = std::abs(fA), reachB = std::abs(fB);
  // Insets may be negative or exceed the radius, so their size is added on both sides.
  if (!memimg::BoxMeetsDrawArea(cx - rx - reachA, cy - ry - reachB, cx + rx + reachA, cy + ry + reachB)) return;
  FlagsHold hold;
  if (fill && !(hold.flags = memimg::AllocRowFlags(kOvalFlagsLine))) return;
  memimg::FlatPaint paint;
  if (!memimg::PrepareFlatPaint(destination, colour, paint)) return;
  const memimg::RowSpans rows{paint, hold.flags};
  const bool wide = rx >= ry;
  const int64_t a = wide ? rx : ry, b = wide ? ry : rx;
  OVAL_WALK w;
  OvalWalk_Start(&w, a, b);
  if (fill && wide) {
    if (fB == 0) rows.Span(cy, cx - a, cx + a - fA);
    for (;;) {
      const int moved = OvalWalk_Step(&w);
      if (w.m < 0) break;
      // Rows follow n here, so a span is due only when n grew; m never rises, so a row's first
      // span is its widest.
      if (moved & OVAL_WALK_GREW) rows.Span(cy + w.n - fB, cx - w.m, cx + w.m - fA), rows.Span(cy - w.n, cx - w.m, cx + w.m - fA);
    }
  } else if (fill) {
    while (w.m >= 0) {
      // Rows follow m here. P >= 0 means that the next step lowers m, so n is at its widest for
      // this row.
      if (w.P >= 0) rows.Span(cy - w.m, cx - w.n, cx + w.n - fA), rows.Span(cy + w.m - fB, cx - w.n, cx + w.n - fA);
      OvalWalk_Step(&w);
    }
  } else if (wide) {
    if (fB == 0) paint.Point(cx - a, cy), paint.Point(cx + a - fA, cy);
    for (;;) {
      const int moved = OvalWalk_Step(&w);
      // m falls by one at a time and cannot skip 0; the points on the short axis follow the loop.
      if (w.m == 0) break;
      // A step that moved nothing would blend the same pixels again.
      if (!moved) continue;
      paint.Point(cx - w.m, cy + w.n - fB), paint.Point(cx + w.m - fA, cy + w.n - fB);
      paint.Point(cx - w.m, cy - w.n), paint.Point(cx + w.m - fA, cy - w.n);
    }
    if (fA == 0) paint.Point(cx, cy - b), paint.Point(cx, cy + b - fB);
  } else {
    if (fB == 0) paint.Point(cx, cy - a), paint.Point(cx, cy + a);
    for (;;) {
      const int moved = OvalWalk_Step(&w);
      if (w.m == 0) break;
      if (!moved) continue;
      paint.Point(cx + w.n - fA, cy - w.m), paint.Point(cx + w.n - fA, cy + w.m - fB);
      paint.Point(cx - w.n, cy - w.m), paint.Point(cx - w.n, cy + w.m - fB);
    }
    if (fA == 0) paint.Point(cx - b, cy), paint.Point(cx + b, cy);
  }
}

}  // namespace ViRer
