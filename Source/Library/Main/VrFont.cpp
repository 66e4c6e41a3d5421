// Font handles and the default font: creation and deletion, the default-font
// settings with their lazy rebuild, the restore after a lost device, and the
// small getters and setters.
#include "Source/Library/Main/VrFont_Internal.h"

#include <algorithm>
#include <string_view>
#include <cstring>
#include <vector>

#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/Windows/VrFontWin_Internal.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

namespace {

// Creates, restores and frees fonts, each held as a record behind a numbered handle, and keeps one
// default font in step with a set of global settings. Creation allocates a handle, then
// SetupFontHandle fills the record, makes the platform font and builds the glyph cache; on failure
// the caller frees the handle again. Default-font setters called before InitializeFontSystem only
// store their values, while later calls also bring the live font up to date. GetFontHandleRecord
// resolves DEFAULT_FONT_HANDLE and waits for pending loads, whereas RecordOf is a plain look-up by
// handle and type.
constexpr int kDefaultSize = 16;
constexpr int kDefaultThickness = 6;
// Marks a font with no code page of its own; GetFontCharCodeFormat then answers with the
// narrow-character format.
constexpr WORD kNoCodePage = 0xFFFF;
// Indexed by charSet, so 1 gives 932 and 0 gives the no-code-page mark. SetupFontHandle checks the
// range 0 to 7 before it reads the table.
constexpr WORD kCodePages[8] = {kNoCodePage, 932, 949, 950, 936, 1252, 32764, 65001};

// Values as the setters left them, which may still be negative to ask for a default. The resolved
// values are in the font's record.
struct DEFAULT_FONT_SETTINGS {
  WCHAR FaceName[FONT_NAME_LENGTH];
  int Size, Thickness, FontType, CharSet, EdgeSize, Italic, Space;
};
// Which settings were given before the font system started.
struct DEFAULT_FONT_SET_FLAGS {
  // SetDefaultFontState fills these flags by position, so a change in their order must be repeated
  // in its initialiser list.
  int FaceName, Size, Thickness, FontType, CharSet, EdgeSize, Italic, Space;
};

DEFAULT_FONT_SETTINGS g_DefaultFont = {{}, kDefaultSize, kDefaultThickness, VR_FONTTYPE_NORMAL, 0, 1, 0, 0};
DEFAULT_FONT_SET_FLAGS g_SetBeforeStart = {};
// Set when another character set is requested. The record can't be compared for this, because
// SetupFontHandle replaces an out-of-range charSet with a resolved one: a request of -1 would
// never equal the stored number.
int g_DefaultCharSetChanged = 0;
int g_DefaultFontIsFallback = 0;
int g_DefaultFontHandle = -1;
// Copied by CaptureFontCreateParams at each creation, so a change here affects fonts made or
// restored afterwards and leaves the existing ones as they are.
FONT_CREATE_PARAMS g_FontCreateSettings = {0, 0};
int g_FontStarted = 0;
DWORD g_WideSpaceCode = 0x3000;

const char* TypeName(int type) {
  switch (type) {
    case VR_FONTTYPE_NORMAL: return "VR_FONTTYPE_NORMAL";
    case VR_FONTTYPE_EDGE: return "VR_FONTTYPE_EDGE";
    case VR_FONTTYPE_ANTIALIASING: return "VR_FONTTYPE_ANTIALIASING";
    case VR_FONTTYPE_ANTIALIASING_EDGE: return "VR_FONTTYPE_ANTIALIASING_EDGE";
    case VR_FONTTYPE_ANTIALIASING_4X4: return "VR_FONTTYPE_ANTIALIASING_4X4";
    case VR_FONTTYPE_ANTIALIASING_EDGE_4X4: return "VR_FONTTYPE_ANTIALIASING_EDGE_4X4";
    case VR_FONTTYPE_ANTIALIASING_8X8: return "VR_FONTTYPE_ANTIALIASING_8X8";
    case VR_FONTTYPE_ANTIALIASING_EDGE_8X8: return "VR_FONTTYPE_ANTIALIASING_EDGE_8X8";
    case VR_FONTTYPE_ANTIALIASING_16X16: return "VR_FONTTYPE_ANTIALIASING_16X16";
    case VR_FONTTYPE_ANTIALIASING_EDGE_16X16: return "VR_FONTTYPE_ANTIALIASING_EDGE_16X16";
    default: return "Null";
  }
}

// Neither translates DEFAULT_FONT_HANDLE nor waits for loading. SetupDefaultFont depends on this:
// going through GetFontHandleRecord with the default handle would call back into it.
FONT_HANDLE_RECORD* RecordOf(int handle) {
  return reinterpret_cast<FONT_HANDLE_RECORD*>(GetHandleRecordOfType(handle, FONT_HANDLE_TYPE));
}

// A null name becomes an empty one, and a name of 300 units keeps its first 255. The whole array
// is cleared first, so the result is terminated and has no old text behind it; for the same reason
// the two pointers must not be the same buffer.
void CopyFaceName(WCHAR* to, const WCHAR* from) {
  std::memset(to, 0, sizeof(WCHAR) * FONT_NAME_LENGTH);
  for (int i = 0; from && from[i] && i < FONT_NAME_LENGTH - 1; ++i) to[i] = from[i];
}

// Reserves one wide unit for each narrow byte plus 16 spare, which leaves room for the terminator.
// Null text gives an empty string, not a null pointer.
std::vector<WCHAR> WideOfNarrow(const char* text, int narrowCode) {
  const size_t bytes = text ? std::strlen(text) : 0;
  std::vector<WCHAR> wide(bytes + 16, 0);
  if (text) ConvertCharCodeString(text, narrowCode, wide.data(), wide.size() * sizeof(WCHAR), GetWideCharCodeFormat());
  return wide;
}

int InitFontHandleRecord(HandleHeader* header) {
  auto* font = reinterpret_cast<FONT_HANDLE_RECORD*>(header);
  // Platform points into the record itself, so a record can't be copied bytewise to another place
  // and still be used.
  font->Platform = &font->PlatformData;
  // -1 means no graph. TerminateFontHandleRecord tests for it, so a font whose setup stopped early
  // doesn't release a graph it never made.
  font->CacheGraph = font->EdgeGraph = -1;
  return 0;
}

// Has to cope with a half-built font, since failed setups free their handle too; hence each
// resource is tested before it is released and its pointer or handle is reset.
int TerminateFontHandleRecord(HandleHeader* header) {
  auto* font = reinterpret_cast<FONT_HANDLE_RECORD*>(header);
  ReleasePlatformFontData(font);
  if (font->MemoryPixels) FreeTrackedMemory(font->MemoryPixels);
  if (font->WorkBuffer) FreeTrackedMemory(font->WorkBuffer);
  font->MemoryPixels = font->WorkBuffer = nullptr;
  // The edge graph goes first because CreateGlyphCacheGraph derives it from the cache graph.
  for (int* graph : {&font->EdgeGraph, &font->CacheGraph}) {
    if (*graph != -1) ReleaseHandleOfAnyType(*graph);
    *graph = -1;
  }
  if (font->CacheImage.pixels) FreeTrackedMemory(font->CacheImage.pixels);
  font->CacheImage.pixels = nullptr;
  // With FromFontData set the pairs are not freed as a block of their own; only the pointer is
  // dropped before the font data image is released.
  if (!font->FromFontData && font->KerningPairs) FreeTrackedMemory(font->KerningPairs);
  font->KerningPairs = nullptr;
  ReleaseFontDataImage(font);
  if (font->EdgeBrush.pixels) FreeBaseImage(&font->EdgeBrush);
  // Writes through the pointer given to SetFontDeletedFlagPointer, so that variable must still
  // exist when the font goes.
  if (font->DeletedFlag) *font->DeletedFlag = 1;
  return 0;
}

int DumpFontHandle(HandleHeader* header) {
  const auto* font = reinterpret_cast<const FONT_HANDLE_RECORD*>(header);
  const FONT_METRICS& m = font->Metrics;
  const char16_t* fmt =
      font->FromFontData ? u"Handle:0x%08x IsFontFile:true  FontName:%s FontType:%hs Size:%d Thickness:%d Height:%d\n"
                         : u"Handle:0x%08x IsFontFile:false FontName:%s FontType:%hs Size:%d Thickness:%d Height:%d\n";
  WriteLogFmtUTF16LE(fmt, font->Header.Handle, font->FaceNameW, TypeName(font->FontType), m.Size, m.Thickness,
                     m.Height);
  return 0;
}

// The settings' font without asking the platform again: 0 when it still
// matches them.
bool DefaultFontMatches(const FONT_HANDLE_RECORD* font) {
  // Applies the same defaults as SetupFontHandle, so that a setting of -1 compares equal to the
  // resolved value in the record. A size of -1, for example, is compared as 16.
  const int type = g_DefaultFont.FontType < 0 ? VR_FONTTYPE_NORMAL : g_DefaultFont.FontType;
  const int size = g_DefaultFont.Size < 0 ? kDefaultSize : g_DefaultFont.Size;
  const int thickness = g_DefaultFont.Thickness < 0 ? kDefaultThickness : g_DefaultFont.Thickness;
  int edge = FontHasEdge(type) ? g_DefaultFont.EdgeSize : -1;
  if (edge == -1) edge = 1;
  // An empty wanted name accepts whatever face the font has now. Comparing it literally would
  // rebuild the font at each use.
  if (g_DefaultFont.FaceName[0] && std::u16string_view(g_DefaultFont.FaceName) != std::u16string_view(font->FaceNameW))
    return false;
  // The edge size counts only for edge types, because a font without an edge stores 0 whatever the
  // setting says. Space is left out, as SetFontSpace writes it straight into the live font.
  return type == font->FontType && size == font->Metrics.Size && thickness == font->Metrics.Thickness &&
         !g_DefaultCharSetChanged && (!FontHasEdge(type) || edge == font->EdgeSize) &&
         (g_DefaultFont.Italic != 0) == (font->Metrics.Italic != 0);
}

int DeleteAllFontHandlesCore(bool ending) {
  WriteLogUTF16LE(u"フォントの初期化を行います\n");
  IncLogTabCount();
  // The live default font is about to be freed, so its resolved values are copied out first.
  // Without a live font the stored settings are used instead.
  DEFAULT_FONT_SETTINGS kept = g_DefaultFont;
  if (FONT_HANDLE_RECORD* font = RecordOf(g_DefaultFontHandle)) {
    CopyFaceName(kept.FaceName, font->FaceNameW);
    kept.Size = font->Metrics.Size, kept.Thickness = font->Metrics.Thickness, kept.CharSet = font->Metrics.CharSet;
    kept.Italic = font->Metrics.Italic, kept.EdgeSize = font->EdgeSize, kept.FontType = font->FontType;
  }
  // Frees the fonts callers created as well as the default one; only the default font is made
  // again below.
  FreeAllHandlesOfType(FONT_HANDLE_TYPE, nullptr);
  if (!ending) {
    FONT_CREATE_PARAMS params;
    CaptureFontCreateParams(&params);
    g_DefaultFontHandle = CreateFontHandleCore(&params, kept.FaceName, kept.Size, kept.Thickness, kept.FontType,
                                               kept.CharSet, kept.EdgeSize, kept.Italic, -1, 0);
    g_DefaultFontIsFallback = 0;
    if (FONT_HANDLE_RECORD* font = RecordOf(g_DefaultFontHandle)) {
      // The space setting too, so that a restart keeps it.
      font->Space = g_DefaultFont.Space;
      // The pointer is registered for one handle, so it has to be given again whenever a new
      // default font is created.
      SetHandleLostPointer(g_DefaultFontHandle, &g_DefaultFontHandle);
    }
  }
  DecLogTabCount();
  WriteLogUTF16LE(u"フォントの初期化は正常に終了しました\n");
  return 0;
}

// Rebuilds the default font when the system runs.
int ApplyDefaultSetting(int* setBeforeStart) {
  // Before the start there is no handle type to allocate from, so the call only records that the
  // value was given. InitializeFontSystem then keeps it instead of writing the default.
  if (!g_FontStarted) {
    *setBeforeStart = 1;
    return 0;
  }
  SetupDefaultFont();
  return 0;
}

}  // namespace

