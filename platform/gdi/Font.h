// The part of GDI that text uses: font objects made from a description
// (height, weight, italic flag, character set, face), their metrics, glyph
// bitmaps and kerning pairs, text drawn into DIB sections, glyph indexes and
// the enumeration of the installed faces.  Faces are found through an alias
// table and fontconfig and drawn with FreeType (see docs/fonts.md).
#pragma once

#include <cstddef>
#include <string>

#include "platform/base/WinTypes.h"

struct LOGFONTW {
  LONG lfHeight;  // above 0: the cell height; below 0: the em height
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[32];
};

struct ENUMLOGFONTEXW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[64];
  WCHAR elfStyle[32];
  WCHAR elfScript[32];
};

struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};

struct GLYPHMETRICS {
  UINT gmBlackBoxX;
  UINT gmBlackBoxY;
  POINT gmptGlyphOrigin;  // x from the pen, y from the baseline up to the box top
  short gmCellIncX;
  short gmCellIncY;
};

struct FIXED {
  WORD fract;
  short value;
};
struct MAT2 {
  FIXED eM11, eM12, eM21, eM22;
};

struct KERNINGPAIR {
  WORD wFirst;
  WORD wSecond;
  int iKernAmount;
};
static_assert(sizeof(KERNINGPAIR) == 8);

struct GCP_RESULTSW {
  DWORD lStructSize;
  LPWSTR lpOutString;
  UINT* lpOrder;
  int* lpDx;
  int* lpCaretPos;
  LPSTR lpClass;
  LPWSTR lpGlyphs;
  UINT nGlyphs;
  int nMaxFit;
};

inline constexpr UINT GGO_METRICS = 0;
inline constexpr UINT GGO_BITMAP = 1;
inline constexpr UINT GGO_GRAY4_BITMAP = 5;
inline constexpr UINT GGO_GRAY8_BITMAP = 6;
inline constexpr UINT GGO_GLYPH_INDEX = 0x80;
inline constexpr DWORD GDI_ERROR = 0xFFFFFFFFu;
inline constexpr DWORD GCP_GLYPHSHAPE = 0x10;
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE SHIFTJIS_CHARSET = 128;
inline constexpr BYTE HANGUL_CHARSET = 129;
inline constexpr BYTE GB2312_CHARSET = 134;
inline constexpr BYTE CHINESEBIG5_CHARSET = 136;
inline constexpr DWORD TRUETYPE_FONTTYPE = 4;

using FONTENUMPROCW = int(CALLBACK*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType,
                                     LPARAM parameter);

// A font object; null when no face at all can be had (the face name is kept
// as asked, whatever face stands behind it).
HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                         DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName);
// The metrics of the font selected into the context.
BOOL WINAPI GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// The bitmap of one character (or, with GGO_GLYPH_INDEX, of one glyph of
// the face): one bit per pixel (GGO_BITMAP), 17 or 65 grey levels; rows are
// a multiple of 4 bytes apart.  Returns the bytes needed (pitch x rows) and
// fills the buffer when it is large enough; GDI_ERROR on failure.
DWORD WINAPI GetGlyphOutlineW(HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize,
                              LPVOID buffer, const MAT2* transform);
// The pairs of the face's 'kern' table between characters of the BMP; with
// no buffer the count.
DWORD WINAPI GetKerningPairsW(HDC dc, DWORD count, KERNINGPAIR* pairs);
BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, SIZE* size);
// Draws into the section selected into the context, the top of the cell at
// (x, y); an opaque background fills the text's cell first.
BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int length);
COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
COLORREF WINAPI SetBkColor(HDC dc, COLORREF color);
int WINAPI SetBkMode(HDC dc, int mode);
// With GCP_GLYPHSHAPE: the glyph indexes of the characters of the text
// (surrogate pairs one character).  Width and height of the text in the low
// and high word, 0 on failure.
DWORD WINAPI GetCharacterPlacementW(HDC dc, LPCWSTR text, int count, int maxExtent, GCP_RESULTSW* results, DWORD flags);
// Calls the procedure with an ENUMLOGFONTEXW for every family (and alias)
// of the character set's language, or for the one face named; vertical
// forms ("@" names) of CJK families are listed too.  The last result of the
// procedure.
int WINAPI EnumFontFamiliesExW(HDC dc, LOGFONTW* font, FONTENUMPROCW proc, LPARAM parameter, DWORD flags);

// ---------------------------------------------------------------- stand-in
// The file that a face name and character set resolve to, empty when none;
// for tests and tools.
std::string GdiFont_ResolvedFile(const char16_t* faceName, int charSet);

struct PlatformModuleExport;
const PlatformModuleExport* GdiFontObject_ModuleExports(std::size_t* count);
