// Golden pixels of the rotated, quadrangle and blend-graph image draws,
// rendered on the device and compared with mappings and blend formulas
// worked out here.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/VrGraphics_DispatchImage.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrMath.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"

using namespace ViRer;

namespace {

using Rgb = std::array<int, 3>;
using Texel = std::function<std::array<int, 4>(int x, int y)>;

constexpr int kArea = 200;  // the read-back square at the screen's top left

// A graph of the texels; a texture size limit above 0 cuts it into tiles.
int MakeGraph(int w, int h, const Texel& texel, int textureLimit = 0) {
  BASEIMAGE image{};
  // A failed image gives -1 as the handle, which the tests then meet as a null graph record or a
  // failed draw.
  if (MakeARGB8BaseImage(w, h, &image) != 0) return -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto c = texel(x, y);
      SetBaseImagePixel(&image, x, y, c[0], c[1], c[2], c[3]);
    }
  const int limit = g_GraphicsSystem.MaxTextureSize;
  // The limit is lowered just while the graph is made: 32 x 32 under a limit of 16 becomes four
  // tiles. It is global, so it must be put back before any other graph is created.
  if (textureLimit > 0) g_GraphicsSystem.MaxTextureSize = textureLimit;
  const int graph = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  g_GraphicsSystem.MaxTextureSize = limit;
  FreeBaseImage(&image);
  return graph;
}

// Each texel tells its own place: red from x, green from y.
std::array<int, 4> Pattern(int x, int y) { return {x * 8 + 4, y * 8 + 4, 60 + 40 * ((x + y) % 4), 255}; }

// Draws go to the real device and are read back from a small corner of the screen, so all test
// geometry has to lie within the top-left 200 x 200 pixels.
class DrawImageTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    // Many checks expect black where nothing was drawn, so each test starts from a cleared target.
    Graphics_D3D11_ClearDrawTargets();
  }
  // The screen's top-left square after the batch is drawn out.
  std::vector<Rgb> Capture() {
    // Draws are gathered into a batch; without this flush the latest ones would be missing from
    // the pixels read.
    Graphics_D3D11_FlushVertex(0, 0);
    BASEIMAGE back{};
    const RECT area{0, 0, kArea, kArea};
    std::vector<Rgb> pixels;
    // A failed read returns an empty list. At() does not check its index, so callers test the size
    // before looking at pixels where a failure could occur.
    if (Graphics_D3D11_ReadTargetPixels(-1, &area, &back) != 0) return pixels;
    for (int y = 0; y < kArea; ++y)
      for (int x = 0; x < kArea; ++x) {
        int r, g, b, a;
        GetBaseImagePixel(&back, x, y, &r, &g, &b, &a);
        pixels.push_back({r, g, b});
      }
    FreeBaseImage(&back);
    return pixels;
  }
  // Pixels lie row by row, 200 to a row: (3, 2) is entry 403. Both coordinates must be from 0 to
  // 199.
  static Rgb At(const std::vector<Rgb>& pixels, int x, int y) { return pixels[size_t(y * kArea + x)]; }
};

// ---- Rotation -------------------------------------------------------------

struct RotationCase {
  const char* name;
  int size;
  double angle;
  double scale;
  int turnX, turnY;
  int integerCoords;
  bool fast;
  // For odd sizes this is not simply 100, the position passed to the draw: with whole-pixel
  // placing, a graph 31 wide is centred on 99.5.
  double posX, posY;  // where the graph's centre is expected
  // 0 keeps the graph in one texture; 16 cuts the 32 x 32 graph into four.
  int textureLimit = 0;
};

// Screen pixel centre back into the graph: the inverse of turn, scale and
// rotation about the centre.
bool SourceOf(const RotationCase& c, double sine, double cosine, int X, int Y, double* px, double* py) {
  // The pixel's centre is used, hence the 0.5. With a quarter turn about (100, 100), pixel (100,
  // 90) has the offset (0.5, -9.5), which turns back to (-9.5, -0.5) and gives graph position
  // (6.5, 15.5).
  const double dx = X + 0.5 - c.posX, dy = Y + 0.5 - c.posY;
  const double rx = dx * cosine + dy * sine, ry = -dx * sine + dy * cosine;
  // A turn is a scale below zero. It is divided out after the rotation is undone, the reverse of
  // drawing, where the graph is turned and scaled first and rotated last.
  const double sx = c.turnX ? -c.scale : c.scale, sy = c.turnY ? -c.scale : c.scale;
  *px = rx / sx + c.size * 0.5;
  *py = ry / sy + c.size * 0.5;
  return true;
}

