// YUV frame conversions against a reference written from the colour
// formulas, for every layout, and the plane copies.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Source/Library/Main/VrBaseImage_Video.h"

using namespace ViRer;

namespace {

// Full-range BT.601 in doubles, rounded down as the fixed point does.
void Reference(int y, int u, int v, uint8_t out[4]) {
  // The cast cuts toward zero, which equals rounding down because negative values have already
  // become 0.
  auto clamp = [](double c) { return c < 0 ? 0 : c > 255 ? 255 : static_cast<int>(c); };
  out[0] = static_cast<uint8_t>(clamp(y + 1.772 * (u - 128) + 1e-9));
  out[1] = static_cast<uint8_t>(clamp(y - 0.344 * (u - 128) - 0.714 * (v - 128)));
  out[2] = static_cast<uint8_t>(clamp(y + 1.402 * (v - 128)));
  out[3] = 255;
}

// Chroma is kept at full resolution although the layouts store less of it; the packers pick one
// sample per block, and the reference reads the planes pixel by pixel.
struct Frame {
  int width, height;
  std::vector<uint8_t> y, u, v;  // full resolution planes
  int UAt(int x, int row) const { return u[static_cast<size_t>(row) * width + x]; }
};

using Converter = int (*)(const BYTE*, int, int, BASEIMAGE*);
using Packer = std::vector<uint8_t> (*)(const Frame&);

// Chroma constant over each block the layout shares, so the reference can
// read it per pixel.
Frame MakeFrame(int width, int height, int blockW, int blockH) {
  Frame f{width, height, {}, {}, {}};
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      f.y.push_back(static_cast<uint8_t>((x * 37 + row * 11) & 0xFF));
      // Integer division keeps the value constant inside a block. With blocks two pixels wide, x =
      // 2 and 3 both give u = 53 + 7 = 60 in row 0. V uses other steps, so exchanged chroma planes
      // show up.
      f.u.push_back(static_cast<uint8_t>((x / blockW * 53 + row / blockH * 29 + 7) & 0xFF));
      f.v.push_back(static_cast<uint8_t>((x / blockW * 71 + row / blockH * 13 + 200) & 0xFF));
    }
  }
  return f;
}

// The four numbers are byte positions inside a group that holds two pixels, so one routine serves
// all three packed orders.
std::vector<uint8_t> Packed(const Frame& f, int y0, int u, int y1, int v) {
  std::vector<uint8_t> out(static_cast<size_t>(f.width) * f.height * 2);
  for (int row = 0; row < f.height; ++row) {
    // A last column without a partner is not packed, and its bytes stay 0.
    for (int x = 0; x + 1 < f.width; x += 2) {
      uint8_t* p = &out[(static_cast<size_t>(row) * f.width + x) * 2];
      const size_t i = static_cast<size_t>(row) * f.width + x;
      // Both pixels share the chroma of the left one, which loses nothing because MakeFrame keeps
      // chroma equal across the pair.
      p[y0] = f.y[i], p[y1] = f.y[i + 1], p[u] = f.u[i], p[v] = f.v[i];
    }
  }
  return out;
}

std::vector<uint8_t> PackYUY2(const Frame& f) { return Packed(f, 0, 1, 2, 3); }
std::vector<uint8_t> PackUYVY(const Frame& f) { return Packed(f, 1, 0, 3, 2); }
std::vector<uint8_t> PackYVYU(const Frame& f) { return Packed(f, 0, 3, 2, 1); }

std::vector<uint8_t> PackNV12(const Frame& f) {
  std::vector<uint8_t> out = f.y;
  // Halving rounds down, so an odd last row has luma but no chroma.
  for (int r = 0; r < f.height / 2; ++r) {
    for (int x = 0; x < f.width / 2; ++x) {
      out.push_back(f.u[static_cast<size_t>(2 * r) * f.width + 2 * x]);
      out.push_back(f.v[static_cast<size_t>(2 * r) * f.width + 2 * x]);
    }
    out.resize(out.size() + f.width % 2, 0);  // chroma rows are width bytes long
  }
  return out;
}

std::vector<uint8_t> PackYV12(const Frame& f) {
  std::vector<uint8_t> out = f.y;
  // V comes before U in this layout. For a 9 x 7 frame the V samples are 3 rows of 4, 12 bytes,
  // and the plane is filled up to 63 / 4 = 15 before U starts.
  for (const std::vector<uint8_t>* plane : {&f.v, &f.u}) {
    for (int r = 0; r < f.height / 2; ++r) {
      for (int x = 0; x < f.width / 2; ++x) out.push_back((*plane)[static_cast<size_t>(2 * r) * f.width + 2 * x]);
    }
    // The U plane begins a quarter of the Y plane's size after the V plane.
    if (plane == &f.v) out.resize(f.y.size() + f.y.size() / 4, 0);
  }
  return out;
}

std::vector<uint8_t> PackNV11(const Frame& f) {
  std::vector<uint8_t> out = f.y;
  for (int r = 0; r < f.height; ++r) {
    // One chroma pair covers four pixels, and every row has its own chroma. At width 19 that is 4
    // pairs, 8 bytes, and one filler byte brings the row to 19 / 2 = 9.
    for (int x = 0; x < f.width / 4; ++x) {
      out.push_back(f.u[static_cast<size_t>(r) * f.width + 4 * x]);
      out.push_back(f.v[static_cast<size_t>(r) * f.width + 4 * x]);
    }
    // Chroma rows are width / 2 bytes long.
    out.resize(out.size() + f.width / 2 - f.width / 4 * 2, 0);
  }
  return out;
}

