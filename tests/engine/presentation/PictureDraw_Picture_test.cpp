// Golden pictures of pictures: file, free-transform, window-skin, shape and
// string pictures shown by the picture commands and drawn by the picture
// drawing onto the Direct3D 11 device, read back and compared with a model
// that paints each pixel from the placement and blend rules.  Pictures are
// drawn with nearest sampling, so every screen pixel shows one texel.  A
// failing picture is written out beside its expected one and their
// difference, in PictureDraw_failures beside the test program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrFont.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrMath.h"
#include "engine/data/Database.h"
#include "engine/data/GameSettings.h"
#include "engine/map/MapState.h"
#include "engine/presentation/FontHandleCache.h"
#include "engine/presentation/Pictures.h"
#include "engine/base/ScreenStateRecord.h"
#include "engine/presentation/TextCodes.h"
#include "engine/base/EngineGlobals.h"
#include "tests/fixtures/GoldenPictures.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/ReferenceGlyphs.h"
#include "tests/fixtures/ScreenPixels.h"

namespace {

constexpr int kW = 640, kH = 300;
constexpr int kImageW = 24, kImageH = 16;
const Rgba kBackground{90, 120, 150, 255};

// The generated image: every texel its own colour.
Rgba ImageTexel(int x, int y) { return {40 + x * 8, 30 + y * 13, 220 - x * 5 - y * 3, 255}; }
// The window skin, 48 x 48 in nine 16 x 16 cells: each cell a colour of
// its own, striped by texel so that stretching and tiling show.
Rgba SkinTexel(int x, int y) {
  const int cell = y / 16 * 3 + x / 16;
  return {30 + cell * 25, 240 - cell * 20 - (x % 16) * 4, 60 + (y % 16) * 10, 255};
}

int Clamp255(double v) { return std::clamp(int(v), 0, 255); }

// The blend of a source colour over a destination with a front-end blend
// mode and its parameter.
Rgba Blend(const Rgba& d, const Rgba& s, int mode, int p) {
  Rgba out{0, 0, 0, 255};
  for (int i = 0; i < 3; ++i) {
    const double a = p / 255.0;
    switch (mode) {
      case 1: out[i] = Clamp255(d[i] + (s[i] - d[i]) * a + 0.5); break;
      case 2: out[i] = Clamp255(d[i] + s[i] * a + 0.5); break;
      case 3: out[i] = Clamp255(d[i] - s[i] * a + 0.5); break;
      case 10: out[i] = Clamp255(d[i] + ((255 - s[i]) - d[i]) * a + 0.5); break;
      case 11: out[i] = Clamp255(d[i] + (s[i] * d[i] / 255.0 - d[i]) * a + 0.5); break;
      default: out[i] = s[i]; break;
    }
  }
  return out;
}

Rgba Brightened(const Rgba& s, const int bright[3]) {
  return {s[0] * bright[0] / 255, s[1] * bright[1] / 255, s[2] * bright[2] / 255, 255};
}

struct Canvas {
  std::vector<Rgba> pixels = std::vector<Rgba>(size_t(kW) * kH, kBackground);
  Rgba& At(int x, int y) { return pixels[size_t(y) * kW + size_t(x)]; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < kW && y < kH; }
  PictureModel Model() const {
    return [this](int x, int y) { return pixels[size_t(y) * kW + size_t(x)]; };
  }
  // Every screen pixel of the box whose centre maps (through `texel`) into
  // the source gets the source's colour drawn with the picture's passes.
  template <typename Map>
  void Paint(int x1, int y1, int x2, int y2, Map texel) {
    for (int y = std::max(y1, 0); y < std::min(y2, kH); ++y)
      for (int x = std::max(x1, 0); x < std::min(x2, kW); ++x) {
        Rgba s;
        if (texel(x, y, s)) At(x, y) = s;
      }
  }
};

// The passes of a picture: the brightened draw in its blend mode, then the
// positive colour added.
struct Passes {
  int mode = 1, opacity = 255;
  int bright[3] = {255, 255, 255};
  int added[3] = {0, 0, 0};
  Rgba Over(const Rgba& d, const Rgba& s) const {
    Rgba out = Blend(d, Brightened(s, bright), mode, opacity);
    if (added[0] || added[1] || added[2]) out = Blend(out, Brightened(s, added), 2, opacity);
    return out;
  }
};

// Nearest texel of a stretched rectangle.
int Nearest(int screen, int from, int to, int size) {
  return int(std::floor((screen - from + 0.5) * size / double(to - from)));
}

class PictureDrawPictureTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    ViRer::BuildSinTable();  // made by the library start, which the device test skips
    folder_ =
        std::filesystem::temp_directory_path() / ("picture_golden_" + std::to_string(getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    savedFolder_ = AbsoluteDataFolder;
    AbsoluteDataFolder = folder_.string() + "/";
    WriteRgbaPng(AbsoluteDataFolder + "image.png", kImageW, kImageH, ImageTexel);
    WriteRgbaPng(AbsoluteDataFolder + "skin.png", 48, 48, SkinTexel);
    CurrentGameSettings = GameSettings{};
    CurrentGameSettings.EditorVersion = 306;
    ScreenState = ScreenStateRecord{};
    ScreenState.SystemValues.Values[123] = 1;  // nearest sampling
    ScreenState.CaptureGraph[0] = ScreenState.CaptureGraph[1] = -1;
    ScreenState.CaptureImage[0] = ScreenState.CaptureImage[1] = -1;
    ScreenWidth = 640, ScreenHeight = 480, DisplayScale = 1, ChipSize = 16, FrameDivisor = 1;
    CurrentMap = MapState{};
    ClearPictureList(GamePictures, false);
    PictureImageCache = PictureImageCacheRecord{};
    ViRer::Graphics_D3D11_ClearDrawTargets();
    const int background = MakeSolidGraph(kW, kH, kBackground[0], kBackground[1], kBackground[2], 255);
    ViRer::DrawGraphStretched(0, 0, kW, kH, background, 0);
  }
  void TearDown() override {
    ClearPictureList(GamePictures, false);
    PictureImageCache = PictureImageCacheRecord{};
    ScreenState = ScreenStateRecord{};
    AbsoluteDataFolder = savedFolder_;
    std::filesystem::remove_all(folder_);
    GraphicsDeviceTest::TearDown();
  }
  static PictureCommandValues Show(int x, int y, const std::string& source) {
    PictureCommandValues v;
    v.x = x, v.y = y;
    v.source = source;
    return v;
  }
  std::vector<Rgba> DrawBands() {
    for (int band : {-2, -1, 0, 1}) DrawPictureLayer(band);
    return ReadScreenPicture(kW, kH);
  }
  void Expect(const std::vector<Rgba>& actual, const Canvas& expected, const std::string& name) {
    ExpectPicture(actual, kW, kH, expected.Model(), "PictureDraw_failures", name, 3);
  }

  std::filesystem::path folder_;
  std::string savedFolder_;
};

TEST_F(PictureDrawPictureTest, BlendCodesOfAZoomedFilePicture) {
  const struct {
    int code, opacity, mode;
  } cases[] = {{0, 255, 1},  {0, 128, 1},  {1, 200, 2},  {2, 200, 3}, {3, 255, 11}, {4, 160, 10},
               {13, 100, 1}, {14, 180, 1}, {5, 255, 0},  {6, 255, 0}, {7, 255, 0},  {8, 255, 0},
               {9, 255, 0},  {10, 255, 0}, {11, 255, 0}, {12, 255, 0}};
  Canvas c;
  int number = 1;
  for (const auto& k : cases) {
    const int left = 8 + (number - 1) % 7 * 88, top = 16 + (number - 1) / 7 * 48;
    PictureCommandValues v = Show(left, top, "image.png");
    v.flags = k.code, v.opacity = k.opacity, v.zoomX = 300, v.zoomY = 200;
    ShowFilePicture(number, number, v);
    ++number;
    const int right = left + kImageW * 3, bottom = top + kImageH * 2;
    Passes passes;
    passes.mode = k.mode, passes.opacity = k.opacity;
    c.Paint(left, top, right, bottom, [&](int x, int y, Rgba& s) {
      s = passes.Over(c.At(x, y), ImageTexel(Nearest(x, left, right, kImageW), Nearest(y, top, bottom, kImageH)));
      return true;
    });
  }
  Expect(DrawBands(), c, "blend_codes");
}

TEST_F(PictureDrawPictureTest, ColourOffsetToneAndRotation) {
  // (50, 100, 150) in command units: offsets (-127, 0, 127).
  PictureCommandValues coloured = Show(16, 16, "image.png");
  coloured.color = 50 * 65536 + 100 * 256 + 150;
  ShowFilePicture(1, 1, coloured);
  // A map-scene picture under a screen tone that darkens red by 55.
  ScreenState.Tone[0] = -55;
  ShowFilePicture(-5, -5, Show(64, 16, "image.png"));
  // A quarter turn about the centre, and a half turn at twice the size.
  PictureCommandValues quarter = Show(200, 60, "image.png");
  quarter.angle = 900, quarter.anchor = 1;
  ShowFilePicture(2, 2, quarter);
  PictureCommandValues half = Show(300, 60, "image.png");
  half.angle = 1800, half.anchor = 1, half.zoomX = half.zoomY = 200;
  ShowFilePicture(3, 3, half);

  Canvas c;
  const auto plain = [&](int left, int top, const Passes& passes) {
    c.Paint(left, top, left + kImageW, top + kImageH, [&](int x, int y, Rgba& s) {
      s = passes.Over(c.At(x, y), ImageTexel(x - left, y - top));
      return true;
    });
  };
  Passes toned;
  toned.bright[0] = 255 * 200 / 255;
  plain(64, 16, toned);  // band -1 is drawn first
  Passes offset;
  offset.bright[0] = 128, offset.added[2] = 127;
  plain(16, 16, offset);
  const auto turned = [&](double cx, double cy, double theta, double zoom) {
    c.Paint(0, 0, kW, kH, [&](int x, int y, Rgba& s) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double u = (std::cos(theta) * dx + std::sin(theta) * dy) / zoom + kImageW / 2.0;
      const double v = (-std::sin(theta) * dx + std::cos(theta) * dy) / zoom + kImageH / 2.0;
      if (u < 0 || v < 0 || u >= kImageW || v >= kImageH) return false;
      s = ImageTexel(int(u), int(v));
      return true;
    });
  };
  const double radians = 3.1415926535 / 1800;
  turned(200, 60, 900 * radians, 1.0);
  turned(300, 60, 1800 * radians, 2.0);
  Expect(DrawBands(), c, "colour_tone_rotation");
}

