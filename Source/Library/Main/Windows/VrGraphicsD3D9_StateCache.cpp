// The Direct3D 9 device-state cache: the setters of render, sampler and
// stage states, transforms, lights, material, viewport, targets, streams and
// shaders, and the scene bracket.
#include "Source/Library/Main/Windows/VrGraphicsD3D9_StateCache.h"

#include <cmath>
#include <cstring>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_DrawPrep.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"
#include "Source/Library/Main/VrLog.h"

namespace ViRer {

// Keeps a copy of the Direct3D 9 device settings in GD3D9.State, so that a setter can skip a value
// the device already has. A typical setter compares with the cache, draws what is still queued
// under the old setting, sends the new value, stores it and marks SettingsChanged. Light,
// material, fog and matrix setters also write shader constants, because shaders do not see the
// fixed-function states. ForceAll turns the comparison off, so that cached values are sent again.
// Scissor and viewport changes end an open scene, and Graphics_D3D9_BeginScene opens the next one
// on demand.
GRAPHICS_D3D9_STATE GD3D9;

namespace {

GRAPHICS_D3D9_STATE_CACHE& S() { return GD3D9.State; }
bool NoDevice() { return GD3D9.Device == nullptr; }
bool Unchanged(bool same) { return same && !S().ForceAll; }
// Any code other than D3D_OK counts as a failure, even a positive success code.
int CallResult(int hr) { return hr == D3D_OK ? 0 : -1; }
// SetRenderState takes a DWORD, so a float setting travels as its bit pattern: 1.0f is sent as
// 0x3F800000, not as 1.
DWORD FloatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}
// A float that differs (a NaN always does) or any value under force-all.
bool FloatDiffers(float cached, float value) { return S().ForceAll || !(cached == value); }

// Queued 2D vertices and model draws belong to the state in force when they were queued, so they
// must be drawn before that state changes. Unlike Graphics_D3D9_State_FlushBeforeChange, this does
// so under ForceAll too.
void Flush() {
  Graphics_D3D9_FlushVertex(0);
  MDL_FlushDrawBatch();
}

void SetVS(int reg, const float* values, int count) {
  Graphics_D3D9_ShaderConstant_SetFloats(D3D9_CONSTANT_VS_FLOAT, reg, values, count);
}
void SetPS(int reg, const float* values, int count) {
  Graphics_D3D9_ShaderConstant_SetFloats(D3D9_CONSTANT_PS_FLOAT, reg, values, count);
}
void SetVSBool(int reg, int value) { Graphics_D3D9_ShaderConstant_SetBool(D3D9_CONSTANT_VS_BOOL, reg, value); }
bool ShadersInUse() { return g_GraphicsSystem.ShadersUsable != 0; }

// A setter of one render state under the common rule.
int SetRenderStateCached(int* cache, int value, DWORD state, DWORD sent) {
  // Setters that go straight through here give -1 without a device; those that check for
  // themselves first mostly give 0.
  if (NoDevice()) return -1;
  if (Unchanged(*cache == value)) return 0;
  Graphics_D3D9_State_FlushBeforeChange();
  // The device's answer is dropped, so the cache takes the value and the setter returns 0 even if
  // the call fails.
  D3D9Dev_SetRenderState(state, sent);
  *cache = value;
  S().SettingsChanged = 1;
  return 0;
}

void WriteFogConstant() {
  float range = S().FogEnd - S().FogStart;
  // The first two values give the linear fog factor (end - depth) / range as x + depth * y. Start
  // 100 and end 300 give 1.5 and -0.005, so depth 200 has the factor 0.5.
  float values[4] = {S().FogEnd / range, -1.0f / range, S().FogDensity, 2.7182817f};
  SetVS(10, values, 1);
}

// Both flags share one register, so a change of either rewrites both from the cache; the caller
// must store its new flag first.
void WriteMaterialSources() {
  float values[4] = {S().DiffuseFromVertex ? 1.0f : 0.0f, S().SpecularFromVertex ? 1.0f : 0.0f, 0, 0};
  SetVS(43, values, 1);
}

void ColorOf(const D3DCOLORVALUE& c, float out[4]) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// Multiplies a row vector by the matrix. A w of 1 adds the translation in row 3, for positions; a
// w of 0 leaves it out, for directions.
void Transform(const D3DVECTOR& v, const D3DMATRIX& m, float w, float out[3]) {
  for (int c = 0; c < 3; ++c) out[c] = v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c] + w * m.m[3][c];
}

// The two view-dependent registers of a light block: position and direction.
void LightViewRegisters(const D3DLIGHT9& light, float out[2][4]) {
  Transform(light.Position, GD3D9.ViewMatrix, 1.0f, out[0]);
  out[0][3] = 1.0f;
  Transform(light.Direction, GD3D9.ViewMatrix, 0.0f, out[1]);
  out[1][3] = 0.0f;
}

// Rewrites only the first two registers of a seven-register light block, as the rest does not
// depend on the view. The vertex shader has blocks for slots 0 to 3, starting at 14, 21, 28 and
// 35; the pixel shader has them for slots 0 to 5, from 32.
void WriteLightView(int slot, const float registers[2][4]) {
  if (slot < 4) SetVS(14 + 7 * slot, &registers[0][0], 2);
  if (slot < 6) SetPS(32 + 7 * slot, &registers[0][0], 2);
}

// Direct3D matrices multiply row vectors, so after transposing each register holds one column and
// one dot product gives one output component.
void TransposeInto(const D3DMATRIX& m, float out[4][4]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[r][c] = m.m[c][r];
}

