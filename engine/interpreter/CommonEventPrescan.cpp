/*
 * Rewrites event command lists in place into forms whose jump targets and operand cells are
 * already worked out, and can turn the codes back into their user form. Both entry points first
 * undo an earlier pass and then run the passes for comment runs, continues, loop ends and single
 * commands in that order, since later passes build on what earlier ones wrote. The results are a
 * changed code in Arguments[0], indices in JumpInfo and raw pointers in OperandAddresses. Those
 * indices and pointers hold just as long as the list, its arguments and the variable store stay in
 * place, so an edited list must be prescanned again. A value watch in test play leaves all common
 * events uncompiled.
 */
#include "engine/interpreter/CommonEventPrescan.h"

#include <algorithm>
#include <deque>
#include <string>

#include "Source/Library/Main/Windows/VrWindow.h"
#include "engine/base/LibraryCalls.h"
#include "engine/catalogue/MessageCatalogue.h"
#include "engine/data/CommonEvent.h"
#include "engine/data/Database.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/base/EngineGlobals.h"

namespace {

// Bound to the layout of a compiled branch: JumpInfo has four slots for operators (2 to 5) and
// four for case positions (6 to 9).
constexpr int32_t kMaxCompiledConditions = 4;
// Four cases and one else.
constexpr size_t kMaxCompiledHeaders = 5;
constexpr size_t kEventsPerPump = 40;
constexpr int kValueWatchNoticeMs = 400;

bool StartsWith(const EventCommand& command, const char* prefix) {
  // Searching backwards from position 0 can match at the very start alone, so a prefix further
  // inside the text does not count; a command without texts never matches.
  return !command.Texts.empty() && command.Texts[0].rfind(prefix, 0) == 0;
}

bool IsLoopStart(int32_t code) { return code == 170 || code == 179 || code == CODE_LOOP_ZERO; }
bool IsLoopEnd(int32_t code) { return code == 498 || code == CODE_ENDLESS_LOOP_END || code == CODE_COUNTED_LOOP_END; }

// Overwrites an existing code in place, so cells that point into the same Arguments stay valid;
// the vector grows just when it was empty.
void SetCode(EventCommand& command, int32_t code) {
  if (command.Arguments.empty()) command.Arguments.push_back(code);
  command.Arguments[0] = code;
}

// Maps each compiled code back to the code the user form has and leaves all others alone. A new
// compiled code needs an entry here, or a second prescan will not recognise the command.
int32_t UserCode(int32_t code) {
  if (code == CODE_COMMENT_RUN) return 103;
  if (code >= CODE_BRANCH_ONE && code < CODE_BRANCH_ONE + 7) return 111;
  if (code == CODE_BREAK_COMPILED) return 171;
  if (code == CODE_CONTINUE_COMPILED) return 176;
  if (code == CODE_LOOP_ZERO) return 179;
  // Compiled operations are numbered base + 10 * f + g with f up to 3 and g up to 2, at most base
  // + 32, so they fall inside this range.
  if (code >= CODE_VARIABLE_COMPILED && code < CODE_VARIABLE_COMPILED + 50) return 121;
  if (code == CODE_DATABASE_WRITE || code == CODE_DATABASE_READ) return 250;
  if (code == CODE_ELSE_COMPILED) return 420;
  if (code == CODE_ENDLESS_LOOP_END || code == CODE_COUNTED_LOOP_END) return 498;
  return code;
}

// The next command after `at` with the same indent, or the list's size.
int32_t NextWithIndent(const std::vector<EventCommand>& list, int32_t at) {
  // The indent must be equal; lines with a smaller indent do not end the search.
  for (int32_t i = at + 1; i < static_cast<int32_t>(list.size()); ++i)
    if (list[i].Indent == list[at].Indent) return i;
  return static_cast<int32_t>(list.size());
}

// The cell of an operand: its own argument for a literal, else a cell of
// the store; none when the ID has no fixed cell.
int32_t* OperandCell(EventCommand& command, size_t argument, VariableStore& store, int32_t commonEvent, bool literal) {
  // An operand below 1000000 is a plain number, and its cell is the argument itself, so 25 and
  // variable 2000005 are later read the same way through a pointer. That pointer breaks if
  // Arguments is reallocated.
  if (argument >= command.Arguments.size()) return nullptr;
  const int32_t id = command.Arguments[argument];
  if (literal || id < 1000000) return &command.Arguments[argument];
  return VariableStoreResolveCached(store, id, commonEvent);
}

bool IsCommentLike(const EventCommand& command) {
  const int32_t code = command.Code();
  if (code == 103) return true;
  // In test play debug texts have to run, so just real comments are skipped. Otherwise 107 counts
  // too, and 106 unless it begins with MessageBox:.
  if (TestPlay) return false;
  return code == 107 || (code == 106 && !StartsWith(command, "MessageBox:"));
}

void CompileCommentRuns(std::vector<EventCommand>& list) {
  const int32_t size = static_cast<int32_t>(list.size());
  for (int32_t i = 0; i < size; ++i) {
    if (!IsCommentLike(list[i])) continue;
    int32_t last = i;
    while (last + 1 < size && IsCommentLike(list[last + 1])) ++last;
    // A run needs at least two comments and a command after it; a single comment or a run at the
    // end of the list stays as it is. Comments at 4 to 6 with a command at 7 give command 4 the
    // JumpInfo {6}, the last comment of the run.
    if (last > i && last + 1 < size) {
      SetCode(list[i], CODE_COMMENT_RUN);
      list[i].JumpInfo = {last};
    }
    i = last;
  }
}

void CompileContinueTargets(std::vector<EventCommand>& list) {
  // The -1 at the bottom stands for no open loop and is never popped, so a stray loop end does no
  // harm to the stack and a continue outside a loop keeps its user code.
  std::vector<int32_t> stack{-1};
  for (int32_t i = 0; i < static_cast<int32_t>(list.size()); ++i) {
    const int32_t code = list[i].Code();
    if (IsLoopStart(code))
      stack.push_back(i);
    else if (IsLoopEnd(code) && stack.size() > 1)
      stack.pop_back();
    else if (code == 176 && stack.back() != -1) {
      // The first slot is the start of the innermost open loop; the second is a place for the
      // loop's end, which CompileLoopEnds fills in.
      list[i].JumpInfo = {stack.back(), 0};
      SetCode(list[i], CODE_CONTINUE_COMPILED);
    }
  }
}

// Walks backwards, so a loop's end is met before its body and the top of the stack is the end of
// the innermost loop around the current command. For a loop from 3 to 9 with a continue at 5 and a
// break at 6, the end gets {3}, the continue {3, 9} and the break {9}.
void CompileLoopEnds(std::vector<EventCommand>& list) {
  std::vector<int32_t> stack{-1};
  const auto pop = [&stack] {
    const int32_t top = stack.back();
    if (stack.size() > 1) stack.pop_back();
    return top;
  };
  for (int32_t i = static_cast<int32_t>(list.size()) - 1; i >= 0; --i) {
    EventCommand& command = list[i];
    const int32_t code = command.Code();
    if (IsLoopEnd(code)) {
      stack.push_back(i);
    } else if (code == 170) {
      const int32_t end = pop();
      if (end != -1) {
        list[end].JumpInfo = {i};
        SetCode(list[end], CODE_ENDLESS_LOOP_END);
      }
    } else if (code == 171 && stack.back() != -1) {
      command.JumpInfo = {stack.back()};
      SetCode(command, CODE_BREAK_COMPILED);
    } else if (code == 179 || code == CODE_LOOP_ZERO) {
      // A literal count of 0 gets the loop's end as its jump target. This has to happen before the
      // pop below, while that end is still on top.
      if (command.Argument(1) == 0 && stack.back() != -1) {
        command.JumpInfo = {stack.back()};
        SetCode(command, CODE_LOOP_ZERO);
      }
      const int32_t end = pop();
      if (end != -1) {
        list[end].JumpInfo = {i};
        SetCode(list[end], CODE_COUNTED_LOOP_END);
      }
    } else if (code == CODE_CONTINUE_COMPILED) {
      // A continue whose loop has no end goes back to its user form, since its second slot could
      // not be filled.
      if (stack.back() == -1 || command.JumpInfo.size() < 2) {
        SetCode(command, 176);
        command.JumpInfo.clear();
      } else {
        command.JumpInfo[1] = stack.back();
      }
    }
  }
}

// Collects everything in locals and returns early on whatever does not fit, so a refused branch
// keeps code 111 with no JumpInfo and its headers are left for CompileCommands.
void CompileNumberBranch(std::vector<EventCommand>& list, int32_t at, VariableStore& store, int32_t commonEvent) {
  EventCommand& command = list[at];
  const int32_t conditions = command.Argument(1) & 15;
  if (conditions > kMaxCompiledConditions) return;
  std::vector<int32_t> jump(12, 0);
  std::vector<int32_t*> cells(2 * conditions, nullptr);
  jump[1] = conditions;
  for (int32_t k = 0; k < conditions; ++k) {
    // Each condition takes three arguments, left, right and flags, starting at 2: condition 1 has
    // them at 5, 6 and 7. Bit 4 of the flags makes the right side a literal whatever its size, and
    // the low four bits are the operator.
    const size_t left = 2 + 3 * k, right = 3 + 3 * k;
    const int32_t flags = command.Argument(4 + 3 * k);
    if (command.Argument(left) >= 1100000000) return;
    cells[2 * k] = OperandCell(command, left, store, commonEvent, false);
    cells[2 * k + 1] = OperandCell(command, right, store, commonEvent, (flags & 0x10) != 0);
    // One operand without a fixed cell refuses the whole branch, as the conditions share one
    // JumpInfo.
    if (!cells[2 * k] || !cells[2 * k + 1]) return;
    jump[2 + k] = flags & 15;
  }
  std::vector<int32_t> headers;
  int32_t cases = 0, end = -1, elseOrEnd = -1;
  for (int32_t i = at + 1; i < static_cast<int32_t>(list.size()); ++i) {
    // Commands with another indent belong to case bodies or nested branches and must not be taken
    // for this branch's headers.
    if (list[i].Indent != command.Indent) continue;
    const int32_t code = list[i].Code();
    if (code == 401) {
      if (cases < kMaxCompiledConditions) jump[6 + cases] = i;
      ++cases;
      headers.push_back(i);
    } else if (code == 420) {
      headers.push_back(i);
    } else if (code == 499) {
      end = i;
      break;
    }
    // Remembers the else, or the end if there is none, as the place to go when no condition holds.
    if ((code == 420 || code == 499) && elseOrEnd < 0) elseOrEnd = i;
  }
  if (end < 0 || headers.size() > kMaxCompiledHeaders || cases < conditions) return;
  for (int32_t header : headers) {
    // A filled JumpInfo also keeps CompileCommands, which reaches the headers later, from giving
    // them its own form.
    list[header].JumpInfo = {2, end};
    if (list[header].Code() == CODE_ELSE_COMPILED) SetCode(list[header], 420);
  }
  jump[10] = elseOrEnd < 0 ? end : elseOrEnd;
  jump[0] = 1;
  // Two conditions with cases at 11 and 15, an else at 18 and the end at 21 give slot 1 = 2, slots
  // 6 and 7 = 11 and 15, and slot 10 = 18.
  command.JumpInfo = std::move(jump);
  command.OperandAddresses = std::move(cells);
  // A single condition gets a code of its own per operator; with more, the code stays 111 and the
  // 1 in slot 0 marks the command as compiled.
  if (conditions == 1) SetCode(command, CODE_BRANCH_ONE + command.JumpInfo[2]);
}

void CompileVariableOperation(EventCommand& command, VariableStore& store, int32_t commonEvent) {
  if (command.Arguments.size() < 5) return;
  const int32_t target = command.Arguments[1], a = command.Arguments[2], b = command.Arguments[3];
  const int32_t flags = command.Arguments[4];
  // A literal target is refused: the user form stores nothing there.
  if (target == 1100000000 || target < 1000000 || (flags & 0xFF) || (flags & 0x10000)) return;
  // Both operands must be numeric and below 1000000000; other IDs are left to the user form.
  if (!IsNumericVariableId(a) || !IsNumericVariableId(b) || a >= 1000000000 || b >= 1000000000) return;
  std::vector<int32_t*> cells = {OperandCell(command, 1, store, commonEvent, false),
                                 OperandCell(command, 2, store, commonEvent, false),
                                 OperandCell(command, 3, store, commonEvent, false)};
  if (!cells[0] || !cells[1] || !cells[2]) return;
  const int32_t f = (flags >> 8) & 15, g = (flags >> 12) & 15;
  command.JumpInfo.assign(8, 0);
  // 2 marks an addition or subtraction of a literal 0, where the second operand changes nothing.
  command.JumpInfo[0] = (g == 0 || g == 1) && b == 0 ? 2 : 1;
  command.JumpInfo[1] = f;
  command.JumpInfo[2] = g;
  command.OperandAddresses = std::move(cells);
  // The divisor can be checked ahead because both operands must be literals for this form: 5 - 5
  // gives 0, and the command then keeps code 121 with its cells.
  const int64_t divisor = g == 0 ? int64_t{a} + b : int64_t{a} - b;
  if (f < 4 && g < 3)
    SetCode(command, CODE_VARIABLE_COMPILED + 10 * f + g);
  else if (f == 4 && g < 2 && a < 1000000 && b < 1000000 && static_cast<int32_t>(divisor) != 0)
    SetCode(command, CODE_VARIABLE_DIVIDE + g);
}

// The database of bits 8-11 of a database command's flag word (0 the
// changeable, 1 the system, 2 the user database), or none.
Database* DatabaseOfSelector(int32_t selector) {
  switch (selector) {
    case 0: return &ChangeableDatabase;
    case 1: return &SystemDatabase;
    case 2: return &UserDatabase;
    default: return nullptr;
  }
}

// Valid for selectors 0 to 2; anything else would be taken for the user database, so the caller
// checks the range first.
int32_t NameIndexOf(int32_t selector) {
  return selector == 0 ? DATABASE_CHANGEABLE : selector == 1 ? DATABASE_SYSTEM : DATABASE_USER;
}

// Replaces names by numbers in the arguments and clears the flag bit of each name that is settled.
// The caller must have checked that there are at least five arguments. UncompileCommandList does
// not bring the former numbers back.
void ResolveDatabaseNames(EventCommand& command) {
  std::vector<int32_t>& args = command.Arguments;
  const int32_t selector = (args[4] >> 8) & 15;
  if (selector > 2) return;
  const DatabaseNameIndex& index = DatabaseNameIndexes[NameIndexOf(selector)];
  const auto lookup = [](const std::map<std::string, int32_t>& names, const std::string& name, int32_t& out) {
    // A name that is not found leaves the argument as it was, and its flag bit stays set.
    const auto found = names.find(name);
    if (found == names.end()) return false;
    out = found->second;
    return true;
  };
  const size_t texts = command.Texts.size();
  // The type has to be settled first, because the entry and field names are looked up within it.
  // The number is stored even when a -3 in another argument keeps the flag set.
  if ((args[4] & 0x10000) && texts > 1 && lookup(index.TypeNumbers, command.Texts[1], args[1]))
    if (args[2] != -3 && args[3] != -3) args[4] &= ~0x10000;
  const int32_t type = args[1];
  const bool typeKnown = type >= 0 && static_cast<size_t>(type) < index.EntryNumbers.size();
  // Entry names of the changeable database (selector 0) are left unresolved, which makes
  // CompileDatabaseOperation refuse the command.
  if ((args[4] & 0x20000) && selector != 0 && texts > 2 && typeKnown &&
      lookup(index.EntryNumbers[type], command.Texts[2], args[2]) && args[3] != -3)
    args[4] &= ~0x20000;
  if ((args[4] & 0x40000) && texts > 3 && typeKnown && static_cast<size_t>(type) < index.FieldNumbers.size() &&
      lookup(index.FieldNumbers[type], command.Texts[3], args[3]) && args[2] != -3)
    args[4] &= ~0x40000;
}

void CompileDatabaseOperation(EventCommand& command, VariableStore& store, int32_t commonEvent) {
  if (command.Arguments.size() < 6) return;
  ResolveDatabaseNames(command);
  command.JumpInfo.clear();
  const std::vector<int32_t>& args = command.Arguments;
  const int32_t type = args[1], entry = args[2], field = args[3], flags = args[4], variable = args[5];
  if (!IsNumericVariableId(variable) || variable >= 1000000000) return;
  // Type and field must be literal numbers so that the field can be checked now; the entry may
  // also be a variable, since it is read through a cell.
  if (type < 0 || type >= 1000000 || field < 0 || field >= 1000000 || entry < 0) return;
  if ((flags & 15) || (flags & 0x20000)) return;
  const int32_t selector = (flags >> 8) & 15;
  Database* db = DatabaseOfSelector(selector);
  if (!db || static_cast<size_t>(type) >= db->Types.size()) return;
  const DatabaseTypeData& data = db->Types[type];
  if (static_cast<size_t>(field) >= data.FieldCodes.size()) return;
  const int32_t code = data.FieldCodes[field];
  // Just number fields are compiled; the distance from DATABASE_NUMBER_FIELD, 0 to 999, is stored
  // in JumpInfo.
  if (code < DATABASE_NUMBER_FIELD || code >= DATABASE_NUMBER_FIELD + 1000) return;
  int32_t* entryCell = OperandCell(command, 2, store, commonEvent, false);
  int32_t* variableCell = OperandCell(command, 5, store, commonEvent, false);
  if (!entryCell || !variableCell) return;
  // The database is named by its selector (J[5]) and the value of a read
  // past the stored data by J[6], so that copies of the command need no
  // repair; A[0] and A[3] stay empty.
  command.JumpInfo = {1,
                      code - DATABASE_NUMBER_FIELD,
                      (flags >> 4) & 15,
                      (flags >> 12) & 15,
                      entry < static_cast<int32_t>(data.Entries.size()) && selector != 0 ? 1 : 0,
                      selector,
                      0};
  command.OperandAddresses = {nullptr, entryCell, variableCell, nullptr};
  SetCode(command, CODE_DATABASE_WRITE + ((flags >> 12) & 15));
}

void CompileLabelJump(std::vector<EventCommand>& list, int32_t at) {
  EventCommand& jump = list[at];
  jump.JumpInfo.clear();
  // A name with a backslash is not resolved ahead; the empty JumpInfo leaves the jump in its user
  // form.
  if (jump.Texts.empty() || jump.Texts[0].find('\\') != std::string::npos) return;
  const std::string name = jump.Texts[0];
  std::deque<int32_t> adjust;
  const int32_t label = ScanLabelJump(
      list, at, [&name](const EventCommand& command) { return !command.Texts.empty() && command.Texts[0] == name; },
      adjust);
  if (label < 0) return;
  // The layout is 1, the label's index, the number of adjustments and then two values for each of
  // them.
  std::vector<int32_t> info = {1, label, static_cast<int32_t>(adjust.size())};
  for (int32_t d : adjust) {
    // An adjustment packs a number and a last digit: 31 becomes 3 and 2000000000, 40 becomes 4 and
    // 0. The pop marker becomes -1 and -1.
    info.push_back(d == LABEL_POP_MARKER ? -1 : d / 10);
    info.push_back(d == LABEL_POP_MARKER ? -1 : d % 10 == 1 ? 2000000000 : 0);
  }
  list[at].JumpInfo = std::move(info);
}

// false when a value-watch debug text asks that nothing be compiled.
bool CompileCommands(std::vector<EventCommand>& list, VariableStore& store, int32_t commonEvent) {
  for (int32_t i = 0; i < static_cast<int32_t>(list.size()); ++i) {
    EventCommand& command = list[i];
    switch (command.Code()) {
      case 106:
        if (TestPlay && StartsWith(command, "ValWatch:")) return false;
        // Outside test play a debug text turns into a plain comment for good, since UserCode
        // leaves 103 as it is.
        if (!TestPlay && !command.Texts.empty() && !StartsWith(command, "MessageBox:")) SetCode(command, 103);
        break;
      case 111: CompileNumberBranch(list, i, store, commonEvent); break;
      case 121: CompileVariableOperation(command, store, commonEvent); break;
      case 213: CompileLabelJump(list, i); break;
      case 250: CompileDatabaseOperation(command, store, commonEvent); break;
      case 401:
      case 420:
        // A compiled branch stands before its headers and has already filled theirs. The remaining
        // ones get a 1 and the next command of the same indent.
        if (command.JumpInfo.empty()) {
          command.JumpInfo = {1, NextWithIndent(list, i)};
          if (command.Code() == 420) SetCode(command, CODE_ELSE_COMPILED);
        }
        break;
      default: break;
    }
  }
  return true;
}

}  // namespace

