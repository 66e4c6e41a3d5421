// The Direct3D 11 objects of the user shaders and shadow maps, and the
// full-brightness colour rule with the volume texture built from it.
#pragma once

#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"

namespace ViRer {

// The Direct3D 11 objects behind a shadow-map record's opaque pointers.
inline ID3D11Texture2D* ShadowMapTexture(const SHADOWMAP_HANDLE_RECORD* map) {
  return static_cast<ID3D11Texture2D*>(map->Texture);
}
inline ID3D11ShaderResourceView* ShadowMapView(const SHADOWMAP_HANDLE_RECORD* map) {
  return static_cast<ID3D11ShaderResourceView*>(map->View);
}
inline ID3D11RenderTargetView* ShadowMapTargetView(const SHADOWMAP_HANDLE_RECORD* map) {
  return static_cast<ID3D11RenderTargetView*>(map->TargetView);
}
inline ID3D11Texture2D* ShadowMapDepthTexture(const SHADOWMAP_HANDLE_RECORD* map) {
  return static_cast<ID3D11Texture2D*>(map->DepthTexture);
}
inline ID3D11DepthStencilView* ShadowMapDepthView(const SHADOWMAP_HANDLE_RECORD* map) {
  return static_cast<ID3D11DepthStencilView*>(map->DepthView);
}
// A user constant buffer's Direct3D 11 buffer.
inline D3D11_CONSTANT_BUFFER* ConstantBufferOf(const SHADER_CONSTANT_BUFFER_HANDLE_RECORD* record) {
  return static_cast<D3D11_CONSTANT_BUFFER*>(record->Buffer);
}

// The volume texture mapping a colour to its full-brightness colour.
extern ID3D11Texture3D* g_D3D11FullBrightTexture;
extern ID3D11ShaderResourceView* g_D3D11FullBrightView;

int Graphics_D3D11_CreateShadowMapTexture(SHADOWMAP_HANDLE_RECORD* record, int async);
void Graphics_D3D11_ShadowMap_UpdatePSConstants();
void Graphics_D3D11_ShadowMap_UpdateVSMatrices();
int Graphics_D3D11_CreateFullBrightVolumeTexture();
int Graphics_D3D11_ReleaseFullBrightVolumeTexture();

}  // namespace ViRer
