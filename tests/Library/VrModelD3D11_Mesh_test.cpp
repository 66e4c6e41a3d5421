// The Direct3D 11 model mesh set-up: the shader choice over its inputs
// (light sets, alpha test, vertex type 3), the material state (visibility,
// blend codes), and the model common buffer, checked against the slot
// formulas and light-set numbering written out here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/VrModel_Skinning.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"
#include "Source/Library/Main/Windows/VrModelD3D11.h"
#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_UserShader.h"
#include "tests/fixtures/GoldenPictures.h"
#include "tests/fixtures/D3D11BufferReadBack.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/ModelWriter.h"

using namespace ViRer;

namespace {

// The non-increasing triples over 0 .. top, in ascending order.
std::vector<std::array<int, 3>> NonIncreasingTriples(int top) {
  std::vector<std::array<int, 3>> all;
  for (int a = 0; a <= top; ++a)
    for (int b = 0; b <= top; ++b)
      for (int c = 0; c <= top; ++c)
        if (a >= b && b >= c) all.push_back({a, b, c});
  std::sort(all.begin(), all.end());
  return all;
}

int RankOf(const std::array<int, 3>& t, int top) {
  const auto all = NonIncreasingTriples(top);
  auto at = std::find(all.begin(), all.end(), t);
  return at == all.end() ? 0 : int(at - all.begin());
}

int ClassOf(int type) { return type == 3 ? 2 : type == 0 ? 0 : 1; }

TEST(ModelD3D11LightSets, RanksFollowTheOrderedNonIncreasingTriples) {
  EXPECT_EQ(20u, NonIncreasingTriples(3).size());
  EXPECT_EQ(10u, NonIncreasingTriples(2).size());
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b)
      for (int c = 0; c < 4; ++c) {
        const int types[3] = {a, b, c};
        int k = -1, k2 = -1;
        MDL_D3D11_LightSetRanks(types, &k, &k2);
        EXPECT_EQ(RankOf({a, b, c}, 3), k) << a << b << c;
        // K' ranks the classes themselves: a point before a spot rises in
        // type but not in class.
        EXPECT_EQ(RankOf({ClassOf(a), ClassOf(b), ClassOf(c)}, 2), k2) << a << b << c;
      }
}

TEST(ModelD3D11LightSets, TheNamedCases) {
  struct Case {
    int types[3];
    int k, k2;
  } cases[] = {{{3, 0, 0}, 10, 4}, {{3, 1, 0}, 11, 5}, {{1, 3, 0}, 0, 0}, {{0, 0, 0}, 0, 0}, {{1, 2, 0}, 0, 2}};
  for (const Case& c : cases) {
    int k = -1, k2 = -1;
    MDL_D3D11_LightSetRanks(c.types, &k, &k2);
    EXPECT_EQ(c.k, k);
    EXPECT_EQ(c.k2, k2);
  }
}

TEST(ModelD3D11Blend, CodesAndKeepAlphaByMode) {
  struct Case {
    int mode, mulAlpha, depthOnly, keepDest;
    bool changes;
    int code, keepAlpha;
  } cases[] = {
      {0, 0, 0, 1, true, 0, 1},   {4, 0, 1, 1, true, 4, 0},   {14, 1, 0, 0, true, 14, 0},
      {1, 0, 0, 1, true, 1, 1},   {1, 1, 0, 0, true, 17, 0},  {2, 1, 0, 1, true, 18, 1},
      {2, 0, 0, 0, true, 2, 0},   {3, 0, 1, 1, true, 16, 1},  {5, 0, 0, 0, false, 0, 0},
      {9, 0, 0, 0, false, 0, 0},  {12, 0, 0, 0, false, 0, 0}, {13, 0, 0, 0, false, 0, 0},
      {15, 0, 0, 0, false, 0, 0}, {40, 0, 0, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    int code = -1, keep = -1;
    EXPECT_EQ(c.changes, MDL_D3D11_BlendCode(c.mode, c.mulAlpha, c.depthOnly, c.keepDest, &code, &keep)) << c.mode;
    if (!c.changes) continue;
    EXPECT_EQ(c.code, code) << c.mode;
    EXPECT_EQ(c.keepAlpha, keep) << c.mode;
  }
}

// A base of one frame with one mesh of one list, and an instance of it.
void WriteOneListModel(const ModelListDesc& list, int* base, int* handle) {
  *base = WriteModelBase(OneListBase(list));
  ASSERT_GE(*base, 0);
  *handle = WriteModelInstance(*base);
  ASSERT_GE(*handle, 0);
}

// How a picture on a black background covers the triangle that the camera
// matrices project three world corners to: lit pixels inside it, and pixels
// lit outside or dark inside; pixels within `margin` of an edge are not
// judged.
struct Coverage {
  int Covered = 0, Wrong = 0;
};
Coverage CoverageOf(const std::vector<Rgba>& picture, int w, int h, const float corners[3][3], double margin,
                    int litAbove = 24) {
  double sx[3], sy[3];
  for (int v = 0; v < 3; ++v) {
    const VECTOR_D p = ProjectWorldPosition(VECTOR_D{corners[v][0], corners[v][1], corners[v][2]});
    sx[v] = p.x, sy[v] = p.y;
  }
  // 1 inside, -1 outside, 0 within the margin of an edge.
  auto inside = [&](double x, double y) {
    int sign = 0;
    for (int e = 0; e < 3; ++e) {
      const int a = e, b = (e + 1) % 3;
      const double ex = sx[b] - sx[a], ey = sy[b] - sy[a];
      const double d = (ex * (y - sy[a]) - ey * (x - sx[a])) / std::sqrt(ex * ex + ey * ey);
      const int s = d > margin ? 1 : d < -margin ? -1 : 0;
      if (s == 0) return 0;
      if (sign == 0) sign = s;
      if (s != sign) return -1;
    }
    return 1;
  };
  Coverage out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int in = inside(x + 0.5, y + 0.5);
      if (in == 0) continue;
      const Rgba& c = picture[size_t(y) * size_t(w) + size_t(x)];
      const bool lit = c[0] + c[1] + c[2] > litAbove;  // the background is black
      out.Covered += in == 1 && lit ? 1 : 0;
      out.Wrong += (in == 1) != lit ? 1 : 0;
    }
  return out;
}

