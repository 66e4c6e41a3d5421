// The Direct3D 9 blend set-up's tables: the blend-mode rows and the stage
// recipes for each pixel recipe, blend-texture kind, diffuse modulation and
// alpha variant.
#include <array>

#include "Source/Library/Main/Windows/VrGraphicsD3D9_Blend.h"

namespace ViRer {

namespace {

constexpr int L = -1;  // leave
constexpr int ZERO = D3DBLEND_ZERO, ONE = D3DBLEND_ONE, SC = D3DBLEND_SRCCOLOR, ISC = D3DBLEND_INVSRCCOLOR;
constexpr int SA = D3DBLEND_SRCALPHA, ISA = D3DBLEND_INVSRCALPHA, DC = D3DBLEND_DESTCOLOR;
constexpr int IDC = D3DBLEND_INVDESTCOLOR, IDA = D3DBLEND_INVDESTALPHA;
constexpr int ADD = D3DBLENDOP_ADD, RSUB = D3DBLENDOP_REVSUBTRACT;

}  // namespace

// The row's position is the blend mode number, so rows can't be reordered. Row 1 weights the
// source by its alpha and the target by the rest: alpha 0.25 gives a quarter source and three
// quarters target. Rows that start with L also keep alpha blending off, so no factor is needed
// there.
const D3D9_BLEND_MODE_ROW g_D3D9BlendModeTable[D3D9_BLEND_MODE_NUM] = {
    {L, L, ADD, L, L, ADD, 0, 0, 0, 1},              // 0
    {SA, ISA, ADD, SA, ISA, ADD, 0, 1, 0, 1},        // 1
    {SA, ONE, ADD, SA, ONE, ADD, 0, 1, 0, 1},        // 2
    {IDC, ZERO, ADD, IDA, ZERO, ADD, 0, 1, 0, 1},    // 3
    {ZERO, SC, ADD, ZERO, SA, ADD, 0, 1, 0, 0},      // 4
    {SA, ONE, ADD, SA, ONE, ADD, 0, 1, 0, 1},        // 5
    {L, L, ADD, L, L, ADD, 0, 0, 0, 1},              // 6
    {L, L, ADD, L, L, ADD, 0, 0, 0, 1},              // 7
    {ZERO, ONE, ADD, ZERO, ONE, ADD, 0, 1, 0, 0},    // 8
    {IDC, ZERO, ADD, IDA, ZERO, ADD, 0, 1, 0, 0},    // 9
    {SA, ISA, ADD, SA, ISA, ADD, 2, 1, 0, 1},        // 10
    {ZERO, SC, ADD, ZERO, SA, ADD, 1, 1, 0, 1},      // 11
    {SA, ISA, ADD, SA, ISA, ADD, 3, 1, 0, 1},        // 12
    {SA, ONE, ADD, SA, ONE, ADD, 3, 1, 0, 1},        // 13
    {ONE, ZERO, ADD, ONE, ZERO, ADD, 0, 1, 0, 0},    // 14
    {ONE, ISA, ADD, ONE, ISA, ADD, 0, 1, 0, 0},      // 15
    {SA, ONE, RSUB, SA, ONE, RSUB, 0, 1, 0, 1},      // 16
    {ONE, ISA, ADD, ONE, ISA, ADD, 4, 1, 0, 1},      // 17
    {ONE, ONE, ADD, ONE, ONE, ADD, 4, 1, 0, 1},      // 18
    {ONE, ONE, RSUB, ONE, ONE, RSUB, 4, 1, 0, 1},    // 19
    {ONE, ISA, ADD, ONE, ISA, ADD, 5, 1, 0, 1},      // 20
    {ONE, ISA, ADD, ONE, ISA, ADD, 6, 1, 0, 1},      // 21
    {ONE, ONE, ADD, ONE, ONE, ADD, 6, 1, 0, 1},      // 22
    {ZERO, ZERO, ADD, ZERO, ZERO, ADD, 0, 1, 0, 0},  // 23
    {ONE, ISA, ADD, ONE, ISA, ADD, 0, 1, 0, 0},      // 24
    {ONE, ONE, ADD, ZERO, ONE, ADD, 0, 1, 0, 0},     // 25
    {DC, ISA, ADD, ZERO, ONE, ADD, 0, 1, 1, 0},      // 26
    {ZERO, ISC, ADD, ZERO, ISA, ADD, 0, 1, 1, 0},    // 27
    {SA, ISA, ADD, ONE, ISA, ADD, 0, 1, 1, 0},       // 28
    {SA, ONE, ADD, ONE, ONE, ADD, 0, 1, 1, 0},       // 29
    {DC, ISA, ADD, ISA, ISA, ADD, 0, 1, 1, 0},       // 30
    {ONE, ISC, ADD, ISC, ISC, ADD, 0, 1, 1, 0},      // 31
    {SA, ISA, ADD, SA, ISA, ADD, 0, 1, 0, 0},        // 32: custom
};

// The position is the library's number, which can't be replaced by adding one: D3DBLEND puts the
// destination alpha pair before the destination colour pair, while here destination colour comes
// first, at 6 and 7.
const int g_D3D9BlendFactorTable[11] = {
    D3DBLEND_ZERO,      D3DBLEND_ONE,          D3DBLEND_SRCCOLOR,    D3DBLEND_INVSRCCOLOR,
    D3DBLEND_SRCALPHA,  D3DBLEND_INVSRCALPHA,  D3DBLEND_DESTCOLOR,   D3DBLEND_INVDESTCOLOR,
    D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, D3DBLEND_SRCALPHASAT,
};

namespace {

constexpr short TEX = D3DTA_TEXTURE, DIF = D3DTA_DIFFUSE, CUR = D3DTA_CURRENT, TF = D3DTA_TFACTOR;
// C and A are modifier bits to be OR-ed onto a source; the OR yields an int, hence the casts back
// to short further down.
constexpr short SPEC = D3DTA_SPECULAR, C = D3DTA_COMPLEMENT, A = D3DTA_ALPHAREPLICATE;

struct Op {
  short op, arg1, arg2;
};

// A recipe being built stage by stage.
struct Builder {
  D3D9_STAGE_RECIPE recipe{};
  Builder() {
    // Zero is a real coordinate index, so zero-initialised stages are overwritten with -1 to mark
    // every field as unset.
    for (auto& stage : recipe.Stages) stage = {nullptr, -1, -1, -1, -1, -1, -1, -1, -1};
  }
  void Stage(int index, Op color, Op alpha) {
    // Position in the recipe comes from call order alone; `index` is just the coordinate set. The
    // longest recipe below uses five stages, leaving room for the closing one.
    GRAPHICS_D3D9_STAGE_INFO& s = recipe.Stages[recipe.StageNum++];
    s.TextureCoordIndex = index;
    s.ColorOP = color.op;
    s.ColorARG1 = color.arg1;
    s.ColorARG2 = color.arg2;
    s.AlphaOP = alpha.op;
    s.AlphaARG1 = alpha.arg1;
    s.AlphaARG2 = alpha.arg2;
  }
  D3D9_STAGE_RECIPE Close() {
    // The closing stage is written at StageNum but not counted, so a one-stage recipe has StageNum
    // 1 and its DISABLE in Stages[1].
    GRAPHICS_D3D9_STAGE_INFO& end = recipe.Stages[recipe.StageNum];
    end.ColorOP = D3DTOP_DISABLE;
    end.AlphaOP = D3DTOP_DISABLE;
    return recipe;
  }
};

constexpr Op Select1(short arg) { return {D3DTOP_SELECTARG1, arg, -1}; }
constexpr Op Select2(short arg) { return {D3DTOP_SELECTARG2, -1, arg}; }
constexpr Op Modulate(short a, short b) { return {D3DTOP_MODULATE, a, b}; }
constexpr Op Modulate4x(short a, short b) { return {D3DTOP_MODULATE4X, a, b}; }
constexpr Op Of(short op, short a, short b) { return {op, a, b}; }

// The draw texture's stage-0 colour for a recipe without blend texture.
Op TextureColor(int recipe, int colorFlag, int alphaFlag) {
  short texel = (recipe == 2 || recipe == 5) ? short(TEX | C) : TEX;
  switch (recipe) {
    // Both x4 recipes multiply by the diffuse colour whatever the flags say.
    case 3:
    case 6: return Modulate4x(TEX, DIF);
    case 4:
    case 5:
      // With both flags set, only the diffuse colour goes in here and PlainRecipe adds a stage for
      // the alpha; alpha by itself fits into this one stage.
      if (colorFlag) return Modulate(texel, DIF);
      return alphaFlag ? Modulate(texel, short(DIF | A)) : Select1(texel);
  }
  return colorFlag ? Modulate(texel, DIF) : Select1(texel);
}

D3D9_STAGE_RECIPE PlainRecipe(int recipe, int colorFlag, int alphaFlag, int variant) {
  Builder b;
  // Variant 0 ignores the texture's alpha. With texture alpha 0.5 and diffuse alpha 0.8, it gives
  // 0.8; the other variants give 0.4 with alphaFlag and 0.5 without.
  Op alpha = variant == 0 ? Select2(DIF) : alphaFlag ? Modulate(TEX, DIF) : Select1(TEX);
  b.Stage(0, TextureColor(recipe, colorFlag, alphaFlag), alpha);
  // Current alpha weights the texture colour against the factor: alpha 0.25 keeps a quarter of the
  // colour and takes three quarters of the factor.
  if (recipe == 1) b.Stage(1, Of(D3DTOP_BLENDCURRENTALPHA, CUR, TF), Select1(CUR));
  // Modes 17 to 20 blend with source factor ONE, which doesn't apply alpha, so the diffuse alpha
  // has to be multiplied into the colour here.
  if ((recipe == 4 || recipe == 5) && colorFlag && alphaFlag) b.Stage(0, Modulate(CUR, short(DIF | A)), Select1(CUR));
  if (recipe == 6 && alphaFlag) b.Stage(0, Modulate(CUR, short(DIF | A)), Select1(CUR));
  return b.Close();
}

// The draw texture's colour in a blend-texture recipe: inverted for the
// inverting recipes.
short Texel(int recipe) { return (recipe == 2 || recipe == 5) ? short(TEX | C) : TEX; }

// `kind` is the table's blend-texture kind less one, since kind 0 there goes to PlainRecipe.
D3D9_STAGE_RECIPE BlendRecipe(int recipe, int kind, int colorFlag, int alphaFlag, int variant) {
  Builder b;
  bool modulate = colorFlag || alphaFlag;
  short texel = Texel(recipe);
  // A blend by the factor spelled out in stages, leaving the last one for the x4. With 0.6 from
  // set 1, 0.2 from set 0 and factor 0.5: 0.4, then 0.2, then 0.4; a diffuse colour of 0.25 times
  // four keeps 0.4. Alpha is multiplied without the x4.
  if (kind == 0 && (recipe == 3 || recipe == 6)) {
    b.Stage(1, Select1(TEX), Select1(TEX));
    b.Stage(0, Of(D3DTOP_SUBTRACT, CUR, TEX), Of(D3DTOP_SUBTRACT, CUR, TEX));
    b.Stage(0, Modulate(CUR, TF), Modulate(CUR, TF));
    b.Stage(0, Of(D3DTOP_ADD, CUR, TEX), Of(D3DTOP_ADD, CUR, TEX));
    b.Stage(0, Modulate4x(CUR, DIF), Modulate(CUR, DIF));
  } else if (kind == 0) {
    b.Stage(0, Select1(TEX), Select1(TEX));
    // The factor's alpha is the weight of the set 0 texture, and the remainder goes to `texel`.
    // Inversion affects colour only, as the alpha operation takes plain TEX.
    Op blend = Of(D3DTOP_BLENDFACTORALPHA, CUR, texel);
    b.Stage(1, blend, Of(D3DTOP_BLENDFACTORALPHA, CUR, TEX));
    if (modulate) b.Stage(0, Modulate(CUR, DIF), Modulate(CUR, DIF));
  } else if (kind == 1) {
    // The diffuse colour is just a placeholder that a later stage replaces with `texel`. What
    // counts is the alpha: texture alpha plus factor, limited to 1, so 0.5 and 0.25 give 0.75.
    b.Stage(0, Select2(DIF), Of(D3DTOP_ADD, TEX, TF));
    if (variant == 1) {
      // Scales the summed alpha by the specular alpha before the next stage multiplies in the
      // texture's own.
      b.Stage(1, Select1(CUR), Modulate(SPEC, CUR));
      b.Stage(1, Select1(texel), Modulate(TEX, CUR));
    } else {
      // The border range replaces this alpha operation with a modulation:
      // by the white specular colour, so that it scales the current alpha.
      b.Stage(1, Select1(texel), Of(D3DTOP_SELECTARG1, CUR, SPEC));
    }
    if (modulate) b.Stage(0, Modulate(CUR, DIF), Modulate(CUR, DIF));
  } else {
    // Colour comes from the set 1 texture alone, while the alphas of both textures are multiplied:
    // 0.5 and 0.5 give 0.25.
    b.Stage(1, Select1(texel), Select1(TEX));
    b.Stage(0, Select1(CUR), Modulate(CUR, TEX));
    if (modulate) b.Stage(0, Modulate(CUR, DIF), Modulate(CUR, DIF));
  }
  return b.Close();
}

using RecipeTable = std::array<D3D9_STAGE_RECIPE, 336>;

RecipeTable BuildRecipes() {
  RecipeTable table{};
  for (int recipe = 0; recipe < 7; ++recipe)
    for (int kind = 0; kind < 4; ++kind)
      for (int color = 0; color < 2; ++color)
        for (int alpha = 0; alpha < 2; ++alpha)
          for (int variant = 0; variant < 3; ++variant) {
            // Must match the formula in Graphics_D3D9_StageRecipe. Recipe 1, kind 2, colour 1,
            // alpha 0, variant 2 gives 6, 13, 26 and then entry 80; the highest values give 335,
            // the last of the 336.
            int entry = variant + 3 * (alpha + 2 * (color + 2 * (kind + 4 * recipe)));
            table[entry] = kind == 0 ? PlainRecipe(recipe, color, alpha, variant)
                                     : BlendRecipe(recipe, kind - 1, color, alpha, variant);
          }
  return table;
}

}  // namespace

const D3D9_STAGE_RECIPE& Graphics_D3D9_StageRecipe(int recipe, int blendKind, int colorFlag, int alphaFlag,
                                                   int variant) {
  // Built once, on the first call; the returned reference stays valid afterwards and is shared by
  // all callers.
  static const RecipeTable kRecipes = BuildRecipes();
  // The flags must be exactly 0 or 1: a colorFlag of 2 would select an entry of the next
  // blendKind.
  int entry = variant + 3 * (alphaFlag + 2 * (colorFlag + 2 * (blendKind + 4 * recipe)));
  return kRecipes[entry];
}

}  // namespace ViRer
