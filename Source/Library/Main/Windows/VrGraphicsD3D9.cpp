#include "VrGraphicsD3D9.h"

namespace ViRer {

int Graphics_D3D9_InitializeFirstStage() { return -1; }
int Graphics_D3D9_ReleaseSystem() { return 0; }
int Graphics_D3D9_NoDevice() { return 0; }

}  // namespace ViRer
