// The Windows font platform of the font module: the font object with its
// metrics and kerning pairs, the glyph bitmaps (outlines, glyph indexes of
// supplementary characters and variation sequences, TextOut into a DIB for
// fonts without outlines) and the enumeration of installed faces.
#pragma once

#include "Source/Library/Main/VrFont_Internal.h"
#include "Source/Library/Main/Windows/VrFontWin.h"

struct KERNINGPAIR;

namespace ViRer {

inline constexpr int FONT_ENUM_NAME_LENGTH = 64;
// Kerning pairs read from a face at most; a face with more keeps these.
inline constexpr DWORD FONT_KERNING_PAIR_MAX = 0x20000;

struct FONT_ENUM_CONTEXT {
  WCHAR (*Names)[FONT_ENUM_NAME_LENGTH];  // null: only the found flag
  int NameCount;
  int MaxCount;  // 0: no maximum
  int Found;
  const WCHAR* FaceName;
};

int CreatePlatformFont(const FONT_CREATE_PARAMS* params, FONT_HANDLE_RECORD* font, int faceCheck);
void ReleasePlatformFont(FONT_HANDLE_RECORD* font);
int SetupPlatformGlyphSurface(const FONT_CREATE_PARAMS* params, FONT_HANDLE_RECORD* font);
int BeginGlyphRendering(FONT_HANDLE_RECORD* font);
int RenderPlatformGlyph(FONT_HANDLE_RECORD* font, FONT_GLYPH_SLOT* slot, DWORD code, DWORD selector);
int EndGlyphRendering(FONT_HANDLE_RECORD* font);
void ReleasePlatformFontData(FONT_HANDLE_RECORD* font);
int ListFontNamesOfFace(WCHAR (*names)[FONT_ENUM_NAME_LENGTH], int maxCount, FONT_HANDLE_RECORD* font, int charSet);
int EnumPlatformFontNames(FONT_ENUM_CONTEXT* context, int findMode, int charSet);
// The font's sorted pairs from the platform's: amounts divided by the
// oversampling factor (toward zero, after adding factor / 4), ascending by
// first x 65536 + second, equal keys in the reverse of the platform's order.
void BuildFontKerningPairs(const KERNINGPAIR* pairs, DWORD count, int factor, FONT_KERNING_PAIR* out);
// The Windows character set of a character set index (-1 and above 7:
// unchanged as given).
int FontWindowsCharSet(int charSetIndex);

}  // namespace ViRer
