// The Direct3D 11 back end: the device, its swap chains, the call wrappers
// with their live-object counters, the vertex layouts, the shader packs and
// shader objects, the simple transfer, texture read-back, the device-state
// cache with its state objects, and present.
#pragma once

#include "platform/d3d11/D3D11.h"
#include "platform/dxgi/DXGI.h"
#include "Source/Library/Main/VrArchive_.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_Internal.h"

namespace ViRer {

struct MainThreadRequest;
struct COLOR_FORMAT;
struct BASEIMAGE;

// Live objects by kind, in dump order (the geometry-shader count is kept
// but neither printed nor summed).
struct D3D11_LIVE_OBJECT_COUNTS {
  int Buffer;
  int Texture1D;
  int Texture2D;
  int Texture3D;
  int ShaderResourceView;
  int RenderTargetView;
  int DepthStencilView;
  int InputLayout;
  int VertexShader;
  int GeometryShader;
  int PixelShader;
  int BlendState;
  int DepthStencilState;
  int RasterizerState;
  int SamplerState;
};

struct D3D11_OUTPUT_WINDOW {
  int Used;
  HWND Window;
  int MainTarget;
  int ExclusiveFullScreen;
  IDXGISwapChain* SwapChain;
  DXGI_SWAP_CHAIN_DESC SwapChainDesc;
  IDXGIOutput* Output;
  IDXGIOutput1* Output1;
  ID3D11Texture2D* BackBuffer;
  D3D11_TEXTURE2D_DESC BackBufferDesc;
  ID3D11ShaderResourceView* BackBufferSRV;
  ID3D11RenderTargetView* BackBufferRTV;
};

struct D3D11_SHADER_CODE {
  const void* Code;
  int Size;
};

struct D3D11_CONSTANT_BUFFER {
  int Size;
  ID3D11Buffer* Buffer;
  void* Data;
  int Changed;
  D3D11_CONSTANT_BUFFER* Next;
  D3D11_CONSTANT_BUFFER* Prev;
};

// A pack held as program data: its Base64 text (decoded in place once).
struct D3D11_SHADER_PACK {
  char* Text;
  int Decoded;
};

inline constexpr int D3D11_FORMAT_TABLE_SIZE = 51;
inline constexpr int D3D11_BASE_SHADER_COUNT = 258;
inline constexpr int D3D11_MODEL_SHADER_COUNT = 2476;
inline constexpr int D3D11_NORMAL3D_SHADER_COUNT = 2822;
inline constexpr int D3D11_NORMAL3D_GROUP_COUNT = 8;
inline constexpr int D3D11_MODEL_VERTEX_SHADER_FIRST = 632;  // the 960 model vertex shaders
inline constexpr int D3D11_MODEL_VERTEX_SHADER_COUNT = 960;
inline constexpr int D3D11_MAX_ADAPTERS = 16;
inline constexpr int D3D11_MAX_OUTPUTS = 32;

// The cached device state (the state cache and its state objects).
struct D3D11_STATE_CACHE {
  int ForceRefresh;
  int PrepareNeeded;
  int RasterizerDirty, DepthStencilDirty, BlendDirty;
  int SamplerDirty[16], AnySamplerDirty;

  D3D11_VIEWPORT Viewport;
  ID3D11Texture2D* TargetTexture[8];
  D3D11_TEXTURE2D_DESC TargetDesc[8];
  ID3D11RenderTargetView* TargetView[8];
  ID3D11Texture2D* DepthTexture;
  D3D11_TEXTURE2D_DESC DepthDesc;
  ID3D11DepthStencilView* DepthView;

  ID3D11ShaderResourceView* PSResources[128];
  ID3D11Buffer* VSConstantBuffers[14];
  ID3D11Buffer* PSConstantBuffers[14];
  ID3D11VertexShader* VertexShader;
  int VertexShaderUser;
  ID3D11PixelShader* PixelShader;
  int PixelShaderUser;
  ID3D11GeometryShader* GeometryShader;
  ID3D11InputLayout* InputLayout;
  ID3D11Buffer* IndexBuffer;
  DXGI_FORMAT IndexFormat;
  ID3D11Buffer* VertexBuffer;
  UINT VertexStride;
  int Topology;

  D3D11_RASTERIZER_DESC RasterizerDesc;
  D3D11_DEPTH_STENCIL_DESC DepthStencilDesc;
  int BlendModeIndex;
  int CustomBlend[7];
  int KeepDestAlpha;
  D3D11_SAMPLER_DESC SamplerDesc[16];
  int DrawMode;
  int AllSamplerMaxAnisotropy;

