// Direct3D 11 as the media library calls it: the device, its immediate
// context and the resource, view, shader and state objects, over the one
// OpenGL renderer of platform/gl.  Only what the library uses is declared.
//
// Conventions of the stand-in: textures hold their top row first; clip
// space is upper-left with depth 0 to 1, as in Direct3D; shader code is GLSL
// source text (vertex inputs at the locations of `D3D11_SemanticLocation`,
// vertex-shader constant buffer slot n at uniform-buffer binding n,
// pixel-shader slot n at binding 14 + n,
// pixel-shader resource slot n at texture unit n (slots past the renderer's
// units, 32 on llvmpipe, stay unbound), sampled with sampler slot
// n, or sampler 0 from slot 16 on).
#pragma once

#include <cfloat>

#include "platform/dxgi/DXGI.h"

// The values rise with capability (0x9100 up to 0xb100), so levels can be compared with < and >.
enum D3D_FEATURE_LEVEL : int {
  D3D_FEATURE_LEVEL_9_1 = 0x9100,
  D3D_FEATURE_LEVEL_9_2 = 0x9200,
  D3D_FEATURE_LEVEL_9_3 = 0x9300,
  D3D_FEATURE_LEVEL_10_0 = 0xa000,
  D3D_FEATURE_LEVEL_10_1 = 0xa100,
  D3D_FEATURE_LEVEL_11_0 = 0xb000,
  D3D_FEATURE_LEVEL_11_1 = 0xb100,
};
// In Direct3D an explicit adapter goes with UNKNOWN, while HARDWARE goes with a null adapter.
inline constexpr UINT D3D_DRIVER_TYPE_UNKNOWN = 0;
inline constexpr UINT D3D_DRIVER_TYPE_HARDWARE = 1;
inline constexpr UINT D3D11_CREATE_DEVICE_SINGLETHREADED = 0x1;
inline constexpr UINT D3D11_SDK_VERSION = 7;

// Usages are plain numbers, not bits: IMMUTABLE combined with DYNAMIC would read as STAGING.
inline constexpr UINT D3D11_USAGE_DEFAULT = 0;
inline constexpr UINT D3D11_USAGE_IMMUTABLE = 1;
inline constexpr UINT D3D11_USAGE_DYNAMIC = 2;
inline constexpr UINT D3D11_USAGE_STAGING = 3;

// Bind flags are bits and may be combined: a texture that is drawn to and later sampled has 0x8 |
// 0x20 = 0x28.
inline constexpr UINT D3D11_BIND_VERTEX_BUFFER = 0x1;
inline constexpr UINT D3D11_BIND_INDEX_BUFFER = 0x2;
inline constexpr UINT D3D11_BIND_CONSTANT_BUFFER = 0x4;
inline constexpr UINT D3D11_BIND_SHADER_RESOURCE = 0x8;
inline constexpr UINT D3D11_BIND_RENDER_TARGET = 0x20;
inline constexpr UINT D3D11_BIND_DEPTH_STENCIL = 0x40;

// Bits as well, stored in CPUAccessFlags; they state which kinds of Map the resource is created
// for.
inline constexpr UINT D3D11_CPU_ACCESS_WRITE = 0x10000;
inline constexpr UINT D3D11_CPU_ACCESS_READ = 0x20000;
inline constexpr UINT D3D11_RESOURCE_MISC_TEXTURECUBE = 0x4;

// Map types are passed one at a time; although 3 equals 1 | 2, the values from 4 on are not flags.
inline constexpr UINT D3D11_MAP_READ = 1;
inline constexpr UINT D3D11_MAP_WRITE = 2;
inline constexpr UINT D3D11_MAP_READ_WRITE = 3;
// Discard gives up the old contents, so the caller must rewrite everything it needs. No-overwrite
// keeps them, and the caller promises not to touch data that earlier draws may still read.
inline constexpr UINT D3D11_MAP_WRITE_DISCARD = 4;
inline constexpr UINT D3D11_MAP_WRITE_NO_OVERWRITE = 5;

