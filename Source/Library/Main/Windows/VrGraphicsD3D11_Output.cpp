// Output windows with their swap chains, the main swap chain's full-screen
// state, and the sub back buffer.
#include <algorithm>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/Windows/VrInputWin.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMask_Internal.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/user/User.h"

namespace ViRer {

namespace {

// For the DXGI objects, which are released directly, while textures and views go through
// ReleaseCounted. The pointer is nulled afterwards, so a second call does nothing.
template <class Object>
void ReleaseAndClear(Object*& object) {
  if (object) object->Release();
  object = nullptr;
}

// The index is worked out by pointer subtraction, so the record must be an element of
// GD3D11.OutputWindows and not a copy. The back buffer and its views go before the swap chain they
// came from. Window, MainTarget and Used are left as they are, which lets Recreate build a new
// chain from the same record.
void ReleaseRecordObjects(D3D11_OUTPUT_WINDOW& record) {
  Graphics_D3D11_OutputWindow_ReleaseBuffer(int(&record - GD3D11.OutputWindows));
  ReleaseAndClear(record.Output1);
  ReleaseAndClear(record.Output);
  ReleaseAndClear(record.SwapChain);
}

// Releases an object through its counting wrapper and forgets it.
template <class Object>
void ReleaseCounted(Object*& object, int (*release)(Object*)) {
  if (object) release(object);
  object = nullptr;
}

// Covers the 256 slots of the table; it does not tell whether a slot is in use.
bool ValidIndex(int index) { return index >= 0 && index <= 255; }

// Unbinds the record's back buffer from the cached targets; the index it
// had there, or -1.
int UnbindBackBuffer(D3D11_OUTPUT_WINDOW& record) {
  for (int i = 0; i < 8; ++i) {
    // The null test matters: without it a record that has no back buffer would match the first
    // empty target slot.
    if (record.BackBuffer && GD3D11.State.TargetTexture[i] == record.BackBuffer) {
      Graphics_D3D11_State_SetRenderTarget(nullptr, nullptr, i);
      return i;
    }
  }
  return -1;
}

// Takes the index UnbindBackBuffer returned; -1 means the buffer was not bound, and the targets
// stay untouched. SetupBuffer must have run in between, so that the record holds the new texture
// and view.
void RebindBackBuffer(D3D11_OUTPUT_WINDOW& record, int index) {
  if (index >= 0) Graphics_D3D11_State_SetRenderTarget(record.BackBuffer, record.BackBufferRTV, index);
}

// A refresh rate of 0 counts as unset and becomes 60. Callers pair the result with a denominator
// of 1, so it reads as 60/1 Hz.
UINT RefreshNumerator() { return g_GraphicsScreen.RefreshRate ? UINT(g_GraphicsScreen.RefreshRate) : 60; }

// Settles the multisampling and writes the outcome back to g_GraphicsScreen, so that the sub back
// buffer is later made with the same values. With 4 samples requested on a feature level below
// 10_0, the result is 1 sample with quality 0, and no multisample texture is made for the sub back
// buffer.
void ChooseSamples(UINT* count, UINT* quality) {
  *count = g_GraphicsScreen.SampleCount > 1 ? UINT(g_GraphicsScreen.SampleCount) : 1;
  *quality = UINT(g_GraphicsScreen.SampleQuality);
  if (*count > 1 && GD3D11.FeatureLevel >= D3D_FEATURE_LEVEL_10_0)
    D3D11Dev_CheckMultiSampleParam(DXGI_FORMAT_R8G8B8A8_UNORM, count, quality, 0);
  else
    *count = 1, *quality = 0;
  g_GraphicsScreen.SampleCount = int(*count);
  g_GraphicsScreen.SampleQuality = int(*quality);
}

// Drops whatever the record already holds, such as a swap chain whose output could not be found,
// and returns the -1 that the caller passes on.
int FailSwapChain(D3D11_OUTPUT_WINDOW& record, HRESULT result) {
  WriteLogFmtW(u"失敗 エラーコード：0x%08x", unsigned(result));
  ReleaseRecordObjects(record);
  return -1;
}

}  // namespace

// Reads Window and MainTarget from the record, so both must be set beforehand. It fills the swap
// chain, its description and the outputs; the back buffer and its views are left to SetupBuffer.
int Graphics_D3D11_CreateSwapChain(int index) {
  D3D11_OUTPUT_WINDOW& record = GD3D11.OutputWindows[index];
  UINT width = 0, height = 0;
  BOOL windowed = TRUE;
  // Only the main window can take exclusive full screen, and only when the resolution mode is not
  // 0. In mode 0 the full-screen picture goes through a windowed swap chain of the effective
  // screen size.
  record.ExclusiveFullScreen = record.MainTarget && !IsWindowModeActive() && GetFullScreenResolutionMode() != 0;
  if (record.ExclusiveFullScreen) {
    // Must come before the two reads below, because the swap chain takes its size from the chosen
    // display mode.
    SelectFullScreenDisplayMode();
    width = UINT(g_GraphicsScreen.DisplayModeWidth);
    height = UINT(g_GraphicsScreen.DisplayModeHeight);
    windowed = FALSE;
    GD3D11.FullscreenState = 1;
    WriteLogFmtW(u"[フルスクリーンモード %dx%d]", int(width), int(height));
  } else if (record.MainTarget) {
    int w = 0, h = 0;
    GetEffectiveScreenSize(&w, &h);
    width = UINT(w);
    height = UINT(h);
    GD3D11.FullscreenState = 0;
    const RECT& r = g_WindowSystemState.WindowRect;
    WriteLogFmtW(u"[ウインドウモード %dx%d ( %d, %d )-( %d, %d )]", w, h, r.left, r.top, r.right, r.bottom);
  } else {
    RECT client{}, window{};
    GetClientRect(record.Window, &client);
    GetWindowRect(record.Window, &window);
    // A window that is not the main target gets buffers as large as its own client area, whatever
    // the screen size is.
    width = UINT(client.right - client.left);
    height = UINT(client.bottom - client.top);
    GD3D11.FullscreenState = 0;
    WriteLogFmtW(u"[ウインドウモード %dx%d ( %d, %d )-( %d, %d ) Not Main Target]", int(width), int(height),
                 window.left, window.top, window.right, window.bottom);
  }
  UINT samples = 1, quality = 0;
  ChooseSamples(&samples, &quality);
  HRESULT result;
  // Both branches ask for the same chain: two buffers, 8-bit RGBA and the settled sample values.
  // With Factory2 the refresh rate and the windowed flag travel in a separate full-screen
  // description; the older call takes them in the one description.
  if (GD3D11.Factory2) {
    WriteLogUTF16LE(u"IDXGISwapChain2 を作成します.... ");
    // The shader input usage is what allows SetupBuffer to create a shader resource view on the
    // back buffer.
    DXGI_SWAP_CHAIN_DESC1 desc{width,
                               height,
                               DXGI_FORMAT_R8G8B8A8_UNORM,
                               FALSE,
                               {samples, quality},
                               DXGI_USAGE_SHADER_INPUT | DXGI_USAGE_RENDER_TARGET_OUTPUT,
                               2,
                               0,
                               0,
                               0,
                               DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH};
    DXGI_SWAP_CHAIN_FULLSCREEN_DESC fullscreen{{RefreshNumerator(), 1}, 0, 0, windowed};
    IDXGISwapChain1* chain = nullptr;
    result = DXGIFactory2_CreateSwapChainForHwnd(record.Window, &desc, &fullscreen, nullptr, &chain);
    // IDXGISwapChain1 derives from IDXGISwapChain, so the pointer is stored without a query, and
    // the record takes over its one reference.
    record.SwapChain = chain;
  } else {
    WriteLogUTF16LE(u"IDXGISwapChain を作成します.... ");
    DXGI_SWAP_CHAIN_DESC desc{};
    desc.BufferDesc = {width, height, {RefreshNumerator(), 1}, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 0};
    desc.SampleDesc = {samples, quality};
    desc.BufferUsage = DXGI_USAGE_SHADER_INPUT | DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 2;
    desc.OutputWindow = record.Window;
    desc.Windowed = windowed;
    desc.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
    result = DXGIFactory_CreateSwapChain(&desc, &record.SwapChain);
  }
  // Success is judged by the pointer and not by the HRESULT, so a chain that arrives with another
  // status code is still accepted; the code is logged below.
  if (!record.SwapChain) return FailSwapChain(record, result);
  // Stops DXGI from reacting to Alt+Enter and window changes by itself, which leaves full-screen
  // switches to this code.
  DXGIFactory_MakeWindowAssociation(record.Window, DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER);
  WriteLogUTF16LE(u"成功\n");
  WriteLogFmtW(GD3D11.Factory2 ? u"IDXGIFactory2->CreateSwapChainForHwnd の戻り値：0x%08x"
                               : u"IDXGIFactory->CreateSwapChain の戻り値：0x%08x",
               unsigned(result));
  // Read back from the chain because others depend on it: Add and Remove find a window by
  // OutputWindow, and Present compares the buffer size with the client area.
  D3DObj_GetDesc(record.SwapChain, &record.SwapChainDesc);
  WriteLogUTF16LE(u"IDXGIOutput を取得します.... ");
  // The output is kept for entering full screen and for waiting on the vertical blank.
  result = DXGISwapChain_GetContainingOutput(record.SwapChain, &record.Output);
  if (result != S_OK) return FailSwapChain(record, result);
  // Output1 is optional: when the interface is not supported the pointer stays null, which the
  // release code accepts.
  record.Output->QueryInterface(IID_IDXGIOutput1, reinterpret_cast<void**>(&record.Output1));
  WriteLogUTF16LE(u"成功\n");
  return 0;
}

// Overwrites the three back buffer pointers without releasing them, so the old ones must be gone
// before the call. The texture comes first because both views are made from it. On failure the
// parts already made stay in the record, where ReleaseBuffer can free them.
int Graphics_D3D11_OutputWindow_SetupBuffer(int index) {
  if (!ValidIndex(index)) return -1;
  D3D11_OUTPUT_WINDOW& record = GD3D11.OutputWindows[index];
  if (DXGISwapChain_GetBuffer(record.SwapChain, 0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&record.BackBuffer)) !=
      S_OK) {
    WriteLogUTF16LE(u"スワップチェインのバッファの ID3D11Texture2D の取得に失敗しました\n");
    return -1;
  }
  D3D11Texture2D_GetDesc(record.BackBuffer, &record.BackBufferDesc);
  // A null description makes the view cover the whole texture in its own format and sample layout,
  // so the same call serves single-sampled and multisampled chains.
  if (D3D11Dev_CreateShaderResourceView(record.BackBuffer, nullptr, &record.BackBufferSRV) != S_OK) {
    WriteLogUTF16LE(u"スワップチェインのバッファの ID3D11ShaderResourceView の作成に失敗しました\n");
    return -1;
  }
  if (D3D11Dev_CreateRenderTargetView(record.BackBuffer, nullptr, &record.BackBufferRTV) != S_OK) {
    WriteLogUTF16LE(u"スワップチェインのバッファの ID3D11RenderTargetView の作成に失敗しました\n");
    return -1;
  }
  return 0;
}

