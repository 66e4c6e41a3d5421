// The Direct3D 9 forms of the model module's device-kind operations.
#pragma once

#include "Source/Library/Main/VrModel.h"

namespace ViRer {

// The render state of a model draw.
int MDL_D3D9_SetupDrawState(MDL_INSTANCE_RECORD* model);
int MDL_D3D9_TerminateTriangleListDevice(MDL_TRIANGLE_LIST_BASE_RECORD* list);

}  // namespace ViRer
