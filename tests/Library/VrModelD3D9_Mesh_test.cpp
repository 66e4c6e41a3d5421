// The fixed form of the Direct3D 9 mesh draw: the brightness helper, the
// processor toon lighting against the lighting formulas worked out here,
// the system-memory vertices and outline positions, and the blend and
// factor stages of a stage record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_StateCache.h"
#include "Source/Library/Main/Windows/VrModelD3D9.h"

using namespace ViRer;

namespace {

// Calls the mesh draw's processor-side helpers directly and compares what they write with values
// worked out by hand. HandList builds a small list with known source vertices, mesh vertices and
// index order; the setup calls turn it into system vertices or outline positions, and toon
// lighting then writes its results into those system vertices, so setup has to come first. The
// lighting tests feed the global constants, lights, view matrix and light count, which their
// fixture fills before each test and clears after it. The stage tests need no global state: they
// fill a blend record and read its fields back.
TEST(ColourToMaxBrightness, ScalesTheLargestChannelToOne) {
  struct Case {
    float In[3], Out[3];
  } cases[] = {
      {{0, 0, 0}, {1, 1, 1}},
      {{0.5f, 0.5f, 0.5f}, {1, 1, 1}},
      {{0.5f, 0.25f, 0}, {1, 0.5f, 0}},
      {{0, 0, 4e-6f}, {1, 1, 1}},  // sum below 1e-5
      {{0.2f, 0.8f, 0.4f}, {0.25f, 1, 0.5f}},
      {{3, 1.5f, 3}, {1, 0.5f, 1}},
  };
  // Each channel is divided by the largest one: (0.2, 0.8, 0.4) over 0.8 gives (0.25, 1, 0.5), and
  // a largest channel of 3 is scaled down the same way. Black and near-black have no usable
  // divisor and come out white.
  for (const Case& c : cases) {
    float out[3];
    ColourToMaxBrightness(c.In[0], c.In[1], c.In[2], &out[0], &out[1], &out[2]);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c.Out[i], out[i], 1e-6f) << c.In[0] << " " << c.In[1] << " " << c.In[2];
  }
}

// One triangle list of `count` rigid vertices with one UV set, built by
// hand: position (x, 0, z), normal (0, 0, -1) facing the lights.
struct HandList {
  // Material, Mesh and List point at one another and into the vectors and Source, and the
  // destructor frees blocks held by List. A copy of a HandList would point into the first object
  // and free the same blocks twice.
  MDL_MATERIAL_BASE_RECORD Material{};
  MDL_MESH_BASE_RECORD Mesh{};
  MDL_TRIANGLE_LIST_BASE_RECORD List{};
  std::vector<BYTE> MeshVertices;
  std::vector<uint16_t> Indices;
  // Eight floats per vertex: position from float 0, normal from float 4. There is room for four
  // vertices, so a count above 4 would write past the array.
  alignas(16) float Source[4][8] = {};

  // The type goes to the material and so picks the lighting form; the list's own VertexType stays
  // 0, rigid, for every HandList.
  HandList(int type, int count) {
    Material = {};
    Material.Type = type;
    Material.SphereMapTexture = -1;
    // 0.25 is exact in binary, which lets the outline test compare with EXPECT_EQ.
    Material.OutlineWidth = 0.25f;
    Mesh.Material = &Material;
    Mesh.UVSetCount = 1;
    // The argument must agree with Mesh.UVSetCount, or the records written here would not lie
    // where the mesh's reader expects them.
    const int stride = MDL_MeshVertexStride(1);
    MeshVertices.assign(size_t(stride) * count, 0);
    for (int v = 0; v < count; ++v) {
      BYTE* at = MeshVertices.data() + stride * v;
      const BYTE diffuse[4] = {BYTE(10 + v), 20, 30, 200}, specular[4] = {40, 50, BYTE(60 + v), 210};
      std::memcpy(at + 4, diffuse, 4);
      std::memcpy(at + 8, specular, 4);
      const float uv[2] = {0.125f * v, 1.0f - 0.125f * v};
      std::memcpy(at + 12, uv, 8);
      // The reversal exposes colours or UVs fetched by list position instead of through the index.
      // With three vertices the middle one maps to itself, so the outer two carry the check.
      Indices.push_back(uint16_t(count - 1 - v));  // list vertex v names mesh vertex count - 1 - v
      float* source = Source[v];
      source[0] = float(v);
      source[2] = 2.0f;
      source[4] = 0.0f, source[5] = 0.0f, source[6] = -1.0f;
    }
    Mesh.Vertices = MeshVertices.data();
    List.Mesh = &Mesh;
    List.MeshVertexIndices = Indices.data();
    List.VertexType = 0;
    List.VertexCount = count;
    List.VertexData.Block = Source;
  }
  // List starts zeroed, so a block that the test did not have built is passed here as null.
  ~HandList() {
    FreeTrackedMemory(List.SystemVertices);
    FreeTrackedMemory(List.WorkBlock);
  }
  // Usable after MDL_D3D9_SetupSystemVertices has succeeded; before that there is neither a block
  // nor a size.
  BYTE* Vertex(int v) const { return static_cast<BYTE*>(List.SystemVertices) + List.SystemVertexSize * v; }
  // Entries of 16 bytes follow a 32-byte head. Entry 0 holds the UV set, and entry 1, at byte 48,
  // receives lighting results.
  const float* Entry(int v, int e) const { return reinterpret_cast<const float*>(Vertex(v) + 32 + 16 * e); }
};

