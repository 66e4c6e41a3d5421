// The stored system values' record, kept in the screen state.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int SYSTEM_VALUE_COUNT = 144;

// The stored system values (the ones with no record of their own elsewhere).
// Their one home is the screen state (ScreenState.SystemValues): saved with
// it and reset with it at every new game.
struct SystemValueTable {
  int32_t Values[SYSTEM_VALUE_COUNT] = {};
  int32_t FrameStampWrite = 0;    // the field a write of 30 goes to
  std::string StringValues[100];  // the kept string system values
};