// Keeps the swap chain and drops only what refers to its buffer. Missing parts are skipped, so
// calling it on an empty or half-built record also returns 0.
int Graphics_D3D11_OutputWindow_ReleaseBuffer(int index) {
  if (!ValidIndex(index)) return -1;
  D3D11_OUTPUT_WINDOW& record = GD3D11.OutputWindows[index];
  ReleaseCounted(record.BackBufferSRV, &D3D11SRV_Release);
  ReleaseCounted(record.BackBufferRTV, &D3D11RTV_Release);
  ReleaseCounted(record.BackBuffer, &D3D11Tex2D_Release);
  return 0;
}

// Returns the slot index, which the other output window calls take. A window that already has a
// record gets its existing index back, and mainTarget is then ignored.
int Graphics_D3D11_OutputWindow_Add(HWND window, int mainTarget) {
  LoadSystemFunctionTable();
  int seen = 0, freeIndex = -1;
  // Stops once as many used slots were seen as OutputWindowCount says, so the count must agree
  // with the Used flags. With slots 0 and 2 in use and a count of 2, slot 1 is noted as free and
  // the loop ends after slot 2.
  for (int i = 0; i < 256 && seen < GD3D11.OutputWindowCount; ++i) {
    D3D11_OUTPUT_WINDOW& record = GD3D11.OutputWindows[i];
    if (!record.Used) {
      freeIndex = i;
      continue;
    }
    ++seen;
    if (record.SwapChainDesc.OutputWindow == window) return i;
  }
  // Reached when there was no gap before the last used slot. With only slot 0 in use the loop
  // above leaves -1, and this one finds slot 1. If all 256 slots are taken, the call fails.
  if (freeIndex < 0)
    for (int i = 0; i < 256 && freeIndex < 0; ++i)
      if (!GD3D11.OutputWindows[i].Used) freeIndex = i;
  if (freeIndex < 0) return -1;
  D3D11_OUTPUT_WINDOW& record = GD3D11.OutputWindows[freeIndex];
  // Clears pointers and descriptions left by an earlier window in this slot. Window and MainTarget
  // must follow before CreateSwapChain, which reads them.
  record = D3D11_OUTPUT_WINDOW{};
  record.Window = window;
  record.MainTarget = mainTarget;
  if (Graphics_D3D11_CreateSwapChain(freeIndex) != 0 || Graphics_D3D11_OutputWindow_SetupBuffer(freeIndex) != 0) {
    ReleaseRecordObjects(record);
    return -1;
  }
  // Set only once the chain and its buffer exist, so a failed attempt leaves the slot free and the
  // count unchanged.
  record.Used = 1;
  ++GD3D11.OutputWindowCount;
  return freeIndex;
}

