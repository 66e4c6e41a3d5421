// Character codes: the encodings the library reads and writes text in, the
// library's current narrow and wide codes, per-character services, string
// conversion between any two codes and printf formatting in any code.
//
// A character code is a code-page number.  A character value ("char code")
// is the Unicode scalar for the Unicode codes and the character's bytes read
// big-endian for the others (0x93FA for Shift-JIS 93 FA).
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdarg>
#include <cstddef>

namespace ViRer {

inline constexpr int VR_CHARCODE_SHIFTJIS = 932;
inline constexpr int VR_CHARCODE_GBK = 936;
inline constexpr int VR_CHARCODE_UHC = 949;
inline constexpr int VR_CHARCODE_BIG5 = 950;
inline constexpr int VR_CHARCODE_WINDOWS1252 = 1252;
inline constexpr int VR_CHARCODE_UTF16LE = 1200;
inline constexpr int VR_CHARCODE_UTF16BE = 1201;
inline constexpr int VR_CHARCODE_ISO8859_15 = 32764;
inline constexpr int VR_CHARCODE_ASCII = 32765;
inline constexpr int VR_CHARCODE_UTF32LE = 32766;
inline constexpr int VR_CHARCODE_UTF32BE = 32767;
inline constexpr int VR_CHARCODE_UTF8 = 65001;
// The system's numbers of the same pages are taken as well: 12000 and 12001
// (UTF-32), 28605 (ISO-8859-15) and 20127 (ASCII).

// Returned for bytes that are no character of their code.
inline constexpr DWORD VR_CHARCODE_INVALID_CHAR = 0xFFFFFFFFu;

// The library's current character codes.
struct CharCodeSystemState {
  int InitializeFlag;        // 1 once the defaults are set
  int NarrowCharCodeFormat;  // code of every narrow string handed to the library
  int WideCharCodeFormat;    // code of every 16-bit string (UTF-16LE)
};
extern CharCodeSystemState CharCodeSystem;

// Sets the default codes on first use: wide UTF-16LE, narrow Shift-JIS
// unless a narrow code was selected before.  Returns 0.
int SetupDefaultCharCodeFormat();
// Selects the narrow code; 0, or -1 for a code the library does not know.
int SelectNarrowCharCode(int charCodeFormat);
int GetNarrowCharCodeFormat();  // after SetupDefaultCharCodeFormat
int GetWideCharCodeFormat();
// Font character-set index (0 to 7) of the current narrow code.
int GetFontCharSet();

// 1, 2 or 4 bytes per code unit; -1 for an unknown code.
int CharCode_GetUnitSize(int charCodeFormat);
// Code units up to the terminator; -1 for a null text or an unknown code.
int CharCode_StrLen(int charCodeFormat, const void* text);
int CharStrLen(const char* text);  // bytes, in the current narrow code

// The first character's value (0 at the terminator) and its length in bytes
// (the unit size at the terminator).  Bytes that are no character give
// VR_CHARCODE_INVALID_CHAR and the bytes to step over (at least 1).  A null
// text or an unknown code reads as the end: 0 with 0 bytes.
DWORD CharCode_GetChar(const void* text, int charCodeFormat, int* bytesUsed);
// The same, reading no more than `bytesLeft` bytes (0 left reads as the end).
DWORD CharCode_GetCharBounded(const void* text, std::size_t bytesLeft, int charCodeFormat, int* bytesUsed);
// Writes one character; the bytes written, 0 when it is no character of the
// code or does not fit in `bufferSize` bytes.  A null buffer only measures.
int CharCode_PutChar(DWORD charValue, int charCodeFormat, void* buffer, std::size_t bufferSize);
// Bytes of the first character (1 to 4), 0 at the terminator, -1 for text
// that is not valid in the code.
int CharCode_GetCharBytes(int charCodeFormat, const void* text);

// Unicode scalar of a character value, or VR_CHARCODE_INVALID_CHAR.
DWORD CharCode_CharToUnicode(DWORD charValue, int charCodeFormat);
// Character value of a Unicode scalar, or VR_CHARCODE_INVALID_CHAR when the
// code has no such character.
DWORD CharCode_UnicodeToChar(DWORD unicode, int charCodeFormat);

// A character value of one code in another.  What the destination cannot
// hold, and source bytes that are no character, become U+FFFD, or '?' where
// that is missing too.
DWORD CharCode_ConvertChar(DWORD charValue, int fromCode, int toCode);

// Compares at most `count` characters; <0, 0 or >0 by character value.
int CharCode_StrNCmp(int charCodeFormat, const void* a, const void* b, int count);
// Leading white space, an optional sign and decimal digits; 0 for null.
LONGLONG CharCode_StrToInt64(int charCodeFormat, const void* text);
int CharStrCmp(const char* a, const char* b);

// Converts `sourceLength` units (negative: up to the terminator) and writes
// the result with a terminator into at most `destSize` bytes, whole
// characters only.  Returns the bytes written including the terminator, or
// with a null destination the bytes the whole result needs; -1 for a null
// source or an unknown code.  Characters the destination code cannot hold
// become '?' (U+FFFD in a Unicode code).
int ConvertCharCodeString(const void* source, int sourceLength, int sourceCode, void* dest, std::size_t destSize,
                          int destCode);
int ConvertCharCodeString(const void* source, int sourceCode, void* dest, std::size_t destSize, int destCode);

// printf formatting with the format, the output and plain %s / %c arguments
// in `formatCode`; %hs / %hc take the narrow code, %ls / %lc / %S / %C the
// wide code.  `bufferSize` counts units of `formatCode`; the output is cut
// at a whole character and always terminated.  Returns the units written
// without the terminator, or -1 for bad arguments.
int CharCode_VFormat(int formatCode, int reserved, int narrowCode, int wideCode, void* buffer, std::size_t bufferSize,
                     const void* format, va_list args);

// 16-bit strings in the wide code.
int WideStrLen(const WCHAR* text);
int WideStrCmp(const WCHAR* a, const WCHAR* b);
// Copies with a terminator into `destSize` bytes; 0, or -1 when the text was
// cut (at a whole character) or the arguments are bad.
int WideStrCpyS(WCHAR* dest, std::size_t destSize, const WCHAR* source);

}  // namespace ViRer
