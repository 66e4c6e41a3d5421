// The Direct3D 11 forms of the model module's device-kind operations.
#pragma once

#include "Source/Library/Main/VrModel.h"

namespace ViRer {

// The render state of a model draw.
int MDL_D3D11_SetupDrawState(MDL_INSTANCE_RECORD* model);
// The front end's world matrix back to the device.
int MDL_D3D11_EndDrawState();
int MDL_D3D11_TerminateTriangleListDevice(MDL_TRIANGLE_LIST_BASE_RECORD* list);
int MDL_D3D11_TerminateDevice();

}  // namespace ViRer
