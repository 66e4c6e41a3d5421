// The Direct3D 9 back end's shaders: the library's shader objects made on a
// stand-in device from the built-in pack, the shader-version rule, the
// model variants' answers and the filter code table's layout and bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Source/Library/Main/VrArchive_.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_ModelShader.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Shader.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "tools/Base64Writer.h"
#include "tests/fixtures/D3D9BackEndFixture.h"
#include "tools/LzPacker.h"

using namespace ViRer;

namespace {

class D3D9ShaderTest : public D3D9BackEndTest {
 protected:
  void TearDown() override {
    Graphics_D3D9_Shader_ReleaseAll();
    Graphics_D3D9_ReleaseShaderPack();
    g_D3D9FilterCodePack = {nullptr, 0};
    D3D9BackEndTest::TearDown();
  }
  // A packed text of these bytes as the shader packs hold them.
  void UseFilterCodes(const std::vector<uint8_t>& image) {
    std::vector<uint8_t> packed = LzPack(image);
    // The text is kept in a member because the global pack stores only a pointer to it.
    text = EncodeBase64Text(packed.data(), packed.size());
    g_D3D9FilterCodePack = {text.data(), 0};
  }
  std::string text;
};

TEST_F(D3D9ShaderTest, ShaderModelTwoMakesEveryLibraryShader) {
  GD3D9.Caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
  GD3D9.Caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
  ASSERT_EQ(1, Graphics_D3D9_Shader_Setup());
  ASSERT_EQ(1, g_GraphicsSystem.ShadersUsable);
  // A reference, not a copy, so the checks after the release below see the cleared pointers.
  const GRAPHICS_D3D9_SHADER_STATE& s = GD3D9.Shader;
  EXPECT_NE(nullptr, s.Base2DVertexShader);
  for (auto& byRecipe : s.NoTexPixelShaders)
    for (auto* shader : byRecipe) EXPECT_NE(nullptr, shader);
  int textured = 0;
  for (auto& a : s.TexPixelShaders)
    for (auto& b : a)
      for (auto& c : b)
        for (auto& d : c)
          for (auto* shader : d) textured += shader != nullptr;
  // The last slot read below, [3][6][1][1][1], implies at least 4 x 7 x 2 x 2 x 2 = 224 slots.
  EXPECT_EQ(224, textured);
  EXPECT_NE(nullptr, s.MaskPixelShader);
  for (auto& byChannel : s.MaskChannelPixelShaders)
    for (auto* shader : byChannel) EXPECT_NE(nullptr, shader);
  EXPECT_EQ(0.5f, Kept().pixelFloats[0][1]);
  EXPECT_EQ(1.0f, Kept().vertexFloats[0][1]);
  // The light combinations are numbered once the packs are open.
  EXPECT_EQ(83, s.SixLightIndex[3][3][3][3][3][3]);
  EXPECT_EQ(19, s.ThreeLightIndex[3][3][3]);
  EXPECT_EQ(9, s.ThreeClassIndex[2][2][2]);
  EXPECT_EQ(3, s.ThreeClassTypes[9][0]);
  Graphics_D3D9_Shader_ReleaseAll();
  EXPECT_EQ(nullptr, s.Base2DVertexShader);
  EXPECT_EQ(nullptr, s.TexPixelShaders[3][6][1][1][1]);
}

TEST_F(D3D9ShaderTest, AVertexShaderVersionBelowTwoKeepsTheFixedPipeline) {
  GD3D9.Caps.VertexShaderVersion = D3DVS_VERSION(1, 1);
  GD3D9.Caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
  // Set-up still reports success: pixel shader 3.0 does not make up for vertex shader 1.1, but the
  // back end can go on without shaders. Binding a model shader then answers 0 and leaves the
  // device's vertex shader empty.
  ASSERT_EQ(1, Graphics_D3D9_Shader_Setup());
  EXPECT_EQ(0, g_GraphicsSystem.ShadersUsable);
  EXPECT_EQ(nullptr, GD3D9.Shader.Base2DVertexShader);
  EXPECT_EQ(0, Graphics_D3D9_ModelShader_Bind(0, 0, 0, 0));
  EXPECT_EQ(nullptr, Kept().vertexShader);
}

TEST_F(D3D9ShaderTest, FilterCodesFollowOneAnotherFromByte1024AndMayNotRunPastTheImage) {
  // The first 1024 bytes are 512 sizes of two bytes each, low byte first. A size of 300 (0x012C)
  // for entry 7 is stored as 0x2C, 0x01 at bytes 14 and 15.
  std::vector<uint8_t> image(1024, 0);
  auto put = [&](int entry, int size) {
    image[2 * entry] = uint8_t(size);
    image[2 * entry + 1] = uint8_t(size >> 8);
  };
  put(3, 5);
  put(7, 300);
  image.insert(image.end(), 305, 0xAB);
  UseFilterCodes(image);
  ASSERT_EQ(1, Graphics_D3D9_UnpackShaderPack());
  const BYTE* start = static_cast<const BYTE*>(GD3D9.Shader.PackImage[1]);
  // Size 0 means no code, so the pointer stays null and the entry takes no room. Entry 3 starts at
  // 1024, and its 5 bytes put entry 7 at 1029.
  EXPECT_EQ(nullptr, GD3D9.Shader.FilterCodes[0]);
  EXPECT_EQ(start + 1024, GD3D9.Shader.FilterCodes[3]);
  EXPECT_EQ(start + 1029, GD3D9.Shader.FilterCodes[7]);
  EXPECT_EQ(300, GD3D9.Shader.FilterCodeSizes[7]);
  EXPECT_EQ(1, Graphics_D3D9_UnpackShaderPack());  // once unpacked, done
  // Without this release the next unpack would answer 1 at once and never look at the changed
  // image.
  Graphics_D3D9_ReleaseShaderPack();
  // The sizes now add up to 306 while 305 code bytes follow the table. The failed unpack must
  // leave nothing behind, neither the first image nor the opened base archive.
  put(9, 1);  // one byte more than the image holds
  UseFilterCodes(image);
  EXPECT_EQ(0, Graphics_D3D9_UnpackShaderPack());
  EXPECT_EQ(nullptr, GD3D9.Shader.PackImage[0]);
  EXPECT_EQ(0, GD3D9.Shader.BaseArchive.Opened);
}

}  // namespace

