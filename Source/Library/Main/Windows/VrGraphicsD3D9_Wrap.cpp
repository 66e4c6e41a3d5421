// The Direct3D 9 call wrappers.  The main-thread forms copy their arguments
// into a closure that reads the device only when it runs, so the call uses
// whatever device exists then.
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"

#include <cstdint>

#include "Source/Library/Main/VrASyncLoad.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_StateCache.h"

namespace ViRer {

namespace {

// A device method's result, -1 without a device.
template <class Method>
int OnDevice(Method method) {
  // The cast keeps the HRESULT bits, so D3D_OK is 0 and failures are negative. The device pointer
  // is read at this moment, which is what lets a deferred closure pick up the current device.
  return GD3D9.Device ? int(method(GD3D9.Device)) : -1;
}

// The same rule for a call on a given object: a null pointer yields -1 and the method is not run.
// The method runs before this returns, so callers may capture by reference.
template <class Object, class Method>
int OnObject(Object* object, Method method) {
  return object ? int(method(object)) : -1;
}

}  // namespace

// Asks the Direct3D object, not the device, so it works before a device has been created.
int D3D9_GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) {
  return OnObject(GD3D9.Direct3D9, [&](IDirect3D9* d) { return d->GetAdapterIdentifier(adapter, flags, identifier); });
}
HMONITOR D3D9_GetAdapterMonitor(UINT adapter) {
  // The result is a handle and not a status code, so a missing Direct3D object gives null instead
  // of -1.
  return GD3D9.Direct3D9 ? GD3D9.Direct3D9->GetAdapterMonitor(adapter) : nullptr;
}
// Reports what an adapter and device type can do, with no device needed; D3D9Dev_GetDeviceCaps
// asks the existing device instead.
int D3D9_GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
  return OnObject(GD3D9.Direct3D9, [&](IDirect3D9* d) { return d->GetDeviceCaps(adapter, type, caps); });
}
int D3D9_IsValid() { return GD3D9.Direct3D9 ? 1 : 0; }
int D3D9_IsExValid() { return GD3D9.Direct3D9Ex ? 1 : 0; }
// Makes a single Release through the Direct3D9 pointer and clears both pointers, after which both
// validity checks return 0. The result is the remaining reference count, and 0 also when there was
// nothing to release.
int D3D9_Release() {
  if (!GD3D9.Direct3D9) return 0;
  int result = int(GD3D9.Direct3D9->Release());
  GD3D9.Direct3D9 = nullptr;
  GD3D9.Direct3D9Ex = nullptr;
  return result;
}

// The closure holds the bare pointer and adds no reference, so the caller's reference must last
// until it runs. The result is the remaining reference count, and null gives 0 here, not the -1 of
// OnObject.
int D3D9Obj_Release_ASync(IUnknown* object, int async) {
  return D3D9_OnMainThread(async, [=] { return object ? int(object->Release()) : 0; });
}

