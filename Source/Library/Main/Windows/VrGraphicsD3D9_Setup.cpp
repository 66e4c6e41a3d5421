// Start of the Direct3D 9 back end: the runtime, object and device, the
// capabilities into the front end's values, the formats, the back-buffer
// read-back measurement, the depth buffer, the sub back buffer, the
// RGB-to-maximum-brightness volume texture and the default device state.
#include <algorithm>
#include <cstring>

#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrGraphFilter.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_BackEndServices.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemImg.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Device.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Shader.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_VertexDecl.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"
#include "Source/Library/Main/Windows/VrGraphicsDDraw7.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/user/User.h"

namespace ViRer {

namespace {

// True only when the program runs full screen with a non-zero resolution mode. It decides both
// whether the monitor rectangle is stored and whether the start sets up the sub back buffer.
bool FullScreenScaled() { return !IsWindowModeActive() && GetFullScreenResolutionMode() != 0; }

// Undoes a partial start from the inside out: the depth surface goes before the device, the device
// before the object, and the object before the DLL is unloaded, because each release still runs
// code inside that DLL. Initialize calls it at each failure after the DLL has loaded.
void FailStart() {
  D3D9_ReleaseAndClear(GD3D9.DepthBufferSurface);
  D3D9Dev_Release();
  GD3D9.SceneOpen = 0;
  D3D9_Release();
  D3D9_FreeDLL();
  DDraw7_Release();
}

// Retries the device with 32-bit colour, then 800 x 600, then 1024 x 768.
int CreateDeviceObjectWithFallbacks() {
  // Only -1 leads to the retries. Any other result, such as 0 or the -2 that makes Initialize
  // build the object again, goes straight back to the caller.
  int result = D3D9_CreateDeviceObject();
  if (result != -1) return result;
  const auto retries = {0, 1, 2};
  // The changes add up and are not taken back. A failed 640 x 480 request in 16-bit colour is
  // tried as 640 x 480 in 32-bit, then 800 x 600 in 32-bit, then 1024 x 768 in 32-bit, and the
  // global screen settings keep the last values tried.
  for (int step : retries) {
    if (step == 0) {
      g_GraphicsScreen.ColorBits = 32;
      MemImg_SetDefaultColorType(1);
    } else {
      SetScreenSizeValues(step == 1 ? 800 : 1024, step == 1 ? 600 : 768);
    }
    result = D3D9_CreateDeviceObject();
    if (result != -1) return result;
  }
  return -1;
}

// Keeps the rectangle of the monitor that shows the device's adapter. In window mode, with
// resolution mode 0, or when the monitor can't be queried, the earlier rectangle stays as it was.
void StoreMonitorRect() {
  if (!FullScreenScaled()) return;
  HMONITOR monitor = D3D9_GetAdapterMonitor(D3D9_AdapterIndex());
  MONITORINFOEXW info{};
  // GetMonitorInfoW tells the extended structure from the plain one by this size, so it has to be
  // set before the call.
  info.cbSize = sizeof(MONITORINFOEXW);
  if (monitor && WinAPI_GetMonitorInfoW(monitor, reinterpret_cast<MONITORINFO*>(&info)))
    g_GraphicsSystem.FullScreenDisplayRect = info.rcMonitor;
}

// An ASCII text of the adapter identifier (not always terminated) in the
// library's narrow code.
void StoreAdapterText(const char (&text)[512], char (&into)[512]) {
  // Leaves an empty string behind should the conversion write nothing.
  into[0] = 0;
  ConvertCharCodeString(text, int(strnlen(text, sizeof(text))), VR_CHARCODE_ASCII, into, sizeof(into),
                        GetNarrowCharCodeFormat());
}

// Reads the device capabilities and turns them into the flags and limits used by both the back end
// and the front end. It needs a created device, and LogCapabilities prints the values it leaves in
// GD3D9.Caps.
void ReadCapabilities() {
  D3DCAPS9& caps = GD3D9.Caps;
  D3D9Dev_GetDeviceCaps(&caps);
  GRAPHICS_SYSTEM_STATE& system = g_GraphicsSystem;
  GD3D9.TextureStageCount = caps.MaxTextureBlendStages;
  // Capped at 8 whatever the driver reports; a count of 1 leaves MultiRenderTargets off.
  system.RenderTargetCount = int(std::min<DWORD>(caps.NumSimultaneousRTs, 8));
  system.MultiRenderTargets = system.RenderTargetCount > 1;
  GD3D9.TempRegister = (caps.PrimitiveMiscCaps & D3DPMISCCAPS_TSSARGTEMP) != 0;
  // The low word holds the version as major and minor bytes, so a capability of 0xFFFE0300 gives
  // 0x0300, which is 3.0.
  const DWORD vs = caps.VertexShaderVersion & 0xFFFF, ps = caps.PixelShaderVersion & 0xFFFF;
  GD3D9.VertexShader20 = vs >= 0x200;
  GD3D9.PixelShader20 = ps >= 0x200;
  // Version 3.0 counts only when both stages have it. With vertex shader 3.0 and pixel shader 2.0
  // both 3.0 flags stay off, while both 2.0 flags are on.
  GD3D9.VertexShader30 = GD3D9.PixelShader30 = vs >= 0x300 && ps >= 0x300;
  GD3D9.NativeSubtract = system.NativeSubtractBlend = (caps.PrimitiveMiscCaps & D3DPMISCCAPS_BLENDOP) != 0;
  system.Pow2Required = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
  system.SquareTextureOnly = (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0;
  system.NonPow2Conditional = (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) != 0;
  GD3D9.State.AlphaRef = 255;
  GD3D9.State.SettingsChanged = 1;
  // A driver that reports 0 gets a limit of 256. This has to come before the copies below, or the
  // front end would take 0 as its largest texture size.
  if (caps.MaxTextureWidth == 0) caps.MaxTextureWidth = 256;
  if (caps.MaxTextureHeight == 0) caps.MaxTextureHeight = 256;
  system.MaxTextureWidth = int(caps.MaxTextureWidth);
  system.MaxTextureHeight = int(caps.MaxTextureHeight);
  // The single limit is the smaller side, so that a square of this size fits: 8192 x 4096 gives
  // 4096.
  system.MaxTextureSize = std::min(system.MaxTextureWidth, system.MaxTextureHeight);
  // Zeroed first, so a failed query leaves both texts empty.
  D3DADAPTER_IDENTIFIER9 identifier{};
  D3D9_GetAdapterIdentifier(0, 0, &identifier);
  WriteLogFmtUTF16LE(u"Driver:%hs  Description:%hs", identifier.Driver, identifier.Description);
  StoreAdapterText(identifier.Driver, system.AdapterDriverName);
  StoreAdapterText(identifier.Description, system.AdapterDescription);
}

// Reports the format but refuses nothing: one outside the three listed is logged with its number
// and then with an empty name, and the start goes on.
void LogScreenFormat() {
  const D3DFORMAT f = GD3D9.ScreenFormat;
  if (f != D3DFMT_X8R8G8B8 && f != D3DFMT_R5G6B5 && f != D3DFMT_X1R5G5B5)
    WriteLogFmtUTF16LE(u"バックバッファが対応していないフォーマット %d です", int(f));
  WriteLogFmtUTF16LE(
      u"画面のフォーマットは %hs です",
      f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 ? Graphics_D3D9_FormatName(f) : "");
}

// Must run after ReadCapabilities, which fills the values printed here.
void LogCapabilities() {
  const D3DCAPS9& caps = GD3D9.Caps;
  WriteLogFmtUTF16LE(u"一度に描画できるプリミティブの最大数:%d", int(caps.MaxPrimitiveCount));
  WriteLogFmtUTF16LE(u"対応している最大頂点インデックス:%d", int(caps.MaxVertexIndex));
  WriteLogFmtUTF16LE(u"同時にレンダリングできるバッファの数:%d", g_GraphicsSystem.RenderTargetCount);
  WriteLogFmtUTF16LE(u"最大テクスチャサイズ　幅:%d 高さ:%d", int(caps.MaxTextureWidth), int(caps.MaxTextureHeight));
  WriteLogFmtUTF16LE(u"テクスチャステージテンポラリレジスタ：%s", GD3D9.TempRegister ? u"使用可" : u"使用不可");
  WriteLogFmtUTF16LE(u"減算合成のハードウェア対応：%s", GD3D9.NativeSubtract ? u"ネイティブ" : u"エミュレート");
  const unsigned deviceVs = caps.VertexShaderVersion & 0xFFFF;
  if (!GD3D9.MixedVertexProcessing) {
    WriteLogFmtUTF16LE(u"ハードウェア頂点シェーダーバージョンコード：%x", GD3D9.HardwareVertexShaderVersion);
    WriteLogFmtUTF16LE(u"エミュレーション頂点シェーダーバージョンコード：%x", deviceVs);
  } else {
    WriteLogFmtUTF16LE(u"ハードウェア頂点シェーダーバージョンコード：%x", deviceVs);
    WriteLogUTF16LE(u"エミュレーション頂点シェーダーバージョンコード：エミュレーション無し\n");
  }
  WriteLogFmtUTF16LE(u"ピクセルシェーダーバージョンコード：%x", unsigned(caps.PixelShaderVersion & 0xFFFF));
}

// Copies row by row because the two surfaces may have different pitches, each possibly wider than
// the pixels. At 256 pixels of 4 bytes, 1024 bytes are copied per row, while each pointer advances
// by its own pitch.
void CopyRows(const D3DLOCKED_RECT& from, const D3DLOCKED_RECT& to, int rows, int rowBytes) {
  for (int y = 0; y < rows; ++y)
    std::memcpy(static_cast<BYTE*>(to.pBits) + std::int64_t(y) * to.Pitch,
                static_cast<const BYTE*>(from.pBits) + std::int64_t(y) * from.Pitch, std::size_t(rowBytes));
}

// One pass of the measurement: the durations of both paths, -1 on failure.
void MeasureReadBack(int h, LONGLONG* lockTime, LONGLONG* copyTime) {
  *lockTime = *copyTime = -1;
  // Without a known pixel size or a back buffer both times stay -1, which the caller reads as a
  // path that can't be used.
  const COLOR_FORMAT* color = Graphics_D3D9_GetD3DFormatColorData(GD3D9.ScreenFormat);
  if (!color || !GD3D9.BackBufferSurface) return;
  const int rowBytes = h * color->bytesPerPixel;
  const RECT rect{0, 0, h, h};
  IDirect3DSurface9 *work = nullptr, *target = nullptr, *memory = nullptr;
  D3DLOCKED_RECT workLock{}, lock{};
  // The destination is created and locked before the clock starts, so that its cost falls on
  // neither path and both copy into the same memory.
  if (D3D9Dev_CreateOffscreenPlainSurface(UINT(h), UINT(h), GD3D9.ScreenFormat, D3DPOOL_SYSTEMMEM, &work, nullptr) !=
          D3D_OK ||
      D3D9Surf_LockRect(work, &workLock, &rect, D3DLOCK_READONLY) != D3D_OK) {
    D3D9_ReleaseAndClear(work);
    return;
  }
  LONGLONG start = GetSysPerformanceCounterValue();
  // Direct path: lock the back buffer itself. If the device refuses the lock, lockTime keeps its
  // -1 and the second path is still measured.
  if (D3D9Surf_LockRect(GD3D9.BackBufferSurface, &lock, &rect, D3DLOCK_READONLY) == D3D_OK) {
    CopyRows(lock, workLock, h, rowBytes);
    D3D9Surf_UnlockRect(GD3D9.BackBufferSurface);
    *lockTime = GetSysPerformanceCounterValue() - start;
  }
  start = GetSysPerformanceCounterValue();
  // Indirect path: copy to a temporary render target, then read that into system memory.
  // GetRenderTargetData needs a source without multisampling and a system memory surface of the
  // same size and format, hence the two matching surfaces. The chain stops at the first failure
  // and leaves the later pointers null.
  bool copied = D3D9Dev_CreateRenderTarget(UINT(h), UINT(h), GD3D9.ScreenFormat, D3DMULTISAMPLE_NONE, 0, FALSE, &target,
                                           nullptr) == D3D_OK &&
                D3D9Dev_CreateOffscreenPlainSurface(UINT(h), UINT(h), GD3D9.ScreenFormat, D3DPOOL_SYSTEMMEM, &memory,
                                                    nullptr) == D3D_OK &&
                D3D9Dev_StretchRect(GD3D9.BackBufferSurface, &rect, target, nullptr, D3DTEXF_NONE) == D3D_OK &&
                D3D9Dev_GetRenderTargetData(target, memory) == D3D_OK &&
                D3D9Surf_LockRect(memory, &lock, nullptr, D3DLOCK_READONLY) == D3D_OK;
  if (copied) {
    CopyRows(lock, workLock, h, rowBytes);
    D3D9Surf_UnlockRect(memory);
  }
  D3D9_ReleaseAndClear(target);
  D3D9_ReleaseAndClear(memory);
  // Taken after the releases, so the time covers creating and freeing the temporary surfaces as
  // well as the transfer.
  if (copied) *copyTime = GetSysPerformanceCounterValue() - start;
  D3D9Surf_UnlockRect(work);
  D3D9_ReleaseAndClear(work);
}

// Decides whether the back buffer is read by locking it or through a temporary render target. It
// needs ScreenFormat and the back buffer surface, so CreateDevice calls it last.
void ChooseReadBackPath() {
  GD3D9.BackBufferLock = 0;
  const int h = Graphics_D3D9_ReadBackSquareSize(g_GraphicsScreen.Width, g_GraphicsScreen.Height);
  LONGLONG lockTime = -1, copyTime = -1;
  // Each pass starts by resetting both times, so only the third pass counts in the comparison.
  for (int pass = 0; pass < 3; ++pass) MeasureReadBack(h, &lockTime, &copyTime);
  // One failed path is enough to leave the lock turned off, since there is then nothing to
  // compare.
  if (lockTime < 0 || copyTime < 0) {
    WriteLogUTF16LE(u"バックバッファはロックできません\n");
    return;
  }
  WriteLogFmtUTF16LE(u"バックバッファロック転送の時間:%dnsec  一時的な描画可能バッファを使用した転送の時間:%dnsec",
                     PerfCountToNanoSeconds(lockTime), PerfCountToNanoSeconds(copyTime));
  // The lock has to be strictly faster; equal times choose the temporary render target.
  GD3D9.BackBufferLock = lockTime < copyTime;
  WriteLogUTF16LE(GD3D9.BackBufferLock ? u"バックバッファロックを使用します\n"
                                       : u"バックバッファロックを使用しません\n");
}

}  // namespace

// Finds the largest power of two, at most 256, that fits both screen sides. A 640 x 480 screen
// gives 256, and 200 x 150 gives 128 because 150 is below 256 but not below 128. The result never
// drops under 1, even for a size of 0.
int Graphics_D3D9_ReadBackSquareSize(int screenWidth, int screenHeight) {
  int h = 256;
  while (h > 1 && (screenWidth < h || screenHeight < h)) h /= 2;
  return h;
}

// Selects Direct3D 9 ahead of the start and returns -1 once the graphics system has started.
// Software rendering and Direct3D 11 are turned off in either case; a flag of 0 also rules out the
// Ex interface, and any other value permits it.
int Graphics_D3D9_SelectExDevice(int flag) {
  if (g_GraphicsSystem.Started) return -1;
  AllowDirect3D9Ex(1);
  g_GraphicsSystem.SoftwareWanted = 0;
  g_GraphicsSystem.Direct3D11NotAllowed = 1;
  g_GraphicsSystem.Direct3D9ExNotAllowed = flag == 0;
  return 0;
}

// Replaces the device and rebuilds what depends on it. It returns 0 on success, -1 on failure and
// passes on other results of the device creation, among them the -2 that Initialize answers by
// making the object again.
int Graphics_D3D9_CreateDevice() {
  if (!D3D9_IsValid()) return -1;
  D3D9Dev_Release();
  GD3D9.SceneOpen = 0;
  // Multisampling is dropped below shader model level 200. This comes before the creation because
  // the device, the depth buffer and the sub back buffer have to agree on the sample settings.
  if (GetShaderModelLevel() < 200) g_GraphicsScreen.SampleCount = g_GraphicsScreen.SampleQuality = 0;
  const int made = CreateDeviceObjectWithFallbacks();
  if (made != 0) return made;
  DDraw7_InitializeVSyncWait();
  GRAPHICS_D3D9_STATE_CACHE& cache = GD3D9.State;
  // These pointers belong to the device just released. If they stayed, a new object at the same
  // address could be taken for one already set.
  cache.VertexDeclaration = nullptr;
  cache.VertexShader = nullptr;
  cache.PixelShader = nullptr;
  cache.VertexBuffer = nullptr;
  cache.IndexBuffer = nullptr;
  cache.FVF = 0;
  for (auto*& target : cache.RenderTargets) target = nullptr;
  D3D9Dev_GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &GD3D9.BackBufferSurface);
  WriteLogUTF16LE(u"成功\n");
  StoreMonitorRect();
  ReadCapabilities();
  D3DSURFACE_DESC desc{};
  // The format comes from the surface the device really made, not from the one requested. With no
  // back buffer the zeroed description gives format 0, D3DFMT_UNKNOWN.
  if (GD3D9.BackBufferSurface) GD3D9.BackBufferSurface->GetDesc(&desc);
  GD3D9.ScreenFormat = desc.Format;
  LogScreenFormat();
  // Needs ScreenFormat from above; a failure here ends the creation before the read-back
  // measurement.
  if (Graphics_D3D9_SetupFormatTable() != 0) return -1;
  LogCapabilities();
  ChooseReadBackPath();
  return 0;
}

// Makes the 16-bit depth buffer for the current screen size, replacing an earlier one, then binds
// and clears it. It needs a device and returns -1 without one.
int Graphics_D3D9_CreateZBuffer() {
  if (!GD3D9.Device) return -1;
  D3D9_ReleaseAndClear(GD3D9.DepthBufferSurface);
  WriteLogUTF16LE(u"Ｚバッファを作成します.... ");
  // Rounding up keeps the buffer at least as large as the render target, as Direct3D 9 demands of
  // a bound depth surface: 640 x 480 gives 1024 x 512.
  GD3D9.DepthBufferWidth = PowerOfTwoAtLeast(g_GraphicsScreen.Width);
  GD3D9.DepthBufferHeight = PowerOfTwoAtLeast(g_GraphicsScreen.Height);
  GD3D9.DepthBufferBits = 16;
  // The sample settings are the screen's own, since a depth surface must match the multisampling
  // of the target it is used with.
  if (D3D9Dev_CreateDepthStencilSurface(
          GD3D9.DepthBufferWidth, GD3D9.DepthBufferHeight, GD3D9.FormatTable[D3D9_DEPTH_KIND_16],
          D3DMULTISAMPLE_TYPE(g_GraphicsScreen.SampleCount), DWORD(g_GraphicsScreen.SampleQuality), TRUE,
          &GD3D9.DepthBufferSurface, nullptr) != D3D_OK) {
    GD3D9.DepthBufferSurface = nullptr;
    WriteLogUTF16LE(u"Ｚバッファの作成に失敗しました\n");
    return -1;
  }
  D3D9Dev_SetDepthStencilSurface(GD3D9.DepthBufferSurface);
  // 1.0 is the far end of the depth range, so the first drawing with a less-or-equal test passes
  // everywhere.
  D3D9Dev_Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  WriteLogUTF16LE(u"成功\n");
  return 0;
}

// Makes an off-screen surface that stands in for the back buffer as render target 0 and moves the
// current picture onto it. Calling it again once the surface exists does nothing and returns 0.
int Graphics_D3D9_SetupSubBackBuffer() {
  if (GD3D9.SubBackBufferSurface) return 0;
  if (!GD3D9.Device) return -1;
  // Waiting vertices are drawn first, so that the copy of the back buffer below includes them.
  Graphics_D3D9_FlushAll(0);
  Graphics_D3D9_EndOpenScene();
  GD3D9.SubBackBufferTexture = nullptr;
  const int width = g_GraphicsScreen.Width, height = g_GraphicsScreen.Height;
  GD3D9.SubBackBufferFormat = GD3D9.ScreenFormat;
  // A Direct3D 9 texture can't be multisampled, so only a screen without multisampling gets the
  // texture form; the others go straight to the plain render target.
  if (g_GraphicsScreen.SampleCount == 0 && g_GraphicsScreen.SampleQuality == 0) {
    const bool pow2 = g_GraphicsSystem.Pow2Required != 0;
    // On a device that needs power-of-two textures, a 1280 x 720 screen gets a 2048 x 1024
    // texture.
    GD3D9.SubBackBufferWidth = pow2 ? int(PowerOfTwoAtLeast(width)) : width;
    GD3D9.SubBackBufferHeight = pow2 ? int(PowerOfTwoAtLeast(height)) : height;
    if (D3D9Dev_CreateTexture_ASync(UINT(GD3D9.SubBackBufferWidth), UINT(GD3D9.SubBackBufferHeight), 1,
                                    D3DUSAGE_RENDERTARGET, GD3D9.ScreenFormat, D3DPOOL_DEFAULT,
                                    &GD3D9.SubBackBufferTexture, nullptr, 0) == D3D_OK) {
      if (D3D9Tex_GetSurfaceLevel_ASync(GD3D9.SubBackBufferTexture, 0, &GD3D9.SubBackBufferSurface, 0) != D3D_OK) {
        GD3D9.SubBackBufferSurface = nullptr;
        WriteLogUTF16LE(u"サブバックバッファ用テクスチャのサーフェスアドレスの取得に失敗しました\n");
        return -1;
      }
    } else {
      // A refused texture is not the end: the surface is still null, so the plain render target
      // below is tried at the exact screen size.
      GD3D9.SubBackBufferTexture = nullptr;
      WriteLogFmtUTF16LE(u"サブバックバッファ用テクスチャの作成に失敗しました  Format:%d  SizeX:%d  SizeY:%d \n",
                         int(GD3D9.ScreenFormat), GD3D9.SubBackBufferWidth, GD3D9.SubBackBufferHeight);
    }
  }
  if (!GD3D9.SubBackBufferSurface) {
    GD3D9.SubBackBufferWidth = width;
    GD3D9.SubBackBufferHeight = height;
    if (D3D9Dev_CreateRenderTarget(
            UINT(width), UINT(height), GD3D9.ScreenFormat, D3DMULTISAMPLE_TYPE(g_GraphicsScreen.SampleCount),
            DWORD(g_GraphicsScreen.SampleQuality), FALSE, &GD3D9.SubBackBufferSurface, nullptr) != D3D_OK) {
      GD3D9.SubBackBufferSurface = nullptr;
      WriteLogUTF16LE(u"サブバックバッファの作成に失敗しました\n");
      return -1;
    }
  }
  D3D9Dev_StretchRect(GD3D9.BackBufferSurface, nullptr, GD3D9.SubBackBufferSurface, nullptr, D3DTEXF_NONE);
  // The picture has been copied by now, so the back buffer can be blacked out; the other order
  // would lose it.
  D3D9Dev_ColorFill(GD3D9.BackBufferSurface, nullptr, 0);
  // ForceAll is raised just for this one target change and then put back to the value the caller
  // had.
  const int force = GD3D9.State.ForceAll;
  GD3D9.State.ForceAll = 1;
  Graphics_D3D9_State_SetRenderTarget(GD3D9.SubBackBufferSurface, 0);
  GD3D9.State.ForceAll = force;
  return 0;
}

// Builds a 128 x 128 x 128 table addressed by red, green and blue along x, y and z. A default-pool
// volume can't be filled through a lock here, so the texels are written to a system memory twin
// and uploaded with UpdateTexture. Each volume takes 8 MiB, and the twin is freed at the end.
int Graphics_D3D9_CreateRgbToMaxBrightTexture() {
  if (!GD3D9.Device) return -1;
  IDirect3DVolumeTexture9* source = nullptr;
  // Shared way out: logs the message and frees whichever volumes exist, so that
  // RgbToMaxBrightTexture is null after a failure.
  auto fail = [&](const char16_t* message) {
    WriteLogUTF16LE(message);
    D3D9_ReleaseAndClear(source);
    D3D9_ReleaseAndClear(GD3D9.RgbToMaxBrightTexture);
    return -1;
  };
  if (D3D9Dev_CreateVolumeTexture(128, 128, 128, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &GD3D9.RgbToMaxBrightTexture,
                                  nullptr) != D3D_OK) {
    GD3D9.RgbToMaxBrightTexture = nullptr;
    return fail(u"RGBカラーを輝度を最大にしたRGB値に変換するためのボリュームテクスチャの作成に失敗しました\n");
  }
  if (D3D9Dev_CreateVolumeTexture(128, 128, 128, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &source, nullptr) !=
      D3D_OK) {
    source = nullptr;
    return fail(u"RGBカラーを輝度を最大にしたRGB値に変換するための転送元用ボリュームテクスチャの作成に失敗しました\n");
  }
  D3DLOCKED_BOX box{};
  if (source->LockBox(0, &box, nullptr, 0) != D3D_OK)
    return fail(
        u"RGBカラーを輝度を最大にしたRGB値に変換するための転送元用ボリュームテクスチャのロックに失敗しました\n");
  for (int z = 0; z < 128; ++z)
    for (int y = 0; y < 128; ++y) {
      // Slices and rows are stepped by the pitches the lock returned, which may be larger than 128
      // x 4 bytes a row.
      BYTE* row = static_cast<BYTE*>(box.pBits) + std::int64_t(z) * box.SlicePitch + std::int64_t(y) * box.RowPitch;
      for (int x = 0; x < 128; ++x) {
        BYTE* texel = row + x * 4;
        // The darkest corner, where all three channels lie below 16, is set to white instead of
        // being scaled up.
        if (x < 8 && y < 8 && z < 8) {
          texel[0] = texel[1] = texel[2] = 255;
        } else {
          // Each index stands for two colour steps, so index 5 is colour 10 and index 127 is 254.
          // X8R8G8B8 lies in memory as blue, green, red, which is why red goes to texel[2] and
          // blue to texel[0].
          Graphics_RgbToMaxBrightRgb(2 * x, 2 * y, 2 * z, &texel[2], &texel[1], &texel[0]);
        }
        texel[3] = 255;
      }
    }
  source->UnlockBox(0);
  D3D9Dev_UpdateTexture(source, GD3D9.RgbToMaxBrightTexture);
  D3D9_ReleaseAndClear(source);
  return 0;
}

// Brings up the whole back end in order of dependence: DLL, DirectDraw helper, object, device,
// depth buffer, shaders. HardwareActive is 1 only after all required steps have succeeded.
int Graphics_D3D9_Initialize() {
  g_GraphicsSystem.HardwareActive = 0;
  if (D3D9_LoadDLL() != 0) return -1;
  if (DDraw7_Create() != 0) {
    FailStart();
    return -1;
  }
  // The loop repeats only for -2, which asks for a new Direct3D object before the device is tried
  // again.
  for (;;) {
    if (D3D9_CreateObject() != 0) {
      FailStart();
      return -1;
    }
    const int made = Graphics_D3D9_CreateDevice();
    if (made == -2) continue;
    if (made != 0) {
      FailStart();
      return -1;
    }
    break;
  }
  if (Graphics_D3D9_CreateZBuffer() != 0) {
    FailStart();
    return -1;
  }
  // Shaders are optional: their setup clears ShadersUsable on failure and the start still
  // succeeds. The results of the three calls that follow are ignored in the same way.
  Graphics_D3D9_Shader_Setup();
  if (g_GraphicsSystem.ShadersUsable) {
    Graphics_D3D9_CreateVertexDeclarations();
    Graphics_D3D9_CreateRgbToMaxBrightTexture();
    if (FullScreenScaled()) Graphics_D3D9_SetupSubBackBuffer();
  }
  g_GraphicsSystem.HardwareActive = 1;
  return 0;
}

// Starts the device and then prepares the shader constants; a failed start returns before these
// two constant calls.
int Graphics_D3D9_InitializeFirstStage() {
  if (Graphics_D3D9_Initialize() != 0) return -1;
  Graphics_D3D9_ShaderConstant_Initialize(&GD3D9.Constants);
  Graphics_D3D9_ShaderConstant_ApplyUseMask(&GD3D9.Constants, 1);
  return 0;
}

// Ends an open scene before switching the mode. It returns 0 in every case, also without a device.
int Graphics_D3D9_SetGDIDialogMode(int enable) {
  if (!GD3D9.Device) return 0;
  Graphics_D3D9_EndOpenScene();
  D3D9Dev_SetDialogBoxMode(enable ? TRUE : FALSE);
  return 0;
}

// Puts the device, the state cache and the draw settings into one known state. Many values go
// directly to the device, so each matching cache field is written by hand; a mismatch would make
// later state changes be skipped or repeated. Without a device it does nothing and returns 0.
int Graphics_D3D9_ResetDefaultStates() {
  if (!GD3D9.Device) return 0;
  Graphics_D3D9_InitializeVertexBatch();
  GRAPHICS_D3D9_STATE_CACHE& cache = GD3D9.State;
  Graphics_D3D9_State_InitializeCache(g_GraphicsScreen.Width, g_GraphicsScreen.Height);
  // Columns are magnification, minification and mip filter. The anisotropic row uses linear for
  // the mip filter, because Direct3D 9 has no anisotropic filtering between mip levels.
  static const DWORD kFilters[3][3] = {{D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_POINT},
                                       {D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
                                       {D3DTEXF_ANISOTROPIC, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR}};
  // A mode outside 0 to 2 falls back to 1, linear, which keeps the table index in range.
  const int mode = g_DrawState.SamplingMode >= 0 && g_DrawState.SamplingMode <= 2 ? g_DrawState.SamplingMode : 1;
  for (int i = 0; i < D3D9_STAGE_NUM; ++i) {
    D3D9_SAMPLER_CACHE& sampler = cache.Samplers[i];
    // Pointers, so that the correction below is stored in the front end's draw state too: 0 is no
    // valid address mode and becomes clamp.
    int* modes[3] = {&g_DrawState.TextureAddressU[i], &g_DrawState.TextureAddressV[i], &g_DrawState.TextureAddressW[i]};
    for (int* m : modes)
      if (*m == 0) *m = D3DTADDRESS_CLAMP;
    sampler.AddressU = *modes[0];
    sampler.AddressV = *modes[1];
    sampler.AddressW = *modes[2];
    D3D9Dev_SetSamplerState(DWORD(i), D3DSAMP_ADDRESSU, DWORD(sampler.AddressU));
    D3D9Dev_SetSamplerState(DWORD(i), D3DSAMP_ADDRESSV, DWORD(sampler.AddressV));
    D3D9Dev_SetSamplerState(DWORD(i), D3DSAMP_ADDRESSW, DWORD(sampler.AddressW));
    sampler.MagFilter = int(kFilters[mode][0]);
    sampler.MinFilter = int(kFilters[mode][1]);
    sampler.MipFilter = int(kFilters[mode][2]);
    D3D9Dev_SetSamplerState(DWORD(i), D3DSAMP_MAGFILTER, kFilters[mode][0]);
    D3D9Dev_SetSamplerState(DWORD(i), D3DSAMP_MINFILTER, kFilters[mode][1]);
    D3D9Dev_SetSamplerState(DWORD(i), D3DSAMP_MIPFILTER, kFilters[mode][2]);
    sampler.MaxAnisotropy = 1;
  }
  // Vertex texture samplers have their own numbers, four in a row from D3DVERTEXTEXTURESAMPLER0,
  // and the stage loop above does not reach them. They get point sampling of the base level only.
  for (DWORD v = 0; v < 4; ++v) {
    const DWORD s = D3DVERTEXTEXTURESAMPLER0 + v;
    for (DWORD address : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_ADDRESSW})
      D3D9Dev_SetSamplerState(s, address, D3DTADDRESS_CLAMP);
    D3D9Dev_SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    D3D9Dev_SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    D3D9Dev_SetSamplerState(s, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
  }
  const float fogStart = 0.0f, fogEnd = 1.0f;
  DWORD start = 0, end = 0;
  // Fog distances are passed as the bits of a float inside a DWORD, so 1.0f is sent as 0x3F800000;
  // a plain conversion would send the integer 1.
  std::memcpy(&start, &fogStart, 4);
  std::memcpy(&end, &fogEnd, 4);
  const DWORD states[][2] = {{D3DRS_CULLMODE, D3DCULL_NONE},
                             {D3DRS_LIGHTING, 1},
                             {D3DRS_SHADEMODE, D3DSHADE_FLAT},
                             {D3DRS_DITHERENABLE, 0},
                             {D3DRS_SPECULARENABLE, 1},
                             {147 /* ambient material source */, D3DMCS_MATERIAL},
                             {143 /* normalize normals */, 1},
                             {D3DRS_FOGENABLE, 0},
                             {D3DRS_FOGVERTEXMODE, D3DFOG_NONE},
                             {D3DRS_FOGCOLOR, 0},
                             {D3DRS_FOGSTART, start},
                             {D3DRS_FOGEND, end}};
  for (const auto& s : states) D3D9Dev_SetRenderState(s[0], s[1]);
  D3D9Dev_GetMaterial(&cache.Material);
  cache.ZWriteEnable = 0;
  cache.CullMode = 0;
  // Drawing goes to the sub back buffer whenever one exists, so the cache has to name that surface
  // and not the real back buffer.
  cache.RenderTargets[0] = GD3D9.SubBackBufferSurface ? GD3D9.SubBackBufferSurface : GD3D9.BackBufferSurface;
  GRAPHICS_D3D9_DRAW_SETTINGS& draw = GD3D9.Draw;
  // Clears all draw settings, so the non-zero defaults have to be set after this line.
  draw = GRAPHICS_D3D9_DRAW_SETTINGS{};
  draw.AlphaTestMode = -1;
  draw.BlendDirty = 1;
  cache.SettingsChanged = 1;
  GD3D9.Batch.DrawColor = 0xFFFFFFFF;
  // Runs once the cache and the draw settings are complete, and before the scene is opened.
  Graphics_D3D9_State_RefreshAll();
  Graphics_D3D9_BeginScene();
  Graphics_D3D9_PrepareDraw(0);
  // Reserving may give no memory, in which case the clearing is skipped.
  if (BYTE* point = Graphics_D3D9_ReserveVertices(1, D3DPT_POINTLIST)) std::memset(point, 0, 8);
  return 0;
}

// Returns the result of the reset, which is 0 with or without a device.
int Graphics_D3D9_State_SetInitialState() {
  // The filters make their shaders again on this device.
  ResetFilterShaderHandles();
  return Graphics_D3D9_ResetDefaultStates();
}

}  // namespace ViRer