TEST(ModelD3D9SystemVertices, CopyRigidSourceColoursAndUVSets) {
  HandList hand(0, 3);
  ASSERT_TRUE(MDL_D3D9_SetupSystemVertices(&hand.List));
  void* first = hand.List.SystemVertices;
  // A second setup must keep the existing block, hence the pointer comparison below.
  ASSERT_TRUE(MDL_D3D9_SetupSystemVertices(&hand.List));
  EXPECT_EQ(first, hand.List.SystemVertices);
  // 32 bytes of head plus three 16-byte entries make 80.
  EXPECT_EQ(80, hand.List.SystemVertexSize);
  for (int v = 0; v < 3; ++v) {
    // Position and normal are packed as three floats each, so the normal's z is f[5] here although
    // it is float 6 in the source. Diffuse follows at byte 24 and specular at byte 28.
    const float* f = reinterpret_cast<const float*>(hand.Vertex(v));
    EXPECT_EQ(float(v), f[0]);
    EXPECT_EQ(2.0f, f[2]);
    EXPECT_EQ(-1.0f, f[5]);
    // Undoes the reversed index: list vertex 0 takes mesh vertex 2, so its bytes are 12 and 62 and
    // its UV is (0.25, 0.75).
    const int mesh = 2 - v;
    EXPECT_EQ(10 + mesh, hand.Vertex(v)[24]);
    EXPECT_EQ(60 + mesh, hand.Vertex(v)[30]);
    const float* uv = hand.Entry(v, 0);
    EXPECT_EQ(0.125f * mesh, uv[0]);
    EXPECT_EQ(1.0f - 0.125f * mesh, uv[1]);
    EXPECT_EQ(1.0f, uv[2]);
    EXPECT_EQ(1.0f, uv[3]);
  }
}

TEST(ModelD3D9SystemVertices, OutlinePositionsPushAlongTheNormal) {
  HandList hand(1, 3);
  ASSERT_TRUE(MDL_D3D9_SetupOutlineVertices(&hand.List));
  const BYTE* entries = MDL_D3D9_OutlineEntries(&hand.List);
  ASSERT_NE(nullptr, entries);
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(entries) % 16);
  for (int v = 0; v < 3; ++v) {
    const float* p = reinterpret_cast<const float*>(entries + 16 * v);
    EXPECT_EQ(float(v), p[0]);
    EXPECT_EQ(0.0f, p[1]);
    // z + normal z x width = 2 + (-1 x 0.25) = 1.75.
    EXPECT_EQ(2.0f - 0.25f, p[2]);
  }
}

