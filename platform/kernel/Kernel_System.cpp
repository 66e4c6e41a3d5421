// System information: memory status, processors, the version, the locale,
// the computer name and debug output.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/Kernel_Internal.h"

namespace {

// Answers questions about the machine and its settings from /proc/meminfo, sysconf, gethostname
// and the environment, with a fixed version number. GetUserDefaultLCID chooses between Japanese
// and US English, and the other language functions derive from it. Both GetLocaleInfo forms share
// CopyLocaleText and differ only in the character conversion passed in. Nothing is cached, so a
// later call sees changed values.
constexpr LCID kJapanese = 0x0411;
constexpr LCID kEnglishUS = 0x0409;
constexpr DWORD kInvalidFlags = 1004;
constexpr DWORD kBufferOverflow = 111;
constexpr DWORD kLocaleNoUserOverride = 0x80000000u;
constexpr ULONGLONG kUserAddressSpace = 0x7FFFFFFEFFFFull;

// A "Name:  value kB" line of /proc/meminfo, in bytes (0 when absent).
ULONGLONG MemInfoValue(const char* text, const char* name) {
  const std::size_t length = std::strlen(name);
  for (const char* line = text; line && *line;) {
    // The colon must follow the name directly, so a longer name with the same beginning does not
    // match. "MemTotal:  2000 kB" gives 2048000, since strtoull skips the spaces and stops at the
    // unit.
    if (std::strncmp(line, name, length) == 0 && line[length] == ':')
      return std::strtoull(line + length + 1, nullptr, 10) * 1024ull;
    line = std::strchr(line, '\n');
    if (line) ++line;
  }
  return 0;
}

// The first part of /proc/meminfo, terminated (the lines read come first).
bool ReadMemInfo(char* buffer, std::size_t size) {
  FILE* file = std::fopen("/proc/meminfo", "r");
  if (!file) return false;
  // One byte is held back for the terminator, which the string searches in MemInfoValue rely on.
  const std::size_t n = std::fread(buffer, 1, size - 1, file);
  std::fclose(file);
  buffer[n] = 0;
  return n > 0;
}

bool LocaleIsJapanese() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // The first variable that is set and not empty decides alone: LC_ALL=C with LANG=ja_JP.UTF-8
    // gives false.
    if (value && *value) return std::strncmp(value, "ja", 2) == 0;
  }
  return false;
}

// The text of a locale item, or null when the item is not known.
const char* LocaleText(LCID locale, LCTYPE type) {
  if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT || locale == 0) locale = GetUserDefaultLCID();
  // The low ten bits hold the primary language, so any Japanese sublanguage matches: 0x0411 &
  // 0x3FF is 0x11. Every other language is answered as English.
  const bool japanese = (locale & 0x3FF) == LANG_JAPANESE;
  // The override flag is masked off, so an item gives the same text with or without it.
  switch (type & ~kLocaleNoUserOverride) {
    case LOCALE_SENGLANGUAGE: return japanese ? "Japanese" : "English";
    case LOCALE_SENGCOUNTRY: return japanese ? "Japan" : "United States";
    case LOCALE_SISO639LANGNAME: return japanese ? "ja" : "en";
    case LOCALE_IDEFAULTANSICODEPAGE: return japanese ? "932" : "1252";
    default: return nullptr;
  }
}

