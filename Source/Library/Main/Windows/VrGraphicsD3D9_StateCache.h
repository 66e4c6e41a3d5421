// The Direct3D 9 back end's one global record and its device-state cache:
// every state change goes through a setter that compares with the value last
// sent, draws out the batched vertices before a real change, and mirrors
// lighting, fog, material and matrices into the shader constant tables.
#pragma once

#include <cstdint>

#include "Source/Library/Main/VrArchive_.h"
#include "Source/Library/Main/VrModel.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Constants.h"
#include "platform/d3d9/D3D9.h"

namespace ViRer {

inline constexpr int D3D9_STAGE_NUM = 16;
inline constexpr int D3D9_LIGHT_NUM = 256;

// One texture stage as the blend set-up describes it and the cache keeps
// it; -1 in a field leaves that state as it is.
struct GRAPHICS_D3D9_STAGE_INFO {
  IDirect3DBaseTexture9* Texture;  // or a graph handle when the caller says so
  int TextureCoordIndex;
  int ResultTempARG;  // -1 leave, 0 CURRENT, other TEMP
  short AlphaARG1, AlphaARG2, AlphaOP;
  short ColorARG1, ColorARG2, ColorOP;
};

// A caller's complete blend description.
struct GRAPHICS_D3D9_BLEND_INFO {
  int AlphaTestEnable, AlphaRef, AlphaFunc;
  int AlphaBlendEnable, SeparateAlphaBlendEnable;
  int TextureFactor;
  int SrcBlend, DestBlend, BlendOp;
  int SrcBlendAlpha, DestBlendAlpha, BlendOpAlpha;
  unsigned UseTextureStageNum;
  GRAPHICS_D3D9_STAGE_INFO TextureStageInfo[D3D9_STAGE_NUM];
};

struct D3D9_SAMPLER_CACHE {
  int AddressU, AddressV, AddressW;
  int MagFilter, MinFilter, MipFilter;
  int MaxAnisotropy;
};

struct D3D9_TEXTURE_TRANSFORM_CACHE {
  int Use;
  D3DMATRIX Matrix;
};

// The states last sent to the device.
struct GRAPHICS_D3D9_STATE_CACHE {
  int SetNormalMaterial;
  int ForceAll;         // every setter sends, none flushes
  int SettingsChanged;  // read and cleared by the draw preparation
  int CullMode, DepthBias, FillMode, ShadeMode, SamplingMode;
  int FogEnable, FogVertexMode, FogColor;
  float FogStart, FogEnd, FogDensity;
  float Ambient[4];  // red, green, blue, alpha
  int Lighting, SpecularEnable, DiffuseFromVertex, SpecularFromVertex;
  int ZEnable, ZWriteEnable, ZFunc;
  int MaxAnisotropy;  // -1 once the samplers differ
  // Blend render states, as sent.
  int AlphaTestEnable, AlphaRef, AlphaFunc, AlphaBlendEnable, SeparateAlphaBlendEnable, TextureFactor;
  int SrcBlend, DestBlend, BlendOp, SrcBlendAlpha, DestBlendAlpha, BlendOpAlpha;
  int UseTextureStageNum;
  float TextureFactorF[4];
  GRAPHICS_D3D9_STAGE_INFO Stages[D3D9_STAGE_NUM];
  D3D9_SAMPLER_CACHE Samplers[D3D9_STAGE_NUM];
  D3D9_TEXTURE_TRANSFORM_CACHE TextureTransforms[D3D9_STAGE_NUM];
  DWORD FVF;
  IDirect3DVertexDeclaration9* VertexDeclaration;
  IDirect3DVertexShader9* VertexShader;
  int VertexShaderIsLibrary;
  IDirect3DPixelShader9* PixelShader;
  int PixelShaderIsLibrary;
  IDirect3DVertexBuffer9* VertexBuffer;
  int VertexStride;
  IDirect3DIndexBuffer9* IndexBuffer;
  IDirect3DSurface9* RenderTargets[8];
  D3DVIEWPORT9 Viewport;
  RECT ScissorRect;
  D3DMATERIAL9 Material;
  float MaterialTypeParam[4];
  D3DLIGHT9 Lights[D3D9_LIGHT_NUM];
  int LightEnable[D3D9_LIGHT_NUM];
  int LightEnableMaxIndex;
};

// The draw settings of the next primitives (set by the draw preparation).
struct GRAPHICS_D3D9_DRAW_SETTINGS {
  int AlphaChannelFlag;
  int AlphaTestImageFlag;
  int AlphaTestMode;  // D3DCMP value, -1 none
  int AlphaTestRef;
  int BlendMode;
  int CustomBlend[7];  // enable, source, destination, operation, and the three for alpha
  int BlendDirty;
  int TextureDirty;
  int KeepDestAlpha;
  int IgnoreTextureColor;
  int DiffuseColorFlag;
  int DiffuseAlphaFlag;
  int BlendGraphKind;
  int BlendGraphValue;
  int BorderParam, BorderRange;
  float BlendTextureWidth, BlendTextureHeight;
  float InvBlendTextureWidth, InvBlendTextureHeight;
  IDirect3DTexture9* Texture;
  IDirect3DTexture9* BlendTexture;
};

inline constexpr int D3D9_VERTEX_BUFFER_BYTES = 65536;
enum D3D9VertexKind { D3D9_VERTEX_NOTEX = 0, D3D9_VERTEX_TEX = 1, D3D9_VERTEX_BLENDTEX = 2 };

// The 2D vertex batch: one buffer per vertex kind, sent in one draw call.
struct GRAPHICS_D3D9_VERTEX_BATCH {
  alignas(16) BYTE Buffers[3][D3D9_VERTEX_BUFFER_BYTES];
  alignas(16) BYTE Buffer3D[D3D9_VERTEX_BUFFER_BYTES];
  int Kind;
  BYTE* WritePos;
  int VertexCount;
  int PrimitiveType;
  DWORD DrawColor;
  int SuppressDraw;
};

// Shader objects of the library and the light-combination numbering.
struct GRAPHICS_D3D9_SHADER_STATE {
  IDirect3DVertexShader9* Base2DVertexShader;
  IDirect3DPixelShader9* NoTexPixelShaders[7][2];
  IDirect3DPixelShader9* TexPixelShaders[4][7][2][2][2];
  IDirect3DPixelShader9* MaskPixelShader;
  IDirect3DPixelShader9* MaskChannelPixelShaders[4][2];  // a, r, g, b; plain, reverse
  std::uint16_t SixLightIndex[4][4][4][4][4][4];
  BYTE SixLightTypes[84][6];
  std::uint16_t ThreeLightIndex[4][4][4];
  BYTE ThreeLightTypes[20][3];
  std::uint16_t ThreeClassIndex[3][3][3];
  BYTE ThreeClassTypes[10][3];
  int IndexTablesReady;
  int VariantIndexA, VariantIndexB, VariantIndexC, VariantIndexD;
  int UseLight3To5;
  // The expanded packs: 1 and 3 open as archives, 2 as a code table.
  int PackUnpacked;
  void* PackImage[3];
  VRA_Archive BaseArchive;
  VRA_Archive FilterArchive;
  const BYTE* FilterCodes[512];
  std::uint16_t FilterCodeSizes[512];
};

inline constexpr int D3D9_FIXED_DECLARATION_NUM = 12;
inline constexpr int D3D9_MODEL_DECLARATION_NUM = 54;

// The kinds of the format table: 51 texture kinds, then the depth kinds
// 16, 24 and 32 bits.
inline constexpr int D3D9_FORMAT_KIND_NUM = 54;
inline constexpr int D3D9_DEPTH_KIND_16 = 51;

inline constexpr int D3D9_SYSMEM_POOL_SIZE = 2048;

// One plain system-memory surface of the surface pool.
struct D3D9_SYSMEM_SURFACE {
  std::uint8_t Valid;
  std::uint8_t InUse;
  std::int16_t Width;
  std::int16_t Height;
  D3DFORMAT Format;
  int UseCount;
  LONGLONG ReturnTime;  // milliseconds
  IDirect3DSurface9* Surface;
};

// One system-memory texture (or cube texture) of the texture pool.
struct D3D9_SYSMEM_TEXTURE {
  std::uint8_t Valid;
  std::uint8_t InUse;
  std::uint8_t CubeMap;
  std::uint8_t MipCount;
  std::int16_t Width;  // the edge of a cube map
  std::int16_t Height;
  D3DFORMAT Format;
  int UseCount;
  LONGLONG ReturnTime;
  IDirect3DBaseTexture9* Texture;
};

struct GRAPHICS_D3D9_STATE {
  // The Direct3D 9 objects and the device.
  IDirect3D9* Direct3D9;
  IDirect3D9Ex* Direct3D9Ex;
  IDirect3DDevice9* Device;
  IDirect3DDevice9Ex* DeviceEx;
  IDirect3DSwapChain9* SwapChain;
  D3DCAPS9 Caps;
  int ExFailed;
  int ShaderModel2;
  DWORD VertexShaderVersion;
  HMODULE Library;  // "d3d9.dll"
  int BorderPaintCount;

