// The graph draws: argument and state checks, then the back end's draw.
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Internal.h"

#include <cmath>

#include "Source/Library/Main/VrMask_Internal.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

// Graph draws here share one course: BeginGraphDraw resolves the handle and decides whether to go
// on, the rectangle the draw may touch is worked out, and RunDrawPath receives that rectangle with
// a lambda that makes the dispatch call. Boxes and lines have no graph to resolve and go to
// RunDrawPath directly, except for the widened line, which sends its quadrangle straight to the
// back end. BeginDrawBracket and EndDrawBracket surround a draw with masking and the emulated
// subtractive blend, and the DRAW_BRACKET carries the clamped rectangle from one to the other. The
// current settings are read from g_DrawState and g_GraphicsSystem at each call.
int GraphHasTextures(const GRAPH_HANDLE_RECORD* image) {
  return image && image->Source && image->Source->TextureCount > 0 ? 1 : 0;
}

int CheckBlendGraphSize(const GRAPH_HANDLE_RECORD* image) {
  // Sizes are compared only when the back end does not draw with textures.
  if (Graphics_Dispatch_DrawsWithTextures()) return 0;
  const GRAPH_HANDLE_RECORD* blend = GetGraphRecord(g_DrawState.BlendGraph, 0);
  if (!blend || !image) return -1;
  // The blend graph must cover the image on both axes: 64x64 against an image of 100x50 fails on
  // the width, while equal sizes pass.
  return blend->Width < image->Width || blend->Height < image->Height ? -1 : 0;
}

// Each edge is clamped by itself, so a rectangle wholly outside collapses to an empty one on the
// border: 700..800 in an area of 0..640 becomes 640..640.
RECT ClampRectToDrawArea(const RECT& rect) {
  const RECT& area = g_DrawState.DrawArea;
  if (rect.left >= area.left && rect.top >= area.top && rect.right <= area.right && rect.bottom <= area.bottom)
    return rect;
  auto clamp = [](LONG v, LONG low, LONG high) { return v < low ? low : v > high ? high : v; };
  return RECT{clamp(rect.left, area.left, area.right), clamp(rect.top, area.top, area.bottom),
              clamp(rect.right, area.left, area.right), clamp(rect.bottom, area.top, area.bottom)};
}

// On false the caller must stop and return *result: 0 when the draw area is empty, -1 when the
// graph is unusable or the blend graph is too small. On true the records are filled in.
bool BeginGraphDraw(int handle, GRAPH_DRAW_RECORDS* records, int* result) {
  *result = 0;
  // Tested before the handle is looked up, so with an empty draw area even an invalid handle gives
  // 0.
  if (g_DrawState.DrawAreaEmpty) return false;
  WaitWhileWindowInactive();
  *result = -1;
  records->Image = GetGraphRecord(handle, 0);
  if (!records->Image || !records->Image->Source) return false;
  records->Blend = nullptr;
  if (g_DrawState.BlendGraph >= 1) {
    records->Blend = GetGraphRecord(g_DrawState.BlendGraph, 0);
    if (CheckBlendGraphSize(records->Image) != 0) return false;
  }
  // A source tied to a movie is updated ahead of the draw; -1 marks a source without one.
  if (records->Image->Source->MovieHandle != -1) UpdateMovieFrame(records->Image->Source->MovieHandle, 0);
  *result = 0;
  return true;
}

bool BeginDrawBracket(const RECT& touched, int hasTextures, DRAW_BRACKET* bracket) {
  Ensure2DProjection();
  bracket->Emulated = g_DrawState.BlendMode == 3 && !g_GraphicsSystem.NativeSubtractBlend && hasTextures ? 1 : 0;
  bracket->Masked = IsMaskDrawActive();
  // False means that neither step was begun and that Rect was not written, so there is nothing to
  // end.
  if (!bracket->Emulated && !bracket->Masked) return false;
  bracket->Rect = ClampRectToDrawArea(touched);
  const RECT& r = bracket->Rect;
  // The mask opens first and closes last, which keeps the blend emulation nested inside it;
  // EndDrawBracket runs in the reverse order.
  if (bracket->Masked) BeginMaskedDraw(r);
  if (bracket->Emulated) BeginSubtractiveBlendEmulation(r.left, r.top, r.right, r.bottom);
  return true;
}

void EndDrawBracket(const DRAW_BRACKET& bracket) {
  const RECT& r = bracket.Rect;
  if (bracket.Emulated) EndSubtractiveBlendEmulation(r.left, r.top, r.right, r.bottom);
  if (IsMaskDrawActive()) EndMaskedDraw(r);
}

int DrawGraphAt(int x, int y, int handle, int trans) {
  if (!g_GraphicsSystem.Started) return -1;
  GRAPH_DRAW_RECORDS g{};
  int result = 0;
  if (!BeginGraphDraw(handle, &g, &result)) return result;
  // Right and bottom lie one past the last pixel: x = 10 with a width of 32 gives 10..42.
  const RECT touched{x, y, x + g.Image->Width, y + g.Image->Height};
  const int hasTextures = GraphHasTextures(g.Image);
  return RunDrawPath(touched, hasTextures, [&] {
    return Graphics_Dispatch_RenderImage(x, y, float(x), float(y), g.Image, g.Blend, trans, 1);
  });
}

int DrawGraphAtF(float x, float y, int handle, int trans) {
  GRAPH_DRAW_RECORDS g{};
  int result = 0;
  if (!BeginGraphDraw(handle, &g, &result)) return result;
  // Truncation goes toward zero (-0.5 becomes 0). The whole numbers give the touched rectangle,
  // while the exact floats are passed on beside them.
  const int ix = int(x), iy = int(y);
  const RECT touched{ix, iy, ix + g.Image->Width, iy + g.Image->Height};
  const int hasTextures = GraphHasTextures(g.Image);
  return RunDrawPath(touched, hasTextures,
                     [&] { return Graphics_Dispatch_RenderImage(ix, iy, x, y, g.Image, g.Blend, trans, 0); });
}

