// Font objects over FreeType: sizing from the description, text metrics,
// glyph bitmaps and the pairs of the 'kern' table.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>

#include "platform/gdi/GDI_Internal.h"
#include "platform/gdi/GDI_FontInternal.h"

namespace {

// Stands in for a requested height of 0, and sizes the font that SystemFont makes.
constexpr LONG kDefaultCellHeight = 16;
constexpr FT_Pos kObliqueShear = 0x0366A;  // about 12 degrees, 16.16

// Both values count away from the baseline, so descent is positive below it and ascent + descent
// is the full cell height.
struct WinVerticalMetrics {
  double ascent, descent;  // font units
};

// The OS/2 table's Windows ascent and descent come first, because GDI cell heights are defined by
// them. FreeType marks an absent table with version 0xFFFF, and a table whose two values are both
// zero is passed over as well.
WinVerticalMetrics VerticalMetricsOf(FT_Face face) {
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0)
    return {double(os2->usWinAscent), double(os2->usWinDescent)};
  // FreeType's descender is negative below the baseline, so its sign is turned. A face that gives
  // a positive one ends up with descent 0.
  const double ascent = face->ascender, descent = -face->descender;
  return {ascent, descent > 0 ? descent : 0};
}

// Pixels per em for a requested height: above 0 the cell height, below 0
// the em height itself.
double EmOf(FT_Face face, LONG height) {
  const double units = face->units_per_EM ? face->units_per_EM : 1000;
  const WinVerticalMetrics v = VerticalMetricsOf(face);
  // A face without usable vertical metrics counts its em as the cell, which keeps the divisor
  // below above zero.
  const double cell = v.ascent + v.descent > 0 ? v.ascent + v.descent : units;
  if (height < 0) return -double(height);
  // With 1000 units per em, ascent 880 and descent 370, the cell is 1250 units, so a height of 16
  // gives 16 * 1000 / 1250 = 12.8 pixels per em. A height of -16 would have given an em of exactly
  // 16.
  return double(height ? height : kDefaultCellHeight) * units / cell;
}

// Null when FreeType or the path is missing, or when the file can't be opened or sized. The
// unique_ptr closes the face on the later failure returns.
std::unique_ptr<GdiFace> OpenFace(const GdiFaceFile& file, LONG height, LONG weight, bool italic) {
  FT_Library library = Gdi_FreeType();
  if (!library || file.path.empty()) return nullptr;
  auto face = std::make_unique<GdiFace>();
  if (FT_New_Face(library, file.path.c_str(), file.index, &face->face) != 0) {
    // ~GdiFace calls FT_Done_Face on a non-null face, so the field has to be null after a failed
    // open.
    face->face = nullptr;
    return nullptr;
  }
  if (FT_IS_SCALABLE(face->face)) {
    face->em = EmOf(face->face, height);
    if (face->em < 1) face->em = 1;
    if (face->em > 4096) face->em = 4096;
    // At 72 dpi a point is one pixel, so the size in 26.6 fixed point is the em times 64: 12.8
    // becomes 819. The width of 0 tells FreeType to use the height for both.
    if (FT_Set_Char_Size(face->face, 0, FT_F26Dot6(std::lround(face->em * 64)), 72, 72) != 0) return nullptr;
  } else {
    // A bitmap-only face can't be scaled; its first strike is used whatever height was asked for.
    if (face->face->num_fixed_sizes <= 0 || FT_Select_Size(face->face, 0) != 0) return nullptr;
    face->em = face->face->available_sizes[0].height;
  }
  // Styles are synthesized only where the file lacks them. The limit of 600 is the one
  // BestOfFamily uses for choosing a bold file, and the two should stay equal.
  face->syntheticBold = weight >= 600 && !file.bold;
  face->syntheticOblique = italic && !file.italic;
  return face;
}

// A 24th of the em in 26.6 units, but at least one whole pixel: an em of 48 gives 128 (2 pixels),
// while 12.8 would give 34 and is raised to 64.
FT_Pos BoldStrength(const GdiFace& face) { return std::max<FT_Pos>(64, std::lround(face.em * 64 / 24)); }

