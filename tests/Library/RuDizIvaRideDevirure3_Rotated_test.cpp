// The rotated blit against a reference walk written from its formulas
// (single-precision corners and steps, samples startU + r rowU + k colU)
// and the scalar blend model: the box and the placement of the pixels, the
// mirrored draws through the transform blit, every variant, and the draws
// whose sizes and positions leave the 32-bit fixed point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Source/Library/Main/RuDizIvaRideDevirure3.h"
#include "Source/Library/Main/VrMath.h"
#include "Source/Library/Main/VrMemImg.h"
#include "Source/Library/Main/VrMemImg_BlendRows.h"
#include "tests/fixtures/MemImgBlendModel.h"

using namespace ViRer;
using namespace memimg_model;

namespace {

constexpr float kPi = 3.14159265358979f;

// The walk of a draw as its formulas give it, in 64-bit integers.
struct ReferenceWalk {
  // The box is half open: right and bottom are the first column and row outside it.
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  // Fixed point with 18 fraction bits, where 262144 is one source pixel. The start is the sample
  // at the box's top-left pixel; a row step moves down one line and a column step moves right by
  // one.
  int64_t startU = 0, startV = 0, rowU = 0, rowV = 0, colU = 0, colV = 0;
  int64_t width = 0, height = 0;
  // The source pixel that destination (px, py) shows, if any.
  bool Sample(int64_t px, int64_t py, int64_t& sx, int64_t& sy) const {
    if (px < left || px >= right || py < top || py >= bottom) return false;
    const int64_t u = startU + (py - top) * rowU + (px - left) * colU;
    const int64_t v = startV + (py - top) * rowV + (px - left) * colV;
    // Tested on the fixed-point values, so a sample slightly left of the source (u = -1) is
    // rejected before the shift could turn it into column -1.
    if (u < 0 || v < 0 || u >= width * 262144 || v >= height * 262144) return false;
    // Dropping the fraction rounds down: u = 655360 is 2.5 and shows column 2.
    sx = u >> 18, sy = v >> 18;
    return true;
  }
};

// Turns the corners to find the box, then maps the box's pixels back into the source to find the
// start and the steps. The mixture of float products and truncating integer casts is part of the
// reference; computing in double would move samples near pixel edges.
ReferenceWalk Walk(int w, int h, int x, int y, float angle, float scaleX, float scaleY, const RECT& area) {
  float s, c;
  SinCosF(-angle, &s, &c);
  // Sine and cosine of the opposite angle serve the way back from destination to source, those of
  // the angle itself serve the corners.
  const int64_t ci = static_cast<int64_t>(c * 262144.0f), si = static_cast<int64_t>(s * 262144.0f);
  SinCosF(angle, &s, &c);
  const int64_t cq = static_cast<int64_t>(c * 262144.0f), sq = static_cast<int64_t>(s * 262144.0f);
  const float hw = (float(w) * scaleX) * 0.5f, hh = (float(h) * scaleY) * 0.5f;
  const float a1 = float(cq) * hw, a2 = float(sq) * hh, a3 = float(cq) * hh, a4 = float(sq) * hw;
  // Offsets of the turned corners from the centre. Opposite corners differ only in sign, so four
  // values describe all four corners.
  const int64_t k1 = int64_t(a1 - a2), k2 = int64_t(a3 + a4), k3 = int64_t(a1 + a2), k4 = int64_t(a3 - a4);
  const int64_t X = int64_t{x} * 262144, Y = int64_t{y} * 262144;
  // In the order top-left, top-right, bottom-left, bottom-right. For a 4 x 4 source at (10, 10)
  // with no turn, every offset is 524288 (two pixels), giving corners at 8 and 12.
  const int64_t xs[4] = {X - k1, X + k3, X - k3, X + k1}, ys[4] = {Y - k2, Y - k4, Y + k4, Y + k2};
  ReferenceWalk walk;
  walk.width = w, walk.height = h;
  // The margins of 2 before and 4 after allow for rounding; samples outside the source are
  // rejected later. Corners at 8 and 12 give the box 6 to 16, which is then cut to the draw area.
  walk.left = std::clamp<int64_t>(*std::min_element(xs, xs + 4) / 262144 - 2, area.left, area.right);
  walk.right = std::clamp<int64_t>(*std::max_element(xs, xs + 4) / 262144 + 4, area.left, area.right);
  walk.top = std::clamp<int64_t>(*std::min_element(ys, ys + 4) / 262144 - 2, area.top, area.bottom);
  walk.bottom = std::clamp<int64_t>(*std::max_element(ys, ys + 4) / 262144 + 4, area.top, area.bottom);
  // An empty box keeps zero steps, and Sample finds nothing in it. Leaving here also keeps the
  // division by rows below from dividing by zero.
  if (walk.left == walk.right || walk.top == walk.bottom) return walk;
  // The way back for one pixel: turn about (x, y), undo the scale, then add the source's centre.
  // The centre is w >> 1, so a width of 5 has it at column 2.
  auto u = [&](int64_t px, int64_t py) {
    return int64_t(float((px - x) * ci - (py - y) * si) / scaleX) + int64_t{w >> 1} * 262144;
  };
  auto v = [&](int64_t px, int64_t py) {
    return int64_t(float((py - y) * ci + (px - x) * si) / scaleY) + int64_t{h >> 1} * 262144;
  };
  const int64_t rows = walk.bottom - walk.top;
  // For the 4 x 4 source above, column 6 gives (6 - 10 + 2) pixels = -2, so columns 6 and 7 fall
  // outside the source and column 8 is the first to show it.
  walk.startU = u(walk.left, walk.top), walk.startV = v(walk.left, walk.top);
  // The row step is the whole way from top to bottom divided by the rows, not the exact slope. The
  // truncated remainder is part of the walk and can decide a pixel far down the box.
  walk.rowU = (u(walk.left, walk.bottom) - walk.startU) / rows;
  walk.rowV = (v(walk.left, walk.bottom) - walk.startV) / rows;
  // The column step comes straight from the sine and cosine, unlike the averaged row step.
  walk.colU = int64_t(float(cq) / scaleX);
  walk.colV = int64_t(float(si) / scaleY);
  return walk;
}

// Row by row, so pixel (x, y) is element y * width + x; comparing two such lists compares whole
// pictures.
std::vector<uint32_t> Pixels(const MEMIMG& image) {
  std::vector<uint32_t> all;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) all.push_back(ReadPixel(image, x, y));
  return all;
}