  // State objects: bound, private flags and the shared tables.
  ID3D11BlendState* Blend;
  int BlendPrivate;
  ID3D11BlendState* BlendTable[66];
  ID3D11DepthStencilState* DepthStencil;
  ID3D11DepthStencilState* DepthStencilTable[36];
  ID3D11RasterizerState* Rasterizer;
  int RasterizerPrivate;
  ID3D11RasterizerState* RasterizerTable[64];
  ID3D11SamplerState* Samplers[16];
  int SamplerPrivate[16];
  ID3D11SamplerState* SamplerTable[11664];
  int FilterClassTable[256];
  int FilterClassTableReady;
  FLOAT BlendFactor[4];
};

struct GRAPHICS_D3D11_STATE {
  HMODULE D3D11Library;
  HMODULE DXGILibrary;
  IDXGIFactory* Factory;
  IDXGIFactory1* Factory1;
  IDXGIFactory2* Factory2;
  IDXGIFactory6* Factory6;
  int AdapterIndex;
  IDXGIAdapter* Adapter;
  IDXGIAdapter1* Adapter1;
  IDXGIAdapter2* Adapter2;
  IDXGIAdapter3* Adapter3;
  IDXGIAdapter4* Adapter4;
  IDXGIDevice1* DXGIDevice1;
  ID3D11Device* Device;
  ID3D11DeviceContext* Context;
  D3D_FEATURE_LEVEL FeatureLevel;

  // The adapter list: descriptions and the outputs of each.
  int AdapterCount;
  int AdaptersListed;  // the list is read once
  DXGI_ADAPTER_DESC AdapterDesc[D3D11_MAX_ADAPTERS];
  int OutputCount[D3D11_MAX_ADAPTERS];
  DXGI_OUTPUT_DESC OutputDesc[D3D11_MAX_ADAPTERS][D3D11_MAX_OUTPUTS];

  DXGI_FORMAT ScreenFormat;
  DXGI_FORMAT FormatTable[D3D11_FORMAT_TABLE_SIZE];
  DXGI_FORMAT DepthTextureFormat[3];  // 16, 24, 32 bits
  DXGI_FORMAT DepthViewFormat[3];
  DXGI_FORMAT DepthStencilFormat[3];

  D3D11_LIVE_OBJECT_COUNTS Counts;

  D3D11_OUTPUT_WINDOW OutputWindows[256];
  int OutputWindowCount;
  int MainOutputWindowIndex;
  int FullscreenState;

  int SubBackBufferWidth, SubBackBufferHeight;
  ID3D11Texture2D* SubBackBufferMSTexture;
  ID3D11Texture2D* SubBackBufferTexture;
  ID3D11RenderTargetView* SubBackBufferRTV;
  ID3D11ShaderResourceView* SubBackBufferSRV;
  DXGI_FORMAT SubBackBufferFormat;

  // Shader packs and objects.
  void* BaseShaderMemory;
  int BaseShaderUnpacked;
  D3D11_SHADER_CODE BaseShaderCode[D3D11_BASE_SHADER_COUNT];
  // The filter shader archive, opened from its unpacked image.
  void* FilterArchiveImage;
  VRA_Archive FilterArchive;
  ID3D11VertexShader* BaseVertexShader[7];
  ID3D11PixelShader* NoTexPixelShader[14];
  ID3D11PixelShader* TexPixelShader[224];
  ID3D11PixelShader* MaskPixelShader;
  ID3D11PixelShader* InvMaskPixelShader;
  ID3D11PixelShader* MaskPixelShaders[4];
  ID3D11PixelShader* InvMaskPixelShaders[4];
  ID3D11VertexShader* TransferVertexShader;
  ID3D11VertexShader* Transfer8VertexShader;
  ID3D11PixelShader* TransferPixelShader;

  // The light-combination numberings (tables indexed by the packed types,
  // and the type sequence of each number; -1 marks an unused index).
  int LightTablesReady;
  short SixLightNumber[4096];
  signed char SixLightTypes[84][6];
  short ThreeLightNumber[64];
  signed char ThreeLightTypes[20][3];
  short ThreeLightClassNumber[27];
  signed char ThreeLightClassTypes[10][3];

  void* ModelShaderMemory;
  int ModelShaderUnpacked;
  D3D11_SHADER_CODE ModelShaderCode[D3D11_MODEL_SHADER_COUNT];
  ID3D11VertexShader* ModelVertexShader[D3D11_MODEL_VERTEX_SHADER_COUNT];
  ID3D11InputLayout* ModelInputLayout[6];  // bump flag x 3 + skinning kind
  // The model mesh drawing's shader objects, one per code of the model
  // pack (vertex or pixel shader by slot), made when first chosen.
  void* ModelShader[D3D11_MODEL_SHADER_COUNT];
  // Models take the per-pixel lighting set even with three lights or
  // fewer; cleared at every device set-up.
  int PerPixelLighting;

