// Loading of the system-function table and the wrappers that prefer the
// wide entry and fall back to the narrow one.
#include "Source/Library/Main/Windows/VrWinAPI.h"

#include <cstring>
#include <string>
#include <vector>

#include "Source/Library/Main/VrChar.h"
#include "platform/kernel/Kernel.h"
#include "platform/module/Module.h"

namespace ViRer {

WinAPITable g_WinAPI;

namespace {

constexpr int kMaxModules = 16;
constexpr int kUTF16LE = 1200;
constexpr UINT kGlyphIndexFormat = 0x0080;

struct LoadedModule {
  const char* name;
  HMODULE module;
};
LoadedModule g_Modules[kMaxModules];
int g_ModuleCount = 0;

// Guards loading and releasing, which other threads may meet on first use.
class TableGuard {
 public:
  TableGuard() { EnterCriticalSection(&Section()); }
  ~TableGuard() { LeaveCriticalSection(&Section()); }

 private:
  static CRITICAL_SECTION& Section() {
    struct Holder {
      CRITICAL_SECTION section;
      Holder() { InitializeCriticalSection(&section); }
    };
    static Holder holder;
    return holder.section;
  }
};

void ReleaseLocked() {
  for (int i = 0; i < g_ModuleCount; ++i) FreeLibrary(g_Modules[i].module);
  g_ModuleCount = 0;
  g_WinAPI = WinAPITable{};
}

HMODULE FindOrLoadModule(const char* name) {
  for (int i = 0; i < g_ModuleCount; ++i)
    if (std::strcmp(g_Modules[i].name, name) == 0) return g_Modules[i].module;
  HMODULE module = LoadLibraryA(name);
  if (module != nullptr && g_ModuleCount < kMaxModules) g_Modules[g_ModuleCount++] = {name, module};
  return module;
}

void StoreSlot(std::size_t offset, FARPROC proc) {
  std::memcpy(reinterpret_cast<char*>(&g_WinAPI) + offset, &proc, sizeof(proc));
}

int NarrowCode() {
  SetupDefaultCharCodeFormat();
  return GetNarrowCharCodeFormat();
}

// Wide text (length in units, -1 up to the terminator) in the current narrow
// code, terminated; the bytes without the terminator.
int WideToNarrow(LPCWSTR text, int length, std::vector<char>& out) {
  const int units = length < 0 ? static_cast<int>(std::char_traits<char16_t>::length(text)) : length;
  out.assign(static_cast<std::size_t>(units) * 4 + 4, 0);
  ConvertCharCodeString(text, units, kUTF16LE, out.data(), static_cast<int>(out.size()), NarrowCode());
  return static_cast<int>(std::strlen(out.data()));
}

// The narrow character value GDI's narrow entries take for one UTF-16 code:
// a single byte, or lead byte and trail byte; 0 when it has no such form.
UINT NarrowCharacterValue(UINT character) {
  const char16_t unit[2] = {static_cast<char16_t>(character), 0};
  std::vector<char> bytes;
  const int count = WideToNarrow(unit, 1, bytes);
  if (count == 1) return static_cast<unsigned char>(bytes[0]);
  if (count == 2)
    return (static_cast<UINT>(static_cast<unsigned char>(bytes[0])) << 8) | static_cast<unsigned char>(bytes[1]);
  return 0;
}

}  // namespace

int LoadSystemFunctionTable() {
  TableGuard guard;
  ReleaseLocked();
  std::size_t count = 0;
  const WinAPITableEntry* entries = WinAPI_GetTableEntries(&count);
  for (std::size_t i = 0; i < count; ++i) {
    HMODULE module = FindOrLoadModule(entries[i].moduleName);
    StoreSlot(entries[i].slotOffset, module != nullptr ? GetProcAddress(module, entries[i].entryName) : nullptr);
  }
  g_WinAPI.useWideFunctions = g_WinAPI.CreateFontWFunc != nullptr ? 1 : 0;
  g_WinAPI.loaded = 1;
  return 0;
}

int EnsureSystemFunctionTable() {
  if (g_WinAPI.loaded) return 0;
  TableGuard guard;
  if (g_WinAPI.loaded) return 0;
  LoadSystemFunctionTable();
  if (g_WinAPI.SetProcessDpiAwarenessFunc != nullptr) g_WinAPI.SetProcessDpiAwarenessFunc(1);
  return 0;
}

void ReleaseSystemFunctionTable() {
  TableGuard guard;
  ReleaseLocked();
}

HFONT WinAPI_CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                         DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName) {
  EnsureSystemFunctionTable();
  if (g_WinAPI.useWideFunctions)
    return g_WinAPI.CreateFontWFunc(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                    charSet, outPrecision, clipPrecision, quality, pitchAndFamily, faceName);
  if (g_WinAPI.CreateFontAFunc == nullptr) return nullptr;
  std::vector<char> face;
  if (faceName != nullptr) WideToNarrow(faceName, -1, face);
  return g_WinAPI.CreateFontAFunc(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                                  outPrecision, clipPrecision, quality, pitchAndFamily,
                                  faceName != nullptr ? face.data() : nullptr);
}

