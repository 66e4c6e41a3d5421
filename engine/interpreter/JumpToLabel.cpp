// Command 213: a jump to the label of the same name, popping and pushing
// loop levels so that the loop stacks match the loops around the label.
#include <deque>
#include <functional>

#include "engine/interpreter/CommonEventPrescan.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/presentation/TextCodes.h"

namespace {

// Adjustment lists mix this marker with loop descriptors, so it has to be a value that Descriptor
// does not give.
constexpr int32_t kPopMarker = LABEL_POP_MARKER;

bool IsLoopStart(int32_t code) { return code == 170 || code == 179 || code == 179000; }
bool IsLoopEnd(int32_t code) { return code == 498 || code == 498000 || code == 498001; }
// Packs the indent and the loop kind into one number: code 170 at indent 3 gives 31, another loop
// start there gives 30.
int32_t Descriptor(const EventCommand& command) { return command.Indent * 10 + (command.Code() == 170 ? 1 : 0); }

std::string LabelName(EventInterpreter& interp, const EventCommand& command) {
  return command.Texts.empty() ? std::string() : ExpandTextForEvent(interp, command.Texts[0]);
}

// Pops both loop stacks; an empty stack stays empty.
void PopLevel(EventInterpreter& interp) {
  if (!interp.loopIndents.empty()) interp.loopIndents.pop_back();
  if (!interp.loopCounters.empty()) interp.loopCounters.pop_back();
}

void PushLevel(EventInterpreter& interp, int32_t indent, int32_t counter) {
  interp.loopIndents.push_back(indent);
  interp.loopCounters.push_back(counter);
}

// In j, entry 1 is the target pc, entry 2 the pair count, and the pairs start at entry 3: a pop
// marker with an ignored partner, or an indent with its counter. The size test stops after the
// last whole pair, even if a negative count became a huge size_t.
void ApplyCompiled(EventInterpreter& interp, const std::vector<int32_t>& j) {
  const size_t pairs = static_cast<size_t>(j[2]);
  for (size_t k = 0; k < pairs && 4 + 2 * k < j.size(); ++k) {
    if (j[3 + 2 * k] == kPopMarker)
      PopLevel(interp);
    else
      PushLevel(interp, j[3 + 2 * k], j[4 + 2 * k]);
  }
  interp.pc = j[1];
}

}  // namespace

// One pass finds the label and the stack changes. A label before the jump wins over one after it,
// and of several the first in the list is taken. On -1 the adjust list may be partly filled and
// must not be applied.
int32_t ScanLabelJump(const std::vector<EventCommand>& list, int32_t jumpAt,
                      const std::function<bool(const EventCommand&)>& isLabel, std::deque<int32_t>& adjust) {
  enum Phase { BEFORE, LABEL_TO_JUMP, AFTER } phase = BEFORE;
  std::vector<int32_t> open;
  const auto pop = [&open] {
    const int32_t top = open.empty() ? kPopMarker : open.back();
    if (!open.empty()) open.pop_back();
    return top;
  };
  int32_t label = -1;
  for (int32_t i = 0; i < static_cast<int32_t>(list.size()); ++i) {
    const EventCommand& command = list[i];
    const int32_t code = command.Code();
    if (i == jumpAt && phase != AFTER) {
      if (phase == LABEL_TO_JUMP) return label;
      phase = AFTER;
      continue;
    }
    if (code == 212 && phase != LABEL_TO_JUMP && isLabel(command)) {
      label = i;
      if (phase == AFTER) return label;
      phase = LABEL_TO_JUMP;
      continue;
    }
    const bool start = IsLoopStart(code), end = IsLoopEnd(code);
    if (!start && !end) continue;
    if (phase == BEFORE) {
      if (start)
        open.push_back(Descriptor(command));
      else
        pop();
    } else if (phase == LABEL_TO_JUMP) {
      if (start) {
        open.push_back(Descriptor(command));
        // A backward jump undoes what ran since the label, latest change first, hence push_front:
        // a loop opened since is popped, a closed one is pushed again. A whole loop of code 179 at
        // indent 2 in between gives 20, then the marker, which cancel out.
        adjust.push_front(kPopMarker);
      } else {
        const int32_t d = pop();
        if (d != kPopMarker) adjust.push_front(d);
      }
    } else if (start) {
      open.push_back(Descriptor(command));
      // A forward jump replays the loop starts and ends it passes, so these go in list order.
      adjust.push_back(Descriptor(command));
    } else {
      pop();
      adjust.push_back(kPopMarker);
    }
  }
  return -1;
}

bool CommandJumpToLabel(EventInterpreter& interp) {
  const EventCommand& command = *interp.currentCommand;
  const std::vector<int32_t>& j = command.JumpInfo;
  if (j.size() >= 3) {
    ApplyCompiled(interp, j);
    return true;
  }
  std::deque<int32_t> adjust;
  const std::string name = LabelName(interp, command);
  const int32_t label = ScanLabelJump(
      *interp.commands, interp.pc, [&](const EventCommand& at) { return LabelName(interp, at) == name; }, adjust);
  // Without a matching label the jump does nothing: pc and both loop stacks stay as they were.
  if (label < 0) return true;
  for (int32_t d : adjust) {
    if (d == kPopMarker)
      PopLevel(interp);
    else
      PushLevel(interp, d / 10, d % 10 == 1 ? ENDLESS_LOOP_COUNT : 0);
  }
  interp.pc = label;
  return true;
}
