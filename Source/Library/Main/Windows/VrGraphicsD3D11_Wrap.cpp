// The wrappers through which the back end calls Direct3D 11 and DXGI: one
// per method, counting the objects they create and release, with main-thread
// forms for the calls a loader thread needs.
#include <cstdint>
#include <type_traits>

#include "Source/Library/Main/VrASyncLoad.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"

namespace ViRer {

namespace {

// Runs the call here (flag 0) or on the main thread while this loader
// thread waits (flag set); the call's values are copied into the closure.
template <class Call>
int CallOnMainThread(int async, Call call) {
  // With the flag at zero the closure runs at once on the calling thread, and no request is built.
  if (!async) return call();
  MainThreadRequest request{};
  // The lambda captures nothing, so it converts to a plain function pointer. It still knows the
  // closure's type through Call and finds the closure itself by the address in Data[0].
  request.Function = [](MainThreadRequest* r) -> int { return (*reinterpret_cast<Call*>(r->Data[0]))(); };
  // Just the address of `call` travels, and `call` lives on this thread's stack. The request must
  // therefore have finished before this function returns; posting it without waiting would leave
  // the main thread with a dead closure.
  request.Data[0] = reinterpret_cast<std::intptr_t>(&call);
  return ASyncLoad_RequestMainThreadCall(&request);
}

// Passes the result through and adds one to the counter on exactly S_OK. A Direct3D 11 create call
// given a null out pointer merely validates its arguments and answers S_FALSE; no object exists
// then, so a SUCCEEDED test here would count too many.
int Counted(HRESULT result, int* counter) {
  if (result == S_OK) ++*counter;
  return int(result);
}

// The counterpart of Counted: takes one off the counter for each non-null release, whatever
// reference count remains. The result is the number Release gives back, the references left, and
// not an HRESULT. Null changes nothing and gives 0.
template <class Object>
int ReleaseCounted(Object* object, int* counter) {
  if (!object) return 0;
  --*counter;
  return int(object->Release());
}

// Gives a reference, so callers can take the address of one member as the counter to change. The
// counters are plain ints without a lock, so creates and releases must not run on two threads at
// once; the forms with `async` move a loader thread's calls to the main thread.
D3D11_LIVE_OBJECT_COUNTS& Counts() { return GD3D11.Counts; }

// Looks for the first sample count at or below `count` that the format
// supports; 0, or -1 when strict and `count` itself is unsupported.
int LowerSampleCount(DXGI_FORMAT format, UINT* count, UINT* levels, int strict) {
  // Walks down one by one. If 8 is asked for and the format manages 4 at most, 8, 7, 6 and 5 are
  // tried and the loop ends at 4 with `levels` filled for 4.
  while (*count > 1) {
    if (GD3D11.Device->CheckMultisampleQualityLevels(format, *count, levels) == S_OK && *levels > 0) return 0;
    // Strict gives up at the first unsupported count and leaves *count as the caller set it.
    if (strict) return -1;
    --*count;
  }
  // Reached when the count is 1 or less, which is also success. Callers therefore look at *count
  // before they rely on `levels`.
  return 0;
}

}  // namespace

// Leaves the live counts alone, so it suits objects from the wrappers that do not count, such as
// adapters, outputs and swap chains. A buffer released here would leave its count one too high.
int ComObj_Release(IUnknown* object) { return object ? int(object->Release()) : 0; }
// Tests the pointer alone. A device that has been removed still answers 1;
// D3D11Dev_GetDeviceRemovedReason tells that case.
int D3D11Dev_IsValid() { return GD3D11.Device ? 1 : 0; }

int D3D11Dev_CheckFormatSupport(DXGI_FORMAT format, UINT* support) {
  return int(GD3D11.Device->CheckFormatSupport(format, support));
}

// Settles a sample count and quality that a colour target of `format` and a D16 depth buffer can
// both use, writing them back through the pointers. The colour pass lowers the count first, the
// depth pass goes on from there, and the quality is then capped. With 8 asked for, colour good to
// 8 and depth to 4, the count ends at 4. Strict returns -1 instead of lowering the count.
int D3D11Dev_CheckMultiSampleParam(DXGI_FORMAT format, UINT* count, UINT* quality, int strict) {
  // Counts 0 and 1 both mean no multisampling. Zero is raised to 1 because a Direct3D sample
  // description needs at least one sample, and quality 0 goes with it.
  if (*count <= 1) {
    *count = 1;
    *quality = 0;
    return 0;
  }
  UINT colourLevels = 0, depthLevels = 0;
  if (LowerSampleCount(format, count, &colourLevels, strict) < 0) {
    *quality = 0;
    return -1;
  }
  // Direct3D 11 wants the render target and depth buffer bound together to have the same sample
  // count, so the depth format has a say too. The pass is skipped when colour has already come
  // down to 1.
  if (*count > 1 && LowerSampleCount(DXGI_FORMAT_D16_UNORM, count, &depthLevels, strict) < 0) {
    *quality = 0;
    return -1;
  }
  // Either pass may have walked down to a single sample, where no quality level applies.
  if (*count <= 1) {
    *count = 1;
    *quality = 0;
    return 0;
  }
  // The colour levels were found at a count at least as large as this one.
  GD3D11.Device->CheckMultisampleQualityLevels(format, *count, &colourLevels);
  // Quality numbers run from 0 to levels - 1 and must hold for both formats. With 4 colour levels
  // and 2 depth levels the highest is 1, so a requested 3 becomes 1.
  UINT smaller = colourLevels < depthLevels ? colourLevels : depthLevels;
  // The test for zero keeps the unsigned subtraction from wrapping round to a huge quality.
  UINT highest = smaller > 0 ? smaller - 1 : 0;
  if (*quality > highest) *quality = highest;
  return 0;
}

// The pointers are copied, not the numbers behind them, so the main thread writes the settled
// values straight into the caller's variables. These must stay alive until the call returns.
int D3D11Dev_CheckMultiSampleParam_ASync(DXGI_FORMAT format, UINT* count, UINT* quality, int strict, int async) {
  return CallOnMainThread(async, [=] { return D3D11Dev_CheckMultiSampleParam(format, count, quality, strict); });
}

// On success *out holds a reference that the caller owns. It goes back through
// D3D11Buffer_Release, so that the Buffer count falls again.
int D3D11Dev_CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* data, ID3D11Buffer** out) {
  return Counted(GD3D11.Device->CreateBuffer(desc, data, out), &Counts().Buffer);
}
// The main thread reads `desc`, `data` and the memory `data` points to, and writes *out. The
// loader thread must keep them all in place until this returns; the same holds for the other
// create forms with `async`.
int D3D11Dev_CreateBuffer_ASync(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* data, ID3D11Buffer** out,
                                int async) {
  // The counted wrapper is what runs over there, so the counter too changes on the main thread,
  // once per object.
  return CallOnMainThread(async, [=] { return D3D11Dev_CreateBuffer(desc, data, out); });
}
// When `data` is given it is an array with one entry per subresource: a texture of 3 mip levels
// and 6 array slices needs 18 entries.
int D3D11Dev_CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* data,
                             ID3D11Texture2D** out) {
  return Counted(GD3D11.Device->CreateTexture2D(desc, data, out), &Counts().Texture2D);
}
int D3D11Dev_CreateTexture2D_ASync(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* data,
                                   ID3D11Texture2D** out, int async) {
  return CallOnMainThread(async, [=] { return D3D11Dev_CreateTexture2D(desc, data, out); });
}
// The closure counts by itself, since there is no plain form for 3D textures to call. A flag of 0
// gives the direct call.
int D3D11Dev_CreateTexture3D_ASync(const D3D11_TEXTURE3D_DESC* desc, const D3D11_SUBRESOURCE_DATA* data,
                                   ID3D11Texture3D** out, int async) {
  return CallOnMainThread(
      async, [=] { return Counted(GD3D11.Device->CreateTexture3D(desc, data, out), &Counts().Texture3D); });
}
// The view keeps its own reference to the resource, so the caller may release the texture first;
// its memory then stays in use until the view goes too.
int D3D11Dev_CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                      ID3D11ShaderResourceView** out) {
  return Counted(GD3D11.Device->CreateShaderResourceView(resource, desc, out), &Counts().ShaderResourceView);
}
int D3D11Dev_CreateShaderResourceView_ASync(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                            ID3D11ShaderResourceView** out, int async) {
  return CallOnMainThread(async, [=] { return D3D11Dev_CreateShaderResourceView(resource, desc, out); });
}
int D3D11Dev_CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                    ID3D11RenderTargetView** out) {
  return Counted(GD3D11.Device->CreateRenderTargetView(resource, desc, out), &Counts().RenderTargetView);
}
int D3D11Dev_CreateRenderTargetView_ASync(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                          ID3D11RenderTargetView** out, int async) {
  return CallOnMainThread(async, [=] { return D3D11Dev_CreateRenderTargetView(resource, desc, out); });
}
// A null `desc` takes over the resource's own format. A typeless depth texture therefore needs a
// description that names a depth format.
int D3D11Dev_CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                    ID3D11DepthStencilView** out) {
  return Counted(GD3D11.Device->CreateDepthStencilView(resource, desc, out), &Counts().DepthStencilView);
}
int D3D11Dev_CreateDepthStencilView_ASync(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                          ID3D11DepthStencilView** out, int async) {
  return CallOnMainThread(async, [=] { return D3D11Dev_CreateDepthStencilView(resource, desc, out); });
}
// `code` is compiled shader bytecode that carries an input signature. Direct3D checks the elements
// against that signature, so the layout fits vertex shaders whose inputs match it.
int D3D11Dev_CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* code, SIZE_T size,
                               ID3D11InputLayout** out) {
  return Counted(GD3D11.Device->CreateInputLayout(elements, count, code, size, out), &Counts().InputLayout);
}
int D3D11Dev_CreateVertexShader(const void* code, SIZE_T size, ID3D11ClassLinkage* linkage, ID3D11VertexShader** out) {
  return Counted(GD3D11.Device->CreateVertexShader(code, size, linkage, out), &Counts().VertexShader);
}
int D3D11Dev_CreateVertexShader_ASync(const void* code, SIZE_T size, ID3D11ClassLinkage* linkage,
                                      ID3D11VertexShader** out, int async) {
  return CallOnMainThread(async, [=] { return D3D11Dev_CreateVertexShader(code, size, linkage, out); });
}
int D3D11Dev_CreatePixelShader(const void* code, SIZE_T size, ID3D11ClassLinkage* linkage, ID3D11PixelShader** out) {
  return Counted(GD3D11.Device->CreatePixelShader(code, size, linkage, out), &Counts().PixelShader);
}
int D3D11Dev_CreatePixelShader_ASync(const void* code, SIZE_T size, ID3D11ClassLinkage* linkage,
                                     ID3D11PixelShader** out, int async) {
  return CallOnMainThread(async, [=] { return D3D11Dev_CreatePixelShader(code, size, linkage, out); });
}
int D3D11Dev_CreateGeometryShader(const void* code, SIZE_T size, ID3D11ClassLinkage* linkage,
                                  ID3D11GeometryShader** out) {
  return Counted(GD3D11.Device->CreateGeometryShader(code, size, linkage, out), &Counts().GeometryShader);
}
int D3D11Dev_CreateGeometryShader_ASync(const void* code, SIZE_T size, ID3D11ClassLinkage* linkage,
                                        ID3D11GeometryShader** out, int async) {
  return CallOnMainThread(async, [=] { return D3D11Dev_CreateGeometryShader(code, size, linkage, out); });
}
// Direct3D hands out the same object again for an identical state description, with one more
// reference. The state counts therefore follow successful calls, not distinct objects, and balance
// when each create has its release.
int D3D11Dev_CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** out) {
  return Counted(GD3D11.Device->CreateBlendState(desc, out), &Counts().BlendState);
}
int D3D11Dev_CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** out) {
  return Counted(GD3D11.Device->CreateDepthStencilState(desc, out), &Counts().DepthStencilState);
}
int D3D11Dev_CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** out) {
  return Counted(GD3D11.Device->CreateRasterizerState(desc, out), &Counts().RasterizerState);
}
int D3D11Dev_CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** out) {
  return Counted(GD3D11.Device->CreateSamplerState(desc, out), &Counts().SamplerState);
}

