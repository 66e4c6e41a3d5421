// Triangles of the software renderer: the set-up (order, edges, reference
// texel), the walk of the rows and spans, every kernel variant against the
// scalar blend model on a triangle whose texels follow from its edges, the
// listed values of each mode, and coordinates beyond 16 bits.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "Source/Library/Main/VrMemImg.h"
#include "Source/Library/Main/VrMemImg_BlendRows.h"
#include "Source/Library/Main/VrMemImg_Internal.h"
#include "tests/fixtures/MemImgBlendModel.h"

using namespace ViRer;
using namespace memimg_model;

namespace {

constexpr int64_t kOne = int64_t{1} << 18;

class MemImgPolygon : public MemImgDrawFixture {};

struct Image {
  MEMIMG m{};
  Image(int w, int h, int type, int palette = 0, int alpha = 0) {
    EXPECT_EQ(MemImg_Initialize(&m, w, h, -1, 0, type, palette, alpha, 0, nullptr), 0);
    MemImg_Clear(&m, nullptr, 0);
  }
  ~Image() { MemImg_Terminate(&m); }
};

using PixelSet = std::set<std::pair<int, int>>;  // (x, y)

// The pixels a flat triangle writes onto a cleared 32-bit image.
PixelSet Drawn(std::vector<MEMIMG_VERTEX> v, int w = 64, int h = 64) {
  Image d(w, h, 1);
  MemImg_DrawPolygon(&d.m, nullptr, v.data(), 0, nullptr, 0xFFFFFFFFu);
  PixelSet out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (ReadPixel(d.m, x, y)) out.insert({x, y});
  return out;
}

std::set<int> Rows(const PixelSet& s) {
  std::set<int> rows;
  for (auto& p : s) rows.insert(p.second);
  return rows;
}

// ---------------------------------------------------------------- set-up

TEST(MemImgPolygonSetUp, LinesAndPointsAreRefused) {
  const MEMIMG_VERTEX cases[][3] = {
      {{0, 0, 0, 0}, {5, 5, 0, 0}, {10, 10, 0, 0}},  // collinear
      {{3, 4, 0, 0}, {3, 4, 0, 0}, {9, 1, 0, 0}},    // two equal
      {{1, 7, 0, 0}, {5, 7, 0, 0}, {9, 7, 0, 0}},    // one row
  };
  for (const auto& c : cases) {
    memimg::PolygonSetUp t;
    EXPECT_FALSE(memimg::SetUpPolygon(c, t));
    EXPECT_TRUE(Drawn({c[0], c[1], c[2]}).empty());
  }
}

TEST(MemImgPolygonSetUp, SidesOfEachCase) {
  struct Case {
    MEMIMG_VERTEX v[3];
    int leftEdges, rightEdges;
    int64_t leftX, rightX, secondX;  // start x of the first left and right edge, and of a second edge
  };
  const int64_t h = kOne / 2;
  const Case cases[] = {
      // flat top: the top vertex with the greater x starts the right side
      {{{10, 0, 0, 0}, {2, 0, 0, 0}, {6, 8, 0, 0}}, 1, 1, 2 * kOne + h, 10 * kOne + h, 0},
      {{{2, 0, 0, 0}, {10, 0, 0, 0}, {6, 8, 0, 0}}, 1, 1, 2 * kOne + h, 10 * kOne + h, 0},
      // flat bottom
      {{{6, 0, 0, 0}, {10, 8, 0, 0}, {2, 8, 0, 0}}, 1, 1, 6 * kOne + h, 6 * kOne + h, 0},
      // middle vertex on the left: the second left edge starts at it
      {{{6, 0, 0, 0}, {0, 4, 0, 0}, {8, 10, 0, 0}}, 2, 1, 6 * kOne + h, 6 * kOne + h, 0 * kOne + h},
      // on the right: the second right edge starts one unit right of it
      {{{6, 0, 0, 0}, {12, 4, 0, 0}, {4, 10, 0, 0}}, 1, 2, 6 * kOne + h, 6 * kOne + h, 12 * kOne + h + 1},
  };
  for (const Case& c : cases) {
    memimg::PolygonSetUp t;
    ASSERT_TRUE(memimg::SetUpPolygon(c.v, t));
    EXPECT_EQ(t.left.count, c.leftEdges);
    EXPECT_EQ(t.right.count, c.rightEdges);
    EXPECT_EQ(t.left.edges[0].x, c.leftX);
    EXPECT_EQ(t.right.edges[0].x, c.rightX);
    if (c.leftEdges == 2) {
      EXPECT_EQ(t.left.edges[1].x, c.secondX);
    }
    if (c.rightEdges == 2) {
      EXPECT_EQ(t.right.edges[1].x, c.secondX);
      EXPECT_EQ(t.right.edges[1].step, (c.v[2].x * kOne + h - c.secondX) / 6);
    }
  }
}

TEST(MemImgPolygonSetUp, ReferenceIsTheLeftmostVertex) {
  // Two vertices share the least x: the earlier one is the reference.
  const MEMIMG_VERTEX v[3] = {{9, 1, 90, 10}, {2, 8, 20, 80}, {2, 3, 21, 30}};
  memimg::PolygonSetUp t;
  ASSERT_TRUE(memimg::SetUpPolygon(v, t));
  EXPECT_EQ(t.refX, 2);
  EXPECT_EQ(t.refY, 8);
  EXPECT_EQ(t.refU, 20 * kOne);
  EXPECT_EQ(t.refV, 80 * kOne);
  // Left of column 0 the reference column is truncated toward zero; rows
  // are the vertex's own, above row 0 too.
  const MEMIMG_VERTEX w[3] = {{-5, -5, 0, 0}, {20, -5, 25, 0}, {-5, 20, 0, 25}};
  ASSERT_TRUE(memimg::SetUpPolygon(w, t));
  EXPECT_EQ(t.refX, -4);
  EXPECT_EQ(t.refY, -5);
  EXPECT_EQ(t.dudx, kOne);
  EXPECT_EQ(t.dvdy, kOne);
  EXPECT_EQ(t.dudy, 0);
  EXPECT_EQ(t.dvdx, 0);
}

// ---------------------------------------------------------------- walk

TEST_F(MemImgPolygon, RowsFromTheTopVertexToTheBottomVertexExcluded) {
  EXPECT_EQ(Rows(Drawn({{5, 10, 0, 0}, {30, 15, 0, 0}, {12, 20, 0, 0}})), (std::set<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
  EXPECT_EQ(Rows(Drawn({{5, 10, 0, 0}, {30, 11, 0, 0}, {12, 12, 0, 0}})), (std::set<int>{10, 11}));
}

// The rows do not depend on where the top lies: moved up by 13, a triangle
// draws the same pixels 13 rows up, the rows above 0 cut off.
TEST_F(MemImgPolygon, ATriangleAboveRowZeroDrawsItsOwnRows) {
  const std::vector<MEMIMG_VERTEX> shapes[] = {
      {{5, 10, 0, 0}, {30, 15, 0, 0}, {12, 30, 0, 0}},  // middle vertex right
      {{20, 10, 0, 0}, {2, 18, 0, 0}, {30, 30, 0, 0}},  // middle vertex left
      {{5, 10, 0, 0}, {30, 10, 0, 0}, {12, 30, 0, 0}},  // flat top
  };
  for (const auto& shape : shapes)
    for (int up : {7, 13, 16}) {
      PixelSet want;
      for (auto [x, y] : Drawn(shape))
        if (y - up >= 0) want.insert({x, y - up});
      std::vector<MEMIMG_VERTEX> moved = shape;
      for (auto& v : moved) v.y -= up;
      EXPECT_EQ(Drawn(moved), want) << "up " << up;
    }
}

TEST_F(MemImgPolygon, SpansIncludeTheirRightColumn) {
  // Flat top from column 3 to column 7 over two rows: row 0 draws 3..7.
  PixelSet row0;
  for (auto p : Drawn({{3, 0, 0, 0}, {7, 0, 0, 0}, {5, 2, 0, 0}}))
    if (p.second == 0) row0.insert(p);
  EXPECT_EQ(row0, (PixelSet{{3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}));
  // Both sides from the top vertex: its row draws its own column only.
  PixelSet top;
  for (auto p : Drawn({{9, 4, 0, 0}, {2, 12, 0, 0}, {20, 12, 0, 0}}))
    if (p.second == 4) top.insert(p);
  EXPECT_EQ(top, (PixelSet{{9, 4}}));
}

TEST_F(MemImgPolygon, AReversedSpanDrawsNothing) {
  // A sliver whose right side crosses left of its left side below the
  // middle vertex: rows there draw nothing.
  memimg::PolygonSetUp t;
  const MEMIMG_VERTEX v[3] = {{10, 0, 0, 0}, {11, 1, 0, 0}, {0, 40, 0, 0}};
  ASSERT_TRUE(memimg::SetUpPolygon(v, t));
  const PixelSet drawn = Drawn({v[0], v[1], v[2]});
  for (int row = 1; row < 40; ++row) {
    // Columns by the edges, as the walk computes them.
    const auto& l = t.left.edges[0];
    const auto& r = t.right.count == 2 && row >= t.right.edges[1].row ? t.right.edges[1] : t.right.edges[0];
    const int64_t first = (l.x + (row - l.row) * l.step) / kOne, last = (r.x + (row - r.row) * r.step) / kOne;
    int count = 0;
    for (auto p : drawn) count += p.second == row;
    EXPECT_EQ(count, std::max<int64_t>(0, last - first + 1)) << "row " << row;
  }
}

// A 6 x 4 source mapped 1:1 onto the triangle with its right angle at
// (x0, y0): the texel of a pixel is its offset from there.
struct Mapped {
  int x0, y0;
  std::vector<MEMIMG_VERTEX> Vertices(int w, int h) const {
    return {{x0, y0, 0, 0}, {x0 + w, y0, w, 0}, {x0, y0 + h, 0, h}};
  }
};

TEST_F(MemImgPolygon, TexelsFollowTheMappingInsideTheSourceOnly) {
  Image s(6, 4, 1), d(20, 12, 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) WritePixel(s.m, x, y, 0xFF000000u | uint32_t(y * 16 + x + 1));
  const RECT area = {4, 2, 20, 12};
  MemImg_SetDrawArea(&area);
  const auto v = Mapped{2, 1}.Vertices(6, 4);
  MemImg_DrawPolygon(&d.m, &s.m, v.data(), 0, nullptr, 0);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) {
      const int u = x - 2, t = y - 1;
      // Row 1 + t ends at column trunc(8.5 - t * 1.5 + 0.5 step rounding); the
      // texel test drops u = 6 (the right-hand corner) and the draw area the
      // first columns and row.
      const int64_t step = (2 * kOne + kOne / 2 - (8 * kOne + kOne / 2)) / 4;
      const int64_t last = (8 * kOne + kOne / 2 + t * step) / kOne;
      const bool covered = t >= 0 && t < 4 && x >= 2 && x <= last && u < 6 && x >= 4 && y >= 2;
      EXPECT_EQ(ReadPixel(d.m, x, y), covered ? 0xFF000000u | uint32_t(t * 16 + u + 1) : 0u) << x << "," << y;
    }
}

// ---------------------------------------------------------------- variants

// Every kernel variant on the mapped triangle, and the flat triangle of
// every mode, against the scalar model.
void ExpectEveryVariantAgreesWithTheModel() {
  std::mt19937 rng(4242);
  MemImg_SetBlendGraphParam(60, 100);
  const int w = 7, h = 5, x0 = 3, y0 = 2;
  const int64_t step = -(int64_t{w} * kOne) / h;
  auto lastColumn = [&](int t) { return ((x0 + w) * kOne + kOne / 2 + t * step) / kOne; };
  for (const Variant& v : AllVariants()) {
    SCOPED_TRACE(testing::Message() << "type " << v.colorType << " pal " << v.palette << " alpha " << v.alpha
                                    << " trans " << v.trans << " graph " << v.graph << " bright " << v.bright
                                    << " mode " << v.mode << " p " << v.p);
    Scene scene(v, w, h, rng);
    MemImg_SetDrawBlendMode(v.mode, v.p);
    MemImg_SetDrawBright(v.bright ? 0x40C0FE : 0xAAFFFFFF);
    std::vector<uint32_t> before(16 * 12);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) before[y * 16 + x] = ReadPixel(scene.destination, x, y);
    const auto vertices = Mapped{x0, y0}.Vertices(w, h);
    MemImg_DrawPolygon(&scene.destination, &scene.source, vertices.data(), v.trans, v.graph ? &scene.graph : nullptr,
                       0);
    const ModelSetup model = scene.Model(v);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        const int sx = x - x0, sy = y - y0;
        uint32_t want = before[y * 16 + x];
        if (sy >= 0 && sy < h && sx >= 0 && sx < w && x <= lastColumn(sy)) {
          const uint32_t raw = v.palette ? scene.source.pixels[sy * scene.source.base->pitch + sx]
                                         : ReadPixel(scene.source, sx, sy) & (v.colorType == 1 ? ~0u : 0xFFFFu);
          want = ModelPixel(model, raw, scene.AlphaAt(sx, sy), ReadPixel(scene.graph, sx, sy), want);
        }
        ASSERT_EQ(ReadPixel(scene.destination, x, y), want) << "at " << x << "," << y;
      }
    // The flat triangle of the same mode: the colour tinted first, then
    // drawn without options.
    if (v.palette || v.alpha || v.trans || v.graph) continue;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) before[y * 16 + x] = ReadPixel(scene.destination, x, y);
    const uint32_t colour = v.colorType == 1 ? rng() : rng() & 0xFFFFu;
    MemImg_DrawPolygon(&scene.destination, nullptr, vertices.data(), 1, &scene.graph, colour);
    ModelSetup flat = model;
    flat.bright = 0xFFFFFF;
    const uint32_t b = g_MemImgDrawState.brightColor;
    uint32_t tinted;
    if (v.colorType == 1)
      tinted = (colour & 0xFF000000u) | uint32_t(M((b >> 16) & 0xFF, (colour >> 16) & 0xFF)) << 16 |
               uint32_t(M((b >> 8) & 0xFF, (colour >> 8) & 0xFF)) << 8 | uint32_t(M(b & 0xFF, colour & 0xFF));
    else
      tinted = uint32_t(M((b >> 16) & 0xFF, colour >> 11)) << 11 | uint32_t(M((b >> 8) & 0xFF, (colour >> 5) & 0x3F))
                                                                      << 5 |
               uint32_t(M(b & 0xFF, colour & 0x1F));
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        const int sx = x - x0, sy = y - y0;
        uint32_t want = before[y * 16 + x];
        if (sy >= 0 && sy < h && sx >= 0 && x <= lastColumn(sy)) want = ModelPixel(flat, tinted, 255, 0, want);
        ASSERT_EQ(ReadPixel(scene.destination, x, y), want) << "flat at " << x << "," << y;
      }
  }
}

