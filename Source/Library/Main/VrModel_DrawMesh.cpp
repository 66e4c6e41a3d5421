// The model mesh draw: the dispatch of one mesh's draw to the device kind.
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/Windows/VrModelD3D11.h"

namespace ViRer {

int MDL_DrawMesh(MDL_MESH_RECORD* mesh, int triangleList) {
  switch (g_GraphicsSystem.DeviceKind) {
    case GRAPHICS_DEVICE_D3D11: return MDL_D3D11_DrawMesh(mesh, triangleList);
    case GRAPHICS_DEVICE_D3D9: return MDL_D3D9_DrawMesh(mesh, triangleList);
    default: return 0;
  }
}

}  // namespace ViRer
