// The public graph draws and the dispatch of their back-end operations.
#pragma once

#include "Source/Library/Main/VrGraphics.h"

namespace ViRer {

// ---- The draw-call path shared by every draw ------------------------------
// A draw's graph and blend graph once both are checked.
struct GRAPH_DRAW_RECORDS {
  GRAPH_HANDLE_RECORD* Image;
  GRAPH_HANDLE_RECORD* Blend;  // null without a blend graph
};
// The checks at the head of a graph draw: an empty draw area (false, result
// 0), the inactive-window wait, the graph and blend graph (false, result -1
// when either is invalid or the blend graph does not fit), and the movie
// frame of the graph.
bool BeginGraphDraw(int handle, GRAPH_DRAW_RECORDS* records, int* result);
// 1 when the graph's image lives in textures of the device.
int GraphHasTextures(const GRAPH_HANDLE_RECORD* image);
// 0 in hardware mode; in software mode 0 only when the blend graph is valid
// and at least as large as the drawn graph.
int CheckBlendGraphSize(const GRAPH_HANDLE_RECORD* image);
// Makes the 2D projection the current one before 2D drawing (hardware).
int Ensure2DProjection();
// `rect` with each of its values clamped into the draw area (unchanged when
// it already lies inside).
RECT ClampRectToDrawArea(const RECT& rect);

// Runs draw() with what every draw does around it: the 2D projection, the
// mask bracket while masking is on and the subtraction emulation when the
// device cannot subtract.  `touched` is the rectangle the draw may change,
// `hasTextures` the graph's textures flag (for primitives the
// hardware-active flag).
struct DRAW_BRACKET {
  RECT Rect;
  int Masked;
  int Emulated;
};
// Opens the bracket; false when the draw can go at once (no mask, no
// emulation).
bool BeginDrawBracket(const RECT& touched, int hasTextures, DRAW_BRACKET* bracket);
void EndDrawBracket(const DRAW_BRACKET& bracket);
template <class Draw>
int RunDrawPath(const RECT& touched, int hasTextures, Draw&& draw) {
  DRAW_BRACKET bracket;
  if (!BeginDrawBracket(touched, hasTextures, &bracket)) return draw();
  const int result = draw();
  EndDrawBracket(bracket);
  return result;
}

// ---- Graph draw cores --------------------------------------------------------
struct GRAPH_QUAD_LIST;
// Draws the quads of a graph held in one texture; -1 before the start.
int DrawGraphQuadListCore(const GRAPH_QUAD_LIST* list, int handle);
// Maps the graph onto four corners (top-left, top-right, bottom-left,
// bottom-right of the graph).
int DrawGraphQuadCore(const float corners[4][2], int handle, int trans, int integerCoords);
// The tiles of a rotated fill: Count x Count tiles of TileWidth x
// TileHeight pixels from (OriginX, OriginY) before the rotation about the
// centre; Count is 0 for a graph without size.
struct ROTATED_TILE_FIELD {
  int Count;
  int OffsetX, OffsetY;  // reduced into the graph
  double Scale;          // never below one pixel per tile side
  double CenterX, CenterY;
  double TileWidth, TileHeight;
  double OriginX, OriginY;
};
ROTATED_TILE_FIELD ComputeRotatedTileField(int x1, int y1, int x2, int y2, int offsetX, int offsetY, double scale,
                                           int graphWidth, int graphHeight);
// Fills (x1, y1)-(x2, y2) with the graph repeated, scrolled by the offsets,
// scaled and turned by the angle; the draw area is narrowed to the
// rectangle meanwhile.
int DrawGraphTiledRotatedCore(int x1, int y1, int x2, int y2, int offsetX, int offsetY, double scale, double angle,
                              GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans);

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
int DrawGraphRotatedAroundPointCore(float x, float y, float cx, float cy, float scaleX, float scaleY, float angle,
                                    int handle, int trans, int turnX, int turnY, int integerCoords);
int DrawGraphRotatedFastAroundPointCore(float x, float y, float cx, float cy, float scaleX, float scaleY, float angle,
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

int Graphics_Dispatch_RenderLine(int x1, int y1, int x2, int y2, unsigned color);
int Graphics_Dispatch_RenderQuadrangle(const float corners[4][2], unsigned color, int fill);
int Graphics_Dispatch_RenderFillBox(int x1, int y1, int x2, int y2, unsigned color);
int Graphics_Dispatch_RenderBoxOutline(int x1, int y1, int x2, int y2, unsigned color);
int Graphics_Dispatch_RenderImage(int x, int y, float xf, float yf, GRAPH_HANDLE_RECORD* image,
                                  GRAPH_HANDLE_RECORD* blendImage, int trans, int integerCoords);
int Graphics_Dispatch_RenderImageScaled(int x1, int y1, int x2, int y2, float x1f, float y1f, float x2f, float y2f,
                                        GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                        int integerCoords);

}  // namespace ViRer
