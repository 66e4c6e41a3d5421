// Lights, material, fog, the texture transform and the matrices of the
// Direct3D 11 back end: cached copies and the constant-buffer words the
// standard shaders read them from.
#include <algorithm>
#include <cmath>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"

namespace ViRer {

// Caches the fixed-function values and turns them into words of the constant buffers'
// system-memory copies. A cached setter compares the new value with the cache, flushes pending
// draws so that they keep the old value, stores the new one and then writes the words;
// ForceRefresh makes it go on even when nothing changed. Light, material and global ambient
// setters meet in Graphics_D3D11_State_UpdateLightColors, since the ambient words are products of
// their values. The matrix setters write at once, without comparing or flushing, and the view
// matrix also moves the lights.
D3D11_FIXED_FUNCTION_STATE g_D3D11FixedFunction;
float g_GraphicsMaterialExtra[4];

namespace {

D3D11_FIXED_FUNCTION_STATE& F() { return g_D3D11FixedFunction; }
bool Force() { return GD3D11.State.ForceRefresh != 0; }
// Has to run before a cached value or constant word changes, or vertices and model batches already
// queued would be drawn with the new state.
void Flush() {
  Graphics_Dispatch_FlushVertices(0);
  MDL_FlushDrawBatchIfPending();
}
void MarkPrepare() { GD3D11.State.PrepareNeeded = 1; }

// Six light blocks of 28 words fill words 0 to 167 of CB_COMMON, so the material starts at 6 * 28
// = 168. Changing the block size or the number of lights moves every word after them.
constexpr int kLightWords = 28;
constexpr int kMaterialDiffuseWord = 168, kMaterialSpecularWord = 172, kAmbientWord = 176;
constexpr int kPowerWord = 180, kMaterialExtraWord = 181, kFogWord = 184, kFogColorWord = 188;

void WriteFloats(int buffer, int word, const float* values, int count) {
  for (int i = 0; i < count; ++i) D3D11_WriteConstantWord(buffer, word + i, values[i]);
}

// Stored row i holds column i of the matrix, for the first `columns` columns.
void WriteColumnsAsRows(int buffer, int word, const MATRIX& m, int columns) {
  // Example: with word 44, m[3][1] is column 1, row 3 and lands in word 44 + 4 + 3 = 51. Three
  // columns take 12 words and four take 16.
  for (int column = 0; column < columns; ++column)
    for (int row = 0; row < 4; ++row) D3D11_WriteConstantWord(buffer, word + column * 4 + row, m.m[row][column]);
}

// The matrix setters of the vertex base buffer: nothing compared, sent as is.
int SetMatrixWords(const MATRIX* matrix, int word, int columns) {
  if (!GD3D11.Device || !matrix) return -1;
  WriteColumnsAsRows(CB_VERTEX_BASE, word, *matrix, columns);
  return 0;
}

// The pixel-to-clip matrix setter also keeps what it sent, for the refresh
// after a restore.
int KeepMatrix(const MATRIX* matrix, MATRIX* kept, int* set, int word, int columns) {
  // A refused matrix leaves the kept copy and its flag as they were.
  if (SetMatrixWords(matrix, word, columns) != 0) return -1;
  *kept = *matrix;
  *set = 1;
  return 0;
}

MATRIX Identity() {
  MATRIX m{};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

// The cached-flag setters that write nothing or one switch word.
int SetCachedFlag(int* cached, int flag, int buffer, int word) {
  if (!GD3D11.Device) return -1;
  if (*cached == flag && !Force()) return 0;
  Flush();
  *cached = flag;
  // A negative word means the value has no constant of its own: it is only cached and the prepare
  // mark set.
  if (word >= 0) D3D11_WriteConstantWord(buffer, word, flag ? 1.0f : 0.0f);
  MarkPrepare();
  return 0;
}

// Takes the stored light into view space. It is apart from WriteLightBlock so that a new view
// matrix can move a light without touching its other words; words 7 and 11 of the block, between
// the vectors, belong to range and falloff.
void WriteLightPlacement(int light, const MATRIX& view) {
  const LIGHT_PARAM& param = F().Lights[light];
  VECTOR position{}, direction{};
  TransformVector(&position, &param.Position, &view);
  TransformVectorSR(&direction, &param.Direction, &view);
  const int base = light * kLightWords;
  WriteFloats(CB_COMMON, base + 4, &position.x, 3);
  WriteFloats(CB_COMMON, base + 8, &direction.x, 3);
}

// Reads the light from the cache, so the caller must store it first. The ambient words written
// here are the light's plain colour; Graphics_D3D11_State_UpdateLightColors must follow to replace
// them with the material product when the light is enabled.
void WriteLightBlock(int light) {
  const LIGHT_PARAM& param = F().Lights[light];
  const int base = light * kLightWords;
  D3D11_WriteConstantWord(CB_COMMON, base, param.Type);
  WriteLightPlacement(light, F().ViewMatrix);
  D3D11_WriteConstantWord(CB_COMMON, base + 7, param.Range * param.Range);
  D3D11_WriteConstantWord(CB_COMMON, base + 11, param.Falloff);
  WriteFloats(CB_COMMON, base + 12, param.Diffuse, 3);
  WriteFloats(CB_COMMON, base + 16, param.Specular, 3);
  float sine = 0, cosTheta = 0, cosPhi = 0;
  SinCosF(param.Theta * 0.5f, &sine, &cosTheta);
  SinCosF(param.Phi * 0.5f, &sine, &cosPhi);
  D3D11_WriteConstantWord(CB_COMMON, base + 15, cosPhi);
  const float spread = cosTheta - cosPhi;
  // Scales a cosine's distance from cosPhi so that it reaches 1 at cosTheta. Full angles of 60 and
  // 90 degrees give 0.866 - 0.707 = 0.159 and so about 6.29; nearly equal angles would divide by
  // zero and get 100000 instead.
  D3D11_WriteConstantWord(CB_COMMON, base + 19, std::fabs(spread) < 1e-7f ? 100000.0f : 1.0f / spread);
  WriteFloats(CB_COMMON, base + 20, param.Ambient, 4);
  const float attenuation[3] = {param.Attenuation0, param.Attenuation1, param.Attenuation2};
  WriteFloats(CB_COMMON, base + 24, attenuation, 3);
}

}  // namespace

int Graphics_D3D11_State_SetLighting(int flag) { return SetCachedFlag(&F().Lighting, flag, CB_COMMON, -1); }
int Graphics_D3D11_State_SetSpecularEnable(int flag) {
  return SetCachedFlag(&F().SpecularEnable, flag, CB_VERTEX_BASE, 62);
}
int Graphics_D3D11_State_SetDiffuseFromVertex(int flag) {
  return SetCachedFlag(&F().DiffuseFromVertex, flag, CB_VERTEX_BASE, 60);
}
int Graphics_D3D11_State_SetSpecularFromVertex(int flag) {
  return SetCachedFlag(&F().SpecularFromVertex, flag, CB_VERTEX_BASE, 61);
}
int Graphics_D3D11_State_SetFogEnable(int flag) { return SetCachedFlag(&F().FogEnable, flag, CB_COMMON, -1); }
// The dispatcher's entry: no device is not a failure here.
int Graphics_D3D11_State_SetFogMode(int mode) {
  // The mode is cached as the number given, not reduced to 0 or 1, because word -1 skips the
  // switch write.
  return GD3D11.Device ? SetCachedFlag(&F().FogMode, mode, CB_COMMON, -1) : 0;
}

int Graphics_D3D11_State_SetModelVertexParam(float value) {
  if (!GD3D11.Device) return -1;
  // This value has no cached copy: the constant word itself is compared, and the four words 56 to
  // 59 always get the same number.
  if (D3D11_ReadConstantWord<float>(CB_VERTEX_BASE, 56) == value && !Force()) return 0;
  Flush();
  for (int i = 0; i < 4; ++i) D3D11_WriteConstantWord(CB_VERTEX_BASE, 56 + i, value);
  return 0;
}

int Graphics_D3D11_State_SetLightEnable(int light, int flag) {
  // The unsigned cast turns a negative index into a huge one, so one test rejects both ends.
  if (!GD3D11.Device || unsigned(light) > 5) return -1;
  D3D11_FIXED_FUNCTION_STATE& f = F();
  if (f.LightEnabled[light] == flag && !Force()) return 0;
  Flush();
  f.LightEnabled[light] = flag;
  if (flag == 1) {
    f.HighestLight = std::max(f.HighestLight, light);
  } else if (light == f.HighestLight) {
    while (light >= 1 && !f.LightEnabled[light]) --light;
    // The flag was cleared above, so the search steps past the light just switched off: with 0, 2
    // and 4 on, switching off 4 leaves 2. With none left it stops at 0, which therefore does not
    // prove that light 0 is on.
    f.HighestLight = light;
  }
  Graphics_D3D11_State_UpdateLightColors();
  MarkPrepare();
  return 0;
}

int Graphics_D3D11_State_SetLightState(int light, const LIGHT_PARAM* param) {
  if (!GD3D11.Device || unsigned(light) > 5 || !param) return -1;
  if (std::memcmp(&F().Lights[light], param, sizeof(LIGHT_PARAM)) == 0 && !Force()) return 0;
  Flush();
  F().Lights[light] = *param;
  WriteLightBlock(light);
  Graphics_D3D11_State_UpdateLightColors();
  return 0;
}

void Graphics_D3D11_State_UpdateLightColors() {
  if (!GD3D11.Device) return;
  const D3D11_FIXED_FUNCTION_STATE& f = F();
  const MATERIAL_PARAM& material = f.Material;
  for (int light = 0; light <= f.HighestLight && light < 6; ++light) {
    if (!f.LightEnabled[light]) continue;
    for (int c = 0; c < 4; ++c)
      D3D11_WriteConstantWord(CB_COMMON, light * kLightWords + 20 + c,
                              f.Lights[light].Ambient[c] * material.Ambient[c]);
  }
  for (int c = 0; c < 4; ++c)
    D3D11_WriteConstantWord(CB_COMMON, kAmbientWord + c,
                            f.GlobalAmbient[c] * material.Ambient[c] + material.Emissive[c]);
}

int Graphics_D3D11_State_SetMaterial(const MATERIAL_PARAM* material) {
  if (!GD3D11.Device || !material) return -1;
  D3D11_FIXED_FUNCTION_STATE& f = F();
  // The extra values come from a global and not from the argument, so they are compared too;
  // otherwise a change to them alone would never be sent.
  const bool same = std::memcmp(f.MaterialExtra, g_GraphicsMaterialExtra, sizeof f.MaterialExtra) == 0 &&
                    std::memcmp(&f.Material, material, sizeof(MATERIAL_PARAM)) == 0;
  if (same && !Force()) return 0;
  Flush();
  f.Material = *material;
  std::memcpy(f.MaterialExtra, g_GraphicsMaterialExtra, sizeof f.MaterialExtra);
  WriteFloats(CB_COMMON, kMaterialDiffuseWord, material->Diffuse, 4);
  WriteFloats(CB_COMMON, kMaterialSpecularWord, material->Specular, 4);
  // A power of 0 or less is sent as 1e-11, while the cache keeps the caller's number for the next
  // comparison.
  D3D11_WriteConstantWord(CB_COMMON, kPowerWord, std::max(1e-11f, material->Power));
  WriteFloats(CB_COMMON, kMaterialExtraWord, f.MaterialExtra, 3);
  Graphics_D3D11_State_UpdateLightColors();
  MarkPrepare();
  return 0;
}

int Graphics_D3D11_State_SetGlobalAmbient(const float color[4]) {
  if (!GD3D11.Device) return -1;
  if (std::memcmp(F().GlobalAmbient, color, sizeof F().GlobalAmbient) == 0 && !Force()) return 0;
  Flush();
  std::memcpy(F().GlobalAmbient, color, sizeof F().GlobalAmbient);
  Graphics_D3D11_State_UpdateLightColors();
  return 0;
}

int Graphics_D3D11_State_SetFogColor(int color) {
  if (!GD3D11.Device) return -1;
  if (F().FogColor == color && !Force()) return 0;
  Flush();
  F().FogColor = color;
  // Red is in bits 16 to 23, so 0xFF8000 gives 1, 0.502, 0. The top byte is not sent, yet it
  // counts in the comparison above.
  const float words[4] = {((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                          1.0f};
  WriteFloats(CB_COMMON, kFogColorWord, words, 4);
  MarkPrepare();
  return 0;
}

int Graphics_D3D11_State_SetFogStartEnd(float start, float end) {
  if (!GD3D11.Device) return -1;
  Flush();
  D3D11_FIXED_FUNCTION_STATE& f = F();
  bool stored = false;
  if (f.FogStart != start || Force()) f.FogStart = start, stored = true;
  if (f.FogEnd != end || Force()) f.FogEnd = end, stored = true;
  // Both words of the linear factor depend on both bounds, so they are worked out once, after the
  // two are stored.
  if (stored) Graphics_D3D11_State_UpdateFogConstants();
  MarkPrepare();
  return 0;
}

// Word 184 + z * word 185 is the linear fog factor at depth z; an empty
// range sends zeros (fully fogged) rather than infinities.
void Graphics_D3D11_State_UpdateFogConstants() {
  const D3D11_FIXED_FUNCTION_STATE& f = F();
  // A fog from 100 to 300 has range 200 and sends 1.5 and -0.005, which gives 1 at depth 100, 0.5
  // at 200 and 0 at 300.
  const float range = f.FogEnd - f.FogStart;
  const float words[4] = {range != 0 ? f.FogEnd / range : 0.0f, range != 0 ? -1.0f / range : 0.0f, f.FogDensity,
                          2.7182817f};
  WriteFloats(CB_COMMON, kFogWord, words, 4);
}

int Graphics_D3D11_State_SetTextureTransform(int enable, const MATRIX* matrix) {
  if (!GD3D11.Device) return -1;
  D3D11_FIXED_FUNCTION_STATE& f = F();
  // Only a repeated "off" is skipped. An enabled matrix is not compared and is sent on each call.
  if (f.TextureTransformEnable == 0 && enable == 0 && !Force()) return 0;
  Flush();
  f.TextureTransformEnable = enable;
  f.TextureTransform = (enable == 1 && matrix) ? *matrix : Identity();
  Graphics_D3D11_State_UpdateTextureTransformConstants();
  return 0;
}

void Graphics_D3D11_State_UpdateTextureTransformConstants() {
  // Two columns are enough for a two-component coordinate: words 48 to 51 give the first, 52 to 55
  // the second.
  WriteColumnsAsRows(CB_VERTEX_OTHER, 48, F().TextureTransform, 2);
}

int Graphics_D3D11_State_SetViewMatrix(const MATRIX* matrix) {
  if (!GD3D11.Device || !matrix) return -1;
  F().ViewMatrix = *matrix;
  // Disabled lights are moved as well, because Graphics_D3D11_State_SetLightEnable does not write
  // a position when it switches one on.
  for (int light = 0; light < 6; ++light) WriteLightPlacement(light, *matrix);
  WriteColumnsAsRows(CB_VERTEX_BASE, 32, *matrix, 3);
  return 0;
}

int Graphics_D3D11_State_SetWorldMatrix(const MATRIX* matrix) { return SetMatrixWords(matrix, 44, 3); }
int Graphics_D3D11_State_SetAntiViewportMatrix(const MATRIX* matrix) {
  return KeepMatrix(matrix, &F().AntiViewportMatrix, &F().AntiViewportMatrixSet, 0, 4);
}
int Graphics_D3D11_State_SetProjectionMatrix(const MATRIX* matrix) {
  if (SetMatrixWords(matrix, 16, 4) != 0) return -1;
  F().ProjectionMatrix = *matrix;
  return 0;
}

// Resets the cache alone: no constant word is written, no device is needed, and material, fog and
// matrices stay.
void Graphics_D3D11_State_ClearLighting() {
  D3D11_FIXED_FUNCTION_STATE& f = F();
  f.Lighting = 0;
  for (int i = 0; i < 6; ++i) {
    f.Lights[i] = LIGHT_PARAM{};
    f.LightEnabled[i] = 0;
  }
  f.HighestLight = 0;
  for (float& c : f.GlobalAmbient) c = 0;
}

}  // namespace ViRer
