// The font module: font handles (type 8) and its start and end.
#pragma once

#include "VrHandle.h"

namespace ViRer {

inline constexpr int FONT_HANDLE_TYPE = 8;
inline constexpr int FONT_HANDLE_MAX = 256;

struct FONT_HANDLE_RECORD {
  HandleHeader Header;
  int* DeletedFlag;  // set to 1 when the font is deleted
};

// 0, or -1 when already started.
int InitializeFontSystem();
// 0, or -1 when not started: every font goes with the type.
int TerminateFontSystem();
int IsFontSystemStarted();

}  // namespace ViRer
