// The operations of the seam that software rendering has no device for:
// each gives the answer of a back end without its device.  The software
// renderer's own work stands in VrGraphics_Soft.cpp (present, screen
// changes, front-screen timer), VrGraphics_SoftDraw.cpp (graph draws),
// VrGraphics_SoftGraph.cpp (memory images of graphs) and
// VrGraphics_SoftMask.cpp (the mask's work image).
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_Internal.h"

namespace ViRer {

// Device life
int Graphics_Soft_InitializeSecondStage() { return 0; }
int Graphics_Soft_State_SetInitialState() { return 0; }
int Graphics_Soft_IsDeviceReady() { return 0; }
int Graphics_Soft_PresentFrontScreen() { return 0; }
int Graphics_Soft_ResetDrawStates() { return -1; }
int Graphics_Soft_ReleaseDeviceObjects() { return 0; }
int Graphics_Soft_CheckDeviceLost() { return 0; }
int Graphics_Soft_TrimSystemMemoryPools() { return 0; }
int Graphics_Soft_ReleaseSysMemPools() { return 0; }
int Graphics_Soft_EnsureSubBackBuffer() { return 0; }
int Graphics_Soft_NoteWindowChange() { return 0; }
int Graphics_Soft_SetGDIDialogMode(int) { return 0; }
int Graphics_Soft_SetFullscreenState(int) { return 0; }
int Graphics_Soft_GetShaderModelLevel() { return 0; }
// Texel centres as the capability flag says (set by a device start that
// failed over to software), as on Direct3D 9.
int Graphics_Soft_NeedsNoHalfPixelOffset() { return g_GraphicsSystem.NoHalfPixelOffset ? 1 : 0; }
int Graphics_Soft_OwnsFullscreenState() { return 0; }
int Graphics_Soft_ChangesScreenModeInPlace() { return 0; }
int Graphics_Soft_CanComposeThroughAlphaTarget() { return 0; }
// Graphs are memory images.
int Graphics_Soft_DrawsWithTextures() { return 0; }
int Graphics_Soft_FlushVertices(int) { return 0; }

// Textures and draw targets
int Graphics_Soft_ReadTextureLevel(const GRAPH_IMAGE_SOURCE*, int, int, BASEIMAGE*) { return -1; }
int Graphics_Soft_GetCompressedTextureFormat(const GRAPH_IMAGE_SOURCE*, int, int*, int, int*) { return 0; }
int Graphics_Soft_CreateHardwareTexture(GRAPH_IMAGE_SOURCE*, int) { return 0; }
int Graphics_Soft_ReleaseImageTextures(GRAPH_IMAGE_SOURCE*) { return 0; }
int Graphics_Soft_UnlockDrawTarget() { return 0; }
int Graphics_Soft_ResolveDrawTarget() { return 0; }
int Graphics_Soft_SetShaderRenderTarget(int, int, int, int) { return 0; }
int Graphics_Soft_CheckShaderRenderTarget(int, GRAPH_HANDLE_RECORD*) { return 0; }
int Graphics_Soft_CreateShaderRenderSurface(SHADER_HANDLE_RECORD*, GRAPH_HANDLE_RECORD*) { return 0; }
int Graphics_Soft_ApplyDepthBuffer() { return 0; }

// Draws
int Graphics_Soft_RenderImageVertices(const GRAPH_QUAD_LIST*, GRAPH_HANDLE_RECORD*, GRAPH_HANDLE_RECORD*) { return 0; }
int Graphics_Soft_RenderPrimitiveList(VERTEX2D*, int, int, GRAPH_HANDLE_RECORD*, int, int, int, int, int) { return 0; }

// Device state
int Graphics_Soft_SetDrawAreaRect(int, int, int, int) { return 0; }
int Graphics_Soft_SetDrawMode(int) { return 0; }
int Graphics_Soft_SetMaxAnisotropy(int) { return 0; }
int Graphics_Soft_SetAddColor(int, int, int) { return 0; }
int Graphics_Soft_SetTextureAddressMode(int, int, int) { return 0; }
int Graphics_Soft_SetTextureTransform(int, const MATRIX*, int) { return 0; }
int Graphics_Soft_SetProjectionMatrix(const MATRIX*) { return 0; }
int Graphics_Soft_State_SetViewMatrix(const MATRIX*) { return 0; }
int Graphics_Soft_State_SetWorldMatrix(const MATRIX*) { return 0; }
int Graphics_Soft_State_SetFogEnable(int) { return 0; }
int Graphics_Soft_State_SetFogMode(int) { return 0; }
int Graphics_Soft_State_SetFogColor(int) { return 0; }
int Graphics_Soft_State_SetFogStartEnd(float, float) { return 0; }
int Graphics_Soft_State_SetLighting(int) { return 0; }
int Graphics_Soft_State_SetLightEnable(int, int) { return 0; }
int Graphics_Soft_State_SetLightState(int, const LIGHT_PARAM*) { return 0; }
int Graphics_Soft_State_SetMaterial(const MATERIAL_PARAM*) { return 0; }
int Graphics_Soft_ApplyShadowMaps() { return 0; }
int Graphics_Soft_ApplyShadowMapParams() { return 0; }
int Graphics_Soft_MarkShadowMapsDirty() { return 0; }
int Graphics_Soft_RefreshShaderSelection() { return 0; }
int Graphics_Soft_UnbindStreams() { return 0; }

// Handles of the graphics module
int Graphics_Soft_Shader_Release(SHADER_HANDLE_RECORD*) { return 0; }
int Graphics_Soft_ShaderConstantBuffer_Release(SHADER_CONSTANT_BUFFER_HANDLE_RECORD*) { return 0; }
int Graphics_Soft_ShadowMap_Release(SHADOWMAP_HANDLE_RECORD*) { return 0; }
int Graphics_Soft_SetVertexBufferData(VERTEX_BUFFER_HANDLE_RECORD*, int, const void*, int) { return 0; }
int Graphics_Soft_SetIndexBufferData(INDEX_BUFFER_HANDLE_RECORD*, int, const void*, int) { return 0; }
int Graphics_Soft_ReleaseIndexBuffer(INDEX_BUFFER_HANDLE_RECORD*) { return 0; }
int Graphics_Soft_UpdateMovieGraph(MOVIE_HANDLE_DATA*, GRAPH_HANDLE_RECORD*) { return -1; }

// The mask layer's surfaces
int Graphics_Soft_MaskFillImage(int) { return 0; }
int Graphics_Soft_MaskUpdateImageRect(const RECT&) { return 0; }

int Graphics_Soft_Shader_Create(int, int, void*, int, int, int) { return 0; }

}  // namespace ViRer
