// The module registry of the platform stand-in: loading a module by name and
// finding its entry points, over the stand-in's own table of modules.
//
// Each stand-in folder lists its entries through a provider function
// (`Kernel_ModuleExports` and the like); the bootstrap table in
// ModuleTable.cpp names the providers.  Module names match case-insensitively,
// with or without ".dll", and a folder path before the name is ignored.
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"

// One entry point of one module.
struct PlatformModuleExport {
  const char* module;  // "kernel32.dll"
  const char* name;    // "CreateFileW"
  FARPROC proc;
};

// An entry point as a FARPROC, and a FARPROC as the function it is (both
// through the generic function type, which the compiler accepts silently).
template <class Function>
inline FARPROC PlatformModule_Proc(Function* function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}
template <class FunctionPointer>
inline FunctionPointer PlatformModule_As(FARPROC proc) {
  return reinterpret_cast<FunctionPointer>(reinterpret_cast<void (*)()>(proc));
}

// A provider: the entries of one stand-in folder and their count.
using PlatformModuleProvider = const PlatformModuleExport* (*)(std::size_t* count);

// The bootstrap table (ModuleTable.cpp).
extern const PlatformModuleProvider g_PlatformModuleProviders[];
extern const std::size_t g_PlatformModuleProviderCount;

inline constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x2;
inline constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x8;
inline constexpr DWORD LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x800;

// A null HMODULE with ERROR_MOD_NOT_FOUND when the module is unknown (or
// marked missing).  Each load counts; FreeLibrary undoes one.
HMODULE WINAPI LoadLibraryW(LPCWSTR name);
HMODULE WINAPI LoadLibraryA(LPCSTR name);
HMODULE WINAPI LoadLibraryExW(LPCWSTR name, HANDLE reserved, DWORD flags);
HMODULE WINAPI LoadLibraryExA(LPCSTR name, HANDLE reserved, DWORD flags);
// A null FARPROC with ERROR_PROC_NOT_FOUND when the entry is unknown (or
// marked missing).  A name below 0x10000 (an ordinal) is never found.
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
BOOL WINAPI FreeLibrary(HMODULE module);
// The module when it is loaded, else null with ERROR_MOD_NOT_FOUND.  A null
// name gives the program's own module (a non-null handle of its own).
HMODULE WINAPI GetModuleHandleW(LPCWSTR name);
HMODULE WINAPI GetModuleHandleA(LPCSTR name);

// Test hook: mark a module (entry null) or one entry of it missing, or
// present again.  Loading a missing module fails; finding a missing entry
// fails.  ResetMissing makes everything present again.
void PlatformModule_SetMissing(const char* module, const char* entry, bool missing);
void PlatformModule_ResetMissing();

// Test hook: add the entries of a provider that the bootstrap table lacks
// (a fake of an outside library) to the registry, or remove them again.  A
// module left without entries, when not loaded, is unknown again.
void PlatformModule_AddProvider(PlatformModuleProvider provider);
void PlatformModule_RemoveProvider(PlatformModuleProvider provider);
