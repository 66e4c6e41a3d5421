// The plain and the scaled blit against the scalar model of the blend rules
// (tests/fixtures/MemImgBlendModel.h): every pixel format,
// source kind, blend mode and option on small random images; then the listed
// values, the mappings of the scaled blit and the sizes that overflow 32 bits.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Source/Library/Main/VrMemImg.h"
#include "Source/Library/Main/VrMemImg_Blend.h"
#include "Source/Library/Main/VrMemImg_BlendRows.h"
#include "tests/fixtures/MemImgBlendModel.h"

using namespace ViRer;
using namespace memimg_model;

namespace {

class MemImgDraw : public MemImgDrawFixture {};

// Draws a random 7 x 5 source at (3, 2) for each variant and compares the 16 x 12 destination
// pixels with the model. Only columns 3 to 9 and rows 2 to 6 may change, so the border also shows
// writes outside the source's rectangle.
void ExpectEveryVariantAgreesWithTheModel() {
  // One generator with a fixed seed runs through the whole loop, so a variant's images depend on
  // the variants before it. Skipping or reordering variants changes the pictures of those that
  // follow.
  std::mt19937 rng(12345);
  MemImg_SetBlendGraphParam(60, 100);
  for (const Variant& v : AllVariants()) {
    SCOPED_TRACE(testing::Message() << "type " << v.colorType << " pal " << v.palette << " alpha " << v.alpha
                                    << " trans " << v.trans << " graph " << v.graph << " bright " << v.bright
                                    << " mode " << v.mode << " p " << v.p);
    Scene scene(v, 7, 5, rng);
    // Blend mode, strength and brightness are library state rather than arguments of the draw, so
    // they must be set again for each variant before drawing.
    MemImg_SetDrawBlendMode(v.mode, v.p);
    // The case without brightening has white in its low 24 bits and a set top byte, unlike the
    // plain 0xFFFFFF of the scaled run.
    MemImg_SetDrawBright(v.bright ? 0x40C0FE : 0xAAFFFFFF);
    // Taken before the draw, because the blend rules need the old destination value and the draw
    // overwrites it.
    std::vector<uint32_t> before(16 * 12);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) before[y * 16 + x] = ReadPixel(scene.destination, x, y);
    MemImg_Draw(&scene.destination, &scene.source, 3, 2, v.trans, v.graph ? &scene.graph : nullptr);
    const ModelSetup model = scene.Model(v);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        const int sx = x - 3, sy = y - 2;
        uint32_t want = before[y * 16 + x];
        if (sx >= 0 && sx < 7 && sy >= 0 && sy < 5) {
          // The model wants the stored value: a palette index found through the pitch, the full 32
          // bits for type 1, or the low 16 bits otherwise. Alpha is handed over separately.
          const uint32_t raw = v.palette ? scene.source.pixels[sy * scene.source.base->pitch + sx]
                                         : ReadPixel(scene.source, sx, sy) & (v.colorType == 1 ? ~0u : 0xFFFFu);
          // The last argument is still the old destination pixel; the result then replaces it as
          // the expected value.
          want = ModelPixel(model, raw, scene.AlphaAt(sx, sy), ReadPixel(scene.graph, sx, sy), want);
        }
        ASSERT_EQ(ReadPixel(scene.destination, x, y), want) << "at " << x << "," << y;
      }
  }
}

