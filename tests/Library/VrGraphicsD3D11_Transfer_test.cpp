// Images into textures: every face of a cube image, every mip level, the
// repeated edge of a partly used texture, drawing into a face, and images
// into multisampled drawable graphs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "tests/fixtures/ImageFixtures.h"
#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Draw.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrHandle.h"

using namespace ViRer;

namespace {

class TransferTest : public GraphicsDeviceTest {};

// Pixel (x, y) of face f, level l of the test images.
DWORD Made(int f, int l, int x, int y) {
  return 0xFF000000u | DWORD(30 * f + 7 * l) << 16 | DWORD(20 * x + 3) << 8 | DWORD(25 * y + 5);
}

// 0xFFRRGGBB of every pixel of a face and level of a graph, row by row.
std::vector<DWORD> ReadBack(int graph, int w, int h, int face, int mip) {
  BASEIMAGE back{};
  const RECT rect{0, 0, w, h};
  if (Graphics_D3D11_ReadTargetPixels(graph, &rect, &back, face, mip) != 0) return {};
  std::vector<DWORD> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int r, g, b, a;
      GetBaseImagePixel(&back, x, y, &r, &g, &b, &a);
      out.push_back(0xFF000000u | DWORD(r) << 16 | DWORD(g) << 8 | DWORD(b));
    }
  FreeBaseImage(&back);
  return out;
}

// A 32-bit BGRA image of faces x levels laid out face after face, each with
// its levels; the pixels are Made().
std::vector<BYTE> MakeLevels(int w, int h, int faces, int levels) {
  std::vector<BYTE> data;
  for (int f = 0; f < faces; ++f)
    for (int l = 0, lw = w, lh = h; l<levels; ++l, lw = lw> 1 ? lw / 2 : 1, lh = lh > 1 ? lh / 2 : 1)
      for (int y = 0; y < lh; ++y)
        for (int x = 0; x < lw; ++x) {
          const DWORD c = Made(f, l, x, y);
          data.insert(data.end(), {BYTE(c), BYTE(c >> 8), BYTE(c >> 16), 255});
        }
  return data;
}

BASEIMAGE ImageOver(std::vector<BYTE>& data, int w, int h, int faces, int levels) {
  BASEIMAGE image{};
  MakeARGB8ColorFormat(&image.format);
  image.width = w, image.height = h, image.pitch = w * 4;
  image.pixels = data.data();
  image.cubeFaceCount = faces == 6 ? 6 : 0;
  image.mipCount = levels > 1 ? levels : 0;
  return image;
}

std::vector<DWORD> Expected(int f, int l, int w, int h) {
  std::vector<DWORD> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(Made(f, l, x, y));
  return out;
}

// The texels of a mip level of a 32-bit texture, alpha forced to 255.
std::vector<DWORD> TexelsOf(ID3D11Texture2D* texture, int level, int w, int h) {
  BASEIMAGE back{};
  ID3D11Texture2D* staging = nullptr;
  if (Graphics_D3D11_MapTextureForRead(texture, 0, level, nullptr, &back, &staging) != 0) return {};
  std::vector<DWORD> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      DWORD v;
      std::memcpy(&v, back.pixels + y * back.pitch + x * 4, 4);
      out.push_back(v | 0xFF000000u);
    }
  D3D11Ctx_Unmap_ASync(staging, 0, 0);
  D3D11Tex2D_Release(staging);
  return out;
}

}  // namespace

TEST_F(TransferTest, EveryFaceAndLevelOfAnImageReadsBackAsMade) {
  const struct { int faces, levels; } cases[] = {{6, 1}, {1, 3}, {6, 3}};
  for (const auto& c : cases) {
    std::vector<BYTE> data = MakeLevels(4, 4, c.faces, c.levels);
    BASEIMAGE image = ImageOver(data, 4, 4, c.faces, c.levels);
    const int graph = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
    ASSERT_NE(-1, graph);
    for (int f = 0; f < c.faces; ++f)
      for (int l = 0; l < c.levels; ++l)
        EXPECT_EQ(Expected(f, l, 4 >> l, 4 >> l), ReadBack(graph, 4 >> l, 4 >> l, f, l))
            << "faces " << c.faces << " face " << f << " level " << l;
    FreeHandle(graph);
  }
}

