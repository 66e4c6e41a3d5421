// Font files added for the process: AddFontResourceExW and
// RemoveFontResourceExW keep the list of the files added, by full path, for
// the text renderer to hand to its font library.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

inline constexpr DWORD FR_PRIVATE = 0x10;
inline constexpr DWORD FR_NOT_ENUM = 0x20;

// The number of fonts the file holds (a collection may hold several), 0
// when it cannot be read or is not a TrueType or OpenType file.  Each
// successful call adds one entry; the reserved pointer must be null.
int WINAPI AddFontResourceExW(LPCWSTR name, DWORD flags, LPVOID reserved);
// Removes the latest entry of the same file added with the same flags;
// FALSE when there is none.
BOOL WINAPI RemoveFontResourceExW(LPCWSTR name, DWORD flags, LPVOID reserved);

struct AddedFontFile {
  std::string path;  // UTF-8, full
  DWORD flags;
  int fontCount;
};
// The files added and not yet removed, in the order added.
std::vector<AddedFontFile> GdiFont_AddedFiles();

struct PlatformModuleExport;
const PlatformModuleExport* GdiFont_ModuleExports(std::size_t* count);