bool NearTexelEdge(double v) {
  // Close to a border between texels, float rounding decides which neighbour is sampled. Positions
  // within 0.05 of one, such as 7.97 or 8.03, are therefore left out of the comparison.
  const double f = v - std::floor(v);
  return f < 0.05 || f > 0.95;
}

TEST_F(DrawImageTest, RotatedGraphsSampleTheInverseRotatedPosition) {
  const double kHalfTurn = 3.14159265358979323846;
  const RotationCase cases[] = {
      {"quarter turn", 32, kHalfTurn / 2, 1.0, 0, 0, 0, false, 100, 100},
      {"half turn", 32, kHalfTurn, 1.0, 0, 0, 0, false, 100, 100},
      {"any angle, scaled", 32, 0.5, 1.5, 0, 0, 0, false, 100, 100},
      {"turned in x", 32, 0.0, 1.0, 1, 0, 0, false, 100, 100},
      {"turned in y", 32, 0.0, 1.0, 0, 1, 0, false, 100, 100},
      {"both turns", 32, 0.0, 1.0, 1, 1, 0, false, 100, 100},
      {"turned and rotated", 32, 1.0, 2.0, 1, 0, 0, false, 100, 100},
      {"odd size, 45 degrees", 31, kHalfTurn / 4, 1.0, 0, 0, 1, false, 99.5, 99.5},
      // The whole-pixel rule of odd sizes near a quarter turn moves it by half a pixel.
      {"odd size, quarter turn", 31, kHalfTurn / 2, 1.0, 0, 0, 1, false, 99.0, 99.0},
      {"table sine", 32, 2.2, 0.75, 0, 0, 0, true, 100, 100},
      {"four tiles", 32, 0.7, 1.25, 0, 1, 0, false, 100, 100, 16},
      {"four tiles, table sine", 32, -2.0, 1.5, 1, 0, 0, true, 100, 100, 16},
  };
  // The fast draws read their sine from this table, so it has to be filled before the first of
  // them.
  BuildSinTable();
  for (const RotationCase& c : cases) {
    SCOPED_TRACE(c.name);
    Graphics_D3D11_ClearDrawTargets();
    const int handle = MakeGraph(c.size, c.size, Pattern, c.textureLimit);
    GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0);
    ASSERT_NE(nullptr, graph);
    // Confirms that the limit really cut the graph, since a tiled case drawn from a single texture
    // would test nothing new.
    ASSERT_EQ(c.textureLimit ? 4 : 1, graph->DrawEntryCount);
    double angle = c.angle;
    if (c.fast) {
      ASSERT_EQ(0, Graphics_D3D11_RenderImageRotatedFast(100, 100, 100.0f, 100.0f, float(c.scale), float(c.angle),
                                                         graph, nullptr, 0, c.turnX, c.turnY, 0));
      // The fast draw rounds its angle to the nearest of 65536 steps per turn, and the expected
      // mapping must use that same angle: 2.2 is about step 22946.8 and becomes 22947.
      angle = std::lround(c.angle * 65536.0 / (2 * kHalfTurn)) * (2 * kHalfTurn) / 65536.0;
    } else {
      ASSERT_EQ(0, Graphics_D3D11_RenderImageRotated(100, 100, 100.0f, 100.0f, c.scale, c.angle, graph, nullptr, 0,
                                                     c.turnX, c.turnY, c.integerCoords));
    }
    const std::vector<Rgb> screen = Capture();
    ASSERT_EQ(size_t(kArea * kArea), screen.size());
    const double sine = std::sin(angle), cosine = std::cos(angle);
    int checked = 0, wrong = 0;
    // The largest case, 32 pixels at scale 2, reaches about 45 pixels from its centre, so a window
    // of 60 to each side holds every corner with black around it.
    for (int Y = 40; Y < 160; ++Y)
      for (int X = 40; X < 160; ++X) {
        double px, py;
        SourceOf(c, sine, cosine, X, Y, &px, &py);
        // A thin band along the graph's border counts as neither inside nor outside, because
        // rounding may draw or skip a pixel there.
        const double margin = 0.05;
        const bool inside = px > margin && py > margin && px < c.size - margin && py < c.size - margin;
        const bool outside = px < -margin || py < -margin || px > c.size + margin || py > c.size + margin;
        if (inside && !NearTexelEdge(px) && !NearTexelEdge(py)) {
          const auto t = Pattern(int(px), int(py));
          const Rgb want{t[0], t[1], t[2]};
          wrong += At(screen, X, Y) != want;
          ++checked;
        } else if (outside) {
          wrong += At(screen, X, Y) != Rgb{0, 0, 0};
          ++checked;
        }
      }
    // Of the 14400 pixels in the window more than 10000 must have been compared; otherwise a
    // faulty mapping could pass by skipping nearly everything.
    EXPECT_GT(checked, 10000);
    EXPECT_EQ(0, wrong);
  }
}

