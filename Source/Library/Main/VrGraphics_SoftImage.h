// Soft images: handles of type 2 that each own one BASEIMAGE in main memory,
// apart from the graphics device (screen captures are kept in them).
#pragma once

#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrHandle.h"

namespace ViRer {

inline constexpr int SOFTIMAGE_HANDLE_TYPE = 2;
inline constexpr int SOFTIMAGE_HANDLE_MAX = 8192;

struct SOFTIMAGE_HANDLE_RECORD {
  HandleHeader Header;
  BASEIMAGE Image;
};

// The record of a live soft image (after its pending load), or null.
SOFTIMAGE_HANDLE_RECORD* GetSoftImageRecord(int handle);

// 0, or -1 when already registered (the library's start).
int RegisterSoftImageHandleType();
// 0, or -1 when not registered; deletes every soft image left.
int TerminateSoftImageHandleType();
int DeleteAllSoftImages();
// A soft image of a blank XRGB8 image, or -1.
int CreateXRGB8SoftImage(int width, int height);
int DeleteSoftImageHandle(int handle);
// Copies the rectangle of the draw target into the soft image at (0, 0).
int CaptureDrawTargetToSoftImage(int left, int top, int right, int bottom, int handle);
// The type's terminate callback: frees the image's pixels.
int TerminateSoftImageRecord(HandleHeader* header);

}  // namespace ViRer
