// What graphs keep to get their pixels back after the device objects were
// made again: a copy of the images they were made from, and the walk that
// sends those copies into the new textures.
#include "VrGraphics.h"

#include "VrBaseImage.h"
#include "VrHandle.h"
#include "VrMemory.h"

namespace ViRer {

namespace {

constexpr const char* kSourceFile = "..\\..\\..\\..\\Source\\Library\\Main\\VrGraphics_Reload";

BASEIMAGE* CopyImage(const BASEIMAGE* image) {
  if (!image) return nullptr;
  auto* copy = static_cast<BASEIMAGE*>(AllocTrackedMemoryZero(sizeof(BASEIMAGE), kSourceFile, __LINE__));
  if (!copy) return nullptr;
  if (image->format.kind != 0) {  // kept decoded: new pixels of its own
    *copy = *image;
    if (DecodeCompressedBaseImage(copy, 0) == 0) return copy;
    FreeTrackedMemory(copy);
    return nullptr;
  }
  if (MakeBaseImageOfColorFormat(image->width, image->height, &image->format, copy) != 0 ||
      BlitWholeBaseImage(0, 0, const_cast<BASEIMAGE*>(image), copy) != 0) {
    FreeBaseImage(copy);
    FreeTrackedMemory(copy);
    return nullptr;
  }
  return copy;
}

}  // namespace

int KeepGraphReloadImages(int handle, const BASEIMAGE* image, const BASEIMAGE* alphaImage) {
  GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 1);
  if (!graph || !image || graph->Reload) return -1;
  auto* reload =
      static_cast<GRAPH_RELOAD_INFO*>(AllocTrackedMemoryZero(sizeof(GRAPH_RELOAD_INFO), kSourceFile, __LINE__));
  if (!reload) return -1;
  reload->RefCount = 1;
  reload->Image = CopyImage(image);
  reload->AlphaImage = CopyImage(alphaImage);
  graph->Reload = reload;
  return reload->Image && (!alphaImage || reload->AlphaImage) ? 0 : -1;
}

// Every graph with a kept image gets it sent again over its whole source.
int ReloadAllGraphs() {
  HandleTypeManager& manager = HandleTypeManagerTable[GRAPH_HANDLE_TYPE];
  if (!manager.InitializeFlag || !manager.Handle) return 0;
  GRAPH_RELOAD_FILE_CACHE* files = CreateGraphReloadFileCache();
  for (int slot = manager.LowestUsedIndex; slot < manager.EndIndex && slot < manager.MaxNum; ++slot) {
    auto* graph = reinterpret_cast<GRAPH_HANDLE_RECORD*>(manager.Handle[slot]);
    if (graph && graph->Reload && (graph->Reload->FileName || graph->Reload->FileImage))
      ReloadGraphFromKeptFile(graph, files);
    if (!graph || !graph->Reload || !graph->Reload->Image) continue;
    const BASEIMAGE* image = graph->Reload->Image;
    const RECT whole{0, 0, image->width, image->height};
    BltBaseImageToGraphImage(&whole, 0, 0, graph->Header.Handle, image, graph->Reload->AlphaImage, 0, 0, 1, nullptr);
  }
  FreeGraphReloadFileCache(files);
  return 0;
}

}  // namespace ViRer