TEST_F(DrawImageTest, ScaleZeroIsRefused) {
  GRAPH_HANDLE_RECORD* graph = GetGraphRecord(MakeGraph(4, 4, Pattern), 0);
  // Position and graph are valid here, so the zero scale alone brings the -1, in the exact and the
  // table form alike.
  EXPECT_EQ(-1, Graphics_D3D11_RenderImageRotated(10, 10, 10, 10, 0.0, 1.0, graph, nullptr, 0, 0, 0, 1));
  EXPECT_EQ(-1, Graphics_D3D11_RenderImageRotatedFast(10, 10, 10, 10, 0.0f, 1.0f, graph, nullptr, 0, 0, 0, 0));
}

TEST_F(DrawImageTest, ManyRotatedDrawsOfOneGraphAreOneDrawCall) {
  GRAPH_HANDLE_RECORD* graph = GetGraphRecord(MakeGraph(16, 16, Pattern), 0);
  ASSERT_NE(nullptr, graph);
  // Whatever is still pending is drawn before the count is taken, so it is not charged to the
  // draws below.
  Graphics_D3D11_FlushVertex(0, 0);
  const int before = g_GraphicsScreen.DrawCallCount;
  // Each round makes two draws of six vertices, and 150 * 12 is 1800. Both forms use the same
  // graph and blend flag, so neither changing angle, scale and turn nor switching between the
  // forms may split the batch.
  for (int i = 0; i < 150; ++i) {  // 1800 vertices: within one batch
    ASSERT_EQ(0, Graphics_D3D11_RenderImageRotated(i % 600, i, float(i % 600), float(i), 1.0 + i * 0.01, i * 0.1, graph,
                                                   nullptr, 1, i % 2, 0, 1));
    ASSERT_EQ(
        0, Graphics_D3D11_RenderImageRotatedFast(i, 50, float(i), 50.5f, 1.0f, i * 0.2f, graph, nullptr, 1, 0, 0, 0));
  }
  Graphics_D3D11_FlushVertex(0, 0);
  EXPECT_EQ(before + 1, g_GraphicsScreen.DrawCallCount);
}

TEST_F(DrawImageTest, EachTileOfAGraphIsItsOwnDrawCall) {
  GRAPH_HANDLE_RECORD* graph = GetGraphRecord(MakeGraph(32, 32, Pattern, 16), 0);
  ASSERT_NE(nullptr, graph);
  ASSERT_EQ(4, graph->DrawEntryCount);
  Graphics_D3D11_FlushVertex(0, 0);
  const int before = g_GraphicsScreen.DrawCallCount;
  ASSERT_EQ(0, Graphics_D3D11_RenderImageRotated(100, 100, 100, 100, 1.0, 1.0, graph, nullptr, 0, 0, 0, 1));
  Graphics_D3D11_FlushVertex(0, 0);
  // Each tile has its own texture and a draw call uses one, so a single rotated draw of this graph
  // costs four calls.
  EXPECT_EQ(before + 4, g_GraphicsScreen.DrawCallCount);
}

// ---- Quadrangles ------------------------------------------------------------

