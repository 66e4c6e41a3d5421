// The Direct3D 9 blend set-up: the draw settings (or a caller's complete
// description) turned into blend render states, alpha test, texture factor,
// textures and either texture-stage states or one of the library's pixel
// shaders; with the blend-mode and stage-recipe tables it reads.
#pragma once

#include "Source/Library/Main/Windows/VrGraphicsD3D9_StateCache.h"

namespace ViRer {

// One row of the blend-mode table; -1 leaves a factor or operation as it is.
struct D3D9_BLEND_MODE_ROW {
  int SrcBlend, DestBlend, BlendOp;
  int SrcBlendAlpha, DestBlendAlpha, BlendOpAlpha;
  int Recipe;  // 0 plain, 1 toward the factor by alpha, 2 inverted, 3 x4, 4 x alpha, 5 inverted x alpha, 6 x4 x alpha
  int AlphaBlendEnable;
  int SeparateAlphaBlendEnable;
  int AlphaTestOnBlend;
};
inline constexpr int D3D9_BLEND_MODE_NUM = 33;
extern const D3D9_BLEND_MODE_ROW g_D3D9BlendModeTable[D3D9_BLEND_MODE_NUM];
// The library's blend-factor numbers 0..10 as D3DBLEND values.
extern const int g_D3D9BlendFactorTable[11];

// A stage recipe: up to 16 stages without textures, the stage count, and
// after the last used stage one with DISABLE colour and alpha operations.
struct D3D9_STAGE_RECIPE {
  int StageNum;
  GRAPHICS_D3D9_STAGE_INFO Stages[D3D9_STAGE_NUM];
};
// [recipe 0..6][blend-texture kind 0..3][diffuse colour][diffuse alpha][alpha variant 0..2]
const D3D9_STAGE_RECIPE& Graphics_D3D9_StageRecipe(int recipe, int blendKind, int colorFlag, int alphaFlag,
                                                   int variant);

// A row's factors, operations and blend switches into a description.
void Graphics_D3D9_BlendRowToInfo(const D3D9_BLEND_MODE_ROW& row, GRAPHICS_D3D9_BLEND_INFO* info);

int Graphics_D3D9_State_ApplyBlendInfo(const GRAPHICS_D3D9_BLEND_INFO* info, int texturesOnly, int handles,
                                       int shaderAllowed);
int Graphics_D3D9_State_SetCustomBlendInfo(const GRAPHICS_D3D9_BLEND_INFO* info, int texturesOnly, int handles,
                                           int shaderAllowed);
// A description of one stage that takes colour and alpha from `texture`
// unchanged, with the blend factors left as they are and no alpha test.
GRAPHICS_D3D9_BLEND_INFO Graphics_D3D9_TextureCopyBlendInfo(IDirect3DBaseTexture9* texture);

}  // namespace ViRer
