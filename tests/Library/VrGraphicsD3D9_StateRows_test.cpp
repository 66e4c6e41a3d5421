// The dispatchers' Direct3D 9 rows on a stand-in device: each front-end
// call reaches the device's kept state through the state cache, a repeat
// that changes nothing sends nothing, and the rows that take the front end's
// records convert them field by field.
#include <gtest/gtest.h>

#include <cstring>

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_DrawPrep.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_UserShader.h"
#include "tests/fixtures/D3D9BackEndFixture.h"

using namespace ViRer;

namespace {

// Calls the front end's dispatchers with the device kind set to Direct3D 9 and follows each value
// to the device's kept registers or to the back end's own draw state. Repeats are tested by
// writing a marker straight to the device, making the same call again and finding the marker
// untouched. The dispatchers also read and change the global draw state, so tests that alter it
// put it back themselves. The device kind is chosen after the base setup and cleared before the
// base teardown.
class D3D9StateRowsTest : public D3D9BackEndTest {
 protected:
  void SetUp() override {
    D3D9BackEndTest::SetUp();
    g_GraphicsSystem.DeviceKind = GRAPHICS_DEVICE_D3D9;
  }
  void TearDown() override {
    g_GraphicsSystem.DeviceKind = GRAPHICS_DEVICE_NONE;
    D3D9BackEndTest::TearDown();
  }
  DWORD Sampler(int stage, DWORD state) { return Kept().samplerStates[stage][state]; }
  void PokeSampler(int stage, DWORD state, DWORD value) { GD3D9.Device->SetSamplerState(stage, state, value); }
  // The sixteen elements all differ, so a swapped, shifted or transposed element shows: with base
  // 10, row 2 column 1 holds 19.
  static MATRIX Counting(float base) {
    MATRIX matrix;
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 4; ++column) matrix.m[row][column] = base + float(row * 4 + column);
    return matrix;
  }
};

TEST_F(D3D9StateRowsTest, DrawModeSetsEveryStageFiltersAndARepeatSendsNothing) {
  ASSERT_EQ(0, Graphics_Dispatch_SetDrawMode(1));
  // The first, a middle and the last of the sixteen samplers stand for the rest.
  for (int stage : {0, 7, 15}) {
    EXPECT_EQ(DWORD(D3DTEXF_LINEAR), Sampler(stage, D3DSAMP_MAGFILTER)) << stage;
    EXPECT_EQ(DWORD(D3DTEXF_LINEAR), Sampler(stage, D3DSAMP_MINFILTER)) << stage;
  }
  ASSERT_EQ(0, Graphics_Dispatch_SetDrawMode(2));
  // The shrinking filter is the one that becomes anisotropic in mode 2.
  EXPECT_EQ(DWORD(D3DTEXF_ANISOTROPIC), Sampler(0, D3DSAMP_MINFILTER));
  // The marker is written past the cache, so it survives the second call only if nothing is sent.
  PokeSampler(0, D3DSAMP_MINFILTER, 99);
  ASSERT_EQ(0, Graphics_Dispatch_SetDrawMode(2));
  EXPECT_EQ(99u, Sampler(0, D3DSAMP_MINFILTER));
  EXPECT_EQ(-1, Graphics_Dispatch_SetDrawMode(3));
}

// The samplers of the stages in use (at least four) take the value.
TEST_F(D3D9StateRowsTest, AnisotropyReachesTheSamplersInUseClampedToTheCaps) {
  // A device that reports 0 still gets a limit of 1.
  const DWORD maximum = GD3D9.Caps.MaxAnisotropy > 0 ? GD3D9.Caps.MaxAnisotropy : 1;
  ASSERT_EQ(0, Graphics_Dispatch_SetMaxAnisotropy(int(maximum) + 100));
  for (int stage : {0, 3}) EXPECT_EQ(maximum, Sampler(stage, D3DSAMP_MAXANISOTROPY)) << stage;
  PokeSampler(3, D3DSAMP_MAXANISOTROPY, 77);
  // The first call asked for 100 more than the limit. Asking for the limit itself counts as a
  // repeat, so the comparison uses the clamped value and not the one passed in.
  ASSERT_EQ(0, Graphics_Dispatch_SetMaxAnisotropy(int(maximum)));
  EXPECT_EQ(77u, Sampler(3, D3DSAMP_MAXANISOTROPY));
}

