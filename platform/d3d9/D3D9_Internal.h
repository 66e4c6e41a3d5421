// The objects behind the Direct3D 9 stand-in's interfaces, shared by its
// files.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/D3D9.h"
#include "platform/dxcommon/ComObject.h"
#include "platform/gl/GLRenderer.h"
#include "platform/gl/GLTextureStore.h"

// What the renderer knows of one Direct3D 9 format.
struct D3D9FormatInfo {
  D3DFORMAT format;
  GLenum internalFormat;  // 0: no GL form
  GLenum pixelFormat;     // upload and read-back layout, the format's own byte order
  GLenum pixelType;
  UINT bytesPerPixel;  // bytes per 4x4 block for the block formats
  bool compressed;
  bool depth;
  GLint swizzle[4];  // how sampling sees the GL channels (luminance and alpha-only formats)
};
const D3D9FormatInfo* D3D9_FindFormat(D3DFORMAT format);
// The format when GL holds it and no test hook refuses it, else null.
const D3D9FormatInfo* D3D9_UsableFormat(D3DFORMAT format);
void D3D9_FillCaps(D3DCAPS9* caps);
bool D3D9_IsObjectRefused();
bool D3D9_IsExDeviceRefused();
bool D3D9_IsHardwareProcessingRefused();
// The quality levels a test offers for a sample count of a format (false: none).
bool D3D9_MultiSampleLevels(D3DFORMAT format, DWORD samples, DWORD* qualityLevels);
bool D3D9_IsBackBufferUnlockable();
// Counts the call of the method on the adapter; true when the object has it.
bool D3D9_AdapterKnown(const char* method, UINT adapter);
// True once after D3D9_LoseDeviceOnce (and clears it); `Pending` only looks.
bool D3D9_TakeDeviceLoss();
bool D3D9_IsDeviceLossPending();

using D3D9TextureStore = GLTextureStore<D3D9FormatInfo>;

extern long g_D3D9LiveObjects;

// A COM object of the stand-in, counted while it lives.
template <class Interface>
class D3D9Object : public ComObject<Interface> {
 public:
  D3D9Object() { ++g_D3D9LiveObjects; }
  ~D3D9Object() override { --g_D3D9LiveObjects; }
};

// Takes a reference on the new object and gives up the one on the old.
template <class T>
void D3D9_Bind(T*& slot, T* object) {
  if (object) object->AddRef();
  if (slot) slot->Release();
  slot = object;
}

// The pixels of a surface or texture: the store, its pool and usage, and the
// lock of each subresource.  A lock hands out the subresource's CPU copy:
// system-memory stores have nothing else; managed ones keep the copy and
// upload it at unlock; default-pool ones read the GL texture at lock
// (unless discarded) and write it back at unlock (unless read-only), and
// only when dynamic or made lockable.
struct D3D9Image {
  D3D9TextureStore store;
  D3DPOOL pool = D3DPOOL_DEFAULT;
  DWORD usage = 0;
  bool lockable = false;
  struct Lock {
    bool held = false;
    DWORD flags = 0;
    GLTexture::Region region{};
  };
  std::vector<Lock> locks;
  ~D3D9Image();

  // D3DERR_INVALIDCALL for what Direct3D 9 refuses, D3DERR_OUTOFVIDEOMEMORY
  // when GL refuses the storage.
  HRESULT Create(const D3D9FormatInfo* format, GLenum target, UINT width, UINT height, UINT depth, UINT levels,
                 UINT layers, DWORD usage, D3DPOOL pool);
  UINT Subresources() const { return store.mipLevels * store.arraySize; }
  // Whether the image keeps a CPU copy of every subresource for its life
  // (the CPU pools, managed and dynamic images); the others hold one only
  // while a lock lasts.
  bool KeepsCpuImages() const {
    return store.staging || pool == D3DPOOL_MANAGED || (usage & D3DUSAGE_DYNAMIC);
  }
  bool HasTexture() const { return store.texture != 0; }
  HRESULT LockRegion(UINT subresource, const GLTexture::Region& region, DWORD flags, void** bits, INT* rowPitch,
                     INT* slicePitch);
  HRESULT Unlock(UINT subresource);
  // The region of a subresource a rectangle (or box) names, false when it
  // does not fit or a block format's rectangle is not on block edges.
  bool RegionOf(UINT subresource, const RECT* rect, GLTexture::Region* region) const;
  bool BoxOf(UINT subresource, const D3DBOX* box, GLTexture::Region* region) const;
};

