// Memory device contexts and DIB sections.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "platform/gdi/GDI_FontInternal.h"
#include "platform/gdi/GDI_Internal.h"
#include "platform/module/Module.h"
#include "platform/user/UserDisplayTable.h"

namespace {

// The bitmap a new context holds before anything is selected.
GdiSection g_DefaultBitmap{kGdiSectionMagic, 1, 1, true, 1, {}, {}, 0, 4, std::vector<BYTE>(4)};

// Fills in the colour masks or the palette of a section from the header that describes it. It does
// not check the header, so CreateDIBSection runs Gdi_PlainLayout first.
void TakeLayout(const BITMAPINFO* info, GdiSection* s) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biCompression == BI_BITFIELDS) {
    // The masks lie right after the 40 bytes of the basic header. The longer header versions have
    // their mask fields at the same offset, so one address does for both.
    std::memcpy(s->masks, reinterpret_cast<const BYTE*>(info) + sizeof(BITMAPINFOHEADER), sizeof(s->masks));
  } else if (h.biBitCount == 16) {
    // The default for 16 bits is 5-5-5 with the top bit unused; a 5-6-5 image has to say so with
    // BI_BITFIELDS.
    s->masks[0] = 0x7C00, s->masks[1] = 0x3E0, s->masks[2] = 0x1F;
  } else if (h.biBitCount == 32) {
    s->masks[0] = 0xFF0000, s->masks[1] = 0xFF00, s->masks[2] = 0xFF;
  }
  if (h.biBitCount <= 8) {
    const int most = 1 << h.biBitCount;
    // A colour count of 0, or one at or above the maximum, means the full table: at 4 bits a count
    // of 0 gives 16 entries and a count of 10 gives 10.
    s->paletteCount = h.biClrUsed && static_cast<int>(h.biClrUsed) < most ? static_cast<int>(h.biClrUsed) : most;
    // The colour table starts after the header's own stated size, which may be more than the basic
    // 40 bytes.
    std::memcpy(s->palette, reinterpret_cast<const BYTE*>(info) + h.biSize, sizeof(RGBQUAD) * s->paletteCount);
  }
}

}  // namespace

// Tells sections from other handles by the magic number at the object. Deletion clears that number
// first. The handle must be null or point at readable memory, because the number is read from it.
GdiSection* Gdi_Section(HGDIOBJ object) {
  auto* s = static_cast<GdiSection*>(object);
  return s && s->magic == kGdiSectionMagic ? s : nullptr;
}

GdiContext* Gdi_Context(HDC dc) {
  auto* c = reinterpret_cast<GdiContext*>(dc);
  return c && c->magic == kGdiContextMagic ? c : nullptr;
}

// The section that drawing goes to, or null while the context still holds the default bitmap. All
// new contexts share that bitmap, so drawing on it would show through in the others.
GdiSection* Gdi_DrawingSection(HDC dc) {
  GdiContext* c = Gdi_Context(dc);
  return c && c->selected != &g_DefaultBitmap ? c->selected : nullptr;
}

// Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
// words, so 12 bytes for 9 bytes of pixels.
size_t Gdi_DibRowBytes(int bitCount, int width) {
  return (static_cast<size_t>(bitCount) * static_cast<size_t>(width) + 31) / 32 * 4;
}

HDC WINAPI CreateCompatibleDC(HDC) {
  auto* c = new (std::nothrow) GdiContext{kGdiContextMagic, &g_DefaultBitmap};
  return reinterpret_cast<HDC>(c);
}

// A context that answers GetDeviceCaps for a display. The figures are copied once, here, so a
// later mode change does not alter them.
HDC WINAPI CreateDCW(LPCWSTR, LPCWSTR device, LPCWSTR, const void*) {
  UserDisplayCaps caps{};
  if (!User_GetDisplayCaps(device, &caps)) return nullptr;
  auto* c = new (std::nothrow) GdiContext{kGdiContextMagic, &g_DefaultBitmap};
  if (!c) return nullptr;
  c->display = true;
  // The order must match kIndices in GetDeviceCaps, which finds a value by its position.
  const int values[7] = {caps.horzRes,   caps.vertRes, caps.desktopHorzRes, caps.desktopVertRes,
                         caps.bitsPixel, caps.planes,  caps.refresh};
  std::copy(values, values + 7, c->displayCaps);
  return reinterpret_cast<HDC>(c);
}

int WINAPI GetDeviceCaps(HDC dc, int index) {
  GdiContext* c = Gdi_Context(dc);
  if (!c) return 0;
  static constexpr int kIndices[7] = {HORZRES, VERTRES, DESKTOPHORZRES, DESKTOPVERTRES, BITSPIXEL, PLANES, VREFRESH};
  const GdiSection* s = c->selected;
  // A memory context describes the bitmap selected into it, with one plane and a refresh rate of
  // 1. An index outside the seven gives 0.
  const int drawn[7] = {s->width, s->height, s->width, s->height, s->bitCount, 1, 1};
  for (int i = 0; i < 7; ++i)
    if (kIndices[i] == index) return c->display ? c->displayCaps[i] : drawn[i];
  return 0;
}

