// One glyph bitmap into one cache cell: reduction of oversampled bitmaps to
// grey levels, the edge around the glyph, the pixel format of the cache,
// and the slot's metrics, kerning link and index entry.  Every write stays
// inside the slot's cell, whatever the size of the glyph.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Source/Library/Main/VrFont_Internal.h"

namespace ViRer {

namespace {

// These tables are zero until BuildFontLevelTables has run; RenderGlyphToSlot calls it before it
// touches any pixel.
BYTE g_BitCount[256];
BYTE g_Level4To17[16];
BYTE g_Level4To65[16];
BYTE g_Level8To17[256];
BYTE g_Level65ToAlpha[65];
bool g_TablesBuilt = false;

// Run lengths of the edge patterns of radius 2 to 4, top row first.
const int kEdgeRuns2[] = {3, 5, 5, 5, 3};
// The run lengths are odd, so each row can be centred on the ink pixel.
const int kEdgeRuns3[] = {1, 5, 5, 7, 5, 5, 1};
const int kEdgeRuns4[] = {5, 7, 9, 9, 9, 9, 9, 7, 5};

struct Offset {
  int dx, dy;
};

// Scratch kept between glyphs (it grows to the largest cell met).
struct RENDER_SCRATCH {
  // The offsets that one ink pixel spreads its edge to. This scratch is shared by all fonts and
  // refilled for each edged glyph.
  std::vector<Offset> Stamp;
  std::vector<int> Body, Edge;
};
RENDER_SCRATCH g_Scratch;

// Rounds towards minus infinity for a positive b, where plain division would round towards zero:
// -5 by 4 gives -2, not -1.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Source pixels per cache pixel along one axis; kind 1 therefore has 4 * 4 = 16 samples for each
// cache pixel, kind 2 has 64 and kind 3 has 256.
int SourceFactor(int kind) { return kind == 1 ? 4 : kind == 2 ? 8 : kind == 3 ? 16 : 1; }

// The offsets must stay within the edge size in every direction: WriteTextureGlyph widens its
// planes by just that much and doesn't check them again.
void BuildStamp(const FONT_HANDLE_RECORD* font, bool texture, std::vector<Offset>* stamp) {
  stamp->clear();
  const int e = font->EdgeSize;
  // Size 1 takes all eight neighbours for a texture cache, but only the four direct ones for a
  // memory cache.
  if (e == 1) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if ((dx || dy) && (texture || dx == 0 || dy == 0)) stamp->push_back({dx, dy});
    return;
  }
  if (e >= 2 && e <= 4) {
    const int* runs = e == 2 ? kEdgeRuns2 : e == 3 ? kEdgeRuns3 : kEdgeRuns4;
    // For size 2 the top run of 3 gives dx -1 to 1 at dy -2.
    for (int row = 0; row < 2 * e + 1; ++row)
      for (int dx = -(runs[row] / 2); dx <= runs[row] / 2; ++dx) stamp->push_back({dx, row - e});
    return;
  }
  // Other sizes take their shape from the brush, one byte per pixel, with pixel (e, e) lying on
  // the ink itself. A brush without pixels leaves the stamp empty.
  const BASEIMAGE& brush = font->EdgeBrush;
  for (int y = 0; brush.pixels && y < brush.height; ++y)
    for (int x = 0; x < brush.width; ++x)
      if (brush.pixels[size_t(y) * size_t(brush.pitch) + size_t(x)]) stamp->push_back({x - e, y - e});
}

// The glyph's levels after the reduction: kind 0 (bits), 5 (bytes, ink when
// not 0), 6 (0..16), 7 (0..64) or 8 (0..255).
struct GLYPH_LEVELS {
  int Kind;
  const BYTE* Pixels;
  int Pitch;
  int Width, Height;  // what may be read
  int Level(int x, int y) const {
    // Anything outside the readable area counts as blank, so callers may ask beyond a small
    // source.
    if (x < 0 || y < 0 || x >= Width || y >= Height) return 0;
    const BYTE* row = Pixels + size_t(y) * size_t(Pitch);
    // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
    if (Kind == 0) return row[x >> 3] >> (7 - (x & 7)) & 1;
    if (Kind == 5) return row[x] ? 1 : 0;
    return row[x];
  }
};

// Set bits of source row `row`, columns [from, to).
int CountBits(const BYTE* source, int pitch, int row, int from, int to) {
  const BYTE* p = source + size_t(row) * size_t(pitch);
  int count = 0;
  // Counts up to eight bits per step through the table. Columns 4 to 12 take the mask 0x0F in the
  // first byte and 0xF0 in the second; an empty range gives 0.
  for (int x = from; x < to;) {
    const int bit = x & 7, take = std::min(8 - bit, to - x);
    const BYTE mask = BYTE((0xFF >> bit) & (0xFF << (8 - bit - take)));
    count += g_BitCount[p[x >> 3] & mask];
    x += take;
  }
  return count;
}

// Reduces kinds 1 to 4 (and, for a memory cache, 7 and 8) into the work
// buffer; the levels of the other kinds are the source itself.
GLYPH_LEVELS ReduceGlyph(FONT_HANDLE_RECORD* font, int kind, const BYTE* source, int sw, int sh, int pitch, int r,
                         int width, int height) {
  const bool texture = font->TextureCache != 0, wide = texture && font->CacheBits == 32;
  const int workPitch = font->Metrics.MaxWidth + 4;
  BYTE* work = font->WorkBuffer;
  // Kinds that need no reduction are returned as they came, pointing into the source, so the
  // source must stay alive until the cell is written.
  GLYPH_LEVELS out{kind, source, pitch, sw, sh};
  if (kind >= 1 && kind <= 3) {
    const int w = SourceFactor(kind);
    // The buffer still holds the previous glyph's levels.
    std::memset(work, 0, font->WorkBufferSize);
    for (int oy = 0; oy < height; ++oy) {
      // The source begins r rows down inside the first cache row. With w = 4 and r = 3 that row
      // covers source rows -3 to 0, of which only row 0 exists.
      const int top = oy * w - r, rowFrom = std::max(top, 0), rowTo = std::min(top + w, sh);
      for (int ox = 0; ox < width; ++ox) {
        const int colFrom = ox * w, colTo = std::min(colFrom + w, sw);
        int count = 0;
        for (int row = rowFrom; row < rowTo; ++row) count += CountBits(source, pitch, row, colFrom, colTo);
        int level;
        // The counts are brought to 0..16, or to a finer scale for a 32-bit texture cache. There
        // kind 1 gives count * 4 and kind 2 the count itself, both 0..64. Kind 3 can count 256
        // samples, so it is held at 255 to fit a byte.
        if (kind == 1)
          level = wide ? count * 4 : count;
        else if (kind == 2)
          level = wide ? count : count / 4;
        else
          level = wide ? std::min(count, 255) : count / 16;
        work[size_t(oy) * size_t(workPitch) + size_t(ox)] = BYTE(level);
      }
    }
    out = {kind == 3 && wide ? 8 : wide ? 7 : 6, work, workPitch, width, height};
  } else if (kind == 4 || (!texture && (kind == 7 || kind == 8))) {
    std::memset(work, 0, font->WorkBufferSize);
    for (int y = 0; y < height && y < sh; ++y)
      for (int x = 0; x < width && x < sw; ++x) {
        const BYTE* row = source + size_t(y) * size_t(pitch);
        int level;
        if (kind == 4) {
          // Two pixels share a byte, the even one in the high half.
          const int nibble = x & 1 ? row[x >> 1] & 15 : row[x >> 1] >> 4;
          level = texture ? g_Level4To65[nibble] : g_Level4To17[nibble];
        } else {
          level = kind == 7 ? row[x] / 4 : g_Level8To17[row[x]];
        }
        work[size_t(y) * size_t(workPitch) + size_t(x)] = BYTE(level);
      }
    out = {kind == 4 && texture ? 7 : 6, work, workPitch, width, height};
  }
  return out;
}

// Texture-cache pixels.
struct CACHE_PIXELS {
  BASEIMAGE* Image;
  // Each pixel keeps all its colour bits set and carries the glyph in alpha alone, so the draw
  // brightness can give it any colour.
  DWORD White, AlphaMask;
  int AlphaShift, AlphaBits;
  void Put(int x, int y, DWORD pixel) const {
    const int bytes = Image->format.bytesPerPixel;
    std::memcpy(Image->pixels + size_t(y) * size_t(Image->pitch) + size_t(x) * size_t(bytes), &pixel, size_t(bytes));
  }
  // The alpha value of an 8-bit level placed at the alpha field.
  DWORD Alpha8(int level) const {
    // Lines the top of the 8-bit level up with the top of the alpha field. For four alpha bits at
    // bit 12 the shift is 8, and 255 becomes 0xF000 after the mask.
    const int shift = AlphaShift + AlphaBits - 8;
    return (shift >= 0 ? DWORD(level) << shift : DWORD(level) >> -shift) & AlphaMask;
  }
  DWORD Level(int kind, int n) const {
    if (n <= 0) return White;
    const int top = AlphaShift + AlphaBits;
    // Wider than 32 bits because level 16 of kind 6 reaches 2^32 when the alpha field ends at bit
    // 32. Minus 1 that fills the whole field, and level 8 gives an alpha of 0x7F. For kind 7,
    // level 33 gives 32 << 26, an alpha of 0x80.
    unsigned long long value;
    if (kind == 6)
      value = (1ull * unsigned(n) << std::max(top - 4, 0)) - 1;
    else if (kind == 7)
      value = top >= 6 ? 1ull * unsigned(n - 1) << (top - 6) : unsigned(n - 1) >> (6 - top);
    else
      return White | Alpha8(n);
    return White | (DWORD(value) & AlphaMask);
  }
  DWORD Opaque() const { return White | AlphaMask; }
};

// Ink level of a source pixel for the edge: 0 for none.
int InkLevel(const GLYPH_LEVELS& levels, int x, int y) { return levels.Level(x, y); }

int TopLevel(int kind) { return kind == 6 ? 16 : kind == 7 ? 64 : kind == 8 ? 255 : 1; }

void WriteTextureGlyph(FONT_HANDLE_RECORD* font, const FONT_GLYPH_SLOT* slot, const GLYPH_LEVELS& levels, int width,
                       int height) {
  const int cell = font->Metrics.MaxWidth, e = FontHasEdge(font->FontType) ? font->EdgeSize : 0;
  // The glyph starts after one border pixel and the width of the edge.
  const int cx = slot->CellColumn * cell, cy = slot->CellRow * cell, origin = 1 + e;
  const COLOR_FORMAT& f = font->CacheImage.format;
  const CACHE_PIXELS px{&font->CacheImage, f.redMask | f.greenMask | f.blueMask, f.alphaMask, f.alphaShift,
                        f.alphaWidth};
  // Checked against this cell rather than the image, so an oversized glyph is cut instead of
  // running into its neighbour.
  auto inCell = [cell](int x, int y) { return x >= 0 && y >= 0 && x < cell && y < cell; };
  const int kind = levels.Kind;
  if (!e) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        if (!inCell(origin + x, origin + y)) continue;
        const int n = levels.Level(x, y);
        const DWORD pixel = kind == 0 || kind == 5 ? (n ? px.Opaque() : px.White) : px.Level(kind, n);
        px.Put(cx + origin + x, cy + origin + y, pixel);
      }
    return;
  }
  // Body and edge planes over the glyph widened by the edge size.
  const int bw = width + 2 * e, bh = height + 2 * e, top = TopLevel(kind);
  g_Scratch.Body.assign(size_t(bw) * size_t(bh), 0);
  g_Scratch.Edge.assign(size_t(bw) * size_t(bh), 0);
  BuildStamp(font, true, &g_Scratch.Stamp);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int n = InkLevel(levels, x, y);
      if (n <= 0) continue;
      g_Scratch.Body[size_t(y + e) * size_t(bw) + size_t(x + e)] = n;
      for (const Offset& o : g_Scratch.Stamp) {
        int& edge = g_Scratch.Edge[size_t(y + e + o.dy) * size_t(bw) + size_t(x + e + o.dx)];
        // Grey ink closes part of the gap that is left to the top level, so overlapping stamps
        // build up without passing it. With top 16 and two touches of level 8, the edge goes 0, 8,
        // 12.
        if (kind == 0 || kind == 5)
          edge = 1;
        else
          edge = edge + (top - edge) * n / (kind == 8 ? 256 : top);
      }
    }
  // The edge plane lies in the same image, one cache width to the right of the body plane.
  const int edgePlane = font->CacheWidth;
  for (int y = 0; y < bh; ++y)
    for (int x = 0; x < bw; ++x) {
      if (!inCell(1 + x, 1 + y)) continue;
      const int body = g_Scratch.Body[size_t(y) * size_t(bw) + size_t(x)];
      const int edge = g_Scratch.Edge[size_t(y) * size_t(bw) + size_t(x)];
      DWORD bodyPixel, edgePixel;
      if (kind == 0 || kind == 5) {
        bodyPixel = body ? px.Opaque() : px.White;
        // Without grey levels the edge is written only where there is no body.
        edgePixel = !body && edge ? px.Opaque() : px.White;
      } else if (kind != 8 && body == top) {
        // A fully covered body pixel hides the edge under it, so the edge stays blank there; a
        // partly covered one keeps both.
        bodyPixel = px.Opaque(), edgePixel = px.White;
      } else if (kind == 7) {
        bodyPixel = body ? px.White | px.Alpha8(g_Level65ToAlpha[body]) : px.White;
        // The table has 65 entries, so the index is held at 64.
        edgePixel = edge ? px.White | px.Alpha8(g_Level65ToAlpha[std::min(edge, 64)]) : px.White;
      } else {
        bodyPixel = px.Level(kind, body), edgePixel = px.Level(kind, edge);
      }
      px.Put(cx + 1 + x, cy + 1 + y, bodyPixel);
      px.Put(edgePlane + cx + 1 + x, cy + 1 + y, edgePixel);
    }
}

