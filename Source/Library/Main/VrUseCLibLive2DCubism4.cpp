// The Live2D framework's shared objects: the shared JSON values, the id
// table and the render-state object, made by the Live2D start and deleted
// by its end.
#include "Source/Library/Main/VrUseCLibLive2DCubism4.h"

namespace ViRer {

LIVE2D_SHARED_JSON_VALUES g_Live2DJsonValues = {};
D_CubismRenderState_ViRer* g_Live2DRenderState = nullptr;
D_Live2DFrameworkObject* g_Live2DSharedObject = nullptr;

void Live2D_CreateSharedJsonValues() {
  LIVE2D_SHARED_JSON_VALUES& values = g_Live2DJsonValues;
  values.TrueValue = NewTrackedObject<D_JsonBoolean>(LIVE2D_SUPPORT_SOURCE, __LINE__, true);
  values.FalseValue = NewTrackedObject<D_JsonBoolean>(LIVE2D_SUPPORT_SOURCE, __LINE__, false);
  {
    D_csmString text("ERROR");
    values.ErrorValue = NewTrackedObject<D_JsonError>(LIVE2D_SUPPORT_SOURCE, __LINE__, text, true);
  }
  values.NullValue = NewTrackedObject<D_JsonNullValue>(LIVE2D_SUPPORT_SOURCE, __LINE__);
  values.EmptyKeyList = NewTrackedObject<D_csmVector<D_csmString>>(LIVE2D_SUPPORT_SOURCE, __LINE__);
}

void Live2D_ReleaseSharedJsonValues() {
  LIVE2D_SHARED_JSON_VALUES& values = g_Live2DJsonValues;
  DeleteTrackedObject(values.TrueValue);
  DeleteTrackedObject(values.FalseValue);
  DeleteTrackedObject(values.ErrorValue);
  DeleteTrackedObject(values.NullValue);
  DeleteTrackedObject(values.EmptyKeyList);
}

LIVE2D_ID_TABLE* Live2D_CreateIdTable() {
  auto* table =
      static_cast<LIVE2D_ID_TABLE*>(AllocTrackedMemory(sizeof(LIVE2D_ID_TABLE), LIVE2D_SUPPORT_SOURCE, __LINE__));
  if (!table) return nullptr;
  LibCriticalSection_Create(&table->CriticalSection);
  for (D_csmString*& id : table->Ids) id = nullptr;
  table->IdNum = 0;
  return table;
}

void Live2D_DeleteIdTable(LIVE2D_ID_TABLE* table) {
  if (!table) return;
  LibCriticalSection_Destroy(&table->CriticalSection);
  for (int i = 0; i < table->IdNum; ++i) DeleteTrackedObject(table->Ids[i]);
  table->IdNum = 0;
  FreeTrackedMemory(table);
}

void Live2D_DeleteRenderState() {
  if (g_Live2DRenderState) {
    g_Live2DRenderState->StoredStates.Clear();
    DeleteTrackedObject(g_Live2DRenderState);
  }
  DeleteTrackedObject(g_Live2DSharedObject);
}

}  // namespace ViRer
