// The state of one running event: its command list and program counter, its
// owner, its waits, the chosen cases of its open branches, its open loops
// and the events it called; the globals of the interpreters; set-up, reset,
// end and the choice of the main interpreter's next event.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/CommonEvent.h"
#include "engine/data/EventCommand.h"

struct EventInterpreter;
struct Game_Character;

inline constexpr int BRANCH_TABLE_SIZE = 500;
inline constexpr int BRANCH_LEVELS_CLEARED = 50;
inline constexpr int32_t BRANCH_CLOSED = -100;
inline constexpr int32_t ENDLESS_LOOP_COUNT = 2000000000;
inline constexpr int32_t NO_MOVE_TARGET = -1000;
inline constexpr int32_t FRAME_STEP_LIMIT = 5000000;
inline constexpr int32_t CALL_DEPTH_LIMIT = 500;

// The called events of an interpreter: each child lives in its own node, so
// that removing the first one moves no interpreter and the callers' pointers
// stay valid.
class ChildList {
 public:
  ChildList() = default;
  ChildList(const ChildList& other);
  ChildList& operator=(const ChildList& other);
  ChildList(ChildList&&) noexcept = default;
  ChildList& operator=(ChildList&&) noexcept = default;

  bool empty() const { return nodes_.empty(); }
  size_t size() const { return nodes_.size(); }
  EventInterpreter& operator[](size_t i) { return *nodes_[i]; }
  const EventInterpreter& operator[](size_t i) const { return *nodes_[i]; }
  EventInterpreter& front() { return *nodes_.front(); }
  EventInterpreter& emplace_back();
  void pop_front();
  void resize_to_one();
  void clear();

 private:
  std::vector<std::unique_ptr<EventInterpreter>> nodes_;
};

struct EventInterpreter {
  uint8_t isMain = 0;
  int32_t depth = 0;
  int32_t pc = 0;
  uint8_t messageWait = 0;
  uint8_t moveRouteWait = 0;
  uint8_t keyWait = 0;
  int32_t ownerMap = 0;
  int32_t mapEvent = -1;
  int32_t commonEvent = -1;
  int32_t waitTime = 0;
  ChildList children;
  EventInterpreter* caller = nullptr;
  int32_t branchTable[BRANCH_TABLE_SIZE] = {};
  std::vector<EventCommand>* commands = nullptr;
  std::vector<EventCommand> ownCommands;
  std::vector<CommonEvent> autoCommons;
  std::vector<int32_t> loopIndents;
  std::vector<int32_t> loopCounters;
  int32_t lastKeyCode = 0, lastPadCode = 0;
  int32_t textInputHandle = 0;
  int32_t textInputTarget = 0;
  std::string textInputText;
  int32_t textInputNoCancel = 0;
  int32_t keyDevice = 0;
  int32_t downloadWait = 0;
  int32_t moveTarget = NO_MOVE_TARGET;
  EventCommand* currentCommand = nullptr;
  int32_t returnTarget = 0;
  int32_t returnSource = 0;
  uint8_t scrollWait = 0;

  EventInterpreter() = default;
  EventInterpreter(const EventInterpreter& other);
  EventInterpreter& operator=(const EventInterpreter& other);
  ~EventInterpreter();
};

struct EventLocation {
  int32_t mapEvent = -1;
  int32_t commonEvent = -1;
  int32_t pc = 0;
};

extern int32_t FrameStepCounter;
extern EventLocation CurrentEventLocation;
extern EventInterpreter* CurrentInterpreter;
extern int32_t ReservedCommonEvent;
extern uint8_t EventRefreshRequest;
extern uint8_t GameLoadedFlag;
extern uint8_t TextInputOpen;
extern int32_t TextInputResult;
// The input state's second finish byte: set, the open text input finishes
// now as confirmed (or cancelled by the cancel key) without asking the
// text-entry handle.
extern uint8_t TextInputFinishRequest;
// The main interpreter (kept with the screen state).
extern EventInterpreter MainInterpreter;

void EventInterpreterInit(EventInterpreter& interp);
void EventInterpreterDestroy(EventInterpreter& interp);
// Member-wise copy with the children; the copy's commands, caller links and
// current command point into the copy where they pointed into the source.
void EventInterpreterAssign(EventInterpreter& to, const EventInterpreter& from);
void EventInterpreterSetup(EventInterpreter& interp, int isMain);
void EventInterpreterReset(EventInterpreter& interp);
// Reset, then the owner, the list and pc 0.
void EventInterpreterStart(EventInterpreter& interp, int32_t mapEvent, int32_t commonEvent,
                           std::vector<EventCommand>* commands);
void EventInterpreterFinish(EventInterpreter& interp);
void EventInterpreterStartNextEvent(EventInterpreter& interp);

// Copies a command list; operand addresses that pointed into the source's
// own arguments point into the copy's.
void CopyCommandList(std::vector<EventCommand>& to, const std::vector<EventCommand>& from);
void RepairOperandAddresses(EventCommand& copy, const EventCommand& source);
// Whether the reset is pending (the scene goes back to the start).
bool ResetIsPending();

// The number comparisons of branches and start conditions: 0 >, 1 >=, 2 =,
// 3 <=, 4 <, 5 not equal, 6 all bits of y set in x; others never hold.
inline bool NumberComparisonHolds(int op, int32_t x, int32_t y) {
  switch (op) {
    case 0: return x > y;
    case 1: return x >= y;
    case 2: return x == y;
    case 3: return x <= y;
    case 4: return x < y;
    case 5: return x != y;
    case 6: return (x & y) == y;
    default: return false;
  }
}

// ---------------------------------------------------------------- run loop
void EventInterpreterRun(EventInterpreter& interp);
bool EventInterpreterDispatch(EventInterpreter& interp);
void EventInterpreterSkipBranch(EventInterpreter& interp);
// Ends the event with a report when pc left the list or a command is damaged.
void EventInterpreterAbortDamaged(EventInterpreter& interp);

// ---------------------------------------------------------------- operands
int32_t EventInterpreterGetValue(EventInterpreter& interp, int32_t id);
std::string EventInterpreterGetString(EventInterpreter& interp, int32_t id);
void EventInterpreterSetValue(EventInterpreter& interp, int32_t id, int32_t value);
void EventInterpreterSetString(EventInterpreter& interp, int32_t id, const std::string& text);
Game_Character* EventInterpreterGetCharacter(EventInterpreter& interp, int32_t operand);
void EventInterpreterPollKeyInput(EventInterpreter& interp);

// ---------------------------------------------------------------- handlers
bool CommandBranchByNumber(EventInterpreter& interp);
bool CommandBranchByString(EventInterpreter& interp);
bool CommandVariableOperation(EventInterpreter& interp);
bool CommandCallEvent(EventInterpreter& interp);
bool CommandInsertCommonEvent(EventInterpreter& interp);
void EventInterpreterJumpToLoopEnd(EventInterpreter& interp);
bool CommandEraseEvent(EventInterpreter& interp);
bool CommandSetMoveRoute(EventInterpreter& interp);
bool CommandJumpToLabel(EventInterpreter& interp);
