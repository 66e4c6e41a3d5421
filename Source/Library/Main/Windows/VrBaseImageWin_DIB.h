// Exchange of images with GDI as device-independent bitmaps: DIB to
// BASEIMAGE, BASEIMAGE to DIB, DIB to a DIB section of a wanted format.
#pragma once

#include "Source/Library/Main/VrBaseImage.h"
#include "platform/gdi/GDI.h"

namespace ViRer {

// -1, 1 (the image owns a new buffer) or copy (0: the image uses bits).
int ConvDIBToBaseImage(const BITMAPINFO* bitmapInfo, void* bits, BASEIMAGE* image, int copy);
// -1, 1 (*bits is a new tracked buffer) or copy (0: *bits are the image's
// pixels).  bitmapInfo has room for the header and 256 palette entries.
int ConvBaseImageToDIB(const BASEIMAGE* image, BITMAPINFO* bitmapInfo, void** bits, int copy, int force24);
HBITMAP CreateDIBGraph(const BITMAPINFO* bitmapInfo, const void* bits, int mirror, COLOR_FORMAT* wantedFormat);
HBITMAP LoadImageAsDIB(const WCHAR* path, const void* data, size_t size, int fromMemory, int mirror,
                       COLOR_FORMAT* wantedFormat);
HBITMAP LoadImageFileAsDIB(const WCHAR* path, int mirror, COLOR_FORMAT* wantedFormat);

// The DIB result of the loading driver: blocks decoded, a new header block
// in *info and the bits in *bits (the image's own pixels, or a new buffer
// after which the image's pixels are freed).  0, or -1 with the image left
// to the caller.
int HandOutBaseImageAsDIB(BASEIMAGE* image, BITMAPINFO** info, void** bits);

// Draws any DIB into a top-down 24-bit section and takes its rows into a new
// tracked buffer: an RGB8 image with the section's row length as pitch.
// 0, or -1 after logging.
int RenderDIBAsRGB8(const BITMAPINFO* bitmapInfo, const void* bits, BASEIMAGE* image);

}  // namespace ViRer
