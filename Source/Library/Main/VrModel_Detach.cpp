// Detaching animations and freeing the optional cached and chained blocks
// of a model, a frame or a mesh.
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrModel_Internal.h"

namespace ViRer {

namespace {

// The cached and chained blocks of the model, a frame or a mesh, chosen as
// the free operations choose them; null fields when the indices are bad.
struct BLOCK_OWNER {
  BYTE* CachedValid;
  void** Cached;
  int CachedCount;
  MDL_CHAINED_BLOCK** Chained;
};

// A negative frame with a mesh index means the mesh in the model-wide array, a frame with a
// negative mesh means the frame itself, and two negatives mean the model. So (-1, 5) picks
// model->Meshes[5], while (2, 0) picks the first mesh of frame 2.
BLOCK_OWNER SelectOwner(MDL_INSTANCE_RECORD* model, int frame, int mesh) {
  const MDL_BASE_RECORD* base = model->Base;
  // MeshCount of the base bounds only the model-wide index; a mesh index inside a frame is checked
  // further down against that frame's own count.
  if (frame >= base->FrameCount || (frame < 0 && mesh >= base->MeshCount)) return {};
  if (frame < 0 && mesh < 0) return {model->CachedValid, model->Cached, 4, &model->ChainedBlock};
  if (mesh < 0) {
    MDL_FRAME_RECORD& f = model->Frames[frame];
    return {f.CachedValid, f.Cached, 4, &f.ChainedBlock};
  }
  MDL_MESH_RECORD* m = nullptr;
  if (frame < 0) {
    m = &model->Meshes[mesh];
  } else {
    if (mesh >= base->Frames[frame].MeshCount) return {};
    m = &model->Frames[frame].Meshes[mesh];
  }
  return {m->CachedValid, m->Cached, 2, &m->ChainedBlock};
}

}  // namespace

void MDL_FreeCachedBlockAt(BYTE* valid, void** cached, int index) {
  FreeTrackedMemory(cached[index]);
  cached[index] = nullptr;
  valid[index] = 0;
}

// Empties the slot before freeing, so the owner no longer points at the block while its chain is
// taken apart. An empty slot is left alone, which makes a second call harmless.
void MDL_FreeChainedBlockAt(MDL_CHAINED_BLOCK** slot) {
  MDL_CHAINED_BLOCK* block = *slot;
  if (block == nullptr) return;
  *slot = nullptr;
  if (block->Record) {
    void* link = block->Record[3];
    block->Record[3] = nullptr;
    while (link) {
      // The link to the next entry lives inside the memory about to be freed, so it has to be read
      // first.
      void* next = static_cast<void**>(link)[3];
      FreeTrackedMemory(link);
      link = next;
    }
  }
  FreeTrackedMemory(block);
}

// An unused slot still returns 0 and still resets AnimChanged and MatricesValid; only a slot
// number out of range gives -1. model->Base must not be null here, which MDL_DetachAnimSlot checks
// beforehand.
int MDL_DetachAnimSlotOf(MDL_INSTANCE_RECORD* model, int slot) {
  if (slot < 0 || slot >= model->AnimSlotCount) return -1;
  MDL_ANIM_ATTACH_RECORD& attach = model->AnimSlots[slot];
  if (attach.Used) {
    // The list of driven frames belongs to the animation block, so the frames are marked for new
    // matrices before the block is freed. Entries without a frame are passed over.
    if (auto* animation = static_cast<MDL_ANIM_BLOCK*>(attach.Animation)) {
      for (int i = 0; i < animation->EntryCount; ++i) {
        MDL_FRAME_RECORD* frame = animation->EntryFrames[i];
        if (frame == nullptr) continue;
        frame->Model->MatricesValid = 0;
        MDL_SetChangeBits(frame->MatrixChange);
      }
    }
    FreeTrackedMemory(attach.Animation);
    attach = MDL_ANIM_ATTACH_RECORD{};
    const MDL_BASE_RECORD* base = model->Base;
    for (int f = 0; f < base->FrameCount; ++f) {
      // The links form one row per frame, AnimSlotCount wide. With 4 slots, frame 2 and slot 1
      // give entry 9.
      if (model->AnimFrameLinks) model->AnimFrameLinks[f * model->AnimSlotCount + slot] = MDL_ANIM_FRAME_LINK{};
      if (base->Frames[f].HasDefaultPose) model->Frames[f].UseDefaultPose = 1;
    }
    model->MatrixRefresh = 1;
    --model->AttachedAnimCount;
  }
  model->AnimChanged = 0;
  model->MatricesValid = 0;
  return 0;
}

int MDL_DetachAnimSlot(int modelHandle, int slot) {
  MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(modelHandle);
  if (model == nullptr || model->Base == nullptr) return -1;
  return MDL_DetachAnimSlotOf(model, slot);
}

int MDL_FreeCachedBlock(int modelHandle, int frame, int firstFlag, int secondFlag, int mesh) {
  MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(modelHandle);
  if (model == nullptr || model->Base == nullptr) return -1;
  const BLOCK_OWNER owner = SelectOwner(model, frame, mesh);
  // A null Cached is how SelectOwner reports bad indices.
  if (owner.Cached == nullptr) return -1;
  const int first = firstFlag != 0, second = secondFlag != 0;
  // Models and frames have four cached blocks, indexed by both flags: first 1 and second 0 give 2,
  // both set give 3. A mesh has two, so secondFlag is ignored there. Flags are reduced to 0 or 1
  // above, so any nonzero value counts as set.
  MDL_FreeCachedBlockAt(owner.CachedValid, owner.Cached, owner.CachedCount == 4 ? second + 2 * first : first);
  return 0;
}

int MDL_FreeChainedBlock(int modelHandle, int frame, int mesh) {
  MDL_INSTANCE_RECORD* model = MDL_GetInstanceRecord(modelHandle);
  if (model == nullptr || model->Base == nullptr) return -1;
  const BLOCK_OWNER owner = SelectOwner(model, frame, mesh);
  if (owner.Chained == nullptr) return -1;
  MDL_FreeChainedBlockAt(owner.Chained);
  return 0;
}

}  // namespace ViRer