// Bits of the mask that CheckFormatSupport fills in. Test for all the uses needed: a 2D texture
// that is also a render target needs 0x20 and 0x4000, together 0x4020.
inline constexpr UINT D3D11_FORMAT_SUPPORT_BUFFER = 0x1;
inline constexpr UINT D3D11_FORMAT_SUPPORT_TEXTURE2D = 0x20;
inline constexpr UINT D3D11_FORMAT_SUPPORT_TEXTURE3D = 0x40;
inline constexpr UINT D3D11_FORMAT_SUPPORT_TEXTURECUBE = 0x80;
inline constexpr UINT D3D11_FORMAT_SUPPORT_RENDER_TARGET = 0x4000;
inline constexpr UINT D3D11_FORMAT_SUPPORT_BLENDABLE = 0x8000;
inline constexpr UINT D3D11_FORMAT_SUPPORT_DEPTH_STENCIL = 0x10000;
inline constexpr UINT D3D11_FORMAT_SUPPORT_MULTISAMPLE_RESOLVE = 0x40000;
inline constexpr UINT D3D11_FORMAT_SUPPORT_MULTISAMPLE_RENDERTARGET = 0x200000;

struct D3D11_BUFFER_DESC {
  UINT ByteWidth;
  UINT Usage;
  UINT BindFlags;
  UINT CPUAccessFlags;
  UINT MiscFlags;
  UINT StructureByteStride;
};

// MipLevels also sets the subresource numbering, so code that maps or copies parts of an array
// texture needs it. In Direct3D 0 asks for the full chain, which for 256 by 256 is 9 levels.
struct D3D11_TEXTURE2D_DESC {
  UINT Width;
  UINT Height;
  UINT MipLevels;
  UINT ArraySize;
  DXGI_FORMAT Format;
  DXGI_SAMPLE_DESC SampleDesc;
  UINT Usage;
  UINT BindFlags;
  UINT CPUAccessFlags;
  UINT MiscFlags;
};

// There is no array size: a volume has a single chain of mips, so its subresource number is simply
// the mip level.
struct D3D11_TEXTURE3D_DESC {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  DXGI_FORMAT Format;
  UINT Usage;
  UINT BindFlags;
  UINT CPUAccessFlags;
  UINT MiscFlags;
};

// The pitches are in bytes, from one row or one depth slice to the next. The slice pitch matters
// just for 3D textures.
struct D3D11_SUBRESOURCE_DATA {
  const void* pSysMem;
  UINT SysMemPitch;
  UINT SysMemSlicePitch;
};

// RowPitch can be larger than the visible row, so row y starts at pData + y * RowPitch. Copying a
// 100-pixel row of 4-byte texels takes 400 bytes, but the next row may start further on.
struct D3D11_MAPPED_SUBRESOURCE {
  void* pData;
  UINT RowPitch;
  UINT DepthPitch;
};

// The far sides are exclusive: left 0 and right 16 cover 16 texels, and a 2D region uses front 0
// and back 1. The three near sides come first, which matters for brace initialization.
struct D3D11_BOX {
  UINT left, top, front, right, bottom, back;
};

// Position and size are in pixels from the top-left corner of the target, kept as floats; the
// depth range normally runs from 0 to 1.
struct D3D11_VIEWPORT {
  FLOAT TopLeftX;
  FLOAT TopLeftY;
  FLOAT Width;
  FLOAT Height;
  FLOAT MinDepth;
  FLOAT MaxDepth;
};

// View dimensions (the shader-resource numbering; render-target and
// depth-stencil views use their own, below).
inline constexpr UINT D3D11_SRV_DIMENSION_TEXTURE2D = 4;
inline constexpr UINT D3D11_SRV_DIMENSION_TEXTURE2DARRAY = 5;
inline constexpr UINT D3D11_SRV_DIMENSION_TEXTURE2DMS = 6;
inline constexpr UINT D3D11_SRV_DIMENSION_TEXTURE3D = 8;
inline constexpr UINT D3D11_SRV_DIMENSION_TEXTURECUBE = 9;
inline constexpr UINT D3D11_RTV_DIMENSION_TEXTURE2D = 4;
inline constexpr UINT D3D11_RTV_DIMENSION_TEXTURE2DARRAY = 5;
inline constexpr UINT D3D11_RTV_DIMENSION_TEXTURE2DMS = 6;
inline constexpr UINT D3D11_RTV_DIMENSION_TEXTURE2DMSARRAY = 7;
// Depth-stencil numbers are one lower than those of the other views: 4 means an array here but a
// plain 2D texture above, so the constants must not be mixed.
inline constexpr UINT D3D11_DSV_DIMENSION_TEXTURE2D = 3;
inline constexpr UINT D3D11_DSV_DIMENSION_TEXTURE2DARRAY = 4;
inline constexpr UINT D3D11_DSV_DIMENSION_TEXTURE2DMS = 5;