int WriteMemoryGlyph(FONT_HANDLE_RECORD* font, const FONT_GLYPH_SLOT* slot, const GLYPH_LEVELS& levels, int width,
                     int height) {
  const int cell = font->Metrics.MaxWidth, e = FontHasEdge(font->FontType) ? font->EdgeSize : 0;
  const int kind = levels.Kind, type = font->FontType;
  const bool bits = type == VR_FONTTYPE_NORMAL, plainEdge = type == VR_FONTTYPE_EDGE;
  // Normal and plain edge fonts take pure ink; the other types need levels of 0..16. Any other
  // combination fails before a pixel is written.
  if ((bits || plainEdge) ? (kind != 0 && kind != 5) : kind != 6) return -1;
  // A memory cache has one cell per row of cells, so the column plays no part.
  BYTE* base = font->MemoryPixels + size_t(slot->CellRow) * size_t(cell) * size_t(font->MemoryPitch);
  auto at = [&](int x, int y) -> BYTE* {
    return x >= 0 && y >= 0 && x < cell && y < cell ? base + size_t(y) * size_t(font->MemoryPitch) + size_t(x)
                                                    : nullptr;
  };
  if (bits) {
    // Bits are only ever set here, so the cell must have been cleared before.
    for (int y = 0; y < height && y < cell; ++y)
      for (int x = 0; x < width && x < cell; ++x)
        if (levels.Level(x, y)) base[size_t(y) * size_t(font->MemoryPitch) + size_t(x >> 3)] |= BYTE(0x80 >> (x & 7));
    return 0;
  }
  if (!e) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (BYTE* p = at(x, y)) {
          // Seventeen levels are stored in four bits: 16 becomes 15, and both 1 and 0 become 0.
          const int n = levels.Level(x, y);
          *p = BYTE(n > 0 ? n - 1 : 0);
        }
    return 0;
  }
  BuildStamp(font, false, &g_Scratch.Stamp);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int n = levels.Level(x, y);
      if (n <= 0) continue;
      // Plain edge cells hold 1 for body and 2 for edge. Grey ones hold the body in the low half
      // of the byte and the edge in the high half, so the two can be set in any order.
      if (BYTE* p = at(x + e, y + e)) *p = plainEdge ? 1 : BYTE(*p | (n - 1));
      for (const Offset& o : g_Scratch.Stamp) {
        BYTE* q = at(x + e + o.dx, y + e + o.dy);
        if (!q) continue;
        // A plain edge never replaces body, and body written later replaces edge. For grey, the
        // strongest edge stays: level 9 stores 0x80 in the high half unless a larger value is
        // there already.
        if (plainEdge) {
          if (*q != 1) *q = 2;
        } else if ((*q >> 4) < n - 1) {
          *q = BYTE((*q & 15) | (n - 1) << 4);
        }
      }
    }
  return 0;
}

