// The seam between the graphics front end and its back ends: every
// operation a dispatcher (VrGraphics_Dispatch*.cpp) forwards to, with one
// name and one signature for each back end: Direct3D 11
// (Windows/VrGraphicsD3D11_*.cpp), Direct3D 9 (Windows/VrGraphicsD3D9*.cpp)
// and the software renderer (VrGraphics_Soft*.cpp).  A back end implements
// Graphics_<back end>_<operation> for every operation of the list below; each
// dispatcher is one switch with one line per back end.
// VrGraphics_BackEnd_Check.cpp asserts at compile time that the three groups
// have the same function types.
//
// The records they work on are the front end's (VrGraphics_Internal.h, the dispatch
// headers and VrGraphics_ShaderHandles.h; a back end keeps its device
// objects behind the records' opaque pointers).
//
// The front end's draw state (GRAPHICS_DRAW_STATE) reaches a back end
// through the operations' arguments and through the fields below; a back
// end reads no other field and writes only those marked.
// - Direct3D 11: the force-prepare mark (cleared by the draw preparation,
//   set when the shadow maps change); the light-set-changed and
//   material-changed marks (cleared) and the material; the texture
//   transform and its applied mark (set); brightness, blend mode and
//   parameter, the copy-blend switch and the draw-target-alpha slot
//   (written when the targets change); the blend graph with its position
//   and position mode (the handle becomes -1 for a graph without texture);
//   sampling mode; cull mode; draw Z; the draw area (integer and float);
//   the no-clip switch; the draw targets with surface and mip indexes (an
//   extra target slot left empty when its graph goes).
// - Direct3D 9: the settings-changed flag (cleared by the draw
//   preparation); the material-changed mark (cleared); the texture
//   transform's applied mark (set); blend mode and parameter; brightness;
//   the additive colour; the no-blend-uses-blending switch; the texture
//   address modes; the blend graph (the handle becomes -1 for a graph
//   without texture).
// - Software: the same list as Direct3D 9 as far as the memory-image draws
//   use it: the draw targets (the surface index of target 0 set to 0 while
//   a layered window is presented, then restored).
// The draw-call counter of the screen settings is increased by the
// hardware back ends for every draw call.
#pragma once

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_DispatchImage.h"
#include "Source/Library/Main/VrGraphics_DispatchShape.h"

