// What the Live2D module's own files share: the module state, the table of
// the core library's entry points and the shader texts.
#pragma once

#include "Source/Library/Main/VrArchive_.h"
#include "Source/Library/Main/VrLive2DCubism4.h"
#include "platform/base/WinTypes.h"

namespace ViRer {

inline constexpr const char* LIVE2D_SOURCE = "VrLive2DCubism4";
inline constexpr int LIVE2D_CORE_ENTRY_NUM = 36;

// One entry point of the core library: its name and the log line written
// when it is missing.
struct LIVE2D_CORE_ENTRY {
  const char* Name;
  const char16_t* MissingMessage;
};
// In binding order (VrLive2DCubism4_CoreTable.cpp).
extern const LIVE2D_CORE_ENTRY g_Live2DCoreEntryTable[LIVE2D_CORE_ENTRY_NUM];

struct LIVE2D_MODULE_STATE {
  int Started;  // 1 between a successful start and the end
  LIVE2D_ID_TABLE* IdTable;
  // The core binding.
  HMODULE CoreLibrary;               // null while not loaded
  WCHAR CoreLibraryPath[MAX_PATH];   // empty: loaded by name
  FARPROC CoreEntries[LIVE2D_CORE_ENTRY_NUM];  // in the table's order
  // The shader archive of the device kind, over its expanded image.
  VRA_Archive ShaderArchive;
  BYTE* ShaderArchiveImage;
  // 1 once the shader text of the kind is decoded in place, for good.
  int D3D9ShaderTextDecoded;
  int D3D11ShaderTextDecoded;
};
extern LIVE2D_MODULE_STATE g_Live2D;

// The shader texts (generated from Windows/Shaders/Live2DPack.txt and
// D3D9Live2DPack.txt); each holds its decoded bytes once its flag is 1.
extern char g_Live2DD3D11ShaderText[];
extern char g_Live2DD3D9ShaderText[];

}  // namespace ViRer