  // The standard 3D pack: its code table and the objects of its eight
  // groups (per-pixel vertex and pixel, shadow-map vertex, unlit vertex,
  // per-vertex vertex, shadow-map pixel, unlit pixel, per-vertex pixel).
  void* Normal3DShaderMemory;
  int Normal3DShaderUnpacked;
  D3D11_SHADER_CODE Normal3DShaderCode[D3D11_NORMAL3D_SHADER_COUNT];
  void* Normal3DShader[D3D11_NORMAL3D_SHADER_COUNT];

  ID3D11InputLayout* BaseInputLayout[7];
  ID3D11InputLayout* TransferInputLayout;
  ID3D11InputLayout* Transfer8InputLayout;

  // Simple-transfer states.
  ID3D11BlendState* TransferCopyBlend;
  ID3D11BlendState* TransferAlphaBlend;
  ID3D11SamplerState* TransferPointSampler;
  ID3D11SamplerState* TransferLinearSampler;
  ID3D11SamplerState* TransferPointWrapSampler;
  ID3D11RasterizerState* TransferRasterizer;
  ID3D11DepthStencilState* TransferDepthStencil;

  void* CommonBuffer;
  unsigned int CommonBufferSize;

  ID3D11Buffer* BatchBuffer;
  ID3D11Buffer* CommonVertexBuffer;
  int CommonVertexBufferSize;

  D3D11_CONSTANT_BUFFER*
      ConstantBuffers[7];  // common, vertex base, vertex other, vertex model, 2D pixel base, pixel other, filter
  D3D11_CONSTANT_BUFFER* ConstantBufferList;
  int ConstantBufferCount;

  ID3D11Texture2D* DepthBufferTexture;
  ID3D11DepthStencilView* DepthBufferDSV;
  // The mapped staging copy behind an open pixel view of the draw target.
  ID3D11Texture2D* LockStaging;

  D3D11_STATE_CACHE State;
};

extern GRAPHICS_D3D11_STATE GD3D11;
// The Base64 text of the base shader pack, compiled into the program.
extern D3D11_SHADER_PACK g_D3D11BaseShaderPack;
extern D3D11_SHADER_PACK g_D3D11ModelShaderPack;
extern D3D11_SHADER_PACK g_D3D11Normal3DShaderPack;
// The filter shaders: a keyed data archive (default key), one member per
// shader file name.
extern D3D11_SHADER_PACK g_D3D11FilterShaderArchive;

// What the standard 3D draw's shader choice reads of the draw state: the
// lighting and fog values come from the cached fixed-function state at each
// set-up, the rest from the draw preparation.
struct D3D11_NORMAL3D_INPUTS {
  int ShadowMapDraw;  // drawing into a shadow map
  int Lighting;
  int FogEnable;
  int FogMode;          // 0 none, 1 exp, 2 exp2, 3 linear
  int LightTypes[6];    // 0 off, 1 point, 2 spot, 3 directional; never rising
  int ShadowMapsInUse;  // at least one shadow map set for drawing
  int AlphaTest;        // the alpha-test variant of the draw preparation
  int ShaderKind;       // the blend mode's shader kind (0 to 6), set by the 3D draw set-up
  // The draw settings the set-up derives the shader kind and the
  // ignore-texture-alpha switch from.
  int BlendMode;
  int TextureSet;
  int UseAlphaChannel;
  int UseTransColor;
  int CopyBlend;
};
// The first entry and the count of each standard 3D group.
struct D3D11_SHADER_RUN {
  int First;
  int Count;
};
extern const D3D11_SHADER_RUN D3D11_NORMAL3D_GROUPS[D3D11_NORMAL3D_GROUP_COUNT];
// The pack entries of the vertex and pixel shaders of a standard 3D draw,
// following the per-pixel choice back to per-vertex lighting when one of
// its codes is missing; 0, or -1 for inputs out of range.
int Graphics_D3D11_Normal3D_ChooseShaders(const D3D11_NORMAL3D_INPUTS& inputs, int* vertexEntry, int* pixelEntry);
extern D3D11_NORMAL3D_INPUTS g_D3D11Normal3DInputs;
// The shader kind of a 3D draw's blend: the blend-mode table's kind of
// BlendMode (3 read as 16; 0 read as 1 for a texture with alpha channel,
// else 14 with the copy-blend switch).
int Graphics_D3D11_Normal3D_ShaderKind(const D3D11_NORMAL3D_INPUTS& inputs);

// What releasing the handles' device objects does with a live handle of the
// walked types besides graphs (whose image textures it releases itself):
// set by the modules that own those records, null while none exists.
struct HandleHeader;
struct D3D11_HANDLE_RELEASE_HOOKS {
  void (*MovieSurfacesLost)(int movieHandle);  // a graph's movie source
  void (*ShadowMap)(HandleHeader* record);
  void (*VertexBuffer)(HandleHeader* record);
  void (*IndexBuffer)(HandleHeader* record);
  void (*Shader)(HandleHeader* record);
};
extern D3D11_HANDLE_RELEASE_HOOKS g_D3D11HandleReleaseHooks;

// ---- Start-up and teardown --------------------------------------------
int Graphics_D3D11_SetupSystem();
int Graphics_D3D11_TerminateDevice();
int Graphics_D3D11_SetupDeviceFormats();
int D3D11_CreateDeviceObjects();
int DXGI_CreateFactory(int log);
int DXGI_ReleaseFactory();
int D3D11_ReleaseDevice();
int D3D11_LoadLibrary();
int DXGI_LoadLibrary(int log);
int D3D11_FreeLibrary();
int DXGI_FreeLibrary(int log);
int DXGI_HasFactory();
int DXGI_HasFactory6();
int D3D11_DumpObjectCounts();
int Graphics_D3D11_SetupFormatTable();
// Reads the adapters and their outputs into the list once, writing them to
// the log.
int Graphics_D3D11_ListAdapters();
// The DXGI name of a format ("DXGI_FORMAT_R8G8B8A8_UNORM").
const char16_t* D3D11_FormatName(DXGI_FORMAT format);
// The colour format of the pixels of a DXGI format, or null.
const COLOR_FORMAT* Graphics_D3D11_GetColorFormatOfDXGIFormat(DXGI_FORMAT format);
// The format-table choice for an image of 1, 2 or 4 channels of 8, 16 or
// 32 bits (integer or float; drawable images take the drawable entries);
// DXGI_FORMAT_UNKNOWN when the table has none, B8G8R8A8 for four 8-bit
// integer channels.
DXGI_FORMAT Graphics_D3D11_ChannelTextureFormat(int channels, int bits, int isFloat, int drawable);

// ---- Output windows and the sub back buffer ---------------------------
int Graphics_D3D11_OutputWindow_Add(HWND window, int mainTarget);
int Graphics_D3D11_CreateSwapChain(int index);
int Graphics_D3D11_OutputWindow_SetupBuffer(int index);
int Graphics_D3D11_OutputWindow_ReleaseBuffer(int index);
int Graphics_D3D11_OutputWindow_Recreate(int index);
int Graphics_D3D11_OutputWindow_ResizeBackBuffer(int index, int width, int height);
int Graphics_D3D11_OutputWindow_Remove(HWND window, int index);
int Graphics_D3D11_SubBackBuffer_Setup();
int Graphics_D3D11_SubBackBuffer_Release();
int Graphics_D3D11_ReleaseHandleDeviceObjects();

// ---- Call wrappers ----------------------------------------------------
int ComObj_Release(IUnknown* object);
int D3D11Dev_IsValid();
int D3D11Dev_CheckFormatSupport(DXGI_FORMAT format, UINT* support);
int D3D11Dev_CheckMultiSampleParam(DXGI_FORMAT format, UINT* count, UINT* quality, int strict);
int D3D11Dev_CheckMultiSampleParam_ASync(DXGI_FORMAT format, UINT* count, UINT* quality, int strict, int async);
int D3D11Dev_CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* data, ID3D11Buffer** out);
int D3D11Dev_CreateBuffer_ASync(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* data, ID3D11Buffer** out,
                                int async);
