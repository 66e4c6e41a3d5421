// The software side of the shape draws: boxes, lines, outlines through the
// line list, circles and ovals by the memory-image shapes, thick ones as one
// line per span segment, and filled triangles and quadrangles through the
// memory-image triangle, all in the draw state's blend mode.
#include "Source/Library/Main/RuDizIvaRideDevirure3.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_Soft.h"
#include "Source/Library/Main/VrGraphics_Spans.h"

#include <cstdlib>

namespace ViRer {

namespace {

// The draw image, or null when there is none to draw into.
MEMIMG* Target() {
  MEMIMG* target = g_SoftwareScreen.DrawImage;
  return target && MemImg_IsValid(target) ? target : nullptr;
}

// A front-end colour (0xRRGGBB) in the target's pixel format.
uint32_t FlatColour(const MEMIMG* target, unsigned colour) {
  return MemImg_ColorValue(target, int((colour >> 16) & 0xFF), int((colour >> 8) & 0xFF), int(colour & 0xFF), 255);
}

// A closed outline through the corners, each edge from the end of the one
// before, so that every corner is drawn once.
template <int N>
void DrawClosedOutline(MEMIMG* target, const POINT (&corners)[N], uint32_t colour) {
  LINE_RECORD lines[N];
  for (int i = 0; i < N; ++i) {
    const POINT& from = corners[i];
    const POINT& to = corners[(i + 1) % N];
    lines[i] = {from.x, from.y, to.x, to.y, colour, g_DrawState.BlendParam};
  }
  MemImg_DrawLineList(target, lines, N);
}

// The span records the compute step fills, drawn as one line per segment
// (its right end included); the compute step's result is passed on.
template <class Compute>
int DrawSpans(unsigned color, Compute&& compute) {
  MEMIMG* target = Target();
  if (!target) return 0;
  THICK_SPAN_RECORD* records = ReserveSpanRecords();
  if (!records) return 0;
  const int result = compute(records);
  if (result != 0) return result;
  const RECT& area = g_DrawState.DrawArea;
  const uint32_t colour = FlatColour(target, color);
  VisitSpanSegments(records, area.top, area.bottom - area.top,
                    [&](int y, int left, int right) { MemImg_DrawLine(target, left, y, right + 1, y, colour); });
  return 0;
}

}  // namespace

// Right and bottom exclusive.
int Graphics_Soft_RenderFillBox(int x1, int y1, int x2, int y2, unsigned color) {
  MEMIMG* target = Target();
  if (!target) return 0;
  const int32_t rect[4] = {x1, y1, x2, y2};
  MemImg_DrawFillBox(target, rect, FlatColour(target, color));
  return 0;
}

// The box's outer pixels: right and bottom are x2 - 1 and y2 - 1.
int Graphics_Soft_RenderBoxOutline(int x1, int y1, int x2, int y2, unsigned color) {
  MEMIMG* target = Target();
  if (!target) return 0;
  const int right = x2 - 1, bottom = y2 - 1;
  const POINT corners[4] = {{x1, y1}, {right, y1}, {right, bottom}, {x1, bottom}};
  DrawClosedOutline(target, corners, FlatColour(target, color));
  return 0;
}

int Graphics_Soft_RenderLine(int x1, int y1, int x2, int y2, unsigned color) {
  MEMIMG* target = Target();
  if (!target) return 0;
  MemImg_DrawLine(target, x1, y1, x2, y2, FlatColour(target, color));
  return 0;
}

int Graphics_Soft_RenderCircle(int x, int y, int radius, unsigned color, int fill, int flag1, int flag2) {
  MEMIMG* target = Target();
  if (!target) return 0;
  MemImg_DrawCircle(target, x, y, radius, FlatColour(target, color), fill, flag1, flag2);
  return 0;
}

int Graphics_Soft_RenderCircleThick(int x, int y, int radius, unsigned color, int thickness) {
  return DrawSpans(color, [&](THICK_SPAN_RECORD* records) {
    return ComputeCircleThicknessSpans(x, y, radius, thickness, records);
  });
}

int Graphics_Soft_RenderOval(int x, int y, int radiusX, int radiusY, unsigned color, int fill, int flag1, int flag2) {
  MEMIMG* target = Target();
  if (!target) return 0;
  MemImg_DrawOval(target, x, y, radiusX, radiusY, FlatColour(target, color), fill, flag1, flag2);
  return 0;
}

int Graphics_Soft_RenderOvalThick(int x, int y, int radiusX, int radiusY, unsigned color, int thickness) {
  return DrawSpans(color, [&](THICK_SPAN_RECORD* records) {
    return ComputeOvalThicknessSpans(x, y, std::abs(radiusX), std::abs(radiusY), thickness, records);
  });
}

// Filled: one flat triangle; outlined: its three edges.
int Graphics_Soft_RenderTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned color, int fill) {
  MEMIMG* target = Target();
  if (!target) return 0;
  if (!fill) {
    const POINT corners[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
    DrawClosedOutline(target, corners, FlatColour(target, color));
    return 0;
  }
  const MEMIMG_VERTEX v[3] = {{x1, y1, 0, 0}, {x2, y2, 0, 0}, {x3, y3, 0, 0}};
  MemImg_DrawPolygon(target, nullptr, v, 0, g_SoftwareScreen.BlendGraphImage, FlatColour(target, color));
  return 0;
}

// Corners 1 to 4 around the outline.  Filled: the triangles of corners
// 1, 2, 4 and 3, 2, 4; outlined: the four edges.
int Graphics_Soft_RenderQuadrangle(const float corners[4][2], unsigned color, int fill) {
  MEMIMG* target = Target();
  if (!target) return 0;
  MEMIMG_VERTEX v[4];
  for (int i = 0; i < 4; ++i) v[i] = {PixelOfCoordinate(corners[i][0]), PixelOfCoordinate(corners[i][1]), 0, 0};
  const uint32_t colour = FlatColour(target, color);
  if (!fill) {
    const POINT outline[4] = {{v[0].x, v[0].y}, {v[1].x, v[1].y}, {v[2].x, v[2].y}, {v[3].x, v[3].y}};
    DrawClosedOutline(target, outline, colour);
    return 0;
  }
  const MEMIMG_VERTEX first[3] = {v[0], v[1], v[3]}, second[3] = {v[2], v[1], v[3]};
  MemImg_DrawPolygon(target, nullptr, first, 0, g_SoftwareScreen.BlendGraphImage, colour);
  MemImg_DrawPolygon(target, nullptr, second, 0, g_SoftwareScreen.BlendGraphImage, colour);
  return 0;
}

}  // namespace ViRer