// The model drawn at the world origin (frame 0 unmoved) by a camera 220
// units before it, on a cleared screen, in one draw call; the screen read
// back.
void DrawOneDrawCall(MDL_INSTANCE_RECORD* model, std::vector<Rgba>* picture) {
  const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  std::memcpy(model->Frames[0].WorldMatrix, identity, sizeof identity);
  const VECTOR eye{0.0f, 0.0f, -220.0f}, target{0.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
  ASSERT_EQ(0, SetCameraLookAt(&eye, &target, &up));
  ClearDrawTarget(nullptr);
  const int calls = g_GraphicsScreen.DrawCallCount;
  ASSERT_EQ(0, MDL_RenderModel(model));
  EXPECT_EQ(calls + 1, g_GraphicsScreen.DrawCallCount);
  const int w = g_GraphicsScreen.Width, h = g_GraphicsScreen.Height;
  *picture = ReadScreenPicture(w, h);
  ASSERT_EQ(size_t(w) * size_t(h), picture->size());
}

class ModelD3D11MeshTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    ASSERT_EQ(0, MDL_StartModule());
    ASSERT_NO_FATAL_FAILURE(WriteOneListModel(ModelListDesc{}, &base_, &model_));
    mesh_ = &MDL_GetInstanceRecord(model_)->Meshes[0];
    savedDeviceCount_ = g_LightSystem.DeviceCount;
  }
  void TearDown() override {
    g_LightSystem.DeviceCount = savedDeviceCount_;
    MDL_EndModule();
    GraphicsDeviceTest::TearDown();
  }
  // Lighting on with the given light types in slots 0 to 5 (0 off).
  static void SetLights(std::array<int, 6> types) {
    Graphics_D3D11_State_SetLighting(1);
    for (int i = 0; i < 6; ++i) {
      if (types[i]) {
        LIGHT_PARAM light{};
        light.Type = types[i];
        light.Direction = VECTOR{0, 0, 1};
        light.Diffuse[0] = light.Diffuse[1] = light.Diffuse[2] = light.Diffuse[3] = 1.0f;
        light.Range = 100.0f;
        light.Attenuation0 = 1.0f;
        Graphics_D3D11_State_SetLightState(i, &light);
      }
      Graphics_D3D11_State_SetLightEnable(i, types[i] != 0);
    }
  }
  void ExpectBound(int vertexSlot, int pixelSlot) const {
    ASSERT_NE(nullptr, GD3D11.ModelShader[vertexSlot]) << vertexSlot;
    ASSERT_NE(nullptr, GD3D11.ModelShader[pixelSlot]) << pixelSlot;
    EXPECT_EQ(GD3D11.ModelShader[vertexSlot], static_cast<void*>(GD3D11.State.VertexShader)) << vertexSlot;
    EXPECT_EQ(GD3D11.ModelShader[pixelSlot], static_cast<void*>(GD3D11.State.PixelShader)) << pixelSlot;
  }
  int base_ = -1, model_ = -1;
  MDL_MESH_RECORD* mesh_ = nullptr;
  int savedDeviceCount_ = 0;
};

