// The file layer's archives: the table of open archives (preloaded into
// memory or read from their files), the look-up of a path at every folder
// level, and member streams.
#include <cstring>

#include "Source/Library/Main/VrFile_Internal.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrSystemWin.h"

namespace ViRer {

namespace {

// Keeps a fixed table of open archives and turns a full path into a stream over an archive member.
// FileArchive_OpenMember has FileArchive_VisitLevels split the path at its separators; for each
// split TryLevel gets the archive's slot, opening it on first use, and looks up the rest as a
// member. OpenMemberStream then gives the stream its own unpacked copy, a pointer into the slot's
// image, or its own open file. The table is shared, so the entry points hold ArchiveLockScope
// while the helpers use it. An image must outlive the streams that point into it, which
// MemoryStreams tracks.
constexpr int kArchiveSlotMax = 256;

struct ArchiveSlot {
  int Used;
  WCHAR Path[FILE_PATH_MAX];  // full path of the archive file
  VRA_Archive Archive;
  BYTE* Image;  // the whole file when preloaded
  // Separate from Image: ReleasePreloadedArchive clears this flag at once, while the image stays
  // until its last stream is closed.
  int Preloaded;
  int MemoryStreams;  // open streams that point into Image
};

ArchiveSlot g_Slots[kArchiveSlotMax];
LibCriticalSection g_ArchiveLock;
bool g_ArchiveLockReady = false;

// Holds the table's lock for a scope, so early returns leave it too. Scopes nest on one thread
// (FileArchive_OpenMember calls FileArchive_VisitLevels, which locks again), so the lock has to be
// re-entrant.
struct ArchiveLockScope {
  ArchiveLockScope() {
    if (!g_ArchiveLockReady) {
      LibCriticalSection_Create(&g_ArchiveLock);
      g_ArchiveLockReady = true;
    }
    LibCriticalSection_Enter(&g_ArchiveLock, "VrFile_Archive", __LINE__);
  }
  ~ArchiveLockScope() { LibCriticalSection_Leave(&g_ArchiveLock); }
};

size_t WideLength(const WCHAR* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

int FindSlot(const WCHAR* archivePath) {
  for (int i = 0; i < kArchiveSlotMax; ++i) {
    if (g_Slots[i].Used && FilePath_SameWide(g_Slots[i].Path, archivePath)) return i;
  }
  return -1;
}

int FreeSlotIndex() {
  for (int i = 0; i < kArchiveSlotMax; ++i) {
    if (!g_Slots[i].Used) return i;
  }
  return -1;
}

const char* KeyTextOrNull() { return g_FileLayer.KeyText[0] != 0 ? g_FileLayer.KeyText : nullptr; }

// Also cleans up after a failed open, when Used is not yet set. The archive is ended before the
// image it was opened on is freed, and the final zeroing is what marks the slot free.
void CloseSlot(ArchiveSlot& slot) {
  VRA_TerminateArchive(&slot.Archive);
  FreeTrackedMemory(slot.Image);
  MemFill(&slot, 0, sizeof(slot));
}

// Reads bytes [offset, offset + length) of a file into a new tracked block.
BYTE* ReadFileRange(WinReadFile* file, LONGLONG offset, ULONGLONG length) {
  // The extra byte keeps a zero-length range from being an empty request, so null means a failure.
  // A short read counts as a failure too.
  BYTE* block = static_cast<BYTE*>(AllocTrackedMemory(length + 1, "VrFile_Archive", __LINE__));
  if (block != nullptr && WinReadFile_ReadAt(file, offset, block, length) != length) {
    FreeTrackedMemory(block);
    block = nullptr;
  }
  return block;
}

// Opens the archive file's header and table; the image stays in the file.
bool OpenFromFile(ArchiveSlot& slot) {
  WinReadFile* file = WinReadFile_Open(slot.Path, 0);
  if (file == nullptr) return false;
  const LONGLONG size = WinReadFile_GetSize(file);
  BYTE header[VRA_HEADER_SIZE];
  VRA_Header fields;
  // The header is read first because it tells where the table lies and how long it is; it is
  // parsed only when all its bytes arrived.
  bool ok = WinReadFile_ReadAt(file, 0, header, sizeof(header)) == sizeof(header) &&
            VRA_ParseHeader(header, static_cast<ULONGLONG>(size), &fields) == 0;
  if (ok) {
    BYTE* table = ReadFileRange(file, static_cast<LONGLONG>(fields.TablePosition), fields.TableStoredSize);
    ok = table != nullptr &&
         VRA_OpenFromTable(&slot.Archive, header, table, static_cast<ULONGLONG>(size), KeyTextOrNull()) == 0;
    FreeTrackedMemory(table);
  }
  WinReadFile_Close(file);
  return ok;
}

// On failure slot.Image may already be set; OpenSlot's CloseSlot frees it. The file can be closed
// at once, since later reads use the image.
bool OpenPreloaded(ArchiveSlot& slot) {
  WinReadFile* file = WinReadFile_Open(slot.Path, 0);
  if (file == nullptr) return false;
  const LONGLONG size = WinReadFile_GetSize(file);
  slot.Image = ReadFileRange(file, 0, static_cast<ULONGLONG>(size));
  WinReadFile_Close(file);
  return slot.Image != nullptr &&
         VRA_OpenFromMemory(&slot.Archive, slot.Image, static_cast<ULONGLONG>(size), KeyTextOrNull(), 0) == 0;
}

// Opens the archive at archivePath into a free slot, from its file or
// preloaded; the slot index, or -1.
int OpenSlot(const WCHAR* archivePath, bool preload) {
  const int index = FreeSlotIndex();
  if (index < 0 || WideLength(archivePath) >= FILE_PATH_MAX) return -1;
  ArchiveSlot& slot = g_Slots[index];
  // Both open functions take the file name from slot.Path, so it has to be in place before they
  // run.
  MemCopy(slot.Path, archivePath, (WideLength(archivePath) + 1) * sizeof(WCHAR));
  VRA_InitializeArchive(&slot.Archive);
  if (!(preload ? OpenPreloaded(slot) : OpenFromFile(slot))) {
    WriteLogUTF16LE(u"アーカイブファイルを開けませんでした\n");
    CloseSlot(slot);
    return -1;
  }
  // Set only after the open succeeded, so FindSlot cannot return a slot that failed to open.
  slot.Used = 1;
  slot.Preloaded = preload ? 1 : 0;
  return index;
}

// The slot of the archive at archivePath, opened on first use; -1 when the
// file is missing or no archive.
int GetSlot(const WCHAR* archivePath) {
  const int index = FindSlot(archivePath);
  if (index >= 0) return index;
  // Tested before OpenSlot because a look-up asks for an archive at each folder level; a missing
  // one then costs neither a slot nor a log line.
  if (WinFile_Exists(archivePath) != 1) return -1;
  return OpenSlot(archivePath, false);
}

// The open's look at a packed member's start (true when it has none).
bool HeadPasses(const VRA_FileEntry* e, const BYTE* stored) {
  const FileUnpackHeadCheck check = GetFileUnpackHeadCheck();
  if (check == nullptr || stored == nullptr) return true;
  const size_t wanted = e->Size < FILE_UNPACK_HEAD_BYTES ? static_cast<size_t>(e->Size) : FILE_UNPACK_HEAD_BYTES;
  BYTE* head = static_cast<BYTE*>(AllocTrackedMemory(wanted + 1, "VrFile_Archive", __LINE__));
  // A failed allocation gives -1, as a failed decode does, and the member is then refused.
  const LONGLONG got = head != nullptr ? VRA_DecodeMemberHead(e, stored, head, wanted) : -1;
  const bool passes = got >= 0 && check(head, static_cast<size_t>(got));
  FreeTrackedMemory(head);
  return passes;
}

// A stream over one member; 0 when it cannot be read.
DWORD_PTR OpenMemberStream(int slotIndex, const VRA_FileEntry* e, int useAccessThread) {
  ArchiveSlot& slot = g_Slots[slotIndex];
  FileStreamRecord* s =
      static_cast<FileStreamRecord*>(AllocTrackedMemoryZero(sizeof(FileStreamRecord), "VrFile_Archive", __LINE__));
  if (s == nullptr) return 0;
  s->Archived = 1;
  s->Size = static_cast<LONGLONG>(e->Size);
  // The record is zeroed, and 0 would name the first slot. With -1 FileArchive_ReleaseSlotUse does
  // nothing, as fits streams that do not point into an image.
  s->ArchiveSlot = -1;
  const bool packed = (e->Flags & VRA_MEMBER_PACKED) != 0;
  if (packed) {
    // Packed members are unpacked whole when opened, within the reader's
    // limit: a larger one is refused before its stored bytes are read.
    if (e->Size > GetFileUnpackLimit()) {
      WriteLogUTF16LE(u"アーカイブ内のファイルのサイズが読み込みの上限を超えています\n");
      FreeTrackedMemory(s);
      return 0;
    }
    const BYTE* stored = slot.Image != nullptr ? slot.Image + e->Position : nullptr;
    BYTE* read = nullptr;
    if (stored == nullptr) {
      WinReadFile* file = WinReadFile_Open(slot.Path, 0);
      read = file != nullptr ? ReadFileRange(file, static_cast<LONGLONG>(e->Position), e->StoredSize) : nullptr;
      WinReadFile_Close(file);
      stored = read;
    }
    // The unpacked copy belongs to the stream alone, so the slot is not counted as used and may
    // close while the stream is open.
    s->OwnedData = HeadPasses(e, stored) ? VRA_UnpackMember(e, stored, 1, GetFileUnpackLimit()) : nullptr;
    FreeTrackedMemory(read);
    if (s->OwnedData == nullptr) {
      FreeTrackedMemory(s);
      return 0;
    }
    s->Memory = s->OwnedData;
    return reinterpret_cast<DWORD_PTR>(s);
  }
  // The bytes of an unpacked-as-stored member are not decoded here; the stream carries the flag
  // and key with it.
  s->Keyed = (e->Flags & VRA_MEMBER_KEYED) ? 1 : 0;
  s->Key = e->Key;
  if (slot.Image != nullptr) {
    s->Memory = slot.Image + e->Position;
    s->ArchiveSlot = slotIndex;
    // Counted so that the image is not freed under the stream; FileArchive_ReleaseSlotUse takes
    // the count back.
    ++slot.MemoryStreams;
    return reinterpret_cast<DWORD_PTR>(s);
  }
  // The stream gets its own open file, so it does not depend on the slot staying open. Only this
  // case uses useAccessThread.
  s->File = WinReadFile_Open(slot.Path, useAccessThread);
  if (s->File == nullptr) {
    FreeTrackedMemory(s);
    return 0;
  }
  s->Base = static_cast<LONGLONG>(e->Position);
  return reinterpret_cast<DWORD_PTR>(s);
}

struct MemberSearch {
  int UseAccessThread;
  DWORD_PTR Stream;
};

// False sends FileArchive_VisitLevels on to the next level, also when the member was found but its
// stream could not be opened.
bool TryLevel(const WCHAR* archivePath, const char* rest, size_t restLength, void* context) {
  MemberSearch* search = static_cast<MemberSearch*>(context);
  const int index = GetSlot(archivePath);
  if (index < 0) return false;
  const VRA_FileEntry* e = VRA_FindEntryUtf8(&g_Slots[index].Archive, rest, restLength);
  if (e == nullptr || (e->Flags & VRA_MEMBER_FOLDER)) return false;
  search->Stream = OpenMemberStream(index, e, search->UseAccessThread);
  return search->Stream != 0;
}

}  // namespace

// Calls level for each split of the path, outermost folder first, until one returns true. For
// "C:/Data/Map/a.mps" the separator at 2 follows ":" and is passed over; the one at 7 gives
// "C:/Data.<ext>" with "Map/a.mps", the one at 11 "C:/Data/Map.<ext>" with "a.mps".
bool FileArchive_VisitLevels(const WCHAR* fullPath,
                             bool (*level)(const WCHAR* archivePath, const char* rest, size_t restLength,
                                           void* context),
                             void* context) {
  ArchiveLockScope lock;
  const size_t length = WideLength(fullPath);
  const size_t extLength = WideLength(g_FileLayer.Extension);
  // The 2 is for the dot and the terminator, so the longest archive path built below still fits.
  if (length + extLength + 2 > FILE_PATH_MAX) return false;
  WCHAR archivePath[FILE_PATH_MAX];
  // One UTF-16 unit takes at most three bytes in UTF-8.
  char rest[FILE_PATH_MAX * 3];
  for (size_t i = 1; i < length; ++i) {
    if (fullPath[i] != u'/' && fullPath[i] != u'\\') continue;
    // No folder name ends here: it is a drive root or a doubled separator, as at the start of
    // "//server".
    if (fullPath[i - 1] == u':' || fullPath[i - 1] == u'/' || fullPath[i - 1] == u'\\') continue;
    MemCopy(archivePath, fullPath, i * sizeof(WCHAR));
    archivePath[i] = u'.';
    MemCopy(archivePath + i + 1, g_FileLayer.Extension, (extLength + 1) * sizeof(WCHAR));
    const LONGLONG restLength = VRA_PathToUtf8(1200, fullPath + i + 1, rest, sizeof(rest));
    if (restLength < 0) continue;
    if (level(archivePath, rest, static_cast<size_t>(restLength), context)) return true;
  }
  return false;
}

// The result points into the slot table and goes stale when the slot is closed. AddArchiveMatches
// calls this from inside FileArchive_VisitLevels, whose lock keeps the slot in place meanwhile.
const VRA_Archive* FileArchive_Get(const WCHAR* archivePath) {
  ArchiveLockScope lock;
  const int index = GetSlot(archivePath);
  return index >= 0 ? &g_Slots[index].Archive : nullptr;
}

DWORD_PTR FileArchive_OpenMember(const WCHAR* fullPath, int useAccessThread) {
  ArchiveLockScope lock;
  MemberSearch search{useAccessThread, 0};
  FileArchive_VisitLevels(fullPath, TryLevel, &search);
  return search.Stream;
}

void FileArchive_ReleaseSlotUse(int slotIndex) {
  if (slotIndex < 0 || slotIndex >= kArchiveSlotMax) return;
  ArchiveLockScope lock;
  ArchiveSlot& slot = g_Slots[slotIndex];
  // Closes an archive that was released while streams still used it. With two such streams, the
  // first close brings the count to 1 and keeps the image, the second brings it to 0 and frees it.
  if (--slot.MemoryStreams <= 0 && !slot.Preloaded && slot.Image != nullptr) CloseSlot(slot);
}

void FileArchive_CloseAll() {
  ArchiveLockScope lock;
  for (ArchiveSlot& slot : g_Slots) {
    if (slot.Used) CloseSlot(slot);
  }
}

int PreloadArchiveFile(const WCHAR* path, int) {
  WCHAR full[FILE_PATH_MAX];
  if (path == nullptr || ConvertToFullPath(path, full, FILE_PATH_MAX) < 0) return -1;
  ArchiveLockScope lock;
  int index = FindSlot(full);
  // The image is still loaded, perhaps only because streams held it after a release; setting the
  // flag again keeps it without another read.
  if (index >= 0 && g_Slots[index].Image != nullptr) {
    g_Slots[index].Preloaded = 1;
    return 0;
  }
  // A slot read from its file is replaced: its streams hold their own file.
  if (index >= 0) CloseSlot(g_Slots[index]);
  return OpenSlot(full, true) >= 0 ? 0 : -1;
}

int PreloadArchiveFile(const char* path, int asyncFlag) {
  WCHAR wide[FILE_PATH_MAX];
  return FilePathToWide(path, wide, FILE_PATH_MAX) >= 0 ? PreloadArchiveFile(wide, asyncFlag) : -1;
}

int ReleasePreloadedArchive(const WCHAR* path) {
  WCHAR full[FILE_PATH_MAX];
  if (path == nullptr || ConvertToFullPath(path, full, FILE_PATH_MAX) < 0) return -1;
  ArchiveLockScope lock;
  const int index = FindSlot(full);
  // An archive that is open but was not preloaded, or was already released, also gives -1.
  if (index < 0 || !g_Slots[index].Preloaded) return -1;
  g_Slots[index].Preloaded = 0;
  // Archives no stream points into are closed.
  for (ArchiveSlot& slot : g_Slots) {
    // The sweep covers the whole table. Archives read from their files have a count of 0, so they
    // close as well, and GetSlot opens them again when next needed.
    if (slot.Used && !slot.Preloaded && slot.MemoryStreams <= 0) CloseSlot(slot);
  }
  return 0;
}

int ReleasePreloadedArchive(const char* path) {
  WCHAR wide[FILE_PATH_MAX];
  return FilePathToWide(path, wide, FILE_PATH_MAX) >= 0 ? ReleasePreloadedArchive(wide) : -1;
}

}  // namespace ViRer
