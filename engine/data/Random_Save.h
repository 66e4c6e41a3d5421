// The replay recorder's part of a save file and its save hooks.
#pragma once

#include "engine/base/Random.h"
#include "engine/data/SaveStream.h"

// Reads the replay part of a save; false when the stream ended early.
bool ReplayRecorderLoad(ReplayRecord& recorder, SaveStream& stream);
// The replay part as ReplayRecorderLoad reads it.
void ReplayRecorderSave(const ReplayRecord& recorder, SaveStream& stream);
// Sets the replay recorder's part of the save hooks (once); the start-up's
// list of services runs it.
void InstallReplaySaveHooks();
