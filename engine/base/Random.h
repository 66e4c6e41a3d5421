// The engine's one random-number generator and the replay recorder that
// logs the player's input as run-length entries together with the seed.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/data/SaveStream.h"

// Mode 0: the next number; 2: the state becomes value and is returned; any
// other mode: the state.  A result of 0 is replaced by the tick count, which
// also becomes the state.
int RandomNext(int mode, int value);

inline constexpr uint8_t REPLAY_MAX_RUN = 240;
inline constexpr uint8_t REPLAY_SEED_ENTRY = 250;
inline constexpr uint8_t REPLAY_SEED_CHECK = 251;

struct ReplayRecord {
  uint8_t CurrentInput = 0;
  int32_t RunLength = 0;
  std::vector<uint8_t> Codes;   // 1..240 run length, 250 seed, 251 seed check
  std::vector<int32_t> Values;  // the run's input byte, or the seed
  int32_t Cursor = 0;
  int32_t PlayedFrames = 0;
};

extern ReplayRecord ReplayRecorder;
extern uint8_t ReplayPlaying;
extern uint8_t ReplayEnded;

void ReplayRecorderInit(ReplayRecord& recorder);
void ReplayRecorderFlushRun(ReplayRecord& recorder);
// One frame of recording with the frame's input byte.
void ReplayRecorderRecordInput(ReplayRecord& recorder, uint8_t input);
// The eight input bits of the next played frame of the global recorder.
void ReplayNextInput(uint8_t out[8]);
// Reads the replay part of a save; false when the stream ended early.
bool ReplayRecorderLoad(ReplayRecord& recorder, SaveStream& stream);
// The replay part as ReplayRecorderLoad reads it.
void ReplayRecorderSave(const ReplayRecord& recorder, SaveStream& stream);
void ReplayRecorderFree(ReplayRecord& recorder);