class D3D9Surface final : public D3D9Object<IDirect3DSurface9> {
 public:
  // A surface of its own (render target, depth stencil, plain or back
  // buffer), or a level of a texture whose references it shares.
  std::unique_ptr<D3D9Image> own;
  D3D9Image* image = nullptr;
  UINT subresource = 0;
  IUnknown* container = nullptr;
  D3DRESOURCETYPE containerType = D3DRTYPE_SURFACE;

  ULONG STDMETHODCALLTYPE AddRef() override {
    return container ? container->AddRef() : D3D9Object<IDirect3DSurface9>::AddRef();
  }
  ULONG STDMETHODCALLTYPE Release() override {
    return container ? container->Release() : D3D9Object<IDirect3DSurface9>::Release();
  }
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect() override { return image->Unlock(subresource); }
  UINT Level() const { return subresource % image->store.mipLevels; }
  UINT Layer() const { return subresource / image->store.mipLevels; }
  UINT Width() const { return image->store.LevelWidth(Level()); }
  UINT Height() const { return image->store.LevelHeight(Level()); }

 protected:
  void* Query(REFIID iid) override;
};

// Surface descriptions of a level of an image.
D3DSURFACE_DESC D3D9_SurfaceDesc(const D3D9Image& image, UINT level);
// A standalone surface; null with the failure in `result`.
D3D9Surface* D3D9_CreateSurface(UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool, bool lockable,
                                HRESULT* result);

// The common part of the three texture kinds: the image, the level
// surfaces made on first request, and the level count.
template <class Interface, D3DRESOURCETYPE Type>
class D3D9TextureBase : public D3D9Object<Interface> {
 public:
  D3D9Image image;
  std::vector<std::unique_ptr<D3D9Surface>> surfaces;
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return Type; }
  DWORD STDMETHODCALLTYPE GetLevelCount() override { return image.store.mipLevels; }
  HRESULT SurfaceOf(UINT subresource, IDirect3DSurface9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (subresource >= image.Subresources()) return D3DERR_INVALIDCALL;
    surfaces.resize(image.Subresources());
    if (!surfaces[subresource]) {
      surfaces[subresource] = std::make_unique<D3D9Surface>();
      D3D9Surface& surface = *surfaces[subresource];
      surface.image = &image;
      surface.subresource = subresource;
      surface.container = this;
      surface.containerType = Type;
    }
    surfaces[subresource]->AddRef();
    *out = surfaces[subresource].get();
    return D3D_OK;
  }
  HRESULT LockRectOf(UINT subresource, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    GLTexture::Region region{};
    if (!locked || !image.RegionOf(subresource, rect, &region)) return D3DERR_INVALIDCALL;
    return image.LockRegion(subresource, region, flags, &locked->pBits, &locked->Pitch, nullptr);
  }

 protected:
  ~D3D9TextureBase() override {
    // The level surfaces die with the texture; they are not counted apart.
    for (auto& surface : surfaces)
      if (surface) surface->container = nullptr;
  }
};

class D3D9Texture final : public D3D9TextureBase<IDirect3DTexture9, D3DRTYPE_TEXTURE> {
 public:
  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override {
    return SurfaceOf(level, surface);
  }
  HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
    return LockRectOf(level, locked, rect, flags);
  }
  HRESULT STDMETHODCALLTYPE UnlockRect(UINT level) override { return image.Unlock(level); }

 protected:
  void* Query(REFIID iid) override;
};

