// The Direct3D 9 device-state cache against the stand-in device's kept
// state: only changes are sent (everything under force-all), the batch is
// drawn out before a real change, lights and fog reach their constant
// registers, and the scene bracket closes for a scissor change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/fixtures/D3D9BackEndFixture.h"

using namespace ViRer;

namespace {

// Sends settings through the cache's setters, then compares the device's kept state with the
// values remembered in GD3D9.State. Writing a marker straight to the device, past the cache, shows
// whether a later call was sent: the marker survives if it was not. Queued triangles show the
// flushes, because the draw count rises only when the batch goes out. Constants and bools are read
// by register number, so these tests also pin the register layout that the shaders rely on.
class D3D9StateCacheTest : public D3D9BackEndTest {
 protected:
  // Queues one triangle in the batch; a flush then makes one draw call.
  void QueueTriangle() { ASSERT_NE(nullptr, Graphics_D3D9_ReserveVertices(3, D3DPT_TRIANGLELIST)); }
  unsigned long Draws() { return Dev().drawCalls; }
  const float* PS(int reg) { return Kept().pixelFloats[reg]; }
  const float* VS(int reg) { return Kept().vertexFloats[reg]; }
};

TEST_F(D3D9StateCacheTest, ASettingSentTwiceReachesTheDeviceOnceAndForceAllResendsWithoutFlushing) {
  QueueTriangle();
  ASSERT_EQ(0, Graphics_D3D9_State_SetCullMode(1));
  EXPECT_EQ(D3DCULL_CCW, Kept().renderStates[D3DRS_CULLMODE]);
  EXPECT_EQ(1u, Draws());  // the queued triangle went out before the change
  // 99 is not a cull mode, so finding it afterwards proves that the repeated call sent nothing.
  Poke(D3DRS_CULLMODE, 99);
  QueueTriangle();
  ASSERT_EQ(0, Graphics_D3D9_State_SetCullMode(1));
  EXPECT_EQ(99u, Kept().renderStates[D3DRS_CULLMODE]);
  // The repeat changed nothing, so the second triangle stays in the batch.
  EXPECT_EQ(1u, Draws());
  // With force-all on, the same value overwrites the marker, but as the setting does not really
  // change the batch is left alone: the draw count stays 1 and the three vertices are still
  // queued.
  GD3D9.State.ForceAll = 1;
  ASSERT_EQ(0, Graphics_D3D9_State_SetCullMode(1));
  GD3D9.State.ForceAll = 0;
  EXPECT_EQ(D3DCULL_CCW, Kept().renderStates[D3DRS_CULLMODE]);
  EXPECT_EQ(1u, Draws());
  EXPECT_EQ(3, GD3D9.Batch.VertexCount);
}

TEST_F(D3D9StateCacheTest, CallerValuesAreCachedAsGivenAndSentTranslated) {
  struct Case {
    int (*setter)(int);
    int value;
    DWORD state, sent;
    const int* cache;
  };
  const auto& s = GD3D9.State;
  // Cull mode 5 is sent as counter-clockwise, just like 1, and a Z setting of 2 is sent as off,
  // yet the cache must hold 5 and 2. A cache that kept the translated value would compare later
  // calls against the wrong number.
  const Case cases[] = {
      {Graphics_D3D9_State_SetCullMode, 5, D3DRS_CULLMODE, D3DCULL_CCW, &s.CullMode},
      {Graphics_D3D9_State_SetCullMode, 2, D3DRS_CULLMODE, D3DCULL_CW, &s.CullMode},
      {Graphics_D3D9_State_SetCullMode, 0, D3DRS_CULLMODE, D3DCULL_NONE, &s.CullMode},
      {Graphics_D3D9_State_SetZEnable, 2, D3DRS_ZENABLE, D3DZB_FALSE, &s.ZEnable},
      {Graphics_D3D9_State_SetZEnable, 1, D3DRS_ZENABLE, D3DZB_TRUE, &s.ZEnable},
      {Graphics_D3D9_State_SetDiffuseMaterialSource, 1, D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1,
       &s.DiffuseFromVertex},
      {Graphics_D3D9_State_SetSpecularMaterialSource, 1, D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2,
       &s.SpecularFromVertex},
      {Graphics_D3D9_State_SetZFunc, D3DCMP_GREATER, D3DRS_ZFUNC, D3DCMP_GREATER, &s.ZFunc},
  };
  for (const Case& c : cases) {
    c.setter(c.value);
    EXPECT_EQ(c.sent, Kept().renderStates[c.state]) << c.state << " " << c.value;
    EXPECT_EQ(c.value, *c.cache) << c.state << " " << c.value;
  }
  // By now both material sources are taken from the vertex, and vertex constant 43 carries 1 in
  // its first two floats.
  EXPECT_EQ(1.0f, VS(43)[0]);
  EXPECT_EQ(1.0f, VS(43)[1]);
}

TEST_F(D3D9StateCacheTest, DisablingTheHighestLightWalksDownToTheNextEnabledOne) {
  // Slots with gaps between them, so that the walk down has to skip disabled ones: 5, then 2, then
  // 0.
  for (int slot : {0, 2, 5}) Graphics_D3D9_State_SetLightEnable(slot, 1);
  EXPECT_EQ(5, GD3D9.State.LightEnableMaxIndex);
  Graphics_D3D9_State_SetLightEnable(5, 0);
  EXPECT_EQ(2, GD3D9.State.LightEnableMaxIndex);
  Graphics_D3D9_State_SetLightEnable(2, 0);
  EXPECT_EQ(0, GD3D9.State.LightEnableMaxIndex);
  Graphics_D3D9_State_SetLightEnable(0, 0);
  // Index 0 means either that slot 0 is the highest enabled light or that no light is on, so the
  // enabled flag and the vertex bool have to be checked as well.
  EXPECT_EQ(0, GD3D9.State.LightEnableMaxIndex);
  EXPECT_FALSE(Kept().lights[0].enabled);
  EXPECT_EQ(FALSE, Kept().vertexBools[4]);
}

TEST_F(D3D9StateCacheTest, ALightBlockReachesBothRegisterFilesWithTheSpotFactor) {
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_SPOT;
  light.Diffuse = {0.5f, 0.25f, 1.0f, 1.0f};
  light.Position = {1, 2, 3};
  light.Direction = {0, 0, 1};
  light.Range = 3.0f;
  // Equal cone angles make the difference of the cosines 0, which the spot factor would have to
  // divide by.
  light.Theta = light.Phi = 1.0f;
  D3DMATRIX view{};
  for (int i = 0; i < 4; ++i) view.m[i][i] = 1.0f;
  view.m[3][0] = 10.0f;  // a translation moves the position, not the direction
  // Set before the light, whose position and direction are expected in view space.
  Graphics_D3D9_State_SetViewMatrix(&view);
  Graphics_D3D9_State_SetLight(1, &light);
  // A light takes seven vertex constants from register 14 on, so slot 1 starts at 21.
  const float* vs = VS(14 + 7);
  // The x position 1 plus the translation 10. The direction's x below stays 0.
  EXPECT_EQ(11.0f, vs[0]);
  EXPECT_EQ(1.0f, vs[3]);
  EXPECT_EQ(0.0f, VS(15 + 7)[0]);
  // The range is stored squared: 3 * 3 = 9.
  EXPECT_EQ(9.0f, VS(19 + 7)[0]);
  // With no difference between the cones the factor is a large fixed value instead of a division
  // by zero. The pixel constants hold the same seven-register block from 32 on, so it appears
  // there at the same offset, 6.
  EXPECT_EQ(100000.0f, VS(20 + 7)[2]);
  EXPECT_EQ(100000.0f, PS(32 + 7 + 6)[2]);
  // The pixel side also has three constants per light from register 9 on; this is slot 1's diffuse
  // green.
  EXPECT_EQ(0.25f, PS(9 + 3)[1]);
  // The vertex bools come in threes per light, so slot 1 uses 8 and 9 here.
  EXPECT_EQ(TRUE, Kept().vertexBools[5 + 3]);
  EXPECT_EQ(TRUE, Kept().vertexBools[6 + 3]);
  light.Phi = 2.0f;
  // The angles are full cone angles and are halved first: 1 / (cos 0.5 - cos 1.0) is about 2.96.
  EXPECT_FLOAT_EQ(1.0f / (std::cos(0.5f) - std::cos(1.0f)), Graphics_D3D9_SpotFactor(light));
}

TEST_F(D3D9StateCacheTest, FogStartEndAndDensityMakeTheFogConstant) {
  Graphics_D3D9_State_SetFogStartEnd(2.0f, 6.0f);
  Graphics_D3D9_State_SetFogDensity(0.5f);
  // The first two floats turn linear fog into one multiply and add: end / (end - start) = 6 / 4 =
  // 1.5 and -1 / (end - start) = -0.25. At distance 2 that gives 1.0, no fog, and at 6 it gives 0,
  // full fog.
  EXPECT_EQ(1.5f, VS(10)[0]);
  EXPECT_EQ(-0.25f, VS(10)[1]);
  EXPECT_EQ(0.5f, VS(10)[2]);
  EXPECT_EQ(2.7182817f, VS(10)[3]);
  Graphics_D3D9_State_SetFogColor(0xFF8000FFu);
  // The colour is packed as alpha, red, green, blue, while the constant holds red, green, blue,
  // alpha: 0x80 becomes 128 / 255.
  EXPECT_FLOAT_EQ(128.0f / 255.0f, PS(8)[0]);
  EXPECT_EQ(0.0f, PS(8)[1]);
  EXPECT_EQ(1.0f, PS(8)[2]);
  EXPECT_EQ(1.0f, PS(8)[3]);
  Graphics_D3D9_State_SetFogVertexMode(D3DFOG_EXP2);
  EXPECT_EQ(TRUE, Kept().vertexBools[2]);
  EXPECT_EQ(TRUE, Kept().vertexBools[3]);
  EXPECT_EQ(FALSE, Kept().vertexBools[0]);
}

TEST_F(D3D9StateCacheTest, ViewportRectAndScissorChangesEndAnOpenScene) {
  // The arguments are edges, so the size is their difference: 110 - 10 = 100 wide and 70 - 20 = 50
  // high.
  Graphics_D3D9_State_SetViewportRect(10, 20, 110, 70);
  const D3DVIEWPORT9& v = Kept().viewport;
  EXPECT_EQ(10u, v.X);
  EXPECT_EQ(20u, v.Y);
  EXPECT_EQ(100u, v.Width);
  EXPECT_EQ(50u, v.Height);
  EXPECT_EQ(0.0f, v.MinZ);
  EXPECT_EQ(1.0f, v.MaxZ);
  Graphics_D3D9_BeginScene();
  EXPECT_TRUE(Dev().inScene);
  EXPECT_EQ(0u, GD3D9.LastPrepareFlags);
  RECT scissor{1, 2, 30, 40};
  Graphics_D3D9_State_SetScissorRect(&scissor);
  EXPECT_FALSE(Dev().inScene);
  // The back end's own flag has to agree with the device, or the next draw would count on a scene
  // that is already closed.
  EXPECT_EQ(0, GD3D9.SceneOpen);
  EXPECT_EQ(30, Kept().scissor.right);
}

TEST_F(D3D9StateCacheTest, FvfZeroRemovesTheDeclarationAndSendsNothingElse) {
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END_ELEMENT};
  IDirect3DVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(D3D_OK, GD3D9.Device->CreateVertexDeclaration(elements, &declaration));
  // Sent straight to the device, so that the value still being there after the FVF 0 call shows
  // that no FVF was sent.
  GD3D9.Device->SetFVF(324);
  Graphics_D3D9_State_SetVertexDeclaration(declaration);
  EXPECT_EQ(declaration, Kept().declaration);
  Graphics_D3D9_State_SetFVF(0);
  EXPECT_EQ(nullptr, Kept().declaration);
  EXPECT_EQ(324u, Kept().fvf);
  EXPECT_EQ(0u, GD3D9.State.FVF);
  // Released only after the device has dropped it.
  declaration->Release();
}

