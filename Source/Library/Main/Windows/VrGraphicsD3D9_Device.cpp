// The Direct3D 9 runtime, object and device: loading "d3d9.dll", making the
// Direct3D 9 (or 9Ex) object and the device with its presentation
// parameters, the multisample and depth-format checks, the device's release
// and the front-screen timer.
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Device.h"

#include <algorithm>

#include "Source/Library/Main/VrASyncLoad.h"
#include "Source/Library/Main/VrGraphics_BackEndServices.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_Soft.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemImg.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/module/Module.h"

namespace ViRer {

namespace {

// Brings up and tears down the Direct3D 9 runtime, and settles the presentation parameters from
// the screen settings and what the adapter offers. D3D9_LoadDLL comes first, D3D9_CreateObject
// then looks the creation functions up in that library, and D3D9_CreateDeviceObject needs the
// resulting object. Results are shared through GD3D9, while the sample count and quality that were
// granted are written back to g_GraphicsScreen. A failed Ex device leaves flags behind that steer
// the next D3D9_CreateObject to the plain interface. D3D9Dev_Release drops the swap chain and
// device, and D3D9_FreeDLL the library.
constexpr UINT_PTR kFrontScreenTimerId = 0x7FFF;
constexpr UINT kFrontScreenTimerMs = 32;

// A full screen with resolution mode 0 also runs on a windowed device; the exclusive branch of
// SetupPresentParameters tests the exact opposite.
bool Windowed() { return IsWindowModeActive() || GetFullScreenResolutionMode() == 0; }

// From the current count down: the first count the format takes, with its
// quality levels; 0 when none down to 1 is offered.
UINT SearchSamples(D3DFORMAT format, UINT samples, DWORD* levels, bool strict, bool* refused) {
  // Strict stops at the first refusal. Otherwise 8 asked with 4 the next count offered returns 4,
  // with the levels filled by the accepting call. A count of 0 skips the loop and is no refusal.
  for (; samples != 0; --samples) {
    if (GD3D9.Direct3D9->CheckDeviceMultiSampleType(D3D9_AdapterIndex(), D3DDEVTYPE_HAL, format,
                                                    Windowed() ? TRUE : FALSE, D3DMULTISAMPLE_TYPE(samples),
                                                    levels) == D3D_OK)
      return samples;
    if (strict) {
      *refused = true;
      return 0;
    }
  }
  return 0;
}

D3DFORMAT FullScreenBackBufferFormat(int colorBits) {
  // 16 bits become 5-6-5 if the adapter lists a mode in it, else 5-5-5; a depth other than 16 or
  // 32 gives UNKNOWN, which makes the setup fail.
  if (colorBits == 16)
    return GD3D9.Direct3D9->GetAdapterModeCount(D3D9_AdapterIndex(), D3DFMT_R5G6B5) > 0 ? D3DFMT_R5G6B5
                                                                                        : D3DFMT_X1R5G5B5;
  if (colorBits == 32) return D3DFMT_X8R8G8B8;
  return D3DFMT_UNKNOWN;
}

// The screen's colour depth and the memory images' default type follow the
// desktop's format.
void FollowDisplayFormat(D3DFORMAT format) {
  if (format == D3DFMT_X8R8G8B8) {
    g_GraphicsScreen.ColorBits = 32;
    MemImg_SetDefaultColorType(1);
  } else if (format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5) {
    g_GraphicsScreen.ColorBits = 16;
    MemImg_SetDefaultColorType(0);
  }
}

// Fills the presentation parameters (and the full-screen mode of the Ex
// path); -1 for a colour depth the back buffer cannot have.
int SetupPresentParameters(D3DPRESENT_PARAMETERS* p, D3DDISPLAYMODEEX* mode) {
  *p = D3DPRESENT_PARAMETERS{};
  *mode = D3DDISPLAYMODEEX{};
  GRAPHICS_SCREEN_SETTINGS& screen = g_GraphicsScreen;
  if (!IsWindowModeActive() && GetFullScreenResolutionMode() != 0) {
    // The mode's size and refresh rate are the display's; its colour depth
    // is the screen's own.
    const int colorBits = screen.ColorBits;
    // Has to come before the back buffer's size and refresh rate are read from the screen settings
    // below.
    SelectFullScreenDisplayMode();
    screen.ColorBits = colorBits;
    p->BackBufferFormat = FullScreenBackBufferFormat(colorBits);
    if (p->BackBufferFormat == D3DFMT_UNKNOWN) {
      WriteLogUTF16LE(u"非対応のバックバッファービット深度が指定されました\n");
      return -1;
    }
    p->BackBufferWidth = UINT(screen.DisplayModeWidth);
    p->BackBufferHeight = UINT(screen.DisplayModeHeight);
    p->BackBufferCount = 1;
    p->SwapEffect = D3DSWAPEFFECT_DISCARD;
    p->Windowed = FALSE;
    p->FullScreen_RefreshRateInHz = UINT(screen.RefreshRate);
    *mode = D3DDISPLAYMODEEX{sizeof(D3DDISPLAYMODEEX),      p->BackBufferWidth,  p->BackBufferHeight,
                             p->FullScreen_RefreshRateInHz, p->BackBufferFormat, D3DSCANLINEORDERING_PROGRESSIVE};
    WriteLogFmtUTF16LE(u"画面解像度を %u x %u  リフレッシュレートを %dHz に変更します", p->BackBufferWidth,
                       p->BackBufferHeight, int(p->FullScreen_RefreshRateInHz));
    SetDwmComposition(0);
    if (g_WinAPI.DwmEnableCompositionFunc) WriteLogUTF16LE(u"Desktop Window Manager を無効にしました\n");
  } else {
    D3DDISPLAYMODE display{};
    GD3D9.Direct3D9->GetAdapterDisplayMode(D3D9_AdapterIndex(), &display);
    p->BackBufferFormat = display.Format;
    p->BackBufferCount = 1;
    p->Windowed = TRUE;
    // Direct3D 9 takes multisampling only with the discard effect, so copy is left to the
    // unsampled case.
    p->SwapEffect = screen.SampleCount == 0 ? D3DSWAPEFFECT_COPY : D3DSWAPEFFECT_DISCARD;
    p->BackBufferWidth = UINT(screen.Width);
    p->BackBufferHeight = UINT(screen.Height);
    if (!IsWindowModeActive()) {
      SelectFullScreenDisplayMode();
      p->BackBufferWidth = UINT(screen.DisplayModeWidth);
      p->BackBufferHeight = UINT(screen.DisplayModeHeight);
    }
    FollowDisplayFormat(display.Format);
    SetDwmComposition(1);
  }
  if (screen.SampleCount != 0) {
    UINT samples = UINT(screen.SampleCount), quality = UINT(screen.SampleQuality);
    // Needs the back buffer format chosen above. The count may come back lower, and the fields
    // below must use the granted values, or the device could be refused.
    D3D9_CheckMultiSampleParam(p->BackBufferFormat, &samples, &quality, 0);
    screen.SampleCount = int(samples);
    screen.SampleQuality = int(quality);
  } else {
    screen.SampleQuality = 0;
  }
  p->MultiSampleType = D3DMULTISAMPLE_TYPE(screen.SampleCount);
  p->MultiSampleQuality = DWORD(screen.SampleQuality);
  p->hDeviceWindow = GetDrawWindowHandle();
  p->EnableAutoDepthStencil = FALSE;
  // A lockable back buffer cannot be multisampled, so the flag depends on the granted count.
  p->Flags = screen.SampleCount == 0 ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
  p->PresentationInterval = screen.VSync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
  return 0;
}

// Read anew on each try: TryTwice clears ShaderModel2 between its calls to get the software flag
// from here.
DWORD BehaviourFlags() {
  return GD3D9.ShaderModel2 ? D3DCREATE_MIXED_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
}

// Two tries, the second with software vertex processing; 0 for the first,
// 1 for the second, -1 when both failed.
template <class Create>
int TryTwice(Create create) {
  if (create(BehaviourFlags()) == D3D_OK) return 0;
  // Stays cleared after a success on the second try, so MixedVertexProcessing, copied from it
  // later, matches the device made.
  GD3D9.ShaderModel2 = 0;
  return create(BehaviourFlags()) == D3D_OK ? 1 : -1;
}

// Clears the new device's back buffer three times over, presenting each.
void ClearFirstFrames() {
  const int* c = g_GraphicsScreen.BackgroundColor;
  // The background colour shows in a window or with resolution mode 2; other full screens are
  // cleared to 0, black. A colour of {255, 128, 0, 0} packs to 0x00FF8000.
  const bool background = IsWindowModeActive() || GetFullScreenResolutionMode() == 2;
  const D3DCOLOR color =
      background ? D3DCOLOR((DWORD(c[3]) << 24) | (DWORD(c[0]) << 16) | (DWORD(c[1]) << 8) | DWORD(c[2])) : 0;
  D3D9Dev_SetRenderState(D3DRS_ZENABLE, 1);
  for (int i = 0; i < 3; ++i) {
    D3D9Dev_Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0);
    GD3D9.Device->Present(nullptr, nullptr, GetDrawWindowHandle(), nullptr);
  }
  D3D9Dev_Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0);
}

}  // namespace