TEST_F(D3D9StateRowsTest, TextureAddressModeSetsUAndVOfOneStageOnly) {
  ASSERT_EQ(0, Graphics_Dispatch_SetTextureAddressMode(D3DTADDRESS_MIRROR, D3DTADDRESS_BORDER, 2));
  EXPECT_EQ(DWORD(D3DTADDRESS_MIRROR), Sampler(2, D3DSAMP_ADDRESSU));
  EXPECT_EQ(DWORD(D3DTADDRESS_BORDER), Sampler(2, D3DSAMP_ADDRESSV));
  // The neighbouring stage must not have taken the mode.
  EXPECT_NE(DWORD(D3DTADDRESS_MIRROR), Sampler(1, D3DSAMP_ADDRESSU));
  PokeSampler(2, D3DSAMP_ADDRESSU, 55);
  ASSERT_EQ(0, Graphics_Dispatch_SetTextureAddressMode(D3DTADDRESS_MIRROR, D3DTADDRESS_BORDER, 2));
  EXPECT_EQ(55u, Sampler(2, D3DSAMP_ADDRESSU));
}

TEST_F(D3D9StateRowsTest, FogModeSetsTheVertexFogAndARepeatSendsNothing) {
  ASSERT_EQ(0, Graphics_Dispatch_SetFogMode(D3DFOG_LINEAR));
  EXPECT_EQ(DWORD(D3DFOG_LINEAR), Kept().renderStates[D3DRS_FOGVERTEXMODE]);
  // 9 is no fog mode, so it can only stay if the repeat was dropped.
  Poke(D3DRS_FOGVERTEXMODE, 9);
  ASSERT_EQ(0, Graphics_Dispatch_SetFogMode(D3DFOG_LINEAR));
  EXPECT_EQ(9u, Kept().renderStates[D3DRS_FOGVERTEXMODE]);
}

TEST_F(D3D9StateRowsTest, LightStateConvertsTheFrontEndsLightFieldByField) {
  LIGHT_PARAM light{};
  light.Type = 2;
  // Each array has its own step, 0.1, 0.2 or 0.05, so a mix-up between the colours or between
  // channels gives a wrong number.
  for (int n = 0; n < 4; ++n) {
    light.Diffuse[n] = 0.1f * float(n + 1);
    light.Specular[n] = 0.2f * float(n + 1);
    light.Ambient[n] = 0.05f * float(n + 1);
  }
  light.Position = {1, 2, 3};
  light.Direction = {0, -1, 0};
  light.Range = 50;
  light.Falloff = 1.5f;
  light.Attenuation0 = 0.25f;
  light.Attenuation1 = 0.5f;
  light.Attenuation2 = 0.75f;
  light.Theta = 0.3f;
  light.Phi = 0.6f;
  ASSERT_EQ(0, Graphics_Dispatch_SetLightState(4, &light));
  const D3DLIGHT9& kept = Kept().lights[4].light;
  EXPECT_EQ(D3DLIGHT_SPOT, kept.Type);
  // The arrays run red, green, blue, alpha: green is index 1, so 0.1 * 2 = 0.2, alpha of the
  // specular is 0.2 * 4 = 0.8 and blue of the ambient is 0.05 * 3 = 0.15.
  EXPECT_FLOAT_EQ(0.2f, kept.Diffuse.g);
  EXPECT_FLOAT_EQ(0.8f, kept.Specular.a);
  EXPECT_FLOAT_EQ(0.15f, kept.Ambient.b);
  EXPECT_FLOAT_EQ(3.0f, kept.Position.z);
  EXPECT_FLOAT_EQ(-1.0f, kept.Direction.y);
  EXPECT_FLOAT_EQ(50.0f, kept.Range);
  EXPECT_FLOAT_EQ(1.5f, kept.Falloff);
  EXPECT_FLOAT_EQ(0.25f, kept.Attenuation0);
  EXPECT_FLOAT_EQ(0.5f, kept.Attenuation1);
  EXPECT_FLOAT_EQ(0.75f, kept.Attenuation2);
  EXPECT_FLOAT_EQ(0.3f, kept.Theta);
  EXPECT_FLOAT_EQ(0.6f, kept.Phi);
  // A missing light record is refused.
  EXPECT_EQ(-1, Graphics_Dispatch_SetLightState(4, nullptr));
}