// Works like the unscaled check, but recomputes for each destination pixel which source pixel the
// stretch should show there, then gives that pixel to the model.
void ExpectScaledVariantsAgreeWithTheModel() {
  std::mt19937 rng(777);
  MemImg_SetBlendGraphParam(30, 200);
  for (const Variant& v : AllVariants()) {
    // Strength has its own coverage in the plain blit, so only 128 and 255 are repeated here.
    if (v.p != 128 && v.p != 255) continue;
    SCOPED_TRACE(testing::Message() << "type " << v.colorType << " pal " << v.palette << " alpha " << v.alpha
                                    << " trans " << v.trans << " graph " << v.graph << " mode " << v.mode);
    Scene scene(v, 5, 3, rng);
    MemImg_SetDrawBlendMode(v.mode, v.p);
    MemImg_SetDrawBright(v.bright ? 0x80FF10 : 0xFFFFFF);
    std::vector<uint32_t> before(16 * 12);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) before[y * 16 + x] = ReadPixel(scene.destination, x, y);
    const RECT rect = {13, 1, 2, 9};  // 11 x 8, mirrored horizontally
    MemImg_DrawScaled(&scene.destination, &scene.source, &rect, v.trans, v.graph ? &scene.graph : nullptr);
    const ModelSetup model = scene.Model(v);
    // Steps are destination pixels per source pixel with 16 fractional bits, rounded down: 720896
    // / 5 = 144179 and 524288 / 3 = 174762.
    const int64_t xStep = 11 * 65536 / 5, yStep = 8 * 65536 / 3;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        uint32_t want = before[y * 16 + x];
        if (x >= 2 && x < 13 && y >= 1 && y < 9) {
          // The offset from the rectangle's left edge is divided by the step and counted back from
          // the last column, as the picture is mirrored. At x = 5, 196608 / 144179 gives 1, so
          // column 3 is shown; x = 2 shows column 4 and x = 12 column 0.
          const int sx = 4 - static_cast<int>((x - 2) * 65536 / xStep);
          const int sy = static_cast<int>((y - 1) * 65536 / yStep);
          const uint32_t raw = v.palette ? scene.source.pixels[sy * scene.source.base->pitch + sx]
                                         : ReadPixel(scene.source, sx, sy) & (v.colorType == 1 ? ~0u : 0xFFFFu);
          want = ModelPixel(model, raw, scene.AlphaAt(sx, sy), ReadPixel(scene.graph, sx, sy), want);
        }
        ASSERT_EQ(ReadPixel(scene.destination, x, y), want) << "at " << x << "," << y;
      }
  }
}

TEST_F(MemImgDraw, EveryVariantAgreesWithTheModel) { ExpectEveryVariantAgreesWithTheModel(); }
TEST_F(MemImgDraw, ScaledVariantsAgreeWithTheModelThroughTheMapping) { ExpectScaledVariantsAgreeWithTheModel(); }

// The same with the per-pixel loops alone, which also serve builds without
// the row kernels.
TEST_F(MemImgDraw, EveryVariantAgreesWithTheModelOnThePortableLoops) {
  // Set before the helper runs, so that all of its draws take the per-pixel loops.
  memimg::SetPortableLoops(true);
  ExpectEveryVariantAgreesWithTheModel();
}
TEST_F(MemImgDraw, ScaledVariantsAgreeWithTheModelOnThePortableLoops) {
  memimg::SetPortableLoops(true);
  ExpectScaledVariantsAgreeWithTheModel();
}

// `draw` into the scene's destination with the row kernels and into a copy
// of it with the per-pixel loops: the two pictures agree bit for bit.
template <class Draw>
void ExpectBothPathsAgree(Scene& scene, int colorType, Draw&& draw) {
  // The switch must be off on entry, since the first draw goes ahead without clearing it. The
  // callable runs twice on different targets, so it must leave the source images as they were.
  const int width = scene.destination.width, height = scene.destination.height;
  MEMIMG copy{};
  ASSERT_EQ(MemImg_Create(&copy, width, height, colorType), 0);
  // The copy has to be filled before the first draw: blending reads the destination, so both paths
  // need the same starting picture.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) WritePixel(copy, x, y, ReadPixel(scene.destination, x, y));
  draw(&scene.destination);
  memimg::SetPortableLoops(true);
  draw(&copy);
  // Switched back before the comparison, because a failing ASSERT_EQ returns at once and would
  // leave the per-pixel loops on for later draws.
  memimg::SetPortableLoops(false);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      ASSERT_EQ(ReadPixel(scene.destination, x, y), ReadPixel(copy, x, y)) << "at " << x << "," << y;
  MemImg_Terminate(&copy);
}

