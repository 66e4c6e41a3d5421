// The fixed form of the Direct3D 9 mesh draw draws the same picture on a
// device whose programmable shaders are usable as on one without them: its
// texture stages, factor colour and processor toon lighting reach the
// device either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/VrModel_Skinning.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_StateCache.h"
#include "Source/Library/Main/Windows/VrModelD3D9.h"
#include "tests/fixtures/D3D9GraphicsStart.h"
#include "tests/fixtures/ModelWriter.h"

using namespace ViRer;

namespace {

using Picture = std::vector<unsigned>;

// The largest channel difference between two pictures.
int Difference(const Picture& a, const Picture& b) {
  int largest = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int shift = 0; shift < 32; shift += 8)
      largest = std::max(largest, std::abs(int(a[i] >> shift & 255) - int(b[i] >> shift & 255)));
  return largest;
}

class ModelD3D9FixedFormTest : public D3D9GraphicsStartTest {
 protected:
  static constexpr unsigned kBackground = 0x404040;
  static constexpr size_t kCentre = size_t(24 * kWidth + 32);
  struct Scene {
    int materialType = 1;  // toon type 1: lit on the processor
    float opacity = 0.5f;  // the factor colour's alpha byte 127
    int blendMode = 1;
  };
  // What the scene draws: the device with or without usable shaders, a
  // textured square without hardware buffers (so the fixed form), read
  // back; `shaderForm` tells whether a model vertex shader was bound.
  Picture Draw(bool shadersUsable, const Scene& scene, bool* shaderForm) {
    if (!shadersUsable) D3D9_SetCapabilities(D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 1), true);
    Picture pixels;
    Start();
    if (HasFatalFailure()) return pixels;
    EXPECT_EQ(shadersUsable ? 1 : 0, g_GraphicsSystem.ShadersUsable);
    EXPECT_EQ(0, MDL_StartModule());
    SetDrawTarget(DRAW_TARGET_BACK);
    const int texture = CreateBlankImageGraph(8, 8, 0);
    EXPECT_EQ(0, FillGraph(texture, 200, 120, 60, 255));
    MDL_INSTANCE_RECORD* model = TexturedSquare(texture, scene);
    EXPECT_NE(nullptr, model);
    if (model) {
      DrawFilledBox(0, 0, kWidth, kHeight, kBackground);
      MDL_SetupDrawState(model);
      MDL_D3D9_DrawMesh(&model->Meshes[0], -1);
      *shaderForm = GD3D9.State.VertexShader != nullptr;
      MDL_EndDrawState();
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) pixels.push_back(unsigned(GetDrawTargetPixel(x, y)));
    }
    MDL_EndModule();
    TerminateGraphicsSystem();
    D3D9_ResetTestHooks();
    return pixels;
  }
  // One mesh of one rigid list whose four vertices make a square of
  // half-size 12 round the screen centre, facing the default camera and
  // light, its first diffuse layer `texture`.
  static MDL_INSTANCE_RECORD* TexturedSquare(int texture, const Scene& scene) {
    static const uint16_t kSquare[6] = {0, 1, 2, 0, 2, 3};
    ModelBaseDesc desc;
    desc.TextureTransparent = {0};
    desc.Materials[0].DiffuseTexture = 0;
    desc.Materials[0].BlendMode = scene.blendMode;
    ModelFrameDesc frame;
    ModelMeshDesc mesh;
    mesh.Lists = {ModelList(0, 4, 6)};
    frame.Meshes = {mesh};
    desc.Frames = {frame};
    MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(WriteModelInstance(WriteModelBase(desc)));
    if (!model) return nullptr;
    model->Base->Materials[0].Type = scene.materialType;
    model->Textures[0].OverrideSet = 1;
    model->Textures[0].OverrideGraph = texture;
    MDL_TRIANGLE_LIST_BASE_RECORD& list = model->Base->TriangleLists[0];
    list.Indices = kSquare;
    list.IndexCount = 6;
    BYTE* data = const_cast<BYTE*>(MDL_AlignVertexStart(list.VertexData.Block));
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}, normal[3] = {0, 0, -1};
    for (int v = 0; v < 4; ++v) {
      const float position[3] = {32 + 12 * corners[v][0], 24 + 12 * corners[v][1], 0};
      std::memcpy(data + 32 * v, position, 12);
      std::memcpy(data + 32 * v + 16, normal, 12);
      MDL_NORMAL_ENTRY& entry =
          const_cast<MDL_NORMAL_ENTRY&>(list.Mesh->Frame->Normals[MDL_MeshVertexOf(list, v)->NormalIndex]);
      std::memcpy(entry.Normal, normal, 12);
    }
    model->Meshes[0].Base->UseVertexDiffuse = 0;
    model->Meshes[0].DrawOpacity = scene.opacity;
    MDL_FRAME_RECORD& f = model->Frames[0];
    std::memset(f.WorldMatrix, 0, sizeof(f.WorldMatrix));
    for (int i = 0; i < 3; ++i) f.WorldMatrix[i][i] = 1.0f;
    f.WorldMatrix4x4Valid = 0;
    return model;
  }
};