int FontOversampleFactor(int type) {
  switch (type) {
    case VR_FONTTYPE_ANTIALIASING_4X4:
    case VR_FONTTYPE_ANTIALIASING_EDGE_4X4: return 4;
    case VR_FONTTYPE_ANTIALIASING_8X8:
    case VR_FONTTYPE_ANTIALIASING_EDGE_8X8: return 8;
    case VR_FONTTYPE_ANTIALIASING_16X16:
    case VR_FONTTYPE_ANTIALIASING_EDGE_16X16: return 16;
    default: return 1;
  }
}

DWORD GetFontWideSpaceCode() { return g_WideSpaceCode; }
int IsDefaultFontFallback() { return g_DefaultFontIsFallback; }
int IsFontSystemStarted() { return g_FontStarted; }

// A look-up with DEFAULT_FONT_HANDLE may free and rebuild the default font, so a record pointer
// fetched earlier for that font must not be used after another such call.
FONT_HANDLE_RECORD* GetFontHandleRecord(int handle) {
  if (handle == DEFAULT_FONT_HANDLE) {
    SetupDefaultFont();
    handle = g_DefaultFontHandle;
  }
  FONT_HANDLE_RECORD* font = RecordOf(handle);
  if (font && font->Header.ASyncLoadCount > 0) {
    WaitHandleASyncLoadEnd(handle);
    // Looked up again because the handle may no longer be valid once the wait is over.
    font = RecordOf(handle);
  }
  return font;
}

