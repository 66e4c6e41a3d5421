// Direct3D 9 shapes on the stand-in device, read from the draws it was
// given: boxes and outlines, lines, triangles, quadrangles, circle and oval
// points and spans, and the chunks of 2000 vertices.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_DispatchShape.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_Spans.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "tests/fixtures/CircleModel.h"
#include "tests/fixtures/D3D9BackEndFixture.h"

using namespace ViRer;
using circle_model::MidpointCircle;
using circle_model::Pixels;
using circle_model::RowExtents;

namespace {

struct ShapeVertex {
  float x, y, z, rhw;
  DWORD color;
};
// Vertices copies raw bytes into this struct, so its size has to equal the draw's stride: four
// floats make 16 bytes and the colour adds 4.
static_assert(sizeof(ShapeVertex) == 20);

class D3D9ShapeTest : public D3D9BackEndTest {
 protected:
  void SetUp() override {
    D3D9BackEndTest::SetUp();
    saved = g_DrawState;
    savedHardware = g_BaseImageScreen.hardwareDrawing;
    g_BaseImageScreen.hardwareDrawing = 1;
    UsePlainDrawState();
    g_DrawState.DrawArea = RECT{0, 0, 640, 480};
    // This depth should come back as z in the vertices.
    g_DrawState.Depth2DZ = 0.25f;
    g_DrawState.CullMode = 0;
    // Filled circles and ovals are expected with this half-pixel shift, while boxes, lines and
    // thick outlines are expected without it.
    GD3D9.DrawOffsetX = GD3D9.DrawOffsetY = -0.5f;
    Graphics_D3D9_State_RefreshAll();
    // Attached last, so that nothing drawn during the setup can end up in a test's first read.
    Dev().drawLog = &log;
  }
  void TearDown() override {
    // The log dies with the fixture object, so the device must let go of it before the base
    // teardown does any more work.
    Dev().drawLog = nullptr;
    g_DrawState = saved;
    g_BaseImageScreen.hardwareDrawing = savedHardware;
    FreeGraphicsWorkBuffers();
    D3D9BackEndTest::TearDown();
  }
  // The draws since the last call, with the batch sent first.
  std::vector<D3D9DrawRecord> Take() {
    // A shape may still be waiting in the batch; without this flush it would be missing here and
    // turn up in a later read.
    Graphics_D3D9_FlushVertex(0);
    std::vector<D3D9DrawRecord> out;
    // Swapping empties the log but keeps the same vector object, the one the device still points
    // to.
    out.swap(log);
    return out;
  }
  static std::vector<ShapeVertex> Vertices(const D3D9DrawRecord& record) {
    EXPECT_EQ(20u, record.stride);
    // The count comes from the byte size: 120 bytes are 6 vertices.
    std::vector<ShapeVertex> out(record.vertices.size() / sizeof(ShapeVertex));
    std::memcpy(out.data(), record.vertices.data(), out.size() * sizeof(ShapeVertex));
    return out;
  }
  // The one draw since the last call.
  std::vector<ShapeVertex> Single(D3DPRIMITIVETYPE type) {
    std::vector<D3D9DrawRecord> draws = Take();
    EXPECT_EQ(1u, draws.size());
    // An empty result makes the caller's size assertion stop the test before it indexes a vertex
    // that is not there.
    if (draws.size() != 1) return {};
    EXPECT_EQ(type, draws[0].type);
    return Vertices(draws[0]);
  }
  // The spans of line-list draws, by row: (left, right end).
  std::map<int, std::vector<std::pair<float, float>>> Spans() {
    // A row maps to a list of spans, not to one span, so a row drawn twice shows up as two entries
    // and fails a comparison.
    std::map<int, std::vector<std::pair<float, float>>> rows;
    for (const D3D9DrawRecord& draw : Take()) {
      EXPECT_EQ(D3DPT_LINELIST, draw.type);
      const std::vector<ShapeVertex> v = Vertices(draw);
      // A line list uses two vertices per line, so the walk goes in pairs; both ends must lie on
      // the same row.
      for (size_t i = 0; i + 1 < v.size(); i += 2) {
        EXPECT_EQ(v[i].y, v[i + 1].y);
        rows[int(v[i].y)].push_back({v[i].x, v[i + 1].x});
      }
    }
    return rows;
  }
  Pixels Points() {
    Pixels out;
    for (const D3D9DrawRecord& draw : Take()) {
      EXPECT_EQ(D3DPT_POINTLIST, draw.type);
      // The coordinates are cut to whole pixels so that they can be compared with the circle
      // model's integer points.
      for (const ShapeVertex& v : Vertices(draw)) out.insert({int(v.x), int(v.y)});
    }
    return out;
  }