namespace ViRer {

// Every back-end operation, once.  The shader creators are named apart by
// their back ends and stand after the groups.
#define GRAPHICS_BACK_END_OPERATIONS(OP) \
  OP(InitializeFirstStage)               \
  OP(InitializeSecondStage)              \
  OP(State_SetInitialState)              \
  OP(CreateScreenImages)                 \
  OP(ReleaseSystem)                      \
  OP(IsDeviceReady)                      \
  OP(Present)                            \
  OP(PresentFrontScreen)                 \
  OP(ResetDrawStates)                    \
  OP(RestoreOrChangeScreen)              \
  OP(ReleaseDeviceObjects)               \
  OP(CheckDeviceLost)                    \
  OP(TrimSystemMemoryPools)              \
  OP(ReleaseSysMemPools)                 \
  OP(EnsureSubBackBuffer)                \
  OP(NoteWindowChange)                   \
  OP(SetGDIDialogMode)                   \
  OP(SetFullscreenState)                 \
  OP(GetShaderModelLevel)                \
  OP(NeedsNoHalfPixelOffset)             \
  OP(OwnsFullscreenState)                \
  OP(ChangesScreenModeInPlace)           \
  OP(CanComposeThroughAlphaTarget)       \
  OP(DrawsWithTextures)                  \
  OP(FlushVertices)                      \
  OP(ReadTextureLevel)                   \
  OP(GetCompressedTextureFormat)         \
  OP(CreateHardwareTexture)              \
  OP(ReleaseImageTextures)               \
  OP(TransferImageToTexture)             \
  OP(FillImage)                          \
  OP(CopyDrawTargetRect)                 \
  OP(ClearDrawTarget)                    \
  OP(GetPixelColor)                      \
  OP(LockDrawTarget)                     \
  OP(UnlockDrawTarget)                   \
  OP(ResolveDrawTarget)                  \
  OP(CheckDrawTarget)                    \
  OP(SetRenderTarget)                    \
  OP(AfterSetDrawScreen)                 \
  OP(SetShaderRenderTarget)              \
  OP(CheckShaderRenderTarget)            \
  OP(CreateShaderRenderSurface)          \
  OP(ApplyDepthBuffer)                   \
  OP(RenderImage)                        \
  OP(RenderImageScaled)                  \
  OP(RenderImageRotated)                 \
  OP(RenderImageRotatedFast)             \
  OP(RenderImageQuad)                    \
  OP(RenderImageVertices)                \
  OP(RenderQuadrangle)                   \
  OP(RenderFillBox)                      \
  OP(RenderBoxOutline)                   \
  OP(RenderLine)                         \
  OP(RenderTriangle)                     \
  OP(RenderCircle)                       \
  OP(RenderCircleThick)                  \
  OP(RenderOval)                         \
  OP(RenderOvalThick)                    \
  OP(RenderPrimitiveList)                \
  OP(SetDrawAreaRect)                    \
  OP(SetDrawMode)                        \
  OP(SetMaxAnisotropy)                   \
  OP(UpdateDrawColor)                    \
  OP(SetAddColor)                        \
  OP(SetBlendGraph)                      \
  OP(SetTextureAddressMode)              \
  OP(SetTextureTransform)                \
  OP(SetProjectionMatrix)                \
  OP(State_SetViewMatrix)                \
  OP(State_SetWorldMatrix)               \
  OP(State_SetFogEnable)                 \
  OP(State_SetFogMode)                   \
  OP(State_SetFogColor)                  \
  OP(State_SetFogStartEnd)               \
  OP(State_SetLighting)                  \
  OP(State_SetLightEnable)               \
  OP(State_SetLightState)                \
  OP(State_SetMaterial)                  \
  OP(ApplyShadowMaps)                    \
  OP(ApplyShadowMapParams)               \
  OP(MarkShadowMapsDirty)                \
  OP(RefreshShaderSelection)             \
  OP(UnbindStreams)                      \
  OP(Shader_Release)                     \
  OP(ShaderConstantBuffer_Release)       \
  OP(ShadowMap_Release)                  \
  OP(SetVertexBufferData)                \
  OP(SetIndexBufferData)                 \
  OP(ReleaseIndexBuffer)                 \
  OP(UpdateMovieGraph)                   \
  OP(MaskCreateSurfaces)                 \
  OP(MaskReleaseForResize)               \
  OP(MaskRestoreContents)                \
  OP(MaskReleaseSurfaces)                \
  OP(MaskFillImage)                      \
  OP(MaskUpdateImageRect)                \
  OP(MaskSetActive)                      \
  OP(MaskBegin)                          \
  OP(MaskApply)

// ---- Direct3D 11 ------------------------------------------------------------
// Device life:
// Makes the device (or, for software, the vertical-sync wait); 0 or -1.
int Graphics_D3D11_InitializeFirstStage();
// After the front end set up its records: the states refreshed and the draw target cleared.
int Graphics_D3D11_InitializeSecondStage();
// Every cached device state set to its start value.
int Graphics_D3D11_State_SetInitialState();
// At start: the screen's memory images the software renderer draws into; a
// device back end has none (0).
int Graphics_D3D11_CreateScreenImages();
// Releases the whole system.
int Graphics_D3D11_ReleaseSystem();
// 1 when the device exists.
int Graphics_D3D11_IsDeviceReady();
// Presents the frame; the picture shown stays in the draw targets.
int Graphics_D3D11_Present();
// Makes what was drawn on the front screen complete before it is shown.
int Graphics_D3D11_PresentFrontScreen();
// After a present: the state objects bound again, the stored 2D draw settings sent once more and
// the draw prepared with no flags; -1 without a device.
int Graphics_D3D11_ResetDrawStates();
// A restore (change 0) or screen-mode change (1) of the device, then the back end's draw settings
// and handle buffers made again and the front end's restore (RestoreFrontEndAfterDeviceChange)
// when the device is back.
int Graphics_D3D11_RestoreOrChangeScreen(int change, int width, int height, int colorBits, int refreshRate);
// Releases the device objects, the mask layer's surfaces included.
int Graphics_D3D11_ReleaseDeviceObjects();
// When the device was lost or removed: the device is reset (1); else 0.
int Graphics_D3D11_CheckDeviceLost();
// Frees the system-memory upload surfaces unused for a while.
int Graphics_D3D11_TrimSystemMemoryPools();
// Frees every system-memory upload object (a screen-mode change, all graphs deleted, the end).
int Graphics_D3D11_ReleaseSysMemPools();
// In full screen away from resolution mode 0: the sub back buffer made when missing.
int Graphics_D3D11_EnsureSubBackBuffer();
// The main window's size or maximised state changed.
int Graphics_D3D11_NoteWindowChange();
// Ends an open scene and sets the dialog-box mode when a device that has one exists.
int Graphics_D3D11_SetGDIDialogMode(int flag);
// The swap chain of the main window leaves or enters full screen.
int Graphics_D3D11_SetFullscreenState(int fullScreen);
// The device's shader level (Direct3D 11: 200, 400 or 500); 0 without a device.
int Graphics_D3D11_GetShaderModelLevel();
// 1 when texels need no half-pixel offset on this device.
int Graphics_D3D11_NeedsNoHalfPixelOffset();
// 1 when the window code leaves exclusive full screen to the back end's swap chain.
int Graphics_D3D11_OwnsFullscreenState();
// 1 when a screen-mode change keeps the graphs (the device resizes in place).
int Graphics_D3D11_ChangesScreenModeInPlace();
// 1 when a plain-colour draw into an alpha target composes the way the screen does.
int Graphics_D3D11_CanComposeThroughAlphaTarget();
// 1 while the device is set up, so that graphs are made and drawn as its textures; 0 when they
// are memory images (software, or before the device exists).
int Graphics_D3D11_DrawsWithTextures();
// Draws the batch out, keeping its dimension; with the post flag on the main thread.
int Graphics_D3D11_FlushVertices(int post);

// Textures and draw targets:
// One level of one face of a single-texture source read back into a new image of the texture's
// format; 0 or -1.
int Graphics_D3D11_ReadTextureLevel(const GRAPH_IMAGE_SOURCE* source, int face, int mip, BASEIMAGE* image);
// Whether block-compressed images of the kinds must be decoded first (*out, *alphaOut 1 or 0).
int Graphics_D3D11_GetCompressedTextureFormat(const GRAPH_IMAGE_SOURCE* source, int kind, int* out, int alphaKind,
                                              int* alphaOut);
// The textures of an image source.
int Graphics_D3D11_CreateHardwareTexture(GRAPH_IMAGE_SOURCE* source, int async);
int Graphics_D3D11_ReleaseImageTextures(GRAPH_IMAGE_SOURCE* source);
// Writes the rectangle of the image (and alpha image) into the source's textures at (x, y).
int Graphics_D3D11_TransferImageToTexture(const RECT* rect, int x, int y, GRAPH_IMAGE_SOURCE* source,
                                          const BASEIMAGE* image, const BASEIMAGE* alphaImage);
// Clears every texture of a drawable graph to the colour; 2 for a graph that is not drawable.
int Graphics_D3D11_FillImage(GRAPH_HANDLE_RECORD* graph, int red, int green, int blue, int alpha);
// Copies a rectangle of a graph (the screen for a negative handle) to (x, y) of another graph.
int Graphics_D3D11_CopyDrawTargetRect(int source, const RECT* rect, int x, int y, int destination);
// Clears the draw target, or only `rect` of it, to the background colour.
int Graphics_D3D11_ClearDrawTarget(const RECT* rect);
// 0xFFRRGGBB of the current draw target's pixel (x, y), or -1.
int Graphics_D3D11_GetPixelColor(int x, int y);
// A pixel view of a rectangle of a graph's texture (the screen's for no graph), open until
// UnlockDrawTarget.
int Graphics_D3D11_LockDrawTarget(const RECT* rect, BASEIMAGE* image, const GRAPH_HANDLE_RECORD* graph, int slice,
                                  int mip, int tile);
int Graphics_D3D11_UnlockDrawTarget();
// Resolves the multisampled graphs among the current render targets.
int Graphics_D3D11_ResolveDrawTarget();
// -1 for a drawable graph the back end cannot draw into, else 0.
int Graphics_D3D11_CheckDrawTarget(int target);
int Graphics_D3D11_SetRenderTarget(int target, int surface, int mip, GRAPH_HANDLE_RECORD* graph,
                                   GRAPH_HANDLE_RECORD* previous);
// After the front end chose a draw target: the front screen (-4) arms the 32 ms repaint timer.
int Graphics_D3D11_AfterSetDrawScreen(int target);
// Binds a drawable graph as render target 1..7, or unbinds the slot.
int Graphics_D3D11_SetShaderRenderTarget(int slot, int graph, int surface, int mip);
int Graphics_D3D11_CheckShaderRenderTarget(int slot, GRAPH_HANDLE_RECORD* graph);
int Graphics_D3D11_CreateShaderRenderSurface(SHADER_HANDLE_RECORD* shader, GRAPH_HANDLE_RECORD* graph);
// The depth target of the current draw target.
int Graphics_D3D11_ApplyDepthBuffer();

// Draws:
// A graph unscaled at (xf, yf) (the integer position serves the area tests).  The software back
// end draws the graph's memory image.
int Graphics_D3D11_RenderImage(int x, int y, float xf, float yf, GRAPH_HANDLE_RECORD* image,
                               GRAPH_HANDLE_RECORD* blendImage, int trans, int integerCoords);
// A graph stretched onto (x1, y1)-(x2, y2); a reversed rectangle mirrors it.
int Graphics_D3D11_RenderImageScaled(int x1, int y1, int x2, int y2, float x1f, float y1f, float x2f, float y2f,
                                     GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                     int integerCoords);
// Rotated by `angle` radians and scaled about the graph's centre, which lands on the position.
int Graphics_D3D11_RenderImageRotated(int x, int y, float xf, float yf, double scale, double angle,
                                      GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans, int turnX,
                                      int turnY, int integerCoords);
// The same with the sine table and without the whole-pixel rules.
int Graphics_D3D11_RenderImageRotatedFast(int x, int y, float xf, float yf, float scale, float angle,
                                          GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                          int turnX, int turnY, int integerCoords);
// The graph mapped onto the quadrangle of its top-left, top-right, bottom-left and bottom-right
// corners.
int Graphics_D3D11_RenderImageQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                   GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                   int integerCoords);
// The listed quads of a graph held in one texture.
int Graphics_D3D11_RenderImageVertices(const GRAPH_QUAD_LIST* list, GRAPH_HANDLE_RECORD* image,
                                       GRAPH_HANDLE_RECORD* blendImage);
