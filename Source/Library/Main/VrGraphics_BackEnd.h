// What a graphics back end implements: the operations the dispatchers
// (VrGraphics_Dispatch*.cpp) forward to, one group per back end.  The
// records they work on are the front end's (VrGraphics.h and the dispatch
// headers); each back end keeps its own records in its own headers.  A new
// back end fills the bodies of its group; the dispatchers stay as they are.
#pragma once

#include "VrBaseImage.h"
#include "VrGraphics.h"
#include "VrGraphics_DispatchImage.h"
#include "VrGraphics_DispatchShape.h"

namespace ViRer {

// ---- Direct3D 11 (Windows/VrGraphicsD3D11_*.cpp) --------------------------
// After the front end chose a draw target: the front screen (-4) arms the
// 32 ms front-screen timer.  Always 0.
int Graphics_D3D11_AfterSetDrawScreen(int drawScreen);
// The depth target of the current draw target.
int Graphics_D3D11_ApplyDepthBuffer();
// Clears the draw target, or only `rect` of it, to the background colour.
int Graphics_D3D11_ClearDrawTarget(const RECT* rect);
// Copies a rectangle of a graph (the screen for a negative handle) to (x, y)
// of a drawable or plain graph.
int Graphics_D3D11_CopyDrawTargetRect(int source, const RECT* rect, int x, int y, int destination);
int Graphics_D3D11_CreateHardwareTexture(GRAPH_IMAGE_SOURCE* source, int async);
// Clears every texture of a drawable graph to the colour; 2 for a graph
// that is not drawable, -1 without a device.
int Graphics_D3D11_FillImage(GRAPH_HANDLE_RECORD* graph, int red, int green, int blue, int alpha);
// Draws the batch out (unless it is dropped), keeps or sets the dimension
// (next -1 keeps it) and leaves the buffer mapped and empty; -1 without a
// device.  With the post flag the flush runs on the main thread.
int Graphics_D3D11_FlushVertex(int nextDimension, int post);
int Graphics_D3D11_GetCompressedTextureFormat(const GRAPH_IMAGE_SOURCE* source, int kind, int* out, int alphaKind,
                                              int* alphaOut);
// 0xFFRRGGBB of the current draw target's pixel (x, y), or -1.
int Graphics_D3D11_GetPixelColor(int x, int y);
int Graphics_D3D11_InitializeFirstStage();
int Graphics_D3D11_InitializeSecondStage();
// A pixel view of a rectangle of a graph's texture (the screen's for no
// graph) at an array slice and mip level, in the texture's own format; it
// stays open, over a staging copy, until Graphics_D3D11_UnlockDrawTarget.
int Graphics_D3D11_LockDrawTarget(const RECT* rect, BASEIMAGE* image, const GRAPH_HANDLE_RECORD* graph, int slice,
                                  int mip, int tile);
// Writes the rectangle of the mask screen onto the draw target where the
// mask byte is 0.
int Graphics_D3D11_MaskApply(const RECT& rect);
// Copies the rectangle of the draw target into the mask screen.
int Graphics_D3D11_MaskBegin(const RECT& rect);
// The mask image texture (the layer bytes, one channel) and the mask
// screen texture (the work surface masked draws go into), both of the
// layer's size; made once, 0 or -1.
int Graphics_D3D11_MaskCreateSurfaces(int width, int height);
int Graphics_D3D11_MaskFillImage(int flag);
int Graphics_D3D11_MaskReleaseForResize();
int Graphics_D3D11_MaskReleaseSurfaces();
// Sets the surfaces aside while the layer grows; the restore copies the old
// work surface into the new one and releases the old ones.
int Graphics_D3D11_MaskRestoreContents(int oldWidth, int oldHeight);
// Binds the mask screen as render target while masking is on, else the
// draw target's own, with the draw area as viewport.
int Graphics_D3D11_MaskSetActive();
// Uploads the whole layer, or one rectangle of it.
int Graphics_D3D11_MaskUpdateImageRect(const RECT& rect);
int Graphics_D3D11_Present();
// Makes what was drawn on the front screen complete before it is shown.
int Graphics_D3D11_PresentFrontScreen();
int Graphics_D3D11_ReleaseDeviceObjects();
int Graphics_D3D11_ReleaseImageTextures(GRAPH_IMAGE_SOURCE* source);
int Graphics_D3D11_ReleaseSystem();
// The four sides of (x1, y1)-(x2, y2) (right and bottom exclusive), each
// pixel covered once.
int Graphics_D3D11_RenderBoxOutline(int x1, int y1, int x2, int y2, DWORD color);
int Graphics_D3D11_RenderCircle(int x, int y, int radius, DWORD color, int fill, int flag1, int flag2);
// Circles and ovals drawn at once from work buffer 0, 2000 vertices per
// draw call: filled as one span per row, outlined as points, or as rings
// of a thickness of 2 or more (-1 below).  The two flags are unused.
int Graphics_D3D11_RenderCircleThick(int x, int y, int radius, DWORD color, int thickness);
// Colours are 0xRRGGBB; the draw's alpha is the blend parameter.
int Graphics_D3D11_RenderFillBox(int x1, int y1, int x2, int y2, DWORD color);
// With a blend graph (its texture set by Graphics_D3D11_SetBlendGraph) the
// image draws write blend-textured vertices: the blend graph follows the
// image's top-left corner, unscaled and unrotated.
// Draws a graph unscaled at (xf, yf), clipped to the draw area (the integer
// position serves the area tests).
int Graphics_D3D11_RenderImage(int x, int y, float xf, float yf, GRAPH_HANDLE_RECORD* image,
                               GRAPH_HANDLE_RECORD* blendImage, int trans, int integerCoords);
// Maps the graph onto the quadrangle of its top-left, top-right,
// bottom-left and bottom-right corners.
int Graphics_D3D11_RenderImageQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                   GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans);
// Rotates by `angle` radians and scales about the graph's centre, which
// lands on the position; turnX / turnY mirror it; -1 for scale 0.
int Graphics_D3D11_RenderImageRotated(int x, int y, float xf, float yf, double scale, double angle,
                                      GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans, int turnX,
                                      int turnY, int integerCoords);
