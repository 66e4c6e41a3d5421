// What the source reader takes from the rest of the Media Foundation
// stand-in: PCM samples and PCM media types.
#pragma once

#include <vector>

#include "platform/mf/MF.h"

// A sample holding the bytes, with its time and duration (100 ns units).
IMFSample* MF_CreatePcmSample(std::vector<BYTE> bytes, LONGLONG time, LONGLONG duration);
// An audio type of 16-bit PCM.
IMFMediaType* MF_CreatePcmType(UINT32 channels, UINT32 rate);
