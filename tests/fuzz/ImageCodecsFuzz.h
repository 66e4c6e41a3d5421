// The body the codec fuzz targets share: one decoder over the input, with
// and without pixels, and every byte of a decoded image touched so that a
// buffer smaller than the image's fields say is caught.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrMemory.h"

inline int FuzzOneImageDecoder(ViRer::IMAGE_LOADER decoder, const uint8_t* data, size_t size) {
  using namespace ViRer;
  static const int started = InitializeBaseImageModule();
  (void)started;
  for (int infoOnly = 1; infoOnly >= 0; --infoOnly) {
    IMAGE_STREAM_FUNCTIONS stream{GetMemStreamFunctions(), OpenMemStream(data, size)};
    if (!stream.handle) return 0;
    BASEIMAGE image{};
    const int result = decoder(&stream, &image, infoOnly);
    stream.functions.Close(stream.handle);
    if (result != 0 || infoOnly) continue;
    const int bytes = ComputeBaseImageDataSize(&image);
    volatile unsigned sum = 0;
    for (int i = 0; i < bytes; ++i) sum = sum + image.pixels[i];
    if (image.format.kind == 0 && image.width > 0 && image.height > 0) {
      int r, g, b, a;
      GetBaseImagePixel(&image, image.width - 1, image.height - 1, &r, &g, &b, &a);
    }
    FreeTrackedMemory(image.pixels);
  }
  return 0;
}