// The same with the sine table, the float position and no whole-pixel rules.
int Graphics_D3D11_RenderImageRotatedFast(float x, float y, float scale, float angle, GRAPH_HANDLE_RECORD* image,
                                          GRAPH_HANDLE_RECORD* blendImage, int trans, int turnX, int turnY);
// Draws a graph stretched onto (x1, y1)-(x2, y2); a reversed rectangle
// mirrors it; -1 for an empty rectangle.
int Graphics_D3D11_RenderImageScaled(int x1, int y1, int x2, int y2, float x1f, float y1f, float x2f, float y2f,
                                     GRAPH_HANDLE_RECORD* image, GRAPH_HANDLE_RECORD* blendImage, int trans,
                                     int integerCoords);
// The listed quads of a graph held in one texture; -1 for any other graph.
int Graphics_D3D11_RenderImageVertices(const GRAPH_QUAD_LIST* list, GRAPH_HANDLE_RECORD* image,
                                       GRAPH_HANDLE_RECORD* blendImage);
// A line with its end pixel left out; nothing for equal ends.
int Graphics_D3D11_RenderLine(int x1, int y1, int x2, int y2, DWORD color);
int Graphics_D3D11_RenderOval(int x, int y, int radiusX, int radiusY, DWORD color, int fill, int flag1, int flag2);
// A radius of 0 is refused (-1); negative radii count as their size.
int Graphics_D3D11_RenderOvalThick(int x, int y, int radiusX, int radiusY, DWORD color, int thickness);
// The caller's vertices drawn at once, with the graph's texture entry
// `textureIndex` or untextured; the caller's colours are left as they
// were.  The spare arguments are unused.
int Graphics_D3D11_RenderPrimitiveList(VERTEX2D* vertices, int count, int primitiveType, GRAPH_HANDLE_RECORD* image,
                                       int trans, int spareFlag, int spare1, int spare2, int textureIndex);