// The fields lie flat instead of in a union per dimension, so ViewDimension decides which of them
// count but not where they are.
struct D3D11_SHADER_RESOURCE_VIEW_DESC {
  DXGI_FORMAT Format;
  UINT ViewDimension;
  UINT MostDetailedMip;  // Texture2D, Texture2DArray, TextureCube, Texture3D
  // Counted from MostDetailedMip: starting at 2 with 3 levels covers mips 2, 3 and 4. Direct3D
  // takes -1, here 0xFFFFFFFF, as all the remaining levels.
  UINT MipLevels;
  UINT FirstArraySlice;  // Texture2DArray
  UINT ArraySize;
};

struct D3D11_RENDER_TARGET_VIEW_DESC {
  DXGI_FORMAT Format;
  UINT ViewDimension;
  // A single level, unlike the range of a shader-resource view, since drawing goes to one mip at a
  // time.
  UINT MipSlice;
  UINT FirstArraySlice;
  UINT ArraySize;
};

struct D3D11_DEPTH_STENCIL_VIEW_DESC {
  DXGI_FORMAT Format;
  UINT ViewDimension;
  UINT Flags;
  UINT MipSlice;
  UINT FirstArraySlice;
  UINT ArraySize;
};

inline constexpr UINT D3D11_INPUT_PER_VERTEX_DATA = 0;
// One vertex attribute. Name and index together select the shader location, so TEXCOORD with index
// 1 is a different input from TEXCOORD with index 0.
struct D3D11_INPUT_ELEMENT_DESC {
  const char* SemanticName;
  UINT SemanticIndex;
  DXGI_FORMAT Format;
  UINT InputSlot;
  // In bytes from the start of the vertex in its slot: after a three-float position at 0 a normal
  // starts at 12, and a texture coordinate after that at 24.
  UINT AlignedByteOffset;
  UINT InputSlotClass;
  // Used for per-instance data; it is 0 for per-vertex elements.
  UINT InstanceDataStepRate;
};

// The vertex-shader input location of a semantic, or -1 when the stand-in
// has no location for it: POSITION 0-1 at 0-1, NORMAL 2, COLOR 0-1 at 3-4,
// TEXCOORD 0-7 at 5-12, TANGENT 13, BINORMAL 14, BLENDINDICES 0-1 at 7-8
// and BLENDWEIGHT 0-1 at 9-10.
int D3D11_SemanticLocation(const char* semanticName, UINT semanticIndex);

// The factors start at 1, so a zero-filled description doesn't hold valid ones and has to be
// filled in even where blending is off.
enum D3D11_BLEND : int {
  D3D11_BLEND_ZERO = 1,
  D3D11_BLEND_ONE = 2,
  D3D11_BLEND_SRC_COLOR = 3,
  D3D11_BLEND_INV_SRC_COLOR = 4,
  D3D11_BLEND_SRC_ALPHA = 5,
  D3D11_BLEND_INV_SRC_ALPHA = 6,
  D3D11_BLEND_DEST_ALPHA = 7,
  D3D11_BLEND_INV_DEST_ALPHA = 8,
  D3D11_BLEND_DEST_COLOR = 9,
  D3D11_BLEND_INV_DEST_COLOR = 10,
  D3D11_BLEND_SRC_ALPHA_SAT = 11,
  // Takes its value from the factor passed to OMSetBlendState rather than from either color.
  D3D11_BLEND_BLEND_FACTOR = 14,
  D3D11_BLEND_INV_BLEND_FACTOR = 15,
};
// SUBTRACT is source minus destination and REV_SUBTRACT the opposite. MIN and MAX ignore the blend
// factors.
enum D3D11_BLEND_OP : int {
  D3D11_BLEND_OP_ADD = 1,
  D3D11_BLEND_OP_SUBTRACT = 2,
  D3D11_BLEND_OP_REV_SUBTRACT = 3,
  D3D11_BLEND_OP_MIN = 4,
  D3D11_BLEND_OP_MAX = 5,
};