class D3D9CubeTexture final : public D3D9TextureBase<IDirect3DCubeTexture9, D3DRTYPE_CUBETEXTURE> {
 public:
  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override {
    if (face > D3DCUBEMAP_FACE_NEGATIVE_Z || level >= image.store.mipLevels) return D3DERR_INVALIDCALL;
    return SurfaceOf(face * image.store.mipLevels + level, surface);
  }
  HRESULT STDMETHODCALLTYPE LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                     DWORD flags) override {
    if (face > D3DCUBEMAP_FACE_NEGATIVE_Z || level >= image.store.mipLevels) return D3DERR_INVALIDCALL;
    return LockRectOf(face * image.store.mipLevels + level, locked, rect, flags);
  }
  HRESULT STDMETHODCALLTYPE UnlockRect(D3DCUBEMAP_FACES face, UINT level) override {
    if (face > D3DCUBEMAP_FACE_NEGATIVE_Z || level >= image.store.mipLevels) return D3DERR_INVALIDCALL;
    return image.Unlock(face * image.store.mipLevels + level);
  }
};

class D3D9VolumeTexture final : public D3D9TextureBase<IDirect3DVolumeTexture9, D3DRTYPE_VOLUMETEXTURE> {
 public:
  HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) override;
  HRESULT STDMETHODCALLTYPE LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override {
    GLTexture::Region region{};
    if (!locked || !image.BoxOf(level, box, &region)) return D3DERR_INVALIDCALL;
    return image.LockRegion(level, region, flags, &locked->pBits, &locked->RowPitch, &locked->SlicePitch);
  }
  HRESULT STDMETHODCALLTYPE UnlockBox(UINT level) override { return image.Unlock(level); }
};

// The image behind a texture of the stand-in, or null.
D3D9Image* D3D9_ImageOf(IDirect3DBaseTexture9* texture);

// Vertex and index buffers: a CPU copy the locks hand out and, outside the
// system-memory pool, a GL buffer that unlocking brings up to date.
template <class Interface, class Desc>
class D3D9BufferObject final : public D3D9Object<Interface> {
 public:
  Desc desc{};
  GLuint buffer = 0;
  std::vector<std::uint8_t> shadow;
  bool locked = false;
  UINT lockOffset = 0, lockSize = 0;
  DWORD lockFlags = 0;
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return desc.Type; }
  HRESULT STDMETHODCALLTYPE GetDesc(Desc* out) override {
    if (!out) return D3DERR_INVALIDCALL;
    *out = desc;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT size, void** data, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Unlock() override;
  ~D3D9BufferObject() override {
    if (buffer) glDeleteBuffers(1, &buffer);
  }
};
using D3D9VertexBuffer = D3D9BufferObject<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
using D3D9IndexBuffer = D3D9BufferObject<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;

// A number no other shader or declaration of the process had: what the
// draws' caches know them by.
std::uint64_t D3D9_NextObjectId();

// A compiled GLSL stage and the source it came from.  A vertex stage is
// compiled with the pixel-centre shift after it, a pixel stage with the
// device's alpha test after it; the flat-shaded form of a pixel stage is
// compiled on first use.
template <class Interface>
class D3D9ShaderObject final : public D3D9Object<Interface> {
 public:
  GLuint shader = 0;
  GLuint flatShader = 0;
  std::uint64_t id = D3D9_NextObjectId();
  std::string source;
  // A pixel stage behind the stand-in's own vertex stage: the registers its
  // text reads at written indexes (read once; empty when it reads any at an
  // index computed) and the forms compiled with zero registers as constants.
  bool blockRegistersRead = false;
  std::vector<unsigned> blockRegisters;
  std::vector<std::uint32_t> zeroRegisterForms;
  ~D3D9ShaderObject() override {
    if (shader) glDeleteShader(shader);
    if (flatShader) glDeleteShader(flatShader);
  }
};
using D3D9VertexShader = D3D9ShaderObject<IDirect3DVertexShader9>;
using D3D9PixelShader = D3D9ShaderObject<IDirect3DPixelShader9>;

