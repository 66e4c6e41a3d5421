// The work textures of the shader path: the power-of-two drawable graphs
// that a back end's cache entries hold, the plan of which pass goes through
// them, and the final copy out of them.
#include <algorithm>

#include "Source/Library/Main/VrGraphFilter_Internal.h"
#include "Source/Library/Main/VrHandle.h"
#include "Source/Library/Main/VrLog.h"

namespace ViRer {

int Filter_SizeExponent(int size) {
  int e = 0;
  while (e < 31 && (1 << e) < size) ++e;
  return e;
}

int Filter_CachedWorkTexture(int* entry, int we, int he, int floatFlag, int floatChannelBits) {
  if (GetGraphRecord(*entry, 0)) return *entry;
  GRAPH_SETUP_PARAMS setup;
  InitWorkTextureSetupParams(&setup, 32, 1);
  setup.TransColor = 0xff00ff;
  setup.DrawableFloat = floatFlag ? 1 : 0;
  if (floatFlag && floatChannelBits) {
    setup.ChannelCount = 4;
    setup.ChannelBits = floatChannelBits;
    setup.DrawableChannelCount = 4;
  }
  *entry = CreateBlankGraph(&setup, 1 << we, 1 << he, 1, 0, 0, 0, nullptr);
  if (*entry < 0) {
    WriteLogFmtW(u"作業用描画可能テクスチャの作成に失敗しました Size:%dx%d\n", 1 << we, 1 << he);
    return -1;
  }
  SetHandleUserData(*entry, entry);
  return *entry;
}

namespace {

// The graph is read in place when it is the one texture part of its image
// and starts at its texture's origin.
bool HeldInOneTextureAtOrigin(const GRAPH_HANDLE_RECORD* graph) {
  return graph && graph->Source && graph->Source->TextureCount == 1 && graph->DrawEntryCount == 1 &&
         graph->DrawEntries[0].SrcX == 0 && graph->DrawEntries[0].SrcY == 0;
}

}  // namespace

FILTER_PASS_PLAN Filter_PlanPass(const GRAPH_FILTER_JOB* job) {
  const GRAPH_HANDLE_RECORD* sourceGraph = GetGraphRecord(job->SourceHandle, 0);
  const GRAPH_HANDLE_RECORD* destGraph = GetGraphRecord(job->DestHandle, 0);
  const bool sourceIsMap = !sourceGraph;
  FILTER_PASS_PLAN plan{};
  // A shadow-map destination counts as drawable.
  plan.DestinationNeedsWork = !sourceIsMap && job->DestHandle != DRAW_TARGET_BACK &&
                              (job->SourceHandle == job->DestHandle ||
                               (destGraph && !(destGraph->Source && destGraph->Source->Format.Drawable)));
  plan.Intermediate = FilterIntermediatePass(job);
  plan.CopySource = !sourceIsMap && job->PassIndex == 0 && !HeldInOneTextureAtOrigin(sourceGraph);
  plan.DestinationSlot = plan.Intermediate ? 0 : 1;
  plan.CopySlot = plan.Intermediate ? 1 : 0;
  return plan;
}

void Filter_FitWorkTextureToOutput(const GRAPH_FILTER_JOB* job, const FILTER_PASS_PLAN& plan, int* w, int* h) {
  if (plan.Intermediate) return;  // drawn at the source rectangle's place
  const int d = job->ScaleDivisor > 1 ? job->ScaleDivisor : 1;
  *w = std::max(*w, job->DestX + (job->SrcX2 - job->SrcX1) / d);
  *h = std::max(*h, job->DestY + (job->SrcY2 - job->SrcY1) / d);
}

int Filter_CopyLastPass(GRAPH_FILTER_JOB* job, int lastDestination, int lastResult) {
  if (lastResult < 0) return 0;
  if (lastDestination == job->DestHandle && !(job->UseWorkImage == 1 && job->SourceHandle == job->DestHandle)) return 0;
  const int d = job->ScaleDivisor, dx = job->DestX, dy = job->DestY;
  if (g_FilterPassObservers.FinalCopy) g_FilterPassObservers.FinalCopy(job, lastDestination);
  return CopyDrawTargetRectToGraph(lastDestination, 0, 0, dx, dy, dx + (job->SrcX2 - job->SrcX1) / d,
                                   dy + (job->SrcY2 - job->SrcY1) / d, dx, dy, job->DestHandle);
}

}  // namespace ViRer
