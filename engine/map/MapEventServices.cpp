/*
 * Finds events in CurrentMapEvents and tests page conditions against the shared Variables store.
 * CheckEventPageConditions needs every used condition to hold and stops at the first that fails,
 * so a page using none passes. Variable IDs go through RemapOwnSelfVariable before the lookup.
 */
#include "engine/map/MapEventServices.h"

#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/VariableStore.h"

std::vector<MapEvent> CurrentMapEvents;

namespace {

constexpr int32_t kOwnSelfFirst = 1100000;
constexpr int32_t kOwnSelfEnd = 1200000;
constexpr int32_t kMapSelfBase = 1000000;

// The ID as the store knows it: "this" event's self variables become those
// of the given event.
int32_t RemapOwnSelfVariable(int32_t id, int32_t mapEvent) {
  if (id < kOwnSelfFirst || id >= kOwnSelfEnd) return id;
  // For event 12, ID 1100003 becomes 1000000 + 120 + 3 = 1000123; only the last digit is kept,
  // which gives ten variables per event.
  return kMapSelfBase + mapEvent * 10 + id % 10;
}

}  // namespace

int32_t FindMapEventIndex(int32_t mapEvent) {
  for (size_t i = 0; i < CurrentMapEvents.size(); ++i) {
    if (CurrentMapEvents[i].Id == mapEvent) return static_cast<int32_t>(i);
  }
  return -1;
}

bool CheckEventPageConditions(const EventPage& page, int32_t mapEvent) {
  for (int k = 0; k < EVENT_PAGE_CONDITION_COUNT; ++k) {
    const uint8_t flags = page.ConditionFlags[k];
    if (flags == 0) continue;
    const int32_t id = RemapOwnSelfVariable(page.ConditionVariableIds[k], mapEvent);
    const int32_t value = GetVariableById(Variables, id);
    if (!NumberComparisonHolds((flags & 0x0F) - 1, value, page.ConditionValues[k])) return false;
  }
  return true;
}
