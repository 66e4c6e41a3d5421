// The device-state cache: one setter per piece of device state; unchanged
// values return at once, changed ones draw out the batch first and are then
// sent, written into a constant buffer or marked dirty for the next draw.
#include <cfloat>
#include <cstring>

#include "Source/Library/Main/VrGraphFilter.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"

namespace ViRer {

namespace {

// Returns a reference, so assignments through it change the cache itself.
D3D11_STATE_CACHE& S() { return GD3D11.State; }
// ForceRefresh makes this false for equal values too; that is how RefreshAll gets the setters to
// send everything again.
bool Unchanged(bool equal) { return equal && !S().ForceRefresh; }
// Vertices waiting in the 2D batch and in the model batch were queued under the present state, so
// both are drawn before it changes.
void Flush() {
  Graphics_Dispatch_FlushVertices(0);
  MDL_FlushDrawBatchIfPending();
}

// Pattern of the setters that edit a field of a state description and mark
// it dirty.
// The change itself stays out of line, so that an unchanged value costs no
// more than its test.
template <class Desc, class Field>
__attribute__((noinline)) int StoreDescField(Desc& desc, Field Desc::*field, Field value, int* dirty) {
  // Has to come before the store, since the waiting batch belongs to the old description.
  Flush();
  desc.*field = value;
  *dirty = 1;
  // Tells the next draw that there is state to prepare; the device itself is not called here.
  S().PrepareNeeded = 1;
  return 0;
}
template <class Desc, class Field>
int SetDescField(Desc& desc, Field Desc::*field, Field value, int* dirty) {
  // Returns -1 without a device and 0 both for an unchanged value and for a stored one, so callers
  // cannot tell the last two apart.
  if (!GD3D11.Device) return -1;
  if (Unchanged(desc.*field == value)) return 0;
  return StoreDescField(desc, field, value, dirty);
}

// One field of the sampler descriptions, for one sampler or all of them.
template <class Field>
int SetSamplerField(Field D3D11_SAMPLER_DESC::*field, Field value, int sampler) {
  // A negative sampler means all sixteen. Otherwise the number indexes the arrays directly, so the
  // callers reject anything above 15 first.
  D3D11_STATE_CACHE& cache = S();
  if (sampler < 0) {
    bool all = true;
    for (const D3D11_SAMPLER_DESC& desc : cache.SamplerDesc) all = all && desc.*field == value;
    if (Unchanged(all)) return 0;
    Flush();
    for (int i = 0; i < 16; ++i) {
      // Samplers that already hold the value are not marked, except in a forced refresh, so one
      // differing sampler does not dirty the other fifteen.
      if (cache.SamplerDesc[i].*field == value && !cache.ForceRefresh) continue;
      cache.SamplerDesc[i].*field = value;
      cache.SamplerDirty[i] = 1;
      cache.AnySamplerDirty = 1;
    }
    cache.PrepareNeeded = 1;
    return 0;
  }
  if (Unchanged(cache.SamplerDesc[sampler].*field == value)) return 0;
  Flush();
  cache.SamplerDesc[sampler].*field = value;
  cache.SamplerDirty[sampler] = 1;
  cache.AnySamplerDirty = 1;
  cache.PrepareNeeded = 1;
  return 0;
}

// Numbers outside -1 to 15 give -1 here, while the filter and anisotropy setters ignore a number
// above 15 and return 0.
int SetAddressField(int D3D11_SAMPLER_DESC::*field, int mode, int sampler) {
  if (!GD3D11.Device || sampler < -1 || sampler > 15) return -1;
  return SetSamplerField(field, mode, sampler);
}

bool SameSize(const D3D11_TEXTURE2D_DESC& a, const D3D11_TEXTURE2D_DESC& b) {
  return a.Width == b.Width && a.Height == b.Height;
}

// Sends a run of cached buffers to a shader stage when any differs.
int SetConstantBufferRun(ID3D11Buffer** cached, int first, int count, ID3D11Buffer* const* buffers,
                         int (*send)(UINT, UINT, ID3D11Buffer* const*)) {
  // Each stage has 14 constant buffer slots: first 12 with count 3 would end at 15 and is refused.
  if (first < 0 || count < 0 || first + count > 14) return -1;
  if (!GD3D11.Device) return -1;
  bool equal = true;
  // One differing slot is enough to send the whole run, so the device receives a single call.
  for (int i = 0; i < count; ++i) equal = equal && cached[first + i] == buffers[i];
  if (Unchanged(equal)) return 0;
  for (int i = 0; i < count; ++i) cached[first + i] = buffers[i];
  send(UINT(first), UINT(count), buffers);
  return 0;
}

}  // namespace

int Graphics_D3D11_State_SetViewport(const D3D11_VIEWPORT* viewport) {
  if (!GD3D11.Device) return -1;
  D3D11_VIEWPORT& cached = S().Viewport;
  bool equal = cached.TopLeftX == viewport->TopLeftX && cached.TopLeftY == viewport->TopLeftY &&
               cached.Width == viewport->Width && cached.Height == viewport->Height;
  if (Unchanged(equal)) return 0;
  // In a forced refresh the same values are merely sent again, so no batch is drawn out for them.
  if (!S().ForceRefresh) Flush();
  D3D11Ctx_RSSetViewports(1, viewport);
  cached = *viewport;
  return 0;
}

// Takes two corners and sets the depth range to 0 to 1: (10, 20) and (110, 70) make a viewport of
// 100 x 50 at (10, 20).
int Graphics_D3D11_State_SetViewportRect(float x1, float y1, float x2, float y2) {
  D3D11_VIEWPORT viewport{x1, y1, x2 - x1, y2 - y1, 0.0f, 1.0f};
  return Graphics_D3D11_State_SetViewport(&viewport);
}

// Records the target with its description, then binds the whole set. For index 0 it may also
// change the viewport, so a caller wanting its own viewport sets it afterwards.
int Graphics_D3D11_State_SetRenderTarget(ID3D11Texture2D* texture, ID3D11RenderTargetView* view, int index) {
  if (!GD3D11.Device || index < 0 || index > 7) return -1;
  D3D11_STATE_CACHE& cache = S();
  if (Unchanged(cache.TargetTexture[index] == texture && cache.TargetView[index] == view)) return 0;
  Flush();
  cache.TargetTexture[index] = texture;
  cache.TargetView[index] = view;
  // Cleared first, so that removing a texture leaves no old size behind.
  cache.TargetDesc[index] = D3D11_TEXTURE2D_DESC{};
  if (texture) D3D11Texture2D_GetDesc(texture, &cache.TargetDesc[index]);
  Graphics_D3D11_State_ApplyRenderTargets();
  if (index != 0 || !texture || !view) return 0;
  D3D11_RENDER_TARGET_VIEW_DESC viewDesc{};
  view->GetDesc(&viewDesc);
  // Other kinds of view keep level 0.
  int mip = 0;
  if (viewDesc.ViewDimension == D3D11_RTV_DIMENSION_TEXTURE2D ||
      viewDesc.ViewDimension == D3D11_RTV_DIMENSION_TEXTURE2DARRAY)
    mip = int(viewDesc.MipSlice);
  const D3D11_TEXTURE2D_DESC& desc = cache.TargetDesc[0];
  int width = 0, height = 0;
  ComputeMipLevelSize(int(desc.Width), int(desc.Height), mip, &width, &height);
  // The description holds the size of level 0, but a view of a smaller level covers less: level 2
  // of a 256 x 128 texture is 64 x 32. The viewport is fitted to that; at equal sizes it stays as
  // it was.
  if (UINT(width) != desc.Width || UINT(height) != desc.Height)
    Graphics_D3D11_State_SetViewportRect(0.0f, 0.0f, float(width), float(height));
  return 0;
}

// Works like the colour targets but leaves the viewport alone.
int Graphics_D3D11_State_SetDepthStencil(ID3D11Texture2D* texture, ID3D11DepthStencilView* view) {
  if (!GD3D11.Device) return -1;
  D3D11_STATE_CACHE& cache = S();
  if (Unchanged(cache.DepthTexture == texture && cache.DepthView == view)) return 0;
  Flush();
  cache.DepthTexture = texture;
  cache.DepthView = view;
  cache.DepthDesc = D3D11_TEXTURE2D_DESC{};
  if (texture) D3D11Texture2D_GetDesc(texture, &cache.DepthDesc);
  Graphics_D3D11_State_ApplyRenderTargets();
  return 0;
}

// A depth target without a colour target is bound alone.
void Graphics_D3D11_State_ApplyRenderTargets() {
  // Binds all cached targets in one call. Colour and depth are changed by separate setters, so the
  // set may not fit together for a moment.
  D3D11_STATE_CACHE& cache = S();
  if (!GD3D11.Context) return;
  int first = -1;
  for (int i = 0; i < 8 && first < 0; ++i)
    if (cache.TargetTexture[i]) first = i;
  if (first >= 0) {
    // Targets of unequal size are not sent, and the device keeps its former set. Going from 640 x
    // 480 to 1024 x 768, the colour target alone changes nothing on the device; the matching depth
    // target then sends both.
    for (int i = first + 1; i < 8; ++i)
      if (cache.TargetTexture[i] && !SameSize(cache.TargetDesc[i], cache.TargetDesc[first])) return;
    if (cache.DepthTexture && !SameSize(cache.DepthDesc, cache.TargetDesc[first])) return;
  }
  // Passes all eight views, nulls included, so a target removed from the cache is unbound as well.
  D3D11Ctx_OMSetRenderTargets(8, cache.TargetView, cache.DepthView);
}

// Sends the span from the first to the last differing view. With first 2 and count 5, changes at i
// = 1 and i = 3 send slots 3 to 5, including the equal one between them.
int Graphics_D3D11_State_SetPSShaderResources(int first, int count, ID3D11ShaderResourceView* const* views) {
  if (count <= 0) return 0;
  if (!GD3D11.Device || first < 0 || first + count > 128) return -1;
  int begin = -1, end = -1;
  for (int i = 0; i < count; ++i) {
    if (S().PSResources[first + i] == views[i] && !S().ForceRefresh) continue;
    S().PSResources[first + i] = views[i];
    if (begin < 0) begin = i;
    end = i;
  }
  // begin stays -1 when no view differs, and the device is not called.
  if (begin >= 0) D3D11Ctx_PSSetShaderResources(UINT(first + begin), UINT(end - begin + 1), views + begin);
  return 0;
}

// The comparison comes before the device test, so an unchanged shader gives 0 even without a
// device.
int Graphics_D3D11_State_SetVertexShader(ID3D11VertexShader* shader, int user) {
  if (Unchanged(S().VertexShader == shader)) return 0;
  if (!GD3D11.Device) return -1;
  D3D11Ctx_VSSetShader(shader);
  S().VertexShader = shader;
  S().VertexShaderUser = user;
  // A shader set with a nonzero user value does not ask for preparation before the next draw.
  if (!user) S().PrepareNeeded = 1;
  return 0;
}

int Graphics_D3D11_State_SetPixelShader(ID3D11PixelShader* shader, int user) {
  if (Unchanged(S().PixelShader == shader)) return 0;
  if (!GD3D11.Device) return -1;
  D3D11Ctx_PSSetShader(shader);
  S().PixelShader = shader;
  S().PixelShaderUser = user;
  if (!user) S().PrepareNeeded = 1;
  return 0;
}

// Has no user value, so every change asks for preparation.
int Graphics_D3D11_State_SetGeometryShader(ID3D11GeometryShader* shader) {
  if (Unchanged(S().GeometryShader == shader)) return 0;
  if (!GD3D11.Device) return -1;
  D3D11Ctx_GSSetShader(shader);
  S().GeometryShader = shader;
  S().PrepareNeeded = 1;
  return 0;
}

namespace {

// The shader object of a shader handle of the kind; a pending load is
// waited for first.
void* ShaderOfHandle(int handle, int kind) {
  // The callers pass kind 0 for vertex, 1 for pixel and 2 for geometry shaders. A handle of
  // another kind gives null, so the casts in the callers match the object.
  const SHADER_HANDLE_RECORD* record = GetShaderRecord(handle, 0);
  return record && record->Kind == kind ? record->Shader : nullptr;
}

}  // namespace

// A handle without a fitting shader gives -1 and leaves the current one bound, instead of
// unbinding it with null.
int Graphics_D3D11_State_SetVertexShaderHandle(int handle) {
  void* shader = ShaderOfHandle(handle, 0);
  return shader ? Graphics_D3D11_State_SetVertexShader(static_cast<ID3D11VertexShader*>(shader), 0) : -1;
}

int Graphics_D3D11_State_SetPixelShaderHandle(int handle) {
  void* shader = ShaderOfHandle(handle, 1);
  return shader ? Graphics_D3D11_State_SetPixelShader(static_cast<ID3D11PixelShader*>(shader), 0) : -1;
}

int Graphics_D3D11_State_SetGeometryShaderHandle(int handle) {
  void* shader = ShaderOfHandle(handle, 2);
  return shader ? Graphics_D3D11_State_SetGeometryShader(static_cast<ID3D11GeometryShader*>(shader)) : -1;
}

// With keep set, a vertex shader that was set with a user value stays unless a refresh is forced.
// Otherwise the shader and the input layout are removed if either is present.
int Graphics_D3D11_State_ResetVertexShader(int keep) {
  D3D11_STATE_CACHE& cache = S();
  bool act = (cache.VertexShaderUser && keep) ? cache.ForceRefresh
                                              : (cache.ForceRefresh || cache.VertexShader || cache.InputLayout);
  if (!act) return 0;
  if (!GD3D11.Device) return -1;
  if (cache.VertexShader || cache.ForceRefresh) D3D11Ctx_VSSetShader(nullptr);
  // The layout goes with the shader, because Direct3D matches an input layout to the input
  // signature of a vertex shader.
  if (cache.InputLayout || cache.ForceRefresh) D3D11Ctx_IASetInputLayout(nullptr);
  cache.VertexShader = nullptr;
  cache.InputLayout = nullptr;
  cache.VertexShaderUser = 0;
  cache.PrepareNeeded = 1;
  return 0;
}

int Graphics_D3D11_State_ResetGeometryShader() {
  if (!S().GeometryShader && !S().ForceRefresh) return 0;
  if (!GD3D11.Device) return -1;
  D3D11Ctx_GSSetShader(nullptr);
  S().GeometryShader = nullptr;
  S().PrepareNeeded = 1;
  return 0;
}

int Graphics_D3D11_State_SetInputLayout(ID3D11InputLayout* layout) {
  if (!GD3D11.Device) return -1;
  if (Unchanged(S().InputLayout == layout)) return 0;
  // Null is recorded but not sent; ResetVertexShader is what takes a layout off the device.
  if (layout) D3D11Ctx_IASetInputLayout(layout);
  S().InputLayout = layout;
  S().PrepareNeeded = 1;
  return 0;
}

int Graphics_D3D11_State_SetVertexBuffer(ID3D11Buffer* buffer, UINT stride) {
  if (Unchanged(S().VertexBuffer == buffer && S().VertexStride == stride)) return 0;
  if (!GD3D11.Device) return -1;
  UINT offset = 0;
  // The stride is part of the comparison above, since one buffer can be read with different vertex
  // sizes.
  if (buffer) D3D11Ctx_IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
  S().VertexBuffer = buffer;
  S().VertexStride = stride;
  return 0;
}

int Graphics_D3D11_State_SetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format) {
  if (Unchanged(S().IndexBuffer == buffer)) return 0;
  if (!GD3D11.Device) return -1;
  if (buffer) D3D11Ctx_IASetIndexBuffer(buffer, format, 0);
  S().IndexBuffer = buffer;
  S().IndexFormat = format;
  return 0;
}

