// String layout, measuring and drawing: one walk over the decoded string
// that moves the pen, breaks lines, adds space and kerning, and measures or
// draws every glyph from the font's cache with the graph draws.
#include <algorithm>
#include <climits>
#include <string>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "Source/Library/Main/VrChar.h"
#include "Source/Library/Main/VrFont_Internal.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_Draw.h"
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

namespace {

// Texts of up to this many units use the fixed arrays below; a longer one gets a heap block in
// LayoutFontString.
constexpr int kStaticUnits = 1024;
constexpr DWORD kLineFeed = 10;

// Scratch shared by all layouts: the codes and selectors of one string hold only until the next
// call fills them again.
DWORD g_LayoutCodes[kStaticUnits], g_LayoutSelectors[kStaticUnits];

void SetBright(const FONT_RGB& c) { SetDrawBrightnessRGB(c.r, c.g, c.b); }

// The kerning amount between the character and the next.
int KerningOf(const FONT_HANDLE_RECORD* font, const FONT_GLYPH_SLOT* glyph, DWORD code, DWORD next) {
  // A cached texture glyph carries the run of pairs that LinkKerning found for it. An image glyph,
  // or a line feed with no glyph, searches the font's whole table, so the caller must first check
  // that the table exists.
  const FONT_KERNING_PAIR *first = nullptr, *end = nullptr;
  if (glyph && !glyph->ImageGlyph) {
    first = glyph->Kerning, end = glyph->Kerning ? glyph->Kerning + glyph->KerningCount : nullptr;
  } else {
    // The binary search needs the table sorted by First. Equal First values then lie side by side,
    // which lets the loop below stop at the first other code.
    end = font->KerningPairs + font->Metrics.KerningCount;
    first = std::lower_bound(static_cast<const FONT_KERNING_PAIR*>(font->KerningPairs), end, code,
                             [](const FONT_KERNING_PAIR& p, DWORD c) { return p.First < c; });
  }
  // Second is compared one by one, so the order inside a run doesn't matter. A null start, as for
  // a glyph without pairs, falls straight through to 0.
  for (const FONT_KERNING_PAIR* p = first; p && p != end && p->First == code; ++p)
    if (p->Second == next) return p->Amount;
  return 0;
}

// Where and how the glyphs go.
struct PEN {
  double X0, Y0;  // start of the first line
  // Both are in screen pixels with the scale already applied: Advance runs along the text, Line
  // across it from one line to the next.
  double Advance = 0, Line = 0;
  // The largest Advance reached on any line. It survives the reset at a line feed and starts at 0,
  // so negative kerning can't make it negative.
  double Extent = 0;
  int LineFeeds = 0;
};

struct DRAW_CONTEXT {
  FONT_HANDLE_RECORD* Font;
  const FONT_LAYOUT_ARGS* Args;
  // Both are 1 when the string is not scaled, so the placing code multiplies without asking.
  double Sx, Sy;
  float Half;  // half-pixel adjustment of quads
  FONT_RGB Text, Edge;
};

// The four corners of a glyph box (left, top, width, height in string
// pixels at the pen) on the screen: top-left, top-right, bottom-right,
// bottom-left of the image.
struct QUAD {
  float x[4], y[4];
};

// Three cases: rotated text goes through a full turn about its centre, vertical text is a fixed
// quarter turn, and straight text is a plain box. Corner 0 is the image's top-left in each case,
// which the callers rely on when they take corners 0 and 2 as opposite ones.
QUAD PlaceQuad(const DRAW_CONTEXT& c, const PEN& pen, double left, double top, double width, double height) {
  const FONT_LAYOUT_ARGS& a = *c.Args;
  QUAD q{};
  if (a.Rotate) {
    const bool vertical = a.Vertical != 0;
    const double A = vertical ? c.Sy : c.Sx, other = vertical ? c.Sx : c.Sy;
    // The pen is already scaled while the centre is in string pixels, so the scale is divided out
    // here and put back once below. With scale 2, Advance 20 and left 1, u0 is 20 / 2 + 1 = 11; a
    // CenterX of 5 then gives du = 2 * (11 - 5) = 12.
    const double u0 = pen.Advance / A + left, v0 = pen.Line / other + top;
    // Vertical text is laid out like a horizontal line and turned a further quarter (pi / 2), so
    // that it runs down the screen.
    const double angle = a.Angle + (vertical ? 1.5707963267948966 : 0);
    const double sn = std::sin(angle), cs = std::cos(angle);
    const double su = vertical ? c.Sy : c.Sx, sv = vertical ? c.Sx : c.Sy;
    // The start position, lifted by half the extra height like a straight line's.
    const double X = pen.X0 + (a.IntegerPosition ? c.Half : 0), Y = pen.Y0 + (a.IntegerPosition ? c.Half : 0);
    const double us[4] = {u0, u0 + width, u0 + width, u0}, vs[4] = {v0, v0, v0 + height, v0 + height};
    for (int i = 0; i < 4; ++i) {
      const double du = su * (us[i] - a.CenterX), dv = sv * (vs[i] - a.CenterY);
      q.x[i] = float(X + du * cs - dv * sn);
      q.y[i] = float(Y + du * sn + dv * cs);
    }
    return q;
  }
  if (a.Vertical) {
    // The top of a vertical glyph faces right, so its top offset is taken from the right edge of
    // the column and further lines move left. With X0 100, Height 16, top 2 and scale 1 on the
    // first line, xr is 114, and a glyph 10 high reaches left to 104.
    const double xr = pen.X0 - pen.Line + (c.Font->Metrics.Height - top) * c.Sx;
    const double yt = pen.Y0 + pen.Advance + left * c.Sy;
    // The image's top-left corner lands at the upper right of the box and its top-right corner at
    // the lower right: a clockwise quarter turn.
    q = {{float(xr), float(xr), float(xr - height * c.Sx), float(xr - height * c.Sx)},
         {float(yt), float(yt + width * c.Sy), float(yt + width * c.Sy), float(yt)}};
    for (float& v : q.x) v += c.Half;
    for (float& v : q.y) v += c.Half;
    return q;
  }
  const float l = float(pen.X0 + pen.Advance + left * c.Sx) + c.Half,
              t = float(pen.Y0 + pen.Line + top * c.Sy) + c.Half;
  // Right and bottom are built from the shifted left and top, so the half-pixel adjustment moves
  // the box without changing its size.
  const float r = l + float(width * c.Sx), b = t + float(height * c.Sy);
  return {{l, r, r, l}, {t, t, b, b}};
}

void DrawQuadOfGraph(const QUAD& q, int graph, int trans) {
  DrawGraphToQuadF(q.x[0], q.y[0], q.x[1], q.y[1], q.x[2], q.y[2], q.x[3], q.y[3], graph, trans);
}

// Vertical glyphs at integer positions draw with the draw area narrowed to
// their box (widened by one pixel) and put back after.
class NarrowedDrawArea {
 public:
  // The requested area is what gets saved, while the box is cut against the area in force; the
  // narrowed area can therefore never reach outside the current one.
  NarrowedDrawArea(const QUAD& q, bool active) : active_(active), saved_(g_DrawState.RequestedDrawArea) {
    if (!active_) return;
    const float left = std::min({q.x[0], q.x[1], q.x[2], q.x[3]}), right = std::max({q.x[0], q.x[1], q.x[2], q.x[3]});
    const float top = std::min({q.y[0], q.y[1], q.y[2], q.y[3]}), bottom = std::max({q.y[0], q.y[1], q.y[2], q.y[3]});
    // Rounded outwards before the extra pixel: a box from 10.5 to 20.5 becomes 9 to 22.
    RECT box{LONG(std::floor(left)) - 1, LONG(std::floor(top)) - 1, LONG(std::ceil(right)) + 1,
             LONG(std::ceil(bottom)) + 1};
    const RECT& area = g_DrawState.DrawArea;
    box = {std::max(box.left, area.left), std::max(box.top, area.top), std::min(box.right, area.right),
           std::min(box.bottom, area.bottom)};
    // A glyph wholly outside the area would give an inverted rectangle; it is made empty instead.
    if (box.right < box.left) box.right = box.left;
    if (box.bottom < box.top) box.bottom = box.top;
    ApplyDrawArea(int(box.left), int(box.top), int(box.right), int(box.bottom));
  }
  // Restoring in the destructor covers the early returns of DrawTexturePlane as well.
  ~NarrowedDrawArea() {
    if (active_) ApplyDrawArea(int(saved_.left), int(saved_.top), int(saved_.right), int(saved_.bottom));
  }

