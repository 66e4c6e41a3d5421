// The graph draws built on the plain, stretched, rotated and quadrangle
// draws: turned, partial, rotated about a point, with a blend graph for one
// draw, and from a base image.
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Internal.h"

#include <cmath>
#include <utility>

#include "Source/Library/Main/VrGraphics_DispatchImage.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrMask_Internal.h"
#include "Source/Library/Main/VrMath.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

// These draws turn their request into one of the simpler ones: a mirrored draw becomes a stretch
// with exchanged edges, a partial draw becomes a whole draw inside a narrowed draw area or a quad
// with its own texture coordinates, and a rotation about a point becomes a turn, a stretch, a
// centre rotation or a free quadrangle. Several change shared state or make a temporary graph for
// the length of one draw: the draw area, the blend graph settings, a sub-graph. Each of these
// follows the order of save or create, draw, then restore or release, and that order has to be
// kept when an exit is added.
int DrawGraphTurned(int x, int y, int handle, int trans, int turnX, int turnY) {
  const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0);
  if (!graph) return -1;
  const int w = graph->Width, h = graph->Height;
  if (!turnX) return turnY ? DrawGraphStretched(x, y + h, x + w, y, handle, trans) : DrawGraphAt(x, y, handle, trans);
  // Exchanged edges mirror the graph in place: x = 10 with a width of 32 is stretched from 42 to
  // 10 and still covers 10..42.
  return DrawGraphStretched(x + w, turnY ? y + h : y, x, turnY ? y : y + h, handle, trans);
}

int DrawGraphTurnedF(float x, float y, int handle, int trans, int turnX, int turnY) {
  const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0);
  if (!graph) return -1;
  const float w = float(graph->Width), h = float(graph->Height);
  if (!turnX) return turnY ? DrawGraphStretchedF(x, y + h, x + w, y, handle, trans) : DrawGraphAtF(x, y, handle, trans);
  return DrawGraphStretchedF(x + w, turnY ? y + h : y, x, turnY ? y : y + h, handle, trans);
}

namespace {

// The draw area (integer and float copy) saved while a draw narrows it.
struct SAVED_DRAW_AREA {
  // Requested is what ApplyDrawArea takes on the masked path; Area and AreaF are written back as
  // they stand on the direct path.
  RECT Requested;
  RECT Area;
  float AreaF[4];
};

SAVED_DRAW_AREA SaveDrawArea() {
  SAVED_DRAW_AREA saved{g_DrawState.RequestedDrawArea, g_DrawState.DrawArea, {}};
  for (int i = 0; i < 4; ++i) saved.AreaF[i] = g_DrawState.DrawAreaF[i];
  return saved;
}

// Puts the saved area back: through the full setter while masking is on,
// else by writing both copies back.
void RestoreDrawArea(const SAVED_DRAW_AREA& saved) {
  if (IsMaskDrawActive()) {
    const RECT& r = saved.Requested;
    ApplyDrawArea(int(r.left), int(r.top), int(r.right), int(r.bottom));
    return;
  }
  g_DrawState.RequestedDrawArea = saved.Requested;
  g_DrawState.DrawArea = saved.Area;
  for (int i = 0; i < 4; ++i) g_DrawState.DrawAreaF[i] = saved.AreaF[i];
  // DrawGraphPart also narrowed the software renderer's own draw area, so that one has to be put
  // back separately.
  if (!Graphics_Dispatch_DrawsWithTextures()) MemImg_SetDrawArea(&saved.Area);
}

}  // namespace

