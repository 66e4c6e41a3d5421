// Text with font objects: extents, TextOut into DIB sections, glyph
// indexes of characters, and the enumeration of the installed families.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/gdi/GDI_FontInternal.h"
#include "platform/gdi/GDI_Internal.h"
#include "platform/module/Module.h"

namespace {

// Measures and draws text with a context's font, and lists font families through a callback. Text
// becomes code points first; then each glyph is found, loaded and its advance added to a pen
// position, in MeasureRun for sizes and in TextOutW for drawing. The colours and background mode
// set on the context are read by TextOutW at the time of the call. Enumeration first collects the
// names, then describes them one by one to the caller's function.
DWORD RgbOf(COLORREF color) { return (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF); }

// The palette entry nearest to the colour.
BYTE NearestIndex(const GdiSection& s, COLORREF color) {
  const int r = color & 0xFF, g = color >> 8 & 0xFF, b = color >> 16 & 0xFF;
  // The largest possible distance is 3 * 255 * 255 = 195075, so the first entry always replaces
  // this start value. Equal distances keep the lower index, and an empty palette gives 0.
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < s.paletteCount; ++i) {
    const RGBQUAD& p = s.palette[i];
    const int d =
        (p.rgbRed - r) * (p.rgbRed - r) + (p.rgbGreen - g) * (p.rgbGreen - g) + (p.rgbBlue - b) * (p.rgbBlue - b);
    if (d < bestDistance) bestDistance = d, best = i;
  }
  return BYTE(best);
}

// Writes one pixel of an 8-bit section, or of a section of 16 bits or more.
void PutPixel(GdiSection* s, int x, int y, COLORREF color) {
  // Clipping happens here, so callers may pass positions outside the section.
  if (x < 0 || y < 0 || x >= s->width || y >= s->height) return;
  if (s->bitCount > 8) {
    Gdi_StoreRGB(s, x, y, RgbOf(color));
  } else if (s->bitCount == 8) {
    // Bottom-up sections keep the lowest row first: with a height of 10, y = 0 is stored in row 9.
    const size_t row = size_t(s->topDown ? y : s->height - 1 - y);
    Gdi_SectionBits(s)[row * s->rowBytes + size_t(x)] = NearestIndex(*s, color);
  }
}

struct TextRun {
  int width = 0;
  int height = 0;
};

TextRun MeasureRun(GdiFont* font, const std::vector<char32_t>& codes) {
  TextRun run{0, font->metrics.tmHeight};
  for (char32_t code : codes) {
    const GdiGlyphRef glyph = Gdi_FindGlyph(font, code);
    // A glyph that cannot be loaded adds no width. The height is the font's, even for an empty
    // text.
    if (Gdi_LoadGlyph(glyph, false)) run.width += Gdi_GlyphAdvance(glyph);
  }
  return run;
}

struct EnumWanted {
  std::u16string face;  // empty: every family
  int charSet;
};

ENUMLOGFONTEXW DescribeFamily(const std::u16string& name, int charSet) {
  ENUMLOGFONTEXW font{};
  font.elfLogFont.lfCharSet = BYTE(charSet);
  font.elfLogFont.lfWeight = 400;
  // The fields hold 32 and 64 characters; copying at most 31 and 63 into the zeroed structure
  // leaves a terminator in place.
  const size_t face = std::min<size_t>(name.size(), 31), full = std::min<size_t>(name.size(), 63);
  std::copy_n(name.begin(), face, font.elfLogFont.lfFaceName);
  std::copy_n(name.begin(), full, font.elfFullName);
  std::copy_n(u"Regular", 7, font.elfStyle);
  return font;
}

