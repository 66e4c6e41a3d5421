// The part of GDI that images use: memory device contexts, DIB sections and
// the drawing of device-independent bitmaps into them (palettes, bottom-up
// and top-down rows, RLE4 and RLE8, bit fields, mirrored stretching at
// one-to-one scale), stock brushes and the fill of rectangles, and device
// contexts over the pixels of a window.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/WinTypes.h"

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // negative: rows top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_RLE8 = 1;
inline constexpr DWORD BI_RLE4 = 2;
inline constexpr DWORD BI_BITFIELDS = 3;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// How a layered window blends its picture (UpdateLayeredWindow).
struct BLENDFUNCTION {
  BYTE BlendOp;
  BYTE BlendFlags;
  BYTE SourceConstantAlpha;
  BYTE AlphaFormat;
};
inline constexpr BYTE AC_SRC_OVER = 0x00;
inline constexpr BYTE AC_SRC_ALPHA = 0x01;

// Device capabilities (GetDeviceCaps).
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int VREFRESH = 116;
inline constexpr int DESKTOPVERTRES = 117;
inline constexpr int DESKTOPHORZRES = 118;

// A context of a display named by its device name ("\\.\DISPLAY1" ...);
// it reads the display's capabilities and draws nothing.  Null for other
// names.  DeleteDC ends it.
HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* mode);
// Of a display context: its mode's size, bits and refresh rate, 1 plane;
// of a memory or window context: the size and bits of what it draws on.
// 0 for other indices.
int WINAPI GetDeviceCaps(HDC dc, int index);
HDC WINAPI CreateCompatibleDC(HDC dc);
BOOL WINAPI DeleteDC(HDC dc);
// Sections of 1, 4, 8, 16, 24 and 32 bits, compression BI_RGB or (16 and
// 32 bits) BI_BITFIELDS; the bits are cleared.
HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
BOOL WINAPI DeleteObject(HGDIOBJ object);
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
// A BITMAP record of a section; the bytes written, 0 for anything else.
int WINAPI GetObjectA(HANDLE object, int size, LPVOID buffer);
int WINAPI GetObjectW(HANDLE object, int size, LPVOID buffer);
// Draws a DIB into the section selected into the context; the scan lines
// drawn, 0 on failure.  RLE bits are bounded by biSizeImage.
int WINAPI SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT startScan,
                             UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
// As above with a source rectangle that may be mirrored (negative width or
// height); scaling is nearest-pixel.
int WINAPI StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                         const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

// A brush of one colour; DeleteObject frees it.
HBRUSH WINAPI CreateSolidBrush(COLORREF color);
// The stock brushes WHITE_BRUSH to NULL_BRUSH; null for other indices.
HGDIOBJ WINAPI GetStockObject(int index);
// Fills the rectangle (right and bottom exclusive), cut to the drawing
// surface, with the brush's colour; the null brush paints nothing.
int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// The colour at (x, y) of the drawing surface, CLR_INVALID outside it or
// for palette sections.
COLORREF WINAPI GetPixel(HDC dc, int x, int y);

// ---------------------------------------------------------------- stand-in
// A device context drawing into pixels its caller owns (a window's client
// area): rows top-down at `pitch` bytes, 16, 24 or 32 bits per pixel with
// the red, green and blue masks given for 16 and 32 bits.  Null for other
// layouts.  DeleteDC ends it; the pixels are left as they are.
HDC Gdi_CreateSurfaceContext(void* pixels, int width, int height, int pitch, int bitCount, const DWORD masks[3]);

// The pixels of a rectangle of the section a context has selected, as
// 0xAARRGGBB rows top-down: a 32-bit section without bit-field masks keeps
// its top byte as alpha, 16- and 24-bit sections read opaque.  False
// without a section, for palette sections, or when the rectangle is not
// inside the section.
bool Gdi_ReadContextPixels(HDC dc, int x, int y, int width, int height, std::vector<DWORD>* argb);

// Bytes of one DIB row: bit count x width bits rounded up to 4 bytes.
size_t Gdi_DibRowBytes(int bitCount, int width);
// Expands RLE8 (bitsPerIndex 8) or RLE4 (4) data into one index byte per
// pixel, rows top-down at outPitch in a cleared buffer of width x height.
// Runs, literal runs and deltas stop at the buffer ends, and the input is
// never read past size.  Rows are filled bottom-up unless topDown.
void Gdi_ExpandRle(const BYTE* data, size_t size, int bitsPerIndex, int width, int height, bool topDown, BYTE* out,
                   size_t outPitch);

struct PlatformModuleExport;
const PlatformModuleExport* Gdi_ModuleExports(std::size_t* count);
