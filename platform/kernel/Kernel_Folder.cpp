// Folders and paths: attributes, deleting, creating, moving and copying,
// the current folder, the program's path, full paths, the temporary folder
// and free space.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/kernel/Kernel_Internal.h"
#include "platform/module/Module.h"

namespace {

// Carries out Windows file and folder calls with POSIX ones. A caller's path goes through
// Kernel_ResolvePath before a system call sees it, and a failed call's errno becomes the last
// error. Where a call has both A and W forms, the two share a helper or one forwards to the other,
// with UTF-8 as the common form. Text results leave through Kernel_CopyOut, which gives either the
// length written or the size needed. The current folder is state of the whole process:
// SetCurrentDirectoryA changes it, and relative paths depend on it.
bool Done(int result) { return result == 0 ? true : Kernel_FailErrno() != FALSE; }

// The parent folder of a POSIX path exists (tells a missing file from a
// missing folder).
bool ParentExists(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  // A bare name lies in the current folder, which is taken to exist; "/a" has its slash at 0 and
  // so is checked against "/".
  if (slash == std::string::npos) return true;
  struct stat info;
  return stat(slash == 0 ? "/" : path.substr(0, slash).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

BOOL DeletePath(const char* path) {
  const std::string posix = Kernel_ResolvePath(path ? path : "");
  struct stat info;
  // Folders are refused here so that the caller gets ERROR_ACCESS_DENIED whatever unlink would
  // report. stat follows links, so a link to a folder is refused too, while a dangling link goes
  // on to unlink, which removes the link itself.
  if (stat(posix.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return Done(unlink(posix.c_str()));
}

BOOL CreateFolder(const char* path) {
  const std::string posix = Kernel_ResolvePath(path ? path : "");
  if (mkdir(posix.c_str(), 0777) == 0) return TRUE;
  // mkdir gives ENOENT when a folder above the new one is missing, so the error names the path and
  // not a file.
  SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : Kernel_ErrorOfErrno(errno));
  return FALSE;
}

BOOL RemoveFolder(const char* path) { return Done(rmdir(Kernel_ResolvePath(path ? path : "").c_str())); }

DWORD AttributesOf(const char* path) {
  KernelFileInfo info;
  return Kernel_StatPath(Kernel_ResolvePath(path ? path : ""), &info) ? info.attributes : INVALID_FILE_ATTRIBUTES;
}

// Copies the bytes of one open descriptor to another.
bool CopyBytes(int from, int to) {
  char block[65536];
  for (;;) {
    const ssize_t n = read(from, block, sizeof block);
    // A signal can interrupt the read before any byte arrives; that is no failure, so the read is
    // repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    // write may take fewer bytes than asked. If it takes 40000 of 65536, the next turn writes the
    // remaining 25536 from block + 40000.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(to, block + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

// Syncs the folder that holds the path, so that a rename into it is on the disk.
bool SyncFolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  // "/a/b.txt" gives "/a", "/b" gives "/", and "b" gives the current folder.
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Kernel_FailErrno() != FALSE;
  const bool synced = fsync(fd) == 0;
  // The error is recorded before close, which may change errno.
  if (!synced) Kernel_FailErrno();
  close(fd);
  return synced;
}

std::string CurrentFolder() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

std::string ExecutablePath() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink writes no terminator, so the string is built from the returned length.
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Accepts only a null module or the program's own. A path that does not fit is cut, still
// terminated, and reported by returning size: 12 characters into a buffer of 8 store 7 and a
// terminator and return 8. A result below size therefore means the whole path was stored.
template <class Char>
DWORD CopyModuleName(HMODULE module, std::basic_string_view<Char> path, Char* buffer, DWORD size) {
  if (module && module != GetModuleHandleW(nullptr)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (path.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() < size) return Kernel_CopyOut(path, buffer, size);
  Kernel_CopyOut(path.substr(0, size - 1), buffer, size);
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The full form of a path: relative paths joined to the current folder,
// "." and ".." components folded, written with the caller's separator
// ('\\' when the path holds one, else '/').
std::string FullPath(const std::string& path) {
  const char separator = path.find('\\') != std::string::npos ? '\\' : '/';
  std::string drive;
  std::string rest = path;
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = rest.substr(0, 2);
    rest = rest.substr(2);
  }
  // With the current folder "/home/u", "x/./y" becomes "/home/u/x/./y" here and "/home/u/x/y"
  // after folding.
  if (rest.empty() || !IsSeparator(rest[0])) rest = CurrentFolder() + "/" + rest;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string part = rest.substr(start, end - start);
    if (part == "..") {
      // At the root there is nothing to pop, so a surplus ".." has no effect.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out = drive;
  for (const std::string& part : parts) out += separator + part;
  // A path folded down to nothing is the root and needs its separator; otherwise one is added only
  // when the caller's path ended in one.
  if (parts.empty() || IsSeparator(path.back())) out += separator;
  return out;
}

std::string TempFolder() {
  const char* folder = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to "/tmp"; being non-empty, the result can be asked for
  // its last character.
  std::string out = folder && *folder ? folder : "/tmp";
  if (out.back() != '/') out += '/';
  return out;
}

}  // namespace

bool Kernel_StatPath(const std::string& posixPath, KernelFileInfo* info) {
  struct stat st;
  if (posixPath.empty() || lstat(posixPath.c_str(), &st) != 0) {
    SetLastError(ParentExists(posixPath) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return false;
  }
  // Remembered now because the stat below overwrites st with the link target's data.
  const bool link = S_ISLNK(st.st_mode);
  if (link && stat(posixPath.c_str(), &st) != 0) {  // a dangling link
    *info = KernelFileInfo{};
    // A dangling link still counts as present, with zero size and times, so a search can list it.
    info->attributes = FILE_ATTRIBUTE_REPARSE_POINT;
    return true;
  }
  const bool folder = S_ISDIR(st.st_mode);
  info->attributes = folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (link) info->attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  // Read-only reflects the owner's write bit, not whether this process may write.
  if (!(st.st_mode & S_IWUSR)) info->attributes |= FILE_ATTRIBUTE_READONLY;
  info->size = folder ? 0 : static_cast<ULONGLONG>(st.st_size);
  info->creation = Kernel_FileTime(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
  info->lastAccess = Kernel_FileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  info->lastWrite = Kernel_FileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  return true;
}

BOOL WINAPI DeleteFileW(LPCWSTR path) { return DeletePath(Kernel_ToUtf8(path).c_str()); }
BOOL WINAPI DeleteFileA(LPCSTR path) { return DeletePath(path); }

BOOL WINAPI CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) { return CreateFolder(Kernel_ToUtf8(path).c_str()); }
BOOL WINAPI CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) { return CreateFolder(path); }

BOOL WINAPI RemoveDirectoryW(LPCWSTR path) { return RemoveFolder(Kernel_ToUtf8(path).c_str()); }
BOOL WINAPI RemoveDirectoryA(LPCSTR path) { return RemoveFolder(path); }

BOOL WINAPI MoveFileW(LPCWSTR from, LPCWSTR to) { return MoveFileExW(from, to, 0); }

BOOL WINAPI MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  const std::string source = Kernel_ResolvePath(Kernel_ToUtf8(from));
  const std::string target = Kernel_ResolvePath(Kernel_ToUtf8(to));
  struct stat info;
  // POSIX rename replaces an existing target without asking, so the check comes first. lstat makes
  // a dangling link count as existing.
  if ((flags & MOVEFILE_REPLACE_EXISTING) == 0 && lstat(target.c_str(), &info) == 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (rename(source.c_str(), target.c_str()) != 0) return Kernel_FailErrno();
  // The rename is already done at this point, so FALSE here means that the sync failed, not that
  // the source is still in place.
  if ((flags & MOVEFILE_WRITE_THROUGH) != 0 && !SyncFolderOf(target)) return FALSE;
  return TRUE;
}

BOOL WINAPI CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists) {
  const std::string source = Kernel_ResolvePath(Kernel_ToUtf8(from));
  const std::string target = Kernel_ResolvePath(Kernel_ToUtf8(to));
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return Kernel_FailErrno();
  struct stat info;
  fstat(in, &info);
  // O_EXCL makes the existence check and the creation one step; without it an existing target is
  // emptied and overwritten.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
  // The source's permission bits, less the umask, apply only when the target is newly created; an
  // existing file keeps its own.
  const int out = open(target.c_str(), flags, info.st_mode & 0777);
  if (out < 0) {
    SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : Kernel_ErrorOfErrno(errno));
    close(in);
    return FALSE;
  }
  const bool copied = CopyBytes(in, out);
  // Must come before the two closes, which may change the errno left by CopyBytes.
  if (!copied) Kernel_FailErrno();
  close(in);
  close(out);
  return copied ? TRUE : FALSE;
}

DWORD WINAPI GetFileAttributesW(LPCWSTR path) { return AttributesOf(Kernel_ToUtf8(path).c_str()); }
DWORD WINAPI GetFileAttributesA(LPCSTR path) { return AttributesOf(path); }

BOOL WINAPI GetFileAttributesExW(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  KernelFileInfo found;
  if (level != GetFileExInfoStandard || !info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!Kernel_StatPath(Kernel_ResolvePath(Kernel_ToUtf8(path)), &found)) return FALSE;
  auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
  data->dwFileAttributes = found.attributes;
  data->ftCreationTime = found.creation;
  data->ftLastAccessTime = found.lastAccess;
  data->ftLastWriteTime = found.lastWrite;
  data->nFileSizeHigh = static_cast<DWORD>(found.size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(found.size);
  return TRUE;
}

DWORD WINAPI GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
  // For "/home/u", a size of 8 stores 7 characters and returns 7; a size of 7 stores nothing and
  // returns 8.
  return Kernel_CopyOut<WCHAR>(Kernel_ToUtf16(CurrentFolder()), buffer, size);
}

DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  return Kernel_CopyOut<char>(CurrentFolder(), buffer, size);
}

BOOL WINAPI SetCurrentDirectoryW(LPCWSTR path) { return SetCurrentDirectoryA(Kernel_ToUtf8(path).c_str()); }

BOOL WINAPI SetCurrentDirectoryA(LPCSTR path) {
  if (chdir(Kernel_ResolvePath(path ? path : "").c_str()) == 0) return TRUE;
  SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : Kernel_ErrorOfErrno(errno));
  return FALSE;
}

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  return CopyModuleName<WCHAR>(module, Kernel_ToUtf16(ExecutablePath()), buffer, size);
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  return CopyModuleName<char>(module, ExecutablePath(), buffer, size);
}

DWORD WINAPI GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR buffer, LPWSTR* filePart) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  const std::u16string full = Kernel_ToUtf16(FullPath(Kernel_ToUtf8(path)));
  const DWORD result = Kernel_CopyOut<WCHAR>(full, buffer, size);
  if (filePart && result < size) {
    // A full path holds at least one separator, so the search finds one. In "/home/u/a.txt" it is
    // at 7 and the file part starts at 8; a path that ends in a separator has no file part.
    const std::size_t last = full.find_last_of(u"/\\");
    *filePart = last + 1 < full.size() ? buffer + last + 1 : nullptr;
  }
  return result;
}

