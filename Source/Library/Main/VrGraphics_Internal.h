// What the graphics module's own files and its back ends share: the device
// kind, the graphics system record and screen settings, the graph handle
// record and its image source, the draw state, the dispatch to the back
// ends, graph creation from setups, load jobs, reload information and the
// restore.
#pragma once

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_SoftImage.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrMath.h"
#include "Source/Library/Main/VrMemImg.h"
#include "Source/Library/Main/VrModel.h"
#include "Source/Library/Main/Windows/VrMovieWin.h"
#include "platform/base/WinTypes.h"

struct BITMAPINFO;

namespace ViRer {

struct YUV_PLANES;
struct MOVIE_HANDLE_DATA;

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
  // The adapter's driver name and description as the Direct3D 9 device
  // reports them, in the library's narrow character code.
  char AdapterDriverName[512];
  char AdapterDescription[512];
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
  int DisplayModeWidth;  // the chosen full-screen display mode
  int DisplayModeHeight;
  int DisplayModeColorBits;
  int DisplayModeRefreshRate;
  int DisplayIndex;  // the display to use while DisplayIndexChosen
  int DisplayIndexChosen;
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
  int BackEnd;                      // the device kind whose back end made it: NONE for a memory image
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

// How the projection is built: 0 perspective from the field of view, 1
// orthographic, 2 the user's matrix.
struct GRAPHICS_PROJECTION_SETTINGS {
  int Kind;
  double FieldOfView;  // radians
  double OrthoSize;
  double Near, Far;
  double AspectScale;
  MATRIX_D User;
};

// The camera that produced the view matrix, with the angles taken from it.
struct GRAPHICS_CAMERA {
  VECTOR_D Position, Target, Up;
  int Set;
  MATRIX_D View;
  double VerticalAngle, HorizontalAngle, Twist;
  double CentreX, CentreY;  // the screen centre of the viewport matrix
};

// The 3D transforms (world, view, projection; the viewport matrix is the
// draw area's) with the float copies sent to the device, their products,
// the view frustum and what the device has been sent.
struct GRAPHICS_TRANSFORM_STATE {
  MATRIX_D World, View, Projection;
  MATRIX WorldF, ViewF, ProjectionF;
  MATRIX Projection2D;  // identity: 2D drawing in pixels
  MATRIX_D WorldView, ViewProjectionViewport, WorldViewProjectionViewport;
  MATRIX WorldViewProjectionViewportF;
  MATRIX_D ViewRotationInverse;  // the view's 3 x 3 part transposed, no translation
  MATRIX ViewRotationInverseF;
  int ProductsCurrent;
  // The inverse of world x view x projection x viewport, kept until the
  // matrices change; Invertible 0 when it has none.
  MATRIX_D ScreenToWorld;
  MATRIX ScreenToWorldF;
  int ScreenToWorldCurrent, ScreenToWorldInvertible;
  // Zero while the draw area is empty.
  VECTOR_D FrustumCorners[8];
  PLANE_D FrustumPlanes[6];
  int WorldSent, ViewSent, ProjectionSent;
  int Projection2DActive;
  int Transforms3DCurrent;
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
  GRAPHICS_TRANSFORM_STATE Transform;
  GRAPHICS_PROJECTION_SETTINGS Projection;
  GRAPHICS_CAMERA Camera;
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
// At start, once the device kind is chosen: the screen's memory images of
// the software renderer (none for a device).
int Graphics_Dispatch_CreateScreenImages();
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
// screen-mode change that keeps the graphs, plain colours that compose
// through an alpha target as on the screen, and graphs made and drawn as the
// device's textures rather than as memory images (1 or 0 each).
int Graphics_Dispatch_NeedsNoHalfPixelOffset();
int Graphics_Dispatch_OwnsFullscreenState();
int Graphics_Dispatch_ChangesScreenModeInPlace();
int Graphics_Dispatch_CanComposeThroughAlphaTarget();
int Graphics_Dispatch_DrawsWithTextures();
// One level of one face of a single-texture graph source read back from its
// texture into a new image; 0, or -1 (always without a device).
int Graphics_Dispatch_ReadTextureLevel(const GRAPH_IMAGE_SOURCE* source, int face, int mip, BASEIMAGE* image);
int Graphics_Dispatch_RestoreOrChangeScreen(int change, int width, int height, int colorBits, int refreshRate);
int Graphics_Dispatch_CreateImageTextures(GRAPH_IMAGE_SOURCE* source, int async);
int Graphics_Dispatch_ReleaseImageTextures(GRAPH_IMAGE_SOURCE* source);
// An image source and the views of its graphs belong to the back end that
// made the source (its BackEnd), whatever the device kind is now: the
// device's textures, or the software renderer's memory image with one view
// of it per graph (a device's graphs draw through their texture entries and
// have no view).  0, or -1 logged.
int Graphics_Dispatch_CreateImageSource(GRAPH_IMAGE_SOURCE* source, int async);
int Graphics_Dispatch_ReleaseImageSource(GRAPH_IMAGE_SOURCE* source);
int Graphics_Dispatch_BuildGraphView(GRAPH_HANDLE_RECORD* graph);
int Graphics_Dispatch_ReleaseGraphView(GRAPH_HANDLE_RECORD* graph);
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
int Graphics_Dispatch_SetTextureTransform(int enable, const MATRIX* matrix, int stage);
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
// Frees the system-memory upload objects (screen-mode change, all graphs
// deleted, end of the module).
int Graphics_Dispatch_ReleaseSysMemPools();
// Makes the sub back buffer where the screen mode needs one.
int Graphics_Dispatch_EnsureSubBackBuffer();
// The window code tells the back end that the main window's size or
// maximised state changed.
int Graphics_Dispatch_NoteWindowChange();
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
int Graphics_Dispatch_UpdateMovieGraph(MOVIE_HANDLE_DATA* movie, GRAPH_HANDLE_RECORD* graph);

// Moves the current flip time to the previous one and reads the counter.
void Graphics_MarkFlipTime();

// ---- graph handles
GRAPH_HANDLE_RECORD* GetGraphRecord(int handle, int noWait);
int ReleaseResetFlaggedGraphs();
int RegisterGraphHandleType();
int UnregisterGraphHandleType();

// ---- draw state
int ResetDrawStateDefaults();
// The start values of the transforms, projection settings, camera and
// material (part of ResetDrawStateDefaults).
void ResetTransformDefaults();
// Recomputes the products and the frustum unless they are current.
void UpdateCombinedMatrices();
// The viewport matrix of the draw area (or the one last set) as a matrix.
MATRIX_D CurrentViewportMatrixD();
// The draw area changed: the products, the frustum and the projection on
// the device are stale.
void MarkDrawAreaTransformsStale();
// The world, view, projection and viewport matrices sent again as they
// stand (a new device's state set-up).
void ResendTransforms();
int FlushPendingDrawBatches();
int BeginSubtractiveBlendEmulation(int left, int top, int right, int bottom);
int EndSubtractiveBlendEmulation(int left, int top, int right, int bottom);

// ---- draw target and draw area
// Stores the draw area in both its integer and float forms (no clipping, no
// device call).
void StoreDrawAreaRect(const RECT& area);
// After a change of draw target: the draw area becomes the whole target and
// the camera, world matrix and projection look at it as a 2D screen (the
// plane z = 0 spans the target's height).  The previous target is not read.
int ResetTargetCamera(int previousTarget);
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
int GetWhiteTextureGraph();
int GetSSAONoiseGraph();

// ---- screen and restore: the kept source images of graphs
int RunGraphRestoreHandler();
// Keeps copies of the images a graph was made from, for ReloadAllGraphs.
int KeepGraphReloadImages(int handle, const BASEIMAGE* image, const BASEIMAGE* alphaImage);
// The default restore: every graph with reload information gets its pixels
// back; a failing graph is skipped.
int ReloadAllGraphs();
int SetScreenSizeValues(int width, int height);
struct DISPLAY_MODE {
  int Width, Height, ColorBits, RefreshRate;
};
// Chooses the full-screen display mode of the display in use for the
// screen under the wanted resolution mode: the chosen mode and the
// effective resolution mode are stored in the screen settings.  0.
int SelectFullScreenDisplayMode();
// The display mode of a list for a screen of that size, bits and refresh
// under a resolution mode (1 desktop when large enough, 2 native multiple,
// 3 largest); stores the mode in effect and returns the mode's index, or -1
// for the desktop mode.
int ChooseFullScreenDisplayMode(const DISPLAY_MODE* modes, int count, const DISPLAY_MODE* desktop,
                                const DISPLAY_MODE& screen, int resolutionMode, int* effectiveMode);
// The largest rectangle of the screen's aspect centred on the monitor (the
// display's desktop for resolution modes 0 and 1, the chosen display mode
// for 3); -1 for other modes.
int ComputeFullScreenScaleRect();

// ---- displays: the list of the machine's monitors, built on first use and
// freed when the graphics module's device layer ends.
struct DISPLAY_INFO {
  int Primary;
  HMONITOR Monitor;
  int DpiX, DpiY;  // 0 without a per-monitor DPI query
  RECT DesktopRect;
  int Width, Height;
  int DesktopWidth, DesktopHeight;
  int ColorBits;
  int RefreshRate;
  WCHAR DeviceName[128];
  int ModeCount;
  DISPLAY_MODE* Modes;  // modes of 16 bits or more, each once
};
struct DISPLAY_LIST {
  DISPLAY_INFO* Displays;  // null until built
  int Count;
  int Allocated;  // entries of Displays
  int PrimaryIndex;
};
extern DISPLAY_LIST g_DisplayList;
// Builds the list; 0 or -1.
int EnumerateDisplays();
// Frees the list and every mode list.
void FreeDisplayList();
// The display count, or -1 when the list cannot be built.
int GetDisplayCount();
// The display's mode count; -1 without a list or for an index outside it.
int GetDisplayModeCount(int display);
// Copies the mode into out (four -1 values without a list or for indices
// outside it); out.
DISPLAY_MODE* GetDisplayModeEntry(DISPLAY_MODE* out, int mode, int display);
// The display in use: the chosen one, else the one the main window is on,
// else the primary one; null without a list.
const DISPLAY_INFO* GetDisplayInUse();
// Software rendering in full screen: switches the monitor to the chosen
// display mode; 0 or -1.
int ChangeFullScreenDisplayMode();
// Orders the rectangle (right at least left, bottom at least top), then
// moves each edge into the clip rectangle.
int ClipRectToRect(RECT* rect, const RECT* clip);
int ComputeMipLevelSize(int width, int height, int level, int* levelWidth, int* levelHeight);

// ---- graphs from image files
// How graphs are decoded and made: the decoder's options, the setup, the
// decoder option (passed to the decoder as its skip-colour-key flag), two
// spare options and the no-reload-info option (0: graphs keep reload
// information).
struct GRAPH_LOAD_PARAMS {
  BASEIMAGE_LOAD_PARAMS Image;
  MOVIE_LOAD_PARAMS Movie;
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
int CreateGraphFromMemoryImageWithLoadParams(const GRAPH_LOAD_PARAMS* params, int reload, int graph, const void* data,
                                             int size, const void* alphaData, int alphaSize, int textureFlag,
                                             int mirror, int async);
int CreateGraphFromBaseImageWithLoadParams(const GRAPH_LOAD_PARAMS* params, int reload, int graph,
                                           const BASEIMAGE* image, const BASEIMAGE* alphaImage, int textureFlag,
                                           int mirror, int async, void* job);
// The division core over the job's cell handles (allocated, or existing for
// a reload): the base graph (job->BaseHandle) holds the whole picture and
// the cells are cut out of it (columns right to left when mirrored); a
// reload refills the cells.
int CreateDivGraphFromGraphImage(GRAPH_LOAD_JOB* job, const BASEIMAGE* image, const BASEIMAGE* alphaImage);
// Cell positions in the picture, then one transfer into a shared source or
// one per cell.
int TransferImageToDividedGraphs(const GRAPH_LOAD_JOB& job, const BASEIMAGE* image, const BASEIMAGE* alphaImage);
int LoadDivGraphFromMemoryImage(const GRAPH_LOAD_PARAMS* params, int reload, const void* data, int size, int count,
                                int columns, int rows, int floatFlag, int cellWidth, float cellWidthF, int cellHeight,
                                float cellHeightF, int* handles, int textureFlag, int mirror, const void* alphaData,
                                int alphaSize, int async, void* job);
// A file (or file image) that is not an image opened as the graph's movie.
int OpenMovieGraph(int graph, const GRAPH_LOAD_JOB* job);
// Sends the movie's current frame into its graph: its Y and UV graphs
// through the Y/UV filter when the movie holds the frame there, else its
// frame image.
int MovieFrameToGraph(int graph);
// Copies a frame's Y plane and interleaved UV plane into the Y graph and
// the UV graph, each made when it is -1 and registered so that deleting it
// sets it back to -1; both are 32-bit graphs that hold their bytes where
// the Y/UV filter reads them (the luma in blue, green and red; U in blue and
// V in green).  0, or -1 when a graph cannot be made or filled.
int SendYuvPlanesToGraphs(const YUV_PLANES* planes, int* yGraph, int* uvGraph);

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

// ---- reading back the draw target
const COLOR_FORMAT* GetPresetColorFormat(int index);

// ---- graphs made from other graphs
// The filter of the deletion of all graphs: 1 keeps the graph.
int KeepGraphOnBulkDelete(HandleHeader* header);

// ---- light handles
inline constexpr int LIGHT_HANDLE_TYPE = 11;
inline constexpr int LIGHT_HANDLE_MAX = 4096;
inline constexpr int LIGHT_KIND_POINT = 1;
inline constexpr int LIGHT_KIND_SPOT = 2;
inline constexpr int LIGHT_KIND_DIRECTIONAL = 3;

struct LIGHT_HANDLE_RECORD {
  int CheckNumber;
  int Handle;
  int Kind;
  float Position[3];
  float Direction[3];
  float Diffuse[4], Specular[4], Ambient[4];
  float Range, Falloff;
  float Attenuation[3];
  float SpotInner, SpotOuter;
  int DeviceSlot;  // -1: not on the device
  int Enabled;
  int Changed;
};

// The module's lights: the table, the used range and the lights in use on
// the device.
struct LIGHT_SYSTEM_STATE {
  LIGHT_HANDLE_RECORD* Table[LIGHT_HANDLE_MAX];
  int Count;
  int UsedEnd;  // one past the highest occupied entry, 0 when none
  int NextFree;
  int NextCheckNumber;
  int DefaultLight;  // the handle made at start, -1 when none
  int Dirty;
  int ForceAll;
  int LightingDisabled;
  int DeviceCount;  // slots in use on the device after the last apply
  int InUse[256];
};
extern LIGHT_SYSTEM_STATE g_LightSystem;

// A light with the default values, enabled; its handle or -1.
int CreateLightHandleRecord();
LIGHT_HANDLE_RECORD* GetLightRecord(int handle);
// Gives the device a slot for each enabled light (directional, spot, point)
// and sends the lights that changed.
int ApplyLightsToDevice();
// A device made again holds no lights: the next lit draw sends every
// enabled one, whatever it sent before.
void ResendLightsToDevice();
// Frees every light, the default one included (module end).
int TerminateLightHandles();
// Makes the default directional light (1, -1, 1) (module start).
int InitializeLightHandles();

// ---- draws
// ---- The draw-call path shared by every draw ------------------------------
// A draw's graph and blend graph once both are checked.
struct GRAPH_DRAW_RECORDS {
  GRAPH_HANDLE_RECORD* Image;
  GRAPH_HANDLE_RECORD* Blend;  // null without a blend graph
};
// The checks at the head of a graph draw: an empty draw area (false, result
// 0), the inactive-window wait, the graph and blend graph (false, result -1
// when either is invalid or the blend graph does not fit), and the movie
// frame of the graph.
bool BeginGraphDraw(int handle, GRAPH_DRAW_RECORDS* records, int* result);
// 1 when the graph's image lives in textures of the device.
int GraphHasTextures(const GRAPH_HANDLE_RECORD* image);
// 0 in hardware mode; in software mode 0 only when the blend graph is valid
// and at least as large as the drawn graph.
int CheckBlendGraphSize(const GRAPH_HANDLE_RECORD* image);
// Makes the 2D projection the current one before 2D drawing (hardware).
int Ensure2DProjection();
// `rect` with each of its values clamped into the draw area (unchanged when
// it already lies inside).
RECT ClampRectToDrawArea(const RECT& rect);

// Runs draw() with what every draw does around it: the 2D projection, the
// mask bracket while masking is on and the subtraction emulation when the
// device cannot subtract.  `touched` is the rectangle the draw may change,
// `hasTextures` the graph's textures flag (for primitives the
// hardware-active flag).
struct DRAW_BRACKET {
  RECT Rect;
  int Masked;
  int Emulated;
};
// Opens the bracket; false when the draw can go at once (no mask, no
// emulation).
bool BeginDrawBracket(const RECT& touched, int hasTextures, DRAW_BRACKET* bracket);
void EndDrawBracket(const DRAW_BRACKET& bracket);
template <class Draw>
int RunDrawPath(const RECT& touched, int hasTextures, Draw&& draw) {
  DRAW_BRACKET bracket;
  if (!BeginDrawBracket(touched, hasTextures, &bracket)) return draw();
  const int result = draw();
  EndDrawBracket(bracket);
  return result;
}

// ---- Graph draw cores --------------------------------------------------------
struct GRAPH_QUAD_LIST;
// Draws the quads of a graph held in one texture; -1 before the start.
int DrawGraphQuadListCore(const GRAPH_QUAD_LIST* list, int handle);
// Maps the graph onto four corners (top-left, top-right, bottom-left,
// bottom-right of the graph).
int DrawGraphQuadCore(const float corners[4][2], int handle, int trans, int integerCoords);
// The tiles of a rotated fill: Count x Count tiles of TileWidth x
// TileHeight pixels from (OriginX, OriginY) before the rotation about the
// centre; Count is 0 for a graph without size.
struct ROTATED_TILE_FIELD {
  int Count;
  int OffsetX, OffsetY;  // reduced into the graph
  double Scale;          // never below one pixel per tile side
  double CenterX, CenterY;
  double TileWidth, TileHeight;
  double OriginX, OriginY;
};
ROTATED_TILE_FIELD ComputeRotatedTileField(int x1, int y1, int x2, int y2, int offsetX, int offsetY, double scale,
                                           int graphWidth, int graphHeight);
// Fills (x1, y1)-(x2, y2) with the graph repeated, scrolled by the offsets,
// scaled and turned by the angle; the draw area is narrowed to the
// rectangle meanwhile.
int DrawGraphTiledRotatedCore(int x1, int y1, int x2, int y2, int offsetX, int offsetY, double scale, double angle,
                              GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans);

// The cores of the point-rotated draws.
int DrawGraphRotatedAroundPointCore(float x, float y, float cx, float cy, float scaleX, float scaleY, float angle,
                                    int handle, int trans, int turnX, int turnY, int integerCoords);
int DrawGraphRotatedFastAroundPointCore(float x, float y, float cx, float cy, float scaleX, float scaleY, float angle,
                                        int handle, int trans, int turnX, int turnY);
// The draw dispatch.
int Graphics_Dispatch_RenderLine(int x1, int y1, int x2, int y2, unsigned color);
int Graphics_Dispatch_RenderQuadrangle(const float corners[4][2], unsigned color, int fill);
int Graphics_Dispatch_RenderFillBox(int x1, int y1, int x2, int y2, unsigned color);
int Graphics_Dispatch_RenderBoxOutline(int x1, int y1, int x2, int y2, unsigned color);
int Graphics_Dispatch_RenderImage(int x, int y, float xf, float yf, GRAPH_HANDLE_RECORD* image,
                                  GRAPH_HANDLE_RECORD* blendImage, int trans, int integerCoords);
int Graphics_Dispatch_RenderImageScaled(int x1, int y1, int x2, int y2, float x1f, float y1f, float x2f, float y2f,
                                        GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                        int integerCoords);

// ---- soft images
inline constexpr int SOFTIMAGE_HANDLE_TYPE = 2;
inline constexpr int SOFTIMAGE_HANDLE_MAX = 8192;

struct SOFTIMAGE_HANDLE_RECORD {
  HandleHeader Header;
  BASEIMAGE Image;
};

// The record of a live soft image (after its pending load), or null.
SOFTIMAGE_HANDLE_RECORD* GetSoftImageRecord(int handle);

// The type's terminate callback: frees the image's pixels.
int TerminateSoftImageRecord(HandleHeader* header);

}  // namespace ViRer
