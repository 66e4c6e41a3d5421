// Glyph rendering into cache cells against a small model of the rules:
// the reduction of each source kind, the edge stamps, and the pixels of the
// texture and memory caches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "Source/Library/Main/VrFont_Internal.h"
#include "tests/fixtures/FontDataWriter.h"
#include "tests/fixtures/GraphicsDeviceFixture.h"

using namespace ViRer;

namespace {

// Pixels row by row. Reads outside the grid give 0, so the model can look past the edges of a
// bitmap without checks of its own.
struct Grid {
  int w = 0, h = 0;
  std::vector<int> v;
  int at(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? 0 : v[size_t(y * w + x)]; }
};

// Kinds 1, 2 and 3 are one-bit sources drawn 4, 8 and 16 times too large in each direction; a
// block with that side becomes one pixel.
int Factor(int kind) { return kind == 1 ? 4 : kind == 2 ? 8 : kind == 3 ? 16 : 1; }

// The levels after the reduction and their kind, from the rules.
Grid ModelLevels(int kind, const Grid& src, int r, bool texture, bool wide, int* outKind) {
  const int f = Factor(kind);
  Grid out;
  // r blank rows go above the bitmap before it is cut into blocks, and a partial block still makes
  // a pixel. A 21 by 19 source of kind 1 with r = 2 gives 24 / 4 = 6 columns and 24 / 4 = 6 rows.
  out.w = (src.w + f - 1) / f, out.h = (src.h + r + f - 1) / f;
  out.v.assign(size_t(out.w * out.h), 0);
  *outKind = kind;
  for (int oy = 0; oy < out.h; ++oy)
    for (int ox = 0; ox < out.w; ++ox) {
      int n = 0;
      if (f > 1) {
        for (int y = oy * f - r; y < oy * f - r + f; ++y)
          for (int x = ox * f; x < ox * f + f; ++x) n += src.at(x, y);
        // The comma keeps both assignments under the if. A block holds up to 16, 64 or 256 set
        // bits for kinds 1, 2 and 3. Kind 6 has levels up to 16, kind 7 up to 64 and kind 8 up to
        // 255, so a full 16 by 16 block is held down to 255.
        if (kind == 1) n = wide ? n * 4 : n, *outKind = wide ? 7 : 6;
        if (kind == 2) n = wide ? n : n / 4, *outKind = wide ? 7 : 6;
        if (kind == 3) n = wide ? std::min(n, 255) : n / 16, *outKind = wide ? 8 : 6;
      } else {
        n = src.at(ox, oy);
        // Four-bit values are stretched so that 15 reaches the top level: 64 in a texture, 16 in
        // memory, where 1 becomes 2 and 0 stays 0. Memory has 16 levels at most, so kinds 7 and 8
        // are scaled down below: 64 / 4 and 255 * 16 / 255 both give 16.
        if (kind == 4) n = texture ? n * 64 / 15 : (n ? n + 1 : 0), *outKind = texture ? 7 : 6;
        if (!texture && kind == 7) n /= 4, *outKind = 6;
        if (!texture && kind == 8) n = n * 16 / 255, *outKind = 6;
      }
      out.v[size_t(oy * out.w + ox)] = n;
    }
  return out;
}

std::vector<std::pair<int, int>> ModelStamp(int e, bool texture, const BASEIMAGE& brush) {
  std::vector<std::pair<int, int>> stamp;
  // Widths of the centred runs, indexed by radius and row. Radius 2 has rows of 3, 5, 5, 5 and 3
  // pixels, 21 offsets with the centre included.
  static const std::vector<int> runs[5] = {{}, {}, {3, 5, 5, 5, 3}, {1, 5, 5, 7, 5, 5, 1}, {5, 7, 9, 9, 9, 9, 9, 7, 5}};
  if (e == 0) return stamp;
  // At radius 1 a texture edge uses all eight neighbours, a memory edge only the four that share a
  // side with the pixel.
  if (e == 1) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if ((dx || dy) && (texture || !dx || !dy)) stamp.push_back({dx, dy});
  } else if (e <= 4) {
    for (int row = 0; row < 2 * e + 1; ++row)
      for (int dx = -(runs[e][size_t(row)] / 2); dx <= runs[e][size_t(row)] / 2; ++dx) stamp.push_back({dx, row - e});
  } else {
    for (int y = 0; y < brush.height; ++y)
      for (int x = 0; x < brush.width; ++x)
        if (brush.pixels[y * brush.pitch + x]) stamp.push_back({x - e, y - e});
  }
  return stamp;
}