// Every name to enumerate: the families, and the vertical forms of those of
// the CJK sets.
std::vector<std::u16string> NamesToEnumerate(const EnumWanted& wanted) {
  std::vector<std::u16string> names;
  // A leading '@' marks the vertical form of a family. Installed families are looked up without
  // it, but the name is reported back as it was asked for.
  const std::u16string plain = !wanted.face.empty() && wanted.face[0] == u'@' ? wanted.face.substr(1) : wanted.face;
  const bool vertical = plain.size() != wanted.face.size();
  if (!wanted.face.empty()) {
    if (Gdi_IsFamilyInstalled(plain, wanted.charSet)) names.push_back(wanted.face);
    // Asking for a plain name also yields its vertical form when the family has the Shift-JIS set:
    // "X" can give "X" and "@X", while "@X" gives itself at most.
    if (!vertical && Gdi_IsFamilyInstalled(plain, SHIFTJIS_CHARSET)) names.push_back(u"@" + plain);
    return names;
  }
  names = Gdi_ListFamilies(wanted.charSet);
  // With no face given, vertical names follow the plain ones, and only for a Shift-JIS or default
  // character set request.
  for (const std::u16string& name : Gdi_ListFamilies(SHIFTJIS_CHARSET))
    if (wanted.charSet == SHIFTJIS_CHARSET || wanted.charSet == DEFAULT_CHARSET) names.push_back(u"@" + name);
  return names;
}

}  // namespace

BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, SIZE* size) {
  GdiFont* font = Gdi_ContextFont(dc);
  // A length of 0 is valid even with null text, and gives a width of 0 with the font's height.
  if (!font || !size || length < 0 || (length > 0 && !text)) return FALSE;
  const TextRun run = MeasureRun(font, Gdi_CodePoints(text, length));
  *size = {run.width, run.height};
  return TRUE;
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
  GdiContext* c = Gdi_Context(dc);
  if (!c) return CLR_INVALID;
  // After the swap the parameter holds the former colour, which is what the caller gets back to
  // restore later.
  std::swap(c->textColor, color);
  return color;
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) {
  GdiContext* c = Gdi_Context(dc);
  if (!c) return CLR_INVALID;
  std::swap(c->backColor, color);
  return color;
}

int WINAPI SetBkMode(HDC dc, int mode) {
  GdiContext* c = Gdi_Context(dc);
  // Zero reports failure; it cannot be mistaken for a former mode, as neither accepted mode is 0.
  if (!c || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  std::swap(c->backMode, mode);
  return mode;
}

BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int length) {
  GdiContext* c = Gdi_Context(dc);
  GdiFont* font = Gdi_ContextFont(dc);
  GdiSection* section = Gdi_DrawingSection(dc);
  if (!c || !font || length < 0 || (length > 0 && !text)) return FALSE;
  // A context with nothing to draw on counts as success.
  if (!section) return TRUE;
  const std::vector<char32_t> codes = Gdi_CodePoints(text, length);
  // The background of the whole run is filled before any glyph is drawn; filling it per glyph
  // could erase parts of a neighbour that reach over its edge.
  if (c->backMode == OPAQUE) {
    const TextRun run = MeasureRun(font, codes);
    for (int row = 0; row < run.height; ++row)
      for (int column = 0; column < run.width; ++column) PutPixel(section, x + column, y + row, c->backColor);
  }
  const bool mono = font->request.lfQuality == 3;
  // The text colour packed once for sections of 16 bits or more.
  BYTE packed[4];
  // A count of 0 marks a palette section, whose pixels go through PutPixel and its colour search
  // instead of the packed store.
  const int bytes = section->bitCount > 8 ? Gdi_PackRGB(section, RgbOf(c->textColor), packed) : 0;
  int pen = x;
  for (char32_t code : codes) {
    const GdiGlyphRef glyph = Gdi_FindGlyph(font, code);
    // The pen stays where it is for a glyph that fails to load, as in MeasureRun.
    if (!Gdi_LoadGlyph(glyph, mono)) continue;
    // FreeType keeps one glyph slot per face and overwrites it on the next load, so the bitmap
    // must be drawn before the loop moves on.
    const FT_GlyphSlot slot = glyph.face->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    // The baseline lies tmAscent below y, and bitmap_top counts upwards from it: y = 10, ascent 12
    // and bitmap_top 9 put the first row at 13.
    const int left = pen + slot->bitmap_left, top = y + font->metrics.tmAscent - slot->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const BYTE* from = bitmap.buffer + size_t(row) * size_t(pitch);
      for (unsigned column = 0; column < bitmap.width; ++column) {
        // Mono bitmaps hold eight pixels per byte, leftmost in the high bit: column 10 is bit 5 of
        // byte 1. Grey values are cut at 128 with no blending, so a pixel gets the full text
        // colour or stays as it is.
        const bool ink = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (from[column / 8] >> (7 - column % 8) & 1) != 0
                                                                 : from[column] >= 128;
        if (!ink) continue;
        const int px = left + int(column), py = top + int(row);
        if (bytes == 0)
          PutPixel(section, px, py, c->textColor);
        else if (px >= 0 && py >= 0 && px < section->width && py < section->height)
          Gdi_StorePacked(section, px, py, packed, bytes);
      }
    }
    pen += Gdi_GlyphAdvance(glyph);
  }
  return TRUE;
}

