// The rotated blit: the source's corners turned and scaled about (x, y),
// the mirrored draws handed to the transform blit, and the walk over the
// corners' box with the inverse mapping into the source.  Positions and
// source coordinates are fixed point with 18 fraction bits held in 64 bits;
// each row of the box is narrowed to the pixels whose source coordinates
// lie inside the source before any pixel is drawn, so the pixel loops have
// no bounds test and every read stays in the source.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Source/Library/Main/RuDizIvaRideDevirure3.h"
#include "Source/Library/Main/VrMath.h"
#include "Source/Library/Main/VrMemImg_Blend.h"
#include "Source/Library/Main/VrMemImg_Internal.h"

namespace ViRer {

std::vector<const BYTE*> MemImgRotSrcRowTable;
std::vector<const BYTE*> MemImgRotBlendRowTable;

namespace {

using memimg::BlendSetup;
using memimg::Wide;

constexpr int kFractionBits = 18;
constexpr int64_t kOne = int64_t{1} << kFractionBits;
constexpr float kOneF = 262144.0f;

// A float truncated toward zero, refused beyond 62 bits (NaN included), so
// that sums of a few such values cannot overflow.
bool TruncateChecked(float f, int64_t& out) {
  if (!(std::fabs(f) < 4611686018427387904.0f)) return false;
  out = static_cast<int64_t>(f);
  return true;
}

struct Corner {
  int64_t x, y;
};

// What the geometry fixes for one call.
struct RotatedGeometry {
  int64_t cq, sq, ci, si;  // cosine and sine of the angle and of its negation, times 2^18
  Corner tl, tr, bl, br;
};

bool TurnCorners(const MEMIMG* source, int x, int y, float angle, float scaleX, float scaleY, RotatedGeometry& g) {
  float sine, cosine;
  SinCosF(-angle, &sine, &cosine);
  if (!TruncateChecked(cosine * kOneF, g.ci) || !TruncateChecked(sine * kOneF, g.si)) return false;
  SinCosF(angle, &sine, &cosine);
  if (!TruncateChecked(cosine * kOneF, g.cq) || !TruncateChecked(sine * kOneF, g.sq)) return false;
  const float hw = (float(source->width) * scaleX) * 0.5f, hh = (float(source->height) * scaleY) * 0.5f;
  const float cq = float(g.cq), sq = float(g.sq);
  const float a1 = cq * hw, a2 = sq * hh, a3 = cq * hh, a4 = sq * hw;
  int64_t k1, k2, k3, k4;
  if (!TruncateChecked(a1 - a2, k1) || !TruncateChecked(a3 + a4, k2) || !TruncateChecked(a1 + a2, k3) ||
      !TruncateChecked(a3 - a4, k4))
    return false;
  const int64_t cx = int64_t{x} * kOne, cy = int64_t{y} * kOne;
  g.tl = {cx - k1, cy - k2};
  g.tr = {cx + k3, cy - k4};
  g.bl = {cx - k3, cy + k4};
  g.br = {cx + k1, cy + k2};
  return true;
}

// A mirrored draw: the corners in whole pixels, swapped as the flags say,
// onto the transform blit.  Corners beyond 32 bits draw nothing.
void DrawMirrored(MEMIMG* destination, const MEMIMG* source, const RotatedGeometry& g, int transparency, int turnX,
                  int turnY, const MEMIMG* blendGraph) {
  const Corner* order[4] = {&g.tl, &g.tr, &g.bl, &g.br};
  if (turnX) std::swap(order[0], order[1]), std::swap(order[2], order[3]);
  if (turnY) std::swap(order[0], order[2]), std::swap(order[1], order[3]);
  POINT points[4];
  for (int i = 0; i < 4; ++i) {
    const int64_t px = order[i]->x / kOne, py = order[i]->y / kOne;
    if (px != int32_t(px) || py != int32_t(py)) return;
    points[i] = {int32_t(px), int32_t(py)};
  }
  MemImg_DrawTransform(destination, source, points, transparency, blendGraph);
}

// The walk of a call: the box's first pixel and size, the source
// coordinates of its top-left pixel and their steps per row and column.
struct RotatedJob {
  BlendSetup setup;
  BYTE* destination;
  int64_t destinationPitch;
  int64_t cols, rows;
  int64_t startU, startV, rowU, rowV, colU, colV;
  int64_t uLimit, vLimit;
  const BYTE* const* sourceRows;
  const BYTE* const* graphRows;
};

// Source coordinates of destination pixel (px, py); false beyond 62 bits.
struct InverseMap {
  int64_t x, y, ci, si;
  float scaleX, scaleY;
  int64_t halfU, halfV;
  bool At(int64_t px, int64_t py, int64_t& u, int64_t& v) const {
    const int64_t dx = px - x, dy = py - y;
    if (!TruncateChecked(float(dx * ci - dy * si) / scaleX, u) || !TruncateChecked(float(dy * ci + dx * si) / scaleY, v))
      return false;
    u += halfU;
    v += halfV;
    return true;
  }
};

template <class K>
struct RotatedLoop {
  using Job = RotatedJob;
  static constexpr int kDst = K::Format::kBytes;

