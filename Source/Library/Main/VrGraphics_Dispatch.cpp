// The dispatch layer: every platform operation of the front end goes to
// the back end of the device kind chosen at start.  Each dispatcher is one
// switch with one line per back end: Direct3D 11, Direct3D 9, and without a
// device the software renderer (VrGraphics_BackEnd.h).
#include "Source/Library/Main/VrGraphics_Internal.h"

#include "Source/Library/Main/VrASyncLoad.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_DispatchKind.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrGraphics_Soft.h"
#include "Source/Library/Main/VrMask_Internal.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "platform/kernel/Kernel.h"

namespace ViRer {

// The back end is chosen by trying: Direct3D 11, then Direct3D 9, then the software renderer, and
// the first whose first stage returns 0 stays. With SoftwareWanted set no device is tried; with
// Direct3D11NotAllowed set the search starts at Direct3D 9. For example, if both flags are 0,
// Direct3D 11 returns -1 and Direct3D 9 returns 0, DeviceKind ends as GRAPHICS_DEVICE_D3D9 and the
// result is 0.
int Graphics_Dispatch_InitializeFirstStage() {
  if (!g_GraphicsSystem.SoftwareWanted) {
    if (!g_GraphicsSystem.Direct3D11NotAllowed) {
      // The kind is stored before the attempt, not after it, so it already names this back end
      // while its own first stage runs. A failed attempt leaves the value behind only until the
      // next assignment below replaces it.
      g_GraphicsSystem.DeviceKind = GRAPHICS_DEVICE_D3D11;
      if (Graphics_D3D11_InitializeFirstStage() == 0) return 0;
    }
    // Reached when Direct3D 11 is not allowed or its first stage returned nonzero; that result is
    // dropped, so the caller does not learn that a fallback took place except through DeviceKind.
    g_GraphicsSystem.DeviceKind = GRAPHICS_DEVICE_D3D9;
    if (Graphics_D3D9_InitializeFirstStage() == 0) return 0;
  }
  // The last resort, for SoftwareWanted as well as for two failed devices. Nothing follows it, so
  // its result is the result of the whole choice, and a nonzero value means that no back end
  // started.
  g_GraphicsSystem.DeviceKind = GRAPHICS_DEVICE_NONE;
  return Graphics_Soft_InitializeFirstStage();
}

// Needs the kind settled by the first stage. There is no fallback at this point: if the chosen
// back end fails here, its result goes straight to the caller and the next kind is not tried.
int Graphics_Dispatch_InitializeSecondStage() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_InitializeSecondStage();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_InitializeSecondStage();
    // The default case takes GRAPHICS_DEVICE_NONE and any other value that is neither Direct3D
    // kind, so the switch yields a result whatever the kind. A kind added later without its own
    // case in each dispatcher would silently run the software function there, while its other
    // calls went to the new back end.
    default: return Graphics_Soft_InitializeSecondStage();
  }
}

// The dispatcher's name differs from that of the functions behind it: a search for the back ends'
// side has to look for State_SetInitialState.
int Graphics_Dispatch_InitializeDeviceStates() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_State_SetInitialState();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_State_SetInitialState();
    default: return Graphics_Soft_State_SetInitialState();
  }
}

int Graphics_Dispatch_CreateScreenImages() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_CreateScreenImages();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_CreateScreenImages();
    default: return Graphics_Soft_CreateScreenImages();
  }
}

// The display list ends here, once per end of the module (the back ends'
// own release also runs inside every restore).
int Graphics_Dispatch_Terminate() {
  // The table is made ready before the back end is entered. Present and AfterSetDrawTarget open
  // with the same call; the other dispatchers here go straight to their switch.
  EnsureSystemFunctionTable();
  int result = 0;
  // The cases store their result and break, where the other dispatchers return at once, because
  // the display list still has to be freed after whichever back end ran.
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: result = Graphics_D3D11_ReleaseSystem(); break;
    case GRAPHICS_DEVICE_D3D9: result = Graphics_D3D9_ReleaseSystem(); break;
    default: result = Graphics_Soft_ReleaseSystem(); break;
  }
  // This runs after the back end's release and also when that release failed. It does not touch
  // result, so the caller still sees what the back end reported.
  FreeDisplayList();
  return result;
}

