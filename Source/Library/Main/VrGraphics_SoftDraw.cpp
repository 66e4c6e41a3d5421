// The software side of the graph draws: the graph's view drawn into the
// software draw image with the software blend-graph image.
#include "Source/Library/Main/RuDizIvaRideDevirure3.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_Soft.h"

namespace ViRer {

// The graph's memory image at (x, y); 0 also when nothing can be drawn.
int Graphics_Soft_RenderImage(int x, int y, float, float, GRAPH_HANDLE_RECORD* graph, GRAPH_HANDLE_RECORD*,
                              int transparency, int) {
  MEMIMG* target = g_SoftwareScreen.DrawImage;
  if (!target || !MemImg_IsValid(target) || !graph || !MemImg_IsValid(&graph->SoftImage)) return 0;
  MemImg_Draw(target, &graph->SoftImage, x, y, transparency, g_SoftwareScreen.BlendGraphImage);
  return 0;
}

// Stretched into (x1, y1)-(x2, y2); an axis given reversed mirrors it.
// The bright colour multiplied into the memory-image draws.
int Graphics_Soft_UpdateDrawColor() {
  const BYTE* bright = g_DrawState.Bright;  // blue, green, red
  MemImg_SetDrawBright(uint32_t(bright[2]) << 16 | uint32_t(bright[1]) << 8 | bright[0]);
  return 0;
}

int Graphics_Soft_RenderImageScaled(int x1, int y1, int x2, int y2, float, float, float, float,
                                    GRAPH_HANDLE_RECORD* graph, GRAPH_HANDLE_RECORD*, int transparency, int) {
  MEMIMG* target = g_SoftwareScreen.DrawImage;
  if (!target || !MemImg_IsValid(target) || !graph || !MemImg_IsValid(&graph->SoftImage)) return 0;
  const RECT rect{x1, y1, x2, y2};
  MemImg_DrawScaled(target, &graph->SoftImage, &rect, transparency, g_SoftwareScreen.BlendGraphImage);
  return 0;
}

// The graph on a free quadrangle: corners 1 to 4 receive its top-left,
// top-right, bottom-left and bottom-right corners; a corner between pixels
// is taken at the pixel it lies in.
int Graphics_Soft_RenderImageQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                  GRAPH_HANDLE_RECORD* graph, GRAPH_HANDLE_RECORD*, int transparency, int) {
  MEMIMG* target = g_SoftwareScreen.DrawImage;
  if (!target || !MemImg_IsValid(target) || !graph || !MemImg_IsValid(&graph->SoftImage)) return 0;
  const POINT points[4] = {{PixelOfCoordinate(x1), PixelOfCoordinate(y1)},
                           {PixelOfCoordinate(x2), PixelOfCoordinate(y2)},
                           {PixelOfCoordinate(x3), PixelOfCoordinate(y3)},
                           {PixelOfCoordinate(x4), PixelOfCoordinate(y4)}};
  MemImg_DrawTransform(target, &graph->SoftImage, points, transparency, g_SoftwareScreen.BlendGraphImage);
  return 0;
}

namespace {

// The graph turned by angle about its centre pixel on (x, y) and scaled
// alike along both axes; the turn flags mirror it as on the devices.
int SoftDrawGraphRotated(int x, int y, float angle, float scale, GRAPH_HANDLE_RECORD* graph, int transparency,
                         int turnX, int turnY) {
  MEMIMG* target = g_SoftwareScreen.DrawImage;
  if (!target || !MemImg_IsValid(target) || !graph || !MemImg_IsValid(&graph->SoftImage)) return 0;
  MemImg_DrawRotated(target, &graph->SoftImage, x, y, angle, scale, scale, transparency, turnX, turnY,
                     g_SoftwareScreen.BlendGraphImage);
  return 0;
}

}  // namespace

int Graphics_Soft_RenderImageRotated(int x, int y, float, float, double scale, double angle, GRAPH_HANDLE_RECORD* graph,
                                     GRAPH_HANDLE_RECORD*, int transparency, int turnX, int turnY, int) {
  return SoftDrawGraphRotated(x, y, float(angle), float(scale), graph, transparency, turnX, turnY);
}

int Graphics_Soft_RenderImageRotatedFast(int x, int y, float, float, float scale, float angle,
                                         GRAPH_HANDLE_RECORD* graph, GRAPH_HANDLE_RECORD*, int transparency, int turnX,
                                         int turnY, int) {
  return SoftDrawGraphRotated(x, y, angle, scale, graph, transparency, turnX, turnY);
}

}  // namespace ViRer
