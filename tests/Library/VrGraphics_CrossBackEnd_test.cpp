// The same scenes drawn by the software renderer, by Direct3D 11 and by
// Direct3D 9 (at shader model 3.0 and 1.1, and without the BLENDOP
// capability, where the front end emulates subtraction), read back from the
// back screen and compared within a tolerance written beside each scene:
// software against Direct3D 11, each Direct3D 9 kind against Direct3D 11.
// A failing scene leaves both pictures and their difference as PNG files in
// the test's scratch folder (kept when the test fails).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrFont.h"
#include "Source/Library/Main/VrGraphFilter.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrMath.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/d3d9/D3D9.h"
#include "platform/ddraw/DDraw.h"
#include "tests/fixtures/DrivenBlankClock.h"
#include "tests/fixtures/TargetPictures.h"

using namespace ViRer;

namespace {

constexpr int kWidth = 64, kHeight = 48;

using Picture = TargetPicture;

// Generated sources: a gradient with a black (transparent-colour) stripe,
// and the same with an alpha ramp.
int SourceColour(int x, int y, int width, int height) {
  if (x % 5 == 2) return 0;
  const int r = 40 + x * 200 / width, g = 30 + y * 210 / height, b = 255 - (x * 7 + y * 3) % 200;
  return r << 16 | g << 8 | b;
}

BASEIMAGE MakeSource(int width, int height, bool alpha) {
  BASEIMAGE image{};
  alpha ? MakeARGB8BaseImage(width, height, &image) : MakeXRGB8BaseImage(width, height, &image);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int c = SourceColour(x, y, width, height);
      SetBaseImagePixel(&image, x, y, c >> 16, c >> 8 & 255, c & 255, alpha ? (x * 255) / (width - 1) : 255);
    }
  return image;
}

int MakeSourceGraph(int width, int height, bool alpha) {
  BASEIMAGE image = MakeSource(width, height, alpha);
  const int graph = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  FreeBaseImage(&image);
  return graph;
}

// A blend graph: a diagonal grey ramp, with its alpha the grey too or
// opaque (both sides then read the grey).
int MakeBlendGraph(int width, int height, bool alpha = true) {
  BASEIMAGE image{};
  alpha ? MakeARGB8BaseImage(width, height, &image) : MakeXRGB8BaseImage(width, height, &image);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int v = (x + y) * 255 / (width + height - 2);
      SetBaseImagePixel(&image, x, y, v, v, v, alpha ? v : 255);
    }
  GRAPH_LOAD_PARAMS params;
  InitGraphLoadParams(&params);
  params.Setup.BlendGraph = 1;
  const int graph = CreateGraphFromBaseImageWithLoadParams(&params, 0, -1, &image, nullptr, 1, 0, 0, nullptr);
  FreeBaseImage(&image);
  return graph;
}

// The background every scene starts from, drawn as a graph: bands the
// blends mix with.
void PaintBackground() {
  BASEIMAGE image{};
  MakeXRGB8BaseImage(kWidth, kHeight, &image);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int band = x / 8;
      SetBaseImagePixel(&image, x, y, band * 32, 200 - band * 20 + y, 60 + band * 24, 255);
    }
  const int graph = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  FreeBaseImage(&image);
  SetDrawBlending(0, 255);
  DrawGraphAt(0, 0, graph, 0);
}

// A stretch of a MakeSource graph into a rectangle: where the factor is
// not a whole number, the software blit shows texel (j x 65536) / step of
// destination pixel j and the device the texel under the pixel's centre,
// floor((j + 1/2) x source / destination); each picture may show its own.
struct Stretch {
  int sourceWidth, sourceHeight;
  RECT rect;
};

struct Scene {
  const char* name;
  // The tolerance per channel, from the blend arithmetic of both sides.
  int tolerance;
  std::optional<Stretch> stretch;
  std::function<void()> draw;
  // Along slanted edges the two rasterisers may cover a pixel differently:
  // a pixel drawn in one picture only is accepted at the edge of the
  // other's drawn shape (within two pixels, for the sharp corners).
  bool edgeSlack = false;
  // A graph magnified onto a quadrangle: the software triangles take a
  // vertex's texel at the pixel's centre, the device at its corner, so a
  // pixel may show the texel of a pixel this near (a texel's width) in the
  // other picture.
  int neighbourSlack = 0;
  // Strings: a pixel inked (further from the background than the
  // tolerance) in one picture is inked in the other.
  bool sameInk = false;
  // The ink's own tolerance where it is tighter than the colours' (-1: the
  // colours' tolerance).
  int inkTolerance = -1;
};