void ClearCell(FONT_HANDLE_RECORD* font, const FONT_GLYPH_SLOT* slot) {
  const int cell = font->Metrics.MaxWidth;
  if (!font->TextureCache) {
    std::memset(font->MemoryPixels + size_t(slot->CellRow) * size_t(cell) * size_t(font->MemoryPitch), 0,
                size_t(cell) * size_t(font->MemoryPitch));
    return;
  }
  BASEIMAGE& image = font->CacheImage;
  const COLOR_FORMAT& f = image.format;
  const bool edge = FontHasEdge(font->FontType);
  // Cells without an edge are cleared to white with no alpha, matching the blank pixels written
  // later; edged fonts clear both planes to 0.
  const DWORD fill = edge ? 0 : f.redMask | f.greenMask | f.blueMask;
  const int bytes = f.bytesPerPixel, cx = slot->CellColumn * cell, cy = slot->CellRow * cell;
  for (int plane = 0; plane < (edge ? 2 : 1); ++plane)
    for (int y = 0; y < cell; ++y) {
      BYTE* row = image.pixels + size_t(cy + y) * size_t(image.pitch) + size_t(cx + plane * font->CacheWidth) * bytes;
      for (int x = 0; x < cell; ++x) std::memcpy(row + size_t(x) * bytes, &fill, size_t(bytes));
    }
}

