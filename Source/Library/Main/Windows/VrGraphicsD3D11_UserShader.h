// User shaders, shadow maps and the full-brightness colour rule of the
// Direct3D 11 back end, with the volume texture built from the rule.
#pragma once

#include "VrGraphicsD3D11.h"
#include "VrHandle.h"
#include "VrMath.h"

namespace ViRer {

inline constexpr int SHADER_HANDLE_TYPE = 12;
inline constexpr int SHADOWMAP_HANDLE_TYPE = 18;

struct SHADER_HANDLE_RECORD {
  HandleHeader Header;
  int Kind;  // 0 vertex, 1 pixel, 2 geometry
  void* Code;
  int CodeSize;
  void* Shader;  // the device's shader object of the kind
};

struct SHADER_CONSTANT_BUFFER_HANDLE_RECORD {
  HandleHeader Header;
  D3D11_CONSTANT_BUFFER* Buffer;
};

struct SHADOWMAP_HANDLE_RECORD {
  HandleHeader Header;
  int Precision;
  int BitDepth;
  int ColorFormatIndex;
  int DepthFormatIndex;
  int Width, Height;
  float Params[2];
  MATRIX LightViewProjection;
  ID3D11Texture2D* Texture;
  ID3D11ShaderResourceView* View;
  ID3D11RenderTargetView* TargetView;
  ID3D11Texture2D* DepthTexture;
  ID3D11DepthStencilView* DepthView;
};

// The shadow maps set for 3D drawing, and for each light which of them it
// uses (light j, slot k).
extern int g_ShadowMapSlots[3];
extern BYTE g_LightUsesShadowMap[6][3];

// The volume texture mapping a colour to its full-brightness colour.
extern ID3D11Texture3D* g_D3D11FullBrightTexture;
extern ID3D11ShaderResourceView* g_D3D11FullBrightView;

int Graphics_D3D11_CreateShadowMapTexture(SHADOWMAP_HANDLE_RECORD* record, int async);
void Graphics_D3D11_ShadowMap_UpdatePSConstants();
void Graphics_D3D11_ShadowMap_UpdateVSMatrices();
void Graphics_RgbToMaxBrightRgb(int red, int green, int blue, BYTE* outRed, BYTE* outGreen, BYTE* outBlue);
int Graphics_D3D11_CreateFullBrightVolumeTexture();
int Graphics_D3D11_ReleaseFullBrightVolumeTexture();

}  // namespace ViRer
