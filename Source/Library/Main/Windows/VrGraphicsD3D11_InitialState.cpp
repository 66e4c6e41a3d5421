// The fixed-function part of the device's default state: texture transform,
// lighting and material, fog and the global ambient colour.
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"

namespace ViRer {

// Puts the fixed-function state at its defaults through the cached setters, in one pass from
// texture transform to global ambient: lighting and specular on, fog off over the range 0 to 1.
// Without a device it changes nothing and returns -1.
int Graphics_D3D11_State_SetInitialFixedFunctionState() {
  if (!GD3D11.Device) return -1;
  const MATRIX identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  Graphics_D3D11_State_SetTextureTransform(0, &identity);
  Graphics_D3D11_State_SetLighting(1);
  const MATERIAL_PARAM material{{0.8f, 0.8f, 0.8f, 1.0f}, {0, 0, 0, 0}, {0.8f, 0.8f, 0.8f, 0.8f}, {0, 0, 0, 0}, 20.0f};
  Graphics_D3D11_State_SetMaterial(&material);
  Graphics_D3D11_State_SetDiffuseFromVertex(1);
  Graphics_D3D11_State_SetSpecularFromVertex(1);
  Graphics_D3D11_State_SetSpecularEnable(1);
  Graphics_D3D11_State_SetFogEnable(0);
  Graphics_D3D11_State_SetFogColor(0);
  Graphics_D3D11_State_SetFogMode(0);
  g_D3D11FixedFunction.FogDensity = 1.0f;
  Graphics_D3D11_State_SetFogStartEnd(0.0f, 1.0f);
  // FogDensity went straight into the cache above, and Graphics_D3D11_State_SetFogStartEnd sends
  // the fog words only when a bound changed, so this call is what makes sure the density reaches
  // the constants.
  Graphics_D3D11_State_UpdateFogConstants();
  const float none[4] = {0, 0, 0, 0};
  Graphics_D3D11_State_SetGlobalAmbient(none);
  return 0;
}

}  // namespace ViRer
