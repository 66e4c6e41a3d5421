// Golden pictures of the text renderer with a real face: texts with layout
// codes drawn through the renderer and the font handles onto the Direct3D 11
// device, read back and compared with glyphs that FreeType renders directly
// from the face file, placed where the layout rules put each character.  A
// failing picture is written out beside its expected one and their
// difference, in TextRenderer_failures beside the test program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrFont.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "engine/data/GameSettings.h"
#include "engine/presentation/FontHandleCache.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/presentation/TextCodes.h"
#include "engine/presentation/TextRenderer.h"
#include "engine/base/EngineGlobals.h"
#include "tests/fixtures/GoldenPictures.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/ReferenceGlyphs.h"
#include "tests/fixtures/ScreenPixels.h"

namespace {

constexpr int kW = 320, kH = 120;
// Palette entries 0 to 13; 13 is the ruby colour.
const Rgba kPalette[14] = {{250, 250, 250, 255}, {10, 10, 10, 255},  {250, 80, 40, 255},   {40, 90, 250, 255},
                           {30, 200, 60, 255},   {120, 120, 0, 255}, {0, 120, 120, 255},   {120, 0, 120, 255},
                           {60, 60, 60, 255},    {90, 90, 90, 255},  {150, 150, 150, 255}, {180, 40, 90, 255},
                           {40, 180, 90, 255},   {255, 220, 0, 255}};
const Rgba kIconColour{200, 60, 220, 255};
constexpr int kIconSize = 20;

// The alphas of a glyph's body and edge planes as the glyph cache holds
// them, over the glyph widened by the edge width (0 or 1) on every side.
// One-bit glyphs: the body where inked, the edge on the eight neighbours of
// inked pixels.  Eight-times glyphs (levels 0..64): without edge alpha
// 4 (n - 1); with one, every inked pixel raises the edge levels e of its
// eight neighbours to e + (64 - e) n / 64, then levels become alpha 4n - 1,
// a full body level hiding its edge.
struct GlyphPlanes {
  int w, h;
  std::vector<int> body, edge;
  GlyphPlanes(const ReferenceGlyph& g, int e) : w(g.width + 2 * e), h(g.rows + 2 * e) {
    body.assign(size_t(w) * h, 0);
    edge = body;
    const bool levels = !g.level.empty() && *std::max_element(g.level.begin(), g.level.end()) > 1;
    std::vector<int> stamped(body.size(), 0);
    for (int j = 0; j < g.rows; ++j)
      for (int i = 0; i < g.width; ++i) {
        const int n = levels ? g.Level(i, j) : (g.Ink(i, j) ? 64 : 0);
        if (n == 0) continue;
        for (int dy = -e; dy <= e; ++dy)
          for (int dx = -e; dx <= e; ++dx)
            if (dx != 0 || dy != 0) {
              int& s = stamped[size_t(j + e + dy) * w + size_t(i + e + dx)];
              s = s + (64 - s) * n / 64;
            }
      }
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const size_t at = size_t(j) * w + size_t(i);
        const int n = g.Level(i - e, j - e), s = stamped[at];
        if (!levels) {
          body[at] = g.Ink(i - e, j - e) ? 255 : 0;
          edge[at] = s > 0 && !body[at] ? 255 : 0;
        } else if (e == 0) {
          body[at] = g.Alpha(i, j);
        } else {
          body[at] = n == 64 ? 255 : n > 0 ? 4 * n - 1 : 0;
          edge[at] = n == 64 ? 0 : s > 0 ? 4 * s - 1 : 0;
        }
      }
  }
};

// The expected screen: black, painted by the model's draws.
struct Canvas {
  std::vector<Rgba> pixels = std::vector<Rgba>(size_t(kW) * kH, Rgba{0, 0, 0, 255});
  void Put(int x, int y, const Rgba& c) {
    if (x >= 0 && y >= 0 && x < kW && y < kH) pixels[size_t(y) * kW + size_t(x)] = c;
  }
  void Fill(int x1, int y1, int x2, int y2, const Rgba& c, int alpha = 255) {
    for (int y = std::max(y1, 0); y < std::min(y2, kH); ++y)
      for (int x = std::max(x1, 0); x < std::min(x2, kW); ++x) {
        Rgba& d = pixels[size_t(y) * kW + size_t(x)];
        for (int i = 0; i < 3; ++i) d[i] = d[i] + ((c[i] - d[i]) * alpha + 127) / 255;
      }
  }
  // A string of the font drawn at (x, y) at a whole-number scale: the line
  // is lifted by half the extra height, each glyph's edge plane (for an edge
  // width of 0 or 1) is painted first, then its body.
  void String(const ReferenceFont& font, int x, int y, const std::string& text, const Rgba& colour, int edge = 0,
              const Rgba& edgeColour = {0, 0, 0, 255}, int scale = 1) {
    const int top = y - (font.ExtraHeight() / 2) * scale;
    int pen = 0;
    for (char32_t c : Utf8Characters(text)) {
      const ReferenceGlyph g = font.Glyph(c);
      const GlyphPlanes planes(g, edge);
      const int gx = x + pen + g.left * scale, gy = top + g.top * scale;
      for (const auto& [plane, k] : {std::pair{&planes.edge, edgeColour}, std::pair{&planes.body, colour}})
        for (int j = 0; j < planes.h; ++j)
          for (int i = 0; i < planes.w; ++i)
            if (const int a = (*plane)[size_t(j) * planes.w + size_t(i)]; a > 0)
              Fill(gx + i * scale, gy + j * scale, gx + (i + 1) * scale, gy + (j + 1) * scale, k, a);
      pen += (g.advance + 2 * edge) * scale;
    }
  }
  PictureModel Model() const {
    return [this](int x, int y) { return pixels[size_t(y) * kW + size_t(x)]; };
  }
};

