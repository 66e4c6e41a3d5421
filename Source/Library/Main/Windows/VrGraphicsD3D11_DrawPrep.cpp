// Draw settings: the choice of blend kind, standard 2D pixel shader, alpha
// test and blend factor, the setters of the settings and their application
// to the device.
#include <algorithm>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_UserShader.h"
#include "Source/Library/Main/VrHandle.h"

namespace ViRer {

namespace {

// An explicit BlendMode wins outright and passes through unchanged, except that 3 becomes 16. With
// BlendMode 0 the kind starts at 14 for CopyBlend or 0 without it, and a textured draw with
// transparency replaces either with 1. An untextured draw with CopyBlend therefore stays at 14,
// while the same draw with a texture and UseAlphaChannel ends at 1.
int BlendKindOf(const D3D11_DRAW_SETTINGS& s) {
  if (s.BlendMode != 0) return s.BlendMode == 3 ? 16 : s.BlendMode;
  int kind = s.CopyBlend ? 14 : 0;
  if (!s.HasTexture) return kind;
  if (s.HasBlendTexture) {
    // A blend texture in mode 1 needs kind 1 even for an opaque image, because the wipe itself
    // makes pixels partly transparent.
    if (s.BlendTexMode == 1 || s.UseTransColor || s.UseAlphaChannel) kind = 1;
  } else if (s.UseAlphaChannel) {
    kind = 1;
  }
  return kind;
}

void SetTest(D3D11_DRAW_CHOICE& c, int function, int reference) {
  c.AlphaTestOn = 1;
  c.AlphaTestFunc = function;
  c.AlphaTestRef = reference;
}

// The user's alpha test when one is chosen; 1 when it was applied.
bool UserTest(const D3D11_DRAW_SETTINGS& s, D3D11_DRAW_CHOICE& c) {
  // The value -1 stands for no user test. Zero cannot serve for that, since any other value goes
  // on as the comparison function.
  if (s.AlphaTestMode == -1) return false;
  SetTest(c, s.AlphaTestMode, s.AlphaTestRef);
  return true;
}

void SetFactor(D3D11_DRAW_CHOICE& c, float r, float g, float b, float a) {
  c.FactorSet = 1;
  c.Factor[0] = r;
  c.Factor[1] = g;
  c.Factor[2] = b;
  c.Factor[3] = a;
}

// The soft border wipe: the scale S and offset O of the factor colour.
void BorderWipeFactor(int border, int range, D3D11_DRAW_CHOICE& c) {
  // All steps are integer divisions, so results are truncated. Border 128 with range 64 gives
  // scale 4, span 1280, knee 1024 and rise 64; covered is 1280 - 642 = 638, which is below the
  // knee, so offset is -(255 - 158) = -97 and the factor is (0, 0, 4, -0.38).
  const int scale = range <= 64 ? 4 : range <= 128 ? 2 : 1;
  const int span = 256 * (1 + scale);  // 1280, 768, 512
  const int knee = 256 * scale;        // 1024, 512, 256
  const int rise = range <= 64 ? 64 : range <= 128 ? 128 : 255;
  const int covered = span - border * span / 255;
  // The two branches meet at offset 0 when covered equals knee. Border 255 gives covered 0 and
  // offset -255, the lowest value; border 0 gives covered = span and offset = rise, the highest,
  // for example 64 when range is 64 or less.
  const int offset = covered < knee ? -(255 - covered * 255 / knee) : (covered - knee) * rise / 256;
  SetFactor(c, 0.0f, 0.0f, float(scale), float(offset) / 255.0f);
}

// Alpha test, factor colour and blend column of a draw with a blend texture;
// the blend column of the shader index.
int BlendTextureChoice(const D3D11_DRAW_SETTINGS& s, const int* row, D3D11_DRAW_CHOICE& c, int* ach) {
  // The user's test is applied first so that the modes below can keep it or override it. The ach
  // column is chosen only for a user comparison other than GREATER.
  const bool user = UserTest(s, c);
  *ach = user && s.AlphaTestMode != D3D11_CMP_GREATER;
  switch (s.BlendTexMode) {
    case 0:
      // Without a user test, pixels of zero alpha are dropped when the image has transparency or
      // the blend row asks for it in column 1.
      if (!user && (s.UseTransColor || s.UseAlphaChannel || row[1] == 1)) SetTest(c, D3D11_CMP_GREATER, 0);
      SetFactor(c, 1.0f, 1.0f, 1.0f, float(s.BlendRatio) / 255.0f);
      return 1;
    case 1:
      c.BorderSkip = s.BorderParam == 255;
      // The wipe needs the alpha test for itself, so a user test applied above is cancelled here
      // together with its shader column.
      c.AlphaTestOn = 0;
      *ach = 0;
      // A range of 0 or 1 is a hard edge: pixels are kept or dropped by a GREATER_EQUAL test
      // against BorderParam instead of being blended.
      if (s.BorderRange <= 1) {
        const bool raise = s.BorderParam == 0 && (s.UseAlphaChannel || s.UseTransColor);
        // A reference of 0 would let every pixel pass, even the fully transparent ones of an image
        // with transparency. Raising it to 1 drops those while the rest stay.
        SetTest(c, D3D11_CMP_GREATER_EQUAL, raise ? 1 : s.BorderParam);
        *ach = 1;
        SetFactor(c, 0.0f, 0.0f, 1.0f, 0.0f);
        // The hard edge draws unblended, so kind 1 from BlendKindOf is replaced. ShaderType was
        // already read from the earlier row and does not change.
        c.BlendKind = 0;
      } else {
        BorderWipeFactor(s.BorderParam, s.BorderRange, c);
      }
      return 2;
    default:
      if (!user && row[1] == 1) SetTest(c, D3D11_CMP_GREATER, 0);
      return 3;
  }
}

}  // namespace

// Works only from the settings passed in and touches no device state. The result holds indices and
// values that BindChoice later turns into device calls; fields that no branch sets stay zero from
// the initialiser.
D3D11_DRAW_CHOICE Graphics_D3D11_ChooseDrawSettings(const D3D11_DRAW_SETTINGS& s) {
  D3D11_DRAW_CHOICE c{};
  int kind = BlendKindOf(s);
  // The kind indexes the blend table directly, so anything outside 0 to 32 falls back to row 0.
  if (kind < 0 || kind > 32) kind = 0;
  const int* row = D3D11_BLEND_MODE_TABLE[kind];
  c.BlendKind = kind;
  c.ShaderType = row[0];
  if (!s.HasTexture) {
    const bool user = UserTest(s, c);
    // Untextured shaders come in pairs per ShaderType: the even index for no user test or GREATER,
    // the odd one for other comparisons. ShaderType 3 with a LESS test gives 3 * 2 + 1 = 7.
    c.PixelShader = c.ShaderType * 2 + (user && s.AlphaTestMode != D3D11_CMP_GREATER);
    return c;
  }
  c.Textured = 1;
  // Texture alpha is ignored only for an image without transparency, and then only when a blend
  // texture is set or the depth test is off. DepthTestOn must therefore be current before the
  // choice is made.
  const int igtalpha = !s.UseAlphaChannel && !s.UseTransColor && (s.HasBlendTexture || !s.DepthTestOn);
  const int igcolor = s.IgnoreColor != 0;
  int ach = 0, blend = 0;
  if (s.HasBlendTexture) {
    c.VertexType = 2;
    blend = BlendTextureChoice(s, row, c, &ach);
  } else {
    c.VertexType = 1;
    // The order sets the priority: a user test, then the transparent colour with its threshold of
    // 16, then the blend row's own wish for a test, which here needs both columns 1 and 9.
    if (UserTest(s, c))
      ach = s.AlphaTestMode != D3D11_CMP_GREATER;
    else if (s.UseTransColor)
      SetTest(c, D3D11_CMP_GREATER, 16);
    else if (row[1] == 1 && row[9] == 1)
      SetTest(c, D3D11_CMP_GREATER, 0);
  }
  // Mixed-radix index: four blend columns of 56, each with seven shader types of 8, each with
  // three on/off bits. Blend 1, ShaderType 2, igcolor 1, igtalpha 0 and ach 1 give 56 + 16 + 4 + 0
  // + 1 = 77. BindChoice and ShareWith3DDraws rely on this layout.
  c.PixelShader = blend * 56 + c.ShaderType * 8 + igcolor * 4 + igtalpha * 2 + ach;
  return c;
}

void Graphics_D3D11_DrawAlphaFlags(unsigned flags, int blendMode, int samplingMode, int* useAlphaChannel,
                                   int* useTransColor) {
  *useAlphaChannel = 0;
  *useTransColor = 0;
  // Both outputs stay 0 unless the draw is an image, asks for transparency and has an alpha
  // channel or a transparent colour.
  if (!(flags & D3D11_PREP_IMAGE) || !(flags & D3D11_PREP_TRANS) ||
      !(flags & (D3D11_PREP_ALPHA_CHANNEL | D3D11_PREP_TRANS_COLOR)))
    return;
  // In these cases an image with only a transparent colour is also treated as having an alpha
  // channel. With BlendMode 0 it then gets blend kind 1 instead of the alpha test against 16.
  if ((blendMode != 0 && blendMode != 8) || (!(flags & D3D11_PREP_INTEGER_COORDS) && samplingMode == 1)) {
    *useAlphaChannel = 1;
    return;
  }
  *useAlphaChannel = (flags & D3D11_PREP_ALPHA_CHANNEL) != 0;
  *useTransColor = (flags & D3D11_PREP_TRANS_COLOR) != 0;
}

}  // namespace ViRer