const std::vector<Scene>& Scenes() {
  static const std::vector<Scene> scenes = {
      // A plain copy: the same pixels.
      {"copy 1:1", 0, {}, [] { DrawGraphAt(5, 6, MakeSourceGraph(20, 12, false), 0); }},
      // The transparent colour: the same coverage, the same pixels.
      {"transparent colour", 0, {}, [] { DrawGraphAt(7, 3, MakeSourceGraph(20, 12, false), 1); }},
      // Alpha blend, one weight factor (the parameter): within 1.
      {"alpha p=128", 1, {},
       [] {
         SetDrawBlending(1, 128);
         DrawGraphAt(3, 4, MakeSourceGraph(24, 16, false), 0);
       }},
      // Per-pixel alpha times the parameter, two weight factors: within 2.
      {"alpha channel p=200", 2, {},
       [] {
         SetDrawBlending(1, 200);
         DrawGraphAt(10, 8, MakeSourceGraph(30, 20, true), 1);
       }},
      // Packed add: one weight factor plus 2 for the packed arithmetic.
      {"add p=200", 3, {},
       [] {
         SetDrawBlending(2, 200);
         DrawGraphAt(2, 2, MakeSourceGraph(24, 16, false), 0);
       }},
      // Packed subtract: one weight factor plus 2.
      {"subtract p=255", 3, {},
       [] {
         SetDrawBlending(3, 255);
         DrawGraphAt(12, 12, MakeSourceGraph(24, 16, false), 0);
       }},
      // Bright: one weight factor per channel.
      {"bright", 1, {},
       [] {
         SetDrawBrightnessRGB(128, 255, 64);
         DrawGraphAt(1, 1, MakeSourceGraph(20, 12, false), 0);
         SetDrawBrightnessRGB(255, 255, 255);
       }},
      // A whole-number stretch and a mirror: the same coverage and pixels.
      {"stretched x2", 0, {}, [] { DrawGraphStretched(4, 4, 44, 28, MakeSourceGraph(20, 12, false), 0); }},
      {"turned", 0, {}, [] { DrawGraphTurned(9, 5, MakeSourceGraph(20, 12, false), 0, 1, 1); }},
      // 7 columns into 17: the blit maps floor(j x 65536 / step), the device
      // samples pixel centres, so a column may land one over.
      {"stretched 7 into 17", 0, Stretch{7, 7, {3, 3, 20, 20}},
       [] { DrawGraphStretched(3, 3, 20, 20, MakeSourceGraph(7, 7, false), 0); }},
      // 17 into 7: the two mappings pick texels up to 2 apart.
      {"shrunk 17 into 7", 0, Stretch{17, 13, {30, 20, 37, 25}},
       [] { DrawGraphStretched(30, 20, 37, 25, MakeSourceGraph(17, 13, false), 0); }},
      // A blend graph of kind 1 with a soft ramp (border 128, range 255):
      // the blend-graph weight and the table's rounding, within 2.
      {"blend graph", 2, {},
       [] { DrawGraphWithBlendGraph(4, 5, MakeSourceGraph(24, 16, false), 0, MakeBlendGraph(24, 16), 128, 255); }},
      {"blend graph from an opaque grey image", 2, {},
       [] {
         DrawGraphWithBlendGraph(4, 5, MakeSourceGraph(24, 16, false), 0, MakeBlendGraph(24, 16, false), 128, 255);
       }},
      // The remaining blend modes of the blit: multiply, inverted source,
      // weighted multiply.
      {"multiply", 2, {},
       [] {
         SetDrawBlending(4, 255);
         DrawGraphAt(6, 5, MakeSourceGraph(24, 16, false), 0);
       }},
      {"inverted source p=160", 1, {},
       [] {
         SetDrawBlending(10, 160);
         DrawGraphAt(6, 5, MakeSourceGraph(24, 16, false), 0);
       }},
      {"weighted multiply p=180", 2, {},
       [] {
         SetDrawBlending(11, 180);
         DrawGraphAt(6, 5, MakeSourceGraph(24, 16, false), 0);
       }},
      // An alpha image without transparency is drawn opaque.
      {"alpha channel without transparency", 2, {},
       [] {
         SetDrawBlending(1, 200);
         DrawGraphAt(10, 8, MakeSourceGraph(30, 20, true), 0);
       }},
      // Filled triangles: flat colour, in the copy and in a blend; one with
      // its top vertex above the screen.
      {"filled triangles", 1, {},
       [] {
         DrawTriangle2D(4, 3, 40, 9, 13, 30, 0xC06020, 1);
         SetDrawBlending(1, 128);
         DrawTriangle2D(50, 2, 61, 40, 30, 44, 0x2080F0, 1);
       },
       true},
      {"triangle above the top", 0, {}, [] { DrawTriangle2D(10, -3, 50, 20, 3, 40, 0x30C060, 1); }, true},
      // Filled quadrangles: a thick slanted line.  (The software draws the
      // two triangles' shared diagonal twice: only the copy draws it once.)
      {"thick line", 0, {}, [] { DrawThickLine(5, 40, 58, 6, 0x906030, 7); }, true},
      // An image on a parallelogram and on a free quadrangle.
      {"image on a parallelogram", 2, {},
       [] { DrawGraphToQuadF(8, 4, 40, 10, 48, 34, 16, 28, MakeSourceGraph(20, 12, false), 0); }, true, 1},
      // The device draws a free quadrangle as a grid of small quads, the
      // software as two triangles: near a parallelogram they pick the same
      // texels or neighbouring ones.
      {"image on a free quadrangle", 2, {},
       [] { DrawGraphToQuadF(8, 4, 44, 6, 46, 35, 10, 30, MakeSourceGraph(20, 12, false), 0); }, true, 1},
      // Turned about a point with a scale, and a rectangle filled with the
      // graph tiled, turned and unturned.
      {"rotated about a point", 2, {},
       [] { DrawGraphRotatedAroundPoint(30, 24, 10, 6, 1.5, 1.5, 0.4, MakeSourceGraph(20, 12, false), 0, 0, 0); },
       true, 1},
      {"tiled", 0, {}, [] { DrawGraphPartRotated(4, 6, 58, 40, 3, 2, 1.0, 0.0, MakeSourceGraph(20, 12, false), 0); }},
      // (Copied: the software draws the edges that tiles and triangles share
      // twice, which shows in the blends.)  Along the rectangle's border the
      // texel a mapping picks may have no match inside: one step of the
      // source's gradient (at most 20) apart.
      {"tiled rotated", 20, {},
       [] { DrawGraphPartRotated(4, 6, 58, 40, 3, 2, 1.5, 0.5, MakeSourceGraph(20, 12, false), 0); }, true, 2},
      // Flat shapes: boxes, outlines, straight lines, circles and ovals thin,
      // filled and thick, pixel for pixel; in a blend within its rounding.
      {"boxes and outlines", 0, {},
       [] {
         DrawFilledBox(3, 4, 30, 20, 0xC06020);
         DrawBoxOutline(20, 10, 60, 40, 0x2080F0);
         DrawFilledBox(50, 44, 70, 60, 0x30C060);
       }},
      {"blended boxes", 1, {},
       [] {
         SetDrawBlending(1, 128);
         DrawFilledBox(3, 4, 30, 20, 0xC06020);
         DrawBoxOutline(20, 10, 60, 40, 0x2080F0);
         SetDrawBlending(2, 200);
         DrawFilledBox(10, 25, 40, 45, 0x406080);
       }},
      {"straight lines", 0, {},
       [] {
         DrawLineSegment(2, 5, 60, 5, 0xE0E020, 1);
         DrawLineSegment(40, 1, 40, 47, 0x20E0E0, 1);
         DrawLineSegment(62, 30, 3, 30, 0xE020E0, 1);
         DrawLineSegment(-5, 40, 70, 40, 0xFFFFFF, 1);
         DrawLineSegment(10, 10, 10, 40, 0x808080, 3);
       }},
      {"diagonal lines", 0, {},
       [] {
         DrawLineSegment(2, 3, 60, 40, 0xE0E020, 1);
         DrawLineSegment(50, 2, 8, 45, 0x20E0E0, 1);
       },
       true},
      {"circles", 0, {},
       [] {
         DrawCircleFigure(14, 14, 9, 0xE0E020, 0, 1);
         DrawCircleFigure(40, 20, 12, 0x20E0E0, 1, 1);
         DrawCircleFigure(30, 34, 10, 0xE020E0, 0, 4);
         DrawCircleFigure(60, 46, 6, 0xFFFFFF, 1, 1);
       }},
      {"ovals", 0, {},
       [] {
         DrawEllipse(16, 12, 12, 5, 0xE0E020, 0, 1);
         DrawEllipse(44, 20, 6, 15, 0x20E0E0, 1, 1);
         DrawEllipse(24, 34, 16, 9, 0xE020E0, 0, 3);
         DrawEllipse(56, 40, 10, 3, 0xFFFFFF, 0, 1);
         DrawEllipse(8, 40, 2, 1, 0xFF8000, 1, 1);
       }},
      {"blended filled shapes", 1, {},
       [] {
         SetDrawBlending(1, 128);
         DrawCircleFigure(20, 20, 12, 0x20E0E0, 1, 1);
         DrawEllipse(40, 24, 18, 9, 0xE020E0, 1, 1);
       }},
      // Rotated draws about the graph's centre.  Unturned and unscaled: the
      // same pixels.  Otherwise the blit samples at the pixel (its centre
      // pixel at the point), the device at the pixel's centre (the graph's
      // centre at the point's corner): at a quarter turn of an even-sized
      // graph the pictures lie a pixel apart across the turned axis (the
      // neighbour slack); mirrored draws go through the triangles as the
      // quadrangles do; at other angles and scales a pixel's texel may have
      // no match among the other picture's neighbours, one step of the
      // source's gradient (at most 20) apart.
      {"rotated 0 degrees", 0, {}, [] { DrawGraphRotatedF(30, 24, 1.0, 0.0, MakeSourceGraph(20, 12, false), 0, 0, 0); }},
      {"rotated 90 degrees", 0, {},
       [] { DrawGraphRotatedF(30, 24, 1.0, 1.5707963267948966, MakeSourceGraph(20, 12, false), 0, 0, 0); }, true, 1},
      {"rotated 30 degrees", 20, {},
       [] {
         SetDrawBlending(1, 200);
         DrawGraphRotatedF(30, 24, 1.0, 0.5235987755982988, MakeSourceGraph(20, 12, true), 1, 0, 0);
       },
       true, 1},
      {"rotated, scaled and mirrored", 2, {},
       [] { DrawGraphRotatedFastF(31, 23, 1.6f, -0.6f, MakeSourceGraph(20, 12, false), 0, 1, 0); }, true, 1},
      {"rotated and mirrored both ways", 2, {},
       [] { DrawGraphRotatedF(30, 24, 1.3, 2.2, MakeSourceGraph(20, 12, false), 0, 1, 1); }, true, 1},
      {"rotated and shrunk", 20, {},
       [] { DrawGraphRotatedF(30, 24, 0.6, 0.4, MakeSourceGraph(20, 12, false), 0, 0, 0); }, true, 1},
      // A part of the graph, drawn 1:1.
      {"part", 0, {}, [] { DrawGraphPart(6, 9, 3, 2, 11, 7, MakeSourceGraph(20, 12, false), 0, 0, 0); }},
      // A filter whose destination is the screen: a part of the graph
      // inverted, written there as it is.
      {"filter onto the screen", 0, {},
       [] { ApplyGraphFilterRectToGraph(MakeSourceGraph(20, 12, false), DRAW_TARGET_BACK, 2, 1, 18, 11, 7, 9, FILTER_INVERT); }},
  };
  return scenes;
}

