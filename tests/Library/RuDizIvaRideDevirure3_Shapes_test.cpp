// The flat-colour shapes: the colour rules per mode and depth against the
// blend model, the line's pixel lists, the circles' and ovals' pixel sets
// and plot counts, and the refused and clipped cases.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "Source/Library/Main/RuDizIvaRideDevirure3.h"
#include "Source/Library/Main/VrMemImg.h"
#include "Source/Library/Main/VrMemory.h"
#include "tests/fixtures/MemImgBlendModel.h"
#include "tests/fixtures/ThreadCpuTime.h"

using namespace ViRer;
using memimg_model::ReadPixel;
using memimg_model::WritePixel;

namespace {

using Pixel = std::pair<int, int>;
using Counts = std::map<Pixel, int>;

// The draw area, brightness and blend mode are set by calls that name no image, so they outlive a
// single draw. A test that narrows the area or changes the mode affects all its later draws, on
// other images too. SetUp puts the area back to the full 64 by 64 image.
class MemImgShapes : public memimg_model::MemImgDrawFixture {
 protected:
  void SetUp() override {
    MemImgDrawFixture::SetUp();
    image_ = MEMIMG{};
    ASSERT_EQ(MemImg_Create(&image_, kSize, kSize, 1), 0);
    MemImg_Clear(&image_, nullptr, 0);
    SetArea(0, 0, kSize, kSize);
  }
  void TearDown() override {
    MemImg_Terminate(&image_);
    MemImgDrawFixture::TearDown();
  }
  // The right and bottom edges are exclusive: SetArea(4, 4, 8, 6) leaves 4 columns by 2 rows.
  static void SetArea(int l, int t, int r, int b) {
    const RECT area{l, t, r, b};
    MemImg_SetDrawArea(&area);
  }
  // Every plot adds one to blue: mode 2 with an amount of blue 1 on black.
  void CountPlots() { MemImg_SetDrawBlendMode(2, 255); }
  // Reads how often each pixel was plotted since the last clear, keyed by offset from the centre.
  // Unplotted pixels get no entry, so size() is the number of distinct pixels. It needs CountPlots
  // and colour 1. Counts hold up to 255, since one more leaves blue full and adds to green.
  Counts Plots() const {
    Counts counts;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (const uint32_t v = ReadPixel(image_, x, y) & 0xFF) counts[{x - kC, y - kC}] = int(v);
    return counts;
  }
  // Drops the counts, for tests that care which pixels are covered and not how often.
  static std::set<Pixel> Keys(const Counts& counts) {
    std::set<Pixel> keys;
    for (const auto& [p, n] : counts) keys.insert(p);
    return keys;
  }
  // Total equals size() exactly when no pixel was plotted twice; the tests compare the two to find
  // double blending.
  static int Total(const Counts& counts) {
    int total = 0;
    for (const auto& [p, n] : counts) total += n;
    return total;
  }
  // Rows as (row, left, right) runs, relative to the centre.
  static std::set<Pixel> RowsOf(std::initializer_list<std::array<int, 3>> rows) {
    std::set<Pixel> out;
    // Both ends of a run are included: {-1, -2, 2} gives the five pixels (-2, -1) to (2, -1). The
    // triple leads with the row, while a Pixel leads with x.
    for (const auto& r : rows)
      for (int x = r[1]; x <= r[2]; ++x) out.insert({x, r[0]});
    return out;
  }
  // With the centre at 32, a radius up to 31 stays inside the 64 pixels, so the shapes counted
  // here are not clipped by the image edge.
  static constexpr int kSize = 64, kC = 32;
  MEMIMG image_;
};

// ------------------------------------------------------------ colour rules

// One pixel of the given depth filled through the box and read back.
uint32_t FillOne(int colorType, uint32_t d, uint32_t c) {
  MEMIMG image{};
  // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
  // returning void.
  EXPECT_EQ(MemImg_Create(&image, 1, 1, colorType), 0);
  WritePixel(image, 0, 0, d);
  // A null rectangle stands for the whole draw area, which on this image comes down to its one
  // pixel.
  MemImg_DrawFillBox(&image, nullptr, c);
  const uint32_t v = ReadPixel(image, 0, 0);
  MemImg_Terminate(&image);
  return v;
}

// The tint written from its definition: each channel times its bright
// channel, over 256.
uint32_t ModelTint(int colorType, uint32_t c, uint32_t bright) {
  // Full brightness has to skip the multiplication, which would darken the colour: 255 x 255 >> 8
  // is 254. The top byte of bright is ignored.
  if ((bright & 0xFFFFFF) == 0xFFFFFF) return c;
  const uint32_t b[3] = {bright & 0xFF, (bright >> 8) & 0xFF, (bright >> 16) & 0xFF};
  const int shift[3] = {0, colorType ? 8 : 5, colorType ? 16 : 11};
  const uint32_t mask[3] = {colorType ? 0xFFu : 0x1Fu, colorType ? 0xFFu : 0x3Fu, colorType ? 0xFFu : 0x1Fu};
  // The 32-bit depth carries its top byte through the tint unchanged; the 5-6-5 depth has no such
  // byte.
  uint32_t out = colorType ? c & 0xFF000000u : 0;
  // In 5-6-5 with brightness 254, 31 x 254 >> 8 gives 30 and 63 x 254 >> 8 gives 62, so 0xFFFF
  // becomes 0xF7DE.
  for (int i = 0; i < 3; ++i) out |= ((((c >> shift[i]) & mask[i]) * b[i]) >> 8) << shift[i];
  return out;
}

TEST_F(MemImgShapes, ColourRulesFollowTheModelInEveryModeAndDepth) {
  std::mt19937 rng(38);
  for (int colorType : {0, 1}) {
    for (int mode : {0, 1, 2, 3, 4, 10, 11, 5, 12}) {
      for (int i = 0; i < 300; ++i) {
        // The first three rounds pin the amount to 0, 255 and 128, so the ends and the middle are
        // tried in each mode whatever the generator yields.
        const int p = i < 3 ? (i == 0 ? 0 : i == 1 ? 255 : 128) : int(rng() & 0xFF);
        const uint32_t bright = i % 3 == 0 ? 0xFFFFFF : rng() & 0xFFFFFF;
        const uint32_t mask = colorType ? 0xFFFFFFFFu : 0xFFFFu;
        const uint32_t d = rng() & mask, c = rng() & mask;
        MemImg_SetDrawBlendMode(mode, p);
        MemImg_SetDrawBright(bright);
        memimg_model::ModelSetup m{};
        m.colorType = colorType;
        // The model's own brightness stays white because ModelTint has already tinted the colour;
        // passing bright here as well would apply it twice.
        m.bright = 0xFFFFFF;
        m.mode = mode;
        m.p = p;
        // Modes 5 to 9 and 12 are expected to leave the destination as it was, so for them the
        // model is not asked.
        const uint32_t want =
            (mode >= 5 && mode <= 9) || mode == 12 ? d : memimg_model::ModelPixel(m, ModelTint(colorType, c, bright), 255, 0, d);
        ASSERT_EQ(FillOne(colorType, d, c), want & mask)
            << "type " << colorType << " mode " << mode << " p " << p << " bright " << std::hex << bright << " d " << d
            << " c " << c;
      }
    }
  }
}

// Rows of every length through the row loops, and through the portable
// loops, pixel by pixel against the model.
TEST_F(MemImgShapes, FilledRowsFollowTheModel) {
  std::mt19937 rng(14110);
  for (bool portable : {false, true}) {
    memimg::SetPortableLoops(portable);
    for (int colorType : {0, 1})
      for (int mode : {1, 2, 3, 4, 10, 11}) {
        MEMIMG image{};
        ASSERT_EQ(MemImg_Create(&image, 40, 3, colorType), 0);
        const uint32_t mask = colorType ? 0xFFFFFFFFu : 0xFFFFu;
        std::vector<uint32_t> before;
        // The comma expression stores each random pixel and writes the same value, row by row,
        // which is why the check below finds it at y * 40 + x.
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < 40; ++x) before.push_back(rng() & mask), WritePixel(image, x, y, before.back());
        // Gives 1 to 254, keeping clear of the end amounts 0 and 255, which the single-pixel test
        // covers.
        const int p = int(rng() % 254) + 1;
        const uint32_t c = rng() & mask;
        MemImg_SetDrawBlendMode(mode, p);
        // The row width is mode * 3 + colorType * 5, from 3 pixels (mode 1, 16-bit) to 38 (mode
        // 11, 32-bit). Columns 0 and 39 stay outside each rectangle, so a loop running over either
        // end is caught.
        const int32_t rect[4] = {1, 0, 1 + mode * 3 + colorType * 5, 3};
        MemImg_DrawFillBox(&image, rect, c);
        memimg_model::ModelSetup m{};
        m.colorType = colorType;
        m.bright = 0xFFFFFF;
        m.mode = mode;
        m.p = p;
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < 40; ++x) {
            const uint32_t d = before[size_t(y) * 40 + x];
            const bool inside = x >= rect[0] && x < rect[2];
            ASSERT_EQ(ReadPixel(image, x, y), inside ? memimg_model::ModelPixel(m, c, 255, 0, d) & mask : d)
                << "type " << colorType << " mode " << mode << " at " << x << "," << y << " portable " << portable;
          }
        MemImg_Terminate(&image);
      }
  }
}

