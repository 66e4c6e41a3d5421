// DXGI over SDL's displays and the GL renderer: the factory, the one adapter,
// one output per display, and swap chains on SDL windows.
#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>

#include "platform/d3d11/D3D11_SwapChain.h"
#include "platform/dxcommon/ComObject.h"
#include "platform/module/Module.h"
#include "platform/user/User.h"
#include "platform/user/UserSDL.h"

namespace {

// Present adds to this before its checks, so a present that fails is counted as well.
unsigned g_PresentCount = 0;

// Builds an identifier that differs from its siblings in the first field alone: MakeIID(2) starts
// with 0x6a3d0002. Two interfaces given the same number would be taken for one another in the
// Query methods.
constexpr IID MakeIID(std::uint32_t n) { return {0x6a3d0000u + n, 0x0d61, 0x4d61, {0x90, 0, 0, 0, 0, 0, 0, 0}}; }

// Widens byte by byte and cuts to fit: with room for 32 it copies at most 31 characters and then
// the terminator. Room must be at least 1, because the terminator is written in any case.
void CopyName(WCHAR* destination, std::size_t room, const char* source) {
  std::size_t i = 0;
  // The cast through unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, where a signed
  // char would give 0xFFE9.
  for (; source[i] && i + 1 < room; ++i) destination[i] = static_cast<unsigned char>(source[i]);
  destination[i] = 0;
}

// Keeps only the SDL display index and asks SDL again on each call, so a change of mode or
// position shows up in the next GetDesc or WaitForVBlank.
class DXGIOutputImpl final : public ComObject<IDXGIOutput1> {
 public:
  explicit DXGIOutputImpl(int display) : display_(display) {}
  HRESULT STDMETHODCALLTYPE GetDesc(DXGI_OUTPUT_DESC* desc) override {
    if (!desc) return E_INVALIDARG;
    *desc = DXGI_OUTPUT_DESC{};
    SDL_Rect bounds{0, 0, 0, 0};
    // The description is already cleared here, so a failed call leaves zeros and not the caller's
    // old contents.
    if (SDL_GetDisplayBounds(display_, &bounds) != 0) return DXGI_ERROR_INVALID_CALL;
    const char* name = SDL_GetDisplayName(display_);
    CopyName(desc->DeviceName, 32, name ? name : "");
    // SDL gives a size, RECT wants exclusive right and bottom edges: a 1920x1080 display at x 1920
    // becomes {1920, 0, 3840, 1080}.
    desc->DesktopCoordinates = RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    desc->AttachedToDesktop = TRUE;
    return S_OK;
  }
  // Sleeps to the next refresh boundary of the display (60 Hz when SDL does
  // not know its rate).
  HRESULT STDMETHODCALLTYPE WaitForVBlank() override {
    SDL_DisplayMode mode{};
    int rate = (SDL_GetCurrentDisplayMode(display_, &mode) == 0 && mode.refresh_rate > 0) ? mode.refresh_rate : 60;
    using Clock = std::chrono::steady_clock;
    // At 60 Hz the period is 16,666,666 ns. The division is whole, and the fallback rate above
    // keeps it from dividing by zero.
    auto period = std::chrono::nanoseconds(1000000000LL / rate);
    auto now = Clock::now().time_since_epoch();
    // Boundaries are the multiples of the period on the steady clock, so callers on different
    // threads wake on the same grid. If now is 5 ms past a boundary at 60 Hz, the sleep is about
    // 11.7 ms; exactly on a boundary it is a whole period.
    std::this_thread::sleep_for(period - now % period);
    return S_OK;
  }

 protected:
  void* Query(REFIID iid) override {
    // The interfaces form one inheritance line, so a pointer to the newest serves for the older
    // one too.
    if (iid == IID_IDXGIOutput || iid == IID_IDXGIOutput1) return static_cast<IDXGIOutput1*>(this);
    return nullptr;
  }

