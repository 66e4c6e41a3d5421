// The model shader pack of the Direct3D 11 back end: the slots the model
// shader choice names are exactly the ones with code, each compiles as the
// stage its slot is chosen for, and each pair the choice makes links.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "platform/d3d11/D3D11_Internal.h"
#include "tests/fixtures/GoldenPictures.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/HalfShadowMap.h"
#include "tests/fixtures/Vertex3DRecord.h"

using namespace ViRer;

namespace {

// Every (vertex shader, pixel shader) pair the model shader choice can make,
// from the slot formulas of the choice: T vertex type, B bump, F fog, c alpha
// test, S and U gradation blends, J sphere kind, D second layer, n lights,
// K and K' light sets, g material type, L shadow maps in use (the lit pairs
// only).
std::vector<std::pair<int, int>> ChoicePairs() {
  std::vector<std::pair<int, int>> pairs;
  auto add = [&](int vs, int ps) { pairs.emplace_back(vs, ps); };
  for (int T = 0; T < 3; ++T)
    for (int B = 0; B < 2; ++B)
      for (int c = 0; c < 2; ++c) {
        const int tb = B + 2 * T;
        add(572 + tb, 1616 + c);                      // outline into a shadow map
        add(2 + 4 * tb, B);                           // depth-only
        add(602 + tb, 1616 + c);                      // into a shadow map
        for (int S = 0; S < 2; ++S) add(602 + tb, 1592 + c + 2 * S);
        for (int J = 0; J < 3; ++J) add(602 + tb, 1604 + c + 4 * J);
        for (int g = 3; g <= 8; ++g) add(608 + 4 * tb, 554 + c + 2 * g);
        for (int F = 0; F < 4; ++F) {
          add(578 + F + 4 * tb, 1626 + c);            // outline
          const int unlit = 608 + F + 4 * tb;
          for (int D = 0; D < 5; ++D) add(unlit, 1626 + c + 2 * D);
          for (int S = 0; S < 2; ++S) add(unlit, 1618 + c + 2 * S);
          add(unlit, 1622 + c);
          for (int L = 0; L < 2; ++L) {
            const int pixelLit = 2 + F + 4 * (B + 2 * (T + 3 * L));
            for (int n = 0; n < 6; ++n) {
              for (int S = 0; S < 2; ++S)
                for (int U = 0; U < 2; ++U)
                  add(pixelLit, 50 + c + 2 * (n + 6 * (B + 2 * (U + 2 * (S + 2 * L)))));
              for (int J = 0; J < 3; ++J) add(pixelLit, 242 + c + 2 * (n + 6 * (J + 3 * L)));
              for (int D = 0; D < 5; ++D) add(pixelLit, 314 + c + 2 * (n + 6 * (B + 2 * (D + 5 * L))));
            }
            for (int K = 0; K < 20; ++K) {
              const int vertexLit = 632 + K + 20 * (F + 4 * (B + 2 * (T + 3 * L)));
              for (int K2 = 0; K2 < 10; ++K2) {
                for (int S = 0; S < 2; ++S)
                  for (int U = 0; U < 2; ++U)
                    add(vertexLit, 1636 + c + 2 * (K2 + 10 * (B + 2 * (U + 2 * (S + 2 * L)))));
                for (int J = 0; J < 3; ++J) add(vertexLit, 1956 + c + 2 * (K2 + 10 * (J + 3 * L)));
                for (int D = 0; D < 5; ++D) add(vertexLit, 2076 + c + 2 * (K2 + 10 * (B + 2 * (D + 5 * L))));
              }
            }
          }
        }
      }
  return pairs;
}

class VrGraphicsD3D11ModelPackTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    ASSERT_EQ(1, Graphics_D3D11_UnpackModelShaderCode());
  }
  void TearDown() override {
    for (auto& [slot, object] : objects_) object->Release();
    GraphicsDeviceTest::TearDown();
  }
  // The slot's shader object, created on first use as the given stage.
  void* Create(int slot, bool vertex) {
    auto found = objects_.find(slot);
    if (found != objects_.end()) return found->second;
    IUnknown* object = nullptr;
    const D3D11_SHADER_CODE* code = &GD3D11.ModelShaderCode[slot];
    int failed = vertex ? Graphics_D3D11_CreateVertexShaders(code, reinterpret_cast<ID3D11VertexShader**>(&object), 1)
                        : Graphics_D3D11_CreatePixelShaders(code, reinterpret_cast<ID3D11PixelShader**>(&object), 1);
    if (failed != 0 || !object) return nullptr;
    objects_[slot] = object;
    return object;
  }
  std::map<int, IUnknown*> objects_;
};

