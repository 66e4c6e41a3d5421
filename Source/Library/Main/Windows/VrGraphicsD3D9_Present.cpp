// The Direct3D 9 present: the sub back buffer copied (scaled as the screen
// mode needs) into the back buffer and the swap chain presented, with the
// bands around a maximised window's picture painted for a few frames after
// the window changed.
#include <algorithm>
#include <cstring>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Blend.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Device.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"
#include "Source/Library/Main/Windows/VrGraphicsDDraw7.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

namespace {

// Number of presents after a noted window change that also paint the bands.
// Graphics_D3D9_NoteWindowChange reloads the counter with it.
constexpr int kBorderPresents = 3;

// The window-mode destination: the scaled screen, centred in a maximised
// client area (edges within a pixel of the client's moved onto it), below
// the toolbar or at the bottom with one.
RECT WindowDestination(int width, int height) {
  const WindowSystemState& window = g_WindowSystemState;
  double scaleX = 1.0, scaleY = 1.0;
  GetWindowScaleRate(&scaleX, &scaleY);
  // The fraction is cut off, so the scaled size can fall a pixel short of the client area. The
  // edge tests below take care of that.
  const LONG w = LONG(width * scaleX), h = LONG(height * scaleY);
  RECT d{0, 0, w, h};
  const bool sizeSet = window.NotFollowWindowSize || window.ClientSizeSetFlag;
  if (window.MaximizedFlag && !sizeSet) {
    const RECT& c = window.MaximizedClientRect;
    // A 1280x960 picture in a 1920x1040 client area gets left 320 and top 40, and so ends at 1600
    // and 1000.
    const LONG left = (c.right - c.left - w) / 2, top = (c.bottom - c.top - h) / 2;
    d = RECT{left, top, left + w, top + h};
    // In a client area 1001 wide, a picture 1000 wide gets left 0 and right 1000, and the right
    // edge then moves to 1001, so no one-pixel band remains. A picture larger than the client area
    // passes these tests too and is reduced to it.
    if (d.left - c.left <= 1) d.left = c.left;
    if (d.top - c.top <= 1) d.top = c.top;
    if (c.right - d.right <= 1) d.right = c.right;
    if (c.bottom - d.bottom <= 1) d.bottom = c.bottom;
  }
  // Replaces just the vertical edges; left and right stay as found above.
  if (window.ToolbarFlag) {
    if (sizeSet) {
      d.top = GetToolbarClientHeight();
      d.bottom = d.top + h;
    } else {
      // Aligned to the bottom: a client height of 600 and a picture height of 480 give top 120 and
      // bottom 600.
      d.bottom = window.ClientRect.bottom - window.ClientRect.top;
      d.top = d.bottom - h;
    }
  }
  return d;
}

// Fills the client area around the picture through GDI, since the present writes no further than
// its destination rectangle.
void PaintBands(const RECT& destination) {
  const WindowSystemState& window = g_WindowSystemState;
  const RECT client = window.ClientRect;
  if (client.left == destination.left && client.top == destination.top && client.right == destination.right &&
      client.bottom == destination.bottom)
    return;
  if (!g_WinAPI.GetDCFunc || !g_WinAPI.FillRectFunc) return;
  HWND target = GetDrawWindowHandle();
  HDC dc = g_WinAPI.GetDCFunc(target);
  if (!dc) return;
  const int* c = g_GraphicsScreen.BackgroundColor;
  // Remembers whether the brush is made here, because a created brush must be deleted below and a
  // stock brush is left alone.
  const bool own = g_DrawState.BackgroundSet && g_WinAPI.CreateSolidBrushFunc;
  // A COLORREF has red in its lowest byte, so 255, 128, 0 becomes 0x000080FF.
  HBRUSH brush = own ? g_WinAPI.CreateSolidBrushFunc(COLORREF(c[0] | (c[1] << 8) | (c[2] << 16)))
                     : static_cast<HBRUSH>(g_WinAPI.GetStockObjectFunc ? g_WinAPI.GetStockObjectFunc(4) : nullptr);
  // The top and bottom bands span the full width, and the side bands run between them, so the
  // corners are not painted twice. Bands without area are skipped below.
  const RECT bands[] = {{client.left, client.top, client.right, destination.top},
                        {client.left, destination.bottom, client.right, client.bottom},
                        {client.left, destination.top, destination.left, destination.bottom},
                        {destination.right, destination.top, client.right, destination.bottom}};
  for (const RECT& band : bands)
    if (band.right > band.left && band.bottom > band.top) g_WinAPI.FillRectFunc(dc, &band, brush);
  if (own && g_WinAPI.DeleteObjectFunc) g_WinAPI.DeleteObjectFunc(brush);
  g_WinAPI.ReleaseDCFunc(target, dc);
}

// Returns -1 so that a caller can log and fail in one statement.
int StretchFailed(const char16_t* format, int result) {
  WriteLogFmtUTF16LE(format, result);
  return -1;
}

// A layered window shows the back screen through the window code.
int PresentLayered() {
  // This path does not reach the swap chain's present, so the wait for the vertical sync is made
  // here.
  if (g_GraphicsScreen.VSync) DDraw7_LocalWaitVSync();
  BASEIMAGE view{};
  const int width = g_GraphicsScreen.Width, height = g_GraphicsScreen.Height;
  const RECT whole{0, 0, width, height};
  if (Graphics_D3D9_LockDrawTarget(&whole, &view, nullptr, 0, 1, 0) != 0) return -1;
  // The view points into the locked surface, so the window must be updated before the unlock.
  UpdateTransColorWindow(&view);
  Graphics_D3D9_UnlockDrawTarget();
  return 0;
}

// The sub back buffer texture drawn over `destination` of the back buffer
// as one textured quad (the texels of `source`), the states it changes put
// back afterwards.
void DrawSubBackBufferQuad(const RECT& source, const RECT& destination) {
  GRAPHICS_D3D9_STATE_CACHE& cache = GD3D9.State;
  IDirect3DSurface9* targets[8];
  // Copied out, because the calls below replace the cached targets.
  std::copy(std::begin(cache.RenderTargets), std::end(cache.RenderTargets), targets);
  const int magFilter = cache.Samplers[0].MagFilter, minFilter = cache.Samplers[0].MinFilter;
  const int zEnable = cache.ZEnable;
  Graphics_D3D9_State_SetRenderTarget(GD3D9.BackBufferSurface, 0);
  // The other targets are taken off so that the quad is written to the back buffer alone.
  for (int i = 1; i < 8; ++i) Graphics_D3D9_State_SetRenderTarget(nullptr, i);
  Graphics_D3D9_BeginScene();
  const int filter = g_GraphicsScreen.ScalingFilter == 1 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
  Graphics_D3D9_State_SetSampleFilter(0, 16, filter);
  Graphics_D3D9_State_SetSampleFilter(0, 17, filter);
  // With the depth test off, depth values left by the scene cannot hide the quad.
  Graphics_D3D9_State_SetZEnable(0);
  Graphics_D3D9_State_ResetVertexShader(0);
  Graphics_D3D9_State_ResetPixelShader(0);
  // DrawPrimitiveUP leaves vertex stream 0 unset on the device. Clearing the buffer through the
  // cache first keeps the cache in step with that.
  Graphics_D3D9_State_SetVertexBuffer(nullptr, 0);
  Graphics_D3D9_State_SetIndexBuffer(nullptr);
  const GRAPHICS_D3D9_BLEND_INFO copy = Graphics_D3D9_TextureCopyBlendInfo(GD3D9.SubBackBufferTexture);
  Graphics_D3D9_State_SetCustomBlendInfo(&copy, 0, 0, 0);
  // The format must describe the layout of VERTEX2D, whose size is the stride of the draw below.
  Graphics_D3D9_State_SetFVF(0x144);
  // Texture coordinates are fractions of the whole texture, not of the source rectangle: a right
  // edge of 640 in a texture 1024 wide gives 0.625.
  const float width = float(GD3D9.SubBackBufferWidth), height = float(GD3D9.SubBackBufferHeight);
  // Direct3D 9 puts pixel centres at whole coordinates. The shift by half a pixel lines texels up
  // with pixels; without it an unscaled copy would blur under the linear filter.
  const float l = float(destination.left) - 0.5f, t = float(destination.top) - 0.5f;
  const float r = float(destination.right) - 0.5f, b = float(destination.bottom) - 0.5f;
  const float u0 = float(source.left) / width, v0 = float(source.top) / height;
  const float u1 = float(source.right) / width, v1 = float(source.bottom) / height;
  const DWORD white = 0xFFFFFFFF;
  // Strip order is top left, top right, bottom left, bottom right, which makes the two triangles
  // drawn below.
  const VERTEX2D quad[4] = {{l, t, 0, 1, {}, u0, v0}, {r, t, 0, 1, {}, u1, v0}, {l, b, 0, 1, {}, u0, v1},
                            {r, b, 0, 1, {}, u1, v1}};
  VERTEX2D vertices[4];
  for (int i = 0; i < 4; ++i) {
    vertices[i] = quad[i];
    // White leaves the texture's colour unchanged where the two are multiplied. All bits are set,
    // so the order of the channels does not matter.
    std::memcpy(&vertices[i].dif, &white, 4);
  }
  D3D9Dev_DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, sizeof(VERTEX2D));
  Graphics_D3D9_EndScene();
  // The targets go back after the scene has ended.
  for (int i = 0; i < 8; ++i) Graphics_D3D9_State_SetRenderTarget(targets[i], i);
  // The magnifying filter goes back through 16 and the minifying one through 17, the same pair
  // that was set above.
  Graphics_D3D9_State_SetSampleFilter(0, 16, magFilter);
  Graphics_D3D9_State_SetSampleFilter(0, 17, minFilter);
  Graphics_D3D9_State_SetZEnable(zEnable);
  const D3DVIEWPORT9 viewport = cache.Viewport;
  const int force = cache.ForceAll;
  // Setting a render target resets the device's viewport to the whole target. The cached viewport
  // may look unchanged, so it is sent by force, and the old force flag is then put back.
  cache.ForceAll = 1;
  Graphics_D3D9_State_SetViewport(&viewport);
  cache.ForceAll = force;
}

}  // namespace