DWORD WinAPI_GetGlyphOutlineW(HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize,
                              LPVOID buffer, const MAT2* transform) {
  EnsureSystemFunctionTable();
  if (g_WinAPI.GetGlyphOutlineWFunc != nullptr)
    return g_WinAPI.GetGlyphOutlineWFunc(dc, character, format, metrics, bufferSize, buffer, transform);
  if (g_WinAPI.GetGlyphOutlineAFunc == nullptr) return WINAPI_GDI_ERROR;
  UINT narrow = character;
  if ((format & kGlyphIndexFormat) == 0) {
    if (character > 0xFFFF || (narrow = NarrowCharacterValue(character)) == 0) return WINAPI_GDI_ERROR;
  }
  return g_WinAPI.GetGlyphOutlineAFunc(dc, narrow, format, metrics, bufferSize, buffer, transform);
}

BOOL WinAPI_GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
  EnsureSystemFunctionTable();
  if (g_WinAPI.GetTextMetricsWFunc == nullptr) return FALSE;
  return g_WinAPI.GetTextMetricsWFunc(dc, metrics);
}

BOOL WinAPI_GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, SIZE* size) {
  EnsureSystemFunctionTable();
  if (g_WinAPI.GetTextExtentPoint32WFunc != nullptr) return g_WinAPI.GetTextExtentPoint32WFunc(dc, text, length, size);
  if (g_WinAPI.GetTextExtentPoint32AFunc == nullptr || length < 0) return FALSE;
  std::vector<char> narrow;
  const int bytes = WideToNarrow(text, length, narrow);
  return g_WinAPI.GetTextExtentPoint32AFunc(dc, narrow.data(), bytes, size);
}

BOOL WinAPI_TextOutW(HDC dc, int x, int y, LPCWSTR text, int length) {
  EnsureSystemFunctionTable();
  if (g_WinAPI.TextOutWFunc != nullptr) return g_WinAPI.TextOutWFunc(dc, x, y, text, length);
  if (g_WinAPI.TextOutAFunc == nullptr || length < 0) return FALSE;
  std::vector<char> narrow;
  const int bytes = WideToNarrow(text, length, narrow);
  return g_WinAPI.TextOutAFunc(dc, x, y, narrow.data(), bytes);
}

DWORD WinAPI_GetCharacterPlacementW(HDC dc, LPCWSTR text, int count, int maxExtent, GCP_RESULTSW* results,
                                    DWORD flags) {
  EnsureSystemFunctionTable();
  if (g_WinAPI.GetCharacterPlacementWFunc == nullptr) return 0;
  return g_WinAPI.GetCharacterPlacementWFunc(dc, text, count, maxExtent, results, flags);
}

int WinAPI_EnumFontFamiliesExW(HDC dc, LOGFONTW* font, WinAPI_FontEnumProcW proc, LPARAM parameter, DWORD flags) {
  EnsureSystemFunctionTable();
  if (g_WinAPI.EnumFontFamiliesExWFunc == nullptr) return 0;
  return g_WinAPI.EnumFontFamiliesExWFunc(dc, font, proc, parameter, flags);
}

BOOL WinAPI_GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) {
  EnsureSystemFunctionTable();
  if (g_WinAPI.GetMonitorInfoWFunc != nullptr) return g_WinAPI.GetMonitorInfoWFunc(monitor, info);
  if (g_WinAPI.GetMonitorInfoAFunc == nullptr || info == nullptr) return FALSE;
  // The monitor record: size, two rectangles and flags (40 bytes), then in
  // the extended form a 32-character device name, wide (104 bytes in all)
  // or narrow (72 bytes in all).
  constexpr DWORD kBaseSize = 40, kWideExSize = 104, kNarrowExSize = 72, kNameChars = 32;
  DWORD wantedSize = 0;
  std::memcpy(&wantedSize, info, sizeof(wantedSize));
  if (wantedSize != kBaseSize && wantedSize != kWideExSize) return FALSE;
  unsigned char narrow[kNarrowExSize] = {};
  const DWORD narrowSize = wantedSize == kWideExSize ? kNarrowExSize : kBaseSize;
  std::memcpy(narrow, &narrowSize, sizeof(narrowSize));
  if (!g_WinAPI.GetMonitorInfoAFunc(monitor, reinterpret_cast<MONITORINFO*>(narrow))) return FALSE;
  unsigned char* out = reinterpret_cast<unsigned char*>(info);
  std::memcpy(out + 4, narrow + 4, kBaseSize - 4);
  if (wantedSize == kWideExSize) {
    char name[kNameChars + 1] = {};
    std::memcpy(name, narrow + kBaseSize, kNameChars);
    char16_t wide[kNameChars] = {};
    ConvertCharCodeString(name, -1, NarrowCode(), wide, sizeof(wide), kUTF16LE);
    wide[kNameChars - 1] = 0;
    std::memcpy(out + kBaseSize, wide, sizeof(wide));
  }
  return TRUE;
}

BOOL WinAPI_DeleteFileW(LPCWSTR path) {
  EnsureSystemFunctionTable();
  if (g_WinAPI.DeleteFileWFunc != nullptr) return g_WinAPI.DeleteFileWFunc(path);
  if (g_WinAPI.DeleteFileAFunc == nullptr) return FALSE;
  std::vector<char> narrow;
  WideToNarrow(path, -1, narrow);
  return g_WinAPI.DeleteFileAFunc(narrow.data());
}

}  // namespace ViRer