// A successful call hands out a surface with an added reference, which the receiver must release.
int D3D9CubeTex_GetCubeMapSurface_ASync(IDirect3DCubeTexture9* texture, D3DCUBEMAP_FACES face, UINT level,
                                        IDirect3DSurface9** surface, int async) {
  // The outer closure copies the arguments because it may run later; the inner one can refer to
  // those copies because OnObject calls it at once. The copies are of pointers only, so the
  // variable behind surface must still exist when the closure runs.
  return D3D9_OnMainThread(
      async, [=] { return OnObject(texture, [&](auto* t) { return t->GetCubeMapSurface(face, level, surface); }); });
}
// Both locked and rect are passed on as pointers, so what they point to must stay valid until the
// lock has run. A null rect locks the whole face level.
int D3D9CubeTex_LockRect_ASync(IDirect3DCubeTexture9* texture, D3DCUBEMAP_FACES face, UINT level,
                               D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags, int async) {
  return D3D9_OnMainThread(
      async, [=] { return OnObject(texture, [&](auto* t) { return t->LockRect(face, level, locked, rect, flags); }); });
}
// Face and level must be those given to the lock.
int D3D9CubeTex_UnlockRect_ASync(IDirect3DCubeTexture9* texture, D3DCUBEMAP_FACES face, UINT level, int async) {
  return D3D9_OnMainThread(async,
                           [=] { return OnObject(texture, [&](auto* t) { return t->UnlockRect(face, level); }); });
}
// The surface comes with an added reference, to be released apart from the texture.
int D3D9Tex_GetSurfaceLevel(IDirect3DTexture9* texture, UINT level, IDirect3DSurface9** surface) {
  return OnObject(texture, [&](auto* t) { return t->GetSurfaceLevel(level, surface); });
}
int D3D9Tex_GetSurfaceLevel_ASync(IDirect3DTexture9* texture, UINT level, IDirect3DSurface9** surface, int async) {
  // Goes through the direct form, so the null test on the texture also happens when the closure
  // runs.
  return D3D9_OnMainThread(async, [=] { return D3D9Tex_GetSurfaceLevel(texture, level, surface); });
}
// The pitch and data pointer written to locked are usable only until the same level is unlocked.
int D3D9Tex_LockRect_ASync(IDirect3DTexture9* texture, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                           DWORD flags, int async) {
  return D3D9_OnMainThread(
      async, [=] { return OnObject(texture, [&](auto* t) { return t->LockRect(level, locked, rect, flags); }); });
}
int D3D9Tex_UnlockRect_ASync(IDirect3DTexture9* texture, UINT level, int async) {
  return D3D9_OnMainThread(async, [=] { return OnObject(texture, [&](auto* t) { return t->UnlockRect(level); }); });
}
// Runs on the calling thread, unlike the form below, which goes through D3D9_OnMainThread.
int D3D9Surf_LockRect(IDirect3DSurface9* surface, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  return OnObject(surface, [&](auto* s) { return s->LockRect(locked, rect, flags); });
}
int D3D9Surf_LockRect_ASync(IDirect3DSurface9* surface, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags,
                            int async) {
  return D3D9_OnMainThread(async, [=] { return D3D9Surf_LockRect(surface, locked, rect, flags); });
}
int D3D9Surf_UnlockRect(IDirect3DSurface9* surface) {
  return OnObject(surface, [](auto* s) { return s->UnlockRect(); });
}
// The surface is held as a bare pointer, so it must not be released before the closure has run.
int D3D9Surf_UnlockRect_ASync(IDirect3DSurface9* surface, int async) {
  return D3D9_OnMainThread(async, [=] { return D3D9Surf_UnlockRect(surface); });
}
// Vertex and index buffers have separate overloads because their interfaces share no base that
// declares Lock. Offset and size are in bytes, and 0 for both locks the whole buffer.
int D3D9Buf_Lock(IDirect3DVertexBuffer9* buffer, UINT offset, UINT size, void** data, DWORD flags) {
  return OnObject(buffer, [&](auto* b) { return b->Lock(offset, size, data, flags); });
}
int D3D9Buf_Lock(IDirect3DIndexBuffer9* buffer, UINT offset, UINT size, void** data, DWORD flags) {
  return OnObject(buffer, [&](auto* b) { return b->Lock(offset, size, data, flags); });
}
// The address of the mapped memory is written through data when the closure runs, so data must
// point to storage that lives that long, and its value is not usable earlier.
int D3D9Buf_Lock_ASync(IDirect3DVertexBuffer9* buffer, UINT offset, UINT size, void** data, DWORD flags, int async) {
  return D3D9_OnMainThread(async, [=] { return D3D9Buf_Lock(buffer, offset, size, data, flags); });
}
int D3D9Buf_Lock_ASync(IDirect3DIndexBuffer9* buffer, UINT offset, UINT size, void** data, DWORD flags, int async) {
  return D3D9_OnMainThread(async, [=] { return D3D9Buf_Lock(buffer, offset, size, data, flags); });
}
// Ends the lock, after which the pointer obtained from it must no longer be used.
int D3D9Buf_Unlock(IDirect3DVertexBuffer9* buffer) {
  return OnObject(buffer, [](auto* b) { return b->Unlock(); });
}
int D3D9Buf_Unlock(IDirect3DIndexBuffer9* buffer) {
  return OnObject(buffer, [](auto* b) { return b->Unlock(); });
}
// Has to take effect after the matching lock and after the last write to the mapped memory.
int D3D9Buf_Unlock_ASync(IDirect3DVertexBuffer9* buffer, int async) {
  return D3D9_OnMainThread(async, [=] { return D3D9Buf_Unlock(buffer); });
}
int D3D9Buf_Unlock_ASync(IDirect3DIndexBuffer9* buffer, int async) {
  return D3D9_OnMainThread(async, [=] { return D3D9Buf_Unlock(buffer); });
}