void FillMetrics(GdiFont* font) {
  const GdiFace& main = *font->main;
  FT_Face face = main.face;
  TEXTMETRICW& tm = font->metrics;
  const LONG height = font->request.lfHeight;
  if (FT_IS_SCALABLE(face)) {
    const double units = face->units_per_EM ? face->units_per_EM : 1000, scale = main.em / units;
    const WinVerticalMetrics v = VerticalMetricsOf(face);
    tm.tmAscent = std::lround(v.ascent * scale);
    tm.tmDescent = std::lround(v.descent * scale);
    // A positive height is a promise about the whole cell, so descent takes what ascent leaves.
    // Rounding both could miss it: 11.5 and 4.5 would become 12 and 5, a cell of 17 for a
    // requested 16; here descent becomes 4.
    if (height > 0) {
      tm.tmAscent = std::min<LONG>(tm.tmAscent, height);
      tm.tmDescent = height - tm.tmAscent;
    }
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - std::lround(main.em));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (hhea) {
      // The line gap is reduced by the amount the cell already exceeds hhea's own extent. With a
      // gap of 300, a cell of 1250 and an hhea extent of 1000, 50 units remain; a negative result
      // becomes 0 below.
      const double gap = hhea->Line_Gap - ((v.ascent + v.descent) - (hhea->Ascender - hhea->Descender));
      tm.tmExternalLeading = std::max<LONG>(0, std::lround(gap * scale));
    }
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    tm.tmAveCharWidth = os2 ? std::lround(os2->xAvgCharWidth * scale) : std::lround(main.em / 2);
    tm.tmMaxCharWidth = std::lround((face->bbox.xMax - face->bbox.xMin) * scale);
    if (main.syntheticBold) tm.tmMaxCharWidth += LONG(BoldStrength(main) / 64);
  } else {
    // Strike metrics are in 26.6 fixed point. The descender is negative there: -192 >> 6 is -3,
    // stored as 3.
    tm.tmAscent = face->size->metrics.ascender >> 6;
    tm.tmDescent = -(face->size->metrics.descender >> 6);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmAveCharWidth = face->available_sizes[0].width;
    tm.tmMaxCharWidth = face->size->metrics.max_advance >> 6;
  }
  tm.tmWeight = font->request.lfWeight ? font->request.lfWeight : 400;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFFFC;
  tm.tmDefaultChar = 0x30FB;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = font->request.lfItalic ? 1 : 0;
  // Bit 0 is set for proportional faces and clear for fixed-width ones, the reverse of what the
  // Win32 name TMPF_FIXED_PITCH suggests.
  tm.tmPitchAndFamily = BYTE((FT_IS_FIXED_WIDTH(face) ? 0 : 1) | (FT_IS_SCALABLE(face) ? 0x06 : 0));
  tm.tmCharSet = font->request.lfCharSet;
}

// Made on first use and shared by every context that has no font selected. The empty name leads
// Gdi_ResolveFace to the Japanese gothic. If creation fails, the null is kept and later calls
// return it too.
GdiFont* SystemFont() {
  static GdiFont* font =
      Gdi_Font(CreateFontW(kDefaultCellHeight, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u""));
  return font;
}

// Rounds to the nearest pixel, halves upwards: 96 (1.5 pixels) gives 2, 95 gives 1.
int Round26Dot6(FT_Pos value) { return int((value + 32) >> 6); }

// Grey levels 0..255 of FreeType to the 0..levels of the GDI formats.
BYTE GreyLevel(unsigned value, unsigned levels) { return BYTE((value * levels + 127) / 255); }

// Writes only the glyph's own bytes of each row, so the caller must have cleared the padding up to
// pitch.
void CopyGlyphBits(const FT_Bitmap& bitmap, UINT base, BYTE* out, size_t pitch) {
  const int sourcePitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const BYTE* from = bitmap.buffer + size_t(row) * size_t(sourcePitch);
    BYTE* to = out + size_t(row) * pitch;
    if (base == GGO_BITMAP) {
      // One-bit FreeType rows are already packed with the leftmost pixel in the top bit, as
      // GGO_BITMAP wants, so they are copied unchanged.
      std::memcpy(to, from, std::min<size_t>(size_t(sourcePitch), (bitmap.width + 7) / 8));
    } else {
      // The level is the highest value, not the number of values: GGO_GRAY4_BITMAP runs from 0 to
      // 16. A source value of 128 becomes (128 * 16 + 127) / 255 = 8, and 255 becomes 16.
      const unsigned levels = base == GGO_GRAY4_BITMAP ? 16 : 64;
      for (unsigned x = 0; x < bitmap.width; ++x) to[x] = GreyLevel(from[x], levels);
    }
  }
}

