// System values 9000000 + k and string system values 9900000 + k: settings
// and read-outs of the running game, with the side effects of their writes.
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

// The values a new game starts with (called by the screen state's reset).
void SystemValueTableReset(SystemValueTable& table);

int32_t GetSystemValue(int k);
void ApplySystemVariableWrite(int k, int32_t value);
std::string GetStringSystemValue(int k);
void SetStringSystemValue(int k, const std::string& text);