namespace ViRer {

namespace {

D3D11_DRAW_SETTINGS_STATE StartValues() {
  D3D11_DRAW_SETTINGS_STATE start{};
  // A zeroed record would be wrong in these fields: AlphaTestMode 0 would count as a user test,
  // and ShaderDirty has to be up so that the first preparation chooses a shader.
  start.Settings.BorderParam = -1;
  start.Settings.AlphaTestMode = -1;
  start.ShaderDirty = 1;
  return start;
}

}  // namespace

D3D11_DRAW_SETTINGS_STATE g_D3D11DrawSettings = StartValues();

void Graphics_D3D11_DrawSettings_Reset() { g_D3D11DrawSettings = StartValues(); }

namespace {

D3D11_DRAW_SETTINGS_STATE& D() { return g_D3D11DrawSettings; }
// While ForceRefresh is up, the setters skip their early return for equal values, so a stored
// value can be sent to the device again.
bool Resend() { return GD3D11.State.ForceRefresh != 0; }
void MarkPrepareNeeded() { GD3D11.State.PrepareNeeded = 1; }

// The common tail of every setter that changes a draw setting.
void MarkChanged() {
  // Both flags are needed: PrepareNeeded makes the next draw run its preparation, and ShaderDirty
  // makes that preparation apply the settings again.
  D().ShaderDirty = 1;
  MarkPrepareNeeded();
}

// The head of the switch setters: false when the value is stored already;
// otherwise the batch is drawn out first.
bool SwitchChanges(int stored, int flag) {
  if (!Resend() && stored == flag) return false;
  // Vertices already queued belong to the old value, so they have to be drawn before the caller
  // stores the new one.
  Graphics_Dispatch_FlushVertices(0);
  MDL_FlushDrawBatchIfPending();
  return true;
}

// Word positions in the CB_PIXEL_BASE constants. Ignoring colour fills words 12 to 14 and ignoring
// texture alpha fills word 15, so the two sit side by side without overlapping. Word 9 takes an
// integer, the others floats.
constexpr int kIgnoreColorWord = 12, kIgnoreTextureAlphaWord = 15, kPixelSwitchWord = 9;

// The switches kept in the 2D pixel constants: the flag is stored and its
// words written as `on` or `off`; the shader choice is made again.
template <class Word>
int SetPixelSwitch(int* stored, int flag, int firstWord, int words, Word on, Word off) {
  if (!GD3D11.Device) return -1;
  if (!SwitchChanges(*stored, flag)) return 0;
  *stored = flag;
  for (int word = firstWord; word < firstWord + words; ++word)
    D3D11_WriteConstantWord(CB_PIXEL_BASE, word, flag ? on : off);
  D().ShaderDirty = 1;
  return 0;
}

constexpr int kShadowMapFirstSlot = 8;

// The shadow maps set for drawing go to texture slots 8 to 10 with clamped
// linear samplers; the number of slots then in use (at least `bound`).
int BindShadowMaps(ID3D11ShaderResourceView* views[11], int bound) {
  // Slots without a map keep their null view. If only the third entry holds a map, the result is
  // 11 and the slots between the draw's textures and slot 10 are sent as null.
  for (int i = 0; i < 3; ++i) {
    if (g_ShadowMapSlots[i] <= 0) continue;
    auto* map =
        reinterpret_cast<SHADOWMAP_HANDLE_RECORD*>(GetHandleRecordOfType(g_ShadowMapSlots[i], SHADOWMAP_HANDLE_TYPE));
    if (!map) continue;
    const int slot = kShadowMapFirstSlot + i;
    views[slot] = ShadowMapView(map);
    if (Graphics_D3D11_State_SetTextureAddressU(D3D11_TEXTURE_ADDRESS_CLAMP, slot) == 0 &&
        Graphics_D3D11_State_SetTextureAddressV(D3D11_TEXTURE_ADDRESS_CLAMP, slot) == 0)
      Graphics_D3D11_State_SetTextureAddressW(D3D11_TEXTURE_ADDRESS_CLAMP, slot);
    Graphics_D3D11_State_SetSampleFilter(D3D11_FILTER_MIN_MAG_MIP_LINEAR, slot);
    bound = slot + 1;
  }
  return bound;
}

void BindChoice(const D3D11_DRAW_CHOICE& c) {
  D3D11_DRAW_SETTINGS_STATE& d = D();
  ID3D11ShaderResourceView* views[11] = {};
  int bound = 0;
  // The main texture takes slot 0 and the blend texture slot 1, so VertexType also tells how many
  // views come first.
  if (c.VertexType >= 1) views[bound++] = d.TextureView;
  if (c.VertexType == 2) views[bound++] = d.BlendTextureView;
  bound = BindShadowMaps(views, bound);
  if (bound) Graphics_D3D11_State_SetPSShaderResources(0, bound, views);
  if (c.AlphaTestOn) {
    Graphics_D3D11_State_SetAlphaTestRef(c.AlphaTestRef);
    Graphics_D3D11_State_SetAlphaTestFunc(c.AlphaTestFunc);
  } else {
    // With the test off, the pair "greater than -1" is sent, which any alpha from 0 up meets.
    Graphics_D3D11_State_SetAlphaTestRef(-1);
    Graphics_D3D11_State_SetAlphaTestFunc(D3D11_CMP_GREATER);
  }
  if (c.FactorSet) Graphics_D3D11_State_SetFactorColor(c.Factor);
  const int* custom = d.BlendCustom;
  Graphics_D3D11_State_SetBlendMode(c.BlendKind, custom[0], custom[1], custom[2], custom[3], custom[4], custom[5],
                                    custom[6], d.KeepTargetAlpha);
  // The remainders keep the index inside the tables of 224 textured and 14 untextured shaders.
  // BoundPixelShader is recorded only after the setter succeeds, because draw preparation compares
  // it with the device state to notice a replaced shader.
  ID3D11PixelShader* shader =
      c.Textured ? GD3D11.TexPixelShader[c.PixelShader % 224] : GD3D11.NoTexPixelShader[c.PixelShader % 14];
  if (shader && Graphics_D3D11_State_SetPixelShader(shader, 0) == 0) d.BoundPixelShader = shader;
}

// What the 3D shader choice takes over from the 2D one.
void ShareWith3DDraws(const D3D11_DRAW_CHOICE& c) {
  const D3D11_DRAW_SETTINGS& s = D().Settings;
  D3D11_NORMAL3D_INPUTS& inputs = g_D3D11Normal3DInputs;
  // The lowest bit is the ach column in both index formulas, since all the other terms are even.
  inputs.AlphaTest = c.PixelShader & 1;
  inputs.BlendMode = s.BlendMode;
  inputs.TextureSet = s.HasTexture;
  inputs.UseAlphaChannel = s.UseAlphaChannel;
  inputs.UseTransColor = s.UseTransColor;
  inputs.CopyBlend = s.CopyBlend;
}

}  // namespace

int Graphics_D3D11_SetDrawTexture(ID3D11Texture2D* texture, ID3D11ShaderResourceView* view) {
  if (!GD3D11.Device) return -1;
  D3D11_DRAW_SETTINGS_STATE& d = D();
  if (!Resend() && d.Texture == texture && d.TextureView == view) return 0;
  if (!Resend()) Graphics_Dispatch_FlushVertices(0);
  // Only a change between texture and no texture marks the shader dirty. Swapping one texture for
  // another raises TextureChanged alone, which is enough to have the views bound again.
  if ((d.Texture == nullptr) != (texture == nullptr)) d.ShaderDirty = 1;
  d.Texture = texture;
  d.TextureView = view;
  d.Settings.HasTexture = texture != nullptr;
  d.TextureChanged = 1;
  MarkPrepareNeeded();
  return 0;
}

int Graphics_D3D11_SetDrawBlendTexture(ID3D11Texture2D* texture, ID3D11ShaderResourceView* view, int width,
                                       int height) {
  if (!GD3D11.Device) return -1;
  D3D11_DRAW_SETTINGS_STATE& d = D();
  if (!Resend() && d.BlendTexture == texture && d.BlendTextureView == view) return 0;
  if (!Resend()) Graphics_Dispatch_FlushVertices(0);
  if ((d.BlendTexture == nullptr) != (texture == nullptr)) d.ShaderDirty = 1;
  d.BlendTexture = texture;
  d.BlendTextureView = view;
  d.Settings.HasBlendTexture = texture != nullptr;
  // The size is stored only for a real texture with positive sides, which also keeps the divisions
  // from dividing by zero. Clearing the blend texture leaves the last size in place.
  if (texture && width > 0 && height > 0) {
    d.BlendTexWidth = float(width);
    d.BlendTexHeight = float(height);
    d.BlendTexInvWidth = 1.0f / float(width);
    d.BlendTexInvHeight = 1.0f / float(height);
  }
  d.TextureChanged = 1;
  MarkPrepareNeeded();
  return 0;
}

int Graphics_D3D11_SetDrawBlendParam(int mode, const int* values) {
  if (!GD3D11.Device) return -1;
  D3D11_DRAW_SETTINGS& s = D().Settings;
  // Only the values that the mode uses are compared: the ratio for mode 0, the border and range
  // for mode 1, none for mode 2. With null values the mode alone counts, and the stored numbers
  // are kept.
  const bool same =
      s.BlendTexMode == mode &&
      (mode == 2 || !values ||
       (mode == 0 ? s.BlendRatio == values[0] : s.BorderParam == values[0] && s.BorderRange == values[1]));
  if (!Resend() && same) return 0;
  if (!Resend()) Graphics_Dispatch_FlushVertices(0);
  if (values && mode == 0) s.BlendRatio = values[0];
  if (values && mode == 1) {
    s.BorderParam = values[0];
    s.BorderRange = values[1];
  }
  s.BlendTexMode = mode;
  MarkChanged();
  return 0;
}

int Graphics_D3D11_SetDrawAlphaTest(int mode, int reference) {
  if (!GD3D11.Device) return -1;
  D3D11_DRAW_SETTINGS& s = D().Settings;
  if (!Resend() && s.AlphaTestMode == mode && s.AlphaTestRef == reference) return 0;
  Graphics_Dispatch_FlushVertices(0);
  s.AlphaTestMode = mode;
  s.AlphaTestRef = reference;
  MarkChanged();
  return 0;
}

int Graphics_D3D11_SetDrawBlendMode(int blendMode, const int custom[7], int transColor, int alphaChannel) {
  if (!GD3D11.Device) return -1;
  D3D11_DRAW_SETTINGS_STATE& d = D();
  static constexpr int kNone[7] = {};
  // A null custom list counts as seven zeros, and a mode outside 0 to 32 as 0. Both are settled
  // before the comparison, so repeating such a call is seen as no change.
  if (!custom) custom = kNone;
  if (blendMode < 0 || blendMode > 32) blendMode = 0;
  const bool same = d.Settings.BlendMode == blendMode && d.Settings.UseTransColor == transColor &&
                    d.Settings.UseAlphaChannel == alphaChannel && std::equal(custom, custom + 7, d.BlendCustom);
  if (!Resend() && same) return 0;
  Graphics_Dispatch_FlushVertices(0);
  d.Settings.BlendMode = blendMode;
  std::copy(custom, custom + 7, d.BlendCustom);
  d.Settings.UseTransColor = transColor;
  d.Settings.UseAlphaChannel = alphaChannel;
  MarkChanged();
  return 0;
}

int Graphics_D3D11_SetDrawIgnoreColor(int flag) {
  return SetPixelSwitch(&D().Settings.IgnoreColor, flag, kIgnoreColorWord, 3, 1.0f, 0.0f);
}
int Graphics_D3D11_SetDrawIgnoreTextureAlpha(int flag) {
  return SetPixelSwitch(&D().IgnoreTextureAlpha, flag, kIgnoreTextureAlphaWord, 1, 1.0f, 0.0f);
}
int Graphics_D3D11_SetDrawPixelSwitch(int flag) {
  return SetPixelSwitch(&D().PixelSwitch, flag, kPixelSwitchWord, 1, 1, 0);
}

int Graphics_D3D11_SetDrawKeepTargetAlpha(int flag) {
  if (!GD3D11.Device) return -1;
  if (!SwitchChanges(D().KeepTargetAlpha, flag)) return 0;
  // This flag does not enter the shader choice; it reaches the device with the blend mode in
  // BindChoice, so the settings must be applied again.
  D().KeepTargetAlpha = flag;
  MarkChanged();
  return 0;
}

int Graphics_D3D11_ApplyDrawSettings() {
  if (!GD3D11.Device) return -1;
  // The vertex type and write position change: batched vertices go out first.
  if (g_D3D11Batch.Count > 0) Graphics_D3D11_FlushVertex(-1, 0);
  D3D11_DRAW_SETTINGS_STATE& d = D();
  d.ShaderDirty = 0;
  d.TextureChanged = 0;
  MarkPrepareNeeded();
  // Read from the cached device state, so the depth settings of a draw must be in place before
  // this runs.
  d.Settings.DepthTestOn = GD3D11.State.DepthStencilDesc.DepthEnable != 0;
  // Unblended draws into a graph with alpha write the source as it is.
  d.Settings.CopyBlend = g_DrawState.CopyBlend != 0 || g_DrawState.DrawTargetAlpha != 0;
  const D3D11_DRAW_CHOICE choice = Graphics_D3D11_ChooseDrawSettings(d.Settings);
  g_D3D11Batch.VertexType = choice.VertexType;
  g_D3D11Batch.BorderSkip = choice.BorderSkip;
  // The vertex type is set before this call, and the cursor is read from Mapped only after it.
  // Rewinding the cursor to the start of the buffer loses nothing, because queued vertices were
  // flushed at the top.
  if (GD3D11.BatchBuffer && !g_D3D11Batch.Mapped) Graphics_D3D11_FlushVertex(-1, 0);
  g_D3D11Batch.Cursor = static_cast<BYTE*>(g_D3D11Batch.Mapped);
  BindChoice(choice);
  ShareWith3DDraws(choice);
  return 0;
}

}  // namespace ViRer
