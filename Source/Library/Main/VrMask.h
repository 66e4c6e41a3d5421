// The mask module as its callers see it: the start and end of the module,
// the mask layer (one byte per pixel of the draw target, 0 where drawing
// shows) and mask images.  The mask record, the layer's surfaces, the
// masked-draw bracket the draws put around themselves and the dispatch to
// the back ends are in VrMask_Internal.h.
#pragma once

#include "platform/base/WinTypes.h"

namespace ViRer {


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

// ---- Mask images ------------------------------------------------------
// A mask image from an image file (path in the library's narrow character
// code): one byte per pixel, the blue channel of the image.  Handle or -1.
int LoadMaskImage(const char* path);
int GetMaskImageSize(int* width, int* height, int maskHandle);
int DeleteAllMaskImages();

}  // namespace ViRer
