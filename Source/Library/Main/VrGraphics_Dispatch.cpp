// The dispatch layer: every platform operation of the front end goes to
// the back end of the device kind chosen at start.
#include "VrGraphics.h"

#include "VrASyncLoad.h"
#include "VrGraphicsD3D11.h"
#include "VrGraphicsD3D11_Draw.h"
#include "VrGraphicsD3D11_Images.h"
#include "VrGraphicsD3D11_Light.h"
#include "VrGraphicsD3D11_UserShader.h"
#include "VrGraphicsD3D9.h"
#include "VrGraphics_DispatchKind.h"
#include "VrGraphics_ShellServices.h"
#include "VrGraphics_Soft.h"
#include "VrMask.h"
#include "VrSystemWin.h"
#include "VrWinAPI.h"
#include "platform/kernel/Kernel.h"

namespace ViRer {

namespace {
int Kind() { return DispatchDeviceKind(); }
}  // namespace

int Graphics_Dispatch_InitializeFirstStage() {
  if (!g_GraphicsSystem.SoftwareWanted) {
    if (!g_GraphicsSystem.Direct3D11NotAllowed) {
      g_GraphicsSystem.DeviceKind = GRAPHICS_DEVICE_D3D11;
      if (Graphics_D3D11_InitializeFirstStage() == 0) return 0;
    }
    g_GraphicsSystem.DeviceKind = GRAPHICS_DEVICE_D3D9;
    if (Graphics_D3D9_InitializeFirstStage() == 0) return 0;
  }
  g_GraphicsSystem.DeviceKind = GRAPHICS_DEVICE_NONE;
  return Graphics_Soft_InitializeFirstStage();
}

int Graphics_Dispatch_InitializeSecondStage() {
  switch (Kind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_InitializeSecondStage();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_NoDevice();
    default: return 0;
  }
}

int Graphics_Dispatch_InitializeDeviceStates() {
  switch (Kind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_State_SetInitialState();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_NoDevice();
    default: return 0;
  }
}

int Graphics_Dispatch_Terminate() {
  EnsureSystemFunctionTable();
  switch (Kind()) {
    case GRAPHICS_DEVICE_D3D11: return GD3D11.Device ? Graphics_D3D11_ReleaseSystem() : 0;
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_ReleaseSystem();
    default: return 0;
  }
}

int Graphics_Dispatch_Present() {
  EnsureSystemFunctionTable();
  switch (Kind()) {
    case GRAPHICS_DEVICE_D3D11: {
      if (!GD3D11.Device) return -1;
      const int result = Graphics_D3D11_Present();
      Graphics_D3D11_ClearDrawTargets();
      return result;
    }
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_NoDevice();
    default: return Graphics_Soft_Present();
  }
}

int Graphics_Dispatch_FlushVertices(int post) {
  ++g_GraphicsSystem.FlushRequestCount;
  if (Kind() == GRAPHICS_DEVICE_D3D11 && GD3D11.Device) return Graphics_D3D11_FlushVertex(-1, post);
  return 0;
}

// Every state is sent to the device again (after a present, which may
// have left the device's own state behind).
int Graphics_Dispatch_ResetDrawStates() {
  switch (Kind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_ResetDrawStates();
    case GRAPHICS_DEVICE_D3D9: return -1;
    default: return -1;
  }
}

int Graphics_Dispatch_IsDeviceReady() {
  switch (Kind()) {
    case GRAPHICS_DEVICE_D3D11: return GD3D11.Device ? 1 : 0;
    default: return 0;
  }
}

int Graphics_Dispatch_ReleaseDeviceObjects() {
  switch (Kind()) {
    case GRAPHICS_DEVICE_D3D11: ReleaseMaskLayerSurfaces(); return Graphics_D3D11_ReleaseDeviceObjects();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_NoDevice();
    default: return 0;
  }
}

namespace {

// After the back end made its device objects again: the draw settings, the
// handles' device objects, the graphs to drop, the draw target and area,
// then the pixels.
void RestoreAfterDeviceChange() {
  Graphics_D3D11_RefreshDrawSettings();
  Graphics_D3D11_BufferHandle_Recreate();
  RecreateMaskLayerSurfaces();
  ReleaseResetFlaggedGraphs();
  const RENDER_TARGET_SLOT target = g_DrawState.Targets[0];
  const RECT area = g_DrawState.RequestedDrawArea;
  if (SetDrawTarget(target.Target) != 0) SetDrawTarget(DRAW_TARGET_BACK);
  ApplyDrawArea(int(area.left), int(area.top), int(area.right), int(area.bottom));
  RunGraphRestoreHandler();
}

}  // namespace

namespace {

// Loader threads finish their jobs before the screen changes under them.
void WaitForPendingLoads() {
  const DWORD pause = GetLogicalProcessorCount() > 1 ? 0 : 2;
  while (ASyncLoad_GetPendingJobCount() > 0) {
    ASyncLoad_ServeMainThreadRequests();
    Sleep(pause);
  }
}

}  // namespace

int Graphics_Dispatch_RestoreOrChangeScreen(int change, int width, int height, int colorBits, int refreshRate) {
  WaitForPendingLoads();
  switch (Kind()) {
    case GRAPHICS_DEVICE_D3D11: {
      const int result = Graphics_D3D11_RestoreOrChangeSetup(change, width, height, colorBits, refreshRate);
      if (GD3D11.Device) RestoreAfterDeviceChange();
      return result;
    }
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_NoDevice();
    default: return Graphics_Soft_RestoreOrChangeScreen(change, width, height, colorBits, refreshRate);
  }
}

int Graphics_Dispatch_CheckDeviceLost() {
  if (Kind() != GRAPHICS_DEVICE_D3D11 || !GD3D11.Device) return 0;
  if (GD3D11.Device->GetDeviceRemovedReason() == S_OK) return 0;
  ResetGraphicsDevice();
  return 1;
}

int Graphics_Dispatch_CreateImageTextures(GRAPH_IMAGE_SOURCE* source, int async) {
  switch (Kind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_CreateHardwareTexture(source, async);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_NoDevice();
    default: return 0;
  }
}

int Graphics_Dispatch_ReleaseImageTextures(GRAPH_IMAGE_SOURCE* source) {
  switch (Kind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_ReleaseImageTextures(source);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_NoDevice();
    default: return 0;
  }
}

int Graphics_Dispatch_TransferImageToTexture(const RECT* rect, int x, int y, GRAPH_IMAGE_SOURCE* source,
                                             const BASEIMAGE* image, const BASEIMAGE* alphaImage) {
  switch (Kind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_TransferImageToTexture(rect, x, y, source, image, alphaImage);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_NoDevice();
    default: return 0;
  }
}

int Graphics_Dispatch_ClearDrawTarget(const RECT* rect) {
  switch (Kind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_ClearDrawTarget(rect);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_NoDevice();
    default: return 0;
  }
}

int Graphics_Dispatch_ResolveDrawTarget() {
  switch (Kind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_ResolveDrawTarget();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_NoDevice();
    default: return 0;
  }
}

int Graphics_Dispatch_SetRenderTarget(int target, int surface, int mip, GRAPH_HANDLE_RECORD* graph,
                                      GRAPH_HANDLE_RECORD* previous) {
  switch (Kind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_SetRenderTarget(target, surface, mip, graph, previous);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_NoDevice();
    default: return 0;
  }
}

int Graphics_Dispatch_CopyDrawTargetRect(int source, const RECT* rect, int x, int y, int destination) {
  switch (Kind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_CopyDrawTargetRect(source, rect, x, y, destination);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_NoDevice();
    default: return 0;
  }
}

int Graphics_Dispatch_AfterSetDrawTarget(int target) {
  EnsureSystemFunctionTable();
  switch (Kind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_AfterSetDrawScreen(target);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_NoDevice();
    default: return Graphics_Soft_AfterSetDrawTarget(target);
  }
}

int Graphics_Dispatch_PresentFrontScreen() {
  return OnDevice([] { return Graphics_D3D11_PresentFrontScreen(); });
}
int Graphics_Dispatch_SetShaderRenderTarget(int slot, int graph, int surface, int mip) {
  return OnDevice([&] { return Graphics_D3D11_SetShaderRenderTarget(slot, graph, surface, mip); });
}
int Graphics_Dispatch_ApplyDepthBuffer() {
  return OnDevice([] { return Graphics_D3D11_ApplyDepthBuffer(); });
}

int Graphics_Dispatch_SetDrawArea(int left, int top, int right, int bottom) {
  switch (Kind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_SetDrawAreaRect(left, top, right, bottom);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_NoDevice();
    default: return 0;
  }
}

int Graphics_Dispatch_SetDrawMode(int mode) {
  switch (Kind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_State_SetDrawMode(mode);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_NoDevice();
    default: return 0;
  }
}

int Graphics_Dispatch_SetDiffuseColor() {
  switch (Kind()) {
    // The brightness and blend parameter travel in the vertex colour.
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_UpdateDrawColor();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_NoDevice();
    default: return 0;
  }
}

int Graphics_Dispatch_SetAddColor(int red, int green, int blue) {
  return OnDevice([&] { return Graphics_D3D11_SetAddColor(red, green, blue); });
}

int Graphics_Dispatch_SetTextureAddressMode(int modeU, int modeV, int stage) {
  switch (Kind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_State_SetTextureAddressUVW(modeU, modeV, 3, stage);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_NoDevice();
    default: return 0;
  }
}

int Graphics_Dispatch_SetFogEnable(int flag) {
  return OnDevice([&] { return GD3D11.Device ? Graphics_D3D11_State_SetFogEnable(flag) : 0; });
}
int Graphics_Dispatch_SetFogMode(int mode) { return OnDevice([&] { return Graphics_D3D11_State_SetFogMode(mode); }); }
int Graphics_Dispatch_SetFogColor(int color) { return Forward([&] { return Graphics_D3D11_State_SetFogColor(color); }); }
int Graphics_Dispatch_SetFogStartEnd(float start, float end) {
  return Forward([&] { return Graphics_D3D11_State_SetFogStartEnd(start, end); });
}
int Graphics_Dispatch_SetLightEnable(int light, int flag) {
  return OnDevice([&] { return Graphics_D3D11_State_SetLightEnable(light, flag); });
}
int Graphics_Dispatch_SetLightState(int light, const LIGHT_PARAM* param) {
  return OnDevice([&] { return Graphics_D3D11_State_SetLightState(light, param); });
}
int Graphics_Dispatch_SetLighting(int flag) { return Forward([&] { return Graphics_D3D11_State_SetLighting(flag); }); }
int Graphics_Dispatch_SetMaterial(const MATERIAL_PARAM* material) {
  return Forward([&] { return Graphics_D3D11_State_SetMaterial(material); });
}
int Graphics_Dispatch_SetTextureTransform(int enable, const MATRIX* matrix) {
  return Forward([&] { return Graphics_D3D11_State_SetTextureTransform(enable, matrix); });
}
int Graphics_Dispatch_SetViewMatrix(const MATRIX* matrix) {
  return Forward([&] { return Graphics_D3D11_State_SetViewMatrix(matrix); });
}
int Graphics_Dispatch_SetWorldMatrix(const MATRIX* matrix) {
  return Forward([&] { return Graphics_D3D11_State_SetWorldMatrix(matrix); });
}
int Graphics_Dispatch_SetProjectionMatrix(const MATRIX* matrix) {
  return Forward([&] { return Graphics_D3D11_State_SetProjectionMatrix(matrix); });
}
int Graphics_Dispatch_SetBlendGraph(GRAPH_HANDLE_RECORD* graph, int kind, int border, int range) {
  return OnDevice([&] { return Graphics_D3D11_SetBlendGraph(graph, kind, border, range); });
}
int Graphics_Dispatch_UnbindStreams() { return 0; }
int Graphics_Dispatch_SetViewMatrixDirect(const MATRIX* matrix) { return Graphics_Dispatch_SetViewMatrix(matrix); }
int Graphics_Dispatch_SetWorldMatrixDirect(const MATRIX* matrix) { return Graphics_Dispatch_SetWorldMatrix(matrix); }
// Direct3D 11 samplers take their anisotropy from the draw mode.
int Graphics_Dispatch_SetMaxAnisotropy(int) { return OnDevice([] { return 0; }); }
int Graphics_Dispatch_ApplyShadowMaps() {
  return Forward([] {
    Graphics_D3D11_ShadowMap_UpdateVSMatrices();
    return 0;
  });
}
int Graphics_Dispatch_ApplyShadowMapParams() {
  return Forward([] {
    Graphics_D3D11_ShadowMap_UpdatePSConstants();
    return 0;
  });
}
int Graphics_Dispatch_RefreshShaderSelection() { return OnDevice([] { return 0; }); }

int Graphics_Dispatch_FillImage(GRAPH_HANDLE_RECORD* graph, int red, int green, int blue, int alpha) {
  return OnDevice([&] { return Graphics_D3D11_FillImage(graph, red, green, blue, alpha); });
}
int Graphics_Dispatch_GetPixelColor(int x, int y) {
  return OnDevice([&] { return Graphics_D3D11_GetPixelColor(x, y); });
}
// Shader render targets and their surfaces are Direct3D 9 matters.
int Graphics_Dispatch_CheckShaderRenderTarget(int, GRAPH_HANDLE_RECORD*) { return OnDevice([] { return 0; }); }
int Graphics_Dispatch_CreateShaderRenderSurface(SHADER_HANDLE_RECORD*, GRAPH_HANDLE_RECORD*) {
  return OnDevice([] { return 0; });
}

// The Direct3D 9 operation whatever the device kind: it does something only
// when a Direct3D 9 device exists.
int Graphics_Dispatch_SetGDIDialogMode(int) { return Graphics_D3D9_NoDevice(); }
int Graphics_Dispatch_TrimSystemMemoryPools() {
  return Kind() == GRAPHICS_DEVICE_D3D9 ? Graphics_D3D9_NoDevice() : 0;
}

}  // namespace ViRer

