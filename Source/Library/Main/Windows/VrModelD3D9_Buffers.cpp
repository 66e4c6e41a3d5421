// The Direct3D 9 model vertex buffers: the shared buffers of a base in the
// model vertex layouts, filled through locks, and an instance's own buffers
// of its shape meshes.
#include <cstring>

#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_StateCache.h"
#include "Source/Library/Main/Windows/VrGraphicsD3D9_Wrap.h"
#include "Source/Library/Main/Windows/VrModelD3D9.h"

namespace ViRer {

namespace {

// Creates, fills and releases the Direct3D 9 buffers that hold a model's triangle lists. A layout
// key per list (skin, tangent, texture slots) fixes stride and offsets, and creation, filling and
// the shape writer all take them from LayoutOf, so they agree. The callbacks in kDevice depend on
// order: CreateRecord leaves both buffers locked, FillList writes through the locked pointers, and
// FinishRecord unlocks them. An instance's shape buffer takes its stride and FVF from the shared
// buffer, so the shared one has to exist first.
struct D3D9_SHARED_PART {
  DWORD FVF;
  IDirect3DVertexBuffer9* VertexBuffer;
  IDirect3DIndexBuffer9* IndexBuffer;
};
// Needs a record whose DevicePart is set; the two shared-buffer getters below test that before
// they call it.
D3D9_SHARED_PART& PartOf(const MDL_SHARED_BUFFER* record) { return *static_cast<D3D9_SHARED_PART*>(record->DevicePart); }

constexpr DWORD kRigidFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR;  // 0xd2
// An FVF holds the number of texture sets from bit 8 and a two-bit size code per set from bit 16,
// where code 2 means four floats.
constexpr int kTexCountShift = 8, kTexCoordSize4 = 2;

bool ShadersInUse() { return g_GraphicsSystem.ShadersUsable != 0; }

bool LayoutKey(const MDL_BASE_RECORD* base, const MDL_TRIANGLE_LIST_BASE_RECORD* list, MDL_LAYOUT_KEY* key) {
  if (list->VertexType > 2) return false;
  // A rigid list of an InstancedDraw base takes the one-bone layout, because each vertex then
  // needs an index that picks its copy's matrix.
  key->Skin = list->VertexType == 0 && base->InstancedDraw ? 1 : list->VertexType;
  key->Tangent = list->Mesh->Material->NormalMap != 0;
  key->Slot = MDL_D3D9_TextureSlots(list->Mesh);
  return true;
}

// Where the groups of a layout lie: position, bone indices (4 or 8 bytes),
// weights (4 or 8 floats), tangent and binormal, normal, the colours, then
// the texture sets of 16 bytes each.
struct LAYOUT {
  int Bones, Weights, Tangent, Binormal, Normal, Diffuse, Specular, Texture, Stride;
};
// Offsets of absent groups stay 0, which is also the position's offset, so a writer must test the
// key before it uses them. Skin 0, no tangent, 2 slots: normal 12, colours 24 and 28, texture 32,
// stride 64. Skin 1 puts bones at 12 and weights at 16, which moves the normal to 32 and the
// stride to 84.
LAYOUT LayoutOf(const MDL_LAYOUT_KEY& key) {
  LAYOUT l{};
  int at = 12;
  if (key.Skin) {
    l.Bones = at, at += 4 * key.Skin;
    l.Weights = at, at += 16 * key.Skin;
  }
  if (key.Tangent) {
    l.Tangent = at, at += 12;
    l.Binormal = at, at += 12;
  }
  l.Normal = at, at += 12;
  l.Diffuse = at, at += 4;
  l.Specular = at, at += 4;
  l.Texture = at;
  l.Stride = at + 16 * key.Slot;
  return l;
}

// Has to describe the same bytes as LayoutOf for a rigid key. Two sets give 0xd2 | 0x200 | 0x20000
// | 0x80000 = 0xA02D2, a vertex of 64 bytes.
DWORD RigidFVF(int sets) {
  DWORD fvf = kRigidFVF | DWORD(sets) << kTexCountShift;
  for (int i = 0; i < sets; ++i) fvf |= DWORD(kTexCoordSize4) << (i * 2 + 16);
  return fvf;
}

int CreateRecord(MDL_SHARED_BUFFER* record, const MDL_LAYOUT_KEY& key, int async) {
  record->VertexStride = LayoutOf(key).Stride;
  D3D9_SHARED_PART& part = PartOf(record);
  const bool rigid = key.Skin == 0 && key.Tangent == 0;
  // Skinned and tangent layouts have no FVF here and need shaders. Without them this returns 0
  // with no buffers made, so success has to be told apart through HasBuffers.
  if (!rigid && !ShadersInUse()) return 0;
  part.FVF = rigid ? RigidFVF(key.Slot) : 0;
  // Offset 0 and size 0 lock the whole buffer. The lock stays open for FillList, and on failure
  // whatever was already created stays in the part for ReleaseRecord.
  if (D3D9Dev_CreateVertexBuffer_ASync(UINT(record->VertexCount * record->VertexStride), D3DUSAGE_WRITEONLY, part.FVF,
                                       D3DPOOL_DEFAULT, &part.VertexBuffer, async) < 0 ||
      D3D9Buf_Lock_ASync(part.VertexBuffer, 0, 0, &record->VertexData, 0, async) != 0)
    return -1;
  // Indices are 16-bit, hence two bytes each.
  if (D3D9Dev_CreateIndexBuffer_ASync(UINT(record->IndexCount * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                      D3DPOOL_DEFAULT, &part.IndexBuffer, async) < 0 ||
      D3D9Buf_Lock_ASync(part.IndexBuffer, 0, 0, &record->IndexData, 0, async) != 0)
    return -1;
  return 0;
}

bool HasBuffers(const MDL_SHARED_BUFFER* record) {
  return PartOf(record).VertexBuffer != nullptr && PartOf(record).IndexBuffer != nullptr;
}

// A non-null data pointer stands for an open lock. Clearing both pointers makes a second call do
// nothing.
void Unlock(MDL_SHARED_BUFFER* record, int async) {
  D3D9_SHARED_PART& part = PartOf(record);
  if (record->VertexData && part.VertexBuffer) D3D9Buf_Unlock_ASync(part.VertexBuffer, async);
  if (record->IndexData && part.IndexBuffer) D3D9Buf_Unlock_ASync(part.IndexBuffer, async);
  record->VertexData = record->IndexData = nullptr;
}

// Unlocks before the release and clears the pointers afterwards, so HasBuffers then reports false
// and a repeated call releases nothing twice.
void ReleaseRecord(MDL_SHARED_BUFFER* record, int async) {
  Unlock(record, async);
  D3D9_SHARED_PART& part = PartOf(record);
  if (part.VertexBuffer) D3D9Obj_Release_ASync(part.VertexBuffer, async);
  if (part.IndexBuffer) D3D9Obj_Release_ASync(part.IndexBuffer, async);
  part.VertexBuffer = nullptr;
  part.IndexBuffer = nullptr;
}

void FinishRecord(MDL_SHARED_BUFFER* record, int async) { Unlock(record, async); }

// With `shaped`, the position is that instance mesh's shape-applied one.
void WriteVertex(BYTE* out, const LAYOUT& l, const MDL_LAYOUT_KEY& key, const MDL_TRIANGLE_LIST_BASE_RECORD& list,
                 int v, const MDL_MESH_RECORD* shaped = nullptr) {
  MDL_VERTEX_SOURCE source;
  MDL_LoadVertexRecord(list, v, &source);
  // Has to follow the load, which fills the whole source; just the position is replaced here, and
  // the normal still comes from the frame's table.
  if (shaped) MDL_ShapePositionOf(*shaped, list, v, source.Position);
  const MDL_MESH_VERTEX* m = MDL_MeshVertexOf(list, v);
  const MDL_NORMAL_ENTRY& normal = list.Mesh->Frame->Normals[m->NormalIndex];
  std::memcpy(out, source.Position, 12);
  if (key.Skin) {
    // A matrix takes three shader registers, so the stored index is a register offset: bone 5
    // becomes 15.
    for (int b = 0; b < 4 * key.Skin; ++b) out[l.Bones + b] = BYTE(source.Bones[b] * 3);
    std::memcpy(out + l.Weights, source.Weights, size_t(16 * key.Skin));
  }
  if (key.Tangent) {
    std::memcpy(out + l.Tangent, normal.Tangent, 12);
    std::memcpy(out + l.Binormal, normal.Binormal, 12);
  }
  std::memcpy(out + l.Normal, normal.Normal, 12);
  std::memcpy(out + l.Diffuse, m->Diffuse, 4);
  std::memcpy(out + l.Specular, m->Specular, 4);
  // The UV pairs lie directly behind the vertex record, two floats per set.
  const auto* uv = reinterpret_cast<const float*>(m + 1);
  for (int j = 0; j < key.Slot; ++j) {
    // A mesh with one UV set still fills two slots, both from set 0. Other meshes read set j for
    // slot j.
    const float* set = uv + 2 * (list.Mesh->UVSetCount == 1 ? 0 : j);
    const float values[4] = {set[0], set[1], 1.0f, 1.0f};
    std::memcpy(out + l.Texture + 16 * j, values, 16);
  }
}

// The result of LayoutKey is not tested, so the list must have vertex type 0 to 2, and its shared
// record must still be locked.
void FillList(const MDL_BASE_RECORD* base, const MDL_TRIANGLE_LIST_BASE_RECORD& list) {
  MDL_LAYOUT_KEY key;
  LayoutKey(base, &list, &key);
  const LAYOUT l = LayoutOf(key);
  const MDL_SHARED_BUFFER* record = list.SharedBuffer;
  BYTE* first = static_cast<BYTE*>(record->VertexData) + ptrdiff_t(l.Stride) * list.BaseVertex;
  for (int v = 0; v < list.VertexCount; ++v) WriteVertex(first + ptrdiff_t(v) * l.Stride, l, key, list, v);
  const size_t block = size_t(list.VertexCount) * size_t(l.Stride);
  // Copies lie one block after another, so the buffer needs room for CopiesPerDraw x VertexCount
  // vertices from BaseVertex on. Each is cloned from the first block, not from the previous copy,
  // so the bone offsets do not add up.
  for (int c = 1; base->InstancedDraw && c < list.CopiesPerDraw; ++c) {
    BYTE* copy = first + ptrdiff_t(c) * ptrdiff_t(block);
    std::memcpy(copy, first, block);
    for (int v = 0; v < list.VertexCount; ++v) {
      BYTE* bones = copy + ptrdiff_t(v) * l.Stride + l.Bones;
      if (list.VertexType == 0) {
        // Copy 2 gets 6, the first register of the third matrix.
        bones[0] = BYTE(3 * c);
      } else {
        // Moves the bones to the copy's own group of matrices: with 10 bones, bone 4 of copy 2
        // goes from 12 to 72, which is 3 x 24.
        for (int b = 0; b < 4 * key.Skin; ++b) bones[b] = BYTE(bones[b] + 3 * c * list.BoneCount);
      }
    }
  }
  MDL_CopyListIndices(base, list);
}

// The values are positional and must keep the field order of MDL_BUFFER_DEVICE. The size must be
// that of the struct PartOf casts to.
constexpr MDL_BUFFER_DEVICE kDevice{int(sizeof(D3D9_SHARED_PART)), LayoutKey,    CreateRecord, HasBuffers,
                                    FillList,                      FinishRecord, ReleaseRecord};

}  // namespace

bool MDL_D3D9_DeviceHasShaderModel2() {
  return g_GraphicsSystem.Started && g_GraphicsSystem.HardwareActive && (GD3D9.ShaderModel2 || GD3D9.VertexShader20);
}

// Writes VertexCount strides from `out` on, without the list's BaseVertex and without the extra
// copies.
void MDL_D3D9_WriteShapeVertices(const MDL_BASE_RECORD* base, const MDL_MESH_RECORD& mesh,
                                 const MDL_TRIANGLE_LIST_BASE_RECORD& list, BYTE* out) {
  MDL_LAYOUT_KEY key;
  LayoutKey(base, &list, &key);
  const LAYOUT l = LayoutOf(key);
  for (int v = 0; v < list.VertexCount; ++v) WriteVertex(out + ptrdiff_t(v) * l.Stride, l, key, list, v, &mesh);
}

int MDL_D3D9_VertexStride(int tangent, int skin, int slot) { return LayoutOf(MDL_LAYOUT_KEY{skin, tangent, slot}).Stride; }

int MDL_D3D9_BuildBaseVertexBuffers(int baseHandle, int async) {
  if (!MDL_D3D9_DeviceHasShaderModel2()) return 0;
  return MDL_BuildBaseBuffersWith(kDevice, baseHandle, async);
}

int MDL_D3D9_ReleaseBaseVertexBuffers(int baseHandle) { return MDL_ReleaseBaseBuffersWith(kDevice, baseHandle); }

IDirect3DVertexBuffer9* MDL_D3D9_SharedVertexBuffer(const MDL_SHARED_BUFFER* shared) {
  return shared && shared->DevicePart ? PartOf(shared).VertexBuffer : nullptr;
}
IDirect3DIndexBuffer9* MDL_D3D9_SharedIndexBuffer(const MDL_SHARED_BUFFER* shared) {
  return shared && shared->DevicePart ? PartOf(shared).IndexBuffer : nullptr;
}
// One UV set counts as two slots, matching the doubled set in WriteVertex; 0 stays 0 and 3 stays
// 3.
int MDL_D3D9_TextureSlots(const MDL_MESH_BASE_RECORD* mesh) { return mesh->UVSetCount == 1 ? 2 : mesh->UVSetCount; }

namespace {

// Rigid lists only where rigid buffers are allowed (the context), skinned
// ones only with programmable shaders; a failed creation leaves none.
int MakeShapeBuffer(const MDL_TRIANGLE_LIST_BASE_RECORD& list, MDL_TRIANGLE_LIST_RECORD& own, int async,
                    const void* rigidAllowed) {
  // An existing buffer is kept, and without a shared buffer there is no stride or FVF to copy.
  if (own.ShapeBuffer || !list.SharedBuffer) return 0;
  if (!(list.VertexType == 0 ? *static_cast<const bool*>(rigidAllowed) : ShadersInUse())) return 0;
  IDirect3DVertexBuffer9* buffer = nullptr;
  D3D9Dev_CreateVertexBuffer_ASync(UINT(list.VertexCount * list.SharedBuffer->VertexStride),
                                   D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, PartOf(list.SharedBuffer).FVF,
                                   D3DPOOL_DEFAULT, &buffer, async);
  // Null after a failed creation, in which case drawing falls back to the shared vertices and a
  // later call tries again.
  own.ShapeBuffer = buffer;
  return 1;
}

}  // namespace

int MDL_D3D9_BuildInstanceShapeBuffers(MDL_INSTANCE_RECORD* model, int async) {
  const bool rigidAllowed = MDL_D3D9_DeviceHasShaderModel2();
  if (!rigidAllowed && !ShadersInUse()) return 0;
  // The flag is passed by address, so it has to outlive this call's callbacks; MakeShapeBuffer
  // reads it for rigid lists.
  return MDL_MakeShapeBuffers(model, MakeShapeBuffer, async, &rigidAllowed);
}

int MDL_D3D9_ReleaseInstanceShapeBuffers(MDL_INSTANCE_RECORD* model) {
  for (int i = 0; model->TriangleLists && i < model->Base->TriangleListCount; ++i) {
    MDL_TRIANGLE_LIST_RECORD& own = model->TriangleLists[i];
    if (own.ShapeBuffer) D3D9Obj_Release_ASync(static_cast<IDirect3DVertexBuffer9*>(own.ShapeBuffer), 0);
    // Cleared so that drawing goes back to the shared buffer and a second release does nothing.
    own.ShapeBuffer = nullptr;
  }
  return 0;
}

}  // namespace ViRer
