// User shaders, shadow maps, their constants and the full-brightness colour
// rule of the Direct3D 11 back end.
#include <gtest/gtest.h>

#include <vector>

#include "tests/fixtures/LogCapture.h"
#include "Source/Library/Main/VrGraphics_BackEndServices.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_UserShader.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "Source/Library/Main/Windows/VrWindow_Hooks.h"

using namespace ViRer;

namespace {

// The rule worked by hand from its definition.
TEST(D3D11FullBright, RaisesTheBrightnessKeepingTheHue) {
  // Each row is the input colour followed by the expected one. The largest channel is raised to
  // 255 and the others by the same factor: 10, 10, 40 scales by 255 / 40, so 10 becomes 63.75 and
  // is expected as 64. Black has no hue and gives white. Exact halves do not all go the same way:
  // 127.5 is expected as 128 for 200, 100, 50 but as 127 for 128, 64, 0.
  const int cases[][6] = {{0, 0, 0, 255, 255, 255},     {100, 100, 100, 255, 255, 255}, {255, 0, 0, 255, 0, 0},
                          {200, 100, 50, 255, 128, 64}, {128, 64, 0, 255, 127, 0},      {50, 200, 200, 64, 255, 255},
                          {300, 0, 0, 255, 0, 0},       {10, 10, 40, 64, 64, 255}};
  for (const auto& c : cases) {
    BYTE r = 0, g = 0, b = 0;
    Graphics_RgbToMaxBrightRgb(c[0], c[1], c[2], &r, &g, &b);
    EXPECT_EQ((std::vector<int>{c[3], c[4], c[5]}), (std::vector<int>{r, g, b})) << c[0] << "," << c[1] << "," << c[2];
  }
}

using D3D11UserShaderTest = GraphicsDeviceTest;

TEST_F(D3D11UserShaderTest, ShadowMapFormatsFollowDepthAndPrecision) {
  // Columns are bit depth, precision, index into FormatTable and index into DepthTextureFormat.
  // Precision matters only at 16 bits here; 24 bits gets the same formats as 32.
  const int cases[][4] = {{16, 1, 43, 0}, {16, 0, 42, 0}, {32, 0, 44, 2}, {24, 1, 44, 2}};
  for (const auto& c : cases) {
    SHADOWMAP_HANDLE_RECORD map{};
    map.BitDepth = c[0];
    map.Precision = c[1];
    map.Width = 64, map.Height = 32;
    ASSERT_EQ(0, Graphics_D3D11_CreateShadowMapTexture(&map, 0)) << c[0];
    D3D11_TEXTURE2D_DESC colour{}, depth{};
    ShadowMapTexture(&map)->GetDesc(&colour);
    ShadowMapDepthTexture(&map)->GetDesc(&depth);
    EXPECT_EQ(GD3D11.FormatTable[c[2]], colour.Format);
    EXPECT_EQ(GD3D11.DepthTextureFormat[c[3]], depth.Format);
    EXPECT_EQ(64u, colour.Width);
    EXPECT_NE(nullptr, map.View);
    EXPECT_NE(nullptr, map.DepthView);
    // The record is a local without a handle, so its textures must be released in each pass. The
    // release also nulls the pointers.
    Graphics_D3D11_ShadowMap_Release(&map);
    EXPECT_EQ(nullptr, map.Texture);
  }
}

TEST_F(D3D11UserShaderTest, EmptyShadowSlotsSendNeutralConstants) {
  // -1 marks a slot as empty.
  for (int& slot : g_ShadowMapSlots) slot = -1;
  Graphics_D3D11_ShadowMap_UpdatePSConstants();
  Graphics_D3D11_ShadowMap_UpdateVSMatrices();
  std::vector<float> pixel, rows;
  // Words 8 to 12 of the pixel constants and words 16 to 31 of the vertex constants are read back.
  // The latter form four rows, each expected as 0, 0, 0, -1.
  for (int w = 8; w < 13; ++w) pixel.push_back(D3D11_ReadConstantWord<float>(CB_PIXEL_OTHER, w));
  for (int w = 16; w < 32; ++w) rows.push_back(D3D11_ReadConstantWord<float>(CB_VERTEX_OTHER, w));
  EXPECT_EQ((std::vector<float>{1, 0, 1, 1, 1}), pixel);
  std::vector<float> expected;
  for (int r = 0; r < 4; ++r) expected.insert(expected.end(), {0, 0, 0, -1});
  EXPECT_EQ(expected, rows);
}

TEST_F(D3D11UserShaderTest, RejectedPixelShaderIsLoggedAndItsCodeFreed) {
  // True only if this call registered the type. A type that was already registered is left in
  // place at the end.
  const bool registered = RegisterHandleType(SHADER_HANDLE_TYPE, sizeof(SHADER_HANDLE_RECORD), 16, nullptr, nullptr,
                                             nullptr, u"Shader") == 0;
  const int handle = AllocateHandle(SHADER_HANDLE_TYPE, 0, -1);
  ASSERT_NE(-1, handle);
  // Counted before the code block is allocated, so an equal count afterwards proves that the
  // failed creation freed it. The caller must not free the block again.
  const int before = GetTrackedMemoryAllocNum();
  void* code = AllocTrackedMemory(16, "test", __LINE__);
  std::memset(code, 0x5A, 16);
  int result = 0;
  const std::u16string log =
      CaptureLibraryLog([&] { result = Graphics_D3D11_Shader_Create(handle, 1, code, 16, 1, 0); });
  EXPECT_EQ(-1, result);
  EXPECT_NE(std::u16string::npos, log.find(u"ピクセルシェーダーの作成に失敗しました"));
  EXPECT_EQ(before, GetTrackedMemoryAllocNum());
  // The next handle was never allocated, so creation fails on the handle and no code is needed.
  EXPECT_EQ(-1, Graphics_D3D11_Shader_Create(handle + 1, 1, nullptr, 0, 0, 0));
  if (registered) UnregisterHandleType(SHADER_HANDLE_TYPE);
}

TEST_F(D3D11UserShaderTest, VolumeTextureIsMadeAndReleased) {
  ASSERT_EQ(0, Graphics_D3D11_CreateFullBrightVolumeTexture());
  ASSERT_NE(nullptr, g_D3D11FullBrightView);
  D3D11_TEXTURE3D_DESC desc{};
  g_D3D11FullBrightTexture->GetDesc(&desc);
  // 128 texels a side give one texel for every second value of an 8-bit channel.
  EXPECT_EQ((std::vector<UINT>{128, 128, 128}), (std::vector<UINT>{desc.Width, desc.Height, desc.Depth}));
  Graphics_D3D11_ReleaseFullBrightVolumeTexture();
  EXPECT_EQ(nullptr, g_D3D11FullBrightTexture);
}

// Every texel read back through a staging copy: (x, y, z) holds the rule's
// colour of (2x, 2y, 2z) as B, G, R, A, and the darkest 8 x 8 x 8 corner is white.
TEST_F(D3D11UserShaderTest, VolumeTextureHoldsTheRuleOfEveryTexel) {
  ASSERT_EQ(0, Graphics_D3D11_CreateFullBrightVolumeTexture());
  D3D11_TEXTURE3D_DESC desc{};
  g_D3D11FullBrightTexture->GetDesc(&desc);
  // A staging texture must have no bind flags and needs CPU read access. Size and format stay as
  // they are, since CopyResource requires them to match the source.
  desc.Usage = D3D11_USAGE_STAGING;
  desc.BindFlags = 0;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  ID3D11Texture3D* staging = nullptr;
  ASSERT_EQ(S_OK, D3D11Dev_CreateTexture3D_ASync(&desc, nullptr, &staging, 0));
  D3D11Ctx_CopyResource(staging, g_D3D11FullBrightTexture);
  D3D11_MAPPED_SUBRESOURCE mapped{};
  ASSERT_EQ(S_OK, D3D11Ctx_Map(staging, 0, D3D11_MAP_READ, 0, &mapped));
  int wrong = 0;
  for (int z = 0; z < 128; ++z)
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        // Rows and slices may be padded, so the address uses the mapped pitches and not 128 * 4.
        const BYTE* texel = static_cast<const BYTE*>(mapped.pData) + size_t(z) * mapped.DepthPitch +
                            size_t(y) * mapped.RowPitch + size_t(x) * 4;
        // White is the default, because the rule is not called for the dark corner. Its last texel
        // (7, 7, 7) stands for the colour 14, 14, 14, and from 8 on in any direction the rule
        // decides.
        BYTE r = 255, g = 255, b = 255;
        if (x >= 8 || y >= 8 || z >= 8) Graphics_RgbToMaxBrightRgb(2 * x, 2 * y, 2 * z, &r, &g, &b);
        const bool right = texel[0] == b && texel[1] == g && texel[2] == r && texel[3] == 255;
        // Reports the first three wrong texels only, while the count covers all two million or so.
        if (!right && ++wrong <= 3) ADD_FAILURE() << "texel " << x << "," << y << "," << z;
      }
  EXPECT_EQ(0, wrong);
  D3D11Ctx_Unmap_ASync(staging, 0, 0);
  D3D11Tex3D_Release(staging);
  Graphics_D3D11_ReleaseFullBrightVolumeTexture();
}

}  // namespace