TEST_F(DrawImageTest, AxisAlignedQuadrangleEqualsTheStretchedDraw) {
  // 0 gives one texture and 8 gives four tiles, whose seams must fall in the same place in both
  // kinds of draw.
  for (int limit : {0, 8}) {
    SCOPED_TRACE(limit);
    Graphics_D3D11_ClearDrawTargets();
    GRAPH_HANDLE_RECORD* graph = GetGraphRecord(MakeGraph(16, 16, Pattern, limit), 0);
    ASSERT_NE(nullptr, graph);
    ASSERT_EQ(0, Graphics_D3D11_RenderImageScaled(10, 10, 42, 26, 10, 10, 42, 26, graph, nullptr, 0, 1));
    // The left edge, 90, is greater than the right, 42, which mirrors the picture in x.
    ASSERT_EQ(0, Graphics_D3D11_RenderImageScaled(90, 60, 42, 108, 90, 60, 42, 108, graph, nullptr, 0, 1));
    const std::vector<Rgb> stretched = Capture();
    Graphics_D3D11_ClearDrawTargets();
    // The corners are given as top left, top right, bottom left, bottom right, and not around the
    // outline.
    ASSERT_EQ(0, Graphics_D3D11_RenderImageQuad(10, 10, 42, 10, 10, 26, 42, 26, graph, nullptr, 0, 0));
    ASSERT_EQ(0, Graphics_D3D11_RenderImageQuad(90, 60, 42, 60, 90, 108, 42, 108, graph, nullptr, 0, 0));
    const std::vector<Rgb> quad = Capture();
    ASSERT_EQ(stretched.size(), quad.size());
    EXPECT_EQ(Pattern(0, 0)[0], At(quad, 10, 10)[0]);
    // Column 90 is the excluded edge, so the mirrored graph's first texel column begins at 89.
    EXPECT_EQ(Pattern(0, 0)[0], At(quad, 89, 60)[0]);  // mirrored
    for (int y = 0; y < kArea; ++y)
      for (int x = 0; x < kArea; ++x) ASSERT_EQ(At(stretched, x, y), At(quad, x, y)) << x << "," << y;
  }
}

TEST_F(DrawImageTest, DistortedQuadrangleIsAGridDrawnAtOnce) {
  GRAPH_HANDLE_RECORD* graph = GetGraphRecord(MakeGraph(16, 16, Pattern), 0);
  ASSERT_NE(nullptr, graph);
  Graphics_D3D11_FlushVertex(0, 0);
  const int before = g_GraphicsScreen.DrawCallCount;
  // Top side 40 wide, bottom side 80 wide: texel columns spread with the row.
  ASSERT_EQ(0, Graphics_D3D11_RenderImageQuad(40, 20, 80, 20, 20, 100, 100, 100, graph, nullptr, 0, 0));
  // Counted before any flush: the quadrangle is drawn by the call itself and does not wait in the
  // batch.
  EXPECT_GT(g_GraphicsScreen.DrawCallCount, before);
  const std::vector<Rgb> screen = Capture();
  for (int row : {22, 60, 97}) {
    // Finds the sloping sides at the pixel row. For row 60, t is 0.506, the sides are at 29.875
    // and 90.125, and the middle of texel column 8 falls at 61.9, so pixel 61 must show column 8
    // of graph row 8.
    const double t = (row + 0.5 - 20) / 80.0;
    const double left = 40 - 20 * t, right = 80 + 20 * t;
    for (int column : {3, 8, 12}) {
      const double x = left + (right - left) * (column + 0.5) / 16.0;
      const auto want = Pattern(column, int(t * 16));
      const Rgb got = At(screen, int(x), row);
      EXPECT_EQ(want[0], got[0]) << row << " " << column;
      EXPECT_EQ(want[1], got[1]) << row << " " << column;
    }
  }
  // At row 22 the left side is still at about 39.4, so column 25 is outside, although the wide
  // bottom side covers it.
  EXPECT_EQ((Rgb{0, 0, 0}), At(screen, 25, 22));
}