int CaptureFontCreateParams(FONT_CREATE_PARAMS* params) {
  *params = g_FontCreateSettings;
  return 0;
}

// The brush is a square with the disc touching its sides: an edge size of 5 gives 11 by 11 pixels
// with the centre at 5, 5 and radius 5.
int MakeFontEdgeBrush(FONT_HANDLE_RECORD* font) {
  const int e = font->EdgeSize, side = 2 * e + 1;
  if (MakePAL8BaseImage(side, side, &font->EdgeBrush, 0) != 0) return -1;
  // Index 0 everywhere, the disc in index 255 (white of the image's own
  // palette); the palette is cleared afterwards.
  std::memset(font->EdgeBrush.pixels, 0, size_t(font->EdgeBrush.pitch) * size_t(side));
  DrawCircleOnBaseImage(&font->EdgeBrush, e, e, e, 255, 255, 255, 0, 1);
  std::memset(font->EdgeBrush.format.palette, 0, sizeof font->EdgeBrush.format.palette);
  return 0;
}

// Fills an allocated record from the request. On failure it may leave parts behind, and the caller
// has to free the handle, which CreateFontHandleCore, SetupDefaultFont and RestoreAllFontHandles
// do.
int SetupFontHandle(const FONT_CREATE_PARAMS* params, int handle, const WCHAR* faceName, int size, int thickness,
                    int fontType, int charSet, int edgeSize, int italic, int async) {
  FONT_HANDLE_RECORD* font = RecordOf(handle);
  if (!font) return -1;
  if (fontType < 0) fontType = VR_FONTTYPE_NORMAL;
  int faceCheck = 0;
  WORD codePage = kNoCodePage;
  // The unsigned cast catches negative values too, as -1 becomes a huge number. Anything outside 0
  // to 7 takes the system's character set, keeps no code page and turns on the face check.
  if (static_cast<unsigned>(charSet) > 7) {
    charSet = GetFontCharSet();
    faceCheck = 1;
  } else {
    codePage = kCodePages[charSet];
  }
  if (size < 0) size = kDefaultSize;
  if (thickness < 0) thickness = kDefaultThickness;
  // Without an edge type the size is 0 whatever was passed; with one, -1 becomes 1 and 3 stays 3.
  edgeSize = !FontHasEdge(fontType) ? 0 : edgeSize < 0 ? 1 : edgeSize;
  // Clears the antialiasing bit on 8-bit screens and keeps the edge bit, so type 3 becomes type 1
  // and the edge size above still holds.
  if (GetScreenColorBitDepth() == 8) fontType &= ~2;
  // The field is 16 bits wide, so 70000 is stored as 65535 and does not wrap to 4464.
  font->Metrics.Size = WORD(std::clamp(size, 0, 0xFFFF));
  font->Metrics.Thickness = WORD(std::clamp(thickness, 0, 0xFFFF));
  font->Metrics.Italic = BYTE(italic ? 1 : 0);
  font->Metrics.CharSet = WORD(charSet);
  font->Metrics.CodePage = codePage;
  font->FontType = fontType;
  font->EdgeSize = edgeSize;
  // Spacing and deleted flag start afresh; callers that want to keep a spacing set it after this
  // function returns.
  font->Space = 0;
  font->DeletedFlag = nullptr;
  font->FromFontData = 0;
  font->FaceCheck = faceCheck;
  CopyFaceName(font->FaceNameW, faceName);
  // Only edges wider than 4 get a brush image.
  if (edgeSize > 4 && MakeFontEdgeBrush(font) != 0) return -1;
  // Must run before SetupGlyphCache, which works from Metrics.MaxWidth and Metrics.Height; nothing
  // else in this function sets them.
  if (CreatePlatformFont(params, font, faceCheck) != 0) return -1;
  // Converts the name as it stands in the record after the platform font was made, not the
  // faceName argument.
  ConvertCharCodeString(font->FaceNameW, GetWideCharCodeFormat(), font->FaceNameA, sizeof font->FaceNameA,
                        GetNarrowCharCodeFormat());
  if (SetupGlyphCache(params, font, async) != 0) {
    ReleasePlatformFont(font);
    return -1;
  }
  return 0;
}

