/*
 * Reads and writes whole files for the engine and checks paths and names. Both writers go through
 * WriteFileBytes, which applies the path rules; WriteTextFile tells the player about a failure,
 * while WriteErrorLog only returns it. The readers go through the library's file streams and
 * report by number whether the file was opened and read.
 */
#include "engine/base/FileUtil.h"

#include <algorithm>

#include "Source/Library/Main/VrFile.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/base/TextUtil.h"
#include "platform/kernel/Kernel.h"

namespace {

// Writes stay inside the game folder, never go through a link as the file
// itself and never replace a file the game runs from.
bool WriteFileBytes(const std::string& path, std::string_view bytes, bool append) {
  // Checked before the file is opened, because CREATE_ALWAYS empties an existing file at once.
  if (!IsInsideGameFolder(path) || IsLinkPath(path) || IsProtectedGameFile(path)) return false;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, append ? OPEN_ALWAYS : CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool ok = !append || SetFilePointer(file, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    // WriteFile takes a 32-bit length, so larger data goes out in pieces of at most 1 GiB.
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    // A short write counts as a failure and ends the loop; the bytes already written stay in the
    // file.
    ok = WriteFile(file, bytes.data() + done, chunk, &written, nullptr) && written == chunk;
    done += written;
  }
  CloseHandle(file);
  return ok;
}

bool IsFolder(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Changes only a to z, so the bytes of multi-byte UTF-8 characters pass through untouched.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// Purely a test of the text, without a look at the disk. An empty path passes, and ".." is refused
// anywhere, even within a name such as "a..b".
bool IsSafeRelativePath(std::string_view path, int /*flag*/) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\' || path[0] == '~')) return false;
  for (std::string_view form : {"//", "\\\\", "..", ":", "%"}) {
    if (path.find(form) != std::string_view::npos) return false;
  }
  return path.find('\0') == std::string_view::npos;
}

// Creates only levels followed by a separator: "Save/a/b.txt" makes Save and Save/a and takes
// b.txt as the file name. A folder meant as the last level needs a closing slash.
bool CreateFolderPath(std::string_view path, std::string_view base) {
  std::string folder(base);
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  std::string level;
  for (char c : path) {
    if (c != '/' && c != '\\') {
      level += c;
      continue;
    }
    // Empty, "." and ".." levels are skipped, not resolved, so the path never climbs above the
    // base.
    if (!level.empty() && level != "." && level != "..") {
      folder += level;
      // The second look accepts a folder that something else created between the first test and
      // the attempt.
      if (!IsFolder(folder) && !CreateDirectoryA(folder.c_str(), nullptr) && !IsFolder(folder)) return false;
      folder += '/';
    }
    level.clear();
  }
  return true;
}

bool WriteTextFile(std::string_view text, const std::string& fileName) {
  if (WriteFileBytes(fileName, text, false)) return true;
  ShowDataMessageBox(FormatText(GetMessageTextUtf8(u"%sに書き込めませんでした。\r\nアクセス権限などをご確認下さい。"),
                                fileName.c_str()),
                     GetMessageTextUtf8(u"書き込みエラー"));
  return false;
}

bool WriteErrorLog(const std::string& path, std::string_view text) { return WriteFileBytes(path, text, true); }

bool IsMovieFileName(std::string_view path) {
  if (path.size() < 4) return false;
  std::string tail;
  // Compares the last four bytes in capitals, so "a.Mp4" matches ".MP4".
  for (char c : path.substr(path.size() - 4)) tail += AsciiUpper(c);
  return tail == ".AVI" || tail == ".MP4" || tail == ".MPG" || tail == ".OGV";
}

// Returns 1 with the whole content, 0 when the file does not open and -1 when it opens but cannot
// be read completely. An empty file gives 1 and no bytes.
int ReadWholeDataFile(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  DWORD_PTR stream = ViRer::FileStream_OpenWithin(Utf8ToWide(path), DATA_FILE_SIZE_LIMIT);
  if (stream == 0) return 0;
  int result = -1;
  // The size is found by seeking to the end; the stream must return to the start before reading.
  if (ViRer::FileStream_Seek(stream, 0, 2) == 0) {
    LONGLONG size = ViRer::FileStream_Tell(stream);
    if (size >= 0 && size <= DATA_FILE_SIZE_LIMIT && ViRer::FileStream_Seek(stream, 0, 0) == 0) {
      bytes.resize(static_cast<size_t>(size));
      size_t read = size == 0 ? 0 : ViRer::FileStream_Read(bytes.data(), 1, bytes.size(), stream);
      result = read == bytes.size() ? 1 : -1;
    }
  }
  ViRer::FileStream_Close(stream);
  // Callers never see a partly read file.
  if (result != 1) bytes.clear();
  return result;
}

int ReadDataFileStart(const std::string& path, size_t limit, std::vector<uint8_t>& bytes) {
  bytes.clear();
  DWORD_PTR stream = ViRer::FileStream_OpenWithin(Utf8ToWide(path), DATA_FILE_SIZE_LIMIT);
  if (stream == 0) return 0;
  bytes.resize(limit);
  const size_t read = limit == 0 ? 0 : ViRer::FileStream_Read(bytes.data(), 1, limit, stream);
  ViRer::FileStream_Close(stream);
  // A file shorter than the limit is no error: the result is still 1, and the size of bytes tells
  // how much was read.
  bytes.resize(read);
  return 1;
}
