// The objects behind the Direct3D 11 stand-in's interfaces, shared by its
// files.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/d3d11/D3D11.h"
#include "platform/d3d11/D3D11_SwapChain.h"
#include "platform/dxcommon/ComObject.h"
#include "platform/gl/GLRenderer.h"
#include "platform/gl/GLTextureStore.h"

// What the renderer knows of one DXGI format.
struct D3D11FormatInfo {
  DXGI_FORMAT format;
  GLenum internalFormat;  // 0: no GL form
  GLenum pixelFormat;     // upload and read-back layout
  GLenum pixelType;
  UINT bytesPerPixel;  // bytes per 4x4 block for the block formats
  bool compressed;
  bool depth;
};

// How the CPU may reach a resource (its usage and CPU access flags), and
// which of its subresources are mapped.
struct D3D11CpuAccess {
  UINT usage = D3D11_USAGE_DEFAULT;
  UINT cpuAccess = 0;
  std::vector<bool> mapped;  // per subresource
};
// The CPU access of a buffer or texture, or null.
D3D11CpuAccess* D3D11_CpuAccessOf(ID3D11Resource* resource);

const D3D11FormatInfo* D3D11_FindFormat(DXGI_FORMAT format);
// Bytes of one row and of one image of a w x h level (block rows for the
// block formats).
UINT D3D11_RowPitch(const D3D11FormatInfo* info, UINT width);
UINT D3D11_ImageSize(const D3D11FormatInfo* info, UINT width, UINT height);
bool D3D11_IsFormatRefused(DXGI_FORMAT format);

class D3D11Device;

// A clear of a target not done yet: it is done within the first draw into
// the target (for depth and stencil, the first draw that tests them), where
// it needs no pass of its own, or when anything else reads or writes the
// texture; a target no draw used costs no clear at all.
struct D3D11PendingClear {
  bool color = false, depth = false, stencil = false;
  FLOAT colorValue[4] = {};
  FLOAT depthValue = 0;
  BYTE stencilValue = 0;
  UINT mip = 0;
  int layer = -1;
  GLenum point = GL_NONE;  // where the level is attached: colour 0, depth or depth-stencil
  bool Pending() const { return color || depth || stencil; }
};
// The number of textures with a clear pending.
extern unsigned g_D3D11PendingClears;

// Common part of textures: the GL texture and the CPU copy of staging ones.
// A swap chain's buffer that is as large as its window's drawable is drawn
// in the window's own back buffer: the transfer into it is then the one pass
// before the swap.  Whatever else reads or writes it brings its contents
// back into the texture first.
struct D3D11TextureStore : GLTextureStore<D3D11FormatInfo> {
  D3D11PendingClear pendingClear;
  HWND window = nullptr;  // the window whose back buffer may hold the contents
  bool inWindow = false;  // the contents are there, not in the texture
};
// The number of textures whose contents are in a window.
extern unsigned g_D3D11TexturesInWindow;
// The SDL window a store's draws and clears go to now (the context made
// current on it), or null when they go to the texture: no window, or a
// drawable of another size.
SDL_Window* D3D11_WindowOfTarget(D3D11TextureStore* store);
// The contents go to the window's back buffer (nothing to move when the
// coming write covers all of it) or come back into the texture.
void D3D11_MoveToWindow(D3D11TextureStore* store, SDL_Window* window, bool overwritten);
void D3D11_TakeBackFromWindow(D3D11TextureStore* store);
// Clears a level of a texture (and a layer, or all at -1) as the clear says,
// on a framebuffer of its own.
void D3D11_ClearTexture(GLuint texture, const D3D11PendingClear& clear);
// Clears what a framebuffer has attached (the colour at draw buffer
// `drawBuffer`) as the clear says.
void D3D11_ClearFramebuffer(GLuint framebuffer, GLint drawBuffer, const D3D11PendingClear& clear);
// Sets a clear pending on a store; a later clear of the same level adds to
// it (replacing what it names), one of another level is done first.
void D3D11_AddPendingClear(D3D11TextureStore* store, const D3D11PendingClear& clear);
// Does a store's pending clear, if any.
void D3D11_DoPendingClear(D3D11TextureStore* store);
// Hands over a store's pending clear of the given level (the caller does
// it); false when none is pending there.
bool D3D11_TakePendingClear(D3D11TextureStore* store, UINT mip, int layer, D3D11PendingClear* clear);

