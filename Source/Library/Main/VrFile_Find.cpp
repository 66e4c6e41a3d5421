// The file layer's search: the matches of a pattern in a plain folder and in
// the archives that cover the folder, each name once, in priority order.
#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrFile_Internal.h"
#include "Source/Library/Main/VrMemory.h"
#include "platform/kernel/Kernel.h"

namespace ViRer {

namespace {

// Collects all matches of a search at its start and then hands them out one at a time.
// FileFind_First makes the path absolute, gathers from the plain folder and from the archives in
// priority order, and returns the record's address as the handle. AddItem drops a name that is
// already listed, so the source searched first wins. FileFind_Next only moves an index through the
// list, so later changes on disk do not show. The record and its items live until FileFind_Close.
struct FileFindRecord {
  FILEINFOW* Items;
  int Count;
  int Capacity;
  int Next;
};

// True also for a name already listed, which leaves the earlier entry's size and folder flag as
// they are.
bool AddItem(FileFindRecord* r, const WCHAR* name, int dirFlag, LONGLONG size) {
  for (int i = 0; i < r->Count; ++i) {
    if (FilePath_SameWide(r->Items[i].Name, name)) return true;
  }
  if (r->Count == r->Capacity) {
    // Room grows 16, 32, 64 and so on. Items and Capacity change only once the larger block is
    // there.
    const int capacity = r->Capacity == 0 ? 16 : r->Capacity * 2;
    void* grown = ReallocTrackedMemory(r->Items, sizeof(FILEINFOW) * capacity, "VrFile_Find", __LINE__);
    if (grown == nullptr) return false;
    r->Items = static_cast<FILEINFOW*>(grown);
    r->Capacity = capacity;
  }
  FILEINFOW& item = r->Items[r->Count++];
  MemFill(&item, 0, sizeof(item));
  // At most 259 units are copied, so the zero fill above leaves a terminator; longer names are
  // cut.
  for (int i = 0; i < 259 && name[i] != 0; ++i) item.Name[i] = name[i];
  item.DirFlag = dirFlag;
  item.Size = size;
  return true;
}

void AddPlainMatches(FileFindRecord* r, const WCHAR* pattern) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const WCHAR* n = data.cFileName;
    // Passes over "." and "..". In a do-while loop, continue goes to the condition, so the next
    // file is still fetched.
    if (n[0] == u'.' && (n[1] == 0 || (n[1] == u'.' && n[2] == 0))) continue;
    // Widened before the shift, which would otherwise lose the high half: high 1 and low 5 give
    // 4294967301.
    const LONGLONG size = (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    AddItem(r, n, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0, size);
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

// Byte length of the UTF-8 sequence that starts with lead.
size_t Utf8Length(char lead) {
  const BYTE b = static_cast<BYTE>(lead);
  // A stray continuation byte (0x80 to 0xBF) counts as 1, so a scan always moves on.
  return b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

// "*" any run, "?" one character; letters regardless of ASCII case.
bool Matches(const char* p, size_t pn, const char* s, size_t sn) {
  size_t pi = 0, si = 0, starP = SIZE_MAX, starS = 0;
  while (si < sn) {
    if (pi < pn && p[pi] == '*') {
      starP = ++pi;
      starS = si;
    } else if (pi < pn && p[pi] == '?') {
      ++pi;
      si += Utf8Length(s[si]);
    } else if (pi < pn && VRA_FoldChar(p[pi]) == VRA_FoldChar(s[si])) {
      ++pi;
      ++si;
    } else if (starP != SIZE_MAX) {
      pi = starP;
      si = (starS += Utf8Length(s[starS]));
    } else {
      return false;
    }
  }
  while (pi < pn && p[pi] == '*') ++pi;
  // A cut-off sequence at the end can carry si past sn; that is no match.
  return pi == pn && si <= sn;
}

struct ArchiveSearch {
  FileFindRecord* Record;
};

bool AddArchiveMatches(const WCHAR* archivePath, const char* rest, size_t restLength, void* context) {
  const VRA_Archive* archive = FileArchive_Get(archivePath);
  if (archive == nullptr) return false;
  size_t folderLength = restLength;
  while (folderLength > 0 && VRA_FoldChar(rest[folderLength - 1]) != '/') --folderLength;
  const char* pattern = rest + folderLength;
  const size_t patternLength = restLength - folderLength;
  const size_t parentLength = folderLength > 0 ? folderLength - 1 : 0;
  for (int i = 0; i < archive->EntryCount; ++i) {
    const VRA_FileEntry& e = archive->Entries[i];
    size_t nameStart = e.NameLength;
    while (nameStart > 0 && VRA_FoldChar(e.Name[nameStart - 1]) != '/') --nameStart;
    const size_t entryParent = nameStart > 0 ? nameStart - 1 : 0;
    if (!VRA_SamePath(e.Name, entryParent, rest, parentLength)) continue;
    if (!Matches(pattern, patternLength, e.Name + nameStart, e.NameLength - nameStart)) continue;
    // An entry whose name cannot be converted into this buffer is left out.
    WCHAR name[260];
    if (ConvertCharCodeString(e.Name + nameStart, static_cast<int>(e.NameLength - nameStart), 65001, name, sizeof(name),
                              1200) < 0) {
      continue;
    }
    AddItem(static_cast<ArchiveSearch*>(context)->Record, name, (e.Flags & VRA_MEMBER_FOLDER) ? 1 : 0,
            static_cast<LONGLONG>(e.Size));
  }
  // Never true, so FileArchive_VisitLevels goes on and the archives of all levels add their
  // matches.
  return false;
}

}  // namespace

DWORD_PTR FileFind_First(const WCHAR* pattern, FILEINFOW* info) {
  WCHAR full[FILE_PATH_MAX];
  if (pattern == nullptr || ConvertToFullPath(pattern, full, FILE_PATH_MAX) < 0) return FILE_FIND_NONE;
  FileFindRecord* r =
      static_cast<FileFindRecord*>(AllocTrackedMemoryZero(sizeof(FileFindRecord), "VrFile_Find", __LINE__));
  if (r == nullptr) return FILE_FIND_NONE;
  ArchiveSearch search{r};
  const bool archives = g_FileLayer.UseArchive != 0;
  // Order decides which source keeps a name found in both, so the archives are visited either
  // before or after the plain folder.
  if (archives && !g_FileLayer.PlainFirst) FileArchive_VisitLevels(full, AddArchiveMatches, &search);
  AddPlainMatches(r, full);
  if (archives && g_FileLayer.PlainFirst) FileArchive_VisitLevels(full, AddArchiveMatches, &search);
  const DWORD_PTR handle = reinterpret_cast<DWORD_PTR>(r);
  // The first match is delivered through FileFind_Next, so the caller's next call continues with
  // the second.
  if (r->Count == 0 || FileFind_Next(handle, info) != 0) {
    FileFind_Close(handle);
    return FILE_FIND_NONE;
  }
  return handle;
}

int FileFind_Next(DWORD_PTR findHandle, FILEINFOW* info) {
  FileFindRecord* r = reinterpret_cast<FileFindRecord*>(findHandle);
  if (findHandle == 0 || findHandle == FILE_FIND_NONE || r->Next >= r->Count) return -1;
  // info may be null; the match is then passed over.
  if (info != nullptr) *info = r->Items[r->Next];
  ++r->Next;
  return 0;
}

int FileFind_Close(DWORD_PTR findHandle) {
  if (findHandle == 0 || findHandle == FILE_FIND_NONE) return -1;
  FileFindRecord* r = reinterpret_cast<FileFindRecord*>(findHandle);
  FreeTrackedMemory(r->Items);
  FreeTrackedMemory(r);
  return 0;
}

}  // namespace ViRer