int D3D9Dev_IsValid() { return GD3D9.Device ? 1 : 0; }
// Must be paired with D3D9Dev_EndScene, and the draw calls belong between the two.
int D3D9Dev_BeginScene() {
  return OnDevice([](IDirect3DDevice9* d) { return d->BeginScene(); });
}
int D3D9Dev_EndScene() {
  return OnDevice([](IDirect3DDevice9* d) { return d->EndScene(); });
}
// A count of 0 with null rects clears the whole viewport. The flags choose which of color, depth
// and stencil are written.
int D3D9Dev_Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->Clear(count, rects, flags, color, z, stencil); });
}
// A null rect fills the entire surface.
int D3D9Dev_ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->ColorFill(surface, rect, color); });
}
int D3D9Dev_ColorFill_ASync(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color, int async) {
  return D3D9_OnMainThread(async, [=] { return D3D9Dev_ColorFill(surface, rect, color); });
}

// With levels 0 the full mip chain is made, so a 256 by 256 texture gets 9 levels. Without a
// device the result is -1 and the output pointer is left untouched.
int D3D9Dev_CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* shared) {
  return OnDevice([&](IDirect3DDevice9* d) {
    return d->CreateTexture(width, height, levels, usage, format, pool, texture, shared);
  });
}
// Both texture and shared are addresses used when the closure runs, so neither may point to a
// local variable that is gone by then.
int D3D9Dev_CreateTexture_ASync(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DTexture9** texture, HANDLE* shared, int async) {
  return D3D9_OnMainThread(
      async, [=] { return D3D9Dev_CreateTexture(width, height, levels, usage, format, pool, texture, shared); });
}
// One edge length serves for width and height, as cube faces are square.
int D3D9Dev_CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture, HANDLE* shared) {
  return OnDevice(
      [&](IDirect3DDevice9* d) { return d->CreateCubeTexture(edge, levels, usage, format, pool, texture, shared); });
}
int D3D9Dev_CreateCubeTexture_ASync(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DCubeTexture9** texture, HANDLE* shared, int async) {
  return D3D9_OnMainThread(
      async, [=] { return D3D9Dev_CreateCubeTexture(edge, levels, usage, format, pool, texture, shared); });
}
// The sample type and quality must agree with those of the depth surface used along with this
// target.
int D3D9Dev_CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples, DWORD quality,
                               BOOL lockable, IDirect3DSurface9** surface, HANDLE* shared) {
  return OnDevice([&](IDirect3DDevice9* d) {
    return d->CreateRenderTarget(width, height, format, samples, quality, lockable, surface, shared);
  });
}
int D3D9Dev_CreateRenderTarget_ASync(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples,
                                     DWORD quality, BOOL lockable, IDirect3DSurface9** surface, HANDLE* shared,
                                     int async) {
  // Capturing by value matters here: the parameters of this function may no longer exist when the
  // closure runs.
  return D3D9_OnMainThread(async, [=] {
    return D3D9Dev_CreateRenderTarget(width, height, format, samples, quality, lockable, surface, shared);
  });
}
// With discard set, the depth contents may be lost once another depth surface is bound.
int D3D9Dev_CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples,
                                      DWORD quality, BOOL discard, IDirect3DSurface9** surface, HANDLE* shared) {
  return OnDevice([&](IDirect3DDevice9* d) {
    return d->CreateDepthStencilSurface(width, height, format, samples, quality, discard, surface, shared);
  });
}
int D3D9Dev_CreateDepthStencilSurface_ASync(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples,
                                            DWORD quality, BOOL discard, IDirect3DSurface9** surface, HANDLE* shared,
                                            int async) {
  return D3D9_OnMainThread(async, [=] {
    return D3D9Dev_CreateDepthStencilSurface(width, height, format, samples, quality, discard, surface, shared);
  });
}
// Takes a memory pool, unlike the render target and depth surface calls, so it can also make
// system-memory surfaces for copying.
int D3D9Dev_CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* shared) {
  return OnDevice([&](IDirect3DDevice9* d) {
    return d->CreateOffscreenPlainSurface(width, height, format, pool, surface, shared);
  });
}
int D3D9Dev_CreateOffscreenPlainSurface_ASync(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DSurface9** surface, HANDLE* shared, int async) {
  return D3D9_OnMainThread(
      async, [=] { return D3D9Dev_CreateOffscreenPlainSurface(width, height, format, pool, surface, shared); });
}
// No length is passed; the device finds the end of the shader from the end token in the code
// itself.
int D3D9Dev_CreateVertexShader(const DWORD* code, IDirect3DVertexShader9** shader) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->CreateVertexShader(code, shader); });
}
// Only the pointer to the code is copied, so the bytecode must stay in memory until the closure
// has run.
int D3D9Dev_CreateVertexShader_ASync(const DWORD* code, IDirect3DVertexShader9** shader, int async) {
  return D3D9_OnMainThread(async, [=] { return D3D9Dev_CreateVertexShader(code, shader); });
}
int D3D9Dev_CreatePixelShader(const DWORD* code, IDirect3DPixelShader9** shader) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->CreatePixelShader(code, shader); });
}
int D3D9Dev_CreatePixelShader_ASync(const DWORD* code, IDirect3DPixelShader9** shader, int async) {
  return D3D9_OnMainThread(async, [=] { return D3D9Dev_CreatePixelShader(code, shader); });
}
// The buffer calls have their own result rule: 0 for success and -1 for anything else, where the
// texture calls return the device's code.
int D3D9Dev_CreateVertexBuffer_ASync(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                                     int async) {
  return D3D9_OnMainThread(async, [=] {
    // Tested inside the closure, so a device lost or created since the request is taken into
    // account.
    if (!GD3D9.Device) return -1;
    // An error such as D3DERR_OUTOFVIDEOMEMORY becomes plain -1, so callers cannot tell the causes
    // apart.
    return GD3D9.Device->CreateVertexBuffer(length, usage, fvf, pool, buffer, nullptr) == D3D_OK ? 0 : -1;
  });
}
// The format sets the index width: with D3DFMT_INDEX16, 300 indices need a length of 600, since
// length counts bytes.
int D3D9Dev_CreateIndexBuffer_ASync(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer9** buffer, int async) {
  return D3D9_OnMainThread(async, [=] {
    if (!GD3D9.Device) return -1;
    // Collapses the result to 0 or -1 just as the vertex buffer call does.
    return GD3D9.Device->CreateIndexBuffer(length, usage, format, pool, buffer, nullptr) == D3D_OK ? 0 : -1;
  });
}
int D3D9Dev_CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DVolumeTexture9** texture, HANDLE* shared) {
  return OnDevice([&](IDirect3DDevice9* d) {
    return d->CreateVolumeTexture(width, height, depth, levels, usage, format, pool, texture, shared);
  });
}
// The element array must close with D3DDECL_END_ELEMENT, as the lists made by Declaration do. The
// created declaration belongs to the caller, who releases it.
int D3D9Dev_CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->CreateVertexDeclaration(elements, declaration); });
}

