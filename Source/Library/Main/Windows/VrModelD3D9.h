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
// The front end draws through the device and the device has shader model
// 2.0 (either of its two flags).
bool MDL_D3D9_DeviceHasShaderModel2();
// The first copy of a list (types 0 to 2) in its layout at `out`, the
// positions those of the instance mesh's shape work array.
void MDL_D3D9_WriteShapeVertices(const MDL_BASE_RECORD* base, const MDL_MESH_RECORD& mesh,
                                 const MDL_TRIANGLE_LIST_BASE_RECORD& list, BYTE* out);
int MDL_D3D9_ReleaseBaseVertexBuffers(int baseHandle);
int MDL_D3D9_BuildInstanceShapeBuffers(MDL_INSTANCE_RECORD* model, int async);
int MDL_D3D9_ReleaseInstanceShapeBuffers(MDL_INSTANCE_RECORD* model);
}  // namespace ViRer
struct IDirect3DVertexBuffer9;
struct IDirect3DIndexBuffer9;
namespace ViRer {
// The hardware buffers of a shared buffer, null when it has none.
IDirect3DVertexBuffer9* MDL_D3D9_SharedVertexBuffer(const MDL_SHARED_BUFFER* shared);
IDirect3DIndexBuffer9* MDL_D3D9_SharedIndexBuffer(const MDL_SHARED_BUFFER* shared);
// The 16-byte texture sets of a mesh's hardware vertices (one UV set is
// written twice).
int MDL_D3D9_TextureSlots(const MDL_MESH_BASE_RECORD* mesh);

// ---- Mesh drawing, fixed form -------------------------------------------------
// The model stage record of a mesh draw is the back end's blend description.
struct GRAPHICS_D3D9_BLEND_INFO;
}  // namespace ViRer
struct IDirect3DBaseTexture9;
namespace ViRer {

// first then second, as one transform (first applied first), each a 3x4
// double matrix in the transposed three-row form: row i holds column i of
// the 4x4 matrix, its element 3 the translation.  Each element of out is
// written as it is computed, so out must be distinct from both inputs.
// Returns out.
double* MultiplyMatrix3x4D(double out[12], const double first[12], const double second[12]);

// The shape refresh: the instance's changed shape meshes written into its
// own vertex buffers (locked with discard) and into the positions of its
// copy of the lists' source vertices; 0, or -1 for an invalid handle.
int MDL_D3D9_RefreshShapeVertex(int modelHandle);

// Channels scaled so that the largest becomes 1 ((1, 1, 1) for black and
// for grey).
void ColourToMaxBrightness(float red, float green, float blue, float* outRed, float* outGreen, float* outBlue);

// The processor toon lighting lights the first lights in use, as many as the
// back end keeps vertex-shader light blocks for.
inline constexpr int MDL_D3D9_TOON_LIGHT_MAX = 4;
int MDL_D3D9_ToonLightCount();
// Lights the list's system-memory vertices of a toon material (types 1 and
// 2): colours and gradation coordinates.  world: a 4x4 row-vector matrix
// the positions and normals are taken through, or null.
void MDL_D3D9_ToonLighting(MDL_TRIANGLE_LIST_BASE_RECORD* list, int normalise, const float (*world)[4]);

// Bytes of a system-memory vertex: position, normal, the two colours, then
// the UV sets and two more 16-byte texture entries.
int MDL_D3D9_SystemVertexSize(int uvSetCount);
// false when memory runs out.
bool MDL_D3D9_SetupSystemVertices(MDL_TRIANGLE_LIST_BASE_RECORD* list);
bool MDL_D3D9_SetupOutlineVertices(MDL_TRIANGLE_LIST_BASE_RECORD* list);
// The 16-byte outline entries of the list's work block (position, colour),
// null before it is made.
BYTE* MDL_D3D9_OutlineEntries(const MDL_TRIANGLE_LIST_BASE_RECORD* list);

// A graph handle in a stage's texture field (none for 0 or below).
IDirect3DBaseTexture9* MDL_D3D9_GraphField(int graph);
struct GRAPHICS_D3D9_STAGE_INFO;
GRAPHICS_D3D9_STAGE_INFO MDL_D3D9_Stage(int graph, int coordIndex, short colourOp, short colour1, short colour2,
                                        short alphaOp, short alpha1, short alpha2);
// The mesh's blend mode (its own, else the material's) and factor colour.
int MDL_D3D9_BlendModeOf(const MDL_MESH_RECORD* mesh);
DWORD MDL_D3D9_FactorColour(const MDL_MESH_RECORD* mesh);
// The header's fixed words, alpha test and factor colour from the mesh.
void MDL_D3D9_SetHeader(GRAPHICS_D3D9_BLEND_INFO* info, const MDL_MESH_RECORD* mesh);
// The blend fields of a body draw and of an outline draw by blend mode.
void MDL_D3D9_SetMaterialBlend(GRAPHICS_D3D9_BLEND_INFO* info, int mode, int mulAlphaColour);
void MDL_D3D9_SetOutlineBlend(GRAPHICS_D3D9_BLEND_INFO* info, int mode);
// The factor stage at `stage` when the factor colour is not 0xFFFFFFFF;
// the next free stage.
int MDL_D3D9_AddFactorStage(GRAPHICS_D3D9_BLEND_INFO* info, int stage, int blendMode);
// A disabling stage at `stage`, which ends the record's stages.
int MDL_D3D9_EndStages(GRAPHICS_D3D9_BLEND_INFO* info, int stage);
// The graph of texture `index` of the instance: its override, its own
// graph, the base's replacement, else the base's graph; -1 for none.
int MDL_D3D9_TextureGraph(const MDL_INSTANCE_RECORD* model, int index);
// The material and draw state of a mesh, the blend header, and the
// material's offsets added to the four shader indices; false when the mesh
// is invisible.
bool MDL_D3D9_MaterialSetup(int* p, int* q, int* r, int* s, GRAPHICS_D3D9_BLEND_INFO* info, MDL_MESH_RECORD* mesh,
                            int* specular);
// The texture stages of the mesh's material, applied: with shaderForm the
// textures the model shaders sample, else the fixed-function cascade.
void MDL_D3D9_TextureSetup(MDL_BASE_RECORD* base, GRAPHICS_D3D9_BLEND_INFO* info, MDL_MESH_RECORD* mesh,
                           int shaderForm, int specular);
// The UV scale of the first diffuse layer counts (differs from 1 by more
// than 1e-4); then the texture transform is the frame's (or the identity)
// with elements (0, 0) and (1, 1) scaled.
bool MDL_D3D9_UVScaleCounts(const MDL_MESH_RECORD* mesh);
void MDL_D3D9_TextureTransform(const MDL_MESH_RECORD* mesh, float out[4][4]);
void MDL_D3D9_OutlineSetup(GRAPHICS_D3D9_BLEND_INFO* info, MDL_MESH_RECORD* mesh, float width);
void MDL_D3D9_OutlineTextureSetup(MDL_BASE_RECORD* base, GRAPHICS_D3D9_BLEND_INFO* info, MDL_MESH_RECORD* mesh,
                                  int shaderForm);

}  // namespace ViRer
