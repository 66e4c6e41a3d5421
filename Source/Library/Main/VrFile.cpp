// The file layer: settings, File handles, the default stream table and the
// stream calls over the current table, and paths.
#include "Source/Library/Main/VrFile.h"

#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrFile_Internal.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

// Both flags start at 0: DefaultOpen goes straight to plain files until SetUseArchiveFlag turns
// archives on, and from then on tries the archive member before the plain file.
FileLayerSettings g_FileLayer = {0, 0, u"zark", ""};

namespace {

// Header has to stay the first member, because the handle table deals in HandleHeader pointers
// that are cast to this type. A Stream of 0 means there is nothing to close.
struct FileHandleRecord {
  HandleHeader Header;
  DWORD_PTR Stream;
};

// A stream handle of the default table is the record's address, so handle 0 becomes a null
// pointer, which callers test for.
FileStreamRecord* Record(DWORD_PTR handle) { return reinterpret_cast<FileStreamRecord*>(handle); }

// ---------------------------------------------------------------- default table

DWORD_PTR OpenPlain(const WCHAR* fullPath, int useAccessThread) {
  WinReadFile* file = WinReadFile_Open(fullPath, useAccessThread);
  if (file == nullptr) return 0;
  // Zeroed memory is the state a plain stream needs: position and base 0, no bytes in memory, no
  // key and nothing owned. DefaultRead then goes to the file itself.
  FileStreamRecord* s =
      static_cast<FileStreamRecord*>(AllocTrackedMemoryZero(sizeof(FileStreamRecord), "VrFile", __LINE__));
  if (s == nullptr) {
    // The record would have owned the file, so without a record it has to be closed here.
    WinReadFile_Close(file);
    return 0;
  }
  s->File = file;
  s->Size = WinReadFile_GetSize(file);
  // -1 stands for no archive slot, as 0 is what the zeroed record would hold otherwise.
  s->ArchiveSlot = -1;
  return reinterpret_cast<DWORD_PTR>(s);
}

// Of the three flags only the last has an effect. The path is made absolute first, so the archive
// lookup and the plain open work from the same normalised name.
DWORD_PTR DefaultOpen(const WCHAR* path, int, int, int useASyncReadFlag) {
  WCHAR full[FILE_PATH_MAX];
  if (path == nullptr || ConvertToFullPath(path, full, FILE_PATH_MAX) < 0) return 0;
  if (!g_FileLayer.UseArchive) return OpenPlain(full, useASyncReadFlag);
  // The priority flag only decides which source is tried first; the other one is still the
  // fallback, so a name present in one place alone opens either way.
  if (g_FileLayer.PlainFirst) {
    const DWORD_PTR plain = OpenPlain(full, useASyncReadFlag);
    return plain != 0 ? plain : FileArchive_OpenMember(full, useASyncReadFlag);
  }
  const DWORD_PTR member = FileArchive_OpenMember(full, useASyncReadFlag);
  return member != 0 ? member : OpenPlain(full, useASyncReadFlag);
}

int DefaultClose(DWORD_PTR handle) {
  FileStreamRecord* s = Record(handle);
  if (s == nullptr) return -1;
  // The record is freed last because the three releases before it take their values from it.
  WinReadFile_Close(s->File);
  FreeTrackedMemory(s->OwnedData);
  FileArchive_ReleaseSlotUse(s->ArchiveSlot);
  FreeTrackedMemory(s);
  return 0;
}

LONGLONG DefaultTell(DWORD_PTR handle) { return handle != 0 ? Record(handle)->Position : -1; }

// The position an origin (0 start, 1 current, 2 end) and offset name, kept
// within 0..size.
LONGLONG SeekTarget(LONGLONG position, LONGLONG size, LONGLONG offset, int origin) {
  // With size 100 and position 90, an offset of 20 from the current position gives 110 and is cut
  // to 100; -10 from the end gives 90. MemStream_Seek relies on the same limits.
  LONGLONG base = origin == 1 ? position : origin == 2 ? size : 0;
  LONGLONG to = base + offset;
  if (to < 0) to = 0;
  if (to > size) to = size;
  return to;
}

int DefaultSeek(DWORD_PTR handle, LONGLONG offset, int origin) {
  FileStreamRecord* s = Record(handle);
  if (s == nullptr || origin < 0 || origin > 2) return -1;
  s->Position = SeekTarget(s->Position, s->Size, offset, origin);
  // Seeking clears only the flag. DefaultEof also compares position and size, so a seek to the end
  // still reports the end.
  s->EofFlag = 0;
  return 0;
}

size_t DefaultRead(void* buffer, size_t itemSize, size_t itemCount, DWORD_PTR handle) {
  FileStreamRecord* s = Record(handle);
  if (s == nullptr || buffer == nullptr || itemSize == 0 || itemCount == 0) return 0;
  // Seeks keep the position within the size and reads stop at it, so this difference is not
  // negative.
  const ULONGLONG left = static_cast<ULONGLONG>(s->Size - s->Position);
  ULONGLONG want = itemSize;
  // Refuses a product that would not fit in 64 bits before it is formed; a wrapped value would
  // pass for a small request.
  if (itemCount > ~0ull / itemSize) return 0;
  want *= itemCount;
  const size_t length = static_cast<size_t>(want < left ? want : left);
  // Asking for more than is left marks the end even though the remaining bytes are delivered. With
  // 10 bytes left, 3 items of 4 copy all 10, return 2 and move the position by 10.
  if (want > left) s->EofFlag = 1;
  size_t done = length;
  if (s->Memory != nullptr) {
    MemCopy(buffer, s->Memory + s->Position, length);
  } else {
    done = WinReadFile_ReadAt(s->File, s->Base + s->Position, buffer, length);
  }
  // This has to run before the position moves on, since it is given the position of the first byte
  // read. That position counts from the start of the stream, without Base, and only the bytes
  // really read are processed.
  if (s->Keyed) VRA_ScrambleBytes(s->Key, static_cast<ULONGLONG>(s->Position), buffer, done);
  s->Position += static_cast<LONGLONG>(done);
  return done / itemSize;
}

int DefaultEof(DWORD_PTR handle) {
  const FileStreamRecord* s = Record(handle);
  if (s == nullptr) return -1;
  // The end is reported as soon as the position reaches the size, without a further read.
  // MemStream_Eof differs: it waits for a read that finds nothing.
  return (s->EofFlag || s->Position >= s->Size) ? 1 : 0;
}

int DefaultIdleCheck(DWORD_PTR handle) {
  const FileStreamRecord* s = Record(handle);
  if (s == nullptr) return -1;
  return WinReadFile_IsBusy(s->File) ? 0 : 1;
}

int DefaultIsArchived(DWORD_PTR handle) { return handle != 0 ? Record(handle)->Archived : 0; }

// The caller's buffer must hold FILE_PATH_MAX units, as this signature carries no size.
int DefaultGetDir(WCHAR* buffer) { return WinFile_GetDir(buffer, FILE_PATH_MAX); }

// The entries are matched to the table's members by position, so their order has to follow the
// declaration of STREAMFUNCTIONTABLE.
const STREAMFUNCTIONTABLE kDefaultTable = {
    DefaultOpen,       DefaultClose,  DefaultTell,   DefaultSeek,    DefaultRead,    DefaultEof,    DefaultIdleCheck,
    DefaultIsArchived, WinFile_ChDir, DefaultGetDir, WinFile_GetDir, FileFind_First, FileFind_Next, FileFind_Close};

// ---------------------------------------------------------------- File handles

int TerminateFileHandle(HandleHeader* header) {
  FileHandleRecord* record = reinterpret_cast<FileHandleRecord*>(header);
  // This callback is where a File handle's stream gets closed; CloseFileHandle itself only frees
  // the handle.
  if (record->Stream != 0) StreamFunctionTable.Close(record->Stream);
  record->Stream = 0;
  return 0;
}

// Gives null for a handle that has no record of the File type, which is the check the File handle
// functions rest on.
FileHandleRecord* GetFileRecord(int fileHandle) {
  return reinterpret_cast<FileHandleRecord*>(GetHandleRecordOfType(fileHandle, FILE_HANDLE_TYPE));
}

}  // namespace