int Graphics_D3D11_State_SetPrimitiveTopology(int topology) {
  if (!GD3D11.Device) return -1;
  if (Unchanged(S().Topology == topology)) return 0;
  D3D11Ctx_IASetPrimitiveTopology(topology);
  S().Topology = topology;
  return 0;
}

int Graphics_D3D11_State_SetVSConstantBuffers(int first, int count, ID3D11Buffer* const* buffers) {
  return SetConstantBufferRun(S().VSConstantBuffers, first, count, buffers, &D3D11Ctx_VSSetConstantBuffers);
}
int Graphics_D3D11_State_SetPSConstantBuffers(int first, int count, ID3D11Buffer* const* buffers) {
  return SetConstantBufferRun(S().PSConstantBuffers, first, count, buffers, &D3D11Ctx_PSSetConstantBuffers);
}

// 1 culls back faces, 2 front faces, and other values cull nothing. RefreshAll holds the reverse
// mapping, and the two must change together.
int Graphics_D3D11_State_SetCullMode(int mode) {
  int cull = mode == 1 ? D3D11_CULL_BACK : mode == 2 ? D3D11_CULL_FRONT : D3D11_CULL_NONE;
  return SetDescField(S().RasterizerDesc, &D3D11_RASTERIZER_DESC::CullMode, cull, &S().RasterizerDirty);
}
int Graphics_D3D11_State_SetFillMode(int mode) {
  return SetDescField(S().RasterizerDesc, &D3D11_RASTERIZER_DESC::FillMode, mode, &S().RasterizerDirty);
}
int Graphics_D3D11_State_SetDepthBias(int bias) {
  return SetDescField(S().RasterizerDesc, &D3D11_RASTERIZER_DESC::DepthBias, bias, &S().RasterizerDirty);
}
int Graphics_D3D11_State_SetDepthEnable(int enable) {
  return SetDescField(S().DepthStencilDesc, &D3D11_DEPTH_STENCIL_DESC::DepthEnable, enable, &S().DepthStencilDirty);
}
// Any nonzero value becomes mask 1, so 1 and 5 compare as equal and cause no flush.
int Graphics_D3D11_State_SetDepthWriteEnable(int enable) {
  return SetDescField(S().DepthStencilDesc, &D3D11_DEPTH_STENCIL_DESC::DepthWriteMask, enable ? 1 : 0,
                      &S().DepthStencilDirty);
}
int Graphics_D3D11_State_SetDepthFunc(int function) {
  return SetDescField(S().DepthStencilDesc, &D3D11_DEPTH_STENCIL_DESC::DepthFunc, function, &S().DepthStencilDirty);
}