// Per-vertex (stage 2) slots of a non-toon rigid mesh, no fog, no bump, no
// shadow map, from the table: VS 632 + K, PS 2076 + c + 2K'.
TEST_F(ModelD3D11MeshTest, ShaderSetupChoosesTheSlotsOfItsInputs) {
  struct Case {
    const char* name;
    std::array<int, 6> lights;
    int lighting;
    int vertexType;
    int alphaTest, alphaFunc;
    int frontEndLights;
    int vertexSlot, pixelSlot;
    int perPixelSetting = 0;
  } cases[] = {
      {"no light enabled", {0, 0, 0, 0, 0, 0}, 1, 0, 0, 0, 0, 632, 2076},
      {"one directional", {3, 0, 0, 0, 0, 0}, 1, 0, 0, 0, 1, 632 + 10, 2076 + 2 * 4},
      {"directional then point", {3, 1, 0, 0, 0, 0}, 1, 0, 0, 0, 2, 632 + 11, 2076 + 2 * 5},
      {"point then directional", {1, 3, 0, 0, 0, 0}, 1, 0, 0, 0, 2, 632, 2076},
      {"vertex type 3 as 0", {3, 0, 0, 0, 0, 0}, 1, 3, 0, 0, 1, 632 + 10, 2076 + 2 * 4},
      {"four weights", {3, 0, 0, 0, 0, 0}, 1, 1, 0, 0, 1, 632 + 10 + 20 * 4 * 2, 2076 + 2 * 4},
      {"alpha test 5 as none", {3, 0, 0, 0, 0, 0}, 1, 0, 1, 5, 1, 632 + 10, 2076 + 2 * 4},
      {"alpha test 4", {3, 0, 0, 0, 0, 0}, 1, 0, 1, 4, 1, 632 + 10, 2076 + 1 + 2 * 4},
      // Four lights in use: the per-pixel pair, VS 2 + 4(B + 2T), PS 314 + c + 2(n - 1).
      {"four lights", {3, 3, 3, 3, 0, 0}, 1, 0, 0, 0, 4, 2, 314 + 2 * 3},
      // The back end's per-pixel setting takes the per-pixel pair with one light.
      {"per-pixel setting, one light", {3, 0, 0, 0, 0, 0}, 1, 0, 0, 0, 1, 2, 314, 1},
      {"per-pixel setting, four weights", {3, 3, 0, 0, 0, 0}, 1, 1, 0, 0, 2, 2 + 4 * 2, 314 + 2 * 1, 1},
      // With no light enabled the per-pixel pair is not usable.
      {"per-pixel setting, no light", {0, 0, 0, 0, 0, 0}, 1, 0, 0, 0, 0, 632, 2076, 1},
      {"lighting off", {3, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 1, 608, 1626},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLights(c.lights);
    Graphics_D3D11_State_SetLighting(c.lighting);
    g_LightSystem.DeviceCount = c.frontEndLights;
    GD3D11.PerPixelLighting = c.perPixelSetting;
    mesh_->Material->AlphaTest = c.alphaTest;
    mesh_->Material->AlphaTestFunc = c.alphaFunc;
    mesh_->Material->AlphaTestRef = 128;
    ASSERT_EQ(1, MDL_D3D11_ShaderSetup(mesh_, c.vertexType, 0));
    ExpectBound(c.vertexSlot, c.pixelSlot);
    const float reference = c.alphaTest ? 128.0f / 255.0f : -1.0f / 255.0f;
    EXPECT_EQ(reference, D3D11_ReadConstantWord<float>(CB_PIXEL_BASE, 5));
    const int T = c.vertexType == 3 ? 0 : c.vertexType;
    EXPECT_EQ(GD3D11.ModelInputLayout[T], GD3D11.State.InputLayout);
  }
}

// The per-pixel setting does not outlive the device: a device restore sets
// the back end up again with it cleared, and one light is lit per vertex.
TEST_F(ModelD3D11MeshTest, PerPixelSettingIsClearedByADeviceSetUp) {
  SetLights({3, 0, 0, 0, 0, 0});
  g_LightSystem.DeviceCount = 1;
  GD3D11.PerPixelLighting = 1;
  ASSERT_EQ(1, MDL_D3D11_ShaderSetup(mesh_, 0, 0));
  ExpectBound(2, 314);
  ASSERT_EQ(0, ResetGraphicsDevice());
  EXPECT_EQ(0, GD3D11.PerPixelLighting);
  SetLights({3, 0, 0, 0, 0, 0});
  ASSERT_EQ(1, MDL_D3D11_ShaderSetup(mesh_, 0, 0));
  ExpectBound(632 + 10, 2076 + 2 * 4);
}

TEST_F(ModelD3D11MeshTest, OutlineAndToonChoices) {
  SetLights({3, 0, 0, 0, 0, 0});
  g_LightSystem.DeviceCount = 1;
  mesh_->Material->Base->Type = 1;
  ASSERT_EQ(1, MDL_D3D11_ShaderSetup(mesh_, 0, 1));
  ExpectBound(578, 1626);
  ASSERT_EQ(1, MDL_D3D11_ShaderSetup(mesh_, 0, 0));
  ExpectBound(632 + 10, 1636 + 2 * 4);
  mesh_->Material->Base->Type = 2;
  ASSERT_EQ(1, MDL_D3D11_ShaderSetup(mesh_, 2, 0));
  ExpectBound(632 + 10 + 20 * 4 * 4, 1956 + 2 * 4);
}

// A shader handle of the kind made from code; -1 when the device refuses it.
int ShaderHandleFromCode(int kind, const void* code, int size) {
  const int handle = AllocateHandle(SHADER_HANDLE_TYPE, 0, -1);
  if (handle == -1) return -1;
  if (Graphics_D3D11_Shader_Create(handle, kind, const_cast<void*>(code), size, 0, 0) != 0) {
    FreeHandle(handle);
    return -1;
  }
  return handle;
}

const char kPassThroughGeometry[] =
    "#version 450 core\n"
    "layout(triangles) in;\n"
    "layout(triangle_strip, max_vertices = 3) out;\n"
    "void main() {\n"
    "  for (int i = 0; i < 3; ++i) { gl_Position = gl_in[i].gl_Position; EmitVertex(); }\n"
    "  EndPrimitive();\n"
    "}\n";

// Shader handles of the three kinds, from the model pack's vertex slot 632,
// its pixel slot 2076 and a pass-through geometry shader.
struct ShaderHandles {
  int Vertex = -1, Pixel = -1, Geometry = -1;
  void* Object(int handle) const { return GetShaderRecord(handle, 1)->Shader; }
  void Free() const {
    for (int handle : {Vertex, Pixel, Geometry})
      if (handle != -1) FreeHandle(handle);
  }
};
ShaderHandles MakeShaderHandles() {
  ShaderHandles out;
  if (!Graphics_D3D11_UnpackModelShaderCode()) return out;
  const D3D11_SHADER_CODE& vertex = GD3D11.ModelShaderCode[632];
  const D3D11_SHADER_CODE& pixel = GD3D11.ModelShaderCode[2076];
  out.Vertex = ShaderHandleFromCode(0, vertex.Code, vertex.Size);
  out.Pixel = ShaderHandleFromCode(1, pixel.Code, pixel.Size);
  out.Geometry = ShaderHandleFromCode(2, kPassThroughGeometry, int(sizeof kPassThroughGeometry - 1));
  return out;
}

// Each handle setter binds a shader of its own kind as a library shader
// (the draw preparation runs again) and refuses every other handle,
// leaving the bound shader alone.
TEST_F(ModelD3D11MeshTest, ShaderHandleSettersBindOnlyTheirOwnKind) {
  const ShaderHandles shaders = MakeShaderHandles();
  ASSERT_NE(-1, shaders.Vertex);
  ASSERT_NE(-1, shaders.Pixel);
  ASSERT_NE(-1, shaders.Geometry);
  const int freed = ShaderHandleFromCode(1, GD3D11.ModelShaderCode[2076].Code, GD3D11.ModelShaderCode[2076].Size);
  ASSERT_NE(-1, freed);
  FreeHandle(freed);
  D3D11_STATE_CACHE& cache = GD3D11.State;
  struct Setter {
    const char* name;
    int (*set)(int);
    int own;
    std::function<void*()> bound;
  } setters[] = {
      {"vertex", Graphics_D3D11_State_SetVertexShaderHandle, shaders.Vertex, [&] { return (void*)cache.VertexShader; }},
      {"pixel", Graphics_D3D11_State_SetPixelShaderHandle, shaders.Pixel, [&] { return (void*)cache.PixelShader; }},
      {"geometry", Graphics_D3D11_State_SetGeometryShaderHandle, shaders.Geometry,
       [&] { return (void*)cache.GeometryShader; }},
  };
  for (const Setter& setter : setters) {
    SCOPED_TRACE(setter.name);
    for (int other : {shaders.Vertex, shaders.Pixel, shaders.Geometry, freed, -1, 0, model_}) {
      if (other == setter.own) continue;
      void* before = setter.bound();
      EXPECT_EQ(-1, setter.set(other)) << other;
      EXPECT_EQ(before, setter.bound()) << other;
    }
    cache.PrepareNeeded = 0;
    EXPECT_EQ(0, setter.set(setter.own));
    EXPECT_EQ(shaders.Object(setter.own), setter.bound());
    EXPECT_EQ(1, cache.PrepareNeeded);
  }
  EXPECT_EQ(0, cache.VertexShaderUser);
  EXPECT_EQ(0, cache.PixelShaderUser);
  Graphics_D3D11_State_ResetGeometryShader();
  Graphics_D3D11_State_SetVertexShader(nullptr, 0);
  Graphics_D3D11_State_SetPixelShader(nullptr, 0);
  shaders.Free();
}

// With the user-shader setting on, the model binds the front end's shaders
// for shader drawing through the handle setters; a handle of the wrong kind
// fails the binding and the built-in choice is bound instead.
TEST_F(ModelD3D11MeshTest, UserShadersBindThroughTheirHandles) {
  const ShaderHandles shaders = MakeShaderHandles();
  ASSERT_NE(-1, shaders.Vertex);
  ASSERT_NE(-1, shaders.Pixel);
  // A built-in pair other than the handles' slots, bound beforehand.
  Graphics_D3D11_State_SetLighting(0);
  ASSERT_EQ(1, MDL_D3D11_ShaderSetup(mesh_, 0, 0));
  ExpectBound(608, 1626);
  g_MDL.UseUserShader = 1;
  g_ShaderBindings.VertexShader = shaders.Vertex;
  g_ShaderBindings.PixelShader = shaders.Pixel;
  ASSERT_EQ(1, MDL_D3D11_ShaderSetup(mesh_, 0, 0));
  EXPECT_EQ(shaders.Object(shaders.Vertex), static_cast<void*>(GD3D11.State.VertexShader));
  EXPECT_EQ(shaders.Object(shaders.Pixel), static_cast<void*>(GD3D11.State.PixelShader));
  g_ShaderBindings.PixelShader = shaders.Vertex;
  ASSERT_EQ(1, MDL_D3D11_ShaderSetup(mesh_, 0, 0));
  ExpectBound(608, 1626);
  g_MDL.UseUserShader = 0;
  g_ShaderBindings.VertexShader = g_ShaderBindings.PixelShader = 0;
  shaders.Free();
}

TEST_F(ModelD3D11MeshTest, MaterialVisibilityIsAboveOneTenMillionth) {
  struct Case {
    float diffuseAlpha;
    int scaleActive;
    float scaleAlpha;
    bool drawn;
  } cases[] = {{1e-7f, 0, 1.0f, false}, {2e-7f, 0, 1.0f, true}, {0.0f, 0, 1.0f, false},
               {2e-7f, 1, 0.5f, false}, {1.0f, 1, 0.5f, true},  {1.0f, 1, 0.0f, false}};
  for (const Case& c : cases) {
    mesh_->Material->Diffuse[3] = c.diffuseAlpha;
    mesh_->DrawColourScaleActive = BYTE(c.scaleActive);
    for (int i = 0; i < 16; ++i) mesh_->DrawColourScale[i] = 1.0f;
    mesh_->DrawColourScale[3] = c.scaleAlpha;
    EXPECT_EQ(c.drawn, MDL_D3D11_MaterialSetup(mesh_)) << c.diffuseAlpha << " " << c.scaleAlpha;
  }
}

TEST_F(ModelD3D11MeshTest, BlendModesFiveAndFifteenKeepThePreviousBlend) {
  mesh_->Material->Diffuse[3] = 1.0f;
  mesh_->DrawColourScaleActive = 0;
  mesh_->BlendMode = 2;
  ASSERT_TRUE(MDL_D3D11_MaterialSetup(mesh_));
  EXPECT_EQ(2, GD3D11.State.BlendModeIndex);
  for (int mode : {5, 15}) {
    mesh_->BlendMode = mode;
    ASSERT_TRUE(MDL_D3D11_MaterialSetup(mesh_));
    EXPECT_EQ(2, GD3D11.State.BlendModeIndex) << mode;
  }
  mesh_->BlendMode = -1;  // the material's mode 1, premultiplied with MulAlphaColour
  MDL_GetInstanceRecord(model_)->MulAlphaColour = 1;
  ASSERT_TRUE(MDL_D3D11_MaterialSetup(mesh_));
  EXPECT_EQ(17, GD3D11.State.BlendModeIndex);
}

TEST_F(ModelD3D11MeshTest, FactorColourCarriesBlendParamTimesOpacity) {
  mesh_->Material->Diffuse[3] = 1.0f;
  mesh_->BlendParam = 102;
  mesh_->DrawOpacity = 0.5f;
  ASSERT_TRUE(MDL_D3D11_MaterialSetup(mesh_));
  EXPECT_EQ(102.0f * 0.5f / 255.0f, D3D11_ReadConstantWord<float>(CB_PIXEL_BASE, 3));
  EXPECT_EQ(1.0f, D3D11_ReadConstantWord<float>(CB_PIXEL_BASE, 0));
}

TEST_F(ModelD3D11MeshTest, CommonBufferGrowsWithHeadroomOnly) {
  ASSERT_EQ(0, MDL_D3D11_GrowCommonBuffer(1));
  EXPECT_EQ(16400u, MDL_D3D11_CommonBufferSize());
  void* first = MDL_D3D11_CommonBuffer();
  ASSERT_NE(nullptr, first);
  ASSERT_EQ(0, MDL_D3D11_GrowCommonBuffer(16400));
  EXPECT_EQ(first, MDL_D3D11_CommonBuffer());
  EXPECT_EQ(16400u, MDL_D3D11_CommonBufferSize());
  ASSERT_EQ(0, MDL_D3D11_GrowCommonBuffer(16401));
  EXPECT_EQ((16401u + 16399u) / 16u * 16u, MDL_D3D11_CommonBufferSize());
  MDL_D3D11_TerminateDevice();
  EXPECT_EQ(0u, MDL_D3D11_CommonBufferSize());
}

// A toon mesh with outline indices: the body and the outline each make one
// draw; NoBodyDraw leaves only the outline, drawn with the outline shader;
// NoOutline drops the outline too.
TEST_F(ModelD3D11MeshTest, NoBodyDrawDrawsOnlyTheOutline) {
  int base = -1, handle = -1;
  ASSERT_NO_FATAL_FAILURE(WriteOneListModel(ModelList(0, 3, 3, 3), &base, &handle));
  ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(base, 0));
  MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(handle);
  MDL_MATERIAL_RECORD* material = model->Meshes[0].Material;
  material->Base->Type = 1;
  material->OutlineWidth = 0.01f;
  material->Diffuse[3] = 1.0f;
  struct Case {
    int noBody, noOutline, draws;
  } cases[] = {{0, 0, 2}, {1, 0, 1}, {0, 1, 1}, {1, 1, 0}};
  for (const Case& c : cases) {
    model->NoBodyDraw = c.noBody;
    model->NoOutline = c.noOutline;
    const int calls = g_GraphicsScreen.DrawCallCount;
    ASSERT_EQ(0, MDL_RenderModel(model));
    EXPECT_EQ(calls + c.draws, g_GraphicsScreen.DrawCallCount) << c.noBody << c.noOutline;
    if (c.noBody && !c.noOutline) {
      ExpectBound(578, 1626);
      // The outline pushes its vertices out by the on-screen width rule.
      EXPECT_EQ(MDL_OutlineScreenWidth(&model->Frames[0], material), D3D11_ReadConstantWord<float>(CB_VERTEX_BASE, 56));
    }
  }
}

