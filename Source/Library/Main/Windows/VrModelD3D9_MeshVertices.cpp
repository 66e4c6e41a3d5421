// The system-memory vertices and outline positions the fixed form draws
// from, made on first use and kept with the triangle list.
#include <cstring>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/VrModel_Skinning.h"
#include "Source/Library/Main/Windows/VrModelD3D9.h"

namespace ViRer {

namespace {

// A rigid list's source entries: position, then the normal at byte 16.
constexpr int kRigidSourceStride = 32;

// Null means the list has no rigid source: another vertex type, or no vertex block. Callers then
// leave positions at the zeros from the allocation.
const BYTE* RigidSource(const MDL_TRIANGLE_LIST_BASE_RECORD* list) {
  if (list->VertexType != 0 || !list->VertexData.Block) return nullptr;
  return MDL_AlignVertexStart(list->VertexData.Block);
}

}  // namespace

// One coordinate set gives 80 bytes: 32 for position, normal and two colours, 16 for the set, and
// 32 for two more entries. Toon gradations use entries 1 and 2.
int MDL_D3D9_SystemVertexSize(int uvSetCount) { return (uvSetCount + 4) * 16; }

bool MDL_D3D9_SetupSystemVertices(MDL_TRIANGLE_LIST_BASE_RECORD* list) {
  if (list->SystemVertices) return true;
  const MDL_MESH_BASE_RECORD* mesh = list->Mesh;
  const int uvSets = mesh->UVSetCount;
  const int size = MDL_D3D9_SystemVertexSize(uvSets);
  // Checked before the cast to size_t, where a negative count would turn into a huge size.
  if (list->VertexCount < 0) return false;
  BYTE* block = static_cast<BYTE*>(
      AllocTrackedMemoryZero(size_t(list->VertexCount) * size_t(size), __FILE__, __LINE__));
  if (!block) return false;
  list->SystemVertexSize = uint16_t(size);
  const BYTE* rigid = RigidSource(list);
  for (int v = 0; v < list->VertexCount; ++v) {
    BYTE* out = block + size_t(v) * size_t(size);
    if (rigid) {
      std::memcpy(out, rigid + v * kRigidSourceStride, 12);
      std::memcpy(out + 12, rigid + v * kRigidSourceStride + 16, 12);
    }
    const MDL_MESH_VERTEX* source = MDL_MeshVertexOf(*list, v);
    if (!source) continue;
    std::memcpy(out + 24, source->Diffuse, 4);
    std::memcpy(out + 28, source->Specular, 4);
    // The coordinates follow directly behind the vertex record, two floats per set. Each pair is
    // widened to four floats with 1.0 in the last two.
    const float* uv = reinterpret_cast<const float*>(source + 1);
    for (int set = 0; set < uvSets; ++set) {
      const float entry[4] = {uv[2 * set], uv[2 * set + 1], 1.0f, 1.0f};
      std::memcpy(out + 32 + 16 * set, entry, 16);
    }
  }
  // Stored only once the vertices are filled. A failed allocation leaves the pointer null, so a
  // later call tries again.
  list->SystemVertices = block;
  return true;
}

BYTE* MDL_D3D9_OutlineEntries(const MDL_TRIANGLE_LIST_BASE_RECORD* list) {
  return list->WorkBlock ? const_cast<BYTE*>(MDL_AlignVertexStart(list->WorkBlock)) : nullptr;
}

bool MDL_D3D9_SetupOutlineVertices(MDL_TRIANGLE_LIST_BASE_RECORD* list) {
  if (list->WorkBlock) return true;
  if (list->VertexCount < 0) return false;
  // The extra 16-byte entry leaves room for the aligned start that MDL_D3D9_OutlineEntries
  // returns.
  void* block = AllocTrackedMemoryZero((size_t(list->VertexCount) + 1) * 16, __FILE__, __LINE__);
  if (!block) return false;
  list->WorkBlock = block;
  const BYTE* rigid = RigidSource(list);
  // Without a rigid source the call still succeeds, with zeroed entries.
  if (!rigid) return true;
  // The width is baked into the positions on first use; later calls return early and keep them.
  const float width = list->Mesh->Material->OutlineWidth;
  BYTE* entries = MDL_D3D9_OutlineEntries(list);
  for (int v = 0; v < list->VertexCount; ++v) {
    const float* position = reinterpret_cast<const float*>(rigid + v * kRigidSourceStride);
    const float* normal = position + 4;
    float* out = reinterpret_cast<float*>(entries + 16 * v);
    // Pushes each position out along its normal: x = 1.0 with normal x 0.6 and width 0.5 gives
    // 1.3.
    for (int c = 0; c < 3; ++c) out[c] = position[c] + normal[c] * width;
  }
  return true;
}

}  // namespace ViRer