TEST_F(D3D9StateCacheTest, OnlyUserPixelShadersMarkTheSettingsChanged) {
  const char* text = "#version 450 core\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";
  const char* vtext = "#version 450 core\nvoid main() { gl_Position = vec4(0.0); }\n";
  auto pixel = D3D9_MakeShaderBlob(D3DPS_VERSION(3, 0), text);
  auto vertex = D3D9_MakeShaderBlob(D3DVS_VERSION(3, 0), vtext);
  IDirect3DPixelShader9 *library = nullptr, *user = nullptr;
  IDirect3DVertexShader9* vs = nullptr;
  ASSERT_EQ(D3D_OK, GD3D9.Device->CreatePixelShader(pixel.data(), &library));
  // Two objects from the same code: the pointers differ, so setting the second is a real change.
  ASSERT_EQ(D3D_OK, GD3D9.Device->CreatePixelShader(pixel.data(), &user));
  ASSERT_EQ(D3D_OK, GD3D9.Device->CreateVertexShader(vertex.data(), &vs));
  GD3D9.State.SettingsChanged = 0;
  // The second argument tells a library shader (1) from a user one (0). A library pixel shader
  // leaves the settings flag alone, while a vertex shader sets it even when it belongs to the
  // library.
  Graphics_D3D9_State_SetPixelShader(library, 1);
  EXPECT_EQ(0, GD3D9.State.SettingsChanged);
  EXPECT_EQ(library, Kept().pixelShader);
  Graphics_D3D9_State_SetPixelShader(user, 0);
  EXPECT_EQ(1, GD3D9.State.SettingsChanged);
  GD3D9.State.SettingsChanged = 0;
  Graphics_D3D9_State_SetVertexShader(vs, 1);
  EXPECT_EQ(1, GD3D9.State.SettingsChanged);
  // A library shader kept by the reset; a user one removed.
  Graphics_D3D9_State_ResetVertexShader(1);
  EXPECT_EQ(vs, Kept().vertexShader);
  Graphics_D3D9_State_ResetPixelShader(1);
  EXPECT_EQ(nullptr, Kept().pixelShader);
  // With 0 even a library shader is removed, so no shader is bound when the three objects are
  // released below.
  Graphics_D3D9_State_ResetVertexShader(0);
  EXPECT_EQ(nullptr, Kept().vertexShader);
  for (IUnknown* object : {static_cast<IUnknown*>(library), static_cast<IUnknown*>(user), static_cast<IUnknown*>(vs)})
    object->Release();
}