int Graphics_D3D11_State_SetBlendMode(int mode, int enable, int source, int destination, int operation, int sourceAlpha,
                                      int destinationAlpha, int alphaOperation, int keepDestAlpha) {
  if (!GD3D11.Device) return -1;
  D3D11_STATE_CACHE& cache = S();
  // Plain ints without padding, so memcmp compares exactly the seven values; their order has to
  // match CustomBlend.
  const int custom[7] = {enable, source, destination, operation, sourceAlpha, destinationAlpha, alphaOperation};
  bool equal = cache.BlendModeIndex == mode && cache.KeepDestAlpha == keepDestAlpha &&
               std::memcmp(cache.CustomBlend, custom, sizeof(custom)) == 0;
  if (Unchanged(equal)) return 0;
  Flush();
  cache.BlendModeIndex = mode;
  std::memcpy(cache.CustomBlend, custom, sizeof(custom));
  cache.KeepDestAlpha = keepDestAlpha;
  // The settings are only recorded; ApplyBlendState sends the blend state at the next commit.
  cache.BlendDirty = 1;
  cache.PrepareNeeded = 1;
  return 0;
}

// The colour fills words 0 to 3 of the base pixel constants. The constant buffer doubles as the
// cache for these setters, so there is no separate copy to keep in step.
int Graphics_D3D11_State_SetFactorColor(const float color[4]) {
  if (!GD3D11.Device) return -1;
  bool equal = true;
  for (int i = 0; i < 4; ++i) equal = equal && D3D11_ReadConstantWord<float>(CB_PIXEL_BASE, i) == color[i];
  if (Unchanged(equal)) return 0;
  Flush();
  for (int i = 0; i < 4; ++i) D3D11_WriteConstantWord(CB_PIXEL_BASE, i, color[i]);
  return 0;
}

