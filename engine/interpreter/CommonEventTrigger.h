// The start condition of a parallel common event: its slot holds the running
// interpreter of the event while the condition holds, and nothing otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/interpreter/EventInterpreter.h"

struct ParallelCommonEventSlot {
  int32_t CommonEventIndex = 0;  // in CommonEvents
  // The running interpreter of the event, or nothing (each in its own node,
  // so that its children's caller links stay).
  std::vector<std::unique_ptr<EventInterpreter>> Running;
};

// Starts an interpreter on the slot's common event when none runs and the
// start condition holds (kind 3 always, kind 2 while its variable comparison
// holds); removes the running one when a kind-2 condition no longer holds.
void CheckCommonEventTrigger(ParallelCommonEventSlot& slot);