// A quadrangle of four corners in clockwise order, filled or as its four
// edges.
int Graphics_D3D11_RenderQuadrangle(const float corners[4][2], DWORD color, int fill);
// A triangle at exact integer corners, filled (ordered so that the cull
// mode of the draw state keeps it) or as its three edges.
int Graphics_D3D11_RenderTriangle(int x1, int y1, int x2, int y2, int x3, int y3, DWORD color, int fill);
// After a present: the state objects bound again, the stored 2D draw
// settings sent once more and the draw prepared with no flags; lighter than
// the refresh after a restore.  -1 without a device.
int Graphics_D3D11_ResetDrawStates();
// Resolves the multisampled graphs among the current render targets.
int Graphics_D3D11_ResolveDrawTarget();
int Graphics_D3D11_RestoreOrChangeSetup(int change, int width, int height, int colorBits, int refreshRate);
// The colour (0..255 each) added to every drawn pixel.
int Graphics_D3D11_SetAddColor(int red, int green, int blue);
// A graph with textures becomes the blend texture with the kind (0 ratio,
// 1 border wipe, 2 plain) and its parameters; anything else clears it.
int Graphics_D3D11_SetBlendGraph(GRAPH_HANDLE_RECORD* graph, int kind, int border, int range);
// The draw area as the device's viewport.
int Graphics_D3D11_SetDrawAreaRect(int left, int top, int right, int bottom);
int Graphics_D3D11_SetRenderTarget(int target, int surface, int mip, GRAPH_HANDLE_RECORD* graph,
                                   GRAPH_HANDLE_RECORD* previous);
// Binds a drawable graph as render target 1..7 (0 allowed), or unbinds the
// slot when the handle is no graph; -1 without multiple render targets or
// for a graph that is not drawable.
int Graphics_D3D11_SetShaderRenderTarget(int slot, int graph, int surface, int mip);
int Graphics_D3D11_ShaderConstantBuffer_Release(SHADER_CONSTANT_BUFFER_HANDLE_RECORD* record);
int Graphics_D3D11_Shader_Create(int handle, int kind, void* code, int codeSize, int freeCode, int async);
int Graphics_D3D11_Shader_Release(SHADER_HANDLE_RECORD* record);
int Graphics_D3D11_ShadowMap_Release(SHADOWMAP_HANDLE_RECORD* record);
int Graphics_D3D11_State_SetDrawMode(int mode);
int Graphics_D3D11_State_SetFogColor(int color);
int Graphics_D3D11_State_SetFogEnable(int flag);
int Graphics_D3D11_State_SetFogMode(int mode);
int Graphics_D3D11_State_SetFogStartEnd(float start, float end);
int Graphics_D3D11_State_SetInitialState();
int Graphics_D3D11_State_SetLightEnable(int light, int flag);
int Graphics_D3D11_State_SetLightState(int light, const LIGHT_PARAM* param);
int Graphics_D3D11_State_SetLighting(int flag);
int Graphics_D3D11_State_SetMaterial(const MATERIAL_PARAM* material);
int Graphics_D3D11_State_SetProjectionMatrix(const MATRIX* matrix);
int Graphics_D3D11_State_SetTextureAddressUVW(int modeU, int modeV, int modeW, int sampler);
int Graphics_D3D11_State_SetTextureTransform(int enable, const MATRIX* matrix);
int Graphics_D3D11_State_SetViewMatrix(const MATRIX* matrix);
int Graphics_D3D11_State_SetWorldMatrix(const MATRIX* matrix);
int Graphics_D3D11_TransferImageToTexture(const RECT* rect, int x, int y, GRAPH_IMAGE_SOURCE* source,
                                          const BASEIMAGE* image, const BASEIMAGE* alphaImage);