// Compares bytes, not float values: 0.0 and -0.0 count as different, which costs no more than a
// repeated send.
bool MaterialEqual(const D3DMATERIAL9& a, const D3DMATERIAL9& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// With compareOnly set, an equal value is skipped even under ForceAll. The cache takes the value
// before the call, whatever the device answers.
int SamplerFilterSend(int sampler, int* cache, DWORD type, int value, bool compareOnly) {
  if (*cache == value && (compareOnly || !S().ForceAll)) return 0;
  *cache = value;
  return D3D9Dev_SetSamplerState(sampler, type, value);
}

int* AddressField(D3D9_SAMPLER_CACHE& sampler, int axis) {
  return axis == 0 ? &sampler.AddressU : axis == 1 ? &sampler.AddressV : &sampler.AddressW;
}

// One address axis (0 U, 1 V, 2 W, 3 all) of one sampler or all 16.
int SetAddress(int mode, int sampler, int axis) {
  if (NoDevice()) return 0;
  if (sampler < -1 || sampler >= D3D9_STAGE_NUM) return -1;
  // Sampler -1 widens the range to all samplers, and axis 3 to U, V and W.
  int first = sampler < 0 ? 0 : sampler, last = sampler < 0 ? D3D9_STAGE_NUM - 1 : sampler;
  int firstAxis = axis == 3 ? 0 : axis, lastAxis = axis == 3 ? 2 : axis;
  // One differing entry is enough to send the mode to the whole range again, including entries
  // that already hold it.
  bool differs = false;
  for (int s = first; s <= last; ++s)
    for (int a = firstAxis; a <= lastAxis; ++a) differs |= *AddressField(S().Samplers[s], a) != mode;
  if (Unchanged(!differs)) return 0;
  Graphics_D3D9_State_FlushBeforeChange();
  int result = 0;
  for (int s = first; s <= last; ++s) {
    for (int a = firstAxis; a <= lastAxis; ++a) {
      // Adding the axis works because the U, V and W address states have consecutive numbers.
      int hr = D3D9Dev_SetSamplerState(s, D3DSAMP_ADDRESSU + a, mode);
      // Only the first call of the range decides the result; later failures are not reported, and
      // the cache is updated in either case.
      if (s == first && a == firstAxis && hr != D3D_OK) result = -1;
      *AddressField(S().Samplers[s], a) = mode;
    }
  }
  S().SettingsChanged = 1;
  return result;
}

}  // namespace

// Capped at the size of the cache arrays, so loops up to this count stay inside them even if the
// device reports more stages.
int Graphics_D3D9_MaxStageNum() {
  int stages = int(GD3D9.Caps.MaxTextureBlendStages);
  return stages < D3D9_STAGE_NUM ? stages : D3D9_STAGE_NUM;
}

// Under ForceAll nothing is flushed, so sending the whole state again does not draw queued
// vertices halfway through.
void Graphics_D3D9_State_FlushBeforeChange() {
  if (!S().ForceAll) Flush();
}

int Graphics_D3D9_State_SetCullMode(int mode) {
  if (NoDevice()) return 0;
  // Mode 0 culls nothing, 2 culls clockwise faces and any other value counter-clockwise ones. The
  // cache keeps the caller's mode, not the Direct3D value.
  DWORD sent = mode == 0 ? D3DCULL_NONE : mode == 2 ? D3DCULL_CW : D3DCULL_CCW;
  return SetRenderStateCached(&S().CullMode, mode, D3DRS_CULLMODE, sent);
}
int Graphics_D3D9_State_SetDepthBias(int bias) {
  return SetRenderStateCached(&S().DepthBias, bias, D3DRS_DEPTHBIAS, DWORD(bias));
}
int Graphics_D3D9_State_SetFillMode(int mode) {
  return SetRenderStateCached(&S().FillMode, mode, D3DRS_FILLMODE, DWORD(mode));
}
int Graphics_D3D9_State_SetShadeMode(int mode) {
  if (NoDevice()) return 0;
  if (Unchanged(S().ShadeMode == mode)) return 0;
  S().ShadeMode = mode;
  S().SettingsChanged = 1;
  Graphics_D3D9_State_FlushBeforeChange();
  return CallResult(D3D9Dev_SetRenderState(D3DRS_SHADEMODE, mode));
}
int Graphics_D3D9_State_SetZEnable(int enable) {
  // Only the value 1 turns the depth test on; any other value is sent as off, though the cache
  // keeps it as given.
  return SetRenderStateCached(&S().ZEnable, enable, D3DRS_ZENABLE, enable == 1 ? D3DZB_TRUE : D3DZB_FALSE);
}
int Graphics_D3D9_State_SetZWriteEnable(int enable) {
  return SetRenderStateCached(&S().ZWriteEnable, enable, D3DRS_ZWRITEENABLE, DWORD(enable));
}
int Graphics_D3D9_State_SetZFunc(int function) {
  return SetRenderStateCached(&S().ZFunc, function, D3DRS_ZFUNC, DWORD(function));
}

int Graphics_D3D9_State_SetSpecularEnable(int enable) {
  if (NoDevice()) return 0;
  if (Unchanged(S().SpecularEnable == enable)) return 0;
  Graphics_D3D9_State_FlushBeforeChange();
  S().SpecularEnable = enable;
  S().SettingsChanged = 1;
  return CallResult(D3D9Dev_SetRenderState(D3DRS_SPECULARENABLE, enable));
}

int Graphics_D3D9_State_SetLighting(int enable) {
  if (NoDevice()) return 0;
  if (Unchanged(S().Lighting == enable)) return 0;
  S().Lighting = enable;
  S().SettingsChanged = 1;
  // Needs the new Lighting value in the cache already, since with lighting off all light types
  // count as 0.
  Graphics_D3D9_Shader_UpdateVariantIndexes();
  return CallResult(D3D9Dev_SetRenderState(D3DRS_LIGHTING, enable));
}

