// Graphs and screens of software rendering through the public calls: fills,
// clears, copies, pixel reads and saved files agree on 16- and 32-bit
// screens; the draw state reaches the software renderer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrGraphics_Soft.h"
#include "Source/Library/Main/VrMask_Internal.h"
#include "Source/Library/Main/VrMemImg.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "Source/Library/Main/Windows/VrWindow_Hooks.h"
#include "platform/ddraw/DDraw.h"
#include "tests/fixtures/SoundFiles.h"

using namespace ViRer;

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// The raw screen pixel of a colour, packed here from the format's layout:
// R5G6B5 or X8R8G8B8 with the unused byte set.
int Packed(int bits, Rgb c) {
  return bits == 16 ? (c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3) : int(0xFF000000u | c.r << 16 | c.g << 8 | c.b);
}

// ImageMagick's reading of one pixel of a saved file.
Rgb FilePixel(const std::string& path, int x, int y) {
  const std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
  const std::string command = "convert '" + path + "' -format '%[fx:int(255*" + at + ".r+0.5)],%[fx:int(255*" + at +
                              ".g+0.5)],%[fx:int(255*" + at + ".b+0.5)]' info:";
  Rgb c{-1, -1, -1};
  if (FILE* pipe = popen(command.c_str(), "r")) {
    if (std::fscanf(pipe, "%d,%d,%d", &c.r, &c.g, &c.b) != 3) c = Rgb{-1, -1, -1};
    pclose(pipe);
  }
  return c;
}

class SoftwareGraphTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.Dir().empty());
    DDraw_SetRefreshRateOverride(100);
    Graphics_ResetSettings();
    g_WindowServiceHooks = WindowServiceHooks{};
    ChangeWindowMode(1);
    ASSERT_EQ(0, AllowDirect3D11(0));
    ASSERT_EQ(0, SetHardwareRenderingWanted(0));
    ASSERT_EQ(0, SetScreenModeParams(64, 48, GetParam(), 60));
    ASSERT_EQ(0, Window_CreateMainWindow());
    ASSERT_EQ(0, InitializeGraphicsSystem());
    ASSERT_EQ(0, g_GraphicsSystem.HardwareActive);
    ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
  }
  void TearDown() override {
    TerminateGraphicsSystem();
    Window_DestroyMainWindow();
    DDraw_SetRefreshRateOverride(0);
    Graphics_ResetSettings();
  }
  void SetBackground(Rgb c) {
    g_GraphicsScreen.BackgroundColor[0] = c.r;
    g_GraphicsScreen.BackgroundColor[1] = c.g;
    g_GraphicsScreen.BackgroundColor[2] = c.b;
  }
  int Bits() const { return GetParam(); }

  ScratchFolder folder_;
};

// Colours whose channels a 16-bit screen holds exactly.
constexpr Rgb kRed{248, 0, 0}, kTeal{0, 252, 248}, kGrey{128, 128, 128}, kBlue{0, 0, 248};