// The first character of the BMP that maps to each glyph.
std::map<FT_UInt, WORD> CharactersOfGlyphs(FT_Face face) {
  std::map<FT_UInt, WORD> characters;
  FT_UInt glyph = 0;
  // FreeType walks the codes in ascending order and sets the glyph to 0 at the end. As emplace
  // keeps an existing entry, the lowest character of a shared glyph stays. The limit keeps the
  // code within a WORD.
  for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0 && code < 0x10000;
       code = FT_Get_Next_Char(face, code, &glyph))
    characters.emplace(glyph, WORD(code));
  return characters;
}

// Numbers in sfnt tables are big-endian.
unsigned Read16(const BYTE* p) { return unsigned(p[0]) << 8 | p[1]; }

// The horizontal format-0 pairs of the face's 'kern' table, in pixels.
std::vector<KERNINGPAIR> ReadKerningPairs(const GdiFace& main) {
  std::vector<KERNINGPAIR> pairs;
  FT_Face face = main.face;
  FT_ULong length = 0;
  // With a null buffer FreeType reports only the table's length. The four bytes required hold the
  // version and the subtable count read below.
  if (!FT_IS_SFNT(face) || FT_Load_Sfnt_Table(face, TTAG_kern, 0, nullptr, &length) != 0 || length < 4) return pairs;
  std::vector<BYTE> table(length);
  if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, table.data(), &length) != 0 || Read16(table.data()) != 0) return pairs;
  const std::map<FT_UInt, WORD> characters = CharactersOfGlyphs(face);
  const double scale = main.em / (face->units_per_EM ? face->units_per_EM : 1000);
  size_t at = 4;
  for (unsigned sub = 0, count = Read16(table.data() + 2); sub < count && at + 6 <= length; ++sub) {
    const unsigned subLength = Read16(table.data() + at + 2), coverage = Read16(table.data() + at + 4);
    // A subtable counts as at least its 6-byte header, so a stated length of 0 still moves the
    // loop forward, and its end is cut to the table.
    const size_t end = std::min<size_t>(length, at + std::max(subLength, 6u));
    // Format 0 in the high byte; in the low bits the horizontal flag set, with the minimum and
    // cross-stream flags clear. The pairs start 14 bytes in, after the 6-byte header and 8 bytes
    // holding the pair count and search fields.
    if ((coverage >> 8) == 0 && (coverage & 0x7) == 1 && at + 14 <= end) {
      const unsigned n = Read16(table.data() + at + 6);
      for (unsigned i = 0; i < n && at + 14 + size_t(i + 1) * 6 <= end; ++i) {
        const BYTE* p = table.data() + at + 14 + size_t(i) * 6;
        const auto left = characters.find(Read16(p)), right = characters.find(Read16(p + 2));
        // The table names glyphs but the result names characters, so a pair whose glyph no BMP
        // character reaches is dropped.
        if (left == characters.end() || right == characters.end()) continue;
        // The value is signed: 0xFF9C is -100 units, which at an em of 12.8 and 1000 units scales
        // to -1.28 and rounds to -1. Pairs that round to 0 are left out.
        const int amount = int(std::lround(int16_t(Read16(p + 4)) * scale));
        if (amount != 0) pairs.push_back({left->second, right->second, amount});
      }
    }
    at += std::max(subLength, 6u);
  }
  return pairs;
}

}  // namespace

GdiFace::~GdiFace() {
  if (face) FT_Done_Face(face);
}

// The magic number tells a font from other objects behind a handle; null or a different number
// gives null.
GdiFont* Gdi_Font(HGDIOBJ object) {
  auto* f = static_cast<GdiFont*>(object);
  return f && f->magic == kGdiFontMagic ? f : nullptr;
}

GdiFont* Gdi_ContextFont(HDC dc) {
  GdiContext* c = Gdi_Context(dc);
  if (!c) return nullptr;
  return c->font ? c->font : SystemFont();
}

