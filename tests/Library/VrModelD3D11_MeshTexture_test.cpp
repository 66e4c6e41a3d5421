// The Direct3D 11 model mesh textures: which view each pixel-shader slot
// gets for a material (layers, normal and specular maps, toon gradations,
// sphere map, the full-brightness volume), the samplers of model textures,
// and the user textures that the user-shader setting lays over them.
#include <gtest/gtest.h>

#include <vector>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_UserShader.h"
#include "Source/Library/Main/Windows/VrModelD3D11.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/ModelWriter.h"
#include "tests/fixtures/ScreenPixels.h"

using namespace ViRer;

namespace {

// Model textures 0 to 6 exist. The index kTextures itself, 7, is the first one past the count, and
// a case below uses it as a refused texture.
constexpr int kTextures = 7;
constexpr int kSlots = 11;

// What a slot is expected to hold: a model texture's graph (0 and up) or
// one of these.
enum Expect : int {
  // The named expectations are all negative, so that 0 and up stay free to index graphs_.
  kNull = -1,
  kWhite = -2,
  kBlack = -3,
  kToonRamp = -4,  // the default gradation -1
  kGreyRamp = -5,  // the default gradation -2
  kFullBright = -6,
};

// Fixture with a model of one mesh whose textures each have a graph of their own, so that a view
// found in a slot tells which texture was chosen. The tests write material fields, call
// MDL_D3D11_TextureSetup and read the views and samplers back from GD3D11.State; nothing is drawn.
class ModelD3D11TextureTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    ASSERT_EQ(0, MDL_StartModule());
    ModelBaseDesc desc = OneListBase();
    // One entry per texture, set before the base is written; the loop below indexes Textures up to
    // kTextures - 1.
    desc.TextureTransparent.assign(kTextures, 0);
    base_ = WriteModelBase(desc);
    ASSERT_GE(base_, 0);
    model_ = WriteModelInstance(base_);
    ASSERT_GE(model_, 0);
    MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(model_);
    mesh_ = &model->Meshes[0];
    for (int t = 0; t < kTextures; ++t) {
      graphs_[t] = MakeSolidGraph(4, 4, 30 * t, 10, 200, 255);
      ASSERT_GE(graphs_[t], 0);
      MDL_TEXTURE_RECORD& texture = model->Textures[t];
      texture.Base->Graph = graphs_[t];
      // U and V differ in every texture, so swapped axes would show. Texture 5 gets U 2, V 3 and
      // filter mode 2; texture 3 gets U 4 and V wraps round to 1.
      texture.AddressU = 1 + t % 4;
      texture.AddressV = 1 + (t + 1) % 4;
      texture.FilterMode = t % 3;
      texture.UVScale[0] = texture.UVScale[1] = 1.0f;
    }
    MDL_MATERIAL_RECORD& material = *mesh_->Material;
    // A plain starting material: no layers, no maps, type 0. The user-texture test sets only the
    // diffuse layer and relies on the rest, for instance on type 0 leaving slot 4 empty.
    material.DiffuseLayerCount = 0;
    material.SpecularMapSet = 0;
    material.ToonDiffuseTexture = material.ToonSpecularTexture = -1;
    material.Base->Type = 0;
    material.Base->NormalMapLayerCount = 0;
    material.Base->SphereMapTexture = -1;
  }
  // The user-shader setting and the shader bindings are globals. They are cleared here because
  // this also runs when a test stops at a failed ASSERT, which would otherwise leave them on for
  // the next test.
  void TearDown() override {
    g_MDL.UseUserShader = 0;
    for (int& t : g_ShaderBindings.Textures) t = 0;
    MDL_EndModule();
    GraphicsDeviceTest::TearDown();
  }
  // Resolves an expectation to the view to compare by pointer. Values that are not named above
  // index graphs_, so a caller may pass only -6 to 6.
  ID3D11ShaderResourceView* ViewOf(int expect) const {
    switch (expect) {
      case kNull: return nullptr;
      case kWhite: return MDL_D3D11_GetGraphSRV(g_MDL.WhiteTextureGraph);
      case kBlack: return MDL_D3D11_GetGraphSRV(g_MDL.BlackTextureGraph);
      case kToonRamp: return MDL_D3D11_GetGraphSRV(MDL_GetToonRampGraph(-1));
      case kGreyRamp: return MDL_D3D11_GetGraphSRV(MDL_GetToonRampGraph(-2));
      case kFullBright: return g_D3D11FullBrightView;
      default: return MDL_D3D11_GetGraphSRV(graphs_[expect]);
    }
  }
  // A model texture's sampler in a slot: its U and V modes, clamped W, the
  // filter of its mode (point, linear, anisotropic).
  void ExpectTextureSampler(int slot, int texture) const {
    const MDL_TEXTURE_RECORD& record = MDL_GetInstanceRecord(model_)->Textures[texture];
    const D3D11_SAMPLER_DESC& sampler = GD3D11.State.SamplerDesc[slot];
    EXPECT_EQ(record.AddressU, int(sampler.AddressU)) << "slot " << slot;
    EXPECT_EQ(record.AddressV, int(sampler.AddressV)) << "slot " << slot;
    EXPECT_EQ(3, int(sampler.AddressW)) << "slot " << slot;
    // These are the D3D11_FILTER values 0, 0x15 and 0x55, indexed by FilterMode, which must
    // therefore be 0 to 2.
    const int filters[3] = {0, 21, 85};
    EXPECT_EQ(filters[record.FilterMode], int(sampler.Filter)) << "slot " << slot;
  }
  int base_ = -1, model_ = -1;
  int graphs_[kTextures] = {};
  MDL_MESH_RECORD* mesh_ = nullptr;
};

