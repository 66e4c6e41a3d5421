// What the Direct3D 9 filter bodies share: the filter shaders by table
// entry, loaded from the back end's filter archive, and the work textures.
#pragma once

#include "Source/Library/Main/VrGraphFilter_Internal.h"

namespace ViRer {

// A shader handle made from the filter archive member of that name, or -1.
int Filter_D3D9_LoadShader(const char* fileName, int kind);
// The shader of a table entry, loaded on first use (the handle's user data
// is the entry); -1 with one log line when there is none.
int Filter_D3D9_FetchShader(int entry);
// The work texture of the cache entry (float flag, channel bits, size
// class, slot); a float one has four channels of 16 or 32 bits.
int Filter_D3D9_GetWorkTexture(int floatFlag, int channelBits, int width, int height, int slot);

inline constexpr int FILTER_D3D9_WORK_TEXTURE_NUM = 2592;
extern int g_D3D9WorkTextureCache[FILTER_D3D9_WORK_TEXTURE_NUM];

}  // namespace ViRer
