// The Direct3D 9 surfaces of the mask layer: the mask image texture (the
// layer's bytes in its alpha), the mask screen texture that masked draws go
// into and its level surface, their uploads, the binding while masking is
// on, the copy of the draw target into the mask screen at a draw's start and
// the mask screen drawn back where the mask lets it through at its end.
#include <algorithm>
#include <cstring>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMask_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Blend.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Device.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"

namespace ViRer {

namespace {

struct D3D9_MASK_SURFACES {
  int Width, Height;  // the layer's
  IDirect3DTexture9* ImageTexture;
  IDirect3DTexture9* ScreenTexture;
  IDirect3DSurface9* ScreenSurface;
  D3DFORMAT ImageFormat;
};

D3D9_MASK_SURFACES g_Surfaces{};
D3D9_MASK_SURFACES g_Aside{};                  // the surfaces of a layer that grows
IDirect3DSurface9* g_TargetSurface = nullptr;  // the draw target of the masked draw

void Release(D3D9_MASK_SURFACES* s) {
  for (IUnknown* object : {static_cast<IUnknown*>(s->ScreenSurface), static_cast<IUnknown*>(s->ScreenTexture),
                           static_cast<IUnknown*>(s->ImageTexture)})
    if (object) object->Release();
  *s = D3D9_MASK_SURFACES{};
}

int Fail(const char16_t* message) {
  WriteLogUTF16LE(message);
  return -1;
}

// The alpha format of the mask image: A8R8G8B8, else a 16-bit one.
D3DFORMAT MaskAlphaFormat() {
  for (D3DFORMAT f : {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5})
    if (D3D9_CheckDeviceFormat(D3D9_AdapterIndex(), D3DDEVTYPE_HAL, GD3D9.ScreenFormat, D3DUSAGE_DYNAMIC,
                               D3DRTYPE_TEXTURE, f) == D3D_OK)
      return f;
  return D3DFMT_UNKNOWN;
}

// Runs `write` over the locked mask image texture; -1 when it cannot lock.
template <class Write>
int WithLockedImage(Write write) {
  if (!g_Surfaces.ImageTexture) return -1;
  D3DLOCKED_RECT locked{};
  if (D3D9Tex_LockRect_ASync(g_Surfaces.ImageTexture, 0, &locked, nullptr, 0, 0) != D3D_OK) return -1;
  write(static_cast<BYTE*>(locked.pBits), locked.Pitch, g_Surfaces.ImageFormat == D3DFMT_A8R8G8B8 ? 4 : 2);
  D3D9Tex_UnlockRect_ASync(g_Surfaces.ImageTexture, 0, 0);
  return 0;
}

// The layer bytes of the rectangle into the alpha byte of each texel.
int UploadLayerRect(RECT rect) {
  int pitch = 0, width = 0, height = 0;
  const unsigned char* bytes = GetMaskLayerBytes(&pitch, &width, &height);
  if (!GD3D9.Device || !bytes) return -1;
  const RECT limit{0, 0, std::min(width, g_Surfaces.Width), std::min(height, g_Surfaces.Height)};
  ClipRectToRect(&rect, &limit);
  if (rect.right <= rect.left || rect.bottom <= rect.top) return 0;
  return WithLockedImage([&](BYTE* texels, int texelPitch, int texelBytes) {
    for (LONG y = rect.top; y < rect.bottom; ++y) {
      BYTE* row = texels + std::int64_t(y) * texelPitch;
      const unsigned char* from = bytes + std::int64_t(y) * pitch;
      for (LONG x = rect.left; x < rect.right; ++x) row[std::int64_t(x) * texelBytes + texelBytes - 1] = from[x];
    }
  });
}

void SetDrawAreaViewport() {
  const RECT& area = g_DrawState.DrawArea;
  if (area.right > area.left && area.bottom > area.top)
    Graphics_D3D9_State_SetViewportRect(int(area.left), int(area.top), int(area.right), int(area.bottom));
}

IDirect3DSurface9* DrawTargetSurface() {
  const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(g_DrawState.Targets[0].Target, 1);
  if (graph && graph->Source && graph->Source->TextureCount > 0) {
    const auto* t = static_cast<const GRAPHICS_D3D9_TEXTURE*>(graph->Source->Textures[0].BackEnd);
    return t ? (t->RenderSurface ? t->RenderSurface : t->Surfaces[0]) : nullptr;
  }
  return GD3D9.SubBackBufferSurface ? GD3D9.SubBackBufferSurface : GD3D9.BackBufferSurface;
}

}  // namespace

IDirect3DSurface9* Graphics_D3D9_MaskDrawSurface() { return IsMaskDrawActive() ? g_Surfaces.ScreenSurface : nullptr; }

IDirect3DTexture9* Graphics_D3D9_MaskImageTexture() { return g_Surfaces.ImageTexture; }

int Graphics_D3D9_MaskCreateSurfaces(int width, int height) {
  if (!GD3D9.Device || width <= 0 || height <= 0) return -1;
  g_Surfaces.Width = width;
  g_Surfaces.Height = height;
  const UINT w = PowerOfTwoAtLeast(width), h = PowerOfTwoAtLeast(height);
  if (!g_Surfaces.ImageTexture) {
    g_Surfaces.ImageFormat = MaskAlphaFormat();
    if (g_Surfaces.ImageFormat == D3DFMT_UNKNOWN)
      return Fail(u"マスク描画用アルファチャンネルバッファで使用できるテクスチャフォーマットがありませんでした");
    if (D3D9Dev_CreateTexture(w, h, 1, D3DUSAGE_DYNAMIC, g_Surfaces.ImageFormat, D3DPOOL_DEFAULT,
                              &g_Surfaces.ImageTexture, nullptr) != D3D_OK) {
      g_Surfaces.ImageTexture = nullptr;
      return Fail(u"マスク用イメージテクスチャの作成に失敗しました");
    }
    WithLockedImage([&](BYTE* texels, int pitch, int) {
      for (UINT y = 0; y < h; ++y) std::memset(texels + std::int64_t(y) * pitch, 0, std::size_t(pitch));
    });
  }
  if (!g_Surfaces.ScreenTexture) {
    if (GD3D9.ScreenFormat == D3DFMT_UNKNOWN)
      return Fail(u"マスク描画用カラーバッファで使用できるテクスチャフォーマットがありませんでした");
    if (D3D9Dev_CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, GD3D9.ScreenFormat, D3DPOOL_DEFAULT,
                              &g_Surfaces.ScreenTexture, nullptr) != D3D_OK ||
        D3D9Tex_GetSurfaceLevel(g_Surfaces.ScreenTexture, 0, &g_Surfaces.ScreenSurface) != D3D_OK) {
      if (g_Surfaces.ScreenTexture) g_Surfaces.ScreenTexture->Release();
      g_Surfaces.ScreenTexture = nullptr;
      g_Surfaces.ScreenSurface = nullptr;
      return Fail(u"マスク用スクリーンテクスチャの作成に失敗しました");
    }
  }
  return 0;
}

