// The library's data-archive container: a 64-byte header, member data, and a
// member table (optionally LZ-packed and key-scrambled) at the end.  Also the
// library's LZ format and its Base64 text.  The byte layouts are written down
// in docs/formats.md.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/WinTypes.h"

namespace ViRer {

inline constexpr WORD VRA_MAGIC = 0x5844;  // "DX"
inline constexpr WORD VRA_VERSION = 8;
inline constexpr DWORD VRA_HEADER_SIZE = 64;
inline constexpr DWORD VRA_NAME_CODEPAGE = 65001;  // member names are UTF-8

// Header flags (low 16 bits of the u32 at 36).
inline constexpr DWORD VRA_HEADER_TABLE_PACKED = 0x1;
inline constexpr DWORD VRA_HEADER_KEYED = 0x2;
// Engine format marks (upper 16 bits of the u32 at 44).
inline constexpr DWORD VRA_FORMAT_MARK_V10 = 0;
inline constexpr DWORD VRA_FORMAT_MARK_V11 = 300;

// Member flags.
inline constexpr DWORD VRA_MEMBER_PACKED = 0x1;
inline constexpr DWORD VRA_MEMBER_KEYED = 0x2;
inline constexpr DWORD VRA_MEMBER_FOLDER = 0x4;

// The key text used when an open passes none.
inline constexpr const char* VRA_DEFAULT_KEY_TEXT = "ViRer-Archive-Default-Key";

// The fixed header fields, decoded.
struct VRA_Header {
  WORD Magic;
  WORD Version;
  DWORD HeaderSize;
  ULONGLONG TablePosition;
  ULONGLONG TableStoredSize;
  ULONGLONG TableSize;
  DWORD NameCodePage;
  DWORD Flags;
  DWORD KeyCheck;
  DWORD FormatMark;
};

// One member as the table gives it.  Name points into the archive's table
// (UTF-8, "/" between levels, not terminated).
struct VRA_FileEntry {
  const char* Name;
  DWORD NameLength;
  DWORD Flags;
  ULONGLONG Position;    // of the stored bytes, from the start of the archive
  ULONGLONG StoredSize;  // bytes in the archive
  ULONGLONG Size;        // bytes once unpacked
  ULONGLONG Key;         // scrambling key of this member (0 when not keyed)
};

// One open archive.
struct VRA_Archive {
  const BYTE* Image;    // whole archive in memory, or null (file-backed)
  ULONGLONG ImageSize;  // size of the archive file
  BYTE* OwnedImage;     // the copy made when opening with the copy flag
  BYTE* Table;          // the unpacked member table
  VRA_FileEntry* Entries;
  int EntryCount;
  ULONGLONG KeySeed;
  int Keyed;
  DWORD FormatMark;
  int Opened;
};

// ---------------------------------------------------------------- container
void VRA_InitializeArchive(VRA_Archive* archive);
// Checks magic, version and sizes of a 64-byte header; 0, or -1.
int VRA_ParseHeader(const void* bytes, ULONGLONG size, VRA_Header* header);
// Opens an archive held in memory.  A null or empty key text means the
// default key.  With copyFlag 0 the image is used in place and must outlive
// the archive.  0, or -1 for a damaged archive or a wrong key.
int VRA_OpenFromMemory(VRA_Archive* archive, const void* image, ULONGLONG size, const char* keyText, int copyFlag,
                       int reserved1 = 0, int reserved2 = 0);
// Opens an archive whose image stays in a file: the caller read the header
// and the stored table (header.TableStoredSize bytes at header.TablePosition);
// Image stays null.  0, or -1.
int VRA_OpenFromTable(VRA_Archive* archive, const void* header64, const void* storedTable, ULONGLONG fileSize,
                      const char* keyText);
void VRA_TerminateArchive(VRA_Archive* archive);

// Looks a member up by path in the given code page (65001 UTF-8, 32765 ASCII,
// 1200 UTF-16LE, 932 Shift-JIS...); "\" counts as "/" and letters match regardless of case.
// 0 with the position and stored size of its bytes, -1 when absent.
int VRA_FindFileInfo(const VRA_Archive* archive, int codePage, const void* path, LONGLONG* position, LONGLONG* size);
const VRA_FileEntry* VRA_FindEntry(const VRA_Archive* archive, int codePage, const void* path);
const VRA_FileEntry* VRA_FindEntryUtf8(const VRA_Archive* archive, const char* path, size_t length);
const BYTE* VRA_GetMemoryImage(const VRA_Archive* archive);

// Unscrambles and unpacks a member's stored bytes (entry->StoredSize of them)
// into output (entry->Size bytes).  The stored bytes are left as they were.
// 0, or -1 for damaged data.
int VRA_DecodeMember(const VRA_FileEntry* entry, const void* stored, void* output);
// The same into a new tracked block of entry->Size + extraBytes bytes; a
// packed member's pack is checked whole before that much is allocated.  Null
// for damaged data, for a member larger than sizeLimit (the reader's limit,
// refused before anything is allocated) or when no memory is left.
BYTE* VRA_UnpackMember(const VRA_FileEntry* entry, const void* stored, size_t extraBytes, ULONGLONG sizeLimit);
// The first headBytes bytes of a packed member (all of it when it is
// shorter) unscrambled and unpacked into output: their number, or -1 for
// damaged data or a member that is not packed.
LONGLONG VRA_DecodeMemberHead(const VRA_FileEntry* entry, const void* stored, void* output, ULONGLONG headBytes);

// ---------------------------------------------------------------- names
// Folds one byte of a path for comparison: ASCII letters to lower case, "\" to "/".
inline char VRA_FoldChar(char c) {
  if (c == '\\') return '/';
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}
// Converts a terminated path in any character code to UTF-8 in at most
// capacity - 1 bytes (not terminated); the length, or -1.
LONGLONG VRA_PathToUtf8(int codePage, const void* path, char* out, size_t capacity);
// 1 when both UTF-8 paths are the same under VRA_FoldChar.
int VRA_SamePath(const char* a, size_t aLength, const char* b, size_t bLength);

// ---------------------------------------------------------------- key
// The 64-bit seed of a key text (null or empty: the default key text).
ULONGLONG VRA_KeySeedFromText(const char* keyText);
// The header's key check value for a seed.
DWORD VRA_KeyCheck(ULONGLONG seed);
// The key of one member (its UTF-8 path, folded) and of the member table.
ULONGLONG VRA_MemberKey(ULONGLONG seed, const char* name, size_t length);
ULONGLONG VRA_TableKey(ULONGLONG seed);
// XORs length bytes that sit at byte offset `offset` of a member with the
// member's key stream; applying it twice restores the bytes.
void VRA_ScrambleBytes(ULONGLONG key, ULONGLONG offset, void* data, size_t length);

// ---------------------------------------------------------------- LZ
inline constexpr DWORD VRA_LZ_HEADER_SIZE = 9;
// Unpacks data of the 9-byte-header LZ format.  With a null output, the
// unpacked size from the header.  Otherwise the pack is unpacked into output,
// which must hold that size; the packed size in the header bounds what is
// read.  -1 for a damaged pack (nothing is ever written past the unpacked
// size).
int VRA_LZDecode(const void* packed, void* output);
// The same with the real sizes of both buffers; -1 also when the pack claims
// more than sourceSize or its unpacked size exceeds outputCapacity.
LONGLONG VRA_LZDecodeBounded(const void* packed, ULONGLONG sourceSize, void* output, ULONGLONG outputCapacity);
// Unpacks only the first headBytes bytes (all of them when the pack holds
// fewer) into output: their number, or -1 when the pack is damaged before
// them.  Lets a reader look at a member's start without unpacking it whole.
LONGLONG VRA_LZDecodeHead(const void* packed, ULONGLONG sourceSize, void* output, ULONGLONG headBytes);

// Walks a pack's tokens without unpacking them: 0 when the pack is whole
// (within sourceSize bytes) and unpacks to the size its header gives, -1
// otherwise.  Lets a reader refuse a damaged pack before it allocates for
// the size the header claims.
int VRA_LZCheck(const void* packed, ULONGLONG sourceSize);

// ---------------------------------------------------------------- Base64
// Decodes the library's Base64 text: six characters with the decoded size,
// then standard Base64 ("=" padded).  With a null output, the size.  The
// output may be the text's own storage.  -1 for damaged text.
int DecodeBase64Text(const char* text, void* output);

}  // namespace ViRer
