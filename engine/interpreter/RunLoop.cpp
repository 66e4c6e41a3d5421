// One interpreter's share of a frame: its first child, the text input, every
// kind of wait, the next event of the main interpreter and the dispatcher,
// under the frame's step limit.
#include <string>
#include <vector>

#include "Source/Library/Main/VrInputString.h"
#include "engine/base/ErrorReportHook.h"
#include "engine/data/GameSettings.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/CommandResult.h"
#include "engine/map/MoveRouteRun.h"
#include "engine/interpreter/InterpreterReports.h"
#include "engine/presentation/ScreenTransition.h"
#include "engine/data/SystemRuntimeState.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/InputPoll.h"
#include "engine/base/PacingClock.h"
#include "engine/map/MapStateServices.h"

// Microseconds. It is the start point from which ReportStepLimit measures elapsed time.
int64_t UpdateStartTimeUs = 0;

namespace {

// A divisor of 0 or less counts as 1, so the countdown in Waits makes progress on each pass.
int Divisor() { return FrameDivisor > 0 ? FrameDivisor : 1; }

void ReportStepLimit() {
  // Without a clock the elapsed time comes out as 0 and the slow-frame detail stays empty.
  const int64_t now = FramePacingClock.NowUs ? FramePacingClock.NowUs() : UpdateStartTimeUs;
  const int64_t elapsed = (now - UpdateStartTimeUs) / 1000;
  std::string detail;
  // With a divisor of 2 the detail appears from 34 ms and names 32 ms as the goal.
  if (elapsed >= 17 * Divisor())
    detail =
        CatalogueFormat(u"1フレームの処理時間が %d msになっています、1フレームの処理はなるべく%dms以下にしてください",
                        static_cast<int>(elapsed), 16 * Divisor());
  ReportInterpreterError(
      CatalogueText(u"1フレームあたりの処理が500万回を越えました！ 無限ループに入った疑いがあります"), detail,
      FormatErrorLocation());
}

// The return value of an ended child goes to the caller's target.
void DeliverReturnValue(EventInterpreter& interp) {
  // A target of 0 means that no result is wanted. Both IDs are resolved against the caller, so the
  // source has to name the child's slot in absolute form.
  if (interp.returnTarget != 0) {
    const int32_t slot = interp.returnSource % 100;
    // Slots 5 to 9 of a common event hold text, so a source ending in 07 is copied as a string and
    // one ending in 12 as a number.
    if (slot >= 5 && slot <= 9)
      EventInterpreterSetString(interp, interp.returnTarget, EventInterpreterGetString(interp, interp.returnSource));
    else
      EventInterpreterSetValue(interp, interp.returnTarget, EventInterpreterGetValue(interp, interp.returnSource));
  }
  // Cleared so that the next child does not deliver to an old target.
  interp.returnTarget = 0;
  interp.returnSource = 0;
}

// Every byte 1 removed, then every backslash encoded as 1, 2, 1.
std::string EncodeEnteredText(const std::string& entered) {
  std::string text;
  for (char c : entered) {
    // Typed bytes of value 1 are dropped so that the player cannot enter a marker by hand; a 1 in
    // the result comes from an encoded backslash.
    if (c == '\x01') continue;
    if (c == '\\')
      text.append("\x01\x02\x01", 3);
    else
      text.push_back(c);
  }
  return text;
}

// What the player typed into the text input.
std::string EnteredText(int32_t handle) {
  // The first call, without a buffer, asks for the length; the second fills a buffer with one
  // extra byte for the terminator.
  const int bytes = ViRer::GetKeyInputText(nullptr, handle, 0);
  if (bytes < 0) return {};
  std::vector<char> buffer(static_cast<size_t>(bytes) + 1, '\0');
  if (ViRer::GetKeyInputText(buffer.data(), handle, buffer.size()) < 0) return {};
  return std::string(buffer.data());
}

// false while the text input is still being edited.
bool FinishTextInput(EventInterpreter& interp) {
  // The no-cancel flag counts only for data versions above 202; older data can be cancelled
  // regardless.
  const bool cancelAllowed = CurrentGameSettings.EditorVersion <= 202 || interp.textInputNoCancel == 0;
  // The cancel key is Escape, newly pressed this frame.
  const bool cancelKey = InputState.EscapePressed != 0 && cancelAllowed;
  // The cancel key wins over a finish request, and both win over the state the library reports. 0
  // means still editing, 2 cancelled.
  const int state = cancelKey                ? 2
                    : TextInputFinishRequest ? 1
                                             : ViRer::CheckKeyInputState(interp.textInputHandle);
  if (state == 0) return false;
  TextInputOpen = 0;
  TextInputFinishRequest = 0;
  if (cancelKey || state == 2) {
    ViRer::DeleteKeyInputHandle(interp.textInputHandle);
    TextInputResult = -1;
    // A cancel writes back textInputText as it stood, without the typed part. A normal finish
    // appends the encoded entry to it first.
    EventInterpreterSetString(interp, interp.textInputTarget, interp.textInputText);
    interp.textInputHandle = 0;
    interp.textInputNoCancel = 0;
    return true;
  }
  TextInputResult = 0;
  // The text has to be fetched before the handle is deleted.
  const std::string entered = EnteredText(interp.textInputHandle);
  ViRer::DeleteKeyInputHandle(interp.textInputHandle);
  interp.textInputText += EncodeEnteredText(entered);
  EventInterpreterSetString(interp, interp.textInputTarget, interp.textInputText);
  // A handle of 0 means that no input is open, which lets EventInterpreterRun skip this function.
  interp.textInputHandle = 0;
  return true;
}

// true when the interpreter waits this frame.
bool Waits(EventInterpreter& interp) {
  // These two waits are only tested here; whatever set them has to clear them. The move, route and
  // scroll waits further down clear themselves once their condition has passed.
  if (interp.downloadWait != 0 || interp.messageWait) return true;
  if (TransitionHoldsEvents()) return true;
  if (interp.moveTarget != NO_MOVE_TARGET) {
    // The character is looked up anew on each pass from the waiting command's argument. If it no
    // longer exists, the wait ends.
    Game_Character* character =
        interp.currentCommand ? EventInterpreterGetCharacter(interp, interp.currentCommand->Argument(1)) : nullptr;
    if (character && CharacterRunsRoute(character)) return true;
    interp.moveTarget = NO_MOVE_TARGET;
  }
  if (interp.moveRouteWait) {
    if (AnyRouteRunning()) return true;
    interp.moveRouteWait = 0;
  }
  if (interp.scrollWait) {
    if (CurrentMap.ScrollDistanceX > 0 || CurrentMap.ScrollDistanceY > 0) return true;
    interp.scrollWait = 0;
  }
  if (interp.keyWait) {
    EventInterpreterPollKeyInput(interp);
    // The pass ends even if the poll has just received its key, so the next command runs on a
    // later pass.
    return true;
  }
  if (interp.waitTime > 0) {
    // Counts down by the divisor: a wait of 3 with divisor 2 goes to 1, then -1, and holds the
    // interpreter for two passes.
    interp.waitTime -= Divisor();
    return true;
  }
  return false;
}

}  // namespace