int Graphics_D3D9_State_SetDiffuseMaterialSource(int fromVertex) {
  if (NoDevice()) return 0;
  if (Unchanged(S().DiffuseFromVertex == fromVertex)) return 0;
  Graphics_D3D9_State_FlushBeforeChange();
  S().DiffuseFromVertex = fromVertex;
  S().SettingsChanged = 1;
  // The render state below serves the fixed-function pipeline and this constant serves the
  // shaders, so both have to change together.
  WriteMaterialSources();
  return CallResult(D3D9Dev_SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, fromVertex ? D3DMCS_COLOR1 : D3DMCS_MATERIAL));
}

int Graphics_D3D9_State_SetSpecularMaterialSource(int fromVertex) {
  if (NoDevice()) return 0;
  if (Unchanged(S().SpecularFromVertex == fromVertex)) return 0;
  Graphics_D3D9_State_FlushBeforeChange();
  S().SpecularFromVertex = fromVertex;
  S().SettingsChanged = 1;
  WriteMaterialSources();
  return CallResult(D3D9Dev_SetRenderState(D3DRS_SPECULARMATERIALSOURCE, fromVertex ? D3DMCS_COLOR2 : D3DMCS_MATERIAL));
}

int Graphics_D3D9_State_SetAmbient(DWORD color) {
  if (NoDevice()) return 0;
  // There is no comparison with the cache here, so each call flushes and sends.
  Flush();
  // The colour is packed as alpha, red, green, blue: 0xFF804020 becomes about 0.502, 0.251, 0.125
  // and alpha 1.
  S().Ambient[0] = float((color >> 16) & 255) / 255.0f;
  S().Ambient[1] = float((color >> 8) & 255) / 255.0f;
  S().Ambient[2] = float(color & 255) / 255.0f;
  S().Ambient[3] = float(color >> 24) / 255.0f;
  // The global ambient constant contains the scene's ambient colour, so it is worked out again
  // once the new colour is stored.
  Graphics_D3D9_State_UpdateLightAmbientConstants();
  return CallResult(D3D9Dev_SetRenderState(D3DRS_AMBIENT, color));
}

int Graphics_D3D9_State_SetFogEnable(int enable) {
  if (NoDevice()) return 0;
  if (Unchanged(S().FogEnable == enable)) return 0;
  Flush();
  S().FogEnable = enable;
  S().SettingsChanged = 1;
  Graphics_D3D9_Shader_UpdateVariantIndexes();
  SetVSBool(3, enable != 0);
  return CallResult(D3D9Dev_SetRenderState(D3DRS_FOGENABLE, enable));
}

int Graphics_D3D9_State_SetFogVertexMode(int mode) {
  if (NoDevice()) return 0;
  if (Unchanged(S().FogVertexMode == mode)) return 0;
  Flush();
  if (ShadersInUse()) {
    // At most one of the booleans 0 to 2 is true, and none is for D3DFOG_NONE.
    SetVSBool(0, mode == D3DFOG_LINEAR);
    SetVSBool(1, mode == D3DFOG_EXP);
    SetVSBool(2, mode == D3DFOG_EXP2);
    SetVSBool(3, mode != D3DFOG_NONE);
  }
  // Stored before the variant indexes are updated, because they read the mode from the cache.
  S().FogVertexMode = mode;
  Graphics_D3D9_Shader_UpdateVariantIndexes();
  return CallResult(D3D9Dev_SetRenderState(D3DRS_FOGVERTEXMODE, mode));
}

int Graphics_D3D9_State_SetFogColor(DWORD color) {
  if (NoDevice()) return 0;
  if (Unchanged(DWORD(S().FogColor) == color)) return 0;
  Flush();
  // The constant's alpha is fixed at 1; the alpha of the given colour reaches only the cache and
  // the render state.
  float values[4] = {float((color >> 16) & 255) / 255.0f, float((color >> 8) & 255) / 255.0f,
                     float(color & 255) / 255.0f, 1.0f};
  SetPS(8, values, 1);
  S().FogColor = int(color);
  return CallResult(D3D9Dev_SetRenderState(D3DRS_FOGCOLOR, color));
}

int Graphics_D3D9_State_SetFogStartEnd(float start, float end) {
  if (NoDevice()) return 0;
  Flush();
  // Start and end are compared separately, but the constant is built from both, so a change of
  // either writes it again. If both change it is written twice, and the second write has the final
  // pair.
  if (FloatDiffers(S().FogStart, start)) {
    S().FogStart = start;
    D3D9Dev_SetRenderState(D3DRS_FOGSTART, FloatBits(start));
    WriteFogConstant();
  }
  if (FloatDiffers(S().FogEnd, end)) {
    S().FogEnd = end;
    D3D9Dev_SetRenderState(D3DRS_FOGEND, FloatBits(end));
    WriteFogConstant();
  }
  return 0;
}

int Graphics_D3D9_State_SetFogDensity(float density) {
  if (NoDevice()) return 0;
  if (!FloatDiffers(S().FogDensity, density)) return 0;
  Flush();
  S().FogDensity = density;
  WriteFogConstant();
  return CallResult(D3D9Dev_SetRenderState(D3DRS_FOGDENSITY, FloatBits(density)));
}

// Works out the products of light, scene and material ambient colours that the shaders read. It
// has to run after a change to the material, the scene's ambient colour, a light or a light's
// enable flag.
void Graphics_D3D9_State_UpdateLightAmbientConstants() {
  const D3DCOLORVALUE& materialAmbient = S().Material.Ambient;
  float ma[4];
  ColorOf(materialAmbient, ma);
  // LightEnableMaxIndex is the highest enabled slot, so the search can stop there; disabled slots
  // below it are passed over.
  for (int i = 0; i <= S().LightEnableMaxIndex && i < D3D9_LIGHT_NUM; ++i) {
    if (!S().LightEnable[i]) continue;
    float la[4], product[4];
    ColorOf(S().Lights[i].Ambient, la);
    for (int c = 0; c < 4; ++c) product[c] = la[c] * ma[c];
    if (i < 4) {
      // Replaces the ambient register of the light's block: 18 is the fifth register of the block
      // at 14, 36 that of the block at 32, and 11 the third of the colours at 9.
      SetVS(18 + 7 * i, product, 1);
      SetPS(11 + 3 * i, product, 1);
    }
    if (i < 6) SetPS(36 + 7 * i, product, 1);
  }
  float emissive[4], global[4];
  ColorOf(S().Material.Emissive, emissive);
  // Scene ambient 0.5, material ambient 0.4 and emissive 0.1 give 0.5 * 0.4 + 0.1 = 0.3 in a
  // channel.
  for (int c = 0; c < 4; ++c) global[c] = S().Ambient[c] * ma[c] + emissive[c];
  SetVS(1, global, 1);
  SetPS(1, global, 1);
}

