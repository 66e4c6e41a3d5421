// Stock and solid brushes, filled rectangles, reading one pixel, and contexts over
// outside pixels.
#include <cstring>
#include <iterator>
#include <new>

#include "platform/gdi/GDI_Internal.h"

namespace {

// Makes brushes, fills rectangles with them, reads single pixels, and wraps pixels owned by the
// caller in a drawing context. A brush handle is a pointer to a GdiBrush, which Brush checks by
// its magic before use. Filling and reading work on the section the context draws on, through the
// pack and load functions shared with the other drawing code, and leave sections of 8 bits or
// fewer alone.
constexpr DWORD kGdiBrushMagic = 0x48535242;  // "BRSH"

struct GdiBrush {
  DWORD magic;
  DWORD rgb;  // 0x00RRGGBB
  bool paints;
};

// The position in this array is the index GetStockObject takes, so the order must stay. The last
// entry is valid but paints nothing.
GdiBrush g_StockBrushes[] = {
    {kGdiBrushMagic, 0xFFFFFF, true}, {kGdiBrushMagic, 0xC0C0C0, true}, {kGdiBrushMagic, 0x808080, true},
    {kGdiBrushMagic, 0x404040, true}, {kGdiBrushMagic, 0x000000, true}, {kGdiBrushMagic, 0, false},
};

GdiBrush* Brush(HBRUSH brush) {
  auto* b = reinterpret_cast<GdiBrush*>(brush);
  return b && b->magic == kGdiBrushMagic ? b : nullptr;
}

}  // namespace

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  // A COLORREF has red in its low byte, so red 0x0000FF becomes 0xFF0000.
  const DWORD rgb = (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
  return reinterpret_cast<HBRUSH>(new (std::nothrow) GdiBrush{kGdiBrushMagic, rgb, true});
}

bool Gdi_DeleteBrush(HGDIOBJ object) {
  GdiBrush* b = Brush(reinterpret_cast<HBRUSH>(object));
  if (!b) return false;
  // Stock brushes live in the static array and must not reach delete; deleting one still reports
  // success.
  const bool stock = b >= std::begin(g_StockBrushes) && b < std::end(g_StockBrushes);
  if (!stock) {
    b->magic = 0;
    delete b;
  }
  return true;
}

HGDIOBJ WINAPI GetStockObject(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(g_StockBrushes))) return nullptr;
  return &g_StockBrushes[index];
}

int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  GdiSection* s = Gdi_DrawingSection(dc);
  const GdiBrush* b = Brush(brush);
  if (!s || !b || !rect) return 0;
  // A brush that does not paint, or a palette section, counts as a successful fill that changes
  // nothing.
  if (!b->paints || s->bitCount <= 8) return 1;
  // Clipping to the section comes before any address is computed. A rectangle with no rows left
  // simply skips the loop below.
  const LONG left = rect->left < 0 ? 0 : rect->left, top = rect->top < 0 ? 0 : rect->top;
  const LONG right = rect->right > s->width ? s->width : rect->right;
  const LONG bottom = rect->bottom > s->height ? s->height : rect->bottom;
  if (left >= right) return 1;
  // The colour is packed once for the whole rectangle.
  BYTE packed[4];
  const int bytes = Gdi_PackRGB(s, b->rgb, packed);
  for (LONG y = top; y < bottom; ++y) {
    // The row address is worked out anew for each y, since bottom-up sections run backwards in
    // memory.
    BYTE* p = Gdi_SectionBits(s) + static_cast<size_t>(s->topDown ? y : s->height - 1 - y) * s->rowBytes +
              static_cast<size_t>(left) * static_cast<size_t>(bytes);
    if (bytes == 4) {
      for (LONG x = left; x < right; ++x, p += 4) std::memcpy(p, packed, 4);
    } else {
      for (LONG x = left; x < right; ++x, p += bytes) std::memcpy(p, packed, static_cast<size_t>(bytes));
    }
  }
  return 1;
}

COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
  GdiSection* s = Gdi_DrawingSection(dc);
  if (!s || s->bitCount <= 8 || x < 0 || y < 0 || x >= s->width || y >= s->height) return CLR_INVALID;
  const DWORD rgb = Gdi_LoadRGB(s, x, y);
  return RGB(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
}

HDC Gdi_CreateSurfaceContext(void* pixels, int width, int height, int pitch, int bitCount, const DWORD masks[3]) {
  // The pitch is in bytes and must hold a full row: 100 pixels of 24 bits need at least 300.
  if (!pixels || width <= 0 || height <= 0 || (bitCount != 16 && bitCount != 24 && bitCount != 32) ||
      pitch < width * (bitCount / 8))
    return nullptr;
  auto* s = new (std::nothrow) GdiSection{};
  if (!s) return nullptr;
  s->magic = kGdiSectionMagic;
  s->width = width, s->height = height;
  s->topDown = true;
  s->bitCount = bitCount;
  // 24-bit pixels need no masks. With 16 or 32 bits, null masks stay zero, and every colour is
  // then stored as 0.
  if (masks) s->masks[0] = masks[0], s->masks[1] = masks[1], s->masks[2] = masks[2];
  s->rowBytes = static_cast<size_t>(pitch);
  // With external set, Gdi_SectionBits returns the caller's memory and the section's own vector
  // stays empty, so the pixels must outlive the context.
  s->external = static_cast<BYTE*>(pixels);
  HDC dc = CreateCompatibleDC(nullptr);
  GdiContext* c = Gdi_Context(dc);
  if (!c) {
    delete s;
    return nullptr;
  }
  // The same section is drawn on through selected and recorded in surface as the context's own.
  c->selected = c->surface = s;
  return dc;
}
