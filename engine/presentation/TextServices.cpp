// The text routines as the interpreter reaches them.
#include <vector>

#include "Source/Library/Main/VrInputString.h"
#include "engine/interpreter/CommandText.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/InterpreterNeighbours.h"
#include "engine/presentation/TextCodes.h"

std::string ExpandTextForEvent(EventInterpreter& interp, const std::string& text) {
  return ExpandTextControlCodes(text, interp.mapEvent, interp.commonEvent, interp.ownerMap);
}

namespace {

int EntryState(int32_t handle) { return ViRer::CheckKeyInputState(handle); }

// What the player typed.
std::string EntryText(int32_t handle) {
  const int bytes = ViRer::GetKeyInputText(nullptr, handle, 0);
  if (bytes < 0) return {};
  std::vector<char> buffer(static_cast<size_t>(bytes) + 1, '\0');
  if (ViRer::GetKeyInputText(buffer.data(), handle, buffer.size()) < 0) return {};
  return std::string(buffer.data());
}

void DeleteEntry(int32_t handle) { ViRer::DeleteKeyInputHandle(handle); }

}  // namespace

void InstallTextServices() {
  InterpreterNeighbours.TextInputState = &EntryState;
  InterpreterNeighbours.TextInputTake = &EntryText;
  InterpreterNeighbours.TextInputDelete = &DeleteEntry;
}