// Returns the length with its terminator, or 0 with the last error set. An unknown item and a
// negative size give different errors.
template <class Char>
int CopyLocaleText(LCID locale, LCTYPE type,
                   std::basic_string_view<Char> (*convert)(const char*, std::basic_string<Char>&), Char* buffer,
                   int size) {
  const char* text = LocaleText(locale, type);
  if (!text || size < 0) {
    SetLastError(text ? ERROR_INVALID_PARAMETER : kInvalidFlags);
    return 0;
  }
  // Holds the converted characters that value may view, so it must live until they are copied out.
  std::basic_string<Char> storage;
  const std::basic_string_view<Char> value = convert(text, storage);
  const int needed = static_cast<int>(value.size() + 1);
  // Size 0 only asks for the length: "Japan" returns 6, and the buffer is not touched.
  if (size == 0) return needed;
  if (Kernel_CopyOut(value, buffer, static_cast<DWORD>(size)) >= static_cast<DWORD>(size)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return needed;
}

std::u16string_view Wide(const char* text, std::u16string& storage) {
  // The returned view points into the caller's storage, not into a temporary.
  storage = Kernel_ToUtf16(text);
  return storage;
}

std::string_view Narrow(const char* text, std::string&) { return text; }

bool DebugOutputOn() {
  // Output is off when the variable is unset, empty or exactly "0"; any other value turns it on.
  const char* flag = std::getenv("PLATFORM_DEBUG_OUTPUT");
  return flag && *flag && std::strcmp(flag, "0") != 0;
}

void FillSystemInfo(SYSTEM_INFO* info) {
  std::memset(info, 0, sizeof *info);
#if defined(__aarch64__)
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
#else
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
#endif
  const long page = sysconf(_SC_PAGESIZE);
  const long processors = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf returns -1 when it cannot tell, hence the fallbacks of 4096 bytes here and one
  // processor below.
  info->dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
  info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(kUserAddressSpace);
  info->dwNumberOfProcessors = processors > 0 ? static_cast<DWORD>(processors) : 1;
  const DWORD maskBits = info->dwNumberOfProcessors < 64 ? info->dwNumberOfProcessors : 64;
  // Eight processors give 0xFF. Shifting a 64-bit value by 64 is undefined, so a full mask is
  // written out separately.
  info->dwActiveProcessorMask = maskBits == 64 ? ~DWORD_PTR{0} : (DWORD_PTR{1} << maskBits) - 1;
  info->dwAllocationGranularity = 65536;
}

template <class Info>
BOOL FillVersion(Info* info) {
  // The caller must fill in the size field first; a larger structure is accepted, a smaller one
  // refused.
  if (!info || info->dwOSVersionInfoSize < sizeof(Info)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = 10;
  info->dwMinorVersion = 0;
  info->dwBuildNumber = 19041;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  info->szCSDVersion[0] = 0;
  return TRUE;
}

}  // namespace

BOOL WINAPI GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
  // The length must match exactly, and the caller sets it before the call.
  if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char text[8192];
  if (!ReadMemInfo(text, sizeof text)) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  const ULONGLONG total = MemInfoValue(text, "MemTotal");
  ULONGLONG available = MemInfoValue(text, "MemAvailable");
  // MemInfoValue gives 0 for an absent line, in which case free memory stands in for available
  // memory.
  if (available == 0) available = MemInfoValue(text, "MemFree");
  // Without this cap, an available figure above the total would make the unsigned load calculation
  // below wrap around.
  if (available > total) available = total;
  status->ullTotalPhys = total;
  status->ullAvailPhys = available;
  // The page file figures count physical memory plus swap.
  status->ullTotalPageFile = total + MemInfoValue(text, "SwapTotal");
  status->ullAvailPageFile = available + MemInfoValue(text, "SwapFree");
  status->ullTotalVirtual = kUserAddressSpace;
  status->ullAvailVirtual = kUserAddressSpace;
  status->ullAvailExtendedVirtual = 0;
  // With 16 GB in total and 4 GB available the load is 100 - 25 = 75. A total of 0 is caught to
  // avoid dividing by zero.
  status->dwMemoryLoad = total ? static_cast<DWORD>(100 - available * 100 / total) : 0;
  return TRUE;
}

void WINAPI GetSystemInfo(SYSTEM_INFO* info) {
  if (info) FillSystemInfo(info);
}

void WINAPI GetNativeSystemInfo(SYSTEM_INFO* info) { GetSystemInfo(info); }

BOOL WINAPI GetVersionExA(OSVERSIONINFOA* info) { return FillVersion(info); }

BOOL WINAPI GetVersionExW(OSVERSIONINFOW* info) { return FillVersion(info); }

LCID WINAPI GetUserDefaultLCID() { return LocaleIsJapanese() ? kJapanese : kEnglishUS; }

LCID WINAPI GetSystemDefaultLCID() { return GetUserDefaultLCID(); }

LANGID WINAPI GetUserDefaultLangID() { return static_cast<LANGID>(GetUserDefaultLCID()); }

LANGID WINAPI GetSystemDefaultLangID() { return GetUserDefaultLangID(); }

LANGID WINAPI GetUserDefaultUILanguage() { return GetUserDefaultLangID(); }

int WINAPI GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR buffer, int size) {
  return CopyLocaleText<WCHAR>(locale, type, &Wide, buffer, size);
}

int WINAPI GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR buffer, int size) {
  return CopyLocaleText<char>(locale, type, &Narrow, buffer, size);
}

BOOL WINAPI GetComputerNameW(LPWSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char host[256] = {};
  // The zeroed array and the byte held back keep the name terminated even if it is cut short.
  if (gethostname(host, sizeof host - 1) != 0) std::strcpy(host, "localhost");
  const std::u16string name = Kernel_ToUtf16(host);
  const DWORD written = Kernel_CopyOut<WCHAR>(name, buffer, *size);
  // On failure the size becomes the room needed with the terminator, such as 5 for "node", so the
  // caller can retry with a larger buffer. A null buffer takes the same way out.
  if (written >= *size || !buffer) {
    *size = static_cast<DWORD>(name.size() + 1);
    SetLastError(kBufferOverflow);
    return FALSE;
  }
  *size = written;
  return TRUE;
}

void WINAPI OutputDebugStringW(LPCWSTR text) {
  // The text is written as given; no newline is added.
  if (text && DebugOutputOn()) std::fputs(Kernel_ToUtf8(text).c_str(), stderr);
}

void WINAPI OutputDebugStringA(LPCSTR text) {
  if (text && DebugOutputOn()) std::fputs(text, stderr);
}
