/*
 * Draws circles, ellipses, triangles, quadrangle outlines, boxes and vertex lists on a Direct3D 11
 * device and checks the pixels read back from the screen. Coverage tests draw in half-transparent
 * red, so the brightness of a pixel tells whether it was blended once or more often; ReadScreen
 * takes the pixels, and LitPixels turns them into a set to compare with a computed one. Other
 * tests watch return values or the draw call counter. Draws are queued, so the queue is flushed
 * before pixels or counters are read. The tests write to the global draw state directly, and
 * several put changed globals back themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/VrGraphics_DispatchShape.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrMask.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/CircleModel.h"

using namespace ViRer;

namespace {

using circle_model::MidpointCircle;
using circle_model::Pixels;
using circle_model::RowHull;

// The red channel of a rectangle of the screen, read back once.
struct Readback {
  RECT Rect{};
  std::vector<int> Red, Green, Blue;
  int At(const std::vector<int>& channel, int x, int y) const {
    // Takes screen coordinates, not offsets into the rectangle, and does no range check. For Rect
    // {38, 0, 62, 30} the row width is 24, so pixel (40, 2) is at index 2 * 24 + 2 = 50.
    return channel[size_t((y - Rect.top) * (Rect.right - Rect.left) + (x - Rect.left))];
  }
  int R(int x, int y) const { return At(Red, x, y); }
};

Readback ReadScreen(const RECT& rect) {
  // Shapes may still wait in the vertex queue; without this flush the read would miss them.
  Graphics_D3D11_FlushVertex(0, 0);
  Readback out;
  out.Rect = rect;
  BASEIMAGE image{};
  EXPECT_EQ(0, Graphics_D3D11_ReadTargetPixels(-1, &rect, &image));
  // Rows outside, columns inside: At() relies on this order when it computes an index.
  for (int y = 0; y < rect.bottom - rect.top; ++y)
    for (int x = 0; x < rect.right - rect.left; ++x) {
      int r = 0, g = 0, b = 0, a = 0;
      GetBaseImagePixel(&image, x, y, &r, &g, &b, &a);
      out.Red.push_back(r);
      out.Green.push_back(g);
      out.Blue.push_back(b);
    }
  FreeBaseImage(&image);
  return out;
}

// The pixels of the rectangle whose red channel is lit, with any value
// other than `once` reported.
Pixels LitPixels(const Readback& screen, int once, std::vector<std::pair<int, int>>* wrong) {
  Pixels lit;
  for (int y = screen.Rect.top; y < screen.Rect.bottom; ++y)
    for (int x = screen.Rect.left; x < screen.Rect.right; ++x) {
      const int red = screen.R(x, y);
      if (red == 0) continue;
      lit.insert({x, y});
      // One step of rounding is allowed. A second blend of red over 128 gives about 192, far
      // outside that margin, so double drawing cannot pass as rounding. Such a pixel still counts
      // as lit.
      if (std::abs(red - once) > 1) wrong->push_back({x, y});
    }
  return lit;
}

class DrawShapeTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    // LitPixels takes red 0 to mean untouched, so each test has to start from cleared targets.
    Graphics_D3D11_ClearDrawTargets();
  }
  // Half-transparent red: a pixel drawn twice shows a brighter red.
  void HalfAlpha() {
    g_DrawState.BlendMode = 1;
    g_DrawState.BlendParam = 128;
    g_DrawState.Changed = 1;
  }
  // Red 255 at 128/255 over black gives 128.0; adding 0.5 before the cut to int rounds to nearest,
  // so the result is 128.
  static int Once() { return int(255 * 128 / 255.0 + 0.5); }
};

TEST_F(DrawShapeTest, CirclesCoverTheMidpointPixelsOnce) {
  HalfAlpha();
  struct Case {
    int radius, fill;
  };
  // Radius 0 is the smallest valid circle, and each radius is tried as outline and filled.
  const Case cases[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {10, 0}, {10, 1}};
  int cx = 15;
  Pixels expected;
  for (const Case& c : cases) {
    ASSERT_EQ(0, DrawCircleFigure(cx, 20, c.radius, 0xFF0000, c.fill, 1));
    const Pixels outline = MidpointCircle(cx, 20, c.radius);
    const Pixels shape = c.fill ? RowHull(outline) : outline;
    expected.insert(shape.begin(), shape.end());
    // The step depends on the circle just drawn, giving centres 15, 21, 27, 35, 43 and 69. The
    // ring of radius 10 at 43 starts at x 33 and so runs round the small disc at 34 to 36 without
    // touching it. New cases must keep the shapes apart too, or shared pixels blend twice and the
    // test fails.
    cx += 2 * c.radius + 6;
  }
  // A negative radius is accepted and draws nothing. The readback below runs to x 210, so a stray
  // pixel around x 200 would show up as an unexpected lit one.
  EXPECT_EQ(0, DrawCircleFigure(200, 20, -1, 0xFF0000, 1, 1));
  std::vector<std::pair<int, int>> wrong;
  const Pixels lit = LitPixels(ReadScreen(RECT{0, 0, 210, 40}), Once(), &wrong);
  EXPECT_EQ(expected, lit);
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " pixels blended more than once";
}

TEST_F(DrawShapeTest, FilledCircleAcrossTheAreaTopDrawsItsRowsInsideOnce) {
  HalfAlpha();
  // The circles span rows 4 to 20 around y 12, so the area's top edge at row 10 cuts them and rows
  // 10 to 20 remain.
  ASSERT_EQ(0, ApplyDrawArea(0, 10, 640, 480));
  ASSERT_EQ(0, DrawCircleFigure(20, 12, 8, 0xFF0000, 1, 1));
  // With thickness 3 this one reaches one pixel beyond its radius, to x 41 through 59. That keeps
  // it out of the first readback, which ends before x 40.
  ASSERT_EQ(0, DrawCircleFigure(50, 12, 8, 0xFF0000, 1, 3));
  Pixels expected;
  for (auto p : RowHull(MidpointCircle(20, 12, 8)))
    if (p.second >= 10) expected.insert(p);
  std::vector<std::pair<int, int>> wrong;
  const Pixels lit = LitPixels(ReadScreen(RECT{0, 0, 40, 30}), Once(), &wrong);
  EXPECT_EQ(expected, lit);
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " pixels blended more than once";
  // The returned set is dropped: for the thick circle the test checks double blending, not the
  // exact shape. The list still holds whatever the first readback added to it.
  LitPixels(ReadScreen(RECT{38, 0, 62, 30}), Once(), &wrong);
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " ring pixels blended more than once";
}

TEST_F(DrawShapeTest, MaskedRingsReachTheirOuterEdge) {
  g_DrawState.BlendMode = 0;
  ASSERT_EQ(0, CreateMaskLayer());
  ASSERT_EQ(0, FillMaskLayer(0));  // everything shows
  ASSERT_EQ(0, SetMaskLayerActive(1));
  // Half the thickness goes outwards: 5 + 6 / 2 = 8, so the outermost pixels lie at y 38 and x 22.
  // For the ellipse below, 10 + 3 = 13 gives x 93 and 5 + 3 = 8 gives y 22. These are the four
  // pixels checked, since a ring cut short at its edge would lose them first.
  ASSERT_EQ(0, DrawCircleFigure(30, 30, 5, 0xFF0000, 0, 6));  // outer radius 8
  ASSERT_EQ(0, DrawEllipse(80, 30, 10, 5, 0xFF0000, 0, 6));   // outer radii 13, 8
  ASSERT_EQ(0, SetMaskLayerActive(0));
  const Readback screen = ReadScreen(RECT{0, 0, 100, 50});
  EXPECT_EQ(255, screen.R(30, 38));
  EXPECT_EQ(255, screen.R(22, 30));
  EXPECT_EQ(255, screen.R(93, 30));
  EXPECT_EQ(255, screen.R(80, 22));
  DeleteMaskLayer();
}

TEST_F(DrawShapeTest, OvalsMirrorInFourQuadrants) {
  HalfAlpha();
  struct Case {
    int cx, cy, rx, ry, fill, thickness;
  };
  const Case cases[] = {{20, 20, 12, 5, 1, 1}, {60, 20, 5, 12, 0, 1}, {100, 20, 14, 8, 0, 3}, {150, 20, 9, 9, 1, 1}};
  for (const Case& c : cases) {
    ASSERT_EQ(0, DrawEllipse(c.cx, c.cy, c.rx, c.ry, 0xFF0000, c.fill, c.thickness));
    // A RECT leaves out its right and bottom edge, hence 4 there against 3 on the other sides. For
    // the first case x runs from 5 to 35, which is 15 columns on either side of centre 20, so an
    // asymmetry cannot come from the box itself.
    const RECT box{c.cx - c.rx - 3, c.cy - c.ry - 3, c.cx + c.rx + 4, c.cy + c.ry + 4};
    std::vector<std::pair<int, int>> wrong;
    const Pixels lit = LitPixels(ReadScreen(box), Once(), &wrong);
    EXPECT_TRUE(wrong.empty()) << c.cx << ": " << wrong.size() << " pixels blended more than once";
    Pixels mirrored;
    for (auto [x, y] : lit) {
      // Reflection about the centre column: with centre 20, x 8 goes to 32.
      mirrored.insert({2 * c.cx - x, y});
      mirrored.insert({x, 2 * c.cy - y});
    }
    Pixels both = lit;
    both.insert(mirrored.begin(), mirrored.end());
    // The union equals the lit set just when the reflections add no new pixel, that is, when the
    // shape is symmetric both ways.
    EXPECT_EQ(lit, both) << c.cx;
    const int lowest =
        std::max_element(lit.begin(), lit.end(), [](auto a, auto b) { return a.second < b.second; })->second;
    // Pixels are ordered by x first, so the last element has the largest x. The largest y needs
    // the search above.
    const int widest = lit.rbegin()->first;
    // Integer halving: thickness 1 adds 0 and thickness 3 adds 1. The third case therefore ends at
    // y 20 + 8 + 1 = 29 and x 100 + 14 + 1 = 115.
    EXPECT_EQ(c.cy + c.ry + c.thickness / 2, lowest) << c.cx;
    EXPECT_EQ(c.cx + c.rx + c.thickness / 2, widest) << c.cx;
  }
  // A zero radius is no error for DrawEllipse, while the back end's own oval function, called
  // directly below, refuses it.
  EXPECT_EQ(0, DrawEllipse(10, 10, 5, 0, 0xFF0000, 1, 1));
  EXPECT_EQ(-1, Graphics_D3D11_RenderOval(10, 10, 0, 5, 0xFF0000, 1, 0, 0));
}

// Radii whose squares leave 32 bits are refused, and a shape wholly outside
// the draw area is skipped before any back end sees it.
TEST_F(DrawShapeTest, HugeRadiiAreRefusedAndShapesOutsideTheAreaSkipped) {
  EXPECT_EQ(-1, DrawCircleFigure(10, 10, 1000000, 0xFF0000, 1, 1));
  // 46341 is the first radius too large: its square is 2147488281, above the signed 32-bit limit
  // of 2147483647, while 46340 squared is 2147395600.
  EXPECT_EQ(-1, DrawEllipse(10, 10, 46341, 3, 0xFF0000, 0, 1));
  EXPECT_EQ(-1, DrawCircleFigure(10, 10, 5, 0xFF0000, 0, 2147483647));
  // The radius alone would pass, but the outer edge is at 46000 + 800 / 2 = 46400, beyond 46340.
  // The limit holds for the outer radius.
  EXPECT_EQ(-1, DrawEllipse(10, 10, 46000, 5, 0xFF0000, 0, 800));
  const Readback before = ReadScreen(RECT{0, 0, 100, 50});
  EXPECT_EQ(0, DrawCircleFigure(30, -40, 20, 0xFF0000, 1, 1));
  // The centre is far out but its left edge, -2000046340, still fits an int. The shape is skipped
  // with result 0 rather than refused.
  EXPECT_EQ(0, DrawEllipse(-2000000000, 20, 46340, 1, 0xFF0000, 1, 1));
  const Readback after = ReadScreen(RECT{0, 0, 100, 50});
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(before.R(x, y), after.R(x, y)) << x << "," << y;
}

}  // namespace

namespace {

TEST_F(DrawShapeTest, TrianglesShowUnderEveryCullMode) {
  for (int cull = 0; cull < 3; ++cull) {
    // Each pass must start from black, since the blended outline over the one from the previous
    // pass would come out brighter.
    Graphics_D3D11_ClearDrawTargets();
    g_DrawState.CullMode = cull;
    // The cull mode is set both in the draw state and on the device, so that the two agree. The
    // end of the test resets both.
    Graphics_D3D11_State_SetCullMode(cull);
    g_DrawState.BlendMode = 0;
    g_DrawState.Changed = 1;
    // Both windings filled.
    ASSERT_EQ(0, DrawTriangle2D(10, 10, 30, 10, 10, 30, 0xFF0000, 1));
    ASSERT_EQ(0, DrawTriangle2D(40, 10, 40, 30, 60, 10, 0xFF0000, 1));
    const Readback filled = ReadScreen(RECT{0, 0, 70, 40});
    EXPECT_EQ(255, filled.R(12, 12)) << "cull " << cull;
    EXPECT_EQ(255, filled.R(42, 12)) << "cull " << cull;
    // The slanted edge runs along x + y = 40, so (28, 28) lies beyond it, and (9, 12) is one pixel
    // left of the upright edge.
    EXPECT_EQ(0, filled.R(28, 28)) << "cull " << cull;
    EXPECT_EQ(0, filled.R(9, 12)) << "cull " << cull;
    // The outline through the pixel centres, each pixel once.
    HalfAlpha();
    ASSERT_EQ(0, DrawTriangle2D(70, 10, 90, 10, 70, 30, 0xFF0000, 0));
    Pixels edges;
    for (int k = 0; k <= 20; ++k) edges.insert({70 + k, 10});
    for (int k = 1; k <= 20; ++k) edges.insert({70, 10 + k});
    // Stops at k = 19, pixel (71, 29), because (70, 30) is already in the upright edge. The set
    // swallows the shared corner (90, 10), which leaves 60 pixels, or 57 once the corners are
    // taken out.
    for (int k = 0; k < 20; ++k) edges.insert({90 - k, 10 + k});
    std::vector<std::pair<int, int>> wrong;
    // Starts at x 66 to keep out the filled triangles, which end at x 60.
    Pixels lit = LitPixels(ReadScreen(RECT{66, 6, 96, 36}), Once(), &wrong);
    // Whether a corner where a diagonal starts is lit is the rasterizer's
    // choice.
    for (Pixels* set : {&edges, &lit})
      for (std::pair<int, int> corner : {std::pair{70, 10}, std::pair{90, 10}, std::pair{70, 30}}) set->erase(corner);
    EXPECT_EQ(edges, lit) << "cull " << cull;
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " pixels blended more than once";
  }
  Graphics_D3D11_State_SetCullMode(0);
  g_DrawState.CullMode = 0;
}

TEST_F(DrawShapeTest, VertexListKeepsTheCallersColours) {
  g_DrawState.BlendMode = 0;
  const COLOR_U8 color{50, 10, 200, 255};  // blue, green, red, alpha
  auto quadAt = [&](float x, VERTEX2D* quad) {
    // Two triangles that share the diagonal from (8, 0) to (0, 8) and together make an 8 x 8
    // square. The squares start at x 0, 10 and 20, so each draw is read back separately.
    const float xs[6] = {0, 8, 0, 8, 0, 8}, ys[6] = {0, 0, 8, 8, 8, 0};
    for (int i = 0; i < 6; ++i) quad[i] = VERTEX2D{x + xs[i], ys[i], 0.2f, 1.0f, color, 0.0f, 0.0f};
  };
  VERTEX2D quads[3][6];
  for (int q = 0; q < 3; ++q) quadAt(10.0f * q, quads[q]);
  auto bytes = [](const VERTEX2D* v) {
    return std::vector<BYTE>(reinterpret_cast<const BYTE*>(v), reinterpret_cast<const BYTE*>(v + 6));
  };
  const std::vector<BYTE> before = bytes(quads[1]);
  ASSERT_EQ(1, g_GraphicsSystem.BGRAVertexColor);  // the device takes blue first
  ASSERT_EQ(0, DrawPrimitiveList2D(quads[0], 6, 4, DRAW_NO_GRAPH, 0));
  // A device that takes red first gets red and blue exchanged; the
  // caller's array is as it was afterwards.
  g_GraphicsSystem.BGRAVertexColor = 0;
  ASSERT_EQ(0, DrawPrimitiveList2D(quads[1], 6, 4, DRAW_NO_GRAPH, 0));
  g_GraphicsSystem.BGRAVertexColor = 1;
  EXPECT_EQ(before, bytes(quads[1]));
  // Under a brightness the list is drawn from a scaled copy.
  g_DrawState.Bright[2] = 128;  // red
  ASSERT_EQ(0, DrawPrimitiveList2D(quads[2], 6, 4, DRAW_NO_GRAPH, 0));
  g_DrawState.Bright[2] = 255;
  // The colour follows four floats, 16 bytes, and red is its third byte. The bytes come from the
  // second square, which has the same colour, so this shows that the third kept its red of 200.
  EXPECT_EQ(before[16 + 2], quads[2][0].dif.r);
  const Readback screen = ReadScreen(RECT{0, 0, 30, 10});
  auto rgb = [&](int x) {
    return std::vector<int>{screen.R(x, 4), screen.At(screen.Green, x, 4), screen.At(screen.Blue, x, 4)};
  };
  EXPECT_EQ((std::vector<int>{200, 10, 50}), rgb(4));
  EXPECT_EQ((std::vector<int>{50, 10, 200}), rgb(14));
  // 200 * 128 / 255 is 100 in integer arithmetic; green and blue keep full brightness.
  EXPECT_EQ((std::vector<int>{200 * 128 / 255, 10, 50}), rgb(24));
  EXPECT_EQ(-1, DrawPrimitiveList2D(quads[0], -1, 4, DRAW_NO_GRAPH, 0));
  EXPECT_EQ(-1, DrawPrimitiveList2D(quads[0], 6, 4, 12345, 0));
}

TEST_F(DrawShapeTest, VertexListWithAGraphSamplesItsTexture) {
  g_DrawState.BlendMode = 0;
  BASEIMAGE image{};
  ASSERT_EQ(0, MakeARGB8BaseImage(4, 4, &image));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) SetBaseImagePixel(&image, x, y, x < 2 ? 240 : 0, 100, x < 2 ? 0 : 240, 255);
  const int graph = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  FreeBaseImage(&image);
  ASSERT_GE(graph, 0);
  const GRAPH_IMAGE_TEXTURE& texture = GetGraphRecord(graph, 0)->Source->Textures[0];
  // The texture may be larger than the 4 x 4 image, so the coordinates stop at the image's share
  // of it and not at 1.
  const float u = 4.0f / float(texture.TextureWidth), v = 4.0f / float(texture.TextureHeight);
  const COLOR_U8 white{255, 255, 255, 255};
  const float xs[6] = {0, 16, 0, 16, 0, 16}, ys[6] = {0, 0, 16, 16, 16, 0};
  VERTEX2D quad[6];
  for (int i = 0; i < 6; ++i) quad[i] = VERTEX2D{xs[i], ys[i], 0.2f, 1.0f, white, xs[i] / 16 * u, ys[i] / 16 * v};
  ASSERT_EQ(0, DrawPrimitiveList2D(quad, 6, 4, graph, 0));
  const Readback screen = ReadScreen(RECT{0, 0, 16, 16});
  // The image is magnified four times, so x 3 falls in texel column 0 and x 12 in column 3. Both
  // are far enough from the colour change at x 8 not to mix the two halves.
  EXPECT_EQ((std::vector<int>{240, 100, 0}),
            (std::vector<int>{screen.R(3, 8), screen.At(screen.Green, 3, 8), screen.At(screen.Blue, 3, 8)}));
  EXPECT_EQ((std::vector<int>{0, 100, 240}),
            (std::vector<int>{screen.R(12, 8), screen.At(screen.Green, 12, 8), screen.At(screen.Blue, 12, 8)}));
}

TEST_F(DrawShapeTest, QuadrangleOutlineCoversEachEdgePixelOnce) {
  HalfAlpha();
  const float corners[4][2] = {{10, 50}, {20, 50}, {20, 60}, {10, 60}};
  ASSERT_EQ(0, Graphics_Dispatch_RenderQuadrangle(corners, 0xFF0000, 0));
  // Both end rows and columns belong to the outline, giving 40 pixels on an 11 x 11 square.
  // Corners are inserted twice and kept once by the set, and here, unlike with the triangles, they
  // are part of the comparison.
  Pixels border;
  for (int k = 0; k <= 10; ++k) {
    border.insert({10 + k, 50});
    border.insert({10 + k, 60});
    border.insert({10, 50 + k});
    border.insert({20, 50 + k});
  }
  std::vector<std::pair<int, int>> wrong;
  EXPECT_EQ(border, LitPixels(ReadScreen(RECT{5, 45, 25, 65}), Once(), &wrong));
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " pixels blended more than once";
}

TEST_F(DrawShapeTest, ClearingARectangleLeavesTheRest) {
  g_DrawState.BlendMode = 0;
  ASSERT_EQ(0, DrawFilledBox(0, 0, 30, 20, 0x00FF00));
  const int saved[4] = {g_GraphicsScreen.BackgroundColor[0], g_GraphicsScreen.BackgroundColor[1],
                        g_GraphicsScreen.BackgroundColor[2], g_GraphicsScreen.BackgroundColor[3]};
  g_GraphicsScreen.BackgroundColor[0] = 90;
  g_GraphicsScreen.BackgroundColor[2] = 30;
  const RECT rect{5, 4, 12, 9};
  ASSERT_EQ(0, ClearDrawTarget(&rect));
  // Red 255 at (20, 0) shows that the clear colour does not carry over into the next box.
  ASSERT_EQ(0, DrawFilledBox(20, 0, 22, 2, 0xFF0000));  // draws after it keep their own settings
  const Readback screen = ReadScreen(RECT{0, 0, 30, 20});
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool inside = x >= 5 && x < 12 && y >= 4 && y < 9;
      EXPECT_EQ(inside ? 90 : 0, screen.R(x, y)) << x << "," << y;
      EXPECT_EQ(inside ? 0 : 255, screen.At(screen.Green, x, y)) << x << "," << y;
    }
  EXPECT_EQ(255, screen.R(20, 0));
  const RECT negative{-1, 0, 4, 4};
  // The rectangle is not clipped to its visible part: (25, 15) lies outside it and still takes the
  // background's red of 90.
  ASSERT_EQ(0, ClearDrawTarget(&negative));  // the whole target
  EXPECT_EQ(90, ReadScreen(RECT{25, 15, 26, 16}).R(25, 15));
  // The background colour is global, so all four values are put back.
  std::copy(saved, saved + 4, g_GraphicsScreen.BackgroundColor);
}

TEST_F(DrawShapeTest, HugeRadiiAreRefusedAndShapesOutsideTheAreaAreSkipped) {
  Graphics_D3D11_FlushVertex(0, 0);
  const int start = g_GraphicsScreen.DrawCallCount;
  EXPECT_EQ(-1, DrawCircleFigure(10, 10, 46341, 0xFF0000, 1, 1));
  EXPECT_EQ(-1, DrawEllipse(10, 10, 46341, 5, 0xFF0000, 0, 1));
  EXPECT_EQ(-1, DrawEllipse(10, 10, 5, 46341, 0xFF0000, 1, 3));
  // Whole boxes beside the area: nothing stepped, nothing drawn.
  EXPECT_EQ(0, DrawCircleFigure(-46342, 100, 46340, 0xFF0000, 0, 1));
  EXPECT_EQ(0, DrawEllipse(100, 480 + 40001, 10, 40000, 0xFF0000, 1, 1));
  EXPECT_EQ(0, DrawCircleFigure(700, 100, 50, 0xFF0000, 1, 9));
  // Calls are counted as the queue is drawn, so without this flush a queued shape would escape the
  // comparison.
  Graphics_D3D11_FlushVertex(0, 0);
  EXPECT_EQ(start, g_GraphicsScreen.DrawCallCount);
  // The largest radius is drawn; a box reaching in by one pixel is drawn.
  EXPECT_EQ(0, DrawCircleFigure(-46340, 10, 46340, 0xFF0000, 1, 1));
  Graphics_D3D11_FlushVertex(0, 0);
  EXPECT_LT(start, g_GraphicsScreen.DrawCallCount);
  EXPECT_EQ(255, ReadScreen(RECT{0, 10, 1, 11}).R(0, 10));
}

TEST_F(DrawShapeTest, ShapesOfOneKindShareADrawCall) {
  g_DrawState.BlendMode = 0;
  Graphics_D3D11_FlushVertex(0, 0);
  const int start = g_GraphicsScreen.DrawCallCount;
  for (int i = 0; i < 50; ++i) ASSERT_EQ(0, DrawTriangle2D(i, 0, i + 5, 0, i, 5, 0xFFFFFF, 1));
  Graphics_D3D11_FlushVertex(0, 0);
  EXPECT_EQ(start + 1, g_GraphicsScreen.DrawCallCount);
  // Filled then outlined: the primitive kind changes once.
  for (int i = 0; i < 10; ++i) DrawTriangle2D(i, 10, i + 5, 10, i, 15, 0xFFFFFF, 1);
  for (int i = 0; i < 10; ++i) DrawTriangle2D(i, 20, i + 5, 20, i, 25, 0xFFFFFF, 0);
  Graphics_D3D11_FlushVertex(0, 0);
  // One call from the first run, then one for the filled and one for the outlined triangles. The
  // two runs of boxes below bring the total to 5.
  EXPECT_EQ(start + 3, g_GraphicsScreen.DrawCallCount);
  // A change of blend mode between two runs of boxes.
  for (int i = 0; i < 10; ++i) DrawFilledBox(i, 30, i + 2, 32, 0xFFFFFF);
  g_DrawState.BlendMode = 1;
  g_DrawState.BlendParam = 100;
  g_DrawState.Changed = 1;
  for (int i = 0; i < 10; ++i) DrawFilledBox(i, 40, i + 2, 42, 0xFFFFFF);
  Graphics_D3D11_FlushVertex(0, 0);
  EXPECT_EQ(start + 5, g_GraphicsScreen.DrawCallCount);
}

}  // namespace
