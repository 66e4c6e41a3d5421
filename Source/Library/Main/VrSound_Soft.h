// What the soft-sound files of the sound module share (VrSound_Soft.cpp and
// VrSound_TimeStretch.cpp); callers use the soft-sound calls of VrSound.h.
#pragma once

#include "Source/Library/Main/VrSound_Internal.h"

namespace ViRer {

// The validated record of a SoftSound handle of the started module, or null;
// the data form also refuses players.
SOFTSOUND_HANDLE_DATA* GetSoftSoundRecord(int handle);
SOFTSOUND_HANDLE_DATA* GetSoftSoundDataRecord(int handle);

// The stretch's constants, in samples at the sound's rate: correlation
// window (10 ms), smallest and largest lag (5 and 20 ms), guard (40 ms), and
// the speed ratio source / destination length with 9 fraction bits.
struct TimeStretchConstants {
  LONGLONG Window;
  LONGLONG LagMin;
  LONGLONG LagMax;
  LONGLONG Guard;
  LONGLONG Ratio;
};
// Below this rate the smallest lag is 0 samples.
inline constexpr int kTimeStretchRateMin = 200;
int MakeTimeStretchConstants(int rate, LONGLONG sourceLength, LONGLONG destinationLength, TimeStretchConstants* c);
// The copy length of one step at a lag, rounded to the nearest sample.
LONGLONG TimeStretchCopyLength(LONGLONG ratio, LONGLONG lag);

// The resampler's weight of a source sample at distance d (1/128 sample).
int ResampleWeight(LONGLONG distance);

}  // namespace ViRer
