// The runtime state that is not saved: its record and its one global.
#pragma once

#include <cstdint>
#include <string>

#include "engine/data/EventCommand.h"

struct EventInterpreter;

// The runtime state that is not saved (one global).
struct SystemRuntimeState {
  int32_t Scene = 0;  // 1 runs the game, 0 asks for a new game, -1 ends
  uint8_t ResetPending = 0;
  int32_t WaitCarry = 0;         // milliseconds that correct the next waits
  int32_t TransitionCount = 20;  // frames of the running transition, counted down
  int32_t FadeCount = -1;        // the transition's frames left
  uint8_t TransitionOnly = 0;
  uint8_t DrawSuppress = 0;
  uint8_t SpriteRefresh = 0;
  uint8_t ScreenClearRequest = 0;
  int32_t OffscreenGraph = -1;
  int32_t SavedScreenGraph = -1;
  uint8_t MouseClipOption = 1;  // the mouse clip is wanted (F9 toggles it)
  uint8_t MouseClipped = 0;     // the game allows the clip (set by the shell)
  // Screen transitions: the rule image the transition setting loaded, the
  // screen the transition fades out from and its progress.
  std::string TransitionImageName;
  uint8_t TransitionRunning = 0;
  uint8_t TransitionWaiting = 0;  // the transition screen is captured, not yet started
  uint8_t TransitionHold = 0;     // events wait while the transition runs
  uint8_t TransitionFlag = 0;
  uint8_t NoTransitionImage = 1;
  int32_t TransitionParameter = 20;  // the transition's length in frames
  int32_t TransitionImage = 0;       // the loaded rule image, 0 none
  int32_t OldScreen = -1;
  uint8_t TransitionStartRequested = 0;
  int32_t TransitionKind = -1;  // 0 rule-image wipe, other cross-fade
  int32_t TransitionBlendImage = -1;
  int32_t TransitionFramesTotal = -1;
  uint8_t ChoicesWithMessage = 0;            // the choices show together with a message
  EventCommand ChoiceCommand;                // the choice window's own copy of its command
  int32_t SoundEntryVolume[2] = {100, 100};  // field 1 of the playing music and background sound
  int32_t MidiListId = 0;                    // the list id of the playing MIDI music
  uint8_t MidiPaused = 0;
  int32_t LastFileSoundVolume = 100;  // the volume of the last request by file name
  // What the message and choice commands hand the windows.
  std::string MessageText;  // empty while no message is shown
  EventInterpreter* MessageWaiter = nullptr;
  int32_t MessageLinkKind = 0;  // 1: closing clears the waiter's message wait
  std::string ChoiceText;       // the choices, each ended by a line feed
  int32_t ChoiceCount = 0;
  int32_t ChoiceCancelValue = 0;
  int32_t ChoiceOptions = 0;        // bits 0-2: key cases 100 to 102
  int32_t ChoiceBranchIndent = -1;  // -1 while no choice waits
  EventInterpreter* ChoiceWaiter = nullptr;
  uint8_t ChoiceCloseRequest = 0;
  uint8_t MessageCloseRequest = 0;
  uint8_t WindowBusy = 0;         // a message window is placed
  uint8_t ChoiceFollowsDone = 0;  // the choice shown with the message is answered
  uint8_t MessageShown = 0;       // the message window was active at the frame's start
  uint8_t MessageTyped = 0;       // the message typed out this frame
  int32_t ChoiceAnswer = -1;      // the choice window's current answer, -1 none
};

extern SystemRuntimeState SystemRuntime;