// A 32-bit source of distinct pixels over a 24 x 24 destination.
class MemImgRotated : public MemImgDrawFixture {
 protected:
  void SetUp() override {
    MemImgDrawFixture::SetUp();
    destination_ = MEMIMG{};
    ASSERT_EQ(MemImg_Create(&destination_, 24, 24, 1), 0);
    // The background's top byte is 0x11 and that of a source pixel 0x80, so the two cannot be
    // confused.
    MemImg_Clear(&destination_, nullptr, 0x11223344);
    area_ = {0, 0, 24, 24};
    MemImg_SetDrawArea(&area_);
  }
  void TearDown() override {
    // The images go before the base fixture is torn down, in the reverse order of SetUp.
    MemImg_Terminate(&source_);
    MemImg_Terminate(&destination_);
    MemImgDrawFixture::TearDown();
  }
  void MakeSource(int w, int h) {
    // Frees the previous source, so a test may call this more than once.
    MemImg_Terminate(&source_);
    source_ = MEMIMG{};
    ASSERT_EQ(MemImg_Create(&source_, w, h, 1), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) WritePixel(source_, x, y, 0x80000000u | uint32_t(y) << 8 | uint32_t(x));
  }
  // Drawn on the background, every pixel shows its reference sample or
  // the background.
  void DrawAndExpectReferencePicture(int x, int y, float angle, float scaleX, float scaleY) {
    // Clearing first makes the result independent of earlier draws. The reference is cut to area_,
    // so that must still be the draw area in force.
    MemImg_Clear(&destination_, nullptr, 0x11223344);
    MemImg_DrawRotated(&destination_, &source_, x, y, angle, scaleX, scaleY, 0, 0, 0, nullptr);
    const ReferenceWalk walk = Walk(source_.width, source_.height, x, y, angle, scaleX, scaleY, area_);
    for (int py = 0; py < 24; ++py)
      for (int px = 0; px < 24; ++px) {
        int64_t sx, sy;
        const uint32_t want =
            walk.Sample(px, py, sx, sy) ? ReadPixel(source_, int(sx), int(sy)) : 0x11223344u;
        // The assertion ends the helper at the first wrong pixel instead of reporting up to 576 of
        // them.
        ASSERT_EQ(ReadPixel(destination_, px, py), want) << px << "," << py;
      }
  }
  MEMIMG source_{}, destination_{};
  RECT area_{};
};

