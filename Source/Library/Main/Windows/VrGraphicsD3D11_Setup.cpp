// Start-up and teardown of the Direct3D 11 back end: the libraries, the
// factory, the adapter choice, the device, and the live-object dump.
#include "Source/Library/Main/VrGraphics_BackEndServices.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_UserShader.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/module/Module.h"

namespace ViRer {

// Loads the Direct3D 11 and DXGI libraries, builds the factory, picks an adapter, creates the
// device on it, and takes all of that down again. Every step keeps its result in GD3D11, and later
// steps read it from there, so the order is fixed: libraries, factory, adapter list, device,
// output window, then the objects made on the device. A step that fails returns -1, and the system
// set-up then runs the full teardown, which therefore has to accept a half-built state. Teardown
// goes the other way, with device objects first and the libraries last, and ends by logging the
// object counters.
GRAPHICS_D3D11_STATE GD3D11;

namespace {

// Takes the pointer by reference so that the caller's own variable becomes null. A second release
// of the same field then does nothing, which the overlapping teardown paths rely on.
template <class Object>
void ReleaseAndClear(Object*& object) {
  if (object) object->Release();
  object = nullptr;
}

void LogStep(const char16_t* text) { WriteLogUTF16LE(text); }
// Ends the log line that LogStep left open: the step texts carry no line break, and the result
// supplies it.
void LogResult(bool success) { WriteLogUTF16LE(success ? u"成功\n" : u"失敗\n"); }

// A null module gives a null entry, so callers need only one check for both a missing library and
// a missing function.
FARPROC FindEntry(HMODULE module, const char* name) { return module ? GetProcAddress(module, name) : nullptr; }

// Shared edges count as inside: a window of (0,0)-(1920,1080) fits an output of the same size,
// while one starting at x = -1 does not.
bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Works on the output descriptions stored by the adapter listing, so it finds nothing until that
// has run. The window must fit in one single output; lying across two outputs of the same adapter
// does not count.
bool AdapterContainsWindow(int adapter, const RECT& window) {
  for (int i = 0; i < GD3D11.OutputCount[adapter]; ++i)
    if (Contains(GD3D11.OutputDesc[adapter][i].DesktopCoordinates, window)) return true;
  return false;
}

// The adapter whose output shows the window (see the three passes).
int ChooseAdapterIndex(const RECT& window) {
  // First pass: the adapter already in use wins if it still shows the whole window, even when an
  // earlier one in the list would also match.
  int current = GD3D11.AdapterIndex;
  if (current >= 0 && current < GD3D11.AdapterCount && AdapterContainsWindow(current, window)) return current;
  // Second pass: the first adapter in list order with an output that holds the whole window.
  for (int adapter = 0; adapter < GD3D11.AdapterCount; ++adapter)
    if (AdapterContainsWindow(adapter, window)) return adapter;
  // Third pass, for a window that no single output holds: the adapters are compared by the area
  // they share with it. Shares of 300x600 = 180000 and 500x600 = 300000 pixels choose the second
  // adapter.
  long long bestArea = 0;
  int best = current;
  for (int adapter = 0; adapter < GD3D11.AdapterCount; ++adapter) {
    RECT area{0, 0, 0, 0};
    for (int i = 0; i < GD3D11.OutputCount[adapter]; ++i)
      if (GD3D11.OutputDesc[adapter][i].AttachedToDesktop) area = GD3D11.OutputDesc[adapter][i].DesktopCoordinates;
    ClipRectToRect(&area, &window);
    // The cast makes the product 64-bit, so large desktop rectangles cannot overflow it.
    long long size = (long long)(area.right - area.left) * (area.bottom - area.top);
    // The strict comparison gives a tie to the earlier adapter, and leaves the current index in
    // place when no area is above zero.
    if (size > bestArea) {
      bestArea = size;
      best = adapter;
    }
  }
  return best;
}

// Each of these pointers holds a reference of its own from QueryInterface, so each one is
// released, although they all stand for the same adapter.
void ReleaseAdapters() {
  ReleaseAndClear(GD3D11.Adapter4);
  ReleaseAndClear(GD3D11.Adapter3);
  ReleaseAndClear(GD3D11.Adapter2);
  ReleaseAndClear(GD3D11.Adapter1);
  ReleaseAndClear(GD3D11.Adapter);
}

// Asks an interface for a newer one. A null source is skipped without a log line, so in a chain of
// calls the first interface that is not supported quietly ends the rest. Failure is only logged;
// the newer interfaces are optional.
template <class From, class To>
void QueryLogged(const char16_t* text, From* from, REFIID iid, To*& to) {
  if (!from) return;
  LogStep(text);
  LogResult(from->QueryInterface(iid, reinterpret_cast<void**>(&to)) == S_OK);
}

// One attempt at making a factory: look up the export, then hand its raw address to create, which
// casts it to the right signature and stores the result. A missing export and a failed creation
// both return false, so the caller can simply try the next older function.
bool CreateFactoryWith(const char16_t* entryText, const char* entry, const char16_t* createText, int log,
                       const auto& create) {
  if (log) LogStep(entryText);
  FARPROC proc = FindEntry(GD3D11.DXGILibrary, entry);
  if (log) LogResult(proc != nullptr);
  if (!proc) return false;
  if (log) LogStep(createText);
  bool made = create(proc);
  if (log) LogResult(made);
  return made;
}

}  // namespace

int D3D11_LoadLibrary() {
  LogStep(u"d3d11.dll の読み込み.... ");
  GD3D11.D3D11Library = LoadLibraryW(u"d3d11.dll");
  LogResult(GD3D11.D3D11Library != nullptr);
  return GD3D11.D3D11Library ? 0 : -1;
}

int DXGI_LoadLibrary(int log) {
  if (log) LogStep(u"dxgi.dll の読み込み.... ");
  GD3D11.DXGILibrary = LoadLibraryW(u"dxgi.dll");
  if (!GD3D11.DXGILibrary) {
    // Without DXGI the Direct3D library is of no use, so it is freed here too and a failed call
    // leaves neither handle set.
    if (GD3D11.D3D11Library) FreeLibrary(GD3D11.D3D11Library);
    GD3D11.D3D11Library = nullptr;
    if (log) LogResult(false);
    return -1;
  }
  if (log) LogResult(true);
  return 0;
}

// Must come after the device and its objects are released, since their code lives in this library.
// The null check makes a repeated call harmless.
int D3D11_FreeLibrary() {
  if (!GD3D11.D3D11Library) return 0;
  FreeLibrary(GD3D11.D3D11Library);
  GD3D11.D3D11Library = nullptr;
  WriteLogUTF16LE(u"d3d11.dll の解放 1\n");
  return 0;
}

int DXGI_FreeLibrary(int log) {
  if (!GD3D11.DXGILibrary) return 0;
  FreeLibrary(GD3D11.DXGILibrary);
  GD3D11.DXGILibrary = nullptr;
  if (log) WriteLogUTF16LE(u"dxgi.dll の解放 1\n");
  return 0;
}

int DXGI_HasFactory() { return GD3D11.Factory ? 1 : 0; }
int DXGI_HasFactory6() { return GD3D11.Factory6 ? 1 : 0; }

// Factory1 and Factory2 are only typed copies of the pointer in Factory and own no reference, so
// they are just cleared; releasing them as well would drop the same object twice. Factory6 came
// from QueryInterface and has its own reference to give back.
int DXGI_ReleaseFactory() {
  ReleaseAndClear(GD3D11.Factory);
  GD3D11.Factory1 = nullptr;
  GD3D11.Factory2 = nullptr;
  ReleaseAndClear(GD3D11.Factory6);
  return 0;
}

int DXGI_CreateFactory(int log) {
  DXGI_ReleaseFactory();
  using Create2 = HRESULT(WINAPI*)(UINT, REFIID, void**);
  using Create1 = HRESULT(WINAPI*)(REFIID, void**);
  // The three creation functions are tried from newest to oldest until one succeeds. Whichever it
  // is, Factory ends up set, and the rest of the code needs only that one.
  bool made = CreateFactoryWith(u"API CreateDXGIFactory2 のアドレスを取得します.... ", "CreateDXGIFactory2",
                                u"IDXGIFactory2 を作成します.... ", log, [](FARPROC proc) {
                                  void* factory = nullptr;
                                  if (PlatformModule_As<Create2>(proc)(0, IID_IDXGIFactory2, &factory) != S_OK)
                                    return false;
                                  GD3D11.Factory2 = static_cast<IDXGIFactory2*>(factory);
                                  GD3D11.Factory = GD3D11.Factory2;
                                  return true;
                                });
  if (!made)
    made = CreateFactoryWith(u"API CreateDXGIFactory1 のアドレスを取得します.... ", "CreateDXGIFactory1",
                             u"IDXGIFactory1 を作成します.... ", log, [](FARPROC proc) {
                               void* factory = nullptr;
                               if (PlatformModule_As<Create1>(proc)(IID_IDXGIFactory1, &factory) != S_OK) return false;
                               GD3D11.Factory1 = static_cast<IDXGIFactory1*>(factory);
                               GD3D11.Factory = GD3D11.Factory1;
                               return true;
                             });
  if (!made)
    made = CreateFactoryWith(u"API CreateDXGIFactory のアドレスを取得します.... ", "CreateDXGIFactory",
                             u"IDXGIFactory を作成します.... ", log, [](FARPROC proc) {
                               void* factory = nullptr;
                               // CreateDXGIFactory has the same signature as CreateDXGIFactory1,
                               // so the one function type serves both.
                               if (PlatformModule_As<Create1>(proc)(IID_IDXGIFactory, &factory) != S_OK) return false;
                               GD3D11.Factory = static_cast<IDXGIFactory*>(factory);
                               return true;
                             });
  if (!made) return -1;
  if (log) LogStep(u"API CreateDXGIFactory6 のアドレスを取得します.... ");
  // Queried from the factory just made. Failure is not an error: Factory6 stays null, and the
  // device creation then enumerates adapters through the plain factory.
  bool six = GD3D11.Factory->QueryInterface(IID_IDXGIFactory6, reinterpret_cast<void**>(&GD3D11.Factory6)) == S_OK;
  if (log) LogResult(six);
  return 0;
}

int Graphics_D3D11_ListAdapters() {
  // The list is built once. Later calls return at once and the stored descriptions stay valid,
  // because they are plain data and the adapters and outputs themselves are released here.
  if (GD3D11.AdaptersListed) return 0;
  if (!GD3D11.Factory) return -1;
  GD3D11.AdapterCount = 0;
  WriteLogUTF16LE(u"IDXGIAdapter を列挙\n");
  for (int index = 0; index < D3D11_MAX_ADAPTERS; ++index) {
    IDXGIAdapter* adapter = nullptr;
    // Enumeration ends at the first index that fails, so the stored entries have no gaps and
    // AdapterCount is the last index plus one.
    if (DXGIFactory_EnumAdapters(UINT(index), &adapter) != S_OK) break;
    DXGI_ADAPTER_DESC& desc = GD3D11.AdapterDesc[index];
    DXGIAdapter_GetDesc(adapter, &desc);
    // The shift by 20 turns bytes into megabytes: 8589934592 bytes are logged as 8192.
    WriteLogFmtW(u"\tAdapter No.%d Desc:%s  VRAM:%dMB", index, desc.Description, int(desc.DedicatedVideoMemory >> 20));
    int outputs = 0;
    // The counter is declared outside the loop because its final value is the number of outputs
    // found.
    for (; outputs < D3D11_MAX_OUTPUTS; ++outputs) {
      IDXGIOutput* output = nullptr;
      if (DXGIAdapter_EnumOutputs(adapter, UINT(outputs), &output) != S_OK) break;
      DXGI_OUTPUT_DESC& out = GD3D11.OutputDesc[index][outputs];
      DXGIOutput_GetDesc(output, &out);
      const RECT& r = out.DesktopCoordinates;
      WriteLogFmtW(u"\t\tOutput Device No.%d Name:%s ( %d, %d )-( %d, %d )", outputs, out.DeviceName, int(r.left),
                   int(r.top), int(r.right), int(r.bottom));
      output->Release();
    }
    GD3D11.OutputCount[index] = outputs;
    adapter->Release();
    GD3D11.AdapterCount = index + 1;
  }
  GD3D11.AdaptersListed = 1;
  return 0;
}

// Needs the Direct3D library loaded and a factory made. On failure it releases whatever it had
// obtained, so no adapter or device pointer is left behind.
int D3D11_CreateDeviceObjects() {
  if (!GD3D11.D3D11Library) return -1;
  if (IsWindowModeActive() || GetFullScreenResolutionMode() == 0) SetDwmComposition(1);
  LogStep(u"API D3D11CreateDevice のアドレスを取得します.... ");
  auto create = PlatformModule_As<PFN_D3D11_CREATE_DEVICE>(FindEntry(GD3D11.D3D11Library, "D3D11CreateDevice"));
  if (!create) {
    LogResult(false);
    return -1;
  }
  LogResult(true);
  LogStep(u"IDXGIAdapter を取得します.... ");
  GD3D11.AdapterIndex = ChooseAdapterIndex(g_WindowSystemState.WindowRect);
  HRESULT result = GD3D11.Factory6 ? DXGIFactory6_EnumAdapterByGpuPreference(
                                         UINT(GD3D11.AdapterIndex), DXGI_GPU_PREFERENCE_HIGH_PERFORMANCE,
                                         IID_IDXGIAdapter, reinterpret_cast<void**>(&GD3D11.Adapter))
                                   : DXGIFactory_EnumAdapters(UINT(GD3D11.AdapterIndex), &GD3D11.Adapter);
  if (result != S_OK) {
    LogResult(false);
    ReleaseAdapters();
    return -1;
  }
  LogResult(true);
  // Each query starts from the interface before it, so Adapter4 is reached only if 1, 2 and 3 were
  // all obtained.
  QueryLogged(u"IDXGIAdapter1 を取得します.... ", GD3D11.Adapter, IID_IDXGIAdapter1, GD3D11.Adapter1);
  QueryLogged(u"IDXGIAdapter2 を取得します.... ", GD3D11.Adapter1, IID_IDXGIAdapter2, GD3D11.Adapter2);
  QueryLogged(u"IDXGIAdapter3 を取得します.... ", GD3D11.Adapter2, IID_IDXGIAdapter3, GD3D11.Adapter3);
  QueryLogged(u"IDXGIAdapter4 を取得します.... ", GD3D11.Adapter3, IID_IDXGIAdapter4, GD3D11.Adapter4);
  WriteLogUTF16LE(u"Direct3D 11 FeatureLevel 11_0 以上を対象とします\n");
  LogStep(u"ID3D11Device オブジェクトを取得します.... ");
  // In order of preference: the runtime takes the first level the adapter supports, and creation
  // fails if it supports neither.
  const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0};
  // With an explicit adapter the driver type has to be UNKNOWN; Direct3D rejects a hardware type
  // here. The SINGLETHREADED flag turns off the runtime's own locking, so calls on the device must
  // never overlap between threads.
  result = create(GD3D11.Adapter, D3D_DRIVER_TYPE_UNKNOWN, nullptr, D3D11_CREATE_DEVICE_SINGLETHREADED, levels, 2,
                  D3D11_SDK_VERSION, &GD3D11.Device, &GD3D11.FeatureLevel, &GD3D11.Context);
  if (result != S_OK) {
    LogResult(false);
    ReleaseAndClear(GD3D11.Context);
    ReleaseAndClear(GD3D11.Device);
    ReleaseAdapters();
    ReleaseAndClear(GD3D11.DXGIDevice1);
    return -1;
  }
  LogResult(true);
  LogStep(u"IDXGIDevice1 を取得します.... ");
  if (GD3D11.Device->QueryInterface(IID_IDXGIDevice1, reinterpret_cast<void**>(&GD3D11.DXGIDevice1)) != S_OK)
    WriteLogUTF16LE(u"失敗\n");
  LogResult(true);
  // The device is usable without this interface, so its absence does not fail the call. A latency
  // of 1 lets at most one frame wait in the queue, which keeps input delay short.
  if (GD3D11.DXGIDevice1) {
    GD3D11.DXGIDevice1->SetMaximumFrameLatency(1);
    WriteLogUTF16LE(u"IDXGIDevice1->SetMaximunFrameLatency( 1 ); を実行しました\n");
  }
  return 0;
}

