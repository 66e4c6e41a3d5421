// Present: the sub back buffer copied into the main swap chain with the
// window's scale, then the swap chain presented.
#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/user/User.h"

namespace ViRer {

namespace {

// The source is measured in sub back buffer pixels, the destination in main back buffer pixels.
struct PresentRects {
  RECT source;
  RECT destination;
};

// Starts from an unscaled picture at the top left and adjusts it to the window or screen mode. The
// destination may reach beyond the back buffer; ClipToBuffer cuts it afterwards.
PresentRects ChooseRects() {
  const WindowSystemState& window = g_WindowSystemState;
  int width = 0, height = 0;
  GetEffectiveScreenSize(&width, &height);
  PresentRects rects{{0, 0, width, height}, {0, 0, width, height}};
  if (!IsWindowModeActive()) {
    // Mode 2 keeps the unscaled rectangles. The other modes use FullScreenScaleRect, which has to
    // be computed just before it is read.
    if (GetFullScreenResolutionMode() != 2) {
      ComputeFullScreenScaleRect();
      rects.destination = g_GraphicsScreen.FullScreenScaleRect;
    }
    return rects;
  }
  double scaleX = 1.0, scaleY = 1.0;
  GetWindowScaleRate(&scaleX, &scaleY);
  // The 320x240 area at the top left is shown as if it were 640x480, so a scale of 1.5 gives
  // 960x720. Returning here skips the centring and the toolbar offset.
  if (g_GraphicsScreen.Emulation320x240) {
    rects.source = RECT{0, 0, 320, 240};
    rects.destination = RECT{0, 0, LONG(640 * scaleX), LONG(480 * scaleY)};
    return rects;
  }
  LONG scaledWidth = LONG(width * scaleX), scaledHeight = LONG(height * scaleY);
  rects.destination = RECT{0, 0, scaledWidth, scaledHeight};
  bool sizeSetting = window.NotFollowWindowSize || window.ClientSizeSetFlag;
  if (window.MaximizedFlag && !sizeSetting) {
    const RECT& client = window.MaximizedClientRect;
    // Centres the picture: 1280x960 in a 1920x1080 client area gives left 320 and top 60.
    LONG left = (client.right - scaledWidth - client.left) / 2, top = (client.bottom - scaledHeight - client.top) / 2;
    rects.destination = RECT{left, top, left + scaledWidth, top + scaledHeight};
  }
  // Replaces only the vertical position, so horizontal centring is kept. With a size setting the
  // picture starts at the toolbar's height; otherwise it is aligned to the client area's bottom,
  // where a 480 high picture in 510 rows starts at 30.
  if (window.ToolbarFlag) {
    if (sizeSetting) {
      LONG top = GetToolbarClientHeight();
      rects.destination.top = top;
      rects.destination.bottom = top + scaledHeight;
    } else {
      rects.destination.bottom = window.ClientRect.bottom - window.ClientRect.top;
      rects.destination.top = rects.destination.bottom - scaledHeight;
    }
  }
  return rects;
}

// Cuts the destination at the buffer's edge and the source in proportion.
void ClipToBuffer(PresentRects& rects, UINT bufferWidth, UINT bufferHeight) {
  if (rects.destination.right > LONG(bufferWidth)) {
    unsigned over = unsigned(rects.destination.right) - bufferWidth;
    // Shortens the source by the same share as the destination, so the picture is cut and not
    // squeezed. With a destination of 800, a buffer of 600 and a source of 640, over is 200, 160
    // source columns go and 480 remain.
    rects.source.right -= LONG(over * unsigned(rects.source.right) / unsigned(rects.destination.right));
    rects.destination.right = LONG(bufferWidth);
  }
  if (rects.destination.bottom > LONG(bufferHeight)) {
    unsigned over = unsigned(rects.destination.bottom) - bufferHeight;
    rects.source.bottom -= LONG(over * unsigned(rects.source.bottom) / unsigned(rects.destination.bottom));
    rects.destination.bottom = LONG(bufferHeight);
  }
}

// A window with a transparent colour or per-pixel alpha shows the screen
// through the window code: the back screen's pixels are read and handed to it.
int UpdateLayeredWindow(D3D11_OUTPUT_WINDOW& main) {
  // This path does not present the swap chain, so vertical sync needs a wait of its own.
  if (g_GraphicsScreen.VSync && main.Output) DXGIOutput_WaitForVBlank(main.Output);
  // Reads the single-sampled texture, which Present has already resolved.
  ID3D11Texture2D* screen = GD3D11.SubBackBufferTexture ? GD3D11.SubBackBufferTexture : main.BackBuffer;
  BASEIMAGE view{};
  ID3D11Texture2D* staging = nullptr;
  if (!screen || Graphics_D3D11_MapTextureForRead(screen, 0, 0, nullptr, &view, &staging) != 0) return -1;
  // Must run while the staging texture is still mapped; after that this function unmaps and
  // releases it.
  UpdateTransColorWindow(&view);
  D3D11Ctx_Unmap_ASync(staging, 0, 0);
  D3D11Tex2D_Release(staging);
  return 0;
}

}  // namespace

// Copies the sub back buffer into the main output window and presents it;
// the picture shown stays in the draw targets.
int Graphics_D3D11_Present() {
  if (!g_WinAPI.loaded) LoadSystemFunctionTable();
  if (!GD3D11.Device) return -1;
  if (IsWindowModeActive() || GetFullScreenResolutionMode() != 2) Graphics_D3D11_SubBackBuffer_Setup();
  // Drawing still queued must reach the target before the picture is copied or shown.
  Graphics_Dispatch_FlushVertices(0);
  D3D11_OUTPUT_WINDOW& main = GD3D11.OutputWindows[GD3D11.MainOutputWindowIndex];
  // Having no window to show the picture in is treated as success.
  if (!main.Used || !IsWindow(main.Window)) return 0;
  const RECT& client = g_WindowSystemState.ClientRect;
  int clientWidth = client.right - client.left, clientHeight = client.bottom - client.top;
  // An empty client area, as a minimised window has, leaves the buffers at their last size.
  if (clientWidth > 0 && clientHeight > 0 &&
      (UINT(clientWidth) != main.SwapChainDesc.BufferDesc.Width ||
       UINT(clientHeight) != main.SwapChainDesc.BufferDesc.Height)) {
    // Comes before the resize because resizing discards the back buffer's contents; the setup
    // first saves the picture in the sub back buffer.
    Graphics_D3D11_SubBackBuffer_Setup();
    Graphics_D3D11_OutputWindow_ResizeBackBuffer(GD3D11.MainOutputWindowIndex, clientWidth, clientHeight);
  }
  if (GD3D11.SubBackBufferTexture && main.BackBuffer) {
    PresentRects rects = ChooseRects();
    ClipToBuffer(rects, main.BackBufferDesc.Width, main.BackBufferDesc.Height);
    // With differing sizes the copy may not cover the whole back buffer, so the rest gets the
    // background colour. Its channels go from 0-255 to 0-1, so 51 becomes 0.2.
    if (UINT(GD3D11.SubBackBufferWidth) != main.BackBufferDesc.Width ||
        UINT(GD3D11.SubBackBufferHeight) != main.BackBufferDesc.Height) {
      const int* c = g_GraphicsScreen.BackgroundColor;
      const FLOAT color[4] = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
      D3D11Ctx_ClearRenderTargetView(main.BackBufferRTV, color);
    }
    // Must precede the transfer, which reads the single-sampled texture.
    if (GD3D11.SubBackBufferMSTexture)
      D3D11Ctx_ResolveSubresource(GD3D11.SubBackBufferTexture, 0, GD3D11.SubBackBufferMSTexture, 0,
                                  DXGI_FORMAT_R8G8B8A8_UNORM);
    Graphics_D3D11_TransferRect(GD3D11.SubBackBufferTexture, GD3D11.SubBackBufferSRV, &rects.source, main.BackBuffer,
                                main.BackBufferRTV, &rects.destination, g_GraphicsScreen.ScalingFilter != 1, 0, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  }
  if (g_WindowSystemState.TransColorWindowFlag || g_WindowSystemState.PerPixelAlphaWindowFlag) {
    if (UpdateLayeredWindow(main) != 0) return -1;
  } else if (main.SwapChain) {
    // A sync interval of 1 waits for the next vertical blank, 0 presents at once.
    int vsync = g_GraphicsScreen.VSync ? 1 : 0;
    if (DXGISwapChain_Present(main.SwapChain, UINT(vsync), 0) != S_OK) return -1;
    // A minimised program that keeps running waits here as well, which holds its loop to the
    // display's rate.
    if (GetAlwaysRunFlag() && vsync && g_WindowSystemState.MinimizedFlag && main.Output)
      DXGIOutput_WaitForVBlank(main.Output);
  }
  Graphics_Dispatch_ResetDrawStates();
  return 0;
}

// Covers full screen with a mode other than 0; in window mode Present creates the sub back buffer
// itself.
int Graphics_D3D11_SubBackBuffer_Ensure() {
  if (!IsWindowModeActive() && GetFullScreenResolutionMode() != 0) Graphics_D3D11_SubBackBuffer_Setup();
  return 0;
}

}  // namespace ViRer

namespace ViRer {

namespace {

constexpr UINT_PTR kFrontScreenTimerId = 0x7FFF;
// 1000 / 32 gives about 31 ticks a second.
constexpr UINT kFrontScreenTimerMs = 32;

// Setting a timer with the same window and id replaces the earlier one, so repeated calls do not
// pile up timers.
void ArmFrontScreenTimer() {
  if (g_WinAPI.SetTimerFunc)
    g_WinAPI.SetTimerFunc(g_WindowSystemState.MainWindow, kFrontScreenTimerId, kFrontScreenTimerMs,
                          &Graphics_D3D11_FrontScreenRepaintTimerProc);
}

}  // namespace

// Drawing straight to the front screen is presented about 30 times a second.
void CALLBACK Graphics_D3D11_FrontScreenRepaintTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  // A tick that finds another draw target or no device presents nothing and does not arm the timer
  // again.
  if (g_DrawState.Targets[0].Target != DRAW_TARGET_FRONT || !GD3D11.Device) return;
  Graphics_D3D11_Present();
  ArmFrontScreenTimer();
}

int Graphics_D3D11_AfterSetDrawScreen(int drawScreen) {
  // The function table has to be loaded first, because arming does nothing while SetTimerFunc is
  // null.
  if (!g_WinAPI.loaded) LoadSystemFunctionTable();
  if (drawScreen == DRAW_TARGET_FRONT) ArmFrontScreenTimer();
  return 0;
}

}  // namespace ViRer