int Graphics_Dispatch_Present() {
  EnsureSystemFunctionTable();
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_Present();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_Present();
    default: return Graphics_Soft_Present();
  }
}

int Graphics_Dispatch_FlushVertices(int post) {
  // This counts requests, not flushes: it goes up before the back end is asked, so a call that
  // finds nothing to draw or fails is counted too. Flushes that a back end starts by calling its
  // own function directly do not pass through here and are not counted.
  ++g_GraphicsSystem.FlushRequestCount;
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_FlushVertices(post);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_FlushVertices(post);
    default: return Graphics_Soft_FlushVertices(post);
  }
}

// Every state is sent to the device again (after a present, which may
// have left the device's own state behind).
int Graphics_Dispatch_ResetDrawStates() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_ResetDrawStates();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_ResetDrawStates();
    default: return Graphics_Soft_ResetDrawStates();
  }
}

// Without a device the software renderer answers this as well, so a caller can ask before drawing
// without first finding out which kind is in use.
int Graphics_Dispatch_IsDeviceReady() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_IsDeviceReady();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_IsDeviceReady();
    default: return Graphics_Soft_IsDeviceReady();
  }
}

// This drops what the back end holds on the device. The front end's side is put back separately,
// by RestoreFrontEndAfterDeviceChange, once those objects exist again.
int Graphics_Dispatch_ReleaseDeviceObjects() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_ReleaseDeviceObjects();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_ReleaseDeviceObjects();
    default: return Graphics_Soft_ReleaseDeviceObjects();
  }
}

// After the back end made its device objects again: the handles' mask
// surfaces, the graphs to drop, the draw target, the lights (sent whole at
// the next lit draw), then the draw area and the world, view, projection
// and viewport matrices as they were before (setting the target reset them
// to the target's camera), then the pixels.
void RestoreFrontEndAfterDeviceChange() {
  RecreateMaskLayerSurfaces();
  // Graphs marked through SetGraphReleaseOnReset, such as the built-in white and SSAO noise
  // graphs, go here. It comes before the draw target is read and set below, so the remaining steps
  // work with the graphs that are left.
  ReleaseResetFlaggedGraphs();
  // The target and the area are copied by value, because SetDrawTarget below writes this same
  // state while it is at work.
  const RENDER_TARGET_SLOT target = g_DrawState.Targets[0];
  const RECT area = g_DrawState.RequestedDrawArea;
  // This is only a reference to the live state, used to shorten the next line. The matrices must
  // be copied out of it before SetDrawTarget; read through it afterwards, they would be those of
  // the target's default camera.
  const GRAPHICS_TRANSFORM_STATE& transform = g_DrawState.Transform;
  const MATRIX_D world = transform.World, view = transform.View, projection = transform.Projection;
  // The viewport matrix is fetched through a function, not from the transform state, but it has to
  // be taken before the target is set for the same reason.
  const MATRIX_D viewport = CurrentViewportMatrixD();
  // A former target that can no longer be set, for instance a graph that did not survive the
  // change, gives way to the back screen, so drawing goes on somewhere valid. The area and
  // matrices saved above are put back in either case.
  if (SetDrawTarget(target.Target) != 0) SetDrawTarget(DRAW_TARGET_BACK);
  ResendLightsToDevice();
  // The area goes in after the target, since setting a target first would overwrite it. RECT holds
  // LONG values, hence the casts to int.
  ApplyDrawArea(int(area.left), int(area.top), int(area.right), int(area.bottom));
  // From here the saved copies replace the camera that SetDrawTarget put in. Moving any of these
  // four calls above it would lose that matrix again.
  SetWorldMatrixD(&world);
  SetViewMatrixD(&view);
  ApplyProjectionMatrixD(&projection);
  SetViewportMatrixD(&viewport);
  // The handler comes last because it may draw to bring back the contents of graphs, and by now
  // the target, lights, area and matrices are in place for it.
  RunGraphRestoreHandler();
}

