// The wrappers through which the Direct3D 9 back end calls Direct3D 9: one
// per method, on the global object or device where the method belongs to
// them, and main-thread forms (a last async argument: set, the call is run
// on the main thread while the loader thread waits) for the calls a loader
// thread makes.  Without the object or device a wrapper answers -1.
#pragma once

#include <cstdint>

#include "Source/Library/Main/VrASyncLoad.h"
#include "platform/d3d9/D3D9.h"

namespace ViRer {

// Runs the call here (async 0) or on the main thread while this thread waits.
template <class Call>
int D3D9_OnMainThread(int async, Call call) {
  // With async 0 the closure runs directly and its result is returned; no request is built and the
  // loader is not involved.
  if (!async) return call();
  MainThreadRequest request{};
  // A lambda without captures converts to the plain function pointer that Function holds. The
  // closure's type is known only inside this template, so this is where Data[0] is cast back to
  // Call* and invoked.
  request.Function = [](MainThreadRequest* r) -> int { return (*reinterpret_cast<Call*>(r->Data[0]))(); };
  // Only the address of the closure travels, and both it and the request live in this stack frame.
  // The request must therefore have finished before ASyncLoad_RequestMainThreadCall returns, or
  // the main thread would follow a dangling pointer. Closures may capture the caller's locals by
  // reference on the same condition.
  request.Data[0] = reinterpret_cast<std::intptr_t>(&call);
  return ASyncLoad_RequestMainThreadCall(&request);
}

int D3D9_GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier);
HMONITOR D3D9_GetAdapterMonitor(UINT adapter);
// Asks the Direct3D object about an adapter, so it needs no device; D3D9Dev_GetDeviceCaps asks the
// device already made.
int D3D9_GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps);
int D3D9_IsValid();
int D3D9_IsExValid();
int D3D9_Release();

// Takes IUnknown so that one function serves textures, surfaces, buffers and shaders. The pointer
// comes by value, so the caller's own copy is not cleared.
int D3D9Obj_Release_ASync(IUnknown* object, int async);

// Direct3D adds a reference to the surface it hands out; the caller must release it, or the
// texture stays alive with it.
int D3D9CubeTex_GetCubeMapSurface_ASync(IDirect3DCubeTexture9* texture, D3DCUBEMAP_FACES face, UINT level,
                                        IDirect3DSurface9** surface, int async);
// Rows of the locked area lie Pitch bytes apart, which can be more than width times pixel size, so
// copy row by row. A null rect locks the whole level.
int D3D9CubeTex_LockRect_ASync(IDirect3DCubeTexture9* texture, D3DCUBEMAP_FACES face, UINT level,
                               D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags, int async);
// Must name the same face and level as the lock it ends.
int D3D9CubeTex_UnlockRect_ASync(IDirect3DCubeTexture9* texture, D3DCUBEMAP_FACES face, UINT level, int async);
// The surface arrives with its own reference, to be released apart from the texture.
int D3D9Tex_GetSurfaceLevel(IDirect3DTexture9* texture, UINT level, IDirect3DSurface9** surface);
int D3D9Tex_GetSurfaceLevel_ASync(IDirect3DTexture9* texture, UINT level, IDirect3DSurface9** surface, int async);
int D3D9Tex_LockRect_ASync(IDirect3DTexture9* texture, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                           DWORD flags, int async);
int D3D9Tex_UnlockRect_ASync(IDirect3DTexture9* texture, UINT level, int async);
int D3D9Surf_LockRect(IDirect3DSurface9* surface, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
int D3D9Surf_LockRect_ASync(IDirect3DSurface9* surface, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags,
                            int async);
int D3D9Surf_UnlockRect(IDirect3DSurface9* surface);
int D3D9Surf_UnlockRect_ASync(IDirect3DSurface9* surface, int async);
// Vertex and index buffers have no common base class that declares Lock, hence the overload pairs.
// offset and size are in bytes, and 0 for both locks the entire buffer.
int D3D9Buf_Lock(IDirect3DVertexBuffer9* buffer, UINT offset, UINT size, void** data, DWORD flags);
int D3D9Buf_Lock(IDirect3DIndexBuffer9* buffer, UINT offset, UINT size, void** data, DWORD flags);
int D3D9Buf_Lock_ASync(IDirect3DVertexBuffer9* buffer, UINT offset, UINT size, void** data, DWORD flags, int async);
int D3D9Buf_Lock_ASync(IDirect3DIndexBuffer9* buffer, UINT offset, UINT size, void** data, DWORD flags, int async);
int D3D9Buf_Unlock(IDirect3DVertexBuffer9* buffer);
int D3D9Buf_Unlock(IDirect3DIndexBuffer9* buffer);
int D3D9Buf_Unlock_ASync(IDirect3DVertexBuffer9* buffer, int async);
int D3D9Buf_Unlock_ASync(IDirect3DIndexBuffer9* buffer, int async);

int D3D9Dev_IsValid();
int D3D9Dev_BeginScene();
int D3D9Dev_EndScene();
// A count of 0 with null rects clears the whole viewport; flags choose which of colour, depth and
// stencil are touched.
int D3D9Dev_Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);
int D3D9Dev_ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color);
int D3D9Dev_ColorFill_ASync(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color, int async);