// A wantedHandle of -1 asks for no particular number. Returns the handle, or -1 with nothing left
// allocated.
int CreateFontHandleCore(const FONT_CREATE_PARAMS* params, const WCHAR* faceName, int size, int thickness, int fontType,
                         int charSet, int edgeSize, int italic, int wantedHandle, int async) {
  WaitWhileWindowInactive();
  const int handle = AllocateHandle(FONT_HANDLE_TYPE, 0, wantedHandle);
  if (handle == -1) return -1;
  // Creation runs at once: nothing in this system asks for it on a loader thread.
  if (SetupFontHandle(params, handle, faceName, size, thickness, fontType, charSet, edgeSize, italic, async) != 0) {
    FreeHandle(handle);
    return -1;
  }
  return handle;
}

int CreateFontToHandle(const char* faceName, int size, int thickness, int fontType, int charSet, int edgeSize,
                       int italic, int wantedHandle) {
  FONT_CREATE_PARAMS params;
  CaptureFontCreateParams(&params);
  const std::vector<WCHAR> wide = WideOfNarrow(faceName, GetNarrowCharCodeFormat());
  return CreateFontHandleCore(&params, wide.data(), size, thickness, fontType, charSet, edgeSize, italic, wantedHandle,
                              0);
}

int DeleteAllFontHandles() { return DeleteAllFontHandlesCore(false); }

