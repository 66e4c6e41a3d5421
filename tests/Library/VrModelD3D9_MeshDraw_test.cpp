// The fixed form of the Direct3D 9 mesh draw through the real stand-in: a
// lit rigid square and a skinned one read back where a projection of their
// corners, worked out here from the front end's matrices, puts them.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <vector>

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/VrModel_Skinning.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_ModelShader.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_StateCache.h"
#include "Source/Library/Main/Windows/VrModelD3D9.h"
#include "tests/fixtures/D3D9GraphicsStart.h"
#include "tests/fixtures/ModelWriter.h"

using namespace ViRer;

namespace {

const uint16_t kSquare[6] = {0, 1, 2, 0, 2, 3};
constexpr float kCentreX = 32, kCentreY = 24, kHalf = 10;

class ModelD3D9DrawTest : public D3D9GraphicsStartTest {
 protected:
  void SetUp() override {
    D3D9GraphicsStartTest::SetUp();
    Start();
    ASSERT_EQ(0, MDL_StartModule());
    SetDrawTarget(DRAW_TARGET_BACK);
  }
  void TearDown() override {
    MDL_EndModule();
    D3D9GraphicsStartTest::TearDown();
  }
  // One mesh with one list of `type` whose first four vertices make a
  // square of half-size 10 round the screen centre facing the default camera (rigid 32-byte records; skinned
  // records keep their weights and bones from the writer).
  MDL_INSTANCE_RECORD* Square(int type, int instanced = 0) {
    ModelBaseDesc desc;
    desc.InstancedDraw = instanced;
    ModelFrameDesc frame;
    ModelMeshDesc mesh;
    mesh.Lists = {ModelList(type, 4, 6)};
    mesh.Lists[0].BoneCount = 1;
    frame.Meshes = {mesh};
    desc.Frames = {frame};
    baseHandle_ = WriteModelBase(desc);
    const int handle = WriteModelInstance(baseHandle_);
    MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(handle);
    if (!model) return nullptr;
    MDL_TRIANGLE_LIST_BASE_RECORD& list = model->Base->TriangleLists[0];
    list.Indices = kSquare;
    list.IndexCount = 6;
    const MDL_SKIN_LAYOUT layout = MDL_SkinLayout(&list);
    const int stride = type == 0 ? 32 : layout.Stride;
    BYTE* data = const_cast<BYTE*>(MDL_AlignVertexStart(list.VertexData.Block));
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};  // x kHalf round kCentre
    for (int v = 0; v < 4; ++v) {
      BYTE* record = data + stride * v;
      const float position[3] = {kCentreX + kHalf * corners[v][0], kCentreY + kHalf * corners[v][1], 0},
                  normal[3] = {0, 0, -1};
      std::memcpy(record + (type == 0 ? 0 : layout.Position), position, 12);
      std::memcpy(record + (type == 0 ? 16 : layout.Normal), normal, 12);
      // The hardware vertices take their normals from the frame's array.
      MDL_NORMAL_ENTRY& entry = const_cast<MDL_NORMAL_ENTRY&>(list.Mesh->Frame->Normals[MDL_MeshVertexOf(list, v)->NormalIndex]);
      std::memcpy(entry.Normal, normal, 12);
      if (type != 0) {
        const float one = 1.0f;
        std::memcpy(record + layout.Weights[0], &one, 4);
        record[layout.Indices[0]] = 0;
      }
    }
    model->Meshes[0].Base->UseVertexDiffuse = 0;
    model->Meshes[0].DrawOpacity = 1.0f;  // as the model draw's visibility pass leaves it
    MDL_FRAME_RECORD& f = model->Frames[0];
    std::memset(f.WorldMatrix, 0, sizeof(f.WorldMatrix));
    for (int i = 0; i < 3; ++i) f.WorldMatrix[i][i] = 1.0f;
    f.WorldMatrix4x4Valid = 0;
    return model;
  }
  // Draws the model; true when a model vertex shader was bound at the end.
  bool Draw(MDL_INSTANCE_RECORD* model) {
    DrawFilledBox(0, 0, kWidth, kHeight, 0x000000);
    MDL_SetupDrawState(model);
    MDL_D3D9_DrawMesh(&model->Meshes[0], -1);
    const bool shaderForm = GD3D9.State.VertexShader != nullptr;
    MDL_EndDrawState();
    return shaderForm;
  }
  std::vector<unsigned> Picture() {
    std::vector<unsigned> pixels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) pixels.push_back(unsigned(GetDrawTargetPixel(x, y)));
    return pixels;
  }
  // The largest channel difference between two pictures.
  static int Difference(const std::vector<unsigned>& a, const std::vector<unsigned>& b) {
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
      for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(int(a[i] >> shift & 255) - int(b[i] >> shift & 255)));
    return largest;
  }
  // The model drawn in the fixed form, then with its hardware buffers in
  // the shader form: the two pictures agree within `tolerance`.
  void ExpectFormsAgree(MDL_INSTANCE_RECORD* model, const char* what, int tolerance = 3) {
    ASSERT_FALSE(Draw(model)) << what;
    const std::vector<unsigned> fixed = Picture();
    ASSERT_EQ(0, MDL_D3D9_BuildBaseVertexBuffers(baseHandle_, 0)) << what;
    ASSERT_NE(nullptr, MDL_D3D9_SharedVertexBuffer(model->Base->TriangleLists[0].SharedBuffer));
    EXPECT_TRUE(Draw(model)) << what;
    const std::vector<unsigned> shader = Picture();
    EXPECT_LE(Difference(fixed, shader), tolerance) << what;
    EXPECT_NE(std::count(fixed.begin(), fixed.end(), 0xFF000000u), long(fixed.size())) << what;
  }
  // Three copies, the square shrunk to half-size 5 and moved by -20, 0, 20.
  static void SetThreeCopies(MDL_INSTANCE_RECORD* model, float copies[3][12]) {
    for (int c = 0; c < 3; ++c) {
      const float dx = 20.0f * float(c - 1);
      const float m[12] = {0.5f, 0, 0, kCentreX * 0.5f + dx, 0, 0.5f, 0, kCentreY * 0.5f, 0, 0, 0.5f, 0};
      std::memcpy(copies[c], m, sizeof(m));
    }
    model->Base->CopyMatrixStride = 1;
    model->Base->CopyFrameOffset = 0;
    model->CopyCount = 3;
    model->CopyMatrices = &copies[0][0];
  }
  // A toon material of type 1 with an outline of `width` and `colour` over
  // the square in both windings, so that one passes the outline's
  // front-face cull.
  static void MakeToon(MDL_INSTANCE_RECORD* model, float width, const float colour[4]) {
    static const uint16_t kOutline[12] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    model->Base->Materials[0].Type = 1;
    MDL_TRIANGLE_LIST_BASE_RECORD& list = model->Base->TriangleLists[0];
    list.OutlineIndices = kOutline;
    list.OutlineIndexCount = 12;
    MDL_MATERIAL_RECORD* material = model->Meshes[0].Material;
    material->OutlineWidth = width;
    std::memcpy(material->OutlineColour, colour, 4 * sizeof(float));
  }
  int baseHandle_ = -1;
  // The screen position of a world point through view, projection and
  // viewport, multiplied out here.
  // The screen box of the square moved by dx.
  static void Box(double dx, double* left, double* top, double* right, double* bottom) {
    double ax, ay, bx, by;
    Project(kCentreX - kHalf + dx, kCentreY - kHalf, 0, &ax, &ay);
    Project(kCentreX + kHalf + dx, kCentreY + kHalf, 0, &bx, &by);
    *left = std::min(ax, bx), *right = std::max(ax, bx);
    *top = std::min(ay, by), *bottom = std::max(ay, by);
  }
  static void Project(double x, double y, double z, double* sx, double* sy) {
    const GRAPHICS_TRANSFORM_STATE& t = g_DrawState.Transform;
    double v[4] = {x, y, z, 1}, w[4], u[4];
    auto times = [](const double in[4], const double (*m)[4], double out[4]) {
      for (int j = 0; j < 4; ++j) out[j] = in[0] * m[0][j] + in[1] * m[1][j] + in[2] * m[2][j] + in[3] * m[3][j];
    };
    times(v, t.View.m, w);
    times(w, t.Projection.m, u);
    times(u, g_DrawState.Viewport, w);
    *sx = w[0] / w[3];
    *sy = w[1] / w[3];
  }
  void ExpectSquareDrawn(const char* what) {
    double left, top, right, bottom;
    Box(0, &left, &top, &right, &bottom);
    ASSERT_LT(left + 4, right);
    ASSERT_LT(top + 4, bottom);
    const int inside = GetDrawTargetPixel(int((left + right) / 2), int((top + bottom) / 2));
    EXPECT_GT(inside & 0xFF, 0x30) << what;  // lit by the default light
    EXPECT_EQ(0xFF000000u, unsigned(GetDrawTargetPixel(int(left) - 2, int((top + bottom) / 2)))) << what;
    EXPECT_EQ(0xFF000000u, unsigned(GetDrawTargetPixel(int(right) + 2, int((top + bottom) / 2)))) << what;
    EXPECT_NE(0xFF000000u, unsigned(GetDrawTargetPixel(int(std::ceil(left)) + 1, int(top) + 2))) << what;
    EXPECT_EQ(0xFF000000u, unsigned(GetDrawTargetPixel(int((left + right) / 2), int(top) - 2))) << what;
  }
};

