// The Direct3D 9 vertex declarations: ten fixed ones by vertex-format
// index, two for the 3D shader path, and the model declarations by bump,
// skinning and extra texture sets.
#pragma once

#include <vector>

#include "Source/Library/Main/Windows/VrGraphicsD3D9_StateCache.h"

namespace ViRer {

int Graphics_D3D9_CreateVertexDeclarations();
int Graphics_D3D9_ReleaseVertexDeclarations();
// The elements of a fixed declaration (0..11) or a model declaration, the
// end marker included.
std::vector<D3DVERTEXELEMENT9> Graphics_D3D9_FixedDeclarationElements(int index);
std::vector<D3DVERTEXELEMENT9> Graphics_D3D9_ModelDeclarationElements(int bump, int skinning, int extraSets);

}  // namespace ViRer
