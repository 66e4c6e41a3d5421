// Graphs loaded from image files: missing files, divided pictures and the
// restore of file graphs after a lost device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/ImageFixtures.h"
#include "tests/fixtures/LogCapture.h"
#include "VrFile.h"
#include "VrGraphics.h"
#include "VrGraphicsD3D11_Images.h"
#include "platform/d3d11/D3D11.h"

using namespace ViRer;

namespace {

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A picture made by ImageMagick: red rising to the right, green downwards.
std::string MakeGradientPng(const std::string& name, int width, int height) {
  const std::string path = testing::TempDir() + name;
  const std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                              " xc:'rgb(0,0,100)' -channel R -fx 'i*8/255' -channel G -fx 'j*8/255' +channel "
                              "-define png:color-type=2 " + path;
  EXPECT_EQ(0, std::system(command.c_str()));
  return path;
}

int LiveGraphCount() { return HandleTypeManagerTable[GRAPH_HANDLE_TYPE].Num; }

DWORD GraphPixel(int graph, int x, int y) {
  BASEIMAGE image{};
  const RECT one{x, y, x + 1, y + 1};
  if (Graphics_D3D11_ReadTargetPixels(graph, &one, &image) != 0) return 0xFFFFFFFF;
  int r, g, b, a;
  GetBaseImagePixel(&image, 0, 0, &r, &g, &b, &a);
  FreeBaseImage(&image);
  return static_cast<DWORD>(r << 16 | g << 8 | b);
}

// Counts the opens of one path through the stream table.
std::u16string g_CountedPath;
int g_OpenCount = 0;
DWORD_PTR (*g_RealOpen)(const WCHAR*, int, int, int) = nullptr;
DWORD_PTR CountingOpen(const WCHAR* path, int cache, int block, int async) {
  if (g_CountedPath == path) ++g_OpenCount;
  return g_RealOpen(path, cache, block, async);
}

class VrGraphicsLoadTest : public GraphicsDeviceTest {};

}  // namespace

TEST_F(VrGraphicsLoadTest, AMissingFileIsLoggedAndFails) {
  const std::u16string path = Wide(testing::TempDir() + "no_such_picture.png");
  int handle = 0;
  const std::u16string log = CaptureLibraryLog([&] { handle = LoadGraphFromFileW(path.c_str(), 1); });
  EXPECT_EQ(-1, handle);
  EXPECT_NE(std::u16string::npos, log.find(u"がありません")) << std::string(log.begin(), log.end());
  EXPECT_NE(std::u16string::npos, log.find(u"no_such_picture.png"));
}

TEST_F(VrGraphicsLoadTest, AFileLoadsWithItsPixels) {
  const std::u16string path = Wide(MakeGradientPng("load_whole.png", 12, 10));
  const int graph = LoadGraphFromFileW(path.c_str(), 1);
  ASSERT_NE(-1, graph);
  int width = 0, height = 0;
  GetGraphHandleSize(graph, &width, &height);
  EXPECT_EQ(12, width);
  EXPECT_EQ(10, height);
  EXPECT_EQ(DWORD(5 * 8 << 16 | 3 * 8 << 8 | 100), GraphPixel(graph, 5, 3));
}

// Cells that do not fit, or more cells than the grid holds, leave no handle.
TEST_F(VrGraphicsLoadTest, AFailedDivisionFreesEveryHandle) {
  const std::u16string path = Wide(MakeGradientPng("div96.png", 96, 96));
  struct Case {
    DIV_GRAPH_LAYOUT layout;
  } cases[] = {{{16, 4, 4, 32, 32}}, {{5, 2, 2, 32, 32}}, {{0, 2, 2, 32, 32}}};
  for (const Case& c : cases) {
    const int before = LiveGraphCount();
    int handles[16];
    std::u16string log;
    log = CaptureLibraryLog([&] { EXPECT_EQ(-1, LoadDivGraphFromFileW(path.c_str(), c.layout, handles, 0)); });
    EXPECT_EQ(before, LiveGraphCount()) << c.layout.Count;
    if (c.layout.Count == 16) {
      EXPECT_NE(std::u16string::npos, log.find(u"分割後の総サイズ"));
      for (int h : handles) EXPECT_EQ(-1, h);
    }
  }
}