 private:
  int display_;
};

// Its lifetime is one hold on the shared GL renderer: the constructor acquires it and the
// destructor releases it. Outputs made by EnumOutputs do not keep the adapter, or that hold,
// alive.
class DXGIAdapterImpl final : public ComObject<IDXGIAdapter4> {
 public:
  DXGIAdapterImpl() { GLRenderer_Acquire(); }
  ~DXGIAdapterImpl() override { GLRenderer_Release(); }
  HRESULT STDMETHODCALLTYPE EnumOutputs(UINT index, IDXGIOutput** output) override {
    if (!output) return E_INVALIDARG;
    *output = nullptr;
    if (int(index) >= SDL_GetNumVideoDisplays()) return DXGI_ERROR_NOT_FOUND;
    *output = new DXGIOutputImpl(int(index));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDesc(DXGI_ADAPTER_DESC* desc) override {
    if (!desc) return E_INVALIDARG;
    *desc = DXGI_ADAPTER_DESC{};
    // Only the description is filled in; the vendor and device ids, memory sizes and LUID stay
    // zero.
    CopyName(desc->Description, 128, GLRenderer_Name());
    return S_OK;
  }

 protected:
  void* Query(REFIID iid) override {
    if (iid == IID_IDXGIAdapter || iid == IID_IDXGIAdapter1 || iid == IID_IDXGIAdapter2 || iid == IID_IDXGIAdapter3 ||
        iid == IID_IDXGIAdapter4)
      return static_cast<IDXGIAdapter4*>(this);
    return nullptr;
  }
};

// A texture of the swap chain: RGBA8, render target and shader input.
HRESULT CreateSwapChainBuffer(ID3D11Device* device, UINT width, UINT height, UINT samples,
                              ID3D11Texture2D** texture) {
  // One mip level and one array slice. A sample count of 0 is raised to 1, as Present relies on a
  // real count when it decides whether to resolve. The caller owns the texture that comes back.
  D3D11_TEXTURE2D_DESC desc{width,
                            height,
                            1,
                            1,
                            DXGI_FORMAT_R8G8B8A8_UNORM,
                            {samples ? samples : 1, 0},
                            D3D11_USAGE_DEFAULT,
                            D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE,
                            0,
                            0};
  return device->CreateTexture2D(&desc, nullptr, texture);
}

// The display that holds most of a window.
int DisplayOfWindow(SDL_Window* window) {
  // A missing window and an SDL error (a negative index) both fall back to display 0, so the
  // caller gets a usable index.
  int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
  return display < 0 ? 0 : display;
}

// Holds one texture, handed out by GetBuffer, whatever BufferCount says. A frame reaches the
// window in one of two ways: if the renderer already draws the buffer in the window's back buffer,
// Present just swaps; otherwise it copies the texture there. ShowInWindow chooses between them and
// must run again whenever the buffer or the full-screen state changes.
class DXGISwapChainImpl final : public ComObject<IDXGISwapChain1> {
 public:
  // The chain's own copy of the description. ResizeBuffers updates the size in it, and GetDesc
  // returns it as it then stands.
  DXGI_SWAP_CHAIN_DESC desc{};
  // A counted reference, taken in CreateSwapChain and given back in the destructor.
  ID3D11Device* device = nullptr;
  ID3D11Texture2D* buffer = nullptr;
  BOOL fullscreen = FALSE;
  // The window size from before full screen, saved when it is entered and restored when it is
  // left.
  int windowedWidth = 0, windowedHeight = 0;

