// The model module's start and end, its state and the handle look-ups.
#include "Source/Library/Main/VrModel.h"

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrModel_Internal.h"

namespace ViRer {

MDL_MODULE_STATE g_MDL{0, nullptr, 0, 0, {0, 0, 0}, 0, 0, -1, -1, -1, -1};
MDL_DRAW_STEPS g_MDLDrawSteps = MDL_DEFAULT_DRAW_STEPS;
MDL_INSTANCE_RECORD* g_MDLPendingDraw = nullptr;

namespace {

int InitNothing(HandleHeader*) { return 0; }
int TerminateBase(HandleHeader* record) { return MDL_TerminateModelBase(record); }
int TerminateModel(HandleHeader* record) { return MDL_TerminateModel(record); }

bool HardwareRendererInUse() {
  return g_GraphicsSystem.HardwareActive != 0 &&
         (g_GraphicsSystem.DeviceKind == GRAPHICS_DEVICE_D3D9 || g_GraphicsSystem.DeviceKind == GRAPHICS_DEVICE_D3D11);
}

// Waiting for a load may change what the handle refers to, so the record is looked up again
// afterwards and the earlier pointer is dropped. A failed wait gives null, as does a module that
// has not started.
HandleHeader* ModelHandleRecord(int handle, int type) {
  if (!g_MDL.Started) return nullptr;
  HandleHeader* record = GetHandleRecordOfType(handle, type);
  if (record == nullptr || record->ASyncLoadCount <= 0) return record;
  if (WaitHandleASyncLoadEnd(handle) != 0) return nullptr;
  return GetHandleRecordOfType(handle, type);
}

}  // namespace

// Also returns 0 when nothing was started, so the result does not tell whether the module runs;
// without a Direct3D 9 or 11 device Started stays 0 and the handle look-ups give null.
int MDL_StartModule() {
  if (g_MDL.Started || !HardwareRendererInUse()) return 0;
  RegisterHandleType(MODEL_BASE_HANDLE_TYPE, int(sizeof(MDL_BASE_RECORD)), MODEL_HANDLE_MAX, InitNothing,
                     TerminateBase, nullptr, u"ModelBase");
  RegisterHandleType(MODEL_HANDLE_TYPE, int(sizeof(MDL_INSTANCE_RECORD)), MODEL_HANDLE_MAX, InitNothing,
                     TerminateModel, nullptr, u"Model");
  g_MDL.WhiteTextureGraph = -1;
  g_MDL.ToonRampGraph = -1;
  g_MDL.GreyRampGraph = -1;
  g_MDL.Started = 1;
  return 0;
}

int MDL_EndModule() {
  if (!g_MDL.Started) return 0;
  // Instances go before bases because they point into their base's data. Both handle types stay
  // registered until their handles are freed, and Started is cleared last, since the look-ups
  // return null once it is 0.
  MDL_DeleteAllModels();
  MDL_DeleteAllModelBases();
  FreeTrackedMemory(g_MDL.SortBuffer);
  g_MDL.SortBuffer = nullptr;
  g_MDL.SortCapacity = 0;
  MDL_TerminateDevice();
  UnregisterHandleType(MODEL_HANDLE_TYPE);
  UnregisterHandleType(MODEL_BASE_HANDLE_TYPE);
  g_MDL.Started = 0;
  return 0;
}

int MDL_DeleteAllModels() { return FreeAllHandlesOfType(MODEL_HANDLE_TYPE, nullptr); }
int MDL_DeleteAllModelBases() { return FreeAllHandlesOfType(MODEL_BASE_HANDLE_TYPE, nullptr); }

MDL_BASE_RECORD* MDL_GetBaseRecord(int handle) {
  // The cast relies on the handle header being the record's first member and on the type check
  // done by the look-up.
  return reinterpret_cast<MDL_BASE_RECORD*>(ModelHandleRecord(handle, MODEL_BASE_HANDLE_TYPE));
}

MDL_INSTANCE_RECORD* MDL_GetInstanceRecord(int handle) {
  return reinterpret_cast<MDL_INSTANCE_RECORD*>(ModelHandleRecord(handle, MODEL_HANDLE_TYPE));
}

// The mesh must belong to an instance of this base, because the subtraction is meaningful just
// within one material array. A mesh whose material refers to the base's fourth entry gives 3.
int MDL_MaterialIndex(const MDL_BASE_RECORD* base, const MDL_MESH_RECORD* mesh) {
  return int(mesh->Material->Base - base->Materials);
}

}  // namespace ViRer