// The back end's vertex-shader constants and lights, written as the back
// end would, and cleared again afterwards.
class ToonLightingTest : public ::testing::Test {
 protected:
  // GoogleTest runs this even after a failed ASSERT in the test body, so no constants or lights
  // leak into later tests.
  void TearDown() override {
    std::memset(&GD3D9.Constants.Effective[D3D9_CONSTANT_VS_FLOAT], 0, sizeof(D3D9_SHADER_CONSTANT_SET));
    std::memset(GD3D9.State.Lights, 0, sizeof(D3DLIGHT9) * 8);
    GD3D9.ViewMatrix = {};
    g_LightSystem.DeviceCount = 0;
  }
  // A register is four floats, 16 bytes, so register 11 starts at byte 176. The index is not
  // checked against the size of the set.
  static void SetRegister(int index, float x, float y, float z, float w) {
    const float values[4] = {x, y, z, w};
    std::memcpy(GD3D9.Constants.Effective[D3D9_CONSTANT_VS_FLOAT].Values + 16 * index, values, 16);
  }
  void SetUp() override {
    // With an identity view matrix, view space and world space agree, and the light positions and
    // directions can be written as they are.
    GD3D9.ViewMatrix = {};
    for (int i = 0; i < 4; ++i) GD3D9.ViewMatrix.m[i][i] = 1.0f;
    SetRegister(1, 0.1f, 0.1f, 0.1f, 0);
    // Material diffuse; times 255 it gives the bytes 204, 153, 102 and 255 used in the
    // expectations.
    SetRegister(11, 0.8f, 0.6f, 0.4f, 1.0f);
    SetRegister(12, 1.0f, 1.0f, 1.0f, 1.0f);
    SetRegister(13, 8.0f, 0, 0, 0);
  }
  // Light `slot`: its record and its register block.
  static void SetLight(int slot, D3DLIGHTTYPE type, D3DVECTOR position, D3DVECTOR direction, float theta,
                       float phi, float diffuse = 0.5f, float specular = 0.25f) {
    D3DLIGHT9& light = GD3D9.State.Lights[slot];
    light = {};
    light.Type = type;
    light.Position = position;
    light.Direction = direction;
    light.Theta = theta;
    light.Phi = phi;
    // Each light owns seven registers: slot 0 has 14 to 20, slot 4 has 42 to 48. The first two of
    // a block are left unwritten here.
    const int base = 14 + 7 * slot;
    SetRegister(base + 2, diffuse, diffuse, diffuse, 1);
    SetRegister(base + 3, specular, specular, specular, 1);
    SetRegister(base + 4, 0.05f, 0.05f, 0.05f, 0);
    SetRegister(base + 5, 0, 0, 1.0f, 0.0f);  // attenuation 1, 0
    SetRegister(base + 6, 0.0f, 0, 0, 0);
  }
};

TEST_F(ToonLightingTest, DirectionalLightOnTypeTwoFollowsTheFormulas) {
  HandList hand(2, 1);
  ASSERT_TRUE(MDL_D3D9_SetupSystemVertices(&hand.List));
  SetLight(0, D3DLIGHT_DIRECTIONAL, {0, 0, 0}, {0, 0, 1}, 0, 0);
  g_LightSystem.DeviceCount = 1;
  MDL_D3D9_ToonLighting(&hand.List, 0, nullptr);
  // N . L = 1; diffuse = byte x 0.5 + (0.1 + 0.05) x 255, bytes 204, 153, 102.
  const BYTE* v = hand.Vertex(0);
  // Colour bytes run blue, green, red, alpha from byte 24. Red is 102 + 38.25 = 140.25, stored as
  // 140; green is 114.75 and becomes 114, so the fraction is cut, not rounded.
  EXPECT_EQ(int(204 * 0.5f + (0.1f + 0.05f) * 255.0f), v[26]);
  EXPECT_EQ(int(153 * 0.5f + (0.1f + 0.05f) * 255.0f), v[25]);
  EXPECT_EQ(int(102 * 0.5f + (0.1f + 0.05f) * 255.0f), v[24]);
  EXPECT_EQ(255, v[27]);  // material diffuse alpha
  EXPECT_EQ(1.0f, hand.Entry(0, 1)[0]);
  EXPECT_EQ(1.0f, hand.Entry(0, 1)[1]);
  // Eye at the origin, vertex at (0, 0, 2): H = (0, 0, -1), N . H = 1, so
  // the specular sum is the light's 0.25 and the byte 255 x 0.25.
  EXPECT_EQ(int(255 * 0.25f), v[30]);
}

TEST_F(ToonLightingTest, TypeTwoSpecularProductIsHeldAt255) {
  HandList hand(2, 1);
  ASSERT_TRUE(MDL_D3D9_SetupSystemVertices(&hand.List));
  // Specular 10 makes the product 2550, which would wrap to 246 in a byte if it were not held at
  // 255 first.
  SetLight(0, D3DLIGHT_DIRECTIONAL, {0, 0, 0}, {0, 0, 1}, 0, 0, 0.5f, 10.0f);
  g_LightSystem.DeviceCount = 1;
  MDL_D3D9_ToonLighting(&hand.List, 0, nullptr);
  EXPECT_EQ(255, hand.Vertex(0)[28]);
  EXPECT_EQ(255, hand.Vertex(0)[29]);
  EXPECT_EQ(255, hand.Vertex(0)[30]);
}

