// Mask images: grey images of one byte per pixel loaded from image files
// (the blue channel of each pixel), their sizes and their deletion.
#include <cstring>

#include "Source/Library/Main/VrASyncLoad.h"
#include "Source/Library/Main/VrBaseImage.h"
#include "Source/Library/Main/VrFile.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrMask_Internal.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

namespace {

constexpr const char* kSourceFile = "..\\..\\..\\..\\Source\\Library\\Main\\VrMask";
constexpr int kAsyncPathUnits = 2048;

// Zeroed bytes of width x height for the record; -1 for a size out of
// range or when no memory is left.
int AllocateMaskImagePixels(MASK_HANDLE_RECORD* mask, int width, int height) {
  if (width <= 0 || height <= 0) return -1;
  const long long pitch = (static_cast<long long>(width) + 3) & ~3LL;
  const long long bytes = pitch * height;
  if (pitch > 0x7FFFFFFF || bytes > 0x7FFFFFFF) return -1;
  mask->Bytes = static_cast<unsigned char*>(AllocTrackedMemoryZero(size_t(bytes), kSourceFile, __LINE__));
  if (!mask->Bytes) return -1;
  mask->Pitch = int(pitch);
  mask->Allocated = 1;
  return 0;
}

// Plain 24- or 32-bit pixels with blue in the first byte and no palette or
// alpha.
bool IsPlainRGB(const COLOR_FORMAT& f) {
  return f.kind == 0 && f.channelCount == 0 && (f.bitDepth == 24 || f.bitDepth == 32) &&
         f.bytesPerPixel == f.bitDepth / 8 && f.redMask == 0xFF0000 && f.greenMask == 0xFF00 && f.blueMask == 0xFF &&
         f.alphaWidth == 0;
}

// Each mask byte is the first byte (blue) of the image's pixel at
// (x + column, y + row); the image must cover the mask from (x, y).
int CopyBaseImageToMaskImage(BASEIMAGE* image, int x, int y, MASK_HANDLE_RECORD* mask) {
  BASEIMAGE converted{};
  BASEIMAGE* source = image;
  if (!IsPlainRGB(image->format)) {
    if (MakeRGB8BaseImage(image->width, image->height, &converted) != 0) return -1;
    BlitWholeBaseImage(0, 0, image, &converted);
    source = &converted;
  }
  const int bytesPerPixel = source->format.bytesPerPixel;
  for (int row = 0; row < mask->Height; ++row) {
    const BYTE* from = source->pixels + size_t(y + row) * source->pitch + size_t(x) * bytesPerPixel;
    unsigned char* to = mask->Bytes + size_t(row) * mask->Pitch;
    for (int column = 0; column < mask->Width; ++column) to[column] = from[size_t(column) * bytesPerPixel];
  }
  if (source == &converted) FreeBaseImage(&converted);
  return 0;
}

int LoadMaskImageCore(int handle, const WCHAR* path) {
  auto* mask = reinterpret_cast<MASK_HANDLE_RECORD*>(GetHandleRecordOfType(handle, MASK_HANDLE_TYPE));
  if (!mask) return -1;
  BASEIMAGE image{};
  if (LoadImageAsBaseImageOrDIB(path, nullptr, 0, 0, 0, 0, 1, &image, nullptr, nullptr) != 0) return -1;
  int result = image.format.kind != 0 ? DecodeCompressedBaseImage(&image, 1) : 0;
  if (result == 0) result = AllocateMaskImagePixels(mask, image.width, image.height);
  if (result == 0) {
    mask->Width = image.width;
    mask->Height = image.height;
    result = CopyBaseImageToMaskImage(&image, 0, 0, mask);
  }
  FreeBaseImage(&image);
  return result == 0 ? handle : -1;
}

// The body of an asynchronous load: the handle and the absolute path come
// packed in the job; the result goes to the handle's header, and a load
// that failed takes its handle with it.
int LoadMaskImageAsyncJob(ASyncLoadData* job) {
  int address = 0;
  const int handle = ASyncLoad_GetInt(job->Data, &address);
  const WCHAR* path = ASyncLoad_GetString(job->Data, &address);
  const int result = LoadMaskImageCore(handle, path);
  if (HandleHeader* header = GetHandleRecordOfType(handle, MASK_HANDLE_TYPE)) header->ASyncResult = result;
  DecHandleASyncLoadCount(handle);
  if (result == -1) FreeHandle(handle);
  return result;
}

// Hands the load of the handle to a load job; -1 when the path is too long
// or no job can be made.
int StartMaskImageLoadJob(int handle, const WCHAR* path) {
  WCHAR full[kAsyncPathUnits];
  if (ConvertToFullPath(path, full, kAsyncPathUnits) < 0) return -1;
  int size = 0;
  ASyncLoad_PutInt(nullptr, &size, handle);
  ASyncLoad_PutString(nullptr, &size, full);
  ASyncLoadData* job = ASyncLoad_AllocJob(size);
  if (!job) return -1;
  int address = 0;
  ASyncLoad_PutInt(job->Data, &address, handle);
  ASyncLoad_PutString(job->Data, &address, full);
  job->ProcessFunction = &LoadMaskImageAsyncJob;
  IncHandleASyncLoadCount(handle, -1);
  if (ASyncLoad_AddJob(job) == -1) {
    DecHandleASyncLoadCount(handle);
    return -1;
  }
  return 0;
}

}  // namespace

int LoadMaskImageFromPath(const WCHAR* path, int async) {
  if (!IsMaskSystemStarted() || !path) return -1;
  WaitWhileWindowInactive();
  const int handle = AllocateHandle(MASK_HANDLE_TYPE, async, -1);
  if (handle == -1) return -1;
  if (async) {
    if (StartMaskImageLoadJob(handle, path) == 0) return handle;
  } else if (LoadMaskImageCore(handle, path) != -1) {
    return handle;
  }
  FreeHandle(handle);
  return -1;
}

int LoadMaskImage(const char* path) {
  if (!IsMaskSystemStarted() || !path) return -1;
  WCHAR wide[FILE_PATH_MAX];
  if (FilePathToWide(path, wide, FILE_PATH_MAX) < 0) return -1;
  return LoadMaskImageFromPath(wide, GetASyncLoadFlag());
}

MASK_HANDLE_RECORD* GetMaskImageRecord(int maskHandle) {
  if (maskHandle < 0 || GetHandleType(maskHandle) != MASK_HANDLE_TYPE) return nullptr;
  if (IsHandleASyncLoading(maskHandle) == 1) WaitHandleASyncLoadEnd(maskHandle);
  auto* mask = reinterpret_cast<MASK_HANDLE_RECORD*>(GetHandleRecordOfType(maskHandle, MASK_HANDLE_TYPE));
  return mask && mask->Header.ASyncResult >= 0 ? mask : nullptr;
}

int GetMaskImageSize(int* width, int* height, int maskHandle) {
  if (!IsMaskSystemStarted()) return -1;
  const MASK_HANDLE_RECORD* mask = GetMaskImageRecord(maskHandle);
  if (!mask) return -1;
  if (width) *width = mask->Width;
  if (height) *height = mask->Height;
  return 0;
}

int DeleteAllMaskImages() {
  if (!IsMaskSystemStarted()) return -1;
  FreeAllHandlesOfType(MASK_HANDLE_TYPE, nullptr);
  return 0;
}

}  // namespace ViRer
