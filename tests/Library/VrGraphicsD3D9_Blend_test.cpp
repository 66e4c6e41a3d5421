// The Direct3D 9 blend set-up: its blend-mode table row by row against the
// table written out by name, the listed stage recipes, and the render
// states, stages and bindings each case leaves on the stand-in device.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "Source/Library/Main/Windows/VrGraphicsD3D9_Blend.h"
#include "tests/fixtures/D3D9BackEndFixture.h"

using namespace ViRer;

namespace {

// Turns a factor name from a row below into its Direct3D number, with "-" as -1 for a factor the
// row leaves unset. The lookup uses at(), so a misspelt name throws and fails the test instead of
// comparing against a made-up value.
int BlendValue(const std::string& name) {
  static const std::map<std::string, int> kNames = {
      {"-", -1},          {"ZERO", 1},      {"ONE", 2},          {"SRCCOLOR", 3},  {"INVSRCCOLOR", 4},  {"SRCALPHA", 5},
      {"INVSRCALPHA", 6}, {"DESTALPHA", 7}, {"INVDESTALPHA", 8}, {"DESTCOLOR", 9}, {"INVDESTCOLOR", 10}};
  return kNames.at(name);
}
// There is no "-" entry here: even a row without factors has to name its operation, as row 0 does
// with ADD.
int OpValue(const std::string& name) {
  static const std::map<std::string, int> kNames = {{"ADD", 1}, {"SUBTRACT", 2}, {"REVSUBTRACT", 3}};
  return kNames.at(name);
}

// The blend-mode table by name.  SRC DEST OP SRCA DESTA OPA recipe blend separate test
const char* const kRows[D3D9_BLEND_MODE_NUM] = {
    "- - ADD - - ADD 0 0 0 1",
    "SRCALPHA INVSRCALPHA ADD SRCALPHA INVSRCALPHA ADD 0 1 0 1",
    "SRCALPHA ONE ADD SRCALPHA ONE ADD 0 1 0 1",
    "INVDESTCOLOR ZERO ADD INVDESTALPHA ZERO ADD 0 1 0 1",
    "ZERO SRCCOLOR ADD ZERO SRCALPHA ADD 0 1 0 0",
    "SRCALPHA ONE ADD SRCALPHA ONE ADD 0 1 0 1",
    "- - ADD - - ADD 0 0 0 1",
    "- - ADD - - ADD 0 0 0 1",
    "ZERO ONE ADD ZERO ONE ADD 0 1 0 0",
    "INVDESTCOLOR ZERO ADD INVDESTALPHA ZERO ADD 0 1 0 0",
    "SRCALPHA INVSRCALPHA ADD SRCALPHA INVSRCALPHA ADD 2 1 0 1",
    "ZERO SRCCOLOR ADD ZERO SRCALPHA ADD 1 1 0 1",
    "SRCALPHA INVSRCALPHA ADD SRCALPHA INVSRCALPHA ADD 3 1 0 1",
    "SRCALPHA ONE ADD SRCALPHA ONE ADD 3 1 0 1",
    "ONE ZERO ADD ONE ZERO ADD 0 1 0 0",
    "ONE INVSRCALPHA ADD ONE INVSRCALPHA ADD 0 1 0 0",
    "SRCALPHA ONE REVSUBTRACT SRCALPHA ONE REVSUBTRACT 0 1 0 1",
    "ONE INVSRCALPHA ADD ONE INVSRCALPHA ADD 4 1 0 1",
    "ONE ONE ADD ONE ONE ADD 4 1 0 1",
    "ONE ONE REVSUBTRACT ONE ONE REVSUBTRACT 4 1 0 1",
    "ONE INVSRCALPHA ADD ONE INVSRCALPHA ADD 5 1 0 1",
    "ONE INVSRCALPHA ADD ONE INVSRCALPHA ADD 6 1 0 1",
    "ONE ONE ADD ONE ONE ADD 6 1 0 1",
    "ZERO ZERO ADD ZERO ZERO ADD 0 1 0 0",
    "ONE INVSRCALPHA ADD ONE INVSRCALPHA ADD 0 1 0 0",
    "ONE ONE ADD ZERO ONE ADD 0 1 0 0",
    "DESTCOLOR INVSRCALPHA ADD ZERO ONE ADD 0 1 1 0",
    "ZERO INVSRCCOLOR ADD ZERO INVSRCALPHA ADD 0 1 1 0",
    "SRCALPHA INVSRCALPHA ADD ONE INVSRCALPHA ADD 0 1 1 0",
    "SRCALPHA ONE ADD ONE ONE ADD 0 1 1 0",
    "DESTCOLOR INVSRCALPHA ADD INVSRCALPHA INVSRCALPHA ADD 0 1 1 0",
    "ONE INVSRCCOLOR ADD INVSRCCOLOR INVSRCCOLOR ADD 0 1 1 0",
    "SRCALPHA INVSRCALPHA ADD SRCALPHA INVSRCALPHA ADD 0 1 0 0",
};

// The row text is indexed by mode number, so a new mode needs its row at the same position. If
// D3D9_BLEND_MODE_NUM grows without one, the last pointers in kRows are null and cannot be read as
// strings.
TEST(D3D9BlendTables, EveryBlendModeRowHasItsFactorsRecipeAndFlags) {
  for (int mode = 0; mode < D3D9_BLEND_MODE_NUM; ++mode) {
    std::istringstream in(kRows[mode]);
    std::string src, dest, op, srcA, destA, opA;
    int recipe, blend, separate, test;
    in >> src >> dest >> op >> srcA >> destA >> opA >> recipe >> blend >> separate >> test;
    // Row 11, for example, reads ZERO SRCCOLOR ADD, then ZERO SRCALPHA ADD, then 1 1 0 1. The
    // table must hold 1, 3, 1 for colour, 1, 5, 1 for alpha, recipe 1, blending on, no separate
    // alpha and the alpha test on.
    const D3D9_BLEND_MODE_ROW& row = g_D3D9BlendModeTable[mode];
    EXPECT_EQ(BlendValue(src), row.SrcBlend) << mode;
    EXPECT_EQ(BlendValue(dest), row.DestBlend) << mode;
    EXPECT_EQ(OpValue(op), row.BlendOp) << mode;
    EXPECT_EQ(BlendValue(srcA), row.SrcBlendAlpha) << mode;
    EXPECT_EQ(BlendValue(destA), row.DestBlendAlpha) << mode;
    EXPECT_EQ(OpValue(opA), row.BlendOpAlpha) << mode;
    EXPECT_EQ(recipe, row.Recipe) << mode;
    EXPECT_EQ(blend, row.AlphaBlendEnable) << mode;
    EXPECT_EQ(separate, row.SeparateAlphaBlendEnable) << mode;
    EXPECT_EQ(test, row.AlphaTestOnBlend) << mode;
  }
}

// One expected stage. A negative index or argument is skipped, but both operations are compared in
// each case, so they need real values.
struct StageText {
  int index;
  int colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;  // -1: not looked at
};

// Compares a recipe with the expected stages in order, then checks the entry that closes it. The
// label in what tells the cases apart in a failure message.
void ExpectRecipe(const D3D9_STAGE_RECIPE& recipe, std::initializer_list<StageText> stages, const char* what) {
  // The count has to match before the loop, because the expected list decides how far
  // recipe.Stages is read. A mismatch leaves this helper but not the test that called it.
  ASSERT_EQ(int(stages.size()), recipe.StageNum) << what;
  int s = 0;
  for (const StageText& t : stages) {
    const GRAPHICS_D3D9_STAGE_INFO& info = recipe.Stages[s];
    if (t.index >= 0) EXPECT_EQ(t.index, info.TextureCoordIndex) << what << " stage " << s;
    EXPECT_EQ(t.colorOp, info.ColorOP) << what << " stage " << s;
    if (t.colorArg1 >= 0) EXPECT_EQ(t.colorArg1, info.ColorARG1) << what << " stage " << s;
    if (t.colorArg2 >= 0) EXPECT_EQ(t.colorArg2, info.ColorARG2) << what << " stage " << s;
    EXPECT_EQ(t.alphaOp, info.AlphaOP) << what << " stage " << s;
    if (t.alphaArg1 >= 0) EXPECT_EQ(t.alphaArg1, info.AlphaARG1) << what << " stage " << s;
    if (t.alphaArg2 >= 0) EXPECT_EQ(t.alphaArg2, info.AlphaARG2) << what << " stage " << s;
    ++s;
  }
  // Here s equals the stage count, so this is the entry after the last used stage. A recipe needs
  // room for it: one with five stages is closed by Stages[5].
  const GRAPHICS_D3D9_STAGE_INFO& end = recipe.Stages[s];
  EXPECT_EQ(D3DTOP_DISABLE, end.ColorOP) << what;
  EXPECT_EQ(D3DTOP_DISABLE, end.AlphaOP) << what;
  EXPECT_EQ(-1, end.TextureCoordIndex) << what;
  EXPECT_EQ(-1, end.ColorARG1) << what;
}

TEST(D3D9BlendTables, TheListedStageRecipes) {
  // C and A are modifiers combined with a source by OR: TEX | C is one minus the texture, and DIF
  // | A is the diffuse alpha copied to all channels.
  constexpr int TEX = D3DTA_TEXTURE, DIF = D3DTA_DIFFUSE, CUR = D3DTA_CURRENT, TF = D3DTA_TFACTOR;
  constexpr int SPEC = D3DTA_SPECULAR, C = D3DTA_COMPLEMENT, A = D3DTA_ALPHAREPLICATE;
  constexpr int S1 = D3DTOP_SELECTARG1, S2 = D3DTOP_SELECTARG2, MOD = D3DTOP_MODULATE, M4 = D3DTOP_MODULATE4X;
  // The skip mark has to be negative because D3DTA_DIFFUSE is 0, so a zero argument is a real
  // expectation.
  constexpr int N = -1;
  // The arguments are recipe, blend texture (0 for none, otherwise kind plus one), colour flag,
  // alpha flag and variant. Without a blend texture, the flags multiply the diffuse colour or
  // alpha in. Variant 0 takes alpha from the diffuse colour here, where variant 1 takes it from
  // the texture.
  ExpectRecipe(Graphics_D3D9_StageRecipe(0, 0, 0, 0, 0), {{0, S1, TEX, N, S2, N, DIF}}, "plain, diffuse alpha");
  ExpectRecipe(Graphics_D3D9_StageRecipe(0, 0, 1, 1, 1), {{0, MOD, TEX, DIF, MOD, TEX, DIF}}, "plain, modulated");
  // The second stage mixes by the current alpha: opaque texels keep their colour and transparent
  // ones turn into the texture factor.
  ExpectRecipe(Graphics_D3D9_StageRecipe(1, 0, 0, 0, 2),
               {{0, S1, TEX, N, S1, TEX, N}, {1, D3DTOP_BLENDCURRENTALPHA, CUR, TF, S1, CUR, N}}, "toward factor");
  ExpectRecipe(Graphics_D3D9_StageRecipe(2, 0, 1, 0, 1), {{0, MOD, TEX | C, DIF, S1, TEX, N}}, "inverted");
  // The diffuse colour is multiplied in by the x4 operation itself, even with the colour flag at
  // 0.
  ExpectRecipe(Graphics_D3D9_StageRecipe(3, 0, 0, 0, 1), {{0, M4, TEX, DIF, S1, TEX, N}}, "x4");
  ExpectRecipe(Graphics_D3D9_StageRecipe(4, 0, 0, 1, 1), {{0, MOD, TEX, DIF | A, MOD, TEX, DIF}}, "x alpha");
  // Texture, diffuse colour and diffuse alpha are three factors, and a modulate stage takes two.
  // The colour flag therefore adds a second stage, which passes alpha through unchanged so that it
  // is not multiplied twice.
  ExpectRecipe(Graphics_D3D9_StageRecipe(4, 0, 1, 1, 1),
               {{0, MOD, TEX, DIF, MOD, TEX, DIF}, {0, MOD, CUR, DIF | A, S1, CUR, N}}, "x alpha, both flags");
  ExpectRecipe(Graphics_D3D9_StageRecipe(5, 0, 0, 0, 1), {{0, S1, TEX | C, N, S1, TEX, N}}, "inverted x alpha");
  ExpectRecipe(Graphics_D3D9_StageRecipe(6, 0, 0, 1, 1),
               {{0, M4, TEX, DIF, MOD, TEX, DIF}, {0, MOD, CUR, DIF | A, S1, CUR, N}}, "x4 x alpha");
  // With a blend texture: kinds 0, 1 and 2 at recipe 0, both flags 0, variant 1.
  ExpectRecipe(Graphics_D3D9_StageRecipe(0, 1, 0, 0, 1),
               {{0, S1, TEX, N, S1, TEX, N}, {1, D3DTOP_BLENDFACTORALPHA, CUR, TEX, D3DTOP_BLENDFACTORALPHA, CUR, TEX}},
               "kind 0");
  ExpectRecipe(Graphics_D3D9_StageRecipe(0, 1, 1, 0, 1),
               {{0, S1, TEX, N, S1, TEX, N},
                {1, D3DTOP_BLENDFACTORALPHA, CUR, TEX, D3DTOP_BLENDFACTORALPHA, CUR, TEX},
                {N, MOD, CUR, DIF, MOD, CUR, DIF}},
               "kind 0, modulated");
  // Alpha is built up over three stages: the first texture's alpha plus the factor, times the
  // specular alpha, times the alpha of the texture on the third stage. The middle stage reads no
  // texture.
  ExpectRecipe(Graphics_D3D9_StageRecipe(0, 2, 0, 0, 1),
               {{0, S2, N, DIF, D3DTOP_ADD, TEX, TF}, {1, S1, CUR, N, MOD, SPEC, CUR}, {1, S1, TEX, N, MOD, TEX, CUR}},
               "kind 1");
  ExpectRecipe(Graphics_D3D9_StageRecipe(0, 3, 0, 0, 1), {{1, S1, TEX, N, S1, TEX, N}, {0, S1, CUR, N, MOD, CUR, TEX}},
               "kind 2");
  // Both x4 recipes share these stages with a blend texture. They work out (t0 - t1) * factor + t3
  // and then apply the x4 diffuse, which is why one picture has to be bound at both stage 1 and
  // stage 3.
  for (int recipe : {3, 6}) {
    ExpectRecipe(Graphics_D3D9_StageRecipe(recipe, 1, 0, 0, 1),
                 {{1, S1, TEX, N, S1, TEX, N},
                  {N, D3DTOP_SUBTRACT, CUR, TEX, D3DTOP_SUBTRACT, CUR, TEX},
                  {N, MOD, CUR, TF, MOD, CUR, TF},
                  {N, D3DTOP_ADD, CUR, TEX, D3DTOP_ADD, CUR, TEX},
                  {N, M4, CUR, DIF, MOD, CUR, DIF}},
                 "five stages");
  }
}

// A caller's description using `count` stages, every factor left.
GRAPHICS_D3D9_BLEND_INFO CallerInfo(unsigned count) {
  // The braces zero all other fields, so the counted stages start with null textures and zero
  // operations. Zero is not "leave alone", which is -1, so a test has to fill in the stages it
  // counts.
  GRAPHICS_D3D9_BLEND_INFO info{};
  info.UseTextureStageNum = count;
  info.SrcBlend = info.DestBlend = info.BlendOp = -1;
  info.SrcBlendAlpha = info.DestBlendAlpha = info.BlendOpAlpha = -1;
  return info;
}

// Supplies two textures of equal size, so that a binding check can tell by pointer which one
// landed on a stage.
class D3D9BlendTest : public D3D9BackEndTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because MakeTexture creates through GD3D9.Device. TearDown runs
    // the other way round and uses the device before handing over to the base.
    D3D9BackEndTest::SetUp();
    GD3D9.Draw.AlphaTestMode = -1;
    image = MakeTexture();
    blend = MakeTexture();
  }
  void TearDown() override {
    GD3D9.Device->SetTexture(0, nullptr);
    image->Release();
    blend->Release();
    D3D9BackEndTest::TearDown();
  }
  // The caller owns the returned reference and must release it. A failed creation is recorded and
  // yields null; an ASSERT cannot be used here because the function returns a value.
  IDirect3DTexture9* MakeTexture() {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(D3D_OK, GD3D9.Device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
    return texture;
  }
  // Blend set-up for the draw settings as they are, the fixed path.
  void Apply() {
    // Marks the whole set-up as pending. With no caller description and nothing pending, the call
    // returns -1 and the assertion below would fail.
    GD3D9.Draw.BlendDirty = 1;
    ASSERT_EQ(0, Graphics_D3D9_State_ApplyBlendInfo(nullptr, 0, 1, 0));
  }
  // Reads what the device holds, not the cache in GD3D9.State, so a state that was never sent
  // shows up as its earlier value.
  DWORD RS(DWORD state) { return Kept().renderStates[state]; }
  IDirect3DBaseTexture9* Bound(int stage) { return Kept().textures[stage]; }

  IDirect3DTexture9* image = nullptr;
  IDirect3DTexture9* blend = nullptr;
};

