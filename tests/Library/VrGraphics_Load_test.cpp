// Graphs loaded from image files: missing files, divided pictures and the
// restore of file graphs after a lost device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/ImageFixtures.h"
#include "tests/fixtures/LogCapture.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "platform/d3d11/D3D11.h"
#include "platform/gdi/GDI.h"

using namespace ViRer;

namespace {

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A picture made by ImageMagick: red rising to the right, green downwards.
std::string MakeGradientPng(const std::string& name, int width, int height, int blue = 100) {
  const std::string path = testing::TempDir() + name;
  const std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                              " xc:'rgb(0,0," + std::to_string(blue) +
                              ")' -channel R -fx 'i*8/255' -channel G -fx 'j*8/255' +channel "
                              "-define png:color-type=2 " +
                              path;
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

// ImageMagick's decoding of a file, cut to a rectangle.
std::vector<uint8_t> MagickRect(const std::string& path, int width, int height, const RECT& rect) {
  std::vector<uint8_t> all, part;
  EXPECT_TRUE(ImageMagickDecodeRGBA(path, width, height, &all)) << path;
  if (all.empty()) return part;
  for (int y = rect.top; y < rect.bottom; ++y)
    part.insert(part.end(), all.begin() + (y * width + rect.left) * 4, all.begin() + (y * width + rect.right) * 4);
  return part;
}

// The graph's pixels read back against ImageMagick's pixels of the rectangle.
void ExpectGraphShows(int graph, const std::string& path, int width, int height, const RECT& rect, int tolerance) {
  BASEIMAGE image{};
  const RECT whole{0, 0, rect.right - rect.left, rect.bottom - rect.top};
  ASSERT_EQ(0, Graphics_D3D11_ReadTargetPixels(graph, &whole, &image)) << graph;
  EXPECT_EQ(0, CountPixelMismatches(&image, MagickRect(path, width, height, rect), tolerance, path));
  FreeBaseImage(&image);
}

void LoseAndRestoreDevice() {
  D3D11_SetDeviceLost(true);
  EXPECT_EQ(1, Graphics_Dispatch_CheckDeviceLost());
  D3D11_SetDeviceLost(false);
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

// A cell is read back from its place in the texture it shares.
TEST_F(VrGraphicsLoadTest, ACellReadsBackFromItsPlaceInThePicture) {
  const std::string file = MakeGradientPng("cells_read.png", 24, 16);
  int cells[6];
  ASSERT_EQ(0, LoadDivGraphFromFileW(Wide(file).c_str(), DIV_GRAPH_LAYOUT{6, 3, 2, 8, 8}, cells, 0));
  for (int i = 0; i < 6; ++i) {
    const int x = i % 3 * 8, y = i / 3 * 8;
    ExpectGraphShows(cells[i], file, 24, 16, RECT{x, y, x + 8, y + 8}, 0);
  }
}

// Existing cells get the new picture's pixels, whether they share one
// source (cut from one picture) or are graphs of their own; the handles and
// their count stay, and the restore keeps the new pixels.
TEST_F(VrGraphicsLoadTest, ADivisionRefillsExistingCells) {
  const std::string first = MakeGradientPng("refill_a.png", 16, 16, 100);
  const std::string second = MakeGradientPng("refill_b.png", 16, 16, 200);
  const std::string small = MakeGradientPng("refill_small.png", 8, 16, 50);
  const DIV_GRAPH_LAYOUT layout{4, 2, 2, 8, 8};
  int shared[4];
  ASSERT_EQ(0, LoadDivGraphFromFileW(Wide(first).c_str(), layout, shared, 0));
  int own[4];
  for (int& cell : own) ASSERT_NE(-1, cell = CreateBlankImageGraph(8, 8, 0));
  for (int* cells : {shared, own}) {
    const int before = LiveGraphCount();
    const int kept[4] = {cells[0], cells[1], cells[2], cells[3]};
    ASSERT_EQ(0, ReloadDivGraphFromFileW(Wide(second).c_str(), layout, cells, 0));
    EXPECT_EQ(-1, ReloadDivGraphFromFileW(Wide(small).c_str(), layout, cells, 0));
    EXPECT_EQ(before, LiveGraphCount());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(kept[i], cells[i]);
  }
  LoseAndRestoreDevice();
  for (int* cells : {shared, own})
    for (int i = 0; i < 4; ++i) {
      const int x = i % 2 * 8, y = i / 2 * 8;
      ExpectGraphShows(cells[i], second, 16, 16, RECT{x, y, x + 8, y + 8}, 0);
    }
}

// The memory form refills cells too, mirrored: cell 0 shows the right half.
TEST_F(VrGraphicsLoadTest, AMemoryDivisionRefillsMirroredCells) {
  const std::string file = MakeGradientPng("refill_memory.png", 16, 8, 30);
  const std::vector<uint8_t> bytes = ReadImageFile(file);
  int cells[2];
  ASSERT_EQ(0, CreateDivGraphFromMemoryImage(bytes.data(), int(bytes.size()), 2, 2, 1, 8, 8, cells, 1, 0, nullptr, 0));
  ASSERT_EQ(0, LoadDivGraphFromMemoryImage(nullptr, 1, bytes.data(), int(bytes.size()), 2, 2, 1, 0, 8, 8.0f, 8, 8.0f,
                                           cells, 1, 1, nullptr, 0, 0, nullptr));
  // Mirrored: cell 0 is the left column of the flipped picture's right half.
  EXPECT_EQ(DWORD(15 * 8 << 16 | 3 * 8 << 8 | 30), GraphPixel(cells[0], 0, 3));
  EXPECT_EQ(DWORD(7 * 8 << 16 | 3 * 8 << 8 | 30), GraphPixel(cells[1], 0, 3));
  EXPECT_EQ(-1, CreateDivGraphFromMemoryImage(bytes.data(), int(bytes.size()), 0, 2, 1, 8, 8, cells, 1, 0, nullptr, 0));
}

TEST_F(VrGraphicsLoadTest, ABlendImageGraphLoads) {
  const std::string file = testing::TempDir() + "blend_ramp.png";
  ASSERT_TRUE(ImageMagickConvert("-size 8x16 gradient:white-black -colorspace Gray", file));
  const int graph = LoadBlendImageGraph(file.c_str());
  ASSERT_NE(-1, graph);
  EXPECT_EQ(1, GetGraphRecord(graph, 0)->Source->Format.BlendGraph);
  // The texture keeps the grey image's colour, and its alpha (which the
  // blend reads) is the grey too, as the software blend graph's byte.
  std::vector<uint8_t> want = MagickRect(file, 8, 16, RECT{0, 0, 8, 16});
  for (size_t i = 0; i + 3 < want.size(); i += 4) want[i + 3] = want[i];
  BASEIMAGE image{};
  const RECT whole{0, 0, 8, 16};
  ASSERT_EQ(0, Graphics_D3D11_ReadTargetPixels(graph, &whole, &image));
  EXPECT_EQ(0, CountPixelMismatches(&image, want, 0, file));
  FreeBaseImage(&image);
  const int plain = LoadGraphFromFileW(Wide(file).c_str(), 1);
  ASSERT_NE(-1, plain);
  EXPECT_EQ(0, GetGraphRecord(plain, 0)->Source->Format.BlendGraph);
}

// The setup, the no-reload-info option and the mirror flag of the load
// parameters reach the graph.
TEST_F(VrGraphicsLoadTest, TheLoadParameterFormsHonourTheirParameters) {
  const std::string file = MakeGradientPng("params.png", 8, 4, 60);
  const std::vector<uint8_t> bytes = ReadImageFile(file);
  const int freed = CreateGraphFromMemoryImage(bytes.data(), int(bytes.size()), nullptr, 0, 1, 0);
  ASSERT_NE(-1, freed);
  ASSERT_EQ(0, FreeHandle(freed));
  GRAPH_LOAD_PARAMS params;
  InitGraphLoadParams(&params);
  params.Setup.WantedHandle = freed;
  params.Setup.BlendGraph = 1;
  params.NoReloadInfo = 1;
  const int graph =
      CreateGraphFromMemoryImageWithLoadParams(&params, 0, -1, bytes.data(), int(bytes.size()), nullptr, 0, 1, 1, 0);
  ASSERT_EQ(freed, graph);
  const GRAPH_HANDLE_RECORD* record = GetGraphRecord(graph, 0);
  EXPECT_EQ(1, record->Source->Format.BlendGraph);
  EXPECT_EQ(nullptr, record->Reload);
  EXPECT_EQ(DWORD(7 * 8 << 16 | 1 * 8 << 8 | 60), GraphPixel(graph, 0, 1));
  // A reload of the same graph from another picture of its size.
  const std::vector<uint8_t> other = ReadImageFile(MakeGradientPng("params_other.png", 8, 4, 90));
  EXPECT_EQ(0, CreateGraphFromMemoryImageWithLoadParams(nullptr, 1, graph, other.data(), int(other.size()), nullptr, 0,
                                                        1, 0, 0));
  EXPECT_EQ(DWORD(2 * 8 << 16 | 3 * 8 << 8 | 90), GraphPixel(graph, 2, 3));
  // A division takes its cell handles from the setup's table, in its order.
  int table[2];
  for (int& value : table) ASSERT_NE(-1, value = CreateBlankImageGraph(4, 4, 0));
  for (int value : table) ASSERT_EQ(0, FreeHandle(value));
  std::swap(table[0], table[1]);
  InitGraphLoadParams(&params);
  params.Setup.HandleTable = table;
  params.Setup.HandleTableCount = 2;
  int cells[2];
  ASSERT_EQ(0, LoadDivGraphFromMemoryImage(&params, 0, bytes.data(), int(bytes.size()), 2, 2, 1, 0, 4, 4.0f, 4, 4.0f,
                                           cells, 1, 0, nullptr, 0, 0, nullptr));
  EXPECT_EQ(table[0], cells[0]);
  EXPECT_EQ(table[1], cells[1]);
  EXPECT_EQ(DWORD(5 * 8 << 16 | 2 * 8 << 8 | 60), GraphPixel(cells[1], 1, 2));
}

// Given images are mirrored for the load and given back as they were; the
// graph keeps its own copy for the restore.
TEST_F(VrGraphicsLoadTest, ABaseImageGraphMirrorsAndKeepsACopy) {
  BASEIMAGE image{};
  ASSERT_EQ(0, MakeARGB8BaseImage(4, 2, &image));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) SetBaseImagePixel(&image, x, y, 40 * x, 100 * y, 7, 255);
  const int graph = CreateGraphFromBaseImageWithLoadParams(nullptr, 0, -1, &image, nullptr, 1, 1, 0, nullptr);
  ASSERT_NE(-1, graph);
  EXPECT_EQ(DWORD(120 << 16 | 100 << 8 | 7), GraphPixel(graph, 0, 1));
  EXPECT_EQ(DWORD(0xFF000000u | 120 << 16 | 100 << 8 | 7), GetBaseImagePixelARGB(&image, 3, 1));
  FreeBaseImage(&image);
  LoseAndRestoreDevice();
  EXPECT_EQ(DWORD(120 << 16 | 100 << 8 | 7), GraphPixel(graph, 0, 1));
}

// Block-compressed files: a whole graph and the cells of a division come
// back after a lost device, the shared source written once.
TEST_F(VrGraphicsLoadTest, ADdsGraphRestoresAfterALostDevice) {
  const std::string file = testing::TempDir() + "restore_dxt5.dds";
  ASSERT_TRUE(
      ImageMagickConvert("-size 16x8 xc:'rgba(0,0,200,0.5)' -channel R -fx 'i/15' -channel G -fx 'j/7' "
                         "+channel -define dds:compression=dxt5 -define dds:mipmaps=0",
                         file));
  const int whole = LoadGraphFromFileW(Wide(file).c_str(), 1);
  ASSERT_NE(-1, whole);
  int cells[2];
  ASSERT_EQ(0, LoadDivGraphFromFileW(Wide(file).c_str(), DIV_GRAPH_LAYOUT{2, 2, 1, 8, 8}, cells, 0));
  LoseAndRestoreDevice();
  EXPECT_EQ(1, GetGraphRecord(cells[1], 0)->Source->Restored);
  ExpectGraphShows(whole, file, 16, 8, RECT{0, 0, 16, 8}, 3);
  ExpectGraphShows(cells[0], file, 16, 8, RECT{0, 0, 8, 8}, 3);
  ExpectGraphShows(cells[1], file, 16, 8, RECT{8, 0, 16, 8}, 3);
}

// A Windows bitmap (the header and rows of a BMP file made by ImageMagick)
// loads through a job and comes back from the graph's own copy.
TEST_F(VrGraphicsLoadTest, ABitmapJobLoadsAndKeepsACopy) {
  const std::string file = testing::TempDir() + "job_bitmap.bmp";
  ASSERT_TRUE(
      ImageMagickConvert("-size 6x4 xc:'rgb(10,20,30)' -channel R -fx 'i*40/255' -channel G -fx 'j*60/255' "
                         "+channel -type TrueColor -define bmp:format=bmp3",
                         file));
  std::vector<uint8_t> bytes = ReadImageFile(file);
  ASSERT_GT(bytes.size(), 54u);
  DWORD offBits = 0;
  std::memcpy(&offBits, &bytes[10], 4);
  ASSERT_LT(offBits, bytes.size());
  std::vector<uint8_t> header(bytes.begin() + 14, bytes.begin() + offBits);
  header.resize(std::max<size_t>(header.size(), sizeof(BITMAPINFO)));
  GRAPH_LOAD_JOB job;
  InitGraphLoadJob(&job);
  job.BitmapInfo = reinterpret_cast<const BITMAPINFO*>(header.data());
  job.Bitmap = bytes.data() + offBits;
  const int graph = RunGraphLoadJob(&job);
  ASSERT_NE(-1, graph);
  std::fill(bytes.begin() + offBits, bytes.end(), 0);
  LoseAndRestoreDevice();
  ExpectGraphShows(graph, file, 6, 4, RECT{0, 0, 6, 4}, 0);
}