int D3D11Dev_CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* data,
                             ID3D11Texture2D** out);
int D3D11Dev_CreateTexture2D_ASync(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* data,
                                   ID3D11Texture2D** out, int async);
int D3D11Dev_CreateTexture3D_ASync(const D3D11_TEXTURE3D_DESC* desc, const D3D11_SUBRESOURCE_DATA* data,
                                   ID3D11Texture3D** out, int async);
int D3D11Dev_CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                      ID3D11ShaderResourceView** out);
int D3D11Dev_CreateShaderResourceView_ASync(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                            ID3D11ShaderResourceView** out, int async);
int D3D11Dev_CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                    ID3D11RenderTargetView** out);
int D3D11Dev_CreateRenderTargetView_ASync(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                          ID3D11RenderTargetView** out, int async);
int D3D11Dev_CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                    ID3D11DepthStencilView** out);
int D3D11Dev_CreateDepthStencilView_ASync(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC* desc,
                                          ID3D11DepthStencilView** out, int async);
int D3D11Dev_CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* code, SIZE_T size,
                               ID3D11InputLayout** out);
int D3D11Dev_CreateVertexShader(const void* code, SIZE_T size, ID3D11ClassLinkage* linkage, ID3D11VertexShader** out);
int D3D11Dev_CreateVertexShader_ASync(const void* code, SIZE_T size, ID3D11ClassLinkage* linkage,
                                      ID3D11VertexShader** out, int async);
int D3D11Dev_CreatePixelShader(const void* code, SIZE_T size, ID3D11ClassLinkage* linkage, ID3D11PixelShader** out);
int D3D11Dev_CreatePixelShader_ASync(const void* code, SIZE_T size, ID3D11ClassLinkage* linkage,
                                     ID3D11PixelShader** out, int async);
