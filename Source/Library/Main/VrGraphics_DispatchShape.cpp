// The line, box, quadrangle and shape draws handed to the back end of the
// device kind (the software renderer draws none of them: 0).
#include "Source/Library/Main/VrGraphics_DispatchShape.h"
#include "Source/Library/Main/VrGraphics_Internal.h"

#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_DispatchKind.h"
#include "Source/Library/Main/VrGraphics_Draw.h"

namespace ViRer {

// Sends the 2D shape draws and the caller's vertex lists to the back end of the current device
// kind. Coordinates, colours and flags pass through unclipped and unconverted, and the back end's
// return value goes straight to the caller. With the software renderer nothing appears and the
// result is 0, so a 0 alone does not prove that a shape was drawn. Filled and outlined forms are
// either separate functions, as for boxes, or one function with a fill argument.
int Graphics_Dispatch_RenderLine(int x1, int y1, int x2, int y2, unsigned color) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_RenderLine(x1, y1, x2, y2, color);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_RenderLine(x1, y1, x2, y2, color);
    default: return Graphics_Soft_RenderLine(x1, y1, x2, y2, color);
  }
}

// The array parameter is really a pointer to pairs of floats, so the compiler does not enforce the
// 4. The caller must supply four x, y pairs, eight floats in all.
int Graphics_Dispatch_RenderQuadrangle(const float corners[4][2], unsigned color, int fill) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_RenderQuadrangle(corners, color, fill);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_RenderQuadrangle(corners, color, fill);
    default: return Graphics_Soft_RenderQuadrangle(corners, color, fill);
  }
}

// Boxes have a function each for filled and outlined, where the quadrangle, triangle, circle and
// oval take a fill argument. A change to box handling therefore has to be made in both.
int Graphics_Dispatch_RenderFillBox(int x1, int y1, int x2, int y2, unsigned color) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_RenderFillBox(x1, y1, x2, y2, color);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_RenderFillBox(x1, y1, x2, y2, color);
    default: return Graphics_Soft_RenderFillBox(x1, y1, x2, y2, color);
  }
}

int Graphics_Dispatch_RenderBoxOutline(int x1, int y1, int x2, int y2, unsigned color) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_RenderBoxOutline(x1, y1, x2, y2, color);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_RenderBoxOutline(x1, y1, x2, y2, color);
    default: return Graphics_Soft_RenderBoxOutline(x1, y1, x2, y2, color);
  }
}

// The corners are integers here, while the quadrangle takes floats, so fractions are already lost
// before this call.
int Graphics_Dispatch_RenderTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned color, int fill) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_RenderTriangle(x1, y1, x2, y2, x3, y3, color, fill);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_RenderTriangle(x1, y1, x2, y2, x3, y3, color, fill);
    default: return Graphics_Soft_RenderTriangle(x1, y1, x2, y2, x3, y3, color, fill);
  }
}

// flag1 and flag2 go through untouched in this order. Both are plain int, as are radius and fill,
// so swapped arguments would compile without a warning.
int Graphics_Dispatch_RenderCircle(int x, int y, int radius, unsigned color, int fill, int flag1, int flag2) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_RenderCircle(x, y, radius, color, fill, flag1, flag2);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_RenderCircle(x, y, radius, color, fill, flag1, flag2);
    default: return Graphics_Soft_RenderCircle(x, y, radius, color, fill, flag1, flag2);
  }
}

// thickness takes the place of fill and the two flags; a thick ring is a separate back-end
// operation, not a mode of the circle draw.
int Graphics_Dispatch_RenderCircleThick(int x, int y, int radius, unsigned color, int thickness) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_RenderCircleThick(x, y, radius, color, thickness);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_RenderCircleThick(x, y, radius, color, thickness);
    default: return Graphics_Soft_RenderCircleThick(x, y, radius, color, thickness);
  }
}

// The circle's parameters with the single radius split into a horizontal and a vertical one. Equal
// radii are not redirected to the circle draw.
int Graphics_Dispatch_RenderOval(int x, int y, int radiusX, int radiusY, unsigned color, int fill, int flag1,
                                 int flag2) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_RenderOval(x, y, radiusX, radiusY, color, fill, flag1, flag2);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_RenderOval(x, y, radiusX, radiusY, color, fill, flag1, flag2);
    default: return Graphics_Soft_RenderOval(x, y, radiusX, radiusY, color, fill, flag1, flag2);
  }
}

int Graphics_Dispatch_RenderOvalThick(int x, int y, int radiusX, int radiusY, unsigned color, int thickness) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_RenderOvalThick(x, y, radiusX, radiusY, color, thickness);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_RenderOvalThick(x, y, radiusX, radiusY, color, thickness);
    default: return Graphics_Soft_RenderOvalThick(x, y, radiusX, radiusY, color, thickness);
  }
}

// The vertices are read in the 28-byte layout fixed by the assertion on VERTEX2D: 16 bytes of
// position, 4 of colour and 8 of texture coordinates, so a list of 3 covers 84 bytes. count is not
// checked against primitiveType here. The pointer is not const, so the signature does not promise
// that the list stays unmodified.
int Graphics_Dispatch_RenderPrimitiveList(VERTEX2D* vertices, int count, int primitiveType, GRAPH_HANDLE_RECORD* image,
                                          int trans, int spareFlag, int spare1, int spare2, int textureIndex) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11:
      return Graphics_D3D11_RenderPrimitiveList(vertices, count, primitiveType, image, trans, spareFlag, spare1, spare2,
                                                textureIndex);
    case GRAPHICS_DEVICE_D3D9:
      return Graphics_D3D9_RenderPrimitiveList(vertices, count, primitiveType, image, trans, spareFlag, spare1, spare2,
                                               textureIndex);
    // The spare arguments are forwarded on all three paths, which keeps the back ends' signatures
    // alike.
    default:
      return Graphics_Soft_RenderPrimitiveList(vertices, count, primitiveType, image, trans, spareFlag, spare1, spare2,
                                               textureIndex);
  }
}

}  // namespace ViRer