TEST_F(ModelD3D9DrawTest, LitRigidSquareCoversItsProjection) {
  MDL_INSTANCE_RECORD* model = Square(0);
  ASSERT_NE(nullptr, model);
  Draw(model);
  ExpectSquareDrawn("rigid");
  EXPECT_NE(nullptr, model->Base->TriangleLists[0].SystemVertices);
}

TEST_F(ModelD3D9DrawTest, SkinnedSquareFollowsItsBone) {
  MDL_INSTANCE_RECORD* model = Square(1);
  ASSERT_NE(nullptr, model);
  // The one bone moves the square by (8, 0, 0).
  float moved[12] = {1, 0, 0, 8.0f, 0, 1, 0, 0, 0, 0, 1, 0};
  float* bones[1] = {moved};
  const int boneIndex[1] = {0};
  MDL_FRAME_RECORD& frame = model->Frames[0];
  frame.BoneMatrices = bones;
  frame.Base->BoneMatrixCount = 1;
  model->Base->TriangleLists[0].BoneIndices = boneIndex;
  Draw(model);
  frame.BoneMatrices = nullptr;
  double left, top, right, bottom;
  Box(8, &left, &top, &right, &bottom);
  const int row = int((top + bottom) / 2);
  EXPECT_NE(0xFF000000u, unsigned(GetDrawTargetPixel(int(right) - 2, row)));
  EXPECT_EQ(0xFF000000u, unsigned(GetDrawTargetPixel(int(right) + 2, row)));
  EXPECT_EQ(0xFF000000u, unsigned(GetDrawTargetPixel(int(left) - 2, row)));
}

