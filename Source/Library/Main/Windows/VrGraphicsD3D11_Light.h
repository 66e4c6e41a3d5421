// The fixed-function values of the Direct3D 11 back end kept in shader
// constants: lights, material, fog, the texture transform and the matrices.
#pragma once

#include <cstring>

#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrMath.h"

namespace ViRer {

enum D3D11ConstantBufferIndex {
  CB_COMMON,
  CB_VERTEX_BASE,
  CB_VERTEX_OTHER,
  CB_VERTEX_MODEL,
  CB_PIXEL_BASE,
  CB_PIXEL_OTHER,
  CB_FILTER
};

// Word `word` of a constant buffer's system-memory copy, marking it changed.
template <class T>
void D3D11_WriteConstantWord(int buffer, int word, T value) {
  static_assert(sizeof(T) == 4);
  D3D11_CONSTANT_BUFFER* record = GD3D11.ConstantBuffers[buffer];
  if (!record || (word + 1) * 4 > record->Size) return;
  std::memcpy(static_cast<BYTE*>(record->Data) + word * 4, &value, 4);
  record->Changed = 1;
}
template <class T>
T D3D11_ReadConstantWord(int buffer, int word) {
  static_assert(sizeof(T) == 4);
  T value{};
  D3D11_CONSTANT_BUFFER* record = GD3D11.ConstantBuffers[buffer];
  if (record && (word + 1) * 4 <= record->Size)
    std::memcpy(&value, static_cast<const BYTE*>(record->Data) + word * 4, 4);
  return value;
}

// The cached copies (the live values are in the constant buffers).
struct D3D11_FIXED_FUNCTION_STATE {
  LIGHT_PARAM Lights[6];
  int LightEnabled[6];
  int HighestLight;
  int Lighting;
  int SpecularEnable;
  int DiffuseFromVertex, SpecularFromVertex;
  MATERIAL_PARAM Material;
  float MaterialExtra[4];
  float GlobalAmbient[4];
  int FogEnable, FogMode, FogColor;
  float FogStart, FogEnd, FogDensity;
  int TextureTransformEnable;
  MATRIX TextureTransform;
  MATRIX ViewMatrix;  // the view the light positions are taken into
  // The last projection sent (read by the filters) and the pixel-to-clip
  // matrix, sent again after a restore made the constant buffers anew; the
  // world, view and projection go again from the front end's state.
  MATRIX ProjectionMatrix, AntiViewportMatrix;
  int AntiViewportMatrixSet;
};
extern D3D11_FIXED_FUNCTION_STATE g_D3D11FixedFunction;
// The front end's four extra material values (words 0..2 go with the material).
extern float g_GraphicsMaterialExtra[4];

int Graphics_D3D11_State_SetSpecularEnable(int flag);
int Graphics_D3D11_State_SetDiffuseFromVertex(int flag);
int Graphics_D3D11_State_SetSpecularFromVertex(int flag);
int Graphics_D3D11_State_SetModelVertexParam(float value);
void Graphics_D3D11_State_UpdateLightColors();
int Graphics_D3D11_State_SetGlobalAmbient(const float color[4]);
void Graphics_D3D11_State_UpdateFogConstants();
void Graphics_D3D11_State_UpdateTextureTransformConstants();
int Graphics_D3D11_State_SetAntiViewportMatrix(const MATRIX* matrix);
// Forgets the lighting values (device release).
void Graphics_D3D11_State_ClearLighting();

}  // namespace ViRer
