// The text routines as the interpreter reaches them.
#include "engine/interpreter/EventInterpreter.h"
#include "engine/presentation/TextCodes.h"

std::string ExpandTextForEvent(EventInterpreter& interp, const std::string& text) {
  return ExpandTextControlCodes(text, interp.mapEvent, interp.commonEvent, interp.ownerMap);
}
