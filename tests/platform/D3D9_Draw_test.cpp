// The Direct3D 9 stand-in's rasterising, read back from render target 0:
// pixel coverage and texel placement of pre-transformed vertices, flat
// colours from a primitive's first vertex, the fixed pipeline's texture
// stages against a reference model of their formulas, blending with
// separate alpha, the alpha test, viewport, scissor, culling and depth,
// caller shaders with their register files, the indexed draws with the
// bounds of their buffers, and the fixed pipeline's transforms and lighting
// against a reference model of Direct3D 9's lighting.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tests/fixtures/D3D9DeviceFixture.h"

namespace {

// The FVF bits are a position with rhw (0x004), a diffuse colour (0x040) and one set of texture
// coordinates (0x100). Direct3D fixes their order in memory, so the fields must stay in this order
// without gaps. Their 28 bytes are passed as the stride.
struct Vertex2D {  // FVF 0x144
  float x, y, z, rhw;
  DWORD colour;
  float u, v;
};
constexpr DWORD kTexturedFVF = 0x144;

using Rgba = std::array<float, 4>;  // red, green, blue, alpha in 0..1

// D3DCOLOR keeps alpha in the top byte while Rgba keeps it last, at index 3. For example
// 0x80402010 becomes 64/255, 32/255, 16/255 and then 128/255.
Rgba RgbaOf(D3DCOLOR c) {
  return {float((c >> 16) & 0xFF) / 255, float((c >> 8) & 0xFF) / 255, float(c & 0xFF) / 255, float(c >> 24) / 255};
}
// Undoes RgbaOf for values in range. Anything outside 0..1 saturates first, so the models may hand
// over sums or differences they have not clamped. Rounding is to the nearest step: 0.5 gives
// 127.5, which lround takes to 128, 0x80.
D3DCOLOR ColorOf(const Rgba& v) {
  auto byte = [](float f) { return DWORD(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
  return (byte(v[3]) << 24) | (byte(v[0]) << 16) | (byte(v[1]) << 8) | byte(v[2]);
}
// Compares byte by byte, since the difference of two packed values would let one channel borrow
// from the next. One step of slack allows for a device and a model that round a half differently.
bool Near(D3DCOLOR a, D3DCOLOR b) {
  constexpr int tolerance = 1;
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

// Two triangles in the media library's order: top-left, top-right,
// bottom-left; bottom-right, bottom-left, top-right (clockwise on screen).
std::vector<Vertex2D> Quad(float x0, float y0, float x1, float y1, D3DCOLOR first, D3DCOLOR second,
                           D3DCOLOR others) {
  // Vertices 0 and 3 carry `first` and `second`, because flat shading takes a triangle's colour
  // from its first vertex. Giving `others` a different colour makes a wrong choice of vertex
  // visible. The texture coordinates run from 0 to 1 across the quad, and z of 0 with rhw of 1
  // leaves out depth and perspective.
  return {{x0, y0, 0, 1, first, 0, 0},   {x1, y0, 0, 1, others, 1, 0}, {x0, y1, 0, 1, others, 0, 1},
          {x1, y1, 0, 1, second, 1, 1},  {x0, y1, 0, 1, others, 0, 1}, {x1, y0, 0, 1, others, 1, 0}};
}

// Gives each test a cleared target and a pipeline that passes the vertex colour through unlit,
// flat and untextured. Tests change states from there, then draw and read the target back.
class D3D9DrawTest : public D3D9DeviceTest {
 protected:
  void SetUp() override {
    D3D9DeviceTest::SetUp();
    target = Target(kWidth, kHeight, D3DFMT_A8R8G8B8);
    ASSERT_EQ(D3D_OK, device->SetRenderTarget(0, target));
    ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0));
    device->SetFVF(kTexturedFVF);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    // Both operations select the diffuse colour, so a test that wants texels has to set stage 0
    // again as well as binding a texture.
    SetStage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_DIFFUSE);
  }
  // Writes the operations, arguments and result register of a stage together, so a reused stage
  // keeps none of these from the case before.
  void SetStage(DWORD stage, DWORD colorOp, DWORD colorArg1, DWORD colorArg2, DWORD alphaOp, DWORD alphaArg1,
                DWORD alphaArg2, DWORD result = D3DTA_CURRENT) {
    device->SetTextureStageState(stage, D3DTSS_COLOROP, colorOp);
    device->SetTextureStageState(stage, D3DTSS_COLORARG1, colorArg1);
    device->SetTextureStageState(stage, D3DTSS_COLORARG2, colorArg2);
    device->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, alphaArg1);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, alphaArg2);
    device->SetTextureStageState(stage, D3DTSS_RESULTARG, result);
  }
  void Draw(const std::vector<Vertex2D>& vertices, D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST) {
    // A list of 6 vertices is 2 triangles. Any other type is counted as a strip or fan, where n
    // vertices make n - 2 triangles, so there must be at least three vertices or the unsigned
    // subtraction wraps. The ASSERT below leaves this helper alone, and the calling test runs on.
    UINT count = type == D3DPT_TRIANGLELIST ? UINT(vertices.size() / 3) : UINT(vertices.size() - 2);
    ASSERT_EQ(D3D_OK, device->DrawPrimitiveUP(type, count, vertices.data(), sizeof(Vertex2D)));
  }
  // A managed A8R8G8B8 texture of one row.
  IDirect3DTexture9* RowTexture(const std::vector<DWORD>& texels) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(D3D_OK, device->CreateTexture(UINT(texels.size()), 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                            nullptr));
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    // With a single row the copy can ignore the locked pitch. A texture of more rows would have to
    // be copied row by row.
    std::memcpy(locked.pBits, texels.data(), texels.size() * 4);
    texture->UnlockRect(0);
    return Keep(texture);
  }
  // Reads the whole target back on each call, so the value reflects the draws made up to that
  // moment. Rows are kWidth pixels long, which makes the index y * kWidth + x.
  DWORD Pixel(int x, int y) { return ReadTarget(target)[std::size_t(y) * kWidth + std::size_t(x)]; }
  // A quad of alpha 0x80 at (10, 10) under the alpha test GREATEREQUAL:
  // turned away at reference 0x81, drawn as `drawn` at 0x80.
  void ExpectAlphaTestAtItsReference(DWORD drawn) {
    // Pixel (11, 11) must still hold the background on entry, or the first check fails whatever
    // the alpha test does. The bound shader must also pass the vertex alpha of 0x80 through
    // unchanged. The alpha test is left enabled on return.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetRenderState(D3DRS_ALPHAREF, 0x81);
    Draw(Quad(10, 10, 14, 14, 0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF));
    EXPECT_EQ(kBackground, Pixel(11, 11));
    device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    Draw(Quad(10, 10, 14, 14, 0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF));
    EXPECT_PRED2(Near, drawn, Pixel(11, 11));
  }
  // The pixels a draw changed, as a mask of rows.
  std::vector<std::string> Covered() {
    // Coverage is judged by colour, so a draw whose result equals kBackground in all four channels
    // would count as no draw.
    std::vector<DWORD> pixels = ReadTarget(target);
    std::vector<std::string> rows(kHeight, std::string(kWidth, '.'));
    for (UINT y = 0; y < kHeight; ++y)
      for (UINT x = 0; x < kWidth; ++x)
        if (pixels[y * kWidth + x] != kBackground) rows[y][x] = '#';
    return rows;
  }
  // The rectangle is half open and must match exactly: a gap within it fails just as a stray pixel
  // outside it does. With 2, 3, 6, 8 the marked pixels are columns 2 to 5 in rows 3 to 7.
  static bool Inside(const std::vector<std::string>& rows, int x0, int y0, int x1, int y1) {
    for (int y = 0; y < int(rows.size()); ++y)
      for (int x = 0; x < int(rows[y].size()); ++x)
        if ((rows[y][x] == '#') != (x >= x0 && x < x1 && y >= y0 && y < y1)) return false;
    return true;
  }

  // The four channels differ, so exchanged channels show up, and the alpha of 0x80 lets the
  // blending test see what happens to destination alpha.
  static constexpr D3DCOLOR kBackground = 0x80402010;
  IDirect3DSurface9* target = nullptr;
};