// levels 0 asks for the full mipmap chain: a 256x256 texture then gets 9 levels, from 256 down to
// 1.
int D3D9Dev_CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* shared);
int D3D9Dev_CreateTexture_ASync(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DTexture9** texture, HANDLE* shared, int async);
int D3D9Dev_CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture, HANDLE* shared);
int D3D9Dev_CreateCubeTexture_ASync(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DCubeTexture9** texture, HANDLE* shared, int async);
// A render target can be locked by the CPU only if lockable was TRUE here.
int D3D9Dev_CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples, DWORD quality,
                               BOOL lockable, IDirect3DSurface9** surface, HANDLE* shared);
int D3D9Dev_CreateRenderTarget_ASync(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples,
                                     DWORD quality, BOOL lockable, IDirect3DSurface9** surface, HANDLE* shared,
                                     int async);
// With discard TRUE the depth contents may be lost once another depth surface is set, so they must
// not be relied on after switching back.
int D3D9Dev_CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples,
                                      DWORD quality, BOOL discard, IDirect3DSurface9** surface, HANDLE* shared);
int D3D9Dev_CreateDepthStencilSurface_ASync(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples,
                                            DWORD quality, BOOL discard, IDirect3DSurface9** surface, HANDLE* shared,
                                            int async);
// In the system memory pool such a surface can be the source of D3D9Dev_UpdateSurface_ASync or the
// destination of D3D9Dev_GetRenderTargetData.
int D3D9Dev_CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* shared);
int D3D9Dev_CreateOffscreenPlainSurface_ASync(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DSurface9** surface, HANDLE* shared, int async);
// No length is passed: the shader code is read up to its end token, so a cut-off array would be
// overrun.
int D3D9Dev_CreateVertexShader(const DWORD* code, IDirect3DVertexShader9** shader);
int D3D9Dev_CreateVertexShader_ASync(const DWORD* code, IDirect3DVertexShader9** shader, int async);
int D3D9Dev_CreatePixelShader(const DWORD* code, IDirect3DPixelShader9** shader);
int D3D9Dev_CreatePixelShader_ASync(const DWORD* code, IDirect3DPixelShader9** shader, int async);
// 0 on success, -1 on failure or without a device.
int D3D9Dev_CreateVertexBuffer_ASync(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                                     int async);
// length is in bytes, not indices: 300 indices of 16 bits need 600.
int D3D9Dev_CreateIndexBuffer_ASync(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer9** buffer, int async);
int D3D9Dev_CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DVolumeTexture9** texture, HANDLE* shared);
// The element array has no count and must close with D3DDECL_END.
int D3D9Dev_CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration);