TEST_F(ModelD3D9DrawTest, InstancedRigidCopiesEachDrawWithTheirOwnMatrix) {
  MDL_INSTANCE_RECORD* model = Square(0, 1);
  ASSERT_NE(nullptr, model);
  float copies[3][12];
  SetThreeCopies(model, copies);
  Draw(model);
  model->CopyMatrices = nullptr;
  model->CopyCount = 0;
  const int row = int(kCentreY);
  for (int c = 0; c < 3; ++c) {
    double x, y;
    Project(kCentreX + 20.0 * (c - 1), kCentreY, 0, &x, &y);
    EXPECT_NE(0xFF000000u, unsigned(GetDrawTargetPixel(int(x), int(y)))) << "copy " << c;
    Project(kCentreX + 20.0 * (c - 1) + 7.5, kCentreY, 0, &x, &y);
    EXPECT_EQ(0xFF000000u, unsigned(GetDrawTargetPixel(int(x), row))) << "between copies " << c;
  }
}

TEST_F(ModelD3D9DrawTest, NoBodyDrawDrawsOnlyTheToonOutline) {
  MDL_INSTANCE_RECORD* model = Square(0);
  ASSERT_NE(nullptr, model);
  const float red[4] = {1, 0, 0, 1};
  MakeToon(model, 2.0f, red);
  model->NoBodyDraw = 1;
  Draw(model);
  double left, top, right, bottom;
  Box(0, &left, &top, &right, &bottom);
  EXPECT_EQ(0xFFFF0000u, unsigned(GetDrawTargetPixel(int((left + right) / 2), int((top + bottom) / 2))));
  EXPECT_EQ(0xFF000000u, unsigned(GetDrawTargetPixel(int(left) - 3, int((top + bottom) / 2))));
  model->NoOutline = 1;
  Draw(model);
  EXPECT_EQ(0xFF000000u, unsigned(GetDrawTargetPixel(int((left + right) / 2), int((top + bottom) / 2))));
}

