#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "VrBaseImage.h"
#include "VrGraphicsD3D11_Draw.h"
#include "VrGraphicsD3D11_Images.h"
#include "VrGraphicsD3D11_Light.h"
#include "VrGraphics_Draw.h"
#include "VrGraphics_Helpers.h"
#include "VrGraphics_ShellServices.h"
#include "platform/gdi/GDI.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"

using namespace ViRer;

namespace {

class HelpersTest : public GraphicsDeviceTest {};

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c) { return out << c.r << "," << c.g << "," << c.b; }

// Pixels of a rectangle of a target (-1 the screen) read back from the device.
std::vector<Rgb> TargetPixels(int target, int left, int top, int width, int height) {
  Graphics_D3D11_FlushVertex(0, 0);
  BASEIMAGE back{};
  const RECT rect{left, top, left + width, top + height};
  std::vector<Rgb> pixels;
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
  const std::vector<Rgb> got = TargetPixels(-1, 9, 9, 6, 4);
  ASSERT_EQ(24u, got.size());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 2;
      const Rgb want = inside ? GradientAt(x + 1, y + 2) : Rgb{0, 0, 0};
      EXPECT_EQ(want, got[y * 6 + x]) << x << "," << y;
    }
  // The shared image stays alive with the sub-graph after the source goes.
  EXPECT_EQ(0, ReleaseGraphHandle(source));
  ASSERT_EQ(0, DrawGraphAt(20, 20, sub, 0));
  EXPECT_EQ(GradientAt(2, 3), TargetPixels(-1, 20, 20, 1, 1).at(0));
  EXPECT_EQ(0, ReleaseGraphHandle(sub));
  EXPECT_EQ(-1, ReleaseGraphHandle(sub));
}

TEST_F(HelpersTest, SubGraphOutsideTheSourceLeavesNoHandle) {
  const int source = GradientGraph(8, 8);
  ASSERT_NE(-1, source);
  const int before = GetGraphHandleCount();
  const int rects[][4] = {{-1, 0, 2, 2}, {0, -1, 2, 2}, {7, 0, 2, 2},      {0, 7, 2, 2}, {8, 0, 1, 1},
                          {0, 0, 9, 1},  {0, 0, 0, 1},  {0, 0, 1, -1},     {1, 0, INT_MAX, 1},
                          {0, 1, 1, INT_MAX}};
  for (const auto& r : rects) {
    EXPECT_EQ(-1, CreateSubGraphFromGraph(r[0], r[1], r[2], r[3], source)) << r[0] << "," << r[1] << "," << r[2];
    EXPECT_EQ(before, GetGraphHandleCount());
  }
  EXPECT_EQ(-1, CreateSubGraphFromGraph(0, 0, 1, 1, -1));
  const int whole = CreateSubGraphFromGraph(0, 0, 8, 8, source);
  EXPECT_NE(-1, whole);
  EXPECT_EQ(before + 1, GetGraphHandleCount());
}

// A graph of one colour, made from an image (plain) or drawable.
int SolidGraph(int w, int h, Rgb c, bool drawable) {
  if (drawable) {
    const int graph = CreateRenderTargetGraph(w, h, 1);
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
      const Rgb want = inside ? GradientAt(x - 4 + 1, y - 5 + 2) : grey;
      EXPECT_EQ(want, got[y * 8 + x]) << x << "," << y;
    }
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
      p[0] = BYTE(c.b), p[1] = BYTE(c.g), p[2] = BYTE(c.r);
    }
  COLOR_FORMAT format;
  MakeFullColorFormat(&format);
  const int graph = SolidGraph(3, 2, {0, 0, 0}, false);
  ASSERT_EQ(0, BltBitmapOrBaseImageToGraph(&format, bitmap, nullptr, 1, nullptr, nullptr, 0, 0, graph));
  const std::vector<Rgb> got = TargetPixels(graph, 0, 0, 3, 2);
  ASSERT_EQ(6u, got.size());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(GradientAt(i % 3, i / 3), got[i]) << i;
  EXPECT_EQ(-1, BltBitmapOrBaseImageToGraph(&format, nullptr, nullptr, 1, nullptr, nullptr, 0, 0, graph));
  DeleteObject(bitmap);
}

struct FillCase {
  const char* name;
  bool drawable;
  bool partOfParent;  // the graph is a sub-graph (1, 1)-(7, 7) of its image
};

