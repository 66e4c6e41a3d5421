/*
 * Keeps the interpreter of one parallel common event in step with its start condition, filling or
 * emptying the slot only when condition and slot disagree, so that repeated checks do not restart
 * a running event.
 */
#include "engine/interpreter/CommonEventTrigger.h"

#include "engine/data/CommonEvent.h"
#include "engine/interpreter/VariableStore.h"

namespace {

constexpr int kParallelWhileTrue = 2;
constexpr int kParallelAlways = 3;

bool VariableConditionHolds(const CommonEvent& event) {
  return NumberComparisonHolds(event.ComparisonOperator(), GetVariableById(Variables, event.ConditionVariableId),
                               event.ConditionValue);
}

void StartInterpreter(ParallelCommonEventSlot& slot, CommonEvent& event) {
  auto interp = std::make_unique<EventInterpreter>();
  EventInterpreterInit(*interp);
  // The interpreter runs the event's list inside CommonEvents, not a copy, so a move of
  // CommonEvents has to renew this pointer; -1 stands for no map event.
  EventInterpreterStart(*interp, -1, slot.CommonEventIndex, &event.Commands);
  slot.Running.push_back(std::move(interp));
}

void RemoveInterpreter(ParallelCommonEventSlot& slot) {
  for (std::unique_ptr<EventInterpreter>& interp : slot.Running) EventInterpreterDestroy(*interp);
  slot.Running.clear();
}

}  // namespace

void CheckCommonEventTrigger(ParallelCommonEventSlot& slot) {
  if (slot.CommonEventIndex < 0 || static_cast<size_t>(slot.CommonEventIndex) >= CommonEvents.size()) return;
  CommonEvent& event = CommonEvents[slot.CommonEventIndex];
  const int kind = event.StartKind();
  // Other start kinds leave the slot as it is.
  if (kind != kParallelWhileTrue && kind != kParallelAlways) return;
  const bool holds = kind == kParallelAlways || VariableConditionHolds(event);
  if (holds && slot.Running.empty()) StartInterpreter(slot, event);
  if (!holds && !slot.Running.empty()) RemoveInterpreter(slot);
}
