// Code-page conversion between multibyte and wide (UTF-16) text.
//
// Supported code pages: 932 (Shift-JIS with the vendor extensions), 936 (GBK),
// 949 (Unified Hangul), 950 (Big5), 1252, 28605 (ISO-8859-15), 20127
// (US-ASCII), 65001 (UTF-8), 1200 / 1201 (UTF-16 little / big endian) and
// 12000 / 12001 (UTF-32 little / big endian).  CP_ACP, CP_OEMCP and
// CP_THREAD_ACP name the system code page, 932.
//
// Both conversions follow the usual rules: a source length of -1 takes the
// text up to and including its terminator; a destination size of 0 asks for
// the needed size; a destination that is too small fails with 0 and
// ERROR_INSUFFICIENT_BUFFER and nothing is written past its end.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/kernel/Kernel.h"

// Last-error values of the conversions besides those of the kernel header.
inline constexpr DWORD ERROR_INVALID_FLAGS = 1004;
inline constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_OEMCP = 1;
inline constexpr UINT CP_THREAD_ACP = 3;
inline constexpr UINT CP_UTF8 = 65001;

// MultiByteToWideChar flags.
inline constexpr DWORD MB_PRECOMPOSED = 0x01;
inline constexpr DWORD MB_COMPOSITE = 0x02;
inline constexpr DWORD MB_USEGLYPHCHARS = 0x04;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x08;

// WideCharToMultiByte flags.
inline constexpr DWORD WC_COMPOSITECHECK = 0x200;
inline constexpr DWORD WC_DISCARDNS = 0x10;
inline constexpr DWORD WC_SEPCHARS = 0x20;
inline constexpr DWORD WC_DEFAULTCHAR = 0x40;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;
inline constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar);
int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, BOOL* lpUsedDefaultChar);
UINT WINAPI GetACP();
UINT WINAPI GetOEMCP();
BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar);
BOOL WINAPI IsValidCodePage(UINT CodePage);