// The whole graph is drawn with its origin moved so that the source
// rectangle lands on (x, y), inside a draw area narrowed to that rectangle:
// no sub-graph is made per draw.
int DrawGraphPart(int x, int y, int srcX, int srcY, int width, int height, int handle, int trans, int turnX,
                  int turnY) {
  // Refused before anything is saved or narrowed, so this exit needs no restore.
  if (width <= 0 || height <= 0) return -1;
  const SAVED_DRAW_AREA saved = SaveDrawArea();
  RECT part{x, y, x + width, y + height};
  // The part is cut to the caller's draw area, so narrowing cannot uncover pixels outside it.
  ClipRectToRect(&part, &saved.Area);
  StoreDrawAreaRect(part);
  if (!Graphics_Dispatch_DrawsWithTextures()) MemImg_SetDrawArea(&part);
  int result = -1;
  if (!turnX && !turnY) {
    // With x = 100 and srcX = 16 the graph starts at 84, which puts its column 16 at 100; the
    // narrowed area hides the rest.
    result = DrawGraphAt(x - srcX, y - srcY, handle, trans);
  } else if (const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0)) {
    // Mirroring counts the source rows from the far edge. For y = 100, srcY = 16, height = 8 and a
    // graph 64 high the origin is 60, and the mirrored rows 16..24 land on 100..108. The X axis
    // below follows the same sum.
    const int mirroredY = y + srcY + height - graph->Height;
    if (turnX)
      result = DrawGraphTurned(x + srcX + width - graph->Width, turnY ? mirroredY : y - srcY, handle, trans, 1, turnY);
    else
      result = DrawGraphTurned(x - srcX, mirroredY, handle, trans, 0, 1);
  }
  // Reached on every path after the narrowing, also when the handle has no record and the result
  // is still -1.
  RestoreDrawArea(saved);
  return result;
}

int DrawGraphWithBlendGraph(int x, int y, int handle, int trans, int blendGraph, int border, int range) {
  // Read before the first SelectBlendGraph call replaces them; the second call hands the same
  // three values back.
  const int savedGraph = g_DrawState.BlendGraph, savedBorder = g_DrawState.BlendGraphBorder,
            savedRange = g_DrawState.BlendGraphRange;
  SelectBlendGraph(blendGraph, 1, border, range);
  DrawGraphAt(x, y, handle, trans);
  SelectBlendGraph(savedGraph, 1, savedBorder, savedRange);
  return 0;
}

int DrawBaseImageViaTempGraph(int x, int y, const BASEIMAGE* image) {
  if (!image) return -1;
  // The graph belongs to this function: -1 leaves nothing to release, and any other handle is
  // released below once the batches are flushed.
  const int graph = MakeGraphFromBaseImage(image, nullptr, 1, nullptr);
  if (graph == -1) return -1;
  DrawGraphAt(x, y, graph, image->format.alphaWidth != 0 ? 1 : 0);
  // The batch still refers to the graph's texture.
  FlushPendingDrawBatches();
  ReleaseGraphHandle(graph);
  return 0;
}

namespace {

// The rectangle a rotated draw may touch: the bounding box of the graph's
// corners scaled and turned about (x, y), widened by 5 pixels.
RECT RotatedDrawRect(float x, float y, const GRAPH_HANDLE_RECORD* image, double scale, double sine, double cosine) {
  const double hw = image->Width * 0.5 * scale, hh = image->Height * 0.5 * scale;
  // The absolute values pick the farthest corner for any sign of sine, cosine or scale. A 100x20
  // graph at a quarter turn has hw = 50 and hh = 10, which gives ex = 10 and ey = 50.
  const double ex = std::fabs(hw * cosine) + std::fabs(hh * sine), ey = std::fabs(hw * sine) + std::fabs(hh * cosine);
  return RECT{int(x - ex) - 5, int(y - ey) - 5, int(x + ex) + 5, int(y + ey) + 5};
}

}  // namespace

int DrawGraphRotatedF(float x, float y, double scale, double angle, int handle, int trans, int turnX, int turnY) {
  GRAPH_DRAW_RECORDS g{};
  int result = 0;
  if (!BeginGraphDraw(handle, &g, &result)) return result;
  const int hasTextures = GraphHasTextures(g.Image);
  // Sine and cosine serve only the touched rectangle here; the back end is given the angle itself.
  const RECT touched = RotatedDrawRect(x, y, g.Image, scale, std::sin(angle), std::cos(angle));
  return RunDrawPath(touched, hasTextures, [&] {
    // A graph without textures draws nothing on a texture back end, and that counts as success.
    // The software back end goes on.
    if (!hasTextures && Graphics_Dispatch_DrawsWithTextures()) return 0;
    return Graphics_Dispatch_RenderImageRotated(int(x), int(y), x, y, scale, angle, g.Image, g.Blend, trans, turnX,
                                                turnY, 0);
  });
}

