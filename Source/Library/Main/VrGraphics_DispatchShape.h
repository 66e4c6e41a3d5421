// The dispatch of the shape draws (triangles, circles, ovals and vertex
// lists) to the back end of the device kind, and the vertex of the lists.
#pragma once

#include "Source/Library/Main/VrGraphics_Internal.h"

namespace ViRer {

// A colour as four bytes in memory: blue, green, red, alpha.
struct COLOR_U8 {
  BYTE b, g, r, a;
};
// A textured 2D vertex of a caller's vertex list.
struct VERTEX2D {
  float x, y, z, rhw;
  COLOR_U8 dif;
  float u, v;
};
static_assert(sizeof(VERTEX2D) == 28);

int Graphics_Dispatch_RenderTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned color, int fill);
int Graphics_Dispatch_RenderCircle(int x, int y, int radius, unsigned color, int fill, int flag1, int flag2);
int Graphics_Dispatch_RenderCircleThick(int x, int y, int radius, unsigned color, int thickness);
int Graphics_Dispatch_RenderOval(int x, int y, int radiusX, int radiusY, unsigned color, int fill, int flag1,
                                 int flag2);
int Graphics_Dispatch_RenderOvalThick(int x, int y, int radiusX, int radiusY, unsigned color, int thickness);
int Graphics_Dispatch_RenderPrimitiveList(VERTEX2D* vertices, int count, int primitiveType, GRAPH_HANDLE_RECORD* image,
                                          int trans, int spareFlag, int spare1, int spare2, int textureIndex);

}  // namespace ViRer