// Replaces the swap chain but keeps the slot, so the index stays valid. CreateSwapChain decides
// again between exclusive full screen and windowed, which a plain resize cannot do.
int Graphics_D3D11_OutputWindow_Recreate(int index) {
  if (!ValidIndex(index)) return -1;
  D3D11_OUTPUT_WINDOW& record = GD3D11.OutputWindows[index];
  // Has to happen before the release, since the slot is found by comparing the old texture's
  // address.
  int bound = UnbindBackBuffer(record);
  // DXGI does not allow a swap chain to be released while it is in full-screen state, so it goes
  // back to windowed first.
  if (record.ExclusiveFullScreen && record.SwapChain)
    DXGISwapChain_SetFullscreenState(record.SwapChain, FALSE, nullptr);
  ReleaseRecordObjects(record);
  if (Graphics_D3D11_CreateSwapChain(index) != 0) {
    ReleaseRecordObjects(record);
    return -1;
  }
  if (Graphics_D3D11_OutputWindow_SetupBuffer(index) != 0) return -1;
  RebindBackBuffer(record, bound);
  return 0;
}

// Keeps the swap chain and exchanges only its buffers. A zero size is refused here, because DXGI
// would take it as a request to use the window's client size.
int Graphics_D3D11_OutputWindow_ResizeBackBuffer(int index, int width, int height) {
  if (width == 0 || height == 0 || !ValidIndex(index)) return -1;
  D3D11_OUTPUT_WINDOW& record = GD3D11.OutputWindows[index];
  if (!record.SwapChain) return -1;
  int bound = UnbindBackBuffer(record);
  // ResizeBuffers fails while any reference to a back buffer remains, so the binding, the texture
  // and both views must all be gone by now.
  Graphics_D3D11_OutputWindow_ReleaseBuffer(index);
  if (DXGISwapChain_ResizeBuffers(record.SwapChain, 2, UINT(width), UINT(height), DXGI_FORMAT_R8G8B8A8_UNORM, 0) !=
      S_OK) {
    WriteLogUTF16LE(u"バックバッファのサイズ変更に失敗しました\n");
    return -1;
  }
  // Without this update Present would keep seeing the old size and resize again on every call.
  D3DObj_GetDesc(record.SwapChain, &record.SwapChainDesc);
  if (Graphics_D3D11_OutputWindow_SetupBuffer(index) != 0) return -1;
  RebindBackBuffer(record, bound);
  return 0;
}

