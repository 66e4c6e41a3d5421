// The archive container: header checks, the member table, look-up by path and
// member decoding.
#include "Source/Library/Main/VrArchive_.h"

#include <cstring>

#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

namespace {

// Bytes of one table entry besides its name: name length, flags, position,
// stored size, size.
constexpr ULONGLONG kEntryFixedBytes = 4 + 4 + 8 + 8 + 8;
// Largest table accepted (a sanity bound against damaged headers; some two
// million members).
constexpr ULONGLONG kMaxTableSize = 64ull << 20;

// The readers assemble little-endian values byte by byte, so p needs no alignment and the host's
// byte order does not matter: bytes 0x44 0x58 give 0x5844.
WORD ReadU16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD ReadU32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}
ULONGLONG ReadU64(const BYTE* p) {
  return static_cast<ULONGLONG>(ReadU32(p)) | (static_cast<ULONGLONG>(ReadU32(p + 4)) << 32);
}

// Drops the leading "/", "\\" and "./" of a path: they name the archive's
// top level, both in a query and in a member name of the table.
void SkipTopLevelMarks(const char** path, size_t* length) {
  // Repeats until no mark is left, so ".//a/b" becomes "a/b". A "." counts only with a slash
  // behind it: "../a" and ".cfg" stay as they are.
  while (*length > 0 &&
         (VRA_FoldChar((*path)[0]) == '/' || (*length > 1 && (*path)[0] == '.' && VRA_FoldChar((*path)[1]) == '/'))) {
    const size_t skip = (*path)[0] == '.' ? 2 : 1;
    *path += skip;
    *length -= skip;
  }
}

// Unscrambles and unpacks the stored table into archive->Table.
bool LoadTable(VRA_Archive* archive, const VRA_Header& header, const BYTE* stored) {
  // Works on a copy because unscrambling changes bytes in place and the stored table belongs to
  // the caller. The extra byte keeps the request above zero for an empty table.
  BYTE* work = static_cast<BYTE*>(AllocTrackedMemory(header.TableStoredSize + 1, "VrArchive_", __LINE__));
  if (work == nullptr) return false;
  MemCopy(work, stored, header.TableStoredSize);
  if (archive->Keyed) VRA_ScrambleBytes(VRA_TableKey(archive->KeySeed), 0, work, header.TableStoredSize);
  if ((header.Flags & VRA_HEADER_TABLE_PACKED) == 0) {
    // ParseEntries walks TableSize bytes, so an unpacked table has to be exactly that long in its
    // stored form.
    if (header.TableStoredSize != header.TableSize) {
      FreeTrackedMemory(work);
      return false;
    }
    // The work copy itself becomes the table; from here VRA_TerminateArchive frees it.
    archive->Table = work;
    return true;
  }
  // The pack must make the table's size before that much is allocated.
  if (VRA_LZCheck(work, header.TableStoredSize) != 0 ||
      VRA_LZDecodeBounded(work, header.TableStoredSize, nullptr, 0) != static_cast<LONGLONG>(header.TableSize)) {
    FreeTrackedMemory(work);
    return false;
  }
  BYTE* table = static_cast<BYTE*>(AllocTrackedMemory(header.TableSize + 1, "VrArchive_", __LINE__));
  const bool ok = table != nullptr && VRA_LZDecodeBounded(work, header.TableStoredSize, table, header.TableSize) ==
                                          static_cast<LONGLONG>(header.TableSize);
  FreeTrackedMemory(work);
  if (!ok) {
    FreeTrackedMemory(table);
    return false;
  }
  archive->Table = table;
  return true;
}