namespace {

// Loader threads finish their jobs before the screen changes under them.
void WaitForPendingLoads() {
  // With more than one processor the pause is 0, which only gives up the rest of the time slice,
  // so the wait ends soon after the last job. On a single processor the loop sleeps 2 milliseconds
  // per round, leaving the loader threads time to run.
  const DWORD pause = GetLogicalProcessorCount() > 1 ? 0 : 2;
  // With no job pending the body is skipped and the wait costs nothing. There is no time limit:
  // the loop ends when the count reaches 0.
  while (ASyncLoad_GetPendingJobCount() > 0) {
    // A job can depend on work that has to be done on the main thread. If this loop only slept,
    // such a job would wait for this thread while this thread waited for the job, and neither
    // would go on.
    ASyncLoad_ServeMainThreadRequests();
    Sleep(pause);
  }
}

}  // namespace

int Graphics_Dispatch_RestoreOrChangeScreen(int change, int width, int height, int colorBits, int refreshRate) {
  // The wait stands before the switch so that it holds for all three back ends, the software
  // renderer included. A back end's function called directly would skip it.
  WaitForPendingLoads();
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11:
      return Graphics_D3D11_RestoreOrChangeScreen(change, width, height, colorBits, refreshRate);
    case GRAPHICS_DEVICE_D3D9:
      return Graphics_D3D9_RestoreOrChangeScreen(change, width, height, colorBits, refreshRate);
    default: return Graphics_Soft_RestoreOrChangeScreen(change, width, height, colorBits, refreshRate);
  }
}

int Graphics_Dispatch_CheckDeviceLost() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_CheckDeviceLost();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_CheckDeviceLost();
    default: return Graphics_Soft_CheckDeviceLost();
  }
}

// The window code's switch of exclusive full screen.
int Graphics_Dispatch_SetFullscreenState(int fullScreen) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_SetFullscreenState(fullScreen);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_SetFullscreenState(fullScreen);
    default: return Graphics_Soft_SetFullscreenState(fullScreen);
  }
}

// This and the queries that follow, down to DrawsWithTextures, let the front end ask for a trait
// of the back end instead of comparing device kinds itself. A new back end has to answer each of
// them.
int Graphics_Dispatch_GetShaderModelLevel() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_GetShaderModelLevel();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_GetShaderModelLevel();
    default: return Graphics_Soft_GetShaderModelLevel();
  }
}

// Direct3D 9 puts pixel centres on whole coordinates and texel centres halfway between, so a quad
// meant to map texels one to one is moved by half a pixel there; Direct3D 11 has both at the half.
// Note that the question is put in the negative.
int Graphics_Dispatch_NeedsNoHalfPixelOffset() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_NeedsNoHalfPixelOffset();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_NeedsNoHalfPixelOffset();
    default: return Graphics_Soft_NeedsNoHalfPixelOffset();
  }
}

int Graphics_Dispatch_OwnsFullscreenState() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_OwnsFullscreenState();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_OwnsFullscreenState();
    default: return Graphics_Soft_OwnsFullscreenState();
  }
}

int Graphics_Dispatch_ChangesScreenModeInPlace() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_ChangesScreenModeInPlace();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_ChangesScreenModeInPlace();
    default: return Graphics_Soft_ChangesScreenModeInPlace();
  }
}

int Graphics_Dispatch_CanComposeThroughAlphaTarget() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_CanComposeThroughAlphaTarget();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_CanComposeThroughAlphaTarget();
    default: return Graphics_Soft_CanComposeThroughAlphaTarget();
  }
}