TEST_F(D3D9BlendTest, EveryBlendModeReachesTheDeviceAsItsRowSays) {
  GD3D9.Draw.Texture = image;
  // Without this capability mode 3 keeps its own row. With it, mode 3 is drawn by other factors,
  // and the comparison with kRows would fail there.
  GD3D9.Caps.PrimitiveMiscCaps &= ~D3DPMISCCAPS_BLENDOP;
  // Stops before mode 32, whose factors come from Draw.CustomBlend and have a test of their own.
  for (int mode = 0; mode < 32; ++mode) {
    std::istringstream in(kRows[mode]);
    std::string src, dest, op, srcA, destA, opA;
    // The local blend is the row's flag and hides the fixture's texture of the same name.
    int recipe, blend, separate, test;
    in >> src >> dest >> op >> srcA >> destA >> opA >> recipe >> blend >> separate >> test;
    GD3D9.Draw.BlendMode = mode;
    Apply();
    // A "-" factor has no expected value, so the state is not compared.
    if (src != "-") EXPECT_EQ(DWORD(BlendValue(src)), RS(D3DRS_SRCBLEND)) << mode;
    if (dest != "-") EXPECT_EQ(DWORD(BlendValue(dest)), RS(D3DRS_DESTBLEND)) << mode;
    EXPECT_EQ(DWORD(OpValue(op)), RS(D3DRS_BLENDOP)) << mode;
    if (srcA != "-") EXPECT_EQ(DWORD(BlendValue(srcA)), RS(D3DRS_SRCBLENDALPHA)) << mode;
    if (destA != "-") EXPECT_EQ(DWORD(BlendValue(destA)), RS(D3DRS_DESTBLENDALPHA)) << mode;
    EXPECT_EQ(DWORD(blend), RS(D3DRS_ALPHABLENDENABLE)) << mode;
    EXPECT_EQ(DWORD(separate), RS(D3DRS_SEPARATEALPHABLENDENABLE)) << mode;
    // The row's test flag counts only while blending is on. Mode 0 has test 1 but blend 0 and
    // expects no alpha test; mode 1 has both and expects it.
    EXPECT_EQ(DWORD(blend && test), RS(D3DRS_ALPHATESTENABLE)) << mode;
    EXPECT_EQ(DWORD(Graphics_D3D9_StageRecipe(recipe, 0, 0, 0, 0).Stages[0].ColorOP),
              Kept().stageStates[0][D3DTSS_COLOROP])
        << mode;
  }
}

