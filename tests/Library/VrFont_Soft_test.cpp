// Software strings: the cell-to-pixel writes of memory-cache glyphs against
// a model of their formulas, and the three routes on a software screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Source/Library/Main/VrFont_Internal.h"
#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrGraphics_Soft.h"
#include "Source/Library/Main/VrMath.h"
#include "Source/Library/Main/Windows/VrWinAPI.h"
#include "platform/module/Module.h"
#include "tests/fixtures/FontDataWriter.h"
#include "tests/fixtures/SoftwareScreenFixture.h"

using namespace ViRer;

namespace {

// ---- the pixel writes ---------------------------------------------------------

// One 16 x 16 memory-cache cell of the type holding the values given row by
// row, in a font record of its own.
struct CellFont {
  std::unique_ptr<FONT_HANDLE_RECORD> font = std::make_unique<FONT_HANDLE_RECORD>();
  std::vector<BYTE> cells;
  FONT_GLYPH_SLOT glyph{};

  CellFont(int type, int width, int height) {
    FONT_HANDLE_RECORD& f = *font;
    f.FontType = type;
    f.MemoryBits = type == VR_FONTTYPE_NORMAL ? 1 : 8;
    f.Metrics.MaxWidth = 16;
    f.MemoryPitch = (f.MemoryBits * 16 + 7) / 8;
    f.SlotCount = 1;
    cells.assign(size_t(f.MemoryPitch) * 16, 0);
    f.MemoryPixels = cells.data();
    glyph.Width = WORD(width), glyph.Height = WORD(height);
  }
};

struct Image {
  MEMIMG image{};
  Image(int width, int height, int colorType, int alpha) {
    EXPECT_EQ(0, MemImg_Initialize(&image, width, height, -1, 0, colorType, 0, alpha, 0, nullptr));
    MemImg_Clear(&image, nullptr, 0);
  }
  ~Image() { MemImg_Terminate(&image); }
  uint32_t At(int x, int y) const {
    const BYTE* row = image.pixels + size_t(y) * image.base->pitch;
    if (image.base->colorFormat->bytesPerPixel == 2) return reinterpret_cast<const uint16_t*>(row)[x];
    return reinterpret_cast<const uint32_t*>(row)[x];
  }
};

// The model of a written cell: colour channels in the image's units (5, 6
// and 5 bits, or 8) and the alpha.
struct ModelPixel {
  int c[3];
  int alpha;
};

uint32_t PackModel(const ModelPixel& p, bool sixteen, bool alphaChannel) {
  const uint32_t colour = sixteen ? uint32_t(p.c[0]) << 11 | uint32_t(p.c[1]) << 5 | uint32_t(p.c[2])
                                  : uint32_t(p.c[0]) << 16 | uint32_t(p.c[1]) << 8 | uint32_t(p.c[2]);
  if (!alphaChannel) return colour;
  return colour | uint32_t(p.alpha) << (sixteen ? 16 : 24);
}

// A body level b and an edge level e of an anti-aliased edge cell.
ModelPixel EdgeCellModel(int b, int e, const int text[3], const int edge[3]) {
  ModelPixel p{};
  if (b == 15) return {{text[0], text[1], text[2]}, 255};
  if (b == 0) return {{edge[0], edge[1], edge[2]}, 16 * e};
  p.alpha = 16 * b + e * (15 - b);
  const int ratio = 4096 * b / p.alpha;
  for (int i = 0; i < 3; ++i) {
    const int difference = text[i] - edge[i];
    // Steps of 1/256, rounded down also below zero.
    p.c[i] = edge[i] + int(std::floor(double(difference * ratio) / 256.0));
  }
  return p;
}

TEST(SoftwareGlyphCells, MixedBodyAndEdgeCellsFollowTheFormulaOnBothDepths) {
  for (const bool sixteen : {false, true}) {
    SCOPED_TRACE(sixteen ? "16 bits" : "32 bits");
    CellFont cell(VR_FONTTYPE_ANTIALIASING_EDGE_8X8, 16, 16);
    for (int v = 0; v < 256; ++v) cell.cells[size_t(v)] = BYTE(v);  // every body and edge pair once
    Image target(16, 16, sixteen ? 0 : 1, 1);
    const FONT_RGB text{250, 130, 20}, edge{10, 90, 240};
    FONT_SOFT_GLYPH_WRITER writer;
    ASSERT_EQ(0, PrepareSoftwareGlyphWriter(&writer, &target.image, nullptr, cell.font.get(), text, edge));
    WriteSoftwareGlyph(writer, cell.font.get(), cell.glyph, 0, 0, 0);
    const int t[3] = {sixteen ? text.r >> 3 : text.r, sixteen ? text.g >> 2 : text.g, sixteen ? text.b >> 3 : text.b};
    const int e[3] = {sixteen ? edge.r >> 3 : edge.r, sixteen ? edge.g >> 2 : edge.g, sixteen ? edge.b >> 3 : edge.b};
    for (int v = 0; v < 256; ++v) {
      const uint32_t expected = v == 0 ? 0 : PackModel(EdgeCellModel(v & 15, v >> 4, t, e), sixteen, true);
      EXPECT_EQ(target.At(v % 16, v / 16), expected) << "body " << (v & 15) << " edge " << (v >> 4);
    }
  }
}

TEST(SoftwareGlyphCells, EveryTypeWritesItsColoursAndLeavesZeroCells) {
  const FONT_RGB text{255, 255, 255}, edge{0, 0, 255};
  const uint32_t background = 0x00123456;
  const struct {
    int type;
    BYTE cells[3];
    int alphaChannel;
    uint32_t expected[3];
  } cases[] = {
      // One bit per pixel: the text colour where a bit is set.
      {VR_FONTTYPE_NORMAL, {0xA0, 0, 0}, 0, {0xFFFFFF, background, 0xFFFFFF}},
      // Body 1 and edge 2.
      {VR_FONTTYPE_EDGE, {1, 0, 2}, 0, {0xFFFFFF, background, 0x0000FF}},
      // Levels give alpha 16 v, so 15 gives 240.
      {VR_FONTTYPE_ANTIALIASING, {15, 0, 1}, 1, {0xF0FFFFFF, background, 0x10FFFFFF}},
      // Body 15 is opaque text; a bare edge level e gives alpha 16 e.
      {VR_FONTTYPE_ANTIALIASING_EDGE, {15, 0, 0x30}, 1, {0xFFFFFFFF, background, 0x300000FF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    CellFont cell(c.type, 3, 1);
    std::memcpy(cell.cells.data(), c.cells, c.type == VR_FONTTYPE_NORMAL ? 1 : 3);
    Image target(3, 1, 1, c.alphaChannel);
    MemImg_Clear(&target.image, nullptr, background);
    FONT_SOFT_GLYPH_WRITER writer;
    ASSERT_EQ(0, PrepareSoftwareGlyphWriter(&writer, &target.image, nullptr, cell.font.get(), text, edge));
    WriteSoftwareGlyph(writer, cell.font.get(), cell.glyph, 0, 0, 0);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(target.At(x, 0), c.expected[x]) << x;
  }
}

TEST(SoftwareGlyphCells, VerticalGlyphsTurnAQuarterClockwiseAndEveryBoxIsClipped) {
  // A 3 x 2 glyph with distinct values: (u, v) holds 1 + u + 3 v.
  CellFont cell(VR_FONTTYPE_ANTIALIASING, 3, 2);
  for (int v = 0; v < 2; ++v)
    for (int u = 0; u < 3; ++u) cell.cells[size_t(v) * 16 + u] = BYTE(1 + u + 3 * v);
  const FONT_RGB white{255, 255, 255};
  auto alphaAt = [](const Image& image, int x, int y) { return int(image.At(x, y) >> 24); };
  {
    Image target(10, 10, 1, 1);
    FONT_SOFT_GLYPH_WRITER writer;
    ASSERT_EQ(0, PrepareSoftwareGlyphWriter(&writer, &target.image, nullptr, cell.font.get(), white, white));
    // The right edge at x = 6, the top at y = 4: image (u, v) lands on
    // (6 - 1 - v, 4 + u).
    WriteSoftwareGlyph(writer, cell.font.get(), cell.glyph, 6, 4, 1);
    for (int v = 0; v < 2; ++v)
      for (int u = 0; u < 3; ++u) EXPECT_EQ(alphaAt(target, 5 - v, 4 + u), 16 * (1 + u + 3 * v)) << u << "," << v;
    int inked = 0;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) inked += target.At(x, y) != 0;
    EXPECT_EQ(inked, 6);
  }
  {
    // Clipped by the clip rectangle and by the image: the clipping moves
    // the start inside the cell.
    Image target(4, 4, 1, 1);
    const RECT clip{1, -5, 40, 40};
    FONT_SOFT_GLYPH_WRITER writer;
    ASSERT_EQ(0, PrepareSoftwareGlyphWriter(&writer, &target.image, &clip, cell.font.get(), white, white));
    WriteSoftwareGlyph(writer, cell.font.get(), cell.glyph, 0, -1, 0);
    EXPECT_EQ(target.At(0, 0), 0u);
    EXPECT_EQ(alphaAt(target, 1, 0), 16 * 5);
    EXPECT_EQ(alphaAt(target, 2, 0), 16 * 6);
    EXPECT_EQ(target.At(1, 1), 0u);
    WriteSoftwareGlyph(writer, cell.font.get(), cell.glyph, 3, 3, 0);
    EXPECT_EQ(alphaAt(target, 3, 3), 16 * 1);
    WriteSoftwareGlyph(writer, cell.font.get(), cell.glyph, -100000, 2000000000, 1);
  }
}

// ---- the routes on a software screen ------------------------------------------

constexpr int kWidth = 320, kHeight = 240;

class SoftwareStringTest : public SoftwareScreenTest {
 protected:
  void SetUp() override {
    BuildSinTable();
    ASSERT_NO_FATAL_FAILURE(StartSoftwareScreen(kWidth, kHeight, 32));
    SetDrawTarget(DRAW_TARGET_BACK);
  }
  static int FromData(const FontDataSpec& layout) {
    const std::vector<uint8_t> image = WriteFontData(layout);
    FONT_CREATE_PARAMS params;
    CaptureFontCreateParams(&params);
    return CreateFontFromFontDataCore(&params, image.data(), image.size(), 0, -1, 0);
  }
  // Two solid glyphs of 6 x 8 that advance 8, in cells of 16.
  static FontDataSpec BlockSpec() {
    FontDataSpec layout;
    layout.glyphs = {SolidBitGlyph('A', 6, 8, 8), SolidBitGlyph('B', 6, 8, 8)};
    return layout;
  }
  static uint32_t Screen(int x, int y) {
    const MEMIMG& s = g_SoftwareScreen.Screen;
    return reinterpret_cast<const uint32_t*>(s.pixels + size_t(y) * s.base->pitch)[x] & 0xFFFFFF;
  }
  static uint32_t Work(int index, int x, int y) {
    const MEMIMG& s = g_SoftwareScreen.Work[index];
    return reinterpret_cast<const uint32_t*>(s.pixels + size_t(y) * s.base->pitch)[x];
  }
  static int InkIn(int left, int top, int right, int bottom) {
    int ink = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) ink += Screen(x, y) != 0;
    return ink;
  }
  static constexpr uint32_t kMarker = 0x00ABCDEF;
};

TEST_F(SoftwareStringTest, OpaqueTextGoesStraightInAndBlendedTextThroughTheThirdImage) {
  const int font = FromData(BlockSpec());
  ASSERT_NE(font, -1);
  ASSERT_EQ(IsFontTextureCached(font), 0);
  MemImg_Clear(&g_SoftwareScreen.Work[0], nullptr, kMarker);
  ASSERT_EQ(0, DrawWideStringToFontHandle(100, 100, u"AB", -1, 0xFFFFFF, font, 0, 0));
  EXPECT_EQ(Work(0, 0, 0), kMarker);  // the work image untouched
  EXPECT_EQ(InkIn(100, 100, 106, 108), 48);
  EXPECT_EQ(InkIn(108, 100, 114, 108), 48);
  EXPECT_EQ(InkIn(106, 100, 108, 108) + InkIn(100, 108, 116, 112) + InkIn(90, 90, 100, 120), 0);
  EXPECT_EQ(Screen(100, 100), 0xFFFFFFu);

  SetDrawBlending(1, 128);
  ASSERT_EQ(0, DrawWideStringToFontHandle(10, 10, u"A", -1, 0xFFFFFF, font, 0, 0));
  SetDrawBlending(0, 255);
  EXPECT_NE(Work(0, 0, 0), kMarker);   // cleared and written
  EXPECT_EQ(Work(0, 14, 0), kMarker);  // beyond the string's width of 8
  const uint32_t half = Screen(12, 12);
  EXPECT_NEAR(int(half & 255), 128, 1);
  EXPECT_EQ(half >> 16 & 255, half & 255);
  EXPECT_EQ(InkIn(10, 10, 16, 18), 48);
  EXPECT_EQ(InkIn(16, 10, 24, 18) + InkIn(10, 18, 16, 26), 0);
  DeleteFontToHandle(font);
}

// A blended string takes the current blend graph as a graph draw does: a
// white graph drawn the same way beside it is the model, for blend-graph
// weights of 0 (nothing drawn), 128 and 255.
TEST_F(SoftwareStringTest, BlendedStringsTakeTheBlendGraphAsGraphDrawsDo) {
  const int font = FromData(BlockSpec());
  ASSERT_NE(font, -1);
  BASEIMAGE white{};
  ASSERT_EQ(0, MakeXRGB8BaseImage(6, 8, &white));
  FillBaseImage(&white, 255, 255, 255, 255);
  const int graph = MakeGraphFromBaseImage(&white, nullptr, 1, nullptr);
  FreeBaseImage(&white);
  ASSERT_NE(graph, -1);
  GRAPH_SETUP_PARAMS setup;
  CaptureGraphSetupParams(&setup);
  setup.BlendGraph = 1;
  const int blend = CreateBlankGraph(&setup, kWidth, kHeight, 0, 0, 0, 0, nullptr);
  ASSERT_NE(blend, -1);
  MEMIMG& weights = GetGraphRecord(blend, 0)->Source->Memory;
  constexpr uint32_t kBackground = 0x204060;
  for (const int weight : {0, 128, 255}) {
    for (int y = 0; y < weights.height; ++y) std::memset(weights.pixels + size_t(y) * weights.base->pitch, weight, size_t(weights.width));
    MemImg_Clear(&g_SoftwareScreen.Screen, nullptr, kBackground);
    SetDrawBlending(1, 128);
    ASSERT_EQ(0, SelectBlendGraph(blend, 1, 128, 255));  // weights as the bytes are
    ASSERT_EQ(0, DrawWideStringToFontHandle(10, 10, u"A", -1, 0xFFFFFF, font, 0, 0));
    ASSERT_EQ(0, DrawGraphAt(40, 10, graph, 0));
    SelectBlendGraph(-1, 0, 0, 0);
    SetDrawBlending(0, 255);
    for (int y = 10; y < 18; ++y)
      for (int x = 0; x < 6; ++x) ASSERT_EQ(Screen(40 + x, y), Screen(10 + x, y)) << weight << " at " << x << ", " << y;
    if (weight == 0) EXPECT_EQ(Screen(12, 12), kBackground);
    if (weight == 255) EXPECT_NE(Screen(12, 12), kBackground);
  }
  DeleteFontToHandle(font);
}

TEST_F(SoftwareStringTest, TheClearColourStepsPastTheTextAndEdgeColours) {
  const int font = FromData(BlockSpec());
  MEMIMG& work = g_SoftwareScreen.Work[0];
  work.base->transparentColor = 0;
  DrawFilledBox(0, 0, kWidth, kHeight, 0xFFFFFF);
  SetDrawBlending(1, 128);
  // Black text (pixel 0) and an edge colour of pixel 1.
  ASSERT_EQ(0, DrawWideStringToFontHandle(20, 20, u"A", -1, 0x000000, font, 0x000001, 0));
  SetDrawBlending(0, 255);
  EXPECT_EQ(work.base->transparentColor, 2u);
  EXPECT_NEAR(int(Screen(22, 22) & 255), 127, 1);  // the black text shows at half strength
  EXPECT_EQ(Screen(30, 22), 0xFFFFFFu);            // and the cleared part does not
  DeleteFontToHandle(font);
}

TEST_F(SoftwareStringTest, AntialiasedTextGoesThroughTheFourthImageAndIsAlphaBlended) {
  FontDataSpec layout;
  layout.format = 1;  // four bits per pixel: an anti-aliased font
  FontDataGlyphSpec glyph;
  glyph.code = 'A', glyph.width = 4, glyph.height = 4, glyph.advance = 6, glyph.pitch = 2;
  glyph.bitmap.assign(8, 0xFF);  // level 15 everywhere
  layout.glyphs = {glyph};
  const int font = FromData(layout);
  ASSERT_NE(font, -1);
  MemImg_Clear(&g_SoftwareScreen.Work[1], nullptr, kMarker);
  ASSERT_EQ(0, DrawWideStringToFontHandle(40, 40, u"A", -1, 0xFFFFFF, font, 0, 0));
  EXPECT_NE(Work(1, 0, 0), kMarker);
  EXPECT_EQ(Work(1, 0, 0) >> 24, 240u);  // level 15 of 16: alpha 240
  EXPECT_NEAR(int(Screen(41, 41) & 255), 240, 1);
  EXPECT_EQ(InkIn(40, 40, 44, 44), 16);
  EXPECT_EQ(InkIn(44, 40, 50, 50), 0);
  DeleteFontToHandle(font);
}

TEST_F(SoftwareStringTest, RotationZeroWithScalesTwoLandsTheCentreOnThePoint) {
  const int font = FromData(BlockSpec());
  ASSERT_EQ(0, DrawRotatedWideStringCore(100, 100, 2, 2, 10, 5, 0, 0xFFFFFF, font, 0, 0, u"A", -1));
  // The top-left at (100 - 2 x 10, 100 - 2 x 5); A covers 12 x 16.
  EXPECT_EQ(InkIn(80, 90, 92, 106), 12 * 16);
  EXPECT_EQ(InkIn(70, 80, 80, 120) + InkIn(80, 80, 100, 90) + InkIn(92, 90, 110, 110) + InkIn(80, 106, 100, 120), 0);
  // Unscaled and turned a quarter about (0, 0): the line runs down from the
  // point with the glyphs to its left.
  DrawFilledBox(0, 0, kWidth, kHeight, 0);
  ASSERT_EQ(0, DrawRotatedWideStringCore(200, 100, 1, 1, 0, 0, 1.5707963267948966, 0xFFFFFF, font, 0, 0, u"AB", -1));
  EXPECT_GT(InkIn(190, 100, 201, 116), 80);
  EXPECT_EQ(InkIn(202, 90, 220, 130) + InkIn(180, 80, 220, 98), 0);
  DeleteFontToHandle(font);
}

// Where the point (u along the line, v across it from the line's top) of a
// turned string lands, as the texture route places its glyph corners: turned
// about the centre (a quarter turn more for vertical text, whose scales trade
// places) and lifted by half the extra height on the screen.
struct ScreenPoint {
  double x, y;
};
ScreenPoint TurnedStringPoint(double u, double v, int x, int y, double sx, double sy, double cx, double cy,
                              double angle, int vertical, int extraHeight) {
  const double lift = double(int(double(extraHeight / 2) * sy));
  const double X = x - (vertical ? lift : 0), Y = y - (vertical ? 0 : lift);
  const double a = angle + (vertical ? 1.5707963267948966 : 0);
  const double du = (vertical ? sy : sx) * (u - cx), dv = (vertical ? sx : sy) * (v - cy);
  return {X + du * std::cos(a) - dv * std::sin(a), Y + du * std::sin(a) + dv * std::cos(a)};
}

TEST_F(SoftwareStringTest, TurnedStringsTurnAboutTheCentreOfTheirOwnAxes) {
  // Lines of height 16 with extra height 4 (a step of 12, the start lifted
  // by 2); A and B are 6 x 8 blocks, 2 below the line's top.
  FontDataSpec layout = BlockSpec();
  layout.extraHeight = 4;
  for (FontDataGlyphSpec& glyph : layout.glyphs) glyph.topOffset = 2;
  const int font = FromData(layout);
  ASSERT_NE(font, -1);
  const double quarter = 1.5707963267948966;
  const struct {
    int vertical;
    double angle, sx, sy;
  } cases[] = {
      {1, 0, 1, 1},        // drawn as it is
      {1, 0, 2, 1},        // scaled: across the columns by x, along them by y
      {1, quarter, 1, 1},  // turned
      {0, quarter, 1, 1}, {0, 2 * quarter, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "vertical " << c.vertical << " angle " << c.angle << " scales " << c.sx << ","
                                    << c.sy);
    DrawFilledBox(0, 0, kWidth, kHeight, 0);
    ASSERT_EQ(
        0, DrawRotatedWideStringCore(160, 120, c.sx, c.sy, 3, 10, c.angle, 0xFFFFFF, font, 0, c.vertical, u"A\nB", -1));
    // Each glyph's box on the screen, from its corners in string pixels:
    // every pixel a pixel inside it inked, none beyond a pixel outside.
    int inked = 0;
    for (const double line : {0.0, 12.0}) {
      double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
      for (const double u : {0.0, 6.0})
        for (const double v : {2.0, 10.0}) {
          const ScreenPoint p = TurnedStringPoint(u, line + v, 160, 120, c.sx, c.sy, 3, 10, c.angle, c.vertical, 4);
          left = std::min(left, p.x), right = std::max(right, p.x);
          top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        }
      const int l = int(std::lround(left)), t = int(std::lround(top)), r = int(std::lround(right)),
                b = int(std::lround(bottom));
      EXPECT_EQ(InkIn(l + 1, t + 1, r - 1, b - 1), (r - l - 2) * (b - t - 2)) << "line at " << line;
      inked += InkIn(l - 1, t - 1, r + 1, b + 1);
    }
    EXPECT_EQ(InkIn(0, 0, kWidth, kHeight), inked);
  }
  DeleteFontToHandle(font);
}

TEST_F(SoftwareStringTest, AnItalicStringsWorkRectangleIsWiderByHalfTheCell) {
  FontDataSpec layout = BlockSpec();
  layout.italic = 1;
  const int font = FromData(layout);
  ASSERT_NE(font, -1);
  MemImg_Clear(&g_SoftwareScreen.Work[0], nullptr, kMarker);
  SetDrawBlending(1, 200);
  ASSERT_EQ(0, DrawWideStringToFontHandle(10, 10, u"AB", -1, 0xFFFFFF, font, 0, 0));
  SetDrawBlending(0, 255);
  // The measured width 16 and half of the cell of 16.
  EXPECT_NE(Work(0, 23, 0), kMarker);
  EXPECT_EQ(Work(0, 24, 0), kMarker);
  DeleteFontToHandle(font);
}

TEST_F(SoftwareStringTest, VerticalLinesThroughTheScaledRouteKeepTheirColumns) {
  const int font = FromData(BlockSpec());
  // Unscaled, A lies right of x = 108 and B in the column on the left; at
  // twice the size both double about the start (the blit's three extra
  // pixels across the screen's width stretch them by up to a pixel more).
  ASSERT_EQ(0, DrawScaledWideStringCore(100, 100, 2, 2, u"A\nB", -1, 0xFFFFFF, font, 0, 1));
  EXPECT_GE(InkIn(116, 100, 133, 113), 16 * 12);
  EXPECT_GE(InkIn(84, 100, 101, 113), 16 * 12);
  EXPECT_EQ(InkIn(101, 100, 116, 113) + InkIn(70, 113, 140, 140) + InkIn(133, 90, 150, 120) + InkIn(70, 90, 84, 113),
            0);
  DeleteFontToHandle(font);
}

TEST_F(SoftwareStringTest, TheFallbackFontsImageGlyphsLandWhereTheStringIs) {
  PlatformModule_SetMissing("gdi32.dll", "CreateFontW", true);
  LoadSystemFunctionTable();
  SetDefaultFontSize(20);
  ASSERT_EQ(IsDefaultFontFallback(), 1);
  ASSERT_EQ(0, DrawStringDefaultFont(30, 30, "H", 0x00FF00, 0));
  EXPECT_GT(InkIn(30, 30, 38, 46), 6);
  SetDrawBlending(1, 128);
  ASSERT_EQ(0, DrawStringDefaultFont(130, 30, "H", 0x00FF00, 0));
  SetDrawBlending(0, 255);
  EXPECT_EQ(InkIn(130, 30, 138, 46), InkIn(30, 30, 38, 46));
  for (int y = 30; y < 46; ++y)
    for (int x = 30; x < 38; ++x)
      if (Screen(x, y)) EXPECT_NEAR(int(Screen(x + 100, y) >> 8 & 255), int(Screen(x, y) >> 8 & 255) / 2, 1);
  // Nothing at the work image's own place.
  EXPECT_EQ(InkIn(0, 0, 30, 30), 0);
  PlatformModule_ResetMissing();
  LoadSystemFunctionTable();
  SetDefaultFontSize(-1);
}

TEST_F(SoftwareStringTest, AHugeScaleKeepsToTheDrawArea) {
  const int font = FromData(BlockSpec());
  // The screen-sized blit would reach far beyond 32 bits: only A's first
  // pixel shows, over the rest of the screen.
  ASSERT_EQ(0, DrawScaledWideStringCore(100, 100, 1e8, 1e8, u"A", -1, 0xFFFFFF, font, 0, 0));
  EXPECT_EQ(Screen(100, 100), 0xFFFFFFu);
  EXPECT_EQ(Screen(kWidth - 1, kHeight - 1), 0xFFFFFFu);
  EXPECT_EQ(InkIn(0, 0, kWidth, 100) + InkIn(0, 100, 100, kHeight), 0);
  DeleteFontToHandle(font);
}

}  // namespace
