// The Direct3D 11 forms of the model module's device-kind operations.
#pragma once

#include "Source/Library/Main/VrModel.h"
#include "platform/d3d11/D3D11.h"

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
// The device buffers of a shared-buffer record.
ID3D11Buffer* MDL_D3D11_SharedVertexBuffer(const MDL_SHARED_BUFFER* record);
ID3D11Buffer* MDL_D3D11_SharedIndexBuffer(const MDL_SHARED_BUFFER* record);
int MDL_D3D11_BuildBaseVertexBuffers(int baseHandle, int async);
// The first copy of a list (types 0 to 2) in its layout at `at`, the
// positions those of the instance mesh's shape work array.
void MDL_D3D11_WriteShapeVertices(const MDL_BASE_RECORD* base, const MDL_MESH_RECORD& mesh,
                                  const MDL_TRIANGLE_LIST_BASE_RECORD& list, BYTE* at);
// The shape refresh: the instance's changed shape meshes written into its
// type-3 shape positions and its own vertex buffers; 0, or -1 for an
// invalid handle.
int MDL_D3D11_RefreshShapeVertex(int modelHandle);
int MDL_D3D11_ReleaseBaseVertexBuffers(int baseHandle);
int MDL_D3D11_BuildInstanceShapeBuffers(MDL_INSTANCE_RECORD* model, int async);
int MDL_D3D11_ReleaseInstanceShapeBuffers(MDL_INSTANCE_RECORD* model);

// ---- Mesh drawing -------------------------------------------------------------
// What the shader choice of a mesh reads: vertex type (3 counts as 0),
// outline pass, depth-only drawing, drawing into a shadow map, alpha-test
// variant c, bump B, shadow maps in use L, fog mode F, material type g,
// second layer D (0 none, else its blend type + 1), toon gradation blends S
// and U, sphere kind J, lighting, enabled lights n of the six slots, the
// types of slots 0 to 2 (0 off), lights in use in the front end and the
// per-pixel-lighting setting.
struct MDL_D3D11_SHADER_INPUTS {
  int VertexType, Outline, DepthOnly, ShadowMapDraw;
  int AlphaTestVariant, Bump, ShadowMapsInUse, FogMode;
  int MaterialType, SecondLayer, ToonDiffuseBlend, ToonSpecularBlend, SphereKind;
  int Lighting, LightCount;
  int LightTypes[3];
  int FrontEndLightsInUse, PerPixelLighting;
};
// Slots of the model shader table, and the stage (1 per-pixel, 2 per-vertex).
struct MDL_D3D11_SHADER_CHOICE {
  int Vertex, Pixel, Stage;
};
// The light-set indices: K, the rank of the three light types among the
// non-increasing triples over 0 to 3, and K', that of their classes (0
// none, 1 point or spot, 2 directional) over 0 to 2; 0 for rising types.
void MDL_D3D11_LightSetRanks(const int types[3], int* k, int* kClass);
// The pair the inputs select; stage 1 only where its codes exist.
MDL_D3D11_SHADER_CHOICE MDL_D3D11_ChooseShaders(const MDL_D3D11_SHADER_INPUTS& in);
MDL_D3D11_SHADER_INPUTS MDL_D3D11_GatherShaderInputs(const MDL_MESH_RECORD* mesh, int vertexType, int outline);
// Sets the alpha-test reference, binds the chosen (or the user's) shaders
// and the input layout; 1 bound, 0 failed.
int MDL_D3D11_ShaderSetup(MDL_MESH_RECORD* mesh, int vertexType, int outline);
// Material, cull, factor colour, additive colour, blend, specular and
// vertex-colour flags; false for an invisible mesh (nothing changed).
bool MDL_D3D11_MaterialSetup(MDL_MESH_RECORD* mesh);
// The outline pass's material, width, cull mode and blend.
void MDL_D3D11_OutlineSetup(MDL_MESH_RECORD* mesh, float width);
// The blend mode of a mesh's draw and its code and keep-alpha flag; false
// for a mode that leaves the blend state as it is (5-9, 12, 13, above 14).
bool MDL_D3D11_BlendCode(int mode, int mulAlphaColour, int depthOnly, int keepDestAlpha, int* code, int* keepAlpha);
// Grows the model common buffer to hold `size` bytes (16 KiB headroom,
// rounded to 16); 0, or -1 with the buffer empty.
int MDL_D3D11_GrowCommonBuffer(unsigned int size);
void* MDL_D3D11_CommonBuffer();
unsigned int MDL_D3D11_CommonBufferSize();
// The frame matrix into the world rows of the 3D vertex constants.
void MDL_D3D11_WorldMatrixSetup(const float matrix[3][4], int shadowMap);
// The list's bones into the bone-matrix constants.
void MDL_D3D11_SkinMatrixSetup(const MDL_FRAME_RECORD* frame, const MDL_TRIANGLE_LIST_BASE_RECORD* list, int shadowMap);
// Blends a type-3 list on the processor into its cached vertex block and
// uploads it; 0, or -1 when memory runs out.
int MDL_D3D11_SoftwareSkinning(const MDL_FRAME_BASE_RECORD* frameBase, MDL_TRIANGLE_LIST_BASE_RECORD* list,
                               const MDL_FRAME_RECORD* frame, const MDL_TRIANGLE_LIST_RECORD* record);
// The texture-coordinate transform, the views of the pixel-shader slots
// and their samplers.
void MDL_D3D11_TextureSetup(MDL_MESH_RECORD* mesh);
// The view of a graph's texture, null for an invalid handle.
ID3D11ShaderResourceView* MDL_D3D11_GetGraphSRV(int graph);
// The white default texture's view (made when absent).
ID3D11ShaderResourceView* MDL_D3D11_GetDefaultWhiteSRV();
// A texture record's view: override, own graph, base replacement, base graph.
ID3D11ShaderResourceView* MDL_D3D11_GetTextureSRV(const MDL_TEXTURE_RECORD* texture);
// Draws a mesh's triangle lists (-1: all) and its toon outline.
int MDL_D3D11_DrawMesh(MDL_MESH_RECORD* mesh, int triangleList);
// Clears the mark that a type-3 list was blended for the current draw.
void MDL_D3D11_ClearProcessed(MDL_TRIANGLE_LIST_BASE_RECORD* list);

}  // namespace ViRer