TEST_F(D3D9StateRowsTest, TextureTransformReachesTheDrawStagesAndOffDisablesThem) {
  const MATRIX matrix = Counting(1.0f);
  ASSERT_EQ(0, Graphics_Dispatch_SetTextureTransform(1, &matrix, -1));
  for (int stage = 0; stage < 4; ++stage) {
    EXPECT_EQ(DWORD(D3DTTFF_COUNT3), Kept().stageStates[stage][D3DTSS_TEXTURETRANSFORMFLAGS]) << stage;
    // An element off the diagonal, whose mirror image holds a different value, so a transposed
    // matrix would fail.
    EXPECT_FLOAT_EQ(matrix.m[2][1], Kept().Transform(D3DTS_TEXTURE0 + stage).m[2][1]) << stage;
  }
  // A matrix is passed here too, but the 0 in front decides and the stages are switched off.
  ASSERT_EQ(0, Graphics_Dispatch_SetTextureTransform(0, &matrix, -1));
  EXPECT_EQ(DWORD(D3DTTFF_DISABLE), Kept().stageStates[3][D3DTSS_TEXTURETRANSFORMFLAGS]);
}

// A transform sent straight to the device takes its one stage and leaves
// the front end's own to be sent again by the next draw; a stage the device
// does not have is left alone.
TEST_F(D3D9StateRowsTest, DeviceTextureTransformTakesItsStage) {
  const MATRIX matrix = Counting(3.0f);
  // Starts as applied, so that the 0 expected below can only come from the call.
  g_DrawState.TextureTransformApplied = 1;
  // The arguments come in the order stage, matrix, on or off, the reverse of
  // Graphics_Dispatch_SetTextureTransform above, which takes on or off first and the stage last.
  ASSERT_EQ(0, SetDeviceTextureTransform(2, &matrix, 1));
  EXPECT_EQ(0, g_DrawState.TextureTransformApplied);
  for (int stage = 0; stage < 4; ++stage) {
    const bool set = stage == 2;
    EXPECT_EQ(DWORD(set ? D3DTTFF_COUNT3 : D3DTTFF_DISABLE), Kept().stageStates[stage][D3DTSS_TEXTURETRANSFORMFLAGS])
        << stage;
    // The other stages keep a zero matrix and a disabled flag, so the transform did not spread.
    EXPECT_FLOAT_EQ(set ? matrix.m[1][3] : 0.0f, Kept().Transform(D3DTS_TEXTURE0 + stage).m[1][3]) << stage;
  }
  const int stages = Graphics_D3D9_MaxStageNum();
  // The first stage past the end answers 0 like a success, but no transform is kept for it.
  ASSERT_EQ(0, SetDeviceTextureTransform(stages, &matrix, 1));
  EXPECT_EQ(0u, Kept().transforms.count(D3DTS_TEXTURE0 + stages));
  ASSERT_EQ(0, SetDeviceTextureTransform(2, &matrix, 0));
  EXPECT_EQ(DWORD(D3DTTFF_DISABLE), Kept().stageStates[2][D3DTSS_TEXTURETRANSFORMFLAGS]);
  // Stage -1 takes all four draw stages again, including stage 2, which was just switched off.
  ASSERT_EQ(0, SetDeviceTextureTransform(-1, &matrix, 1));
  for (int stage = 0; stage < 4; ++stage)
    EXPECT_EQ(DWORD(D3DTTFF_COUNT3), Kept().stageStates[stage][D3DTSS_TEXTURETRANSFORMFLAGS]) << stage;
}

TEST_F(D3D9StateRowsTest, ProjectionGoesToTheFixedPipelineAndTransposedIntoC2ToC5) {
  const MATRIX matrix = Counting(10.0f);
  ASSERT_EQ(0, Graphics_Dispatch_SetProjectionMatrix(&matrix));
  const D3DMATRIX kept = Kept().Transform(D3DTS_PROJECTION);
  // The fixed pipeline gets the matrix exactly as given, byte for byte.
  EXPECT_EQ(0, std::memcmp(kept.m, matrix.m, sizeof(matrix.m)));
  // Each register holds one column of the matrix, so a shader can get an output component with a
  // single dot product. Row 1 column 0, which is 14, lands in the second float of c2.
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      EXPECT_FLOAT_EQ(matrix.m[column][row], Kept().vertexFloats[2 + row][column]) << row << "," << column;
}