// A Japanese and a Latin line in a font of the type, white with a blue
// edge; the font is made on the screen's device and deleted after.
void DrawTwoLines(int type, int vertical = 0) {
  const int font = CreateFontToHandle("ＭＳ ゴシック", 14, 6, type, 1, 2, 0, -1);
  if (vertical) {
    DrawWideStringToFontHandle(50, 2, u"日本\nAb", -1, 0xFFFFFF, font, 0x2040FF, 1);
  } else {
    DrawWideStringToFontHandle(2, 3, u"日本語の文字", -1, 0xFFFFFF, font, 0x2040FF, 0);
    DrawWideStringToFontHandle(2, 24, u"Latin gy", -1, 0xFFE080, font, 0x2040FF, 0);
  }
  DeleteFontToHandle(font);
}

// Two lines turned by the angle and scaled about their middle, which lands
// on the screen's middle.
void DrawTurnedLines(int type, int vertical, double angle, double scale) {
  const int font = CreateFontToHandle("ＭＳ ゴシック", 12, 6, type, 1, 2, 0, -1);
  DrawRotatedWideStringCore(32, 24, scale, scale, 12, 14, angle, 0xFFFFFF, font, 0x2040FF, vertical, u"日本\nAb", -1);
  DeleteFontToHandle(font);
}

