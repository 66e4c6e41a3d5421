// The device kind every dispatcher switches on.
#pragma once

#include "VrGraphics.h"

namespace ViRer {

inline int DispatchDeviceKind() { return g_GraphicsSystem.DeviceKind; }

}  // namespace ViRer