void FreeSlot(FONT_HANDLE_RECORD* font, FONT_GLYPH_SLOT* slot) {
  if (!slot->InUse) return;
  // A slot is reachable either through its entry in the code index or through the extended list,
  // never both, so only one has to be undone.
  if (slot->IndexEntry) {
    slot->IndexEntry->Cached = 0;
    slot->IndexEntry->Slot = nullptr;
    slot->IndexEntry = nullptr;
  } else {
    FONT_GLYPH_SLOT** end = font->Extended + font->ExtendedCount;
    FONT_GLYPH_SLOT** found = std::find(font->Extended, end, slot);
    if (found != end) {
      // The gap is closed by shifting, which keeps the list in order of age for IndexSlot.
      std::copy(found + 1, end, found);
      --font->ExtendedCount;
    }
  }
  slot->InUse = 0;
}

void LinkKerning(FONT_HANDLE_RECORD* font, FONT_GLYPH_SLOT* slot) {
  // The link points into the font's own pair table, so it is valid only while that table stays in
  // place.
  slot->Kerning = nullptr;
  slot->KerningCount = 0;
  const DWORD count = font->Metrics.KerningCount;
  if (!font->KerningPairs || count == 0) return;
  FONT_KERNING_PAIR* end = font->KerningPairs + count;
  FONT_KERNING_PAIR* first = std::lower_bound(font->KerningPairs, end, slot->Code,
                                              [](const FONT_KERNING_PAIR& p, DWORD code) { return p.First < code; });
  if (first == end || first->First != slot->Code) return;
  slot->Kerning = first;
  while (first != end && first->First == slot->Code) ++first, ++slot->KerningCount;
}