TEST_F(ToonLightingTest, EqualSpotConesGiveZeroOnTheEdgeAndOneInside) {
  struct Case {
    float Cone;  // inner and outer cone angle
    float Intensity;
  } cases[] = {
      {0.0f, 0.0f},  // both cosines 1: the vertex straight ahead lies on the edge
      {0.5f, 1.0f},  // straight ahead is inside the cone
  };
  // Spot falloff conventionally divides by the difference of the two cone cosines, which is zero
  // when the cones are equal. The result must still be a definite 0 or 1, not a NaN.
  for (const Case& c : cases) {
    HandList hand(2, 1);
    ASSERT_TRUE(MDL_D3D9_SetupSystemVertices(&hand.List));
    float* p = reinterpret_cast<float*>(hand.Vertex(0));
    p[0] = 0.0f;  // the vertex at (0, 0, 2), the light at the origin shining along +z
    SetLight(0, D3DLIGHT_SPOT, {0, 0, 0}, {0, 0, 1}, c.Cone, c.Cone);
    g_LightSystem.DeviceCount = 1;
    MDL_D3D9_ToonLighting(&hand.List, 0, nullptr);
    EXPECT_EQ(c.Intensity, hand.Entry(0, 1)[0]) << c.Cone;
  }
}

TEST_F(ToonLightingTest, FifthLightInUseChangesNothing) {
  for (int type = 1; type <= 2; ++type) {
    HandList four(type, 3), five(type, 3);
    ASSERT_TRUE(MDL_D3D9_SetupSystemVertices(&four.List));
    ASSERT_TRUE(MDL_D3D9_SetupSystemVertices(&five.List));
    SetLight(0, D3DLIGHT_DIRECTIONAL, {0, 0, 0}, {0, 0, 1}, 0, 0);
    SetLight(1, D3DLIGHT_POINT, {1, 0, -1}, {0, 0, 1}, 0, 0, 0.3f);
    SetLight(2, D3DLIGHT_SPOT, {0, 0, -2}, {0, 0, 1}, 0.5f, 1.0f, 0.2f);
    SetLight(3, D3DLIGHT_DIRECTIONAL, {0, 0, 0}, {1, 0, 1}, 0, 0, 0.1f);
    g_LightSystem.DeviceCount = 4;
    MDL_D3D9_ToonLighting(&four.List, 1, nullptr);
    // Bright enough that counting it would visibly change the diffuse and specular bytes.
    SetLight(4, D3DLIGHT_DIRECTIONAL, {0, 0, 0}, {0, 0, 1}, 0, 0, 0.9f, 0.9f);
    g_LightSystem.DeviceCount = 5;
    EXPECT_EQ(4, MDL_D3D9_ToonLightCount());
    MDL_D3D9_ToonLighting(&five.List, 1, nullptr);
    // Compares every byte of all three vertices, so a stray write outside the colours would show
    // up too.
    EXPECT_EQ(0, std::memcmp(four.List.SystemVertices, five.List.SystemVertices,
                             size_t(four.List.SystemVertexSize) * 3))
        << "type " << type;
  }
}

TEST_F(ToonLightingTest, WorldMatrixMovesPositionsAndTurnsNormals) {
  // A world matrix that turns the normal (0, 0, -1) to (0, 0, 1) and moves
  // the vertex behind the light: the directional light then lights nothing.
  HandList plain(2, 1), turned(2, 1);
  ASSERT_TRUE(MDL_D3D9_SetupSystemVertices(&plain.List));
  ASSERT_TRUE(MDL_D3D9_SetupSystemVertices(&turned.List));
  SetLight(0, D3DLIGHT_DIRECTIONAL, {0, 0, 0}, {0, 0, 1}, 0, 0);
  g_LightSystem.DeviceCount = 1;
  // A half turn about y with the translation in the last row. Position z becomes 2 x -1 + 4 = 2,
  // while the normal now points along the light, making N . L = -1, which is held at 0.
  float world[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 4, 1}};
  MDL_D3D9_ToonLighting(&plain.List, 0, nullptr);
  MDL_D3D9_ToonLighting(&turned.List, 0, world);
  EXPECT_EQ(1.0f, plain.Entry(0, 1)[0]);
  EXPECT_EQ(0.0f, turned.Entry(0, 1)[0]);
}

