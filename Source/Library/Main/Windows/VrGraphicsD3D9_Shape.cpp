// The untextured shapes of the Direct3D 9 back end: boxes, lines and
// triangles go into the 2D vertex batch; quadrangles are drawn at once from
// a local array; circles and ovals are stepped on the processor into single
// points (outlines) or one span per row (fills and thick outlines), collected
// in work buffer 0 and drawn 2000 vertices at a time.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_Spans.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Device.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"

namespace ViRer {

namespace {

// A pre-transformed vertex with one colour (vertex format 1).
struct NOTEX_VERTEX {
  float x, y, z, rhw;
  DWORD color;
};
static_assert(sizeof(NOTEX_VERTEX) == 20);

constexpr int kNoTexFormat = 1;
constexpr int kChunkVertices = 2000;  // even: span pairs are never split
constexpr int kWorkBytes = 40000;
constexpr unsigned kShapeFlags = D3D9_PREPARE_VERTEX_COLOR;

// The caller's colour code under the draw colour: each channel times the
// draw colour's, over 255; the draw colour's alpha.
DWORD ShapeColor(unsigned code) {
  int r = 0, g = 0, b = 0;
  SplitScreenColor(code, &r, &g, &b);
  const DWORD draw = GD3D9.Batch.DrawColor;
  const DWORD dr = (draw >> 16) & 0xFF, dg = (draw >> 8) & 0xFF, db = draw & 0xFF;
  return (draw & 0xFF000000u) | ((DWORD(r) * dr / 255) << 16) | ((DWORD(g) * dg / 255) << 8) | (DWORD(b) * db / 255);
}

// The common start of a shape; false without a device.  Shapes drawn at
// once send the batch and a pending model draw first.
bool BeginShape(unsigned code, bool drawnAtOnce, DWORD* color) {
  if (drawnAtOnce) {
    Graphics_D3D9_FlushVertex(0);
    MDL_FlushDrawBatch();
  }
  if (!GD3D9.Device) return false;
  Graphics_D3D9_BeginScene();
  Graphics_D3D9_SetDrawTexture(nullptr);
  if (Graphics_D3D9_NeedsPrepare(kShapeFlags)) Graphics_D3D9_PrepareDraw(kShapeFlags);
  *color = ShapeColor(code);
  return true;
}

// Writes vertex i of a batch reservation (kind 0); the colour only when
// `colored`.
void PutBatchVertex(BYTE* at, int i, float x, float y, DWORD color, bool colored) {
  auto* v = reinterpret_cast<NOTEX_VERTEX*>(at) + i;
  v->x = x;
  v->y = y;
  v->z = g_DrawState.Depth2DZ;
  if (colored) v->color = color;
}

// Six vertices of a rectangle as two triangles: (left, top), (right, top),
// (left, bottom), (right, bottom), (left, bottom), (right, top).
void PutRectangle(BYTE* at, int first, float left, float top, float right, float bottom, DWORD color,
                  bool allColored) {
  const float xs[6] = {left, right, left, right, left, right};
  const float ys[6] = {top, top, bottom, bottom, bottom, top};
  for (int i = 0; i < 6; ++i) PutBatchVertex(at, first + i, xs[i], ys[i], color, allColored || i == 0 || i == 3);
}

// Draws a vertex list of format 1 at once and counts the call.
void SendAtOnce(D3DPRIMITIVETYPE type, const NOTEX_VERTEX* vertices, int count) {
  Graphics_D3D9_SetVertexFormat(kNoTexFormat);
  const int primitives = Graphics_D3D9_PrimitiveCount(type, count);
  if (primitives > 0) D3D9Dev_DrawPrimitiveUP(type, UINT(primitives), vertices, sizeof(NOTEX_VERTEX));
  ++g_GraphicsScreen.DrawCallCount;
}

// Points or span pairs collected in work buffer 0 and drawn 2000 at a time.
struct VERTEX_CHUNK {
  NOTEX_VERTEX* Vertices;
  int Count;
  D3DPRIMITIVETYPE Type;
  DWORD Color;