  GRAPHICS_DRAW_STATE saved{};
  int savedHardware = 0;
  std::vector<D3D9DrawRecord> log;
};

TEST_F(D3D9ShapeTest, ShapeColourIsTheCodeUnderTheDrawColour) {
  GD3D9.Batch.DrawColor = 0x80FF8040;
  // The top byte of the shape's colour is 0, yet the result is expected to carry the draw colour's
  // alpha, 0x80.
  ASSERT_EQ(0, Graphics_D3D9_RenderLine(0, 0, 5, 5, 0x00FF80FF));
  const std::vector<ShapeVertex> v = Single(D3DPT_LINELIST);
  ASSERT_EQ(2u, v.size());
  // Each colour channel is multiplied by the draw colour's and divided by 255, rounding down.
  // Green gives 128 * 128 / 255 = 64, blue gives 255 * 64 / 255 = 64 and red stays 255, so the
  // vertex holds 0x80FF4040.
  const DWORD expected = 0x80000000u | (0xFFu << 16) | ((0x80u * 0x80u / 255) << 8) | (0xFFu * 0x40u / 255);
  EXPECT_EQ(expected, v[0].color);
  EXPECT_EQ(expected, v[1].color);
  EXPECT_FLOAT_EQ(0.25f, v[0].z);
}

TEST_F(D3D9ShapeTest, BoxOutlineIsTheSameFourBandsInAnyCornerOrder) {
  struct Band {
    float l, t, r, b;
  };
  // The right and bottom edges are exclusive and the bands don't overlap: 10 + 9 + 9 + 8 = 36
  // pixels, the rim of a 10 x 10 box. An overlap at a corner would be blended twice under a
  // translucent colour.
  const Band bands[4] = {{0, 0, 10, 1}, {9, 1, 10, 10}, {0, 1, 1, 10}, {1, 9, 9, 10}};
  // The same box from each of its corners to the opposite one, so the code has to sort the
  // coordinates before it builds the bands.
  const int corners[4][4] = {{0, 0, 10, 10}, {10, 0, 0, 10}, {10, 10, 0, 0}, {0, 10, 10, 0}};
  for (const auto& c : corners) {
    ASSERT_EQ(0, Graphics_D3D9_RenderBoxOutline(c[0], c[1], c[2], c[3], 0xFFFFFF));
    const std::vector<ShapeVertex> v = Single(D3DPT_TRIANGLELIST);
    ASSERT_EQ(24u, v.size());
    for (int band = 0; band < 4; ++band) {
      const Band& e = bands[band];
      // Two triangles per band: left-top, right-top, left-bottom, then right-bottom, left-bottom,
      // right-top. Both turn the same way, so a cull mode treats them alike.
      const float xs[6] = {e.l, e.r, e.l, e.r, e.l, e.r}, ys[6] = {e.t, e.t, e.b, e.b, e.b, e.t};
      for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(xs[i], v[band * 6 + i].x) << "band " << band << " vertex " << i;
        EXPECT_EQ(ys[i], v[band * 6 + i].y) << "band " << band << " vertex " << i;
        EXPECT_EQ(0xFFFFFFFFu, v[band * 6 + i].color);
      }
    }
  }
}