// A changeable copy of the defaults through which the stream calls go. Streams do not remember
// their table, so one opened under a table must also be read and closed under it; do not swap
// tables while streams are open.
STREAMFUNCTIONTABLE StreamFunctionTable = kDefaultTable;

const STREAMFUNCTIONTABLE* GetDefaultStreamFunctionTable() { return &kDefaultTable; }

// ---------------------------------------------------------------- module

int InitializeFileSystem() {
  // A further call returns 0 without registering again, which lets OpenFileHandle call this on
  // each open.
  if (HandleTypeManagerTable[FILE_HANDLE_TYPE].InitializeFlag) return 0;
  return RegisterHandleType(FILE_HANDLE_TYPE, sizeof(FileHandleRecord), FILE_HANDLE_MAX, nullptr, TerminateFileHandle,
                            nullptr, u"File");
}

int TerminateFileSystem() {
  // The handle type goes before the archives, because the stream of a File handle may still hold a
  // use of an archive slot that DefaultClose gives back.
  if (HandleTypeManagerTable[FILE_HANDLE_TYPE].InitializeFlag) UnregisterHandleType(FILE_HANDLE_TYPE);
  FileArchive_CloseAll();
  return 0;
}

// ---------------------------------------------------------------- settings

int SetUseArchiveFlag(int flag) {
  g_FileLayer.UseArchive = flag ? 1 : 0;
  return 0;
}