// Strings in every route.  Fonts without anti-aliasing ink the same cells
// in the same colours.  The memory cache keeps an anti-aliased level in 16
// steps (alpha 16 v), the texture cache of an 8 x 8 type in 64 (alpha
// 4 (n - 1)): their alphas lie up to 24 apart, the colours up to 24 and the
// blend's rounding.  The edge of an anti-aliased edge font differs more, as
// the two caches are made to build it: the texture cache sums the stamps of
// neighbouring partly inked pixels toward full cover (e + (M - e) n / M),
// the memory cache keeps the strongest, so along the outer rim of the edge
// the texture's is the more opaque, by up to a third of full cover; yet both
// ink the same cells within the alphas' tolerance.
const std::vector<Scene>& StringScenes() {
  constexpr int kAlphaTolerance = 24 + 1, kEdgeSumTolerance = 88;
  static const std::vector<Scene> scenes = {
      {"string, type 0", 0, {}, [] { DrawTwoLines(VR_FONTTYPE_NORMAL); }, false, 0, true},
      {"string, type 1", 0, {}, [] { DrawTwoLines(VR_FONTTYPE_EDGE); }, false, 0, true},
      {"string, type 34", kAlphaTolerance, {}, [] { DrawTwoLines(VR_FONTTYPE_ANTIALIASING_8X8); }, false, 0, true},
      {"string, type 35", kEdgeSumTolerance, {}, [] { DrawTwoLines(VR_FONTTYPE_ANTIALIASING_EDGE_8X8); }, false, 0,
       true, kAlphaTolerance},
      {"string, type 0 at 128", 1, {},
       [] {
         SetDrawBlending(1, 128);
         DrawTwoLines(VR_FONTTYPE_NORMAL);
       },
       false, 0, true},
      {"vertical string, type 1 at 160", 1, {},
       [] {
         SetDrawBlending(1, 160);
         DrawTwoLines(VR_FONTTYPE_EDGE, 1);
       },
       false, 0, true},
      // Turned strings, horizontal and vertical, through the rotated blit on
      // one side and glyph quads on the other: the same string turned about
      // the same point of its own axes.  The two rasterisers cover the rims
      // of the glyphs differently, as with the turned graphs above.
      {"turned string, type 1", 1, {}, [] { DrawTurnedLines(VR_FONTTYPE_EDGE, 0, 0.4, 1); }, true, 1},
      {"turned vertical string, type 1", 1, {}, [] { DrawTurnedLines(VR_FONTTYPE_EDGE, 1, 0.4, 1); }, true, 1},
      {"vertical string at angle 0 scaled, type 1", 1, {}, [] { DrawTurnedLines(VR_FONTTYPE_EDGE, 1, 0, 1.3); }, true,
       1},
      {"turned vertical string scaled, type 1", 1, {}, [] { DrawTurnedLines(VR_FONTTYPE_EDGE, 1, -0.5, 1.3); }, true,
       1},
      {"turned vertical string, type 34", kAlphaTolerance, {},
       [] { DrawTurnedLines(VR_FONTTYPE_ANTIALIASING_8X8, 1, 0.4, 1); }, true, 1},
      {"turned vertical string, type 35", kEdgeSumTolerance, {},
       [] { DrawTurnedLines(VR_FONTTYPE_ANTIALIASING_EDGE_8X8, 1, 0.4, 1); }, true, 1},
      // A blend graph smaller than the screen is set aside for the glyphs
      // on both sides.
      {"string under a small blend graph", kAlphaTolerance, {},
       [] {
         SelectBlendGraphWithBorder(MakeBlendGraph(16, 8), 128, 255);
         DrawTwoLines(VR_FONTTYPE_ANTIALIASING_8X8);
         SelectBlendGraphWithBorder(-1, 0, 0);
       },
       false, 0, true},
  };
  return scenes;
}

