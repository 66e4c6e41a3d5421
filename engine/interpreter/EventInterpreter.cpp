/*
 * Holds the shared state of the event system and carries interpreters through their life: set up,
 * started on a command list, finished, copied and destroyed. EventInterpreterStartNextEvent
 * chooses what an idle interpreter runs next and gives it a private copy of the commands.
 * Interpreters and commands hold pointers into their own records, so copies have to go through the
 * functions here, which turn these pointers to the new record. Children sit in separate nodes, and
 * their caller links lead back up the chain.
 */
#include "engine/interpreter/EventInterpreter.h"

#include <algorithm>

#include "Source/Library/Main/VrInputString.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/map/MapEventNeighbours.h"
#include "engine/interpreter/VariableStore.h"
#include "engine/map/MapStateServices.h"
#include "engine/data/SystemRuntimeState.h"

int32_t FrameStepCounter = 0;
// Error reports use this location while CurrentInterpreter is null.
EventLocation CurrentEventLocation;
EventInterpreter* CurrentInterpreter = nullptr;
// -1 when nothing is reserved; EventInterpreterStartNextEvent takes the number and clears it.
int32_t ReservedCommonEvent = -1;
uint8_t EventRefreshRequest = 0;
uint8_t GameLoadedFlag = 0;
uint8_t TextInputOpen = 0;
int32_t TextInputResult = 0;
uint8_t TextInputFinishRequest = 0;
EventInterpreter MainInterpreter;

bool ResetIsPending() { return SystemRuntime.ResetPending != 0; }

// ---------------------------------------------------------------- children

ChildList::ChildList(const ChildList& other) {
  // A deep copy: each child is copied with its own children. The new children's caller links still
  // name the source's parent until RepairInterpreterPointers turns them.
  for (const auto& node : other.nodes_) nodes_.push_back(std::make_unique<EventInterpreter>(*node));
}

ChildList& ChildList::operator=(const ChildList& other) {
  // The copy is complete before the old nodes go, so other may belong to one of them.
  if (this != &other) *this = ChildList(other);
  return *this;
}

EventInterpreter& ChildList::emplace_back() {
  // Each child has its own node, so the returned reference stays valid when further children are
  // added.
  nodes_.push_back(std::make_unique<EventInterpreter>());
  return *nodes_.back();
}

void ChildList::pop_front() {
  if (!nodes_.empty()) nodes_.erase(nodes_.begin());
}

void ChildList::resize_to_one() {
  // An empty list needs a real child first, since resize alone would add a null node. An existing
  // first child is kept and reused.
  if (nodes_.empty()) emplace_back();
  nodes_.resize(1);
}

void ChildList::clear() { nodes_.clear(); }

// ---------------------------------------------------------------- copies

void RepairOperandAddresses(EventCommand& copy, const EventCommand& source) {
  // An operand address may point at a literal in the command's own Arguments or at a cell
  // elsewhere. Only the first sort is moved: the address of source argument 3 becomes that of copy
  // argument 3. The source must still be alive and its arguments unchanged.
  const int32_t* begin = source.Arguments.data();
  const int32_t* end = begin + source.Arguments.size();
  for (int32_t*& address : copy.OperandAddresses)
    if (address >= begin && address < end) address = copy.Arguments.data() + (address - begin);
}

void CopyCommandList(std::vector<EventCommand>& to, const std::vector<EventCommand>& from) {
  // Plain assignment copies the addresses as they are, so without the repair the copy would go on
  // reading the source's arguments, even after these are freed.
  to = from;
  for (size_t i = 0; i < to.size(); ++i) RepairOperandAddresses(to[i], from[i]);
}

