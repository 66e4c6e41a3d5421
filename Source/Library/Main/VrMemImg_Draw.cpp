// The plain and the scaled blit of memory images.  Both share one head (the
// checks, the blend set-up and the choice of the kernel variant, made once a
// call, VrMemImg_Internal.h) and differ in the loop that pairs source and destination pixels.
#include <algorithm>
#include <array>
#include <utility>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrMemImg.h"
#include "Source/Library/Main/VrMemImg_Blend.h"
#include "Source/Library/Main/VrMemImg_BlendRows.h"
#include "Source/Library/Main/VrMemImg_Internal.h"

namespace ViRer {

namespace memimg {
namespace {
bool g_portableLoops = false;
}  // namespace
void SetPortableLoops(bool portable) { g_portableLoops = portable; }
bool PortableLoops() { return g_portableLoops; }
}  // namespace memimg

namespace {

using memimg::BlendSetup;
using memimg::BytesPerPixel;
using memimg::ChooseKernel;
using memimg::GraphCovers;
using memimg::KernelChoice;
using memimg::MakeSetup;
using memimg::PreparedPixel;
using memimg::RunChoice;

// ------------------------------------------------------------ loops

struct PlainJob {
  BlendSetup setup;
  const BYTE* source;
  int64_t sourcePitch;
  const BYTE* graph;
  int64_t graphPitch;
  BYTE* destination;
  int64_t destinationPitch;
  int width, height;
};

template <class K>
struct PlainLoop {
  using Job = PlainJob;
  static void Run(const PlainJob& job) {
    constexpr int kDst = K::Format::kBytes;
    for (int y = 0; y < job.height; ++y) {
      const BYTE* s = job.source + y * job.sourcePitch;
      const BYTE* g = K::kGraph ? job.graph + y * job.graphPitch : nullptr;
      BYTE* d = job.destination + y * job.destinationPitch;
      int x = 0;
      if constexpr (memimg::RowBlend<K>::kAvailable)
        if (!memimg::PortableLoops()) x = memimg::RowBlend<K>::Run(job.setup, s, g, d, job.width);
      for (; x < job.width; ++x) {
        PreparedPixel pixel;
        K::Prepare(job.setup, s + x * K::kSourceBytes, K::kGraph ? g + x : nullptr, pixel);
        if (!pixel.skip) K::Apply(job.setup, pixel, d + x * kDst);
      }
    }
  }
};

// One axis of the scaled blit: a 16.16 accumulator that counts down the
// destination length of the current source pixel.
struct ScaledAxis {
  int64_t step;        // destination length of one source pixel, 16.16
  int64_t startCount;  // the accumulator at the first drawn pixel
  int64_t moves;       // source pixels left after the first one read
};

struct ScaledJob {
  BlendSetup setup;
  const BYTE* sourceRow;  // first source pixel read
  int64_t sourceRowStride, sourcePixelStride;
  const BYTE* graphRow;
  int64_t graphRowStride, graphPixelStride;
  BYTE* destinationRow;
  int64_t destinationPitch;
  int columns, rows;
  ScaledAxis x, y;
};

template <class K>
struct ScaledLoop {
  using Job = ScaledJob;
  static void Run(const ScaledJob& job) {
    constexpr int kDst = K::Format::kBytes;
    const BYTE* sourceRow = job.sourceRow;
    const BYTE* graphRow = job.graphRow;
    BYTE* destinationRow = job.destinationRow;
    int64_t rowCount = job.y.startCount;
    int64_t rowMoves = job.y.moves;
    for (int row = 0; row < job.rows; ++row) {
      bool rowDone = false;
      if constexpr (memimg::RowBlend<K>::kAvailable) {
        if (!memimg::PortableLoops()) {
          typename memimg::RowBlend<K>::StagedRow staged(job.setup, destinationRow);
          WalkRow(
              job, sourceRow, graphRow, [&](const BYTE* s, const BYTE* g) { staged.Source(s, g); },
              [&](int) { staged.Column(); });
          staged.Flush();
          rowDone = true;
        }
      }
      if (!rowDone) {
        PreparedPixel pixel;
        WalkRow(
            job, sourceRow, graphRow, [&](const BYTE* s, const BYTE* g) { K::Prepare(job.setup, s, g, pixel); },
            [&](int column) {
              if (!pixel.skip) K::Apply(job.setup, pixel, destinationRow + column * kDst);
            });
      }
      if (row + 1 == job.rows) break;
      destinationRow += job.destinationPitch;
      rowCount -= 65536;
      MovePast(rowCount, job.y.step, rowMoves, sourceRow, job.sourceRowStride, graphRow, job.graphRowStride);
    }
  }

  // While the accumulator is 0 or less: adds a step and moves the source
  // and blend-graph pointers one pixel (or row) on, as far as there are any.
  static void MovePast(int64_t& count, int64_t step, int64_t& moves, const BYTE*& s, int64_t stride, const BYTE*& g,
                       int64_t graphStride) {
    while (count <= 0) {
      count += step;
      if (moves > 0) {
        --moves;
        s += stride;
        if (K::kGraph) g += graphStride;
      }
    }
  }

