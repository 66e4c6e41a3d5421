// What acts on the whole screen each frame: the tone with its change, the
// flash, the effect filters of the map and of the finished screen, and the
// captures of the map picture and of the whole screen.
#pragma once

#include "engine/base/ScreenStateRecord.h"

// UpdateScreenTone runs once a frame: the tone's change, the flash and filter
// counters, the captured-this-frame flags.  ApplyScreenEffectFilters: pass 0
// chooses the draw target; passes 1 (the map) and 2 (the whole screen) apply
// their colour filter and blur while effects are on.  CaptureScreenGraph:
// kind 1 the map, 2 the whole screen, 99 the graphs made again after a
// restore; 1 when a capture was taken.

// The flash box, blended by the frames it has left.
void DrawScreenFlash(const ScreenStateRecord& state);
// The effect work screen, when there is none yet.
void CreateEffectWorkScreen(ScreenStateRecord& state);

void UpdateScreenTone(ScreenStateRecord& state);
// Screen tone: the brightness pass (additive false) or the additive box;
// reset sets the draw brightness back.  `brightness` receives the pass's
// brightness when given.
void ApplyScreenTone(ScreenStateRecord& state, bool additive, bool reset, int32_t* brightness = nullptr);
void ApplyScreenEffectFilters(ScreenStateRecord& state, int mode);
int CaptureScreenGraph(ScreenStateRecord& state, int mode);
