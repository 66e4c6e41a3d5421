// The graphics front end: texture layout, mip sizes, the full-screen scale
// rectangle and display-mode choice, rectangle clipping, the draw-state
// setters' change detection, and a graph filled from an image and read
// back through the Direct3D 11 device.
#include <gtest/gtest.h>

#include <vector>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/VrFont.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrGraphics_Soft.h"
#include "Source/Library/Main/VrMask.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "Source/Library/Main/Windows/VrWindow_Hooks.h"

using namespace ViRer;

namespace {

// One axis to cut: its length, the largest texture side, whether sides must be powers of two, and
// the piece sizes wanted in order.
struct TextureSizeCase {
  int size, max, pow2Required;
  std::vector<int> expected;
};

class ListTextureSizesTest : public ::testing::TestWithParam<TextureSizeCase> {};

// The limits are process-wide settings, so each case resets them first and then sets its own two
// values on top.
TEST_P(ListTextureSizesTest, CutsTheAxisIntoPieces) {
  const TextureSizeCase& c = GetParam();
  Graphics_ResetSettings();
  g_GraphicsSystem.MaxTextureSize = c.max;
  g_GraphicsSystem.Pow2Required = c.pow2Required;
  int sizes[32] = {};
  // The return value is the number of pieces written. Only that many entries are compared, so the
  // zeroed rest of the array has no part in the result.
  const int count = ListTextureSizes(c.size, sizes, 1, 0, 0, 0);
  EXPECT_EQ(c.expected, std::vector<int>(sizes, sizes + count));
}

// With a limit of 512 and powers of two, 700 takes a 512, leaving 188, then a 128, leaving 60,
// which a 64 covers. 300 under a limit of 4096 stays in one piece, rounded up to 512. Without the
// power-of-two rule 700 is kept as it is.
INSTANTIATE_TEST_SUITE_P(Table, ListTextureSizesTest,
                         ::testing::Values(TextureSizeCase{700, 512, 1, {512, 128, 64}},
                                           TextureSizeCase{5000, 4096, 1, {4096, 1024}},
                                           TextureSizeCase{700, 4096, 0, {700}}, TextureSizeCase{300, 4096, 1, {512}},
                                           TextureSizeCase{256, 4096, 1, {256}},
                                           TextureSizeCase{1000, 512, 1, {512, 512}}, TextureSizeCase{1, 512, 1, {1}}));

TEST(VrGraphicsLayout, MipLevelsHalveDownToOne) {
  // Each row holds width, height, level and the two sides expected. Halving rounds down and stops
  // at 1: for 7 by 100 at level 3 the width goes 7, 3, 1, 1 and the height 100, 50, 25, 12. Level
  // 0 is the full size.
  const int cases[][5] = {{5, 3, 2, 1, 1}, {640, 480, 1, 320, 240}, {7, 100, 3, 1, 12}, {8, 8, 0, 8, 8}};
  for (const auto& c : cases) {
    int w = 0, h = 0;
    ComputeMipLevelSize(c[0], c[1], c[2], &w, &h);
    EXPECT_EQ(c[3], w) << c[0];
    EXPECT_EQ(c[4], h) << c[1];
  }
}

// No device is started here. The test writes the two globals that the choice depends on by hand
// and resets them at the end, so that later tests don't inherit a hardware setup.
TEST(VrGraphicsLayout, FormatIndexFollowsTheDescription) {
  GRAPH_SETUP_PARAMS setup;
  InitGraphSetupParams(&setup, 0, 0, 1);
  GRAPH_FORMAT_INFO info;
  g_GraphicsSystem.HardwareActive = 1;
  g_GraphicsScreen.ColorBits = 16;
  BuildGraphFormatInfo(&info, &setup, 8, 8, 0, 0, 0, 0, -1);
  EXPECT_EQ(10, SelectTextureColorFormatIndex(&info));  // 16 bits with the transparent colour
  // Turning this one argument from 0 to 1 raises a 16-bit screen's graph to 32 bits and drops the
  // transparent colour, which moves the format index from 10 to 9.
  BuildGraphFormatInfo(&info, &setup, 8, 8, 1, 0, 0, 0, -1);
  EXPECT_EQ(32, info.ColorBits);
  EXPECT_EQ(0, info.UseTransColor);
  EXPECT_EQ(9, SelectTextureColorFormatIndex(&info));
  // -1 asks for the full chain. 640 halves through 320, 160, 80, 40, 20, 10, 5 and 2 to 1, which
  // makes 10 levels with the first counted.
  setup.MipLevels = -1;
  BuildGraphFormatInfo(&info, &setup, 640, 480, 0, 0, 0, 0, -1);
  EXPECT_EQ(10, info.MipLevels);
  Graphics_ResetSettings();
}

TEST(VrGraphicsScreen, ScaleRectangleKeepsTheScreenAspect) {
  // Each row holds the screen, the monitor and the rectangle expected. 640x480 on 1920x1080 can
  // grow by 3 across but only 2.25 down, so it becomes 1440x1080, and the 480 columns left over
  // are shared as 240 on either side. On 1024x1024 the factor is 1.6 and the bars of 128 lie above
  // and below.
  const int cases[][8] = {{640, 480, 1920, 1080, 240, 0, 1680, 1080},
                          {640, 480, 1024, 1024, 0, 128, 1024, 896},
                          {800, 600, 800, 600, 0, 0, 800, 600}};
  for (const auto& c : cases) {
    Graphics_ResetSettings();
    SetScreenSizeValues(c[0], c[1]);
    g_GraphicsScreen.FullScreenResolutionMode = 3;  // the display mode is the monitor
    g_GraphicsScreen.DisplayModeWidth = c[2];
    g_GraphicsScreen.DisplayModeHeight = c[3];
    ComputeFullScreenScaleRect();
    const RECT& r = g_GraphicsScreen.FullScreenScaleRect;
    EXPECT_EQ((std::vector<LONG>{c[4], c[5], c[6], c[7]}), (std::vector<LONG>{r.left, r.top, r.right, r.bottom}));
  }
}

TEST(VrGraphicsScreen, WindowPositionWithAnEmptyScaleRectangleIsRefused) {
  Graphics_ResetSettings();
  g_GraphicsScreen.FullScreenResolutionMode = 1;
  // Left equals right, so the rectangle has no width to divide by. The conversion has to return -1
  // and leave both outputs as they were, which the starting values 7 and 9 show.
  g_GraphicsScreen.FullScreenScaleRect = RECT{10, 0, 10, 480};
  int x = 7, y = 9;
  EXPECT_EQ(-1, ConvWindowToScreenPos(100, 100, &x, &y));
  EXPECT_EQ(7, x);
  EXPECT_EQ(9, y);
  g_GraphicsScreen.FullScreenScaleRect = RECT{240, 0, 1680, 1080};
  // The offset of the rectangle is taken off before scaling: (960 - 240) * 640 / 1440 is 320, and
  // 540 * 480 / 1080 is 240. The call the other way has to undo this, 320 * 1440 / 640 + 240 being
  // 960.
  EXPECT_EQ(0, ConvWindowToScreenPos(960, 540, &x, &y));
  EXPECT_EQ(320, x);
  EXPECT_EQ(240, y);
  EXPECT_EQ(0, ConvScreenToWindowPos(320, 240, &x, &y));
  EXPECT_EQ(960, x);
}

// The choice is a function of the lists passed in, so it is tested without a monitor. It returns
// an index into the modes, or -1 when none of them is picked, and reports through the last
// argument the resolution mode that really applies, which can differ from the one asked for.
TEST(VrGraphicsScreen, DisplayModeChoiceOverModeLists) {
  // The order matters, as the cases expect positions in this list. For 320x240 in 16 bits, 640x480
  // is a closer multiple but has 32 bits, so index 2 with 1280x960 in 16 bits wins.
  const DISPLAY_MODE modes[] = {
      {640, 480, 32, 60}, {1280, 960, 32, 60}, {1280, 960, 16, 75}, {1920, 1080, 32, 60}, {2560, 1440, 16, 60}};
  const DISPLAY_MODE desktop{1920, 1080, 32, 60};
  struct Case {
    DISPLAY_MODE screen;
    int mode, expectedIndex, expectedMode;
  } cases[] = {
      {{640, 480, 32, 0}, 2, 0, 2},    // native 1x
      {{640, 480, 32, 75}, 2, 0, 3},   // no refresh match: smallest multiple of the bits
      {{320, 240, 16, 0}, 2, 2, 3},    // 4x in 16 bits beats nothing smaller
      {{800, 600, 32, 0}, 2, -1, 1},   // no multiple: desktop is large enough
      {{2000, 1500, 32, 0}, 1, 4, 3},  // desktop too small: largest mode, of other bits
      {{640, 480, 32, 0}, 0, -1, 0},
  };
  for (const Case& c : cases) {
    // -9 is none of the expected modes, so a path that forgets to write the result shows up as a
    // failure.
    int effective = -9;
    EXPECT_EQ(c.expectedIndex, ChooseFullScreenDisplayMode(modes, 5, &desktop, c.screen, c.mode, &effective))
        << c.screen.Width << " mode " << c.mode;
    EXPECT_EQ(c.expectedMode, effective) << c.screen.Width << " mode " << c.mode;
  }
}

TEST(VrGraphicsTarget, ClipOrdersThenClamps) {
  // Each row holds the rectangle and the result expected. Reversed corners are not swapped: 50,60
  // to 40,30 collapses to an empty rectangle at 50,60. One wholly to the right of the clip ends
  // with both sides at 100, so it has no width but stays within bounds.
  const LONG cases[][8] = {
      {50, 60, 40, 30, 50, 60, 50, 60}, {-10, -10, 1000, 1000, 0, 0, 100, 100}, {200, 10, 300, 20, 100, 10, 100, 20}};
  const RECT clip{0, 0, 100, 100};
  for (const auto& c : cases) {
    RECT r{c[0], c[1], c[2], c[3]};
    ClipRectToRect(&r, &clip);
    EXPECT_EQ((std::vector<LONG>{c[4], c[5], c[6], c[7]}), (std::vector<LONG>{r.left, r.top, r.right, r.bottom}));
  }
}

using VrGraphicsDeviceTest = GraphicsDeviceTest;

// Parameters are clamped before they are compared with the stored state. Only a real difference
// may mark the state or request a flush, since needless flushes would break up batched drawing.
TEST_F(VrGraphicsDeviceTest, SettersThatChangeNothingNeitherFlushNorMark) {
  SetDrawBlending(1, 300);
  EXPECT_EQ(255, g_DrawState.BlendParam);
  SetDrawBlending(1, -5);
  EXPECT_EQ(0, g_DrawState.BlendParam);
  // Cleared by hand, because the calls above did change the state. The same blend mode and value 0
  // again must then leave the mark alone.
  g_DrawState.Changed = 0;
  SetDrawBlending(1, 0);
  EXPECT_EQ(0, g_DrawState.Changed);
  // The brightness is stored in the order blue, green, red, so the red argument 300 lands in
  // element 2 as 255 and the blue argument 128 in element 0.
  SetDrawBrightnessRGB(300, -1, 128);
  EXPECT_EQ(255, g_DrawState.Bright[2]);
  EXPECT_EQ(0, g_DrawState.Bright[1]);
  EXPECT_EQ(128, g_DrawState.Bright[0]);
  const int flushes = g_GraphicsSystem.FlushRequestCount;
  // Mode 3 is what the stages already hold, as stage 3 still shows at the end. 16 doesn't count as
  // a stage, otherwise its differing mode 1 would request a flush.
  SetStageTextureAddressModes(3, 3, -1);
  SetStageTextureAddressModes(1, 1, 16);
  SetFogEnableFlag(0);
  SetUseDepthBuffer(0);
  EXPECT_EQ(flushes, g_GraphicsSystem.FlushRequestCount);
  // The mark was cleared before the brightness call, so this also pins that a new brightness
  // doesn't set it.
  EXPECT_EQ(0, g_DrawState.Changed);
  // A real change to one stage must request at least one flush and leave its neighbours alone.
  SetStageTextureAddressModes(1, 1, 2);
  EXPECT_LT(flushes, g_GraphicsSystem.FlushRequestCount);
  EXPECT_EQ(1, g_DrawState.TextureAddressU[2]);
  EXPECT_EQ(3, g_DrawState.TextureAddressU[3]);
}

TEST_F(VrGraphicsDeviceTest, BlendGraphIsValidatedBeforeItIsStored) {
  const int graph = CreateBlankImageGraph(8, 8, 0);
  ASSERT_NE(-1, graph);
  // The border value is clamped, 300 to 255, while an unsupported second argument such as the 3
  // below makes the whole call fail.
  EXPECT_EQ(0, SelectBlendGraph(graph, 1, 300, 20));
  EXPECT_EQ(graph, g_DrawState.BlendGraph);
  EXPECT_EQ(255, g_DrawState.BlendGraphBorder);
  EXPECT_EQ(-1, SelectBlendGraph(graph, 3, 0, 0));
  // Registering the pointer writes 0 through it at once, which the -1 makes visible, and deleting
  // the graph writes 1. The graph system keeps the address until then, so the variable has to
  // outlive the graph.
  int deleted = -1;
  SetGraphDeleteFlagPointer(graph, &deleted);
  EXPECT_EQ(0, deleted);
  DeleteAllGraphHandles(0);
  EXPECT_EQ(1, deleted);
  // A handle to a deleted graph is refused. The refusal doesn't touch the stored state, which
  // still holds the old number.
  EXPECT_EQ(-1, SelectBlendGraph(graph, 1, 0, 0));
  EXPECT_EQ(graph, g_DrawState.BlendGraph);
}

TEST_F(VrGraphicsDeviceTest, DrawTargetAndAreaFollowTheGraph) {
  // An ordinary image graph can't be drawn to. Only one made as a render target is accepted, and
  // selecting it sets the draw area to its full size.
  EXPECT_EQ(-1, SetDrawTarget(CreateBlankImageGraph(32, 16, 0)));
  const int target = CreateRenderTargetGraph(32, 16, 0);
  ASSERT_NE(-1, target);
  ASSERT_EQ(0, SetDrawTarget(target));
  EXPECT_EQ(32, g_DrawState.DrawArea.right);
  EXPECT_EQ(16, g_DrawState.DrawArea.bottom);
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_FRONT));
  // Here reversed corners are sorted, unlike in ClipRectToRect: 100,50 to 20,10 becomes 20,10 to
  // 100,50.
  ApplyDrawArea(100, 50, 20, 10);
  EXPECT_EQ((std::vector<LONG>{20, 10, 100, 50}),
            (std::vector<LONG>{g_DrawState.DrawArea.left, g_DrawState.DrawArea.top, g_DrawState.DrawArea.right,
                               g_DrawState.DrawArea.bottom}));
  // Equal left and right leave nothing to draw on, which is kept as a flag of its own.
  ApplyDrawArea(5, 5, 5, 100);
  EXPECT_EQ(1, g_DrawState.DrawAreaEmpty);
  SetDrawTarget(target);
  // Deleting the graph that is the current target must send drawing back to the front screen, or
  // the state would go on naming a graph that is gone.
  DeleteAllGraphHandles(0);
  EXPECT_EQ(DRAW_TARGET_FRONT, g_DrawState.Targets[0].Target);
}