TEST_F(D3D9BlendTest, ModeThreeIsNativeSubtractOnlyWithBlendOp) {
  GD3D9.Draw.Texture = image;
  GD3D9.Draw.BlendMode = 3;
  GD3D9.Caps.PrimitiveMiscCaps &= ~D3DPMISCCAPS_BLENDOP;
  Apply();
  EXPECT_EQ(DWORD(D3DBLEND_INVDESTCOLOR), RS(D3DRS_SRCBLEND));
  EXPECT_EQ(DWORD(D3DBLENDOP_ADD), RS(D3DRS_BLENDOP));
  GD3D9.Caps.PrimitiveMiscCaps |= D3DPMISCCAPS_BLENDOP;
  Apply();
  // These are the factors of row 16: the source times its alpha is taken away from the
  // destination, in place of row 3's INVDESTCOLOR and ZERO.
  EXPECT_EQ(DWORD(D3DBLEND_SRCALPHA), RS(D3DRS_SRCBLEND));
  EXPECT_EQ(DWORD(D3DBLEND_ONE), RS(D3DRS_DESTBLEND));
  EXPECT_EQ(DWORD(D3DBLENDOP_REVSUBTRACT), RS(D3DRS_BLENDOP));
  EXPECT_EQ(1u, RS(D3DRS_ALPHATESTENABLE));
  EXPECT_EQ(image, Bound(0));
  // Batch.Kind is 1 for a plain image. The tests below find 2 with a border blend texture and 0
  // for a shape without a texture.
  EXPECT_EQ(1, GD3D9.Batch.Kind);
}