int Graphics_D3D11_UnlockDrawTarget();
int Graphics_D3D11_UpdateDrawColor();
// 1 when the device exists.
int Graphics_D3D11_IsDeviceReady();
// Flushes the batch, keeping its dimension.
int Graphics_D3D11_FlushVertices(int post);
// A restore (change 0) or screen-mode change (1) of the device, then the
// back end's draw settings and handle buffers made again and the front
// end's restore (RestoreFrontEndAfterDeviceChange) when the device is back.
int Graphics_D3D11_RestoreOrChangeScreen(int change, int width, int height, int colorBits, int refreshRate);
// When the device reports its removal: the device is reset (1); else 0.
int Graphics_D3D11_CheckDeviceRemoved();
// One level of one face of a single-texture source read back into a new
// image of the texture's format; 0 or -1.
int Graphics_D3D11_ReadTextureLevel(const GRAPH_IMAGE_SOURCE* source, int face, int mip, BASEIMAGE* image);
// 200, 400 or 500 by the device's feature level; 0 without a device.
int Graphics_D3D11_GetShaderModelLevel();
// The shadow maps' matrices and pixel constants sent to the device; the next
// draw prepares again after a shadow map changed.
int Graphics_D3D11_ApplyShadowMaps();
int Graphics_D3D11_ApplyShadowMapParams();
int Graphics_D3D11_MarkShadowMapsDirty();
// The swap chain of the main window leaves or enters full screen.
int Graphics_D3D11_SetFullscreenState(int fullScreen);

// ---- Direct3D 9 (Windows/VrGraphicsD3D9*.cpp) ---------------------------
// No Direct3D 9 device is made in this build: start-up fails, so the device
// kind never becomes 1, and every operation gives the answer of a back end
// without its device.
int Graphics_D3D9_InitializeFirstStage();
int Graphics_D3D9_InitializeSecondStage();
int Graphics_D3D9_ReleaseSystem();
// Before start: hardware rendering with Direct3D 9, the Ex device allowed
// when the flag is set.
int Graphics_D3D9_SelectExDevice(int flag);
int Graphics_D3D9_IsDeviceReady();
int Graphics_D3D9_Present();
int Graphics_D3D9_RestoreOrChangeSetup(int change, int width, int height, int colorBits, int refreshRate);
int Graphics_D3D9_ReleaseDeviceObjects();
int Graphics_D3D9_CheckDeviceLost();
int Graphics_D3D9_TrimSystemMemoryPools();
// Ends an open scene and sets the dialog-box mode when a device exists.
int Graphics_D3D9_SetGDIDialogMode(int flag);
int Graphics_D3D9_GetShaderModelLevel();
int Graphics_D3D9_SetFullscreenState(int fullScreen);
int Graphics_D3D9_ReadTextureLevel(const GRAPH_IMAGE_SOURCE* source, int face, int mip, BASEIMAGE* image);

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
int Graphics_D3D9_FlushVertex(int post);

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
int Graphics_D3D9_SetRenderTarget(int target, int surface, int mip, GRAPH_HANDLE_RECORD* graph,
                                  GRAPH_HANDLE_RECORD* previous);
int Graphics_D3D9_AfterSetDrawScreen(int target);
int Graphics_D3D9_SetShaderRenderTarget(int slot, int graph, int surface, int mip);
int Graphics_D3D9_CheckShaderRenderTarget(int slot, GRAPH_HANDLE_RECORD* graph);
int Graphics_D3D9_CreateShaderRenderSurface(SHADER_HANDLE_RECORD* shader, GRAPH_HANDLE_RECORD* graph);
int Graphics_D3D9_ApplyDepthBuffer();
int Graphics_D3D9_PresentFrontScreen();

