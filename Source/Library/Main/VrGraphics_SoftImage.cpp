/*
 * Handles here wrap main-memory images that can be filled from the draw target and turned into
 * graphs. Capture, deletion and both graph conversions first go through GetSoftImageRecord, which
 * turns a handle into its record or null, and they return -1 on null. One flag pairs registration
 * of the handle type with its removal.
 */
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_SoftImage.h"

#include "Source/Library/Main/VrGraphics_Helpers.h"

namespace ViRer {

namespace {
bool g_SoftImageTypeRegistered = false;
}  // namespace

// May block: a handle still loading asynchronously is waited for before its record is fetched.
// Null for a negative handle, another type or a record too small for the struct.
SOFTIMAGE_HANDLE_RECORD* GetSoftImageRecord(int handle) {
  if (handle < 0 || GetHandleType(handle) != SOFTIMAGE_HANDLE_TYPE) return nullptr;
  if (IsHandleASyncLoading(handle) == 1) WaitHandleASyncLoadEnd(handle);
  HandleHeader* header = GetHandleRecordOfType(handle, SOFTIMAGE_HANDLE_TYPE);
  if (!header || header->RecordSize < static_cast<int>(sizeof(SOFTIMAGE_HANDLE_RECORD))) return nullptr;
  return reinterpret_cast<SOFTIMAGE_HANDLE_RECORD*>(header);
}

int TerminateSoftImageRecord(HandleHeader* header) {
  FreeBaseImage(&reinterpret_cast<SOFTIMAGE_HANDLE_RECORD*>(header)->Image);
  return 0;
}

int RegisterSoftImageHandleType() {
  if (g_SoftImageTypeRegistered) return -1;
  if (RegisterHandleType(SOFTIMAGE_HANDLE_TYPE, sizeof(SOFTIMAGE_HANDLE_RECORD), SOFTIMAGE_HANDLE_MAX, nullptr,
                         &TerminateSoftImageRecord, nullptr, u"SoftImage") != 0)
    return -1;
  // Set only after success, so a failed registration can be tried again.
  g_SoftImageTypeRegistered = true;
  return 0;
}

int TerminateSoftImageHandleType() {
  if (!g_SoftImageTypeRegistered) return -1;
  g_SoftImageTypeRegistered = false;
  UnregisterHandleType(SOFTIMAGE_HANDLE_TYPE);
  return 0;
}

int DeleteAllSoftImages() { return FreeAllHandlesOfType(SOFTIMAGE_HANDLE_TYPE, nullptr); }

int CreateXRGB8SoftImage(int width, int height) {
  const int handle = AllocateHandle(SOFTIMAGE_HANDLE_TYPE, 0, -1);
  if (handle < 0) return -1;
  SOFTIMAGE_HANDLE_RECORD* record = GetSoftImageRecord(handle);
  if (!record || MakeXRGB8BaseImage(width, height, &record->Image) < 0) {
    // The image is built inside the handle's record, so the handle comes first and must be given
    // back on failure.
    FreeHandle(handle);
    return -1;
  }
  return handle;
}

int DeleteSoftImageHandle(int handle) {
  // The type check keeps a handle of another kind from being freed here.
  if (!GetSoftImageRecord(handle)) return -1;
  return FreeHandle(handle);
}

int CaptureDrawTargetToSoftImage(int left, int top, int right, int bottom, int handle) {
  SOFTIMAGE_HANDLE_RECORD* record = GetSoftImageRecord(handle);
  if (!record) return -1;
  return CopyDrawTargetToBaseImage(left, top, right, bottom, &record->Image);
}

int CreateGraphFromSoftImageHandle(int softImage) {
  SOFTIMAGE_HANDLE_RECORD* record = GetSoftImageRecord(softImage);
  if (!record) return -1;
  return CreateGraphFromBaseImageSimple(&record->Image);
}

// The soft image's handle is not freed here, so the caller still has to delete it.
int CreateGraphFromKeptSoftImageHandle(int softImage) {
  SOFTIMAGE_HANDLE_RECORD* record = GetSoftImageRecord(softImage);
  if (!record) return -1;
  GRAPH_LOAD_PARAMS params;
  InitGraphLoadParams(&params);
  // Set after InitGraphLoadParams, which would otherwise be free to overwrite it.
  params.NoReloadInfo = 1;
  return CreateGraphFromBaseImageWithLoadParams(&params, 0, -1, &record->Image, nullptr, 1, 0, 0, nullptr);
}

}  // namespace ViRer