  void Flush() {
    if (Count > 0) SendAtOnce(Type, Vertices, Count);
    Count = 0;
  }
  void Add(float x, float y) {
    Vertices[Count++] = {x, y, g_DrawState.Depth2DZ, 1.0f, Color};
    if (Count == kChunkVertices) Flush();
  }
  // A point, when it lies inside the draw area.
  void Plot(int x, int y) {
    const RECT& area = g_DrawState.DrawArea;
    if (x >= area.left && x < area.right && y >= area.top && y < area.bottom) Add(float(x), float(y));
  }
  // A row's span cut to the draw area, from left + startOffset to
  // right + 1 + endOffset.
  void Span(int y, int left, int right, float startOffset, float endOffset) {
    const RECT& area = g_DrawState.DrawArea;
    if (y < area.top || y >= area.bottom || right < area.left || left >= area.right) return;
    left = std::max(left, int(area.left));
    right = std::min(right, int(area.right) - 1);
    Add(float(left) + startOffset, float(y));
    Add(float(right + 1) + endOffset, float(y));
  }
};

// The steps around a circle or oval: the common start, work buffer 0, then
// body(chunk) adds the vertices and the rest is drawn after it.
template <class Body>
int RunChunkShape(unsigned code, D3DPRIMITIVETYPE type, Body&& body) {
  DWORD color = 0;
  if (!BeginShape(code, true, &color)) return -1;
  if (ReserveGraphicsWorkBuffer(0, kWorkBytes) != 0) return -1;
  VERTEX_CHUNK chunk{static_cast<NOTEX_VERTEX*>(GetGraphicsWorkBuffer(0)), 0, type, color};
  const int result = body(chunk);
  chunk.Flush();
  return result;
}

// The row flags of a filled shape: one byte per row down to the draw
// area's bottom, so that every row is drawn once.  A row outside
// [0, bottom) has no flag and is never drawn.
struct ROW_FLAGS {
  BYTE* Flags;
  int Rows;
  VERTEX_CHUNK* Chunk;

  void Span(int y, int left, int right) {
    if (y < 0 || y >= Rows || Flags[y]) return;
    Flags[y] = 1;
    Chunk->Span(y, left, right, GD3D9.DrawOffsetX, GD3D9.DrawOffsetY);
  }
};

// A filled shape: fill(rows) writes its spans; the row flags are reserved
// and cleared first (a failure is logged and draws nothing).
template <class Fill>
int RunFilledShape(unsigned code, Fill&& fill) {
  return RunChunkShape(code, D3DPT_LINELIST, [&](VERTEX_CHUNK& chunk) {
    const int rows = std::max(0, int(g_DrawState.DrawArea.bottom));
    if (ReserveGraphicsWorkBuffer(1, size_t(std::max(rows, 1))) != 0) {
      WriteLogW(u"メモリの確保に失敗しました in G_D3D_DrawCircle");
      return -1;
    }
    ROW_FLAGS flags{static_cast<BYTE*>(GetGraphicsWorkBuffer(1)), rows, &chunk};
    std::memset(flags.Flags, 0, size_t(rows));
    fill(flags);
    return 0;
  });
}

// A thick outline: spans(records) fills one span record per row of the draw
// area; each row's one or two spans are drawn without offsets.
template <class Spans>
int RunThickShape(unsigned code, Spans&& spans) {
  return RunChunkShape(code, D3DPT_LINELIST, [&](VERTEX_CHUNK& chunk) {
    THICK_SPAN_RECORD* records = ReserveSpanRecords();
    if (!records) return -1;
    if (spans(records) != 0) return -1;
    const RECT& area = g_DrawState.DrawArea;
    VisitSpanSegments(records, int(area.top), int(area.bottom - area.top),
                      [&](int y, int left, int right) { chunk.Span(y, left, right, 0.0f, 0.0f); });
    return 0;
  });
}

// Bresenham's circle.  visit(x, y, lowers, first) is called at the first
// step (x 0, first true) and at every step of the loop after x has grown;
// `lowers` tells whether y is about to fall by 1.
template <class Visit>
void StepCircle(int radius, Visit&& visit) {
  long long x = 0, y = radius, d = 3 - 2LL * radius;
  auto lower = [&] {
    --y;
    d -= 4 * y;
  };
  const bool firstLowers = d >= 0;
  visit(0, int(y), firstLowers, true);
  if (firstLowers) lower();
  d += 6;
  if (y <= 0) return;
  do {
    ++x;
    const bool lowers = d >= 0;
    visit(int(x), int(y), lowers, false);
    if (lowers) lower();
    d += 4 * x + 6;
  } while (x + 1 <= y);
}

// The stepping of an oval along its longer radius L, with the offset u on
// the short axis and v on the long one.
struct OVAL_STEPPER {
  long long S, L, Q;
  long long a = 0, u = 0, v, d1, d2;
  bool Moved = false;