int GetUseArchiveFlag() { return g_FileLayer.UseArchive; }

int SetArchiveFileExtension(const WCHAR* extension) {
  if (extension == nullptr) return -1;
  size_t n = 0;
  while (extension[n] != 0) ++n;
  // Too long a text is refused and the previous extension stays. A text of exactly
  // ARCHIVE_TEXT_MAX units is accepted, so the copy takes up to one unit more for the terminator.
  if (n > ARCHIVE_TEXT_MAX) return -1;
  MemCopy(g_FileLayer.Extension, extension, (n + 1) * sizeof(WCHAR));
  return 0;
}

int SetArchiveFileExtension(const char* extension) {
  WCHAR wide[FILE_PATH_MAX];
  return FilePathToWide(extension, wide, FILE_PATH_MAX) >= 0 ? SetArchiveFileExtension(wide) : -1;
}

int SetArchiveKeyText(const char* keyText) {
  // Null is stored as an empty text here, whereas the extension setter refuses it.
  if (keyText == nullptr) keyText = "";
  size_t n = 0;
  while (keyText[n] != 0) ++n;
  if (n > ARCHIVE_TEXT_MAX) return -1;
  MemCopy(g_FileLayer.KeyText, keyText, n + 1);
  return 0;
}

int SetArchivePriorityFlag(int flag) {
  // Has an effect only while archives are in use, and only on streams opened afterwards.
  g_FileLayer.PlainFirst = flag ? 1 : 0;
  return 0;
}

// ---------------------------------------------------------------- File handles

int OpenFileHandle(const WCHAR* path, int) {
  if (InitializeFileSystem() != 0) return 0;
  // The stream is opened before a handle is allocated, so a missing file uses up no handle.
  const DWORD_PTR stream = StreamFunctionTable.Open(path, 0, 1, 0);
  if (stream == 0) return 0;
  const int handle = AllocateHandle(FILE_HANDLE_TYPE, 0, -1);
  FileHandleRecord* record = GetFileRecord(handle);
  // One test covers a failed allocation as well, since a failed handle has no record. The stream
  // belongs to nobody at this point and must be closed here.
  if (record == nullptr) {
    StreamFunctionTable.Close(stream);
    return 0;
  }
  record->Stream = stream;
  return handle;
}

