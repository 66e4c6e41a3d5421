// TIFF decoding over libtiff: client procedures over the image stream and
// the RGBA strip reader into a top-down ARGB8 image.
#include <tiffio.h>

#include <cstring>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrUseCLib_Codecs.h"

namespace ViRer {

namespace {

constexpr const char* kSourceFile = "VrUseCLib_Tiff.cpp";

// The handle that libtiff passes back to each procedure below. It lives on the stack of
// LoadTiffImage, so the TIFF must be closed before that function returns.
struct TiffClient {
  IMAGE_STREAM_FUNCTIONS* stream;
  LONGLONG end;
};

tmsize_t TiffStreamRead(thandle_t handle, void* buffer, tmsize_t size) {
  auto* c = static_cast<TiffClient*>(handle);
  const LONGLONG left = c->end - c->stream->functions.Tell(c->stream->handle);
  if (size <= 0 || left <= 0) return 0;
  // A request beyond the end is cut to what is left: 100 bytes asked with 30 remaining reads 30.
  const size_t ask = static_cast<size_t>(size < left ? size : left);
  return static_cast<tmsize_t>(c->stream->functions.Read(buffer, 1, ask, c->stream->handle));
}

// Claims success without storing anything; the file is opened for reading only.
tmsize_t TiffStreamNoWrite(thandle_t, void*, tmsize_t size) { return size; }

toff_t TiffStreamSeek(thandle_t handle, toff_t offset, int origin) {
  auto* c = static_cast<TiffClient*>(handle);
  // Origins 1 and 2 pass through as current position and end; others count from the start. The
  // position is then read back, as libtiff expects the new offset as the result.
  c->stream->functions.Seek(c->stream->handle, static_cast<LONGLONG>(offset), origin == 1 || origin == 2 ? origin : 0);
  return static_cast<toff_t>(c->stream->functions.Tell(c->stream->handle));
}

// The stream belongs to the caller, so closing the TIFF leaves it open.
int TiffStreamClose(thandle_t) { return 0; }
toff_t TiffStreamSize(thandle_t handle) { return static_cast<toff_t>(static_cast<TiffClient*>(handle)->end); }
// A result of 0 tells libtiff that the data cannot be mapped, so it uses the read procedure.
int TiffStreamMap(thandle_t, void**, toff_t*) { return 0; }
void TiffStreamUnmap(thandle_t, void*, toff_t) {}

// Strip by strip into the pixel rows (each strip bottom row first).
bool ReadStrips(TIFF* tiff, uint32_t width, uint32_t height, uint32_t rowsPerStrip, uint32_t* raster, BYTE* pixels) {
  // rowsPerStrip must not be 0, or the loop would never advance; LoadTiffImage replaces 0 with the
  // height.
  for (uint32_t row = 0; row < height; row += rowsPerStrip) {
    if (!TIFFReadRGBAStrip(tiff, row, raster)) return false;
    // The last strip may be shorter: 100 rows in strips of 32 start at 0, 32, 64 and 96, and the
    // last has n = 4.
    const uint32_t n = height - row < rowsPerStrip ? height - row : rowsPerStrip;
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t* src = raster + static_cast<size_t>(i) * width;
      // Undoes the bottom-first order inside the strip: with row 96 and n 4, i = 0 lands in row 99
      // and i = 3 in row 96.
      BYTE* dst = pixels + (static_cast<size_t>(row) + n - 1 - i) * width * 4;
      for (uint32_t x = 0; x < width; ++x) {
        const uint32_t v = src[x];
        // libtiff packs red in the lowest byte and alpha in the highest, while the image wants
        // blue, green, red, alpha in memory. 0xFF112233 is stored as 11 22 33 FF.
        dst[x * 4] = static_cast<BYTE>(v >> 16), dst[x * 4 + 1] = static_cast<BYTE>(v >> 8);
        dst[x * 4 + 2] = static_cast<BYTE>(v), dst[x * 4 + 3] = static_cast<BYTE>(v >> 24);
      }
    }
  }
  return true;
}

}  // namespace

int LoadTiffImage(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly) {
  const LONGLONG start = stream->functions.Tell(stream->handle);
  stream->functions.Seek(stream->handle, 0, 2);
  TiffClient client{stream, stream->functions.Tell(stream->handle)};
  stream->functions.Seek(stream->handle, start, 0);
  BYTE mark[2];
  // A TIFF begins with II or MM for its byte order, so two equal letters are required before
  // libtiff is started. The seek after it steps back over them.
  if (!ReadImageStream(stream, mark, 2) || mark[0] != mark[1] || (mark[0] != 'I' && mark[0] != 'M')) return -1;
  stream->functions.Seek(stream->handle, -2, 1);
  TIFF* tiff = TIFFClientOpen("Read", "r", &client, TiffStreamRead, TiffStreamNoWrite, TiffStreamSeek, TiffStreamClose,
                              TiffStreamSize, TiffStreamMap, TiffStreamUnmap);
  if (!tiff) return -1;
  uint32_t width = 0, height = 0, rowsPerStrip = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  // RowsPerStrip 0 or missing is the height.
  if (!TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip) || rowsPerStrip == 0 || rowsPerStrip > height) {
    // Also clamps oversized values, which keeps the strip buffer within the height of the image.
    rowsPerStrip = height;
  }
  const ULONGLONG bytes = static_cast<ULONGLONG>(width) * height * 4;
  // A height of 0 is an empty image.
  if (!ImageSidesFit(width, height ? height : 1)) {
    TIFFClose(tiff);
    return -1;
  }
  std::memset(image, 0, sizeof(*image));
  image->width = static_cast<int>(width);
  image->height = static_cast<int>(height);
  image->pitch = static_cast<int>(width * 4);
  MakeARGB8ColorFormat(&image->format);
  // The pixels must be what the file's size can describe.
  const bool fits = ImageBufferFits(bytes, static_cast<ULONGLONG>(client.end) * IMAGE_CODEC_RATIO_MAX);
  // An information request succeeds even when the pixels would not fit, and an empty image
  // succeeds with null pixels. Only a real decode fails on the size.
  if (infoOnly || height == 0 || !fits) {
    TIFFClose(tiff);
    return infoOnly || height == 0 ? 0 : -1;
  }
  // Holds one strip of 32-bit values and is used again for each strip.
  auto* raster =
      static_cast<uint32_t*>(AllocTrackedMemory(static_cast<size_t>(rowsPerStrip) * width * 4, kSourceFile, __LINE__));
  auto* pixels = static_cast<BYTE*>(AllocTrackedMemory(static_cast<size_t>(bytes), kSourceFile, __LINE__));
  // The order of the tests keeps ReadStrips from running without both buffers.
  const bool ok = raster && pixels && ReadStrips(tiff, width, height, rowsPerStrip, raster, pixels);
  TIFFClose(tiff);
  FreeTrackedMemory(raster);
  if (!ok) {
    FreeTrackedMemory(pixels);
    return -1;
  }
  image->pixels = pixels;
  return 0;
}

}  // namespace ViRer