namespace {

// Points the copy's list, current command and children's caller links at
// the copy's own records where the source's pointed into the source.
void RepairInterpreterPointers(EventInterpreter& to, const EventInterpreter& from) {
  for (size_t i = 0; i < to.ownCommands.size() && i < from.ownCommands.size(); ++i)
    RepairOperandAddresses(to.ownCommands[i], from.ownCommands[i]);
  for (size_t c = 0; c < to.autoCommons.size() && c < from.autoCommons.size(); ++c)
    for (size_t i = 0; i < to.autoCommons[c].Commands.size(); ++i)
      RepairOperandAddresses(to.autoCommons[c].Commands[i], from.autoCommons[c].Commands[i]);
  // A shared list, such as one in CommonEvents, stays shared; only a pointer to the source's own
  // list is turned.
  if (from.commands == &from.ownCommands) to.commands = &to.ownCommands;
  to.currentCommand = nullptr;
  if (to.commands && from.currentCommand && from.commands && !from.commands->empty()) {
    // The current command is carried over by its index, because its address may lie in the
    // source's list. An index outside the new list leaves it null.
    const ptrdiff_t at = from.currentCommand - from.commands->data();
    if (at >= 0 && static_cast<size_t>(at) < to.commands->size()) to.currentCommand = to.commands->data() + at;
  }
  for (size_t i = 0; i < to.children.size(); ++i) {
    // Links to parents other than from are kept, and the recursion then treats the grandchildren
    // in the same way.
    if (to.children[i].caller == &from) to.children[i].caller = &to;
    RepairInterpreterPointers(to.children[i], from.children[i]);
  }
}

void ClearBranchLevels(EventInterpreter& interp) {
  std::fill(interp.branchTable, interp.branchTable + BRANCH_LEVELS_CLEARED, 0);
}

}  // namespace

EventInterpreter::EventInterpreter(const EventInterpreter& other)
    : isMain(other.isMain),
      depth(other.depth),
      pc(other.pc),
      messageWait(other.messageWait),
      moveRouteWait(other.moveRouteWait),
      keyWait(other.keyWait),
      ownerMap(other.ownerMap),
      mapEvent(other.mapEvent),
      commonEvent(other.commonEvent),
      waitTime(other.waitTime),
      children(other.children),
      caller(other.caller),
      commands(other.commands),
      ownCommands(other.ownCommands),
      autoCommons(other.autoCommons),
      loopIndents(other.loopIndents),
      loopCounters(other.loopCounters),
      lastKeyCode(other.lastKeyCode),
      lastPadCode(other.lastPadCode),
      textInputHandle(other.textInputHandle),
      textInputTarget(other.textInputTarget),
      textInputText(other.textInputText),
      textInputNoCancel(other.textInputNoCancel),
      keyDevice(other.keyDevice),
      downloadWait(other.downloadWait),
      moveTarget(other.moveTarget),
      currentCommand(other.currentCommand),
      returnTarget(other.returnTarget),
      returnSource(other.returnSource),
      scrollWait(other.scrollWait) {
  std::copy(other.branchTable, other.branchTable + BRANCH_TABLE_SIZE, branchTable);
  // Has to come last: it needs the copied lists and children in place to turn their pointers.
  RepairInterpreterPointers(*this, other);
}

EventInterpreter& EventInterpreter::operator=(const EventInterpreter& other) {
  if (this != &other) EventInterpreterAssign(*this, other);
  return *this;
}

EventInterpreter::~EventInterpreter() { EventInterpreterDestroy(*this); }

