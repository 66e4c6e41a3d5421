// Least forms of the display choice the game shell makes: one display,
// always chosen.
#include "Source/Library/Main/VrGraphics_ShellServices.h"


#define VR_LEAST_FORM __attribute__((weak))

namespace ViRer {

VR_LEAST_FORM int SelectDisplayIndex(int) { return 0; }
VR_LEAST_FORM int GetDisplayCount() { return 1; }

}  // namespace ViRer