TEST_F(MemImgShapes, ColourRulesGiveTheListedValues) {
  // Fixes results where channels or rounding interact. Mode 2 with blue 1 on blue 255 gives 0x1FF:
  // blue stays full and green gains one. Mode 1 at 128 splits 31 into 15 and 16 in 16-bit, but
  // gives 0x7F both ways for 255 in 32-bit.
  struct Case {
    int type, mode, p;
    uint32_t bright, d, c, want;
  } const cases[] = {
      {1, 0, 255, 0xFFFFFE, 0, 0xFFFF0000, 0xFFFE0000},  // tint by 256: 255 x 255 gives 254, top byte kept
      {1, 0, 255, 0xFFFFFF, 0, 0xAB123456, 0xAB123456},  // mode 0 writes the top byte
      {0, 0, 255, 0xFEFEFE, 0, 0xFFFF, 0xF7DE},          // 31 becomes 30, 63 becomes 62
      {1, 1, 255, 0xFFFFFF, 0x00808080, 0x00C8C8C8, 0x00C8C8C8},
      {1, 1, 128, 0xFFFFFF, 0, 0xFF, 0x7F},
      {1, 1, 128, 0xFFFFFF, 0xFF, 0, 0x7F},
      {0, 1, 128, 0xFFFFFF, 0, 0x1F, 15},
      {0, 1, 128, 0xFFFFFF, 0x1F, 0, 16},
      {1, 2, 255, 0xFFFFFF, 0x000000FF, 0x01, 0x000001FF},  // blue 1 onto blue 255
      {1, 2, 255, 0xFFFFFF, 0x00000100, 0x0100, 0x00000100},
      {1, 3, 77, 0xFFFFFF, 0, 0, 0x00010100},
      {0, 2, 255, 0xFFFFFF, 62 << 5, 2 << 5, (62 << 5) | (1 << 11)},
      {0, 2, 255, 0xFFFFFF, 31 << 11, 1 << 11, 31 << 11},
      {0, 3, 255, 0xFFFFFF, 5, 3, 2 | (1 << 11)},
      {1, 4, 0, 0xFFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FEFEFE},
      {1, 11, 128, 0xFFFFFF, 200, 100, 139},
      {1, 1, 0, 0xFFFFFF, 0x123456, 0xFFFFFF, 0x123456},
      {1, 7, 255, 0xFFFFFF, 0x123456, 0xFFFFFF, 0x123456},
  };
  for (const Case& k : cases) {
    MemImg_SetDrawBlendMode(k.mode, k.p);
    MemImg_SetDrawBright(k.bright);
    EXPECT_EQ(FillOne(k.type, k.d, k.c), k.want) << "type " << k.type << " mode " << k.mode << " p " << k.p;
  }
}