int DrawGraphRotatedFastF(float x, float y, float scale, float angle, int handle, int trans, int turnX, int turnY) {
  GRAPH_DRAW_RECORDS g{};
  int result = 0;
  if (!BeginGraphDraw(handle, &g, &result)) return result;
  const int hasTextures = GraphHasTextures(g.Image);
  float sine, cosine;
  // The looked-up values shape the touched rectangle; the angle is still handed on unchanged.
  LookupSinCos(angle, &sine, &cosine);
  const RECT touched = RotatedDrawRect(x, y, g.Image, scale, sine, cosine);
  return RunDrawPath(touched, hasTextures, [&] {
    if (!hasTextures && Graphics_Dispatch_DrawsWithTextures()) return 0;
    return Graphics_Dispatch_RenderImageRotatedFast(int(x), int(y), x, y, scale, angle, g.Image, g.Blend, trans, turnX,
                                                    turnY, 0);
  });
}

int DrawGraphPartRotated(int x1, int y1, int x2, int y2, int offsetX, int offsetY, double scale, double angle,
                         int handle, int trans) {
  // DrawGraphTiledRotatedCore takes records instead of a handle, so the wait and the lookups of
  // the graph and the blend graph are made here, not through BeginGraphDraw.
  WaitWhileWindowInactive();
  GRAPH_HANDLE_RECORD* image = GetGraphRecord(handle, 0);
  if (!image || !image->Source) return -1;
  // A rectangle without width or height succeeds without drawing, but only after the handle has
  // been checked.
  if (x1 == x2 || y1 == y2) return 0;
  GRAPH_HANDLE_RECORD* blend = g_DrawState.BlendGraph >= 1 ? GetGraphRecord(g_DrawState.BlendGraph, 0) : nullptr;
  return RunDrawPath(RECT{x1, y1, x2, y2}, GraphHasTextures(image), [&] {
    return DrawGraphTiledRotatedCore(x1, y1, x2, y2, offsetX, offsetY, scale, angle, image, blend, trans);
  });
}

// The caller's corners run clockwise (top-left, top-right, bottom-right,
// bottom-left); the core takes the graph's corners row by row.
int DrawGraphToQuadF(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int handle,
                     int trans) {
  // The third and fourth points change places: in the core's order, bit 0 of the index means right
  // and bit 1 means bottom.
  const float corners[4][2] = {{x1, y1}, {x2, y2}, {x4, y4}, {x3, y3}};
  return DrawGraphQuadCore(corners, handle, trans, 0);
}

namespace {

// A temporary graph of the source rectangle, deleted after the draw.
template <class Draw>
int DrawThroughSubGraph(int srcX, int srcY, int width, int height, int handle, Draw&& draw) {
  const int part = CreateSubGraphFromGraph(srcX, srcY, width, height, handle);
  // When no sub-graph could be made the draw is not called, and there is nothing to release.
  if (part == -1) return -1;
  const int result = draw(part);
  ReleaseGraphHandle(part);
  return result;
}

}  // namespace

