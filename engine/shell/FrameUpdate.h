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

// One entry per common event whose start kind is parallel (2 or 3).
void BuildParallelCommonEvents();
// The list of common events moved without being loaded again (an import
// renewed the interpreters' lists): the entries stay.
void ParallelCommonEventsFollowMove();
// Re-arms an idle entry on its common event and runs it.
void RunParallelCommonEvent(ParallelCommonEntry& entry);
// The main interpreter, then every parallel common event in list order.
void RunFrameInterpreters(GameScene& scene);