// Colours are 0xRRGGBB; the draw's alpha is the blend parameter.
int Graphics_D3D11_RenderQuadrangle(const float corners[4][2], unsigned color, int fill);
int Graphics_D3D11_RenderFillBox(int x1, int y1, int x2, int y2, unsigned color);
int Graphics_D3D11_RenderBoxOutline(int x1, int y1, int x2, int y2, unsigned color);
int Graphics_D3D11_RenderLine(int x1, int y1, int x2, int y2, unsigned color);
int Graphics_D3D11_RenderTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned color, int fill);
int Graphics_D3D11_RenderCircle(int x, int y, int radius, unsigned color, int fill, int flag1, int flag2);
int Graphics_D3D11_RenderCircleThick(int x, int y, int radius, unsigned color, int thickness);
int Graphics_D3D11_RenderOval(int x, int y, int radiusX, int radiusY, unsigned color, int fill, int flag1, int flag2);
int Graphics_D3D11_RenderOvalThick(int x, int y, int radiusX, int radiusY, unsigned color, int thickness);
// The caller's vertices drawn at once, with the graph's texture entry or untextured.
int Graphics_D3D11_RenderPrimitiveList(VERTEX2D* vertices, int count, int primitiveType, GRAPH_HANDLE_RECORD* image,
                                       int trans, int spareFlag, int spare1, int spare2, int textureIndex);