TEST_F(D3D9ShapeTest, FilledBoxIsCutToTheDrawAreaAndColouredInTheFirstVertexOfEachTriangle) {
  g_DrawState.DrawArea = RECT{10, 10, 50, 40};
  // The x ends come in reverse. Sorted, the box is 0 to 60 by 20 to 30, and the draw area cuts it
  // to 10 to 50 while the rows already fit.
  ASSERT_EQ(0, Graphics_D3D9_RenderFillBox(60, 30, 0, 20, 0x00FF00));
  const std::vector<ShapeVertex> v = Single(D3DPT_TRIANGLELIST);
  ASSERT_EQ(6u, v.size());
  const float xs[6] = {10, 50, 10, 50, 10, 50}, ys[6] = {20, 20, 30, 30, 30, 20};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(xs[i], v[i].x);
    EXPECT_EQ(ys[i], v[i].y);
  }
  // Flat shading takes a triangle's colour from its first vertex, so vertices 0 and 3 are the ones
  // that count; the other four are not checked.
  EXPECT_EQ(0xFF00FF00u, v[0].color);
  EXPECT_EQ(0xFF00FF00u, v[3].color);
  // A box wholly outside the area still answers 0, it just draws nothing.
  ASSERT_EQ(0, Graphics_D3D9_RenderFillBox(60, 0, 70, 5, 0x00FF00));
  EXPECT_TRUE(Take().empty());
}

TEST_F(D3D9ShapeTest, AxisLinesEndATenthShortAndDiagonalsAsGiven) {
  struct Case {
    int x1, y1, x2, y2;
    float endX, endY;
  };
  // The end moves back towards the start, so the sign depends on the direction: going right 10
  // becomes 9.9, going left 0 becomes 0.1. A diagonal keeps both end coordinates.
  const Case cases[] = {{0, 5, 10, 5, 9.9f, 5},  {10, 5, 0, 5, 0.1f, 5}, {3, 0, 3, 8, 3, 7.9f},
                        {3, 8, 3, 0, 3, 0.1f},   {0, 0, 7, 4, 7, 4}};
  for (const Case& c : cases) {
    ASSERT_EQ(0, Graphics_D3D9_RenderLine(c.x1, c.y1, c.x2, c.y2, 0xFFFFFF));
    const std::vector<ShapeVertex> v = Single(D3DPT_LINELIST);
    ASSERT_EQ(2u, v.size());
    EXPECT_EQ(float(c.x1), v[0].x);
    EXPECT_EQ(float(c.y1), v[0].y);
    EXPECT_FLOAT_EQ(c.endX, v[1].x);
    EXPECT_FLOAT_EQ(c.endY, v[1].y);
  }
  // Start and end are equal, so there is no line to send, but the call still succeeds.
  ASSERT_EQ(0, Graphics_D3D9_RenderLine(4, 4, 4, 4, 0xFFFFFF));
  EXPECT_TRUE(Take().empty());
}

TEST_F(D3D9ShapeTest, FilledTriangleOrderFollowsTheCullMode) {
  struct Case {
    int cull;
    int x3, y3;  // (0, 0), (10, 0) and this corner
    bool swapped;
  };
  // (0,0),(10,0),(0,10): c = 100; (0,0),(10,0),(0,-10): c = -100.
  const Case cases[] = {{0, 0, 10, false}, {0, 0, -10, false}, {1, 0, 10, false}, {1, 0, -10, true},
                        {2, 0, 10, true},  {2, 0, -10, false}, {1, 5, 0, true},   {2, 5, 0, true}};
  for (const Case& c : cases) {
    g_DrawState.CullMode = c.cull;
    ASSERT_EQ(0, Graphics_D3D9_RenderTriangle(0, 0, 10, 0, c.x3, c.y3, 0xFFFFFF, 1));
    const std::vector<ShapeVertex> v = Single(D3DPT_TRIANGLELIST);
    ASSERT_EQ(3u, v.size());
    // The second and third corners have different x values in each case, so x alone tells whether
    // they were swapped.
    EXPECT_EQ(c.swapped ? float(c.x3) : 10.0f, v[1].x) << "cull " << c.cull << " corner " << c.x3 << "," << c.y3;
    EXPECT_EQ(c.swapped ? 10.0f : float(c.x3), v[2].x) << "cull " << c.cull << " corner " << c.x3 << "," << c.y3;
  }
  // The cull mode is still 2 from the last case, under which a fill of these corners would be
  // swapped. The outline keeps the given order, and its first edge ends at 10, not a tenth short
  // as a single axis line does.
  ASSERT_EQ(0, Graphics_D3D9_RenderTriangle(0, 0, 10, 0, 0, 10, 0xFFFFFF, 0));
  const std::vector<ShapeVertex> v = Single(D3DPT_LINELIST);
  ASSERT_EQ(6u, v.size());
  const float xs[6] = {0, 10, 10, 0, 0, 0}, ys[6] = {0, 0, 0, 10, 10, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(xs[i], v[i].x);
    EXPECT_EQ(ys[i], v[i].y);
  }
}

