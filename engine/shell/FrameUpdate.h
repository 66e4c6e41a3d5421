// The interpreters' part of each frame: the main interpreter and the
// parallel common events, re-armed whenever they are idle.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/interpreter/CommonEventTrigger.h"
#include "engine/interpreter/EventInterpreter.h"

struct GameScene;

// The update start time of the frame (microseconds), for the step report.
extern int64_t UpdateStartTimeUs;
// The frame's update and draw times (microseconds), for the test-play overlay.
extern int64_t FrameUpdateTimeUs;
extern int64_t FrameDrawTimeUs;

// Re-arms the slot's interpreter on its common event when it is idle and
// runs it; a slot whose condition does not hold has none.
void RunParallelCommonEvent(ParallelCommonEventSlot& slot);
// The main interpreter, then every parallel common event in list order.
void RunFrameInterpreters(GameScene& scene);

// The common events loaded again (a file without events leaves one event,
// number 0), prescanned, and the map's parallel ones set up again.
void ReloadCommonEvents();

// The map part of a frame.
void DrawMapLayers(GameScene& scene);
