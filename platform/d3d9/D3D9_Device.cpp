// The device: its swap chain and present, scenes, the cooperative level,
// and the state methods, which keep what they are given (and a reference on
// every object bound) for the draws.
#include <cstring>

#include "platform/d3d9/D3D9_Internal.h"
#include "platform/user/UserSDL.h"

namespace {

// Copies `count` registers of `width` values into a register file of
// `registers`, refusing a range that does not fit.
template <class T, std::size_t Registers, std::size_t Width>
HRESULT SetRegisters(T (&file)[Registers][Width], UINT start, const T* data, UINT count) {
  // Comparing `count` with the room left after `start` keeps the test clear of overflow, which
  // `start + count` could wrap. In a file of 256 registers, start 250 takes a count of 6 and
  // refuses 7. Start 256 passes only with a count of 0, and null data is refused even then.
  if (!data || start > Registers || count > Registers - start) return D3DERR_INVALIDCALL;
  std::memcpy(file[start], data, sizeof(T) * Width * count);
  return D3D_OK;
}
// Boolean registers are one BOOL each, not rows of four, so they need their own copy with the same
// range rule.
template <std::size_t Registers>
HRESULT SetBools(BOOL (&file)[Registers], UINT start, const BOOL* data, UINT count) {
  if (!data || start > Registers || count > Registers - start) return D3DERR_INVALIDCALL;
  std::memcpy(file + start, data, sizeof(BOOL) * count);
  return D3D_OK;
}

// The cast holds only for surfaces this implementation made, and the pointer must not be null;
// SetRenderTarget tests for null first.
bool IsRenderTarget(IDirect3DSurface9* surface) {
  return (static_cast<D3D9Surface*>(surface)->image->usage & D3DUSAGE_RENDERTARGET) != 0;
}

}  // namespace

// Folds Direct3D's two sampler ranges into one run of array slots. 0 to 15 stay as they are, the
// displacement sampler 256 becomes 16, and the vertex samplers 257 to 260 become 17 to 20.
// Anything else gives -1, which callers must test before indexing.
int D3D9_SamplerSlot(DWORD sampler) {
  if (sampler < 16) return int(sampler);
  if (sampler >= D3DDMAPSAMPLER && sampler < D3DVERTEXTEXTURESAMPLER0 + 4) return int(sampler - D3DDMAPSAMPLER + 16);
  return -1;
}

// Binding null gives up the reference each slot held and leaves the slot empty. A new field that
// holds a bound object needs a line here, or its reference outlives the device.
void D3D9DeviceState::Unbind() {
  for (IDirect3DSurface9*& target : renderTargets) D3D9_Bind(target, static_cast<IDirect3DSurface9*>(nullptr));
  D3D9_Bind(depthStencil, static_cast<IDirect3DSurface9*>(nullptr));
  for (IDirect3DBaseTexture9*& texture : textures) D3D9_Bind(texture, static_cast<IDirect3DBaseTexture9*>(nullptr));
  for (Stream& stream : streams) D3D9_Bind(stream.buffer, static_cast<IDirect3DVertexBuffer9*>(nullptr));
  D3D9_Bind(indices, static_cast<IDirect3DIndexBuffer9*>(nullptr));
  D3D9_Bind(declaration, static_cast<IDirect3DVertexDeclaration9*>(nullptr));
  D3D9_Bind(vertexShader, static_cast<IDirect3DVertexShader9*>(nullptr));
  D3D9_Bind(pixelShader, static_cast<IDirect3DPixelShader9*>(nullptr));
}

// The renderer must be acquired and its context current before the first GL call. The destructor
// gives back both the framebuffers and the renderer.
D3D9Device::D3D9Device() {
  state.SetDefaults();
  GLRenderer_Acquire();
  GLRenderer_MakeCurrent();
  glCreateFramebuffers(2, framebuffers);
}

// Order matters here: bound objects go first, then the draw objects and swap chain while the
// context is current, and the renderer itself last, since deleting GL names needs a context.
D3D9Device::~D3D9Device() {
  if (fullScreen) SDL_SetWindowFullscreen(User_GetSDLWindow(window), 0);
  state.Unbind();
  GLRenderer_MakeCurrent();
  drawObjects.Release();
  // The swap chain is null when Setup stopped before making one.
  if (swapChain) swapChain->Release();
  glDeleteFramebuffers(2, framebuffers);
  GLRenderer_Release();
}

