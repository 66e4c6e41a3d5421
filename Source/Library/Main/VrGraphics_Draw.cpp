// The graph draws: argument and state checks, then the back end's draw.
#include "VrGraphics_Draw.h"

#include <cmath>

#include "VrGraphicsD3D11_Draw.h"

namespace ViRer {

namespace {

// The graph and blend graph of a draw; false when the draw must not run
// (its result in *result).
bool BeginGraphDraw(int handle, GRAPH_HANDLE_RECORD** image, GRAPH_HANDLE_RECORD** blend, int* result) {
  *result = 0;
  if (g_DrawState.DrawAreaEmpty) return false;
  *result = -1;
  *image = GetGraphRecord(handle, 0);
  if (!*image || !(*image)->Source) return false;
  *blend = g_DrawState.BlendGraph >= 1 ? GetGraphRecord(g_DrawState.BlendGraph, 0) : nullptr;
  *result = 0;
  return true;
}

}  // namespace

int DrawGraphAt(int x, int y, int handle, int trans) {
  if (!g_GraphicsSystem.Started) return -1;
  GRAPH_HANDLE_RECORD *image = nullptr, *blend = nullptr;
  int result = 0;
  if (!BeginGraphDraw(handle, &image, &blend, &result)) return result;
  return Graphics_Dispatch_RenderImage(x, y, float(x), float(y), image, blend, trans, 1);
}

int DrawGraphAtF(float x, float y, int handle, int trans) {
  GRAPH_HANDLE_RECORD *image = nullptr, *blend = nullptr;
  int result = 0;
  if (!BeginGraphDraw(handle, &image, &blend, &result)) return result;
  return Graphics_Dispatch_RenderImage(int(x), int(y), x, y, image, blend, trans, 0);
}

int DrawGraphStretched(int x1, int y1, int x2, int y2, int handle, int trans) {
  GRAPH_HANDLE_RECORD *image = nullptr, *blend = nullptr;
  int result = 0;
  if (!BeginGraphDraw(handle, &image, &blend, &result)) return result;
  return Graphics_Dispatch_RenderImageScaled(x1, y1, x2, y2, float(x1), float(y1), float(x2), float(y2), image, blend,
                                             trans, 1);
}

int DrawGraphStretchedF(float x1, float y1, float x2, float y2, int handle, int trans) {
  GRAPH_HANDLE_RECORD *image = nullptr, *blend = nullptr;
  int result = 0;
  if (!BeginGraphDraw(handle, &image, &blend, &result)) return result;
  return Graphics_Dispatch_RenderImageScaled(int(x1), int(y1), int(x2), int(y2), x1, y1, x2, y2, image, blend, trans,
                                             0);
}

int DrawFilledBox(int x1, int y1, int x2, int y2, unsigned color) {
  if (g_DrawState.DrawAreaEmpty) return 0;
  return Graphics_Dispatch_RenderFillBox(x1, y1, x2, y2, color);
}

int DrawBoxOutline(int x1, int y1, int x2, int y2, unsigned color) {
  if (g_DrawState.DrawAreaEmpty) return 0;
  return Graphics_Dispatch_RenderBoxOutline(x1, y1, x2, y2, color);
}

int DrawRectangle(int x1, int y1, int x2, int y2, unsigned color, int fill) {
  return fill ? DrawFilledBox(x1, y1, x2, y2, color) : DrawBoxOutline(x1, y1, x2, y2, color);
}

int DrawLineSegment(int x1, int y1, int x2, int y2, unsigned color, int thickness) {
  if (thickness > 1) return DrawThickLine(x1, y1, x2, y2, color, thickness);
  if (g_DrawState.DrawAreaEmpty) return 0;
  return Graphics_Dispatch_RenderLine(x1, y1, x2, y2, color);
}

int DrawThickLine(int x1, int y1, int x2, int y2, unsigned color, int thickness) {
  if (thickness <= 1) return DrawLineSegment(x1, y1, x2, y2, color, 1);
  // A line without length has no direction to widen: nothing is drawn.
  if (x1 == x2 && y1 == y2) return 0;
  const int half = thickness / 2;
  if (thickness % 2 == 1 && x1 == x2) return DrawFilledBox(x1 - half, y1, x1 + thickness - half, y2, color);
  if (thickness % 2 == 1 && y1 == y2) return DrawFilledBox(x1, y1 - half, x2, y1 + thickness - half, color);
  const double dx = double(x2) - x1, dy = double(y2) - y1;
  const double d = thickness * 0.5 / std::sqrt(dx * dx + dy * dy);
  const float ox = float(dy * d), oy = float(-dx * d);
  const float corners[4][2] = {{float(x1) + ox, float(y1) + oy},
                               {float(x2) + ox, float(y2) + oy},
                               {float(x2) - ox, float(y2) - oy},
                               {float(x1) - ox, float(y1) - oy}};
  Graphics_Dispatch_RenderQuadrangle(corners, color);
  return 0;
}

int Graphics_Dispatch_RenderLine(int x1, int y1, int x2, int y2, unsigned color) {
  if (g_GraphicsSystem.DeviceKind != GRAPHICS_DEVICE_D3D11) return -1;
  return Graphics_D3D11_RenderLine(x1, y1, x2, y2, color);
}

int Graphics_Dispatch_RenderQuadrangle(const float corners[4][2], unsigned color) {
  if (g_GraphicsSystem.DeviceKind != GRAPHICS_DEVICE_D3D11) return -1;
  return Graphics_D3D11_RenderQuadrangle(corners, color);
}

int Graphics_Dispatch_RenderFillBox(int x1, int y1, int x2, int y2, unsigned color) {
  if (g_GraphicsSystem.DeviceKind != GRAPHICS_DEVICE_D3D11) return -1;
  return Graphics_D3D11_RenderFillBox(x1, y1, x2, y2, color);
}

int Graphics_Dispatch_RenderBoxOutline(int x1, int y1, int x2, int y2, unsigned color) {
  if (g_GraphicsSystem.DeviceKind != GRAPHICS_DEVICE_D3D11) return -1;
  return Graphics_D3D11_RenderBoxOutline(x1, y1, x2, y2, color);
}

int Graphics_Dispatch_RenderImage(int x, int y, float xf, float yf, GRAPH_HANDLE_RECORD* image,
                                  GRAPH_HANDLE_RECORD* blendImage, int trans, int integerCoords) {
  if (g_GraphicsSystem.DeviceKind != GRAPHICS_DEVICE_D3D11) return -1;
  return Graphics_D3D11_RenderImage(x, y, xf, yf, image, blendImage, trans, integerCoords);
}

int Graphics_Dispatch_RenderImageScaled(int x1, int y1, int x2, int y2, float x1f, float y1f, float x2f, float y2f,
                                        GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                        int integerCoords) {
  if (g_GraphicsSystem.DeviceKind != GRAPHICS_DEVICE_D3D11) return -1;
  return Graphics_D3D11_RenderImageScaled(x1, y1, x2, y2, x1f, y1f, x2f, y2f, image, blendImage, trans,
                                          integerCoords);
}

}  // namespace ViRer