int DeleteFontToHandle(int handle) {
  // The type check keeps handles of other kinds from reaching ReleaseHandleOfAnyType.
  // DEFAULT_FONT_HANDLE is not resolved here.
  if (!RecordOf(handle)) return -1;
  return ReleaseHandleOfAnyType(handle);
}

int IsValidFontHandle(int handle) { return GetFontHandleRecord(handle) ? 1 : 0; }

int IsFontTextureCached(int handle) {
  const FONT_HANDLE_RECORD* font = GetFontHandleRecord(handle);
  return font ? font->TextureCache : -1;
}

int GetFontNominalSize(int handle) {
  const FONT_HANDLE_RECORD* font = GetFontHandleRecord(handle);
  return font ? font->Metrics.Size : -1;
}

int GetFontSpaceToHandle(int handle) {
  const FONT_HANDLE_RECORD* font = GetFontHandleRecord(handle);
  return font ? font->Space : -1;
}

int SetFontSpaceToHandle(int space, int handle) {
  FONT_HANDLE_RECORD* font = GetFontHandleRecord(handle);
  if (!font) return -1;
  font->Space = space;
  return 0;
}

int GetFontStateToHandle(WCHAR* faceName, int* size, int* thickness, int handle, int* fontType, int* charSet,
                         int* edgeSize, int* italic) {
  const FONT_HANDLE_RECORD* font = GetFontHandleRecord(handle);
  if (!font) return -1;
  // Copies the full array and not just the text, so the caller's buffer needs room for
  // FONT_NAME_LENGTH units.
  if (faceName) std::memcpy(faceName, font->FaceNameW, sizeof font->FaceNameW);
  if (size) *size = font->Metrics.Size;
  if (thickness) *thickness = font->Metrics.Thickness;
  if (fontType) *fontType = font->FontType;
  if (charSet) *charSet = font->Metrics.CharSet;
  if (edgeSize) *edgeSize = font->EdgeSize;
  if (italic) *italic = font->Metrics.Italic;
  return 0;
}