TEST_F(ModelD3D9DrawTest, NoBodyDrawDrawsNothingWithoutAnOutline) {
  MDL_INSTANCE_RECORD* model = Square(0);
  ASSERT_NE(nullptr, model);
  model->NoBodyDraw = 1;
  Draw(model);
  EXPECT_EQ(0xFF000000u, unsigned(GetDrawTargetPixel(kWidth / 2, kHeight / 2)));
}

// Without a device the mesh draw returns before it touches anything: no
// draw is counted and the cached state keeps its values.
TEST_F(ModelD3D9DrawTest, ADeviceThatIsNotReadyDrawsNothing) {
  MDL_INSTANCE_RECORD* model = Square(0);
  ASSERT_NE(nullptr, model);
  MDL_SetupDrawState(model);
  const int calls = g_GraphicsScreen.DrawCallCount;
  const GRAPHICS_D3D9_STATE_CACHE before = GD3D9.State;
  IDirect3DDevice9* device = GD3D9.Device;
  GD3D9.Device = nullptr;
  MDL_D3D9_DrawMesh(&model->Meshes[0], -1);
  GD3D9.Device = device;
  EXPECT_EQ(calls, g_GraphicsScreen.DrawCallCount);
  EXPECT_EQ(0, std::memcmp(&before, &GD3D9.State, sizeof before));
  MDL_EndDrawState();
}

}  // namespace

TEST_F(ModelD3D9DrawTest, ShaderFormOfALitRigidSquareDrawsTheFixedFormsPicture) {
  MDL_INSTANCE_RECORD* model = Square(0);
  ASSERT_NE(nullptr, model);
  ExpectFormsAgree(model, "rigid");
  ExpectSquareDrawn("rigid, shader form");
}

TEST_F(ModelD3D9DrawTest, ShaderFormOfSkinnedSquaresDrawsTheFixedFormsPicture) {
  // One bone moving the square by (8, 0, 0) at weight 0.5 (the square
  // shrinks towards the origin); then two bones half each, the second
  // turned 45 degrees about z round the square's centre.
  const float c = std::cos(0.785398163f), s = std::sin(0.785398163f);
  float moved[12] = {1, 0, 0, 8.0f, 0, 1, 0, 0, 0, 0, 1, 0};
  float turned[12] = {c, -s, 0, kCentreX - c * kCentreX + s * kCentreY, s, c, 0, kCentreY - s * kCentreX - c * kCentreY,
                      0, 0, 1, 0};
  for (int bonesUsed = 1; bonesUsed <= 2; ++bonesUsed) {
    MDL_INSTANCE_RECORD* model = Square(1);
    ASSERT_NE(nullptr, model);
    float* bones[2] = {moved, turned};
    const int boneIndex[2] = {0, 1};
    MDL_TRIANGLE_LIST_BASE_RECORD& list = model->Base->TriangleLists[0];
    list.BoneIndices = boneIndex;
    list.BoneCount = bonesUsed;
    MDL_FRAME_RECORD& frame = model->Frames[0];
    frame.BoneMatrices = bones;
    frame.Base->BoneMatrixCount = 2;
    // The third weight names a bone past the list's table: left out.
    const MDL_SKIN_LAYOUT layout = MDL_SkinLayout(&list);
    BYTE* data = const_cast<BYTE*>(MDL_AlignVertexStart(list.VertexData.Block));
    for (int v = 0; v < 4; ++v) {
      const float weights[4] = {0.5f, bonesUsed == 2 ? 0.5f : 0.0f, 0.25f, 0};
      std::memcpy(data + layout.Stride * v + layout.Weights[0], weights, sizeof(weights));
      data[layout.Stride * v + layout.Indices[0] + 1] = 1;
      data[layout.Stride * v + layout.Indices[0] + 2] = 7;
    }
    // What an earlier draw left in bone 7's registers is not read.
    const float stale[12] = {1, 0, 0, 30, 0, 1, 0, 30, 0, 0, 1, 0};
    Graphics_D3D9_ShaderConstant_SetValues(&GD3D9.Constants, D3D9_CONSTANT_VS_FLOAT, 0, 94 + 3 * 7, stale, 3, 1);
    ExpectFormsAgree(model, bonesUsed == 1 ? "one bone" : "two bones");
    frame.BoneMatrices = nullptr;
  }
}