TEST_F(VrGraphicsLoadTest, AMirroredDivisionStartsAtTheRightmostColumn) {
  const std::u16string path = Wide(MakeGradientPng("div_mirror.png", 24, 8));
  int plain[3], mirrored[3];
  const DIV_GRAPH_LAYOUT layout{3, 3, 1, 8, 8};
  ASSERT_EQ(0, LoadDivGraphFromFileW(path.c_str(), layout, plain, 0));
  ASSERT_EQ(0, LoadDivGraphFromFileW(path.c_str(), layout, mirrored, 1));
  EXPECT_EQ(0, GetGraphRecord(plain[0], 0)->PictureX);
  EXPECT_EQ(16, GetGraphRecord(mirrored[0], 0)->PictureX);
}

TEST_F(VrGraphicsLoadTest, ALostDeviceRefillsTwoGraphsOfOneFileWithOneDecode) {
  const std::string file = MakeGradientPng("reload_twice.png", 16, 16);
  WCHAR full[2048];
  ASSERT_GT(ConvertToFullPath(Wide(file).c_str(), full, 2048), 0);
  const int first = LoadGraphFromFileW(full, 1);
  const int second = LoadGraphFromFileW(full, 1);
  ASSERT_NE(-1, first);
  ASSERT_NE(-1, second);
  g_CountedPath = full;
  g_OpenCount = 0;
  g_RealOpen = StreamFunctionTable.Open;
  StreamFunctionTable.Open = CountingOpen;
  D3D11_SetDeviceLost(true);
  EXPECT_EQ(1, Graphics_Dispatch_CheckDeviceLost());
  D3D11_SetDeviceLost(false);
  StreamFunctionTable.Open = g_RealOpen;
  EXPECT_EQ(1, g_OpenCount);
  for (int graph : {first, second}) EXPECT_EQ(DWORD(9 * 8 << 16 | 2 * 8 << 8 | 100), GraphPixel(graph, 9, 2));
}

// A graph made from an image file in memory keeps its own copy: the caller's
// bytes may be gone when the device comes back.
TEST_F(VrGraphicsLoadTest, AMemoryGraphComesBackFromItsOwnCopy) {
  std::vector<uint8_t> bytes = ReadImageFile(MakeGradientPng("memory.png", 8, 8));
  const int graph = CreateGraphFromMemoryImage(bytes.data(), int(bytes.size()), nullptr, 0, 1, 0);
  ASSERT_NE(-1, graph);
  std::fill(bytes.begin(), bytes.end(), 0);
  D3D11_SetDeviceLost(true);
  EXPECT_EQ(1, Graphics_Dispatch_CheckDeviceLost());
  D3D11_SetDeviceLost(false);
  EXPECT_EQ(DWORD(3 * 8 << 16 | 5 * 8 << 8 | 100), GraphPixel(graph, 3, 5));
  EXPECT_EQ(-1, CreateGraphFromMemoryImage(bytes.data(), int(bytes.size()), nullptr, 0, 1, 0));
}

TEST_F(VrGraphicsLoadTest, AReloadNeedsAPictureOfTheGraphsSize) {
  const std::u16string small = Wide(MakeGradientPng("reload_small.png", 6, 6));
  const std::u16string other = Wide(MakeGradientPng("reload_other.png", 7, 6));
  const int graph = CreateBlankImageGraph(6, 6, 0);
  ASSERT_NE(-1, graph);
  EXPECT_EQ(-1, ReloadGraphFromFileW(other.c_str(), graph, 0));
  ASSERT_EQ(0, ReloadGraphFromFileW(small.c_str(), graph, 1));
  // Mirrored: the column 0 shows the file's column 5.
  EXPECT_EQ(DWORD(5 * 8 << 16 | 2 * 8 << 8 | 100), GraphPixel(graph, 0, 2));
  EXPECT_EQ(-1, ReloadGraphFromFileW(small.c_str(), -3, 0));
}

TEST_F(VrGraphicsLoadTest, MovieControlsOfAStillPicture) {
  const std::u16string path = Wide(MakeGradientPng("still.png", 4, 4));
  const int graph = LoadGraphFromFileW(path.c_str(), 1);
  ASSERT_NE(-1, graph);
  EXPECT_EQ(0, PauseGraphMovie(graph, 0));
  EXPECT_EQ(0, TellGraphMovie(graph));
  EXPECT_EQ(-1, PauseGraphMovie(graph + 1, 0));
}