int D3D9_LoadDLL() {
  GD3D9.Library = LoadLibraryW(u"d3d9.dll");
  if (GD3D9.Library) return 0;
  WriteLogUTF16LE(u"d3d9.dll の読み込みに失敗しました\n");
  return -1;
}

// Objects made by the library must be released before this, as their code lies in it. A second
// call finds null and does nothing.
int D3D9_FreeDLL() {
  if (!GD3D9.Library) return 0;
  WriteLogUTF16LE(u"d3d9.dll の解放 1\n");
  FreeLibrary(GD3D9.Library);
  GD3D9.Library = nullptr;
  return 0;
}

int D3D9_CreateObject() {
  D3D9_Release();
  GD3D9.Direct3D9Ex = nullptr;
  if (!GD3D9.ExFailed && !g_GraphicsSystem.Direct3D9ExNotAllowed) {
    WriteLogUTF16LE(u"IDirect3D9Ex オブジェクトを取得します.... ");
    // The Ex entry point is looked up by name because systems before Windows Vista lack it; a null
    // result falls through to the plain object.
    auto createEx = PlatformModule_As<PFN_DIRECT3D_CREATE9_EX>(GetProcAddress(GD3D9.Library, "Direct3DCreate9Ex"));
    IDirect3D9Ex* object = nullptr;
    if (createEx && createEx(D3D_SDK_VERSION, &object) == D3D_OK && object) {
      GD3D9.Direct3D9Ex = object;
      // IDirect3D9Ex derives from IDirect3D9, so the shared calls go through this pointer; both
      // name one object with one reference.
      GD3D9.Direct3D9 = object;
    }
  }
  if (!GD3D9.Direct3D9) {
    WriteLogUTF16LE(u"IDirect3D9 オブジェクトを取得します.... ");
    auto create = PlatformModule_As<PFN_DIRECT3D_CREATE9>(GetProcAddress(GD3D9.Library, "Direct3DCreate9"));
    if (!create) {
      WriteLogUTF16LE(u"Direct3DCreate9 APIのアドレス取得に失敗しました\n");
      return -1;
    }
    GD3D9.Direct3D9 = create(D3D_SDK_VERSION);
    if (!GD3D9.Direct3D9) {
      WriteLogUTF16LE(u"IDirect3D9 オブジェクトの取得に失敗しました\n");
      return -1;
    }
  }
  WriteLogUTF16LE(u"成功\n");
  return 0;
}