int D3D11Buffer_Release(ID3D11Buffer* object) { return ReleaseCounted(object, &Counts().Buffer); }
// Null may be passed here as well: the closure carries the pointer over and ReleaseCounted tests
// it on the main thread.
int D3D11Buffer_Release_ASync(ID3D11Buffer* object, int async) {
  return CallOnMainThread(async, [=] { return D3D11Buffer_Release(object); });
}
// Swap chain buffers go back through here too, because DXGISwapChain_GetBuffer adds to the same
// count.
int D3D11Tex2D_Release(ID3D11Texture2D* object) { return ReleaseCounted(object, &Counts().Texture2D); }
int D3D11Tex2D_Release_ASync(ID3D11Texture2D* object, int async) {
  return CallOnMainThread(async, [=] { return D3D11Tex2D_Release(object); });
}
// Balances the count that D3D11Dev_CreateTexture3D_ASync raises inside its closure.
int D3D11Tex3D_Release(ID3D11Texture3D* object) { return ReleaseCounted(object, &Counts().Texture3D); }
int D3D11Tex3D_Release_ASync(ID3D11Texture3D* object, int async) {
  return CallOnMainThread(async, [=] { return D3D11Tex3D_Release(object); });
}
int D3D11SRV_Release(ID3D11ShaderResourceView* object) { return ReleaseCounted(object, &Counts().ShaderResourceView); }
int D3D11RTV_Release(ID3D11RenderTargetView* object) { return ReleaseCounted(object, &Counts().RenderTargetView); }
int D3D11DSV_Release(ID3D11DepthStencilView* object) { return ReleaseCounted(object, &Counts().DepthStencilView); }
int D3D11DSV_Release_ASync(ID3D11DepthStencilView* object, int async) {
  return CallOnMainThread(async, [=] { return D3D11DSV_Release(object); });
}
int D3D11InputLayout_Release(ID3D11InputLayout* object) { return ReleaseCounted(object, &Counts().InputLayout); }
int D3D11VertexShader_Release(ID3D11VertexShader* object) { return ReleaseCounted(object, &Counts().VertexShader); }
int D3D11VertexShader_Release_ASync(ID3D11VertexShader* object, int async) {
  return CallOnMainThread(async, [=] { return D3D11VertexShader_Release(object); });
}
int D3D11PixelShader_Release(ID3D11PixelShader* object) { return ReleaseCounted(object, &Counts().PixelShader); }
int D3D11PixelShader_Release_ASync(ID3D11PixelShader* object, int async) {
  return CallOnMainThread(async, [=] { return D3D11PixelShader_Release(object); });
}
int D3D11GeometryShader_Release(ID3D11GeometryShader* object) {
  return ReleaseCounted(object, &Counts().GeometryShader);
}
// A result above 0 is normal for state objects, as another holder of an identical state may share
// the object.
int D3D11BlendState_Release(ID3D11BlendState* object) { return ReleaseCounted(object, &Counts().BlendState); }
int D3D11DepthStencilState_Release(ID3D11DepthStencilState* object) {
  return ReleaseCounted(object, &Counts().DepthStencilState);
}
int D3D11RasterizerState_Release(ID3D11RasterizerState* object) {
  return ReleaseCounted(object, &Counts().RasterizerState);
}
int D3D11SamplerState_Release(ID3D11SamplerState* object) { return ReleaseCounted(object, &Counts().SamplerState); }