// Word 4 is written without a comparison, so each call draws out the batch, even for an unchanged
// flag.
int Graphics_D3D11_State_SetMulAlphaColor(int flag) {
  if (!GD3D11.Device) return -1;
  Flush();
  D3D11_WriteConstantWord(CB_PIXEL_BASE, 4, flag ? 1.0f : 0.0f);
  return 0;
}

int Graphics_D3D11_State_SetAlphaTestRef(int reference) {
  if (!GD3D11.Device) return -1;
  // Scales 0 to 255 down to 0 to 1: 51 becomes 0.2, and the initial -1 lies just below zero. Equal
  // references give the same float, so the exact comparison holds.
  float value = float(reference) / 255.0f;
  if (Unchanged(D3D11_ReadConstantWord<float>(CB_PIXEL_BASE, 5) == value)) return 0;
  Flush();
  D3D11_WriteConstantWord(CB_PIXEL_BASE, 5, value);
  return 0;
}

int Graphics_D3D11_State_SetAlphaTestFunc(int function) {
  if (!GD3D11.Device) return -1;
  // This word holds an int among floats, so it is read and written as one.
  if (Unchanged(D3D11_ReadConstantWord<int>(CB_PIXEL_BASE, 8) == function)) return 0;
  Flush();
  D3D11_WriteConstantWord(CB_PIXEL_BASE, 8, function);
  return 0;
}