TEST_F(DrawImageTest, QuadListDrawsEachQuadAndRefusesTiledGraphs) {
  GRAPH_HANDLE_RECORD* graph = GetGraphRecord(MakeGraph(16, 16, Pattern), 0);
  ASSERT_NE(nullptr, graph);
  // The left half of the graph at (10, 10), the whole graph turned upside down at (40, 10).
  const GRAPH_QUAD_VERTEX quads[8] = {{10, 10, 0, 0}, {18, 10, 0.5f, 0}, {10, 26, 0, 1}, {18, 26, 0.5f, 1},
                                      {40, 10, 0, 1}, {56, 10, 1, 1},    {40, 26, 0, 0}, {56, 26, 1, 0}};
  // Two quads of four vertices each, with the corners in the same order as for the single
  // quadrangle.
  const GRAPH_QUAD_LIST list{2, quads, 0};
  ASSERT_EQ(0, Graphics_D3D11_RenderImageVertices(&list, graph, nullptr));
  const std::vector<Rgb> screen = Capture();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // The second quad has v = 1 at its top, so screen row 0 shows graph row 15.
      const auto flipped = Pattern(x, 15 - y);
      ASSERT_EQ((Rgb{flipped[0], flipped[1], flipped[2]}), At(screen, 40 + x, 10 + y)) << x << "," << y;
      if (x >= 8) continue;
      const auto plain = Pattern(x, y);
      ASSERT_EQ((Rgb{plain[0], plain[1], plain[2]}), At(screen, 10 + x, 10 + y)) << x << "," << y;
    }
  // The first quad ends at column 18, which is excluded and stays black.
  EXPECT_EQ((Rgb{0, 0, 0}), At(screen, 18, 12));
  GRAPH_HANDLE_RECORD* tiled = GetGraphRecord(MakeGraph(16, 16, Pattern, 8), 0);
  // The coordinates from 0 to 1 span one texture, which a graph cut into four tiles does not have.
  EXPECT_EQ(-1, Graphics_D3D11_RenderImageVertices(&list, tiled, nullptr));
}

// ---- Blend graphs -------------------------------------------------------------

// The drawn graph and the blend graph: the blend graph's alpha rises along x.
std::array<int, 4> Picture(int x, int y) { return {200, 50 + x * 4, 100 + y * 2, 255}; }
// Alpha runs from 4 to 252 and reaches 128 between columns 15 (124) and 16 (132). Red is 2 lower
// than alpha, and green and blue are constant, so taking the wrong channel for the wipe changes
// the picture.
std::array<int, 4> Blend(int x, int) { return {x * 8 + 2, 255, 40, x * 8 + 4}; }

struct BlendCase {
  const char* name;
  int kind;
  // For kind 0 this is the blend graph's share out of 255. For kind 1 it is the wipe's position: 0
  // shows the whole picture and 255 none of it.
  int border;
  // Width of the soft edge. 0 and 1 cut hard; above that it falls into one of three steps, up to
  // 64, up to 128 and wider.
  int range;
  int left = 20;                         // where the graph is drawn; below 0 it is cut at the screen's edge
  int pictureLimit = 0, blendLimit = 0;  // texture size limits: graphs of several tiles
  int scale = 1;                         // stretched by this much
};

// What each blend-graph mode leaves on a black screen for the picture
// texel p and blend texel b.
std::array<double, 3> Expected(const BlendCase& c, const std::array<int, 4>& p, const std::array<int, 4>& b) {
  std::array<double, 3> out{};
  if (c.kind == 0) {  // cross-fade by the ratio, copied
    // With border 100 the blend graph's share is 0.392, so a picture value of 200 over a blend
    // value of 2 gives about 122.
    const double f = c.border / 255.0;
    for (int i = 0; i < 3; ++i) out[i] = p[i] * (1 - f) + b[i] * f;
    return out;
  }
  if (c.border == 255) return out;
  const double blend = b[3] / 255.0;
  double alpha;
  if (c.range <= 1) {
    alpha = b[3] >= c.border ? 1.0 : 0.0;  // a hard cut, copied
  } else {
    // A narrower range has a steeper slope, 4, 2 or 1. For border 100 and range 64, covered is
    // 1280 - 501 = 779, below the knee of 1024, so 62 is taken from the blend alpha: 100 becomes
    // 38 and, times 4, 152 of 255. At border 0 the offset is +64, and 64 * 4 makes even alpha 0
    // opaque.
    const int scale = c.range <= 64 ? 4 : c.range <= 128 ? 2 : 1;
    const int span = c.range <= 64 ? 1280 : c.range <= 128 ? 768 : 512;
    const int knee = c.range <= 64 ? 1024 : c.range <= 128 ? 512 : 256;
    const int rise = c.range <= 64 ? 64 : c.range <= 128 ? 128 : 255;
    // The divisions are on integers and drop their fractions, as in 100 * 1280 / 255 = 501.
    // Changing them to floating point would shift the expected colours.
    const int covered = span - c.border * span / 255;
    const double offset = (covered < knee ? -(255 - covered * 255 / knee) : (covered - knee) * rise / 256) / 255.0;
    alpha = std::clamp(std::clamp(blend + offset, 0.0, 1.0) * scale, 0.0, 1.0);
  }
  // The screen behind is black, so blending leaves just the picture's share.
  for (int i = 0; i < 3; ++i) out[i] = p[i] * alpha;
  return out;
}