TEST_P(SoftwareGraphTest, ClearFillCopyReadAndSaveAgree) {
  SetBackground(kGrey);
  ASSERT_EQ(0, ClearDrawTarget(nullptr));
  SetBackground(kRed);
  const RECT part{10, 5, 20, 15};
  ASSERT_EQ(0, ClearDrawTarget(&part));
  EXPECT_EQ(Packed(Bits(), kGrey), GetDrawTargetPixel(9, 5));
  EXPECT_EQ(Packed(Bits(), kRed), GetDrawTargetPixel(10, 5));
  EXPECT_EQ(Packed(Bits(), kRed), GetDrawTargetPixel(19, 14));
  EXPECT_EQ(Packed(Bits(), kGrey), GetDrawTargetPixel(20, 14));
  EXPECT_EQ(-1, GetDrawTargetPixel(64, 0));

  // A drawable graph filled, partly filled, then drawn into as the target.
  const int graph = CreateRenderTargetGraph(16, 8, 0);
  ASSERT_NE(-1, graph);
  ASSERT_EQ(0, FillGraph(graph, kTeal.r, kTeal.g, kTeal.b, 0));
  ASSERT_EQ(0, FillGraphRect(graph, 4, 2, 3, 3, kBlue.r, kBlue.g, kBlue.b, 255));
  ASSERT_EQ(0, SetDrawTarget(graph));
  EXPECT_EQ(Packed(Bits(), kTeal), GetDrawTargetPixel(3, 2));
  EXPECT_EQ(Packed(Bits(), kBlue), GetDrawTargetPixel(4, 2));
  EXPECT_EQ(Packed(Bits(), kBlue), GetDrawTargetPixel(6, 4));
  EXPECT_EQ(Packed(Bits(), kTeal), GetDrawTargetPixel(7, 4));
  EXPECT_EQ(-1, GetDrawTargetPixel(16, 0));

  // The graph copied onto the screen's sibling graph, then the screen part
  // copied into the graph.
  const int copy = CreateRenderTargetGraph(16, 8, 0);
  ASSERT_NE(-1, copy);
  ASSERT_EQ(0, CopyDrawTargetRectToGraph(graph, 0, 0, 0, 0, 16, 8, 0, 0, copy));
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
  EXPECT_EQ(-1, CopyDrawTargetRectToGraph(-1, 0, 0, 0, 0, 65, 8, 0, 0, copy));
  EXPECT_EQ(-1, CopyDrawTargetRectToGraph(-1, 0, 0, 8, 4, 24, 12, 1, 0, copy));
  ASSERT_EQ(0, CopyDrawTargetRectToGraph(-1, 0, 0, 8, 4, 24, 12, 0, 0, graph));
  ASSERT_EQ(0, SetDrawTarget(copy));
  EXPECT_EQ(Packed(Bits(), kBlue), GetDrawTargetPixel(5, 3));
  EXPECT_EQ(Packed(Bits(), kTeal), GetDrawTargetPixel(15, 7));
  ASSERT_EQ(0, SetDrawTarget(graph));
  EXPECT_EQ(Packed(Bits(), kGrey), GetDrawTargetPixel(1, 0));   // screen (9, 4)
  EXPECT_EQ(Packed(Bits(), kRed), GetDrawTargetPixel(2, 1));    // screen (10, 5)
  EXPECT_EQ(Packed(Bits(), kGrey), GetDrawTargetPixel(15, 7));  // screen (23, 11)

  // The screen saved as PNG, read back by ImageMagick.
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
  const std::string path = folder_.Path("screen.png");
  ASSERT_EQ(0, SaveDrawTargetToFile(0, 0, 64, 48, path.c_str(), 2, 80, 0, -1));
  const int slack = Bits() == 16 ? 7 : 0;
  for (const auto& [x, y, want] : {std::tuple{0, 0, kGrey}, {10, 5, kRed}, {19, 14, kRed}, {63, 47, kGrey}}) {
    const Rgb seen = FilePixel(path, x, y);
    EXPECT_NEAR(want.r, seen.r, slack) << x << "," << y;
    EXPECT_NEAR(want.g, seen.g, slack) << x << "," << y;
    EXPECT_NEAR(want.b, seen.b, slack) << x << "," << y;
  }
}

