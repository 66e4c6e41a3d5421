// Software rendering: the screen images, the present into the draw window
// through its device context, and the repaint timer of the front screen.
#include "Source/Library/Main/VrGraphics_Soft.h"

#include <initializer_list>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemImg.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "Source/Library/Main/Windows/VrGraphicsDDraw7.h"
#include "platform/gdi/GDI.h"
#include "platform/user/User.h"

namespace ViRer {

// Holds the software renderer's screen images and shows the finished one through GDI, or through
// the layered-window path when transparency is in use. Start and screen changes create the
// DirectDraw 7 object, enter the display mode and then prepare the vertical-blank wait, in that
// order. Presenting describes the screen image as a DIB and copies or stretches it according to
// window or full-screen state. Drawing straight to the front screen is shown by a timer that
// rearms itself while that target stays selected.
SOFTWARE_SCREEN_IMAGES g_SoftwareScreen;

namespace {

// The target is zeroed without being released, so an image still held there must be terminated
// first. A colour depth of 16 selects colour type 0, and other depths select 1.
int MakeScreenImage(MEMIMG* image, int alpha) {
  int width = 0, height = 0;
  GetEffectiveScreenSize(&width, &height);
  const int colorType = g_GraphicsScreen.ColorBits == 16 ? 0 : 1;
  *image = MEMIMG{};
  return MemImg_Initialize(image, width, height, -1, 0, colorType, 0, alpha, 0, nullptr);
}

// A bit-field DIB header of the screen image: top-down rows, the width
// being the row pitch in pixels.
struct SCREEN_BITMAP_INFO {
  BITMAPINFOHEADER header;
  // GDI reads the three masks directly after the header for BI_BITFIELDS, so they must stay the
  // next member.
  DWORD masks[3];
};

SCREEN_BITMAP_INFO DescribeScreen(const BASEIMAGE& screen) {
  SCREEN_BITMAP_INFO info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  // The pitch, not the visible width, gives the DIB width, so padded rows still line up: 2560
  // bytes at 4 per pixel make 640. The fallback of 4 avoids a division by zero.
  info.header.biWidth = screen.pitch / (screen.format.bytesPerPixel ? screen.format.bytesPerPixel : 4);
  // A negative height tells GDI that the first row in memory is the top one.
  info.header.biHeight = -screen.height;
  info.header.biPlanes = 1;
  info.header.biBitCount = screen.format.bitDepth;
  info.header.biCompression = BI_BITFIELDS;
  info.masks[0] = screen.format.redMask;
  info.masks[1] = screen.format.greenMask;
  info.masks[2] = screen.format.blueMask;
  return info;
}

bool LayeredWindow() { return g_WindowSystemState.TransColorWindowFlag || g_WindowSystemState.PerPixelAlphaWindowFlag; }

bool VSyncWanted() { return !g_GraphCreateOptions.VSyncOff; }

// The vertical-blank wait of the software renderer: the DirectDraw 7
// object's, nothing when the object could not be made.
void WaitVSync() { DDraw7_LocalWaitVSync(); }

// Hands the screen to the layered window: 0, or -1 when it cannot be locked.
int PresentLayered() {
  if (VSyncWanted()) WaitVSync();
  // The slot is copied because SetDrawTarget and the line after it change the current target,
  // which must be back in place when the present ends.
  const RENDER_TARGET_SLOT saved = g_DrawState.Targets[0];
  SetDrawTarget(DRAW_TARGET_BACK);
  g_DrawState.Targets[0].SurfaceIndex = 0;
  int width = 0, height = 0;
  GetEffectiveScreenSize(&width, &height);
  const RECT whole{0, 0, width, height};
  BASEIMAGE image{};
  const bool locked = LockDrawTargetToBaseImage(&whole, &image, -1, 0, 0, 0, 0) == 0;
  if (locked) {
    UpdateTransColorWindow(&image);
    UnlockDrawTargetBaseImage();
  }
  // The old target is restored whether or not the lock succeeded, and its surface index is written
  // after the call because the call receives only the target.
  SetDrawTarget(saved.Target);
  g_DrawState.Targets[0].SurfaceIndex = saved.SurfaceIndex;
  return locked ? 0 : -1;
}

// Borrows the device context, pixels and header for one present; it owns none of them and must not
// outlive that call.
struct PresentCopy {
  HDC dc;
  const BASEIMAGE& screen;
  const BITMAPINFO* info;