TEST_F(VrGraphicsD3D11ModelPackTest, TheChoiceNamesExactlyTheSlotsWithCode) {
  std::set<int> vertexSlots, pixelSlots;
  for (const auto& [vs, ps] : ChoicePairs()) {
    vertexSlots.insert(vs);
    pixelSlots.insert(ps);
  }
  for (int slot = 0; slot < D3D11_MODEL_SHADER_COUNT; ++slot) {
    const bool chosen = vertexSlots.count(slot) || pixelSlots.count(slot);
    EXPECT_EQ(chosen, GD3D11.ModelShaderCode[slot].Size > 0) << "slot " << slot;
    EXPECT_FALSE(vertexSlots.count(slot) && pixelSlots.count(slot)) << "slot " << slot;
  }
  // The blocks' first per-vertex shaders give the input layouts their signature.
  for (int block = 0; block < 6; ++block) EXPECT_TRUE(vertexSlots.count(632 + 80 * block)) << block;
  // Both halves of the lit blocks are reached: the last slot of each is a
  // shadow-map one.
  for (int last : {49, 241, 313, 553, 1591, 1955, 2075, 2475}) {
    EXPECT_TRUE(vertexSlots.count(last) || pixelSlots.count(last)) << last;
  }
}

// The pairs linked: each slot with the first partner the choice gives it (a
// pair whose two slots are linked already is left out).  Together they name
// every slot of the choice.
std::vector<std::pair<int, int>> LinkedPairs() {
  std::set<int> linkedVertex, linkedPixel;
  std::vector<std::pair<int, int>> linked;
  for (const auto& [vs, ps] : ChoicePairs()) {
    if (linkedVertex.count(vs) && linkedPixel.count(ps)) continue;
    linked.emplace_back(vs, ps);
    linkedVertex.insert(vs);
    linkedPixel.insert(ps);
  }
  return linked;
}

// Thousands of compiles and links, run in kLinkParts parts (part p takes the
// linked pairs whose index leaves p over when divided by kLinkParts), so
// that each part stays short on a loaded machine; together they compile
// every slot and make every link.
constexpr int kLinkParts = 8;

class VrGraphicsD3D11ModelPackPartTest : public VrGraphicsD3D11ModelPackTest,
                                         public ::testing::WithParamInterface<int> {};

TEST_P(VrGraphicsD3D11ModelPackPartTest, EverySlotCompilesAsItsStageAndEveryChosenPairLinks) {
  auto* device = static_cast<D3D11Device*>(GD3D11.Device);
  const std::vector<std::pair<int, int>> linked = LinkedPairs();
  for (size_t index = size_t(GetParam()); index < linked.size(); index += kLinkParts) {
    const auto [vs, ps] = linked[index];
    auto* vertex = static_cast<D3D11VertexShader*>(Create(vs, true));
    auto* pixel = static_cast<D3D11PixelShader*>(Create(ps, false));
    ASSERT_TRUE(vertex) << "vertex slot " << vs;
    ASSERT_TRUE(pixel) << "pixel slot " << ps;
    EXPECT_NE(0u, device->ProgramFor({vertex->id, pixel->id, 0}, {&vertex->stage, &pixel->stage, nullptr}))
        << vs << "+" << ps;
  }
}

INSTANTIATE_TEST_SUITE_P(Parts, VrGraphicsD3D11ModelPackPartTest, ::testing::Range(0, kLinkParts));

// A triangle turned to the camera, lit by the front end's starting light
// (one directional light) or unlit, drawn by the standard 3D draw with the
// shaders its choice finds in its table; with a shadow map, its constants
// are sent once the light is set.
std::vector<Rgba> DrawTriangle(bool lighting, const HalfShadowMap* shadow) {
  const VECTOR_D eye{0, 0, -220}, at{0, 0, 0}, up{0, 1, 0};
  SetCameraLookAtD(&eye, &at, &up);
  g_GraphicsScreen.BackgroundColor[0] = g_GraphicsScreen.BackgroundColor[1] = 20;
  g_GraphicsScreen.BackgroundColor[2] = 40;
  ClearDrawTarget(nullptr);
  const float corners[3][3] = {{-60, -40, 50}, {70, -20, 20}, {-10, 60, 0}};
  Vertex3D vertices[3] = {};
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) vertices[i].position[k] = corners[i][k];
    vertices[i].normal[2] = -1.0f;
    vertices[i].normal[0] = 0.3f * float(i - 1);  // a normal that turns across the face
    vertices[i].diffuse = 0xFFC0A080;
  }
  ApplyPending3DMatrices(0);
  const int white = CreateBlankImageGraph(8, 8, 0);
  FillGraph(white, 255, 255, 255, 255);
  const auto* texture = static_cast<D3D11_IMAGE_TEXTURE*>(GetGraphRecord(white, 0)->Source->Textures[0].BackEnd);
  Graphics_D3D11_SetDrawTexture(texture->Texture, texture->View);
  Graphics_D3D11_PrepareDrawIfNeeded(D3D11_PREP_LIGHTING);
  if (!lighting) Graphics_D3D11_State_SetLighting(0);
  if (shadow) shadow->SendConstants();
  EXPECT_EQ(0, Graphics_D3D11_DrawPrimitiveViaCommonBuffer(5, 4, vertices, 3, 1));
  Graphics_Dispatch_FlushVertices(0);
  Graphics_D3D11_SetDrawTexture(nullptr, nullptr);
  ReleaseGraphHandle(white);
  return ReadScreenPicture(g_GraphicsScreen.Width, g_GraphicsScreen.Height);
}

