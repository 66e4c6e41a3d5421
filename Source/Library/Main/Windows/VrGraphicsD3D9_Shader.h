// The Direct3D 9 back end's shaders: the packed shader texts expanded into
// archives, the library's shader objects made from them, and the model
// code's shader variants.
#pragma once

#include "Source/Library/Main/Windows/VrGraphicsD3D9_StateCache.h"

namespace ViRer {

// A packed shader text: the library's Base64 text of LZ-packed data,
// decoded in place the first time it is used.  Null text: an empty pack.
struct D3D9_SHADER_PACK {
  char* Text;
  int Decoded;
};
// Pack 1, the base shaders: a keyed archive of shader blobs by file name.
extern D3D9_SHADER_PACK g_D3D9BaseShaderPack;
// Packs 2 (a code table of 512 entries) and 3 (an archive): the image
// filters' pixel shaders.
extern D3D9_SHADER_PACK g_D3D9FilterCodePack;
extern D3D9_SHADER_PACK g_D3D9FilterArchivePack;
inline constexpr int D3D9_FILTER_CODE_NUM = 512;
// The model shader table (VrGraphicsD3D9_ModelShader).
extern D3D9_SHADER_PACK g_D3D9ModelShaderPack;
// Decodes a pack's text (once) and expands it into new tracked memory; an
// empty pack gives no memory and succeeds.
bool Graphics_D3D9_ExpandShaderPack(D3D9_SHADER_PACK& pack, void** image, unsigned long long* size);

int Graphics_D3D9_UnpackShaderPack();
int Graphics_D3D9_ReleaseShaderPack();
int Graphics_D3D9_Shader_Setup();
int Graphics_D3D9_Shader_ReleaseAll();
// Numbers the light-type combinations (done once, by the first unpack).
void Graphics_D3D9_Shader_FillIndexTables();

}  // namespace ViRer
