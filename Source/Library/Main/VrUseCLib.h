// The codec module: image decoders over the C codec libraries (zlib and
// libpng), each following the decoder contract of the loader table.
#pragma once

#include "VrBaseImage.h"

namespace ViRer {

// Largest pixel or raw buffer a decoder allocates for one image.
inline constexpr LONGLONG IMAGE_DECODE_BYTES_MAX = 1LL << 30;

// The library's own PNG decoder over zlib: memory streams only, no
// interlacing; 0 or -1 (then libpng gets its turn).
int LoadPngImage(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly);
// The PNG decoder over libpng; 0 or -1.
int LoadPngImageByLibpng(IMAGE_STREAM_FUNCTIONS* stream, BASEIMAGE* image, int infoOnly);

}  // namespace ViRer