  void Copy() const {
    g_WinAPI.SetDIBitsToDeviceFunc(dc, 0, 0, DWORD(screen.width), DWORD(screen.height), 0, 0, 0, UINT(screen.height),
                                   screen.pixels, info, DIB_RGB_COLORS);
  }
  void Stretch(int x, int y, int width, int height) const {
    g_WinAPI.StretchDIBitsFunc(dc, x, y, width, height, 0, 0, screen.width, screen.height, screen.pixels, info,
                               DIB_RGB_COLORS, SRCCOPY);
  }
};

void PresentFullScreen(const PresentCopy& copy) {
  // The counter spreads the black fill over several presents, each one also moving the window back
  // to the origin. The fill comes before the image, which would otherwise be painted over.
  if (g_SoftwareScreen.BorderClearCount > 0) {
    --g_SoftwareScreen.BorderClearCount;
    SetMainWindowPosition(0, 0);
    const RECT display{0, 0, g_GraphicsScreen.DisplayModeWidth, g_GraphicsScreen.DisplayModeHeight};
    g_WinAPI.FillRectFunc(copy.dc, &display, static_cast<HBRUSH>(g_WinAPI.GetStockObjectFunc(BLACK_BRUSH)));
  }
  switch (g_GraphicsScreen.FullScreenResolutionMode) {
    // Mode 2 copies pixel for pixel at the top left, modes 0, 1 and 3 stretch into the computed
    // rectangle, and other values draw nothing.
    case 2: copy.Copy(); break;
    case 0:
    case 1:
    case 3: {
      ComputeFullScreenScaleRect();
      const RECT& r = g_GraphicsScreen.FullScreenScaleRect;
      copy.Stretch(int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top));
      break;
    }
    default: break;
  }
}

void PresentWindow(const PresentCopy& copy, int width, int height) {
  if (width == copy.screen.width && height == copy.screen.height) {
    copy.Copy();
    return;
  }
  const RECT& client = g_WindowSystemState.ClientRect;
  const int left = (int(client.right - client.left) - width) / 2;
  // The scaled image is centred in the client area: 800x600 in a 1000x800 client gives left 100
  // and top 100. An image larger than the client gets negative offsets and is cropped evenly.
  const int top = (int(client.bottom - client.top) - height) / 2;
  copy.Stretch(left, top, width, height);
}

// In full screen, unless the desktop mode is wanted, the monitor takes the
// chosen display mode; -1 (with the DirectDraw object released) when it
// cannot.
int EnterFullScreenDisplayMode() {
  if (IsWindowModeActive() || g_GraphicsScreen.FullScreenResolutionMode == 0) return 0;
  if (ChangeFullScreenDisplayMode() == 0) return 0;
  DDraw7_Release();
  return -1;
}

}  // namespace

int Graphics_Soft_InitializeFirstStage() {
  DDraw7_Create();
  if (EnterFullScreenDisplayMode() != 0) return -1;
  DDraw7_InitializeVSyncWait();
  return 0;
}

// The old DirectDraw object goes first. Without change the size, depth and refresh arguments are
// ignored and the current settings are used again.
int Graphics_Soft_RestoreOrChangeScreen(int change, int width, int height, int colorBits, int refreshRate) {
  DDraw7_Release();
  if (change) {
    SetScreenSizeValues(width, height);
    g_GraphicsScreen.ColorBits = colorBits;
    g_GraphicsScreen.RefreshRate = refreshRate;
  }
  // The requested mode takes effect here and must do so before EnterFullScreenDisplayMode, which
  // reads it to decide whether the monitor mode changes.
  g_GraphicsScreen.FullScreenResolutionMode = g_GraphicsScreen.RequestedFullScreenResolutionMode;
  if (DDraw7_Create() != 0) return -1;
  if (EnterFullScreenDisplayMode() != 0) return -1;
  DDraw7_InitializeVSyncWait();
  return 0;
}

int Graphics_Soft_ReleaseSystem() { return DDraw7_Release(); }

void* Graphics_Soft_GetDirectDraw7Object() { return g_DDraw7.DirectDraw; }

int Graphics_Soft_Present() {
  const bool windowMode = IsWindowModeActive() != 0;
  const int resolutionMode = g_GraphicsScreen.FullScreenResolutionMode;
  int width = 0, height = 0;
  GetEffectiveScreenSize(&width, &height);
  if (windowMode || resolutionMode == 0) {
    double rateX = 1.0, rateY = 1.0;
    GetWindowScaleRate(&rateX, &rateY);
    const int screenHeight = height;
    // A 640x480 screen at a rate of 1.5 is shown as 960x720; with a toolbar the height stays 480
    // and only the width is scaled.
    width = int(width * rateX);
    height = g_WindowSystemState.ToolbarFlag ? screenHeight : int(height * rateY);
  }
  // Nothing is shown until both images exist, and this still counts as success.
  if (!MemImg_IsValid(&g_SoftwareScreen.Screen) || !MemImg_IsValid(&g_SoftwareScreen.Auxiliary)) return 0;
  BASEIMAGE screen{};
  DescribeMemImgAsBaseImage(&g_SoftwareScreen.Screen, &screen);
  if (VSyncWanted()) WaitVSync();
  if (LayeredWindow()) return PresentLayered();
  if (!g_WinAPI.GetDCFunc || !g_WinAPI.ReleaseDCFunc || !g_WinAPI.SetDIBitsToDeviceFunc || !g_WinAPI.StretchDIBitsFunc)
    return 0;
  const SCREEN_BITMAP_INFO info = DescribeScreen(screen);
  const HWND window = GetDrawWindowHandle();
  const HDC dc = g_WinAPI.GetDCFunc(window);
  if (!dc) return 0;
  const PresentCopy copy{dc, screen, reinterpret_cast<const BITMAPINFO*>(&info)};
  if ((windowMode || resolutionMode == 0) && g_GraphicsScreen.Emulation320x240)
    copy.Stretch(0, 0, 640, 480);
  else if (!windowMode)
    PresentFullScreen(copy);
  else
    PresentWindow(copy, width, height);
  // The context must be returned for the same window it was taken from, after the last copy has
  // used it.
  g_WinAPI.ReleaseDCFunc(window, dc);
  return 0;
}

