#include "engine/shell/FrameUpdate.h"

#include "engine/data/CommonEvent.h"
#include "engine/map/MapStateServices.h"
#include "engine/presentation/PresentationServices.h"
#include "engine/shell/GameScene.h"

std::vector<ParallelCommonEntry> ParallelCommonEvents;

namespace {
bool ParallelListBuilt = false;
// The list of common events the entries were built for: a new list (the
// common events loaded again) builds the entries anew.
const CommonEvent* ParallelListBase = nullptr;
}  // namespace

void ParallelCommonEventsFollowMove() { ParallelListBase = CommonEvents.data(); }

void BuildParallelCommonEvents() {
  ParallelCommonEvents.clear();
  for (const CommonEvent& event : CommonEvents) {
    if (event.StartKind() != 2 && event.StartKind() != 3) continue;
    ParallelCommonEntry entry;
    entry.Number = event.Number;
    entry.Interpreter = std::make_unique<EventInterpreter>();
    EventInterpreterInit(*entry.Interpreter);
    ParallelCommonEvents.push_back(std::move(entry));
  }
  ParallelListBuilt = true;
  ParallelListBase = CommonEvents.data();
}

void RunParallelCommonEvent(ParallelCommonEntry& entry) {
  EventInterpreter& interp = *entry.Interpreter;
  if (interp.commands == nullptr) {
    if (entry.Number < 0 || static_cast<size_t>(entry.Number) >= CommonEvents.size()) return;
    EventInterpreterStart(interp, -1, entry.Number, &CommonEvents[entry.Number].Commands);
  }
  EventInterpreterRun(interp);
}

void RunFrameInterpreters(GameScene& scene) {
  UpdateStartTimeUs = static_cast<int64_t>(scene.Pacing.FrameStartUs);
  EventInterpreterRun(MainInterpreter);
  if (!ParallelListBuilt || ParallelListBase != CommonEvents.data()) BuildParallelCommonEvents();
  // Running may change the list: each pass looks at it anew.
  for (size_t i = 0; i < ParallelCommonEvents.size(); ++i) {
    if (GameLoadedFlag || SystemRuntime.ResetPending || SystemRuntime.Scene <= 0) return;
    if (ParallelCommonEvents[i].Interpreter) RunParallelCommonEvent(ParallelCommonEvents[i]);
  }
}

#define SHELL_LEAST_FORM __attribute__((weak))

SHELL_LEAST_FORM void DrawDebugOverlay(float) {}
SHELL_LEAST_FORM void UpdateDebugWindow() {}