int D3D11_ReleaseDevice() {
  // Direct3D 11 puts off destroying objects that are still bound. ClearState unbinds everything
  // and Flush makes the pending destruction happen before the context goes.
  if (GD3D11.Context) {
    GD3D11.Context->ClearState();
    GD3D11.Context->Flush();
  }
  ReleaseAndClear(GD3D11.Context);
  ReleaseAndClear(GD3D11.DXGIDevice1);
  ReleaseAndClear(GD3D11.Device);
  ReleaseAdapters();
  DXGI_ReleaseFactory();
  return 0;
}

int Graphics_D3D11_SetupDeviceFormats() {
  // Lets the function run again on a live device. The release also drops the factory, which is why
  // a new one is made next.
  D3D11_ReleaseDevice();
  if (DXGI_CreateFactory(1) != 0) return -1;
  Graphics_D3D11_ListAdapters();
  if (D3D11_CreateDeviceObjects() != 0) return -1;
  if (Graphics_D3D11_OutputWindow_Add(GetDrawWindowHandle(), 1) < 0) return -1;
  GRAPHICS_SYSTEM_STATE& system = g_GraphicsSystem;
  // Exclusive full screen shows on the display that holds the window.
  if (!IsWindowModeActive() && GetFullScreenResolutionMode() != 0 && GD3D11.OutputWindows[0].Output) {
    DXGI_OUTPUT_DESC output{};
    if (DXGIOutput_GetDesc(GD3D11.OutputWindows[0].Output, &output) == S_OK)
      system.FullScreenDisplayRect = output.DesktopCoordinates;
  }
  // These capabilities are set without asking the device: feature level 11_0, the lowest one
  // accepted, already guarantees 16384-texel 2D textures and 8 render targets.
  system.NativeSubtractBlend = 1;
  system.SquareTextureOnly = 0;
  system.NoHalfPixelOffset = 1;
  system.MaxTextureWidth = system.MaxTextureHeight = system.MaxTextureSize = 16384;
  system.RenderTargetCount = 8;
  system.MultiRenderTargets = 1;
  // Makes PackVertexColor put red in bits 16 to 23 and blue in the low byte: alpha 0xFF with r
  // 0x11, g 0x22, b 0x33 gives 0xFF112233. It also spares RenderPrimitiveList its swap of red and
  // blue.
  system.BGRAVertexColor = 1;
  system.Pow2Required = 0;
  system.NonPow2Conditional = 1;
  GD3D11.State.PrepareNeeded = 1;
  WriteLogFmtW(u"Graphics Device:%s",
               GD3D11.AdapterCount > 0 ? GD3D11.AdapterDesc[GD3D11.AdapterIndex].Description : u"");
  Graphics_D3D11_SetupFormatTable();
  // Two names are enough, because device creation asks for these two levels only.
  WriteLogFmtW(u"使用する機能レベル:%s",
               GD3D11.FeatureLevel == D3D_FEATURE_LEVEL_11_1 ? u"D3D_FEATURE_LEVEL_11_1" : u"D3D_FEATURE_LEVEL_11_0");
  WriteLogFmtW(u"同時にレンダリングできるバッファの数:%d", system.RenderTargetCount);
  WriteLogFmtW(u"最大テクスチャサイズ　幅:%d 高さ:%d", system.MaxTextureWidth, system.MaxTextureHeight);
  return 0;
}

