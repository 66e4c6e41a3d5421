// Direct3D 9 draw preparation and the vertex batch on the stand-in device:
// one call per state, flushes before a change, a full buffer and a quit,
// the alpha rules of the preparation, the refresh and the vertex-list draw.
#include <gtest/gtest.h>

#include <cstring>

#include "Source/Library/Main/Windows/VrGraphicsD3D9_Blend.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_DispatchShape.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "tests/fixtures/D3D9BackEndFixture.h"

using namespace ViRer;

namespace {

class D3D9DrawPrepTest : public D3D9BackEndTest {
 protected:
  void SetUp() override {
    D3D9BackEndTest::SetUp();
    // Copied before the overrides below, so TearDown restores the values from before this fixture.
    saved = g_DrawState;
    g_DrawState.Bright[0] = g_DrawState.Bright[1] = g_DrawState.Bright[2] = 255;
    g_DrawState.AlphaTestMode = -1;
    g_DrawState.SamplingMode = 0;
    g_DrawState.MaxAnisotropy = 1;
    g_DrawState.FillMode = D3DFILL_SOLID;
    g_DrawState.TextureTransformApplied = 1;
    GD3D9.Draw.AlphaTestMode = -1;
    // Same size and format on purpose: only the pointer tells the two textures apart.
    for (IDirect3DTexture9** texture : {&a, &b}) {
      ASSERT_EQ(D3D_OK, GD3D9.Device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture, nullptr));
    }
    // Comes last, so the device receives the baseline set above.
    Graphics_D3D9_State_RefreshAll();
  }
  void TearDown() override {
    // Unbinds the textures before their release, so neither the draw state nor these samplers
    // still refer to them.
    Graphics_D3D9_SetDrawTexture(nullptr);
    GD3D9.Device->SetTexture(0, nullptr);
    GD3D9.Device->SetTexture(D3DVERTEXTEXTURESAMPLER0, nullptr);
    a->Release();
    b->Release();
    g_DrawState = saved;
    // A failed ASSERT leaves a test early, possibly with the quit request still raised, so it is
    // lowered here as well.
    g_WindowSystemState.QuitRequestFlag = 0;
    D3D9BackEndTest::TearDown();
  }
  // An image quad as the image draws make it: scene, texture, preparation
  // when needed, six vertices.  True when it prepared.
  bool DrawQuad(IDirect3DTexture9* texture, unsigned flags) {
    Graphics_D3D9_BeginScene();
    Graphics_D3D9_SetDrawTexture(texture);
    // Checked after the texture is set, so a change flagged by that call counts too. Different
    // flags alone are enough to prepare again.
    bool prepare = g_DrawState.Changed || GD3D9.State.SettingsChanged || GD3D9.LastPrepareFlags != flags;
    if (prepare) Graphics_D3D9_PrepareDraw(flags);
    // The vertices are only reserved, not filled in; callers check counts and states, not the
    // quad's contents.
    EXPECT_NE(nullptr, Graphics_D3D9_ReserveVertices(6, D3DPT_TRIANGLELIST));
    return prepare;
  }
  // A running total, so tests take it beforehand and compare the difference.
  unsigned long Draws() { return Dev().drawCalls; }
  DWORD RS(DWORD state) { return Kept().renderStates[state]; }

  GRAPHICS_DRAW_STATE saved{};
  IDirect3DTexture9* a = nullptr;
  IDirect3DTexture9* b = nullptr;
};

constexpr unsigned kImage = D3D9_PREPARE_TRANS | D3D9_PREPARE_TEXTURED;

// Both quads share one batch: 6 + 6 vertices make 12 / 3 = 4 triangles in a single call.
TEST_F(D3D9DrawPrepTest, TheSameImageTwicePreparesOnceAndDrawsTwelveVerticesInOneCall) {
  EXPECT_TRUE(DrawQuad(a, kImage));
  EXPECT_FALSE(DrawQuad(a, kImage));
  unsigned long before = Draws();
  ASSERT_EQ(0, Graphics_D3D9_FlushVertex(0));
  EXPECT_EQ(before + 1, Draws());
  EXPECT_EQ(4u, Dev().lastDraw.primitiveCount);
  EXPECT_EQ(28u, Dev().lastDraw.stride);
  EXPECT_EQ(12u * 28u, Dev().lastDraw.vertices.size());
  EXPECT_EQ(324u, Kept().fvf);
  EXPECT_EQ(0, GD3D9.Batch.VertexCount);
}