// The scenes every pair of kinds is compared on: the shared ones and the
// strings.
const std::vector<Scene>& AllScenes() {
  static const std::vector<Scene> scenes = [] {
    std::vector<Scene> all = Scenes();
    all.insert(all.end(), StringScenes().begin(), StringScenes().end());
    return all;
  }();
  return scenes;
}

// Scenes the devices alone are compared on, within 1 everywhere: a string,
// shapes, a rotation and a parallelogram without the slacks the software
// comparison needs.
const std::vector<Scene>& HardwareScenes() {
  static const std::vector<Scene> scenes = {
      {"string", 1, {},
       [] {
         DrawStringDefaultFont(3, 4, "Hello, 世界", 0xFFFFFF, 0x000000);
         const int font = CreateFontToHandle(nullptr, 14, 3, VR_FONTTYPE_ANTIALIASING_EDGE_4X4, -1, 1, 0, -1);
         DrawStringToFontHandle(5, 24, "Edge 縁", 0xF0E020, font, 0x202080, 0);
       }},
      {"shapes", 1, {},
       [] {
         DrawCircleFigure(14, 14, 9, 0xE0E020, 0, 1);
         DrawCircleFigure(40, 20, 12, 0x20E0E0, 1, 1);
         DrawEllipse(24, 34, 16, 9, 0xE020E0, 0, 3);
         DrawLineSegment(2, 3, 60, 40, 0xFFFFFF, 1);
         DrawBoxOutline(20, 10, 60, 40, 0x2080F0);
       }},
      {"rotated 30 degrees", 1, {},
       [] { DrawGraphRotatedF(30, 24, 1.2, 0.5235987755982988, MakeSourceGraph(20, 12, false), 0, 0, 0); }},
      // A blend-graph draw stretched and cut by the screen's left and bottom
      // edges: the blend graph's coordinates of the cut corners follow the
      // cut as the image's do (the blend-graph weight, within 2).
      {"blend graph stretched and clipped", 2, {},
       [] {
         SelectBlendGraph(MakeBlendGraph(24, 16), 1, 128, 255);
         DrawGraphStretched(-6, 20, 42, 52, MakeSourceGraph(24, 16, false), 0);
         SelectBlendGraph(-1, 1, 0, 0);
       }},
      // Direct3D 9 maps the parallelogram's texels a sixteenth of a texel
      // inside: where a pixel's centre falls that near a texel edge it may
      // show the neighbouring texel.  (A free quadrangle is its grid of
      // small quads, the shared scenes' case.)
      {"parallelogram", 1, {},
       [] { DrawGraphToQuadF(8, 4, 40, 10, 48, 34, 16, 28, MakeSourceGraph(20, 12, false), 0); }, false, 1},
  };
  return scenes;
}

