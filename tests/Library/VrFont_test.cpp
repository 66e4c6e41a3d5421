/*
 * Checks what the font code caches, measures and draws while the graphics system runs. Fonts come
 * from two sources: font data images built in memory, whose boxes and advances are known to the
 * pixel, and platform fonts, whose results are held to ranges, to FreeType's rendering or to their
 * own cache cells. A test usually sets the cache options, creates a handle, draws or measures with
 * it, then reads the handle's record or counts lit screen pixels. The cache options, the system
 * function table and the default font's settings are global, so they must be set before the font
 * they are meant for is made, and put back afterwards.
 */
#include "Source/Library/Main/VrFont_Internal.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/Windows/VrFontWin_Internal.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrMath.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/GDI.h"
#include "platform/module/Module.h"
#include "tests/fixtures/FontDataWriter.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/ScreenPixels.h"

using namespace ViRer;

namespace {

// The cache options and the system function table are reset on both sides of a test, so one that
// switches to memory caches or marks a system function missing does not change the next. The
// default font's own settings are not reset here; tests that would carry them over put them back
// themselves.
class FontTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    PlatformModule_ResetMissing();
    ReleaseSystemFunctionTable();
    // The cache options go back to texture caches and count 0 before the base set-up, so whatever
    // it creates does not see values left by an earlier test.
    SetFontCacheUsesTexture(1);
    SetFontCacheCharCount(0);
    GraphicsDeviceTest::SetUp();
    BuildSinTable();
    Graphics_D3D11_ClearDrawTargets();
    // Blending is switched off directly in the draw state, since the pixel counts and colours
    // below assume plain drawing.
    g_DrawState.BlendMode = 0;
  }
  void TearDown() override {
    GraphicsDeviceTest::TearDown();
    PlatformModule_ResetMissing();
    ReleaseSystemFunctionTable();
    SetFontCacheUsesTexture(1);
    SetFontCacheCharCount(0);
  }
  // Gives -1 when the image or its cell size is refused, which several tests rely on. The image
  // vector is freed on return while the tests go on using the font, in one case even through a
  // restore of all fonts.
  static int FromData(const FontDataSpec& layout, int edge = 0) {
    const std::vector<uint8_t> image = WriteFontData(layout);
    FONT_CREATE_PARAMS params;
    CaptureFontCreateParams(&params);
    return CreateFontFromFontDataCore(&params, image.data(), image.size(), edge, -1, 0);
  }
  static FONT_HANDLE_RECORD* Record(int handle) { return GetFontHandleRecord(handle); }
  // Pixels of the screen rectangle that are not black.
  static int InkIn(int left, int top, int right, int bottom) {
    // The right and bottom edges are excluded, so a solid 6 x 8 glyph at (100, 100) counts 48 in
    // (100, 100, 106, 108). A pixel that cannot be read comes back empty and counts as no ink.
    int ink = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const std::vector<int> p = ReadScreenPixel(x, y);
        ink += !p.empty() && (p[0] || p[1] || p[2]);
      }
    return ink;
  }
};

// A font data image with cells of the size (metrics only, no glyphs).
FontDataSpec CellSpec(uint16_t width, uint16_t height) {
  FontDataSpec layout;
  layout.maxWidth = width, layout.height = height;
  return layout;
}

// A texture cache is a grid of cells: 512 / 32 = 16 each way gives 256 slots, and 512 / 24 = 21
// gives 441. A memory cache is a single column, one cell wide and slots x cell high. The wanted
// count stops at 2024, so the 2048 x 1024 texture with its 64 x 32 = 2048 cells still has 2024
// slots.
TEST_F(FontTest, CacheSizesFollowTheCellAndTheWantedCount) {
  const struct {
    uint16_t cell;
    int wanted;
    int memory;
    int slots, width, height, perColumn;
  } cases[] = {
      {32, 250, 0, 256, 512, 512, 16},     {24, 0, 0, 441, 512, 512, 21},
      {32, 5000, 0, 2024, 2048, 1024, 32}, {32, 5000, 1, 2024, 32, 32 * 2024, 2024},
      {256, 0, 1, 20, 256, 256 * 20, 20},  {16, 0, 1, 1280, 16, 16 * 1280, 1280},
      {64, 0, 1, 80, 64, 64 * 80, 80},
  };
  for (const auto& c : cases) {
    // Both options are read when a font is created, so they have to be set before FromData.
    SetFontCacheCharCount(c.wanted);
    SetFontCacheUsesTexture(c.memory ? 0 : 1);
    const int font = FromData(CellSpec(c.cell, c.cell));
    ASSERT_NE(font, -1) << c.cell;
    const FONT_HANDLE_RECORD* r = Record(font);
    EXPECT_EQ(r->TextureCache, c.memory ? 0 : 1) << c.cell;
    EXPECT_EQ(r->SlotCount, c.slots) << c.cell << " " << c.wanted;
    EXPECT_EQ(r->CacheWidth, c.width) << c.cell << " " << c.wanted;
    EXPECT_EQ(r->CacheHeight, c.height) << c.cell << " " << c.wanted;
    EXPECT_EQ(r->CellsPerColumn, c.perColumn) << c.cell;
    // Slots run down a column before moving to the next one: with 16 cells per column, slot 17 is
    // column 17 / 16 = 1 and row 17 % 16 = 1, hence 1 x 100 + 1.
    if (c.cell == 32 && c.wanted == 250) EXPECT_EQ(r->Slots[17].CellColumn * 100 + r->Slots[17].CellRow, 101);
    DeleteFontToHandle(font);
  }
}

// Two separate limits: a cell too wide for a texture cache, and a memory cache whose cells and
// count are each acceptable but whose product is too large.
TEST_F(FontTest, CellsBeyondTheTextureOrTheBudgetAreRefused) {
  EXPECT_EQ(FromData(CellSpec(8200, 16)), -1);
  SetFontCacheUsesTexture(0);
  SetFontCacheCharCount(2024);
  // 1024 x 1024 x 2024 is about 2.1 billion cell pixels, so creation has to fail rather than try
  // to allocate them.
  EXPECT_EQ(FromData(CellSpec(1024, 1024)), -1);
  // The default font falls back instead of failing.
  SetFontCacheUsesTexture(1);
  SetDefaultFontSize(8193);
  EXPECT_EQ(IsValidFontHandle(DEFAULT_FONT_HANDLE), 1);
  EXPECT_EQ(IsDefaultFontFallback(), 1);
  // The fallback stays while its glyph graphs do, whatever the settings.
  SetDefaultFontSize(16);
  EXPECT_EQ(IsDefaultFontFallback(), 1);
}