TEST_F(D3D9DrawPrepTest, ATextureChangeSendsTheQueuedDrawFirst) {
  DrawQuad(a, kImage);
  unsigned long before = Draws();
  DrawQuad(b, kImage);
  EXPECT_EQ(before + 1, Draws());
  EXPECT_EQ(2u, Dev().lastDraw.primitiveCount);
  EXPECT_EQ(6, GD3D9.Batch.VertexCount);
  EXPECT_EQ(b, Kept().textures[0]);
}

TEST_F(D3D9DrawPrepTest, AFullBufferIsSentBeforeItWouldReachItsCapacity) {
  DrawQuad(a, kImage);
  ASSERT_EQ(1, GD3D9.Batch.Kind);
  // The quad already holds 6 vertices, so this brings the batch to exactly 2334 without a flush.
  Graphics_D3D9_ReserveVertices(2334 - 6, D3DPT_TRIANGLELIST);
  ASSERT_EQ(2334, GD3D9.Batch.VertexCount);
  unsigned long before = Draws();
  // 2334 + 6 would make 2340, so the 2334 queued vertices go out first as 2334 / 3 = 778
  // triangles, and the new 6 start the second buffer.
  BYTE* at = Graphics_D3D9_ReserveVertices(6, D3DPT_TRIANGLELIST);
  EXPECT_EQ(before + 1, Draws());
  EXPECT_EQ(778u, Dev().lastDraw.primitiveCount);
  EXPECT_EQ(GD3D9.Batch.Buffers[1], at);
  EXPECT_EQ(6, GD3D9.Batch.VertexCount);
  // 2340 vertices are refused even as a single request, so callers must be ready for a null
  // pointer.
  EXPECT_EQ(nullptr, Graphics_D3D9_ReserveVertices(2340, D3DPT_TRIANGLELIST));
}

TEST_F(D3D9DrawPrepTest, AFlushAfterTheQuitRequestOrUnderASuppressedDrawSendsNothing) {
  DrawQuad(a, kImage);
  unsigned long before = Draws();
  g_WindowSystemState.QuitRequestFlag = 1;
  ASSERT_EQ(0, Graphics_D3D9_FlushVertex(0));
  EXPECT_EQ(before, Draws());
  EXPECT_EQ(0, GD3D9.Batch.VertexCount);
  // Lowered again so that the second half tests SuppressDraw alone. The first flush emptied the
  // batch, hence the new reservation.
  g_WindowSystemState.QuitRequestFlag = 0;
  GD3D9.Batch.SuppressDraw = 1;
  Graphics_D3D9_ReserveVertices(6, D3DPT_TRIANGLELIST);
  ASSERT_EQ(0, Graphics_D3D9_FlushVertex(0));
  EXPECT_EQ(before, Draws());
  EXPECT_EQ(0, GD3D9.Batch.VertexCount);
}

TEST_F(D3D9DrawPrepTest, AlphaChannelAndAlphaTestImagesFollowTransAndWholePixels) {
  struct Case {
    unsigned flags;
    int sampling;
    DWORD blend, test, reference;
  };
  const Case cases[] = {
      {kImage | D3D9_PREPARE_ALPHA_CHANNEL, 0, 1, 1, 0},                 // trans: blended by alpha
      {D3D9_PREPARE_TEXTURED | D3D9_PREPARE_ALPHA_CHANNEL, 0, 0, 0, 0},  // no trans: opaque
      {kImage | D3D9_PREPARE_ALPHA_TEST, 1, 1, 1, 0},                    // bilinear off whole pixels: blended
      {kImage | D3D9_PREPARE_ALPHA_TEST | D3D9_PREPARE_WHOLE_PIXELS, 1, 0, 1, 16},  // tested at 16
  };
  for (const Case& c : cases) {
    // Written straight to the draw state. Each row's flags differ from the row before, which makes
    // DrawQuad prepare again and pick up the new sampling value.
    g_DrawState.SamplingMode = c.sampling;
    DrawQuad(a, c.flags);
    EXPECT_EQ(c.blend, RS(D3DRS_ALPHABLENDENABLE)) << c.flags;
    EXPECT_EQ(c.test, RS(D3DRS_ALPHATESTENABLE)) << c.flags;
    // The reference matters only while the alpha test is on, so the opaque row's value is not
    // compared.
    if (c.test) EXPECT_EQ(c.reference, RS(D3DRS_ALPHAREF)) << c.flags;
    Graphics_D3D9_FlushVertex(0);
  }
}