// A non-null window decides which record goes and the given index is ignored; the index counts
// only when the window is null. Returns -1 when no used record matches.
int Graphics_D3D11_OutputWindow_Remove(HWND window, int index) {
  if (window) {
    index = -1;
    for (int i = 0; i < 256 && index < 0; ++i)
      if (GD3D11.OutputWindows[i].Used && GD3D11.OutputWindows[i].SwapChainDesc.OutputWindow == window) index = i;
  }
  if (!ValidIndex(index) || !GD3D11.OutputWindows[index].Used) return -1;
  D3D11_OUTPUT_WINDOW& record = GD3D11.OutputWindows[index];
  ReleaseRecordObjects(record);
  // The flag and the count change together, because the search in Add stops according to the
  // count.
  record.Used = 0;
  --GD3D11.OutputWindowCount;
  return 0;
}

int Graphics_D3D11_SetFullscreenState(int fullScreen) {
  D3D11_OUTPUT_WINDOW& main = GD3D11.OutputWindows[GD3D11.MainOutputWindowIndex];
  int state = fullScreen ? 1 : 0;
  // Having no swap chain, or being in the wanted state already, counts as success. FullscreenState
  // holds 0 or 1, which is why the argument is reduced to that first.
  if (!main.SwapChain || state == GD3D11.FullscreenState) return 0;
  // DXGI takes a target output only when entering full screen; on leaving, it must be null.
  DXGISwapChain_SetFullscreenState(main.SwapChain, state, state ? main.Output : nullptr);
  GD3D11.FullscreenState = state;
  return 0;
}