struct Config {
  int format;  // font data format: 0 one bit (types 0/1), 2 eight bits (types 34/35)
  // 1 selects the memory cache, 0 the texture cache.
  int memory;
  int edge;
};

class RenderTest : public GraphicsDeviceTest {
 protected:
  // The cache settings are global, so they are set for this one creation and put back at once. The
  // fixture remembers a single handle for TearDown: a test must delete its font and reset handle
  // to -1 before it calls Make again. Returns null if creation fails.
  FONT_HANDLE_RECORD* Make(const Config& c) {
    SetFontCacheUsesTexture(c.memory ? 0 : 1);
    SetFontCacheCharCount(4);
    FontDataSpec layout;
    layout.maxWidth = 40, layout.height = 40, layout.format = c.format;
    const std::vector<uint8_t> image = WriteFontData(layout);
    FONT_CREATE_PARAMS params;
    CaptureFontCreateParams(&params);
    handle = CreateFontFromFontDataCore(&params, image.data(), image.size(), c.edge, -1, 0);
    SetFontCacheUsesTexture(1);
    SetFontCacheCharCount(0);
    return handle == -1 ? nullptr : GetFontHandleRecord(handle);
  }
  void TearDown() override {
    if (handle != -1) DeleteFontToHandle(handle);
    GraphicsDeviceTest::TearDown();
  }
  int handle = -1;
};

// The source bitmap of a kind from a grid of values.
std::vector<BYTE> Encode(int kind, const Grid& g, int* pitch) {
  // Kinds 0 to 3 hold one bit per pixel, leftmost in the top bit: x = 9 is bit 0x40 of byte 1.
  // Kind 4 puts the left pixel of a pair in the high four bits; the other kinds use a byte per
  // pixel.
  const bool bits = kind <= 3;
  *pitch = bits ? (g.w + 7) / 8 : kind == 4 ? (g.w + 1) / 2 : g.w;
  std::vector<BYTE> out(size_t(*pitch * g.h), 0);
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x) {
      const int v = g.at(x, y);
      if (bits)
        out[size_t(y * *pitch + x / 8)] |= BYTE(v ? 0x80 >> (x % 8) : 0);
      else if (kind == 4)
        out[size_t(y * *pitch + x / 2)] |= BYTE(x % 2 ? v : v << 4);
      else
        out[size_t(y * *pitch + x)] = BYTE(v);
    }
  return out;
}

Grid RandomSource(int kind, std::mt19937& random) {
  const int f = Factor(kind);
  Grid g;
  // For the reduced kinds the extra column and rows leave partial blocks at the right and bottom,
  // so rounding up is tested too.
  g.w = 5 * f + 1, g.h = 4 * f + 3;
  const int top = kind == 4 ? 15 : kind == 5 ? 255 : kind == 6 ? 16 : kind == 7 ? 64 : kind == 8 ? 255 : 1;
  for (int i = 0; i < g.w * g.h; ++i) g.v.push_back(int(random() % 3 == 0 ? 0 : random() % (top + 1)));
  if (kind == 5)
    for (int& v : g.v) v = v ? 1 : 0;
  return g;
}

// What a cell pixel of the texture cache must hold (alpha of 8 bits) and
// of the memory cache, from the planes of body and edge levels.
struct Expect {
  int body;
  int edge;
};

