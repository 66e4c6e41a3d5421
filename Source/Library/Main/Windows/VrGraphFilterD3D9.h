// What the Direct3D 9 filter bodies share: the filter shaders by table
// entry, loaded from the back end's filter archive.
#pragma once

#include "Source/Library/Main/VrGraphFilter_Internal.h"

namespace ViRer {

// A shader handle made from the filter archive member of that name, or -1.
int Filter_D3D9_LoadShader(const char* fileName, int kind);
// The shader of a table entry, loaded on first use (the handle's user data
// is the entry); -1 with one log line when there is none.
int Filter_D3D9_FetchShader(int entry);

}  // namespace ViRer