TEST_F(D3D9DrawPrepTest, RefreshAllSendsTheCachedStatesAgain) {
  Graphics_D3D9_State_SetCullMode(2);
  Graphics_D3D9_State_SetFillMode(D3DFILL_WIREFRAME);
  // Changes the device's value behind the cache's back; the refresh must send the cached value
  // although the cache itself has not changed.
  Poke(D3DRS_CULLMODE, 77);
  Poke(D3DRS_FILLMODE, 77);
  const float mark[4] = {9, 9, 9, 9};
  GD3D9.Device->SetPixelShaderConstantF(0, mark, 1);
  Graphics_D3D9_State_RefreshAll();
  EXPECT_EQ(DWORD(D3DCULL_CW), RS(D3DRS_CULLMODE));
  EXPECT_EQ(DWORD(D3DFILL_WIREFRAME), RS(D3DRS_FILLMODE));
  EXPECT_EQ(0.5f, Kept().pixelFloats[0][1]);
  EXPECT_EQ(0, GD3D9.State.ForceAll);
}

TEST_F(D3D9DrawPrepTest, AUserVertexListIsDrawnAtOnceAfterTheBatch) {
  DrawQuad(a, kImage);
  unsigned long before = Draws();
  VERTEX2D vertices[3] = {};
  vertices[1].x = 5.0f;
  ASSERT_EQ(0, Graphics_D3D9_DrawUserVertices(vertices, 3, D3DPT_TRIANGLELIST, nullptr, 0, 0, 0, 0, 0));
  // One call for the queued quad, then one for the list itself, which keeps the drawing order.
  EXPECT_EQ(before + 2, Draws());
  EXPECT_EQ(1u, Dev().lastDraw.primitiveCount);
  ASSERT_EQ(3u * 28u, Dev().lastDraw.vertices.size());
  float x;
  // Byte 28 is the start of the second vertex, the one given x = 5.
  std::memcpy(&x, Dev().lastDraw.vertices.data() + 28, 4);
  EXPECT_EQ(5.0f, x);
  EXPECT_EQ(nullptr, Kept().textures[0]);
  // The list draw records its own flags, which the next image draw compares with to decide whether
  // to prepare.
  EXPECT_EQ(0x5078u, GD3D9.LastPrepareFlags);
}

TEST_F(D3D9DrawPrepTest, TheDrawColourTakesBrightnessAndTheBlendParameter) {
  g_DrawState.Bright[0] = 10;  // blue
  g_DrawState.Bright[1] = 20;
  g_DrawState.Bright[2] = 30;
  g_DrawState.BlendMode = 1;
  g_DrawState.BlendParam = 128;
  Graphics_D3D9_UpdateDrawColor();
  // Alpha 128 is 0x80, then red 30, green 20 and blue 10 give 1E, 14 and 0A.
  EXPECT_EQ(0x801E140Au, GD3D9.Batch.DrawColor);
  g_DrawState.BlendMode = 0;
  Graphics_D3D9_UpdateDrawColor();
  // BlendParam is still 128, but blend mode 0 ignores it and uses full alpha.
  EXPECT_EQ(0xFF1E140Au, GD3D9.Batch.DrawColor);
}

TEST_F(D3D9DrawPrepTest, AUserShaderDrawTakesTheUserTexturesAndTheBlendModesOwnRow) {
  DrawQuad(a, kImage);
  GD3D9.UserShader.Textures[0] = a;
  GD3D9.UserShader.Textures[2] = b;
  g_DrawState.BlendMode = 3;
  GD3D9.Caps.PrimitiveMiscCaps |= D3DPMISCCAPS_BLENDOP;
  unsigned long before = Draws();
  ASSERT_EQ(0, Graphics_D3D9_PrepareUserShaderDraw(0, -1, 1, 0));
  EXPECT_EQ(before + 1, Draws());  // the queued quad went out first
  EXPECT_EQ(nullptr, GD3D9.Draw.Texture);
  EXPECT_EQ(a, Kept().textures[0]);
  // Slot 1 was left empty between two used ones, so its stage must hold no texture.
  EXPECT_EQ(nullptr, Kept().textures[1]);
  EXPECT_EQ(b, Kept().textures[2]);
  EXPECT_EQ(2u, Kept().stageStates[2][D3DTSS_TEXCOORDINDEX]);
  EXPECT_EQ(DWORD(D3DBLENDOP_REVSUBTRACT), RS(D3DRS_BLENDOP));
  EXPECT_EQ(DWORD(D3DCMP_GREATER), RS(D3DRS_ALPHAFUNC));
  EXPECT_EQ(708u, Kept().fvf);
  EXPECT_EQ(9, GD3D9.Constants.UseMask);
  EXPECT_EQ(1, GD3D9.Draw.BlendDirty);
  // Drops the pointers to a and b before TearDown releases them.
  GD3D9.UserShader = {};
  // TearDown unbinds stage 0 but not stage 2, which still holds b.
  GD3D9.Device->SetTexture(2, nullptr);
  Graphics_D3D9_State_ApplyBlendInfo(nullptr, 0, 1, 0);
}

}  // namespace