// A graph is split over as many textures as a side needs, up to the 32 a
// side holds; an image that needs more is refused, not made with part of
// it left out.
TEST_F(VrGraphicsDeviceTest, AGraphIsSplitOverTheTexturesItNeedsOrRefused) {
  g_GraphicsSystem.MaxTextureSize = 16;
  struct Case {
    // With textures 16 wide, 512 pixels fill exactly 32 of them. One pixel more would need a 33rd,
    // so 513 is already refused.
    int width, textures;  // 0: refused
  } cases[] = {{16 * 32, 32}, {16 * 32 + 1, 0}, {16 * 40, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    BASEIMAGE image{};
    ASSERT_EQ(0, MakeARGB8BaseImage(c.width, 4, &image));
    const int graph = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
    // The graph has its own copy of the pixels by now, so the image is freed at once, also on the
    // path where the graph was refused.
    FreeBaseImage(&image);
    if (c.textures == 0) {
      EXPECT_EQ(-1, graph);
      continue;
    }
    ASSERT_NE(-1, graph);
    const GRAPH_IMAGE_SOURCE* source = GetGraphRecord(graph, 0)->Source;
    EXPECT_EQ(c.textures, source->TextureCount);
    const GRAPH_IMAGE_TEXTURE& last = source->Textures[source->TextureCount - 1];
    // The last piece has to end exactly at the image's right edge. A matching count alone wouldn't
    // show that no columns were lost.
    EXPECT_EQ(c.width, last.X + last.UsedWidth);
  }
}

// A generated image, split over several textures, comes back pixel for pixel.
TEST_F(VrGraphicsDeviceTest, GraphFromAnImageReadsBackPixelForPixel) {
  g_GraphicsSystem.MaxTextureSize = 16;
  g_GraphicsSystem.Pow2Required = 1;
  BASEIMAGE image{};
  ASSERT_EQ(0, MakeARGB8BaseImage(20, 13, &image));
  // The factors keep each channel within a byte, as 19 * 12 is 228, and make neighbouring pixels
  // differ, so a shifted or swapped piece can't pass.
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 20; ++x) SetBaseImagePixel(&image, x, y, x * 12, y * 19, (x * y) & 255, 255);
  const int graph = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  ASSERT_NE(-1, graph);
  GRAPH_HANDLE_RECORD* record = GetGraphRecord(graph, 0);
  // 20 across is cut into 16 and 4, and 13 down fits in one texture, which makes two.
  ASSERT_EQ(2, record->Source->TextureCount);
  EXPECT_EQ(2, record->DrawEntryCount);
  for (int t = 0; t < record->Source->TextureCount; ++t) {
    const GRAPH_IMAGE_TEXTURE& entry = record->Source->Textures[t];
    auto* texture = static_cast<D3D11_IMAGE_TEXTURE*>(entry.BackEnd);
    BASEIMAGE mapped{};
    ID3D11Texture2D* staging = nullptr;
    // Only the used part is read. The texture is padded to a power of two, so its height goes
    // beyond the 13 rows that hold image data.
    const RECT used{0, 0, entry.UsedWidth, entry.UsedHeight};
    ASSERT_EQ(0, Graphics_D3D11_MapTextureForRead(texture->Texture, 0, 0, &used, &mapped, &staging));
    for (int y = 0; y < entry.UsedHeight; ++y)
      for (int x = 0; x < entry.UsedWidth; ++x) {
        int r, g, b, a, er, eg, eb, ea;
        GetBaseImagePixel(&mapped, x, y, &r, &g, &b, &a);
        // A piece counts its pixels from its own corner, so its X and Y are added to find the
        // matching source pixel.
        GetBaseImagePixel(&image, entry.X + x, entry.Y + y, &er, &eg, &eb, &ea);
        ASSERT_EQ((std::vector<int>{er, eg, eb}), (std::vector<int>{r, g, b})) << entry.X + x << "," << entry.Y + y;
      }
    // The mapped image points into the staging texture's memory. It must not be read after the
    // unmap, and the unmap has to come before the release.
    GD3D11.Context->Unmap(staging, 0);
    D3D11Tex2D_Release(staging);
  }
  FreeBaseImage(&image);
}

