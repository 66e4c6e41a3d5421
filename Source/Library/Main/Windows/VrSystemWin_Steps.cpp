// Empty start and end steps of the modules that are not built yet.  They
// are weak, so that a module's own definition takes their place.
#include "Source/Library/Main/Windows/VrSystemWin_Steps.h"

#define VR_EMPTY_STEP __attribute__((weak))

namespace ViRer {

VR_EMPTY_STEP int Live2D_Initialize() { return 0; }
VR_EMPTY_STEP int Live2D_Terminate() { return 0; }

}  // namespace ViRer
