// Software rendering's least forms: there is no screen image yet, so the
// start succeeds and the present has nothing to show.
#include "VrGraphics_Soft.h"

namespace ViRer {

int Graphics_Soft_InitializeFirstStage() { return 0; }
int Graphics_Soft_Present() { return 0; }

}  // namespace ViRer