// Color and alpha are blended by separate equations. With SRC_ALPHA, INV_SRC_ALPHA and ADD, a
// source alpha of 0.25 gives a quarter of the new color plus three quarters of the old.
struct D3D11_RENDER_TARGET_BLEND_DESC {
  BOOL BlendEnable;
  int SrcBlend;
  int DestBlend;
  int BlendOp;
  int SrcBlendAlpha;
  int DestBlendAlpha;
  int BlendOpAlpha;
  // One bit per channel, red 1, green 2, blue 4 and alpha 8; 0x0F writes them all and 0 leaves the
  // target's color unchanged.
  BYTE RenderTargetWriteMask;
};
struct D3D11_BLEND_DESC {
  BOOL AlphaToCoverageEnable;
  // When false, the first RenderTarget entry applies to all targets and the other seven are
  // ignored.
  BOOL IndependentBlendEnable;
  D3D11_RENDER_TARGET_BLEND_DESC RenderTarget[8];
};

// The incoming value is on the left: LESS_EQUAL passes when the new depth is at or before the
// stored one.
inline constexpr int D3D11_COMPARISON_NEVER = 1;
inline constexpr int D3D11_COMPARISON_LESS_EQUAL = 4;
inline constexpr int D3D11_COMPARISON_ALWAYS = 8;
inline constexpr int D3D11_STENCIL_OP_KEEP = 1;

// One operation for each outcome: the stencil test fails, it passes but depth fails, or both pass.
// StencilFunc is the test itself.
struct D3D11_DEPTH_STENCILOP_DESC {
  int StencilFailOp;
  int StencilDepthFailOp;
  int StencilPassOp;
  int StencilFunc;
};
struct D3D11_DEPTH_STENCIL_DESC {
  BOOL DepthEnable;
  int DepthWriteMask;  // 0 none, 1 all
  int DepthFunc;
  BOOL StencilEnable;
  // Applied to both the reference and the stored value before they are compared; the write mask
  // limits which stored bits may change.
  BYTE StencilReadMask;
  BYTE StencilWriteMask;
  D3D11_DEPTH_STENCILOP_DESC FrontFace;
  D3D11_DEPTH_STENCILOP_DESC BackFace;
};

inline constexpr int D3D11_FILL_WIREFRAME = 2;
inline constexpr int D3D11_FILL_SOLID = 3;
inline constexpr int D3D11_CULL_NONE = 1;
inline constexpr int D3D11_CULL_FRONT = 2;
inline constexpr int D3D11_CULL_BACK = 3;

// Which faces count as front depends on FrontCounterClockwise, so flipping that flag reverses the
// effect of CULL_FRONT and CULL_BACK.
struct D3D11_RASTERIZER_DESC {
  int FillMode;
  int CullMode;
  BOOL FrontCounterClockwise;
  INT DepthBias;
  FLOAT DepthBiasClamp;
  FLOAT SlopeScaledDepthBias;
  BOOL DepthClipEnable;
  // The rectangles from RSSetScissorRects take effect just when this is set.
  BOOL ScissorEnable;
  BOOL MultisampleEnable;
  BOOL AntialiasedLineEnable;
};

// Linear filtering is one bit per stage: 0x10 for minifying, 0x4 for magnifying and 0x1 between
// mips, together 0x15. Anisotropic adds 0x40 to these.
inline constexpr int D3D11_FILTER_MIN_MAG_MIP_POINT = 0;
inline constexpr int D3D11_FILTER_MIN_MAG_MIP_LINEAR = 0x15;
inline constexpr int D3D11_FILTER_ANISOTROPIC = 0x55;
inline constexpr int D3D11_TEXTURE_ADDRESS_WRAP = 1;
inline constexpr int D3D11_TEXTURE_ADDRESS_MIRROR = 2;
inline constexpr int D3D11_TEXTURE_ADDRESS_CLAMP = 3;
inline constexpr int D3D11_TEXTURE_ADDRESS_BORDER = 4;

// Some fields depend on others: BorderColor counts with the BORDER address mode and MaxAnisotropy
// with the anisotropic filter. A MaxLOD of 0 would keep sampling on the most detailed mip.
struct D3D11_SAMPLER_DESC {
  int Filter;
  int AddressU;
  int AddressV;
  int AddressW;
  FLOAT MipLODBias;
  UINT MaxAnisotropy;
  int ComparisonFunc;
  FLOAT BorderColor[4];
  FLOAT MinLOD;
  FLOAT MaxLOD;
};

