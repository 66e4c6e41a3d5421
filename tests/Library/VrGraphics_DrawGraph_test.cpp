/*
 * Draws small graphs through the graph-drawing functions on a graphics device and compares the
 * screen, pixel by pixel, with colours worked out separately on the CPU. GradientGraph makes a
 * graph in which the colour of a pixel tells its position, so a shift, a mirrored axis or a wrong
 * source rectangle shows up as a wrong colour. After the draw calls, ExpectScreen reads the screen
 * back through ScreenPixels, which first flushes the pending vertices, and asks Placed, Mapping or
 * a lambda for the colour expected at each point. The tests share g_DrawState, above all its draw
 * area and blend graph, and several check that a draw leaves it as it was.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrMath.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"

using namespace ViRer;

namespace {

class DrawGraphTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    // The base fixture comes first, because the clearing below needs its device.
    GraphicsDeviceTest::SetUp();
    BuildSinTable();  // built by the library start, which this test skips
    // Pixels that no draw touches must be black, since that is what the expected colours assume
    // outside a graph.
    Graphics_D3D11_ClearDrawTargets();
    g_DrawState.BlendMode = 0;
  }
};

using Rgb = std::array<int, 3>;

// Every pixel of the graph is told apart by its red and green value.
Rgb GradientColor(int x, int y) { return {40 + x * 12, 30 + y * 14, 90}; }

// Returns the graph's handle, or -1 when the image or the graph cannot be made. The base image is
// only a source and is freed here in either case; the caller gets just the handle.
int GradientGraph(int w, int h) {
  BASEIMAGE image{};
  if (MakeARGB8BaseImage(w, h, &image) != 0) return -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The channels must stay within 255, which limits a graph to 18 columns and 17 rows: column
      // 17 gives 40 + 17 * 12 = 244 and row 16 gives 30 + 16 * 14 = 254.
      const Rgb c = GradientColor(x, y);
      SetBaseImagePixel(&image, x, y, c[0], c[1], c[2], 255);
    }
  const int graph = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  FreeBaseImage(&image);
  return graph;
}

// The screen's pixels of a rectangle, read back after the batch is drawn.
class ScreenPixels {
 public:
  explicit ScreenPixels(const RECT& rect) : rect_(rect) {
    // Draw calls gather vertices in a batch, and without the flush the latest ones would be absent
    // from the pixels read.
    Graphics_D3D11_FlushVertex(0, 0);
    ok_ = Graphics_D3D11_ReadTargetPixels(-1, &rect_, &image_) == 0;
  }
  ~ScreenPixels() { FreeBaseImage(&image_); }
  bool ok() const { return ok_; }
  // Takes screen coordinates, which must lie inside the rectangle that was read; the image itself
  // starts at the rectangle's left top corner.
  Rgb at(int x, int y) const {
    int r, g, b, a;
    GetBaseImagePixel(&image_, x - rect_.left, y - rect_.top, &r, &g, &b, &a);
    return {r, g, b};
  }

 private:
  RECT rect_;
  // Mutable because the const at() passes its address to GetBaseImagePixel.
  mutable BASEIMAGE image_{};
  bool ok_ = false;
};

// Doubles as the mark for "no graph here". No graph pixel can be mistaken for it, since the blue
// of GradientColor is 90 throughout.
constexpr Rgb kBlack{0, 0, 0};

// Checks every pixel of the rectangle against expected(x, y).
template <class Expected>
void ExpectScreen(const RECT& rect, Expected&& expected) {
  ScreenPixels screen(rect);
  // A failed assertion leaves this function only, so the calling test goes on after it.
  ASSERT_TRUE(screen.ok());
  int wrong = 0;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      const Rgb want = expected(x, y), got = screen.at(x, y);
      // Reports the first five wrong pixels in detail and merely counts the others, so a misplaced
      // graph does not flood the output; the total is checked at the end.
      if (want != got && ++wrong <= 5)
        ADD_FAILURE() << "(" << x << "," << y << ") want " << want[0] << "," << want[1] << "," << want[2] << " got "
                      << got[0] << "," << got[1] << "," << got[2];
    }
  EXPECT_EQ(0, wrong);
}

// The graph's pixel seen at (x, y) when it is drawn at (left, top), mirrored
// on the axes asked for, black outside it.
Rgb Placed(int x, int y, int left, int top, int w, int h, bool turnX, bool turnY) {
  const int gx = x - left, gy = y - top;
  if (gx < 0 || gy < 0 || gx >= w || gy >= h) return kBlack;
  // With w = 7 and turnX set, the leftmost column on the screen shows column 6 of the graph.
  return GradientColor(turnX ? w - 1 - gx : gx, turnY ? h - 1 - gy : gy);
}

TEST_F(DrawGraphTest, TurnedDrawsMirrorExactly) {
  const int w = 7, h = 5;
  const int graph = GradientGraph(w, h);
  ASSERT_NE(-1, graph);
  // The places are at least 10 pixels apart and the graph is 7x5, so the draws never overlap, not
  // even with the second row of draws 20 pixels to the right.
  struct Case {
    int x, y, turnX, turnY;
  } cases[] = {{2, 2, 0, 0}, {12, 2, 1, 0}, {2, 10, 0, 1}, {12, 10, 1, 1}};
  for (const Case& c : cases) ASSERT_EQ(0, DrawGraphTurned(c.x, c.y, graph, 0, c.turnX, c.turnY));
  // At whole coordinates the float version has to hit the same pixels as the integer one.
  for (const Case& c : cases) ASSERT_EQ(0, DrawGraphTurnedF(float(c.x + 20), float(c.y), graph, 0, c.turnX, c.turnY));
  ExpectScreen(RECT{0, 0, 42, 18}, [&](int x, int y) {
    for (const Case& c : cases)
      for (int shift : {0, 20}) {
        const Rgb p = Placed(x, y, c.x + shift, c.y, w, h, c.turnX, c.turnY);
        // Since the draws do not overlap, the first one that covers the point decides its colour.
        if (p != kBlack) return p;
      }
    return kBlack;
  });
  EXPECT_EQ(-1, DrawGraphTurned(0, 0, 12345, 0, 1, 1));
}

TEST_F(DrawGraphTest, PartOfZeroSizeIsRefusedAndLeavesTheDrawArea) {
  const int graph = GradientGraph(4, 4);
  // An area away from the screen's edges, so that a reset to the full screen would be noticed as
  // well as a leftover narrower area.
  ApplyDrawArea(3, 4, 50, 60);
  const RECT area = g_DrawState.DrawArea;
  // The draw area is kept a second time as floats, and both forms have to survive the call.
  const float areaF[4] = {g_DrawState.DrawAreaF[0], g_DrawState.DrawAreaF[1], g_DrawState.DrawAreaF[2],
                          g_DrawState.DrawAreaF[3]};
  auto unchanged = [&] {
    const RECT& now = g_DrawState.DrawArea;
    EXPECT_TRUE(now.left == area.left && now.top == area.top && now.right == area.right && now.bottom == area.bottom);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(areaF[i], g_DrawState.DrawAreaF[i]);
  };
  EXPECT_EQ(-1, DrawGraphPart(5, 5, 0, 0, 0, 2, graph, 0, 0, 0));
  EXPECT_EQ(-1, DrawGraphPart(5, 5, 0, 0, 2, -1, graph, 0, 0, 0));
  unchanged();
  EXPECT_EQ(0, DrawGraphPart(5, 5, 1, 1, 2, 2, graph, 0, 1, 1));
  unchanged();
  EXPECT_EQ(-1, DrawGraphPart(5, 5, 1, 1, 2, 2, 12345, 0, 1, 0));
  unchanged();
}

TEST_F(DrawGraphTest, PartDrawsExactlyTheSourceRectangle) {
  const int w = 9, h = 8;
  const int graph = GradientGraph(w, h);
  struct Case {
    int x, y, turnX, turnY;
  } cases[] = {{3, 3, 0, 0}, {13, 3, 1, 0}, {3, 13, 0, 1}, {13, 13, 1, 1}};
  // The part lies inside the 9x8 graph with other colours around it, so sampling one pixel too far
  // would show.
  const int srcX = 2, srcY = 3, pw = 5, ph = 4;
  for (const Case& c : cases) ASSERT_EQ(0, DrawGraphPart(c.x, c.y, srcX, srcY, pw, ph, graph, 0, c.turnX, c.turnY));
  ExpectScreen(RECT{0, 0, 24, 24}, [&](int x, int y) {
    for (const Case& c : cases) {
      const int px = x - c.x, py = y - c.y;
      if (px < 0 || py < 0 || px >= pw || py >= ph) continue;
      // Mirroring happens within the part: with turnX, its first column on the screen shows source
      // column 2 + 4 = 6.
      return GradientColor(srcX + (c.turnX ? pw - 1 - px : px), srcY + (c.turnY ? ph - 1 - py : py));
    }
    return kBlack;
  });
}

TEST_F(DrawGraphTest, BlendGraphIsSetForOneDrawOnly) {
  const int graph = GradientGraph(4, 4), first = GradientGraph(4, 4), second = GradientGraph(4, 4);
  EXPECT_EQ(0, DrawGraphWithBlendGraph(0, 0, graph, 0, second, 100, 20));
  // No blend graph was selected before, so the state goes back to -1.
  EXPECT_EQ(-1, g_DrawState.BlendGraph);
  ASSERT_EQ(0, SelectBlendGraph(first, 1, 7, 9));
  EXPECT_EQ(0, DrawGraphWithBlendGraph(0, 0, graph, 0, second, 100, 20));
  // A selection made earlier comes back together with its border and range, not replaced by the
  // 100 and 20 of the call.
  EXPECT_EQ(first, g_DrawState.BlendGraph);
  EXPECT_EQ(7, g_DrawState.BlendGraphBorder);
  EXPECT_EQ(9, g_DrawState.BlendGraphRange);
}

TEST_F(DrawGraphTest, BaseImageDrawsThroughATemporaryGraph) {
  BASEIMAGE image{};
  ASSERT_EQ(0, MakeARGB8BaseImage(3, 2, &image));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const Rgb c = GradientColor(x, y);
      SetBaseImagePixel(&image, x, y, c[0], c[1], c[2], 255);
    }
  EXPECT_EQ(0, DrawBaseImageViaTempGraph(4, 5, &image));
  // Freed before ExpectScreen flushes and reads, so the draw must not depend on the image after it
  // returns.
  FreeBaseImage(&image);
  ExpectScreen(RECT{0, 0, 10, 10}, [](int x, int y) { return Placed(x, y, 4, 5, 3, 2, false, false); });
}

}  // namespace

namespace {

// Where a pixel of the screen takes its colour from when the graph's point
// (GraphX, GraphY) is put on the screen point (PivotX, PivotY), the graph
// scaled and then turned clockwise by quarter turns about it.
struct Mapping {
  double PivotX, PivotY, GraphX, GraphY, ScaleX, ScaleY;
  int QuarterTurns;
  int W, H;
  bool TurnX, TurnY;
  bool Repeat;  // the graph repeated over the plane

  // Works backwards, from the screen to the graph: it undoes the turn, then the scale, the reverse
  // of the order in which the graph is placed.
  Rgb Pixel(int x, int y) const {
    // Half a pixel is added because colours are sampled at pixel centres.
    double dx = x + 0.5 - PivotX, dy = y + 0.5 - PivotY;
    for (int k = 0; k < QuarterTurns; ++k) {  // turn back a quarter
      const double t = dx;
      dx = dy, dy = -t;
    }
    double gx = GraphX + dx / ScaleX, gy = GraphY + dy / ScaleY;
    // Using floor makes negative positions wrap as well: for W = 8, -0.5 becomes -0.5 + 8 = 7.5,
    // which is column 7.
    if (Repeat) gx -= std::floor(gx / W) * W, gy -= std::floor(gy / H) * H;
    if (gx < 0 || gy < 0 || gx >= W || gy >= H) return kBlack;
    const int tx = int(gx), ty = int(gy);
    return GradientColor(TurnX ? W - 1 - tx : tx, TurnY ? H - 1 - ty : ty);
  }
};

const float kQuarter = float(M_PI / 2);

// The four ways of the rotation about a point: angle and scale, angle only,
// scale only, neither; each with the exact and the table sine.
TEST_F(DrawGraphTest, RotationAboutAPointLandsWhereTheReferenceSays) {
  const int w = 8, h = 6;
  const int graph = GradientGraph(w, h);
  struct Case {
    float angle, scaleX, scaleY;
    int turnX, turnY;
  } cases[] = {{kQuarter, 2, 3, 0, 0}, {kQuarter, 2, 2, 1, 0}, {kQuarter, 1, 1, 0, 1},
               {0, 2, 3, 1, 0},        {0, 1, 1, 1, 1},        {0, 3, 2, 0, 0}};
  const int px = 40, py = 36, cx = 2, cy = 4;
  for (int fast = 0; fast < 2; ++fast)
    for (const Case& c : cases) {
      // Every case draws around the same pivot, so the previous picture has to go first.
      Graphics_D3D11_ClearDrawTargets();
      const int r =
          fast
              ? DrawGraphRotatedFastAroundPoint(px, py, cx, cy, c.scaleX, c.scaleY, c.angle, graph, 0, c.turnX, c.turnY)
              : DrawGraphRotatedAroundPoint(px, py, cx, cy, c.scaleX, c.scaleY, c.angle, graph, 0, c.turnX, c.turnY);
      ASSERT_EQ(0, r);
      // Any angle other than 0 counts as one quarter turn, which holds because the table uses no
      // angle but kQuarter; another angle would need its own mapping.
      const Mapping m{px, py, cx,           cy,           c.scaleX, c.scaleY, c.angle != 0 ? 1 : 0,
                      w,  h,  c.turnX != 0, c.turnY != 0, false};
      SCOPED_TRACE(testing::Message() << "fast " << fast << " angle " << c.angle << " scale " << c.scaleX << "x"
                                      << c.scaleY);
      ExpectScreen(RECT{0, 0, 80, 72}, [&](int x, int y) { return m.Pixel(x, y); });
    }
}

TEST_F(DrawGraphTest, QuadrangleCornersRunClockwise) {
  const int w = 6, h = 4;
  const int graph = GradientGraph(w, h);
  // A quarter turn clockwise: the graph's top edge becomes the right edge.
  const float x0 = 10, y0 = 5;
  // The corners are given in the graph's order left top, right top, right bottom, left bottom.
  // They land on (14, 5), (14, 11), (10, 11) and (10, 5).
  ASSERT_EQ(0, DrawGraphToQuadF(x0 + h, y0, x0 + h, y0 + w, x0, y0 + w, x0, y0, graph, 0));
  // Screen pixel (13, 5) is (-0.5, 0.5) from the pivot (14, 5); turned back it is (0.5, 0.5), the
  // graph's first pixel.
  const Mapping m{x0 + h, y0, 0, 0, 1, 1, 1, w, h, false, false, false};
  ExpectScreen(RECT{0, 0, 24, 16}, [&](int x, int y) { return m.Pixel(x, y); });
}

TEST_F(DrawGraphTest, FloatPartsDrawTheSourceRectangle) {
  const int w = 9, h = 8;
  const int graph = GradientGraph(w, h);
  const int srcX = 2, srcY = 1, pw = 5, ph = 4;
  ASSERT_EQ(0, DrawGraphPartF(3, 3, srcX, srcY, pw, ph, graph, 0, 0, 0));
  ASSERT_EQ(0, DrawGraphPartF(13, 3, srcX, srcY, pw, ph, graph, 0, 1, 1));
  // The 5x4 part fills 10x8 pixels, so each source pixel covers a 2x2 block and halving the
  // distance gives its column and row.
  ASSERT_EQ(0, DrawGraphPartStretchedF(3, 10, 13, 18, srcX, srcY, pw, ph, graph, 0));
  EXPECT_EQ(-1, DrawGraphPartStretchedF(3, 10, 13, 18, srcX, srcY, 0, ph, graph, 0));
  ExpectScreen(RECT{0, 0, 24, 22}, [&](int x, int y) {
    if (y >= 3 && y < 3 + ph && x >= 3 && x < 3 + pw) return GradientColor(srcX + x - 3, srcY + y - 3);
    if (y >= 3 && y < 3 + ph && x >= 13 && x < 13 + pw)
      return GradientColor(srcX + pw - 1 - (x - 13), srcY + ph - 1 - (y - 3));
    if (y >= 10 && y < 18 && x >= 3 && x < 13) return GradientColor(srcX + (x - 3) / 2, srcY + (y - 10) / 2);
    return kBlack;
  });
}

// The tiled fill puts the graph's point (w / 2 + offset x, h / 2 + offset y)
// on the rectangle's centre and repeats the graph from there.
TEST_F(DrawGraphTest, TiledRotatedFillCoversItsRectangleAndRestoresTheArea) {
  const int w = 8, h = 6;
  const int graph = GradientGraph(w, h);
  const RECT area = g_DrawState.DrawArea;
  // The second case has an offset of 11, more than the graph's width of 8, and a negative one, so
  // the repetition has to wrap both ways.
  struct Case {
    RECT rect;
    int offsetX, offsetY;
    double angle;
    int quarterTurns;
  } cases[] = {{{10, 8, 42, 30}, 3, 1, 0.0, 0}, {{50, 8, 74, 40}, 11, -2, M_PI / 2, 1}};
  for (const Case& c : cases)
    ASSERT_EQ(0, DrawGraphPartRotated(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, c.offsetX, c.offsetY, 1.0,
                                      c.angle, graph, 0));
  EXPECT_TRUE(g_DrawState.DrawArea.left == area.left && g_DrawState.DrawArea.right == area.right &&
              g_DrawState.DrawArea.top == area.top && g_DrawState.DrawArea.bottom == area.bottom);
  // The whole area is drawable again.
  ASSERT_EQ(0, DrawFilledBox(0, 44, 80, 46, 0xFFFFFF));
  ExpectScreen(RECT{0, 0, 80, 48}, [&](int x, int y) -> Rgb {
    if (y >= 44 && y < 46) return {255, 255, 255};
    for (const Case& c : cases) {
      const RECT& r = c.rect;
      if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
      // For the first case the centre is (26, 19) and the graph's point is (4 + 3, 3 + 1) = (7,
      // 4), so screen pixel (26, 19) shows column 7, row 4.
      const Mapping m{(r.left + r.right) / 2.0,
                      (r.top + r.bottom) / 2.0,
                      w / 2.0 + c.offsetX,
                      h / 2.0 + c.offsetY,
                      1,
                      1,
                      c.quarterTurns,
                      w,
                      h,
                      false,
                      false,
                      true};
      return m.Pixel(x, y);
    }
    return kBlack;
  });
  // A rectangle without width counts as success with nothing to draw, unlike the unknown graph
  // below.
  EXPECT_EQ(0, DrawGraphPartRotated(5, 5, 5, 40, 0, 0, 1.0, 0.0, graph, 0));
  EXPECT_EQ(-1, DrawGraphPartRotated(5, 5, 20, 40, 0, 0, 1.0, 0.0, 12345, 0));
}

TEST_F(DrawGraphTest, TiledFillAtScaleZeroFinishes) {
  const int graph = GradientGraph(8, 8);
  const ROTATED_TILE_FIELD field = ComputeRotatedTileField(0, 0, 640, 480, 0, 0, 0.0, 8, 8);
  // A scale of 0 is raised to 1/8, at which an 8-pixel tile is one pixel wide. The value is exact
  // in binary, so comparing for equality works.
  EXPECT_EQ(1.0 / 8, field.Scale);
  // The diagonal of 640x480 is 800 pixels, and the bound for one-pixel tiles lies just above it.
  EXPECT_LE(field.Count, 803);
  ApplyDrawArea(0, 0, 640, 480);
  ASSERT_EQ(0, DrawGraphPartRotated(4, 4, 68, 52, 0, 0, 0.0, 0.3, graph, 0));
  EXPECT_EQ(640, g_DrawState.DrawArea.right);
  EXPECT_EQ(480, g_DrawState.DrawArea.bottom);
  ScreenPixels screen(RECT{0, 0, 72, 56});
  ASSERT_TRUE(screen.ok());
  for (int y = 0; y < 56; ++y)
    for (int x = 0; x < 72; ++x) {
      const bool inside = x >= 4 && x < 68 && y >= 4 && y < 52;
      // At this reduction the colours of a tile cannot be predicted pixel by pixel, so the check
      // is whether anything was drawn: every pixel inside, none in the 4-pixel margin around.
      ASSERT_EQ(inside, screen.at(x, y) != kBlack) << x << "," << y;
    }
}

}  // namespace