int OpenFileHandle(const char* path, int asyncFlag) {
  WCHAR wide[FILE_PATH_MAX];
  return FilePathToWide(path, wide, FILE_PATH_MAX) >= 0 ? OpenFileHandle(wide, asyncFlag) : 0;
}

int ReadFileHandle(void* buffer, int size, int fileHandle) {
  FileHandleRecord* record = GetFileRecord(fileHandle);
  if (record == nullptr || size < 0) return -1;
  // With an item size of 1 the returned item count is the number of bytes, 0 at the end of the
  // file.
  return static_cast<int>(StreamFunctionTable.Read(buffer, 1, static_cast<size_t>(size), record->Stream));
}

LONGLONG FileHandle_Tell(int fileHandle) {
  FileHandleRecord* record = GetFileRecord(fileHandle);
  return record != nullptr ? StreamFunctionTable.Tell(record->Stream) : -1;
}

int FileHandle_Seek(int fileHandle, LONGLONG offset, int origin) {
  FileHandleRecord* record = GetFileRecord(fileHandle);
  return record != nullptr ? StreamFunctionTable.Seek(record->Stream, offset, origin) : -1;
}

// The type is checked first so that a handle of another kind is not freed through this call.
int CloseFileHandle(int fileHandle) { return GetFileRecord(fileHandle) != nullptr ? FreeHandle(fileHandle) : -1; }

LONGLONG GetFileSizeByName(const WCHAR* path) {
  const DWORD_PTR stream = StreamFunctionTable.Open(path, 0, 1, 0);
  if (stream == 0) return -1;
  // The size is found by seeking to the end and asking for the position, which works with whatever
  // table is installed and needs no size function in it.
  StreamFunctionTable.Seek(stream, 0, 2);
  const LONGLONG size = StreamFunctionTable.Tell(stream);
  StreamFunctionTable.Close(stream);
  return size;
}

LONGLONG GetFileSizeByName(const char* path) {
  WCHAR wide[FILE_PATH_MAX];
  return FilePathToWide(path, wide, FILE_PATH_MAX) >= 0 ? GetFileSizeByName(wide) : -1;
}

// ---------------------------------------------------------------- streams

namespace {
// Kept per thread, so a limit set around one open does not affect opens running on other threads.
thread_local ULONGLONG t_UnpackLimit = FILE_UNPACK_LIMIT_DEFAULT;
}  // namespace

ULONGLONG SetFileUnpackLimit(ULONGLONG limit) {
  const ULONGLONG previous = t_UnpackLimit;
  t_UnpackLimit = limit;
  return previous;
}

ULONGLONG GetFileUnpackLimit() { return t_UnpackLimit; }

// The Open entry of the table has no parameter for a limit, so it travels through the thread's
// setting. The previous value is put back whether or not the open succeeds, which lets such calls
// nest.
DWORD_PTR FileStream_OpenWithin(const WCHAR* path, ULONGLONG sizeLimit) {
  const ULONGLONG previous = SetFileUnpackLimit(sizeLimit);
  const DWORD_PTR stream = FileStream_Open(path, 0, 1, 0);
  SetFileUnpackLimit(previous);
  return stream;
}

DWORD_PTR FileStream_Open(const WCHAR* path, int useCacheFlag, int blockReadFlag, int useASyncReadFlag) {
  return StreamFunctionTable.Open(path, useCacheFlag, blockReadFlag, useASyncReadFlag);
}

DWORD_PTR FileStream_Open(const char* path, int useCacheFlag, int blockReadFlag, int useASyncReadFlag) {
  WCHAR wide[FILE_PATH_MAX];
  if (FilePathToWide(path, wide, FILE_PATH_MAX) < 0) return 0;
  return FileStream_Open(wide, useCacheFlag, blockReadFlag, useASyncReadFlag);
}