TEST_F(D3D9BlendTest, ModeZeroWithAnAlphaChannelBlendsByAlpha) {
  GD3D9.Draw.Texture = image;
  GD3D9.Draw.AlphaChannelFlag = 1;
  Apply();
  EXPECT_EQ(1u, RS(D3DRS_ALPHABLENDENABLE));
  EXPECT_EQ(DWORD(D3DBLEND_SRCALPHA), RS(D3DRS_SRCBLEND));
  EXPECT_EQ(DWORD(D3DBLEND_INVSRCALPHA), RS(D3DRS_DESTBLEND));
  // The alpha must come from the texture, since blending by the diffuse alpha alone would ignore
  // the image's own channel.
  EXPECT_EQ(D3DTOP_SELECTARG1, Kept().stageStates[0][D3DTSS_ALPHAOP]);
  GD3D9.Draw.AlphaChannelFlag = 0;
  // Without an alpha channel the image is cut out instead of blended: an alpha of 17 is drawn and
  // 16 is dropped.
  GD3D9.Draw.AlphaTestImageFlag = 1;
  Apply();
  EXPECT_EQ(0u, RS(D3DRS_ALPHABLENDENABLE));
  EXPECT_EQ(1u, RS(D3DRS_ALPHATESTENABLE));
  EXPECT_EQ(16u, RS(D3DRS_ALPHAREF));
  EXPECT_EQ(DWORD(D3DCMP_GREATER), RS(D3DRS_ALPHAFUNC));
}