 private:
  bool active_;
  RECT saved_;
};

// An unscaled vertical glyph at an integer position: the whole cache graph
// turned a quarter so that the glyph's bordered cell lands on its box.
void DrawWholeCacheTurned(const DRAW_CONTEXT& c, const QUAD& box, int cx, int cy, int graph) {
  const float w = c.Font->GraphWidthF, h = c.Font->GraphHeightF;
  // Cache rows run left from xr and cache columns run down from yt. Row cy - 1 and column cx - 1,
  // where the bordered cell begins, thus fall on corner 0 of the box. For column 1 of 32-pixel
  // cells cx is 33, so the graph starts 32 pixels above the box. The neighbouring cells are drawn
  // too, and the narrowed draw area has to be active to cut them off.
  const float xr = box.x[0] + float(cy - 1), yt = box.y[0] - float(cx - 1);
  DrawGraphToQuadF(xr, yt, xr, yt + w, xr - h, yt + w, xr - h, yt, graph, c.Args->Trans);
}

// One plane (body or edge graph) of a texture glyph.
void DrawTexturePlane(const DRAW_CONTEXT& c, const PEN& pen, const FONT_GLYPH_SLOT& g, int graph) {
  const FONT_LAYOUT_ARGS& a = *c.Args;
  // The 1 skips the blank border that WriteTextureGlyph leaves at the left and top of a cell: with
  // 32-pixel cells, column 2 begins at 64 and its glyph at 65.
  const int cell = c.Font->Metrics.MaxWidth, cx = g.CellColumn * cell + 1, cy = g.CellRow * cell + 1;
  const bool straight = !a.Rotate && !a.Vertical;
  // Whole pixels at scale 1 are copied one to one, so neither the border nor the half-pixel
  // adjustment is needed.
  if (straight && a.IntegerPosition && !a.Scale) {
    DrawGraphPart(int(pen.X0) + int(pen.Advance) + g.XOffset, int(pen.Y0) + int(pen.Line) + g.YOffset, cx, cy, g.Width,
                  g.Height, graph, a.Trans, 0, 0);
    return;
  }
  // At a fractional position the part is taken with one border pixel on each side, so the glyph's
  // outer pixels can blend into blank ones. The position moves back by the same pixel.
  if (straight && !a.Scale) {
    DrawGraphPartF(float(pen.X0 + pen.Advance + g.XOffset - 1) + c.Half,
                   float(pen.Y0 + pen.Line + g.YOffset - 1) + c.Half, cx - 1, cy - 1, g.Width + 2, g.Height + 2, graph,
                   a.Trans, 0, 0);
    return;
  }
  // The scaled and turned cases use the same bordered box, with offsets one less and sizes two
  // more, so source and target stay in step.
  const QUAD q = PlaceQuad(c, pen, g.XOffset - 1, g.YOffset - 1, g.Width + 2, g.Height + 2);
  if (straight) {
    DrawGraphPartStretchedF(q.x[0], q.y[0], q.x[2], q.y[2], cx - 1, cy - 1, g.Width + 2, g.Height + 2, graph, a.Trans);
    return;
  }
  const bool narrowed = a.Vertical && !a.Rotate && a.IntegerPosition;
  const NarrowedDrawArea area(q, narrowed);
  // Only the body plane takes the whole-graph way; an edge plane goes on to the sub-graph below,
  // still inside the narrowed area.
  if (narrowed && !a.Scale && graph == c.Font->CacheGraph) {
    DrawWholeCacheTurned(c, q, cx, cy, graph);
    return;
  }
  // Turned glyphs need a graph that holds just their cell. It lives for one draw and must be
  // released here; when it can't be made, this plane of the glyph is left out and the string goes
  // on.
  const int sub = CreateSubGraphFromGraph(cx - 1, cy - 1, g.Width + 2, g.Height + 2, graph);
  if (sub == -1) return;
  DrawQuadOfGraph(q, sub, a.Trans);
  ReleaseHandleOfAnyType(sub);
}

// An image glyph is a graph of its own, with SlotNumber as the graph handle, so it has no cell,
// border or edge plane and is drawn whole.
void DrawImageGlyph(const DRAW_CONTEXT& c, const PEN& pen, const FONT_GLYPH_SLOT& g) {
  const FONT_LAYOUT_ARGS& a = *c.Args;
  SetBright(c.Text);
  const bool straight = !a.Rotate && !a.Vertical;
  if (straight && !a.Scale) {
    if (a.IntegerPosition)
      DrawGraphAt(int(pen.X0) + g.XOffset + int(pen.Advance), int(pen.Y0) + int(pen.Line) + g.YOffset, g.SlotNumber,
                  a.Trans);
    else
      DrawGraphAtF(float(pen.X0 + pen.Advance + g.XOffset), float(pen.Y0 + pen.Line + g.YOffset), g.SlotNumber,
                   a.Trans);
    return;
  }
  const QUAD q = PlaceQuad(c, pen, g.XOffset, g.YOffset, g.Width, g.Height);
  if (straight)
    DrawGraphStretchedF(q.x[0], q.y[0], q.x[2], q.y[2], g.SlotNumber, a.Trans);
  else
    DrawQuadOfGraph(q, g.SlotNumber, a.Trans);
}

void DrawGlyph(const DRAW_CONTEXT& c, const PEN& pen, const FONT_GLYPH_SLOT& g) {
  // The blend graph is taken off for the glyph and put back with the same border and range, so the
  // caller's selection outlives the string.
  const int blend = g_DrawState.BlendGraph, border = g_DrawState.BlendGraphBorder, range = g_DrawState.BlendGraphRange;
  if (blend > 0) SelectBlendGraphWithBorder(-1, 0, 0);
  if (g.ImageGlyph) {
    DrawImageGlyph(c, pen, g);
  } else if (FontHasEdge(c.Font->FontType)) {
    // The edge goes first and the body over it, each under its own brightness; the other order
    // would cover the body's rim with the edge colour.
    SetBright(c.Edge);
    DrawTexturePlane(c, pen, g, c.Font->EdgeGraph);
    SetBright(c.Text);
    DrawTexturePlane(c, pen, g, c.Font->CacheGraph);
  } else {
    // LayoutFontString set the text brightness once before its loop, and an image glyph in between
    // sets the same colour, so nothing has to be set here.
    DrawTexturePlane(c, pen, g, c.Font->CacheGraph);
  }
  if (blend > 0) SelectBlendGraphWithBorder(blend, border, range);
}

// The left edge of a memory-cache glyph's box, or the right edge of a
// vertical one.
int MemoryGlyphX(const FONT_HANDLE_RECORD* font, const PEN& pen, const FONT_GLYPH_SLOT& g, bool vertical) {
  if (vertical) return int(pen.X0) + font->Metrics.Height - g.YOffset - int(pen.Line);
  return int(pen.X0) + int(pen.Advance) + g.XOffset;
}

}  // namespace

