// Triangles of the software renderer: the walk down a triangle's rows, the
// texels its spans show, and the blend kernel's variant for each pixel.
// Every choice (source kind, mode, options) is made once a call; a span is
// narrowed to the pixels whose texels lie inside the source before any pixel
// is drawn, so the pixel loop has no bounds test and no coordinate leaves
// 64 bits.
#include <algorithm>

#include "Source/Library/Main/VrMemImg.h"
#include "Source/Library/Main/VrMemImg_Blend.h"
#include "Source/Library/Main/VrMemImg_BlendRows.h"
#include "Source/Library/Main/VrMemImg_Internal.h"

namespace ViRer {

namespace {

using memimg::BlendSetup;
using memimg::kPolygonFractionBits;
using memimg::kPolygonOne;
using memimg::PolygonEdge;
using memimg::PolygonSetUp;
using memimg::PreparedPixel;
using Wide = memimg::Wide;
using memimg::NarrowToTexels;

struct PolygonJob {
  BlendSetup setup;
  PolygonSetUp triangle;
  RECT area;
  BYTE* destination;
  int64_t destinationPitch;
  // Textured triangles.
  const BYTE* source;
  int64_t sourcePitch;
  int64_t uLimit, vLimit;  // the source's width and height in fixed point
  const BYTE* graph;
  int64_t graphPitch;
  // Flat triangles: the colour in the destination's format.
  uint32_t colour;
};

// Walks the rows from the top vertex down, handing `span` each row's
// columns [x0, x1) inside the draw area; the bottom vertex's row is not
// drawn.  Rows above the area are passed over in one step per edge.
template <class Span>
void WalkTriangle(const PolygonSetUp& t, const RECT& area, Span&& span) {
  const PolygonEdge* l = &t.left.edges[0];
  const PolygonEdge* r = &t.right.edges[0];
  int leftEdge = 0, rightEdge = 0;
  int64_t row = l->row, lx = l->x, rx = r->x, leftRows = l->rows, rightRows = r->rows;
  for (;;) {
    if (row >= area.bottom) return;
    int64_t n = 1;
    if (row < area.top) {
      n = std::min({int64_t{area.top} - row, leftRows, rightRows});
    } else {
      const int64_t x0 = std::max<int64_t>(lx / kPolygonOne, area.left);
      const int64_t x1 = std::min<int64_t>(rx / kPolygonOne + 1, area.right);
      if (x0 < x1) span(row, x0, x1);
    }
    lx += n * l->step;
    rx += n * r->step;
    row += n;
    leftRows -= n;
    rightRows -= n;
    if (leftRows == 0) {
      if (++leftEdge == t.left.count) return;
      l = &t.left.edges[leftEdge];
      lx = l->x;
      row = l->row;
      leftRows = l->rows;
    }
    if (rightRows == 0) {
      if (++rightEdge == t.right.count) return;
      r = &t.right.edges[rightEdge];
      rx = r->x;
      rightRows = r->rows;
    }
  }
}

template <class K>
struct PolygonLoop {
  using Job = PolygonJob;
  static constexpr int kDst = K::Format::kBytes;

  static void Run(const PolygonJob& job) {
    WalkTriangle(job.triangle, job.area, [&](int64_t row, int64_t x0, int64_t x1) { Span(job, row, x0, x1); });
  }