  OVAL_STEPPER(long long shortRadius, long long longRadius)
      : S(shortRadius), L(longRadius), Q(longRadius * longRadius / shortRadius), v(longRadius),
        d1(3 - 2 * longRadius), d2(3 - 4 * longRadius) {}

  void GrowShortAxis() {
    a += S;
    if (a >= Q) {
      ++u;
      a -= Q;
      Moved = true;
    }
  }
  void Step() {
    Moved = false;
    if (d1 < 0) {
      GrowShortAxis();
      d1 += 4 * u + 2;
      d2 += 4 * u;
      return;
    }
    --v;
    Moved = true;
    if (d2 < 0) {
      GrowShortAxis();
      d1 += 4 * (u - v) + 2;
      d2 += 4 * (u - v) + 2;
    } else {
      d1 -= 4 * v;
      d2 += 2 - 4 * v;
    }
  }
};

// Places the oval's (short, long) offsets on the screen: on the tall oval
// the long axis is vertical.
struct OVAL_AXES {
  int Cx, Cy;
  bool Tall;
  int X(long long shortOffset, long long longOffset) const { return Cx + int(Tall ? shortOffset : longOffset); }
  int Y(long long shortOffset, long long longOffset) const { return Cy + int(Tall ? longOffset : shortOffset); }
};

}  // namespace

int Graphics_D3D9_RenderFillBox(int x1, int y1, int x2, int y2, unsigned code) {
  DWORD color = 0;
  if (!BeginShape(code, false, &color)) return -1;
  RECT box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  ClipRectToRect(&box, &g_DrawState.DrawArea);
  if (box.right <= box.left || box.bottom <= box.top) return 0;
  BYTE* at = Graphics_D3D9_ReserveVertices(6, D3DPT_TRIANGLELIST);
  if (!at) return 0;
  PutRectangle(at, 0, float(box.left), float(box.top), float(box.right), float(box.bottom), color, false);
  return 0;
}

int Graphics_D3D9_RenderBoxOutline(int x1, int y1, int x2, int y2, unsigned code) {
  DWORD color = 0;
  if (!BeginShape(code, false, &color)) return -1;
  const float l = float(std::min(x1, x2)), t = float(std::min(y1, y2));
  const float r = float(std::max(x1, x2)), b = float(std::max(y1, y2));
  BYTE* at = Graphics_D3D9_ReserveVertices(24, D3DPT_TRIANGLELIST);
  if (!at) return 0;
  PutRectangle(at, 0, l, t, r, t + 1, color, true);
  PutRectangle(at, 6, r - 1, t + 1, r, b, color, true);
  PutRectangle(at, 12, l, t + 1, l + 1, b, color, true);
  PutRectangle(at, 18, l + 1, b - 1, r - 1, b, color, true);
  return 0;
}

int Graphics_D3D9_RenderLine(int x1, int y1, int x2, int y2, unsigned code) {
  DWORD color = 0;
  if (!BeginShape(code, false, &color)) return -1;
  if (x1 == x2 && y1 == y2) return 0;
  float endX = float(x2), endY = float(y2);
  // An axis-parallel line stops a tenth short of its end pixel.
  if (x1 == x2) endY += y1 < y2 ? -0.1f : 0.1f;
  if (y1 == y2) endX += x2 > x1 ? -0.1f : 0.1f;
  BYTE* at = Graphics_D3D9_ReserveVertices(2, D3DPT_LINELIST);
  if (!at) return 0;
  PutBatchVertex(at, 0, float(x1), float(y1), color, true);
  PutBatchVertex(at, 1, endX, endY, color, true);
  return 0;
}

int Graphics_D3D9_RenderTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned code, int fill) {
  DWORD color = 0;
  if (!BeginShape(code, false, &color)) return -1;
  const float p[3][2] = {{float(x1), float(y1)}, {float(x2), float(y2)}, {float(x3), float(y3)}};
  if (!fill) {
    BYTE* at = Graphics_D3D9_ReserveVertices(6, D3DPT_LINELIST);
    if (!at) return 0;
    for (int i = 0; i < 6; ++i) {
      const float* corner = p[((i + 1) / 2) % 3];
      PutBatchVertex(at, i, corner[0], corner[1], color, true);
    }
    return 0;
  }
  const long long c = 1LL * (x2 - x1) * (y3 - y1) - 1LL * (x3 - x1) * (y2 - y1);
  const int cull = g_DrawState.CullMode;
  const bool swap = (cull == 1 && c < 1) || (cull == 2 && c > -1);
  BYTE* at = Graphics_D3D9_ReserveVertices(3, D3DPT_TRIANGLELIST);
  if (!at) return 0;
  const int order[3] = {0, swap ? 2 : 1, swap ? 1 : 2};
  for (int i = 0; i < 3; ++i) PutBatchVertex(at, i, p[order[i]][0], p[order[i]][1], color, i == 0);
  return 0;
}