// Counts the deletions of the stand-in's buffers, samplers, programs and
// vertex arrays: a name may be given out again afterwards, so what a
// binding remembers under it is stale.
extern std::uint64_t g_D3D11ObjectDeletions;

class D3D11Buffer;
// Uploads a write-discarded buffer's deferred contents up to `bytes` (at
// most its size); the whole of them once nothing is left.
void D3D11_UploadDeferred(D3D11Buffer* buffer, UINT bytes);

class D3D11Buffer final : public ComObject<ID3D11Buffer> {
 public:
  D3D11_BUFFER_DESC desc{};
  GLuint buffer = 0;
  std::vector<std::uint8_t> shadow;  // the mapped memory of dynamic and staging buffers
  // A constant buffer of the default or immutable usage: its contents as
  // written (a dynamic one has them in the shadow).  Either is known once
  // all of it was given, until a copy on the GL side writes the buffer
  // (D3D11_ConstantContents).
  std::vector<std::uint8_t> constants;
  bool constantsKnown = false;
  bool discarded = false;            // mapped with write-discard since the last unmap
  // A write-discarded vertex buffer's new contents wait in the shadow until
  // a draw reads them; only the bytes the draws reach are uploaded.
  bool uploadDeferred = false;
  UINT uploadedBytes = 0;  // of the deferred contents, those in the GL buffer
  D3D11CpuAccess access;
  void STDMETHODCALLTYPE GetType(UINT* dimension) override { *dimension = D3D11_RESOURCE_DIMENSION_BUFFER; }
  void STDMETHODCALLTYPE GetDesc(D3D11_BUFFER_DESC* out) override { *out = desc; }
  ~D3D11Buffer() override;

 protected:
  void* Query(REFIID iid) override;
};

// Deletes a GL texture of the stand-in and counts the deletion: a name may be
// given out again afterwards, so what was attached under it is stale.
extern std::uint64_t g_D3D11TextureDeletions;
inline void D3D11_DeleteTexture(GLuint texture) {
  glDeleteTextures(1, &texture);
  ++g_D3D11TextureDeletions;
}

// A texture of one dimension: its description and its store.
template <class Interface, class Desc, UINT Dimension>
class D3D11TextureObject final : public ComObject<Interface> {
 public:
  Desc desc{};
  D3D11TextureStore store;
  D3D11CpuAccess access;
  void STDMETHODCALLTYPE GetType(UINT* dimension) override { *dimension = Dimension; }
  void STDMETHODCALLTYPE GetDesc(Desc* out) override { *out = desc; }
  ~D3D11TextureObject() override {
    if (store.pendingClear.Pending()) --g_D3D11PendingClears;
    if (store.inWindow) --g_D3D11TexturesInWindow;
    if (store.texture) D3D11_DeleteTexture(store.texture);
  }

 protected:
  void* Query(REFIID iid) override {
    if (Dimension == D3D11_RESOURCE_DIMENSION_TEXTURE2D && iid == IID_ID3D11Texture2D)
      return static_cast<Interface*>(this);
    return iid == IID_ID3D11Resource ? static_cast<ID3D11Resource*>(this) : nullptr;
  }
};
using D3D11Texture2D = D3D11TextureObject<ID3D11Texture2D, D3D11_TEXTURE2D_DESC, D3D11_RESOURCE_DIMENSION_TEXTURE2D>;
using D3D11Texture3D = D3D11TextureObject<ID3D11Texture3D, D3D11_TEXTURE3D_DESC, D3D11_RESOURCE_DIMENSION_TEXTURE3D>;

// Whether Direct3D 11 lets a resource of this usage and CPU access be mapped
// with this map type, and be written by UpdateSubresource.
bool D3D11_MapTypeFits(UINT usage, UINT cpuAccess, UINT mapType);
bool D3D11_UpdatableUsage(UINT usage);

