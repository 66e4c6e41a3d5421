// Direct3D 9 image draws on the stand-in device, read from the vertices it
// was given: clipping that keeps texels on their pixels, mirrored stretches,
// the rotation set-ups, quadrangles as one quad or a grid, and draws that
// cannot be placed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_DispatchImage.h"
#include "Source/Library/Main/VrGraphics_DispatchShape.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "tests/fixtures/D3D9BackEndFixture.h"

using namespace ViRer;

namespace {

// Sends images, quadrangles and vertex lists through the Direct3D 9 back end and checks the
// vertices and primitive counts that reach the device. The fixture points the device's draw log at
// its own vector and prepares a one-tile image over a 16 x 16 texture. After a draw, Quad or Take
// flushes the batched vertices, empties the log and hands the records over, and their bytes are
// copied into this struct or into plain floats. A later Take therefore shows just what was drawn
// in between, and an empty one proves that a refused draw queued nothing.
struct TexVertex {
  float x, y, z, rhw;
  DWORD color;
  float u, v;
};
// Records are copied into this struct byte for byte, so its size has to equal the 28-byte stride
// that Quad expects.
static_assert(sizeof(TexVertex) == 28);

// A power of two, so dividing a texel position by it and multiplying back adds no rounding of its
// own.
constexpr int kTex = 16;

class D3D9ImageTest : public D3D9BackEndTest {
 protected:
  // The base set-up runs first because the texture is made on its device. The draw state is
  // global, so it is copied before the test changes it. The draw area is held as integers and as
  // floats, and both are set to 64 x 48.
  void SetUp() override {
    D3D9BackEndTest::SetUp();
    saved = g_DrawState;
    UsePlainDrawState();
    g_DrawState.DrawArea = RECT{0, 0, 64, 48};
    const float area[4] = {0, 0, 64, 48};
    std::memcpy(g_DrawState.DrawAreaF, area, sizeof(area));
    ASSERT_EQ(D3D_OK, GD3D9.Device->CreateTexture(kTex, kTex, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                                  nullptr));
    backEnd.Texture = texture;
    imageTexture.TextureWidth = imageTexture.TextureHeight = kTex;
    imageTexture.BackEnd = &backEnd;
    image = std::make_unique<GRAPH_HANDLE_RECORD>();
    Graphics_D3D9_State_RefreshAll();
    Dev().drawLog = &log;
  }
  // The log pointer is cleared first because the vector dies with the fixture. The texture is
  // unbound from the back end and from stage 0 before its release, and the base tear-down comes
  // last.
  void TearDown() override {
    Dev().drawLog = nullptr;
    Graphics_D3D9_SetDrawTexture(nullptr);
    GD3D9.Device->SetTexture(0, nullptr);
    texture->Release();
    g_DrawState = saved;
    D3D9BackEndTest::TearDown();
  }
  // The image: one tile of w x h pixels from the texture's top-left.
  GRAPH_HANDLE_RECORD* Image(int w, int h) {
    // Each call refills the same record, so a second call also changes what an earlier returned
    // pointer shows.
    GRAPH_HANDLE_RECORD& r = *image;
    r.Source = &source;
    r.Width = w;
    r.Height = h;
    r.WidthF = float(w);
    r.HeightF = float(h);
    r.DrawEntryCount = 1;
    GRAPH_TEXTURE_DRAW_ENTRY& tile = r.DrawEntries[0];
    const float fw = float(w), fh = float(h);
    // The order is top-left, top-right, bottom-left, bottom-right, each as x, y, u, v. For 8 x 8
    // the last corner is {8, 8, 0.5, 0.5}.
    const float corners[4][4] = {{0, 0, 0, 0}, {fw, 0, fw / kTex, 0}, {0, fh, 0, fh / kTex}, {fw, fh, fw / kTex, fh / kTex}};
    std::memcpy(tile.Corners, corners, sizeof(corners));
    tile.Texture = &imageTexture;
    return &r;
  }
  std::vector<D3D9DrawRecord> Take() {
    // Vertices still waiting in the batch are not in the log yet; without the flush they would
    // turn up in a later step's result.
    Graphics_D3D9_FlushVertex(0);
    std::vector<D3D9DrawRecord> out;
    out.swap(log);
    return out;
  }
  // The one quad drawn since the last call.
  std::vector<TexVertex> Quad() {
    std::vector<D3D9DrawRecord> draws = Take();
    EXPECT_EQ(1u, draws.size());
    // ASSERT cannot be used in a function that returns a value, so a wrong draw count gives an
    // empty vector and the callers check for 6 vertices before indexing.
    if (draws.size() != 1) return {};
    EXPECT_EQ(D3DPT_TRIANGLELIST, draws[0].type);
    EXPECT_EQ(28u, draws[0].stride);
    std::vector<TexVertex> v(draws[0].vertices.size() / sizeof(TexVertex));
    std::memcpy(v.data(), draws[0].vertices.data(), v.size() * sizeof(TexVertex));
    EXPECT_EQ(6u, v.size());
    return v;
  }

