// Reading DIB bits of every layout into plain pixels, and storing pixels in
// the layout of a DIB section.
#include <cstring>

#include "platform/gdi/GDI_Internal.h"

namespace {

// Decodes DIBs, plain or run-length coded, into top-down RGB pixels, and converts colours to and
// from the pixel layout of a section. Gdi_DecodeSource checks the header, fills either colours or
// palette indices, and then turns indices into colours; Gdi_StorePixel puts the decoded pixels
// into a section. Pixels of 16 and 32 bits go through channels derived from the masks, cached in
// the section on first use. The store and load functions do no clipping, so their callers must.
constexpr LONGLONG kMaxSide = 65536;
// The limit of 2^28 pixels keeps the decoded colours, four bytes each, within 1 GiB; two sides can
// each be in range and still exceed it together.
constexpr size_t kMaxPixels = size_t{1} << 28;

using ChannelMask = GdiChannel;

// The mask 0x7E0 gives shift 5 and top 63. A zero mask returns early, as the search for its lowest
// set bit would never end. The bits of a mask must be adjacent for top to be the field's largest
// value.
ChannelMask MakeChannel(DWORD mask) {
  ChannelMask c{mask, 0, 0};
  if (!mask) return c;
  while (!((mask >> c.shift) & 1)) ++c.shift;
  c.top = mask >> c.shift;
  return c;
}

inline DWORD ReadChannel(const ChannelMask& c, DWORD value) {
  if (c.top == 255) return (value & c.mask) >> c.shift;
  if (!c.top) return 0;
  // Scales the field to 0..255 with rounding: 16 in a 5-bit field gives (16 * 255 + 15) / 31 =
  // 132, and PackChannel turns 132 back into 16.
  return (((value & c.mask) >> c.shift) * 255 + c.top / 2) / c.top;
}

inline DWORD PackChannel(const ChannelMask& c, DWORD byte) {
  if (c.top == 255) return byte << c.shift;
  return c.top ? ((byte * c.top + 127) / 255) << c.shift : 0;
}

inline DWORD QuadRGB(const RGBQUAD& q) { return (DWORD{q.rgbRed} << 16) | (DWORD{q.rgbGreen} << 8) | q.rgbBlue; }

inline DWORD LE(const BYTE* p, int bytes) {
  DWORD v = 0;
  for (int i = 0; i < bytes; ++i) v |= DWORD{p[i]} << (8 * i);
  return v;
}

// The three masks a 16- or 32-bit source is read with.
void SourceMasks(const BITMAPINFO* info, ChannelMask out[3]) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  DWORD m[3] = {0xFF0000, 0xFF00, 0xFF};
  if (h.biCompression == BI_BITFIELDS) {
    // The masks follow the 40 bytes of the basic header. Larger header versions keep their mask
    // fields at the same offset, so one read serves both.
    std::memcpy(m, reinterpret_cast<const BYTE*>(info) + sizeof(BITMAPINFOHEADER), sizeof(m));
  } else if (h.biBitCount == 16) {
    // Without masks, 16-bit pixels have five bits per colour and the top bit is ignored.
    m[0] = 0x7C00, m[1] = 0x3E0, m[2] = 0x1F;
  }
  for (int i = 0; i < 3; ++i) out[i] = MakeChannel(m[i]);
}

// One pixel of a plain row.
DWORD ReadPlainPixel(const BYTE* row, int x, int bitCount, const ChannelMask masks[3], BYTE* index) {
  switch (bitCount) {
    // Palette pixels return only their index, and ApplyPalette supplies the colour later. The
    // leftmost pixel is in the high bits: at 1 bit, x = 10 is bit 5 of byte 1.
    case 1: *index = (row[x >> 3] >> (7 - (x & 7))) & 1; return 0;
    case 4: *index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15; return 0;
    case 8: *index = row[x]; return 0;
    case 24: return LE(row + x * 3, 3);
    default: {
      const DWORD v = LE(row + static_cast<size_t>(x) * (bitCount / 8), bitCount / 8);
      return (ReadChannel(masks[0], v) << 16) | (ReadChannel(masks[1], v) << 8) | ReadChannel(masks[2], v);
    }
  }
}

