// TGA decoding: true-colour and colour-mapped images, plain and run-length
// encoded, at 16, 24 and 32 bits, turned into top-down left-to-right rows.
#include <algorithm>
#include <cstring>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLib_Codecs.h"

namespace ViRer {

namespace {

constexpr const char* kSourceFile = "VrUseCLib_Tga.cpp";
constexpr int kFooterBytes = 26;
constexpr int kMaxSide = 32768;  // the format's own limit, below the library's

struct TgaHeader {
  int idLength, mapType, imageType, mapFirst, mapLength, mapEntryBits;
  int xOrigin, yOrigin, width, height, pixelDepth, descriptor;
};

TgaHeader ParseHeader(const BYTE* h) {
  return {h[0],
          h[1],
          h[2],
          ReadLE16(h + 3),
          ReadLE16(h + 5),
          h[7],
          ReadLE16(h + 8),
          ReadLE16(h + 10),
          ReadLE16(h + 12),
          ReadLE16(h + 14),
          h[16],
          h[17]};
}

bool Mapped(const TgaHeader& h) { return h.imageType == 1 || h.imageType == 9; }

bool HasFooter(IMAGE_STREAM_FUNCTIONS* s, LONGLONG end) {
  if (end < kFooterBytes) return false;
  BYTE footer[kFooterBytes];
  s->functions.Seek(s->handle, -kFooterBytes, 2);
  const bool read = ReadImageStream(s, footer, kFooterBytes);
  s->functions.Seek(s->handle, 0, 0);
  return read && std::memcmp(footer + 8, "TRUEVISION-XFILE.", 18) == 0 && ReadLE32(footer) == 0;
}

void MakeTgaFormat(int bits, COLOR_FORMAT* format) {
  if (bits == 16)
    MakeX1R5G5B5ColorFormat(format);
  else if (bits == 24)
    MakeFullColorFormat(format);
  else
    MakeARGB8ColorFormat(format);
}

// Expands packets of pixelBytes-byte values into out (count pixels);
// packets are clamped to the pixels left and to the packed data.
void DecodeTgaRle(const BYTE* in, size_t inSize, size_t pixelBytes, BYTE* out, size_t count) {
  size_t pos = 0, done = 0;
  while (done < count && pos < inSize) {
    const BYTE h = in[pos++];
    size_t n = (h & 0x7Fu) + 1;
    if (n > count - done) n = count - done;
    if (h & 0x80) {
      if (inSize - pos < pixelBytes) return;
      for (size_t i = 0; i < n; ++i) std::memcpy(out + (done + i) * pixelBytes, in + pos, pixelBytes);
      pos += pixelBytes;
    } else {
      const size_t available = (inSize - pos) / pixelBytes;
      if (n > available) n = available;
      std::memcpy(out + done * pixelBytes, in + pos, n * pixelBytes);
      pos += n * pixelBytes;
      if (n == 0) return;
    }
    done += n;
  }
}

// The rest of the data (before the footer when there is one).
BYTE* ReadPacked(IMAGE_STREAM_FUNCTIONS* s, LONGLONG end, bool footer, size_t* size) {
  const LONGLONG stop = end - (footer ? kFooterBytes : 0);
  const LONGLONG at = s->functions.Tell(s->handle);
  if (stop <= at || stop - at > IMAGE_DECODE_BYTES_MAX) return nullptr;
  *size = static_cast<size_t>(stop - at);
  auto* packed = static_cast<BYTE*>(AllocTrackedMemory(*size, kSourceFile, __LINE__));
  if (packed && !ReadImageStream(s, packed, *size)) {
    FreeTrackedMemory(packed);
    return nullptr;
  }
  return packed;
}

// Colour-mapped pixels: the map (256 entries) then indices, plain or packed.
bool DecodeMapped(IMAGE_STREAM_FUNCTIONS* s, LONGLONG end, bool footer, const TgaHeader& h, size_t bpp, BYTE* out) {
  BYTE map[256 * 4] = {};
  if (h.mapFirst + h.mapLength > 256) return false;
  if (!ReadImageStream(s, map + h.mapFirst * bpp, h.mapLength * bpp)) return false;
  const size_t count = static_cast<size_t>(h.width) * h.height;
  auto* indices = static_cast<BYTE*>(AllocTrackedMemoryZero(count, kSourceFile, __LINE__));
  if (!indices) return false;
  bool ok = true;
  if (h.imageType == 1) {
    ok = ReadImageStream(s, indices, count);
  } else {
    size_t size = 0;
    BYTE* packed = ReadPacked(s, end, footer, &size);
    ok = packed != nullptr;
    if (ok) DecodeTgaRle(packed, size, 1, indices, count);
    FreeTrackedMemory(packed);
  }
  for (size_t i = 0; ok && i < count; ++i) std::memcpy(out + i * bpp, map + indices[i] * bpp, bpp);
  FreeTrackedMemory(indices);
  return ok;
}

bool DecodeTrueColour(IMAGE_STREAM_FUNCTIONS* s, LONGLONG end, bool footer, const TgaHeader& h, size_t bpp, BYTE* out) {
  const size_t count = static_cast<size_t>(h.width) * h.height;
  if (h.mapType == 1) {  // a colour map on a true-colour file is skipped
    s->functions.Seek(s->handle, static_cast<LONGLONG>(h.mapLength) * ((h.mapEntryBits + 7) / 8), 1);
  }
  if (h.imageType == 2) return ReadImageStream(s, out, count * bpp);
  size_t size = 0;
  BYTE* packed = ReadPacked(s, end, footer, &size);
  if (!packed) return false;
  DecodeTgaRle(packed, size, bpp, out, count);
  FreeTrackedMemory(packed);
  return true;
}

// Bytes in front of the pixel data: the colour map (read for colour-mapped
// types, skipped on a true-colour file that carries one).
LONGLONG MapBytes(const TgaHeader& h, size_t bpp) {
  if (Mapped(h)) return static_cast<LONGLONG>(h.mapLength) * static_cast<LONGLONG>(bpp);
  return h.mapType == 1 ? static_cast<LONGLONG>(h.mapLength) * ((h.mapEntryBits + 7) / 8) : 0;
}

// The most pixels the data behind the header can describe: the values it
// holds when stored, or what its packets can expand to when run-length
// encoded (a run packet of 1 + value bytes gives 128 pixels).
ULONGLONG DescribablePixels(const TgaHeader& h, size_t bpp, LONGLONG left, bool footer) {
  const bool rle = h.imageType >= 9;
  const ULONGLONG valueBytes = Mapped(h) ? 1 : bpp;
  const LONGLONG data = left - MapBytes(h, bpp) - (rle && footer ? kFooterBytes : 0);
  if (data <= 0) return 0;
  const ULONGLONG bytes = static_cast<ULONGLONG>(data);
  return rle ? 128 * ((bytes + valueBytes) / (1 + valueBytes)) : bytes / valueBytes;
}

// Rows into top-down, left-to-right order, in place.
void Orient(BYTE* pixels, const TgaHeader& h, size_t bpp) {
  const bool rightToLeft = (h.descriptor & 0x10) != 0, bottomUp = (h.descriptor & 0x20) == 0;
  const size_t pitch = static_cast<size_t>(h.width) * bpp;
  for (int y = 0; bottomUp && y < h.height / 2; ++y) {
    BYTE* row = pixels + pitch * y;
    std::swap_ranges(row, row + pitch, pixels + pitch * (h.height - 1 - y));
  }
  for (int y = 0; rightToLeft && y < h.height; ++y) {
    BYTE* row = pixels + pitch * y;
    for (int x = 0; x < h.width / 2; ++x) {
      BYTE* left = row + x * bpp;
      std::swap_ranges(left, left + bpp, row + (h.width - 1 - x) * bpp);
    }
  }
}

}  // namespace

int LoadTgaImage(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly) {
  const LONGLONG end = MeasureImageStream(stream);
  const bool footer = HasFooter(stream, end);
  BYTE raw[18];
  if (!ReadImageStream(stream, raw, 18)) return -1;
  const TgaHeader h = ParseHeader(raw);
  if (h.idLength) stream->functions.Seek(stream->handle, h.idLength, 1);
  if (h.imageType != 1 && h.imageType != 2 && h.imageType != 9 && h.imageType != 10) return -1;
  if (h.xOrigin || h.yOrigin || !ImageSidesFit(h.width, h.height) || h.width > kMaxSide || h.height > kMaxSide)
    return -1;
  const int bits = Mapped(h) ? h.mapEntryBits : h.pixelDepth;
  if (bits != 16 && bits != 24 && bits != 32) return -1;
  const size_t bpp = static_cast<size_t>(bits / 8);
  std::memset(image, 0, sizeof(*image));
  image->width = h.width;
  image->height = h.height;
  image->pitch = static_cast<int>(h.width * bpp);
  MakeTgaFormat(bits, &image->format);
  if (infoOnly) return 0;
  const ULONGLONG pixelCount = static_cast<ULONGLONG>(h.width) * h.height;
  const LONGLONG left = end - stream->functions.Tell(stream->handle);
  if (!ImageBufferFits(pixelCount * bpp, DescribablePixels(h, bpp, left, footer) * bpp)) return -1;
  BYTE* decoded =
      static_cast<BYTE*>(AllocTrackedMemoryZero(static_cast<size_t>(pixelCount * bpp), kSourceFile, __LINE__));
  if (!decoded) return -1;
  const bool ok = Mapped(h) ? DecodeMapped(stream, end, footer, h, bpp, decoded)
                            : DecodeTrueColour(stream, end, footer, h, bpp, decoded);
  if (!ok) {
    FreeTrackedMemory(decoded);
    return -1;
  }
  Orient(decoded, h, bpp);
  image->pixels = decoded;
  return 0;
}

}  // namespace ViRer