// The device kinds a scene is drawn with.
enum class Kind { Software, Direct3D11, Direct3D9, Direct3D9Fixed, Direct3D9NoBlendOp };

const char* NameOf(Kind kind) {
  switch (kind) {
    case Kind::Software: return "software";
    case Kind::Direct3D11: return "direct3d11";
    case Kind::Direct3D9: return "direct3d9";
    case Kind::Direct3D9Fixed: return "direct3d9_shader1.1";
    case Kind::Direct3D9NoBlendOp: return "direct3d9_no_blendop";
  }
  return "";
}

// The scratch folder, the device settings and the drawing of one scene by
// one device kind; each suite below runs on a 32-bit and on a 16-bit screen.
class CrossBackEndFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeScratchFolder("cross_back_end");
    ASSERT_FALSE(folder_.empty());
    DDraw_SetRefreshRateOverride(100);
    // The library's start builds it; the fast rotations read it.
    BuildSinTable();
  }
  void TearDown() override {
    DDraw_SetRefreshRateOverride(0);
    D3D9_ResetTestHooks();
    Graphics_ResetSettings();
    EndScratchFolder(folder_, HasFailure());
  }

  // Starts the module on the device kind, draws the scene on the back
  // screen and reads it back.
  static Picture Render(Kind kind, const Scene& scene, int depth) {
    Picture picture;
    ResetPictureDeviceSettings();
    const bool software = kind == Kind::Software;
    if (software) {
      AllowDirect3D11(0);
      SetHardwareRenderingWanted(0);
    } else if (kind != Kind::Direct3D11) {
      SelectDirect3DVersion(1);
      if (kind == Kind::Direct3D9Fixed) D3D9_SetCapabilities(D3DVS_VERSION(1, 1), D3DPS_VERSION(1, 1), true);
      if (kind == Kind::Direct3D9NoBlendOp) D3D9_SetCapabilities(D3DVS_VERSION(3, 0), D3DPS_VERSION(3, 0), false);
    }
    SetScreenModeParams(kWidth, kHeight, depth, 60);
    if (Window_CreateMainWindow() != 0) return picture;
    const int wantedDevice = software                   ? GRAPHICS_DEVICE_NONE
                             : kind == Kind::Direct3D11 ? GRAPHICS_DEVICE_D3D11
                                                        : GRAPHICS_DEVICE_D3D9;
    if (InitializeGraphicsSystem() == 0 && (software || g_GraphicsSystem.DeviceKind == wantedDevice) &&
        (g_GraphicsSystem.HardwareActive != 0) != software && (IsFontSystemStarted() || InitializeFontSystem() == 0)) {
      SetDrawTarget(DRAW_TARGET_BACK);
      PaintBackground();
      scene.draw();
      SetDrawBlending(0, 255);
      picture = ReadDrawTargetPicture(kWidth, kHeight);
    }
    if (IsFontSystemStarted()) TerminateFontSystem();
    TerminateGraphicsSystem();
    Window_DestroyMainWindow();
    return picture;
  }

  // Draws the scenes of one part (those whose index leaves `part` over
  // when divided by `parts`) with both kinds and expects each pair of
  // pictures to agree within the scene's tolerance (and its slack).
  void ExpectKindsAgree(Kind first, Kind second, int depth, const std::vector<Scene>& scenes, int part = 0,
                        int parts = 1);

  void WritePng(const std::string& name, const Picture& picture) const { WritePicturePng(folder_, name, picture); }

  std::string folder_;
  // Each start measures the refresh period from its blanks: on this clock
  // they take no time.
  DrivenBlankClock blanks_;
};