// Long rows (several staging blocks, a ragged end, a left clip), plain and
// stretched and mirrored, give the row kernels and the per-pixel loops the
// same pictures.
TEST_F(MemImgDraw, LongRowsAgreeWithThePortableLoops) {
  std::mt19937 rng(2024);
  MemImg_SetBlendGraphParam(40, 220);
  for (const Variant& v : AllVariants()) {
    if (v.p == 0 || v.p == 254) continue;
    SCOPED_TRACE(testing::Message() << "type " << v.colorType << " pal " << v.palette << " alpha " << v.alpha
                                    << " trans " << v.trans << " graph " << v.graph << " bright " << v.bright
                                    << " mode " << v.mode << " p " << v.p);
    MemImg_SetDrawBlendMode(v.mode, v.p);
    MemImg_SetDrawBright(v.bright ? 0x7F01FF : 0xFFFFFF);
    // Drawn at x = -2, the 151-wide source loses two columns on the left and covers 149 of the 160
    // destination columns.
    Scene scene(v, 151, 3, rng, 160, 4);
    const MEMIMG* graph = v.graph ? &scene.graph : nullptr;
    ExpectBothPathsAgree(scene, v.colorType,
                         [&](MEMIMG* to) { MemImg_Draw(to, &scene.source, -2, 1, v.trans, graph); });
    const RECT stretched = {157, 0, -60, 4};  // 217 wide from 151, mirrored, clipped on the left
    // This round starts from the picture the plain blit left in the destination, which the helper
    // copies afresh.
    ExpectBothPathsAgree(scene, v.colorType,
                         [&](MEMIMG* to) { MemImg_DrawScaled(to, &scene.source, &stretched, v.trans, graph); });
  }
}

// ---------------------------------------------------------------- listed values

TEST(MemImgBlendRules, PackedAddAndSubtractValues) {
  // The packed forms let some channel effects spill over, so results are listed to the bit. In the
  // last row blue 1 + 31 saturates at 31 and the carry also stays in the lowest green bit, giving
  // 0x003F. Subtracting 0 from 0x123456 gives 0x133556, with the upper two channels one higher.
  const struct {
    bool add, wide;
    uint32_t d, q, want;
  } cases[] = {
      {true, true, 0x00808080, 0x00808080, 0x01FFFFFF},
      {true, true, 0x00FF8001, 0x00010203, 0x00FF8204},
      {false, true, 0x00000000, 0x00010101, 0x00010000},
      {false, true, 0x00123456, 0x00000000, 0x00133556},
      {false, false, 0x1234, 0x0000, 0x1A14},
      {true, false, 0x0001, 0x001F, 0x003F},
  };
  for (const auto& c : cases) {
    const uint32_t got = c.add ? (c.wide ? MemImgPackedAdd32(c.d, c.q) : MemImgPackedAdd16(c.d, c.q))
                               : (c.wide ? MemImgPackedSub32(c.d, c.q) : MemImgPackedSub16(c.d, c.q));
    EXPECT_EQ(got, c.want) << std::hex << c.d << (c.add ? " + " : " - ") << c.q;
    // The model is held to the same listed values, which gives the random comparison below a fixed
    // footing.
    EXPECT_EQ(got, c.add ? ModelAdd(c.wide, c.d, c.q) : ModelSub(c.wide, c.d, c.q)) << std::hex << c.d;
  }
  // The packed forms against the per-channel model on every 16-bit pair of a sample.
  std::mt19937 rng(5);
  for (int i = 0; i < 200000; ++i) {
    const uint32_t d = rng() & 0xFFFF, q = rng() & 0xFFFF;
    ASSERT_EQ(MemImgPackedAdd16(d, q), ModelAdd(false, d, q)) << std::hex << d << " " << q;
    ASSERT_EQ(MemImgPackedSub16(d, q), ModelSub(false, d, q)) << std::hex << d << " " << q;
    // The destination keeps a random top byte while the other operand's is cleared, so the
    // comparison also covers what happens to bits 24 to 31.
    const uint32_t d32 = rng(), q32 = rng() & 0x00FFFFFF;
    ASSERT_EQ(MemImgPackedAdd32(d32, q32), ModelAdd(true, d32, q32)) << std::hex << d32 << " " << q32;
    ASSERT_EQ(MemImgPackedSub32(d32, q32), ModelSub(true, d32, q32)) << std::hex << d32 << " " << q32;
  }
}

