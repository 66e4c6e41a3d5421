/*
 * Checks fonts from the request down to the pixels: which file a face name resolves to, what
 * metrics, outlines, kerning and shaping report, and what text output draws. Most tests make a
 * font with MakeFont and hand it to a FontContext, whose device context then serves the queries.
 * FreeType renders one glyph on its own as an independent reference. The expected names are those
 * of the IPA and DejaVu fonts, so these must be installed on the machine.
 */
#include "platform/gdi/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/FontResource.h"
#include "platform/gdi/GDI.h"
#include "platform/usp10/Usp10.h"

namespace fs = std::filesystem;

namespace {

// A positive height asks for the whole cell and a negative one for the em. The caller owns the
// handle, and in these tests a FontContext takes it over.
HFONT MakeFont(int height, const char16_t* face, int charSet = SHIFTJIS_CHARSET, int weight = 400, int italic = 0) {
  return CreateFontW(height, 0, 0, 0, weight, italic, 0, 0, charSet, 0, 0, 3, 1, face);
}

// A memory context with the font selected; both go with it.
struct FontContext {
  explicit FontContext(HFONT f) : font(f), dc(CreateCompatibleDC(nullptr)) { old = SelectObject(dc, font); }
  // The earlier font goes back in first, because GDI objects should not be deleted while a context
  // has them selected.
  ~FontContext() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
  }
  // EXPECT is used since ASSERT cannot return from a function with a result; on failure the caller
  // sees zeroed metrics.
  TEXTMETRICW Metrics() const {
    TEXTMETRICW tm{};
    EXPECT_TRUE(GetTextMetricsW(dc, &tm));
    return tm;
  }
  HFONT font;
  HDC dc;
  HGDIOBJ old;
};

// Counts the faces the enumeration offers for a name and character set, and collects their full
// names if asked. The name must fit lfFaceName with a terminator, which the zeroed struct
// supplies.
int CountFaces(const char16_t* face, int charSet, std::vector<std::u16string>* names = nullptr) {
  LOGFONTW wanted{};
  wanted.lfCharSet = BYTE(charSet);
  std::copy_n(face, std::char_traits<char16_t>::length(face), wanted.lfFaceName);
  struct Seen {
    int count = 0;
    std::vector<std::u16string>* names;
  } seen{0, names};
  EnumFontFamiliesExW(
      nullptr, &wanted,
      [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM parameter) {
        // The callback has no captures, as it must convert to a plain function pointer, so its
        // state travels in the LPARAM.
        auto* s = reinterpret_cast<Seen*>(parameter);
        ++s->count;
        // The LOGFONTW is the first member of a larger ENUMLOGFONTEXW, which makes this cast reach
        // the full name.
        if (s->names) s->names->push_back(reinterpret_cast<const ENUMLOGFONTEXW*>(font)->elfFullName);
        return 1;
      },
      reinterpret_cast<LPARAM>(&seen), 0);
  return seen.count;
}

// Follows symbolic links, so a linked font compares by its real file name. An empty path is passed
// through because canonical throws on a path that does not exist.
std::string FileName(const std::string& path) { return path.empty() ? path : fs::canonical(path).filename().string(); }

}  // namespace