int Graphics_D3D9_State_SetLightEnable(int slot, int enable) {
  if (NoDevice()) return 0;
  Flush();
  if (slot >= 0 && slot < D3D9_LIGHT_NUM) {
    S().LightEnable[slot] = enable;
    // Only the value 1 raises the highest enabled slot.
    if (enable == 1 && S().LightEnableMaxIndex < slot) {
      S().LightEnableMaxIndex = slot;
    } else if (S().LightEnableMaxIndex == slot) {
      // Walks down to the next enabled slot. With 0, 2 and 5 enabled, turning 5 off gives 2; with
      // none left it stops at 0. Enabling the slot that is already the highest also comes here and
      // ends at once.
      int index = slot;
      while (index > 0 && !S().LightEnable[index]) --index;
      S().LightEnableMaxIndex = index;
    }
    Graphics_D3D9_State_UpdateLightAmbientConstants();
    // Each of the first four lights has three booleans from 4 + 3 * slot: enabled, point or spot,
    // and spot. Together with the four for fog they fill booleans 0 to 15.
    if (ShadersInUse() && slot < 4) SetVSBool(4 + 3 * slot, enable);
  }
  Graphics_D3D9_Shader_UpdateVariantIndexes();
  // A slot outside the cache changes no cached light but is still passed to the device.
  return CallResult(D3D9Dev_LightEnable(DWORD(slot), enable));
}

// The scale for the falloff between a spot light's inner and outer cone. Theta 0 and Phi 120
// degrees give 1 / (1 - 0.5) = 2. Cones of nearly equal size would divide by almost zero, so they
// get 100000 instead.
float Graphics_D3D9_SpotFactor(const D3DLIGHT9& light) {
  float difference = std::cos(light.Theta / 2.0f) - std::cos(light.Phi / 2.0f);
  return std::fabs(difference) < 1.0e-7f ? 100000.0f : 1.0f / difference;
}

int Graphics_D3D9_State_SetLight(int slot, const D3DLIGHT9* light) {
  if (NoDevice()) return 0;
  Flush();
  if (slot >= 0 && slot < D3D9_LIGHT_NUM) S().Lights[slot] = *light;
  if (slot >= 0 && slot < 6) {
    // The registers of a block in order: position, direction, diffuse, specular, ambient, then two
    // of mixed values. The range is stored squared and the outer cone as the cosine of its half
    // angle.
    float block[7][4];
    // Position and direction depend on the current view matrix; Graphics_D3D9_State_SetViewMatrix
    // writes them again when it changes.
    LightViewRegisters(*light, block);
    ColorOf(light->Diffuse, block[2]);
    ColorOf(light->Specular, block[3]);
    ColorOf(light->Ambient, block[4]);
    float r5[4] = {light->Range * light->Range, light->Falloff, light->Attenuation0, light->Attenuation1};
    float r6[4] = {light->Attenuation2, std::cos(light->Phi / 2.0f), Graphics_D3D9_SpotFactor(*light), 0.0f};
    std::memcpy(block[5], r5, sizeof(r5));
    std::memcpy(block[6], r6, sizeof(r6));
    if (slot < 4) {
      SetVS(14 + 7 * slot, &block[0][0], 7);
      // The pixel shader gets the three colours of slots 0 to 3 in a compact copy at 9 to 20,
      // besides the full blocks from 32.
      SetPS(9 + 3 * slot, &block[2][0], 3);
    }
    SetPS(32 + 7 * slot, &block[0][0], 7);
    // The block has just put the light's own ambient colour where the product with the material
    // belongs. For an enabled light this call puts the product back; a disabled one gets it when
    // it is enabled.
    Graphics_D3D9_State_UpdateLightAmbientConstants();
  }
  if (slot >= 0 && slot < 4) {
    SetVSBool(5 + 3 * slot, light->Type == D3DLIGHT_POINT || light->Type == D3DLIGHT_SPOT);
    SetVSBool(6 + 3 * slot, light->Type == D3DLIGHT_SPOT);
  }
  Graphics_D3D9_Shader_UpdateVariantIndexes();
  // The device gets the light as given, in world space, because the fixed-function pipeline
  // applies the view matrix itself.
  return CallResult(D3D9Dev_SetLight(DWORD(slot), light));
}

int Graphics_D3D9_State_SetMaterial(const D3DMATERIAL9* material) {
  if (NoDevice()) return 0;
  const float* params = GD3D9.MaterialTypeParam;
  // The type parameters share a register with the power, so a change in them must be sent even
  // when the material is the same.
  bool same = std::memcmp(S().MaterialTypeParam, params, sizeof(S().MaterialTypeParam)) == 0 &&
              MaterialEqual(S().Material, *material);
  if (Unchanged(same)) return 0;
  Graphics_D3D9_State_FlushBeforeChange();
  S().Material = *material;
  std::memcpy(S().MaterialTypeParam, params, sizeof(S().MaterialTypeParam));
  float registers[3][4];
  ColorOf(material->Diffuse, registers[0]);
  ColorOf(material->Specular, registers[1]);
  float power[4] = {material->Power, params[0], params[1], params[2]};
  std::memcpy(registers[2], power, sizeof(power));
  SetVS(11, &registers[0][0], 3);
  SetPS(2, &registers[0][0], 3);
  // The ambient products and the global ambient contain the material's ambient and emissive
  // colours, so they follow each new material.
  Graphics_D3D9_State_UpdateLightAmbientConstants();
  return CallResult(D3D9Dev_SetMaterial(material));
}