int Graphics_D3D11_State_SetDrawMode(int mode) {
  if (!GD3D11.Device) return -1;
  D3D11_STATE_CACHE& cache = S();
  if (mode == cache.DrawMode && !cache.ForceRefresh) return 0;
  // Modes 0, 1 and 2 select point, linear and anisotropic filtering.
  static const int kFilters[3] = {D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_FILTER_MIN_MAG_MIP_LINEAR,
                                  D3D11_FILTER_ANISOTROPIC};
  if (mode < 0 || mode > 2) return -1;
  if (!cache.ForceRefresh) Flush();
  // SetSampleFilter resets DrawMode to -1, so the mode has to be stored after this call; the other
  // way round it would be lost.
  Graphics_D3D11_State_SetSampleFilter(kFilters[mode], -1);
  cache.DrawMode = mode;
  cache.PrepareNeeded = 1;
  return 0;
}

int Graphics_D3D11_State_SetSampleFilter(int filter, int sampler) {
  if (!GD3D11.Device) return -1;
  if (sampler > 15) return 0;
  // After a direct change of the filter, the draw mode no longer describes the samplers. -1 makes
  // the next SetDrawMode act and keeps RefreshAll from putting an old mode back.
  if (sampler >= 0 || filter == D3D11_FILTER_MIN_MAG_MIP_POINT || filter == D3D11_FILTER_MIN_MAG_MIP_LINEAR ||
      filter == D3D11_FILTER_ANISOTROPIC)
    S().DrawMode = -1;
  return SetSamplerField(&D3D11_SAMPLER_DESC::Filter, filter, sampler < 0 ? -1 : sampler);
}

