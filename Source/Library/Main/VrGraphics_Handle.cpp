// The graph handle type: validation, deletion with its "gone" notices,
// the bulk deletion and the release of graphs flagged for a device reset.

#include "Source/Library/Main/VrGraphics_Internal.h"

#include "Source/Library/Main/VrGraphics_Helpers.h"
#include "Source/Library/Main/VrGraphics_ShellServices.h"
#include "Source/Library/Main/VrLog.h"
#include "Source/Library/Main/VrMemory.h"

namespace ViRer {

namespace {

// Graphs can share one source. With a count of 2 the first release leaves it at 1 and returns; the
// second reaches 0 and frees it. The memory goes last because the steps before it still read the
// source.
void ReleaseImageSource(GRAPH_IMAGE_SOURCE* source) {
  if (--source->RefCount > 0) return;
  if (source->MovieHandle != -1) ReleaseHandleOfAnyType(source->MovieHandle);
  Graphics_Dispatch_ReleaseImageSource(source);
  FreeTrackedMemory(source);
}

// Clears the handle from each render target slot in use, so that no slot goes on naming a deleted
// graph.
void LeaveRenderTargets(int handle) {
  for (int i = 0; i < g_GraphicsSystem.RenderTargetCount && i < RENDER_TARGET_MAX; ++i) {
    if (g_DrawState.Targets[i].Target != handle) continue;
    if (i == 0) {
      SetDrawTarget(DRAW_TARGET_FRONT);
      // Covers the case where SetDrawTarget left the slot as it was; the record must not keep the
      // handle.
      if (g_DrawState.Targets[0].Target == handle) g_DrawState.Targets[0].Target = DRAW_TARGET_FRONT;
    } else {
      g_DrawState.Targets[i] = RENDER_TARGET_SLOT{-1, 0, 0};
      Graphics_Dispatch_ResolveDrawTarget();
      Graphics_Dispatch_SetShaderRenderTarget(i, -1, 0, 0);
    }
  }
}

// Runs while the record is still readable. The handle first leaves the targets and the depth
// buffer, and then the image data those may have been using is released.
int TerminateGraphHandle(HandleHeader* header) {
  auto* graph = reinterpret_cast<GRAPH_HANDLE_RECORD*>(header);
  LeaveRenderTargets(header->Handle);
  if (g_DrawState.DepthGraph == header->Handle) {
    g_DrawState.DepthGraph = NO_DEPTH_GRAPH;
    if (g_GraphicsSystem.Started) ApplyDrawTargetDepthBuffer();
  }
  if (graph->Source) {
    // The graph's own view goes before the source, while the graph still points to it.
    Graphics_Dispatch_ReleaseGraphView(graph);
    ReleaseImageSource(graph->Source);
  }
  graph->Source = nullptr;
  for (void*& block : graph->WorkBlock) {
    if (block) FreeTrackedMemory(block);
    block = nullptr;
  }
  if (graph->Reload) ReleaseGraphReloadInfo(graph->Reload);
  graph->Reload = nullptr;
  // The caller's variable, set to 0 when it was registered, becomes 1 here. It has to stay valid
  // until then or be withdrawn by registering null.
  if (graph->DeleteFlag) *graph->DeleteFlag = 1;
  return 0;
}

int DumpGraphHandle(HandleHeader* header) {
  auto* graph = reinterpret_cast<GRAPH_HANDLE_RECORD*>(header);
  const WCHAR* file = graph->Reload && graph->Reload->FileName ? graph->Reload->FileName : u"None";
  WriteLogFmtW(u"Handle:0x%08x Size:%dx%d UsePos:%d,%d File:%s\n", unsigned(header->Handle), graph->Width,
               graph->Height, graph->UseX, graph->UseY, file);
  return 0;
}

}  // namespace

// Nonzero keeps the graph. KeepOnDeleteAll holds even during termination, whereas a library graph
// is kept just until the library is terminating.
int KeepGraphOnBulkDelete(HandleHeader* header) {
  auto* graph = reinterpret_cast<GRAPH_HANDLE_RECORD*>(header);
  if (graph->KeepOnDeleteAll) return 1;
  return graph->LibraryInternal && !g_GraphicsSystem.Terminating;
}

int RegisterGraphHandleType() {
  return RegisterHandleType(GRAPH_HANDLE_TYPE, int(sizeof(GRAPH_HANDLE_RECORD)), GRAPH_HANDLE_MAX, nullptr,
                            TerminateGraphHandle, DumpGraphHandle, u"Graph");
}

int UnregisterGraphHandleType() { return UnregisterHandleType(GRAPH_HANDLE_TYPE); }

// With noWait 0 the call blocks until a load in progress has ended. With noWait set it returns at
// once, so the record may belong to a graph that is still loading.
GRAPH_HANDLE_RECORD* GetGraphRecord(int handle, int noWait) {
  if (handle < 0 || GetHandleType(handle) != GRAPH_HANDLE_TYPE) return nullptr;
  if (!noWait && IsHandleASyncLoading(handle)) WaitHandleASyncLoadEnd(handle);
  return reinterpret_cast<GRAPH_HANDLE_RECORD*>(GetHandleRecordOfType(handle, GRAPH_HANDLE_TYPE));
}

int IsValidGraphHandle(int handle) { return GetGraphRecord(handle, 0) ? 1 : 0; }

int SetGraphReleaseOnReset(int handle, int flag) {
  // Does not wait, so the flag can be set while the graph is still loading.
  GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 1);
  if (!graph) return -1;
  graph->ReleaseOnReset = flag != 0;
  return 0;
}

int ReleaseResetFlaggedGraphs() {
  FreeAllHandlesOfType(GRAPH_HANDLE_TYPE, [](HandleHeader* header) {
    auto* graph = reinterpret_cast<GRAPH_HANDLE_RECORD*>(header);
    // 0 lets the graph be freed, 1 keeps it; a flagged graph that has no source yet is kept.
    return graph->Source && graph->ReleaseOnReset ? 0 : 1;
  });
  return 0;
}

int SetGraphDeleteFlagPointer(int handle, int* flag) {
  GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0);
  if (!graph) return -1;
  graph->DeleteFlag = flag;
  if (flag) *flag = 0;
  return 0;
}

int GetGraphHandleSize(int handle, int* width, int* height) {
  int w = 0, h = 0;
  // These handles stand for the screen and have no graph record, so they are answered before the
  // lookup. Either output pointer may be null, and both stay untouched on failure.
  if (handle == DRAW_TARGET_FRONT || handle == DRAW_TARGET_BACK || handle == -3 || handle == -16) {
    GetEffectiveScreenSize(&w, &h);
  } else {
    GRAPH_HANDLE_RECORD* graph = GetGraphRecord(handle, 0);
    if (!graph) return -1;
    w = graph->Width;
    h = graph->Height;
  }
  if (width) *width = w;
  if (height) *height = h;
  return 0;
}

int DeleteAllGraphHandles(int) {
  // The graphs go first, so that their release is done before the memory pools are dropped.
  FreeAllHandlesOfType(GRAPH_HANDLE_TYPE, KeepGraphOnBulkDelete);
  Graphics_Dispatch_ReleaseSysMemPools();
  Graphics_Dispatch_UnbindStreams();
  return 0;
}

}  // namespace ViRer