TEST_F(ModelD3D9DrawTest, ShaderFormOfAnInstancedBaseDrawsItsThreeCopies) {
  MDL_INSTANCE_RECORD* model = Square(0, 1);
  ASSERT_NE(nullptr, model);
  float copies[3][12];
  SetThreeCopies(model, copies);
  // Two copies a draw: one draw of two and one of the third.
  model->Base->TriangleLists[0].CopiesPerDraw = 2;
  ExpectFormsAgree(model, "copies");
  model->CopyMatrices = nullptr;
  model->CopyCount = 0;
}

TEST_F(ModelD3D9DrawTest, ShaderFormOfAToonSquareWithItsOutlineDrawsTheFixedFormsPicture) {
  MDL_INSTANCE_RECORD* model = Square(0);
  ASSERT_NE(nullptr, model);
  const float green[4] = {0, 0.6f, 0, 1};
  MakeToon(model, 2.0f, green);
  ExpectFormsAgree(model, "toon");
  // The outline shows round the body in the outline colour's bytes.
  const std::vector<unsigned> shader = Picture();
  EXPECT_GT(std::count(shader.begin(), shader.end(), 0xFF009900u), 20);
}

TEST_F(ModelD3D9DrawTest, BindAnsweringNoTakesTheFixedForm) {
  MDL_INSTANCE_RECORD* model = Square(0);
  ASSERT_NE(nullptr, model);
  Draw(model);
  const std::vector<unsigned> fixed = Picture();
  ASSERT_EQ(0, MDL_D3D9_BuildBaseVertexBuffers(baseHandle_, 0));
  // A fourth light is more than the vertex index describes: no shaders.
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Direction = {0, 0, 1};
  Graphics_D3D9_State_SetLight(3, &light);
  Graphics_D3D9_State_SetLightEnable(3, 1);
  EXPECT_FALSE(Draw(model));
  Graphics_D3D9_State_SetLightEnable(3, 0);
  EXPECT_LE(Difference(fixed, Picture()), 0);
  EXPECT_TRUE(Draw(model));
  // A point light before a directional one is no light set of the index.
  const D3DLIGHT9 saved = GD3D9.State.Lights[0];
  D3DLIGHT9 point = saved;
  point.Type = D3DLIGHT_POINT;
  point.Position = {kCentreX, kCentreY, -50};
  point.Range = 1000;
  point.Attenuation0 = 1;
  auto bind = [] {
    const GRAPHICS_D3D9_SHADER_STATE& v = GD3D9.Shader;
    return Graphics_D3D9_ModelShader_Bind(v.VariantIndexA, v.VariantIndexC, v.VariantIndexB, v.VariantIndexD);
  };
  EXPECT_EQ(1, bind());
  Graphics_D3D9_State_SetLight(0, &point);
  Graphics_D3D9_State_SetLight(1, &light);
  Graphics_D3D9_State_SetLightEnable(1, 1);
  EXPECT_EQ(0, bind());
  Graphics_D3D9_State_SetLight(1, &point);
  EXPECT_EQ(1, bind());  // two point lights
  Graphics_D3D9_State_SetLightEnable(1, 0);
  Graphics_D3D9_State_SetLight(0, &saved);
}