void DecodePlain(const BITMAPINFOHEADER& h, const BITMAPINFO* info, const BYTE* bits, int rows, GdiSourceImage* image) {
  ChannelMask masks[3];
  SourceMasks(info, masks);
  const size_t rowBytes = Gdi_DibRowBytes(h.biBitCount, image->width);
  const bool topDown = h.biHeight < 0;
  for (int y = 0; y < rows; ++y) {
    const int fileRow = topDown ? y : image->height - 1 - y;
    if (fileRow >= rows) continue;
    const BYTE* row = bits + rowBytes * static_cast<size_t>(fileRow);
    for (int x = 0; x < image->width; ++x) {
      const size_t at = static_cast<size_t>(y) * image->width + x;
      BYTE index = 0;
      image->rgb[at] = ReadPlainPixel(row, x, h.biBitCount, masks, &index);
      if (!image->indices.empty()) image->indices[at] = index;
    }
  }
}

// Palette sources: indices to colours (indices beyond the palette read black).
void ApplyPalette(const BITMAPINFO* info, GdiSourceImage* image) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const unsigned most = 1u << (h.biBitCount > 8 ? 8 : h.biBitCount);
  // A biClrUsed of 0, or one too large for the bit count, means a full palette, such as 16 entries
  // for 4 bits.
  const unsigned count = h.biClrUsed && h.biClrUsed < most ? h.biClrUsed : most;
  // The palette starts after biSize bytes, whatever the version of the header.
  const auto* palette = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
  for (size_t i = 0; i < image->indices.size(); ++i) {
    image->rgb[i] = image->indices[i] < count ? QuadRGB(palette[image->indices[i]]) : 0;
  }
}

// Nearest palette entry of a colour.
BYTE NearestEntry(const GdiSection* s, DWORD rgb) {
  int best = 0;
  // A negative distance means no entry has been looked at yet, so the first is always taken; an
  // empty palette gives index 0.
  long bestDistance = -1;
  for (int i = 0; i < s->paletteCount; ++i) {
    const long dr = static_cast<long>((rgb >> 16) & 0xFF) - s->palette[i].rgbRed;
    const long dg = static_cast<long>((rgb >> 8) & 0xFF) - s->palette[i].rgbGreen;
    const long db = static_cast<long>(rgb & 0xFF) - s->palette[i].rgbBlue;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
  }
  return static_cast<BYTE>(best);
}

}  // namespace

bool Gdi_PlainLayout(const BITMAPINFOHEADER& h) {
  switch (h.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 24: return h.biCompression == BI_RGB;
    case 16:
    case 32: return h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS;
    default: return false;
  }
}

// Expands RLE4 or RLE8 data to one index per byte. Pixels that the data skips or never reaches
// keep what the caller put in the output.
void Gdi_ExpandRle(const BYTE* data, size_t size, int bitsPerIndex, int width, int height, bool topDown, BYTE* out,
                   size_t outPitch) {
  size_t pos = 0;
  LONGLONG line = 0, column = 0;
  auto put = [&](BYTE index) {
    if (line < height && column < width) {
      const LONGLONG row = topDown ? line : height - 1 - line;
      out[static_cast<size_t>(row) * outPitch + static_cast<size_t>(column)] = index;
    }
    // The column advances even when the pixel is outside the image, so the position stays in step
    // with the data.
    ++column;
  };
  while (pos + 2 <= size && line < height) {
    const BYTE count = data[pos], value = data[pos + 1];
    pos += 2;
    if (count > 0) {
      for (int i = 0; i < count && column < width; ++i) {
        // A 4-bit run alternates the two halves of its value, high half first: count 3 with 0x12
        // writes 1, 2, 1.
        put(bitsPerIndex == 8 ? value : static_cast<BYTE>((i & 1) ? value & 15 : value >> 4));
      }
      continue;
    }
    // A count of 0 introduces an escape: 0 ends the line, 1 ends the image, 2 moves the position
    // right and on by whole lines, and larger values give the length of a literal run.
    if (value == 0) {
      ++line, column = 0;
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      if (pos + 2 > size) return;
      column += data[pos], line += data[pos + 1];
      pos += 2;
    } else {
      const size_t bytes = bitsPerIndex == 8 ? value : (value + 1u) / 2;
      for (int i = 0; i < value && pos + static_cast<size_t>(bitsPerIndex == 8 ? i : i / 2) < size; ++i) {
        const BYTE b = data[pos + (bitsPerIndex == 8 ? i : i / 2)];
        put(bitsPerIndex == 8 ? b : static_cast<BYTE>((i & 1) ? b & 15 : b >> 4));
      }
      // Literal runs are padded to an even number of bytes: five 4-bit pixels take 3 bytes, and 4
      // are skipped.
      pos += (bytes + 1) & ~size_t{1};
    }
  }
}