// The context's setters return nothing, so the comma expression makes the call and then yields 0,
// which gives these wrappers the same int result as the others. That 0 says the call was made, not
// that Direct3D accepted it. A null shader unbinds the stage.
int D3D11Ctx_CSSetShader(ID3D11ComputeShader* shader) { return GD3D11.Context->CSSetShader(shader, nullptr, 0), 0; }
int D3D11Ctx_DSSetShader(ID3D11DomainShader* shader) { return GD3D11.Context->DSSetShader(shader, nullptr, 0), 0; }
int D3D11Ctx_HSSetShader(ID3D11HullShader* shader) { return GD3D11.Context->HSSetShader(shader, nullptr, 0), 0; }
int D3D11Ctx_GSSetShader(ID3D11GeometryShader* shader) { return GD3D11.Context->GSSetShader(shader, nullptr, 0), 0; }
int D3D11Ctx_VSSetShader(ID3D11VertexShader* shader) { return GD3D11.Context->VSSetShader(shader, nullptr, 0), 0; }
int D3D11Ctx_PSSetShader(ID3D11PixelShader* shader) { return GD3D11.Context->PSSetShader(shader, nullptr, 0), 0; }
// `flags` picks the depth part, the stencil part or both; the value given for a part that is not
// picked is ignored.
int D3D11Ctx_ClearDepthStencilView(ID3D11DepthStencilView* view, UINT flags, FLOAT depth, BYTE stencil) {
  return GD3D11.Context->ClearDepthStencilView(view, flags, depth, stencil), 0;
}
int D3D11Ctx_ClearDepthStencilView_ASync(ID3D11DepthStencilView* view, UINT flags, FLOAT depth, BYTE stencil,
                                         int async) {
  return CallOnMainThread(async, [=] { return D3D11Ctx_ClearDepthStencilView(view, flags, depth, stencil); });
}
// Clears the whole view: viewport and scissor rectangles do not limit it.
int D3D11Ctx_ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT color[4]) {
  return GD3D11.Context->ClearRenderTargetView(view, color), 0;
}
int D3D11Ctx_ClearRenderTargetView_ASync(ID3D11RenderTargetView* view, const FLOAT color[4], int async) {
  // A `color[4]` parameter is really a pointer, and the closure would copy just that. A local
  // array is captured by value, so the four floats themselves travel with the closure.
  FLOAT copy[4] = {color[0], color[1], color[2], color[3]};
  return CallOnMainThread(async, [=] { return D3D11Ctx_ClearRenderTargetView(view, copy); });
}
// Both resources must be of the same type and size with compatible formats. A mismatch does not
// show in the result, which is 0 regardless.
int D3D11Ctx_CopyResource(ID3D11Resource* destination, ID3D11Resource* source) {
  return GD3D11.Context->CopyResource(destination, source), 0;
}
// x, y and z place the copy in the destination, while `box` cuts it out of the source. A null box
// copies the whole subresource.
int D3D11Ctx_CopySubresourceRegion(ID3D11Resource* destination, UINT destinationSub, UINT x, UINT y, UINT z,
                                   ID3D11Resource* source, UINT sourceSub, const D3D11_BOX* box) {
  return GD3D11.Context->CopySubresourceRegion(destination, destinationSub, x, y, z, source, sourceSub, box), 0;
}
int D3D11Ctx_Draw(UINT count, UINT start) { return GD3D11.Context->Draw(count, start), 0; }
// baseVertex is added to each index after it is read: index 5 with a base of 100 fetches vertex
// 105.
int D3D11Ctx_DrawIndexed(UINT count, UINT start, INT baseVertex) {
  return GD3D11.Context->DrawIndexed(count, start, baseVertex), 0;
}
int D3D11Ctx_IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset) {
  return GD3D11.Context->IASetIndexBuffer(buffer, format, offset), 0;
}
int D3D11Ctx_IASetInputLayout(ID3D11InputLayout* layout) { return GD3D11.Context->IASetInputLayout(layout), 0; }
int D3D11Ctx_IASetPrimitiveTopology(int topology) { return GD3D11.Context->IASetPrimitiveTopology(topology), 0; }
// The three arrays run in step with `count` entries each, and entry i goes to slot + i.
int D3D11Ctx_IASetVertexBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers, const UINT* strides,
                                const UINT* offsets) {
  return GD3D11.Context->IASetVertexBuffers(slot, count, buffers, strides, offsets), 0;
}
// The result matters here, unlike for the setters: `out` may be used only after success. Rows in
// the mapped memory lie RowPitch bytes apart, which can be more than the width of the pixels.
int D3D11Ctx_Map(ID3D11Resource* resource, UINT subresource, UINT type, UINT flags, D3D11_MAPPED_SUBRESOURCE* out) {
  return int(GD3D11.Context->Map(resource, subresource, type, flags, out));
}
// A device context may be used by one thread at a time, hence the trip to the main thread. The
// mapped memory itself can then be filled by the loader thread, until D3D11Ctx_Unmap_ASync ends
// the mapping.
int D3D11Ctx_Map_ASync(ID3D11Resource* resource, UINT subresource, UINT type, UINT flags, D3D11_MAPPED_SUBRESOURCE* out,
                       int async) {
  return CallOnMainThread(async, [=] { return D3D11Ctx_Map(resource, subresource, type, flags, out); });
}
int D3D11Ctx_Unmap_ASync(ID3D11Resource* resource, UINT subresource, int async) {
  return CallOnMainThread(async, [=] { return GD3D11.Context->Unmap(resource, subresource), 0; });
}
// A null state brings back Direct3D's default blending, and a null factor counts as four ones.
// `mask` has one bit per sample, so a mask of 0 writes nothing.
int D3D11Ctx_OMSetBlendState(ID3D11BlendState* state, const FLOAT factor[4], UINT mask) {
  return GD3D11.Context->OMSetBlendState(state, factor, mask), 0;
}
// The stencil reference is kept by the context and not by the state object, so a new reference
// needs another call even with the same state.
int D3D11Ctx_OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT reference) {
  return GD3D11.Context->OMSetDepthStencilState(state, reference), 0;
}
// Replaces the whole set: target slots from `count` upwards are unbound, and so is the old depth
// view when `depth` is null.
int D3D11Ctx_OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views, ID3D11DepthStencilView* depth) {
  return GD3D11.Context->OMSetRenderTargets(count, views, depth), 0;
}
int D3D11Ctx_PSSetConstantBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers) {
  return GD3D11.Context->PSSetConstantBuffers(slot, count, buffers), 0;
}
int D3D11Ctx_VSSetConstantBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers) {
  return GD3D11.Context->VSSetConstantBuffers(slot, count, buffers), 0;
}
int D3D11Ctx_PSSetSamplers(UINT slot, UINT count, ID3D11SamplerState* const* samplers) {
  return GD3D11.Context->PSSetSamplers(slot, count, samplers), 0;
}
// Direct3D puts null in place of a view whose resource is still bound for output. A texture just
// drawn to must leave the render targets before it is bound here.
int D3D11Ctx_PSSetShaderResources(UINT slot, UINT count, ID3D11ShaderResourceView* const* views) {
  return GD3D11.Context->PSSetShaderResources(slot, count, views), 0;
}
int D3D11Ctx_RSSetState(ID3D11RasterizerState* state) { return GD3D11.Context->RSSetState(state), 0; }
// Viewports beyond `count` are switched off, so the complete set has to be passed each time.
int D3D11Ctx_RSSetViewports(UINT count, const D3D11_VIEWPORT* viewports) {
  return GD3D11.Context->RSSetViewports(count, viewports), 0;
}
// The rectangles take effect only while the bound rasterizer state has its scissor test enabled.
int D3D11Ctx_RSSetScissorRects(UINT count, const RECT* rects) {
  return GD3D11.Context->RSSetScissorRects(count, rects), 0;
}
int D3D11Ctx_GSSetConstantBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers) {
  return GD3D11.Context->GSSetConstantBuffers(slot, count, buffers), 0;
}
// Gives S_OK while the device works. Once another call has reported a removed device, this tells
// the cause.
int D3D11Dev_GetDeviceRemovedReason() { return GD3D11.Device->GetDeviceRemovedReason(); }
// Averages a multisampled source into a single-sampled destination. `format` says how to read the
// samples, which matters when the textures are typeless.
int D3D11Ctx_ResolveSubresource(ID3D11Resource* destination, UINT destinationSub, ID3D11Resource* source,
                                UINT sourceSub, DXGI_FORMAT format) {
  return GD3D11.Context->ResolveSubresource(destination, destinationSub, source, sourceSub, format), 0;
}
// rowPitch is the distance in bytes between source rows: 256 pixels of 4 bytes, tightly packed,
// give 1024. A null box updates the whole subresource.
int D3D11Ctx_UpdateSubresource(ID3D11Resource* destination, UINT sub, const D3D11_BOX* box, const void* data,
                               UINT rowPitch, UINT depthPitch) {
  return GD3D11.Context->UpdateSubresource(destination, sub, box, data, rowPitch, depthPitch), 0;
}
int D3D11Ctx_UpdateSubresource_ASync(ID3D11Resource* destination, UINT sub, const D3D11_BOX* box, const void* data,
                                     UINT rowPitch, UINT depthPitch, int async) {
  return CallOnMainThread(
      async, [=] { return D3D11Ctx_UpdateSubresource(destination, sub, box, data, rowPitch, depthPitch); });
}