// One pixel drawn from a one-pixel source onto a one-pixel destination.
uint32_t DrawOne(int type, uint32_t source, int alpha, uint32_t destination, int mode, int p, int trans,
                 uint32_t bright = 0xFFFFFF) {
  MEMIMG s{}, d{};
  // A negative alpha argument means a source without an alpha channel, which differs from alpha 0,
  // a channel that is present and fully clear.
  MemImg_Initialize(&s, 1, 1, -1, 0x7FFFFFFF, type, 0, alpha >= 0, 0, nullptr);
  MemImg_Create(&d, 1, 1, type);
  WritePixel(s, 0, 0, source);
  // Written after the colour so that the colour write cannot disturb it. The byte lies just past
  // the colour: offset 3 for type 1, offset 2 for the 16-bit type.
  if (alpha >= 0) s.pixels[type == 1 ? 3 : 2] = static_cast<BYTE>(alpha);
  WritePixel(d, 0, 0, destination);
  // Mode and brightness stay set after the function returns; each call sets both again, so the
  // listed cases do not depend on their order.
  MemImg_SetDrawBlendMode(mode, p);
  MemImg_SetDrawBright(bright);
  MemImg_Draw(&d, &s, 0, 0, trans, nullptr);
  const uint32_t out = ReadPixel(d, 0, 0);
  MemImg_Terminate(&s);
  MemImg_Terminate(&d);
  return out;
}

TEST_F(MemImgDraw, ListedChannelValues) {
  // Packs 5, 6 and 5 bits without masking, so red and blue must stay within 0 to 31 and green
  // within 0 to 63.
  auto rgb16 = [](int r, int g, int b) { return static_cast<uint32_t>(r << 11 | g << 5 | b); };
  EXPECT_EQ(DrawOne(1, 200, -1, 100, 1, 128, 0) & 0xFF, 150u);
  // The midpoint between 0 and 31 is 15.5, and rounding favours the destination: coming from 31
  // gives 16, while coming from 0 in the next line gives 15.
  EXPECT_EQ(DrawOne(0, rgb16(0, 0, 0), -1, rgb16(31, 0, 0), 1, 128, 0) >> 11, 16u);
  EXPECT_EQ(DrawOne(0, rgb16(31, 0, 0), -1, rgb16(0, 0, 0), 1, 128, 0) >> 11, 15u);
  EXPECT_EQ(DrawOne(1, 200, 255, 10, 0, 255, 1) & 0xFF, 200u);  // alpha 255 under transparency copies
  EXPECT_EQ(DrawOne(1, 200, 128, 10, 0, 255, 1) & 0xFF, 105u);  // other alphas weigh
  EXPECT_EQ(DrawOne(1, 200, 128, 10, 0, 255, 0) & 0xFF, 200u);  // not without transparency: opaque
  // White on white in mode 4 ends one step below full, 254 of 255 here and 30 of 31 and 62 of 63
  // in the next line. It also draws at p = 0, where modes 1 and 2 draw nothing.
  EXPECT_EQ(DrawOne(1, 0xFFFFFF, -1, 0xFFFFFF, 4, 0, 0) & 0xFF, 254u);
  EXPECT_EQ(DrawOne(0, rgb16(31, 63, 0), -1, rgb16(31, 63, 0), 4, 0, 0), rgb16(30, 62, 0));
  EXPECT_EQ(DrawOne(1, 0xFF, -1, 0, 2, 128, 0) & 0xFF, 128u);
  // Inverted to 255, brightened to M[128][255] = 128, then blended at p 255.
  EXPECT_EQ(DrawOne(1, 0, -1, 0, 10, 255, 0, 0x808080) & 0xFF, static_cast<uint32_t>(Lerp(8, 0, 128, 255)));
  EXPECT_EQ(DrawOne(1, 0x80, -1, 0x20, 1, 0, 0), 0x20u);  // p = 0 draws nothing
  EXPECT_EQ(DrawOne(1, 0x80, -1, 0x20, 2, 0, 0), 0x20u);
  EXPECT_EQ(DrawOne(1, 0x80, -1, 0x20, 7, 128, 0), 0x20u);  // no such mode
  EXPECT_EQ(DrawOne(1, 0x80, 0, 0x20, 4, 0, 1), 0x20u);     // alpha 0 under transparency
}

