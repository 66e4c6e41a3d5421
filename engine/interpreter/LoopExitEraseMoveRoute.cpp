// Leaving the innermost loop, erasing a map event, and giving a character a
// move route with its operands read now.
#include "engine/data/GameSettings.h"
#include "engine/data/MoveRoute.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/map/MapEventNeighbours.h"
#include "engine/map/MoveRouteRun.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/interpreter/SystemValues.h"
#include "engine/map/MapStateServices.h"

// Leaves pc on the loop's end command with its level already popped from both stacks. The indent
// test passes over the ends of loops nested deeper. If no end is found, pc and the stacks stay
// unchanged. The last command of the list is not examined.
void EventInterpreterJumpToLoopEnd(EventInterpreter& interp) {
  if (interp.loopIndents.empty() || !interp.commands) return;
  const int32_t indent = interp.loopIndents.back();
  const std::vector<EventCommand>& list = *interp.commands;
  for (int32_t i = interp.pc + 1; i + 1 < static_cast<int32_t>(list.size()); ++i) {
    const int32_t code = list[i].Code();
    if ((code == 498 || (code >= 498000 && code <= 498999)) && list[i].Indent == indent) {
      interp.loopIndents.pop_back();
      interp.loopCounters.pop_back();
      interp.pc = i;
      return;
    }
  }
}

namespace {

// Each interpreter reports an erase from a common event once, not every
// frame it retries the command.
EventInterpreter* LastEraseRefusal = nullptr;
// Forms a key with the pointer above, which is only compared and not followed. Just the latest
// refusal is remembered.
int32_t LastEraseRefusalPc = -1;

void RefuseCommonErase(EventInterpreter& interp) {
  if (LastEraseRefusal == &interp && LastEraseRefusalPc == interp.pc) return;
  LastEraseRefusal = &interp;
  LastEraseRefusalPc = interp.pc;
  ReportAtLocation(CatalogueText(u"【エラー】イベントの一時消去：コモンイベントを一時消去することはできません。"));
}

int32_t FadeFrames(EventInterpreter& interp) {
  const int32_t frames = EventInterpreterGetValue(interp, interp.currentCommand->Argument(2));
  return frames < 0 ? 0 : frames;
}

}  // namespace

// A operand of 0 or more names the event to erase and the caller runs on. A negative one erases
// the caller's own map event and ends the caller.
bool CommandEraseEvent(EventInterpreter& interp) {
  const EventCommand& command = *interp.currentCommand;
  if (command.Argument(1) >= 0) {
    EraseMapEvent(EventInterpreterGetValue(interp, command.Argument(1)), FadeFrames(interp));
    // This path answers false, so it moves pc past the command itself.
    ++interp.pc;
    return false;
  }
  if (interp.mapEvent == -1) {
    if (interp.commonEvent != -1) RefuseCommonErase(interp);
    return true;  // the event goes on with the next command
  }
  // Event numbers belong to a map: after a map change the same number could hit a different event,
  // so the erase is skipped, but the caller still ends.
  if (interp.ownerMap == CurrentMap.MapNumber) EraseMapEvent(interp.mapEvent, FadeFrames(interp));
  EventInterpreterFinish(interp);
  if (interp.ownerMap == CurrentMap.MapNumber && interp.isMain && interp.depth == 0)
    EventInterpreterStartNextEvent(interp);
  return false;
}

namespace {

// The interpreter poses as the moved character's event while the operands are read, so mapEvent
// must be put back afterwards.
void ReadRouteOperands(EventInterpreter& interp, MoveRoute& route, int32_t characterNumber) {
  const int32_t keptMapEvent = interp.mapEvent;
  interp.mapEvent = characterNumber;
  for (MoveCommand& move : route.Commands) {
    // For these two codes the first argument stays as written, and the others are read twice: the
    // value found is itself used as an operand.
    const bool twice = move.Code == 28 || move.Code == 55;
    for (size_t j = twice ? 1 : 0; j < move.Arguments.size(); ++j) {
      int32_t value = EventInterpreterGetValue(interp, move.Arguments[j]);
      if (twice) value = EventInterpreterGetValue(interp, value);
      move.Arguments[j] = value;
    }
  }
  interp.mapEvent = keptMapEvent;
}

}  // namespace

bool CommandSetMoveRoute(EventInterpreter& interp) {
  const EventCommand& command = *interp.currentCommand;
  Game_Character* character = EventInterpreterGetCharacter(interp, command.Argument(1));
  if (!character || !command.Route) return true;
  if (command.Route->Options[5] & 0x04) interp.moveTarget = command.Argument(1);
  // Works on a copy because reading the operands overwrites them; the command in the list must
  // keep its own for the next run.
  MoveRoute route = *command.Route;
  if (CurrentGameSettings.EditorVersion >= 230) {
    const int32_t raw = EventInterpreterGetValue(interp, command.Argument(1));
    // A negative character operand falls back to the interpreter's own map event.
    ReadRouteOperands(interp, route, raw >= 0 ? raw : interp.mapEvent);
  }
  ForceMoveRoute(character, route);
  return true;
}