inline constexpr int D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED = 0;
inline constexpr int D3D11_PRIMITIVE_TOPOLOGY_POINTLIST = 1;
inline constexpr int D3D11_PRIMITIVE_TOPOLOGY_LINELIST = 2;
inline constexpr int D3D11_PRIMITIVE_TOPOLOGY_LINESTRIP = 3;
// A list takes three vertices per triangle, a strip one more for each triangle after the first: a
// quad needs 6 as a list and 4 as a strip.
inline constexpr int D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST = 4;
inline constexpr int D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP = 5;

// Adds no methods; through IUnknown the objects derived from it are reference counted.
struct ID3D11DeviceChild : IUnknown {};

// Numbers returned by GetType. The gap at 2 is Direct3D's 1D texture, which has no interface here.
inline constexpr UINT D3D11_RESOURCE_DIMENSION_BUFFER = 1;
inline constexpr UINT D3D11_RESOURCE_DIMENSION_TEXTURE2D = 3;
inline constexpr UINT D3D11_RESOURCE_DIMENSION_TEXTURE3D = 4;

// The common type taken by copies, maps and view creation; GetType tells a caller which derived
// interface the object really has.
struct ID3D11Resource : ID3D11DeviceChild {
  virtual void STDMETHODCALLTYPE GetType(UINT* dimension) = 0;
};
struct ID3D11Buffer : ID3D11Resource {
  virtual void STDMETHODCALLTYPE GetDesc(D3D11_BUFFER_DESC* desc) = 0;
};
struct ID3D11Texture2D : ID3D11Resource {
  virtual void STDMETHODCALLTYPE GetDesc(D3D11_TEXTURE2D_DESC* desc) = 0;
};
struct ID3D11Texture3D : ID3D11Resource {
  virtual void STDMETHODCALLTYPE GetDesc(D3D11_TEXTURE3D_DESC* desc) = 0;
};

struct ID3D11View : ID3D11DeviceChild {
  // The viewed resource, with a reference the caller releases.
  virtual void STDMETHODCALLTYPE GetResource(ID3D11Resource** resource) = 0;
};
// As with the other GetDesc methods, the caller provides the struct and the method fills it.
struct ID3D11ShaderResourceView : ID3D11View {
  virtual void STDMETHODCALLTYPE GetDesc(D3D11_SHADER_RESOURCE_VIEW_DESC* desc) = 0;
};
struct ID3D11RenderTargetView : ID3D11View {
  virtual void STDMETHODCALLTYPE GetDesc(D3D11_RENDER_TARGET_VIEW_DESC* desc) = 0;
};
struct ID3D11DepthStencilView : ID3D11View {
  virtual void STDMETHODCALLTYPE GetDesc(D3D11_DEPTH_STENCIL_VIEW_DESC* desc) = 0;
};

// The shader kinds have no methods of their own; being separate types, they let the compiler
// reject a pixel shader passed to VSSetShader.
struct ID3D11VertexShader : ID3D11DeviceChild {};
struct ID3D11PixelShader : ID3D11DeviceChild {};
struct ID3D11GeometryShader : ID3D11DeviceChild {};
// The device below declares no creation call for hull, domain or compute shaders, so it hands out
// no objects of these three kinds.
struct ID3D11HullShader : ID3D11DeviceChild {};
struct ID3D11DomainShader : ID3D11DeviceChild {};
struct ID3D11ComputeShader : ID3D11DeviceChild {};
struct ID3D11ClassLinkage : IUnknown {};
struct ID3D11ClassInstance : ID3D11DeviceChild {};
struct ID3D11InputLayout : ID3D11DeviceChild {};

// State objects are fixed once created: GetDesc reads the settings back, and a change means
// creating and binding another object.
struct ID3D11BlendState : ID3D11DeviceChild {
  virtual void STDMETHODCALLTYPE GetDesc(D3D11_BLEND_DESC* desc) = 0;
};
struct ID3D11DepthStencilState : ID3D11DeviceChild {
  virtual void STDMETHODCALLTYPE GetDesc(D3D11_DEPTH_STENCIL_DESC* desc) = 0;
};
struct ID3D11RasterizerState : ID3D11DeviceChild {
  virtual void STDMETHODCALLTYPE GetDesc(D3D11_RASTERIZER_DESC* desc) = 0;
};
struct ID3D11SamplerState : ID3D11DeviceChild {
  virtual void STDMETHODCALLTYPE GetDesc(D3D11_SAMPLER_DESC* desc) = 0;
};