// Reads the entries of the unpacked table; every member must lie inside the
// archive file.
bool ParseEntries(VRA_Archive* archive, ULONGLONG tableSize) {
  if (tableSize < 4) return false;
  const BYTE* p = archive->Table;
  const BYTE* end = p + tableSize;
  const ULONGLONG count = ReadU32(p);
  p += 4;
  // Bounds the count by what the table could hold before the entry array is allocated. With a
  // 100-byte table, (100 - 4) / 32 = 3, so a count of 4 is refused.
  if (count > (tableSize - 4) / kEntryFixedBytes) return false;
  archive->Entries =
      static_cast<VRA_FileEntry*>(AllocTrackedMemoryZero((count + 1) * sizeof(VRA_FileEntry), "VrArchive_", __LINE__));
  if (archive->Entries == nullptr) return false;
  for (ULONGLONG i = 0; i < count; ++i) {
    if (static_cast<ULONGLONG>(end - p) < kEntryFixedBytes) return false;
    VRA_FileEntry& e = archive->Entries[i];
    e.NameLength = ReadU32(p);
    // The check above guarantees at least 32 bytes are left, so this subtraction cannot wrap. It
    // also leaves 28 bytes after the name for the fixed fields read below.
    if (e.NameLength > static_cast<ULONGLONG>(end - p) - kEntryFixedBytes) return false;
    // The name is not copied: it points into archive->Table, which must live as long as the
    // entries.
    e.Name = reinterpret_cast<const char*>(p + 4);
    p += 4 + e.NameLength;
    e.Flags = ReadU32(p);
    e.Position = ReadU64(p + 4);
    e.StoredSize = ReadU64(p + 12);
    e.Size = ReadU64(p + 20);
    p += 28;
    // Compared by subtraction because Position + StoredSize could overflow. With an image of 1000
    // bytes and Position 900, a StoredSize of 100 passes and 101 fails. ImageSize has to be set
    // before this runs.
    if (e.Position > archive->ImageSize || e.StoredSize > archive->ImageSize - e.Position) return false;
    // VRA_DecodeMember copies StoredSize bytes of an unpacked member into a buffer of Size bytes,
    // so it relies on the two being equal.
    if ((e.Flags & VRA_MEMBER_PACKED) == 0 && e.StoredSize != e.Size) return false;
    if ((e.Flags & VRA_MEMBER_PACKED) != 0 && e.Size > 0xFFFFFFFFull) return false;  // beyond any pack's size field
    if (e.Flags & VRA_MEMBER_KEYED) {
      // Without a keyed header no seed was derived, so there is nothing to build the member's key
      // from.
      if (!archive->Keyed) return false;
      e.Key = VRA_MemberKey(archive->KeySeed, e.Name, e.NameLength);
    }
    // The key comes from the name as stored; look-ups see it without the
    // top-level marks, as they see their own paths.
    size_t nameLength = e.NameLength;
    SkipTopLevelMarks(&e.Name, &nameLength);
    e.NameLength = static_cast<DWORD>(nameLength);
  }
  // Set only after every entry has passed, so a table with one bad entry is refused as a whole.
  archive->EntryCount = static_cast<int>(count);
  return true;
}

}  // namespace

// Run this before the first open: a failed open frees whatever the pointers hold. On an open
// archive it would drop them without freeing; use VRA_TerminateArchive there.
void VRA_InitializeArchive(VRA_Archive* archive) {
  if (archive != nullptr) MemFill(archive, 0, sizeof(*archive));
}

// size is the length of the whole archive, not of the bytes passed in; only the first 64 are read.
// On -1 the header may already be filled in.
int VRA_ParseHeader(const void* bytes, ULONGLONG size, VRA_Header* header) {
  if (bytes == nullptr || header == nullptr || size < VRA_HEADER_SIZE) return -1;
  const BYTE* p = static_cast<const BYTE*>(bytes);
  header->Magic = ReadU16(p);
  header->Version = ReadU16(p + 2);
  header->HeaderSize = ReadU32(p + 4);
  header->TablePosition = ReadU64(p + 8);
  header->TableStoredSize = ReadU64(p + 16);
  header->TableSize = ReadU64(p + 24);
  header->NameCodePage = ReadU32(p + 32);
  header->Flags = ReadU32(p + 36) & 0xFFFF;
  header->KeyCheck = ReadU32(p + 40);
  header->FormatMark = ReadU32(p + 44) >> 16;
  if (header->Magic != VRA_MAGIC || header->Version != VRA_VERSION) return -1;
  if (header->HeaderSize != VRA_HEADER_SIZE || header->NameCodePage != VRA_NAME_CODEPAGE) return -1;
  // The position is tested against size first, so the subtraction that follows cannot wrap.
  if (header->TablePosition < VRA_HEADER_SIZE || header->TablePosition > size ||
      header->TableStoredSize > size - header->TablePosition) {
    return -1;
  }
  // LoadTable allocates by both sizes, so they are capped here.
  if (header->TableSize > kMaxTableSize || header->TableStoredSize > kMaxTableSize) return -1;
  return 0;
}

int VRA_OpenFromTable(VRA_Archive* archive, const void* header64, const void* storedTable, ULONGLONG fileSize,
                      const char* keyText) {
  if (archive == nullptr || storedTable == nullptr) return -1;
  VRA_Header header;
  if (VRA_ParseHeader(header64, fileSize, &header) != 0) return -1;
  archive->ImageSize = fileSize;
  archive->FormatMark = header.FormatMark;
  archive->Keyed = (header.Flags & VRA_HEADER_KEYED) ? 1 : 0;
  if (archive->Keyed) {
    archive->KeySeed = VRA_KeySeedFromText(keyText);
    // Compared before the table is touched, so a wrong key is refused without allocating anything
    // here.
    if (VRA_KeyCheck(archive->KeySeed) != header.KeyCheck) return -1;
  }
  if (!LoadTable(archive, header, static_cast<const BYTE*>(storedTable)) || !ParseEntries(archive, header.TableSize)) {
    VRA_TerminateArchive(archive);
    return -1;
  }
  // Look-ups refuse an archive until this is set, which happens only after table and entries are
  // complete.
  archive->Opened = 1;
  return 0;
}