// Unknown and empty names fall back to ipag.ttf, and a leading '@' does not change the file.
TEST(GdiFontTest, FacesResolveThroughTheAliasTable) {
  const struct {
    const char16_t* face;
    int charSet;
    const char* file;
  } cases[] = {
      {u"ＭＳ ゴシック", SHIFTJIS_CHARSET, "ipag.ttf"},   {u"MS PGothic", SHIFTJIS_CHARSET, "ipagp.ttf"},
      {u"ＭＳ 明朝", SHIFTJIS_CHARSET, "ipam.ttf"},       {u"@ＭＳ 明朝", SHIFTJIS_CHARSET, "ipam.ttf"},
      {u"Meiryo", DEFAULT_CHARSET, "ipagp.ttf"},          {u"No Such Face", SHIFTJIS_CHARSET, "ipag.ttf"},
      {u"No Such Face", DEFAULT_CHARSET, "ipag.ttf"},     {u"", ANSI_CHARSET, "ipag.ttf"},
      {u"DejaVu Serif", ANSI_CHARSET, "DejaVuSerif.ttf"}, {u"MS Shell Dlg", DEFAULT_CHARSET, "ipagp.ttf"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileName(GdiFont_ResolvedFile(c.face, c.charSet)), c.file);
  const std::string arial = FileName(GdiFont_ResolvedFile(u"Arial", ANSI_CHARSET));
  // The rfind from position 0 is a prefix test, so any Liberation Sans file name passes.
  EXPECT_TRUE(arial == "DejaVuSans.ttf" || arial.rfind("LiberationSans", 0) == 0) << arial;
}

TEST(GdiFontTest, PositiveHeightIsTheCellAndTheObjectKeepsTheAskedName) {
  FontContext ipa(MakeFont(16, u"ＭＳ ゴシック"));
  ASSERT_NE(ipa.font, nullptr);
  const TEXTMETRICW tm = ipa.Metrics();
  EXPECT_EQ(tm.tmHeight, 16);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, 16);
  LOGFONTW described{};
  EXPECT_EQ(GetObjectW(ipa.font, sizeof described, &described), int(sizeof described));
  // The object describes what was asked for, not the IPA face that stands in for it.
  EXPECT_EQ(std::u16string(described.lfFaceName), u"ＭＳ ゴシック");
  EXPECT_EQ(described.lfHeight, 16);

  // DejaVu's Windows ascent and descent exceed its em: internal leading, and
  // a negative height asks for the em itself.
  FontContext dejavu(MakeFont(16, u"DejaVu Sans", ANSI_CHARSET));
  const TEXTMETRICW leading = dejavu.Metrics();
  EXPECT_EQ(leading.tmHeight, 16);
  EXPECT_GT(leading.tmInternalLeading, 0);
  FontContext em(MakeFont(-16, u"DejaVu Sans", ANSI_CHARSET));
  // Cell height minus internal leading is the em, here 16, so the cell itself must be taller.
  EXPECT_EQ(em.Metrics().tmHeight - em.Metrics().tmInternalLeading, 16);
  EXPECT_GT(em.Metrics().tmHeight, 16);
}

