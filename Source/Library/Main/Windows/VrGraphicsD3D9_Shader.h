// The Direct3D 9 back end's shaders: the packed shader texts expanded into
// archives, the library's shader objects made from them, and the model
// code's shader variants.
#pragma once

#include "VrGraphicsD3D9_StateCache.h"

namespace ViRer {

int Graphics_D3D9_UnpackShaderPack();
int Graphics_D3D9_ReleaseShaderPack();
int Graphics_D3D9_Shader_Setup();
int Graphics_D3D9_Shader_SelectModelShaders(int vertexVariant, int lightVertexVariant, int pixelVariant,
                                            int lightPixelVariant);
int Graphics_D3D9_Shader_ReleaseAll();
// Numbers the light-type combinations (done once, by the first unpack).
void Graphics_D3D9_Shader_FillIndexTables();

}  // namespace ViRer