int D3D11Dev_CreateGeometryShader(const void* code, SIZE_T size, ID3D11ClassLinkage* linkage,
                                  ID3D11GeometryShader** out);
int D3D11Dev_CreateGeometryShader_ASync(const void* code, SIZE_T size, ID3D11ClassLinkage* linkage,
                                        ID3D11GeometryShader** out, int async);
int D3D11Dev_CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** out);
int D3D11Dev_CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** out);
int D3D11Dev_CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** out);
int D3D11Dev_CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** out);

int D3D11Buffer_Release(ID3D11Buffer* object);
int D3D11Buffer_Release_ASync(ID3D11Buffer* object, int async);
int D3D11Tex2D_Release(ID3D11Texture2D* object);
int D3D11Tex2D_Release_ASync(ID3D11Texture2D* object, int async);
int D3D11Tex3D_Release(ID3D11Texture3D* object);
int D3D11Tex3D_Release_ASync(ID3D11Texture3D* object, int async);
int D3D11SRV_Release(ID3D11ShaderResourceView* object);
int D3D11RTV_Release(ID3D11RenderTargetView* object);
int D3D11DSV_Release(ID3D11DepthStencilView* object);
int D3D11DSV_Release_ASync(ID3D11DepthStencilView* object, int async);
int D3D11InputLayout_Release(ID3D11InputLayout* object);
int D3D11VertexShader_Release(ID3D11VertexShader* object);
int D3D11VertexShader_Release_ASync(ID3D11VertexShader* object, int async);
int D3D11PixelShader_Release(ID3D11PixelShader* object);
int D3D11PixelShader_Release_ASync(ID3D11PixelShader* object, int async);
int D3D11GeometryShader_Release(ID3D11GeometryShader* object);
int D3D11BlendState_Release(ID3D11BlendState* object);
int D3D11DepthStencilState_Release(ID3D11DepthStencilState* object);
int D3D11RasterizerState_Release(ID3D11RasterizerState* object);
int D3D11SamplerState_Release(ID3D11SamplerState* object);

int D3D11Ctx_CSSetShader(ID3D11ComputeShader* shader);
int D3D11Ctx_DSSetShader(ID3D11DomainShader* shader);
int D3D11Ctx_HSSetShader(ID3D11HullShader* shader);
int D3D11Ctx_GSSetShader(ID3D11GeometryShader* shader);
int D3D11Ctx_VSSetShader(ID3D11VertexShader* shader);
int D3D11Ctx_PSSetShader(ID3D11PixelShader* shader);
int D3D11Ctx_ClearDepthStencilView(ID3D11DepthStencilView* view, UINT flags, FLOAT depth, BYTE stencil);
int D3D11Ctx_ClearDepthStencilView_ASync(ID3D11DepthStencilView* view, UINT flags, FLOAT depth, BYTE stencil,
                                         int async);
int D3D11Ctx_ClearRenderTargetView(ID3D11RenderTargetView* view, const FLOAT color[4]);
int D3D11Ctx_ClearRenderTargetView_ASync(ID3D11RenderTargetView* view, const FLOAT color[4], int async);
int D3D11Ctx_CopyResource(ID3D11Resource* destination, ID3D11Resource* source);
int D3D11Ctx_CopySubresourceRegion(ID3D11Resource* destination, UINT destinationSub, UINT x, UINT y, UINT z,
                                   ID3D11Resource* source, UINT sourceSub, const D3D11_BOX* box);
int D3D11Ctx_Draw(UINT count, UINT start);
int D3D11Ctx_DrawIndexed(UINT count, UINT start, INT baseVertex);
int D3D11Ctx_IASetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format, UINT offset);
int D3D11Ctx_IASetInputLayout(ID3D11InputLayout* layout);
int D3D11Ctx_IASetPrimitiveTopology(int topology);
int D3D11Ctx_IASetVertexBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers, const UINT* strides,
                                const UINT* offsets);
int D3D11Ctx_Map(ID3D11Resource* resource, UINT subresource, UINT type, UINT flags, D3D11_MAPPED_SUBRESOURCE* out);
int D3D11Ctx_Map_ASync(ID3D11Resource* resource, UINT subresource, UINT type, UINT flags, D3D11_MAPPED_SUBRESOURCE* out,
                       int async);