// Splits a 0xRRGGBB colour and multiplies each channel by the current draw brightness, rounding
// down: 200 under a brightness of 128 becomes 200 * 128 / 255 = 100. The brightness bytes are
// stored blue first, hence the crossed indices.
FONT_RGB FontBrightenedColor(unsigned color) {
  const BYTE* bright = g_DrawState.Bright;  // blue, green, red
  FONT_RGB c{int(color >> 16 & 255), int(color >> 8 & 255), int(color & 255)};
  if (bright[0] != 255 || bright[1] != 255 || bright[2] != 255)
    c = {c.r * bright[2] / 255, c.g * bright[1] / 255, c.b * bright[0] / 255};
  return c;
}

// Returns the largest advance along the text, or -1 on failure. Mode 1 draws; any other mode walks
// the same way and only measures, so a drawn string and its measured size can't drift apart.
int LayoutFontString(const FONT_LAYOUT_ARGS& args, FONT_HANDLE_RECORD* font, int* outWidth, int* outHeight,
                     int* outLines) {
  // Cleared before the first return, so a failed call or an empty string leaves zeros rather than
  // old values.
  if (outWidth) *outWidth = 0;
  if (outHeight) *outHeight = 0;
  if (outLines) *outLines = 0;
  if (font->TextureCache && !Graphics_Dispatch_IsDeviceReady()) return -1;
  FONT_LAYOUT_ARGS a = args;
  // Without a texture cache, or with an image as the target, glyphs can only go to whole pixels at
  // their own size; scaling and turning are refused.
  if (!font->TextureCache || a.TargetImage) {
    if (a.Scale || a.Rotate) return -1;
    a.IntegerPosition = 1;
  }
  if (!a.Scale) a.ScaleX = a.ScaleY = 1;
  const bool vertical = a.Vertical != 0;
  const int extra = font->Metrics.ExtraHeight;
  PEN pen;
  pen.X0 = a.IntegerPosition ? a.X : a.XF;
  pen.Y0 = a.IntegerPosition ? a.Y : a.YF;
  // Half the extra height is taken off the start, across the text direction. The halving is in
  // integers: an extra of 5 at scale 1.5 gives 2 * 1.5 = 3. At integer positions the shift loses
  // its fraction, so the start stays on a whole pixel.
  if (extra) {
    const double shift = double(extra / 2) * a.ScaleY;
    (vertical ? pen.X0 : pen.Y0) -= a.IntegerPosition ? double(int(shift)) : shift;
  }
  // Drawing changes the global brightness glyph by glyph, so the caller's value is kept for the
  // end. The two colours below must also be computed now, while that value is still in force.
  const BYTE bright[3] = {g_DrawState.Bright[0], g_DrawState.Bright[1], g_DrawState.Bright[2]};
  DRAW_CONTEXT c{font, &a, a.ScaleX, a.ScaleY, 0, FontBrightenedColor(a.Color), FontBrightenedColor(a.EdgeColor)};
  // Nothing global has been changed up to here, so an empty string can leave without restoring
  // anything.
  if (!a.Text || !a.Text[0] || a.Length == 0) return 0;
  // A negative length means a text that ends at its terminator.
  if (a.Length < 0) a.Length = int(std::char_traits<char16_t>::length(a.Text));
  // Lines are spaced by the height without the extra, scaled across the text: height 20, extra 4
  // and scale 2 give a step of 32.
  const double height = font->Metrics.Height, step = (height - extra) * (vertical ? a.ScaleX : a.ScaleY);
  const double advanceScale = vertical ? a.ScaleY : a.ScaleX;
  std::vector<DWORD> block;
  DWORD *codes = g_LayoutCodes, *selectors = g_LayoutSelectors;
  if (a.Length > kStaticUnits) {
    try {
      // One block for both arrays, the codes in the first half and the selectors in the second,
      // with room for one entry per text unit.
      block.resize(size_t(a.Length) * 2);
    } catch (...) {
      return -1;
    }
    codes = block.data(), selectors = block.data() + a.Length;
  }
  int n = 0;
  if (CacheStringGlyphs(font, a.Text, a.Length, codes, selectors, &n) != 0) return -1;
  const bool draw = a.Mode == 1;
  // Memory-cache glyphs are written into the target image only.
  FONT_SOFT_GLYPH_WRITER writer;
  // False also when the writer can't be prepared. The walk then goes on, and glyphs from the
  // memory cache move the pen without being drawn.
  const bool write =
      draw && !font->TextureCache && a.TargetImage &&
      PrepareSoftwareGlyphWriter(&writer, static_cast<MEMIMG*>(a.TargetImage), a.Clip, font, c.Text, c.Edge) == 0;
  if (draw) {
    c.Half = font->TextureCache && !NeedsNoHalfPixelOffset() ? -0.5f : 0.0f;
    if (!FontHasEdge(font->FontType)) SetBright(c.Text);
  }
  const DWORD space = GetFontWideSpaceCode();
  for (int i = 0; i < n; ++i) {
    const DWORD code = codes[i];
    // A line feed has no glyph. A null result for another code draws nothing and adds just the
    // font's spacing.
    const FONT_GLYPH_SLOT* glyph =
        code == kLineFeed ? nullptr : FindOrCacheGlyph(font, code, selectors[i], nullptr, nullptr, nullptr, 1, 0);
    // Spaces and glyphs without a size are skipped for drawing only; they still move the pen
    // below.
    if (draw && glyph && code != kLineFeed && code != 0x20 && code != space && (glyph->Width || glyph->Height)) {
      // A target image takes every glyph at its box; graph draws only for a
      // texture-cache font or an image glyph of the texture route.
      const int x = MemoryGlyphX(font, pen, *glyph, vertical);
      const int top = int(pen.Y0) + (vertical ? int(pen.Advance) + glyph->XOffset : int(pen.Line) + glyph->YOffset);
      // A prepared writer implies a memory-cache font, so ordinary glyphs of that font pass the
      // first two tests and end in the last one.
      if (write && glyph->ImageGlyph)
        DrawSoftwareImageGlyph(writer, *glyph, x, top, vertical, c.Text, a.Trans);
      else if (glyph->ImageGlyph || font->TextureCache)
        DrawGlyph(c, pen, *glyph);
      else if (write)
        WriteSoftwareGlyph(writer, font, *glyph, x, top, vertical);
    }
    if (code == kLineFeed) {
      ++pen.LineFeeds;
      // The pen returns to the start of the line, while Extent keeps the longest line so far.
      pen.Advance = 0;
      pen.Line += step;
    } else {
      // The spacing is added after each character, the last one included, so it is part of the
      // measured width. Advance 12, Space 2 and scale 1.5 move the pen by 21.
      pen.Advance += ((glyph ? glyph->Advance : 0) + font->Space) * advanceScale;
    }
    // Kerning belongs to a pair, so the last character has none. The table is checked here because
    // KerningOf may search it directly.
    if (font->KerningPairs && font->Metrics.KerningCount && i + 1 < n)
      pen.Advance += KerningOf(font, glyph, code, codes[i + 1]) * advanceScale;
    // Taken after kerning, so a pair that moves closer also narrows the result.
    pen.Extent = std::max(pen.Extent, pen.Advance);
  }
  // The saved bytes are blue, green, red, while the call takes red first.
  if (draw) SetDrawBrightnessRGB(bright[2], bright[1], bright[0]);
  if (write) {
    // The image's pixels changed behind its copies.
    writer.Target->base->premultipliedValid = 0;
    writer.Target->base->runTableValid = 0;
  }
  // Line points at the last line's start, so one more line height completes the block: two line
  // feeds with a step of 32 give 64 + 32 = 96.
  const double total = (height - extra) * (vertical ? a.ScaleX : a.ScaleY) + pen.Line;
  // For vertical text the lines add up to the width and the longest advance is the height.
  if (outWidth) *outWidth = int(vertical ? total : pen.Extent);
  if (outHeight) *outHeight = int(vertical ? pen.Extent : total);
  if (outLines) *outLines = pen.LineFeeds + 1;
  return int(pen.Extent);
}