namespace {

// Callers may give the corners in either order, as a mirrored draw does; 42..10 is reported as
// 10..42.
RECT OrderedRect(int x1, int y1, int x2, int y2) {
  return RECT{x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1};
}

}  // namespace

int DrawGraphStretched(int x1, int y1, int x2, int y2, int handle, int trans) {
  GRAPH_DRAW_RECORDS g{};
  int result = 0;
  if (!BeginGraphDraw(handle, &g, &result)) return result;
  const int hasTextures = GraphHasTextures(g.Image);
  return RunDrawPath(OrderedRect(x1, y1, x2, y2), hasTextures, [&] {
    // The corners go on unsorted, because their order carries the mirroring that DrawGraphTurned
    // asks for.
    return Graphics_Dispatch_RenderImageScaled(x1, y1, x2, y2, float(x1), float(y1), float(x2), float(y2), g.Image,
                                               g.Blend, trans, 1);
  });
}

int DrawGraphStretchedF(float x1, float y1, float x2, float y2, int handle, int trans) {
  GRAPH_DRAW_RECORDS g{};
  int result = 0;
  if (!BeginGraphDraw(handle, &g, &result)) return result;
  const int ix1 = int(x1), iy1 = int(y1), ix2 = int(x2), iy2 = int(y2);
  const int hasTextures = GraphHasTextures(g.Image);
  return RunDrawPath(OrderedRect(ix1, iy1, ix2, iy2), hasTextures, [&] {
    return Graphics_Dispatch_RenderImageScaled(ix1, iy1, ix2, iy2, x1, y1, x2, y2, g.Image, g.Blend, trans, 0);
  });
}

int DrawFilledBox(int x1, int y1, int x2, int y2, unsigned color) {
  if (g_DrawState.DrawAreaEmpty) return 0;
  WaitWhileWindowInactive();
  // A shape has no graph of its own, so the kind of back end stands in for the hasTextures
  // argument.
  return RunDrawPath(RECT{x1, y1, x2, y2}, Graphics_Dispatch_DrawsWithTextures(),
                     [&] { return Graphics_Dispatch_RenderFillBox(x1, y1, x2, y2, color); });
}

int DrawBoxOutline(int x1, int y1, int x2, int y2, unsigned color) {
  if (g_DrawState.DrawAreaEmpty) return 0;
  WaitWhileWindowInactive();
  return RunDrawPath(RECT{x1, y1, x2, y2}, Graphics_Dispatch_DrawsWithTextures(),
                     [&] { return Graphics_Dispatch_RenderBoxOutline(x1, y1, x2, y2, color); });
}

int DrawRectangle(int x1, int y1, int x2, int y2, unsigned color, int fill) {
  return fill ? DrawFilledBox(x1, y1, x2, y2, color) : DrawBoxOutline(x1, y1, x2, y2, color);
}

int DrawLineSegment(int x1, int y1, int x2, int y2, unsigned color, int thickness) {
  // DrawThickLine sends a thickness of 1 or less back here as exactly 1, so the two cannot call
  // each other without end.
  if (thickness > 1) return DrawThickLine(x1, y1, x2, y2, color, thickness);
  if (g_DrawState.DrawAreaEmpty) return 0;
  WaitWhileWindowInactive();
  const RECT line = OrderedRect(x1, y1, x2, y2);
  // One spare pixel on every side, with right and bottom exclusive: a line from x = 5 to 9 reports
  // 4..11.
  const RECT touched{line.left - 1, line.top - 1, line.right + 2, line.bottom + 2};
  return RunDrawPath(touched, Graphics_Dispatch_DrawsWithTextures(),
                     [&] { return Graphics_Dispatch_RenderLine(x1, y1, x2, y2, color); });
}

int DrawThickLine(int x1, int y1, int x2, int y2, unsigned color, int thickness) {
  if (thickness <= 1) return DrawLineSegment(x1, y1, x2, y2, color, 1);
  // A line without length has no direction to widen: nothing is drawn.
  if (x1 == x2 && y1 == y2) return 0;
  const int half = thickness / 2;
  // An odd width has a middle pixel, so an upright or level line becomes an exact box: thickness 3
  // at x1 = 20 fills 19..22. Even widths go on to the quadrangle.
  if (thickness % 2 == 1 && x1 == x2) return DrawFilledBox(x1 - half, y1, x1 + thickness - half, y2, color);
  if (thickness % 2 == 1 && y1 == y2) return DrawFilledBox(x1, y1 - half, x2, y1 + thickness - half, color);
  WaitWhileWindowInactive();
  Ensure2DProjection();
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  // The offset (dy, -dx) * d is perpendicular to the line and half the thickness long. From (0, 0)
  // to (10, 0) with thickness 4, d is 0.2 and the offset (0, -2), so the quadrangle spans y = -2
  // to 2.
  const double d = thickness * 0.5 / std::sqrt(dx * dx + dy * dy);
  const float ox = float(dy * d), oy = float(-dx * d);
  // These corners run around the outline, unlike the graph quads, which go row by row.
  const float corners[4][2] = {{float(x1) + ox, float(y1) + oy},
                               {float(x2) + ox, float(y2) + oy},
                               {float(x2) - ox, float(y2) - oy},
                               {float(x1) - ox, float(y1) - oy}};
  Graphics_Dispatch_RenderQuadrangle(corners, color, 1);
  return 0;
}

}  // namespace ViRer
