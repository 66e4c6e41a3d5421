/*
 * Tests the graphics helpers around graphs, lights, device queries, draw target copies and texture
 * formats. Most tests build a graph from a gradient whose colour tells its position, run a helper,
 * and read the result back with TargetPixels, so a shifted or swapped pixel shows. The light tests
 * follow the handle table to the slots in the device's fixed-function state. The format tests need
 * no device, and the last fixture runs with hardware rendering off and reads the graph's memory
 * directly.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_Soft.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/Windows/VrWindow.h"
#include "platform/gdi/GDI.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"

using namespace ViRer;

namespace {

class HelpersTest : public GraphicsDeviceTest {};

struct Rgb {
  int r, g, b;
  // Equality and the stream operator below let the test macros compare colours and print them when
  // they differ.
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c) { return out << c.r << "," << c.g << "," << c.b; }

// Pixels of a rectangle of a target (-1 the screen) read back from the device.
std::vector<Rgb> TargetPixels(int target, int left, int top, int width, int height) {
  // Queued draws must reach the target before it is read.
  Graphics_D3D11_FlushVertex(0, 0);
  BASEIMAGE back{};
  const RECT rect{left, top, left + width, top + height};
  std::vector<Rgb> pixels;
  // A failed read gives an empty list. Callers check the size first or use at(0), which throws on
  // an empty list instead of reading past its end.
  if (Graphics_D3D11_ReadTargetPixels(target, &rect, &back) != 0) return pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int r, g, b, a;
      GetBaseImagePixel(&back, x, y, &r, &g, &b, &a);
      pixels.push_back({r, g, b});
    }
  FreeBaseImage(&back);
  return pixels;
}

// The gradient every test draws from: pixel (x, y) = (x * 30, y * 30, 100).
Rgb GradientAt(int x, int y) { return {x * 30, y * 30, 100}; }

BASEIMAGE GradientImage(int w, int h) {
  BASEIMAGE image{};
  MakeARGB8BaseImage(w, h, &image);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb c = GradientAt(x, y);
      SetBaseImagePixel(&image, x, y, c.r, c.g, c.b, 255);
    }
  // The caller owns the image and has to free it.
  return image;
}

int GradientGraph(int w, int h) {
  BASEIMAGE image = GradientImage(w, h);
  const int graph = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  FreeBaseImage(&image);
  return graph;
}

TEST_F(HelpersTest, SubGraphDrawsTheSourceRectangle) {
  Graphics_D3D11_ClearDrawTargets();
  const int source = GradientGraph(8, 8);
  ASSERT_NE(-1, source);
  const int sub = CreateSubGraphFromGraph(2, 3, 4, 2, source);
  ASSERT_NE(-1, sub);
  int w = 0, h = 0;
  EXPECT_EQ(0, GetGraphHandleSize(sub, &w, &h));
  EXPECT_EQ(4, w);
  EXPECT_EQ(2, h);
  ASSERT_EQ(0, DrawGraphAt(10, 10, sub, 0));
  // Reads one extra pixel on each side of the 4 x 2 sub-graph, so that drawing past its edge is
  // noticed.
  const std::vector<Rgb> got = TargetPixels(-1, 9, 9, 6, 4);
  ASSERT_EQ(24u, got.size());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 2;
      // The readback starts one pixel before the sub-graph, and the sub-graph starts at (2, 3) of
      // the source, which gives the offsets x - 1 + 2 and y - 1 + 3. The first inside pixel, (1,
      // 1), must be GradientAt(2, 3) = (60, 90, 100).
      const Rgb want = inside ? GradientAt(x + 1, y + 2) : Rgb{0, 0, 0};
      EXPECT_EQ(want, got[y * 6 + x]) << x << "," << y;
    }
  // The shared image stays alive with the sub-graph after the source goes.
  EXPECT_EQ(0, ReleaseGraphHandle(source));
  ASSERT_EQ(0, DrawGraphAt(20, 20, sub, 0));
  EXPECT_EQ(GradientAt(2, 3), TargetPixels(-1, 20, 20, 1, 1).at(0));
  EXPECT_EQ(0, ReleaseGraphHandle(sub));
  // The handle is dead after the first release, and a second one reports that.
  EXPECT_EQ(-1, ReleaseGraphHandle(sub));
}

TEST_F(HelpersTest, SubGraphOutsideTheSourceLeavesNoHandle) {
  const int source = GradientGraph(8, 8);
  ASSERT_NE(-1, source);
  // Comparing the count after each refusal catches a handle that was allocated before the
  // rectangle was checked and then left behind.
  const int before = GetGraphHandleCount();
  // Negative origins, rectangles one pixel too far, an origin just past the edge, and empty or
  // negative sizes. In the last two, 1 + INT_MAX does not fit an int, so a bounds check that
  // simply adds origin and size would overflow.
  const int rects[][4] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {7, 0, 2, 2},  {0, 7, 2, 2},       {8, 0, 1, 1},
                          {0, 0, 9, 1},  {0, 0, 0, 1},  {0, 0, 1, -1}, {1, 0, INT_MAX, 1}, {0, 1, 1, INT_MAX}};
  for (const auto& r : rects) {
    EXPECT_EQ(-1, CreateSubGraphFromGraph(r[0], r[1], r[2], r[3], source)) << r[0] << "," << r[1] << "," << r[2];
    EXPECT_EQ(before, GetGraphHandleCount());
  }
  EXPECT_EQ(-1, CreateSubGraphFromGraph(0, 0, 1, 1, -1));
  // The full size is the largest valid rectangle and takes exactly one new handle.
  const int whole = CreateSubGraphFromGraph(0, 0, 8, 8, source);
  EXPECT_NE(-1, whole);
  EXPECT_EQ(before + 1, GetGraphHandleCount());
}

// A graph of one colour, made from an image (plain) or drawable.
int SolidGraph(int w, int h, Rgb c, bool drawable) {
  if (drawable) {
    const int graph = CreateRenderTargetGraph(w, h, 1);
    // If creation fails the fill is not tried, and either failure gives -1.
    return graph != -1 && FillGraph(graph, c.r, c.g, c.b, 255) == 0 ? graph : -1;
  }
  BASEIMAGE image{};
  MakeARGB8BaseImage(w, h, &image);
  FillBaseImage(&image, c.r, c.g, c.b, 255);
  const int graph = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
  FreeBaseImage(&image);
  return graph;
}

TEST_F(HelpersTest, ImageRectangleGoesIntoAGraphAtAnOffset) {
  const Rgb grey{40, 40, 40};
  const int graph = SolidGraph(8, 8, grey, false);
  BASEIMAGE image = GradientImage(6, 6);
  const RECT part{1, 2, 4, 4};  // 3 x 2 from (1, 2) of the gradient
  ASSERT_EQ(0, BltBitmapOrBaseImageRectToGraph(nullptr, nullptr, nullptr, 0, &image, nullptr, &part, 4, 5, graph));
  FreeBaseImage(&image);
  const std::vector<Rgb> got = TargetPixels(graph, 0, 0, 8, 8);
  ASSERT_EQ(64u, got.size());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 4 && x < 7 && y >= 5 && y < 7;
      // The graph position is taken back to the image: less the target (4, 5), plus the source
      // corner (1, 2). Pixel (4, 5) must therefore be GradientAt(1, 2) = (30, 60, 100), and the
      // pixels around the 3 x 2 patch keep their grey.
      const Rgb want = inside ? GradientAt(x - 4 + 1, y - 5 + 2) : grey;
      EXPECT_EQ(want, got[y * 8 + x]) << x << "," << y;
    }
  // With neither a bitmap nor an image there is no source, which is an error.
  EXPECT_EQ(-1, BltBitmapOrBaseImageRectToGraph(nullptr, nullptr, nullptr, 0, nullptr, nullptr, &part, 0, 0, graph));
  EXPECT_EQ(-1, BltBitmapOrBaseImageRectToGraph(nullptr, nullptr, nullptr, 0, &image, nullptr, &part, 0, 0, -1));
}

TEST_F(HelpersTest, BitmapPixelsGoIntoAGraph) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 3;
  info.bmiHeader.biHeight = -2;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(nullptr, bitmap);
  auto* row = static_cast<BYTE*>(bits);
  const size_t pitch = Gdi_DibRowBytes(24, 3);  // 12: rows padded to 4 bytes
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      BYTE* p = row + y * pitch + x * 3;
      const Rgb c = GradientAt(x, y);
      // A 24-bit bitmap stores blue, green, red. The gradient's channels differ, so exchanged
      // channels would be noticed.
      p[0] = BYTE(c.b), p[1] = BYTE(c.g), p[2] = BYTE(c.r);
    }
  COLOR_FORMAT format;
  MakeFullColorFormat(&format);
  const int graph = SolidGraph(3, 2, {0, 0, 0}, false);
  ASSERT_EQ(0, BltBitmapOrBaseImageToGraph(&format, bitmap, nullptr, 1, nullptr, nullptr, 0, 0, graph));
  const std::vector<Rgb> got = TargetPixels(graph, 0, 0, 3, 2);
  ASSERT_EQ(6u, got.size());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(GradientAt(i % 3, i / 3), got[i]) << i;
  // The same call without a bitmap, again with no image in its place, is refused.
  EXPECT_EQ(-1, BltBitmapOrBaseImageToGraph(&format, nullptr, nullptr, 1, nullptr, nullptr, 0, 0, graph));
  // Deleted before the device is lost, so the pixels checked afterwards cannot be fetched from the
  // bitmap again.
  DeleteObject(bitmap);
  // The graph keeps what it was given: a new device gets the bitmap's pixels.
  D3D11_SetDeviceLost(true);
  // The result 1 reports the loss. The flag is lowered before the graph is read, so that the read
  // meets a working device.
  ASSERT_EQ(1, Graphics_Dispatch_CheckDeviceLost());
  D3D11_SetDeviceLost(false);
  EXPECT_EQ(GradientAt(2, 1), TargetPixels(graph, 2, 1, 1, 1).at(0));
}

struct FillCase {
  const char* name;
  bool drawable;
  bool partOfParent;  // the graph is a sub-graph (1, 1)-(7, 7) of its image
};

// Runs the same test over the kinds of graph listed below, as the filling has to behave alike for
// each.
class FillGraphRectTest : public HelpersTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillGraphRectTest, FillsOnlyTheRectangleInsideTheGraph) {
  const FillCase& c = GetParam();
  const Rgb grey{40, 40, 40};
  const int image = SolidGraph(8, 8, grey, c.drawable);
  ASSERT_NE(-1, image);
  const int graph = c.partOfParent ? CreateSubGraphFromGraph(1, 1, 6, 6, image) : image;
  // Where the graph lies in its image and how large it is: a sub-graph is 6 x 6 at (1, 1), a whole
  // graph 8 x 8 at (0, 0). The later checks read the image, not the graph, and use this offset.
  const int offset = c.partOfParent ? 1 : 0, size = c.partOfParent ? 6 : 8;
  // Starts at 1 with the full width, so it ends one pixel past the edge. The calls after it try
  // the same with the height, a negative origin, negative sizes and sizes that overflow when added
  // to the origin. The grey checked later shows that none of them drew.
  EXPECT_EQ(-1, FillGraphRect(graph, 1, 1, size, 2, 255, 0, 0, 255));  // one pixel beyond
  EXPECT_EQ(-1, FillGraphRect(graph, 0, 1, 2, size, 255, 0, 0, 255));
  EXPECT_EQ(-1, FillGraphRect(graph, -1, 0, 2, 2, 255, 0, 0, 255));
  EXPECT_EQ(-1, FillGraphRect(graph, 2, 2, -1, 2, 255, 0, 0, 255));
  EXPECT_EQ(-1, FillGraphRect(graph, 2, 2, 2, INT_MIN, 255, 0, 0, 255));
  EXPECT_EQ(-1, FillGraphRect(graph, 2, 2, INT_MAX, 1, 255, 0, 0, 255));
  EXPECT_EQ(-1, FillGraphRect(-1, 0, 0, 1, 1, 255, 0, 0, 255));
  const int previousTarget = GetDrawTargetHandle();
  // Colour values out of range are clamped: 300 becomes 255 and -5 becomes 0. In a sub-graph the 3
  // x 2 rectangle lands on x 3 to 5 and y 2 to 3 of the image.
  ASSERT_EQ(0, FillGraphRect(graph, 2, 1, 3, 2, 300, 7, -5, 255));
  // Filling must leave the caller's draw target as it was, even where the graph had to become the
  // target for a while.
  EXPECT_EQ(previousTarget, GetDrawTargetHandle());
  EXPECT_EQ(0, g_DrawState.BlendMode);
  const std::vector<Rgb> got = TargetPixels(image, 0, 0, 8, 8);
  ASSERT_EQ(64u, got.size());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Image coordinates are turned into graph coordinates, so one condition serves whole graphs
      // and sub-graphs.
      const int gx = x - offset, gy = y - offset;
      const bool inside = gx >= 2 && gx < 5 && gy >= 1 && gy < 3;
      const Rgb want = inside ? Rgb{255, 7, 0} : grey;
      EXPECT_EQ(want, got[y * 8 + x]) << x << "," << y;
    }
  // The whole graph at once.
  ASSERT_EQ(0, FillGraphRect(graph, 0, 0, size, size, 1, 2, 3, 255));
  EXPECT_EQ((Rgb{1, 2, 3}), TargetPixels(image, offset + size - 1, offset, 1, 1).at(0));
  if (c.partOfParent) {
    // The image's corner lies outside the sub-graph, so filling the whole sub-graph must not reach
    // it.
    EXPECT_EQ(grey, TargetPixels(image, 0, 0, 1, 1).at(0));
  }
}

INSTANTIATE_TEST_SUITE_P(Graphs, FillGraphRectTest,
                         ::testing::Values(FillCase{"Plain", false, false}, FillCase{"Drawable", true, false},
                                           FillCase{"PartOfItsImage", false, true},
                                           FillCase{"PartOfADrawable", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Part of a drawable graph takes the colour and the alpha as they are, not
// blended over what was there.
TEST_F(HelpersTest, DrawableGraphRectTakesColourAndAlphaUnblended) {
  const int graph = SolidGraph(8, 8, {200, 200, 200}, true);
  ASSERT_EQ(0, FillGraphRect(graph, 1, 1, 2, 2, 10, 20, 30, 128));
  Graphics_D3D11_FlushVertex(0, 0);
  BASEIMAGE back{};
  const RECT rect{0, 0, 3, 3};
  ASSERT_EQ(0, Graphics_D3D11_ReadTargetPixels(graph, &rect, &back));
  int r, g, b, a;
  GetBaseImagePixel(&back, 2, 2, &r, &g, &b, &a);
  // Blending 10 over 200 at alpha 128 would give about 105 in red; the exact 10 and the stored
  // alpha 128 show a plain write. Pixel (0, 2), just left of the rectangle, keeps its old colour
  // and alpha.
  EXPECT_EQ((std::vector<int>{10, 20, 30, 128}), (std::vector<int>{r, g, b, a}));
  GetBaseImagePixel(&back, 0, 2, &r, &g, &b, &a);
  EXPECT_EQ((std::vector<int>{200, 200, 200, 255}), (std::vector<int>{r, g, b, a}));
  FreeBaseImage(&back);
}

// Soft images are handles of type 2 owning one image; the type is not
// registered unless a module does so.
TEST_F(HelpersTest, GraphFromASoftImage) {
  struct SoftImageRecord {
    // The header has to come first: the handle functions deal in HandleHeader pointers, and the
    // casts below turn them into this record.
    HandleHeader Header;
    BASEIMAGE Image;
  };
  const int graphHandle = GradientGraph(2, 2);
  // A valid handle, but of a graph and not of a soft image. The next line tries type 2 before that
  // type is registered.
  EXPECT_EQ(-1, CreateGraphFromSoftImageHandle(graphHandle));
  EXPECT_EQ(-1, CreateGraphFromSoftImageHandle((2 << HANDLE_TYPE_SHIFT) | 1));
  // Frees the image the record owns, so the test must not free it as well.
  auto terminate = [](HandleHeader* header) {
    FreeBaseImage(&reinterpret_cast<SoftImageRecord*>(header)->Image);
    return 0;
  };
  ASSERT_EQ(0, RegisterHandleType(2, int(sizeof(SoftImageRecord)), 8192, nullptr, terminate, nullptr, u"SoftImage"));
  const int soft = AllocateHandle(2, 0, -1);
  ASSERT_NE(-1, soft);
  auto* record = reinterpret_cast<SoftImageRecord*>(GetHandleRecordOfType(soft, 2));
  record->Image = GradientImage(3, 2);
  const int graph = CreateGraphFromSoftImageHandle(soft);
  // Unregistered before the graph is read, so the pixels below have to come from the graph itself.
  UnregisterHandleType(2);
  ASSERT_NE(-1, graph);
  const std::vector<Rgb> got = TargetPixels(graph, 0, 0, 3, 2);
  ASSERT_EQ(6u, got.size());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(GradientAt(i % 3, i / 3), got[i]) << i;
}

// ---- light handles

TEST_F(HelpersTest, DefaultLightIsDirectionalAndSentToSlotZero) {
  const LIGHT_HANDLE_RECORD* light = GetLightRecord(g_LightSystem.DefaultLight);
  ASSERT_NE(nullptr, light);
  EXPECT_EQ(LIGHT_KIND_DIRECTIONAL, light->Kind);
  // Each part of the unit vector along (1, -1, 1), about 0.577.
  const float n = 1.0f / std::sqrt(3.0f);
  EXPECT_FLOAT_EQ(n, light->Direction[0]);
  EXPECT_FLOAT_EQ(-n, light->Direction[1]);
  EXPECT_FLOAT_EQ(n, light->Direction[2]);
  // The record above exists without the device; this call fills the slots checked below.
  ASSERT_EQ(0, ApplyLightsToDevice());
  EXPECT_EQ(1, g_D3D11FixedFunction.LightEnabled[0]);
  EXPECT_EQ(0, g_D3D11FixedFunction.LightEnabled[1]);
  const LIGHT_PARAM& sent = g_D3D11FixedFunction.Lights[0];
  EXPECT_EQ(3, sent.Type);
  EXPECT_FLOAT_EQ(-n, sent.Direction.y);
  EXPECT_FLOAT_EQ(2000.0f, sent.Range);
  EXPECT_FLOAT_EQ(0.33f, sent.Ambient[0]);
  EXPECT_FLOAT_EQ(1.0f, sent.Diffuse[3]);
  EXPECT_FLOAT_EQ(0.1f, sent.Attenuation0);
}

TEST_F(HelpersTest, LightsTakeDeviceSlotsInCreationOrderAndLeaveThemWhenDeleted) {
  ApplyLightsToDevice();
  // The lengths 2 and 3 are deliberate here: the stored direction is normalised, so the checks
  // expect 1. The default light holds slot 0, which puts a in slot 1 and b in slot 2.
  const int a = CreateDirectionalLightHandle(0, 0, 2), b = CreateDirectionalLightHandle(0, 3, 0);
  ASSERT_NE(-1, a);
  ASSERT_NE(-1, b);
  EXPECT_FLOAT_EQ(1.0f, GetLightRecord(a)->Direction[2]);
  ASSERT_EQ(0, ApplyLightsToDevice());
  EXPECT_EQ((std::vector<int>{1, 1, 1, 0}),
            (std::vector<int>(g_D3D11FixedFunction.LightEnabled, g_D3D11FixedFunction.LightEnabled + 4)));
  EXPECT_FLOAT_EQ(1.0f, g_D3D11FixedFunction.Lights[1].Direction.z);
  EXPECT_FLOAT_EQ(1.0f, g_D3D11FixedFunction.Lights[2].Direction.y);
  // Disabling a takes b down to slot 1 and frees slot 2.
  ASSERT_EQ(0, SetLightHandleEnable(a, 0));
  ApplyLightsToDevice();
  EXPECT_EQ((std::vector<int>{1, 1, 0}),
            (std::vector<int>(g_D3D11FixedFunction.LightEnabled, g_D3D11FixedFunction.LightEnabled + 3)));
  EXPECT_FLOAT_EQ(1.0f, g_D3D11FixedFunction.Lights[1].Direction.y);
  EXPECT_EQ(0, DeleteLightHandle(b));
  // Deleting the same handle twice is an error and does not disturb the slots.
  EXPECT_EQ(-1, DeleteLightHandle(b));
  ApplyLightsToDevice();
  EXPECT_EQ(0, g_D3D11FixedFunction.LightEnabled[1]);
  EXPECT_EQ(1, g_D3D11FixedFunction.LightEnabled[0]);
}

// Every change of the light set marks it for the next lit draw, which sends
// it without an explicit apply.
TEST_F(HelpersTest, LightSetChangesReachTheNextLitDraw) {
  // This draw preparation sends the lights and lowers the mark, so the first step starts with
  // LightSetChanged at 0.
  Graphics_D3D11_PrepareDraw(D3D11_PREP_LIGHTING);
  // The steps capture this by reference: the first one stores the new handle and the others act on
  // it. They depend on one another and must run in this order.
  int light = -1;
  const struct {
    const char* name;
    std::function<void()> change;
    // The state expected in slot 1 after the step; slot 0 belongs to the default light.
    int enabledSlot1;
  } steps[] = {
      {"create", [&] { light = CreateDirectionalLightHandle(0, 0, 1); }, 1},
      {"disable", [&] { SetLightHandleEnable(light, 0); }, 0},
      {"enable", [&] { SetLightHandleEnable(light, 1); }, 1},
      {"delete", [&] { DeleteLightHandle(light); }, 0},
  };
  for (const auto& step : steps) {
    ASSERT_EQ(0, g_DrawState.LightSetChanged) << step.name;
    step.change();
    EXPECT_EQ(1, g_DrawState.LightSetChanged) << step.name;
    Graphics_D3D11_PrepareDraw(D3D11_PREP_LIGHTING);
    EXPECT_EQ(step.enabledSlot1, g_D3D11FixedFunction.LightEnabled[1]) << step.name;
  }
  SetLightingEnable(0);
  // Switching lighting itself raises the mark too.
  EXPECT_EQ(1, g_DrawState.LightSetChanged);
}

TEST_F(HelpersTest, DeletingTheLastLightShrinksTheUsedRange) {
  const int first = CreateDirectionalLightHandle(1, 0, 0);
  const int middle = CreateDirectionalLightHandle(1, 0, 0);
  const int last = CreateDirectionalLightHandle(1, 0, 0);
  // The end is one past the highest index in use: the default light at 0 and the three new ones at
  // 1 to 3.
  EXPECT_EQ(4, g_LightSystem.UsedEnd);
  EXPECT_EQ(0, DeleteLightHandle(middle));
  // A hole in the middle does not move the end, because the last light still sits at index 3.
  EXPECT_EQ(4, g_LightSystem.UsedEnd);
  EXPECT_EQ(0, DeleteLightHandle(last));
  EXPECT_EQ(2, g_LightSystem.UsedEnd);  // past the hole left by the middle one
  EXPECT_EQ(2, g_LightSystem.Count);
  EXPECT_EQ(0, DeleteAllLightHandles());
  EXPECT_EQ(nullptr, GetLightRecord(first));
  // Deleting all lights spares the default one, which then is the single entry in use.
  EXPECT_NE(nullptr, GetLightRecord(g_LightSystem.DefaultLight));
  EXPECT_EQ(1, g_LightSystem.UsedEnd);
  // Three handles that must not match: an invalid one, the default light with one bit of its check
  // number changed, and its index under the graph type. Index alone is not enough to reach a
  // light.
  const int handles[] = {-1, g_LightSystem.DefaultLight ^ (1 << HANDLE_CHECK_SHIFT),
                         (GRAPH_HANDLE_TYPE << HANDLE_TYPE_SHIFT) | GetHandleIndex(g_LightSystem.DefaultLight)};
  for (int handle : handles) EXPECT_EQ(-1, DeleteLightHandle(handle)) << handle;
}

TEST_F(HelpersTest, FullLightTableRefusesOneMoreAndReusesAFreedEntry) {
  std::vector<int> made;
  // Creates lights until the table refuses. The default light already takes one entry, hence one
  // fewer than the maximum.
  for (int handle; (handle = CreateLightHandleRecord()) != -1;) made.push_back(handle);
  EXPECT_EQ(size_t(LIGHT_HANDLE_MAX - 1), made.size());
  ASSERT_EQ(0, DeleteLightHandle(made[10]));
  const int again = CreateLightHandleRecord();
  // The freed entry is the one free place, so the new light has to get its index.
  EXPECT_EQ(GetHandleIndex(made[10]), GetHandleIndex(again));
  EXPECT_NE(made[10], again);  // a new check number
  EXPECT_EQ(-1, CreateLightHandleRecord());
}

// ---- queries

TEST_F(HelpersTest, QueriesOfTheRunningDevice) {
  int w = 0, h = 0, bits = 0;
  for (int screen : {DRAW_TARGET_FRONT, DRAW_TARGET_BACK}) {
    EXPECT_EQ(0, GetGraphHandleSize(screen, &w, &h));
    EXPECT_EQ((std::vector<int>{640, 480}), (std::vector<int>{w, h}));
  }
  // Outputs that are not wanted may be null, as both calls show.
  EXPECT_EQ(0, GetScreenModeInfo(&w, &h, nullptr));
  EXPECT_EQ(0, GetScreenModeInfo(nullptr, nullptr, &bits));
  EXPECT_EQ(bits, GetScreenColorBitDepth());
  EXPECT_EQ(1, IsHardwareRenderingUsed());
  EXPECT_EQ(1, NeedsNoHalfPixelOffset());
  EXPECT_EQ(1, IsVSyncWaitEnabled());
  EXPECT_EQ(0, IsScaledFullScreen());
  EXPECT_EQ(500, GetShaderModelLevel());  // the stand-in device is feature level 11
  EXPECT_EQ(DRAW_TARGET_FRONT, GetDrawTargetHandle());
  SetDrawBlending(2, 77);
  int mode = 0, parameter = 0;
  GetDrawBlending(&mode, &parameter);
  EXPECT_EQ((std::vector<int>{2, 77}), (std::vector<int>{mode, parameter}));
  SetDrawTransparentColor(1, 2, 3);
  int r = 0, g = 0, b = 0;
  EXPECT_EQ(0, GetTransparentColorRGB(&r, &g, &b));
  EXPECT_EQ((std::vector<int>{1, 2, 3}), (std::vector<int>{r, g, b}));
  const int refresh = GetDisplayRefreshRate();
  // The rate depends on the display of the machine, so the test accepts -1 for unknown or any
  // value from 20 up.
  EXPECT_TRUE(refresh == -1 || refresh >= 20) << refresh;

  const int graph = GradientGraph(5, 3);
  EXPECT_EQ(0, GetGraphHandleSize(graph, &w, &h));
  EXPECT_EQ((std::vector<int>{5, 3}), (std::vector<int>{w, h}));
  // A graph made from a still image reports state 0, while the released handle below gives -1.
  EXPECT_EQ(0, GetGraphMovieState(graph));
  ReleaseGraphHandle(graph);
  EXPECT_EQ(-1, GetGraphHandleSize(graph, &w, &h));
  EXPECT_EQ(-1, GetGraphHandleSizeF(graph, &w, &h));
  EXPECT_EQ(-1, GetGraphMovieState(graph));
}

TEST_F(HelpersTest, DrawTargetPixelsAndCopies) {
  Graphics_D3D11_ClearDrawTargets();
  DrawFilledBox(10, 10, 14, 12, MakeScreenColor(90, 80, 70));
  // Alpha 255 in the top byte, then red 90 (5A), green 80 (50) and blue 70 (46). (13, 11) is the
  // box's last pixel, as its right and bottom values are exclusive, and x 14 is background.
  EXPECT_EQ(int(0xFF5A5046u), GetDrawTargetPixel(13, 11));
  EXPECT_EQ(int(0xFF000000u), GetDrawTargetPixel(14, 11));
  // One step outside each side of the 640 x 480 screen.
  for (const auto& p : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{640, 0}, std::pair{0, 480}})
    EXPECT_EQ(-1, GetDrawTargetPixel(p.first, p.second)) << p.first << "," << p.second;

  // Into a graph only of the rectangle's very size.
  const int narrow = SolidGraph(3, 2, {1, 1, 1}, false), fits = SolidGraph(4, 2, {1, 1, 1}, false);
  EXPECT_EQ(-1, CopyDrawTargetToGraph(10, 10, 14, 12, narrow));
  // The refused copy must not have written a part of the rectangle either.
  EXPECT_EQ((Rgb{1, 1, 1}), TargetPixels(narrow, 0, 0, 1, 1).at(0));
  ASSERT_EQ(0, CopyDrawTargetToGraph(10, 10, 14, 12, fits));
  EXPECT_EQ((Rgb{90, 80, 70}), TargetPixels(fits, 3, 1, 1, 1).at(0));

  BASEIMAGE image{};
  MakeARGB8BaseImage(4, 4, &image);
  FillBaseImage(&image, 5, 5, 5, 255);
  EXPECT_EQ(-1, CopyDrawTargetToBaseImageAt(12, 10, 16, 12, &image, 1, 0));  // 5 wide at 1 in 4
  // An empty rectangle is refused, and so is one with a negative origin.
  EXPECT_EQ(-1, CopyDrawTargetToBaseImageAt(12, 10, 12, 12, &image, 0, 0));
  EXPECT_EQ(-1, CopyDrawTargetToBaseImageAt(-1, 10, 2, 12, &image, 0, 0));
  // Copies x 12 to 14 and y 10 to 11 to (1, 2), so it fills x 1 to 3 and y 2 to 3 of the image.
  // Pixel (1, 3) comes from (12, 11) inside the box, and (1, 1) lies above the copy and keeps its
  // 5.
  ASSERT_EQ(0, CopyDrawTargetToBaseImageAt(12, 10, 15, 12, &image, 1, 2));
  int r, g, b, a;
  GetBaseImagePixel(&image, 1, 3, &r, &g, &b, &a);
  EXPECT_EQ((std::vector<int>{90, 80, 70}), (std::vector<int>{r, g, b}));
  GetBaseImagePixel(&image, 3, 3, &r, &g, &b, &a);  // from x 14: outside the box
  EXPECT_EQ((std::vector<int>{0, 0, 0}), (std::vector<int>{r, g, b}));
  GetBaseImagePixel(&image, 1, 1, &r, &g, &b, &a);
  EXPECT_EQ((std::vector<int>{5, 5, 5}), (std::vector<int>{r, g, b}));
  FreeBaseImage(&image);
}

struct FormatCase {
  int alpha, drawable, compression, alphaTest, isFloat, bits, channels, channelBits;
  // The expected result; the other fields are the input.
  int index;
};

TEST(TextureColorFormat, IndexFollowsTheDescription) {
  // Cases that set several properties fix which one decides. The second is compressed, drawable
  // and has alpha at 32 bits: it gives 22, while the same without compression gives 37. For one
  // channel, 32 colour bits give 28 without floats and 30 with them.
  const FormatCase cases[] = {
      {0, 0, 1, 0, 0, 32, 0, 0, 12}, {1, 1, 11, 0, 0, 32, 0, 0, 22}, {0, 0, 0, 0, 0, 8, 1, 0, 27},
      {0, 0, 0, 0, 0, 32, 1, 0, 28}, {0, 0, 0, 0, 0, 0, 1, 16, 28},  {0, 0, 0, 0, 1, 0, 1, 16, 29},
      {0, 0, 0, 0, 1, 32, 1, 0, 30}, {0, 1, 0, 0, 0, 8, 1, 0, 41},   {0, 0, 0, 0, 0, 16, 2, 0, 31},
      {0, 0, 0, 0, 0, 32, 2, 0, 32}, {0, 0, 0, 0, 1, 32, 2, 0, 33},  {0, 0, 0, 0, 1, 64, 2, 0, 34},
      {0, 1, 0, 0, 1, 0, 2, 32, 48}, {1, 0, 0, 0, 0, 4, 0, 0, 2},    {0, 0, 0, 1, 0, 4, 0, 0, 4},
      {0, 0, 0, 0, 0, 8, 0, 0, 1},   {1, 0, 0, 0, 0, 8, 0, 0, 3},    {0, 0, 0, 1, 0, 8, 0, 0, 5},
      {0, 1, 0, 0, 1, 64, 0, 0, 39}, {0, 1, 0, 0, 1, 128, 0, 0, 40}, {0, 1, 0, 0, 0, 64, 0, 16, 38},
      {1, 1, 0, 0, 0, 32, 0, 0, 37}, {0, 1, 0, 0, 0, 16, 0, 0, 35},  {0, 1, 0, 0, 0, 32, 0, 0, 36},
      {0, 0, 0, 0, 1, 0, 0, 16, 25}, {0, 0, 0, 0, 1, 0, 0, 32, 26},  {0, 0, 0, 0, 0, 64, 0, 16, 24},
      {0, 0, 0, 0, 0, 16, 0, 0, 6},  {0, 0, 0, 0, 0, 32, 0, 0, 7},   {1, 0, 0, 0, 0, 16, 0, 0, 8},
      {1, 0, 0, 0, 0, 32, 0, 0, 9},  {0, 0, 0, 1, 0, 16, 0, 0, 10},  {0, 0, 0, 1, 0, 32, 0, 0, 11},
  };
  for (const FormatCase& c : cases) {
    // Zeroed first, so that fields the case does not name cannot affect the choice.
    GRAPH_FORMAT_INFO info{};
    info.AlphaChannel = BYTE(c.alpha), info.Drawable = BYTE(c.drawable), info.CompressionKind = BYTE(c.compression);
    info.UseTransColor = BYTE(c.alphaTest), info.FloatChannels = BYTE(c.isFloat), info.ColorBits = BYTE(c.bits);
    info.ChannelCount = BYTE(c.channels), info.ChannelBits = BYTE(c.channelBits);
    EXPECT_EQ(c.index, SelectTextureColorFormatIndex(&info)) << "case giving " << c.index;
  }
}

TEST(TextureColorFormat, PreparedFormats) {
  struct Masks {
    int index, bits;
    DWORD r, g, b, a;
  };
  // The masks show how the bits are shared out: index 6 has 5, 6 and 5 bits without alpha, index 8
  // has 4 bits for each of four channels, and index 10 has 5 bits for each colour and one for
  // alpha.
  const Masks masks[] = {{6, 16, 0xF800, 0x07E0, 0x001F, 0},           {7, 32, 0xFF0000, 0xFF00, 0xFF, 0},
                         {8, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},      {10, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
                         {11, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {37, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}};
  for (const Masks& m : masks) {
    const COLOR_FORMAT* f = GetTextureColorFormatByIndex(m.index);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ((std::vector<DWORD>{DWORD(m.bits), m.r, m.g, m.b, m.a}),
              (std::vector<DWORD>{f->bitDepth, f->redMask, f->greenMask, f->blueMask, f->alphaMask}))
        << m.index;
  }
  EXPECT_EQ(1, GetTextureColorFormatByIndex(12)->kind);
  EXPECT_EQ(4, GetTextureColorFormatByIndex(12)->bitDepth);
  EXPECT_EQ(11, GetTextureColorFormatByIndex(22)->kind);
  EXPECT_EQ(8, GetTextureColorFormatByIndex(22)->bitDepth);
  // Each row holds the index, then the expected channel count, bits per channel and whether they
  // are floats.
  const int channels[][4] = {{26, 4, 32, 1}, {27, 1, 8, 0},  {30, 1, 32, 1}, {32, 2, 16, 0},
                             {38, 4, 16, 0}, {44, 1, 32, 1}, {45, 2, 8, 0}};
  for (const auto& c : channels) {
    const COLOR_FORMAT* f = GetTextureColorFormatByIndex(c[0]);
    EXPECT_EQ((std::vector<int>{c[1], c[2], c[3]}), (std::vector<int>{f->channelCount, f->channelBits, f->isFloat}))
        << c[0];
  }
  // An index past the table gives null instead of a neighbouring entry.
  EXPECT_EQ(nullptr, GetTextureColorFormatByIndex(49));
  // Compares pointers, so the lookup by properties must return the same table entry. In the test
  // above, 9 stands for alpha at 32 bits, 10 for a transparent colour at 16 bits and 35 for a
  // drawable graph at 16 bits.
  EXPECT_EQ(GetTextureColorFormatByIndex(9), GetTextureColorFormat(1, 0, 1, 0));
  EXPECT_EQ(GetTextureColorFormatByIndex(10), GetTextureColorFormat(0, 1, 0, 0));
  EXPECT_EQ(GetTextureColorFormatByIndex(35), GetTextureColorFormat(0, 0, 0, 1));
}

// ---- software mode

class SoftwareHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first, as it would undo the choices made below. Direct3D 11 and hardware rendering
    // have to be turned off before the graphics system is initialised, and the window has to exist
    // by then.
    Graphics_ResetSettings();
    g_WindowServiceHooks = WindowServiceHooks{};
    ChangeWindowMode(1);
    ASSERT_EQ(0, AllowDirect3D11(0));
    ASSERT_EQ(0, SetHardwareRenderingWanted(0));
    EXPECT_EQ(0, IsHardwareRenderingUsed());
    ASSERT_EQ(0, SetScreenModeParams(640, 480, 32, 60));
    ASSERT_EQ(0, Window_CreateMainWindow());
    ASSERT_EQ(0, InitializeGraphicsSystem());
    // Stops the test if a hardware device was started after all, since the memory checks would
    // then mean nothing.
    ASSERT_EQ(0, g_GraphicsSystem.HardwareActive);
  }
  void TearDown() override {
    // Reverse order of the set-up: the graphics system ends while its window still exists.
    TerminateGraphicsSystem();
    Window_DestroyMainWindow();
  }
};

TEST_F(SoftwareHelpersTest, FillOfAMemoryGraphAndItsSubGraph) {
  EXPECT_EQ(0, IsHardwareRenderingUsed());
  EXPECT_EQ(0, GetShaderModelLevel());
  const int graph = CreateBlankImageGraph(8, 8, 0);
  ASSERT_NE(-1, graph);
  ASSERT_EQ(0, FillGraph(graph, 40, 40, 40, 255));
  const int sub = CreateSubGraphFromGraph(2, 2, 4, 4, graph);
  ASSERT_EQ(0, FillGraphRect(sub, 1, 0, 2, 3, 300, 9, 8, 0));
  // 3 + 2 goes one pixel beyond the sub-graph's width of 4. The rectangle would still fit the
  // parent image, so the limit is the sub-graph's own.
  EXPECT_EQ(-1, FillGraphRect(sub, 3, 0, 2, 1, 0, 0, 0, 0));
  BASEIMAGE memory{};
  // Without a device the pixels are in the graph's own memory, which is viewed here as an image
  // instead of being read back.
  ASSERT_EQ(0, DescribeMemImgAsBaseImage(&GetGraphRecord(graph, 0)->Source->Memory, &memory));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      int r, g, b, a;
      GetBaseImagePixel(&memory, x, y, &r, &g, &b, &a);
      // The sub-graph starts at (2, 2), so its rectangle at (1, 0) of 3 rows by 2 columns covers x
      // 3 to 4 and y 2 to 4 of the parent. Red 300 is clamped to 255 here as well.
      const bool inside = x >= 3 && x < 5 && y >= 2 && y < 5;
      const Rgb want = inside ? Rgb{255, 9, 8} : Rgb{40, 40, 40};
      EXPECT_EQ(want, (Rgb{r, g, b})) << x << "," << y;
    }
}

}  // namespace