int Graphics_D3D9_NoteWindowChange() {
  GD3D9.BorderPaintCount = kBorderPresents;
  return 0;
}

// Used in the full-screen modes that scale. With a texture behind the sub back buffer a quad is
// drawn; otherwise the device stretches the surface.
int Graphics_D3D9_SubBackBufferToBackBuffer(const RECT* source) {
  // Must run before the rectangle is read in the next statement.
  ComputeFullScreenScaleRect();
  const RECT destination = g_GraphicsScreen.FullScreenScaleRect;
  // Linear stretching is chosen when the scaling setting permits it and the device reports it for
  // StretchRect. The quad path chooses its own filter.
  const D3DTEXTUREFILTERTYPE filter =
      g_GraphicsScreen.ScalingFilter != 1 && (GD3D9.Caps.StretchRectFilterCaps & D3DPTFILTERCAPS_MAGFLINEAR)
          ? D3DTEXF_LINEAR
          : D3DTEXF_POINT;
  if (GD3D9.SubBackBufferTexture) {
    DrawSubBackBufferQuad(*source, destination);
    return 0;
  }
  const int result =
      D3D9Dev_StretchRect(GD3D9.SubBackBufferSurface, source, GD3D9.BackBufferSurface, &destination, filter);
  if (result != D3D_OK) return StretchFailed(u"Direct3DDevice9 StretchRect 失敗 箇所３ 戻り値 0x%08x", result);
  return 0;
}

