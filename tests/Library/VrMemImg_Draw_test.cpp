// The plain and the scaled blit against a scalar model of the blend rules,
// written here channel by channel from their definitions: every pixel format,
// source kind, blend mode and option on small random images; then the listed
// values, the mappings of the scaled blit and the sizes that overflow 32 bits.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Source/Library/Main/VrMemImg.h"
#include "Source/Library/Main/VrMemImg_Blend.h"
#include "Source/Library/Main/VrMemImg_BlendRows.h"

using namespace ViRer;

namespace {

// ---------------------------------------------------------------- the model

struct ModelSetup {
  int colorType;  // 0 16-bit, 1 32-bit
  bool palette, alpha, trans, graph;
  uint32_t bright;
  int mode, p;  // the mode as given and its parameter
  uint32_t transparentColor;
  const uint32_t* paletteEntries;
  const BYTE* graphTable;
};

int64_t Lerp(int k, int64_t d, int64_t x, int64_t v) { return (d * (int64_t{1} << k) + (x - d) * v) >> k; }
int64_t M(int i, int j) { return (int64_t{i} * j) / 255; }
int64_t S(int i, int k) { return (int64_t{i} * k) / 255; }  // C++ division truncates toward zero

uint32_t ModelAdd(bool wide, uint32_t d, uint32_t q) {
  // Per channel from the definition: blue exact and saturating; green and
  // red add their upper bits, their lowest bit ORs both and the carry below.
  const int bits[3] = {wide ? 8 : 5, wide ? 8 : 6, wide ? 8 : 5};
  const int shift[3] = {0, wide ? 8 : 5, wide ? 16 : 11};
  uint32_t out = 0;
  int carry = 0;
  for (int i = 0; i < 3; ++i) {
    const int max = (1 << bits[i]) - 1;
    const int dc = (d >> shift[i]) & max, qc = (q >> shift[i]) & max;
    int v;
    if (i == 0) {
      v = std::min(max, dc + qc);
      carry = dc + qc > max;
    } else {
      const int h = (dc >> 1) + (qc >> 1);
      const int upperMax = max >> 1;
      const int low = (dc | qc | carry) & 1;
      if (h > upperMax) {
        v = (!wide && i == 1) ? (upperMax << 1) | low : max;
        carry = 1;
      } else {
        v = 2 * h + low;
        carry = 0;
      }
    }
    out |= static_cast<uint32_t>(v) << shift[i];
  }
  if (wide && carry) out |= 0x01000000u;
  return out;
}

uint32_t ModelSub(bool wide, uint32_t d, uint32_t q) {
  const int bits[3] = {wide ? 8 : 5, wide ? 8 : 6, wide ? 8 : 5};
  const int shift[3] = {0, wide ? 8 : 5, wide ? 16 : 11};
  uint32_t out = 0;
  int borrow = 0;
  for (int i = 0; i < 3; ++i) {
    const int max = (1 << bits[i]) - 1;
    const int dc = (d >> shift[i]) & max, qc = (q >> shift[i]) & max;
    int v;
    if (i == 0) {
      v = dc < qc ? 0 : dc - qc;
      borrow = dc < qc;
    } else {
      const int h = (dc >> 1) - (qc >> 1);
      const int lowBit = (!wide && i == 1) ? 0 : 1 - borrow;
      v = h < 0 ? 0 : 2 * h + lowBit;
      borrow = h < 0;
    }
    out |= static_cast<uint32_t>(v) << shift[i];
  }
  return out;
}

// The destination pixel after one source pixel; `drawn` false when the
// call or the pixel leaves it alone.
uint32_t ModelPixel(const ModelSetup& m, uint32_t raw, int alpha, int graphByte, uint32_t d) {
  const bool wide = m.colorType == 1;
  // Which mode runs, after the parameter tests.
  int mode = m.mode;
  if (mode == 1 && m.p == 0) return d;
  if (mode == 1 && m.p == 255) mode = 0;
  if ((mode == 2 || mode == 3) && m.p == 0) return d;
  if (!(mode == 0 || mode == 1 || mode == 2 || mode == 3 || mode == 4 || mode == 10 || mode == 11)) return d;
  // Which pixels and weights.
  std::vector<int64_t> f;
  const bool alphaUsed = m.alpha && !m.palette;
  bool alphaInF = false;
  if (m.trans && !alphaUsed && raw == m.transparentColor) return d;
  if (alphaUsed) {
    if (m.trans && alpha == 0) return d;
    if (!m.trans || alpha != 255) {
      f.push_back(alpha);
      alphaInF = true;
    }
  }
  if (m.graph) f.push_back(m.graphTable[graphByte]);
  const int n = static_cast<int>(f.size());
  int64_t w = 1;
  for (int64_t x : f) w *= x;
  const bool onlyAlpha = n == 1 && alphaInF;
  const uint32_t colour = m.palette ? m.paletteEntries[raw] : raw;
  const int bits[3] = {wide ? 8 : 5, wide ? 8 : 6, wide ? 8 : 5};
  const int shift[3] = {0, wide ? 8 : 5, wide ? 16 : 11};
  const bool brightOn = (m.bright & 0xFFFFFF) != 0xFFFFFF;
  const int b[3] = {int(m.bright & 0xFF), int((m.bright >> 8) & 0xFF), int((m.bright >> 16) & 0xFF)};
  int64_t c[3], s[3], dc[3], r[3];
  for (int i = 0; i < 3; ++i) {
    const int max = (1 << bits[i]) - 1;
    c[i] = (colour >> shift[i]) & max;
    dc[i] = (d >> shift[i]) & max;
    int64_t v = mode == 10 ? max - c[i] : c[i];
    s[i] = brightOn ? M(b[i], static_cast<int>(v)) : v;
  }
  auto weighted = [&](int i, int64_t x) {
    if (!wide && n == 0) return dc[i] + S(m.p, static_cast<int>(x - dc[i]));
    return Lerp(8 * n + 8, dc[i], x, w * m.p);
  };
  auto join = [&](uint32_t keep) {
    uint32_t out = keep;
    for (int i = 0; i < 3; ++i) out |= static_cast<uint32_t>(r[i] & ((1 << bits[i]) - 1)) << shift[i];
    return out;
  };
  const uint32_t keepTop = wide ? (d & 0xFF000000u) : 0;
  switch (mode) {
    case 0:
      if (n == 0 && wide && !brightOn) return colour;
      for (int i = 0; i < 3; ++i) r[i] = n == 0 ? s[i] : Lerp(8 * n, dc[i], s[i], w);
      return join(keepTop);
    case 1:
    case 10:
      for (int i = 0; i < 3; ++i) r[i] = weighted(i, s[i]);
      return join(keepTop);
    case 11:
      for (int i = 0; i < 3; ++i) {
        const int64_t mm = (s[i] * dc[i]) >> bits[i];
        if (!wide && i == 1 && onlyAlpha && !brightOn) {
          const int64_t m2 = (s[i] * dc[i]) >> 1;
          r[i] = (dc[i] * (int64_t{1} << 21) + (m2 - 32 * dc[i]) * alpha * m.p) >> 21;
        } else {
          r[i] = weighted(i, mm);
        }
      }
      return join(keepTop);
    case 4:
      for (int i = 0; i < 3; ++i) r[i] = (s[i] * dc[i] * w) >> (bits[i] + 8 * n);
      return join(keepTop);
    default: {  // add, subtract
      uint32_t q = 0;
      for (int i = 0; i < 3; ++i) {
        int64_t v;
        if (wide)
          v = n == 0 ? M(m.p, static_cast<int>(s[i])) : (s[i] * w * m.p) >> (8 * n + 8);
        else if (brightOn && onlyAlpha)
          v = M(m.p, static_cast<int>(M(b[i], static_cast<int>((c[i] * alpha) >> 8))));
        else
          v = M(m.p, static_cast<int>((s[i] * w) >> (8 * n)));
        q |= static_cast<uint32_t>(v) << shift[i];
      }
      return mode == 2 ? ModelAdd(wide, d, q) : ModelSub(wide, d, q);
    }
  }
}

// ---------------------------------------------------------------- images

uint32_t ReadPixel(const MEMIMG& image, int x, int y) {
  const int bpp = image.base->colorFormat->bytesPerPixel;
  uint32_t v = 0;
  std::memcpy(&v, image.pixels + int64_t{y} * image.base->pitch + x * bpp, bpp);
  return v;
}
void WritePixel(MEMIMG& image, int x, int y, uint32_t v) {
  const int bpp = image.base->colorFormat->bytesPerPixel;
  std::memcpy(image.pixels + int64_t{y} * image.base->pitch + x * bpp, &v, bpp);
}

class MemImgDraw : public testing::Test {
 protected:
  static void SetUpTestSuite() { MemImg_InitializeManage(); }
  void SetUp() override {
    const RECT area = {0, 0, 4096, 4096};
    MemImg_SetDrawArea(&area);
    MemImg_SetDrawBright(0xFFFFFF);
    MemImg_SetDrawBlendMode(0, 255);
  }
  void TearDown() override { memimg::SetPortableLoops(false); }
};

struct Variant {
  int colorType;
  bool palette, alpha, trans, graph, bright;
  int mode, p;
};

// A random source of the variant (with its palette and the table's
// weights), a random destination and blend graph.
struct Scene {
  MEMIMG source{}, destination{}, graph{};
  std::vector<uint32_t> palette;
  Scene(const Variant& v, int w, int h, std::mt19937& rng, int destinationWidth = 16, int destinationHeight = 12) {
    EXPECT_EQ(MemImg_Initialize(&source, w, h, -1, 0, v.colorType, v.palette, v.alpha, 0, nullptr), 0);
    EXPECT_EQ(MemImg_Create(&destination, destinationWidth, destinationHeight, v.colorType), 0);
    EXPECT_EQ(MemImg_Create(&graph, w, h, 2), 0);
    const uint32_t colourMask = v.colorType == 1 ? 0xFFFFFFFFu : 0xFFFFu;
    palette.resize(256);
    for (uint32_t& e : palette) e = rng() & colourMask;
    if (v.palette)
      for (int i = 0; i < 256; ++i)
        std::memcpy(source.base->palette + i * (v.colorType == 1 ? 4 : 2), &palette[i], v.colorType == 1 ? 4 : 2);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t raw = v.palette ? rng() % 8 : rng() & colourMask;
        WritePixel(source, x, y, raw);
        if (v.alpha && !v.palette) {
          const int choices[] = {0, 255, static_cast<int>(rng() & 0xFF)};
          source.pixels[int64_t{y} * source.base->pitch + x * source.base->colorFormat->bytesPerPixel +
                        (v.colorType == 1 ? 3 : 2)] = static_cast<BYTE>(choices[rng() % 3]);
        }
        WritePixel(graph, x, y, rng() & 0xFF);
      }
    // Some pixels take the transparent colour.
    source.base->transparentColor = ReadPixel(source, 0, 0);
    for (int y = 0; y < destinationHeight; ++y)
      for (int x = 0; x < destinationWidth; ++x) WritePixel(destination, x, y, rng() & colourMask);
  }
  ~Scene() {
    MemImg_Terminate(&source);
    MemImg_Terminate(&destination);
    MemImg_Terminate(&graph);
  }
  ModelSetup Model(const Variant& v) const {
    return {v.colorType,
            v.palette,
            v.alpha,
            v.trans,
            v.graph,
            g_MemImgDrawState.brightColor,
            v.mode,
            v.p,
            source.base->transparentColor,
            palette.data(),
            g_MemImgDrawState.blendGraphTable};
  }
  int AlphaAt(int x, int y) const {
    if (!source.base->alphaFlag) return 255;
    return source.pixels[int64_t{y} * source.base->pitch + x * source.base->colorFormat->bytesPerPixel +
                         (source.base->colorType == 1 ? 3 : 2)];
  }
};