TEST_F(D3D9BlendTest, BorderTransitionSuppressesAtTheEndAndTestsAtRangeOne) {
  GD3D9.Draw.Texture = image;
  GD3D9.Draw.BlendTexture = blend;
  GD3D9.Draw.BlendGraphKind = 1;
  // At 255 the position 512 - 255 * 512 / 255 is 0, the end of the transition, where nothing is to
  // be drawn.
  GD3D9.Draw.BorderParam = 255;
  GD3D9.Draw.BorderRange = 1;
  Apply();
  EXPECT_EQ(1, GD3D9.Batch.SuppressDraw);
  EXPECT_EQ(2, GD3D9.Batch.Kind);
  GD3D9.Draw.BorderParam = 0;
  GD3D9.Draw.AlphaChannelFlag = 1;
  Apply();
  EXPECT_EQ(0, GD3D9.Batch.SuppressDraw);
  // Range 1 is a hard edge, so a test replaces blending: alpha 0 fails against the reference of 1,
  // and anything from 1 up passes.
  EXPECT_EQ(1u, RS(D3DRS_ALPHATESTENABLE));
  EXPECT_EQ(1u, RS(D3DRS_ALPHAREF));
  EXPECT_EQ(DWORD(D3DCMP_GREATEREQUAL), RS(D3DRS_ALPHAFUNC));
  EXPECT_EQ(0x00FFFFFFu, RS(D3DRS_TEXTUREFACTOR));
  EXPECT_EQ(blend, Bound(0));
  // The image sits on stage 2 because the middle stage of this recipe reads no texture.
  EXPECT_EQ(image, Bound(2));
  // A wide border blends with a factor worked out from the parameter.
  GD3D9.Draw.BorderParam = 100;
  GD3D9.Draw.BorderRange = 200;
  Apply();
  int t = 512 - 100 * 512 / 255;  // 312 >= 256: ADD with (t - s) * m / 256
  // Integer division throughout: 100 * 512 / 255 gives 200, so t is 312, and 56 * 255 / 256 gives
  // 55. The factor is 0x37FFFFFF.
  EXPECT_EQ((DWORD((t - 256) * 255 / 256) << 24) | 0xFFFFFFu, RS(D3DRS_TEXTUREFACTOR));
  EXPECT_EQ(DWORD(D3DTOP_ADD), Kept().stageStates[0][D3DTSS_ALPHAOP]);
  EXPECT_EQ(DWORD(D3DTOP_MODULATE), Kept().stageStates[1][D3DTSS_ALPHAOP]);
  EXPECT_EQ(1u, RS(D3DRS_ALPHABLENDENABLE));
  EXPECT_EQ(0u, RS(D3DRS_ALPHATESTENABLE));
}

