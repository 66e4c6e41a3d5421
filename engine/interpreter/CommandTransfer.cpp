// Command 130: the player to a position on any map (through the pending
// transfer the frame carries out), or a character within the map at once,
// either with a screen transition from the current screen.
#include "engine/data/Database.h"
#include "engine/interpreter/CommandText.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/map/MapEventNeighbours.h"
#include "engine/map/MapCommands.h"
#include "engine/map/MapState.h"
#include "engine/map/MapStateServices.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/presentation/ScreenTransition.h"
#include "engine/base/LibraryCalls.h"
#include "engine/base/EngineGlobals.h"

namespace {

constexpr int32_t kPlayer = -1;
constexpr int32_t kThisEvent = -2;
constexpr int32_t kStoredPosition = -10001;
constexpr int32_t kNothingBelow = -1000;
constexpr int kStartPositionType = 7;

// The transition of the six-argument form: 1 starts one from a capture of
// the screen, 2 also holds the events while it runs.  With a window open or
// a transition running nothing is captured or started (the hold stays).
void TransitionStep(const EventCommand& command) {
  if (command.Arguments.size() < 6) return;
  const int32_t kind = (command.Argument(5) >> 4) & 0xF;
  if (kind != 1 && kind != 2) return;
  if (kind == 2) SystemRuntime.TransitionHold = 1;
  if (MessageOrChoiceShown() || SystemRuntime.TransitionRunning) return;
  LibraryCalls.CopyDrawTargetToGraph(0, 0, ScreenWidth, ScreenHeight, SystemRuntime.OldScreen);
  StartScreenTransition();
}

int32_t Value(EventInterpreter& interp, int32_t operand) { return EventInterpreterGetValue(interp, operand); }

}  // namespace

CommandResult CommandTransfer(EventInterpreter& interp) {
  const EventCommand& command = (*interp.commands)[static_cast<size_t>(interp.pc)];
  const bool sixArguments = command.Arguments.size() >= 6;
  const int32_t a = command.Argument(1);
  bool player = a == kPlayer || a == kStoredPosition, fromVariable = false;
  int32_t who = a == kThisEvent ? -1 : a;
  if (!player && a != kThisEvent) {
    const int32_t w = Value(interp, a);
    if (w <= kNothingBelow) return COMMAND_CONTINUE;
    player = fromVariable = w == kThisEvent;
    who = w;
  }
  if (!player) {
    Game_Character* character = who == -1 ? (interp.mapEvent == -1 ? nullptr : MapEventCharacter(interp.mapEvent))
                                          : EventInterpreterGetCharacter(interp, who);
    if (character == nullptr) return COMMAND_CONTINUE;
    ClampCharacterIntoMap(*character, Value(interp, command.Argument(2)), Value(interp, command.Argument(3)),
                          sixArguments ? command.Argument(5) & 1 : 0);
    TransitionStep(command);
    return COMMAND_CONTINUE;
  }
  if (CurrentMap.PendingTransfer || SystemRuntime.TransitionRunning) return COMMAND_WAIT;
  CurrentMap.PendingTransfer = 1;
  if (a == kStoredPosition) {
    const int32_t entry = Value(interp, command.Argument(2));
    const auto field = [&](int32_t f) {
      return Value(interp, GetDatabaseInt(SystemDatabase, kStartPositionType, entry, f));
    };
    CurrentMap.TransferMap = field(0);
    CurrentMap.TransferX = static_cast<int32_t>(int64_t{field(1)} * 2);
    CurrentMap.TransferY = static_cast<int32_t>(int64_t{field(2)} * 2);
  } else {
    const int32_t map =
        command.Argument(4) == -1 || fromVariable ? CurrentMap.MapNumber : Value(interp, command.Argument(4));
    const int64_t m = sixArguments ? 2 - (command.Argument(5) & 1) : 2;
    CurrentMap.TransferMap = map;
    CurrentMap.TransferX = static_cast<int32_t>(Value(interp, command.Argument(2)) * m);
    CurrentMap.TransferY = static_cast<int32_t>(Value(interp, command.Argument(3)) * m);
  }
  CurrentMap.TransferDirection = Player.direction;
  interp.waitTime = 1;
  TransitionStep(command);
  // Done, not continue: the run loop then sees the wait, so the next command
  // runs only after the frame has carried the transfer out.
  return COMMAND_DONE;
}