// The alpha field of a level of the kind, from the formulas: the alpha
// field lies at bit s with b bits.
long long AlphaField(int kind, int n, int s, int b) {
  const long long mask = (1LL << b) - 1;
  if (kind == 0 || kind == 5) return n ? mask : 0;
  // Without this guard, level 0 of kind 6 would turn into -1 before the right shift and come out
  // as full alpha.
  if (n <= 0) return 0;
  // For an 8-bit field at bit 24, level 16 gives (2^32 - 1) >> 24 = 255 and level 8 gives 127; the
  // intermediate 2^32 is why long long is used. Kind 7 gives (n - 1) * 4 there, so its top level
  // 64 reaches 252, not 255.
  if (kind == 6) return ((((long long)n) << (s + b - 4)) - 1) >> s & mask;
  if (kind == 7) return ((long long)(n - 1) << (s + b - 6)) >> s & mask;
  return (s + b - 8 >= 0 ? (long long)n << (s + b - 8) : n >> (8 - s - b)) >> s & mask;
}
// An 8-bit alpha value placed at the field.
long long Alpha8Field(int value, int s, int b) {
  // The value is aligned with the top of the field, and low bits that do not fit are dropped: for
  // 4 bits at bit 12, 255 becomes 255 << 8 >> 12 = 15.
  return (s + b - 8 >= 0 ? (long long)value << (s + b - 8) : value >> (8 - s - b)) >> s & ((1LL << b) - 1);
}

