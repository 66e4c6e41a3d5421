// File handles over POSIX descriptors: opening by disposition, reading,
// writing, seeking, sizes and times.  Share modes are accepted and not
// enforced.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/kernel/Kernel_Internal.h"

namespace {

// Maps the Windows file calls onto POSIX descriptors held in reference-counted objects.
// CreateFileW converts its path and passes it to CreateFileA, which resolves it and leaves the
// rest to OpenPath; that opens the descriptor, checks it and puts it behind a handle. The later
// calls turn the handle back into the object through FileOf and stop when it gives null. The
// position lives in the descriptor, so reads, writes, seeks and SetEndOfFile on one handle share
// it. Both pointer calls go through Seek and both size calls through SizeOf.
struct KernelFile : KernelObject {
  KernelFile() : KernelObject(KernelObjectKind::File) {}
  // Runs when the last shared_ptr goes, so a call that holds one from FileOf keeps the descriptor
  // open until it returns.
  ~KernelFile() override {
    if (fd >= 0) close(fd);
  }
  int fd = -1;
};

std::shared_ptr<KernelFile> FileOf(HANDLE handle) { return Kernel_Get<KernelFile>(handle, KernelObjectKind::File); }

// Gives -1 for a combination that can't be opened. Read and write with CREATE_ALWAYS gives O_RDWR,
// O_CREAT and O_TRUNC; access with neither bit set opens for reading.
int OpenFlags(DWORD access, DWORD disposition) {
  const bool read = (access & GENERIC_READ) != 0;
  const bool write = (access & GENERIC_WRITE) != 0;
  int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
  switch (disposition) {
    case CREATE_NEW: return flags | O_CREAT | O_EXCL;
    case CREATE_ALWAYS: return flags | O_CREAT | O_TRUNC;
    case OPEN_EXISTING: return flags;
    case OPEN_ALWAYS: return flags | O_CREAT;
    // Truncating changes the file, so this disposition is refused without GENERIC_WRITE.
    case TRUNCATE_EXISTING: return write ? flags | O_TRUNC : -1;
    default: return -1;
  }
}

// Opens without waiting (a named pipe would block until a writer came),
// then keeps only what may be opened: a regular file, or a folder when
// asked for one. The descriptor blocks again afterwards.
HANDLE OpenPath(const std::string& path, DWORD access, DWORD disposition, bool folder) {
  const int flags = OpenFlags(access, disposition);
  if (flags < 0 || (folder && (access & GENERIC_WRITE) != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  struct stat before;
  // Must come before the open: O_CREAT may make the file, and afterwards a new file could not be
  // told from an old one.
  const bool existed = stat(path.c_str(), &before) == 0;
  const int fd = open(path.c_str(), flags | O_NONBLOCK, 0666);
  if (fd < 0) {
    // O_EXCL gives EEXIST when CREATE_NEW meets an existing path. ENXIO is what a non-blocking
    // open for writing gives on a named pipe without a reader, so it is reported like the other
    // refused kinds.
    SetLastError(errno == EEXIST  ? ERROR_FILE_EXISTS
                 : errno == ENXIO ? ERROR_ACCESS_DENIED
                                  : Kernel_ErrorOfErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  struct stat info;
  const bool kept = fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || (folder && S_ISDIR(info.st_mode)));
  // Reads the current flags first so that only O_NONBLOCK is dropped.
  if (!kept || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  auto file = std::make_shared<KernelFile>();
  file->fd = fd;
  // Success too sets the last error: a caller learns from ERROR_ALREADY_EXISTS that CREATE_ALWAYS
  // or OPEN_ALWAYS met an existing file.
  const bool creates = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
  SetLastError(creates && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return Kernel_AddHandle(std::move(file));
}

// Moves the file position to at most limit; false with the last error set
// on failure, the position then unchanged.
bool Seek(HANDLE handle, LONGLONG distance, DWORD method, LONGLONG limit, LONGLONG* position) {
  std::shared_ptr<KernelFile> file = FileOf(handle);
  if (!file) return false;
  const int whence = method == FILE_BEGIN     ? SEEK_SET
                     : method == FILE_CURRENT ? SEEK_CUR
                     : method == FILE_END     ? SEEK_END
                                              : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const off_t current = lseek(file->fd, 0, SEEK_CUR);
  // Finding the end moves the position there, which is why the current one is read first and put
  // back when the target is refused.
  const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? current : lseek(file->fd, 0, SEEK_END);
  if (current < 0 || base < 0) return Kernel_FailErrno();
  // In a file of 100 bytes, FILE_END with -10 gives 90; FILE_CURRENT with -30 from position 20
  // gives -10 and fails with ERROR_NEGATIVE_SEEK. A target past the end of the file is allowed up
  // to the limit.
  if (base + distance < 0 || base + distance > limit) {
    lseek(file->fd, current, SEEK_SET);
    SetLastError(base + distance < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
    return false;
  }
  const off_t result = lseek(file->fd, base + distance, SEEK_SET);
  if (result < 0) return Kernel_FailErrno();
  if (position) *position = result;
  SetLastError(ERROR_SUCCESS);
  return true;
}

bool SizeOf(HANDLE handle, LONGLONG* size) {
  std::shared_ptr<KernelFile> file = FileOf(handle);
  if (!file) return false;
  struct stat info;
  if (fstat(file->fd, &info) != 0) return Kernel_FailErrno();
  *size = info.st_size;
  SetLastError(ERROR_SUCCESS);
  return true;
}

}  // namespace

HANDLE WINAPI CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES attributes,
                          DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile) {
  return CreateFileA(Kernel_ToUtf8(path).c_str(), access, shareMode, attributes, disposition, flagsAndAttributes,
                     templateFile);
}

HANDLE WINAPI CreateFileA(LPCSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition,
                          DWORD flagsAndAttributes, HANDLE) {
  // A null or empty path is refused here, before it can reach Kernel_ResolvePath.
  if (!path || !*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return OpenPath(Kernel_ResolvePath(path), access, disposition,
                  (flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) != 0);
}

BOOL WINAPI ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED) {
  if (read) *read = 0;
  std::shared_ptr<KernelFile> file = FileOf(handle);
  if (!file) return FALSE;
  DWORD done = 0;
  // One read may give fewer bytes than asked, so the loop goes on until the buffer is full or the
  // file ends. With 10 bytes left and 20 asked for, the call succeeds with a count of 10; at the
  // end of the file it succeeds with 0.
  while (done < toRead) {
    const ssize_t n = ::read(file->fd, static_cast<char*>(buffer) + done, toRead - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Kernel_FailErrno();
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  if (read) *read = done;
  return TRUE;
}

BOOL WINAPI WriteFile(HANDLE handle, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED) {
  if (written) *written = 0;
  std::shared_ptr<KernelFile> file = FileOf(handle);
  if (!file) return FALSE;
  DWORD done = 0;
  while (done < toWrite) {
    const ssize_t n = ::write(file->fd, static_cast<const char*>(buffer) + done, toWrite - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Bytes written before the failure are in the file already, so their count is reported along
      // with the error.
      if (written) *written = done;
      return Kernel_FailErrno();
    }
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method) {
  // With a high part the two halves form one signed 64-bit distance: high -1 and low -16 make -16.
  // The low half goes through DWORD so that its sign doesn't spread into the high half. Without a
  // high part the low half is signed by itself.
  const LONGLONG wanted =
      distanceHigh ? static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                           static_cast<DWORD>(distance))
                   : distance;
  // Without the high part the position must fit in 32 bits.
  const LONGLONG limit = distanceHigh ? INT64_MAX : LONGLONG{0xFFFFFFFE};
  LONGLONG position = 0;
  // The 32-bit limit stops at 0xFFFFFFFE, so a valid position never equals
  // INVALID_SET_FILE_POINTER. With a high part the low half can equal it, and the last error,
  // ERROR_SUCCESS after a good seek, tells the two apart.
  if (!Seek(handle, wanted, method, limit, &position)) return INVALID_SET_FILE_POINTER;
  if (distanceHigh) *distanceHigh = static_cast<LONG>(position >> 32);
  return static_cast<DWORD>(position);
}

BOOL WINAPI SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method) {
  LONGLONG position = 0;
  if (!Seek(handle, distance.QuadPart, method, INT64_MAX, &position)) return FALSE;
  if (newPosition) newPosition->QuadPart = position;
  return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
  LONGLONG size = 0;
  // A size whose low half is 0xFFFFFFFF looks like this failure value; SizeOf has then set the
  // last error to ERROR_SUCCESS.
  if (!SizeOf(handle, &size)) return INVALID_FILE_SIZE;
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(static_cast<ULONGLONG>(size) >> 32);
  return static_cast<DWORD>(size);
}

BOOL WINAPI GetFileSizeEx(HANDLE handle, LARGE_INTEGER* size) {
  LONGLONG value = 0;
  if (!size || !SizeOf(handle, &value)) return FALSE;
  size->QuadPart = value;
  return TRUE;
}

BOOL WINAPI SetEndOfFile(HANDLE handle) {
  std::shared_ptr<KernelFile> file = FileOf(handle);
  if (!file) return FALSE;
  // The current position becomes the size: at 10 a file of 100 bytes is cut to 10, at 200 it grows
  // with zero bytes. The position itself stays.
  const off_t position = lseek(file->fd, 0, SEEK_CUR);
  if (position < 0 || ftruncate(file->fd, position) != 0) return Kernel_FailErrno();
  return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE handle) {
  std::shared_ptr<KernelFile> file = FileOf(handle);
  if (!file) return FALSE;
  return fsync(file->fd) == 0 ? TRUE : Kernel_FailErrno();
}

DWORD WINAPI GetFinalPathNameByHandleW(HANDLE handle, LPWSTR buffer, DWORD size, DWORD) {
  std::shared_ptr<KernelFile> file = FileOf(handle);
  if (!file) return 0;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", file->fd);
  // The /proc entry is a link to whatever the descriptor has open, so realpath gives the resolved
  // path without the name used at opening. With a null buffer it allocates the result, which is
  // freed below once converted.
  char* real = realpath(link, nullptr);
  if (!real) {
    Kernel_FailErrno();
    return 0;
  }
  const std::u16string path = Kernel_ToUtf16(real);
  free(real);
  SetLastError(ERROR_SUCCESS);
  return Kernel_CopyOut<WCHAR>(path, buffer, size);
}

// Each out pointer may be null. The times come from a single fstat, so they belong to the same
// moment.
BOOL WINAPI GetFileTime(HANDLE handle, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
  std::shared_ptr<KernelFile> file = FileOf(handle);
  if (!file) return FALSE;
  struct stat info;
  if (fstat(file->fd, &info) != 0) return Kernel_FailErrno();
  if (creation) *creation = Kernel_FileTime(info.st_ctim.tv_sec, info.st_ctim.tv_nsec);
  if (lastAccess) *lastAccess = Kernel_FileTime(info.st_atim.tv_sec, info.st_atim.tv_nsec);
  if (lastWrite) *lastWrite = Kernel_FileTime(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
  return TRUE;
}
