// The text routines as the interpreter reaches them.
#include "engine/interpreter/CommandText.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/InterpreterNeighbours.h"
#include "engine/presentation/TextCodes.h"

namespace {

// A command's text expanded for the event that runs it.
std::string ExpandForEvent(EventInterpreter& interp, const std::string& text) {
  return ExpandTextControlCodes(text, interp.mapEvent, interp.commonEvent, interp.ownerMap);
}

std::string RestoreText(const std::string& text) { return RestoreTextControlCodes(text); }

}  // namespace

void InstallTextServices() {
  InterpreterNeighbours.ExpandTextControlCodes = &ExpandForEvent;
  InterpreterNeighbours.RestoreTextControlCodes = &RestoreText;
  InterpreterNeighbours.UpgradeEncodedTextCodes = &UpgradeEncodedTextCodes;
  CommandHandlers.StringOperation = &CommandStringOperation;
  CommandHandlers.WaitKeyInput = &CommandWaitKeyInput;
  CommandHandlers.KeyInput = &CommandKeyInput;
  CommandHandlers.InputControl = &CommandInputControl;
}