// Device state:
// The draw area as the device's viewport.
int Graphics_D3D11_SetDrawAreaRect(int left, int top, int right, int bottom);
// The sampling mode.
int Graphics_D3D11_SetDrawMode(int mode);
int Graphics_D3D11_SetMaxAnisotropy(int value);
// The batch colour from the brightness and blend parameter.
int Graphics_D3D11_UpdateDrawColor();
// The colour (0..255 each) added to every drawn pixel.
int Graphics_D3D11_SetAddColor(int red, int green, int blue);
// The blend graph with its kind (0 ratio, 1 border wipe, 2 plain); anything else clears it.
int Graphics_D3D11_SetBlendGraph(GRAPH_HANDLE_RECORD* graph, int kind, int border, int range);
int Graphics_D3D11_SetTextureAddressMode(int modeU, int modeV, int stage);
int Graphics_D3D11_SetTextureTransform(int enable, const MATRIX* matrix, int stage);
int Graphics_D3D11_SetProjectionMatrix(const MATRIX* matrix);
int Graphics_D3D11_State_SetViewMatrix(const MATRIX* matrix);
int Graphics_D3D11_State_SetWorldMatrix(const MATRIX* matrix);
int Graphics_D3D11_State_SetFogEnable(int flag);
int Graphics_D3D11_State_SetFogMode(int mode);
int Graphics_D3D11_State_SetFogColor(int color);
int Graphics_D3D11_State_SetFogStartEnd(float start, float end);
int Graphics_D3D11_State_SetLighting(int flag);
int Graphics_D3D11_State_SetLightEnable(int light, int flag);
int Graphics_D3D11_State_SetLightState(int light, const LIGHT_PARAM* param);
int Graphics_D3D11_State_SetMaterial(const MATERIAL_PARAM* material);
// The shadow maps' matrices and pixel constants sent to the device.
int Graphics_D3D11_ApplyShadowMaps();
int Graphics_D3D11_ApplyShadowMapParams();
int Graphics_D3D11_MarkShadowMapsDirty();
int Graphics_D3D11_RefreshShaderSelection();
int Graphics_D3D11_UnbindStreams();

// Handles of the graphics module:
int Graphics_D3D11_Shader_Release(SHADER_HANDLE_RECORD* shader);
int Graphics_D3D11_ShaderConstantBuffer_Release(SHADER_CONSTANT_BUFFER_HANDLE_RECORD* buffer);
int Graphics_D3D11_ShadowMap_Release(SHADOWMAP_HANDLE_RECORD* shadowMap);
int Graphics_D3D11_SetVertexBufferData(VERTEX_BUFFER_HANDLE_RECORD* buffer, int first, const void* data, int count);
int Graphics_D3D11_SetIndexBufferData(INDEX_BUFFER_HANDLE_RECORD* buffer, int first, const void* data, int count);
int Graphics_D3D11_ReleaseIndexBuffer(INDEX_BUFFER_HANDLE_RECORD* buffer);
// A movie's frame surface copied into its graph; only the Direct3D 9 device
// has movie frame surfaces, the other back ends answer -1.
int Graphics_D3D11_UpdateMovieGraph(MOVIE_HANDLE_DATA* movie, GRAPH_HANDLE_RECORD* graph);

// The mask layer's surfaces:
// The mask image and the mask screen (the work surface masked draws go into), of the layer's size.
int Graphics_D3D11_MaskCreateSurfaces(int width, int height);
int Graphics_D3D11_MaskReleaseForResize();
int Graphics_D3D11_MaskRestoreContents(int oldWidth, int oldHeight);
int Graphics_D3D11_MaskReleaseSurfaces();
int Graphics_D3D11_MaskFillImage(int flag);
int Graphics_D3D11_MaskUpdateImageRect(const RECT& rect);
// Binds the mask screen as render target while masking is on, else the draw target's own.
int Graphics_D3D11_MaskSetActive();
// Copies the rectangle of the draw target into the mask screen.
int Graphics_D3D11_MaskBegin(const RECT& rect);
// Writes the rectangle of the mask screen onto the draw target where the mask byte is 0.
int Graphics_D3D11_MaskApply(const RECT& rect);

