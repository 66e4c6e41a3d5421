// The Direct3D 9 blend set-up: works out a complete blend description from
// the draw settings (or takes a caller's) and sends it through the blend
// and texture-stage caches.
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Blend.h"

#include <cstring>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_DrawPrep.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"

namespace ViRer {

namespace {

GRAPHICS_D3D9_STATE_CACHE& S() { return GD3D9.State; }
GRAPHICS_D3D9_DRAW_SETTINGS& D() { return GD3D9.Draw; }

// What one set-up sends: the description, and the pixel shader of the
// programmable path.
struct Work {
  GRAPHICS_D3D9_BLEND_INFO info;
  bool programmable = false;
  IDirect3DPixelShader9* shader = nullptr;
  // The draw settings' bindings hold beyond the stages used (the kind-0
  // blend graph's draw texture at stage 3); a caller's stop at its count.
  bool bindingsBeyondCount = false;
  IDirect3DBaseTexture9* TextureAt(int stage, int stageNum) const {
    return stage < stageNum || bindingsBeyondCount ? info.TextureStageInfo[stage].Texture : nullptr;
  }
};

// Starts from values that change nothing: -1 in a blend factor or stage operation makes the
// senders skip it, and the alpha reference and function are the cached ones. The texture factor
// starts as opaque white, which TextureColorOff relies on.
void StartWork(Work* w) {
  std::memset(&w->info, 0, sizeof(w->info));
  for (auto& stage : w->info.TextureStageInfo) stage = {nullptr, 0, -1, -1, -1, -1, -1, -1, -1};
  w->info.SrcBlend = w->info.DestBlend = w->info.BlendOp = -1;
  w->info.SrcBlendAlpha = w->info.DestBlendAlpha = w->info.BlendOpAlpha = -1;
  w->info.TextureFactor = int(0xFFFFFFFFu);
  w->info.AlphaRef = S().AlphaRef;
  w->info.AlphaFunc = S().AlphaFunc;
}

// Copies whole stages, texture pointers included, so the Bind calls have to come afterwards or
// their textures would be overwritten.
void UseRecipe(Work* w, const D3D9_STAGE_RECIPE& recipe) {
  w->info.UseTextureStageNum = unsigned(recipe.StageNum);
  for (int s = 0; s < D3D9_STAGE_NUM; ++s) w->info.TextureStageInfo[s] = recipe.Stages[s];
}

void Bind(Work* w, int stage, IDirect3DTexture9* texture) { w->info.TextureStageInfo[stage].Texture = texture; }
GRAPHICS_D3D9_STAGE_INFO& StageOf(Work* w, int stage) { return w->info.TextureStageInfo[stage]; }

void AlphaTest(Work* w, int enable, int reference, int function) {
  w->info.AlphaTestEnable = enable;
  // When the test is off, reference and function keep the cached values from StartWork, so an
  // unforced apply does not send them.
  if (!enable) return;
  w->info.AlphaRef = reference;
  w->info.AlphaFunc = function;
}

// Turns the draw settings' blend mode into a row number of the mode table. Out-of-range modes
// count as 0. Mode 0 becomes 14 under CopyBlend, or else 1 when the images carry transparency: a
// texture with an alpha channel and no blend texture, for example, is drawn with mode 1.
int RemappedMode() {
  int mode = D().BlendMode;
  if (mode < 0 || mode >= D3D9_BLEND_MODE_NUM) mode = 0;
  // Comes before the transparency test, which looks for mode 0 and so leaves a 14 alone.
  if (mode == 0 && g_DrawState.CopyBlend) mode = 14;
  if (mode == 0 && D().Texture) {
    bool kind02 = D().BlendTexture && (D().BlendGraphKind == 0 || D().BlendGraphKind == 2);
    if ((!D().BlendTexture && D().AlphaChannelFlag == 1) ||
        (kind02 && (D().AlphaTestImageFlag == 1 || D().AlphaChannelFlag == 1)) ||
        (D().BlendTexture && D().BlendGraphKind == 1)) {
      mode = 1;
    }
  }
  // Row 16 stands in for mode 3 on devices that can set the blend operation.
  if (mode == 3 && (GD3D9.Caps.PrimitiveMiscCaps & D3DPMISCCAPS_BLENDOP)) mode = 16;
  return mode;
}

// A number outside 0 to 10 gives -1, which SendFactor takes as leaving that state as it is.
int CustomFactor(int number) { return number >= 0 && number <= 10 ? g_D3D9BlendFactorTable[number] : -1; }

// The blend render states of a row; mode 32 takes the custom values.
void BlendRow(Work* w, int mode, D3D9_BLEND_MODE_ROW* out) {
  D3D9_BLEND_MODE_ROW row = g_D3D9BlendModeTable[mode];
  if (mode == 32) {
    const int* custom = D().CustomBlend;
    row.AlphaBlendEnable = custom[0];
    int* factors[6] = {&row.SrcBlend,      &row.DestBlend,      &row.BlendOp,
                       &row.SrcBlendAlpha, &row.DestBlendAlpha, &row.BlendOpAlpha};
    // custom[0] was the enable flag, so the six factors come from custom[1] to custom[6], in the
    // order of the pointer array. The row's separate-alpha flag stays as the table has it.
    for (int i = 0; i < 6; ++i) *factors[i] = CustomFactor(custom[1 + i]);
  }
  Graphics_D3D9_BlendRowToInfo(row, &w->info);
  *out = row;
}

// Points the batch at the buffer of another vertex kind and empties it. Vertices still waiting are
// lost, not drawn, so the batch has to be flushed before a blend is applied.
void SetBatchKind(int kind) {
  GD3D9.Batch.Kind = kind;
  GD3D9.Batch.VertexCount = 0;
  GD3D9.Batch.WritePos = GD3D9.Batch.Buffers[kind];
}

// Shapes: no draw texture.
void Untextured(Work* w, int mode, const D3D9_BLEND_MODE_ROW& row) {
  SetBatchKind(D3D9_VERTEX_NOTEX);
  GD3D9.Batch.SuppressDraw = 0;
  w->info.AlphaTestEnable = 0;
  // On the programmable path the shader chosen by the recipe does the whole colour calculation, so
  // no texture stages are used.
  if (w->programmable) {
    w->info.UseTextureStageNum = 0;
    w->shader = GD3D9.Shader.NoTexPixelShaders[row.Recipe][0];
    return;
  }
  w->info.UseTextureStageNum = 1;
  GRAPHICS_D3D9_STAGE_INFO& s0 = StageOf(w, 0);
  s0.AlphaOP = D3DTOP_SELECTARG2;
  s0.AlphaARG2 = D3DTA_DIFFUSE;
  const short difA = D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE;
  struct ColorStage {
    short op, arg1, arg2;
  };
  // Indexed by the row's recipe, 0 to 6. An argument of -1 is one the operation does not use, and
  // it is never sent.
  static const ColorStage kByRecipe[7] = {
      {D3DTOP_SELECTARG2, -1, D3DTA_DIFFUSE},
      {D3DTOP_BLENDDIFFUSEALPHA, D3DTA_DIFFUSE, D3DTA_TFACTOR},
      {D3DTOP_SELECTARG1, D3DTA_DIFFUSE | D3DTA_COMPLEMENT, -1},
      {D3DTOP_MODULATE4X, D3DTA_DIFFUSE, D3DTA_TEXTURE},
      {D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE},
      {D3DTOP_MODULATE, D3DTA_DIFFUSE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE},
      {D3DTOP_MODULATE4X, D3DTA_DIFFUSE, D3DTA_TEXTURE},
  };
  // Mode 3 takes the plain diffuse colour, whatever recipe its row names.
  ColorStage color = mode == 3 ? ColorStage{D3DTOP_SELECTARG1, D3DTA_DIFFUSE, -1} : kByRecipe[row.Recipe];
  s0.ColorOP = color.op;
  s0.ColorARG1 = color.arg1;
  s0.ColorARG2 = color.arg2;
  // Both recipes multiply diffuse by texture by four. A white texture counts as 1, so the stage
  // simply brightens: a diffuse value of 0.2 comes out as 0.8.
  if (mode != 3 && (row.Recipe == 3 || row.Recipe == 6)) Bind(w, 0, GD3D9.WhiteTexture);
  // Recipe 6 needs a second stage, which multiplies the brightened colour by the diffuse alpha and
  // passes the alpha on.
  if (mode != 3 && row.Recipe == 6) {
    GRAPHICS_D3D9_STAGE_INFO& s1 = StageOf(w, 1);
    s1.ColorOP = D3DTOP_MODULATE;
    s1.ColorARG1 = D3DTA_CURRENT;
    s1.ColorARG2 = difA;
    s1.AlphaOP = D3DTOP_SELECTARG1;
    s1.AlphaARG1 = D3DTA_CURRENT;
    w->info.UseTextureStageNum = 2;
  }
  // The stage after the last one used is marked disabled to end the chain. It reaches the device
  // because the apply step sends one stage more than the count.
  GRAPHICS_D3D9_STAGE_INFO& end = StageOf(w, int(w->info.UseTextureStageNum));
  end.ColorOP = D3DTOP_DISABLE;
  end.AlphaOP = D3DTOP_DISABLE;
}

// The fixed path's copy of a recipe with the texture colour taken away.
void TextureColorOff(GRAPHICS_D3D9_STAGE_INFO& stage) {
  // The texture factor is still StartWork's white here, so texture colour turns into white, and
  // the complement below into black. The texture's alpha is left alone, which keeps the shape.
  if (stage.ColorARG1 == D3DTA_TEXTURE) stage.ColorARG1 = D3DTA_TFACTOR;
  if (stage.ColorARG1 == (D3DTA_TEXTURE | D3DTA_COMPLEMENT)) stage.ColorARG1 = D3DTA_TFACTOR | D3DTA_COMPLEMENT;
}

// Set-up for a draw texture without a blend texture: picks the shader or stage recipe, then the
// alpha test, then binds the texture to stage 0.
void Textured(Work* w, const D3D9_BLEND_MODE_ROW& row) {
  SetBatchKind(D3D9_VERTEX_TEX);
  GD3D9.Batch.SuppressDraw = 0;
  // An alpha channel wins and gives 1. An alpha-test image, or depth testing with any image, gives
  // 2, and the rest give 0.
  int variant = D().AlphaChannelFlag ? 1 : (D().AlphaTestImageFlag || S().ZEnable == 1) ? 2 : 0;
  if (w->programmable) {
    w->info.UseTextureStageNum = 1;
    // `variant == 0` serves as an index: 1 when the texture's alpha plays no part, 0 when it does.
    w->shader = GD3D9.Shader.TexPixelShaders[0][row.Recipe][D().IgnoreTextureColor ? 1 : 0][variant == 0][0];
  } else {
    UseRecipe(w, Graphics_D3D9_StageRecipe(row.Recipe, 0, D().DiffuseColorFlag, D().DiffuseAlphaFlag, variant));
    if (D().IgnoreTextureColor) TextureColorOff(StageOf(w, 0));
  }
  // An alpha-test image drops pixels with alpha up to 16, so 17 is the first one drawn. Blended
  // rows that ask for a test drop just the fully transparent pixels. Otherwise the test is off.
  if (D().AlphaTestImageFlag == 1) {
    AlphaTest(w, 1, 16, D3DCMP_GREATER);
  } else if (w->info.AlphaBlendEnable == 1 && row.AlphaTestOnBlend == 1) {
    AlphaTest(w, 1, 0, D3DCMP_GREATER);
  } else {
    AlphaTest(w, 0, 0, 0);
  }
  Bind(w, 0, D().Texture);
}

// Texture colour off in the stage that holds the draw texture (border kind).
void BorderColorOff(GRAPHICS_D3D9_STAGE_INFO& stage) {
  if (stage.ColorOP == D3DTOP_SELECTARG1 && stage.ColorARG1 == D3DTA_TEXTURE) stage.ColorARG1 = D3DTA_CURRENT;
  if (stage.ColorOP == D3DTOP_SELECTARG1 && stage.ColorARG1 == (D3DTA_TEXTURE | D3DTA_COMPLEMENT))
    stage.ColorARG1 = D3DTA_CURRENT | D3DTA_COMPLEMENT;
  bool modulates =
      stage.ColorOP == D3DTOP_MODULATE || stage.ColorOP == D3DTOP_MODULATE2X || stage.ColorOP == D3DTOP_MODULATE4X;
  // The product with the texture becomes its second argument alone, so a 2X or 4X scale goes away
  // together with the texture colour.
  if (modulates && stage.ColorARG1 == D3DTA_TEXTURE) stage.ColorOP = D3DTOP_SELECTARG2;
}

// Uses the blend texture's alpha as a threshold map that BorderParam sweeps across. A range of 1
// or less gives a hard edge through the alpha test. A wider one gives a soft edge, made by
// shifting the alpha in stage 0 with the texture factor and steepening it in stage 1.
void BorderTransition(Work* w) {
  int p = D().BorderParam, r = D().BorderRange;
  bool alphaChannel = D().AlphaChannelFlag == 1;
  // At 255 nothing would be visible, so a flush empties the batch without drawing it.
  GD3D9.Batch.SuppressDraw = p == 255;
  // With an alpha channel the draw texture sits one stage later. BindDrawTextures makes the same
  // choice, and the two must agree.
  int drawStage = alphaChannel ? 2 : 1;
  Bind(w, 0, D().BlendTexture);
  Bind(w, drawStage, D().Texture);
  if (r <= 1) {
    // Pixels pass where their alpha is at least the reference. At p = 0 even fully transparent
    // ones would pass, so images with transparency of their own use 1.
    int reference = p == 0 && (alphaChannel || D().AlphaTestImageFlag) ? 1 : p;
    AlphaTest(w, 1, reference, D3DCMP_GREATEREQUAL);
    w->info.AlphaBlendEnable = 0;
    w->info.TextureFactor = 0x00FFFFFF;
  } else {
    AlphaTest(w, 0, 0, 0);
    w->info.AlphaBlendEnable = 1;
    // k is the length of the sweep, s the point where subtracting turns into adding, and m the
    // largest amount added. A narrower range has a longer sweep and a higher multiplier, which
    // makes the edge steeper.
    int k = 512, s = 256, m = 255, op = D3DTOP_MODULATE;
    if (r <= 64) {
      k = 1280, s = 1024, m = 64, op = D3DTOP_MODULATE4X;
    } else if (r <= 128) {
      k = 768, s = 512, m = 128, op = D3DTOP_MODULATE2X;
    }
    // t falls from k to 0 as p rises from 0 to 255. In the widest range, p = 0 gives t = 512 and
    // adds 255, so all is opaque; p = 128 gives t = 255 and subtracts 1, leaving the map nearly
    // unchanged.
    int t = k - p * k / 255;
    StageOf(w, 1).AlphaOP = short(op);
    int alpha;
    if (t < s) {
      StageOf(w, 0).AlphaOP = D3DTOP_SUBTRACT;
      alpha = 255 - t * 255 / s;
    } else {
      StageOf(w, 0).AlphaOP = D3DTOP_ADD;
      // In the narrowest range this reaches 64 at most, because stage 1 multiplies by four
      // afterwards.
      alpha = (t - s) * m / 256;
    }
    // The amount goes into the top byte, the alpha of the factor; the colour bytes stay white.
    w->info.TextureFactor = int((DWORD(alpha & 255) << 24) | 0xFFFFFFu);
  }
  if (D().IgnoreTextureColor) BorderColorOff(StageOf(w, drawStage));
}

void WithBlendTexture(Work* w, const D3D9_BLEND_MODE_ROW& row) {
  SetBatchKind(D3D9_VERTEX_BLENDTEX);
  int variant = D().AlphaChannelFlag ? 1 : D().AlphaTestImageFlag ? 2 : 0;
  int kind = D().BlendGraphKind;
  // Recipe set 0 belongs to draws without a blend texture, so the graph kinds start at 1.
  UseRecipe(w, Graphics_D3D9_StageRecipe(row.Recipe, kind + 1, D().DiffuseColorFlag, D().DiffuseAlphaFlag, variant));
  if (kind == 0) {
    GD3D9.Batch.SuppressDraw = 0;
    // For kind 0, transparent pixels are dropped as soon as blending or either kind of image
    // transparency is in play.
    bool test = D().AlphaTestImageFlag == 1 || w->info.AlphaBlendEnable == 1 || D().AlphaChannelFlag == 1;
    AlphaTest(w, test, 0, D3DCMP_GREATER);
    // The low eight bits of the blend value become the factor's alpha: 128 gives 0x80FFFFFF.
    w->info.TextureFactor = int((DWORD(D().BlendGraphValue & 255) << 24) | 0xFFFFFFu);
    Bind(w, 0, D().BlendTexture);
    Bind(w, 1, D().Texture);
    Bind(w, 3, D().Texture);
    if (D().IgnoreTextureColor) {
      StageOf(w, 0).ColorOP = D3DTOP_SELECTARG1;
      StageOf(w, 0).ColorARG1 = D3DTA_DIFFUSE;
      StageOf(w, 1).ColorOP = D3DTOP_SELECTARG1;
      StageOf(w, 1).ColorARG1 = D3DTA_CURRENT;
      // The third stage is changed only when the recipe uses it, since stage 2 may otherwise hold
      // the marker that ends the chain.
      if (w->info.UseTextureStageNum == 3) {
        StageOf(w, 2).ColorOP = D3DTOP_SELECTARG1;
        StageOf(w, 2).ColorARG1 = D3DTA_CURRENT;
      }
    }
  } else if (kind == 1) {
    BorderTransition(w);
  } else {
    // The remaining kind reverses the order: the draw texture comes first and the blend texture
    // second.
    GD3D9.Batch.SuppressDraw = 0;
    AlphaTest(w, w->info.AlphaBlendEnable == 1, 0, D3DCMP_GREATER);
    Bind(w, 0, D().Texture);
    Bind(w, 1, D().BlendTexture);
    if (D().IgnoreTextureColor) StageOf(w, 0).ColorARG1 = D3DTA_DIFFUSE;
  }
}

// The textures-only update of the draw settings' bindings.
void BindDrawTextures(Work* w) {
  // Repeats the stage choices of Textured, WithBlendTexture and BorderTransition. A change to one
  // has to be made here too, or swapping textures without a full set-up would bind them to the
  // wrong stages.
  if (!D().BlendTexture) {
    Bind(w, 0, D().Texture);
  } else if (D().BlendGraphKind == 0) {
    Bind(w, 0, D().BlendTexture);
    Bind(w, 1, D().Texture);
    Bind(w, 3, D().Texture);
  } else if (D().BlendGraphKind == 1) {
    Bind(w, 0, D().BlendTexture);
    Bind(w, D().AlphaChannelFlag == 1 ? 2 : 1, D().Texture);
  } else {
    Bind(w, 0, D().Texture);
    Bind(w, 1, D().BlendTexture);
  }
}

void SendTexture(int stage, IDirect3DBaseTexture9* texture, bool force) {
  GRAPHICS_D3D9_STAGE_INFO& cache = S().Stages[stage];
  if (!force && cache.Texture == texture) return;
  D3D9Dev_SetTexture(stage, texture);
  // The first four stages are mirrored to the vertex texture samplers, under the one cache entry.
  if (stage < 4) D3D9Dev_SetTexture(D3DVERTEXTEXTURESAMPLER0 + stage, texture);
  cache.Texture = texture;
}

// The short way for when just the textures changed. Stages 0 to 3 are compared with the cache, and
// those the settings do not fill are set to null.
void TexturesOnly() {
  Work w;
  StartWork(&w);
  BindDrawTextures(&w);
  for (int stage = 0; stage < 4; ++stage) SendTexture(stage, w.info.TextureStageInfo[stage].Texture, false);
  D().TextureDirty = 0;
  S().SettingsChanged = 1;
}

void SendRenderState(int* cache, int value, DWORD state, bool force) {
  if (!force && *cache == value) return;
  D3D9Dev_SetRenderState(state, DWORD(value));
  *cache = value;
}

// A blend factor or operation: -1 leaves it (under force-all the cached one
// is sent again when it is a real value).
void SendFactor(int* cache, int value, DWORD state, bool force) {
  if (value == -1) {
    if (force && *cache > 1) D3D9Dev_SetRenderState(state, DWORD(*cache));
    return;
  }
  SendRenderState(cache, value, state, force);
}

void SendStageState(short* cache, short value, DWORD type, int stage, bool force) {
  // -1 is skipped even under force, so an unused argument never reaches the device.
  if (value == -1 || (!force && *cache == value)) return;
  D3D9Dev_SetTextureStageState(stage, type, DWORD(value));
  *cache = value;
}

void SendStageOps(int stage, const GRAPHICS_D3D9_STAGE_INFO& info, bool force) {
  GRAPHICS_D3D9_STAGE_INFO& cache = S().Stages[stage];
  // The result argument is sent only where the device supports it, and a value of -1 leaves it
  // alone.
  if (Graphics_D3D9_SupportsResultArg() && info.ResultTempARG != -1) {
    int value = info.ResultTempARG ? 1 : 0;
    if (force || cache.ResultTempARG != value) {
      D3D9Dev_SetTextureStageState(stage, D3DTSS_RESULTARG, value ? D3DTA_TEMP : D3DTA_CURRENT);
      cache.ResultTempARG = value;
    }
  }
  SendStageState(&cache.AlphaOP, info.AlphaOP, D3DTSS_ALPHAOP, stage, force);
  SendStageState(&cache.AlphaARG1, info.AlphaARG1, D3DTSS_ALPHAARG1, stage, force);
  SendStageState(&cache.AlphaARG2, info.AlphaARG2, D3DTSS_ALPHAARG2, stage, force);
  SendStageState(&cache.ColorOP, info.ColorOP, D3DTSS_COLOROP, stage, force);
  SendStageState(&cache.ColorARG1, info.ColorARG1, D3DTSS_COLORARG1, stage, force);
  SendStageState(&cache.ColorARG2, info.ColorARG2, D3DTSS_COLORARG2, stage, force);
}

// Sent to the stages past the count under a forced apply, so that nothing from an earlier set-up
// stays active there.
const GRAPHICS_D3D9_STAGE_INFO kDisabledStage = {
    nullptr, -1, 0, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTOP_DISABLE, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTOP_DISABLE};

void SendCoordIndex(int stage, int index, bool force) {
  if (index == -1 || stage >= Graphics_D3D9_MaxStageNum()) return;
  if (!force && S().Stages[stage].TextureCoordIndex == index) return;
  D3D9Dev_SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, DWORD(index));
  S().Stages[stage].TextureCoordIndex = index;
}

void SendTextureFactor(const Work& w, bool force) {
  const GRAPHICS_D3D9_BLEND_INFO& info = w.info;
  if (!w.programmable) {
    SendRenderState(&S().TextureFactor, info.TextureFactor, D3DRS_TEXTUREFACTOR, force);
  } else {
    S().TextureFactor = info.TextureFactor;
  }
  DWORD factor = DWORD(info.TextureFactor);
  float floats[4];
  // Splits the factor from the lowest byte up, so the floats come out as blue, green, red and
  // alpha. 0x80FFFFFF gives 1, 1, 1 and about 0.5, which goes to pixel shader constant 5.
  for (int i = 0; i < 4; ++i) floats[i] = float((factor >> (8 * i)) & 255) / 255.0f;
  if (force || std::memcmp(floats, S().TextureFactorF, sizeof(floats)) != 0) {
    std::memcpy(S().TextureFactorF, floats, sizeof(floats));
    Graphics_D3D9_ShaderConstant_SetFloats(D3D9_CONSTANT_PS_FLOAT, 5, floats, 1);
  }
}

void SendRenderStates(const Work& w, bool force) {
  const GRAPHICS_D3D9_BLEND_INFO& info = w.info;
  SendRenderState(&S().AlphaFunc, info.AlphaFunc, D3DRS_ALPHAFUNC, force);
  SendRenderState(&S().AlphaRef, info.AlphaRef, D3DRS_ALPHAREF, force);
  SendRenderState(&S().AlphaTestEnable, info.AlphaTestEnable, D3DRS_ALPHATESTENABLE, force);
  SendRenderState(&S().AlphaBlendEnable, info.AlphaBlendEnable, D3DRS_ALPHABLENDENABLE, force);
  SendTextureFactor(w, force);
  SendFactor(&S().SrcBlend, info.SrcBlend, D3DRS_SRCBLEND, force);
  SendFactor(&S().DestBlend, info.DestBlend, D3DRS_DESTBLEND, force);
  SendFactor(&S().BlendOp, info.BlendOp, D3DRS_BLENDOP, force);
  SendFactor(&S().SrcBlendAlpha, info.SrcBlendAlpha, D3DRS_SRCBLENDALPHA, force);
  SendFactor(&S().DestBlendAlpha, info.DestBlendAlpha, D3DRS_DESTBLENDALPHA, force);
  SendFactor(&S().BlendOpAlpha, info.BlendOpAlpha, D3DRS_BLENDOPALPHA, force);
  SendRenderState(&S().SeparateAlphaBlendEnable, info.SeparateAlphaBlendEnable, D3DRS_SEPARATEALPHABLENDENABLE, force);
}

void SendShader(const Work& w) {
  if (w.programmable) {
    Graphics_D3D9_State_SetPixelShader(w.shader, 1);
  } else if (S().PixelShader || S().ForceAll) {
    Graphics_D3D9_State_SetPixelShader(nullptr, 0);
    S().SettingsChanged = 1;
  }
}

// Sends the description regardless of the cache and goes through all the stages, for when the
// device's real state cannot be taken as known. Texture coordinate indexes past the count go back
// to 0.
void ApplyForced(const Work& w, int stageNum, bool texturesOnly) {
  SendRenderStates(w, true);
  for (int stage = 0; stage < D3D9_STAGE_NUM; ++stage) {
    bool within = stage < stageNum;
    const GRAPHICS_D3D9_STAGE_INFO& info = w.info.TextureStageInfo[stage];
    SendTexture(stage, w.TextureAt(stage, stageNum), true);
    if (!w.programmable) SendCoordIndex(stage, within ? info.TextureCoordIndex : 0, true);
  }
  if (texturesOnly) return;
  SendShader(w);
  if (w.programmable) return;
  for (int stage = 0; stage < Graphics_D3D9_MaxStageNum(); ++stage) {
    SendStageOps(stage, stage < stageNum ? w.info.TextureStageInfo[stage] : kDisabledStage, true);
  }
}

// Sends what differs from the cache, stage by stage, then settles the textures of the stages it
// did not reach.
void ApplyChanges(const Work& w, int stageNum, bool texturesOnly) {
  SendRenderStates(w, false);
  int minimum = Graphics_D3D9_ShadowMapSlotCount() ? stageNum : 2;
  int stage = 0;
  for (; stage < stageNum; ++stage) {
    // The fixed pipeline ends at a disabled stage, so once the stage before was disabled the rest
    // has no effect and the loop may stop, though not before `minimum`.
    bool closed = w.programmable || w.info.TextureStageInfo[stage > 0 ? stage - 1 : 0].AlphaOP == D3DTOP_DISABLE;
    if (!texturesOnly && stage >= minimum && stage > 0 && closed) break;
    const GRAPHICS_D3D9_STAGE_INFO& info = w.info.TextureStageInfo[stage];
    SendTexture(stage, info.Texture, false);
    if (!w.programmable) SendCoordIndex(stage, info.TextureCoordIndex, false);
    if (!texturesOnly && !w.programmable && stage < Graphics_D3D9_MaxStageNum()) SendStageOps(stage, info, false);
  }
  for (int rest = stage; rest < D3D9_STAGE_NUM; ++rest) {
    // A stage number of 0 makes TextureAt give null, except for the draw settings, whose bindings
    // beyond the count are kept. Textures left over from earlier draws are unbound this way.
    IDirect3DBaseTexture9* texture = w.TextureAt(rest, 0);
    if (S().Stages[rest].Texture != texture) {
      D3D9Dev_SetTexture(rest, texture);
      S().Stages[rest].Texture = texture;
    }
    if (rest < 4) D3D9Dev_SetTexture(D3DVERTEXTEXTURESAMPLER0 + rest, texture);
  }
  if (!texturesOnly) SendShader(w);
}

// A stage texture given as a handle: a graph's first texture page (a
// handle still loading is waited for); shadow maps of this back end are
// not made yet, so anything else gives none.
IDirect3DBaseTexture9* TextureOfHandle(IDirect3DBaseTexture9* field) {
  // The pointer field carries a whole-number handle here, not an address, so it must not be used
  // as a texture before this lookup.
  int handle = int(reinterpret_cast<std::intptr_t>(field));
  if (handle == 0) return nullptr;
  if (IsHandleASyncLoading(handle)) WaitHandleASyncLoadEnd(handle);
  auto* graph = reinterpret_cast<GRAPH_HANDLE_RECORD*>(GetHandleRecordOfType(handle, GRAPH_HANDLE_TYPE));
  if (!graph || !graph->Source || graph->Source->TextureCount < 1 || !graph->Source->Textures[0].BackEnd) {
    return nullptr;
  }
  return static_cast<GRAPHICS_D3D9_TEXTURE*>(graph->Source->Textures[0].BackEnd)->Texture;
}

// Raising ForceAll for the two calls makes them send values that have not changed. The old flag is
// put back, as a forced apply may be under way.
void RefreshSamplers() {
  int saved = S().ForceAll;
  S().ForceAll = 1;
  Graphics_D3D9_State_SetSamplingMode(S().SamplingMode);
  Graphics_D3D9_State_SetMaxAnisotropy(S().MaxAnisotropy, -1);
  S().ForceAll = saved;
}

}  // namespace