TEST(GdiFontTest, GlyphBitmapsMatchFreeTypesOwnRendering) {
  FontContext font(MakeFont(-24, u"DejaVu Sans", ANSI_CHARSET));
  GLYPHMETRICS gm{};
  // A null buffer of size 0 asks for the byte count; the second call fills a buffer of that size.
  const DWORD size = GetGlyphOutlineW(font.dc, u'A', GGO_BITMAP, &gm, 0, nullptr, nullptr);
  ASSERT_NE(size, GDI_ERROR);
  // Rows are padded to 32 bits: a width of 17 gives 48 / 32 * 4 = 4 bytes, a width of 33 gives 8.
  const DWORD pitch = (gm.gmBlackBoxX + 31) / 32 * 4;
  EXPECT_EQ(size, pitch * gm.gmBlackBoxY);
  std::vector<BYTE> bits(size);
  ASSERT_EQ(GetGlyphOutlineW(font.dc, u'A', GGO_BITMAP, &gm, size, bits.data(), nullptr), size);

  FT_Library library;
  FT_Face face;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  ASSERT_EQ(FT_New_Face(library, GdiFont_ResolvedFile(u"DejaVu Sans", ANSI_CHARSET).c_str(), 0, &face), 0);
  // Sizes are in 1/64 point, and at 72 dpi a point is a pixel, so this is the same 24 pixel em as
  // height -24.
  FT_Set_Char_Size(face, 0, 24 * 64, 72, 72);
  FT_Load_Char(face, 'A', FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO);
  FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
  const FT_Bitmap& ref = face->glyph->bitmap;
  EXPECT_EQ(gm.gmBlackBoxX, ref.width);
  EXPECT_EQ(gm.gmBlackBoxY, ref.rows);
  EXPECT_EQ(gm.gmptGlyphOrigin.x, face->glyph->bitmap_left);
  EXPECT_EQ(gm.gmptGlyphOrigin.y, face->glyph->bitmap_top);
  // The advance is in 1/64 pixel; adding 32 rounds to the nearest pixel, so 1056 (16.5) becomes
  // 17.
  EXPECT_EQ(gm.gmCellIncX, (face->glyph->advance.x + 32) >> 6);
  // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1. Each buffer is walked with
  // its own pitch, since their row padding can differ.
  for (unsigned y = 0; y < ref.rows; ++y)
    for (unsigned x = 0; x < ref.width; ++x)
      ASSERT_EQ(bits[y * pitch + x / 8] >> (7 - x % 8) & 1, ref.buffer[y * ref.pitch + x / 8] >> (7 - x % 8) & 1);
  FT_Done_Face(face);
  FT_Done_FreeType(library);

  // Grey formats: 17 and 65 levels, rows a multiple of 4 bytes.
  for (const auto& [format, top] : {std::pair{GGO_GRAY4_BITMAP, 16}, std::pair{GGO_GRAY8_BITMAP, 64}}) {
    const DWORD greySize = GetGlyphOutlineW(font.dc, u'A', format, &gm, 0, nullptr, nullptr);
    const DWORD greyPitch = (gm.gmBlackBoxX + 3) / 4 * 4;
    ASSERT_EQ(greySize, greyPitch * gm.gmBlackBoxY);
    std::vector<BYTE> grey(greySize);
    GetGlyphOutlineW(font.dc, u'A', format, &gm, greySize, grey.data(), nullptr);
    // The strokes of the letter cover some pixels fully, so the top level must occur.
    EXPECT_EQ(*std::max_element(grey.begin(), grey.end()), top);
  }
  // A space has no bitmap but its advance; a small buffer fails.
  EXPECT_EQ(GetGlyphOutlineW(font.dc, u' ', GGO_BITMAP, &gm, 0, nullptr, nullptr), 0u);
  // The metrics are filled in even though the size returned is 0.
  EXPECT_GT(gm.gmCellIncX, 0);
  BYTE small[4];
  EXPECT_EQ(GetGlyphOutlineW(font.dc, u'A', GGO_BITMAP, &gm, sizeof small, small, nullptr), GDI_ERROR);
}

TEST(GdiFontTest, CharactersTheFaceLacksComeFromTheGothicFace) {
  FontContext font(MakeFont(16, u"DejaVu Sans", ANSI_CHARSET));
  GLYPHMETRICS gm{};
  EXPECT_GT(GetGlyphOutlineW(font.dc, u'漢', GGO_BITMAP, &gm, 0, nullptr, nullptr), 0u);
  // A full-width character advances by about the cell height of 16.
  EXPECT_GE(gm.gmCellIncX, 14);
}

TEST(GdiFontTest, KerningPairsOfTheKernTable) {
  // The large em keeps the kerning amount from rounding to zero.
  FontContext font(MakeFont(-64, u"DejaVu Sans", ANSI_CHARSET));
  const DWORD count = GetKerningPairsW(font.dc, 0, nullptr);
  ASSERT_GT(count, 0u);
  std::vector<KERNINGPAIR> pairs(count);
  EXPECT_EQ(GetKerningPairsW(font.dc, count, pairs.data()), count);
  const auto av = std::find_if(pairs.begin(), pairs.end(),
                               [](const KERNINGPAIR& p) { return p.wFirst == 'A' && p.wSecond == 'V'; });
  ASSERT_NE(av, pairs.end());
  // A negative amount draws the two letters closer together.
  EXPECT_LT(av->iKernAmount, 0);
  FontContext none(MakeFont(16, u"ＭＳ ゴシック"));
  EXPECT_EQ(GetKerningPairsW(none.dc, 0, nullptr), 0u);
}

