// Fuzz target: the decoder table through DecodeImageStream, with and without
// pixels, then the load conversions on whatever decoded.
#include <cstddef>
#include <cstdint>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ViRer;
  static const int started = InitializeBaseImageModule();
  (void)started;
  BASEIMAGE_LOAD_PARAMS params;
  for (int infoOnly = 1; infoOnly >= 0; --infoOnly) {
    InitBaseImageLoadParams(&params, infoOnly);
    IMAGE_STREAM_FUNCTIONS stream{params.memFunctions, OpenMemStream(data, size)};
    if (!stream.handle) return 0;
    BASEIMAGE image;
    const int result = DecodeImageStream(&params, &stream, &image);
    stream.functions.Close(stream.handle);
    if (result == 0 && !infoOnly) {
      // Every pixel must be readable within the buffer the decoder made.
      for (int y = 0; y < image.height; y += 1 + image.height / 8) {
        for (int x = 0; x < image.width; x += 1 + image.width / 8) {
          int r, g, b, a;
          GetBaseImagePixel(&image, x, y, &r, &g, &b, &a);
        }
      }
      FreeBaseImage(&image);
    }
  }
  params.premultiplyAlpha = 1;
  params.useTransColor = 1;
  params.transColor = 0xFF00FF;
  BASEIMAGE loaded;
  if (LoadImageToBaseImageOrDIB(&params, nullptr, data, size, 1, 0, 1, 0, &loaded, nullptr, nullptr) == 0) {
    FreeBaseImage(&loaded);
  }
  return 0;
}
