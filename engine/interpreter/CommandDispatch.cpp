// The dispatcher: runs the commands of an interpreter from its program
// counter until one yields; the branch and loop structure, the small
// commands and every compiled code are executed here.
#include <algorithm>

#include "engine/data/CommonEvent.h"
#include "engine/data/Database.h"
#include "engine/interpreter/CommandDownload.h"
#include "engine/interpreter/CommandPicture.h"
#include "engine/interpreter/CommandSpecial.h"
#include "engine/interpreter/CommandText.h"
#include "engine/interpreter/CommonEventPrescan.h"
#include "engine/interpreter/DatabaseCommands.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/map/MapCommands.h"
#include "engine/map/MapEventNeighbours.h"
#include "engine/presentation/CommandSound.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/ScreenCommands.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/interpreter/VariableOperation.h"
#include "engine/data/SystemRuntimeState.h"
#include "platform/user/User.h"

namespace {

// The branch level of a command; a negative indent marks a damaged list.
bool BranchLevel(const EventCommand& command, int32_t& level) {
  // The level is used as an index into branchTable, which is why callers abort on a negative one.
  level = command.Indent;
  return level >= 0;
}

// The two stacks are pushed together, one element per open loop, and must be popped together.
// Popping an empty stack is tolerated.
void PopLoop(EventInterpreter& interp) {
  if (!interp.loopIndents.empty()) interp.loopIndents.pop_back();
  if (!interp.loopCounters.empty()) interp.loopCounters.pop_back();
}

// Moves pc back to the nearest command before it with the indent; false
// when there is none (a damaged list).
bool BackToIndent(EventInterpreter& interp, int32_t indent) {
  const std::vector<EventCommand>& list = *interp.commands;
  // The start is limited to the list's last command, so a pc past the end does not index outside
  // it.
  for (int32_t i = std::min<int32_t>(interp.pc, static_cast<int32_t>(list.size())) - 1; i >= 0; --i) {
    if (list[i].Indent == indent) {
      // pc lands on the loop's header, and the dispatcher adds one before it fetches. The body's
      // first command runs next, and the header does not push the loop a second time.
      interp.pc = i;
      return true;
    }
  }
  return false;
}

// Sets pc so that the command at `target` runs next; false when it lies
// outside the list.
bool RunNext(EventInterpreter& interp, int32_t target) {
  if (target < 0 || target > static_cast<int32_t>(interp.commands->size())) return false;
  // One less than the target, because the dispatcher increments first: target 5 sets pc to 4.
  interp.pc = target - 1;
  return true;
}

CommandResult CaseHeader(EventInterpreter& interp, EventCommand& command) {
  int32_t level = 0;
  if (!BranchLevel(command, level)) return EventInterpreterAbortDamaged(interp), COMMAND_DONE;
  const std::vector<int32_t>& j = command.JumpInfo;
  // With j[0] equal to 2 the header always jumps to j[1], without looking at the branch table.
  if (!j.empty() && j[0] == 2)
    return RunNext(interp, j[1]) ? COMMAND_CONTINUE : (EventInterpreterAbortDamaged(interp), COMMAND_DONE);
  // The table holds the number of the chosen case at this level. The matching header closes the
  // level before its body runs, so the following cases at that level are skipped.
  if (interp.branchTable[level] == command.Argument(1)) {
    interp.branchTable[level] = BRANCH_CLOSED;
    return COMMAND_CONTINUE;
  }
  // A prepared target saves the search that EventInterpreterSkipBranch makes below.
  if (j.size() >= 2) {
    if (!RunNext(interp, j[1])) EventInterpreterAbortDamaged(interp);
    // The abort above may have taken the command list away, in which case the run must end.
    return interp.commands ? COMMAND_CONTINUE : COMMAND_DONE;
  }
  EventInterpreterSkipBranch(interp);
  return COMMAND_CONTINUE;
}

CommandResult ChoiceHeader(EventInterpreter& interp, EventCommand& command) {
  int32_t level = 0;
  if (!BranchLevel(command, level)) return EventInterpreterAbortDamaged(interp), COMMAND_DONE;
  // The same matching as in CaseHeader, but a header that does not match always searches for the
  // next command of its indent.
  if (interp.branchTable[level] == command.Argument(1))
    interp.branchTable[level] = BRANCH_CLOSED;
  else
    EventInterpreterSkipBranch(interp);
  return COMMAND_CONTINUE;
}

CommandResult BranchEnd(EventInterpreter& interp, EventCommand& command) {
  int32_t level = 0;
  if (!BranchLevel(command, level)) return EventInterpreterAbortDamaged(interp), COMMAND_DONE;
  // Closing the level keeps a number left from this branch from matching a later header at the
  // same level.
  interp.branchTable[level] = BRANCH_CLOSED;
  return COMMAND_CONTINUE;
}

CommandResult LoopEnd(EventInterpreter& interp, EventCommand& command) {
  // The counter holds the repeats still to come, not the passes made. For a count of 3 it starts
  // at 2: the body runs, the end goes back at 2 and at 1, and at 0 the loop is popped.
  if (interp.loopCounters.empty() || interp.loopCounters.back() <= 0) {
    PopLoop(interp);
    return COMMAND_CONTINUE;
  }
  --interp.loopCounters.back();
  if (!BackToIndent(interp, command.Indent)) return EventInterpreterAbortDamaged(interp), COMMAND_DONE;
  return COMMAND_CONTINUE;
}

CommandResult LoopContinue(EventInterpreter& interp) {
  // Without repeats left, continuing means leaving the loop. Outside any loop both stacks are
  // empty and the command does nothing.
  if (!interp.loopCounters.empty() && interp.loopCounters.back() <= 0) {
    EventInterpreterJumpToLoopEnd(interp);
  } else if (!interp.loopIndents.empty()) {
    if (!interp.loopCounters.empty()) --interp.loopCounters.back();
    // The loop's stored indent is used and not the command's own, since a continue usually sits
    // deeper, inside a branch.
    if (!BackToIndent(interp, interp.loopIndents.back())) return EventInterpreterAbortDamaged(interp), COMMAND_DONE;
  }
  return COMMAND_CONTINUE;
}

CommandResult LoopCount(EventInterpreter& interp, EventCommand& command) {
  // The loop is pushed before its count is tested, so the stacks already describe this loop when
  // the jump to its end is made.
  interp.loopIndents.push_back(command.Indent);
  const int64_t count = EventInterpreterGetValue(interp, command.Argument(1));
  // The subtraction is done in 64 bits and held at INT32_MIN, so the smallest count does not wrap
  // to a large positive one.
  interp.loopCounters.push_back(static_cast<int32_t>(std::max<int64_t>(count - 1, INT32_MIN)));
  if (EventInterpreterGetValue(interp, command.Argument(1)) <= 0) EventInterpreterJumpToLoopEnd(interp);
  return COMMAND_CONTINUE;
}

CommandResult Wait(EventInterpreter& interp, EventCommand& command) {
  // Negative times become 0, but even a wait of 0 returns COMMAND_DONE and so ends this run.
  interp.waitTime = EventInterpreterGetValue(interp, command.Argument(1)) < 0
                        ? 0
                        : EventInterpreterGetValue(interp, command.Argument(1));
  return COMMAND_DONE;
}

CommandResult ReserveEvent(EventInterpreter& interp, EventCommand& command) {
  const int32_t v = EventInterpreterGetValue(interp, command.Argument(1));
  const int32_t count = static_cast<int32_t>(CommonEvents.size());
  // From 500000 the value names a common event directly: 500012 reserves event 12.
  if (v >= 500000 && v < 600000) {
    ReservedCommonEvent = v - 500000;
  } else if (v >= 600000) {
    // From 600000 the number is relative to the running common event: in event 20, 600003 reserves
    // event 23. The sum is made in 64 bits and held within the list.
    const int64_t n = int64_t{interp.commonEvent} + (v - 600000);
    // The inner max keeps the upper bound from falling below 0 when there are no common events, as
    // std::clamp needs ordered bounds.
    ReservedCommonEvent = static_cast<int32_t>(std::clamp<int64_t>(n, 0, std::max(count - 1, 0)));
  } else {
    // All values below 500000 go to the map events, with argument 2 evaluated as the second
    // number.
    RequestMapEventStart(v, EventInterpreterGetValue(interp, command.Argument(2)));
  }
  return COMMAND_DONE;
}

CommandResult RefusedSpeech(EventInterpreter&) {
  ReportInterpreterError(
      CatalogueText(u"【合成音声】＜エラー＞ Zark RPGエディターVer2.00より、合成音声機能は使用できなくなりました。"),
      CatalogueText(u"この処理は実行されません。"), FormatErrorLocation());
  return COMMAND_CONTINUE;
}

CommandResult FinishEvent(EventInterpreter& interp) {
  EventInterpreterFinish(interp);
  return COMMAND_DONE;
}

CommandResult BackToStart(EventInterpreter& interp) {
  SystemRuntime.Scene = 0;
  ApplySystemVariableWrite(120, 2);
  return FinishEvent(interp);
}

CommandResult Quit(EventInterpreter& interp) {
  // The same scene value that TerminationEndsRun sets to end the game.
  SystemRuntime.Scene = -1;
  return FinishEvent(interp);
}

// A handler after which the dispatcher goes on (false: the event ended).
CommandResult Handler(bool result) { return result ? COMMAND_CONTINUE : COMMAND_DONE; }
// A handler whose result the dispatcher returns: true done, false wait.
CommandResult Result(bool result) { return result ? COMMAND_DONE : COMMAND_WAIT; }

// --------------------------------------------------------- compiled codes

CommandResult CompiledBranchOne(EventInterpreter& interp, EventCommand& command, int op) {
  int32_t level = 0;
  if (!BranchLevel(command, level)) return EventInterpreterAbortDamaged(interp), COMMAND_DONE;
  interp.branchTable[level] = BRANCH_CLOSED;
  const std::vector<int32_t>& j = command.JumpInfo;
  // Both targets go into pc unchanged, so they name the command before the one to run, unlike the
  // targets given to RunNext.
  interp.pc = NumberComparisonHolds(op, *command.OperandAddresses[0], *command.OperandAddresses[1]) ? j[6] : j[10];
  return COMMAND_CONTINUE;
}

void CompiledVariable(EventCommand& command, int f, int g) {
  int32_t* const* a = command.OperandAddresses.data();
  // Both operands are copied before the target is written, since the target may be one of them.
  const int32_t x = *a[1], y = *a[2];
  const int32_t r = CalculateInteger(x, y, g);
  int32_t out = 0;
  // `f` selects the assignment and `g` the calculation. When AssignInteger returns false, the
  // target keeps its value.
  if (AssignInteger(*a[0], r, x, y, f, out)) *a[0] = out;
}

Database* CompiledDatabase(int32_t selector) {
  return selector == 0 ? &ChangeableDatabase : selector == 1 ? &SystemDatabase : &UserDatabase;
}

// The cell of entry d's number field in type t, or none.
int32_t* CompiledDatabaseCell(Database& db, int32_t type, int32_t d, int32_t numberIndex) {
  if (type < 0 || static_cast<size_t>(type) >= db.Types.size()) return nullptr;
  DatabaseTypeData& data = db.Types[type];
  if (d < 0 || static_cast<size_t>(d) >= data.Entries.size()) return nullptr;
  std::vector<int32_t>& numbers = data.Entries[d].Numbers;
  // The cast turns a negative index into a very large one, so this single comparison refuses both
  // ends.
  return static_cast<size_t>(numberIndex) < numbers.size() ? &numbers[numberIndex] : nullptr;
}

CommandResult CompiledBreak(EventInterpreter& interp, EventCommand& command) {
  interp.pc = command.JumpInfo[0];
  // The jump leaves the loop for good, so its counter and indent must go; otherwise an enclosing
  // loop would find this loop's values on top.
  PopLoop(interp);
  return COMMAND_CONTINUE;
}

CommandResult CompiledContinue(EventInterpreter& interp, EventCommand& command) {
  // With repeats left, one is used up and the loop goes on at the first target; otherwise it is
  // left through the second, and popped here.
  if (!interp.loopCounters.empty() && interp.loopCounters.back() > 0) {
    --interp.loopCounters.back();
    interp.pc = command.JumpInfo[0];
  } else {
    interp.pc = command.JumpInfo[1];
    PopLoop(interp);
  }
  return COMMAND_CONTINUE;
}

CommandResult CompiledCountedLoopEnd(EventInterpreter& interp, EventCommand& command) {
  // The counting of LoopEnd with a stored target, so no search for the header is needed.
  if (interp.loopCounters.empty() || interp.loopCounters.back() <= 0) {
    PopLoop(interp);
  } else {
    --interp.loopCounters.back();
    interp.pc = command.JumpInfo[0];
  }
  return COMMAND_CONTINUE;
}

CommandResult CompiledElse(EventInterpreter& interp, EventCommand& command) {
  int32_t level = 0;
  if (!BranchLevel(command, level)) return EventInterpreterAbortDamaged(interp), COMMAND_DONE;
  if (interp.branchTable[level] == command.Argument(1))
    interp.branchTable[level] = BRANCH_CLOSED;
  else
    interp.pc = command.JumpInfo[1] - 1;
  return COMMAND_CONTINUE;
}

// The choice window gets a copy of the command of its own, which outlives
// changes of the event's list.
CommandResult ShowChoicesWhenFree(EventInterpreter& interp) {
  // Waiting makes the dispatcher return false, and nothing of the command has been done by then.
  if (MessageOrChoiceShown()) return COMMAND_WAIT;
  SystemRuntime.ChoicesWithMessage = 0;
  SystemRuntime.ChoiceCommand = *interp.currentCommand;
  EventCommand* const own = interp.currentCommand;
  // The handler finds its command through currentCommand, so that points at the copy during the
  // call and is put back afterwards.
  interp.currentCommand = &SystemRuntime.ChoiceCommand;
  const CommandResult result = CommandShowChoiceWindow(interp);
  interp.currentCommand = own;
  // A result of COMMAND_CONTINUE also becomes COMMAND_DONE, so no further command runs in this
  // pass once the window was handled.
  return result == COMMAND_WAIT ? COMMAND_WAIT : COMMAND_DONE;
}

CommandResult ExecuteCompiled(EventInterpreter& interp, EventCommand& command, int32_t code) {
  if (code >= CODE_VARIABLE_COMPILED && code < CODE_VARIABLE_COMPILED + 40) {
    // The offset within the forty codes is split into two digits: offset 12 gives assignment 1 and
    // calculation 2. Offsets whose last digit is 3 or more change nothing.
    const int f = (code - CODE_VARIABLE_COMPILED) / 10, g = (code - CODE_VARIABLE_COMPILED) % 10;
    if (g < 3) CompiledVariable(command, f, g);
    return COMMAND_CONTINUE;
  }
  if (code >= CODE_BRANCH_ONE && code < CODE_BRANCH_ONE + 7)
    return CompiledBranchOne(interp, command, code - CODE_BRANCH_ONE);
  switch (code) {
    // These three only move pc to a stored index; they touch no loop or branch state.
    case CODE_COMMENT_RUN:
    case CODE_ENDLESS_LOOP_END:
    case CODE_LOOP_ZERO: interp.pc = command.JumpInfo[0]; return COMMAND_CONTINUE;
    case CODE_VARIABLE_DIVIDE:
    // The division codes share CompiledVariable, with assignment 4 and the calculation 0 or 1
    // taken from the offset.
    case CODE_VARIABLE_DIVIDE + 1: CompiledVariable(command, 4, code - CODE_VARIABLE_DIVIDE); return COMMAND_CONTINUE;
    case CODE_BREAK_COMPILED: return CompiledBreak(interp, command);
    case CODE_CONTINUE_COMPILED: return CompiledContinue(interp, command);
    case CODE_COUNTED_LOOP_END: return CompiledCountedLoopEnd(interp, command);
    case CODE_ELSE_COMPILED: return CompiledElse(interp, command);
    case CODE_DATABASE_WRITE: return CompiledDatabaseAccess(command, true);
    case CODE_DATABASE_READ: return CompiledDatabaseAccess(command, false);
    default: return COMMAND_CONTINUE;
  }
}

CommandResult Execute(EventInterpreter& interp, EventCommand& command) {
  const int32_t code = command.Code();
  switch (code) {
    case -1:
    case 172: return FinishEvent(interp);
    case 101: return CommandShowMessage(interp);
    case 102: return ShowChoicesWhenFree(interp);
    case 104: return CommandCloseChoice(interp);
    case 105: return CommandCloseMessage(interp);
    case 106: return CommandDebugText(interp);
    case 107: return CommandClearDebugText(interp);
    case 111: return Handler(CommandBranchByNumber(interp));
    case 112: return Handler(CommandBranchByString(interp));
    case 121: return Handler(CommandVariableOperation(interp));
    case 122: return CommandStringOperation(interp);
    case 123: return CommandWaitKeyInput(interp);
    case 124: return CommandVariableOperationPlus(interp);
    case 125: return CommandKeyInput(interp);
    case 126: return CommandInputControl(interp);
    case 130: return CommandTransfer(interp);
    case 140: return CommandSound(interp);
    case 141: return RefusedSpeech(interp);
    case 150: return CommandPicture(interp);
    case 151: return CommandScreenColor(interp);
    case 160: return CommandTransitionSetting(interp);
    case 161: return CommandPrepareTransition(interp);
    case 162: return CaptureTransitionScreen(interp);
    case 170:
      // An endless loop uses the same two stacks as a counted one, so break, continue and loop end
      // need not tell them apart.
      interp.loopIndents.push_back(command.Indent);
      interp.loopCounters.push_back(ENDLESS_LOOP_COUNT);
      return COMMAND_CONTINUE;
    case 171: EventInterpreterJumpToLoopEnd(interp); return COMMAND_CONTINUE;
    case 173: return CommandEraseEvent(interp) ? COMMAND_CONTINUE : COMMAND_WAIT;
    case 174: return BackToStart(interp);
    case 175: return Quit(interp);
    case 176: return LoopContinue(interp);
    case 177: return CommandFreezeMap(interp);
    case 178: return CommandUnfreezeMap(interp);
    case 179: return LoopCount(interp, command);
    case 180: return Wait(interp, command);
    case 201: return Result(CommandSetMoveRoute(interp));
    case 202: interp.moveRouteWait = 1; return COMMAND_DONE;
    case 210: return Result(CommandCallEvent(interp));
    case 211: return ReserveEvent(interp, command);
    case 212: return COMMAND_CONTINUE;
    case 213: return Handler(CommandJumpToLabel(interp));
    case 220: return CommandSaveLoad(interp);
    case 221: return CommandReadSaveData(interp);
    case 222: return CommandSaveDataVariable(interp);
    case 230: return CommandRouteDuringBlock(interp);
    case 231: return CommandRouteDuringBlockOff(interp);
    case 240: return CommandTileSetting(interp);
    case 241: return CommandTileSetChange(interp);
    case 242: return CommandSetMapTile(interp);
    case 250: return CommandDatabaseOperation(interp);
    case 251: return CommandDatabaseCsv(interp);
    case 252: return CommandDatabaseInsertRemove(interp);
    case 260: return CommandDownload(interp);
    case 270: return CommandPartyOperation(interp);
    case 280: return CommandScreenShake(interp);
    case 281: return CommandScrollScreen(interp);
    case 290: return CommandEffect(interp);
    case 300: return Result(CommandInsertCommonEvent(interp));
    case 401:
    case 420: return CaseHeader(interp, command);
    case 402:
    case 421: return ChoiceHeader(interp, command);
    case 498: return LoopEnd(interp, command);
    case 499: return BranchEnd(interp, command);
    case 10001: return CommandSpecial(interp);
    // Codes without a case below the compiled range are passed over, as are unknown ones inside
    // it.
    default: return code >= CODE_COMMENT_RUN ? ExecuteCompiled(interp, command, code) : COMMAND_CONTINUE;
  }
}

// A termination request (SIGINT, SIGTERM) is served between commands, so
// that a frame busy with a long run of commands still ends: the run ends as
// a window closed during an error report ends it, and the game then ends
// in order.
bool TerminationEndsRun() {
  if (!User_TerminationPending()) return false;
  // The counter is shared, so with it at its limit any other dispatch also returns at its first
  // test until the counter is set back.
  FrameStepCounter = FRAME_STEP_LIMIT;
  SystemRuntime.Scene = -1;
  return true;
}

}  // namespace