// Each material's slots 0 to 10 against the views they should hold.
TEST_F(ModelD3D11TextureTest, EachSlotHoldsTheViewOfItsMaterial) {
  struct Case {
    const char* name;
    int type;  // material base type
    // The layer count decides whether the indices are looked at: with count 0, diffuse 0 still
    // gives the white graph, and second reaches slot 7 only with count 2.
    int diffuseLayers, diffuse, second;
    int normalLayers, normalMap;
    int specularMap;  // -1 none
    // An index of 0 or more is a model texture; -1 and -2 choose default gradations. With type 0
    // neither is bound, so slots 3 and 4 are expected empty.
    int toonDiffuse, toonSpecular;
    // The fallback flag matters only to the sphere map here: slot 5 then holds white for mode 2 or
    // black for mode 1 instead of texture 3, while slot 0 keeps its own texture.
    int sphere, sphereMode, sphereFallback;
    // Each row must list all kSlots values, since an omitted one would become 0 and expect texture
    // 0.
    int slots[kSlots];
    // clang-format off
  } cases[] = {
      {"no layer: white base, white specular", 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, 0, 0,
       {kWhite, kNull, kWhite, kNull, kNull, kNull, kNull, kNull, kNull, kNull, kNull}},
      {"base texture", 0, 1, 2, 0, 0, 0, -1, -1, -1, -1, 0, 0,
       {2, kNull, kWhite, kNull, kNull, kNull, kNull, kNull, kNull, kNull, kNull}},
      {"second layer in slot 7", 0, 2, 1, 3, 0, 0, -1, -1, -1, -1, 0, 0,
       {1, kNull, kWhite, kNull, kNull, kNull, kNull, 3, kNull, kNull, kNull}},
      {"normal map and specular map", 0, 1, 0, 0, 1, 4, 5, -1, -1, -1, 0, 0,
       {0, 4, 5, kNull, kNull, kNull, kNull, kNull, kNull, kNull, kNull}},
      {"a texture past the count is refused", 0, 2, kTextures, kTextures + 3, 0, 0, -1, -1, -1, -1, 0, 0,
       {kNull, kNull, kWhite, kNull, kNull, kNull, kNull, kNull, kNull, kNull, kNull}},
      {"toon 1: own gradations and the volume", 1, 1, 0, 0, 0, 0, -1, 5, 6, -1, 0, 0,
       {0, kNull, kWhite, 5, 6, kNull, kFullBright, kNull, kNull, kNull, kNull}},
      {"toon 1: default gradations", 1, 1, 0, 0, 0, 0, -1, -1, -2, -1, 0, 0,
       {0, kNull, kWhite, kToonRamp, kGreyRamp, kNull, kFullBright, kNull, kNull, kNull, kNull}},
      {"toon 2: white diffuse gradation", 2, 1, 0, 0, 0, 0, -1, -1, -1, -1, 0, 0,
       {0, kNull, kWhite, kWhite, kToonRamp, kNull, kFullBright, kNull, kNull, kNull, kNull}},
      {"sphere map", 1, 1, 0, 0, 0, 0, -1, -1, -1, 3, 1, 0,
       {0, kNull, kWhite, kToonRamp, kToonRamp, 3, kFullBright, kNull, kNull, kNull, kNull}},
      {"sphere map fallen back, mode 2", 1, 1, 0, 0, 0, 0, -1, -1, -1, 3, 2, 1,
       {0, kNull, kWhite, kToonRamp, kToonRamp, kWhite, kFullBright, kNull, kNull, kNull, kNull}},
      {"sphere map fallen back, mode 1", 2, 1, 0, 0, 0, 0, -1, -1, -1, 3, 1, 1,
       {0, kNull, kWhite, kWhite, kToonRamp, kBlack, kFullBright, kNull, kNull, kNull, kNull}},
  };
  // clang-format on
  MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(model_);
  MDL_MATERIAL_RECORD& material = *mesh_->Material;
  // The cases share one mesh and one device state, so each must write every field it depends on.
  // An expected null also shows that the view of the case before is taken away: slot 7 holds
  // texture 3 in the third case and must be empty in the fourth.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    material.Base->Type = c.type;
    material.DiffuseLayerCount = c.diffuseLayers;
    material.DiffuseTexture = c.diffuse;
    material.SecondLayerTexture = c.second;
    material.Base->NormalMapLayerCount = c.normalLayers;
    material.Base->NormalMapTexture = c.normalMap;
    material.SpecularMapSet = c.specularMap >= 0;
    material.SpecularMapTexture = c.specularMap;
    material.ToonDiffuseTexture = c.toonDiffuse;
    material.ToonSpecularTexture = c.toonSpecular;
    material.Base->SphereMapTexture = c.sphere;
    material.SphereMapMode = c.sphereMode;
    for (int t = 0; t < kTextures; ++t) model->Base->Textures[t].GraphFallback = BYTE(c.sphereFallback);
    MDL_D3D11_TextureSetup(mesh_);
    // Without this, a missing white graph would compare equal to an empty slot and pass unnoticed.
    ASSERT_NE(nullptr, ViewOf(kWhite));
    for (int slot = 0; slot < kSlots; ++slot) {
      EXPECT_EQ(ViewOf(c.slots[slot]), GD3D11.State.PSResources[slot]) << "slot " << slot;
      // Only slots that hold a model texture are checked against a texture record; the named views
      // have none.
      if (c.slots[slot] >= 0) ExpectTextureSampler(slot, c.slots[slot]);
    }
    // The toon types sample the volume in slot 6 clamped on all three axes (3) with the linear
    // filter (21).
    if (c.type == 1 || c.type == 2) {
      const D3D11_SAMPLER_DESC& volume = GD3D11.State.SamplerDesc[6];
      EXPECT_EQ(3, int(volume.AddressU));
      EXPECT_EQ(3, int(volume.AddressV));
      EXPECT_EQ(3, int(volume.AddressW));
      EXPECT_EQ(21, int(volume.Filter));
    }
  }
}