// A full-screen device shows its window over the whole display.
HRESULT D3D9Device::Setup(const D3DPRESENT_PARAMETERS& parameters) {
  // Each early return leaves a partly built device, which the destructor copes with: `fullScreen`
  // is set only after the switch succeeded, and the swap chain may still be null.
  if (!GLRenderer_IsReady()) return D3DERR_NOTAVAILABLE;
  SDL_Window* shown = User_GetGLWindow(window);
  if (!shown) return D3DERR_INVALIDCALL;
  if (!parameters.Windowed) {
    if (SDL_SetWindowFullscreen(shown, SDL_WINDOW_FULLSCREEN) != 0) return D3DERR_INVALIDCALL;
    fullScreen = true;
  }
  // The back buffer is lockable only if the caller asked for it and the global switch does not
  // forbid it.
  bool lockable = (parameters.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) && !D3D9_IsBackBufferUnlockable();
  HRESULT result = D3D_OK;
  D3D9Surface* backBuffer =
      D3D9_CreateSurface(parameters.BackBufferWidth, parameters.BackBufferHeight, parameters.BackBufferFormat,
                         D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, lockable, &result);
  if (!backBuffer) return result;
  // The chain takes over the reference that came with the new surface. SetRenderTarget then adds
  // one for the binding, so the back buffer survives being replaced as target 0.
  swapChain = new D3D9SwapChain();
  swapChain->parameters = parameters;
  swapChain->backBuffer = backBuffer;
  // Going through the setter also sizes the viewport and scissor: a 640 by 480 back buffer gives a
  // viewport of 0, 0, 640, 480 with depth 0 to 1.
  SetRenderTarget(0, backBuffer);
  if (parameters.EnableAutoDepthStencil) {
    IDirect3DSurface9* depth = nullptr;
    result =
        CreateDepthStencilSurface(parameters.BackBufferWidth, parameters.BackBufferHeight,
                                  parameters.AutoDepthStencilFormat, D3DMULTISAMPLE_NONE, 0, FALSE, &depth, nullptr);
    if (result != D3D_OK) return result;
    SetDepthStencilSurface(depth);
    // The state now holds its own reference, so the one from creation is dropped.
    depth->Release();
    // The table of defaults has no entry for the z test, because its starting value depends on
    // whether a depth buffer was made along with the device.
    state.renderStates[D3DRS_ZENABLE] = 1;
  }
  return D3D_OK;
}

// The extended interface is offered only when `ex` is set, so a plain device answers null for it.
// No reference is taken here.
void* D3D9Device::Query(REFIID iid) {
  if (iid == IID_IDirect3DDevice9) return static_cast<IDirect3DDevice9*>(this);
  return ex && iid == IID_IDirect3DDevice9Ex ? static_cast<IDirect3DDevice9Ex*>(this) : nullptr;
}

HRESULT D3D9Device::TestCooperativeLevel() { return D3D9_TakeDeviceLoss() ? D3DERR_DEVICELOST : D3D_OK; }

HRESULT D3D9Device::GetDeviceCaps(D3DCAPS9* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  D3D9_FillCaps(caps);
  return D3D_OK;
}

HRESULT D3D9Device::GetSwapChain(UINT index, IDirect3DSwapChain9** chain) {
  // A null output pointer is refused; otherwise the output is cleared before the index is checked,
  // so a refused call leaves null and not a stale pointer.
  if (!chain) return D3DERR_INVALIDCALL;
  *chain = nullptr;
  if (index != 0) return D3DERR_INVALIDCALL;
  // The caller receives a reference of its own and must release it.
  swapChain->AddRef();
  *chain = swapChain;
  return D3D_OK;
}

HRESULT D3D9Device::GetBackBuffer(UINT chain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) {
  // A null `surface` is let through at this point because the chain's GetBackBuffer refuses it.
  // Clearing it here covers the early return for a wrong chain.
  if (surface) *surface = nullptr;
  if (chain != 0) return D3DERR_INVALIDCALL;
  return swapChain->GetBackBuffer(index, type, surface);
}

// Dialog boxes over a full-screen device need a back buffer the CPU can read.
HRESULT D3D9Device::SetDialogBoxMode(BOOL enable) {
  if (!(swapChain->parameters.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER)) return D3DERR_INVALIDCALL;
  dialogBoxMode = enable != FALSE;
  return D3D_OK;
}

