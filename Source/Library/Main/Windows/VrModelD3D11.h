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

// ---- Vertex buffers ----------------------------------------------------------
// Bytes per vertex of the model layout: 64, plus 24 with tangents, plus 20
// for four bone weights (skin kind 1) or 40 for eight (kind 2).
int MDL_D3D11_VertexStride(int tangent, int skin);
// One vertex of the model layout at `at`, which moves past it: position,
// normal, the two colours (blue, green, red, alpha in; red, green, blue,
// alpha out), both texture coordinates (null: 0, 0) followed by 1.0, 1.0,
// then each of tangent, binormal, bone indices 0-3 (times 3), weights 0-3,
// bone indices 4-7 and weights 4-7 that is not null.
void MDL_D3D11_WriteVertex(BYTE*& at, const float* position, const float* normal, const BYTE* diffuse,
                           const BYTE* specular, const float* uv0, const float* uv1, const float* tangent,
                           const float* binormal, const BYTE* bones0, const float* weights0, const BYTE* bones1,
                           const float* weights1);
int MDL_D3D11_BuildBaseVertexBuffers(int baseHandle, int async);
int MDL_D3D11_ReleaseBaseVertexBuffers(int baseHandle);
int MDL_D3D11_BuildInstanceShapeBuffers(MDL_INSTANCE_RECORD* model, int async);
int MDL_D3D11_ReleaseInstanceShapeBuffers(MDL_INSTANCE_RECORD* model);

}  // namespace ViRer
