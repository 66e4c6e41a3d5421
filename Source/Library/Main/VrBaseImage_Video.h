// Video frame conversions: six YUV layouts to XRGB32 pixels of an image, or
// to a Y plane and an interleaved UV plane.  Widths and heights not a
// multiple of the chroma block leave the last pixels unconverted.
#pragma once

#include "Source/Library/Main/VrBaseImage.h"

namespace ViRer {

// The largest movie frame played, in pixels: the largest frame of the
// highest levels of H.264 and H.265 (139264 blocks of 16 x 16, for example
// 8192 x 4352).  A frame is held several times over while a movie plays
// (decoder, frame stock, image, graph), so a movie of larger frames is
// refused when it is opened, before any frame is decoded.
inline constexpr LONGLONG MOVIE_FRAME_PIXELS_MAX = 139264LL * 256;
inline bool MovieFrameFits(LONGLONG width, LONGLONG height) {
  return width > 0 && height > 0 && width * height <= MOVIE_FRAME_PIXELS_MAX;
}

int YuvNV11ToXRGB32(const BYTE* source, int width, int height, BASEIMAGE* destination);
int YuvNV12ToXRGB32(const BYTE* source, int width, int height, BASEIMAGE* destination);
int YuvYV12ToXRGB32(const BYTE* source, int width, int height, BASEIMAGE* destination);
int YuvYUY2ToXRGB32(const BYTE* source, int width, int height, BASEIMAGE* destination);
int YuvUYVYToXRGB32(const BYTE* source, int width, int height, BASEIMAGE* destination);
int YuvYVYUToXRGB32(const BYTE* source, int width, int height, BASEIMAGE* destination);

// A Y plane and an interleaved UV plane (U first) of one frame.
struct YUV_PLANES {
  const BYTE* YPlane;
  const BYTE* UVPlane;
  int YWidth, YHeight, YPitch;
  int UVWidth, UVHeight, UVPitch;  // UV width in pairs
};
// Into the part of the image the planes cover: through YUV_TABLES a block
// of 2 x 2 pixels at a time when the chroma is exactly half the luma each
// way, else pixel by pixel by the formula; -1 without chroma.
int YuvPlanesToXRGB32(const YUV_PLANES* planes, BASEIMAGE* image);

int YuvNV11ToPlanes(const BYTE* source, int width, int height, BYTE* yPlane, BYTE* uvPlane);
int YuvNV12ToPlanes(const BYTE* source, int width, int height, BYTE* yPlane, BYTE* uvPlane);
int YuvYV12ToPlanes(const BYTE* source, int width, int height, BYTE* yPlane, BYTE* uvPlane);
int YuvYUY2ToPlanes(const BYTE* source, int width, int height, BYTE* yPlane, BYTE* uvPlane);
int YuvUYVYToPlanes(const BYTE* source, int width, int height, BYTE* yPlane, BYTE* uvPlane);
int YuvYVYUToPlanes(const BYTE* source, int width, int height, BYTE* yPlane, BYTE* uvPlane);

}  // namespace ViRer