int DrawGraphPartF(float x, float y, int srcX, int srcY, int width, int height, int handle, int trans, int turnX,
                   int turnY) {
  const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0);
  if (!graph || !graph->Source) return -1;
  // One quad can address the rectangle only if the graph lies in a single texture with a single
  // draw entry. Otherwise the rectangle could span several pieces, so a sub-graph is drawn
  // instead.
  if (graph->Source->TextureCount != 1 || graph->DrawEntryCount != 1) {
    return DrawThroughSubGraph(srcX, srcY, width, height, handle, [&](int part) {
      return turnX || turnY ? DrawGraphTurnedF(x, y, part, trans, turnX, turnY) : DrawGraphAtF(x, y, part, trans);
    });
  }
  const GRAPH_TEXTURE_DRAW_ENTRY& entry = graph->DrawEntries[0];
  const float tw = float(entry.Texture->TextureWidth), th = float(entry.Texture->TextureHeight);
  // Texture coordinates are fractions of the whole texture, and the entry's own offset is added
  // first. With SrcXF = 32, srcX = 16, width = 64 and a texture 256 wide, u runs from 48/256 =
  // 0.1875 to 112/256 = 0.4375.
  float u[2] = {(entry.SrcXF + float(srcX)) / tw, (entry.SrcXF + float(srcX + width)) / tw};
  float v[2] = {(entry.SrcYF + float(srcY)) / th, (entry.SrcYF + float(srcY + height)) / th};
  // Exchanging the coordinates mirrors the picture, while the quad's corners stay where they are.
  if (turnX) std::swap(u[0], u[1]);
  if (turnY) std::swap(v[0], v[1]);
  const float right = x + float(width), bottom = y + float(height);
  // Row by row: the top pair first, then the bottom pair, each from left to right. The u and v
  // indices have to follow the same order.
  const GRAPH_QUAD_VERTEX quad[4] = {
      {x, y, u[0], v[0]}, {right, y, u[1], v[0]}, {x, bottom, u[0], v[1]}, {right, bottom, u[1], v[1]}};
  // The list only points at the local quad array, so both must outlive the call below. Any nonzero
  // trans becomes 1.
  const GRAPH_QUAD_LIST list{1, quad, trans ? 1u : 0u};
  return DrawGraphQuadListCore(&list, handle);
}

int DrawGraphPartStretchedF(float x1, float y1, float x2, float y2, int srcX, int srcY, int width, int height,
                            int handle, int trans) {
  // Tested before a sub-graph is created for the rectangle.
  if (width <= 0 || height <= 0) return -1;
  return DrawThroughSubGraph(srcX, srcY, width, height, handle,
                             [&](int part) { return DrawGraphStretchedF(x1, y1, x2, y2, part, trans); });
}

namespace {

// Rotation about (cx, cy) of the graph, placed at (x, y): shared by the
// exact and the table-driven form.
struct POINT_ROTATION {
  float X, Y, CenterX, CenterY, ScaleX, ScaleY, Angle;
  // These start as 0 and 1, the values for no turn, and are replaced only when Angle is not 0.
  float Sine, Cosine;
  // Only the unscaled rotation reads this, to choose the draw it forwards to. In the scaled case
  // the difference between the two forms is already in Sine and Cosine.
  int Fast;
};

// Picks the simplest draw that can express the request: turn and scale together need a free
// quadrangle, a turn alone a centre rotation, a scale alone a stretch, and neither a shifted draw.
int RotateAroundPoint(const POINT_ROTATION& r, int handle, int trans, int turnX, int turnY, int integerCoords) {
  const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0);
  if (!graph) return -1;
  const float w = float(graph->Width), h = float(graph->Height);
  const bool unscaled = r.ScaleX == 1.0f && r.ScaleY == 1.0f;
  if (r.Angle != 0 && !unscaled) {
    float corners[4][2];
    for (int c = 0; c < 4; ++c) {
      // Index c names a corner of the graph, and the exclusive or moves it to the opposite edge
      // when mirrored. With turnX, c = 1 (top right) gets right = 0 and is placed at the left
      // edge.
      const int right = (c & 1) ^ (turnX ? 1 : 0), bottom = (c >> 1) ^ (turnY ? 1 : 0);
      // The centre is subtracted before scaling and turning, so the point (CenterX, CenterY) has
      // dx = dy = 0 and lands exactly on (X, Y).
      const float dx = ((right ? w : 0.0f) - r.CenterX) * r.ScaleX, dy = ((bottom ? h : 0.0f) - r.CenterY) * r.ScaleY;
      corners[c][0] = dx * r.Cosine - dy * r.Sine + r.X;
      corners[c][1] = dx * r.Sine + dy * r.Cosine + r.Y;
      // Whole-pixel callers get the half-pixel shift here, unless the device is marked as not
      // needing it; callers with float positions keep theirs.
      if (integerCoords == 1 && !g_GraphicsSystem.NoHalfPixelOffset) corners[c][0] -= 0.5f, corners[c][1] -= 0.5f;
    }
    return DrawGraphQuadCore(corners, handle, trans, 1);
  }
  if (r.Angle != 0) {
    // The rotated draws turn a graph about its own middle, so the middle is first carried around
    // the chosen point. For a 100x40 graph turned a quarter about (0, 0), dx = 50 and dy = 20, and
    // the middle goes to (X - 20, Y + 50).
    const float dx = w * 0.5f - r.CenterX, dy = h * 0.5f - r.CenterY;
    const float x = dx * r.Cosine - dy * r.Sine + r.X, y = dx * r.Sine + dy * r.Cosine + r.Y;
    return r.Fast ? DrawGraphRotatedFastF(x, y, 1.0f, r.Angle, handle, trans, turnX, turnY)
                  : DrawGraphRotatedF(x, y, 1.0, r.Angle, handle, trans, turnX, turnY);
  }
  if (!unscaled) {
    // The chosen point keeps its place while the edges move. With X = 100, CenterX = 10, ScaleX =
    // 2 and a width of 50 the edges are 80 and 180, and column 10 lands on 80 + 20 = 100.
    float left = r.X - r.ScaleX * r.CenterX, top = r.Y - r.ScaleY * r.CenterY;
    float right = left + r.ScaleX * w, bottom = top + r.ScaleY * h;
    if (turnX) std::swap(left, right);
    if (turnY) std::swap(top, bottom);
    return DrawGraphStretchedF(left, top, right, bottom, handle, trans);
  }
  // Without turn or scale only the shift by the centre is left, and the mirror flags are passed
  // on.
  return DrawGraphTurnedF(r.X - r.CenterX, r.Y - r.CenterY, handle, trans, turnX, turnY);
}

}  // namespace