int Graphics_D3D11_SetupSystem() {
  GD3D11.PerPixelLighting = 0;
  // The chain stops at the first step that fails, so each step can count on all those before it,
  // such as the device existing when the batch buffer is made.
  bool ok = D3D11_LoadLibrary() == 0 && DXGI_LoadLibrary(1) == 0 && Graphics_D3D11_SetupDeviceFormats() == 0 &&
            Graphics_D3D11_BatchBuffer_Create() == 0 && Graphics_D3D11_ShaderObjects_Create() == 0 &&
            Graphics_D3D11_ConstantBuffer_SetupAll() == 0 && Graphics_D3D11_InputLayout_Base_Create() == 0;
  if (ok) Graphics_D3D11_CreateFullBrightVolumeTexture();  // its result is ignored
  ok = ok && Graphics_D3D11_TransferStates_Create() == 0 && Graphics_D3D11_CreateDepthBuffer() == 0;
  // Only exclusive full screen sets up the sub back buffer at this point.
  if (ok && !IsWindowModeActive() && GetFullScreenResolutionMode() != 0) ok = Graphics_D3D11_SubBackBuffer_Setup() == 0;
  if (!ok) {
    // Undoes whatever part was built, libraries included, so a failed start can be tried again
    // from the beginning.
    Graphics_D3D11_TerminateDevice();
    return -1;
  }
  // Set last, because Graphics_D3D11_DrawsWithTextures reports it: until then graphs are treated
  // as memory images.
  g_GraphicsSystem.HardwareActive = 1;
  return 0;
}