void IndexSlot(FONT_HANDLE_RECORD* font, FONT_GLYPH_SLOT* slot) {
  // The direct index covers codes below 0x10000 without a selector; everything else goes to the
  // extended list.
  if (slot->Code >= 0x10000 || slot->Selector) {
    if (font->ExtendedCount >= FONT_EXTENDED_GLYPH_MAX) {
      // A full list gives up its oldest entry, which is at the front, but never the slot being
      // added.
      int drop = font->Extended[0] != slot ? 0 : 1;
      font->Extended[drop]->InUse = 0;
      std::copy(font->Extended + drop + 1, font->Extended + font->ExtendedCount, font->Extended + drop);
      --font->ExtendedCount;
    }
    font->Extended[font->ExtendedCount++] = slot;
    slot->IndexEntry = nullptr;
    return;
  }
  FONT_CODE_INDEX_ENTRY& entry = font->CodeIndex[slot->Code];
  entry.Cached = 1;
  entry.Slot = slot;
  slot->IndexEntry = &entry;
}

void MarkDirty(FONT_HANDLE_RECORD* font, const FONT_GLYPH_SLOT* slot) {
  const int cell = font->Metrics.MaxWidth;
  const RECT r{slot->CellColumn * cell, slot->CellRow * cell, slot->CellColumn * cell + cell,
               slot->CellRow * cell + cell};
  // The first change sets the rectangle, and later ones grow it to enclose both cells. Right and
  // bottom are exclusive.
  if (!font->Dirty) {
    font->DirtyRect = r;
    font->Dirty = 1;
    return;
  }
  RECT& d = font->DirtyRect;
  d = {std::min(d.left, r.left), std::min(d.top, r.top), std::max(d.right, r.right), std::max(d.bottom, r.bottom)};
}

}  // namespace