// A renderer over "ＭＳ ゴシック" (the font stand-in serves it by IPA Gothic)
// at the default size 24, one-bit glyphs (font mode 1), no line spacing, a
// palette of its own and a 20 x 20 icon 0.
class TextRendererPictureTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    ASSERT_TRUE(std::filesystem::exists(kGothicFaceFile)) << kGothicFaceFile;
    ViRer::Graphics_D3D11_ClearDrawTargets();
    ViRer::SelectNarrowCharCode(65001);
    CurrentGameSettings = GameSettings{};
    CurrentGameSettings.EditorVersion = 250;
    ScreenState = ScreenStateRecord{};
    ScreenState.SystemValues.Values[8] = 24;   // default font size
    ScreenState.SystemValues.Values[125] = 5;  // thickness
    ScreenState.SystemValues.Values[11] = 1000000;
    ScreenState.SystemValues.Values[23] = 12;  // the ruby size
    ChipSize = 16, DisplayScale = 1, ScreenWidth = 640, ScreenHeight = 480, FrameDivisor = 1;
    FontHandleCache = FontHandleCacheRecord{};
    for (int slot = 0; slot < FONT_FACE_SLOTS; ++slot) FontHandleCache.Faces[slot] = "ＭＳ ゴシック";
    FontHandleCache.NormalFontType = 0, FontHandleCache.EdgeFontType = 1, FontHandleCache.DefaultHalf = 0;
    icon_ = MakeSolidGraph(kIconSize, kIconSize, kIconColour[0], kIconColour[1], kIconColour[2], 255);
    ASSERT_GT(icon_, 0);
    FontHandleCache.IconHandles = {icon_};
    FontHandleCache.IconWidths = {kIconSize};
    FontHandleCache.IconHeights = {kIconSize};
    TextRendererConstruct(renderer_);
    renderer_.PaletteStale = 0;
    for (const Rgba& c : kPalette) renderer_.Palette.push_back(ViRer::MakeScreenColor(c[0], c[1], c[2]));
  }
  void TearDown() override {
    TextRendererDestroy(renderer_);
    ViRer::DeleteAllFontHandles();
    FontHandleCache = FontHandleCacheRecord{};
    GraphicsDeviceTest::TearDown();
  }
  // The author's text expanded and drawn whole at (x, y), then read back.
  std::vector<Rgba> Draw(const std::string& text, float x, float y) {
    DrawTextAt(renderer_, ExpandTextControlCodes(text, -1, -1, 1), x, y);
    return ReadScreenPicture(kW, kH);
  }
  void Expect(const std::vector<Rgba>& actual, const Canvas& expected, const std::string& name) {
    ExpectPicture(actual, kW, kH, expected.Model(), "TextRenderer_failures", name);
  }

  TextRenderer renderer_;
  int icon_ = -1;
};

TEST_F(TextRendererPictureTest, MessageLineWithColoursShadowEdgeAndIcon) {
  ScreenState.TextShadowOffset = 2;
  const std::vector<Rgba> actual = Draw("\\sh-Aあ\\c[2]B\\cS[3]\\sh+C\\sh-\\E\\cE[4]漢\\N\\i[0]D", 16, 24);
  const ReferenceFont font(kGothicFaceFile, 24);
  ASSERT_TRUE(font.Valid());
  Canvas c;
  int pen = 16;
  const auto glyph = [&](const std::string& ch, int colour, int edge = 0) {
    c.String(font, pen, 24, ch, kPalette[colour], edge, kPalette[4]);
    pen += font.Width(ch) + 2 * edge;
  };
  glyph("A", 0);
  glyph("あ", 0);
  glyph("B", 2);
  c.String(font, pen + 2, 24 + 2, "C", kPalette[3]);  // the shadow first, offset by 2
  glyph("C", 2);
  glyph("漢", 2, 1);
  // The icon stands on the line's bottom: the line is 24 high.
  c.Fill(pen, 24 + 24 - kIconSize, pen + kIconSize, 24 + 24, kIconColour);
  pen += kIconSize;
  glyph("D", 2);
  Expect(actual, c, "message_line");
}

