// Start and end of the Live2D module and its handle type "Live2DModel".
#include "Source/Library/Main/VrLive2DCubism4_Internal.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

// Registers the Live2D model handle type and sets up what models share: JSON values, an id table,
// then the core library and its shader archive. Live2D_Terminate undoes a full start as well as
// one that broke off in Live2D_StartCore, so a later call begins afresh.
LIVE2D_MODULE_STATE g_Live2D = {};

namespace {

int InitializeLive2DModel(HandleHeader* header) {
  auto* model = reinterpret_cast<LIVE2D_MODEL*>(header);
  model->Word1 = 0;
  model->Word2 = 0;
  model->Word3 = 1.0f;
  model->Word4 = 1.0f;
  model->Word5 = 0;
  model->Word6 = -1;
  return 0;
}

int TerminateLive2DModel(HandleHeader* header) {
  DeleteTrackedObject(reinterpret_cast<LIVE2D_MODEL*>(header)->Model);
  return 0;
}

}  // namespace

int Live2D_Initialize() {
  if (g_Live2D.Started == 1) return 0;
  RegisterHandleType(LIVE2D_MODEL_HANDLE_TYPE, sizeof(LIVE2D_MODEL), LIVE2D_MODEL_MAX_NUM, InitializeLive2DModel,
                     TerminateLive2DModel, nullptr, u"Live2DModel");
  Live2D_CreateSharedJsonValues();
  g_Live2D.IdTable = Live2D_CreateIdTable();
  if (Live2D_StartCore() != 0) {
    Live2D_Terminate();
    return -1;
  }
  g_Live2D.Started = 1;
  return 0;
}

int Live2D_Terminate() {
  // Models go first, while their handle type is still registered and TerminateLive2DModel can
  // still run for them.
  FreeAllHandlesOfType(LIVE2D_MODEL_HANDLE_TYPE, nullptr);
  UnregisterHandleType(LIVE2D_MODEL_HANDLE_TYPE);
  Live2D_UnloadCoreLibrary();
  Live2D_ReleaseSharedJsonValues();
  Live2D_DeleteIdTable(g_Live2D.IdTable);
  g_Live2D.IdTable = nullptr;
  Live2D_DeleteRenderState();
  VRA_TerminateArchive(&g_Live2D.ShaderArchive);
  FreeTrackedMemory(g_Live2D.ShaderArchiveImage);
  g_Live2D.ShaderArchiveImage = nullptr;
  // The decoded flags stay set: the shader texts keep their decoded bytes, and a second Base64
  // pass would garble them.
  g_Live2D.Started = 0;
  return 0;
}

int Live2D_DeleteAllModels() { return FreeAllHandlesOfType(LIVE2D_MODEL_HANDLE_TYPE, nullptr); }

}  // namespace ViRer
