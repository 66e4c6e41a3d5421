// The Direct3D 11 back end's lights, material, fog and matrix constants, and
// its constant buffers and depth buffer, on a live device.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/fixtures/LogCapture.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "Source/Library/Main/Windows/VrWindow_Hooks.h"

using namespace ViRer;

namespace {

// Reads back what the state setters put into the constant buffers. Word addresses a buffer by
// 4-byte words, and Light builds a light with fixed position, direction, range and red ambient, so
// the expected words can be worked out by hand.
class D3D11ConstantsTest : public GraphicsDeviceTest {
 protected:
  static float Word(int buffer, int word) { return D3D11_ReadConstantWord<float>(buffer, word); }
  static LIGHT_PARAM Light(int type, float theta, float phi) {
    LIGHT_PARAM p{};
    p.Type = type;
    p.Theta = theta;
    p.Phi = phi;
    p.Range = 3;
    p.Ambient[0] = 0.5f;
    p.Position = VECTOR{1, 2, 3};
    p.Direction = VECTOR{0, 0, 1};
    return p;
  }
};

TEST_F(D3D11ConstantsTest, HighestEnabledLightFallsToTheNextEnabledOne) {
  EXPECT_EQ(-1, Graphics_D3D11_State_SetLightEnable(6, 1));
  EXPECT_EQ(-1, Graphics_D3D11_State_SetLightEnable(-1, 1));
  // Lights 0, 2 and 3 are on, leaving a gap at 1. Switching 3 off makes 2 the highest. With all
  // lights off the value is also 0, so 0 alone does not tell whether light 0 is on.
  for (int light : {0, 2, 3}) Graphics_D3D11_State_SetLightEnable(light, 1);
  EXPECT_EQ(3, g_D3D11FixedFunction.HighestLight);
  Graphics_D3D11_State_SetLightEnable(3, 0);
  EXPECT_EQ(2, g_D3D11FixedFunction.HighestLight);
  Graphics_D3D11_State_SetLightEnable(2, 0);
  Graphics_D3D11_State_SetLightEnable(0, 0);
  EXPECT_EQ(0, g_D3D11FixedFunction.HighestLight);
}

TEST_F(D3D11ConstantsTest, LightBlockWordsFollowTheLightAndTheView) {
  MATRIX view{};
  for (int i = 0; i < 4; ++i) view.m[i][i] = 1;
  // The translation sits in row 3. The light at x = 1 becomes 11 in view space, which the position
  // words show.
  view.m[3][0] = 10;  // translation x
  Graphics_D3D11_State_SetViewMatrix(&view);
  const LIGHT_PARAM spot = Light(2, 0.5f, 1.5f), narrow = Light(2, 1.0f, 1.0f);
  Graphics_D3D11_State_SetLightState(1, &spot);
  // Each light takes 28 words, so light 1 starts at word 28 and light 2 at word 56. The word after
  // the position holds the range squared, 3 * 3 = 9.
  const int b = 28;
  EXPECT_EQ(2, D3D11_ReadConstantWord<int>(CB_COMMON, b));
  EXPECT_EQ((std::vector<float>{11, 2, 3, 9}),
            (std::vector<float>{Word(0, b + 4), Word(0, b + 5), Word(0, b + 6), Word(0, b + 7)}));
  EXPECT_FLOAT_EQ(1.0f, Word(0, b + 10));  // the direction ignores the translation
  // The cone angles are halved before the cosine: phi 1.5 gives cos(0.75). Word 19 is the falloff
  // scale, 1 / (cos(0.25) - cos(0.75)), about 4.2.
  EXPECT_FLOAT_EQ(std::cos(0.75f), Word(0, b + 15));
  EXPECT_NEAR(1.0 / (std::cos(0.25) - std::cos(0.75)), Word(0, b + 19), 1e-3);
  EXPECT_FLOAT_EQ(0.5f, Word(0, b + 20));  // not enabled: its own ambient
  Graphics_D3D11_State_SetLightState(2, &narrow);
  // With theta equal to phi the cosine difference is zero, so a fixed 100000 stands in for the
  // division.
  EXPECT_FLOAT_EQ(100000.0f, Word(0, 2 * 28 + 19));
  view.m[3][0] = -1;
  // A new view matrix also recomputes lights that were set earlier: 1 - 1 = 0 without another
  // SetLightState call.
  Graphics_D3D11_State_SetViewMatrix(&view);
  EXPECT_FLOAT_EQ(0.0f, Word(0, b + 4));
  EXPECT_FLOAT_EQ(-1.0f, Word(CB_VERTEX_BASE, 32 + 3));  // column 0 stored as row 0
}

TEST_F(D3D11ConstantsTest, MaterialAndAmbientWords) {
  MATERIAL_PARAM material{};
  material.Ambient[0] = 0.5f;
  material.Emissive[0] = 0.25f;
  material.Diffuse[2] = 0.75f;
  material.Power = 0;
  const float ambient[4] = {0.5f, 0, 0, 0};
  Graphics_D3D11_State_SetGlobalAmbient(ambient);
  ASSERT_EQ(0, Graphics_D3D11_State_SetMaterial(&material));
  // A specular power of 0 is stored as a tiny positive number, so the constant is never exactly
  // zero.
  EXPECT_FLOAT_EQ(1e-11f, Word(CB_COMMON, 180));
  EXPECT_FLOAT_EQ(0.75f, Word(CB_COMMON, 170));
  // Global ambient times material ambient plus emissive: 0.5 * 0.5 + 0.25 = 0.5.
  EXPECT_FLOAT_EQ(0.5f * 0.5f + 0.25f, Word(CB_COMMON, 176));
  LIGHT_PARAM light = Light(1, 0, 0);
  light.Ambient[0] = 0.8f;
  Graphics_D3D11_State_SetLightState(0, &light);
  Graphics_D3D11_State_SetLightEnable(0, 1);
  // Once the light is enabled, its ambient word holds the product with the material's ambient, 0.8
  // * 0.5 = 0.4.
  EXPECT_FLOAT_EQ(0.8f * 0.5f, Word(CB_COMMON, 20));
}

TEST_F(D3D11ConstantsTest, UnchangedSettersNeitherFlushNorMark) {
  Graphics_D3D11_State_SetFogColor(0x336699);
  EXPECT_EQ((std::vector<float>{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f}),
            (std::vector<float>{Word(0, 188), Word(0, 189), Word(0, 190), Word(0, 191)}));
  Graphics_D3D11_State_SetFogStartEnd(10, 110);
  // The two fog words are an offset and a slope over depth: (110 - 60) / (110 - 10) = 0.5.
  EXPECT_FLOAT_EQ(0.5f, Word(0, 184) + 60 * Word(0, 185));  // the linear factor at depth 60
  Graphics_D3D11_State_SetSpecularEnable(0);
  Graphics_D3D11_State_SetLightEnable(4, 0);
  Graphics_D3D11_State_SetTextureTransform(0, nullptr);
  // The setters above bring the state to known values. The commit and the cleared PrepareNeeded
  // then give a clean start, so any mark seen later comes from the repeated calls.
  Graphics_D3D11_State_Commit();
  GD3D11.State.PrepareNeeded = 0;
  int flushes = g_GraphicsSystem.FlushRequestCount;
  Graphics_D3D11_State_SetFogColor(0x336699);
  Graphics_D3D11_State_SetSpecularEnable(0);
  Graphics_D3D11_State_SetLightEnable(4, 0);
  Graphics_D3D11_State_SetTextureTransform(0, nullptr);
  EXPECT_EQ(flushes, g_GraphicsSystem.FlushRequestCount);
  EXPECT_EQ(0, GD3D11.State.PrepareNeeded);
  EXPECT_EQ(0, GD3D11.ConstantBuffers[CB_COMMON]->Changed);
  // Unchanged fog range: still a flush and the mark, constants untouched.
  Graphics_D3D11_State_SetFogStartEnd(10, 110);
  EXPECT_LT(flushes, g_GraphicsSystem.FlushRequestCount);
  EXPECT_EQ(1, GD3D11.State.PrepareNeeded);
  EXPECT_EQ(0, GD3D11.ConstantBuffers[CB_COMMON]->Changed);
  // Start equal to end would divide by zero; the constants must stay finite all the same.
  Graphics_D3D11_State_SetFogStartEnd(5, 5);
  EXPECT_TRUE(std::isfinite(Word(0, 184)) && std::isfinite(Word(0, 185)));
}

TEST_F(D3D11ConstantsTest, ConstantBufferSizeAndReleasedBindings) {
  const std::u16string log = CaptureLibraryLog([] { EXPECT_EQ(nullptr, Graphics_D3D11_ConstantBuffer_Create(24, 0)); });
  EXPECT_NE(std::u16string::npos, log.find(u"定数バッファのサイズは１６の倍数である必要があります"));
  D3D11_CONSTANT_BUFFER* buffer = Graphics_D3D11_ConstantBuffer_Create(32, 0);
  ASSERT_NE(nullptr, buffer);
  // Direct3D 11 has 14 constant buffer slots per stage, 0 to 13, so two buffers from slot 13 run
  // past the end.
  EXPECT_EQ(-1, Graphics_D3D11_ConstantBuffer_SetPS(13, 2, &buffer));
  ASSERT_EQ(0, Graphics_D3D11_ConstantBuffer_SetPS(1, 1, &buffer));
  EXPECT_EQ(buffer->Buffer, GD3D11.State.PSConstantBuffers[1]);
  // Release also clears the slot in the tracked state, which would otherwise keep a pointer to a
  // freed buffer.
  Graphics_D3D11_ConstantBuffer_Release(buffer);
  EXPECT_EQ(nullptr, GD3D11.State.PSConstantBuffers[1]);
}

TEST_F(D3D11ConstantsTest, DepthBitsPickTheDepthFormats) {
  // Pairs of depth bits and index into DepthTextureFormat. 24 and 32 have their own entries; other
  // values, 0 included, use entry 0, and DepthBits then reads 16.
  const int cases[][2] = {{24, 1}, {32, 2}, {20, 0}, {0, 0}};
  for (const auto& c : cases) {
    g_GraphicsScreen.DepthBits = c[0];
    ASSERT_EQ(0, Graphics_D3D11_CreateDepthBuffer());
    D3D11_TEXTURE2D_DESC desc{};
    GD3D11.DepthBufferTexture->GetDesc(&desc);
    EXPECT_EQ(GD3D11.DepthTextureFormat[c[1]], desc.Format) << c[0];
    EXPECT_EQ(GD3D11.DepthBufferDSV, GD3D11.State.DepthView);
  }
  EXPECT_EQ(16, g_GraphicsScreen.DepthBits);
}

}  // namespace

