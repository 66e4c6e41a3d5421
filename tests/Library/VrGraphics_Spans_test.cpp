/*
 * Checks the row records that the span functions compute for circles, rings and ovals against
 * pixel sets built independently from circle_model, against the ellipse formula and against fixed
 * rows. A test sets the draw area, reserves records for its rows, has a shape computed into them
 * and expands the segments back into pixels to compare. The draw area and the work buffers are
 * global state: the area must be set before the records are reserved, and the buffers are freed
 * after each test. The last test exercises those buffers directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_Spans.h"
#include "tests/fixtures/CircleModel.h"

using namespace ViRer;

namespace {

using circle_model::MidpointCircle;
using circle_model::Pixels;
using circle_model::RowExtents;

// A ring: each row of the outer circle from its leftmost to its rightmost
// pixel, less the pixels strictly between the inner circle's pixels that
// lie nearest the centre on either side.
Pixels RingModel(int cx, int cy, int outer, int inner, int top, int bottom) {
  const Pixels innerPixels = MidpointCircle(cx, cy, inner);
  std::map<int, std::pair<int, int>> hole;  // y -> (largest x <= cx, smallest x >= cx)
  for (auto [x, y] : innerPixels) {
    // The first pixel of a row starts with limits far outside any coordinate used here; later
    // pixels of that row get the same entry back and narrow it.
    auto& h = hole.try_emplace(y, -100000, 100000).first->second;
    // A pixel at cx counts for both sides, so the hole of that row closes and nothing is removed.
    // With inner pixels at 51 and 69, columns 52 to 68 go.
    if (x <= cx) h.first = std::max(h.first, x);
    if (x >= cx) h.second = std::min(h.second, x);
  }
  Pixels out;
  for (auto [y, ext] : RowExtents(MidpointCircle(cx, cy, outer))) {
    if (y < top || y >= bottom) continue;
    for (int x = ext.first; x <= ext.second; ++x) {
      auto h = hole.find(y);
      if (h != hole.end() && x > h->second.first && x < h->second.second) continue;
      out.insert({x, y});
    }
  }
  return out;
}

Pixels SegmentPixels(const THICK_SPAN_RECORD* records, int top, int rows) {
  Pixels out;
  VisitSpanSegments(records, top, rows, [&](int y, int left, int right) {
    // The right end of a segment belongs to it. Overlapping segments leave no trace, as the result
    // is a set.
    for (int x = left; x <= right; ++x) out.insert({x, y});
  });
  return out;
}

class SpansTest : public ::testing::Test {
 protected:
  void SetUp() override { SetArea(0, 0, 200, 120); }
  void TearDown() override { FreeGraphicsWorkBuffers(); }
  void SetArea(int left, int top, int right, int bottom) { g_DrawState.DrawArea = RECT{left, top, right, bottom}; }
  THICK_SPAN_RECORD* Records() {
    THICK_SPAN_RECORD* records = ReserveSpanRecords();
    // An ASSERT cannot be used in a function that returns a value, so a failure is recorded and
    // the pointer is returned anyway.
    EXPECT_NE(nullptr, records);
    return records;
  }
  int Rows() const { return int(g_DrawState.DrawArea.bottom - g_DrawState.DrawArea.top); }
};

TEST_F(SpansTest, ThicknessOneIsTheThinCircleWithTwoSegmentsAcrossItsHole) {
  THICK_SPAN_RECORD* records = Records();
  ASSERT_EQ(0, ComputeCircleThicknessSpans(50, 40, 10, 1, records));
  EXPECT_EQ(MidpointCircle(50, 40, 10), SegmentPixels(records, 0, Rows()));
  const THICK_SPAN_RECORD& middle = records[40];
  EXPECT_EQ(SPAN_OUTER_LEFT | SPAN_OUTER_RIGHT | SPAN_INNER_LEFT | SPAN_INNER_RIGHT, middle.Flags);
  // Radius 10 about x = 50 meets the middle row at 40 and 60, so each side is a segment of one
  // pixel.
  EXPECT_EQ((std::vector<int>{40, 40, 60, 60}),
            (std::vector<int>{middle.OuterLeft, middle.InnerLeft, middle.InnerRight, middle.OuterRight}));
}

TEST_F(SpansTest, RingsMatchTheirOuterAndInnerCircles) {
  struct Case {
    int radius, thickness, outer, inner;
  };
  // The outer radius is radius + thickness / 2 in whole numbers, the inner one outer - thickness +
  // 1. For 10 and 4 that is 12 and 9; for 3 and 12 the inner radius falls to -2.
  const Case cases[] = {{10, 2, 11, 10}, {10, 3, 11, 9}, {10, 4, 12, 9}, {4, 9, 8, 0}, {3, 12, 9, -2}};
  for (const Case& c : cases) {
    THICK_SPAN_RECORD* records = Records();
    ASSERT_EQ(0, ComputeCircleThicknessSpans(60, 50, c.radius, c.thickness, records));
    EXPECT_EQ(RingModel(60, 50, c.outer, c.inner, 0, Rows()), SegmentPixels(records, 0, Rows()))
        << "radius " << c.radius << " thickness " << c.thickness;
  }
}

TEST_F(SpansTest, RecordsStandForTheRowsOfTheAreaOnly) {
  // Thirty rows from 30 to 59, so record 0 stands for row 30.
  SetArea(20, 30, 120, 60);
  THICK_SPAN_RECORD* records = Records();
  // A ring entirely above the area writes nothing.
  for (int i = 0; i < Rows(); ++i) records[i] = THICK_SPAN_RECORD{7, 7, 7, 7, 0x70};
  // The outer radius is 13, so the ring ends at row 23 and the marker 0x70 must survive in every
  // record.
  ASSERT_EQ(0, ComputeCircleThicknessSpans(60, 10, 12, 3, records));
  for (int i = 0; i < Rows(); ++i) ASSERT_EQ(0x70, records[i].Flags) << i;
  // A ring across the top and left edges: only its rows inside, from the
  // first record, and x kept near the area.
  records = Records();
  ASSERT_EQ(0, ComputeCircleThicknessSpans(25, 35, 10, 3, records));
  Pixels inside;
  // Columns left of the area are dropped on both sides of the comparison, since the records need
  // not keep their exact x there.
  for (auto [x, y] : RingModel(25, 35, 11, 9, 30, 60))
    if (x >= 20) inside.insert({x, y});
  Pixels got;
  for (auto [x, y] : SegmentPixels(records, 30, Rows()))
    if (x >= 20) got.insert({x, y});
  EXPECT_EQ(inside, got);
  // The outer radius of 11 about row 35 ends at row 46, so row 47 is the first one below the ring.
  EXPECT_EQ(0, records[47 - 30].Flags);
}

TEST_F(SpansTest, OvalRadiiNotAboveZeroAreRefused) {
  THICK_SPAN_RECORD* records = Records();
  // By the same rule as for circles, radius 1 with thickness 4 gives an inner radius of 3 - 4 + 1
  // = 0, which is refused. Below, 3 with 4 gives 5 and 2 and is accepted.
  EXPECT_EQ(-1, ComputeOvalThicknessSpans(50, 50, 1, 10, 4, records));
  EXPECT_EQ(-1, ComputeOvalThicknessSpans(50, 50, 10, 2, 5, records));
  for (int i = 0; i < Rows(); ++i) ASSERT_EQ(0, records[i].Flags);
  EXPECT_EQ(0, ComputeOvalThicknessSpans(50, 50, 10, 3, 4, records));
}

TEST_F(SpansTest, OvalRowsFollowTheEllipseAndMirror) {
  struct Case {
    int rx, ry;
  };
  for (const Case& c : {Case{12, 5}, Case{5, 12}, Case{30, 2}, Case{7, 7}}) {
    THICK_SPAN_RECORD* records = Records();
    ASSERT_EQ(0, ComputeOvalFillSpans(80, 50, c.rx, c.ry, records));
    // Goes two rows past the oval at both ends to see that those records stay empty.
    for (int dy = -c.ry - 2; dy <= c.ry + 2; ++dy) {
      const THICK_SPAN_RECORD& row = records[50 + dy];
      if (std::abs(dy) > c.ry) {
        EXPECT_EQ(0, row.Flags) << dy;
        continue;
      }
      ASSERT_NE(0, row.Flags) << c.rx << "x" << c.ry << " row " << dy;
      EXPECT_EQ(80 - row.OuterLeft, row.OuterRight - 80);
      EXPECT_EQ(row.OuterRight, records[50 - dy].OuterRight);
      // The row holds the pixels the ellipse crosses between the row's
      // centre line and its edge nearer the centre.
      auto halfWidth = [&](double y) { return c.rx * std::sqrt(std::max(0.0, 1.0 - y * y / (double(c.ry) * c.ry))); };
      const int reach = row.OuterRight - 80;
      // For the 12 by 5 oval at row 3 the half width is 9.6 on the centre line and about 10.4 half
      // a row nearer the centre, so a reach of 9 to 11 passes.
      EXPECT_GE(reach, halfWidth(std::abs(dy)) - 1.0) << c.rx << "x" << c.ry << " row " << dy;
      EXPECT_LE(reach, halfWidth(std::max(0.0, std::abs(dy) - 0.5)) + 1.0) << c.rx << "x" << c.ry << " row " << dy;
    }
  }
}

// The oval rows come from the software oval's walk: a 2 by 1 oval has
// single pixels above and below the centre, a 10 by 3 oval a top row of
// three.
TEST_F(SpansTest, OvalRowsAreTheSoftwareOvalsRows) {
  struct Case {
    int rx, ry, dy, reach;
  };
  for (const Case& c : {Case{2, 1, 0, 2}, Case{2, 1, -1, 0}, Case{2, 1, 1, 0}, Case{10, 3, -3, 1}, Case{10, 3, 3, 1},
                        Case{6, 4, -4, 2}, Case{6, 4, -2, 5}, Case{4, 6, -5, 2}, Case{4, 6, 3, 3}}) {
    THICK_SPAN_RECORD* records = Records();
    ASSERT_EQ(0, ComputeOvalFillSpans(80, 50, c.rx, c.ry, records));
    const THICK_SPAN_RECORD& row = records[50 + c.dy];
    EXPECT_EQ(80 - c.reach, row.OuterLeft) << c.rx << "x" << c.ry << " row " << c.dy;
    EXPECT_EQ(80 + c.reach, row.OuterRight) << c.rx << "x" << c.ry << " row " << c.dy;
  }
}

TEST_F(SpansTest, WorkBuffersGrowAndRefuseUnknownIndexes) {
  EXPECT_EQ(-1, ReserveGraphicsWorkBuffer(3, 10));
  EXPECT_EQ(-1, ReserveGraphicsWorkBuffer(-1, 10));
  ASSERT_EQ(0, ReserveGraphicsWorkBuffer(2, 64));
  void* first = GetGraphicsWorkBuffer(2);
  // A smaller request keeps the block, so pointers to it remain good; the larger one that follows
  // may move it.
  ASSERT_EQ(0, ReserveGraphicsWorkBuffer(2, 16));
  EXPECT_EQ(first, GetGraphicsWorkBuffer(2));
  ASSERT_EQ(0, ReserveGraphicsWorkBuffer(2, 1 << 20));
  // Writes the last byte to show that the full size can be used.
  static_cast<char*>(GetGraphicsWorkBuffer(2))[(1 << 20) - 1] = 1;
  FreeGraphicsWorkBuffers();
  EXPECT_EQ(nullptr, GetGraphicsWorkBuffer(2));
}

}  // namespace
