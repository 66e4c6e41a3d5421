// BMP decoding: palette, RLE, 16-, 24- and 32-bit layouts decoded here, every
// other layout drawn through GDI into a 24-bit section.
#include <cstring>

#include "Source/Library/Main/Windows/VrBaseImageWin_DIB.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLib_Codecs.h"
#include "platform/gdi/GDI.h"

namespace ViRer {

namespace {

constexpr const char* kSourceFile = "VrUseCLib_Bmp.cpp";

// The file's header with the palette or the masks behind it (biSize 40).
struct BmpHeaderBlock {
  BITMAPINFOHEADER header;
  union {
    RGBQUAD palette[256];
    DWORD masks[3];
  };
};

struct BmpFile {
  BmpHeaderBlock block;
  int width, height;  // height positive
  bool topDown;
  int bitCount;
  DWORD compression;
  size_t rowBytes;  // of the file
  const BYTE* data;  // from the pixel offset to the end
  BYTE* owned;       // data read into a buffer of its own (null when held by the stream)
  size_t dataSize;
};

enum class BmpLayout { Rle8, Rle4, Packed, Plain8, Plain24, Plain32, X1R5G5B5, R8G8B8X8, XRGB8, R5G6B5, Gdi };

bool MasksAre(const DWORD* m, DWORD r, DWORD g, DWORD b) { return m[0] == r && m[1] == g && m[2] == b; }

BmpLayout ChooseLayout(const BmpFile& f) {
  const DWORD* m = f.block.masks;
  if (f.compression == BI_RLE8 && f.bitCount == 8) return BmpLayout::Rle8;
  if (f.compression == BI_RLE4 && f.bitCount == 4) return BmpLayout::Rle4;
  if (f.compression == BI_RGB) {
    switch (f.bitCount) {
      case 1:
      case 4: return BmpLayout::Packed;
      case 8: return BmpLayout::Plain8;
      case 16: return BmpLayout::X1R5G5B5;
      case 24: return BmpLayout::Plain24;
      case 32: return BmpLayout::Plain32;
      default: return BmpLayout::Gdi;
    }
  }
  if (f.compression == BI_BITFIELDS && f.bitCount == 32) {
    if (MasksAre(m, 0xFF000000, 0xFF0000, 0xFF00)) return BmpLayout::R8G8B8X8;
    if (MasksAre(m, 0xFF0000, 0xFF00, 0xFF)) return BmpLayout::XRGB8;
  }
  if (f.compression == BI_BITFIELDS && f.bitCount == 16) {
    if (MasksAre(m, 0xF800, 0x7E0, 0x1F)) return BmpLayout::R5G6B5;
    if (MasksAre(m, 0x7C00, 0x3E0, 0x1F)) return BmpLayout::X1R5G5B5;
  }
  return BmpLayout::Gdi;
}

void MakeLayoutFormat(BmpLayout layout, const BmpFile& f, COLOR_FORMAT* format) {
  switch (layout) {
    case BmpLayout::Rle8:
    case BmpLayout::Rle4:
    case BmpLayout::Packed:
    case BmpLayout::Plain8: {
      MakePaletteColorFormat(format);
      const int entries = f.bitCount == 1 ? 2 : f.bitCount == 4 ? 16 : 256;
      for (int i = 0; i < entries; ++i) {
        const RGBQUAD& q = f.block.palette[i];
        format->palette[i][0] = q.rgbBlue, format->palette[i][1] = q.rgbGreen, format->palette[i][2] = q.rgbRed;
        format->palette[i][3] = 0;
      }
      format->highestPaletteIndex = layout == BmpLayout::Rle4 ? 255 : entries - 1;
      return;
    }
    case BmpLayout::X1R5G5B5:
      // The preset leaves the unused run alone; the top bit is that run.
      MakeX1R5G5B5ColorFormat(format);
      format->unusedShift = 15;
      format->unusedWidth = 1;
      return;
    case BmpLayout::R5G6B5: MakeR5G6B5ColorFormat(format); return;
    case BmpLayout::Plain24:
    case BmpLayout::Gdi: MakeFullColorFormat(format); return;
    case BmpLayout::Plain32: MakeARGB8ColorFormat(format); return;
    case BmpLayout::XRGB8: MakeXRGB8ColorFormat(format); return;
    case BmpLayout::R8G8B8X8: MakeColorFormat(format, 32, 0xFF000000, 0xFF0000, 0xFF00, 0); return;
  }
}

// Reads the headers; the palette at 14 + the header's size, as many entries
// as the colours-used field says (the rest stays 0), the masks behind the
// first 40 bytes.
bool ReadHeaders(IMAGE_STREAM_FUNCTIONS* s, LONGLONG end, BmpFile* f, DWORD* dataOffset) {
  BYTE fileHeader[14];
  if (!ReadImageStream(s, fileHeader, 14) || fileHeader[0] != 'B' || fileHeader[1] != 'M') return false;
  *dataOffset = ReadLE32(fileHeader + 10);
  BITMAPINFOHEADER& h = f->block.header;
  if (!ReadImageStream(s, &h, sizeof(h)) || h.biSize < 40 || h.biSize > end) return false;
  f->bitCount = h.biBitCount;
  f->compression = h.biCompression;
  const LONGLONG height = h.biHeight < 0 ? -static_cast<LONGLONG>(h.biHeight) : h.biHeight;
  if (!ImageSidesFit(h.biWidth, height)) return false;
  f->width = h.biWidth, f->height = static_cast<int>(height), f->topDown = h.biHeight < 0;
  if (f->bitCount == 0 || f->bitCount > 32) return false;
  f->rowBytes = Gdi_DibRowBytes(f->bitCount, f->width);
  if (static_cast<LONGLONG>(f->rowBytes) * height > IMAGE_DECODE_BYTES_MAX) return false;
  if (f->bitCount <= 8) {
    const DWORD most = 1u << f->bitCount;
    const DWORD count = h.biClrUsed && h.biClrUsed < most ? h.biClrUsed : most;
    s->functions.Seek(s->handle, 14 + static_cast<LONGLONG>(h.biSize), 0);
    if (!ReadImageStream(s, f->block.palette, count * sizeof(RGBQUAD))) return false;
  } else if (f->compression == BI_BITFIELDS) {
    s->functions.Seek(s->handle, 14 + 40, 0);
    if (!ReadImageStream(s, f->block.masks, sizeof(f->block.masks))) return false;
  }
  // What is handed to GDI: the palette or masks right behind 40 bytes.
  h.biSize = 40;
  h.biClrUsed = 0;
  return true;
}

// Rows of the file data into a new top-down buffer of pitch bytes per row,
// each row through convert (or copied).
BYTE* ReorderRows(const BmpFile& f, size_t pitch, void (*convert)(const BYTE*, BYTE*, int)) {
  auto* out = static_cast<BYTE*>(AllocTrackedMemoryZero(pitch * f.height, kSourceFile, __LINE__));
  if (!out) return nullptr;
  for (int y = 0; y < f.height; ++y) {
    const BYTE* row = f.data + f.rowBytes * static_cast<size_t>(f.topDown ? y : f.height - 1 - y);
    if (convert)
      convert(row, out + pitch * y, f.width);
    else
      std::memcpy(out + pitch * y, row, f.rowBytes);
  }
  return out;
}

void Unpack1(const BYTE* row, BYTE* out, int width) {
  for (int x = 0; x < width; ++x) out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
}
void Unpack4(const BYTE* row, BYTE* out, int width) {
  for (int x = 0; x < width; ++x) out[x] = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
}

// The pitch of the decoded rows (0 for the GDI layouts, known once drawn).
int LayoutPitch(BmpLayout layout, const BmpFile& f) {
  switch (layout) {
    case BmpLayout::Rle8:
    case BmpLayout::Rle4:
    case BmpLayout::Packed: return static_cast<int>((static_cast<size_t>(f.width) + 3) / 4 * 4);
    case BmpLayout::Gdi: return 0;
    default: return static_cast<int>(f.rowBytes);
  }
}

// The most index bytes a run-length stream of `size` bytes can describe:
// each two bytes fill at most one run of 255 pixels or the rest of a line.
ULONGLONG RleDescribableBytes(size_t size, size_t pitch) {
  return (static_cast<ULONGLONG>(size) + 1) / 2 * (pitch > 255 ? pitch : 255);
}

// Decodes the pixel data by layout; the pixel buffer and its pitch, null on
// failure.  Data of its own is either taken over or left to the caller.
BYTE* DecodePixels(BmpLayout layout, BmpFile* f, int* pitch) {
  const size_t indexPitch = static_cast<size_t>(LayoutPitch(layout, *f));
  const bool covered = f->dataSize >= f->rowBytes * static_cast<size_t>(f->height);
  switch (layout) {
    case BmpLayout::Rle8:
    case BmpLayout::Rle4: {
      const ULONGLONG bytes = static_cast<ULONGLONG>(indexPitch) * f->height;
      if (!ImageBufferFits(bytes, RleDescribableBytes(f->dataSize, indexPitch))) return nullptr;
      auto* out = static_cast<BYTE*>(AllocTrackedMemoryZero(bytes, kSourceFile, __LINE__));
      if (out) Gdi_ExpandRle(f->data, f->dataSize, f->bitCount, f->width, f->height, f->topDown, out, indexPitch);
      *pitch = static_cast<int>(indexPitch);
      return out;
    }
    case BmpLayout::Packed:
      *pitch = static_cast<int>(indexPitch);
      return covered ? ReorderRows(*f, indexPitch, f->bitCount == 1 ? Unpack1 : Unpack4) : nullptr;
    case BmpLayout::Gdi: {
      if (!covered) return nullptr;
      BASEIMAGE drawn{};
      if (RenderDIBAsRGB8(reinterpret_cast<const BITMAPINFO*>(&f->block), f->data, &drawn) != 0) return nullptr;
      *pitch = drawn.pitch;
      return drawn.pixels;
    }
    default: {
      *pitch = static_cast<int>(f->rowBytes);
      if (!covered) return nullptr;
      if (!f->topDown || !f->owned) return ReorderRows(*f, f->rowBytes, nullptr);
      BYTE* taken = f->owned;
      f->owned = nullptr;
      return taken;
    }
  }
}

}  // namespace

int LoadBmpImage(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly) {
  const LONGLONG end = MeasureImageStream(stream);
  BmpFile f{};
  DWORD dataOffset = 0;
  if (!ReadHeaders(stream, end, &f, &dataOffset)) return -1;
  const BmpLayout layout = ChooseLayout(f);
  std::memset(image, 0, sizeof(*image));
  MakeLayoutFormat(layout, f, &image->format);
  image->width = f.width;
  image->height = f.height;
  if (infoOnly) {
    image->pitch = LayoutPitch(layout, f);
    return 0;
  }
  if (dataOffset >= end || end - dataOffset > IMAGE_DECODE_BYTES_MAX) return -1;
  f.dataSize = static_cast<size_t>(end - dataOffset);
  // The pixel data is read where a memory stream holds it, else into a
  // buffer of its own.
  f.data = HeldImageStreamBytes(stream, dataOffset, f.dataSize);
  if (!f.data) {
    f.owned = static_cast<BYTE*>(AllocTrackedMemory(f.dataSize, kSourceFile, __LINE__));
    stream->functions.Seek(stream->handle, dataOffset, 0);
    if (!f.owned || !ReadImageStream(stream, f.owned, f.dataSize)) {
      FreeTrackedMemory(f.owned);
      return -1;
    }
    f.data = f.owned;
  }
  int pitch = 0;
  BYTE* pixels = DecodePixels(layout, &f, &pitch);
  FreeTrackedMemory(f.owned);
  if (!pixels) return -1;
  image->pitch = pitch;
  image->pixels = pixels;
  return 0;
}

}  // namespace ViRer