HGDIOBJ Gdi_SelectFont(HDC dc, GdiFont* font) {
  GdiContext* c = Gdi_Context(dc);
  if (!c) return nullptr;
  // A context without a font reports the shared one, so the caller gets a handle it can select
  // again later.
  GdiFont* old = c->font ? c->font : SystemFont();
  c->font = font;
  return old;
}

// The shared system font outlives every request to delete it. Contexts hold plain pointers that
// are not cleared here, so a font has to be deselected before it is deleted.
void Gdi_DeleteFont(GdiFont* font) {
  if (!font || font == SystemFont()) return;
  font->magic = 0;
  delete font;
}

int Gdi_FontObjectInfo(GdiFont* font, int size, void* buffer) {
  // A null buffer asks for the size needed; otherwise a short buffer receives the leading bytes of
  // the record.
  if (!buffer) return sizeof(LOGFONTW);
  const int bytes = std::min<int>(size, sizeof(LOGFONTW));
  if (bytes <= 0) return 0;
  std::memcpy(buffer, &font->request, size_t(bytes));
  return bytes;
}

GdiGlyphRef Gdi_FindGlyph(GdiFont* font, FT_ULong code) {
  const FT_UInt index = FT_Get_Char_Index(font->main->face, code);
  // Index 0 is the face's missing glyph. It is returned from the main face when neither face has
  // the character.
  if (index != 0 || !font->fallback) return {font->main.get(), index};
  const FT_UInt fallback = FT_Get_Char_Index(font->fallback->face, code);
  return fallback ? GdiGlyphRef{font->fallback.get(), fallback} : GdiGlyphRef{font->main.get(), 0};
}

// The result lives in the face's single glyph slot, so it lasts only until the next load from the
// same face.
bool Gdi_LoadGlyph(const GdiGlyphRef& glyph, bool mono) {
  FT_Face face = glyph.face->face;
  // Embedded bitmaps are refused for scalable faces, because the bold and oblique forms below need
  // an outline.
  const FT_Int32 flags =
      FT_IS_SCALABLE(face) ? FT_LOAD_NO_BITMAP | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT) : FT_LOAD_DEFAULT;
  if (FT_Load_Glyph(face, glyph.index, flags) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_contours == 0) {
    // No ink (a space): no bitmap at all, only the advance.
    slot->bitmap.width = slot->bitmap.rows = 0;
    slot->bitmap_left = slot->bitmap_top = 0;
    return true;
  }
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (glyph.face->syntheticBold) {
      const FT_Pos strength = BoldStrength(*glyph.face);
      FT_Outline_Embolden(&slot->outline, strength);
      // The advance grows with the strokes, or thickened letters would run into each other.
      slot->advance.x += strength;
    }
    if (glyph.face->syntheticOblique) {
      // In 16.16 the matrix adds about 0.21 of y to x: a point 10 pixels above the baseline moves
      // about 2 pixels right, the baseline stays put, and the advance is unchanged.
      FT_Matrix shear{0x10000, kObliqueShear, 0, 0x10000};
      FT_Outline_Transform(&slot->outline, &shear);
    }
  }
  if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
      FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
    return false;
  return true;
}

// Reads the face's slot, so Gdi_LoadGlyph must have succeeded for this glyph just before.
int Gdi_GlyphAdvance(const GdiGlyphRef& glyph) { return Round26Dot6(glyph.face->face->glyph->advance.x); }

HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                         DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName) {
  auto* font = new (std::nothrow) GdiFont;
  if (!font) return nullptr;
  LOGFONTW& r = font->request;
  r = {height,
       width,
       escapement,
       orientation,
       weight,
       BYTE(italic ? 1 : 0),
       BYTE(underline ? 1 : 0),
       BYTE(strikeOut ? 1 : 0),
       BYTE(charSet),
       BYTE(outPrecision),
       BYTE(clipPrecision),
       BYTE(quality),
       BYTE(pitchAndFamily),
       {}};
  std::u16string face;
  // At most 31 units are kept, which leaves the zeroed last element of lfFaceName as terminator.
  // The shortened name is also the one looked up.
  for (int i = 0; faceName && faceName[i] && i < 31; ++i) face += faceName[i];
  std::copy(face.begin(), face.end(), r.lfFaceName);
  const GdiFaceFile file = Gdi_ResolveFace(face, int(charSet), weight, italic != 0);
  font->main = OpenFace(file, height, weight, italic != 0);
  if (!font->main) {
    delete font;
    return nullptr;
  }
  // The empty name resolves to the gothic face. When that is the main face's own file, no second
  // copy is opened; a fallback that fails to open also stays null, which Gdi_FindGlyph accepts.
  const GdiFaceFile gothic = Gdi_ResolveFace(u"", SHIFTJIS_CHARSET, weight, italic != 0);
  if (gothic.path != file.path || gothic.index != file.index) {
    // The same em size as the main face, whatever the cell of the gothic face.
    font->fallback = OpenFace(gothic, -LONG(std::lround(font->main->em)), weight, italic != 0);
  }
  // Needs the main face already sized, as the metrics are scaled by its em.
  FillMetrics(font);
  return reinterpret_cast<HFONT>(font);
}

BOOL WINAPI GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
  GdiFont* font = Gdi_ContextFont(dc);
  if (!font || !metrics) return FALSE;
  *metrics = font->metrics;
  return TRUE;
}

DWORD WINAPI GetGlyphOutlineW(HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD bufferSize,
                              LPVOID buffer, const MAT2*) {
  GdiFont* font = Gdi_ContextFont(dc);
  const UINT base = format & ~GGO_GLYPH_INDEX;
  if (!font || (base != GGO_METRICS && base != GGO_BITMAP && base != GGO_GRAY4_BITMAP && base != GGO_GRAY8_BITMAP))
    return GDI_ERROR;
  // A glyph index has meaning only in one face, so it is taken from the main face; a character may
  // also come from the fallback.
  const GdiGlyphRef glyph =
      format & GGO_GLYPH_INDEX ? GdiGlyphRef{font->main.get(), FT_UInt(character)} : Gdi_FindGlyph(font, character);
  if (!FT_IS_SCALABLE(glyph.face->face) || !Gdi_LoadGlyph(glyph, base == GGO_BITMAP)) return GDI_ERROR;
  const FT_GlyphSlot slot = glyph.face->face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  const bool empty = bitmap.width == 0 || bitmap.rows == 0;
  // A glyph without ink reports a 1 by 1 box with its true advance, and the function then returns
  // 0 bytes.
  GLYPHMETRICS gm{empty ? 1u : bitmap.width,
                  empty ? 1u : bitmap.rows,
                  {slot->bitmap_left, slot->bitmap_top},
                  short(Gdi_GlyphAdvance(glyph)),
                  0};
  // Filled before the buffer is looked at, so a call that only asks for the size gets the metrics
  // too.
  if (metrics) *metrics = gm;
  if (base == GGO_METRICS || empty) return 0;
  const size_t rowBytes = base == GGO_BITMAP ? (bitmap.width + 7) / 8 : bitmap.width;
  // Rows are padded to 4 bytes. A glyph 13 wide and 10 high takes 2 bytes a row, padded to 4, as
  // GGO_BITMAP (40 in all), and 13 padded to 16 in a grey format (160).
  const size_t pitch = (rowBytes + 3) / 4 * 4, size = pitch * bitmap.rows;
  if (!buffer) return DWORD(size);
  if (bufferSize < size) return GDI_ERROR;
  std::memset(buffer, 0, size);
  CopyGlyphBits(bitmap, base, static_cast<BYTE*>(buffer), pitch);
  return DWORD(size);
}

DWORD WINAPI GetKerningPairsW(HDC dc, DWORD count, KERNINGPAIR* pairs) {
  GdiFont* font = Gdi_ContextFont(dc);
  if (!font) return 0;
  // The separate flag keeps a face without pairs from having its table read again on every call.
  if (!font->kerningRead) font->kerning = ReadKerningPairs(*font->main), font->kerningRead = true;
  if (!pairs) return DWORD(font->kerning.size());
  const DWORD n = std::min<DWORD>(count, DWORD(font->kerning.size()));
  std::copy_n(font->kerning.begin(), n, pairs);
  return n;
}