// A drawable graph keeps its pixels across the restore of the device's objects.
TEST_F(VrGraphicsDeviceTest, TargetPixelsReadBackFromADrawableGraph) {
  const int target = CreateRenderTargetGraph(8, 4, 0);
  ASSERT_NE(-1, target);
  BASEIMAGE image{};
  ASSERT_EQ(0, MakeARGB8BaseImage(8, 4, &image));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) SetBaseImagePixel(&image, x, y, x * 30, y * 60, 200, 255);
  const RECT whole{0, 0, 8, 4};
  ASSERT_EQ(0, BltBaseImageToGraphImage(&whole, 0, 0, target, &image, nullptr, 0, 0, 0, nullptr));
  BASEIMAGE back{};
  // Unlike a mapped texture, the image filled here belongs to the caller and is released with
  // FreeBaseImage.
  ASSERT_EQ(0, Graphics_D3D11_ReadTargetPixels(target, &whole, &back));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      int r, g, b, a;
      GetBaseImagePixel(&back, x, y, &r, &g, &b, &a);
      ASSERT_EQ((std::vector<int>{x * 30, y * 60, 200}), (std::vector<int>{r, g, b})) << x << "," << y;
    }
  FreeBaseImage(&back);
  FreeBaseImage(&image);
}

}  // namespace