TEST_F(PictureDrawPictureTest, FreeTransformParallelogram) {
  PictureCommandValues v;
  v.source = "image.png";
  v.zoomX = v.zoomY = v.angle = PICTURE_KEEP;
  // Corners 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right: the
  // image at twice its size, sheared right by half a pixel per row.
  const int x[4] = {40, 88, 56, 104}, y[4] = {200, 200, 232, 232};
  std::copy(x, x + 4, v.cornerX);
  std::copy(y, y + 4, v.cornerY);
  ShowPictureCorners(1, 1, v);
  Canvas c;
  c.Paint(0, 0, kW, kH, [&](int px, int py, Rgba& s) {
    const double dy = py + 0.5 - 200, dx = px + 0.5 - 40;
    const double tv = dy / 2, tu = (dx - tv) / 2;
    if (tu < 0 || tv < 0 || tu >= kImageW || tv >= kImageH) return false;
    s = ImageTexel(int(tu), int(tv));
    return true;
  });
  Expect(DrawBands(), c, "free_transform");
}

TEST_F(PictureDrawPictureTest, WindowSkinStretchedAndTiled) {
  PictureCommandValues stretched = Show(16, 16, "skin.png");
  stretched.kind = 4, stretched.divisionsX = 96, stretched.divisionsY = 80;
  ShowFilePicture(1, 1, stretched);
  PictureCommandValues tiled = stretched;
  tiled.x = 160, tiled.flags = 0x200;
  ShowFilePicture(2, 2, tiled);

  Canvas c;
  const int w = 16, h = 16;
  const auto cell = [&](int i, int u, int v) { return SkinTexel(i % 3 * w + u, i / 3 * h + v); };
  for (int k = 0; k < 2; ++k) {
    const int L = 16 + 144 * k, T = 16, R = L + 96, B = T + 80;
    const int ox = ((R - w - L) % (2 * w)) / 2, oy = ((B - h - T) % (2 * h)) / 2;
    // Columns and rows of the nine parts: the corners at their own size.
    const int xs[4] = {L, L + w, R - w, R}, ys[4] = {T, T + h, B - h, B};
    // A tiled strip repeats its cell from the strip's centre, moved back by
    // half a cell and by the offset.
    const auto tiledTexel = [](int screen, int from, int to, int size, int offset) {
      const double at = screen + 0.5 - (from + to) / 2.0 + size / 2.0 + offset;
      return ((int(std::floor(at)) % size) + size) % size;
    };
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column) {
        const int i = row * 3 + column;
        const int x1 = xs[column], x2 = xs[column + 1], y1 = ys[row], y2 = ys[row + 1];
        c.Paint(x1, y1, x2, y2, [&](int x, int y, Rgba& s) {
          int u = x - x1, v = y - y1;
          if (k == 0) {
            if (column == 1) u = Nearest(x, x1, x2, w);
            if (row == 1) v = Nearest(y, y1, y2, h);
          } else if (column == 1 || row == 1) {
            u = tiledTexel(x, x1, x2, w, column == 1 ? ox : 0);
            v = tiledTexel(y, y1, y2, h, row == 1 ? oy : 0);
          }
          s = cell(i, u, v);
          return true;
        });
      }
  }
  Expect(DrawBands(), c, "window_skin");
}