// ---- Direct3D 9 -------------------------------------------------------------
// No Direct3D 9 device is made in this build: start-up fails, so the device
// kind never becomes 1, and every operation gives the answer of a back end
// without its device.

// Device life:
int Graphics_D3D9_InitializeFirstStage();
int Graphics_D3D9_InitializeSecondStage();
int Graphics_D3D9_State_SetInitialState();
int Graphics_D3D9_CreateScreenImages();
int Graphics_D3D9_ReleaseSystem();
int Graphics_D3D9_IsDeviceReady();
int Graphics_D3D9_Present();
int Graphics_D3D9_PresentFrontScreen();
int Graphics_D3D9_ResetDrawStates();
int Graphics_D3D9_RestoreOrChangeScreen(int change, int width, int height, int colorBits, int refreshRate);
int Graphics_D3D9_ReleaseDeviceObjects();
int Graphics_D3D9_CheckDeviceLost();
int Graphics_D3D9_TrimSystemMemoryPools();
int Graphics_D3D9_ReleaseSysMemPools();
int Graphics_D3D9_EnsureSubBackBuffer();
int Graphics_D3D9_NoteWindowChange();
int Graphics_D3D9_SetGDIDialogMode(int flag);
int Graphics_D3D9_SetFullscreenState(int fullScreen);
int Graphics_D3D9_GetShaderModelLevel();
int Graphics_D3D9_NeedsNoHalfPixelOffset();
int Graphics_D3D9_OwnsFullscreenState();
int Graphics_D3D9_ChangesScreenModeInPlace();
int Graphics_D3D9_CanComposeThroughAlphaTarget();
int Graphics_D3D9_DrawsWithTextures();
int Graphics_D3D9_FlushVertices(int post);

// Textures and draw targets:
int Graphics_D3D9_ReadTextureLevel(const GRAPH_IMAGE_SOURCE* source, int face, int mip, BASEIMAGE* image);
int Graphics_D3D9_GetCompressedTextureFormat(const GRAPH_IMAGE_SOURCE* source, int kind, int* out, int alphaKind,
                                             int* alphaOut);
int Graphics_D3D9_CreateHardwareTexture(GRAPH_IMAGE_SOURCE* source, int async);
int Graphics_D3D9_ReleaseImageTextures(GRAPH_IMAGE_SOURCE* source);
int Graphics_D3D9_TransferImageToTexture(const RECT* rect, int x, int y, GRAPH_IMAGE_SOURCE* source,
                                         const BASEIMAGE* image, const BASEIMAGE* alphaImage);
int Graphics_D3D9_FillImage(GRAPH_HANDLE_RECORD* graph, int red, int green, int blue, int alpha);
int Graphics_D3D9_CopyDrawTargetRect(int source, const RECT* rect, int x, int y, int destination);
int Graphics_D3D9_ClearDrawTarget(const RECT* rect);
int Graphics_D3D9_GetPixelColor(int x, int y);
int Graphics_D3D9_LockDrawTarget(const RECT* rect, BASEIMAGE* image, const GRAPH_HANDLE_RECORD* graph, int slice,
                                 int mip, int tile);
int Graphics_D3D9_UnlockDrawTarget();
int Graphics_D3D9_ResolveDrawTarget();
int Graphics_D3D9_CheckDrawTarget(int target);
int Graphics_D3D9_SetRenderTarget(int target, int surface, int mip, GRAPH_HANDLE_RECORD* graph,
                                  GRAPH_HANDLE_RECORD* previous);
int Graphics_D3D9_AfterSetDrawScreen(int target);
int Graphics_D3D9_SetShaderRenderTarget(int slot, int graph, int surface, int mip);
int Graphics_D3D9_CheckShaderRenderTarget(int slot, GRAPH_HANDLE_RECORD* graph);
int Graphics_D3D9_CreateShaderRenderSurface(SHADER_HANDLE_RECORD* shader, GRAPH_HANDLE_RECORD* graph);
int Graphics_D3D9_ApplyDepthBuffer();

// Draws:
int Graphics_D3D9_RenderImage(int x, int y, float xf, float yf, GRAPH_HANDLE_RECORD* image,
                              GRAPH_HANDLE_RECORD* blendImage, int trans, int integerCoords);
int Graphics_D3D9_RenderImageScaled(int x1, int y1, int x2, int y2, float x1f, float y1f, float x2f, float y2f,
                                    GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                    int integerCoords);
int Graphics_D3D9_RenderImageRotated(int x, int y, float xf, float yf, double scale, double angle,
                                     GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans, int turnX,
                                     int turnY, int integerCoords);
int Graphics_D3D9_RenderImageRotatedFast(int x, int y, float xf, float yf, float scale, float angle,
                                         GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                         int turnX, int turnY, int integerCoords);
