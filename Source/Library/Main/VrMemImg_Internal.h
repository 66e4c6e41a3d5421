// What the memory-image draws of every geometry (plain, scaled, triangles)
// share: the checks made once a call, the blend set-up, and the table of
// kernel variants a loop family is instantiated for.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <utility>

#include "Source/Library/Main/VrMemImg.h"
#include "Source/Library/Main/VrMemImg_Blend.h"
#include "Source/Library/Main/VrMemImg_BlendRows.h"

namespace ViRer {
namespace memimg {

inline constexpr int kModes[] = {0, 1, 2, 3, 4, 10, 11};

// The variant of a call: format group, mode and the four options.
struct KernelChoice {
  int colorType;  // 0 16-bit, 1 32-bit
  bool palette;
  int mode;
  bool graph, bright, alpha, trans;
  int Options() const { return (graph ? 1 : 0) | (bright ? 2 : 0) | (alpha ? 4 : 0) | (trans ? 8 : 0); }
};

inline bool BrightIsOn() { return (g_MemImgDrawState.brightColor & 0xFFFFFFu) != 0xFFFFFFu; }

// Blend mode 14 writes the source's colour (and alpha) as it is: on the
// alpha-less images the loops draw into, a plain copy.
inline constexpr int kCopyMode = 14;

// The mode the loops run, or -1 when the call draws nothing.
inline int EffectiveMode() {
  const int mode = g_MemImgDrawState.blendMode;
  const int p = g_MemImgDrawState.blendParam;
  switch (mode) {
    case 0:
    case 4:
    case 10:
    case 11: return mode;
    case 1: return p == 0 ? -1 : p == 255 ? 0 : 1;
    case 2:
    case 3: return p == 0 ? -1 : mode;  // a zero amount would still move guard bits
    case kCopyMode: return 0;           // the plain loops, without transparency
    default: return -1;
  }
}

// The checks of every draw from a source, made before any pixel: the
// variant to run, or false when nothing is drawn.
inline bool ChooseKernel(const MEMIMG* destination, const MEMIMG* source, int transparency, const MEMIMG* graph,
                         KernelChoice& choice) {
  const MEMIMG_BASE* from = source->base;
  const MEMIMG_BASE* to = destination->base;
  if (to->colorType != from->colorType || to->paletteFlag || to->alphaFlag) return false;
  if (from->colorType != 0 && from->colorType != 1) return false;
  if (source->width <= 0 || source->height <= 0) return false;
  if (graph && (!graph->base || graph->base->colorFormat->bytesPerPixel != 1)) return false;
  const int mode = EffectiveMode();
  if (mode < 0) return false;
  choice.colorType = from->colorType;
  choice.palette = from->paletteFlag != 0;
  choice.mode = mode;
  choice.graph = graph != nullptr;
  choice.bright = BrightIsOn();
  choice.alpha = !choice.palette && from->alphaFlag;
  // Without transparency an alpha channel carries no weight: the copy.
  choice.trans = g_MemImgDrawState.blendMode != kCopyMode && transparency != 0 && from->transparencyFlag != 0;
  return true;
}

// A blend graph is read at the source's coordinates: it must cover them.
inline bool GraphCovers(const MEMIMG* graph, int64_t right, int64_t bottom) {
  return !graph || (graph->width >= right && graph->height >= bottom);
}

// The draw state's rows and values for a call; a flat draw has no source.
inline BlendSetup MakeSetup(const MEMIMG* source) {
  BlendSetup setup{};
  const uint32_t bright = g_MemImgDrawState.brightColor;
  setup.p = g_MemImgDrawState.blendParam;
  setup.pRow = MemImg_ProductRow(setup.p);
  setup.pSignedRow = MemImg_SignedProductRow(setup.p);
  setup.brightRow[0] = MemImg_ProductRow(bright & 0xFF);
  setup.brightRow[1] = MemImg_ProductRow((bright >> 8) & 0xFF);
  setup.brightRow[2] = MemImg_ProductRow((bright >> 16) & 0xFF);
  setup.graphTable = g_MemImgDrawState.blendGraphTable;
  setup.palette = source ? source->base->palette : nullptr;
  setup.transparentColor = source ? source->base->transparentColor : 0;
  return setup;
}

inline int BytesPerPixel(const MEMIMG* image) { return image->base->colorFormat->bytesPerPixel; }

// ------------------------------------------------------------ variant tables

template <template <class> class Loop>
using JobOf = typename Loop<PixelKernel<Format32, false, 0, false, false, false, false>>::Job;

template <template <class> class Loop, class F, bool Palette, int Mode, size_t... Option>
constexpr auto OptionRow(std::index_sequence<Option...>) {
  using Fn = void (*)(const JobOf<Loop>&);
  return std::array<Fn, sizeof...(Option)>{
      &Loop<PixelKernel<F, Palette, Mode, (Option & 1) != 0, (Option & 2) != 0, !Palette && (Option & 4) != 0,
                        (Option & 8) != 0>>::Run...};
}

template <template <class> class Loop, class F, bool Palette>
void RunVariant(int mode, int options, const JobOf<Loop>& job) {
  static constexpr auto kTable = std::array{OptionRow<Loop, F, Palette, 0>(std::make_index_sequence<16>()),
                                            OptionRow<Loop, F, Palette, 1>(std::make_index_sequence<16>()),
                                            OptionRow<Loop, F, Palette, 2>(std::make_index_sequence<16>()),
                                            OptionRow<Loop, F, Palette, 3>(std::make_index_sequence<16>()),
                                            OptionRow<Loop, F, Palette, 4>(std::make_index_sequence<16>()),
                                            OptionRow<Loop, F, Palette, 10>(std::make_index_sequence<16>()),
                                            OptionRow<Loop, F, Palette, 11>(std::make_index_sequence<16>())};
  const int row = static_cast<int>(std::find(std::begin(kModes), std::end(kModes), mode) - std::begin(kModes));
  kTable[row][options](job);
}

// Runs the loop family's variant of the choice.
template <template <class> class Loop>
void RunChoice(const KernelChoice& choice, const JobOf<Loop>& job) {
  const int options = choice.Options();
  if (choice.colorType == 1) {
    if (choice.palette)
      RunVariant<Loop, Format32, true>(choice.mode, options, job);
    else
      RunVariant<Loop, Format32, false>(choice.mode, options, job);
  } else {
    if (choice.palette)
      RunVariant<Loop, Format16, true>(choice.mode, options, job);
    else
      RunVariant<Loop, Format16, false>(choice.mode, options, job);
  }
}

// ------------------------------------------------------------ spans

// Wide enough for a fixed-point start plus any step times any span length.
using Wide = __int128;

inline Wide FloorDiv(Wide a, Wide b) {
  Wide q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}

// Narrows the steps k of [lo, hi) to those with 0 <= a + k d < limit: the
// pixels of a span whose texel coordinate lies inside the source.
inline void NarrowToTexels(Wide a, int64_t d, int64_t limit, int64_t& lo, int64_t& hi) {
  Wide first, end;  // k in [first, end)
  if (d == 0) {
    if (a >= 0 && a < limit) return;
    hi = lo;
    return;
  }
  if (d > 0) {
    first = -FloorDiv(a, d);  // ceil(-a / d)
    end = FloorDiv(limit - 1 - a, d) + 1;
  } else {
    const Wide e = -Wide{d};
    end = FloorDiv(a, e) + 1;
    first = FloorDiv(a - limit, e) + 1;
  }
  if (first > lo) lo = first >= hi ? hi : static_cast<int64_t>(first);
  if (end < hi) hi = end <= lo ? lo : static_cast<int64_t>(end);
}

// Draws count pixels from d on: pixel k from the source pixel texel(u, v)
// and the blend-graph byte graph(u, v), with u and v stepped by du and dv
// from pixel to pixel; through the row kernels where they serve the variant.
template <class K, class Texel, class Graph>
void DrawSteppedRun(const BlendSetup& setup, BYTE* d, int64_t count, int64_t u, int64_t v, int64_t du, int64_t dv,
                    Texel&& texel, Graph&& graph) {
  if constexpr (RowBlend<K>::kAvailable) {
    if (!PortableLoops()) {
      typename RowBlend<K>::StagedRow staged(setup, d);
      for (int64_t k = 0; k < count; ++k, u += du, v += dv) {
        staged.Source(texel(u, v), graph(u, v));
        staged.Column();
      }
      staged.Flush();
      return;
    }
  }
  for (int64_t k = 0; k < count; ++k, u += du, v += dv, d += K::Format::kBytes) {
    PreparedPixel pixel;
    K::Prepare(setup, texel(u, v), graph(u, v), pixel);
    if (!pixel.skip) K::Apply(setup, pixel, d);
  }
}

// ------------------------------------------------------------ triangles

// Positions, slopes and texel coordinates of a triangle in fixed point with
// 18 fraction bits, held in 64 bits so that no vertex or source size the
// images allow wraps.
inline constexpr int kPolygonFractionBits = 18;
inline constexpr int64_t kPolygonOne = int64_t{1} << kPolygonFractionBits;

// One side's straight stretch: x at its first row, that row, the rows it
// covers and the x step per row.
struct PolygonEdge {
  int64_t x;
  int64_t row;
  int64_t rows;
  int64_t step;
};
struct PolygonSide {
  PolygonEdge edges[2];
  int count;  // 1 or 2, walked in order from the top
};
// What a triangle's walk needs: its two sides and the texel mapping, where
// pixel (x, y) shows u = (x - refX) dudx + (y - refY) dudy + refU (and v
// alike), all in fixed point but the reference pixel.
struct PolygonSetUp {
  PolygonSide left, right;
  int64_t dudx, dudy, dvdx, dvdy;
  int64_t refX, refY;
  int64_t refU, refV;
};
// False when the three vertices lie on one line (nothing to draw).
bool SetUpPolygon(const MEMIMG_VERTEX vertices[3], PolygonSetUp& out);

}  // namespace memimg
}  // namespace ViRer
