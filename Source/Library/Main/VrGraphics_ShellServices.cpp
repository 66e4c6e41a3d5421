// Least forms of the graphics calls of the game shell: the screen size and
// the choice of software rendering reach the graphics records, the flip
// presents the screen and drawing draws nothing.
#include "VrGraphics_ShellServices.h"

#include "VrGraphics.h"

#define VR_LEAST_FORM __attribute__((weak))

namespace ViRer {

VR_LEAST_FORM int SelectDisplayIndex(int) { return 0; }
VR_LEAST_FORM int GetDisplayCount() { return 1; }

}  // namespace ViRer