  static void Run(const RotatedJob& job) {
    BYTE* row = job.destination;
    for (int64_t r = 0; r < job.rows; ++r, row += job.destinationPitch) Row(job, r, row);
  }

  static void Row(const RotatedJob& job, int64_t r, BYTE* row) {
    const Wide u0 = job.startU + Wide{r} * job.rowU, v0 = job.startV + Wide{r} * job.rowV;
    int64_t lo = 0, hi = job.cols;
    memimg::NarrowToTexels(u0, job.colU, job.uLimit, lo, hi);
    memimg::NarrowToTexels(v0, job.colV, job.vLimit, lo, hi);
    if (lo >= hi) return;
    // Every coordinate of the narrowed row lies inside the source.
    const int64_t firstU = static_cast<int64_t>(u0 + Wide{lo} * job.colU);
    const int64_t firstV = static_cast<int64_t>(v0 + Wide{lo} * job.colV);
    auto texel = [&](int64_t u, int64_t v) {
      return job.sourceRows[v >> kFractionBits] + (u >> kFractionBits) * K::kSourceBytes;
    };
    auto graph = [&](int64_t u, int64_t v) {
      return K::kGraph ? job.graphRows[v >> kFractionBits] + (u >> kFractionBits) : nullptr;
    };
    memimg::DrawSteppedRun<K>(job.setup, row + lo * kDst, hi - lo, firstU, firstV, job.colU, job.colV, texel, graph);
  }
};

// Entry r of the table: row r of the image.
void FillRowTable(std::vector<const BYTE*>& table, const MEMIMG* image) {
  const size_t rows = static_cast<size_t>(image->height);
  if (table.size() < rows) table.resize(rows);
  const int64_t pitch = image->base->pitch;
  for (size_t r = 0; r < rows; ++r) table[r] = image->pixels + static_cast<int64_t>(r) * pitch;
}

}  // namespace

int MemImg_DrawRotated(MEMIMG* destination, const MEMIMG* source, int x, int y, float angle, float scaleX,
                       float scaleY, int transparency, int turnX, int turnY, const MEMIMG* blendGraph) {
  if (!destination || !source) return 0;
  memimg::KernelChoice choice{};
  if (!memimg::ChooseKernel(destination, source, transparency, blendGraph, choice)) return 0;
  if (!memimg::GraphCovers(blendGraph, source->width, source->height)) return 0;
  if (!std::isfinite(angle) || !std::isfinite(scaleX) || !std::isfinite(scaleY) || scaleX == 0 || scaleY == 0)
    return 0;
  RotatedGeometry g{};
  if (!TurnCorners(source, x, y, angle, scaleX, scaleY, g)) return 0;
  const int effectiveTransparency = choice.trans ? 1 : 0;
  if (turnX || turnY) {
    DrawMirrored(destination, source, g, effectiveTransparency, turnX, turnY, blendGraph);
    return 0;
  }

  const int64_t leastX = std::min({g.tl.x, g.tr.x, g.bl.x, g.br.x}), mostX = std::max({g.tl.x, g.tr.x, g.bl.x, g.br.x});
  const int64_t leastY = std::min({g.tl.y, g.tr.y, g.bl.y, g.br.y}), mostY = std::max({g.tl.y, g.tr.y, g.bl.y, g.br.y});
  const RECT area = MemImg_ClipDrawArea(destination);
  const int64_t left = std::clamp<int64_t>(leastX / kOne - 2, area.left, area.right);
  const int64_t right = std::clamp<int64_t>(mostX / kOne + 4, area.left, area.right);
  const int64_t top = std::clamp<int64_t>(leastY / kOne - 2, area.top, area.bottom);
  const int64_t bottom = std::clamp<int64_t>(mostY / kOne + 4, area.top, area.bottom);
  if (left >= right || top >= bottom) return 0;

  RotatedJob job{};
  job.cols = right - left;
  job.rows = bottom - top;
  const InverseMap map{x, y, g.ci, g.si, scaleX, scaleY, int64_t{source->width >> 1} * kOne,
                       int64_t{source->height >> 1} * kOne};
  int64_t endU, endV;
  if (!map.At(left, top, job.startU, job.startV) || !map.At(left, bottom, endU, endV)) return 0;
  if (!TruncateChecked(float(g.cq) / scaleX, job.colU) || !TruncateChecked(float(g.si) / scaleY, job.colV)) return 0;
  job.rowU = (endU - job.startU) / job.rows;
  job.rowV = (endV - job.startV) / job.rows;
  job.uLimit = int64_t{source->width} * kOne;
  job.vLimit = int64_t{source->height} * kOne;

  FillRowTable(MemImgRotSrcRowTable, source);
  if (blendGraph) FillRowTable(MemImgRotBlendRowTable, blendGraph);
  job.sourceRows = MemImgRotSrcRowTable.data();
  job.graphRows = blendGraph ? MemImgRotBlendRowTable.data() : nullptr;
  job.setup = memimg::MakeSetup(source);
  job.destinationPitch = destination->base->pitch;
  job.destination = destination->pixels + top * job.destinationPitch + left * memimg::BytesPerPixel(destination);
  memimg::RunChoice<RotatedLoop>(choice, job);
  return 0;
}

}  // namespace ViRer
