// The shape draws of the front end: circles, ovals, triangles, vertex lists
// and the clearing of the draw target.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "Source/Library/Main/RuDizIvaRideDevirure3.h"
#include "Source/Library/Main/VrGraphics_DispatchShape.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Spans.h"
#include "Source/Library/Main/VrMask_Internal.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

namespace {

// The head of a primitive draw: false (nothing drawn) while the draw area
// is empty; else the inactive-window wait.
bool BeginPrimitiveDraw() {
  if (g_DrawState.DrawAreaEmpty) return false;
  WaitWhileWindowInactive();
  return true;
}

// The draw on the device or in the software renderer.
template <class Draw>
int RunPrimitive(const RECT& touched, Draw&& draw) {
  return RunDrawPath(touched, Graphics_Dispatch_DrawsWithTextures(), draw);
}

// How far a ring of the thickness reaches beyond its radius.
int64_t OuterGrowth(int thickness) { return thickness > 1 ? thickness / 2 : 0; }

// Whether a round shape of these reaches around (x, y) comes near the draw
// area; one that does not is skipped on every back end alike.
bool RoundShapeMeetsDrawArea(int x, int y, int64_t reachX, int64_t reachY) {
  const RECT& area = g_DrawState.DrawArea;
  return x - reachX - 1 < area.right && x + reachX + 1 >= area.left && y - reachY - 1 < area.bottom &&
         y + reachY + 1 >= area.top;
}

// The touched rectangle of a round shape that meets the draw area: its
// values then fit 32 bits.
RECT RoundShapeRect(int x, int y, int64_t reachX, int64_t reachY) {
  return RECT{LONG(x - reachX - 1), LONG(y - reachY - 1), LONG(x + reachX + 1), LONG(y + reachY + 1)};
}

// (a x b) / 255 of two colour bytes.
BYTE ScaleByte(BYTE a, int b) { return BYTE(a * b / 255); }

// The vertex colours a list is drawn with under the brightness and the
// blend parameter; null when they stay as the caller gave them.
VERTEX2D* ScaledVertexColors(const VERTEX2D* vertices, int count, int* failed) {
  *failed = 0;
  const BYTE* bright = g_DrawState.Bright;
  const bool white = bright[0] == 255 && bright[1] == 255 && bright[2] == 255;
  const bool blendAlpha = g_DrawState.BlendMode != 0 && g_DrawState.BlendParam != 255;
  if (white && !blendAlpha) return nullptr;
  const size_t bytes = size_t(count) * sizeof(VERTEX2D);
  if (ReserveGraphicsWorkBuffer(2, bytes) != 0) {
    *failed = 1;
    return nullptr;
  }
  auto* copy = static_cast<VERTEX2D*>(GetGraphicsWorkBuffer(2));
  std::copy(vertices, vertices + count, copy);
  const int alphaScale = g_DrawState.BlendMode != 0 ? std::clamp(g_DrawState.BlendParam, 0, 255) : 255;
  for (int i = 0; i < count; ++i) {
    COLOR_U8& c = copy[i].dif;
    c.b = ScaleByte(c.b, bright[0]);
    c.g = ScaleByte(c.g, bright[1]);
    c.r = ScaleByte(c.r, bright[2]);
    c.a = ScaleByte(c.a, alphaScale);
  }
  return copy;
}

}  // namespace

int DrawCircleFigure(int x, int y, int radius, unsigned color, int fill, int thickness) {
  if (!BeginPrimitiveDraw()) return 0;
  if (radius < 0) return 0;
  // Larger radii, a ring's outer one included, no longer square within 32
  // bits.
  const int64_t reach = radius + OuterGrowth(thickness);
  if (reach > MEMIMG_SHAPE_RADIUS_LIMIT) return -1;
  if (!RoundShapeMeetsDrawArea(x, y, reach, reach)) return 0;
  return RunPrimitive(RoundShapeRect(x, y, reach, reach), [&] {
    if (thickness == 1) return Graphics_Dispatch_RenderCircle(x, y, radius, color, fill, 0, 0);
    return Graphics_Dispatch_RenderCircleThick(x, y, radius, color, thickness);
  });
}