int Graphics_Dispatch_DrawsWithTextures() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_DrawsWithTextures();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_DrawsWithTextures();
    default: return Graphics_Soft_DrawsWithTextures();
  }
}

// Data flows from the texture into the caller's image, the opposite way to TransferImageToTexture:
// source is const here and image is the one written to.
int Graphics_Dispatch_ReadTextureLevel(const GRAPH_IMAGE_SOURCE* source, int face, int mip, BASEIMAGE* image) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_ReadTextureLevel(source, face, mip, image);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_ReadTextureLevel(source, face, mip, image);
    default: return Graphics_Soft_ReadTextureLevel(source, face, mip, image);
  }
}

// This works on the image record, not on a graph handle. The back ends call the step
// CreateHardwareTexture; async is handed on so that they can tell a loader's call from a direct
// one.
int Graphics_Dispatch_CreateImageTextures(GRAPH_IMAGE_SOURCE* source, int async) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_CreateHardwareTexture(source, async);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_CreateHardwareTexture(source, async);
    default: return Graphics_Soft_CreateHardwareTexture(source, async);
  }
}

// An image record can be shared: DeriveGraph gives a sub-graph its parent's Source and raises
// RefCount. Releasing the textures therefore takes them away from all graphs on that record, not
// from one handle.
int Graphics_Dispatch_ReleaseImageTextures(GRAPH_IMAGE_SOURCE* source) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_ReleaseImageTextures(source);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_ReleaseImageTextures(source);
    default: return Graphics_Soft_ReleaseImageTextures(source);
  }
}

// Despite its name, source is the receiving side: it is the image record whose texture gets the
// pixels, while image and alphaImage are const and only read.
int Graphics_Dispatch_TransferImageToTexture(const RECT* rect, int x, int y, GRAPH_IMAGE_SOURCE* source,
                                             const BASEIMAGE* image, const BASEIMAGE* alphaImage) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_TransferImageToTexture(rect, x, y, source, image, alphaImage);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_TransferImageToTexture(rect, x, y, source, image, alphaImage);
    default: return Graphics_Soft_TransferImageToTexture(rect, x, y, source, image, alphaImage);
  }
}

int Graphics_Dispatch_ClearDrawTarget(const RECT* rect) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_ClearDrawTarget(rect);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_ClearDrawTarget(rect);
    default: return Graphics_Soft_ClearDrawTarget(rect);
  }
}

int Graphics_Dispatch_ResolveDrawTarget() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_ResolveDrawTarget();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_ResolveDrawTarget();
    default: return Graphics_Soft_ResolveDrawTarget();
  }
}

int Graphics_Dispatch_CheckDrawTarget(int target) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_CheckDrawTarget(target);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_CheckDrawTarget(target);
    default: return Graphics_Soft_CheckDrawTarget(target);
  }
}

// The new and the previous target arrive as records the caller has already looked up.
// SetShaderRenderTarget, by contrast, takes the graph as an int and leaves the lookup to what lies
// below.
int Graphics_Dispatch_SetRenderTarget(int target, int surface, int mip, GRAPH_HANDLE_RECORD* graph,
                                      GRAPH_HANDLE_RECORD* previous) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_SetRenderTarget(target, surface, mip, graph, previous);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_SetRenderTarget(target, surface, mip, graph, previous);
    default: return Graphics_Soft_SetRenderTarget(target, surface, mip, graph, previous);
  }
}

// No bounds are checked here; CopyDrawTargetRectToGraph does that first and passes source as -1
// when it is not a graph, meaning the screen. The right and bottom edges are exclusive: left 10
// and right 74 copy 64 columns, which at x 0 need a destination at least 64 wide.
int Graphics_Dispatch_CopyDrawTargetRect(int source, const RECT* rect, int x, int y, int destination) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_CopyDrawTargetRect(source, rect, x, y, destination);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_CopyDrawTargetRect(source, rect, x, y, destination);
    default: return Graphics_Soft_CopyDrawTargetRect(source, rect, x, y, destination);
  }
}