TEST_F(MemImgPolygon, EveryVariantAgreesWithTheModel) { ExpectEveryVariantAgreesWithTheModel(); }
TEST_F(MemImgPolygon, EveryVariantAgreesWithTheModelOnThePortableLoops) {
  memimg::SetPortableLoops(true);
  ExpectEveryVariantAgreesWithTheModel();
}

// ---------------------------------------------------------------- values

// One pixel drawn at (0, 0) from a one-pixel source by the triangle that
// covers (0, 0) and (1, 0), whose second pixel has u = width and is left.
uint32_t DrawOne(int type, int alphaFlag, uint32_t source, int alpha, uint32_t destination, int mode, int p,
                 int trans, bool graph) {
  Image s(1, 1, type, 0, alphaFlag), d(2, 1, type), g(1, 1, 2);
  WritePixel(s.m, 0, 0, source);
  if (alphaFlag) s.m.pixels[type == 1 ? 3 : 2] = static_cast<BYTE>(alpha);
  s.m.base->transparencyFlag = 1;
  s.m.base->transparentColor = 0x12345;
  WritePixel(d.m, 0, 0, destination);
  WritePixel(d.m, 1, 0, destination);
  WritePixel(g.m, 0, 0, 200);
  MemImg_SetBlendGraphParam(0, 255);  // every entry 255
  MemImg_SetDrawBlendMode(mode, p);
  const MEMIMG_VERTEX v[3] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}};
  MemImg_DrawPolygon(&d.m, &s.m, v, trans, graph ? &g.m : nullptr, 0);
  EXPECT_EQ(ReadPixel(d.m, 1, 0), destination) << "u = width is drawn";
  return ReadPixel(d.m, 0, 0);
}

