// System values 9000000 + k and string system values 9900000 + k: settings
// and read-outs of the running game, with the side effects of their writes.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/SystemValueTable.h"

// The values a new game starts with (called by the screen state's reset).
void SystemValueTableReset(SystemValueTable& table);

int32_t GetSystemValue(int k);
void ApplySystemVariableWrite(int k, int32_t value);
std::string GetStringSystemValue(int k);
void SetStringSystemValue(int k, const std::string& text);
