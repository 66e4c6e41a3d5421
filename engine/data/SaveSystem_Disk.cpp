// Save files on disk: reading one whole, writing one through a temporary file,
// and moving a bad one aside.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Source/Library/Main/Windows/VrFileWin.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/FileUtil.h"
#include "engine/data/SaveSystem_Internal.h"
#include "engine/base/TextUtil.h"
#include "platform/kernel/Kernel.h"

int (*SaveFileWriteFunction)(HANDLE file, const void* data, DWORD size, DWORD* written) = ViRer::WriteOnlyFileWrite;

namespace {

std::u16string WidePath(const std::string& path) { return Utf8ToWide(path); }

// Creates every folder along the path of a file ("Save/SaveData01.sav" makes "Save").
void CreateParentFolders(const std::u16string& path) {
  for (size_t at = path.find_first_of(u"/\\"); at != std::u16string::npos; at = path.find_first_of(u"/\\", at + 1)) {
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

// A save's temporary file: "<name>.tmp" holding the start of a save, or one
// of a ".sav" name cut off before its header was whole.
bool IsSaveTemporary(const std::filesystem::path& path, std::uintmax_t size) {
  const std::string name = path.filename().string();
  if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".tmp") != 0) return false;
  if (size < SAVE_HEADER_SIZE) return name.size() > 8 && name.compare(name.size() - 8, 8, ".sav.tmp") == 0;
  char magic[4] = {};
  std::ifstream in(path, std::ios::binary);
  return in.read(magic, sizeof magic) && std::memcmp(magic, "VRSV", sizeof magic) == 0;
}

}  // namespace

void RemoveStaleSaveTemporaries(const std::string& gameFolder) {
  namespace fs = std::filesystem;
  constexpr int kMaxEntries = 200000;  // bounds the walk through a very large folder
  std::error_code error;
  fs::recursive_directory_iterator it(gameFolder.empty() ? "." : gameFolder,
                                      fs::directory_options::skip_permission_denied, error);
  int seen = 0;
  for (const fs::recursive_directory_iterator end; !error && it != end && seen < kMaxEntries;
       it.increment(error), ++seen) {
    std::error_code ignored;
    // Links are neither followed nor removed.
    if (it->symlink_status(ignored).type() != fs::file_type::regular) continue;
    const std::uintmax_t size = it->file_size(ignored);
    if (!ignored && IsSaveTemporary(it->path(), size)) fs::remove(it->path(), ignored);
  }
}

namespace {

// The catalogue key of the reason a save may not be written to the file,
// or null: a name outside the game folder, the program file, or another
// file the game runs from (reported as the outside is).
const char16_t* SaveWriteRefusal(const std::string& fileName) {
  if (!IsInsideGameFolder(fileName)) return u"ゲームフォルダ外部にはファイル出力できません。";
  if (IsGameProgramFile(fileName)) return u"セーブファイル名にゲームの実行ファイルの名前は使えません。";
  if (IsProtectedGameFile(fileName)) return u"ゲームフォルダ外部にはファイル出力できません。";
  return nullptr;
}

}  // namespace

SaveReadResult ReadSaveFileBytes(const std::string& fileName, std::vector<uint8_t>& bytes) {
  // A link at the name that leads out of the game folder is not followed.
  if (!IsSafeRelativePath(fileName, 1) || !IsReadInsideGameFolder(fileName)) return SaveReadResult::Missing;
  switch (ReadWholeDataFile(fileName, bytes)) {
    case 1: return SaveReadResult::Read;
    case 0: return SaveReadResult::Missing;
    default: return SaveReadResult::Damaged;
  }
}

bool WriteSaveFileBytes(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  // A file where a folder of the path goes: the save has no folder to go in.
  if (IsFileInFolderPlace(fileName)) {
    ReportSaveError(
        GetMessageTextUtf8(u"エラー：セーブデータが保存できませんでした、保存先のフォルダと同じ名前のファイルがあります"),
        fileName);
    return false;
  }
  // Checked before any folder is made: a folder along the path may be a
  // link that leads out of the game folder.  The files the game runs from
  // are refused as the outside is.
  if (const char16_t* refusal = SaveWriteRefusal(fileName)) {
    ReportSaveError(GetMessageTextUtf8(refusal), fileName);
    return false;
  }
  CreateParentFolders(WidePath(fileName));
  const DWORD error = ReplaceFileWhole(fileName, bytes, SaveFileWriteFunction);
  if (error == ERROR_SUCCESS) return true;
  ReportWriteFailure(error, fileName);
  return false;
}

void RenameSaveFileAside(const std::string& fileName, const char* suffix) {
  // A file the game runs from, read as a damaged save, stays where it is.
  if (!IsInsideGameFolder(fileName) || IsProtectedGameFile(fileName)) return;
  const std::u16string path = WidePath(fileName);
  const std::u16string aside = path + WidePath(suffix);
  ViRer::DeleteFileByName(aside.c_str());
  MoveFileW(path.c_str(), aside.c_str());
}
