// The model draw driver: the one-entry draw batch, the draw of one model
// instance (frame walk, culling, mesh lists and their order), and the
// passes over all models that release and rebuild their hardware buffers.
#include "Source/Library/Main/VrGraphics_Internal.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrModel_Internal.h"

namespace ViRer {

int MDL_FlushDrawBatch() {
  MDL_INSTANCE_RECORD* pending = g_MDLPendingDraw;
  if (pending == nullptr) return 0;
  // Cleared before the render, so a flush reached from inside MDL_RenderModel finds nothing
  // pending and does not draw the same instance again.
  g_MDLPendingDraw = nullptr;
  return MDL_RenderModel(pending);
}

namespace {

void UpdateMovieTextures(const MDL_INSTANCE_RECORD* model) {
  for (int i = 0; i < model->Base->TextureCount; ++i) {
    const MDL_TEXTURE_RECORD& texture = model->Textures[i];
    if (!texture.OverrideSet) continue;
    const GRAPH_HANDLE_RECORD* graph = GetGraphRecord(texture.OverrideGraph, 0);
    if (graph && graph->Source && graph->Source->MovieHandle != -1) UpdateMovieFrame(graph->Source->MovieHandle, 0);
  }
}

// Room for three lists of `meshCount` entries; kept and only grown.
bool ReserveSortBuffer(int meshCount) {
  if (meshCount <= g_MDL.SortCapacity) return true;
  // The old entries are not carried over, because each render fills its lists from empty. Capacity
  // drops to 0 before the allocation, so after a failure the next model with meshes tries again
  // and does not use the freed block.
  FreeTrackedMemory(g_MDL.SortBuffer);
  g_MDL.SortCapacity = 0;
  g_MDL.SortBuffer = static_cast<MDL_MESH_RECORD**>(
      AllocTrackedMemory(sizeof(MDL_MESH_RECORD*) * 3 * size_t(meshCount), "VrModel", __LINE__));
  if (g_MDL.SortBuffer == nullptr) return false;
  g_MDL.SortCapacity = meshCount;
  return true;
}

// The three draw lists inside the sort buffer.
struct DRAW_LISTS {
  // Each list has room for all of the model's meshes, which is why the insertions below make no
  // bounds check.
  MDL_MESH_RECORD** List[3];
  int Count[3];
};

bool FrameIsCulled(const MDL_FRAME_RECORD& frame) {
  const MDL_FRAME_BASE_RECORD& box = *frame.Base;
  VECTOR corners[8];
  for (int c = 0; c < 8; ++c) {
    // The low three bits of c pick the maximum or minimum of each axis: c = 5 takes maximum x,
    // minimum y and maximum z.
    const float p[3] = {(c & 1) ? box.BoxMax[0] : box.BoxMin[0], (c & 2) ? box.BoxMax[1] : box.BoxMin[1],
                        (c & 4) ? box.BoxMax[2] : box.BoxMin[2]};
    float out[3];
    for (int r = 0; r < 3; ++r) {
      const float* m = frame.WorldMatrix[r];
      out[r] = m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3];
    }
    corners[c] = VECTOR{out[0], out[1], out[2]};
  }
  return IsBoxOutsideFrustum(corners) == 1;
}

// Ascending by material index, equal indices in arrival order.
void InsertByMaterial(DRAW_LISTS& lists, const MDL_BASE_RECORD* base, MDL_MESH_RECORD* mesh) {
  const int material = MDL_MaterialIndex(base, mesh);
  int at = lists.Count[0];
  // The strict comparison keeps arrival order: with indices 0, 2, 2, 5 in the list, a new 2 shifts
  // only the 5 and lands in place 3.
  while (at > 0 && MDL_MaterialIndex(base, lists.List[0][at - 1]) > material) {
    lists.List[0][at] = lists.List[0][at - 1];
    --at;
  }
  lists.List[0][at] = mesh;
  ++lists.Count[0];
}

void SortMesh(DRAW_LISTS& lists, MDL_INSTANCE_RECORD* model, MDL_MESH_RECORD* mesh) {
  const MDL_BASE_RECORD* base = model->Base;
  // Sorting by material puts see-through meshes in list 0 as well, so lists 1 and 2 stay empty for
  // such a model.
  if (base->SortByMaterial) {
    InsertByMaterial(lists, base, mesh);
    return;
  }
  // The call's result is ignored and mesh->SemiTrans is read next, so the call has to leave the
  // state in the mesh. The subtraction gives the mesh's index, which needs a mesh from this
  // model's own array.
  if (!mesh->SemiTransValid) MDL_GetMeshSemiTransState(model->Header.Handle, int(mesh - model->Meshes));
  // The lists are drawn in the order 0, 1, 2: opaque meshes, then semi-transparent ones, then
  // those marked DrawSemiLate.
  const int list = !mesh->SemiTrans ? 0 : mesh->Base->DrawSemiLate ? 2 : 1;
  lists.List[list][lists.Count[list]++] = mesh;
}

void CollectFrameMeshes(DRAW_LISTS& lists, MDL_INSTANCE_RECORD* model, MDL_FRAME_RECORD& frame) {
  for (int i = 0; i < frame.Base->MeshCount; ++i) {
    MDL_MESH_RECORD* mesh = &frame.Meshes[i];
    if (MDL_IsChanged(mesh->DrawChange)) MDL_RefreshDrawState(nullptr, mesh);
    if (mesh->DrawVisible) SortMesh(lists, model, mesh);
  }
}

void CollectMeshes(DRAW_LISTS& lists, MDL_INSTANCE_RECORD* model) {
  const MDL_BASE_RECORD* base = model->Base;
  for (int f = 0; f < base->FrameCount; ++f) {
    MDL_FRAME_RECORD& frame = model->Frames[f];
    if (frame.Base->MeshCount == 0) continue;
    // Refreshed before DrawVisible is read, or the frame would be judged by a stale state.
    if (MDL_IsChanged(frame.DrawChange)) MDL_RefreshDrawState(&frame, nullptr);
    if (!frame.DrawVisible) continue;
    // The box is placed by this frame's own WorldMatrix, which says nothing of where the copies of
    // an instanced draw stand, so these are not culled.
    if (!base->InstancedDraw && !frame.Base->NoCulling && FrameIsCulled(frame)) continue;
    CollectFrameMeshes(lists, model, frame);
  }
}

}  // namespace