// The rectangle and point are not copied, only their addresses, so they must outlive the closure.
// Null for both copies the whole source to the top left corner of the destination.
int D3D9Dev_UpdateSurface_ASync(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                                const POINT* destinationPoint, int async) {
  return D3D9_OnMainThread(async, [=] {
    // OnDevice is called within the closure, so the device is looked up when the copy is made and
    // not when it is requested.
    return OnDevice(
        [&](IDirect3DDevice9* d) { return d->UpdateSurface(source, sourceRect, destination, destinationPoint); });
  });
}
// The source must be in system memory and the destination in the default pool. Only the regions
// marked dirty in the source are copied.
int D3D9Dev_UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->UpdateTexture(source, destination); });
}
int D3D9Dev_UpdateTexture_ASync(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination, int async) {
  return D3D9_OnMainThread(async, [=] { return D3D9Dev_UpdateTexture(source, destination); });
}
// Null rectangles stand for the whole surfaces; the filter applies when the two sizes differ.
int D3D9Dev_StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                        const RECT* destinationRect, D3DTEXTUREFILTERTYPE filter) {
  return OnDevice(
      [&](IDirect3DDevice9* d) { return d->StretchRect(source, sourceRect, destination, destinationRect, filter); });
}
// Reads a render target back into a system-memory surface of the same size and format, waiting for
// the GPU where needed.
int D3D9Dev_GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->GetRenderTargetData(renderTarget, destination); });
}
// Adds a reference to the back buffer. It must be released before the device is reset, or the
// reset fails.
int D3D9Dev_GetBackBuffer(UINT chain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->GetBackBuffer(chain, index, type, surface); });
}
// Also adds a reference; when no depth surface is bound the device returns an error code.
int D3D9Dev_GetDepthStencilSurface(IDirect3DSurface9** surface) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->GetDepthStencilSurface(surface); });
}
int D3D9Dev_GetDeviceCaps(D3DCAPS9* caps) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->GetDeviceCaps(caps); });
}
int D3D9Dev_GetMaterial(D3DMATERIAL9* material) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->GetMaterial(material); });
}
// This is a flag and not the device's code: 0 means ready to use, while a lost device, one waiting
// for a reset and a missing one all give 1.
int D3D9Dev_TestCooperativeLevel() { return GD3D9.Device && GD3D9.Device->TestCooperativeLevel() == D3D_OK ? 0 : 1; }
int D3D9Dev_SetDialogBoxMode(BOOL enable) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetDialogBoxMode(enable); });
}

