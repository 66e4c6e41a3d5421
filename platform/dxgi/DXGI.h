// DXGI as the media library calls it: factories, adapters, outputs and swap
// chains, over the one OpenGL renderer of platform/gl.  Only what the library
// uses is declared.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/dxcommon/Unknown.h"

// These are failure codes with the top bit set, so they are negative as HRESULT and FAILED()
// catches them. The cast is needed because the literals do not fit a signed 32-bit value.
inline constexpr HRESULT DXGI_ERROR_NOT_FOUND = static_cast<HRESULT>(0x887A0002u);
inline constexpr HRESULT DXGI_ERROR_INVALID_CALL = static_cast<HRESULT>(0x887A0001u);
inline constexpr HRESULT DXGI_ERROR_UNSUPPORTED = static_cast<HRESULT>(0x887A0004u);
inline constexpr HRESULT DXGI_ERROR_DEVICE_REMOVED = static_cast<HRESULT>(0x887A0005u);

// The values are DXGI's own numbers, so they can be compared with formats stored as plain
// integers. The gaps are formats not declared here; a new one must take its DXGI number and not
// the next free one.
enum DXGI_FORMAT : int {
  DXGI_FORMAT_UNKNOWN = 0,
  DXGI_FORMAT_R32G32B32A32_TYPELESS = 1,
  DXGI_FORMAT_R32G32B32A32_FLOAT = 2,
  DXGI_FORMAT_R32G32B32_FLOAT = 6,
  DXGI_FORMAT_R16G16B16A16_FLOAT = 10,
  DXGI_FORMAT_R16G16B16A16_UNORM = 11,
  DXGI_FORMAT_R32G32_FLOAT = 16,
  // TYPELESS fixes only the bit layout; a view then says how the bits are read, for example as
  // UNORM or UINT.
  DXGI_FORMAT_R8G8B8A8_TYPELESS = 27,
  DXGI_FORMAT_R8G8B8A8_UNORM = 28,
  DXGI_FORMAT_R8G8B8A8_UINT = 30,
  DXGI_FORMAT_R16G16_FLOAT = 34,
  DXGI_FORMAT_R16G16_UNORM = 35,
  DXGI_FORMAT_R32_TYPELESS = 39,
  DXGI_FORMAT_D32_FLOAT = 40,
  DXGI_FORMAT_R32_FLOAT = 41,
  DXGI_FORMAT_R24G8_TYPELESS = 44,
  DXGI_FORMAT_D24_UNORM_S8_UINT = 45,
  DXGI_FORMAT_R24_UNORM_X8_TYPELESS = 46,
  DXGI_FORMAT_R8G8_UNORM = 49,
  DXGI_FORMAT_R16_TYPELESS = 53,
  DXGI_FORMAT_R16_FLOAT = 54,
  DXGI_FORMAT_D16_UNORM = 55,
  DXGI_FORMAT_R16_UNORM = 56,
  DXGI_FORMAT_R8_UNORM = 61,
  DXGI_FORMAT_BC1_UNORM = 71,
  DXGI_FORMAT_BC2_UNORM = 74,
  DXGI_FORMAT_BC3_UNORM = 77,
  DXGI_FORMAT_B5G6R5_UNORM = 85,
  DXGI_FORMAT_B5G5R5A1_UNORM = 86,
  DXGI_FORMAT_B8G8R8A8_UNORM = 87,
  DXGI_FORMAT_B8G8R8X8_UNORM = 88,
  DXGI_FORMAT_BC7_UNORM = 98,
  DXGI_FORMAT_BC7_UNORM_SRGB = 99,
  DXGI_FORMAT_B4G4R4A4_UNORM = 115,
};

// A rate as a fraction, so that 59.94 Hz can be given exactly as 60000/1001.
struct DXGI_RATIONAL {
  UINT Numerator;
  UINT Denominator;
};
// Count 1 means no multisampling. Swap chain creation also takes 0 and treats it as 1.
struct DXGI_SAMPLE_DESC {
  UINT Count;
  UINT Quality;
};

struct DXGI_MODE_DESC {
  // In a swap chain a width or height of 0 stands for the size of the window's drawable.
  UINT Width;
  UINT Height;
  DXGI_RATIONAL RefreshRate;
  DXGI_FORMAT Format;
  UINT ScanlineOrdering;
  UINT Scaling;
};