  // Makes the buffer from the size and sample count now in desc, so these must be set first. The
  // old buffer goes before the new one is made, and the two are never held together.
  HRESULT Build() {
    if (buffer) buffer->Release();
    buffer = nullptr;
    const HRESULT made = CreateSwapChainBuffer(device, desc.BufferDesc.Width, desc.BufferDesc.Height,
                                               desc.SampleDesc.Count, &buffer);
    ShowInWindow();
    return made;
  }
  // A windowed single-sample buffer is drawn in the window's own back buffer
  // while the two are of one size.
  void ShowInWindow() {
    if (!buffer) return;
    // desc.Windowed keeps its value from creation, so a chain created for full screen takes the
    // copying path even after it has left full screen.
    const bool shown = desc.Windowed && !fullscreen && desc.SampleDesc.Count <= 1;
    D3D11_ShowBufferInWindow(buffer, shown ? desc.OutputWindow : nullptr);
  }
  // The buffer is released before the device that made it.
  ~DXGISwapChainImpl() override {
    if (buffer) buffer->Release();
    if (device) device->Release();
  }
  HRESULT STDMETHODCALLTYPE Present(UINT syncInterval, UINT) override {
    ++g_PresentCount;
    if (D3D11_IsDeviceLost()) return DXGI_ERROR_DEVICE_REMOVED;
    SDL_Window* window = User_GetSDLWindow(desc.OutputWindow);
    // The buffer is null after a ResizeBuffers that was refused, and presenting then fails here.
    if (!window || !buffer) return DXGI_ERROR_INVALID_CALL;
    HWND holding = D3D11_WindowHoldingBuffer(buffer);
    // Compares the SDL windows behind the handles, not the handles themselves. When they agree the
    // picture is already in the back buffer and a swap is enough.
    if (holding && User_GetSDLWindow(holding) == window) {
      GLRenderer_SwapWindow(window, int(syncInterval));
      return S_OK;
    }
    D3D11_SettleTexture(buffer);
    ID3D11Texture2D* shown = buffer;
    ID3D11Texture2D* resolved = nullptr;
    D3D11_TEXTURE2D_DESC bufferDesc{};
    buffer->GetDesc(&bufferDesc);
    // A multisample buffer is first resolved into a temporary single-sample texture of the same
    // size, which lives for this call only.
    if (bufferDesc.SampleDesc.Count > 1) {
      if (CreateSwapChainBuffer(device, desc.BufferDesc.Width, desc.BufferDesc.Height, 1, &resolved) != S_OK)
        return E_OUTOFMEMORY;
      ID3D11DeviceContext* context = nullptr;
      device->GetImmediateContext(&context);
      context->ResolveSubresource(resolved, 0, buffer, 0, DXGI_FORMAT_R8G8B8A8_UNORM);
      // GetImmediateContext adds a reference, which has to be given back on each present.
      context->Release();
      shown = resolved;
    }
    GLuint framebuffer = D3D11_FramebufferForTexture(shown);
    GLRenderer_PresentToWindow(window, framebuffer, int(desc.BufferDesc.Width), int(desc.BufferDesc.Height),
                               int(syncInterval));
    // The framebuffer is made anew for each copied present, so it is deleted here; without this
    // one GL object would leak per frame.
    glDeleteFramebuffers(1, &framebuffer);
    if (resolved) resolved->Release();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetBuffer(UINT index, REFIID iid, void** surface) override {
    if (!surface) return E_INVALIDARG;
    *surface = nullptr;
    if (index != 0 || !buffer) return DXGI_ERROR_INVALID_CALL;
    // QueryInterface adds a reference for the caller, who must release it before ResizeBuffers can
    // succeed.
    return buffer->QueryInterface(iid, surface);
  }
  HRESULT STDMETHODCALLTYPE SetFullscreenState(BOOL on, IDXGIOutput*) override {
    SDL_Window* window = User_GetSDLWindow(desc.OutputWindow);
    if (!window) return DXGI_ERROR_INVALID_CALL;
    // Full screen covers the output with the window at the buffer's size
    // (the display mode); leaving it gives the window its size back.  The
    // window hears of it at once, as from SetWindowPos.
    if (on && !fullscreen) {
      // Saved only on the change from windowed to full screen. A second call with TRUE would
      // otherwise store the full-screen size as the one to go back to.
      SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
      SDL_SetWindowSize(window, int(desc.BufferDesc.Width), int(desc.BufferDesc.Height));
    }
    // The size is set before entering, since SDL picks the display mode from it, and restored
    // after leaving, when the window can take its own size again.
    SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN : 0);
    if (!on && fullscreen && windowedWidth > 0) SDL_SetWindowSize(window, windowedWidth, windowedHeight);
    fullscreen = on ? TRUE : FALSE;
    User_ReportSDLWindowSize(desc.OutputWindow);
    // Must follow the assignment to fullscreen, which ShowInWindow reads.
    ShowInWindow();
    return S_OK;
  }
  // Either pointer may be null. The output is reported as null even in full screen.
  HRESULT STDMETHODCALLTYPE GetFullscreenState(BOOL* on, IDXGIOutput** target) override {
    if (on) *on = fullscreen;
    if (target) *target = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDesc(DXGI_SWAP_CHAIN_DESC* out) override {
    if (!out) return E_INVALIDARG;
    *out = desc;
    return S_OK;
  }
  // Count, format and flags are ignored: the chain keeps its one RGBA8 buffer.
  HRESULT STDMETHODCALLTYPE ResizeBuffers(UINT, UINT width, UINT height, DXGI_FORMAT, UINT) override {
    // The caller holds no reference to the old buffer when it resizes.
    if (buffer && buffer->Release() != 0) {
      buffer = nullptr;
      return DXGI_ERROR_INVALID_CALL;
    }
    buffer = nullptr;
    SDL_Window* window = User_GetSDLWindow(desc.OutputWindow);
    int clientWidth = 0, clientHeight = 0;
    if (window) SDL_GL_GetDrawableSize(window, &clientWidth, &clientHeight);
    // A zero takes that side from the window's drawable, and at least 1: width 0 and height 720 on
    // a 1280-wide drawable give 1280x720. With no window the zero sides become 1.
    desc.BufferDesc.Width = width ? width : UINT(std::max(clientWidth, 1));
    desc.BufferDesc.Height = height ? height : UINT(std::max(clientHeight, 1));
    return Build();
  }
  HRESULT STDMETHODCALLTYPE GetContainingOutput(IDXGIOutput** output) override {
    if (!output) return E_INVALIDARG;
    *output = new DXGIOutputImpl(DisplayOfWindow(User_GetSDLWindow(desc.OutputWindow)));
    return S_OK;
  }

 protected:
  void* Query(REFIID iid) override {
    if (iid == IID_IDXGISwapChain || iid == IID_IDXGISwapChain1) return static_cast<IDXGISwapChain1*>(this);
    return nullptr;
  }
};

class DXGIFactoryImpl final : public ComObject<IDXGIFactory6> {
 public:
  // Index 0 is the only adapter, and each call makes a new object for it that the caller must
  // release.
  HRESULT STDMETHODCALLTYPE EnumAdapters(UINT index, IDXGIAdapter** adapter) override {
    if (!adapter) return E_INVALIDARG;
    *adapter = nullptr;
    if (index != 0) return DXGI_ERROR_NOT_FOUND;
    auto* made = new DXGIAdapterImpl();
    // Tested after construction, because it is the adapter's constructor that acquires the
    // renderer. Releasing the adapter gives the renderer back.
    if (!GLRenderer_IsReady()) {
      made->Release();
      return DXGI_ERROR_NOT_FOUND;
    }
    *adapter = made;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumAdapters1(UINT index, IDXGIAdapter1** adapter) override {
    // The downcast below holds because EnumAdapters hands out nothing but DXGIAdapterImpl, which
    // derives from IDXGIAdapter4. A null stays null through it.
    IDXGIAdapter* plain = nullptr;
    HRESULT result = EnumAdapters(index, &plain);
    *adapter = static_cast<IDXGIAdapter1*>(static_cast<IDXGIAdapter4*>(plain));
    return result;
  }
  // The preference is ignored, as there is one adapter to choose from.
  HRESULT STDMETHODCALLTYPE EnumAdapterByGpuPreference(UINT index, UINT, REFIID iid, void** adapter) override {
    if (!adapter) return E_INVALIDARG;
    *adapter = nullptr;
    IDXGIAdapter* plain = nullptr;
    HRESULT result = EnumAdapters(index, &plain);
    if (result != S_OK) return result;
    // On success the caller's pointer has its own reference, so dropping the first one leaves the
    // adapter alive. If the interface is refused, that release destroys it.
    result = plain->QueryInterface(iid, adapter);
    plain->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE MakeWindowAssociation(HWND, UINT) override { return S_OK; }
  // Zero sizes and a zero sample count are filled in on the chain's copy; the caller's description
  // is not written to. Only RGBA8 is accepted, matching the format CreateSwapChainBuffer uses.
  HRESULT STDMETHODCALLTYPE CreateSwapChain(IUnknown* device, DXGI_SWAP_CHAIN_DESC* desc,
                                            IDXGISwapChain** swapChain) override {
    if (!desc || !swapChain) return E_INVALIDARG;
    *swapChain = nullptr;
    ID3D11Device* owner = D3D11_DeviceOf(device);
    SDL_Window* window = User_GetGLWindow(desc->OutputWindow);
    if (!owner || !window || desc->BufferDesc.Format != DXGI_FORMAT_R8G8B8A8_UNORM || desc->BufferCount == 0)
      return DXGI_ERROR_INVALID_CALL;
    auto* chain = new DXGISwapChainImpl();
    chain->desc = *desc;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    if (chain->desc.BufferDesc.Width == 0) chain->desc.BufferDesc.Width = UINT(std::max(width, 1));
    if (chain->desc.BufferDesc.Height == 0) chain->desc.BufferDesc.Height = UINT(std::max(height, 1));
    if (chain->desc.SampleDesc.Count == 0) chain->desc.SampleDesc.Count = 1;
    // Taken before Build, which needs the device. From here on releasing the chain undoes
    // everything, as the failure path below does.
    owner->AddRef();
    chain->device = owner;
    HRESULT result = chain->Build();
    if (result != S_OK) {
      chain->Release();
      return result;
    }
    // Comes after Build, since going full screen uses the final buffer size and ShowInWindow needs
    // the buffer.
    if (!desc->Windowed) chain->SetFullscreenState(TRUE, nullptr);
    *swapChain = chain;
    return S_OK;
  }
  // Rewrites the newer description as the older one and hands over to CreateSwapChain, so both
  // follow the same checks and defaults. Stereo, Scaling and AlphaMode have no place there and are
  // dropped.
  HRESULT STDMETHODCALLTYPE CreateSwapChainForHwnd(IUnknown* device, HWND window, const DXGI_SWAP_CHAIN_DESC1* desc,
                                                   const DXGI_SWAP_CHAIN_FULLSCREEN_DESC* fullscreen, IDXGIOutput*,
                                                   IDXGISwapChain1** swapChain) override {
    if (!desc || !swapChain) return E_INVALIDARG;
    DXGI_SWAP_CHAIN_DESC plain{};
    // Without a full-screen description the chain is windowed, with a nominal rate of 60/1.
    plain.BufferDesc = {
        desc->Width, desc->Height, fullscreen ? fullscreen->RefreshRate : DXGI_RATIONAL{60, 1}, desc->Format, 0, 0};
    plain.SampleDesc = desc->SampleDesc;
    plain.BufferUsage = desc->BufferUsage;
    plain.BufferCount = desc->BufferCount;
    plain.OutputWindow = window;
    plain.Windowed = fullscreen ? fullscreen->Windowed : TRUE;
    plain.SwapEffect = desc->SwapEffect;
    plain.Flags = desc->Flags;
    IDXGISwapChain* chain = nullptr;
    HRESULT result = CreateSwapChain(device, &plain, &chain);
    *swapChain = static_cast<IDXGISwapChain1*>(chain);
    return result;
  }

 protected:
  void* Query(REFIID iid) override {
    if (iid == IID_IDXGIFactory || iid == IID_IDXGIFactory1 || iid == IID_IDXGIFactory2 || iid == IID_IDXGIFactory6)
      return static_cast<IDXGIFactory6*>(this);
    return nullptr;
  }
};

// The new factory starts with one reference. QueryInterface raises it to two and Release brings it
// back to one, the caller's; if the interface is refused, Release destroys the factory and the
// caller's pointer stays null.
HRESULT CreateFactory(REFIID iid, void** factory) {
  if (!factory) return E_INVALIDARG;
  *factory = nullptr;
  if (!User_EnsureSDL()) return DXGI_ERROR_UNSUPPORTED;
  auto* made = new DXGIFactoryImpl();
  HRESULT result = made->QueryInterface(iid, factory);
  made->Release();
  return result;
}

}  // namespace

unsigned DXGI_PresentCount() { return g_PresentCount; }

HRESULT WINAPI CreateDXGIFactory(REFIID iid, void** factory) { return CreateFactory(iid, factory); }
HRESULT WINAPI CreateDXGIFactory1(REFIID iid, void** factory) { return CreateFactory(iid, factory); }
// The flags are ignored, so the three creators behave alike.
HRESULT WINAPI CreateDXGIFactory2(UINT, REFIID iid, void** factory) { return CreateFactory(iid, factory); }

// These get external linkage from the extern declarations in the header; a const at namespace
// scope would otherwise be local to this file. The numbers must stay distinct.
const IID IID_IDXGIObject = MakeIID(1);
const IID IID_IDXGIFactory = MakeIID(2);
const IID IID_IDXGIFactory1 = MakeIID(3);
const IID IID_IDXGIFactory2 = MakeIID(4);
const IID IID_IDXGIFactory6 = MakeIID(5);
const IID IID_IDXGIAdapter = MakeIID(6);
const IID IID_IDXGIAdapter1 = MakeIID(7);
const IID IID_IDXGIAdapter2 = MakeIID(8);
const IID IID_IDXGIAdapter3 = MakeIID(9);
const IID IID_IDXGIAdapter4 = MakeIID(10);
const IID IID_IDXGIOutput = MakeIID(11);
const IID IID_IDXGIOutput1 = MakeIID(12);
const IID IID_IDXGIDevice = MakeIID(13);
const IID IID_IDXGIDevice1 = MakeIID(14);
const IID IID_IDXGISwapChain = MakeIID(15);
const IID IID_IDXGISwapChain1 = MakeIID(16);

// The table is static, so the pointer stays valid after the call. A new entry point needs a row
// here to be listed under its DLL name.
const PlatformModuleExport* DXGI_ModuleExports(std::size_t* count) {
  static const PlatformModuleExport kExports[] = {
      {"dxgi.dll", "CreateDXGIFactory", PlatformModule_Proc(&CreateDXGIFactory)},
      {"dxgi.dll", "CreateDXGIFactory1", PlatformModule_Proc(&CreateDXGIFactory1)},
      {"dxgi.dll", "CreateDXGIFactory2", PlatformModule_Proc(&CreateDXGIFactory2)},
  };
  *count = std::size(kExports);
  return kExports;
}