// The texture store behind a resource, or null for a buffer; its pending
// clear is done first and contents held in a window come back.
D3D11TextureStore* D3D11_TextureStoreOf(ID3D11Resource* resource);
// The same with a pending clear left pending and contents left in place.
D3D11TextureStore* D3D11_TextureStoreAsIs(ID3D11Resource* resource);

// A view: the resource (referenced), the GL texture to sample and, for
// target views, the attachment point.
template <class Interface, class Desc>
class D3D11ViewBase : public ComObject<Interface> {
 public:
  Desc desc{};
  ID3D11Resource* resource = nullptr;
  GLuint texture = 0;  // sampled or attached texture (a GL texture view where needed)
  bool ownsTexture = false;
  UINT mip = 0;
  int layer = -1;  // -1: every layer
  void STDMETHODCALLTYPE GetResource(ID3D11Resource** out) override {
    resource->AddRef();
    *out = resource;
  }
  void STDMETHODCALLTYPE GetDesc(Desc* out) override { *out = desc; }
  ~D3D11ViewBase() override {
    if (ownsTexture && texture) D3D11_DeleteTexture(texture);
    if (resource) resource->Release();
  }
};
using D3D11ShaderResourceView = D3D11ViewBase<ID3D11ShaderResourceView, D3D11_SHADER_RESOURCE_VIEW_DESC>;
using D3D11RenderTargetView = D3D11ViewBase<ID3D11RenderTargetView, D3D11_RENDER_TARGET_VIEW_DESC>;
using D3D11DepthStencilView = D3D11ViewBase<ID3D11DepthStencilView, D3D11_DEPTH_STENCIL_VIEW_DESC>;

// A compiled GLSL stage; programs are linked per combination by the device.
struct D3D11ShaderStage {
  GLenum kind = 0;
  std::string source;
};

// A uniform block of a stage's text that zero members can be folded in: its
// binding, where its declaration lies in the text and its members with
// their std140 offsets.
struct D3D11BlockMember {
  std::string type, name;
  const char* zero;  // the type's zero
  unsigned offset, size;
};
struct D3D11UniformBlock {
  int binding = -1;
  std::size_t begin = 0, end = 0;
  std::vector<D3D11BlockMember> members;
};
std::vector<D3D11UniformBlock> D3D11_UniformBlocks(const std::string& source);
// The text with the members whose bits of `zero` are set (counted through
// the blocks) read as constant zeros.
std::string D3D11_SourceWithZeroMembers(const std::string& source, const std::vector<D3D11UniformBlock>& blocks,
                                        std::uint64_t zero);

template <class Interface>
class D3D11ShaderBase final : public ComObject<Interface> {
 public:
  // The stage and its source, compiled once when the shader was made; the
  // programs that use it compile it again and keep only the linked result
  // (a compiled stage kept for later links holds its compiler's tree).
  D3D11ShaderStage stage;
  std::uint64_t id = 0;
  D3D11Device* device = nullptr;
  // A pixel stage: its uniform blocks, read on first use, and its forms
  // with constant-buffer members that hold zero read as constants, by the
  // members.
  bool blocksRead = false;
  std::vector<D3D11UniformBlock> blocks;
  std::map<std::uint64_t, D3D11ShaderStage> zeroForms;
  ~D3D11ShaderBase() override;
};
using D3D11VertexShader = D3D11ShaderBase<ID3D11VertexShader>;
using D3D11PixelShader = D3D11ShaderBase<ID3D11PixelShader>;
using D3D11GeometryShader = D3D11ShaderBase<ID3D11GeometryShader>;

// Constant-buffer slot n of the pixel stage is uniform-buffer binding 14 + n.
inline constexpr int D3D11_PIXEL_CONSTANT_BASE = 14;

