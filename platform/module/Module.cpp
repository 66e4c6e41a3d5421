// The module registry: the stand-in's modules built from the providers of
// the bootstrap table, load counts, entry look-up, and the test hook that
// marks modules or entries missing.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "platform/kernel/Kernel.h"
#include "platform/kernel/KernelUtf8.h"
#include "platform/module/Module.h"

namespace {

// The address of a record is its HMODULE, so a record must stay where it is while handles are in
// use; std::map nodes do not move when others are added or erased.
struct ModuleRecord {
  std::string name;
  std::map<std::string, FARPROC> entries;
  int loads = 0;
};

// The lock guards the maps, sets and load counts. Missing marks are kept apart from the modules,
// so a name can be marked before any provider adds it, and clearing the mark brings the module
// back with its entries and count.
struct Registry {
  std::mutex lock;
  std::map<std::string, ModuleRecord> modules;
  ModuleRecord program;  // the program's own module: no entries
  std::set<std::string> missingModules;
  std::set<std::pair<std::string, std::string>> missingEntries;
};

// "C:\\Windows\\System32\\D3D11" and "d3d11.dll" both become "d3d11.dll".
std::string CanonicalName(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // A trailing dot means that the name has no extension: "Foo." becomes "foo", while "foo" becomes
  // "foo.dll" and "foo.drv" stays as it is.
  if (!out.empty() && out.back() == '.')
    out.pop_back();
  else if (out.find('.') == std::string::npos)
    out += ".dll";
  return out;
}

// Merges a provider's entries into the registry. Several providers may fill one module; for the
// same module and entry the later one replaces the earlier. The caller holds the lock, except
// while the registry is being built.
void AddExports(Registry& registry, PlatformModuleProvider provider) {
  std::size_t count = 0;
  const PlatformModuleExport* exports = provider(&count);
  for (std::size_t i = 0; i < count; ++i) {
    ModuleRecord& module = registry.modules[CanonicalName(exports[i].module)];
    module.name = CanonicalName(exports[i].module);
    module.entries[exports[i].name] = exports[i].proc;
  }
}

// Built on first use; the static's initialization lets one thread build while others wait, so
// AddExports needs no lock here. The registry is never deleted, so it stays usable during program
// exit.
Registry& TheRegistry() {
  static Registry* registry = [] {
    auto* built = new Registry;
    for (std::size_t p = 0; p < g_PlatformModuleProviderCount; ++p) AddExports(*built, g_PlatformModuleProviders[p]);
    return built;
  }();
  return *registry;
}

HMODULE HandleOf(ModuleRecord& module) { return reinterpret_cast<HMODULE>(&module); }

// The record of a module name, or null when unknown or marked missing.
ModuleRecord* FindModule(Registry& registry, const std::string& name) {
  auto it = registry.modules.find(name);
  if (it == registry.modules.end() || registry.missingModules.count(name)) return nullptr;
  return &it->second;
}

// The record of a handle; null with ERROR_INVALID_HANDLE for anything else.
ModuleRecord* RecordOf(Registry& registry, HMODULE handle) {
  // The handle is compared with the known addresses and never dereferenced, so a stale or made-up
  // value ends in the error below.
  if (handle == HandleOf(registry.program)) return &registry.program;
  for (auto& [name, module] : registry.modules)
    if (HandleOf(module) == handle) return &module;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

HMODULE Load(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.lock);
  ModuleRecord* module = FindModule(registry, CanonicalName(name));
  if (!module) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // Two loads of one module give the same handle and need two FreeLibrary calls.
  ++module->loads;
  return HandleOf(*module);
}

// Loaded modules, and kernel32.dll which every process has.
HMODULE Loaded(LPCSTR name) {
  Registry& registry = TheRegistry();
  // Needs no lock: only the address of program is taken, and that never changes.
  if (!name) return HandleOf(registry.program);
  std::lock_guard<std::mutex> lock(registry.lock);
  const std::string canonical = CanonicalName(name);
  ModuleRecord* module = FindModule(registry, canonical);
  // The exception for kernel32.dll covers just the load count; marked missing, it is not found
  // either.
  if (!module || (module->loads == 0 && canonical != "kernel32.dll")) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return HandleOf(*module);
}

}  // namespace

