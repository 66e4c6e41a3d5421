// The table of system functions: every Windows function the library calls
// at run time is looked up once by name in its module and kept in a slot
// of WinAPITable.  A slot stays null when its module or entry is missing;
// the WinAPI_* wrappers then fall back to the narrow entry or fail.
#pragma once

#include <cstddef>

#include "platform/base/WinTypes.h"

// Records of the system interfaces that the slots pass through by pointer;
// their layouts belong to the platform headers that define them.
struct TEXTMETRICW;
struct TEXTMETRICA;
struct GLYPHMETRICS;
struct MAT2;
struct LOGFONTW;
struct GCP_RESULTSW;
struct KERNINGPAIR;
struct BITMAPINFO;
struct MONITORINFO;
struct SCRIPT_CONTROL;
struct SCRIPT_STATE;
struct SCRIPT_ITEM;
struct SCRIPT_ANALYSIS;
struct SCRIPT_VISATTR;

namespace ViRer {

inline constexpr DWORD WINAPI_GDI_ERROR = 0xFFFFFFFFu;

using WinAPI_TimerProc = void(CALLBACK*)(HWND window, UINT message, UINT_PTR id, DWORD time);
using WinAPI_FontEnumProcW = int(CALLBACK*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType,
                                            LPARAM parameter);

struct WinAPITable {
  // kernel32.dll
  void(WINAPI* SleepFunc)(DWORD milliSeconds);
  BOOL(WINAPI* DeleteFileWFunc)(LPCWSTR path);
  BOOL(WINAPI* DeleteFileAFunc)(LPCSTR path);
  // winmm.dll
  DWORD(WINAPI* timeGetTimeFunc)();
  // shcore.dll
  HRESULT(WINAPI* SetProcessDpiAwarenessFunc)(int awareness);
  HRESULT(WINAPI* GetDpiForMonitorFunc)(HMONITOR monitor, int type, UINT* dpiX, UINT* dpiY);
  // user32.dll
  BOOL(WINAPI* IsWindowFunc)(HWND window);
  BOOL(WINAPI* GetClientRectFunc)(HWND window, RECT* rect);
  BOOL(WINAPI* GetWindowRectFunc)(HWND window, RECT* rect);
  UINT_PTR(WINAPI* SetTimerFunc)(HWND window, UINT_PTR id, UINT elapse, WinAPI_TimerProc proc);
  HDC(WINAPI* GetDCFunc)(HWND window);
  int(WINAPI* ReleaseDCFunc)(HWND window, HDC dc);
  int(WINAPI* FillRectFunc)(HDC dc, const RECT* rect, HBRUSH brush);
  HWND(WINAPI* GetDesktopWindowFunc)();
  BOOL(WINAPI* GetMonitorInfoWFunc)(HMONITOR monitor, MONITORINFO* info);
  BOOL(WINAPI* GetMonitorInfoAFunc)(HMONITOR monitor, MONITORINFO* info);
  // gdi32.dll
  HBRUSH(WINAPI* CreateSolidBrushFunc)(COLORREF color);
  HGDIOBJ(WINAPI* GetStockObjectFunc)(int index);
  BOOL(WINAPI* DeleteObjectFunc)(HGDIOBJ object);
  HDC(WINAPI* CreateCompatibleDCFunc)(HDC dc);
  HBITMAP(WINAPI* CreateDIBSectionFunc)
  (HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
  int(WINAPI* GetObjectWFunc)(HANDLE object, int size, LPVOID buffer);
  int(WINAPI* GetObjectAFunc)(HANDLE object, int size, LPVOID buffer);
  HGDIOBJ(WINAPI* SelectObjectFunc)(HDC dc, HGDIOBJ object);
  int(WINAPI* SetDIBitsToDeviceFunc)(HDC dc, int x, int y, DWORD width, DWORD height, int srcX, int srcY,
                                     UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
  int(WINAPI* StretchDIBitsFunc)(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                                 int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
  BOOL(WINAPI* DeleteDCFunc)(HDC dc);
  DWORD(WINAPI* GetKerningPairsWFunc)(HDC dc, DWORD count, KERNINGPAIR* pairs);
  COLORREF(WINAPI* SetTextColorFunc)(HDC dc, COLORREF color);
  COLORREF(WINAPI* SetBkColorFunc)(HDC dc, COLORREF color);
  int(WINAPI* SetBkModeFunc)(HDC dc, int mode);
  HFONT(WINAPI* CreateFontWFunc)
  (int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline, DWORD strikeOut,
   DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName);
  HFONT(WINAPI* CreateFontAFunc)
  (int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline, DWORD strikeOut,
   DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
  DWORD(WINAPI* GetGlyphOutlineWFunc)
  (HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize, LPVOID buffer, const MAT2* transform);
  DWORD(WINAPI* GetGlyphOutlineAFunc)
  (HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize, LPVOID buffer, const MAT2* transform);
  BOOL(WINAPI* GetTextMetricsWFunc)(HDC dc, TEXTMETRICW* metrics);
  BOOL(WINAPI* GetTextMetricsAFunc)(HDC dc, TEXTMETRICA* metrics);
  BOOL(WINAPI* GetTextExtentPoint32WFunc)(HDC dc, LPCWSTR text, int length, SIZE* size);
  BOOL(WINAPI* GetTextExtentPoint32AFunc)(HDC dc, LPCSTR text, int length, SIZE* size);
  BOOL(WINAPI* TextOutWFunc)(HDC dc, int x, int y, LPCWSTR text, int length);
  BOOL(WINAPI* TextOutAFunc)(HDC dc, int x, int y, LPCSTR text, int length);
  DWORD(WINAPI* GetCharacterPlacementWFunc)
  (HDC dc, LPCWSTR text, int count, int maxExtent, GCP_RESULTSW* results, DWORD flags);
  int(WINAPI* EnumFontFamiliesExWFunc)(HDC dc, LOGFONTW* font, WinAPI_FontEnumProcW proc, LPARAM parameter,
                                       DWORD flags);
  // usp10.dll (may be missing)
  HRESULT(WINAPI* ScriptItemizeFunc)
  (const WCHAR* text, int length, int maxItems, const SCRIPT_CONTROL* control, const SCRIPT_STATE* state,
   SCRIPT_ITEM* items, int* itemCount);
  HRESULT(WINAPI* ScriptShapeFunc)
  (HDC dc, void** cache, const WCHAR* text, int length, int maxGlyphs, SCRIPT_ANALYSIS* analysis, WORD* glyphs,
   WORD* clusters, SCRIPT_VISATTR* attributes, int* glyphCount);
  // dwmapi.dll
  HRESULT(WINAPI* DwmEnableCompositionFunc)(UINT action);
  // ole32.dll
  HRESULT(WINAPI* CoInitializeExFunc)(LPVOID reserved, DWORD mode);
  void(WINAPI* CoUninitializeFunc)();
  HRESULT(WINAPI* CoCreateInstanceFunc)
  (const GUID& classId, void* outer, DWORD context, const GUID& interfaceId, void** object);
  // mfplat.dll and mfreadwrite.dll: callers cast to the entry's own type
  FARPROC MFStartupFunc;
  FARPROC MFShutdownFunc;
  FARPROC MFCreateMediaTypeFunc;
  FARPROC MFCreateAttributesFunc;
  FARPROC MFCreateAsyncResultFunc;
  FARPROC MFInvokeCallbackFunc;
  FARPROC MFCreateWaveFormatExFromMFMediaTypeFunc;
  FARPROC MFCreateSourceReaderFromURLFunc;
  FARPROC MFCreateSourceReaderFromByteStreamFunc;

  // 1 once LoadSystemFunctionTable ran; 1 when the wide font functions are
  // present (else the narrow ones are used).
  int loaded;
  int useWideFunctions;
};

extern WinAPITable g_WinAPI;

// One named entry of the table: its module, its name and its slot.
struct WinAPITableEntry {
  const char* moduleName;
  const char* entryName;
  std::size_t slotOffset;
};
// The entries in load order (VrWinAPI_Table.cpp).
const WinAPITableEntry* WinAPI_GetTableEntries(std::size_t* count);

// Loads every slot by name; 0.  Safe to call again (it reloads).
int LoadSystemFunctionTable();
// Loads the table when its loaded flag is clear and then calls
// SetProcessDpiAwareness(1) when the table holds it; 0.
int EnsureSystemFunctionTable();
// Clears every slot and frees the modules loaded for them.
void ReleaseSystemFunctionTable();

HFONT WinAPI_CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                         DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName);
// The size, or WINAPI_GDI_ERROR.  The narrow form serves glyph indexes and
// single-byte characters.
DWORD WinAPI_GetGlyphOutlineW(HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize,
                              LPVOID buffer, const MAT2* transform);
BOOL WinAPI_GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
BOOL WinAPI_GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, SIZE* size);
BOOL WinAPI_TextOutW(HDC dc, int x, int y, LPCWSTR text, int length);
// Wide only: 0 without the wide entry.
DWORD WinAPI_GetCharacterPlacementW(HDC dc, LPCWSTR text, int count, int maxExtent, GCP_RESULTSW* results, DWORD flags);
int WinAPI_EnumFontFamiliesExW(HDC dc, LOGFONTW* font, WinAPI_FontEnumProcW proc, LPARAM parameter, DWORD flags);
BOOL WinAPI_GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);
BOOL WinAPI_DeleteFileW(LPCWSTR path);

}  // namespace ViRer
