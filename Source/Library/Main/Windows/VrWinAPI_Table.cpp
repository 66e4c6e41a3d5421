// The names of the system functions and the modules that hold them, in
// load order.  Wide entries come before their narrow fallbacks.
#include <cstddef>

#include "Source/Library/Main/Windows/VrWinAPI.h"

namespace ViRer {

#define WINAPI_ENTRY(module, name) \
  { module, #name, offsetof(WinAPITable, name##Func) }

static const WinAPITableEntry kWinAPIEntries[] = {
    WINAPI_ENTRY("kernel32.dll", Sleep),
    WINAPI_ENTRY("kernel32.dll", DeleteFileW),
    WINAPI_ENTRY("kernel32.dll", DeleteFileA),
    WINAPI_ENTRY("winmm.dll", timeGetTime),
    WINAPI_ENTRY("shcore.dll", SetProcessDpiAwareness),
    WINAPI_ENTRY("shcore.dll", GetDpiForMonitor),
    WINAPI_ENTRY("user32.dll", IsWindow),
    WINAPI_ENTRY("user32.dll", GetClientRect),
    WINAPI_ENTRY("user32.dll", GetWindowRect),
    WINAPI_ENTRY("user32.dll", SetTimer),
    WINAPI_ENTRY("user32.dll", GetDC),
    WINAPI_ENTRY("user32.dll", ReleaseDC),
    WINAPI_ENTRY("user32.dll", FillRect),
    WINAPI_ENTRY("user32.dll", GetDesktopWindow),
    WINAPI_ENTRY("user32.dll", GetMonitorInfoW),
    WINAPI_ENTRY("user32.dll", GetMonitorInfoA),
    WINAPI_ENTRY("gdi32.dll", CreateSolidBrush),
    WINAPI_ENTRY("gdi32.dll", GetStockObject),
    WINAPI_ENTRY("gdi32.dll", DeleteObject),
    WINAPI_ENTRY("gdi32.dll", CreateCompatibleDC),
    WINAPI_ENTRY("gdi32.dll", CreateDIBSection),
    WINAPI_ENTRY("gdi32.dll", GetObjectW),
    WINAPI_ENTRY("gdi32.dll", GetObjectA),
    WINAPI_ENTRY("gdi32.dll", SelectObject),
    WINAPI_ENTRY("gdi32.dll", SetDIBitsToDevice),
    WINAPI_ENTRY("gdi32.dll", StretchDIBits),
    WINAPI_ENTRY("gdi32.dll", DeleteDC),
    WINAPI_ENTRY("gdi32.dll", GetKerningPairsW),
    WINAPI_ENTRY("gdi32.dll", SetTextColor),
    WINAPI_ENTRY("gdi32.dll", SetBkColor),
    WINAPI_ENTRY("gdi32.dll", SetBkMode),
    WINAPI_ENTRY("gdi32.dll", CreateFontW),
    WINAPI_ENTRY("gdi32.dll", CreateFontA),
    WINAPI_ENTRY("gdi32.dll", GetGlyphOutlineW),
    WINAPI_ENTRY("gdi32.dll", GetGlyphOutlineA),
    WINAPI_ENTRY("gdi32.dll", GetTextMetricsW),
    WINAPI_ENTRY("gdi32.dll", GetTextMetricsA),
    WINAPI_ENTRY("gdi32.dll", GetTextExtentPoint32W),
    WINAPI_ENTRY("gdi32.dll", GetTextExtentPoint32A),
    WINAPI_ENTRY("gdi32.dll", TextOutW),
    WINAPI_ENTRY("gdi32.dll", TextOutA),
    WINAPI_ENTRY("gdi32.dll", GetCharacterPlacementW),
    WINAPI_ENTRY("gdi32.dll", EnumFontFamiliesExW),
    WINAPI_ENTRY("usp10.dll", ScriptItemize),
    WINAPI_ENTRY("usp10.dll", ScriptShape),
    WINAPI_ENTRY("dwmapi.dll", DwmEnableComposition),
    WINAPI_ENTRY("ole32.dll", CoInitializeEx),
    WINAPI_ENTRY("ole32.dll", CoUninitialize),
    WINAPI_ENTRY("ole32.dll", CoCreateInstance),
    WINAPI_ENTRY("mfplat.dll", MFStartup),
    WINAPI_ENTRY("mfplat.dll", MFShutdown),
    WINAPI_ENTRY("mfplat.dll", MFCreateMediaType),
    WINAPI_ENTRY("mfplat.dll", MFCreateAttributes),
    WINAPI_ENTRY("mfplat.dll", MFCreateAsyncResult),
    WINAPI_ENTRY("mfplat.dll", MFInvokeCallback),
    WINAPI_ENTRY("mfplat.dll", MFCreateWaveFormatExFromMFMediaType),
    WINAPI_ENTRY("mfreadwrite.dll", MFCreateSourceReaderFromURL),
    WINAPI_ENTRY("mfreadwrite.dll", MFCreateSourceReaderFromByteStream),
};

#undef WINAPI_ENTRY

const WinAPITableEntry* WinAPI_GetTableEntries(std::size_t* count) {
  *count = sizeof(kWinAPIEntries) / sizeof(kWinAPIEntries[0]);
  return kWinAPIEntries;
}

}  // namespace ViRer