namespace {

// Every filter shader the Direct3D 9 filters name is a member of the filter
// archive that the stand-in device compiles as a pixel shader.
TEST_F(D3D9ShaderTest, FilterArchiveHoldsEveryDirect3D9FilterShader) {
  static const char* const kNames[] = {
      "Gauss_08Pixel_PS.pso", "Gauss_16Pixel_PS.pso", "Gauss_32Pixel_PS.pso", "BrightClipLess.pso",
      "BrightClipLess_PMA.pso", "BrightClipFillLess.pso", "BrightClipFillLess_PMA.pso", "BrightClipGreater.pso",
      "BrightClipGreater_PMA.pso", "BrightClipFillGreater.pso", "BrightClipFillGreater_PMA.pso",
      "BrightnessScale.pso", "BrightnessScale_PMA.pso", "DownScaleX2.pso", "DownScaleX4.pso", "DownScaleX8.pso",
      "Hsb_RGB_TO_HSB.pso", "Hsb_RGB_TO_HSB_PMA.pso", "Hsb_HSB_TO_RGB.pso", "Hsb_HSB_TO_RGB_PMA.pso",
      "Hsb_HSB_HLOCK.pso", "Hsb_HSB_HLOCK_PMA.pso", "Mono.pso", "Invert.pso", "Invert_PMA.pso", "Level.pso",
      "Level_PMA.pso", "TwoColor.pso", "TwoColor_PMA.pso", "GradientMap.pso", "GradientMap_PMA.pso",
      "GradientMapRev.pso", "GradientMapRev_PMA.pso", "Replacement.pso", "Replacement_PMA.pso",
      "PremultipliedAlpha.pso", "InterpolatedAlpha.pso", "Y2uv2ToRgb.pso", "Y2uv1ToRgb.pso",
      "Y2uv2ToRgb_RRA.pso", "Y2uv1ToRgb_RRA.pso", "Bicubic.pso", "Lanczos3.pso"};
  GD3D9.Caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
  GD3D9.Caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
  ASSERT_EQ(1, Graphics_D3D9_Shader_Setup());
  VRA_Archive& archive = GD3D9.Shader.FilterArchive;
  ASSERT_EQ(1, archive.Opened);
  for (const char* name : kNames) {
    const VRA_FileEntry* entry = VRA_FindEntryUtf8(&archive, name, std::strlen(name));
    ASSERT_NE(nullptr, entry) << name;
    // The member's size is in bytes and shader code is made of 32-bit words, so the buffer is a
    // quarter as many DWORDs.
    std::vector<DWORD> words(size_t(entry->Size / 4));
    // The packed data lies at the entry's position inside the archive's memory image and is
    // decoded straight into the buffer; 0 means success.
    ASSERT_EQ(0, VRA_DecodeMember(entry, VRA_GetMemoryImage(&archive) + entry->Position, words.data())) << name;
    IDirect3DPixelShader9* shader = nullptr;
    EXPECT_EQ(D3D_OK, D3D9Dev_CreatePixelShader(words.data(), &shader)) << name;
    // A failed creation has already been reported by name, and the loop goes on to the remaining
    // shaders.
    if (shader) shader->Release();
  }
  // No shader of this back end for SSAO or the float colour scale.
  for (const char* name : {"SSAO.pso", "FloatColorScale.pso", "Hsb_HSB_BASE.pso"})
    EXPECT_EQ(nullptr, VRA_FindEntryUtf8(&archive, name, std::strlen(name))) << name;
}

}  // namespace