bool Gdi_DecodeSource(const BITMAPINFO* info, const void* bits, UINT lines, GdiSourceImage* image) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // Widened before negating, because the most negative LONG has no positive counterpart of its own
  // size.
  const LONGLONG height = h.biHeight < 0 ? -static_cast<LONGLONG>(h.biHeight) : h.biHeight;
  if (h.biSize < 40 || h.biWidth <= 0 || height <= 0 || h.biWidth > kMaxSide || height > kMaxSide) return false;
  if (static_cast<size_t>(h.biWidth) * static_cast<size_t>(height) > kMaxPixels) return false;
  const bool rle =
      (h.biCompression == BI_RLE8 && h.biBitCount == 8) || (h.biCompression == BI_RLE4 && h.biBitCount == 4);
  if (!rle && !Gdi_PlainLayout(h)) return false;
  image->width = h.biWidth;
  image->height = static_cast<int>(height);
  const size_t pixels = static_cast<size_t>(image->width) * image->height;
  image->rgb.assign(pixels, 0);
  // Filled indices mark a palette source; DecodePlain and Gdi_StorePixel test for that rather than
  // the bit count.
  if (h.biBitCount <= 8) image->indices.assign(pixels, 0);
  const auto* data = static_cast<const BYTE*>(bits);
  if (rle) {
    Gdi_ExpandRle(data, h.biSizeImage, h.biBitCount, image->width, image->height, h.biHeight < 0, image->indices.data(),
                  static_cast<size_t>(image->width));
  } else {
    DecodePlain(h, info, data, lines < height ? static_cast<int>(lines) : image->height, image);
  }
  // This has to follow the decoding, which leaves only indices for these sources.
  if (h.biBitCount <= 8) ApplyPalette(info, image);
  return true;
}

void Gdi_StorePixel(GdiSection* s, int x, int y, const GdiSourceImage& source, size_t sourceIndex) {
  const DWORD rgb = source.rgb[sourceIndex];
  if (s->bitCount > 8) {
    Gdi_StoreRGB(s, x, y, rgb);
    return;
  }
  BYTE* p = Gdi_SectionBits(s) + static_cast<size_t>(s->topDown ? y : s->height - 1 - y) * s->rowBytes;
  // Indices of a palette source are stored as they are, without comparing palettes; only
  // true-colour sources are matched to the nearest entry.
  const BYTE index = source.indices.empty() ? NearestEntry(s, rgb) : source.indices[sourceIndex];
  // The first pixel of a byte takes its highest bits: at 4 bits, x = 3 goes to the low half of
  // byte 1.
  const int perByte = 8 / s->bitCount, bitPos = (perByte - 1 - x % perByte) * s->bitCount;
  BYTE& b = p[x / perByte];
  const BYTE fieldMask = static_cast<BYTE>(((1 << s->bitCount) - 1) << bitPos);
  // Only the field of this pixel changes; its neighbours in the byte are kept, and index bits too
  // high for the field are dropped.
  b = static_cast<BYTE>((b & ~fieldMask) | ((index << bitPos) & fieldMask));
}

namespace {

const GdiChannel* SectionChannels(GdiSection* s) {
  // The masks must be in place before the first pixel is packed or loaded, since a later change to
  // them would not be noticed.
  if (!s->channelsReady) {
    for (int i = 0; i < 3; ++i) s->channels[i] = MakeChannel(s->masks[i]);
    s->channelsReady = true;
  }
  return s->channels;
}

}  // namespace

