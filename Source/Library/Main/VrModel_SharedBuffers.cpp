// The shared vertex and index buffers of a model base, the part both
// devices share: the triangle lists are assigned to records of their
// layout's chain, the records are made, filled and finished through the
// device's steps, and released again.
#include <cstring>

#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrModel_Internal.h"
#include "Source/Library/Main/VrModel_Skinning.h"

namespace ViRer {

namespace {

using ChainCallback = void (*)(MDL_SHARED_BUFFER*, int async);

// The record and the device's part are one allocation, with DevicePart pointing just behind the
// record, so a single free releases both. The zeroed memory makes the counts, links and device
// part start empty.
MDL_SHARED_BUFFER* NewRecord(const MDL_BUFFER_DEVICE& device) {
  auto* record = static_cast<MDL_SHARED_BUFFER*>(
      AllocTrackedMemoryZero(sizeof(MDL_SHARED_BUFFER) + size_t(device.DevicePartSize), "VrModel", __LINE__));
  if (record) record->DevicePart = record + 1;
  return record;
}

// Forgets the records without freeing them, so it belongs before the first assignment or after all
// records are freed.
void ClearChains(MDL_BASE_RECORD* base) {
  std::memset(base->ChainCount, 0, sizeof(base->ChainCount));
  std::memset(base->ChainFirst, 0, sizeof(base->ChainFirst));
  std::memset(base->ChainLast, 0, sizeof(base->ChainLast));
  base->SharedBufferCount = 0;
}

void ClearListPlaces(MDL_TRIANGLE_LIST_BASE_RECORD& list) {
  // A null SharedBuffer marks a list that has no place, and the fill step in
  // MDL_BuildBaseBuffersWith passes over it.
  list.SharedBuffer = nullptr;
  list.BaseVertex = list.StartIndex = list.OutlineStartIndex = 0;
}

// The lists' counts as they lie in a shared buffer: every copy under an
// instanced draw.
// A list of four or eight weights names its bones through the device's
// table of draw matrices: one with more bones than the table holds cannot
// be drawn, and gets no buffer.
bool BonesFitTheTable(const MDL_TRIANGLE_LIST_BASE_RECORD& list) {
  return (list.VertexType != 1 && list.VertexType != 2) || list.BoneCount <= MDL_MAX_DRAW_MATRICES;
}

int CopiesOf(const MDL_BASE_RECORD* base, const MDL_TRIANGLE_LIST_BASE_RECORD& list) {
  return base->InstancedDraw ? list.CopiesPerDraw : 1;
}

// Each list goes whole into the current record of its chain, or into a new
// one linked after it when the record would reach a limit.
bool AssignLists(const MDL_BUFFER_DEVICE& device, MDL_BASE_RECORD* base) {
  // The record now being filled for each layout. It starts at null whatever the base holds, so the
  // chains must have been cleared before.
  MDL_SHARED_BUFFER* current[MDL_SKIN_KINDS][MDL_TANGENT_KINDS][MDL_TEXTURE_SLOTS] = {};
  for (int i = 0; i < base->TriangleListCount; ++i) {
    MDL_TRIANGLE_LIST_BASE_RECORD& list = base->TriangleLists[i];
    MDL_LAYOUT_KEY key;
    if (!BonesFitTheTable(list) || !device.LayoutKey(base, &list, &key)) continue;
    // Taken as 64-bit values so that multiplying by the copies cannot overflow an int before the
    // limits are tested.
    const long long copies = CopiesOf(base, list);
    const long long vertices = list.VertexCount * copies;
    const long long indices = (list.IndexCount + list.OutlineIndexCount) * copies;
    // A reference into the table, so storing the added record below also makes it the current one
    // for later lists of the same layout.
    MDL_SHARED_BUFFER*& record = current[key.Skin][key.Tangent][key.Slot];
    if (record == nullptr || record->IndexCount + indices >= MDL_SHARED_INDEX_LIMIT ||
        record->VertexCount + vertices >= MDL_SHARED_VERTEX_LIMIT) {
      MDL_SHARED_BUFFER* added = NewRecord(device);
      // The records made so far stay linked in the chains, where the caller's ReleaseAll finds
      // them.
      if (added == nullptr) return false;
      added->Prev = record;
      if (record) record->Next = added;
      else base->ChainFirst[key.Skin][key.Tangent][key.Slot] = added;
      base->ChainLast[key.Skin][key.Tangent][key.Slot] = added;
      ++base->ChainCount[key.Skin][key.Tangent][key.Slot];
      ++base->SharedBufferCount;
      record = added;
    }
    list.SharedBuffer = record;
    // The totals before the list is added are its place. With 100 vertices and 300 indices in the
    // record, a list of 50 vertices, 60 indices and 30 outline indices in 2 copies gets BaseVertex
    // 100, StartIndex 300 and OutlineStartIndex 420, and leaves totals of 200 and 480.
    list.BaseVertex = record->VertexCount;
    list.StartIndex = record->IndexCount;
    list.OutlineStartIndex = list.StartIndex + int(list.IndexCount * copies);
    record->VertexCount += int(vertices);
    record->IndexCount += int(indices);
  }
  return true;
}

template <class Step>
void ForEachChain(MDL_BASE_RECORD* base, Step step) {
  // Each layout is visited, also one whose chain is empty, so a step has to cope with a null first
  // record.
  for (int k = 0; k < MDL_SKIN_KINDS; ++k)
    for (int t = 0; t < MDL_TANGENT_KINDS; ++t)
      for (int u = 0; u < MDL_TEXTURE_SLOTS; ++u) step(MDL_LAYOUT_KEY{k, t, u});
}

// Unlinks a record, clears the lists that point at it and frees it.
void DropRecord(MDL_BASE_RECORD* base, const MDL_LAYOUT_KEY& key, MDL_SHARED_BUFFER* record) {
  // A record without Prev is the first of its chain and one without Next the last, so the chain's
  // ends are moved in those cases. Device buffers are not released here; a caller that may have
  // some does that first.
  if (record->Prev) record->Prev->Next = record->Next;
  else base->ChainFirst[key.Skin][key.Tangent][key.Slot] = record->Next;
  if (record->Next) record->Next->Prev = record->Prev;
  else base->ChainLast[key.Skin][key.Tangent][key.Slot] = record->Prev;
  --base->ChainCount[key.Skin][key.Tangent][key.Slot];
  --base->SharedBufferCount;
  // Done before the free, so that no list keeps a pointer to the freed record.
  for (int i = 0; i < base->TriangleListCount; ++i)
    if (base->TriangleLists[i].SharedBuffer == record) ClearListPlaces(base->TriangleLists[i]);
  FreeTrackedMemory(record);
}

// Records without indices hold nothing to draw, and a device refuses their
// buffers of size 0: every one of them goes, wherever it lies in its chain.
void DropEmptyRecords(MDL_BASE_RECORD* base) {
  ForEachChain(base, [base](const MDL_LAYOUT_KEY& key) {
    for (MDL_SHARED_BUFFER* record = base->ChainFirst[key.Skin][key.Tangent][key.Slot]; record;) {
      // Read ahead of the drop, which may free the record.
      MDL_SHARED_BUFFER* next = record->Next;
      if (record->IndexCount == 0) DropRecord(base, key, record);
      record = next;
    }
  });
}

// Every record released through the device and freed; the lists keep no
// places.
void ReleaseAll(const MDL_BUFFER_DEVICE& device, MDL_BASE_RECORD* base, int async) {
  ForEachChain(base, [&](const MDL_LAYOUT_KEY& key) {
    for (MDL_SHARED_BUFFER* record = base->ChainFirst[key.Skin][key.Tangent][key.Slot]; record;) {
      MDL_SHARED_BUFFER* next = record->Next;
      // After a failed build this also reaches records whose buffers were never created, so the
      // device's release step must accept a zeroed device part.
      device.ReleaseRecord(record, async);
      FreeTrackedMemory(record);
      record = next;
    }
  });
  // The loop frees records without unlinking them, so the chain ends and counts are wiped together
  // afterwards.
  ClearChains(base);
  for (int i = 0; i < base->TriangleListCount; ++i) ClearListPlaces(base->TriangleLists[i]);
}

bool CreateAll(const MDL_BUFFER_DEVICE& device, MDL_BASE_RECORD* base, int async) {
  bool ok = true;
  ForEachChain(base, [&](const MDL_LAYOUT_KEY& key) {
    // The first result other than 0 ends this chain, and as ok is shared, the later chains create
    // nothing either.
    for (MDL_SHARED_BUFFER* record = base->ChainFirst[key.Skin][key.Tangent][key.Slot]; ok && record;
         record = record->Next)
      ok = device.CreateRecord(record, key, async) == 0;
  });
  return ok;
}

void FinishAll(const MDL_BUFFER_DEVICE& device, MDL_BASE_RECORD* base, int async) {
  ForEachChain(base, [&](const MDL_LAYOUT_KEY& key) {
    for (MDL_SHARED_BUFFER* record = base->ChainFirst[key.Skin][key.Tangent][key.Slot]; record;) {
      MDL_SHARED_BUFFER* next = record->Next;
      // CreateRecord may report 0 and still leave a record without buffers. Such a record is
      // dropped here, which also clears its lists' places, so no list refers to a record that
      // cannot be drawn.
      if (device.HasBuffers(record)) {
        device.FinishRecord(record, async);
      } else {
        device.ReleaseRecord(record, async);
        DropRecord(base, key, record);
      }
      record = next;
    }
  });
}

template <class Step>
void ForEachInstanceOf(const MDL_BASE_RECORD* base, Step step) {
  const HandleTypeManager& manager = HandleTypeManagerTable[MODEL_HANDLE_TYPE];
  for (int index = manager.LowestUsedIndex; manager.InitializeFlag && index < manager.EndIndex; ++index) {
    const auto* model = reinterpret_cast<const MDL_INSTANCE_RECORD*>(manager.Handle[index]);
    // Instances still loading are passed over, as are those of other bases. InitializeFlag is
    // tested before each slot is read.
    if (model && model->Header.ASyncLoadCount == 0 && model->Base == base) step(model->Header.Handle);
  }
}

}  // namespace

int MDL_LoadVertexRecord(const MDL_TRIANGLE_LIST_BASE_RECORD& list, int vertex, MDL_VERTEX_SOURCE* out) {
  // Bytes per record for types 0, 1 and 2; other types carry their own size in VertexSize.
  static const int kRecordSize[3] = {32, 48, 64};
  // The records begin at the first 16-byte boundary in the block: an address ending in 0x08 moves
  // up to 0x10, and one already on a boundary stays.
  const auto aligned = (reinterpret_cast<uintptr_t>(list.VertexData.Block) + 15) & ~uintptr_t(15);
  const int size = list.VertexType < 3 ? kRecordSize[list.VertexType] : list.VertexSize;
  const BYTE* r = reinterpret_cast<const BYTE*>(aligned) + ptrdiff_t(vertex) * size;
  *out = MDL_VERTEX_SOURCE{};
  // With the zeroed bones this means full weight on bone 0, which is what a type without a case
  // below keeps.
  out->Weights[0] = 1.0f;
  switch (list.VertexType) {
    case 1:
      std::memcpy(out->Weights, r, 16);
      std::memcpy(out->Position, r + 16, 12);
      std::memcpy(out->Bones, r + 44, 4);
      break;
    case 2:
      // Eight weights come first, and the eight bone bytes are split around the position: four at
      // 44 and four at 60. The gap from 32 holds the normal, which this function does not return.
      std::memcpy(out->Weights, r, 32);
      std::memcpy(out->Bones, r + 44, 4);
      std::memcpy(out->Position, r + 48, 12);
      std::memcpy(out->Bones + 4, r + 60, 4);
      break;
    default: std::memcpy(out->Position, r, 12); break;
  }
  return 0;
}

const MDL_MESH_VERTEX* MDL_MeshVertexOf(const MDL_TRIANGLE_LIST_BASE_RECORD& list, int vertex) {
  // A list vertex is turned into a mesh vertex through MeshVertexIndices, and the step is in bytes
  // because its size varies with the UV sets.
  const MDL_MESH_BASE_RECORD* mesh = list.Mesh;
  return reinterpret_cast<const MDL_MESH_VERTEX*>(
      mesh->Vertices + ptrdiff_t(list.MeshVertexIndices[vertex]) * MDL_MeshVertexStride(mesh->UVSetCount));
}

void MDL_CopyListIndices(const MDL_BASE_RECORD* base, const MDL_TRIANGLE_LIST_BASE_RECORD& list) {
  auto* indices = static_cast<uint16_t*>(list.SharedBuffer->IndexData);
  const int copies = CopiesOf(base, list);
  auto copy = [&](const uint16_t* from, int count, int start) {
    // An empty part returns before its source pointer is used, so a list without outline indices
    // needs no array.
    if (count == 0) return;
    for (int c = 0; c < copies; ++c)
      for (int i = 0; i < count; ++i)
        indices[start + c * count + i] = uint16_t(from[i] + c * list.VertexCount);
  };
  // Each copy's indices move on by the list's vertex count: indices 0, 1, 2 of a 4-vertex list in
  // 2 copies are written as 0, 1, 2, 4, 5, 6. BaseVertex is not added, so the values count from
  // the list's first vertex and the draw has to supply that offset.
  copy(list.Indices, list.IndexCount, list.StartIndex);
  copy(list.OutlineIndices, list.OutlineIndexCount, list.OutlineStartIndex);
}

int MDL_MakeShapeBuffers(MDL_INSTANCE_RECORD* model, MDL_SHAPE_BUFFER_STEP make, int async, const void* context) {
  const MDL_BASE_RECORD* base = model->Base;
  for (int f = 0; f < base->FrameCount; ++f) {
    if (base->Frames[f].ShapeCount == 0) continue;
    MDL_FRAME_RECORD& frame = model->Frames[f];
    for (int m = 0; m < frame.Base->MeshCount; ++m) {
      MDL_MESH_RECORD& mesh = frame.Meshes[m];
      if (!mesh.Base->HasShape) continue;
      for (int l = 0; l < mesh.Base->TriangleListCount; ++l) {
        const int made = make(mesh.Base->TriangleLists[l], mesh.ListRecords[l], async, context);
        // The step's result has three meanings: negative stops everything, 0 means nothing new was
        // made, and a positive value means fresh buffers.
        if (made < 0) return -1;
        if (made == 0) continue;
        // Fresh buffers hold no vertices yet. Setting both flags makes the next shape refresh
        // reset, blend and write this frame; the model flag alone would pass the frame over.
        model->ShapeChanged = 1;
        frame.ShapeChanged = 1;
      }
    }
  }
  return 0;
}

int MDL_BuildBaseBuffersWith(const MDL_BUFFER_DEVICE& device, int baseHandle, int async) {
  MDL_BASE_RECORD* base = MDL_GetBaseRecord(baseHandle);
  if (base == nullptr) return -1;
  // Calling again on a finished base does nothing and succeeds.
  if (base->SharedBuffersSetUp) return 0;
  ClearChains(base);
  // The order matters: records are assigned, empty ones dropped, and only then are buffers
  // created. Either failure runs ReleaseAll, which leaves the base without records and free to be
  // built again.
  if (!AssignLists(device, base) || (DropEmptyRecords(base), !CreateAll(device, base, async))) {
    ReleaseAll(device, base, async);
    return -1;
  }
  for (int i = 0; i < base->TriangleListCount; ++i) {
    MDL_TRIANGLE_LIST_BASE_RECORD& list = base->TriangleLists[i];
    if (list.SharedBuffer && device.HasBuffers(list.SharedBuffer)) device.FillList(base, list);
  }
  // Several lists can share one record, so records are finished only after every list has been
  // filled.
  FinishAll(device, base, async);
  base->SharedBuffersSetUp = 1;
  // Instances that already exist get their shape buffers now, with the base's shared buffers in
  // place.
  ForEachInstanceOf(base, [async](int handle) { MDL_BuildInstanceShapeBuffers(handle, async); });
  return 0;
}

int MDL_ReleaseBaseBuffersWith(const MDL_BUFFER_DEVICE& device, int baseHandle) {
  MDL_BASE_RECORD* base = MDL_GetBaseRecord(baseHandle);
  if (base == nullptr) return -1;
  if (!base->SharedBuffersSetUp) return 0;
  ReleaseAll(device, base, 0);
  // Cleared so that a later build does its work again; the instances' shape buffers follow the
  // base's.
  base->SharedBuffersSetUp = 0;
  ForEachInstanceOf(base, [](int handle) { MDL_ReleaseInstanceShapeBuffers(handle); });
  return 0;
}

}  // namespace ViRer