TEST_F(MemImgShapes, FillBoxTakesCornersInEitherOrderAndClips) {
  // The order is left, top, right, bottom. The backward box must cover the same columns and rows 0
  // to 9 as the forward one, and the flat box has equal left and right, so no width.
  const int32_t forward[4] = {0, 0, 10, 10}, backward[4] = {10, 10, 0, 0}, flat[4] = {5, 0, 5, 10};
  CountPlots();
  MemImg_DrawFillBox(&image_, backward, 1);
  const Counts reversed = Plots();
  MemImg_Clear(&image_, nullptr, 0);
  MemImg_DrawFillBox(&image_, forward, 1);
  EXPECT_EQ(Plots(), reversed);
  EXPECT_EQ(Plots().size(), 100u);
  // The image is not cleared first, so an unchanged total of 100 shows that the flat box added no
  // plot.
  MemImg_DrawFillBox(&image_, flat, 1);
  EXPECT_EQ(Total(Plots()), 100);
  SetArea(4, 4, 8, 6);
  // The clear has to reach past the narrowed draw area: if it did not, 92 of the earlier 100
  // pixels would remain and the size below would not be 8.
  MemImg_Clear(&image_, nullptr, 0);
  MemImg_DrawFillBox(&image_, nullptr, 1);
  EXPECT_EQ(Plots().size(), 8u);
}