// Meant to be called with rising indexes from 0; DXGI_ERROR_NOT_FOUND marks the end. Each adapter
// found carries a reference for ComObj_Release.
int DXGIFactory_EnumAdapters(UINT index, IDXGIAdapter** adapter) {
  return int(GD3D11.Factory->EnumAdapters(index, adapter));
}
int DXGIFactory_MakeWindowAssociation(HWND window, UINT flags) {
  return int(GD3D11.Factory->MakeWindowAssociation(window, flags));
}
int DXGIFactory_CreateSwapChain(DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** out) {
  return int(GD3D11.Factory->CreateSwapChain(GD3D11.Device, desc, out));
}
// Factory2 has to be set, which needs a system with DXGI 1.2. A null `fullscreen` makes a windowed
// swap chain.
int DXGIFactory2_CreateSwapChainForHwnd(HWND window, const DXGI_SWAP_CHAIN_DESC1* desc,
                                        const DXGI_SWAP_CHAIN_FULLSCREEN_DESC* fullscreen, IDXGIOutput* restrictTo,
                                        IDXGISwapChain1** out) {
  return int(GD3D11.Factory2->CreateSwapChainForHwnd(GD3D11.Device, window, desc, fullscreen, restrictTo, out));
}
int DXGIFactory6_EnumAdapterByGpuPreference(UINT index, UINT preference, REFIID iid, void** adapter) {
  return int(GD3D11.Factory6->EnumAdapterByGpuPreference(index, preference, iid, adapter));
}
int DXGIAdapter_EnumOutputs(IDXGIAdapter* adapter, UINT index, IDXGIOutput** output) {
  return int(adapter->EnumOutputs(index, output));
}
int DXGIAdapter_GetDesc(IDXGIAdapter* adapter, DXGI_ADAPTER_DESC* desc) { return int(adapter->GetDesc(desc)); }
int DXGIOutput_GetDesc(IDXGIOutput* output, DXGI_OUTPUT_DESC* desc) { return int(output->GetDesc(desc)); }
// Blocks the calling thread until the output's next vertical blank.
int DXGIOutput_WaitForVBlank(IDXGIOutput* output) { return int(output->WaitForVBlank()); }
int D3D11Texture2D_GetDesc(ID3D11Texture2D* texture, D3D11_TEXTURE2D_DESC* desc) { return texture->GetDesc(desc), 0; }
// Lends out the texture behind a view. The pointer carries no reference of its own and is good
// while the view lives, so the caller must not release it. A null view, or a view of something
// other than a 2D texture, gives null.
ID3D11Texture2D* D3D11View_GetTexture2D(ID3D11View* view) {
  if (!view) return nullptr;
  ID3D11Resource* resource = nullptr;
  view->GetResource(&resource);
  if (!resource) return nullptr;
  UINT dimension = 0;
  resource->GetType(&dimension);
  // Drops the reference GetResource added. The view still holds its own, which keeps the resource
  // alive for the cast below.
  resource->Release();
  return dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D ? static_cast<ID3D11Texture2D*>(resource) : nullptr;
}
int D3DObj_GetDesc(IDXGISwapChain* swapChain, DXGI_SWAP_CHAIN_DESC* desc) { return int(swapChain->GetDesc(desc)); }
// Adds to the Texture2D count whatever `iid` asks for, so it should ask for a 2D texture that
// later goes through D3D11Tex2D_Release.
int DXGISwapChain_GetBuffer(IDXGISwapChain* swapChain, UINT index, REFIID iid, void** out) {
  return Counted(swapChain->GetBuffer(index, iid, out), &Counts().Texture2D);
}
int DXGISwapChain_GetContainingOutput(IDXGISwapChain* swapChain, IDXGIOutput** output) {
  return int(swapChain->GetContainingOutput(output));
}
// A nonzero result need not be a failure: DXGI_STATUS_OCCLUDED, for a window that cannot be seen,
// is a success code.
int DXGISwapChain_Present(IDXGISwapChain* swapChain, UINT syncInterval, UINT flags) {
  return int(swapChain->Present(syncInterval, flags));
}
// DXGI refuses while references to the old buffers remain, so textures from
// DXGISwapChain_GetBuffer and views on them must be released first. A count of 0 keeps the number
// of buffers, and a width or height of 0 takes the window's client size.
int DXGISwapChain_ResizeBuffers(IDXGISwapChain* swapChain, UINT count, UINT width, UINT height, DXGI_FORMAT format,
                                UINT flags) {
  return int(swapChain->ResizeBuffers(count, width, height, format, flags));
}
// A swap chain must be back in windowed mode before its last release, so a shutdown needs this
// call with FALSE first.
int DXGISwapChain_SetFullscreenState(IDXGISwapChain* swapChain, BOOL fullscreen, IDXGIOutput* output) {
  return int(swapChain->SetFullscreenState(fullscreen, output));
}

}  // namespace ViRer