// A mip-mapped file written by ImageMagick: each level reads back as the
// file's own level.
TEST_F(TransferTest, AMipMappedFileLoadsEveryLevel) {
  const std::string path = testing::TempDir() + "transfer_mips.dds";
  const std::string command =
      "convert -size 8x8 gradient:red-blue -define dds:compression=none "
      "-define dds:mipmaps=3 '" +
      path + "'";
  ASSERT_EQ(0, std::system(command.c_str()));
  const std::vector<BYTE> file = ReadImageFile(path);
  DWORD levels = 0, bits = 0;
  std::memcpy(&levels, &file[28], 4);
  std::memcpy(&bits, &file[88], 4);
  ASSERT_EQ(4u, levels);
  const int bytes = int(bits / 8);
  ASSERT_GE(file.size(), size_t(128 + (64 + 16 + 4 + 1) * bytes));
  const int graph = LoadGraphFromFile(path.c_str(), 0);
  ASSERT_NE(-1, graph);
  size_t at = 128;
  for (int l = 0, w = 8; l < 4; ++l, w /= 2) {
    std::vector<DWORD> want;
    for (int i = 0; i < w * w; ++i, at += size_t(bytes))
      want.push_back(0xFF000000u | DWORD(file[at + 2]) << 16 | DWORD(file[at + 1]) << 8 | file[at]);
    EXPECT_EQ(want, ReadBack(graph, w, w, 0, l)) << "level " << l;
  }
  FreeHandle(graph);
}

// A cube-map file made here byte by byte (32-bit BGRA, six 4 x 4 faces)
// loads as a graph whose six faces read back as written.
TEST_F(TransferTest, ACubeMapFileLoadsSixFaces) {
  const std::vector<BYTE> file = MakeCubeDds4x4(MakeLevels(4, 4, 6, 1));
  const std::string path = testing::TempDir() + "transfer_cube.dds";
  WriteImageFile(path, file);
  const int graph = LoadGraphFromFile(path.c_str(), 0);
  ASSERT_NE(-1, graph);
  for (int face = 0; face < 6; ++face) EXPECT_EQ(Expected(face, 0, 4, 4), ReadBack(graph, 4, 4, face, 0)) << face;
  FreeHandle(graph);
}

// A 5 x 3 image in an 8 x 4 texture: column 5 repeats column 4, row 3
// repeats row 2, and (5, 3) the corner (4, 2).
TEST_F(TransferTest, TheUsedEdgeIsRepeatedOutsideIt) {
  std::vector<BYTE> data = MakeLevels(5, 3, 1, 1);
  BASEIMAGE image = ImageOver(data, 5, 3, 1, 1);
  D3D11_TEXTURE2D_DESC desc{
      8, 4, 1, 1, DXGI_FORMAT_B8G8R8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
  ID3D11Texture2D* texture = nullptr;
  ASSERT_EQ(S_OK, D3D11Dev_CreateTexture2D(&desc, nullptr, &texture));
  GRAPH_IMAGE_SOURCE source{};
  const RECT part{0, 0, 5, 3};
  ASSERT_EQ(0, Graphics_D3D11_BltBmpOrBaseImageToGraph3_NoMipMapBlt(&source, &part, &part, texture, 8, 4, 5, 3, &image,
                                                                    nullptr, &image.format, 0, 0, 0));
  const std::vector<DWORD> back = TexelsOf(texture, 0, 8, 4);
  auto at = [&](int x, int y) { return back.empty() ? 0u : back[size_t(y * 8 + x)]; };
  for (int y = 0; y < 3; ++y) EXPECT_EQ(Made(0, 0, 4, y), at(5, y)) << y;
  for (int x = 0; x < 5; ++x) EXPECT_EQ(Made(0, 0, x, 2), at(x, 3)) << x;
  EXPECT_EQ(Made(0, 0, 4, 2), at(5, 3));
  D3D11Tex2D_Release(texture);
}

// An image taller than one strip of rows goes over in strips: every texel
// arrives, and the used edge is repeated below the last strip only.
TEST_F(TransferTest, ATallImageGoesOverInStripsWithItsEdge) {
  constexpr int kW = 300, kH = 1000, kTexW = 512, kTexH = 1024;  // 1.2 KB a row: a strip holds about 870
  const auto texel = [](int x, int y) { return 0xFF000000u | DWORD(y >> 8) << 16 | DWORD(y & 255) << 8 | DWORD(x & 255); };
  std::vector<BYTE> data;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const DWORD c = texel(x, y);
      data.insert(data.end(), {BYTE(c), BYTE(c >> 8), BYTE(c >> 16), 255});
    }
  BASEIMAGE image = ImageOver(data, kW, kH, 1, 1);
  D3D11_TEXTURE2D_DESC desc{kTexW, kTexH, 1, 1, DXGI_FORMAT_B8G8R8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT,
                            D3D11_BIND_SHADER_RESOURCE, 0, 0};
  ID3D11Texture2D* texture = nullptr;
  ASSERT_EQ(S_OK, D3D11Dev_CreateTexture2D(&desc, nullptr, &texture));
  GRAPH_IMAGE_SOURCE source{};
  const RECT part{0, 0, kW, kH};
  ASSERT_EQ(0, Graphics_D3D11_BltBmpOrBaseImageToGraph3_NoMipMapBlt(&source, &part, &part, texture, kTexW, kTexH, kW,
                                                                    kH, &image, nullptr, &image.format, 0, 0, 0));
  const std::vector<DWORD> back = TexelsOf(texture, 0, kTexW, kTexH);
  ASSERT_EQ(back.size(), size_t(kTexW) * kTexH);
  auto at = [&](int x, int y) { return back[size_t(y) * kTexW + x]; };
  int wrong = 0;
  for (int y = 0; y <= kH; ++y)
    for (int x = 0; x <= kW; ++x) {
      const DWORD want = texel(x < kW ? x : kW - 1, y < kH ? y : kH - 1);
      if (at(x, y) != want && wrong++ < 3) ADD_FAILURE() << x << "," << y << ": " << std::hex << at(x, y);
    }
  EXPECT_EQ(wrong, 0);
  D3D11Tex2D_Release(texture);
}