// -------------------------------------------------------------------- lines

std::vector<Pixel> LinePixels(int x1, int y1, int x2, int y2, RECT area) {
  // Uses its own 24 by 24 image, but the area and blend mode it sets stay in force after it
  // returns.
  MEMIMG image{};
  EXPECT_EQ(MemImg_Create(&image, 24, 24, 1), 0);
  MemImg_Clear(&image, nullptr, 0);
  MemImg_SetDrawArea(&area);
  MemImg_SetDrawBlendMode(2, 255);
  MemImg_DrawLine(&image, x1, y1, x2, y2, 1);
  std::vector<Pixel> out;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const uint32_t v = ReadPixel(image, x, y);
      // A pixel is listed once per plot, so a line that blends a pixel twice fails the comparison
      // instead of passing as a set. The list comes out by row, then by column.
      for (uint32_t i = 0; i < (v & 0xFF); ++i) out.push_back({x, y});
    }
  MemImg_Terminate(&image);
  return out;
}

// A line includes its start and leaves out its end. From (0, 0) to (4, 2) the exact heights are 0,
// 0.5, 1 and 1.5, drawn as rows 0, 1, 1 and 2, and (4, 2) is not drawn. Equal ends therefore draw
// nothing, and reversing a line shifts its set: 0 to 10 covers columns 0 to 9, 10 to 0 covers 1 to
// 10.
TEST_F(MemImgShapes, LineDrawsItsListedPixels) {
  const RECT wide{0, 0, 24, 24}, ten{0, 0, 10, 10};
  auto row = [](int y, int from, int to) {
    std::vector<Pixel> v;
    for (int x = from; x <= to; ++x) v.push_back({x, y});
    return v;
  };
  // Ends beyond the area are cut without losing the edge pixel: 5 to 20 in a 10-wide area still
  // reaches column 9, whereas an end inside the area stays excluded.
  std::vector<Pixel> column3;
  for (int y = 0; y < 10; ++y) column3.push_back({3, y});
  struct Case {
    int x1, y1, x2, y2;
    RECT area;
    std::vector<Pixel> want;
  } const cases[] = {
      {0, 0, 4, 2, wide, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
      {5, 5, 5, 5, wide, {}},
      {5, 5, 6, 5, wide, {{5, 5}}},
      {0, 0, 10, 0, wide, row(0, 0, 9)},
      {10, 0, 0, 0, wide, row(0, 1, 10)},
      {0, 0, 3, 3, wide, {{0, 0}, {1, 1}, {2, 2}}},
      {-5, 5, 5, 5, ten, row(5, 0, 4)},
      {5, 5, 20, 5, ten, row(5, 5, 9)},
      {15, 5, 5, 5, ten, row(5, 6, 9)},
      {12, 0, 2, 10, ten, {{9, 3}, {8, 4}, {7, 5}, {6, 6}, {5, 7}, {4, 8}, {3, 9}}},
      {3, -5, 3, 15, ten, column3},
  };
  for (const Case& k : cases) {
    std::vector<Pixel> got = LinePixels(k.x1, k.y1, k.x2, k.y2, k.area);
    std::vector<Pixel> want = k.want;
    // Puts the expected pixels into the scan order of LinePixels, so the cases can list them in
    // drawing order.
    std::sort(want.begin(), want.end(), [](Pixel a, Pixel b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
    EXPECT_EQ(got, want) << k.x1 << "," << k.y1 << " to " << k.x2 << "," << k.y2;
  }
}

TEST_F(MemImgShapes, ClippedLinesNeverWriteOutsideTheDrawArea) {
  std::mt19937 rng(111);
  SetArea(20, 20, 40, 44);
  for (int i = 0; i < 3000; ++i) {
    // Gives -70 to 129, so the ends fall on both sides of the area and inside it, and lines may
    // miss it altogether.
    const auto coord = [&] { return int(rng() % 200) - 70; };
    const int x1 = coord(), y1 = coord(), x2 = coord(), y2 = coord();
    MemImg_DrawLine(&image_, x1, y1, x2, y2, 0xFFFFFFFF);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (x < 20 || x >= 40 || y < 20 || y >= 44) {
          // The image is not cleared between lines, but the check after each one stops at the
          // first stray pixel, so the message names the line that wrote it.
          ASSERT_EQ(ReadPixel(image_, x, y), 0u) << x1 << "," << y1 << " to " << x2 << "," << y2;
        }
  }
  // Far-off ends still clip to defined points.
  MemImg_DrawLine(&image_, -2000000000, 30, 2000000000, 31, 0xFFFFFFFF);
  // The ends lie 4294967294 rows apart, more than a signed 32-bit difference can hold.
  MemImg_DrawLine(&image_, 30, -2147483647, 31, 2147483647, 0xFFFFFFFF);
  EXPECT_EQ(ReadPixel(image_, 20, 30), 0xFFFFFFFFu);
}

TEST_F(MemImgShapes, LineListClosesOutlinesBlendingEachCornerOnce) {
  CountPlots();
  // Each side starts where the previous one ends. As a line leaves out its end, each corner is
  // plotted by the side that starts there: 10 + 5 + 10 + 5 gives 30 plots on 30 pixels.
  const LINE_RECORD box[4] = {{10, 10, 20, 10, 1, 0}, {20, 10, 20, 15, 1, 0}, {20, 15, 10, 15, 1, 0}, {10, 15, 10, 10, 1, 0}};
  MemImg_DrawLineList(&image_, box, 0);
  MemImg_DrawLineList(&image_, box, -1);
  EXPECT_TRUE(Plots().empty());
  MemImg_DrawLineList(&image_, box, 4);
  const Counts plots = Plots();
  EXPECT_EQ(plots.size(), 30u);
  EXPECT_EQ(Total(plots), 30);
}

// ---------------------------------------------------------- circles, ovals

TEST_F(MemImgShapes, CirclePixelSetsAndPlots) {
  CountPlots();
  MemImg_DrawCircle(&image_, kC, kC, 0, 1, 0, 0, 0);
  // At radius 0 the outline plots the centre four times, while the filled circle below blends it
  // once.
  EXPECT_EQ(Plots(), (Counts{{{0, 0}, 4}}));
  MemImg_Clear(&image_, nullptr, 0);
  MemImg_DrawCircle(&image_, kC, kC, 0, 1, 1, 0, 0);
  EXPECT_EQ(Plots(), (Counts{{{0, 0}, 1}}));
  MemImg_Clear(&image_, nullptr, 0);
  MemImg_DrawCircle(&image_, kC, kC, 1, 1, 0, 0, 0);
  EXPECT_EQ(Plots(), (Counts{{{-1, 0}, 1}, {{1, 0}, 1}, {{0, -1}, 1}, {{0, 1}, 1}}));
  MemImg_Clear(&image_, nullptr, 0);
  MemImg_DrawCircle(&image_, kC, kC, 1, 1, 1, 0, 0);
  EXPECT_EQ(Keys(Plots()), RowsOf({{-1, 0, 0}, {0, -1, 1}, {1, 0, 0}}));
  MemImg_Clear(&image_, nullptr, 0);
  MemImg_DrawCircle(&image_, kC, kC, 2, 1, 1, 0, 0);
  EXPECT_EQ(Keys(Plots()), RowsOf({{-2, -1, 1}, {-1, -2, 2}, {0, -2, 2}, {1, -2, 2}, {2, -1, 1}}));
  MemImg_Clear(&image_, nullptr, 0);
  MemImg_DrawCircle(&image_, kC, kC, 3, 1, 0, 0, 0);
  Counts three = Plots();
  EXPECT_EQ(Total(three), 20);
  // The four pixels at (±2, ±2) are plotted twice, so 20 plots cover 16 pixels. Translucent
  // outlines show this, so the doubling is part of the expected result.
  for (const auto& [p, n] : three) EXPECT_EQ(n, std::abs(p.first) == 2 && std::abs(p.second) == 2 ? 2 : 1);
  MemImg_Clear(&image_, nullptr, 0);
  MemImg_DrawCircle(&image_, kC, kC, 5, 1, 0, 0, 0);
  EXPECT_EQ(Total(Plots()), 28);
  // Total and distinct pixels agree at 28, so unlike radius 3 this outline doubles nothing.
  EXPECT_EQ(Plots().size(), 28u);
}

TEST_F(MemImgShapes, FilledShapesBlendEachPixelOnce) {
  CountPlots();
  // The largest radius, 29, spans 3 to 61 in the image, so no row is clipped. This checks counts
  // alone; the pixel sets are compared in the neighbouring tests.
  for (int r = 0; r < 30; ++r) {
    MemImg_Clear(&image_, nullptr, 0);
    MemImg_DrawCircle(&image_, kC, kC, r, 1, 1, 0, 0);
    for (const auto& [p, n] : Plots()) ASSERT_EQ(n, 1) << "circle " << r;
  }
  for (int rx = 1; rx < 30; rx += 3)
    for (int ry = 1; ry < 30; ry += 2) {
      MemImg_Clear(&image_, nullptr, 0);
      MemImg_DrawOval(&image_, kC, kC, rx, ry, 1, 1, 0, 0);
      for (const auto& [p, n] : Plots()) ASSERT_EQ(n, 1) << "oval " << rx << " by " << ry;
    }
}

TEST_F(MemImgShapes, OvalPixelSets) {
  CountPlots();
  // Clears before drawing, since plots would otherwise add up across calls. This one returns the
  // covered set, the outline version below the counts.
  const auto filled = [&](int rx, int ry) {
    MemImg_Clear(&image_, nullptr, 0);
    MemImg_DrawOval(&image_, kC, kC, rx, ry, 1, 1, 0, 0);
    return Keys(Plots());
  };
  const auto outline = [&](int rx, int ry) {
    MemImg_Clear(&image_, nullptr, 0);
    MemImg_DrawOval(&image_, kC, kC, rx, ry, 1, 0, 0, 0);
    return Plots();
  };
  const std::set<Pixel> six = filled(6, 4);
  EXPECT_EQ(six, RowsOf({{-4, -2, 2}, {-3, -4, 4}, {-2, -5, 5}, {-1, -6, 6}, {0, -6, 6}, {1, -6, 6}, {2, -5, 5},
                         {3, -4, 4}, {4, -2, 2}}));
  EXPECT_EQ(six.size(), 89u);
  // The sign of a radius does not matter. The 4 by 6 set that follows is this one with x and y
  // exchanged, and likewise for 2 by 1 and 1 by 2.
  EXPECT_EQ(filled(-6, -4), six);
  EXPECT_EQ(filled(4, 6), RowsOf({{-6, -1, 1}, {-5, -2, 2}, {-4, -3, 3}, {-3, -3, 3}, {-2, -4, 4}, {-1, -4, 4}, {0, -4, 4},
                                  {1, -4, 4}, {2, -4, 4}, {3, -3, 3}, {4, -3, 3}, {5, -2, 2}, {6, -1, 1}}));
  EXPECT_EQ(filled(2, 1), RowsOf({{-1, 0, 0}, {0, -2, 2}, {1, 0, 0}}));
  EXPECT_EQ(filled(1, 2), RowsOf({{-2, 0, 0}, {-1, 0, 0}, {0, -1, 1}, {1, 0, 0}, {2, 0, 0}}));
  // At (±1, 0) the oval is still on the centre row, where its upper and lower halves meet, so
  // those two pixels are plotted twice. The same happens at (±9, 0) for 10 by 3.
  EXPECT_EQ(outline(2, 1), (Counts{{{-2, 0}, 1}, {{2, 0}, 1}, {{0, -1}, 1}, {{0, 1}, 1}, {{-1, 0}, 2}, {{1, 0}, 2}}));
  const Counts sixOutline = outline(6, 4);
  EXPECT_EQ(Total(sixOutline), 32);
  EXPECT_EQ(sixOutline.size(), 32u);
  const Counts ten = outline(10, 3);
  for (const auto& [p, n] : ten) EXPECT_EQ(n, p.second == 0 && std::abs(p.first) == 9 ? 2 : 1) << p.first << "," << p.second;
  // An oval with either radius 0 draws nothing, unlike a circle of radius 0, which plots its
  // centre.
  EXPECT_EQ(filled(0, 5), std::set<Pixel>{});
  EXPECT_EQ(Keys(outline(5, 0)), std::set<Pixel>{});
}

TEST_F(MemImgShapes, OvalsOfEqualRadiiAreCircles) {
  CountPlots();
  for (int r = 1; r <= 25; ++r)
    for (int fill : {0, 1}) {
      MemImg_Clear(&image_, nullptr, 0);
      MemImg_DrawCircle(&image_, kC, kC, r, 1, fill, 0, 0);
      const Counts circle = Plots();
      MemImg_Clear(&image_, nullptr, 0);
      MemImg_DrawOval(&image_, kC, kC, r, r, 1, fill, 0, 0);
      const Counts oval = Plots();
      // Compares pixels and not counts, because a circle outline may plot a pixel twice where the
      // oval plots it once. At radius 3 that is 20 plots against 16.
      ASSERT_EQ(Keys(oval), Keys(circle)) << r << " fill " << fill;
      for (const auto& [p, n] : oval) ASSERT_EQ(n, 1) << r;
    }
  MemImg_Clear(&image_, nullptr, 0);
  MemImg_DrawOval(&image_, kC, kC, 3, 3, 1, 0, 0, 0);
  EXPECT_EQ(Total(Plots()), 16);
}

TEST_F(MemImgShapes, OvalInsetsShiftTheRightAndLowerHalves) {
  CountPlots();
  MemImg_DrawOval(&image_, kC, kC, 6, 4, 1, 1, 0, 1);
  // The inset of 1 moves the lower half up one row: the run of row 2 lands on row 1, row 3 on row
  // 2 and row 4 on row 3, so row 4 is empty.
  EXPECT_EQ(Keys(Plots()), RowsOf({{-4, -2, 2}, {-3, -4, 4}, {-2, -5, 5}, {-1, -6, 6}, {0, -6, 6}, {1, -5, 5},
                                   {2, -4, 4}, {3, -2, 2}}));
  MemImg_Clear(&image_, nullptr, 0);
  MemImg_DrawOval(&image_, kC, kC, 2, 1, 1, 1, 1, 0);
  // The right half moves one column left, so row 0 ends at 1 instead of 2. Rows -1 and 1 were one
  // pixel wide and vanish, as their right end passes their left.
  EXPECT_EQ(Keys(Plots()), RowsOf({{0, -2, 1}}));
}

// The walk one try at a time, as its three moves are defined: the (m, n)
// positions it moves through.
std::vector<Pixel> ReferenceWalk(int64_t a, int64_t b) {
  // The walk goes from (a, 0) to (0, b), with m falling and n rising. P and Q choose the move, and
  // A gathers b per try until it amounts to a step of n.
  int64_t m = a, n = 0, P = 3 - 2 * a, Q = 3 - 4 * a, A = 0;
  const int64_t K = a * a / b;
  const auto tryShorter = [&] {
    A += b;
    // For 6 by 4, K is 9 and A runs 4, 8, 12, so n first rises on the third try and A keeps 3. One
    // subtraction is enough only while b <= a: then K >= b, and A + b stays below 2K.
    if (A >= K) A -= K, ++n;
  };
  std::vector<Pixel> out{{int(m), int(n)}};
  while (m > 0) {
    const int64_t m0 = m, n0 = n;
    // The updates use m and n after the move, so their order matters. For 2 by 1 the first try
    // leaves n at 0 and lifts P from -1 to 1; the next two changes of position give (1, 0) and (0,
    // 1).
    if (P < 0) {
      tryShorter();
      P += 4 * n + 2, Q += 4 * n;
    } else if (Q >= 0) {
      --m;
      P -= 4 * m, Q += 2 - 4 * m;
    } else {
      --m;
      tryShorter();
      P += 4 * (n - m) + 2, Q += 4 * (n - m) + 2;
    }
    // A try that does not raise n leaves the position as it was and is not recorded, so the path
    // can be compared with a walk that takes several tries in one step.
    if (m != m0 || n != n0) out.push_back({int(m), int(n)});
  }
  return out;
}

std::vector<Pixel> Walk(int64_t a, int64_t b) {
  OVAL_WALK w;
  OvalWalk_Start(&w, a, b);
  std::vector<Pixel> got{{int(w.m), int(w.n)}};
  // A step may leave the position unchanged, so the returned flag decides whether to record it.
  // The start is recorded before the loop, as in the reference.
  while (w.m > 0)
    if (OvalWalk_Step(&w) & OVAL_WALK_MOVED) got.push_back({int(w.m), int(w.n)});
  return got;
}

TEST_F(MemImgShapes, OvalWalkTakesItsTriesTogetherWithoutChangingItsPath) {
  // b stops at a because the reference walk needs b <= a.
  for (int64_t a = 1; a <= 70; ++a)
    for (int64_t b = 1; b <= a; ++b) {
      const std::vector<Pixel> got = Walk(a, b);
      ASSERT_EQ(got, ReferenceWalk(a, b)) << a << " by " << b;
      ASSERT_EQ(got.back(), Pixel(0, int(b))) << a << " by " << b;
    }
  // K is 1285714 here, so n rises about once in 183673 tries: a long run of tries for the walk to
  // take together.
  EXPECT_EQ(Walk(3000, 7), ReferenceWalk(3000, 7));
}

// ------------------------------------------------------------ refused cases

int g_requests = 0;
bool CountRequest(size_t) {
  ++g_requests;
  return true;
}

TEST_F(MemImgShapes, RefusedAndMissingShapesTouchNothing) {
  MemImg_DrawCircle(&image_, kC, kC, 1000000, 0xFFFFFFFF, 1, 0, 0);
  MemImg_DrawCircle(&image_, kC, kC, 1000000, 0xFFFFFFFF, 0, 0, 0);
  MemImg_DrawOval(&image_, kC, kC, 1000000, 5, 0xFFFFFFFF, 1, 0, 0);
  // One radius out of range is enough to refuse the oval. 46341 squared is 2147488281, just past
  // the largest signed 32-bit value.
  MemImg_DrawOval(&image_, kC, kC, 5, 46341, 0xFFFFFFFF, 0, 0, 0);
  // A filled circle wholly above the draw area asks for no row flags.
  SetArea(0, 32, kSize, kSize);
  const int live = GetTrackedMemoryAllocNum();
  g_requests = 0;
  // The hook is in place for just these two draws and is removed before the checks. Both shapes
  // cover rows 5 to 15, above the area that starts at row 32.
  SetTrackedMemoryRequestHook(&CountRequest);
  MemImg_DrawCircle(&image_, kC, 10, 5, 0xFFFFFFFF, 1, 0, 0);
  MemImg_DrawOval(&image_, kC, 10, 9, 5, 0xFFFFFFFF, 1, 0, 0);
  SetTrackedMemoryRequestHook(nullptr);
  EXPECT_EQ(g_requests, 0);
  EXPECT_EQ(GetTrackedMemoryAllocNum(), live);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) ASSERT_EQ(ReadPixel(image_, x, y), 0u);

  // A palette destination keeps its bytes.
  MEMIMG palette{};
  ASSERT_EQ(MemImg_Initialize(&palette, 16, 16, -1, 0, 1, 1, 0, 0, nullptr), 0);
  // The area set above begins at row 32, below this 16-row image. Without resetting it, each shape
  // would be clipped away and the check would prove nothing about palettes.
  SetArea(0, 0, 16, 16);
  MemImg_Clear(&palette, nullptr, 0);
  MemImg_DrawFillBox(&palette, nullptr, 0xFFFFFFFF);
  MemImg_DrawLine(&palette, 0, 0, 15, 9, 0xFFFFFFFF);
  MemImg_DrawCircle(&palette, 8, 8, 5, 0xFFFFFFFF, 1, 0, 0);
  MemImg_DrawOval(&palette, 8, 8, 6, 3, 0xFFFFFFFF, 0, 0, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(ReadPixel(palette, x, y), 0u) << x << "," << y;
  MemImg_Terminate(&palette);
}

// The walk's work grows with the radii, not with a^2 / b: the widest ovals
// take milliseconds (a few dozen under a sanitizer), where stepping every try
// would take seconds, counted in the thread's processor time.
TEST_F(MemImgShapes, TheWidestOvalAcrossTheAreaReturnsQuickly) {
  const double start = ThreadCpuSeconds();
  for (int fill : {0, 1}) {
    // Both directions are drawn, as the long radius may lie along x or y. The limit itself must
    // still be accepted.
    MemImg_DrawOval(&image_, kC, kC, MEMIMG_SHAPE_RADIUS_LIMIT, 1, 0xFFFFFFFF, fill, 0, 0);
    MemImg_DrawOval(&image_, kC, kC, 1, MEMIMG_SHAPE_RADIUS_LIMIT, 0xFFFFFFFF, fill, 0, 0);
  }
  EXPECT_LT(ThreadCpuSeconds() - start, 1.0);
  // Pixels at the left and top edges, in line with the centre, show that the wide and the tall
  // oval were really drawn and not refused, which would also be quick.
  EXPECT_EQ(ReadPixel(image_, 0, kC), 0xFFFFFFFFu);
  EXPECT_EQ(ReadPixel(image_, kC, 0), 0xFFFFFFFFu);
}

}  // namespace