class FillGraphRectTest : public HelpersTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillGraphRectTest, FillsOnlyTheRectangleInsideTheGraph) {
  const FillCase& c = GetParam();
  const Rgb grey{40, 40, 40};
  const int image = SolidGraph(8, 8, grey, c.drawable);
  ASSERT_NE(-1, image);
  const int graph = c.partOfParent ? CreateSubGraphFromGraph(1, 1, 6, 6, image) : image;
  const int offset = c.partOfParent ? 1 : 0, size = c.partOfParent ? 6 : 8;
  EXPECT_EQ(-1, FillGraphRect(graph, 1, 1, size, 2, 255, 0, 0, 255));  // one pixel beyond
  EXPECT_EQ(-1, FillGraphRect(graph, 0, 1, 2, size, 255, 0, 0, 255));
  EXPECT_EQ(-1, FillGraphRect(graph, -1, 0, 2, 2, 255, 0, 0, 255));
  EXPECT_EQ(-1, FillGraphRect(graph, 2, 2, -1, 2, 255, 0, 0, 255));
  EXPECT_EQ(-1, FillGraphRect(graph, 2, 2, 2, INT_MIN, 255, 0, 0, 255));
  EXPECT_EQ(-1, FillGraphRect(graph, 2, 2, INT_MAX, 1, 255, 0, 0, 255));
  EXPECT_EQ(-1, FillGraphRect(-1, 0, 0, 1, 1, 255, 0, 0, 255));
  const int previousTarget = GetDrawTargetHandle();
  ASSERT_EQ(0, FillGraphRect(graph, 2, 1, 3, 2, 300, 7, -5, 255));
  EXPECT_EQ(previousTarget, GetDrawTargetHandle());
  EXPECT_EQ(0, g_DrawState.BlendMode);
  const std::vector<Rgb> got = TargetPixels(image, 0, 0, 8, 8);
  ASSERT_EQ(64u, got.size());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const int gx = x - offset, gy = y - offset;
      const bool inside = gx >= 2 && gx < 5 && gy >= 1 && gy < 3;
      const Rgb want = inside ? Rgb{255, 7, 0} : grey;
      EXPECT_EQ(want, got[y * 8 + x]) << x << "," << y;
    }
  // The whole graph at once.
  ASSERT_EQ(0, FillGraphRect(graph, 0, 0, size, size, 1, 2, 3, 255));
  EXPECT_EQ((Rgb{1, 2, 3}), TargetPixels(image, offset + size - 1, offset, 1, 1).at(0));
  if (c.partOfParent) {
    EXPECT_EQ(grey, TargetPixels(image, 0, 0, 1, 1).at(0));
  }
}

INSTANTIATE_TEST_SUITE_P(Graphs, FillGraphRectTest,
                         ::testing::Values(FillCase{"Plain", false, false}, FillCase{"Drawable", true, false},
                                           FillCase{"PartOfItsImage", false, true},
                                           FillCase{"PartOfADrawable", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Part of a drawable graph takes the colour as it is, not blended over what
// was there, whatever the alpha.
TEST_F(HelpersTest, DrawableGraphRectIsCopiedNotBlended) {
  const int graph = SolidGraph(8, 8, {200, 200, 200}, true);
  ASSERT_EQ(0, FillGraphRect(graph, 1, 1, 2, 2, 10, 20, 30, 128));
  EXPECT_EQ((Rgb{10, 20, 30}), TargetPixels(graph, 2, 2, 1, 1).at(0));
  EXPECT_EQ((Rgb{200, 200, 200}), TargetPixels(graph, 3, 2, 1, 1).at(0));
}

// Soft images are handles of type 2 owning one image; the type is not
// registered unless a module does so.
TEST_F(HelpersTest, GraphFromASoftImage) {
  struct SoftImageRecord {
    HandleHeader Header;
    BASEIMAGE Image;
  };
  const int graphHandle = GradientGraph(2, 2);
  EXPECT_EQ(-1, CreateGraphFromSoftImageHandle(graphHandle));
  EXPECT_EQ(-1, CreateGraphFromSoftImageHandle((2 << HANDLE_TYPE_SHIFT) | 1));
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
  const float n = 1.0f / std::sqrt(3.0f);
  EXPECT_FLOAT_EQ(n, light->Direction[0]);
  EXPECT_FLOAT_EQ(-n, light->Direction[1]);
  EXPECT_FLOAT_EQ(n, light->Direction[2]);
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
  EXPECT_EQ(-1, DeleteLightHandle(b));
  ApplyLightsToDevice();
  EXPECT_EQ(0, g_D3D11FixedFunction.LightEnabled[1]);
  EXPECT_EQ(1, g_D3D11FixedFunction.LightEnabled[0]);
}

TEST_F(HelpersTest, DeletingTheLastLightShrinksTheUsedRange) {
  const int first = CreateDirectionalLightHandle(1, 0, 0);
  const int middle = CreateDirectionalLightHandle(1, 0, 0);
  const int last = CreateDirectionalLightHandle(1, 0, 0);
  EXPECT_EQ(4, g_LightSystem.UsedEnd);
  EXPECT_EQ(0, DeleteLightHandle(middle));
  EXPECT_EQ(4, g_LightSystem.UsedEnd);
  EXPECT_EQ(0, DeleteLightHandle(last));
  EXPECT_EQ(2, g_LightSystem.UsedEnd);  // past the hole left by the middle one
  EXPECT_EQ(2, g_LightSystem.Count);
  EXPECT_EQ(0, DeleteAllLightHandles());
  EXPECT_EQ(nullptr, GetLightRecord(first));
  EXPECT_NE(nullptr, GetLightRecord(g_LightSystem.DefaultLight));
  EXPECT_EQ(1, g_LightSystem.UsedEnd);
  const int handles[] = {-1, g_LightSystem.DefaultLight ^ (1 << HANDLE_CHECK_SHIFT),
                         (GRAPH_HANDLE_TYPE << HANDLE_TYPE_SHIFT) | GetHandleIndex(g_LightSystem.DefaultLight)};
  for (int handle : handles) EXPECT_EQ(-1, DeleteLightHandle(handle)) << handle;
}

TEST_F(HelpersTest, FullLightTableRefusesOneMoreAndReusesAFreedEntry) {
  std::vector<int> made;
  for (int handle; (handle = CreateLightHandleRecord()) != -1;) made.push_back(handle);
  EXPECT_EQ(size_t(LIGHT_HANDLE_MAX - 1), made.size());
  ASSERT_EQ(0, DeleteLightHandle(made[10]));
  const int again = CreateLightHandleRecord();
  EXPECT_EQ(GetHandleIndex(made[10]), GetHandleIndex(again));
  EXPECT_NE(made[10], again);  // a new check number
  EXPECT_EQ(-1, CreateLightHandleRecord());
}

}  // namespace