  // What the device was made with and can do.
  int MixedVertexProcessing;
  DWORD HardwareVertexShaderVersion;
  unsigned TextureStageCount;
  int TempRegister;
  int NativeSubtract;
  int VertexShader20, PixelShader20, VertexShader30, PixelShader30;
  int BackBufferLock;  // reading the back buffer by locking it was faster
  float DrawOffsetX, DrawOffsetY;
  int DrawOffsetFlag;
  IDirect3DVolumeTexture9* RgbToMaxBrightTexture;

  // The formats: the back buffer's, and one per texture kind of the front
  // end followed by the three depth kinds (0: the device holds none).
  D3DFORMAT ScreenFormat;
  D3DFORMAT FormatTable[D3D9_FORMAT_KIND_NUM];

  // The screen's surfaces.
  IDirect3DSurface9* BackBufferSurface;
  int SubBackBufferWidth, SubBackBufferHeight;
  IDirect3DTexture9* SubBackBufferTexture;
  IDirect3DSurface9* SubBackBufferSurface;
  D3DFORMAT SubBackBufferFormat;
  IDirect3DSurface9* DepthBufferSurface;
  unsigned DepthBufferWidth, DepthBufferHeight;
  int DepthBufferBits;

  // The system-memory pools and the draw-target lock that reads through them.
  D3D9_SYSMEM_SURFACE SurfacePool[D3D9_SYSMEM_POOL_SIZE];
  int SurfacePoolCount;
  D3D9_SYSMEM_TEXTURE TexturePool[D3D9_SYSMEM_POOL_SIZE];
  int TexturePoolCount;
  int SurfacePoolDumped, TexturePoolDumped;
  IDirect3DSurface9* LockPoolSurface;
  int LockPoolIndex;
  IDirect3DSurface9* LockDirectSurface;

