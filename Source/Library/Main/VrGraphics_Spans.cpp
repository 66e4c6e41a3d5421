// Work buffers of the graphics module and the per-row spans of circles and
// ovals, filled or drawn with a line thickness.
#include "Source/Library/Main/VrGraphics_Spans.h"

#include <algorithm>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

namespace {

struct WORK_BUFFER {
  void* Memory;
  size_t Size;
};
WORK_BUFFER g_WorkBuffers[GRAPHICS_WORK_BUFFER_COUNT];

// The rows the records stand for: the draw area.
struct SPAN_AREA {
  int Left, Top, Right, Bottom;
};

SPAN_AREA CurrentSpanArea() {
  const RECT& a = g_DrawState.DrawArea;
  return SPAN_AREA{int(a.left), int(a.top), int(a.right), int(a.bottom)};
}

// x kept one pixel beyond the area on either side: clipping to the area
// later gives the same pixels, and the value fits the record.
short StoredX(const SPAN_AREA& area, int x) { return short(std::clamp(x, area.Left - 1, area.Right)); }

THICK_SPAN_RECORD* RowRecord(THICK_SPAN_RECORD* records, const SPAN_AREA& area, int y) {
  return y >= area.Top && y < area.Bottom ? &records[y - area.Top] : nullptr;
}

// An outline pixel widens its row.
void MarkOuter(THICK_SPAN_RECORD* records, const SPAN_AREA& area, int x, int y) {
  THICK_SPAN_RECORD* r = RowRecord(records, area, y);
  if (!r) return;
  const short sx = StoredX(area, x);
  if (!(r->Flags & SPAN_OUTER_LEFT) || sx < r->OuterLeft) r->OuterLeft = sx;
  if (!(r->Flags & SPAN_OUTER_RIGHT) || sx > r->OuterRight) r->OuterRight = sx;
  r->Flags |= SPAN_OUTER_LEFT | SPAN_OUTER_RIGHT;
}

// A pixel of the inner outline narrows the hole; the centre column belongs
// to both halves, so a row through the inner outline's top has no hole.
void MarkInner(THICK_SPAN_RECORD* records, const SPAN_AREA& area, int cx, int x, int y) {
  THICK_SPAN_RECORD* r = RowRecord(records, area, y);
  if (!r) return;
  const short sx = StoredX(area, x);
  if (x <= cx && (!(r->Flags & SPAN_INNER_LEFT) || sx > r->InnerLeft)) {
    r->InnerLeft = sx;
    r->Flags |= SPAN_INNER_LEFT;
  }
  if (x >= cx && (!(r->Flags & SPAN_INNER_RIGHT) || sx < r->InnerRight)) {
    r->InnerRight = sx;
    r->Flags |= SPAN_INNER_RIGHT;
  }
}

template <class Mark>
void TraceCircle(int cx, int cy, int radius, Mark&& mark) {
  TraceMidpointCircle(radius, [&](int x, int y) { PlotOctantMirrors(cx, cy, x, y, mark); });
}

template <class Mark>
void TraceEllipse(int cx, int cy, int radiusX, int radiusY, Mark&& mark) {
  TraceOvalQuadrant(radiusX, radiusY, [&](int x, int y) { PlotQuadrantMirrors(cx, cy, x, y, mark); });
}

// The outer and inner radius of an outline `thickness` pixels wide around
// `radius`.
void RingRadii(int radius, int thickness, int* outer, int* inner) {
  const int half = thickness / 2;
  *outer = radius + half;
  *inner = radius - half + (thickness % 2 == 0 ? 1 : 0);
}

}  // namespace

int ReserveGraphicsWorkBuffer(int index, size_t size) {
  if (index < 0 || index >= GRAPHICS_WORK_BUFFER_COUNT) return -1;
  WORK_BUFFER& buffer = g_WorkBuffers[index];
  if (buffer.Memory && buffer.Size >= size) return 0;
  void* grown = ReallocTrackedMemory(buffer.Memory, size, __FILE__, __LINE__);
  if (!grown) return -1;
  buffer.Memory = grown;
  buffer.Size = size;
  return 0;
}

void* GetGraphicsWorkBuffer(int index) {
  return index >= 0 && index < GRAPHICS_WORK_BUFFER_COUNT ? g_WorkBuffers[index].Memory : nullptr;
}

void FreeGraphicsWorkBuffers() {
  for (WORK_BUFFER& buffer : g_WorkBuffers) {
    if (buffer.Memory) FreeTrackedMemory(buffer.Memory);
    buffer = WORK_BUFFER{};
  }
}

THICK_SPAN_RECORD* ReserveSpanRecords() {
  const SPAN_AREA area = CurrentSpanArea();
  if (area.Bottom <= area.Top) return nullptr;
  const size_t bytes = size_t(area.Bottom - area.Top) * sizeof(THICK_SPAN_RECORD);
  if (ReserveGraphicsWorkBuffer(1, bytes) != 0) return nullptr;
  void* memory = GetGraphicsWorkBuffer(1);
  MemFill(memory, 0, bytes);
  return static_cast<THICK_SPAN_RECORD*>(memory);
}

int ComputeCircleThicknessSpans(int cx, int cy, int radius, int thickness, THICK_SPAN_RECORD* records) {
  const SPAN_AREA area = CurrentSpanArea();
  int outer = 0, inner = 0;
  RingRadii(radius, thickness, &outer, &inner);
  TraceCircle(cx, cy, outer, [&](int x, int y) { MarkOuter(records, area, x, y); });
  TraceCircle(cx, cy, inner, [&](int x, int y) { MarkInner(records, area, cx, x, y); });
  return 0;
}

int ComputeOvalThicknessSpans(int cx, int cy, int radiusX, int radiusY, int thickness, THICK_SPAN_RECORD* records) {
  const SPAN_AREA area = CurrentSpanArea();
  int outerX = 0, innerX = 0, outerY = 0, innerY = 0;
  RingRadii(radiusX, thickness, &outerX, &innerX);
  RingRadii(radiusY, thickness, &outerY, &innerY);
  if (outerX <= 0 || innerX <= 0 || outerY <= 0 || innerY <= 0) return -1;
  TraceEllipse(cx, cy, outerX, outerY, [&](int x, int y) { MarkOuter(records, area, x, y); });
  TraceEllipse(cx, cy, innerX, innerY, [&](int x, int y) { MarkInner(records, area, cx, x, y); });
  return 0;
}

int ComputeCircleFillSpans(int cx, int cy, int radius, THICK_SPAN_RECORD* records) {
  const SPAN_AREA area = CurrentSpanArea();
  TraceCircle(cx, cy, radius, [&](int x, int y) { MarkOuter(records, area, x, y); });
  return 0;
}

int ComputeOvalFillSpans(int cx, int cy, int radiusX, int radiusY, THICK_SPAN_RECORD* records) {
  const SPAN_AREA area = CurrentSpanArea();
  TraceEllipse(cx, cy, radiusX, radiusY, [&](int x, int y) { MarkOuter(records, area, x, y); });
  return 0;
}

}  // namespace ViRer