TEST_F(D3D9ShapeTest, QuadrangleOutlineClosesAndFillTurnsWithTheWinding) {
  const float clockwise[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  ASSERT_EQ(0, Graphics_D3D9_RenderQuadrangle(clockwise, 0xFFFFFF, 0));
  std::vector<ShapeVertex> v = Single(D3DPT_LINESTRIP);
  // A line strip does not close by itself, so the first corner is sent again as the fifth vertex.
  ASSERT_EQ(5u, v.size());
  EXPECT_EQ(0.0f, v[4].x);
  EXPECT_EQ(0.0f, v[4].y);
  // Strip P1, A, B, P3 with c1 = 100 and c2 = 100: A = P2, B = P4.
  ASSERT_EQ(0, Graphics_D3D9_RenderQuadrangle(clockwise, 0xFFFFFF, 1));
  v = Single(D3DPT_TRIANGLESTRIP);
  ASSERT_EQ(4u, v.size());
  EXPECT_EQ(10.0f, v[1].x);
  EXPECT_EQ(0.0f, v[1].y);
  EXPECT_EQ(0.0f, v[2].x);
  EXPECT_EQ(10.0f, v[2].y);
  EXPECT_EQ(10.0f, v[3].y);
  EXPECT_EQ(10.0f, v[3].x);
  // The same square the other way round. Exchanging A and B gives the strip (0,0), (10,0), (0,10)
  // again, so the fill turns the same way for both windings.
  const float anticlockwise[4][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  ASSERT_EQ(0, Graphics_D3D9_RenderQuadrangle(anticlockwise, 0xFFFFFF, 1));
  v = Single(D3DPT_TRIANGLESTRIP);
  ASSERT_EQ(4u, v.size());
  EXPECT_EQ(10.0f, v[1].x);  // A = P4
  EXPECT_EQ(0.0f, v[1].y);
  EXPECT_EQ(0.0f, v[2].x);  // B = P2
  EXPECT_EQ(10.0f, v[2].y);
}

TEST_F(D3D9ShapeTest, RadiusZeroIsFourPointsAtTheCentreOrOneSpan) {
  ASSERT_EQ(0, Graphics_D3D9_RenderCircle(20, 30, 0, 0xFFFFFF, 0, 0, 0));
  std::vector<ShapeVertex> v = Single(D3DPT_POINTLIST);
  ASSERT_EQ(4u, v.size());
  // The four axis points of the circle fall together on the centre, and the outline still sends
  // them all.
  for (const ShapeVertex& p : v) {
    EXPECT_EQ(20.0f, p.x);
    EXPECT_EQ(30.0f, p.y);
  }
  ASSERT_EQ(0, Graphics_D3D9_RenderCircle(20, 30, 0, 0xFFFFFF, 1, 0, 0));
  v = Single(D3DPT_LINELIST);
  ASSERT_EQ(2u, v.size());
  // The span covers pixel 20 alone: 20 - 0.5 to 21 - 0.5.
  EXPECT_FLOAT_EQ(19.5f, v[0].x);
  EXPECT_FLOAT_EQ(20.5f, v[1].x);
  EXPECT_EQ(30.0f, v[0].y);
}

TEST_F(D3D9ShapeTest, CircleOutlineIsTheMidpointCircleCutToTheArea) {
  // Only the right edge cuts here. Radius 7 would reach x = 32 and radius 20 would reach 45, while
  // the smallest x is 5 and the smallest row 20; radii 1 and 2 stay uncut.
  g_DrawState.DrawArea = RECT{0, 0, 30, 480};
  for (int r : {1, 2, 7, 20}) {
    ASSERT_EQ(0, Graphics_D3D9_RenderCircle(25, 40, r, 0xFFFFFF, 0, 0, 0));
    Pixels expected;
    for (auto p : MidpointCircle(25, 40, r))
      if (p.first < 30) expected.insert(p);
    EXPECT_EQ(expected, Points()) << "radius " << r;
  }
}

TEST_F(D3D9ShapeTest, OutlinePointsGoInListsOf2000) {
  // Radius 530: about 4 + 8 x 375 points, all inside the area.
  g_DrawState.DrawArea = RECT{0, 0, 1600, 1200};
  ASSERT_EQ(0, Graphics_D3D9_RenderCircle(600, 600, 530, 0xFFFFFF, 0, 0, 0));
  const std::vector<D3D9DrawRecord> draws = Take();
  ASSERT_EQ(2u, draws.size());
  // The first list is full and the second takes the rest, about 3004 - 2000 = 1004 points.
  EXPECT_EQ(2000u, draws[0].primitiveCount);
  EXPECT_GT(draws[1].primitiveCount, 900u);
  EXPECT_LT(draws[1].primitiveCount, 1100u);
  // Apart from the four axis points, the outline comes in groups of eight mirrored points, so a
  // point lost or repeated between the two lists would break the remainder.
  EXPECT_EQ(0u, (draws[0].primitiveCount + draws[1].primitiveCount - 4) % 8);
}

TEST_F(D3D9ShapeTest, FilledCircleDrawsEachRowOnceAtTheOutlinesWidth) {
  // The top edge is at 10, so radius 25 around row 20, which reaches row -5, loses its upper rows;
  // radii 1, 3 and 8 stay whole.
  g_DrawState.DrawArea = RECT{0, 10, 640, 480};
  for (int r : {1, 3, 8, 25}) {
    const int cy = 20;
    ASSERT_EQ(0, Graphics_D3D9_RenderCircle(100, cy, r, 0xFFFFFF, 1, 0, 0));
    const auto rows = Spans();
    std::map<int, std::vector<std::pair<float, float>>> expected;
    // The model's extents include both end pixels. The span runs from the left pixel to one past
    // the right one, each shifted by -0.5, which gives left - 0.5 and right + 0.5.
    for (auto [y, ext] : RowExtents(MidpointCircle(100, cy, r)))
      if (y >= 10) expected[y].push_back({float(ext.first) - 0.5f, float(ext.second) + 0.5f});
    EXPECT_EQ(expected, rows) << "radius " << r;
  }
}

TEST_F(D3D9ShapeTest, RowsOutsideTheFlagBufferAreNeverRead) {
  // The circle reaches above row 0 and below the area's bottom.
  g_DrawState.DrawArea = RECT{0, 0, 64, 20};
  // The circle covers rows -5 to 25 and the oval -20 to 40, against an area of rows 0 to 19. Both
  // go into one read, since only the first and last row drawn matter.
  ASSERT_EQ(0, Graphics_D3D9_RenderCircle(30, 10, 15, 0xFFFFFF, 1, 0, 0));
  ASSERT_EQ(0, Graphics_D3D9_RenderOval(30, 10, 5, 30, 0xFFFFFF, 1, 0, 0));
  const auto rows = Spans();
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(rows.begin()->first, 0);
  EXPECT_LT(rows.rbegin()->first, 20);
}

TEST_F(D3D9ShapeTest, OvalsKeepTheirMirrorsAndEqualRadiiTakeTheWideBranch) {
  struct Case {
    int rx, ry;
  };
  // A wide oval, a tall one, one with a negative radius, which counts by its absolute value, and
  // one with equal radii.
  const Case cases[] = {{12, 5}, {5, 12}, {-9, 4}, {7, 7}};
  for (const Case& c : cases) {
    ASSERT_EQ(0, Graphics_D3D9_RenderOval(100, 100, c.rx, c.ry, 0xFFFFFF, 0, 0, 0));
    const Pixels points = Points();
    const int rx = std::abs(c.rx), ry = std::abs(c.ry);
    // A wide or equal oval must touch its left and right tips, a tall one its top and bottom tips;
    // each line lets the other shape pass.
    EXPECT_TRUE((points.count({100 - rx, 100}) && points.count({100 + rx, 100})) || rx < ry);
    EXPECT_TRUE((points.count({100, 100 - ry}) && points.count({100, 100 + ry})) || rx >= ry);
    for (auto [x, y] : points) {
      // The centre is 100, so the mirror of x is 200 - x, and the same for y.
      EXPECT_TRUE(points.count({200 - x, y}) && points.count({x, 200 - y})) << x << "," << y;
      EXPECT_LE(std::abs(x - 100), rx);
      EXPECT_LE(std::abs(y - 100), ry);
    }
    ASSERT_EQ(0, Graphics_D3D9_RenderOval(100, 100, c.rx, c.ry, 0xFFFFFF, 1, 0, 0));
    const auto rows = Spans();
    // One span for each row from -ry to +ry around the centre: 11 rows for ry = 5.
    EXPECT_EQ(size_t(2 * ry + 1), rows.size());
    for (const auto& [y, spans] : rows) {
      ASSERT_EQ(1u, spans.size()) << "row " << y;
      EXPECT_FLOAT_EQ(200.0f - spans[0].first, spans[0].second) << "row " << y;
    }
  }
  // Equal radii: the wide branch draws the centre row first, end to end.
  ASSERT_EQ(0, Graphics_D3D9_RenderOval(50, 50, 6, 6, 0xFFFFFF, 1, 0, 0));
  // Spans sorts by row and would lose the drawing order, so the first pair is read from the raw
  // draw.
  std::vector<D3D9DrawRecord> draws = Take();
  ASSERT_EQ(1u, draws.size());
  const std::vector<ShapeVertex> v = Vertices(draws[0]);
  ASSERT_GE(v.size(), 2u);
  EXPECT_EQ(50.0f, v[0].y);
  // 50 - 6 - 0.5 on the left and 50 + 6 + 1 - 0.5 on the right.
  EXPECT_FLOAT_EQ(43.5f, v[0].x);
  EXPECT_FLOAT_EQ(56.5f, v[1].x);
  // Unlike a circle, which draws its centre for radius 0, an oval with a zero radius is refused.
  EXPECT_EQ(-1, Graphics_D3D9_RenderOval(50, 50, 0, 6, 0xFFFFFF, 1, 0, 0));
}

TEST_F(D3D9ShapeTest, ThickOutlinesDrawTheirSpansWithoutOffsetsAndThicknessOneIsRefused) {
  EXPECT_EQ(-1, Graphics_D3D9_RenderCircleThick(50, 50, 10, 0xFFFFFF, 1));
  EXPECT_EQ(-1, Graphics_D3D9_RenderOvalThick(50, 50, 10, 6, 0xFFFFFF, 1));
  EXPECT_TRUE(Take().empty());
  ASSERT_EQ(0, Graphics_D3D9_RenderCircleThick(50, 50, 10, 0xFFFFFF, 3));
  const auto rows = Spans();
  ASSERT_EQ(1u, rows.count(50));
  ASSERT_EQ(2u, rows.at(50).size());  // across the hole
  // The expected spans are computed after the drawn ones were copied out, so reusing the span
  // records cannot disturb the result under test.
  THICK_SPAN_RECORD* records = ReserveSpanRecords();
  ASSERT_NE(nullptr, records);
  ASSERT_EQ(0, ComputeCircleThicknessSpans(50, 50, 10, 3, records));
  std::map<int, std::vector<std::pair<float, float>>> expected;
  // The rows 0 to 480 match the fixture's draw area. The segment's right end is inclusive, so the
  // line ends at r + 1, and there is no half-pixel shift.
  VisitSpanSegments(records, 0, 480,
                    [&](int y, int l, int r) { expected[y].push_back({float(l), float(r + 1)}); });
  EXPECT_EQ(expected, rows);
}

TEST_F(D3D9ShapeTest, NoDeviceAnswersMinusOne) {
  IDirect3DDevice9* device = GD3D9.Device;
  GD3D9.Device = nullptr;
  const float q[4][2] = {};
  // These are EXPECTs and not ASSERTs because the test has to reach its last line, which gives the
  // device back for the teardown to use.
  EXPECT_EQ(-1, Graphics_D3D9_RenderFillBox(0, 0, 4, 4, 0));
  EXPECT_EQ(-1, Graphics_D3D9_RenderLine(0, 0, 4, 4, 0));
  EXPECT_EQ(-1, Graphics_D3D9_RenderQuadrangle(q, 0, 1));
  EXPECT_EQ(-1, Graphics_D3D9_RenderCircle(5, 5, 3, 0, 1, 0, 0));
  GD3D9.Device = device;
}

}  // namespace