// Works as a state machine: the Set calls leave bindings in place until they are replaced or
// ClearState runs, and a draw uses whatever is bound at that moment. Code that changes a binding
// for one draw must restore it for the next.
struct ID3D11DeviceContext : ID3D11DeviceChild {
  // Here and in the other calls with a slot and a count, entry i goes to slot + i: slot 2 with
  // count 3 sets slots 2, 3 and 4. A null entry unbinds its slot.
  virtual void STDMETHODCALLTYPE VSSetConstantBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers) = 0;
  // A texture must not be sampled while it is also bound as a render target, so unbind it here
  // before drawing to it.
  virtual void STDMETHODCALLTYPE PSSetShaderResources(UINT slot, UINT count,
                                                      ID3D11ShaderResourceView* const* views) = 0;
  virtual void STDMETHODCALLTYPE PSSetShader(ID3D11PixelShader* shader, ID3D11ClassInstance* const* instances,
                                             UINT count) = 0;
  virtual void STDMETHODCALLTYPE PSSetSamplers(UINT slot, UINT count, ID3D11SamplerState* const* samplers) = 0;
  virtual void STDMETHODCALLTYPE VSSetShader(ID3D11VertexShader* shader, ID3D11ClassInstance* const* instances,
                                             UINT count) = 0;
  // The signed baseVertex is added to each index after it is read: index 5 with base 100 fetches
  // vertex 105. That lets several meshes share one vertex buffer without rewriting their indices.
  virtual void STDMETHODCALLTYPE DrawIndexed(UINT indexCount, UINT startIndex, INT baseVertex) = 0;
  virtual void STDMETHODCALLTYPE Draw(UINT vertexCount, UINT startVertex) = 0;
  // A subresource number is mip + slice * MipLevels: mip 2 of slice 3 in a texture with 5 levels
  // is 17. Check the result before using pData, which is valid until the matching Unmap.
  virtual HRESULT STDMETHODCALLTYPE Map(ID3D11Resource* resource, UINT subresource, UINT mapType, UINT flags,
                                        D3D11_MAPPED_SUBRESOURCE* mapped) = 0;
  virtual void STDMETHODCALLTYPE Unmap(ID3D11Resource* resource, UINT subresource) = 0;
  // Pixel slots are numbered apart from vertex slots: pixel slot 2 lands on uniform binding 16.
  // Vertex slots therefore have to stay below 14, or they would meet the pixel range.
  virtual void STDMETHODCALLTYPE PSSetConstantBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers) = 0;
  virtual void STDMETHODCALLTYPE IASetInputLayout(ID3D11InputLayout* layout) = 0;
  // The three arrays run in parallel with count entries each; strides and offsets are in bytes.
  virtual void STDMETHODCALLTYPE IASetVertexBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers,
                                                    const UINT* strides, const UINT* offsets) = 0;
  // The format gives the index width, 16 or 32 bits; the offset is in bytes, while startIndex in
  // DrawIndexed counts indices.
  virtual void STDMETHODCALLTYPE IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset) = 0;
  virtual void STDMETHODCALLTYPE GSSetShader(ID3D11GeometryShader* shader, ID3D11ClassInstance* const* instances,
                                             UINT count) = 0;
  virtual void STDMETHODCALLTYPE IASetPrimitiveTopology(int topology) = 0;
  // Replaces the whole set: targets beyond count are unbound, and a null depth view means drawing
  // without depth or stencil.
  virtual void STDMETHODCALLTYPE OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views,
                                                    ID3D11DepthStencilView* depth) = 0;
  // The factor feeds the BLEND_FACTOR modes. The mask has one bit per sample, so 0xFFFFFFFF
  // enables them all and 0 would drop all output.
  virtual void STDMETHODCALLTYPE OMSetBlendState(ID3D11BlendState* state, const FLOAT factor[4], UINT sampleMask) = 0;
  // The reference value is passed apart from the state, so one state object can serve draws that
  // need different values.
  virtual void STDMETHODCALLTYPE OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT stencilRef) = 0;
  virtual void STDMETHODCALLTYPE RSSetState(ID3D11RasterizerState* state) = 0;
  virtual void STDMETHODCALLTYPE RSSetViewports(UINT count, const D3D11_VIEWPORT* viewports) = 0;
  // x, y and z are the destination corner; the size comes from the box, or from the whole source
  // subresource when the box is null. Nothing is scaled.
  virtual void STDMETHODCALLTYPE CopySubresourceRegion(ID3D11Resource* destination, UINT destinationSubresource, UINT x,
                                                       UINT y, UINT z, ID3D11Resource* source, UINT sourceSubresource,
                                                       const D3D11_BOX* box) = 0;
  // Copies all subresources, so both resources need the same type, size and mip count; use
  // CopySubresourceRegion for a part.
  virtual void STDMETHODCALLTYPE CopyResource(ID3D11Resource* destination, ID3D11Resource* source) = 0;
  // The data starts at the first texel of the box, not at that of the whole texture. A tightly
  // packed 8 by 8 block of 4-byte texels has a rowPitch of 32.
  virtual void STDMETHODCALLTYPE UpdateSubresource(ID3D11Resource* destination, UINT subresource, const D3D11_BOX* box,
                                                   const void* data, UINT rowPitch, UINT depthPitch) = 0;
  // Clears the whole view; in Direct3D viewport and scissor do not limit it.
  virtual void STDMETHODCALLTYPE ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT color[4]) = 0;
  // The flags choose which part is cleared: D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, or 3, clears
  // both, and the value for a part not named is ignored.
  virtual void STDMETHODCALLTYPE ClearDepthStencilView(ID3D11DepthStencilView* view, UINT flags, FLOAT depth,
                                                       BYTE stencil) = 0;
  // Averages a multisampled source into a single-sample destination, which is needed before the
  // image can be sampled as an ordinary texture.
  virtual void STDMETHODCALLTYPE ResolveSubresource(ID3D11Resource* destination, UINT destinationSubresource,
                                                    ID3D11Resource* source, UINT sourceSubresource,
                                                    DXGI_FORMAT format) = 0;
  virtual void STDMETHODCALLTYPE HSSetShader(ID3D11HullShader* shader, ID3D11ClassInstance* const* instances,
                                             UINT count) = 0;
  virtual void STDMETHODCALLTYPE DSSetShader(ID3D11DomainShader* shader, ID3D11ClassInstance* const* instances,
                                             UINT count) = 0;
  virtual void STDMETHODCALLTYPE CSSetShader(ID3D11ComputeShader* shader, ID3D11ClassInstance* const* instances,
                                             UINT count) = 0;
  // Returns all bindings and state to their defaults, so everything has to be set again before the
  // next draw.
  virtual void STDMETHODCALLTYPE ClearState() = 0;
  virtual void STDMETHODCALLTYPE Flush() = 0;
  virtual void STDMETHODCALLTYPE RSSetScissorRects(UINT count, const RECT* rects) = 0;
  virtual void STDMETHODCALLTYPE GSSetConstantBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers) = 0;
};