// A font holds one such pointer: a second call replaces the first, and null removes it. The flag
// is cleared at once and becomes 1 when the record is torn down.
int SetFontDeletedFlagPointer(int handle, int* flag) {
  FONT_HANDLE_RECORD* font = GetFontHandleRecord(handle);
  if (!font) return -1;
  font->DeletedFlag = flag;
  if (flag) *flag = 0;
  return 0;
}

int GetFontCharCodeFormat(int handle) {
  // Uses the plain look-up, so callers holding DEFAULT_FONT_HANDLE must pass the real handle from
  // the record's header.
  const FONT_HANDLE_RECORD* font = RecordOf(handle);
  if (!font) return -1;
  return font->Metrics.CodePage != kNoCodePage ? font->Metrics.CodePage : GetNarrowCharCodeFormat();
}

// Runs at each use of DEFAULT_FONT_HANDLE, so the usual case is a quick comparison that returns 0.
// Otherwise it frees the old font, builds one from the settings and, if that fails, asks for the
// built-in fallback.
int SetupDefaultFont() {
  if (FONT_HANDLE_RECORD* font = RecordOf(g_DefaultFontHandle)) {
    // A fallback font is kept on the strength of its glyphs alone and is not compared with the
    // settings.
    if (g_DefaultFontIsFallback ? FallbackGlyphsExist() : DefaultFontMatches(font)) return 0;
    FreeHandle(g_DefaultFontHandle);
  }
  FONT_CREATE_PARAMS params;
  CaptureFontCreateParams(&params);
  WaitWhileWindowInactive();
  const DEFAULT_FONT_SETTINGS& s = g_DefaultFont;
  int handle = AllocateHandle(FONT_HANDLE_TYPE, 0, -1);
  if (handle != -1 && SetupFontHandle(&params, handle, s.FaceName, s.Size, s.Thickness, s.FontType, s.CharSet,
                                      FontHasEdge(s.FontType) ? s.EdgeSize : -1, s.Italic, 0) != 0) {
    FreeHandle(handle);
    handle = -1;
  }
  g_DefaultFontHandle = handle;
  // Cleared even when the wanted font could not be made; left set, it would make
  // DefaultFontMatches fail from then on.
  g_DefaultCharSetChanged = 0;
  int result = 0;
  if (handle != -1) {
    g_DefaultFontIsFallback = 0;
    // SetupFontHandle has just set the spacing to 0, so the setting is applied afterwards.
    RecordOf(handle)->Space = s.Space;
  } else {
    result = CreateFallbackDefaultFont(&params, &g_DefaultFontHandle);
    g_DefaultFontIsFallback = 1;
  }
  if (g_DefaultFontHandle != -1) SetHandleLostPointer(g_DefaultFontHandle, &g_DefaultFontHandle);
  return result;
}

int EnsureDefaultFontHandle() {
  SetupDefaultFont();
  return g_DefaultFontHandle;
}

int SetDefaultFontNameW(const WCHAR* faceName, int charSet) {
  CopyFaceName(g_DefaultFont.FaceName, faceName);
  if (charSet != g_DefaultFont.CharSet) g_DefaultCharSetChanged = 1;
  g_DefaultFont.CharSet = charSet;
  // ApplyDefaultSetting can record one flag, and here that is the face name, so the character set
  // is marked separately. Once the system runs, the flag keeps its value.
  g_SetBeforeStart.CharSet = !g_FontStarted || g_SetBeforeStart.CharSet;
  return ApplyDefaultSetting(&g_SetBeforeStart.FaceName);
}