TEST_F(ModelD3D9FixedFormTest, DrawsTheSamePictureWhetherShadersAreUsableOrNot) {
  struct Case {
    Scene scene;
    const char* what;
  };
  const Case cases[] = {
      {{1, 0.5f, 1}, "toon type 1, factor alpha 127, blend 1"},
      {{1, 0.5f, 11}, "toon type 1, factor alpha 127, blend 11 (factor by its alpha)"},
      {{2, 0.5f, 1}, "toon type 2, factor alpha 127"},
      {{0, 0.5f, 1}, "plain material, factor alpha 127"},
      {{1, 1.0f, 1}, "toon type 1, white factor"},
  };
  for (const Case& c : cases) {
    bool shaderForm = true;
    const Picture without = Draw(false, c.scene, &shaderForm);
    ASSERT_FALSE(HasFatalFailure()) << c.what;
    EXPECT_FALSE(shaderForm) << c.what;
    shaderForm = true;
    const Picture with = Draw(true, c.scene, &shaderForm);
    ASSERT_FALSE(HasFatalFailure()) << c.what;
    EXPECT_FALSE(shaderForm) << c.what;  // no buffers built: the fixed form
    ASSERT_EQ(without.size(), with.size()) << c.what;
    EXPECT_LE(Difference(without, with), 2) << c.what;
    const unsigned centre = with[kCentre];
    EXPECT_NE(0xFF000000u | kBackground, centre) << c.what;
    if (c.scene.materialType != 0) continue;
    // The plain material shows the texture's colour order at the centre.
    const int red = int(centre >> 16 & 255), green = int(centre >> 8 & 255), blue = int(centre & 255);
    EXPECT_GT(red, green) << c.what;
    EXPECT_GT(green, blue) << c.what;
  }
}

// The factor colour's alpha reaches the picture in the fixed form on a
// device with usable shaders: at half opacity the square's colour mixes
// with the background by the factor's alpha byte 127.
TEST_F(ModelD3D9FixedFormTest, HalfOpacityMixesTheSquareWithTheBackgroundOnAShaderDevice) {
  bool shaderForm = true;
  const Picture full = Draw(true, Scene{0, 1.0f, 1}, &shaderForm);
  ASSERT_FALSE(HasFatalFailure());
  const Picture half = Draw(true, Scene{0, 0.5f, 1}, &shaderForm);
  ASSERT_FALSE(HasFatalFailure());
  for (int shift = 0; shift < 24; shift += 8) {
    const int square = int(full[kCentre] >> shift & 255), background = int(kBackground >> shift & 255);
    const int mixed = int(half[kCentre] >> shift & 255);
    EXPECT_NEAR(mixed, (square * 127 + background * 128) / 255.0, 3) << shift;
  }
  EXPECT_GT(int(full[kCentre] >> 16 & 255), int(full[kCentre] & 255) + 40);
}

}  // namespace