class D3D9VertexDeclaration final : public D3D9Object<IDirect3DVertexDeclaration9> {
 public:
  std::vector<D3DVERTEXELEMENT9> elements;  // the end marker included
  std::uint64_t id = D3D9_NextObjectId();
  HRESULT STDMETHODCALLTYPE GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count) override;
};

class D3D9SwapChain final : public D3D9Object<IDirect3DSwapChain9> {
 public:
  D3DPRESENT_PARAMETERS parameters{};
  D3D9Surface* backBuffer = nullptr;
  ~D3D9SwapChain() override {
    if (backBuffer) backBuffer->Release();
  }
  HRESULT STDMETHODCALLTYPE Present(const RECT* source, const RECT* destination, HWND destinationWindow,
                                    const void* dirtyRegion, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
};

// Sampler slots: 0 to 15 for the pixel stages, then the displacement-map
// sampler and the four vertex-texture samplers.
inline constexpr UINT D3D9_SAMPLER_SLOTS = 21;
// The slot of a sampler number, or -1.
int D3D9_SamplerSlot(DWORD sampler);

struct D3D9LightSlot {
  D3DLIGHT9 light{};
  BOOL enabled = FALSE;
};

// Everything the state methods were given; bound objects are referenced.
struct D3D9DeviceState {
  DWORD renderStates[256] = {};
  DWORD samplerStates[D3D9_SAMPLER_SLOTS][14] = {};
  DWORD stageStates[8][33] = {};
  std::map<DWORD, D3DMATRIX> transforms;
  D3DVIEWPORT9 viewport{};
  RECT scissor{};
  D3DMATERIAL9 material{};
  std::map<DWORD, D3D9LightSlot> lights;
  IDirect3DSurface9* renderTargets[8] = {};
  IDirect3DSurface9* depthStencil = nullptr;
  IDirect3DBaseTexture9* textures[D3D9_SAMPLER_SLOTS] = {};
  struct Stream {
    IDirect3DVertexBuffer9* buffer = nullptr;
    UINT offset = 0, stride = 0;
  };
  Stream streams[16];
  IDirect3DIndexBuffer9* indices = nullptr;
  DWORD fvf = 0;
  IDirect3DVertexDeclaration9* declaration = nullptr;
  IDirect3DVertexShader9* vertexShader = nullptr;
  IDirect3DPixelShader9* pixelShader = nullptr;
  float vertexFloats[256][4] = {};
  int vertexInts[16][4] = {};
  BOOL vertexBools[16] = {};
  float pixelFloats[224][4] = {};
  // Raised by every change of the float register files.
  std::uint64_t vertexFloatsVersion = 1, pixelFloatsVersion = 1;
  int pixelInts[16][4] = {};
  BOOL pixelBools[16] = {};
  // Direct3D 9's starting values of the render, sampler and stage states.
  void SetDefaults();
  // A transform as set, the identity when never set.
  D3DMATRIX Transform(DWORD kind) const;
  // Gives up every reference.
  void Unbind();
};

// One vertex attribute of a draw: its GL location (the base shaders'
// numbering), components, type and offset in the vertex.
struct D3D9Attribute {
  GLuint location;
  GLint size;  // GL_BGRA for D3DCOLOR
  GLenum type;
  GLboolean normalized;
  GLuint offset;
};
// The vertex layout of a draw, from the declaration or the FVF code.
// `pretransformed`: a four-float position in window pixels (XYZRHW, or a
// FLOAT4 position of a declaration), which the stand-in's own vertex stage
// draws; other positions go through a caller's vertex shader or, without
// one, the fixed pipeline's transforms and lighting.
struct D3D9VertexLayout {
  std::uint64_t key = 0;
  std::vector<D3D9Attribute> attributes;
  bool pretransformed = false;
  unsigned locations = 0;  // a bit per location present
};
// The layout of an FVF code or a declaration's elements (false when an
// element has a type or usage the stand-in does not draw).
bool D3D9_LayoutOfFVF(DWORD fvf, D3D9VertexLayout* layout);
bool D3D9_LayoutOfDeclaration(const D3D9VertexDeclaration& declaration, D3D9VertexLayout* layout);

// A linked program of the draws and the places of its uniforms (-1 where
// its stages have none).
struct D3D9Program {
  GLuint program = 0;
  GLint vertexFloats = -1, pixelFloats = -1;  // the register files
  GLint screenToClip = -1;   // the stand-in's vertex stage: pixel position to clip space
  GLint centreShift = -1;    // a caller's vertex stage: the shift added to its position
  GLint alphaTest = -1;      // function and reference
  GLint textureFactor = -1;  // the generated pixel stage
  GLint centreOffset = -1;   // where texture coordinates are read, from GL's pixel centre
  GLint fixedFunction = -1;  // the fixed pipeline's vertex stage: its registers
  std::uint64_t vertexFloatsUploaded = 0, pixelFloatsUploaded = 0;
  // Behind the stand-in's own vertex stage: the pixel stage reads the draw's
  // values from the draw-value block, with these pixel registers in order.
  bool drawBlock = false;
  std::vector<unsigned> drawRegisters;
};

// The draw-value block: the binding, at most this many pixel registers, and
// its contents in the std140 layout (alpha-test outcomes and reference,
// the texture factor, the registers).
inline constexpr GLuint D3D9_DRAW_BLOCK_BINDING = 0;
inline constexpr unsigned D3D9_DRAW_BLOCK_REGISTERS = 16;
struct D3D9DrawBlock {
  GLint alphaTest[4] = {};
  float textureFactor[4] = {};
  float registers[D3D9_DRAW_BLOCK_REGISTERS][4] = {};
};

// What the draws keep on the GL side: the framebuffer of render target 0,
// streaming buffers for vertices and indices from user memory, a vertex
// array per layout, a sampler per pixel stage with the states it was given,
// and the programs by their stages.
struct D3D9DrawObjects {
  GLuint framebuffer = 0;
  GLuint vertexStream = 0, indexStream = 0;
  std::map<std::uint64_t, GLuint> vertexArrays;
  GLuint samplers[16] = {};
  DWORD samplerStates[16][14] = {};
  std::map<std::string, D3D9Program> programs;
  GLuint drawBlock = 0;           // the draw-value block's buffer
  D3D9DrawBlock drawBlockValues;  // and what it holds
  GLsizeiptr drawBlockBytes = 0;  // of them (0: nothing yet)
  void Release();
};
// The program for the device's shaders, or the stand-in's own stages where
// none is set (the pixel stage generated from the texture stages), for a
// draw of triangles or of lines and points; null when a stage does not
// compile or link.
D3D9Program* D3D9_ProgramFor(D3D9DrawObjects& objects, const D3D9DeviceState& state, const D3D9VertexLayout& layout,
                             bool triangles);
// The GLSL a caller's vertex stage is compiled from: its own with the
// pixel-centre shift added after its main function.
std::string D3D9_VertexStageSource(const std::string& source);
// The same for a pixel stage: the alpha test after its main function, and
// with `flat` its colour inputs (those named vColor...) not interpolated.
std::string D3D9_PixelStageSource(const std::string& source, bool flat);

// The fixed pipeline's vertex stage for positions that need transforming
// and no vertex shader: its source (lit or not) and the registers of
// `D3D9Fixed` the draw fills from the kept state (transforms, material,
// ambient colour, lighting states and the first D3D9_FIXED_LIGHTS enabled
// lights).
inline constexpr int D3D9_FIXED_LIGHTS = 8;
inline constexpr int D3D9_FIXED_LIGHT_REGISTERS = 8;
inline constexpr int D3D9_FIXED_REGISTERS = 17 + D3D9_FIXED_LIGHTS * D3D9_FIXED_LIGHT_REGISTERS;
std::string D3D9_FixedVertexSource(unsigned locations, bool flat, bool lighting);
void D3D9_FixedFunctionRegisters(const D3D9DeviceState& state, float (*registers)[4]);

// Where a draw's vertices and indices are on the GL side, and what to draw.
struct D3D9DrawInput {
  GLuint vertexBuffer = 0;
  GLintptr vertexOffset = 0;
  GLsizei stride = 0;
  GLuint indexBuffer = 0;  // 0: not indexed
  bool wideIndices = false;
  std::uintptr_t indexOffset = 0;
  GLint baseVertex = 0;
  GLint first = 0;  // the first vertex of a draw that is not indexed
  D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
  GLsizei count = 0;  // vertices or indices
};

// What the last draw call was given: kind, primitive type and count, and for
// draws from user memory the stride and a copy of the vertices it covers.
struct D3D9DrawRecord {
  enum Kind { USER, INDEXED_USER, INDEXED } kind = USER;
  D3DPRIMITIVETYPE type = D3DPT_POINTLIST;
  UINT primitiveCount = 0;
  UINT stride = 0;
  std::vector<BYTE> vertices;
};
// The vertices a primitive count covers (0 for an unknown type).
UINT D3D9_PrimitiveVertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount);