// With the user-shader setting on, a slot whose user texture names a graph
// or a shadow map takes its view, sampled with the front end's address modes
// and filter, and the bound range reaches the last such slot; with the
// setting off the user textures are not looked at.
TEST_F(ModelD3D11TextureTest, UserTexturesReplaceTheSlotsTheyName) {
  const int map = AllocateHandle(SHADOWMAP_HANDLE_TYPE, 0, -1);
  ASSERT_GT(map, 0);
  auto* record = GetShadowMapRecord(map, 0);
  ASSERT_NE(nullptr, record);
  // Depth and size have to be in the record before the texture is created from it.
  record->BitDepth = 16;
  record->Width = record->Height = 16;
  ASSERT_EQ(0, Graphics_D3D11_CreateShadowMapTexture(record, 0));
  MDL_MATERIAL_RECORD& material = *mesh_->Material;
  // Gives slot 0 a model texture, so that the user texture there has something to replace.
  material.DiffuseLayerCount = 1;
  material.DiffuseTexture = 1;
  const int user = MakeSolidGraph(4, 4, 1, 2, 3, 255);
  ASSERT_GE(user, 0);
  g_ShaderBindings.Textures[0] = user;
  g_ShaderBindings.Textures[4] = map;
  g_ShaderBindings.Textures[13] = graphs_[5];
  g_ShaderBindings.Textures[14] = 0x7fff0001;  // names nothing
  // Three different modes, and not those of texture 5 (U 2, V 3), whose graph is in this slot, so
  // the sampler check shows that the modes come from the draw state.
  g_DrawState.TextureAddressU[13] = 1, g_DrawState.TextureAddressV[13] = 2, g_DrawState.TextureAddressW[13] = 4;
  g_DrawState.SamplingMode = 2;
  struct Case {
    int setting;
    ID3D11ShaderResourceView* slot0;
    ID3D11ShaderResourceView* slot4;
    ID3D11ShaderResourceView* slot13;
  } cases[] = {
      {0, MDL_D3D11_GetGraphSRV(graphs_[1]), nullptr, nullptr},
      {1, MDL_D3D11_GetGraphSRV(user), ShadowMapView(record), MDL_D3D11_GetGraphSRV(graphs_[5])},
  };
  // The setting is off in the first pass, although the bindings are already filled, and on in the
  // second.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    g_MDL.UseUserShader = c.setting;
    MDL_D3D11_TextureSetup(mesh_);
    ASSERT_NE(nullptr, c.slot0);
    EXPECT_EQ(c.slot0, GD3D11.State.PSResources[0]);
    EXPECT_EQ(c.slot4, GD3D11.State.PSResources[4]);
    EXPECT_EQ(c.slot13, GD3D11.State.PSResources[13]);
    // A handle that names nothing leaves its slot empty under either setting.
    EXPECT_EQ(nullptr, GD3D11.State.PSResources[14]);
    if (!c.setting) continue;
    const D3D11_SAMPLER_DESC& sampler = GD3D11.State.SamplerDesc[13];
    EXPECT_EQ(1, int(sampler.AddressU));
    EXPECT_EQ(2, int(sampler.AddressV));
    EXPECT_EQ(4, int(sampler.AddressW));
    EXPECT_EQ(85, int(sampler.Filter));
    // Model texture 1 has filter mode 1, which would give 21; 85 shows that SamplingMode 2 applies
    // to the user texture in slot 0.
    EXPECT_EQ(85, int(GD3D11.State.SamplerDesc[0].Filter));
  }
  // Going back from on to off must return slot 0 to the model's texture even though the user
  // binding is still there.
  g_MDL.UseUserShader = 0;
  MDL_D3D11_TextureSetup(mesh_);
  EXPECT_EQ(MDL_D3D11_GetGraphSRV(graphs_[1]), GD3D11.State.PSResources[0]);
}

}  // namespace