inline constexpr UINT D3D11_IA_VERTEX_INPUT_SLOTS = 16;
// Counterpart of D3D11_INPUT_PER_VERTEX_DATA for InputSlotClass; the data then advances per
// instance.
inline constexpr UINT D3D11_INPUT_PER_INSTANCE_DATA = 1;

inline constexpr UINT D3D11_CLEAR_DEPTH = 0x1;
inline constexpr UINT D3D11_CLEAR_STENCIL = 0x2;

// Creates the objects that the context binds. A successful call returns its object through the
// last parameter with a reference that the caller must release.
struct ID3D11Device : IUnknown {
  // The data may be null, which leaves the contents undefined until they are written; an immutable
  // buffer needs it here because it can't be filled later.
  virtual HRESULT STDMETHODCALLTYPE CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* data,
                                                 ID3D11Buffer** buffer) = 0;
  // The data is an array with one entry per subresource, all mips of slice 0 first: 2 slices with
  // 3 mips take 6 entries.
  virtual HRESULT STDMETHODCALLTYPE CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc,
                                                    const D3D11_SUBRESOURCE_DATA* data, ID3D11Texture2D** texture) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateTexture3D(const D3D11_TEXTURE3D_DESC* desc,
                                                    const D3D11_SUBRESOURCE_DATA* data, ID3D11Texture3D** texture) = 0;
  // A null description views the whole resource in its own format.
  virtual HRESULT STDMETHODCALLTYPE CreateShaderResourceView(ID3D11Resource* resource,
                                                             const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                                             ID3D11ShaderResourceView** view) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateRenderTargetView(ID3D11Resource* resource,
                                                           const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                                           ID3D11RenderTargetView** view) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateDepthStencilView(ID3D11Resource* resource,
                                                           const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                                           ID3D11DepthStencilView** view) = 0;
  // Direct3D takes the vertex shader's code here to match the elements against the inputs of that
  // shader.
  virtual HRESULT STDMETHODCALLTYPE CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count,
                                                      const void* shaderCode, SIZE_T codeSize,
                                                      ID3D11InputLayout** layout) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateVertexShader(const void* code, SIZE_T size, ID3D11ClassLinkage* linkage,
                                                       ID3D11VertexShader** shader) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateGeometryShader(const void* code, SIZE_T size, ID3D11ClassLinkage* linkage,
                                                         ID3D11GeometryShader** shader) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreatePixelShader(const void* code, SIZE_T size, ID3D11ClassLinkage* linkage,
                                                      ID3D11PixelShader** shader) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** state) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc,
                                                            ID3D11DepthStencilState** state) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc,
                                                          ID3D11RasterizerState** state) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** state) = 0;
  virtual HRESULT STDMETHODCALLTYPE CheckFormatSupport(DXGI_FORMAT format, UINT* support) = 0;
  // A level count of 0 means that the format can't be used with this sample count, so a successful
  // result alone is not enough.
  virtual HRESULT STDMETHODCALLTYPE CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT sampleCount,
                                                                  UINT* levels) = 0;
  virtual D3D_FEATURE_LEVEL STDMETHODCALLTYPE GetFeatureLevel() = 0;
  // Adds a reference to the context, which the caller must release.
  virtual void STDMETHODCALLTYPE GetImmediateContext(ID3D11DeviceContext** context) = 0;
  // S_OK, or why the device was lost.
  virtual HRESULT STDMETHODCALLTYPE GetDeviceRemovedReason() = 0;
};