CommandResult CompiledDatabaseAccess(EventCommand& command, bool write) {
  // As used below: j[1] is the index in the entry's numbers, j[2] the operator, j[4] allows growth
  // when 0, j[5] selects the database, and j[6] replaces a cell that is missing. Address 1 leads
  // to the entry number, address 2 to the variable.
  const std::vector<int32_t>& j = command.JumpInfo;
  const int32_t d = *command.OperandAddresses[1];
  if (d < 0) {
    ReportInterpreterError(CatalogueFormat(u"DB操作：データ番号がマイナスです！ => データ %d", d),
                           FormatErrorLocation(), "");
    return COMMAND_CONTINUE;
  }
  Database& db = *CompiledDatabase(j[5]);
  const int32_t type = command.Argument(1);
  int32_t& variable = *command.OperandAddresses[2];
  if (write) {
    // Growth must come before the cell is looked up: writing entry 12 of a 10-entry type first
    // makes it 13 long. A number at or past the limit does not grow the type.
    if (j[4] == 0 && GetDatabaseEntryCount(db, type) <= d && d < DATABASE_ENTRY_LIMIT)
      SetDatabaseEntryCount(db, type, d + 1);
    // A cell that still does not exist drops the write. Old value and result share one place,
    // which works because the operator takes the old value by copy.
    if (int32_t* cell = CompiledDatabaseCell(db, type, d, j[1])) ApplyDatabaseOperator(*cell, variable, j[2], *cell);
  } else {
    const int32_t* cell = CompiledDatabaseCell(db, type, d, j[1]);
    // A missing cell does not stop a read; j[6] goes through the operator in its place.
    ApplyDatabaseOperator(variable, cell ? *cell : j[6], j[2], variable);
  }
  return COMMAND_CONTINUE;
}