TEST_F(PictureDrawPictureTest, GradientShapes) {
  // Horizontal from (255, 0, 0) to (0, 0, 255), vertical from (0, 255, 0)
  // to (255, 0, 255): digit x 29, clamped.
  PictureCommandValues across = Show(16, 120, "<GRADX-900-009>");
  across.kind = 4, across.divisionsX = 90, across.divisionsY = 20;
  ShowFilePicture(1, 1, across);
  PictureCommandValues down = Show(160, 120, "<GRADY-090-909>");
  down.kind = 4, down.divisionsX = 30, down.divisionsY = 60;
  ShowFilePicture(2, 2, down);
  Canvas c;
  const auto strips = [&](int L, int T, int R, int B, bool horizontal, Rgba a, Rgba b) {
    const int n = horizontal ? R - L : B - T;
    c.Paint(L, T, R, B, [&](int x, int y, Rgba& s) {
      const int i = horizontal ? x - L : y - T;
      s = {a[0] - i * (a[0] - b[0]) / n, a[1] - i * (a[1] - b[1]) / n, a[2] - i * (a[2] - b[2]) / n, 255};
      return true;
    });
  };
  strips(16, 120, 106, 140, true, {255, 0, 0, 255}, {0, 0, 255, 255});
  strips(160, 120, 190, 180, false, {0, 255, 0, 255}, {255, 0, 255, 255});
  Expect(DrawBands(), c, "gradients");
}