std::vector<Variant> AllVariants() {
  std::vector<Variant> all;
  for (int type : {0, 1})
    for (bool palette : {false, true})
      for (int mode : {0, 1, 2, 3, 4, 10, 11, 7})
        for (int options = 0; options < 16; ++options)
          for (int p : {0, 1, 128, 254, 255})
            all.push_back({type, palette, (options & 4) != 0, (options & 8) != 0, (options & 1) != 0,
                           (options & 2) != 0, mode, p});
  return all;
}

void ExpectEveryVariantAgreesWithTheModel() {
  std::mt19937 rng(12345);
  MemImg_SetBlendGraphParam(60, 100);
  for (const Variant& v : AllVariants()) {
    SCOPED_TRACE(testing::Message() << "type " << v.colorType << " pal " << v.palette << " alpha " << v.alpha
                                    << " trans " << v.trans << " graph " << v.graph << " bright " << v.bright
                                    << " mode " << v.mode << " p " << v.p);
    Scene scene(v, 7, 5, rng);
    MemImg_SetDrawBlendMode(v.mode, v.p);
    MemImg_SetDrawBright(v.bright ? 0x40C0FE : 0xAAFFFFFF);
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
          const uint32_t raw = v.palette ? scene.source.pixels[sy * scene.source.base->pitch + sx]
                                         : ReadPixel(scene.source, sx, sy) & (v.colorType == 1 ? ~0u : 0xFFFFu);
          want = ModelPixel(model, raw, scene.AlphaAt(sx, sy), ReadPixel(scene.graph, sx, sy), want);
        }
        ASSERT_EQ(ReadPixel(scene.destination, x, y), want) << "at " << x << "," << y;
      }
  }
}