void BuildFontLevelTables() {
  if (g_TablesBuilt) return;
  for (int i = 0; i < 256; ++i) {
    int bits = 0;
    for (int b = i; b; b >>= 1) bits += b & 1;
    g_BitCount[i] = BYTE(bits);
    // Rounds down: 128 becomes 8, and only 255 reaches 16.
    g_Level8To17[i] = BYTE(i * 16 / 255);
  }
  for (int n = 0; n < 16; ++n) {
    // Skips level 1, so that 15 reaches the top level 16. WriteMemoryGlyph stores one less for
    // grey fonts, which brings the original 4-bit value back.
    g_Level4To17[n] = BYTE(n == 0 ? 0 : n + 1);
    g_Level4To65[n] = BYTE(n * 64 / 15);
  }
  // Level 32 becomes 127 and 64 becomes 255.
  for (int n = 0; n <= 64; ++n) g_Level65ToAlpha[n] = BYTE(n == 0 ? 0 : 4 * n - 1);
  g_TablesBuilt = true;
}

int RenderGlyphToSlot(FONT_HANDLE_RECORD* font, FONT_GLYPH_SLOT* slot, DWORD code, DWORD selector, int noImage,
                      int sourceKind, const BYTE* source, int sourceWidth, int sourceHeight, int sourcePitch,
                      int originX, int topOffset, int advance) {
  BuildFontLevelTables();
  // The old glyph must leave the index first, or its code would still lead to this slot after the
  // new pixels are in. When rendering fails, the slot stays unused and unlisted.
  FreeSlot(font, slot);
  slot->Code = code;
  slot->Selector = selector;
  LinkKerning(font, slot);
  const int w = SourceFactor(sourceKind), e = FontHasEdge(font->FontType) ? font->EdgeSize : 0;
  const bool empty = noImage || !source || sourceWidth <= 0 || sourceHeight <= 0;
  if (empty) {
    slot->XOffset = slot->YOffset = 0;
    // A glyph without pixels keeps its advance and gets no size, so the layout moves the pen and
    // draws nothing. Adding w / 4 before the division rounds up only the last quarter: with w = 4,
    // 50 gives 12 and 51 gives 13.
    slot->Advance = short(FloorDiv(advance + w / 4, w) + 2 * e);
    slot->Width = slot->Height = 0;
  } else {
    slot->XOffset = short(FloorDiv(originX + w / 4, w));
    slot->Advance = short(FloorDiv(advance + w / 4, w));
    // Splits the offset into whole cache rows and a remainder of 0 to w - 1: -5 with w = 4 gives
    // row -2 and r = 3, which ReduceGlyph uses to line up its rows.
    const int y = FloorDiv(topOffset, w), r = topOffset - w * y;
    slot->YOffset = short(y);
    // What fits in the cell beside the border and the edge.
    const int cell = font->Metrics.MaxWidth, room = std::max(0, cell - (font->TextureCache ? 1 : 0) - 2 * e);
    // Rounded up so that a partly filled last column is kept: 33 source pixels at w = 4 need 9.
    const int width = std::min((sourceWidth + w - 1) / w, room);
    const int height = std::min((sourceHeight + r + w - 1) / w, room);
    ClearCell(font, slot);
    const GLYPH_LEVELS levels =
        ReduceGlyph(font, sourceKind, source, sourceWidth, sourceHeight, sourcePitch, r, width, height);
    if (levels.Kind >= 1 && levels.Kind <= 4) return -1;
    if (font->TextureCache)
      WriteTextureGlyph(font, slot, levels, width, height);
    else if (WriteMemoryGlyph(font, slot, levels, width, height) != 0)
      return -1;
    // The stored size includes the edge on both sides, so the draw takes in the whole ring.
    slot->Width = WORD(width + 2 * e);
    slot->Height = WORD(height + 2 * e);
    slot->Advance = short(slot->Advance + 2 * e);
  }
  // Listed only after its pixels are written, so a lookup can't find a half-finished glyph.
  IndexSlot(font, slot);
  slot->InUse = 1;
  slot->ImageGlyph = 0;
  if (font->TextureCache) MarkDirty(font, slot);
  return 0;
}

}  // namespace ViRer
