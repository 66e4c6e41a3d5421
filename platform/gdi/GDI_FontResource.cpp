// The process's added font files.  A file counts as a font when its first
// four bytes are a TrueType or OpenType version tag; a collection ("ttcf")
// holds the number of fonts its header gives.
#include <iterator>
#include <mutex>

#include "platform/codepage/CodePage.h"
#include "platform/gdi/FontResource.h"
#include "platform/kernel/Kernel.h"
#include "platform/module/Module.h"

namespace {

// Lets callers add and remove font files by name and keeps the list of those added in one registry
// shared by the whole process. Adding reads the header to count the fonts, turns the name into a
// full UTF-8 path, and appends an entry under the registry's lock. Removing builds the same kind
// of path and searches for an entry with equal path and flags. GdiFont_AddedFiles hands the list
// to other code.
constexpr DWORD kTagTrueType = 0x00010000u;
constexpr DWORD kTagApple = 0x74727565u;       // "true"
constexpr DWORD kTagOpenType = 0x4F54544Fu;    // "OTTO"
constexpr DWORD kTagCollection = 0x74746366u;  // "ttcf"
constexpr DWORD kCollectionHeaderBytes = 12;
// A collection that claims more than 65536 fonts is turned down as no font file, which also keeps
// the count within an int.
constexpr DWORD kCollectionFontLimit = 0x10000u;

struct FontRegistry {
  std::mutex lock;
  std::vector<AddedFontFile> files;
};
FontRegistry& Registry() {
  // Created on the first call and never deleted, so calls made while static objects are being
  // destroyed still find a live lock and list.
  static FontRegistry* registry = new FontRegistry;
  return *registry;
}

// Font headers are big-endian: the bytes 00 01 00 00 read as 0x00010000, whatever the byte order
// of the machine.
DWORD BigEndian32(const BYTE* p) { return DWORD(p[0]) << 24 | DWORD(p[1]) << 16 | DWORD(p[2]) << 8 | DWORD(p[3]); }

std::string Utf8Of(const WCHAR* text, int length) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(bytes > 0 ? std::size_t(bytes) : 0, '\0');
  if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), bytes, nullptr, nullptr);
  return out;
}

// The full path of a name, relative names taken from the current folder.
std::string FullPathOf(LPCWSTR name) {
  WCHAR buffer[MAX_PATH * 4] = {};
  const DWORD length = GetFullPathNameW(name, std::size(buffer), buffer, nullptr);
  // A result not below the buffer size means the path did not fit; the empty string returned makes
  // AddFontResourceExW add nothing.
  if (length == 0 || length >= std::size(buffer)) return {};
  return Utf8Of(buffer, int(length));
}

// The fonts in the file: 0 when it is not a font file.
int CountFonts(LPCWSTR name) {
  HANDLE file = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  BYTE header[kCollectionHeaderBytes] = {};
  DWORD read = 0;
  const BOOL ok = ReadFile(file, header, sizeof header, &read, nullptr);
  CloseHandle(file);
  // Four bytes settle a single font; a collection needs all twelve, since its count sits at offset
  // 8.
  if (!ok || read < 4) return 0;
  const DWORD tag = BigEndian32(header);
  if (tag == kTagTrueType || tag == kTagApple || tag == kTagOpenType) return 1;
  if (tag != kTagCollection || read < kCollectionHeaderBytes) return 0;
  const DWORD fonts = BigEndian32(header + 8);
  return fonts == 0 || fonts > kCollectionFontLimit ? 0 : int(fonts);
}

}  // namespace

int WINAPI AddFontResourceExW(LPCWSTR name, DWORD flags, LPVOID reserved) {
  if (!name || !*name || reserved) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int fonts = CountFonts(name);
  const std::string path = fonts > 0 ? FullPathOf(name) : std::string();
  if (path.empty()) return 0;
  FontRegistry& registry = Registry();
  // The file is read and the path built before locking, so disk work does not hold up other
  // threads.
  std::lock_guard<std::mutex> hold(registry.lock);
  registry.files.push_back({path, flags, fonts});
  return fonts;
}

BOOL WINAPI RemoveFontResourceExW(LPCWSTR name, DWORD flags, LPVOID reserved) {
  if (!name || !*name || reserved) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string path = FullPathOf(name);
  FontRegistry& registry = Registry();
  std::lock_guard<std::mutex> hold(registry.lock);
  // Adding a file twice makes two entries. The search runs from the newest, and one call removes
  // one entry, so each add needs its own remove with the same flags.
  for (auto it = registry.files.rbegin(); it != registry.files.rend(); ++it) {
    if (it->path == path && it->flags == flags) {
      // The base of a reverse iterator lies one element past the one it refers to, so the iterator
      // is advanced first to erase the matched entry.
      registry.files.erase(std::next(it).base());
      return TRUE;
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

std::vector<AddedFontFile> GdiFont_AddedFiles() {
  FontRegistry& registry = Registry();
  std::lock_guard<std::mutex> hold(registry.lock);
  // The list is copied while the lock is held, so the caller can walk it while others add or
  // remove files.
  return registry.files;
}

const PlatformModuleExport* GdiFont_ModuleExports(std::size_t* count) {
  static const PlatformModuleExport kExports[] = {
      {"gdi32.dll", "AddFontResourceExW", PlatformModule_Proc(&AddFontResourceExW)},
      {"gdi32.dll", "RemoveFontResourceExW", PlatformModule_Proc(&RemoveFontResourceExW)},
  };
  *count = std::size(kExports);
  return kExports;
}
