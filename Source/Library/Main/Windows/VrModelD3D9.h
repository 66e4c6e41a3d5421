// The Direct3D 9 forms of the model module's device-kind operations.
#pragma once

#include "Source/Library/Main/VrModel.h"

namespace ViRer {

// The render state of a model draw.
int MDL_D3D9_SetupDrawState(MDL_INSTANCE_RECORD* model);
int MDL_D3D9_TerminateTriangleListDevice(MDL_TRIANGLE_LIST_BASE_RECORD* list);

// ---- Vertex buffers ----------------------------------------------------------
// Bytes per vertex of a model layout: position, bone indices and weights
// (skin kind 1: four, 2: eight), tangent and binormal, normal, the two
// colours and `slot` texture sets of 16 bytes.
int MDL_D3D9_VertexStride(int tangent, int skin, int slot);
// 0 without a device of shader model 2.0, which then keeps no buffers.
int MDL_D3D9_BuildBaseVertexBuffers(int baseHandle, int async);
int MDL_D3D9_ReleaseBaseVertexBuffers(int baseHandle);
int MDL_D3D9_BuildInstanceShapeBuffers(MDL_INSTANCE_RECORD* model, int async);
int MDL_D3D9_ReleaseInstanceShapeBuffers(MDL_INSTANCE_RECORD* model);

}  // namespace ViRer