TEST_F(MemImgDraw, PlainBlitClipsAndAlignsTheBlendGraphWithTheSource) {
  MEMIMG source{}, destination{}, graph{};
  ASSERT_EQ(MemImg_Create(&source, 10, 10, 1), 0);
  ASSERT_EQ(MemImg_Create(&destination, 8, 8, 1), 0);
  ASSERT_EQ(MemImg_Create(&graph, 10, 10, 2), 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      // Each value encodes its own position, so a destination pixel tells which source pixel it
      // came from: 36 is column 4 of row 2.
      WritePixel(source, x, y, static_cast<uint32_t>(y * 16 + x));
      WritePixel(graph, x, y, x == 3 && y == 2 ? 0 : 255);
    }
  MemImg_Clear(&destination, nullptr, 0xEE);
  MemImg_SetBlendGraphParam(0, 255);
  // Replaces the table after the parameter call with an identity, so that a graph value is used
  // directly as the weight.
  for (int i = 0; i < 256; ++i) g_MemImgDrawState.blendGraphTable[i] = static_cast<BYTE>(i);
  // The offset puts source (3, 2) at destination (0, 0). The graph must be read at the same source
  // position, where its only zero lies.
  MemImg_Draw(&destination, &source, -3, -2, 0, &graph);
  EXPECT_EQ(ReadPixel(destination, 0, 0) & 0xFF, 0xEEu);  // the graph's (3, 2) weights it 0
  EXPECT_EQ(ReadPixel(destination, 1, 0) & 0xFF, static_cast<uint32_t>(Lerp(8, 0xEE, 2 * 16 + 4, 255)));
  // A blend graph smaller than the part read draws nothing.
  MEMIMG small{};
  // The draw reads source columns 3 to 9, and a graph 9 pixels wide ends at column 8.
  ASSERT_EQ(MemImg_Create(&small, 9, 10, 2), 0);
  MemImg_Clear(&destination, nullptr, 0xEE);
  MemImg_Draw(&destination, &source, -3, -2, 0, &small);
  EXPECT_EQ(ReadPixel(destination, 4, 4), 0xEEu);
  // Wrong destination kinds draw nothing.
  MEMIMG narrow{};
  ASSERT_EQ(MemImg_Create(&narrow, 4, 4, 0), 0);
  MemImg_Clear(&narrow, nullptr, 0x1234);
  // The source is type 1 and this destination type 0, so the fill value must survive.
  MemImg_Draw(&narrow, &source, 0, 0, 0, nullptr);
  EXPECT_EQ(ReadPixel(narrow, 1, 1), 0x1234u);
  for (MEMIMG* image : {&source, &destination, &graph, &small, &narrow}) MemImg_Terminate(image);
}

// The source columns the scaled blit shows along one row.
std::vector<int> ScaledColumns(int sourceWidth, RECT rect, RECT area) {
  MEMIMG source{}, destination{};
  MemImg_Create(&source, sourceWidth, 1, 1);
  MemImg_Create(&destination, 64, 1, 1);
  // Each pixel holds its column number and the destination is cleared to a value no column has, so
  // what is not drawn can be told apart and left out of the list.
  for (int x = 0; x < sourceWidth; ++x) WritePixel(source, x, 0, static_cast<uint32_t>(x));
  MemImg_Clear(&destination, nullptr, 0xFFFFFFFF);
  MemImg_SetDrawArea(&area);
  // Mode 0 at 255 without transparency copies pixels, which keeps the column numbers readable.
  MemImg_SetDrawBlendMode(0, 255);
  MemImg_DrawScaled(&destination, &source, &rect, 0, nullptr);
  std::vector<int> shown;
  for (int x = 0; x < 64; ++x)
    if (ReadPixel(destination, x, 0) != 0xFFFFFFFF) shown.push_back(static_cast<int>(ReadPixel(destination, x, 0)));
  MemImg_Terminate(&source);
  MemImg_Terminate(&destination);
  return shown;
}