// The fill box writes the colour as it is into the graph, whatever blend
// mode, bright colour and draw area the screen has, and leaves those as
// they were.
TEST_P(SoftwareGraphTest, FillGraphRectWritesTheColourUnderAnyDrawState) {
  const int graph = CreateRenderTargetGraph(16, 8, 0);
  ASSERT_NE(-1, graph);
  ASSERT_EQ(0, FillGraph(graph, kTeal.r, kTeal.g, kTeal.b, 0));
  ASSERT_EQ(0, SetDrawBlending(1, 100));
  ASSERT_EQ(0, SetDrawBrightnessRGB(128, 64, 255));
  ASSERT_EQ(0, ApplyDrawArea(2, 2, 5, 5));
  const MEMIMG_DRAW_STATE before = g_MemImgDrawState;
  ASSERT_EQ(0, FillGraphRect(graph, 9, 3, 6, 4, kBlue.r, kBlue.g, kBlue.b, 255));
  EXPECT_EQ(before.blendMode, g_MemImgDrawState.blendMode);
  EXPECT_EQ(before.blendParam, g_MemImgDrawState.blendParam);
  EXPECT_EQ(before.brightColor, g_MemImgDrawState.brightColor);
  EXPECT_EQ(0, std::memcmp(&before.drawArea, &g_MemImgDrawState.drawArea, sizeof(RECT)));
  ASSERT_EQ(0, SetDrawBlending(0, 255));
  ASSERT_EQ(0, SetDrawBrightnessRGB(255, 255, 255));
  ASSERT_EQ(0, SetDrawTarget(graph));
  EXPECT_EQ(Packed(Bits(), kTeal), GetDrawTargetPixel(8, 3));
  EXPECT_EQ(Packed(Bits(), kBlue), GetDrawTargetPixel(9, 3));
  EXPECT_EQ(Packed(Bits(), kBlue), GetDrawTargetPixel(14, 6));
  EXPECT_EQ(Packed(Bits(), kTeal), GetDrawTargetPixel(15, 6));
  EXPECT_EQ(Packed(Bits(), kTeal), GetDrawTargetPixel(14, 7));
}

TEST_P(SoftwareGraphTest, GraphsAreMemoryImagesOfTheScreensColourType) {
  const int colorType = Bits() == 16 ? 0 : 1;
  EXPECT_EQ(colorType, g_SoftwareScreen.Screen.base->colorType);
  const int blocks = GetTrackedMemoryAllocNum();
  const int plain = CreateBlankImageGraph(5, 3, 0);
  ASSERT_NE(-1, plain);
  const MEMIMG& memory = GetGraphRecord(plain, 0)->Source->Memory;
  ASSERT_EQ(1, MemImg_IsValid(&memory));
  EXPECT_EQ(colorType, memory.base->colorType);
  // A sub-graph views its rectangle of the parent's pixels.
  const int sub = CreateSubGraphFromGraph(1, 1, 3, 2, plain);
  ASSERT_NE(-1, sub);
  const GRAPH_HANDLE_RECORD* record = GetGraphRecord(sub, 0);
  EXPECT_EQ(memory.pixels + memory.base->pitch + memory.base->colorFormat->bytesPerPixel, record->SoftImage.pixels);
  EXPECT_EQ(3, record->SoftImage.width);
  // The parent goes first; its image stays for the view, and deleting the
  // view gives every block back.
  ASSERT_EQ(0, FreeHandle(plain));
  EXPECT_EQ(1, MemImg_IsValid(&record->SoftImage));
  EXPECT_EQ(2, record->SoftImage.base->referenceCount);  // the source's image and the view
  ASSERT_EQ(0, FreeHandle(sub));
  EXPECT_EQ(blocks, GetTrackedMemoryAllocNum());
}

