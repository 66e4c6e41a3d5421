// What the Direct3D 11 filter bodies share: the shader fetch by table
// entry, the filter constants and the drawing of one pass.
#pragma once

#include "Source/Library/Main/VrGraphFilter_Internal.h"

namespace ViRer {

// The shader of a table entry, loaded from the filter archive on first use
// (the handle's user data is the entry); -1 with one log line when the
// member is missing.
int Filter_D3D11_FetchShader(int entry);
// A shader handle made from the archive member of that name, or -1.
int Filter_D3D11_LoadShader(const char* fileName, int kind);
// Writes floats from float `first` on into the filter constants.
void Filter_D3D11_SetConstants(int first, const float* values, int count);
// Sends the changed filter constants to the device.
void Filter_D3D11_UpdateConstants();
int Filter_D3D11_DrawPass(int pixelShader, GRAPH_FILTER_JOB* job, int bilinear, int divisor, int secondGraph,
                          int secondUsesDepth, const float* vertices, int thirdGraph, int thirdWraps);
// Fetch, constants, one pass: 0 whatever the pass drew, -1 without a
// device or shader.
int Filter_D3D11_RunColorPass(GRAPH_FILTER_JOB* job, int entry, const float* constants, int count, int bilinear,
                              int secondGraph);
// The size of the texture holding a pass end point.
int Filter_D3D11_TextureSize(int handle, int* width, int* height);
// The work texture of the cache entry (float flag, size class, slot).
int Filter_D3D11_GetWorkTexture(int floatFlag, int width, int height, int slot);

inline constexpr int FILTER_WORK_TEXTURE_NUM = 1296;
extern int g_D3D11WorkTextureCache[FILTER_WORK_TEXTURE_NUM];

}  // namespace ViRer