TEST_F(D3D9DrawTest, QuadsCoverTheirPixelsInTheFirstVertexColour) {
  // Whole-pixel corners and corners half a pixel up-left cover the same
  // pixels: Direct3D 9 has its pixel centres on whole coordinates.
  for (float offset : {0.0f, -0.5f}) {
    // Without this clear the second pass would find the pixels of the first and pass even if it
    // drew nothing.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    // Moved half a pixel, the quad spans 1.5 to 5.5 across, which holds the centres 2, 3, 4 and 5.
    // Unmoved it spans 2 to 6, where the top-left rule keeps centre 2 and leaves out centre 6, so
    // the columns are the same.
    Draw(Quad(2 + offset, 3 + offset, 6 + offset, 8 + offset, 0xFFFF0000, 0xFF0000FF, 0xFF00FF00));
    EXPECT_TRUE(Inside(Covered(), 2, 3, 6, 8)) << offset;
    EXPECT_EQ(0xFFFF0000u, Pixel(2, 3));  // the first triangle's first vertex
    EXPECT_EQ(0xFF0000FFu, Pixel(5, 7));  // the second one's
  }
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  Draw(Quad(10, 10, 20, 20, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000));
  // Pixel (14, 14) is four tenths along both edges of the first triangle. Interpolation gives
  // about 0.4 * 0x80 + 0.4 * 0x80 = 102 per channel, where flat shading would have given the black
  // of the first vertex.
  Draw(Quad(10, 10, 20, 20, 0xFF000000, 0xFFFFFFFF, 0xFF808080));
  DWORD middle = Pixel(14, 14);
  EXPECT_NE(0xFF000000u, middle);
  EXPECT_NE(0xFFFFFFFFu, middle);
}