namespace {

// Reads the used part of one texture row by row, packed as 0xRRGGBB without alpha. On failure the
// result is empty, so callers should make sure it holds something before they compare two of them.
std::vector<int> TexturePixels(const GRAPH_IMAGE_TEXTURE& entry) {
  auto* texture = static_cast<D3D11_IMAGE_TEXTURE*>(entry.BackEnd);
  BASEIMAGE mapped{};
  ID3D11Texture2D* staging = nullptr;
  const RECT used{0, 0, entry.UsedWidth, entry.UsedHeight};
  std::vector<int> pixels;
  if (!texture || Graphics_D3D11_MapTextureForRead(texture->Texture, 0, 0, &used, &mapped, &staging) != 0)
    return pixels;
  for (int y = 0; y < entry.UsedHeight; ++y)
    for (int x = 0; x < entry.UsedWidth; ++x) {
      int r, g, b, a;
      GetBaseImagePixel(&mapped, x, y, &r, &g, &b, &a);
      pixels.push_back(r << 16 | g << 8 | b);
    }
  GD3D11.Context->Unmap(staging, 0);
  D3D11Tex2D_Release(staging);
  return pixels;
}

// The device reports itself removed: the check makes it again, and the
// graphs come back from what they keep, while reset-flagged graphs go.
TEST_F(VrGraphicsDeviceTest, AForcedDeviceLossAndRestoreKeepsTheGraphsPixels) {
  g_GraphicsSystem.MaxTextureSize = 16;
  BASEIMAGE image{};
  ASSERT_EQ(0, MakeARGB8BaseImage(20, 9, &image));
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 20; ++x) SetBaseImagePixel(&image, x, y, x * 11, y * 27, 90, 255);
  const int graph = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  const int dropped = CreateBlankImageGraph(4, 4, 0);
  ASSERT_NE(-1, graph);
  // Marks this graph to be deleted when the device is reset, in contrast to the other two, which
  // have to survive.
  SetGraphReleaseOnReset(dropped, 1);
  const int target = CreateRenderTargetGraph(8, 8, 0);
  ASSERT_EQ(0, SetDrawTarget(target));
  std::vector<std::vector<int>> before;
  GRAPH_HANDLE_RECORD* record = GetGraphRecord(graph, 0);
  for (int t = 0; t < record->Source->TextureCount; ++t) before.push_back(TexturePixels(record->Source->Textures[t]));
  // Two failed reads would compare as equal, so the pixels from before the loss must really be
  // there.
  ASSERT_FALSE(before[0].empty());
  EXPECT_EQ(0, Graphics_Dispatch_CheckDeviceLost());
  ID3D11Device* oldDevice = GD3D11.Device;
  // Makes the device report a loss until it is switched off again. The next check does the whole
  // restore and returns 1. The one after it returns 0, as there is nothing left to do.
  D3D11_SetDeviceLost(true);
  EXPECT_EQ(1, Graphics_Dispatch_CheckDeviceLost());
  D3D11_SetDeviceLost(false);
  EXPECT_EQ(0, Graphics_Dispatch_CheckDeviceLost());
  (void)oldDevice;
  EXPECT_FALSE(IsValidGraphHandle(dropped));
  // The restore also has to select the drawable graph again, with its 8 pixel wide draw area, and
  // not fall back to the screen.
  EXPECT_EQ(target, g_DrawState.Targets[0].Target);
  EXPECT_EQ(8, g_DrawState.DrawArea.right);
  // Looked up again instead of trusting the pointer from before the restore.
  record = GetGraphRecord(graph, 0);
  ASSERT_NE(nullptr, record);
  for (int t = 0; t < record->Source->TextureCount; ++t)
    EXPECT_EQ(before[t], TexturePixels(record->Source->Textures[t])) << t;
  FreeBaseImage(&image);
}

}  // namespace