// Copies from system memory to the default pool without scaling or format conversion; both
// surfaces need the same format.
int D3D9Dev_UpdateSurface_ASync(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                                const POINT* destinationPoint, int async);
// Only the regions of the source marked dirty are copied, so a source changed without being marked
// dirty leaves the old pixels in place.
int D3D9Dev_UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination);
int D3D9Dev_UpdateTexture_ASync(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination, int async);
int D3D9Dev_StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                        const RECT* destinationRect, D3DTEXTUREFILTERTYPE filter);
// The destination must be in system memory and match the target's size and format. Reading back
// makes the CPU wait for the GPU.
int D3D9Dev_GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination);
// The back buffer gains a reference; one still held makes a later device Reset fail.
int D3D9Dev_GetBackBuffer(UINT chain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface);
int D3D9Dev_GetDepthStencilSurface(IDirect3DSurface9** surface);
int D3D9Dev_GetDeviceCaps(D3DCAPS9* caps);
int D3D9Dev_GetMaterial(D3DMATERIAL9* material);
// 0 when the device can draw, 1 for any other answer.
int D3D9Dev_TestCooperativeLevel();
int D3D9Dev_SetDialogBoxMode(BOOL enable);

// Takes a primitive count, not a vertex count: 2 triangles read 6 vertices as a list but 4 as a
// strip. Direct3D clears stream source 0 afterwards, so it must be set again before a buffered
// draw.
int D3D9Dev_DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride);
// Clears the current index buffer as well as stream source 0.
int D3D9Dev_DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT primitiveCount,
                                   const void* indices, D3DFORMAT indexFormat, const void* vertices, UINT stride);
// baseVertex is added to each index: with 100, index 3 fetches vertex 103. minIndex and
// vertexCount give the range before that addition.
int D3D9Dev_DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                 UINT startIndex, UINT primitiveCount);

// States that hold a float, such as D3DRS_FOGSTART, take the float's bit pattern in value, not the
// number converted to an integer.
int D3D9Dev_SetRenderState(DWORD state, DWORD value);
int D3D9Dev_SetSamplerState(DWORD sampler, DWORD type, DWORD value);
int D3D9Dev_SetTextureStageState(DWORD stage, DWORD type, DWORD value);
int D3D9Dev_SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture);
int D3D9Dev_SetTransform(DWORD state, const D3DMATRIX* matrix);
int D3D9Dev_SetViewport(const D3DVIEWPORT9* viewport);
int D3D9Dev_SetScissorRect(const RECT* rect);
int D3D9Dev_SetMaterial(const D3DMATERIAL9* material);
int D3D9Dev_SetLight(DWORD index, const D3DLIGHT9* light);
int D3D9Dev_LightEnable(DWORD index, BOOL enable);
// Setting target 0 resets the viewport to the full size of the new target, so a smaller viewport
// must be set after this call.
int D3D9Dev_SetRenderTarget(DWORD index, IDirect3DSurface9* surface);
int D3D9Dev_SetDepthStencilSurface(IDirect3DSurface9* surface);
int D3D9Dev_SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride);
int D3D9Dev_SetIndices(IDirect3DIndexBuffer9* buffer);
// Replaces the current vertex declaration, as D3D9Dev_SetVertexDeclaration replaces the FVF.
int D3D9Dev_SetFVF(DWORD fvf);
int D3D9Dev_SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration);
int D3D9Dev_SetVertexShader(IDirect3DVertexShader9* shader);
int D3D9Dev_SetPixelShader(IDirect3DPixelShader9* shader);
// start and count are in registers of four floats: count 2 reads 8 floats from data.
int D3D9Dev_SetVertexShaderConstantF(UINT start, const float* data, UINT count);
int D3D9Dev_SetVertexShaderConstantI(UINT start, const int* data, UINT count);
// Boolean registers hold one value each, so here count 2 reads only 2 BOOLs.
int D3D9Dev_SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count);
int D3D9Dev_SetPixelShaderConstantF(UINT start, const float* data, UINT count);
int D3D9Dev_SetPixelShaderConstantI(UINT start, const int* data, UINT count);
int D3D9Dev_SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count);

}  // namespace ViRer
