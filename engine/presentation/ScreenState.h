// The screen state's life: construction with its defaults, the reset of the
// screen-size dependent ones, destruction, and its part of a save file.
#pragma once

#include "engine/base/ScreenStateRecord.h"

struct SaveStream;

// ScreenStateConstruct builds the record with its defaults, then runs
// ScreenStateReset, which sets the screen-size dependent ones.
// Deletes the capture images and graphs and the effect work screen.
void ScreenStateDestroy(ScreenStateRecord& state);

// The save part at the stream's position; the measuring pass only advances.
bool WriteScreenStateToSave(const ScreenStateRecord& state, SaveStream& stream);
// Reads the saved fields back as far as they fit (the stream's overrun flag
// marks a part that ended early) and as far as the save's format has them.
// Nothing outside the record changes: see ApplyLoadedScreenState.
bool ReadScreenStateFromSave(ScreenStateRecord& state, SaveStream& stream);
// What a loaded screen state changes in the running game: the language,
// the mouse cursor and the effect work screen.
void ApplyLoadedScreenState(ScreenStateRecord& state, int16_t formatNumber);

// Sets the screen state's part of the save hooks (once).
void InstallScreenStateSaveHooks();

void ScreenStateConstruct(ScreenStateRecord& state);
void ScreenStateReset(ScreenStateRecord& state);

// The draw rate of frame-skip mode 0, 1 or 2: 1.0, 0.5 or 0.25.
float DrawRateOfFrameSkipMode(int mode);
