#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "VrBaseImage.h"
#include "VrGraphicsD3D11_Draw.h"
#include "VrGraphicsD3D11_Images.h"
#include "VrGraphics_Draw.h"
#include "VrGraphics_Helpers.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"

using namespace ViRer;

namespace {

class HelpersTest : public GraphicsDeviceTest {};

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c) { return out << c.r << "," << c.g << "," << c.b; }

// Pixels of a rectangle of a target (-1 the screen) read back from the device.
std::vector<Rgb> TargetPixels(int target, int left, int top, int width, int height) {
  Graphics_D3D11_FlushVertex(0, 0);
  BASEIMAGE back{};
  const RECT rect{left, top, left + width, top + height};
  std::vector<Rgb> pixels;
  if (Graphics_D3D11_ReadTargetPixels(target, &rect, &back) != 0) return pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int r, g, b, a;
      GetBaseImagePixel(&back, x, y, &r, &g, &b, &a);
      pixels.push_back({r, g, b});
    }
  FreeBaseImage(&back);
  return pixels;
}

// The gradient every test draws from: pixel (x, y) = (x * 30, y * 30, 100).
Rgb GradientAt(int x, int y) { return {x * 30, y * 30, 100}; }

BASEIMAGE GradientImage(int w, int h) {
  BASEIMAGE image{};
  MakeARGB8BaseImage(w, h, &image);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb c = GradientAt(x, y);
      SetBaseImagePixel(&image, x, y, c.r, c.g, c.b, 255);
    }
  return image;
}

int GradientGraph(int w, int h) {
  BASEIMAGE image = GradientImage(w, h);
  const int graph = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  FreeBaseImage(&image);
  return graph;
}

TEST_F(HelpersTest, SubGraphDrawsTheSourceRectangle) {
  Graphics_D3D11_ClearDrawTargets();
  const int source = GradientGraph(8, 8);
  ASSERT_NE(-1, source);
  const int sub = CreateSubGraphFromGraph(2, 3, 4, 2, source);
  ASSERT_NE(-1, sub);
  int w = 0, h = 0;
  EXPECT_EQ(0, GetGraphHandleSize(sub, &w, &h));
  EXPECT_EQ(4, w);
  EXPECT_EQ(2, h);
  ASSERT_EQ(0, DrawGraphAt(10, 10, sub, 0));
  const std::vector<Rgb> got = TargetPixels(-1, 9, 9, 6, 4);
  ASSERT_EQ(24u, got.size());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 2;
      const Rgb want = inside ? GradientAt(x + 1, y + 2) : Rgb{0, 0, 0};
      EXPECT_EQ(want, got[y * 6 + x]) << x << "," << y;
    }
  // The shared image stays alive with the sub-graph after the source goes.
  EXPECT_EQ(0, ReleaseGraphHandle(source));
  ASSERT_EQ(0, DrawGraphAt(20, 20, sub, 0));
  EXPECT_EQ(GradientAt(2, 3), TargetPixels(-1, 20, 20, 1, 1).at(0));
  EXPECT_EQ(0, ReleaseGraphHandle(sub));
  EXPECT_EQ(-1, ReleaseGraphHandle(sub));
}

TEST_F(HelpersTest, SubGraphOutsideTheSourceLeavesNoHandle) {
  const int source = GradientGraph(8, 8);
  ASSERT_NE(-1, source);
  const int before = GetGraphHandleCount();
  const int rects[][4] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {7, 0, 2, 2},      {0, 7, 2, 2}, {8, 0, 1, 1},
                          {0, 0, 9, 1},  {0, 0, 0, 1},  {0, 0, 1, -1},     {1, 0, INT_MAX, 1},
                          {0, 1, 1, INT_MAX}};
  for (const auto& r : rects) {
    EXPECT_EQ(-1, CreateSubGraphFromGraph(r[0], r[1], r[2], r[3], source)) << r[0] << "," << r[1] << "," << r[2];
    EXPECT_EQ(before, GetGraphHandleCount());
  }
  EXPECT_EQ(-1, CreateSubGraphFromGraph(0, 0, 1, 1, -1));
  const int whole = CreateSubGraphFromGraph(0, 0, 8, 8, source);
  EXPECT_NE(-1, whole);
  EXPECT_EQ(before + 1, GetGraphHandleCount());
}

}  // namespace