HRESULT D3D9Device::Present(const RECT* source, const RECT* destination, HWND destinationWindow,
                            const void* dirtyRegion) {
  // A present between BeginScene and EndScene is refused before it reaches the chain, so it does
  // not enter the present log either.
  if (inScene) return D3DERR_INVALIDCALL;
  return swapChain->Present(source, destination, destinationWindow, dirtyRegion, 0);
}

HRESULT D3D9Device::SetMaximumFrameLatency(UINT frames) {
  if (frames > 16) return D3DERR_INVALIDCALL;
  // Zero asks for the default of 3 frames; 1 to 16 are kept as given and 17 or more is refused
  // above.
  maxFrameLatency = frames ? frames : 3;
  return D3D_OK;
}

HRESULT D3D9SwapChain::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // A chain has a single back buffer, so only index 0 of the mono type exists.
  if (index != 0 || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  backBuffer->AddRef();
  *surface = backBuffer;
  return D3D_OK;
}

namespace {
// One log serves every swap chain in the process.
std::vector<D3D9_PresentRecord> g_PresentLog;

void RecordPresent(const RECT* source, const RECT* destination, HWND window) {
  // At the size limit the oldest record goes first, so the log keeps the latest presents in order.
  if (g_PresentLog.size() >= D3D9_PRESENT_LOG_SIZE) g_PresentLog.erase(g_PresentLog.begin());
  // The rectangles are copied because the pointers belong to the caller. The two flags tell a
  // missing rectangle from one that is all zeros.
  g_PresentLog.push_back(D3D9_PresentRecord{source != nullptr, destination != nullptr, source ? *source : RECT{},
                                            destination ? *destination : RECT{}, window});
}
}  // namespace

const std::vector<D3D9_PresentRecord>& D3D9_PresentLog() { return g_PresentLog; }
void D3D9_ClearPresentLog() { g_PresentLog.clear(); }

HRESULT D3D9SwapChain::Present(const RECT* source, const RECT* destination, HWND destinationWindow, const void*,
                               DWORD) {
  // Recording comes before every check, so presents that fail below are logged too.
  RecordPresent(source, destination, destinationWindow);
  if (D3D9_IsDeviceLossPending()) return D3DERR_DEVICELOST;
  // A window given with the call overrides the one the chain was created for.
  SDL_Window* window = User_GetGLWindow(destinationWindow ? destinationWindow : parameters.hDeviceWindow);
  if (!window) return D3DERR_INVALIDCALL;
  const int whole[4] = {0, 0, int(backBuffer->Width()), int(backBuffer->Height())};
  int from[4] = {whole[0], whole[1], whole[2], whole[3]};
  if (source) {
    // The source must lie inside the back buffer and have an area. With a 640 by 480 buffer, right
    // 640 is accepted, since the edge is exclusive, and 641 is refused; equal or swapped edges are
    // refused as well.
    if (source->left < 0 || source->top < 0 || source->right > whole[2] || source->bottom > whole[3] ||
        source->right <= source->left || source->bottom <= source->top)
      return D3DERR_INVALIDCALL;
    from[0] = source->left;
    from[1] = source->top;
    from[2] = source->right;
    from[3] = source->bottom;
  }
  // The zeros used without a destination are never read, because the call below then passes null.
  const int to[4] = {destination ? int(destination->left) : 0, destination ? int(destination->top) : 0,
                     destination ? int(destination->right) : 0, destination ? int(destination->bottom) : 0};
  // The framebuffer lives for this one present and only gives the blit a way to read the back
  // buffer's texture.
  GLuint framebuffer = 0;
  glCreateFramebuffers(1, &framebuffer);
  glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, backBuffer->image->store.texture, 0);
  UINT interval = parameters.PresentationInterval;
  // Only the immediate interval presents without waiting. Every other value, including the default
  // and the longer intervals, becomes 1.
  GLRenderer_PresentRectToWindow(window, framebuffer, from, destination ? to : nullptr,
                                 interval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
  glDeleteFramebuffers(1, &framebuffer);
  return D3D_OK;
}

HRESULT D3D9Device::BeginScene() {
  if (inScene) return D3DERR_INVALIDCALL;
  inScene = true;
  return D3D_OK;
}