int D3D11Ctx_Unmap_ASync(ID3D11Resource* resource, UINT subresource, int async);
int D3D11Ctx_OMSetBlendState(ID3D11BlendState* state, const FLOAT factor[4], UINT mask);
int D3D11Ctx_OMSetDepthStencilState(ID3D11DepthStencilState* state, UINT reference);
int D3D11Ctx_OMSetRenderTargets(UINT count, ID3D11RenderTargetView* const* views, ID3D11DepthStencilView* depth);
int D3D11Ctx_PSSetConstantBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers);
int D3D11Ctx_VSSetConstantBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers);
int D3D11Ctx_PSSetSamplers(UINT slot, UINT count, ID3D11SamplerState* const* samplers);
int D3D11Ctx_PSSetShaderResources(UINT slot, UINT count, ID3D11ShaderResourceView* const* views);
int D3D11Ctx_RSSetState(ID3D11RasterizerState* state);
int D3D11Ctx_RSSetViewports(UINT count, const D3D11_VIEWPORT* viewports);
int D3D11Ctx_RSSetScissorRects(UINT count, const RECT* rects);
int D3D11Ctx_GSSetConstantBuffers(UINT slot, UINT count, ID3D11Buffer* const* buffers);
// S_OK, or the reason the device was lost (DXGI_ERROR_DEVICE_REMOVED ...).
int D3D11Dev_GetDeviceRemovedReason();
int D3D11Ctx_ResolveSubresource(ID3D11Resource* destination, UINT destinationSub, ID3D11Resource* source,
                                UINT sourceSub, DXGI_FORMAT format);
int D3D11Ctx_UpdateSubresource(ID3D11Resource* destination, UINT sub, const D3D11_BOX* box, const void* data,
                               UINT rowPitch, UINT depthPitch);
int D3D11Ctx_UpdateSubresource_ASync(ID3D11Resource* destination, UINT sub, const D3D11_BOX* box, const void* data,
                                     UINT rowPitch, UINT depthPitch, int async);

int DXGIFactory_EnumAdapters(UINT index, IDXGIAdapter** adapter);
int DXGIFactory_MakeWindowAssociation(HWND window, UINT flags);
int DXGIFactory_CreateSwapChain(DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** out);
int DXGIFactory2_CreateSwapChainForHwnd(HWND window, const DXGI_SWAP_CHAIN_DESC1* desc,
                                        const DXGI_SWAP_CHAIN_FULLSCREEN_DESC* fullscreen, IDXGIOutput* restrictTo,
                                        IDXGISwapChain1** out);
int DXGIFactory6_EnumAdapterByGpuPreference(UINT index, UINT preference, REFIID iid, void** adapter);
int DXGIAdapter_EnumOutputs(IDXGIAdapter* adapter, UINT index, IDXGIOutput** output);
int DXGIAdapter_GetDesc(IDXGIAdapter* adapter, DXGI_ADAPTER_DESC* desc);
int DXGIOutput_GetDesc(IDXGIOutput* output, DXGI_OUTPUT_DESC* desc);
int DXGIOutput_WaitForVBlank(IDXGIOutput* output);
int D3D11Texture2D_GetDesc(ID3D11Texture2D* texture, D3D11_TEXTURE2D_DESC* desc);
int D3DObj_GetDesc(IDXGISwapChain* swapChain, DXGI_SWAP_CHAIN_DESC* desc);
int DXGISwapChain_GetBuffer(IDXGISwapChain* swapChain, UINT index, REFIID iid, void** out);
int DXGISwapChain_GetContainingOutput(IDXGISwapChain* swapChain, IDXGIOutput** output);
int DXGISwapChain_Present(IDXGISwapChain* swapChain, UINT syncInterval, UINT flags);
int DXGISwapChain_ResizeBuffers(IDXGISwapChain* swapChain, UINT count, UINT width, UINT height, DXGI_FORMAT format,
                                UINT flags);
int DXGISwapChain_SetFullscreenState(IDXGISwapChain* swapChain, BOOL fullscreen, IDXGIOutput* output);

// ---- Vertex records and input layouts ---------------------------------
int Graphics_D3D11_InputLayout_Base_Create();
int Graphics_D3D11_InputLayout_Base_Terminate();
int Graphics_D3D11_InputLayout_Model_Create(int bump, int skinning);
int Graphics_D3D11_InputLayout_Model_Terminate();
// The element list of the model layout of a bump flag and skinning kind;
// the number of elements (up to 12).
int Graphics_D3D11_InputLayout_ModelElements(int bump, int skinning, D3D11_INPUT_ELEMENT_DESC elements[12]);
// The element list of a standard layout (kind 0 to 6), ended by an entry
// without semantic, and the record size.
const D3D11_INPUT_ELEMENT_DESC* Graphics_D3D11_InputLayout_Elements(int kind, int* recordSize);

