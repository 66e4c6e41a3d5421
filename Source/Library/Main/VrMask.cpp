// The mask module's start and end, the mask layer and the masked-draw
// bracket.
#include "Source/Library/Main/VrMask_Internal.h"

#include <algorithm>
#include <cstring>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/Windows/VrWindow.h"

namespace ViRer {

namespace {

// Keeps one byte layer in memory together with its flags in a single global, and passes changes on
// to the back end through dispatch calls. Mask images are combined into the layer first, then the
// changed rectangle is dispatched. Draws wrap themselves in a begin and end bracket, and only the
// outermost pair reaches the back end. InitializeMaskSystem has to run before a layer can be
// created, filled, drawn to or switched.
constexpr const char* kSourceFile = "..\\..\\..\\..\\Source\\Library\\Main\\VrMask";

struct MASK_LAYER {
  unsigned char* Bytes;
  int Pitch;
  int Width, Height;
};

// Active follows from Wanted and Created, and is what the brackets test. Nesting counts open
// brackets, and PendingEnd says that one of them still owes its end.
struct MASK_SYSTEM_STATE {
  int Started;
  MASK_LAYER Layer;
  int Created;
  int Wanted;
  int Active;
  int Nesting;
  int PendingEnd;
};

MASK_SYSTEM_STATE g_Mask{};

// Runs as the handle type's callback. Clearing Bytes and Allocated keeps a second run from freeing
// the pixels twice.
int TerminateMaskHandleRecord(HandleHeader* header) {
  auto* mask = reinterpret_cast<MASK_HANDLE_RECORD*>(header);
  if (mask->Allocated && mask->Bytes) FreeTrackedMemory(mask->Bytes);
  mask->Bytes = nullptr;
  mask->Allocated = 0;
  return 0;
}

void FreeLayer(MASK_LAYER* layer) {
  if (layer->Bytes) FreeTrackedMemory(layer->Bytes);
  *layer = MASK_LAYER{};
}

// A zeroed layer of width x height; false when the size is out of range or
// no memory is left.
bool AllocateLayer(int width, int height, MASK_LAYER* layer) {
  if (width <= 0 || height <= 0) return false;
  // Rows are padded to a multiple of 4, so a width of 5 gives a pitch of 8. The sums are done in
  // 64 bits so that the limit test below sees the true size before it is narrowed to int.
  const long long pitch = (static_cast<long long>(width) + 3) & ~3LL;
  const long long bytes = pitch * height;
  if (pitch > 0x7FFFFFFF || bytes > 0x7FFFFFFF) return false;
  layer->Bytes = static_cast<unsigned char*>(AllocTrackedMemoryZero(size_t(bytes), kSourceFile, __LINE__));
  if (!layer->Bytes) return false;
  layer->Pitch = int(pitch);
  layer->Width = width;
  layer->Height = height;
  return true;
}

// The old layer's rows into the new one at (0, 0).
void CopyLayerRows(const MASK_LAYER& from, MASK_LAYER* to) {
  const int width = std::min(from.Width, to->Width), rows = std::min(from.Height, to->Height);
  for (int y = 0; y < rows; ++y)
    std::memcpy(to->Bytes + size_t(y) * to->Pitch, from.Bytes + size_t(y) * from.Pitch, size_t(width));
}

RECT ClipToDrawArea(const RECT& rect) {
  RECT clipped = rect;
  ClipRectToRect(&clipped, &g_DrawState.DrawArea);
  return clipped;
}

bool IsEmpty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// One row of a mask image combined into the layer.
void CombineRow(unsigned char* layer, const unsigned char* image, int count, int mode) {
  // With a layer byte of 0xF0 and an image byte of 0x3C, mode 0 leaves 0x30, mode 1 leaves 0xFC
  // and the copy leaves 0x3C. DrawMaskImage lets only 0 to 2 through, so the default is mode 2.
  switch (mode) {
    case 0:
      for (int i = 0; i < count; ++i) layer[i] &= image[i];
      break;
    case 1:
      for (int i = 0; i < count; ++i) layer[i] |= image[i];
      break;
    default: std::memcpy(layer, image, size_t(count)); break;
  }
}

}  // namespace

int InitializeMaskSystem() {
  if (g_Mask.Started) return -1;
  if (RegisterHandleType(MASK_HANDLE_TYPE, sizeof(MASK_HANDLE_RECORD), MASK_HANDLE_MAX, nullptr,
                         &TerminateMaskHandleRecord, nullptr, u"Mask") != 0)
    return -1;
  // The state is reset only after the type is registered, so a failed registration leaves it
  // untouched.
  g_Mask = MASK_SYSTEM_STATE{};
  g_Mask.Started = 1;
  return 0;
}

int TerminateMaskSystem() {
  if (!g_Mask.Started) return -1;
  // Both deletions return -1 once Started is 0, so the flag may fall only after them. The type
  // goes last, when its handles have been freed.
  DeleteMaskLayer();
  DeleteAllMaskImages();
  g_Mask.Started = 0;
  UnregisterHandleType(MASK_HANDLE_TYPE);
  return 0;
}

int IsMaskSystemStarted() { return g_Mask.Started; }

// The layer never shrinks here: 640 x 480 asked for 800 x 400 becomes 800 x 480. When it grows,
// the old bytes are held aside until the new surfaces are requested, then copied over and freed.
// When it does not grow, the bytes stay and only the surfaces are requested again.
int CreateMaskLayerBuffers(int create, int width, int height) {
  if (!create) return 0;
  MASK_LAYER old{};
  if (g_Mask.Layer.Bytes) {
    width = std::max(width, g_Mask.Layer.Width);
    height = std::max(height, g_Mask.Layer.Height);
    if (width > g_Mask.Layer.Width || height > g_Mask.Layer.Height) {
      old = g_Mask.Layer;
      g_Mask.Layer = MASK_LAYER{};
      Graphics_Dispatch_MaskReleaseForResize();
    }
  }
  if (!g_Mask.Layer.Bytes && !AllocateLayer(width, height, &g_Mask.Layer)) {
    // A layer that cannot grow is gone with its surfaces.
    if (old.Bytes) Graphics_Dispatch_MaskReleaseSurfaces();
    FreeLayer(&old);
    return -1;
  }
  int result = Graphics_Dispatch_MaskCreateSurfaces(width, height);
  if (old.Bytes) {
    CopyLayerRows(old, &g_Mask.Layer);
    if (result == 0) result = Graphics_Dispatch_MaskRestoreContents(old.Width, old.Height);
    FreeLayer(&old);
  }
  return result == 0 ? 0 : -1;
}

int CreateMaskLayer() {
  if (!g_Mask.Started) return -1;
  WaitWhileWindowInactive();
  int width = 0, height = 0;
  GetEffectiveScreenSize(&width, &height);
  if (CreateMaskLayerBuffers(1, width, height) != 0) {
    // A mask screen that could not be made leaves nothing behind.
    if (!g_Mask.Created) ReleaseMaskLayerSurfaces();
    return -1;
  }
  // Must be set before SetMaskLayerActive, which otherwise leaves masking off and returns -1.
  g_Mask.Created = 1;
  // SetMaskLayerActive first ends an owed bracket, and that end reads Active, so it is given the
  // earlier wish before the new one is stored.
  g_Mask.Active = g_Mask.Wanted != 0;
  SetMaskLayerActive(1);
  return 0;
}

int DeleteMaskLayer() {
  if (!g_Mask.Started) return -1;
  // Switching off comes before the layer is freed, because it may still have to apply an owed
  // bracket that needs the layer.
  if (g_Mask.Wanted) SetMaskLayerActive(0);
  FreeLayer(&g_Mask.Layer);
  Graphics_Dispatch_MaskReleaseSurfaces();
  g_Mask.Created = 0;
  g_Mask.Active = 0;
  return 0;
}

int FillMaskLayer(int flag) {
  if (!g_Mask.Started || !g_Mask.Layer.Bytes) return -1;
  WaitWhileWindowInactive();
  // The draw target can be taller than the layer: a target of 600 rows on a layer of 480 fills
  // 480. Layer rows below the target keep their bytes.
  const int rows = std::clamp(g_DrawState.TargetHeight, 0, g_Mask.Layer.Height);
  std::memset(g_Mask.Layer.Bytes, flag ? 0xFF : 0, size_t(rows) * g_Mask.Layer.Pitch);
  Graphics_Dispatch_MaskFillImage(flag);
  return 0;
}

int DrawMaskImage(int x, int y, int maskHandle, int mode) {
  if (!g_Mask.Started) return -1;
  const MASK_HANDLE_RECORD* image = GetMaskImageRecord(maskHandle);
  if (!image) return -1;
  if (!g_Mask.Layer.Bytes || !image->Bytes || mode < 0 || mode > 2) return 0;
  // The image's rectangle in 64 bits, cut to the draw area and the layer.
  const RECT& area = g_DrawState.DrawArea;
  // An x near the int limit plus the image width would overflow in 32 bits.
  const long long left = std::max<long long>({x, area.left, 0});
  const long long top = std::max<long long>({y, area.top, 0});
  const long long right =
      std::min<long long>({static_cast<long long>(x) + image->Width, area.right, g_Mask.Layer.Width});
  const long long bottom =
      std::min<long long>({static_cast<long long>(y) + image->Height, area.bottom, g_Mask.Layer.Height});
  if (right <= left || bottom <= top) return 0;
  const RECT rect{LONG(left), LONG(top), LONG(right), LONG(bottom)};
  // What is cut off at the left and top is skipped in the image too. An image 200 wide at x = -10,
  // with the area starting at 0, begins at its column 10 and gives 190 columns.
  const int sourceX = int(left - x), sourceY = int(top - y);
  for (long long row = 0; row < bottom - top; ++row) {
    unsigned char* to = g_Mask.Layer.Bytes + size_t(top + row) * g_Mask.Layer.Pitch + size_t(left);
    const unsigned char* from = image->Bytes + size_t(sourceY + row) * image->Pitch + size_t(sourceX);
    CombineRow(to, from, int(right - left), mode);
  }
  Graphics_Dispatch_MaskUpdateImageRect(rect);
  return 0;
}

int SetMaskLayerActive(int flag) {
  if (!g_Mask.Started) return -1;
  // Ends the owed bracket before the flags change, so it closes under the setting it was drawn
  // with.
  EndPendingMaskedDraw();
  g_Mask.Wanted = flag;
  g_Mask.Active = flag && g_Mask.Created ? 1 : 0;
  if (!g_Mask.Created) return -1;
  Graphics_Dispatch_MaskSetActive();
  return 0;
}

int IsMaskLayerActive() { return g_Mask.Wanted; }

int IsMaskLayerCreated() { return g_Mask.Created; }

// Leaves Created and Wanted alone; RecreateMaskLayerSurfaces relies on them to know whether to
// bring the layer back.
int ReleaseMaskLayerSurfaces() {
  FreeLayer(&g_Mask.Layer);
  Graphics_Dispatch_MaskReleaseSurfaces();
  return 0;
}

int RecreateMaskLayerSurfaces() {
  if (!g_Mask.Created) return 0;
  const int result = CreateMaskLayerBuffers(1, g_DrawState.TargetWidth, g_DrawState.TargetHeight);
  if (g_Mask.Wanted) SetMaskLayerActive(1);
  return result;
}

// Each out pointer may be null. The returned bytes are the live layer, so the pointer is stale
// once the layer grows or is released.
const unsigned char* GetMaskLayerBytes(int* pitch, int* width, int* height) {
  if (pitch) *pitch = g_Mask.Layer.Pitch;
  if (width) *width = g_Mask.Layer.Width;
  if (height) *height = g_Mask.Layer.Height;
  return g_Mask.Layer.Bytes;
}

int IsMaskDrawActive() { return g_Mask.Active; }

int BeginMaskedDraw(const RECT& rect) {
  EndPendingMaskedDraw();
  // Counted even while masking is off, so that begins and ends stay balanced if it is switched in
  // between. Two nested begins take the count to 2, and only the end that brings it back to 0
  // applies the mask.
  if (g_Mask.Nesting++ != 0) return 0;
  const RECT clipped = ClipToDrawArea(rect);
  if (g_Mask.Active) Graphics_Dispatch_MaskBegin(clipped);
  return 0;
}

int EndMaskedDraw(const RECT& rect) {
  // An end without its begin changes nothing.
  if (g_Mask.Nesting <= 0) return 0;
  if (--g_Mask.Nesting != 0) return 0;
  const RECT clipped = ClipToDrawArea(rect);
  if (IsEmpty(clipped)) return 0;
  if (g_Mask.Active) Graphics_Dispatch_MaskApply(clipped);
  return 0;
}

// Expects a bracket already opened by BeginMaskedDraw; its nesting count stays up until
// EndPendingMaskedDraw runs.
void MarkMaskedDrawPendingEnd() { g_Mask.PendingEnd = 1; }

void EndPendingMaskedDraw() {
  if (!g_Mask.PendingEnd) return;
  g_Mask.PendingEnd = 0;
  // The owed end closes the bracket; it is applied only while masking is on.
  EndMaskedDraw(g_DrawState.DrawArea);
}

}  // namespace ViRer