// Frees the context and the surface it owns, if it has one. A section the caller selected is left
// alone and still needs DeleteObject.
BOOL WINAPI DeleteDC(HDC dc) {
  GdiContext* c = Gdi_Context(dc);
  if (!c) return FALSE;
  // Cleared before the memory is freed, as in DeleteObject, so that the freed block does not keep
  // a valid mark.
  c->magic = 0;
  if (c->surface) c->surface->magic = 0;
  delete c->surface;
  delete c;
  return TRUE;
}

// Makes a zeroed image whose pixels belong to the section: the pointer in bits is valid until the
// section is deleted. On failure that pointer is null.
HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
  if (bits) *bits = nullptr;
  if (!info || !Gdi_PlainLayout(info->bmiHeader)) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // Widened before negating, since the lowest LONG has no positive counterpart in 32 bits.
  const LONGLONG height = h.biHeight < 0 ? -static_cast<LONGLONG>(h.biHeight) : h.biHeight;
  if (h.biWidth <= 0 || height <= 0 || h.biWidth > 65536 || height > 65536) return nullptr;
  const size_t rowBytes = Gdi_DibRowBytes(h.biBitCount, h.biWidth);
  // Each side may be 65536, but the whole is limited to 1 GiB: 16384x16384 at 32 bits is exactly
  // that and passes, one row more is refused.
  if (rowBytes * static_cast<size_t>(height) > (size_t{1} << 30)) return nullptr;
  auto* s = new (std::nothrow) GdiSection{};
  if (!s) return nullptr;
  s->magic = kGdiSectionMagic;
  s->width = h.biWidth;
  s->height = static_cast<int>(height);
  // A negative height means that the first row in memory is the top one; a positive height stores
  // the bottom row first.
  s->topDown = h.biHeight < 0;
  s->bitCount = h.biBitCount;
  s->rowBytes = rowBytes;
  TakeLayout(info, s);
  s->bits.assign(rowBytes * static_cast<size_t>(height), 0);
  if (bits) *bits = s->bits.data();
  return reinterpret_cast<HBITMAP>(s);
}

// Tries the handle as a font, then as a brush, then as a section, and returns FALSE when it is
// none of them.
BOOL WINAPI DeleteObject(HGDIOBJ object) {
  if (GdiFont* font = Gdi_Font(object)) {
    Gdi_DeleteFont(font);
    return TRUE;
  }
  if (Gdi_DeleteBrush(object)) return TRUE;
  GdiSection* s = Gdi_Section(object);
  if (!s || s == &g_DefaultBitmap || s->external) return FALSE;  // a context's own surface stays
  s->magic = 0;
  delete s;
  return TRUE;
}

// Returns what was selected before, for the caller to put back. For a new context that is the
// default bitmap, which can be selected again like any other section.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
  GdiContext* c = Gdi_Context(dc);
  if (GdiFont* font = Gdi_Font(object)) return c ? Gdi_SelectFont(dc, font) : nullptr;
  GdiSection* s = Gdi_Section(object);
  if (!c || !s) return nullptr;
  GdiSection* old = c->selected;
  c->selected = s;
  return old;
}