TEST_F(D3D9DrawTest, TexelsLandOnTheirPixelsHalfAPixelUpLeft) {
  const std::vector<DWORD> texels = {0xFF100000, 0xFF200000, 0xFF300000, 0xFF400000};
  device->SetTexture(0, RowTexture(texels));
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  SetStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  // Pixel 10 + i samples u = (10 + i - 9.5) / 4 = (i + 0.5) / 4, the exact centre of texel i, so
  // the linear filter puts its whole weight on one texel. With whole-pixel corners pixel 11 would
  // sample u = 0.25, midway between texels 0 and 1, and read 0x18 in red.
  Draw(Quad(9.5f, 1.5f, 13.5f, 2.5f, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(texels[std::size_t(i)], Pixel(10 + i, 2)) << i;  // filtered, yet exact
}

// The fixed pipeline's formulas, evaluated apart from the generated stages.
struct StageModel {
  // Holds the registers of the texture cascade for one pixel. It is initialised by position, so
  // the order of diffuse, texel, factor and current matters, while temp starts at zero. Run must
  // be called once for each stage in ascending order, because a stage reads what earlier ones left
  // in current and temp.
  Rgba diffuse, texel, factor;
  Rgba current, temp{};
  Rgba Argument(DWORD argument) const {
    Rgba v{};
    // The low three bits choose the source and the bits above them are modifiers, so a texture
    // argument with the complement flag still selects the texel here. A source not listed yields
    // zeros.
    switch (argument & 7) {
      case D3DTA_DIFFUSE: v = diffuse; break;
      case D3DTA_CURRENT: v = current; break;
      case D3DTA_TEXTURE: v = texel; break;
      case D3DTA_TFACTOR: v = factor; break;
      case D3DTA_TEMP: v = temp; break;
    }
    // The complement comes before the replication, so an argument with both flags is one minus
    // alpha in all channels. Alpha itself is complemented too.
    if (argument & D3DTA_COMPLEMENT)
      for (float& c : v) c = 1 - c;
    if (argument & D3DTA_ALPHAREPLICATE) v = {v[3], v[3], v[3], v[3]};
    return v;
  }
  // Evaluates one channel and may return a value outside 0..1, which Run clamps. The blend
  // operations take their weight from the alpha of a register and not from an argument's alpha. An
  // operation not listed gives back its first argument, so a new test case needs its formula added
  // here.
  float Op(DWORD op, float a, float b, int channel) const {
    switch (op) {
      case D3DTOP_SELECTARG1: return a;
      case D3DTOP_SELECTARG2: return b;
      case D3DTOP_MODULATE: return a * b;
      case D3DTOP_MODULATE2X: return 2 * a * b;
      case D3DTOP_MODULATE4X: return 4 * a * b;
      case D3DTOP_ADD: return a + b;
      case D3DTOP_SUBTRACT: return a - b;
      case D3DTOP_BLENDDIFFUSEALPHA: return a * diffuse[3] + b * (1 - diffuse[3]);
      case D3DTOP_BLENDFACTORALPHA: return a * factor[3] + b * (1 - factor[3]);
      case D3DTOP_BLENDCURRENTALPHA: return a * current[3] + b * (1 - current[3]);
    }
    (void)channel;
    return a;
  }
  // The fields follow the parameters of SetStage, so one record can drive both the device and the
  // model.
  struct Stage {
    DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2, result;
  };
  // All arguments are read before anything is written, and the result is built apart. The alpha
  // operation therefore can't see this stage's new colour, and a blend by current alpha uses the
  // alpha from the stage before.
  void Run(const Stage& s) {
    Rgba c1 = Argument(s.colorArg1), c2 = Argument(s.colorArg2), a1 = Argument(s.alphaArg1),
         a2 = Argument(s.alphaArg2);
    Rgba out{};
    // Each stage saturates before the next reads it. Texel minus diffuse in green is 0x40 - 0xFF,
    // which is held at 0 and not carried on as a negative number. One register is replaced below,
    // and the other keeps its value for later stages.
    for (int i = 0; i < 3; ++i) out[i] = std::clamp(Op(s.colorOp, c1[i], c2[i], i), 0.0f, 1.0f);
    out[3] = std::clamp(Op(s.alphaOp, a1[3], a2[3], 3), 0.0f, 1.0f);
    (s.result == D3DTA_TEMP ? temp : current) = out;
  }
};

TEST_F(D3D9DrawTest, FixedStagesFollowTheirFormulas) {
  // Within each constant the four channels differ, so reading the wrong channel gives a wrong
  // colour and not a match by chance.
  constexpr D3DCOLOR kTexel = 0xC0804020, kDiffuse = 0x8060FF10, kFactor = 0x55203040;
  using S = StageModel::Stage;
  const DWORD T = D3DTA_TEXTURE, D = D3DTA_DIFFUSE, F = D3DTA_TFACTOR, C = D3DTA_CURRENT, M = D3DTA_TEMP;
  const DWORD Cpl = D3DTA_COMPLEMENT, Rep = D3DTA_ALPHAREPLICATE, Cur = D3DTA_CURRENT;
  // The last case shows the temporary register at work. Stage 0 puts the diffuse colour in temp,
  // stage 1 puts the texel in current, and stage 2 adds them and takes alpha from temp. Red is
  // 0x80 + 0x60 = 0xE0, green saturates at 0xFF, blue is 0x20 + 0x10 = 0x30, so the pixel is
  // 0x80E0FF30.
  const std::vector<std::vector<S>> cases = {
      {{D3DTOP_SELECTARG1, T, D, D3DTOP_SELECTARG1, T, D, Cur}},
      {{D3DTOP_MODULATE, T, D, D3DTOP_MODULATE, T, D, Cur}},
      {{D3DTOP_MODULATE4X, T, D, D3DTOP_SELECTARG2, T, D, Cur}},
      {{D3DTOP_MODULATE2X, T, D, D3DTOP_MODULATE2X, T, D, Cur}},
      {{D3DTOP_SELECTARG1, T | Cpl, D, D3DTOP_SELECTARG1, T | Cpl, D, Cur}},
      {{D3DTOP_MODULATE, T, D | Rep, D3DTOP_SELECTARG1, F, D, Cur}},
      {{D3DTOP_SUBTRACT, T, D, D3DTOP_ADD, T, F, Cur}},
      {{D3DTOP_BLENDDIFFUSEALPHA, T, F, D3DTOP_SELECTARG2, T, D, Cur}},
      {{D3DTOP_SELECTARG1, T, D, D3DTOP_SELECTARG1, T, D, Cur},
       {D3DTOP_BLENDCURRENTALPHA, C, F, D3DTOP_SELECTARG1, C, D, Cur}},
      {{D3DTOP_SELECTARG1, T, D, D3DTOP_SELECTARG1, T, D, Cur},
       {D3DTOP_BLENDFACTORALPHA, C, D, D3DTOP_MODULATE, C, F, Cur}},
      {{D3DTOP_SELECTARG1, D, D, D3DTOP_SELECTARG1, D, D, M},
       {D3DTOP_SELECTARG1, T, D, D3DTOP_SELECTARG1, T, D, Cur},
       {D3DTOP_ADD, C, M, D3DTOP_SELECTARG1, M, D, Cur}},
  };
  // The longest case has three stages, so three stages get a texture. With a single texel, the
  // coordinates a stage samples at make no difference.
  device->SetTexture(0, RowTexture({kTexel}));
  device->SetTexture(1, RowTexture({kTexel}));
  device->SetTexture(2, RowTexture({kTexel}));
  device->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The fourth value is current, which starts as the diffuse colour because that is what
    // Direct3D's first stage reads from it.
    StageModel model{RgbaOf(kDiffuse), RgbaOf(kTexel), RgbaOf(kFactor), RgbaOf(kDiffuse)};
    for (DWORD s = 0; s < 8; ++s) {
      // Stages past the end of the case are disabled explicitly, so no stage of an earlier, longer
      // case takes part in this draw.
      if (s < cases[i].size()) {
        const S& stage = cases[i][s];
        SetStage(s, stage.colorOp, stage.colorArg1, stage.colorArg2, stage.alphaOp, stage.alphaArg1, stage.alphaArg2,
                 stage.result);
        model.Run(stage);
      } else {
        SetStage(s, D3DTOP_DISABLE, D, D, D3DTOP_DISABLE, D, D);
      }
    }
    Draw(Quad(0, 0, 4, 4, kDiffuse, kDiffuse, kDiffuse));
    EXPECT_PRED2(Near, ColorOf(model.current), Pixel(1, 1)) << "case " << i;
  }
  // Nothing in use: the diffuse colour.
  SetStage(0, D3DTOP_DISABLE, T, D, D3DTOP_DISABLE, T, D);
  Draw(Quad(0, 0, 4, 4, kDiffuse, kDiffuse, kDiffuse));
  EXPECT_EQ(kDiffuse, Pixel(1, 1));
}

TEST_F(D3D9DrawTest, BlendingTakesItsFactorsOperationsAndSeparateAlpha) {
  constexpr D3DCOLOR kSource = 0x40FF8000;
  struct Case {
    DWORD source, destination, operation;
    bool separate;
    DWORD sourceAlpha, destinationAlpha, operationAlpha;
  };
  // Where `separate` is false the alpha channel goes through the colour factors as well, and the
  // three zeros are unused. In the first case red is 0xFF * 0.251 + 0x40 * 0.749, about 112, so
  // 0x70. In the fourth the alpha factors ZERO and ONE leave the target's alpha at 0x80.
  const Case cases[] = {
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, false, 0, 0, 0},
      {D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, false, 0, 0, 0},
      {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_SUBTRACT, false, 0, 0, 0},
      {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, true, D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLENDOP_ADD},
      {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MAX, true, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MIN},
  };
  // Returns the weight for channel i. DESTCOLOR depends on the channel, while the two source alpha
  // factors are the same for all. A factor not listed counts as one, so new cases must add theirs.
  auto factor = [](DWORD f, const Rgba& s, const Rgba& d, int i) -> float {
    switch (f) {
      case D3DBLEND_ZERO: return 0;
      case D3DBLEND_ONE: return 1;
      case D3DBLEND_SRCALPHA: return s[3];
      case D3DBLEND_INVSRCALPHA: return 1 - s[3];
      case D3DBLEND_DESTCOLOR: return d[std::size_t(i)];
    }
    return 1;
  };
  // ADD is the fall-through. Direct3D leaves the blend factors out of MIN and MAX, while the
  // caller here has already multiplied them in, so those cases must keep ONE for both factors to
  // agree with the device.
  auto combine = [](DWORD op, float s, float d) {
    switch (op) {
      case D3DBLENDOP_SUBTRACT: return s - d;
      case D3DBLENDOP_REVSUBTRACT: return d - s;
      case D3DBLENDOP_MIN: return std::min(s, d);
      case D3DBLENDOP_MAX: return std::max(s, d);
    }
    return s + d;
  };
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  for (const Case& c : cases) {
    // Blending reads the target, and the model assumes kBackground there, so the result of the
    // previous case has to go first.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    device->SetRenderState(D3DRS_SRCBLEND, c.source);
    device->SetRenderState(D3DRS_DESTBLEND, c.destination);
    device->SetRenderState(D3DRS_BLENDOP, c.operation);
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, c.separate);
    device->SetRenderState(D3DRS_SRCBLENDALPHA, c.sourceAlpha);
    device->SetRenderState(D3DRS_DESTBLENDALPHA, c.destinationAlpha);
    device->SetRenderState(D3DRS_BLENDOPALPHA, c.operationAlpha);
    Draw(Quad(0, 0, 4, 4, kSource, kSource, kSource));
    Rgba s = RgbaOf(kSource), d = RgbaOf(kBackground), out{};
    // Channel 3 changes to the alpha factors and operation when they are separate. The sum stays
    // unclamped until ColorOf: the SUBTRACT case has alpha 0x40 - 0x80, which ends as 0.
    for (int i = 0; i < 4; ++i) {
      bool alpha = i == 3 && c.separate;
      DWORD sf = alpha ? c.sourceAlpha : c.source, df = alpha ? c.destinationAlpha : c.destination;
      DWORD op = alpha ? c.operationAlpha : c.operation;
      out[std::size_t(i)] =
          combine(op, s[std::size_t(i)] * factor(sf, s, d, i), d[std::size_t(i)] * factor(df, s, d, i));
    }
    EXPECT_PRED2(Near, ColorOf(out), Pixel(2, 2)) << c.source << " " << c.destination << " " << c.operation;
  }
}

