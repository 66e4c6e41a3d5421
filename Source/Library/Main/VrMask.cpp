// The mask module's start and end.
#include "VrMask.h"

#include "VrGraphics_ShellServices.h"
#include "VrMemory.h"

namespace ViRer {

namespace {

int g_MaskStarted = 0;

int TerminateMaskHandleRecord(HandleHeader* header) {
  auto* mask = reinterpret_cast<MASK_HANDLE_RECORD*>(header);
  if (mask->Allocated && mask->Bytes) FreeTrackedMemory(mask->Bytes);
  mask->Bytes = nullptr;
  mask->Allocated = 0;
  return 0;
}

}  // namespace

int InitializeMaskSystem() {
  if (g_MaskStarted) return -1;
  if (RegisterHandleType(MASK_HANDLE_TYPE, sizeof(MASK_HANDLE_RECORD), MASK_HANDLE_MAX, nullptr,
                         &TerminateMaskHandleRecord, nullptr, u"Mask") != 0)
    return -1;
  g_MaskStarted = 1;
  return 0;
}

int TerminateMaskSystem() {
  if (!g_MaskStarted) return -1;
  DeleteMaskLayer();
  FreeAllHandlesOfType(MASK_HANDLE_TYPE, nullptr);
  g_MaskStarted = 0;
  UnregisterHandleType(MASK_HANDLE_TYPE);
  return 0;
}

int IsMaskSystemStarted() { return g_MaskStarted; }

int IsMaskDrawActive() { return 0; }
int BeginMaskedDraw(const RECT&) { return 0; }
int EndMaskedDraw(const RECT&) { return 0; }

}  // namespace ViRer