TEST(GdiFontTest, EnumerationKnowsFamiliesAliasesAndVerticalForms) {
  EXPECT_GT(CountFaces(u"IPAGothic", SHIFTJIS_CHARSET), 0);
  EXPECT_GT(CountFaces(u"ＭＳ ゴシック", SHIFTJIS_CHARSET), 0);
  EXPECT_EQ(CountFaces(u"No Such Face", SHIFTJIS_CHARSET), 0);
  EXPECT_EQ(CountFaces(u"DejaVu Sans", SHIFTJIS_CHARSET), 0);  // no Japanese in it
  std::vector<std::u16string> vertical;
  EXPECT_GT(CountFaces(u"@IPAGothic", SHIFTJIS_CHARSET, &vertical), 0);
  for (const std::u16string& name : vertical) EXPECT_EQ(name[0], u'@');
  std::vector<std::u16string> all;
  // An empty name with the default character set lists every family, and alias names such as MS
  // Gothic appear beside the real ones.
  CountFaces(u"", DEFAULT_CHARSET, &all);
  EXPECT_NE(std::find(all.begin(), all.end(), u"IPAMincho"), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), u"DejaVu Sans"), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), u"MS Gothic"), all.end());
}

TEST(GdiFontTest, AddedFontFileIsAFamilyUntilRemoved) {
  const fs::path folder = fs::current_path() / "font_test_scratch";
  fs::create_directories(folder);
  // DejaVu Sans Mono under a family name no one has: its name strings are
  // rewritten in place.
  std::ifstream in(GdiFont_ResolvedFile(u"DejaVu Sans Mono", ANSI_CHARSET), std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The second string is the same name in big-endian UTF-16. Its length of 12 is given because it
  // would otherwise end at its first zero byte.
  const std::string ascii = "DejaVu", wide("\0D\0e\0j\0a\0V\0u", 12);
  // Both replacements are exactly as long as what they replace, 6 and 12 bytes, so the offsets and
  // lengths inside the font stay valid. The search ends because the new name does not contain the
  // old one.
  for (auto [from, to] :
       {std::pair{ascii, std::string("Zqxtst")}, std::pair{wide, std::string("\0Z\0q\0x\0t\0s\0t", 12)}})
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at))
      bytes.replace(at, from.size(), to);
  const fs::path file = folder / "private.ttf";
  // The temporary stream is closed by the end of this statement, so the complete file is there
  // when it is added.
  std::ofstream(file, std::ios::binary) << bytes;
  const std::string narrowPath = file.string();
  const std::u16string path(narrowPath.begin(), narrowPath.end());

  // The family must be unknown beforehand, or finding it after the add would prove nothing.
  EXPECT_EQ(CountFaces(u"Zqxtst Sans Mono", ANSI_CHARSET), 0);
  ASSERT_EQ(AddFontResourceExW(path.c_str(), FR_PRIVATE, nullptr), 1);
  EXPECT_GT(CountFaces(u"Zqxtst Sans Mono", ANSI_CHARSET), 0);
  EXPECT_EQ(GdiFont_ResolvedFile(u"Zqxtst Sans Mono", ANSI_CHARSET), file.string());
  ASSERT_TRUE(RemoveFontResourceExW(path.c_str(), FR_PRIVATE, nullptr));
  EXPECT_EQ(CountFaces(u"Zqxtst Sans Mono", ANSI_CHARSET), 0);
  fs::remove_all(folder);
}