int ChannelDistance(int a, int b) {
  int worst = 0;
  for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs((a >> shift & 255) - (b >> shift & 255)));
  return worst;
}

// Each picture shows the texel its own mapping picks (see Stretch): the
// blit's for the software renderer, the pixel centre's for a device.
bool StretchShows(const Stretch& st, const Picture& picture, bool software, int x, int y, int tolerance) {
  const int64_t width = st.rect.right - st.rect.left, height = st.rect.bottom - st.rect.top;
  const int64_t j = x - st.rect.left, i = y - st.rect.top;
  if (j < 0 || i < 0 || j >= width || i >= height) return false;
  const int64_t u = software ? j * 65536 / (width * 65536 / st.sourceWidth) : (2 * j + 1) * st.sourceWidth / (2 * width);
  const int64_t v =
      software ? i * 65536 / (height * 65536 / st.sourceHeight) : (2 * i + 1) * st.sourceHeight / (2 * height);
  return ChannelDistance(picture.At(x, y), SourceColour(int(u), int(v), st.sourceWidth, st.sourceHeight)) <= tolerance;
}

// A pixel `one` leaves as its background where `other` draws on its own,
// at the edge of what `one` draws (a pixel drawn within two pixels).
bool AtEdge(const Picture& one, const Picture& background, const Picture& other, const Picture& otherBackground,
            int x, int y) {
  if (one.At(x, y) != background.At(x, y) || other.At(x, y) == otherBackground.At(x, y)) return false;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const int nx = x + dx, ny = y + dy;
      if (nx >= 0 && nx < one.width && ny >= 0 && ny < one.height && one.At(nx, ny) != background.At(nx, ny))
        return true;
    }
  return false;
}

// A pixel `one` inks (beyond the tolerance) that `other` leaves as it was.
bool InkedOnly(const Picture& one, const Picture& background, const Picture& other, const Picture& otherBackground,
               int x, int y, int tolerance) {
  return ChannelDistance(one.At(x, y), background.At(x, y)) > tolerance && other.At(x, y) == otherBackground.At(x, y);
}

void CrossBackEndFixture::ExpectKindsAgree(Kind firstKind, Kind secondKind, int depth, const std::vector<Scene>& scenes,
                                           int part, int parts) {
  // Each back end's own background: on a 16-bit screen they may round apart.
  const Scene nothing{"background", 0, {}, [] {}};
  const Picture background = Render(firstKind, nothing, depth), secondBackground = Render(secondKind, nothing, depth);
  ASSERT_EQ(kWidth, background.width) << "no " << NameOf(firstKind) << " picture";
  ASSERT_EQ(kWidth, secondBackground.width) << "no " << NameOf(secondKind) << " picture";
  const bool firstSoftware = firstKind == Kind::Software, secondSoftware = secondKind == Kind::Software;
  for (size_t index = size_t(part); index < scenes.size(); index += size_t(parts)) {
    const Scene& scene = scenes[index];
    SCOPED_TRACE(scene.name);
    const Picture first = Render(firstKind, scene, depth), second = Render(secondKind, scene, depth);
    // On a 16-bit screen a channel has 5 or 6 bits: the software blends
    // them in their own units, the device in 8 bits before it stores, and
    // both quantise: one step of 5 bits more than each step of 8.
    const auto onDepth = [depth](int t) { return depth == 16 ? (t + 1) * 8 : t; };
    const int tolerance = onDepth(scene.tolerance);
    const int inkTolerance = scene.inkTolerance < 0 ? tolerance : onDepth(scene.inkTolerance);
    ASSERT_EQ(kWidth, first.width) << "no " << NameOf(firstKind) << " picture";
    ASSERT_EQ(kWidth, second.width) << "no " << NameOf(secondKind) << " picture";
    EXPECT_NE(background.rgb, first.rgb) << "the scene drew nothing";
    Picture difference{kWidth, kHeight, std::vector<int>(size_t(kWidth) * kHeight, 0)};
    int bad = 0, worst = 0;
    std::string firstDifference;  // the first pixel that differs
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        int distance = ChannelDistance(first.At(x, y), second.At(x, y));
        if (scene.stretch && StretchShows(*scene.stretch, first, firstSoftware, x, y, tolerance) &&
            StretchShows(*scene.stretch, second, secondSoftware, x, y, tolerance))
          distance = 0;
        if (scene.edgeSlack && (AtEdge(first, background, second, secondBackground, x, y) ||
                                AtEdge(second, secondBackground, first, background, x, y)))
          distance = 0;
        const int reach = scene.neighbourSlack;
        for (int dx = -reach; dx <= reach; ++dx)
          for (int dy = -reach; dy <= reach; ++dy) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && nx < kWidth && ny >= 0 && ny < kHeight)
              distance = std::min(distance, ChannelDistance(first.At(x, y), second.At(nx, ny)));
          }
        if (scene.sameInk && (InkedOnly(first, background, second, secondBackground, x, y, inkTolerance) ||
                              InkedOnly(second, secondBackground, first, background, x, y, inkTolerance)))
          distance = std::max(distance, tolerance + 1);
        if (distance > tolerance) {
          if (bad++ == 0) {
            char text[128];
            std::snprintf(text, sizeof text, "; first at %d,%d: %s %06X, %s %06X", x, y, NameOf(firstKind),
                          unsigned(first.At(x, y)), NameOf(secondKind), unsigned(second.At(x, y)));
            firstDifference = text;
          }
          worst = std::max(worst, distance);
          difference.rgb[size_t(y) * kWidth + x] = 0xFFFFFF;
        }
      }
    EXPECT_EQ(0, bad) << bad << " pixels differ, by up to " << worst << firstDifference;
    if (bad) {
      const std::string stem = "scene" + std::to_string(index) + "_" + std::to_string(depth) + "_";
      WritePng(stem + NameOf(firstKind), first);
      WritePng(stem + NameOf(secondKind), second);
      WritePng(stem + NameOf(firstKind) + "_" + NameOf(secondKind) + "_difference", difference);
    }
  }
}