namespace {

TEST(VrGraphicsScreen, ScreenModeParamsBeforeStartOnlyStore) {
  Graphics_ResetSettings();
  EXPECT_EQ(-1, SetScreenModeParams(800, 600, 24, 0));
  EXPECT_EQ(-1, SetScreenModeParams(0, 600, 32, 0));
  // A depth of 0 is accepted and stands for 16 bits, while 24 is refused.
  ASSERT_EQ(0, SetScreenModeParams(800, 600, 0, 0));
  EXPECT_EQ((std::vector<int>{800, 600, 16}),
            (std::vector<int>{g_GraphicsScreen.Width, g_GraphicsScreen.Height, g_GraphicsScreen.ColorBits}));
  ASSERT_EQ(0, SetQuarterScreenEmulation(1));
  EXPECT_EQ(320, g_GraphicsScreen.Width);
  // While quarter-screen emulation is on, a new mode is accepted but the screen stays at 320x240.
  ASSERT_EQ(0, SetScreenModeParams(1024, 768, 32, 0));
  EXPECT_EQ((std::vector<int>{320, 240}), (std::vector<int>{g_GraphicsScreen.Width, g_GraphicsScreen.Height}));
  Graphics_ResetSettings();
}

// A mode change on the running device keeps the graphs' pixels too.
TEST_F(VrGraphicsDeviceTest, ModeChangeAfterStartResizesAndRestores) {
  BASEIMAGE image{};
  ASSERT_EQ(0, MakeARGB8BaseImage(4, 4, &image));
  FillBaseImage(&image, 10, 200, 30, 255);
  const int graph = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  ASSERT_NE(-1, graph);
  const std::vector<int> before = TexturePixels(GetGraphRecord(graph, 0)->Source->Textures[0]);
  // The emulation can only be switched before the start, so on a running device it is refused and
  // the mode change below begins from the normal screen.
  EXPECT_EQ(-1, SetQuarterScreenEmulation(1));
  ASSERT_EQ(0, SetScreenModeParams(320, 240, 32, 0));
  EXPECT_EQ((std::vector<int>{320, 240}), (std::vector<int>{g_GraphicsScreen.Width, g_GraphicsScreen.Height}));
  // The draw area has to follow the new size, or drawing would still be clipped to the old screen.
  EXPECT_EQ(320, g_DrawState.DrawArea.right);
  EXPECT_EQ(before, TexturePixels(GetGraphRecord(graph, 0)->Source->Textures[0]));
  FreeBaseImage(&image);
}

}  // namespace