int Graphics_D3D11_State_SetMaxAnisotropy(int value, int sampler) {
  if (!GD3D11.Device) return -1;
  if (sampler > 15) return 0;
  // Direct3D accepts 1 to 16, so 0 becomes 1 and 40 becomes 16.
  value = value < 1 ? 1 : value > 16 ? 16 : value;
  if (sampler < 0) {
    // Remembers the value shared by all samplers and saves the walk over them. Changing a single
    // sampler sets it to -1, so the next call for all goes through them again.
    if (Unchanged(S().AllSamplerMaxAnisotropy == value)) return 0;
    S().AllSamplerMaxAnisotropy = value;
  } else {
    S().AllSamplerMaxAnisotropy = -1;
  }
  return SetSamplerField(&D3D11_SAMPLER_DESC::MaxAnisotropy, UINT(value), sampler < 0 ? -1 : sampler);
}

int Graphics_D3D11_State_SetTextureAddressU(int mode, int sampler) {
  return SetAddressField(&D3D11_SAMPLER_DESC::AddressU, mode, sampler);
}
int Graphics_D3D11_State_SetTextureAddressV(int mode, int sampler) {
  return SetAddressField(&D3D11_SAMPLER_DESC::AddressV, mode, sampler);
}
int Graphics_D3D11_State_SetTextureAddressW(int mode, int sampler) {
  return SetAddressField(&D3D11_SAMPLER_DESC::AddressW, mode, sampler);
}
// Gives all three directions one mode. Any negative number stands for all samplers and is narrowed
// to the -1 that SetAddressField accepts.
int Graphics_D3D11_State_SetTextureAddress(int mode, int sampler) {
  if (sampler > 15) return -1;
  return Graphics_D3D11_State_SetTextureAddressUVW(mode, mode, mode, sampler < 0 ? -1 : sampler);
}
int Graphics_D3D11_State_SetTextureAddressUVW(int modeU, int modeV, int modeW, int sampler) {
  // The sampler number is the same in all three calls, so a bad one fails here before any
  // direction has changed.
  if (Graphics_D3D11_State_SetTextureAddressU(modeU, sampler) < 0) return -1;
  if (Graphics_D3D11_State_SetTextureAddressV(modeV, sampler) < 0) return -1;
  return Graphics_D3D11_State_SetTextureAddressW(modeW, sampler);
}

// Removes the hull, domain and compute shaders and applies the four state objects whatever their
// dirty marks say.
int Graphics_D3D11_State_ApplyBaseState() {
  if (!GD3D11.Device) return -1;
  Flush();
  D3D11Ctx_HSSetShader(nullptr);
  D3D11Ctx_DSSetShader(nullptr);
  D3D11Ctx_CSSetShader(nullptr);
  Graphics_D3D11_State_ApplySamplerStates();
  Graphics_D3D11_State_ApplyRasterizerState();
  Graphics_D3D11_State_ApplyDepthStencilState();
  Graphics_D3D11_State_ApplyBlendState();
  return 0;
}

// Turns the marks into device calls. Several setters may edit one description in between: a new
// depth function and a new write mask cost one ApplyDepthStencilState.
void Graphics_D3D11_State_Commit() {
  D3D11_STATE_CACHE& cache = S();
  if (cache.AnySamplerDirty) Graphics_D3D11_State_ApplySamplerStates();
  if (cache.RasterizerDirty) Graphics_D3D11_State_ApplyRasterizerState();
  if (cache.DepthStencilDirty) Graphics_D3D11_State_ApplyDepthStencilState();
  if (cache.BlendDirty) Graphics_D3D11_State_ApplyBlendState();
  for (D3D11_CONSTANT_BUFFER* buffer : GD3D11.ConstantBuffers) Graphics_D3D11_ConstantBuffer_Update(buffer);
}