int D3D9_CheckMultiSampleParam(D3DFORMAT format, UINT* samples, UINT* quality, int strict) {
  if (!GD3D9.Direct3D9) return -1;
  DWORD colorLevels = 0, depthLevels = 0;
  bool refused = false;
  UINT n = SearchSamples(format, *samples, &colorLevels, strict != 0, &refused);
  // The depth search starts from the count the colour search returned, so it can only keep or
  // lower it.
  if (!refused && n != 0) n = SearchSamples(D3DFMT_D16, n, &depthLevels, strict != 0, &refused);
  if (refused) {
    *quality = 0;
    return -1;
  }
  *samples = n;
  if (n == 0) {
    *quality = 0;
    return 0;
  }
  // Quality counts from 0, so its top value is levels - 1: with 4 colour and 3 depth levels, a
  // quality of 5 becomes 2.
  const DWORD levels = std::min(colorLevels, depthLevels);
  if (levels == 0)
    *quality = 0;
  else if (levels - 1 < *quality)
    *quality = levels - 1;
  return 0;
}

int D3D9_CheckMultiSampleParam_ASync(D3DFORMAT format, UINT* samples, UINT* quality, int strict, int async) {
  // Only a flag of exactly 1 hands the check to the main thread.
  return D3D9_OnMainThread(async == 1, [=] { return D3D9_CheckMultiSampleParam(format, samples, quality, strict); });
}

int D3D9_CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                           D3DRESOURCETYPE resourceType, D3DFORMAT format) {
  if (!GD3D9.Direct3D9) return -1;
  return int(GD3D9.Direct3D9->CheckDeviceFormat(adapter, type, adapterFormat, usage, resourceType, format));
}

int D3D9_CheckDepthFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT targetFormat,
                          D3DFORMAT depthFormat) {
  if (!GD3D9.Direct3D9) return -1;
  // Being usable as a depth surface is not enough: the format must also fit the render target's
  // format, which the second call tests.
  if (GD3D9.Direct3D9->CheckDeviceFormat(adapter, type, adapterFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                         depthFormat) != D3D_OK)
    return -1;
  return GD3D9.Direct3D9->CheckDepthStencilMatch(adapter, type, adapterFormat, targetFormat, depthFormat) == D3D_OK
             ? 0
             : -1;
}