class D3D9Device final : public D3D9Object<IDirect3DDevice9Ex> {
 public:
  bool ex = false;
  DWORD behaviour = 0;
  HWND window = nullptr;
  D3D9SwapChain* swapChain = nullptr;
  D3D9DeviceState state;
  bool inScene = false;
  bool dialogBoxMode = false;
  bool fullScreen = false;
  UINT maxFrameLatency = 3;
  GLuint framebuffers[2] = {};  // scratch read and draw framebuffers for copies and clears
  unsigned long drawCalls = 0;  // draw calls accepted since creation
  D3D9DrawRecord lastDraw;
  std::vector<D3D9DrawRecord>* drawLog = nullptr;  // when set, every accepted draw is appended
  D3D9DrawObjects drawObjects;
  D3D9Device();
  ~D3D9Device() override;
  // Makes the swap chain and its back buffer and binds it as render target 0.
  HRESULT Setup(const D3DPRESENT_PARAMETERS& parameters);

  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* caps) override;
  HRESULT STDMETHODCALLTYPE GetSwapChain(UINT index, IDirect3DSwapChain9** chain) override;
  HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT chain, UINT index, D3DBACKBUFFER_TYPE type,
                                          IDirect3DSurface9** surface) override;
  HRESULT STDMETHODCALLTYPE SetDialogBoxMode(BOOL enable) override;
  HRESULT STDMETHODCALLTYPE Present(const RECT* source, const RECT* destination, HWND destinationWindow,
                                    const void* dirtyRegion) override;
  HRESULT STDMETHODCALLTYPE SetMaximumFrameLatency(UINT frames) override;

  HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                          D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) override;
  HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                                D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** texture,
                                                HANDLE* shared) override;
  HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DCubeTexture9** texture, HANDLE* shared) override;
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                               IDirect3DVertexBuffer9** buffer, HANDLE* shared) override;
  HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DIndexBuffer9** buffer, HANDLE* shared) override;
  HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples,
                                               DWORD quality, BOOL lockable, IDirect3DSurface9** surface,
                                               HANDLE* shared) override;
  HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                      D3DMULTISAMPLE_TYPE samples, DWORD quality, BOOL discard,
                                                      IDirect3DSurface9** surface, HANDLE* shared) override;
  HRESULT STDMETHODCALLTYPE CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                        IDirect3DSurface9** surface, HANDLE* shared) override;

  HRESULT STDMETHODCALLTYPE UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect,
                                          IDirect3DSurface9* destination, const POINT* destinationPoint) override;
  HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) override;
  HRESULT STDMETHODCALLTYPE GetRenderTargetData(IDirect3DSurface9* renderTarget,
                                                IDirect3DSurface9* destination) override;
  HRESULT STDMETHODCALLTYPE StretchRect(IDirect3DSurface9* source, const RECT* sourceRect,
                                        IDirect3DSurface9* destination, const RECT* destinationRect,
                                        D3DTEXTUREFILTERTYPE filter) override;
  HRESULT STDMETHODCALLTYPE ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) override;

  HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
  HRESULT STDMETHODCALLTYPE GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
  HRESULT STDMETHODCALLTYPE SetDepthStencilSurface(IDirect3DSurface9* surface) override;
  HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface9** surface) override;
  HRESULT STDMETHODCALLTYPE BeginScene() override;
  HRESULT STDMETHODCALLTYPE EndScene() override;
  HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                  DWORD stencil) override;
  HRESULT STDMETHODCALLTYPE SetTransform(DWORD state, const D3DMATRIX* matrix) override;
  HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT9* viewport) override;
  HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL9* material) override;
  HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL9* material) override;
  HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT9* light) override;
  HRESULT STDMETHODCALLTYPE LightEnable(DWORD index, BOOL enable) override;
  HRESULT STDMETHODCALLTYPE SetRenderState(DWORD state, DWORD value) override;
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD sampler, IDirect3DBaseTexture9* texture) override;
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, DWORD type, DWORD value) override;
  HRESULT STDMETHODCALLTYPE SetSamplerState(DWORD sampler, DWORD type, DWORD value) override;
  HRESULT STDMETHODCALLTYPE SetScissorRect(const RECT* rect) override;

  HRESULT STDMETHODCALLTYPE CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                    IDirect3DVertexDeclaration9** declaration) override;
  HRESULT STDMETHODCALLTYPE SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
  HRESULT STDMETHODCALLTYPE SetFVF(DWORD fvf) override;
  HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* code, IDirect3DVertexShader9** shader) override;
  HRESULT STDMETHODCALLTYPE SetVertexShader(IDirect3DVertexShader9* shader) override;
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstantF(UINT start, const float* data, UINT count) override;
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstantI(UINT start, const int* data, UINT count) override;
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) override;
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                            UINT stride) override;
  HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer9* buffer) override;
  HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD* code, IDirect3DPixelShader9** shader) override;
  HRESULT STDMETHODCALLTYPE SetPixelShader(IDirect3DPixelShader9* shader) override;
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstantF(UINT start, const float* data, UINT count) override;
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstantI(UINT start, const int* data, UINT count) override;
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) override;
  HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                            UINT stride) override;
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                                   UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                                   const void* vertices, UINT stride) override;
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                                 UINT startIndex, UINT primitiveCount) override;

 protected:
  void* Query(REFIID iid) override;

 private:
  // Rasterises a draw into render target 0 with the kept state.
  void Rasterise(const D3D9DrawInput& input);
  // The vertex layout the bound declaration or FVF code gives; false when
  // the draw is not one the stand-in draws.
  bool DrawLayout(D3D9VertexLayout* layout) const;
  void ApplyTargets();
  void ApplyRasterState();
  void ApplyBlendState();
  void ApplyTextures();
  void ApplyUniforms(D3D9Program& program, bool triangles);
  void FillDrawBlock(const D3D9DrawBlock& values, std::size_t registers);
  GLuint VertexArrayFor(const D3D9VertexLayout& layout);
  // Copies user memory into a streaming buffer; gives the buffer.
  GLuint Stream(GLuint& buffer, const void* data, std::size_t bytes);
};
