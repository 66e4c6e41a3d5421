// The one-pixel line: its end points moved onto the draw area along the
// line in double precision, then a Bresenham walk from the first point up
// to the second.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Source/Library/Main/RuDizIvaRideDevirure3_Shapes.h"

namespace ViRer {

namespace {

// A coordinate recomputed on the line, truncated toward zero; clamped first
// so that far-off lines still give a defined int32.
int32_t OnLine(double value) { return int32_t(std::trunc(std::clamp(value, -2147483648.0, 2147483647.0))); }

struct LineEnds {
  int32_t x1, y1, x2, y2;
};

// The first point onto the draw area, the second onto the area widened by
// one pixel; false when the line misses the area.
bool ClipLine(LineEnds& e, const RECT& area) {
  const int32_t L = area.left, T = area.top, R = area.right, B = area.bottom;
  if (std::min(e.y1, e.y2) >= B || std::min(e.x1, e.x2) >= R || std::max(e.y1, e.y2) < T ||
      std::max(e.x1, e.x2) < L)
    return false;
  const double dx = double(e.x2) - e.x1, dy = double(e.y2) - e.y1;
  const double kx = e.y1 == e.y2 ? 0.0 : dx / dy, ky = e.x1 == e.x2 ? 0.0 : dy / dx;
  const double yAt0 = e.y1 - e.x1 * ky, xAt0 = e.x1 - e.y1 * kx;
  const auto yAt = [&](int64_t x) { return OnLine(double(x) * ky + yAt0); };
  const auto xAt = [&](int64_t y) { return OnLine(double(y) * kx + xAt0); };
  if (e.x1 < L) e.x1 = L, e.y1 = yAt(L);
  else if (e.x1 >= R) e.x1 = R - 1, e.y1 = yAt(int64_t{R} - 1);
  if (e.x2 < L) e.x2 = L - 1, e.y2 = yAt(int64_t{L} - 1);
  else if (e.x2 >= R) e.x2 = R, e.y2 = yAt(R);
  if (e.y1 < T) e.y1 = T, e.x1 = xAt(T);
  else if (e.y1 >= B) e.y1 = B - 1, e.x1 = xAt(int64_t{B} - 1);
  if (e.y2 < T) e.y2 = T - 1, e.x2 = xAt(int64_t{T} - 1);
  else if (e.y2 >= B) e.y2 = B, e.x2 = xAt(B);
  e.x1 = std::clamp(e.x1, L, R - 1);
  e.y1 = std::clamp(e.y1, T, B - 1);
  e.x2 = std::clamp(e.x2, L - 1, R);
  e.y2 = std::clamp(e.y2, T - 1, B);
  return true;
}

}  // namespace

void MemImg_DrawLine(MEMIMG* destination, int x1, int y1, int x2, int y2, uint32_t colour) {
  if (!destination || !destination->base) return;
  const RECT& area = g_MemImgDrawState.drawArea;
  if (area.left >= area.right || area.top >= area.bottom) return;
  LineEnds e{x1, y1, x2, y2};
  if (!ClipLine(e, area)) return;
  int32_t dx = e.x2 - e.x1, dy = e.y2 - e.y1;
  if (dx == 0 && dy == 0) return;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  dx = std::abs(dx), dy = std::abs(dy);
  memimg::FlatPaint paint;
  if (!memimg::PrepareFlatPaint(destination, colour, paint)) return;
  // Near an end point moved onto the widened border the walk may step one
  // column or row outside the area: those pixels are left alone.
  const bool major = dx >= dy;
  const int32_t steps = major ? dx : dy, minor = major ? dy : dx;
  int32_t x = e.x1, y = e.y1, err = steps / 2;
  for (int32_t i = 0; i < steps; ++i) {
    paint.Point(x, y);
    err += minor;
    if (major) x += sx; else y += sy;
    if (err >= steps) {
      if (major) y += sy; else x += sx;
      err -= steps;
    }
  }
}

void MemImg_DrawLineList(MEMIMG* destination, const LINE_RECORD* records, int count) {
  if (!records) return;
  for (int i = 0; i < count; ++i)
    MemImg_DrawLine(destination, records[i].x1, records[i].y1, records[i].x2, records[i].y2, records[i].colour);
}

}  // namespace ViRer
