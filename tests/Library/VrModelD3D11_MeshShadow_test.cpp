// The Direct3D 11 model draw with shadow maps in use: a lit square drawn
// through the model driver, half of it behind a caster in the shadow map
// of its light, is lit by its emissive colour alone in that half, with the
// shadow programs of the per-vertex and of the per-pixel light sets; a toon
// square (type 1, the default ramps) is darker in that half.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/VrModel_Skinning.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrModelD3D11.h"
#include "tests/fixtures/GoldenPictures.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/HalfShadowMap.h"
#include "tests/fixtures/ModelWriter.h"

using namespace ViRer;

namespace {

constexpr float kHalf = 80.0f;     // the square spans -80 .. 80 in x and y at z = 0
constexpr float kEmissive = 0.2f;  // all that lights the shadowed half

struct ShadowCase {
  const char* name;
  int lights;  // lights in use: 4 takes the per-pixel set
  int materialType;
  int vertexSlot;  // the shadow-map half's programs for a rigid, unbumped, unfogged mesh
  int pixelSlot;
};

void PrintTo(const ShadowCase& c, std::ostream* out) { *out << c.name; }

class ModelD3D11MeshShadowTest : public GraphicsDeviceTest, public ::testing::WithParamInterface<ShadowCase> {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    ASSERT_EQ(0, MDL_StartModule());
    ModelBaseDesc desc;
    ModelFrameDesc frame;
    ModelMeshDesc mesh;
    mesh.Lists = {ModelList(0, 4, 6)};
    mesh.UseVertexDiffuse = 1;
    frame.Meshes.push_back(mesh);
    desc.Frames.push_back(frame);
    base_ = WriteModelBase(desc);
    ASSERT_GE(base_, 0);
    model_ = WriteModelInstance(base_);
    ASSERT_GE(model_, 0);
    BuildSquare();
  }
  void TearDown() override {
    DeleteAllLightHandles();
    MDL_EndModule();
    GraphicsDeviceTest::TearDown();
  }
  // A white square facing the camera (normals toward -z), white vertex
  // colours, no blending and no culling, emissive kEmissive.
  void BuildSquare() {
    MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(model_);
    MDL_TRIANGLE_LIST_BASE_RECORD& list = model->Base->TriangleLists[0];
    const float corners[4][3] = {{-kHalf, -kHalf, 0}, {kHalf, -kHalf, 0}, {kHalf, kHalf, 0}, {-kHalf, kHalf, 0}};
    BYTE* records = const_cast<BYTE*>(MDL_AlignVertexStart(list.VertexData.Block));
    for (int v = 0; v < 4; ++v) std::memcpy(records + 32 * v, corners[v], sizeof corners[v]);
    const uint16_t order[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(const_cast<uint16_t*>(list.Indices), order, sizeof order);
    for (int v = 0; v < 4; ++v) {
      auto* vertex = const_cast<MDL_MESH_VERTEX*>(MDL_MeshVertexOf(list, v));
      std::memset(vertex->Diffuse, 255, 4);
      std::memset(vertex->Specular, 0, 4);
    }
    auto* normals = const_cast<MDL_NORMAL_ENTRY*>(model->Base->Frames[0].Normals);
    for (int n = 0; n < 5; ++n) normals[n] = MDL_NORMAL_ENTRY{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}};
    list.Mesh->CullMode = 0;
    MDL_MATERIAL_RECORD* material = model->Meshes[0].Material;
    material->BlendMode = 0;
    for (int c = 0; c < 4; ++c) {
      material->Diffuse[c] = 1.0f;
      material->Ambient[c] = material->Specular[c] = 0.0f;
      material->Emissive[c] = c < 3 ? kEmissive : 0.0f;
    }
    ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(base_, 0));
    const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    std::memcpy(model->Frames[0].WorldMatrix, identity, sizeof identity);
  }
  // The front end's lights: the default one turned white and along +z,
  // then count - 1 directional lights without colour; sent to the device.
  static void SetLights(int count) {
    LIGHT_HANDLE_RECORD* first = GetLightRecord(g_LightSystem.DefaultLight);
    ASSERT_NE(nullptr, first);
    first->Direction[0] = first->Direction[1] = 0.0f;
    first->Direction[2] = 1.0f;
    first->Changed = 1;
    for (int i = 1; i < count; ++i) {
      LIGHT_HANDLE_RECORD* light = GetLightRecord(CreateDirectionalLightHandle(0.0f, 0.0f, 1.0f));
      ASSERT_NE(nullptr, light);
      for (int c = 0; c < 3; ++c) light->Diffuse[c] = 0.0f;
    }
    for (int i = 0; i < g_LightSystem.UsedEnd; ++i)
      if (LIGHT_HANDLE_RECORD* light = g_LightSystem.Table[i])
        for (int c = 0; c < 3; ++c) light->Specular[c] = light->Ambient[c] = 0.0f;
    SetLightingEnable(1);
    ApplyLightsToDevice();
    ASSERT_EQ(count, g_LightSystem.DeviceCount);
  }
  int base_ = -1, model_ = -1;
};