// Ids for QueryInterface, compared by value with the GUID operator==; they are declared here and
// defined in one source unit.
extern const IID IID_ID3D11Device;
extern const IID IID_ID3D11Texture2D;
extern const IID IID_ID3D11Resource;

using PFN_D3D11_CREATE_DEVICE = HRESULT(WINAPI*)(IDXGIAdapter* adapter, UINT driverType, HMODULE software, UINT flags,
                                                 const D3D_FEATURE_LEVEL* levels, UINT levelCount, UINT sdkVersion,
                                                 ID3D11Device** device, D3D_FEATURE_LEVEL* level,
                                                 ID3D11DeviceContext** context);

// Must keep the signature of PFN_D3D11_CREATE_DEVICE, through which callers that look the function
// up by name call it. The levels are listed in order of preference, and level receives the one
// granted.
HRESULT WINAPI D3D11CreateDevice(IDXGIAdapter* adapter, UINT driverType, HMODULE software, UINT flags,
                                 const D3D_FEATURE_LEVEL* levels, UINT levelCount, UINT sdkVersion,
                                 ID3D11Device** device, D3D_FEATURE_LEVEL* level, ID3D11DeviceContext** context);

// Test hooks: the highest feature level the device grants (11_1 unless set),
// and formats the device reports as unsupported.
void D3D11_SetMaxFeatureLevel(D3D_FEATURE_LEVEL level);
void D3D11_SetFormatRefused(DXGI_FORMAT format, bool refused);
// Test hook: a lost device reports DXGI_ERROR_DEVICE_REMOVED from
// GetDeviceRemovedReason and from every swap chain's Present.
void D3D11_SetDeviceLost(bool lost);
bool D3D11_IsDeviceLost();
// Test hook: while set, creating a blend, depth-stencil, rasterizer or
// sampler state fails with E_OUTOFMEMORY.
void D3D11_SetStateCreationFails(bool fails);
bool D3D11_StateCreationFails();
// The hooks take no device, so their settings are shared across devices; reset them between tests
// so that one test doesn't affect the next.
void D3D11_ResetTestHooks();
// Test hook: the number of calls made so far on device contexts (bindings,
// state, maps, draws, copies and clears).
unsigned long long D3D11_ContextCallCount();

// A forward declaration is enough, since the type is used here just through a pointer.
struct PlatformModuleExport;
// The table's length comes back through count, as the returned pointer carries none.
const PlatformModuleExport* D3D11_ModuleExports(std::size_t* count);
