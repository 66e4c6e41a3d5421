// The dispatchers' Direct3D 9 rows that take the front end's records: each
// converts to the device's record and calls the state cache's setter.
#include <cstring>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Device.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_DrawPrep.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_StateCache.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrMath.h"

namespace ViRer {

namespace {

D3DMATRIX ToDevice(const MATRIX& matrix) {
  D3DMATRIX out;
  std::memcpy(out.m, matrix.m, sizeof(out.m));
  return out;
}

D3DCOLORVALUE ToDevice(const float (&colour)[4]) { return {colour[0], colour[1], colour[2], colour[3]}; }

D3DVECTOR ToDevice(const VECTOR& vector) { return {vector.x, vector.y, vector.z}; }

D3DLIGHT9 ToDevice(const LIGHT_PARAM& light) {
  D3DLIGHT9 out{};
  out.Type = static_cast<D3DLIGHTTYPE>(light.Type);
  out.Diffuse = ToDevice(light.Diffuse);
  out.Specular = ToDevice(light.Specular);
  out.Ambient = ToDevice(light.Ambient);
  out.Position = ToDevice(light.Position);
  out.Direction = ToDevice(light.Direction);
  out.Range = light.Range;
  out.Falloff = light.Falloff;
  out.Attenuation0 = light.Attenuation0;
  out.Attenuation1 = light.Attenuation1;
  out.Attenuation2 = light.Attenuation2;
  out.Theta = light.Theta;
  out.Phi = light.Phi;
  return out;
}

}  // namespace

int Graphics_D3D9_State_SetViewMatrix(const MATRIX* matrix) {
  if (!matrix) return -1;
  const D3DMATRIX device = ToDevice(*matrix);
  return Graphics_D3D9_State_SetViewMatrix(&device);
}

int Graphics_D3D9_State_SetWorldMatrix(const MATRIX* matrix) {
  if (!matrix) return -1;
  const D3DMATRIX device = ToDevice(*matrix);
  return Graphics_D3D9_State_SetWorldMatrix(&device);
}

int Graphics_D3D9_State_SetFogColor(int color) { return Graphics_D3D9_State_SetFogColor(static_cast<DWORD>(color)); }

int Graphics_D3D9_State_SetMaterial(const MATERIAL_PARAM* material) {
  if (!material) return -1;
  D3DMATERIAL9 device;
  device.Diffuse = ToDevice(material->Diffuse);
  device.Ambient = ToDevice(material->Ambient);
  device.Specular = ToDevice(material->Specular);
  device.Emissive = ToDevice(material->Emissive);
  device.Power = material->Power;
  return Graphics_D3D9_State_SetMaterial(&device);
}

int Graphics_D3D9_State_SetLightState(int light, const LIGHT_PARAM* param) {
  if (!param) return -1;
  const D3DLIGHT9 device = ToDevice(*param);
  return Graphics_D3D9_State_SetLight(light, &device);
}

int Graphics_D3D9_State_SetFogMode(int mode) { return Graphics_D3D9_State_SetFogVertexMode(mode); }

int Graphics_D3D9_SetDrawMode(int mode) { return Graphics_D3D9_State_SetSamplingMode(mode); }

int Graphics_D3D9_SetMaxAnisotropy(int value) {
  Graphics_D3D9_State_SetMaxAnisotropy(value, -1);
  return 0;
}

int Graphics_D3D9_SetTextureAddressMode(int modeU, int modeV, int stage) {
  Graphics_D3D9_State_SetTextureAddressU(modeU, stage);
  Graphics_D3D9_State_SetTextureAddressV(modeV, stage);
  return 0;
}

// One stage's transform, or with -1 the front end's for every stage a draw
// uses.
int Graphics_D3D9_SetTextureTransform(int enable, const MATRIX* matrix, int stage) {
  if (!matrix) return -1;
  if (!GD3D9.Device) return 0;
  const D3DMATRIX device = ToDevice(*matrix);
  return Graphics_D3D9_State_SetTextureTransform(enable, &device, stage);
}

int Graphics_D3D9_RefreshShaderSelection() {
  Graphics_D3D9_Shader_UpdateVariantIndexes();
  return 0;
}

// A shadow map changed: the shader variants and the blend set-up are chosen
// anew at the next draw.
int Graphics_D3D9_MarkShadowMapsDirty() {
  Graphics_D3D9_Shader_UpdateVariantIndexes();
  GD3D9.Draw.BlendDirty = 1;
  GD3D9.State.SettingsChanged = 1;
  return 0;
}

// 0 when both shader versions are below 2.0, 300 when both are at least
// 3.0, else 200; the adapter's HAL caps tell.
int Graphics_D3D9_GetShaderModelLevel() {
  if (!GD3D9.Device || !g_GraphicsSystem.ShadersUsable) return 0;
  D3DCAPS9 caps{};
  if (D3D9_GetDeviceCaps(D3D9_AdapterIndex(), D3DDEVTYPE_HAL, &caps) != D3D_OK) return 0;
  const DWORD vertex = caps.VertexShaderVersion & 0xFFFF, pixel = caps.PixelShaderVersion & 0xFFFF;
  if (vertex < 0x200 && pixel < 0x200) return 0;
  if (vertex >= 0x300 && pixel >= 0x300) return 300;
  return 200;
}

int Graphics_D3D9_IsDeviceReady() { return GD3D9.Device ? 1 : 0; }

// The additive colour lives in pixel-shader register c22 as (0, r, g, b).
int Graphics_D3D9_SetAddColor(int, int, int) {
  if (!GD3D9.Device) return 0;
  Graphics_D3D9_State_FlushBeforeChange();
  const float value[4] = {0.0f, g_DrawState.AddColorF[0], g_DrawState.AddColorF[1], g_DrawState.AddColorF[2]};
  Graphics_D3D9_ShaderConstant_SetFloats(D3D9_CONSTANT_PS_FLOAT, 22, value, 1);
  return 0;
}

// The projection goes to the fixed pipeline and, transposed, into the
// vertex shader's registers c2 to c5.
int Graphics_D3D9_SetProjectionMatrix(const MATRIX* matrix) {
  if (!matrix) return -1;
  if (!GD3D9.Device) return 0;
  const D3DMATRIX device = ToDevice(*matrix);
  D3D9Dev_SetTransform(D3DTS_PROJECTION, &device);
  float transposed[4][4];
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) transposed[row][column] = matrix->m[column][row];
  Graphics_D3D9_ShaderConstant_SetFloats(D3D9_CONSTANT_VS_FLOAT, 2, &transposed[0][0], 4);
  return 0;
}