void Graphics_D3D11_State_RefreshAll() {
  if (!GD3D11.Device) return;
  D3D11_STATE_CACHE& cache = S();
  // While this is set, the setters below take equal values as changed, so passing the cache its
  // own contents sends them to the device.
  cache.ForceRefresh = 1;
  cache.PrepareNeeded = 1;
  D3D11_VIEWPORT viewport = cache.Viewport;
  Graphics_D3D11_State_SetViewport(&viewport);
  Graphics_D3D11_State_ApplyBaseState();
  // A negative mode means that the filters were set directly; the sampler descriptions then stay
  // as they are.
  if (cache.DrawMode >= 0) Graphics_D3D11_State_SetDrawMode(cache.DrawMode);
  Graphics_D3D11_State_SetDepthEnable(cache.DepthStencilDesc.DepthEnable);
  Graphics_D3D11_State_SetDepthWriteEnable(cache.DepthStencilDesc.DepthWriteMask == 1);
  Graphics_D3D11_State_SetDepthFunc(cache.DepthStencilDesc.DepthFunc);
  Graphics_D3D11_State_SetDepthBias(cache.RasterizerDesc.DepthBias);
  Graphics_D3D11_State_SetFillMode(cache.RasterizerDesc.FillMode);
  // The description holds the Direct3D value but the setter takes its own numbering, so front
  // becomes 2 and back becomes 1 again.
  int cull = cache.RasterizerDesc.CullMode;
  Graphics_D3D11_State_SetCullMode(cull == D3D11_CULL_FRONT ? 2 : cull == D3D11_CULL_BACK ? 1 : 0);
  D3D11Ctx_IASetPrimitiveTopology(cache.Topology);
  if (cache.InputLayout) D3D11Ctx_IASetInputLayout(cache.InputLayout);
  Graphics_D3D11_State_SetVertexShader(cache.VertexShader, cache.VertexShaderUser);
  if (cache.IndexBuffer) D3D11Ctx_IASetIndexBuffer(cache.IndexBuffer, cache.IndexFormat, 0);
  D3D11Ctx_GSSetShader(cache.GeometryShader);
  Graphics_D3D11_State_SetPixelShader(cache.PixelShader, cache.PixelShaderUser);
  Graphics_D3D11_State_SetVertexBuffer(cache.VertexBuffer, cache.VertexStride);
  Graphics_D3D11_State_ApplyRenderTargets();
  D3D11Ctx_RSSetViewports(1, &cache.Viewport);
  for (D3D11_CONSTANT_BUFFER* buffer : GD3D11.ConstantBuffers) {
    if (!buffer) continue;
    // Marks the buffer so that its contents are sent again, although no value in it changed.
    buffer->Changed = 1;
    Graphics_D3D11_ConstantBuffer_Update(buffer);
  }
  // The slot number in the shader is the position in these lists: both stages share the common
  // buffer in slot 0, while slot 3 holds model constants for vertices and filter constants for
  // pixels.
  static const int kVertexSlots[4] = {CB_COMMON, CB_VERTEX_BASE, CB_VERTEX_OTHER, CB_VERTEX_MODEL};
  static const int kPixelSlots[4] = {CB_COMMON, CB_PIXEL_BASE, CB_PIXEL_OTHER, CB_FILTER};
  for (int slot = 0; slot < 4; ++slot) {
    D3D11_CONSTANT_BUFFER* vertex = GD3D11.ConstantBuffers[kVertexSlots[slot]];
    D3D11_CONSTANT_BUFFER* pixel = GD3D11.ConstantBuffers[kPixelSlots[slot]];
    // A buffer that does not exist is passed as null, which empties its slot.
    ID3D11Buffer* vertexBuffer = vertex ? vertex->Buffer : nullptr;
    ID3D11Buffer* pixelBuffer = pixel ? pixel->Buffer : nullptr;
    Graphics_D3D11_State_SetVSConstantBuffers(slot, 1, &vertexBuffer);
    Graphics_D3D11_State_SetPSConstantBuffers(slot, 1, &pixelBuffer);
  }
  // Lowered last; left on, it would let no setter return early.
  cache.ForceRefresh = 0;
}

// Draws to the sub back buffer when there is one, through its multisampled texture if that exists,
// and otherwise to the back buffer of the main output window.
void Graphics_D3D11_State_SetScreenRenderTarget() {
  if (GD3D11.SubBackBufferTexture) {
    Graphics_D3D11_State_SetRenderTarget(
        GD3D11.SubBackBufferMSTexture ? GD3D11.SubBackBufferMSTexture : GD3D11.SubBackBufferTexture,
        GD3D11.SubBackBufferRTV, 0);
  } else {
    D3D11_OUTPUT_WINDOW& main = GD3D11.OutputWindows[GD3D11.MainOutputWindowIndex];
    Graphics_D3D11_State_SetRenderTarget(main.BackBuffer, main.BackBufferRTV, 0);
  }
}

