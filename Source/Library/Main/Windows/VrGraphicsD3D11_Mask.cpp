// The mask surfaces of the Direct3D 11 back end: the mask image texture
// holding the layer bytes, the mask screen texture that masked draws go
// into, and the copy of the mask screen onto the draw target where the
// mask byte is 0.
#include <algorithm>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMask_Internal.h"

namespace ViRer {

namespace {

// The format table's one-channel 8-bit entry.
constexpr int kOneChannel8BitEntry = 27;

struct D3D11_MASK_SURFACES {
  int Width, Height;
  ID3D11Texture2D* ImageTexture;
  ID3D11ShaderResourceView* ImageView;
  ID3D11Texture2D* ScreenTexture;
  ID3D11ShaderResourceView* ScreenView;
  ID3D11RenderTargetView* ScreenTarget;
};

D3D11_MASK_SURFACES g_Surfaces{};
D3D11_MASK_SURFACES g_Aside{};  // the surfaces of a layer that grows

// The draw target a masked draw began on.
ID3D11Texture2D* g_TargetTexture = nullptr;
ID3D11RenderTargetView* g_TargetView = nullptr;

void Release(D3D11_MASK_SURFACES* s) {
  D3D11SRV_Release(s->ImageView);
  D3D11Tex2D_Release(s->ImageTexture);
  D3D11RTV_Release(s->ScreenTarget);
  D3D11SRV_Release(s->ScreenView);
  D3D11Tex2D_Release(s->ScreenTexture);
  *s = D3D11_MASK_SURFACES{};
}

int Fail(const char16_t* text) {
  WriteLogUTF16LE(text);
  return -1;
}

// A one-byte format for the layer bytes, or UNKNOWN.
DXGI_FORMAT MaskImageFormat() {
  const DXGI_FORMAT format = GD3D11.FormatTable[kOneChannel8BitEntry];
  const COLOR_FORMAT* color = Graphics_D3D11_GetColorFormatOfDXGIFormat(format);
  return color && color->channelCount == 1 && color->channelBits == 8 && !color->isFloat ? format : DXGI_FORMAT_UNKNOWN;
}

int CreateImageTexture(int width, int height) {
  const DXGI_FORMAT format = MaskImageFormat();
  if (format == DXGI_FORMAT_UNKNOWN)
    return Fail(u"マスク描画用アルファチャンネルバッファで使用できるテクスチャフォーマットがありませんでした");
  int pitch = 0, layerWidth = 0, layerHeight = 0;
  const unsigned char* bytes = GetMaskLayerBytes(&pitch, &layerWidth, &layerHeight);
  const bool fromLayer = bytes && layerWidth >= width && layerHeight >= height;
  const D3D11_SUBRESOURCE_DATA data{bytes, UINT(pitch), 0};
  const D3D11_TEXTURE2D_DESC desc{
      UINT(width), UINT(height), 1, 1, format, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
  if (D3D11Dev_CreateTexture2D(&desc, fromLayer ? &data : nullptr, &g_Surfaces.ImageTexture) != S_OK)
    return Fail(u"マスクイメージ用テクスチャの作成に失敗しました");
  const D3D11_SHADER_RESOURCE_VIEW_DESC view{format, D3D11_SRV_DIMENSION_TEXTURE2D, 0, 1, 0, 0};
  if (D3D11Dev_CreateShaderResourceView(g_Surfaces.ImageTexture, &view, &g_Surfaces.ImageView) != S_OK)
    return Fail(u"マスクイメージテクスチャ用シェーダーリソースビューの作成に失敗しました");
  return 0;
}

int CreateScreenTexture(int width, int height) {
  const DXGI_FORMAT format = GD3D11.ScreenFormat;
  if (format == DXGI_FORMAT_UNKNOWN)
    return Fail(u"マスク描画用カラーバッファで使用できるテクスチャフォーマットがありませんでした");
  const D3D11_TEXTURE2D_DESC desc{UINT(width),
                                  UINT(height),
                                  1,
                                  1,
                                  format,
                                  {1, 0},
                                  D3D11_USAGE_DEFAULT,
                                  D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET,
                                  0,
                                  0};
  if (D3D11Dev_CreateTexture2D(&desc, nullptr, &g_Surfaces.ScreenTexture) != S_OK)
    return Fail(u"マスク用スクリーンテクスチャの作成に失敗しました\n");
  const D3D11_SHADER_RESOURCE_VIEW_DESC view{format, D3D11_SRV_DIMENSION_TEXTURE2D, 0, 1, 0, 0};
  if (D3D11Dev_CreateShaderResourceView(g_Surfaces.ScreenTexture, &view, &g_Surfaces.ScreenView) != S_OK)
    return Fail(u"マスクスクリーンテクスチャ用シェーダーリソースビューの作成に失敗しました");
  const D3D11_RENDER_TARGET_VIEW_DESC target{format, D3D11_RTV_DIMENSION_TEXTURE2D, 0, 0, 0};
  if (D3D11Dev_CreateRenderTargetView(g_Surfaces.ScreenTexture, &target, &g_Surfaces.ScreenTarget) != S_OK)
    return Fail(u"マスクスクリーンテクスチャ用レンダーターゲットビューの作成に失敗しました");
  return 0;
}

// The colour target of the front end's draw target: a graph's first
// texture, else the screen's.
void DrawTargetSurface(ID3D11Texture2D** texture, ID3D11RenderTargetView** view) {
  const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(g_DrawState.Targets[0].Target, 1);
  if (graph && graph->Source && graph->Source->TextureCount > 0) {
    const auto* image = static_cast<const D3D11_IMAGE_TEXTURE*>(graph->Source->Textures[0].BackEnd);
    *texture = image ? image->Texture : nullptr;
    *view = image ? image->TargetView : nullptr;
  } else if (GD3D11.SubBackBufferTexture) {
    *texture = GD3D11.SubBackBufferMSTexture ? GD3D11.SubBackBufferMSTexture : GD3D11.SubBackBufferTexture;
    *view = GD3D11.SubBackBufferRTV;
  } else {
    const D3D11_OUTPUT_WINDOW& main = GD3D11.OutputWindows[GD3D11.MainOutputWindowIndex];
    *texture = main.BackBuffer;
    *view = main.BackBufferRTV;
  }
}

// A depth target of another size than the mask screen keeps it from being
// bound: the mask screen draws without depth then.
void FitDepthTo(const D3D11_MASK_SURFACES& s) {
  const D3D11_STATE_CACHE& cache = GD3D11.State;
  if (cache.DepthTexture && (cache.DepthDesc.Width != UINT(s.Width) || cache.DepthDesc.Height != UINT(s.Height)))
    Graphics_D3D11_State_SetDepthStencil(nullptr, nullptr);
}

void SetDrawAreaViewport() {
  const RECT& area = g_DrawState.DrawArea;
  if (area.right > area.left && area.bottom > area.top)
    Graphics_D3D11_State_SetViewportRect(float(area.left), float(area.top), float(area.right), float(area.bottom));
}

// The mask screen as render target 0 with the draw area as viewport.
void BindMaskScreen() {
  FitDepthTo(g_Surfaces);
  Graphics_D3D11_State_SetRenderTarget(g_Surfaces.ScreenTexture, g_Surfaces.ScreenTarget, 0);
  SetDrawAreaViewport();
}

// The rectangle inside both sizes; false when nothing is left.
bool ClipToSize(const RECT& rect, UINT width, UINT height, D3D11_BOX* box) {
  const LONG left = std::max<LONG>(rect.left, 0), top = std::max<LONG>(rect.top, 0);
  const LONG right = std::min<LONG>(rect.right, LONG(width)), bottom = std::min<LONG>(rect.bottom, LONG(height));
  if (right <= left || bottom <= top) return false;
  *box = D3D11_BOX{UINT(left), UINT(top), 0, UINT(right), UINT(bottom), 1};
  return true;
}

// The layer bytes of the rectangle into the mask image texture.
int UploadLayerRect(const RECT& rect) {
  int pitch = 0, width = 0, height = 0;
  const unsigned char* bytes = GetMaskLayerBytes(&pitch, &width, &height);
  if (!GD3D11.Device || !bytes || !g_Surfaces.ImageTexture) return -1;
  D3D11_BOX box{};
  if (!ClipToSize(rect, UINT(std::min(width, g_Surfaces.Width)), UINT(std::min(height, g_Surfaces.Height)), &box))
    return 0;
  D3D11Ctx_UpdateSubresource(g_Surfaces.ImageTexture, 0, &box, bytes + size_t(box.top) * pitch + box.left, UINT(pitch),
                             0);
  return 0;
}

}  // namespace

int Graphics_D3D11_MaskCreateSurfaces(int width, int height) {
  if (!GD3D11.Device || width <= 0 || height <= 0) return -1;
  g_Surfaces.Width = width;
  g_Surfaces.Height = height;
  if (!g_Surfaces.ImageTexture && CreateImageTexture(width, height) != 0) return -1;
  if (!g_Surfaces.ScreenTexture && CreateScreenTexture(width, height) != 0) return -1;
  return 0;
}

int Graphics_D3D11_MaskReleaseForResize() {
  Release(&g_Aside);
  g_Aside = g_Surfaces;
  g_Surfaces = D3D11_MASK_SURFACES{};
  return 0;
}

int Graphics_D3D11_MaskRestoreContents(int oldWidth, int oldHeight) {
  if (!GD3D11.Device) return -1;
  int result = UploadLayerRect(RECT{0, 0, g_Surfaces.Width, g_Surfaces.Height});
  D3D11_BOX box{};
  if (g_Aside.ScreenTexture && g_Surfaces.ScreenTexture &&
      ClipToSize(RECT{0, 0, oldWidth, oldHeight}, UINT(std::min(g_Aside.Width, g_Surfaces.Width)),
                 UINT(std::min(g_Aside.Height, g_Surfaces.Height)), &box)) {
    Graphics_Dispatch_FlushVertices(0);
    D3D11Ctx_CopySubresourceRegion(g_Surfaces.ScreenTexture, 0, 0, 0, 0, g_Aside.ScreenTexture, 0, &box);
  }
  Release(&g_Aside);
  return result;
}

int Graphics_D3D11_MaskReleaseSurfaces() {
  Release(&g_Surfaces);
  Release(&g_Aside);
  g_TargetTexture = nullptr;
  g_TargetView = nullptr;
  return 0;
}

int Graphics_D3D11_MaskFillImage(int) { return UploadLayerRect(RECT{0, 0, g_Surfaces.Width, g_Surfaces.Height}); }

int Graphics_D3D11_MaskUpdateImageRect(const RECT& rect) { return UploadLayerRect(rect); }

bool Graphics_D3D11_MaskDrawTarget(ID3D11Texture2D** texture, ID3D11RenderTargetView** view) {
  if (!IsMaskDrawActive() || !g_Surfaces.ScreenTexture) return false;
  *texture = g_Surfaces.ScreenTexture;
  *view = g_Surfaces.ScreenTarget;
  return true;
}

// The draw target binds the mask screen while masking is on, else the
// front end's draw target with its own depth target.
int Graphics_D3D11_MaskSetActive() {
  if (!GD3D11.Device) return -1;
  Graphics_Dispatch_FlushVertices(0);
  const int target = g_DrawState.Targets[0].Target;
  Graphics_D3D11_SetDrawScreen(target, GetGraphRecord(target, 1), nullptr, nullptr, nullptr);
  SetDrawAreaViewport();
  return 0;
}

int Graphics_D3D11_MaskBegin(const RECT& rect) {
  if (!GD3D11.Device || !g_Surfaces.ScreenTexture) return -1;
  DrawTargetSurface(&g_TargetTexture, &g_TargetView);
  if (!g_TargetTexture) return -1;
  D3D11_TEXTURE2D_DESC desc{};
  D3D11Texture2D_GetDesc(g_TargetTexture, &desc);
  D3D11_BOX box{};
  if (!ClipToSize(rect, std::min(desc.Width, UINT(g_Surfaces.Width)), std::min(desc.Height, UINT(g_Surfaces.Height)),
                  &box))
    return 0;
  Graphics_Dispatch_FlushVertices(0);
  D3D11Ctx_CopySubresourceRegion(g_Surfaces.ScreenTexture, 0, box.left, box.top, 0, g_TargetTexture, 0, &box);
  // The draw goes into the mask screen even when something bound the
  // screen's target meanwhile (the first flip makes the sub back buffer).
  BindMaskScreen();
  return 0;
}

int Graphics_D3D11_MaskApply(const RECT& rect) {
  if (!GD3D11.Device || !g_Surfaces.ScreenTexture || !g_Surfaces.ImageTexture || !g_TargetTexture) return -1;
  return Graphics_D3D11_TransferRect(
      g_Surfaces.ScreenTexture, g_Surfaces.ScreenView, &rect, g_TargetTexture, g_TargetView, &rect, 0, 0, nullptr,
      GD3D11.MaskPixelShader, g_Surfaces.ImageTexture, g_Surfaces.ImageView, &rect, nullptr, nullptr, nullptr, 0);
}

}  // namespace ViRer