class CrossBackEndTest : public CrossBackEndFixture, public ::testing::WithParamInterface<int> {
 protected:
  void ExpectAgree(Kind first, Kind second, const std::vector<Scene>& scenes = AllScenes()) {
    ExpectKindsAgree(first, second, GetParam(), scenes);
  }
};

TEST_P(CrossBackEndTest, SoftwareAndDirect3D11AgreeOnEveryScene) { ExpectAgree(Kind::Software, Kind::Direct3D11); }

// Shader model 1.1: every draw through the texture stages.
TEST_P(CrossBackEndTest, Direct3D9FixedPipelineAgreesWithDirect3D11OnEveryScene) {
  ExpectAgree(Kind::Direct3D9Fixed, Kind::Direct3D11);
}

TEST_P(CrossBackEndTest, Direct3D9KindsAgreeWithDirect3D11OnTheHardwareScenes) {
  for (Kind kind : {Kind::Direct3D9, Kind::Direct3D9Fixed, Kind::Direct3D9NoBlendOp}) {
    SCOPED_TRACE(NameOf(kind));
    ExpectAgree(kind, Kind::Direct3D11, HardwareScenes());
  }
}

INSTANTIATE_TEST_SUITE_P(ScreenDepths, CrossBackEndTest, ::testing::Values(32, 16));

// The longest comparisons, run in kSceneParts parts (part p draws the
// scenes whose index leaves p over when divided by kSceneParts), so that
// each part stays short on a loaded machine; together they draw every scene.
constexpr int kSceneParts = 16;

class CrossBackEndPartTest : public CrossBackEndFixture,
                             public ::testing::WithParamInterface<std::tuple<int, int>> {
 protected:
  void ExpectAgree(Kind first, Kind second) {
    const auto [depth, part] = GetParam();
    ExpectKindsAgree(first, second, depth, AllScenes(), part, kSceneParts);
  }
};

TEST_P(CrossBackEndPartTest, Direct3D9AgreesWithDirect3D11OnEveryScene) {
  ExpectAgree(Kind::Direct3D9, Kind::Direct3D11);
}

// No BLENDOP: the front end emulates the subtraction.
TEST_P(CrossBackEndPartTest, Direct3D9WithoutBlendOpAgreesWithDirect3D11OnEveryScene) {
  ExpectAgree(Kind::Direct3D9NoBlendOp, Kind::Direct3D11);
}

INSTANTIATE_TEST_SUITE_P(ScreenDepths, CrossBackEndPartTest,
                         ::testing::Combine(::testing::Values(32, 16), ::testing::Range(0, kSceneParts)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                           return std::to_string(std::get<0>(info.param)) + "_part" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