// For a section the answer is a BITMAP and its size in bytes; a null or too small buffer gives 0
// and is not written to. The height is positive whichever way the rows run.
int WINAPI GetObjectA(HANDLE object, int size, LPVOID buffer) {
  if (GdiFont* font = Gdi_Font(object)) return Gdi_FontObjectInfo(font, size, buffer);
  GdiSection* s = Gdi_Section(object);
  if (!s || !buffer || size < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP bm{
      0, s->width, s->height, static_cast<LONG>(s->rowBytes), 1, static_cast<WORD>(s->bitCount), Gdi_SectionBits(s)};
  std::memcpy(buffer, &bm, sizeof(bm));
  return sizeof(bm);
}

int WINAPI GetObjectW(HANDLE object, int size, LPVOID buffer) { return GetObjectA(object, size, buffer); }

namespace {

// For each of `count` destination places from `at`: the source place
// start + i * |span| / count (mirrored for a negative span), or -1 when
// either lies outside its image.
std::vector<LONGLONG> SourcePlaces(int count, int at, int limit, int start, int span, int sourceLimit) {
  std::vector<LONGLONG> places(static_cast<size_t>(count), -1);
  // The product i * length is formed in 64 bits and divided last, so rounding errors do not add
  // up. Four places over a span of 2 from 0 read 0, 0, 1, 1; over a span of -4 from 3 they read 3,
  // 2, 1, 0.
  const LONGLONG step = span < 0 ? -1 : 1, length = span < 0 ? -static_cast<LONGLONG>(span) : span;
  for (int i = 0; i < count; ++i) {
    const LONGLONG to = static_cast<LONGLONG>(at) + i, from = start + step * (i * length / count);
    if (to >= 0 && to < limit && from >= 0 && from < sourceLimit) places[static_cast<size_t>(i)] = from;
  }
  return places;
}

// Copies the source rectangle at (sx0, sy0) of srcWidth x srcHeight (either
// negative to mirror) to width x height pixels of the selected section at
// (x, y), nearest pixel, clipped to both.
int DrawInto(HDC dc, int x, int y, int width, int height, const GdiSourceImage& src, int sx0, int sy0, int srcWidth,
             int srcHeight) {
  GdiSection* s = Gdi_DrawingSection(dc);
  if (!s) return 0;
  // Rows and columns are worked out once each, so scaling, mirroring and clipping cost one lookup
  // per pixel in the loops below.
  const std::vector<LONGLONG> rows = SourcePlaces(height, y, s->height, sy0, srcHeight, src.height);
  const std::vector<LONGLONG> columns = SourcePlaces(width, x, s->width, sx0, srcWidth, src.width);
  for (int dy = 0; dy < height; ++dy) {
    if (rows[static_cast<size_t>(dy)] < 0) continue;
    const size_t rowStart = static_cast<size_t>(rows[static_cast<size_t>(dy)]) * static_cast<size_t>(src.width);
    for (int dx = 0; dx < width; ++dx) {
      const LONGLONG sx = columns[static_cast<size_t>(dx)];
      if (sx < 0) continue;
      const size_t from = rowStart + static_cast<size_t>(sx);
      // Above 8 bits a colour is stored directly. A palette section is given the source image and
      // the position instead of a finished colour.
      if (s->bitCount > 8)
        Gdi_StoreRGB(s, x + dx, y + dy, src.rgb[from]);
      else
        Gdi_StorePixel(s, x + dx, y + dy, src, from);
    }
  }
  // The full height is returned even when clipping left nothing to draw; 0 means that there was no
  // section to draw into.
  return height;
}

}  // namespace

// Draws at scale 1, with one size for source and destination, and returns the number of lines
// passed in and not the rows drawn.
int WINAPI SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT, UINT lines,
                             const void* bits, const BITMAPINFO* info, UINT) {
  GdiSourceImage src;
  if (!bits || !info || width == 0 || height == 0 || !Gdi_DecodeSource(info, bits, lines, &src)) return 0;
  // Cutting the size is harmless here: the scale stays 1 and no section is larger than 65536 on a
  // side.
  const int w = static_cast<int>(width > 65536 ? 65536 : width), h = static_cast<int>(height > 65536 ? 65536 : height);
  return DrawInto(dc, x, y, w, h, src, srcX, srcY, w, h) ? static_cast<int>(lines) : 0;
}

int WINAPI StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                         const void* bits, const BITMAPINFO* info, UINT, DWORD) {
  GdiSourceImage src;
  if (!bits || !info || width == 0 || height == 0 || !Gdi_DecodeSource(info, bits, 0xFFFFFFFFu, &src)) return 0;
  // A negative destination size mirrors as well; two mirrorings cancel.
  if (width < 0) width = -width, srcWidth = -srcWidth;
  if (height < 0) height = -height;
  // Refused and not cut as in SetDIBitsToDevice, because a smaller destination would change the
  // scale.
  if (width > 65536 || height > 65536) return 0;
  return DrawInto(dc, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight);
}

// Lists the functions under the DLL that programs look them up in, which is why FillRect appears
// under user32.dll. The table is static and outlives the call.
const PlatformModuleExport* Gdi_ModuleExports(std::size_t* count) {
  static const PlatformModuleExport kExports[] = {
      {"gdi32.dll", "CreateCompatibleDC", PlatformModule_Proc(&CreateCompatibleDC)},
      {"gdi32.dll", "DeleteDC", PlatformModule_Proc(&DeleteDC)},
      {"gdi32.dll", "CreateDCW", PlatformModule_Proc(&CreateDCW)},
      {"gdi32.dll", "GetDeviceCaps", PlatformModule_Proc(&GetDeviceCaps)},
      {"gdi32.dll", "CreateDIBSection", PlatformModule_Proc(&CreateDIBSection)},
      {"gdi32.dll", "DeleteObject", PlatformModule_Proc(&DeleteObject)},
      {"gdi32.dll", "SelectObject", PlatformModule_Proc(&SelectObject)},
      {"gdi32.dll", "GetObjectA", PlatformModule_Proc(&GetObjectA)},
      {"gdi32.dll", "GetObjectW", PlatformModule_Proc(&GetObjectW)},
      {"gdi32.dll", "SetDIBitsToDevice", PlatformModule_Proc(&SetDIBitsToDevice)},
      {"gdi32.dll", "StretchDIBits", PlatformModule_Proc(&StretchDIBits)},
      {"gdi32.dll", "GetStockObject", PlatformModule_Proc(&GetStockObject)},
      {"gdi32.dll", "CreateSolidBrush", PlatformModule_Proc(&CreateSolidBrush)},
      {"gdi32.dll", "GetPixel", PlatformModule_Proc(&GetPixel)},
      {"user32.dll", "FillRect", PlatformModule_Proc(&FillRect)},
  };
  *count = std::size(kExports);
  return kExports;
}
