// Shared between the file layer's source files.
#pragma once

#include "Source/Library/Main/VrArchive_.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/Windows/VrFileWin.h"

namespace ViRer {

// One stream of the default table: a plain file or an archive member.
struct FileStreamRecord {
  int Archived;
  WinReadFile* File;   // the plain file, or the archive file of a member read from it
  const BYTE* Memory;  // the member's bytes in memory, or null
  BYTE* OwnedData;     // an unpacked member (Memory points here)
  LONGLONG Base;       // where the member's bytes start in File
  LONGLONG Size;
  LONGLONG Position;
  int Keyed;  // the bytes read still need unscrambling
  ULONGLONG Key;
  int ArchiveSlot;  // the preloaded archive Memory points into, or -1
  int EofFlag;
};

struct FileLayerSettings {
  int UseArchive;
  int PlainFirst;
  WCHAR Extension[ARCHIVE_TEXT_MAX + 1];
  char KeyText[ARCHIVE_TEXT_MAX + 1];
};
extern FileLayerSettings g_FileLayer;

// 1 when both paths are the same with ASCII letters folded and "\\" read as "/".
bool FilePath_SameWide(const WCHAR* a, const WCHAR* b);

// Opens path as a member of the archive of one of its folder levels; 0 when
// no archive holds it.
DWORD_PTR FileArchive_OpenMember(const WCHAR* fullPath, int useAccessThread);
// Lets go of a preloaded archive a closed member stream pointed into.
void FileArchive_ReleaseSlotUse(int slot);
// The default table's search over plain folders and archives.
DWORD_PTR FileFind_First(const WCHAR* pattern, FILEINFOW* info);
int FileFind_Next(DWORD_PTR findHandle, FILEINFOW* info);
int FileFind_Close(DWORD_PTR findHandle);
// Closes every archive.
void FileArchive_CloseAll();

// The archive level split used by look-up and search: for each level of
// fullPath, the archive file path and the rest of the path as UTF-8.  Calls
// level(archivePath, restUtf8, restLength) from the outermost level inward;
// stops when it returns true.
bool FileArchive_VisitLevels(const WCHAR* fullPath,
                             bool (*level)(const WCHAR* archivePath, const char* rest, size_t restLength,
                                           void* context),
                             void* context);
// The open archive at archivePath (opened and cached on first use), or null.
const VRA_Archive* FileArchive_Get(const WCHAR* archivePath);

}  // namespace ViRer
