// The public graph draws and the dispatch of their back-end operations.
#pragma once

#include "VrGraphics.h"

namespace ViRer {

int DrawGraphAt(int x, int y, int handle, int trans);
int DrawGraphAtF(float x, float y, int handle, int trans);
int DrawGraphStretched(int x1, int y1, int x2, int y2, int handle, int trans);
int DrawGraphStretchedF(float x1, float y1, float x2, float y2, int handle, int trans);
int DrawFilledBox(int x1, int y1, int x2, int y2, unsigned color);
int DrawBoxOutline(int x1, int y1, int x2, int y2, unsigned color);
int DrawRectangle(int x1, int y1, int x2, int y2, unsigned color, int fill);
int DrawLineSegment(int x1, int y1, int x2, int y2, unsigned color, int thickness);
int DrawThickLine(int x1, int y1, int x2, int y2, unsigned color, int thickness);

int Graphics_Dispatch_RenderLine(int x1, int y1, int x2, int y2, unsigned color);
int Graphics_Dispatch_RenderQuadrangle(const float corners[4][2], unsigned color);
int Graphics_Dispatch_RenderFillBox(int x1, int y1, int x2, int y2, unsigned color);
int Graphics_Dispatch_RenderBoxOutline(int x1, int y1, int x2, int y2, unsigned color);
int Graphics_Dispatch_RenderImage(int x, int y, float xf, float yf, GRAPH_HANDLE_RECORD* image,
                                  GRAPH_HANDLE_RECORD* blendImage, int trans, int integerCoords);
int Graphics_Dispatch_RenderImageScaled(int x1, int y1, int x2, int y2, float x1f, float y1f, float x2f, float y2f,
                                        GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                        int integerCoords);

}  // namespace ViRer