// Reads the vertices from the caller's memory during the call. Afterwards stream 0 is unset, so it
// must be bound again before drawing from a vertex buffer.
int D3D9Dev_DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->DrawPrimitiveUP(type, primitiveCount, vertices, stride); });
}
// Unsets the index buffer as well as stream 0, so both need binding again before
// D3D9Dev_DrawIndexedPrimitive.
int D3D9Dev_DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT primitiveCount,
                                   const void* indices, D3DFORMAT indexFormat, const void* vertices, UINT stride) {
  return OnDevice([&](IDirect3DDevice9* d) {
    return d->DrawIndexedPrimitiveUP(type, minIndex, vertexCount, primitiveCount, indices, indexFormat, vertices,
                                     stride);
  });
}
// Draws from the bound stream and index buffer. The base vertex is added to the indices, so with
// base 100 an index of 3 reads vertex 103; minIndex is relative to that base.
int D3D9Dev_DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                 UINT startIndex, UINT primitiveCount) {
  return OnDevice([&](IDirect3DDevice9* d) {
    return d->DrawIndexedPrimitive(type, baseVertex, minIndex, vertexCount, startIndex, primitiveCount);
  });
}

// Goes straight to the device without comparing with the current value, as do the setters that
// follow.
int D3D9Dev_SetRenderState(DWORD state, DWORD value) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetRenderState(state, value); });
}
int D3D9Dev_SetSamplerState(DWORD sampler, DWORD type, DWORD value) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetSamplerState(sampler, type, value); });
}
int D3D9Dev_SetTextureStageState(DWORD stage, DWORD type, DWORD value) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetTextureStageState(stage, type, value); });
}
// A null texture unbinds the sampler, which drops the device's reference to the previous texture.
int D3D9Dev_SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetTexture(sampler, texture); });
}
int D3D9Dev_SetTransform(DWORD state, const D3DMATRIX* matrix) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetTransform(state, matrix); });
}
// Call this after D3D9Dev_SetRenderTarget, since setting target 0 resets the viewport to the full
// target.
int D3D9Dev_SetViewport(const D3DVIEWPORT9* viewport) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetViewport(viewport); });
}
// Has an effect only while the scissor test render state is on.
int D3D9Dev_SetScissorRect(const RECT* rect) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetScissorRect(rect); });
}
int D3D9Dev_SetMaterial(const D3DMATERIAL9* material) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetMaterial(material); });
}
// Stores the light's properties but does not switch it on; D3D9Dev_LightEnable does that.
int D3D9Dev_SetLight(DWORD index, const D3DLIGHT9* light) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetLight(index, light); });
}
int D3D9Dev_LightEnable(DWORD index, BOOL enable) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->LightEnable(index, enable); });
}
// Null turns off a target with an index above 0, while target 0 cannot be null. The scissor
// rectangle is reset along with the viewport when target 0 changes.
int D3D9Dev_SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetRenderTarget(index, surface); });
}
// Null unbinds the depth surface, leaving no depth or stencil test.
int D3D9Dev_SetDepthStencilSurface(IDirect3DSurface9* surface) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetDepthStencilSurface(surface); });
}
// Offset and stride are in bytes. The stride must cover the vertex described by the active
// declaration, for example 28 for position, color and one F2 set in 2D.
int D3D9Dev_SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetStreamSource(stream, buffer, offset, stride); });
}
int D3D9Dev_SetIndices(IDirect3DIndexBuffer9* buffer) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetIndices(buffer); });
}
// A vertex format code and a vertex declaration fill the same role in the device, so the later of
// this call and the next one takes effect.
int D3D9Dev_SetFVF(DWORD fvf) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetFVF(fvf); });
}
int D3D9Dev_SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetVertexDeclaration(declaration); });
}
// Null returns vertex processing to the fixed-function pipeline.
int D3D9Dev_SetVertexShader(IDirect3DVertexShader9* shader) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetVertexShader(shader); });
}
// Null returns to the fixed-function texture stages.
int D3D9Dev_SetPixelShader(IDirect3DPixelShader9* shader) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetPixelShader(shader); });
}
// Count is in registers of four floats, so a count of 2 reads 8 floats from data.
int D3D9Dev_SetVertexShaderConstantF(UINT start, const float* data, UINT count) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetVertexShaderConstantF(start, data, count); });
}
// Integer registers also hold four values, so the data must supply 4 times count ints.
int D3D9Dev_SetVertexShaderConstantI(UINT start, const int* data, UINT count) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetVertexShaderConstantI(start, data, count); });
}
// Boolean registers hold one value each, so here a count of 2 reads just 2 BOOLs.
int D3D9Dev_SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetVertexShaderConstantB(start, data, count); });
}
// Pixel shader constants have registers of their own, so setting register 0 here leaves vertex
// shader register 0 unchanged. Count is again in groups of four floats.
int D3D9Dev_SetPixelShaderConstantF(UINT start, const float* data, UINT count) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetPixelShaderConstantF(start, data, count); });
}
int D3D9Dev_SetPixelShaderConstantI(UINT start, const int* data, UINT count) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetPixelShaderConstantI(start, data, count); });
}
// Counts single BOOLs, as the vertex shader form does.
int D3D9Dev_SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) {
  return OnDevice([&](IDirect3DDevice9* d) { return d->SetPixelShaderConstantB(start, data, count); });
}

}  // namespace ViRer
