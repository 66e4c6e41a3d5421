// The software side of the filled shape draws: triangles and quadrangles
// filled through the memory-image triangle in the draw state's blend mode.
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_Soft.h"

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

}  // namespace

// Filled: one flat triangle.  Outlines are drawn as lines by the line draws.
int Graphics_Soft_RenderTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned color, int fill) {
  MEMIMG* target = Target();
  if (!target || !fill) return 0;
  const MEMIMG_VERTEX v[3] = {{x1, y1, 0, 0}, {x2, y2, 0, 0}, {x3, y3, 0, 0}};
  MemImg_DrawPolygon(target, nullptr, v, 0, g_SoftwareScreen.BlendGraphImage, FlatColour(target, color));
  return 0;
}

// Filled, with corners 1 to 4 around the outline: the triangles of corners
// 1, 2, 4 and 3, 2, 4.
int Graphics_Soft_RenderQuadrangle(const float corners[4][2], unsigned color, int fill) {
  MEMIMG* target = Target();
  if (!target || !fill) return 0;
  MEMIMG_VERTEX v[4];
  for (int i = 0; i < 4; ++i) v[i] = {PixelOfCoordinate(corners[i][0]), PixelOfCoordinate(corners[i][1]), 0, 0};
  const uint32_t colour = FlatColour(target, color);
  const MEMIMG_VERTEX first[3] = {v[0], v[1], v[3]}, second[3] = {v[2], v[1], v[3]};
  MemImg_DrawPolygon(target, nullptr, first, 0, g_SoftwareScreen.BlendGraphImage, colour);
  MemImg_DrawPolygon(target, nullptr, second, 0, g_SoftwareScreen.BlendGraphImage, colour);
  return 0;
}

}  // namespace ViRer
