// The mask of software rendering: masked draws go into a work image of the
// mask layer's size; the bracket copies the target's rectangle into it
// first and copies back only the pixels whose layer byte is 0.
#include <cstring>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_Soft.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMask_Internal.h"

namespace ViRer {

namespace {

// The work image set aside while the layer grows.
MEMIMG g_OldMaskWork{};

// The memory image of the draw target itself, not the work image.
MEMIMG* TargetImage() { return Graphics_Soft_TargetImage(g_DrawState.Targets[0].Target); }

// The rectangle within both the work image and the target.
bool ClipToImages(const RECT& rect, const MEMIMG& work, const MEMIMG& target, RECT* out) {
  *out = rect;
  const RECT workArea{0, 0, work.width, work.height}, targetArea{0, 0, target.width, target.height};
  ClipRectToRect(out, &workArea);
  ClipRectToRect(out, &targetArea);
  return out->right > out->left && out->bottom > out->top;
}

}  // namespace

// The work image takes the screen's colour type, so that the bracket's
// pixel copies move whole pixels of one format.
int Graphics_Soft_MaskCreateSurfaces(int width, int height) {
  MEMIMG& work = g_SoftwareScreen.MaskWork;
  if (MemImg_IsValid(&work)) return 0;
  if (MemImg_Create(&work, width, height, g_GraphicsScreen.ColorBits == 16 ? 0 : 1) != 0) {
    work = MEMIMG{};
    WriteLogUTF16LE(u"マスク用 MEMIMG の作成に失敗しました\n");
    return -1;
  }
  return 0;
}

int Graphics_Soft_MaskReleaseForResize() {
  MemImg_Terminate(&g_OldMaskWork);
  g_OldMaskWork = g_SoftwareScreen.MaskWork;
  g_SoftwareScreen.MaskWork = MEMIMG{};
  if (g_SoftwareScreen.DrawImage == &g_SoftwareScreen.MaskWork) g_SoftwareScreen.DrawImage = nullptr;
  return 0;
}

// A plain copy, whatever blend mode is set: the work image keeps what it held.
int Graphics_Soft_MaskRestoreContents(int oldWidth, int oldHeight) {
  MEMIMG& work = g_SoftwareScreen.MaskWork;
  if (MemImg_IsValid(&g_OldMaskWork) && MemImg_IsValid(&work)) {
    RECT old{0, 0, oldWidth, oldHeight};
    const RECT from{0, 0, g_OldMaskWork.width, g_OldMaskWork.height}, to{0, 0, work.width, work.height};
    ClipRectToRect(&old, &from);
    ClipRectToRect(&old, &to);
    if (old.right > old.left && old.bottom > old.top) MemImg_Blt(&work, &g_OldMaskWork, &old, 0, 0);
  }
  MemImg_Terminate(&g_OldMaskWork);
  g_OldMaskWork = MEMIMG{};
  return 0;
}

int Graphics_Soft_MaskReleaseSurfaces() {
  if (g_SoftwareScreen.DrawImage == &g_SoftwareScreen.MaskWork) g_SoftwareScreen.DrawImage = TargetImage();
  MemImg_Terminate(&g_SoftwareScreen.MaskWork);
  g_SoftwareScreen.MaskWork = MEMIMG{};
  MemImg_Terminate(&g_OldMaskWork);
  g_OldMaskWork = MEMIMG{};
  return 0;
}

int Graphics_Soft_MaskSetActive() {
  const bool masked = IsMaskDrawActive() && MemImg_IsValid(&g_SoftwareScreen.MaskWork);
  g_SoftwareScreen.DrawImage = masked ? &g_SoftwareScreen.MaskWork : TargetImage();
  return 0;
}

int Graphics_Soft_MaskBegin(const RECT& rect) {
  MEMIMG* target = TargetImage();
  MEMIMG& work = g_SoftwareScreen.MaskWork;
  RECT part{};
  if (!target || !MemImg_IsValid(&work) || !ClipToImages(rect, work, *target, &part)) return 0;
  MemImg_Blt(&work, target, &part, int(part.left), int(part.top));
  return 0;
}

int Graphics_Soft_MaskApply(const RECT& rect) {
  MEMIMG* target = TargetImage();
  const MEMIMG& work = g_SoftwareScreen.MaskWork;
  int pitch = 0, width = 0, height = 0;
  const unsigned char* layer = GetMaskLayerBytes(&pitch, &width, &height);
  RECT part{};
  if (!target || !layer || !MemImg_IsValid(&work) || !ClipToImages(rect, work, *target, &part)) return 0;
  const RECT layerArea{0, 0, width, height};
  ClipRectToRect(&part, &layerArea);
  const int bytes = target->base->colorFormat->bytesPerPixel;
  if ((bytes != 2 && bytes != 4) || work.base->colorFormat->bytesPerPixel != bytes) return 0;
  for (LONG y = part.top; y < part.bottom; ++y) {
    const unsigned char* mask = layer + int64_t(y) * pitch;
    const BYTE* from = work.pixels + int64_t(y) * work.base->pitch;
    BYTE* to = target->pixels + int64_t(y) * target->base->pitch;
    for (LONG x = part.left; x < part.right; ++x)
      if (mask[x] == 0) std::memcpy(to + int64_t(x) * bytes, from + int64_t(x) * bytes, size_t(bytes));
  }
  return 0;
}

}  // namespace ViRer