// Creates an off-screen target of the effective screen size, moves the current picture into it and
// makes it draw target 0. It returns at once when the texture exists, so Present can call it each
// time.
int Graphics_D3D11_SubBackBuffer_Setup() {
  if (GD3D11.SubBackBufferTexture) return 0;
  if (!GD3D11.Device) return -1;
  // Vertices still waiting were meant for the present target, so they are drawn before it is
  // replaced.
  Graphics_Dispatch_FlushVertices(0);
  int width = 0, height = 0;
  GetEffectiveScreenSize(&width, &height);
  GD3D11.SubBackBufferWidth = width;
  GD3D11.SubBackBufferHeight = height;
  // The arguments match the three %d fields of each text: format, width, height.
  auto fail = [&](const char16_t* text) {
    WriteLogFmtW(text, int(DXGI_FORMAT_R8G8B8A8_UNORM), width, height);
    return -1;
  };
  // This texture has one sample in every case, since it is the one shaders read and the one a
  // multisample picture is resolved into.
  D3D11_TEXTURE2D_DESC desc{UINT(width),
                            UINT(height),
                            1,
                            1,
                            DXGI_FORMAT_R8G8B8A8_UNORM,
                            {1, 0},
                            D3D11_USAGE_DEFAULT,
                            D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE,
                            0,
                            0};
  if (g_GraphicsScreen.SampleCount > 1) {
    D3D11_TEXTURE2D_DESC multi = desc;
    multi.SampleDesc = {UINT(g_GraphicsScreen.SampleCount), UINT(g_GraphicsScreen.SampleQuality)};
    // Count and quality are passed by pointer, so the texture is created with the values this call
    // leaves there.
    D3D11Dev_CheckMultiSampleParam(multi.Format, &multi.SampleDesc.Count, &multi.SampleDesc.Quality, 0);
    if (D3D11Dev_CreateTexture2D(&multi, nullptr, &GD3D11.SubBackBufferMSTexture) != S_OK)
      return fail(
          u"サブバックバッファマルチサンプリング用テクスチャの作成に失敗しました  Format:%d  SizeX:%d  SizeY:%d ");
  }
  if (D3D11Dev_CreateTexture2D(&desc, nullptr, &GD3D11.SubBackBufferTexture) != S_OK)
    return fail(u"サブバックバッファ用テクスチャの作成に失敗しました  Format:%d  SizeX:%d  SizeY:%d ");
  GD3D11.SubBackBufferFormat = DXGI_FORMAT_R8G8B8A8_UNORM;
  // Drawing goes to the multisample texture when there is one; Present then resolves it into the
  // plain texture.
  ID3D11Texture2D* target = GD3D11.SubBackBufferMSTexture ? GD3D11.SubBackBufferMSTexture : GD3D11.SubBackBufferTexture;
  // The view's dimension must match the texture, as a plain 2D view of a multisample texture
  // cannot be created.
  D3D11_RENDER_TARGET_VIEW_DESC rtv{
      DXGI_FORMAT_R8G8B8A8_UNORM,
      GD3D11.SubBackBufferMSTexture ? D3D11_RTV_DIMENSION_TEXTURE2DMS : D3D11_RTV_DIMENSION_TEXTURE2D, 0, 0, 0};
  if (D3D11Dev_CreateRenderTargetView(target, &rtv, &GD3D11.SubBackBufferRTV) != S_OK)
    return fail(u"サブバックバッファ用レンダーターゲットビューの作成に失敗しました  Format:%d  SizeX:%d  SizeY:%d ");
  // Looks at the single-sampled texture, so with multisampling it shows new drawing only after the
  // resolve in Present.
  D3D11_SHADER_RESOURCE_VIEW_DESC srv{DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_SRV_DIMENSION_TEXTURE2D, 0, 1, 0, 0};
  if (D3D11Dev_CreateShaderResourceView(GD3D11.SubBackBufferTexture, &srv, &GD3D11.SubBackBufferSRV) != S_OK)
    return fail(u"サブバックバッファ用シェーダーリソースビューの作成に失敗しました  Format:%d  SizeX:%d  SizeY:%d ");
  D3D11_OUTPUT_WINDOW& main = GD3D11.OutputWindows[GD3D11.MainOutputWindowIndex];
  if (main.BackBuffer) {
    // The part both buffers share, used as source and destination alike, so the copy is not
    // scaled. An 800x600 back buffer and a 640x480 screen give 640x480.
    RECT rect{0, 0, LONG(std::min<UINT>(main.BackBufferDesc.Width, UINT(width))),
              LONG(std::min<UINT>(main.BackBufferDesc.Height, UINT(height)))};
    Graphics_D3D11_TransferRect(main.BackBuffer, main.BackBufferSRV, &rect, target, GD3D11.SubBackBufferRTV, &rect, 0,
                                0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    const FLOAT black[4] = {0, 0, 0, 0};
    D3D11Ctx_ClearRenderTargetView(main.BackBufferRTV, black);
  }
  // The flag is raised for this one bind and then put back to its earlier value rather than to 0,
  // in case it was already set.
  int force = GD3D11.State.ForceRefresh;
  GD3D11.State.ForceRefresh = 1;
  Graphics_D3D11_State_SetRenderTarget(target, GD3D11.SubBackBufferRTV, 0);
  GD3D11.State.ForceRefresh = force;
  return 0;
}

// Once the texture pointer is null, SubBackBuffer_Setup builds everything anew, for example at
// another screen size.
int Graphics_D3D11_SubBackBuffer_Release() {
  ReleaseCounted(GD3D11.SubBackBufferSRV, &D3D11SRV_Release);
  ReleaseCounted(GD3D11.SubBackBufferRTV, &D3D11RTV_Release);
  ReleaseCounted(GD3D11.SubBackBufferMSTexture, &D3D11Tex2D_Release);
  ReleaseCounted(GD3D11.SubBackBufferTexture, &D3D11Tex2D_Release);
  return 0;
}

// The graph, shadow-map, buffer and shader handles are not kept by this
// back end yet; what remains is forgetting the cached bindings.
D3D11_HANDLE_RELEASE_HOOKS g_D3D11HandleReleaseHooks;

namespace {

// Hands every live handle of a type, in slot order and after its load job
// ended, to the release routine (when there is one).
void ReleaseLiveHandles(int type, void (*release)(HandleHeader* record)) {
  HandleTypeManager& manager = HandleTypeManagerTable[type];
  // A type with no release routine is left alone, as is one whose manager is not set up. This is
  // what happens to shadow maps while their hook is null.
  if (!release || !manager.InitializeFlag || !manager.Handle) return;
  for (int slot = manager.LowestUsedIndex; slot < manager.EndIndex && slot < manager.MaxNum; ++slot) {
    HandleHeader* record = manager.Handle[slot];
    if (!record) continue;
    // The handle value is copied before the wait, because the record may be gone afterwards.
    // Looking it up again by handle and type skips one that was deleted meanwhile.
    int handle = record->Handle;
    WaitHandleASyncLoadEnd(handle);
    if ((record = GetHandleRecordOfType(handle, type)) != nullptr) release(record);
  }
}

// A graph's image textures go; a movie behind them learns its surfaces are
// lost.
void ReleaseGraphDeviceObjects(HandleHeader* record) {
  // The cast holds because this routine is passed only together with GRAPH_HANDLE_TYPE.
  GRAPH_IMAGE_SOURCE* source = reinterpret_cast<GRAPH_HANDLE_RECORD*>(record)->Source;
  if (!source) return;
  Graphics_Dispatch_ReleaseImageTextures(source);
  // A MovieHandle of -1 marks an image with no movie behind it.
  if (source->MovieHandle != -1 && g_D3D11HandleReleaseHooks.MovieSurfacesLost)
    g_D3D11HandleReleaseHooks.MovieSurfacesLost(source->MovieHandle);
}

// A shader handle's device shader goes, and its pointer is cleared.
void ReleaseShaderDeviceObject(HandleHeader* record) {
  Graphics_D3D11_Shader_Release(reinterpret_cast<SHADER_HANDLE_RECORD*>(record));
}

// A vertex or index buffer handle's device buffer goes, and is forgotten.
void ReleaseBufferDeviceObject(HandleHeader* record) {
  // Serves both buffer types, so vertex and index handles are read through the same record layout.
  Graphics_D3D11_BufferHandle_Release(reinterpret_cast<BUFFER_HANDLE_RECORD*>(record));
}

}  // namespace

int Graphics_D3D11_ReleaseHandleDeviceObjects() {
  // Shadow map 18, vertex buffer 15, index buffer 16, shader 12.
  const D3D11_HANDLE_RELEASE_HOOKS& hooks = g_D3D11HandleReleaseHooks;
  // For buffers and shaders a hook replaces the built-in routine instead of adding to it. Shadow
  // maps have only the hook.
  ReleaseLiveHandles(GRAPH_HANDLE_TYPE, &ReleaseGraphDeviceObjects);
  ReleaseLiveHandles(18, hooks.ShadowMap);
  ReleaseLiveHandles(15, hooks.VertexBuffer ? hooks.VertexBuffer : &ReleaseBufferDeviceObject);
  ReleaseLiveHandles(16, hooks.IndexBuffer ? hooks.IndexBuffer : &ReleaseBufferDeviceObject);
  ReleaseLiveHandles(SHADER_HANDLE_TYPE, hooks.Shader ? hooks.Shader : &ReleaseShaderDeviceObject);
  D3D11_STATE_CACHE& cache = GD3D11.State;
  // The cached pointers are nulled without a Release call.
  for (ID3D11ShaderResourceView*& view : cache.PSResources) view = nullptr;
  cache.InputLayout = nullptr;
  cache.VertexShader = nullptr;
  cache.PixelShader = nullptr;
  cache.GeometryShader = nullptr;
  cache.VertexBuffer = nullptr;
  // UnbindBackBuffer compares these addresses, so an old entry could be mistaken for a later
  // texture placed at the same address.
  for (int i = 0; i < 8; ++i) {
    cache.TargetTexture[i] = nullptr;
    cache.TargetView[i] = nullptr;
  }
  cache.DepthTexture = nullptr;
  cache.DepthView = nullptr;
  return 0;
}

// The device goes last, because the mask surfaces and the handles' objects were made with it.
int Graphics_D3D11_ReleaseDeviceObjects() {
  ReleaseMaskLayerSurfaces();
  Graphics_D3D11_ReleaseHandleDeviceObjects();
  return Graphics_D3D11_TerminateDevice();
}

// A change value of 1 applies the new size, colour depth and refresh rate; any other value is a
// restore, which ignores those arguments and restarts input instead. Both release the device
// objects first and then build the device again.
int Graphics_D3D11_RestoreOrChangeSetup(int change, int width, int height, int colorBits, int refreshRate) {
  Graphics_Dispatch_ReleaseDeviceObjects();
  if (change == 1) {
    SetScreenSizeValues(width, height);
    g_GraphicsScreen.ColorBits = colorBits;
    g_GraphicsScreen.RefreshRate = refreshRate;
  } else {
    InputSystem_Terminate();
    InputSystem_Initialize();
  }
  // The requested mode takes effect here, before the device and the swap chain are set up again.
  g_GraphicsScreen.FullScreenResolutionMode = g_GraphicsScreen.RequestedFullScreenResolutionMode;
  Graphics_D3D11_SetupSystem();
  Graphics_D3D11_State_SetInitialState();
  // A restore keeps the screen's size (it is asked with -1 for both).
  if (change != 1) GetEffectiveScreenSize(&width, &height);
  // In a steady window mode the existing chain only needs new buffers. During a mode change, or in
  // full screen, the chain is rebuilt so that CreateSwapChain can choose exclusive or windowed
  // anew.
  if (IsWindowModeActive() && !g_WindowSystemState.ScreenModeChanging)
    Graphics_D3D11_OutputWindow_ResizeBackBuffer(GD3D11.MainOutputWindowIndex, width, height);
  else
    Graphics_D3D11_OutputWindow_Recreate(GD3D11.MainOutputWindowIndex);
  return 0;
}

int Graphics_D3D11_RestoreOrChangeScreen(int change, int width, int height, int colorBits, int refreshRate) {
  const int result = Graphics_D3D11_RestoreOrChangeSetup(change, width, height, colorBits, refreshRate);
  // The steps below rebuild things on the new device, so they are skipped when setup left none.
  if (!GD3D11.Device) return result;
  Graphics_D3D11_RefreshDrawSettings();
  Graphics_D3D11_BufferHandle_Recreate();
  RestoreFrontEndAfterDeviceChange();
  MDL_SetupAllVertexBuffers(0);
  return result;
}

// Returns 1 only after a reset was carried out; a missing or working device gives 0.
// GetDeviceRemovedReason reports S_OK as long as the device is usable.
int Graphics_D3D11_CheckDeviceLost() {
  if (!GD3D11.Device || GD3D11.Device->GetDeviceRemovedReason() == S_OK) return 0;
  ResetGraphicsDevice();
  return 1;
}

}  // namespace ViRer
