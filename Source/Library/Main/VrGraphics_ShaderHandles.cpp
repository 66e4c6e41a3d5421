// Shader handles: their type's registration, their creation from compiled
// code and the validated lookups of shader and shadow-map records.
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"

#include "Source/Library/Main/VrASyncLoad.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

namespace {

// Creates, looks up and frees shader handles, registering their type on first use if that has not
// happened yet. Creation allocates a handle, lets the back end build the shader into it and frees
// the handle again on failure. Lookups pass through one type check that may wait for a pending
// load, and the terminate callback releases the device shader before the stored code.
int TerminateShaderHandle(HandleHeader* header) {
  auto* shader = reinterpret_cast<SHADER_HANDLE_RECORD*>(header);
  Graphics_Dispatch_ReleaseShader(shader);
  if (shader->Code) FreeTrackedMemory(shader->Code);
  shader->Code = nullptr;
  return 0;
}

template <class Record>
Record* ValidRecord(int handle, int type, int noWait) {
  // The type is compared before waiting, so a wrong handle returns null without blocking the
  // caller.
  if (handle < 0 || GetHandleType(handle) != type) return nullptr;
  if (!noWait && IsHandleASyncLoading(handle)) WaitHandleASyncLoadEnd(handle);
  return reinterpret_cast<Record*>(GetHandleRecordOfType(handle, type));
}

}  // namespace

int RegisterShaderHandleType() {
  return RegisterHandleType(SHADER_HANDLE_TYPE, int(sizeof(SHADER_HANDLE_RECORD)), 0x10000, nullptr,
                            TerminateShaderHandle, nullptr, u"Shader");
}

int UnregisterShaderHandleType() { return UnregisterHandleType(SHADER_HANDLE_TYPE); }

int CreateShaderHandleFromMem(int kind, const void* code, int size, int option, int async, void* /*job*/) {
  if (!g_GraphicsSystem.Started || !Graphics_Dispatch_IsDeviceReady() || g_GraphicsSystem.ShadersUsable != 1) return -1;
  if (!code || size <= 0) return -1;
  // The type must be registered before AllocateHandle can serve it, and the flag keeps later
  // creations from registering it again.
  if (!HandleTypeManagerTable[SHADER_HANDLE_TYPE].InitializeFlag && RegisterShaderHandleType() != 0) return -1;
  const int handle = AllocateHandle(SHADER_HANDLE_TYPE, async, -1);
  if (handle == -1) return -1;
  if (Graphics_Dispatch_CreateShader(handle, kind, const_cast<void*>(code), size, option, 0) != 0) {
    // Without this a refused shader would leave its handle allocated, as the caller receives only
    // -1.
    FreeHandle(handle);
    return -1;
  }
  return handle;
}

SHADER_HANDLE_RECORD* GetShaderRecord(int handle, int noWait) {
  return ValidRecord<SHADER_HANDLE_RECORD>(handle, SHADER_HANDLE_TYPE, noWait);
}

SHADOWMAP_HANDLE_RECORD* GetShadowMapRecord(int handle, int noWait) {
  return ValidRecord<SHADOWMAP_HANDLE_RECORD>(handle, SHADOWMAP_HANDLE_TYPE, noWait);
}

}  // namespace ViRer