TEST_F(MemImgRotated, FourByFourLandsTwoLeftAndAboveTheCentre) {
  MakeSource(4, 4);
  MemImg_DrawRotated(&destination_, &source_, 10, 10, 0.0f, 1.0f, 1.0f, 0, 0, 0, nullptr);
  for (int py = 0; py < 24; ++py)
    for (int px = 0; px < 24; ++px) {
      // The expected square is written out by hand and not taken from Walk, so this test also
      // guards against an error shared by the reference and the draw. Half of 4 is 2, hence
      // columns and rows 8 to 11.
      const bool inside = px >= 8 && px < 12 && py >= 8 && py < 12;
      ASSERT_EQ(ReadPixel(destination_, px, py), inside ? ReadPixel(source_, px - 8, py - 8) : 0x11223344u)
          << px << "," << py;
    }
}

// The box (6, 6, 16, 16) shows in the draw areas that it reaches: the row
// table is written only when the clipped box is not empty.
TEST_F(MemImgRotated, TheBoxOfFourByFourIsSixToSixteen) {
  MakeSource(4, 4);
  struct Case {
    RECT area;
    bool reached;
  };
  // Each pair stands on either side of one edge: an area that begins at column 16 misses the box
  // and one that begins at 15 meets it in a single column. The other pairs do the same for the
  // left, bottom and top edges.
  const Case cases[] = {{{16, 0, 24, 24}, false}, {{15, 0, 24, 24}, true}, {{0, 0, 6, 24}, false},
                        {{0, 0, 7, 24}, true},    {{0, 16, 24, 24}, false}, {{0, 15, 24, 24}, true},
                        {{0, 0, 24, 6}, false},   {{0, 0, 24, 7}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.area.left << "," << c.area.top << "," << c.area.right << "," << c.area.bottom);
    // Without this, an entry left by the previous case would look like a write by this one.
    std::fill(MemImgRotSrcRowTable.begin(), MemImgRotSrcRowTable.end(), nullptr);
    MemImg_SetDrawArea(&c.area);
    MemImg_DrawRotated(&destination_, &source_, 10, 10, 0.0f, 1.0f, 1.0f, 0, 0, 0, nullptr);
    // Row 3, the last of the source, stands for the whole table. The table may still be empty
    // before any draw has filled it, so that is asked before indexing.
    const bool written = !MemImgRotSrcRowTable.empty() && MemImgRotSrcRowTable[3] == source_.pixels + 3 * source_.base->pitch;
    EXPECT_EQ(written, c.reached);
  }
}

TEST_F(MemImgRotated, FiveByFiveHasItsCentreOnThePoint) {
  MakeSource(5, 5);
  MemImg_DrawRotated(&destination_, &source_, 10, 10, 0.0f, 1.0f, 1.0f, 0, 0, 0, nullptr);
  // An odd size has a middle pixel: 5 >> 1 is 2, so source (2, 2) lies on (10, 10) and the picture
  // covers columns 8 to 12, two on either side.
  EXPECT_EQ(ReadPixel(destination_, 10, 10), ReadPixel(source_, 2, 2));
  EXPECT_EQ(ReadPixel(destination_, 8, 10), ReadPixel(source_, 0, 2));
  EXPECT_EQ(ReadPixel(destination_, 12, 10), ReadPixel(source_, 4, 2));
  EXPECT_EQ(ReadPixel(destination_, 7, 10), 0x11223344u);
  EXPECT_EQ(ReadPixel(destination_, 13, 10), 0x11223344u);
}