int Graphics_D3D9_State_SetViewMatrix(const MATRIX* matrix);
int Graphics_D3D9_State_SetWorldMatrix(const MATRIX* matrix);
int Graphics_D3D9_SetProjectionMatrix(const MATRIX* matrix);
int Graphics_D3D9_SetTextureTransform(int enable, const MATRIX* matrix);
int Graphics_D3D9_SetTextureAddressMode(int modeU, int modeV, int stage);
int Graphics_D3D9_SetDrawMode(int mode);
int Graphics_D3D9_SetMaxAnisotropy(int value);
int Graphics_D3D9_SetDrawAreaRect(int left, int top, int right, int bottom);
int Graphics_D3D9_UpdateDrawColor();
int Graphics_D3D9_SetAddColor(int red, int green, int blue);
int Graphics_D3D9_SetBlendGraph(GRAPH_HANDLE_RECORD* graph, int kind, int border, int range);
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
int Graphics_D3D9_State_SetInitialState();
int Graphics_D3D9_ResetDrawStates();

int Graphics_D3D9_SetVertexBufferData(VERTEX_BUFFER_HANDLE_RECORD* buffer, int first, const void* data, int count);
int Graphics_D3D9_SetIndexBufferData(INDEX_BUFFER_HANDLE_RECORD* buffer, int first, const void* data, int count);
int Graphics_D3D9_ReleaseIndexBuffer(INDEX_BUFFER_HANDLE_RECORD* buffer);
int Graphics_D3D9_CreateShader(int handle, int kind, void* code, int size, int option, int async);
int Graphics_D3D9_ReleaseShader(SHADER_HANDLE_RECORD* shader);
int Graphics_D3D9_ReleaseShadowMap(SHADOWMAP_HANDLE_RECORD* shadowMap);

int Graphics_D3D9_MaskCreateSurfaces(int width, int height);
int Graphics_D3D9_MaskReleaseForResize();
int Graphics_D3D9_MaskRestoreContents(int oldWidth, int oldHeight);
int Graphics_D3D9_MaskReleaseSurfaces();
int Graphics_D3D9_MaskFillImage(int flag);
int Graphics_D3D9_MaskUpdateImageRect(const RECT& rect);
int Graphics_D3D9_MaskSetActive();
int Graphics_D3D9_MaskBegin(const RECT& rect);
int Graphics_D3D9_MaskApply(const RECT& rect);

// ---- Software rendering (VrGraphics_Soft.cpp) ------------------------------
// Without a device the callers draw into the screen image themselves; these
// are the few operations of the dispatch layer that do something then.
int Graphics_Soft_InitializeFirstStage();
// The software side of a restore (change 0) or screen-mode change (1): the
// new size, colour bits and refresh rate, and the wanted full-screen
// resolution mode made current.
int Graphics_Soft_RestoreOrChangeScreen(int change, int width, int height, int colorBits, int refreshRate);
// Copies the screen image into the draw window: 1:1 or stretched (centred
// in the client area in window mode, into the scale rectangle in full
// screen); 0, or -1 when the layered window's lock fails.
int Graphics_Soft_Present();
// Arms the front-screen repaint timer when the target is the front screen.
int Graphics_Soft_AfterSetDrawTarget(int target);
// Releases the DirectDraw 7 object of the vertical-sync wait.
int Graphics_Soft_ReleaseSystem();
// The DirectDraw 7 object of the vertical-sync wait, or null.
void* Graphics_Soft_GetDirectDraw7Object();
// The mask's work image, of the layer's size: masked draws go into it while
// masking is on; the bracket copies the target's rectangle in and copies
// back the pixels whose layer byte is 0.
int Graphics_Soft_MaskCreateSurfaces(int width, int height);
int Graphics_Soft_MaskReleaseForResize();
int Graphics_Soft_MaskRestoreContents(int oldWidth, int oldHeight);
int Graphics_Soft_MaskReleaseSurfaces();
int Graphics_Soft_MaskSetActive();
int Graphics_Soft_MaskBegin(const RECT& rect);
int Graphics_Soft_MaskApply(const RECT& rect);

}  // namespace ViRer