void ExpectScaledVariantsAgreeWithTheModel() {
  std::mt19937 rng(777);
  MemImg_SetBlendGraphParam(30, 200);
  for (const Variant& v : AllVariants()) {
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
    const int64_t xStep = 11 * 65536 / 5, yStep = 8 * 65536 / 3;
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        uint32_t want = before[y * 16 + x];
        if (x >= 2 && x < 13 && y >= 1 && y < 9) {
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
  const int width = scene.destination.width, height = scene.destination.height;
  MEMIMG copy{};
  ASSERT_EQ(MemImg_Create(&copy, width, height, colorType), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) WritePixel(copy, x, y, ReadPixel(scene.destination, x, y));
  draw(&scene.destination);
  memimg::SetPortableLoops(true);
  draw(&copy);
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
    Scene scene(v, 151, 3, rng, 160, 4);
    const MEMIMG* graph = v.graph ? &scene.graph : nullptr;
    ExpectBothPathsAgree(scene, v.colorType,
                         [&](MEMIMG* to) { MemImg_Draw(to, &scene.source, -2, 1, v.trans, graph); });
    const RECT stretched = {157, 0, -60, 4};  // 217 wide from 151, mirrored, clipped on the left
    ExpectBothPathsAgree(scene, v.colorType,
                         [&](MEMIMG* to) { MemImg_DrawScaled(to, &scene.source, &stretched, v.trans, graph); });
  }
}

// ---------------------------------------------------------------- listed values

TEST(MemImgBlendRules, PackedAddAndSubtractValues) {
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
    EXPECT_EQ(got, c.add ? ModelAdd(c.wide, c.d, c.q) : ModelSub(c.wide, c.d, c.q)) << std::hex << c.d;
  }
  // The packed forms against the per-channel model on every 16-bit pair of a sample.
  std::mt19937 rng(5);
  for (int i = 0; i < 200000; ++i) {
    const uint32_t d = rng() & 0xFFFF, q = rng() & 0xFFFF;
    ASSERT_EQ(MemImgPackedAdd16(d, q), ModelAdd(false, d, q)) << std::hex << d << " " << q;
    ASSERT_EQ(MemImgPackedSub16(d, q), ModelSub(false, d, q)) << std::hex << d << " " << q;
    const uint32_t d32 = rng(), q32 = rng() & 0x00FFFFFF;
    ASSERT_EQ(MemImgPackedAdd32(d32, q32), ModelAdd(true, d32, q32)) << std::hex << d32 << " " << q32;
    ASSERT_EQ(MemImgPackedSub32(d32, q32), ModelSub(true, d32, q32)) << std::hex << d32 << " " << q32;
  }
}