TEST_F(DrawImageTest, BlendGraphModesFollowTheirFormulas) {
  const BlendCase cases[] = {
      {"cross-fade", 0, 100, 0},
      {"cross-fade, all blend graph", 0, 255, 0},
      {"hard wipe", 1, 128, 1},
      {"hard wipe from nothing", 1, 0, 1},
      {"soft wipe, narrow", 1, 100, 64},
      {"soft wipe, middle", 1, 150, 100},
      {"soft wipe, wide", 1, 100, 200},
      {"wipe at its end draws nothing", 1, 255, 1},
      {"soft wipe at its end", 1, 255, 64},
      {"cross-fade cut at the left", 0, 100, 0, -10},
      {"soft wipe cut at the left", 1, 100, 200, -10},
      {"tiled graph, one blend tile", 0, 100, 0, 20, 16, 0},
      {"tiles in step", 1, 100, 64, 20, 16, 16},
      {"stretched and cut at the left", 1, 100, 200, -13, 0, 0, 2},
  };
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int picture = MakeGraph(32, 32, Picture, c.pictureLimit);
    const int blend = MakeGraph(32, 32, Blend, c.blendLimit);
    Graphics_D3D11_ClearDrawTargets();
    ASSERT_EQ(0, SelectBlendGraph(blend, c.kind, c.border, c.range));
    const int size = 32 * c.scale;
    // Unscaled and stretched graphs go through different draw calls, and both must apply the
    // selected blend graph.
    ASSERT_EQ(0, c.scale == 1 ? DrawGraphAt(c.left, 30, picture, 0)
                              : DrawGraphStretched(c.left, 30, c.left + size, 30 + size, picture, 0));
    const std::vector<Rgb> screen = Capture();
    ASSERT_FALSE(screen.empty());
    // Columns left of the screen cannot be read, so a graph at -10 is compared from its own column
    // 10. That also shows that the blend graph is cut by the same amount as the picture.
    for (int y = 0; y < size; y += 5)
      for (int x = c.left < 0 ? -c.left : 0; x < size; ++x) {
        const int gx = x / c.scale, gy = y / c.scale;
        const auto want = Expected(c, Picture(gx, gy), Blend(gx, gy));
        const Rgb got = At(screen, c.left + x, 30 + y);
        // Two steps of tolerance cover the rounding to eight bits in the shader and in the
        // blending.
        for (int i = 0; i < 3; ++i) ASSERT_NEAR(want[i], got[i], 2) << x << "," << y << " channel " << i;
      }
    EXPECT_EQ((Rgb{0, 0, 0}), At(screen, c.left + size, 30));
  }
  // The selection is global and outlives the draw, so it is cleared for whatever is drawn next.
  ASSERT_EQ(0, SelectBlendGraph(-1, 0, 0, 0));
}

TEST_F(DrawImageTest, BlendGraphPlacedOnTheScreenOrMovedWithTheGraph) {
  const int picture = MakeGraph(32, 32, Picture);
  const int blend = MakeGraph(32, 32, Blend);
  const BlendCase fade{"cross-fade", 0, 160, 0};
  struct Placing {
    int mode, x, y;
    int shift;  // blend texel column = graph column + shift
  };
  // In mode 1 the blend graph lies at screen column 24 and the picture at 20, so picture column 4
  // meets blend column 0. In mode 0 the blend graph moves with the picture, and the offset 3 is
  // added to the column.
  for (Placing p : {Placing{1, 24, 30, -4}, Placing{0, 3, 0, 3}}) {
    SCOPED_TRACE(p.mode);
    Graphics_D3D11_ClearDrawTargets();
    g_DrawState.BlendGraphPosMode = p.mode;
    g_DrawState.BlendGraphX = p.x;
    g_DrawState.BlendGraphY = p.y;
    ASSERT_EQ(0, SelectBlendGraph(blend, fade.kind, fade.border, 0));
    ASSERT_EQ(0, DrawGraphAt(20, 30, picture, 0));
    const std::vector<Rgb> screen = Capture();
    ASSERT_EQ(0, SelectBlendGraph(-1, 0, 0, 0));
    // Columns 4 to 27 keep both shifts inside the 32-wide blend graph: 0 to 23 in one case, 7 to
    // 30 in the other.
    for (int x = 4; x < 28; ++x) {
      const auto want = Expected(fade, Picture(x, 6), Blend(x + p.shift, 6));
      const Rgb got = At(screen, 20 + x, 36);
      for (int i = 0; i < 3; ++i) ASSERT_NEAR(want[i], got[i], 2) << x << " channel " << i;
    }
  }
  // These are global draw settings that the other blend tests expect to be 0.
  g_DrawState.BlendGraphPosMode = g_DrawState.BlendGraphX = g_DrawState.BlendGraphY = 0;
}

