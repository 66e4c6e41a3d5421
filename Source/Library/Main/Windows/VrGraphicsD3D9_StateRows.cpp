// The dispatchers' Direct3D 9 rows that take the front end's records: each
// converts to the device's record and calls the state cache's setter.
#include <cstring>

#include "VrGraphics.h"
#include "VrGraphics_BackEnd.h"
#include "VrGraphicsD3D9_StateCache.h"
#include "VrMath.h"

namespace ViRer {

namespace {

D3DMATRIX ToDevice(const MATRIX& matrix) {
  D3DMATRIX out;
  std::memcpy(out.m, matrix.m, sizeof(out.m));
  return out;
}

D3DCOLORVALUE ToDevice(const float (&colour)[4]) { return {colour[0], colour[1], colour[2], colour[3]}; }

}  // namespace

int Graphics_D3D9_State_SetViewMatrix(const MATRIX* matrix) {
  if (!matrix) return -1;
  const D3DMATRIX device = ToDevice(*matrix);
  return Graphics_D3D9_State_SetViewMatrix(&device);
}

int Graphics_D3D9_State_SetWorldMatrix(const MATRIX* matrix) {
  if (!matrix) return -1;
  const D3DMATRIX device = ToDevice(*matrix);
  return Graphics_D3D9_State_SetWorldMatrix(&device);
}

int Graphics_D3D9_State_SetFogColor(int color) { return Graphics_D3D9_State_SetFogColor(static_cast<DWORD>(color)); }

int Graphics_D3D9_State_SetMaterial(const MATERIAL_PARAM* material) {
  if (!material) return -1;
  D3DMATERIAL9 device;
  device.Diffuse = ToDevice(material->Diffuse);
  device.Ambient = ToDevice(material->Ambient);
  device.Specular = ToDevice(material->Specular);
  device.Emissive = ToDevice(material->Emissive);
  device.Power = material->Power;
  return Graphics_D3D9_State_SetMaterial(&device);
}

}  // namespace ViRer
