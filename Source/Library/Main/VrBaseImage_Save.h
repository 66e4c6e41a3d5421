// Image savers: BMP and DDS written here, JPEG and PNG through the codec
// module's writers.  Every saver returns 0, or -1 with any partial file
// removed.
#pragma once

#include "Source/Library/Main/VrBaseImage.h"

namespace ViRer {

int SaveBaseImageAsBmp(const WCHAR* path, BASEIMAGE* image);
// images: one per face (1, or 6 for a cube map), or with mipCount >= 2 the
// levels of face 0 from the largest, then those of face 1 and so on.
int SaveBaseImageAsDds(const WCHAR* path, BASEIMAGE* images, int cubeMap, int mipCount);
int SaveBaseImageAsJpeg(const WCHAR* path, BASEIMAGE* image, int quality, int flag);
int SaveBaseImageAsPng(const WCHAR* path, BASEIMAGE* image, int compressionLevel);

// Rows of the writers: height rows of width x channels bytes R, G, B (and
// A with 4 channels) of every pixel as GetBaseImagePixel reads it; null
// when a row cannot be made.
BYTE** BuildRgbRows(BASEIMAGE* image, int channels);
void FreeRgbRows(BYTE** rows, int height);

// A file being written: writes stop at the first failure, Finish closes it
// and removes it when anything failed.
struct SaveFile {
  HANDLE handle;
  bool failed;
};
bool SaveFile_Open(SaveFile* file, const WCHAR* path);
void SaveFile_Write(SaveFile* file, const void* data, size_t size);
int SaveFile_Finish(SaveFile* file, const WCHAR* path);

}  // namespace ViRer