int Graphics_D3D9_RenderImageQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                  GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                  int integerCoords);
int Graphics_D3D9_RenderImageVertices(const GRAPH_QUAD_LIST* list, GRAPH_HANDLE_RECORD* image,
                                      GRAPH_HANDLE_RECORD* blendImage);
int Graphics_D3D9_RenderQuadrangle(const float corners[4][2], unsigned color, int fill);
int Graphics_D3D9_RenderFillBox(int x1, int y1, int x2, int y2, unsigned color);
int Graphics_D3D9_RenderBoxOutline(int x1, int y1, int x2, int y2, unsigned color);
int Graphics_D3D9_RenderLine(int x1, int y1, int x2, int y2, unsigned color);
int Graphics_D3D9_RenderTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned color, int fill);
int Graphics_D3D9_RenderCircle(int x, int y, int radius, unsigned color, int fill, int flag1, int flag2);
int Graphics_D3D9_RenderCircleThick(int x, int y, int radius, unsigned color, int thickness);
int Graphics_D3D9_RenderOval(int x, int y, int radiusX, int radiusY, unsigned color, int fill, int flag1, int flag2);
int Graphics_D3D9_RenderOvalThick(int x, int y, int radiusX, int radiusY, unsigned color, int thickness);
int Graphics_D3D9_RenderPrimitiveList(VERTEX2D* vertices, int count, int primitiveType, GRAPH_HANDLE_RECORD* image,
                                      int trans, int spareFlag, int spare1, int spare2, int textureIndex);

// Device state:
int Graphics_D3D9_SetDrawAreaRect(int left, int top, int right, int bottom);
int Graphics_D3D9_SetDrawMode(int mode);
int Graphics_D3D9_SetMaxAnisotropy(int value);
int Graphics_D3D9_UpdateDrawColor();
int Graphics_D3D9_SetAddColor(int red, int green, int blue);
int Graphics_D3D9_SetBlendGraph(GRAPH_HANDLE_RECORD* graph, int kind, int border, int range);
int Graphics_D3D9_SetTextureAddressMode(int modeU, int modeV, int stage);
int Graphics_D3D9_SetTextureTransform(int enable, const MATRIX* matrix, int stage);
int Graphics_D3D9_SetProjectionMatrix(const MATRIX* matrix);
int Graphics_D3D9_State_SetViewMatrix(const MATRIX* matrix);
int Graphics_D3D9_State_SetWorldMatrix(const MATRIX* matrix);
int Graphics_D3D9_State_SetFogEnable(int flag);
int Graphics_D3D9_State_SetFogMode(int mode);
int Graphics_D3D9_State_SetFogColor(int color);
int Graphics_D3D9_State_SetFogStartEnd(float start, float end);
int Graphics_D3D9_State_SetLighting(int flag);
int Graphics_D3D9_State_SetLightEnable(int light, int flag);
int Graphics_D3D9_State_SetLightState(int light, const LIGHT_PARAM* param);
int Graphics_D3D9_State_SetMaterial(const MATERIAL_PARAM* material);
int Graphics_D3D9_ApplyShadowMaps();
int Graphics_D3D9_ApplyShadowMapParams();
int Graphics_D3D9_MarkShadowMapsDirty();
int Graphics_D3D9_RefreshShaderSelection();
int Graphics_D3D9_UnbindStreams();

// Handles of the graphics module:
int Graphics_D3D9_Shader_Release(SHADER_HANDLE_RECORD* shader);
int Graphics_D3D9_ShaderConstantBuffer_Release(SHADER_CONSTANT_BUFFER_HANDLE_RECORD* buffer);
int Graphics_D3D9_ShadowMap_Release(SHADOWMAP_HANDLE_RECORD* shadowMap);
int Graphics_D3D9_SetVertexBufferData(VERTEX_BUFFER_HANDLE_RECORD* buffer, int first, const void* data, int count);
int Graphics_D3D9_SetIndexBufferData(INDEX_BUFFER_HANDLE_RECORD* buffer, int first, const void* data, int count);
int Graphics_D3D9_ReleaseIndexBuffer(INDEX_BUFFER_HANDLE_RECORD* buffer);
// The decoder's frame surface stretched over the graph's first texture,
// converted by the device: -1 without a device, else 0 (also when the
// decoder has no frame surface or the texture no level surface).
int Graphics_D3D9_UpdateMovieGraph(MOVIE_HANDLE_DATA* movie, GRAPH_HANDLE_RECORD* graph);

// The mask layer's surfaces:
int Graphics_D3D9_MaskCreateSurfaces(int width, int height);
int Graphics_D3D9_MaskReleaseForResize();
int Graphics_D3D9_MaskRestoreContents(int oldWidth, int oldHeight);
int Graphics_D3D9_MaskReleaseSurfaces();
int Graphics_D3D9_MaskFillImage(int flag);
int Graphics_D3D9_MaskUpdateImageRect(const RECT& rect);
int Graphics_D3D9_MaskSetActive();
int Graphics_D3D9_MaskBegin(const RECT& rect);
int Graphics_D3D9_MaskApply(const RECT& rect);