void EventInterpreterAssign(EventInterpreter& to, const EventInterpreter& from) {
  if (&to == &from) return;
  // Clearing to's children below would destroy such a source before it was read.
  EventInterpreter copy(from);  // the source may be one of to's children
  EventInterpreter* const keptCaller = copy.caller;
  to.children.clear();
  to.isMain = copy.isMain;
  to.depth = copy.depth;
  to.pc = copy.pc;
  to.messageWait = copy.messageWait;
  to.moveRouteWait = copy.moveRouteWait;
  to.keyWait = copy.keyWait;
  to.ownerMap = copy.ownerMap;
  to.mapEvent = copy.mapEvent;
  to.commonEvent = copy.commonEvent;
  to.waitTime = copy.waitTime;
  std::copy(copy.branchTable, copy.branchTable + BRANCH_TABLE_SIZE, to.branchTable);
  to.loopIndents = copy.loopIndents;
  to.loopCounters = copy.loopCounters;
  to.lastKeyCode = copy.lastKeyCode;
  to.lastPadCode = copy.lastPadCode;
  to.textInputHandle = copy.textInputHandle;
  to.textInputTarget = copy.textInputTarget;
  to.textInputText = copy.textInputText;
  to.textInputNoCancel = copy.textInputNoCancel;
  to.keyDevice = copy.keyDevice;
  to.downloadWait = copy.downloadWait;
  to.moveTarget = copy.moveTarget;
  to.returnTarget = copy.returnTarget;
  to.returnSource = copy.returnSource;
  to.scrollWait = copy.scrollWait;
  // Both facts are taken before the lists move, because afterwards copy.ownCommands no longer
  // holds the commands. The current command is then found again by its index in the list that to
  // runs.
  const bool ranOwn = copy.commands == &copy.ownCommands;
  const ptrdiff_t current = copy.currentCommand && copy.commands ? copy.currentCommand - copy.commands->data() : -1;
  to.ownCommands = std::move(copy.ownCommands);  // moved vectors keep their cells
  to.autoCommons = std::move(copy.autoCommons);
  to.commands = ranOwn ? &to.ownCommands : copy.commands;
  to.currentCommand = to.commands && current >= 0 && static_cast<size_t>(current) < to.commands->size()
                          ? to.commands->data() + current
                          : nullptr;
  to.children = std::move(copy.children);
  for (size_t i = 0; i < to.children.size(); ++i)
    if (to.children[i].caller == &copy) to.children[i].caller = &to;
  to.caller = keptCaller;
  // Otherwise the destructor of copy would delete the handle and end the input that is still
  // running.
  copy.textInputHandle = 0;  // the input now belongs to `to`
}

// ---------------------------------------------------------------- lifecycle

void EventInterpreterInit(EventInterpreter& interp) {
  interp.isMain = 0;
  interp.depth = 0;
  interp.children.clear();
  interp.caller = nullptr;
  interp.ownCommands.clear();
  interp.autoCommons.clear();
  interp.loopIndents.clear();
  interp.loopCounters.clear();
  interp.textInputHandle = 0;
  interp.textInputText.clear();
  interp.textInputNoCancel = 0;
  interp.keyDevice = 0;
  interp.downloadWait = 0;
  interp.moveTarget = NO_MOVE_TARGET;
  interp.returnTarget = 0;
  interp.returnSource = 0;
  interp.scrollWait = 0;
  interp.commands = nullptr;
}

// May run twice on one interpreter, first by an explicit call and then by the destructor: the
// cleared handle keeps the second run from ending the input again.
void EventInterpreterDestroy(EventInterpreter& interp) {
  if (interp.textInputHandle != 0) {
    TextInputOpen = 0;
    ViRer::DeleteKeyInputHandle(interp.textInputHandle);
    interp.textInputHandle = 0;
    TextInputResult = -1;
    // Input cut short still stores the text held so far in its target string.
    EventInterpreterSetString(interp, interp.textInputTarget, interp.textInputText);
  }
  // Children go first. If CurrentInterpreter is a grandchild, each destruction hands it one step
  // up, and the line below finally passes it to this interpreter's own caller.
  interp.children.clear();
  // Reports name the running interpreter: never one that no longer exists.
  if (CurrentInterpreter == &interp) CurrentInterpreter = interp.caller;
}

void EventInterpreterSetup(EventInterpreter& interp, int isMain) {
  interp.textInputHandle = 0;
  interp.depth = 0;
  interp.isMain = static_cast<uint8_t>(isMain);
  if (interp.isMain == 1) {
    interp.autoCommons.clear();
    // Only the main interpreter keeps copies of the common events of start kind 1;
    // EventInterpreterStartNextEvent tests these copies, not CommonEvents.
    for (const CommonEvent& event : CommonEvents) {
      if (event.StartKind() != 1) continue;
      interp.autoCommons.push_back(event);
      // Copied once more because push_back leaves the operand addresses pointing into the original
      // commands.
      CopyCommandList(interp.autoCommons.back().Commands, event.Commands);
    }
  }
  EventInterpreterReset(interp);
}

