// The mask module: the mask layer (one byte per pixel of the draw target,
// 0 where drawing shows), the masked-draw bracket the draws put around
// themselves, and mask images (handle type 7).
#pragma once

#include "platform/base/WinTypes.h"
#include "Source/Library/Main/VrHandle.h"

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

// Registers the mask-image type once per graphics start; -1 when started.
int InitializeMaskSystem();
// Deletes the layer and every mask image and unregisters the type.
int TerminateMaskSystem();
int IsMaskSystemStarted();

// ---- The mask layer ---------------------------------------------------
// Every call below returns -1 while the module is not started.
// Makes the layer at the screen's size and turns masking on; -1 when the
// layer or its surfaces cannot be made (nothing is marked then).
int CreateMaskLayer();
int DeleteMaskLayer();
// Sets the draw target's rows of the layer to 0xFF (flag non-zero: nothing
// shows) or 0 (everything shows); -1 without a layer.
int FillMaskLayer(int flag);
// Combines a mask image into the layer at (x, y), clipped to the draw area
// and the layer: mode 0 AND, 1 OR, 2 copy, others nothing.  0 without a
// layer; -1 for an invalid handle.
int DrawMaskImage(int x, int y, int maskHandle, int mode);
// Masking is wanted (flag) and on while the layer exists; -1 without a
// layer (the wish is kept).
int SetMaskLayerActive(int flag);
// The wanted flag, with or without a layer.
int IsMaskLayerActive();
// 1 while the layer exists (CreateMaskLayer to DeleteMaskLayer).
int IsMaskLayerCreated();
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
// A mask image from an image file (path in the library's narrow character
// code): one byte per pixel, the blue channel of the image.  Handle or -1.
int LoadMaskImage(const char* path);
int LoadMaskImageFromPath(const WCHAR* path, int async);
int GetMaskImageSize(int* width, int* height, int maskHandle);
int DeleteAllMaskImages();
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