int Graphics_D3D11_InitializeFirstStage() { return Graphics_D3D11_SetupSystem() == 0 ? 0 : -1; }

// Needs the first stage to have succeeded, as it works on the device and draw targets made there.
int Graphics_D3D11_InitializeSecondStage() {
  Graphics_D3D11_State_RefreshAll();
  Graphics_D3D11_ClearDrawTargets();
  return 0;
}

// Also called after a set-up that stopped halfway, hence the null checks. Everything made on the
// device goes before the device, and the device before the libraries.
int Graphics_D3D11_TerminateDevice() {
  MDL_TerminateAllVertexBuffers();
  Graphics_D3D11_TransferStates_Release();
  if (GD3D11.CommonBuffer) FreeTrackedMemory(GD3D11.CommonBuffer);
  GD3D11.CommonBuffer = nullptr;
  GD3D11.CommonBufferSize = 0;
  Graphics_D3D11_State_ReleaseSamplerStates();
  Graphics_D3D11_State_ReleaseRasterizerStates();
  Graphics_D3D11_State_ReleaseDepthStencilStates();
  Graphics_D3D11_State_ReleaseBlendStates();
  // If the common vertex buffer is still the bound one, it is unbound first, so the cached state
  // does not keep a pointer to a released buffer.
  if (GD3D11.State.VertexBuffer == GD3D11.CommonVertexBuffer && GD3D11.CommonVertexBuffer && GD3D11.Device)
    Graphics_D3D11_State_SetVertexBuffer(nullptr, 0);
  Graphics_D3D11_CommonVertexBuffer_Release();
  Graphics_D3D11_CommonIndexBuffer_Release();
  if (GD3D11.BatchBuffer) D3D11Buffer_Release(GD3D11.BatchBuffer);
  GD3D11.BatchBuffer = nullptr;
  // These point into the batch buffer's memory, so they are cleared along with it, and the
  // vertices still waiting there are dropped without being drawn.
  g_D3D11Batch.Mapped = nullptr;
  g_D3D11Batch.Cursor = nullptr;
  g_D3D11Batch.Count = 0;
  Graphics_D3D11_DrawSettings_Reset();
  Graphics_D3D11_InputLayout_Base_Terminate();
  Graphics_D3D11_InputLayout_Model_Terminate();
  Graphics_D3D11_ShaderObjects_ReleaseAll();
  Graphics_D3D11_ConstantBuffer_TerminateAll();
  D3D11_OUTPUT_WINDOW& main = GD3D11.OutputWindows[GD3D11.MainOutputWindowIndex];
  // DXGI does not allow a swap chain to be released while it is full screen, so it goes back to
  // windowed before the output windows are removed.
  if (GD3D11.FullscreenState && main.SwapChain) {
    GD3D11.FullscreenState = 0;
    DXGISwapChain_SetFullscreenState(main.SwapChain, FALSE, nullptr);
  }
  Graphics_D3D11_ReleaseDepthBuffer();
  Graphics_D3D11_SubBackBuffer_Release();
  Graphics_D3D11_ReleaseFullBrightVolumeTexture();
  // Passes each slot index with no window handle, so every slot is covered whichever window it
  // belonged to.
  for (int i = 0; i < 256; ++i) Graphics_D3D11_OutputWindow_Remove(nullptr, i);
  D3D11_ReleaseDevice();
  DXGI_ReleaseFactory();
  D3D11_FreeLibrary();
  DXGI_FreeLibrary(1);
  // The counters are plain numbers in GD3D11 and can still be read after the libraries are gone. A
  // count above zero here marks objects that were not released.
  D3D11_DumpObjectCounts();
  Graphics_D3D11_State_ClearBindings();
  return 0;
}