TEST_F(D3D9DrawTest, AlphaTestKeepsTexelsAboveTheReference) {
  device->SetTexture(0, RowTexture({0x00FFFFFF, 0x10FFFFFF, 0x11FFFFFF, 0xFFFFFFFF}));
  SetStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  device->SetRenderState(D3DRS_ALPHAREF, 16);
  // The corners at -0.5 put texel i on pixel i. Reference 16 is 0x10, so the second texel equals
  // it and is refused under GREATER, while 0x11 is the first to pass.
  Draw(Quad(-0.5f, -0.5f, 3.5f, 0.5f, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF));
  EXPECT_EQ(kBackground, Pixel(0, 0));
  EXPECT_EQ(kBackground, Pixel(1, 0));
  EXPECT_EQ(0x11FFFFFFu, Pixel(2, 0));
  EXPECT_EQ(0xFFFFFFFFu, Pixel(3, 0));
}

// Every comparison function, and values past them, over alphas below, at
// and above the reference, against the comparison written out here.
TEST_F(D3D9DrawTest, AlphaTestComparesByEveryFunction) {
  const std::vector<DWORD> texels = {0x0FFFFFFF, 0x10FFFFFF, 0x11FFFFFF};
  device->SetTexture(0, RowTexture(texels));
  SetStage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  device->SetRenderState(D3DRS_ALPHAREF, 0x10);
  auto passes = [](DWORD function, int alpha, int reference) {
    switch (function) {
      case D3DCMP_NEVER: return false;
      case D3DCMP_LESS: return alpha < reference;
      case D3DCMP_EQUAL: return alpha == reference;
      case D3DCMP_LESSEQUAL: return alpha <= reference;
      case D3DCMP_GREATER: return alpha > reference;
      case D3DCMP_NOTEQUAL: return alpha != reference;
      case D3DCMP_GREATEREQUAL: return alpha >= reference;
      default: return true;
    }
  };
  for (DWORD enabled : {1u, 0u}) {
    device->SetRenderState(D3DRS_ALPHATESTENABLE, enabled);
    // The defined functions run from 1 to 8. The values 0 and 9 lie just outside and, like ALWAYS,
    // are expected to let everything through, as the default branch above says.
    for (DWORD function = 0; function <= 9; ++function) {
      device->SetRenderState(D3DRS_ALPHAFUNC, function);
      device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
      Draw(Quad(-0.5f, -0.5f, 2.5f, 0.5f, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF));
      for (int i = 0; i < 3; ++i) {
        const DWORD texel = texels[std::size_t(i)];
        // With the test disabled the function must have no effect, so all texels are kept even
        // under NEVER. A refused pixel keeps the whole background, alpha included.
        const bool kept = !enabled || passes(function, int(texel >> 24), 0x10);
        EXPECT_EQ(kept ? texel : kBackground, Pixel(i, 0)) << "enabled " << enabled << " function " << function;
      }
    }
  }
}