TEST(ModelD3D9Stages, MaterialBlendByMode) {
  struct Case {
    int Mode, MulAlpha;
    int Enable, Source, Destination, Operation;
  } cases[] = {
      {1, 0, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD},
      {1, 1, 1, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD},
      {2, 1, 1, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD},
      {3, 0, 1, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT},
      {3, 1, 1, D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT},
      {11, 1, 1, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD},
      {10, 1, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD},
      {14, 0, 1, D3DBLEND_ONE, D3DBLEND_ZERO, D3DBLENDOP_ADD},
      {7, 0, 9, 9, 9, 9},  // unchanged
      {15, 0, 9, 9, 9, 9},
  };
  for (const Case& c : cases) {
    GRAPHICS_D3D9_BLEND_INFO info{};
    // 9 marks a field as untouched; modes 7 and 15 must leave all four marks standing.
    info.AlphaBlendEnable = info.SrcBlend = info.DestBlend = info.BlendOp = 9;
    MDL_D3D9_SetMaterialBlend(&info, c.Mode, c.MulAlpha);
    EXPECT_EQ(c.Enable, info.AlphaBlendEnable) << c.Mode;
    EXPECT_EQ(c.Source, info.SrcBlend) << c.Mode << " " << c.MulAlpha;
    EXPECT_EQ(c.Destination, info.DestBlend) << c.Mode;
    EXPECT_EQ(c.Operation, info.BlendOp) << c.Mode;
  }
}

TEST(ModelD3D9Stages, FactorStageOnlyBelowFullFactor) {
  MDL_MATERIAL_RECORD material{};
  material.BlendParam = 255;
  MDL_MESH_RECORD mesh{};
  mesh.Material = &material;
  // -1 on the mesh defers to the material, which is why the loop changes the material's mode.
  mesh.BlendMode = mesh.BlendParam = -1;
  struct Case {
    float Opacity;
    int BlendMode;
    DWORD Factor;
    int Stages;
    short ColourOp, AlphaOp;
  } cases[] = {
      {1.0f, 1, 0xFFFFFFFFu, 1, 0, 0},
      {0.5f, 1, 0x7FFFFFFFu, 2, D3DTOP_SELECTARG1, D3DTOP_MODULATE},
      {0.5f, 11, 0x7FFFFFFFu, 2, D3DTOP_BLENDFACTORALPHA, D3DTOP_SELECTARG1},
  };
  for (const Case& c : cases) {
    mesh.DrawOpacity = c.Opacity;
    material.BlendMode = c.BlendMode;
    GRAPHICS_D3D9_BLEND_INFO info{};
    MDL_D3D9_SetHeader(&info, &mesh);
    // The factor's alpha is the opacity cut to a byte: 0.5 x 255 = 127.5 gives 0x7F. The colour
    // part stays white.
    EXPECT_EQ(c.Factor, DWORD(info.TextureFactor));
    // Stage 1 is the first free one here. The call returns the next free stage: 1 if nothing was
    // added, 2 after a factor stage. Mode 11 multiplies the target by the source colour and
    // ignores source alpha, so opacity has to act on the colour, hence BLENDFACTORALPHA there.
    const int next = MDL_D3D9_AddFactorStage(&info, 1, MDL_D3D9_BlendModeOf(&mesh));
    EXPECT_EQ(c.Stages, next);
    MDL_D3D9_EndStages(&info, next);
    // The closing disabled stage is counted as well, giving 2 or 3.
    EXPECT_EQ(unsigned(next + 1), info.UseTextureStageNum);
    EXPECT_EQ(D3DTOP_DISABLE, info.TextureStageInfo[next].ColorOP);
    if (next == 2) {
      EXPECT_EQ(c.ColourOp, info.TextureStageInfo[1].ColorOP);
      EXPECT_EQ(c.AlphaOp, info.TextureStageInfo[1].AlphaOP);
    }
  }
}

TEST(ModelD3D9Stages, OutlineBlendLeavesModeThreeAlone) {
  GRAPHICS_D3D9_BLEND_INFO info{};
  info.AlphaBlendEnable = info.SrcBlend = info.DestBlend = info.BlendOp = 9;
  // Mode 3 has to go first, while the record still holds the marks; the mode 10 call overwrites
  // them.
  MDL_D3D9_SetOutlineBlend(&info, 3);
  EXPECT_EQ(9, info.SrcBlend);
  MDL_D3D9_SetOutlineBlend(&info, 10);
  EXPECT_EQ(D3DBLEND_SRCALPHA, info.SrcBlend);
  EXPECT_EQ(D3DBLEND_INVSRCALPHA, info.DestBlend);
}

}  // namespace
