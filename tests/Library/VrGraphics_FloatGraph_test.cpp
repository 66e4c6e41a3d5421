// Float graphs keep their texels end to end: a graph made from a float
// image reads back, through a staging copy of its texture, the same floats;
// and the built-in SSAO noise graph is such a graph.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/fixtures/GraphicsDeviceFixture.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Images.h"
#include "Source/Library/Main/VrHandle.h"

using namespace ViRer;

namespace {

class FloatGraphTest : public GraphicsDeviceTest {
 protected:
  // The texture of a one-texture graph.
  static const D3D11_IMAGE_TEXTURE* TextureOf(int graph) {
    const GRAPH_HANDLE_RECORD* record = GetGraphRecord(graph, 0);
    if (!record || !record->Source || record->Source->TextureCount != 1) return nullptr;
    return static_cast<const D3D11_IMAGE_TEXTURE*>(record->Source->Textures[0].BackEnd);
  }
  // The texture's bytes, row after row without padding.
  static std::vector<BYTE> ReadBack(const D3D11_IMAGE_TEXTURE* texture, int rowBytes, int height) {
    BASEIMAGE mapped{};
    ID3D11Texture2D* staging = nullptr;
    if (Graphics_D3D11_MapTextureForRead(texture->Texture, 0, 0, nullptr, &mapped, &staging) != 0) return {};
    std::vector<BYTE> bytes(size_t(rowBytes) * height);
    for (int y = 0; y < height; ++y)
      std::memcpy(bytes.data() + size_t(y) * rowBytes, mapped.pixels + size_t(y) * mapped.pitch, size_t(rowBytes));
    GD3D11.Context->Unmap(staging, 0);
    D3D11Tex2D_Release(staging);
    return bytes;
  }
  // A graph made from a w x h image of four float channels of `bits` each
  // gets a texture of `format` holding the texels bit for bit.
  template <class Texel>
  static void ExpectGraphKeepsTexels(std::vector<Texel> texels, int w, int h, int bits, DXGI_FORMAT format) {
    BASEIMAGE image{};
    MakeColorFormat(&image.format, 0, 0, 0, 0, 0, 4, bits, 1);
    image.width = w, image.height = h;
    image.pitch = w * 4 * int(sizeof(Texel));
    image.pixels = reinterpret_cast<BYTE*>(texels.data());
    const int graph = MakeGraphFromBaseImage(&image, nullptr, 1, nullptr);
    ASSERT_NE(-1, graph);
    const D3D11_IMAGE_TEXTURE* texture = TextureOf(graph);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(format, texture->Format);
    const std::vector<BYTE> bytes = ReadBack(texture, image.pitch, h);
    ASSERT_EQ(texels.size() * sizeof(Texel), bytes.size());
    std::vector<Texel> read(texels.size());
    std::memcpy(read.data(), bytes.data(), bytes.size());
    EXPECT_EQ(texels, read);
  }
};

// Values no 8-bit path keeps: negatives, above one, fine fractions.
float Texel(int x, int y, int channel) { return (x - 2.5f) * 1.75f + y * 0.001953125f - channel * 3.25f; }

TEST_F(FloatGraphTest, AGraphOfFourFloatChannelsReadsBackItsImage) {
  constexpr int kWidth = 5, kHeight = 3;
  std::vector<float> texels(kWidth * kHeight * 4);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < 4; ++c) texels[(y * kWidth + x) * 4 + c] = Texel(x, y, c);
  ExpectGraphKeepsTexels(texels, kWidth, kHeight, 32, DXGI_FORMAT_R32G32B32A32_FLOAT);
}

TEST_F(FloatGraphTest, AGraphOfHalfFloatChannelsKeepsItsHalves) {
  constexpr int kWidth = 4, kHeight = 2;
  std::vector<WORD> halves(kWidth * kHeight * 4);
  for (size_t i = 0; i < halves.size(); ++i) halves[i] = FloatToHalf(Texel(int(i % 4), int(i / 16), int(i / 4 % 4)));
  ExpectGraphKeepsTexels(halves, kWidth, kHeight, 16, DXGI_FORMAT_R16G16B16A16_FLOAT);
}

TEST_F(FloatGraphTest, TheSSAONoiseGraphHoldsNoiseInFloatsAndComesBackAfterDeletion) {
  const int graph = GetSSAONoiseGraph();
  ASSERT_NE(-1, graph);
  EXPECT_EQ(graph, GetSSAONoiseGraph());
  int width = 0, height = 0;
  GetGraphHandleSize(graph, &width, &height);
  EXPECT_EQ(4, width);
  EXPECT_EQ(4, height);
  const D3D11_IMAGE_TEXTURE* texture = TextureOf(graph);
  ASSERT_NE(nullptr, texture);
  ASSERT_EQ(DXGI_FORMAT_R32G32B32A32_FLOAT, texture->Format);
  const std::vector<BYTE> bytes = ReadBack(texture, 4 * 16, 4);
  ASSERT_EQ(size_t(256), bytes.size());
  float texels[64];
  std::memcpy(texels, bytes.data(), sizeof texels);
  int negative = 0, positive = 0;
  for (int i = 0; i < 16; ++i) {
    const float* t = texels + i * 4;
    EXPECT_GE(t[0], -1.0f) << i;
    EXPECT_LE(t[0], 1.0f) << i;
    EXPECT_EQ(t[0], t[1]) << i;
    EXPECT_EQ(t[0], t[2]) << i;
    EXPECT_EQ(1.0f, t[3]) << i;
    negative += t[0]<0, positive += t[0]> 0;
  }
  EXPECT_GT(negative, 0);
  EXPECT_GT(positive, 0);

  ASSERT_EQ(0, FreeHandle(graph));
  const int again = GetSSAONoiseGraph();
  EXPECT_NE(-1, again);
  EXPECT_TRUE(IsValidGraphHandle(again));
}

}  // namespace