// These wrappers answer for stream 0 themselves, so the functions of an installed table are not
// called with it.
int FileStream_Close(DWORD_PTR stream) { return stream != 0 ? StreamFunctionTable.Close(stream) : -1; }
LONGLONG FileStream_Tell(DWORD_PTR stream) { return stream != 0 ? StreamFunctionTable.Tell(stream) : -1; }
int FileStream_Seek(DWORD_PTR stream, LONGLONG offset, int origin) {
  return stream != 0 ? StreamFunctionTable.Seek(stream, offset, origin) : -1;
}
size_t FileStream_Read(void* buffer, size_t itemSize, size_t itemCount, DWORD_PTR stream) {
  return stream != 0 ? StreamFunctionTable.Read(buffer, itemSize, itemCount, stream) : 0;
}
int FileStream_Eof(DWORD_PTR stream) { return stream != 0 ? StreamFunctionTable.Eof(stream) : -1; }
int FileStream_IdleCheck(DWORD_PTR stream) { return stream != 0 ? StreamFunctionTable.IdleCheck(stream) : -1; }
int FileStream_IsArchived(DWORD_PTR stream) { return stream != 0 ? StreamFunctionTable.IsArchived(stream) : 0; }
const BYTE* FileStream_HeldBytes(DWORD_PTR stream, size_t* size) {
  // Only streams of the default table are FileStreamRecords; with another Open installed, the cast
  // below would read foreign memory.
  if (stream == 0 || StreamFunctionTable.Open != kDefaultTable.Open) return nullptr;
  const FileStreamRecord* s = Record(stream);
  // Keyed bytes are held in scrambled form and are only converted in the buffer of each
  // DefaultRead, so they cannot be handed out directly. On a null result the caller's size is left
  // unchanged.
  if (s == nullptr || s->Memory == nullptr || s->Keyed || s->Size <= 0) return nullptr;
  *size = static_cast<size_t>(s->Size);
  // The bytes remain the stream's, so the pointer must not be used after the stream is closed.
  return s->Memory;
}

DWORD_PTR FileStream_FindFirst(const WCHAR* pattern, FILEINFOW* info) {
  return StreamFunctionTable.FindFirst(pattern, info);
}
DWORD_PTR FileStream_FindFirst(const char* pattern, FILEINFOW* info) {
  WCHAR wide[FILE_PATH_MAX];
  // A failed search is FILE_FIND_NONE, not the 0 that marks a failed open.
  if (FilePathToWide(pattern, wide, FILE_PATH_MAX) < 0) return FILE_FIND_NONE;
  return FileStream_FindFirst(wide, info);
}
int FileStream_FindNext(DWORD_PTR findHandle, FILEINFOW* info) {
  return StreamFunctionTable.FindNext(findHandle, info);
}
int FileStream_FindClose(DWORD_PTR findHandle) { return StreamFunctionTable.FindClose(findHandle); }

StreamAccessFunctions GetFileStreamFunctions() {
  // These are the wrappers and not the table's own pointers, so a holder of this set follows later
  // changes to StreamFunctionTable.
  return {FileStream_Tell, FileStream_Seek, FileStream_Read, FileStream_Eof, FileStream_IdleCheck, FileStream_Close};
}

// ---------------------------------------------------------------- memory streams

DWORD_PTR OpenMemStream(const void* data, size_t size) {
  MEMSTREAMDATA* m = static_cast<MEMSTREAMDATA*>(AllocTrackedMemoryZero(sizeof(MEMSTREAMDATA), "VrFile", __LINE__));
  if (m == nullptr) return 0;
  // The data is referenced, not copied: the caller keeps it alive until MemStream_Close, which
  // frees only the small record.
  m->DataBuffer = static_cast<const BYTE*>(data);
  m->DataSize = size;
  return reinterpret_cast<DWORD_PTR>(m);
}

int MemStream_Close(DWORD_PTR memStream) {
  if (memStream == 0) return -1;
  FreeTrackedMemory(reinterpret_cast<MEMSTREAMDATA*>(memStream));
  return 0;
}

