// Finding files by pattern: a snapshot of the folder's matching entries,
// sorted by name so that every run lists them in the same order.
#include <dirent.h>

#include <algorithm>
#include <vector>

#include "platform/kernel/Kernel_Internal.h"

namespace {

// Reads a folder once, when a search begins, then hands out the stored entries one at a time.
// FindFirst splits the pattern, fills and sorts the entries of a KernelFind, registers it as a
// handle and takes the first record through FindNext. Later FindNext calls move the object's
// position on, and FindClose drops the handle. Files added or removed after the first call do not
// change the listing.
struct FindEntry {
  std::string name;  // UTF-8
  KernelFileInfo info;
};

struct KernelFind : KernelObject {
  KernelFind() : KernelObject(KernelObjectKind::Find) {}
  std::vector<FindEntry> entries;
  // Index of the next entry to hand out; it equals entries.size() once the search is used up.
  std::size_t next = 0;
};

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Compares without ASCII case first and breaks ties by the raw bytes, so names that differ only in
// case still have a fixed order: "b", "a", "A" sort as "A", "a", "b".
bool NameBefore(const FindEntry& a, const FindEntry& b) {
  const std::string ua = UpperAscii(a.name), ub = UpperAscii(b.name);
  return ua != ub ? ua < ub : a.name < b.name;
}

// Splits "folder\\pattern" (either separator) into its folder ("" for the
// current one) and its name pattern.
void SplitPattern(const std::string& pattern, std::string* folder, std::string* name) {
  const std::size_t last = pattern.find_last_of("/\\");
  *folder = last == std::string::npos ? "" : pattern.substr(0, last + 1);
  *name = last == std::string::npos ? pattern : pattern.substr(last + 1);
}

bool ListMatches(const std::string& pattern, std::vector<FindEntry>* entries) {
  std::string folder, name;
  SplitPattern(pattern, &folder, &name);
  const std::string posixFolder = folder.empty() ? "./" : Kernel_ResolvePath(folder);
  DIR* dir = opendir(posixFolder.c_str());
  if (!dir) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  while (dirent* entry = readdir(dir)) {
    FindEntry found{entry->d_name, {}};
    if (!Kernel_MatchPattern(name, found.name)) continue;
    // The terminator must fit within MAX_PATH too, so a name of exactly MAX_PATH UTF-16 units is
    // already too long.
    if (Kernel_ToUtf16(found.name).size() >= static_cast<std::size_t>(MAX_PATH)) continue;
    const std::string full = posixFolder + (posixFolder.back() == '/' ? "" : "/") + found.name;
    // An entry deleted since readdir returned it is left out and does not fail the search.
    if (!Kernel_StatPath(full, &found.info)) continue;
    entries->push_back(std::move(found));
  }
  closedir(dir);
  std::sort(entries->begin(), entries->end(), NameBefore);
  if (entries->empty()) SetLastError(ERROR_FILE_NOT_FOUND);
  return !entries->empty();
}

template <class Data>
void FillCommon(const FindEntry& entry, Data* data) {
  data->dwFileAttributes = entry.info.attributes;
  data->ftCreationTime = entry.info.creation;
  data->ftLastAccessTime = entry.info.lastAccess;
  data->ftLastWriteTime = entry.info.lastWrite;
  // The 64-bit size is split in two: 0x140000000 gives high 1 and low 0x40000000.
  data->nFileSizeHigh = static_cast<DWORD>(entry.info.size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(entry.info.size);
  data->dwReserved0 = 0;
  data->dwReserved1 = 0;
  data->cAlternateFileName[0] = 0;
}

// Fills the record; false when the name does not fit its form.
bool Fill(const FindEntry& entry, WIN32_FIND_DATAW* data) {
  FillCommon(entry, data);
  // Kernel_CopyOut returns the length when the name fits and a size above MAX_PATH when it does
  // not.
  return Kernel_CopyOut<WCHAR>(Kernel_ToUtf16(entry.name), data->cFileName, MAX_PATH) < MAX_PATH;
}

bool Fill(const FindEntry& entry, WIN32_FIND_DATAA* data) {
  FillCommon(entry, data);
  return Kernel_CopyOut<char>(entry.name, data->cFileName, MAX_PATH) < MAX_PATH;
}

template <class Data>
BOOL FindNext(HANDLE handle, Data* data) {
  std::shared_ptr<KernelFind> find = Kernel_Get<KernelFind>(handle, KernelObjectKind::Find);
  if (!find) return FALSE;
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The index moves on before Fill reports, so an entry whose name does not fit is passed over and
  // not tried again.
  while (find->next < find->entries.size())
    if (Fill(find->entries[find->next++], data)) return TRUE;
  SetLastError(ERROR_NO_MORE_FILES);
  return FALSE;
}

template <class Data>
HANDLE FindFirst(const std::string& pattern, Data* data) {
  auto find = std::make_shared<KernelFind>();
  if (!data || pattern.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (!ListMatches(pattern, &find->entries)) return INVALID_HANDLE_VALUE;
  HANDLE handle = Kernel_AddHandle(std::move(find));
  if (FindNext(handle, data)) return handle;
  FindClose(handle);
  // Replaces the ERROR_NO_MORE_FILES that FindNext left, since a first call without a usable entry
  // means nothing was found.
  SetLastError(ERROR_FILE_NOT_FOUND);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE WINAPI FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  return FindFirst(Kernel_ToUtf8(pattern), data);
}

BOOL WINAPI FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) { return FindNext(find, data); }

HANDLE WINAPI FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  return FindFirst(std::string(pattern ? pattern : ""), data);
}

BOOL WINAPI FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data) { return FindNext(find, data); }

BOOL WINAPI FindClose(HANDLE find) { return Kernel_RemoveHandle(find, KernelObjectKind::Find) ? TRUE : FALSE; }
