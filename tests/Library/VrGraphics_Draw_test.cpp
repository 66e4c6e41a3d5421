/*
 * Checks what the drawing calls leave on the screen: graphs with transparency, colour keys,
 * brightness and blend modes, box outlines, and thin and thick lines. It also counts the draw
 * calls they are gathered into. A test sets the global draw state, draws, flushes the vertex queue
 * and then compares single pixels with values worked out by hand or by BlendedChannel. Options
 * that affect graph creation have to be set before the graph is made, and the flush has to come
 * before pixels are read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/ScreenPixels.h"

using namespace ViRer;

namespace {

class DrawTest : public GraphicsDeviceTest {};

TEST_F(DrawTest, InvalidHandlesAndEmptyAreas) {
  EXPECT_EQ(-1, DrawGraphAt(0, 0, -1, 0));
  EXPECT_EQ(-1, DrawGraphStretched(0, 0, 4, 4, 12345, 0));
  const int graph = MakeSolidGraph(2, 2, 10, 20, 30, 255);
  g_DrawState.DrawAreaEmpty = 1;
  EXPECT_EQ(0, DrawGraphAt(0, 0, graph, 0));
  // Handle -1 was refused at the top of the test but gives 0 here: an empty draw area ends the
  // call before the handle matters.
  EXPECT_EQ(0, DrawGraphAt(0, 0, -1, 0));
  g_DrawState.DrawAreaEmpty = 0;
}

TEST_F(DrawTest, TransparentGraphBlendsOverAnOpaqueOne) {
  Graphics_D3D11_ClearDrawTargets();
  const int under = MakeSolidGraph(8, 8, 0, 0, 200, 255);
  const int over = MakeSolidGraph(4, 4, 250, 100, 0, 128);
  ASSERT_EQ(0, DrawGraphStretched(0, 0, 16, 16, under, 0));
  ASSERT_EQ(0, DrawGraphAt(2, 2, over, 1));
  Graphics_D3D11_FlushVertex(0, 0);
  const double a = 128.0 / 255.0;
  const std::vector<int> got = ReadScreenPixel(3, 3);
  ASSERT_EQ(3u, got.size());
  // With a = 0.502 the overlap should read about 125, 50 and 100. The margin of 2 covers rounding
  // in the texture and in the blend. Pixel (12, 12) lies outside the small graph, which covers 2
  // to 5, and keeps the blue below.
  EXPECT_NEAR(250 * a, got[0], 2);
  EXPECT_NEAR(100 * a, got[1], 2);
  EXPECT_NEAR(200 * (1 - a), got[2], 2);
  EXPECT_EQ((std::vector<int>{0, 0, 200}), ReadScreenPixel(12, 12));
}

// An opaque image whose left half is the transparent colour.
int HalfKeyedGraph(int w, int h) {
  BASEIMAGE image{};
  // This format has no alpha channel, so transparency in the graph can come only from the colour
  // key.
  if (MakeXRGB8BaseImage(w, h, &image) != 0) return -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (x < w / 2)
        SetBaseImagePixel(&image, x, y, 255, 0, 255, 255);
      else
        SetBaseImagePixel(&image, x, y, 0, 180, 0, 255);
    }
  const int graph = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  FreeBaseImage(&image);
  return graph;
}

TEST_F(DrawTest, TransparentColourLeavesTheScreenInCopyMode) {
  // Set before the graph is created, because the key is applied as the image becomes a graph.
  // 0xFF00FF is the (255, 0, 255) that HalfKeyedGraph writes on the left.
  g_GraphCreateOptions.UseTransColor = 1;
  g_GraphCreateOptions.TransColor = 0xFF00FF;
  const int keyed = HalfKeyedGraph(8, 8);
  ASSERT_NE(-1, keyed);
  Graphics_D3D11_ClearDrawTargets();
  ASSERT_EQ(0, DrawFilledBox(0, 0, 16, 16, 0x0000C8));
  ASSERT_EQ(0, DrawGraphAt(0, 0, keyed, 1));
  Graphics_D3D11_FlushVertex(0, 0);
  EXPECT_EQ((std::vector<int>{0, 0, 200}), ReadScreenPixel(1, 1));  // keyed pixel: the box shows
  EXPECT_EQ((std::vector<int>{0, 180, 0}), ReadScreenPixel(6, 1));
  // Without the transparency flag the whole image is drawn.
  ASSERT_EQ(0, DrawGraphAt(0, 8, keyed, 0));
  Graphics_D3D11_FlushVertex(0, 0);
  EXPECT_EQ(255, ReadScreenPixel(1, 9).at(0));
  g_GraphCreateOptions.UseTransColor = 0;
}

}  // namespace

namespace {

TEST_F(DrawTest, BoxOutlineCoversEachBorderPixelOnceUnderAlpha) {
  Graphics_D3D11_ClearDrawTargets();
  g_DrawState.BlendMode = 1;
  g_DrawState.BlendParam = 128;
  // The right and bottom values are exclusive: the outline runs over x 2 to 7 and y 2 to 6. A
  // corner belongs to two sides, and if both drew it, red would be about 192 instead of 128.
  ASSERT_EQ(0, DrawBoxOutline(2, 2, 8, 7, 0xFF0000));
  // All four sides fall on the same pixel, which must still be blended once.
  ASSERT_EQ(0, DrawBoxOutline(20, 2, 21, 3, 0xFF0000));  // one pixel
  Graphics_D3D11_FlushVertex(0, 0);
  const int once = int(255 * 128 / 255.0 + 0.5);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool border = x >= 2 && x < 8 && y >= 2 && y < 7 && (x == 2 || x == 7 || y == 2 || y == 6);
      const std::vector<int> got = ReadScreenPixel(x, y);
      ASSERT_EQ(3u, got.size());
      EXPECT_NEAR(border ? once : 0, got[0], 1) << x << "," << y;
    }
  EXPECT_NEAR(once, ReadScreenPixel(20, 2)[0], 1);
  EXPECT_EQ(0, ReadScreenPixel(21, 2)[0]);
}

TEST_F(DrawTest, OneDrawCallPerState) {
  Graphics_D3D11_ClearDrawTargets();
  const int sprite = MakeSolidGraph(8, 8, 10, 200, 30, 200);
  g_DrawState.BlendMode = 1;
  g_DrawState.BlendParam = 255;
  // Sends whatever is queued, so that the baseline counts no earlier work.
  Graphics_D3D11_FlushVertex(0, 0);
  const int before = g_GraphicsScreen.DrawCallCount;
  for (int i = 0; i < 100; ++i) ASSERT_EQ(0, DrawGraphAt(i % 40, i / 40 * 8, sprite, 1));
  Graphics_D3D11_FlushVertex(0, 0);
  EXPECT_EQ(before + 1, g_GraphicsScreen.DrawCallCount);
  // Boxes between the sprites change the texture: one call per run.
  for (int i = 0; i < 3; ++i) {
    DrawGraphAt(0, 0, sprite, 1);
    DrawGraphAt(8, 0, sprite, 1);
    DrawFilledBox(0, 20, 4, 24, 0xFFFFFF);
  }
  Graphics_D3D11_FlushVertex(0, 0);
  // Each of the three rounds gives one call for its two sprites and one for the box, 6 in all.
  EXPECT_EQ(before + 1 + 6, g_GraphicsScreen.DrawCallCount);
}

}  // namespace

namespace {

// Red channel of a row of pixels.
std::vector<int> RedRow(int y, int from, int to) {
  std::vector<int> row;
  for (int x = from; x < to; ++x) row.push_back(ReadScreenPixel(x, y)[0]);
  return row;
}

TEST_F(DrawTest, ThickLinesOfThreeAndTwo) {
  Graphics_D3D11_ClearDrawTargets();
  g_DrawState.BlendMode = 0;
  ASSERT_EQ(0, DrawLineSegment(5, 2, 5, 12, 0xFF0000, 3));    // box x 4 .. 7
  ASSERT_EQ(0, DrawLineSegment(20, 2, 20, 12, 0xFF0000, 2));  // quadrangle x 19 .. 21
  ASSERT_EQ(0, DrawThickLine(30, 5, 30, 5, 0xFF0000, 4));     // no length: nothing
  Graphics_D3D11_FlushVertex(0, 0);
  // The row is read from x 3 to 7, so one dark pixel on either side confirms the exact width: 4 to
  // 6 for thickness 3, and 19 to 20 for thickness 2 in the next row.
  EXPECT_EQ((std::vector<int>{0, 255, 255, 255, 0}), RedRow(6, 3, 8));
  EXPECT_EQ((std::vector<int>{0, 255, 255, 0}), RedRow(6, 18, 22));
  EXPECT_EQ((std::vector<int>{0, 0, 0}), RedRow(5, 29, 32));
}

TEST_F(DrawTest, LineLeavesOutItsEndPixel) {
  Graphics_D3D11_ClearDrawTargets();
  g_DrawState.BlendMode = 0;
  ASSERT_EQ(0, DrawLineSegment(2, 3, 8, 3, 0x00FF00, 1));
  ASSERT_EQ(0, DrawLineSegment(4, 4, 4, 4, 0x00FF00, 1));
  Graphics_D3D11_FlushVertex(0, 0);
  std::vector<int> green;
  for (int x = 1; x < 10; ++x) green.push_back(ReadScreenPixel(x, 3)[1]);
  // The line from 2 to 8 lights x 2 to 7; the list starts at x 1. By the same rule the line whose
  // ends coincide lights nothing.
  EXPECT_EQ((std::vector<int>{0, 255, 255, 255, 255, 255, 255, 0, 0}), green);
  EXPECT_EQ(0, ReadScreenPixel(4, 4)[1]);
}

}  // namespace

namespace {

TEST_F(DrawTest, BrightnessScalesGraphsAndBoxes) {
  Graphics_D3D11_ClearDrawTargets();
  g_DrawState.BlendMode = 0;
  // The array is ordered blue, green, red, while the pixels read back are ordered red, green,
  // blue. The expected list is therefore turned round: 200 becomes 100 in red, 50 in green and
  // stays 200 in blue.
  g_DrawState.Bright[0] = 255;  // blue
  g_DrawState.Bright[1] = 64;
  g_DrawState.Bright[2] = 128;  // red
  ASSERT_EQ(0, DrawGraphAt(0, 0, MakeSolidGraph(4, 4, 200, 200, 200, 255), 0));
  ASSERT_EQ(0, DrawFilledBox(8, 0, 12, 4, 0xC8C8C8));
  Graphics_D3D11_FlushVertex(0, 0);
  const std::vector<int> expected = {int(200 * 128 / 255.0 + 0.5), int(200 * 64 / 255.0 + 0.5), 200};
  // x 1 lies in the graph and x 9 in the box; 0xC8 is 200, so both must give the same result.
  for (int x : {1, 9}) {
    const std::vector<int> got = ReadScreenPixel(x, 1);
    ASSERT_EQ(3u, got.size());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(expected[i], got[i], 1) << x << " channel " << i;
  }
}

}  // namespace

namespace {

// A graph of 8 x 2 whose column x is (x * 32, 150, 255 - x * 32).
int GradientGraph() {
  BASEIMAGE image{};
  if (MakeARGB8BaseImage(8, 2, &image) != 0) return -1;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) SetBaseImagePixel(&image, x, y, x * 32, 150, 255 - x * 32, 255);
  const int graph = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  FreeBaseImage(&image);
  return graph;
}

// What a blend mode leaves of screen channel d under source channel s,
// tinted by the bright value b, at parameter p (all 0..255).
double BlendedChannel(int mode, double d, double s, double b, double p) {
  const double tinted = s * b / 255.0, t = p / 255.0;
  // Brightness tints the source before the mode applies. For mode 11 with d 150, s 100, b 200 and
  // p 128, the tinted source is 78.4, and the result is 74.7 + 23.2 = 97.9. At p 255 mode 11
  // equals mode 4, which ignores the parameter. Adding and subtracting stop at 255 and 0, as a
  // colour channel does.
  switch (mode) {
    case 1: return tinted * t + d * (1 - t);
    case 2:
    case 5: return std::min(255.0, d + tinted * t);
    case 3: return std::max(0.0, d - tinted * t);
    case 4: return d * tinted / 255.0;
    case 10: return (255 - tinted) * t + d * (1 - t);
    case 11: return d * (1 - t) + d * tinted / 255.0 * t;
    default: return tinted;  // 0 copy and 14 plain write: the parameter does not count
  }
}

TEST_F(DrawTest, GraphBlendModesWithBrightnessAndParameterMatchTheFormulas) {
  const int gradient = GradientGraph();
  const int source[3] = {200, 100, 50};
  const int sprite = MakeSolidGraph(8, 2, source[0], source[1], source[2], 255);
  ASSERT_NE(-1, gradient);
  ASSERT_NE(-1, sprite);
  struct Case {
    int mode, param, bright[3];  // bright as red, green, blue
  };
  const Case cases[] = {{0, 100, {255, 128, 64}},   {1, 128, {255, 255, 255}}, {1, 40, {128, 200, 255}},
                        {2, 128, {255, 128, 64}},   {3, 200, {200, 255, 100}}, {4, 90, {255, 128, 200}},
                        {5, 160, {100, 255, 180}},  {10, 128, {255, 64, 128}}, {11, 128, {255, 200, 64}},
                        {11, 255, {128, 255, 255}}, {14, 255, {64, 128, 255}}, {14, 30, {255, 255, 128}}};
  for (const Case& c : cases) {
    Graphics_D3D11_ClearDrawTargets();
    // Mode and brightness go back to plain before the gradient is drawn; otherwise the settings of
    // the previous case would alter the background that the formula takes as known.
    ASSERT_EQ(0, SetDrawBlending(0, 255));
    ASSERT_EQ(0, SetDrawBrightnessRGB(255, 255, 255));
    ASSERT_EQ(0, DrawGraphAt(0, 0, gradient, 0));
    ASSERT_EQ(0, SetDrawBlending(c.mode, c.param));
    ASSERT_EQ(0, SetDrawBrightnessRGB(c.bright[0], c.bright[1], c.bright[2]));
    ASSERT_EQ(0, DrawGraphAt(0, 0, sprite, 0));
    Graphics_D3D11_FlushVertex(0, 0);
    for (int x = 0; x < 8; ++x) {
      // The same column values that GradientGraph writes. They vary along x, so each case is tried
      // against eight different backgrounds.
      const int under[3] = {x * 32, 150, 255 - x * 32};
      const std::vector<int> got = ReadScreenPixel(x, 1);
      ASSERT_EQ(3u, got.size());
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(BlendedChannel(c.mode, under[i], source[i], c.bright[i], c.param), got[i], 2.0)
            << "mode " << c.mode << " parameter " << c.param << " x " << x << " channel " << i;
    }
  }
  ASSERT_EQ(0, SetDrawBlending(0, 255));
  ASSERT_EQ(0, SetDrawBrightnessRGB(255, 255, 255));
}

}  // namespace