// One pixel drawn from a one-pixel source onto a one-pixel destination.
uint32_t DrawOne(int type, uint32_t source, int alpha, uint32_t destination, int mode, int p, int trans,
                 uint32_t bright = 0xFFFFFF) {
  MEMIMG s{}, d{};
  MemImg_Initialize(&s, 1, 1, -1, 0x7FFFFFFF, type, 0, alpha >= 0, 0, nullptr);
  MemImg_Create(&d, 1, 1, type);
  WritePixel(s, 0, 0, source);
  if (alpha >= 0) s.pixels[type == 1 ? 3 : 2] = static_cast<BYTE>(alpha);
  WritePixel(d, 0, 0, destination);
  MemImg_SetDrawBlendMode(mode, p);
  MemImg_SetDrawBright(bright);
  MemImg_Draw(&d, &s, 0, 0, trans, nullptr);
  const uint32_t out = ReadPixel(d, 0, 0);
  MemImg_Terminate(&s);
  MemImg_Terminate(&d);
  return out;
}

TEST_F(MemImgDraw, ListedChannelValues) {
  auto rgb16 = [](int r, int g, int b) { return static_cast<uint32_t>(r << 11 | g << 5 | b); };
  EXPECT_EQ(DrawOne(1, 200, -1, 100, 1, 128, 0) & 0xFF, 150u);
  EXPECT_EQ(DrawOne(0, rgb16(0, 0, 0), -1, rgb16(31, 0, 0), 1, 128, 0) >> 11, 16u);
  EXPECT_EQ(DrawOne(0, rgb16(31, 0, 0), -1, rgb16(0, 0, 0), 1, 128, 0) >> 11, 15u);
  EXPECT_EQ(DrawOne(1, 200, 255, 10, 0, 255, 0) & 0xFF, 199u);  // alpha 255 still weights
  EXPECT_EQ(DrawOne(1, 200, 255, 10, 0, 255, 1) & 0xFF, 200u);  // unless transparency is on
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
      WritePixel(source, x, y, static_cast<uint32_t>(y * 16 + x));
      WritePixel(graph, x, y, x == 3 && y == 2 ? 0 : 255);
    }
  MemImg_Clear(&destination, nullptr, 0xEE);
  MemImg_SetBlendGraphParam(0, 255);
  for (int i = 0; i < 256; ++i) g_MemImgDrawState.blendGraphTable[i] = static_cast<BYTE>(i);
  MemImg_Draw(&destination, &source, -3, -2, 0, &graph);
  EXPECT_EQ(ReadPixel(destination, 0, 0) & 0xFF, 0xEEu);  // the graph's (3, 2) weights it 0
  EXPECT_EQ(ReadPixel(destination, 1, 0) & 0xFF, static_cast<uint32_t>(Lerp(8, 0xEE, 2 * 16 + 4, 255)));
  // A blend graph smaller than the part read draws nothing.
  MEMIMG small{};
  ASSERT_EQ(MemImg_Create(&small, 9, 10, 2), 0);
  MemImg_Clear(&destination, nullptr, 0xEE);
  MemImg_Draw(&destination, &source, -3, -2, 0, &small);
  EXPECT_EQ(ReadPixel(destination, 4, 4), 0xEEu);
  // Wrong destination kinds draw nothing.
  MEMIMG narrow{};
  ASSERT_EQ(MemImg_Create(&narrow, 4, 4, 0), 0);
  MemImg_Clear(&narrow, nullptr, 0x1234);
  MemImg_Draw(&narrow, &source, 0, 0, 0, nullptr);
  EXPECT_EQ(ReadPixel(narrow, 1, 1), 0x1234u);
  for (MEMIMG* image : {&source, &destination, &graph, &small, &narrow}) MemImg_Terminate(image);
}

