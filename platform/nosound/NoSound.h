// The sound output that this system never selects (DirectMusic): its
// entry reports that the output is not available, so the caller's branch
// for a missing output runs.
#pragma once

#include "platform/base/WinTypes.h"

inline constexpr HRESULT SOUND_OUTPUT_NOT_AVAILABLE = static_cast<HRESULT>(0x80040154u);  // class not registered

HRESULT DirectMusicCreateLoader(void** loader);