namespace {

// The software route of a memory-cache font: rotated, scaled or plain.
int RunSoftwareRoute(const FONT_LAYOUT_ARGS& a, FONT_HANDLE_RECORD* font) {
  // Rotated strings also have Scale set, so rotation has to be tested first or they would be drawn
  // unturned.
  if (a.Rotate)
    return DrawFontStringRotatedSoftware(a.X, a.Y, a.ScaleX, a.ScaleY, a.CenterX, a.CenterY, a.Angle, a.Text, a.Length,
                                         a.Color, font, a.EdgeColor, a.Vertical);
  if (a.Scale)
    return DrawFontStringScaledSoftware(a.X, a.Y, a.ScaleX, a.ScaleY, a.Text, a.Length, a.Color, font, a.EdgeColor,
                                        a.Vertical);
  return DrawFontStringSoftware(a.X, a.Y, a.Text, a.Length, a.Color, font, a.EdgeColor, a.Vertical);
}

// The route of a draw: texture-cache fonts lay out with graph draws,
// memory-cache fonts take the software route.
int RunRoute(FONT_LAYOUT_ARGS& args, FONT_HANDLE_RECORD* font) {
  if (!font->TextureCache) return RunSoftwareRoute(args, font);
  // The cache graph must exist before the layout draws from it.
  if (font->CacheGraphPending) CreateGlyphCacheGraph(font, 0);
  args.Mode = 1;
  args.Clip = &g_DrawState.DrawArea;
  args.Trans = 1;
  // Without a target image the layout sets up no software writer, and its glyphs go out as graph
  // draws.
  args.TargetImage = nullptr;
  const int result = LayoutFontString(args, font, nullptr, nullptr, nullptr);
  // The layout returns a width, so every value that isn't negative becomes the plain success code
  // 0.
  return result < 0 ? -1 : 0;
}

// Shared by the wide draw functions: it checks the font, cuts the touched rectangle to the draw
// area and hands RunRoute to the draw path. RunRoute writes its settings into args, so the
// caller's struct is changed.
int DrawFront(FONT_LAYOUT_ARGS& args, int handle, RECT rect) {
  if (!args.Text || !args.Text[0] || args.Length == 0) return 0;
  WaitWhileWindowInactive();
  FONT_HANDLE_RECORD* font = GetFontHandleRecord(handle);
  if (!font) {
    WriteLogUTF16LE(u"フォントハンドル値が異常です\n");
    return -1;
  }
  if (Graphics_Dispatch_DrawsWithTextures()) Ensure2DProjection();
  const RECT& area = g_DrawState.DrawArea;
  // A left edge of INT_MIN stands for the whole draw area; the rotated draws use it.
  if (rect.left == INT_MIN) rect = area;
  rect = {std::max(rect.left, area.left), std::max(rect.top, area.top), std::min(rect.right, area.right),
          std::min(rect.bottom, area.bottom)};
  if (rect.left >= area.right) return 0;
  return RunDrawPath(rect, font->TextureCache, [&] { return RunRoute(args, font); });
}

// The rectangle a plain or scaled horizontal or vertical string may touch.
RECT StringRect(int handle, double x, double y, double scale, int vertical, bool plain) {
  const FONT_HANDLE_RECORD* font = GetFontHandleRecord(handle);
  // An unknown handle isn't reported here; DrawFront looks it up again and logs it.
  if (!font) return g_DrawState.DrawArea;
  const RECT& area = g_DrawState.DrawArea;
  // Three spare pixels are added to the scaled height. For a plain horizontal string at y 100 with
  // Height 16 and extra 4, the rectangle runs from 98 to 119.
  const double h = font->Metrics.Height * scale + 3, half = plain ? font->Metrics.ExtraHeight / 2 : 0;
  // Taken in the draw area's range, whatever the scale.
  const auto clip = [](double v, LONG low, LONG high) {
    // Clamped as a double first, because converting a double outside the range of LONG is
    // undefined. NaN would pass through the clamp, so it takes the low end.
    return std::isnan(v) ? low : LONG(std::clamp(v, double(low), double(high)));
  };
  const LONG left = clip(x + (vertical ? half : 0), area.left, area.right);
  const LONG top = clip(y - (vertical ? 0 : half), area.top, area.bottom);
  // The text's length isn't known yet, so the rectangle runs on to the end of the draw area in the
  // text direction.
  if (vertical) return {left, top, clip(x + half + h, area.left, area.right), area.bottom};
  return {left, top, area.right, clip(y + h, area.top, area.bottom)};
}

std::vector<WCHAR> WideOfFontText(const char* text, int handle) {
  const FONT_HANDLE_RECORD* font = GetFontHandleRecord(handle);
  const size_t bytes = text ? std::strlen(text) : 0;
  // Filled with zeros, so an unknown font or a null text yields an empty, terminated string. The
  // size passed on below is in bytes, two per unit.
  std::vector<WCHAR> wide(2 * bytes + 32, 0);
  if (font && text)
    ConvertCharCodeString(text, -1, GetFontCharCodeFormat(font->Header.Handle), wide.data(), wide.size() * 2,
                          GetWideCharCodeFormat());
  return wide;
}

// Both the integer and the float position are stored, and IntegerPosition decides which one the
// layout reads. Fields not named here start at zero: no rotation, no scaling, and a Mode that
// measures.
FONT_LAYOUT_ARGS Args(int x, int y, float xf, float yf, int integer, const WCHAR* text, int length, unsigned color,
                      unsigned edge, int vertical) {
  FONT_LAYOUT_ARGS a{};
  a.X = x, a.Y = y, a.XF = xf, a.YF = yf, a.IntegerPosition = integer;
  a.ScaleX = a.ScaleY = 1;
  a.Text = text, a.Length = length, a.Color = color, a.EdgeColor = edge, a.Vertical = vertical;
  return a;
}

int Measure(const WCHAR* text, int length, int handle, int vertical, int scale, double scaleX) {
  FONT_HANDLE_RECORD* font = GetFontHandleRecord(handle);
  if (!font) return -1;
  FONT_LAYOUT_ARGS a = Args(0, 0, 0, 0, 1, text, length, 0, 0, vertical);
  a.Scale = scale, a.ScaleX = scale ? scaleX : 1;
  return LayoutFontString(a, font, nullptr, nullptr, nullptr);
}

// The units to measure: with length 0 up to the terminator, cut to the limit.
int MeasuredLength(const WCHAR* text, int length, int limit) {
  // The limit applies only when the length is 0; any other length, negative ones included, passes
  // unchanged. Five units with a limit of 3 give 3, and a negative limit means none.
  if (length != 0) return length;
  int n = text ? int(std::char_traits<char16_t>::length(text)) : 0;
  if (limit >= 0 && n > limit) n = limit;
  return n;
}

// The first `length` bytes of a narrow text in whole characters: a
// character cut by the length is dropped.
std::string WholeCharacters(const char* text, int length, int code) {
  const size_t all = std::strlen(text);
  if (length < 0 || size_t(length) >= all) return text;
  size_t at = 0;
  while (at < size_t(length)) {
    int bytes = 0;
    CharCode_GetCharBounded(text + at, all - at, code, &bytes);
    // A decoder that reports no bytes must end the loop, or it would never advance. With two-byte
    // characters and a length of 3, the first is kept and the second, which would end at byte 4,
    // is dropped.
    if (bytes <= 0 || at + size_t(bytes) > size_t(length)) break;
    at += size_t(bytes);
  }
  return std::string(text, at);
}

}  // namespace