TEST_F(MemImgDraw, ScaledMappings) {
  const RECT all = {0, 0, 64, 1};
  // The step is 7 / 3, about 2.33 destination pixels per column: offsets 0 to 2 show column 0, 3
  // and 4 column 1, 5 and 6 column 2.
  EXPECT_EQ(ScaledColumns(3, {0, 0, 7, 1}, all), (std::vector<int>{0, 0, 0, 1, 1, 2, 2}));
  EXPECT_EQ(ScaledColumns(3, {7, 0, 0, 1}, all), (std::vector<int>{2, 2, 2, 1, 1, 0, 0}));
  // Shrinking skips columns: the step is about 0.43, so offsets 1 and 2 land on 2.33 and 4.67 and
  // show columns 2 and 4.
  EXPECT_EQ(ScaledColumns(7, {0, 0, 3, 1}, all), (std::vector<int>{0, 2, 4}));
  EXPECT_EQ(ScaledColumns(4, {0, 0, 6, 1}, all), (std::vector<int>{0, 0, 1, 2, 2, 3}));
  // Clipping does not restart the mapping: the first visible pixel is at offset 2 and still shows
  // column 0, as in the unclipped row of the first case.
  EXPECT_EQ(ScaledColumns(3, {-2, 0, 5, 1}, all), (std::vector<int>{0, 1, 1, 2, 2}));
  EXPECT_EQ(ScaledColumns(3, {4, 0, 1, 1}, all), (std::vector<int>{2, 1, 0}));  // same size, mirrored
  // Equal left and right edges make an empty rectangle, and nothing is drawn.
  EXPECT_EQ(ScaledColumns(3, {5, 0, 5, 1}, all), (std::vector<int>{}));
  const RECT part = {10, 0, 14, 1};
  EXPECT_EQ(ScaledColumns(3, {8, 0, 15, 1}, part), (std::vector<int>{0, 1, 1, 2}));  // clipped both sides
}

TEST_F(MemImgDraw, ScaledSizesBeyondSixteenBitsStayInsideTheImages) {
  MEMIMG source{}, destination{};
  ASSERT_EQ(MemImg_Create(&source, 70000, 1, 1), 0);
  ASSERT_EQ(MemImg_Create(&destination, 16, 2, 1), 0);
  for (int x = 0; x < 70000; ++x) WritePixel(source, x, 0, static_cast<uint32_t>(x));
  const RECT area = {0, 0, 16, 2};
  MemImg_SetDrawArea(&area);
  // 70000 source columns into a rectangle one column wider, 40000 of it
  // left of the area: the step is one pixel, so the visible columns show
  // source columns 40000 on.
  const RECT wide = {-40000, 0, 30001, 2};
  // The products behind the mapping need 64 bits: 70001 * 65536 = 4587585536 exceeds 32 bits, and
  // 40000 * 65536 = 2621440000 exceeds a signed int.
  MemImg_DrawScaled(&destination, &source, &wide, 0, nullptr);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(ReadPixel(destination, x, 0), static_cast<uint32_t>(40000 + x));
  // A shrink whose step would be 0 draws nothing.
  MemImg_Clear(&destination, nullptr, 7);
  // One column for 70000 gives 65536 / 70000, which is 0 in whole numbers; the mapping divides by
  // the step, so it cannot go on.
  const RECT tiny = {0, 0, 1, 1};
  MemImg_DrawScaled(&destination, &source, &tiny, 0, nullptr);
  EXPECT_EQ(ReadPixel(destination, 0, 0), 7u);
  MemImg_Terminate(&source);
  MemImg_Terminate(&destination);
}

}  // namespace
