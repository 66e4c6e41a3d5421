// The library's file layer: File handles, streams over plain files and the
// members of data archives, the table of stream functions through which the
// library reads every file, memory streams, searches, and the archive
// settings.
//
// Paths are resolved case-insensitively and "\" counts as "/", in plain
// folders and archives alike.  With archive use on, a path is also looked up
// in the archive named after each of its folder levels ("Data/Map/a.mps" is
// member "Map/a.mps" of "Data.<ext>" or member "a.mps" of "Data/Map.<ext>"),
// archives first or plain files first as the priority flag says.
//
// Narrow paths are in the library's current narrow character code.
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"

namespace ViRer {

inline constexpr int FILE_HANDLE_TYPE = 17;
inline constexpr int FILE_HANDLE_MAX = 4096;
inline constexpr int ARCHIVE_TEXT_MAX = 63;
inline constexpr int FILE_PATH_MAX = 1024;

// A found file.
struct FILEINFOW {
  WCHAR Name[260];  // the name without its folder
  int DirFlag;      // 1 for a folder
  LONGLONG Size;
};

// Stream handles and search handles are pointer-sized values; 0 is no stream,
// (DWORD_PTR)-1 no search.
inline constexpr DWORD_PTR FILE_FIND_NONE = static_cast<DWORD_PTR>(-1);

// The 14 file operations, in this order.
struct STREAMFUNCTIONTABLE {
  DWORD_PTR (*Open)(const WCHAR* path, int useCacheFlag, int blockReadFlag, int useASyncReadFlag);
  int (*Close)(DWORD_PTR handle);
  LONGLONG (*Tell)(DWORD_PTR handle);
  int (*Seek)(DWORD_PTR handle, LONGLONG offset, int origin);
  size_t (*Read)(void* buffer, size_t itemSize, size_t itemCount, DWORD_PTR handle);
  int (*Eof)(DWORD_PTR handle);
  int (*IdleCheck)(DWORD_PTR handle);
  int (*IsArchived)(DWORD_PTR handle);
  int (*ChDir)(const WCHAR* path);
  int (*GetDir)(WCHAR* buffer);
  int (*GetDirS)(WCHAR* buffer, size_t bufferUnits);
  DWORD_PTR (*FindFirst)(const WCHAR* pattern, FILEINFOW* info);
  int (*FindNext)(DWORD_PTR findHandle, FILEINFOW* info);
  int (*FindClose)(DWORD_PTR findHandle);
};
// The current table; it starts as the default, archive-aware one.
extern STREAMFUNCTIONTABLE StreamFunctionTable;
const STREAMFUNCTIONTABLE* GetDefaultStreamFunctionTable();

// Six operations over one open stream, in this order.
struct StreamAccessFunctions {
  LONGLONG (*Tell)(DWORD_PTR handle);
  int (*Seek)(DWORD_PTR handle, LONGLONG offset, int origin);  // 0 start, 1 current, 2 end
  size_t (*Read)(void* buffer, size_t itemSize, size_t itemCount, DWORD_PTR handle);
  int (*Eof)(DWORD_PTR handle);
  int (*IdleCheck)(DWORD_PTR handle);
  int (*Close)(DWORD_PTR handle);
};
// The set for streams of FileStream_Open (over the current table).
StreamAccessFunctions GetFileStreamFunctions();
// The set for memory streams.
StreamAccessFunctions GetMemStreamFunctions();

// ---------------------------------------------------------------- module
// Registers the File handle type (also done on first use); 0 or -1.
int InitializeFileSystem();
// Deletes every File handle, closes every archive; 0.
int TerminateFileSystem();

// ---------------------------------------------------------------- settings
int SetUseArchiveFlag(int flag);
int GetUseArchiveFlag();
// Without the dot, at most 63 characters; -1 when longer.
int SetArchiveFileExtension(const char* extension);
int SetArchiveFileExtension(const WCHAR* extension);
// At most 63 characters; empty means none (the default key).
int SetArchiveKeyText(const char* keyText);
// 0 archives first, 1 plain files first.
int SetArchivePriorityFlag(int flag);
// Opens an archive and keeps its whole content in memory; 0 or -1.
int PreloadArchiveFile(const char* path, int asyncFlag = 0);
int PreloadArchiveFile(const WCHAR* path, int asyncFlag = 0);
// Drops a preloaded archive and closes the archives no stream uses; 0 or -1.
int ReleasePreloadedArchive(const char* path);
int ReleasePreloadedArchive(const WCHAR* path);

// ---------------------------------------------------------------- File handles
// A File handle, or 0 when the file cannot be opened.
int OpenFileHandle(const char* path, int asyncFlag = 0);
int OpenFileHandle(const WCHAR* path, int asyncFlag = 0);
// Reads up to size bytes from the file's position; the bytes read, or -1
// for an invalid handle.
int ReadFileHandle(void* buffer, int size, int fileHandle);
LONGLONG FileHandle_Tell(int fileHandle);
int FileHandle_Seek(int fileHandle, LONGLONG offset, int origin);
int CloseFileHandle(int fileHandle);
// The size in bytes (open, seek to the end, tell, close); -1 when it cannot
// be opened.
LONGLONG GetFileSizeByName(const char* path);
LONGLONG GetFileSizeByName(const WCHAR* path);

// ---------------------------------------------------------------- streams
// Packed archive members are unpacked whole when their stream is opened.
// The largest member an open on this thread may unpack is the reader's
// limit (FILE_UNPACK_LIMIT_DEFAULT until a reader sets its own); a larger
// member is refused, as a file that cannot be opened, before anything is
// allocated for it.
inline constexpr ULONGLONG FILE_UNPACK_LIMIT_DEFAULT = 1ull << 30;
// Sets this thread's limit; the previous one.
ULONGLONG SetFileUnpackLimit(ULONGLONG limit);
ULONGLONG GetFileUnpackLimit();
// FileStream_Open under the given limit (this thread's limit is restored
// after).
DWORD_PTR FileStream_OpenWithin(const WCHAR* path, ULONGLONG sizeLimit);

// A stream over the current table, or 0.
DWORD_PTR FileStream_Open(const char* path, int useCacheFlag, int blockReadFlag, int useASyncReadFlag);
DWORD_PTR FileStream_Open(const WCHAR* path, int useCacheFlag, int blockReadFlag, int useASyncReadFlag);
int FileStream_Close(DWORD_PTR stream);
LONGLONG FileStream_Tell(DWORD_PTR stream);
int FileStream_Seek(DWORD_PTR stream, LONGLONG offset, int origin);
// Whole items read; the bytes of a last partial item are copied too.
size_t FileStream_Read(void* buffer, size_t itemSize, size_t itemCount, DWORD_PTR stream);
int FileStream_Eof(DWORD_PTR stream);
int FileStream_IdleCheck(DWORD_PTR stream);
// 1 when the stream is a member of a data archive.
int FileStream_IsArchived(DWORD_PTR stream);
// The bytes of a stream of the default table that holds them in memory as
// they are read (an unpacked member, a member of a preloaded archive that
// needs no unscrambling), with their number; null otherwise.  They stay
// valid while the stream is open, so a reader need not copy them.
const BYTE* FileStream_HeldBytes(DWORD_PTR stream, size_t* size);

// A search over plain folders and archive contents ("*" and "?" in the last
// level); the search handle, or FILE_FIND_NONE when nothing matches.
DWORD_PTR FileStream_FindFirst(const char* pattern, FILEINFOW* info);
DWORD_PTR FileStream_FindFirst(const WCHAR* pattern, FILEINFOW* info);
// 0 and the next match, -1 at the end.
int FileStream_FindNext(DWORD_PTR findHandle, FILEINFOW* info);
int FileStream_FindClose(DWORD_PTR findHandle);

// ---------------------------------------------------------------- memory streams
struct MEMSTREAMDATA {
  const BYTE* DataBuffer;
  size_t DataSize;
  size_t DataPoint;
  int EOFFlag;
};
// A stream over the caller's block (not copied), or 0 when no memory is left.
DWORD_PTR OpenMemStream(const void* data, size_t size);
int MemStream_Close(DWORD_PTR memStream);
LONGLONG MemStream_Tell(DWORD_PTR memStream);
int MemStream_Seek(DWORD_PTR memStream, LONGLONG offset, int origin);
// Copies whole items and returns their number; when less than one item
// remains, copies the remaining bytes and returns 1 (callers that must see a
// cut-off read with item size 1).  A read at the end sets the end flag.
size_t MemStream_Read(void* buffer, size_t itemSize, size_t itemCount, DWORD_PTR memStream);
int MemStream_Eof(DWORD_PTR memStream);
int MemStream_IdleCheck(DWORD_PTR memStream);

// ---------------------------------------------------------------- paths
// Converts a narrow path (current narrow code) to UTF-16 in outputUnits
// units; the units written without the terminator, or -1.
int FilePathToWide(const char* path, WCHAR* output, size_t outputUnits);
// The absolute path of path (against baseDirectory, or the current folder
// when none), "." and ".." levels removed, "/" between levels.  The
// characters written, or -1 when the buffer is too small.
int ConvertToFullPath(const WCHAR* path, WCHAR* output, size_t outputUnits, const WCHAR* baseDirectory = nullptr);

}  // namespace ViRer