// At a quarter turn the source's x axis points down: its top-left pixel
// lands on the corner (11, 8) and its top row runs down column 11.
TEST_F(MemImgRotated, QuarterTurnPointsTheXAxisDown) {
  // Different width and height show whether the axes were exchanged.
  MakeSource(4, 2);
  DrawAndExpectReferencePicture(10, 10, kPi / 2, 1.0f, 1.0f);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(ReadPixel(destination_, 11, 8 + c), ReadPixel(source_, c, 0)) << c;
  // The second source row lies to the left of the first: a turn in the other direction would put
  // it on the right.
  for (int c = 0; c < 4; ++c) EXPECT_EQ(ReadPixel(destination_, 10, 8 + c), ReadPixel(source_, c, 1)) << c;
}

TEST_F(MemImgRotated, TurnedAndScaledDrawsFollowTheWalk) {
  MakeSource(7, 5);
  struct Case {
    int x, y;
    float angle, scaleX, scaleY;
  };
  // The cases cover a plain turn, a negative angle with unequal scales, an enlarged picture cut
  // off at the destination's edges, a mirror made by a negative scaleX, and a reduction that skips
  // source pixels.
  const Case cases[] = {{11, 12, 0.5236f, 1.0f, 1.0f}, {12, 11, -2.0f, 1.7f, 0.6f}, {3, 20, 4.0f, 2.5f, 2.5f},
                        {12, 12, 1.0f, -1.3f, 0.8f}, {12, 12, 0.3f, 0.4f, 0.4f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " " << c.scaleX << " " << c.scaleY);
    DrawAndExpectReferencePicture(c.x, c.y, c.angle, c.scaleX, c.scaleY);
  }
}

// Mirrored draws are the transform blit's picture of the swapped corners.
TEST_F(MemImgRotated, MirroredDrawsGoThroughTheTransformBlit) {
  MakeSource(4, 4);
  struct Case {
    int turnX, turnY;
    POINT points[4];
  };
  // Corners at angle 0: TL (8, 8), TR (12, 8), BL (8, 12), BR (12, 12).
  const Case cases[] = {{1, 0, {{12, 8}, {8, 8}, {12, 12}, {8, 12}}},
                        {0, 1, {{8, 12}, {12, 12}, {8, 8}, {12, 8}}},
                        {1, 1, {{12, 12}, {8, 12}, {12, 8}, {8, 8}}}};
  // Drawn by the transform blit alone, on the same background and with the same draw area, so the
  // two pictures can be compared whole.
  MEMIMG expected{};
  ASSERT_EQ(MemImg_Create(&expected, 24, 24, 1), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.turnX << c.turnY);
    MemImg_Clear(&destination_, nullptr, 0x11223344);
    MemImg_Clear(&expected, nullptr, 0x11223344);
    MemImg_DrawRotated(&destination_, &source_, 10, 10, 0.0f, 1.0f, 1.0f, 0, c.turnX, c.turnY, nullptr);
    MemImg_DrawTransform(&expected, &source_, c.points, 0, nullptr);
    EXPECT_EQ(Pixels(destination_), Pixels(expected));
  }
  MemImg_Clear(&destination_, nullptr, 0x11223344);
  MemImg_DrawRotated(&destination_, &source_, 10, 10, 0.0f, 1.0f, 1.0f, 0, 1, 0, nullptr);
  // A fixed point that the comparison above cannot give, since two blank pictures would agree as
  // well. The first source pixel lies on column 12 itself, a column that the unmirrored 4 x 4 draw
  // leaves as background.
  EXPECT_EQ(ReadPixel(destination_, 12, 8), ReadPixel(source_, 0, 0));
  // Not a member of the fixture, so TearDown does not free it.
  MemImg_Terminate(&expected);
}