// A rigid triangle with white vertex colours and no blending, drawn unlit
// through the model driver: the pixels inside the triangle that the camera
// matrices project its corners to are white, the others stay black (pixels
// within a pixel of an edge are not judged).  Lighting goes off through the
// front end: the model draw state sends the front end's lighting setting to
// the device, whatever the back end was last told.
TEST_F(ModelD3D11MeshTest, ARigidTriangleCoversItsProjectedSilhouette) {
  MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(model_);
  MDL_TRIANGLE_LIST_BASE_RECORD& list = model->Base->TriangleLists[0];
  ASSERT_EQ(0, list.VertexType);
  ASSERT_EQ(3, list.VertexCount);
  const float corners[3][3] = {{-60.0f, -40.0f, 0.0f}, {70.0f, -20.0f, 0.0f}, {-10.0f, 60.0f, 0.0f}};
  BYTE* records = const_cast<BYTE*>(MDL_AlignVertexStart(list.VertexData.Block));
  for (int v = 0; v < 3; ++v) std::memcpy(records + 32 * v, corners[v], sizeof corners[v]);
  auto* indices = const_cast<uint16_t*>(list.Indices);
  for (int i = 0; i < 3; ++i) indices[i] = uint16_t(i);
  for (int v = 0; v < 3; ++v) {
    auto* vertex = const_cast<MDL_MESH_VERTEX*>(MDL_MeshVertexOf(list, v));
    std::memset(vertex->Diffuse, 255, 4);
    std::memset(vertex->Specular, 0, 4);
  }
  list.Mesh->UseVertexDiffuse = 1;
  list.Mesh->CullMode = 0;
  mesh_->Material->BlendMode = 0;
  for (float& c : mesh_->Material->Diffuse) c = 1.0f;
  ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(base_, 0));
  SetLightingEnable(0);
  std::vector<Rgba> picture;
  ASSERT_NO_FATAL_FAILURE(DrawOneDrawCall(model, &picture));
  SetLightingEnable(1);
  const int w = g_GraphicsScreen.Width, h = g_GraphicsScreen.Height;
  const Coverage coverage = CoverageOf(picture, w, h, corners, 1.0);
  EXPECT_GT(coverage.Covered, 1000);
  EXPECT_EQ(0, coverage.Wrong);
  // Unlit and untextured, every covered pixel is exactly white.
  EXPECT_EQ(coverage.Covered, CoverageOf(picture, w, h, corners, 1.0, 3 * 255 - 1).Covered);
}