DWORD WINAPI GetCharacterPlacementW(HDC dc, LPCWSTR text, int count, int, GCP_RESULTSW* results, DWORD flags) {
  GdiFont* font = Gdi_ContextFont(dc);
  if (!font || !text || count <= 0) return 0;
  const std::vector<char32_t> codes = Gdi_CodePoints(text, count);
  if (results && (flags & GCP_GLYPHSHAPE) && results->lpGlyphs) {
    // nGlyphs is the capacity of lpGlyphs on entry and the number of indexes written on return.
    const UINT n = std::min<UINT>(results->nGlyphs, UINT(codes.size()));
    for (UINT i = 0; i < n; ++i) results->lpGlyphs[i] = WCHAR(FT_Get_Char_Index(font->main->face, codes[i]));
    results->nGlyphs = n;
  }
  if (results) results->nMaxFit = int(codes.size());
  const TextRun run = MeasureRun(font, codes);
  const DWORD width = DWORD(run.width) & 0xFFFF, height = DWORD(run.height) & 0xFFFF;
  // The width goes in the low word and the height in the high word: 100 by 16 gives 0x00100064. At
  // least 1 is returned, because 0 means failure.
  return std::max<DWORD>(1, width | height << 16);
}

int WINAPI EnumFontFamiliesExW(HDC, LOGFONTW* font, FONTENUMPROCW proc, LPARAM parameter, DWORD) {
  if (!font || !proc) return 0;
  std::u16string face;
  // The face name may fill all 32 characters without a terminator, so the loop is bounded as well.
  for (int i = 0; i < 32 && font->lfFaceName[i]; ++i) face += font->lfFaceName[i];
  // This value is returned when no family matches; otherwise the result is that of the last
  // callback, and a callback returning 0 ends the enumeration.
  int result = 1;
  for (const std::u16string& name : NamesToEnumerate({face, font->lfCharSet})) {
    const ENUMLOGFONTEXW described = DescribeFamily(name, font->lfCharSet);
    TEXTMETRICW metrics{};
    metrics.tmCharSet = font->lfCharSet;
    result = proc(&described.elfLogFont, &metrics, TRUETYPE_FONTTYPE, parameter);
    if (result == 0) break;
  }
  return result;
}

const PlatformModuleExport* GdiFontObject_ModuleExports(std::size_t* count) {
  // The table is static, so the returned pointer stays valid for the rest of the run.
  static const PlatformModuleExport kExports[] = {
      {"gdi32.dll", "CreateFontW", PlatformModule_Proc(&CreateFontW)},
      {"gdi32.dll", "GetTextMetricsW", PlatformModule_Proc(&GetTextMetricsW)},
      {"gdi32.dll", "GetGlyphOutlineW", PlatformModule_Proc(&GetGlyphOutlineW)},
      {"gdi32.dll", "GetKerningPairsW", PlatformModule_Proc(&GetKerningPairsW)},
      {"gdi32.dll", "GetTextExtentPoint32W", PlatformModule_Proc(&GetTextExtentPoint32W)},
      {"gdi32.dll", "TextOutW", PlatformModule_Proc(&TextOutW)},
      {"gdi32.dll", "SetTextColor", PlatformModule_Proc(&SetTextColor)},
      {"gdi32.dll", "SetBkColor", PlatformModule_Proc(&SetBkColor)},
      {"gdi32.dll", "SetBkMode", PlatformModule_Proc(&SetBkMode)},
      {"gdi32.dll", "GetCharacterPlacementW", PlatformModule_Proc(&GetCharacterPlacementW)},
      {"gdi32.dll", "EnumFontFamiliesExW", PlatformModule_Proc(&EnumFontFamiliesExW)},
  };
  *count = std::size(kExports);
  return kExports;
}