int Graphics_D3D9_State_SetViewMatrix(const D3DMATRIX* matrix) {
  if (NoDevice()) return 0;
  // Must be stored before the loop below, because LightViewRegisters reads the matrix from here.
  GD3D9.ViewMatrix = *matrix;
  D3D9Dev_SetTransform(D3DTS_VIEW, matrix);
  float transposed[4][4];
  TransposeInto(*matrix, transposed);
  SetVS(6, &transposed[0][0], 4);
  // The shaders get lights in view space, so a new view moves them even though the lights stand
  // still. Disabled slots are written too, so their registers are right when they are enabled
  // later.
  for (int slot = 0; slot < 6; ++slot) {
    float registers[2][4];
    LightViewRegisters(S().Lights[slot], registers);
    WriteLightView(slot, registers);
  }
  return 0;
}

int Graphics_D3D9_State_SetWorldMatrix(const D3DMATRIX* matrix) {
  if (NoDevice()) return 0;
  D3D9Dev_SetTransform(D3DTS_WORLD, matrix);
  float transposed[4][4];
  TransposeInto(*matrix, transposed);
  SetVS(94, &transposed[0][0], 4);
  return 0;
}

int Graphics_D3D9_State_SetSamplingMode(int mode) {
  if (NoDevice()) return -1;
  // Mode 3 is refused because the cache uses it to mean that no common mode is in force.
  if (mode < 0 || mode > 2) return -1;
  if (Unchanged(S().SamplingMode == mode)) return 0;
  Graphics_D3D9_State_FlushBeforeChange();
  static const int kFilters[3][3] = {{D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_POINT},
                                     {D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
                                     {D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR}};
  // Each column goes to one filter, in the order magnification, minification, mip. Samplers that
  // already hold the filter are skipped unless ForceAll is set.
  for (int s = 0; s < D3D9_STAGE_NUM; ++s) {
    D3D9_SAMPLER_CACHE& sampler = S().Samplers[s];
    SamplerFilterSend(s, &sampler.MagFilter, D3DSAMP_MAGFILTER, kFilters[mode][0], false);
    SamplerFilterSend(s, &sampler.MinFilter, D3DSAMP_MINFILTER, kFilters[mode][1], false);
    SamplerFilterSend(s, &sampler.MipFilter, D3DSAMP_MIPFILTER, kFilters[mode][2], false);
  }
  S().SamplingMode = mode;
  S().SettingsChanged = 1;
  return 0;
}

int Graphics_D3D9_State_SetSampleFilter(int sampler, int kind, int value) {
  if (NoDevice()) return 0;
  if (sampler < 0 || sampler >= D3D9_STAGE_NUM) return 0;
  D3D9_SAMPLER_CACHE& cache = S().Samplers[sampler];
  if (kind == 16) SamplerFilterSend(sampler, &cache.MagFilter, D3DSAMP_MAGFILTER, value, true);
  if (kind == 17) SamplerFilterSend(sampler, &cache.MinFilter, D3DSAMP_MINFILTER, value, true);
  if (kind == 18) SamplerFilterSend(sampler, &cache.MipFilter, D3DSAMP_MIPFILTER, value, true);
  // Any other kind is ignored without an error and leaves the common mode alone.
  if (kind < 16 || kind > 18) return 0;
  // One sampler may now differ from the rest. As Graphics_D3D9_State_SetSamplingMode accepts only
  // 0 to 2, its next call cannot match this 3 and goes through all samplers again.
  S().SamplingMode = 3;
  S().SettingsChanged = 1;
  return 0;
}

int Graphics_D3D9_State_SetMaxAnisotropy(int value, int sampler) {
  if (NoDevice()) return 0;
  // A device that reports 0 is treated as allowing 1, which keeps the range for the value from
  // being empty.
  int maximum = GD3D9.Caps.MaxAnisotropy > 0 ? int(GD3D9.Caps.MaxAnisotropy) : 1;
  value = value < 1 ? 1 : value > maximum ? maximum : value;
  if (sampler >= D3D9_STAGE_NUM || sampler < -1) return 0;
  if (sampler >= 0) {
    D3D9_SAMPLER_CACHE& cache = S().Samplers[sampler];
    if (cache.MaxAnisotropy == value && !S().ForceAll) return 0;
    D3D9Dev_SetSamplerState(sampler, D3DSAMP_MAXANISOTROPY, value);
    cache.MaxAnisotropy = value;
    // Values are at least 1, so -1 matches none of them and the next call for all samplers is not
    // skipped.
    S().MaxAnisotropy = -1;
    S().SettingsChanged = 1;
    return 0;
  }
  if (Unchanged(S().MaxAnisotropy == value)) return 0;
  Graphics_D3D9_State_FlushBeforeChange();
  // The form for all samplers covers the stages in use, but no fewer than four.
  int count = S().UseTextureStageNum > 4 ? S().UseTextureStageNum : 4;
  for (int s = 0; s < count && s < D3D9_STAGE_NUM; ++s) {
    if (S().Samplers[s].MaxAnisotropy == value) continue;
    D3D9Dev_SetSamplerState(s, D3DSAMP_MAXANISOTROPY, value);
    S().Samplers[s].MaxAnisotropy = value;
  }
  S().MaxAnisotropy = value;
  S().SettingsChanged = 1;
  return 0;
}

int Graphics_D3D9_State_SetTextureAddress(int mode, int sampler) { return SetAddress(mode, sampler, 3); }
int Graphics_D3D9_State_SetTextureAddressU(int mode, int sampler) { return SetAddress(mode, sampler, 0); }
int Graphics_D3D9_State_SetTextureAddressV(int mode, int sampler) { return SetAddress(mode, sampler, 1); }
int Graphics_D3D9_State_SetTextureAddressW(int mode, int sampler) { return SetAddress(mode, sampler, 2); }
int Graphics_D3D9_State_SetTextureAddressUVW(int modeU, int modeV, int modeW, int sampler) {
  Graphics_D3D9_State_SetTextureAddressU(modeU, sampler);
  Graphics_D3D9_State_SetTextureAddressV(modeV, sampler);
  // Only the result for W is returned; those for U and V are dropped.
  return Graphics_D3D9_State_SetTextureAddressW(modeW, sampler);
}

int Graphics_D3D9_State_SetTextureTransform(int use, const D3DMATRIX* matrix, int stage) {
  // Stage -1 means the first four stages, which are sent without comparing with the cache.
  if (stage == -1) {
    Graphics_D3D9_State_FlushBeforeChange();
    for (int n = 0; n < 4; ++n) {
      D3D9Dev_SetTextureStageState(n, D3DTSS_TEXTURETRANSFORMFLAGS, use == 1 ? D3DTTFF_COUNT3 : D3DTTFF_DISABLE);
      if (use == 1) D3D9Dev_SetTransform(D3DTS_TEXTURE0 + n, matrix);
      S().TextureTransforms[n].Use = use;
      // The matrix is copied even when the transform is turned off, so the pointer must be valid
      // in both cases.
      S().TextureTransforms[n].Matrix = *matrix;
    }
    return 0;
  }
  if (stage < 0 || stage >= Graphics_D3D9_MaxStageNum()) return 0;
  D3D9_TEXTURE_TRANSFORM_CACHE& cache = S().TextureTransforms[stage];
  // Only a transform that is off and stays off is skipped. While one is in use the matrix is sent
  // on each call, without comparing it.
  if (cache.Use == 0 && use == 0) return 0;
  Graphics_D3D9_State_FlushBeforeChange();
  if (use == 1) {
    // The flag is already set on the device if the transform was on, so only the matrix has to
    // follow.
    if (cache.Use == 0) D3D9Dev_SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
    D3D9Dev_SetTransform(D3DTS_TEXTURE0 + stage, matrix);
  } else {
    D3D9Dev_SetTextureStageState(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  }
  cache.Use = use;
  cache.Matrix = *matrix;
  return 0;
}

namespace {

// Does nothing when no scene is open, so callers need not check.
void EndOpenScene() {
  if (GD3D9.SceneOpen && GD3D9.Direct3D9) {
    D3D9Dev_EndScene();
    GD3D9.SceneOpen = 0;
  }
}

}  // namespace

int Graphics_D3D9_State_SetScissorRect(const RECT* rect) {
  if (NoDevice()) return -1;
  if (Unchanged(std::memcmp(&S().ScissorRect, rect, sizeof(RECT)) == 0)) return 0;
  Graphics_D3D9_State_FlushBeforeChange();
  // Comes after the flush, because the flushed draws still need the open scene.
  EndOpenScene();
  D3D9Dev_SetScissorRect(rect);
  S().ScissorRect = *rect;
  return 0;
}

int Graphics_D3D9_State_SetViewport(const D3DVIEWPORT9* viewport) {
  if (NoDevice()) return -1;
  const D3DVIEWPORT9& cached = S().Viewport;
  // The depth range takes no part in the comparison, so a viewport that differs only in MinZ or
  // MaxZ counts as unchanged.
  bool same = cached.X == viewport->X && cached.Y == viewport->Y && cached.Width == viewport->Width &&
              cached.Height == viewport->Height;
  if (Unchanged(same)) return 0;
  Graphics_D3D9_State_FlushBeforeChange();
  EndOpenScene();
  int hr = D3D9Dev_SetViewport(viewport);
  // Returns before the cache is written, so the same viewport is tried again on the next call
  // instead of being skipped.
  if (hr != D3D_OK) return WriteLogFmtUTF16LE(u"ビューポートのセットに失敗しました ErrorCode %x\n", hr);
  S().Viewport = *viewport;
  return 0;
}

int Graphics_D3D9_State_SetViewportRect(int x1, int y1, int x2, int y2) {
  // The right and bottom edges are exclusive: 0, 0, 640, 480 gives a viewport of 640 by 480.
  D3DVIEWPORT9 viewport{DWORD(x1), DWORD(y1), DWORD(x2 - x1), DWORD(y2 - y1), 0.0f, 1.0f};
  Graphics_D3D9_State_SetViewport(&viewport);
  return 0;
}

int Graphics_D3D9_State_SetRenderTarget(IDirect3DSurface9* surface, int index) {
  if (NoDevice()) return -1;
  if (index < 0 || index > 7) return -1;
  if (Unchanged(S().RenderTargets[index] == surface)) return 0;
  Graphics_D3D9_State_FlushBeforeChange();
  D3D9Dev_SetRenderTarget(index, surface);
  S().RenderTargets[index] = surface;
  // Direct3D sets the viewport to the whole surface when target 0 changes. Doing the same here
  // keeps the cached viewport in step with the device.
  if (index == 0 && surface) {
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    Graphics_D3D9_State_SetViewportRect(0, 0, int(desc.Width), int(desc.Height));
  }
  return 0;
}

int Graphics_D3D9_State_SetFVF(DWORD fvf) {
  if (NoDevice()) return -1;
  // A vertex format and a declaration replace each other on the device, so a declaration still in
  // the cache is removed before the format is set.
  if (S().VertexDeclaration || S().ForceAll) {
    D3D9Dev_SetVertexDeclaration(nullptr);
    S().VertexDeclaration = nullptr;
  }
  S().FVF = 0;
  S().SettingsChanged = 1;
  // A format of 0 just leaves the cache empty, unless ForceAll is set. Other formats are sent each
  // time, without comparison.
  if (fvf != 0 || S().ForceAll) {
    D3D9Dev_SetFVF(fvf);
    S().FVF = fvf;
  }
  return 0;
}

int Graphics_D3D9_State_SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
  if (NoDevice()) return -1;
  if (S().VertexDeclaration != declaration || S().ForceAll) {
    D3D9Dev_SetVertexDeclaration(declaration);
    S().VertexDeclaration = declaration;
  }
  // The declaration takes the place of any vertex format, so none may remain in the cache.
  S().FVF = 0;
  S().SettingsChanged = 1;
  return 0;
}

int Graphics_D3D9_State_SetModelVertexDeclaration(int bump, int skinning, int extraSets) {
  // The limits are those of the declaration table's three indexes; anything outside is refused
  // before the table is read.
  if (bump < 0 || bump > 1 || skinning < 0 || skinning > 2 || extraSets < 0 || extraSets > 8) return -1;
  return Graphics_D3D9_State_SetVertexDeclaration(GD3D9.ModelDeclarations[bump][skinning][extraSets]);
}

int Graphics_D3D9_State_SetVertexShader(IDirect3DVertexShader9* shader, int isLibrary) {
  // Tested before the device, so setting the shader that is already cached succeeds even without
  // one.
  if (Unchanged(S().VertexShader == shader)) return 0;
  if (NoDevice()) return -1;
  D3D9Dev_SetVertexShader(shader);
  S().VertexShader = shader;
  S().VertexShaderIsLibrary = isLibrary;
  S().SettingsChanged = 1;
  return 0;
}

int Graphics_D3D9_State_SetPixelShader(IDirect3DPixelShader9* shader, int isLibrary) {
  if (Unchanged(S().PixelShader == shader)) return 0;
  if (NoDevice()) return -1;
  D3D9Dev_SetPixelShader(shader);
  S().PixelShader = shader;
  S().PixelShaderIsLibrary = isLibrary;
  // A library pixel shader does not mark the settings as changed, whereas the vertex shader setter
  // marks them for either kind.
  if (!isLibrary) S().SettingsChanged = 1;
  return 0;
}

namespace {

// The device object of a shader handle of the kind, waiting for a handle
// still loading; false for a bad handle or another kind.
bool ShaderOfHandle(int handle, int kind, void** shader) {
  if (IsHandleASyncLoading(handle)) WaitHandleASyncLoadEnd(handle);
  auto* record = reinterpret_cast<SHADER_HANDLE_RECORD*>(GetHandleRecordOfType(handle, SHADER_HANDLE_TYPE));
  // Kind 0 is a vertex shader and 1 a pixel shader, so a handle of one kind cannot be set as the
  // other.
  if (!record || record->Kind != kind) return false;
  *shader = record->Shader;
  return true;
}

}  // namespace

int Graphics_D3D9_State_SetVertexShaderByHandle(int handle) {
  void* shader = nullptr;
  if (!ShaderOfHandle(handle, 0, &shader)) return -1;
  // The flag 0 marks the shader as not the library's, so a later reset removes it even when asked
  // to keep library shaders.
  return Graphics_D3D9_State_SetVertexShader(static_cast<IDirect3DVertexShader9*>(shader), 0);
}

int Graphics_D3D9_State_SetPixelShaderByHandle(int handle) {
  void* shader = nullptr;
  if (!ShaderOfHandle(handle, 1, &shader)) return -1;
  return Graphics_D3D9_State_SetPixelShader(static_cast<IDirect3DPixelShader9*>(shader), 0);
}

int Graphics_D3D9_State_ResetVertexShader(int keepLibrary) {
  if (!S().ForceAll) {
    // With keepLibrary, a library shader stays set together with its vertex declaration, and
    // nothing is sent.
    if (keepLibrary && S().VertexShader && S().VertexShaderIsLibrary) return 0;
    if (!S().VertexShader && !S().VertexDeclaration) return 0;
  }
  if (NoDevice()) return -1;
  // Shader and declaration are cleared separately, so without ForceAll only the one actually set
  // costs a device call.
  if (S().VertexShader || S().ForceAll) D3D9Dev_SetVertexShader(nullptr);
  if (S().VertexDeclaration || S().ForceAll) D3D9Dev_SetVertexDeclaration(nullptr);
  S().VertexShader = nullptr;
  S().VertexDeclaration = nullptr;
  S().VertexShaderIsLibrary = 0;
  S().FVF = 0;
  S().SettingsChanged = 1;
  return 0;
}

int Graphics_D3D9_State_ResetPixelShader(int keepLibrary) {
  if (!S().ForceAll) {
    if (keepLibrary && S().PixelShader && S().PixelShaderIsLibrary) return 0;
    if (!S().PixelShader) return 0;
  }
  if (NoDevice()) return -1;
  D3D9Dev_SetPixelShader(nullptr);
  S().PixelShader = nullptr;
  S().PixelShaderIsLibrary = 0;
  S().SettingsChanged = 1;
  return 0;
}

int Graphics_D3D9_State_ResetTexCoordIndex() {
  for (int stage = 0; stage < Graphics_D3D9_MaxStageNum(); ++stage) {
    // Gives each stage the coordinate set of its own number. After
    // Graphics_D3D9_State_SetBaseState, which uses 0, 1, 1, 0, only stages 2 and 3 of the first
    // four have to be sent.
    if (S().Stages[stage].TextureCoordIndex == stage && !S().ForceAll) continue;
    D3D9Dev_SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
    S().Stages[stage].TextureCoordIndex = stage;
  }
  return 0;
}

int Graphics_D3D9_State_SetVertexBuffer(IDirect3DVertexBuffer9* buffer, int stride) {
  // The stride belongs to the comparison, because the same buffer with another vertex size has to
  // be set again.
  if (Unchanged(S().VertexBuffer == buffer && S().VertexStride == stride)) return 0;
  if (NoDevice()) return -1;
  // A null buffer is only noted in the cache and the device keeps its stream. The next real buffer
  // then differs from the cache and is sent.
  if (buffer) D3D9Dev_SetStreamSource(0, buffer, 0, stride);
  S().VertexBuffer = buffer;
  S().VertexStride = stride;
  return 0;
}

int Graphics_D3D9_State_SetIndexBuffer(IDirect3DIndexBuffer9* buffer) {
  if (Unchanged(S().IndexBuffer == buffer)) return 0;
  if (NoDevice()) return -1;
  if (buffer) D3D9Dev_SetIndices(buffer);
  S().IndexBuffer = buffer;
  return 0;
}

// The result-argument stage state exists only on devices with this capability, so the base state
// asks here before sending it.
bool Graphics_D3D9_SupportsResultArg() { return (GD3D9.Caps.PrimitiveMiscCaps & D3DPMISCCAPS_TSSARGTEMP) != 0; }

int Graphics_D3D9_State_SetBaseState() {
  if (NoDevice()) return -1;
  Graphics_D3D9_State_FlushBeforeChange();
  for (int s = 0; s < 4; ++s) {
    // Sends the address modes already in the cache, so the cache must have been filled before this
    // runs.
    D3D9Dev_SetSamplerState(s, D3DSAMP_ADDRESSU, S().Samplers[s].AddressU);
    D3D9Dev_SetSamplerState(s, D3DSAMP_ADDRESSV, S().Samplers[s].AddressV);
  }
  static const int kCoordIndex[4] = {0, 1, 1, 0};
  for (int s = 0; s < 4; ++s) {
    D3D9Dev_SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, kCoordIndex[s]);
    S().Stages[s].TextureCoordIndex = kCoordIndex[s];
    if (Graphics_D3D9_SupportsResultArg()) {
      D3D9Dev_SetTextureStageState(s, D3DTSS_RESULTARG, D3DTA_CURRENT);
      S().Stages[s].ResultTempARG = 0;
    }
  }
  D3D9Dev_SetRenderState(D3DRS_SHADEMODE, S().ShadeMode);
  D3D9Dev_SetRenderState(D3DRS_LIGHTING, S().Lighting);
  D3D9Dev_SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  D3D9Dev_SetRenderState(D3DRS_DITHERENABLE, FALSE);
  static const float kVS0[4] = {0, 1, 0, 0}, kPS0[4] = {0, 0.5f, 1, 2};
  SetVS(0, kVS0, 1);
  SetPS(0, kPS0, 1);
  Graphics_D3D9_State_ResetVertexShader(0);
  Graphics_D3D9_State_ResetPixelShader(0);
  // Forgets the buffers without unbinding them, so the next ones are sent even if they are the
  // same.
  S().VertexBuffer = nullptr;
  S().VertexStride = 0;
  S().IndexBuffer = nullptr;
  return 0;
}