int SetDefaultFontName(const char* faceName, int charSet) {
  return SetDefaultFontNameW(WideOfNarrow(faceName, GetNarrowCharCodeFormat()).data(), charSet);
}

int SetDefaultFontSize(int size) {
  // Only -1 is replaced here. Other negative values stay in the settings and are read as the
  // default later, by DefaultFontMatches and SetupFontHandle.
  g_DefaultFont.Size = size == -1 ? kDefaultSize : size;
  return ApplyDefaultSetting(&g_SetBeforeStart.Size);
}

int SetDefaultFontThickness(int thickness) {
  g_DefaultFont.Thickness = thickness == -1 ? kDefaultThickness : thickness;
  return ApplyDefaultSetting(&g_SetBeforeStart.Thickness);
}

int SetDefaultFontType(int type) {
  g_DefaultFont.FontType = type == -1 ? VR_FONTTYPE_NORMAL : type;
  return ApplyDefaultSetting(&g_SetBeforeStart.FontType);
}

int SetDefaultFontState(const WCHAR* faceName, int size, int thickness, int fontType, int charSet, int edgeSize,
                        int italic) {
  DEFAULT_FONT_SETTINGS& s = g_DefaultFont;
  CopyFaceName(s.FaceName, faceName);
  if (charSet != s.CharSet) g_DefaultCharSetChanged = 1;
  s.Size = size < 0 ? kDefaultSize : size;
  s.Thickness = thickness < 0 ? kDefaultThickness : thickness;
  s.FontType = fontType < 0 ? VR_FONTTYPE_NORMAL : fontType;
  s.CharSet = charSet;
  s.EdgeSize = edgeSize < 0 ? 1 : edgeSize;
  // An edge size above 1 turns the type into its edge variant, so type 2 with size 3 becomes type
  // 3. A size of 1 leaves the type as given.
  if (edgeSize > 1) s.FontType |= 1;
  s.Italic = italic;
  if (!g_FontStarted) {
    // Everything except the spacing was given in this call, so its flag keeps the earlier value.
    g_SetBeforeStart = {1, 1, 1, 1, 1, 1, 1, g_SetBeforeStart.Space};
    return 0;
  }
  SetupDefaultFont();
  return 0;
}

int SetFontSpace(int space) {
  g_DefaultFont.Space = space;
  if (!g_FontStarted) {
    g_SetBeforeStart.Space = 1;
    return 0;
  }
  // Changes the live font in place, with no rebuild, because spacing has no part in the cached
  // glyphs' creation parameters.
  if (FONT_HANDLE_RECORD* font = RecordOf(g_DefaultFontHandle)) font->Space = space;
  return 0;
}

int SetFontCacheUsesTexture(int flag) {
  // The stored flag has the opposite sense: a non-zero argument allows textures, and 0 forces the
  // memory cache.
  g_FontCreateSettings.MemoryCacheFlag = flag == 0 ? 1 : 0;
  return 0;
}

int SetFontCacheCharCount(int count) {
  // With 0 or less the cache is sized automatically, from the screen area for textures or from a
  // fixed area for the memory cache.
  g_FontCreateSettings.CacheCharCount = count;
  return 0;
}