DWORD WINAPI GetTempPathW(DWORD size, LPWSTR buffer) {
  return Kernel_CopyOut<WCHAR>(Kernel_ToUtf16(TempFolder()), buffer, size);
}

// The name is folder, up to three prefix characters, the number in hex and
// ".tmp"; with number 0 a free number is chosen and the empty file made.
UINT WINAPI GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR buffer) {
  if (!folder || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string base(folder);
  if (!base.empty() && base.back() != u'/' && base.back() != u'\\') base += u'/';
  base += std::u16string(prefix ? prefix : u"").substr(0, 3);
  // The process id only spreads the starting points: id 70000 starts at 4464, so prefix "setup" in
  // "/tmp" first tries "/tmp/set1170.tmp".
  UINT number = unique ? unique : static_cast<UINT>(getpid() & 0xFFFF);
  for (int attempt = 0; attempt < 0x10000; ++attempt, number = (number + 1) & 0xFFFF) {
    // Zero is the failure result, so it is never used as a number when the count wraps past
    // 0xFFFF.
    if (number == 0) continue;
    // Eight hex digits of a 32-bit number and the terminator.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%X", number);
    const std::u16string name = base + Kernel_ToUtf16(hex) + u".tmp";
    // The caller's buffer must hold MAX_PATH characters, as no size is passed in.
    if (Kernel_CopyOut<WCHAR>(name, buffer, MAX_PATH) >= MAX_PATH) {
      SetLastError(ERROR_INVALID_NAME);
      return 0;
    }
    // A number given by the caller only forms the name: no file is made and none is looked for.
    if (unique) return unique;
    // O_EXCL makes finding a free name and taking it one step, so two processes cannot be given
    // the same file.
    const int fd = open(Kernel_ResolvePath(Kernel_ToUtf8(name)).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return number;
    }
    // Only a taken name is worth another number; other errors, such as a missing folder, would
    // repeat.
    if (errno != EEXIST) return Kernel_FailErrno();
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

BOOL WINAPI GetDiskFreeSpaceExW(LPCWSTR folder, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total,
                                ULARGE_INTEGER* totalFree) {
  const std::string posix = folder ? Kernel_ResolvePath(Kernel_ToUtf8(folder)) : ".";
  struct statvfs info;
  if (statvfs(posix.empty() ? "." : posix.c_str(), &info) != 0) return Kernel_FailErrno();
  // statvfs counts blocks in f_frsize units; f_bsize stands in when that is zero. With a unit of
  // 4096, 1000 blocks are 4096000 bytes.
  const ULONGLONG unit = info.f_frsize ? info.f_frsize : info.f_bsize;
  // f_bavail leaves out blocks reserved for privileged users, while f_bfree below includes them,
  // so the two results can differ.
  if (freeToCaller) freeToCaller->QuadPart = unit * info.f_bavail;
  if (total) total->QuadPart = unit * info.f_blocks;
  if (totalFree) totalFree->QuadPart = unit * info.f_bfree;
  return TRUE;
}
