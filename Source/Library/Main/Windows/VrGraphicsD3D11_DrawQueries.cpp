// The small operations around the image draws: the blend graph's texture,
// whether block-compressed images must be decoded.
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"

namespace ViRer {

namespace {

// Null when the graph has no source, textures, tiles or back end. The record returned may still
// hold a null Texture, which the caller has to test.
const D3D11_IMAGE_TEXTURE* FirstTexture(const GRAPH_HANDLE_RECORD* graph) {
  if (!graph || !graph->Source || graph->Source->TextureCount <= 0 || graph->DrawEntryCount <= 0) return nullptr;
  const GRAPH_IMAGE_TEXTURE* texture = graph->DrawEntries[0].Texture;
  return texture ? static_cast<const D3D11_IMAGE_TEXTURE*>(texture->BackEnd) : nullptr;
}

// 1 when a block-compressed image of the kind cannot go into a texture of
// the format as it is.
int MustDecode(int kind, DXGI_FORMAT format) {
  // Kinds 1, 3 and 5 are numbered as in the colour-format records of BC1, BC2 and BC3. Kinds 2 and
  // 4 have no format that takes them unchanged.
  switch (kind) {
    case 1: return format != DXGI_FORMAT_BC1_UNORM;
    case 3: return format != DXGI_FORMAT_BC2_UNORM;
    case 5: return format != DXGI_FORMAT_BC3_UNORM;
    case 6: return format != DXGI_FORMAT_BC7_UNORM;
    case 7: return format != DXGI_FORMAT_BC7_UNORM_SRGB;
    case 2:
    case 4: return 1;
    default: return 0;
  }
}

}  // namespace

// A graph without a usable texture, null included, switches blending off and still returns 0; -1
// means that there is no device.
int Graphics_D3D11_SetBlendGraph(GRAPH_HANDLE_RECORD* graph, int kind, int border, int range) {
  if (!GD3D11.Device) return -1;
  const D3D11_IMAGE_TEXTURE* texture = FirstTexture(graph);
  if (texture && texture->Texture) {
    // A non-null texture proves that graph and its first draw entry exist.
    const GRAPH_IMAGE_TEXTURE& size = *graph->DrawEntries[0].Texture;
    Graphics_D3D11_SetDrawBlendTexture(texture->Texture, texture->View, size.TextureWidth, size.TextureHeight);
    const int values[2] = {border, range};
    Graphics_D3D11_SetDrawBlendParam(kind, values);
    return 0;
  }
  g_DrawState.BlendGraph = -1;
  if (g_D3D11DrawSettings.BlendTexture) Graphics_D3D11_SetDrawBlendTexture(nullptr, nullptr, 0, 0);
  return 0;
}

int Graphics_D3D11_GetCompressedTextureFormat(const GRAPH_IMAGE_SOURCE* source, int kind, int* out, int alphaKind,
                                              int* alphaOut) {
  if (!source) return -1;
  const bool textures = source->TextureCount > 0 && source->Textures[0].BackEnd;
  // A negative kind answers 0. Without textures to compare, kinds 1 to 7 answer 1; otherwise the
  // first texture's format decides, so kind 3 gives 0 on BC2 and 1 on BC3.
  auto answer = [&](int k) {
    if (k < 0) return 0;
    if (!textures) return k >= 1 && k <= 7 ? 1 : 0;
    return MustDecode(k, static_cast<const D3D11_IMAGE_TEXTURE*>(source->Textures[0].BackEnd)->Format);
  };
  if (out) *out = answer(kind);
  if (alphaOut) *alphaOut = answer(alphaKind);
  return 0;
}

}  // namespace ViRer
