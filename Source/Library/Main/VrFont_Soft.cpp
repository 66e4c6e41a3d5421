// Software string drawing: memory-cache fonts written pixel by pixel into the
// software draw image, straight or through a screen-sized font work image
// that is then blitted in the blend mode, scaled or turned; and the pixel
// writes of their glyphs.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "Source/Library/Main/RuDizIvaRideDevirure3.h"
#include "Source/Library/Main/VrFont_Internal.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrGraphics_Soft.h"

namespace ViRer {

// ---- pixel writes ------------------------------------------------------------

namespace {

// A colour's channels in the units of the image's channels (5, 6 or 8 bits).
struct CHANNELS {
  int v[3];
};

CHANNELS ChannelsIn(const COLOR_FORMAT& f, FONT_RGB c) {
  const int widths[3] = {f.redWidth, f.greenWidth, f.blueWidth}, eight[3] = {c.r, c.g, c.b};
  CHANNELS out{};
  for (int i = 0; i < 3; ++i) out.v[i] = widths[i] ? (eight[i] & 255) >> (8 - widths[i]) : 0;
  return out;
}

uint32_t Pack(const COLOR_FORMAT& f, const CHANNELS& c) {
  const int shifts[3] = {f.redShift, f.greenShift, f.blueShift};
  uint32_t pixel = 0;
  for (int i = 0; i < 3; ++i) pixel |= uint32_t(c.v[i]) << shifts[i];
  return pixel;
}

// The cell of a body level b (1 to 14) over an edge level e: its alpha, and
// each channel moved from the edge's toward the text's by 4096 b / a, in
// steps of 1/256.
CHANNELS MixedCell(const CHANNELS& text, const CHANNELS& edge, int b, int e, int* alpha) {
  const int a = 16 * b + e * (15 - b), ratio = 4096 * b / a;
  CHANNELS out{};
  for (int i = 0; i < 3; ++i) out.v[i] = edge.v[i] + (((text.v[i] - edge.v[i]) * ratio) >> 8);
  *alpha = a;
  return out;
}

}  // namespace

uint32_t SoftwareColorBits(const MEMIMG* image, FONT_RGB color) {
  const COLOR_FORMAT& f = *image->base->colorFormat;
  return Pack(f, ChannelsIn(f, color));
}

namespace {

// What a writer's cell table is made of: the target's channel layout and
// alpha, the font type and the two colours.
struct CELL_TABLE_KEY {
  BYTE widths[4], shifts[4];
  bool alpha;
  int type;
  FONT_RGB text, edge;
  bool operator==(const CELL_TABLE_KEY& o) const {
    return std::equal(widths, widths + 4, o.widths) && std::equal(shifts, shifts + 4, o.shifts) &&
           alpha == o.alpha && type == o.type && text.r == o.text.r && text.g == o.text.g && text.b == o.text.b &&
           edge.r == o.edge.r && edge.g == o.edge.g && edge.b == o.edge.b;
  }
};

// The target pixel of each cell value.
void BuildCellTable(uint32_t (&cells)[256], const COLOR_FORMAT& f, bool alpha, int type, FONT_RGB text,
                    FONT_RGB edge) {
  const auto store = [&](const CHANNELS& c, int a) {
    return Pack(f, c) | (alpha ? uint32_t(std::clamp(a, 0, 255)) << f.alphaShift : 0);
  };
  const CHANNELS t = ChannelsIn(f, text), e = ChannelsIn(f, edge);
  for (int value = 0; value < 256; ++value) {
    uint32_t& cell = cells[value];
    if (!FontIsAntialiased(type)) {
      cell = FontHasEdge(type) && value == 2 ? store(e, 255) : store(t, 255);
    } else if (!FontHasEdge(type)) {
      cell = store(t, 16 * (value & 15));
    } else {
      const int b = value & 15, level = value >> 4;
      int a = 0;
      if (b == 15) {
        cell = store(t, 255);
      } else if (b > 0) {
        const CHANNELS mixed = MixedCell(t, e, b, level, &a);
        cell = store(mixed, a);
      } else
        cell = store(e, 16 * level);
    }
  }
}

}  // namespace

int PrepareSoftwareGlyphWriter(FONT_SOFT_GLYPH_WRITER* writer, MEMIMG* target, const RECT* clip,
                               const FONT_HANDLE_RECORD* font, FONT_RGB text, FONT_RGB edge) {
  if (!MemImg_IsValid(target) || target->base->paletteFlag || target->base->colorType > 1) return -1;
  const COLOR_FORMAT& f = *target->base->colorFormat;
  if (f.bytesPerPixel != 2 && f.bytesPerPixel != 4) return -1;
  writer->Target = target;
  writer->PixelBytes = f.bytesPerPixel;
  writer->Bits = font->MemoryBits == 1;
  RECT box{0, 0, target->width, target->height};
  if (clip)
    box = {std::max(box.left, clip->left), std::max(box.top, clip->top), std::min(box.right, clip->right),
           std::min(box.bottom, clip->bottom)};
  writer->Clip = box;
  // An image with an alpha channel takes the cell's alpha; any other only
  // its colour.  Strings drawn one after another mostly share their table,
  // kept for the thread that draws them.
  const CELL_TABLE_KEY key{{f.redWidth, f.greenWidth, f.blueWidth, f.alphaWidth},
                           {f.redShift, f.greenShift, f.blueShift, f.alphaShift},
                           target->base->alphaFlag && f.alphaWidth == 8,
                           font->FontType,
                           text,
                           edge};
  thread_local CELL_TABLE_KEY lastKey{};
  thread_local uint32_t lastCells[256];
  thread_local bool built = false;
  if (!built || !(key == lastKey)) {
    BuildCellTable(lastCells, f, key.alpha, key.type, text, edge);
    lastKey = key;
    built = true;
  }
  std::copy(std::begin(lastCells), std::end(lastCells), writer->Cells);
  return 0;
}

namespace {

// Walks the clipped box and writes each pixel whose cell value is not 0.
// `cellOf` gives the cell value at (u, v) of the glyph's image.
template <class Pixel, bool Vertical, class CellOf>
void WriteBox(const FONT_SOFT_GLYPH_WRITER& w, const RECT& box, int x, int y, CellOf&& cellOf) {
  const MEMIMG& target = *w.Target;
  const int64_t pitch = target.base->pitch;
  for (int sy = int(box.top); sy < int(box.bottom); ++sy) {
    Pixel* row = reinterpret_cast<Pixel*>(target.pixels + int64_t(sy) * pitch);
    for (int sx = int(box.left); sx < int(box.right); ++sx) {
      // Vertical glyphs are turned a quarter clockwise: the image's rows run
      // leftward from the right edge x, its columns down from y.
      const int u = Vertical ? sy - y : sx - x, v = Vertical ? x - 1 - sx : sy - y;
      const unsigned value = cellOf(u, v);
      if (value) row[sx] = Pixel(w.Cells[value]);
    }
  }
}

// A horizontal glyph of byte cells: its rows run along the target's.
template <class Pixel>
void WriteByteRows(const FONT_SOFT_GLYPH_WRITER& w, const BYTE* base, int64_t pitch, const RECT& box, int x, int y) {
  const MEMIMG& target = *w.Target;
  const int64_t targetPitch = target.base->pitch;
  const int count = int(box.right - box.left);
  for (int sy = int(box.top); sy < int(box.bottom); ++sy) {
    Pixel* row = reinterpret_cast<Pixel*>(target.pixels + int64_t(sy) * targetPitch) + box.left;
    const BYTE* cells = base + int64_t(sy - y) * pitch + (box.left - x);
    // Every pixel is stored, an empty cell's with the pixel it had, so that
    // the glyph's ragged edges cost no mispredicted branches.
    for (int i = 0; i < count; ++i) {
      const unsigned value = cells[i];
      const Pixel kept = row[i];
      row[i] = value ? Pixel(w.Cells[value]) : kept;
    }
  }
}

template <class Pixel, bool Vertical>
void WriteGlyphCells(const FONT_SOFT_GLYPH_WRITER& w, const FONT_HANDLE_RECORD* font, const FONT_GLYPH_SLOT& g,
                     const RECT& box, int x, int y) {
  const int64_t pitch = font->MemoryPitch, cell = font->Metrics.MaxWidth;
  const BYTE* base = font->MemoryPixels + int64_t(g.CellRow) * cell * pitch;
  if (!w.Bits && !Vertical)
    WriteByteRows<Pixel>(w, base, pitch, box, x, y);
  else if (w.Bits)
    WriteBox<Pixel, Vertical>(
        w, box, x, y, [&](int u, int v) -> unsigned { return base[v * pitch + (u >> 3)] >> (7 - (u & 7)) & 1; });
  else
    WriteBox<Pixel, Vertical>(w, box, x, y, [&](int u, int v) -> unsigned { return base[v * pitch + u]; });
}

}  // namespace

void WriteSoftwareGlyph(const FONT_SOFT_GLYPH_WRITER& writer, const FONT_HANDLE_RECORD* font,
                        const FONT_GLYPH_SLOT& glyph, int x, int y, int vertical) {
  if (!font->MemoryPixels || glyph.CellRow < 0 || glyph.CellRow >= font->SlotCount) return;
  // The image never reaches past its cell.
  const int64_t cell = font->Metrics.MaxWidth;
  const int64_t width = std::min<int64_t>(glyph.Width, cell), height = std::min<int64_t>(glyph.Height, cell);
  // The box on the target: across is the image's width (its height when
  // turned), down its height (its width when turned).
  const int64_t left = vertical ? int64_t(x) - height : x, right = vertical ? x : int64_t(x) + width;
  const int64_t top = y, bottom = int64_t(y) + (vertical ? width : height);
  const RECT& clip = writer.Clip;
  const RECT box{LONG(std::max<int64_t>(left, clip.left)), LONG(std::max<int64_t>(top, clip.top)),
                 LONG(std::min<int64_t>(right, clip.right)), LONG(std::min<int64_t>(bottom, clip.bottom))};
  if (box.left >= box.right || box.top >= box.bottom) return;
  if (writer.PixelBytes == 2)
    vertical ? WriteGlyphCells<uint16_t, true>(writer, font, glyph, box, x, y)
             : WriteGlyphCells<uint16_t, false>(writer, font, glyph, box, x, y);
  else
    vertical ? WriteGlyphCells<uint32_t, true>(writer, font, glyph, box, x, y)
             : WriteGlyphCells<uint32_t, false>(writer, font, glyph, box, x, y);
}

void DrawSoftwareImageGlyph(const FONT_SOFT_GLYPH_WRITER& writer, const FONT_GLYPH_SLOT& glyph, int x, int y,
                            int vertical, FONT_RGB text, int trans) {
  GRAPH_HANDLE_RECORD* graph = GetGraphRecord(glyph.SlotNumber, 0);
  if (!graph || !MemImg_IsValid(&graph->SoftImage)) return;
  const MEMIMG_DRAW_STATE saved = g_MemImgDrawState;
  MemImg_SetDrawArea(&writer.Clip);
  MemImg_SetDrawBlendMode(0, 255);
  MemImg_SetDrawBright(uint32_t(text.r) << 16 | uint32_t(text.g) << 8 | uint32_t(text.b));
  if (vertical) {
    // Turned a quarter clockwise: the image's top on the right edge x.
    const int w = graph->SoftImage.width, h = graph->SoftImage.height;
    const POINT corners[4] = {{x, y}, {x, y + w}, {x - h, y}, {x - h, y + w}};
    MemImg_DrawTransform(writer.Target, &graph->SoftImage, corners, trans, nullptr);
  } else {
    MemImg_Draw(writer.Target, &graph->SoftImage, x, y, trans, nullptr);
  }
  g_MemImgDrawState = saved;
}

// ---- the routes -------------------------------------------------------------

namespace {

MEMIMG* WorkImageOf(const FONT_HANDLE_RECORD* font) {
  return &g_SoftwareScreen.Work[FontIsAntialiased(font->FontType) ? 1 : 0];
}

bool SoftwareImagesReady(const FONT_HANDLE_RECORD* font) {
  const MEMIMG* draw = g_SoftwareScreen.DrawImage;
  return draw && MemImg_IsValid(draw) && MemImg_IsValid(WorkImageOf(font));
}

FONT_LAYOUT_ARGS StringArgs(int mode, int x, int y, const WCHAR* text, int length, unsigned color, unsigned edge,
                            int vertical) {
  FONT_LAYOUT_ARGS a{};
  a.Mode = mode, a.X = x, a.Y = y, a.XF = float(x), a.YF = float(y), a.IntegerPosition = 1;
  a.ScaleX = a.ScaleY = 1;
  a.Text = text, a.Length = length, a.Color = color, a.EdgeColor = edge, a.Vertical = vertical;
  a.Trans = 1;
  return a;
}

SIZE MeasureString(FONT_HANDLE_RECORD* font, const WCHAR* text, int length, int vertical) {
  const FONT_LAYOUT_ARGS a = StringArgs(0, 0, 0, text, length, 0, 0, vertical);
  int width = 0, height = 0;
  LayoutFontString(a, font, &width, &height, nullptr);
  return {std::max(width, 0), std::max(height, 0)};
}

void LayoutInto(MEMIMG* target, const RECT& clip, int x, int y, FONT_HANDLE_RECORD* font, const WCHAR* text, int length,
                unsigned color, unsigned edge, int vertical) {
  FONT_LAYOUT_ARGS a = StringArgs(1, x, y, text, length, color, edge, vertical);
  a.TargetImage = target;
  a.Clip = &clip;
  LayoutFontString(a, font, nullptr, nullptr, nullptr);
}

RECT Intersect(const RECT& a, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  RECT r{LONG(std::max<int64_t>(a.left, left)), LONG(std::max<int64_t>(a.top, top)),
         LONG(std::min<int64_t>(a.right, right)), LONG(std::min<int64_t>(a.bottom, bottom))};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

RECT OnImage(const MEMIMG* image, int64_t width, int64_t height) {
  return Intersect(RECT{0, 0, image->width, image->height}, 0, 0, width, height);
}

// The clear colour of the work image: transparent black for anti-aliased
// fonts; else its transparent colour, moved on (and kept) while it equals
// the text or the edge colour.
uint32_t PickClearColor(MEMIMG* work, const FONT_HANDLE_RECORD* font, unsigned color, unsigned edge) {
  if (FontIsAntialiased(font->FontType)) return 0;
  const uint32_t text = SoftwareColorBits(work, FontBrightenedColor(color));
  const uint32_t edgeBits = SoftwareColorBits(work, FontBrightenedColor(edge));
  const uint32_t mask = work->base->colorFormat->bytesPerPixel == 2 ? 0xFFFFu : 0xFFFFFFu;
  uint32_t& clear = work->base->transparentColor;
  while (clear == text || clear == edgeBits) clear = (clear + 1) & mask;
  return clear;
}

int64_t Floor64(double v) {
  constexpr double kLimit = 4.0e18;
  return std::isnan(v) ? 0 : int64_t(std::floor(std::clamp(v, -kLimit, kLimit)));
}

// The current blend graph, read at the blitted image's coordinates: set
// aside when it does not cover the image, as the texture route sets it
// aside for a glyph it does not cover.
const MEMIMG* BlendGraphFor(const MEMIMG* source) {
  const MEMIMG* graph = g_SoftwareScreen.BlendGraphImage;
  return graph && graph->width >= source->width && graph->height >= source->height ? graph : nullptr;
}

// The source stretched into a rectangle whose edges may lie beyond 32 bits:
// a rectangle that fits is drawn as it is; a larger one keeps to its part in
// the draw area, with the source cut to the pixels that part shows.
void DrawScaledAnywhere(MEMIMG* destination, const MEMIMG* source, int64_t left, int64_t top, int64_t right,
                        int64_t bottom) {
  auto fits = [](int64_t v) { return v >= INT_MIN && v <= INT_MAX; };
  if (fits(left) && fits(top) && fits(right) && fits(bottom)) {
    const RECT rect{LONG(left), LONG(top), LONG(right), LONG(bottom)};
    MemImg_DrawScaled(destination, source, &rect, 1, BlendGraphFor(source));
    return;
  }
  const RECT area = MemImg_ClipDrawArea(destination);
  int64_t from[2], to[2], first[2], last[2];
  const int64_t lows[2] = {std::min(left, right), std::min(top, bottom)};
  const int64_t highs[2] = {std::max(left, right), std::max(top, bottom)};
  const int64_t areaLow[2] = {area.left, area.top}, areaHigh[2] = {area.right, area.bottom};
  const bool mirror[2] = {left > right, top > bottom};
  const int64_t sizes[2] = {source->width, source->height};
  for (int axis = 0; axis < 2; ++axis) {
    from[axis] = std::max(lows[axis], areaLow[axis]);
    to[axis] = std::min(highs[axis], areaHigh[axis]);
    if (from[axis] >= to[axis] || sizes[axis] <= 0) return;
    const __int128 length = highs[axis] - lows[axis];
    auto texel = [&](int64_t p) {
      const int64_t t = int64_t(__int128(p - lows[axis]) * sizes[axis] / length);
      return mirror[axis] ? sizes[axis] - 1 - t : t;
    };
    first[axis] = std::min(texel(from[axis]), texel(to[axis] - 1));
    last[axis] = std::max(texel(from[axis]), texel(to[axis] - 1));
  }
  MEMIMG part{};
  MemImg_Derive(&part, source, int(first[0]), int(first[1]), int(last[0] - first[0] + 1), int(last[1] - first[1] + 1));
  if (!MemImg_IsValid(&part)) return;
  const RECT rect{LONG(mirror[0] ? to[0] : from[0]), LONG(mirror[1] ? to[1] : from[1]),
                  LONG(mirror[0] ? from[0] : to[0]), LONG(mirror[1] ? from[1] : to[1])};
  MemImg_DrawScaled(destination, &part, &rect, 1, BlendGraphFor(&part));
  MemImg_Terminate(&part);
}

void SetWhiteBright() { SetDrawBrightnessRGB(255, 255, 255); }

void RestoreBright(DWORD bright) {
  SetDrawBrightnessRGB(int(bright >> 16 & 255), int(bright >> 8 & 255), int(bright & 255));
}

DWORD CurrentBright() {
  const BYTE* b = g_DrawState.Bright;  // blue, green, red
  return DWORD(b[2]) << 16 | DWORD(b[1]) << 8 | b[0];
}

int ClampToInt(double v) { return int(std::clamp<int64_t>(Floor64(v + 0.5), INT_MIN, INT_MAX)); }

// Where the work image's vertical text starts: its first column (the
// rightmost) ends at the string's width.
int VerticalOrigin(const FONT_HANDLE_RECORD* font, const SIZE& size) {
  return int(size.cx) - int(font->Metrics.Height);
}

}  // namespace

int RenderFontStringToWorkImage(FONT_HANDLE_RECORD* font, const WCHAR* text, int length, unsigned color,
                                unsigned edgeColor, int vertical, MEMIMG** workImage, SIZE* size, RECT* savedArea,
                                DWORD* savedBright) {
  if (!SoftwareImagesReady(font)) return -1;
  const SIZE measured = MeasureString(font, text, length, vertical);
  MEMIMG* work = WorkImageOf(font);
  *workImage = work;
  *size = measured;
  *savedArea = g_MemImgDrawState.drawArea;
  *savedBright = CurrentBright();
  const RECT area = OnImage(work, measured.cx, measured.cy);
  MemImg_SetDrawArea(&area);
  const RECT cleared = OnImage(work, int64_t(measured.cx) + 4, int64_t(measured.cy) + 4);
  MemImg_Clear(work, &cleared, PickClearColor(work, font, color, edgeColor));
  LayoutInto(work, area, vertical ? VerticalOrigin(font, measured) : 0, 0, font, text, length, color, edgeColor,
             vertical);
  SetWhiteBright();
  return 0;
}

int DrawFontStringSoftware(int x, int y, const WCHAR* text, int length, unsigned color, FONT_HANDLE_RECORD* font,
                           unsigned edgeColor, int vertical) {
  if (!SoftwareImagesReady(font)) return 0;
  const SIZE size = MeasureString(font, text, length, vertical);
  const bool antialiased = FontIsAntialiased(font->FontType);
  const int mode = g_DrawState.BlendMode, param = g_DrawState.BlendParam;
  MEMIMG* draw = g_SoftwareScreen.DrawImage;
  if (!antialiased && (mode == 0 || (mode == 1 && param == 255))) {
    const RECT clip = MemImg_ClipDrawArea(draw);
    LayoutInto(draw, clip, x, y, font, text, length, color, edgeColor, vertical);
    return 0;
  }
  MEMIMG* work = WorkImageOf(font);
  const RECT saved = g_MemImgDrawState.drawArea;
  const DWORD bright = CurrentBright();
  // Italic glyphs lean past their advance; vertical text keeps its columns
  // left of the first one, at x, in the image as on the screen.
  const int64_t wide = int64_t(size.cx) + (font->Metrics.Italic ? font->Metrics.MaxWidth / 2 : 0);
  const int origin = vertical ? std::max(0, int(size.cx) - int(font->Metrics.Height)) : 0;
  const RECT rect = OnImage(work, wide, size.cy);
  MemImg_SetDrawArea(&rect);
  MemImg_Clear(work, &rect, PickClearColor(work, font, color, edgeColor));
  LayoutInto(work, rect, origin, 0, font, text, length, color, edgeColor, vertical);
  const int64_t left = int64_t(x) - origin;
  const RECT area = Intersect(saved, left, y, left + wide, int64_t(y) + size.cy);
  MemImg_SetDrawArea(&area);
  SetWhiteBright();
  if (left >= INT_MIN) MemImg_Draw(draw, work, int(left), y, 1, BlendGraphFor(work));
  MemImg_SetDrawArea(&saved);
  RestoreBright(bright);
  return 0;
}

namespace {

// A string drawn into the font work image, with what to restore after.
struct WORK_STRING {
  MEMIMG* Work = nullptr;
  SIZE Size{};
  RECT SavedArea{};
  DWORD SavedBright = 0;
  bool Render(FONT_HANDLE_RECORD* font, const WCHAR* text, int length, unsigned color, unsigned edge, int vertical) {
    return RenderFontStringToWorkImage(font, text, length, color, edge, vertical, &Work, &Size, &SavedArea,
                                       &SavedBright) == 0;
  }
};

}  // namespace

int DrawFontStringScaledSoftware(int x, int y, double scaleX, double scaleY, const WCHAR* text, int length,
                                 unsigned color, FONT_HANDLE_RECORD* font, unsigned edgeColor, int vertical) {
  WORK_STRING s;
  if (!s.Render(font, text, length, color, edgeColor, vertical)) return 0;
  MEMIMG* work = s.Work;
  const SIZE size = s.Size;
  const RECT saved = s.SavedArea;
  const double left = vertical ? x - double(size.cx - int(font->Metrics.Height)) * scaleX : x;
  // The draw area keeps the string's part: the three extra pixels widen the
  // blit's scale a little.
  const int64_t l = Floor64(left), t = y;
  const int64_t r = Floor64(left + size.cx * scaleX + 3), b = Floor64(y + size.cy * scaleY + 3);
  const RECT area = Intersect(saved, std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
  MemImg_SetDrawArea(&area);
  DrawScaledAnywhere(g_SoftwareScreen.DrawImage, work, l, t, Floor64(left + work->width * scaleX + 3),
                     Floor64(y + work->height * scaleY + 3));
  MemImg_SetDrawArea(&saved);
  RestoreBright(s.SavedBright);
  return 0;
}

namespace {

// The string's point (centre x, centre y) in the work image and the screen
// point it lands on.  Like the texture route, the string turns about that
// point of its own unturned axes (along the line, across it), and the start
// is lifted by half the extra height on the screen, as a straight line's;
// vertical text lies in the work image already turned a quarter clockwise,
// its first column's right edge at the origin of the layout plus the
// font's height.
struct TURN_POINT {
  double ImageX, ImageY, ScreenX, ScreenY;
};

TURN_POINT TurnPoint(const FONT_HANDLE_RECORD* font, const SIZE& size, int x, int y, double scaleY, double centerX,
                     double centerY, int vertical) {
  const int half = font->Metrics.ExtraHeight / 2;
  const double lift = double(int(double(half) * scaleY));
  if (!vertical) return {centerX, centerY - half, double(x), y - lift};
  const double right = double(VerticalOrigin(font, size)) - half + font->Metrics.Height;
  return {right - centerY, centerX, x - lift, double(y)};
}

}  // namespace

int DrawFontStringRotatedSoftware(int x, int y, double scaleX, double scaleY, double centerX, double centerY,
                                  double angle, const WCHAR* text, int length, unsigned color, FONT_HANDLE_RECORD* font,
                                  unsigned edgeColor, int vertical) {
  WORK_STRING s;
  if (!s.Render(font, text, length, color, edgeColor, vertical)) return 0;
  MEMIMG* work = s.Work;
  const SIZE size = s.Size;
  const RECT saved = s.SavedArea;
  const RECT part = OnImage(work, size.cx, size.cy);
  MEMIMG view{};
  MemImg_Derive(&view, work, 0, 0, int(part.right), int(part.bottom));
  MemImg_SetDrawArea(&saved);
  MEMIMG* draw = g_SoftwareScreen.DrawImage;
  const TURN_POINT p = TurnPoint(font, size, x, y, scaleY, centerX, centerY, vertical);
  if (MemImg_IsValid(&view) && view.width > 0 && view.height > 0) {
    if (angle != 0) {
      const double u = (view.width / 2 - p.ImageX) * scaleX, v = (view.height / 2 - p.ImageY) * scaleY;
      const double sn = std::sin(angle), cs = std::cos(angle);
      MemImg_DrawRotated(draw, &view, ClampToInt(p.ScreenX + u * cs - v * sn), ClampToInt(p.ScreenY + u * sn + v * cs),
                         float(angle), float(scaleX), float(scaleY), 1, 0, 0, BlendGraphFor(&view));
    } else if (scaleX != 1 || scaleY != 1) {
      const double left = p.ScreenX - scaleX * p.ImageX, top = p.ScreenY - scaleY * p.ImageY;
      DrawScaledAnywhere(draw, &view, Floor64(left), Floor64(top), Floor64(left + view.width * scaleX),
                         Floor64(top + view.height * scaleY));
    } else {
      MemImg_Draw(draw, &view, ClampToInt(p.ScreenX - p.ImageX), ClampToInt(p.ScreenY - p.ImageY), 1,
                  BlendGraphFor(&view));
    }
  }
  MemImg_Terminate(&view);
  RestoreBright(s.SavedBright);
  return 0;
}

}  // namespace ViRer