// Alpha at 255 is the copy, at 0 it draws nothing, as do modes 5 to 9.
TEST_F(MemImgRotated, ParameterEndsOfAlphaAndModesWithoutACase) {
  MakeSource(7, 5);
  // Drawn before a blend mode is set in this test; its picture is the copy that alpha at 255 has
  // to equal.
  MemImg_DrawRotated(&destination_, &source_, 12, 12, 0.7f, 1.5f, 1.2f, 0, 0, 0, nullptr);
  const std::vector<uint32_t> copied = Pixels(destination_);
  MemImg_Clear(&destination_, nullptr, 0x11223344);
  const std::vector<uint32_t> background = Pixels(destination_);
  MemImg_SetDrawBlendMode(1, 255);
  MemImg_DrawRotated(&destination_, &source_, 12, 12, 0.7f, 1.5f, 1.2f, 0, 0, 0, nullptr);
  EXPECT_EQ(Pixels(destination_), copied);
  MemImg_Clear(&destination_, nullptr, 0x11223344);
  for (int mode : {1, 2, 5, 6, 7, 8, 9, 12, -1}) {
    // Modes 1 and 2 get the parameter at which they draw nothing. The others get 128, so that a
    // blank result comes from the mode and not from a zero parameter. 12 and -1 stand for values
    // outside the range of modes.
    MemImg_SetDrawBlendMode(mode, mode == 1 || mode == 2 ? 0 : 128);
    MemImg_DrawRotated(&destination_, &source_, 12, 12, 0.7f, 1.5f, 1.2f, 0, 0, 0, nullptr);
    // The destination is not cleared between modes: a mode that draws also makes the ones after it
    // fail, and the first number reported is the one to look at.
    EXPECT_EQ(Pixels(destination_), background) << mode;
  }
}

// A draw outside the draw area, refused draws and a mirrored draw leave the
// row tables (and the refused destinations) as they were.
TEST_F(MemImgRotated, DrawsThatReachNoPixelLeaveTheRowTables) {
  MakeSource(7, 5);
  MEMIMG graph{}, other{}, palette{}, alpha{}, narrow{};
  ASSERT_EQ(MemImg_Create(&graph, 7, 5, 2), 0);
  ASSERT_EQ(MemImg_Create(&other, 3, 9, 1), 0);
  ASSERT_EQ(MemImg_Initialize(&palette, 24, 24, -1, 0, 1, 1, 0, 0, nullptr), 0);
  ASSERT_EQ(MemImg_Initialize(&alpha, 24, 24, -1, 0, 1, 0, 1, 0, nullptr), 0);
  ASSERT_EQ(MemImg_Create(&narrow, 3, 9, 0), 0);
  // Fills both row tables from a 7 x 5 source and graph, which gives the later draws something to
  // disturb.
  MemImg_DrawRotated(&destination_, &source_, 12, 12, 0.4f, 1.0f, 1.0f, 0, 0, 0, &graph);
  // Copies, so that they can be compared after the globals may have been rewritten.
  const std::vector<const BYTE*> rows = MemImgRotSrcRowTable, graphRows = MemImgRotBlendRowTable;
  // At x = 40 the turned 3 x 9 box lies wholly to the right of the 24 columns. The source differs
  // in size and memory from the first one, so a rewritten table would be noticed.
  MemImg_DrawRotated(&destination_, &other, 40, 12, 0.4f, 1.0f, 1.0f, 0, 0, 0, &graph);
  MemImg_DrawRotated(&destination_, &other, 12, 12, 0.4f, 1.0f, 1.0f, 0, 1, 0, nullptr);
  // Destinations with a palette or an alpha channel, colour types that differ.
  const std::vector<uint32_t> before = Pixels(destination_), paletteBefore = Pixels(palette),
                              alphaBefore = Pixels(alpha);
  // Three refusals in turn: a destination with a palette, one with an alpha channel, and a source
  // whose colour type differs from the destination's.
  MemImg_DrawRotated(&palette, &other, 12, 12, 0.4f, 1.0f, 1.0f, 0, 0, 0, nullptr);
  MemImg_DrawRotated(&alpha, &other, 12, 12, 0.4f, 1.0f, 1.0f, 0, 0, 0, nullptr);
  MemImg_DrawRotated(&destination_, &narrow, 12, 12, 0.4f, 1.0f, 1.0f, 0, 0, 0, nullptr);
  EXPECT_EQ(MemImgRotSrcRowTable, rows);
  EXPECT_EQ(MemImgRotBlendRowTable, graphRows);
  EXPECT_EQ(Pixels(palette), paletteBefore);
  EXPECT_EQ(Pixels(alpha), alphaBefore);
  EXPECT_EQ(Pixels(destination_), before);
  for (MEMIMG* m : {&graph, &other, &palette, &alpha, &narrow}) MemImg_Terminate(m);
}