// An image without levels into a texture of three: each level is the mean
// of 2 x 2 texels of the one above (the test image's means are exact).
TEST_F(TransferTest, LevelsAreHalvedFromTheTopLevel) {
  BASEIMAGE image{};
  ASSERT_EQ(0, MakeARGB8BaseImage(4, 4, &image));
  auto value = [](int x, int y) { return 16 * ((x / 2) + 2 * (y / 2)) + 4 * ((x & 1) + 2 * (y & 1)); };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) SetBaseImagePixel(&image, x, y, value(x, y), 200 - value(x, y), 8, 255);
  D3D11_TEXTURE2D_DESC desc{
      4, 4, 3, 1, DXGI_FORMAT_B8G8R8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
  ID3D11Texture2D* texture = nullptr;
  ASSERT_EQ(S_OK, D3D11Dev_CreateTexture2D(&desc, nullptr, &texture));
  GRAPH_IMAGE_SOURCE source{};
  source.MipCount = 3;
  const RECT whole{0, 0, 4, 4};
  ASSERT_EQ(0, Graphics_D3D11_BltBmpOrBaseImageToGraph3_MipMapBlt(&source, &whole, &whole, texture, 4, 4, &image,
                                                                  nullptr, &image.format, 0, 0, 0));
  auto mean = [&](int x0, int y0, int size) {
    int sum = 0;
    for (int y = y0; y < y0 + size; ++y)
      for (int x = x0; x < x0 + size; ++x) sum += value(x, y);
    const int v = sum / (size * size);
    return 0xFF000000u | DWORD(v) << 16 | DWORD(200 - v) << 8 | 8u;
  };
  for (int level = 1; level < 3; ++level) {
    const int w = 4 >> level, size = 1 << level;
    std::vector<DWORD> want;
    for (int y = 0; y < w; ++y)
      for (int x = 0; x < w; ++x) want.push_back(mean(x * size, y * size, size));
    EXPECT_EQ(want, TexelsOf(texture, level, w, w)) << level;
  }
  FreeBaseImage(&image);
  D3D11Tex2D_Release(texture);
}