int Graphics_Dispatch_AfterSetDrawTarget(int target) {
  EnsureSystemFunctionTable();
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_AfterSetDrawScreen(target);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_AfterSetDrawScreen(target);
    default: return Graphics_Soft_AfterSetDrawScreen(target);
  }
}

int Graphics_Dispatch_PresentFrontScreen() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_PresentFrontScreen();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_PresentFrontScreen();
    default: return Graphics_Soft_PresentFrontScreen();
  }
}

int Graphics_Dispatch_SetShaderRenderTarget(int slot, int graph, int surface, int mip) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_SetShaderRenderTarget(slot, graph, surface, mip);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_SetShaderRenderTarget(slot, graph, surface, mip);
    default: return Graphics_Soft_SetShaderRenderTarget(slot, graph, surface, mip);
  }
}

int Graphics_Dispatch_ApplyDepthBuffer() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_ApplyDepthBuffer();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_ApplyDepthBuffer();
    default: return Graphics_Soft_ApplyDepthBuffer();
  }
}

int Graphics_Dispatch_SetDrawArea(int left, int top, int right, int bottom) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_SetDrawAreaRect(left, top, right, bottom);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_SetDrawAreaRect(left, top, right, bottom);
    default: return Graphics_Soft_SetDrawAreaRect(left, top, right, bottom);
  }
}

int Graphics_Dispatch_SetDrawMode(int mode) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_SetDrawMode(mode);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_SetDrawMode(mode);
    default: return Graphics_Soft_SetDrawMode(mode);
  }
}

// The brightness and blend parameter travel in the vertex colour.
int Graphics_Dispatch_SetDiffuseColor() {
  // No arguments are passed, so the back ends take the brightness and blend parameter from stored
  // state; a caller has to store new values before calling.
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_UpdateDrawColor();
    // Here the Direct3D 9 side is the odd one: its function is called for its effect and the
    // caller gets 0, while the other two pass their result on.
    case GRAPHICS_DEVICE_D3D9: Graphics_D3D9_UpdateDrawColor(); return 0;
    default: return Graphics_Soft_UpdateDrawColor();
  }
}

int Graphics_Dispatch_SetAddColor(int red, int green, int blue) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_SetAddColor(red, green, blue);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_SetAddColor(red, green, blue);
    default: return Graphics_Soft_SetAddColor(red, green, blue);
  }
}

int Graphics_Dispatch_SetTextureAddressMode(int modeU, int modeV, int stage) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_SetTextureAddressMode(modeU, modeV, stage);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_SetTextureAddressMode(modeU, modeV, stage);
    default: return Graphics_Soft_SetTextureAddressMode(modeU, modeV, stage);
  }
}

int Graphics_Dispatch_SetFogEnable(int flag) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_State_SetFogEnable(flag);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_State_SetFogEnable(flag);
    default: return Graphics_Soft_State_SetFogEnable(flag);
  }
}

int Graphics_Dispatch_SetFogMode(int mode) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_State_SetFogMode(mode);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_State_SetFogMode(mode);
    default: return Graphics_Soft_State_SetFogMode(mode);
  }
}

// The Direct3D 11 setter's result is not passed on.
int Graphics_Dispatch_SetFogColor(int color) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: Graphics_D3D11_State_SetFogColor(color); return 0;
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_State_SetFogColor(color);
    // The software setter is treated like the Direct3D 11 one, so a nonzero result can come only
    // from Direct3D 9. The same holds for SetFogStartEnd, SetLighting, SetMaterial, SetViewMatrix
    // and SetWorldMatrix; a 0 from these does not prove that the setter succeeded.
    default: Graphics_Soft_State_SetFogColor(color); return 0;
  }
}