int Graphics_D3D9_RenderQuadrangle(const float corners[4][2], unsigned code, int fill) {
  DWORD color = 0;
  if (!BeginShape(code, true, &color)) return -1;
  const float z = g_DrawState.Depth2DZ;
  auto vertex = [&](int i) { return NOTEX_VERTEX{corners[i][0], corners[i][1], z, 1.0f, color}; };
  if (!fill) {
    const NOTEX_VERTEX strip[5] = {vertex(0), vertex(1), vertex(2), vertex(3), vertex(0)};
    SendAtOnce(D3DPT_LINESTRIP, strip, 5);
    return 0;
  }
  const float x1 = corners[0][0], y1 = corners[0][1], x2 = corners[1][0], y2 = corners[1][1];
  const float x3 = corners[2][0], y3 = corners[2][1], x4 = corners[3][0], y4 = corners[3][1];
  const float c1 = (x2 - x1) * (y4 - y1) - (y2 - y1) * (x4 - x1);
  const float c2 = (y2 - y3) * (x4 - x3) - (x2 - x3) * (y4 - y3);
  const bool turned = (c1 <= 0 && c2 <= 0) || (c1 < 0 && c2 > 0);
  const NOTEX_VERTEX strip[4] = {vertex(0), vertex(turned ? 3 : 1), vertex(turned ? 1 : 3), vertex(2)};
  SendAtOnce(D3DPT_TRIANGLESTRIP, strip, 4);
  return 0;
}