// The buffers attached to a vertex array, as last set: a draw attaches only
// what changed.  Only the stand-in attaches buffers to its vertex arrays.
struct D3D11VertexArrayBuffers {
  GLuint vertexBuffers[D3D11_IA_VERTEX_INPUT_SLOTS] = {};
  UINT offsets[D3D11_IA_VERTEX_INPUT_SLOTS] = {};
  UINT strides[D3D11_IA_VERTEX_INPUT_SLOTS] = {};
  GLuint indexBuffer = 0;
  std::uint64_t afterDeletions = ~std::uint64_t(0);  // g_D3D11ObjectDeletions when set
};

class D3D11InputLayout final : public ComObject<ID3D11InputLayout> {
 public:
  GLuint vertexArray = 0;
  D3D11VertexArrayBuffers attached;
  ~D3D11InputLayout() override {
    if (!vertexArray) return;
    glDeleteVertexArrays(1, &vertexArray);
    ++g_D3D11ObjectDeletions;
  }
};

template <class Interface, class Desc>
class D3D11StateBase final : public ComObject<Interface> {
 public:
  Desc desc{};
  GLuint sampler = 0;  // samplers only
  void STDMETHODCALLTYPE GetDesc(Desc* out) override { *out = desc; }
  ~D3D11StateBase() override {
    if (!sampler) return;
    glDeleteSamplers(1, &sampler);
    ++g_D3D11ObjectDeletions;
  }
};
using D3D11BlendState = D3D11StateBase<ID3D11BlendState, D3D11_BLEND_DESC>;
using D3D11DepthStencilState = D3D11StateBase<ID3D11DepthStencilState, D3D11_DEPTH_STENCIL_DESC>;
using D3D11RasterizerState = D3D11StateBase<ID3D11RasterizerState, D3D11_RASTERIZER_DESC>;
using D3D11SamplerState = D3D11StateBase<ID3D11SamplerState, D3D11_SAMPLER_DESC>;

// One binding of the context: it holds a reference on the bound object,
// taken on bind and given back when the binding is replaced or cleared, so an
// object released by its owner while bound stays alive until unbound.
template <class Interface>
class Bound {
 public:
  Bound() = default;
  Bound(const Bound& other) : object_(other.object_) {
    if (object_) object_->AddRef();
  }
  Bound& operator=(const Bound& other) { return *this = other.object_; }
  Bound& operator=(Interface* object) {
    if (object) object->AddRef();
    Interface* old = object_;
    object_ = object;
    if (old) old->Release();
    return *this;
  }
  ~Bound() {
    if (object_) object_->Release();
  }
  operator Interface*() const { return object_; }
  Interface* get() const { return object_; }

 private:
  Interface* object_ = nullptr;
};

// The pipeline state the immediate context holds; every bound object is
// referenced, as Direct3D 11's context does.
struct D3D11PipelineState {
  Bound<ID3D11Buffer> vsConstants[14];
  Bound<ID3D11Buffer> psConstants[14];
  Bound<ID3D11Buffer> gsConstants[14];
  Bound<ID3D11ShaderResourceView> psResources[128];
  Bound<ID3D11SamplerState> psSamplers[16];
  Bound<ID3D11VertexShader> vertexShader;
  Bound<ID3D11PixelShader> pixelShader;
  Bound<ID3D11GeometryShader> geometryShader;
  Bound<ID3D11InputLayout> inputLayout;
  Bound<ID3D11Buffer> vertexBuffers[D3D11_IA_VERTEX_INPUT_SLOTS];
  UINT vertexStrides[D3D11_IA_VERTEX_INPUT_SLOTS] = {};
  UINT vertexOffsets[D3D11_IA_VERTEX_INPUT_SLOTS] = {};
  RECT scissor{};
  Bound<ID3D11Buffer> indexBuffer;
  DXGI_FORMAT indexFormat = DXGI_FORMAT_UNKNOWN;
  UINT indexOffset = 0;
  int topology = 0;
  Bound<ID3D11RenderTargetView> renderTargets[8];
  Bound<ID3D11DepthStencilView> depthStencil;
  Bound<ID3D11BlendState> blend;
  FLOAT blendFactor[4] = {};
  UINT sampleMask = 0xFFFFFFFF;
  Bound<ID3D11DepthStencilState> depthState;
  UINT stencilRef = 0;
  Bound<ID3D11RasterizerState> rasterizer;
  D3D11_VIEWPORT viewport{};
};