int Graphics_D3D9_MaskReleaseForResize() {
  Release(&g_Aside);
  g_Aside = g_Surfaces;
  g_Surfaces = D3D9_MASK_SURFACES{};
  return 0;
}

int Graphics_D3D9_MaskRestoreContents(int oldWidth, int oldHeight) {
  if (!GD3D9.Device) return -1;
  const int result = UploadLayerRect(RECT{0, 0, g_Surfaces.Width, g_Surfaces.Height});
  if (g_Aside.ScreenSurface && g_Surfaces.ScreenSurface) {
    const RECT old{0, 0, std::min(oldWidth, g_Aside.Width), std::min(oldHeight, g_Aside.Height)};
    Graphics_D3D9_FlushAll(0);
    Graphics_D3D9_EndOpenScene();
    D3D9Dev_StretchRect(g_Aside.ScreenSurface, &old, g_Surfaces.ScreenSurface, &old, D3DTEXF_NONE);
  }
  Release(&g_Aside);
  return result;
}

int Graphics_D3D9_MaskReleaseSurfaces() {
  for (IDirect3DSurface9*& target : GD3D9.State.RenderTargets)
    if (target && (target == g_Surfaces.ScreenSurface || target == g_Aside.ScreenSurface)) target = nullptr;
  Release(&g_Surfaces);
  Release(&g_Aside);
  g_TargetSurface = nullptr;
  return 0;
}

int Graphics_D3D9_MaskFillImage(int flag) {
  const D3DFORMAT f = g_Surfaces.ImageFormat;
  if (f != D3DFMT_A8R8G8B8 && f != D3DFMT_A4R4G4B4 && f != D3DFMT_A1R5G5B5) return 0;
  const int width = g_GraphicsScreen.Width, height = std::min(g_GraphicsScreen.Height, g_Surfaces.Height);
  return WithLockedImage([&](BYTE* texels, int pitch, int texelBytes) {
    const std::int64_t rowBytes = std::min<std::int64_t>(std::int64_t(width) * texelBytes, pitch);
    for (int y = 0; y < height; ++y)
      std::memset(texels + std::int64_t(y) * pitch, flag ? 0xFF : 0, std::size_t(rowBytes));
  });
}

int Graphics_D3D9_MaskUpdateImageRect(const RECT& rect) {
  RECT clipped = rect;
  ClipRectToRect(&clipped, &g_DrawState.DrawArea);
  return UploadLayerRect(clipped);
}

