// Commands 111 and 112: the first condition that holds selects its case, none
// the else case.
#include "engine/base/TextUtil.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/presentation/TextCodes.h"

namespace {

// Operator 3 tests for a prefix: an s shorter than r fails, and an empty r is a prefix of any s.
// Unknown operators do not hold.
bool StringHolds(int op, const std::string& s, const std::string& r) {
  switch (op) {
    case 0: return s == r;
    case 1: return s != r;
    case 2: return FindInControlText(s, r, 0) >= 0;
    case 3: return s.compare(0, r.size(), r) == 0;
    default: return false;
  }
}

// Stores the case; false for a damaged indent (the event then ends).
bool StoreCase(EventInterpreter& interp, int32_t result) {
  const int32_t level = interp.currentCommand->Indent;
  if (level < 0) {
    EventInterpreterAbortDamaged(interp);
    return false;
  }
  interp.branchTable[level] = result;
  return true;
}

// JumpInfo holds the condition count in j[1], up to four operators from j[2], their targets from
// j[6] and the else target in j[10]. If only the second condition (k = 1) holds, pc becomes j[7].
void CompiledNumberBranch(EventInterpreter& interp, const EventCommand& command) {
  const std::vector<int32_t>& j = command.JumpInfo;
  for (int32_t k = 0; k < j[1]; ++k) {
    if (NumberComparisonHolds(j[2 + k], *command.OperandAddresses[2 * k], *command.OperandAddresses[2 * k + 1])) {
      interp.pc = j[6 + k];
      return;
    }
  }
  interp.pc = j[10];
}

}  // namespace

bool CommandBranchByNumber(EventInterpreter& interp) {
  const EventCommand& command = *interp.currentCommand;
  if (!command.JumpInfo.empty()) {
    // The compiled branch jumps straight to its target, so the closed mark, not a case number,
    // replaces what an earlier branch left at this indent.
    if (!StoreCase(interp, BRANCH_CLOSED)) return false;
    CompiledNumberBranch(interp, command);
    return true;
  }
  // Each condition takes three arguments: left, right and flags. Flags 0x12 mean operator 2 with a
  // literal right side. The loop stops at the first condition that holds, so later operands are
  // not read.
  const int32_t conditions = command.Argument(1) & 15;
  int32_t result = 0;
  for (int32_t k = 0; k < conditions && result == 0; ++k) {
    const int32_t flags = command.Argument(4 + 3 * k);
    const int32_t x = EventInterpreterGetValue(interp, command.Argument(2 + 3 * k));
    const int32_t right = command.Argument(3 + 3 * k);
    const int32_t y = flags & 0x10 ? right : EventInterpreterGetValue(interp, right);
    if (NumberComparisonHolds(flags & 15, x, y)) result = k + 1;
  }
  return StoreCase(interp, result);
}

bool CommandBranchByString(EventInterpreter& interp) {
  const EventCommand& command = *interp.currentCommand;
  const int32_t conditions = command.Argument(1) & 15;
  int32_t result = 0;
  for (int32_t k = 0; k < conditions && result == 0; ++k) {
    // Unsigned, so that the shift by 28 brings in no sign bits. The word 0x212DC6C0 means operator
    // 2, right side from a variable, and left string id 0x2DC6C0 (3000000).
    const uint32_t word = static_cast<uint32_t>(command.Argument(2 + k));
    const std::string s = EventInterpreterGetString(interp, static_cast<int32_t>(word & 0xFFFFFF));
    std::string r;
    if ((word >> 24) & 15)
      r = EventInterpreterGetString(interp, command.Argument(2 + conditions + k));
    else if (static_cast<size_t>(k) < command.Texts.size())
      r = command.Texts[k];
    r = ExpandTextForEvent(interp, r);
    if (StringHolds(static_cast<int>(word >> 28), s, r)) result = k + 1;
  }
  return StoreCase(interp, result);
}