TEST_F(RenderTest, EveryKindCacheAndEdgeMatchesTheModel) {
  std::mt19937 random(7);
  const Config configs[] = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}};
  for (const Config& base : configs)
    for (int edge = 0; edge <= 5; ++edge) {
      Config c = base;
      c.edge = edge;
      FONT_HANDLE_RECORD* font = Make(c);
      ASSERT_NE(font, nullptr);
      const bool texture = font->TextureCache != 0, wide = texture && font->CacheBits == 32;
      // In a texture cell the glyph starts one pixel in from the border, in a memory cell right at
      // it; an edge takes e more pixels.
      const int e = font->EdgeSize, cell = font->Metrics.MaxWidth, origin = (texture ? 1 : 0) + e;
      for (int kind = 0; kind <= 8; ++kind) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " memory " << c.memory << " edge " << edge
                                        << " kind " << kind);
        const Grid src = RandomSource(kind, random);
        int pitch = 0;
        const std::vector<BYTE> bytes = Encode(kind, src, &pitch);
        const int top = 6, f = Factor(kind), r = top - f * (top / f);
        FONT_GLYPH_SLOT* slot = &font->Slots[1];
        const int result =
            RenderGlyphToSlot(font, slot, 'A', 0, 0, kind, bytes.data(), src.w, src.h, pitch, -5, top, 9);
        int outKind = 0;
        const Grid levels = ModelLevels(kind, src, r, texture, wide, &outKind);
        const bool bitsOnly = font->FontType == VR_FONTTYPE_NORMAL || font->FontType == VR_FONTTYPE_EDGE;
        // A texture accepts every kind. The memory cache refuses levels that do not match its
        // pixel form: NORMAL and EDGE fonts take only the lit-or-unlit kinds 0 and 5, other fonts
        // only kind 6.
        const bool fits = texture || (bitsOnly ? outKind == 0 || outKind == 5 : outKind == 6);
        ASSERT_EQ(result, fits ? 0 : -1);
        if (!fits) continue;
        // Integer division truncates towards zero, so f - 1 is subtracted first to round this
        // negative offset down: for f = 4, (-5 + 1 - 3) / 4 = -1.
        EXPECT_EQ(slot->XOffset, (-5 + f / 4 - (f > 1 ? f - 1 : 0)) / f);
        EXPECT_EQ(slot->Width, levels.w + 2 * e);
        EXPECT_EQ(slot->Height, levels.h + 2 * e);
        EXPECT_EQ(slot->Advance, (9 + f / 4) / f + 2 * e);
        // Body and edge planes over the glyph widened by the edge.
        const auto stamp = ModelStamp(e, texture, font->EdgeBrush);
        const int M = outKind == 6 ? 16 : outKind == 7 ? 64 : outKind == 8 ? 255 : 1;
        Grid body, edgePlane;
        body.w = edgePlane.w = levels.w + 2 * e, body.h = edgePlane.h = levels.h + 2 * e;
        body.v.assign(size_t(body.w * body.h), 0), edgePlane.v = body.v;
        for (int y = 0; y < levels.h; ++y)
          for (int x = 0; x < levels.w; ++x) {
            const int n = levels.at(x, y);
            if (n <= 0) continue;
            body.v[size_t((y + e) * body.w + x + e)] = n;
            if (!e) continue;
            for (auto [dx, dy] : stamp) {
              // In a texture, overlapping stamps build up towards M: levels 32 and 32 of 64 give
              // 48. The division truncates, so the order of the pixels matters: with M = 16,
              // levels 3, 5, 9 give 12, but 5, 9, 3 give 11. In memory the strongest level wins.
              int& v = edgePlane.v[size_t((y + e + dy) * body.w + x + e + dx)];
              if (outKind == 0 || outKind == 5)
                v = 1;
              else if (texture)
                v = v + (M - v) * n / (outKind == 8 ? 256 : M);
              else
                v = std::max(v, n);
            }
          }
        const int cx = slot->CellColumn * cell, cy = slot->CellRow * cell;
        // The whole cell is compared, not just the glyph. The slot is reused for each kind, so
        // pixels left over from the previous glyph would show up here.
        for (int y = 0; y < cell; ++y)
          for (int x = 0; x < cell; ++x) {
            const int gx = x - origin + e, gy = y - origin + e;  // in the widened planes
            const int b = body.at(gx, gy), ed = edgePlane.at(gx, gy);
            if (texture) {
              const BASEIMAGE& img = font->CacheImage;
              const int as = img.format.alphaShift, ab = img.format.alphaWidth;
              auto alphaAt = [&](int px) {
                DWORD p = 0;
                std::memcpy(&p, img.pixels + (cy + y) * img.pitch + px * img.format.bytesPerPixel,
                            img.format.bytesPerPixel);
                return (long long)((p & img.format.alphaMask) >> as);
              };
              const long long full = (1LL << ab) - 1;
              long long wantBody = AlphaField(outKind, b, as, ab), wantEdge = 0;
              if (e) {
                // The edge is cleared under a fully lit body pixel, except in kind 8. With an
                // edge, kind 7 uses 4 * b - 1, so in an 8-bit field level 32 gives 127 instead of
                // the 124 of a font without one.
                if (outKind == 0 || outKind == 5)
                  wantEdge = !b && ed ? full : 0;
                else if (outKind != 8 && b == M)
                  wantBody = full, wantEdge = 0;
                else if (outKind == 7)
                  wantBody = b ? Alpha8Field(4 * b - 1, as, ab) : 0,
                  wantEdge = ed ? Alpha8Field(4 * std::min(ed, 64) - 1, as, ab) : 0;
                else
                  wantEdge = AlphaField(outKind, ed, as, ab);
              }
              ASSERT_EQ(alphaAt(cx + x), wantBody) << x << "," << y;
              // The edge plane lies in the same image, CacheWidth pixels to the right of the body.
              if (e) ASSERT_EQ(alphaAt(font->CacheWidth + cx + x), wantEdge) << x << "," << y;
            } else {
              // Only cy is applied, not cx: memory cells are expected one below the other.
              const BYTE* row = font->MemoryPixels + size_t(cy + y) * font->MemoryPitch;
              int want, got;
              if (font->MemoryBits == 1) {
                want = b ? 1 : 0, got = row[x / 8] >> (7 - x % 8) & 1;
              } else if (font->FontType == VR_FONTTYPE_EDGE) {
                want = b ? 1 : ed ? 2 : 0, got = row[x];
              } else {
                // Levels 1 to 16 are stored as 0 to 15, the body in the low four bits and the edge
                // in the high four: body 16 with edge 4 is 0x3F. Level 1 therefore looks like an
                // empty pixel.
                want = (b ? b - 1 : 0) | (ed ? (ed - 1) << 4 : 0), got = row[x];
              }
              ASSERT_EQ(got, want) << x << "," << y;
            }
          }
      }
      DeleteFontToHandle(handle);
      handle = -1;
    }
}

