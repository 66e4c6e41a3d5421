// Shape draws sent to the Direct3D 11 primitives; the Direct3D 9 back end
// answers through its stand-in and without a device nothing is drawn (0).
#include "VrGraphics_DispatchShape.h"

#include "VrGraphicsD3D11_Draw.h"
#include "VrGraphicsD3D9.h"

namespace ViRer {

namespace {

// The result of a dispatcher on a device kind without a Direct3D 11 body.
int WithoutD3D11() { return g_GraphicsSystem.DeviceKind == GRAPHICS_DEVICE_D3D9 ? Graphics_D3D9_NoDevice() : 0; }
bool OnD3D11() { return g_GraphicsSystem.DeviceKind == GRAPHICS_DEVICE_D3D11; }

}  // namespace

int Graphics_Dispatch_RenderTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned color, int fill) {
  return OnD3D11() ? Graphics_D3D11_RenderTriangle(x1, y1, x2, y2, x3, y3, color, fill) : WithoutD3D11();
}

int Graphics_Dispatch_RenderCircle(int x, int y, int radius, unsigned color, int fill, int flag1, int flag2) {
  return OnD3D11() ? Graphics_D3D11_RenderCircle(x, y, radius, color, fill, flag1, flag2) : WithoutD3D11();
}

int Graphics_Dispatch_RenderCircleThick(int x, int y, int radius, unsigned color, int thickness) {
  return OnD3D11() ? Graphics_D3D11_RenderCircleThick(x, y, radius, color, thickness) : WithoutD3D11();
}

int Graphics_Dispatch_RenderOval(int x, int y, int radiusX, int radiusY, unsigned color, int fill, int flag1,
                                 int flag2) {
  return OnD3D11() ? Graphics_D3D11_RenderOval(x, y, radiusX, radiusY, color, fill, flag1, flag2) : WithoutD3D11();
}

int Graphics_Dispatch_RenderOvalThick(int x, int y, int radiusX, int radiusY, unsigned color, int thickness) {
  return OnD3D11() ? Graphics_D3D11_RenderOvalThick(x, y, radiusX, radiusY, color, thickness) : WithoutD3D11();
}

int Graphics_Dispatch_RenderPrimitiveList(VERTEX2D* vertices, int count, int primitiveType,
                                          GRAPH_HANDLE_RECORD* image, int trans, int spareFlag, int spare1,
                                          int spare2, int textureIndex) {
  if (!OnD3D11()) return WithoutD3D11();
  return Graphics_D3D11_RenderPrimitiveList(vertices, count, primitiveType, image, trans, spareFlag, spare1, spare2,
                                            textureIndex);
}

}  // namespace ViRer