TEST_F(D3D9BlendTest, KindZeroBindsTheBlendTextureFirstInFullAndTexturesOnlyUpdates) {
  GD3D9.Draw.Texture = image;
  GD3D9.Draw.BlendTexture = blend;
  GD3D9.Draw.BlendGraphKind = 0;
  GD3D9.Draw.BlendGraphValue = 0x40;
  Apply();
  EXPECT_EQ(blend, Bound(0));
  EXPECT_EQ(image, Bound(1));
  EXPECT_EQ(image, Bound(3));
  // The blend value goes into the factor's top byte, its alpha, which the BLENDFACTORALPHA stage
  // mixes by.
  EXPECT_EQ(0x40FFFFFFu, RS(D3DRS_TEXTUREFACTOR));
  IDirect3DTexture9* other = MakeTexture();
  GD3D9.Draw.Texture = other;
  // Only the texture is marked as pending and the function is called directly, because Apply would
  // set BlendDirty and hide the shorter path.
  GD3D9.Draw.TextureDirty = 1;
  ASSERT_EQ(0, Graphics_D3D9_State_ApplyBlendInfo(nullptr, 0, 1, 0));
  EXPECT_EQ(blend, Bound(0));
  EXPECT_EQ(other, Bound(1));
  EXPECT_EQ(other, Bound(3));
  EXPECT_EQ(0, GD3D9.Draw.TextureDirty);
  // The call above cleared the pending flag, so a second one finds nothing to do and says so with
  // -1.
  EXPECT_EQ(-1, Graphics_D3D9_State_ApplyBlendInfo(nullptr, 0, 1, 0));
  GD3D9.Draw.Texture = image;
  // Puts the fixture's image back on the stages before the local texture is released, so that no
  // binding is left to it.
  Apply();
  other->Release();
}