TEST_F(D3D9DrawTest, ViewportScissorCullingAndDepthLimitTheDraw) {
  // The viewport spans columns 8 to 23 and rows 4 to 19, the scissor columns 10 to 29 and rows 6
  // to 39. What passes both is 10 to 23 by 6 to 19, the rectangle checked below. Pre-transformed
  // vertices are clipped by the viewport but not moved by it.
  D3DVIEWPORT9 viewport{8, 4, 16, 16, 0.0f, 1.0f};
  device->SetViewport(&viewport);
  RECT scissor{10, 6, 30, 40};
  device->SetScissorRect(&scissor);
  device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
  Draw(Quad(0, 0, 64, 48, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF));
  EXPECT_TRUE(Inside(Covered(), 10, 6, 24, 20));

  // Counter-clockwise faces go under the default culling, and with none.
  device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
  viewport = {0, 0, kWidth, kHeight, 0.0f, 1.0f};
  device->SetViewport(&viewport);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
  // Reversing all six vertices exchanges the two triangles and turns the winding of both, so the
  // same area is now counter-clockwise.
  std::vector<Vertex2D> reversed = Quad(0, 0, 8, 8, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  std::reverse(reversed.begin(), reversed.end());
  Draw(reversed);
  EXPECT_EQ(kBackground, Pixel(4, 4));
  // The clockwise quad now has to vanish in its turn. No clear is needed between these draws,
  // since each should have left the background untouched.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  Draw(Quad(0, 0, 8, 8, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF));
  EXPECT_EQ(kBackground, Pixel(4, 4));
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  Draw(reversed);
  EXPECT_EQ(0xFFFFFFFFu, Pixel(4, 4));

  // The nearer quad stays under the depth test.
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(D3D_OK, device->CreateDepthStencilSurface(kWidth, kHeight, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                                      &depth, nullptr));
  Keep(depth);
  device->SetDepthStencilSurface(depth);
  device->SetRenderState(D3DRS_ZENABLE, 1);
  // Clears depth alone to the far value of 1, so both quads could pass the test if drawn first.
  device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  std::vector<Vertex2D> near = Quad(20, 20, 30, 30, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000);
  std::vector<Vertex2D> far = Quad(20, 20, 30, 30, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00);
  for (Vertex2D& v : near) v.z = 0.25f;
  for (Vertex2D& v : far) v.z = 0.75f;
  // The nearer quad goes first, so without a working depth test the later one would simply cover
  // it. Depth 0.75 then fails against the stored 0.25.
  Draw(near);
  Draw(far);
  EXPECT_EQ(0xFFFF0000u, Pixel(25, 25));
  // The same quad drawn again with the test off must appear, which shows that depth was what had
  // stopped it.
  device->SetRenderState(D3DRS_ZENABLE, 0);
  Draw(far);
  EXPECT_EQ(0xFF00FF00u, Pixel(25, 25));
}

TEST_F(D3D9DrawTest, CallerShadersReadTheirRegistersUnderTheDeviceRules) {
  // The matrix is built from registers 2 to 5 as columns, and a row vector times a matrix takes
  // the dot product with each column. Each register therefore yields one component of the clip
  // position. The shader replaces the vertex's z and w with 0 and 1.
  const char* vertexGlsl =
      "#version 450 core\n"
      "uniform vec4 D3D9VertexFloat[256];\n"
      "layout(location = 0) in vec4 inPosition;\n"
      "layout(location = 3) in vec4 inColor0;\n"
      "layout(location = 0) out vec4 vColor0;\n"
      "void main() {\n"
      "  gl_Position = vec4(inPosition.xy, 0.0, 1.0) *\n"
      "                mat4(D3D9VertexFloat[2], D3D9VertexFloat[3], D3D9VertexFloat[4], D3D9VertexFloat[5]);\n"
      "  vColor0 = inColor0;\n"
      "}\n";
  const char* pixelGlsl =
      "#version 450 core\n"
      "uniform vec4 D3D9PixelFloat[224];\n"
      "layout(location = 0) in vec4 vColor0;\n"
      "layout(location = 0) out vec4 result;\n"
      "void main() { result = vColor0 * D3D9PixelFloat[5]; }\n";
  // Wraps the GLSL text together with a shader version in the DWORD form that the shader creation
  // calls take here.
  std::vector<DWORD> vertexBlob = D3D9_MakeShaderBlob(D3DVS_VERSION(3, 0), vertexGlsl);
  std::vector<DWORD> pixelBlob = D3D9_MakeShaderBlob(D3DPS_VERSION(3, 0), pixelGlsl);
  IDirect3DVertexShader9* vertexShader = nullptr;
  IDirect3DPixelShader9* pixelShader = nullptr;
  ASSERT_EQ(D3D_OK, device->CreateVertexShader(vertexBlob.data(), &vertexShader));
  ASSERT_EQ(D3D_OK, device->CreatePixelShader(pixelBlob.data(), &pixelShader));
  device->SetVertexShader(Keep(vertexShader));
  device->SetPixelShader(Keep(pixelShader));
  // Window pixels to clip space, as columns.
  const float toClip[16] = {2.0f / kWidth, 0, 0, -1, 0, -2.0f / kHeight, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1};
  device->SetVertexShaderConstantF(2, toClip, 4);
  // Only green is scaled, so the red and blue of the next draw stay exact while the later green
  // one shows that register 5 was read.
  const float half[4] = {1.0f, 0.5f, 1.0f, 1.0f};
  device->SetPixelShaderConstantF(5, half, 1);

  // The GLSL declares vColor0 with no flat qualifier, so the flat colours checked below must come
  // from the device's shade mode.
  Draw(Quad(2, 3, 6, 8, 0xFFFF0000, 0xFF0000FF, 0xFF00FF00));
  EXPECT_TRUE(Inside(Covered(), 2, 3, 6, 8));  // the same pixels as without shaders
  EXPECT_EQ(0xFFFF0000u, Pixel(2, 3));         // flat: the first vertex
  EXPECT_EQ(0xFF0000FFu, Pixel(5, 7));
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  Draw(Quad(2, 3, 6, 8, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00));
  EXPECT_PRED2(Near, 0xFF008000u, Pixel(3, 4));  // green halved by the register

  ExpectAlphaTestAtItsReference(0x80FF80FFu);
}

// Without a vertex shader the pixel stage reads the values of each draw
// from the draw-value block: registers read at a written index, the alpha
// test; a register read at a computed index stays a uniform.
TEST_F(D3D9DrawTest, ACallersPixelStageBehindTheOwnVertexStageReadsEachDrawsValues) {
  // Both shaders compute the same colour from registers 5 and 9. The first reaches register 5 by a
  // literal index behind a macro, the second by an index computed at run time. One set of
  // expectations therefore serves for both.
  const char* const kPixelGlsl[] = {
      "#version 450 core\n"
      "uniform vec4 D3D9PixelFloat[224];\n"
      "#define Scale D3D9PixelFloat[5]\n"
      "layout(location = 0) in vec4 vColor0;\n"
      "layout(location = 0) out vec4 result;\n"
      "void main() { result = vColor0 * Scale + D3D9PixelFloat[9]; }\n",
      "#version 450 core\n"
      "uniform vec4 D3D9PixelFloat[224];\n"
      "layout(location = 0) in vec4 vColor0;\n"
      "layout(location = 0) out vec4 result;\n"
      "void main() { int five = int(vColor0.r * 0.0) + 5; result = vColor0 * D3D9PixelFloat[five] + "
      "D3D9PixelFloat[9]; }\n"};
  for (const char* glsl : kPixelGlsl) {
    SCOPED_TRACE(glsl);
    ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0));
    // The helper at the end of the loop leaves the alpha test on, so the second shader would
    // otherwise start with it enabled.
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    std::vector<DWORD> blob = D3D9_MakeShaderBlob(D3DPS_VERSION(3, 0), glsl);
    IDirect3DPixelShader9* shader = nullptr;
    ASSERT_EQ(D3D_OK, device->CreatePixelShader(blob.data(), &shader));
    device->SetPixelShader(Keep(shader));
    const float half[4] = {1.0f, 0.5f, 1.0f, 1.0f}, whole[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float blue[4] = {0.0f, 0.0f, 0.5f, 0.0f};
    device->SetPixelShaderConstantF(5, half, 1);
    device->SetPixelShaderConstantF(9, blue, 1);
    Draw(Quad(2, 3, 6, 8, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00));
    // Register 5 changes between two draws, and neither pixel is read until both are made. If the
    // draws shared the last value, the first quad would show full green and not 0x80.
    device->SetPixelShaderConstantF(5, whole, 1);
    Draw(Quad(10, 3, 14, 8, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00));
    EXPECT_TRUE(Near(0xFF008080u, Pixel(3, 4))) << std::hex << Pixel(3, 4);
    EXPECT_TRUE(Near(0xFF00FF80u, Pixel(11, 4))) << std::hex << Pixel(11, 4);

    // Register 5 still holds ones, so the white quad keeps its colour, and the added blue
    // saturates. Neither quad above reaches row 11, so the pixel the helper reads is still
    // background.
    ExpectAlphaTestAtItsReference(0x80FFFFFFu);
  }
  device->SetPixelShader(nullptr);
}

// Registers that hold zero are read as constants in forms of their own, a
// few per shader: every pattern of zero and non-zero registers, in and past
// those forms and back, draws what the registers hold.
TEST_F(D3D9DrawTest, ACallersPixelStageDrawsItsRegistersWhicheverHoldZero) {
  // The colour input is multiplied away, so the registers alone decide the pixel. They are read in
  // three spellings: whole, with a full swizzle, and as one component spread over all four
  // channels.
  const char* const kPixelGlsl =
      "#version 450 core\n"
      "uniform vec4 D3D9PixelFloat[224];\n"
      "layout(location = 0) in vec4 vColor0;\n"
      "layout(location = 0) out vec4 result;\n"
      "void main() { result = vColor0 * 0.0 + D3D9PixelFloat[1] + D3D9PixelFloat[2].rgba + "
      "vec4(D3D9PixelFloat[3].b); }\n";
  device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  std::vector<DWORD> blob = D3D9_MakeShaderBlob(D3DPS_VERSION(3, 0), kPixelGlsl);
  IDirect3DPixelShader9* shader = nullptr;
  ASSERT_EQ(D3D_OK, device->CreatePixelShader(blob.data(), &shader));
  device->SetPixelShader(Keep(shader));
  const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  const float red[4] = {0.5f, 0.0f, 0.0f, 1.0f}, green[4] = {0.0f, 0.5f, 0.0f, 0.0f};
  const float blue[4] = {0.0f, 0.0f, 0.25f, 0.0f};
  const float* const values[3] = {red, green, blue};
  // Each pattern twice over, so that the later passes find their forms made.
  for (int pass = 0; pass < 2; ++pass)
    for (unsigned pattern = 0; pattern < 8; ++pattern) {
      SCOPED_TRACE(testing::Message() << "pass " << pass << ", registers set " << pattern);
      // Bit r of the pattern fills register 1 + r. Zeros are written explicitly, because a skipped
      // register would keep its value from the previous pattern.
      for (unsigned r = 0; r < 3; ++r) device->SetPixelShaderConstantF(1 + r, (pattern >> r) & 1 ? values[r] : zero, 1);
      ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0));
      Draw(Quad(2, 3, 6, 8, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00));
      float sum[4] = {};
      for (unsigned r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) sum[c] += (pattern >> r) & 1 ? values[r][c] : 0.0f;
      // The third register adds its blue component to every channel, alpha included, so it can't
      // share the loop above. Pattern 5 sums to 0.75, 0.25, 0.25 and 1.25, which gives 0xFFBF4040
      // once alpha is capped. Pattern 0 expects 0, which differs from the background, so a draw
      // that went missing would show.
      for (float& c : sum) c += pattern & 4 ? blue[2] : 0.0f;
      auto byte = [](float v) { return D3DCOLOR(std::min(v, 1.0f) * 255.0f + 0.5f); };
      const D3DCOLOR expected = byte(sum[3]) << 24 | byte(sum[0]) << 16 | byte(sum[1]) << 8 | byte(sum[2]);
      EXPECT_TRUE(Near(expected, Pixel(3, 4))) << std::hex << Pixel(3, 4) << " not " << expected;
    }
  device->SetPixelShader(nullptr);
}