TEST_F(DrawImageTest, DrawsAfterABlendGraphKeepTheirColours) {
  const int picture = MakeGraph(8, 8, Picture);
  const int blend = MakeGraph(8, 8, Blend);
  // One draw with the blend graph is followed by a plain graph and a filled box with no capture
  // between, so the change of drawing state has to happen inside the batch.
  ASSERT_EQ(0, SelectBlendGraph(blend, 1, 100, 64));
  ASSERT_EQ(0, DrawGraphAt(0, 0, picture, 0));
  ASSERT_EQ(0, SelectBlendGraph(-1, 0, 0, 0));
  ASSERT_EQ(0, DrawGraphAt(20, 0, picture, 0));
  ASSERT_EQ(0, DrawFilledBox(40, 0, 48, 8, 0x3060C0));
  const std::vector<Rgb> screen = Capture();
  const auto p = Picture(3, 2);
  EXPECT_EQ((Rgb{p[0], p[1], p[2]}), At(screen, 23, 2));
  // The colour 0x3060C0 reads as red, green, blue from the highest byte down.
  EXPECT_EQ((Rgb{0x30, 0x60, 0xC0}), At(screen, 43, 2));
}

TEST_F(DrawImageTest, BlendGraphFollowsARotatedGraph) {
  const int picture = MakeGraph(32, 32, Picture);
  const int blend = MakeGraph(32, 32, Blend);
  ASSERT_EQ(0, SelectBlendGraph(blend, 1, 128, 1));
  GRAPH_HANDLE_RECORD* image = GetGraphRecord(picture, 0);
  // This calls the renderer directly, so the blend graph's record is handed over as well; the
  // selection above supplies the kind, border and range.
  ASSERT_EQ(0, Graphics_D3D11_RenderImageRotated(100, 100, 100, 100, 1.0, 3.14159265358979323846, image,
                                                 GetGraphRecord(blend, 0), 0, 0, 0, 0));
  const std::vector<Rgb> screen = Capture();
  // The selection is cleared before the checks, because a failed ASSERT would leave the test with
  // it still set.
  ASSERT_EQ(0, SelectBlendGraph(-1, 0, 0, 0));
  // Half a turn: graph pixel x lands on screen column 115 - x; the hard
  // wipe keeps graph columns whose blend alpha reaches 128 (x >= 16).
  for (int x : {2, 10, 15, 16, 20, 30}) {
    const auto want = x >= 16 ? Picture(x, 5) : std::array<int, 4>{0, 0, 0, 0};
    const Rgb got = At(screen, 115 - x, 115 - 5);
    EXPECT_EQ((Rgb{want[0], want[1], want[2]}), got) << x;
  }
}