TEST_F(D3D9StateRowsTest, DrawAreaSetsViewportAndScissorAndAnEmptyAreaChangesNothing) {
  ASSERT_EQ(0, Graphics_Dispatch_SetDrawArea(4, 6, 20, 30));
  EXPECT_EQ(4u, Kept().viewport.X);
  EXPECT_EQ(6u, Kept().viewport.Y);
  // The area is given as edges: the viewport turns them into a size, 20 - 4 = 16 and 30 - 6 = 24,
  // while the scissor keeps the edges 20 and 30.
  EXPECT_EQ(16u, Kept().viewport.Width);
  EXPECT_EQ(24u, Kept().viewport.Height);
  EXPECT_FLOAT_EQ(0.0f, Kept().viewport.MinZ);
  EXPECT_FLOAT_EQ(1.0f, Kept().viewport.MaxZ);
  EXPECT_EQ(20, Kept().scissor.right);
  EXPECT_EQ(30, Kept().scissor.bottom);
  // Left and right are both 8, so the area has no width; the call fails and the earlier viewport
  // stays.
  EXPECT_EQ(-1, Graphics_Dispatch_SetDrawArea(8, 6, 8, 30));
  EXPECT_EQ(16u, Kept().viewport.Width);
}

TEST_F(D3D9StateRowsTest, AddColorWritesC22AsZeroRedGreenBlue) {
  g_DrawState.AddColorF[0] = 0.25f;
  g_DrawState.AddColorF[1] = 0.5f;
  g_DrawState.AddColorF[2] = 1.0f;
  // The register takes the floats set above and not the integers passed here: 64 / 255 is about
  // 0.251 and would not match the 0.25 expected.
  ASSERT_EQ(0, Graphics_Dispatch_SetAddColor(64, 128, 255));
  const float* c22 = Kept().pixelFloats[22];
  EXPECT_FLOAT_EQ(0.0f, c22[0]);
  EXPECT_FLOAT_EQ(0.25f, c22[1]);
  EXPECT_FLOAT_EQ(0.5f, c22[2]);
  EXPECT_FLOAT_EQ(1.0f, c22[3]);
  // The draw state is global, so the added colour is cleared for the tests that follow.
  g_DrawState.AddColorF[0] = g_DrawState.AddColorF[1] = g_DrawState.AddColorF[2] = 0.0f;
}

// Alpha is the blend parameter under a blend mode, else opaque; the colour
// is the bright colour (kept blue, green, red).
TEST_F(D3D9StateRowsTest, DiffuseColorIsComputedFromBrightAndBlendParameter) {
  // The whole state is copied, because the brightness, the mode and the parameter all change
  // below.
  const GRAPHICS_DRAW_STATE saved = g_DrawState;
  g_DrawState.Bright[0] = 0x30;
  g_DrawState.Bright[1] = 0x20;
  g_DrawState.Bright[2] = 0x10;
  g_DrawState.BlendMode = 1;
  g_DrawState.BlendParam = 0x80;
  ASSERT_EQ(0, Graphics_Dispatch_SetDiffuseColor());
  // Alpha 0x80 is the blend parameter, then come red 0x10, green 0x20 and blue 0x30, the reverse
  // of the order they are stored in.
  EXPECT_EQ(0x80102030u, GD3D9.Batch.DrawColor);
  // The parameter is still 0x80, but without a blend mode it is ignored and alpha becomes 0xFF.
  g_DrawState.BlendMode = 0;
  ASSERT_EQ(0, Graphics_Dispatch_SetDiffuseColor());
  EXPECT_EQ(0xFF102030u, GD3D9.Batch.DrawColor);
  g_DrawState = saved;
}

TEST_F(D3D9StateRowsTest, ShadowMapChangeMarksBlendAndSettingsAndDeviceReadyAnswersOne) {
  // Both flags are cleared first, so a 1 below must come from the shadow map call and not from the
  // setup.
  GD3D9.Draw.BlendDirty = 0;
  GD3D9.State.SettingsChanged = 0;
  ASSERT_EQ(0, Graphics_Dispatch_RefreshShaderSelection());
  EXPECT_EQ(0, GD3D9.Draw.BlendDirty);
  ASSERT_EQ(0, Graphics_Dispatch_MarkShadowMapsDirty());
  EXPECT_EQ(1, GD3D9.Draw.BlendDirty);
  EXPECT_EQ(1, GD3D9.State.SettingsChanged);
  EXPECT_EQ(1, Graphics_Dispatch_IsDeviceReady());
}