int MDL_RenderModel(MDL_INSTANCE_RECORD* model) {
  if (!g_MDL.Started) return -1;
  const MDL_BASE_RECORD* base = model->Base;
  UpdateMovieTextures(model);
  if (!ReserveSortBuffer(base->MeshCount)) return -1;
  const int capacity = g_MDL.SortCapacity;
  // The lists are spaced by the capacity and not by this model's mesh count: a capacity of 10 puts
  // them at entries 0, 10 and 20.
  DRAW_LISTS lists{{g_MDL.SortBuffer, g_MDL.SortBuffer + capacity, g_MDL.SortBuffer + 2 * capacity}, {0, 0, 0}};
  if (base->ShapeCount != 0) g_MDLDrawSteps.RefreshShapeVertex(model->Header.Handle);
  // Saved ahead of the set-up and put back after the draw, so the caller's additive colour
  // survives whatever the mesh draws set.
  GetDrawAdditiveColor(&g_MDL.SavedAddColor[0], &g_MDL.SavedAddColor[1], &g_MDL.SavedAddColor[2]);
  MDL_SetupDrawState(model);
  CollectMeshes(lists, model);
  for (int list = 0; list < 3; ++list)
    for (int i = 0; i < lists.Count[list]; ++i) g_MDLDrawSteps.DrawMesh(lists.List[list][i], -1);
  MDL_EndDrawState();
  SetDrawAdditiveColor(g_MDL.SavedAddColor[0], g_MDL.SavedAddColor[1], g_MDL.SavedAddColor[2]);
  model->CopyCount = 0;
  return 0;
}

namespace {

// Walks the live handles of a type from the lowest used slot, reading the
// highest again after each one.
template <class Step>
void ForEachLiveHandle(int type, Step step) {
  const HandleTypeManager& manager = HandleTypeManagerTable[type];
  for (int index = manager.LowestUsedIndex; manager.InitializeFlag && index < manager.EndIndex; ++index) {
    const HandleHeader* record = manager.Handle[index];
    if (record) step(record->Handle);
  }
}

void DrawOutPending() {
  Graphics_Dispatch_FlushVertices(0);
  MDL_FlushDrawBatch();
}

}  // namespace

int MDL_SetupAllVertexBuffers(int async) {
  if (!HandleTypeManagerTable[MODEL_BASE_HANDLE_TYPE].InitializeFlag) return -1;
  DrawOutPending();
  // The result for a single base is not looked at, so one that fails does not keep the others from
  // being built.
  ForEachLiveHandle(MODEL_BASE_HANDLE_TYPE, [async](int handle) { MDL_BuildBaseVertexBuffers(handle, async); });
  return 0;
}

int MDL_TerminateAllVertexBuffers() {
  DrawOutPending();
  ForEachLiveHandle(MODEL_BASE_HANDLE_TYPE, [](int handle) {
    // An asynchronous load must end first, as it could otherwise still be working on the record
    // whose buffers are released.
    WaitHandleASyncLoadEnd(handle);
    MDL_ReleaseBaseVertexBuffers(handle);
  });
  ForEachLiveHandle(MODEL_HANDLE_TYPE, [](int handle) {
    WaitHandleASyncLoadEnd(handle);
    MDL_ReleaseInstanceShapeBuffers(handle);
  });
  return 0;
}

}  // namespace ViRer