LONGLONG MemStream_Tell(DWORD_PTR memStream) {
  return memStream != 0 ? static_cast<LONGLONG>(reinterpret_cast<MEMSTREAMDATA*>(memStream)->DataPoint) : -1;
}

int MemStream_Seek(DWORD_PTR memStream, LONGLONG offset, int origin) {
  MEMSTREAMDATA* m = reinterpret_cast<MEMSTREAMDATA*>(memStream);
  if (m == nullptr || origin < 0 || origin > 2) return -1;
  const LONGLONG size = static_cast<LONGLONG>(m->DataSize);
  // Keeping the point within the size matters to MemStream_Read, where the unsigned subtraction
  // would wrap otherwise.
  m->DataPoint = static_cast<size_t>(SeekTarget(static_cast<LONGLONG>(m->DataPoint), size, offset, origin));
  m->EOFFlag = 0;
  return 0;
}

size_t MemStream_Read(void* buffer, size_t itemSize, size_t itemCount, DWORD_PTR memStream) {
  MEMSTREAMDATA* m = reinterpret_cast<MEMSTREAMDATA*>(memStream);
  if (m == nullptr || buffer == nullptr || itemSize == 0 || itemCount == 0) return 0;
  const size_t left = m->DataSize - m->DataPoint;
  // The flag is set only when a read finds nothing left; a read that ends exactly at the last byte
  // leaves it 0.
  if (left == 0) {
    m->EOFFlag = 1;
    return 0;
  }
  if (left < itemSize) {
    // Less than one item left: the remaining bytes, reported as one item.
    MemCopy(buffer, m->DataBuffer + m->DataPoint, left);
    m->DataPoint = m->DataSize;
    return 1;
  }
  // Dividing what is left avoids multiplying size and count, which could overflow. With 10 bytes
  // and items of 4, a request for 5 items gives 2 and moves 8 bytes; the next read returns the
  // last 2 bytes as one item.
  size_t items = left / itemSize;
  if (items > itemCount) items = itemCount;
  MemCopy(buffer, m->DataBuffer + m->DataPoint, items * itemSize);
  m->DataPoint += items * itemSize;
  return items;
}

int MemStream_Eof(DWORD_PTR memStream) {
  return memStream != 0 ? reinterpret_cast<MEMSTREAMDATA*>(memStream)->EOFFlag : -1;
}

int MemStream_IdleCheck(DWORD_PTR) { return 1; }

StreamAccessFunctions GetMemStreamFunctions() {
  return {MemStream_Tell, MemStream_Seek, MemStream_Read, MemStream_Eof, MemStream_IdleCheck, MemStream_Close};
}

// ---------------------------------------------------------------- paths

int FilePathToWide(const char* path, WCHAR* output, size_t outputUnits) {
  if (path == nullptr || output == nullptr || outputUnits == 0) return -1;
  // The narrow code is defined only once the defaults are set, so this must come before it is
  // asked for.
  SetupDefaultCharCodeFormat();
  const int code = GetNarrowCharCodeFormat();
  // Measuring first makes a path that is too long fail. The conversion alone would cut it, and the
  // shortened path could name another file.
  const int need = ConvertCharCodeString(path, -1, code, nullptr, 0, VR_CHARCODE_UTF16LE);
  if (need < 0 || static_cast<size_t>(need) > outputUnits * sizeof(WCHAR)) return -1;
  const int written = ConvertCharCodeString(path, -1, code, output, outputUnits * sizeof(WCHAR), VR_CHARCODE_UTF16LE);
  // Turns bytes with terminator into units without it: a path of two ASCII letters takes 6 bytes,
  // and 6 / 2 - 1 is 2.
  return written < 0 ? -1 : written / static_cast<int>(sizeof(WCHAR)) - 1;
}