int DrawGraphRotatedAroundPointCore(float x, float y, float cx, float cy, float scaleX, float scaleY, float angle,
                                    int handle, int trans, int turnX, int turnY, int integerCoords) {
  POINT_ROTATION r{x, y, cx, cy, scaleX, scaleY, angle, 0.0f, 1.0f, 0};
  // At angle 0 the initial 0 and 1 stay, so no computation is needed.
  if (angle != 0) SinCosF(angle, &r.Sine, &r.Cosine);
  return RotateAroundPoint(r, handle, trans, turnX, turnY, integerCoords);
}

int DrawGraphRotatedFastAroundPointCore(float x, float y, float cx, float cy, float scaleX, float scaleY, float angle,
                                        int handle, int trans, int turnX, int turnY) {
  // The closing 1 sets Fast, which keeps a pure rotation on the table-driven draw.
  POINT_ROTATION r{x, y, cx, cy, scaleX, scaleY, angle, 0.0f, 1.0f, 1};
  if (angle != 0) LookupSinCos(angle, &r.Sine, &r.Cosine);
  return RotateAroundPoint(r, handle, trans, turnX, turnY, 0);
}

int DrawGraphRotatedAroundPoint(int x, int y, int cx, int cy, double scaleX, double scaleY, double angle, int handle,
                                int trans, int turnX, int turnY) {
  // A plain placement stays in whole numbers and skips the float path. Everything else goes on
  // with integerCoords = 1.
  if (angle == 0 && scaleX == 1 && scaleY == 1) return DrawGraphTurned(x - cx, y - cy, handle, trans, turnX, turnY);
  return DrawGraphRotatedAroundPointCore(float(x), float(y), float(cx), float(cy), float(scaleX), float(scaleY),
                                         float(angle), handle, trans, turnX, turnY, 1);
}

int DrawGraphRotatedFastAroundPoint(float x, float y, float cx, float cy, float scaleX, float scaleY, float angle,
                                    int handle, int trans, int turnX, int turnY) {
  return DrawGraphRotatedFastAroundPointCore(x, y, cx, cy, scaleX, scaleY, angle, handle, trans, turnX, turnY);
}

}  // namespace ViRer
