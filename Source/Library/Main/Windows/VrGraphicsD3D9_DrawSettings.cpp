// The Direct3D 9 draw settings: each setter compares first, and before a
// real change draws out the batch and marks what the blend set-up must work
// out again.
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_DrawPrep.h"

namespace ViRer {

namespace {

GRAPHICS_D3D9_DRAW_SETTINGS& D() { return GD3D9.Draw; }

// The setter rule: false when nothing is to change; else flushed (unless
// under force-all) and the settings marked changed.
bool BeginChange(bool same) {
  // Under ForceAll an equal value still counts as a change, so a full refresh gets through every
  // setter.
  if (same && !GD3D9.State.ForceAll) return false;
  // The flush has to come before the caller writes its field, because the queued vertices belong
  // to the old settings.
  Graphics_D3D9_State_FlushBeforeChange();
  GD3D9.State.SettingsChanged = 1;
  return true;
}

// Shared by both texture slots. Returns -1 without a device and 0 otherwise, even when nothing
// changed. The pointer is stored without AddRef, so the slot does not keep the texture alive.
int SetTextureField(IDirect3DTexture9** field, IDirect3DTexture9* texture) {
  if (!GD3D9.Device) return -1;
  if (!BeginChange(*field == texture)) return 0;
  // Only a step between no texture and some texture touches the blend set-up; swapping one texture
  // for another marks just the texture. The test needs the old pointer, so it stands before the
  // assignment.
  if ((*field == nullptr) != (texture == nullptr)) D().BlendDirty = 1;
  *field = texture;
  D().TextureDirty = 1;
  return 0;
}

int SetBlendFlag(int* field, int value) {
  if (!GD3D9.Device) return -1;
  if (!BeginChange(*field == value)) return 0;
  *field = value;
  D().BlendDirty = 1;
  return 0;
}

}  // namespace

int Graphics_D3D9_SetDrawTexture(IDirect3DTexture9* texture) { return SetTextureField(&D().Texture, texture); }

int Graphics_D3D9_SetDrawBlendTexture(IDirect3DTexture9* texture, int width, int height) {
  int result = SetTextureField(&D().BlendTexture, texture);
  // A null texture or a size that is not positive leaves the former sizes in place, which also
  // keeps zero out of the divisions. A width of 256 stores 256.0 and 0.00390625.
  if (result == 0 && texture && width > 0 && height > 0) {
    D().BlendTextureWidth = float(width);
    D().BlendTextureHeight = float(height);
    D().InvBlendTextureWidth = 1.0f / float(width);
    D().InvBlendTextureHeight = 1.0f / float(height);
  }
  return result;
}

int Graphics_D3D9_SetBlendGraphKind(int kind, const int* values) {
  if (!GD3D9.Device) return -1;
  bool same = D().BlendGraphKind == kind;
  // Only the values the kind uses are compared and stored: one for kind 0, two for kind 1. For
  // other kinds the pointer is not read.
  if (kind == 0) same = same && D().BlendGraphValue == values[0];
  if (kind == 1) same = same && D().BorderParam == values[0] && D().BorderRange == values[1];
  // An unknown kind never counts as unchanged, so it flushes on every call.
  if (kind != 0 && kind != 1 && kind != 2) same = false;
  if (!BeginChange(same)) return 0;
  D().BlendGraphKind = kind;
  if (kind == 0) D().BlendGraphValue = values[0];
  if (kind == 1) {
    D().BorderParam = values[0];
    D().BorderRange = values[1];
  }
  D().BlendDirty = 1;
  return 0;
}

int Graphics_D3D9_SetDrawAlphaTest(int function, int reference) {
  if (!GD3D9.Device) return -1;
  if (!BeginChange(D().AlphaTestMode == function && D().AlphaTestRef == reference)) return 0;
  D().AlphaTestMode = function;
  D().AlphaTestRef = reference;
  D().BlendDirty = 1;
  return 0;
}

int Graphics_D3D9_SetDrawBlendInfo(int mode, const int* customValues, int alphaTestImage, int alphaChannel) {
  if (!GD3D9.Device) return -1;
  bool same = D().BlendMode == mode && D().AlphaTestImageFlag == alphaTestImage && D().AlphaChannelFlag == alphaChannel;
  // All seven values are read whatever the mode is, so the pointer must always lead to seven ints.
  for (int i = 0; i < 7; ++i) same = same && D().CustomBlend[i] == customValues[i];
  if (!BeginChange(same)) return 0;
  D().BlendMode = mode;
  for (int i = 0; i < 7; ++i) D().CustomBlend[i] = customValues[i];
  D().AlphaTestImageFlag = alphaTestImage;
  D().AlphaChannelFlag = alphaChannel;
  D().BlendDirty = 1;
  return 0;
}

int Graphics_D3D9_SetDrawColorModulate(int on) { return SetBlendFlag(&D().DiffuseColorFlag, on); }
int Graphics_D3D9_SetDrawAlphaModulate(int on) { return SetBlendFlag(&D().DiffuseAlphaFlag, on); }

int Graphics_D3D9_UpdateDrawColor() {
  if (!GD3D9.Device) return -1;
  // Without a blend mode the colour is opaque; otherwise the low eight bits of the parameter
  // become alpha, so 300 gives 44. With no blend mode and bright bytes 0, 128, 255 the result is
  // 0xFFFF8000.
  DWORD alpha = g_DrawState.BlendMode != 0 ? DWORD(g_DrawState.BlendParam & 255) : 255u;
  const BYTE* bright = g_DrawState.Bright;  // blue, green, red
  GD3D9.Batch.DrawColor = (alpha << 24) | (DWORD(bright[2]) << 16) | (DWORD(bright[1]) << 8) | bright[0];
  return 0;
}

// With the library's shaders the format's declaration describes the
// vertices, else its FVF code.
void Graphics_D3D9_SetVertexFormat(int index) {
  static const DWORD kFVF[4] = {324, 68, 324, 708};
  // An index outside the four formats leaves the current vertex format in force.
  if (index < 0 || index >= 4) return;
  if (g_GraphicsSystem.ShadersUsable && GD3D9.FixedDeclarations[index]) {
    Graphics_D3D9_State_SetVertexDeclaration(GD3D9.FixedDeclarations[index]);
  } else {
    Graphics_D3D9_State_SetFVF(kFVF[index]);
  }
}

}  // namespace ViRer
