// The Direct3D 9 back end of this build: no Direct3D 9 device is made, so
// start-up fails and every operation answers as the back end does without
// its device (0 for the draws and states, -1 where that is a failure).
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_DrawPrep.h"

namespace ViRer {

int Graphics_D3D9_SelectExDevice(int flag) {
  if (g_GraphicsSystem.Started) return -1;
  g_GraphicsSystem.SoftwareWanted = 0;
  g_GraphicsSystem.Direct3D11NotAllowed = 1;
  g_GraphicsSystem.Direct3D9ExNotAllowed = flag == 0;
  return 0;
}

int Graphics_D3D9_InitializeFirstStage() { return -1; }
int Graphics_D3D9_InitializeSecondStage() { return 0; }
int Graphics_D3D9_ReleaseSystem() { return 0; }
int Graphics_D3D9_Present() { return 0; }
int Graphics_D3D9_RestoreOrChangeSetup(int, int, int, int, int) { return 0; }
int Graphics_D3D9_ReleaseDeviceObjects() { return 0; }
int Graphics_D3D9_CheckDeviceLost() { return 0; }
int Graphics_D3D9_TrimSystemMemoryPools() { return 0; }
int Graphics_D3D9_SetGDIDialogMode(int) { return 0; }
int Graphics_D3D9_SetFullscreenState(int) { return 0; }
int Graphics_D3D9_ReadTextureLevel(const GRAPH_IMAGE_SOURCE*, int, int, BASEIMAGE*) { return -1; }
int Graphics_D3D9_RenderImage(int, int, float, float, GRAPH_HANDLE_RECORD*, GRAPH_HANDLE_RECORD*, int, int) {
  return 0;
}
int Graphics_D3D9_RenderImageScaled(int, int, int, int, float, float, float, float, GRAPH_HANDLE_RECORD*,
                                    GRAPH_HANDLE_RECORD*, int, int) {
  return 0;
}
int Graphics_D3D9_RenderImageRotated(int, int, float, float, double, double, GRAPH_HANDLE_RECORD*, GRAPH_HANDLE_RECORD*,
                                     int, int, int, int) {
  return 0;
}
int Graphics_D3D9_RenderImageRotatedFast(int, int, float, float, float, float, GRAPH_HANDLE_RECORD*,
                                         GRAPH_HANDLE_RECORD*, int, int, int, int) {
  return 0;
}
int Graphics_D3D9_RenderImageQuad(float, float, float, float, float, float, float, float, GRAPH_HANDLE_RECORD*,
                                  GRAPH_HANDLE_RECORD*, int, int) {
  return 0;
}
int Graphics_D3D9_RenderImageVertices(const GRAPH_QUAD_LIST*, GRAPH_HANDLE_RECORD*, GRAPH_HANDLE_RECORD*) { return 0; }
int Graphics_D3D9_RenderQuadrangle(const float[4][2], unsigned, int) { return 0; }
int Graphics_D3D9_RenderFillBox(int, int, int, int, unsigned) { return 0; }
int Graphics_D3D9_RenderBoxOutline(int, int, int, int, unsigned) { return 0; }
int Graphics_D3D9_RenderLine(int, int, int, int, unsigned) { return 0; }
int Graphics_D3D9_RenderTriangle(int, int, int, int, int, int, unsigned, int) { return 0; }
int Graphics_D3D9_RenderCircle(int, int, int, unsigned, int, int, int) { return 0; }
int Graphics_D3D9_RenderCircleThick(int, int, int, unsigned, int) { return 0; }
int Graphics_D3D9_RenderOval(int, int, int, int, unsigned, int, int, int) { return 0; }
int Graphics_D3D9_RenderOvalThick(int, int, int, int, unsigned, int) { return 0; }
int Graphics_D3D9_RenderPrimitiveList(VERTEX2D*, int, int, GRAPH_HANDLE_RECORD*, int, int, int, int, int) { return 0; }
int Graphics_D3D9_GetCompressedTextureFormat(const GRAPH_IMAGE_SOURCE*, int, int*, int, int*) { return 0; }
int Graphics_D3D9_CreateHardwareTexture(GRAPH_IMAGE_SOURCE*, int) { return 0; }
int Graphics_D3D9_ReleaseImageTextures(GRAPH_IMAGE_SOURCE*) { return 0; }
int Graphics_D3D9_TransferImageToTexture(const RECT*, int, int, GRAPH_IMAGE_SOURCE*, const BASEIMAGE*,
                                         const BASEIMAGE*) {
  return 0;
}
int Graphics_D3D9_FillImage(GRAPH_HANDLE_RECORD*, int, int, int, int) { return 0; }
int Graphics_D3D9_CopyDrawTargetRect(int, const RECT*, int, int, int) { return 0; }
int Graphics_D3D9_ClearDrawTarget(const RECT*) { return 0; }
int Graphics_D3D9_GetPixelColor(int, int) { return 0; }
int Graphics_D3D9_LockDrawTarget(const RECT*, BASEIMAGE*, const GRAPH_HANDLE_RECORD*, int, int, int) { return 0; }
int Graphics_D3D9_UnlockDrawTarget() { return 0; }
int Graphics_D3D9_ResolveDrawTarget() { return 0; }
int Graphics_D3D9_CheckDrawTarget(int) { return 0; }
int Graphics_D3D9_SetRenderTarget(int, int, int, GRAPH_HANDLE_RECORD*, GRAPH_HANDLE_RECORD*) { return 0; }
int Graphics_D3D9_AfterSetDrawScreen(int) { return 0; }
int Graphics_D3D9_SetShaderRenderTarget(int, int, int, int) { return 0; }
int Graphics_D3D9_CheckShaderRenderTarget(int, GRAPH_HANDLE_RECORD*) { return 0; }
int Graphics_D3D9_CreateShaderRenderSurface(SHADER_HANDLE_RECORD*, GRAPH_HANDLE_RECORD*) { return 0; }
int Graphics_D3D9_ApplyDepthBuffer() { return 0; }
int Graphics_D3D9_PresentFrontScreen() { return 0; }
int Graphics_D3D9_ApplyShadowMaps() { return 0; }
int Graphics_D3D9_ApplyShadowMapParams() { return 0; }
int Graphics_D3D9_UnbindStreams() { return 0; }
int Graphics_D3D9_State_SetInitialState() { return 0; }
int Graphics_D3D9_ResetDrawStates() { return -1; }
int Graphics_D3D9_SetVertexBufferData(VERTEX_BUFFER_HANDLE_RECORD*, int, const void*, int) { return 0; }
int Graphics_D3D9_SetIndexBufferData(INDEX_BUFFER_HANDLE_RECORD*, int, const void*, int) { return 0; }
int Graphics_D3D9_ReleaseIndexBuffer(INDEX_BUFFER_HANDLE_RECORD*) { return 0; }
int Graphics_D3D9_CreateShaderObject(int, int, void*, int, int, int) { return 0; }
int Graphics_D3D9_ShadowMap_Release(SHADOWMAP_HANDLE_RECORD*) { return 0; }
int Graphics_D3D9_MaskCreateSurfaces(int, int) { return 0; }
int Graphics_D3D9_MaskReleaseForResize() { return 0; }
int Graphics_D3D9_MaskRestoreContents(int, int) { return 0; }
int Graphics_D3D9_MaskReleaseSurfaces() { return 0; }
int Graphics_D3D9_MaskFillImage(int) { return 0; }
int Graphics_D3D9_MaskUpdateImageRect(const RECT&) { return 0; }
int Graphics_D3D9_MaskSetActive() { return 0; }
int Graphics_D3D9_MaskBegin(const RECT&) { return 0; }
int Graphics_D3D9_MaskApply(const RECT&) { return 0; }
int Graphics_D3D9_ShaderConstantBuffer_Release(SHADER_CONSTANT_BUFFER_HANDLE_RECORD*) {
  return 0;
}  // none on Direct3D 9

// The forms of the seam over the routines of this back end's own shape.
int Graphics_D3D9_FlushVertices(int post) { return Graphics_D3D9_FlushVertex(post); }
int Graphics_D3D9_RestoreOrChangeScreen(int change, int width, int height, int colorBits, int refreshRate) {
  return Graphics_D3D9_RestoreOrChangeSetup(change, width, height, colorBits, refreshRate);
}

// What sets Direct3D 9 apart from Direct3D 11 for the front end: texel
// centres as the device's capabilities say, full screen by the window code,
// a screen-mode change that makes the device again, and no composing through
// an alpha target.
int Graphics_D3D9_NeedsNoHalfPixelOffset() { return g_GraphicsSystem.NoHalfPixelOffset ? 1 : 0; }
int Graphics_D3D9_OwnsFullscreenState() { return 0; }
int Graphics_D3D9_ChangesScreenModeInPlace() { return 0; }
int Graphics_D3D9_CanComposeThroughAlphaTarget() { return 0; }

}  // namespace ViRer
