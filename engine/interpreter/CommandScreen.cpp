// Screen colour, flash, transitions and the map freeze.
#include <algorithm>

#include "engine/interpreter/CommandText.h"
#include "engine/interpreter/EventInterpreter.h"
#include "engine/interpreter/ScreenCommands.h"
#include "engine/base/LibraryCalls.h"
#include "engine/presentation/ScreenTransition.h"
#include "engine/base/EngineGlobals.h"
#include "engine/base/ScreenStateRecord.h"

namespace {

// Sets up colour changes, flashes, transitions and the map freeze by writing counters, targets and
// flags into ScreenState and SystemRuntime; the handlers do not play the effects themselves. The
// two transition handlers can answer COMMAND_WAIT, while the others finish at once. A transition
// needs the old picture in OldScreen before it starts, which either CommandPrepareTransition or
// CaptureTransitionScreen copies there.
constexpr int32_t kFlashBit = 1 << 24;

int32_t Argument(const EventInterpreter& interp, size_t i) {
  const std::vector<int32_t>& a = interp.currentCommand->Arguments;
  return i < a.size() ? a[i] : 0;
}

int32_t Operand(EventInterpreter& interp, size_t i) { return EventInterpreterGetValue(interp, Argument(interp, i)); }

int16_t ToInt16(int64_t value) { return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX)); }

// The frames of a tone change or flash: the duration plus one, at least 1.
int16_t FramesOf(int32_t duration) {
  // The sum is made in 64 bits so that the largest duration cannot overflow; -5 gives 1 and 40000
  // gives 32767.
  return static_cast<int16_t>(std::clamp<int64_t>(int64_t{duration} + 1, 1, INT16_MAX));
}

void CopyScreenTo(int32_t graph) { LibraryCalls.CopyDrawTargetToGraph(0, 0, ScreenWidth, ScreenHeight, graph); }

}  // namespace

// Maps a channel in percent to a signed offset with 100 as neutral: 0 gives -255, 150 gives 127
// and 200 gives 255.
int32_t ToneOfChannel(int64_t channel) {
  return static_cast<int32_t>(std::clamp<int64_t>((channel - 100) * 255 / 100, INT16_MIN, INT16_MAX));
}

CommandResult CommandScreenColor(EventInterpreter& interp) {
  const int32_t word = Argument(interp, 1);
  const int16_t frames = FramesOf(Operand(interp, 2));
  int64_t channels[3] = {word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF};
  // The long form's channels; a shorter list keeps the word's for the rest.
  if (interp.currentCommand->Arguments.size() >= 4)
    for (size_t c = 0; c < 3 && 3 + c < interp.currentCommand->Arguments.size(); ++c)
      channels[c] = Operand(interp, 3 + c);
  ScreenStateRecord& s = ScreenState;
  if (word & kFlashBit) {
    s.FlashCounter = s.FlashDuration = frames;
    // A flash colour is the tone moved up by 255, so channel 0 gives 0, 100 gives 255 and 200
    // gives 510.
    for (int c = 0; c < 3; ++c) s.FlashColor[c] = ToInt16(int64_t{ToneOfChannel(channels[c])} + 255);
    return COMMAND_DONE;
  }
  s.ToneFramesLeft = s.ToneFramesTotal = frames;
  for (int c = 0; c < 3; ++c) {
    // Starting from the present tone lets a new change take over in the middle of an old one
    // without a jump.
    s.ToneStart[c] = s.Tone[c];
    s.ToneTarget[c] = ToInt16(ToneOfChannel(channels[c]));
  }
  return COMMAND_DONE;
}

CommandResult CommandTransitionSetting(EventInterpreter& interp) {
  const int32_t rule = Operand(interp, 1);
  const int32_t word = Argument(interp, 2);
  // The short form carries the duration in the low 16 bits of the word, beside the flag in bit 16.
  const int32_t duration = interp.currentCommand->Arguments.size() >= 4 ? Operand(interp, 3) : (word & 0xFFFF);
  const uint8_t flag = (word >> 16) & 1;
  ScreenState.TransitionSetting[0] = rule;
  ScreenState.TransitionSetting[1] = duration;
  ScreenState.TransitionSettingFlag = flag;
  LoadTransitionImage(rule, duration, flag);
  return COMMAND_DONE;
}

CommandResult CommandPrepareTransition(EventInterpreter&) {
  // Waiting here keeps the OldScreen of a pending transition from being overwritten.
  if (SystemRuntime.TransitionWaiting || SystemRuntime.TransitionRunning) return COMMAND_WAIT;
  SystemRuntime.TransitionWaiting = 1;
  CopyScreenTo(SystemRuntime.OldScreen);
  return COMMAND_DONE;
}

CommandResult CaptureTransitionScreen(EventInterpreter&) {
  SystemRuntimeState& r = SystemRuntime;
  // A screen that was already prepared is kept. While a message or choice is shown no new copy is
  // made, yet the transition below still starts.
  if (!r.TransitionWaiting && !r.TransitionRunning && !MessageOrChoiceShown()) {
    r.TransitionWaiting = 1;
    CopyScreenTo(r.OldScreen);
  }
  if (r.TransitionRunning) return COMMAND_WAIT;
  StartScreenTransition();
  return COMMAND_DONE;
}

CommandResult CommandFreezeMap(EventInterpreter&) {
  ScreenState.MapVisible = 0;
  CopyScreenTo(SystemRuntime.SavedScreenGraph);
  return COMMAND_DONE;
}

CommandResult CommandUnfreezeMap(EventInterpreter&) {
  ScreenState.MapVisible = 1;
  return COMMAND_DONE;
}