// The rigid model programs put in place of the standard 3D draw's pair give
// its picture: per-vertex lighting by the light sets K = 10 and K' = 4 of
// one directional light in slot 0, without and with shadow maps in use
// (the half of the triangle at x < 0 in shadow), and no lighting.
struct RigidCase {
  bool lighting;
  bool shadow;
  int vertexSlot;
  int pixelSlot;  // without the alpha-test variant
};

class VrGraphicsD3D11ModelPictureTest : public VrGraphicsD3D11ModelPackTest,
                                        public ::testing::WithParamInterface<RigidCase> {};

TEST_P(VrGraphicsD3D11ModelPictureTest, RigidProgramsDrawTheStandardThreeDPicture) {
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
  std::unique_ptr<HalfShadowMap> shadow;
  if (GetParam().shadow) {
    shadow = std::make_unique<HalfShadowMap>();
    ASSERT_TRUE(shadow->Made());
  }
  const std::vector<Rgba> standard = DrawTriangle(GetParam().lighting, shadow.get());
  int vertex = -1, pixel = -1;
  ASSERT_EQ(0, Graphics_D3D11_Normal3D_ChooseShaders(g_D3D11Normal3DInputs, &vertex, &pixel));
  ASSERT_EQ(GetParam().lighting ? 3 : 0, g_D3D11Normal3DInputs.Lighting ? g_D3D11Normal3DInputs.LightTypes[0] : 0);
  ASSERT_EQ(0, g_D3D11Normal3DInputs.LightTypes[1]);
  void* kept[2] = {GD3D11.Normal3DShader[vertex], GD3D11.Normal3DShader[pixel]};
  GD3D11.Normal3DShader[vertex] = Create(GetParam().vertexSlot, true);
  GD3D11.Normal3DShader[pixel] = Create(GetParam().pixelSlot + g_D3D11Normal3DInputs.AlphaTest, false);
  ASSERT_TRUE(GD3D11.Normal3DShader[vertex] && GD3D11.Normal3DShader[pixel]);
  const std::vector<Rgba> model = DrawTriangle(GetParam().lighting, shadow.get());
  GD3D11.Normal3DShader[vertex] = kept[0];
  GD3D11.Normal3DShader[pixel] = kept[1];
  const int width = g_GraphicsScreen.Width, height = g_GraphicsScreen.Height;
  ASSERT_EQ(standard.size(), std::size_t(width * height));
  const char* name = !GetParam().lighting ? "rigid_unlit" : GetParam().shadow ? "rigid_lit_shadowed" : "rigid_lit";
  ExpectPicture(model, width, height, [&](int x, int y) { return standard[y * width + x]; }, "model_pack", name, 1);
  const Rgba background{20, 20, 40, 255};
  int drawn = 0;
  // The camera looks down the z axis, so world x = 0 is the screen's middle
  // column: with the shadow map the left side is lit by ambient light only.
  double side[2] = {0, 0};
  int count[2] = {0, 0};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgba& pixel = standard[size_t(y) * size_t(width) + size_t(x)];
      if (pixel == background) continue;
      ++drawn;
      if (std::abs(2 * x + 1 - width) < 8) continue;
      side[2 * x + 1 > width] += pixel[0] + pixel[1] + pixel[2];
      ++count[2 * x + 1 > width];
    }
  EXPECT_GT(drawn, 5000);
  ASSERT_TRUE(count[0] > 0 && count[1] > 0);
  const double left = side[0] / count[0], right = side[1] / count[1];
  if (GetParam().shadow) {
    EXPECT_LT(left, 0.6 * right);
  } else {
    EXPECT_GT(left, 0.6 * right);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, VrGraphicsD3D11ModelPictureTest,
                         ::testing::Values(RigidCase{true, false, 632 + 10, 2076 + 2 * 4},
                                           RigidCase{true, true, 632 + 10 + 20 * 4 * 6, 2076 + 2 * (4 + 10 * 2 * 5)},
                                           RigidCase{false, false, 608, 1626}));

}  // namespace