TEST_P(SoftwareGraphTest, DrawStateSettersReachTheSoftwareRenderer) {
  ASSERT_EQ(0, SetDrawBlending(1, 300));
  EXPECT_EQ(1, g_MemImgDrawState.blendMode);
  EXPECT_EQ(255, g_MemImgDrawState.blendParam);
  ASSERT_EQ(0, SetDrawBlending(2, 77));
  EXPECT_EQ(77, g_MemImgDrawState.blendParam);
  ASSERT_EQ(0, SetDrawBrightnessRGB(10, 20, 300));
  EXPECT_EQ(0x0A14FFu, g_MemImgDrawState.brightColor);
  // The draw area as applied, clipped to the target.
  ASSERT_EQ(0, ApplyDrawArea(50, 40, -5, 3));
  EXPECT_EQ((std::vector<LONG>{0, 3, 50, 40}),
            (std::vector<LONG>{g_MemImgDrawState.drawArea.left, g_MemImgDrawState.drawArea.top,
                               g_MemImgDrawState.drawArea.right, g_MemImgDrawState.drawArea.bottom}));
  // A kind-1 blend graph sets the ramp and the blend image.
  GRAPH_SETUP_PARAMS setup;
  CaptureGraphSetupParams(&setup);
  setup.BlendGraph = 1;
  const int blend = CreateBlankGraph(&setup, 4, 4, 0, 0, 0, 0, nullptr);
  ASSERT_NE(-1, blend);
  EXPECT_EQ(2, GetGraphRecord(blend, 0)->Source->Memory.base->colorType);
  EXPECT_EQ(-1, SetDrawTarget(blend));  // a blend graph is no draw target
  ASSERT_EQ(0, SelectBlendGraph(blend, 1, 255, 255));
  EXPECT_EQ(&GetGraphRecord(blend, 0)->Source->Memory, g_SoftwareScreen.BlendGraphImage);
  // Border 255 over the full range: i - 254 clamped; border 0: all 255.
  EXPECT_EQ(0, g_MemImgDrawState.blendGraphTable[0]);
  EXPECT_EQ(1, g_MemImgDrawState.blendGraphTable[255]);
  ASSERT_EQ(0, SelectBlendGraph(blend, 1, 0, 255));
  EXPECT_EQ(255, g_MemImgDrawState.blendGraphTable[0]);
  ASSERT_EQ(0, SelectBlendGraph(-1, 0, 0, 0));
  EXPECT_EQ(nullptr, g_SoftwareScreen.BlendGraphImage);
  // A selected blend graph that is deleted is no longer read.
  ASSERT_EQ(0, SelectBlendGraph(blend, 1, 0, 255));
  ASSERT_EQ(0, FreeHandle(blend));
  EXPECT_EQ(nullptr, g_SoftwareScreen.BlendGraphImage);
}

// A masked draw goes into the work image and reaches the target only where
// the layer byte is 0; the work image grows with a larger target.
TEST_P(SoftwareGraphTest, AMaskedDrawChangesOnlyLayerZeroPixels) {
  SetBackground(kGrey);
  ASSERT_EQ(0, ClearDrawTarget(nullptr));
  ASSERT_EQ(0, CreateMaskLayer());
  ASSERT_EQ(0, FillMaskLayer(1));
  int pitch = 0;
  unsigned char* layer = const_cast<unsigned char*>(GetMaskLayerBytes(&pitch, nullptr, nullptr));
  ASSERT_NE(nullptr, layer);
  for (int y = 10; y < 20; ++y) std::memset(layer + y * pitch + 10, 0, 10);  // the window (10, 10)-(20, 20)
  ASSERT_EQ(1, IsMaskDrawActive());
  ASSERT_EQ(&g_SoftwareScreen.MaskWork, g_SoftwareScreen.DrawImage);
  const RECT drawn{5, 5, 30, 30};
  ASSERT_EQ(0, BeginMaskedDraw(drawn));
  // The draw paints the rectangle of the work image.
  MemImg_Clear(g_SoftwareScreen.DrawImage, &drawn, MemImg_ColorValue(g_SoftwareScreen.DrawImage, 248, 0, 0, 255));
  ASSERT_EQ(0, EndMaskedDraw(drawn));
  ASSERT_EQ(0, SetMaskLayerActive(0));
  EXPECT_EQ(&g_SoftwareScreen.Screen, g_SoftwareScreen.DrawImage);
  for (int y = 0; y < 48; y += 1)
    for (int x = 0; x < 64; x += 1) {
      const bool shows = x >= 10 && x < 20 && y >= 10 && y < 20;
      ASSERT_EQ(Packed(Bits(), shows ? kRed : kGrey), GetDrawTargetPixel(x, y)) << x << "," << y;
    }
  // A larger target grows the layer and the work image, keeping the layer.
  ASSERT_EQ(0, SetMaskLayerActive(1));
  const int big = CreateRenderTargetGraph(100, 20, 0);
  ASSERT_NE(-1, big);
  ASSERT_EQ(0, SetDrawTarget(big));
  EXPECT_EQ(100, g_SoftwareScreen.MaskWork.width);
  EXPECT_EQ(48, g_SoftwareScreen.MaskWork.height);
  EXPECT_EQ(&g_SoftwareScreen.MaskWork, g_SoftwareScreen.DrawImage);
  EXPECT_EQ(0, GetMaskLayerBytes(&pitch, nullptr, nullptr)[15 * pitch + 15]);
  ASSERT_EQ(0, DeleteMaskLayer());
  EXPECT_EQ(0, MemImg_IsValid(&g_SoftwareScreen.MaskWork));
  EXPECT_EQ(&GetGraphRecord(big, 0)->SoftImage, g_SoftwareScreen.DrawImage);
}

