// What the files of the Audio Compression Manager kind share.
#pragma once

#include "Source/Library/Main/Windows/VrSoundConvertWin.h"

namespace ViRer {

// Handles and buffers null, positions 0, total samples unknown (-1).
void AcmConverter_ClearArea(SOUND_CONVERTER* converter);
// With the source format, data top and data size in place: suggests the PCM
// output, reads the data into memory, opens both streams and sizes the
// output buffer at numerator / denominator seconds.  -1 on any failure
// (the caller releases through AcmConverter_Terminate).
int AcmConverter_FinishSetup(SOUND_CONVERTER* converter, int numerator, int denominator);

}  // namespace ViRer