// The source columns the scaled blit shows along one row.
std::vector<int> ScaledColumns(int sourceWidth, RECT rect, RECT area) {
  MEMIMG source{}, destination{};
  MemImg_Create(&source, sourceWidth, 1, 1);
  MemImg_Create(&destination, 64, 1, 1);
  for (int x = 0; x < sourceWidth; ++x) WritePixel(source, x, 0, static_cast<uint32_t>(x));
  MemImg_Clear(&destination, nullptr, 0xFFFFFFFF);
  MemImg_SetDrawArea(&area);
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
  EXPECT_EQ(ScaledColumns(3, {0, 0, 7, 1}, all), (std::vector<int>{0, 0, 0, 1, 1, 2, 2}));
  EXPECT_EQ(ScaledColumns(3, {7, 0, 0, 1}, all), (std::vector<int>{2, 2, 2, 1, 1, 0, 0}));
  EXPECT_EQ(ScaledColumns(7, {0, 0, 3, 1}, all), (std::vector<int>{0, 2, 4}));
  EXPECT_EQ(ScaledColumns(4, {0, 0, 6, 1}, all), (std::vector<int>{0, 0, 1, 2, 2, 3}));
  EXPECT_EQ(ScaledColumns(3, {-2, 0, 5, 1}, all), (std::vector<int>{0, 1, 1, 2, 2}));
  EXPECT_EQ(ScaledColumns(3, {4, 0, 1, 1}, all), (std::vector<int>{2, 1, 0}));  // same size, mirrored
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
  MemImg_DrawScaled(&destination, &source, &wide, 0, nullptr);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(ReadPixel(destination, x, 0), static_cast<uint32_t>(40000 + x));
  // A shrink whose step would be 0 draws nothing.
  MemImg_Clear(&destination, nullptr, 7);
  const RECT tiny = {0, 0, 1, 1};
  MemImg_DrawScaled(&destination, &source, &tiny, 0, nullptr);
  EXPECT_EQ(ReadPixel(destination, 0, 0), 7u);
  MemImg_Terminate(&source);
  MemImg_Terminate(&destination);
}

}  // namespace