TEST_F(D3D9DrawTest, IndexedDrawsStayWithinTheirBuffers) {
  const std::vector<Vertex2D> corners = {{2, 2, 0, 1, 0xFFFF0000, 0, 0},
                                         {6, 2, 0, 1, 0xFF00FF00, 0, 0},
                                         {2, 6, 0, 1, 0xFF00FF00, 0, 0},
                                         {6, 6, 0, 1, 0xFF0000FF, 0, 0}};
  // Follows the vertex order of Quad: vertex 0 opens the first triangle and vertex 3 the second,
  // which gives the red and blue checked below.
  const WORD indices[6] = {0, 1, 2, 3, 2, 1};
  ASSERT_EQ(D3D_OK, device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16,
                                                   corners.data(), sizeof(Vertex2D)));
  std::vector<DWORD> fromUser = ReadTarget(target);
  EXPECT_EQ(0xFFFF0000u, Pixel(2, 2));
  EXPECT_EQ(0xFF0000FFu, Pixel(5, 5));
  // The call declares four vertices, so index 4 is one past the last and the draw must be refused.
  const WORD outside[6] = {0, 1, 4, 3, 2, 1};
  EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, outside, D3DFMT_INDEX16,
                                                               corners.data(), sizeof(Vertex2D)));

  // The same quad from device buffers, one vertex into the buffer.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
  IDirect3DVertexBuffer9* vertexBuffer = nullptr;
  IDirect3DIndexBuffer9* indexBuffer = nullptr;
  ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(5 * sizeof(Vertex2D), D3DUSAGE_WRITEONLY, kTexturedFVF,
                                               D3DPOOL_DEFAULT, &vertexBuffer, nullptr));
  ASSERT_EQ(D3D_OK, device->CreateIndexBuffer(sizeof(indices), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                              &indexBuffer, nullptr));
  Keep(vertexBuffer);
  Keep(indexBuffer);
  void* data = nullptr;
  // The buffer has room for five vertices. The corners go into slots 1 to 4, and slot 0 stays
  // unwritten, so a draw that ignored the base vertex would not match.
  ASSERT_EQ(D3D_OK, vertexBuffer->Lock(sizeof(Vertex2D), 0, &data, 0));
  std::memcpy(data, corners.data(), 4 * sizeof(Vertex2D));
  vertexBuffer->Unlock();
  ASSERT_EQ(D3D_OK, indexBuffer->Lock(0, 0, &data, 0));
  std::memcpy(data, indices, sizeof(indices));
  indexBuffer->Unlock();
  device->SetStreamSource(0, vertexBuffer, 0, sizeof(Vertex2D));
  device->SetIndices(indexBuffer);
  // The second argument is the base vertex, added to each index: indices 0 to 3 reach slots 1 to
  // 4. The whole target is then compared with the draw from user memory.
  ASSERT_EQ(D3D_OK, device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 4, 0, 2));
  EXPECT_EQ(fromUser, ReadTarget(target));
  // With base 2, index 3 would reach slot 5 of a buffer that ends at 4, and with base -1 index 0
  // would reach slot -1. In the last call two triangles from index 1 on need seven indices where
  // there are six.
  EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 2, 0, 4, 0, 2));   // past the end
  EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 4, 0, 2));  // before it
  EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 4, 1, 2));   // too many
}

// ---- the fixed pipeline's transforms and lighting

struct Vertex3D {  // FVF 0x2D2
  // The FVF bits are position (0x002), normal (0x010), diffuse (0x040), specular (0x080) and two
  // sets of texture coordinates (0x200). The fields follow that order and fill the 48-byte stride.
  float x, y, z, nx, ny, nz;
  DWORD diffuse, specular;
  float u0, v0, u1, v1;
};
constexpr DWORD kVertex3DFVF = 0x2D2;

// Render states of the lighting model the library never sends.
constexpr DWORD kColorVertex = 141, kLocalViewer = 142, kNormalizeNormals = 143, kAmbientSource = 147,
                kEmissiveSource = 148;