int VRA_OpenFromMemory(VRA_Archive* archive, const void* image, ULONGLONG size, const char* keyText, int copyFlag, int,
                       int) {
  if (archive == nullptr || image == nullptr) return -1;
  VRA_Header header;
  // Parsed here for TablePosition; VRA_OpenFromTable parses the header again for its own use.
  if (VRA_ParseHeader(image, size, &header) != 0) return -1;
  const BYTE* bytes = static_cast<const BYTE*>(image);
  if (copyFlag) {
    archive->OwnedImage = static_cast<BYTE*>(AllocTrackedMemory(size, "VrArchive_", __LINE__));
    if (archive->OwnedImage == nullptr) return -1;
    MemCopy(archive->OwnedImage, image, size);
    bytes = archive->OwnedImage;
  }
  if (VRA_OpenFromTable(archive, bytes, bytes + header.TablePosition, size, keyText) != 0) {
    // VRA_OpenFromTable returns on a wrong key without releasing anything, so the image copy made
    // above is freed here.
    VRA_TerminateArchive(archive);
    return -1;
  }
  archive->Image = bytes;
  return 0;
}

// Invalidates every entry pointer a look-up returned, and the names in them. An image opened
// without the copy flag stays with the caller. The final zeroing clears Opened and leaves the
// record ready for another open.
void VRA_TerminateArchive(VRA_Archive* archive) {
  if (archive == nullptr) return;
  FreeTrackedMemory(archive->Entries);
  FreeTrackedMemory(archive->Table);
  FreeTrackedMemory(archive->OwnedImage);
  VRA_InitializeArchive(archive);
}

LONGLONG VRA_PathToUtf8(int codePage, const void* path, char* out, size_t capacity) {
  if (path == nullptr || out == nullptr) return -1;
  // The first conversion only measures. The count includes the terminator, so "a/b" needs 4, fits
  // a capacity of 4 and returns 3.
  const int need = ConvertCharCodeString(path, -1, codePage, nullptr, 0, VR_CHARCODE_UTF8);
  if (need < 1 || static_cast<size_t>(need) > capacity) return -1;
  const int written = ConvertCharCodeString(path, -1, codePage, out, capacity, VR_CHARCODE_UTF8);
  return written < 1 ? -1 : written - 1;
}

int VRA_SamePath(const char* a, size_t aLength, const char* b, size_t bLength) {
  // Folding maps one byte to one byte, so paths of different length can never match. Bytes outside
  // ASCII are compared as they are: "Data\A.PNG" equals "data/a.png", but accented letters keep
  // their case.
  if (aLength != bLength) return 0;
  for (size_t i = 0; i < aLength; ++i) {
    if (VRA_FoldChar(a[i]) != VRA_FoldChar(b[i])) return 0;
  }
  return 1;
}

const VRA_FileEntry* VRA_FindEntryUtf8(const VRA_Archive* archive, const char* path, size_t length) {
  if (archive == nullptr || !archive->Opened || path == nullptr) return nullptr;
  SkipTopLevelMarks(&path, &length);
  // A linear scan in table order; when two members have the same folded path, the first one wins.
  // Folder members are returned as well. The pointer stays valid until the archive is terminated.
  for (int i = 0; i < archive->EntryCount; ++i) {
    const VRA_FileEntry& e = archive->Entries[i];
    if (VRA_SamePath(e.Name, e.NameLength, path, length)) return &e;
  }
  return nullptr;
}

const VRA_FileEntry* VRA_FindEntry(const VRA_Archive* archive, int codePage, const void* path) {
  if (path == nullptr) return nullptr;
  // Room for 2047 UTF-8 bytes and the terminator; a longer path is reported as absent.
  char utf8[2048];
  const LONGLONG length = VRA_PathToUtf8(codePage, path, utf8, sizeof(utf8));
  if (length < 0) return nullptr;
  return VRA_FindEntryUtf8(archive, utf8, static_cast<size_t>(length));
}

int VRA_FindFileInfo(const VRA_Archive* archive, int codePage, const void* path, LONGLONG* position, LONGLONG* size) {
  const VRA_FileEntry* e = VRA_FindEntry(archive, codePage, path);
  // Folders count as absent here, unlike in VRA_FindEntry. On -1 neither output is written, and
  // either pointer may be null.
  if (e == nullptr || (e->Flags & VRA_MEMBER_FOLDER)) return -1;
  if (position != nullptr) *position = static_cast<LONGLONG>(e->Position);
  if (size != nullptr) *size = static_cast<LONGLONG>(e->StoredSize);
  return 0;
}