// The block size must match what the packer samples. If it were too small, chroma would vary
// inside a stored block and the reference would disagree with the converter.
struct Layout {
  const char* name;
  Converter convert;
  Packer pack;
  int blockW, blockH;
};

const Layout kLayouts[] = {
    {"NV11", YuvNV11ToXRGB32, PackNV11, 4, 1}, {"NV12", YuvNV12ToXRGB32, PackNV12, 2, 2},
    {"YV12", YuvYV12ToXRGB32, PackYV12, 2, 2}, {"YUY2", YuvYUY2ToXRGB32, PackYUY2, 2, 1},
    {"UYVY", YuvUYVYToXRGB32, PackUYVY, 2, 1}, {"YVYU", YuvYVYUToXRGB32, PackYVYU, 2, 1},
};

TEST(VideoFrameTest, EveryLayoutMatchesTheFormulasAndLeavesPartialBlocksAlone) {
  for (const Layout& l : kLayouts) {
    // One column and one row beyond whole blocks stay unconverted.
    const int width = 4 * l.blockW + (l.blockW == 4 ? 3 : 1), height = 3 * l.blockH + (l.blockH == 2 ? 1 : 0);
    const Frame f = MakeFrame(width, height, l.blockW, l.blockH);
    // The fill value marks pixels the converter has not touched, and those are later compared
    // exactly.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0xAB);
    BASEIMAGE dst{};
    dst.pixels = pixels.data();
    // The converters get the frame size as arguments, so the destination needs only its pixel
    // pointer and pitch.
    dst.pitch = width * 4;
    const std::vector<uint8_t> source = l.pack(f);
    ASSERT_EQ(l.convert(source.data(), width, height, &dst), 0);
    for (int row = 0; row < height; ++row) {
      for (int x = 0; x < width; ++x) {
        const uint8_t* got = &pixels[(static_cast<size_t>(row) * width + x) * 4];
        // Rounding down to whole blocks marks the converted area; for NV12 a 9 x 7 frame gives 8 x
        // 6 pixels.
        const bool converted = x < width / l.blockW * l.blockW && row < height / l.blockH * l.blockH;
        uint8_t want[4] = {0xAB, 0xAB, 0xAB, 0xAB};
        const size_t i = static_cast<size_t>(row) * width + x;
        if (converted) Reference(f.y[i], f.u[i], f.v[i], want);
        for (int c = 0; c < 4; ++c) {
          // Converted channels may differ by 1 between fixed point and doubles, while untouched
          // bytes must be identical.
          ASSERT_NEAR(got[c], want[c], converted ? 1 : 0) << l.name << " at " << x << "," << row << " channel " << c;
        }
      }
    }
  }
}

TEST(VideoFrameTest, BlackWhiteAndClampedRed) {
  const struct {
    uint8_t y, u, v;
    // In the last case red is 128 + 1.402 * 127 = 306, limited to 255, and green is 128 - 0.714 *
    // 127 = 37.3, cut to 37.
    uint8_t b, g, r;
  } cases[] = {{0, 128, 128, 0, 0, 0}, {255, 128, 128, 255, 255, 255}, {128, 128, 255, 128, 37, 255}};
  for (const auto& c : cases) {
    const uint8_t yuy2[4] = {c.y, c.u, c.y, c.v};
    uint8_t out[8] = {};
    BASEIMAGE dst{};
    dst.pixels = out;
    dst.pitch = 8;
    YuvYUY2ToXRGB32(yuy2, 2, 1, &dst);
    EXPECT_EQ(out[0], c.b);
    EXPECT_EQ(out[1], c.g);
    EXPECT_EQ(out[2], c.r);
    EXPECT_EQ(out[3], 255);
  }
}

TEST(VideoFrameTest, PlanesCopyYAndUvPairs) {
  const Frame f = MakeFrame(4, 2, 2, 2);
  struct {
    const char* name;
    int (*planes)(const BYTE*, int, int, BYTE*, BYTE*);
    Packer pack;
    // For the 4 x 2 frame, NV12 and YV12 have one chroma row of two pairs, 4 bytes; YVYU has
    // chroma in both rows and needs 8.
    size_t uvBytes;
  } cases[] = {{"NV12", YuvNV12ToPlanes, PackNV12, 4},
               {"YV12", YuvYV12ToPlanes, PackYV12, 4},
               {"YVYU", YuvYVYUToPlanes, PackYVYU, 8}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> source = c.pack(f);
    std::vector<uint8_t> y(8), uv(c.uvBytes);
    ASSERT_EQ(c.planes(source.data(), 4, 2, y.data(), uv.data()), 0);
    EXPECT_EQ(y, f.y) << c.name;
    // The pairs come out U first for every layout, although YV12 and YVYU store V before U. The
    // second pair belongs to the block that starts at x = 2.
    EXPECT_EQ(uv[0], f.u[0]) << c.name;
    EXPECT_EQ(uv[1], f.v[0]) << c.name;
    EXPECT_EQ(uv[2], f.u[2]) << c.name;
    EXPECT_EQ(uv[3], f.v[2]) << c.name;
  }
}

}  // namespace