// ---- Shader packs and objects -----------------------------------------
int Graphics_D3D11_UnpackBaseShaderCode();
int Graphics_D3D11_FreeBaseShaderCode();
int Graphics_D3D11_UnpackModelShaderCode();
// Whether a slot of the model pack holds a vertex shader (else a pixel shader).
bool Graphics_D3D11_ModelShaderIsVertex(int slot);
int Graphics_D3D11_FreeModelShaderCode();
int Graphics_D3D11_UnpackNormal3DShaderCode();
int Graphics_D3D11_FreeNormal3DShaderCode();
int Graphics_D3D11_Shader_Normal3DDraw_Setup();
int Graphics_D3D11_ShaderObjects_Create();
int Graphics_D3D11_ShaderObjects_ReleaseAll();
int Graphics_D3D11_CreateVertexShaders(const D3D11_SHADER_CODE* codes, ID3D11VertexShader** objects, int count);
int Graphics_D3D11_CreatePixelShaders(const D3D11_SHADER_CODE* codes, ID3D11PixelShader** objects, int count);
// Fills a code table from an unpacked pack (n 16-bit sizes, then the codes);
// 0, or -1 when the sizes run past the pack.
// Builds the three light-combination numberings once.
void Graphics_D3D11_BuildLightCombinationTables();
// The numbers of the light types of lights 0 to 5 (0 off, 1 point, 2 spot,
// 3 directional, never rising from one light to the next): the six-light
// combination, the three-light combination and the three-light class
// combination; -1 for types that rise.
int Graphics_D3D11_SixLightCombination(const int types[6]);
int Graphics_D3D11_ThreeLightCombination(const int types[3]);
int Graphics_D3D11_ThreeLightClassCombination(const int types[3]);
int Graphics_D3D11_IndexShaderCode(const void* pack, unsigned long long packSize, D3D11_SHADER_CODE* table, int n);

// ---- Simple transfer, read-back, common buffers -----------------------
int Graphics_D3D11_TransferRect(ID3D11Texture2D* sourceTexture, ID3D11ShaderResourceView* sourceView,
                                const RECT* sourceRect, ID3D11Texture2D* destinationTexture,
                                ID3D11RenderTargetView* destinationView, const RECT* destinationRect, int bilinear,
                                int alphaBlend, ID3D11VertexShader* vertexShader, ID3D11PixelShader* pixelShader,
                                ID3D11Texture2D* secondTexture, ID3D11ShaderResourceView* secondView,
                                const RECT* secondRect, const float* customVertices, ID3D11Texture2D* thirdTexture,
                                ID3D11ShaderResourceView* thirdView, BYTE thirdWrapSampler);
int Graphics_D3D11_TransferStates_Create();
int Graphics_D3D11_TransferStates_Release();
int Graphics_D3D11_CommonVertexBuffer_Setup(int size);
int Graphics_D3D11_CommonVertexBuffer_Release();

// A mapped read-back of one level of one slice as an image view: the pixels
// stay valid until the staging texture is unmapped and released.
int Graphics_D3D11_MapTextureForRead(ID3D11Texture2D* source, int arraySlice, int mipLevel, const RECT* rect,
                                     BASEIMAGE* image, ID3D11Texture2D** staging);
int Graphics_D3D11_Texture_SetupCommonBuffer(unsigned int size);

int Graphics_D3D11_BatchBuffer_Create();
D3D11_CONSTANT_BUFFER* Graphics_D3D11_ConstantBuffer_Create(int size, int async);
int Graphics_D3D11_ConstantBuffer_Release(D3D11_CONSTANT_BUFFER* buffer);
int Graphics_D3D11_ConstantBuffer_Update(D3D11_CONSTANT_BUFFER* buffer);
int Graphics_D3D11_ConstantBuffer_SetupAll();
int Graphics_D3D11_ConstantBuffer_TerminateAll();
int Graphics_D3D11_CreateDepthBuffer();
int Graphics_D3D11_ReleaseDepthBuffer();
int Graphics_D3D11_ClearDrawTargets();

// ---- Device-state cache -----------------------------------------------
int Graphics_D3D11_State_SetViewport(const D3D11_VIEWPORT* viewport);
int Graphics_D3D11_State_SetViewportRect(float x1, float y1, float x2, float y2);
int Graphics_D3D11_State_SetRenderTarget(ID3D11Texture2D* texture, ID3D11RenderTargetView* view, int index);
int Graphics_D3D11_State_SetDepthStencil(ID3D11Texture2D* texture, ID3D11DepthStencilView* view);
void Graphics_D3D11_State_ApplyRenderTargets();
int Graphics_D3D11_State_SetPSShaderResources(int first, int count, ID3D11ShaderResourceView* const* views);
int Graphics_D3D11_State_SetVertexShader(ID3D11VertexShader* shader, int user);
int Graphics_D3D11_State_SetPixelShader(ID3D11PixelShader* shader, int user);
int Graphics_D3D11_State_SetGeometryShader(ID3D11GeometryShader* shader);
// The shader of a shader handle of the kind (vertex, pixel, geometry),
// waited for when its load is pending, bound as a library shader: -1 for a
// handle that is not a valid shader, one of another kind or one whose
// shader object is missing.
int Graphics_D3D11_State_SetVertexShaderHandle(int handle);
int Graphics_D3D11_State_SetPixelShaderHandle(int handle);
int Graphics_D3D11_State_SetGeometryShaderHandle(int handle);
int Graphics_D3D11_State_ResetVertexShader(int keep);
int Graphics_D3D11_State_ResetGeometryShader();
int Graphics_D3D11_State_SetInputLayout(ID3D11InputLayout* layout);
int Graphics_D3D11_State_SetVertexBuffer(ID3D11Buffer* buffer, UINT stride);
int Graphics_D3D11_State_SetIndexBuffer(ID3D11Buffer* buffer, DXGI_FORMAT format);
int Graphics_D3D11_State_SetPrimitiveTopology(int topology);
int Graphics_D3D11_State_SetVSConstantBuffers(int first, int count, ID3D11Buffer* const* buffers);
int Graphics_D3D11_State_SetPSConstantBuffers(int first, int count, ID3D11Buffer* const* buffers);
int Graphics_D3D11_State_SetCullMode(int mode);
int Graphics_D3D11_State_SetFillMode(int mode);
int Graphics_D3D11_State_SetDepthBias(int bias);
int Graphics_D3D11_State_SetDepthEnable(int enable);
int Graphics_D3D11_State_SetDepthWriteEnable(int enable);
int Graphics_D3D11_State_SetDepthFunc(int function);
int Graphics_D3D11_State_SetBlendMode(int mode, int enable, int source, int destination, int operation, int sourceAlpha,
                                      int destinationAlpha, int alphaOperation, int keepDestAlpha);