namespace {

// Works like TexturePixels, but reads a drawable graph through its handle. The image read back is
// owned here, so it is freed before returning. A failed read gives an empty result.
std::vector<int> TargetPixels(int graph, int width, int height) {
  BASEIMAGE back{};
  const RECT whole{0, 0, width, height};
  std::vector<int> pixels;
  if (Graphics_D3D11_ReadTargetPixels(graph, &whole, &back) != 0) return pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int r, g, b, a;
      GetBaseImagePixel(&back, x, y, &r, &g, &b, &a);
      pixels.push_back(r << 16 | g << 8 | b);
    }
  FreeBaseImage(&back);
  return pixels;
}

TEST_F(VrGraphicsDeviceTest, SubGraphsStayInsideTheirParentAndFillOnlyTheirPart) {
  const int parent = CreateRenderTargetGraph(8, 4, 0);
  ASSERT_NE(-1, parent);
  // The blue value 300 is clamped to 255, which is why the untouched part is expected as 0x0000FF.
  ASSERT_EQ(0, FillGraph(parent, 0, 0, 300, 255));
  // The start must lie inside the parent: 8 is one past the last column and -1 is before the
  // first. A size that reaches too far is cut instead, so 5 columns from column 6 become 2.
  EXPECT_EQ(-1, CreateDerivedGraph(0, 8, 8.0f, 0, 0.0f, 2, 2.0f, 2, 2.0f, parent, nullptr));
  EXPECT_EQ(-1, CreateDerivedGraph(0, -1, -1.0f, 0, 0.0f, 2, 2.0f, 2, 2.0f, parent, nullptr));
  const int sub = CreateDerivedGraph(0, 6, 6.0f, 1, 1.0f, 5, 5.0f, 2, 2.0f, parent, nullptr);
  ASSERT_NE(-1, sub);
  EXPECT_EQ((std::vector<int>{2, 2, 6, 1}),
            (std::vector<int>{GetGraphRecord(sub, 0)->Width, GetGraphRecord(sub, 0)->Height,
                              GetGraphRecord(sub, 0)->UseX, GetGraphRecord(sub, 0)->UseY}));
  // The sub-graph shares the parent's texture, so the fill has to show in the parent at columns 6
  // and 7 of rows 1 and 2 and nowhere else.
  ASSERT_EQ(0, FillGraph(sub, 255, 0, 0, 255));
  std::vector<int> expected(32, 0x0000FF);
  for (int y = 1; y < 3; ++y)
    for (int x = 6; x < 8; ++x) expected[y * 8 + x] = 0xFF0000;
  EXPECT_EQ(expected, TargetPixels(parent, 8, 4));
  FreeHandle(parent);
  EXPECT_TRUE(IsValidGraphHandle(sub));  // the shared source lives on
}

