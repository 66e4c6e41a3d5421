// What the mask module's own files, the graph draws and the back ends
// share: the mask image record, the layer's buffers and surfaces, the
// masked-draw bracket and the dispatch of the layer's surfaces.
#pragma once

#include "platform/base/WinTypes.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrMask.h"

namespace ViRer {


inline constexpr int MASK_HANDLE_TYPE = 7;
inline constexpr int MASK_HANDLE_MAX = 0x8000;

struct MASK_HANDLE_RECORD {
  HandleHeader Header;
  unsigned char* Bytes;
  int Pitch;  // width rounded up to a multiple of 4
  int Width, Height;
  int Allocated;
};

// ---- The mask layer's buffers and surfaces ----------------------------
// Makes (create non-zero) the layer at least width x height, keeping what
// it held when it grows, and its work surfaces; 0 or -1.
int CreateMaskLayerBuffers(int create, int width, int height);
// Around a device reset or screen-mode change: the layer bytes and surfaces
// go, and come back zeroed at the draw target's size.
int ReleaseMaskLayerSurfaces();
int RecreateMaskLayerSurfaces();
// The layer as the back ends upload it: its bytes (null without a layer),
// pitch, width and height.
const unsigned char* GetMaskLayerBytes(int* pitch, int* width, int* height);

// ---- The masked-draw bracket --------------------------------------------
// 1 while masking is on (the layer exists and masking is wanted): the draws
// bracket themselves with BeginMaskedDraw and EndMaskedDraw over the
// rectangle they touch.  Only the outermost bracket of nested ones works.
int IsMaskDrawActive();
int BeginMaskedDraw(const RECT& rect);
int EndMaskedDraw(const RECT& rect);
// A masked draw begun over the whole draw area whose end is owed: the next
// flip, clear, draw-area change, bracket or switch ends it.
void MarkMaskedDrawPendingEnd();
// Ends an owed masked draw over the draw area (when masking is on).
void EndPendingMaskedDraw();

// ---- Mask images ------------------------------------------------------
int LoadMaskImageFromPath(const WCHAR* path, int async);
// The record of a mask handle after its load, or null.
MASK_HANDLE_RECORD* GetMaskImageRecord(int maskHandle);

// ---- Mask dispatchers (the device's back end; nothing without one) ------
int Graphics_Dispatch_MaskCreateSurfaces(int width, int height);
int Graphics_Dispatch_MaskReleaseForResize();
int Graphics_Dispatch_MaskRestoreContents(int oldWidth, int oldHeight);
int Graphics_Dispatch_MaskReleaseSurfaces();
int Graphics_Dispatch_MaskFillImage(int flag);
int Graphics_Dispatch_MaskUpdateImageRect(const RECT& rect);
int Graphics_Dispatch_MaskSetActive();
int Graphics_Dispatch_MaskBegin(const RECT& rect);
int Graphics_Dispatch_MaskApply(const RECT& rect);

}  // namespace ViRer