// A 4 x 2 graph of distinct colours, each channel a multiple of 8 so that
// 16-bit screens hold them exactly: column c, row r.
Rgb Cell(int c, int r) { return {c * 64, r * 128 + 64 - 8 * c, 248 - c * 56}; }

int MakeCellGraph() {
  BASEIMAGE image{};
  if (MakeXRGB8BaseImage(4, 2, &image) != 0) return -1;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c) SetBaseImagePixel(&image, c, r, Cell(c, r).r, Cell(c, r).g, Cell(c, r).b, 255);
  const int graph = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  FreeBaseImage(&image);
  return graph;
}

// The plain, float, stretched, turned and part draws land where the
// geometry says, with the graph's pixels, in software mode.
TEST_P(SoftwareGraphTest, GraphDrawsPlaceTheGraphsPixels) {
  const int graph = MakeCellGraph();
  ASSERT_NE(-1, graph);
  SetBackground(kGrey);
  auto drawn = [&](auto draw, auto expected) {
    ASSERT_EQ(0, ClearDrawTarget(nullptr));
    ASSERT_EQ(0, draw());
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x) ASSERT_EQ(Packed(Bits(), expected(x, y)), GetDrawTargetPixel(x, y)) << x << "," << y;
  };
  auto inside = [](int x, int y, int left, int top, int w, int h) {
    return x >= left && x < left + w && y >= top && y < top + h;
  };
  {
    SCOPED_TRACE("at (3, 4)");
    drawn([&] { return DrawGraphAt(3, 4, graph, 0); },
          [&](int x, int y) { return inside(x, y, 3, 4, 4, 2) ? Cell(x - 3, y - 4) : kGrey; });
  }
  {
    SCOPED_TRACE("at (5.7, 1.2) truncated");
    drawn([&] { return DrawGraphAtF(5.7f, 1.2f, graph, 0); },
          [&](int x, int y) { return inside(x, y, 5, 1, 4, 2) ? Cell(x - 5, y - 1) : kGrey; });
  }
  {
    SCOPED_TRACE("stretched twice at (2, 2)");
    drawn([&] { return DrawGraphStretched(2, 2, 10, 6, graph, 0); },
          [&](int x, int y) { return inside(x, y, 2, 2, 8, 4) ? Cell((x - 2) / 2, (y - 2) / 2) : kGrey; });
  }
  {
    SCOPED_TRACE("turned about both axes at (1, 1)");
    drawn([&] { return DrawGraphTurned(1, 1, graph, 0, 1, 1); },
          [&](int x, int y) { return inside(x, y, 1, 1, 4, 2) ? Cell(3 - (x - 1), 1 - (y - 1)) : kGrey; });
  }
  {
    SCOPED_TRACE("part (1, 0) 2 x 2 at (10, 10)");
    drawn([&] { return DrawGraphPart(10, 10, 1, 0, 2, 2, graph, 0, 0, 0); },
          [&](int x, int y) { return inside(x, y, 10, 10, 2, 2) ? Cell(x - 9, y - 10) : kGrey; });
    EXPECT_EQ(64, g_MemImgDrawState.drawArea.right);  // the area is back
  }
  {
    SCOPED_TRACE("a base image through a passing graph");
    BASEIMAGE image{};
    ASSERT_EQ(0, MakeXRGB8BaseImage(2, 1, &image));
    SetBaseImagePixel(&image, 0, 0, kRed.r, kRed.g, kRed.b, 255);
    SetBaseImagePixel(&image, 1, 0, kBlue.r, kBlue.g, kBlue.b, 255);
    drawn([&] { return DrawBaseImageViaTempGraph(7, 7, &image); },
          [&](int x, int y) { return y == 7 && (x == 7 || x == 8) ? (x == 7 ? kRed : kBlue) : kGrey; });
    FreeBaseImage(&image);
  }
  {
    SCOPED_TRACE("through the mask: only layer-0 pixels");
    ASSERT_EQ(0, CreateMaskLayer());
    ASSERT_EQ(0, FillMaskLayer(1));
    int pitch = 0;
    unsigned char* layer = const_cast<unsigned char*>(GetMaskLayerBytes(&pitch, nullptr, nullptr));
    layer[4 * pitch + 4] = 0;
    layer[5 * pitch + 6] = 0;
    drawn([&] { return DrawGraphAt(3, 4, graph, 0); },
          [&](int x, int y) { return (x == 4 && y == 4) || (x == 6 && y == 5) ? Cell(x - 3, y - 4) : kGrey; });
    ASSERT_EQ(0, DeleteMaskLayer());
  }
}