TEST_F(TextRendererPictureTest, RubySpreadOverAWideBaseAndCentredOverANarrowOne) {
  const std::vector<Rgba> actual = Draw("\\r[漢字,かんじ]\n\\r[字,かんじ]", 40, 40);
  const ReferenceFont font(kGothicFaceFile, 24), small(kGothicFaceFile, 12);
  ASSERT_TRUE(font.Valid() && small.Valid());
  Canvas c;
  const std::string ruby = "かんじ";
  const int wr = small.Width(ruby);
  // Line 0: the base is wider, each ruby character gets a third of it.
  c.String(font, 40, 40, "漢字", kPalette[0]);
  const int base = font.Width("漢字");
  ASSERT_LE(wr, base);
  const int top0 = 0 + 24 - 12 - 24;
  const std::vector<std::string> characters = {"か", "ん", "じ"};
  for (int k = 0; k < 3; ++k) {
    const int x = int(double(k) / 3 * base) + (base / 3 - small.Width(characters[size_t(k)])) / 2;
    c.String(small, 40 + x, 40 + top0, characters[size_t(k)], kPalette[13]);
  }
  // Line 1, 24 lower: the ruby is wider than its base and centred over it.
  const int narrow = font.Width("字");
  ASSERT_GT(wr, narrow);
  c.String(font, 40, 40 + 24, "字", kPalette[0]);
  c.String(small, 40 + narrow / 2 - wr / 2, 40 + 24 + 24 - 12 - 24, ruby, kPalette[13]);
  Expect(actual, c, "ruby");
}

TEST_F(TextRendererPictureTest, FontScale200DrawsHalfSizeGlyphsAndIconsDoubled) {
  FontHandleCache.FontScale = 200;
  ViRer::SetDrawSamplingMode(0);
  const std::vector<Rgba> actual = Draw("Aあ\\i[0]B", 8, 40);
  const ReferenceFont font(kGothicFaceFile, 12);
  ASSERT_TRUE(font.Valid());
  Canvas c;
  int cursor = 0;  // in glyph pixels, each two screen pixels
  for (const std::string ch : {"A", "あ"}) {
    c.String(font, 8 + 2 * cursor, 40, ch, kPalette[0], 0, {}, 2);
    cursor += font.Width(ch);
  }
  // The icon doubled, its bottom on the line's bottom (24 screen pixels).
  c.Fill(8 + 2 * cursor, 40 + 24 - 2 * kIconSize, 8 + 2 * cursor + 2 * kIconSize, 40 + 24, kIconColour);
  cursor += kIconSize;
  c.String(font, 8 + 2 * cursor, 40, "B", kPalette[0], 0, {}, 2);
  Expect(actual, c, "font_scale_200");
}

// Font mode 0: glyphs taken at eight times the size and reduced to 65
// levels, blended over the screen by their alpha; with an edge, the edge
// levels raised around every inked pixel.
TEST_F(TextRendererPictureTest, AntiAliasedGlyphsOfFontMode0) {
  FontHandleCache.NormalFontType = 34, FontHandleCache.EdgeFontType = 35, FontHandleCache.DefaultHalf = 1;
  const ReferenceFont font(kGothicFaceFile, 24, 8);
  ASSERT_TRUE(font.Valid());
  const struct {
    const char* name;
    std::string text;
    int edge;
    std::vector<std::pair<std::string, int>> characters;  // with their palette colours
  } cases[] = {{"anti_aliased", "Aあ\\c[2]漢g", 0, {{"A", 0}, {"あ", 0}, {"漢", 2}, {"g", 2}}},
               {"anti_aliased_edge", "\\E\\cE[4]漢a\\c[2]B", 1, {{"漢", 0}, {"a", 0}, {"B", 2}}}};
  for (const auto& k : cases) {
    ViRer::Graphics_D3D11_ClearDrawTargets();
    const std::vector<Rgba> actual = Draw(k.text, 12, 30);
    Canvas c;
    int pen = 12;
    for (const auto& [ch, colour] : k.characters) {
      c.String(font, pen, 30, ch, kPalette[colour], k.edge, kPalette[4]);
      pen += font.Width(ch) + 2 * k.edge;
    }
    Expect(actual, c, k.name);
  }
}

// A turned string starts where the straight one does, lifted by half the
// font's extra height: turned by a hair, it covers the same pixels.
TEST_F(TextRendererPictureTest, ATurnedStringStartsOnTheStraightLine) {
  ViRer::SetDrawSamplingMode(0);
  const int font = ViRer::CreateFontToHandle("ＭＳ ゴシック", 24, 5, 0, 7, 0, 0, -1);
  ASSERT_GT(font, 0);
  ASSERT_EQ(ViRer::DrawStringToFontHandle(20, 30, "漢g", 0xFFFFFF, font, 0, 0), 0);
  const std::vector<Rgba> straight = ReadScreenPicture(kW, kH);
  ViRer::Graphics_D3D11_ClearDrawTargets();
  ASSERT_EQ(ViRer::DrawRotatedStringToFontHandle(20, 30, 1.0, 1.0, 0.0, 0.0, 1e-7, 0xFFFFFF, font, 0, 0, "漢g"), 0);
  ExpectPicture(
      ReadScreenPicture(kW, kH), kW, kH, [&](int x, int y) { return straight[size_t(y) * kW + size_t(x)]; },
      "TextRenderer_failures", "turned_by_a_hair");
}

}  // namespace