  static void Span(const PolygonJob& job, int64_t row, int64_t x0, int64_t x1) {
    const PolygonSetUp& t = job.triangle;
    const Wide u0 = Wide{x0 - t.refX} * t.dudx + Wide{row - t.refY} * t.dudy + t.refU;
    const Wide v0 = Wide{x0 - t.refX} * t.dvdx + Wide{row - t.refY} * t.dvdy + t.refV;
    int64_t lo = 0, hi = x1 - x0;
    NarrowToTexels(u0, t.dudx, job.uLimit, lo, hi);
    NarrowToTexels(v0, t.dvdx, job.vLimit, lo, hi);
    if (lo >= hi) return;
    const int64_t firstU = static_cast<int64_t>(u0 + Wide{lo} * t.dudx);
    const int64_t firstV = static_cast<int64_t>(v0 + Wide{lo} * t.dvdx);
    BYTE* d = job.destination + row * job.destinationPitch + (x0 + lo) * kDst;
    const int64_t count = hi - lo;
    // Every u and v of the narrowed span lies inside the source.
    auto texel = [&](int64_t u, int64_t v) {
      return job.source + (u >> kPolygonFractionBits) * K::kSourceBytes + (v >> kPolygonFractionBits) * job.sourcePitch;
    };
    auto graph = [&](int64_t u, int64_t v) {
      return K::kGraph ? job.graph + (u >> kPolygonFractionBits) + (v >> kPolygonFractionBits) * job.graphPitch
                       : nullptr;
    };
    memimg::DrawSteppedRun<K>(job.setup, d, count, firstU, firstV, t.dudx, t.dvdx, texel, graph);
  }
};

// A flat triangle: one pixel prepared for the whole call.
template <class K>
struct FlatPolygonLoop {
  static constexpr int kDst = K::Format::kBytes;
  static void Run(const PolygonJob& job) {
    BYTE word[4] = {};
    K::Format::Store(word, K::FlatWord(job.setup, job.colour));
    PreparedPixel pixel;
    K::Prepare(job.setup, word, nullptr, pixel);
    WalkTriangle(job.triangle, job.area, [&](int64_t row, int64_t x0, int64_t x1) {
      BYTE* d = job.destination + row * job.destinationPitch + x0 * kDst;
      if constexpr (memimg::RowBlend<K>::kAvailable) {
        if (!memimg::PortableLoops()) {
          typename memimg::RowBlend<K>::StagedRow staged(job.setup, d);
          staged.Source(word, nullptr);
          for (int64_t x = x0; x < x1; ++x) staged.Column();
          staged.Flush();
          return;
        }
      }
      for (int64_t x = x0; x < x1; ++x, d += kDst) K::Apply(job.setup, pixel, d);
    });
  }
};

template <class F, int... Mode>
void RunFlat(int mode, const PolygonJob& job, std::integer_sequence<int, Mode...>) {
  ((mode == Mode ? FlatPolygonLoop<memimg::PixelKernel<F, false, Mode, false, false, false, false>>::Run(job)
                 : void()),
   ...);
}

}  // namespace

void MemImg_DrawPolygon(MEMIMG* destination, const MEMIMG* source, const MEMIMG_VERTEX vertices[3], int transparency,
                        const MEMIMG* blendGraph, uint32_t colour) {
  if (!destination || !vertices) return;
  PolygonJob job{};
  memimg::KernelChoice choice{};
  if (source) {
    if (!memimg::ChooseKernel(destination, source, transparency, blendGraph, choice)) return;
    if (!memimg::GraphCovers(blendGraph, source->width, source->height)) return;
  } else {
    const MEMIMG_BASE* to = destination->base;
    if (to->paletteFlag || to->alphaFlag || (to->colorType != 0 && to->colorType != 1)) return;
    choice.mode = memimg::EffectiveMode();
    if (choice.mode < 0) return;
    choice.colorType = to->colorType;
  }
  if (!memimg::SetUpPolygon(vertices, job.triangle)) return;
  job.area = MemImg_ClipDrawArea(destination);
  if (job.area.left >= job.area.right || job.area.top >= job.area.bottom) return;
  job.setup = memimg::MakeSetup(source);
  job.destination = destination->pixels;
  job.destinationPitch = destination->base->pitch;
  if (!source) {
    // A 16-bit colour is its low half.
    job.colour = choice.colorType == 1 ? colour : colour & 0xFFFFu;
    constexpr auto kModes = std::integer_sequence<int, 0, 1, 2, 3, 4, 10, 11>();
    if (choice.colorType == 1)
      RunFlat<memimg::Format32>(choice.mode, job, kModes);
    else
      RunFlat<memimg::Format16>(choice.mode, job, kModes);
    return;
  }
  job.source = source->pixels;
  job.sourcePitch = source->base->pitch;
  job.uLimit = int64_t{source->width} * kPolygonOne;
  job.vLimit = int64_t{source->height} * kPolygonOne;
  job.graph = blendGraph ? blendGraph->pixels : nullptr;
  job.graphPitch = blendGraph ? blendGraph->base->pitch : 0;
  memimg::RunChoice<PolygonLoop>(choice, job);
}

}  // namespace ViRer