// Runs commands until one of them, a wait, a child or the end of the list stops the pass. Children
// run through recursion, so the oldest child goes before its parent's own commands.
void EventInterpreterRun(EventInterpreter& interp) {
  if (GameLoadedFlag) return;
  CurrentEventLocation = {interp.mapEvent, interp.commonEvent, interp.pc};
  for (;;) {
    // The counter is shared by all interpreters and counts loop passes. Past the limit, the wait
    // of 3 makes Waits end this interpreter's pass, and the reset counter gives the others a fresh
    // allowance.
    if (++FrameStepCounter > FRAME_STEP_LIMIT) {
      ReportStepLimit();
      interp.waitTime = 3;
      FrameStepCounter = 0;
    }
    if (!interp.children.empty()) {
      EventInterpreterRun(interp.children.front());
      // Once a game has been loaded, the loop leaves without touching its children or commands
      // again.
      if (GameLoadedFlag || SystemRuntime.Scene <= 0) return;
      // A child without a command list has ended. Its result is delivered before it is removed,
      // and with no other child left the parent goes on in the same pass.
      if (interp.children.front().commands == nullptr) {
        DeliverReturnValue(interp);
        interp.children.pop_front();
      }
      if (!interp.children.empty()) return;
    }
    if (interp.textInputHandle != 0 && !FinishTextInput(interp)) return;
    if (Waits(interp)) return;
    if (SystemRuntime.Scene == 0) return;
    if (interp.commands == nullptr) {
      // Only the main interpreter at depth 0 picks up a new event; any other one without commands
      // is finished.
      if (interp.isMain && interp.depth == 0) EventInterpreterStartNextEvent(interp);
      if (interp.commands == nullptr) return;
    }
    // Set again for each command, because pc has moved on and a child may have put its own
    // location here.
    CurrentEventLocation = {interp.mapEvent, interp.commonEvent, interp.pc};
    EventRefreshRequest = 1;
    CurrentInterpreter = &interp;
    // Returning here skips the step of pc, so an unfinished command is dispatched again on the
    // next pass.
    if (!EventInterpreterDispatch(interp)) return;
    if (SystemRuntime.Scene <= 0) return;
    // Counted during the command and reported once, however many bad reads it made.
    if (DbReadErrorCount >= 1) {
      ReportInterpreterError(CatalogueFormat(u"Ev%d Common%d Line%d DBの存在しない部分を読みに行こうとしました",
                                             interp.mapEvent, interp.commonEvent, interp.pc),
                             "", "");
      DbReadErrorCount = 0;
    }
    if (GameLoadedFlag) return;
    // A command that jumps and lets the loop go on has to leave pc one before its target.
    ++interp.pc;
  }
}