// Bit flags for BufferUsage. The swap chain's texture is bound both as render target and as shader
// input whichever of them are given.
inline constexpr UINT DXGI_USAGE_SHADER_INPUT = 0x10;
inline constexpr UINT DXGI_USAGE_RENDER_TARGET_OUTPUT = 0x20;
inline constexpr UINT DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH = 2;
// Flags for MakeWindowAssociation, which accepts them and does nothing.
inline constexpr UINT DXGI_MWA_NO_WINDOW_CHANGES = 1;
inline constexpr UINT DXGI_MWA_NO_ALT_ENTER = 2;
// Passed to EnumAdapterByGpuPreference, where it has no effect on the adapter returned.
inline constexpr UINT DXGI_GPU_PREFERENCE_HIGH_PERFORMANCE = 2;

// The form a swap chain keeps and returns from GetDesc. CreateSwapChainForHwnd converts
// DXGI_SWAP_CHAIN_DESC1 into it.
struct DXGI_SWAP_CHAIN_DESC {
  DXGI_MODE_DESC BufferDesc;
  DXGI_SAMPLE_DESC SampleDesc;
  UINT BufferUsage;
  // Must not be 0, or creation fails; any other count still gives one buffer.
  UINT BufferCount;
  HWND OutputWindow;
  BOOL Windowed;
  UINT SwapEffect;
  UINT Flags;
};

// Has no window and no windowed flag: the first is an argument of CreateSwapChainForHwnd, the
// second comes from DXGI_SWAP_CHAIN_FULLSCREEN_DESC.
struct DXGI_SWAP_CHAIN_DESC1 {
  UINT Width;
  UINT Height;
  DXGI_FORMAT Format;
  BOOL Stereo;
  DXGI_SAMPLE_DESC SampleDesc;
  UINT BufferUsage;
  UINT BufferCount;
  UINT Scaling;
  UINT SwapEffect;
  UINT AlphaMode;
  UINT Flags;
};

// Optional at creation. A null pointer means windowed.
struct DXGI_SWAP_CHAIN_FULLSCREEN_DESC {
  DXGI_RATIONAL RefreshRate;
  UINT ScanlineOrdering;
  UINT Scaling;
  BOOL Windowed;
};

struct DXGI_ADAPTER_DESC {
  // The terminator counts towards the 128, so a longer name is cut to 127 characters.
  WCHAR Description[128];
  UINT VendorId;
  UINT DeviceId;
  UINT SubSysId;
  UINT Revision;
  SIZE_T DedicatedVideoMemory;
  SIZE_T DedicatedSystemMemory;
  SIZE_T SharedSystemMemory;
  LONG AdapterLuidLow;
  LONG AdapterLuidHigh;
};

// Rotation and Monitor are left at zero by GetDesc.
struct DXGI_OUTPUT_DESC {
  WCHAR DeviceName[32];
  RECT DesktopCoordinates;
  BOOL AttachedToDesktop;
  UINT Rotation;
  HMONITOR Monitor;
};

// GetDesc follows the three IUnknown methods directly, without the IDXGIObject methods that the
// system interface has in between. The virtual tables therefore differ from those of the system's
// dxgi.dll, and callers must be compiled against these declarations.
struct IDXGIOutput : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetDesc(DXGI_OUTPUT_DESC* desc) = 0;
  // Waits for the next vertical blank, timed to the display's refresh rate.
  virtual HRESULT STDMETHODCALLTYPE WaitForVBlank() = 0;
};
// Adds no methods. The numbered types exist so that code asking for a newer interface compiles and
// can query for it.
struct IDXGIOutput1 : IDXGIOutput {};

struct IDXGIAdapter : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE EnumOutputs(UINT index, IDXGIOutput** output) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDesc(DXGI_ADAPTER_DESC* desc) = 0;
};
// The four levels are empty and in one line, so a single object pointer serves for all of them.
struct IDXGIAdapter1 : IDXGIAdapter {};
struct IDXGIAdapter2 : IDXGIAdapter1 {};
struct IDXGIAdapter3 : IDXGIAdapter2 {};
struct IDXGIAdapter4 : IDXGIAdapter3 {};

