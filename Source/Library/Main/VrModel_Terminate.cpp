// The terminate callbacks of model bases and model instances.
#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrMemory.h"
#include "Source/Library/Main/VrModel_Internal.h"

namespace ViRer {

namespace {

// The record is reset whether or not it owned its memory; a block that is not Owned is only
// forgotten here, not freed.
void FreeOwned(MDL_OWNED_BLOCK& block) {
  if (block.Owned) FreeTrackedMemory(block.Block);
  block = MDL_OWNED_BLOCK{};
}

void FreeBlock(void*& block) {
  FreeTrackedMemory(block);
  block = nullptr;
}

void FreeBaseTexture(MDL_TEXTURE_BASE_RECORD& texture) {
  for (int pair = 0; pair < 3; ++pair) {
    // Both images of a pair hang on its one PairSet flag, so a pair with a clear flag is skipped
    // whole.
    if (!texture.PairSet[pair]) continue;
    FreeOwned(texture.ImagePairs[pair][0]);
    FreeOwned(texture.ImagePairs[pair][1]);
    texture.PairSet[pair] = 0;
  }
  if (texture.Graph > 0) ReleaseGraphHandle(texture.Graph);
  texture.Graph = 0;
  FreeBlock(texture.FurtherBlocks[0]);
  FreeBlock(texture.FurtherBlocks[1]);
}

// A chain whose blocks link to the next through their third word.
void FreeExtraBlocks(void*& first) {
  void* block = first;
  first = nullptr;
  while (block) {
    // The link lies inside the block, so it has to be read before the block is freed; with 8-byte
    // pointers it sits at byte 16.
    void* next = static_cast<void**>(block)[2];
    FreeTrackedMemory(block);
    block = next;
  }
}

void FreeInstanceTexture(MDL_TEXTURE_RECORD& texture) {
  // Without OwnGraphSet neither the image blocks nor the graph is touched. Clearing the flag at
  // the end makes a second call do nothing.
  if (!texture.OwnGraphSet) return;
  for (void*& block : texture.ImageBlocks) FreeBlock(block);
  ReleaseGraphHandle(texture.OwnGraph);
  texture.OwnGraph = -1;
  texture.OwnGraphSet = 0;
}

// The frame and mesh counts come from the base, so this has to run while model->Base is still set.
void FreeCachedBlocks(MDL_INSTANCE_RECORD* model) {
  const MDL_BASE_RECORD* base = model->Base;
  for (int i = 0; i < 4; ++i) MDL_FreeCachedBlockAt(model->CachedValid, model->Cached, i);
  for (int f = 0; f < base->FrameCount; ++f)
    for (int i = 0; i < 4; ++i) MDL_FreeCachedBlockAt(model->Frames[f].CachedValid, model->Frames[f].Cached, i);
  for (int m = 0; m < base->MeshCount; ++m)
    for (int i = 0; i < 2; ++i) MDL_FreeCachedBlockAt(model->Meshes[m].CachedValid, model->Meshes[m].Cached, i);
  MDL_FreeChainedBlockAt(&model->ChainedBlock);
  for (int f = 0; f < base->FrameCount; ++f) MDL_FreeChainedBlockAt(&model->Frames[f].ChainedBlock);
  for (int m = 0; m < base->MeshCount; ++m) MDL_FreeChainedBlockAt(&model->Meshes[m].ChainedBlock);
}

// A missing neighbour means the instance stands at that end of the list, so the base's own end
// pointer moves instead. For a sole instance both FirstInstance and LastInstance become null.
void UnlinkFromBase(MDL_INSTANCE_RECORD* model) {
  MDL_BASE_RECORD* base = model->Base;
  if (model->PrevInstance) model->PrevInstance->NextInstance = model->NextInstance;
  else base->FirstInstance = model->NextInstance;
  if (model->NextInstance) model->NextInstance->PrevInstance = model->PrevInstance;
  else base->LastInstance = model->PrevInstance;
  model->NextInstance = model->PrevInstance = nullptr;
  --base->InstanceCount;
}

}  // namespace

int MDL_TerminateModelBase(HandleHeader* record) {
  auto* base = reinterpret_cast<MDL_BASE_RECORD*>(record);
  // Each call gives up one reference: from 2 the count falls to 1 and the call returns 1 with
  // nothing freed; from 1 it falls to 0 and the teardown runs.
  if (--base->RefCount > 0) return 1;
  MDL_ReleaseBaseVertexBuffers(base->Header.Handle);
  MDL_TerminateBaseDevice(base);
  FreeBlock(base->VertexBlock);
  for (void*& stream : base->VertexStreams) stream = nullptr;
  for (int i = 0; i < base->TextureCount; ++i) FreeBaseTexture(base->Textures[i]);
  // The array goes only after the loop has released what its entries hold; one that is not owned
  // just has its pointer cleared.
  if (base->TexturesOwned) FreeTrackedMemory(base->Textures);
  base->Textures = nullptr;
  for (int i = 0; i < base->ShapeCount; ++i) FreeOwned(base->Shapes[i].DataBlock);
  for (int i = 0; i < base->FrameCount; ++i) FreeOwned(base->Frames[i].DataBlock);
  for (int i = 0; i < base->MeshCount; ++i) FreeOwned(base->Meshes[i].DataBlock);
  for (int i = 0; i < base->TriangleListCount; ++i) {
    MDL_TRIANGLE_LIST_BASE_RECORD& list = base->TriangleLists[i];
    FreeOwned(list.VertexData);
    FreeOwned(list.FurtherBlocks[0]);
    FreeOwned(list.FurtherBlocks[1]);
    MDL_TerminateTriangleListDevice(&list);
  }
  for (int i = 0; i < base->AuxCount; ++i) {
    FreeBlock(base->AuxRecords[i].Blocks[0]);
    FreeBlock(base->AuxRecords[i].Blocks[1]);
  }
  FreeExtraBlocks(base->ExtraBlocks);
  // Goes last, once the loops above are done with the shape, frame, mesh and list records, whose
  // arrays get no free of their own here.
  FreeBlock(base->DataBlock);
  return 0;
}

int MDL_TerminateModel(HandleHeader* record) {
  auto* model = reinterpret_cast<MDL_INSTANCE_RECORD*>(record);
  // An instance without a base skips straight to freeing its DataBlock. Otherwise the slots are
  // detached while AnimSlots still exists, and everything that reads Base comes before it is
  // cleared.
  if (model->Base != nullptr) {
    for (int slot = 0; slot < model->AnimSlotCount; ++slot) MDL_DetachAnimSlotOf(model, slot);
    MDL_ReleaseInstanceShapeBuffers(model->Header.Handle);
    FreeTrackedMemory(model->AnimSlots);
    model->AnimSlots = nullptr;
    model->AnimSlotCount = 0;
    FreeCachedBlocks(model);
    if (model->Base->HasPhysics) MDL_TerminateInstancePhysics(model);
    for (int i = 0; i < model->Base->TextureCount; ++i) FreeInstanceTexture(model->Textures[i]);
    if (model->TexturesOwned) FreeTrackedMemory(model->Textures);
    model->Textures = nullptr;
    UnlinkFromBase(model);
    model->Base = nullptr;
    // The base handle is given up only after the instance has left the base's list, as the base
    // may not outlive this call.
    FreeHandle(model->BaseHandle);
  }
  FreeBlock(model->DataBlock);
  return 0;
}

int MDL_TerminateInstancePhysics(MDL_INSTANCE_RECORD* model) { return TerminateModelPhysics(&model->Physics); }

}  // namespace ViRer