namespace {

bool IsSeparator(WCHAR c) { return c == u'/' || c == u'\\'; }

WCHAR FoldWide(WCHAR c) {
  // Only ASCII letters are folded; other letters that differ in case count as different.
  if (c == u'\\') return u'/';
  return (c >= u'A' && c <= u'Z') ? static_cast<WCHAR>(c - u'A' + u'a') : c;
}

// Appends the levels of path to out[0..*n), dropping "." and resolving ".."
// (never above the root of length rootLength); false when out is too small.
bool AppendLevels(const WCHAR* path, WCHAR* out, size_t* n, size_t rootLength, size_t units) {
  // With C:/data/img already in out, the path ..\snd\.\a.wav first removes img, then adds snd,
  // skips the dot and adds a.wav, giving C:/data/snd/a.wav.
  const WCHAR* p = path;
  while (*p != 0) {
    while (IsSeparator(*p)) ++p;
    const WCHAR* start = p;
    while (*p != 0 && !IsSeparator(*p)) ++p;
    const size_t length = static_cast<size_t>(p - start);
    if (length == 0 || (length == 1 && start[0] == u'.')) continue;
    if (length == 2 && start[0] == u'.' && start[1] == u'.') {
      while (*n > rootLength && out[*n - 1] != u'/') --*n;
      // Removes the separator in front of the dropped level too. Once the root is reached nothing
      // more is taken, so surplus .. levels have no effect.
      if (*n > rootLength) --*n;
      continue;
    }
    // A root such as C:/ already ends in a separator, so none is added and the result has no
    // doubled one.
    if (*n > 0 && out[*n - 1] != u'/') {
      if (*n + 1 >= units) return false;
      out[(*n)++] = u'/';
    }
    // Using >= keeps one unit free, which ConvertToFullPath needs for the terminator.
    if (*n + length >= units) return false;
    MemCopy(out + *n, start, length * sizeof(WCHAR));
    *n += length;
  }
  return true;
}

// Length of the root of an absolute path ("/" or "X:/"), 0 for a relative one.
size_t RootLength(const WCHAR* path) {
  if (IsSeparator(path[0])) return 1;
  // A drive without a separator also counts as a root, of length 2, so such a path is not joined
  // to the base directory. The tests run left to right and do not read past the terminator of a
  // short path.
  if (path[0] != 0 && path[1] == u':') return IsSeparator(path[2]) ? 3 : 2;
  return 0;
}

}  // namespace

bool FilePath_SameWide(const WCHAR* a, const WCHAR* b) {
  for (;; ++a, ++b) {
    if (FoldWide(*a) != FoldWide(*b)) return false;
    // Only the terminator folds to 0, so once the folded units match, testing one side is enough.
    if (*a == 0) return true;
  }
}

int ConvertToFullPath(const WCHAR* path, WCHAR* output, size_t outputUnits, const WCHAR* baseDirectory) {
  if (path == nullptr || output == nullptr || outputUnits < 2) return -1;
  WCHAR base[FILE_PATH_MAX];
  const WCHAR* absolute = path;
  size_t n = 0;
  if (RootLength(path) == 0) {
    if (baseDirectory == nullptr) {
      if (WinFile_GetDir(base, FILE_PATH_MAX) != 0) return -1;
      baseDirectory = base;
    }
    absolute = baseDirectory;
  }
  const size_t root = RootLength(absolute);
  // Also catches a base directory that is itself relative, from which no full path can be built.
  if (root == 0 || root >= outputUnits) return -1;
  for (size_t i = 0; i < root; ++i) output[n++] = IsSeparator(absolute[i]) ? u'/' : absolute[i];
  if (!AppendLevels(absolute + root, output, &n, root, outputUnits)) return -1;
  // A relative path is added after the base, so its .. levels can climb out of the base but not
  // above the root: ..\img from C:/game gives C:/img.
  if (absolute != path && !AppendLevels(path, output, &n, root, outputUnits)) return -1;
  output[n] = 0;
  return static_cast<int>(n);
}

}  // namespace ViRer
