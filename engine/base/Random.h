// The engine's one random-number generator and the replay recorder that
// logs the player's input as run-length entries together with the seed.
#pragma once

#include <cstdint>
#include <vector>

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
// Adds one entry: a run length with its input byte, or a seed code with its value.
void ReplayRecorderAppend(ReplayRecord& recorder, uint8_t code, int32_t value);
// One frame of recording with the frame's input byte.
void ReplayRecorderRecordInput(ReplayRecord& recorder, uint8_t input);
// The eight input bits of the next played frame of the global recorder.
void ReplayNextInput(uint8_t out[8]);
void ReplayRecorderFree(ReplayRecord& recorder);