int DrawWideStringToFontHandle(int x, int y, const WCHAR* text, int length, unsigned color, int handle,
                               unsigned edgeColor, int vertical) {
  FONT_LAYOUT_ARGS a = Args(x, y, float(x), float(y), 1, text, length, color, edgeColor, vertical);
  if (!text || !text[0] || length == 0) return 0;
  return DrawFront(a, handle, StringRect(handle, x, y, 1, vertical, true));
}

int DrawStringToFontHandle(int x, int y, const char* text, unsigned color, int handle, unsigned edgeColor,
                           int vertical) {
  if (!text || !text[0]) return 0;
  // The layout arguments keep only a pointer to the text, so this buffer has to live until the
  // draw returns.
  const std::vector<WCHAR> wide = WideOfFontText(text, handle);
  return DrawWideStringToFontHandle(x, y, wide.data(), -1, color, handle, edgeColor, vertical);
}

int DrawStringDefaultFont(int x, int y, const char* text, unsigned color, unsigned edgeColor) {
  return DrawStringToFontHandle(x, y, text, color, DEFAULT_FONT_HANDLE, edgeColor, 0);
}

int DrawFormattedString(int x, int y, unsigned color, const char* format, ...) {
  const FONT_HANDLE_RECORD* font = GetFontHandleRecord(DEFAULT_FONT_HANDLE);
  if (!font || !format) return -1;
  const int code = GetFontCharCodeFormat(font->Header.Handle);
  char buffer[2048];
  va_list list;
  // The early return lies above this, so va_start is matched by va_end on each path.
  va_start(list, format);
  CharCode_VFormat(code, 0, code, GetWideCharCodeFormat(), buffer, sizeof buffer, format, list);
  va_end(list);
  return DrawStringToFontHandle(x, y, buffer, color, DEFAULT_FONT_HANDLE, 0, 0);
}