TEST_F(D3D9StateCacheTest, BaseStateAndTextureTransforms) {
  Graphics_D3D9_State_SetCullMode(2);
  // A made-up address that must not be followed; it only shows that the base state clears the
  // remembered vertex buffer.
  GD3D9.State.VertexBuffer = reinterpret_cast<IDirect3DVertexBuffer9*>(std::intptr_t(16));
  ASSERT_EQ(0, Graphics_D3D9_State_SetBaseState());
  const DWORD coordIndex[4] = {0, 1, 1, 0};
  for (int s = 0; s < 4; ++s) EXPECT_EQ(coordIndex[s], Kept().stageStates[s][D3DTSS_TEXCOORDINDEX]) << s;
  EXPECT_EQ(DWORD(D3DCULL_NONE), Kept().renderStates[D3DRS_CULLMODE]);
  EXPECT_EQ(2, GD3D9.State.CullMode);  // the cache keeps the caller's mode
  EXPECT_EQ(nullptr, GD3D9.State.VertexBuffer);
  EXPECT_EQ(2.0f, PS(0)[3]);
  D3DMATRIX matrix{};
  matrix.m[0][0] = 2.0f;
  // Stage -1 means the draw stages; two of them are sampled here, 3 for the flag and 2 for the
  // matrix.
  Graphics_D3D9_State_SetTextureTransform(1, &matrix, -1);
  EXPECT_EQ(D3DTTFF_COUNT3, Kept().stageStates[3][D3DTSS_TEXTURETRANSFORMFLAGS]);
  EXPECT_EQ(2.0f, Kept().Transform(D3DTS_TEXTURE0 + 2).m[0][0]);
  Graphics_D3D9_State_SetTextureTransform(0, &matrix, 1);
  EXPECT_EQ(D3DTTFF_DISABLE, Kept().stageStates[1][D3DTSS_TEXTURETRANSFORMFLAGS]);
  EXPECT_EQ(0, Graphics_D3D9_State_SetTextureTransform(1, &matrix, 8));  // past the device's stages: nothing
}

