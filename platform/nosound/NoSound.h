// The sound outputs that this system never selects (ASIO, waveOut,
// DirectMusic): each entry reports that the output is not available, so
// the caller's branch for a missing output runs.
#pragma once

#include "platform/base/WinTypes.h"

inline constexpr HRESULT SOUND_OUTPUT_NOT_AVAILABLE = static_cast<HRESULT>(0x80040154u);  // class not registered

HRESULT DirectMusicCreateLoader(void** loader);
// waveOutOpen's result: not 0 when no device opens.
UINT WaveOut_Open(void** device);
// The number of ASIO drivers found.
int Asio_CountDrivers();