// Finishes the drawing, brings the sub back buffer into the back buffer and presents it. Layered
// windows leave early, and a minimised window skips the swap chain.
int Graphics_D3D9_PresentFromSubBackBuffer() {
  // PaintBands calls window functions through this table, so it is prepared first.
  EnsureSystemFunctionTable();
  int width = 0, height = 0;
  GetEffectiveScreenSize(&width, &height);
  RECT source{0, 0, width, height};
  const bool windowed = IsWindowModeActive() != 0;
  const int mode = GetFullScreenResolutionMode();
  RECT destination = !windowed && mode != 0 ? RECT{0, 0, g_GraphicsScreen.Width, g_GraphicsScreen.Height}
                                            : WindowDestination(width, height);
  Graphics_D3D9_FlushAll(0);
  Graphics_D3D9_EndOpenScene();
  const WindowSystemState& window = g_WindowSystemState;
  if (window.TransColorWindowFlag || window.PerPixelAlphaWindowFlag) return PresentLayered();
  if (g_GraphicsScreen.Emulation320x240 && (windowed || mode == 0)) {
    double scaleX = 1.0, scaleY = 1.0;
    GetWindowScaleRate(&scaleX, &scaleY);
    // The small picture is shown at twice its size times the window scale; a scale of 1.5 gives
    // 960x720.
    source = RECT{0, 0, 320, 240};
    destination = RECT{0, 0, LONG(640 * scaleX), LONG(480 * scaleY)};
  }
  if (GD3D9.SubBackBufferSurface) {
    // Replaces the source chosen above, so the 320x240 source counts just when there is no sub
    // back buffer.
    source = RECT{0, 0, g_GraphicsScreen.Width, g_GraphicsScreen.Height};
    // Copied one to one here. In a window the scaling is left to the present, which goes from
    // source to destination.
    if (windowed || mode == 2) {
      const int result =
          D3D9Dev_StretchRect(GD3D9.SubBackBufferSurface, &source, GD3D9.BackBufferSurface, nullptr, D3DTEXF_NONE);
      if (result != D3D_OK)
        return StretchFailed(windowed ? u"Direct3DDevice9 StretchRect 失敗 箇所１ 戻り値 0x%08x"
                                      : u"Direct3DDevice9 StretchRect 失敗 箇所２ 戻り値 0x%08x",
                             result);
    } else if (Graphics_D3D9_SubBackBufferToBackBuffer(&source) != 0) {
      WriteLogUTF16LE(u"サブバックバッファの内容をバックバッファへ転送する処理が失敗しました");
      return -1;
    }
  }
  if (!GD3D9.SwapChain) return 0;
  if (window.MinimizedFlag) {
    // nothing shown
  } else if (windowed) {
    if (GD3D9.SwapChain->Present(&source, &destination, GetDrawWindowHandle(), nullptr, 0) != D3D_OK) return -1;
    const bool sizeSet = window.NotFollowWindowSize || window.ClientSizeSetFlag;
    // The count falls just when the bands are painted, so presents made while the window is not
    // maximised do not use it up.
    if (!window.ToolbarFlag && window.MaximizedFlag && !sizeSet && GD3D9.BorderPaintCount > 0) {
      --GD3D9.BorderPaintCount;
      PaintBands(destination);
    }
  } else if (GD3D9.SwapChain->Present(nullptr, nullptr, GetDrawWindowHandle(), nullptr, 0) != D3D_OK) {
    return -1;
  }
  // A minimised window has no present to pace the loop, so a program that keeps running waits for
  // the vertical sync here.
  if (GetAlwaysRunFlag() && g_GraphicsScreen.VSync && window.MinimizedFlag) DDraw7_LocalWaitVSync();
  return 0;
}

}  // namespace ViRer