const BYTE* VRA_GetMemoryImage(const VRA_Archive* archive) { return archive != nullptr ? archive->Image : nullptr; }

namespace {

// The member's stored pack, unscrambled into a work copy (*work, to be
// freed) when the member is keyed; null when no memory is left.
const void* UnscrambledPack(const VRA_FileEntry* entry, const void* stored, BYTE** work) {
  *work = nullptr;
  // A member without a key needs no copy, so the caller's own bytes are returned and *work stays
  // null. Callers therefore free *work and never the returned pointer.
  if ((entry->Flags & VRA_MEMBER_KEYED) == 0) return stored;
  *work = static_cast<BYTE*>(AllocTrackedMemory(entry->StoredSize + 1, "VrArchive_", __LINE__));
  if (*work == nullptr) return nullptr;
  MemCopy(*work, stored, entry->StoredSize);
  VRA_ScrambleBytes(entry->Key, 0, *work, entry->StoredSize);
  return *work;
}

}  // namespace

int VRA_DecodeMember(const VRA_FileEntry* entry, const void* stored, void* output) {
  if (entry == nullptr || stored == nullptr || (output == nullptr && entry->Size > 0)) return -1;
  if ((entry->Flags & VRA_MEMBER_PACKED) == 0) {
    // An unpacked member is unscrambled directly in the output after copying, so it needs no work
    // copy and the stored bytes stay unchanged.
    MemCopy(output, stored, entry->StoredSize);
    if (entry->Flags & VRA_MEMBER_KEYED) VRA_ScrambleBytes(entry->Key, 0, output, entry->StoredSize);
    return 0;
  }
  BYTE* work = nullptr;
  const void* pack = UnscrambledPack(entry, stored, &work);
  const LONGLONG n = pack != nullptr ? VRA_LZDecodeBounded(pack, entry->StoredSize, output, entry->Size) : -1;
  FreeTrackedMemory(work);
  // The unpacked length must equal the table's Size; a pack that yields fewer bytes is refused
  // too. After -1 the output may be partly written and must not be used.
  return n == static_cast<LONGLONG>(entry->Size) ? 0 : -1;
}

LONGLONG VRA_DecodeMemberHead(const VRA_FileEntry* entry, const void* stored, void* output, ULONGLONG headBytes) {
  if (entry == nullptr || stored == nullptr || output == nullptr || (entry->Flags & VRA_MEMBER_PACKED) == 0) return -1;
  BYTE* work = nullptr;
  // A keyed member is copied and unscrambled over its full StoredSize even for a short head, so
  // the cost follows the stored size and not headBytes.
  const void* pack = UnscrambledPack(entry, stored, &work);
  const LONGLONG n = pack != nullptr ? VRA_LZDecodeHead(pack, entry->StoredSize, output, headBytes) : -1;
  FreeTrackedMemory(work);
  return n;
}

BYTE* VRA_UnpackMember(const VRA_FileEntry* entry, const void* stored, size_t extraBytes, ULONGLONG sizeLimit) {
  // Tested first, so an entry claiming a huge Size costs no memory.
  if (entry == nullptr || stored == nullptr || entry->Size > sizeLimit) return nullptr;
  BYTE* work = nullptr;
  const bool packed = (entry->Flags & VRA_MEMBER_PACKED) != 0;
  // Only a pack has to be readable for the check below. An unpacked member passes through as
  // stored, and VRA_DecodeMember unscrambles it later.
  const void* pack = packed ? UnscrambledPack(entry, stored, &work) : stored;
  // A pack is walked before its unpacked size is allocated.
  const bool whole =
      pack != nullptr &&
      (!packed || (VRA_LZCheck(pack, entry->StoredSize) == 0 &&
                   VRA_LZDecodeBounded(pack, entry->StoredSize, nullptr, 0) == static_cast<LONGLONG>(entry->Size)));
  // Size 100 with extraBytes 2 allocates 102 bytes; decoding fills the first 100 and this method
  // leaves the last 2 unwritten.
  BYTE* output =
      whole ? static_cast<BYTE*>(AllocTrackedMemory(entry->Size + extraBytes, "VrArchive_", __LINE__)) : nullptr;
  // The work copy served only the check. VRA_DecodeMember starts again from stored and makes its
  // own, so pack must not be used past this point.
  FreeTrackedMemory(work);
  if (output != nullptr && VRA_DecodeMember(entry, stored, output) != 0) {
    FreeTrackedMemory(output);
    output = nullptr;
  }
  return output;
}

}  // namespace ViRer
