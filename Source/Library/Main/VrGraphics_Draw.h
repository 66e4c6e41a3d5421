// The graph draws, the shapes and the clearing of the draw target.
#pragma once

#include "platform/base/WinTypes.h"
#include "Source/Library/Main/VrBaseImage.h"

namespace ViRer {

// ---- Draws ---------------------------------------------------------------
int DrawGraphAt(int x, int y, int handle, int trans);
int DrawGraphAtF(float x, float y, int handle, int trans);
int DrawGraphStretched(int x1, int y1, int x2, int y2, int handle, int trans);
int DrawGraphStretchedF(float x1, float y1, float x2, float y2, int handle, int trans);
// Rotated about the graph's centre placed at (x, y), angle in radians;
// the fast form takes its sine and cosine from the table.
int DrawGraphRotatedF(float x, float y, double scale, double angle, int handle, int trans, int turnX, int turnY);
int DrawGraphRotatedFastF(float x, float y, float scale, float angle, int handle, int trans, int turnX, int turnY);
// The rectangle filled with the graph repeated (see DrawGraphTiledRotatedCore).
int DrawGraphPartRotated(int x1, int y1, int x2, int y2, int offsetX, int offsetY, double scale, double angle,
                         int handle, int trans);
// The graph mapped onto four corners in clockwise order from its top-left.
int DrawGraphToQuadF(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int handle,
                     int trans);
// The point (cx, cy) of the graph lands on (x, y); the graph is scaled and
// turned about it.
int DrawGraphRotatedAroundPoint(int x, int y, int cx, int cy, double scaleX, double scaleY, double angle, int handle,
                                int trans, int turnX, int turnY);
int DrawGraphRotatedFastAroundPoint(float x, float y, float cx, float cy, float scaleX, float scaleY, float angle,
                                    int handle, int trans, int turnX, int turnY);
// Mirrored draws: a turn flag exchanges the graph's edges on that axis.
int DrawGraphTurned(int x, int y, int handle, int trans, int turnX, int turnY);
int DrawGraphTurnedF(float x, float y, int handle, int trans, int turnX, int turnY);
// The source rectangle (srcX, srcY, width, height) of the graph at (x, y);
// -1 for a width or height of 0 or less.
int DrawGraphPart(int x, int y, int srcX, int srcY, int width, int height, int handle, int trans, int turnX, int turnY);
// The float forms: a rectangle of a graph held in one texture goes as one
// quad, otherwise through a temporary sub-graph.
int DrawGraphPartF(float x, float y, int srcX, int srcY, int width, int height, int handle, int trans, int turnX,
                   int turnY);
int DrawGraphPartStretchedF(float x1, float y1, float x2, float y2, int srcX, int srcY, int width, int height,
                            int handle, int trans);
// DrawGraphAt with the blend graph, border and range set for this draw only.
int DrawGraphWithBlendGraph(int x, int y, int handle, int trans, int blendGraph, int border, int range);
// Draws the image through a temporary graph (transparent when it has alpha).
int DrawBaseImageViaTempGraph(int x, int y, const BASEIMAGE* image);
int DrawFilledBox(int x1, int y1, int x2, int y2, unsigned color);
int DrawBoxOutline(int x1, int y1, int x2, int y2, unsigned color);
int DrawRectangle(int x1, int y1, int x2, int y2, unsigned color, int fill);
int DrawLineSegment(int x1, int y1, int x2, int y2, unsigned color, int thickness);
int DrawThickLine(int x1, int y1, int x2, int y2, unsigned color, int thickness);

// ---- Shapes and clearing -----------------------------------------------
// Radius 0 draws one pixel; a negative radius draws nothing.  A thickness
// of 1 draws the thin shape, 2 or more a ring of that width.
int DrawCircleFigure(int x, int y, int radius, unsigned color, int fill, int thickness);
// Either radius 0 or less draws nothing.
int DrawEllipse(int x, int y, int radiusX, int radiusY, unsigned color, int fill, int thickness);
int DrawTriangle2D(int x1, int y1, int x2, int y2, int x3, int y3, unsigned color, int fill);
// The handle of a vertex list drawn without a graph.
inline constexpr int DRAW_NO_GRAPH = -5;
// A caller's vertices under the brightness and the blend parameter; the
// caller's array is left as it was.  -1 for a negative count.
struct VERTEX2D;
int DrawPrimitiveList2D(VERTEX2D* vertices, int count, int primitiveType, int handle, int trans);
// The draw target, or the rectangle of it (none when its left or top is
// negative), set to the background colour.
int ClearDrawTarget(const RECT* rect);
int ClearWholeDrawTarget();
// The whole draw target set to transparent black, whatever the background
// colour.
int ClearDrawTargetTransparent();
// 1 when draws with blend mode 28 into a graph with alpha, composed with
// blend mode 15 (premultiplied over), give the pixels of the same draws made
// straight onto the present draw target: a device whose blend table has both
// modes, a target without alpha, white brightness, no added colour and no
// blend graph.
int CanComposeThroughAlphaTarget();

}  // namespace ViRer