// The full shutdown. Unlike the teardown after a failed start, it also frees the shader code; the
// model and normal 3D sets are freed only if they were unpacked.
int Graphics_D3D11_ReleaseSystem() {
  Graphics_D3D11_TerminateDevice();
  Graphics_D3D11_FreeBaseShaderCode();
  if (GD3D11.ModelShaderUnpacked) Graphics_D3D11_FreeModelShaderCode();
  if (GD3D11.Normal3DShaderUnpacked) Graphics_D3D11_FreeNormal3DShaderCode();
  g_GraphicsSystem.HardwareActive = 0;
  return 0;
}

int D3D11_DumpObjectCounts() {
  // Pairs a log text with a pointer to the counter it prints, so one loop serves every kind of
  // object.
  struct Line {
    const char16_t* text;
    int D3D11_LIVE_OBJECT_COUNTS::*counter;
  };
  static const Line kLines[] = {
      {u"ID3D11Buffer : %d", &D3D11_LIVE_OBJECT_COUNTS::Buffer},
      {u"ID3D11Texture1D : %d", &D3D11_LIVE_OBJECT_COUNTS::Texture1D},
      {u"ID3D11Texture2D : %d", &D3D11_LIVE_OBJECT_COUNTS::Texture2D},
      {u"ID3D11Texture3D : %d", &D3D11_LIVE_OBJECT_COUNTS::Texture3D},
      {u"ID3D11ShaderResourceView : %d", &D3D11_LIVE_OBJECT_COUNTS::ShaderResourceView},
      {u"ID3D11RenderTargetView : %d", &D3D11_LIVE_OBJECT_COUNTS::RenderTargetView},
      {u"ID3D11DepthStencilView : %d", &D3D11_LIVE_OBJECT_COUNTS::DepthStencilView},
      {u"ID3D11InputLayout : %d", &D3D11_LIVE_OBJECT_COUNTS::InputLayout},
      {u"ID3D11VertexShader : %d", &D3D11_LIVE_OBJECT_COUNTS::VertexShader},
      {u"ID3D11PixelShader : %d", &D3D11_LIVE_OBJECT_COUNTS::PixelShader},
      {u"ID3D11BlendState : %d", &D3D11_LIVE_OBJECT_COUNTS::BlendState},
      {u"ID3D11DepthStencilState : %d", &D3D11_LIVE_OBJECT_COUNTS::DepthStencilState},
      {u"ID3D11RasterizerState : %d", &D3D11_LIVE_OBJECT_COUNTS::RasterizerState},
      {u"ID3D11SamplerState : %d", &D3D11_LIVE_OBJECT_COUNTS::SamplerState},
  };
  WriteLogUTF16LE(u"Direct3D11 のオブジェクト数を出力\n");
  int total = 0;
  for (const Line& line : kLines) {
    int count = GD3D11.Counts.*line.counter;
    // Kinds with nothing alive get no line. With 2 buffers, 1 texture and the rest at zero, two
    // lines are written and the total is 3.
    if (count <= 0) continue;
    WriteLogFmtW(line.text, count);
    total += count;
  }
  WriteLogFmtW(u"Direct3D11 のオブジェクト合計数 : %d", total);
  return 0;
}

int Graphics_D3D11_IsDeviceReady() { return GD3D11.Device ? 1 : 0; }

// The shader model times 100, or 0 without a device or for an unlisted level. A device created
// here has level 11_0 or 11_1 and so gives 500.
int Graphics_D3D11_GetShaderModelLevel() {
  if (!GD3D11.Device) return 0;
  switch (GD3D11.FeatureLevel) {
    case D3D_FEATURE_LEVEL_9_1:
    case D3D_FEATURE_LEVEL_9_2:
    case D3D_FEATURE_LEVEL_9_3: return 200;
    case D3D_FEATURE_LEVEL_10_0:
    case D3D_FEATURE_LEVEL_10_1: return 400;
    case D3D_FEATURE_LEVEL_11_0:
    case D3D_FEATURE_LEVEL_11_1: return 500;
    default: return 0;
  }
}

}  // namespace ViRer