// Restores the codes and drops jumps and cells, but other arguments keep their present values. It
// also readies a list for a new prescan, where leftover JumpInfo would be taken for fresh results.
void UncompileCommandList(std::vector<EventCommand>& commands) {
  for (EventCommand& command : commands) {
    if (command.Arguments.empty()) continue;
    command.Arguments[0] = UserCode(command.Arguments[0]);
    command.JumpInfo.clear();
    command.OperandAddresses.clear();
  }
}

void PrescanCommandList(std::vector<EventCommand>& commands, VariableStore& store, int32_t commonEvent) {
  UncompileCommandList(commands);
  CompileCommentRuns(commands);
  CompileContinueTargets(commands);
  CompileLoopEnds(commands);
  CompileCommands(commands, store, commonEvent);
}

void PrescanCommonEvents(VariableStore& store) {
  // All events are put into user form before the copy below is made, so that the copy can be
  // restored without any compiled codes or old pointers in it.
  for (CommonEvent& event : CommonEvents) UncompileCommandList(event.Commands);
  const std::vector<CommonEvent> aside = CommonEvents;
  for (size_t c = 0; c < CommonEvents.size(); ++c) {
    if (c % kEventsPerPump == 0) ViRer::PumpWindowMessages();  // the window stays responsive
    std::vector<EventCommand>& list = CommonEvents[c].Commands;
    CompileCommentRuns(list);
    CompileContinueTargets(list);
    CompileLoopEnds(list);
    // The event's index goes along as its number, which the store needs to resolve the variable
    // IDs of its operands.
    if (!CompileCommands(list, store, static_cast<int32_t>(c))) {
      // This also discards the events compiled before this one, and it may invalidate the
      // reference list, which must not be used from here on.
      CommonEvents = aside;  // a watched value: every common event runs uncompiled
      ViRer::SetMainWindowTitle(
          GetMessageTextUtf8(u"* ValWatch機能が使われているためコモンイベント高速化「オフ」で起動します。"));
      ViRer::PumpWindowMessages();
      LibraryCalls.WaitMilliSeconds(kValueWatchNoticeMs);
      return;
    }
  }
}