TEST_F(ModelD3D9DrawTest, NoBodyDrawSkinsTheListForItsOutline) {
  MDL_INSTANCE_RECORD* model = Square(1);
  ASSERT_NE(nullptr, model);
  float moved[12] = {1, 0, 0, 8.0f, 0, 1, 0, 0, 0, 0, 1, 0};
  float* bones[1] = {moved};
  const int boneIndex[1] = {0};
  model->Frames[0].BoneMatrices = bones;
  model->Frames[0].Base->BoneMatrixCount = 1;
  model->Base->TriangleLists[0].BoneIndices = boneIndex;
  const float red[4] = {1, 0, 0, 1};
  MakeToon(model, 1.0f, red);
  model->NoBodyDraw = 1;
  Draw(model);
  model->Frames[0].BoneMatrices = nullptr;
  double left, top, right, bottom;
  Box(8, &left, &top, &right, &bottom);
  const int row = int((top + bottom) / 2);
  EXPECT_EQ(0xFFFF0000u, unsigned(GetDrawTargetPixel(int(right) - 2, row)));
  EXPECT_EQ(0xFF000000u, unsigned(GetDrawTargetPixel(int(left) - 3, row)));
}

// The four indices as the back end forms them, and what Bind's choice
// makes of them.
TEST(ModelD3D9ShaderChoice, IndicesNameTheirCodesOrNone) {
  struct Case {
    int p, r, q, s;
    int vertex, pixel;  // -1: no choice
    const char* what;
  };
  const Case cases[] = {
      {2 * 1, 0, 2 * 1, 0, 1, D3D9_MODEL_PS_LIT, "one directional light"},
      {2 * 1 + 1, 0, 2 * 1 + 1, 0, 21, D3D9_MODEL_PS_LIT + 1, "specular"},
      {2 * 1 + 40 * 3, 3, 2, 0, 1 + 120, D3D9_MODEL_PS_LIT, "linear fog"},
      {2 * 1 + 320, 8, 2, 0, 1 + 320, D3D9_MODEL_PS_LIT, "four weights"},
      {2 * 1 + 640 + 160, 20, 2 + 20, 0, 1 + 640 + 160, D3D9_MODEL_PS_LIT, "eight weights with bump"},
      {2 * 1 + 320, 16, 2, 0, -1, -1, "format of another skin kind"},
      {2 * 1 + 160, 0, 2, 0, -1, -1, "format without the bump"},
      {2 * 1 + 960, 24, 2, 0, -1, -1, "shadow maps in use"},
      {2 * 1 + 3840, 0, 2, 0, -1, -1, "drawing into a shadow map"},
      {40 * 192, 0, 0, 0, D3D9_MODEL_VS_OUTLINE, D3D9_MODEL_PS_LIT, "outline"},
      {40 * (192 + 3) + 640, 16, 0, 0, D3D9_MODEL_VS_OUTLINE + 3 + 8, D3D9_MODEL_PS_LIT, "outline, fog, 8 weights"},
      {40 * 192 + 1, 0, 0, 0, -1, -1, "outline with specular"},
      {2, 0, 2 + 1920, 0, 1, D3D9_MODEL_PS_TOON1, "toon type 1"},
      {2, 0, 2 + 1920 + 160 + 80 + 1, 0, 1, D3D9_MODEL_PS_TOON1 + 1 + 4 + 8, "toon 1, blends, specular"},
      {2, 0, 2 + 2880 + 640, 0, 1, D3D9_MODEL_PS_TOON2 + 8, "toon type 2, additive sphere map"},
      {2, 0, 2 + 2880 + 160, 0, -1, -1, "toon 2 with a type 1 blend"},
      {2, 0, 2 + 960, 0, -1, -1, "toon digit 1"},
      {2, 0, 2 + 3840 * 3, 0, 1, D3D9_MODEL_PS_LIT + 12, "second layer, blend 2"},
      {0, 0, 5 * 230400 + 3840 + 1, 0, 0, D3D9_MODEL_PS_UNLIT + 1 + 2 + 20, "material type 5"},
      {0, 0, 2 * 230400, 0, -1, -1, "material type 2 in the type digit"},
      {0, 0, 2 + 19200, 0, -1, -1, "pixel shadow maps"},
      {-1, 0, 0, 0, -1, -1, "negative"},
      {3840 * 3, 0, 0, 0, -1, -1, "vertex index past its digits"},
      {0, 0, 230400 * 9, 0, -1, -1, "pixel index past its digits"},
  };
  for (const Case& c : cases) {
    D3D9_MODEL_SHADER_CHOICE choice{};
    const bool chosen = Graphics_D3D9_ModelShader_Choose(c.p, c.r, c.q, c.s, &choice);
    EXPECT_EQ(c.vertex >= 0, chosen) << c.what;
    if (!chosen || c.vertex < 0) continue;
    EXPECT_EQ(c.vertex, choice.VertexCode) << c.what;
    EXPECT_EQ(c.pixel, choice.PixelCode) << c.what;
  }
}

