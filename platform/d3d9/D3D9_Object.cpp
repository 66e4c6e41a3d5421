// The Direct3D 9 object: its adapters (one unless a test asks for more, each
// the GL renderer on SDL's first display), its formats and modes, and device
// creation.
#include <cstdio>
#include <cstring>

#include "platform/d3d9/D3D9_Internal.h"
#include "platform/user/User.h"
#include "platform/user/UserSDL.h"

namespace {

// Answers capability questions and builds devices on top of a shared GL renderer and SDL's display
// 0. The two exported functions at the end go through MakeObject, which acquires the renderer
// before constructing the object; the destructor gives it back. Methods that ask about formats,
// caps or the driver make the GL context current first. CreateDevice and CreateDeviceEx both end
// in MakeDevice, and the ex flag decides whether the extended interface and device are offered.
class Direct3D9 final : public D3D9Object<IDirect3D9Ex> {
 public:
  bool ex = false;
  ~Direct3D9() override { GLRenderer_Release(); }

  UINT STDMETHODCALLTYPE GetAdapterCount() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier) override {
    // The adapter test comes first in the condition, so it runs even when the pointer is null.
    if (!D3D9_AdapterKnown("GetAdapterIdentifier", adapter) || !identifier) return D3DERR_INVALIDCALL;
    *identifier = D3DADAPTER_IDENTIFIER9{};
    GLRenderer_MakeCurrent();
    const GLubyte* version = glGetString(GL_VERSION);
    // glGetString can return null, which must not reach %s. A version of "4.6.0" gives "OpenGL
    // 4.6.0"; longer text is cut to fit the field and still terminated.
    std::snprintf(identifier->Driver, sizeof(identifier->Driver), "OpenGL %s",
                  version ? reinterpret_cast<const char*>(version) : "");
    std::snprintf(identifier->Description, sizeof(identifier->Description), "%s", GLRenderer_Name());
    std::snprintf(identifier->DeviceName, sizeof(identifier->DeviceName), "\\\\.\\DISPLAY1");
    return D3D_OK;
  }
  // Display modes are 32-bit: X8R8G8B8 has SDL's modes, 16-bit formats none.
  UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT adapter, D3DFORMAT format) override {
    if (!D3D9_AdapterKnown("GetAdapterModeCount", adapter) || format != D3DFMT_X8R8G8B8) return 0;
    int count = SDL_GetNumDisplayModes(0);
    // SDL reports failure as a negative count; cast directly, -1 would become 4294967295 modes.
    return count > 0 ? UINT(count) : 0;
  }
  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
    if (!D3D9_AdapterKnown("GetAdapterDisplayMode", adapter) || !mode) return D3DERR_INVALIDCALL;
    SDL_DisplayMode current{};
    // If SDL can't tell the mode, 640x480 at 60 Hz is reported and the call still succeeds. A
    // refresh rate of 0, SDL's value for unspecified, also becomes 60 below.
    if (SDL_GetCurrentDisplayMode(0, &current) != 0) current = SDL_DisplayMode{0, 640, 480, 60, nullptr};
    *mode = D3DDISPLAYMODE{UINT(current.w), UINT(current.h), UINT(current.refresh_rate > 0 ? current.refresh_rate : 60),
                           D3DFMT_X8R8G8B8};
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT adapter, D3DDEVTYPE, D3DFORMAT, DWORD usage,
                                              D3DRESOURCETYPE resourceType, D3DFORMAT format) override {
    if (!D3D9_AdapterKnown("CheckDeviceFormat", adapter)) return D3DERR_INVALIDCALL;
    GLRenderer_MakeCurrent();
    const D3D9FormatInfo* info = D3D9_UsableFormat(format);
    if (!info) return D3DERR_NOTAVAILABLE;
    bool depthUse = (usage & D3DUSAGE_DEPTHSTENCIL) != 0;
    // Depth formats and depth usage must come together: a depth format without the usage flag is
    // refused, and so is a colour format with it.
    if (info->depth != depthUse || (info->depth && resourceType == D3DRTYPE_VOLUMETEXTURE)) return D3DERR_NOTAVAILABLE;
    if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_VERTEXTEXTURE)) && info->compressed)
      return D3DERR_NOTAVAILABLE;
    // GL is asked about rendering only when the usage needs it, so a plain colour texture passes
    // once its format is usable.
    if ((usage & D3DUSAGE_RENDERTARGET) && !GLRenderer_FormatQuery(info->internalFormat, GL_FRAMEBUFFER_RENDERABLE))
      return D3DERR_NOTAVAILABLE;
    if (depthUse && !GLRenderer_FormatQuery(info->internalFormat, GL_FRAMEBUFFER_RENDERABLE))
      return D3DERR_NOTAVAILABLE;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE, D3DFORMAT format, BOOL,
                                                       D3DMULTISAMPLE_TYPE samples, DWORD* qualityLevels) override {
    // Cleared before any check, so each failing return leaves the count at 0.
    if (qualityLevels) *qualityLevels = 0;
    if (!D3D9_AdapterKnown("CheckDeviceMultiSampleType", adapter)) return D3DERR_INVALIDCALL;
    GLRenderer_MakeCurrent();
    if (!D3D9_UsableFormat(format)) return D3DERR_NOTAVAILABLE;
    // No multisampling counts as one quality level and skips the lookup; other sample types get
    // their count from the helper.
    DWORD levels = 1;
    if (samples != D3DMULTISAMPLE_NONE && !D3D9_MultiSampleLevels(format, DWORD(samples), &levels))
      return D3DERR_NOTAVAILABLE;
    if (qualityLevels) *qualityLevels = levels;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE, D3DFORMAT, D3DFORMAT renderTargetFormat,
                                                   D3DFORMAT depthFormat) override {
    if (!D3D9_AdapterKnown("CheckDepthStencilMatch", adapter)) return D3DERR_INVALIDCALL;
    GLRenderer_MakeCurrent();
    const D3D9FormatInfo* target = D3D9_UsableFormat(renderTargetFormat);
    const D3D9FormatInfo* depth = D3D9_UsableFormat(depthFormat);
    // Both formats must be usable, the first a colour format and the second a depth one. The null
    // tests must stay ahead of the member reads.
    return target && depth && !target->depth && depth->depth ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT adapter, D3DDEVTYPE, D3DCAPS9* caps) override {
    if (!D3D9_AdapterKnown("GetDeviceCaps", adapter) || !caps) return D3DERR_INVALIDCALL;
    GLRenderer_MakeCurrent();
    D3D9_FillCaps(caps);
    return D3D_OK;
  }
  HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT adapter) override {
    SDL_Rect bounds{};
    if (!D3D9_AdapterKnown("GetAdapterMonitor", adapter) || SDL_GetDisplayBounds(0, &bounds) != 0) return nullptr;
    // The display's top-left corner identifies its monitor; a point on no monitor falls back to
    // the primary one.
    return MonitorFromPoint(POINT{bounds.x, bounds.y}, MONITOR_DEFAULTTOPRIMARY);
  }
  HRESULT STDMETHODCALLTYPE CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override {
    IDirect3DDevice9Ex* made = nullptr;
    HRESULT result = MakeDevice(adapter, type, focusWindow, behaviour, parameters, false, &made);
    // MakeDevice leaves made null on failure, so the caller's pointer is cleared then too.
    if (device) *device = made;
    return result;
  }
  HRESULT STDMETHODCALLTYPE CreateDeviceEx(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                                           D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* fullScreenMode,
                                           IDirect3DDevice9Ex** device) override {
    if (device) *device = nullptr;
    if (!ex || D3D9_IsExDeviceRefused()) return D3DERR_NOTAVAILABLE;
    // Full screen needs a mode structure with the right Size; a windowed request may pass null.
    if (parameters && !parameters->Windowed && (!fullScreenMode || fullScreenMode->Size != sizeof(D3DDISPLAYMODEEX)))
      return D3DERR_INVALIDCALL;
    return MakeDevice(adapter, type, focusWindow, behaviour, parameters, true, device);
  }

 protected:
  void* Query(REFIID iid) override {
    // The result is an untyped pointer, so the cast to the exact interface must happen here.
    if (iid == IID_IDirect3D9) return static_cast<IDirect3D9*>(this);
    return ex && iid == IID_IDirect3D9Ex ? static_cast<IDirect3D9Ex*>(this) : nullptr;
  }

 private:
  HRESULT MakeDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                     D3DPRESENT_PARAMETERS* parameters, bool exDevice, IDirect3DDevice9Ex** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!D3D9_AdapterKnown("CreateDevice", adapter) || type != D3DDEVTYPE_HAL || !parameters) return D3DERR_INVALIDCALL;
    const DWORD processing =
        D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING;
    DWORD chosen = behaviour & processing;
    // Exactly one processing flag must be set. Software (0x20) with hardware (0x40) gives 0x60,
    // which matches none of the three and is refused, as is 0.
    if (chosen != D3DCREATE_SOFTWARE_VERTEXPROCESSING && chosen != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        chosen != D3DCREATE_MIXED_VERTEXPROCESSING)
      return D3DERR_INVALIDCALL;
    if (chosen != D3DCREATE_SOFTWARE_VERTEXPROCESSING && D3D9_IsHardwareProcessingRefused()) return D3DERR_NOTAVAILABLE;
    if (parameters->MultiSampleType != D3DMULTISAMPLE_NONE || parameters->BackBufferCount > 1)
      return D3DERR_INVALIDCALL;
    // Defaults are filled into a copy, so the caller's structure changes only when creation
    // succeeds.
    D3DPRESENT_PARAMETERS actual = *parameters;
    actual.hDeviceWindow = actual.hDeviceWindow ? actual.hDeviceWindow : focusWindow;
    RECT client{};
    if (actual.hDeviceWindow && GetClientRect(actual.hDeviceWindow, &client)) {
      // Only zero sizes are taken from the window: with an 800x600 client area, a request of 0x480
      // becomes 800x480.
      if (actual.BackBufferWidth == 0) actual.BackBufferWidth = UINT(client.right - client.left);
      if (actual.BackBufferHeight == 0) actual.BackBufferHeight = UINT(client.bottom - client.top);
    }
    // An unknown format is resolved only for windowed devices; full screen passes it to Setup
    // unchanged.
    if (actual.BackBufferFormat == D3DFMT_UNKNOWN && actual.Windowed) actual.BackBufferFormat = D3DFMT_X8R8G8B8;
    actual.BackBufferCount = 1;
    auto* device = new D3D9Device();
    // These fields are filled before Setup so that they are in place while it runs.
    device->ex = exDevice;
    device->behaviour = behaviour;
    device->window = actual.hDeviceWindow;
    HRESULT result = device->Setup(actual);
    if (result != D3D_OK) {
      // Ownership passes to the caller only on success; here the device is released and the output
      // stays null.
      device->Release();
      return result;
    }
    *parameters = actual;
    *out = device;
    return D3D_OK;
  }
};

Direct3D9* MakeObject(UINT sdkVersion, bool ex) {
  // Acquiring comes last in the chain, so a wrong version or a refusal returns without holding the
  // renderer.
  if (sdkVersion != D3D_SDK_VERSION || D3D9_IsObjectRefused() || !GLRenderer_Acquire()) return nullptr;
  auto* object = new Direct3D9();
  object->ex = ex;
  return object;
}

}  // namespace

IDirect3D9* WINAPI Direct3DCreate9(UINT sdkVersion) { return MakeObject(sdkVersion, false); }

HRESULT WINAPI Direct3DCreate9Ex(UINT sdkVersion, IDirect3D9Ex** object) {
  if (!object) return D3DERR_INVALIDCALL;
  *object = MakeObject(sdkVersion, true);
  // Each cause of a null object, a wrong SDK version included, is reported with the same code.
  return *object ? D3D_OK : D3DERR_NOTAVAILABLE;
}