int DrawScaledWideStringCoreF(float x, float y, double scaleX, double scaleY, const WCHAR* text, int length,
                              unsigned color, int handle, unsigned edgeColor, int vertical) {
  // IntegerPosition is 0, so a texture-cache font uses the fractional position; the software route
  // reads the truncated integers.
  FONT_LAYOUT_ARGS a = Args(int(x), int(y), x, y, 0, text, length, color, edgeColor, vertical);
  a.Scale = 1, a.ScaleX = scaleX, a.ScaleY = scaleY;
  if (!text || !text[0] || length == 0) return 0;
  // The rectangle needs the scale across the text: scaleY for horizontal lines, scaleX for
  // vertical ones.
  return DrawFront(a, handle, StringRect(handle, x, y, vertical ? scaleX : scaleY, vertical, false));
}

int DrawScaledWideStringCore(int x, int y, double scaleX, double scaleY, const WCHAR* text, int length, unsigned color,
                             int handle, unsigned edgeColor, int vertical) {
  FONT_LAYOUT_ARGS a = Args(x, y, float(x), float(y), 1, text, length, color, edgeColor, vertical);
  a.Scale = 1, a.ScaleX = scaleX, a.ScaleY = scaleY;
  if (!text || !text[0] || length == 0) return 0;
  return DrawFront(a, handle, StringRect(handle, x, y, vertical ? scaleX : scaleY, vertical, false));
}

