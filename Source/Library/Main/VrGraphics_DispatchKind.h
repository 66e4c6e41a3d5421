// What the dispatchers share: the call of the Direct3D 11 operation, the
// Direct3D 9 least form, or the value without a device.
#pragma once

#include "VrGraphics.h"
#include "VrGraphicsD3D9.h"

namespace ViRer {

inline int DispatchDeviceKind() { return g_GraphicsSystem.DeviceKind; }

// The Direct3D 11 call, the Direct3D 9 stand-in, or `otherwise` without a
// device.
template <class Call>
int OnDevice(Call call, int otherwise = 0) {
  switch (DispatchDeviceKind()) {
    case GRAPHICS_DEVICE_D3D11: return call();
    case GRAPHICS_DEVICE_D3D9: return Graphics_D3D9_NoDevice();
    default: return otherwise;
  }
}

// The forwarding entries whose setter's result is not passed on.
template <class Call>
int Forward(Call call) {
  OnDevice(call);
  return 0;
}

}  // namespace ViRer
