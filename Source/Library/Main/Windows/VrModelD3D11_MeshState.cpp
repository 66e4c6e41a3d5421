// The Direct3D 11 model mesh drawing's state: the material and outline
// state, the model common buffer, the world and bone matrices and the
// processor blending of type-3 lists.
#include <cstring>

#include "Source/Library/Main/VrGraphics.h"
#include "Source/Library/Main/VrGraphics_BackEnd.h"
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/VrModel_Skinning.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11_Light.h"
#include "Source/Library/Main/Windows/VrModelD3D11.h"

namespace ViRer {

namespace {

// Turns a mesh's material and blend fields into back-end state, writes its matrices into the
// vertex-stage constants, and keeps two kinds of working memory: one module-wide scratch buffer
// and a vertex block per type-3 list. Body and outline setup share the factor, additive and blend
// step, so a change there reaches both. Type-3 lists are blended in memory and then copied into
// the shared vertex buffer; a mark on the list stops a second pass until it is cleared. The
// scratch pointer must be fetched after the grow call and not kept, since a later grow may free
// it.
void* g_CommonBuffer = nullptr;
unsigned int g_CommonBufferSize = 0;

// Word of the first world-matrix row in the 3D vertex constants.
constexpr int kWorldRowsWord = 44;

void SetBackEndMaterial(const float diffuse[4], const float ambient[4], const float specular[4],
                        const float emissive[4], float power) {
  MATERIAL_PARAM material{};
  std::memcpy(material.Diffuse, diffuse, sizeof material.Diffuse);
  std::memcpy(material.Ambient, ambient, sizeof material.Ambient);
  std::memcpy(material.Specular, specular, sizeof material.Specular);
  std::memcpy(material.Emissive, emissive, sizeof material.Emissive);
  material.Power = power;
  // The front end's own material has just been displaced in the back end, so both flags are raised
  // along with the direct call.
  g_DrawState.MaterialChanged = 1;
  GD3D11.State.PrepareNeeded = 1;
  Graphics_D3D11_State_SetMaterial(&material);
}

// -1 on the mesh means no value of its own, so the material's parameter applies; 0 is a real value
// and is kept.
int BlendParamOf(const MDL_MESH_RECORD* mesh) {
  return mesh->BlendParam != -1 ? mesh->BlendParam : mesh->Material->BlendParam;
}

// Steps the material and the outline state share: factor colour, additive
// colour and blend.
void ApplyFactorAddAndBlend(const MDL_MESH_RECORD* mesh) {
  const MDL_MATERIAL_RECORD& material = *mesh->Material;
  // Opacity travels in the factor's alpha: a parameter of 128 with DrawOpacity 0.5 gives 128 * 0.5
  // / 255, about 0.25. The colour part stays 1.
  const float factor[4] = {1.0f, 1.0f, 1.0f, float(BlendParamOf(mesh)) * mesh->DrawOpacity / 255.0f};
  Graphics_D3D11_State_SetFactorColor(factor);
  SetDrawAdditiveColor(material.AddColour[0], material.AddColour[1], material.AddColour[2]);
  const int depthOnly = g_MDL.DrawMode == 1;
  int mode = mesh->BlendMode != -1 ? mesh->BlendMode : material.BlendMode;
  // Shadow-map and depth-only passes override both the mesh's and the material's mode with 0.
  if (g_D3D11Normal3DInputs.ShadowMapDraw || depthOnly) mode = 0;
  int code = 0, keepAlpha = 0;
  // A mode the table does not know leaves the blend state as the previous draw set it.
  if (MDL_D3D11_BlendCode(mode, mesh->Frame->Model->MulAlphaColour, depthOnly, g_DrawState.KeepTargetAlpha, &code,
                          &keepAlpha))
    Graphics_D3D11_State_SetBlendMode(code, 0, 1, 0, 0, 1, 0, 0, keepAlpha);
}

}  // namespace

// Maps a model blend mode to a back-end code: 1, 2 and 3 become 1, 2 and 16, or 17, 18 and 16 with
// mulAlphaColour set. For an unknown mode it returns false and writes neither output, so callers
// must initialise them or test the result.
bool MDL_D3D11_BlendCode(int mode, int mulAlphaColour, int depthOnly, int keepDestAlpha, int* code, int* keepAlpha) {
  switch (mode) {
    case 0: case 4: case 10: case 11: case 14:
      *code = mode;
      *keepAlpha = !depthOnly && keepDestAlpha ? 1 : 0;
      return true;
    case 1: *code = mulAlphaColour ? 17 : 1; break;
    case 2: *code = mulAlphaColour ? 18 : 2; break;
    case 3: *code = 16; break;
    default: return false;
  }
  *keepAlpha = keepDestAlpha;
  return true;
}

// False means the mesh is invisible. That is decided before the first state call, so a rejected
// mesh leaves the back end untouched and the caller can simply skip it.
bool MDL_D3D11_MaterialSetup(MDL_MESH_RECORD* mesh) {
  const MDL_MATERIAL_RECORD& material = *mesh->Material;
  float colours[4][4];
  const float* source[4] = {material.Diffuse, material.Ambient, material.Specular, material.Emissive};
  if (mesh->DrawColourScaleActive) {
    // The test is on the product, so a zero scale hides an opaque material. Written as a negated
    // comparison, it also rejects NaN.
    if (!(mesh->DrawColourScale[3] * material.Diffuse[3] > 1e-7f)) return false;
    // The 16 scales lie in the order of the source table, four per colour: emissive green (k = 3,
    // c = 1) takes DrawColourScale[13].
    for (int k = 0; k < 4; ++k)
      for (int c = 0; c < 4; ++c) colours[k][c] = mesh->DrawColourScale[4 * k + c] * source[k][c];
  } else {
    if (!(material.Diffuse[3] > 1e-7f)) return false;
    for (int k = 0; k < 4; ++k) std::memcpy(colours[k], source[k], sizeof colours[k]);
  }
  std::memcpy(g_GraphicsMaterialExtra, material.TypeParams, sizeof material.TypeParams);
  SetBackEndMaterial(colours[0], colours[1], colours[2], colours[3], material.Power);
  Graphics_D3D11_State_SetCullMode(g_D3D11Normal3DInputs.ShadowMapDraw ? 0 : mesh->Base->CullMode);
  ApplyFactorAddAndBlend(mesh);
  const MDL_MESH_BASE_RECORD& base = *mesh->Base;
  // Specular is judged on the scaled colours, so a scale of zero turns it off unless the vertices
  // supply their own. Alpha is not looked at.
  const bool specular = base.UseVertexSpecular || colours[2][0] > 1e-5f || colours[2][1] > 1e-5f ||
                        colours[2][2] > 1e-5f;
  Graphics_D3D11_State_SetSpecularEnable(specular ? 1 : 0);
  Graphics_D3D11_State_SetDiffuseFromVertex(base.UseVertexDiffuse);
  Graphics_D3D11_State_SetSpecularFromVertex(base.UseVertexSpecular);
  return true;
}

// The outline colour goes in as diffuse with alpha 1 and the other colours zero; transparency
// still comes from the factor colour. Cull mode 2 is set whatever the mesh's own mode is, and the
// width is passed to the vertex stage.
void MDL_D3D11_OutlineSetup(MDL_MESH_RECORD* mesh, float width) {
  const MDL_MATERIAL_RECORD& material = *mesh->Material;
  const float diffuse[4] = {material.OutlineColour[0], material.OutlineColour[1], material.OutlineColour[2], 1.0f};
  const float zero[4] = {};
  SetBackEndMaterial(diffuse, zero, zero, zero, 0.0f);
  Graphics_D3D11_State_SetModelVertexParam(width);
  Graphics_D3D11_State_SetCullMode(2);
  ApplyFactorAddAndBlend(mesh);
  Graphics_D3D11_State_SetSpecularEnable(0);
}

// Returns 0 when the buffer already suffices or was replaced, -1 when allocation fails. Growing
// discards the old contents and invalidates earlier pointers. A request for 0 bytes succeeds even
// with no buffer, leaving the pointer null.
int MDL_D3D11_GrowCommonBuffer(unsigned int size) {
  if (size <= g_CommonBufferSize) return 0;
  FreeTrackedMemory(g_CommonBuffer);
  g_CommonBuffer = nullptr;
  // The size is cleared with the pointer, so after a failed allocation the next call tries again
  // instead of reporting room that is gone.
  g_CommonBufferSize = 0;
  // Adds 16384 spare bytes and rounds up to a multiple of 16, so slightly larger requests need no
  // new allocation: 100 becomes 16496. The sum is 64-bit so that it cannot wrap; a result beyond
  // 32 bits counts as a failed allocation.
  const unsigned long long rounded = (static_cast<unsigned long long>(size) + 16399) / 16 * 16;
  g_CommonBuffer = rounded > 0xFFFFFFFFull ? nullptr : AllocTrackedMemory(size_t(rounded), "VrModelD3D11", __LINE__);
  if (!g_CommonBuffer) {
    WriteLogFmtUTF16LE(u"モデル処理用の汎用バッファの作成に失敗しました( サイズ %d byte )\n", int(rounded));
    return -1;
  }
  g_CommonBufferSize = unsigned(rounded);
  return 0;
}

void* MDL_D3D11_CommonBuffer() { return g_CommonBuffer; }
unsigned int MDL_D3D11_CommonBufferSize() { return g_CommonBufferSize; }

int MDL_D3D11_TerminateDevice() {
  FreeTrackedMemory(g_CommonBuffer);
  g_CommonBuffer = nullptr;
  g_CommonBufferSize = 0;
  return 0;
}

// The tree keeps its frame and bone matrices in float, so the matrices are
// copied as they are; the shadow-map flag matters only to double matrices.
void MDL_D3D11_WorldMatrixSetup(const float matrix[3][4], int) {
  // Twelve consecutive words from 44 to 55, row by row; the last element of row 1 lands in word
  // 51.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) D3D11_WriteConstantWord(CB_VERTEX_BASE, kWorldRowsWord + 4 * r + c, matrix[r][c]);
}

void MDL_D3D11_SkinMatrixSetup(const MDL_FRAME_RECORD* frame, const MDL_TRIANGLE_LIST_BASE_RECORD* list, int) {
  const float* table[MDL_MAX_DRAW_MATRICES];
  const MDL_BONE_SET bones = MDL_BuildBoneTable(frame, list, table);
  static const float kZero[12] = {};
  // Each bone takes twelve words, so bone 5 fills words 60 to 71. A missing matrix is written as
  // zeros, which overwrites whatever an earlier list left in that place.
  for (int k = 0; k < bones.Count; ++k) {
    const float* m = bones.Matrices[k] ? bones.Matrices[k] : kZero;
    for (int w = 0; w < 12; ++w) D3D11_WriteConstantWord(CB_VERTEX_MODEL, 12 * k + w, m[w]);
  }
}

namespace {

// The cached vertex block of a type-3 list in the model vertex layout.
BYTE* CachedTypeThreeBlock(MDL_TRIANGLE_LIST_BASE_RECORD* list) {
  // Built on first use and then reused; the field is set only once the block is filled, so a
  // failed allocation is retried on the next call.
  if (list->WorkBlock) return static_cast<BYTE*>(list->WorkBlock);
  const int stride = list->SharedBuffer->VertexStride;
  BYTE* block = static_cast<BYTE*>(
      AllocTrackedMemoryZero(size_t(list->VertexCount) * size_t(stride), "VrModelD3D11", __LINE__));
  if (!block) return nullptr;
  const MDL_MESH_BASE_RECORD& mesh = *list->Mesh;
  const bool tangent = mesh.Material->NormalMap != 0;
  MDL_VERTEX_SOURCE source{};
  for (int v = 0; v < list->VertexCount; ++v) {
    MDL_LoadVertexRecord(*list, v, &source);
    const MDL_MESH_VERTEX* m = MDL_MeshVertexOf(*list, v);
    const MDL_NORMAL_ENTRY& normal = mesh.Frame->Normals[m->NormalIndex];
    // The texture coordinates follow directly after the fixed part of the mesh vertex, two floats
    // per set here. With a single set, the second pointer repeats the first.
    const float* uv = reinterpret_cast<const float*>(m + 1);
    const float* uv0 = mesh.UVSetCount >= 1 ? uv : nullptr;
    const float* uv1 = mesh.UVSetCount >= 2 ? uv + 2 : uv0;
    BYTE* at = block + size_t(v) * size_t(stride);
    MDL_D3D11_WriteVertex(at, source.Position, normal.Normal, m->Diffuse, m->Specular, uv0, uv1,
                          tangent ? normal.Tangent : nullptr, tangent ? normal.Binormal : nullptr, nullptr, nullptr,
                          nullptr, nullptr);
  }
  list->WorkBlock = block;
  return block;
}

// The first byte of the SystemVertices pointer field serves as a flag on this path, so the field
// must not be read or freed as a pointer while the mark is set.
BYTE& ProcessedMark(MDL_TRIANGLE_LIST_BASE_RECORD* list) { return *reinterpret_cast<BYTE*>(&list->SystemVertices); }

}  // namespace

void MDL_D3D11_ClearProcessed(MDL_TRIANGLE_LIST_BASE_RECORD* list) { ProcessedMark(list) = 0; }

// Returns -1 only when the vertex block cannot be allocated, and the list then stays unmarked.
// Already marked lists and lists without a shared buffer return 0 with nothing done.
int MDL_D3D11_SoftwareSkinning(const MDL_FRAME_BASE_RECORD*, MDL_TRIANGLE_LIST_BASE_RECORD* list,
                               const MDL_FRAME_RECORD* frame, const MDL_TRIANGLE_LIST_RECORD* record) {
  if (ProcessedMark(list)) return 0;
  if (!list->SharedBuffer) return 0;
  BYTE* block = CachedTypeThreeBlock(list);
  if (!block) return -1;
  const int stride = list->SharedBuffer->VertexStride;
  MDL_SKIN_JOB job{};
  // Blending reads the list's source data and writes to the cached block, so repeated passes start
  // from unblended vertices and do not accumulate.
  job.Source = MDL_AlignVertexStart(list->VertexData.Block);
  job.Layout = MDL_SkinLayout(list);
  job.VertexCount = list->VertexCount;
  job.Bones = MDL_FrameBoneSet(frame);
  // Packed triples of floats, hence the stride of 12, as the shape refresh stores them.
  job.Positions = record ? static_cast<const BYTE*>(record->ShapePositions) : nullptr;
  job.PositionStride = 12;
  job.Out = block;
  job.OutStride = stride;
  MDL_SkinVertices(job);
  ProcessedMark(list) = 1;
  ID3D11Buffer* buffer = MDL_D3D11_SharedVertexBuffer(list->SharedBuffer);
  if (buffer) {
    // For a buffer the box counts bytes in its left and right fields: base vertex 100, 50 vertices
    // and stride 48 replace bytes 4800 up to 7200. Other lists' vertices in the shared buffer stay
    // as they are.
    const UINT left = UINT(list->BaseVertex) * UINT(stride);
    const D3D11_BOX box{left, 0, 0, left + UINT(list->VertexCount) * UINT(stride), 1, 1};
    D3D11Ctx_UpdateSubresource(buffer, 0, &box, block, 0, 0);
  }
  return 0;
}

}  // namespace ViRer