// ---- Software rendering -----------------------------------------------------
// Without a device the software renderer draws into the screen's memory
// images; the operations that need a device give the answer of a back end
// without one.

// Device life:
int Graphics_Soft_InitializeFirstStage();
int Graphics_Soft_InitializeSecondStage();
int Graphics_Soft_State_SetInitialState();
int Graphics_Soft_CreateScreenImages();
int Graphics_Soft_ReleaseSystem();
int Graphics_Soft_IsDeviceReady();
int Graphics_Soft_Present();
int Graphics_Soft_PresentFrontScreen();
int Graphics_Soft_ResetDrawStates();
int Graphics_Soft_RestoreOrChangeScreen(int change, int width, int height, int colorBits, int refreshRate);
int Graphics_Soft_ReleaseDeviceObjects();
int Graphics_Soft_CheckDeviceLost();
int Graphics_Soft_TrimSystemMemoryPools();
int Graphics_Soft_ReleaseSysMemPools();
int Graphics_Soft_EnsureSubBackBuffer();
int Graphics_Soft_NoteWindowChange();
int Graphics_Soft_SetGDIDialogMode(int flag);
int Graphics_Soft_SetFullscreenState(int fullScreen);
int Graphics_Soft_GetShaderModelLevel();
int Graphics_Soft_NeedsNoHalfPixelOffset();
int Graphics_Soft_OwnsFullscreenState();
int Graphics_Soft_ChangesScreenModeInPlace();
int Graphics_Soft_CanComposeThroughAlphaTarget();
int Graphics_Soft_DrawsWithTextures();
int Graphics_Soft_FlushVertices(int post);

// Textures and draw targets:
int Graphics_Soft_ReadTextureLevel(const GRAPH_IMAGE_SOURCE* source, int face, int mip, BASEIMAGE* image);
int Graphics_Soft_GetCompressedTextureFormat(const GRAPH_IMAGE_SOURCE* source, int kind, int* out, int alphaKind,
                                             int* alphaOut);
int Graphics_Soft_CreateHardwareTexture(GRAPH_IMAGE_SOURCE* source, int async);
int Graphics_Soft_ReleaseImageTextures(GRAPH_IMAGE_SOURCE* source);
int Graphics_Soft_TransferImageToTexture(const RECT* rect, int x, int y, GRAPH_IMAGE_SOURCE* source,
                                         const BASEIMAGE* image, const BASEIMAGE* alphaImage);
int Graphics_Soft_FillImage(GRAPH_HANDLE_RECORD* graph, int red, int green, int blue, int alpha);
int Graphics_Soft_CopyDrawTargetRect(int source, const RECT* rect, int x, int y, int destination);
int Graphics_Soft_ClearDrawTarget(const RECT* rect);
int Graphics_Soft_GetPixelColor(int x, int y);
int Graphics_Soft_LockDrawTarget(const RECT* rect, BASEIMAGE* image, const GRAPH_HANDLE_RECORD* graph, int slice,
                                 int mip, int tile);
int Graphics_Soft_UnlockDrawTarget();
int Graphics_Soft_ResolveDrawTarget();
int Graphics_Soft_CheckDrawTarget(int target);
int Graphics_Soft_SetRenderTarget(int target, int surface, int mip, GRAPH_HANDLE_RECORD* graph,
                                  GRAPH_HANDLE_RECORD* previous);
int Graphics_Soft_AfterSetDrawScreen(int target);
int Graphics_Soft_SetShaderRenderTarget(int slot, int graph, int surface, int mip);
int Graphics_Soft_CheckShaderRenderTarget(int slot, GRAPH_HANDLE_RECORD* graph);
int Graphics_Soft_CreateShaderRenderSurface(SHADER_HANDLE_RECORD* shader, GRAPH_HANDLE_RECORD* graph);
int Graphics_Soft_ApplyDepthBuffer();

// Draws:
int Graphics_Soft_RenderImage(int x, int y, float xf, float yf, GRAPH_HANDLE_RECORD* image,
                              GRAPH_HANDLE_RECORD* blendImage, int trans, int integerCoords);
int Graphics_Soft_RenderImageScaled(int x1, int y1, int x2, int y2, float x1f, float y1f, float x2f, float y2f,
                                    GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                    int integerCoords);
int Graphics_Soft_RenderImageRotated(int x, int y, float xf, float yf, double scale, double angle,
                                     GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans, int turnX,
                                     int turnY, int integerCoords);
int Graphics_Soft_RenderImageRotatedFast(int x, int y, float xf, float yf, float scale, float angle,
                                         GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                         int turnX, int turnY, int integerCoords);
int Graphics_Soft_RenderImageQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                  GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                  int integerCoords);
int Graphics_Soft_RenderImageVertices(const GRAPH_QUAD_LIST* list, GRAPH_HANDLE_RECORD* image,
                                      GRAPH_HANDLE_RECORD* blendImage);