TEST_F(D3D9BlendTest, AChangeOfStageCountResendsTheSamplersUnlessSetPerSampler) {
  GD3D9.State.SamplingMode = 1;
  GD3D9.Draw.Texture = image;
  Apply();  // one stage
  // Written straight to the device on a stage neither set-up uses. The value survives unless the
  // samplers are sent again, which makes the resend visible.
  GD3D9.Device->SetSamplerState(5, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  GD3D9.Draw.BlendMode = 11;  // recipe 1: two stages
  Apply();
  EXPECT_EQ(DWORD(D3DTEXF_LINEAR), Kept().samplerStates[5][D3DSAMP_MINFILTER]);
  // In this mode the samplers are set one by one, so going back from two stages to one must leave
  // the point filter alone.
  GD3D9.State.SamplingMode = 3;
  GD3D9.Device->SetSamplerState(5, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  GD3D9.Draw.BlendMode = 0;
  Apply();
  EXPECT_EQ(DWORD(D3DTEXF_POINT), Kept().samplerStates[5][D3DSAMP_MINFILTER]);
}

TEST_F(D3D9BlendTest, ACallersThreeStagesLeaveTheRestEmptyAndDisabledUnderForceAll) {
  GRAPHICS_D3D9_BLEND_INFO info = CallerInfo(3);
  // Fills all sixteen entries although the count is 3, so the stages from 3 on come out empty only
  // if the count is obeyed.
  for (int s = 0; s < 16; ++s)
    info.TextureStageInfo[s] = {image, 0, -1, -1, -1, D3DTOP_MODULATE, -1, -1, D3DTOP_MODULATE};
  // Gives stage 4 a texture beforehand; otherwise an empty stage would prove nothing. It bypasses
  // the cache, and ForceAll makes the call send states whatever the cache holds.
  GD3D9.Device->SetTexture(4, image);
  GD3D9.State.ForceAll = 1;
  ASSERT_EQ(0, Graphics_D3D9_State_ApplyBlendInfo(&info, 0, 0, 0));
  GD3D9.State.ForceAll = 0;
  for (int s = 0; s < 3; ++s) EXPECT_EQ(image, Bound(s)) << s;
  for (int s = 3; s < 8; ++s) {
    EXPECT_EQ(nullptr, Bound(s)) << s;
    EXPECT_EQ(DWORD(D3DTOP_DISABLE), Kept().stageStates[s][D3DTSS_COLOROP]) << s;
    EXPECT_EQ(DWORD(D3DTOP_DISABLE), Kept().stageStates[s][D3DTSS_ALPHAOP]) << s;
  }
  EXPECT_EQ(DWORD(D3DTOP_MODULATE), Kept().stageStates[2][D3DTSS_COLOROP]);
}

// With shaders usable, a caller's description applied with its stages is
// drawn by the fixed-function stages, its texture factor and coordinate
// indexes reaching the device; applied textures-only with shaders allowed
// (a caller's own shaders draw) the factor is only kept, for the
// pixel-shader constant.
TEST_F(D3D9BlendTest, ACallersStagesReachTheDeviceWithItsFactorWhileShadersAreUsable) {
  struct Case {
    int texturesOnly, shaderAllowed;
    bool fixedPath, stagesSent;
  };
  // The four combinations show two separate rules: the stage operations are sent when texturesOnly
  // is 0, and the fixed path is left only when texturesOnly and shaderAllowed are both 1.
  const Case cases[] = {{0, 1, true, true}, {0, 0, true, true}, {1, 1, false, false}, {1, 0, true, false}};
  ASSERT_EQ(1, g_GraphicsSystem.ShadersUsable);
  for (const Case& c : cases) {
    // Each round starts with the device and the cache at the same known values. Were the cache
    // left at the last round's values, an unchanged state could be skipped and the device would
    // keep the reset one.
    GD3D9.Device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    GD3D9.Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    GD3D9.Device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    GD3D9.State.TextureFactor = -1;
    GD3D9.State.Stages[0].ColorOP = D3DTOP_SELECTARG2;
    GD3D9.State.Stages[1].TextureCoordIndex = 0;
    GRAPHICS_D3D9_BLEND_INFO info = CallerInfo(2);
    info.TextureFactor = int(0x7FFFFFFFu);
    info.TextureStageInfo[0] = {image, 0, -1, D3DTA_TEXTURE, -1, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_TFACTOR,
                                D3DTOP_MODULATE};
    info.TextureStageInfo[1] = {nullptr, 1, -1, -1, -1, D3DTOP_DISABLE, -1, -1, D3DTOP_DISABLE};
    ASSERT_EQ(0, Graphics_D3D9_State_ApplyBlendInfo(&info, c.texturesOnly, 0, c.shaderAllowed));
    const std::string what = std::to_string(c.texturesOnly) + " " + std::to_string(c.shaderAllowed);
    EXPECT_EQ(c.fixedPath ? 0x7FFFFFFFu : 0xFFFFFFFFu, RS(D3DRS_TEXTUREFACTOR)) << what;
    // The factor is kept in the cache in all four cases, including the one where the device does
    // not get it.
    EXPECT_EQ(0x7FFFFFFF, GD3D9.State.TextureFactor) << what;
    EXPECT_EQ(DWORD(c.stagesSent ? D3DTOP_MODULATE : D3DTOP_SELECTARG2), Kept().stageStates[0][D3DTSS_COLOROP])
        << what;
    // The coordinate index follows the fixed path, not stagesSent: case {1, 0} sends it while
    // leaving the stage operations alone.
    EXPECT_EQ(c.fixedPath ? 1u : 0u, Kept().stageStates[1][D3DTSS_TEXCOORDINDEX]) << what;
    EXPECT_EQ(image, Bound(0)) << what;
  }
}

TEST_F(D3D9BlendTest, AnInvalidHandleInACallersDescriptionLeavesItsStageEmpty) {
  GRAPHICS_D3D9_BLEND_INFO info = CallerInfo(1);
  info.TextureStageInfo[0] = {
      reinterpret_cast<IDirect3DBaseTexture9*>(std::intptr_t(0x12345)), 0, -1, -1, -1, -1, -1, -1, -1};
  GD3D9.Device->SetTexture(0, image);
  // Makes the cache agree with the device that stage 0 holds the image, so the stage ends up empty
  // only if the call really clears it.
  GD3D9.State.Stages[0].Texture = image;
  ASSERT_EQ(0, Graphics_D3D9_State_ApplyBlendInfo(&info, 1, 1, 0));
  EXPECT_EQ(nullptr, Bound(0));
}

TEST_F(D3D9BlendTest, ShapesDrawFromTheDiffuseColourAndTheCustomModeTranslatesItsFactors) {
  GD3D9.Draw.BlendMode = 32;
  // Custom numbers are not Direct3D's. Those used here lie one below: 4 becomes SRCALPHA (5), 5
  // INVSRCALPHA (6), and operation 2 REVSUBTRACT (3).
  const int custom[7] = {1, 4, 5, 2, 1, 0, 0};  // enable, SRCALPHA, INVSRCALPHA, REVSUBTRACT; ONE, ZERO, ADD
  std::copy(custom, custom + 7, GD3D9.Draw.CustomBlend);
  GD3D9.State.ForceAll = 1;  // as device set-up does: the device's own starting states differ from the cache's
  Apply();
  GD3D9.State.ForceAll = 0;
  // No texture was set, so this is a shape, and the single stage has to take its colour from the
  // diffuse argument.
  EXPECT_EQ(0, GD3D9.Batch.Kind);
  EXPECT_EQ(DWORD(D3DBLEND_SRCALPHA), RS(D3DRS_SRCBLEND));
  EXPECT_EQ(DWORD(D3DBLEND_INVSRCALPHA), RS(D3DRS_DESTBLEND));
  EXPECT_EQ(DWORD(D3DBLENDOP_REVSUBTRACT), RS(D3DRS_BLENDOP));
  EXPECT_EQ(DWORD(D3DBLEND_ONE), RS(D3DRS_SRCBLENDALPHA));
  EXPECT_EQ(DWORD(D3DTOP_SELECTARG2), Kept().stageStates[0][D3DTSS_COLOROP]);
  EXPECT_EQ(DWORD(D3DTA_DIFFUSE), Kept().stageStates[0][D3DTSS_COLORARG2]);
  EXPECT_EQ(DWORD(D3DTOP_DISABLE), Kept().stageStates[1][D3DTSS_COLOROP]);
  // A custom factor number outside the factor table leaves that state.
  GD3D9.Draw.CustomBlend[1] = 99;
  Apply();
  EXPECT_EQ(DWORD(D3DBLEND_SRCALPHA), RS(D3DRS_SRCBLEND));
}

}  // namespace
