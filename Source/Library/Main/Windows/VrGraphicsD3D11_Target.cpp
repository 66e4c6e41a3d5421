// Draw targets: the screen's back buffer or a drawable graph's texture
// bound as render target 0, the draw area as viewport, and the read-back
// of a target's pixels and the copy of a rectangle between targets.
#include <algorithm>
#include <cstring>

#include "VrGraphicsD3D11_Images.h"
#include "VrGraphicsD3D11_Light.h"

namespace ViRer {

namespace {

const D3D11_IMAGE_TEXTURE* FirstTexture(const GRAPH_HANDLE_RECORD* graph) {
  if (!graph || !graph->Source || graph->Source->TextureCount < 1) return nullptr;
  return static_cast<const D3D11_IMAGE_TEXTURE*>(graph->Source->Textures[0].BackEnd);
}

// The texture behind a target: the screen's for a negative handle.
ID3D11Texture2D* TargetTexture(int target) {
  if (target < 0) {
    D3D11_OUTPUT_WINDOW& main = GD3D11.OutputWindows[GD3D11.MainOutputWindowIndex];
    return GD3D11.SubBackBufferTexture ? GD3D11.SubBackBufferTexture : main.BackBuffer;
  }
  const D3D11_IMAGE_TEXTURE* texture = FirstTexture(GetGraphRecord(target, 0));
  return texture ? texture->Texture : nullptr;
}

// The depth target of the draw target: the screen's depth buffer for the
// screen and for a graph of the screen's size; a graph of another size draws
// without depth (graphs hold no depth buffer of their own here).
void ApplyDrawTargetDepth(const GRAPH_HANDLE_RECORD* graph) {
  ID3D11Texture2D* depth = GD3D11.DepthBufferTexture;
  if (graph && depth) {
    D3D11_TEXTURE2D_DESC desc{};
    D3D11Texture2D_GetDesc(depth, &desc);
    const D3D11_IMAGE_TEXTURE* texture = FirstTexture(graph);
    D3D11_TEXTURE2D_DESC target{};
    if (texture) D3D11Texture2D_GetDesc(texture->Texture, &target);
    if (desc.Width != target.Width || desc.Height != target.Height) depth = nullptr;
  }
  Graphics_D3D11_State_SetDepthStencil(depth, depth ? GD3D11.DepthBufferDSV : nullptr);
}

}  // namespace

int Graphics_D3D11_CopyDrawTargetRect(int source, const RECT* rect, int x, int y, int destination) {
  if (!GD3D11.Device || !rect) return -1;
  const GRAPH_HANDLE_RECORD* from = source < 0 ? nullptr : GetGraphRecord(source, 0);
  const GRAPH_HANDLE_RECORD* to = GetGraphRecord(destination, 0);
  ID3D11Texture2D* sourceTexture = TargetTexture(source);
  ID3D11Texture2D* destinationTexture = TargetTexture(destination);
  if (!to || !sourceTexture || !destinationTexture) return -1;
  Graphics_Dispatch_FlushVertices(0);
  const int offsetX = from ? from->UseX : 0, offsetY = from ? from->UseY : 0;
  const D3D11_BOX box{UINT(rect->left + offsetX), UINT(rect->top + offsetY), 0, UINT(rect->right + offsetX),
                      UINT(rect->bottom + offsetY), 1};
  D3D11Ctx_CopySubresourceRegion(destinationTexture, 0, UINT(x + to->UseX), UINT(y + to->UseY), 0, sourceTexture, 0,
                                 &box);
  return 0;
}

int Graphics_D3D11_SetRenderTarget(int, int, int, GRAPH_HANDLE_RECORD* graph, GRAPH_HANDLE_RECORD*) {
  if (!GD3D11.Device) return -1;
  Graphics_Dispatch_FlushVertices(0);
  if (const D3D11_IMAGE_TEXTURE* texture = FirstTexture(graph)) {
    Graphics_D3D11_State_SetRenderTarget(texture->Texture, texture->TargetView, 0);
  } else {
    Graphics_D3D11_State_SetScreenRenderTarget();
  }
  ApplyDrawTargetDepth(graph);
  return 0;
}

int Graphics_D3D11_SetDrawAreaRect(int left, int top, int right, int bottom) {
  if (!GD3D11.Device) return -1;
  if (right == left || bottom == top) return -1;
  const int result = Graphics_D3D11_State_SetViewportRect(float(left), float(top), float(right), float(bottom));
  // Pixel positions of the target to clip space of the draw area's viewport.
  MATRIX pixelToClip{};
  pixelToClip.m[0][0] = 2.0f / float(right - left);
  pixelToClip.m[3][0] = -1.0f - 2.0f * float(left) / float(right - left);
  pixelToClip.m[1][1] = -2.0f / float(bottom - top);
  pixelToClip.m[3][1] = 1.0f + 2.0f * float(top) / float(bottom - top);
  pixelToClip.m[2][2] = 1.0f;
  pixelToClip.m[3][3] = 1.0f;
  Graphics_D3D11_State_SetAntiViewportMatrix(&pixelToClip);
  return result;
}

namespace {

// The texture holding the rectangle of a graph (the screen for a negative
// handle) at a mip level, and the rectangle inside it: a sub-graph's
// rectangle lies at its cell position in the shared texture.
ID3D11Texture2D* TextureOfRect(int target, const RECT& rect, int mip, RECT* inTexture) {
  *inTexture = rect;
  if (target < 0) return TargetTexture(target);
  const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(target, 0);
  if (!graph || !graph->Source) return nullptr;
  const RECT inSource{rect.left + (graph->UseX >> mip), rect.top + (graph->UseY >> mip),
                      rect.right + (graph->UseX >> mip), rect.bottom + (graph->UseY >> mip)};
  for (int i = 0; i < graph->Source->TextureCount; ++i) {
    const GRAPH_IMAGE_TEXTURE& entry = graph->Source->Textures[i];
    const int x = entry.X >> mip, y = entry.Y >> mip;
    const int right = x + std::max(entry.UsedWidth >> mip, 1), bottom = y + std::max(entry.UsedHeight >> mip, 1);
    if (inSource.left < x || inSource.top < y || inSource.right > right || inSource.bottom > bottom) continue;
    *inTexture = RECT{inSource.left - x, inSource.top - y, inSource.right - x, inSource.bottom - y};
    const auto* texture = static_cast<const D3D11_IMAGE_TEXTURE*>(entry.BackEnd);
    return texture ? texture->Texture : nullptr;
  }
  return nullptr;
}

}  // namespace

int Graphics_D3D11_ReadTargetPixels(int target, const RECT* rect, BASEIMAGE* image, int surface, int mip) {
  if (!GD3D11.Device || !rect || !image || surface < 0 || mip < 0) return -1;
  Graphics_Dispatch_FlushVertices(0);
  RECT inTexture;
  ID3D11Texture2D* source = TextureOfRect(target, *rect, mip, &inTexture);
  if (!source) return -1;
  BASEIMAGE mapped{};
  ID3D11Texture2D* staging = nullptr;
  if (Graphics_D3D11_MapTextureForRead(source, surface, mip, &inTexture, &mapped, &staging) != 0) return -1;
  int result = MakeARGB8BaseImage(mapped.width, mapped.height, image);
  if (result == 0) {
    const RECT whole{0, 0, mapped.width, mapped.height};
    ConvertImagePixels(image->pixels, image->pitch, &image->format, mapped.pixels, mapped.pitch, &mapped.format,
                       nullptr, 0, nullptr, 0, 0, &whole, 0, 0, 0, 0, 0);
  }
  GD3D11.Context->Unmap(staging, 0);
  D3D11Tex2D_Release(staging);
  return result;
}

// Words 16 to 19 of the 2D pixel constants: the colour added to every
// drawn pixel before blending.
int Graphics_D3D11_SetAddColor(int red, int green, int blue) {
  if (!GD3D11.Device) return -1;
  Graphics_Dispatch_FlushVertices(0);
  D3D11_WriteConstantWord(CB_PIXEL_BASE, 16, float(red) / 255.0f);
  D3D11_WriteConstantWord(CB_PIXEL_BASE, 17, float(green) / 255.0f);
  D3D11_WriteConstantWord(CB_PIXEL_BASE, 18, float(blue) / 255.0f);
  D3D11_WriteConstantWord(CB_PIXEL_BASE, 19, 0.0f);
  return 0;
}

}  // namespace ViRer