// A blend graph is read at the source's pixels: one narrower or lower than
// the source draws nothing; one of the source's size draws.
TEST_F(MemImgRotated, ABlendGraphThatDoesNotCoverTheSourceDrawsNothing) {
  MakeSource(7, 5);
  // Set before the draws so that the graph of the right size gives a visible change.
  MemImg_SetBlendGraphParam(128, 255);
  const std::vector<uint32_t> background = Pixels(destination_);
  struct Case {
    int w, h;
    bool draws;
  };
  // One column too narrow, one row too low, and exactly the source's size: the smallest steps
  // across the limit.
  for (const Case& c : {Case{6, 5, false}, Case{7, 4, false}, Case{7, 5, true}}) {
    MEMIMG graph{};
    ASSERT_EQ(MemImg_Create(&graph, c.w, c.h, 2), 0);
    // A uniform graph, so the outcome depends on its size and not on its content.
    MemImg_Clear(&graph, nullptr, 255);
    MemImg_Clear(&destination_, nullptr, 0x11223344);
    MemImg_DrawRotated(&destination_, &source_, 12, 12, 0.3f, 1.0f, 1.0f, 0, 0, 0, &graph);
    // Asks whether the picture changed at all; the values of blended pixels are checked against
    // the model in the variant tests.
    EXPECT_EQ(Pixels(destination_) != background, c.draws) << c.w << "x" << c.h;
    MemImg_Terminate(&graph);
  }
}

// ------------------------------------------------------------ every variant

void ExpectEveryVariantAgreesWithTheModel(float angle, float scaleX, float scaleY) {
  // The fixed seed gives the same scenes in every run, so a failing variant can be repeated.
  std::mt19937 rng(4242);
  MemImg_SetBlendGraphParam(60, 100);
  // Leaves out columns 0 and 15 of the 16 columns compared below, so a draw that goes past the
  // area's left or right edge is caught.
  const RECT area = {1, 0, 15, 12};
  for (const Variant& v : AllVariants()) {
    SCOPED_TRACE(testing::Message() << "type " << v.colorType << " pal " << v.palette << " alpha " << v.alpha
                                    << " trans " << v.trans << " graph " << v.graph << " bright " << v.bright
                                    << " mode " << v.mode << " p " << v.p);
    // A new scene for each variant: no blended result carries over into the next one.
    Scene scene(v, 7, 5, rng);
    MemImg_SetDrawArea(&area);
    MemImg_SetDrawBlendMode(v.mode, v.p);
    MemImg_SetDrawBright(v.bright ? 0x40C0FE : 0xAAFFFFFF);
    // The picture from before the draw is needed twice, as the expected value where nothing is
    // drawn and as the background that the model blends with.
    const std::vector<uint32_t> before = Pixels(scene.destination);
    MemImg_DrawRotated(&scene.destination, &scene.source, 8, 6, angle, scaleX, scaleY, v.trans, 0, 0,
                       v.graph ? &scene.graph : nullptr);
    const ModelSetup model = scene.Model(v);
    const ReferenceWalk walk = Walk(7, 5, 8, 6, angle, scaleX, scaleY, area);
    // Rows and columns outside the draw area are compared too, so that stray writes show.
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        uint32_t want = before[y * 16 + x];
        int64_t sx64, sy64;
        if (walk.Sample(x, y, sx64, sy64)) {
          const int sx = int(sx64), sy = int(sy64);
          // What the model takes as a source pixel: the palette index byte with a palette, the
          // full 32 bits for colour type 1, and otherwise the low 16 bits, as the upper half does
          // not belong to the pixel.
          const uint32_t raw = v.palette ? scene.source.pixels[sy * scene.source.base->pitch + sx]
                                         : ReadPixel(scene.source, sx, sy) & (v.colorType == 1 ? ~0u : 0xFFFFu);
          // Alpha and graph are read at the source position, not at the destination's, so they
          // turn together with the picture.
          want = ModelPixel(model, raw, scene.AlphaAt(sx, sy), ReadPixel(scene.graph, sx, sy), want);
        }
        ASSERT_EQ(ReadPixel(scene.destination, x, y), want) << "at " << x << "," << y;
      }
  }
}

