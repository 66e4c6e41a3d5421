// The font module as its callers see it: font handles and the default font,
// their settings, image glyphs, and the measuring and drawing of strings.
// The records, the glyph cache, glyph rendering, font data images and the
// layout the module's own files share are in VrFont_Internal.h.
#pragma once

#include "platform/base/WinTypes.h"

namespace ViRer {

inline constexpr int DEFAULT_FONT_HANDLE = -2;
// Characters of a face name, the terminator included.
inline constexpr int FONT_NAME_LENGTH = 256;

inline constexpr int VR_FONTTYPE_NORMAL = 0;
inline constexpr int VR_FONTTYPE_EDGE = 1;
inline constexpr int VR_FONTTYPE_ANTIALIASING = 2;
inline constexpr int VR_FONTTYPE_ANTIALIASING_EDGE = 3;
inline constexpr int VR_FONTTYPE_ANTIALIASING_4X4 = 18;
inline constexpr int VR_FONTTYPE_ANTIALIASING_EDGE_4X4 = 19;
inline constexpr int VR_FONTTYPE_ANTIALIASING_8X8 = 34;
inline constexpr int VR_FONTTYPE_ANTIALIASING_EDGE_8X8 = 35;
inline constexpr int VR_FONTTYPE_ANTIALIASING_16X16 = 50;
inline constexpr int VR_FONTTYPE_ANTIALIASING_EDGE_16X16 = 51;

// ---- handles and the default font ---------------------------------------
int CreateFontToHandle(const char* faceName, int size, int thickness, int fontType, int charSet, int edgeSize,
                       int italic, int wantedHandle);
int DeleteAllFontHandles();
int DeleteFontToHandle(int handle);
int IsValidFontHandle(int handle);
int IsFontTextureCached(int handle);
int GetFontNominalSize(int handle);
int GetFontSpaceToHandle(int handle);
int SetFontSpaceToHandle(int space, int handle);
int GetFontStateToHandle(WCHAR* faceName, int* size, int* thickness, int handle, int* fontType, int* charSet,
                         int* edgeSize, int* italic);
int SetFontDeletedFlagPointer(int handle, int* flag);
int GetFontCharCodeFormat(int handle);
int SetDefaultFontName(const char* faceName, int charSet);
int SetDefaultFontNameW(const WCHAR* faceName, int charSet);
int SetDefaultFontSize(int size);
int SetDefaultFontThickness(int thickness);
int SetDefaultFontType(int type);
int SetDefaultFontState(const WCHAR* faceName, int size, int thickness, int fontType, int charSet, int edgeSize,
                        int italic);
int SetFontSpace(int space);
int SetFontCacheUsesTexture(int flag);
int SetFontCacheCharCount(int count);
// 0, or -1 when already started.
int InitializeFontSystem();
// 0, or -1 when not started: every font goes with the type.
int TerminateFontSystem();
int IsFontSystemStarted();
int RestoreAllFontHandles();
// 1 while the default font is the built-in fallback font.
int IsDefaultFontFallback();

// ---- image glyphs ----------------------------------------------------------
int AddFontImageGlyph(int handle, const char* character, int graph, int xOffset, int yOffset, int advance);
int AddFontImageGlyphW(int handle, const WCHAR* character, int graph, int xOffset, int yOffset, int advance);

// ---- measuring and drawing ---------------------------------------------
int DrawStringToFontHandle(int x, int y, const char* text, unsigned color, int handle, unsigned edgeColor,
                           int vertical);
int DrawWideStringToFontHandle(int x, int y, const WCHAR* text, int length, unsigned color, int handle,
                               unsigned edgeColor, int vertical);
int DrawStringDefaultFont(int x, int y, const char* text, unsigned color, unsigned edgeColor);
int DrawFormattedString(int x, int y, unsigned color, const char* format, ...);
int DrawScaledStringToFontHandle(float x, float y, double scaleX, double scaleY, const char* text, unsigned color,
                                 int handle, unsigned edgeColor, int vertical);
int DrawScaledWideStringCore(int x, int y, double scaleX, double scaleY, const WCHAR* text, int length, unsigned color,
                             int handle, unsigned edgeColor, int vertical);
int DrawScaledWideStringCoreF(float x, float y, double scaleX, double scaleY, const WCHAR* text, int length,
                              unsigned color, int handle, unsigned edgeColor, int vertical);
int DrawRotatedStringToFontHandle(int x, int y, double scaleX, double scaleY, double centerX, double centerY,
                                  double angle, unsigned color, int handle, unsigned edgeColor, int vertical,
                                  const char* text);
int DrawRotatedWideStringCore(int x, int y, double scaleX, double scaleY, double centerX, double centerY, double angle,
                              unsigned color, int handle, unsigned edgeColor, int vertical, const WCHAR* text,
                              int length);
int GetStringWidthToFontHandle(const char* text, int length, int handle, int vertical);
int GetStringWidthDefaultFont(const char* text, int length, int vertical);
int GetWideStringWidthToFontHandle(const WCHAR* text, int length, int limit, int handle, int vertical);
int GetScaledStringWidthToFontHandle(double scaleX, const char* text, int length, int limit, int handle, int vertical);

}  // namespace ViRer
