// Reading back and saving the draw target and drawable graphs, checked by
// ImageMagick's reading of the saved files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/ImageFixtures.h"
#include "Source/Library/Main/VrGraphics_Internal.h"

using namespace ViRer;

namespace {

// ImageMagick's "WIDTHxHEIGHT r,g,b" of the file's pixel (x, y).
std::string Describe(const std::string& path, int x, int y) {
  // The fx values run from 0 to 1, so they are scaled to 255 and cut to whole numbers, which can
  // read a channel one too low.
  const std::string command = "convert '" + path + "' -format '%wx%h %[fx:int(255*p{" + std::to_string(x) + "," +
                              std::to_string(y) + "}.r)],%[fx:int(255*p{" + std::to_string(x) + "," +
                              std::to_string(y) + "}.g)],%[fx:int(255*p{" + std::to_string(x) + "," +
                              std::to_string(y) + "}.b)]' info:";
  // Stays empty when the pipe can't be opened or nothing is printed, and then the callers'
  // comparisons fail.
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

class VrGraphicsSaveTest : public GraphicsDeviceTest {};

}  // namespace

// Needs no device, so it doesn't use the fixture. Entry 1 has five bits for each colour in bits 1
// to 15 and leaves bit 0 unused, yet its alpha mask is still 0. Entries 3 and 4 differ only in red
// and blue changing places.
TEST(VrGraphicsSaveFormats, PresetColorFormatsHoldTheirMasks) {
  const struct {
    int bits;
    DWORD red, green, blue;
  } expected[] = {{16, 0xF800, 0x07E0, 0x001F},
                  {16, 0xF800, 0x07C0, 0x003E},
                  {16, 0x7C00, 0x03E0, 0x001F},
                  {32, 0xFF, 0xFF00, 0xFF0000},
                  {32, 0xFF0000, 0xFF00, 0xFF}};
  for (int i = 0; i < 5; ++i) {
    const COLOR_FORMAT* format = GetPresetColorFormat(i);
    ASSERT_NE(nullptr, format);
    EXPECT_EQ(expected[i].bits, format->bitDepth) << i;
    EXPECT_EQ(expected[i].red, format->redMask) << i;
    EXPECT_EQ(expected[i].green, format->greenMask) << i;
    EXPECT_EQ(expected[i].blue, format->blueMask) << i;
    EXPECT_EQ(0u, format->alphaMask) << i;
  }
  // Valid numbers run from 0 to 4; one step outside on either side gives null.
  EXPECT_EQ(nullptr, GetPresetColorFormat(5));
  EXPECT_EQ(nullptr, GetPresetColorFormat(-1));
}

TEST_F(VrGraphicsSaveTest, TheScreenSavesAsJpegOnlyInsideItsRectangle) {
  const std::string path = testing::TempDir() + "screen.jpg";
  // A file left by an earlier run would spoil the check below that the refused calls create none.
  std::remove(path.c_str());
  // Right and bottom are exclusive, so 640 is the last right edge allowed. The three refused calls
  // reach past the right edge, have no width, and start left of the screen.
  EXPECT_EQ(-1, SaveDrawTargetAsJpeg(0, 0, 641, 480, path.c_str(), 80, 0));
  EXPECT_EQ(-1, SaveDrawTargetAsJpeg(10, 0, 10, 480, path.c_str(), 80, 0));
  EXPECT_EQ(-1, SaveDrawTargetAsJpeg(-1, 0, 10, 480, path.c_str(), 80, 0));
  EXPECT_EQ(nullptr, std::fopen(path.c_str(), "rb"));
  ASSERT_EQ(0, SaveDrawTargetAsJpeg(0, 0, 640, 480, path.c_str(), 80, 0));
  EXPECT_EQ(0u, Describe(path, 0, 0).find("640x480 "));
}

TEST_F(VrGraphicsSaveTest, AFailedScreenshotWriteFails) {
  const std::string path = testing::TempDir() + "no_such_folder/screen.png";
  // The rectangle is a valid one, so the -1 comes from the folder that doesn't exist.
  EXPECT_EQ(-1, SaveDrawTargetToFile(0, 0, 64, 64, path.c_str(), 2, 80, 0, -1));
}

TEST_F(VrGraphicsSaveTest, ADrawableGraphPartSavesInEveryFormat) {
  const int graph = CreateRenderTargetGraph(32, 16, 0);
  ASSERT_NE(-1, graph);
  ASSERT_EQ(0, FillGraph(graph, 200, 40, 120, 255));
  // The position in this list is the file type number passed to the save call: 0 bmp, 1 jpg, 2
  // png, 3 dds.
  const char* extensions[] = {"bmp", "jpg", "png", "dds"};
  for (int type = 0; type < 4; ++type) {
    const std::string path = testing::TempDir() + "graph_part." + extensions[type];
    // The corners (4, 2) and (24, 12) give 20x10 pixels, as the exclusive right and bottom edges
    // ask.
    ASSERT_EQ(0, SaveDrawableGraphToFile(graph, 4, 2, 24, 12, path.c_str(), type, 95, 0, -1)) << type;
    const std::string seen = Describe(path, 3, 3);
    ASSERT_EQ(0u, seen.find("20x10 ")) << type << " " << seen;
    int r = 0, g = 0, b = 0;
    // The text "20x10 " just checked is six characters long, so the colours begin at offset 6.
    ASSERT_EQ(3, std::sscanf(seen.c_str() + 6, "%d,%d,%d", &r, &g, &b)) << seen;
    // JPEG is lossy and needs more room; the other formats get 1 for rounding.
    const int tolerance = type == 1 ? 6 : 1;
    EXPECT_NEAR(200, r, tolerance) << type;
    EXPECT_NEAR(40, g, tolerance) << type;
    EXPECT_NEAR(120, b, tolerance) << type;
  }
  // The graph is 32 wide, so a right edge of 33 is refused, as is a handle that names no graph.
  EXPECT_EQ(-1, SaveDrawableGraphAsPng(graph, 0, 0, 33, 16, (testing::TempDir() + "x.png").c_str(), -1));
  EXPECT_EQ(-1, SaveDrawableGraphAsPng(-5, 0, 0, 8, 8, (testing::TempDir() + "x.png").c_str(), -1));
}

TEST_F(VrGraphicsSaveTest, AWholeDrawableGraphSavesAsDds) {
  const int graph = CreateRenderTargetGraph(16, 8, 0);
  ASSERT_NE(-1, graph);
  ASSERT_EQ(0, FillGraph(graph, 10, 220, 30, 255));
  const std::string path = testing::TempDir() + "graph_whole.dds";
  ASSERT_EQ(0, SaveDrawableGraphToFile(graph, 0, 0, 16, 8, path.c_str(), 3, 80, 0, -1));
  // Reads the last pixel, which shows that the rows reach the far corner.
  EXPECT_EQ("16x8 10,220,30", Describe(path, 15, 7));
}

// A cube map made here byte by byte, loaded as a graph and saved whole: the
// file carries six faces, face 0 first with its own pixels.
TEST_F(VrGraphicsSaveTest, AWholeCubeMapGraphSavesSixFaces) {
  // The first byte is unique to each pixel of the cube: face 5 ends at 40 * 5 + 15 = 215, which
  // still fits a byte, so a wrong face or a shifted pixel shows.
  std::vector<uint8_t> pixels;
  for (int face = 0; face < 6; ++face)
    for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), {uint8_t(40 * face + i), 0x90, 0x33, 0});
  const std::vector<uint8_t> file = MakeCubeDds4x4(pixels);
  const std::string in = testing::TempDir() + "cube_in.dds", out = testing::TempDir() + "cube_out.dds";
  FILE* f = std::fopen(in.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  const int graph = LoadGraphFromFile(in.c_str(), 0);
  ASSERT_NE(-1, graph);
  ASSERT_EQ(0, SaveDrawableGraphToFile(graph, 0, 0, 4, 4, out.c_str(), 3, 80, 0, -1));

  // One byte more than expected, so that a file that is too long fails the size check too.
  std::vector<uint8_t> saved(file.size() + 1);
  f = std::fopen(out.c_str(), "rb");
  ASSERT_NE(nullptr, f);
  saved.resize(std::fread(saved.data(), 1, saved.size(), f));
  std::fclose(f);
  ASSERT_EQ(file.size(), saved.size());
  uint32_t caps2;
  // The second caps field of a DDS file lies at byte 112: 4 bytes of magic and 108 into the
  // header. 0xFE00 is the cube map bit 0x200 with the six face bits 0x400 to 0x8000.
  std::memcpy(&caps2, &saved[112], 4);
  EXPECT_EQ(0xFE00u, caps2 & 0xFE00u);
  // Pixel data begins after 4 + 124 = 128 bytes, and face 0 fills the first 64 of it. The fourth
  // byte of a pixel is not compared.
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(file[128 + 4 * i], saved[128 + 4 * i]) << i;
    EXPECT_EQ(file[128 + 4 * i + 1], saved[128 + 4 * i + 1]) << i;
    EXPECT_EQ(file[128 + 4 * i + 2], saved[128 + 4 * i + 2]) << i;
  }
}