int DrawEllipse(int x, int y, int radiusX, int radiusY, unsigned color, int fill, int thickness) {
  if (!BeginPrimitiveDraw()) return 0;
  if (radiusX <= 0 || radiusY <= 0) return 0;
  const int64_t reachX = radiusX + OuterGrowth(thickness), reachY = radiusY + OuterGrowth(thickness);
  if (reachX > MEMIMG_SHAPE_RADIUS_LIMIT || reachY > MEMIMG_SHAPE_RADIUS_LIMIT) return -1;
  if (!RoundShapeMeetsDrawArea(x, y, reachX, reachY)) return 0;
  return RunPrimitive(RoundShapeRect(x, y, reachX, reachY), [&] {
    if (thickness == 1) return Graphics_Dispatch_RenderOval(x, y, radiusX, radiusY, color, fill, 0, 0);
    return Graphics_Dispatch_RenderOvalThick(x, y, radiusX, radiusY, color, thickness);
  });
}

int DrawTriangle2D(int x1, int y1, int x2, int y2, int x3, int y3, unsigned color, int fill) {
  if (!BeginPrimitiveDraw()) return 0;
  // The outline reaches the corner pixels at the right and bottom too.
  const RECT touched{std::min({x1, x2, x3}), std::min({y1, y2, y3}), std::max({x1, x2, x3}) + 1,
                     std::max({y1, y2, y3}) + 1};
  // The software renderer fills triangles too.
  return RunDrawPath(touched, Graphics_Dispatch_DrawsWithTextures(),
                     [&] { return Graphics_Dispatch_RenderTriangle(x1, y1, x2, y2, x3, y3, color, fill); });
}

int DrawPrimitiveList2D(VERTEX2D* vertices, int count, int primitiveType, int handle, int trans) {
  if (count < 0) return -1;
  WaitWhileWindowInactive();
  GRAPH_HANDLE_RECORD* image = nullptr;
  if (handle != DRAW_NO_GRAPH) {
    image = GetGraphRecord(handle, 0);
    if (!image || !image->Source) return -1;
    if (image->Source->MovieHandle != -1) UpdateMovieFrame(image->Source->MovieHandle, 0);
  }
  const int hasTextures = image ? GraphHasTextures(image) : Graphics_Dispatch_DrawsWithTextures();
  if (!hasTextures || count == 0) return 0;
  int failed = 0;
  VERTEX2D* scaled = ScaledVertexColors(vertices, count, &failed);
  if (failed) return -1;
  VERTEX2D* sent = scaled ? scaled : vertices;
  return RunDrawPath(g_DrawState.DrawArea, hasTextures, [&] {
    return Graphics_Dispatch_RenderPrimitiveList(sent, count, primitiveType, image, trans, 0, 0, 0, 0);
  });
}

int ClearDrawTarget(const RECT* rect) {
  EndPendingMaskedDraw();
  if (rect && (rect->left < 0 || rect->top < 0)) rect = nullptr;
  Graphics_Dispatch_ClearDrawTarget(rect);
  return 0;
}

int ClearWholeDrawTarget() { return ClearDrawTarget(nullptr); }

int ClearDrawTargetTransparent() {
  int(&background)[4] = g_GraphicsScreen.BackgroundColor;
  int saved[4];
  std::copy(std::begin(background), std::end(background), saved);
  std::fill(std::begin(background), std::end(background), 0);
  const int result = ClearDrawTarget(nullptr);
  std::copy(std::begin(saved), std::end(saved), background);
  return result;
}

int CanComposeThroughAlphaTarget() {
  const GRAPHICS_DRAW_STATE& s = g_DrawState;
  const bool plainColour = s.DrawTargetAlpha == 0 && s.Bright[0] == 255 && s.Bright[1] == 255 && s.Bright[2] == 255 &&
                           s.AddColor[0] == 0 && s.AddColor[1] == 0 && s.AddColor[2] == 0 && s.BlendGraph <= 0;
  if (!Graphics_Dispatch_DrawsWithTextures() || !plainColour) return 0;
  return Graphics_Dispatch_CanComposeThroughAlphaTarget();
}

}  // namespace ViRer
