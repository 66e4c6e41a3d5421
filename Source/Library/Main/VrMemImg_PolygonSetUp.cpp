// The set-up of a triangle: its vertices in fixed point, ordered, the texel
// gradients relative to the leftmost vertex and the edges of its two sides.
// Rows are numbered by the vertex rows themselves (the fixed-point row
// rounded down), so a triangle covers the same rows wherever its top lies.
#include <cmath>
#include <utility>

#include "Source/Library/Main/VrMemImg_Internal.h"

namespace ViRer {
namespace memimg {

namespace {

using Wide = __int128;

struct FixedVertex {
  int64_t x, y;  // the pixel's centre
  int64_t u, v;
  int64_t row;   // the vertex's own row
};

FixedVertex ToFixed(const MEMIMG_VERTEX& v) {
  return {int64_t{v.x} * kPolygonOne + kPolygonOne / 2, int64_t{v.y} * kPolygonOne + kPolygonOne / 2,
          int64_t{v.u} * kPolygonOne, int64_t{v.v} * kPolygonOne, v.y};
}

// Indices 0, 1, 2 in the order of the key, by one exchange sort that swaps
// only on a strictly greater key, so equal keys keep the argument order.
template <class Key>
void Order(int order[3], Key&& key) {
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j)
      if (key(order[i]) > key(order[j])) std::swap(order[i], order[j]);
}

// A gradient numerator over the determinant, in fixed point, truncated; a
// gradient beyond 2^62 (a sliver far thinner than a pixel) is held there.
int64_t Gradient(Wide numerator, Wide det) {
  const double g = static_cast<double>(numerator) * 262144.0 / static_cast<double>(det);
  constexpr double kLimit = 4611686018427387904.0;  // 2^62
  if (!(std::fabs(g) < kLimit)) return g < 0 ? -(int64_t{1} << 62) : int64_t{1} << 62;
  return static_cast<int64_t>(g);
}

PolygonEdge Edge(const FixedVertex& from, int64_t fromX, const FixedVertex& to) {
  PolygonEdge e;
  e.x = fromX;
  e.row = from.row;
  e.rows = to.row - from.row;
  e.step = (to.x - fromX) / e.rows;
  return e;
}

void OneEdge(PolygonSide& side, const PolygonEdge& e) {
  side.edges[0] = e;
  side.edges[1] = PolygonEdge{};
  side.count = 1;
}
// The left side takes `a` and the right `b`, or the other way round.
void OneEdgeEach(PolygonSetUp& out, const PolygonEdge& a, const PolygonEdge& b, bool swap) {
  OneEdge(out.left, swap ? b : a);
  OneEdge(out.right, swap ? a : b);
}
void TwoEdges(PolygonSide& side, const PolygonEdge& first, const PolygonEdge& second) {
  side.edges[0] = first;
  side.edges[1] = second;
  side.count = 2;
}

}  // namespace

bool SetUpPolygon(const MEMIMG_VERTEX vertices[3], PolygonSetUp& out) {
  const FixedVertex p[3] = {ToFixed(vertices[0]), ToFixed(vertices[1]), ToFixed(vertices[2])};
  int byX[3] = {0, 1, 2}, byY[3] = {0, 1, 2};
  Order(byX, [&](int i) { return p[i].x; });
  Order(byY, [&](int i) { return p[i].y; });
  const FixedVertex &L = p[byX[0]], &A = p[byX[1]], &C = p[byX[2]];
  const FixedVertex &T = p[byY[0]], &M = p[byY[1]], &B = p[byY[2]];

  // Differences in whole pixels and texels.
  const Wide dx1 = (A.x - L.x) / kPolygonOne, dx2 = (C.x - L.x) / kPolygonOne;
  const Wide dy1 = (A.y - L.y) / kPolygonOne, dy2 = (C.y - L.y) / kPolygonOne;
  const Wide du1 = (A.u - L.u) / kPolygonOne, du2 = (C.u - L.u) / kPolygonOne;
  const Wide dv1 = (A.v - L.v) / kPolygonOne, dv2 = (C.v - L.v) / kPolygonOne;
  const Wide det = dx2 * dy1 - dx1 * dy2;
  if (det == 0) return false;
  out.dudx = Gradient(du2 * dy1 - du1 * dy2, det);
  out.dudy = Gradient(du1 * dx2 - du2 * dx1, det);
  out.dvdx = Gradient(dv2 * dy1 - dv1 * dy2, det);
  out.dvdy = Gradient(dv1 * dx2 - dv2 * dx1, det);
  out.refX = L.x / kPolygonOne;  // toward zero: a vertex left of 0 maps one column right, as its edges do
  out.refY = L.row;
  out.refU = L.u;
  out.refV = L.v;

  if (T.y == M.y) {  // flat top: the top vertex with the greater x starts the right side
    OneEdgeEach(out, Edge(T, T.x, B), Edge(M, M.x, B), T.x > M.x);
  } else if (M.y == B.y) {  // flat bottom
    OneEdgeEach(out, Edge(T, T.x, M), Edge(T, T.x, B), M.x > B.x);
  } else {
    const double slopeToM = static_cast<double>(M.x - T.x) / static_cast<double>(M.row - T.row);
    const double slopeToB = static_cast<double>(B.x - T.x) / static_cast<double>(B.row - T.row);
    if (slopeToB > slopeToM) {  // the middle vertex on the left
      TwoEdges(out.left, Edge(T, T.x, M), Edge(M, M.x, B));
      OneEdge(out.right, Edge(T, T.x, B));
    } else {  // on the right: its second edge starts one unit right of it
      OneEdge(out.left, Edge(T, T.x, B));
      TwoEdges(out.right, Edge(T, T.x, M), Edge(M, M.x + 1, B));
    }
  }
  return true;
}

}  // namespace memimg
}  // namespace ViRer
