/*
 * Sorts the file at a path into the answers of ProbeArchiveVersion from the little-endian fields
 * of its first 64 bytes. When the file cannot be opened, the path without its extension is looked
 * up instead.
 */
#include "engine/shell/ArchiveVersionProbe.h"

#include <string>

#include "engine/base/TextUtil.h"
#include "platform/kernel/Kernel.h"

namespace {

constexpr unsigned kHeaderBytes = 64;
constexpr unsigned kMagic = 0x5844;
constexpr unsigned kContainerVersion = 8;
constexpr unsigned kFormatMarkV11 = 300;

std::u16string ToWide(const std::string& text) { return Utf8ToWide(text); }

// 0 when the path without its extension exists, else -1.
int ProbeFolderOfSameName(const std::string& path) {
  const size_t dot = path.rfind('.');
  const std::string stem = dot == std::string::npos ? path : path.substr(0, dot);
  // Any entry of that name counts, file or folder alike, since only the existence of its
  // attributes is tested.
  return GetFileAttributesW(ToWide(stem).c_str()) != INVALID_FILE_ATTRIBUTES ? 0 : -1;
}

unsigned ReadLE(const BYTE* p, int bytes) {
  unsigned v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

int ProbeArchiveVersion(const char* path) {
  if (path == nullptr) return -1;
  const std::string name(path);
  HANDLE file = CreateFileW(ToWide(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ProbeFolderOfSameName(name);
  // Bytes the file does not have count as 0.
  BYTE header[kHeaderBytes] = {};
  DWORD read = 0;
  // An empty file or a failed read leaves the header zero, which fails the magic comparison below
  // and gives -2.
  ReadFile(file, header, kHeaderBytes, &read, nullptr);
  CloseHandle(file);
  if (ReadLE(header, 2) != kMagic) return -2;
  if (ReadLE(header + 2, 2) != kContainerVersion) return 9;
  // Only the upper half of the 32-bit field decides: 0x012C0005 gives 0x012C, which is 300, and so
  // 11.
  const unsigned mark = ReadLE(header + 44, 4) >> 16;
  if (mark == 0) return 10;
  if (mark == kFormatMarkV11) return 11;
  return -3;
}
