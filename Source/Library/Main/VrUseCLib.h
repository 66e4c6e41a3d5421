// The codec module: image decoders over the C codec libraries (zlib and
// libpng), each following the decoder contract of the loader table.
#pragma once

#include "Source/Library/Main/VrBaseImage.h"

namespace ViRer {

// The library's one image limit: the longest side a decoder accepts, and the
// largest pixel or raw buffer it allocates for one image.
inline constexpr LONGLONG IMAGE_DECODE_SIDE_MAX = 65536;
inline constexpr LONGLONG IMAGE_DECODE_BYTES_MAX = 1LL << 30;

// Output bytes per input byte that the compressed formats can reach at most:
// zlib's deflate about 1032 to 1; for JPEG and TIFF a bound well above what
// any whole (or moderately cut) file reaches.
inline constexpr ULONGLONG IMAGE_INFLATE_RATIO_MAX = 1032;
inline constexpr ULONGLONG IMAGE_CODEC_RATIO_MAX = 4096;

// True when both sides are 1 to IMAGE_DECODE_SIDE_MAX.
inline bool ImageSidesFit(LONGLONG width, LONGLONG height) {
  return width > 0 && height > 0 && width <= IMAGE_DECODE_SIDE_MAX && height <= IMAGE_DECODE_SIDE_MAX;
}
// True when the 32-bit image a graph is made from (4 bytes a pixel, every
// cube face) is within the library's limit: the measure of an image
// before any decoder allocates for it, whatever form it decodes to.
inline bool ImageFinalFits(LONGLONG width, LONGLONG height, int faces = 1) {
  if (!ImageSidesFit(width, height)) return false;
  const ULONGLONG bytes = static_cast<ULONGLONG>(width) * height * 4 * static_cast<ULONGLONG>(faces > 1 ? faces : 1);
  return bytes <= static_cast<ULONGLONG>(IMAGE_DECODE_BYTES_MAX);
}
// True when a buffer of `bytes` is within the library's limit and within
// what the input can describe (`describable`: the bytes the data holds for
// stored pixels, the most its packing can expand to otherwise).  Checked
// before the buffer is allocated.
inline bool ImageBufferFits(ULONGLONG bytes, ULONGLONG describable) {
  return bytes > 0 && bytes <= static_cast<ULONGLONG>(IMAGE_DECODE_BYTES_MAX) && bytes <= describable;
}

// The library's own PNG decoder over zlib: memory streams only, no
// interlacing; 0 or -1 (then libpng gets its turn).
int LoadPngImage(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly);
// The PNG decoder over libpng; 0 or -1.
int LoadPngImageByLibpng(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly);

}  // namespace ViRer