// A type-3 list blended on the processor and uploaded: each vertex's
// position and normal against a plain weighted sum of its bone matrices
// (first weight exactly 1.0: its first bone alone; index -1 ends the pairs;
// an index past the frame's bones adds nothing), bit for bit.
TEST_F(ModelD3D11MeshTest, ProcessorBlendingOfTypeThreeMatchesThePlainWeightedSum) {
  ModelListDesc listDesc = ModelList(3, 4, 3);
  listDesc.VertexSize = 64;  // four pairs
  int base = -1, handle = -1;
  ASSERT_NO_FATAL_FAILURE(WriteOneListModel(listDesc, &base, &handle));
  MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(handle);
  MDL_TRIANGLE_LIST_BASE_RECORD& list = model->Base->TriangleLists[0];
  struct Pair {
    int32_t bone;
    float weight;
  };
  struct Vertex {
    float position[3], pad0, normal[3], pad1;
    Pair pairs[4];
  };
  static_assert(sizeof(Vertex) == 64);
  const Vertex vertices[4] = {
      {{1.0f, 2.0f, 3.0f}, 0, {0.0f, 1.0f, 0.0f}, 0, {{0, 0.25f}, {1, 0.5f}, {2, 0.25f}, {-1, 0}}},
      {{-1.5f, 0.5f, 2.0f}, 0, {1.0f, 0.0f, 0.0f}, 0, {{1, 1.0f}, {2, 0.7f}, {0, 0.3f}, {-1, 0}}},
      {{0.3f, -0.7f, 0.9f}, 0, {0.0f, 0.0f, 1.0f}, 0, {{2, 0.6f}, {-1, 0.4f}, {0, 0.4f}, {1, 0.1f}}},
      {{2.0f, 1.0f, -1.0f}, 0, {0.6f, 0.8f, 0.0f}, 0, {{0, 0.5f}, {7, 0.3f}, {1, 0.2f}, {-1, 0}}},
  };
  std::memcpy(const_cast<BYTE*>(MDL_AlignVertexStart(list.VertexData.Block)), vertices, sizeof vertices);
  list.MaxWeights = 4;
  float bones[3][12];
  for (int b = 0; b < 3; ++b)
    for (int i = 0; i < 12; ++i) bones[b][i] = 0.125f * float((b + 1) * (i + 3) % 11) - 0.5f;
  float* boneTable[3] = {bones[0], bones[1], bones[2]};
  MDL_FRAME_RECORD& frame = model->Frames[0];
  frame.BoneMatrices = boneTable;
  const_cast<MDL_FRAME_BASE_RECORD*>(frame.Base)->BoneMatrixCount = 3;
  ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(base, 0));
  ASSERT_NE(nullptr, list.SharedBuffer);
  MDL_D3D11_ClearProcessed(&list);
  ASSERT_EQ(0, MDL_D3D11_SoftwareSkinning(frame.Base, &list, &frame, nullptr));
  const std::vector<uint8_t> bytes = ReadD3D11Buffer(MDL_D3D11_SharedVertexBuffer(list.SharedBuffer));
  const int stride = list.SharedBuffer->VertexStride;
  ASSERT_GE(bytes.size(), size_t(list.BaseVertex + 4) * size_t(stride));
  for (int v = 0; v < 4; ++v) {
    const Vertex& in = vertices[v];
    float m[12] = {};
    if (in.pairs[0].weight == 1.0f) {
      std::memcpy(m, bones[in.pairs[0].bone], sizeof m);
    } else {
      for (const Pair& p : in.pairs) {
        if (p.bone == -1) break;
        if (p.weight == 0.0f || p.bone < 0 || p.bone >= 3) continue;
        for (int i = 0; i < 12; ++i) m[i] += p.weight * bones[p.bone][i];
      }
    }
    float expected[6];
    for (int r = 0; r < 3; ++r) {
      expected[r] = m[4 * r] * in.position[0] + m[4 * r + 1] * in.position[1] + m[4 * r + 2] * in.position[2] + m[4 * r + 3];
      expected[3 + r] = m[4 * r] * in.normal[0] + m[4 * r + 1] * in.normal[1] + m[4 * r + 2] * in.normal[2];
    }
    float actual[6];
    std::memcpy(actual, bytes.data() + size_t(list.BaseVertex + v) * size_t(stride), sizeof actual);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(expected[k], actual[k]) << "vertex " << v << " value " << k;
  }
  frame.BoneMatrices = nullptr;
}

}  // namespace