// A one-byte palette image stays palette indices in software mode; the
// index of the transparent colour (black) is the key the draw skips.
TEST_P(SoftwareGraphTest, PaletteImagesKeepTheirIndicesAndTheirKey) {
  BASEIMAGE image{};
  MakeColorFormat(&image.format, 8, 0xFF0000, 0xFF00, 0xFF, 0);
  const Rgb entries[3] = {kRed, {0, 0, 0}, kBlue};  // index 1 is the transparent colour
  for (int i = 0; i < 3; ++i) {
    image.format.palette[i][0] = BYTE(entries[i].b);
    image.format.palette[i][1] = BYTE(entries[i].g);
    image.format.palette[i][2] = BYTE(entries[i].r);
  }
  image.format.highestPaletteIndex = 2;
  BYTE pixels[2 * 3] = {0, 1, 2, 2, 1, 0};
  image.width = 3, image.height = 2, image.pitch = 3, image.pixels = pixels;
  const int graph = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  ASSERT_NE(-1, graph);
  const MEMIMG_BASE* base = GetGraphRecord(graph, 0)->Source->Memory.base;
  EXPECT_EQ(1, base->paletteFlag);
  EXPECT_EQ(1u, base->transparentColor);
  SetBackground(kGrey);
  ASSERT_EQ(0, ClearDrawTarget(nullptr));
  ASSERT_EQ(0, DrawGraphAt(2, 2, graph, 1));
  const Rgb want[2][3] = {{kRed, kGrey, kBlue}, {kBlue, kGrey, kRed}};
  // Palette entries carry no fourth byte: the colour bits are compared.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(Packed(Bits(), want[y][x]) & 0xFFFFFF, GetDrawTargetPixel(2 + x, 2 + y) & 0xFFFFFF) << x << "," << y;
  EXPECT_EQ(-1, FillGraph(graph, 1, 2, 3, 255));
}

INSTANTIATE_TEST_SUITE_P(Screens, SoftwareGraphTest, ::testing::Values(16, 32),
                         [](const auto& info) { return std::to_string(info.param) + "Bit"; });

}  // namespace