TEST_F(MemImgRotated, EveryVariantAgreesWithTheModel) { ExpectEveryVariantAgreesWithTheModel(0.6f, 1.4f, 0.9f); }
// The same variants on the portable loops, with another angle and a negative scaleX, so that the
// steps also run in other directions.
TEST_F(MemImgRotated, EveryVariantAgreesWithTheModelOnThePortableLoops) {
  // Has to come before the draws, since it selects the loops they use.
  memimg::SetPortableLoops(true);
  ExpectEveryVariantAgreesWithTheModel(-2.5f, -1.2f, 1.6f);
}

// ------------------------------------------------------------ beyond 32 bits

// A source taller than the old 4096-row tables, a draw at x = 100000 whose
// left part reaches the screen, and the scales and angles that have no
// picture.
TEST_F(MemImgRotated, TallSourcesAndFarPositionsDrawAsTheWalkSays) {
  MakeSource(3, 5000);
  // Its top end turned onto the screen, 2500 rows above its centre.
  DrawAndExpectReferencePicture(-485, 2460, 0.2f, 1.0f, 1.0f);
  // Keeps the comparison from passing on two blank pictures. The top end lies about 2500 * sin 0.2
  // = 497 right of the centre and 2500 * cos 0.2 = 2450 above it, so it arrives near (12, 10).
  EXPECT_NE(Pixels(destination_), std::vector<uint32_t>(24 * 24, 0x11223344u));
  // One entry for each source row, also for rows that the draw area does not reach; the last one
  // is checked next.
  EXPECT_GE(MemImgRotSrcRowTable.size(), 5000u);
  EXPECT_EQ(MemImgRotSrcRowTable[4999], source_.pixels + int64_t{4999} * source_.base->pitch);

  MemImg_Clear(&destination_, nullptr, 0x11223344);
  // In 18-bit fixed point x = 100000 is 26214400000, far above the 32-bit limit of 2147483647.
  // Half the width is 100005, so the picture starts at column -5.
  MakeSource(200010, 2);
  MemImg_DrawRotated(&destination_, &source_, 100000, 10, 0.0f, 1.0f, 1.0f, 0, 0, 0, nullptr);
  // Column px shows source column px - 100000 + 100005.
  for (int px = 0; px < 24; ++px) {
    EXPECT_EQ(ReadPixel(destination_, px, 9), ReadPixel(source_, px + 5, 0)) << px;
    EXPECT_EQ(ReadPixel(destination_, px, 10), ReadPixel(source_, px + 5, 1)) << px;
  }
  // Over 100003 columns even this small angle lifts the left end by about ten lines, from 12 to
  // near 2, so an error in the steps that is invisible nearby would show here.
  DrawAndExpectReferencePicture(100003, 12, 0.0001f, 1.0f, 3.0f);
}

TEST_F(MemImgRotated, ScalesAndAnglesWithoutAPictureDrawNothing) {
  MakeSource(7, 5);
  const std::vector<uint32_t> background = Pixels(destination_);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    int x;
    float angle, scaleX, scaleY;
  };
  // Zero scales, angles and scales that are not finite, scales that are finite but too large or
  // too small, and a centre at the largest int, where adding the box's margin would overflow 32
  // bits.
  const Case cases[] = {{12, 0.3f, 0.0f, 1.0f},  {12, 0.3f, 1.0f, 0.0f}, {12, nan, 1.0f, 1.0f},
                        {12, inf, 1.0f, 1.0f},   {12, 0.3f, nan, 1.0f},  {12, 0.3f, 1.0f, inf},
                        {12, 0.3f, 1e30f, 1e30f}, {12, 0.3f, 1e-30f, 1e-30f}, {2147483647, 0.3f, 1.0f, 1.0f}};
  for (const Case& c : cases) {
    // Unmirrored and mirrored draws take different routes, the rotated walk and the transform
    // blit, and both have to refuse these values.
    for (int turn : {0, 1}) {
      MemImg_DrawRotated(&destination_, &source_, c.x, 12, c.angle, c.scaleX, c.scaleY, 0, turn, 0, nullptr);
      // No clearing between cases, because each one has to leave the background as it found it.
      EXPECT_EQ(Pixels(destination_), background) << c.angle << " " << c.scaleX << " " << c.scaleY << " " << turn;
    }
  }
}

}  // namespace