TEST(GdiFontTest, GlyphIndexesOfSupplementaryCharactersAndVariationSequences) {
  FontContext font(MakeFont(16, u"ＭＳ ゴシック"));
  const char16_t sequence[] = {0x845B, 0xDB40, 0xDD00};  // U+845B U+E0100
  // One run of text needs two slots: the item itself and an end item whose iCharPos is the text
  // length, 3. With room for one the call is refused.
  SCRIPT_ITEM items[2];
  int itemCount = 0;
  ASSERT_EQ(ScriptItemize(sequence, 3, 2, nullptr, nullptr, items, &itemCount), S_OK);
  EXPECT_EQ(itemCount, 1);
  EXPECT_EQ(items[1].iCharPos, 3);
  EXPECT_EQ(ScriptItemize(sequence, 3, 1, nullptr, nullptr, items, &itemCount), E_INVALIDARG);
  WORD glyphs[22], clusters[3];
  SCRIPT_VISATTR attributes[22];
  int glyphCount = 0;
  ASSERT_EQ(ScriptShape(font.dc, nullptr, sequence, 3, 22, &items[0].a, glyphs, clusters, attributes, &glyphCount),
            S_OK);
  ASSERT_GE(glyphCount, 1);
  EXPECT_NE(glyphs[0], 0);
  // No room for glyphs is reported as E_OUTOFMEMORY, on which callers usually retry with a larger
  // buffer.
  EXPECT_EQ(ScriptShape(font.dc, nullptr, sequence, 3, 0, &items[0].a, glyphs, clusters, attributes, &glyphCount),
            E_OUTOFMEMORY);
  // The base character alone: the same glyph as its plain index.
  WCHAR plain[2] = {};
  // The glyph array is `plain`, and the 2 after it is its capacity going in; nGlyphs holds the
  // number written coming out.
  GCP_RESULTSW results{sizeof(GCP_RESULTSW), nullptr, nullptr, nullptr, nullptr, nullptr, plain, 2, 0};
  ASSERT_NE(GetCharacterPlacementW(font.dc, sequence, 1, 0, &results, GCP_GLYPHSHAPE), 0u);
  EXPECT_EQ(results.nGlyphs, 1u);
  GLYPHMETRICS byIndex{}, byCode{};
  // With GGO_GLYPH_INDEX the second argument is a glyph index, so both calls must describe the
  // same glyph.
  GetGlyphOutlineW(font.dc, plain[0], GGO_BITMAP | GGO_GLYPH_INDEX, &byIndex, 0, nullptr, nullptr);
  GetGlyphOutlineW(font.dc, 0x845B, GGO_BITMAP, &byCode, 0, nullptr, nullptr);
  EXPECT_EQ(byIndex.gmBlackBoxX, byCode.gmBlackBoxX);
  EXPECT_EQ(byIndex.gmptGlyphOrigin.y, byCode.gmptGlyphOrigin.y);
}

TEST(GdiFontTest, TextOutInksAnEightBitSectionInsideItsExtent) {
  FontContext font(MakeFont(16, u"ＭＳ ゴシック"));
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
  } info{};
  // The negative height puts the top row first, and 32 one-byte pixels need no row padding, so
  // pixel (x, y) is at y * 32 + x.
  info.header = {sizeof(BITMAPINFOHEADER), 32, -32, 1, 8, BI_RGB, 32 * 32, 0, 0, 0, 0};
  // A grey ramp makes the palette index equal the brightness: white text is stored as 255 and the
  // black background as 0.
  for (int i = 0; i < 256; ++i) info.colors[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(font.dc, reinterpret_cast<BITMAPINFO*>(&info), 1, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  HGDIOBJ oldBitmap = SelectObject(font.dc, section);
  SetTextColor(font.dc, 0xFFFFFF);
  SetBkColor(font.dc, 0);
  SetBkMode(font.dc, OPAQUE);
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32W(font.dc, u"漢", 1, &extent));
  EXPECT_EQ(extent.cy, 16);
  ASSERT_TRUE(TextOutW(font.dc, 0, 0, u"漢", 1));
  const BYTE* pixels = static_cast<const BYTE*>(bits);
  int inside = 0, outside = 0;
  // Counts fully white pixels on either side of the measured extent.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) (x < extent.cx && y < extent.cy ? inside : outside) += pixels[y * 32 + x] == 255;
  EXPECT_GT(inside, 10);
  EXPECT_EQ(outside, 0);
  // The section leaves the context before it is deleted; the context itself lasts until the
  // FontContext goes out of scope.
  SelectObject(font.dc, oldBitmap);
  DeleteObject(section);
}
