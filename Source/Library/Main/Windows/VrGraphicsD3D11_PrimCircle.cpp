// Circles and ovals: drawn at once from work buffer 0, as one span per row
// when filled or thick (never a row twice) and as points when outlined.
#include <algorithm>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/VrGraphics_Spans.h"
#include "Source/Library/Main/VrLog.h"

namespace ViRer {

namespace {

constexpr int kPointList = 1;
constexpr int kLineList = 2;
constexpr int kChunkVertices = 2000;  // even: line pairs are never split
constexpr int kUntexturedKind = 0;

// Vertices collected in work buffer 0 and drawn 2000 at a time.
struct VERTEX_CHUNK {
  D3D11_VERTEX_NOTEX_2D* Vertices;
  int Count;
  int Topology;
  DWORD Color;

  void Flush() {
    if (Count > 0) Graphics_D3D11_DrawPrimitiveViaCommonBuffer(kUntexturedKind, Topology, Vertices, Count, 1);
    Count = 0;
  }
  void Add(float x, float y) {
    Vertices[Count++] = {x, y, g_DrawState.Depth2DZ, 1.0f, Color};
    if (Count == kChunkVertices) Flush();
  }
};

// The steps around a shape: the batch drawn out, work buffer 0 and
// untextured drawing before body(chunk, area) adds the vertices; the rest
// is drawn after it.
template <class Body>
int RunShape(int topology, DWORD color, Body&& body) {
  Graphics_Dispatch_FlushVertices(0);
  if (!GD3D11.Device) return -1;
  if (ReserveGraphicsWorkBuffer(0, size_t(kChunkVertices) * sizeof(D3D11_VERTEX_NOTEX_2D)) != 0) return -1;
  if (!Graphics_D3D11_PreparePrimitive()) return 0;
  const RECT area = g_DrawState.DrawArea;
  if (area.bottom <= area.top || area.right <= area.left) return 0;
  VERTEX_CHUNK chunk{static_cast<D3D11_VERTEX_NOTEX_2D*>(GetGraphicsWorkBuffer(0)), 0, topology,
                     Graphics_D3D11_PrimitiveColor(color)};
  const int result = body(chunk, area);
  chunk.Flush();
  return result;
}

// A shape whose rows `fill` writes into the span records: each segment, cut
// to the draw area, becomes one line from its left pixel to past its right.
template <class Fill>
int DrawSpanShape(DWORD color, Fill&& fill) {
  return RunShape(kLineList, color, [&](VERTEX_CHUNK& chunk, const RECT& area) {
    THICK_SPAN_RECORD* records = ReserveSpanRecords();
    if (!records) {
      WriteLogW(u"メモリの確保に失敗しました in G_D3D_DrawCircle");
      return -1;
    }
    if (fill(records) != 0) return -1;
    VisitSpanSegments(records, int(area.top), int(area.bottom - area.top), [&](int y, int left, int right) {
      left = std::max(left, int(area.left));
      right = std::min(right, int(area.right) - 1);
      if (left > right) return;
      chunk.Add(float(left) + 0.1f, float(y) + 0.1f);
      chunk.Add(float(right + 1) + 0.1f, float(y) + 0.1f);
    });
    return 0;
  });
}

// A shape outline: trace(plot) calls plot(x, y) once per pixel; the pixels
// inside the draw area become points.
template <class Trace>
int DrawOutlinePoints(DWORD color, Trace&& trace) {
  return RunShape(kPointList, color, [&](VERTEX_CHUNK& chunk, const RECT& area) {
    trace([&](int x, int y) {
      if (x >= area.left && x < area.right && y >= area.top && y < area.bottom)
        chunk.Add(float(x) + 0.1f, float(y) + 0.1f);
    });
    return 0;
  });
}

}  // namespace

int Graphics_D3D11_RenderCircle(int x, int y, int radius, unsigned color, int fill, int, int) {
  if (fill)
    return DrawSpanShape(color,
                         [&](THICK_SPAN_RECORD* records) { return ComputeCircleFillSpans(x, y, radius, records); });
  return DrawOutlinePoints(color, [&](auto&& plot) {
    TraceMidpointCircle(radius, [&](int px, int py) { PlotOctantMirrors(x, y, px, py, plot); });
  });
}

int Graphics_D3D11_RenderCircleThick(int x, int y, int radius, unsigned color, int thickness) {
  if (thickness < 2) return -1;
  return DrawSpanShape(
      color, [&](THICK_SPAN_RECORD* records) { return ComputeCircleThicknessSpans(x, y, radius, thickness, records); });
}

int Graphics_D3D11_RenderOval(int x, int y, int radiusX, int radiusY, unsigned color, int fill, int, int) {
  if (radiusX == 0 || radiusY == 0) return -1;
  const int rx = std::abs(radiusX), ry = std::abs(radiusY);
  if (fill)
    return DrawSpanShape(color,
                         [&](THICK_SPAN_RECORD* records) { return ComputeOvalFillSpans(x, y, rx, ry, records); });
  return DrawOutlinePoints(color, [&](auto&& plot) {
    TraceOvalQuadrant(rx, ry, [&](int px, int py) { PlotQuadrantMirrors(x, y, px, py, plot); });
  });
}

int Graphics_D3D11_RenderOvalThick(int x, int y, int radiusX, int radiusY, unsigned color, int thickness) {
  if (radiusX == 0 || radiusY == 0 || thickness < 2) return -1;
  const int rx = std::abs(radiusX), ry = std::abs(radiusY);
  return DrawSpanShape(
      color, [&](THICK_SPAN_RECORD* records) { return ComputeOvalThicknessSpans(x, y, rx, ry, thickness, records); });
}

}  // namespace ViRer
