// Soft images: handles of type 2 that each own one BASEIMAGE in main memory,
// apart from the graphics device (screen captures are kept in them).  Their
// record is in VrGraphics_Internal.h.
#pragma once

namespace ViRer {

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

}  // namespace ViRer