UINT D3D9_AdapterIndex() {
  const GRAPHICS_SCREEN_SETTINGS& screen = g_GraphicsScreen;
  return screen.DisplayIndexChosen && screen.DisplayIndex > 0 ? UINT(screen.DisplayIndex) : 0;
}

int D3D9_CreateDeviceObject() {
  EnsureSystemFunctionTable();
  if (!GD3D9.Direct3D9) return -1;
  D3DPRESENT_PARAMETERS parameters{};
  D3DDISPLAYMODEEX mode{};
  if (SetupPresentParameters(&parameters, &mode) != 0) return -1;
  D3DCAPS9 caps{};
  GD3D9.Direct3D9->GetDeviceCaps(D3D9_AdapterIndex(), D3DDEVTYPE_HAL, &caps);
  // The low 16 bits of a version hold major and minor, so 0xFFFE0300 gives 0x300. If the caps
  // query fails, the zeroed caps give 0 here and software processing follows.
  GD3D9.ShaderModel2 = (caps.VertexShaderVersion & 0xFFFF) >= 0x200 && (caps.PixelShaderVersion & 0xFFFF) >= 0x200;
  GD3D9.VertexShaderVersion = caps.VertexShaderVersion;
  HWND window = GetDrawWindowHandle();
  int attempt = -1;
  if (GD3D9.Direct3D9Ex) {
    WriteLogUTF16LE(u"IDirect3DDevice9Ex オブジェクトを取得します.... ");
    attempt = TryTwice([&](DWORD flags) {
      // Device creation may write into the parameters, so each try gets its own copy. The display
      // mode is passed as null for a windowed device, as the call demands.
      D3DPRESENT_PARAMETERS p = parameters;
      return GD3D9.Direct3D9Ex->CreateDeviceEx(D3D9_AdapterIndex(), D3DDEVTYPE_HAL, window, flags, &p,
                                               p.Windowed ? nullptr : &mode, &GD3D9.DeviceEx);
    });
    if (attempt < 0) {
      GD3D9.DeviceEx = nullptr;
      // Both flags make the next D3D9_CreateObject skip the Ex branch, which the -2 asks for.
      GD3D9.ExFailed = 1;
      g_GraphicsSystem.Direct3D9ExNotAllowed = 1;
      WriteLogUTF16LE(u"Direct3DDevice9Ex の作成に失敗しました\n");
      return -2;
    }
    GD3D9.Device = GD3D9.DeviceEx;
    GD3D9.DeviceEx->SetMaximumFrameLatency(1);
  } else {
    WriteLogUTF16LE(u"IDirect3DDevice9 オブジェクトを取得します.... ");
    attempt = TryTwice([&](DWORD flags) {
      D3DPRESENT_PARAMETERS p = parameters;
      return GD3D9.Direct3D9->CreateDevice(D3D9_AdapterIndex(), D3DDEVTYPE_HAL, window, flags, &p, &GD3D9.Device);
    });
    if (attempt < 0) {
      GD3D9.Device = nullptr;
      WriteLogUTF16LE(u"Direct3DDevice9 の作成に失敗しました\n");
      return -1;
    }
  }
  GD3D9.MixedVertexProcessing = GD3D9.ShaderModel2;
  GD3D9.HardwareVertexShaderVersion = caps.VertexShaderVersion & 0xFFFF;
  WriteLogUTF16LE(attempt == 0 ? u"ハードウエア頂点演算を使用します\n" : u"ソフトウエア頂点演算を使用します\n");
  ClearFirstFrames();
  // GetSwapChain adds a reference, which D3D9Dev_Release gives back.
  GD3D9.Device->GetSwapChain(0, &GD3D9.SwapChain);
  return 0;
}

// The swap chain goes first because it belongs to the device. DeviceEx is cleared without a
// release of its own, as it points to the same object as Device. Null pointers are skipped, so a
// repeated call does nothing.
int D3D9Dev_Release() {
  if (GD3D9.SwapChain) GD3D9.SwapChain->Release();
  GD3D9.SwapChain = nullptr;
  if (GD3D9.Device) {
    WriteLogUTF16LE(u"Direct3DDevice9 の解放 2\n");
    GD3D9.Device->Release();
  }
  GD3D9.Device = nullptr;
  GD3D9.DeviceEx = nullptr;
  return 0;
}

int D3D9_ArmFrontScreenTimer(int flag) {
  EnsureSystemFunctionTable();
  // SetTimer with the same window and id replaces the running timer, so arming again adds none; a
  // flag of 0 does not stop it.
  if (flag && g_WinAPI.SetTimerFunc)
    g_WinAPI.SetTimerFunc(g_WindowSystemState.MainWindow, kFrontScreenTimerId, kFrontScreenTimerMs,
                          &FrontScreenRepaintTimerProc);
  return 0;
}

}  // namespace ViRer
