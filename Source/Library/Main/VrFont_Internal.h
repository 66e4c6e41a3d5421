// What the font module's own files share: the handle type, the records of
// font handles, glyph slots, kerning pairs, font data metrics and glyphs,
// the glyph cache, glyph rendering, font data images and the layout of
// strings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrFont.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrMemImg.h"
#include "platform/base/WinTypes.h"

namespace ViRer {


inline constexpr int FONT_HANDLE_TYPE = 8;
inline constexpr int FONT_HANDLE_MAX = 256;

inline constexpr int FONT_CACHE_SLOT_MAX = 2024;
inline constexpr int FONT_EXTENDED_GLYPH_MAX = 1024;
inline constexpr int FONT_IMAGE_GLYPH_MAX = 256;

// 4, 8 or 16 for the oversampled types, else 1.
int FontOversampleFactor(int type);
inline bool FontHasEdge(int type) { return (type & 1) != 0; }
inline bool FontIsAntialiased(int type) { return (type & 2) != 0; }

struct FONT_CREATE_PARAMS {
  int MemoryCacheFlag;  // 1 keeps the cache in memory under Direct3D too
  int CacheCharCount;   // 0: from the glyph size
};

struct FONT_KERNING_PAIR {
  DWORD First;
  DWORD Second;
  int Amount;
  DWORD Reserved;
};
static_assert(sizeof(FONT_KERNING_PAIR) == 16);

struct FONT_CODE_INDEX_ENTRY;

struct FONT_GLYPH_SLOT {
  DWORD Code;
  DWORD Selector;  // 0 or U+E0100..U+E01EF
  BYTE InUse;
  BYTE ImageGlyph;
  short XOffset;
  short YOffset;
  short Advance;
  WORD Width;
  WORD Height;
  int SlotNumber;  // an image glyph: its graph handle
  int CellColumn;
  int CellRow;
  FONT_KERNING_PAIR* Kerning;
  int KerningCount;
  FONT_CODE_INDEX_ENTRY* IndexEntry;
};

struct FONT_CODE_INDEX_ENTRY {
  int Cached;
  FONT_GLYPH_SLOT* Slot;
};

// The 64-byte metrics block, as in the font data header.
#pragma pack(push, 1)
struct FONT_METRICS {
  WORD Thickness;
  WORD Size;
  WORD Height;
  WORD ExtraHeight;
  BYTE Italic;
  BYTE Reserved0;
  WORD MaxWidth;
  WORD CharSet;
  WORD CodePage;  // 0xFFFF: none
  short Ascent;
  BYTE Reserved1[2];
  DWORD KerningCount;
  BYTE Reserved2[40];
};
#pragma pack(pop)
static_assert(sizeof(FONT_METRICS) == 64);

struct FONT_DATA_GLYPH {
  DWORD Code;
  BYTE Packed;
  BYTE Reserved0;
  short XOffset;
  short TopOffset;
  short Advance;
  WORD Width;
  WORD Height;
  DWORD BitmapOffset;
  DWORD Pitch;
  BYTE Reserved1[8];
};
static_assert(sizeof(FONT_DATA_GLYPH) == 32);

struct FONT_PLATFORM_DATA {
  int TextOutFlag;  // 1: no outlines, glyphs drawn with TextOut into the DIB
  HBITMAP Dib;
  BYTE* DibPixels;
  int DibPitch;
  HFONT Font;
  BYTE* WorkBuffer;
  size_t WorkBufferSize;
};

struct FONT_HANDLE_RECORD {
  HandleHeader Header;
  FONT_PLATFORM_DATA* Platform;
  int* DeletedFlag;  // set to 1 when the font is deleted
  int FromFontData;
  // The font data image: one block with the copy, the unpacked header, the
  // code index, the extended list and the decode buffer.
  BYTE* DataBlock;
  size_t DataSize;
  const BYTE* DataHeader;
  const FONT_DATA_GLYPH* DataGlyphs;
  const BYTE* DataGlyphBase;
  int DataGlyphKind;  // 0, 4 or 8
  const FONT_DATA_GLYPH** DataCodeIndex;
  const FONT_DATA_GLYPH** DataExtended;
  int DataExtendedCount;
  BYTE* DecodeBuffer;
  size_t DecodeBufferSize;
  // The glyph cache.
  FONT_GLYPH_SLOT Slots[FONT_CACHE_SLOT_MAX + 1];
  FONT_CODE_INDEX_ENTRY CodeIndex[65536];
  int ExtendedCount;
  FONT_GLYPH_SLOT* Extended[FONT_EXTENDED_GLYPH_MAX];
  int NextSlot;
  int SlotCount;
  BYTE* MemoryPixels;
  int MemoryPitch;
  int MemoryBits;
  FONT_KERNING_PAIR* KerningPairs;
  int ImageGlyphCount;
  FONT_GLYPH_SLOT ImageGlyphs[FONT_IMAGE_GLYPH_MAX];
  char FaceNameA[FONT_NAME_LENGTH];
  WCHAR FaceNameW[FONT_NAME_LENGTH];
  FONT_METRICS Metrics;
  int Space;
  int FontType;
  int EdgeSize;
  BASEIMAGE EdgeBrush;  // edge sizes above 4
  int CacheWidth, CacheHeight;
  int CellsPerColumn;
  BYTE* WorkBuffer;
  size_t WorkBufferSize;
  int CacheGraph;
  int EdgeGraph;
  int CacheGraphPending;
  BASEIMAGE CacheImage;
  int CacheBits;
  float GraphWidthF, GraphHeightF;
  float GraphWidthInv, GraphHeightInv;
  int Dirty;
  RECT DirtyRect;
  int TextureCache;
  int FaceCheck;  // the character set was resolved from the narrow code
  FONT_PLATFORM_DATA PlatformData;
};

// ---- handles and the default font ---------------------------------------
// The record of a font handle (-2: the default font, built when needed), or
// null.
FONT_HANDLE_RECORD* GetFontHandleRecord(int handle);
int CaptureFontCreateParams(FONT_CREATE_PARAMS* params);
int CreateFontHandleCore(const FONT_CREATE_PARAMS* params, const WCHAR* faceName, int size, int thickness, int fontType,
                         int charSet, int edgeSize, int italic, int wantedHandle, int async);
int SetupFontHandle(const FONT_CREATE_PARAMS* params, int handle, const WCHAR* faceName, int size, int thickness,
                    int fontType, int charSet, int edgeSize, int italic, int async);
int EnsureDefaultFontHandle();
int SetupDefaultFont();
// The ideographic space in the wide character code.
DWORD GetFontWideSpaceCode();
// Makes the edge brush of an edge size above 4; 0 or -1.
int MakeFontEdgeBrush(FONT_HANDLE_RECORD* font);

// ---- glyph cache ------------------------------------------------------------
int SetupGlyphCache(const FONT_CREATE_PARAMS* params, FONT_HANDLE_RECORD* font, int async);
int CreateGlyphCacheGraph(FONT_HANDLE_RECORD* font, int async);
void ResetGlyphCache(FONT_HANDLE_RECORD* font);
FONT_GLYPH_SLOT* CacheGlyphs(int count, const DWORD* codes, const DWORD* selectors, FONT_HANDLE_RECORD* font);
int CacheStringGlyphs(FONT_HANDLE_RECORD* font, const WCHAR* text, int length, DWORD* codes, DWORD* selectors,
                      int* charCount);
FONT_GLYPH_SLOT* FindOrCacheGlyph(FONT_HANDLE_RECORD* font, DWORD code, DWORD selector, FONT_HANDLE_RECORD** outFont,
                                  int* outX, int* outY, int includeImageGlyphs, int logFailure);
void FlushGlyphCacheImage(FONT_HANDLE_RECORD* font);
// One character of UTF-16 text in the byte order of the code (1200 little-,
// 1201 big-endian): its code and the bytes it takes (2 or 4).
DWORD DecodeUtf16Char(const void* text, int charCode, int* bytes);

// ---- glyph rendering ------------------------------------------------------
// Source kinds of RenderGlyphToSlot.
enum FontGlyphSourceKind {
  FONT_SOURCE_BITS = 0,
  FONT_SOURCE_BITS_4X = 1,
  FONT_SOURCE_BITS_8X = 2,
  FONT_SOURCE_BITS_16X = 3,
  FONT_SOURCE_NIBBLES = 4,
  FONT_SOURCE_DIB8 = 5,
  FONT_SOURCE_LEVELS17 = 6,
  FONT_SOURCE_LEVELS65 = 7,
  FONT_SOURCE_LEVELS256 = 8,
};
// Builds the level tables (once).
void BuildFontLevelTables();
int RenderGlyphToSlot(FONT_HANDLE_RECORD* font, FONT_GLYPH_SLOT* slot, DWORD code, DWORD selector, int noImage,
                      int sourceKind, const BYTE* source, int sourceWidth, int sourceHeight, int sourcePitch,
                      int originX, int topOffset, int advance);

// ---- font data images -----------------------------------------------------
int CreateFontFromFontDataCore(const FONT_CREATE_PARAMS* params, const void* image, size_t imageSize, int edgeSize,
                               int wantedHandle, int async);
int SetupFontHandleFromFontData(const FONT_CREATE_PARAMS* params, int handle, const void* image, size_t imageSize,
                                int edgeSize, int async);
// Renders the font data glyph of the character into the slot; -1 when the
// image holds none.
int RenderFontDataGlyph(FONT_HANDLE_RECORD* font, FONT_GLYPH_SLOT* slot, DWORD code, DWORD selector);
void ReleaseFontDataImage(FONT_HANDLE_RECORD* font);
// The fallback default font: the built-in image with the 128 image glyphs.
int CreateFallbackDefaultFont(const FONT_CREATE_PARAMS* params, int* handle);
// Frees the decoded glyph picture and deletes the 128 glyph graphs.
void ReleaseFallbackGlyphs();
// 1 while the glyph graph of code 0 exists.
int FallbackGlyphsExist();

// ---- layout ----------------------------------------------------------------
struct FONT_LAYOUT_ARGS {
  int Mode;  // 0 measure, 1 draw
  int X, Y;
  float XF, YF;
  int IntegerPosition;
  int Scale;
  double ScaleX, ScaleY;
  int Rotate;
  float CenterX, CenterY;
  double Angle;
  const WCHAR* Text;
  int Length;  // units, negative: up to the terminator
  unsigned Color;
  void* TargetImage;  // the software route's image, or null
  const RECT* Clip;
  int Trans;
  unsigned EdgeColor;
  int Vertical;
};
int LayoutFontString(const FONT_LAYOUT_ARGS& args, FONT_HANDLE_RECORD* font, int* outWidth, int* outHeight,
                     int* outLines);

// A colour's 8-bit channels with the draw state's bright colour multiplied in.
struct FONT_RGB {
  int r, g, b;
};
FONT_RGB FontBrightenedColor(unsigned color);

// ---- software string drawing -------------------------------------------
// The routes of memory-cache fonts: straight into the software draw image,
// or through a font work image blitted in the blend mode, scaled or turned.
// Each returns 0.
int DrawFontStringSoftware(int x, int y, const WCHAR* text, int length, unsigned color, FONT_HANDLE_RECORD* font,
                           unsigned edgeColor, int vertical);
int DrawFontStringScaledSoftware(int x, int y, double scaleX, double scaleY, const WCHAR* text, int length,
                                 unsigned color, FONT_HANDLE_RECORD* font, unsigned edgeColor, int vertical);
int DrawFontStringRotatedSoftware(int x, int y, double scaleX, double scaleY, double centerX, double centerY,
                                  double angle, const WCHAR* text, int length, unsigned color,
                                  FONT_HANDLE_RECORD* font, unsigned edgeColor, int vertical);
// Draws the string unscaled into the top-left corner of the font work image
// and hands back the image, the string's size, the draw area and the bright
// colour (0xRRGGBB) to restore; the bright colour is left white.  0, or -1
// (nothing changed) when the software screen has no work images.
int RenderFontStringToWorkImage(FONT_HANDLE_RECORD* font, const WCHAR* text, int length, unsigned color,
                                unsigned edgeColor, int vertical, MEMIMG** workImage, SIZE* size, RECT* savedArea,
                                DWORD* savedBright);

// The pixel writes of memory-cache glyphs into a memory image: one cell
// value to pixel table per string, in the image's format.
struct FONT_SOFT_GLYPH_WRITER {
  MEMIMG* Target;
  RECT Clip;  // inside the target
  int PixelBytes;  // 2 or 4
  int Bits;        // the font's cache holds one bit per pixel
  uint32_t Cells[256];
};
// 0, or -1 when the target is not a 16- or 32-bit image.
int PrepareSoftwareGlyphWriter(FONT_SOFT_GLYPH_WRITER* writer, MEMIMG* target, const RECT* clip,
                               const FONT_HANDLE_RECORD* font, FONT_RGB text, FONT_RGB edge);
// The glyph's box: horizontal text from (x, y) at its top-left; vertical
// text turned a quarter clockwise, its right edge at x and its top at y.
void WriteSoftwareGlyph(const FONT_SOFT_GLYPH_WRITER& writer, const FONT_HANDLE_RECORD* font,
                        const FONT_GLYPH_SLOT& glyph, int x, int y, int vertical);
// An image glyph's graph drawn into the writer's target at the same box,
// tinted with the text colour, unblended (the route blends the whole
// string); trans honours the graph's transparency.
void DrawSoftwareImageGlyph(const FONT_SOFT_GLYPH_WRITER& writer, const FONT_GLYPH_SLOT& glyph, int x, int y,
                            int vertical, FONT_RGB text, int trans);
// The colour bits of a front-end colour's channels in the image's format.
uint32_t SoftwareColorBits(const MEMIMG* image, FONT_RGB color);

}  // namespace ViRer