int Graphics_D3D9_MaskSetActive() {
  if (!GD3D9.Device) return -1;
  Graphics_D3D9_FlushAll(0);
  if (IDirect3DSurface9* mask = Graphics_D3D9_MaskDrawSurface())
    Graphics_D3D9_State_SetRenderTarget(mask, 0);
  else
    Graphics_D3D9_State_SetRenderTarget(DrawTargetSurface(), 0);
  SetDrawAreaViewport();
  return 0;
}

int Graphics_D3D9_MaskBegin(const RECT& rect) {
  if (!GD3D9.Device || !g_Surfaces.ScreenSurface) return -1;
  g_TargetSurface = DrawTargetSurface();
  if (!g_TargetSurface) return -1;
  RECT clipped = rect;
  const RECT limit{0, 0, g_Surfaces.Width, g_Surfaces.Height};
  ClipRectToRect(&clipped, &limit);
  if (clipped.right <= clipped.left || clipped.bottom <= clipped.top) return 0;
  Graphics_D3D9_FlushAll(0);
  Graphics_D3D9_EndOpenScene();
  D3D9Dev_StretchRect(g_TargetSurface, &clipped, g_Surfaces.ScreenSurface, &clipped, D3DTEXF_NONE);
  Graphics_D3D9_State_SetRenderTarget(g_Surfaces.ScreenSurface, 0);
  SetDrawAreaViewport();
  return 0;
}

// The rectangle of the mask screen drawn onto the draw target of the masked
// draw as one quad of two textures (the mask screen, and the mask image,
// whose alpha holds the layer's bytes): only pixels whose mask byte is 0
// are written.  With shaders the mask-blend pixel shader decides; without,
// the stages carry the mask's complement as the alpha, which the alpha test
// lets through when it is 255.
int Graphics_D3D9_MaskApply(const RECT& rect) {
  if (!GD3D9.Device || !g_Surfaces.ScreenTexture || !g_Surfaces.ImageTexture || !g_TargetSurface) return -1;
  RECT r = rect;
  const RECT limit{0, 0, g_Surfaces.Width, g_Surfaces.Height};
  ClipRectToRect(&r, &limit);
  if (r.right <= r.left || r.bottom <= r.top) return 0;
  Graphics_D3D9_FlushAll(0);
  Graphics_D3D9_State_SetRenderTarget(g_TargetSurface, 0);
  SetDrawAreaViewport();
  Graphics_D3D9_BeginScene();
  const bool shader = g_GraphicsSystem.ShadersUsable && GD3D9.Shader.MaskPixelShader;
  GRAPHICS_D3D9_BLEND_INFO info = Graphics_D3D9_TextureCopyBlendInfo(g_Surfaces.ScreenTexture);
  info.AlphaTestEnable = shader ? 0 : 1;
  info.AlphaRef = 255;
  info.AlphaFunc = D3DCMP_EQUAL;
  info.UseTextureStageNum = 2;
  info.TextureStageInfo[1] = {g_Surfaces.ImageTexture, 1,  0, short(D3DTA_TEXTURE | D3DTA_COMPLEMENT), -1,
                              D3DTOP_SELECTARG1,       D3DTA_CURRENT, -1, D3DTOP_SELECTARG1};
  for (int stage = 0; stage < 2; ++stage) {
    Graphics_D3D9_State_SetSampleFilter(stage, 16, D3DTEXF_POINT);
    Graphics_D3D9_State_SetSampleFilter(stage, 17, D3DTEXF_POINT);
  }
  Graphics_D3D9_State_ResetVertexShader(0);
  Graphics_D3D9_State_SetCustomBlendInfo(&info, 0, 0, 0);
  if (shader) Graphics_D3D9_State_SetPixelShader(GD3D9.Shader.MaskPixelShader, 1);
  Graphics_D3D9_State_SetFVF(0x2C4);
  // Positions half a pixel up and left; both textures share the
  // power-of-two size.
  const float width = float(PowerOfTwoAtLeast(g_Surfaces.Width)), height = float(PowerOfTwoAtLeast(g_Surfaces.Height));
  struct BLENDTEX_VERTEX {
    float x, y, z, rhw;
    DWORD diffuse, specular;
    float u0, v0, u1, v1;
  } quad[4];
  for (int i = 0; i < 4; ++i) {
    const LONG x = (i & 1) ? r.right : r.left, y = (i & 2) ? r.bottom : r.top;
    const float u = float(x) / width, v = float(y) / height;
    quad[i] = {float(x) - 0.5f, float(y) - 0.5f, 0.0f, 1.0f, 0xFFFFFFFF, 0xFFFFFFFF, u, v, u, v};
  }
  D3D9Dev_DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(BLENDTEX_VERTEX));
  ++g_GraphicsScreen.DrawCallCount;
  if (shader) Graphics_D3D9_State_ResetPixelShader(0);
  return 0;
}

}  // namespace ViRer