TEST_F(MemImgPolygon, ListedValuesOfEachMode) {
  struct Case {
    int type, alphaFlag;
    uint32_t source;
    int alpha;
    uint32_t destination;
    int mode, p, trans;
    bool graph;
    uint32_t want;
  };
  const Case cases[] = {
      // no blend: graph fade at 255, alpha fade against the opaque copy
      {1, 0, 0x0000FF, 0, 0x000000, 0, 0, 0, true, 0x0000FE},
      {1, 1, 0x0000FF, 255, 0x000000, 0, 0, 1, false, 0xFF0000FF},
      {1, 1, 0x0000FF, 254, 0x000000, 0, 0, 1, false, 0x0000FD},
      {1, 1, 0x0000FF, 100, 0x000000, 0, 0, 0, false, 0x640000FF},  // opaque without transparency
      {0, 0, 0xF800, 0, 0x0000, 0, 0, 0, true, 0xF000},
      // alpha blend
      {1, 0, 0x0000FF, 0, 0x000000, 1, 128, 0, false, 0x00007F},
      {1, 0, 0x000000, 0, 0x0000FF, 1, 128, 0, false, 0x00007F},
      {1, 0, 0x0000FF, 0, 0x000000, 1, 1, 0, false, 0x000000},
      {1, 0, 0x000000, 0, 0x0000FF, 1, 1, 0, false, 0x0000FE},
      {0, 0, 0xF800, 0, 0x0000, 1, 128, 0, false, 0x7800},
      {0, 0, 0x0000, 0, 0xF800, 1, 128, 0, false, 0x8000},
      {1, 0, 0x0000FF, 0, 0x000000, 1, 254, 0, true, 0x0000FC},
      // add
      {1, 0, 0x808080, 0, 0x808080, 2, 255, 0, false, 0x01FFFFFF},
      {0, 0, 0x0400, 0, 0x0400, 2, 255, 0, false, 0x0FC0},
      {1, 1, 0x0000FF, 255, 0x000000, 2, 255, 1, false, 0x0000FF},
      {1, 1, 0x0000FF, 254, 0x000000, 2, 255, 1, false, 0x0000FC},
      {1, 0, 0x0000FF, 0, 0x000000, 2, 255, 0, true, 0x0000FD},
      // subtract: green and red without their lowest bit, filled from the borrow
      {1, 0, 0x404040, 0, 0x808080, 3, 255, 0, false, 0x00414140},
      {1, 0, 0xFFFFFF, 0, 0xFFFFFFFF, 3, 255, 0, false, 0x00010100},
      {1, 0, 0x010101, 0, 0x000000, 3, 255, 0, false, 0x00010000},
      {0, 0, 0xFFFF, 0, 0xFFFF, 3, 255, 0, false, 0x0800},
      // multiply: white on white darkens
      {1, 0, 0xFFFFFF, 0, 0xFFFFFF, 4, 0, 0, false, 0x00FEFEFE},
      {0, 0, 0xFFFF, 0, 0xFFFF, 4, 0, 0, false, 0xF7DE},
      {1, 1, 0xFFFFFF, 255, 0xFFFFFF, 4, 0, 1, false, 0x00FEFEFE},
      {1, 1, 0xFFFFFF, 254, 0xFFFFFF, 4, 0, 1, false, 0x00FCFCFC},
      // inverted source
      {1, 0, 0x000000, 0, 0x000000, 10, 255, 0, false, 0x00FEFEFE},
      {1, 0, 0xFFFFFF, 0, 0xFFFFFF, 10, 255, 0, false, 0x000000},
      {0, 0, 0x0000, 0, 0x1234, 10, 255, 0, false, 0xFFFF},
      // weighted multiply at P = 0 leaves the pixel
      {1, 0, 0x123456, 0, 0x654321, 11, 0, 0, false, 0x654321},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " p " << c.p << " source " << std::hex << c.source);
    EXPECT_EQ(DrawOne(c.type, c.alphaFlag, c.source, c.alpha, c.destination, c.mode, c.p, c.trans, c.graph), c.want);
  }
}