HRESULT D3D9Device::EndScene() {
  if (!inScene) return D3DERR_INVALIDCALL;
  inScene = false;
  // Flushing hands the scene's queued commands to the GL driver without waiting for them to
  // finish.
  glFlush();
  return D3D_OK;
}

// Setting render target 0 sets the viewport to the whole target, and the
// scissor rectangle with it.
HRESULT D3D9Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  // Target 0 can be replaced but never cleared, while targets 1 to 7 accept null to unbind.
  if (index >= 8 || (index == 0 && !surface) || (surface && !IsRenderTarget(surface))) return D3DERR_INVALIDCALL;
  D3D9_Bind(state.renderTargets[index], surface);
  // A viewport or scissor set earlier is lost here, so callers set theirs after the target, not
  // before. The other targets leave both alone.
  if (index == 0) {
    auto* target = static_cast<D3D9Surface*>(surface);
    state.viewport = D3DVIEWPORT9{0, 0, target->Width(), target->Height(), 0.0f, 1.0f};
    state.scissor = RECT{0, 0, LONG(target->Width()), LONG(target->Height())};
  }
  return D3D_OK;
}

HRESULT D3D9Device::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (index >= 8) return D3DERR_INVALIDCALL;
  // An empty slot is reported as not found, which keeps it apart from an index out of range.
  if (!state.renderTargets[index]) return D3DERR_NOTFOUND;
  state.renderTargets[index]->AddRef();
  *surface = state.renderTargets[index];
  return D3D_OK;
}

HRESULT D3D9Device::SetDepthStencilSurface(IDirect3DSurface9* surface) {
  // Null is allowed and takes the depth buffer away; draws then run without a depth test.
  if (surface && !(static_cast<D3D9Surface*>(surface)->image->usage & D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
  D3D9_Bind(state.depthStencil, surface);
  return D3D_OK;
}

HRESULT D3D9Device::GetDepthStencilSurface(IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = state.depthStencil;
  if (!state.depthStencil) return D3DERR_NOTFOUND;
  state.depthStencil->AddRef();
  return D3D_OK;
}

HRESULT D3D9Device::SetTransform(DWORD kind, const D3DMATRIX* matrix) {
  // World matrix n has the number 256 + n, so 511 is the last of the 256. Kinds never set have no
  // map entry and read back as identity through Transform.
  if (!matrix || kind > 511) return D3DERR_INVALIDCALL;
  state.transforms[kind] = *matrix;
  return D3D_OK;
}

HRESULT D3D9Device::SetViewport(const D3DVIEWPORT9* viewport) {
  // An empty viewport is refused because ApplyUniforms divides by its width and height.
  if (!viewport || viewport->Width == 0 || viewport->Height == 0) return D3DERR_INVALIDCALL;
  state.viewport = *viewport;
  return D3D_OK;
}

HRESULT D3D9Device::SetMaterial(const D3DMATERIAL9* material) {
  if (!material) return D3DERR_INVALIDCALL;
  state.material = *material;
  return D3D_OK;
}

HRESULT D3D9Device::GetMaterial(D3DMATERIAL9* material) {
  if (!material) return D3DERR_INVALIDCALL;
  *material = state.material;
  return D3D_OK;
}

HRESULT D3D9Device::SetLight(DWORD index, const D3DLIGHT9* light) {
  if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
  // Lights are kept by number in a map, so indices may be sparse. Setting one again replaces its
  // description and leaves its enabled flag as it was.
  state.lights[index].light = *light;
  return D3D_OK;
}

// Enabling a light never set makes a white directional light along +z.
HRESULT D3D9Device::LightEnable(DWORD index, BOOL enable) {
  auto found = state.lights.find(index);
  if (found == state.lights.end()) {
    D3D9LightSlot slot;
    slot.light.Type = D3DLIGHT_DIRECTIONAL;
    slot.light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    slot.light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
    found = state.lights.emplace(index, slot).first;
  }
  // Disabling a light that was never set still creates its slot, so the default light is there
  // when it is enabled later.
  found->second.enabled = enable ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT D3D9Device::SetRenderState(DWORD kind, DWORD value) {
  if (kind >= std::size(state.renderStates)) return D3DERR_INVALIDCALL;
  state.renderStates[kind] = value;
  return D3D_OK;
}

HRESULT D3D9Device::SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture) {
  int slot = D3D9_SamplerSlot(sampler);
  if (slot < 0) return D3DERR_INVALIDCALL;
  D3D9_Bind(state.textures[slot], texture);
  return D3D_OK;
}

HRESULT D3D9Device::SetTextureStageState(DWORD stage, DWORD kind, DWORD value) {
  // Kind 0 is no texture-stage state, since the numbers start at 1. The upper limit comes from the
  // array, so it follows any change of its size.
  if (stage >= 8 || kind == 0 || kind >= std::size(state.stageStates[0])) return D3DERR_INVALIDCALL;
  state.stageStates[stage][kind] = value;
  return D3D_OK;
}

HRESULT D3D9Device::SetSamplerState(DWORD sampler, DWORD kind, DWORD value) {
  int slot = D3D9_SamplerSlot(sampler);
  if (slot < 0 || kind == 0 || kind >= std::size(state.samplerStates[0])) return D3DERR_INVALIDCALL;
  state.samplerStates[slot][kind] = value;
  return D3D_OK;
}

HRESULT D3D9Device::SetScissorRect(const RECT* rect) {
  if (!rect) return D3DERR_INVALIDCALL;
  // The rectangle is kept unchecked; ApplyRasterState turns a negative extent into 0 when it
  // draws.
  state.scissor = *rect;
  return D3D_OK;
}

HRESULT D3D9Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
  D3D9_Bind(state.declaration, declaration);
  return D3D_OK;
}

HRESULT D3D9Device::SetFVF(DWORD fvf) {
  state.fvf = fvf;
  return D3D_OK;
}

HRESULT D3D9Device::SetVertexShader(IDirect3DVertexShader9* shader) {
  D3D9_Bind(state.vertexShader, shader);
  return D3D_OK;
}

HRESULT D3D9Device::SetPixelShader(IDirect3DPixelShader9* shader) {
  D3D9_Bind(state.pixelShader, shader);
  return D3D_OK;
}

HRESULT D3D9Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
  // Only the stream number is checked here. A null buffer unbinds the stream, and whether offset
  // and stride suit the buffer is decided at the draw, where both ends are known.
  if (stream >= std::size(state.streams)) return D3DERR_INVALIDCALL;
  D3D9_Bind(state.streams[stream].buffer, buffer);
  state.streams[stream].offset = offset;
  state.streams[stream].stride = stride;
  return D3D_OK;
}