namespace {

TEST_F(D3D11ConstantsTest, DispatchersReachTheSettersAndPassOnlyLightResults) {
  EXPECT_EQ(0, Graphics_Dispatch_SetFogColor(0x102030));
  EXPECT_FLOAT_EQ(0x20 / 255.0f, Word(CB_COMMON, 189));
  EXPECT_EQ(-1, Graphics_Dispatch_SetLightEnable(7, 1));
  // A null matrix makes the setter fail, yet the dispatcher returns 0. SetLightEnable is the one
  // here whose -1 comes through, so callers cannot detect other failures by the result.
  EXPECT_EQ(0, Graphics_Dispatch_SetViewMatrix(nullptr));  // the setter's -1 is not passed on
  EXPECT_EQ(0, Graphics_Dispatch_SetFogMode(3));
  EXPECT_EQ(3, g_D3D11FixedFunction.FogMode);
}

// A lit draw after the light set changed sends the lights in use (the
// default directional light) with lighting on, not only the lighting switch.
TEST_F(D3D11ConstantsTest, ChangedLightSetSendsTheLightsOnTheNextLitDraw) {
  // Light 0 starts switched off, so finding it enabled afterwards proves that the draw preparation
  // sent it. Preparing also clears LightSetChanged.
  Graphics_D3D11_State_SetLightEnable(0, 0);
  g_LightSystem.ForceAll = 1;
  g_DrawState.LightSetChanged = 1;
  Graphics_D3D11_PrepareDraw(D3D11_PREP_LIGHTING);
  EXPECT_EQ(0, g_DrawState.LightSetChanged);
  EXPECT_EQ(1, g_D3D11FixedFunction.Lighting);
  EXPECT_EQ(1, g_D3D11FixedFunction.LightEnabled[0]);
  EXPECT_EQ(3, g_D3D11FixedFunction.Lights[0].Type);  // directional
}

}  // namespace