int DrawScaledStringToFontHandle(float x, float y, double scaleX, double scaleY, const char* text, unsigned color,
                                 int handle, unsigned edgeColor, int vertical) {
  if (!text || !text[0]) return 0;
  const std::vector<WCHAR> wide = WideOfFontText(text, handle);
  return DrawScaledWideStringCoreF(x, y, scaleX, scaleY, wide.data(), -1, color, handle, edgeColor, vertical);
}

int DrawRotatedWideStringCore(int x, int y, double scaleX, double scaleY, double centerX, double centerY, double angle,
                              unsigned color, int handle, unsigned edgeColor, int vertical, const WCHAR* text,
                              int length) {
  FONT_LAYOUT_ARGS a = Args(x, y, float(x), float(y), 1, text, length, color, edgeColor, vertical);
  a.Scale = 1, a.ScaleX = scaleX, a.ScaleY = scaleY;
  a.Rotate = 1, a.CenterX = float(centerX), a.CenterY = float(centerY), a.Angle = angle;
  if (!text || !text[0] || length == 0) return 0;
  // A turned string may reach any side of its start, so no tighter rectangle than the draw area is
  // given.
  return DrawFront(a, handle, RECT{INT_MIN, 0, 0, 0});
}

int DrawRotatedStringToFontHandle(int x, int y, double scaleX, double scaleY, double centerX, double centerY,
                                  double angle, unsigned color, int handle, unsigned edgeColor, int vertical,
                                  const char* text) {
  if (!text || !text[0]) return 0;
  const std::vector<WCHAR> wide = WideOfFontText(text, handle);
  const int length = int(std::char_traits<char16_t>::length(wide.data()));
  return DrawRotatedWideStringCore(x, y, scaleX, scaleY, centerX, centerY, angle, color, handle, edgeColor, vertical,
                                   wide.data(), length);
}