// The Direct3D 11 setter's result is not passed on.
int Graphics_Dispatch_SetFogStartEnd(float start, float end) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: Graphics_D3D11_State_SetFogStartEnd(start, end); return 0;
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_State_SetFogStartEnd(start, end);
    default: Graphics_Soft_State_SetFogStartEnd(start, end); return 0;
  }
}

// The switch of a single light, next to SetLighting, which switches lighting as a whole. Unlike
// that one it passes on the result of all three back ends.
int Graphics_Dispatch_SetLightEnable(int light, int flag) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_State_SetLightEnable(light, flag);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_State_SetLightEnable(light, flag);
    default: return Graphics_Soft_State_SetLightEnable(light, flag);
  }
}

int Graphics_Dispatch_SetLightState(int light, const LIGHT_PARAM* param) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_State_SetLightState(light, param);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_State_SetLightState(light, param);
    default: return Graphics_Soft_State_SetLightState(light, param);
  }
}

// The Direct3D 11 setter's result is not passed on.
int Graphics_Dispatch_SetLighting(int flag) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: Graphics_D3D11_State_SetLighting(flag); return 0;
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_State_SetLighting(flag);
    default: Graphics_Soft_State_SetLighting(flag); return 0;
  }
}

// The Direct3D 11 setter's result is not passed on.
int Graphics_Dispatch_SetMaterial(const MATERIAL_PARAM* material) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: Graphics_D3D11_State_SetMaterial(material); return 0;
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_State_SetMaterial(material);
    default: Graphics_Soft_State_SetMaterial(material); return 0;
  }
}

int Graphics_Dispatch_SetTextureTransform(int enable, const MATRIX* matrix, int stage) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_SetTextureTransform(enable, matrix, stage);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_SetTextureTransform(enable, matrix, stage);
    default: return Graphics_Soft_SetTextureTransform(enable, matrix, stage);
  }
}

// The Direct3D 11 setter's result is not passed on.
int Graphics_Dispatch_SetViewMatrix(const MATRIX* matrix) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: Graphics_D3D11_State_SetViewMatrix(matrix); return 0;
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_State_SetViewMatrix(matrix);
    default: Graphics_Soft_State_SetViewMatrix(matrix); return 0;
  }
}

// The Direct3D 11 setter's result is not passed on.
int Graphics_Dispatch_SetWorldMatrix(const MATRIX* matrix) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: Graphics_D3D11_State_SetWorldMatrix(matrix); return 0;
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_State_SetWorldMatrix(matrix);
    default: Graphics_Soft_State_SetWorldMatrix(matrix); return 0;
  }
}

// The projection is the exception among the three camera matrices: all back ends' results are
// passed on, so a failure can be seen here where the view and world setters would report 0.
int Graphics_Dispatch_SetProjectionMatrix(const MATRIX* matrix) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_SetProjectionMatrix(matrix);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_SetProjectionMatrix(matrix);
    default: return Graphics_Soft_SetProjectionMatrix(matrix);
  }
}

// The back ends' wrappers of the view and world setters are the setters.
int Graphics_Dispatch_SetViewMatrixDirect(const MATRIX* matrix) { return Graphics_Dispatch_SetViewMatrix(matrix); }
// Both Direct forms inherit the result rule of the functions they call: 0 on Direct3D 11 and in
// software, the setter's own result on Direct3D 9.
int Graphics_Dispatch_SetWorldMatrixDirect(const MATRIX* matrix) { return Graphics_Dispatch_SetWorldMatrix(matrix); }

int Graphics_Dispatch_SetBlendGraph(GRAPH_HANDLE_RECORD* graph, int kind, int border, int range) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_SetBlendGraph(graph, kind, border, range);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_SetBlendGraph(graph, kind, border, range);
    default: return Graphics_Soft_SetBlendGraph(graph, kind, border, range);
  }
}

int Graphics_Dispatch_UnbindStreams() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_UnbindStreams();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_UnbindStreams();
    default: return Graphics_Soft_UnbindStreams();
  }
}

