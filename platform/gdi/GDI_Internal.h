// The objects behind the GDI handles.
#pragma once

#include <vector>

#include "platform/gdi/GDI.h"

// One colour field of a 16- or 32-bit pixel.
struct GdiChannel {
  DWORD mask;
  int shift;
  DWORD top;  // the largest value of the field
};

struct GdiSection {
  DWORD magic;
  int width, height;  // height positive
  bool topDown;
  int bitCount;
  DWORD masks[3];  // red, green, blue (16 and 32 bits)
  RGBQUAD palette[256];
  int paletteCount;
  size_t rowBytes;
  std::vector<BYTE> bits;
  BYTE* external = nullptr;     // pixels owned by the caller (a window surface)
  GdiChannel channels[3] = {};  // the fields of `masks`, made on first use
  bool channelsReady = false;
};

inline BYTE* Gdi_SectionBits(GdiSection* s) { return s->external ? s->external : s->bits.data(); }

struct GdiFont;

struct GdiContext {
  DWORD magic;
  GdiSection* selected;
  GdiSection* surface = nullptr;  // the context's own section over outside pixels
  GdiFont* font = nullptr;        // null: the system font
  COLORREF textColor = 0;
  COLORREF backColor = 0xFFFFFF;
  int backMode = 2;  // opaque
  // A display's context (CreateDCW): its capabilities, in GetDeviceCaps
  // order HORZRES, VERTRES, DESKTOPHORZRES, DESKTOPVERTRES, BITSPIXEL,
  // PLANES, VREFRESH.
  bool display = false;
  int displayCaps[7] = {};
};

inline constexpr DWORD kGdiSectionMagic = 0x42444953;  // "SIDB"
inline constexpr DWORD kGdiContextMagic = 0x43444D47;  // "GMDC"

GdiSection* Gdi_Section(HGDIOBJ object);
GdiContext* Gdi_Context(HDC dc);
// The section a context draws on; null before one is selected.
GdiSection* Gdi_DrawingSection(HDC dc);

// A source DIB decoded to top-down 0x00RRGGBB pixels, with palette indices
// kept for palette sources; false for layouts that cannot be drawn.
struct GdiSourceImage {
  int width = 0, height = 0;
  std::vector<DWORD> rgb;
  std::vector<BYTE> indices;  // palette sources only
};
// Whether a DIB header describes an uncompressed layout of 1, 4, 8 or 24
// bits, or 16 or 32 bits plain or with bit-field masks.
bool Gdi_PlainLayout(const BITMAPINFOHEADER& h);
bool Gdi_DecodeSource(const BITMAPINFO* info, const void* bits, UINT lines, GdiSourceImage* image);
// Stores one source pixel into the section.
void Gdi_StorePixel(GdiSection* section, int x, int y, const GdiSourceImage& source, size_t sourceIndex);
// One pixel of a section of 16, 24 or 32 bits as 0x00RRGGBB, and the store
// of such a colour.
DWORD Gdi_LoadRGB(GdiSection* section, int x, int y);
void Gdi_StoreRGB(GdiSection* section, int x, int y, DWORD rgb);
// The bytes of one pixel of the colour in a section of 16 bits or more (the
// count returned), and their store at (x, y), which must lie inside.
int Gdi_PackRGB(GdiSection* section, DWORD rgb, BYTE packed[4]);
void Gdi_StorePacked(GdiSection* section, int x, int y, const BYTE* packed, int bytes);

// Deletes a brush of CreateSolidBrush (stock brushes stay); false when the
// object is no brush.
bool Gdi_DeleteBrush(HGDIOBJ object);
