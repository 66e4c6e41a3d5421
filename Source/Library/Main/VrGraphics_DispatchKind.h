// The device kind every dispatcher switches on.
#pragma once

#include "Source/Library/Main/VrGraphics_Internal.h"

namespace ViRer {

inline int DispatchDeviceKind() { return g_GraphicsSystem.DeviceKind; }

}  // namespace ViRer