int Gdi_PackRGB(GdiSection* s, DWORD rgb, BYTE packed[4]) {
  if (s->bitCount == 24) {
    // 24-bit pixels are stored blue, green, red and need no channels.
    packed[0] = static_cast<BYTE>(rgb), packed[1] = static_cast<BYTE>(rgb >> 8), packed[2] = static_cast<BYTE>(rgb >> 16);
    return 3;
  }
  const GdiChannel* c = SectionChannels(s);
  // With the 5-5-5 masks, pure red 0xFF0000 packs to 0x7C00, giving the bytes 00 7C.
  const DWORD v =
      PackChannel(c[0], (rgb >> 16) & 0xFF) | PackChannel(c[1], (rgb >> 8) & 0xFF) | PackChannel(c[2], rgb & 0xFF);
  const int bytes = s->bitCount / 8;
  for (int i = 0; i < bytes; ++i) packed[i] = static_cast<BYTE>(v >> (8 * i));  // little-endian, as the DIB bytes are
  return bytes;
}

void Gdi_StorePacked(GdiSection* s, int x, int y, const BYTE* packed, int bytes) {
  BYTE* p = Gdi_SectionBits(s) + static_cast<size_t>(s->topDown ? y : s->height - 1 - y) * s->rowBytes;
  std::memcpy(p + static_cast<size_t>(x) * static_cast<size_t>(bytes), packed, static_cast<size_t>(bytes));
}

void Gdi_StoreRGB(GdiSection* s, int x, int y, DWORD rgb) {
  BYTE packed[4];
  // The colour is packed again on each call, so loops that use one colour call Gdi_PackRGB once
  // and then Gdi_StorePacked.
  const int bytes = Gdi_PackRGB(s, rgb, packed);
  Gdi_StorePacked(s, x, y, packed, bytes);
}

DWORD Gdi_LoadRGB(GdiSection* s, int x, int y) {
  const BYTE* p = Gdi_SectionBits(s) + static_cast<size_t>(s->topDown ? y : s->height - 1 - y) * s->rowBytes;
  // Blue, green, red read as a little-endian number is already 0x00RRGGBB.
  if (s->bitCount == 24) return LE(p + x * 3, 3);
  const DWORD v = LE(p + static_cast<size_t>(x) * (s->bitCount / 8), s->bitCount / 8);
  const GdiChannel* c = SectionChannels(s);
  return (ReadChannel(c[0], v) << 16) | (ReadChannel(c[1], v) << 8) | ReadChannel(c[2], v);
}

bool Gdi_ReadContextPixels(HDC dc, int x, int y, int width, int height, std::vector<DWORD>* argb) {
  GdiSection* s = Gdi_DrawingSection(dc);
  // The rectangle must lie wholly inside the section, otherwise the output is left untouched.
  // Subtracting the size from the side, rather than adding it to x or y, keeps large positions
  // from overflowing.
  if (!s || !argb || s->bitCount < 16 || width <= 0 || height <= 0 || x < 0 || y < 0 || x > s->width - width ||
      y > s->height - height)
    return false;
  // Only this layout is copied with its top byte as alpha; pixels of any other are converted and
  // made opaque.
  const bool alphaInTopByte = s->bitCount == 32 && s->masks[0] == 0xFF0000 && s->masks[1] == 0xFF00 && s->masks[2] == 0xFF;
  argb->resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int row = 0; row < height; ++row) {
    // The output starts with the top row, whichever way the section is stored.
    const BYTE* line = Gdi_SectionBits(s) + static_cast<size_t>(s->topDown ? y + row : s->height - 1 - y - row) * s->rowBytes;
    for (int column = 0; column < width; ++column) {
      DWORD& out = (*argb)[static_cast<size_t>(row) * width + column];
      out = alphaInTopByte ? LE(line + static_cast<size_t>(x + column) * 4, 4) : Gdi_LoadRGB(s, x + column, y + row) | 0xFF000000u;
    }
  }
  return true;
}