// Constant buffers of the vertex, pixel and geometry stages: uniform-buffer
// bindings 0 to 41.
constexpr int kD3D11UniformBindings = 42;

// What the last draw bound in the context: the program, the uniform
// buffers, the texture units and their samplers, the vertex array.  A draw
// binds only what differs; it all holds while the context's state is the
// stand-in's (GLRenderer_ClaimState) and no object was deleted since.
struct D3D11BoundResources {
  bool valid = false;
  std::uint64_t afterTextureDeletions = 0, afterObjectDeletions = 0;
  GLuint program = 0;
  GLuint uniformBuffers[kD3D11UniformBindings] = {};
  GLuint textures[128] = {};
  GLuint samplers[128] = {};
  GLuint vertexArray = 0;
};

// A constant buffer's contents as the CPU knows them, or null (another kind
// of buffer, contents not all given, written by a copy on the GL side, or
// mapped now).
const std::uint8_t* D3D11_ConstantContents(const D3D11Buffer* buffer);
// The form of a pixel stage for the constant buffers bound to it: its own,
// or the one with the members that hold zero read as constants, whose
// members `*zero` names (0 for its own form).
const D3D11ShaderStage* D3D11_PixelStageForm(D3D11PixelShader& shader, const Bound<ID3D11Buffer>* constants,
                                             std::uint64_t* zero);

// Every call on a device context adds one (D3D11_ContextCallCount).
extern unsigned long long g_D3D11ContextCalls;

class D3D11Context final : public ComObject<ID3D11DeviceContext> {
 public:
  explicit D3D11Context(D3D11Device* owner) : device(owner) {}
  D3D11Device* device;
  D3D11PipelineState state;
  GLuint drawFramebuffer = 0;
  GLuint scratchFramebuffers[2] = {};
  // What the draw framebuffer has attached (colour 0 to 7, then depth):
  // attaching again, even the same textures, ends the renderer's batch of
  // queued work, so unchanged targets are left as they are.
  struct Attachment {
    GLuint texture = 0;
    UINT mip = 0;
    int layer = -1;
    GLenum point = GL_NONE;
    bool operator==(const Attachment&) const = default;
  };
  Attachment attached[9];
  std::uint64_t attachedAfterDeletions = ~std::uint64_t(0);
  // The window whose framebuffer the current draw goes to, or null for the
  // draw framebuffer; and that framebuffer's height.
  SDL_Window* targetWindow = nullptr;
  GLint targetWindowHeight = 0;
  int textureUnits = 0;  // texture image units of the renderer, asked once
  D3D11BoundResources bound;
  GLuint emptyVertexArray = 0;  // for draws without an input layout
  D3D11VertexArrayBuffers emptyVertexArrayAttached;
  void Setup();
  ~D3D11Context() override;

