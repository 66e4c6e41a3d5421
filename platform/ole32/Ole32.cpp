#include "platform/ole32/Ole32.h"

#include <iterator>

#include "platform/dxcommon/Unknown.h"

HRESULT WINAPI CoInitializeEx(LPVOID, DWORD) { return S_OK; }
void WINAPI CoUninitialize() {}

HRESULT WINAPI CoCreateInstance(const GUID& classId, void* outer, DWORD, const GUID& interfaceId, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  std::size_t count = 0;
  const PlatformComClass* classes = PlatformCom_GetClasses(&count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!(*classes[i].classId == classId)) continue;
    IUnknown* made = static_cast<IUnknown*>(classes[i].create());
    if (!made) return E_OUTOFMEMORY;
    const HRESULT result = made->QueryInterface(interfaceId, object);
    made->Release();
    return result;
  }
  return REGDB_E_CLASSNOTREG;
}

const PlatformModuleExport* Ole32_ModuleExports(std::size_t* count) {
  static const PlatformModuleExport kExports[] = {
      {"ole32.dll", "CoInitializeEx", PlatformModule_Proc(&CoInitializeEx)},
      {"ole32.dll", "CoUninitialize", PlatformModule_Proc(&CoUninitialize)},
      {"ole32.dll", "CoCreateInstance", PlatformModule_Proc(&CoCreateInstance)},
  };
  *count = std::size(kExports);
  return kExports;
}
