// The filter shaders of the shader path: loading one from a back end's
// filter archive by file name and keeping it in the shader handle table.
#include <cstring>
#include <vector>

#include "Source/Library/Main/VrGraphFilter_Internal.h"
#include "Source/Library/Main/VrGraphics_ShaderHandles.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrLog.h"

namespace ViRer {

int Filter_LoadArchiveShader(VRA_Archive* archive, const char* fileName, int kind) {
  if (!archive->Opened || !fileName) return -1;
  const VRA_FileEntry* entry = VRA_FindEntryUtf8(archive, fileName, std::strlen(fileName));
  if (!entry) return -1;
  std::vector<BYTE> code(size_t(entry->Size));
  if (code.empty() || VRA_DecodeMember(entry, archive->Image + entry->Position, code.data()) != 0) return -1;
  return CreateShaderHandleFromMem(kind, code.data(), int(code.size()), 0, 0, nullptr);
}

int Filter_FetchTableShader(int entry, const char* fileName, int (*load)(const char* fileName, int kind)) {
  int& handle = FilterShaderHandleTable[entry];
  if (handle >= 0 && GetShaderRecord(handle, 0)) return handle;
  handle = fileName ? load(fileName, 1) : -1;
  if (handle < 0) {
    char16_t wide[128] = {};
    for (int i = 0; fileName && fileName[i] && i < 127; ++i) wide[i] = char16_t(static_cast<unsigned char>(fileName[i]));
    WriteLogFmtW(u"フィルター用シェーダーの作成に失敗しました %s\n", wide);
    handle = -1;
    return -1;
  }
  SetHandleUserData(handle, &handle);
  return handle;
}

}  // namespace ViRer
