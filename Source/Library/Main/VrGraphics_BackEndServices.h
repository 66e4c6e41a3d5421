// Services both device back ends call: desktop composition and the
// full-brightness colour rule of the toon tables.
#pragma once

#include "platform/base/WinTypes.h"

namespace ViRer {

// Turns desktop composition on or off (through the system-function table)
// when it differs from the stored state; 0.
int SetDwmComposition(int on);

// The colour of the same hue at full brightness.
void Graphics_RgbToMaxBrightRgb(int red, int green, int blue, BYTE* outRed, BYTE* outGreen, BYTE* outBlue);

}  // namespace ViRer
