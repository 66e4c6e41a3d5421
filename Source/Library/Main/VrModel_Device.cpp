// The model operations that depend on the device kind: each calls its
// Direct3D 11 form for kind 2, its Direct3D 9 form for kind 1 and does
// nothing otherwise.
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/Windows/VrModelD3D11.h"
#include "Source/Library/Main/Windows/VrModelD3D9.h"

namespace ViRer {

// The flush comes first, so batches queued by earlier draws go out before the lights and the
// model's own state are applied.
void MDL_BeginDrawStateCommon() {
  FlushPendingDrawBatches();
  ApplyLightsToDevice();
  g_MDL.D3D9WorldIsIdentity = 0;
}

void MDL_ApplyDrawMatrices() {
  GRAPHICS_TRANSFORM_STATE& transform = g_DrawState.Transform;
  // Pending matrices go out only when they are not yet current and hardware drawing is active; the
  // two marks below are cleared in either case.
  if (!transform.Transforms3DCurrent && g_GraphicsSystem.HardwareActive) ApplyPending3DMatrices(0);
  transform.WorldSent = 0;
  transform.Transforms3DCurrent = 0;
}

void MDL_ApplyInstanceDrawState(const MDL_DEVICE_STATE_SETTERS& setters, const MDL_INSTANCE_RECORD* model) {
  setters.DepthEnable(model->DepthEnable);
  setters.DepthWrite(model->DepthWrite);
  setters.DepthFunc(model->DepthFunc);
  setters.DepthBias(model->DepthBias);
  // Mode 2 is Gouraud shading. A device form without this state leaves the setter null, so it must
  // be tested before the call.
  if (setters.ShadeMode) setters.ShadeMode(2);
  ApplyFogEnableToDevice();
  for (int sampler = 0; sampler < 3; ++sampler) setters.MaxAnisotropy(model->MaxAnisotropy, sampler);
  // Fill modes 2 (wireframe) and 3 (solid) have the same values in Direct3D 9 and Direct3D 11, so
  // one call serves both setters.
  setters.FillMode(model->Wireframe ? 2 : 3);
  MDL_ApplyDrawMatrices();
}

// The result is 0 for every device kind, so it does not tell whether any state was set.
int MDL_SetupDrawState(MDL_INSTANCE_RECORD* model) {
  switch (g_GraphicsSystem.DeviceKind) {
    case GRAPHICS_DEVICE_D3D11: MDL_D3D11_SetupDrawState(model); break;
    case GRAPHICS_DEVICE_D3D9: MDL_D3D9_SetupDrawState(model); break;
    default: break;
  }
  return 0;
}

// Only Direct3D 11 has work to do after a draw; Direct3D 9 takes the default branch and returns 0.
int MDL_EndDrawState() {
  switch (g_GraphicsSystem.DeviceKind) {
    case GRAPHICS_DEVICE_D3D11: return MDL_D3D11_EndDrawState();
    default: return 0;
  }
}

int MDL_TerminateBaseDevice(MDL_BASE_RECORD*) { return 0; }

int MDL_TerminateTriangleListDevice(MDL_TRIANGLE_LIST_BASE_RECORD* list) {
  switch (g_GraphicsSystem.DeviceKind) {
    case GRAPHICS_DEVICE_D3D11: return MDL_D3D11_TerminateTriangleListDevice(list);
    case GRAPHICS_DEVICE_D3D9: return MDL_D3D9_TerminateTriangleListDevice(list);
    default: return 0;
  }
}

int MDL_TerminateDevice() {
  switch (g_GraphicsSystem.DeviceKind) {
    case GRAPHICS_DEVICE_D3D11: return MDL_D3D11_TerminateDevice();
    default: return 0;
  }
}

// This is the default RefreshShapeVertex step in MDL_DEFAULT_DRAW_STEPS, so its signature has to
// match that table's member.
int MDL_RefreshShapeVertex(int modelHandle) {
  switch (g_GraphicsSystem.DeviceKind) {
    case GRAPHICS_DEVICE_D3D11: return MDL_D3D11_RefreshShapeVertex(modelHandle);
    case GRAPHICS_DEVICE_D3D9: return MDL_D3D9_RefreshShapeVertex(modelHandle);
    default: return 0;
  }
}

// The handle goes to the device form unchecked. With neither device kind active the result is 0,
// so 0 alone does not prove that buffers exist.
int MDL_BuildBaseVertexBuffers(int baseHandle, int async) {
  switch (g_GraphicsSystem.DeviceKind) {
    case GRAPHICS_DEVICE_D3D11: return MDL_D3D11_BuildBaseVertexBuffers(baseHandle, async);
    case GRAPHICS_DEVICE_D3D9: return MDL_D3D9_BuildBaseVertexBuffers(baseHandle, async);
    default: return 0;
  }
}

int MDL_ReleaseBaseVertexBuffers(int baseHandle) {
  switch (g_GraphicsSystem.DeviceKind) {
    case GRAPHICS_DEVICE_D3D11: return MDL_D3D11_ReleaseBaseVertexBuffers(baseHandle);
    case GRAPHICS_DEVICE_D3D9: return MDL_D3D9_ReleaseBaseVertexBuffers(baseHandle);
    default: return 0;
  }
}

int MDL_BuildInstanceShapeBuffers(int modelHandle, int async) {
  if (!g_MDL.Started) return -1;
  // The two lookups differ with async, but both results pass the same test for a record with a
  // base. The cast relies on the handle record standing at the start of MDL_INSTANCE_RECORD.
  auto* model = async ? reinterpret_cast<MDL_INSTANCE_RECORD*>(GetHandleRecordOfType(modelHandle, MODEL_HANDLE_TYPE))
                      : MDL_GetInstanceRecord(modelHandle);
  // This test precedes the device switch, so a bad handle gives -1 even when no device kind is
  // active.
  if (model == nullptr || model->Base == nullptr) return -1;
  switch (g_GraphicsSystem.DeviceKind) {
    case GRAPHICS_DEVICE_D3D11: return MDL_D3D11_BuildInstanceShapeBuffers(model, async);
    case GRAPHICS_DEVICE_D3D9: return MDL_D3D9_BuildInstanceShapeBuffers(model, async);
    default: return 0;
  }
}

// Unlike the build, this does not ask whether the module is started, and it looks the handle up by
// type in every case. The device form receives the record, not the handle.
int MDL_ReleaseInstanceShapeBuffers(int modelHandle) {
  auto* model = reinterpret_cast<MDL_INSTANCE_RECORD*>(GetHandleRecordOfType(modelHandle, MODEL_HANDLE_TYPE));
  if (model == nullptr || model->Base == nullptr) return -1;
  switch (g_GraphicsSystem.DeviceKind) {
    case GRAPHICS_DEVICE_D3D11: return MDL_D3D11_ReleaseInstanceShapeBuffers(model);
    case GRAPHICS_DEVICE_D3D9: return MDL_D3D9_ReleaseInstanceShapeBuffers(model);
    default: return 0;
  }
}

}  // namespace ViRer