TEST_F(VrGraphicsDeviceTest, CopyFromAGraphStaysWithinBothGraphs) {
  const int from = CreateRenderTargetGraph(8, 8, 0), to = CreateRenderTargetGraph(8, 8, 0);
  ASSERT_EQ(0, FillGraph(from, 10, 20, 30, 255));
  ASSERT_EQ(0, FillGraph(to, 0, 0, 0, 255));
  // Copies are refused, not clipped. The first reaches column 9 of an 8 wide source, the second
  // would end at 5 + 4 = 9 in the destination, and the third has no width.
  EXPECT_EQ(-1, CopyDrawTargetRectToGraph(from, 0, 0, 4, 0, 9, 4, 0, 0, to));
  EXPECT_EQ(-1, CopyDrawTargetRectToGraph(from, 0, 0, 0, 0, 4, 4, 5, 0, to));
  EXPECT_EQ(-1, CopyDrawTargetRectToGraph(from, 0, 0, 2, 2, 2, 4, 0, 0, to));
  ASSERT_EQ(0, CopyDrawTargetRectToGraph(from, 0, 0, 0, 0, 4, 4, 2, 3, to));
  const std::vector<int> pixels = TargetPixels(to, 8, 8);
  // The 4x4 block at 2,3 covers columns 2 to 5 and rows 3 to 6. The rest must still be black,
  // which also shows that the refused copies wrote nothing there.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(x >= 2 && x < 6 && y >= 3 && y < 7 ? 0x0A141E : 0, pixels[y * 8 + x]) << x << "," << y;
}

TEST_F(VrGraphicsDeviceTest, WhiteGraphIsMadeOnceAndAgainAfterDeletion) {
  const int white = GetWhiteTextureGraph();
  ASSERT_NE(-1, white);
  EXPECT_EQ(white, GetWhiteTextureGraph());
  const std::vector<int> pixels = TexturePixels(GetGraphRecord(white, 0)->Source->Textures[0]);
  EXPECT_EQ(std::vector<int>(64, 0xFFFFFF), pixels);
  // The white graph is kept between calls, so after a mass deletion the kept handle is stale. The
  // getter has to notice this and make a new graph.
  DeleteAllGraphHandles(0);
  EXPECT_FALSE(IsValidGraphHandle(white));
  EXPECT_TRUE(IsValidGraphHandle(GetWhiteTextureGraph()));
}

}  // namespace