TEST_F(FontTest, HandleEdgeCases) {
  // -1 stands for the default type, which is read back as the normal one. The -9 start values are
  // no valid result, so an output left unwritten would show.
  SetDefaultFontType(-1);
  int type = -9, edge = -9;
  ASSERT_EQ(GetFontStateToHandle(nullptr, nullptr, nullptr, DEFAULT_FONT_HANDLE, &type, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(type, VR_FONTTYPE_NORMAL);
  SetDefaultFontState(nullptr, 16, 6, 0, 1, 2, 0);
  GetFontStateToHandle(nullptr, nullptr, nullptr, DEFAULT_FONT_HANDLE, &type, nullptr, &edge, nullptr);
  EXPECT_EQ(type, VR_FONTTYPE_EDGE);
  EXPECT_EQ(edge, 2);

  // An edge size of 5 is asked for, but the normal type has no edge: the record must hold size 0
  // and no brush, so that measuring does not widen the characters.
  const int noEdge = CreateFontToHandle("ＭＳ ゴシック", 16, 6, VR_FONTTYPE_NORMAL, 1, 5, 0, -1);
  ASSERT_NE(noEdge, -1);
  EXPECT_EQ(Record(noEdge)->EdgeSize, 0);
  EXPECT_EQ(Record(noEdge)->EdgeBrush.pixels, nullptr);
  // Character sets just outside the accepted range at either end do not fail the creation; both
  // lead to the same face check and code page.
  for (int set : {-1, 9}) {
    const int font = CreateFontToHandle("ＭＳ ゴシック", 16, 6, 0, set, 1, 0, -1);
    ASSERT_NE(font, -1);
    EXPECT_EQ(Record(font)->FaceCheck, 1);
    EXPECT_EQ(Record(font)->Metrics.CodePage, 0xFFFF);
    DeleteFontToHandle(font);
  }
  EXPECT_EQ(GetFontCharCodeFormat(noEdge), GetNarrowCharCodeFormat());  // set 1 reads Shift-JIS
  const int sjis = CreateFontToHandle("", 16, 6, 0, 1, 0, 0, -1);
  EXPECT_EQ(GetFontCharCodeFormat(sjis), 932);
  const int plain = CreateFontToHandle("", 16, 6, 0, 0, 0, 0, -1);
  // With set 0 the font reads narrow strings in the library's current narrow character code
  // instead of one tied to the set.
  EXPECT_EQ(GetFontCharCodeFormat(plain), GetNarrowCharCodeFormat());

  int deleted = -1;
  // The font keeps the address of this local and writes through it on deletion, so the variable
  // has to live until the handle is gone. Registering already writes 0, replacing the -1.
  ASSERT_EQ(SetFontDeletedFlagPointer(noEdge, &deleted), 0);
  EXPECT_EQ(deleted, 0);
  // Deletes the handles the test created, while the default font stays usable and keeps its edge
  // type, as the checks below show.
  DeleteAllFontHandles();
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(IsValidFontHandle(noEdge), 0);
  EXPECT_EQ(IsValidFontHandle(sjis), 0);
  EXPECT_EQ(IsValidFontHandle(DEFAULT_FONT_HANDLE), 1);
  GetFontStateToHandle(nullptr, nullptr, nullptr, DEFAULT_FONT_HANDLE, &type, nullptr, &edge, nullptr);
  EXPECT_EQ(type, VR_FONTTYPE_EDGE);

  // Deleting the default font's handle: the next use makes it again.
  const int first = EnsureDefaultFontHandle();
  // The old number must stop being valid even though DEFAULT_FONT_HANDLE goes on working, so code
  // must not hold on to the number from EnsureDefaultFontHandle across a deletion.
  DeleteFontToHandle(first);
  EXPECT_EQ(IsValidFontHandle(first), 0);
  EXPECT_EQ(IsValidFontHandle(DEFAULT_FONT_HANDLE), 1);
}

TEST_F(FontTest, TheTwoHundredFiftySeventhFontFails) {
  // A memory cache for a single character keeps each of the many fonts tiny, so the handle limit
  // is reached before memory matters.
  SetFontCacheUsesTexture(0);
  SetFontCacheCharCount(1);
  std::vector<int> fonts;
  // The loop runs past the expected limit and stops at the first refusal; without a refusal the
  // count would be 300 and the check below would fail.
  for (int i = 0; i < 300; ++i) {
    const int font = FromData(CellSpec(8, 8));
    if (font == -1) break;
    fonts.push_back(font);
  }
  // 255 created here and the default font make 256 handles, so the next one is the 257th.
  EXPECT_EQ(fonts.size(), 255u);  // the default font holds one
}

TEST_F(FontTest, SettingsBeforeTheStartSurviveIt) {
  // The size is set while the graphics system is stopped; it has to be kept outside the font
  // records for the start to pick it up.
  TerminateGraphicsSystem();
  SetDefaultFontSize(24);
  ASSERT_EQ(InitializeGraphicsSystem(), 0);
  EXPECT_EQ(GetFontNominalSize(DEFAULT_FONT_HANDLE), 24);
  SetDefaultFontSize(20);
  EXPECT_EQ(GetFontNominalSize(DEFAULT_FONT_HANDLE), 20);
  // The setting outlives a stop and start, as this test shows, and SetUp does not reset it, so it
  // is put back here.
  SetDefaultFontSize(-1);
}

TEST_F(FontTest, LayoutMeasuresWithAdvancesSpaceAndKerning) {
  FontDataSpec layout = CellSpec(16, 16);
  layout.glyphs = {SolidBitGlyph('A', 6, 8, 7), SolidBitGlyph('B', 6, 8, 9), SolidBitGlyph('C', 6, 8, 11),
                   SolidBitGlyph(' ', 0, 0, 5)};
  // A pair's amount is added only when its two characters are neighbours: AB loses 2, BC gains 3.
  layout.kerning = {{'A', 'B', -2}, {'B', 'C', 3}};
  const int font = FromData(layout);
  ASSERT_NE(font, -1);
  FONT_HANDLE_RECORD* r = Record(font);
  // The fields are filled by position, so a change to the order of FONT_LAYOUT_ARGS changes the
  // meaning of these values without a compile error. The -1 after the text reads it to its
  // terminator.
  const FONT_LAYOUT_ARGS measure{0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, u"AB\nC", -1, 0, nullptr, nullptr, 0, 0, 0};
  int width = 0, height = 0, lines = 0;
  // The result is the widest line, not the sum: AB is 7 + 9 - 2 = 14 and C alone is 11. The height
  // is two lines of 16.
  EXPECT_EQ(LayoutFontString(measure, r, &width, &height, &lines), 7 + 9 - 2);
  EXPECT_EQ(width, 14);
  EXPECT_EQ(height, 32);
  EXPECT_EQ(lines, 2);
  const struct {
    const char16_t* text;
    int length, limit, width;
  } cases[] = {
      {u"ABC", -1, -1, 7 + 9 - 2 + 11 + 3},
      {u"ABCABC", 0, 3, 28},
      {u"A B", -1, -1, 7 + 5 + 9},
      {u"AB", 1, -1, 7},
      {u"A\x00e9", -1, -1, 7},  // no glyph: the space (0) only
  };
  // The limit counts characters and works even with a length of 0: three of ABCABC give 7 + 9 - 2
  // + 11 + 3 = 28. In "A B" the space parts the pair, so no kerning applies and the width is 7 + 5
  // + 9 = 21.
  for (const auto& c : cases) EXPECT_EQ(GetWideStringWidthToFontHandle(c.text, c.length, c.limit, font, 0), c.width);
  SetFontSpaceToHandle(2, font);
  // The space of 2 follows each character, the last one included, which makes 18 here.
  EXPECT_EQ(GetWideStringWidthToFontHandle(u"AB", -1, -1, font, 0), 7 + 2 + 9 + 2 - 2);
  EXPECT_EQ(GetWideStringWidthToFontHandle(u"AB", -1, -1, 12345, 0), -1);
}

TEST_F(FontTest, VersionZeroAndDamagedImages) {
  FontDataSpec layout = CellSpec(16, 16);
  layout.version = 0;
  layout.glyphs = {SolidBitGlyph('A', 4, 4, 6)};
  layout.kerning = {{'A', 'A', -3}};
  // Version 0 images are accepted but their kerning is not used: AA measures 2 x 6 = 12, not 9.
  const int old = FromData(layout);
  ASSERT_NE(old, -1);
  EXPECT_EQ(Record(old)->Metrics.KerningCount, 0u);
  EXPECT_EQ(GetWideStringWidthToFontHandle(u"AA", -1, -1, old, 0), 12);
  layout.version = 2;
  // Version 2 is refused with the same contents, so versions beyond the known ones fail instead of
  // being read as version 1.
  EXPECT_EQ(FromData(layout), -1);
  layout.version = 1;
  std::vector<uint8_t> image = WriteFontData(layout);
  const struct {
    size_t at;
    uint8_t value;
  } damage[] = {{0, 'X'}, {16, 0xFF}, {17, 0xFF}, {20, 9}, {28, 0xFF}, {31, 0x7F}, {8, 0xFF}, {11, 0x7F}};
  FONT_CREATE_PARAMS params;
  CaptureFontCreateParams(&params);
  // Each round spoils one byte in a fresh copy, so the damages do not add up and a failure names
  // the offset that was let through.
  for (const auto& d : damage) {
    std::vector<uint8_t> bad = image;
    bad[d.at] = d.value;
    EXPECT_EQ(CreateFontFromFontDataCore(&params, bad.data(), bad.size(), 0, -1, 0), -1) << d.at;
  }
  // The cuts range from an empty image to one a single byte short. The last matters most: its
  // start is intact, so only a check against the given size can refuse it.
  for (size_t cut : {size_t(0), size_t(20), size_t(40), image.size() - 1}) {
    std::vector<uint8_t> shorter(image.begin(), image.begin() + long(cut));
    EXPECT_EQ(CreateFontFromFontDataCore(&params, shorter.data(), shorter.size(), 0, -1, 0), -1) << cut;
  }
}

TEST_F(FontTest, GlyphsOfTheCacheAndTheirReuse) {
  // Three slots are enough to force reuse after a few characters, and a memory cache takes the
  // count as given, which the check on SlotCount confirms.
  SetFontCacheUsesTexture(0);
  SetFontCacheCharCount(3);
  FontDataSpec layout = CellSpec(8, 8);
  // The range covers the literal's terminating zero as well; the test on c keeps it from becoming
  // a glyph.
  for (char16_t c : u"abcde")
    if (c) layout.glyphs.push_back(SolidBitGlyph(c, 2, 2, 3));
  layout.glyphs.push_back(SolidBitGlyph(0x845B, 2, 2, 4));
  const int font = FromData(layout);
  ASSERT_NE(font, -1);
  FONT_HANDLE_RECORD* r = Record(font);
  ASSERT_EQ(r->SlotCount, 3);
  int count = 0;
  DWORD codes[8], selectors[8];
  // The count is of characters, repeats included, while slots are taken per distinct glyph: "aab"
  // gives 3 characters but uses two slots.
  ASSERT_EQ(CacheStringGlyphs(r, u"aab", -1, codes, selectors, &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(r->NextSlot, 2);  // the repeated a is cached once
  ASSERT_EQ(CacheStringGlyphs(r, u"cdea", -1, codes, selectors, &count), 0);
  // c, d, e take the three slots in turn; a and b are gone.
  EXPECT_FALSE(r->CodeIndex['a'].Cached);
  // Slot 2 is free for c, then the turn wraps: d takes slot 0 from a and e takes slot 1 from b.
  // The string's last a is a fourth glyph for three slots and is left out, so it does not push out
  // c within the same call.
  EXPECT_FALSE(r->CodeIndex['b'].Cached);
  EXPECT_TRUE(r->CodeIndex['e'].Cached);
  // A single lookup does cache a. The turn has come round to slot 2, so c is the one that goes.
  EXPECT_NE(FindOrCacheGlyph(r, 'a', 0, nullptr, nullptr, nullptr, 1, 0), nullptr);
  EXPECT_FALSE(r->CodeIndex['c'].Cached);
  // A variation sequence is a glyph of its own; the image holds none.
  const char16_t sequence[] = {0x845B, 0xDB40, 0xDD00, 0};
  // The surrogates 0xDB40 0xDD00 join to 0x10000 + 0x340 x 0x400 + 0x100 = 0xE0100, a variation
  // selector. It belongs to the character before it, so three units count as one character, and a
  // glyph absent from the image does not make the call fail.
  ASSERT_EQ(CacheStringGlyphs(r, sequence, -1, codes, selectors, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(selectors[0], 0xE0100u);
  // The lookup with the selector gives null and does not fall back to the plain character,
  // although the next line shows that one exists. Callers must handle the null.
  EXPECT_EQ(FindOrCacheGlyph(r, 0x845B, 0xE0100, nullptr, nullptr, nullptr, 1, 0), nullptr);
  EXPECT_NE(FindOrCacheGlyph(r, 0x845B, 0, nullptr, nullptr, nullptr, 1, 0), nullptr);
  // A pair cut by the length is not read.
  const char16_t cut[] = {u'a', 0xD842, 0xDF9F, 0};
  // The length counts 16-bit units, so 2 ends between the halves of the pair and a is left alone.
  ASSERT_EQ(CacheStringGlyphs(r, cut, 2, codes, selectors, &count), 0);
  EXPECT_EQ(count, 1);
}

TEST_F(FontTest, PlatformVariationSequencesAreCachedApart) {
  const int font = CreateFontToHandle("ＭＳ 明朝", 16, 6, VR_FONTTYPE_NORMAL, 1, 0, 0, -1);
  ASSERT_NE(font, -1);
  FONT_HANDLE_RECORD* r = Record(font);
  const char16_t sequence[] = {0x845B, 0xDB40, 0xDD00, 0x845B, 0xD842, 0xDF9F, 0};
  int count = 0;
  // Six units make three characters: 0x845B with its selector, the plain 0x845B, and the surrogate
  // pair. The code and selector outputs may be null when just the caching and the count are
  // wanted.
  ASSERT_EQ(CacheStringGlyphs(r, sequence, -1, nullptr, nullptr, &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_NE(FindOrCacheGlyph(r, 0x845B, 0xE0100, nullptr, nullptr, nullptr, 1, 0), nullptr);
  EXPECT_NE(FindOrCacheGlyph(r, 0x845B, 0, nullptr, nullptr, nullptr, 1, 0), nullptr);
  // The plain 0x845B is not in this count; it is found through the table indexed by code.
  EXPECT_EQ(r->ExtendedCount, 2);  // the sequence and U+20B9F
}

TEST_F(FontTest, KerningAmountsAreReducedByTheOversampling) {
  // -9 and -10 lie on either side of a rounding step at factor 8, and both sit under the same key
  // A V, so the results show the rounding and the order of equal keys at once. The input is left
  // unsorted on purpose of the sort being tested.
  const KERNINGPAIR pairs[] = {{'A', 'V', -9}, {'A', 'V', -10}, {'A', 'T', -10}, {'B', 'A', 16}};
  FONT_KERNING_PAIR out[4];
  BuildFontKerningPairs(pairs, 4, 8, out);
  // Sorted by first and second code; equal keys in the reverse of the
  // platform's order.
  EXPECT_EQ(out[0].Second, DWORD('T'));
  EXPECT_EQ(out[0].Amount, -1);
  EXPECT_EQ(out[1].Amount, -1);  // (-10 + 2) / 8
  // Integer division cuts toward zero, so -7 / 8 is 0 and this kerning disappears, whereas -8 / 8
  // leaves -1.
  EXPECT_EQ(out[2].Amount, 0);   // (-9 + 2) / 8
  EXPECT_EQ(out[3].Amount, 2);
}

TEST_F(FontTest, PlatformFontsMeasureAndDrawJapaneseAndEnglish) {
  for (int type : {VR_FONTTYPE_NORMAL, VR_FONTTYPE_EDGE, VR_FONTTYPE_ANTIALIASING, VR_FONTTYPE_ANTIALIASING_EDGE_8X8,
                   VR_FONTTYPE_ANTIALIASING_16X16}) {
    Graphics_D3D11_ClearDrawTargets();
    const int font = CreateFontToHandle("ＭＳ ゴシック", 16, 6, type, 1, 2, 0, -1);
    ASSERT_NE(font, -1) << type;
    // Three full-width characters of 16 and five narrow ones of about 8 come to some 88. The
    // bounds are 80 and 108, since the exact advances depend on the installed face; an edge of 2
    // adds 4 for each of the 8 characters, 32 in all.
    const int width = GetWideStringWidthToFontHandle(u"日本語 text", -1, -1, font, 0);
    const int edges = FontHasEdge(type) ? 2 * 2 * 8 : 0;  // every character grows by twice the edge
    EXPECT_GE(width, 16 * 3 + 8 * 4 + edges) << type;
    EXPECT_LE(width, 16 * 3 + 8 * 6 + 12 + edges) << type;
    ASSERT_EQ(DrawWideStringToFontHandle(20, 20, u"日本", -1, 0xFFFFFF, font, 0xFF0000, 0), 0);
    // Two characters cover 32 pixels, or 40 with edges, so the ink ends by x = 60 and the strip
    // from 70 must stay black.
    EXPECT_GT(InkIn(20, 16, 60, 42), 40) << type;
    EXPECT_EQ(InkIn(70, 16, 90, 42), 0) << type;
    DeleteFontToHandle(font);
  }
}

TEST_F(FontTest, TheCacheGraphDeletedFromOutsideComesBack) {
  const int font = CreateFontToHandle("ＭＳ ゴシック", 16, 6, VR_FONTTYPE_NORMAL, 1, 0, 0, -1);
  FONT_HANDLE_RECORD* r = Record(font);
  ASSERT_EQ(DrawWideStringToFontHandle(10, 10, u"漢", -1, 0xFFFFFF, font, 0, 0), 0);
  const int graph = r->CacheGraph;
  // The graph is released through the general handle call, not through the font. The record
  // notices this and marks the graph as pending, and the next draw has to rebuild it with its
  // glyphs.
  ReleaseHandleOfAnyType(graph);
  EXPECT_EQ(r->CacheGraphPending, 1);
  // Without clearing, the ink of the first draw would satisfy the last check even if the second
  // draw showed nothing.
  Graphics_D3D11_ClearDrawTargets();
  ASSERT_EQ(DrawWideStringToFontHandle(10, 10, u"漢", -1, 0xFFFFFF, font, 0, 0), 0);
  EXPECT_NE(r->CacheGraph, -1);
  EXPECT_EQ(r->CacheGraphPending, 0);
  EXPECT_GT(InkIn(10, 8, 28, 28), 20);
}

TEST_F(FontTest, RestoreKeepsHandlesAndSpace) {
  const int font = CreateFontToHandle("ＭＳ ゴシック", 20, 6, VR_FONTTYPE_ANTIALIASING, 1, 0, 0, -1);
  // The space is set after creation, so it is not among the creation parameters; a restore that
  // merely repeated the creation would lose it.
  SetFontSpaceToHandle(3, font);
  FontDataSpec layout = CellSpec(16, 16);
  layout.glyphs = {SolidBitGlyph('A', 4, 4, 6)};
  const int data = FromData(layout);
  ASSERT_EQ(RestoreAllFontHandles(), 0);
  EXPECT_EQ(IsValidFontHandle(font), 1);
  EXPECT_EQ(GetFontSpaceToHandle(font), 3);
  EXPECT_EQ(GetFontNominalSize(font), 20);
  EXPECT_EQ(IsValidFontHandle(data), 1);
  // 2 x 6 = 12 shows that the glyph advances of the image font survive as well, although the
  // test's own image is long gone.
  EXPECT_EQ(GetWideStringWidthToFontHandle(u"AA", -1, -1, data, 0), 12);
  EXPECT_EQ(IsValidFontHandle(DEFAULT_FONT_HANDLE), 1);
}

TEST_F(FontTest, TheFallbackFontDrawsItsImageGlyphs) {
  // The function is marked missing first and the table loaded next, because the table takes up the
  // change when it is loaded. Changing the default size then makes the font anew, without
  // CreateFontW.
  PlatformModule_SetMissing("gdi32.dll", "CreateFontW", true);
  LoadSystemFunctionTable();
  SetDefaultFontSize(20);
  ASSERT_EQ(IsDefaultFontFallback(), 1);
  // The fallback's glyphs are a fixed 8 pixels wide whatever size was asked for, so two characters
  // give 16 and not a width that follows from 20.
  EXPECT_EQ(GetStringWidthDefaultFont("Ab", -1, 0), 16);
  EXPECT_EQ(GetStringWidthDefaultFont("A\xE3\x81\x82", -1, 0), 8);  // no glyph beyond 127
  ASSERT_EQ(DrawStringDefaultFont(30, 30, "H", 0x00FF00, 0), 0);
  EXPECT_GT(InkIn(30, 30, 38, 46), 6);
  EXPECT_EQ(InkIn(40, 30, 48, 46), 0);
  const std::vector<int> green = ReadScreenPixel(31, 36);
  PlatformModule_ResetMissing();
  LoadSystemFunctionTable();
}

TEST_F(FontTest, StringWidthDropsACharacterCutByTheLength) {
  // The character code is chosen before the font is made, so that the byte strings below are read
  // as UTF-8, where the character takes three bytes.
  SelectNarrowCharCode(65001);
  const int font = CreateFontToHandle("ＭＳ ゴシック", 16, 6, VR_FONTTYPE_NORMAL, 7, 0, 0, -1);
  const int one = GetStringWidthToFontHandle("\xE6\x97\xA5", -1, font, 0);
  EXPECT_GT(one, 0);
  // One byte for A and two of the next character's three: the incomplete rest adds no width. With
  // length 4 the character is whole and adds its full width.
  EXPECT_EQ(GetStringWidthToFontHandle("A\xE6\x97\xA5", 3, font, 0), GetStringWidthToFontHandle("A", -1, font, 0));
  EXPECT_EQ(GetStringWidthToFontHandle("A\xE6\x97\xA5", 4, font, 0),
            GetStringWidthToFontHandle("A", -1, font, 0) + one);
}

// Two solid glyphs of 6 x 8 that advance 8, in cells of 16.
FontDataSpec BlockSpec(uint16_t extra = 0) {
  FontDataSpec layout = CellSpec(16, 16);
  layout.extraHeight = extra;
  layout.glyphs = {SolidBitGlyph('A', 6, 8, 8), SolidBitGlyph('B', 6, 8, 8)};
  return layout;
}

TEST_F(FontTest, PlacementOfHorizontalVerticalAndRotatedText) {
  const int font = FromData(BlockSpec());
  ASSERT_NE(font, -1);
  ASSERT_EQ(DrawWideStringToFontHandle(100, 100, u"AB", -1, 0xFFFFFF, font, 0, 0), 0);
  // A fills x 100 to 106; the advance of 8 puts B at 108, leaving the two columns between them
  // black.
  EXPECT_EQ(InkIn(100, 100, 106, 108), 48);
  EXPECT_EQ(InkIn(108, 100, 114, 108), 48);
  EXPECT_EQ(InkIn(106, 100, 108, 108) + InkIn(100, 108, 116, 112), 0);

  // Vertical: the glyph's top on the right, B below A; a line feed moves to
  // the column on the left.
  Graphics_D3D11_ClearDrawTargets();
  ASSERT_EQ(DrawWideStringToFontHandle(100, 100, u"AB", -1, 0xFFFFFF, font, 0, 1), 0);
  // The column is as wide as the line height, 16, so it spans x 100 to 116. A glyph turned
  // clockwise has its 8 pixels of height lying across x 108 to 116 and its width of 6 running down
  // from y = 100.
  EXPECT_EQ(InkIn(108, 100, 116, 106), 48);
  // The advance of 8 now runs downward, so B starts at y = 108.
  EXPECT_EQ(InkIn(108, 108, 116, 114), 48);
  EXPECT_EQ(InkIn(100, 100, 108, 120), 0);
  Graphics_D3D11_ClearDrawTargets();
  ASSERT_EQ(DrawWideStringToFontHandle(100, 100, u"A\nB", -1, 0xFFFFFF, font, 0, 1), 0);
  EXPECT_EQ(InkIn(108, 100, 116, 106), 48);
  // The line feed moves one line height to the left: 108 - 16 = 92.
  EXPECT_EQ(InkIn(92, 100, 100, 106), 48);

  // A quarter turn about (0, 0) at (100, 100): the line runs down from
  // y = 100 with its glyphs left of x = 100.
  Graphics_D3D11_ClearDrawTargets();
  ASSERT_EQ(DrawRotatedWideStringCore(100, 100, 1, 1, 0, 0, 1.5707963267948966, 0xFFFFFF, font, 0, 0, u"AB", -1), 0);
  // The two glyphs hold 96 pixels. The bound is lower because a turned quad's edge pixels may fall
  // on either side; the next line still demands clear black a little further out.
  EXPECT_GT(InkIn(90, 100, 100, 116), 80);
  EXPECT_EQ(InkIn(101, 90, 120, 130) + InkIn(80, 80, 120, 99), 0);

  // Scaled twice: A covers 12 x 16.
  Graphics_D3D11_ClearDrawTargets();
  ASSERT_EQ(DrawScaledWideStringCore(100, 100, 2, 2, u"A", -1, 0xFFFFFF, font, 0, 0), 0);
  EXPECT_GT(InkIn(100, 100, 112, 116), 160);
  EXPECT_EQ(InkIn(114, 100, 130, 116) + InkIn(100, 118, 112, 130), 0);
}

TEST_F(FontTest, ExtraHeightRaisesTheLineAndTheBlendGraphIsSetAside) {
  const int font = FromData(BlockSpec(4));
  ASSERT_NE(font, -1);
  ASSERT_EQ(DrawWideStringToFontHandle(100, 100, u"A", -1, 0xFFFFFF, font, 0, 0), 0);
  // The line is lifted by half the extra height, 4 / 2 = 2, so the glyph covers y 98 to 106.
  EXPECT_EQ(InkIn(100, 98, 106, 106), 48);
  EXPECT_EQ(InkIn(100, 106, 106, 110), 0);
  // Colour through the bright: the cache holds white glyphs.
  Graphics_D3D11_ClearDrawTargets();
  ASSERT_EQ(DrawWideStringToFontHandle(10, 10, u"B", -1, 0x00FF00, font, 0, 0), 0);
  const std::vector<int> green = ReadScreenPixel(12, 12);
  ASSERT_EQ(green.size(), 3u);
  EXPECT_EQ(green[0], 0);
  EXPECT_EQ(green[1], 255);
  // The text colour goes through the bright values for the draw only; if they were not put back,
  // later graph draws would be tinted green.
  EXPECT_EQ(g_DrawState.Bright[0] + g_DrawState.Bright[1] + g_DrawState.Bright[2], 3 * 255);
  const int blend = MakeSolidGraph(640, 480, 0, 0, 0, 255);
  SelectBlendGraphWithBorder(blend, 128, 0);
  Graphics_D3D11_ClearDrawTargets();
  ASSERT_EQ(DrawWideStringToFontHandle(10, 10, u"B", -1, 0xFFFFFF, font, 0, 0), 0);
  // All 48 pixels are lit although a black blend graph is selected, so it took no part in the
  // draw.
  EXPECT_EQ(InkIn(10, 8, 16, 16), 48);
  // Setting it aside is temporary: the caller's selection must be in force again after the string.
  EXPECT_EQ(g_DrawState.BlendGraph, blend);
  SelectBlendGraphWithBorder(-1, 0, 0);
}

TEST_F(FontTest, TheErrorPanelDrawsItsText) {
  Graphics_D3D11_ClearDrawTargets();
  // The text is a narrow string in UTF-8, so the character code must be set before it is drawn or
  // measured.
  SelectNarrowCharCode(65001);
  SetDefaultFontName("Meiryo", -1);
  SetDefaultFontSize(11);
  SetDefaultFontType(2);
  SetDefaultFontThickness(5);
  ASSERT_EQ(DrawStringDefaultFont(10, 200, "エラー Error", 0xFFFFFF, 0), 0);
  EXPECT_GT(InkIn(10, 198, 100, 214), 60);
  EXPECT_GT(GetStringWidthDefaultFont("エラー Error", -1, 0), 50);
}

TEST_F(FontTest, LeadingCompensationAndInstalledFaces) {
  // DejaVu's cell exceeds its em: the font is made again, taller by the
  // leading, and the difference is the extra height.
  HFONT probe = CreateFontW(16, 0, 0, 0, 600, 0, 0, 0, 0, 0, 0, 3, 1, u"DejaVu Sans");
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, probe);
  TEXTMETRICW first{};
  GetTextMetricsW(dc, &first);
  // The old object is selected back first, since GDI does not delete a font properly while it is
  // selected into a device context.
  SelectObject(dc, old);
  DeleteObject(probe);
  const int leading = first.tmInternalLeading + first.tmExternalLeading;
  // Without leading there would be nothing to compensate, and the comparison below would prove
  // nothing.
  ASSERT_GT(leading, 0);
  // The cell is enlarged so that what remains without the leading is about the wanted size. With a
  // height of 16 and a leading of 3, for example, 16 / (1 - 3 / 16) = 19.7, cut to 19. The cut
  // must match the library's, or the heights differ by a pixel.
  const int second = int(16.0f / (1.0f - float(leading) / float(first.tmHeight)));
  probe = CreateFontW(second, 0, 0, 0, 600, 0, 0, 0, 0, 0, 0, 3, 1, u"DejaVu Sans");
  old = SelectObject(dc, probe);
  TEXTMETRICW again{};
  GetTextMetricsW(dc, &again);
  SelectObject(dc, old);
  DeleteObject(probe);
  DeleteDC(dc);
  SelectNarrowCharCode(65001);
  const int font = CreateFontToHandle("DejaVu Sans", 16, 6, VR_FONTTYPE_NORMAL, 5, 0, 0, -1);
  ASSERT_NE(font, -1);
  EXPECT_EQ(Record(font)->Metrics.ExtraHeight, again.tmHeight - first.tmHeight);
  EXPECT_EQ(std::u16string(Record(font)->FaceNameW), u"DejaVu Sans");

  const struct {
    const char* face;
    int set, installed;
  } faces[] = {{"IPAGothic", 1, 1},
               {"ＭＳ ゴシック", 1, 1},
               {"No Such Face", 1, 0},
               {"@IPAGothic", 1, 0},
               {"DejaVu Sans", 1, 0} /* Shift-JIS: no Japanese in it */,
               {"DejaVu Sans", 5, 1}};
  // A face counts as installed only together with the character set: DejaVu Sans fails for set 1
  // and passes for set 5. A name with a leading @ is not accepted.
  for (const auto& f : faces) EXPECT_EQ(IsFontFaceInstalled(f.face, f.set), f.installed) << f.face;
  EXPECT_EQ(IsFontFaceInstalled("DejaVu Sans", 0), 1);
}

// One glyph of a memory-cache font in types 0, 2 and 34 against FreeType's
// own rendering of the face at the font's size.
TEST_F(FontTest, CachedGlyphsMatchFreeTypesRendering) {
  FT_Library library;
  FT_Face face;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  ASSERT_EQ(FT_New_Face(library, GdiFont_ResolvedFile(u"ＭＳ ゴシック", 128).c_str(), 0, &face), 0);
  const DWORD code = 0x6F22;
  // A memory cache keeps its cells as plain bytes, so the glyph can be compared without reading a
  // texture back.
  SetFontCacheUsesTexture(0);
  for (int type : {VR_FONTTYPE_NORMAL, VR_FONTTYPE_ANTIALIASING, VR_FONTTYPE_ANTIALIASING_8X8}) {
    SCOPED_TRACE(type);
    const int font = CreateFontToHandle("ＭＳ ゴシック", 16, 4, type, 1, 0, 0, -1);
    ASSERT_NE(font, -1);
    FONT_HANDLE_RECORD* r = Record(font);
    const FONT_GLYPH_SLOT* slot = FindOrCacheGlyph(r, code, 0, nullptr, nullptr, nullptr, 1, 0);
    ASSERT_NE(slot, nullptr);
    const int f = FontOversampleFactor(type);
    // The em of the cell height the font was made with (after its leading
    // compensation): height x units per em / (win ascent + win descent).
    LOGFONTW made{};
    GetObjectW(r->PlatformData.Font, sizeof made, &made);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const double em = double(made.lfHeight) * face->units_per_EM / (os2->usWinAscent + os2->usWinDescent);
    // FreeType takes the size in 1/64 of a point, and at 72 dots per inch a point is a pixel, so
    // the em in pixels is multiplied by 64.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(em * 64)), 72, 72);
    const bool mono = type != VR_FONTTYPE_ANTIALIASING;
    // As the font does: the space's one-bit outline is asked first.
    FT_Load_Char(face, ' ', FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO);
    FT_Load_Char(face, code, FT_LOAD_NO_BITMAP | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT));
    FT_Render_Glyph(face->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL);
    const FT_Bitmap& b = face->glyph->bitmap;
    // Rows hold eight pixels a byte, the leftmost in the highest bit. Points outside the bitmap
    // read as 0, which the sampling below needs, as its first box can start above the bitmap and
    // its last can end beyond it.
    auto bit = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < int(b.width) && y < int(b.rows) ? b.buffer[y * b.pitch + x / 8] >> (7 - x % 8) & 1
                                                                     : 0;
    };
    // All heights here are in oversampled rows. With f = 8 and a top of 19, the glyph's offset is
    // 19 / 8 = 2 and the rest is 3, so cell row 0 covers bitmap rows -3 to 4.
    const int ascent = (r->Metrics.Ascent * f), top = ascent - face->glyph->bitmap_top, rest = top - f * (top / f);
    EXPECT_EQ(slot->YOffset, top / f);
    // The width is rounded up so that a partly filled last column is kept: 121 oversampled pixels
    // at f = 8 give 16.
    EXPECT_EQ(slot->Width, int(b.width + f - 1) / f);
    // Memory cells stand in a single column, MaxWidth rows each, so the row number alone locates a
    // cell.
    const BYTE* cell = r->MemoryPixels + size_t(slot->CellRow) * r->Metrics.MaxWidth * r->MemoryPitch;
    for (int y = 0; y < slot->Height; ++y)
      for (int x = 0; x < slot->Width; ++x) {
        int want;
        if (type == VR_FONTTYPE_NORMAL) {
          want = bit(x, y);
          ASSERT_EQ(cell[y * r->MemoryPitch + x / 8] >> (7 - x % 8) & 1, want) << x << "," << y;
          continue;
        }
        if (type == VR_FONTTYPE_ANTIALIASING) {
          // Scales 0 to 255 to levels 0 to 16 with rounding: 128 gives (2048 + 127) / 255 = 8, and
          // 255 gives 16.
          want = (b.buffer[y * b.pitch + x] * 16 + 127) / 255;
        } else {
          int count = 0;
          for (int sy = y * f - rest; sy < y * f - rest + f; ++sy)
            for (int sx = x * f; sx < x * f + f; ++sx) count += bit(sx, sy);
          // At f = 8 a box holds 64 samples, so dividing by 4 gives the same levels 0 to 16.
          want = count / 4;
        }
        // Seventeen levels are stored in the range 0 to 15 by taking one off, so levels 0 and 1
        // both end up as 0.
        ASSERT_EQ(cell[y * r->MemoryPitch + x], want ? want - 1 : 0) << x << "," << y;
      }
    DeleteFontToHandle(font);
  }
  // The face goes first, because closing the library also destroys the faces still open in it.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// Strings of the four common types drawn on black: every pixel of each
// glyph's box is the cache cell's coverage in the text colour over the edge
// colour, within a small tolerance.
TEST_F(FontTest, DrawnStringsShowTheirCacheCells) {
  for (int type :
       {VR_FONTTYPE_NORMAL, VR_FONTTYPE_EDGE, VR_FONTTYPE_ANTIALIASING_8X8, VR_FONTTYPE_ANTIALIASING_EDGE_8X8}) {
    SCOPED_TRACE(type);
    Graphics_D3D11_ClearDrawTargets();
    const int font = CreateFontToHandle("ＭＳ ゴシック", 16, 6, type, 1, 1, 0, -1);
    ASSERT_NE(font, -1);
    FONT_HANDLE_RECORD* r = Record(font);
    const char16_t text[] = u"漢Ag";
    ASSERT_EQ(DrawWideStringToFontHandle(40, 40, text, -1, 0xFFFFFF, font, 0xFF0000, 0), 0);
    const BASEIMAGE& img = r->CacheImage;
    // Gives the coverage as 0 to 1 whatever the image's pixel format: the alpha bits are masked
    // out and divided by their largest value, 15 for four bits. The zeroed DWORD lets pixels of
    // fewer than four bytes be read too.
    auto alpha = [&](int x, int y) {
      DWORD p = 0;
      std::memcpy(&p, img.pixels + size_t(y) * img.pitch + size_t(x) * img.format.bytesPerPixel,
                  img.format.bytesPerPixel);
      const int a = int((p & img.format.alphaMask) >> img.format.alphaShift);
      return double(a) / double((1 << img.format.alphaWidth) - 1);
    };
    // Glyph offsets count from the lifted line top, so half the extra height is taken off the
    // drawing position.
    const int cell = r->Metrics.MaxWidth, y0 = 40 - r->Metrics.ExtraHeight / 2;
    int pen = 40, worst = 0;
    for (int i = 0; text[i]; ++i) {
      const FONT_GLYPH_SLOT* g = FindOrCacheGlyph(r, text[i], 0, nullptr, nullptr, nullptr, 1, 0);
      ASSERT_NE(g, nullptr);
      for (int y = 0; y < g->Height; ++y)
        for (int x = 0; x < g->Width; ++x) {
          // In the texture cache a glyph starts one pixel inside its cell, unlike the memory cells
          // compared above, hence the + 1 on both axes.
          const int cx = g->CellColumn * cell + 1 + x, cy = g->CellRow * cell + 1 + y;
          // The edge glyphs lie in the same image, in a second half that starts CacheWidth pixels
          // to the right, at the same cell position.
          const double body = alpha(cx, cy), edge = FontHasEdge(type) ? alpha(r->CacheWidth + cx, cy) : 0;
          // White text over a red edge on black: red receives both parts, green and blue just the
          // text. Body 0.5 over a full edge gives red 255 and 127.5 for the others.
          const double red = 255 * body + 255 * edge * (1 - body), other = 255 * body;
          const std::vector<int> p = ReadScreenPixel(pen + g->XOffset + x, y0 + g->YOffset + y);
          ASSERT_EQ(p.size(), 3u);
          worst = std::max({worst, std::abs(p[0] - int(std::lround(red))), std::abs(p[1] - int(std::lround(other))),
                            std::abs(p[2] - int(std::lround(other)))});
        }
      pen += g->Advance;
    }
    // Up to 3 steps of 255 are allowed for rounding; collecting the worst difference gives one
    // failure instead of one per pixel.
    EXPECT_LE(worst, 3);
    DeleteFontToHandle(font);
  }
}

TEST_F(FontTest, TheDefaultFontKeepsItsStateAcrossAScreenModeChange) {
  SetDefaultFontSize(20);
  SetFontSpace(3);
  const int font = CreateFontToHandle("ＭＳ ゴシック", 12, 6, VR_FONTTYPE_NORMAL, 1, 0, 0, -1);
  // The mode change has to keep the size and space of the default font and of a handle the test
  // created. The draw further down shows that the handle also has a working cache afterwards, not
  // just its numbers.
  ASSERT_EQ(ChangeGraphicsScreenMode(800, 600, 32, 0, -1, 0), 0);
  EXPECT_EQ(GetFontNominalSize(DEFAULT_FONT_HANDLE), 20);
  EXPECT_EQ(GetFontSpaceToHandle(DEFAULT_FONT_HANDLE), 3);
  EXPECT_EQ(GetFontNominalSize(font), 12);
  ASSERT_EQ(DrawWideStringToFontHandle(10, 10, u"漢", -1, 0xFFFFFF, font, 0, 0), 0);
  EXPECT_GT(InkIn(10, 8, 24, 24), 10);
  SetDefaultFontSize(-1);
  SetFontSpace(0);
}

TEST_F(FontTest, ARestartedModuleKeepsTheDefaultFontsState) {
  TerminateGraphicsSystem();
  // The choice between hardware and software is made while the system is stopped, so that the
  // start takes it up.
  SetHardwareRenderingWanted(0);
  ASSERT_EQ(InitializeGraphicsSystem(), 0);
  ASSERT_EQ(IsFontTextureCached(DEFAULT_FONT_HANDLE), 0);  // software: a memory cache
  // The values are set on the running software system, then checked after the mode change, so they
  // must be carried over that change.
  SetDefaultFontState(u"ＭＳ 明朝", 22, 4, VR_FONTTYPE_ANTIALIASING, 1, 0, 0);
  SetFontSpace(2);
  ASSERT_EQ(ChangeGraphicsScreenMode(800, 600, 32, 0, -1, 0), 0);
  WCHAR face[FONT_NAME_LENGTH];
  int size = 0, thickness = 0, type = -1;
  ASSERT_EQ(GetFontStateToHandle(face, &size, &thickness, DEFAULT_FONT_HANDLE, &type, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(std::u16string(face), u"ＭＳ 明朝");
  EXPECT_EQ(size, 22);
  EXPECT_EQ(thickness, 4);
  EXPECT_EQ(type, VR_FONTTYPE_ANTIALIASING);
  EXPECT_EQ(GetFontSpaceToHandle(DEFAULT_FONT_HANDLE), 2);
  // Two characters of 22 and a space of 2 after each come to about 48, so a font that had fallen
  // back to a smaller size would not pass 40.
  EXPECT_GT(GetWideStringWidthToFontHandle(u"漢字", -1, -1, DEFAULT_FONT_HANDLE, 0), 40);
  TerminateGraphicsSystem();
  // The settings are put back while the system is stopped, and it is started again last, so that
  // TearDown finds it running on hardware with the default font's values.
  SetHardwareRenderingWanted(1);
  SetDefaultFontState(nullptr, -1, -1, -1, -1, -1, 0);
  SetFontSpace(0);
  ASSERT_EQ(InitializeGraphicsSystem(), 0);
}

TEST_F(FontTest, AFontWithoutOutlinesDrawsThroughTextOut) {
  PlatformModule_SetMissing("gdi32.dll", "GetGlyphOutlineW", true);
  // The table is loaded after the function is marked missing and before the font is created, since
  // the font settles on its way of drawing when it is made.
  LoadSystemFunctionTable();
  const int font = CreateFontToHandle("ＭＳ ゴシック", 16, 6, VR_FONTTYPE_ANTIALIASING_EDGE, 1, 1, 0, -1);
  ASSERT_NE(font, -1);
  FONT_HANDLE_RECORD* r = Record(font);
  EXPECT_EQ(r->PlatformData.TextOutFlag, 1);
  // An anti-aliased edge type was asked for, but text drawn this way has no levels, so the record
  // holds the plain edge type. Code that needs the type has to read it from the record, not from
  // the request.
  EXPECT_EQ(r->FontType, VR_FONTTYPE_EDGE);
  ASSERT_NE(r->PlatformData.DibPixels, nullptr);
  ASSERT_EQ(DrawWideStringToFontHandle(20, 20, u"漢 A", -1, 0xFFFFFF, font, 0x0000FF, 0), 0);
  EXPECT_GT(InkIn(20, 18, 38, 40), 40);
  const FONT_GLYPH_SLOT* space = FindOrCacheGlyph(r, ' ', 0, nullptr, nullptr, nullptr, 1, 0);
  ASSERT_NE(space, nullptr);
  EXPECT_GT(space->Width, 0);  // drawn into the DIB like any other character
  PlatformModule_ResetMissing();
  LoadSystemFunctionTable();
}

}  // namespace