// The draw area becomes the viewport and the scissor rectangle.
int Graphics_D3D9_SetDrawAreaRect(int left, int top, int right, int bottom) {
  if (!GD3D9.Device) return -1;
  if (right == left || bottom == top) return -1;
  D3DVIEWPORT9 viewport{};
  viewport.X = DWORD(left);
  viewport.Y = DWORD(top);
  viewport.Width = DWORD(right - left);
  viewport.Height = DWORD(bottom - top);
  viewport.MinZ = 0.0f;
  viewport.MaxZ = 1.0f;
  Graphics_D3D9_State_SetViewport(&viewport);
  const RECT area{left, top, right, bottom};
  Graphics_D3D9_State_SetScissorRect(&area);
  return 0;
}

// The handle's shader object of its kind is released and cleared.
int Graphics_D3D9_Shader_Release(SHADER_HANDLE_RECORD* shader) {
  if (!shader || !shader->Shader) return 0;
  if (shader->Kind == 1)
    static_cast<IDirect3DPixelShader9*>(shader->Shader)->Release();
  else
    static_cast<IDirect3DVertexShader9*>(shader->Shader)->Release();
  shader->Shader = nullptr;
  return 0;
}

// A blend graph with a texture becomes the draw's blend texture with its
// kind and values; without one the blend texture is cleared.
int Graphics_D3D9_SetBlendGraph(GRAPH_HANDLE_RECORD* graph, int kind, int border, int range) {
  if (!GD3D9.Device) return -1;
  if (IDirect3DTexture9* texture = Graphics_D3D9_GraphTileTexture(graph, 0)) {
    const GRAPH_IMAGE_TEXTURE& size = *graph->DrawEntries[0].Texture;
    Graphics_D3D9_SetDrawBlendTexture(texture, size.TextureWidth, size.TextureHeight);
    const int values[2] = {border, range};
    Graphics_D3D9_SetBlendGraphKind(kind, values);
    return 0;
  }
  g_DrawState.BlendGraph = -1;
  Graphics_D3D9_SetDrawBlendTexture(nullptr, 0, 0);
  return 0;
}

}  // namespace ViRer