void EventInterpreterAbortDamaged(EventInterpreter& interp) {
  ReportInterpreterError(CatalogueText(u"イベントコマンドの並びが壊れています。イベントを終了します"),
                         FormatErrorLocation(), "");
  EventInterpreterFinish(interp);
}

void EventInterpreterSkipBranch(EventInterpreter& interp) {
  const std::vector<EventCommand>& list = *interp.commands;
  const int32_t size = static_cast<int32_t>(list.size());
  if (interp.pc < 0 || interp.pc >= size) return;
  // Deeper commands are passed over until one of the same indent appears: from pc 4 with the next
  // such command at 9, pc becomes 8 and 9 runs next.
  const int32_t indent = list[interp.pc].Indent;
  for (int32_t i = interp.pc + 1; i < size; ++i) {
    if (list[i].Indent == indent) {
      interp.pc = i - 1;
      return;
    }
  }
  interp.pc = size - 2;  // no later command of the indent: the list's end runs next
}

// Runs commands until one yields. False means that a command asked to wait; true covers a finished
// command, an ended event and a used-up frame budget.
bool EventInterpreterDispatch(EventInterpreter& interp) {
  // Balances the increment in the loop, so the first command run is the one pc names on entry.
  // Handlers that jump rely on the same increment.
  --interp.pc;
  for (;;) {
    if (FrameStepCounter >= FRAME_STEP_LIMIT || ResetIsPending() || TerminationEndsRun()) return true;
    // The list is fetched anew on each pass, because a command may have ended the event or put
    // another list in its place.
    std::vector<EventCommand>* list = interp.commands;
    if (!list) return true;
    ++interp.pc;
    if (interp.pc < 0 || interp.pc >= static_cast<int32_t>(list->size())) {
      EventInterpreterAbortDamaged(interp);
      return true;
    }
    // Recorded before the command runs, so that reports made by its handler can name this
    // position.
    CurrentEventLocation.pc = interp.pc;
    EventCommand& command = (*list)[interp.pc];
    interp.currentCommand = &command;
    const CommandResult result = Execute(interp, command);
    if (result != COMMAND_CONTINUE) return result == COMMAND_DONE;
    // Commands that continue are counted against one limit per frame, so a loop that never waits
    // still gives control back.
    if (++FrameStepCounter >= FRAME_STEP_LIMIT) return true;
  }
}
