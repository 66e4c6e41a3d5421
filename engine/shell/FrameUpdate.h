// The interpreters' part of each frame: the main interpreter and the
// parallel common events, re-armed whenever they are idle.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/interpreter/EventInterpreter.h"

struct GameScene;

// One running parallel common event: its number and the interpreter that
// runs it (kept in its own node, so that its children's caller links stay).
struct ParallelCommonEntry {
  int32_t Number = 0;
  std::unique_ptr<EventInterpreter> Interpreter;
};
extern std::vector<ParallelCommonEntry> ParallelCommonEvents;

// The update start time of the frame (microseconds), for the step report.
extern int64_t UpdateStartTimeUs;
// The frame's update and draw times (microseconds), for the test-play overlay.
extern int64_t FrameUpdateTimeUs;
extern int64_t FrameDrawTimeUs;

// One entry per common event whose start kind is parallel (2 or 3).
void BuildParallelCommonEvents();
// The list of common events moved without being loaded again (an import
// renewed the interpreters' lists): the entries stay.
void ParallelCommonEventsFollowMove();
// Re-arms an idle entry on its common event and runs it.
void RunParallelCommonEvent(ParallelCommonEntry& entry);
// The main interpreter, then every parallel common event in list order.
void RunFrameInterpreters(GameScene& scene);

// The map part of a frame, the test-play overlay and the debug window's
// refresh.  The bodies beside this header are the least forms (weak, so the
// shell's own definitions take their place): nothing drawn, nothing shown.
void DrawMapLayers(GameScene& scene);
void DrawDebugOverlay(float drawRate);
void UpdateDebugWindow();
