// Font objects, glyph bitmaps and face enumeration through the system
// function table.
#include "Source/Library/Main/Windows/VrFontWin_Internal.h"

#include <algorithm>
#include <string_view>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/GDI.h"
#include "platform/usp10/Usp10.h"

namespace ViRer {

namespace {

constexpr WCHAR kDefaultFace[] = u"ＭＳ ゴシック";
constexpr int kFaceCheckRoom = 16;
constexpr int kQualityNonAntialiased = 3;
constexpr int kFixedPitch = 1;
// Each pair is a fraction and a whole part, so {0, 1} is 1.0 and outlines come unscaled and
// unrotated.
constexpr MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// The one rendering context of the module.
struct GLYPH_RENDER_CONTEXT {
  HDC Dc;
  HGDIOBJ OldFont;
  HGDIOBJ OldBitmap;
  TEXTMETRICW Metrics;
};
// Filled by BeginGlyphRendering, used by RenderPlatformGlyph and cleared by EndGlyphRendering.
// Since there is just one, a second Begin before the End would lose the first context.
GLYPH_RENDER_CONTEXT g_Render;

// Turns the library's character set index into the value GDI takes: index 1 gives 128, index 3
// gives 136. Several indexes share a value, so the table cannot be read backwards.
const int kWindowsCharSets[8] = {1, 128, 129, 136, 134, 0, 0, 1};

// This helper and the three after it test their table entry first, so a missing system function
// looks like a failed call or does nothing.
HDC CreateMemoryDC() { return g_WinAPI.CreateCompatibleDCFunc ? g_WinAPI.CreateCompatibleDCFunc(nullptr) : nullptr; }
void DeleteMemoryDC(HDC dc) {
  if (dc && g_WinAPI.DeleteDCFunc) g_WinAPI.DeleteDCFunc(dc);
}
HGDIOBJ Select(HDC dc, HGDIOBJ object) {
  return g_WinAPI.SelectObjectFunc ? g_WinAPI.SelectObjectFunc(dc, object) : nullptr;
}
void DeleteGdiObject(HGDIOBJ object) {
  if (object && g_WinAPI.DeleteObjectFunc) g_WinAPI.DeleteObjectFunc(object);
}

// A positive height asks GDI for a cell height, internal leading included, which is why
// CreatePlatformFont may need a second pass. The weight is Thickness times 100, so 4 gives 400.
HFONT CreateWithFace(FONT_HANDLE_RECORD* font, int height, int charSet, int italic, const WCHAR* face) {
  return WinAPI_CreateFontW(height, 0, 0, 0, font->Metrics.Thickness * 100, DWORD(italic), 0, 0, DWORD(charSet), 0, 0,
                            kQualityNonAntialiased, kFixedPitch, face);
}

// The font object with the face fall-backs; null when none could be made.
HFONT CreateFontObject(FONT_HANDLE_RECORD* font, int height) {
  const int charSet = FontWindowsCharSet(font->Metrics.CharSet);
  const int italic = font->Metrics.Italic;
  // A named face is tried with its own character set, then with 1 and 128. If all three fail the
  // result is null; the default face is not put in its place.
  if (font->FaceNameW[0]) {
    for (int set : {charSet, 1, 128})
      if (HFONT made = CreateWithFace(font, height, set, italic, font->FaceNameW)) return made;
    WriteLogUTF16LE(u"指定のフォントの作成に失敗しました\n");
    return nullptr;
  }
  if (HFONT made = CreateWithFace(font, height, charSet, italic, kDefaultFace)) return made;
  HFONT made = CreateWithFace(font, height, 1, 0, kDefaultFace);
  if (!made) made = CreateWithFace(font, height, 1, 0, u"");
  font->FaceNameW[0] = 0;
  if (!made) WriteLogUTF16LE(u"フォントの作成に失敗しました\n");
  return made;
}

// Face check: the character set becomes 0 when no installed font of the face
// has exactly the font's name.
void CheckFace(FONT_HANDLE_RECORD* font) {
  // The "@" is dropped for the comparison because the enumeration callback lists no names that
  // begin with it.
  const WCHAR* wanted = font->FaceNameW[0] == u'@' ? font->FaceNameW + 1 : font->FaceNameW;
  std::vector<WCHAR[FONT_ENUM_NAME_LENGTH]> names(kFaceCheckRoom);
  int count = ListFontNamesOfFace(names.data(), kFaceCheckRoom, font, font->Metrics.CharSet);
  // A full list may have been cut short, so the names are counted and listed again with that much
  // room. The vector keeps at least one entry even when the count is 0.
  if (count >= kFaceCheckRoom) {
    const int all = ListFontNamesOfFace(nullptr, 0, font, font->Metrics.CharSet);
    names = std::vector<WCHAR[FONT_ENUM_NAME_LENGTH]>(std::max(all, 1));
    count = ListFontNamesOfFace(names.data(), all, font, font->Metrics.CharSet);
  }
  for (int i = 0; i < count; ++i)
    if (std::u16string_view(names[i]) == std::u16string_view(wanted)) return;
  // Index 0 maps to GDI's 1, so CreateFontObject then starts with character set 1.
  font->Metrics.CharSet = 0;
}

// Stores the name the font was requested with, as GDI keeps it in the LOGFONT, not the face its
// mapper picked. After a default-face creation the name is thus filled in, and the second pass of
// CreatePlatformFont asks for it by name.
void StoreCreatedFaceName(FONT_HANDLE_RECORD* font) {
  LOGFONTW described{};
  if (!g_WinAPI.GetObjectWFunc || g_WinAPI.GetObjectWFunc(font->PlatformData.Font, sizeof described, &described) <= 0)
    return;
  std::memset(font->FaceNameW, 0, sizeof font->FaceNameW);
  for (int i = 0; i < 32 && described.lfFaceName[i]; ++i) font->FaceNameW[i] = described.lfFaceName[i];
}

// Brings the metrics of the enlarged font back to the real size; factor is the oversampling factor
// and must not be 0. For tmMaxCharWidth 96 and factor 4 the width is 24 + 4 = 28 upright, and
// (3240 + 540) / 100 = 37 in italics, which need room for the slant.
void StoreMetrics(FONT_HANDLE_RECORD* font, const TEXTMETRICW& tm, int factor) {
  FONT_METRICS& m = font->Metrics;
  const int width = m.Italic ? (tm.tmMaxCharWidth * 135 / factor + 540) / 100 : tm.tmMaxCharWidth / factor + 4;
  m.MaxWidth = WORD(std::clamp(width, 0, 0xFFFF));
  m.Height = WORD(std::clamp(tm.tmHeight / factor + 1, 0, 0xFFFF));
  // Rounds to nearest: 86 at factor 4 is 21 with remainder 2, giving 22. The test for factor > 1
  // is needed because at factor 1 the remainder 0 would pass 0 >= 0 and add one every time.
  m.Ascent = short(tm.tmAscent / factor + (tm.tmAscent % factor >= factor / 2 && factor > 1 ? 1 : 0));
}

// Reads the kerning pairs of the selected font; -1 on allocation failure.
int ReadKerningPairs(FONT_HANDLE_RECORD* font, HDC dc, int factor) {
  font->Metrics.KerningCount = 0;
  if (!g_WinAPI.GetKerningPairsWFunc) return 0;
  // The call without a buffer only returns the number of pairs, here limited to
  // FONT_KERNING_PAIR_MAX.
  const DWORD count = std::min(g_WinAPI.GetKerningPairsWFunc(dc, 0, nullptr), FONT_KERNING_PAIR_MAX);
  if (count == 0) return 0;
  std::vector<KERNINGPAIR> pairs;
  try {
    pairs.resize(count);
  } catch (...) {
    WriteLogUTF16LE(u"カーニングペア情報を一時的に格納するメモリの確保に失敗しました in CFont");
    return -1;
  }
  const DWORD read = g_WinAPI.GetKerningPairsWFunc(dc, count, pairs.data());
  auto* out =
      static_cast<FONT_KERNING_PAIR*>(AllocTrackedMemoryZero(sizeof(FONT_KERNING_PAIR) * read, __FILE__, __LINE__));
  // A null result counts as a failure only if there are pairs to store.
  if (!out && read) {
    WriteLogUTF16LE(u"カーニングペア情報を格納するメモリの確保に失敗しました in CFont");
    return -1;
  }
  BuildFontKerningPairs(pairs.data(), read, factor, out);
  // The font now owns the array; ReleaseMadeParts frees it when a later step fails.
  font->KerningPairs = out;
  font->Metrics.KerningCount = read;
  return 0;
}

// The undo step for failures during creation. Take the font out of any device context first, since
// GDI objects must not be deleted while selected.
void ReleaseMadeParts(FONT_HANDLE_RECORD* font) {
  if (font->KerningPairs) FreeTrackedMemory(font->KerningPairs);
  font->KerningPairs = nullptr;
  font->Metrics.KerningCount = 0;
  ReleasePlatformFontData(font);
}

// A memory context with the font selected; null (everything made so far
// released) when none can be had.
HDC OpenFontDC(FONT_HANDLE_RECORD* font, HGDIOBJ* oldFont) {
  HDC dc = CreateMemoryDC();
  if (!dc) {
    WriteLogUTF16LE(u"デバイスコンテキストの取得に失敗しました\n");
    ReleaseMadeParts(font);
    return nullptr;
  }
  *oldFont = Select(dc, font->PlatformData.Font);
  return dc;
}

// Works in two ways. Without Names it only notes in Found that a name without "@" turned up; with
// Names it collects distinct names without "@". Returning 0 ends the enumeration, 1 goes on.
int EnumFontFamilyProcFind(const LOGFONTW* described, const TEXTMETRICW*, DWORD, LPARAM parameter) {
  auto* context = reinterpret_cast<FONT_ENUM_CONTEXT*>(parameter);
  const WCHAR* full = reinterpret_cast<const ENUMLOGFONTEXW*>(described)->elfFullName;
  if (!context->Names) {
    if (full[0] != u'@') context->Found = 1;
    return 1;
  }
  if (full[0] == u'@') return 1;
  // The system can report the same full name several times, for instance once per character set,
  // so repeats are dropped.
  for (int i = 0; i < context->NameCount; ++i)
    if (std::u16string_view(context->Names[i]) == std::u16string_view(full)) return 1;
  WCHAR* entry = context->Names[context->NameCount];
  std::memset(entry, 0, sizeof(WCHAR) * FONT_ENUM_NAME_LENGTH);
  for (int i = 0; i < FONT_ENUM_NAME_LENGTH - 1 && full[i]; ++i) entry[i] = full[i];
  ++context->NameCount;
  // MaxCount 0 means no limit, so a caller passing an array must give its true size.
  return context->MaxCount != 0 && context->NameCount >= context->MaxCount ? 0 : 1;
}

// A counting list that grows: names are kept to compare repeats.
int CountFontNames(FONT_ENUM_CONTEXT* context, int charSet) {
  // There is room for 1024 names and the enumeration stops when it is full, so the result is never
  // above 1024.
  std::vector<WCHAR[FONT_ENUM_NAME_LENGTH]> names(1024);
  context->Names = names.data();
  context->MaxCount = int(names.size());
  EnumPlatformFontNames(context, 1, charSet);
  // The array is local; the context must not keep pointing to it.
  context->Names = nullptr;
  return context->NameCount;
}

// Finds the glyph for characters that one UTF-16 unit cannot name. A variation selector needs
// Uniscribe, which shapes base and selector together; otherwise GetCharacterPlacement is enough.
// Either way the first glyph is the result.
bool GlyphIndexOf(HDC dc, DWORD code, DWORD selector, UINT* index) {
  WCHAR text[16] = {};
  // CharCode_PutChar's result is halved from bytes to UTF-16 units: U+20000 takes 4 bytes, so 2
  // units, and the selector is written after them.
  int units = CharCode_PutChar(code, 1200, text, sizeof text) / 2;
  if (selector) units += CharCode_PutChar(selector, 1200, text + units, sizeof text - units * 2) / 2;
  if (selector) {
    if (!g_WinAPI.ScriptItemizeFunc || !g_WinAPI.ScriptShapeFunc) {
      WriteLogUTF16LE(u"Win32API ScriptShape 又は Win32 ScriptItemize が使用できませんでした\n");
      return false;
    }
    SCRIPT_ITEM items[2];
    int itemCount = 0, glyphCount = 0;
    WORD glyphs[22], clusters[16];
    SCRIPT_VISATTR attributes[22];
    void* cache = nullptr;
    if (g_WinAPI.ScriptItemizeFunc(text, units, 2, nullptr, nullptr, items, &itemCount) != S_OK ||
        g_WinAPI.ScriptShapeFunc(dc, &cache, text, units, 22, &items[0].a, glyphs, clusters, attributes, &glyphCount) !=
            S_OK ||
        glyphCount < 1) {
      WriteLogUTF16LE(u"Win32API ScriptShape による異体字のグリフインデックスの取得に失敗しました\n");
      return false;
    }
    *index = glyphs[0];
    return true;
  }
  WCHAR glyphs[2] = {};
  GCP_RESULTSW results{sizeof(GCP_RESULTSW), nullptr, nullptr, nullptr, nullptr, nullptr, glyphs, 2, 0};
  if (WinAPI_GetCharacterPlacementW(dc, text, units, 0, &results, GCP_GLYPHSHAPE) == 0) {
    WriteLogUTF16LE(u"Win32API GetCharacterPlacement が失敗しました\n");
    return false;
  }
  *index = glyphs[0];
  return true;
}

// Draws the character with TextOut into the 8-bit section that BeginGlyphRendering selected, then
// hands those pixels on. Used when the font gives no outlines.
int RenderTextOutGlyph(FONT_HANDLE_RECORD* font, FONT_GLYPH_SLOT* slot, DWORD code, DWORD selector) {
  WCHAR text[16] = {};
  int units = CharCode_PutChar(code, 1200, text, sizeof text) / 2;
  if (selector) units += CharCode_PutChar(selector, 1200, text + units, sizeof text - units * 2) / 2;
  SIZE size{};
  if (!WinAPI_GetTextExtentPoint32W(g_Render.Dc, text, units, &size)) return -1;
  WinAPI_TextOutW(g_Render.Dc, 0, 0, text, units);
  const int cell = font->Metrics.MaxWidth;
  // The section is a square with sides of MaxWidth, so both extents are limited to it; the
  // advance, size.cx, is passed on unlimited.
  return RenderGlyphToSlot(font, slot, code, selector, 0, FONT_SOURCE_DIB8, font->PlatformData.DibPixels,
                           std::min<int>(size.cx, cell), std::min<int>(size.cy, cell), font->PlatformData.DibPitch, 0,
                           0, size.cx);
}

// The outline format and source kind of the font's type.
void OutlineFormatOf(const FONT_HANDLE_RECORD* font, UINT* format, int* kind) {
  switch (font->FontType) {
    case VR_FONTTYPE_ANTIALIASING_4X4:
    case VR_FONTTYPE_ANTIALIASING_EDGE_4X4: *format = GGO_BITMAP, *kind = 1; return;
    case VR_FONTTYPE_ANTIALIASING_8X8:
    case VR_FONTTYPE_ANTIALIASING_EDGE_8X8: *format = GGO_BITMAP, *kind = 2; return;
    case VR_FONTTYPE_ANTIALIASING_16X16:
    case VR_FONTTYPE_ANTIALIASING_EDGE_16X16: *format = GGO_BITMAP, *kind = 3; return;
    case VR_FONTTYPE_ANTIALIASING:
    case VR_FONTTYPE_ANTIALIASING_EDGE:
      // The finer grey format is used only with a 32-bit texture cache; every other plain
      // antialiased font gets the coarser one. The kind must match the format, as it tells
      // RenderGlyphToSlot how to read the bitmap.
      if (font->TextureCache && font->CacheBits == 32)
        *format = GGO_GRAY8_BITMAP, *kind = 7;
      else
        *format = GGO_GRAY4_BITMAP, *kind = 6;
      return;
    default: *format = GGO_BITMAP, *kind = 0; return;
  }
}

}  // namespace

// Values outside 0 to 7 pass through, so 128 stays 128. A raw GDI value of 1 would be taken as an
// index and become 128.
int FontWindowsCharSet(int charSetIndex) {
  return charSetIndex >= 0 && charSetIndex < 8 ? kWindowsCharSets[charSetIndex] : charSetIndex;
}

// out needs room for count entries.
void BuildFontKerningPairs(const KERNINGPAIR* pairs, DWORD count, int factor, FONT_KERNING_PAIR* out) {
  // Reversed, then one stable sort: equal keys end in the reverse of the
  // platform's order, as inserting each before its first equal would.
  for (DWORD i = 0; i < count; ++i) {
    const KERNINGPAIR& p = pairs[count - 1 - i];
    // Scales to the real size with a small bias, then cuts towards zero: at factor 4, 7 gives 8 /
    // 4 = 2, 6 gives 7 / 4 = 1 and -6 gives -5 / 4 = -1.
    out[i] = {p.wFirst, p.wSecond, (p.iKernAmount + factor / 4) / factor, 0};
  }
  std::stable_sort(out, out + count, [](const FONT_KERNING_PAIR& a, const FONT_KERNING_PAIR& b) {
    return (a.First * 65536u + a.Second) < (b.First * 65536u + b.Second);
  });
}

// Makes the font in one or two passes. The first asks for the wanted size as cell height; if the
// result contains leading, the letters are too small, and the second pass asks for a larger cell.
// Metrics, the TextOut flag and kerning are taken from the last font made.
int CreatePlatformFont(const FONT_CREATE_PARAMS*, FONT_HANDLE_RECORD* font, int faceCheck) {
  EnsureSystemFunctionTable();
  if (g_WindowSystemState.MainWindowDestroying) return -1;
  if (font->FromFontData) return 0;
  const int factor = FontOversampleFactor(font->FontType);
  const int cell = font->Metrics.Size * factor;
  int adjust = 0, firstHeight = 0;
  FONT_PLATFORM_DATA& p = font->PlatformData;
  // Must come before the creation, because it can change the character set used there.
  if (faceCheck && font->FaceNameW[0]) CheckFace(font);
  for (int pass = 0; pass < 2; ++pass) {
    // Removes the font of the first pass, which was deselected before the loop went on.
    DeleteGdiObject(p.Font);
    p.Font = CreateFontObject(font, cell + adjust);
    if (!p.Font) return -1;
    StoreCreatedFaceName(font);
    HGDIOBJ oldFont = nullptr;
    HDC dc = OpenFontDC(font, &oldFont);
    if (!dc) return -1;
    TEXTMETRICW tm{};
    WinAPI_GetTextMetricsW(dc, &tm);
    const int leading = tm.tmInternalLeading + tm.tmExternalLeading;
    if (pass == 0 && leading > 0 && tm.tmHeight > 0) {
      firstHeight = tm.tmHeight;
      // Enlarges the cell by the share of leading. With cell 64, height 64 and leading 8 this is
      // 64 / 0.875 = 73.1, so adjust is 9 and the next pass asks for 73.
      const float scaled = float(cell) / (1.0f - float(leading) / float(firstHeight));
      adjust = int(scaled) - cell;
      Select(dc, oldFont);
      DeleteMemoryDC(dc);
      continue;
    }
    // The growth between the passes at real size: (73 - 64) / 4 = 2.
    font->Metrics.ExtraHeight = WORD(pass == 1 ? std::max(0, (tm.tmHeight - firstHeight) / factor) : 0);
    StoreMetrics(font, tm, factor);
    GLYPHMETRICS gm{};
    // GetGlyphOutline fails for fonts without outlines, such as bitmap fonts. The flag then sends
    // all later drawing through TextOut and the section.
    p.TextOutFlag = WinAPI_GetGlyphOutlineW(dc, u' ', GGO_BITMAP, &gm, 0, nullptr, &kIdentity) == WINAPI_GDI_ERROR;
    const int kerning = ReadKerningPairs(font, dc, factor);
    // Deselect first: the failure branch below deletes the font.
    Select(dc, oldFont);
    DeleteMemoryDC(dc);
    if (kerning != 0) {
      ReleaseMadeParts(font);
      return -1;
    }
    return 0;
  }
  return -1;
}

void ReleasePlatformFont(FONT_HANDLE_RECORD* font) {
  DeleteGdiObject(font->PlatformData.Font);
  font->PlatformData.Font = nullptr;
}

// Prepares the drawing section for fonts that need TextOut and does nothing more than reset the
// fields for the others. It relies on TextOutFlag and MaxWidth, so CreatePlatformFont has to run
// first.
int SetupPlatformGlyphSurface(const FONT_CREATE_PARAMS*, FONT_HANDLE_RECORD* font) {
  FONT_PLATFORM_DATA& p = font->PlatformData;
  p.Dib = nullptr, p.DibPixels = nullptr, p.DibPitch = 0;
  if (!p.TextOutFlag) return 0;
  HGDIOBJ oldFont = nullptr;
  HDC dc = OpenFontDC(font, &oldFont);
  if (!dc) return -1;
  // Text drawn into the section has no smoothing, so an antialiased type falls back to the plain
  // or edged one.
  if (FontIsAntialiased(font->FontType))
    font->FontType = FontHasEdge(font->FontType) ? VR_FONTTYPE_EDGE : VR_FONTTYPE_NORMAL;
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
  } info{};
  const int cell = font->Metrics.MaxWidth;
  // The negative height makes the rows run from top to bottom.
  info.header = {sizeof(BITMAPINFOHEADER), cell, -cell, 1, 8, BI_RGB, DWORD(cell) * DWORD(cell), 0, 0, 0, 0};
  // A grey ramp, so that a pixel's index is also its brightness: white text becomes 255, black
  // background 0.
  for (int i = 0; i < 256; ++i) info.colors[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
  void* bits = nullptr;
  p.Dib = g_WinAPI.CreateDIBSectionFunc
              ? g_WinAPI.CreateDIBSectionFunc(dc, reinterpret_cast<BITMAPINFO*>(&info), 1, &bits, nullptr, 0)
              : nullptr;
  BITMAP described{};
  // The row length is read back because rows are padded to 4 bytes: a width of 30 gives a pitch of
  // 32. DibPixels is set only here, so the one test below covers both failures.
  if (p.Dib && g_WinAPI.GetObjectAFunc && g_WinAPI.GetObjectAFunc(p.Dib, sizeof described, &described) > 0) {
    p.DibPixels = static_cast<BYTE*>(bits);
    p.DibPitch = described.bmWidthBytes;
  }
  Select(dc, oldFont);
  DeleteMemoryDC(dc);
  if (!p.DibPixels) {
    WriteLogUTF16LE(u"フォントキャッシュ用の DIB の作成に失敗しました in CFont");
    ReleaseMadeParts(font);
    return -1;
  }
  return 0;
}

// Selects the font, and for TextOut fonts the section, into the shared context. End it with
// EndGlyphRendering before the font is released.
int BeginGlyphRendering(FONT_HANDLE_RECORD* font) {
  g_Render = {};
  g_Render.Dc = CreateMemoryDC();
  g_Render.OldFont = g_Render.Dc ? Select(g_Render.Dc, font->PlatformData.Font) : nullptr;
  if (!g_Render.Dc || !g_Render.OldFont) {
    WriteLogUTF16LE(u"テキストキャッシュサーフェスのデバイスコンテキストの取得に失敗しました");
    DeleteMemoryDC(g_Render.Dc);
    g_Render = {};
    return -1;
  }
  WinAPI_GetTextMetricsW(g_Render.Dc, &g_Render.Metrics);
  if (font->PlatformData.TextOutFlag) {
    g_Render.OldBitmap = Select(g_Render.Dc, font->PlatformData.Dib);
    if (g_WinAPI.SetTextColorFunc) g_WinAPI.SetTextColorFunc(g_Render.Dc, 0xFFFFFF);
    if (g_WinAPI.SetBkColorFunc) g_WinAPI.SetBkColorFunc(g_Render.Dc, 0);
    // OPAQUE paints the background along with the text, covering what an earlier character left in
    // that cell.
    if (g_WinAPI.SetBkModeFunc) g_WinAPI.SetBkModeFunc(g_Render.Dc, OPAQUE);
  }
  return 0;
}

// Puts the old objects back before deleting the context. Pass the same font as at the start, since
// its TextOutFlag decides whether a bitmap is restored. Without an open context it does nothing.
int EndGlyphRendering(FONT_HANDLE_RECORD* font) {
  if (!g_Render.Dc) return 0;
  Select(g_Render.Dc, g_Render.OldFont);
  if (font->PlatformData.TextOutFlag && g_Render.OldBitmap) Select(g_Render.Dc, g_Render.OldBitmap);
  DeleteMemoryDC(g_Render.Dc);
  g_Render = {};
  return 0;
}

// Renders one character between Begin and End. GetGlyphOutline is called twice, first for the size
// and then for the pixels.
int RenderPlatformGlyph(FONT_HANDLE_RECORD* font, FONT_GLYPH_SLOT* slot, DWORD code, DWORD selector) {
  const bool space = code == 0x20 || code == GetFontWideSpaceCode();
  if (font->PlatformData.TextOutFlag) return RenderTextOutGlyph(font, slot, code, selector);
  UINT format = GGO_BITMAP;
  int kind = 0;
  OutlineFormatOf(font, &format, &kind);
  UINT character = code;
  // The outline call takes a single UTF-16 unit, so characters above 0xFFFF and those with a
  // selector are passed as a glyph index.
  if (code >= 0x10000 || selector) {
    if (!GlyphIndexOf(g_Render.Dc, code, selector, &character)) return -1;
    format |= GGO_GLYPH_INDEX;
  }
  GLYPHMETRICS gm{};
  const DWORD size = WinAPI_GetGlyphOutlineW(g_Render.Dc, character, format, &gm, 0, nullptr, &kIdentity);
  if (size == WINAPI_GDI_ERROR) {
    WriteLogUTF16LE(u"Win32API GetGlyphOutline が失敗しました\n");
    return -1;
  }
  // Nothing to draw, but the slot still gets its advance from gmCellIncX.
  if (space || size == 0)
    return RenderGlyphToSlot(font, slot, code, selector, 1, kind, nullptr, 0, 0, 0, 0, 0, gm.gmCellIncX);
  // One-bit rows hold 8 pixels per byte, grey rows one, and both are padded to 4 bytes: a width of
  // 18 gives 3 and then 4 bytes, or 18 and then 20.
  const size_t rowBytes = (format & ~GGO_GLYPH_INDEX) == GGO_BITMAP ? (gm.gmBlackBoxX + 7) / 8 : gm.gmBlackBoxX;
  const size_t pitch = (rowBytes + 3) / 4 * 4;
  if (pitch == 0) return -1;  // a size without rows: nothing to read
  const size_t rows = size / pitch;
  // Room for the bitmap plus rows + 2 blank rows. With size 400 and pitch 20 there are 20 rows,
  // need is 840, the bitmap starts at 420 and ends at 820, leaving one blank row after it.
  const size_t need = size_t(size) + (rows + 2) * pitch;
  FONT_PLATFORM_DATA& p = font->PlatformData;
  if (p.WorkBufferSize < need) {
    if (p.WorkBuffer) FreeTrackedMemory(p.WorkBuffer);
    // Cleared before the allocation, so that after a failure the next glyph tries again instead of
    // using a null buffer.
    p.WorkBufferSize = 0;
    p.WorkBuffer = static_cast<BYTE*>(AllocTrackedMemory(need, __FILE__, __LINE__));
    if (!p.WorkBuffer) {
      WriteLogUTF16LE(u"アンチエイリアス文字取得用バッファの確保に失敗しました");
      return -1;
    }
    p.WorkBufferSize = need;
  }
  // The buffer is reused between glyphs; clearing all of it keeps old pixels out of the blank
  // rows.
  std::memset(p.WorkBuffer, 0, p.WorkBufferSize);
  BYTE* bitmap = p.WorkBuffer + (rows + 1) * pitch;
  if (WinAPI_GetGlyphOutlineW(g_Render.Dc, character, format, &gm, size, bitmap, &kIdentity) == WINAPI_GDI_ERROR) {
    WriteLogUTF16LE(u"Win32API GetGlyphOutline が失敗しました\n");
    return -1;
  }
  // The glyph origin is measured upwards from the baseline, so the distance from the top is ascent
  // minus origin: 28 - 22 = 6 rows.
  return RenderGlyphToSlot(font, slot, code, selector, 0, kind, bitmap, int(gm.gmBlackBoxX), int(rows), int(pitch),
                           gm.gmptGlyphOrigin.x, g_Render.Metrics.tmAscent - gm.gmptGlyphOrigin.y, gm.gmCellIncX);
}

// Pointers are nulled after release, so a repeated call finds nothing left to free.
void ReleasePlatformFontData(FONT_HANDLE_RECORD* font) {
  FONT_PLATFORM_DATA& p = font->PlatformData;
  if (p.WorkBuffer) FreeTrackedMemory(p.WorkBuffer);
  p.WorkBuffer = nullptr;
  p.WorkBufferSize = 0;
  DeleteGdiObject(p.Font);
  p.Font = nullptr;
  DeleteGdiObject(p.Dib);
  p.Dib = nullptr;
  p.DibPixels = nullptr;
}

int EnumPlatformFontNames(FONT_ENUM_CONTEXT* context, int findMode, int charSet) {
  EnsureSystemFunctionTable();
  HDC screen = g_WinAPI.GetDCFunc ? g_WinAPI.GetDCFunc(nullptr) : nullptr;
  LOGFONTW wanted{};
  // Character set 1 makes the system list fonts of every character set.
  wanted.lfCharSet = BYTE(findMode && charSet >= 0 ? FontWindowsCharSet(charSet) : 1);
  // Copies at most 31 units, so the zeroed structure keeps its terminator. Without a face name the
  // field stays empty and all faces are listed.
  for (int i = 0; context->FaceName && i < 31 && context->FaceName[i]; ++i) wanted.lfFaceName[i] = context->FaceName[i];
  WinAPI_EnumFontFamiliesExW(screen, &wanted, &EnumFontFamilyProcFind, reinterpret_cast<LPARAM>(context), 0);
  if (screen && g_WinAPI.ReleaseDCFunc) g_WinAPI.ReleaseDCFunc(nullptr, screen);
  return 0;
}

int ListFontNamesOfFace(WCHAR (*names)[FONT_ENUM_NAME_LENGTH], int maxCount, FONT_HANDLE_RECORD* font, int charSet) {
  FONT_ENUM_CONTEXT context{names, 0, maxCount, 0, font->FaceNameW};
  if (!names) return CountFontNames(&context, charSet);
  // A MaxCount of 0 would mean no limit to the callback, which would then write past the array.
  if (maxCount <= 0) return 0;  // a list needs its room
  EnumPlatformFontNames(&context, 1, charSet);
  return context.NameCount;
}

// 1 when a face is found, 0 when not, -1 for a null or unconvertible name. The null name list puts
// the callback into its search-only mode.
int IsFontFaceInstalled(const char* faceName, int charSet) {
  if (!faceName) return -1;
  std::vector<WCHAR> wide(std::strlen(faceName) + 2);
  if (ConvertCharCodeString(faceName, GetNarrowCharCodeFormat(), wide.data(), wide.size() * 2,
                            GetWideCharCodeFormat()) < 0)
    return -1;
  FONT_ENUM_CONTEXT context{nullptr, 0, 0, 0, wide.data()};
  EnumPlatformFontNames(&context, 1, charSet);
  return context.Found;
}

}  // namespace ViRer