// Copies the blend columns alone. The recipe number and AlphaTestOnBlend stay in the row, where
// the set-up routines read them.
void Graphics_D3D9_BlendRowToInfo(const D3D9_BLEND_MODE_ROW& row, GRAPHICS_D3D9_BLEND_INFO* info) {
  info->SrcBlend = row.SrcBlend;
  info->DestBlend = row.DestBlend;
  info->BlendOp = row.BlendOp;
  info->SrcBlendAlpha = row.SrcBlendAlpha;
  info->DestBlendAlpha = row.DestBlendAlpha;
  info->BlendOpAlpha = row.BlendOpAlpha;
  info->AlphaBlendEnable = row.AlphaBlendEnable;
  info->SeparateAlphaBlendEnable = row.SeparateAlphaBlendEnable;
}

// Applies a caller's description, or with a null `info` one worked out from the draw settings.
// With nothing changed it returns -1, the same as without a device, so -1 is not always a failure.
// Vertices must be flushed beforehand, as the worked-out path restarts the batch.
int Graphics_D3D9_State_ApplyBlendInfo(const GRAPHICS_D3D9_BLEND_INFO* info, int texturesOnly, int handles,
                                       int shaderAllowed) {
  if (!GD3D9.Device) return -1;
  Work w;
  StartWork(&w);
  // The shader path covers draws without a blend texture; those with one go through the fixed
  // stages.
  w.programmable = g_GraphicsSystem.ShadersUsable && shaderAllowed && !D().BlendTexture;
  int stageNum;
  if (info) {
    // Works on a copy, so turning handles into textures leaves the caller's description as it was.
    w.info = *info;
    if (handles) {
      for (auto& stage : w.info.TextureStageInfo) stage.Texture = TextureOfHandle(stage.Texture);
    }
    stageNum = int(w.info.UseTextureStageNum > D3D9_STAGE_NUM ? D3D9_STAGE_NUM : w.info.UseTextureStageNum);
    // A caller's description chooses no pixel shader of its own: applied
    // with its stages, it is drawn by the fixed-function stages, which
    // then reach the device with their texture factor.
    if (!texturesOnly) w.programmable = false;
  } else {
    // Without ForceAll or a blend change, a texture change takes the short way.
    if (!S().ForceAll && !D().BlendDirty) {
      if (!D().TextureDirty) return -1;
      TexturesOnly();
      return 0;
    }
    D().BlendDirty = 0;
    D().TextureDirty = 0;
    w.bindingsBeyondCount = true;
    S().SettingsChanged = 1;
    int mode = RemappedMode();
    D3D9_BLEND_MODE_ROW row;
    BlendRow(&w, mode, &row);
    if (!D().Texture) {
      Untextured(&w, mode, row);
    } else if (!D().BlendTexture) {
      Textured(&w, row);
    } else {
      WithBlendTexture(&w, row);
    }
    int count = int(w.info.UseTextureStageNum);
    // A new number of stages means stages whose samplers may not have been set yet, so the
    // sampling settings are sent again.
    if (count != S().UseTextureStageNum) {
      S().UseTextureStageNum = count;
      RefreshSamplers();
    }
    // One more than the count, so that the disabled stage ending the chain is sent too: one stage
    // in use sends two. The cap keeps it inside the array.
    stageNum = count + 1 > D3D9_STAGE_NUM ? D3D9_STAGE_NUM : count + 1;
    // Comes after the set-up routines because the caller's own alpha test replaces the one they
    // chose.
    if (D().AlphaTestMode != -1) AlphaTest(&w, 1, D().AlphaTestRef, D().AlphaTestMode);
    // Alpha becomes source * 0 + destination * 1, so the target keeps its alpha while the colours
    // blend as usual.
    if (D().KeepDestAlpha) {
      w.info.SeparateAlphaBlendEnable = 1;
      w.info.SrcBlendAlpha = D3DBLEND_ZERO;
      w.info.DestBlendAlpha = D3DBLEND_ONE;
      w.info.BlendOpAlpha = D3DBLENDOP_ADD;
    }
    // The whole set-up was worked out anew, so all of it is sent even if the caller asked for
    // textures only.
    texturesOnly = 0;
  }
  if (S().ForceAll) {
    ApplyForced(w, stageNum, texturesOnly != 0);
  } else {
    ApplyChanges(w, stageNum, texturesOnly != 0);
  }
  return 0;
}