// String pictures over "ＭＳ ゴシック" (IPA Gothic) at size 24 with one-bit
// glyphs, in a palette of three colours from the system database.
class StringPictureTest : public PictureDrawPictureTest {
 protected:
  void SetUp() override {
    PictureDrawPictureTest::SetUp();
    ASSERT_TRUE(std::filesystem::exists(kGothicFaceFile)) << kGothicFaceFile;
    ViRer::SelectNarrowCharCode(65001);
    ScreenState.SystemValues.Values[8] = 24;
    ScreenState.SystemValues.Values[125] = 5;
    ScreenState.SystemValues.Values[11] = 1000000;
    FontHandleCache = FontHandleCacheRecord{};
    for (int slot = 0; slot < FONT_FACE_SLOTS; ++slot) FontHandleCache.Faces[slot] = "ＭＳ ゴシック";
    FontHandleCache.NormalFontType = 0, FontHandleCache.EdgeFontType = 1, FontHandleCache.DefaultHalf = 0;
    savedSystem_ = SystemDatabase;
    SystemDatabase.Types.resize(13);
    for (const Rgba& k : kColours) SystemDatabase.Types[12].Entries.push_back({{k[0], k[1], k[2]}, {}, {}});
  }
  void TearDown() override {
    SystemDatabase = savedSystem_;
    ViRer::DeleteAllFontHandles();
    FontHandleCache = FontHandleCacheRecord{};
    PictureDrawPictureTest::TearDown();
  }
  // The author's text shown on picture 1 and typed out at once.
  void ShowText(int x, int y, int angle, const std::string& text) {
    PictureCommandValues v;
    v.x = x, v.y = y, v.angle = angle;
    v.source = ExpandTextControlCodes(text, -1, -1, 1);
    ShowStringPicture(1, 1, v);
    RevealPictureString(*FindPicture(1));
  }