int Graphics_Soft_RenderQuadrangle(const float corners[4][2], unsigned color, int fill);
int Graphics_Soft_RenderFillBox(int x1, int y1, int x2, int y2, unsigned color);
int Graphics_Soft_RenderBoxOutline(int x1, int y1, int x2, int y2, unsigned color);
int Graphics_Soft_RenderLine(int x1, int y1, int x2, int y2, unsigned color);
int Graphics_Soft_RenderTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned color, int fill);
int Graphics_Soft_RenderCircle(int x, int y, int radius, unsigned color, int fill, int flag1, int flag2);
int Graphics_Soft_RenderCircleThick(int x, int y, int radius, unsigned color, int thickness);
int Graphics_Soft_RenderOval(int x, int y, int radiusX, int radiusY, unsigned color, int fill, int flag1, int flag2);
int Graphics_Soft_RenderOvalThick(int x, int y, int radiusX, int radiusY, unsigned color, int thickness);
int Graphics_Soft_RenderPrimitiveList(VERTEX2D* vertices, int count, int primitiveType, GRAPH_HANDLE_RECORD* image,
                                      int trans, int spareFlag, int spare1, int spare2, int textureIndex);

// Device state:
int Graphics_Soft_SetDrawAreaRect(int left, int top, int right, int bottom);
int Graphics_Soft_SetDrawMode(int mode);
int Graphics_Soft_SetMaxAnisotropy(int value);
int Graphics_Soft_UpdateDrawColor();
int Graphics_Soft_SetAddColor(int red, int green, int blue);
int Graphics_Soft_SetBlendGraph(GRAPH_HANDLE_RECORD* graph, int kind, int border, int range);
int Graphics_Soft_SetTextureAddressMode(int modeU, int modeV, int stage);
int Graphics_Soft_SetTextureTransform(int enable, const MATRIX* matrix, int stage);
int Graphics_Soft_SetProjectionMatrix(const MATRIX* matrix);
int Graphics_Soft_State_SetViewMatrix(const MATRIX* matrix);
int Graphics_Soft_State_SetWorldMatrix(const MATRIX* matrix);
int Graphics_Soft_State_SetFogEnable(int flag);
int Graphics_Soft_State_SetFogMode(int mode);
int Graphics_Soft_State_SetFogColor(int color);
int Graphics_Soft_State_SetFogStartEnd(float start, float end);
int Graphics_Soft_State_SetLighting(int flag);
int Graphics_Soft_State_SetLightEnable(int light, int flag);
int Graphics_Soft_State_SetLightState(int light, const LIGHT_PARAM* param);
int Graphics_Soft_State_SetMaterial(const MATERIAL_PARAM* material);
int Graphics_Soft_ApplyShadowMaps();
int Graphics_Soft_ApplyShadowMapParams();
int Graphics_Soft_MarkShadowMapsDirty();
int Graphics_Soft_RefreshShaderSelection();
int Graphics_Soft_UnbindStreams();

// Handles of the graphics module:
int Graphics_Soft_Shader_Release(SHADER_HANDLE_RECORD* shader);
int Graphics_Soft_ShaderConstantBuffer_Release(SHADER_CONSTANT_BUFFER_HANDLE_RECORD* buffer);
int Graphics_Soft_ShadowMap_Release(SHADOWMAP_HANDLE_RECORD* shadowMap);
int Graphics_Soft_SetVertexBufferData(VERTEX_BUFFER_HANDLE_RECORD* buffer, int first, const void* data, int count);
int Graphics_Soft_SetIndexBufferData(INDEX_BUFFER_HANDLE_RECORD* buffer, int first, const void* data, int count);
int Graphics_Soft_ReleaseIndexBuffer(INDEX_BUFFER_HANDLE_RECORD* buffer);
int Graphics_Soft_UpdateMovieGraph(MOVIE_HANDLE_DATA* movie, GRAPH_HANDLE_RECORD* graph);

// The mask layer's surfaces:
int Graphics_Soft_MaskCreateSurfaces(int width, int height);
int Graphics_Soft_MaskReleaseForResize();
int Graphics_Soft_MaskRestoreContents(int oldWidth, int oldHeight);
int Graphics_Soft_MaskReleaseSurfaces();
int Graphics_Soft_MaskFillImage(int flag);
int Graphics_Soft_MaskUpdateImageRect(const RECT& rect);
int Graphics_Soft_MaskSetActive();
int Graphics_Soft_MaskBegin(const RECT& rect);
int Graphics_Soft_MaskApply(const RECT& rect);

// ---- The shader creators: a shader object from compiled code -----------------
int Graphics_D3D11_Shader_Create(int handle, int kind, void* code, int codeSize, int freeCode, int async);
int Graphics_D3D9_CreateShaderObject(int handle, int kind, void* code, int codeSize, int freeCode, int async);
int Graphics_Soft_Shader_Create(int handle, int kind, void* code, int codeSize, int freeCode, int async);

// ---- Settings of one back end, before start -----------------------------------
// Hardware rendering with Direct3D 9, the Ex device allowed when the flag is
// set.
int Graphics_D3D9_SelectExDevice(int flag);
// The DirectDraw 7 object of the software renderer's vertical-sync wait, or
// null.
void* Graphics_Soft_GetDirectDraw7Object();

}  // namespace ViRer