HRESULT D3D9Device::SetIndices(IDirect3DIndexBuffer9* buffer) {
  D3D9_Bind(state.indices, buffer);
  return D3D_OK;
}

HRESULT D3D9Device::SetVertexShaderConstantF(UINT start, const float* data, UINT count) {
  // The version tells ApplyUniforms that a program's uploaded copy is out of date. It rises on
  // each call, even with equal or refused data, which costs at most one needless upload.
  ++state.vertexFloatsVersion;
  return SetRegisters(state.vertexFloats, start, data, count);
}
HRESULT D3D9Device::SetVertexShaderConstantI(UINT start, const int* data, UINT count) {
  return SetRegisters(state.vertexInts, start, data, count);
}
HRESULT D3D9Device::SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) {
  return SetBools(state.vertexBools, start, data, count);
}
HRESULT D3D9Device::SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
  ++state.pixelFloatsVersion;
  return SetRegisters(state.pixelFloats, start, data, count);
}
HRESULT D3D9Device::SetPixelShaderConstantI(UINT start, const int* data, UINT count) {
  return SetRegisters(state.pixelInts, start, data, count);
}
HRESULT D3D9Device::SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) {
  return SetBools(state.pixelBools, start, data, count);
}

// Computes half a pixel in clip space, the distance between Direct3D 9's pixel centres and GL's.
// In a viewport 640 wide a pixel spans 2/640, so the shift is 1/640. A zero size gives no shift
// instead of a division by zero.
void D3D9_PixelCentreShift(const D3DVIEWPORT9& viewport, float* x, float* y) {
  // Clip space spans the viewport's width and height over 2 units; GL's
  // y grows upward in clip space, downward in the picture.
  *x = viewport.Width ? 1.0f / float(viewport.Width) : 0.0f;
  *y = viewport.Height ? -1.0f / float(viewport.Height) : 0.0f;
}