void Graphics_D3D9_BeginScene() {
  // Does nothing while a scene is open, so drawing code can call it before each draw.
  if (!GD3D9.Direct3D9 || GD3D9.SceneOpen) return;
  D3D9Dev_BeginScene();
  GD3D9.SceneOpen = 1;
  // The flags of the last draw preparation are not carried over into the new scene.
  GD3D9.LastPrepareFlags = 0;
}

void Graphics_D3D9_EndScene() { EndOpenScene(); }

void Graphics_D3D9_State_InitializeCache(int screenWidth, int screenHeight) {
  GRAPHICS_D3D9_STATE_CACHE& s = S();
  // Fills only the cache and sends nothing to the device. Clearing it also empties the cached
  // pointers and turns ForceAll off.
  std::memset(&s, 0, sizeof(s));
  s.Lighting = 1;
  s.ShadeMode = D3DSHADE_FLAT;
  s.ZEnable = 1;
  s.ZFunc = D3DCMP_LESSEQUAL;
  s.FillMode = D3DFILL_SOLID;
  s.SpecularEnable = 1;
  s.FogVertexMode = D3DFOG_NONE;
  // With the start cleared to 0 the fog range is 1, so WriteFogConstant has no zero to divide by.
  s.FogEnd = 1.0f;
  s.MaxAnisotropy = 1;
  for (int i = 0; i < D3D9_STAGE_NUM; ++i) {
    D3D9_SAMPLER_CACHE& sampler = s.Samplers[i];
    sampler.MaxAnisotropy = 1;
    int u = g_DrawState.TextureAddressU[i], v = g_DrawState.TextureAddressV[i];
    int w = g_DrawState.TextureAddressW[i];
    // Direct3D's address modes start at 1, so a 0 in the draw state means that none was chosen,
    // and clamping is used.
    sampler.AddressU = u ? u : int(D3DTADDRESS_CLAMP);
    sampler.AddressV = v ? v : int(D3DTADDRESS_CLAMP);
    sampler.AddressW = w ? w : int(D3DTADDRESS_CLAMP);
    GRAPHICS_D3D9_STAGE_INFO& stage = s.Stages[i];
    stage.AlphaARG1 = D3DTA_TEXTURE;
    stage.AlphaARG2 = D3DTA_DIFFUSE;
    stage.AlphaOP = D3DTOP_DISABLE;
    stage.ColorARG1 = D3DTA_TEXTURE;
    stage.ColorARG2 = D3DTA_DIFFUSE;
    stage.ColorOP = D3DTOP_DISABLE;
  }
  s.Viewport = {0, 0, DWORD(screenWidth), DWORD(screenHeight), 0.0f, 1.0f};
  // Matches none of the modes 0 to 2, so the first Graphics_D3D9_State_SetSamplingMode is not
  // skipped.
  s.SamplingMode = 3;
  s.SettingsChanged = 1;
}

}  // namespace ViRer
