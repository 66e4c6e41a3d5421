/*
 * Checks how the current draw settings become Direct3D 11 state. Most tests write fields of
 * g_DrawState, bind a texture and call Graphics_D3D11_PrepareDraw with flag bits, then read the
 * outcome from GD3D11.State, g_D3D11DrawSettings and the pixel constant buffer. Two others draw
 * through the public calls and look at batch counters or screen pixels. These are shared globals,
 * so settings must be written before the prepare call, and a value carries over to later steps of
 * the same test until something overwrites it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/d3d11/D3D11.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/ScreenPixels.h"
#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_UserShader.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrHandle.h"

using namespace ViRer;

namespace {

constexpr unsigned kImage = D3D11_PREP_IMAGE, kTrans = D3D11_PREP_TRANS, kInteger = D3D11_PREP_INTEGER_COORDS,
                   kAlpha = D3D11_PREP_ALPHA_CHANNEL, kTransColor = D3D11_PREP_TRANS_COLOR;

// Gives each test a 4x4 opaque graph and direct access to the texture behind it, so a test can
// bind that texture without going through a draw call.
class DrawPrepTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    graph_ = MakeSolidGraph(4, 4, 200, 100, 50, 255);
    ASSERT_NE(-1, graph_);
    const GRAPH_HANDLE_RECORD* record = GetGraphRecord(graph_, 0);
    ASSERT_TRUE(record && record->DrawEntryCount > 0 && record->DrawEntries[0].Texture);
    // BackEnd is untyped here; the cast relies on the graph having been created by the Direct3D 11
    // back end. The pointer is borrowed from the graph's record, so it is only good while graph_
    // exists.
    texture_ = static_cast<const D3D11_IMAGE_TEXTURE*>(record->DrawEntries[0].Texture->BackEnd);
  }
  void SetTexture() { ASSERT_EQ(0, Graphics_D3D11_SetDrawTexture(texture_->Texture, texture_->View)); }
  // Reads the constant buffer rather than the cached settings, so the tests see what the shader
  // would get. The compare function is an integer in word 8, the reference a float in word 5,
  // scaled to 0..1.
  static int AlphaTestFunc() { return D3D11_ReadConstantWord<int>(CB_PIXEL_BASE, 8); }
  static float AlphaTestRef() { return D3D11_ReadConstantWord<float>(CB_PIXEL_BASE, 5); }
  int graph_ = -1;
  const D3D11_IMAGE_TEXTURE* texture_ = nullptr;
};

// The textured standard shader of a blend kind and variant bits.
ID3D11PixelShader* TexturedShader(int kind, int igtalpha, int ach) {
  // Each shader kind, taken from the first column of the blend table, owns eight consecutive
  // variants. Within a group, igtalpha counts in steps of two and ach is the lowest bit: igtalpha
  // 1 with ach 1 is offset 3.
  return GD3D11.TexPixelShader[D3D11_BLEND_MODE_TABLE[kind][0] * 8 + igtalpha * 2 + ach];
}

TEST_F(DrawPrepTest, BlendKindAndAlphaTestOfImageDraws) {
  struct Case {
    const char* what;
    int blendMode, sampling;
    unsigned flags;
    int kind, testRef;  // alpha test "greater than testRef"; -1 lets every alpha pass
  };
  // Blended kinds that discard transparent pixels test "greater than 0".
  const Case cases[] = {
      {"subtract", 3, 0, kImage | kTrans | kInteger, 16, 0},
      {"alpha image, trans", 0, 0, kImage | kTrans | kInteger | kAlpha, 1, 0},
      {"alpha image, no trans", 0, 0, kImage | kInteger | kAlpha, 0, -1},
      {"transparent colour only", 0, 0, kImage | kTrans | kInteger | kTransColor, 0, 16},
      {"bilinear float draw, transparent colour", 0, 1, kImage | kTrans | kTransColor, 1, 0},
      {"bilinear integer draw, transparent colour", 0, 1, kImage | kTrans | kInteger | kTransColor, 0, 16},
  };
  // Kind 0 does not blend, so a transparent colour is cut out by the alpha test at 16. With
  // bilinear sampling and no integer coordinates the same image moves to kind 1 with threshold 0,
  // so partly transparent edge pixels survive and are blended.
  for (const Case& c : cases) {
    g_DrawState.BlendMode = c.blendMode;
    g_DrawState.SamplingMode = c.sampling;
    SetTexture();
    Graphics_D3D11_PrepareDraw(c.flags);
    EXPECT_EQ(c.kind, GD3D11.State.BlendModeIndex) << c.what;
    EXPECT_EQ(D3D11_CMP_GREATER, AlphaTestFunc()) << c.what;
    // A testRef of -1 becomes -1/255, which is below any alpha, so "greater" passes even at alpha
    // 0.
    EXPECT_FLOAT_EQ(float(c.testRef) / 255.0f, AlphaTestRef()) << c.what;
  }
}

TEST_F(DrawPrepTest, UnblendedDrawsIntoAnAlphaGraphCopyTheSource) {
  // The last argument asks for an alpha channel. Blend mode and flags are the same in both halves
  // of the test, so the change from kind 14 to kind 0 can only come from the draw target.
  const int target = CreateRenderTargetGraph(16, 16, 1);
  ASSERT_NE(-1, target);
  g_DrawState.BlendMode = 0;
  ASSERT_EQ(0, SetDrawTarget(target));
  SetTexture();
  Graphics_D3D11_PrepareDraw(kImage | kInteger);
  EXPECT_EQ(14, GD3D11.State.BlendModeIndex);
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
  SetTexture();
  Graphics_D3D11_PrepareDraw(kImage | kInteger);
  EXPECT_EQ(0, GD3D11.State.BlendModeIndex);
}

TEST_F(DrawPrepTest, UserAlphaTestGreaterKeepsTheShaderWithoutTheTestBit) {
  // Mode 5 is "greater", the comparison the shader without the test bit handles, so ach is 0.
  // Modes 7 (greater or equal) and 2 (less) need the variant with ach 1. The mode number itself is
  // written to the constants unchanged.
  for (int mode : {5, 7, 2}) {
    g_DrawState.AlphaTestMode = mode;
    g_DrawState.AlphaTestRef = 90;
    SetTexture();
    Graphics_D3D11_PrepareDraw(kImage | kInteger);
    // Neither alpha channel nor transparent colour, depth test off:
    // the texture alpha is ignored.
    EXPECT_EQ(TexturedShader(0, 1, mode != 5), GD3D11.State.PixelShader) << mode;
    EXPECT_EQ(mode, AlphaTestFunc());
    EXPECT_FLOAT_EQ(90 / 255.0f, AlphaTestRef());
  }
}

TEST_F(DrawPrepTest, KeepSettingsBitLeavesBlendAlphaTestTextureAndShader) {
  g_DrawState.BlendMode = 1;
  SetTexture();
  Graphics_D3D11_PrepareDraw(kImage | kInteger);
  ID3D11PixelShader* shader = GD3D11.State.PixelShader;
  ASSERT_EQ(1, GD3D11.State.BlendModeIndex);

  // Everything is changed at once, blend mode, alpha test and texture, so that any setting leaking
  // through the keep bit shows up below.
  g_DrawState.BlendMode = 2;
  g_DrawState.AlphaTestMode = 7;
  g_DrawState.Changed = 1;
  ASSERT_EQ(0, Graphics_D3D11_SetDrawTexture(nullptr, nullptr));
  Graphics_D3D11_PrepareDraw(kImage | kInteger | D3D11_PREP_KEEP_SETTINGS);
  EXPECT_EQ(1, GD3D11.State.BlendModeIndex);
  EXPECT_EQ(shader, GD3D11.State.PixelShader);
  EXPECT_EQ(texture_->View, GD3D11.State.PSResources[0]);
  EXPECT_EQ(D3D11_CMP_GREATER, AlphaTestFunc());
  // The cached copy must stay at 1 as well; if it took the new value, the next normal prepare
  // could see no difference and skip the update.
  EXPECT_EQ(1, g_D3D11DrawSettings.Settings.BlendMode);

  // Without the keep bit the held back changes now take effect.
  Graphics_D3D11_PrepareDraw(kImage | kInteger);
  EXPECT_EQ(2, GD3D11.State.BlendModeIndex);
  EXPECT_EQ(7, AlphaTestFunc());
}

TEST_F(DrawPrepTest, RepeatedDrawsWithTheSameSettingsMakeNoDeviceCall) {
  SetDrawBlending(1, 200);
  ASSERT_EQ(0, DrawGraphAt(0, 0, graph_, 1));
  ASSERT_EQ(0, DrawGraphAt(8, 0, graph_, 1));
  // Counters are read after two warm-up draws, when state and batch are already set up for this
  // graph.
  const int calls = g_GraphicsScreen.DrawCallCount, batched = g_D3D11Batch.Count;
  const unsigned long long deviceCalls = D3D11_ContextCallCount();
  for (int i = 0; i < 20; ++i) ASSERT_EQ(0, DrawGraphAt(i, 8, graph_, 1));
  EXPECT_EQ(deviceCalls, D3D11_ContextCallCount());
  EXPECT_EQ(calls, g_GraphicsScreen.DrawCallCount);
  // Each graph adds six vertices, two triangles, so 20 draws add 120 to the open batch.
  EXPECT_EQ(batched + 20 * 6, g_D3D11Batch.Count);
  EXPECT_EQ(0, GD3D11.State.PrepareNeeded);

  // A new blend parameter changes only the vertex colour.
  SetDrawBlending(1, 100);
  ASSERT_EQ(0, DrawGraphAt(0, 16, graph_, 1));
  EXPECT_EQ(deviceCalls, D3D11_ContextCallCount());
}

TEST_F(DrawPrepTest, SwitchSettersWriteThePixelConstantsAndMarkTheShader) {
  // Both marks are cleared first, so a 1 found later must come from the setters.
  g_D3D11DrawSettings.ShaderDirty = 0;
  GD3D11.State.PrepareNeeded = 0;
  ASSERT_EQ(0, Graphics_D3D11_SetDrawIgnoreColor(1));
  ASSERT_EQ(0, Graphics_D3D11_SetDrawIgnoreTextureAlpha(1));
  ASSERT_EQ(0, Graphics_D3D11_SetDrawPixelSwitch(1));
  for (int word : {12, 13, 14, 15}) EXPECT_FLOAT_EQ(1.0f, D3D11_ReadConstantWord<float>(CB_PIXEL_BASE, word));
  EXPECT_EQ(1, D3D11_ReadConstantWord<int>(CB_PIXEL_BASE, 9));
  EXPECT_EQ(1, g_D3D11DrawSettings.ShaderDirty);
  // The three switches above only need another shader or constant, not a full prepare. Keeping the
  // target alpha does request one, as the next call shows.
  EXPECT_EQ(0, GD3D11.State.PrepareNeeded);
  ASSERT_EQ(0, Graphics_D3D11_SetDrawKeepTargetAlpha(1));
  EXPECT_EQ(1, GD3D11.State.PrepareNeeded);
  ASSERT_EQ(0, Graphics_D3D11_SetDrawIgnoreColor(0));
  EXPECT_FLOAT_EQ(0.0f, D3D11_ReadConstantWord<float>(CB_PIXEL_BASE, 13));
}

TEST_F(DrawPrepTest, DepthCullAndAddressModesFollowTheDrawFlags) {
  // The three entries are depth test on, depth write on and the compare function; the numbers
  // reach the Direct3D description unchanged.
  g_DrawState.Depth3D[0] = 1;
  g_DrawState.Depth3D[1] = 1;
  g_DrawState.Depth3D[2] = 2;  // less
  g_DrawState.CullMode = 1;
  g_DrawState.TextureAddressU[5] = 1;  // wrap
  g_DrawState.TextureAddressV[5] = 2;  // mirror
  Graphics_D3D11_PrepareDraw(D3D11_PREP_DEPTH_3D | D3D11_PREP_CULL | D3D11_PREP_ADDRESS_MODES);
  // A reference, so the checks after the later prepare calls see the updated state.
  const D3D11_STATE_CACHE& cache = GD3D11.State;
  EXPECT_TRUE(cache.DepthStencilDesc.DepthEnable);
  EXPECT_EQ(1, cache.DepthStencilDesc.DepthWriteMask);
  EXPECT_EQ(2, cache.DepthStencilDesc.DepthFunc);
  EXPECT_EQ(D3D11_CULL_BACK, cache.RasterizerDesc.CullMode);
  EXPECT_EQ(1, cache.SamplerDesc[5].AddressU);
  EXPECT_EQ(2, cache.SamplerDesc[5].AddressV);

  g_DrawState.TextureAddressU[0] = g_DrawState.TextureAddressV[0] = 1;
  Graphics_D3D11_PrepareDraw(D3D11_PREP_DEPTH_3D | D3D11_PREP_ADDRESS_MODES);
  EXPECT_EQ(1, cache.SamplerDesc[0].AddressU);
  // The 2D draw: no depth, no culling, clamped first four samplers.
  Graphics_D3D11_PrepareDraw(0);
  EXPECT_FALSE(cache.DepthStencilDesc.DepthEnable);
  EXPECT_EQ(0, cache.DepthStencilDesc.DepthWriteMask);
  EXPECT_EQ(D3D11_CULL_NONE, cache.RasterizerDesc.CullMode);
  EXPECT_EQ(D3D11_TEXTURE_ADDRESS_CLAMP, cache.SamplerDesc[0].AddressU);
  // Sampler 5 lies outside the first four and keeps its wrap mode through a 2D draw.
  EXPECT_EQ(1, cache.SamplerDesc[5].AddressU);
}

// Blend mode 1 at parameter p with brightness over a black screen:
// colour * bright / 255 * alpha / 255 * p / 255.
TEST_F(DrawPrepTest, DrawingStaysRightAfterTheDeviceIsLostAndRestored) {
  const int graph = MakeSolidGraph(8, 8, 240, 120, 60, 200);
  ASSERT_NE(-1, graph);
  SetDrawBlending(1, 180);
  SetDrawBrightnessRGB(255, 128, 255);
  // About 0.554, so the expected channels are roughly 132.9, 33.4 and 33.2. Only the green channel
  // is dimmed by the brightness.
  const double a = 200.0 / 255.0 * 180.0 / 255.0;
  const double expected[3] = {240 * a, 120 * 128 / 255.0 * a, 60 * a};
  auto drawAndCheck = [&](const char* when) {
    Graphics_D3D11_ClearDrawTargets();
    ASSERT_EQ(0, DrawGraphAt(4, 4, graph, 1));
    ASSERT_EQ(0, DrawFilledBox(20, 20, 24, 24, 0x0000FF));
    // Draws are collected in a batch, so it is flushed before the pixels are read back.
    Graphics_D3D11_FlushVertex(0, 0);
    const std::vector<int> inside = ReadScreenPixel(6, 6), box = ReadScreenPixel(21, 21),
                           outside = ReadScreenPixel(2, 2);
    ASSERT_EQ(3u, inside.size()) << when;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(expected[i], inside[i], 1.5) << when << " channel " << i;
    EXPECT_NEAR(0, box[0], 1) << when;
    // The box has no texture alpha, so only the parameter scales it: 255 * 180 / 255 = 180.
    EXPECT_NEAR(255 * 180 / 255.0, box[2], 1.5) << when;
    EXPECT_EQ((std::vector<int>{0, 0, 0}), outside) << when;
  };
  drawAndCheck("before");
  // The loss is simulated by a flag. The check has to run while it is set, and the flag is cleared
  // before drawing again. Graph, blending and brightness are not set up again, so the second pass
  // proves they survive.
  D3D11_SetDeviceLost(true);
  EXPECT_EQ(1, Graphics_Dispatch_CheckDeviceLost());
  D3D11_SetDeviceLost(false);
  drawAndCheck("after");
}

// A shadow map set for drawing goes to texture slot 8 + its slot, sampled
// clamped and linear.
TEST_F(DrawPrepTest, ShadowMapsAreBoundBesideTheTexture) {
  const int handle = AllocateHandle(SHADOWMAP_HANDLE_TYPE, 0, -1);
  ASSERT_GT(handle, 0);
  auto* map = reinterpret_cast<SHADOWMAP_HANDLE_RECORD*>(GetHandleRecordOfType(handle, SHADOWMAP_HANDLE_TYPE));
  // Format and size must be filled in before the texture is created from the record.
  map->BitDepth = 16;
  map->Width = map->Height = 16;
  ASSERT_EQ(0, Graphics_D3D11_CreateShadowMapTexture(map, 0));
  g_ShadowMapSlots[1] = handle;
  // Slot 9 (8 + 1) is first put on wrap, so the clamp found below must come from applying the
  // settings.
  Graphics_D3D11_State_SetTextureAddress(1, 9);
  SetTexture();
  ASSERT_EQ(0, Graphics_D3D11_ApplyDrawSettings());
  const D3D11_STATE_CACHE& cache = GD3D11.State;
  EXPECT_EQ(texture_->View, cache.PSResources[0]);
  EXPECT_EQ(map->View, cache.PSResources[9]);
  EXPECT_EQ(D3D11_TEXTURE_ADDRESS_CLAMP, cache.SamplerDesc[9].AddressU);
  EXPECT_EQ(D3D11_TEXTURE_ADDRESS_CLAMP, cache.SamplerDesc[9].AddressW);
  EXPECT_EQ(D3D11_FILTER_MIN_MAG_MIP_LINEAR, cache.SamplerDesc[9].Filter);
  EXPECT_EQ(nullptr, cache.PSResources[8]);
  // The slot is emptied before the handle is freed, so no later draw looks up a dead shadow map.
  g_ShadowMapSlots[1] = -1;
  FreeHandle(handle);
}

TEST_F(DrawPrepTest, RefreshSendsTheSettingsAgainAndForgetsTheTexture) {
  SetTexture();
  g_DrawState.BlendMode = 2;
  Graphics_D3D11_PrepareDraw(kImage | kInteger);
  ASSERT_EQ(0, Graphics_D3D11_SetDrawPixelSwitch(1));
  // Overwrites the constant behind the setter's back; finding 1 again after the refresh shows it
  // was really sent anew.
  D3D11_WriteConstantWord(CB_PIXEL_BASE, 9, 0);
  ASSERT_EQ(0, Graphics_D3D11_RefreshDrawSettings());
  EXPECT_EQ(nullptr, g_D3D11DrawSettings.Texture);
  EXPECT_EQ(1, g_D3D11DrawSettings.TextureChanged);
  EXPECT_EQ(1, g_D3D11DrawSettings.ShaderDirty);
  EXPECT_EQ(2, g_D3D11DrawSettings.Settings.BlendMode);
  // The prepare call had no alpha channel flag, and the refresh keeps that choice along with blend
  // mode 2.
  EXPECT_EQ(0, g_D3D11DrawSettings.Settings.UseAlphaChannel);
  EXPECT_EQ(1, D3D11_ReadConstantWord<int>(CB_PIXEL_BASE, 9));
  EXPECT_EQ(0, GD3D11.State.ForceRefresh);
}

}  // namespace
