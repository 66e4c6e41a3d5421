// COM start-up and object creation by class: CoInitializeEx, CoUninitialize
// and CoCreateInstance over the classes the stand-in folders register.
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"
#include "platform/module/Module.h"

inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);

HRESULT WINAPI CoInitializeEx(LPVOID reserved, DWORD mode);
void WINAPI CoUninitialize();
// Creates an object of a registered class and asks it for the interface;
// REGDB_E_CLASSNOTREG for a class no stand-in makes.
HRESULT WINAPI CoCreateInstance(const GUID& classId, void* outer, DWORD context, const GUID& interfaceId,
                                void** object);

// A class the stand-in makes: a new object (one reference), or null.
struct PlatformComClass {
  const GUID* classId;
  void* (*create)();  // returns the object as its IUnknown
};
// The classes, one table per stand-in folder (Ole32_Classes.cpp).
const PlatformComClass* PlatformCom_GetClasses(std::size_t* count);

const PlatformModuleExport* Ole32_ModuleExports(std::size_t* count);