  void STDMETHODCALLTYPE VSSetConstantBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers) override;
  void STDMETHODCALLTYPE PSSetShaderResources(UINT slot, UINT count, ID3D11ShaderResourceView* const* views) override;
  void STDMETHODCALLTYPE PSSetShader(ID3D11PixelShader* shader, ID3D11ClassInstance* const*, UINT) override;
  void STDMETHODCALLTYPE PSSetSamplers(UINT slot, UINT count, ID3D11SamplerState* const* samplers) override;
  void STDMETHODCALLTYPE VSSetShader(ID3D11VertexShader* shader, ID3D11ClassInstance* const*, UINT) override;
  void STDMETHODCALLTYPE DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) override;
  void STDMETHODCALLTYPE Draw(UINT vertexCount, UINT startVertex) override;
  HRESULT STDMETHODCALLTYPE Map(ID3D11Resource* resource, UINT subresource, UINT mapType, UINT flags,
                                D3D11_MAPPED_SUBRESOURCE* mapped) override;
  void STDMETHODCALLTYPE Unmap(ID3D11Resource* resource, UINT subresource) override;
  void STDMETHODCALLTYPE PSSetConstantBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers) override;
  void STDMETHODCALLTYPE IASetInputLayout(ID3D11InputLayout* layout) override {
    ++g_D3D11ContextCalls;
    state.inputLayout = layout;
  }
  void STDMETHODCALLTYPE IASetVertexBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers, const UINT* strides,
                                            const UINT* offsets) override;
  void STDMETHODCALLTYPE IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset) override;
  void STDMETHODCALLTYPE GSSetShader(ID3D11GeometryShader* shader, ID3D11ClassInstance* const*, UINT) override {
    ++g_D3D11ContextCalls;
    state.geometryShader = shader;
  }
  void STDMETHODCALLTYPE IASetPrimitiveTopology(int topology) override {
    ++g_D3D11ContextCalls;
    state.topology = topology;
  }
  void STDMETHODCALLTYPE OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views,
                                            ID3D11DepthStencilView* depth) override;
  void STDMETHODCALLTYPE OMSetBlendState(ID3D11BlendState* blend, const FLOAT factor[4], UINT mask) override;
  void STDMETHODCALLTYPE OMSetDepthStencilState(ID3D11DepthStencilState* depth, UINT ref) override {
    ++g_D3D11ContextCalls;
    state.depthState = depth;
    state.stencilRef = ref;
  }
  void STDMETHODCALLTYPE RSSetState(ID3D11RasterizerState* rasterizer) override {
    ++g_D3D11ContextCalls;
    state.rasterizer = rasterizer;
  }
  void STDMETHODCALLTYPE RSSetViewports(UINT count, const D3D11_VIEWPORT* viewports) override {
    ++g_D3D11ContextCalls;
    if (count > 0 && viewports) state.viewport = viewports[0];
  }
  void STDMETHODCALLTYPE CopySubresourceRegion(ID3D11Resource* destination, UINT destinationSubresource, UINT x, UINT y,
                                               UINT z, ID3D11Resource* source, UINT sourceSubresource,
                                               const D3D11_BOX* box) override;
  void STDMETHODCALLTYPE CopyResource(ID3D11Resource* destination, ID3D11Resource* source) override;
  void STDMETHODCALLTYPE UpdateSubresource(ID3D11Resource* destination, UINT subresource, const D3D11_BOX* box,
                                           const void* data, UINT rowPitch, UINT depthPitch) override;
  void STDMETHODCALLTYPE ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT color[4]) override;
  void STDMETHODCALLTYPE ClearDepthStencilView(ID3D11DepthStencilView* view, UINT flags, FLOAT depth,
                                               BYTE stencil) override;
  void STDMETHODCALLTYPE ResolveSubresource(ID3D11Resource* destination, UINT destinationSubresource,
                                            ID3D11Resource* source, UINT sourceSubresource,
                                            DXGI_FORMAT format) override;
  void STDMETHODCALLTYPE HSSetShader(ID3D11HullShader*, ID3D11ClassInstance* const*, UINT) override {
    ++g_D3D11ContextCalls;
  }
  void STDMETHODCALLTYPE DSSetShader(ID3D11DomainShader*, ID3D11ClassInstance* const*, UINT) override {
    ++g_D3D11ContextCalls;
  }
  void STDMETHODCALLTYPE CSSetShader(ID3D11ComputeShader*, ID3D11ClassInstance* const*, UINT) override {
    ++g_D3D11ContextCalls;
  }
  void STDMETHODCALLTYPE ClearState() override {
    ++g_D3D11ContextCalls;
    state = D3D11PipelineState{};
  }
  void STDMETHODCALLTYPE Flush() override {
    ++g_D3D11ContextCalls;
    glFlush();
  }
  void STDMETHODCALLTYPE RSSetScissorRects(UINT count, const RECT* rects) override {
    ++g_D3D11ContextCalls;
    state.scissor = count > 0 && rects ? rects[0] : RECT{};
  }
  void STDMETHODCALLTYPE GSSetConstantBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers) override;

 private:
  bool PrepareDraw();
  void EndDraw();
  void UploadDeferredVertices(std::uint64_t vertexEnd);
  void DoPendingClearsOfDraw();
  void DoPendingClearsOfTargets();
  SDL_Window* TargetWindow();
  void AttachTargets();
  void ApplyOutputMerger();
  void ApplyRasterizer();
  void ApplyResources(GLuint program);
  void BindUniformBuffers();
  void BindTextureUnits();
  void AttachVertexBuffers(GLuint vertexArray, D3D11VertexArrayBuffers& attached, bool withLayout);
};