// The first layer's UV scale counts beyond 1e-4 and then scales the
// frame's texture transform (or the identity) in the fixed form's stages.
TEST_F(ModelD3D9DrawTest, TheFirstLayersUVScaleScalesTheFixedFormsTextureTransform) {
  ModelBaseDesc desc;
  desc.TextureTransparent = {0};
  desc.Materials[0].DiffuseTexture = 0;
  ModelFrameDesc frame;
  frame.Meshes = {ModelMeshDesc{}};
  desc.Frames = {frame};
  MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(WriteModelInstance(WriteModelBase(desc)));
  ASSERT_NE(nullptr, model);
  MDL_MESH_RECORD* mesh = &model->Meshes[0];
  MDL_FRAME_RECORD& f = model->Frames[0];
  struct Case {
    float u, v;
    int layers, matrixSet;
    bool counts;
  };
  const Case cases[] = {
      {1, 1, 1, 0, false},      {1.00005f, 1, 1, 0, false}, {1.0002f, 1, 1, 0, true},
      {1, 0.5f, 1, 1, true},    {2, 3, 0, 0, false},
  };
  for (const Case& c : cases) {
    model->Textures[0].UVScale[0] = c.u;
    model->Textures[0].UVScale[1] = c.v;
    mesh->Material->DiffuseLayerCount = c.layers;
    f.TexCoordMatrixSet = c.matrixSet;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) f.TexCoordMatrix[i][j] = i == j ? 2.0f : 0.25f;
    EXPECT_EQ(c.counts, MDL_D3D9_UVScaleCounts(mesh)) << c.u << " " << c.v;
    float m[4][4];
    MDL_D3D9_TextureTransform(mesh, m);
    const float base = c.matrixSet ? 2.0f : 1.0f;
    EXPECT_FLOAT_EQ(c.counts ? base * c.u : base, m[0][0]);
    EXPECT_FLOAT_EQ(c.counts ? base * c.v : base, m[1][1]);
    EXPECT_FLOAT_EQ(c.matrixSet ? 0.25f : 0.0f, m[1][0]);
    GRAPHICS_D3D9_BLEND_INFO info{};
    MDL_D3D9_TextureSetup(model->Base, &info, mesh, 0, 0);
    const D3D9_TEXTURE_TRANSFORM_CACHE& stage = GD3D9.State.TextureTransforms[0];
    EXPECT_EQ(c.counts || c.matrixSet ? 1 : 0, stage.Use) << c.u << " " << c.v;
    if (c.counts) EXPECT_FLOAT_EQ(base * c.u, stage.Matrix.m[0][0]);
  }
}