int Graphics_D3D11_State_SetInitialState() {
  ResetFilterShaderHandles();
  D3D11_STATE_CACHE& cache = S();
  // The cache may already hold the starting values, and the setters below would then return
  // without acting.
  cache.ForceRefresh = 1;
  cache.RasterizerDesc = {D3D11_FILL_SOLID, D3D11_CULL_NONE, FALSE, 0, 0.0f, 0.0f, TRUE, FALSE, TRUE, FALSE};
  cache.RasterizerDirty = 1;
  // Depth testing and depth writing both start switched off; the comparison is already less-equal
  // for when they are enabled.
  cache.DepthStencilDesc = {FALSE, 0, D3D11_COMPARISON_LESS_EQUAL, FALSE, 0xFF, 0xFF, {1, 1, 1, 8}, {1, 1, 1, 8}};
  cache.DepthStencilDirty = 1;
  for (int i = 0; i < 16; ++i) {
    // Point filtering, clamped in all directions, with the level of detail left unlimited by the
    // range from -FLT_MAX to FLT_MAX.
    cache.SamplerDesc[i] = {D3D11_FILTER_MIN_MAG_MIP_POINT,
                            D3D11_TEXTURE_ADDRESS_CLAMP,
                            D3D11_TEXTURE_ADDRESS_CLAMP,
                            D3D11_TEXTURE_ADDRESS_CLAMP,
                            0.0f,
                            16,
                            D3D11_COMPARISON_ALWAYS,
                            {0, 0, 0, 0},
                            -FLT_MAX,
                            FLT_MAX};
    cache.SamplerDirty[i] = 1;
  }
  cache.AnySamplerDirty = 1;
  // These two summarise the sampler descriptions just written directly, point filter and
  // anisotropy 16, and must agree with them.
  cache.DrawMode = 0;
  cache.AllSamplerMaxAnisotropy = 16;
  int width = 0, height = 0;
  GetEffectiveScreenSize(&width, &height);
  D3D11_VIEWPORT viewport{0, 0, float(width), float(height), 0.0f, 1.0f};
  Graphics_D3D11_State_SetViewport(&viewport);
  // A reference below zero together with the function that always passes means that the alpha test
  // rejects nothing.
  Graphics_D3D11_State_SetAlphaTestRef(-1);
  Graphics_D3D11_State_SetAlphaTestFunc(D3D11_COMPARISON_ALWAYS);
  const float white[4] = {1, 1, 1, 1};
  Graphics_D3D11_State_SetFactorColor(white);
  Graphics_D3D11_State_SetScreenRenderTarget();
  Graphics_D3D11_State_SetBlendMode(0, 0, 0, 0, 0, 0, 0, 0, 0);
  Graphics_D3D11_State_SetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  Graphics_D3D11_State_SetInitialFixedFunctionState();
  cache.ForceRefresh = 0;
  // Sends what the assignments above only stored in the cache. It raises ForceRefresh itself and
  // lowers it at the end.
  Graphics_D3D11_State_RefreshAll();
  return 0;
}

// Forgets the cached pointers without releasing them or calling the device. A new object may get
// the address of a destroyed one, and an old pointer left here would make a setter take it for
// already bound.
void Graphics_D3D11_State_ClearBindings() {
  D3D11_STATE_CACHE& cache = S();
  for (int i = 0; i < 8; ++i) {
    cache.TargetTexture[i] = nullptr;
    cache.TargetView[i] = nullptr;
    cache.TargetDesc[i] = D3D11_TEXTURE2D_DESC{};
  }
  cache.DepthTexture = nullptr;
  cache.DepthView = nullptr;
  cache.DepthDesc = D3D11_TEXTURE2D_DESC{};
  for (ID3D11ShaderResourceView*& view : cache.PSResources) view = nullptr;
  for (int i = 0; i < 14; ++i) cache.VSConstantBuffers[i] = cache.PSConstantBuffers[i] = nullptr;
  for (int i = 0; i < 16; ++i) cache.Samplers[i] = nullptr;
  cache.VertexShader = nullptr;
  cache.PixelShader = nullptr;
  cache.GeometryShader = nullptr;
  cache.InputLayout = nullptr;
  cache.IndexBuffer = nullptr;
  cache.VertexBuffer = nullptr;
  // The state objects are dropped, but the descriptions and blend settings they come from are
  // kept.
  cache.Blend = nullptr;
  cache.DepthStencil = nullptr;
  cache.Rasterizer = nullptr;
  Graphics_D3D11_State_ClearLighting();
}

}  // namespace ViRer