  static constexpr Rgba kColours[3] = {{250, 250, 250, 255}, {240, 200, 40, 255}, {60, 230, 230, 255}};
  Database savedSystem_;
};

TEST_F(StringPictureTest, UprightInItsPaletteColours) {
  ShowText(24, 40, 0, "Aあ\\c[1]字\\c[2]B");
  const std::vector<Rgba> actual = DrawBands();
  const ReferenceFont font(kGothicFaceFile, 24);
  ASSERT_TRUE(font.Valid());
  Canvas c;
  int pen = 24;
  const auto glyph = [&](const std::string& ch, const Rgba& colour) {
    const ReferenceGlyph g = font.Glyph(Utf8Characters(ch)[0]);
    const int x0 = pen + g.left, y0 = 40 - font.ExtraHeight() / 2 + g.top;
    c.Paint(x0, y0, x0 + g.width, y0 + g.rows, [&](int x, int y, Rgba& s) {
      s = colour;
      return g.Ink(x - x0, y - y0);
    });
    pen += g.advance;
  };
  glyph("A", kColours[0]);
  glyph("あ", kColours[0]);
  glyph("字", kColours[1]);
  glyph("B", kColours[2]);
  Expect(actual, c, "string");
}

// A quarter turn about the text box's centre: the text runs down the screen
// from the box's turned top-left corner, each glyph turned clockwise, the
// line lifted by half the font's extra height in screen y.
TEST_F(StringPictureTest, QuarterTurnAboutTheBoxCentre) {
  ShowText(300, 150, 900, "AB\\c[1]字");
  const Picture& p = *FindPicture(1);
  const ReferenceFont font(kGothicFaceFile, 24);
  ASSERT_TRUE(font.Valid());
  const std::vector<std::string> text = {"A", "B", "字"};
  int w = 0;
  for (const std::string& ch : text) w += font.Width(ch);
  ASSERT_EQ(p.width, w);
  ASSERT_EQ(p.height, 24);
  ASSERT_EQ(w % 2, 0);
  const std::vector<Rgba> actual = DrawBands();
  // D = C - R(90)(w / 2, h / 2) with C the box's centre.
  const int X = 300 + w / 2 + 24 / 2, Y = 150 + 24 / 2 - w / 2;
  Canvas c;
  int pen = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    const ReferenceGlyph g = font.Glyph(Utf8Characters(text[k])[0]);
    const int top = Y + pen - font.ExtraHeight() / 2;
    for (int j = 0; j < g.rows; ++j)
      for (int i = 0; i < g.width; ++i) {
        const int x = X - g.top - j - 1, y = top + g.left + i;
        if (g.Ink(i, j) && c.Inside(x, y)) c.At(x, y) = kColours[k == 2 ? 1 : 0];
      }
    pen += g.advance;
  }
  Expect(actual, c, "string_quarter_turn");
}

}  // namespace