// Leaves isMain, depth, pc, caller, ownCommands, autoCommons and the text input untouched. A
// caller that reuses an interpreter at another depth must set depth itself.
void EventInterpreterReset(EventInterpreter& interp) {
  interp.ownerMap = 0;
  interp.mapEvent = -1;
  interp.commonEvent = -1;
  interp.messageWait = interp.moveRouteWait = interp.keyWait = 0;
  interp.waitTime = 0;
  interp.commands = nullptr;
  interp.children.clear();
  ClearBranchLevels(interp);
  interp.loopIndents.clear();
  interp.loopCounters.clear();
  interp.lastKeyCode = interp.lastPadCode = 0;
  interp.returnTarget = interp.returnSource = 0;
}

void EventInterpreterStart(EventInterpreter& interp, int32_t mapEvent, int32_t commonEvent,
                           std::vector<EventCommand>* commands) {
  EventInterpreterReset(interp);
  interp.ownerMap = CurrentMap.MapNumber;
  interp.mapEvent = mapEvent;
  interp.commonEvent = commonEvent;
  // The list is not copied, so it must outlive the run or be renewed when it moves. Null is
  // allowed: StartOwnCommands sets the list afterwards.
  interp.commands = commands;
  interp.pc = 0;
  ClearBranchLevels(interp);
}

void EventInterpreterFinish(EventInterpreter& interp) {
  interp.commands = nullptr;
  interp.pc = -1;
  interp.loopIndents.clear();
  interp.loopCounters.clear();
  // With a reset pending, the map event is not touched any more.
  if (ResetIsPending()) return;
  // Only the outermost main run restores the facing. A child has a depth of at least 1 and may
  // share the caller's map event, which is still busy then. Clearing mapEvent keeps a second
  // finish from restoring it again.
  if (interp.isMain && interp.depth == 0 && interp.mapEvent >= 0 && MapEventCharacter(interp.mapEvent) != nullptr) {
    RestoreMapEventFacing(interp.mapEvent);
    interp.mapEvent = -1;
  }
}

namespace {

bool AutoStartConditionHolds(const CommonEvent& event) {
  return NumberComparisonHolds(event.ComparisonOperator(), GetVariableById(Variables, event.ConditionVariableId),
                               event.ConditionValue);
}

void StartOwnCommands(EventInterpreter& interp, int32_t mapEvent, int32_t commonEvent,
                      const std::vector<EventCommand>& commands) {
  std::vector<EventCommand> copy;
  CopyCommandList(copy, commands);
  TerminateCommandList(copy);
  EventInterpreterStart(interp, mapEvent, commonEvent, nullptr);
  // Moving the vector keeps its commands and their arguments in place, so the repaired operand
  // addresses stay valid. The private copy also lets the run go on when CommonEvents moves.
  interp.ownCommands = std::move(copy);
  interp.commands = &interp.ownCommands;
}

}  // namespace

// Starts at most one event per call, in fixed order: the reserved common event, a waiting map
// event, then the first automatic common event whose condition holds. Map events are refreshed
// first, so that the choice rests on their current pages.
void EventInterpreterStartNextEvent(EventInterpreter& interp) {
  if (EventRefreshRequest) RefreshMapEvents();
  if (ReservedCommonEvent >= 0) {
    const int32_t number = ReservedCommonEvent;
    // Cleared before the start, so one reservation starts one run. A number past the list is
    // dropped, and nothing else starts in that call.
    ReservedCommonEvent = -1;
    if (static_cast<size_t>(number) < CommonEvents.size())
      StartOwnCommands(interp, interp.mapEvent, number, CommonEvents[number].Commands);
    return;
  }
  std::vector<EventCommand> page;
  const int32_t mapEvent = TakeMapEventStart(page);
  if (mapEvent >= 0) {
    StartOwnCommands(interp, mapEvent, -1, page);
    return;
  }
  // The search begins at the front each time, so an earlier event whose condition keeps holding
  // comes before the later ones on every call.
  for (const CommonEvent& event : interp.autoCommons) {
    if (!AutoStartConditionHolds(event)) continue;
    StartOwnCommands(interp, -1, event.Number, event.Commands);
    return;
  }
}