TEST_F(ModelD3D9DrawTest, EachCopyOfAnInstancedToonDrawsItsOutlineAtItsMatrix) {
  MDL_INSTANCE_RECORD* model = Square(0, 1);
  ASSERT_NE(nullptr, model);
  float copies[3][12];
  SetThreeCopies(model, copies);
  const float red[4] = {1, 0, 0, 1};
  MakeToon(model, 1.0f, red);
  model->NoBodyDraw = 1;
  Draw(model);
  model->CopyMatrices = nullptr;
  model->CopyCount = 0;
  for (int c = 0; c < 3; ++c) {
    double x, y;
    Project(kCentreX + 20.0 * (c - 1), kCentreY, 0, &x, &y);
    EXPECT_EQ(0xFFFF0000u, unsigned(GetDrawTargetPixel(int(x), int(y)))) << "copy " << c;
  }
}

// Codes of every block of the model shader table compile and link through
// the stand-in: each skin kind, bump, specular and fog with each kind of
// pixel shader, and the outline's.
TEST_F(ModelD3D9DrawTest, CodesOfEveryBlockOfTheShaderTableBind) {
  const GRAPHICS_D3D9_SHADER_STATE& v = GD3D9.Shader;
  const int lights = v.VariantIndexA % 40;  // specular and the light set of the state
  const int pixels[] = {0,        1 + 40,   3840 * 4,        1920 + 160 + 80, 2880 + 320,
                        2880 + 640, 3 * 230400 + 3840, 8 * 230400 + 1};
  for (int skin = 0; skin < 3; ++skin)
    for (int bump = 0; bump < 2; ++bump)
      for (int fog = 0; fog < 4; ++fog) {
        const int p = lights + 40 * fog + 160 * bump + 320 * skin, r = fog + 4 * bump + 8 * skin;
        for (int q : pixels) {
          EXPECT_EQ(1, Graphics_D3D9_ModelShader_Bind(p, r, q + 2 * (v.VariantIndexB / 2 % 10), 0))
              << p << " " << r << " " << q;
        }
        if (bump == 0) EXPECT_EQ(1, Graphics_D3D9_ModelShader_Bind(40 * (192 + fog) + 320 * skin, 8 * skin, 0, 0));
      }
  Graphics_D3D9_State_ResetVertexShader(0);
  Graphics_D3D9_State_ResetPixelShader(0);
}

// The user-shader setting puts the front end's shader textures into the
// shader form's stages, past the eleven of the model.
TEST_F(ModelD3D9DrawTest, UserShaderTexturesJoinTheShaderFormsStages) {
  MDL_INSTANCE_RECORD* model = Square(0);
  ASSERT_NE(nullptr, model);
  GRAPHICS_D3D9_BLEND_INFO info{};
  MDL_D3D9_TextureSetup(model->Base, &info, &model->Meshes[0], 1, 0);
  ASSERT_NE(nullptr, GD3D9.State.Stages[0].Texture);  // the white default
  EXPECT_EQ(nullptr, GD3D9.State.Stages[13].Texture);
  g_MDL.UseUserShader = 1;
  g_ShaderBindings.Textures[13] = g_MDL.WhiteTextureGraph;
  MDL_D3D9_TextureSetup(model->Base, &info, &model->Meshes[0], 1, 0);
  EXPECT_EQ(14u, info.UseTextureStageNum);
  EXPECT_EQ(GD3D9.State.Stages[0].Texture, GD3D9.State.Stages[13].Texture);
  g_ShaderBindings.Textures[13] = 0;
  g_MDL.UseUserShader = 0;
}

TEST_F(ModelD3D9DrawTest, ToonType1TakesTheMaximumBrightnessTableOnStage6) {
  MDL_INSTANCE_RECORD* model = Square(0);
  ASSERT_NE(nullptr, model);
  ASSERT_NE(nullptr, GD3D9.RgbToMaxBrightTexture);
  GRAPHICS_D3D9_BLEND_INFO info{};
  for (int type = 2; type >= 1; --type) {
    model->Base->Materials[0].Type = type;
    MDL_D3D9_TextureSetup(model->Base, &info, &model->Meshes[0], 1, 0);
    EXPECT_EQ(type == 1, GD3D9.State.Stages[6].Texture == GD3D9.RgbToMaxBrightTexture) << type;
  }
}