  // One destination row, left to right: `arrive` at each source pixel the
  // row shows, `column` for each destination pixel.  The row's last pixel
  // ends it before the accumulator moves.
  template <class Arrive, class Column>
  static void WalkRow(const ScaledJob& job, const BYTE* s, const BYTE* g, Arrive&& arrive, Column&& column) {
    int64_t count = job.x.startCount;
    int64_t moves = job.x.moves;
    arrive(s, g);
    for (int x = 0;;) {
      column(x);
      if (++x == job.columns) break;
      count -= 65536;
      if (count > 0) continue;
      MovePast(count, job.x.step, moves, s, job.sourcePixelStride, g, job.graphPixelStride);
      arrive(s, g);
    }
  }
};

// Sets up one axis: the clipped part `clipped` pixels in, of a destination
// length `length` showing `sourceLength` source pixels.  False for a step of
// 0 (a shrink beyond what 16.16 can express).
bool SetupAxis(int64_t length, int64_t sourceLength, int64_t clipped, int64_t visible, ScaledAxis& axis,
               int64_t& first) {
  axis.step = (length * 65536) / sourceLength;
  if (axis.step <= 0) return false;
  first = (clipped * 65536) / axis.step;
  const int64_t rest = (clipped * 65536) % axis.step;
  axis.startCount = axis.step - rest;
  first = std::min(first, sourceLength - 1);
  // The most source pixels the visible part can reach.
  const int64_t last = std::min(sourceLength - 1, ((clipped + visible - 1) * 65536) / axis.step);
  axis.moves = std::max<int64_t>(0, last - first);
  return true;
}

}  // namespace

void MemImg_Draw(MEMIMG* destination, const MEMIMG* source, int x, int y, int transparency, const MEMIMG* blendGraph) {
  KernelChoice choice;
  if (!ChooseKernel(destination, source, transparency, blendGraph, choice)) return;
  RECT rect = {x, y, static_cast<LONG>(std::min<int64_t>(int64_t{x} + source->width, INT32_MAX)),
               static_cast<LONG>(std::min<int64_t>(int64_t{y} + source->height, INT32_MAX))};
  const RECT area = MemImg_ClipDrawArea(destination);
  ClipRectToRect(&rect, &area);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return;
  const int64_t ox = int64_t{rect.left} - x, oy = int64_t{rect.top} - y;
  if (!GraphCovers(blendGraph, ox + width, oy + height)) return;
  PlainJob job;
  job.setup = MakeSetup(source);
  job.sourcePitch = source->base->pitch;
  job.source = source->pixels + oy * job.sourcePitch + ox * BytesPerPixel(source);
  job.graphPitch = blendGraph ? blendGraph->base->pitch : 0;
  job.graph = blendGraph ? blendGraph->pixels + oy * job.graphPitch + ox : nullptr;
  job.destinationPitch = destination->base->pitch;
  job.destination =
      destination->pixels + int64_t{rect.top} * job.destinationPitch + int64_t{rect.left} * BytesPerPixel(destination);
  job.width = width;
  job.height = height;
  RunChoice<PlainLoop>(choice, job);
}

void MemImg_DrawScaled(MEMIMG* destination, const MEMIMG* source, const RECT* rect, int transparency,
                       const MEMIMG* blendGraph) {
  const int64_t x0 = std::min(rect->left, rect->right), x1 = std::max(rect->left, rect->right);
  const int64_t y0 = std::min(rect->top, rect->bottom), y1 = std::max(rect->top, rect->bottom);
  const bool mirrorX = rect->left > rect->right, mirrorY = rect->top > rect->bottom;
  const int64_t width = x1 - x0, height = y1 - y0;
  if (width == 0 || height == 0) return;
  const int effectiveTransparency = transparency != 0 && source->base->transparencyFlag != 0;
  if (width == source->width && height == source->height && !mirrorX && !mirrorY) {
    MemImg_Draw(destination, source, static_cast<int>(x0), static_cast<int>(y0), effectiveTransparency, blendGraph);
    return;
  }
  KernelChoice choice;
  if (!ChooseKernel(destination, source, effectiveTransparency, blendGraph, choice)) return;
  if (!GraphCovers(blendGraph, source->width, source->height)) return;
  RECT clipped = {static_cast<LONG>(x0), static_cast<LONG>(y0), static_cast<LONG>(x1), static_cast<LONG>(y1)};
  const RECT area = MemImg_ClipDrawArea(destination);
  ClipRectToRect(&clipped, &area);
  const int columns = clipped.right - clipped.left, rows = clipped.bottom - clipped.top;
  if (columns <= 0 || rows <= 0) return;

  ScaledJob job;
  int64_t firstColumn = 0, firstRow = 0;
  if (!SetupAxis(width, source->width, clipped.left - x0, columns, job.x, firstColumn)) return;
  if (!SetupAxis(height, source->height, clipped.top - y0, rows, job.y, firstRow)) return;
  const int64_t sourceColumn = mirrorX ? source->width - 1 - firstColumn : firstColumn;
  const int64_t sourceRow = mirrorY ? source->height - 1 - firstRow : firstRow;
  const int64_t pitch = source->base->pitch;
  job.setup = MakeSetup(source);
  job.sourcePixelStride = (mirrorX ? -1 : 1) * int64_t{BytesPerPixel(source)};
  job.sourceRowStride = mirrorY ? -pitch : pitch;
  job.sourceRow = source->pixels + sourceRow * pitch + sourceColumn * BytesPerPixel(source);
  if (blendGraph) {
    const int64_t graphPitch = blendGraph->base->pitch;
    job.graphPixelStride = mirrorX ? -1 : 1;
    job.graphRowStride = mirrorY ? -graphPitch : graphPitch;
    job.graphRow = blendGraph->pixels + sourceRow * graphPitch + sourceColumn;
  } else {
    job.graphPixelStride = job.graphRowStride = 0;
    job.graphRow = nullptr;
  }
  job.destinationPitch = destination->base->pitch;
  job.destinationRow = destination->pixels + int64_t{clipped.top} * job.destinationPitch +
                       int64_t{clipped.left} * BytesPerPixel(destination);
  job.columns = columns;
  job.rows = rows;
  RunChoice<ScaledLoop>(choice, job);
}

}  // namespace ViRer
