// The runtime record's construction, its two screen-sized work images, the
// mouse clip, and the screen transitions: a cross-fade from the captured
// screen or a wipe through a rule image.
#pragma once

#include "engine/data/SystemRuntimeState.h"

// Loads the rule image of system-database type 11 entry `id` (-1 none, -2
// the same image again after a restore) and keeps the transition's length
// and flag.
void LoadTransitionImage(int32_t id, int32_t parameter, uint8_t flag);
// True while a transition that holds the events runs.
bool TransitionHoldsEvents();

void SystemRuntimeConstruct(SystemRuntimeState& state);
void CreateScreenBuffers();
void DrawScreenTransition(SystemRuntimeState& runtime);
// Starts the screen transition from the captured transition graph (the
// transfer and the transition commands share it): the caller has copied the
// screen into SystemRuntime.OldScreen (CopyDrawTargetToGraph) unless a
// transition runs or a message or choice window is open.
void StartScreenTransition();
void ClipMouseToWindow(SystemRuntimeState& runtime, int mode);