TEST_P(ModelD3D11MeshShadowTest, TheHalfBehindTheCasterIsDarker) {
  const VECTOR eye{0.0f, 0.0f, -220.0f}, target{0.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
  ASSERT_EQ(0, SetCameraLookAt(&eye, &target, &up));
  ClearDrawTarget(nullptr);
  ASSERT_NO_FATAL_FAILURE(SetLights(GetParam().lights));
  MDL_MATERIAL_RECORD* material = MDL_GetInstanceRecord(model_)->Meshes[0].Material;
  material->Base->Type = GetParam().materialType;
  material->ToonDiffuseTexture = material->ToonSpecularTexture = -1;
  HalfShadowMap shadow;
  ASSERT_TRUE(shadow.Made());
  MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(model_);
  const int calls = g_GraphicsScreen.DrawCallCount;
  ASSERT_EQ(0, MDL_RenderModel(model));
  EXPECT_EQ(calls + 1, g_GraphicsScreen.DrawCallCount);
  ASSERT_NE(nullptr, GD3D11.ModelShader[GetParam().vertexSlot]);
  ASSERT_NE(nullptr, GD3D11.ModelShader[GetParam().pixelSlot]);
  EXPECT_EQ(GD3D11.ModelShader[GetParam().vertexSlot], static_cast<void*>(GD3D11.State.VertexShader));
  EXPECT_EQ(GD3D11.ModelShader[GetParam().pixelSlot], static_cast<void*>(GD3D11.State.PixelShader));
  const int w = g_GraphicsScreen.Width, h = g_GraphicsScreen.Height;
  const std::vector<Rgba> picture = ReadScreenPicture(w, h);
  ASSERT_EQ(size_t(w) * size_t(h), picture.size());
  // The square and the shadow's edge on the screen, from the camera matrices.
  const VECTOR_D low = ProjectWorldPosition(VECTOR_D{-kHalf, -kHalf, 0});
  const VECTOR_D high = ProjectWorldPosition(VECTOR_D{kHalf, kHalf, 0});
  const VECTOR_D edge = ProjectWorldPosition(VECTOR_D{HalfShadowMap::kEdgeX, 0, 0});
  const double left = std::min(low.x, high.x), right = std::max(low.x, high.x);
  const double top = std::min(low.y, high.y), bottom = std::max(low.y, high.y);
  const int lit = 255, dark = int(std::lround(kEmissive * 255));
  int shadowed = 0, open = 0, wrong = 0;
  double sum[2] = {0, 0};
  for (int y = int(top) + 2; y < int(bottom) - 1; ++y)
    for (int x = int(left) + 2; x < int(right) - 1; ++x) {
      const double cx = x + 0.5;
      if (std::abs(cx - edge.x) < 2.0) continue;  // the shadow map's texel at the edge blends
      const bool inShadow = cx < edge.x;
      const Rgba& c = picture[size_t(y) * size_t(w) + size_t(x)];
      const int want = inShadow ? dark : lit;
      bool good = true;
      for (int k = 0; k < 3; ++k) good = good && std::abs(c[k] - want) <= 2;
      (inShadow ? shadowed : open) += 1;
      wrong += good ? 0 : 1;
      sum[inShadow] += c[0] + c[1] + c[2];
    }
  ASSERT_GT(shadowed, 1000);
  ASSERT_GT(open, 1000);
  EXPECT_LT(sum[1] / shadowed, 0.8 * (sum[0] / open));
  if (GetParam().materialType == 0) EXPECT_EQ(0, wrong);
}

INSTANTIATE_TEST_SUITE_P(LightSets, ModelD3D11MeshShadowTest,
                         ::testing::Values(
                             // K = 10 (one directional light), K' = 4
                             ShadowCase{"PerVertex", 1, 0, 632 + 10 + 20 * 4 * 6, 2076 + 2 * (4 + 10 * 2 * 5)},
                             ShadowCase{"PerPixel", 4, 0, 2 + 4 * 6, 314 + 2 * (3 + 6 * 2 * 5)},
                             ShadowCase{"ToonPerVertex", 1, 1, 632 + 10 + 20 * 4 * 6, 1636 + 2 * (4 + 10 * 8)},
                             ShadowCase{"ToonPerPixel", 4, 1, 2 + 4 * 6, 50 + 2 * (3 + 6 * 8)}),
                         [](const ::testing::TestParamInfo<ShadowCase>& info) { return info.param.name; });

}  // namespace