  GRAPHICS_DRAW_STATE saved{};
  IDirect3DTexture9* texture = nullptr;
  GRAPHICS_D3D9_TEXTURE backEnd{};
  GRAPH_IMAGE_TEXTURE imageTexture{};
  GRAPH_IMAGE_SOURCE source{};
  std::unique_ptr<GRAPH_HANDLE_RECORD> image;
  std::vector<D3D9DrawRecord> log;
};

TEST_F(D3D9ImageTest, AnImageHalfOutsideKeepsEveryTexelAtItsPixel) {
  struct Case {
    int x, y;
  };
  // In turn: cut at the left edge, cut at the right and bottom edges (60 + 8 > 64, 44 + 8 > 48),
  // cut at the top, and wholly inside.
  const Case cases[] = {{-4, 2}, {60, 44}, {10, -5}, {10, 10}};
  for (const Case& c : cases) {
    ASSERT_EQ(0, Graphics_D3D9_RenderImage(c.x, c.y, float(c.x), float(c.y), Image(8, 8), nullptr, 0, 0));
    const std::vector<TexVertex> v = Quad();
    ASSERT_EQ(6u, v.size());
    // The image's corner lies half a pixel up and left of the given position. At x = -4 that is
    // -4.5, so a vertex at x = 0 must carry u * 16 = 4.5; if clipping moved x without u, the
    // texels would slide.
    const float X = float(c.x) - 0.5f, Y = float(c.y) - 0.5f;
    for (const TexVertex& p : v) {
      EXPECT_FLOAT_EQ(p.x - X, p.u * kTex) << c.x << "," << c.y;
      EXPECT_FLOAT_EQ(p.y - Y, p.v * kTex) << c.x << "," << c.y;
      EXPECT_GE(p.x, 0.0f);
      EXPECT_LE(p.x, 64.0f);
      EXPECT_GE(p.y, 0.0f);
      EXPECT_LE(p.y, 48.0f);
    }
    EXPECT_EQ(0xFFFFFFFFu, v[0].color);
    EXPECT_EQ(0xFFFFFFFFu, v[3].color);
  }
}

TEST_F(D3D9ImageTest, AReversedStretchMirrorsAndAnEmptyOneIsRefused) {
  // The x range runs backwards from 30 to 14, so the corner with u = 0 lands at 30 - 0.5 and the
  // one with u = 0.5 at 14 - 0.5.
  ASSERT_EQ(0, Graphics_D3D9_RenderImageScaled(30, 10, 14, 26, 30, 10, 14, 26, Image(8, 8), nullptr, 0, 0));
  const std::vector<TexVertex> v = Quad();
  ASSERT_EQ(6u, v.size());
  EXPECT_FLOAT_EQ(29.5f, v[0].x);  // the image's left edge on the right
  EXPECT_FLOAT_EQ(0.0f, v[0].u);
  EXPECT_FLOAT_EQ(13.5f, v[1].x);
  EXPECT_FLOAT_EQ(0.5f, v[1].u);
  // Both x values are 5, which leaves no width. Quad has already emptied the log, so the check
  // after this sees this call alone.
  EXPECT_EQ(-1, Graphics_D3D9_RenderImageScaled(5, 5, 5, 9, 5, 5, 5, 9, Image(8, 8), nullptr, 0, 0));
  EXPECT_TRUE(Take().empty());
}

TEST_F(D3D9ImageTest, AClippedStretchKeepsItsTexelsOnItsPixels) {
  // Twice the size, half outside the left edge: u follows x at 1 / 32.
  ASSERT_EQ(0, Graphics_D3D9_RenderImageScaled(-8, 4, 8, 20, -8, 4, 8, 20, Image(8, 8), nullptr, 0, 0));
  const std::vector<TexVertex> v = Quad();
  ASSERT_EQ(6u, v.size());
  for (const TexVertex& p : v) {
    // A stretch is allowed to reach -0.5, half a pixel further than the unscaled draw. There u *
    // 32 is 8, a quarter of the texture, and at the right edge x = 7.5 it is 16, giving u = 0.5.
    EXPECT_GE(p.x, -0.5f);
    EXPECT_FLOAT_EQ(p.x + 8.5f, p.u * kTex * 2);
  }
}

TEST_F(D3D9ImageTest, RotationSetUpsLandOnWholePixels) {
  struct Case {
    int w, h;
    double angle;
    // These names follow the image's own corners, not the screen: after a quarter turn the image's
    // left is at 23 and its right at 16.
    float left, top;  // the top-left corner
    float right, bottom;
  };
  const double quarter = 1.5707963267948966;
  // Even at 0: centre -0.5, whole half sizes; odd: the whole centre; odd at
  // 90 degrees: all corners half a pixel up and left; 7 radians: the test
  // runs, nothing shares an edge, nothing moves.
  const Case cases[] = {{8, 8, 0, 15.5f, 15.5f, 23.5f, 23.5f}, {7, 7, 0, 16.5f, 16.5f, 23.5f, 23.5f},
                        {7, 7, quarter, 23.0f, 16.0f, 16.0f, 23.0f}};
  // For the quarter turn, the corner (-3.5, -3.5) turns to (3.5, -3.5), which is (23.5, 16.5)
  // around the centre 20, and the half-pixel shift makes it (23, 16).
  for (const Case& c : cases) {
    ASSERT_EQ(0, Graphics_D3D9_RenderImageRotated(20, 20, 20, 20, 1.0, c.angle, Image(c.w, c.h), nullptr, 0, 0, 0, 1));
    const std::vector<TexVertex> v = Quad();
    ASSERT_EQ(6u, v.size());
    EXPECT_NEAR(c.left, v[0].x, 1e-4) << c.w << " at " << c.angle;
    EXPECT_NEAR(c.top, v[0].y, 1e-4) << c.w << " at " << c.angle;
    EXPECT_NEAR(c.right, v[3].x, 1e-4) << c.w << " at " << c.angle;
    EXPECT_NEAR(c.bottom, v[3].y, 1e-4) << c.w << " at " << c.angle;
  }
  ASSERT_EQ(0, Graphics_D3D9_RenderImageRotated(20, 20, 20, 20, 1.0, 7.0, Image(7, 7), nullptr, 0, 0, 0, 1));
  const std::vector<TexVertex> v = Quad();
  ASSERT_EQ(6u, v.size());
  float s = 0, co = 0;
  s = float(std::sin(7.0f));
  co = float(std::cos(7.0f));
  // The plain rotation of (-3.5, -3.5) about (20, 20) with no half-pixel shift, roughly (19.66,
  // 15.06).
  EXPECT_NEAR(20 + (-3.5f) * co + 3.5f * s, v[0].x, 1e-4);
  EXPECT_NEAR(20 + (-3.5f) * co - 3.5f * s, v[0].y, 1e-4);
}

TEST_F(D3D9ImageTest, ParallelogramsTakeOneQuadAndOtherQuadranglesAGrid) {
  // An exact parallelogram would end at (18, 18). The last corner is half a pixel off in both
  // directions and must still count as one.
  const float square[4][2] = {{10, 10}, {18, 10}, {10, 18}, {18.5f, 18.5f}};
  ASSERT_EQ(0, Graphics_D3D9_RenderImageQuad(10, 10, 18, 10, 10, 18, 18.5f, 18.5f, Image(8, 8), nullptr, 0, 0));
  const std::vector<TexVertex> v = Quad();
  ASSERT_EQ(6u, v.size());
  // The corners as given: the front end has made its half-pixel adjustment.
  EXPECT_FLOAT_EQ(square[0][0], v[0].x);
  EXPECT_FLOAT_EQ(square[0][1], v[0].y);
  EXPECT_FLOAT_EQ(square[3][0], v[3].x);
  // The texture coordinates are drawn in by 1/16 of a texel on each side, so u runs from 0.0625 /
  // 16 to 0.5 - 0.0625 / 16.
  EXPECT_FLOAT_EQ(0.0625f / kTex, v[0].u);
  EXPECT_FLOAT_EQ(0.5f - 0.0625f / kTex, v[1].u);
  EXPECT_FLOAT_EQ(0.5f - 0.0625f / kTex, v[2].v);
  // The top is 20 wide and the bottom 4, while a parallelogram would need its last corner at (30,
  // 18).
  ASSERT_EQ(0, Graphics_D3D9_RenderImageQuad(10, 10, 30, 10, 10, 18, 14, 18, Image(8, 8), nullptr, 0, 0));
  const std::vector<D3D9DrawRecord> draws = Take();
  ASSERT_EQ(1u, draws.size());
  EXPECT_EQ(D3D9DrawRecord::INDEXED_USER, draws[0].kind);
  EXPECT_EQ(D3DPT_TRIANGLESTRIP, draws[0].type);
  // The 8 x 8 grid has 7 row pairs of 16 indices and 6 joins of 2, so 124 indices, and a strip
  // draws two triangles fewer: 122.
  EXPECT_EQ(7u * 16 + 6 * 2 - 2, draws[0].primitiveCount);
  EXPECT_EQ(64u * 28, draws[0].vertices.size());
}

TEST_F(D3D9ImageTest, GridsSplitBelow1001Indices) {
  // With w = 40, k row pairs take 82k - 2 indices: 12 pairs give 982, 13 would give 1064. The 29
  // pairs therefore need at least three calls.
  const int w = 40, h = 30;
  std::vector<VERTEX2D> grid(size_t(w * h));
  Graphics_D3D9_DrawVertexGrid(grid.data(), w, h);
  const std::vector<D3D9DrawRecord> draws = Take();
  ASSERT_GT(draws.size(), 1u);
  UINT rowPairs = 0;
  for (const D3D9DrawRecord& d : draws) {
    const UINT indices = d.primitiveCount + 2;
    EXPECT_LT(indices, 1001u);
    // Each call: k row pairs of 2w indices and 2 between each two.
    ASSERT_EQ(0u, (indices + 2) % (2 * w + 2));
    rowPairs += (indices + 2) / (2 * w + 2);
  }
  // A row pair lost or drawn twice where two calls meet would change this sum.
  EXPECT_EQ(UINT(h - 1), rowPairs);
  // One column has no cell between two columns, so nothing may be drawn.
  Graphics_D3D9_DrawVertexGrid(grid.data(), 1, 5);
  EXPECT_TRUE(Take().empty());
}

TEST_F(D3D9ImageTest, CornersAndTurnsThatCannotBePlacedDrawNothing) {
  // The turns cover a zero, a NaN and an infinite scale as well as an infinite and a NaN angle,
  // spread over the double and the float version.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  GRAPH_HANDLE_RECORD* img = Image(8, 8);
  EXPECT_EQ(-1, Graphics_D3D9_RenderImageRotated(20, 20, 20, 20, 0.0, 1.0, img, nullptr, 0, 0, 0, 1));
  EXPECT_EQ(-1, Graphics_D3D9_RenderImageRotated(20, 20, 20, 20, double(nan), 1.0, img, nullptr, 0, 0, 0, 1));
  EXPECT_EQ(-1, Graphics_D3D9_RenderImageRotated(20, 20, 20, 20, 1.0, double(inf), img, nullptr, 0, 0, 0, 1));
  EXPECT_EQ(-1, Graphics_D3D9_RenderImageRotatedFast(20, 20, 20, 20, inf, 1.0f, img, nullptr, 0, 0, 0, 0));
  EXPECT_EQ(-1, Graphics_D3D9_RenderImageRotatedFast(20, 20, 20, 20, 1.0f, nan, img, nullptr, 0, 0, 0, 0));
  // With a blend graph the quadrangle goes to whole pixels.
  EXPECT_EQ(-1, Graphics_D3D9_RenderImageQuad(nan, 0, 8, 0, 0, 8, 8, 8, img, img, 0, 0));
  // 3e9 is finite but above 2147483647, so it has no whole-pixel value in a 32-bit int.
  EXPECT_EQ(-1, Graphics_D3D9_RenderImageQuad(0, 0, 3e9f, 0, 0, 8, 8, 8, img, img, 0, 0));
  EXPECT_TRUE(Take().empty());
}

TEST_F(D3D9ImageTest, QuadListsTakeTheirCornersAndColourEveryVertex) {
  GD3D9.Batch.DrawColor = 0x80FFFFFF;
  const GRAPH_QUAD_VERTEX quads[8] = {{0, 0, 0, 0},     {4, 0, 0.25f, 0},  {0, 4, 0, 0.25f},  {4, 4, 0.25f, 0.25f},
                                      {10, 0, 0.25f, 0}, {14, 0, 0.5f, 0}, {10, 4, 0.25f, 0.25f}, {14, 4, 0.5f, 0.25f}};
  const GRAPH_QUAD_LIST list{2, quads, 0};
  ASSERT_EQ(0, Graphics_D3D9_RenderImageVertices(&list, Image(8, 8), nullptr));
  const std::vector<D3D9DrawRecord> draws = Take();
  ASSERT_EQ(1u, draws.size());
  ASSERT_EQ(12u * 28, draws[0].vertices.size());
  std::vector<TexVertex> v(12);
  std::memcpy(v.data(), draws[0].vertices.data(), v.size() * sizeof(TexVertex));
  // Two triangles share the diagonal between corners 1 and 2. Vertex 7, for example, is quads[4 *
  // 1 + order[1]], the corner at x = 14 with u = 0.5.
  const int order[6] = {0, 1, 2, 3, 2, 1};
  for (int i = 0; i < 12; ++i) {
    const GRAPH_QUAD_VERTEX& q = quads[4 * (i / 6) + order[i % 6]];
    EXPECT_EQ(q.x, v[i].x);
    EXPECT_EQ(q.u, v[i].u);
    EXPECT_EQ(0x80FFFFFFu, v[i].color);
  }
  // The same list is refused once the image has two draw entries.
  image->DrawEntryCount = 2;
  EXPECT_EQ(-1, Graphics_D3D9_RenderImageVertices(&list, image.get(), nullptr));
}

TEST_F(D3D9ImageTest, ABlendGraphLiesOverTheImagesPixelsAndItsFirstTileServesEveryTile) {
  // The image: two 8 x 8 tiles side by side; the blend graph: one tile.
  GRAPH_HANDLE_RECORD* img = Image(16, 8);
  img->DrawEntryCount = 2;
  for (int t = 0; t < 2; ++t) {
    // The tiles sit at x = 0 and x = 8 but both show texels 0 to 8 of the one texture, so the
    // image's u starts again while the position runs on.
    const float x0 = 8.0f * t;
    const float corners[4][4] = {{x0, 0, 0, 0}, {x0 + 8, 0, 0.5f, 0}, {x0, 8, 0, 0.5f}, {x0 + 8, 8, 0.5f, 0.5f}};
    std::memcpy(img->DrawEntries[t].Corners, corners, sizeof(corners));
    img->DrawEntries[t].Texture = &imageTexture;
  }
  GRAPH_HANDLE_RECORD blend{};
  blend.DrawEntryCount = 1;
  const float blendCorners[4][4] = {{0, 0, 0, 0}, {16, 0, 1, 0}, {0, 8, 0, 0.5f}, {16, 8, 1, 0.5f}};
  std::memcpy(blend.DrawEntries[0].Corners, blendCorners, sizeof(blendCorners));
  blend.DrawEntries[0].Texture = &imageTexture;
  ASSERT_EQ(0, Graphics_D3D9_RenderImage(10, 10, 10, 10, img, &blend, 0, 0));
  const std::vector<D3D9DrawRecord> draws = Take();
  ASSERT_FALSE(draws.empty());
  std::vector<float> blendU, imageU, xs;
  for (const D3D9DrawRecord& d : draws) {
    // A blended vertex is 40 bytes: x is float 0, the blend texture's u float 6 and the image's u
    // float 8.
    ASSERT_EQ(40u, d.stride);
    for (size_t at = 0; at + 40 <= d.vertices.size(); at += 40) {
      float f[10];
      std::memcpy(f, d.vertices.data() + at, 40);
      xs.push_back(f[0]);
      blendU.push_back(f[6]);
      imageU.push_back(f[8]);
    }
  }
  // Two tiles of six vertices, however many draw calls carry them. The second tile's left edge is
  // x = 17.5, where the blend u is 8 / 16 and the image u is 0.
  ASSERT_EQ(12u, xs.size());
  for (size_t i = 0; i < xs.size(); ++i) {
    // The blend texture follows the image's own pixels: x - 9.5 of 16 texels.
    EXPECT_FLOAT_EQ((xs[i] - 9.5f) / kTex, blendU[i]) << i;
    // The image texture restarts in each tile.
    EXPECT_FLOAT_EQ(xs[i] - 9.5f - (i < 6 ? 0.0f : 8.0f), imageU[i] * kTex) << i;
  }
}

}  // namespace
