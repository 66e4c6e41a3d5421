// The graph draws built on the plain, stretched, rotated and quadrangle
// draws: turned, partial, rotated about a point, with a blend graph for one
// draw, and from a base image.
#include "VrGraphics_Draw.h"

#include "VrMask.h"

namespace ViRer {

int DrawGraphTurned(int x, int y, int handle, int trans, int turnX, int turnY) {
  const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0);
  if (!graph) return -1;
  const int w = graph->Width, h = graph->Height;
  if (!turnX) return turnY ? DrawGraphStretched(x, y + h, x + w, y, handle, trans) : DrawGraphAt(x, y, handle, trans);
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
  RECT Requested;
  RECT Area;
  float AreaF[4];
};

SAVED_DRAW_AREA SaveDrawArea() {
  SAVED_DRAW_AREA saved{g_DrawState.RequestedDrawArea, g_DrawState.DrawArea, {}};
  for (int i = 0; i < 4; ++i) saved.AreaF[i] = g_DrawState.DrawAreaF[i];
  return saved;
}

void WriteDrawArea(const RECT& area) {
  g_DrawState.DrawArea = area;
  g_DrawState.DrawAreaF[0] = float(area.left);
  g_DrawState.DrawAreaF[1] = float(area.top);
  g_DrawState.DrawAreaF[2] = float(area.right);
  g_DrawState.DrawAreaF[3] = float(area.bottom);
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
}

}  // namespace

// The whole graph is drawn with its origin moved so that the source
// rectangle lands on (x, y), inside a draw area narrowed to that rectangle:
// no sub-graph is made per draw.
int DrawGraphPart(int x, int y, int srcX, int srcY, int width, int height, int handle, int trans, int turnX,
                  int turnY) {
  if (width <= 0 || height <= 0) return -1;
  const SAVED_DRAW_AREA saved = SaveDrawArea();
  RECT part{x, y, x + width, y + height};
  ClipRectToRect(&part, &saved.Area);
  WriteDrawArea(part);
  int result = -1;
  if (!turnX && !turnY) {
    result = DrawGraphAt(x - srcX, y - srcY, handle, trans);
  } else if (const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0)) {
    const int mirroredY = y + srcY + height - graph->Height;
    if (turnX)
      result = DrawGraphTurned(x + srcX + width - graph->Width, turnY ? mirroredY : y - srcY, handle, trans, 1, turnY);
    else
      result = DrawGraphTurned(x - srcX, mirroredY, handle, trans, 0, 1);
  }
  RestoreDrawArea(saved);
  return result;
}

int DrawGraphWithBlendGraph(int x, int y, int handle, int trans, int blendGraph, int border, int range) {
  const int savedGraph = g_DrawState.BlendGraph, savedBorder = g_DrawState.BlendGraphBorder,
            savedRange = g_DrawState.BlendGraphRange;
  SelectBlendGraph(blendGraph, 1, border, range);
  DrawGraphAt(x, y, handle, trans);
  SelectBlendGraph(savedGraph, 1, savedBorder, savedRange);
  return 0;
}

int DrawBaseImageViaTempGraph(int x, int y, const BASEIMAGE* image) {
  if (!image) return -1;
  const int graph = MakeGraphFromBaseImage(image, nullptr, 1, nullptr);
  if (graph == -1) return -1;
  DrawGraphAt(x, y, graph, image->format.alphaWidth != 0 ? 1 : 0);
  // The batch still refers to the graph's texture.
  FlushPendingDrawBatches();
  FreeHandle(graph);
  return 0;
}

}  // namespace ViRer
