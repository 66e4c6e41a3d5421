// Caller paths to POSIX paths: separators, drive prefixes, and the
// case-insensitive look-up of components that do not exist as written.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/kernel/Kernel_Internal.h"

namespace {

// Turns a caller's path into one the POSIX file system can find, and POSIX errors and times into
// their Win32 forms. Kernel_ResolvePath rewrites the path with Kernel_PosixPath and returns it at
// once if it exists as written. Otherwise it walks the components from left to right and replaces
// each missing one with an entry that differs only in case. Existence is tested with lstat, so a
// symbolic link counts as present even when its target is gone.
bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The entry of folder whose name equals name but for case; of several, the
// least in byte order, so that the choice does not depend on the folder's
// listing order.
std::optional<std::string> FindNoCase(const std::string& folder, std::string_view name) {
  // The prefix is empty for the first component of a relative path, which is looked up in the
  // current directory.
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* entry = readdir(dir)) {
    std::string_view candidate(entry->d_name);
    // The candidate only views the directory entry, which the next readdir may overwrite, so the
    // best name is copied.
    if (Kernel_SameNameNoCase(candidate, name) && (!best || candidate < *best)) best = std::string(candidate);
  }
  closedir(dir);
  return best;
}

std::vector<std::string_view> SplitComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    // Empty pieces are dropped, so "a//b/" gives "a" and "b". The views point into path, which
    // must outlive them.
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::string Kernel_PosixPath(std::string_view path) {
  // "C:\Data\x" becomes "/Data/x", while "C:x" becomes the relative "x".
  if (path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    path.remove_prefix(2);
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string Kernel_ResolvePath(std::string_view path) {
  const std::string posix = Kernel_PosixPath(path);
  if (posix.empty() || Exists(posix)) return posix;
  const bool absolute = posix[0] == '/';
  const std::vector<std::string_view> parts = SplitComponents(posix);
  std::string resolved = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!resolved.empty() && resolved.back() != '/') resolved += '/';
    const std::string exact = resolved + std::string(parts[i]);
    std::optional<std::string> match;
    // With "/data/File" on disk as "/Data/file", "data" is matched in "/" and then "File" in
    // "/Data".
    if (parts[i] != "." && parts[i] != ".." && !Exists(exact)) match = FindNoCase(resolved, parts[i]);
    if (match) {
      resolved += *match;
      continue;
    }
    resolved = exact;
    if (!Exists(exact)) {
      // Nothing further can match: keep the rest as written.
      for (std::size_t k = i + 1; k < parts.size(); ++k) resolved += "/" + std::string(parts[k]);
      break;
    }
  }
  // Splitting loses a trailing slash, so it is put back here.
  if (posix.back() == '/' && resolved.back() != '/') resolved += '/';
  return resolved;
}

DWORD Kernel_ErrorOfErrno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    case EBUSY: return ERROR_SHARING_VIOLATION;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_INVALID_FUNCTION;
  }
}

BOOL Kernel_FailErrno() {
  // errno must be read before any other library call can change it.
  SetLastError(Kernel_ErrorOfErrno(errno));
  return FALSE;
}

FILETIME Kernel_FileTime(long long seconds, long nanoseconds) {
  // 100-nanosecond units since 1601-01-01.
  constexpr long long kEpochDifference = 11644473600LL;
  // Second 0 with 250 nanoseconds gives 116444736000000002 ticks, as the remainder below 100 ns is
  // cut off.
  const unsigned long long ticks = static_cast<unsigned long long>(seconds + kEpochDifference) * 10000000ULL +
                                   static_cast<unsigned long long>(nanoseconds / 100);
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}