namespace {

TEST_F(VrGraphicsDeviceTest, FontAndMaskModulesLiveWithTheGraphicsModule) {
  EXPECT_EQ(1, IsFontSystemStarted());
  EXPECT_EQ(1, IsMaskSystemStarted());
  // Starting the mask module twice is an error, while a second start of the graphics module
  // succeeds without doing anything.
  EXPECT_EQ(-1, InitializeMaskSystem());
  EXPECT_EQ(0, InitializeGraphicsSystem());  // a second start changes nothing
  TerminateGraphicsSystem();
  EXPECT_EQ(0, IsFontSystemStarted());
  EXPECT_EQ(0, IsMaskSystemStarted());
  // The graphics module has already stopped the fonts, so stopping them again reports -1.
  EXPECT_EQ(-1, TerminateFontSystem());
}

TEST(VrGraphicsSoftware, ScreenImagesFollowTheScreen) {
  Graphics_ResetSettings();
  SetScreenSizeValues(40, 30);
  g_GraphicsScreen.ColorBits = 32;
  // Element 2 is blue here, the reverse of the order used for the draw brightness.
  g_GraphicsScreen.BackgroundColor[2] = 200;
  ASSERT_EQ(0, CreateSoftwareScreenImages());
  EXPECT_EQ((std::vector<int>{40, 30}),
            (std::vector<int>{g_SoftwareScreen.Screen.width, g_SoftwareScreen.Screen.height}));
  int r, g, b, a;
  BASEIMAGE screen{};
  // This only describes the screen's memory as a base image, so it is not freed and must not be
  // used once the screen images are released. The last pixel, 39,29, shows that the background
  // fill reaches the far corner.
  ASSERT_EQ(0, DescribeMemImgAsBaseImage(&g_SoftwareScreen.Screen, &screen));
  GetBaseImagePixel(&screen, 39, 29, &r, &g, &b, &a);
  EXPECT_EQ((std::vector<int>{0, 0, 200}), (std::vector<int>{r, g, b}));
  EXPECT_EQ(1, g_SoftwareScreen.Work[1].base->alphaFlag);
  EXPECT_EQ(&g_SoftwareScreen.Screen, g_SoftwareScreen.DrawImage);
  ReleaseSoftwareScreenImages();
  EXPECT_EQ(0, MemImg_IsValid(&g_SoftwareScreen.Screen));
  Graphics_ResetSettings();
}

}  // namespace

namespace {

// A block-compressed image is decoded on its way into the graph.
TEST_F(VrGraphicsDeviceTest, CompressedImageReachesTheGraphDecoded) {
  // One DXT1 block: colour 0 white, colour 1 black, row 0 indices 0, 1, 2, 3.
  BYTE block[8] = {0xFF, 0xFF, 0x00, 0x00, 0xE4, 0, 0, 0};
  BASEIMAGE image{};
  image.format.kind = 1;
  image.width = image.height = 4;
  // The pixels are the local array, which the image doesn't own, so it is never passed to
  // FreeBaseImage.
  image.pixels = block;
  const int graph = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  ASSERT_NE(-1, graph);
  const std::vector<int> pixels = TexturePixels(GetGraphRecord(graph, 0)->Source->Textures[0]);
  ASSERT_EQ(16u, pixels.size());
  // Colour 0 is greater than colour 1, which selects the four-colour form of DXT1: index 2 is two
  // thirds white, 170 or 0xAA, and index 3 one third, 85 or 0x55. The byte 0xE4 holds the indices
  // 0 to 3 from its low bits up.
  EXPECT_EQ((std::vector<int>{0xFFFFFF, 0x000000, 0xAAAAAA, 0x555555}),
            std::vector<int>(pixels.begin(), pixels.begin() + 4));
  EXPECT_EQ(0xFFFFFF, pixels[4]);
}

}  // namespace

namespace {

// Without a device the change makes the module again in the new mode.
TEST(VrGraphicsSoftware, ModeChangeRemakesTheModule) {
  Graphics_ResetSettings();
  // Has to come before the start, which then runs without a Direct3D device and draws into memory
  // images.
  ASSERT_EQ(0, SelectDirect3DVersion(0));
  ChangeWindowMode(1);
  ASSERT_EQ(0, Window_CreateMainWindow());
  ASSERT_EQ(0, InitializeGraphicsSystem());
  EXPECT_EQ(GRAPHICS_DEVICE_NONE, g_GraphicsSystem.DeviceKind);
  EXPECT_EQ(0, SetScreenModeParams(320, 240, 32, 0));
  EXPECT_EQ(1, g_GraphicsSystem.Started);
  EXPECT_EQ((std::vector<int>{320, 240}),
            (std::vector<int>{g_SoftwareScreen.Screen.width, g_SoftwareScreen.Screen.height}));
  // The size from before the change is remembered, here the default width of 640.
  EXPECT_EQ(640, g_GraphicsSystem.PreviousScreenWidth);
  // The graphics module is stopped while its window still exists, and the settings are reset last
  // so that the next test starts from the defaults.
  TerminateGraphicsSystem();
  Window_DestroyMainWindow();
  Graphics_ResetSettings();
}

}  // namespace
