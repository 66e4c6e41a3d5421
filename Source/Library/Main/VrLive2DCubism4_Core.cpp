// The Live2D core library, bound by the names of its entry points, and the
// shader archive of the device kind in use.
#include "Source/Library/Main/VrGraphics_DispatchKind.h"
#include "Source/Library/Main/VrLive2DCubism4_Internal.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "platform/module/Module.h"

namespace ViRer {

int Live2D_StartCore() {
  if (Live2D_LoadCoreLibrary() != 0) return -1;
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D9:
      return Live2D_UnpackShaderArchive(&g_Live2D.D3D9ShaderTextDecoded, g_Live2DD3D9ShaderText);
    case GRAPHICS_DEVICE_D3D11:
      return Live2D_UnpackShaderArchive(&g_Live2D.D3D11ShaderTextDecoded, g_Live2DD3D11ShaderText);
    default:
      return -1;
  }
}

int Live2D_LoadCoreLibrary() {
  if (g_Live2D.CoreLibrary) return 0;
  const bool pathSet = g_Live2D.CoreLibraryPath[0] != 0;
  g_Live2D.CoreLibrary = LoadLibraryW(pathSet ? g_Live2D.CoreLibraryPath : u"Live2DCubismCore.dll");
  if (!g_Live2D.CoreLibrary) {
    // Loading by the plain name fails quietly: most games carry no Live2D.
    if (pathSet) WriteLogUTF16LE(u"Live2DCubismCore.dll の読み込みに失敗しました\n");
    return -1;
  }
  WriteLogUTF16LE(u"Live2DCubismCore.dll の読み込みに成功しました\n");
  for (int i = 0; i < LIVE2D_CORE_ENTRY_NUM; ++i)
    g_Live2D.CoreEntries[i] = GetProcAddress(g_Live2D.CoreLibrary, g_Live2DCoreEntryTable[i].Name);
  for (int i = 0; i < LIVE2D_CORE_ENTRY_NUM; ++i) {
    if (g_Live2D.CoreEntries[i]) continue;
    WriteLogUTF16LE(g_Live2DCoreEntryTable[i].MissingMessage);
    return -1;
  }
  return 0;
}

void Live2D_UnloadCoreLibrary() {
  if (g_Live2D.CoreLibrary) {
    FreeLibrary(g_Live2D.CoreLibrary);
    g_Live2D.CoreLibrary = nullptr;
  }
  for (FARPROC& entry : g_Live2D.CoreEntries) entry = nullptr;
}

int Live2D_UnpackShaderArchive(int* decodedFlag, char* text) {
  if (decodedFlag && *decodedFlag == 0) {
    // From now on the text holds its decoded bytes, for every later start.
    *decodedFlag = 1;
    DecodeBase64Text(text, text);
  }
  const int size = VRA_LZDecode(text, nullptr);
  if (size <= 0) return -1;
  g_Live2D.ShaderArchiveImage = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(size), LIVE2D_SOURCE, __LINE__));
  if (!g_Live2D.ShaderArchiveImage) return -1;
  if (VRA_LZDecode(text, g_Live2D.ShaderArchiveImage) >= 0) {
    VRA_InitializeArchive(&g_Live2D.ShaderArchive);
    if (VRA_OpenFromMemory(&g_Live2D.ShaderArchive, g_Live2D.ShaderArchiveImage, static_cast<ULONGLONG>(size), nullptr,
                           0, 0, 0) == 0)
      return 0;
  }
  FreeTrackedMemory(g_Live2D.ShaderArchiveImage);
  g_Live2D.ShaderArchiveImage = nullptr;
  return -1;
}

}  // namespace ViRer