HMODULE WINAPI LoadLibraryA(LPCSTR name) { return Load(name); }

// The temporary UTF-8 string lives until the end of the full expression, so its c_str() is valid
// throughout Load. Null is passed on so that Load sets the error.
HMODULE WINAPI LoadLibraryW(LPCWSTR name) { return name ? Load(Kernel_ToUtf8(name).c_str()) : Load(nullptr); }

// The reserved handle and the flags are ignored: a data-file load counts like an ordinary one and
// gives a handle with entries.
HMODULE WINAPI LoadLibraryExW(LPCWSTR name, HANDLE, DWORD) { return LoadLibraryW(name); }

HMODULE WINAPI LoadLibraryExA(LPCSTR name, HANDLE, DWORD) { return Load(name); }

FARPROC WINAPI GetProcAddress(HMODULE handle, LPCSTR name) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.lock);
  ModuleRecord* module = RecordOf(registry, handle);
  if (!module) return nullptr;
  // A value below 0x10000 is an ordinal, not a pointer to text, and must not reach find(), which
  // would read it as a string. A null name falls into the same case.
  const bool byName = reinterpret_cast<std::uintptr_t>(name) >= 0x10000;
  auto it = byName ? module->entries.find(name) : module->entries.end();
  // The end() test must come first, because the last test reads it->first. Missing marks are
  // checked at each look-up, so they also affect handles obtained before the mark was set.
  if (it == module->entries.end() || registry.missingModules.count(module->name) ||
      registry.missingEntries.count({module->name, it->first})) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return it->second;
}

// The count stops at zero, and freeing a module that is not loaded, or the program's own, still
// succeeds. The record stays, so its handle remains known to GetProcAddress.
BOOL WINAPI FreeLibrary(HMODULE handle) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.lock);
  ModuleRecord* module = RecordOf(registry, handle);
  if (!module) return FALSE;
  if (module->loads > 0) --module->loads;
  return TRUE;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR name) { return Loaded(name); }

HMODULE WINAPI GetModuleHandleW(LPCWSTR name) { return name ? Loaded(Kernel_ToUtf8(name).c_str()) : Loaded(nullptr); }

// Module marks and entry marks are independent: making a module present again leaves its entry
// marks in place.
void PlatformModule_SetMissing(const char* module, const char* entry, bool missing) {
  if (!module) return;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.lock);
  const std::string name = CanonicalName(module);
  if (entry && missing)
    registry.missingEntries.insert({name, entry});
  else if (entry)
    registry.missingEntries.erase({name, entry});
  else if (missing)
    registry.missingModules.insert(name);
  else
    registry.missingModules.erase(name);
}

void PlatformModule_ResetMissing() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.lock);
  registry.missingModules.clear();
  registry.missingEntries.clear();
}

void PlatformModule_AddProvider(PlatformModuleProvider provider) {
  if (!provider) return;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.lock);
  AddExports(registry, provider);
}

void PlatformModule_RemoveProvider(PlatformModuleProvider provider) {
  if (!provider) return;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> lock(registry.lock);
  std::size_t count = 0;
  const PlatformModuleExport* exports = provider(&count);
  for (std::size_t i = 0; i < count; ++i) {
    // Uses find() and not operator[], so removing a provider that was never added creates no empty
    // modules.
    auto it = registry.modules.find(CanonicalName(exports[i].module));
    if (it == registry.modules.end()) continue;
    it->second.entries.erase(exports[i].name);
    // A module left without entries goes once nothing holds it loaded.
    if (it->second.entries.empty() && it->second.loads == 0) registry.modules.erase(it);
  }
}
