// The graphics module as its callers see it: the device choice, the graph
// handles and their size, the draw settings, the draw area, graph creation,
// the screen and its modes, the graphics step, graphs from image files and
// their movies, and reading back and saving the draw target.  The records
// and the dispatch the module's own files share are in VrGraphics_Internal.h.
#pragma once

#include "platform/base/WinTypes.h"
#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrMath.h"

namespace ViRer {

// Draw targets that are not graphs.
inline constexpr int DRAW_TARGET_BACK = -2;
inline constexpr int DRAW_TARGET_FRONT = -4;

// ---- device choice (before start; -1 once started) and GDI drawing
int AllowDirect3D9Ex(int flag);
// Lets the window draw with GDI over a Direct3D 9 device (dialog-box mode).
int SetAllowGDIDrawing(int flag);
int IsGDIDrawingAllowed();
// The DirectDraw 7 object of the software renderer's vertical-sync wait;
// none is made in this build.
void* GetDirectDraw7Object();

// ---- graph handles
int IsValidGraphHandle(int handle);
int SetGraphReleaseOnReset(int handle, int flag);
int SetGraphDeleteFlagPointer(int handle, int* flag);
int GetGraphHandleSize(int handle, int* width, int* height);
// The size of the texture holding the graph (the graph's own size without
// textures), or of a shadow map; -1 for an invalid handle.
int GetGraphTextureSize(int handle, int* width, int* height);

// ---- draw state
// The draw settings a routine saves before it draws with its own: the
// device choice, background colour, blending, sampling, vertical sync, draw
// target, the view, projection, viewport and world matrices with the
// projection settings, draw area, texture address modes, anisotropy and
// cull mode.
struct DRAW_SETTINGS_SNAPSHOT {
  int Hardware;
  int Reserved;
  int Background[4];
  int BlendMode, BlendParam;
  int SamplingMode;
  int VSyncWanted;
  int DrawTarget;
  MATRIX_D View, Projection, Viewport, World;
  int ProjectionKind;
  double FieldOfView, OrthoSize, Near, Far, AspectScale;
  MATRIX_D UserProjection;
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

// ---- draw target and draw area
int ApplyDrawArea(int left, int top, int right, int bottom);
int SetShaderRenderTarget(int slot, int graph, int surface, int mip);

// ---- 3D transforms, camera and frustum
// Each matrix setter flushes the batched draws, stores the matrix, brings
// the products and the frustum up to date and, with a device, sends it.
int SetWorldMatrixD(const MATRIX_D* matrix);
int SetViewMatrixD(const MATRIX_D* matrix);
int SetViewportMatrixD(const MATRIX_D* matrix);
int SetWorldMatrix(const MATRIX* matrix);
int SetViewMatrix(const MATRIX* matrix);
int ApplyProjectionMatrixD(const MATRIX_D* matrix);
// Builds the projection from its settings (aspect: target height / width x
// the aspect scale) and applies it.
int RebuildProjection();
int SetUserProjectionMatrixD(const MATRIX_D* matrix);
int SetCameraLookAtD(const VECTOR_D* position, const VECTOR_D* target, const VECTOR_D* up);
int SetCameraLookAt(const VECTOR* position, const VECTOR* target, const VECTOR* up);
// The viewport matrix around that screen centre with the target's size.
int SetCameraViewportCentreD(double x, double y);
// Before a 3D draw: sends the transforms the device does not have yet.
int ApplyPending3DMatrices(int skipWorld);
// Gives the fog switch to the device's cached state when it differs.
int ApplyFogEnableToDevice();
// Send at once; the kept matrix goes again with the next 3D draw.
int SetDeviceWorldMatrixDirect(const MATRIX* matrix);
int SetDeviceTextureTransform(int stage, const MATRIX* matrix, int flag);
// 1 when all eight corners lie outside one plane of the view frustum.
int IsBoxOutsideFrustum(const VECTOR corners[8]);
// World to screen through view x projection x viewport with the w divide,
// and back; (-1, -1, -1) when the matrix has no inverse.
VECTOR_D ProjectWorldPosition(VECTOR_D world);
VECTOR_D UnprojectScreenPosition(VECTOR_D screen);

// ---- graph creation
int CreateBlankImageGraph(int width, int height, int flag);
int CreateRenderTargetGraph(int width, int height, int alpha);
int CreateDerivedGraph(int floatFlag, int x, float xF, int y, float yF, int width, float widthF, int height,
                       float heightF, int parent, void* job);
int FillGraph(int handle, int red, int green, int blue, int alpha);
int CopyDrawTargetRectToGraph(int source, int, int, int left, int top, int right, int bottom, int x, int y,
                              int destination);

// ---- screen
// The largest screen the library makes: no side longer than the largest
// texture side of the device back ends, and a 32-bit screen image within
// the library's image limit (the software renderer's screen is one).
inline constexpr int GRAPHICS_SCREEN_SIDE_MAX = 16384;
bool ScreenSizeFits(int width, int height);
// The library's screen-size step, run before the window and the device are
// made: -1 when the screen size set before the start is one no back end
// makes, so that the start fails before anything is allocated for it.
int CheckScreenSize();
int ConvWindowToScreenPos(int x, int y, int* screenX, int* screenY);
int ConvScreenToWindowPos(int x, int y, int* windowX, int* windowY);
int ResetGraphicsDevice();
// Changes the screen size, colour bits and refresh rate (-1 keeps one);
// without a force flag an unchanged mode does nothing.
int ChangeGraphicsScreenMode(int width, int height, int colorBits, int force, int refreshRate, int forceRefresh);
// Before start only: the 320 x 240 screen shown scaled (mode 1).
int SetQuarterScreenEmulation(int flag);
// 0 desktop, 1 desktop when large enough, 2 native multiple, 3 scaled.
int SelectFullScreenResolutionMode(int mode);
int GetEffectiveScreenSize(int* width, int* height);
int GetFullScreenResolutionMode();

// The library's graphics step: starts the Direct3D 11 device on the main
// window and ends it.
int InitializeGraphicsSystem();
int TerminateGraphicsSystem();
// One screen flip: clears the screen to the background colour and presents.
int ScreenFlip();
// The window's repaint: the front screen brought up to date, then a flip.
int RepaintScreen();

// ---- graphs from image files
int LoadGraphFromFile(const char* path, int flag);
int LoadGraphFromFileW(const WCHAR* path, int flag);
int LoadGraphFromFileEx(const char* path, int textureFlag, int mirror, int surfaceMode);
int LoadGraphFromFileExW(const WCHAR* path, int textureFlag, int mirror, int surfaceMode);
// A graph made as a blend graph (for transitions).
int LoadBlendImageGraph(const char* path);
int LoadBlendImageGraphW(const WCHAR* path);
// A division: count cells of CellWidth x CellHeight, Columns per row.
struct DIV_GRAPH_LAYOUT {
  int Count, Columns, Rows;
  int CellWidth, CellHeight;
};
int LoadDivGraphFromFileW(const WCHAR* path, const DIV_GRAPH_LAYOUT& layout, int* handles, int mirror);
// Fills existing cell graphs from the file again (the handle array's graphs).
int ReloadDivGraphFromFileW(const WCHAR* path, const DIV_GRAPH_LAYOUT& layout, const int* handles, int mirror);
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

// ---- reading back the draw target and saving it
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
