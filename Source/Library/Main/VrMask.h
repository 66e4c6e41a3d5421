// The mask module: mask images (handle type 7) and the mask layer.
#pragma once

#include "platform/base/WinTypes.h"
#include "VrHandle.h"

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

// 1 while masking is on (the mask screen exists and was switched on): the
// draws bracket themselves with BeginMaskedDraw and EndMaskedDraw over the
// rectangle they touch.
int IsMaskDrawActive();
int BeginMaskedDraw(const RECT& rect);
int EndMaskedDraw(const RECT& rect);

}  // namespace ViRer
