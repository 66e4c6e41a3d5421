// Draw targets: the screen's back buffer or a drawable graph's texture
// bound as render target 0, the draw area as viewport, and the read-back
// of a target's pixels and the copy of a rectangle between targets.
#include <algorithm>
#include <cstring>

#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_UserShader.h"
#include "Source/Library/Main/VrLog.h"

namespace ViRer {

namespace {

const D3D11_IMAGE_TEXTURE* FirstTexture(const GRAPH_HANDLE_RECORD* graph) {
  if (!graph || !graph->Source || graph->Source->TextureCount < 1) return nullptr;
  return static_cast<const D3D11_IMAGE_TEXTURE*>(graph->Source->Textures[0].BackEnd);
}

// The texture the screen draws into: the sub back buffer (its multisample
// twin when it has one and `multisample` allows it, else the sub back
// buffer resolved), or the main window's back buffer.
ID3D11Texture2D* ScreenTexture(bool multisample) {
  if (GD3D11.SubBackBufferMSTexture && multisample) return GD3D11.SubBackBufferMSTexture;
  if (GD3D11.SubBackBufferMSTexture && GD3D11.SubBackBufferTexture)
    D3D11Ctx_ResolveSubresource(GD3D11.SubBackBufferTexture, 0, GD3D11.SubBackBufferMSTexture, 0,
                                GD3D11.SubBackBufferFormat);
  if (GD3D11.SubBackBufferTexture) return GD3D11.SubBackBufferTexture;
  return GD3D11.OutputWindows[GD3D11.MainOutputWindowIndex].BackBuffer;
}

// The single-sampled texture behind a target: the screen's for a negative
// handle.
ID3D11Texture2D* TargetTexture(int target) {
  if (target < 0) return ScreenTexture(false);
  const D3D11_IMAGE_TEXTURE* texture = FirstTexture(GetGraphRecord(target, 0));
  return texture ? texture->Texture : nullptr;
}

// A shadow map as draw target, after its load: its record, else null.
SHADOWMAP_HANDLE_RECORD* TargetShadowMap(int target) { return target >= 0 ? GetShadowMapRecord(target, 0) : nullptr; }

// The depth target of the draw target: a shadow map's own depth texture;
// the screen's depth buffer for the screen; a graph's own depth buffer when
// it has one, else the screen's when the graph has its size, else none. A
// graph's own depth buffer is taken at the mip level drawn into.
int ApplyDrawTargetDepth(int target, const GRAPH_HANDLE_RECORD* graph, int mip) {
  if (const SHADOWMAP_HANDLE_RECORD* map = graph ? nullptr : TargetShadowMap(target))
    return Graphics_D3D11_State_SetDepthStencil(ShadowMapDepthTexture(map), ShadowMapDepthView(map));
  ID3D11Texture2D* depth = GD3D11.DepthBufferTexture;
  ID3D11DepthStencilView* view = GD3D11.DepthBufferDSV;
  const D3D11_IMAGE_TEXTURE* texture = FirstTexture(graph);
  if (texture && texture->DepthTexture) {
    depth = texture->DepthTexture;
    view = Graphics_D3D11_ImageDepthView(texture, mip);
  } else if (graph && depth) {
    D3D11_TEXTURE2D_DESC desc{};
    D3D11Texture2D_GetDesc(depth, &desc);
    D3D11_TEXTURE2D_DESC target{};
    if (texture) D3D11Texture2D_GetDesc(texture->Texture, &target);
    if (desc.Width != target.Width || desc.Height != target.Height) depth = nullptr;
  }
  return Graphics_D3D11_State_SetDepthStencil(depth, depth ? view : nullptr);
}

void ResolveTexture(const D3D11_IMAGE_TEXTURE* texture) {
  if (texture && texture->MSTexture && texture->Texture)
    D3D11Ctx_ResolveSubresource(texture->Texture, 0, texture->MSTexture, 0, texture->Format);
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
  Graphics_D3D11_ResolveGraph(from);
  const int offsetX = from ? from->UseX : 0, offsetY = from ? from->UseY : 0;
  const D3D11_BOX box{UINT(rect->left + offsetX),  UINT(rect->top + offsetY),    0,
                      UINT(rect->right + offsetX), UINT(rect->bottom + offsetY), 1};
  D3D11Ctx_CopySubresourceRegion(destinationTexture, 0, UINT(x + to->UseX), UINT(y + to->UseY), 0, sourceTexture, 0,
                                 &box);
  return 0;
}

void Graphics_D3D11_ResolveGraph(const GRAPH_HANDLE_RECORD* graph) {
  if (!graph || !graph->Source) return;
  for (int i = 0; i < graph->Source->TextureCount; ++i)
    ResolveTexture(static_cast<const D3D11_IMAGE_TEXTURE*>(graph->Source->Textures[i].BackEnd));
}

int Graphics_D3D11_ResolveDrawTarget() {
  if (!GD3D11.Device) return -1;
  Graphics_Dispatch_FlushVertices(0);
  for (const RENDER_TARGET_SLOT& slot : g_DrawState.Targets)
    if (slot.Target >= 0) Graphics_D3D11_ResolveGraph(GetGraphRecord(slot.Target, 0));
  return 0;
}

int Graphics_D3D11_UpdateDrawTargetAlphaFlag() {
  bool extra = false;
  for (int slot = 1; slot < RENDER_TARGET_MAX; ++slot) extra = extra || GD3D11.State.TargetView[slot] != nullptr;
  const int target = g_DrawState.Targets[0].Target;
  const GRAPH_HANDLE_RECORD* graph = target < 0 ? nullptr : GetGraphRecord(target, 0);
  const int alpha =
      !extra && graph && graph->Source && graph->Source->Format.AlphaChannel && graph->Source->Format.Textures;
  if (alpha == g_DrawState.DrawTargetAlpha) return 0;
  g_DrawState.DrawTargetAlpha = alpha;
  g_D3D11DrawSettings.ShaderDirty = 1;
  GD3D11.State.PrepareNeeded = 1;
  return 0;
}

int Graphics_D3D11_SetRenderTarget(int target, int surface, int mip, GRAPH_HANDLE_RECORD* graph,
                                   GRAPH_HANDLE_RECORD* previous) {
  if (!GD3D11.Device) return -1;
  Graphics_Dispatch_FlushVertices(0);
  Graphics_D3D11_SetDrawTexture(nullptr, nullptr);
  // No texture stays bound for reading while it may be drawn into.
  ID3D11ShaderResourceView* const none[128] = {};
  Graphics_D3D11_State_SetPSShaderResources(0, 128, none);
  Graphics_D3D11_ResolveGraph(previous);
  if (const D3D11_IMAGE_TEXTURE* texture = FirstTexture(graph)) {
    ID3D11RenderTargetView* view = Graphics_D3D11_ImageTargetView(texture, surface, mip);
    Graphics_D3D11_State_SetRenderTarget(texture->Texture, view ? view : texture->TargetView, 0);
  } else if (const SHADOWMAP_HANDLE_RECORD* map = TargetShadowMap(target)) {
    Graphics_D3D11_State_SetRenderTarget(ShadowMapTexture(map), ShadowMapTargetView(map), 0);
  } else {
    Graphics_D3D11_State_SetScreenRenderTarget();
  }
  ApplyDrawTargetDepth(target, graph, mip);
  Graphics_D3D11_UpdateDrawTargetAlphaFlag();
  return 0;
}

// A face or mip level the graph has no render-target view of is refused.
int Graphics_D3D11_SetShaderRenderTarget(int slot, int graph, int surface, int mip) {
  if (!GD3D11.Device || !g_GraphicsSystem.MultiRenderTargets || slot < 0 || slot >= RENDER_TARGET_MAX) return -1;
  Graphics_Dispatch_FlushVertices(0);
  Graphics_D3D11_SetDrawTexture(nullptr, nullptr);
  if (const GRAPH_HANDLE_RECORD* record = GetGraphRecord(graph, 0)) {
    const D3D11_IMAGE_TEXTURE* texture = FirstTexture(record);
    ID3D11RenderTargetView* view = Graphics_D3D11_ImageTargetView(texture, surface, mip);
    if (!record->Source->Format.Drawable || !view) return -1;
    Graphics_D3D11_State_SetRenderTarget(texture->Texture, view, slot);
    if (slot == 0) ApplyDrawTargetDepth(graph, record, mip);
    Graphics_D3D11_UpdateDrawTargetAlphaFlag();
    return 0;
  }
  g_DrawState.Targets[slot] = RENDER_TARGET_SLOT{0, 0, 0};
  Graphics_D3D11_State_SetRenderTarget(nullptr, nullptr, slot);
  Graphics_D3D11_UpdateDrawTargetAlphaFlag();
  return 0;
}

int Graphics_D3D11_ApplyDepthBuffer() {
  if (!GD3D11.Device) return -1;
  const int target = g_DrawState.Targets[0].Target;
  return ApplyDrawTargetDepth(target, target < 0 ? nullptr : GetGraphRecord(target, 0),
                              g_DrawState.Targets[0].MipLevel);
}

int Graphics_D3D11_PresentFrontScreen() {
  if (!GD3D11.Device) return -1;
  Graphics_Dispatch_FlushVertices(0);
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

// The texture holding the rectangle of a graph (the screen for none) at a
// mip level, and the rectangle inside it: a sub-graph's rectangle lies at
// its cell position in the shared texture. A tile index above 0 names the
// texture; otherwise it is the one that holds the rectangle. A drawable
// graph's multisample twin is read where it has one.
ID3D11Texture2D* TextureOfRect(const GRAPH_HANDLE_RECORD* graph, const RECT& rect, int mip, int tile, RECT* inTexture) {
  *inTexture = rect;
  if (!graph) return ScreenTexture(true);
  if (!graph->Source) return nullptr;
  const RECT inSource{rect.left + (graph->UseX >> mip), rect.top + (graph->UseY >> mip),
                      rect.right + (graph->UseX >> mip), rect.bottom + (graph->UseY >> mip)};
  for (int i = tile > 0 ? tile : 0; i < graph->Source->TextureCount; ++i) {
    const GRAPH_IMAGE_TEXTURE& entry = graph->Source->Textures[i];
    const int x = entry.X >> mip, y = entry.Y >> mip;
    const int right = x + std::max(entry.UsedWidth >> mip, 1), bottom = y + std::max(entry.UsedHeight >> mip, 1);
    if (tile <= 0 && (inSource.left < x || inSource.top < y || inSource.right > right || inSource.bottom > bottom))
      continue;
    *inTexture = RECT{inSource.left - x, inSource.top - y, inSource.right - x, inSource.bottom - y};
    const auto* texture = static_cast<const D3D11_IMAGE_TEXTURE*>(entry.BackEnd);
    if (!texture) return nullptr;
    return texture->MSTexture && mip == 0 ? texture->MSTexture : texture->Texture;
  }
  return nullptr;
}

const GRAPH_HANDLE_RECORD* TargetGraph(int target) { return target < 0 ? nullptr : GetGraphRecord(target, 0); }

}  // namespace

int Graphics_D3D11_ReadTargetPixels(int target, const RECT* rect, BASEIMAGE* image, int surface, int mip) {
  if (!GD3D11.Device || !rect || !image || surface < 0 || mip < 0) return -1;
  Graphics_Dispatch_FlushVertices(0);
  RECT inTexture;
  const GRAPH_HANDLE_RECORD* graph = TargetGraph(target);
  if (target >= 0 && !graph) return -1;
  ID3D11Texture2D* source = TextureOfRect(graph, *rect, mip, 0, &inTexture);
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

int Graphics_D3D11_LockDrawTarget(const RECT* rect, BASEIMAGE* image, const GRAPH_HANDLE_RECORD* graph, int slice,
                                  int mip, int tile) {
  if (!GD3D11.Device || !rect || !image || GD3D11.LockStaging || slice < 0 || mip < 0) return -1;
  Graphics_Dispatch_FlushVertices(0);
  RECT inTexture;
  ID3D11Texture2D* source = TextureOfRect(graph, *rect, mip, tile, &inTexture);
  if (!source || Graphics_D3D11_MapTextureForRead(source, slice, mip, &inTexture, image, &GD3D11.LockStaging) != 0) {
    GD3D11.LockStaging = nullptr;
    WriteLogUTF16LE(u"描画対象バッファのロックに失敗しました\n");
    return -1;
  }
  return 0;
}

// Releasing the staging copy ends its mapping as well.
int Graphics_D3D11_UnlockDrawTarget() {
  if (GD3D11.LockStaging) D3D11Tex2D_Release(GD3D11.LockStaging);
  GD3D11.LockStaging = nullptr;
  return 0;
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