int Graphics_D3D11_State_SetFactorColor(const float color[4]);
int Graphics_D3D11_State_SetMulAlphaColor(int flag);
int Graphics_D3D11_State_SetAlphaTestRef(int reference);
int Graphics_D3D11_State_SetAlphaTestFunc(int function);
int Graphics_D3D11_State_SetSampleFilter(int filter, int sampler);
int Graphics_D3D11_State_SetMaxAnisotropy(int value, int sampler);
int Graphics_D3D11_State_SetTextureAddressU(int mode, int sampler);
int Graphics_D3D11_State_SetTextureAddressV(int mode, int sampler);
int Graphics_D3D11_State_SetTextureAddressW(int mode, int sampler);
int Graphics_D3D11_State_SetTextureAddress(int mode, int sampler);
int Graphics_D3D11_State_ApplyBaseState();
void Graphics_D3D11_State_Commit();
void Graphics_D3D11_State_RefreshAll();
// The default texture transform (off), lighting (on, material diffuse and
// specular 0.8, power 20, colours from the vertex, specular on), fog (off,
// mode 0, colour 0, 0 to 1, density 1) and global ambient (0), sent through
// their setters; the default-state routine calls it under its force flag.
// 0, or -1 without a device.
int Graphics_D3D11_State_SetInitialFixedFunctionState();
// Binds the screen's colour target: the sub back buffer when there is one, else
// the main window's back buffer.
void Graphics_D3D11_State_SetScreenRenderTarget();
// Forgets every cached binding (after the device was released).
void Graphics_D3D11_State_ClearBindings();

// ---- Device state objects ---------------------------------------------
// The blend-mode table: shader kind, the render-target blend description
// (columns 1 to 8) and the alpha-test flag of each blend mode index.
extern const int D3D11_BLEND_MODE_TABLE[33][10];
int Graphics_D3D11_State_ApplySamplerStates();
int Graphics_D3D11_State_ApplyRasterizerState();
int Graphics_D3D11_State_ApplyDepthStencilState();
int Graphics_D3D11_State_ApplyBlendState();
int Graphics_D3D11_State_ReleaseSamplerStates();
int Graphics_D3D11_State_ReleaseRasterizerStates();
int Graphics_D3D11_State_ReleaseDepthStencilStates();
int Graphics_D3D11_State_ReleaseBlendStates();

// The cached setters behind the seam's state operations.
int Graphics_D3D11_State_SetDrawMode(int mode);
int Graphics_D3D11_State_SetTextureAddressUVW(int modeU, int modeV, int modeW, int sampler);
int Graphics_D3D11_State_SetTextureTransform(int enable, const MATRIX* matrix);
int Graphics_D3D11_State_SetProjectionMatrix(const MATRIX* matrix);

// ---- Batch, restore and present ---------------------------------------
// Draws the batch out (unless it is dropped), keeps or sets the dimension
// (next -1 keeps it) and leaves the buffer mapped and empty; -1 without a
// device.  With the post flag the flush runs on the main thread.
int Graphics_D3D11_FlushVertex(int nextDimension, int post);
// Releases the device objects, sets the new screen values (change 1) and
// makes the device and the main output window's buffers again.
int Graphics_D3D11_RestoreOrChangeSetup(int change, int width, int height, int colorBits, int refreshRate);
int Graphics_D3D11_SubBackBuffer_Ensure();
// Re-presents the front screen while it stays the draw target, and re-arms
// itself.
void CALLBACK Graphics_D3D11_FrontScreenRepaintTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

}  // namespace ViRer