int Graphics_Dispatch_SetMaxAnisotropy(int value) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_SetMaxAnisotropy(value);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_SetMaxAnisotropy(value);
    default: return Graphics_Soft_SetMaxAnisotropy(value);
  }
}

// Neither this nor ApplyShadowMapParams is told what to apply; the back ends read it from stored
// state, so that state must be up to date before either call.
int Graphics_Dispatch_ApplyShadowMaps() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_ApplyShadowMaps();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_ApplyShadowMaps();
    default: return Graphics_Soft_ApplyShadowMaps();
  }
}

int Graphics_Dispatch_ApplyShadowMapParams() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_ApplyShadowMapParams();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_ApplyShadowMapParams();
    default: return Graphics_Soft_ApplyShadowMapParams();
  }
}

int Graphics_Dispatch_RefreshShaderSelection() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_RefreshShaderSelection();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_RefreshShaderSelection();
    default: return Graphics_Soft_RefreshShaderSelection();
  }
}

// There is no rectangle, so this is for a whole image. FillGraph comes here only for an image
// without textures whose graph covers it fully; a 32 x 32 sub-graph of a 64 x 64 image goes to
// FillGraphRect instead, which spares the rest of the parent. It clamps the colours first, so red
// 300 arrives as 255 and -5 as 0, and it passes alpha as 255.
int Graphics_Dispatch_FillImage(GRAPH_HANDLE_RECORD* graph, int red, int green, int blue, int alpha) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_FillImage(graph, red, green, blue, alpha);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_FillImage(graph, red, green, blue, alpha);
    default: return Graphics_Soft_FillImage(graph, red, green, blue, alpha);
  }
}

int Graphics_Dispatch_GetPixelColor(int x, int y) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_GetPixelColor(x, y);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_GetPixelColor(x, y);
    default: return Graphics_Soft_GetPixelColor(x, y);
  }
}

int Graphics_Dispatch_CheckShaderRenderTarget(int slot, GRAPH_HANDLE_RECORD* graph) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_CheckShaderRenderTarget(slot, graph);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_CheckShaderRenderTarget(slot, graph);
    default: return Graphics_Soft_CheckShaderRenderTarget(slot, graph);
  }
}

// Both arguments are records, not handles, so the caller must have looked up the shader and the
// graph before it gets here.
int Graphics_Dispatch_CreateShaderRenderSurface(SHADER_HANDLE_RECORD* shader, GRAPH_HANDLE_RECORD* graph) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_CreateShaderRenderSurface(shader, graph);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_CreateShaderRenderSurface(shader, graph);
    default: return Graphics_Soft_CreateShaderRenderSurface(shader, graph);
  }
}

// Only a Direct3D 9 device has a dialog-box mode.
int Graphics_Dispatch_SetGDIDialogMode(int flag) {
  // The call is still sent to all three back ends, so a caller need not test for Direct3D 9 first;
  // what the others answer is up to them.
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_SetGDIDialogMode(flag);
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_SetGDIDialogMode(flag);
    default: return Graphics_Soft_SetGDIDialogMode(flag);
  }
}

int Graphics_Dispatch_TrimSystemMemoryPools() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_TrimSystemMemoryPools();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_TrimSystemMemoryPools();
    default: return Graphics_Soft_TrimSystemMemoryPools();
  }
}

int Graphics_Dispatch_ReleaseSysMemPools() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_ReleaseSysMemPools();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_ReleaseSysMemPools();
    default: return Graphics_Soft_ReleaseSysMemPools();
  }
}

int Graphics_Dispatch_EnsureSubBackBuffer() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_EnsureSubBackBuffer();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_EnsureSubBackBuffer();
    default: return Graphics_Soft_EnsureSubBackBuffer();
  }
}

int Graphics_Dispatch_NoteWindowChange() {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return Graphics_D3D11_NoteWindowChange();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_NoteWindowChange();
    default: return Graphics_Soft_NoteWindowChange();
  }
}

}  // namespace ViRer
