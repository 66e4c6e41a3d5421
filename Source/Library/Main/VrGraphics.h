// The graphics front end: the device kind, the graphics system record and
// screen settings, the graph handle record and its image source, the draw
// state and its setters, the draw target and draw area, graph creation and
// image transfer, the screen flip and the device restore.
#pragma once

#include "platform/base/WinTypes.h"
#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrMath.h"
#include "Source/Library/Main/VrMemImg.h"

struct BITMAPINFO;

namespace ViRer {

enum GraphicsDeviceKind {
  GRAPHICS_DEVICE_NONE = 0,
  GRAPHICS_DEVICE_D3D9 = 1,
  GRAPHICS_DEVICE_D3D11 = 2,
};

struct GRAPHICS_SYSTEM_STATE {
  int DeviceKind;      // GraphicsDeviceKind
  int HardwareActive;  // 1 once the device set-up succeeded
  int ShadersUsable;   // programmable shaders available and usable
  int StandardShadersReady;
  int BGRAVertexColor;
  int NativeSubtractBlend;
  int SquareTextureOnly;
  int NonPow2Conditional;
  int Pow2Required;
  int NoHalfPixelOffset;
  int MaxTextureWidth;
  int MaxTextureHeight;
  int MaxTextureSize;
  int RenderTargetCount;
  int MultiRenderTargets;
  RECT FullScreenDisplayRect;
  int FlushRequestCount;  // batched-vertex flushes asked of the back end
  int Started;            // the back end's first stage succeeded
  int Terminating;        // TerminateGraphicsSystem runs
  int SoftwareWanted;     // no Direct3D device is tried
  int Direct3D11NotAllowed;
  int Direct3D9ExNotAllowed;  // read when the Direct3D 9 object is made
  int GDIDrawingAllowed;      // the window may draw with GDI over a Direct3D 9 device
  void (*RestoreCallback)();  // run after the device was restored
  int FrameCounter;
  int FrameCounterAtFlip;
  LONGLONG FlipTime;
  LONGLONG PreviousFlipTime;
  int InFlip;
  int InModeChange;
  int PreviousScreenWidth, PreviousScreenHeight;
};

struct GRAPHICS_SCREEN_SETTINGS {
  int Width;
  int Height;
  int ColorBits;
  int RefreshRate;  // 0: 60 to the swap chain
  int SampleCount;
  int SampleQuality;
  int FullScreenResolutionMode;
  int RequestedFullScreenResolutionMode;
  RECT FullScreenScaleRect;
  int DisplayModeWidth;
  int DisplayModeHeight;
  int ScalingFilter;  // 1 nearest, otherwise linear
  int Emulation320x240;
  int VSync;
  int BackgroundColor[4];  // red, green, blue, alpha 0..255
  int DrawCallCount;
  int DepthBits;  // screen depth buffer: 16, 24 or 32 (0: not chosen)
};

inline constexpr int GRAPH_HANDLE_TYPE = 1;
inline constexpr int GRAPH_HANDLE_MAX = 0x40000;
inline constexpr int GRAPH_FIXED_DRAW_ENTRIES = 4;
inline constexpr int RENDER_TARGET_MAX = 8;
inline constexpr int DRAW_TARGET_BACK = -2;
inline constexpr int DRAW_TARGET_FRONT = -4;
inline constexpr int NO_DEPTH_GRAPH = -2;

// What the back end must create for an image (19 one-byte fields).
struct GRAPH_FORMAT_INFO {
  BYTE Textures;            // 0: hardware textures
  BYTE CubeMap;             // 1
  BYTE AlphaChannel;        // 2
  BYTE Drawable;            // 3
  BYTE SystemMemory;        // 4
  BYTE TextureOption[3];    // 5, 6, 7
  BYTE CompressionKind;     // 8
  BYTE MipLevels;           // 9
  BYTE UseTransColor;       // 10
  BYTE FloatChannels;       // 11
  BYTE ColorBits;           // 12
  BYTE ChannelCount;        // 13
  BYTE ChannelBits;         // 14
  BYTE BlendGraph;          // 15
  BYTE PaletteImage;        // 16
  BYTE MultiSampleCount;    // 17
  BYTE MultiSampleQuality;  // 18
};
static_assert(sizeof(GRAPH_FORMAT_INFO) == 19);

// One texture of an image source: its place and used size in the image,
// its own size and the back end's objects for it.
struct GRAPH_IMAGE_TEXTURE {
  int X, Y;
  int UsedWidth, UsedHeight;
  int TextureWidth, TextureHeight;
  void* BackEnd;
};

// The pixels of one image, shared by every graph cut out of it.
struct GRAPH_IMAGE_SOURCE {
  int RefCount;
  int FormatIndex;
  GRAPH_FORMAT_INFO Format;
  DWORD TransColor;
  int Width, Height;
  int DepthBuffer;
  int DepthFormat;  // 0 16-bit, 1 24-bit, 2 32-bit
  int MovieHandle;
  int MipCount;
  int TextureCount;
  int Restored;                     // set while ReloadAllGraphs has refilled it whole
  MEMIMG Memory;                    // software mode: the image itself
  GRAPH_IMAGE_TEXTURE Textures[1];  // TextureCount entries
};

struct GRAPH_RELOAD_INFO {
  WCHAR* FileName;
  BASEIMAGE* Image;
  BASEIMAGE* AlphaImage;
  void* FileImage;
  int FileImageSize;
  void* AlphaFileImage;
  int AlphaFileImageSize;
  int Mirror;
  int BaseImageLoadOption;
  int GraphLoadOption;
  int RefCount;
};

// The part of one texture that a graph draws.
struct GRAPH_TEXTURE_DRAW_ENTRY {
  int DestX, DestY;
  float DestXF, DestYF;
  int SrcX, SrcY;
  float SrcXF, SrcYF;
  int Width, Height;
  float WidthF, HeightF;
  float Corners[4][4];  // x, y, u, v
  BYTE CornerFlags[4];
  GRAPH_IMAGE_TEXTURE* Texture;
};

struct GRAPH_HANDLE_RECORD {
  HandleHeader Header;
  int* DeleteFlag;
  GRAPH_RELOAD_INFO* Reload;
  int PictureX, PictureY;
  float PictureXF, PictureYF;
  GRAPH_IMAGE_SOURCE* Source;
  int UseX, UseY;
  float UseXF, UseYF;
  int Width, Height;
  float WidthF, HeightF;
  void* WorkBlock[2];
  int KeepOnDeleteAll;
  int LibraryInternal;
  int ReleaseOnReset;
  MEMIMG SoftImage;  // software mode: the view of the graph's rectangle
  int DrawEntryCount;
  GRAPH_TEXTURE_DRAW_ENTRY DrawEntries[GRAPH_FIXED_DRAW_ENTRIES];  // more in an enlarged record
};

// How a graph is to be made (32 ints).
struct GRAPH_SETUP_PARAMS {
  int TransColor;
  int ColorBits;
  int FloatChannels;
  int ChannelCount;
  int ChannelBits;
  int UseTransColor;
  int AlphaChannel;
  int CubeMap;
  int BlendGraph;
  int TextureOption[3];
  int Drawable;
  int DrawableAlpha;
  int DrawableFloat;
  int DepthBufferWanted;
  int DrawableMipLevels;
  int DrawableChannelCount;
  int DepthBits;
  int MultiSampleCount;
  int MultiSampleQuality;
  int MipLevels;
  int MaxTextureSize;
  int Spare;
  int NoAlphaImageFile;
  int NoPaletteTexture;
  int KeepOnDeleteAll;
  int LibraryInternal;
  int WantedHandle;
  int* HandleTable;
  int HandleTableCount;
  int ExactSingleTexture;
};

struct RENDER_TARGET_SLOT {
  int Target;
  int SurfaceIndex;
  int MipLevel;
};

struct GRAPHICS_DRAW_STATE {
  int Depth2D[4];  // enable, write, compare function, bias
  int Depth3D[4];
  int DrawAreaEmpty;
  int FillMode;
  int CullMode;
  int TextureAddressU[16], TextureAddressV[16], TextureAddressW[16];
  int FogEnable;
  int FogMode;
  int FogColor;
  float FogStart, FogEnd;
  float Depth2DZ;
  int SamplingMode;
  int MaxAnisotropy;
  int BlendMode;
  int BlendParam;
  int BlendGraph;
  int BlendGraphBorder;
  int BlendGraphRange;
  int BlendGraphX, BlendGraphY;  // offset of the blend graph
  int BlendGraphPosMode;         // 1: placed on the screen, else following the drawn graph
  int AlphaTestMode;
  int AlphaTestRef;
  BYTE Bright[3];  // blue, green, red
  int AddColor[3];
  float AddColorF[3];
  int BackgroundSet;
  int Changed;
  RENDER_TARGET_SLOT Targets[RENDER_TARGET_MAX];
  int TargetWidth, TargetHeight;
  RECT RequestedDrawArea;
  RECT DrawArea;
  float DrawAreaF[4];
  int NoClip;  // 1: the image draws take their tiles as already cut to the draw area
  double Viewport[4][4], ViewportInverse[4][4];
  float ViewportF[4][4], ViewportInverseF[4][4];
  int DepthGraph;
  int DrawTargetAlpha;  // the draw target is a graph with an alpha channel
  // Read by the Direct3D 11 draw preparation; zero is "nothing changed,
  // nothing switched".
  int LightingOff;
  int LightSetChanged;
  int MaterialChanged;         // cleared by the back end
  float Material[17];          // diffuse, ambient, specular, emissive (RGBA), power
  int MaterialColorSource[2];  // diffuse, specular: 0 from the vertex colour
  int SpecularOff;
  int CopyBlend;
  int IgnoreColor;
  int KeepTargetAlpha;
  int BlendCustom[7];
  int TextureTransformUse;
  float TextureTransform[4][4];
  int TextureTransformApplied;  // set by the back end
};

// Options read when graphs are created.
struct GRAPH_CREATE_OPTIONS {
  DWORD TransColor;
  int UseAlphaImageFile;
  int NoPaletteTexture;
  int DecoderOption;
  int LibraryInternal;
  int UseTransColor;
  int VSyncOff;
  int NewGraphColorBits;
};

extern GRAPHICS_SYSTEM_STATE g_GraphicsSystem;
extern GRAPHICS_DRAW_STATE g_DrawState;
extern GRAPH_CREATE_OPTIONS g_GraphCreateOptions;
extern GRAPHICS_SCREEN_SETTINGS g_GraphicsScreen;

// Restores the record and the settings to their values at process start
// (640 x 480, 32 bits, vertical sync on, device kind Direct3D 11).
void Graphics_ResetSettings();

// ---- dispatch: one back end per device kind
int Graphics_Dispatch_InitializeFirstStage();
int Graphics_Dispatch_InitializeSecondStage();
int Graphics_Dispatch_InitializeDeviceStates();
int Graphics_Dispatch_Terminate();
int Graphics_Dispatch_Present();
int Graphics_Dispatch_FlushVertices(int postToMainThread);
int Graphics_Dispatch_ResetDrawStates();
int Graphics_Dispatch_IsDeviceReady();
int Graphics_Dispatch_ReleaseDeviceObjects();
// The front end's part of a restore once the back end made its device
// objects again (called by the back end's restore).
void RestoreFrontEndAfterDeviceChange();
// Leaves (0) or enters exclusive full screen on the device's swap chain.
int Graphics_Dispatch_SetFullscreenState(int fullScreen);
// 200, 400 or 500 by what the device's shaders can do; 0 without a device.
int Graphics_Dispatch_GetShaderModelLevel();
// What sets the device kinds apart for the front end: texels that need no
// half-pixel offset, full screen switched by the back end's swap chain, a
// screen-mode change that keeps the graphs, and plain colours that compose
// through an alpha target as on the screen (1 or 0 each).
int Graphics_Dispatch_NeedsNoHalfPixelOffset();
int Graphics_Dispatch_OwnsFullscreenState();
int Graphics_Dispatch_ChangesScreenModeInPlace();
int Graphics_Dispatch_CanComposeThroughAlphaTarget();
// One level of one face of a single-texture graph source read back from its
// texture into a new image; 0, or -1 (always without a device).
int Graphics_Dispatch_ReadTextureLevel(const GRAPH_IMAGE_SOURCE* source, int face, int mip, BASEIMAGE* image);
int Graphics_Dispatch_RestoreOrChangeScreen(int change, int width, int height, int colorBits, int refreshRate);
int Graphics_Dispatch_CreateImageTextures(GRAPH_IMAGE_SOURCE* source, int async);
int Graphics_Dispatch_ReleaseImageTextures(GRAPH_IMAGE_SOURCE* source);
int Graphics_Dispatch_TransferImageToTexture(const RECT* rect, int x, int y, GRAPH_IMAGE_SOURCE* source,
                                             const BASEIMAGE* image, const BASEIMAGE* alphaImage);
int Graphics_Dispatch_ClearDrawTarget(const RECT* rect);
// -1 for a drawable graph the back end cannot draw into, else 0.
int Graphics_Dispatch_CheckDrawTarget(int target);
int Graphics_Dispatch_ResolveDrawTarget();
int Graphics_Dispatch_SetRenderTarget(int target, int surface, int mip, GRAPH_HANDLE_RECORD* graph,
                                      GRAPH_HANDLE_RECORD* previous);
int Graphics_Dispatch_AfterSetDrawTarget(int target);
// A light and a material as the front end hands them to the device.
struct LIGHT_PARAM {
  int Type;  // 1 point, 2 spot, 3 directional
  float Diffuse[4], Specular[4], Ambient[4];
  VECTOR Position, Direction;
  float Range, Falloff, Attenuation0, Attenuation1, Attenuation2, Theta, Phi;
};

struct MATERIAL_PARAM {
  float Diffuse[4], Ambient[4], Specular[4], Emissive[4];
  float Power;
};
struct MATRIX;
int Graphics_Dispatch_SetLightEnable(int light, int flag);
int Graphics_Dispatch_SetLightState(int light, const LIGHT_PARAM* param);
int Graphics_Dispatch_SetLighting(int flag);
int Graphics_Dispatch_SetMaterial(const MATERIAL_PARAM* material);
int Graphics_Dispatch_SetTextureTransform(int enable, const MATRIX* matrix);
int Graphics_Dispatch_SetViewMatrix(const MATRIX* matrix);
int Graphics_Dispatch_SetWorldMatrix(const MATRIX* matrix);
int Graphics_Dispatch_SetProjectionMatrix(const MATRIX* matrix);
int Graphics_Dispatch_CopyDrawTargetRect(int source, const RECT* rect, int x, int y, int destination);
int Graphics_Dispatch_PresentFrontScreen();
int Graphics_Dispatch_SetShaderRenderTarget(int slot, int graph, int surface, int mip);
int Graphics_Dispatch_ApplyDepthBuffer();
int Graphics_Dispatch_SetDrawArea(int left, int top, int right, int bottom);
int Graphics_Dispatch_SetDrawMode(int mode);
int Graphics_Dispatch_SetDiffuseColor();
int Graphics_Dispatch_SetAddColor(int red, int green, int blue);
int Graphics_Dispatch_SetTextureAddressMode(int modeU, int modeV, int stage);
int Graphics_Dispatch_SetFogEnable(int flag);
int Graphics_Dispatch_SetFogMode(int mode);
int Graphics_Dispatch_SetFogColor(int color);
int Graphics_Dispatch_SetFogStartEnd(float start, float end);
int Graphics_Dispatch_SetBlendGraph(GRAPH_HANDLE_RECORD* graph, int kind, int border, int range);
int Graphics_Dispatch_UnbindStreams();
// A removed device is made again and the graphs restored; 1 when that ran.
int Graphics_Dispatch_CheckDeviceLost();
// Fills every texture of a drawable graph (0), 2 for a graph that is not
// drawable (the caller then transfers a filled image).
int Graphics_Dispatch_FillImage(GRAPH_HANDLE_RECORD* graph, int red, int green, int blue, int alpha);
// 0xFFRRGGBB of the current draw target's pixel, or -1.
int Graphics_Dispatch_GetPixelColor(int x, int y);
int Graphics_Dispatch_CheckShaderRenderTarget(int slot, GRAPH_HANDLE_RECORD* graph);
struct SHADER_HANDLE_RECORD;
struct SHADER_CONSTANT_BUFFER_HANDLE_RECORD;
struct SHADOWMAP_HANDLE_RECORD;
int Graphics_Dispatch_CreateShaderRenderSurface(SHADER_HANDLE_RECORD* shader, GRAPH_HANDLE_RECORD* graph);
int Graphics_Dispatch_SetViewMatrixDirect(const MATRIX* matrix);
int Graphics_Dispatch_SetWorldMatrixDirect(const MATRIX* matrix);
int Graphics_Dispatch_SetMaxAnisotropy(int value);
int Graphics_Dispatch_ApplyShadowMaps();
int Graphics_Dispatch_ApplyShadowMapParams();
int Graphics_Dispatch_RefreshShaderSelection();
int Graphics_Dispatch_SetGDIDialogMode(int flag);
int Graphics_Dispatch_TrimSystemMemoryPools();
// Handles of shaders, constant buffers, shadow maps and vertex and index
// buffers.  The buffer records have no device object in this build.
struct VERTEX_BUFFER_HANDLE_RECORD;
struct INDEX_BUFFER_HANDLE_RECORD;
int Graphics_Dispatch_CreateShader(int handle, int kind, void* code, int size, int option, int async);
int Graphics_Dispatch_ReleaseShader(SHADER_HANDLE_RECORD* shader);
int Graphics_Dispatch_ReleaseConstantBuffer(SHADER_CONSTANT_BUFFER_HANDLE_RECORD* buffer);
int Graphics_Dispatch_ReleaseShadowMap(SHADOWMAP_HANDLE_RECORD* shadowMap);
int Graphics_Dispatch_SetVertexBufferData(VERTEX_BUFFER_HANDLE_RECORD* buffer, int first, const void* data, int count);
int Graphics_Dispatch_SetIndexBufferData(INDEX_BUFFER_HANDLE_RECORD* buffer, int first, const void* data, int count);
int Graphics_Dispatch_ReleaseIndexBuffer(INDEX_BUFFER_HANDLE_RECORD* buffer);

// ---- device choice (before start; -1 once started) and GDI drawing
int AllowDirect3D9Ex(int flag);
// Lets the window draw with GDI over a Direct3D 9 device (dialog-box mode).
int SetAllowGDIDrawing(int flag);
int IsGDIDrawingAllowed();
// The DirectDraw 7 object of the software renderer's vertical-sync wait;
// none is made in this build.
void* GetDirectDraw7Object();

// Moves the current flip time to the previous one and reads the counter.
void Graphics_MarkFlipTime();

// ---- graph handles
int IsValidGraphHandle(int handle);
GRAPH_HANDLE_RECORD* GetGraphRecord(int handle, int noWait);
int SetGraphReleaseOnReset(int handle, int flag);
int ReleaseResetFlaggedGraphs();
int SetGraphDeleteFlagPointer(int handle, int* flag);
int GetGraphHandleSize(int handle, int* width, int* height);
// The size of the texture holding the graph (the graph's own size without
// textures), or of a shadow map; -1 for an invalid handle.
int GetGraphTextureSize(int handle, int* width, int* height);
int RegisterGraphHandleType();
int UnregisterGraphHandleType();

// ---- draw state
int ResetDrawStateDefaults();

// The draw settings a routine saves before it draws with its own: the
// device choice, background colour, blending, sampling, vertical sync, draw
// target and area, texture address modes, anisotropy and cull mode.
struct DRAW_SETTINGS_SNAPSHOT {
  int Hardware;
  int Reserved;
  int Background[4];
  int BlendMode, BlendParam;
  int SamplingMode;
  int VSyncWanted;
  int DrawTarget;
  RECT DrawArea;
  int TextureAddress[3][16];  // U, V, W of each stage
  int MaxAnisotropy;
  int CullMode;
};
int SaveDrawSettings(DRAW_SETTINGS_SNAPSHOT* snapshot);
// Puts the settings back; vertical sync and the device choice only before
// the library has started, the W address modes not at all.
int RestoreDrawSettings(const DRAW_SETTINGS_SNAPSHOT* snapshot);
int SetAlphaTestForDraw(int mode, int reference);
int SetFogEnableFlag(int flag);
int SetUseDepthBuffer(int flag);
int SetDrawAdditiveColor(int red, int green, int blue);
int SetStageTextureAddressModes(int modeU, int modeV, int stage);
int SelectBlendGraph(int handle, int kind, int parameter1, int parameter2);
int SelectBlendGraphWithBorder(int handle, int border, int range);
int SetDrawTransparentColor(int red, int green, int blue);
int SetVSyncWait(int flag);
int SetLibraryGraphFlag(int flag);
int FlushPendingDrawBatches();
int BeginSubtractiveBlendEmulation(int left, int top, int right, int bottom);
int EndSubtractiveBlendEmulation(int left, int top, int right, int bottom);

// ---- draw target and draw area
int ApplyDrawArea(int left, int top, int right, int bottom);
// Stores the draw area in both its integer and float forms (no clipping, no
// device call).
void StoreDrawAreaRect(const RECT& area);
int SetShaderRenderTarget(int slot, int graph, int surface, int mip);
// Makes the device use the depth buffer of the current draw target.
int ApplyDrawTargetDepthBuffer();

// ---- graph creation
int InitGraphSetupParams(GRAPH_SETUP_PARAMS* setup, int colorBits, int alpha, int useTransColor);
// A drawable work texture's setup: as a plain one without transparent
// colour or texture option 1, drawable with the alpha given.
int InitWorkTextureSetupParams(GRAPH_SETUP_PARAMS* setup, int colorBits, int alpha);
int CaptureGraphSetupParams(GRAPH_SETUP_PARAMS* setup);
int BuildGraphFormatInfo(GRAPH_FORMAT_INFO* info, const GRAPH_SETUP_PARAMS* setup, int width, int height, int alpha,
                         int paletteFlag, int paletteBits, int compression, int mipLevels);
// Texture sizes along one axis; returns their count (at most 32 entries).
int ListTextureSizes(int size, int* sizes, int allowSplit, int forcePow2, int maxOverride, int blockAligned);
int SelectTextureColorFormatIndex(const GRAPH_FORMAT_INFO* info);
int CreateBlankGraph(const GRAPH_SETUP_PARAMS* setup, int width, int height, int flag, int paletteFlag, int paletteBits,
                     int async, void* job);
int CreateBlankImageGraph(int width, int height, int flag);
int CreateRenderTargetGraph(int width, int height, int alpha);
// 1 when a one-byte image of 8-bit palette entries becomes a graph of
// palette indices (memory images only), else 0.
int UsesPaletteImage(const GRAPH_SETUP_PARAMS& setup, const BASEIMAGE* image, const BASEIMAGE* alphaImage);
int SetupGraphImageSource(const GRAPH_SETUP_PARAMS* setup, int handle, int width, int height, int alpha,
                          int paletteFlag, int paletteBits, int compression, int mipLevels, void* job);
int MakeGraphFromBaseImage(const BASEIMAGE* image, const BASEIMAGE* alphaImage, int textureFlag, void* job);
int BltBaseImageToGraphImage(const RECT* sourceRect, int x, int y, int handle, const BASEIMAGE* image,
                             const BASEIMAGE* alphaImage, int blendGraph, int option, int mode, void* job);
int IsGraphRenderTarget(int handle);
// Marks the graph's textures and fills one draw entry per texture part;
// the record may be enlarged (and move) when it needs more than four.
int BuildGraphTextureDrawInfo(int handle);
// Sub-graphs: the new graph shares the parent's image source and reload
// information at an offset inside the parent.
int DeriveGraph(int handle, int floatFlag, int x, float xF, int y, float yF, int width, float widthF, int height,
                float heightF, int parent, void* job);
int DeriveGraphChecked(int handle, int floatFlag, int x, float xF, int y, float yF, int width, float widthF, int height,
                       float heightF, int parent, void* job);
int CreateDerivedGraph(int floatFlag, int x, float xF, int y, float yF, int width, float widthF, int height,
                       float heightF, int parent, void* job);
int FillGraph(int handle, int red, int green, int blue, int alpha);
int CopyDrawTargetRectToGraph(int source, int, int, int left, int top, int right, int bottom, int x, int y,
                              int destination);
int GetWhiteTextureGraph();
int GetSSAONoiseGraph();

// ---- screen
int ConvWindowToScreenPos(int x, int y, int* screenX, int* screenY);
int ConvScreenToWindowPos(int x, int y, int* windowX, int* windowY);
int ResetGraphicsDevice();
int RunGraphRestoreHandler();
// Changes the screen size, colour bits and refresh rate (-1 keeps one);
// without a force flag an unchanged mode does nothing.
int ChangeGraphicsScreenMode(int width, int height, int colorBits, int force, int refreshRate, int forceRefresh);
// Before start only: the 320 x 240 screen shown scaled (mode 1).
int SetQuarterScreenEmulation(int flag);
// 0 desktop, 1 desktop when large enough, 2 native multiple, 3 scaled.
int SelectFullScreenResolutionMode(int mode);

// ---- restore: the kept source images of graphs
// Keeps copies of the images a graph was made from, for ReloadAllGraphs.
int KeepGraphReloadImages(int handle, const BASEIMAGE* image, const BASEIMAGE* alphaImage);
// The default restore: every graph with reload information gets its pixels
// back; a failing graph is skipped.
int ReloadAllGraphs();

int GetEffectiveScreenSize(int* width, int* height);
int SetScreenSizeValues(int width, int height);
int GetFullScreenResolutionMode();
// Stores the current desktop mode of the main window's display as the
// full-screen display mode.
int SelectFullScreenDisplayMode();
struct DISPLAY_MODE {
  int Width, Height, ColorBits, RefreshRate;
};
// The display mode of a list for a screen of that size, bits and refresh
// under a resolution mode (1 desktop when large enough, 2 native multiple,
// 3 largest); stores the mode in effect and returns the mode's index, or -1
// for the desktop mode (the desktop is entry desktopIndex of the list).
int ChooseFullScreenDisplayMode(const DISPLAY_MODE* modes, int count, const DISPLAY_MODE* desktop,
                                const DISPLAY_MODE& screen, int resolutionMode, int* effectiveMode);
// The largest rectangle of the screen's aspect centred in the display mode.
int ComputeFullScreenScaleRect();
// Orders the rectangle (right at least left, bottom at least top), then
// moves each edge into the clip rectangle.
int ClipRectToRect(RECT* rect, const RECT* clip);
int ComputeMipLevelSize(int width, int height, int level, int* levelWidth, int* levelHeight);

// The library's graphics step: starts the Direct3D 11 device on the main
// window and ends it.
int InitializeGraphicsSystem();
int TerminateGraphicsSystem();
// One screen flip: clears the screen to the background colour and presents.
int ScreenFlip();
// The window's repaint: the front screen brought up to date, then a flip.
int RepaintScreen();

// ---- graphs from image files
// How graphs are decoded and made: the decoder's options, the setup, the
// decoder option (passed to the decoder as its skip-colour-key flag), two
// spare options and the no-reload-info option (0: graphs keep reload
// information).
struct GRAPH_LOAD_PARAMS {
  BASEIMAGE_LOAD_PARAMS Image;
  GRAPH_SETUP_PARAMS Setup;
  int DecoderOption;
  int SpareOption[2];
  int NoReloadInfo;
};
// The decoder's defaults, the captured setup and the current decoder option.
int InitGraphLoadParams(GRAPH_LOAD_PARAMS* params);

// One load request. Loads run at once on the calling thread; the record is
// whole, so that a loader thread could run a copy of it later.
struct GRAPH_LOAD_JOB {
  GRAPH_LOAD_PARAMS Params;
  int Reload;      // 1: fill existing graphs, 0: make new ones
  int Handle;      // -1 before allocation
  int BaseHandle;  // the whole picture while it is divided, -1 when none
  const WCHAR* Path;
  const void* FileImage;
  int FileImageSize;
  const void* AlphaFileImage;
  int AlphaFileImageSize;
  const ::BITMAPINFO* BitmapInfo;
  const void* Bitmap;
  const ::BITMAPINFO* AlphaBitmapInfo;
  const void* AlphaBitmap;
  const BASEIMAGE* Image;  // given images: used as they are
  const BASEIMAGE* AlphaImage;
  // division
  int CellCount, Columns, Rows;
  int FloatPosition;
  int CellWidth;
  float CellWidthF;
  int CellHeight;
  float CellHeightF;
  int StepX;  // 0: the cell width
  float StepXF;
  int StepY;  // 0: the cell height
  float StepYF;
  int* Handles;
  int TextureFlag, Mirror, SurfaceMode;
};
// A job with the current load parameters, no source and no handles.
int InitGraphLoadJob(GRAPH_LOAD_JOB* job);
// Runs a single-graph load: the new handle, 0 for a reload, or -1.
int RunGraphLoadJob(GRAPH_LOAD_JOB* job);
// Runs a division: 0 or -1; the job's handle array holds the cells (-1
// entries after a failed new load).
int RunDivGraphLoadJob(GRAPH_LOAD_JOB* job);

int LoadGraphFromFile(const char* path, int flag);
int LoadGraphFromFileW(const WCHAR* path, int flag);
int LoadGraphFromFileEx(const char* path, int textureFlag, int mirror, int surfaceMode);
int LoadGraphFromFileExW(const WCHAR* path, int textureFlag, int mirror, int surfaceMode);
// A graph made as a blend graph (for transitions).
int LoadBlendImageGraph(const char* path);
int LoadBlendImageGraphW(const WCHAR* path);
int CreateGraphFromMemoryImageWithLoadParams(const GRAPH_LOAD_PARAMS* params, int reload, int graph, const void* data,
                                             int size, const void* alphaData, int alphaSize, int textureFlag,
                                             int mirror, int async);
int CreateGraphFromBaseImageWithLoadParams(const GRAPH_LOAD_PARAMS* params, int reload, int graph,
                                           const BASEIMAGE* image, const BASEIMAGE* alphaImage, int textureFlag,
                                           int mirror, int async, void* job);
// A division: count cells of CellWidth x CellHeight, Columns per row.
struct DIV_GRAPH_LAYOUT {
  int Count, Columns, Rows;
  int CellWidth, CellHeight;
};
// The division core over the job's cell handles (allocated, or existing for
// a reload): the base graph (job->BaseHandle) holds the whole picture and
// the cells are cut out of it (columns right to left when mirrored); a
// reload refills the cells.
int CreateDivGraphFromGraphImage(GRAPH_LOAD_JOB* job, const BASEIMAGE* image, const BASEIMAGE* alphaImage);
// Cell positions in the picture, then one transfer into a shared source or
// one per cell.
int TransferImageToDividedGraphs(const GRAPH_LOAD_JOB& job, const BASEIMAGE* image, const BASEIMAGE* alphaImage);
int LoadDivGraphFromFileW(const WCHAR* path, const DIV_GRAPH_LAYOUT& layout, int* handles, int mirror);
// Fills existing cell graphs from the file again (the handle array's graphs).
int ReloadDivGraphFromFileW(const WCHAR* path, const DIV_GRAPH_LAYOUT& layout, const int* handles, int mirror);
int LoadDivGraphFromMemoryImage(const GRAPH_LOAD_PARAMS* params, int reload, const void* data, int size, int count,
                                int columns, int rows, int floatFlag, int cellWidth, float cellWidthF, int cellHeight,
                                float cellHeightF, int* handles, int textureFlag, int mirror, const void* alphaData,
                                int alphaSize, int async, void* job);
int CreateDivGraphFromMemoryImage(const void* data, int size, int count, int columns, int rows, int cellWidth,
                                  int cellHeight, int* handles, int textureFlag, int mirror, const void* alphaData,
                                  int alphaSize);
// Decodes the file (or image file in memory) again into an existing graph
// of the picture's size.
int ReloadGraphFromFile(const char* path, int graph, int mirror);
int ReloadGraphFromFileW(const WCHAR* path, int graph, int mirror);
int RebuildGraphFromMemoryImage(const void* data, int size, int graph, const void* alphaData, int alphaSize,
                                int textureFlag, int mirror);
int CreateGraphFromMemoryImage(const void* data, int size, const void* alphaData, int alphaSize, int textureFlag,
                               int mirror);
// Movie controls of a graph: -1 for an invalid graph, 0 without a movie.
int PlayGraphMovie(int graph, int playType, int flag);
int PauseGraphMovie(int graph, int flag);
int SeekGraphMovie(int graph, int time);
int SetGraphMovieVolume(int volume, int graph);
int SetGraphMoviePlaySpeed(int graph, double rate);
int TellGraphMovie(int graph);
// A file that is not an image opened as the graph's movie: -1 while no
// movie module is built.
int OpenMovieGraph(int graph, const GRAPH_LOAD_JOB* job);
// Sends a movie's new frame into its graph: -1 while no movie module is built.
int MovieFrameToGraph(int graph);
// Brings a movie's frame up to date in its graph before a draw; -1 for a
// movie that does not exist.
int UpdateMovieFrame(int movie, int flag);

// ---- reload information
// Stores where the graph's pixels came from (the first source given: a file
// kept by its absolute name, copies of an image file in memory and of its
// alpha file, copies of a Windows bitmap or of images), or shares the
// parent's when no source is given; the previous information is released.
int SetGraphReloadInfo(const int* noInfoFlag, int graph, const WCHAR* path, const ::BITMAPINFO* bitmapInfo,
                       const void* bitmap, const void* alphaBitmap, const void* fileImage, int fileImageSize,
                       const void* alphaFileImage, int alphaFileImageSize, const BASEIMAGE* image,
                       const BASEIMAGE* alphaImage, int mirror, int baseImageOption, int decoderOption, int parent,
                       void* job);
int ShareGraphReloadInfo(int graph, int parent, void* job);
// Drops one reference; the information is freed with the last.
void ReleaseGraphReloadInfo(GRAPH_RELOAD_INFO* reload);

// ---- reading back the draw target and saving it
const COLOR_FORMAT* GetPresetColorFormat(int index);
int LockDrawTargetToBaseImage(const RECT* rect, BASEIMAGE* image, int target, int surface, int mip, int, int);
int UnlockDrawTargetBaseImage();
int SaveDrawTargetToFileW(int left, int top, int right, int bottom, const WCHAR* path, int type, int quality,
                          int sampling2x1, int pngLevel);
int SaveDrawTargetToFile(int left, int top, int right, int bottom, const char* path, int type, int quality,
                         int sampling2x1, int pngLevel);
int SaveDrawTargetAsJpeg(int left, int top, int right, int bottom, const char* path, int quality, int sampling2x1);
int SaveDrawableGraphToFileW(int graph, int left, int top, int right, int bottom, const WCHAR* path, int type,
                             int quality, int sampling2x1, int pngLevel);
int SaveDrawableGraphToFile(int graph, int left, int top, int right, int bottom, const char* path, int type,
                            int quality, int sampling2x1, int pngLevel);
int SaveDrawableGraphAsPng(int graph, int left, int top, int right, int bottom, const char* path, int level);

}  // namespace ViRer