int InitializeFontSystem() {
  if (g_FontStarted) return -1;
  if (RegisterHandleType(FONT_HANDLE_TYPE, sizeof(FONT_HANDLE_RECORD), FONT_HANDLE_MAX, &InitFontHandleRecord,
                         &TerminateFontHandleRecord, &DumpFontHandle, u"Font") != 0)
    return -1;
  g_FontStarted = 1;
  CharCode_PutChar(0x3000, GetWideCharCodeFormat(), &g_WideSpaceCode, sizeof g_WideSpaceCode);
  // Keeps one 16-bit unit and drops whatever else the conversion wrote into the DWORD.
  g_WideSpaceCode &= 0xFFFF;
  DEFAULT_FONT_SETTINGS& s = g_DefaultFont;
  // Settings not given since the last stop return to their defaults, so values from an earlier run
  // do not carry over by themselves.
  if (!g_SetBeforeStart.FaceName) s.FaceName[0] = 0;
  if (!g_SetBeforeStart.FontType) s.FontType = VR_FONTTYPE_NORMAL;
  if (!g_SetBeforeStart.Size) s.Size = kDefaultSize;
  if (!g_SetBeforeStart.Thickness) s.Thickness = kDefaultThickness;
  if (!g_SetBeforeStart.CharSet) s.CharSet = GetFontCharSet(), g_DefaultCharSetChanged = 1;
  if (!g_SetBeforeStart.EdgeSize) s.EdgeSize = 1;
  if (!g_SetBeforeStart.Italic) s.Italic = 0;
  if (!g_SetBeforeStart.Space) s.Space = 0;
  // Cleared so that the next start counts only the settings given after this one.
  g_SetBeforeStart = {};
  BuildFontLevelTables();
  // With no fonts yet, this creates the first default font. Its failure doesn't fail the start,
  // since SetupDefaultFont tries again at first use.
  DeleteAllFontHandlesCore(false);
  return 0;
}

int TerminateFontSystem() {
  if (!g_FontStarted) return -1;
  // The fonts are freed while their handle type, with its terminate function, is still registered.
  DeleteAllFontHandlesCore(true);
  UnregisterHandleType(FONT_HANDLE_TYPE);
  ReleaseFallbackGlyphs();
  g_DefaultFontHandle = -1;
  g_DefaultFontIsFallback = 0;
  g_FontStarted = 0;
  return 0;
}

// Rebuilds each font under its old handle number, so handles kept by callers go on working. A font
// that can't be rebuilt is skipped and the rest still get their turn; the result is 0 all the
// same.
int RestoreAllFontHandles() {
  if (!g_FontStarted) return -1;
  HandleTypeManager& type = HandleTypeManagerTable[FONT_HANDLE_TYPE];
  for (int i = type.LowestUsedIndex; i < type.EndIndex; ++i) {
    HandleHeader* header = type.Handle ? type.Handle[i] : nullptr;
    if (!header) continue;
    auto* font = reinterpret_cast<FONT_HANDLE_RECORD*>(header);
    // FreeHandle destroys the record, so everything needed for the rebuild is copied into locals
    // first.
    const int handle = header->Handle, space = font->Space, edge = font->EdgeSize;
    FONT_CREATE_PARAMS params;
    CaptureFontCreateParams(&params);
    if (font->FromFontData) {
      std::vector<BYTE> copy;
      try {
        // The data block belongs to the record that is about to be freed, hence the temporary
        // copy. If memory runs out, the old font is left in place.
        copy.assign(font->DataBlock, font->DataBlock + font->DataSize);
      } catch (...) {
        WriteLogUTF16LE(u"フォントファイルイメージを一時的に保存するメモリ領域の確保に失敗しました\n");
        continue;
      }
      FreeHandle(handle);
      if (AllocateHandle(FONT_HANDLE_TYPE, 0, handle) != handle) continue;
      if (SetupFontHandleFromFontData(&params, handle, copy.data(), copy.size(), edge, 0) != 0) {
        FreeHandle(handle);
        continue;
      }
    } else {
      WCHAR face[FONT_NAME_LENGTH];
      std::memcpy(face, font->FaceNameW, sizeof face);
      const int size = font->Metrics.Size, thickness = font->Metrics.Thickness, fontType = font->FontType;
      const int charSet = font->Metrics.CharSet, italic = font->Metrics.Italic;
      FreeHandle(handle);
      if (AllocateHandle(FONT_HANDLE_TYPE, 0, handle) != handle) continue;
      if (SetupFontHandle(&params, handle, face, size, thickness, fontType, charSet, edge, italic, 0) != 0) {
        FreeHandle(handle);
        continue;
      }
    }
    // Both setup paths start a new record, so the saved spacing is put back last.
    RecordOf(handle)->Space = space;
  }
  return 0;
}

}  // namespace ViRer