// Double precision keeps the reference's own rounding well below the one colour step that Near
// allows.
struct Vec3 {
  double x, y, z;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The vector must not have zero length, or the division leaves components that are not numbers.
Vec3 Unit(Vec3 a) { return a * (1.0 / std::sqrt(Dot(a, a))); }
Vec3 Of(const D3DVECTOR& v) { return {v.x, v.y, v.z}; }
Vec3 Rgb(const D3DCOLORVALUE& c) { return {c.r, c.g, c.b}; }
// Alpha is dropped here, so a caller that needs it has to take the top byte itself.
Vec3 Rgb(D3DCOLOR c) { return {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0}; }
Vec3 Times(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// One lit vertex: world x view is a uniform scale, so the view-space
// normal is the normal over that scale, normalised only when asked.
struct LightingCase {
  // The name must stay the first member, because the cases are created from a name alone and take
  // the defaults below for the rest.
  const char* name;
  bool lighting = true;
  std::vector<D3DLIGHT9> lights;
  // The values are diffuse, ambient, specular, emissive and then the power, as D3DMATERIAL9 orders
  // them.
  D3DMATERIAL9 material{{0.6f, 0.5f, 0.4f, 0.75f}, {0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, 8};
  DWORD diffuseSource = D3DMCS_COLOR1, ambientSource = D3DMCS_MATERIAL, specularSource = D3DMCS_COLOR2,
        emissiveSource = D3DMCS_MATERIAL;
  bool colorVertex = true, specular = false, localViewer = true, normalize = false;
  DWORD ambient = 0x00202020;
  // Applies to the world matrix alone. The test divides positions by it beforehand, so the vertex
  // keeps its place in view space and just the normal feels the scale.
  float scale = 1.0f;            // the world matrix
  Vec3 normal{0, 0, -1};         // towards the camera
  DWORD diffuse = 0xC080C0FF, specularColour = 0xFF404040;
};

// Direct3D 9's lighting model, in view space with the camera at the origin.
D3DCOLOR ReferenceColour(const LightingCase& c, Vec3 position) {
  // Without lighting the vertex colour passes straight through, and neither the material nor the
  // global ambient takes part.
  if (!c.lighting) return c.diffuse;
  // Picks a vertex colour or the material for one term. With vertex colours switched off the
  // material is used whatever source is named. Of the four alphas, that of the diffuse term alone
  // reaches the result.
  auto source = [&](DWORD kind, const D3DCOLORVALUE& material) -> std::array<double, 4> {
    if (c.colorVertex && kind == D3DMCS_COLOR1)
      return {Rgb(c.diffuse).x, Rgb(c.diffuse).y, Rgb(c.diffuse).z, (c.diffuse >> 24) / 255.0};
    if (c.colorVertex && kind == D3DMCS_COLOR2)
      return {Rgb(c.specularColour).x, Rgb(c.specularColour).y, Rgb(c.specularColour).z, 0};
    return {material.r, material.g, material.b, material.a};
  };
  auto rgb = [](const std::array<double, 4>& v) { return Vec3{v[0], v[1], v[2]}; };
  const auto cd = source(c.diffuseSource, c.material.Diffuse), ca = source(c.ambientSource, c.material.Ambient);
  const auto cs = source(c.specularSource, c.material.Specular), ce = source(c.emissiveSource, c.material.Emissive);
  // Normals transform by the inverse transpose, which for a uniform scale s is division by s. At
  // scale 2 a unit normal has length 0.5 and halves the diffuse term, unless it is normalised
  // again.
  Vec3 n = c.normal * (1.0 / c.scale);
  if (c.normalize) n = Unit(n);
  Vec3 ambient{0, 0, 0}, diffuse{0, 0, 0}, specular{0, 0, 0};
  for (const D3DLIGHT9& light : c.lights) {
    // A light's direction points away from the light, while the dot products below need the vector
    // towards it, hence the sign.
    Vec3 l = Unit(Of(light.Direction) * -1.0);
    double factor = 1;
    if (light.Type != D3DLIGHT_DIRECTIONAL) {
      const Vec3 d = Of(light.Position) - position;
      const double distance = std::sqrt(Dot(d, d));
      // Past its range a light adds nothing, not even ambient. The corner (20, 16, 30) is about
      // 32.2 from a light at (10, 10, 0), so range 30 drops it. With range 100 and the test's
      // attenuation the factor is 1 / (0.5 + 0.322 + 0.518), about 0.75.
      if (distance > light.Range) continue;
      l = d * (1.0 / distance);
      factor = 1.0 / (light.Attenuation0 + light.Attenuation1 * distance + light.Attenuation2 * distance * distance);
      if (light.Type == D3DLIGHT_SPOT) {
        // The cosine of the angle between the cone's axis and the ray to the vertex, so a larger
        // value lies nearer the axis. The penumbra case has 0.981 between the outer 0.900 and the
        // inner 0.995, and (0.080 / 0.095) squared is a factor of about 0.72. The case outside has
        // 0.707 and is skipped.
        const double rho = Dot(Unit(Of(light.Direction)), l * -1.0);
        const double inner = std::cos(light.Theta / 2), outer = std::cos(light.Phi / 2);
        if (rho <= outer) continue;
        if (rho <= inner) factor *= std::pow((rho - outer) / (inner - outer), light.Falloff);
      }
    }
    // Ambient is added before the facing test, so a light behind the surface still contributes it.
    // Diffuse and specular need the light in front.
    ambient = ambient + Rgb(light.Ambient) * factor;
    const double facing = Dot(n, l);
    if (facing <= 0) continue;
    diffuse = diffuse + Rgb(light.Diffuse) * (factor * facing);
    if (!c.specular) continue;
    // The local viewer looks from the camera at the origin, so the vector changes with the
    // position. The distant viewer uses one fixed direction. The highlight then follows from the
    // vector halfway between viewer and light.
    const Vec3 toViewer = c.localViewer ? Unit(position * -1.0) : Vec3{0, 0, -1};
    const double highlight = Dot(n, Unit(toViewer + l));
    if (highlight > 0) specular = specular + Rgb(light.Specular) * (factor * std::pow(highlight, c.material.Power));
  }
  // For a normal facing away this leaves 0.5 * (0x20 / 255 + 0.1) = 0.113 in each channel, so the
  // expected colour is 0xC01D1D1D. The summed specular light is capped at 1 before the specular
  // colour scales it, while the other sums stay open until ColorOf.
  Vec3 colour = rgb(ce) + Times(rgb(ca), Rgb(c.ambient) + ambient) + Times(rgb(cd), diffuse);
  if (c.specular) colour = colour + Times(rgb(cs), Vec3{std::min(specular.x, 1.0), std::min(specular.y, 1.0),
                                                        std::min(specular.z, 1.0)});
  return ColorOf({float(colour.x), float(colour.y), float(colour.z), float(cd[3])});
}

// Ambient and specular are the same for all lights made here, since Point builds on this function
// and Spot on Point. Fields not set stay zero.
D3DLIGHT9 Directional(Vec3 direction, D3DCOLORVALUE diffuse) {
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = diffuse;
  light.Specular = {1, 1, 1, 1};
  light.Ambient = {0.1f, 0.1f, 0.1f, 1};
  light.Direction = {float(direction.x), float(direction.y), float(direction.z)};
  return light;
}

D3DLIGHT9 Point(Vec3 position, float range, float a0, float a1, float a2) {
  // The direction passed on is a placeholder that the reference ignores for point lights.
  D3DLIGHT9 light = Directional({0, 0, 1}, {0.9f, 0.7f, 0.5f, 1});
  light.Type = D3DLIGHT_POINT;
  light.Position = {float(position.x), float(position.y), float(position.z)};
  light.Range = range;
  light.Attenuation0 = a0, light.Attenuation1 = a1, light.Attenuation2 = a2;
  return light;
}

D3DLIGHT9 Spot(Vec3 position, Vec3 direction, float theta, float phi, float falloff) {
  // A long range and a constant attenuation of 1 leave the cone as the only thing that dims the
  // light. Theta and phi are full angles in radians, and theta must be the smaller or the penumbra
  // formula divides by zero.
  D3DLIGHT9 light = Point(position, 1000, 1, 0, 0);
  light.Type = D3DLIGHT_SPOT;
  light.Direction = {float(direction.x), float(direction.y), float(direction.z)};
  light.Theta = theta, light.Phi = phi, light.Falloff = falloff;
  return light;
}

// Takes up to sixteen values row by row. Direct3D multiplies row vectors from the left, so a
// translation stands in the last four. Missing values stay zero, and more than sixteen would write
// past the matrix.
D3DMATRIX Matrix(std::initializer_list<float> values) {
  D3DMATRIX m{};
  std::copy(values.begin(), values.end(), &m.m[0][0]);
  return m;
}

// View space to pixels: x right and y down in pixels of the 64 x 48
// target, z over 100 for depth.
D3DMATRIX PixelProjection() {
  // The view-space point (20, 16, 30) becomes x = 20 / 32 - 1 = -0.375, y = 1 - 16 / 24 = 0.333
  // and z = 0.3. The viewport maps that back to pixel (20, 16). W stays 1, so there is no
  // perspective.
  return Matrix({1.0f / 32, 0, 0, 0, 0, -1.0f / 24, 0, 0, 0, 0, 0.01f, 0, -1, 1, 0, 1});
}

class D3D9FixedPipelineTest : public D3D9DrawTest {
 protected:
  void SetUp() override {
    // The base must run first: it creates the target and sets the format for pre-transformed
    // vertices, which the next line replaces.
    D3D9DrawTest::SetUp();
    device->SetFVF(kVertex3DFVF);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const D3DMATRIX projection = PixelProjection();
    device->SetTransform(D3DTS_PROJECTION, &projection);
  }
  void DrawTriangle(const Vertex3D (&triangle)[3]) {
    ASSERT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex3D)));
  }
};