class D3D11Device final : public ComObject<ID3D11Device> {
 public:
  D3D_FEATURE_LEVEL featureLevel = D3D_FEATURE_LEVEL_11_1;
  D3D11Context* context = nullptr;
  IDXGIAdapter* adapter = nullptr;
  UINT maxFrameLatency = 3;
  IDXGIDevice1* dxgiFace = nullptr;  // made on first query, shares this reference count
  std::uint64_t nextShaderId = 1;
  // Linked programs by (vertex, pixel, geometry) shader ids and the pixel
  // stage's form (D3D11_PixelStageForm).
  static constexpr std::size_t kProgramKeyStages = 3;
  std::map<std::vector<std::uint64_t>, GLuint> programs;
  GLuint ProgramFor(const std::vector<std::uint64_t>& key, const std::vector<const D3D11ShaderStage*>& stages);
  void ForgetShader(std::uint64_t id);
  ~D3D11Device() override;

  HRESULT STDMETHODCALLTYPE CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* data,
                                         ID3D11Buffer** buffer) override;
  HRESULT STDMETHODCALLTYPE CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* data,
                                            ID3D11Texture2D** texture) override;
  HRESULT STDMETHODCALLTYPE CreateTexture3D(const D3D11_TEXTURE3D_DESC* desc, const D3D11_SUBRESOURCE_DATA* data,
                                            ID3D11Texture3D** texture) override;
  HRESULT STDMETHODCALLTYPE CreateShaderResourceView(ID3D11Resource* resource,
                                                     const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                                     ID3D11ShaderResourceView** view) override;
  HRESULT STDMETHODCALLTYPE CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                                   ID3D11RenderTargetView** view) override;
  HRESULT STDMETHODCALLTYPE CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                                   ID3D11DepthStencilView** view) override;
  HRESULT STDMETHODCALLTYPE CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* code,
                                              SIZE_T size, ID3D11InputLayout** layout) override;
  HRESULT STDMETHODCALLTYPE CreateVertexShader(const void* code, SIZE_T size, ID3D11ClassLinkage*,
                                               ID3D11VertexShader** shader) override;
  HRESULT STDMETHODCALLTYPE CreateGeometryShader(const void* code, SIZE_T size, ID3D11ClassLinkage*,
                                                 ID3D11GeometryShader** shader) override;
  HRESULT STDMETHODCALLTYPE CreatePixelShader(const void* code, SIZE_T size, ID3D11ClassLinkage*,
                                              ID3D11PixelShader** shader) override;
  HRESULT STDMETHODCALLTYPE CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state) override;
  HRESULT STDMETHODCALLTYPE CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc,
                                                    ID3D11DepthStencilState** state) override;
  HRESULT STDMETHODCALLTYPE CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc,
                                                  ID3D11RasterizerState** state) override;
  HRESULT STDMETHODCALLTYPE CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state) override;
  HRESULT STDMETHODCALLTYPE CheckFormatSupport(DXGI_FORMAT format, UINT* support) override;
  HRESULT STDMETHODCALLTYPE CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT count, UINT* levels) override;
  D3D_FEATURE_LEVEL STDMETHODCALLTYPE GetFeatureLevel() override { return featureLevel; }
  void STDMETHODCALLTYPE GetImmediateContext(ID3D11DeviceContext** out) override {
    context->AddRef();
    *out = context;
  }
  HRESULT STDMETHODCALLTYPE GetDeviceRemovedReason() override {
    return D3D11_IsDeviceLost() ? DXGI_ERROR_DEVICE_REMOVED : S_OK;
  }

 protected:
  void* Query(REFIID iid) override;
};

