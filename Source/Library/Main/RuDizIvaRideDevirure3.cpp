// The transform blit: the quadrangle's box tested against the draw area,
// then the source's two triangles split along its top-right to bottom-left
// diagonal.
#include "Source/Library/Main/RuDizIvaRideDevirure3.h"

#include <algorithm>

namespace ViRer {

int MemImg_DrawTransform(MEMIMG* destination, const MEMIMG* source, const POINT points[4], int transparency,
                         const MEMIMG* blendGraph) {
  // The box is held in 64 bits so that widening it by 2 and 4 below cannot overflow for points
  // near the int32 limits.
  int64_t left = points[0].x, top = points[0].y, right = points[0].x, bottom = points[0].y;
  for (int i = 1; i < 4; ++i) {
    left = std::min<int64_t>(left, points[i].x), right = std::max<int64_t>(right, points[i].x);
    top = std::min<int64_t>(top, points[i].y), bottom = std::max<int64_t>(bottom, points[i].y);
  }
  const RECT& area = g_MemImgDrawState.drawArea;
  left = std::clamp<int64_t>(left - 2, area.left, area.right);
  right = std::clamp<int64_t>(right + 4, area.left, area.right);
  top = std::clamp<int64_t>(top - 2, area.top, area.bottom);
  bottom = std::clamp<int64_t>(bottom + 4, area.top, area.bottom);
  // A quadrangle off to one side collapses here: with a draw area from 0 to 640 and points at x
  // 700 to 800, both edges clamp to 640.
  if (left >= right || top >= bottom) return 0;
  const int32_t w = source->width, h = source->height;
  const MEMIMG_VERTEX v[4] = {{points[0].x, points[0].y, 0, 0},
                              {points[1].x, points[1].y, w, 0},
                              {points[2].x, points[2].y, 0, h},
                              {points[3].x, points[3].y, w, h}};
  MemImg_DrawPolygon(destination, source, &v[0], transparency, blendGraph, 0);
  // Starting one vertex later takes corners 1, 2 and 3, which share the edge from 1 to 2 with the
  // first triangle, so v must keep this order.
  MemImg_DrawPolygon(destination, source, &v[1], transparency, blendGraph, 0);
  return 0;
}

}  // namespace ViRer
