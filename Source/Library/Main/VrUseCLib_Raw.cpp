// The raw "BGRA" format (16-byte header, 32- or 64-bit pixels) and the
// "DBIM" dump of a BASEIMAGE with its colour format.
#include <cstring>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLib_Codecs.h"

namespace ViRer {

namespace {

constexpr const char* kSourceFile = "VrUseCLib_Raw.cpp";

// Narrows 64-bit pixels one row at a time, so the scratch memory holds a single row and not the
// whole file. A failed read ends the loop and leaves pixels partly filled; the caller owns that
// block and frees it.
bool ReadWide(IMAGE_STREAM_FUNCTIONS* s, BYTE* pixels, DWORD width, DWORD height) {
  auto* row = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(width) * 8, kSourceFile, __LINE__));
  if (!row) return false;
  bool ok = true;
  for (DWORD y = 0; ok && y < height; ++y) {
    ok = ReadImageStream(s, row, static_cast<size_t>(width) * 8);
    BYTE* out = pixels + static_cast<size_t>(y) * width * 4;
    // The odd byte is the high half of a little-endian 16-bit channel, so 0x80FF becomes 0x80. The
    // order of the channels stays as stored.
    for (size_t i = 0; ok && i < static_cast<size_t>(width) * 4; ++i) out[i] = row[i * 2 + 1];
  }
  FreeTrackedMemory(row);
  return ok;
}

// The DBIM colour-format fields behind the fixed part.
bool ReadDbimFormat(IMAGE_STREAM_FUNCTIONS* s, COLOR_FORMAT* f) {
  BYTE fixed[5];
  if (!ReadImageStream(s, fixed, 5)) return false;
  f->kind = fixed[0], f->channelCount = fixed[1], f->channelBits = fixed[2], f->isFloat = fixed[3];
  f->bytesPerPixel = fixed[4];
  // Other kinds and formats with a channel layout end after five bytes; only a kind 0 format
  // without a layout goes on to the mask block.
  if (f->kind != 0 || (f->channelBits != 0 && f->channelCount != 0)) return true;
  // Eleven single bytes and five 32-bit masks: 11 + 5 * 4 = 31.
  BYTE m[31];
  if (!ReadImageStream(s, m, sizeof(m))) return false;
  f->bitDepth = m[0], f->unusedShift = m[1], f->unusedWidth = m[2];
  f->redWidth = m[3], f->greenWidth = m[4], f->blueWidth = m[5], f->alphaWidth = m[6];
  f->redShift = m[7], f->greenShift = m[8], f->blueShift = m[9], f->alphaShift = m[10];
  f->redMask = ReadLE32(m + 11), f->greenMask = ReadLE32(m + 15), f->blueMask = ReadLE32(m + 19);
  f->alphaMask = ReadLE32(m + 23), f->unusedMask = ReadLE32(m + 27);
  if (f->bitDepth > 8) return true;
  BYTE count[4];
  if (!ReadImageStream(s, count, 4)) return false;
  f->highestPaletteIndex = static_cast<int>(ReadLE32(count));
  // Palette entries take 4 bytes, so a depth of 8 reads 4 << 8 = 1024 bytes. The depth test above
  // keeps this read at 256 entries or fewer.
  return ReadImageStream(s, f->palette, size_t{4} << f->bitDepth);
}

// Colour-format fields the pixel readers can use: channel layouts of 1 to 4
// channels of 8, 16 or 32 bits, or masks with shifts and widths inside the
// pixel.
bool FormatFieldsSane(const COLOR_FORMAT& f) {
  if (f.kind != 0) return true;
  if (f.channelCount != 0 && f.channelBits != 0) {
    // The stated pixel size must agree with the layout: four channels of 16 bits need
    // bytesPerPixel 8.
    return f.channelCount <= 4 && (f.channelBits == 8 || f.channelBits == 16 || f.channelBits == 32) &&
           f.bytesPerPixel == f.channelCount * f.channelBits / 8;
  }
  if (f.bitDepth == 0 || f.bitDepth > 32 || f.bytesPerPixel == 0 || f.bytesPerPixel > 4) return false;
  const BYTE fields[5][2] = {{f.redShift, f.redWidth},
                             {f.greenShift, f.greenWidth},
                             {f.blueShift, f.blueWidth},
                             {f.alphaShift, f.alphaWidth},
                             {f.unusedShift, f.unusedWidth}};
  for (const auto& field : fields) {
    // A field may end at bit 32 but not beyond: shift 24 with width 8 passes, shift 25 with width
    // 8 does not. Testing both values first also keeps later shifts by them below 32.
    if (field[0] > 31 || field[1] > 32 || field[0] + field[1] > 32) return false;
  }
  return true;
}

