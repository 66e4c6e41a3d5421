// Save files on disk: reading one whole, writing one through a temporary file,
// and moving a bad one aside.
#include <string>
#include <vector>

#include "VrFileWin.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/FileUtil.h"
#include "engine/data/SaveSystem_Internal.h"
#include "engine/data/TextUtil.h"
#include "platform/kernel/Kernel.h"

int (*SaveFileWriteFunction)(HANDLE file, const void* data, DWORD size,
                             DWORD* written) = ViRer::WriteOnlyFileWrite;

namespace {

std::u16string WidePath(const std::string& path) { return Utf8ToWide(path); }

// Creates every folder along the path of a file ("Save/SaveData01.sav" makes "Save").
void CreateParentFolders(const std::u16string& path) {
  for (size_t at = path.find_first_of(u"/\\"); at != std::u16string::npos;
       at = path.find_first_of(u"/\\", at + 1)) {
    if (at != 0) CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
  }
}

// Reports a failed write: a full disk, or anything else as missing access.
void ReportWriteFailure(DWORD error, const std::string& fileName) {
  if (error == ERROR_DISK_FULL) {
    ReportSaveError(GetMessageTextUtf8(u"セーブ処理エラー：ハードディスク容量が足りませんでした"),
                    GetMessageTextUtf8(u"不要なデータを削除して、ファイル容量を増やしてください"));
    return;
  }
  ReportSaveError(
      GetMessageTextUtf8(u"エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください"),
      fileName);
}

// Writes the bytes into a new file; the system error, or ERROR_SUCCESS.
DWORD WriteWholeFile(const std::u16string& path, const std::vector<uint8_t>& bytes) {
  HANDLE file = ViRer::WriteOnlyFileOpen(path.c_str());
  if (file == nullptr) return GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_ACCESS_DENIED;
  DWORD written = 0;
  const int result = SaveFileWriteFunction(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written);
  const DWORD error = result != 0 || written != bytes.size() ? GetLastError() : ERROR_SUCCESS;
  // The bytes reach the disk before the file is renamed over the old save.
  if (result == 0 && written == bytes.size()) FlushFileBuffers(file);
  ViRer::WriteOnlyFileClose(file);
  if (result == 0 && written == bytes.size()) return ERROR_SUCCESS;
  return error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT;
}

// Moves the written temporary file onto the save in one step: the old save
// stays whole until the new one has taken its name.
bool ReplaceWithTemporary(const std::u16string& temporary, const std::u16string& target) {
  return MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

}  // namespace

SaveReadResult ReadSaveFileBytes(const std::string& fileName, std::vector<uint8_t>& bytes) {
  if (!IsSafeRelativePath(fileName, 1)) return SaveReadResult::Missing;
  switch (ReadWholeDataFile(fileName, bytes)) {
    case 1: return SaveReadResult::Read;
    case 0: return SaveReadResult::Missing;
    default: return SaveReadResult::Damaged;
  }
}

bool WriteSaveFileBytes(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  const std::u16string target = WidePath(fileName);
  const std::u16string temporary = target + u".tmp";
  CreateParentFolders(target);
  const DWORD error = WriteWholeFile(temporary, bytes);
  if (error != ERROR_SUCCESS) {
    ViRer::DeleteFileByName(temporary.c_str());
    ReportWriteFailure(error, fileName);
    return false;
  }
  if (!ReplaceWithTemporary(temporary, target)) {
    const DWORD moveError = GetLastError();
    ViRer::DeleteFileByName(temporary.c_str());
    ReportWriteFailure(moveError, fileName);
    return false;
  }
  return true;
}

void RenameSaveFileAside(const std::string& fileName, const char* suffix) {
  const std::u16string path = WidePath(fileName);
  const std::u16string aside = path + WidePath(suffix);
  ViRer::DeleteFileByName(aside.c_str());
  MoveFileW(path.c_str(), aside.c_str());
}
