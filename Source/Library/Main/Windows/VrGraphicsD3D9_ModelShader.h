// The Direct3D 9 back end's model shaders: the four model shader indices
// turned into a vertex and a pixel code of the model shader table, the
// shaders made from those codes on first use, and their binding.
#pragma once

namespace ViRer {

// Codes of the model shader table (Shaders/D3D9ModelPack.txt).
inline constexpr int D3D9_MODEL_VS_BODY = 0;       // [light set 20][specular 2][fog 4][bump 2][skin 3]
inline constexpr int D3D9_MODEL_VS_OUTLINE = 960;  // [fog 4][skin 3]
inline constexpr int D3D9_MODEL_PS_LIT = 972;      // [specular 2][specular map 2][second layer 5]
inline constexpr int D3D9_MODEL_PS_TOON1 = 992;    // [specular 2][specular map 2][diffuse blend 2][specular blend 2]
inline constexpr int D3D9_MODEL_PS_TOON2 = 1008;   // [specular 2][specular map 2][sphere map 3]
inline constexpr int D3D9_MODEL_PS_UNLIT = 1020;   // [specular 2][second layer 5][material type 6]
inline constexpr int D3D9_MODEL_CODE_NUM = 1080;

// The codes of four indices and the three-light set the vertex index
// names; false when the indices name no code (shadow maps in use, drawing
// into a shadow map, digits out of range or not belonging together).
struct D3D9_MODEL_SHADER_CHOICE {
  int VertexCode;
  int PixelCode;
  int LightSet;  // the three-light combination number of the vertex index
};
bool Graphics_D3D9_ModelShader_Choose(int vertexIndex, int formatIndex, int pixelIndex, int perPixelIndex,
                                      D3D9_MODEL_SHADER_CHOICE* choice);

// Binds the model shaders of the four indices: 1, or 0 when that is not
// possible (no programmable shaders, indices that name no code, lights the
// vertex index does not describe or more than three lights in use, the
// front end's lighting off for a lit or toon body, a code that does not
// compile), after which the mesh draw takes its processor
// path.  The per-vertex-lighting pixel index chooses the pixel shader; the
// per-pixel-lighting index is not read.
int Graphics_D3D9_ModelShader_Bind(int vertexIndex, int formatIndex, int pixelIndex, int perPixelIndex);

// Releases the shaders made and the expanded table.
int Graphics_D3D9_ModelShader_ReleaseAll();

// How many codes from `firstCode` up to `endCode` have their shader made
// (each is made on its first successful bind): which forms have drawn.
int Graphics_D3D9_ModelShader_MadeCount(int firstCode, int endCode);

}  // namespace ViRer