int GetWideStringWidthToFontHandle(const WCHAR* text, int length, int limit, int handle, int vertical) {
  if (!GetFontHandleRecord(handle)) return -1;
  return Measure(text, MeasuredLength(text, length, limit), handle, vertical, 0, 1);
}

int GetScaledStringWidthToFontHandle(double scaleX, const char* text, int length, int limit, int handle, int vertical) {
  const FONT_HANDLE_RECORD* font = GetFontHandleRecord(handle);
  // An unknown font is an error, while a null text simply has no width.
  if (!font || !text) return font ? 0 : -1;
  // The length counts bytes of the narrow text and the limit counts converted units, so the text
  // is cut first, then converted, then limited. A length of 0 leaves an empty text here, unlike in
  // the wide function, where it means up to the terminator.
  const std::string cut = WholeCharacters(text, length, GetFontCharCodeFormat(font->Header.Handle));
  const std::vector<WCHAR> wide = WideOfFontText(cut.c_str(), handle);
  return Measure(wide.data(), MeasuredLength(wide.data(), 0, limit), handle, vertical, 1, scaleX);
}

int GetStringWidthToFontHandle(const char* text, int length, int handle, int vertical) {
  const FONT_HANDLE_RECORD* font = GetFontHandleRecord(handle);
  if (!font) return -1;
  if (!text) return 0;
  const std::string cut = WholeCharacters(text, length, GetFontCharCodeFormat(font->Header.Handle));
  const std::vector<WCHAR> wide = WideOfFontText(cut.c_str(), handle);
  // The copy is already cut, so it is measured up to its terminator.
  return Measure(wide.data(), -1, handle, vertical, 0, 1);
}

int GetStringWidthDefaultFont(const char* text, int length, int vertical) {
  return GetStringWidthToFontHandle(text, length, DEFAULT_FONT_HANDLE, vertical);
}

}  // namespace ViRer
