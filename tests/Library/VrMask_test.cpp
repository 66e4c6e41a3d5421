/*
 * Tests the mask module from loading mask images to drawing through the layer they build. The
 * helpers write small BMP files, load them, and read back either the layer's bytes or the pixels
 * of a target. In the layer a byte of 0 lets a draw through, while a nonzero byte keeps the old
 * pixel. A test creates the layer, fills it or combines mask images into it, then draws a box and
 * compares the pixels with those from before. The device tests share a fixture that makes the back
 * screen the draw target.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrMask_Internal.h"
#include "platform/d3d11/D3D11.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"

using namespace ViRer;

namespace {

// BMP fields are little-endian, so the low byte goes first; the cast drops the higher bits. Put32
// builds on this by sending the low half before the high one.
void Put16(std::vector<uint8_t>& b, int v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, int v) {
  Put16(b, v);
  Put16(b, v >> 16);
}

// A bottom-up BMP: 24-bit pixels (B, G, R) or, with a palette, 8-bit
// indexes into it (entries B, G, R, 0).
struct Rgb {
  int r, g, b;
};
bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
// Writes the 14-byte file header, the 40-byte info header, the palette and the rows. An empty
// palette selects 24-bit pixels, any other 8-bit indexes.
std::vector<uint8_t> BmpBytes(int w, int h, const std::vector<Rgb>& pixels, const std::vector<Rgb>& palette) {
  const int bpp = palette.empty() ? 24 : 8;
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and become 16, 2
  // pixels of 8 bits become 4.
  const int rowBytes = (w * bpp / 8 + 3) & ~3;
  const int paletteBytes = int(palette.size()) * 4;
  std::vector<uint8_t> b{'B', 'M'};
  Put32(b, 54 + paletteBytes + rowBytes * h);
  Put32(b, 0);
  Put32(b, 54 + paletteBytes);
  Put32(b, 40);
  Put32(b, w);
  Put32(b, h);
  Put16(b, 1);
  Put16(b, bpp);
  // The rest of the info header: no compression, the size of the rows, two resolutions, the number
  // of palette entries, and 0.
  for (int v : {0, rowBytes * h, 2835, 2835, int(palette.size()), 0}) Put32(b, v);
  for (const Rgb& c : palette) b.insert(b.end(), {uint8_t(c.b), uint8_t(c.g), uint8_t(c.r), 0});
  // A positive height means the bottom row is stored first.
  for (int y = h - 1; y >= 0; --y) {
    const size_t start = b.size();
    for (int x = 0; x < w; ++x) {
      const Rgb& c = pixels[size_t(y * w + x)];
      if (bpp == 8)
        b.push_back(uint8_t(c.r));  // the index travels in r
      else
        b.insert(b.end(), {uint8_t(c.b), uint8_t(c.g), uint8_t(c.r)});
    }
    b.resize(start + size_t(rowBytes), 0);
  }
  return b;
}

std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return "";
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return name;
}

// A mask image whose bytes (blue) are `values`, with red and green unlike
// them so that only blue can give them.
int LoadValues(const std::string& name, int w, int h, const std::vector<int>& values) {
  std::vector<Rgb> pixels;
  // For 200 this gives red 55, green 133 and blue 200. Neither can ever equal v: 255 - v = v has
  // no whole solution, and v * 7 + 13 is odd when v is even and even when it is odd.
  for (int v : values) pixels.push_back({255 - v, (v * 7 + 13) & 0xFF, v});
  return LoadMaskImage(WriteFile(name, BmpBytes(w, h, pixels, {})).c_str());
}

// Takes `width` bytes from each row and steps by the pitch, so padding at the row ends stays out.
// The result is empty when there is no layer.
std::vector<uint8_t> LayerRows(int rows, int width) {
  int pitch = 0, w = 0, h = 0;
  const unsigned char* bytes = GetMaskLayerBytes(&pitch, &w, &h);
  std::vector<uint8_t> out;
  for (int y = 0; bytes && y < rows; ++y) out.insert(out.end(), bytes + y * pitch, bytes + y * pitch + width);
  return out;
}

// The pixels of a rectangle of a target (-1 the screen) as (r, g, b)
// triples, row by row.
std::vector<Rgb> TargetRect(int target, const RECT& rect) {
  // Draws may still be waiting in the vertex buffer; without the flush the read would miss them.
  Graphics_D3D11_FlushVertex(0, 0);
  BASEIMAGE image{};
  std::vector<Rgb> out;
  // A failed read gives an empty vector, and two of those compare equal, so a test that compares
  // two reads needs a size check as well.
  if (Graphics_D3D11_ReadTargetPixels(target, &rect, &image) != 0) return out;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      int r, g, b, a;
      GetBaseImagePixel(&image, x, y, &r, &g, &b, &a);
      out.push_back({r, g, b});
    }
  FreeBaseImage(&image);
  return out;
}
std::vector<Rgb> ScreenRect(const RECT& rect) { return TargetRect(-1, rect); }

TEST(MaskModuleTest, CallsBeforeTheStartFail) {
  // This test has no device fixture and relies on the module not being started, so that is
  // asserted first.
  ASSERT_EQ(0, IsMaskSystemStarted());
  EXPECT_EQ(-1, CreateMaskLayer());
  EXPECT_EQ(-1, FillMaskLayer(1));
  EXPECT_EQ(-1, DrawMaskImage(0, 0, 0, 0));
  EXPECT_EQ(-1, SetMaskLayerActive(1));
  EXPECT_EQ(-1, LoadMaskImage("nothing.bmp"));
}

class MaskTest : public GraphicsDeviceTest {
 protected:
  void SetUp() override {
    GraphicsDeviceTest::SetUp();
    SetDrawTarget(DRAW_TARGET_BACK);
  }
};

TEST_F(MaskTest, LoadedImagesTakeTheBlueChannel) {
  std::vector<int> values;
  // The values 0, 17 up to 238 are all different, so a swapped row or column shows.
  for (int i = 0; i < 5 * 3; ++i) values.push_back(i * 17);
  const int direct = LoadValues("mask_rgb.bmp", 5, 3, values);
  ASSERT_NE(-1, direct);
  int w = 0, h = 0;
  ASSERT_EQ(0, GetMaskImageSize(&w, &h, direct));
  EXPECT_EQ(5, w);
  EXPECT_EQ(3, h);
  const MASK_HANDLE_RECORD* mask = GetMaskImageRecord(direct);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(values[size_t(y * 5 + x)], mask->Bytes[y * mask->Pitch + x]);

  // A palette image goes through the conversion: the blue of each entry.
  const std::vector<Rgb> palette{{10, 20, 30}, {200, 100, 0}, {0, 0, 255}};
  const std::vector<Rgb> indexes{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 0}};
  const int converted = LoadMaskImage(WriteFile("mask_pal.bmp", BmpBytes(2, 2, indexes, palette)).c_str());
  ASSERT_NE(-1, converted);
  mask = GetMaskImageRecord(converted);
  // Indexes 0, 1, 2, 1 pick the blues 30, 0, 255 and 0. Entry 1 has red 200 and green 100, which
  // must not come through.
  const int expected[4] = {30, 0, 255, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(expected[i], mask->Bytes[(i / 2) * mask->Pitch + i % 2]);

  EXPECT_EQ(-1, LoadMaskImage("mask_missing.bmp"));
  EXPECT_EQ(-1, GetMaskImageSize(&w, &h, -1));
  EXPECT_EQ(0, DeleteAllMaskImages());
  EXPECT_EQ(-1, GetMaskImageSize(&w, &h, direct));
  EXPECT_EQ(-1, DrawMaskImage(0, 0, direct, 0));
}

// Layer bytes after fills and mask images in each mode, against a model
// that walks every pixel of the image and keeps those inside the draw area.
TEST_F(MaskTest, AsynchronousLoadsGiveTheHandleAtOnce) {
  std::vector<Rgb> pixels;
  for (int i = 0; i < 3 * 2; ++i) pixels.push_back({0, 0, i * 40});
  const std::string name = WriteFile("mask_async.bmp", BmpBytes(3, 2, pixels, {}));
  const std::u16string path(name.begin(), name.end());
  const int handle = LoadMaskImageFromPath(path.c_str(), 1);
  ASSERT_NE(-1, handle);
  // By the time the call returns the load has already finished, so the size and bytes can be read
  // straight away.
  EXPECT_EQ(0, IsHandleASyncLoading(handle));
  int w = 0, h = 0;
  ASSERT_EQ(0, GetMaskImageSize(&w, &h, handle));
  EXPECT_EQ(3, w);
  EXPECT_EQ(2, h);
  const MASK_HANDLE_RECORD* mask = GetMaskImageRecord(handle);
  ASSERT_NE(nullptr, mask);
  // Row 1, column 2 is pixel 5, and 5 * 40 = 200.
  EXPECT_EQ(200, mask->Bytes[mask->Pitch + 2]);

  // A load that fails still gives a handle first; the failure takes it away.
  const int failed = LoadMaskImageFromPath(u"mask_async_missing.bmp", 1);
  // The handle number is given out, but its record is already gone when the next line looks it up.
  ASSERT_NE(-1, failed);
  EXPECT_EQ(nullptr, GetMaskImageRecord(failed));
  EXPECT_EQ(-1, GetMaskImageSize(&w, &h, failed));
}

TEST_F(MaskTest, MaskImagesCombineIntoTheLayerInsideTheDrawArea) {
  ASSERT_EQ(0, CreateMaskLayer());
  const int W = 640, H = 480;
  std::vector<int> values;
  // Mixed bit patterns (5, 58, 111 and so on) make AND, OR and replacing give different bytes.
  for (int i = 0; i < 6 * 4; ++i) values.push_back((i * 53 + 5) & 0xFF);
  const int image = LoadValues("mask_combine.bmp", 6, 4, values);
  ASSERT_NE(-1, image);
  struct Case {
    int fill, x, y, mode;
    RECT area;
  };
  // Covers images partly off the left, top, right and bottom edges, one wholly outside, a small
  // draw area and an unknown mode. At W - 2, H - 3 only 2 by 3 of the 6 by 4 pixels land in the
  // layer.
  const Case cases[] = {
      {1, 10, 10, 0, {0, 0, W, H}},       {0, 10, 10, 1, {0, 0, W, H}},  {1, 10, 10, 2, {0, 0, W, H}},
      {1, -3, -2, 0, {0, 0, W, H}},       {0, -4, 1, 1, {0, 0, W, H}},   {1, 3, 5, 2, {5, 6, 8, 20}},
      {0, W - 2, H - 3, 2, {0, 0, W, H}}, {1, -100, 0, 2, {0, 0, W, H}}, {1, 1, 1, 3, {0, 0, W, H}},
  };
  for (const Case& c : cases) {
    // The whole screen is made the draw area again, so the fill does not run under the small area
    // of an earlier case.
    ApplyDrawArea(0, 0, W, H);
    ASSERT_EQ(0, FillMaskLayer(c.fill));
    ApplyDrawArea(int(c.area.left), int(c.area.top), int(c.area.right), int(c.area.bottom));
    ASSERT_EQ(0, DrawMaskImage(c.x, c.y, image, c.mode));
    std::vector<uint8_t> model(size_t(W * H), c.fill ? 0xFF : 0);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        const int lx = c.x + x, ly = c.y + y;
        // The right and bottom edges are outside the area, as with any RECT.
        if (lx < c.area.left || lx >= c.area.right || ly < c.area.top || ly >= c.area.bottom) continue;
        uint8_t& b = model[size_t(ly * W + lx)];
        const uint8_t v = uint8_t(values[size_t(y * 6 + x)]);
        // Mode 0 is AND, 1 is OR, 2 replaces, and another mode leaves the byte alone. For the
        // value 58, mode 0 over 0xFF gives 58, mode 1 over 0 gives 58, and mode 3 keeps 0xFF.
        b = c.mode == 0 ? uint8_t(b & v) : c.mode == 1 ? uint8_t(b | v) : c.mode == 2 ? v : b;
      }
    EXPECT_EQ(model, LayerRows(H, W)) << c.x << "," << c.y << " mode " << c.mode;
  }
  EXPECT_EQ(0, DeleteMaskLayer());
  EXPECT_EQ(-1, FillMaskLayer(1));
  // Without a layer, drawing a mask image does nothing and returns 0, whereas filling returns -1.
  EXPECT_EQ(0, DrawMaskImage(0, 0, image, 0));
}

TEST_F(MaskTest, AMaskScreenThatCannotBeMadeIsNotMarked) {
  const DXGI_FORMAT screen = GD3D11.ScreenFormat;
  // No texture can be made in an unknown format, so the mask screen's creation fails. The real
  // format is put back right after the call, before the checks, because it is shared by the whole
  // device.
  GD3D11.ScreenFormat = DXGI_FORMAT_UNKNOWN;
  EXPECT_EQ(-1, CreateMaskLayer());
  GD3D11.ScreenFormat = screen;
  EXPECT_EQ(0, IsMaskLayerCreated());
  EXPECT_EQ(0, IsMaskDrawActive());
  EXPECT_EQ(-1, FillMaskLayer(1));
  EXPECT_EQ(nullptr, GetMaskLayerBytes(nullptr, nullptr, nullptr));
  // The wish is kept without a layer.
  EXPECT_EQ(-1, SetMaskLayerActive(1));
  EXPECT_EQ(1, IsMaskLayerActive());
  EXPECT_EQ(0, IsMaskDrawActive());
}

TEST_F(MaskTest, TheLayerGrowsWithALargerDrawTargetKeepingItsBytes) {
  ASSERT_EQ(0, CreateMaskLayer());
  ASSERT_EQ(0, FillMaskLayer(1));
  const int graph = CreateRenderTargetGraph(700, 500, 0);
  ASSERT_NE(-1, graph);
  // Choosing a target larger than the 640 x 480 layer makes the layer grow to 700 x 500.
  ASSERT_EQ(0, SetDrawTarget(graph));
  int pitch = 0, w = 0, h = 0;
  const unsigned char* bytes = GetMaskLayerBytes(&pitch, &w, &h);
  ASSERT_NE(nullptr, bytes);
  EXPECT_EQ(700, w);
  EXPECT_EQ(500, h);
  EXPECT_EQ(1, IsMaskDrawActive());
  // (639, 479) is the last pixel of the old layer and keeps its 0xFF. The column to its right and
  // the row below it are new and start at 0, unmasked.
  EXPECT_EQ(0xFF, bytes[479 * pitch + 639]);
  EXPECT_EQ(0, bytes[479 * pitch + 640]);
  EXPECT_EQ(0, bytes[480 * pitch]);

  // Drawn into the graph: the old corner of the layer still masks.
  const RECT corner{630, 470, 650, 490};
  // The area straddles the old corner at (640, 480), so the box below meets masked and unmasked
  // pixels. Pixels are compared with this snapshot, so nothing is assumed about what a new graph
  // contains.
  const std::vector<Rgb> before = TargetRect(graph, corner);
  ASSERT_EQ(0, DrawFilledBox(630, 470, 650, 490, MakeScreenColor(10, 220, 120)));
  const std::vector<Rgb> after = TargetRect(graph, corner);
  // 20 * 20 pixels; a failed read must stop the test here, before the loops index the vector.
  ASSERT_EQ(size_t(400), after.size());
  for (int y = 470; y < 490; ++y)
    for (int x = 630; x < 650; ++x) {
      const size_t i = size_t((y - 470) * 20 + x - 630);
      EXPECT_TRUE(after[i] == (x < 640 && y < 480 ? before[i] : Rgb{10, 220, 120})) << x << "," << y;
    }

  // Back on the screen the layer stays larger than the screen's depth buffer.
  ASSERT_EQ(0, SetDrawTarget(DRAW_TARGET_BACK));
  const std::vector<Rgb> screen = ScreenRect(RECT{0, 0, 8, 8});
  ASSERT_EQ(0, DrawFilledBox(0, 0, 8, 8, MakeScreenColor(10, 220, 120)));
  EXPECT_TRUE(screen == ScreenRect(RECT{0, 0, 8, 8}));
}

// Golden pixels: a box over a screen whose left half is masked changes only
// the right half; without masking it reaches everywhere; after a lost device
// the mask works again.
TEST_F(MaskTest, DrawsThroughTheMaskScreenChangeOnlyUnmaskedPixels) {
  const unsigned before = MakeScreenColor(20, 40, 60), box = MakeScreenColor(200, 150, 100);
  const Rgb beforeRgb{20, 40, 60}, boxRgb{200, 150, 100};
  ASSERT_EQ(0, DrawFilledBox(0, 0, 640, 480, before));
  ASSERT_EQ(0, CreateMaskLayer());
  EXPECT_EQ(1, IsMaskDrawActive());
  // Column 0 holds 1 and columns 1 to 7 hold 255, yet all eight are expected to mask: a byte need
  // only be nonzero. Columns 8 to 15 are 0 and let the box through.
  std::vector<int> half;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) half.push_back(x < 8 ? (x == 0 ? 1 : 255) : 0);
  const int image = LoadValues("mask_half.bmp", 16, 8, half);
  ASSERT_NE(-1, image);
  ASSERT_EQ(0, FillMaskLayer(0));
  // Mode 2 replaces the layer's bytes. The image covers x 100 to 115, but its masking half ends at
  // 107, which gives the 8 by 8 square tested below.
  ASSERT_EQ(0, DrawMaskImage(100, 100, image, 2));
  ASSERT_EQ(0, DrawFilledBox(96, 96, 124, 112, box));
  const RECT region{96, 96, 124, 112};
  // Expects the old colour inside the square from (100, 100) up to but not including (108, 108),
  // and the box colour in the rest of the 28 by 16 region.
  auto expectHalf = [&](const char* when) {
    const std::vector<Rgb> got = ScreenRect(region);
    ASSERT_EQ(size_t(28 * 16), got.size()) << when;
    for (int y = 96; y < 112; ++y)
      for (int x = 96; x < 124; ++x) {
        const bool masked = x >= 100 && x < 108 && y >= 100 && y < 108;
        EXPECT_TRUE(got[size_t((y - 96) * 28 + x - 96)] == (masked ? beforeRgb : boxRgb))
            << when << " " << x << "," << y;
      }
  };
  expectHalf("masked");

  ASSERT_EQ(0, SetMaskLayerActive(0));
  EXPECT_EQ(0, IsMaskDrawActive());
  // With masking off the box reaches the square as well, although the layer still holds its bytes.
  ASSERT_EQ(0, DrawFilledBox(96, 96, 124, 112, before));
  for (const Rgb& p : ScreenRect(region)) EXPECT_TRUE(p == beforeRgb);

  ASSERT_EQ(0, SetMaskLayerActive(1));
  D3D11_SetDeviceLost(true);
  // Returns 1 for the lost device and brings it back. The layer exists again and masking is still
  // on, but its bytes are all 0.
  EXPECT_EQ(1, Graphics_Dispatch_CheckDeviceLost());
  D3D11_SetDeviceLost(false);
  EXPECT_EQ(1, IsMaskDrawActive());
  EXPECT_EQ(std::vector<uint8_t>(size_t(640 * 480), 0), LayerRows(480, 640));
  SetMaskLayerActive(0);
  ASSERT_EQ(0, DrawFilledBox(0, 0, 640, 480, before));
  SetMaskLayerActive(1);
  // The mask image outlives the lost device, so its handle still works; only the layer has to be
  // filled again.
  ASSERT_EQ(0, DrawMaskImage(100, 100, image, 2));
  ASSERT_EQ(0, DrawFilledBox(96, 96, 124, 112, box));
  expectHalf("restored");

  // Everything masked: the draw leaves the screen as it was.
  ASSERT_EQ(0, FillMaskLayer(1));
  ASSERT_EQ(0, DrawFilledBox(0, 0, 640, 480, before));
  expectHalf("all masked");
}

// The first flip makes the screen's own back buffer: masking stays on.
TEST_F(MaskTest, MaskingHoldsAcrossAFlip) {
  ASSERT_EQ(0, DrawFilledBox(0, 0, 640, 480, MakeScreenColor(30, 30, 30)));
  ASSERT_EQ(0, CreateMaskLayer());
  ASSERT_EQ(0, FillMaskLayer(1));
  ASSERT_EQ(0, FlipDrawScreen());
  // Taken after the flip, since the flip changes which buffer is read and drawn to.
  const std::vector<Rgb> before = ScreenRect(RECT{0, 0, 8, 8});
  // Without this check two failed reads, both empty, would pass as an unchanged screen.
  ASSERT_EQ(size_t(64), before.size());
  ASSERT_EQ(0, DrawFilledBox(0, 0, 8, 8, MakeScreenColor(250, 0, 0)));
  EXPECT_TRUE(before == ScreenRect(RECT{0, 0, 8, 8}));
  ASSERT_EQ(0, FillMaskLayer(0));
  ASSERT_EQ(0, DrawFilledBox(0, 0, 8, 8, MakeScreenColor(250, 0, 0)));
  for (const Rgb& p : ScreenRect(RECT{0, 0, 8, 8})) EXPECT_TRUE(p == (Rgb{250, 0, 0}));
}

// A masked draw begun over the whole area and left owed is applied by the
// next change of the draw area.
TEST_F(MaskTest, AnOwedMaskedDrawEndsWithTheNextDrawAreaChange) {
  const Rgb boxRgb{90, 180, 30};
  ASSERT_EQ(0, DrawFilledBox(0, 0, 640, 480, MakeScreenColor(0, 0, 0)));
  ASSERT_EQ(0, CreateMaskLayer());
  ASSERT_EQ(0, FillMaskLayer(1));
  // Opens the masked draw by hand, so that its end can be left owed; the box then goes straight to
  // the dispatch call.
  ASSERT_EQ(0, BeginMaskedDraw(g_DrawState.DrawArea));
  MarkMaskedDrawPendingEnd();
  Graphics_Dispatch_RenderFillBox(0, 0, 20, 20, MakeScreenColor(90, 180, 30));
  ASSERT_EQ(0, FillMaskLayer(0));  // the owed end applies the layer as it is then
  // The layer was full when the box was drawn but is clear now, so the whole box has to appear.
  ApplyDrawArea(0, 0, 640, 480);
  for (const Rgb& p : ScreenRect(RECT{0, 0, 20, 20})) EXPECT_TRUE(p == boxRgb);
  // The bracket is closed: the next draw is masked on its own.
  ASSERT_EQ(0, FillMaskLayer(1));
  // Black would show if this draw escaped the mask; the old box colour has to remain.
  ASSERT_EQ(0, DrawFilledBox(0, 0, 20, 20, MakeScreenColor(0, 0, 0)));
  for (const Rgb& p : ScreenRect(RECT{0, 0, 20, 20})) EXPECT_TRUE(p == boxRgb);
}

}  // namespace