namespace {

// A toon triangle whose vertices one bone moves, drawn with NoBodyDraw: the
// outline pass alone must still skin the list (the processor blending of a
// type-3 list, the bone constants of a type-1 list), so the outline covers
// the moved triangle and nothing of the place the vertex data give.
TEST_F(ModelD3D11MeshTest, NoBodyDrawOutlineFollowsTheSkinnedVertices) {
  const float corners[3][3] = {{-40.0f, -30.0f, 0.0f}, {30.0f, -20.0f, 0.0f}, {-10.0f, 35.0f, 0.0f}};
  const float shift[3] = {75.0f, 10.0f, 0.0f};
  // The bone: a translation by `shift`.
  float bone[12] = {1, 0, 0, shift[0], 0, 1, 0, shift[1], 0, 0, 1, shift[2]};
  float* boneTable[1] = {bone};
  float moved[3][3], still[3][3];
  for (int v = 0; v < 3; ++v)
    for (int k = 0; k < 3; ++k) moved[v][k] = corners[v][k] + shift[k], still[v][k] = corners[v][k];
  for (int type : {3, 1}) {
    SCOPED_TRACE(type);
    ModelListDesc desc = ModelList(type, 3, 3, 6);
    desc.VertexSize = 64;  // type 3: four (bone, weight) pairs
    desc.BoneCount = 1;
    int base = -1, handle = -1;
    ASSERT_NO_FATAL_FAILURE(WriteOneListModel(desc, &base, &handle));
    MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(handle);
    MDL_TRIANGLE_LIST_BASE_RECORD& list = model->Base->TriangleLists[0];
    BYTE* records = const_cast<BYTE*>(MDL_AlignVertexStart(list.VertexData.Block));
    const float normal[3] = {0.0f, 0.0f, -1.0f};
    for (int v = 0; v < 3; ++v) {
      if (type == 3) {
        BYTE* r = records + 64 * v;
        std::memset(r, 0, 64);
        std::memcpy(r, corners[v], 12);
        std::memcpy(r + 16, normal, 12);
        const int32_t pairs[2][2] = {{0, 0}, {-1, 0}};
        std::memcpy(r + 32, pairs, sizeof pairs);
        const float one = 1.0f;
        std::memcpy(r + 36, &one, 4);
      } else {
        BYTE* r = records + 48 * v;
        std::memset(r, 0, 48);
        const float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        std::memcpy(r, weights, 16);
        std::memcpy(r + 16, corners[v], 12);
      }
    }
    list.MaxWeights = 4;
    static const int kBoneIndices[1] = {0};
    list.BoneIndices = kBoneIndices;
    MDL_FRAME_RECORD& frame = model->Frames[0];
    auto* frameBase = const_cast<MDL_FRAME_BASE_RECORD*>(frame.Base);
    for (int n = 0; n < 5; ++n) {
      auto& entry = const_cast<MDL_NORMAL_ENTRY&>(frameBase->Normals[n]);
      std::memcpy(entry.Normal, normal, sizeof normal);
    }
    frame.BoneMatrices = boneTable;
    frameBase->BoneMatrixCount = 1;
    // Both windings, so that one of them faces away and survives the
    // outline's front-face culling.
    const uint16_t outline[6] = {0, 1, 2, 0, 2, 1};
    std::memcpy(const_cast<uint16_t*>(list.OutlineIndices), outline, sizeof outline);
    MDL_MATERIAL_RECORD* material = model->Meshes[0].Material;
    material->Base->Type = 1;
    material->OutlineWidth = 0.01f;
    material->OutlineDotWidth = 0.0f;
    for (int k = 0; k < 4; ++k) material->OutlineColour[k] = k == 1 ? 0.0f : 1.0f;
    material->Diffuse[3] = 1.0f;
    ASSERT_EQ(0, MDL_BuildBaseVertexBuffers(base, 0));
    model->NoBodyDraw = 1;
    std::vector<Rgba> picture;
    ASSERT_NO_FATAL_FAILURE(DrawOneDrawCall(model, &picture));
    const int w = g_GraphicsScreen.Width, h = g_GraphicsScreen.Height;
    // The outline grows the triangle by about a pixel: judge from 3 pixels
    // off its edges.
    const Coverage at = CoverageOf(picture, w, h, moved, 3.0);
    EXPECT_GT(at.Covered, 1000);
    EXPECT_EQ(0, at.Wrong);
    const Coverage away = CoverageOf(picture, w, h, still, 3.0);
    EXPECT_EQ(0, away.Covered);
    frame.BoneMatrices = nullptr;
  }
}

}  // namespace