TEST_F(D3D9StateCacheTest, AShaderByABadHandleIsRefused) {
  // Neither handle names a shader, so both calls fail and no pixel shader gets bound.
  EXPECT_EQ(-1, Graphics_D3D9_State_SetVertexShaderByHandle(0));
  EXPECT_EQ(-1, Graphics_D3D9_State_SetPixelShaderByHandle(-1));
  EXPECT_EQ(nullptr, Kept().pixelShader);
}

TEST_F(D3D9StateCacheTest, SamplingModeAndAddressesReachEverySampler) {
  EXPECT_EQ(-1, Graphics_D3D9_State_SetSamplingMode(3));
  ASSERT_EQ(0, Graphics_D3D9_State_SetSamplingMode(2));
  // Mode 2 makes the shrinking filter anisotropic and keeps linear for enlarging; mode 3 is out of
  // range and changes nothing.
  EXPECT_EQ(D3DTEXF_ANISOTROPIC, Kept().samplerStates[15][D3DSAMP_MINFILTER]);
  EXPECT_EQ(D3DTEXF_LINEAR, Kept().samplerStates[0][D3DSAMP_MAGFILTER]);
  // The samplers run from 0 to 15, so 16 is refused, while -1 stands for all of them.
  EXPECT_EQ(-1, Graphics_D3D9_State_SetTextureAddress(D3DTADDRESS_WRAP, 16));
  ASSERT_EQ(0, Graphics_D3D9_State_SetTextureAddress(D3DTADDRESS_MIRROR, -1));
  EXPECT_EQ(D3DTADDRESS_MIRROR, Kept().samplerStates[9][D3DSAMP_ADDRESSW]);
  ASSERT_EQ(0, Graphics_D3D9_State_SetTextureAddressU(D3DTADDRESS_WRAP, 3));
  EXPECT_EQ(D3DTADDRESS_WRAP, Kept().samplerStates[3][D3DSAMP_ADDRESSU]);
  // Setting one axis leaves the others of that sampler as they were.
  EXPECT_EQ(D3DTADDRESS_MIRROR, Kept().samplerStates[3][D3DSAMP_ADDRESSV]);
  Graphics_D3D9_State_SetMaxAnisotropy(64, -1);
  EXPECT_EQ(16u, Kept().samplerStates[3][D3DSAMP_MAXANISOTROPY]);
  // The cache holds the clamped 16, not the 64 asked for.
  EXPECT_EQ(16, GD3D9.State.MaxAnisotropy);
}

TEST_F(D3D9StateCacheTest, WithoutADeviceSettersAnswerTheirNoDeviceResult) {
  ReleaseDevice();
  // The no-device answer differs by setter: 0 here and -1 for the ones below, so callers can't
  // take 0 as proof that a value was sent.
  EXPECT_EQ(0, Graphics_D3D9_State_SetCullMode(2));
  EXPECT_EQ(-1, Graphics_D3D9_State_SetDepthBias(3));
  EXPECT_EQ(-1, Graphics_D3D9_State_SetViewport(&GD3D9.State.Viewport));
  EXPECT_EQ(-1, Graphics_D3D9_State_SetRenderTarget(nullptr, 0));
  EXPECT_EQ(-1, Graphics_D3D9_FlushVertex(0));
  // The requested mode 2 was not remembered, so the cache does not claim a state that no device
  // has.
  EXPECT_EQ(0, GD3D9.State.CullMode);
}

}  // namespace