TEST_F(D3D9StateRowsTest, ShaderModelLevelFollowsTheAdaptersShaderVersions) {
  struct Case {
    DWORD vertex, pixel;
    int level;
  };
  // Level 300 needs version 3.0 for both shaders. Below that the pixel version decides: 2.0 gives
  // 200 even with vertex shaders 1.1, and 1.4 gives 0.
  const Case cases[] = {
      {D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0), 300},
      {D3DVS_VERSION(3, 0), D3DPS_VERSION(2, 0), 200},
      {D3DVS_VERSION(1, 1), D3DPS_VERSION(2, 0), 200},
      {D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 4), 0},
  };
  for (const Case& each : cases) {
    D3D9_SetCapabilities(each.vertex, each.pixel, true);
    EXPECT_EQ(each.level, Graphics_Dispatch_GetShaderModelLevel()) << std::hex << each.vertex << " " << each.pixel;
  }
  g_GraphicsSystem.ShadersUsable = 0;
  EXPECT_EQ(0, Graphics_Dispatch_GetShaderModelLevel());
}

// The fixture's teardown finds no live object when the release let go.
TEST_F(D3D9StateRowsTest, ReleaseShaderLetsGoOfTheHandlesObject) {
  const std::vector<DWORD> blob = D3D9_MakeShaderBlob(
      D3DVS_VERSION(3, 0),
      "#version 450 core\nlayout(location = 0) in vec4 position;\nvoid main() { gl_Position = position; }\n");
  IDirect3DVertexShader9* object = nullptr;
  ASSERT_EQ(D3D_OK, GD3D9.Device->CreateVertexShader(blob.data(), &object));
  SHADER_HANDLE_RECORD shader{};
  shader.Kind = 0;
  // The record takes over the reference from the creation; the test never releases the object
  // itself.
  shader.Shader = object;
  ASSERT_EQ(0, Graphics_Dispatch_ReleaseShader(&shader));
  EXPECT_EQ(nullptr, shader.Shader);
  // The pointer is already null, so a second release has nothing to do and still succeeds.
  EXPECT_EQ(0, Graphics_Dispatch_ReleaseShader(&shader));
}

// A graph with a texture becomes the blend texture with its kind and values;
// none clears it (blend worked out again), and clearing twice sends nothing.
TEST_F(D3D9StateRowsTest, BlendGraphSetsTheBlendTextureAndKindAndNoneClearsIt) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(D3D_OK, GD3D9.Device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
  // These records live on the test's stack, which is why the blend graph is cleared again before
  // the test ends.
  GRAPHICS_D3D9_TEXTURE backEnd{texture};
  GRAPH_IMAGE_TEXTURE imageTexture{};
  imageTexture.BackEnd = &backEnd;
  imageTexture.TextureWidth = 8;
  // Twice the real texture's height on purpose: the inverse below is 1 / 16 = 0.0625, so it comes
  // from the graph's record and not from the 8-pixel texture.
  imageTexture.TextureHeight = 16;
  GRAPH_HANDLE_RECORD graph{};
  graph.DrawEntryCount = 1;
  graph.DrawEntries[0].Texture = &imageTexture;
  const int savedBlendGraph = g_DrawState.BlendGraph;

  ASSERT_EQ(0, Graphics_Dispatch_SetBlendGraph(&graph, 1, 255, 1));
  EXPECT_EQ(texture, GD3D9.Draw.BlendTexture);
  EXPECT_FLOAT_EQ(0.0625f, GD3D9.Draw.InvBlendTextureHeight);
  EXPECT_EQ(1, GD3D9.Draw.BlendGraphKind);
  EXPECT_EQ(255, GD3D9.Draw.BorderParam);
  EXPECT_EQ(1, GD3D9.Draw.BorderRange);

  // Cleared so that the removal itself has to raise it; without the flag the next draw would keep
  // the old blend settings.
  GD3D9.Draw.BlendDirty = 0;
  ASSERT_EQ(0, Graphics_Dispatch_SetBlendGraph(nullptr, 0, 0, 0));
  EXPECT_EQ(nullptr, GD3D9.Draw.BlendTexture);
  EXPECT_EQ(1, GD3D9.Draw.BlendDirty);
  EXPECT_EQ(-1, g_DrawState.BlendGraph);
  // With no blend graph set, clearing again is no change and must leave both flags at 0, which
  // saves working the blend out once more.
  GD3D9.Draw.BlendDirty = 0;
  GD3D9.State.SettingsChanged = 0;
  ASSERT_EQ(0, Graphics_Dispatch_SetBlendGraph(nullptr, 0, 0, 0));
  EXPECT_EQ(0, GD3D9.Draw.BlendDirty);
  EXPECT_EQ(0, GD3D9.State.SettingsChanged);

  g_DrawState.BlendGraph = savedBlendGraph;
  // Released after the blend texture has been cleared, so the back end no longer points to it.
  texture->Release();
}

}  // namespace
