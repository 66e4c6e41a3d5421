// The debug text shared by the error report, the value watch and the debug
// window, and the least forms of the interpreter's neighbours.
#include "engine/interpreter/InterpreterServices.h"

#include "engine/interpreter/InterpreterNeighbours.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/presentation/PresentationServices.h"

InterpreterReportFunction ReportInterpreterError = &ReportRuntimeError;

std::string DebugText;
uint8_t DebugTextChanged = 0;
int32_t DebugWindowShown = 0;

namespace {

std::string SameText(EventInterpreter&, const std::string& text) { return text; }
std::string UnchangedText(const std::string& text) { return text; }
Game_Character* NoCharacter(int32_t) { return nullptr; }
const std::vector<EventCommand>* NoPage(int32_t, int32_t) { return nullptr; }
int32_t NoStart(std::vector<EventCommand>&) { return -1; }
void Nothing() {}
void NothingFor(int32_t) {}
bool NoErase(int32_t, int32_t) { return false; }
void NoRequest(int32_t, int32_t) {}
bool NoRoute(Game_Character*) { return false; }
bool False() { return false; }
void NoForce(Game_Character*, const MoveRoute&) {}
int InputConfirmed(int32_t) { return 1; }
std::string NoText(int32_t) { return {}; }

}  // namespace

CommandResult ContinueCommand(EventInterpreter&) { return COMMAND_CONTINUE; }

InterpreterNeighbourTable InterpreterNeighbours = {
    .ExpandTextControlCodes = &SameText,
    .RestoreTextControlCodes = &UnchangedText,
    .MapEventCharacter = &NoCharacter,
    .MapEventPage = &NoPage,
    .TakeMapEventStart = &NoStart,
    .RefreshMapEvents = &Nothing,
    .RestoreMapEventFacing = &NothingFor,
    .EraseMapEvent = &NoErase,
    .RequestMapEventStart = &NoRequest,
    .CharacterRunsRoute = &NoRoute,
    .AnyRouteRunning = &False,
    .ForceMoveRoute = &NoForce,
    .TransitionHoldsEvents = &False,
    .ScrollRemaining = &False,
    .MessageOrChoiceShown = &False,
    .TextInputState = &InputConfirmed,
    .TextInputTake = &NoText,
    .TextInputDelete = &NothingFor,
    .CancelKeyPressed = &False,
    .ChangeSoundVolume = &ChangeSoundVolume,
    .SetSoundSpeed = &SetSoundSpeed,
    .UpgradeEncodedTextCodes = &UpgradeEncodedTextCodes,
};

CommandHandlerTable CommandHandlers;

__attribute__((weak)) void DrawKeyInputField(EventInterpreter&) {}