int Graphics_D3D9_RenderCircle(int cx, int cy, int radius, unsigned code, int fill, int, int) {
  if (fill) {
    return RunFilledShape(code, [&](ROW_FLAGS& rows) {
      rows.Span(cy, cx - radius, cx + radius);
      StepCircle(radius, [&](int x, int y, bool lowers, bool first) {
        if (!first) {
          rows.Span(cy - x, cx - y, cx + y);
          rows.Span(cy + x, cx - y, cx + y);
        }
        if (lowers) {
          rows.Span(cy - y, cx - x, cx + x);
          rows.Span(cy + y, cx - x, cx + x);
        }
      });
    });
  }
  return RunChunkShape(code, D3DPT_POINTLIST, [&](VERTEX_CHUNK& chunk) {
    chunk.Plot(cx - radius, cy);
    chunk.Plot(cx + radius, cy);
    chunk.Plot(cx, cy + radius);
    chunk.Plot(cx, cy - radius);
    StepCircle(radius, [&](int x, int y, bool, bool first) {
      if (first) return;
      for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
          chunk.Plot(cx + sx * x, cy + sy * y);
          chunk.Plot(cx + sx * y, cy + sy * x);
        }
    });
    return 0;
  });
}

int Graphics_D3D9_RenderCircleThick(int cx, int cy, int radius, unsigned code, int thickness) {
  if (thickness <= 1) return -1;
  return RunThickShape(code, [&](THICK_SPAN_RECORD* records) {
    return ComputeCircleThicknessSpans(cx, cy, radius, thickness, records);
  });
}

int Graphics_D3D9_RenderOval(int cx, int cy, int radiusX, int radiusY, unsigned code, int fill, int, int) {
  if (radiusX == 0 || radiusY == 0) return -1;
  const long long rx = std::llabs(radiusX), ry = std::llabs(radiusY);
  const OVAL_AXES axes{cx, cy, rx < ry};
  OVAL_STEPPER step(std::min(rx, ry), std::max(rx, ry));
  const long long L = step.L;
  if (fill) {
    return RunFilledShape(code, [&](ROW_FLAGS& rows) {
      // Rows cy - dy and cy + dy from cx - dx to cx + dx.
      auto rowPair = [&](long long dy, long long dx) {
        rows.Span(cy - int(dy), cx - int(dx), cx + int(dx));
        rows.Span(cy + int(dy), cx - int(dx), cx + int(dx));
      };
      step.Step();
      if (axes.Tall) {
        while (step.v >= 0) {
          if (step.d1 >= 0) rowPair(step.v, step.u);
          step.Step();
        }
        return;
      }
      rows.Span(cy, cx - int(L), cx + int(L));
      while (step.v >= 0) {
        if (step.Moved) rowPair(step.u, step.v);
        step.Step();
      }
    });
  }
  return RunChunkShape(code, D3DPT_POINTLIST, [&](VERTEX_CHUNK& chunk) {
    auto plot = [&](long long shortOffset, long long longOffset) {
      chunk.Plot(axes.X(shortOffset, longOffset), axes.Y(shortOffset, longOffset));
    };
    // The ends of the long axis, the four mirrors of each moved step, and
    // the last step's two corners.
    plot(0, -L);
    plot(0, L);
    step.Step();
    while (step.v > 0) {
      if (step.Moved) {
        plot(step.u, -step.v);
        plot(step.u, step.v);
        plot(-step.u, -step.v);
        plot(-step.u, step.v);
      }
      step.Step();
    }
    plot(-step.u, step.v);
    plot(step.u, -step.v);
    return 0;
  });
}

int Graphics_D3D9_RenderOvalThick(int cx, int cy, int radiusX, int radiusY, unsigned code, int thickness) {
  if (thickness <= 1 || radiusX == 0 || radiusY == 0) return -1;
  return RunThickShape(code, [&](THICK_SPAN_RECORD* records) {
    return ComputeOvalThicknessSpans(cx, cy, std::abs(radiusX), std::abs(radiusY), thickness, records);
  });
}

}  // namespace ViRer
