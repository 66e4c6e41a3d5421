#include "VrGraphicsD3D9.h"

#include "VrGraphics.h"

namespace ViRer {

int Graphics_D3D9_InitializeFirstStage() { return -1; }
int Graphics_D3D9_ReleaseSystem() { return 0; }
int Graphics_D3D9_NoDevice() { return 0; }

int Graphics_D3D9_SelectExDevice(int flag) {
  if (g_GraphicsSystem.Started) return -1;
  g_GraphicsSystem.SoftwareWanted = 0;
  g_GraphicsSystem.Direct3D11NotAllowed = 1;
  g_GraphicsSystem.Direct3D9ExNotAllowed = flag == 0;
  return 0;
}

}  // namespace ViRer