TEST_F(RenderTest, PartEdgeCases) {
  FONT_HANDLE_RECORD* font = Make({2, 0, 0});
  ASSERT_NE(font, nullptr);
  FONT_GLYPH_SLOT* slot = &font->Slots[0];
  // 8x8 with every bit set: 64 levels, alpha 252 in a 32-bit texture.
  std::vector<BYTE> full(8 * 8, 0xFF);
  ASSERT_EQ(RenderGlyphToSlot(font, slot, 'B', 0, 0, 2, full.data(), 64, 8, 8, 0, 0, 64), 0);
  DWORD pixel = 0;
  std::memcpy(&pixel, font->CacheImage.pixels + font->CacheImage.pitch + 4, 4);
  EXPECT_EQ((pixel & font->CacheImage.format.alphaMask) >> font->CacheImage.format.alphaShift, 252u);
  // 16x16: 255.
  std::vector<BYTE> full16(2 * 16, 0xFF);
  ASSERT_EQ(RenderGlyphToSlot(font, slot, 'B', 0, 0, 3, full16.data(), 16, 16, 2, 0, 0, 16), 0);
  std::memcpy(&pixel, font->CacheImage.pixels + font->CacheImage.pitch + 4, 4);
  EXPECT_EQ((pixel & font->CacheImage.format.alphaMask) >> font->CacheImage.format.alphaShift, 255u);
  // A space: only the advance.
  ASSERT_EQ(RenderGlyphToSlot(font, slot, ' ', 0, 1, 0, nullptr, 0, 0, 0, 3, 3, 7), 0);
  EXPECT_EQ(slot->Width + slot->Height + slot->XOffset + slot->YOffset, 0);
  EXPECT_EQ(slot->Advance, 7);
  // A glyph far wider and taller than its cell stays inside it.
  const int cell = font->Metrics.MaxWidth;
  std::vector<BYTE> huge(size_t(cell * 3) * size_t(cell * 3), 16);
  // The copy covers the whole image, so a byte changed anywhere outside the cell of Slots[1] is
  // found below.
  const std::vector<BYTE> before(font->CacheImage.pixels,
                                 font->CacheImage.pixels + size_t(font->CacheImage.pitch) * font->CacheImage.height);
  FONT_GLYPH_SLOT* middle = &font->Slots[1];
  ASSERT_EQ(RenderGlyphToSlot(font, middle, 'W', 0, 0, 6, huge.data(), cell * 3, cell * 3, cell * 3, -4, -4, 9), 0);
  EXPECT_LE(middle->Width, cell);
  EXPECT_LE(middle->Height, cell);
  const int bytes = font->CacheImage.format.bytesPerPixel;
  for (int y = 0; y < font->CacheImage.height; ++y)
    for (int x = 0; x < font->CacheImage.width; ++x) {
      const bool inside = x / cell == middle->CellColumn && y / cell == middle->CellRow;
      if (inside) continue;
      const size_t at = size_t(y) * font->CacheImage.pitch + size_t(x) * bytes;
      ASSERT_EQ(std::memcmp(&before[at], font->CacheImage.pixels + at, size_t(bytes)), 0) << x << "," << y;
    }
}

TEST_F(RenderTest, RadiusFiveStampsTheBrushDisc) {
  FONT_HANDLE_RECORD* font = Make({0, 1, 5});
  ASSERT_NE(font, nullptr);
  // Twice the radius plus the middle pixel: 2 * 5 + 1 = 11.
  EXPECT_EQ(font->EdgeBrush.width, 11);
  EXPECT_EQ(font->EdgeBrush.height, 11);
  const BASEIMAGE& b = font->EdgeBrush;
  for (int x = 0; x < 11; ++x) EXPECT_NE(b.pixels[5 * b.pitch + x], 0) << x;  // the middle row is full
  EXPECT_EQ(b.pixels[0], 0);                                                  // a corner is outside the disc
}

}  // namespace