// Describes a plain copy: one stage passing on the texture's colour and alpha. Blending and alpha
// test stay off through the zero start, and the factors of -1 leave the device's blend factors
// alone.
GRAPHICS_D3D9_BLEND_INFO Graphics_D3D9_TextureCopyBlendInfo(IDirect3DBaseTexture9* texture) {
  GRAPHICS_D3D9_BLEND_INFO info{};
  info.AlphaFunc = D3DCMP_ALWAYS;
  info.TextureFactor = -1;
  info.SrcBlend = info.DestBlend = info.BlendOp = -1;
  info.SrcBlendAlpha = info.DestBlendAlpha = info.BlendOpAlpha = -1;
  info.UseTextureStageNum = 1;
  info.TextureStageInfo[0] = {texture, 0, 0, D3DTA_TEXTURE, -1, D3DTOP_SELECTARG1, D3DTA_TEXTURE, -1, D3DTOP_SELECTARG1};
  return info;
}

int Graphics_D3D9_State_SetCustomBlendInfo(const GRAPHICS_D3D9_BLEND_INFO* info, int texturesOnly, int handles,
                                           int shaderAllowed) {
  if (!GD3D9.Device) return 0;
  // Waiting vertices were meant for the old blend and have to be drawn before it changes.
  Graphics_D3D9_FlushVertex(0);
  MDL_FlushDrawBatch();
  Graphics_D3D9_State_ApplyBlendInfo(info, texturesOnly, handles, shaderAllowed);
  // The device now holds the caller's blend, which the draw settings know nothing of. Marking them
  // changed makes the next apply from the settings work everything out again.
  D().BlendDirty = 1;
  D().TextureDirty = 1;
  S().SettingsChanged = 1;
  return 0;
}

}  // namespace ViRer