// The fields against the data: a sane size, a pitch that holds a row, and
// every level and face (as the image's users size them) within the data.
bool DbimFieldsFit(const BASEIMAGE& image, ULONGLONG dataSize) {
  const COLOR_FORMAT& f = image.format;
  if (!ImageSidesFit(image.width, image.height) || image.mipCount < 0 || image.mipCount > 32 ||
      (image.cubeFaceCount != 0 && image.cubeFaceCount != 6) || f.kind > 7 || !FormatFieldsSane(f)) {
    return false;
  }
  if (f.kind == 0) {
    // A channel layout leaves bitDepth at the 0 the loader set, so the depth then comes from
    // bytesPerPixel. Four 32-bit channels give 16 bytes or 128 bits, the most accepted below.
    const ULONGLONG bitsPerPixel = f.bitDepth ? f.bitDepth : f.bytesPerPixel * 8ULL;
    if (bitsPerPixel == 0 || bitsPerPixel > 128 || f.bytesPerPixel * 8ULL < bitsPerPixel - 7) return false;
    // A row is rounded up to whole bytes: 24 bits at width 5 need a pitch of at least 15. The sign
    // is tested first because the cast would turn a negative pitch into a huge one that passes.
    if (image.pitch < 0 || static_cast<ULONGLONG>(image.pitch) < (bitsPerPixel * image.width + 7) / 8) return false;
  }
  const int bytes = ComputeBaseImageDataSize(&image);
  // The size comes back as a signed int, so zero and negative results are refused before the
  // unsigned comparison.
  return bytes > 0 && static_cast<ULONGLONG>(bytes) <= dataSize;
}

}  // namespace

// Returns 0 or -1, and leaves image untouched until the header has passed its checks. With
// infoOnly it fills size, pitch and format and leaves pixels null; otherwise pixels becomes a
// tracked block that image holds.
int LoadBgraImage(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly) {
  BYTE h[16];
  if (!ReadImageStream(stream, h, 16) || std::memcmp(h, "BGRA", 4) != 0) return -1;
  const DWORD bits = ReadLE32(h + 4), width = ReadLE32(h + 8), height = ReadLE32(h + 12);
  if (bits != 0x08080808 && bits != 0x10101010) return -1;
  if (!ImageSidesFit(width, height)) return -1;
  const ULONGLONG bytes = static_cast<ULONGLONG>(width) * height * 4;
  // The wide form stores 8 bytes per pixel but decodes to 4: 100 by 50 pixels take 40000 bytes in
  // the stream and 20000 in memory.
  const ULONGLONG fileBytes = bits == 0x10101010 ? bytes * 2 : bytes;
  if (!ImageBufferFits(fileBytes, fileBytes)) return -1;
  std::memset(image, 0, sizeof(*image));
  image->width = static_cast<int>(width);
  image->height = static_cast<int>(height);
  image->pitch = static_cast<int>(width * 4);
  MakeARGB8ColorFormat(&image->format);
  if (infoOnly) return 0;
  // Stored bytes, not decoded ones, are compared with what is left in the stream, so a short file
  // with a large stated size ends here before any allocation.
  if (!ImageBufferFits(fileBytes, static_cast<ULONGLONG>(ImageStreamBytesLeft(stream)))) return -1;
  auto* pixels = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(bytes), kSourceFile, __LINE__));
  if (!pixels) return -1;
  const bool ok = bits == 0x08080808 ? ReadImageStream(stream, pixels, static_cast<size_t>(bytes))
                                     : ReadWide(stream, pixels, width, height);
  if (!ok) {
    FreeTrackedMemory(pixels);
    return -1;
  }
  image->pixels = pixels;
  return 0;
}

int LoadDbimImage(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly) {
  BYTE h[36];
  if (!ReadImageStream(stream, h, 4) || std::memcmp(h, "DBIM", 4) != 0) return -1;
  // Must come before ReadDbimFormat, which sets only the fields its variant stores; the rest, such
  // as bitDepth for a channel layout, have to read as 0.
  std::memset(image, 0, sizeof(*image));
  if (!ReadImageStream(stream, h + 4, 32) || !ReadDbimFormat(stream, &image->format)) return -1;
  image->width = static_cast<int>(ReadLE32(h + 4));
  image->height = static_cast<int>(ReadLE32(h + 8));
  image->pitch = static_cast<int>(ReadLE32(h + 12));
  image->mipCount = static_cast<int>(ReadLE32(h + 16));
  image->cubeFaceCount = static_cast<int>(ReadLE32(h + 20));
  const DWORD offset = ReadLE32(h + 24), dataSize = ReadLE32(h + 28);
  if (!DbimFieldsFit(*image, dataSize)) return -1;
  if (infoOnly) return 0;
  // The offset counts from the start of the stream, so the pixels need not follow the format
  // fields directly. Tell then confirms the position, since the result of Seek is not used.
  stream->functions.Seek(stream->handle, offset, 0);
  if (stream->functions.Tell(stream->handle) != offset ||
      !ImageBufferFits(dataSize, static_cast<ULONGLONG>(ImageStreamBytesLeft(stream)))) {
    return -1;
  }
  // Takes the stated data size, which DbimFieldsFit has shown to be at least what the levels and
  // faces need; surplus bytes stay in the block.
  auto* pixels = static_cast<BYTE*>(AllocTrackedMemory(dataSize, kSourceFile, __LINE__));
  if (!pixels) return -1;
  if (!ReadImageStream(stream, pixels, dataSize)) {
    FreeTrackedMemory(pixels);
    return -1;
  }
  image->pixels = pixels;
  return 0;
}

}  // namespace ViRer
