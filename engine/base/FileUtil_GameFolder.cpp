// Writes that stay inside the game folder: the real path of the folder a
// file goes into, links as the last component, and whole-file replacement
// through a temporary file.
#include "engine/base/FileUtil.h"

#include <algorithm>
#include <filesystem>

#include "Source/Library/Main/Windows/VrFileWin.h"
#include "engine/base/TextUtil.h"
#include "engine/base/EngineGlobals.h"
#include "platform/kernel/Kernel.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The path without its last component: "" for a bare name, "/" for a
// file in the root.
std::string ParentOf(const std::string& path) {
  size_t end = path.size();
  while (end > 0 && IsSeparator(path[end - 1])) --end;
  while (end > 0 && !IsSeparator(path[end - 1])) --end;
  if (end == 0) return "";
  while (end > 1 && IsSeparator(path[end - 1])) --end;
  return path.substr(0, end);
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Utf8ToWide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Exists(const std::string& path) { return GetFileAttributesW(Utf8ToWide(path)) != INVALID_FILE_ATTRIBUTES; }

// The real path of a folder, every link resolved; "" when it cannot be opened.
std::string RealFolderPath(const std::string& folder) {
  HANDLE handle = CreateFileW(Utf8ToWide(folder.empty() ? "." : folder), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return "";
  std::u16string real(4096, u'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, real.data(), static_cast<DWORD>(real.size()), 0);
  if (length >= real.size()) {
    real.assign(length, u'\0');
    length = GetFinalPathNameByHandleW(handle, real.data(), static_cast<DWORD>(real.size()), 0);
  }
  CloseHandle(handle);
  if (length == 0 || length >= real.size()) return "";
  real.resize(length);
  return WideToUtf8(real);
}

// The nearest place along the path that exists (the path's own folder, or
// one above it), "." when none does; a folder or a file in the way.
std::string NearestExistingPlace(const std::string& path) {
  std::string folder = ParentOf(path);
  while (!folder.empty() && !Exists(folder)) folder = ParentOf(folder);
  return folder.empty() ? "." : folder;
}

// The nearest folder along the path that exists; a file in the way gives "".
std::string NearestExistingFolder(const std::string& path) {
  const std::string place = NearestExistingPlace(path);
  return IsFolder(place) ? place : "";
}

char FoldedChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string FoldedLastComponent(const std::string& path) {
  size_t start = path.size();
  while (start > 0 && !IsSeparator(path[start - 1])) --start;
  std::string name = path.substr(start);
  for (char& c : name) c = FoldedChar(c);
  return name;
}

// A folder as the file layer names it below the game folder: relative to
// it, "/" between levels, empty and "." levels dropped, letters folded.
std::string FoldedGameFolder(const std::string& folder) {
  std::string rest = folder;
  if (!ExeFolder.empty() && (rest + "/").compare(0, ExeFolder.size(), ExeFolder) == 0)
    rest.erase(0, std::min(rest.size(), ExeFolder.size()));
  std::string out, level;
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i < rest.size() && !IsSeparator(rest[i])) {
      level += FoldedChar(rest[i]);
      continue;
    }
    if (!level.empty() && level != ".") out += (out.empty() ? "" : "/") + level;
    level.clear();
  }
  return out;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The program file's name, without its folder.
std::string ProgramFileName() {
  char path[4096] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  return length > 0 && length < sizeof path ? FoldedLastComponent(path) : "";
}

bool IsSameOrBelow(const std::string& path, const std::string& folder) {
  if (folder == "/") return true;
  return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

// Writes the bytes into a new file at the path; the system error, or
// ERROR_SUCCESS.
DWORD WriteNewFile(const std::u16string& path, const std::vector<uint8_t>& bytes, FileWriteFunction write) {
  HANDLE file = ViRer::WriteOnlyFileOpen(path.c_str());  // removes an old file (or link) first
  if (file == nullptr) return GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_ACCESS_DENIED;
  DWORD written = 0;
  const int result = write(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written);
  const bool whole = result == 0 && written == bytes.size();
  DWORD error = whole ? ERROR_SUCCESS : GetLastError();
  // The bytes reach the disk before the file is renamed over the old one.
  if (whole && !FlushFileBuffers(file)) error = GetLastError();
  ViRer::WriteOnlyFileClose(file);
  if (whole && error == ERROR_SUCCESS) return ERROR_SUCCESS;
  return error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT;
}

}  // namespace

bool IsInsideGameFolder(const std::string& path) {
  const std::string game = RealFolderPath(ExeFolder);
  const std::string folder = NearestExistingFolder(path);
  if (game.empty() || folder.empty()) return false;
  const std::string real = RealFolderPath(folder);
  return !real.empty() && IsSameOrBelow(real, game);
}

bool IsReadInsideGameFolder(const std::string& path) {
  if (!IsInsideGameFolder(path)) return false;
  if (!IsLinkPath(path)) return true;
  const std::string real = RealFolderPath(path);
  return !real.empty() && IsSameOrBelow(real, RealFolderPath(ExeFolder));
}

bool IsGameFileReadAllowed(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const std::string game = fs::absolute(ExeFolder.empty() ? "." : ExeFolder, error).lexically_normal().string();
  const std::string named = fs::absolute(path, error).lexically_normal().string();
  if (error || !IsSameOrBelow(named, game.size() > 1 && game.back() == '/' ? game.substr(0, game.size() - 1) : game))
    return true;
  return IsReadInsideGameFolder(path);
}

bool IsFileInFolderPlace(const std::string& path) {
  const std::string place = NearestExistingPlace(path);
  return place != "." && !IsFolder(place);
}

namespace {

// True when the path's folder is the game's folder `game`.  Names match as
// the file layer finds them, letters regardless of case; the folder by its
// name (a packed game has no "BasicData" on disk, and a plain file there
// would come before the archive's) or by its real path.
bool IsInGameFolder(const std::string& path, const std::string& game) {
  const std::string parent = ParentOf(path);
  if (FoldedGameFolder(parent) == FoldedGameFolder(game)) return true;
  const std::string folder = RealFolderPath(parent.empty() ? "." : parent);
  return !folder.empty() && folder == RealFolderPath(game.empty() ? "." : game);
}

}  // namespace

bool IsGameProgramFile(const std::string& path) {
  const std::string name = FoldedLastComponent(path);
  return !name.empty() && name == ProgramFileName() && IsInGameFolder(path, ExeFolder);
}

bool IsProtectedGameFile(const std::string& path) {
  if (IsGameProgramFile(path)) return true;
  const std::string name = FoldedLastComponent(path);
  return (EndsWith(name, ".dat") || EndsWith(name, ".project")) &&
         IsInGameFolder(path, ExeFolder + DataFolder + "BasicData");
}

bool IsLinkPath(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Utf8ToWide(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

DWORD ReplaceFileWhole(const std::string& path, const std::vector<uint8_t>& bytes, FileWriteFunction write) {
  const std::u16string target = Utf8ToWide(path);
  const std::u16string temporary = target + u".tmp";
  DWORD error = WriteNewFile(temporary, bytes, write);
  if (error == ERROR_SUCCESS &&
      !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_ACCESS_DENIED;
  }
  if (error != ERROR_SUCCESS) ViRer::DeleteFileByName(temporary.c_str());
  return error;
}