// Alpha 0 under transparency leaves the pixel in every mode, as the blits
// do; without transparency the texel is opaque.
TEST_F(MemImgPolygon, AlphaZeroUnderTransparencyLeavesThePixelInEveryMode) {
  for (int type : {0, 1})
    for (int mode : {0, 1, 2, 3, 4, 10, 11}) {
      SCOPED_TRACE(testing::Message() << "type " << type << " mode " << mode);
      const uint32_t d = type == 1 ? 0x00808080u : 0x8410u;
      EXPECT_EQ(DrawOne(type, 1, 0x5555, 0, d, mode, 200, 1, false), d);
    }
  EXPECT_EQ(DrawOne(1, 1, 0x555555, 0, 0x808080, 4, 200, 0, false), 0x002A2A2Au);
}

TEST_F(MemImgPolygon, RefusedCalls) {
  Image s16(4, 4, 0), s32(4, 4, 1), d32(8, 8, 1), pal(8, 8, 1, 1), alpha(8, 8, 1, 0, 1);
  MemImg_Clear(&s32.m, nullptr, 0x00FF00);
  const MEMIMG_VERTEX v[3] = {{0, 0, 0, 0}, {4, 0, 4, 0}, {0, 4, 0, 4}};
  for (MEMIMG* d : {&d32.m, &pal.m, &alpha.m}) {
    MemImg_DrawPolygon(d, &s16.m, v, 0, nullptr, 0);  // another colour type
    if (d != &d32.m) MemImg_DrawPolygon(d, &s32.m, v, 0, nullptr, 0);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_EQ(ReadPixel(*d, x, y), 0u);
  }
  // A blend graph narrower than the source draws nothing; modes 5 to 9
  // and 12 nothing; mode 3 at P = 0 nothing, also from a palette source.
  Image g(3, 4, 2), p32(4, 4, 1, 1);
  MemImg_DrawPolygon(&d32.m, &s32.m, v, 0, &g.m, 0);
  for (int mode : {5, 9, 12}) {
    MemImg_SetDrawBlendMode(mode, 128);
    MemImg_DrawPolygon(&d32.m, &s32.m, v, 0, nullptr, 0);
  }
  MemImg_Clear(&d32.m, nullptr, 0x00808080);
  MemImg_SetDrawBlendMode(3, 0);
  MemImg_DrawPolygon(&d32.m, &p32.m, v, 0, nullptr, 0);
  MemImg_DrawPolygon(&d32.m, nullptr, v, 0, nullptr, 0x101010);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(ReadPixel(d32.m, x, y), 0x00808080u);
}

// Coordinates far beyond 16 bits: a huge triangle whose visible part is the
// draw area draws it as the same mapping does near the origin, and a source
// wider than 8191 texels is read where the mapping says.
TEST_F(MemImgPolygon, CoordinatesBeyondSixteenBits) {
  Image s(20000, 2, 1), d(16, 16, 1), near(16, 16, 1);
  for (int x = 0; x < 20000; ++x) WritePixel(s.m, x, 0, uint32_t(x) | 0xFF000000u);
  for (int x = 0; x < 20000; ++x) WritePixel(s.m, x, 1, uint32_t(x) | 0xFE000000u);
  // Texels 19990.. shown from column 0: u = x + 19990 along every row.
  const int big = 1 << 28;
  const MEMIMG_VERTEX v[3] = {{0, -big, 19990, -big}, {big, -big, 19990 + big, -big}, {0, big, 19990, big}};
  MemImg_DrawPolygon(&d.m, &s.m, v, 0, nullptr, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint32_t want = 19990 + x < 20000 && y < 2 ? (uint32_t(19990 + x) | (y ? 0xFE000000u : 0xFF000000u)) : 0u;
      EXPECT_EQ(ReadPixel(d.m, x, y), want) << x << "," << y;
    }
}

}  // namespace