struct IDXGIDevice : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetAdapter(IDXGIAdapter** adapter) = 0;
};
struct IDXGIDevice1 : IDXGIDevice {
  virtual HRESULT STDMETHODCALLTYPE SetMaximumFrameLatency(UINT latency) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMaximumFrameLatency(UINT* latency) = 0;
};

// Stands for a chain with one buffer: GetBuffer accepts index 0 only. References from GetBuffer
// must be released before ResizeBuffers.
struct IDXGISwapChain : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Present(UINT syncInterval, UINT flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetBuffer(UINT buffer, REFIID iid, void** surface) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFullscreenState(BOOL fullscreen, IDXGIOutput* target) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFullscreenState(BOOL* fullscreen, IDXGIOutput** target) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDesc(DXGI_SWAP_CHAIN_DESC* desc) = 0;
  // A width or height of 0 takes the window's drawable size; count, format and flags are not used.
  virtual HRESULT STDMETHODCALLTYPE ResizeBuffers(UINT count, UINT width, UINT height, DXGI_FORMAT format,
                                                  UINT flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetContainingOutput(IDXGIOutput** output) = 0;
};
struct IDXGISwapChain1 : IDXGISwapChain {};

// Each factory level adds its methods after those of the level before, so one object answers for
// all of them.
struct IDXGIFactory : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE EnumAdapters(UINT index, IDXGIAdapter** adapter) = 0;
  virtual HRESULT STDMETHODCALLTYPE MakeWindowAssociation(HWND window, UINT flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc,
                                                    IDXGISwapChain** swapChain) = 0;
};
struct IDXGIFactory1 : IDXGIFactory {
  // Gives the same adapter as EnumAdapters, typed as the newer interface.
  virtual HRESULT STDMETHODCALLTYPE EnumAdapters1(UINT index, IDXGIAdapter1** adapter) = 0;
};
struct IDXGIFactory2 : IDXGIFactory1 {
  virtual HRESULT STDMETHODCALLTYPE CreateSwapChainForHwnd(IUnknown* device, HWND window,
                                                           const DXGI_SWAP_CHAIN_DESC1* desc,
                                                           const DXGI_SWAP_CHAIN_FULLSCREEN_DESC* fullscreen,
                                                           IDXGIOutput* restrictTo, IDXGISwapChain1** swapChain) = 0;
};
struct IDXGIFactory6 : IDXGIFactory2 {
  // The adapter comes back through the interface asked for, and an interface it does not have
  // makes the call fail with a null result.
  virtual HRESULT STDMETHODCALLTYPE EnumAdapterByGpuPreference(UINT index, UINT preference, REFIID iid,
                                                               void** adapter) = 0;
};

// Compare and query with these constants. Their values are defined in DXGI.cpp and are not the
// identifiers of the Windows SDK.
extern const IID IID_IDXGIObject;
extern const IID IID_IDXGIFactory;
extern const IID IID_IDXGIFactory1;
extern const IID IID_IDXGIFactory2;
extern const IID IID_IDXGIFactory6;
extern const IID IID_IDXGIAdapter;
extern const IID IID_IDXGIAdapter1;
extern const IID IID_IDXGIAdapter2;
extern const IID IID_IDXGIAdapter3;
extern const IID IID_IDXGIAdapter4;
extern const IID IID_IDXGIOutput;
extern const IID IID_IDXGIOutput1;
extern const IID IID_IDXGIDevice;
extern const IID IID_IDXGIDevice1;
extern const IID IID_IDXGISwapChain;
extern const IID IID_IDXGISwapChain1;

HRESULT WINAPI CreateDXGIFactory(REFIID iid, void** factory);
HRESULT WINAPI CreateDXGIFactory1(REFIID iid, void** factory);
HRESULT WINAPI CreateDXGIFactory2(UINT flags, REFIID iid, void** factory);

// How many times any swap chain was asked to present, as tests read it.
unsigned DXGI_PresentCount();

// Declared without its contents, which is enough for a pointer and spares this header the module
// header.
struct PlatformModuleExport;
const PlatformModuleExport* DXGI_ModuleExports(std::size_t* count);
