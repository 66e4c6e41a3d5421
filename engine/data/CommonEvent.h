// Common events: the global list indexed by number and the name map.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/data/EventCommand.h"

struct CommonEvent {
  int32_t Number = 0;
  std::string Name;
  // Low four bits the start kind (1 auto-start, 2 and 3 parallel), high four
  // bits the comparison operator 0 to 6.
  uint8_t StartCondition = 0;
  int32_t ConditionVariableId = 0;
  int32_t ConditionValue = 0;
  std::vector<EventCommand> Commands;
  int32_t ReturnValueSlot = -1;  // the self-variable slot a call returns; -1 none

  bool operator==(const CommonEvent&) const = default;
  int StartKind() const { return StartCondition & 0x0F; }
  int ComparisonOperator() const { return StartCondition >> 4; }
};

// A list holding one default event numbered 0 (with its end command).
std::vector<CommonEvent> MakeDefaultCommonEventList();

extern std::vector<CommonEvent> CommonEvents;
extern std::map<std::string, int32_t> CommonEventNameMap;