// A drawable graph bound at one face and level receives the draw there
// alone, with its own depth buffer at that level.
TEST_F(TransferTest, ADrawReachesTheBoundFaceAndLevelOnly) {
  const struct {
    int cube, levels, face, mip;
    int samples;
  } cases[] = {{1, 1, 3, 0, 0}, {0, 3, 0, 1, 0}, {1, 2, 2, 1, 0}, {0, 2, 0, 0, 4}};
  for (const auto& c : cases) {
    GRAPH_SETUP_PARAMS setup;
    CaptureGraphSetupParams(&setup);
    setup.Drawable = 1;
    setup.CubeMap = c.cube;
    setup.DrawableMipLevels = c.levels;
    setup.MultiSampleCount = c.samples;
    const int graph = CreateBlankGraph(&setup, 4, 4, 0, 0, 0, 0, nullptr);
    ASSERT_NE(-1, graph);
    ASSERT_EQ(0, SetShaderRenderTarget(0, graph, c.face, c.mip));
    D3D11_DEPTH_STENCIL_VIEW_DESC depth{};
    ASSERT_NE(nullptr, GD3D11.State.DepthView);
    GD3D11.State.DepthView->GetDesc(&depth);
    EXPECT_EQ(UINT(c.mip), depth.MipSlice);
    ASSERT_EQ(0, DrawFilledBox(0, 0, 4, 4, 0x30A050));
    Graphics_Dispatch_FlushVertices(0);
    SetDrawTarget(DRAW_TARGET_BACK);
    for (int face = 0; face < (c.cube ? 6 : 1); ++face)
      for (int mip = 0; mip < c.levels; ++mip) {
        const bool drawn = face == c.face && mip == c.mip;
        EXPECT_EQ(std::vector<DWORD>(size_t(16 >> (2 * mip)), drawn ? 0xFF30A050u : 0xFF000000u),
                  ReadBack(graph, 4 >> mip, 4 >> mip, face, mip))
            << "case face " << c.face << " mip " << c.mip << " read face " << face << " mip " << mip;
      }
    FreeHandle(graph);
  }
}

// An image put into a multisampled drawable graph is still there after the
// graph is resolved from its multisample twin.
TEST_F(TransferTest, AMultisampledGraphKeepsAnImageThroughAResolve) {
  GRAPH_SETUP_PARAMS setup;
  CaptureGraphSetupParams(&setup);
  setup.Drawable = 1;
  setup.MultiSampleCount = 4;
  const int graph = CreateBlankGraph(&setup, 4, 4, 0, 0, 0, 0, nullptr);
  ASSERT_NE(-1, graph);
  const GRAPH_HANDLE_RECORD* record = GetGraphRecord(graph, 0);
  ASSERT_NE(nullptr, static_cast<D3D11_IMAGE_TEXTURE*>(record->Source->Textures[0].BackEnd)->MSTexture);
  std::vector<BYTE> data = MakeLevels(4, 4, 1, 1);
  BASEIMAGE image = ImageOver(data, 4, 4, 1, 1);
  const RECT whole{0, 0, 4, 4};
  ASSERT_EQ(0, BltBaseImageToGraphImage(&whole, 0, 0, graph, &image, nullptr, 0, 0, 0, nullptr));
  Graphics_D3D11_ResolveGraph(record);
  EXPECT_EQ(Expected(0, 0, 4, 4), ReadBack(graph, 4, 4, 0, 0));
  FreeHandle(graph);
}

// A block image (one DXT1 block: colour 0 pure red, colour 1 pure blue,
// rows of indices 0, 1, 0, 1) goes into plain textures decoded.
TEST_F(TransferTest, ABlockImageGoesInDecoded) {
  const int graph = CreateBlankImageGraph(4, 4, 0);
  ASSERT_NE(-1, graph);
  BYTE block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0x00, 0x55};
  BASEIMAGE image{};
  image.format.kind = 1;
  image.width = image.height = 4;
  image.pixels = block;
  const RECT whole{0, 0, 4, 4};
  ASSERT_EQ(0, Graphics_D3D11_TransferImageToTexture(&whole, 0, 0, GetGraphRecord(graph, 0)->Source, &image, nullptr));
  std::vector<DWORD> want;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) want.push_back(y & 1 ? 0xFF0000FFu : 0xFFFF0000u);
  EXPECT_EQ(want, ReadBack(graph, 4, 4, 0, 0));
  FreeHandle(graph);
}
