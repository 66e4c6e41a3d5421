/*
 * Runs the main interpreter and then the map's parallel common events, starting an idle one again
 * from its first command list before it runs. An interpreter without commands counts as idle.
 */
#include "engine/shell/FrameUpdate.h"

#include "engine/data/CommonEvent.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/shell/GameScene.h"

void RunParallelCommonEvent(ParallelCommonEventSlot& slot) {
  if (slot.Running.empty()) return;
  EventInterpreter& interp = *slot.Running.front();
  if (interp.commands == nullptr) {
    const int32_t index = slot.CommonEventIndex;
    // An index outside the loaded common events leaves the slot idle.
    if (index < 0 || static_cast<size_t>(index) >= CommonEvents.size()) return;
    EventInterpreterStart(interp, -1, index, &CommonEvents[static_cast<size_t>(index)].Commands);
  }
  EventInterpreterRun(interp);
}

void RunFrameInterpreters(GameScene& scene) {
  UpdateStartTimeUs = static_cast<int64_t>(scene.Pacing.FrameStartUs);
  EventInterpreterRun(MainInterpreter);
  // Running may change the list: each pass looks at it anew.
  std::vector<ParallelCommonEventSlot>& slots = CurrentMap.ParallelCommonEvents;
  for (size_t i = 0; i < slots.size(); ++i) {
    // Tested before each slot, because the main interpreter or an earlier slot may have loaded a
    // game, asked for a reset or left the scene.
    if (GameLoadedFlag || SystemRuntime.ResetPending || SystemRuntime.Scene <= 0) return;
    RunParallelCommonEvent(slots[i]);
  }
}