TEST_F(DrawImageTest, BlendGraphFollowsASlantedQuadrangle) {
  const int picture = MakeGraph(32, 32, Picture);
  const int blend = MakeGraph(32, 32, Blend);
  const BlendCase fade{"cross-fade", 0, 160, 0};
  ASSERT_EQ(0, SelectBlendGraph(blend, fade.kind, fade.border, fade.range));
  // A parallelogram leaning right by a quarter pixel per row: graph pixel
  // (gx, gy) lands on (40 + gx + gy / 4, 30 + gy).
  ASSERT_EQ(0, Graphics_D3D11_RenderImageQuad(40, 30, 72, 30, 48, 62, 80, 62, GetGraphRecord(picture, 0),
                                              GetGraphRecord(blend, 0), 0, 0));
  const std::vector<Rgb> screen = Capture();
  ASSERT_EQ(0, SelectBlendGraph(-1, 0, 0, 0));
  ASSERT_FALSE(screen.empty());
  // Each of these rows leaves remainder 1 when divided by 4, so the lean ends in .375 and the
  // samples lie 0.125 past a texel border, not on it.
  for (int gy : {1, 5, 13, 29}) {
    const double lean = (gy + 0.5) / 4.0;
    const int left = int(40 + lean);
    // Two columns are left out at each side, where the slanted edge decides whether a pixel is
    // drawn. For row 13 the lean is 3.375, so x starts at 45 and reads graph column 2.
    for (int x = left + 2; x < left + 30; ++x) {
      const int gx = int(std::floor(x + 0.5 - 40 - lean));
      const auto want = Expected(fade, Picture(gx, gy), Blend(gx, gy));
      const Rgb got = At(screen, x, 30 + gy);
      for (int i = 0; i < 3; ++i) ASSERT_NEAR(want[i], got[i], 2) << x << "," << gy << " channel " << i;
    }
  }
}

// ---- Sine table and format queries ----------------------------------------------

TEST(SinTable, LookupReadsTheNearestStepAndComputesFarAngles) {
  BuildSinTable();
  float s, c;
  LookupSinCos(3.14159265f / 2, &s, &c);
  // A quarter turn is 65536 / 4 = 16384 steps. The cosine is the sine a quarter turn further on,
  // so it comes from entry 32768 of the same table.
  EXPECT_EQ(SinTable[16384], s);
  EXPECT_EQ(SinTable[32768], c);
  EXPECT_NEAR(1.0f, s, 1e-6f);
  EXPECT_NEAR(0.0f, c, 1e-6f);
  for (float angle : {-9.9f, -3.0f, -0.2f, 0.0f, 0.001f, 1.0f, 4.5f, 9.99f}) {
    LookupSinCos(angle, &s, &c);
    // The result is compared with the sine of the nearest step, not of the angle itself. A step is
    // about 0.0000959 radians, so rounding can shift the value by more than the 1e-6 allowed here.
    const long step = std::lround(double(angle) * 65536.0 / (2 * 3.14159265358979323846));
    const double at = step * 2 * 3.14159265358979323846 / 65536.0;
    EXPECT_NEAR(std::sin(at), s, 1e-6) << angle;
    EXPECT_NEAR(std::cos(at), c, 1e-6) << angle;
  }
  // These angles lie beyond the table's reach and must give exactly what SinCosF gives, without
  // rounding to a step.
  for (float angle : {12.0f, -40.0f}) {
    float exactS, exactC;
    SinCosF(angle, &exactS, &exactC);
    LookupSinCos(angle, &s, &c);
    EXPECT_EQ(exactS, s);
    EXPECT_EQ(exactC, c);
  }
}

TEST_F(DrawImageTest, CompressedKindsThatMustBeDecoded) {
  GRAPH_HANDLE_RECORD* graph = GetGraphRecord(MakeGraph(4, 4, Pattern), 0);
  ASSERT_NE(nullptr, graph);
  GRAPH_IMAGE_SOURCE noTextures{};
  struct Case {
    int kind, withTextures, withoutTextures;
  };
  // Kinds 1, 2, 5 and 7 must be decoded and 0 and 8 need not be. The expected answer is the same
  // whether or not the source has textures.
  for (Case k : {Case{0, 0, 0}, Case{1, 1, 1}, Case{2, 1, 1}, Case{5, 1, 1}, Case{7, 1, 1}, Case{8, 0, 0}}) {
    // Both start at -1, which is neither valid answer, so an output the call does not write is
    // noticed.
    int out = -1, alphaOut = -1;
    ASSERT_EQ(0, Graphics_Dispatch_GetCompressedTextureFormat(graph->Source, k.kind, &out, -1, &alphaOut));
    EXPECT_EQ(k.withTextures, out) << k.kind;
    EXPECT_EQ(0, alphaOut);
    // The kind now goes in the alpha position with 0 as the colour kind, so both outputs are
    // tested with the whole list.
    ASSERT_EQ(0, Graphics_Dispatch_GetCompressedTextureFormat(&noTextures, 0, &out, k.kind, &alphaOut));
    EXPECT_EQ(k.withoutTextures, alphaOut) << k.kind;
  }
}

}  // namespace