TEST_F(D3D9FixedPipelineTest, PositionsGoThroughWorldViewAndProjection) {
  // The two translations add up to (11, 12), so the 4 by 5 quad covers columns 11 to 14 and rows
  // 12 to 16. The view moves it to z = 10, which the projection turns into a depth of 0.1.
  const D3DMATRIX world = Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 12, 13, 0, 1});
  const D3DMATRIX view = Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -1, 10, 1});
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetRenderState(D3DRS_LIGHTING, 0);
  const DWORD white = 0xFFFFFFFF;
  const Vertex3D quad[6] = {{0, 0, 0, 0, 0, -1, white, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, -1, white, 0, 0, 0, 0, 0},
                            {0, 5, 0, 0, 0, -1, white, 0, 0, 0, 0, 0}, {4, 5, 0, 0, 0, -1, white, 0, 0, 0, 0, 0},
                            {0, 5, 0, 0, 0, -1, white, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, -1, white, 0, 0, 0, 0, 0}};
  ASSERT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(Vertex3D)));
  EXPECT_TRUE(Inside(Covered(), 11, 12, 15, 17));
  EXPECT_EQ(white, Pixel(12, 13));
}

// The first vertex's colour (flat shading) against the reference, for
// lights of each kind, the material sources and the switches.
TEST_F(D3D9FixedPipelineTest, VertexColoursAreLitAsTheStatesSay) {
  const Vec3 corner{20, 16, 30};  // the first vertex in view space
  std::vector<LightingCase> cases;
  cases.push_back({"unlit"});
  cases.back().lighting = false;
  cases.push_back({"directional, diffuse from the vertex"});
  cases.back().lights = {Directional({1, -1, 2}, {0.8f, 0.9f, 1.0f, 1})};
  cases.push_back({"directional, diffuse from the material"});
  cases.back().lights = {Directional({0, 0, 1}, {1, 1, 1, 1})};
  cases.back().diffuseSource = D3DMCS_MATERIAL;
  cases.push_back({"vertex colours off"});
  cases.back().lights = {Directional({0, 0, 1}, {1, 1, 1, 1})};
  cases.back().colorVertex = false;
  cases.push_back({"ambient and emissive from the vertex colours"});
  cases.back().lights = {Directional({0, 0, 1}, {0.3f, 0.3f, 0.3f, 1})};
  cases.back().ambientSource = D3DMCS_COLOR1;
  cases.back().emissiveSource = D3DMCS_COLOR2;
  cases.push_back({"facing away: ambient only"});
  cases.back().lights = {Directional({0, 0, 1}, {1, 1, 1, 1})};
  cases.back().normal = {0, 0, 1};
  cases.push_back({"point light, attenuated"});
  cases.back().lights = {Point({10, 10, 0}, 100, 0.5f, 0.01f, 0.0005f)};
  cases.push_back({"point light out of range"});
  cases.back().lights = {Point({10, 10, 0}, 30, 1, 0, 0)};
  cases.push_back({"spot light in its penumbra"});
  cases.back().lights = {Spot({20, 16, 0}, {0.2f, 0, 1}, 0.2f, 0.9f, 2)};
  cases.push_back({"spot light outside its cone"});
  cases.back().lights = {Spot({20, 16, 0}, {1, 0, 1}, 0.2f, 0.9f, 2)};
  cases.push_back({"two lights clamp"});
  cases.back().lights = {Directional({0, 0, 1}, {1, 1, 1, 1}), Directional({0, -1, 1}, {1, 1, 1, 1})};
  cases.push_back({"specular, local viewer"});
  cases.back().lights = {Directional({-0.3f, 0.2f, 1}, {0.5f, 0.5f, 0.5f, 1})};
  cases.back().specular = true;
  cases.push_back({"specular, distant viewer"});
  // Borrows the lights of the case pushed just before, so the two differ in the viewer alone. A
  // case inserted between them would change which lights are copied.
  cases.back().lights = cases[cases.size() - 2].lights;
  cases.back().specular = true;
  cases.back().localViewer = false;
  cases.push_back({"scaled world, normals left"});
  cases.back().lights = {Directional({0, 0, 1}, {1, 1, 1, 1})};
  cases.back().scale = 2;
  cases.push_back({"scaled world, normals normalised"});
  cases.back().lights = {Directional({0, 0, 1}, {1, 1, 1, 1})};
  cases.back().scale = 2;
  cases.back().normalize = true;

  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  for (const LightingCase& c : cases) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    const float s = c.scale;
    const D3DMATRIX world = Matrix({s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1});
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetRenderState(D3DRS_LIGHTING, c.lighting);
    device->SetRenderState(D3DRS_AMBIENT, c.ambient);
    device->SetRenderState(D3DRS_SPECULARENABLE, c.specular);
    device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, c.diffuseSource);
    device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, c.specularSource);
    device->SetRenderState(kAmbientSource, c.ambientSource);
    device->SetRenderState(kEmissiveSource, c.emissiveSource);
    device->SetRenderState(kColorVertex, c.colorVertex);
    device->SetRenderState(kLocalViewer, c.localViewer);
    device->SetRenderState(kNormalizeNormals, c.normalize);
    device->SetMaterial(&c.material);
    // All four slots are written for each case, so a light enabled by an earlier case can't shine
    // into this one. A case with more than four lights would need a higher bound.
    for (DWORD i = 0; i < 4; ++i) {
      if (i < c.lights.size()) device->SetLight(i, &c.lights[i]);
      device->LightEnable(i, i < c.lights.size());
    }
    // Positions are divided by the scale so that the world matrix restores them: at scale 2 the
    // corner is sent as (10, 8, 15) and lands on (20, 16, 30) again. The normal is sent undivided,
    // because its change of length is what the scaled cases look at.
    auto vertex = [&](Vec3 p) {
      return Vertex3D{float(p.x / s), float(p.y / s), float(p.z / s), float(c.normal.x), float(c.normal.y),
                      float(c.normal.z), c.diffuse, c.specularColour, 0, 0, 0, 0};
    };
    // The corner comes first because flat shading takes its colour, the one ReferenceColour
    // computes. Pixel (30, 20) lies within the triangle, and (10, 20) lies left of its edge at
    // column 20.
    const Vertex3D triangle[3] = {vertex(corner), vertex({60, 16, 30}), vertex({20, 46, 30})};
    DrawTriangle(triangle);
    const D3DCOLOR expected = ReferenceColour(c, corner);
    EXPECT_PRED2(Near, expected, Pixel(30, 20)) << c.name << ": " << std::hex << expected << " " << Pixel(30, 20);
    EXPECT_EQ(kBackground, Pixel(10, 20)) << c.name;
  }
}

}  // namespace
