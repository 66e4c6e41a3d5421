// The Direct3D 11 model vertex buffers: the shared buffers of a base in the
// model vertex layout, and an instance's own buffers of its shape meshes.
#include <cstring>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D11.h"
#include "Source/Library/Main/Windows/VrModelD3D11.h"

namespace ViRer {

namespace {

// Fills a base's shared vertex and index buffers and makes or releases an instance's own shape
// buffers. For the shared ones, CreateRecord makes two device buffers and zeroed memory copies,
// FillList writes each list into the copies, and FinishRecord uploads and frees them, so they need
// that order. Shared and shape vertices both go through WriteCopy and MDL_D3D11_WriteVertex, which
// keeps their layout the same. The pointer pair declared here is what a record's DevicePart holds.
struct D3D11_SHARED_PART {
  ID3D11Buffer* VertexBuffer;
  ID3D11Buffer* IndexBuffer;
};
D3D11_SHARED_PART& PartOf(const MDL_SHARED_BUFFER* record) { return *static_cast<D3D11_SHARED_PART*>(record->DevicePart); }

}  // namespace

ID3D11Buffer* MDL_D3D11_SharedVertexBuffer(const MDL_SHARED_BUFFER* record) { return PartOf(record).VertexBuffer; }
ID3D11Buffer* MDL_D3D11_SharedIndexBuffer(const MDL_SHARED_BUFFER* record) { return PartOf(record).IndexBuffer; }

namespace {

// Rigid lists of an instanced base get skin kind 1, since each copy needs a bone index to find its
// own matrix. Type 3 gets 0 because its blending runs on the processor and the shader needs no
// weights. A type above 3 returns false and leaves the key unwritten.
bool LayoutKey(const MDL_BASE_RECORD* base, const MDL_TRIANGLE_LIST_BASE_RECORD* list, MDL_LAYOUT_KEY* key) {
  if (list->VertexType > 3) return false;
  static const int kSkin[4] = {0, 1, 2, 0};
  key->Skin = list->VertexType == 0 && base->InstancedDraw ? 1 : kSkin[list->VertexType];
  key->Tangent = list->Mesh->Material->NormalMap != 0;
  key->Slot = 2;
  return true;
}

ID3D11Buffer* CreateBuffer(UINT bytes, UINT bind, int async) {
  const D3D11_BUFFER_DESC desc{bytes, D3D11_USAGE_DEFAULT, bind, 0, 0, 0};
  ID3D11Buffer* buffer = nullptr;
  return D3D11Dev_CreateBuffer_ASync(&desc, nullptr, &buffer, async) < 0 ? nullptr : buffer;
}

// With 1000 vertices, tangents and four weights the stride is 64 + 24 + 20 = 108 and the vertex
// block 108000 bytes; indices take 2 bytes each. A failure returns -1 at once and leaves the
// pieces already made in the record, where ReleaseRecord finds them.
int CreateRecord(MDL_SHARED_BUFFER* record, const MDL_LAYOUT_KEY& key, int async) {
  record->VertexStride = MDL_D3D11_VertexStride(key.Tangent, key.Skin);
  const size_t vertexBytes = size_t(record->VertexCount) * size_t(record->VertexStride);
  const size_t indexBytes = size_t(record->IndexCount) * 2;
  D3D11_SHARED_PART& part = PartOf(record);
  if (!(part.VertexBuffer = CreateBuffer(UINT(vertexBytes), D3D11_BIND_VERTEX_BUFFER, async))) return -1;
  if (!(record->VertexData = AllocTrackedMemoryZero(vertexBytes, "VrModelD3D11", __LINE__))) return -1;
  if (!(part.IndexBuffer = CreateBuffer(UINT(indexBytes), D3D11_BIND_INDEX_BUFFER, async))) return -1;
  if (!(record->IndexData = AllocTrackedMemoryZero(indexBytes, "VrModelD3D11", __LINE__))) return -1;
  return 0;
}

bool HasBuffers(const MDL_SHARED_BUFFER* record) {
  return PartOf(record).VertexBuffer != nullptr && PartOf(record).IndexBuffer != nullptr;
}

// Clearing the pointers lets ReleaseRecord run after FinishRecord without freeing the copies
// twice.
void FreeCopies(MDL_SHARED_BUFFER* record) {
  FreeTrackedMemory(record->VertexData);
  FreeTrackedMemory(record->IndexData);
  record->VertexData = record->IndexData = nullptr;
}

void ReleaseRecord(MDL_SHARED_BUFFER* record, int async) {
  FreeCopies(record);
  D3D11_SHARED_PART& part = PartOf(record);
  if (part.VertexBuffer) D3D11Buffer_Release_ASync(part.VertexBuffer, async);
  if (part.IndexBuffer) D3D11Buffer_Release_ASync(part.IndexBuffer, async);
  part = D3D11_SHARED_PART{};
}

void Upload(ID3D11Buffer* buffer, const void* data, UINT bytes, int async) {
  const D3D11_BOX box{0, 0, 0, bytes, 1, 1};
  D3D11Ctx_UpdateSubresource_ASync(buffer, 0, &box, data, 0, 0, async);
}

// Every list that shares the record must be filled before this runs, because the memory copies are
// gone afterwards.
void FinishRecord(MDL_SHARED_BUFFER* record, int async) {
  Upload(PartOf(record).VertexBuffer, record->VertexData, UINT(record->VertexCount * record->VertexStride), async);
  Upload(PartOf(record).IndexBuffer, record->IndexData, UINT(record->IndexCount * 2), async);
  FreeCopies(record);
}

// One copy of a list's vertices; `boneOffset` is added to every bone index
// of a skinned list, and is the first bone index of a rigid one.  With
// `shaped`, the positions are that instance mesh's shape-applied ones.
void WriteCopy(const MDL_TRIANGLE_LIST_BASE_RECORD& list, const MDL_LAYOUT_KEY& key, BYTE*& at, int boneOffset,
               const MDL_MESH_RECORD* shaped = nullptr) {
  const MDL_MESH_BASE_RECORD* mesh = list.Mesh;
  for (int v = 0; v < list.VertexCount; ++v) {
    MDL_VERTEX_SOURCE source;
    MDL_LoadVertexRecord(list, v, &source);
    // Only the position is replaced; the normal and tangents below still come from the base frame.
    if (shaped) MDL_ShapePositionOf(*shaped, list, v, source.Position);
    const MDL_MESH_VERTEX* m = MDL_MeshVertexOf(list, v);
    const MDL_NORMAL_ENTRY& normal = mesh->Frame->Normals[m->NormalIndex];
    // Texture coordinates lie directly behind the vertex, two floats a set. With a single set the
    // second pair repeats the first.
    const auto* uv = reinterpret_cast<const float*>(m + 1);
    const float* uv0 = mesh->UVSetCount >= 1 ? uv : nullptr;
    const float* uv1 = mesh->UVSetCount >= 2 ? uv + 2 : uv0;
    // PutBones later stores the index times 3 in one byte, so index plus offset must not exceed
    // 85: 85 gives 255, 86 would wrap to 2.
    for (int b = 0; b < (list.VertexType == 0 ? 1 : 8); ++b) source.Bones[b] = BYTE(source.Bones[b] + boneOffset);
    const bool skinned = key.Skin >= 1, eight = key.Skin == 2;
    MDL_D3D11_WriteVertex(at, source.Position, normal.Normal, m->Diffuse, m->Specular, uv0, uv1,
                          key.Tangent ? normal.Tangent : nullptr, key.Tangent ? normal.Binormal : nullptr,
                          skinned ? source.Bones : nullptr, skinned ? source.Weights : nullptr,
                          eight ? source.Bones + 4 : nullptr, eight ? source.Weights + 4 : nullptr);
  }
}

void FillList(const MDL_BASE_RECORD* base, const MDL_TRIANGLE_LIST_BASE_RECORD& list) {
  MDL_LAYOUT_KEY key;
  LayoutKey(base, &list, &key);
  const MDL_SHARED_BUFFER* record = list.SharedBuffer;
  BYTE* at = static_cast<BYTE*>(record->VertexData) + ptrdiff_t(record->VertexStride) * list.BaseVertex;
  const int copies = base->InstancedDraw ? list.CopiesPerDraw : 1;
  if (list.VertexType == 3) {
    if (!base->InstancedDraw) WriteCopy(list, key, at, 0);
  } else if (list.VertexType == 0 && !base->InstancedDraw) {
    WriteCopy(list, key, at, 0);
  } else {
    // Each copy points at its own run of matrices. With BoneCount 20, bone 5 of the third copy
    // becomes 2 * 20 + 5 = 45; a rigid list simply gets the copy number. A skinned list of an
    // ordinary base passes once with offset 0.
    for (int c = 0; c < copies; ++c) WriteCopy(list, key, at, c * (list.VertexType == 0 ? 1 : list.BoneCount));
  }
  MDL_CopyListIndices(base, list);
}

constexpr MDL_BUFFER_DEVICE kDevice{int(sizeof(D3D11_SHARED_PART)), LayoutKey,    CreateRecord, HasBuffers,
                                    FillList,                       FinishRecord, ReleaseRecord};

void Put(BYTE*& at, const void* data, size_t bytes) {
  std::memcpy(at, data, bytes);
  at += bytes;
}

void PutTexCoord(BYTE*& at, const float* uv) {
  const float values[4] = {uv ? uv[0] : 0.0f, uv ? uv[1] : 0.0f, 1.0f, 1.0f};
  Put(at, values, sizeof(values));
}

void PutBones(BYTE*& at, const BYTE* bones) {
  // A bone matrix takes three rows of four floats in the constants, so times 3 turns a bone number
  // into its first row.
  const BYTE times3[4] = {BYTE(bones[0] * 3), BYTE(bones[1] * 3), BYTE(bones[2] * 3), BYTE(bones[3] * 3)};
  Put(at, times3, 4);
}

}  // namespace

// Must equal the bytes MDL_D3D11_WriteVertex puts out: 12 + 12 + 8 + 16 + 16 = 64, two vectors of
// 12 for tangents, and 4 + 16 for each group of four bones.
int MDL_D3D11_VertexStride(int tangent, int skin) {
  return 64 + (tangent ? 24 : 0) + (skin == 1 ? 20 : skin == 2 ? 40 : 0);
}

void MDL_D3D11_WriteVertex(BYTE*& at, const float* position, const float* normal, const BYTE* diffuse,
                           const BYTE* specular, const float* uv0, const float* uv1, const float* tangent,
                           const float* binormal, const BYTE* bones0, const float* weights0, const BYTE* bones1,
                           const float* weights1) {
  Put(at, position, 12);
  Put(at, normal, 12);
  const BYTE colours[8] = {diffuse[2], diffuse[1], diffuse[0], diffuse[3],
                           specular[2], specular[1], specular[0], specular[3]};
  Put(at, colours, 8);
  PutTexCoord(at, uv0);
  PutTexCoord(at, uv1);
  // Each optional part is tested alone, so a caller must pass the pointers in the combination the
  // stride was computed for, or the following vertices shift.
  if (tangent) Put(at, tangent, 12);
  if (binormal) Put(at, binormal, 12);
  if (bones0) PutBones(at, bones0);
  if (weights0) Put(at, weights0, 16);
  if (bones1) PutBones(at, bones1);
  if (weights1) Put(at, weights1, 16);
}

void MDL_D3D11_WriteShapeVertices(const MDL_BASE_RECORD* base, const MDL_MESH_RECORD& mesh,
                                  const MDL_TRIANGLE_LIST_BASE_RECORD& list, BYTE* at) {
  MDL_LAYOUT_KEY key;
  LayoutKey(base, &list, &key);
  // Writes a single copy with bone offset 0, so the block needs room for VertexCount times the
  // shared stride.
  WriteCopy(list, key, at, 0, &mesh);
}

int MDL_D3D11_BuildBaseVertexBuffers(int baseHandle, int async) { return MDL_BuildBaseBuffersWith(kDevice, baseHandle, async); }

int MDL_D3D11_ReleaseBaseVertexBuffers(int baseHandle) { return MDL_ReleaseBaseBuffersWith(kDevice, baseHandle); }

namespace {

// Type-3 lists keep their shape positions in memory, the others get a
// vertex buffer of the shared stride.
int MakeShapeBuffer(const MDL_TRIANGLE_LIST_BASE_RECORD& list, MDL_TRIANGLE_LIST_RECORD& own, int async, const void*) {
  // Returns 1 for something made, 0 for nothing to do and -1 for failure. What exists already is
  // kept, so a repeated build makes nothing twice.
  if (list.VertexType == 3) {
    if (own.ShapePositions) return 0;
    own.ShapePositions = AllocTrackedMemory(size_t(list.VertexCount) * 12, "VrModelD3D11", __LINE__);
    return own.ShapePositions ? 1 : -1;
  }
  // The stride comes from the shared buffer, so lists without one are passed over and the base
  // buffers have to be built first.
  if (own.ShapeBuffer || !list.SharedBuffer) return 0;
  own.ShapeBuffer =
      CreateBuffer(UINT(list.VertexCount * list.SharedBuffer->VertexStride), D3D11_BIND_VERTEX_BUFFER, async);
  return own.ShapeBuffer ? 1 : -1;
}

}  // namespace

int MDL_D3D11_BuildInstanceShapeBuffers(MDL_INSTANCE_RECORD* model, int async) {
  return MDL_MakeShapeBuffers(model, MakeShapeBuffer, async, nullptr);
}

int MDL_D3D11_ReleaseInstanceShapeBuffers(MDL_INSTANCE_RECORD* model) {
  for (int i = 0; model->TriangleLists && i < model->Base->TriangleListCount; ++i) {
    MDL_TRIANGLE_LIST_RECORD& own = model->TriangleLists[i];
    FreeTrackedMemory(own.ShapePositions);
    own.ShapePositions = nullptr;
    if (own.ShapeBuffer) D3D11Buffer_Release_ASync(static_cast<ID3D11Buffer*>(own.ShapeBuffer), 0);
    own.ShapeBuffer = nullptr;
  }
  return 0;
}

}  // namespace ViRer
