/*
 * Creates COM objects by class id from a fixed table and a locked list that can grow at run time.
 * CoCreateInstance finds a maker, calls it and asks the new object for the wanted interface. The
 * table is searched first, so an added class cannot replace one of its entries.
 */
#include "platform/ole32/Ole32.h"

#include <mutex>
#include <vector>

#include <iterator>

#include "platform/dxcommon/Unknown.h"

HRESULT WINAPI CoInitializeEx(LPVOID, DWORD) { return S_OK; }
void WINAPI CoUninitialize() {}

namespace {

std::mutex g_AddedLock;
std::vector<PlatformComClass> g_Added;

// The class's maker: the table's, else one a test added.
void* (*FindMaker(const GUID& classId))() {
  std::size_t count = 0;
  const PlatformComClass* classes = PlatformCom_GetClasses(&count);
  for (std::size_t i = 0; i < count; ++i)
    if (*classes[i].classId == classId) return classes[i].create;
  // Held for the search alone; the maker runs after it is released and may call CoCreateInstance
  // itself.
  std::lock_guard<std::mutex> guard(g_AddedLock);
  for (const PlatformComClass& c : g_Added)
    if (*c.classId == classId) return c.create;
  return nullptr;
}

}  // namespace

HRESULT WINAPI CoCreateInstance(const GUID& classId, void* outer, DWORD, const GUID& interfaceId, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  void* (*create)() = FindMaker(classId);
  if (create == nullptr) return REGDB_E_CLASSNOTREG;
  // A cast from void* adjusts nothing, so a maker must return the object's IUnknown address.
  IUnknown* made = static_cast<IUnknown*>(create());
  if (!made) return E_OUTOFMEMORY;
  const HRESULT result = made->QueryInterface(interfaceId, object);
  // Drops the maker's reference: on success the caller's remains, on failure the object goes.
  made->Release();
  return result;
}

void PlatformCom_AddClass(const PlatformComClass& added) {
  std::lock_guard<std::mutex> guard(g_AddedLock);
  // The entry holds a pointer to its class id, which must outlive it.
  g_Added.push_back(added);
}

void PlatformCom_RemoveClass(const GUID& classId) {
  std::lock_guard<std::mutex> guard(g_AddedLock);
  std::erase_if(g_Added, [&](const PlatformComClass& c) { return *c.classId == classId; });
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
