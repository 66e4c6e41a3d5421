/*
 * Drives the Direct3D 11 draw path from the vertex batch up to finished pixels, most of it on a
 * live device. Some tests put vertices into the shared batch through Graphics_D3D11_Batch_Reserve
 * and watch its count, its cursor and the draw call counter; others hand plain settings to the
 * choice functions and compare the numbers returned. The picture tests clear the target, set a
 * pixel-space matrix, apply a blend mode, add geometry, flush, and then read the screen back. That
 * order matters, because vertices stay in the batch until a flush. Batch, draw state and device
 * are globals, so tests set or restore the fields they rely on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/d3d11/D3D11.h"
#include "tests/fixtures/D3D11Quad3D.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/ScreenPixels.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"
#include "Source/Library/Main/VrMath.h"

using namespace ViRer;

namespace {

// These are the D3D_PRIMITIVE_TOPOLOGY values for a triangle list and a line list, held as int
// because Graphics_D3D11_Batch_Reserve takes its topology as a plain int.
constexpr int kTriangleList = 4;
constexpr int kLineList = 2;

// Starts each test with an empty batch of vertex type 1 and no border skip. The draw call counter
// is not reset, so tests compare it with a value read beforehand.
class BatchTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    g_D3D11Batch.VertexType = 1;
    g_D3D11Batch.BorderSkip = 0;
    // Drops or draws whatever is still batched, so that counts in the test start from zero.
    Graphics_D3D11_FlushVertex(0, 0);
  }
  // Reserves room for count vertices and zeroes them. The 28 bytes are the size of one type 1
  // vertex, laid out as TexturedVertex further down, so this fits only while VertexType is 1.
  void Add(int count, int topology) {
    BYTE* at = Graphics_D3D11_Batch_Reserve(count, topology);
    ASSERT_NE(nullptr, at);
    std::memset(at, 0, size_t(count) * 28);
  }
  int Calls() const { return g_GraphicsScreen.DrawCallCount; }
};

// The limit is reached at 2340 vertices: 2333 + 6 = 2339 still fits and draws nothing, while 2334
// + 6 = 2340 forces one draw call.
TEST_F(BatchTest, SixVerticesFlushOnlyWhenTheyReachTheLimit) {
  struct Case {
    int batched;
    int calls;
  };
  for (Case c : {Case{2333, 0}, Case{2334, 1}}) {
    Graphics_D3D11_FlushVertex(0, 0);
    Add(c.batched, kTriangleList);
    const int before = Calls();
    Add(6, kTriangleList);
    EXPECT_EQ(before + c.calls, Calls()) << c.batched;
    // When the limit forces a flush, the old vertices are drawn first and the six new ones open
    // the next batch, so 6 remain; otherwise the counts add up, 2333 + 6 = 2339.
    EXPECT_EQ(c.calls ? 6 : c.batched + 6, g_D3D11Batch.Count);
  }
}

// One draw call has one topology, so a second reservation of triangles joins the batch, but two
// line vertices first push out the 12 triangle vertices and then stand alone.
TEST_F(BatchTest, TopologyChangeDrawsTheFirstBatch) {
  Add(6, kTriangleList);
  const int before = Calls();
  Add(6, kTriangleList);
  EXPECT_EQ(before, Calls());
  Add(2, kLineList);
  EXPECT_EQ(before + 1, Calls());
  EXPECT_EQ(2, g_D3D11Batch.Count);
}

TEST_F(BatchTest, EmptyFlushDrawsNothingAndRewinds) {
  const int before = Calls();
  Graphics_D3D11_FlushVertex(0, 0);
  EXPECT_EQ(before, Calls());
  ASSERT_NE(nullptr, g_D3D11Batch.Mapped);
  // After a flush the write cursor is back at the start of a mapped buffer, even when there was
  // nothing to draw.
  EXPECT_EQ(g_D3D11Batch.Mapped, static_cast<void*>(g_D3D11Batch.Cursor));
}

// With BorderSkip set, a flush still succeeds and empties the batch but issues no draw call, so
// the skipped vertices cannot turn up in a later draw.
TEST_F(BatchTest, BorderSkipDropsTheBatch) {
  Add(6, kTriangleList);
  g_D3D11Batch.BorderSkip = 1;
  const int before = Calls();
  EXPECT_EQ(0, Graphics_D3D11_FlushVertex(0, 0));
  g_D3D11Batch.BorderSkip = 0;
  EXPECT_EQ(before, Calls());
  EXPECT_EQ(0, g_D3D11Batch.Count);
  EXPECT_EQ(g_D3D11Batch.Mapped, static_cast<void*>(g_D3D11Batch.Cursor));
}

// Zero, negative counts and 2340 itself give a null pointer. A single reservation must therefore
// stay below the limit at which the batch flushes.
TEST_F(BatchTest, ReserveRefusesCountsOutOfRange) {
  EXPECT_EQ(nullptr, Graphics_D3D11_Batch_Reserve(0, kTriangleList));
  EXPECT_EQ(nullptr, Graphics_D3D11_Batch_Reserve(-3, kTriangleList));
  EXPECT_EQ(nullptr, Graphics_D3D11_Batch_Reserve(2340, kTriangleList));
}

// Asking for 1 already leaves a size of 16400, and asking for exactly 16400 still fits, so the
// size stays as it is.
TEST_F(BatchTest, CommonIndexBufferGrowsWithHeadroom) {
  ASSERT_EQ(0, Graphics_D3D11_CommonIndexBuffer_Setup(1));
  EXPECT_EQ(16400, g_D3D11Batch.CommonIndexBufferSize);
  ASSERT_EQ(0, Graphics_D3D11_CommonIndexBuffer_Setup(16400));
  EXPECT_EQ(16400, g_D3D11Batch.CommonIndexBufferSize);
}

TEST_F(BatchTest, CommonBufferDrawsCountOneCallEach) {
  std::vector<BYTE> vertices(28 * 4, 0);
  const WORD indices[6] = {0, 1, 2, 2, 1, 3};
  const int before = Calls();
  EXPECT_EQ(0, Graphics_D3D11_DrawPrimitiveViaCommonBuffer(1, 5, vertices.data(), 4, 1));
  // 57 is DXGI_FORMAT_R16_UINT, which matches the WORD indices. The same call with format 13 is
  // refused with -1 and adds no draw call, which is why the counter rises by 2 and not 3.
  EXPECT_EQ(0, Graphics_D3D11_DrawIndexedViaCommonBuffer(1, 4, vertices.data(), 4, indices, 6, 57, 1));
  EXPECT_EQ(-1, Graphics_D3D11_DrawIndexedViaCommonBuffer(1, 4, vertices.data(), 4, indices, 6, 13, 1));
  EXPECT_EQ(before + 2, Calls());
}

// Receives one finished run of indices and copies it into the vector of runs behind context, so
// that the runs can be compared after the generator has returned. The number of entries is the
// number of strips made.
int Collect(const WORD* indices, int count, void* context) {
  static_cast<std::vector<std::vector<int>>*>(context)->emplace_back(indices, indices + count);
  return 0;
}

TEST(GridStripIndices, JoinsBandsIntoOneStrip) {
  struct Case {
    int columns, rows;
    std::vector<int> expected;
  };
  // Each band lists the lower row's point before the upper one's: in the 3 x 3 grid 3, 0, 4, 1, 5,
  // 2 and then 6, 3, 7, 4, 8, 5. Between them the last index (2) and the next first index (6) are
  // repeated. These two extra entries make triangles of no area and keep the winding of the
  // following band.
  const Case cases[] = {
      {2, 2, {2, 0, 3, 1}},
      {3, 3, {3, 0, 4, 1, 5, 2, 2, 6, 6, 3, 7, 4, 8, 5}},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<int>> runs;
    ASSERT_EQ(0, Graphics_D3D11_GridStripIndices(c.columns, c.rows, 1000, &Collect, &runs));
    ASSERT_EQ(1u, runs.size());
    EXPECT_EQ(c.expected, runs[0]) << c.columns << "x" << c.rows;
  }
  std::vector<std::vector<int>> runs;
  EXPECT_EQ(-1, Graphics_D3D11_GridStripIndices(1, 5, 1000, &Collect, &runs));
  // This call has both a null first argument and a single row, so it shows that the combination is
  // refused, not which of the two decides.
  EXPECT_EQ(-1, Graphics_D3D11_DrawGridStrip(nullptr, 2, 1));
}

TEST(GridStripIndices, FullArrayStartsANewStrip) {
  // 3 columns: each band needs 6 indices and the join; 16 leaves room for two.
  std::vector<std::vector<int>> runs;
  // Four rows make three bands. Two bands and their join take 6 + 2 + 6 = 14 entries, and the
  // repeated 5 that opens the next join makes 15. The third band does not fit in 16, so it starts
  // a new run at 9 without a leading repeat.
  ASSERT_EQ(0, Graphics_D3D11_GridStripIndices(3, 4, 16, &Collect, &runs));
  ASSERT_EQ(2u, runs.size());
  EXPECT_EQ((std::vector<int>{3, 0, 4, 1, 5, 2, 2, 6, 6, 3, 7, 4, 8, 5, 5}), runs[0]);
  EXPECT_EQ((std::vector<int>{9, 6, 10, 7, 11, 8}), runs[1]);
}

// The blend parameter becomes the top byte, so 100 gives 0x64, except in mode 0, which ignores it
// and uses 0xFF. BGRAVertexColor decides whether red (0x30) or blue (0x10) lands in bits 16 to 23.
TEST(VertexColor, PacksBrightnessAndBlendParameter) {
  struct Case {
    int blendMode, param, bgra;
    DWORD expected;
  };
  const Case cases[] = {
      {0, 100, 1, 0xFF302010u},  // mode 0: opaque
      {1, 100, 1, 0x64302010u},
      {1, 100, 0, 0x64102030u},
  };
  for (const Case& c : cases) {
    g_DrawState.BlendMode = c.blendMode;
    g_DrawState.BlendParam = c.param;
    g_DrawState.Bright[0] = 0x10;  // blue
    g_DrawState.Bright[1] = 0x20;
    g_DrawState.Bright[2] = 0x30;  // red
    // The vertex colour order is shared with the device tests, whose AddRect packs its colours by
    // it, so the old value goes back after each case.
    const int saved = g_GraphicsSystem.BGRAVertexColor;
    g_GraphicsSystem.BGRAVertexColor = c.bgra;
    EXPECT_EQ(c.expected, Graphics_D3D11_ComputeVertexColor());
    g_GraphicsSystem.BGRAVertexColor = saved;
  }
}

}  // namespace

namespace {

// Base settings for the choice tests: a textured draw with no alpha test asked for by the user
// (-1) and everything not named here zero. Tests change just the fields they are about.
D3D11_DRAW_SETTINGS Textured() {
  D3D11_DRAW_SETTINGS s{};
  s.HasTexture = 1;
  s.AlphaTestMode = -1;
  s.DepthTestOn = 1;
  return s;
}

TEST(DrawChoice, BlendKindsOfTheBlendModes) {
  struct Case {
    int blendMode, alpha, trans, kind, testOn, testFunc, testRef;
  };
  const Case cases[] = {
      {3, 0, 0, 16, -1, 0, 0},                 // subtract draws as reverse subtract
      {0, 1, 0, 1, -1, 0, 0},                  // alpha-channel image
      {0, 0, 1, 0, 1, D3D11_CMP_GREATER, 16},  // transparent colour: alpha test
      {0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    D3D11_DRAW_SETTINGS s = Textured();
    s.BlendMode = c.blendMode;
    s.UseAlphaChannel = c.alpha;
    s.UseTransColor = c.trans;
    const D3D11_DRAW_CHOICE choice = Graphics_D3D11_ChooseDrawSettings(s);
    EXPECT_EQ(c.kind, choice.BlendKind) << c.blendMode;
    EXPECT_EQ(1, choice.VertexType);
    // A testOn of -1 marks a case whose alpha test is not checked; the function and reference are
    // compared only where the test is expected to be on.
    if (c.testOn >= 0) {
      EXPECT_EQ(c.testOn, choice.AlphaTestOn) << c.blendMode;
      if (c.testOn) {
        EXPECT_EQ(c.testFunc, choice.AlphaTestFunc);
        EXPECT_EQ(c.testRef, choice.AlphaTestRef);
      }
    }
  }
}

TEST(DrawChoice, UserAlphaTestGreaterKeepsThePlainShader) {
  // 5 and 7 are D3D11_CMP_GREATER and D3D11_CMP_GREATER_EQUAL. Greater takes the even shader slot
  // of the pair and greater-or-equal the odd one, so the last term is 0 for 5 and 1 for 7.
  for (int mode : {5, 7}) {
    D3D11_DRAW_SETTINGS s = Textured();
    s.AlphaTestMode = mode;
    s.AlphaTestRef = 40;
    const D3D11_DRAW_CHOICE choice = Graphics_D3D11_ChooseDrawSettings(s);
    const int type = D3D11_BLEND_MODE_TABLE[0][0];
    EXPECT_EQ(type * 8 + 2 * 0 + (mode != 5), choice.PixelShader) << mode;
    EXPECT_EQ(mode, choice.AlphaTestFunc);
    EXPECT_EQ(40, choice.AlphaTestRef);
  }
  // Without a texture the shader index steps by 2 per table entry instead of 8, and the odd slot
  // still stands for mode 7.
  D3D11_DRAW_SETTINGS s{};
  s.AlphaTestMode = 7;
  const D3D11_DRAW_CHOICE plain = Graphics_D3D11_ChooseDrawSettings(s);
  EXPECT_EQ(0, plain.Textured);
  EXPECT_EQ(D3D11_BLEND_MODE_TABLE[0][0] * 2 + 1, plain.PixelShader);
}

// Covers the three outcomes of a wipe by blend texture: at parameter 255 the draw is skipped
// altogether, range 1 gives a hard edge made with the alpha test, and wider ranges give a soft
// edge made with shader factors and no alpha test.
TEST(DrawChoice, BorderWipe) {
  D3D11_DRAW_SETTINGS s = Textured();
  s.HasBlendTexture = 1;
  s.BlendTexMode = 1;
  s.BorderRange = 1;
  s.BorderParam = 255;
  EXPECT_EQ(1, Graphics_D3D11_ChooseDrawSettings(s).BorderSkip);

  s.BorderParam = 100;
  D3D11_DRAW_CHOICE hard = Graphics_D3D11_ChooseDrawSettings(s);
  EXPECT_EQ(0, hard.BorderSkip);
  EXPECT_EQ(0, hard.BlendKind);
  EXPECT_EQ(2, hard.VertexType);
  EXPECT_EQ(D3D11_CMP_GREATER_EQUAL, hard.AlphaTestFunc);
  EXPECT_EQ(100, hard.AlphaTestRef);
  EXPECT_EQ(2 * 56 + D3D11_BLEND_MODE_TABLE[1][0] * 8 + 2 + 1, hard.PixelShader);

  // At parameter 0 the reference is raised to 1. With a greater-or-equal test a reference of 0
  // would let every pixel pass, while 1 drops those whose tested value is zero.
  s.BorderParam = 0;
  s.UseAlphaChannel = 1;
  EXPECT_EQ(1, Graphics_D3D11_ChooseDrawSettings(s).AlphaTestRef);

  // Soft wipe, range 64 at parameter 128: covered 1280 - 642 = 638 below
  // the knee of 1024, so O = -(255 - 638 * 255 / 1024) = -97.
  s.BorderParam = 128;
  s.BorderRange = 64;
  D3D11_DRAW_CHOICE soft = Graphics_D3D11_ChooseDrawSettings(s);
  EXPECT_EQ(0, soft.AlphaTestOn);
  // Factor[2] is the slope, the knee divided by 256: 1024 / 256 = 4 here and 256 / 256 = 1 for
  // range 200. Factor[3] is the offset O scaled by 1 / 255. The totals in the notes are the knee
  // plus 256, and the parameter takes its share: 1280 * 128 / 255 = 642 and 512 * 10 / 255 = 20.
  EXPECT_FLOAT_EQ(4.0f, soft.Factor[2]);
  EXPECT_FLOAT_EQ(-97.0f / 255.0f, soft.Factor[3]);
  // Range 200 at parameter 10: covered 512 - 20 = 492, above 256:
  // O = (492 - 256) * 255 / 256 = 235.
  s.BorderParam = 10;
  s.BorderRange = 200;
  soft = Graphics_D3D11_ChooseDrawSettings(s);
  EXPECT_FLOAT_EQ(1.0f, soft.Factor[2]);
  EXPECT_FLOAT_EQ(235.0f / 255.0f, soft.Factor[3]);
}

// The transparent colour is handled through alpha when the draw is blended, or when it has float
// coordinates and bilinear sampling. Integer coordinates or point sampling in mode 0 keep the
// transparent-colour path, and without the trans flag both outputs are 0.
TEST(DrawChoice, BilinearFloatDrawOfTransparentColourUsesAlpha) {
  struct Case {
    unsigned flags;
    int blendMode, sampling, alpha, trans;
  };
  const Case cases[] = {
      {0x8001 | 0x20000, 0, 1, 1, 0},  // float coordinates, bilinear
      {0x8003 | 0x20000, 0, 1, 0, 1},  // integer coordinates
      {0x8001 | 0x20000, 0, 0, 0, 1},  // point sampling
      {0x8001 | 0x20000, 2, 0, 1, 0},  // blended
      {0x8000 | 0x20000, 0, 1, 0, 0},  // no trans flag
  };
  for (const Case& c : cases) {
    // Both outputs start at -1, a value no case expects, so a flag left unwritten shows up as a
    // failure.
    int alpha = -1, trans = -1;
    Graphics_D3D11_DrawAlphaFlags(c.flags, c.blendMode, c.sampling, &alpha, &trans);
    EXPECT_EQ(c.alpha, alpha) << std::hex << c.flags;
    EXPECT_EQ(c.trans, trans) << std::hex << c.flags;
  }
}

}  // namespace

namespace {

// Mirrors the vertex the batch takes for untextured draws, 20 bytes without texture coordinates.
// Field order and size must match the back end's layout, since AddRect copies these bytes straight
// into the batch.
struct NoTexVertex {
  float x, y, z, rhw;
  DWORD color;
};

// An untextured rectangle through the batch in the colour (a, r, g, b).
void AddRect(float left, float top, float right, float bottom, int a, int r, int g, int b) {
  const DWORD color =
      g_GraphicsSystem.BGRAVertexColor ? DWORD(a << 24 | r << 16 | g << 8 | b) : DWORD(a << 24 | b << 16 | g << 8 | r);
  // Two triangles that share the diagonal from the right top to the left bottom corner.
  const NoTexVertex corners[6] = {{left, top, 0, 1, color},  {right, top, 0, 1, color},    {left, bottom, 0, 1, color},
                                  {right, top, 0, 1, color}, {right, bottom, 0, 1, color}, {left, bottom, 0, 1, color}};
  // The call passes no vertex size, so untextured draw settings have to be applied before this;
  // otherwise the six 20-byte vertices would not match the batch's stride.
  BYTE* at = Graphics_D3D11_Batch_Reserve(6, kTriangleList);
  ASSERT_NE(nullptr, at);
  std::memcpy(at, corners, sizeof corners);
}

// Pixel positions to clip space for the screen.
void SetPixelSpace() {
  // Vectors are rows, so the translation sits in m[3]. For a target 640 wide, x = 0 maps to -1,
  // 320 to 0 and 640 to 1. The y scale is negative because pixel rows count downwards while clip
  // space y points up.
  const float w = float(g_DrawState.TargetWidth), h = float(g_DrawState.TargetHeight);
  MATRIX m{};
  m.m[0][0] = 2.0f / w;
  m.m[3][0] = -1.0f;
  m.m[1][1] = -2.0f / h;
  m.m[3][1] = 1.0f;
  m.m[2][2] = 1.0f;
  m.m[3][3] = 1.0f;
  Graphics_D3D11_State_SetAntiViewportMatrix(&m);
}

TEST_F(BatchTest, AlphaBlendedRectanglesReachTheScreen) {
  Graphics_D3D11_ClearDrawTargets();
  SetPixelSpace();
  ASSERT_EQ(0, Graphics_D3D11_SetDrawBlendMode(0, nullptr, 0, 0));
  ASSERT_EQ(0, Graphics_D3D11_ApplyDrawSettings());
  AddRect(0, 0, 16, 16, 255, 0, 0, 200);
  ASSERT_EQ(0, Graphics_D3D11_SetDrawBlendMode(1, nullptr, 0, 0));
  ASSERT_EQ(0, Graphics_D3D11_ApplyDrawSettings());
  AddRect(4, 4, 12, 12, 128, 255, 0, 0);
  // The last rectangle is still in the batch at this point; without the flush it would be missing
  // from the pixels read back.
  Graphics_D3D11_FlushVertex(0, 0);
  // alpha: dst * (1 - a) + src * a with a = 128 / 255
  const double a = 128.0 / 255.0;
  // Pixel (6, 6) lies under both rectangles: red 255 * 128 / 255 = 128 and blue 200 * 127 / 255,
  // about 99.6. Pixel (1, 1) is covered by the blue one alone and must match exactly.
  const std::vector<int> inside = ReadScreenPixel(6, 6);
  ASSERT_EQ(3u, inside.size());
  EXPECT_NEAR(255 * a, inside[0], 1.5);
  EXPECT_NEAR(0, inside[1], 1.5);
  EXPECT_NEAR(200 * (1 - a), inside[2], 1.5);
  EXPECT_EQ((std::vector<int>{0, 0, 200}), ReadScreenPixel(1, 1));
}

}  // namespace

namespace {

// The blend formulas on 0-255 channels: d the screen, s the source, a its alpha.
double Blend(int mode, double d, double s, double a) {
  // t is the source's weight from 0 to 1. Modes 2 and 3 clamp, as an 8-bit target does: over 150,
  // a source of 100 at alpha 200 subtracts 78.4 and leaves about 71.6. Modes 0 and 4 do not use
  // it.
  const double t = a / 255.0;
  switch (mode) {
    case 0: return s;
    case 1: return s * t + d * (1 - t);
    case 2: return std::min(255.0, d + s * t);
    case 3: return std::max(0.0, d - s * t);
    case 10: return (255 - s) * t + d * (1 - t);
    case 11: return d * (1 - t) + d * s / 255.0 * t;
    default: return d * s / 255.0;  // 4: multiply
  }
}

TEST_F(BatchTest, BlendModesOverAGradientMatchTheFormulas) {
  struct Case {
    int mode, alpha;
  };
  const int source[3] = {200, 100, 50};
  for (Case c : {Case{0, 255}, Case{1, 128}, Case{1, 40}, Case{2, 128}, Case{3, 200}, Case{4, 255}, Case{10, 128},
                 Case{11, 128}}) {
    Graphics_D3D11_ClearDrawTargets();
    SetPixelSpace();
    ASSERT_EQ(0, Graphics_D3D11_SetDrawBlendMode(0, nullptr, 0, 0));
    ASSERT_EQ(0, Graphics_D3D11_ApplyDrawSettings());
    // Eight columns one pixel wide: red climbs from 0 to 224 while blue falls from 255 to 31. The
    // range makes both clamps happen: mode 2 adds about 100 to red 224 at x = 7, and mode 3 takes
    // about 157 from red 0 at x = 0.
    for (int x = 0; x < 8; ++x) AddRect(float(x), 0, float(x + 1), 4, 255, x * 32, 150, 255 - x * 32);
    ASSERT_EQ(0, Graphics_D3D11_SetDrawBlendMode(c.mode, nullptr, 0, 0));
    ASSERT_EQ(0, Graphics_D3D11_ApplyDrawSettings());
    AddRect(0, 0, 8, 4, c.alpha, source[0], source[1], source[2]);
    Graphics_D3D11_FlushVertex(0, 0);
    for (int x = 0; x < 8; ++x) {
      const int under[3] = {x * 32, 150, 255 - x * 32};
      const std::vector<int> got = ReadScreenPixel(x, 2);
      ASSERT_EQ(3u, got.size());
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(Blend(c.mode, under[i], source[i], c.alpha), got[i], 2.0)
            << "mode " << c.mode << " alpha " << c.alpha << " x " << x << " channel " << i;
    }
  }
}

// A custom blend state (mode 32) is private to the cache: when the next one
// cannot be made, the context still holds the previous one, which the draw
// then uses (and must not read freed).
TEST_F(BatchTest, FailedCustomBlendKeepsDrawingWithThePreviousState) {
  constexpr int kCustomMode = 32;
  const int additive[7] = {1, 1, 1, 0, 1, 1, 0};  // one * source + one * screen
  const int alpha[7] = {1, 4, 5, 0, 4, 5, 0};     // source alpha, inverse source alpha
  Graphics_D3D11_ClearDrawTargets();
  SetPixelSpace();
  ASSERT_EQ(0, Graphics_D3D11_SetDrawBlendMode(0, nullptr, 0, 0));
  ASSERT_EQ(0, Graphics_D3D11_ApplyDrawSettings());
  AddRect(0, 0, 16, 16, 255, 0, 0, 200);
  ASSERT_EQ(0, Graphics_D3D11_SetDrawBlendMode(kCustomMode, additive, 0, 0));
  ASSERT_EQ(0, Graphics_D3D11_ApplyDrawSettings());
  AddRect(0, 0, 16, 16, 128, 100, 0, 0);
  Graphics_D3D11_FlushVertex(0, 0);
  EXPECT_EQ((std::vector<int>{100, 0, 200}), ReadScreenPixel(1, 1));

  // From here new state objects cannot be made, so the alpha blend asked for next never reaches
  // the context. The switch is turned off again after the flush so that later draws can create
  // states.
  D3D11_SetStateCreationFails(true);
  ASSERT_EQ(0, Graphics_D3D11_SetDrawBlendMode(kCustomMode, alpha, 0, 0));
  Graphics_D3D11_ApplyDrawSettings();
  AddRect(4, 4, 12, 12, 128, 50, 0, 0);
  Graphics_D3D11_FlushVertex(0, 0);
  D3D11_SetStateCreationFails(false);
  // Still additive: 100 + 50 = 150 with blue untouched. Had the alpha blend been used, red would
  // be about 75 and blue about 100.
  EXPECT_EQ((std::vector<int>{150, 0, 200}), ReadScreenPixel(6, 6));
  EXPECT_EQ((std::vector<int>{100, 0, 200}), ReadScreenPixel(1, 1));
}

// A 3D quad (vertex kind 3: position and colour) through world, view and
// projection matrices set once in the front end; after a device restore the same draw, with
// no matrix set again, lands on the same pixels.
TEST_F(BatchTest, ThreeDDrawLandsWhereItDidBeforeADeviceRestore) {
  auto draw = [] { ASSERT_TRUE(DrawWhiteQuad3D()); };
  MATRIX identity{};
  for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
  // Half size, moved to the upper left: x in [-0.625, -0.375], y in
  // [0.375, 0.625] of clip space, pixels 120..200 x 90..150 of 640 x 480.
  MATRIX projection = identity;
  // The quad spans -0.25 to 0.25, so half size gives -0.125 to 0.125 before the move. The left
  // edge at -0.625 falls on pixel (-0.625 + 1) / 2 * 640 = 120.
  projection.m[0][0] = projection.m[1][1] = 0.5f;
  projection.m[3][0] = -0.5f;
  projection.m[3][1] = 0.5f;
  // Set through the front end, whose matrices the restore sends again.
  MATRIX_D projectionD;
  MatrixFloatToDouble(&projectionD, &projection);
  ASSERT_EQ(0, SetWorldMatrix(&identity));
  ASSERT_EQ(0, SetViewMatrix(&identity));
  ASSERT_EQ(0, ApplyProjectionMatrixD(&projectionD));
  const std::vector<int> white{255, 255, 255}, black{0, 0, 0};
  draw();
  ASSERT_EQ(white, ReadScreenPixel(160, 120));
  ASSERT_EQ(black, ReadScreenPixel(320, 240));  // where an identity projection would put it

  ASSERT_EQ(0, ResetGraphicsDevice());
  draw();
  EXPECT_EQ(white, ReadScreenPixel(160, 120));
  // Samples five pixels inside the upper left corner and, on the next line, five pixels beyond the
  // right edge, so a shift or a change of size is caught as well as a lost matrix.
  EXPECT_EQ(white, ReadScreenPixel(125, 95));
  EXPECT_EQ(black, ReadScreenPixel(205, 120));
  EXPECT_EQ(black, ReadScreenPixel(320, 240));
}

}  // namespace

namespace {

// A graph of w x h whose pixel (x, y) is (x * 40, y * 40, 90) at alpha a.
int MakeTestGraph(int w, int h, int a) {
  BASEIMAGE image{};
  if (MakeARGB8BaseImage(w, h, &image) != 0) return -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetBaseImagePixel(&image, x, y, x * 40, y * 40, 90, a);
  // The base image is freed whether or not the graph could be made, and a failure reaches the
  // caller as -1. Pixel values grow by 40 per step, so sizes up to 7 keep them within a byte.
  const int graph = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  FreeBaseImage(&image);
  return graph;
}

TEST_F(BatchTest, ImageDrawsItsPixelsAtThePosition) {
  Graphics_D3D11_ClearDrawTargets();
  SetPixelSpace();
  const int graph = MakeTestGraph(4, 3, 255);
  ASSERT_NE(-1, graph);
  GRAPH_HANDLE_RECORD* record = GetGraphRecord(graph, 0);
  ASSERT_NE(nullptr, record);
  g_DrawState.BlendMode = 0;
  // Full brightness leaves the image's colours unscaled, which the exact comparison of pixels
  // below depends on.
  g_DrawState.Bright[0] = g_DrawState.Bright[1] = g_DrawState.Bright[2] = 255;
  ASSERT_EQ(0, Graphics_D3D11_RenderImage(5, 6, 5.0f, 6.0f, record, nullptr, 0, 1));
  Graphics_D3D11_FlushVertex(0, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ((std::vector<int>{x * 40, y * 40, 90}), ReadScreenPixel(5 + x, 6 + y)) << x << "," << y;
  EXPECT_EQ((std::vector<int>{0, 0, 0}), ReadScreenPixel(4, 6));
  EXPECT_EQ((std::vector<int>{0, 0, 0}), ReadScreenPixel(9, 6));
}

TEST_F(BatchTest, ImageHalfOutOfTheDrawAreaIsCut) {
  Graphics_D3D11_ClearDrawTargets();
  SetPixelSpace();
  const int graph = MakeTestGraph(4, 3, 255);
  GRAPH_HANDLE_RECORD* record = GetGraphRecord(graph, 0);
  ASSERT_NE(nullptr, record);
  g_DrawState.BlendMode = 0;
  g_DrawState.Bright[0] = g_DrawState.Bright[1] = g_DrawState.Bright[2] = 255;
  // Two columns fall off the left edge, so screen x = 0 shows image column 2 (2 * 40 = 80), x = 1
  // shows column 3 and x = 2 is already past the image.
  ASSERT_EQ(0, Graphics_D3D11_RenderImage(-2, 0, -2.0f, 0.0f, record, nullptr, 0, 1));
  ASSERT_EQ(0, Graphics_D3D11_RenderImage(0, -100, 0.0f, -100.0f, record, nullptr, 0, 1));  // wholly outside
  Graphics_D3D11_FlushVertex(0, 0);
  EXPECT_EQ((std::vector<int>{80, 0, 90}), ReadScreenPixel(0, 0));
  EXPECT_EQ((std::vector<int>{120, 40, 90}), ReadScreenPixel(1, 1));
  EXPECT_EQ((std::vector<int>{0, 0, 0}), ReadScreenPixel(2, 0));
}

// The 28-byte vertex of textured draws, used to read the batch back; it has to match the layout
// the back end writes.
struct TexturedVertex {
  float x, y, z, rhw;
  DWORD color;
  float u, v;
};

// The largest x and u among the batched vertices, or -1 when there are none.
std::pair<float, float> RightmostVertex() {
  std::pair<float, float> most{-1.0f, -1.0f};
  const auto* v = static_cast<const TexturedVertex*>(g_D3D11Batch.Mapped);
  for (int i = 0; v && i < g_D3D11Batch.Count; ++i)
    most = {std::max(most.first, v[i].x), std::max(most.second, v[i].u)};
  return most;
}

TEST_F(BatchTest, NoClipSwitchTakesTheTilesUncut) {
  GRAPH_HANDLE_RECORD* record = GetGraphRecord(MakeTestGraph(4, 3, 255), 0);
  ASSERT_NE(nullptr, record);
  // One image pixel in texture coordinates. It uses the width of the texture, not of the image,
  // because the texture may be the wider of the two.
  const float texel = 1.0f / float(record->DrawEntries[0].Texture->TextureWidth);
  ASSERT_EQ(0, ApplyDrawArea(0, 0, 10, 10));
  struct Case {
    int noClip, x;
    float right, u;  // rightmost vertex and its u, or -1 for none
  };
  // The area ends at x = 10. The 4-pixel image at x = 8 is cut to 2 pixels, so u stops at 2
  // texels; without clipping it runs to 12 and 4 texels. At x = 10 nothing is left when clipping,
  // yet NoClip still batches it up to 14.
  for (Case c : {Case{0, 8, 10.0f, 2 * texel}, Case{1, 8, 12.0f, 4 * texel}, Case{0, 10, -1.0f, -1.0f},
                 Case{1, 10, 14.0f, 4 * texel}}) {
    Graphics_D3D11_FlushVertex(0, 0);
    g_DrawState.NoClip = c.noClip;
    ASSERT_EQ(0, Graphics_D3D11_RenderImage(c.x, 0, float(c.x), 0.0f, record, nullptr, 0, 1));
    const std::pair<float, float> most = RightmostVertex();
    EXPECT_FLOAT_EQ(c.right, most.first) << c.noClip << " at " << c.x;
    EXPECT_FLOAT_EQ(c.u, most.second) << c.noClip << " at " << c.x;
    ASSERT_EQ(0, Graphics_D3D11_RenderImageScaled(c.x, 0, c.x + 8, 6, float(c.x), 0, float(c.x + 8), 6, record, nullptr,
                                                  0, 1));
    // The plain and the scaled image add six vertices each, giving 12, or 0 when clipping leaves
    // nothing of either.
    EXPECT_EQ(c.noClip || c.x < 10 ? 12 : 0, g_D3D11Batch.Count) << c.noClip << " at " << c.x;
  }
  g_DrawState.NoClip = 0;
}

}  // namespace

namespace {

TEST_F(BatchTest, StretchedAndMirroredImages) {
  Graphics_D3D11_ClearDrawTargets();
  SetPixelSpace();
  GRAPH_HANDLE_RECORD* record = GetGraphRecord(MakeTestGraph(4, 3, 255), 0);
  ASSERT_NE(nullptr, record);
  g_DrawState.BlendMode = 0;
  // Point sampling keeps the doubled pixels sharp, so each source pixel fills a 2 x 2 block and x
  // / 2 finds its column; bilinear filtering would mix neighbours.
  g_DrawState.SamplingMode = 0;
  g_DrawState.Bright[0] = g_DrawState.Bright[1] = g_DrawState.Bright[2] = 255;
  // Doubled: 8 x 6 at (0, 0); mirrored left-right: 4 x 3 at (20, 0).
  ASSERT_EQ(0, Graphics_D3D11_RenderImageScaled(0, 0, 8, 6, 0, 0, 8, 6, record, nullptr, 0, 1));
  // A right edge smaller than the left one mirrors the image: pixel 20 shows column 3 and pixel 23
  // column 0. The call after it has equal edges, so no width, and is refused with -1.
  ASSERT_EQ(0, Graphics_D3D11_RenderImageScaled(24, 0, 20, 3, 24, 0, 20, 3, record, nullptr, 0, 1));
  EXPECT_EQ(-1, Graphics_D3D11_RenderImageScaled(0, 0, 0, 6, 0, 0, 0, 6, record, nullptr, 0, 1));
  Graphics_D3D11_FlushVertex(0, 0);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ((std::vector<int>{x / 2 * 40, y / 2 * 40, 90}), ReadScreenPixel(x, y)) << x << "," << y;
  for (int x = 0; x < 4; ++x) EXPECT_EQ((std::vector<int>{(3 - x) * 40, 0, 90}), ReadScreenPixel(20 + x, 0)) << x;
}

}  // namespace