  GRAPHICS_D3D9_STATE_CACHE State;
  int SceneOpen;
  unsigned LastPrepareFlags;
  GRAPHICS_D3D9_DRAW_SETTINGS Draw;
  GRAPHICS_D3D9_VERTEX_BATCH Batch;
  GRAPHICS_D3D9_SHADER_STATE Shader;
  IDirect3DVertexDeclaration9* FixedDeclarations[D3D9_FIXED_DECLARATION_NUM];
  IDirect3DVertexDeclaration9* ModelDeclarations[2][3][9];
  D3D9_SHADER_CONSTANT_INFO Constants;
  // The view matrix last set (the light positions are taken into it) and
  // the front end's four material-type parameters.
  D3DMATRIX ViewMatrix;
  float MaterialTypeParam[4];
  int ShadowMapDrawing;  // a shadow map is the draw target
  // The white 8x8 graph's texture, for the untextured x4 recipes.
  IDirect3DTexture9* WhiteTexture;
  // The front end's user-shader selection as this back end's objects: the
  // vertex and pixel shader and the textures of stages 0 to 15.
  struct {
    IDirect3DVertexShader9* VertexShader;
    IDirect3DPixelShader9* PixelShader;
    IDirect3DBaseTexture9* Textures[D3D9_STAGE_NUM];
  } UserShader;
};

extern GRAPHICS_D3D9_STATE GD3D9;

// The device caps' stage count, at most the cache's 16.
int Graphics_D3D9_MaxStageNum();
// The number of the front end's shadow-map slots in use.
int Graphics_D3D9_ShadowMapSlotCount();
// Whether the device takes D3DTSS_RESULTARG.
bool Graphics_D3D9_SupportsResultArg();
// A spot light's 1 / (cos(theta / 2) - cos(phi / 2)), 100000 when the two
// cones (nearly) meet.
float Graphics_D3D9_SpotFactor(const D3DLIGHT9& light);
// Draws out the batched vertices and a pending model draw (unless under
// force-all) before a state really changes.
void Graphics_D3D9_State_FlushBeforeChange();

int Graphics_D3D9_State_SetCullMode(int mode);
int Graphics_D3D9_State_SetDepthBias(int bias);
int Graphics_D3D9_State_SetFillMode(int mode);
int Graphics_D3D9_State_SetShadeMode(int mode);
int Graphics_D3D9_State_SetZEnable(int enable);
int Graphics_D3D9_State_SetZWriteEnable(int enable);
int Graphics_D3D9_State_SetZFunc(int function);
int Graphics_D3D9_State_SetSpecularEnable(int enable);
int Graphics_D3D9_State_SetLighting(int enable);
int Graphics_D3D9_State_SetDiffuseMaterialSource(int fromVertex);
int Graphics_D3D9_State_SetSpecularMaterialSource(int fromVertex);
int Graphics_D3D9_State_SetAmbient(DWORD color);
int Graphics_D3D9_State_SetFogEnable(int enable);
int Graphics_D3D9_State_SetFogVertexMode(int mode);
int Graphics_D3D9_State_SetFogColor(DWORD color);
int Graphics_D3D9_State_SetFogStartEnd(float start, float end);
int Graphics_D3D9_State_SetFogDensity(float density);
int Graphics_D3D9_State_SetLightEnable(int slot, int enable);
int Graphics_D3D9_State_SetLight(int slot, const D3DLIGHT9* light);
int Graphics_D3D9_State_SetMaterial(const D3DMATERIAL9* material);
int Graphics_D3D9_State_SetViewMatrix(const D3DMATRIX* matrix);
int Graphics_D3D9_State_SetWorldMatrix(const D3DMATRIX* matrix);
int Graphics_D3D9_State_SetSamplingMode(int mode);
int Graphics_D3D9_State_SetSampleFilter(int sampler, int kind, int value);
int Graphics_D3D9_State_SetMaxAnisotropy(int value, int sampler);
int Graphics_D3D9_State_SetTextureAddress(int mode, int sampler);
int Graphics_D3D9_State_SetTextureAddressU(int mode, int sampler);
int Graphics_D3D9_State_SetTextureAddressV(int mode, int sampler);
int Graphics_D3D9_State_SetTextureAddressW(int mode, int sampler);
int Graphics_D3D9_State_SetTextureAddressUVW(int modeU, int modeV, int modeW, int sampler);
int Graphics_D3D9_State_SetTextureTransform(int use, const D3DMATRIX* matrix, int stage);
int Graphics_D3D9_State_SetScissorRect(const RECT* rect);
int Graphics_D3D9_State_SetViewport(const D3DVIEWPORT9* viewport);
int Graphics_D3D9_State_SetViewportRect(int x1, int y1, int x2, int y2);
int Graphics_D3D9_State_SetRenderTarget(IDirect3DSurface9* surface, int index);
int Graphics_D3D9_State_SetFVF(DWORD fvf);
int Graphics_D3D9_State_SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration);
int Graphics_D3D9_State_SetModelVertexDeclaration(int bump, int skinning, int extraSets);
int Graphics_D3D9_State_SetVertexShader(IDirect3DVertexShader9* shader, int isLibrary);
int Graphics_D3D9_State_SetPixelShader(IDirect3DPixelShader9* shader, int isLibrary);
// The shader object of a shader handle of the right kind (0 vertex, 1
// pixel), set as a user shader; -1 for a bad handle or the wrong kind.
int Graphics_D3D9_State_SetVertexShaderByHandle(int handle);
int Graphics_D3D9_State_SetPixelShaderByHandle(int handle);
int Graphics_D3D9_State_ResetVertexShader(int keepLibrary);
int Graphics_D3D9_State_ResetPixelShader(int keepLibrary);
int Graphics_D3D9_State_ResetTexCoordIndex();
int Graphics_D3D9_State_SetVertexBuffer(IDirect3DVertexBuffer9* buffer, int stride);
int Graphics_D3D9_State_SetIndexBuffer(IDirect3DIndexBuffer9* buffer);
int Graphics_D3D9_State_SetBaseState();
void Graphics_D3D9_BeginScene();
void Graphics_D3D9_EndScene();
void Graphics_D3D9_Shader_UpdateVariantIndexes();
void Graphics_D3D9_State_UpdateLightAmbientConstants();

// The starting values of the cache, written when the device is made.
void Graphics_D3D9_State_InitializeCache(int screenWidth, int screenHeight);

}  // namespace ViRer