// Other targets need no repaint timer. Setting it again with the same window and identifier
// replaces the running one instead of adding a second.
int Graphics_Soft_AfterSetDrawScreen(int target) {
  if (target != DRAW_TARGET_FRONT || !g_WinAPI.SetTimerFunc) return 0;
  g_WinAPI.SetTimerFunc(GetLibraryMainWindow(), FRONT_SCREEN_REPAINT_TIMER, FRONT_SCREEN_REPAINT_PERIOD,
                        &FrontScreenRepaintTimerProc);
  return 0;
}

void CALLBACK FrontScreenRepaintTimerProc(HWND window, UINT, UINT_PTR, DWORD) {
  EnsureSystemFunctionTable();
  // Windows timers repeat, so this one is stopped and set again only after the repaint, which
  // keeps a slow repaint from being followed at once by another.
  KillTimer(window, FRONT_SCREEN_REPAINT_TIMER);
  const RENDER_TARGET_SLOT& slot = g_DrawState.Targets[0];
  // Returning here leaves the timer stopped; selecting the front screen again starts it. An
  // inactive window, by contrast, skips only the repaint and keeps the timer going.
  if (slot.Target != DRAW_TARGET_FRONT || slot.SurfaceIndex != 0 || LayeredWindow()) return;
  if (IsMainWindowActive()) RepaintScreen();
  Graphics_Soft_AfterSetDrawScreen(DRAW_TARGET_FRONT);
}

int CreateSoftwareScreenImages() {
  SOFTWARE_SCREEN_IMAGES& s = g_SoftwareScreen;
  if (MakeScreenImage(&s.Screen, 0) != 0) {
    WriteLogUTF16LE(u"仮画面用の MEMIMG の作成に失敗しました\n");
    return -1;
  }
  s.ScreenMade = 1;
  if (MakeScreenImage(&s.Auxiliary, 0) != 0) {
    WriteLogUTF16LE(u"補助用の MEMIMG の作成に失敗しました\n");
    return -1;
  }
  if (MakeScreenImage(&s.Work[0], 0) != 0 || MakeScreenImage(&s.Work[1], 1) != 0) return -1;
  const int* c = g_GraphicsScreen.BackgroundColor;
  MemImg_Clear(&s.Screen, nullptr, MemImg_ColorValue(&s.Screen, c[0], c[1], c[2], 255));
  // DrawImage only points at Screen and owns nothing, so it is set once the images exist and
  // cleared when they are released.
  s.DrawImage = &s.Screen;
  return 0;
}

int Graphics_Soft_CreateScreenImages() { return CreateSoftwareScreenImages(); }

int ReleaseSoftwareScreenImages() {
  SOFTWARE_SCREEN_IMAGES& s = g_SoftwareScreen;
  for (MEMIMG* image : {&s.Screen, &s.Auxiliary, &s.Work[0], &s.Work[1]}) {
    MemImg_Terminate(image);
    *image = MEMIMG{};
  }
  s.DrawImage = nullptr;
  s.ScreenMade = 0;
  return 0;
}

// The description shares the image's pixels, so it is valid only while the image lives and must
// not be freed on its own. An invalid image returns -1 and leaves out untouched.
int DescribeMemImgAsBaseImage(const MEMIMG* image, BASEIMAGE* out) {
  if (!MemImg_IsValid(image)) return -1;
  *out = BASEIMAGE{};
  out->format = *image->base->colorFormat;
  out->width = image->width;
  out->height = image->height;
  out->pitch = image->base->pitch;
  out->pixels = image->pixels;
  return 0;
}

// The image must be valid, as its format is read without a check.
uint32_t MemImg_ColorValue(const MEMIMG* image, int red, int green, int blue, int alpha) {
  const COLOR_FORMAT& f = *image->base->colorFormat;
  auto channel = [](int value, int width, int shift) -> uint32_t {
    if (width == 0) return 0;
    // Each channel keeps its top bits: red 200 in a 5-bit field at shift 11 becomes 200 >> 3 = 25,
    // then 25 << 11 = 51200. Only the low 8 bits of the value count, so 256 acts as 0, and fields
    // may be at most 8 bits wide.
    return (uint32_t(value & 0xFF) >> (8 - width)) << shift;
  };
  // The unused bits are set, as the image converter writes them.
  return channel(red, f.redWidth, f.redShift) | channel(green, f.greenWidth, f.greenShift) |
         channel(blue, f.blueWidth, f.blueShift) | channel(alpha, f.alphaWidth, f.alphaShift) | f.unusedMask;
}

}  // namespace ViRer
